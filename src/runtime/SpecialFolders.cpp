/*
 * Composes the folder paths and registry key names the product uses from a few roots: the system's
 * special folders, the installation folder and the preference locations. Most functions append a
 * literal piece to another function's result, so a change to a root reaches everything built on
 * it. Installation paths end in "/", whereas the application data folders do not, and several of
 * the latter are created when asked for. The last part finds the locale identifier that selects
 * the folder of localized resources, with an optional mapping file loaded on first need.
 */
#include "runtime/SpecialFolders.h"

#include <map>
#include <memory>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/SpecialFolders.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "host-contract/ClientProcs.h"
#include "runtime/Paths.h"
#include "runtime/Preferences.h"
#include "runtime/Text.h"
#include "runtime/StrUtils.h"

namespace qw {

namespace {

// Empty means that no folder was set and the program's own folder is the root.
AnsiString InstallationOverride;

/// The product's key name as a folder piece: "/Verdane2004".
AnsiString ProductFolderName() { return GetUnixFileName(GetApplicationLocation()); }

// Creates the last level only, so the parent must exist. The outcome of CreateDir is not reported:
// the path comes back even when the folder could not be made.
AnsiString CreatedFolder(const AnsiString& Folder) {
  if (!DirectoryExists(Folder)) CreateDir(Folder);
  return Folder;
}

// Like CreatedFolder, but makes missing parents as well; here too the path is returned whatever
// the outcome.
AnsiString ForcedFolder(const AnsiString& Folder) {
  if (!DirectoryExists(Folder)) ForceDirectories(Folder);
  return Folder;
}

}  // namespace

// The false argument asks for the path without creating the folder. When the lookup fails the
// result is empty, which callers can test for.
AnsiString SpecialFolder_ByCSIDL(Integer CSIDL) {
  AnsiString Path;
  return SHGetSpecialFolderPath(Path, CSIDL, false) ? Path : AnsiString();
}

// The wrappers below differ only in the CSIDL number, which must keep its value because the system
// defines it. They add no trailing "/", so whoever appends a name has to begin it with one, as
// SpecialFolder_MyDesigns does.
AnsiString SpecialFolder_Desktop() { return SpecialFolder_ByCSIDL(0); }
AnsiString SpecialFolder_Internet() { return SpecialFolder_ByCSIDL(1); }
AnsiString SpecialFolder_Programs() { return SpecialFolder_ByCSIDL(2); }
AnsiString SpecialFolder_ControlPanel() { return SpecialFolder_ByCSIDL(3); }
AnsiString SpecialFolder_InstalledPrinters() { return SpecialFolder_ByCSIDL(4); }
AnsiString SpecialFolder_MyDocuments() { return SpecialFolder_ByCSIDL(5); }
AnsiString SpecialFolder_Favorites() { return SpecialFolder_ByCSIDL(6); }
AnsiString SpecialFolder_UserStartMenuItems() { return SpecialFolder_ByCSIDL(7); }
AnsiString SpecialFolder_Recent() { return SpecialFolder_ByCSIDL(8); }
AnsiString SpecialFolder_SendTo() { return SpecialFolder_ByCSIDL(9); }
AnsiString SpecialFolder_RecycleBin() { return SpecialFolder_ByCSIDL(10); }
AnsiString SpecialFolder_StartMenuItems() { return SpecialFolder_ByCSIDL(11); }
AnsiString SpecialFolder_MyMusic() { return SpecialFolder_ByCSIDL(13); }
AnsiString SpecialFolder_DesktopLocation() { return SpecialFolder_ByCSIDL(16); }
AnsiString SpecialFolder_MyComputer() { return SpecialFolder_ByCSIDL(17); }
AnsiString SpecialFolder_NetworkRoot() { return SpecialFolder_ByCSIDL(18); }
AnsiString SpecialFolder_MyNetworkPlaces() { return SpecialFolder_ByCSIDL(19); }
AnsiString SpecialFolder_Fonts() { return SpecialFolder_ByCSIDL(20); }
AnsiString SpecialFolder_CommonDocumnetTemplates() { return SpecialFolder_ByCSIDL(21); }
AnsiString SpecialFolder_CommonStartup() { return SpecialFolder_ByCSIDL(22); }
AnsiString SpecialFolder_CommonStartupPrograms() { return SpecialFolder_ByCSIDL(23); }
AnsiString SpecialFolder_UserStartup() { return SpecialFolder_ByCSIDL(24); }
AnsiString SpecialFolder_AllUserDesktop() { return SpecialFolder_ByCSIDL(25); }
AnsiString SpecialFolder_ApplicationData() { return SpecialFolder_ByCSIDL(26); }
AnsiString SpecialFolder_Printers() { return SpecialFolder_ByCSIDL(27); }
AnsiString SpecialFolder_LocalApplicationData() { return SpecialFolder_ByCSIDL(28); }
AnsiString SpecialFolder_NonLocalizedStartupProgams() { return SpecialFolder_ByCSIDL(29); }
AnsiString SpecialFolder_NonLocalizedStartupPrograms() { return SpecialFolder_ByCSIDL(30); }
AnsiString SpecialFolder_CommonFavorites() { return SpecialFolder_ByCSIDL(31); }
AnsiString SpecialFolder_InternetTemporaryFiles() { return SpecialFolder_ByCSIDL(32); }
AnsiString SpecialFolder_InternetCookies() { return SpecialFolder_ByCSIDL(33); }
AnsiString SpecialFolder_InternetHistory() { return SpecialFolder_ByCSIDL(34); }
AnsiString SpecialFolder_AllUserApplicationData() { return SpecialFolder_ByCSIDL(35); }
AnsiString SpecialFolder_WindowsFolder() { return SpecialFolder_ByCSIDL(36); }
AnsiString SpecialFolder_SystemFolder() { return SpecialFolder_ByCSIDL(37); }
AnsiString SpecialFolder_ProgramFiles() { return SpecialFolder_ByCSIDL(38); }
AnsiString SpecialFolder_MyPictures() { return SpecialFolder_ByCSIDL(39); }
AnsiString SpecialFolder_Profile() { return SpecialFolder_ByCSIDL(40); }
AnsiString SpecialFolder_CommonProgramFiles() { return SpecialFolder_ByCSIDL(43); }
AnsiString SpecialFolder_TemplatesForAllUsers() { return SpecialFolder_ByCSIDL(45); }
AnsiString SpecialFolder_AllUserDocuments() { return SpecialFolder_ByCSIDL(46); }
AnsiString SpecialFolder_AllUserAdminTools() { return SpecialFolder_ByCSIDL(47); }
AnsiString SpecialFolder_AdminTools() { return SpecialFolder_ByCSIDL(48); }

// An empty Folder returns to the program's own folder. The paths below are composed afresh on each
// call and follow at once, but preference locations already cached from the former folder's
// "PrefFolder.ini" stay until ResetPreferenceLocations.
void SetInstallationFolder(std::string_view Folder) {
  InstallationOverride = Folder.empty() ? AnsiString() : AddTrailingBackslash(Folder);
}

AnsiString SpecialFolder_VerdaneOrrery() {
  return InstallationOverride.empty() ? AddTrailingBackslash(ProgramFolder()) : InstallationOverride;
}
// Must not depend on a preference location: "PrefFolder.ini" is found through this folder, so
// asking GetPreferenceLocation here would lead back to this function.
AnsiString SpecialFolder_VerdaneSystem() { return SpecialFolder_VerdaneOrrery() + "System/"; }
AnsiString SpecialFolder_VerdaneSystemResources() { return SpecialFolder_VerdaneSystem() + "Resources/"; }
AnsiString SpecialFolder_VerdaneSystemTextures() { return SpecialFolder_VerdaneSystem() + "Textures/"; }
AnsiString SpecialFolder_VerdaneSystemDesktopLayouts() { return SpecialFolder_VerdaneSystem() + "Desktop Layouts/"; }
AnsiString SpecialFolder_VerdaneSystemButtons() { return SpecialFolder_VerdaneSystem() + "Buttons/"; }
AnsiString SpecialFolder_VerdaneSystemDocumentImages() { return SpecialFolder_VerdaneSystem() + "DocumentImages/"; }
AnsiString SpecialFolder_VerdaneSystemDocumentIcons() { return SpecialFolder_VerdaneSystem() + "DocumentIcons/"; }
AnsiString SpecialFolder_VerdaneSystemNavImages() { return SpecialFolder_VerdaneSystem() + "NavImages/"; }
AnsiString SpecialFolder_VerdaneSystemNavPages() { return SpecialFolder_VerdaneSystem() + "NavPages/"; }
AnsiString SpecialFolder_VerdaneSystemTasksPages() { return SpecialFolder_VerdaneSystem() + "NavPages/Tasks/"; }
AnsiString SpecialFolder_VerdaneSystemTemplates() { return SpecialFolder_VerdaneSystem() + "Templates/"; }
AnsiString SpecialFolder_VerdaneSystemUninstall() { return SpecialFolder_VerdaneSystem() + "Uninstall/"; }

// Without the system locale setting the plain System folder serves. Otherwise the mapped
// identifier is tried first, as a decimal folder name, then the bare language: for Austrian German
// without a mapping that is "Resources/3079/", then "Resources/7/". The second folder is returned
// without a test that it exists.
AnsiString SpecialFolder_VerdaneLocalResources() {
  if (!ClientProcs::ClientAPI_GetUseSystemLocaleLanguage()) return SpecialFolder_VerdaneSystem();
  const AnsiString Mapped = SpecialFolder_VerdaneSystemResources() + std::to_string(GetMappedLocaleID()) + "/";
  if (DirectoryExists(Mapped)) return Mapped;
  return SpecialFolder_VerdaneSystemResources() + std::to_string(GetLocaleID()) + "/";
}

AnsiString SpecialFolder_VerdaneLocalHelp() { return SpecialFolder_VerdaneLocalResources() + "Help/"; }
AnsiString SpecialFolder_VerdaneHelp() { return SpecialFolder_VerdaneOrrery() + "Help/"; }
AnsiString SpecialFolder_VerdaneScripts() { return SpecialFolder_VerdaneOrrery() + "Scripts/"; }
AnsiString SpecialFolder_DesignTemplates() { return SpecialFolder_VerdaneOrrery() + "Templates/"; }
AnsiString SpecialFolder_DesignExamples() { return SpecialFolder_VerdaneOrrery() + "Examples/"; }
AnsiString SpecialFolder_VerdaneLibrary() { return SpecialFolder_VerdaneOrrery() + "Library/"; }
// Has no folder of its own: it is the library root, so files written to either land in the same
// place.
AnsiString SpecialFolder_VerdaneLibraryIntegrated() { return SpecialFolder_VerdaneLibrary(); }
AnsiString SpecialFolder_VerdaneLibraryPld() { return SpecialFolder_VerdaneLibrary() + "Pld/"; }
AnsiString SpecialFolder_VerdaneLibrarySoftwarePlatform() {
  return SpecialFolder_VerdaneLibrary() + "Software Platform/";
}
AnsiString SpecialFolder_VerdaneLibraryVHDL() { return SpecialFolder_VerdaneLibrary() + "VHDL/"; }
AnsiString SpecialFolder_VerdaneLibraryVHDLModels() { return SpecialFolder_VerdaneLibraryVHDL() + "Models/"; }
// The Verific pair uses "VHDL93/" and "VHDL87/", while the pair without that word uses "IEEE93/"
// and "IEEE87/"; the similar names are easy to confuse.
AnsiString SpecialFolder_VerdaneLibraryVerificVHDL93() { return SpecialFolder_VerdaneLibraryVHDL() + "VHDL93/"; }
AnsiString SpecialFolder_VerdaneLibraryVerificVHDL87() { return SpecialFolder_VerdaneLibraryVHDL() + "VHDL87/"; }
AnsiString SpecialFolder_VerdaneLibraryVHDL93() { return SpecialFolder_VerdaneLibraryVHDL() + "IEEE93/"; }
AnsiString SpecialFolder_VerdaneLibraryVHDL87() { return SpecialFolder_VerdaneLibraryVHDL() + "IEEE87/"; }
AnsiString SpecialFolder_VerdaneSynthesisLibrary() { return SpecialFolder_VerdaneLibrary() + "VHDL_LIB/"; }
AnsiString SpecialFolder_VerdaneLibraryEDIF() { return SpecialFolder_VerdaneLibrary() + "EDIF/"; }
// Shares the EDIF folder, so a change to that path moves both.
AnsiString SpecialFolder_VerdaneLibraryLMF() { return SpecialFolder_VerdaneLibraryEDIF(); }
AnsiString SpecialFolder_VerdaneConstraintFiles() {
  return AddTrailingBackslash(SpecialFolder_VerdaneLibrary()) + "FPGA/";
}
AnsiString SpecialFolder_VerdaneDeviceConstraintFiles() {
  return AddTrailingBackslash(SpecialFolder_VerdaneLibrary()) + "FPGA/Device Constraint Files/";
}
AnsiString SpecialFolder_VerdaneDeviceImages() {
  return AddTrailingBackslash(SpecialFolder_VerdaneLibrary()) + "DeviceImages/";
}

// The documents folder comes without a closing "/", hence the one in front; the result has none at
// its end and is not created here.
AnsiString SpecialFolder_MyDesigns() { return SpecialFolder_MyDocuments() + "/My Designs"; }
// Asking for the path creates the folder as a side effect. ProductFolderName brings its own
// leading "/", so the two parts join directly, as in "<application data>/Verdane2004", with no "/"
// at the end.
AnsiString SpecialFolder_VerdaneApplicationData() {
  return CreatedFolder(SpecialFolder_ApplicationData() + ProductFolderName());
}
AnsiString SpecialFolder_VerdaneLocalApplicationData() {
  return CreatedFolder(SpecialFolder_LocalApplicationData() + ProductFolderName());
}
AnsiString SpecialFolder_VerdaneAllUserApplicationData() {
  return CreatedFolder(SpecialFolder_AllUserApplicationData() + ProductFolderName());
}
// The inner call has already tried to create the product folder, so one more level is all
// CreatedFolder has to add. The two functions below rely on the same order.
AnsiString SpecialFolder_VerdaneBrindleApplicationData() {
  return CreatedFolder(SpecialFolder_VerdaneApplicationData() + "/Brindle");
}
AnsiString SpecialFolder_VerdaneViewConfigurationsApplicationData() {
  return CreatedFolder(SpecialFolder_VerdaneApplicationData() + "/ViewConfigurations");
}
AnsiString SpecialFolder_VerdaneMeshAllUserApplicationData() {
  return CreatedFolder(SpecialFolder_VerdaneAllUserApplicationData() + "/Mesh");
}
// Only the product folder is created on the way, not "Recovery" itself; a caller that writes there
// must make it. Unlike its neighbours, the path ends in "/".
AnsiString SpecialFolder_Recovery() { return SpecialFolder_VerdaneApplicationData() + "/Recovery/"; }
// Gives the same path as SpecialFolder_VerdaneApplicationData but also creates missing parents.
// The next two relate to their counterparts in the same way.
AnsiString SpecialFolder_CommonApplicationData() {
  return ForcedFolder(SpecialFolder_ApplicationData() + ProductFolderName());
}
AnsiString SpecialFolder_CommonLocalApplicationData() {
  return ForcedFolder(SpecialFolder_LocalApplicationData() + ProductFolderName());
}
AnsiString SpecialFolder_CommonAllUserApplicationData() {
  return ForcedFolder(SpecialFolder_AllUserApplicationData() + ProductFolderName());
}
// Named after the "Updates" location rather than the "Application" one, so the two folders part
// when those entries differ.
AnsiString SpecialFolder_WebUpdateDownloadLocation() {
  return ForcedFolder(SpecialFolder_AllUserApplicationData() + GetUnixFileName(GetUpdatesLocation()));
}
AnsiString SpecialFolder_Temporary() { return GetTempPath(); }
AnsiString SpecialFolder_TemporarySlash() { return AddTrailingChar(ToLongPath(GetTempPath()), '/'); }

// The location brings the separating backslash: "Software" and "\Verdane2004" give
// "Software\Verdane2004". There is none in front, so code that needs an absolute key adds it.
AnsiString SpecialKey_SoftwareVerdaneApp() { return "Software" + GetApplicationLocation(); }
AnsiString SpecialKey_SoftwareVerdaneAppKelvo() { return SpecialKey_SoftwareVerdaneApp() + "\\Orrery"; }

Integer GetPrevSettings_Count() { return GetPreviousLocationCount(); }

// Index counts from 0; outside the list GetPreviousLocation gives nil and the name is empty.
AnsiString GetPrevSettings_Name(Integer Index) {
  const TPrevSettings* P = GetPreviousLocation(Index);
  return P ? P->Name : AnsiString();
}

// Built like the current key, so settings of an earlier installation can be read with the same
// subkeys: "\Abc" gives "Software\Abc".
AnsiString GetPrevSettings_SpecialKey_SoftwareVerdaneApp(Integer Index) {
  const TPrevSettings* P = GetPreviousLocation(Index);
  return P ? "Software" + P->Application : AnsiString();
}

AnsiString GetPrevSettings_SpecialKey_SoftwareVerdaneAppKelvo(Integer Index) {
  const AnsiString Key = GetPrevSettings_SpecialKey_SoftwareVerdaneApp(Index);
  // The test keeps an index outside the list from yielding the bare "\Orrery", which would look
  // like a real key.
  return Key.empty() ? Key : Key + "\\Orrery";
}

// Unlike the function for the current product, this one creates nothing: it only names where an
// earlier installation kept its data.
AnsiString GetPrevSettings_SpecialFolder_VerdaneApplicationData(Integer Index) {
  const TPrevSettings* P = GetPreviousLocation(Index);
  return P ? SpecialFolder_ApplicationData() + GetUnixFileName(P->Application) : AnsiString();
}

namespace {

// Locale identifiers of the languages and countries the product ships resources for; any other
// locale counts as US English.
struct TLocaleId {
  const char* Language;
  const char* Country;
  Integer Id;
};

// Order matters: the first row of a language also serves its unlisted countries, so "US" must stay
// ahead of "GB", "DE" ahead of "AT" and "CN" ahead of "TW".
constexpr TLocaleId LocaleIds[] = {
    {"en", "US", 0x0409}, {"en", "GB", 0x0809}, {"de", "DE", 0x0407}, {"de", "AT", 0x0C07},
    {"fr", "FR", 0x040C}, {"it", "IT", 0x0410}, {"es", "ES", 0x0C0A}, {"ja", "JP", 0x0411},
    {"zh", "CN", 0x0804}, {"zh", "TW", 0x0404}, {"ko", "KR", 0x0412}, {"ru", "RU", 0x0419},
};

// Map stays null until a file was read. Tried records that GetMappedLocaleID has made its attempt,
// so a missing file does not cost a disk access on each call.
struct TLanguageMappings {
  std::unique_ptr<std::map<Integer, Integer>> Map;
  bool Tried = false;
};

TLanguageMappings& Mappings() {
  static TLanguageMappings M;
  return M;
}

}  // namespace

// An exact language and country wins, then the first row of the language, then US English. Thus de
// with AT gives 0x0C07, de with CH gives 0x0407, and pt with BR gives 0x0409.
Integer GetSystemLocaleID() {
  const TLocaleParts Parts = SplitLocaleName(ProcessLocaleName());
  Integer LanguageOnly = 0;
  for (const TLocaleId& L : LocaleIds) {
    if (Parts.Language != L.Language) continue;
    if (Parts.Country == L.Country) return L.Id;
    // Zero can mark "none yet" because no row has that identifier; the test keeps the first match
    // from being overwritten by later rows.
    if (!LanguageOnly) LanguageOnly = L.Id;
  }
  return LanguageOnly ? LanguageOnly : 0x0409;
}

// Clears bits 10 to 15, which hold the country variant, and keeps the language: 0x0C07 and 0x0407
// both become 7, and 0x0409 becomes 9.
Integer GetLocaleID() { return GetSystemLocaleID() & ~0xFC00; }

// Reads lines of the form "source=target". The map is built aside and stored at the end, so a
// failed read leaves the former one in place. A file without a single usable line still counts as
// loaded, with an empty map.
bool LoadLanguageMappings() {
  const AnsiString File = SpecialFolder_VerdaneSystemResources() + "LanguageMappings.dat";
  if (!FileExists(File)) return false;
  auto Map = std::make_unique<std::map<Integer, Integer>>();
  try {
    TStringList Lines;
    Lines.LoadFromFile(File);
    for (Integer I = 0; I < Lines.Count(); ++I) {
      const AnsiString Line = Lines.Strings(I);
      const size_t Eq = Line.find('=');
      if (Eq == AnsiString::npos) continue;
      Integer Source, Target;
      // A line whose sides are not both numbers is skipped. emplace keeps an existing entry, so
      // the first line for a source wins: after "3079=1031", a later "3079=1033" has no effect.
      if (TryStrToInt(Line.substr(0, Eq), Source) && TryStrToInt(Line.substr(Eq + 1), Target))
        Map->emplace(Source, Target);
    }
  } catch (const std::exception&) {
    return false;
  }
  Mappings().Map = std::move(Map);
  return true;
}

Integer GetMappedLocaleID() {
  const Integer Id = GetSystemLocaleID();
  TLanguageMappings& M = Mappings();
  if (!M.Map) {
    if (M.Tried) return Id;
    // Set before loading, so a failure is remembered too and later calls return the unmapped
    // identifier straight away.
    M.Tried = true;
    if (!LoadLanguageMappings()) return Id;
  }
  const auto It = M.Map->find(Id);
  // An identifier without an entry maps to itself, so the file needs to list only the exceptions.
  return It != M.Map->end() ? It->second : Id;
}

// Both fields must be cleared together: with Tried left set, the next GetMappedLocaleID would find
// no map and not read the file again.
void FreeLanguageMappings() {
  Mappings().Map.reset();
  Mappings().Tried = false;
}

}  // namespace qw
