// The Altera flows for scripts: the device routines over a JTAG channel, the flow and stage
// classes and the tools' constants.
#include "bindings/Binding.h"
#include "bindings/Dependents.h"
#include "bindings/FlowBinding.h"
#include "bindings/HostUnits.h"
#include "softdevices/AlteraFPGA.h"
#include "fpga/FPGAOptions.h"
#include "fpga/AlteraFPGA.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

using namespace bind;
using namespace bind::flow;

// Adapter between the script heading and Altera_ReplaceLine. The options object is the one
// argument that needs converting, as a script passes it in a Variant; the rest go through
// unchanged. It is registered under the native routine's name, so scripts never see the name
// ReplaceLineOf. ALine is only a view of the caller's text and must not be kept after the call.
AnsiString ReplaceLineOf(std::string_view ALine, const Variant& Options, RT_Workspace::IProject* Project,
                         RT_SoftDevices::IDeviceInformation* DeviceInfo, Boolean EnablePLDFlow) {
  // The pointer form of dynamic_cast gives null for an object of another class instead of
  // throwing. Altera_ReplaceLine therefore receives null both for a wrong object and for no
  // object, and cannot tell the two apart.
  return Altera_ReplaceLine(ALine, dynamic_cast<TFPGAOptions*>(ScriptVariantToObject(Options)), Project, DeviceInfo,
                            EnablePLDFlow);
}

// The device routines have no owner class, so RegisterEntry passes a null owner for them and
// scripts call them by bare name. Stages built from a driver alone share DriverConstructor; the
// make-script and QuartusTan stages need a second argument and have lambdas of their own.
// TFlowStage_Altera_Abstract is registered as a class but gets no Create line here. Classes are
// sorted by name before registration, so a new Class line may go anywhere in the table.
// eCommercial and eIndustrial take the literal numbers 0 and 1 written here.
const TEntry cEntries[] = {
    HostRoutine<&CycloneStratix_ReadUserCode>("CycloneStratix_ReadUserCode",
                                              "function(JtagChannel: IJTagChannel; JTagIndex: Integer): Cardinal"),
    HostRoutine<&CycloneStratix_GetDeviceState>(
        "CycloneStratix_GetDeviceState",
        "function(BaseName: string; JtagChannel: IJTagChannel; JTagIndex: Integer): TDeviceState"),
    HostRoutine<&CycloneStratix_ResetDevice>(
        "CycloneStratix_ResetDevice", "function(BaseName: string; JtagChannel: IJTagChannel; JTagIndex: Integer): Boolean"),
    HostRoutine<&CycloneStratix_Program>("CycloneStratix_Program",
                                         "function(TesselDriver: ITesselDriver; Filename: string; JtagChannel: "
                                         "IJTagChannel; JTagIndex: Integer): Integer"),
    HostRoutine<&MAX_ReadUserCode>("MAX_ReadUserCode", "function(JtagChannel: IJTagChannel; JTagIndex: Integer): Cardinal"),
    HostRoutine<&MAX_ResetDevice>("MAX_ResetDevice", "function(TesselDriver: ITesselDriver; BaseName: string; "
                                                     "JtagChannel: IJTagChannel; JTagIndex: Integer): Boolean"),
    HostRoutine<&MAX2_ResetDevice>("MAX2_ResetDevice", "function(TesselDriver: ITesselDriver; BaseName: string; "
                                                       "JtagChannel: IJTagChannel; JTagIndex: Integer): Boolean"),
    HostRoutine<&MAX_Program>("MAX_Program", "function(TesselDriver: ITesselDriver; Filename: string; JtagChannel: "
                                             "IJTagChannel; JTagIndex: Integer): Integer"),
    HostRoutine<&MAX2_Program>("MAX2_Program", "function(TesselDriver: ITesselDriver; Filename: string; JtagChannel: "
                                               "IJTagChannel; JTagIndex: Integer): Integer"),
    HostRoutine<&HasAlteraVersion>("HasAlteraVersion",
                                   "function(CurrentVersion: string; TemplateVersion: string): Boolean"),
    HostRoutine<&ReplaceLineOf>("Altera_ReplaceLine",
                                "function(ALine: string; Options: TFPGAOptions; Project: IProject; DeviceInfo: "
                                "IDeviceInformation; EnablePLDFlow: Boolean): string"),

    DriverConstructor<TFlowStage_Altera_GeneratePofFile>(),
    HostConstructor<TFlowStage_Altera_MakeScriptFile, +[](const Variant& ADriver, Boolean PLDFlow) {
      // PLDFlow reaches the stage only through this constructor call, as no property for it is
      // registered in this table. A script has to choose the flow when it creates the stage.
      return NewNode(new TFlowStage_Altera_MakeScriptFile(Driver(ADriver).Get(), PLDFlow));
    }>("Create", "constructor(ATesselDriver: ITesselDriver; APLDFlow: Boolean)"),
    DriverConstructor<TFlowStage_Altera_QuartusAsm>(),
    DriverConstructor<TFlowStage_Altera_QuartusFit>(),
    DriverConstructor<TFlowStage_Altera_QuartusMap>(),
    DriverConstructor<TFlowStage_Altera_QuartusSVF>(),
    HostConstructor<TFlowStage_Altera_QuartusTan, +[](const Variant& ADriver, const Variant& MakeScriptFile) {
      // Stage is null when the argument is not a make-script stage, and the constructor then gets
      // that null. The static type matters as well: the constructor and MadeAround both receive
      // this exact pointer type.
      auto* Stage = dynamic_cast<TFlowStage_Altera_MakeScriptFile*>(ScriptVariantToObject(MakeScriptFile));
      // The new stage is built around another one that a script holds separately. MadeAround gets
      // both objects and the MakeScriptFileFreed member, so that the new stage can be told when
      // the other goes. This happens before NewNode wraps the result, so the link is in place by
      // the time the script holds the stage.
      return NewNode(MadeAround<&TFlowStage_Altera_QuartusTan::MakeScriptFileFreed>(
          new TFlowStage_Altera_QuartusTan(Driver(ADriver).Get(), Stage), Stage));
    }>("Create", "constructor(ATesselDriver: ITesselDriver; MakeScriptFile_Stage: TFlowStage_Altera_MakeScriptFile)"),
    DriverConstructor<TProcessFlow_AlteraCPLD>(),
    DriverConstructor<TProcessFlow_AlteraFPGA>(),

    Class<TFlowStage_Altera_Abstract>(),
    Class<TFlowStage_Altera_GeneratePofFile>(),
    Class<TFlowStage_Altera_MakeScriptFile>(),
    Class<TFlowStage_Altera_QuartusAsm>(),
    Class<TFlowStage_Altera_QuartusFit>(),
    Class<TFlowStage_Altera_QuartusMap>(),
    Class<TFlowStage_Altera_QuartusSVF>(),
    Class<TFlowStage_Altera_QuartusTan>(),
    Class<TProcessFlow_AlteraCPLD>(),
    Class<TProcessFlow_AlteraFPGA>(),

    TextConstant("cAlteraProgram_RunScript", cAlteraProgram_RunScript),
    TextConstant("cAlteraProgram_GenerateProgrammingFile", cAlteraProgram_GenerateProgrammingFile),
    TextConstant("cAlteraProgram_GenerateSVF", cAlteraProgram_GenerateSVF),
    TextConstant("cAlteraProgram_QuartusMap", cAlteraProgram_QuartusMap),
    TextConstant("cAlteraProgram_QuartusFit", cAlteraProgram_QuartusFit),
    TextConstant("cAlteraProgram_QuartusTan", cAlteraProgram_QuartusTan),
    TextConstant("cAlteraProgram_QuartusSta", cAlteraProgram_QuartusSta),
    TextConstant("cAlteraProgram_QuartusAsm", cAlteraProgram_QuartusAsm),
    TextConstant("cOptionName_ConfigurationDevice", cOptionName_ConfigurationDevice),
    TextConstant("cOptionName_ConfigurationScheme", cOptionName_ConfigurationScheme),
    TextConstant("cOptionName_SkipTimingAnalysis", cOptionName_SkipTimingAnalysis),
    TextConstant("cAlteraSoftwareVersion_3x", cAlteraSoftwareVersion_3x),
    TextConstant("cAlteraSoftwareVersion_4x", cAlteraSoftwareVersion_4x),
    TextConstant("cAlteraSoftwareVersion_5x", cAlteraSoftwareVersion_5x),
    TextConstant("cAlteraSoftwareVersion_6x", cAlteraSoftwareVersion_6x),
    Constant("eCommercial", 0),
    Constant("eIndustrial", 1),
};

// Must stay below cEntries: within one file, namespace-scope objects are initialised in the order
// they are written. The table's length comes from the array itself, so added lines need no count
// changed.
const bind::TUnit cUnit{"Rt_AlteraFPGA_imp", cEntries};

}  // namespace

// Hands out the one unit object by reference; RegisterUnit reads its entries and leaves them
// unchanged.
const bind::TUnit& Rt_AlteraFPGA_imp() { return cUnit; }

}  // namespace qw
