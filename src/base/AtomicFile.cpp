#include "base/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "base/Exceptions.h"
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

// False (errno set) unless S is a regular file.
bool Regular(const struct stat& S) {
  if (S_ISREG(S.st_mode)) return true;
  errno = S_ISDIR(S.st_mode) ? EISDIR : ENOTREGULAR;
  return false;
}

// Opens an existing regular file for reading. Something else is refused before it is opened
// where possible, and without waiting (a FIFO without a writer) where it changed meanwhile.
int OpenRegular(const AnsiString& FileName) {
  struct stat S;
  if (stat(FileName.c_str(), &S) == 0 && !Regular(S)) return -1;
  TFd F{open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (F.Fd < 0 || fstat(F.Fd, &S) != 0 || !Regular(S)) return -1;
  return std::exchange(F.Fd, -1);
}

// The file that FileName finally names: symbolic links are followed (a relative one from its own
// folder) to a file that is not a link, or that is missing and which a write then creates.
bool ResolveLinks(std::string_view FileName, AnsiString& Target) {
  Target = AnsiString(FileName);
  for (int Links = 0; Links <= 40; ++Links) {
    struct stat S;
    if (lstat(Target.c_str(), &S) != 0 || !S_ISLNK(S.st_mode)) return true;
    char Buf[PATH_MAX];
    const ssize_t N = readlink(Target.c_str(), Buf, sizeof Buf);
    if (N < 0) return false;
    if (size_t(N) == sizeof Buf) {
      errno = ENAMETOOLONG;
      return false;
    }
    const AnsiString Link(Buf, size_t(N));
    Target = Link[0] == '/' ? Link : ExtractFilePath(Target) + Link;
  }
  errno = ELOOP;
  return false;
}

// Temporary files are named after their target: "<name>.tmp-" and six letters or digits.
constexpr std::string_view TempInfix = ".tmp-";
constexpr size_t TempSuffixLength = 6;

bool IsTempOf(std::string_view Entry, std::string_view Name) {
  if (Entry.size() != Name.size() + TempInfix.size() + TempSuffixLength || Entry.substr(0, Name.size()) != Name ||
      Entry.substr(Name.size(), TempInfix.size()) != TempInfix)
    return false;
  for (char C : Entry.substr(Name.size() + TempInfix.size()))
    if (!((C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'))) return false;
  return true;
}

// Removes the temporary files of Target that their writers left behind when they were killed:
// a writer holds its temporary file's lock until it has renamed it, so one whose lock is free is
// stale. Links and anything else that is not a regular file stay.
void RemoveStaleTemps(const AnsiString& Target) {
  const AnsiString Folder = FolderOf(Target), Name = ExtractFileName(Target);
  DIR* D = opendir(Folder.c_str());
  if (!D) return;
  const int Err = errno;
  while (const dirent* E = readdir(D)) {
    if (!IsTempOf(E->d_name, Name)) continue;
    TFd F{openat(dirfd(D), E->d_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY)};
    struct stat Held, Named;
    if (F.Fd < 0 || fstat(F.Fd, &Held) != 0 || !S_ISREG(Held.st_mode) || flock(F.Fd, LOCK_EX | LOCK_NB) != 0) continue;
    // Still the file that was opened under that name, not a newer one.
    if (fstatat(dirfd(D), E->d_name, &Named, AT_SYMLINK_NOFOLLOW) == 0 && Named.st_dev == Held.st_dev &&
        Named.st_ino == Held.st_ino)
      unlinkat(dirfd(D), E->d_name, 0);
  }
  closedir(D);
  errno = Err;
}

// Creates Target's temporary file and takes its lock. A cleaner that found it in the moment
// before the lock may have removed it: then another is made.
bool CreateTemp(const AnsiString& Target, AnsiString& Temp, TFd& F) {
  for (int Tries = 0; Tries < 100; ++Tries) {
    Temp = Target + AnsiString(TempInfix) + AnsiString(TempSuffixLength, 'X');
    F.Reset();
    F.Fd = mkostemp(Temp.data(), O_CLOEXEC);
    if (F.Fd < 0) return false;
    struct stat S;
    while (flock(F.Fd, LOCK_EX) != 0)
      if (errno != EINTR) return false;
    if (fstat(F.Fd, &S) != 0) return false;
    if (S.st_nlink > 0) return true;
  }
  errno = EAGAIN;
  return false;
}

// Holds an exclusive lock for the writer of FileName: the file's own lock when it exists, else
// its folder's, under which the file may be created. A writer that waited for the lock of a file
// that has since been replaced tries again on the new one.
bool LockForUpdate(const AnsiString& FileName, TFd& Lock, bool& Exists) {
  for (;;) {
    Lock.Reset();
    Lock.Fd = OpenRegular(FileName);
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
    if (Exists && Present && fstat(Lock.Fd, &Locked) == 0 && Locked.st_dev == Now.st_dev && Locked.st_ino == Now.st_ino)
      return true;
  }
}

}  // namespace

AnsiString FileErrorText(int Err) {
  return Err == ENOTREGULAR ? AnsiString("not a regular file") : SysErrorMessage(Err);
}

bool ReadFileContent(std::string_view FileName, AnsiString& Content, TFileIdentity* Identity) {
  TFd F{OpenRegular(AnsiString(FileName))};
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
  AnsiString Target;
  if (!ResolveLinks(FileName, Target)) return false;
  struct stat Old;
  const bool Exists = stat(Target.c_str(), &Old) == 0;
  if (Exists && !Regular(Old)) return false;
  RemoveStaleTemps(Target);
  AnsiString Temp;
  TFd F;
  if (!CreateTemp(Target, Temp, F)) return false;
  const mode_t Mode = Exists ? Old.st_mode & 07777 : mode_t(NewFileMode) & ~CurrentUmask();
  struct stat S;
  const bool Ok = fchmod(F.Fd, Mode) == 0 && WriteAll(F.Fd, Content) && fsync(F.Fd) == 0 && fstat(F.Fd, &S) == 0 &&
                  rename(Temp.c_str(), Target.c_str()) == 0;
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

bool UpdateFileLocked(std::string_view FileName, const std::function<bool(AnsiString& Content, bool Exists)>& Update,
                      Cardinal NewFileMode, TFileIdentity* Written) {
  AnsiString Target;
  if (!ResolveLinks(FileName, Target)) return false;
  TFd Lock;
  bool Exists = false;
  if (!LockForUpdate(Target, Lock, Exists)) return false;
  AnsiString Content;
  if (Exists && !ReadAll(Lock.Fd, Content)) return false;
  if (!Update(Content, Exists)) return false;
  return WriteFileAtomic(Target, Content, NewFileMode, Written);
}

}  // namespace qw
