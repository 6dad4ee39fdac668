// The Xilinx flows: an FPGA category (netlist to bit file and PROM file) and a CPLD category
// (netlist to JEDEC and SVF file) of vendor-tool stages, their placeholders, the project file the
// first stage writes, and the parsers of the map and timing reports.
#pragma once

#include "base/Set.h"
#include "softdevices/DeviceFamilies.h"
#include "fpga/AbstractFPGA.h"
#include "fpga/FlowReports.h"

namespace qw {

/// The device families the Xilinx tools after ISE 10.1 no longer support.
inline constexpr Set<TDeviceFamily, cDeviceFamilyCount + 1> ObsoletDevices_ISE111{
    eDeviceFamily_XC9500XV, eDeviceFamily_Spartan2, eDeviceFamily_Spartan2E, eDeviceFamily_Virtex,
    eDeviceFamily_VirtexE,  eDeviceFamily_Virtex2,  eDeviceFamily_Virtex2P};

// These names are string constants, so compare them by text and not by address. They convert
// implicitly to the string_view that the stage constructor below takes as AnApplicationName.
inline constexpr const char* cXilinxProgram_Build = "NGDBuild";
inline constexpr const char* cXilinxProgram_Map = "MAP";
inline constexpr const char* cXilinxProgram_PlaceAndRoute = "PAR";
inline constexpr const char* cXilinxProgram_Trace = "trce";
inline constexpr const char* cXilinxProgram_GenerateProgrammingFile = "Bitgen";
inline constexpr const char* cXilinxProgram_GeneratePromFile = "PromGen";
inline constexpr const char* cXilinxProgram_GenerateSerialVectorFile = "Impact";
inline constexpr const char* cXilinxProgram_Fit = "CpldFit";
inline constexpr const char* cXilinxProgram_GenerateJedec = "hprep6";
inline constexpr const char* cXilinxProgram_CoreGen = "wincoregen";
inline constexpr const char* cXilinxProgram_Flow = "xflow";


/// "CoolRunnerXPLA3" gives "XPLA3", "CoolRunner2" gives "XBR"; others stay.
AnsiString GetInternalXilinxFamilyName(std::string_view AFamily);
/// The summary lines of a map report's utilization part.
TSummaryLines ParseXilinxMapReport(const std::vector<AnsiString>& Lines);
/// The summary lines of a timing report's constraints and statistics.
TSummaryLines ParseXilinxTraceReport(const std::vector<AnsiString>& Lines);

// The stages below derive from this class directly or through another stage. They differ in the
// strings they hand its constructor and in the few virtual methods they override, so a change here
// reaches both the FPGA and the CPLD stages.
class TFlowStage_Xilinx_Abstract : public TFlowStage_VendorProcess {
  QW_CLASS(TFlowStage_Xilinx_Abstract, TFlowStage_VendorProcess)
public:
  // The first seven parameters all have the same type, so the compiler accepts them in the wrong
  // order. Keep to the sequence: input, output and report extensions, then name, caption and
  // description, then the application.
  TFlowStage_Xilinx_Abstract(std::string_view AInputExt, std::string_view AOutputExt, std::string_view AReportExts,
                             std::string_view AName, std::string_view ACaption, std::string_view ADescription,
                             std::string_view AnApplicationName, ITesselDriver* ADriver);

  // The empty default means a stage has no constraint words of its own. Build, place-and-route and
  // trace override it; the map stage keeps the default although it writes constraints itself.
  virtual AnsiString ConstraintParameters() { return {}; }
  // This and ReplaceLine are separate hooks on the tool's text: one decides by its boolean whether
  // a line is dropped, the other returns the replacement text and leaves its const argument
  // untouched.
  bool ShouldIgnoreLine(std::string_view ALine) override;
  AnsiString ReplaceLine(const AnsiString& ALine, TLineTarget Target) override;
  // No class below overrides this again, so a change to the input name affects them all.
  // OutputFile differs: the programming-file and PROM stages replace it with their own.
  AnsiString InputFile() override;
  AnsiString OutputFile() override;

  /// The part names from the driver's device (empty without one).
  AnsiString FPGAPartName();
  AnsiString CPLDPartName();

protected:
  /// Names that start with "_" follow the base path without extension.
  AnsiString DerivedFile(const AnsiString& Ext);
  /// The physical constraints the map stage writes, as a command-line word.
  AnsiString MappedConstraintParameters();
  // Both strings start out empty. They are protected, so a derived stage can set them directly,
  // without a setter.
  AnsiString FInputOverride, FOutputOverrideExt;
  // Takes a pointer to a getter of the device interface, so one helper can serve any getter that
  // fills a single WideString. A getter with another signature cannot be passed. The wide text
  // comes back as an AnsiString.
  AnsiString DriverText(HRESULT (RT_SoftDevices::IDeviceInformation::*Get)(WideString*));
  /// The value of an option; empty when it is missing.
  TFPGAOption_Abstract* Option(std::string_view Id);
};

// ProjectFileLines is public and returns the text as a list, so the project file's content can be
// had without running the stage. Running the tool goes through the protected Execute.
class TFlowStage_Xilinx_Build : public TFlowStage_Xilinx_Abstract {
  QW_CLASS(TFlowStage_Xilinx_Build, TFlowStage_Xilinx_Abstract)
public:
  explicit TFlowStage_Xilinx_Build(ITesselDriver* ATesselDriver);
  void LoadProjectOptions() override;
  AnsiString ConstraintParameters() override;
  /// The ISE project file's ten lines.
  std::vector<AnsiString> ProjectFileLines();

protected:
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
};

// Changes only how the stage is executed. The name of the constraints file it leaves behind comes
// from MappedConstraintParameters in the base class, where later stages can reach it too, so both
// must agree on that name.
class TFlowStage_Xilinx_Map : public TFlowStage_Xilinx_Abstract {
  QW_CLASS(TFlowStage_Xilinx_Map, TFlowStage_Xilinx_Abstract)
public:
  explicit TFlowStage_Xilinx_Map(ITesselDriver* ATesselDriver);

protected:
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
};

// Only the constraint words differ from the base class; the run itself is the inherited one.
class TFlowStage_Xilinx_PlaceAndRoute : public TFlowStage_Xilinx_Abstract {
  QW_CLASS(TFlowStage_Xilinx_PlaceAndRoute, TFlowStage_Xilinx_Abstract)
public:
  explicit TFlowStage_Xilinx_PlaceAndRoute(ITesselDriver* ATesselDriver);
  AnsiString ConstraintParameters() override;
};

// Besides its own run, this stage overrides two node hooks, so whether it can run and how it
// reacts to a changed project are decided here and not by the vendor-process defaults.
class TFlowStage_Xilinx_Trace : public TFlowStage_Xilinx_Abstract {
  QW_CLASS(TFlowStage_Xilinx_Trace, TFlowStage_Xilinx_Abstract)
public:
  explicit TFlowStage_Xilinx_Trace(ITesselDriver* ATesselDriver);
  AnsiString ConstraintParameters() override;

protected:
  bool NodeCanRun() override;
  void NodeProjectChanged(const AnsiString& Path) override;
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
};

// Replaces OutputFile, so the output name does not simply follow from the extension given to the
// constructor.
class TFlowStage_Xilinx_GenerateProgrammingFile : public TFlowStage_Xilinx_Abstract {
  QW_CLASS(TFlowStage_Xilinx_GenerateProgrammingFile, TFlowStage_Xilinx_Abstract)
public:
  explicit TFlowStage_Xilinx_GenerateProgrammingFile(ITesselDriver* ATesselDriver);
  AnsiString OutputFile() override;

protected:
  // Not the same member as the inherited FOutputOverrideExt, which is also in scope here. Mixing
  // up the two compiles without complaint.
  AnsiString FOutputOverride;
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
};

// Overrides more of the node hooks than the other stages, including NodeUpdateFlowState, which no
// other class here touches. A change to the base handling of flow state must therefore be checked
// against this class separately.
class TFlowStage_Xilinx_GeneratePromFile : public TFlowStage_Xilinx_Abstract {
  QW_CLASS(TFlowStage_Xilinx_GeneratePromFile, TFlowStage_Xilinx_Abstract)
public:
  explicit TFlowStage_Xilinx_GeneratePromFile(ITesselDriver* ATesselDriver);
  AnsiString OutputFile() override;

protected:
  bool PromSizeStored();
  bool NodeCanRun() override;
  bool NodeUpdateFlowState() override;
  void NodeProjectChanged(const AnsiString& Path) override;
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
};

// Has nothing but a constructor, so it behaves as the base class does with the strings passed
// there.
class TFlowStage_Xilinx_Fit : public TFlowStage_Xilinx_Abstract {
  QW_CLASS(TFlowStage_Xilinx_Fit, TFlowStage_Xilinx_Abstract)
public:
  explicit TFlowStage_Xilinx_Fit(ITesselDriver* ATesselDriver);
};

// Supplies its options file name by overriding a method, whereas the SVF stage below receives one
// as a constructor argument.
class TFlowStage_Xilinx_MakeJedec : public TFlowStage_Xilinx_Abstract {
  QW_CLASS(TFlowStage_Xilinx_MakeJedec, TFlowStage_Xilinx_Abstract)
public:
  explicit TFlowStage_Xilinx_MakeJedec(ITesselDriver* ATesselDriver);
  AnsiString DefaultOptionsFileName() override;
};

// Serves as a stage of its own and as the base of the two SVF variants below, which reuse it with
// other constructor arguments.
class TFlowStage_Xilinx_GenerateSerialVectorFile : public TFlowStage_Xilinx_Abstract {
  QW_CLASS(TFlowStage_Xilinx_GenerateSerialVectorFile, TFlowStage_Xilinx_Abstract)
public:
  // Given only a driver, the stage reads a ".JED" file and uses the default SVF options. Since the
  // other two parameters have defaults, explicit is what stops a bare driver pointer from
  // converting silently into a stage.
  explicit TFlowStage_Xilinx_GenerateSerialVectorFile(ITesselDriver* ATesselDriver, std::string_view AInputExt = ".JED",
                                                      std::string_view AOptionsFile = "DefaultOptions_Xilinx_SVF.xml");
};

// The constructor takes just the driver, so the input extension and the options file are settled
// inside the class and callers cannot vary them.
class TFlowStage_Xilinx_McsToSVF : public TFlowStage_Xilinx_GenerateSerialVectorFile {
  QW_CLASS(TFlowStage_Xilinx_McsToSVF, TFlowStage_Xilinx_GenerateSerialVectorFile)
public:
  explicit TFlowStage_Xilinx_McsToSVF(ITesselDriver* ATesselDriver);
  // Returns a counted reference, so the caller deletes nothing. The public constructor remains a
  // separate way to make the stage and does not pass through this factory.
  static ComPtr<TFlowStage_Xilinx_McsToSVF> CreateWithOptions(ITesselDriver* ATesselDriver);
};

// A sibling of the MCS variant, not derived from it: a change to one does not carry over to the
// other.
class TFlowStage_Xilinx_MakeEraseSVF : public TFlowStage_Xilinx_GenerateSerialVectorFile {
  QW_CLASS(TFlowStage_Xilinx_MakeEraseSVF, TFlowStage_Xilinx_GenerateSerialVectorFile)
public:
  explicit TFlowStage_Xilinx_MakeEraseSVF(ITesselDriver* ATesselDriver);
  static ComPtr<TFlowStage_Xilinx_MakeEraseSVF> CreateWithOptions(ITesselDriver* ATesselDriver);
};

// Needs only the driver. It shares no Xilinx-specific base with the CPLD category, so a change
// meant for both flows has to be made in both or in the stages they use.
class TProcessFlow_XilinxFPGA : public TProcessFlowCategory {
  QW_CLASS(TProcessFlow_XilinxFPGA, TProcessFlowCategory)
public:
  explicit TProcessFlow_XilinxFPGA(ITesselDriver* ATesselDriver);
};

class TProcessFlow_XilinxCPLD : public TProcessFlowCategory {
  QW_CLASS(TProcessFlow_XilinxCPLD, TProcessFlowCategory)
public:
  explicit TProcessFlow_XilinxCPLD(ITesselDriver* ATesselDriver);
};

}  // namespace qw
