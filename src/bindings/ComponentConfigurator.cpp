// The host's component configurators for scripts: the configurator manager and the configurator
// interfaces, the two routines, and the names of the system parameters and of the configurators.
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/DeviceLibraryUnits.h"
#include "softdevices/RT_ComponentConfigurator.bind.h"
#include "softdevices/SoftDeviceProcs.h"

namespace qw {

namespace {

using namespace bind;

// Each line ties a script name to a host function or to a text. The quoted heading is the script's
// side of the signature and has to agree with the C++ function in the template argument, since
// nothing in the table compares the two. A constant's name and its text are separate:
// cSysParamName_VHDLConfiguration gives "Configuration" and cConfiguratorName_AndSimple gives
// "AND000S", so the text cannot be worked out from the name.
const TEntry cEntries[] = {
    HostRoutine<&GetConfiguratorManager>("GetConfiguratorManager", "function: IConfiguratorManager"),
    HostRoutine<&IsControlledInstrumentConfigurator>("IsControlledInstrumentConfigurator",
                                                     "function(const AConfiguratorName: WideString): Boolean"),
    TextConstant("cSysParamName_ConfiguratorName", "ConfiguratorName"),
    TextConstant("cSysParamName_Designator", "Designator"),
    TextConstant("cSysParamName_DeviceFamily", "DeviceFamily"),
    TextConstant("cSysParamName_DeviceName", "DeviceName"),
    TextConstant("cSysParamName_DocumentPath", "DocumentPath"),
    TextConstant("cSysParamName_ProjectPath", "ProjectPath"),
    TextConstant("cSysParamName_SubProjectPath", "SubProjectPath"),
    TextConstant("cSysParamName_Vendor", "Vendor"),
    TextConstant("cSysParamName_Version", "Version"),
    TextConstant("cSysParamName_VHDLConfiguration", "Configuration"),
    TextConstant("cConfiguratorName_AndSimple", "AND000S"),
    TextConstant("cConfiguratorName_BusJoiner", "J000S_000B"),
    TextConstant("cConfiguratorName_BusSplitter", "J000B_000S"),
    TextConstant("cConfiguratorName_FPGA_MCU32", "FPGA_MCU32"),
    TextConstant("cConfiguratorName_WB_MEM_CTRL", "WB_MEM_CTRL"),
    TextConstant("cConfiguratorName_SineWaveTable", "SINE000W_000H"),
    TextConstant("cConfiguratorName_WB_Intercon", "WB_INTERCON"),
    TextConstant("cConfiguratorName_WB_DualMaster", "WB_DUALMASTER"),
    TextConstant("cConfiguratorName_WB_MultiMaster", "WB_MULTIMASTER"),
    TextConstant("cConfiguratorName_WB_MultiMasterTamble", "WB_MULTIMASTER_TAMBLE"),
    TextConstant("cConfiguratorName_WB_PRTIO", "WB_PRTIO"),
    TextConstant("cConfiguratorName_WB_USB", "WB_USB"),
    TextConstant("cConfiguratorName_LogicPrims", "LogicPrims"),
    TextConstant("cConfiguratorName_FIRFilter", "FIR_FILTER"),
    TextConstant("cConfiguratorName_LogicAnalyser", "LogicAnalyser"),
    TextConstant("cConfiguratorName_WB_ASP", "WB_ASP"),
    TextConstant("cConfiguratorName_WB_VGA", "WB_VGA"),
    TextConstant("cConfiguratorName_TambleConnector", "TambleConnector"),
    TextConstant("cConfiguratorName_TambleDualConnector", "TambleDualConnector"),
    TextConstant("cConfiguratorName_DigitalIO", "DIGITAL_IO"),
    TextConstant("cConfiguratorName_DigitalIO_Application", "DIGITAL_IO_APPLICATION"),
    TextConstant("cConfiguratorName_CrossPointSwitch", "CrossPointSwitch"),
    TextConstant("cConfiguratorName_AB_SYSTEM", "AB_SYSTEM"),
    TextConstant("cConfiguratorName_WB_BOOTLOADER", "WB_BOOTLOADER"),
    TextConstant("cConfiguratorName_WB_Interface", "WB_INTERFACE"),
    TextConstant("cConfiguratorName_CustomInstrument", "CUSTOM_INSTRUMENT"),
    TextConstant("cConfiguratorName_Gate", "GENERIC_GATE"),
    TextConstant("cConfiguratorName_Bus_JS", "GENERIC_BUS_JS"),
    TextConstant("cConfiguratorName_Buffer", "GENERIC_BUFFER"),
    TextConstant("cConfiguratorName_Register", "GENERIC_REGISTER"),
    TextConstant("cConfiguratorName_WB_SPI", "WB_SPI"),
    TextConstant("cConfiguratorName_Fifo", "GENERIC_FIFO"),
    TextConstant("cConfiguratorName_Memory", "GENERIC_MEMORY"),
    TextConstant("cConfiguratorName_Multiplexer", "GENERIC_MULTIPLEXER"),
    TextConstant("cConfiguratorName_Counter", "GENERIC_COUNTER"),
    TextConstant("cConfiguratorName_Comparator", "GENERIC_COMPARATOR"),
    TextConstant("cConfiguratorName_Adder", "GENERIC_ADDER"),
    TextConstant("cConfiguratorName_MemoryInstrument", "MEMORY_INSTRUMENT"),
    TextConstant("cConfiguratorName_WB_OWM_MultiBus", "WB_OWM_MultiBus"),
    TextConstant("cConfiguratorName_ClockManager", "GENERIC_CLOCKMANAGER"),
    TextConstant("cConfiguratorName_PWM", "GENERIC_PWM"),
    TextConstant("cConfiguratorName_LED_CTRL", "LED_CTRL"),
    TextConstant("cConfiguratorName_WB_LED_CTRL", "WB_LED_CTRL"),
};
// The unit is built from the whole array, so a line added to cEntries needs no count changed. The
// interfaces are not in it: they come from idl::Bind_RT_ComponentConfigurator and join it at
// registration.
const TUnit cUnit{"RT_ComponentConfigurator_imp", cEntries};

// True from the end of a registration until the finalizer runs; while it is true, another
// initialization does nothing.
bool Registered = false;

}  // namespace

// Hands out the declared half of the unit, the interfaces, without registering it, so the flag
// plays no part.
const TDeclaredUnit& RT_ComponentConfigurator_Declared() { return idl::Bind_RT_ComponentConfigurator; }
// The other half, the routines and constants: the same object whose address is passed on at
// registration.
const TUnit& RT_ComponentConfigurator_imp() { return cUnit; }

// Registers both halves once. The first call does the work and sets the flag, a second returns at
// the test, and the first call after the finalizer registers again.
void Initialize_RT_ComponentConfigurator_imp() {
  if (Registered) return;
  // The helper registers the declared interface types before cUnit, so a heading such as
  // GetConfiguratorManager's, which names an interface, comes after them; the interfaces' methods
  // and properties follow the unit.
  RegisterDeclaredUnitAround(idl::Bind_RT_ComponentConfigurator, &cUnit);
  // Set last, so an exception from the registration leaves it false and a later call starts over.
  Registered = true;
}

// Clears the flag and unregisters nothing itself. Finalize_DeviceLibraryUnits calls it too, and a
// second call changes nothing.
void Finalize_RT_ComponentConfigurator_imp() { Registered = false; }

}  // namespace qw
