// Small fixtures of the base tests: a temporary folder, a command's output, an environment variable
// for one scope, a limit on the size of written files and the helper child program.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace qw::test {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempFolder {
public:
  TTempFolder() {
    std::string Template = (std::filesystem::temp_directory_path() / "qwtest.XXXXXX").string();
    FPath = mkdtemp(Template.data()) ? Template : std::string();
  }
  ~TTempFolder() {
    std::error_code Ignored;
    // Read-only files and folders of a test must not keep the folder alive.
    for (auto& E : std::filesystem::recursive_directory_iterator(FPath, Ignored))
      std::filesystem::permissions(E.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   Ignored);
    std::filesystem::remove_all(FPath, Ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  /// The folder, or a path inside it.
  std::string Path(const std::string& Rel = "") const { return Rel.empty() ? FPath : FPath + "/" + Rel; }

private:
  std::string FPath;
};

/// The standard output of a shell command (its errors dropped).
inline std::string CommandOutput(const std::string& Command) {
  std::string Out;
  if (FILE* P = popen((Command + " 2>/dev/null").c_str(), "r")) {
    char Buffer[4096];
    while (size_t N = fread(Buffer, 1, sizeof Buffer, P)) Out.append(Buffer, N);
    pclose(P);
  }
  return Out;
}

/// Sets (or with nullptr removes) an environment variable and restores it at the end.
class TEnvScope {
public:
  TEnvScope(const char* Name, const char* Value) : FName(Name) {
    if (const char* Old = getenv(Name)) FOld = Old, FHadOld = true;
    if (Value) setenv(Name, Value, 1);
    else unsetenv(Name);
  }
  ~TEnvScope() {
    if (FHadOld) setenv(FName.c_str(), FOld.c_str(), 1);
    else unsetenv(FName.c_str());
  }

private:
  std::string FName, FOld;
  bool FHadOld = false;
};

/// Limits the size of the files this process writes, for one scope: a write past it fails with
/// EFBIG ("File too large") instead of raising SIGXFSZ, as a full disk would fail it.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    getrlimit(RLIMIT_FSIZE, &FOld);
    FOldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit Limit = FOld;
    Limit.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &Limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    signal(SIGXFSZ, FOldHandler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  rlimit FOld{};
  void (*FOldHandler)(int) = nullptr;
};

#ifdef QW_BASE_CHILD
/// The helper program that tests start as a child process.
inline std::string ChildProgram() { return QW_BASE_CHILD; }
#endif

/// The whole content of a file ("" when it cannot be read).
inline std::string ReadFileText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

/// The first line of the file a child process writes at Path, waited for up to five seconds; the
/// file is removed after reading, so the next wait sees the next write. Empty when none came.
inline std::string TakeFirstLine(const std::string& Path) {
  for (int I = 0; I < 500 && !std::filesystem::exists(Path); ++I)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::string Line;
  {
    std::ifstream In(Path);
    std::getline(In, Line);
  }
  std::filesystem::remove(Path);
  return Line;
}

}  // namespace qw::test
