#include "base/SpecialFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "base/Files.h"
#include "base/Paths.h"

namespace qw {

namespace {

AnsiString Env(const char* Name) {
  const char* V = std::getenv(Name);
  return V ? AnsiString(V) : AnsiString();
}

AnsiString HomeFolder() {
  AnsiString Home = Env("HOME");
  if (Home.empty())
    if (const passwd* P = getpwuid(geteuid())) Home = P->pw_dir;
  return ExcludeTrailingPathDelimiter(Home.empty() ? "/" : Home);
}

// An XDG base folder: the variable when it holds an absolute path, else the default under home.
AnsiString XdgBase(const char* Variable, const char* Default) {
  AnsiString V = Env(Variable);
  if (!V.empty() && V[0] == '/') return ExcludeTrailingPathDelimiter(V);
  return HomeFolder() + "/" + Default;
}

// A user folder from the environment or user-dirs.dirs ("XDG_DOCUMENTS_DIR="$HOME/Documents"").
AnsiString XdgUserDir(const char* Key, const AnsiString& Fallback) {
  AnsiString V = Env(Key);
  if (V.empty()) {
    std::ifstream In(XdgBase("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string Line;
    const std::string Prefix = std::string(Key) + "=";
    while (std::getline(In, Line)) {
      if (Line.compare(0, Prefix.size(), Prefix) != 0) continue;
      V = Line.substr(Prefix.size());
      if (V.size() >= 2 && V.front() == '"' && V.back() == '"') V = V.substr(1, V.size() - 2);
      if (V.compare(0, 5, "$HOME") == 0) V = HomeFolder() + V.substr(5);
    }
  }
  if (V.empty() || V[0] != '/') return Fallback;
  return ExcludeTrailingPathDelimiter(V);
}

AnsiString FirstOf(const AnsiString& List, const char* Default) {
  const AnsiString First = List.substr(0, List.find(':'));
  return First.empty() || First[0] != '/' ? AnsiString(Default) : ExcludeTrailingPathDelimiter(First);
}

std::mutex MachineMutex;
AnsiString MachineOverride;

}  // namespace

AnsiString QuillworkHome() { return ExcludeTrailingPathDelimiter(Env("QUILLWORK_HOME")); }

bool SHGetSpecialFolderPath(AnsiString& Path, Integer Folder, bool Create) {
  if (Folder & CSIDL_FLAG_CREATE) Create = true;
  Folder &= 0xFF;
  const AnsiString Root = QuillworkHome();
  const bool Moved = !Root.empty();
  const AnsiString Home = HomeFolder();
  switch (Folder) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      Path = Moved ? Root + "/Desktop" : XdgUserDir("XDG_DESKTOP_DIR", Home + "/Desktop");
      break;
    case CSIDL_PERSONAL:
      Path = Moved ? Root + "/Documents" : XdgUserDir("XDG_DOCUMENTS_DIR", Home);
      break;
    case CSIDL_MYMUSIC:
      Path = Moved ? Root + "/Music" : XdgUserDir("XDG_MUSIC_DIR", Home);
      break;
    case CSIDL_MYPICTURES:
      Path = Moved ? Root + "/Pictures" : XdgUserDir("XDG_PICTURES_DIR", Home);
      break;
    case CSIDL_TEMPLATES:
      Path = Moved ? Root + "/Templates" : XdgUserDir("XDG_TEMPLATES_DIR", Home);
      break;
    case CSIDL_APPDATA:
      Path = Moved ? Root + "/config" : XdgBase("XDG_CONFIG_HOME", ".config");
      break;
    case CSIDL_LOCAL_APPDATA:
      Path = Moved ? Root + "/data" : XdgBase("XDG_DATA_HOME", ".local/share");
      break;
    case CSIDL_FONTS:
      Path = (Moved ? Root + "/data" : XdgBase("XDG_DATA_HOME", ".local/share")) + "/fonts";
      break;
    case CSIDL_INTERNET_CACHE:
      Path = Moved ? Root + "/cache" : XdgBase("XDG_CACHE_HOME", ".cache");
      break;
    case CSIDL_COMMON_APPDATA:
      Path = Moved ? Root + "/common" : FirstOf(Env("XDG_DATA_DIRS"), "/usr/local/share");
      break;
    case CSIDL_PROFILE:
      Path = Moved ? Root : Home;
      break;
    default:
      Path.clear();
      return false;
  }
  if (Create && !DirectoryExists(Path) && !ForceDirectories(Path)) return false;
  return true;
}

AnsiString GetTempPath() {
  const AnsiString Root = QuillworkHome();
  if (!Root.empty()) {
    ForceDirectories(Root + "/tmp");
    return Root + "/tmp/";
  }
  const AnsiString TmpDir = Env("TMPDIR");
  return IncludeTrailingPathDelimiter(!TmpDir.empty() && TmpDir[0] == '/' ? TmpDir : "/tmp");
}

AnsiString ProgramFileName() {
  char Buf[4096];
  const ssize_t N = readlink("/proc/self/exe", Buf, sizeof Buf - 1);
  return N > 0 ? AnsiString(Buf, size_t(N)) : AnsiString();
}

AnsiString ProgramFolder() { return ExtractFilePath(ProgramFileName()); }

AnsiString SystemFolder() { return ProgramFolder() + "System/"; }

AnsiString SettingsFolder() {
  const AnsiString Root = QuillworkHome();
  if (!Root.empty()) return Root + "/settings/";
  return XdgBase("XDG_CONFIG_HOME", ".config") + "/quillwork/";
}

AnsiString MachineSettingsFolder() {
  {
    std::lock_guard<std::mutex> G(MachineMutex);
    if (!MachineOverride.empty()) return MachineOverride;
  }
  const AnsiString Root = QuillworkHome();
  if (!Root.empty()) return Root + "/machine/";
  return FirstOf(Env("XDG_CONFIG_DIRS"), "/etc/xdg") + "/quillwork/";
}

void SetMachineSettingsFolder(std::string_view Folder) {
  std::lock_guard<std::mutex> G(MachineMutex);
  MachineOverride = Folder.empty() ? AnsiString() : IncludeTrailingPathDelimiter(Folder);
}

}  // namespace qw
