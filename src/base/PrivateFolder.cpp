// The user's private folder for shared objects, and objects opened in it with their owner checked.
#include "base/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/Environment.h"
#include "base/Exceptions.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SpecialFolders.h"

namespace qw {

namespace {

bool OwnedAlone(const struct stat& S) { return S.st_uid == geteuid() && (S.st_mode & 077) == 0; }

// Closes a descriptor on every way out, keeping errno.
struct TFd {
  int Fd = -1;
  ~TFd() {
    if (Fd < 0) return;
    const int Err = errno;
    close(Fd);
    errno = Err;
  }
};

/// Opens the private folder (made when missing) and checks it; -1 with errno and Problem set.
int OpenFolder(AnsiString& Problem) {
  const AnsiString Folder = PrivateFolder();
  if (mkdir(Folder.c_str(), 0700) != 0 && errno == ENOENT) {
    ForceDirectories(ExtractFileDir(Folder));
    mkdir(Folder.c_str(), 0700);
  }
  TFd Dir{open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  struct stat S;
  if (Dir.Fd >= 0 && fstat(Dir.Fd, &S) == 0 && OwnedAlone(S)) return std::exchange(Dir.Fd, -1);
  if (Dir.Fd >= 0 || errno == ELOOP || errno == ENOTDIR) {
    Problem = Format("The folder %s is not a folder of this user's own that no one else can use", {Folder});
    errno = EACCES;
  } else {
    Problem = Format("The folder %s cannot be opened: %s", {Folder, SysErrorMessage(errno)});
  }
  return -1;
}

}  // namespace

AnsiString PrivateFolder() {
  const AnsiString Runtime = ExcludeTrailingPathDelimiter(GetEnvironmentVariable("XDG_RUNTIME_DIR"));
  struct stat S;
  if (!Runtime.empty() && Runtime[0] == '/' && lstat(Runtime.c_str(), &S) == 0 && S_ISDIR(S.st_mode) && OwnedAlone(S))
    return Runtime + "/quillwork";
  return SettingsFolder() + "run";
}

int OpenPrivateObject(std::string_view Name, int Flags, AnsiString& Problem) {
  TFd Dir{OpenFolder(Problem)};
  if (Dir.Fd < 0) return -1;
  const AnsiString Object(Name);
  TFd Fd{openat(Dir.Fd, Object.c_str(), Flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600)};
  struct stat S;
  if (Fd.Fd >= 0 && fstat(Fd.Fd, &S) == 0 && S_ISREG(S.st_mode) && OwnedAlone(S)) return std::exchange(Fd.Fd, -1);
  if (Fd.Fd < 0 && errno != ELOOP) return -1;  // missing, or the system refused: errno says why
  Problem = Format("The shared object %s/%s is not a file of this user's own that no one else can use",
                   {PrivateFolder(), Object});
  errno = EACCES;
  return -1;
}

void RemovePrivateObject(std::string_view Name) {
  AnsiString Problem;
  TFd Dir{OpenFolder(Problem)};
  if (Dir.Fd >= 0) unlinkat(Dir.Fd, AnsiString(Name).c_str(), 0);
}

}  // namespace qw
