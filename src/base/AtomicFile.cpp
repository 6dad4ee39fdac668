#include "base/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/Exceptions.h"
#include "base/FileNameCheck.h"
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
  if (!FileNameUsable(FileName)) return -1;
  struct stat S;
  if (stat(FileName.c_str(), &S) == 0 && !Regular(S)) return -1;
  TFd F{open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (F.Fd < 0 || fstat(F.Fd, &S) != 0 || !Regular(S)) return -1;
  return std::exchange(F.Fd, -1);
}

// The file that FileName finally names: symbolic links are followed (a relative one from its own
// folder) to a file that is not a link, or that is missing and which a write then creates.
bool ResolveLinks(std::string_view FileName, AnsiString& Target) {
  if (!FileNameUsable(FileName)) return false;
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
// A temporary file carries this extended attribute, naming its own device and inode, until it is
// renamed: what proves it the writer's own. A person's file of a like name has none, and a copy of
// a temporary file names another inode.
constexpr const char* TempMarker = "user.quillwork.temporary";

bool IsTempName(std::string_view Entry, std::string_view Name) {
  if (Entry.size() != Name.size() + TempInfix.size() + TempSuffixLength || Entry.substr(0, Name.size()) != Name ||
      Entry.substr(Name.size(), TempInfix.size()) != TempInfix)
    return false;
  for (char C : Entry.substr(Name.size() + TempInfix.size()))
    if (!((C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'))) return false;
  return true;
}

std::string MarkOf(const struct stat& S) { return std::to_string(S.st_dev) + ":" + std::to_string(S.st_ino); }

bool IsMarkedTemp(int Fd, const struct stat& S) {
  char Buf[64];
  const ssize_t N = fgetxattr(Fd, TempMarker, Buf, sizeof Buf);
  return N > 0 && std::string_view(Buf, size_t(N)) == MarkOf(S);
}

// Removes the temporary files of Target that their writers left behind when they were killed:
// only files that carry the writer's mark, and whose lock is free (a writer holds its temporary
// file's lock until it has renamed it). Anything else of a like name stays.
void RemoveStaleTemps(const AnsiString& Target) {
  const AnsiString Folder = FolderOf(Target), Name = ExtractFileName(Target);
  DIR* D = opendir(Folder.c_str());
  if (!D) return;
  const int Err = errno;
  while (const dirent* E = readdir(D)) {
    if (!IsTempName(E->d_name, Name)) continue;
    TFd F{openat(dirfd(D), E->d_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY)};
    struct stat Held, Named;
    if (F.Fd < 0 || fstat(F.Fd, &Held) != 0 || !S_ISREG(Held.st_mode) || !IsMarkedTemp(F.Fd, Held) ||
        flock(F.Fd, LOCK_EX | LOCK_NB) != 0)
      continue;
    // Still the file that was opened under that name, not a newer one.
    if (fstatat(dirfd(D), E->d_name, &Named, AT_SYMLINK_NOFOLLOW) == 0 && Named.st_dev == Held.st_dev &&
        Named.st_ino == Held.st_ino)
      unlinkat(dirfd(D), E->d_name, 0);
  }
  closedir(D);
  errno = Err;
}

// Creates Target's temporary file, takes its lock and marks it. A cleaner that found it in the
// moment before the lock may have removed it: then another is made. Without extended attributes
// (a file system that has none) the file stays unmarked, and nobody ever takes it for stale.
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
    if (S.st_nlink == 0) continue;
    const std::string Mark = MarkOf(S);
    fsetxattr(F.Fd, TempMarker, Mark.data(), Mark.size(), 0);
    return true;
  }
  errno = EAGAIN;
  return false;
}

// Failures that mean "not allowed here", as opposed to a disk or a file system that failed.
bool NotAllowed(int Err) { return Err == EPERM || Err == EACCES || Err == ENOTSUP; }

// Gives the temporary file what the file it replaces has besides its bytes: owner and group,
// extended attributes (access lists among them) and mode. False (errno set) when that cannot be
// done; NotAllowed(errno) then means it is not allowed, not that something failed.
bool KeepAttributes(int Fd, const AnsiString& Target, const struct stat& Old) {
  struct stat Now;
  if (fstat(Fd, &Now) != 0) return false;
  if ((Now.st_uid != Old.st_uid || Now.st_gid != Old.st_gid) && fchown(Fd, Old.st_uid, Old.st_gid) != 0) return false;
  ssize_t Size = llistxattr(Target.c_str(), nullptr, 0);
  if (Size < 0 && errno != ENOTSUP) return false;
  if (Size > 0) {
    std::vector<char> Names(size_t(Size) + 1);
    Size = llistxattr(Target.c_str(), Names.data(), Names.size());
    if (Size < 0) return false;
    std::vector<char> Value;
    for (const char* N = Names.data(); N < Names.data() + Size; N += std::strlen(N) + 1) {
      if (std::string_view(N) == TempMarker) continue;
      const ssize_t Length = lgetxattr(Target.c_str(), N, nullptr, 0);
      if (Length < 0) return false;
      Value.resize(size_t(Length) + 1);
      const ssize_t Got = lgetxattr(Target.c_str(), N, Value.data(), Value.size());
      if (Got < 0 || fsetxattr(Fd, N, Value.data(), size_t(Got), 0) != 0) return false;
    }
  }
  // Last: changing the owner clears the set-user and set-group bits.
  return fchmod(Fd, Old.st_mode & 07777) == 0;
}

bool WriteAt(int Fd, std::string_view Data) {
  for (off_t At = 0; !Data.empty();) {
    const ssize_t N = pwrite(Fd, Data.data(), Data.size(), At);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return false;
    Data.remove_prefix(size_t(N));
    At += N;
  }
  return true;
}

// Rewrites an existing file where it is: for a file that has other names (a replacement would
// leave them the old text), or one whose owner or attributes a replacement could not carry. The
// space is reserved first, so that a full disk or a size limit refuses the write before a byte of
// the file changes; a write that fails anyway puts the old bytes back.
bool WriteInPlace(const AnsiString& Target, std::string_view Content, TFileIdentity* Written) {
  TFd F{open(Target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW)};
  struct stat S;
  if (F.Fd < 0 || fstat(F.Fd, &S) != 0 || !Regular(S)) return false;
  AnsiString Before;
  if (!ReadAll(F.Fd, Before)) return false;
  if (Content.size() > Before.size() && fallocate(F.Fd, 0, 0, off_t(Content.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    return false;
  if (!WriteAt(F.Fd, Content) || ftruncate(F.Fd, off_t(Content.size())) != 0 || fsync(F.Fd) != 0) {
    const int Err = errno;
    if (WriteAt(F.Fd, Before)) (void)ftruncate(F.Fd, off_t(Before.size()));
    fsync(F.Fd);
    errno = Err;
    return false;
  }
  if (Written && fstat(F.Fd, &S) == 0) *Written = IdentityOf(S);
  return true;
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

AnsiString ReadFileOrRaise(std::string_view FileName) {
  AnsiString Content;
  if (!ReadFileContent(FileName, Content)) {
    const int Err = errno;
    throw EFOpenError("Cannot open file \"%s\". %s", {FileNameText(FileName), FileErrorText(Err)});
  }
  return Content;
}

TFileIdentity FileIdentity(std::string_view FileName) {
  struct stat S;
  return FileNameUsable(FileName) && stat(AnsiString(FileName).c_str(), &S) == 0 ? IdentityOf(S) : TFileIdentity{};
}

bool WriteFileAtomic(std::string_view FileName, std::string_view Content, Cardinal NewFileMode,
                     TFileIdentity* Written) {
  AnsiString Target;
  if (!ResolveLinks(FileName, Target)) return false;
  struct stat Old;
  const bool Exists = stat(Target.c_str(), &Old) == 0;
  if (Exists && !Regular(Old)) return false;
  // A file its owner protected from writing stays as it is, though its folder would let us
  // replace it.
  if (Exists && faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0) return false;
  if (Exists && Old.st_nlink > 1) return WriteInPlace(Target, Content, Written);
  RemoveStaleTemps(Target);
  AnsiString Temp;
  TFd F;
  if (!CreateTemp(Target, Temp, F)) {
    // A folder that takes no new names: the file is written where it is.
    if (Exists && NotAllowed(errno)) return WriteInPlace(Target, Content, Written);
    return false;
  }
  auto Discard = [&] {
    const int Err = errno;
    unlink(Temp.c_str());
    F.Reset();
    errno = Err;
  };
  if (Exists ? !KeepAttributes(F.Fd, Target, Old) : fchmod(F.Fd, mode_t(NewFileMode) & ~CurrentUmask()) != 0) {
    Discard();
    if (Exists && NotAllowed(errno)) return WriteInPlace(Target, Content, Written);
    return false;
  }
  struct stat S;
  // The mark goes before the file reaches the disk, so the file it becomes never carries it.
  const bool Ok = WriteAll(F.Fd, Content) &&
                  (fremovexattr(F.Fd, TempMarker) == 0 || errno == ENODATA || errno == ENOTSUP) &&
                  fsync(F.Fd) == 0 && fstat(F.Fd, &S) == 0 && rename(Temp.c_str(), Target.c_str()) == 0;
  if (!Ok) {
    Discard();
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
