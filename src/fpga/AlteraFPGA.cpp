/*
 * Runs the Quartus build chain for Altera FPGAs and CPLDs: project script, map, fit, timing
 * analysis, then a bit file or an SVF. BuildAlteraFlow links the stages in that order, and a
 * stage's input extension is the output extension of an earlier one, so the two must change
 * together. The installed Quartus version decides several of those extensions when the stages are
 * constructed. Template lines pass through Altera_ReplaceLine, and the fit and timing stages hand
 * a parser to RunAndSummarize for their reports. When the project uses the Quartus synthesizer,
 * the script and map stages check for existing files instead of running a tool.
 */
#include "fpga/AlteraFPGA.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "design/VHDLSynthesis.h"
#include "host-contract/Workspace.h"
#include "runtime/Numbers.h"
#include "runtime/Paths.h"
#include "runtime/SpecialFolders.h"
#include "runtime/Text.h"
#include "runtime/VendorTools.h"
#include "fpga/FPGAOptions.h"

namespace qw {

using namespace RT_SoftDevices;

QW_CLASS_IMPL(TFlowStage_Altera_Abstract, "Rt_AlteraFPGA")
QW_CLASS_IMPL(TFlowStage_Altera_MakeScriptFile, "Rt_AlteraFPGA")
QW_CLASS_IMPL(TFlowStage_Altera_QuartusMap, "Rt_AlteraFPGA")
QW_CLASS_IMPL(TFlowStage_Altera_QuartusFit, "Rt_AlteraFPGA")
QW_CLASS_IMPL(TFlowStage_Altera_QuartusTan, "Rt_AlteraFPGA")
QW_CLASS_IMPL(TFlowStage_Altera_QuartusAsm, "Rt_AlteraFPGA")
QW_CLASS_IMPL(TFlowStage_Altera_QuartusSVF, "Rt_AlteraFPGA")
QW_CLASS_IMPL(TFlowStage_Altera_GeneratePofFile, "Rt_AlteraFPGA")
QW_CLASS_IMPL(TProcessFlow_AlteraFPGA, "Rt_AlteraFPGA")
QW_CLASS_IMPL(TProcessFlow_AlteraCPLD, "Rt_AlteraFPGA")

bool HasAlteraVersion(std::string_view CurrentVersion, std::string_view TemplateVersion) {
  // This is a plain prefix test on the text, not a numeric comparison. An empty TemplateVersion
  // would match every version, so the version constants must not be empty.
  return CurrentVersion.starts_with(TemplateVersion);
}

namespace {

// Ignores the result of AlteraToolsUpToDate and keeps just the version text it fills in. The stage
// constructors call this directly because their arguments to the base class are evaluated before
// FQuartusVersion has been set.
AnsiString InstalledQuartusVersion() {
  AnsiString Version;
  AlteraToolsUpToDate(Version);
  return Version;
}

// A version that matches none of the three prefixes, an empty one included, counts as a new
// release. MapOutput and FitOutput then choose the report extensions.
bool IsOldRelease(std::string_view Version) {
  return HasAlteraVersion(Version, cAlteraSoftwareVersion_3x) || HasAlteraVersion(Version, cAlteraSoftwareVersion_4x) ||
         HasAlteraVersion(Version, cAlteraSoftwareVersion_5x);
}

AnsiString ProjectExtension(std::string_view Version) {
  return HasAlteraVersion(Version, cAlteraSoftwareVersion_3x) ? ".quartus" : ".qpf";
}

/// Old releases write equation files, newer ones reports.
AnsiString MapOutput(std::string_view V) { return IsOldRelease(V) ? ".MAP.EQN" : ".MAP.RPT"; }
AnsiString FitOutput(std::string_view V) { return IsOldRelease(V) ? ".FIT.EQN" : ".FIT.RPT"; }

// Taking the getter as a member pointer lets one helper read both the family and the device name.
// Without device information the result is empty text, so callers need no null check of their own.
AnsiString DeviceText(IDeviceInformation* Info, HRESULT (IDeviceInformation::*Get)(WideString*)) {
  return Info ? WideToUtf8(OleCheck(Get, Info)) : AnsiString();
}

}  // namespace

// Fills the placeholders of one template line with values from the project, the device and the
// installed tools. Project and DeviceInfo may be null: the project name then stays
// DefaultProjectName, the user ID stays FFFFFFFF, and the family and device are empty.
AnsiString Altera_ReplaceLine(std::string_view ALine, TFPGAOptions*, RT_Workspace::IProject* Project,
                              IDeviceInformation* DeviceInfo, bool EnablePLDFlow, TLineTarget Target,
                              std::string_view DefaultProjectName) {
  auto Q = [Target](std::string_view V) { return QuoteFor(Target, V); };
  const AnsiString Family = DeviceText(DeviceInfo, &IDeviceInformation::GetFamilyName);
  AnsiString Device = DeviceText(DeviceInfo, &IDeviceInformation::GetDeviceName);
  // Removes a single trailing N, so EP2C5T144C8N is written as EP2C5T144C8. The test is
  // case-sensitive and leaves an empty name alone.
  if (Device.ends_with('N')) Device.pop_back();
  AnsiString ProjectName(DefaultProjectName), UserID = "FFFFFFFF";
  if (Project) {
    // The project name is the project's file name without folder and extension, so /work/top.prj
    // would give top.
    ProjectName =
        ChangeFileExt(ExtractFileName(WideToUtf8(OleCheck(&RT_Workspace::IProject::DM_ProjectFullPath, Project))), "");
    UserID = WideToUtf8(OleCheck(&RT_Workspace::IProject::DM_UserID, Project));
    // Strips a hexadecimal prefix in either notation, so that $1A2B and 0x1A2B both become 1A2B.
    // The dollar sign goes first, which means that $0x1A2B is reduced as well; an upper-case 0X is
    // kept.
    if (UserID.starts_with('$')) UserID.erase(0, 1);
    if (UserID.starts_with("0x")) UserID.erase(0, 2);
  }
  AnsiString Version;
  Double Number = 0;
  // The order of the tests matters, because AlteraToolsUpToDate fills Version before it is parsed.
  // The comparison is strict: 5.1 does not enable TimeQuest, while 6.0 does. Version text that
  // does not parse as a number leaves it off.
  const bool TimeQuest = AlteraToolsUpToDate(Version) && TryStrToFloatDot(Version, Number) && Number > 5.1;
  // The PLD switch and the TimeQuest marker are inserted without quoting, unlike the other values.
  // The marker is either nothing or a #, which in Tcl comments out a line that begins with it;
  // quoted, it would no longer do so.
  const TPlaceholder Values[] = {
      {".ReplaceDeviceFamilyName", Q(FamilyString(Family, "NameUsedByVendor", Family))},
      {".ReplaceDeviceName", Q(Device)},
      {".ReplaceProjectName", Q(ProjectName)},
      {".ReplaceLMF", Q(GetUnixFileName(SpecialFolder_VerdaneLibraryLMF() + "Verdane.LMF"))},
      {".ReplaceUserID", Q(UserID)},
      {".ReplaceShortUserID", Q(UserID)},
      {".ReplaceEnablePLDFlow", EnablePLDFlow ? "1" : "0"},
      {".ReplaceOptimizationFlag", Q(FamilyString(Family, "OptimizationFlag", "cyclone_optimization_technique"))},
      {".ReplaceConfigSchemeFlag", Q(FamilyString(Family, "ConfigurationSchemeFlag", "cyclone_configuration_scheme"))},
      {".ReplaceConfigDeviceFlag", Q(FamilyString(Family, "ConfigurationDeviceFlag", "cyclone_configuration_device"))},
      {".ReplaceAddTimeQuestFile", TimeQuest ? "" : "#"},
  };
  // ReplacePlaceholders gets the trimmed line, so indentation in the template does not reach the
  // output.
  return ReplacePlaceholders(Trim(ALine), Values);
}

// -- Reports --------------------------------------------------------------------------------------

TSummaryLines ParseAlteraResourceReport(const std::vector<AnsiString>& Lines) {
  static const char* const Names[] = {"Total logic elements",
                                      "Total ALUTs",
                                      "Total registers",
                                      "I/O pins",
                                      "Total memory bits",
                                      "Total RAM block bits",
                                      "DSP block 9-bit elements",
                                      "Global clocks",
                                      "Logic Cells",
                                      "Registers",
                                      "DSP"};
  TSummaryLines Result;
  bool Collecting = false;
  for (const AnsiString& Line : Lines) {
    if (!Collecting) {
      // The starting line is not skipped but falls through to the parsing below, because a line
      // with "; Logic cells" can itself be a wanted row. Once collecting has begun, the first
      // empty line ends the table.
      if (!HasText(Line, "; Logic cells") && !HasText(Line, "; Fitter Resource Usage Summary")) continue;
      Collecting = true;
    } else if (Line.empty()) {
      break;
    }
    AnsiString S = Trim(Line);
    if (S.starts_with(';')) S.erase(0, 1);
    if (S.ends_with(';')) S.pop_back();
    // The replacements run in the listed order and the order counts: semicolons must become equals
    // signs before the last pair can shorten the padding in front of them. The row "; Total logic
    // elements     ; 1,234 / 5,980 ( 21 % ) ;" becomes "Total logic elements = 1,234 / 5,980
    // (21%)" after the trim.
    for (const auto& [From, To] : {std::pair{"( ", "("}, std::pair{" )", ")"}, std::pair{";", "="},
                                   std::pair{" %", "%"}, std::pair{"     =", " ="}})
      S = StringReplace(S, From, To, {rfReplaceAll});
    S = Trim(S);
    if (HasText(S, "USER")) continue;
    bool Wanted = false;
    // A row is kept when it contains one of the names anywhere, so a longer label around a listed
    // name passes too.
    for (const char* N : Names) Wanted = Wanted || HasText(S, N);
    if (!Wanted) continue;
    const size_t Eq = S.find('=');
    // The split is at the first equals sign. A row without one keeps its whole text as the name
    // and gets an empty value.
    AnsiString Name = Eq == AnsiString::npos ? S : S.substr(0, Eq);
    AnsiString Value = Eq == AnsiString::npos ? AnsiString() : S.substr(Eq + 1);
    const size_t B = Value.find('/'), C = Value.find('(');
    // Values of the form used / available (percent) are cut after the slash and after the opening
    // bracket, and the pieces are padded to 9, 10 and 4 characters so that rows line up. For "
    // 1,234 / 5,980 (21%)" the pieces are " 1,234 /", " 5,980 (" and "21%)". Other values, such as
    // a bare count, are stored as they are.
    if (B != AnsiString::npos && C != AnsiString::npos && B < C)
      Value = PadLeft(Value.substr(0, B + 1), 9) + PadLeft(Value.substr(B + 1, C - B), 10) +
              PadLeft(Value.substr(C + 1), 4);
    Result.emplace_back(Trim(Name), Value);
  }
  return Result;
}

namespace {

/// The pieces between ";" after a leading ";", each trimmed.
std::vector<AnsiString> TableFields(std::string_view Line) {
  AnsiString S = Trim(Line);
  if (S.starts_with(';')) S.erase(0, 1);
  std::vector<AnsiString> Fields;
  size_t Start = 0;
  for (;;) {
    // The text after the last semicolon is a field as well, so "; a ; b ;" yields a, b and an
    // empty third field. The size checks in the report parsers count that empty field, and an
    // empty line still yields one field.
    const size_t End = S.find(';', Start);
    Fields.push_back(Trim(std::string_view(S).substr(Start, End == AnsiString::npos ? AnsiString::npos : End - Start)));
    if (End == AnsiString::npos) break;
    Start = End + 1;
  }
  return Fields;
}

AnsiString Quoted(std::string_view S) { return "\"" + AnsiString(S) + "\""; }

// Without a bracket, find returns npos and substr keeps the whole text. "50.00 MHz ( period =
// 20.000 ns )" becomes "50.00 MHz".
AnsiString CutAtParen(const AnsiString& S) { return Trim(S.substr(0, S.find('('))); }

// Turns the bar-separated items of both timing parsers into summary rows, with the field count
// choosing the layout. Two fields are a name and a value. Three are a clock, its constraint and
// the result: clk, 50.00 MHz and 120.05 MHz give the name "clk (Constraint = 50.00 MHz)" and the
// value 120.05 MHz. Other counts are dropped. When Seen is false, the "No timing constraints." row
// comes first, even if worst-case items follow it.
TSummaryLines TimingItems(const std::vector<AnsiString>& Items, bool Seen, bool Replace) {
  static const std::pair<const char*, const char*> Names[] = {
      {"Worst-case tsu", "Minimum input required time before clock"},
      {"Worst-case tco", "Maximum output delay after clock"},
      {"Worst-case th", "Minimum clock hold time"},
      {"Worst-case tpd", "Maximum point to point delay"},
      {"Worst-case minimum tpd", "Minimum point to point delay"}};
  TSummaryLines Result;
  if (!Seen) Result.emplace_back("No timing constraints.", "");
  for (const AnsiString& Item : Items) {
    std::vector<AnsiString> F;
    // Empty fields are left out before the count, so a blank column changes which layout is
    // picked.
    for (const AnsiString& Field : SplitFields(Item))
      if (!Field.empty()) F.push_back(Field);
    if (F.size() == 2) {
      AnsiString Name = F[0];
      // Replace is set for the classic timing report, whose worst-case labels get a readable
      // wording. The TimeQuest parser clears it because its names come straight from the report's
      // table.
      if (Replace)
        for (const auto& [From, To] : Names) Name = ReplacePlaceholder(Name, From, To);
      Result.emplace_back(Name, AlignAt(F[1], "NS", 8));
    } else if (F.size() == 3) {
      Result.emplace_back(F[0] + " (Constraint = " + F[1] + ")", AlignAt(F[2], "MHZ", 8));
    }
  }
  return Result;
}

// Skips empty and already listed items, so a line repeated in the report gives one summary row and
// the order of first appearance is kept.
void AddItem(std::vector<AnsiString>& Items, const AnsiString& Item) {
  if (!Item.empty() && !Listed(Items, Item)) Items.push_back(Item);
}

}  // namespace

TSummaryLines ParseAlteraTimingReport(const std::vector<AnsiString>& Lines) {
  std::vector<AnsiString> Items;
  bool Seen = false;
  for (const AnsiString& Line : ReportSection(Lines, {"; Timing Analyzer Summary"}, {"; Timing Analyzer Settings"})) {
    if (Line.empty() || (!HasText(Line, "CLOCK SETUP") && !HasText(Line, "WORST-CASE"))) continue;
    const std::vector<AnsiString> F = TableFields(Line);
    // The fields are read up to index 3, so shorter rows have to be dropped before that.
    if (F.size() < 4) continue;
    if (HasText(F[0], "Worst-case")) {
      // Worst-case rows become two-field items without a constraint, and they do not set Seen. A
      // report that holds nothing else therefore still gets the "No timing constraints." row.
      AddItem(Items, Quoted(F[0]) + "|" + Quoted(F[3]));
    } else if (HasText(F[0], "Clock Setup")) {
      // The clock name is the text between the last two apostrophes. For "Clock Setup: 'clk'" the
      // closing one is erased first, so the second search finds the opening one and leaves clk. A
      // row with fewer than two apostrophes is skipped.
      AnsiString Clock = F[0];
      const size_t Last = Clock.rfind('\'');
      if (Last == AnsiString::npos) continue;
      Clock.erase(Last, 1);
      const size_t Before = Clock.rfind('\'');
      if (Before == AnsiString::npos) continue;
      Clock = Trim(Clock.substr(Before + 1));
      AddItem(Items, Quoted(Clock) + "|" + Quoted(CutAtParen(F[2])) + "|" + Quoted(CutAtParen(F[3])));
      Seen = true;
    }
  }
  return TimingItems(Items, Seen, true);
}

TSummaryLines ParseAlteraTimeQuestReport(const std::vector<AnsiString>& Lines) {
  std::vector<AnsiString> Items;
  bool Seen = false;
  for (const AnsiString& Line : ReportSection(Lines, {"; Fmax Summary"}, {"; Setup Summary"})) {
    // Border lines made of plus and minus signs hold no semicolon, and the column heading is
    // recognised by its FMAX title; neither is a data row.
    if (Line.find(';') == AnsiString::npos || HasText(Line, "; FMAX")) continue;
    const std::vector<AnsiString> F = TableFields(Line);
    if (F.size() < 2) continue;
    // The item puts the second column first, as the row's name, with the first column as its
    // value. That makes it a two-field item, so TimingItems prints no constraint for it.
    AddItem(Items, Quoted(F[1]) + "|" + Quoted(F[0] + " MHz"));
    Seen = true;
  }
  return TimingItems(Items, Seen, false);
}

// -- The stages -----------------------------------------------------------------------------------

TFlowStage_Altera_Abstract::TFlowStage_Altera_Abstract(std::string_view AInputExt, std::string_view AOutputExt,
                                                       std::string_view AReportExts, std::string_view AName,
                                                       std::string_view ACaption, std::string_view ADescription,
                                                       std::string_view AnApplicationName, ITesselDriver* ADriver,
                                                       bool ReadVersion)
    : TFlowStage_VendorProcess(AInputExt, AOutputExt, AReportExts, AName, ACaption, ADescription, AnApplicationName,
                               FindAlteraExecutable(AnApplicationName), ADriver) {
  // A stage whose extensions do not depend on the release can pass false and skip the version
  // lookup, as the POF generator does.
  if (ReadVersion) FQuartusVersion = InstalledQuartusVersion();
}

bool TFlowStage_Altera_Abstract::OldRelease() const { return IsOldRelease(FQuartusVersion); }


// Supplies this stage's context to the shared function: the driver doubles as the device
// information, and FPLDFlow becomes the 1 or 0 of the PLD switch.
AnsiString TFlowStage_Altera_Abstract::ReplaceLine(const AnsiString& ALine, TLineTarget Target) {
  ComPtr<RT_Workspace::IProject> Project = GetFlowProject(this);
  return Altera_ReplaceLine(ALine, &Options(), Project.Get(), FDriver.Get(), FPLDFlow, Target, ProjectName());
}

// Decides whether synthesis has already produced the Quartus project. Without a project or a
// synthesizer service the answer is false, and the stages then run their tools as normal. The
// answer is read anew on each call, so a changed project setting takes effect without rebuilding
// the flow.
bool TFlowStage_Altera_Abstract::UsesQuartusSynthesizer() {
  ComPtr<RT_Workspace::IProject> Project = GetFlowProject(this);
  if (!Project) return false;
  AnsiString Synthesizer;
  if (ComPtr<IVHDLSynthesizer> S = GetVHDLSynthesizer())
    Synthesizer = WideToUtf8(OleCheck(&IVHDLSynthesizer::VHDL_GetCurrentSynthesizer, S, Project.Get()));
  return SameText(Synthesizer, "Altera Quartus II");
}

// The output carries the project extension plus _orig, for example .qpf_orig, which the map stage
// names as its input. FProjectExtension keeps the plain form; it can use FQuartusVersion because
// the base class is constructed before this member.
TFlowStage_Altera_MakeScriptFile::TFlowStage_Altera_MakeScriptFile(ITesselDriver* ATesselDriver, bool APLDFlow)
    : TFlowStage_Altera_Abstract("", ProjectExtension(InstalledQuartusVersion()) + "_orig", "", "Translate Design",
                                 "&Translate Design", "Create project and translate options", cAlteraProgram_RunScript,
                                 ATesselDriver),
      FProjectExtension(ProjectExtension(FQuartusVersion)) {
  FPLDFlow = APLDFlow;
  FConstraintsExt = ".TCL";
  FOptionsFile = "DefaultOptions_Quartus.xml";
}

AnsiString TFlowStage_Altera_MakeScriptFile::ConstraintsFile_Merged() {
  return ChangeFileExt(BasePath(), "") + "_UserConstraints.TCL";
}

TFlowRunResult TFlowStage_Altera_MakeScriptFile::Execute(IProcessFlowRunner* Runner) {
  // Swaps the extension of the output file, so top.qpf_orig leads to top.qpf in the same folder.
  const AnsiString ProjectFile = ChangeFileExt(OutputFile(), FProjectExtension);
  if (!UsesQuartusSynthesizer()) {
    // Constraints are merged and an existing project file is deleted before the base class runs
    // the script, so the script starts without the project of an earlier run.
    MergeConstraintFiles();
    if (const AnsiString Old = ExistingFile(ProjectFile); !Old.empty()) DeleteFile(Old);
    return TFlowStage_Altera_Abstract::Execute(Runner);
  }
  // With the Quartus synthesizer no script is run here. Both the project file and its _orig
  // companion must already exist, and a missing one fails the stage with a message naming it.
  if (ExistingFile(ProjectFile).empty()) {
    ReportError("Project File: " + ProjectFile + " missing.");
    return eFlowRun_Failure;
  }
  if (!ExistingFile(OutputFile()).empty()) {
    ReportInfo("Skipping " + Name() + " phase.");
    return eFlowRun_Success;
  }
  ReportError("Output File: " + OutputFile() + " missing.");
  return eFlowRun_Failure;
}

TFlowStage_Altera_QuartusMap::TFlowStage_Altera_QuartusMap(ITesselDriver* ATesselDriver)
    : TFlowStage_Altera_Abstract(ProjectExtension(InstalledQuartusVersion()) + "_orig",
                                 MapOutput(InstalledQuartusVersion()), ".MAP.RPT", "Map Design", "&Map Design",
                                 "Map Design To Vendor Primitives", cAlteraProgram_QuartusMap, ATesselDriver),
      FProjectExtension(ProjectExtension(FQuartusVersion)) {}

AnsiString TFlowStage_Altera_QuartusMap::Parameters() { return QuoteForCommandLine(ProjectName()); }

// With the Quartus synthesizer the map stage does no work of its own, so it copies the flow state
// of the script stage it depends on. That stage is found by the text "Translate Design", which
// must stay equal to the name given in its constructor. If no dependency matches, the state is
// left alone and the result is false.
bool TFlowStage_Altera_QuartusMap::NodeUpdateFlowState() {
  if (!UsesQuartusSynthesizer()) return TFlowStage_Altera_Abstract::NodeUpdateFlowState();
  for (Integer I = 0, N = OleCheck(&IProcessFlow::GetDependenciesCount, this); I < N; ++I) {
    ComPtr<IProcessFlow> D = OleCheck(&IProcessFlow::GetDependency, this, I);
    if (SameText(FlowStageName(D.Get()), "Translate Design")) return SetFlowState(FlowStateOf(D.Get()));
  }
  return false;
}

TFlowRunResult TFlowStage_Altera_QuartusMap::Execute(IProcessFlowRunner* Runner) {
  if (!UsesQuartusSynthesizer()) return TFlowStage_Altera_Abstract::Execute(Runner);
  const AnsiString Output = ExistingFile(OutputFile());
  // In the skipped case the map output must already be there, since the fit stage names it as its
  // input.
  if (Output.empty()) {
    ReportError("File " + OutputFile() + " does not exist.");
    return eFlowRun_Failure;
  }
  // The skipped phase's output counts as new; what it holds stays.
  TouchFile(Output);
  ReportInfo("Skipping " + Name() + " phase.");
  return eFlowRun_Success;
}

TFlowStage_Altera_QuartusFit::TFlowStage_Altera_QuartusFit(ITesselDriver* ATesselDriver)
    : TFlowStage_Altera_Abstract(MapOutput(InstalledQuartusVersion()), FitOutput(InstalledQuartusVersion()), ".FIT.RPT",
                                 "Place and Route", "&Place and Route", "Place & Route", cAlteraProgram_QuartusFit,
                                 ATesselDriver) {}

AnsiString TFlowStage_Altera_QuartusFit::Parameters() { return QuoteForCommandLine(ProjectName()); }

// The summary is read from the fit report on old releases too, although FitOutput makes an
// equation file the stage's output there.
TFlowRunResult TFlowStage_Altera_QuartusFit::Execute(IProcessFlowRunner* Runner) {
  return RunAndSummarize(Runner, ChangeFileExt(BasePath(), ".Fit.Rpt"), ParseAlteraResourceReport,
                         cSummarySection_Resources, true);
}

// Takes the script stage as well, because the TimeQuest option is looked up in that stage's
// options and not in the ones loaded here from the Quartus_Tan file. The .TAN.RPT extensions are
// starting values that Execute may replace.
TFlowStage_Altera_QuartusTan::TFlowStage_Altera_QuartusTan(ITesselDriver* ATesselDriver,
                                                           TFlowStage_Altera_MakeScriptFile* MakeScriptFile_Stage)
    : TFlowStage_Altera_Abstract(FitOutput(InstalledQuartusVersion()), ".TAN.RPT", ".TAN.RPT", "Timing Analysis",
                                 "Timing &Analysis", "Timing Analysis", cAlteraProgram_QuartusTan, ATesselDriver),
      FMakeScriptFileStage(MakeScriptFile_Stage) {
  FOptionsFile = "DefaultOptions_Quartus_Tan.xml";
}

// The ArriaGX family uses TimeQuest whatever the options say. For other families the option must
// hold exactly "True"; a missing script stage, a missing option or different capitals select the
// classic analyser.
bool TFlowStage_Altera_QuartusTan::UsesTimeQuest() {
  if (FDriver && SameText(WideToUtf8(OleCheck(&IDeviceInformation::GetFamilyName,
                                              static_cast<IDeviceInformation*>(FDriver.Get()))),
                          "ArriaGX"))
    return true;
  TFPGAOption_Abstract* Option =
      FMakeScriptFileStage ? FMakeScriptFileStage->Options().FindOption("Use TimeQuest Timing Analyzer") : nullptr;
  return Option && Option->FValue == "True";
}

AnsiString TFlowStage_Altera_QuartusTan::Parameters() {
  AnsiString P = QuoteForCommandLine(ProjectName());
  // The constraints file goes with TimeQuest alone: for a project named top the argument is
  // --sdc=top_sta.sdc. Execute chooses the program by the same test, so the program and its
  // arguments match.
  if (UsesTimeQuest()) P += " --sdc=" + QuoteForCommandLine(ProjectName() + "_sta.sdc");
  return P;
}

bool TFlowStage_Altera_QuartusTan::NodeCanRun() { return TimingAnalysisWanted(); }

void TFlowStage_Altera_QuartusTan::NodeProjectChanged(const AnsiString& Path) {
  TFlowStage_Altera_Abstract::NodeProjectChanged(Path);
  // A changed project can change whether timing analysis is wanted, so the state is worked out
  // again after the base class has handled the change.
  NodeUpdateFlowState();
}

TFlowRunResult TFlowStage_Altera_QuartusTan::Execute(IProcessFlowRunner* Runner) {
  // Unwanted timing analysis counts as success, so the flow can go on to the programming file.
  if (!NodeCanRun()) return eFlowRun_Success;
  // The stage stays with the analyser it ran: its output is the report that tool writes, so the
  // flow state after the run looks at that report.
  const bool TimeQuest = UsesTimeQuest();
  // The program, its path, the report list and the output extension are switched together and
  // before the run, and the parser passed below follows the same flag. Changing one alone would
  // run one analyser and read the other's report.
  const char* Tool = TimeQuest ? cAlteraProgram_QuartusSta : cAlteraProgram_QuartusTan;
  const AnsiString Report = TimeQuest ? ".STA.RPT" : ".TAN.RPT";
  FApplicationName = Tool;
  FApplicationPath = FindAlteraExecutable(Tool);
  FReportExts = {Report};
  FOutputExt = Report;
  return RunAndSummarize(Runner, ChangeFileExt(BasePath(), LowerCase(Report)),
                         TimeQuest ? ParseAlteraTimeQuestReport : ParseAlteraTimingReport, cSummarySection_Timing,
                         true);
}

TFlowStage_Altera_QuartusAsm::TFlowStage_Altera_QuartusAsm(ITesselDriver* ATesselDriver)
    : TFlowStage_Altera_Abstract(FitOutput(InstalledQuartusVersion()), ".RBF", ".ASM.RPT", "Make BIT File",
                                 "&Make BIT File", "Generate RBF file for programming FPGA", cAlteraProgram_QuartusAsm,
                                 ATesselDriver) {}

AnsiString TFlowStage_Altera_QuartusAsm::Parameters() { return QuoteForCommandLine(ProjectName()); }

// Uses the same Quartus program as the bit file stage but declares the POF as its output, which
// Execute then converts to SVF.
TFlowStage_Altera_QuartusSVF::TFlowStage_Altera_QuartusSVF(ITesselDriver* ATesselDriver)
    : TFlowStage_Altera_Abstract(FitOutput(InstalledQuartusVersion()), ".POF", ".ASM.RPT", "Create SVF", "&Create SVF",
                                 "Generate file for programming PLD", cAlteraProgram_QuartusAsm, ATesselDriver) {}

AnsiString TFlowStage_Altera_QuartusSVF::Parameters() { return QuoteForCommandLine(ProjectName()); }

TFlowRunResult TFlowStage_Altera_QuartusSVF::Execute(IProcessFlowRunner* Runner) {
  const TFlowRunResult Result = TFlowStage_Altera_Abstract::Execute(Runner);
  // A run that did not succeed returns its own result unchanged, so the conversion does not work
  // on a POF left by an earlier run.
  if (Result != eFlowRun_Success) return Result;
  return ConvertToSVF() ? eFlowRun_Success : eFlowRun_Failure;
}

// Converts the POF next to the project into an SVF and tells whether the SVF exists afterwards;
// what RunProgram returns is not consulted. A missing POF returns false before the existing SVF is
// touched. Without a driver the family is empty text, which still goes through the speed lookup.
bool TFlowStage_Altera_QuartusSVF::ConvertToSVF() {
  const AnsiString Pof = ExistingFile(ChangeFileExt(BasePath(), ".pof"));
  const AnsiString Svf = ChangeFileExt(BasePath(), ".svf");
  if (Pof.empty()) return false;
  BackupFile(Svf);
  const AnsiString Family =
      WideToUtf8(FDriver ? OleCheck(&IDeviceInformation::GetFamilyName, static_cast<IDeviceInformation*>(FDriver.Get()))
                         : WideString());
  const AnsiString Speed = FamilyString(Family, "SVFSpeed", "1Mhz");
  const AnsiString Converter = FindAlteraExecutable(cAlteraProgram_GenerateSVF);
  if (Converter.empty()) {
    ReportError(AnsiString(cAlteraProgram_GenerateSVF) + " - Tool Not Found: the vendor's tools are not installed");
    return false;
  }
  RunProgram(Converter,
             "-c -n P -q" + QuoteForCommandLine(Speed) + " -g5.0 " + QuoteForCommandLine(Pof, true) + " " +
                 QuoteForCommandLine(Svf, true),
             ExtractFilePath(Pof));
  if (!ExistingFile(Svf).empty()) {
    ReportInfo("Quartus_Csf - Completed Successfully");
    return true;
  }
  ReportInfo("Quartus_Csf - Failed To Generate File : " + ExtractFileName(Svf));
  return false;
}

TFlowStage_Altera_GeneratePofFile::TFlowStage_Altera_GeneratePofFile(ITesselDriver* ATesselDriver)
    : TFlowStage_Altera_Abstract(".TCLQ", ".POF", ".CSF,.RPT", "Quartus Compiler", "&Quartus Compiler",
                                 "Generate file for programming CPLD", cAlteraProgram_GenerateProgrammingFile,
                                 ATesselDriver, false) {}

// If the script is not on disk, the expected name is passed instead, so the -f argument is not
// left without a file.
AnsiString TFlowStage_Altera_GeneratePofFile::Parameters() {
  // The script as it is named on disk.
  const AnsiString Input = ExistingFile(InputFile());
  return " -f " + QuoteForCommandLine(Input.empty() ? InputFile() : Input, true);
}

// -- The categories -------------------------------------------------------------------------------

namespace {

// Builds the chain for both device kinds. PLD selects the last stage, SVF instead of bit file, and
// also sets FPLDFlow on the script stage.
void BuildAlteraFlow(TProcessFlowCategory& Category, ITesselDriver* Driver, bool PLD) {
  // Kept in a ComPtr because the script stage is used twice below, as the first link of the chain
  // and as the source of the timing stage's TimeQuest option.
  ComPtr<TFlowStage_Altera_MakeScriptFile> Script(new TFlowStage_Altera_MakeScriptFile(Driver, PLD));
  ComPtr<IProcessFlow> Last;
  if (PLD) Last = new TFlowStage_Altera_QuartusSVF(Driver);
  else Last = new TFlowStage_Altera_QuartusAsm(Driver);
  // The order of the list is the order of the flow. Timing analysis and the last stage both name
  // the fit output as their input, so the programming file does not depend on a timing report.
  ChainStages(Category,
              {Script.Get(), new TFlowStage_Altera_QuartusMap(Driver), new TFlowStage_Altera_QuartusFit(Driver),
               new TFlowStage_Altera_QuartusTan(Driver, Script.Get()), Last});
}

}  // namespace

TProcessFlow_AlteraFPGA::TProcessFlow_AlteraFPGA(ITesselDriver* ATesselDriver)
    : TProcessFlowCategory("Build", "&Build", "Build Raw Bit File", "EDIF Files", "Raw Bit File") {
  BuildAlteraFlow(*this, ATesselDriver, false);
}

// Shows the same captions as the FPGA category; the true flag is what makes this chain end in an
// SVF file.
TProcessFlow_AlteraCPLD::TProcessFlow_AlteraCPLD(ITesselDriver* ATesselDriver)
    : TProcessFlowCategory("Build", "&Build", "Build Raw Bit File", "EDIF Files", "Raw Bit File") {
  BuildAlteraFlow(*this, ATesselDriver, true);
}

}  // namespace qw
