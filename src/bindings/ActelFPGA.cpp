// The Actel flows for scripts: the flow and stage classes, the stages' virtual steps, the script
// file and designer path the flows keep, and the design steps, stage names and template texts.
#include "bindings/Binding.h"
#include "bindings/FlowBinding.h"
#include "bindings/HostUnits.h"
#include "fpga/ActelFPGA.h"

namespace qw {

namespace {

using namespace bind;
using namespace bind::flow;

// The stage's script file is kept for its descendants; scripts read and write it as a field.
struct TActelStageFields : TFlowStage_ACTEL_VendorProcess {
  using TFlowStage_ACTEL_VendorProcess::FTCLScriptFileName;
};

// Builds a stage of class C from the three values a script passes to Create. It serves the stage
// classes whose constructors take a driver, a path and an output extension in that order;
// TFlowStage_ACTEL_VendorProcess takes a longer list and has its own lambda in the table.
template <class C>
Variant MakeStage(const Variant& ADriver, const AnsiString& APath, const AnsiString& OutputExt) {
  // Get gives a plain pointer, taken and used within one expression, so a temporary returned by
  // Driver lives until the stage is built and NewNode has returned. Splitting the line would need
  // a named variable for that temporary.
  return NewNode(new C(Driver(ADriver).Get(), APath, OutputExt));
}
// Makes the table line that ties C to its own MakeStage instance. The function's address is a
// template argument, so a class without a matching constructor fails at compile time, not when a
// script calls Create.
template <class C>
constexpr TEntry StageConstructor() {
  return HostConstructor<C, &MakeStage<C>>(
      "Create", "constructor(ATesselDriver: ITesselDriver; const APath: string; OutputExt: string)");
}

// Getter for the DesignerPath property. The two flow classes registered with it each offer an
// FDesignerPath member, and the template needs nothing else from them. The text is returned by
// value, so changing the result leaves the flow as it was.
template <class C>
AnsiString DesignerPathOf(C* Flow) {
  return Flow->FDesignerPath;
}
// Stores the path exactly as given, with no check that it exists. The FDesignerPath field lines
// reach the same member, so a write through either script name is seen through the other.
template <class C>
void SetDesignerPath(C* Flow, const AnsiString& Path) {
  Flow->FDesignerPath = Path;
}

// RegisterUnit walks this table once per kind, not from top to bottom. Methods and properties are
// then stably sorted by class name, so PostProcess still comes before StagePostProcess within its
// class. Each heading must list its parameters in the order of the C++ function. The script file
// field is named through TActelStageFields for access only: the using-declaration still yields a
// pointer to a member of TFlowStage_ACTEL_VendorProcess, so it works on any such stage.
const TEntry cEntries[] = {
    HostRoutine<&CopyCoreMP7File>("CopyCoreMP7File",
                                  "function(ATargetFolder: string; AFamilyName: string; ABaseName: string): string"),

    StageConstructor<TFlowStage_ACTEL_CreateSTAPLFile>(),
    StageConstructor<TFlowStage_ACTEL_FitDesign>(),
    StageConstructor<TFlowStage_ACTEL_MapDesign>(),
    StageConstructor<TFlowStage_ACTEL_TimingRpt>(),
    StageConstructor<TFlowStage_ACTEL_TranslateDesign>(),
    // A stage made by a script runs the tool it names from its first design step on.
    HostConstructor<TFlowStage_ACTEL_VendorProcess,
                    +[](const AnsiString& InputExt, const AnsiString& OutputExt, const AnsiString& ReportExts,
                        const AnsiString& Name, const AnsiString& Caption, const AnsiString& Descr,
                        const AnsiString& AppName, const AnsiString& AppPath, const Variant& ADriver) {
                      // The script supplies nine of the thirteen constructor arguments; the last
                      // four are fixed here, with eSETUP_DESIGN given for both step arguments.
                      // Eight of the nine are strings, so swapping two of them would still
                      // compile. The driver comes last in this heading, but first in the other
                      // stages' headings.
                      return NewNode(new TFlowStage_ACTEL_VendorProcess(InputExt, OutputExt, ReportExts, Name, Caption,
                                                                        Descr, AppName, AppPath, Driver(ADriver).Get(),
                                                                        "", "", eSETUP_DESIGN, eSETUP_DESIGN));
                    }>("Create",
                       "constructor(AInputExt: string; AOutputExt: string; AReportExts: string; AName: string; "
                       "ACaption: string; ADescription: string; AnApplicationName: string; AnApplicationPath: string; "
                       "ADriver: ITesselDriver)"),
    DriverConstructor<TProcessFlow_ACTEL_ProASICPlus>(),
    DriverConstructor<TProcessFlow_ACTELCPLD>(),
    DriverConstructor<TProcessFlow_ACTELFPGA>(),

    Method<TFlowStage_ACTEL_VendorProcess, &TFlowStage_ACTEL_VendorProcess::PostProcess>("PostProcess",
                                                                                         "function: Boolean"),
    Method<TFlowStage_ACTEL_VendorProcess, &TFlowStage_ACTEL_VendorProcess::StagePostProcess>("StagePostProcess",
                                                                                              "function: Boolean"),
    Method<TFlowStage_ACTEL_VendorProcess, &TFlowStage_ACTEL_VendorProcess::ACTELInputFile>("ACTELInputFile",
                                                                                            "function: string"),
    Method<TFlowStage_ACTEL_VendorProcess, &TFlowStage_ACTEL_VendorProcess::ACTELOutputFile>("ACTELOutputFile",
                                                                                             "function: string"),

    Class<TFlowStage_ACTEL_CreateSTAPLFile>(),
    Class<TFlowStage_ACTEL_FitDesign>(),
    Class<TFlowStage_ACTEL_MapDesign>(),
    Class<TFlowStage_ACTEL_TimingRpt>(),
    Class<TFlowStage_ACTEL_TranslateDesign>(),
    Class<TFlowStage_ACTEL_VendorProcess>(),
    Class<TProcessFlow_ACTEL_ProASICPlus>(),
    Class<TProcessFlow_ACTELCPLD>(),
    Class<TProcessFlow_ACTELFPGA>(),

    Constant("eSETUP_DESIGN", eSETUP_DESIGN),
    Constant("eDEVICE_SELECTION", eDEVICE_SELECTION),
    Constant("eNETLIST_IMPORT", eNETLIST_IMPORT),
    Constant("eCOMPILE", eCOMPILE),
    Constant("eLAYOUT", eLAYOUT),
    Constant("eBACKANNOTATE", eBACKANNOTATE),
    Constant("ePROGRAMMING_FILE", ePROGRAMMING_FILE),
    TextConstant("cACTELProgram_Designer", cACTELProgram_Designer),
    TextConstant("cACTELProgram_DatGen", cACTELProgram_DatGen),
    TextConstant("cCreateDesignStageName", cCreateDesignStageName),
    TextConstant("cMapDesignStageName", cMapDesignStageName),
    TextConstant("cFitDesignStageName", cFitDesignStageName),
    TextConstant("cCreateTimmingRPTStageName", cCreateTimmingRPTStageName),
    TextConstant("cCreateSTAPLStageName", cCreateSTAPLStageName),
    TextConstant("cProgramDeviceStageName", cProgramDeviceStageName),
    TextConstant("cACTELDesignerDBExt", cACTELDesignerDBExt),
    TextConstant("CRLF", CRLF),
    TextConstant("TAB", TAB),
    TextConstant("cEDIFUpdaterDllName", cEDIFUpdaterDllName),
    TextConstant("cSTAPLTemplateName", cSTAPLTemplateName),
    TextConstant("cFROMSTAPLTemplateName", cFROMSTAPLTemplateName),
    TextConstant("cReplaceFrequency", cReplaceFrequency),
    TextConstant("cReplaceUseRCK", cReplaceUseRCK),
    TextConstant("cReplacePREIR", cReplacePREIR),
    TextConstant("cReplacePOSTIR", cReplacePOSTIR),
    TextConstant("cReplacePREDR", cReplacePREDR),
    TextConstant("cReplacePOSTDR", cReplacePOSTDR),
    TextConstant("cFrequency", cFrequency),
    TextConstant("cUseRCK", cUseRCK),

    Field<TFlowStage_ACTEL_VendorProcess, &TActelStageFields::FTCLScriptFileName>("FTCLScriptFileName", "string"),
    Field<TProcessFlow_ACTEL_ProASICPlus, &TProcessFlow_ACTEL_ProASICPlus::FDesignerPath>("FDesignerPath", "string"),
    Field<TProcessFlow_ACTELFPGA, &TProcessFlow_ACTELFPGA::FDesignerPath>("FDesignerPath", "string"),

    Property<TProcessFlow_ACTEL_ProASICPlus, &DesignerPathOf<TProcessFlow_ACTEL_ProASICPlus>,
             &SetDesignerPath<TProcessFlow_ACTEL_ProASICPlus>>("DesignerPath", "TDynamicString"),
    Property<TProcessFlow_ACTELFPGA, &DesignerPathOf<TProcessFlow_ACTELFPGA>, &SetDesignerPath<TProcessFlow_ACTELFPGA>>(
        "DesignerPath", "TDynamicString"),
};

const bind::TUnit cUnit{"Rt_ActelFPGA_imp", cEntries};

}  // namespace

// The unit sits in the unnamed namespace, so other files reach it through this function. The
// reference stays valid until the program's static objects are destroyed.
const bind::TUnit& Rt_ActelFPGA_imp() { return cUnit; }

}  // namespace qw
