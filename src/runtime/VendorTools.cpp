/*
 * Finds the installed FPGA vendor tools, answering an empty text when nothing matches. Xilinx and
 * Altera tools are looked up below a root folder from an environment variable, Lattice tools
 * through values in the newest settings file, and Actel tools mainly through the registry. The
 * Actel steps share one registry object whose current key moves as they run, so the order of
 * opening and reading keys matters. Places are tried in a fixed order and the first existing file
 * ends the search.
 */
#include "runtime/VendorTools.h"

#include <vector>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Registry.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "runtime/Dialogs.h"
#include "runtime/Paths.h"
#include "runtime/Preferences.h"
#include "runtime/SpecialFolders.h"
#include "runtime/System.h"
#include "runtime/Text.h"
#include "runtime/StrUtils.h"

namespace qw {

QW_CLASS_IMPL(TActelInstallManager, "Rt_Util")

namespace {

/// The vendor's root folder from its variable, without one trailing separator.
AnsiString VendorRoot(std::string_view Variable) {
  AnsiString Root = GetUnixFileName(GetEnvVar(Variable));
  if (!Root.empty() && Root.back() == '/') Root.pop_back();
  return Root;
}

// The 64-bit folder is tried only on a 64-bit system, and a miss there falls through to the 32-bit
// folder. The tool name may come with or without an extension: par and par.exe both become
// par.Exe.
AnsiString FindBelowRoot(std::string_view Variable, std::string_view ToolName, const char* Folder64,
                         const char* Folder32) {
  const AnsiString Root = VendorRoot(Variable), File = ChangeFileExt(ToolName, ".Exe");
  if (Under64bitOS())
    if (AnsiString Path = ExistingFile(Root + Folder64 + File); !Path.empty()) return Path;
  return ExistingFile(Root + Folder32 + File);
}

}  // namespace

AnsiString FindXilinxExecutable(std::string_view ToolName) {
  return FindBelowRoot("XILINX", ToolName, "/bin/nt64/", "/bin/nt/");
}

AnsiString FindAlteraExecutable(std::string_view ToolName) {
  return FindBelowRoot("QUARTUS_ROOTDIR", ToolName, "/bin64/", "/bin/");
}

AnsiString FindXilinxSPICoreFile(std::string_view FolderName, std::string_view FileName) {
  const AnsiString Folder = VendorRoot("XILINX") + "/" + AnsiString(FolderName) + "/data/";
  if (FileExists(Folder + AnsiString(FileName))) return Folder + AnsiString(FileName);
  ShowError("Failed To Find SPI Core File\r\r      " + AnsiString(FileName));
  return {};
}

// ---- Actel ------------------------------------------------------------------------------------

namespace {

constexpr std::string_view LiberoKey = "\\Software\\Actel\\Libero";
constexpr std::string_view DesignerKey = "\\Software\\Actel\\Designer";

AnsiString WithSeparator(const AnsiString& Folder) { return Folder.empty() ? Folder : AddTrailingChar(Folder, '/'); }

/// The value as a path, "" when it is missing.
AnsiString ReadPath(TRegistry& Reg, std::string_view Name) {
  return Reg.ValueExists(Name) ? GetUnixFileName(Reg.ReadString(Name)) : AnsiString();
}

}  // namespace

// The extension is dropped because the name is compared with registry subkeys and gets ".exe"
// appended later. The last subkey listed below Libero becomes the version, which is also used
// below the Designer key; without one FVersion stays empty.
TActelInstallManager::TActelInstallManager(std::string_view ToolName)
    : FRegistry(std::make_unique<TRegistry>(KEY_READ)), FToolName(ChangeFileExt(ToolName, "")) {
  FRegistry->SetRootKey(HKEY_LOCAL_MACHINE);
  if (FRegistry->OpenKeyReadOnly(LiberoKey)) {
    const std::vector<AnsiString> Names = FRegistry->KeyNames();
    if (!Names.empty()) FVersion = Names.back();
  }
}

// Defined here because the header only declares TRegistry, and unique_ptr needs the complete type
// to delete it.
TActelInstallManager::~TActelInstallManager() = default;

AnsiString TActelInstallManager::FindFullPath() {
  AnsiString Path = ExistingFile(SpecialFolder_VerdaneSystem() + FToolName + ".exe");
  if (Path.empty()) Path = FindInKey(LiberoKey);
  if (Path.empty()) Path = FindInKey(DesignerKey);
  if (Path.empty()) Path = FindFromInstallDef(LiberoKey);
  return Path;
}

AnsiString TActelInstallManager::FindInKey(std::string_view Key) {
  if (!FRegistry->OpenKeyReadOnly(Key)) return {};
  const AnsiString Base(Key);
  if (!FVersion.empty() && FRegistry->OpenKeyReadOnly(Base + "\\" + FVersion)) {
    const AnsiString Folder = ReadToolFolder();
    if (AnsiString Path = ExistingFile(Folder + FToolName + ".exe"); !Folder.empty() && !Path.empty()) return Path;
  }
  // ReadToolFolder may have moved the registry object into a subkey, so the version key is opened
  // again by its full path before BinTool reads values from it.
  if (!FRegistry->OpenKeyReadOnly(Base + "\\" + FVersion)) return {};
  AnsiString Path = BinTool("Designer Path");
  return Path.empty() ? BinTool("Path") : Path;
}

// Expects the version key to be current and leaves the chosen subkey current. A subkey named like
// the tool, in any letter case, wins even when "Designer" was seen earlier; "Designer" is the
// fallback.
AnsiString TActelInstallManager::ReadToolFolder() {
  AnsiString Chosen;
  for (const AnsiString& Name : FRegistry->KeyNames()) {
    if (SameText(Name, FToolName)) {
      Chosen = Name;
      break;
    }
    if (Chosen.empty() && Name == "Designer") Chosen = Name;
  }
  if (Chosen.empty() || !FRegistry->OpenKeyReadOnly(Chosen)) return {};
  return WithSeparator(ReadPath(*FRegistry, "Path"));
}

// Reads from the current key without moving it, so two value names can be tried in turn.
AnsiString TActelInstallManager::BinTool(std::string_view ValueName) {
  const AnsiString Folder = ReadPath(*FRegistry, ValueName);
  if (Folder.empty()) return {};
  return ExistingFile(WithSeparator(Folder) + "bin/" + FToolName + ".exe");
}

AnsiString TActelInstallManager::FindFromInstallDef(std::string_view Key) {
  if (!FRegistry->OpenKeyReadOnly(Key)) return {};
  if (!FRegistry->OpenKeyReadOnly(AnsiString(Key) + "\\" + FVersion + "\\Designer")) return {};
  const AnsiString Def = ReadPath(*FRegistry, "Path") + "/../data/install.def";
  if (!FileExists(Def)) return {};
  TStringList Lines;
  Lines.LoadFromFile(Def);
  for (Integer I = 0; I < Lines.Count(); ++I) {
    const AnsiString Line = Lines.Strings(I), Upper = UpperCase(Line);
    if (Upper.find("IDE_SITE_DESIGNER_LOC") == AnsiString::npos &&
        Upper.find("IDE_SITE_SYNPLIFY_LOC") == AnsiString::npos)
      continue;
    const size_t Open = Line.find('\'');
    // Close takes over npos when there is no opening quote, so the one test below skips lines
    // lacking either quote.
    const size_t Close = Open == AnsiString::npos ? Open : Line.find('\'', Open + 1);
    if (Close == AnsiString::npos) continue;
    // The path is cut from the original line to keep its letter case. Doubled backslashes are
    // halved: 'C:\\Actel\\bin' yields C:\Actel\bin, which then becomes C:/Actel/bin.
    AnsiString Folder = StringReplace(Line.substr(Open + 1, Close - Open - 1), "\\\\", "\\", {rfReplaceAll});
    if (AnsiString Path = ExistingFile(GetUnixFileName(Folder) + "/" + FToolName + ".exe"); !Path.empty()) return Path;
  }
  return {};
}

AnsiString FindACTELExecutable(std::string_view ToolName) { return TActelInstallManager(ToolName).FindFullPath(); }

// A "Designer Path" value decides alone; only without one is "Path" tried, first with adm/ and
// then with Designer/adm/. The last test makes sure that a non-empty answer names an existing
// folder.
AnsiString FindACTELAdminPath() {
  TRegistry Reg(KEY_READ);
  Reg.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!Reg.OpenKeyReadOnly(LiberoKey) && !Reg.OpenKeyReadOnly(DesignerKey)) return {};
  const std::vector<AnsiString> Names = Reg.KeyNames();
  if (Names.empty() || !Reg.OpenKeyReadOnly(Names.back())) return {};
  AnsiString Candidate;
  if (const AnsiString Designer = ReadPath(Reg, "Designer Path"); !Designer.empty()) {
    Candidate = WithSeparator(Designer) + "adm/";
  } else if (const AnsiString Path = ReadPath(Reg, "Path"); !Path.empty()) {
    Candidate = WithSeparator(Path) + "adm/";
    if (!DirectoryExists(Candidate)) Candidate = WithSeparator(Path) + "Designer/adm/";
  }
  return !Candidate.empty() && DirectoryExists(Candidate) ? Candidate : AnsiString();
}

// ---- Lattice ----------------------------------------------------------------------------------

namespace {

/// The runs of decimal digits in a name, as numbers.
std::vector<Int64> DigitRuns(std::string_view Name) {
  std::vector<Int64> Runs;
  bool InRun = false;
  for (const AnsiChar C : Name) {
    if (C < '0' || C > '9') {
      InRun = false;
      continue;
    }
    if (!InRun) Runs.push_back(0);
    InRun = true;
    // The cap at 2 to the power 50 leaves room for the next multiplication by ten within 64 bits,
    // so an overlong run cannot overflow. Runs that both reach the cap compare as equal.
    Runs.back() = std::min<Int64>(Runs.back() * 10 + (C - '0'), Int64(1) << 50);
  }
  return Runs;
}

}  // namespace

Double ExtractVersionFromLatticeIniFileName(std::string_view FileName) {
  // The first run of digits is the whole part; every later digit adds a decimal place.
  enum { Before, InFirst, After } Where = Before;
  Double Version = 0, Scale = 1;
  for (const AnsiChar C : FileName) {
    const bool Digit = C >= '0' && C <= '9';
    if (!Digit) {
      if (Where == InFirst) Where = After;
      continue;
    }
    if (Where == After) {
      // Scale grows tenfold before each use: for lsc_7_12.ini, 1/10 and then 2/100 are added to 7,
      // giving 7.12. A name without digits never gets here and gives 0.
      Version += (C - '0') / (Scale *= 10);
    } else {
      Where = InFirst;
      Version = Version * 10 + (C - '0');
    }
  }
  return Version;
}

bool LatticeIniFileIsNewer(std::string_view FileName, std::string_view Than) {
  const std::vector<Int64> A = DigitRuns(FileName), B = DigitRuns(Than);
  for (size_t I = 0; I < std::max(A.size(), B.size()); ++I) {
    // A missing run counts as 0, so lsc_7.ini and lsc_7_0.ini are equal and neither is newer.
    const Int64 X = I < A.size() ? A[I] : 0, Y = I < B.size() ? B[I] : 0;
    if (X != Y) return X > Y;
  }
  return false;
}

AnsiString NewestLatticeIniFile(std::string_view FolderArg) {
  const AnsiString Folder = GetUnixFileName(FolderArg);
  AnsiString Newest;
  TSearchRec F;
  for (Integer R = FindFirst(AddTrailingChar(Folder, '/') + "lsc_*.ini", faAnyFile, F); R == 0; R = FindNext(F))
    if (Newest.empty() || LatticeIniFileIsNewer(F.Name, Newest)) Newest = F.Name;
  FindClose(F);
  return Newest;
}

AnsiString ReadLatticeIniValue(std::string_view Key) {
  const AnsiString Folder = GetUnixFileName(GetEnvVar("LSC_INI_PATH"));
  if (Folder.empty()) return {};
  const AnsiString Newest = NewestLatticeIniFile(Folder);
  const AnsiString File = AddTrailingChar(Folder, '/') + Newest;
  if (Newest.empty() || !FileExists(File)) return {};
  TStringList Lines;
  Lines.LoadFromFile(File);
  // The "=" belongs to the search text, so looking for Bin does not stop at FPGABinPath=. Only the
  // comparison is upper-cased; the value is cut from the original line.
  const AnsiString Wanted = UpperCase(AnsiString(Key) + "=");
  for (Integer I = 0; I < Lines.Count(); ++I) {
    const AnsiString Line = Lines.Strings(I);
    const size_t At = UpperCase(Line).find(Wanted);
    if (At != AnsiString::npos) return Line.substr(At + Wanted.size());
  }
  return {};
}

// The first three keys name folders that hold the tool directly, while SynplifyPath needs bin/
// added. Each lookup finds and loads the settings file afresh.
AnsiString FindLatticeExecutable(std::string_view ToolName) {
  const AnsiString File = ChangeFileExt(ToolName, ".exe");
  for (const char* Key : {"FPGABinPath", "Bin", "ispVM"})
    if (AnsiString Path = ExistingFile(AddTrailingChar(GetUnixFileName(ReadLatticeIniValue(Key)), '/') + File);
        !Path.empty())
      return Path;
  return ExistingFile(AddTrailingChar(GetUnixFileName(ReadLatticeIniValue("SynplifyPath")), '/') + "bin/" + File);
}

}  // namespace qw
