/*
 * Runs a vendor's FPGA tool as a stage of a process flow, and finds which vendor tools are
 * installed and whether their versions are accepted. Execute checks the tool, moves the old output
 * aside and goes through RunToolBusy to RunTool, where Parameters writes the command file and
 * builds the command line. RunProgram then passes each output line to ProcessReportLine, which
 * sets FErrorsFound. Execute clears that flag first and afterwards weighs it with the exit code
 * and the presence of the output file. The version functions compare what an installation states
 * about itself with lists in the system folder.
 */
#include "fpga/AbstractFPGA.h"

#include <cmath>

#include "base/Files.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "server/FileOwnership.h"
#include "softdevices/SoftDeviceProcs.h"
#include "host-contract/Workspace.h"
#include "runtime/Numbers.h"
#include "runtime/Paths.h"
#include "runtime/SpecialFolders.h"
#include "runtime/System.h"
#include "runtime/VendorTools.h"
#include "fpga/FPGAOptions.h"
#include "fpga/FPGAOptionsForm.h"
#include "fpga/ConsoleApplication.h"
#include "controls/FileUtils.h"

namespace qw {

using namespace RT_SoftDevices;

QW_CLASS_IMPL(TFlowStage_VendorProcess, "Rt_AbstractFPGA")

std::vector<AnsiString> FileLines(const AnsiString& FileName) {
  // A missing file and an unreadable one both give an empty list, so callers can loop over the
  // result unchecked. They cannot tell either case from an empty file.
  std::vector<AnsiString> Lines;
  if (!FileExists(FileName)) return Lines;
  TStringList L;
  try {
    L.LoadFromFile(FileName);
  } catch (const Exception&) {
    return Lines;
  }
  for (Integer I = 0; I < L.Count(); ++I) Lines.push_back(L[I]);
  return Lines;
}

// Default is returned as soon as a link is absent: the manager, the families, the family or the
// key. A valid key whose value is empty gives the empty text and not Default.
AnsiString FamilyString(std::string_view FamilyName, std::string_view Key, std::string_view Default) {
  ComPtr<IDeviceManager> Manager = GetDeviceManager();
  if (!Manager) return AnsiString(Default);
  ComPtr<IDeviceFamilyManager> Families = OleCheck(&IDeviceManager::GetDeviceFamilyManager, Manager);
  if (!Families) return AnsiString(Default);
  ComPtr<IDeviceFamily> Family = OleCheck(&IDeviceFamilyManager::GetFamily, Families, AnsiString(FamilyName));
  if (!Family || !OleCheck(&IDeviceFamily::IsKeyValidForString, Family, AnsiString(Key))) return AnsiString(Default);
  return WideToUtf8(OleCheck(&IDeviceFamily::GetStringValueByKey, Family, AnsiString(Key)));
}

void TouchFile(const AnsiString& FileName) { FileSetDate(FileName, DateTimeToFileDate(Now())); }

namespace {

// The list holds one version per line, and a whole line has to match, letter case ignored. A
// missing list accepts no version.
bool VersionAccepted(std::string_view ListName, std::string_view Version) {
  for (const AnsiString& Line : FileLines(SpecialFolder_VerdaneSystem() + AnsiString(ListName)))
    if (SameText(Line, Version)) return true;
  return false;
}

/// The folder Levels above the file's folder, with "/" at the end.
AnsiString FolderAbove(const AnsiString& File, Integer Levels) {
  // The trailing delimiter is removed before each step, since ExtractFilePath would otherwise
  // return the same folder again. For /tools/bin/nt/ngdbuild.exe and 2 levels the folder goes from
  // /tools/bin/nt to /tools/bin to /tools, and "/tools/" is returned.
  AnsiString Folder = ExcludeTrailingPathDelimiter(ExtractFilePath(File));
  for (Integer I = 0; I < Levels; ++I) Folder = ExcludeTrailingPathDelimiter(ExtractFilePath(Folder));
  return IncludeTrailingPathDelimiter(Folder);
}

Double VersionNumber(std::string_view Text) {
  Double Value = 0;
  TryStrToFloatDot(Text, Value);
  return Value;
}

// Characters that need no quotes. The backslash is not among them, so a path written with
// backslashes is quoted.
bool PlainForCommandLine(char C) {
  return std::isalnum(static_cast<unsigned char>(C)) ||
         std::string_view("_-+./:,@%=").find(C) != std::string_view::npos;
}

}  // namespace

AnsiString QuoteForCommandLine(std::string_view Value, bool Always) {
  // An empty value must be quoted, or it would vanish from the command line and shift the
  // arguments after it.
  bool Plain = !Value.empty() && !Always;
  for (char C : Value) Plain = Plain && PlainForCommandLine(C);
  if (Plain) return AnsiString(Value);
  AnsiString R = "\"";
  // Length of the run of backslashes directly before the current character. They matter only when
  // a quote follows, so a run that ends in another character is copied as it is.
  size_t Backslashes = 0;
  for (char C : Value) {
    if (C == '\\') {
      ++Backslashes;
      R += C;
      continue;
    }
    // The run itself is already copied; this doubles it and adds one more to escape the quote. One
    // backslash before a quote thus becomes three, which Windows programs commonly read back as
    // one backslash and a literal quote.
    if (C == '"') R += AnsiString(Backslashes + 1, '\\');
    Backslashes = 0;
    R += C;
  }
  R += AnsiString(Backslashes, '\\');  // backslashes before the closing quote are doubled
  return R + "\"";
}

AnsiString QuoteForTcl(std::string_view Value) {
  // An empty word needs braces, since Tcl would otherwise see no argument at all.
  if (Value.empty()) return "{}";
  AnsiString R;
  for (char C : Value) {
    switch (C) {
      // Line breaks become escapes, so the value stays on one line and passes
      // CheckCommandFileLine.
      case '\n': R += "\\n"; continue;
      case '\r': R += "\\r"; continue;
      case '\t': R += "\\t"; continue;
      case '\v': R += "\\v"; continue;
      case '\f': R += "\\f"; continue;
      default: break;
    }
    if (std::string_view(" \"$[]{};\\#").find(C) != std::string_view::npos) R += '\\';
    R += C;
  }
  return R;
}

// Quoting depends on where the line goes. A target other than the script and the command line,
// such as a file name, takes the value unchanged.
AnsiString QuoteFor(TLineTarget Target, std::string_view Value) {
  switch (Target) {
    case ltScript: return QuoteForTcl(Value);
    case ltCommandLine: return QuoteForCommandLine(Value);
    default: return AnsiString(Value);
  }
}

AnsiString ReplacePlaceholders(std::string_view Line, std::span<const TPlaceholder> Table) {
  AnsiString Result;
  Result.reserve(Line.size());
  for (size_t I = 0; I < Line.size();) {
    // The longest name that fits at this place wins, whatever the order of the table: with the
    // names Dev and Device, the text "Device1" is matched by Device. Of two equally long matches
    // the earlier entry is taken. Empty names are passed over, as they would match everywhere
    // without moving on.
    const TPlaceholder* Found = nullptr;
    for (const TPlaceholder& P : Table)
      if (!P.Name.empty() && P.Name.size() <= Line.size() - I && (!Found || P.Name.size() > Found->Name.size()) &&
          SameText(Line.substr(I, P.Name.size()), P.Name))
        Found = &P;
    if (Found) {
      // The value goes straight to the result and is not searched again, so a value that contains
      // a placeholder's name stays as it is.
      Result += Found->Value;
      I += Found->Name.size();
    } else {
      Result += Line[I++];
    }
  }
  return Result;
}

AnsiString ReplacePlaceholder(std::string_view Line, std::string_view Placeholder, std::string_view Value) {
  const TPlaceholder One[] = {{Placeholder, AnsiString(Value)}};
  return ReplacePlaceholders(Line, One);
}

// Each entry of the command list must remain one line of the file, because a break inside a value
// would start a further command. The message quotes only the text before the break.
void CheckCommandFileLine(std::string_view Line) {
  if (Line.find_first_of("\r\n") != std::string_view::npos)
    throw EProcessFlowError("A value holds a line break and cannot go into the command file: %s",
                            {AnsiString(Line.substr(0, Line.find_first_of("\r\n")))});
}

// The backup keeps the old extension behind a new one: top.bit becomes top.~.bit.
AnsiString BackupFileName(std::string_view FileName) {
  return ChangeFileExt(FileName, ".~" + ExtractFileExt(FileName));
}

// -- TFlowStage_VendorProcess ---------------------------------------------------------------------

TFlowStage_VendorProcess::TFlowStage_VendorProcess(std::string_view AInputExt, std::string_view AOutputExt,
                                                   std::string_view AReportExts, std::string_view AName,
                                                   std::string_view ACaption, std::string_view ADescription,
                                                   std::string_view AnApplicationName,
                                                   std::string_view AnApplicationPath, ITesselDriver* ADriver)
    : TProcessFlowStage(AName, ACaption, ADescription),
      FApplicationName(AnApplicationName),
      FApplicationPath(AnApplicationPath),
      FInputExt(AInputExt),
      FOutputExt(AOutputExt),
      FDriver(ADriver),
      FOptions(std::make_unique<TFPGAOptions>()) {
  // An empty item of the list stands for the base path itself.
  TStringList Reports;
  Reports.SetCommaText(AReportExts);
  for (Integer I = 0; I < Reports.Count(); ++I) FReportExts.push_back(Reports[I]);
  // Read once, when the stage is made; a later change of the file affects only stages made after
  // it.
  for (const AnsiString& Line : FileLines(SpecialFolder_VerdaneSystem() + "FPGAMessagesToIgnore.txt"))
    FIgnoredMessages.push_back(Line);
}

TFlowStage_VendorProcess::~TFlowStage_VendorProcess() = default;

AnsiString TFlowStage_VendorProcess::DeviceName() {
  return FDriver ? WideToUtf8(OleCheck(&IDeviceInformation::GetDeviceName, FDriver)) : AnsiString();
}

// An entry matches anywhere in the line, letter case ignored. Blank entries are passed over,
// because an empty text is found in every line and would silence the tool completely. Blanks
// around a real entry count as part of it.
bool TFlowStage_VendorProcess::ShouldIgnoreLine(std::string_view ALine) {
  const AnsiString Line = UpperCase(ALine);
  for (const AnsiString& Entry : FIgnoredMessages)
    if (!Trim(Entry).empty() && Line.find(UpperCase(Entry)) != AnsiString::npos) return true;
  return false;
}

void TFlowStage_VendorProcess::ReportToolMessage(const AnsiString& Line, TReportLevel Level) {
  Integer Position = 0;
  // The position is taken before the message is reported, so it is that of the output as it stood
  // until then. Without a workspace it is 0.
  if (ComPtr<IWorkspace> W = GetWorkspace()) Position = OleCheck(&IWorkspace::DM_GetOutputCharCount, W);
  const AnsiString CallBack = "ShowInOutput=" + IntToStr(Position);
  if (Level == eReportLevelError) ReportError(Line, 0, "WorkspaceManager:View", CallBack);
  else ReportWarning(Line, 0, "WorkspaceManager:View", CallBack);
}

TReportLevel TFlowStage_VendorProcess::ProcessReportLine(const AnsiString& S) {
  // Tested first, so an ignored line that begins with ERROR neither sets FErrorsFound nor makes
  // the stage fail.
  if (ShouldIgnoreLine(S)) {
    AddRawOutputLine(S);
    return eReportLevelNoReport;
  }
  // Trimmed and in upper case, so that "  Error: no clock" counts as an error too.
  const AnsiString Head = UpperCase(Trim(S));
  if (Head.starts_with("ERROR")) {
    ReportToolMessage(S, eReportLevelError);
    FErrorsFound = true;
    return eReportLevelError;
  }
  if (Head.starts_with("WARNING")) {
    ReportToolMessage(S, eReportLevelWarning);
    return eReportLevelWarning;
  }
  AddRawOutputLine(S);
  return eReportLevelNoReport;
}

AnsiString TFlowStage_VendorProcess::ProjectName() const { return ChangeFileExt(ExtractFileName(BasePath()), ""); }
AnsiString TFlowStage_VendorProcess::InputFile() { return ChangeFileExt(BasePath(), FInputExt); }
AnsiString TFlowStage_VendorProcess::OutputFile() { return ChangeFileExt(BasePath(), FOutputExt); }
AnsiString TFlowStage_VendorProcess::ConstraintsFile_Merged() { return ChangeFileExt(BasePath(), FConstraintsExt); }
AnsiString TFlowStage_VendorProcess::ConstraintsFile_Build() {
  // The suffix goes in with the extension: base path top and extension .ucf give top_BUILD.ucf.
  return ChangeFileExt(BasePath(), "_BUILD" + FConstraintsExt);
}

// Leaves the line alone. An override can fill in its own values here, and the target tells it
// which quoting they need.
AnsiString TFlowStage_VendorProcess::ReplaceLine(const AnsiString& ALine, TLineTarget) { return ALine; }

bool TFlowStage_VendorProcess::SetCommands(std::vector<AnsiString>& Commands) {
  Commands.clear();
  const bool Result = FOptions->BuildCommands(Commands, DeviceName());
  for (AnsiString& Line : Commands) {
    Line = ReplaceLine(Line, ltScript);
    // Checked after the replacement, since a value put in by ReplaceLine may be what carries the
    // line break. The EProcessFlowError is caught in Execute and fails the stage.
    CheckCommandFileLine(Line);
  }
  return Result;
}

// Does more than return text: it also writes the command file that the tool is to read, so it has
// to run before the tool starts. No file is written when SetCommands returns false or gives no
// lines.
AnsiString TFlowStage_VendorProcess::Parameters() {
  std::vector<AnsiString> Commands;
  if (SetCommands(Commands) && !Commands.empty()) {
    TStringList L;
    for (const AnsiString& C : Commands) L.Add(C);
    // Only the name part is kept after the replacement, so the file always lands in the input
    // file's folder, which is also where RunTool starts the tool.
    const AnsiString Name = ExtractFileName(ReplaceLine(FOptions->FCommandFileName, ltFileName));
    SaveStringsToFileChecked(&L, ExtractFilePath(InputFile()) + Name);
  }
  std::vector<AnsiString> Lines;
  FOptions->BuildParameters(Lines, DeviceName());
  AnsiString Result;
  for (const AnsiString& L : Lines) Result += " " + Trim(L);
  // Replaced once, on the joined line, with the quoting of a command line and not of a script.
  return ReplaceLine(Result, ltCommandLine);
}

void TFlowStage_VendorProcess::LoadDefaultOptions() {
  const AnsiString File = DefaultOptionsFileName();
  if (!File.empty()) FOptions->LoadFromXMLFile(SpecialFolder_VerdaneSystem() + File);
}

void TFlowStage_VendorProcess::LoadProjectOptions() {
  // The defaults come first, so that values stored in the project override them.
  LoadDefaultOptions();
  if (ComPtr<RT_Workspace::IProject> Project = GetFlowProject(this))
    FOptions->LoadFromProject(Project.Get(), OptionKey());
}

// Gathers the project's constraint files in document order and puts the build constraints last.
// The merged file is written even when nothing was found, which replaces the content left by an
// earlier run.
void TFlowStage_VendorProcess::MergeConstraintFiles() {
  ComPtr<RT_Workspace::IProject> Project = GetFlowProject(this);
  if (!Project) return;
  TStringList Lines;
  const Integer Count = OleCheck(&RT_Workspace::IProject::DM_LogicalDocumentCount, Project);
  for (Integer I = 0; I < Count; ++I) {
    ComPtr<RT_Workspace::IDocument> Doc = OleCheck(&RT_Workspace::IProject::DM_LogicalDocuments, Project, I);
    if (!Doc) continue;
    const AnsiString Path = WideToUtf8(OleCheck(&RT_Workspace::IDocument::DM_FullPath, Doc));
    if (!SameText(ExtractFileExt(Path), FConstraintsExt)) continue;
    for (const AnsiString& L : FileLines(Path)) Lines.Add(L);
  }
  if (FileExists(ConstraintsFile_Build()))
    for (const AnsiString& L : FileLines(ConstraintsFile_Build())) Lines.Add(L);
  SaveStringsToFileChecked(&Lines, ConstraintsFile_Merged());
}

void TFlowStage_VendorProcess::BackupFile(const AnsiString& Name) {
  const AnsiString FileName = ExistingFile(Name);
  if (FileName.empty()) return;
  const AnsiString Backup = BackupFileName(FileName);
  // The older backup is deleted first, so that its name is free for the rename.
  DeleteFile(Backup);
  RenameFile(FileName, Backup);
}

TFlowRunResult TFlowStage_VendorProcess::RunAndSummarize(IProcessFlowRunner* Runner, const AnsiString& Report,
                                                         TSummaryLines (*Parse)(const std::vector<AnsiString>&),
                                                         const char* Section, bool AfterFailure,
                                                         const std::function<TFlowRunResult()>& Run) {
  // The old report goes first; one found after the run was therefore written by it.
  if (const AnsiString Old = ExistingFile(Report); !Old.empty()) DeleteFile(Old);
  // The qualified call runs this class's Execute, not an override. An override can thus call
  // RunAndSummarize without ending up in itself again.
  const TFlowRunResult Result = Run ? Run() : TFlowStage_VendorProcess::Execute(Runner);
  // A cancelled run is never summarized, and a failed one only when AfterFailure is set.
  if (Result == eFlowRun_Cancelled || (Result != eFlowRun_Success && !AfterFailure)) return Result;
  if (const AnsiString Found = ExistingFile(Report); !Found.empty())
    AddSummaryLines(Runner, Section, Parse(FileLines(Found)), Found);
  return Result;
}

// A stage without the option does not want the analysis. With the option, every value other than
// True, letter case ignored, asks for it.
bool TFlowStage_VendorProcess::TimingAnalysisWanted() {
  TFPGAOption_Abstract* Skip = FOptions->FindOption("Skip Timing Analysis");
  return Skip && !SameText(Skip->FValue, "True");
}

Cardinal TFlowStage_VendorProcess::RunProgram(const AnsiString& Path, const AnsiString& Params,
                                              const AnsiString& Folder) {
  TConsoleAppWrapper App(
      Path, Params, {}, Folder, [this](const AnsiString& Line) { ProcessReportLine(Line); }, [](const AnsiString&) {},
      true, true);
  // Lets NodeStop reach the running program. App lives on this stack frame, so the pointer must
  // not outlast the call.
  FConsoleApp = &App;
  // Declared after App and hence destroyed before it: FConsoleApp is null again before the object
  // goes, even when an exception leaves the function.
  struct TClear {
    TConsoleAppWrapper*& App;
    ~TClear() { App = nullptr; }
  } Clear{FConsoleApp};
  return App.RunAndWait(0x7FFFFFFF, false, 0);
}

Cardinal TFlowStage_VendorProcess::RunTool() {
  ReportProgress("Running " + FApplicationName + "...", 2);
  // Called once and kept, since each call writes the command file again. The output shows the same
  // text that the tool receives.
  const AnsiString P = Parameters();
  AddOutputLine("    Parameters: " + P);
  return RunProgram(FApplicationPath, P, ExtractFilePath(InputFile()));
}

Cardinal TFlowStage_VendorProcess::RunToolBusy() {
  BeginHourGlass(-11);
  // Restores the cursor on every way out, including the EProcessFlowError that Parameters may
  // throw.
  TScopeExit End([] { EndHourGlass(); });
  return RunTool();
}

TFlowRunResult TFlowStage_VendorProcess::Execute(IProcessFlowRunner*) {
  // Left set by an earlier run, the flag would make this one fail.
  FErrorsFound = false;
  if (FApplicationPath.empty() || !FileExists(FApplicationPath)) {
    ReportError(FApplicationName + " - Tool Not Found: the vendor's tools are not installed");
    AddSeparatorLine();
    return eFlowRun_Failure;
  }
  // Moving the old output away is what makes the later test meaningful: a file found after the run
  // must be new.
  BackupFile(OutputFile());
  Cardinal ExitCode = 0;
  try {
    ExitCode = RunToolBusy();
  } catch (const EProcessFlowError& E) {  // the tool's files cannot be written as asked
    ReportError(FApplicationName + " - " + E.Message);
    return eFlowRun_Failure;
  }
  // Comes before the output is judged, so that a file missing because the user stopped the tool is
  // not reported as a failure.
  if (StopRequested()) return eFlowRun_Cancelled;
  TFlowRunResult Result;
  if (!ExistingFile(OutputFile()).empty()) {
    if (ExitCode != 0) ReportError(FApplicationName + " - Exited With Code " + IntToStr(Integer(ExitCode)));
    // An existing output file is not enough. A run that exits with 0 but has printed an error line
    // still fails, as does one with another exit code and no error line.
    Result = FErrorsFound || ExitCode != 0 ? eFlowRun_Failure : eFlowRun_Success;
    if (Result == eFlowRun_Success) ReportProgress(FApplicationName + " - Completed Successfully", 2);
    else ReportInfo(FApplicationName + " - Errors Occurred");
  } else {
    ReportInfo(FApplicationName + " - Failed To Generate File : " + ExtractFileName(OutputFile()));
    Result = eFlowRun_Failure;
  }
  AddSeparatorLine();
  return Result;
}

AnsiString TFlowStage_VendorProcess::NodeInputDescription() { return ExtractFileName(InputFile()); }
AnsiString TFlowStage_VendorProcess::NodeOutputDescription() { return ExtractFileName(OutputFile()); }

void TFlowStage_VendorProcess::NodeStop() {
  TProcessFlowStage::NodeStop();
  // Set only while RunProgram runs; at other times there is no program to end.
  if (FConsoleApp) FConsoleApp->Terminate();
}

void TFlowStage_VendorProcess::NodeProjectChanged(const AnsiString& Path) {
  TProcessFlowStage::NodeProjectChanged(Path);
  LoadProjectOptions();
}

bool TFlowStage_VendorProcess::NodeCanEditProperties() { return FOptions->Count() > 0; }

void TFlowStage_VendorProcess::NodeEditProperties() {
  ComPtr<RT_Workspace::IProject> Project = GetFlowProject(this);
  // Read again so that the dialog starts from what the project holds now. Without a project it
  // still edits the stage's options, but nothing is stored.
  if (Project) FOptions->LoadFromProject(Project.Get(), OptionKey());
  // A cancelled dialog leaves the project's options as they are.
  if (ShowFPGAOptionsDialog("Options for " + Name(), *FOptions, DeviceName(), "") && Project)
    FOptions->SaveToProject(Project.Get(), OptionKey());
}

// An index outside the report list gives an empty path. The sign is tested before the cast, which
// would turn -1 into a huge number.
AnsiString TFlowStage_VendorProcess::NodeReportPath(Integer Index) {
  if (Index < 0 || size_t(Index) >= FReportExts.size()) return {};
  return ChangeFileExt(BasePath(), FReportExts[size_t(Index)]);
}

bool TFlowStage_VendorProcess::NodeOutputExists() { return !ExistingFile(OutputFile()).empty(); }
TDateTime TFlowStage_VendorProcess::NodeOutputDate() { return GetFileDateTime(ExistingFile(OutputFile())); }

// -- Tool discovery -------------------------------------------------------------------------------

AnsiString XilinxToolsDescriptor() { return "Xilinx ISE"; }
bool XilinxToolsPresent() { return !FindXilinxExecutable("NGDBuild").empty(); }

bool XilinxToolsUpToDate(AnsiString& CurrentVersion) {
  CurrentVersion.clear();
  const AnsiString Exe = FindXilinxExecutable("NGDBuild");
  if (Exe.empty()) return false;
  bool Result = false;
  for (const AnsiString& Line : FileLines(FolderAbove(Exe, 2) + "fileset.txt")) {
    // The first equals sign of the line has to be the one in " version=". In "ISE version=6.1i"
    // the match is at 3, and the version starts 9 characters later, at 12, giving "6.1i". The loop
    // runs on after a hit, so the last accepted line decides.
    const size_t At = Line.find(" version=");
    if (At == AnsiString::npos || Line.substr(0, At).find('=') != AnsiString::npos) continue;
    const AnsiString Version = Line.substr(At + 9);
    if (VersionAccepted("XilinxVersions.Txt", Version)) {
      CurrentVersion = Version;
      Result = true;
    }
  }
  return Result;
}

Double XilinxGetVersion() {
  AnsiString Version;
  // Tools that are missing or not accepted give this very large number, so a caller testing for a
  // minimum version has to check for their presence separately.
  if (!XilinxToolsUpToDate(Version)) return 100000000;
  // An empty version gets this far only when the list of accepted versions has an empty line.
  if (Version.empty()) return 6.1;
  // The number parser takes no letters: "6.1i" is cut to "6.1" first.
  if (Version.ends_with('i')) Version.pop_back();
  return VersionNumber(Version);
}

AnsiString AlteraToolsDescriptor() { return "Altera Quartus II"; }
bool AlteraToolsPresent() { return !FindAlteraExecutable("Quartus_Cmd").empty(); }

bool AlteraToolsUpToDate(AnsiString& CurrentVersion) {
  CurrentVersion.clear();
  const AnsiString Exe = FindAlteraExecutable("Quartus_Cmd");
  if (Exe.empty()) return false;
  const std::vector<AnsiString> Lines = FileLines(FolderAbove(Exe, 1) + "readme.txt");
  if (Lines.empty()) return false;
  const AnsiString& First = Lines[0];
  size_t At = First.find("Version");
  // Both search words, Version and Release, have 7 letters, so one length serves for either.
  size_t Skip = 7;
  if (At == AnsiString::npos) {
    At = First.find("Release");
    if (At == AnsiString::npos) return false;
  }
  const AnsiString Rest = Trim(First.substr(At + Skip));
  // The version ends at the next blank: "Version 4.2 Build 157" leaves "4.2 Build 157" and then
  // "4.2". A line that ends right after the number is not accepted.
  const size_t Blank = Rest.find(' ');
  if (Blank == AnsiString::npos) return false;
  const AnsiString Version = Rest.substr(0, Blank);
  if (!VersionAccepted("AlteraVersions.Txt", Version)) return false;
  CurrentVersion = Version;
  return true;
}

AnsiString ACTELToolsDescriptor() { return "ACTEL LiberoIDE"; }
bool ACTELToolsPresent() { return !FindACTELExecutable("designer").empty(); }

bool ACTELToolsUpToDate(AnsiString& CurrentVersion) {
  CurrentVersion.clear();
  const AnsiString Admin = FindACTELAdminPath();
  if (Admin.empty()) return false;
  const std::vector<AnsiString> Lines = FileLines(IncludeTrailingPathDelimiter(Admin) + "verinfo");
  // The whole first line is the version, compared as it stands.
  if (Lines.empty() || Lines[0].empty()) return false;
  if (!VersionAccepted("ACTELVersions.Txt", Lines[0])) return false;
  CurrentVersion = Lines[0];
  return true;
}

AnsiString LatticeToolsDescriptor() { return "Lattice ispLever"; }
bool LatticeToolsPresent() { return !FindLatticeExecutable("NGDBuild").empty(); }

Double ParseLatticeVersion(std::string_view S) {
  // The weight of the first digit follows from the place of the dot. For "10.2" the dot is at
  // index 2, so the weight starts at 10 and the digits add 10, 0 and 0.2. Without a dot the length
  // decides: "71" also starts at 10 and gives 71.
  Double Weight;
  const size_t Dot = S.find('.');
  if (!S.empty() && S[0] == '.') Weight = 0.1;
  else if (Dot != std::string_view::npos)
    Weight = std::pow(10.0, Double(Dot) - 1);  // position of the dot (from 1) minus 2
  else Weight = std::pow(10.0, Double(S.size()) - 1);
  Double Result = 0;
  for (char C : S) {
    if (C < '0' || C > '9') continue;
    Result += (C - '0') * Weight;
    Weight /= 10;
  }
  return Result;
}

bool LatticeToolsUpToDate(AnsiString& CurrentVersion) {
  const AnsiString Folder = GetEnvVar("LSC_INI_PATH");
  if (Folder.empty()) return false;
  // The newest settings file by the order the tool discovery uses (7_10 after 7_9), whose
  // version is then compared.
  const AnsiString Newest = NewestLatticeIniFile(Folder);
  // Without a settings file the version is -1, which no line can equal, because
  // ParseLatticeVersion adds up digits and is never negative.
  const Double Highest = Newest.empty() ? -1 : ExtractVersionFromLatticeIniFileName(Newest);
  // Set before the list is searched, so the caller gets the version found even when the result is
  // false. When the environment variable is missing, CurrentVersion keeps its old content.
  CurrentVersion = FloatToStr(Highest);
  for (const AnsiString& Line : FileLines(SpecialFolder_VerdaneSystem() + "LatticeVersions.Txt"))
    if (ParseLatticeVersion(Line) == Highest) return true;
  return false;
}

Double LatticeGetVersion() {
  AnsiString Version;
  if (!LatticeToolsUpToDate(Version)) return 100000000;
  return ParseLatticeVersion(Version);
}

}  // namespace qw
