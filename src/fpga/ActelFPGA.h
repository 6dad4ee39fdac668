// The Actel flows: a ProASICPlus and an FPGA category (and an empty CPLD one) whose stages run
// the vendor's designer on design-state scripts, the STAPL step with its DatGen run and template
// patch, the EDIF rewrite through the vendor's EDIF updater, and the report parsers.
#pragma once

#include "fpga/AbstractFPGA.h"
#include "fpga/FlowReports.h"

namespace qw {

// The vendor stages take two of these states in their constructor and hold them in FDesignState1
// and FDesignState2. The values are implicit and run from 0 for eSETUP_DESIGN to 6 for
// ePROGRAMMING_FILE, so a state inserted in the middle renumbers those after it.
enum TACTELDesignState : Byte {
  eSETUP_DESIGN,
  eDEVICE_SELECTION,
  eNETLIST_IMPORT,
  eCOMPILE,
  eLAYOUT,
  eBACKANNOTATE,
  ePROGRAMMING_FILE
};
AnsiString ACTELDesignStateText(TACTELDesignState State);

// These constants are pointers to characters, so == between two of them compares addresses;
// compare them through AnsiString or a text function instead. Being inline, they have one
// definition shared by the source files that include this header.
inline constexpr const char* cACTELProgram_Designer = "designer";
inline constexpr const char* cACTELProgram_DatGen = "datgen";
inline constexpr const char* cCreateDesignStageName = "create_design";
inline constexpr const char* cMapDesignStageName = "map_design";
inline constexpr const char* cFitDesignStageName = "fit_design";
inline constexpr const char* cCreateTimmingRPTStageName = "create_timing";
inline constexpr const char* cCreateSTAPLStageName = "create_stapl";
inline constexpr const char* cProgramDeviceStageName = "program_device";
inline constexpr const char* cACTELDesignerDBExt = ".ADB";
inline constexpr const char* CRLF = "\r\n";
inline constexpr const char* TAB = "\t";
inline constexpr const char* cSTAPLTemplateName = "STAPLTemplate.txt";
inline constexpr const char* cFROMSTAPLTemplateName = "ActelFROM.txt";
// No token in this group is the beginning of another, so replacing one cannot eat part of a
// different one. Keep that property when adding a token: .ReplacePRE, for example, would also
// match inside .ReplacePREIR and .ReplacePREDR.
inline constexpr const char* cReplaceFrequency = ".ReplaceFrequency";
inline constexpr const char* cReplaceUseRCK = ".ReplaceUseRCK";
inline constexpr const char* cReplacePREIR = ".ReplacePREIR";
inline constexpr const char* cReplacePOSTIR = ".ReplacePOSTIR";
inline constexpr const char* cReplacePREDR = ".ReplacePREDR";
inline constexpr const char* cReplacePOSTDR = ".ReplacePOSTDR";
// The text is a whole STAPL statement with its trailing comment, which STAPL starts with an
// apostrophe. The value 1 is the low end of the range given in that comment.
inline constexpr const char* cFrequency = "INTEGER freq = 1;   ' RCK frequency 1-4 MHz";
inline constexpr const char* cUseRCK = "BOOLEAN USE_RCK=1;";
/// The vendor's EDIF updater, loaded from the host's own folder.
inline constexpr const char* cEDIFUpdaterDllName = "libEDIFUpdater.so";

// The four parsers work on report lines already in memory and return summary rows. They have the
// same shape as the Altera parsers that are handed to RunAndSummarize, so keep the signatures
// alike if they are to be passed the same way.
TSummaryLines ParseActelImporterReport(const std::vector<AnsiString>& Lines);
TSummaryLines ParseActelCompileReport(const std::vector<AnsiString>& Lines);
TSummaryLines ParseActelClockFrequencyReport(const std::vector<AnsiString>& Lines);
TSummaryLines ParseActelSummaryReport(const std::vector<AnsiString>& Lines);
/// The STAPL file's lines patched for the device (ProASICPlus: template tokens; others: CRC).
std::vector<AnsiString> PatchSTAPLLines(const std::vector<AnsiString>& Lines, bool ProASICPlus);
/// Copies the processor core's database of the family into the folder; its path there, or
/// empty when the library has none.
AnsiString CopyCoreMP7File(std::string_view ATargetFolder, std::string_view AFamilyName, std::string_view ABaseName);
/// Frees the EDIF updater when this module loaded it.
void UnloadEDIFUpdater();

// Common base of the Actel stages below. A derived stage varies the run by overriding Execute, the
// post-processing hooks, the output name or the placeholder list, and inherits the rest.
class TFlowStage_ACTEL_VendorProcess : public TFlowStage_VendorProcess {
  QW_CLASS(TFlowStage_ACTEL_VendorProcess, TFlowStage_VendorProcess)
public:
  TFlowStage_ACTEL_VendorProcess(std::string_view AInputExt, std::string_view AOutputExt, std::string_view AReportExts,
                                 std::string_view AName, std::string_view ACaption, std::string_view ADescription,
                                 std::string_view AnApplicationName, std::string_view AnApplicationPath,
                                 ITesselDriver* ADriver, std::string_view AStageWord, std::string_view AOptionsFile,
                                 TACTELDesignState AState1, TACTELDesignState AState2);

  // Both hooks return true by default, so a stage with nothing to do after its run needs no
  // override. The map stage replaces the first one and the STAPL stage replaces both.
  virtual bool PostProcess() { return true; }
  virtual bool StagePostProcess() { return true; }
  virtual AnsiString ACTELInputFile();
  virtual AnsiString ACTELOutputFile();
  AnsiString OutputFile() override;
  AnsiString ReplaceLine(const AnsiString& ALine, TLineTarget Target) override;
  /// The placeholders of the stage's lines and their values, quoted for Target.
  virtual std::vector<TPlaceholder> Placeholders(TLineTarget Target);
  AnsiString DesignerFamilyName();
  AnsiString FamilyName();

protected:
  AnsiString FTCLScriptFileName;
  TACTELDesignState FDesignState1, FDesignState2;
  AnsiString FStageWord;

  // Both descriptions go through the virtual file methods, so a stage that overrides
  // ACTELOutputFile, as fit and timing do, also changes the name shown for its node.
  AnsiString NodeInputDescription() override { return ExtractName(ACTELInputFile()); }
  AnsiString NodeOutputDescription() override { return ExtractName(ACTELOutputFile()); }
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;

private:
  static AnsiString ExtractName(const AnsiString& Path);
};

class TFlowStage_ACTEL_TranslateDesign : public TFlowStage_ACTEL_VendorProcess {
  QW_CLASS(TFlowStage_ACTEL_TranslateDesign, TFlowStage_ACTEL_VendorProcess)
public:
  TFlowStage_ACTEL_TranslateDesign(ITesselDriver* ATesselDriver, std::string_view APath, std::string_view OutputExt);

protected:
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
};

class TFlowStage_ACTEL_MapDesign : public TFlowStage_ACTEL_VendorProcess {
  QW_CLASS(TFlowStage_ACTEL_MapDesign, TFlowStage_ACTEL_VendorProcess)
public:
  TFlowStage_ACTEL_MapDesign(ITesselDriver* ATesselDriver, std::string_view APath, std::string_view OutputExt);
  bool PostProcess() override;

protected:
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
};

// Declares no Execute, so it runs the base class's. What sets it apart is what its constructor
// passes on and its own output file.
class TFlowStage_ACTEL_FitDesign : public TFlowStage_ACTEL_VendorProcess {
  QW_CLASS(TFlowStage_ACTEL_FitDesign, TFlowStage_ACTEL_VendorProcess)
public:
  TFlowStage_ACTEL_FitDesign(ITesselDriver* ATesselDriver, std::string_view APath, std::string_view OutputExt);
  AnsiString ACTELOutputFile() override;
};

class TFlowStage_ACTEL_TimingRpt : public TFlowStage_ACTEL_VendorProcess {
  QW_CLASS(TFlowStage_ACTEL_TimingRpt, TFlowStage_ACTEL_VendorProcess)
public:
  TFlowStage_ACTEL_TimingRpt(ITesselDriver* ATesselDriver, std::string_view APath, std::string_view OutputExt);
  AnsiString ACTELOutputFile() override;

protected:
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
};

class TFlowStage_ACTEL_CreateSTAPLFile : public TFlowStage_ACTEL_VendorProcess {
  QW_CLASS(TFlowStage_ACTEL_CreateSTAPLFile, TFlowStage_ACTEL_VendorProcess)
public:
  TFlowStage_ACTEL_CreateSTAPLFile(ITesselDriver* ATesselDriver, std::string_view APath, std::string_view OutputExt);
  bool PostProcess() override;
  bool StagePostProcess() override;
  // ReplaceLine is not overridden in this stage, so values of its own have to come in through this
  // list.
  std::vector<TPlaceholder> Placeholders(TLineTarget Target) override;

protected:
  // Held as text and not as a bool, so compare it with the word: a string holding false is still a
  // non-empty string.
  AnsiString FInitSvn = "false";
  AnsiString FEfcFileName;
  AnsiString FNvmInstName;
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
  // Returns the same type as Execute, so the outcome of the DatGen run can be passed on as the
  // result of the stage.
  TFlowRunResult RunDatGen();
};

class TProcessFlow_ACTEL_ProASICPlus : public TProcessFlowCategory {
  QW_CLASS(TProcessFlow_ACTEL_ProASICPlus, TProcessFlowCategory)
public:
  explicit TProcessFlow_ACTEL_ProASICPlus(ITesselDriver* ATesselDriver);
  AnsiString FDesignerPath;
};

// Declares its own FDesignerPath because it is a sibling of the ProASICPlus category and not
// derived from it; a path set in one object is not seen by the other.
class TProcessFlow_ACTELFPGA : public TProcessFlowCategory {
  QW_CLASS(TProcessFlow_ACTELFPGA, TProcessFlowCategory)
public:
  explicit TProcessFlow_ACTELFPGA(ITesselDriver* ATesselDriver);
  AnsiString FDesignerPath;
};

class TProcessFlow_ACTELCPLD : public TProcessFlowCategory {
  QW_CLASS(TProcessFlow_ACTELCPLD, TProcessFlowCategory)
public:
  explicit TProcessFlow_ACTELCPLD(ITesselDriver* ATesselDriver);
};

}  // namespace qw
