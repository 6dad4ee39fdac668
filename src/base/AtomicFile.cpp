#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/Paths.h"

namespace qw {

namespace {

TFileIdentity IdentityOf(const struct stat& S) {
  return {UInt64(S.st_dev), UInt64(S.st_ino), Int64(S.st_size),
          Int64(S.st_mtim.tv_sec) * 1000000000 + S.st_mtim.tv_nsec};
}

bool ReadAll(int Fd, AnsiString& Content) {
  Content.clear();
  char Buf[65536];
  for (;;) {
    const ssize_t N = read(Fd, Buf, sizeof Buf);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) return false;
    if (N == 0) return true;
    Content.append(Buf, size_t(N));
  }
}

bool WriteAll(int Fd, std::string_view Data) {
  while (!Data.empty()) {
    const ssize_t N = write(Fd, Data.data(), Data.size());
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return false;
    Data.remove_prefix(size_t(N));
  }
  return true;
}

AnsiString FolderOf(std::string_view FileName) {
  const AnsiString Dir = ExtractFilePath(FileName);
  return Dir.empty() ? AnsiString("./") : Dir;
}

// Closes a descriptor on every way out.
struct TFd {
  int Fd = -1;
  ~TFd() { Reset(); }
  void Reset() {
    if (Fd >= 0) {
      const int Err = errno;
      close(Fd);
      errno = Err;
    }
    Fd = -1;
  }
};

// The process's umask, read without changing it (umask() would, for every thread at once).
mode_t CurrentUmask() {
  TFd F{open("/proc/self/status", O_RDONLY | O_CLOEXEC)};
  AnsiString Status;
  if (F.Fd >= 0 && ReadAll(F.Fd, Status)) {
    const size_t P = Status.find("Umask:");
    if (P != AnsiString::npos) return mode_t(std::strtoul(Status.c_str() + P + 6, nullptr, 8));
  }
  return 022;
}

// Holds an exclusive lock for the writer of FileName: the file's own lock when it exists, else
// its folder's, under which the file may be created. A writer that waited for the lock of a file
// that has since been replaced tries again on the new one.
bool LockForUpdate(const AnsiString& FileName, TFd& Lock, bool& Exists) {
  for (;;) {
    Lock.Reset();
    Lock.Fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    Exists = Lock.Fd >= 0;
    if (!Exists) {
      if (errno != ENOENT) return false;
      Lock.Fd = open(FolderOf(FileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (Lock.Fd < 0) return false;
    }
    while (flock(Lock.Fd, LOCK_EX) != 0)
      if (errno != EINTR) return false;
    struct stat Locked, Now;
    const bool Present = stat(FileName.c_str(), &Now) == 0;
    if (!Exists && !Present) return true;  // still missing, and creators wait for us
    if (Exists && Present && fstat(Lock.Fd, &Locked) == 0 && Locked.st_dev == Now.st_dev &&
        Locked.st_ino == Now.st_ino)
      return true;
  }
}

}  // namespace

bool ReadFileContent(std::string_view FileName, AnsiString& Content, TFileIdentity* Identity) {
  TFd F{open(AnsiString(FileName).c_str(), O_RDONLY | O_CLOEXEC)};
  if (F.Fd < 0) return false;
  struct stat S;
  if (fstat(F.Fd, &S) != 0) return false;
  if (Identity) *Identity = IdentityOf(S);
  return ReadAll(F.Fd, Content);
}

TFileIdentity FileIdentity(std::string_view FileName) {
  struct stat S;
  return stat(AnsiString(FileName).c_str(), &S) == 0 ? IdentityOf(S) : TFileIdentity{};
}

bool WriteFileAtomic(std::string_view FileName, std::string_view Content, Cardinal NewFileMode,
                     TFileIdentity* Written) {
  const AnsiString Target(FileName);
  AnsiString Temp = Target + ".tmp-XXXXXX";
  TFd F{mkostemp(Temp.data(), O_CLOEXEC)};
  if (F.Fd < 0) return false;
  struct stat Old;
  mode_t Mode;
  if (stat(Target.c_str(), &Old) == 0) {
    Mode = Old.st_mode & 07777;
  } else {
    Mode = mode_t(NewFileMode) & ~CurrentUmask();
  }
  struct stat S;
  const bool Ok = fchmod(F.Fd, Mode) == 0 && WriteAll(F.Fd, Content) && fsync(F.Fd) == 0 &&
                  fstat(F.Fd, &S) == 0 && rename(Temp.c_str(), Target.c_str()) == 0;
  if (!Ok) {
    const int Err = errno;
    unlink(Temp.c_str());
    errno = Err;
    return false;
  }
  if (Written) *Written = IdentityOf(S);
  // The rename itself must reach the disk too.
  TFd Dir{open(FolderOf(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (Dir.Fd >= 0) fsync(Dir.Fd);
  return true;
}

bool UpdateFileLocked(std::string_view FileName,
                      const std::function<bool(AnsiString& Content, bool Exists)>& Update,
                      Cardinal NewFileMode, TFileIdentity* Written) {
  const AnsiString Target(FileName);
  TFd Lock;
  bool Exists = false;
  if (!LockForUpdate(Target, Lock, Exists)) return false;
  AnsiString Content;
  if (Exists && !ReadAll(Lock.Fd, Content)) return false;
  if (!Update(Content, Exists)) return false;
  return WriteFileAtomic(Target, Content, NewFileMode, Written);
}

}  // namespace qw
