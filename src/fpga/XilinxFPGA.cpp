/*
 * Runs the Xilinx tool chains for FPGA and CPLD devices as linked stages and turns two of their
 * reports into summary lines. The stages derive their file names from a base path, so one finds
 * its predecessor's output by its ending. ReplaceLine fills the command templates from the device
 * driver, the project and the stage's own overrides, while the Execute methods put checks, a
 * second run or report parsing around the inherited run. The two flow classes fix the order of the
 * stages, and the start-up routine lends the serial-vector stages to the device routines for use
 * outside a chain.
 */
#include "fpga/XilinxFPGA.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "server/FileOwnership.h"
#include "softdevices/RT_SoftDevices_Workbench.idl.h"
#include "design/VHDLSynthesis.h"
#include "host-contract/Workspace.h"
#include "runtime/Numbers.h"
#include "runtime/VendorTools.h"
#include "softdevices/XilinxFPGA.h"
#include "fpga/FPGAOptions.h"
#include "fpga/FlowReports.h"
#include "fpga/Startup.h"

namespace qw {

using namespace RT_SoftDevices;
using RT_VHDLSynthesis::IVHDLSynthesizer;

QW_CLASS_IMPL(TFlowStage_Xilinx_Abstract, "Rt_XilinxFPGA")
QW_CLASS_IMPL(TFlowStage_Xilinx_Build, "Rt_XilinxFPGA")
QW_CLASS_IMPL(TFlowStage_Xilinx_Map, "Rt_XilinxFPGA")
QW_CLASS_IMPL(TFlowStage_Xilinx_PlaceAndRoute, "Rt_XilinxFPGA")
QW_CLASS_IMPL(TFlowStage_Xilinx_Trace, "Rt_XilinxFPGA")
QW_CLASS_IMPL(TFlowStage_Xilinx_GenerateProgrammingFile, "Rt_XilinxFPGA")
QW_CLASS_IMPL(TFlowStage_Xilinx_GeneratePromFile, "Rt_XilinxFPGA")
QW_CLASS_IMPL(TFlowStage_Xilinx_Fit, "Rt_XilinxFPGA")
QW_CLASS_IMPL(TFlowStage_Xilinx_MakeJedec, "Rt_XilinxFPGA")
QW_CLASS_IMPL(TFlowStage_Xilinx_GenerateSerialVectorFile, "Rt_XilinxFPGA")
QW_CLASS_IMPL(TFlowStage_Xilinx_McsToSVF, "Rt_XilinxFPGA")
QW_CLASS_IMPL(TFlowStage_Xilinx_MakeEraseSVF, "Rt_XilinxFPGA")
QW_CLASS_IMPL(TProcessFlow_XilinxFPGA, "Rt_XilinxFPGA")
QW_CLASS_IMPL(TProcessFlow_XilinxCPLD, "Rt_XilinxFPGA")

AnsiString GetInternalXilinxFamilyName(std::string_view AFamily) {
  // Only these two families go by another name in the DEVFAM line of the project file; any other
  // name passes through unchanged.
  if (SameText(AFamily, "CoolRunnerXPLA3")) return "XPLA3";
  if (SameText(AFamily, "CoolRunner2")) return "XBR";
  return AnsiString(AFamily);
}

// Lines of the utilization section are filtered, renamed, made unique, sorted by name and split at
// the colon. "Number of occupied Slices: 120 out of 768" first becomes "Slices: 120 /768", then
// the name "Slices" and a value whose slash is lined up with those of the other lines.
TSummaryLines ParseXilinxMapReport(const std::vector<AnsiString>& Lines) {
  static const char* const Dropped[] = {"IOB FLIP FLOP",   "SEE NOTES",         "TWO LUTS",          "NUMBER USED AS",
                                        "NUMBER USED FOR", "LOGIC UTILIZATION", "LOGIC DISTRIBUTION"};
  // Applied from top to bottom, so the bare "Number of " must stay last. Run earlier, it would
  // strip the words the longer entries look for, and "Number of occupied Slices" would come out as
  // "Occupied Slices".
  static const std::pair<const char*, const char*> Replacements[] = {
      {"out of ", "/"},
      {"Total Number 4 input LUTs", "4-Input LUTs - Total"},
      {"Number of 4 input LUTs", "4-Input LUTs - Logic"},
      {"Number of occupied Slices", "Slices"},
      {"Number of Slices", "Slices"},
      {"Number of bonded IOBs", "I/O Pins"},
      {"used", "Used"},
      {"GCLKIOBs", "Global Clock I/O Buffers"},
      {"GCLKs", "Global Clocks"},
      {"containing", "with"},
      {"Number of ", ""},
  };
  std::vector<AnsiString> Kept;
  for (const AnsiString& Line :
       ReportSection(Lines, {"Logic Utilization"}, {"Total equivalent", "Peak Memory Usage"})) {
    if (Trim(Line).empty()) continue;
    if (std::any_of(std::begin(Dropped), std::end(Dropped), [&](const char* D) { return HasText(Line, D); })) continue;
    AnsiString S = Trim(Line);
    for (const auto& [From, To] : Replacements) S = ReplacePlaceholder(S, From, To);
    S = UpperFirst(Trim(S));
    // Different report lines can become equal through the renaming, so duplicates are tested on
    // the final text and the first one stays.
    if (!S.empty() && !Listed(Kept, S)) Kept.push_back(S);
  }
  std::stable_sort(Kept.begin(), Kept.end(),
                   [](const AnsiString& A, const AnsiString& B) { return CompareText(A, B) < 0; });
  TSummaryLines Result;
  for (const AnsiString& S : Kept) {
    auto [Name, Value] = SplitAtColon(S);
    Result.emplace_back(Name, AlignAt(Value, "/", 7));
  }
  return Result;
}

namespace {

// Reads one line of a timing report into the constraint entry being built.
void ParseTraceEntry(AnsiString& Entry, const AnsiString& Line) {
  // An entry grows into four fields, name|constraint|errors|period, in the order the report prints
  // them. The heading "Timing constraint: TS_clk = PERIOD TIMEGRP "clk" 10 ns HIGH 50%", then 2
  // timing errors, then a minimum period of 12.5ns give "clk|10ns|2|12.5ns".
  if (HasText(Line, "Minimum period")) {
    const AnsiString T = Trim(Line);
    const size_t Blank = T.rfind(' ');
    if (Blank != AnsiString::npos) {
      AnsiString Tail = T.substr(Blank + 1);
      // The period closes a sentence, so the full stop in "12.5ns." is cut off.
      if (!Tail.empty()) Tail.pop_back();
      Entry += "|" + Tail;
    }
    return;
  }
  const size_t Colon = Line.find(':'), Eq = Line.find('=');
  if (HasText(Line, "Timing Constraint") && Colon != AnsiString::npos && Eq != AnsiString::npos && Colon < Eq) {
    // Leaves out the character before the equals sign, normally a blank; Trim removes the others.
    const size_t End = Eq >= 1 ? Eq - 1 : Eq;
    AnsiString Name = Trim(Line.substr(Colon + 1, End > Colon + 1 ? End - Colon - 1 : 0));
    // Entry is still empty from the caller's clearing, which tells the caller to drop this
    // constraint.
    if (SameText(Name, "Unconstrained")) return;
    if (Name.starts_with("TS_")) Name.erase(0, 3);
    Entry = Name;
    const size_t Quote = Line.rfind('"');
    const size_t High = TextPos(Line, "HIGH");
    // TextPos counts from one and gives zero for no match, while rfind counts from zero, hence the
    // High - 1. The last quote closes the group name, so the constraint's period lies between it
    // and "HIGH".
    if (Quote != AnsiString::npos && High > 0 && Quote < High - 1) {
      const size_t End2 = High - 1 >= 1 ? High - 2 : 0;  // up to the blank before "HIGH"
      AnsiString Period = Trim(Line.substr(Quote + 1, End2 > Quote + 1 ? End2 - Quote - 1 + 1 : 0));
      // Joins the number and its unit, "10 ns" to "10ns", the form in which the minimum period
      // arrives.
      if (const size_t B = Period.rfind(' '); B != AnsiString::npos) Period.erase(B, 1);
      Entry += "|" + Period;
    }
    return;
  }
  const size_t Analyzed = TextPos(Line, "analyzed"), Errors = TextPos(Line, "timing errors");
  if (HasText(Line, "errors detected") && Analyzed > 0 && Errors > Analyzed) {
    // The word "analyzed" with its comma and blank takes ten characters, and the end is the blank
    // before "timing errors". From "analyzed, 2 timing errors detected" this leaves "2".
    const size_t From = Analyzed - 1 + 10, To = Errors - 1 >= 1 ? Errors - 2 : 0;
    const AnsiString Count = From < To ? Trim(Line.substr(From, To - From)) : AnsiString();
    Integer N = 0;
    // No errors still adds a bar, so that the period stays the fourth field; the empty third field
    // later means that no error note is shown.
    if (!Count.empty() && Str2Int(Count, N)) Entry += N != 0 ? "|" + IntToStr(N) : AnsiString("|");
  }
}

}  // namespace

// Works in two passes. The first collects finished constraint entries, told apart by their bars,
// and plain statistics lines in one list; the second formats that list. A constraint is listed
// only when its minimum period line closes it, and the next constraint heading throws away an
// unfinished one.
TSummaryLines ParseXilinxTraceReport(const std::vector<AnsiString>& Lines) {
  std::vector<AnsiString> Items;
  bool InStatistics = false, InConstraint = false, Seen = false;
  AnsiString Entry;
  for (const AnsiString& Line : Lines) {
    if (HasText(Line, "Design Statistics")) InStatistics = true;
    if (HasText(Line, "Timing Constraint")) {
      Entry.clear();
      InConstraint = true;
    }
    if (InConstraint) {
      if (HasText(Line, "Minimum period")) {
        ParseTraceEntry(Entry, Line);
        Items.push_back(Entry);
        Seen = true;
        InConstraint = false;
      } else {
        ParseTraceEntry(Entry, Line);
        // Nothing is gathered for an unconstrained heading or one without a readable name; staying
        // in the constraint would later list a period that belongs to no name.
        if (Entry.empty()) InConstraint = false;
      }
    } else if (InStatistics && !Trim(Line).empty() && !HasText(Line, "DESIGN STATISTICS")) {
      AnsiString S = Line;
      // Cuts everything from the first bracket on, so lines that differ only in such a remark are
      // listed once.
      if (const size_t P = S.find('('); P != AnsiString::npos) S.erase(P);
      S = Trim(S);
      if (!S.empty() && !Listed(Items, S)) Items.push_back(S);
    }
    // Tested after the line was handled, so the maximum output line is itself still listed.
    if (InStatistics && HasText(Line, "Maximum output")) break;
  }
  if (!Seen) Items.push_back("No timing constraints.");
  TSummaryLines Result;
  for (const AnsiString& Item : Items) {
    if (Item.find('|') != AnsiString::npos) {
      const std::vector<AnsiString> F = SplitFields(Item);
      // An entry that missed its constraint period or its error count has fewer fields and is left
      // out of the summary.
      if (F.size() != 4) continue;
      AnsiString Value = PeriodToFrequency(F[3]);
      if (!F[2].empty()) Value += "  [" + F[2] + " Timing Errors Detected]";
      Result.emplace_back(F[0] + " (Constraint = " + PeriodToFrequency(F[1]) + ")", Value);
      continue;
    }
    auto [Name, Value] = SplitAtColon(Item);
    if (SameText(Name, "Minimum Period")) {
      const AnsiString Frequency = PeriodToFrequency(Value);
      // The line is renamed only if the conversion changed the value; otherwise the period stays
      // under its own name.
      if (Frequency != Value) {
        Name = "Maximum Frequency";
        Value = Frequency;
      }
    } else if (const size_t P = TextPos(Value, "NS"); P > 0) {
      // Pads the number so that it ends in column six, then sets the unit apart. For "5.2NS" P is
      // 4, so three blanks go in front and the result is "   5.2 NS"; a number of six or more
      // characters gets no padding.
      Value = AnsiString(P < 7 ? 7 - P : 0, ' ') + Value.substr(0, P - 1) + " " + Value.substr(P - 1);
    }
    Result.emplace_back(Name, Value);
  }
  return Result;
}

// -- The stages -----------------------------------------------------------------------------------

TFlowStage_Xilinx_Abstract::TFlowStage_Xilinx_Abstract(std::string_view AInputExt, std::string_view AOutputExt,
                                                       std::string_view AReportExts, std::string_view AName,
                                                       std::string_view ACaption, std::string_view ADescription,
                                                       std::string_view AnApplicationName, ITesselDriver* ADriver)
    : TFlowStage_VendorProcess(AInputExt, AOutputExt, AReportExts, AName, ACaption, ADescription, AnApplicationName,
                               FindXilinxExecutable(AnApplicationName), ADriver) {}

// An ending with a leading underscore is added to the bare name, others replace the extension.
// With the base path "top.edf", "_map.ncd" gives "top_map.ncd" and ".ngd" gives "top.ngd".
AnsiString TFlowStage_Xilinx_Abstract::DerivedFile(const AnsiString& Ext) {
  if (Ext.starts_with('_')) return ChangeFileExt(BasePath(), "") + Ext;
  return ChangeFileExt(BasePath(), Ext);
}

// Place-and-route and timing analysis share this file. It is named from the base path, not from
// their inputs, which end differently ("_map.ncd" and ".ncd").
AnsiString TFlowStage_Xilinx_Abstract::MappedConstraintParameters() {
  return QuoteForCommandLine(DerivedFile("_map.pcf"), true);
}

AnsiString TFlowStage_Xilinx_Abstract::InputFile() { return DerivedFile(FInputExt); }
AnsiString TFlowStage_Xilinx_Abstract::OutputFile() { return DerivedFile(FOutputExt); }

// Reads one text property through a pointer to the driver's getter, so the callers differ only in
// the getter they pass. Without a driver the text is empty; a failing getter raises.
AnsiString TFlowStage_Xilinx_Abstract::DriverText(HRESULT (RT_SoftDevices::IDeviceInformation::*Get)(WideString*)) {
  if (!FDriver) return {};
  return WideToUtf8(OleCheck(Get, static_cast<IDeviceInformation*>(FDriver.Get())));
}

// The order of the parts depends on the tool version. Base xc3s400, package fg456 and speed 4 give
// "xc3s400-fg456-4" from version 10.1 on and "xc3s400-4fg456" before it.
AnsiString TFlowStage_Xilinx_Abstract::FPGAPartName() {
  if (!FDriver) return {};
  const AnsiString Base = DriverText(&IDeviceInformation::GetBaseName);
  const AnsiString Package = DriverText(&IDeviceInformation::GetPackageId);
  const AnsiString Speed = DriverText(&IDeviceInformation::GetSpeedGradeId);
  if (XilinxGetVersion() >= 10.1) return Base + "-" + Package + "-" + Speed;
  return Base + "-" + Speed + Package;
}

// CPLD names put the speed before the package in every version, as in "xc2c256-7-tq144".
AnsiString TFlowStage_Xilinx_Abstract::CPLDPartName() {
  if (!FDriver) return {};
  return DriverText(&IDeviceInformation::GetBaseName) + "-" + DriverText(&IDeviceInformation::GetSpeedGradeId) + "-" +
         DriverText(&IDeviceInformation::GetPackageId);
}

// The result can be null, so callers test it before they touch the option's value.
TFPGAOption_Abstract* TFlowStage_Xilinx_Abstract::Option(std::string_view Id) { return FOptions->FindOption(Id); }

// Adds three message codes to what the inherited filter already ignores.
bool TFlowStage_Xilinx_Abstract::ShouldIgnoreLine(std::string_view ALine) {
  return TFlowStage_VendorProcess::ShouldIgnoreLine(ALine) || HasText(ALine, "Par:288") ||
         HasText(ALine, "PhysDesignRules:367") || HasText(ALine, "PhysDesignRules:812");
}

// The values are worked out anew for each line, so a name follows the overrides in force at that
// moment. The programming file stage depends on this to get two output files from the same
// template.
AnsiString TFlowStage_Xilinx_Abstract::ReplaceLine(const AnsiString& ALine, TLineTarget Target) {
  // Command files of these tools are read word by word as command lines are.
  auto Q = [Target](std::string_view V) { return QuoteFor(Target == ltScript ? ltCommandLine : Target, V); };
  // Takes the name as it is on disk if the file is found, else the derived one, as for an output
  // not yet made. The folder is dropped, so the tool has to run in the folder of the files.
  auto FileOf = [](const AnsiString& Path) {
    const AnsiString Found = ExistingFile(Path);
    return ExtractFileName(Found.empty() ? Path : Found);
  };
  const AnsiString Folder = ExcludeTrailingPathDelimiter(ExtractFilePath(InputFile()));
  const AnsiString TempDir = Folder.empty() ? AnsiString("\"\"") : QuoteForCommandLine(Folder + "/_ngo", true);
  ComPtr<RT_Workspace::IProject> Project = GetFlowProject(this);
  const AnsiString BaseName = ChangeFileExt(ExtractFileName(BasePath()), "");
  // These defaults serve a stage that belongs to no project.
  AnsiString UserID = "FFFFFFFF", ProjectName = BaseName;
  if (Project) {
    UserID = WideToUtf8(OleCheck(&RT_Workspace::IProject::DM_UserID, Project));
    ProjectName =
        ChangeFileExt(ExtractFileName(WideToUtf8(OleCheck(&RT_Workspace::IProject::DM_ProjectFullPath, Project))), "");
  }
  // ConstraintParameters is not passed through Q: its overrides quote the file name themselves,
  // and the build stage puts a "-uc" switch in front, which a second quoting would fuse with the
  // name into one argument.
  const TPlaceholder Values[] = {
      {".ReplaceTemporaryDirectory", TempDir},
      {".ReplaceDeviceName", Q(FPGAPartName())},
      {".ReplaceDeviceBasename", Q(DriverText(&IDeviceInformation::GetBaseName))},
      {".ReplaceCPLDDeviceName", Q(CPLDPartName())},
      {".ReplaceInputFile", Q(FileOf(InputFile()))},
      {".ReplaceOutputFile", Q(FileOf(OutputFile()))},
      {".ReplaceBaseName", Q(BaseName)},
      {".ReplaceConstraintParameters", ConstraintParameters()},
      {".ReplaceUserID", Q(UserID)},
      {".ReplaceProjectName", Q(ProjectName)},
  };
  return ReplacePlaceholders(Trim(ALine), Values);
}

TFlowStage_Xilinx_Build::TFlowStage_Xilinx_Build(ITesselDriver* ATesselDriver)
    : TFlowStage_Xilinx_Abstract(".EDF", ".ngd", ".BLD", "Build", "&Translate Design",
                                 "Convert EDIF Files to NGD (Native Generic Database)", cXilinxProgram_Build,
                                 ATesselDriver) {
  FConstraintsExt = ".ucf";
  FOptionsFile = "DefaultOptions_Xilinx_NGBuild.xml";
}

// Picks the input extension from the project's current synthesizer: ".ngc" for XST, ".edf" for
// another or none. Without a project the constructor's extension stays. Execute may replace the
// choice once the target device is known.
void TFlowStage_Xilinx_Build::LoadProjectOptions() {
  TFlowStage_Xilinx_Abstract::LoadProjectOptions();
  ComPtr<RT_Workspace::IProject> Project = GetFlowProject(this);
  if (!Project) return;
  AnsiString Synthesizer;
  if (ComPtr<IVHDLSynthesizer> S = GetVHDLSynthesizer())
    Synthesizer = WideToUtf8(OleCheck(&IVHDLSynthesizer::VHDL_GetCurrentSynthesizer, S, Project.Get()));
  FInputExt = SameText(Synthesizer, "XST Synthesizer") ? ".ngc" : ".edf";
}

// Without a merged file the placeholder becomes empty, so the tool gets no "-uc" switch at all
// instead of one that names a missing file.
AnsiString TFlowStage_Xilinx_Build::ConstraintParameters() {
  if (!FileExists(ConstraintsFile_Merged())) return {};
  return "-uc " + QuoteForCommandLine(ConstraintsFile_Merged(), true);
}

// Lines of the ISE project file, which Execute checks one by one before it saves them. The
// constraint file is named without its folder.
std::vector<AnsiString> TFlowStage_Xilinx_Build::ProjectFileLines() {
  const AnsiString Base = ProjectName();
  return {"JDF G",
          "PROJECT " + Base,
          "DESIGN " + Base,
          "DEVFAM " + GetInternalXilinxFamilyName(DriverText(&IDeviceInformation::GetFamilyName)),
          "DEVICE " + DriverText(&IDeviceInformation::GetBaseName),
          "DEVPKG " + DriverText(&IDeviceInformation::GetPackageName),
          "DEVSPEED -" + DriverText(&IDeviceInformation::GetSpeedGradeId),
          "DEVTOPLEVELMODULETYPE EDIF",
          "SOURCE " + Base + ".EDF",
          "DEPASSOC " + Base + " " + ExtractFileName(ConstraintsFile_Build())};
}

// Refuses unsupported devices first, before any file is written. Then it merges the constraints,
// settles the input extension and saves the project file, and only after that starts the tool; a
// failure on the way is reported and ends the stage.
TFlowRunResult TFlowStage_Xilinx_Build::Execute(IProcessFlowRunner* Runner) {
  const AnsiString Family = DriverText(&IDeviceInformation::GetFamilyName);
  if (XilinxGetVersion() > 10.1 && ObsoletDevices_ISE111.Contains(GetDeviceFamilyFromName(Family))) {
    ReportError("Device Obsolescence");
    ReportError("The following devices are not supported in the latest version of Xilinx ISE:");
    for (const char* Name :
         {"Virtex", "Virtex-E", "Virtex-II", "Virtex-II Pro", "Spartan-II", "Spartan-IIE", "9500XV"}) {
      AnsiString Padded = Name;
      // Padding comes before the bullet is added, because resize counts bytes and the bullet takes
      // three.
      Padded.resize(20, ' ');
      ReportError("\xE2\x80\xA2 " + Padded);
    }
    ReportError("ISE Design Suite 10.1 SP3 is available for download to support these removed devices. ");
    return eFlowRun_Failure;
  }
  // Has to precede the inherited run: ConstraintParameters looks for the merged file when the
  // command line is filled in.
  MergeConstraintFiles();
  // The device the runner programs names the synthesis configuration, whose output is the input.
  ComPtr<IInterface> Hard = Runner ? OleCheck(&IProcessFlowRunner::GetCurrentHardDevice, Runner) : nullptr;
  ComPtr<IDeviceLink> Link;
  // If there is no runner, no current device, no device link or no synthesizer, the extension
  // chosen by LoadProjectOptions stays in force.
  if (Hard && Supports(Hard, Link))
    if (ComPtr<IVHDLSynthesizer> Synthesizer = GetVHDLSynthesizer()) {
      ComPtr<RT_Workspace::IProject> FlowProject = GetFlowProject(this);
      FInputExt = "." + WideToUtf8(OleCheck(&IVHDLSynthesizer::VHDL_GetOutputFileExtension, Synthesizer,
                                            FlowProject.Get(), OleCheck(&IDeviceLink::GetConfiguration, Link)));
    }
  TStringList Project;
  try {
    for (const AnsiString& L : ProjectFileLines()) {
      // A rejected line raises, and the handler below turns that into a reported failure before
      // the project file is touched.
      CheckCommandFileLine(L);
      Project.Add(L);
    }
  } catch (const EProcessFlowError& E) {
    ReportError(E.Message);
    return eFlowRun_Failure;
  }
  if (!SaveStringsToFileChecked(&Project, ChangeFileExt(BasePath(), ".npl"))) {
    ReportError("Failed To Create ISE Project File");
    return eFlowRun_Failure;
  }
  return TFlowStage_Xilinx_Abstract::Execute(Runner);
}

TFlowStage_Xilinx_Map::TFlowStage_Xilinx_Map(ITesselDriver* ATesselDriver)
    : TFlowStage_Xilinx_Abstract(".ngd", "_map.ncd", "_MAP.MRP", "Map", "&Map Design To FPGA",
                                 "Map Design To FPGA Primitives", cXilinxProgram_Map, ATesselDriver) {
  FOptionsFile = "DefaultOptions_Xilinx_MAP.xml";
}

// The report's name comes from the input file: "top.ngd" leads to "top_Map.Mrp".
// ParseXilinxMapReport makes the resources section of the summary from it.
TFlowRunResult TFlowStage_Xilinx_Map::Execute(IProcessFlowRunner* Runner) {
  return RunAndSummarize(Runner, ChangeFileExt(InputFile(), "_Map.Mrp"), ParseXilinxMapReport,
                         cSummarySection_Resources, true);
}

// Its input is the mapper's "_map.ncd" output, while its own ".ncd" output feeds both timing
// analysis and programming file generation. A change to one of these endings must be made in the
// neighbouring stages too.
TFlowStage_Xilinx_PlaceAndRoute::TFlowStage_Xilinx_PlaceAndRoute(ITesselDriver* ATesselDriver)
    : TFlowStage_Xilinx_Abstract("_map.ncd", ".ncd", ".PAR,", "Place & Route", "&Place and Route", "Place & Route",
                                 cXilinxProgram_PlaceAndRoute, ATesselDriver) {
  FConstraintsExt = ".PCF";
  FOptionsFile = "DefaultOptions_Xilinx_PAR.xml";
}

AnsiString TFlowStage_Xilinx_PlaceAndRoute::ConstraintParameters() { return MappedConstraintParameters(); }

TFlowStage_Xilinx_Trace::TFlowStage_Xilinx_Trace(ITesselDriver* ATesselDriver)
    : TFlowStage_Xilinx_Abstract(".ncd", ".TWR", ".TWR", "Timing Analysis", "Timing &Analysis", "Timing Analysis",
                                 cXilinxProgram_Trace, ATesselDriver) {
  FConstraintsExt = ".PCF";
  FOptionsFile = "DefaultOptions_Xilinx_Trace.xml";
}

AnsiString TFlowStage_Xilinx_Trace::ConstraintParameters() { return MappedConstraintParameters(); }

bool TFlowStage_Xilinx_Trace::NodeCanRun() { return TimingAnalysisWanted(); }

// Whether the analysis is wanted can change with the project, so the node's state is worked out
// again after the inherited handling.
void TFlowStage_Xilinx_Trace::NodeProjectChanged(const AnsiString& Path) {
  TFlowStage_Xilinx_Abstract::NodeProjectChanged(Path);
  NodeUpdateFlowState();
}

TFlowRunResult TFlowStage_Xilinx_Trace::Execute(IProcessFlowRunner* Runner) {
  // A skipped analysis counts as success, because a failure would report an error for something
  // the user did not ask for.
  if (!NodeCanRun()) return eFlowRun_Success;
  return RunAndSummarize(Runner, ChangeFileExt(InputFile(), ".twr"), ParseXilinxTraceReport, cSummarySection_Timing,
                         true);
}

TFlowStage_Xilinx_GenerateProgrammingFile::TFlowStage_Xilinx_GenerateProgrammingFile(ITesselDriver* ATesselDriver)
    : TFlowStage_Xilinx_Abstract(".NCD", ".RBT", ".BGN", "Programming File Generation", "&Make Bit File",
                                 "Generate RBT file for programming FPGA", cXilinxProgram_GenerateProgrammingFile,
                                 ATesselDriver) {
  FOptionsFile = "DefaultOptions_Xilinx_Bitgen.xml";
}

// The override is set only while Execute runs; at other times the stage reports its ".RBT" file.
AnsiString TFlowStage_Xilinx_GenerateProgrammingFile::OutputFile() {
  return FOutputOverride.empty() ? ChangeFileExt(BasePath(), ".RBT") : FOutputOverride;
}

// Runs the tool twice. The first run makes "top.bit" with the start-up clock chosen in the
// options; the second makes "top_cclk.bit" with the clock forced to "cclk", which is the file the
// PROM stage takes as input. If the first run fails, the second is not tried.
TFlowRunResult TFlowStage_Xilinx_GenerateProgrammingFile::Execute(IProcessFlowRunner* Runner) {
  TFPGAOption_Abstract* Clock = Option("FPGA Start-Up Clock");
  if (!Clock) return eFlowRun_Failure;
  const AnsiString Saved = Clock->FValue;
  struct TRestore {
    TFlowStage_Xilinx_GenerateProgrammingFile& Self;
    TFPGAOption_Abstract& Clock;
    AnsiString Value;
    // Runs on every way out, exceptions included, so that neither the forced clock nor the
    // temporary output name outlives the call.
    ~TRestore() {
      Clock.FValue = Value;
      Self.FOutputOverride.clear();
    }
  } Restore{*this, *Clock, Saved};
  FOutputOverride = ChangeFileExt(BasePath(), "") + ".bit";
  TFlowRunResult Result = TFlowStage_Xilinx_Abstract::Execute(Runner);
  if (Result != eFlowRun_Success) return Result;
  FOutputOverride = ChangeFileExt(BasePath(), "") + "_cclk.bit";
  Clock->FValue = "cclk";
  return TFlowStage_Xilinx_Abstract::Execute(Runner);
}

TFlowStage_Xilinx_GeneratePromFile::TFlowStage_Xilinx_GeneratePromFile(ITesselDriver* ATesselDriver)
    : TFlowStage_Xilinx_Abstract("_cclk.bit", ".MCS", ".PRM", "PROM File Generation", "Make PR&OM File",
                                 "Generate MCS file for Serial PROM", cXilinxProgram_GeneratePromFile, ATesselDriver) {
  FOptionsFile = "DefaultOptions_Xilinx_PROM.xml";
}

// Tells whether a PROM size is stored in the options, which counts as a choice of PROM even when
// the target is "none".
bool TFlowStage_Xilinx_GeneratePromFile::PromSizeStored() {
  TFPGAOption_Abstract* Size = Option("Prom Size(s) (K)");
  return Size && Size->FStored;
}

// The format option supplies the extension, and stored PROM sizes add "_0" to the name: format
// "mcs" gives "top.mcs" without them and "top_0.mcs" with them.
AnsiString TFlowStage_Xilinx_GeneratePromFile::OutputFile() {
  TFPGAOption_Abstract* Format = Option("Format");
  if (!Format) return ChangeFileExt(BasePath(), ".MCS");
  const AnsiString Stem = ChangeFileExt(BasePath(), "") + (PromSizeStored() ? "_0" : "");
  return Stem + "." + Format->FValue;
}

bool TFlowStage_Xilinx_GeneratePromFile::NodeCanRun() {
  TFPGAOption_Abstract* Target = Option("Target PROM");
  return Target && !SameText(Target->FValue, "none");
}

// With neither a target PROM nor a stored size there is nothing to make, so the node shows no
// state instead of an outdated one.
bool TFlowStage_Xilinx_GeneratePromFile::NodeUpdateFlowState() {
  TFPGAOption_Abstract* Target = Option("Target PROM");
  if (Target && Option("Prom Size(s) (K)") && (!SameText(Target->FValue, "none") || PromSizeStored()))
    return TFlowStage_Xilinx_Abstract::NodeUpdateFlowState();
  SetFlowState(eFlowState_None);
  return false;
}

void TFlowStage_Xilinx_GeneratePromFile::NodeProjectChanged(const AnsiString& Path) {
  TFlowStage_Xilinx_Abstract::NodeProjectChanged(Path);
  NodeUpdateFlowState();
}

// Follows the same condition as NodeUpdateFlowState. Having no PROM to make is a success, so a
// design without one still completes the flow.
TFlowRunResult TFlowStage_Xilinx_GeneratePromFile::Execute(IProcessFlowRunner* Runner) {
  TFPGAOption_Abstract* Target = Option("Target PROM");
  if (!Target || !Option("Prom Size(s) (K)")) return eFlowRun_Success;
  if (SameText(Target->FValue, "none") && !PromSizeStored()) return eFlowRun_Success;
  return TFlowStage_Xilinx_Abstract::Execute(Runner);
}

TFlowStage_Xilinx_Fit::TFlowStage_Xilinx_Fit(ITesselDriver* ATesselDriver)
    : TFlowStage_Xilinx_Abstract(".NGD", ".VM6", ".RPT", "CPLD Fit", "Optimize And Fit", "Convert NGD To JEDEC File",
                                 cXilinxProgram_Fit, ATesselDriver) {
  FOptionsFile = "DefaultOptions_Xilinx_CPLDFit.xml";
}

TFlowStage_Xilinx_MakeJedec::TFlowStage_Xilinx_MakeJedec(ITesselDriver* ATesselDriver)
    : TFlowStage_Xilinx_Abstract(".VM6", ".JED", ".RPT", "Make JEDEC File", "Make JEDEC File",
                                 "Convert VM6 File To JEDEC File", cXilinxProgram_GenerateJedec, ATesselDriver) {}

// Chosen by a method and not set in the constructor like the other stages' files, since the set of
// options depends on the installed tool version: up to 10.1 the first file, above it the second.
AnsiString TFlowStage_Xilinx_MakeJedec::DefaultOptionsFileName() {
  return XilinxGetVersion() <= 10.1 ? "DefaultOptions_Xilinx_Jedec.xml" : "DefaultOptions_Xilinx_Jedec_ISE111.xml";
}

// The input extension and the options file are parameters so that the MCS and erase variants can
// reuse the stage with their own.
TFlowStage_Xilinx_GenerateSerialVectorFile::TFlowStage_Xilinx_GenerateSerialVectorFile(ITesselDriver* ATesselDriver,
                                                                                       std::string_view AInputExt,
                                                                                       std::string_view AOptionsFile)
    : TFlowStage_Xilinx_Abstract(AInputExt, ".SVF", "", "SVF File Generation", "&Make SVF File", "Generate SVF file",
                                 cXilinxProgram_GenerateSerialVectorFile, ATesselDriver) {
  FOptionsFile = AOptionsFile;
}

TFlowStage_Xilinx_McsToSVF::TFlowStage_Xilinx_McsToSVF(ITesselDriver* ATesselDriver)
    : TFlowStage_Xilinx_GenerateSerialVectorFile(ATesselDriver, ".mcs", "DefaultOptions_Xilinx_MCS2SVF.xml") {}

namespace {

/// A new stage with its default and project options loaded.
template <class T>
ComPtr<T> CreateLoaded(ITesselDriver* Driver) {
  ComPtr<T> Stage(new T(Driver));
  // Called on the finished object, because a virtual call made inside a base constructor would not
  // reach the overrides of the derived stage.
  Stage->LoadProjectOptions();
  return Stage;
}

}  // namespace

ComPtr<TFlowStage_Xilinx_McsToSVF> TFlowStage_Xilinx_McsToSVF::CreateWithOptions(ITesselDriver* ATesselDriver) {
  return CreateLoaded<TFlowStage_Xilinx_McsToSVF>(ATesselDriver);
}

TFlowStage_Xilinx_MakeEraseSVF::TFlowStage_Xilinx_MakeEraseSVF(ITesselDriver* ATesselDriver)
    : TFlowStage_Xilinx_GenerateSerialVectorFile(ATesselDriver, ".xyz", "DefaultOptions_Xilinx_EraseSVF.xml") {}

ComPtr<TFlowStage_Xilinx_MakeEraseSVF> TFlowStage_Xilinx_MakeEraseSVF::CreateWithOptions(ITesselDriver* ATesselDriver) {
  return CreateLoaded<TFlowStage_Xilinx_MakeEraseSVF>(ATesselDriver);
}

// -- The device routines' serial-vector files -----------------------------------------------------

namespace {

/// Runs a new stage with its options on the base path, without an observer; the file it made.
template <class T>
AnsiString RunSvfStage(ITesselDriver* Driver, const AnsiString& BasePath) {
  ComPtr<T> Stage = T::CreateWithOptions(Driver);
  // Starts as failure, so a run that returns without setting a result is not taken for a success.
  TFlowRunResult Result = eFlowRun_Failure;
  // The base path must be set before the run, as the stage derives its file names from it. If a
  // step fails, the later ones are skipped and the empty text tells the caller that no file was
  // made.
  if (FAILED(Stage->SetBasePath(Utf8ToWide(BasePath))) || FAILED(Stage->Run(nullptr, &Result)) ||
      Result != eFlowRun_Success)
    return {};
  return ExistingFile(Stage->OutputFile());
}

}  // namespace

void Initialize_Rt_XilinxFPGA() {
  // The two template instances have the same signature, so the device routines can call either
  // stage without knowing its class.
  SetXilinxSvfStageRunners(RunSvfStage<TFlowStage_Xilinx_McsToSVF>, RunSvfStage<TFlowStage_Xilinx_MakeEraseSVF>);
}

// The runners are functions of this module, so the pointers must be gone before its code is
// unloaded.
void Finalize_Rt_XilinxFPGA() { SetXilinxSvfStageRunners(nullptr, nullptr); }

// -- The categories -------------------------------------------------------------------------------

TProcessFlow_XilinxFPGA::TProcessFlow_XilinxFPGA(ITesselDriver* ATesselDriver)
    : TProcessFlowCategory("Build", "&Build", "Build Bit File", "EDIF Files", "Bit File") {
  // The order is the data path: ".ngd" from the build goes to the mapper, "_map.ncd" to
  // place-and-route, ".ncd" to timing and programming file generation, and "_cclk.bit" to the PROM
  // stage. Timing analysis only reads, so skipping it starves no later stage.
  ChainStages(*this, {new TFlowStage_Xilinx_Build(ATesselDriver), new TFlowStage_Xilinx_Map(ATesselDriver),
                      new TFlowStage_Xilinx_PlaceAndRoute(ATesselDriver), new TFlowStage_Xilinx_Trace(ATesselDriver),
                      new TFlowStage_Xilinx_GenerateProgrammingFile(ATesselDriver),
                      new TFlowStage_Xilinx_GeneratePromFile(ATesselDriver)});
}

TProcessFlow_XilinxCPLD::TProcessFlow_XilinxCPLD(ITesselDriver* ATesselDriver)
    : TProcessFlowCategory("Build", "&Build", "Build JEDEC File", "EDIF Files", "JEDEC File") {
  // The build stage is shared with the FPGA flow; from there ".ngd" goes to the fitter and its
  // ".VM6" to the JEDEC stage. The last stage uses the default input extension and options file.
  ChainStages(*this, {new TFlowStage_Xilinx_Build(ATesselDriver), new TFlowStage_Xilinx_Fit(ATesselDriver),
                      new TFlowStage_Xilinx_MakeJedec(ATesselDriver),
                      new TFlowStage_Xilinx_GenerateSerialVectorFile(ATesselDriver)});
}

}  // namespace qw
