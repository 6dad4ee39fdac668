#include "base/FileHandles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/Exceptions.h"
#include "base/FileNameCheck.h"
#include "base/PrivateFolder.h"

namespace qw {

namespace {

// Share modes are kept as open file description locks on one lock file of the user, in the
// user's private folder: each handle opens its own description of it,
// closed together with the handle, and locks marker bytes at an offset derived from the file's
// device and inode. The data descriptor itself cannot carry the markers, because a lock needs
// the access it stands for and a read-only handle cannot take a write lock.
//
// Each handle holds read locks on one marker for each access it has and one for each access
// it denies. A new handle first takes write locks on the markers it must find free (denials of
// what it wants, accesses it denies); any holder makes that fail. It then turns them into its own
// read locks before dropping the rest, so of two conflicting opens racing each other at least
// one fails.
enum TMarker { mkHasRead, mkHasWrite, mkDeniesRead, mkDeniesWrite, MarkerCount };

// Why the last open of this thread could not use the lock file ("" when it could).
thread_local AnsiString LockFileProblem;

int OpenLockFile() { return OpenPrivateObject("sharelocks", O_RDWR | O_CREAT, LockFileProblem); }

off_t MarkerBase(const struct stat& File) {
  UInt64 H = 1469598103934665603ULL;  // FNV-1a over device and inode
  for (UInt64 V : {UInt64(File.st_dev), UInt64(File.st_ino)})
    for (int I = 0; I < 8; ++I) H = (H ^ ((V >> (I * 8)) & 0xFF)) * 1099511628211ULL;
  return off_t((H & ((UInt64(1) << 58) - 1)) * MarkerCount);
}

bool LockMarker(int LockFd, off_t Base, TMarker Marker, short Type) {
  struct flock L {};
  L.l_type = Type;
  L.l_whence = SEEK_SET;
  L.l_start = Base + Marker;
  L.l_len = 1;
  return fcntl(LockFd, F_OFD_SETLK, &L) == 0;
}

// Takes the markers of a handle with Access (fmOpen*) and Share (fmShare*) on its own
// description of the lock file.
bool ApplyShareMode(int LockFd, off_t Base, Cardinal Access, Cardinal Share) {
  const bool Reads = Access != fmOpenWrite, Writes = Access != fmOpenRead;
  const bool AllowsRead = Share == fmShareDenyWrite || Share == fmShareDenyNone;
  const bool AllowsWrite = Share == fmShareDenyRead || Share == fmShareDenyNone;
  const bool Mine[MarkerCount] = {Reads, Writes, !AllowsRead, !AllowsWrite};
  const bool MustBeFree[MarkerCount] = {!AllowsRead, !AllowsWrite, Reads, Writes};
  for (int M = 0; M < MarkerCount; ++M)
    if (MustBeFree[M] && !LockMarker(LockFd, Base, TMarker(M), F_WRLCK)) return false;
  for (int M = 0; M < MarkerCount; ++M)
    if (Mine[M] && !LockMarker(LockFd, Base, TMarker(M), F_RDLCK)) return false;
  for (int M = 0; M < MarkerCount; ++M)
    if (MustBeFree[M] && !Mine[M]) LockMarker(LockFd, Base, TMarker(M), F_UNLCK);
  return true;
}

// The lock-file description of each open handle, closed with it.
std::mutex HandlesMutex;
std::unordered_map<int, int> LockFds;

int OpenWithShare(std::string_view FileName, int Flags, Cardinal Access, Cardinal Share, Cardinal Rights = 0666) {
  LockFileProblem.clear();
  if (!FileNameUsable(FileName)) return -1;
  const int Fd = open(std::string(FileName).c_str(), Flags | O_CLOEXEC, mode_t(Rights));
  if (Fd < 0) return -1;
  struct stat S;
  if (fstat(Fd, &S) != 0 || S_ISDIR(S.st_mode)) {
    close(Fd);
    errno = EISDIR;
    return -1;
  }
  const int LockFd = OpenLockFile();
  if (LockFd < 0 || !ApplyShareMode(LockFd, MarkerBase(S), Access, Share)) {
    const int Err = errno;
    const bool Conflict = LockFd >= 0 && (Err == EAGAIN || Err == EACCES);
    if (LockFd >= 0) close(LockFd);  // closing the description drops what it had locked
    close(Fd);
    errno = Conflict ? EBUSY : Err;
    return -1;
  }
  std::lock_guard<std::mutex> G(HandlesMutex);
  auto [It, Inserted] = LockFds.try_emplace(Fd, LockFd);
  if (!Inserted) {
    close(It->second);  // left behind by a handle closed without FileClose
    It->second = LockFd;
  }
  return Fd;
}

int AccessFlags(Cardinal Access) {
  return Access == fmOpenWrite ? O_WRONLY : Access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
}

}  // namespace

int FileOpen(std::string_view FileName, Cardinal Mode) {
  const Cardinal Access = Mode & 3, Share = Mode & 0xF0;
  if (Access > fmOpenReadWrite || Share > fmShareDenyNone) {
    errno = EINVAL;
    return -1;
  }
  return OpenWithShare(FileName, AccessFlags(Access), Access, Share);
}

int FileCreate(std::string_view FileName, Cardinal Rights) {
  // Truncate only once the share check has passed, so a refused create destroys nothing.
  const int Fd = OpenWithShare(FileName, O_RDWR | O_CREAT, fmOpenReadWrite, fmShareExclusive, Rights);
  if (Fd >= 0 && ftruncate(Fd, 0) != 0) {
    const int Err = errno;
    close(Fd);
    errno = Err;
    return -1;
  }
  return Fd;
}

int FileCreateNew(std::string_view FileName, Cardinal ShareMode) {
  return OpenWithShare(FileName, O_RDWR | O_CREAT | O_EXCL, fmOpenReadWrite, ShareMode & 0xF0);
}

AnsiString FileOpenErrorText(int Err) { return LockFileProblem.empty() ? SysErrorMessage(Err) : LockFileProblem; }

Integer FileRead(int Handle, void* Buffer, Integer Count) {
  if (Count < 0) return -1;
  ssize_t N;
  do N = read(Handle, Buffer, size_t(Count));
  while (N < 0 && errno == EINTR);
  return Integer(N);
}

Integer FileWrite(int Handle, const void* Buffer, Integer Count) {
  if (Count < 0) return -1;
  ssize_t N;
  do N = write(Handle, Buffer, size_t(Count));
  while (N < 0 && errno == EINTR);
  return Integer(N);
}

Int64 FileSeek(int Handle, Int64 Offset, Integer Origin) {
  if (Origin < 0 || Origin > 2) {
    errno = EINVAL;
    return -1;
  }
  static constexpr int Whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  return lseek(Handle, off_t(Offset), Whence[Origin]);
}

void FileClose(int Handle) {
  if (Handle < 0) return;
  {
    std::lock_guard<std::mutex> G(HandlesMutex);
    auto It = LockFds.find(Handle);
    if (It != LockFds.end()) {
      close(It->second);
      LockFds.erase(It);
    }
  }
  close(Handle);
}

}  // namespace qw
