// The module's layer over the host's soft-device service libraries (component configurators,
// soft-device manager, core generator): their entries bound by name, and the logic of its own
// over JTAG identification codes, development boards, action parameters, I/O standards, memory
// elements and FPGA pin numbers.
#pragma once

#include <array>
#include <string_view>

#include "base/Com.h"
#include "softdevices/RT_SoftDevices.idl.h"
#include "softdevices/RT_SoftDevices_Workbench.idl.h"
#include "design/RT_VHDLSynthesis.idl.h"

namespace qw {

using RT_SoftDevices::IConfiguratorManager;
using RT_SoftDevices::ICoreGenerator;
using RT_SoftDevices::IDeviceInformation;
using RT_SoftDevices::IDeviceManager;
using RT_SoftDevices::IJtagPort;
using RT_SoftDevices::ITesselDevice;
using RT_SoftDevices::TPlinthKind;
using RT_SoftDevices::TTesselAction;
using RT_SoftDevices::TTesselActionTarget;

/// The host's service libraries, found loaded or loaded by full path from the host's System
/// folder, and never unloaded here.
inline constexpr const char* cConfiguratorLibraryName = "libComponentConfigurators.so";
inline constexpr const char* cSoftDeviceLibraryName = "libSoftDevices.so";
inline constexpr const char* cCoreGeneratorLibraryName = "libCoreGenerator.so";
inline constexpr const char* cUSBDriverInstallerLibraryName = "libUSBJTAGDriverInstaller.so";

/// The designator prefix of each core kind, by its value: memories are "Memory_", clock managers
/// "Clock_", the other kinds have none.
inline constexpr std::u16string_view cTesselCoreKindDesignatorPrefixes[] = {u"",        u"",        u"", u"",
                                                                            u"Memory_", u"Memory_", u"", u"Clock_"};
/// The texts of the parallel-port cable kinds eTargetBoardKind_Unknown .. eTargetBoardKind_BurchBoard.
inline constexpr std::u16string_view cTargetBoardKindTexts[] = {
    u"Unknown", u"Xilinx Standard", u"Altera Standard", u"Plinth-Ash (Rev1)", u"Plinth-Ash (Rev2)", u"Burch Board"};

/// A memory image: cMemoryLength + 1 elements of 32 bits.
using TMemoryImage = std::array<Cardinal, RT_SoftDevices::cMemoryLength + 1>;

/// The entries' results: nil, 0 or nothing when the library or the entry is absent; a failure
/// status of an entry raises.
ComPtr<IConfiguratorManager> GetConfiguratorManager();
Integer GetJTagPortCount();
void ScanJTagPorts();
void ReleaseJtagPorts();
ComPtr<IJtagPort> GetJTagPort(Integer AIndex);
/// The index of the port that is this very reference; -1 for nil or none.
Integer GetJTagPortIndex(IJtagPort* AJTagPort);
void SetJTagTicks(Integer ATicks);
ComPtr<IDeviceManager> GetDeviceManager();
ComPtr<ICoreGenerator> GetCoreGenerator();
void BeginDebugTrace();
void EndDebugTrace();
void AddDebugTraceMessage(const WideString& S);
/// The USB JTAG cable driver, through the installer library: false when the library or the entry
/// is absent, else the entry's answer. While installing or removing, the host shows the busy
/// cursor and a status-bar text; the installer's messages come up as error boxes. A failure in
/// those is raised after the installer has returned, never thrown through it.
bool UninstallOldVerdaneUSBJTAGDrivers();
bool IsLatestVerdaneUSBJTAGDriverInstalled();
bool InstallLatestVerdaneUSBJTAGDriver();
/// Whether the installer library is there to answer the three routines above.
bool USBDriverInstallerPresent();
/// Forgets the kept library handles (the libraries stay loaded), for a host that replaced them.
void ForgetSoftDeviceLibraries();

/// The device of a processor component: what its configurator (when that is a device
/// configurator) names for the component's parameters, else the component's design item; empty
/// for nil.
WideString GetDeviceNameForProcessor(RT_Sch::ISch_Component* AProcessor);
/// The memory layout of that device, from its driver; nil without a device name, device manager,
/// device or driver. A device manager or driver without the interfaces raises EIntfCastError.
ComPtr<RT_SoftDevices::IDeviceMemoryInformation> GetDeviceMemoryInfoForProcessor(RT_Sch::ISch_Component* AProcessor);

/// "DIGITAL_IO" and "MEMORY_INSTRUMENT", ignoring case.
bool IsControlledInstrumentConfigurator(const WideString& AConfiguratorName);

/// The code without its version bits, except for manufacturer 0x6E, whose codes stay whole.
Cardinal GetMaskedIdCode(Cardinal IdCode);
/// The device manager's comparison when there is one; else the masked codes compared.
bool CompareIdCodes(Cardinal IdCodeA, Cardinal IdCodeB);
/// The first board kind whose controller code compares equal; ePlinthElm when none does.
TPlinthKind GetPlinthKindFromIdCode(Cardinal IdCode);
bool IdCodeIsPlinthController(Cardinal IdCode);
bool DeviceIsPlinthController(ITesselDevice* TesselDevice);

void ClearMemoryImage(TMemoryImage& AImage);
bool ElementsEqual(Cardinal Element1, Cardinal Element2);
/// Byte Index counted from the least significant.
Byte GetByteFromElement(Integer Index, Cardinal AElement);
/// Byte Index counted from the most significant; an index outside 0 to 3 changes nothing.
void SetByteOnElement(Integer Index, Cardinal& AElement, Byte AByte);

/// The "Action" ("Target") of a parameter text, or the whole text when it has none, matched
/// against the action (target) texts ignoring case; None when nothing matches.
TTesselAction GetTesselActionFromParameters(const AnsiChar* Parameters);
TTesselActionTarget GetTesselActionTargetFromParameters(const AnsiChar* Parameters);
AnsiString GetTesselActionParameterFromParameters(const AnsiChar* Parameters);
AnsiString GetToolchainNameFromParameters(const AnsiChar* Parameters);

/// The parameter name ("LVDS", "3.3V GTL") of an I/O standard; its display name is the
/// enumeration's text.
AnsiString IOStandardParameterName(RT_SoftDevices::TDeviceIOStandardType AType);
/// Whether the parameter or display name of a differential standard is AStandardName.
bool IsDifferentialIOStandard(std::string_view AStandardName);

/// A device of the device manager with a driver that supports FPGA or CPLD.
bool IsFPGADevice(std::string_view LibraryReference);
/// The vendor of such a device; true with AVendorKind unchanged when there is no device manager,
/// no device, no driver or no FPGA or CPLD; false for another vendor.
bool GetFPGAVendorKindFromLibRef(std::string_view LibraryReference, RT_VHDLSynthesis::TFPGAVendorKind& AVendorKind);
/// Whether the package's name holds one of the grid-array marks ("BF", "BG", "FG", ...).
bool IsGridArrayPackage(IDeviceInformation* DeviceInfo);
/// The vendor's form of a schematic pin number: "P" in front for Actel and Xilinx devices in
/// packages that are not grid arrays. A number that is not an integer ("12A") stays as it is;
/// an empty one raises the conversion error.
AnsiString GetFPGAPinNumber(std::string_view APinNumber, IDeviceInformation* DeviceInfo);
/// The schematic's form: the vendor's leading "P" removed (Actel and Xilinx; Actel alone for the
/// vendor form).
AnsiString GetFPGASchPinNumber(std::string_view APortPinNumber, IDeviceInformation* DeviceInfo);
AnsiString GetFPGAVendorPinNumber(std::string_view APortPinNumber, IDeviceInformation* DeviceInfo);

/// The kind whose name text is S ignoring case ("Processor_Standard" names the standard
/// processor too); eTesselCoreKind_None otherwise.
RT_SoftDevices::TTesselCoreKind GetTesselCoreKindFromString(std::string_view S);
/// The kind named by the parameter "TESSEL_CORE"; eTesselCoreKind_None without it.
RT_SoftDevices::TTesselCoreKind GetTesselCoreKindFromParameters(const AnsiChar* Parameters);

}  // namespace qw
