/*
 * Resolves the key names under which settings live and remembers the answers for the run.
 * GetPreferenceLocation goes through the cache, the user's registry and "PrefFolder.ini" in turn,
 * while the list of earlier installations is filled from the same file on first request. Both
 * results sit in the one TPreferenceState until ResetPreferenceLocations empties it. The system
 * checks at the end are independent of that state.
 */
#include "runtime/Preferences.h"

#include <sys/utsname.h>

#include <map>
#include <memory>
#include <vector>

#include "base/Files.h"
#include "base/IniFiles.h"
#include "base/Registry.h"
#include "runtime/SpecialFolders.h"

namespace qw {

QW_CLASS_IMPL(TPrevSettings, "Rt_Util")

namespace {

constexpr std::string_view DefaultKeyName = "Verdane2004";
constexpr std::string_view DefaultInstalledUpdatesKeyName = "Verdane2004 Installed Updates";
constexpr std::string_view LocationSection = "Preference Location";
constexpr std::string_view PreviousSection = "Previous Locations";

// The transparent comparison std::less<> lets Locations be searched with a string_view.
// PreviousLoaded tells a list not yet read from one that was read and is empty.
struct TPreferenceState {
  std::map<AnsiString, AnsiString, std::less<>> Locations;
  std::vector<std::unique_ptr<TPrevSettings>> Previous;
  bool PreviousLoaded = false;
};

/// Outlives the units' shut-down at process exit (Finalize_Rt_Util still clears it then), however
/// early it was first used.
TPreferenceState& State() {
  static TPreferenceState& S = *new TPreferenceState;
  return S;
}

/// "PrefFolder.ini" read whole, or nil when it does not exist.
std::unique_ptr<TMemIniFile> OpenPrefFolderFile() {
  const AnsiString File = SpecialFolder_VerdaneSystem() + "PrefFolder.ini";
  if (!FileExists(File)) return nullptr;
  return std::make_unique<TMemIniFile>(File);
}

bool ReadUserLocation(std::string_view LocationName, AnsiString& Location) {
  TRegistry Reg(KEY_READ);
  Reg.SetRootKey(HKEY_CURRENT_USER);
  if (!Reg.OpenKeyReadOnly("\\Software\\" + AnsiString(DefaultKeyName))) return false;
  // The section name has no leading backslash, so it is opened below the key opened just before.
  // Location stays untouched on failure.
  if (!Reg.OpenKeyReadOnly(LocationSection) || !Reg.ValueExists(LocationName)) return false;
  Location = "\\" + Reg.ReadString(LocationName);
  return true;
}

void LoadPreviousLocations() {
  TPreferenceState& S = State();
  if (S.PreviousLoaded) return;
  // Set before reading, so a missing file is not looked for again until the reset.
  S.PreviousLoaded = true;
  S.Previous.clear();
  const auto Ini = OpenPrefFolderFile();
  if (!Ini) return;
  for (Integer N = 1;; ++N) {
    const AnsiString NameKey = "Name" + std::to_string(N), AppKey = "Application" + std::to_string(N);
    // The numbering must have no gaps: with pairs 1, 2 and 4 present, the list ends after 2. A
    // name without its application ends it too.
    if (!Ini->ValueExists(PreviousSection, NameKey) || !Ini->ValueExists(PreviousSection, AppKey)) break;
    auto Entry = std::make_unique<TPrevSettings>();
    Entry->Name = Ini->ReadString(PreviousSection, NameKey, "");
    Entry->Application = "\\" + Ini->ReadString(PreviousSection, AppKey, "");
    S.Previous.push_back(std::move(Entry));
  }
}

}  // namespace

bool ReadPrefFolderLocation(std::string_view LocationName, AnsiString& Location) {
  // Cleared first, so a failed call leaves it empty. An entry that exists without text still
  // succeeds and gives "\".
  Location.clear();
  const auto Ini = OpenPrefFolderFile();
  if (!Ini || !Ini->ValueExists(LocationSection, LocationName)) return false;
  Location = "\\" + Ini->ReadString(LocationSection, LocationName, "");
  return true;
}

AnsiString GetPreferenceLocation(std::string_view LocationName) {
  TPreferenceState& S = State();
  if (auto It = S.Locations.find(LocationName); It != S.Locations.end()) return It->second;
  AnsiString Location;
  if (!ReadUserLocation(LocationName, Location) && !ReadPrefFolderLocation(LocationName, Location))
    Location = "\\" + AnsiString(DefaultKeyName);
  // The default is cached as well, so a later change in the registry or the file shows only after
  // ResetPreferenceLocations.
  S.Locations.emplace(AnsiString(LocationName), Location);
  return Location;
}

AnsiString GetApplicationLocation() { return GetPreferenceLocation("Application"); }
AnsiString GetUpdatesLocation() { return GetPreferenceLocation("Updates"); }

// Reads the file on each call, bypassing both the cache and the user's registry. An entry "Abc"
// gives "\Software\Abc".
AnsiString GetInstalledUpdatesKey() {
  AnsiString Location;
  if (ReadPrefFolderLocation("InstalledUpdates", Location)) return "\\Software" + Location;
  return "\\Software\\" + AnsiString(DefaultInstalledUpdatesKeyName);
}

Integer GetPreviousLocationCount() {
  LoadPreviousLocations();
  return Integer(State().Previous.size());
}

// The list keeps ownership: the pointer dies with ResetPreferenceLocations. The test for a
// negative index must precede the cast to size_t.
TPrevSettings* GetPreviousLocation(Integer Index) {
  LoadPreviousLocations();
  const auto& List = State().Previous;
  return Index >= 0 && size_t(Index) < List.size() ? List[size_t(Index)].get() : nullptr;
}

void ResetPreferenceLocations() {
  TPreferenceState& S = State();
  S.Locations.clear();
  S.Previous.clear();
  S.PreviousLoaded = false;
}

TSystemVersion GetSystemVersion() { return {}; }

// Version 5.0 passes only this check, 5.1 only UnderXP, and the default 6.1 both UnderXP and
// UnderVista.
bool UnderWin2000(TSystemVersion V) { return V.Major == 5 && V.Minor == 0; }
bool UnderXP(TSystemVersion V) { return V.Major > 5 || (V.Major == 5 && V.Minor > 0); }
bool UnderVista(TSystemVersion V) { return V.Major > 5; }

bool Under64bitOS() {
  // A 64-bit build proves a 64-bit system; a 32-bit one has to ask the kernel for the machine
  // name. A failed call or an unlisted name answers false.
  if (sizeof(void*) == 8) return true;
  utsname U{};
  if (uname(&U) != 0) return false;
  const std::string_view M = U.machine;
  return M == "x86_64" || M == "aarch64" || M == "ppc64le" || M == "s390x" || M == "riscv64";
}

}  // namespace qw
