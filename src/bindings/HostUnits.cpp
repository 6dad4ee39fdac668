#include "bindings/HostUnits.h"

#include <algorithm>
#include <iterator>

#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/DialogWindow.h"
#include "bindings/DeviceLibraryUnits.h"
#include "bindings/ScriptBindingUnits.h"
#include "bindings/Startup.h"
#include "bindings/controls/Units.h"
#include "base/Streams.h"
#include "base/TypInfo.h"
#include "script-engine/bridge/FirstUse.h"
#include "script-engine/bridge/Bridge.h"
#include "ui/HeadlessDialogs.h"

namespace qw {

namespace {

bool RegisteredWorkspace = false;
bool RegisteredClientProcs = false;
bool RegisteredVFSAPI = false;
bool RegisteredClientServer = false;
bool RegisteredParam = false;
bool RegisteredZip = false;
bool RegisteredDebugger = false;
bool RegisteredRtl = false;
bool RegisteredExternalForm = false;
bool RegisteredFileUtil = false;
bool RegisteredUtil = false;
bool RegisteredAbstractFPGA = false;
bool RegisteredAlteraFPGA = false;
bool RegisteredActelFPGA = false;

void RegisterOnce(bool& Done, const bind::TUnit& Unit) {
  if (Done) return;
  bind::RegisterUnit(Unit);
  Done = true;
}

/// Interfaces with their methods and properties first, then the generated routines, the unit's
/// own table and the declared constants.
void RegisterHostUnit(bool& Done, const bind::TDeclaredUnit& Declared, const bind::TUnit& Unit,
                      void (*Adapters)() = nullptr) {
  if (Done) return;
  bind::RegisterDeclaredInterfaces(Declared);
  if (Adapters) Adapters();
  bind::RegisterDeclaredRoutines(Declared);
  bind::RegisterUnit(Unit);
  bind::RegisterDeclaredConstants(Declared);
  Done = true;
}

}  // namespace

void Initialize_RT_Workspace_imp() {
  RegisterHostUnit(RegisteredWorkspace, RT_Workspace_Declared(), RT_Workspace_imp());
}

void Initialize_RT_ClientServerInterface_imp() {
  RegisterHostUnit(RegisteredClientServer, RT_ClientServerInterface_Declared(), RT_ClientServerInterface_imp(),
                   &RegisterClientServerAdapters);
}
void Initialize_ClientProcs_imp() {
  RegisterHostUnit(RegisteredClientProcs, ClientProcs_Declared(), ClientProcs_imp());
}
void Initialize_VFSAPI_imp() { RegisterHostUnit(RegisteredVFSAPI, VFSAPI_Declared(), VFSAPI_imp()); }

void Initialize_RT_Param_imp() { RegisterOnce(RegisteredParam, RT_Param_imp()); }
void Initialize_XCeedApi_imp() { RegisterOnce(RegisteredZip, XCeedApi_imp()); }

void Initialize_RT_Debugger_imp() { RegisterHostUnit(RegisteredDebugger, RT_Debugger_Declared(), RT_Debugger_imp()); }
void Initialize_rtl_imp() {
  if (RegisteredRtl) return;
  RegisterOnce(RegisteredRtl, rtl_imp());
  RegisterRtlInterfaceMethods();
}

void Initialize_Rt_AbstractFPGA_imp() { RegisterOnce(RegisteredAbstractFPGA, Rt_AbstractFPGA_imp()); }
void Initialize_Rt_AlteraFPGA_imp() { RegisterOnce(RegisteredAlteraFPGA, Rt_AlteraFPGA_imp()); }
void Initialize_Rt_ActelFPGA_imp() { RegisterOnce(RegisteredActelFPGA, Rt_ActelFPGA_imp()); }

void Initialize_ExternalForm_imp() { RegisterOnce(RegisteredExternalForm, ExternalForm_imp()); }

void Initialize_RT_Util_imp() {
  if (RegisteredUtil) return;
  RegisterOnce(RegisteredUtil, RT_Util_imp());
  RegisterEvent(TStreamProcType(), {TE(TStream::StaticClass())});
  RegisterRtUtilCharSets();
}

void Initialize_RT_FileUtil_imp() {
  if (RegisteredFileUtil) return;
  RegisterOnce(RegisteredFileUtil, RT_FileUtil_imp());
  RegisterEvent(TFileFunctionType(), {TE<AnsiString>(), BooleanTypeInfo()});
}

void Finalize_RT_AbstractOutput_imp();
void Finalize_Rt_Schematic_imp();
void Finalize_RT_PCB_imp();
void Finalize_RT_PCBProcs_imp();
void Finalize_pcbtypes_wrapper_imp();
void Finalize_Rt_TesselDevices_imp();
void Finalize_Rt_XilinxFPGA_imp();
void Finalize_Rt_VHDLSynthesis_imp();
void Finalize_Rt_VHDL_imp();
void Finalize_Rt_TesselPlinth_imp();
void Finalize_RT_Digital_IO_imp();
void Finalize_Instruments_imp();

void Finalize_HostBindings() {
  Finalize_XPControls_imp();
  Finalize_Rt_TesselDevices_imp();
  Finalize_Rt_XilinxFPGA_imp();
  Finalize_Rt_VHDLSynthesis_imp();
  Finalize_Rt_VHDL_imp();
  Finalize_Rt_TesselPlinth_imp();
  Finalize_RT_Digital_IO_imp();
  Finalize_DeviceLibraryUnits();
  Finalize_Instruments_imp();
  Finalize_RT_AbstractOutput_imp();
  Finalize_Rt_Schematic_imp();
  Finalize_RT_PCB_imp();
  Finalize_RT_PCBProcs_imp();
  Finalize_pcbtypes_wrapper_imp();
  RegisteredFileUtil = false;
  RegisteredUtil = false;
  RegisteredAbstractFPGA = RegisteredAlteraFPGA = RegisteredActelFPGA = false;
  RegisteredExternalForm = false;
  RegisteredDebugger = false;
  RegisteredRtl = false;
  RegisteredParam = false;
  RegisteredZip = false;
  RegisteredWorkspace = false;
  RegisteredClientProcs = false;
  RegisteredVFSAPI = false;
  RegisteredClientServer = false;
}

namespace {

// The class library's units in its own unit order (the first registration of a name is kept),
// then the host's programming interface.
constexpr void (*const ScriptBindingUnits[])() = {
    Initialize_win_imp,          Initialize_IniFiles_2007,   Initialize_Registry_2007,
    Initialize_Types_2007,       Initialize_Variants_2007,   Initialize_Classes_2007,
    Initialize_Contnrs_2007,     Initialize_Clipbrd_2007,    Initialize_DateUtils_2007,
    Initialize_Math_2007,        Initialize_System_2007,     Initialize_SysUtils_2007,
    Initialize_Controls_2007,    Initialize_ActnList_2007,   Initialize_ComCtrls_2007,
    Initialize_Buttons_2007,     Initialize_CheckLst_2007,   Initialize_ToolWin_2007,
    Initialize_TabNotBk_2007,    Initialize_Tabs_2007,       Initialize_Forms_2007,
    Initialize_Dialogs_2007,     Initialize_ExtDlgs_2007,
    Initialize_Messages_2007,    Initialize_Menus_2007,
    Initialize_dblookup_2007,
    Initialize_StdCtrls_2007,    Initialize_Mask_2007,       Initialize_Grids_2007,
    Initialize_ImgList_2007,     Initialize_ExtCtrls_2007,
    Initialize_StdActns_2007,    Initialize_MPlayer_2007,
    Initialize_OleCtnrs_2007,    Initialize_OleCtrls_2007,
    Initialize_Graphics_2007,    Initialize_Printers_2007,   Initialize_FileCtrl_2007,
    Initialize_DB_2007,          Initialize_DBActns_2007,    Initialize_DBCommon_2007,
    Initialize_DBClient_2007,    Initialize_Provider_2007,   Initialize_ADODB_2007,
    Initialize_SConnect_2007,
    Initialize_ObjBrkr_2007,
    Initialize_MidasCon_2007,
    Initialize_DBCtrls_2007,     Initialize_DBGrids_2007,
    // The control library's themed controls.
    Initialize_XPControls_imp,
    Initialize_RT_ClientServerInterface_imp,
    Initialize_RT_Workspace_imp, Initialize_ClientProcs_imp, Initialize_VFSAPI_imp,
    Initialize_RT_AbstractOutput_imp, Initialize_Rt_Schematic_imp,
    Initialize_RT_PCB_imp,       Initialize_RT_PCBProcs_imp, Initialize_pcbtypes_wrapper_imp,
    Initialize_RT_Util_imp,     Initialize_XCeedApi_imp,
    Initialize_RT_Param_imp,     Initialize_RT_Debugger_imp, Initialize_rtl_imp,
    Initialize_ExternalForm_imp, Initialize_RT_FileUtil_imp,
    // The soft devices and the FPGA flows, the vendor-neutral unit before the vendors'.
    Initialize_Rt_TesselDevices_imp, Initialize_Rt_AbstractFPGA_imp, Initialize_Rt_AlteraFPGA_imp,
    Initialize_Rt_ActelFPGA_imp, Initialize_Rt_XilinxFPGA_imp,
    // HDL synthesis and the VHDL tools.
    Initialize_Rt_VHDLSynthesis_imp, Initialize_Rt_VHDL_imp,
    // The development boards and the flash writer.
    Initialize_Rt_TesselPlinth_imp, Initialize_Rt_FlashWriterScripting_imp,
    // The instruments' signals, then the instrument controls.
    Initialize_RT_Digital_IO_imp, Initialize_Instruments_imp,
    // Device families, component libraries, configurators, the workbench and suppliers.
    Initialize_RT_ComponentConfigurator_imp, Initialize_Rt_TesselWorkspace_imp,
    Initialize_RT_IntegratedLibrary_imp, Initialize_RT_DeviceFamilies_imp, Initialize_RT_Library_imp,
    Initialize_Rt_VerdaneLibrary_imp, Initialize_Rt_Supplier_imp, Initialize_Rt_SupplierManager_imp};

/// How many of ScriptBindingUnits have registered since the engine's registries were made.
unsigned UnitsDone = 0;

}  // namespace

void RegisterScriptBindingUnits(unsigned Count) {
  if (UnitsDone == 0)
    // What the units below register, a little rounded up.
    ReserveRegistrations({.Entries = 23000, .Constants = 7500, .RoutineNames = 4200, .PropertyNames = 1300,
                          .Classes = 1200, .Interfaces = 520});
  Count = std::min<unsigned>(Count, std::size(ScriptBindingUnits));
  while (UnitsDone < Count) ScriptBindingUnits[UnitsDone++]();
}

unsigned ScriptBindingUnitCount() { return unsigned(std::size(ScriptBindingUnits)); }
unsigned ScriptBindingUnitsDone() { return UnitsDone; }

namespace {

void RegisterScriptBindings() { RegisterScriptBindingUnits(ScriptBindingUnitCount()); }

}  // namespace

// Some thousands of names: the engine registers them when a script first looks up a name of
// theirs (or anything registers after them), not at start, and with the table of their names only
// the units up to the first that registers the name looked up, so that a script does not wait for
// the units it does not use; every script still sees the same names in the same order.
void Initialize_ScriptBindings() {
  UnitsDone = 0;
  // A dialog of native code that no one can see fails the routine that shows it, as the dialog
  // routines do, unless the program answers such dialogs itself (headless answers).
  SetUnseenDialogRefusal(&RefuseUnseenDialog);
  RegisterOnFirstUse(&RegisterScriptBindings, BindingUnitNames ? BindingUnitNames() : nullptr);
}

void Finalize_ScriptBindings() {
  SetUnseenDialogRefusal(nullptr);
  DropFirstUse(&RegisterScriptBindings);
  Finalize_HostBindings();
  Finalize_Bindings();
}

}  // namespace qw
