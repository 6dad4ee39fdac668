/*
 * Resolves folder paths by trying sources in a fixed order: QUILLWORK_HOME first, then environment
 * variables, then built-in defaults. Shell folders go through a rule table that picks one of four
 * lookups; the temporary and settings folders follow a like order in their own code. The program's
 * own folders depend only on the running executable. No path is cached here, and the one stored
 * value, the machine settings override, beats even QUILLWORK_HOME.
 */
#include "base/SpecialFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"

namespace qw {

namespace {

AnsiString Env(const char* Name) { return GetEnvironmentVariable(Name); }

AnsiString HomeFolder() {
  AnsiString Home = Env("HOME");
  if (Home.empty())
    if (const passwd* P = getpwuid(geteuid())) Home = P->pw_dir;
  return ExcludeTrailingPathDelimiter(Home.empty() ? "/" : Home);
}

// An XDG base folder: the variable when it holds an absolute path, else the default under home.
AnsiString XdgBase(const char* Variable, const char* Default) {
  AnsiString V = Env(Variable);
  // A relative value counts as unset: XDG_CACHE_HOME=cache with home /home/u still gives
  // /home/u/.cache.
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
    // A missing file ends the loop at once with V empty. A match does not stop it, so the last
    // line for the key wins.
    while (std::getline(In, Line)) {
      if (Line.compare(0, Prefix.size(), Prefix) != 0) continue;
      V = Line.substr(Prefix.size());
      // Quotes go first, because $HOME is replaced only at the very front: "$HOME/Music" loses its
      // quotes, then becomes /home/u/Music.
      if (V.size() >= 2 && V.front() == '"' && V.back() == '"') V = V.substr(1, V.size() - 2);
      if (V.compare(0, 5, "$HOME") == 0) V = HomeFolder() + V.substr(5);
    }
  }
  if (V.empty() || V[0] != '/') return Fallback;
  return ExcludeTrailingPathDelimiter(V);
}

// "/opt/share/:/usr/share" gives /opt/share. An empty or relative first entry gives Default; the
// second entry is not tried.
AnsiString FirstOf(const AnsiString& List, const char* Default) {
  const AnsiString First = List.substr(0, List.find(':'));
  return First.empty() || First[0] != '/' ? AnsiString(Default) : ExcludeTrailingPathDelimiter(First);
}

std::mutex MachineMutex;
// Empty means no override; otherwise it ends with a delimiter. Guarded by MachineMutex.
AnsiString MachineOverride;

}  // namespace

AnsiString QuillworkHome() { return ExcludeTrailingPathDelimiter(Env("QUILLWORK_HOME")); }

namespace {

enum class TFrom : Byte { UserDir, XdgBase, FirstDataDir, Home };

// Where each shell folder lives: under QUILLWORK_HOME at Moved, else as the XDG rules say
// (Variable, else Default under the home folder), with Suffix after it.
struct TFolderRule {
  Integer Csidl;
  const char* Moved;
  TFrom From;
  const char* Variable;
  // Its form depends on From: UserDir appends it to the home folder as it stands, so it brings its
  // own slash; XdgBase adds the slash; FirstDataDir needs a whole absolute path.
  const char* Default;
  // Not added under QUILLWORK_HOME, so Moved must already contain it, as "/data/fonts" does.
  const char* Suffix;
};

constexpr TFolderRule FolderRules[] = {
    {CSIDL_DESKTOP, "/Desktop", TFrom::UserDir, "XDG_DESKTOP_DIR", "/Desktop", ""},
    {CSIDL_DESKTOPDIRECTORY, "/Desktop", TFrom::UserDir, "XDG_DESKTOP_DIR", "/Desktop", ""},
    {CSIDL_PERSONAL, "/Documents", TFrom::UserDir, "XDG_DOCUMENTS_DIR", "", ""},
    {CSIDL_MYMUSIC, "/Music", TFrom::UserDir, "XDG_MUSIC_DIR", "", ""},
    {CSIDL_MYPICTURES, "/Pictures", TFrom::UserDir, "XDG_PICTURES_DIR", "", ""},
    {CSIDL_TEMPLATES, "/Templates", TFrom::UserDir, "XDG_TEMPLATES_DIR", "", ""},
    {CSIDL_APPDATA, "/config", TFrom::XdgBase, "XDG_CONFIG_HOME", ".config", ""},
    {CSIDL_LOCAL_APPDATA, "/data", TFrom::XdgBase, "XDG_DATA_HOME", ".local/share", ""},
    {CSIDL_FONTS, "/data/fonts", TFrom::XdgBase, "XDG_DATA_HOME", ".local/share", "/fonts"},
    {CSIDL_INTERNET_CACHE, "/cache", TFrom::XdgBase, "XDG_CACHE_HOME", ".cache", ""},
    {CSIDL_COMMON_APPDATA, "/common", TFrom::FirstDataDir, "XDG_DATA_DIRS", "/usr/local/share", ""},
    {CSIDL_PROFILE, "", TFrom::Home, "", "", ""},
};

}  // namespace

bool SHGetSpecialFolderPath(AnsiString& Path, Integer Folder, bool Create) {
  // The flag must be read before the mask drops it: 0x801A sets Create and leaves 26,
  // CSIDL_APPDATA.
  if (Folder & CSIDL_FLAG_CREATE) Create = true;
  Folder &= 0xFF;
  Path.clear();
  const TFolderRule* Rule = nullptr;
  for (const TFolderRule& R : FolderRules)
    if (R.Csidl == Folder) Rule = &R;
  if (!Rule) return false;
  const AnsiString Root = QuillworkHome();
  if (!Root.empty()) {
    Path = Root + Rule->Moved;
  } else {
    switch (Rule->From) {
      case TFrom::UserDir: Path = XdgUserDir(Rule->Variable, HomeFolder() + Rule->Default); break;
      case TFrom::XdgBase: Path = XdgBase(Rule->Variable, Rule->Default); break;
      case TFrom::FirstDataDir: Path = FirstOf(Env(Rule->Variable), Rule->Default); break;
      case TFrom::Home: Path = HomeFolder(); break;
    }
    Path += Rule->Suffix;
  }
  // Without Create, true says only that the number has a rule; the folder may be missing. When
  // making it fails, Path still holds the path.
  return !Create || DirectoryExists(Path) || ForceDirectories(Path);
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
  // readlink writes no terminating null, so the string is built from N; a failure answers -1 and
  // gives "".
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
    // The override is copied out under the lock, which is released before the environment is read.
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
