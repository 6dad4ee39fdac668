// The soft devices for scripts: the interfaces of JTAG ports, channels and devices, boundary-scan
// descriptions, device information, memory maps, drivers, breakpoints and process flows (their
// generated table), the routines over the host's soft-device libraries and the unit's constants.
#include <algorithm>

#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "softdevices/SoftDeviceProcs.h"
#include "softdevices/RT_SoftDevices.bind.h"
#include "softdevices/RT_SoftDevices_Types.bind.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

using namespace bind;
using namespace RT_SoftDevices;

const TDeclaredUnit* const cUnits[] = {&idl::Bind_RT_SoftDevices, &idl::Bind_RT_SoftDevices_Types};

/// The cable driver's installer is a program of the host's own operating system; without it the
/// routines have nothing to ask, which scripts must hear rather than read as a plain no.
template <bool (*F)()>
bool WithInstaller() {
  if (!USBDriverInstallerPresent())
    throw EScriptError(AnsiString("The USB JTAG cable driver installer (") + cUSBDriverInstallerLibraryName +
                       ") is not available on this system");
  return F();
}

bool VendorKindOf(std::string_view LibraryReference, RT_VHDLSynthesis::TFPGAVendorKind& Kind) {
  return GetFPGAVendorKindFromLibRef(LibraryReference, Kind);
}
bool CompareIntIdCodes(Integer A, Integer B) { return CompareIdCodes(Cardinal(A), Cardinal(B)); }
void SetByte(Integer Index, Cardinal& Element, Byte AByte) { SetByteOnElement(Index, Element, AByte); }

const TEntry cEntries[] = {
    HostRoutine<&ElementsEqual>("ElementsEqual", "function(Element1: Cardinal; Element2: Cardinal): Boolean"),
    HostRoutine<&GetByteFromElement>("GetByteFromElement", "function(Index: Integer; AElement: Cardinal): Byte"),
    HostRoutine<&SetByte>("SetByteOnElement", "procedure(Index: Integer; var AElement: Cardinal; AByte: Byte)"),
    HostRoutine<&IsFPGADevice>("IsFPGADevice", "function(LibraryReference: ShortString): Boolean"),
    HostRoutine<&VendorKindOf>("GetFPGAVendorKindFromLibRef",
                               "function(LibraryReference: ShortString; var AVendorKind: TFPGAVendorKind): Boolean"),
    HostRoutine<&GetJTagPortCount>("GetJTagPortCount", "function: Integer"),
    HostRoutine<&GetJTagPort>("GetJTagPort", "function(AIndex: Integer): IJtagPort"),
    HostRoutine<&GetJTagPortIndex>("GetJTagPortIndex", "function(const AJTagPort: IJtagPort): Integer"),
    HostRoutine<&ScanJTagPorts>("ScanJTagPorts", "procedure"),
    HostRoutine<&ReleaseJtagPorts>("ReleaseJtagPorts", "procedure"),
    HostRoutine<&SetJTagTicks>("SetJTagTicks", "procedure(ATicks: Integer)"),
    HostRoutine<&GetDeviceManager>("GetDeviceManager", "function: IDeviceManager"),
    HostRoutine<&GetCoreGenerator>("GetCoreGenerator", "function: ICoreGenerator"),
    HostRoutine<&GetTesselActionFromParameters>("GetTesselActionFromParameters",
                                                "function(Parameters: PAnsiChar): TTesselAction"),
    HostRoutine<&GetTesselActionTargetFromParameters>("GetTesselActionTargetFromParameters",
                                                      "function(Parameters: PAnsiChar): TTesselActionTarget"),
    HostRoutine<&GetTesselActionParameterFromParameters>("GetTesselActionParameterFromParameters",
                                                         "function(Parameters: PAnsiChar): string"),
    HostRoutine<&GetToolchainNameFromParameters>("GetToolchainNameFromParameters",
                                                 "function(Parameters: PAnsiChar): string"),
    HostRoutine<&DeviceIsPlinthController>("DeviceIsPlinthController", "function(TesselDevice: ITesselDevice): Boolean"),
    HostRoutine<&IdCodeIsPlinthController>("IdCodeIsPlinthController", "function(IdCode: Cardinal): Boolean"),
    HostRoutine<&GetMaskedIdCode>("GetMaskedIdCode", "function(const IdCode: Cardinal): Cardinal"),
    HostRoutine<&CompareIntIdCodes>("CompareIdCodes", "function(IdCodeA: Integer; IdCodeB: Integer): Boolean"),
    HostRoutine<&IsDifferentialIOStandard>("IsDifferentialIOStandard", "function(const AStandardName: string): Boolean"),
    HostRoutine<&GetFPGAPinNumber>("GetFPGAPinNumber",
                                   "function(APinNumber: string; DeviceInfo: IDeviceInformation): string"),
    HostRoutine<&GetFPGASchPinNumber>("GetFPGASchPinNumber",
                                      "function(APortPinNumber: string; DeviceInfo: IDeviceInformation): string"),
    HostRoutine<&GetFPGAVendorPinNumber>("GetFPGAVendorPinNumber",
                                         "function(APortPinNumber: string; DeviceInfo: IDeviceInformation): string"),
    HostRoutine<&WithInstaller<&UninstallOldVerdaneUSBJTAGDrivers>>("UninstallOldVerdaneUSBJTAGDrivers", "function: Boolean"),
    HostRoutine<&WithInstaller<&IsLatestVerdaneUSBJTAGDriverInstalled>>("IsLatestVerdaneUSBJTAGDriverInstalled",
                                                                        "function: Boolean"),
    HostRoutine<&WithInstaller<&InstallLatestVerdaneUSBJTAGDriver>>("InstallLatestVerdaneUSBJTAGDriver", "function: Boolean"),
    HostRoutine<&GetDeviceNameForProcessor>("GetDeviceNameForProcessor",
                                            "function(const AProcessor: ISch_Component): WideString"),
    HostRoutine<&GetDeviceMemoryInfoForProcessor>("GetDeviceMemoryInfoForProcessor",
                                                  "function(const AProcessor: ISch_Component): IDeviceMemoryInformation"),
    HostRoutine<&BeginDebugTrace>("BeginDebugTrace", "procedure"),
    HostRoutine<&EndDebugTrace>("EndDebugTrace", "procedure"),
    HostRoutine<&AddDebugTraceMessage>("AddDebugTraceMessage", "procedure(S: WideString)"),

    // All ones as an unsigned value, though the declarations spell it -1.
    Constant("cUnknownInstruction", 0xFFFFFFFF),
};

const bind::TUnit cUnit{"Rt_TesselDevices_imp", cEntries};

bool Registered = false;

/// Values of the unit's enumerations that the declarations spell as numbered constants: the
/// processor's kind and byte order, the clock edges and the pin kinds.
constexpr std::string_view cEnumerationValues[] = {
    "eDeviceProcessor_TYPE_UNKNOWN",
    "eDeviceProcessor_TYPE_HARD",
    "eDeviceProcessor_TYPE_SOFT",
    "eDeviceProcessor_TYPE_GENERIC",
    "eDeviceProcessor_BYTE_ORDER_LITTLE_ENDIAN",
    "eDeviceProcessor_BYTE_ORDER_BIG_ENDIAN",
    "eEdgeRising",
    "eEdgeFalling",
    "eIOPin",
    "eVREFPin",
    "eCLKPin",
    "eSpecialPin",
    "eInputOnlyPin",
    "eDCIP_Pin",
    "eDCIN_Pin",
    "eDiffP_Pin",
    "eDiffN_Pin",
    "eHDiffP_Pin",
    "eHDiffN_Pin",
    "eTransDiffPin",
    "eRecDiffPin",
    "eClkDiffP_Pin",
    "eClkDiffN_Pin",
    "eDLL_Pin",
};

bool IsEnumerationValue(std::string_view Name) {
  return std::find(std::begin(cEnumerationValues), std::end(cEnumerationValues), Name) !=
         std::end(cEnumerationValues);
}

/// The unit's enumeration values as unsigned 32-bit ordinals, its integer constants from 0 up in
/// the smallest unsigned type that holds them, the others as declared; a name registered before
/// (the unit's own table) keeps its registration.
void RegisterSoftDeviceConstants(const idl::TUnitDesc& Unit) {
  for (const idl::TEnumDesc* E : Unit.Enums)
    for (size_t I = 0; I < E->Names.size(); ++I) RegisterConstant(E->Names[I], Variant(unsigned(I)));
  for (const idl::TConstDesc& C : Unit.Consts) {
    const bool Ordinal = C.Kind >= idl::TKind::ShortInt && C.Kind <= idl::TKind::UInt64;
    if (Ordinal && IsEnumerationValue(C.Name)) RegisterConstant(C.Name, Variant(unsigned(C.Int)));
    else
      RegisterConstant(C.Name, Ordinal && C.Int >= 0 ? ConstantValue(Constant(C.Name, C.Int).Value)
                                                     : DeclaredConstantValue(C));
  }
}

}  // namespace

std::span<const bind::TDeclaredUnit* const> Rt_TesselDevices_Declared() { return cUnits; }
const bind::TUnit& Rt_TesselDevices_imp() { return cUnit; }

void Initialize_Rt_TesselDevices_imp() {
  if (Registered) return;
  // Interfaces first, each with its parents; the routines and the methods; the constants; the
  // properties last, as they find their accessors by name.
  for (const TDeclaredInterface& I : idl::Bind_RT_SoftDevices.Interfaces) RegisterDeclaredInterfaceType(*I.Desc);
  RegisterUnit(cUnit);
  for (const TDeclaredInterface& I : idl::Bind_RT_SoftDevices.Interfaces) RegisterDeclaredMethods(I);
  for (const TDeclaredUnit* U : cUnits) RegisterSoftDeviceConstants(*U->Unit);
  for (const TDeclaredInterface& I : idl::Bind_RT_SoftDevices.Interfaces) RegisterDeclaredProperties(I);
  Registered = true;
}

void Finalize_Rt_TesselDevices_imp() { Registered = false; }

}  // namespace qw
