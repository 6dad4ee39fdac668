// The Quartus flows: an FPGA category (project script, map, fit, timing analysis, raw bit file)
// and a CPLD category (the same ending in a POF and an SVF file). The stages after the first work
// on the Quartus project and skip their run when the project is synthesized by Quartus itself.
#pragma once

#include "fpga/AbstractFPGA.h"
#include "fpga/FlowReports.h"

namespace qw {

namespace RT_Workspace {
struct IProject;
}

inline constexpr const char* cAlteraProgram_RunScript = "Quartus_sh";
inline constexpr const char* cAlteraProgram_GenerateProgrammingFile = "Quartus_cmd";
inline constexpr const char* cAlteraProgram_GenerateSVF = "Quartus_Cpf";
inline constexpr const char* cAlteraProgram_QuartusMap = "Quartus_Map";
inline constexpr const char* cAlteraProgram_QuartusFit = "Quartus_Fit";
inline constexpr const char* cAlteraProgram_QuartusTan = "Quartus_Tan";
inline constexpr const char* cAlteraProgram_QuartusSta = "Quartus_Sta";
inline constexpr const char* cAlteraProgram_QuartusAsm = "Quartus_Asm";
inline constexpr const char* cOptionName_ConfigurationDevice = "Configuration Device";
inline constexpr const char* cOptionName_ConfigurationScheme = "Configuration Scheme";
inline constexpr const char* cOptionName_SkipTimingAnalysis = "Skip Timing Analysis";
inline constexpr const char* cAlteraSoftwareVersion_3x = "3";
inline constexpr const char* cAlteraSoftwareVersion_4x = "4.";
inline constexpr const char* cAlteraSoftwareVersion_5x = "5.";
inline constexpr const char* cAlteraSoftwareVersion_6x = "6.";

bool HasAlteraVersion(std::string_view CurrentVersion, std::string_view TemplateVersion);

/// Replaces the Quartus placeholders of a line (no placeholder reads an option of Options). The
/// values are quoted for Target; a value as it is by default. Without a project the project name
/// is DefaultProjectName and the user code "FFFFFFFF"; without a family record the flags take
/// their defaults.
AnsiString Altera_ReplaceLine(std::string_view ALine, TFPGAOptions* Options, RT_Workspace::IProject* Project,
                              RT_SoftDevices::IDeviceInformation* DeviceInfo, bool EnablePLDFlow,
                              TLineTarget Target = ltFileName, std::string_view DefaultProjectName = {});

TSummaryLines ParseAlteraResourceReport(const std::vector<AnsiString>& Lines);
TSummaryLines ParseAlteraTimingReport(const std::vector<AnsiString>& Lines);
TSummaryLines ParseAlteraTimeQuestReport(const std::vector<AnsiString>& Lines);

class TFlowStage_Altera_Abstract : public TFlowStage_VendorProcess {
  QW_CLASS(TFlowStage_Altera_Abstract, TFlowStage_VendorProcess)
public:
  TFlowStage_Altera_Abstract(std::string_view AInputExt, std::string_view AOutputExt, std::string_view AReportExts,
                             std::string_view AName, std::string_view ACaption, std::string_view ADescription,
                             std::string_view AnApplicationName, ITesselDriver* ADriver, bool ReadVersion = true);
  AnsiString ReplaceLine(const AnsiString& ALine, TLineTarget Target) override;
  /// Whether the project is synthesized by Quartus itself (never without a project).
  bool UsesQuartusSynthesizer();
  bool OldRelease() const;
  const AnsiString& QuartusVersion() const { return FQuartusVersion; }

protected:
  AnsiString FQuartusVersion;
  bool FPLDFlow = false;
};

class TFlowStage_Altera_MakeScriptFile : public TFlowStage_Altera_Abstract {
  QW_CLASS(TFlowStage_Altera_MakeScriptFile, TFlowStage_Altera_Abstract)
public:
  TFlowStage_Altera_MakeScriptFile(ITesselDriver* ATesselDriver, bool APLDFlow);
  AnsiString ConstraintsFile_Merged() override;

protected:
  AnsiString FProjectExtension;
  AnsiString NodeInputDescription() override { return {}; }
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
};

class TFlowStage_Altera_QuartusMap : public TFlowStage_Altera_Abstract {
  QW_CLASS(TFlowStage_Altera_QuartusMap, TFlowStage_Altera_Abstract)
public:
  explicit TFlowStage_Altera_QuartusMap(ITesselDriver* ATesselDriver);
  AnsiString Parameters() override;

protected:
  AnsiString FProjectExtension;
  bool NodeUpdateFlowState() override;
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
};

class TFlowStage_Altera_QuartusFit : public TFlowStage_Altera_Abstract {
  QW_CLASS(TFlowStage_Altera_QuartusFit, TFlowStage_Altera_Abstract)
public:
  explicit TFlowStage_Altera_QuartusFit(ITesselDriver* ATesselDriver);
  AnsiString Parameters() override;

protected:
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
};

class TFlowStage_Altera_QuartusTan : public TFlowStage_Altera_Abstract {
  QW_CLASS(TFlowStage_Altera_QuartusTan, TFlowStage_Altera_Abstract)
public:
  TFlowStage_Altera_QuartusTan(ITesselDriver* ATesselDriver, TFlowStage_Altera_MakeScriptFile* MakeScriptFile_Stage);
  /// The script file stage has been freed (a stage a script made for it): its options are gone
  /// from then on.
  void MakeScriptFileFreed() { FMakeScriptFileStage = nullptr; }
  AnsiString Parameters() override;
  bool UsesTimeQuest();

protected:
  TFlowStage_Altera_MakeScriptFile* FMakeScriptFileStage;
  bool NodeCanRun() override;
  void NodeProjectChanged(const AnsiString& Path) override;
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
};

class TFlowStage_Altera_QuartusAsm : public TFlowStage_Altera_Abstract {
  QW_CLASS(TFlowStage_Altera_QuartusAsm, TFlowStage_Altera_Abstract)
public:
  explicit TFlowStage_Altera_QuartusAsm(ITesselDriver* ATesselDriver);
  AnsiString Parameters() override;
};

class TFlowStage_Altera_QuartusSVF : public TFlowStage_Altera_Abstract {
  QW_CLASS(TFlowStage_Altera_QuartusSVF, TFlowStage_Altera_Abstract)
public:
  explicit TFlowStage_Altera_QuartusSVF(ITesselDriver* ATesselDriver);
  AnsiString Parameters() override;

protected:
  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
  bool ConvertToSVF();
};

class TFlowStage_Altera_GeneratePofFile : public TFlowStage_Altera_Abstract {
  QW_CLASS(TFlowStage_Altera_GeneratePofFile, TFlowStage_Altera_Abstract)
public:
  explicit TFlowStage_Altera_GeneratePofFile(ITesselDriver* ATesselDriver);
  AnsiString Parameters() override;
};

class TProcessFlow_AlteraFPGA : public TProcessFlowCategory {
  QW_CLASS(TProcessFlow_AlteraFPGA, TProcessFlowCategory)
public:
  explicit TProcessFlow_AlteraFPGA(ITesselDriver* ATesselDriver);
};

class TProcessFlow_AlteraCPLD : public TProcessFlowCategory {
  QW_CLASS(TProcessFlow_AlteraCPLD, TProcessFlowCategory)
public:
  explicit TProcessFlow_AlteraCPLD(ITesselDriver* ATesselDriver);
};

}  // namespace qw
