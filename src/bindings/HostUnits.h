// The binding units of the host's programming interface: each pairs the registration table that
// the declaration compiler writes for a declaration file (bindings/DeclaredBinding.h) with a table
// of the routines, records and classes written around it (bindings/Binding.h).
#pragma once

#include <cstddef>
#include <array>
#include <span>
#include <string_view>

namespace qw {

struct TMethodTypeInfo;
class TScriptFileSystem;
class Variant;

namespace bind {
struct TUnit;
struct TDeclaredUnit;
struct TEntry;
}  // namespace bind

/// The design-data workspace: its interfaces and constants, the global routines, the violation
/// record and the IStrings adapter.
const bind::TDeclaredUnit& RT_Workspace_Declared();
const bind::TUnit& RT_Workspace_imp();

/// The client procedures: preferences, start-up, synchronization, folders, help, error
/// information and file names.
const bind::TDeclaredUnit& ClientProcs_Declared();
const bind::TUnit& ClientProcs_imp();
/// The virtual file system: drives, files, search, paths, shortcuts, import and export, streams.
const bind::TDeclaredUnit& VFSAPI_Declared();
const bind::TUnit& VFSAPI_imp();
/// The host's virtual files as a file system of the runtime's file variables; nil when the host
/// has no virtual-file streams.
TScriptFileSystem* HostVirtualFiles();
/// F := a new file variable whose text and typed-file records name the host's virtual file; true
/// when bound, false (the variable unbound) when the host has no virtual files.
bool BindHostFile(Variant& F, std::string_view Name);

/// The host's client and server: interfaces, accessors, notification classes, constants.
const bind::TDeclaredUnit& RT_ClientServerInterface_Declared();
const bind::TUnit& RT_ClientServerInterface_imp();
/// The command launchers' methods, whose parameter texts the unit passes in its own buffers.
void RegisterClientServerAdapters();

/// The runtime library's free routines, its date and time records and constants.
const bind::TUnit& RT_Util_imp();
/// Registers the unit's character-set constants; answers how many.
size_t RegisterRtUtilCharSets();
/// The event types scripts' methods may serve as: a stream call-back (the runtime library's
/// unit) and a call-back over a file path (the file utilities' unit).
const TMethodTypeInfo* TStreamProcType();
const TMethodTypeInfo* TFileFunctionType();

/// The PCB editor's object model: the registration tables of its declaration files, and the
/// unit's records, routines and event type.
std::span<const bind::TDeclaredUnit* const> RT_PCB_Declared();
const bind::TUnit& RT_PCB_imp();
/// Registers the PCB constants the declaration files do not give; answers how many.
size_t RegisterPCBConstants();
/// The PCB utility layer: the layer services' declaration table, the routines, and the layer-set
/// class's members with the unit's classes and constants.
std::span<const bind::TDeclaredUnit* const> RT_PCBProcs_Declared();
const bind::TUnit& RT_PCBProcs_imp();
const bind::TUnit& RT_PCBProcs_Members();
/// The layer-name and dielectric-type string tables.
const bind::TUnit& pcbtypes_wrapper_imp();

/// The schematic editor's object model: the registration table of its declaration file, and the
/// unit's routines.
std::span<const bind::TDeclaredUnit* const> Rt_Schematic_Declared();
std::span<const bind::TEntry> Rt_Schematic_Routines();
/// Registers the schematic editor's named constants, each at its own width; answers how many.
size_t RegisterSchConstants();

/// Parameter strings and lists.
const bind::TUnit& RT_Param_imp();
/// Zip archives.
const bind::TUnit& XCeedApi_imp();

/// The script debugger's object model.
const bind::TDeclaredUnit& RT_Debugger_Declared();
const bind::TUnit& RT_Debugger_imp();
/// Global routines of no other unit: Obj2Int, FindFiles, CopyFile.
const bind::TUnit& rtl_imp();
/// The interface methods no other unit registers (the message manager's AddMessage).
void RegisterRtlInterfaceMethods();

/// The panel that hosts an external form.
const bind::TUnit& ExternalForm_imp();

/// File names and file searches.
const bind::TUnit& RT_FileUtil_imp();

void Initialize_RT_Workspace_imp();
void Initialize_RT_Util_imp();
void Initialize_RT_FileUtil_imp();
void Initialize_ExternalForm_imp();
void Initialize_RT_Debugger_imp();
void Initialize_rtl_imp();
void Initialize_RT_Param_imp();
void Initialize_XCeedApi_imp();
void Initialize_RT_ClientServerInterface_imp();
void Initialize_ClientProcs_imp();
void Initialize_VFSAPI_imp();
/// The output framework's free routines.
const bind::TUnit& RT_AbstractOutput_imp();
/// The output framework's classes: their constructors and methods, the classes, their fields.
std::array<const bind::TUnit*, 3> RT_AbstractOutput_Classes();
void Initialize_RT_AbstractOutput_imp();
void Initialize_Rt_Schematic_imp();
void Initialize_RT_PCB_imp();
void Initialize_RT_PCBProcs_imp();
void Initialize_pcbtypes_wrapper_imp();
/// The soft devices: JTAG ports, channels and devices, drivers, flows; their routines and constants.
std::span<const bind::TDeclaredUnit* const> Rt_TesselDevices_Declared();
const bind::TUnit& Rt_TesselDevices_imp();
void Initialize_Rt_TesselDevices_imp();
/// The FPGA flows: the vendor-neutral unit and the three vendors' flows, stages and device routines.
const bind::TUnit& Rt_AbstractFPGA_imp();
const bind::TUnit& Rt_AlteraFPGA_imp();
const bind::TUnit& Rt_ActelFPGA_imp();
const bind::TUnit& Rt_XilinxFPGA_imp();
void Initialize_Rt_AbstractFPGA_imp();
void Initialize_Rt_AlteraFPGA_imp();
void Initialize_Rt_ActelFPGA_imp();
void Initialize_Rt_XilinxFPGA_imp();
/// The VHDL tools: their loaders and interfaces, the library handles, the library-unit index and
/// signal-name routines; the constants after the enumerations (the file versions and extensions,
/// the message images, the simulator names) are a table of their own.
const bind::TDeclaredUnit& Rt_VHDL_Declared();
const bind::TUnit& Rt_VHDL_imp();
const bind::TUnit& Rt_VHDL_FileConstants();
void Initialize_Rt_VHDL_imp();
/// HDL synthesis: the VHDL editor's synthesizer and preferences, the synthesis libraries, the
/// processor-core lists; the constants come from the declarations.
const bind::TDeclaredUnit& Rt_VHDLSynthesis_Declared();
const bind::TUnit& Rt_VHDLSynthesis_imp();
void Initialize_Rt_VHDLSynthesis_imp();
/// The development boards' kinds and controller, and the flash writer's routines.
const bind::TUnit& Rt_TesselPlinth_imp();
const bind::TUnit& Rt_FlashWriterScripting_imp();
void Initialize_Rt_TesselPlinth_imp();
void Initialize_Rt_FlashWriterScripting_imp();
/// The instruments' signal model: the digital IO signal, designed instruments, signal
/// instruments and links, memory instruments; one start for the four units.
const bind::TUnit& RT_BaseDIO_imp();
const bind::TUnit& RT_CustomInstrument_imp();
const bind::TUnit& RT_Digital_IO_imp();
const bind::TUnit& RT_MemoryInstrument_imp();
const bind::TDeclaredUnit& RT_Digital_IO_Declared();
void Initialize_RT_Digital_IO_imp();
/// The instrument controls, one unit per unit of the instrument library; one start for all.
const bind::TUnit& InstrumentBaseControls_imp();
const bind::TUnit& InstrumentButtons_imp();
const bind::TUnit& InstrumentChecks_imp();
const bind::TUnit& InstrumentClasses_imp();
const bind::TUnit& InstrumentComms_imp();
const bind::TUnit& InstrumentDigitPanels_imp();
const bind::TUnit& InstrumentExtControls_imp();
const bind::TUnit& InstrumentGauges_imp();
const bind::TUnit& InstrumentGraphs_imp();
const bind::TUnit& InstrumentLabels_imp();
const bind::TUnit& InstrumentLists_imp();
const bind::TUnit& InstrumentPanels_imp();
const bind::TUnit& InstrumentProgress_imp();
const bind::TUnit& InstrumentScrolls_imp();
const bind::TUnit& InstrumentSliders_imp();
const bind::TUnit& InstrumentTypes_imp();
void Initialize_Instruments_imp();
/// Lets every host unit register again (after the engine's registries were made anew).
void Finalize_HostBindings();

/// Every binding unit a script sees, the class library's and the host's, in the order the module
/// starts them; an engine that runs scripts (the module's, or a host's own copy) starts them all
/// after its registries exist, so that one script knows the same names wherever it runs.
void Initialize_ScriptBindings();
/// Lets every binding unit register again.
void Finalize_ScriptBindings();

}  // namespace qw
