/*
 * Drives one FPGA vendor's design tool through five chained steps, from EDIF netlist to STAPL
 * programming file, and turns its reports into summary lines. A category looks up the tool's path
 * and chains the stages. Each stage passes the shared Execute its file extensions, two design
 * states and a stage word, and these fill the placeholders of the tool's script lines. Execute
 * calls PostProcess before the tool runs, to prepare inputs and placeholder values, and
 * StagePostProcess after a successful run, to rework the output. Success is recorded in a small
 * stamp file per stage, kept apart from the file the tool itself writes.
 */
#include "fpga/ActelFPGA.h"

#include "base/DateTime.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "server/FileOwnership.h"
#include "host-contract/HostLibrary.h"
#include "softdevices/SoftDeviceWorkbench.h"
#include "design/VHDLSynthesis.h"
#include "runtime/SpecialFolders.h"
#include "runtime/VendorTools.h"
#include "host-contract/VFSAPI.h"
#include "fpga/FPGAOptions.h"
#include "fpga/Startup.h"

namespace qw {

using namespace RT_SoftDevices;

QW_CLASS_IMPL(TFlowStage_ACTEL_VendorProcess, "Rt_ActelFPGA")
QW_CLASS_IMPL(TFlowStage_ACTEL_TranslateDesign, "Rt_ActelFPGA")
QW_CLASS_IMPL(TFlowStage_ACTEL_MapDesign, "Rt_ActelFPGA")
QW_CLASS_IMPL(TFlowStage_ACTEL_FitDesign, "Rt_ActelFPGA")
QW_CLASS_IMPL(TFlowStage_ACTEL_TimingRpt, "Rt_ActelFPGA")
QW_CLASS_IMPL(TFlowStage_ACTEL_CreateSTAPLFile, "Rt_ActelFPGA")
QW_CLASS_IMPL(TProcessFlow_ACTEL_ProASICPlus, "Rt_ActelFPGA")
QW_CLASS_IMPL(TProcessFlow_ACTELFPGA, "Rt_ActelFPGA")
QW_CLASS_IMPL(TProcessFlow_ACTELCPLD, "Rt_ActelFPGA")

AnsiString ACTELDesignStateText(TACTELDesignState State) {
  // The enum value is used directly as the index, so these texts must stay in the order of
  // TACTELDesignState, and State must be one of the seven values listed here.
  static const char* const Texts[] = {"SETUP_DESIGN", "DEVICE_SELECTION", "NETLIST_IMPORT",  "COMPILE",
                                      "LAYOUT",       "BACKANNOTATE",     "PROGRAMMING_FILE"};
  return Texts[State];
}

namespace {

// The library object is created on the first call and shared by the map stage and the unload
// function below.
THostLibrary& EDIFUpdater() {
  static THostLibrary Library(cEDIFUpdaterDllName);
  return Library;
}

using TUpdateEDIFForACTELFlavor = Boolean (*)(const AnsiChar* Folder, const AnsiChar* Files, const AnsiChar* Target);

/// The kept lines of a resource report: trimmed, without empties and duplicates, each split at
/// its first ":" with the value's "/" moved to column 7.
TSummaryLines ResourceLines(const std::vector<AnsiString>& Kept) {
  // Seen holds whole trimmed lines, so a line repeated word for word is dropped, while two lines
  // with the same name but different values both stay.
  std::vector<AnsiString> Seen;
  TSummaryLines Result;
  for (const AnsiString& Line : Kept) {
    const AnsiString S = Trim(Line);
    if (S.empty() || Listed(Seen, S)) continue;
    Seen.push_back(S);
    auto [Name, Value] = SplitAtColon(S);
    Result.emplace_back(Name, AlignAt(Value, "/", 7));
  }
  return Result;
}

AnsiString ReplaceAll(std::string_view S, std::string_view From, std::string_view To) {
  return StringReplace(S, From, To, {rfReplaceAll});
}

}  // namespace

// A function pointer taken from the library is dead after this call. The map stage asks for the
// entry anew in each run and stores none, which keeps unloading possible at any time between runs.
void UnloadEDIFUpdater() { EDIFUpdater().UnLoad(); }
void Finalize_Rt_ActelFPGA() { UnloadEDIFUpdater(); }

// -- Reports --------------------------------------------------------------------------------------

TSummaryLines ParseActelImporterReport(const std::vector<AnsiString>& Lines) {
  std::vector<AnsiString> Kept;
  for (const AnsiString& Line : ReportSection(Lines, {"Importer Summary"}, {"Constraints processed"})) {
    // The section's own heading, its underline and the part line carry no resource figures, so
    // they are left out before the text is reshaped.
    if (HasText(Line, "PART-PACKAGE") || HasText(Line, "IMPORTER SUMMARY") || HasText(Line, "===============") ||
        Trim(Line).empty())
      continue;
    AnsiString S = Line;
    // The order matters. The first replacement can leave extra blanks before its new bracket,
    // which the last two then close up, the longer run of blanks first so that no blank is left
    // over. With four blanks before the arrow, "200    -->  Usage: 50 percent" becomes "200   (50
    // percent", then "200   (50 %)", and finally "200 (50 %)".
    for (const auto& [From, To] : {std::pair{"  -->  Usage: ", " ("}, std::pair{"percent", "%)"},
                                   std::pair{"    (", " ("}, std::pair{"   (", " ("}})
      S = ReplacePlaceholder(S, From, To);
    Kept.push_back(UpperFirst(Trim(S)));
  }
  return ResourceLines(Kept);
}

TSummaryLines ParseActelCompileReport(const std::vector<AnsiString>& Lines) {
  // These names are searched for with exact case anywhere in a line. The blank that ends the last
  // two is part of the match, so the name has to be followed by a blank.
  static const char* const Wanted[] = {"CORE", "IO (W/ clocks)", "Differential IO", "GLOBAL (Chip+Quadrant)",
                                       "PLL",  "RAM/FIFO ",      "FlashROM "};
  std::vector<AnsiString> Kept;
  for (const AnsiString& Line : ReportSection(Lines, {"Compile report:"}, {"Global Information:"})) {
    bool Keep = false;
    for (const char* W : Wanted) Keep = Keep || Line.find(W) != AnsiString::npos;
    if (!Keep) continue;
    // Both replacements prepare the split in ResourceLines: the colon after "Used" stays as the
    // first one and so separates name from value, and the colon after "Total" goes. For example
    // "PLL Used: 1 Total: 2" becomes "PLL: 1/ 2".
    AnsiString S = ReplacePlaceholder(ReplacePlaceholder(Line, " Used", ""), " Total:", "/");
    Kept.push_back(UpperFirst(Trim(S)));
  }
  return ResourceLines(Kept);
}

// Reads the clock table of a PA device, where a row holds the reached frequency, the required one
// and the clock's name. Only a report without any lines gives the "No timing constraints." entry;
// a report whose section has no usable rows gives an empty result.
TSummaryLines ParseActelClockFrequencyReport(const std::vector<AnsiString>& Lines) {
  if (Lines.empty()) return {{"No timing constraints.", ""}};
  std::vector<AnsiString> Seen;
  TSummaryLines Result;
  // The search is case-sensitive, so the second pass does not touch what the first one wrote, and
  // both spellings end as " MHz" with exactly one blank added: "75.2MHz" and "75.2Mhz" both become
  // "75.2 MHz".
  auto Unit = [](AnsiString S) { return ReplaceAll(ReplaceAll(S, "MHz", " MHz"), "Mhz", " MHz"); };
  for (const AnsiString& Line : ReportSection(Lines, {"Section Clock Frequency"}, {"End Section"})) {
    if (HasText(Line, "SECTION CLOCK FREQUENCY") || HasText(Line, "ACTUAL")) continue;
    // Whatever follows the first bracket is cut off; without a bracket, find answers npos and
    // substr keeps the whole line.
    AnsiString S = Line.substr(0, Line.find('('));
    S = Trim(S);
    if (S.empty() || Listed(Seen, S)) continue;
    Seen.push_back(S);
    std::vector<AnsiString> Words;
    for (const AnsiString& W : SplitFields(S))
      if (!W.empty()) Words.push_back(W);
    // Only rows of exactly three fields are taken. "75.2MHz 50.0MHz clk" gives the name "clk
    // (Constraint = 50.0 MHz)" and the value "75.2 MHz".
    if (Words.size() != 3) continue;
    Result.emplace_back(Words[2] + " (Constraint = " + Unit(Words[1]) + ")", Unit(Words[0]));
  }
  return Result;
}

// Collects one entry per clock domain from lines that belong together. The domain and the reached
// frequency are remembered until the required frequency arrives, and that line writes the entry,
// so it has to come last of the three.
TSummaryLines ParseActelSummaryReport(const std::vector<AnsiString>& Lines) {
  TSummaryLines Result;
  AnsiString Domain, Frequency;
  for (const AnsiString& Line : ReportSection(Lines, {"SUMMARY"}, {"END SUMMARY"})) {
    const AnsiString S = Trim(Line);
    if (S.starts_with("Clock Domain:")) {
      // The numbers 13, 16 and 25 in these branches are the lengths of the labels tested just
      // before, colon included. When a label changes, its number has to change with it.
      Domain = Trim(S.substr(13));
    } else if (S.starts_with("Frequency (MHz):")) {
      Frequency = Trim(S.substr(16));
    } else if (S.starts_with("Required Frequency (MHz):")) {
      const AnsiString Required = Trim(S.substr(25));
      Result.emplace_back(Domain + " (Constraint = " + Required + " MHz)", Frequency + " MHz");
    }
  }
  return Result;
}

// Copies the STAPL file line by line. For ProASICPlus it turns the file into a template by putting
// replacement marks in place of the frequency and USE_RCK declarations and by adding four scan
// padding statements; the checksum rule at the end applies to both kinds of device.
std::vector<AnsiString> PatchSTAPLLines(const std::vector<AnsiString>& Lines, bool ProASICPlus) {
  std::vector<AnsiString> Result;
  for (const AnsiString& Line : Lines) {
    if (ProASICPlus) {
      if (Line.find("INTEGER freq =") != AnsiString::npos || Line.find("INTEGER freq=") != AnsiString::npos) {
        Result.push_back(cReplaceFrequency);
        continue;
      }
      if (Line.find("BOOLEAN USE_RCK=") != AnsiString::npos) {
        Result.push_back(cReplaceUseRCK);
        continue;
      }
      if (Line.find("PROCEDURE INITIALIZE USES") != AnsiString::npos) {
        // The procedure's heading is kept and the four statements go right behind it, so they
        // become the first statements of the procedure's body.
        Result.push_back(Line);
        Result.push_back(AnsiString("PREIR ") + cReplacePREIR + ";");
        Result.push_back(AnsiString("POSTIR ") + cReplacePOSTIR + ";");
        Result.push_back(AnsiString("PREDR ") + cReplacePREDR + ";");
        Result.push_back(AnsiString("POSTDR ") + cReplacePOSTDR + ";");
        continue;
      }
    }
    // Only a line of exactly nine characters counts as the checksum statement, which is the length
    // of "CRC 1A2B;". Longer lines that merely mention CRC pass unchanged.
    Result.push_back(Line.size() == 9 && Line.find("CRC") != AnsiString::npos ? AnsiString("CRC 0000;") : Line);
  }
  return Result;
}

// Answers the path of the core's database in the target folder, or an empty string when the
// library has no such file for this family and base name; in that case nothing is copied.
AnsiString CopyCoreMP7File(std::string_view ATargetFolder, std::string_view AFamilyName, std::string_view ABaseName) {
  const AnsiString Source = IncludeTrailingPathDelimiter(SpecialFolder_VerdaneLibraryEDIF()) + "Actel/" +
                            AnsiString(AFamilyName) + "/" + AnsiString(ABaseName) + "_coremp7.cdb";
  if (!FileExists(Source)) return {};
  VFSAPI::VFS_CopyFile(Source, ATargetFolder);
  return IncludeTrailingPathDelimiter(ATargetFolder) + AnsiString(ABaseName) + "_coremp7.cdb";
}

// -- The common stage -----------------------------------------------------------------------------

TFlowStage_ACTEL_VendorProcess::TFlowStage_ACTEL_VendorProcess(
    std::string_view AInputExt, std::string_view AOutputExt, std::string_view AReportExts, std::string_view AName,
    std::string_view ACaption, std::string_view ADescription, std::string_view AnApplicationName,
    std::string_view AnApplicationPath, ITesselDriver* ADriver, std::string_view AStageWord,
    std::string_view AOptionsFile, TACTELDesignState AState1, TACTELDesignState AState2)
    : TFlowStage_VendorProcess(AInputExt, AOutputExt, AReportExts, AName, ACaption, ADescription, AnApplicationName,
                               AnApplicationPath, ADriver),
      FDesignState1(AState1),
      FDesignState2(AState2),
      FStageWord(AStageWord) {
  // FOptionsFile belongs to the base class, so it cannot stand in the initializer list and is set
  // here in the body.
  FOptionsFile = AOptionsFile;
}

AnsiString TFlowStage_ACTEL_VendorProcess::ExtractName(const AnsiString& Path) { return ExtractFileName(Path); }

AnsiString TFlowStage_ACTEL_VendorProcess::FamilyName() {
  return FDriver
             ? WideToUtf8(OleCheck(&IDeviceInformation::GetFamilyName, static_cast<IDeviceInformation*>(FDriver.Get())))
             : AnsiString();
}

AnsiString TFlowStage_ACTEL_VendorProcess::DesignerFamilyName() {
  // "PA" is also the answer for a family without a record and for a stage without a driver. The
  // timing stage compares with this same name to choose its report parser, so changing the default
  // changes that choice too.
  return FamilyString(FamilyName(), "DesignerFamilyName", "PA");
}

AnsiString TFlowStage_ACTEL_VendorProcess::ACTELInputFile() { return ChangeFileExt(BasePath(), FInputExt); }
// This is the file the tool writes, and its existence decides whether a run succeeded. OutputFile
// below names the stage's stamp instead, so the two must not be swapped.
AnsiString TFlowStage_ACTEL_VendorProcess::ACTELOutputFile() { return ChangeFileExt(BasePath(), FOutputExt); }

// The stamp lies in the project's folder and its name contains the stage word, so stages with
// different words keep separate stamps: project "top" with the word "x" gives "top_x.out".
AnsiString TFlowStage_ACTEL_VendorProcess::OutputFile() {
  return ExtractFilePath(BasePath()) + ProjectName() + "_" + FStageWord + ".out";
}

AnsiString TFlowStage_ACTEL_VendorProcess::ReplaceLine(const AnsiString& ALine, TLineTarget Target) {
  // This has to be set before Placeholders is called, which reads the member. The name is built
  // from the create stage's word in every stage, so all of them refer to the same script name. It
  // is stored unquoted and quoted later for the line's target.
  FTCLScriptFileName = ProjectName() + "_" + cCreateDesignStageName + ".tcl";
  return ReplacePlaceholders(Trim(ALine), Placeholders(Target));
}

// Builds the table anew for each line, because quoting depends on the target. It is virtual:
// ReplaceLine reaches the longer table of the STAPL stage through it.
std::vector<TPlaceholder> TFlowStage_ACTEL_VendorProcess::Placeholders(TLineTarget Target) {
  auto Q = [Target](std::string_view V) { return QuoteFor(Target, V); };
  // Without a driver the device values are empty strings, which QuoteFor still turns into a word
  // of their own in a script.
  auto Info = [&](HRESULT (IDeviceInformation::*Get)(WideString*)) {
    return FDriver ? WideToUtf8(OleCheck(Get, static_cast<IDeviceInformation*>(FDriver.Get()))) : AnsiString();
  };
  // Each stage has just two states, and several placeholders share them, so a placeholder is
  // meaningful only in the options of its own stage. In the map stage the netlist placeholder
  // gives "NETLIST_IMPORT" and the compiled one "COMPILE", but the setup one would also give
  // "NETLIST_IMPORT".
  const AnsiString State1 = ACTELDesignStateText(FDesignState1), State2 = ACTELDesignStateText(FDesignState2);
  return {
      {".ReplaceProjectName", Q(ProjectName())},
      {".ReplaceFamilyName", Q(DesignerFamilyName())},
      {".ReplaceDieName", Q(Info(&IDeviceInformation::GetBaseName))},
      {".ReplacePackageName", Q(Info(&IDeviceInformation::GetPackageName))},
      {".ReplaceSpeedName", Q(Info(&IDeviceInformation::GetSpeedGradeId))},
      {".ReplaceOutputExtension", Q(FOutputExt)},
      {".ReplaceACTELDesignerDBExt", cACTELDesignerDBExt},
      {".ReplaceSetupDesignState", State2},
      {".ReplaceDeviceSelectionState", State1},
      {".ReplaceTCLScriptName", Q(FTCLScriptFileName)},
      {".ReplaceInputExtension", Q(FInputExt)},
      {".ReplaceNetImportedState", State2},
      {".ReplaceDesignCompiledState", State1},
      {".ReplaceLayoutDoneState", State1},
      {".ReplaceBackannotateDoneState", State2},
  };
}

// Replaces the general vendor run with one that judges the tool's own file and then writes the
// stamp. The folder and the tool are checked first, so a run that cannot start changes no file and
// leaves the stamp of an earlier run in place.
TFlowRunResult TFlowStage_ACTEL_VendorProcess::Execute(IProcessFlowRunner*) {
  const AnsiString Folder = ExcludeTrailingPathDelimiter(ExtractFilePath(BasePath()));
  if (Folder.find(' ') != AnsiString::npos) {
    ReportError(
        "ERROR: ACTEL vendor tools don't allow spaces in the project path. Please move your "
        "project to a directory that doesn't contain spaces. The current directory is [" +
        Folder + "]");
    return eFlowRun_Failure;
  }
  if (FApplicationPath.empty() || !FileExists(FApplicationPath)) {
    ReportError(FApplicationName + " - Tool Not Found: the vendor's tools are not installed");
    AddSeparatorLine();
    return eFlowRun_Failure;
  }
  FErrorsFound = false;
  // Despite its name this hook runs before the tool: the map stage prepares its netlist here and
  // the STAPL stage fills the values its script lines need. It must therefore stay ahead of
  // RunToolBusy.
  PostProcess();
  // The earlier stamp is moved away before the tool starts, so a failed or cancelled run leaves no
  // current stamp behind.
  BackupFile(OutputFile());
  ReportInfo("Running " + FApplicationName + " On " + ACTELInputFile());
  const Cardinal ExitCode = RunToolBusy();
  if (StopRequested()) return eFlowRun_Cancelled;
  TFlowRunResult Result;
  if (!ExistingFile(ACTELOutputFile()).empty() && ExitCode == 0) {
    TStringList Stamp;
    for (const AnsiString& L : {AnsiString(57, '*'), AnsiString("*"), FormatDateTime("hh:nn:ss", Now()),
                                AnsiString("*"), AnsiString(57, '*')})
      Stamp.Add(L);
    SaveStringsToFileChecked(&Stamp, OutputFile());
    ReportInfo(FApplicationName + " - Completed Successfully");
    // The tool's file is complete only at this point, so reworking it belongs here and not in
    // PostProcess.
    StagePostProcess();
    Result = eFlowRun_Success;
  } else {
    ReportError(FApplicationName + " - Failed To Generate File : " + ExtractFileName(OutputFile()));
    Result = eFlowRun_Failure;
  }
  AddSeparatorLine();
  return Result;
}

// -- The stages -----------------------------------------------------------------------------------

TFlowStage_ACTEL_TranslateDesign::TFlowStage_ACTEL_TranslateDesign(ITesselDriver* ATesselDriver, std::string_view APath,
                                                                   std::string_view OutputExt)
    : TFlowStage_ACTEL_VendorProcess(".EDF", OutputExt, "", "Translate Design", "&Translate Design",
                                     "Create ACTEL design and set device", cACTELProgram_Designer, APath, ATesselDriver,
                                     cCreateDesignStageName, "DefaultOptions_Actel_Translate.xml", eDEVICE_SELECTION,
                                     eSETUP_DESIGN) {
  // The driver is already stored by the base constructor, so the family can be asked for here.
  // Without a driver the name is empty and the extension is ".PDC".
  FConstraintsExt = SameText(FamilyName(), "ProASICPlus") ? ".GCF" : ".PDC";
}

TFlowRunResult TFlowStage_ACTEL_TranslateDesign::Execute(IProcessFlowRunner* Runner) {
  const AnsiString Own = FConstraintsExt;
  // The merge works on the extension held in this member, so it is switched to the timing
  // constraints for one pass and put back for the family's physical constraints. Both merges come
  // before the tool runs.
  FConstraintsExt = ".SDC";
  MergeConstraintFiles();
  FConstraintsExt = Own;
  MergeConstraintFiles();
  return TFlowStage_ACTEL_VendorProcess::Execute(Runner);
}

TFlowStage_ACTEL_MapDesign::TFlowStage_ACTEL_MapDesign(ITesselDriver* ATesselDriver, std::string_view APath,
                                                       std::string_view OutputExt)
    : TFlowStage_ACTEL_VendorProcess(".EDF", OutputExt, ".MAP.RPT", "Map Design", "&Map Design", "Compile ACTEL design",
                                     cACTELProgram_Designer, APath, ATesselDriver, cMapDesignStageName,
                                     "DefaultOptions_Actel_MAP.xml", eCOMPILE, eNETLIST_IMPORT) {}

// Has the external library build the stage's single EDIF input from the netlists named in a list
// file. When the library's entry is not available or the list is empty it answers false without
// writing anything.
bool TFlowStage_ACTEL_MapDesign::PostProcess() {
  // The cast checks nothing, so the function type has to agree with the library's export in its
  // parameters, result and calling convention.
  auto Update = reinterpret_cast<TUpdateEDIFForACTELFlavor>(EDIFUpdater().Entry("UpdateEDIFForACTELFlavor"));
  if (!Update) return false;
  const AnsiString Folder = IncludeTrailingPathDelimiter(ExtractFilePath(InputFile()));
  const AnsiString ListFile = Folder + ProjectName() + "_EDIFFiles.txt";
  TStringList List;
  List.LoadFromFile(ListFile);  // a missing list raises and ends the stage
  AnsiString Files;
  // Joins the names with commas and without a leading one: two entries "a.edf" and "b.edf" give
  // "a.edf,b.edf".
  for (Integer I = 0; I < List.Count(); ++I) Files += (I ? "," : "") + List[I];
  if (Files.empty()) return false;
  // Only a file name is passed, such as "top.EDF" for project "top"; the folder goes to the
  // library as a separate argument.
  const AnsiString Target = ProjectName() + FInputExt;
  const AnsiString Dir = ExtractFilePath(InputFile());
  return Update(Dir.c_str(), Files.c_str(), Target.c_str());
}

TFlowRunResult TFlowStage_ACTEL_MapDesign::Execute(IProcessFlowRunner* Runner) {
  // The output extension tells the device kinds apart: BuildActelFlow gives ".MAP.RPT" for the
  // flow whose compile report is read, and ".ADL" for ProASICPlus, whose importer report is read.
  // The comparison ignores case.
  const bool Compile = SameText(FOutputExt, ".Map.Rpt");
  // The lambda names the base class explicitly. A plain virtual call to Execute would come back to
  // this method and never end.
  return RunAndSummarize(Runner, ChangeFileExt(InputFile(), ".map.rpt"),
                         Compile ? ParseActelCompileReport : ParseActelImporterReport, cSummarySection_Resources, false,
                         [&] { return TFlowStage_ACTEL_VendorProcess::Execute(Runner); });
}

TFlowStage_ACTEL_FitDesign::TFlowStage_ACTEL_FitDesign(ITesselDriver* ATesselDriver, std::string_view APath,
                                                       std::string_view OutputExt)
    : TFlowStage_ACTEL_VendorProcess(".ADL", OutputExt, ".FIT.RPT", "Place and Route", "&Place and Route",
                                     "Place and Route", cACTELProgram_Designer, APath, ATesselDriver,
                                     cFitDesignStageName, "DefaultOptions_Actel_PAR.xml", eLAYOUT, eBACKANNOTATE) {}

// The tool's file is named in two ways: for base name "top" the report is "top.FIT.RPT", while
// another extension gets a suffix, as in "top-am.SDF".
AnsiString TFlowStage_ACTEL_FitDesign::ACTELOutputFile() {
  if (SameText(FOutputExt, ".FIT.RPT")) return ChangeFileExt(BasePath(), ".FIT.RPT");
  return ChangeFileExt(BasePath(), "") + "-am" + FOutputExt;
}

TFlowStage_ACTEL_TimingRpt::TFlowStage_ACTEL_TimingRpt(ITesselDriver* ATesselDriver, std::string_view APath,
                                                       std::string_view OutputExt)
    : TFlowStage_ACTEL_VendorProcess(".SDF", OutputExt, ".TIMING.RPT", "Timing Analysis", "&Timing Analysis",
                                     "Timing Analysis", cACTELProgram_Designer, APath, ATesselDriver,
                                     cCreateTimmingRPTStageName, "DefaultOptions_Actel_Timing.xml", eLAYOUT,
                                     eBACKANNOTATE) {}

AnsiString TFlowStage_ACTEL_TimingRpt::ACTELOutputFile() {
  return ChangeFileExt(BasePath(), "") + ".timing" + FOutputExt;
}

// Does its own summary instead of using RunAndSummarize, because that skips a missing report,
// while a PA device must get a summary line even then.
TFlowRunResult TFlowStage_ACTEL_TimingRpt::Execute(IProcessFlowRunner* Runner) {
  const bool PA = SameText(DesignerFamilyName(), "PA");
  const AnsiString Report = ChangeFileExt(InputFile(), ".timing.rpt");
  // Removing the old report first keeps the figures of an earlier run out of this run's summary.
  if (const AnsiString Old = ExistingFile(Report); !Old.empty()) DeleteFile(Old);
  const TFlowRunResult Result = TFlowStage_ACTEL_VendorProcess::Execute(Runner);
  if (Result != eFlowRun_Success) return Result;
  // An empty or missing report of a PA device still says that no constraint was met.
  const AnsiString Found = ExistingFile(Report);
  const std::vector<AnsiString> Lines = Found.empty() ? std::vector<AnsiString>() : FileLines(Found);
  if (Found.empty() && !PA) return Result;
  // For a PA device an empty list of lines leads to the "No timing constraints." entry. When no
  // report was found, the expected path is passed on in its place.
  AddSummaryLines(Runner, cSummarySection_Timing,
                  PA ? ParseActelClockFrequencyReport(Lines) : ParseActelSummaryReport(Lines),
                  Found.empty() ? Report : Found);
  return Result;
}

TFlowStage_ACTEL_CreateSTAPLFile::TFlowStage_ACTEL_CreateSTAPLFile(ITesselDriver* ATesselDriver, std::string_view APath,
                                                                   std::string_view OutputExt)
    : TFlowStage_ACTEL_VendorProcess(".SDF", OutputExt, "", "Make STAPL File", "&Make STAPL File", "Make STAPL File",
                                     cACTELProgram_Designer, APath, ATesselDriver, cCreateSTAPLStageName,
                                     "DefaultOptions_Actel_Stapl.xml", eLAYOUT, eBACKANNOTATE) {}

// Looks through the workbench for the first device whose core is in the list of 32-bit Wishbone
// processors and derives the boot memory names from its designator. It stops at that one, so
// further processors have no effect. Without a match the defaults set at the top remain.
bool TFlowStage_ACTEL_CreateSTAPLFile::PostProcess() {
  // Each run describes the workbench and the files as they are now, not as a run before found them.
  FInitSvn = "false";
  FEfcFileName.clear();
  FNvmInstName.clear();
  ComPtr<ITesselWorkbench> Workbench = GetTesselWorkbench();
  if (!Workbench) return false;
  TStringList* Cores = ProcessorCores_Wishbone32();
  for (Integer P = 0, NP = OleCheck(&ITesselWorkbench::GetTesselPortCount, Workbench); P < NP; ++P) {
    ComPtr<ITesselPort> Port = OleCheck(&ITesselWorkbench::GetTesselPort, Workbench, P);
    if (!Port) continue;
    for (Integer D = 0, ND = OleCheck(&ITesselPort::GetSoftDeviceCount, Port); D < ND; ++D) {
      ComPtr<IDeviceLink> Link = OleCheck(&ITesselPort::GetSoftDevice, Port, D);
      ComPtr<ITesselCore> Core = Link ? OleCheck(&IDeviceLink::GetTesselCore, Link) : nullptr;
      if (!Core) continue;
      const AnsiString Reference = WideToUtf8(OleCheck(&ITesselCore::GetLibraryReference, Core));
      if (Cores->IndexOf(Reference) < 0) continue;
      const AnsiString Designator = WideToUtf8(OleCheck(&ITesselCore::GetComponentDesignator, Core));
      // For designator "P1" the names are "Memory_P1_FB.efc" and
      // "P1_SubPart_BootMemory/PreloadData/NVM_Inst". The names are set even when the file is
      // absent; only FInitSvn depends on its existence.
      FEfcFileName = "Memory_" + Designator + "_FB.efc";
      FNvmInstName = Designator + "_SubPart_BootMemory/PreloadData/NVM_Inst";
      if (!ExistingFile(ExtractFilePath(BasePath()) + FEfcFileName).empty()) FInitSvn = "true";
      return true;
    }
  }
  return true;
}

std::vector<TPlaceholder> TFlowStage_ACTEL_CreateSTAPLFile::Placeholders(TLineTarget Target) {
  std::vector<TPlaceholder> Table = TFlowStage_ACTEL_VendorProcess::Placeholders(Target);
  // FInitSvn holds only the fixed words "true" or "false" and needs no quoting. The two names
  // below contain a designator from the design and are quoted for their target.
  Table.push_back({".ReplaceInitSvn", FInitSvn});
  Table.push_back({".ReplaceEfcFileName", QuoteFor(Target, FEfcFileName)});
  Table.push_back({".ReplaceNvmInstName", QuoteFor(Target, FNvmInstName)});
  return Table;
}

TFlowRunResult TFlowStage_ACTEL_CreateSTAPLFile::Execute(IProcessFlowRunner* Runner) {
  const TFlowRunResult Result = TFlowStage_ACTEL_VendorProcess::Execute(Runner);
  // By now the base run has already called StagePostProcess, so DatGen reads the patched STAPL
  // file and not the one the tool left.
  return Result == eFlowRun_Success ? RunDatGen() : Result;
}

// Converts the STAPL file to a .dat file with a second vendor program. ProASICPlus has no such
// step and counts as done at once.
TFlowRunResult TFlowStage_ACTEL_CreateSTAPLFile::RunDatGen() {
  if (FamilyName() == "ProASICPlus") return eFlowRun_Success;
  const AnsiString Stp = ChangeFileExt(ExtractFileName(InputFile()), ".stp");
  const AnsiString Dat = ChangeFileExt(InputFile(), ".dat");
  // The old file is renamed, for example "top.dat" to "top.~dat", after an earlier backup is
  // deleted to free the name. A .dat file found after the run is therefore a new one.
  if (const AnsiString Old = ExistingFile(Dat); !Old.empty()) {
    const AnsiString Backup = ChangeFileExt(Old, ".~dat");
    DeleteFile(Backup);
    RenameFile(Old, Backup);
  }
  ProcessReportLine("Running DatGen on " + Stp);
  const AnsiString DatGen = FindACTELExecutable(cACTELProgram_DatGen);
  if (DatGen.empty()) {
    ReportError(AnsiString(cACTELProgram_DatGen) + " - Tool Not Found: the vendor's tools are not installed");
    return eFlowRun_Failure;
  }
  // The file is given by name only, which works because the program runs in the folder of the
  // input file.
  RunProgram(DatGen, QuoteForCommandLine(Stp), ExtractFilePath(InputFile()));
  if (!ExistingFile(Dat).empty()) {
    ReportInfo("DatGen - Completed Successfully on " + Stp);
    return eFlowRun_Success;
  }
  ReportInfo("DatGen - Failed To Generate File : " + ExtractFileName(Dat));
  return eFlowRun_Failure;
}

bool TFlowStage_ACTEL_CreateSTAPLFile::StagePostProcess() {
  const AnsiString Stp = ExistingFile(ACTELOutputFile());
  if (Stp.empty()) return false;
  const bool ProASICPlus = SameText(FamilyName(), "ProASICPlus");
  TStringList Out;
  for (const AnsiString& L : PatchSTAPLLines(FileLines(Stp), ProASICPlus)) Out.Add(L);
  // For ProASICPlus the patched text goes to a separate template beside the project and the tool's
  // .STP file stays as it was. For other families the .STP file itself is overwritten, which is
  // possible because FileLines has read it completely before.
  SaveStringsToFileChecked(&Out, ProASICPlus ? ExtractFilePath(BasePath()) + cSTAPLTemplateName : Stp);
  return true;
}

// -- The categories -------------------------------------------------------------------------------

namespace {

// The order is that of the tool's work: create, compile, place and route, timing, programming
// file. ProASICPlus works through netlist and delay files, while in the other flow the map and fit
// stages are judged by their reports, so those extensions also select the parser and the file
// names.
void BuildActelFlow(TProcessFlowCategory& Category, ITesselDriver* Driver, const AnsiString& Path, bool ProASICPlus) {
  ChainStages(Category, {new TFlowStage_ACTEL_TranslateDesign(Driver, Path, ".ADB"),
                         new TFlowStage_ACTEL_MapDesign(Driver, Path, ProASICPlus ? ".ADL" : ".MAP.RPT"),
                         new TFlowStage_ACTEL_FitDesign(Driver, Path, ProASICPlus ? ".SDF" : ".FIT.RPT"),
                         new TFlowStage_ACTEL_TimingRpt(Driver, Path, ".RPT"),
                         new TFlowStage_ACTEL_CreateSTAPLFile(Driver, Path, ".STP")});
}

}  // namespace

TProcessFlow_ACTEL_ProASICPlus::TProcessFlow_ACTEL_ProASICPlus(ITesselDriver* ATesselDriver)
    : TProcessFlowCategory("Build", "&Build", "Build STAPL File", "EDIF Files", "STAPL File"),
      FDesignerPath(FindACTELExecutable(cACTELProgram_Designer)) {
  BuildActelFlow(*this, ATesselDriver, FDesignerPath, true);
}

TProcessFlow_ACTELFPGA::TProcessFlow_ACTELFPGA(ITesselDriver* ATesselDriver)
    : TProcessFlowCategory("Build", "&Build", "Build STAPL File", "EDIF Files", "STAPL File"),
      FDesignerPath(FindACTELExecutable(cACTELProgram_Designer)) {
  BuildActelFlow(*this, ATesselDriver, FDesignerPath, false);
}

TProcessFlow_ACTELCPLD::TProcessFlow_ACTELCPLD(ITesselDriver*)
    : TProcessFlowCategory("Build", "&Build", "Build STAPL File", "EDIF Files", "STAPL File") {}

}  // namespace qw
