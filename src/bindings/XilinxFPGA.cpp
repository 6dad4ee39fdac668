// The Xilinx flows for scripts: the in-system flash geometry record, the device routines over a
// soft device's JTAG chain, the flow and stage classes and the tools' constants.
#include "bindings/Binding.h"
#include "bindings/FlowBinding.h"
#include "bindings/HostUnits.h"
#include "softdevices/JtagPort.h"
#include "softdevices/XilinxFPGA.h"
#include "fpga/XilinxFPGA.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

using namespace bind;
using namespace bind::flow;

/// The geometry of an FPGA's in-system flash, as scripts fill it in.
struct TXilinx_ISF_Parameters {
  // Ten Integers in a row, 40 bytes with no gaps. The order is a contract with two lists:
  // cISFFields gives each member's byte offset, and the eXilinx_ISF constants give its index.
  // Index times four is the offset, so PageSize with index 6 lies at 24.
  Integer Sectors, Blocks, SectorsPerBitstream, PagesPerSectors, PagesPerBlocks, BaseBlockAddr, PageSize,
      PageSizeP2Mode, BasePageAddr, MaskMemSize;
};
// Kept as a named array with static storage because it is a template argument of the record
// wrapper; a string literal could not be used there directly.
constexpr char cISFParameters[] = "__TXilinx_ISF_Parameters__Wrapper";
// Describes the record to scripts field by field. The offsets are written out as numbers, so
// inserting or reordering members in the struct means renumbering every entry after the change,
// along with the eXilinx_ISF constants.
const TRecordField cISFFields[] = {
    FieldAt<TXilinx_ISF_Parameters, 0, Integer>("Sectors", "Integer"),
    FieldAt<TXilinx_ISF_Parameters, 4, Integer>("Blocks", "Integer"),
    FieldAt<TXilinx_ISF_Parameters, 8, Integer>("SectorsPerBitstream", "Integer"),
    FieldAt<TXilinx_ISF_Parameters, 12, Integer>("PagesPerSectors", "Integer"),
    FieldAt<TXilinx_ISF_Parameters, 16, Integer>("PagesPerBlocks", "Integer"),
    FieldAt<TXilinx_ISF_Parameters, 20, Integer>("BaseBlockAddr", "Integer"),
    FieldAt<TXilinx_ISF_Parameters, 24, Integer>("PageSize", "Integer"),
    FieldAt<TXilinx_ISF_Parameters, 28, Integer>("PageSizeP2Mode", "Integer"),
    FieldAt<TXilinx_ISF_Parameters, 32, Integer>("BasePageAddr", "Integer"),
    FieldAt<TXilinx_ISF_Parameters, 36, Integer>("MaskMemSize", "Integer"),
};

/// The obsolete families as scripts test them: bit n stands for the family with ordinal 32 + n.
constexpr Int64 ObsoleteFamilyBits() {
  // The result is 64 bits wide so that bit 31, which stands for the family with ordinal 63, is a
  // plain positive value and not a sign bit.
  Int64 Bits = 0;
  // Two limits apply, and the lower one ends the loop: ordinal 63, which fills bit 31, and
  // cDeviceFamilyCount, which is itself included. A family with ordinal 35 sets bit 3 and so adds
  // 8. Families below 32 are never tested, and with a count under 32 the loop does not run at all.
  for (Integer F = 32; F < 64 && F <= cDeviceFamilyCount; ++F)
    if (ObsoletDevices_ISE111.Contains(TDeviceFamily(F))) Bits |= Int64(1) << (F - 32);
  // At most the low 32 bits are set, and the table publishes the value under the type varInteger.
  // Zero means that no family in the tested range is in the set.
  return Bits;
}

ComPtr<RT_SoftDevices::IJTagChannel> ChannelForDriver(ITesselDriver* TesselDriver) {
  // Gives the table a function with a fixed result type, a ComPtr to the channel interface, so
  // that the returned channel is held by a counted pointer. Scripts know it under the name
  // GetJTagChannelForDriver.
  return GetJTagChannelForDriver(TesselDriver);
}

// The device routines take the driver first, and those that work through configuration
// instructions also take the instruction codes as Cardinals from the script; Virtex2_ResetDevice
// needs one more, JTAG_JShutDown. The signature texts must list them in the order of the C++
// parameters. Two stages, MakeEraseSVF and McsToSVF, have a second constructor entry named
// CreateWithOptions. TFlowStage_Xilinx_Abstract has a class entry and a method but no constructor
// entry. The flash geometry record is not listed here, as it is registered separately in
// Initialize_Rt_XilinxFPGA_imp.
const TEntry cEntries[] = {
    HostRoutine<&XilinxFPGA_WriteDeviceStartBits>("XilinxFPGA_WriteDeviceStartBits",
                                                  "procedure(TesselDriver: ITesselDriver)"),
    HostRoutine<&XilinxFPGA_ResetFlash>("XilinxFPGA_ResetFlash", "function(TesselDriver: ITesselDriver): LongBool"),
    HostRoutine<&XilinxFPGA_ResetDevice>("XilinxFPGA_ResetDevice",
                                         "function(TesselDriver: ITesselDriver; JTAG_Cfg_In: Cardinal; "
                                         "JTAG_Cfg_Out: Cardinal; JTAG_JStart: Cardinal): LongBool"),
    HostRoutine<&XilinxFPGA_ProgramFlash>("XilinxFPGA_ProgramFlash",
                                          "function(TesselDriver: ITesselDriver; Filename: WideString): Integer"),
    HostRoutine<&XilinxFPGA_ProgramDevice>("XilinxFPGA_ProgramDevice",
                                           "function(TesselDriver: ITesselDriver; Filename: WideString; JTAG_Cfg_In: "
                                           "Cardinal; JTAG_Cfg_Out: Cardinal; JTAG_JStart: Cardinal): Integer"),
    HostRoutine<&XilinxFPGA_GetDeviceStatusRegister>("XilinxFPGA_GetDeviceStatusRegister",
                                                     "function(TesselDriver: ITesselDriver; JTAG_Cfg_In: Cardinal; "
                                                     "JTAG_Cfg_Out: Cardinal; JTAG_JStart: Cardinal): Cardinal"),
    HostRoutine<&XilinxFPGA_GetDeviceState>("XilinxFPGA_GetDeviceState",
                                            "function(TesselDriver: ITesselDriver; BitMask: Cardinal): TDeviceState"),
    HostRoutine<&XilinxFPGA_ReadUserCode>("XilinxFPGA_ReadUserCode",
                                          "function(TesselDriver: ITesselDriver; JTAG_UserCode: Cardinal): Cardinal"),
    HostRoutine<&Virtex2_ResetDevice>("Virtex2_ResetDevice",
                                      "function(TesselDriver: ITesselDriver; JTAG_Cfg_In: Cardinal; JTAG_Cfg_Out: "
                                      "Cardinal; JTAG_JStart: Cardinal; JTAG_JShutDown: Cardinal): LongBool"),
    HostRoutine<&Virtex2_GetDeviceStatusRegister>("Virtex2_GetDeviceStatusRegister",
                                                  "function(TesselDriver: ITesselDriver; JTAG_Cfg_In: Cardinal; "
                                                  "JTAG_Cfg_Out: Cardinal; JTAG_JStart: Cardinal): Cardinal"),
    HostRoutine<&XilinxSerialPROM_ProgramDevice>("XilinxSerialPROM_ProgramDevice",
                                                 "function(TesselDriver: ITesselDriver; Filename: WideString): Integer"),
    HostRoutine<&XilinxSerialPROM_EraseDevice>("XilinxSerialPROM_EraseDevice",
                                               "function(TesselDriver: ITesselDriver): Integer"),
    HostRoutine<&ConvertMcsToSVF>("ConvertMcsToSVF",
                                  "function(TesselDriver: ITesselDriver; McsFilename: string): string"),
    HostRoutine<&GenerateXilinxPromEraseSVF>("GenerateXilinxPromEraseSVF",
                                             "function(TesselDriver: ITesselDriver): string"),
    HostRoutine<&GetInternalXilinxFamilyName>("GetInternalXilinxFamilyName", "function(AFamily: string): string"),
    HostRoutine<&ChannelForDriver>("GetJTagChannelForDriver", "function(TesselDriver: ITesselDriver): IJTagChannel"),
    HostRoutine<&GetJTagIndexForDriver>("GetJTagIndexForDriver", "function(TesselDriver: ITesselDriver): Integer"),

    Method<TFlowStage_Xilinx_Abstract, &TFlowStage_Xilinx_Abstract::ConstraintParameters>("ConstraintParameters",
                                                                                           "function: string"),
    DriverConstructor<TFlowStage_Xilinx_Build>(),
    DriverConstructor<TFlowStage_Xilinx_Fit>(),
    DriverConstructor<TFlowStage_Xilinx_GenerateProgrammingFile>(),
    DriverConstructor<TFlowStage_Xilinx_GeneratePromFile>(),
    DriverConstructor<TFlowStage_Xilinx_GenerateSerialVectorFile>(),
    DriverConstructor<TFlowStage_Xilinx_MakeEraseSVF>(),
    DriverConstructor<TFlowStage_Xilinx_MakeEraseSVF>("CreateWithOptions"),
    DriverConstructor<TFlowStage_Xilinx_MakeJedec>(),
    DriverConstructor<TFlowStage_Xilinx_Map>(),
    DriverConstructor<TFlowStage_Xilinx_McsToSVF>(),
    DriverConstructor<TFlowStage_Xilinx_McsToSVF>("CreateWithOptions"),
    DriverConstructor<TFlowStage_Xilinx_PlaceAndRoute>(),
    DriverConstructor<TFlowStage_Xilinx_Trace>(),
    DriverConstructor<TProcessFlow_XilinxCPLD>(),
    DriverConstructor<TProcessFlow_XilinxFPGA>(),

    Class<TFlowStage_Xilinx_Abstract>(),
    Class<TFlowStage_Xilinx_Build>(),
    Class<TFlowStage_Xilinx_Fit>(),
    Class<TFlowStage_Xilinx_GenerateProgrammingFile>(),
    Class<TFlowStage_Xilinx_GeneratePromFile>(),
    Class<TFlowStage_Xilinx_GenerateSerialVectorFile>(),
    Class<TFlowStage_Xilinx_MakeEraseSVF>(),
    Class<TFlowStage_Xilinx_MakeJedec>(),
    Class<TFlowStage_Xilinx_Map>(),
    Class<TFlowStage_Xilinx_McsToSVF>(),
    Class<TFlowStage_Xilinx_PlaceAndRoute>(),
    Class<TFlowStage_Xilinx_Trace>(),
    Class<TProcessFlow_XilinxCPLD>(),
    Class<TProcessFlow_XilinxFPGA>(),

    TextConstant("cXilinxProgram_CoreGen", cXilinxProgram_CoreGen),
    TextConstant("cXilinxProgram_Build", cXilinxProgram_Build),
    TextConstant("cXilinxProgram_Map", cXilinxProgram_Map),
    TextConstant("cXilinxProgram_Flow", cXilinxProgram_Flow),
    TextConstant("cXilinxProgram_Fit", cXilinxProgram_Fit),
    TextConstant("cXilinxProgram_PlaceAndRoute", cXilinxProgram_PlaceAndRoute),
    TextConstant("cXilinxProgram_Trace", cXilinxProgram_Trace),
    TextConstant("cXilinxProgram_GenerateProgrammingFile", cXilinxProgram_GenerateProgrammingFile),
    TextConstant("cXilinxProgram_GeneratePromFile", cXilinxProgram_GeneratePromFile),
    TextConstant("cXilinxProgram_GenerateSerialVectorFile", cXilinxProgram_GenerateSerialVectorFile),
    TextConstant("cXilinxProgram_GenerateJedec", cXilinxProgram_GenerateJedec),
    Constant("eXilinxConfigurationCommand_ResetCrcRegister", eXilinxConfigurationCommand_ResetCrcRegister),
    Constant("eXilinxConfigurationCommand_ChangeCclkRequency", eXilinxConfigurationCommand_ChangeCclkRequency),
    Constant("eXilinxConfigurationCommand_SetAgHigh", eXilinxConfigurationCommand_SetAgHigh),
    Constant("eXilinxConfigurationCommand_WriteConfigurationData", eXilinxConfigurationCommand_WriteConfigurationData),
    Constant("eXilinxConfigurationCommand_ReadConfigurationData", eXilinxConfigurationCommand_ReadConfigurationData),
    Constant("eXilinxConfigurationCommand_LastFrameWrite", eXilinxConfigurationCommand_LastFrameWrite),
    Constant("eXilinxConfigurationCommand_BeginStartupSequence", eXilinxConfigurationCommand_BeginStartupSequence),
    Constant("eXilinxRegister_Command", eXilinxRegister_Command),
    Constant("eXilinxRegister_FrameLength", eXilinxRegister_FrameLength),
    Constant("eXilinxRegister_ConfigurationOption", eXilinxRegister_ConfigurationOption),
    Constant("eXilinxRegister_ControlMask", eXilinxRegister_ControlMask),
    Constant("eXilinxRegister_Control", eXilinxRegister_Control),
    Constant("eXilinxRegister_FrameAddress", eXilinxRegister_FrameAddress),
    Constant("eXilinxRegister_FrameDataInput", eXilinxRegister_FrameDataInput),
    Constant("eXilinxRegister_CyclicRedundencyCheck", eXilinxRegister_CyclicRedundencyCheck),
    Constant("eXilinxRegister_FrameDataOutput", eXilinxRegister_FrameDataOutput),
    Constant("eXilinxRegister_DaisyChainDataOut", eXilinxRegister_DaisyChainDataOut),
    Constant("eXilinxRegister_Status", eXilinxRegister_Status),
    TypedConstant("ObsoletDevices_ISE111", ObsoleteFamilyBits(), varInteger),
    Constant("eOptimize_Balanced", 0),
    Constant("eOptimize_Speed", 1),
    Constant("eOptimize_Density", 2),
    Constant("eCommercial", 0),
    Constant("eIndustrial", 1),
    Constant("OptimizationMode", 0),
    Constant("eXilinx_ISF_Sectors", 0),
    Constant("eXilinx_ISF_Blocks", 1),
    Constant("eXilinx_ISF_SectorsPerBitstream", 2),
    Constant("eXilinx_ISF_PagesPerSectors", 3),
    Constant("eXilinx_ISF_PagesPerBlocks", 4),
    Constant("eXilinx_ISF_BaseBlockAddr", 5),
    Constant("eXilinx_ISF_PageSize", 6),
    Constant("eXilinx_ISF_PageSizeP2Mode", 7),
    Constant("eXilinx_ISF_BasePageAddr", 8),
    Constant("eXilinx_ISF_MaskMemSize", 9),
};

// Holds what the table above offers, under the name that the two entry points below also carry.
// Building the unit does not register it; that happens in Initialize_Rt_XilinxFPGA_imp.
const bind::TUnit cUnit{"Rt_XilinxFPGA_imp", cEntries};
// Remembers whether registration has been completed since the start or since the last Finalize. It
// is a plain bool without a lock, so Initialize and Finalize must not run on two threads at once.
bool Registered = false;

}  // namespace

// Gives access to the unit without touching the Registered flag, so calling it neither needs nor
// causes registration.
const bind::TUnit& Rt_XilinxFPGA_imp() { return cUnit; }

// Registers the record wrapper and then the unit, each once however often this is called. The
// record needs its own step because it is described by cISFFields and not by an entry in the
// unit's table.
void Initialize_Rt_XilinxFPGA_imp() {
  // A repeated call leaves here, so neither the record type nor the unit is registered a second
  // time.
  if (Registered) return;
  // The record type comes first, as a routine scripts call to make one.
  RegisterRecordWrapper<TRecordWrapper<TXilinx_ISF_Parameters, cISFParameters>>("TXilinx_ISF_Parameters", cISFFields);
  // Hands over the whole table at once. The unit is a static object, so it outlives the
  // registration however long the engine keeps referring to it.
  RegisterUnit(cUnit);
  // Set last on purpose of order: if either registration throws, the flag stays false and the next
  // call starts again from the record type.
  Registered = true;
}

// Clears the flag and does nothing else, so the next Initialize goes through both registrations
// again. Calling it twice, or before any Initialize, changes nothing.
void Finalize_Rt_XilinxFPGA_imp() { Registered = false; }

}  // namespace qw
