/*
 * Reaches device services that live in four libraries loaded at run time, and answers questions
 * about devices, their id codes, pins and I/O standards on top of them. A call finds its library
 * through a shared TServiceLibrary record, looks up an entry by name and passes the returned
 * HRESULT to OleCheck; where the library or entry is missing, it falls back to a null, zero or
 * no-op result. The installer calls differ: their entries are kept in globals, and callbacks drive
 * the status bar while the entry runs. Before a library is unloaded, ForgetSoftDeviceLibraries has
 * to clear the handles and kept entries together. The parameter, pin and name helpers further down
 * hold no state.
 */
#include "softdevices/SoftDeviceProcs.h"

#include <cctype>
#include <exception>
#include <utility>

#include "base/Exceptions.h"
#include "base/Idl.h"
#include "base/Modules.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "runtime/Param.h"
#include "runtime/Dialogs.h"
#include "runtime/System.h"
#include "runtime/StatusBar.h"
#include "runtime/SpecialFolders.h"
#include "runtime/Text.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// A host library: the handle is kept once found; entries are looked up at every call.
struct TServiceLibrary {
  // The bare file name serves both lookups in Bind: as a module name for one already loaded, and
  // appended to the system folder for a fresh load.
  const char* FileName;
  HMODULE Handle = nullptr;

  // A failed bind leaves Handle null, so the next call tries both steps again; a library that
  // appears later is still found.
  HMODULE Bind() {
    // A module the process has already loaded is preferred, whatever folder it came from.
    // GetModuleHandle adds no reference, so this record does not keep such a module loaded.
    if (!Handle) Handle = GetModuleHandle(FileName);
    if (!Handle) Handle = LoadLibrary(AddTrailingChar(SpecialFolder_VerdaneSystem(), '/') + FileName);
    return Handle;
  }
  // F is trusted as given: the cast checks nothing, so the signature written at the call must
  // match the exported function exactly. Null stands for a missing library as well as a missing
  // name, and callers test for it before calling.
  template <class F>
  F Entry(const char* AName) {
    HMODULE H = Bind();
    return H ? reinterpret_cast<F>(GetProcAddress(H, AName)) : nullptr;
  }
};

TServiceLibrary GConfigurators{cConfiguratorLibraryName};
TServiceLibrary GSoftDevices{cSoftDeviceLibraryName};
TServiceLibrary GCoreGenerator{cCoreGeneratorLibraryName};
TServiceLibrary GUSBDriverInstaller{cUSBDriverInstallerLibraryName};

// The installer's entries, each looked up until found and then kept.
using TInstallerCallback = void (*)();
using TInstallerMessage = void (*)(const WideString& S);
using TInstallerRun = Integer (*)(TInstallerCallback OnBegin, TInstallerCallback OnEnd, TInstallerMessage OnMessage);
using TInstallerQuery = Integer (*)();
TInstallerRun GUninstallEntry = nullptr;
TInstallerRun GInstallEntry = nullptr;
TInstallerQuery GIsInstalledEntry = nullptr;

// AKept is one of the globals above, passed by reference so that the found address is stored
// there. A null is not remembered as an answer, so a failed lookup is repeated on the next call.
template <class F>
F InstallerEntry(F& AKept, const char* AName) {
  if (!AKept) AKept = GUSBDriverInstaller.Entry<F>(AName);
  return AKept;
}

// The callbacks run inside the installer's own code: a failure there is kept, not thrown through
// it, and raised once the entry has returned.
std::exception_ptr GCallbackFailure;

// Being noexcept, this must catch everything, since an exception leaving it would end the program.
// RunInstaller picks up what was kept.
template <class F>
void Guarded(F&& ABody) noexcept {
  try {
    ABody();
  } catch (...) {
    // The first failure wins; later ones in the same run are dropped, as they often follow from
    // it.
    if (!GCallbackFailure) GCallbackFailure = std::current_exception();
  }
}

void BeginDriverWork(const char* AText) {
  Guarded([AText] {
    BeginHourGlass(-11);  // the class library's hourglass
    BeginStatusBarMode();
    SetStatusBarState(1, Utf8ToWide(AText));
  });
}
void OnBeginInstall() { BeginDriverWork("Installing USB driver..."); }
void OnBeginUninstall() { BeginDriverWork("Uninstalling USB driver..."); }
// Undoes BeginDriverWork in reverse order: status bar mode first, then the hourglass.
void OnEndDriverWork() {
  Guarded([] {
    EndStatusBarMode();
    EndHourGlass();
  });
}
void OnDriverMessage(const WideString& S) {
  Guarded([&S] {
    if (!S.empty()) ShowError(WideToUtf8(S), "");
  });
}

// False covers both a missing entry and an entry that returned 0. A failure kept from a callback
// takes precedence over the entry's own result and is raised instead.
bool RunInstaller(TInstallerRun AEntry, TInstallerCallback AOnBegin) {
  if (!AEntry) return false;
  // Cleared before the run, so that nothing left from an earlier one can be raised as if it
  // belonged to this one.
  GCallbackFailure = nullptr;
  const Integer Result = AEntry(AOnBegin, &OnEndDriverWork, &OnDriverMessage);
  // The exchange empties the global before the rethrow, so the exception is raised once and not
  // held on to afterwards.
  if (std::exception_ptr Failure = std::exchange(GCallbackFailure, nullptr)) std::rethrow_exception(Failure);
  return Result != 0;
}

// The entry fills the pointer through Put, so the result is null when there was no entry to call.
// Callers have to test it before use.
template <class I>
ComPtr<I> InterfaceFromEntry(TServiceLibrary& ALibrary, const char* AName) {
  ComPtr<I> Result;
  if (auto Entry = ALibrary.Entry<HRESULT (*)(I**)>(AName)) OleCheck(Entry(Result.Put()));
  return Result;
}

void CallEntry(const char* AName) {
  if (auto Entry = GSoftDevices.Entry<HRESULT (*)()>(AName)) OleCheck(Entry());
}

// The position in this table is the TPlinthKind value: GetPlinthKindFromIdCode casts the index it
// finds. A new kind needs its code at the matching place.
const Cardinal cPlinthIdCodes[] = {cPlinthAshA_IdCode,   cPlinthAshB_IdCode,        cPlinthElm_IdCode,
                                   cPlinthOakP_IdCode,   cPlinthOakP_Update_IdCode, cPlinthOakP_Manufacture_IdCode,
                                   cPlinthOakQ_IdCode,   cPlinthOakQ_Update_IdCode, cPlinthOakQ_Manufacture_IdCode,
                                   cPlinthOakR_IdCode,   cPlinthOakR_Update_IdCode, cPlinthOakR_Manufacture_IdCode,
                                   cPlinthCustom1_IdCode};
// Catches a kind added without a code, or the reverse, but compares the count alone; two swapped
// entries would still compile.
static_assert(std::size(cPlinthIdCodes) == Integer(ePlinthCustom1) + 1);

// Accepts either a parameter list holding AName or a bare value: without the named parameter, the
// whole string is compared with the enumeration's texts. No match gives the value 0.
template <class E>
E ValueFromParameters(const AnsiChar* Parameters, const char* AName, const idl::TEnumDesc& AEnum) {
  AnsiString Value;
  if (!GetState_ParameterValue(Parameters, AName, Value)) Value = Parameters ? Parameters : "";
  // Entries with an empty text are passed over, otherwise an empty Value would select the first of
  // them instead of reaching the default.
  for (size_t I = 0; I < AEnum.Texts.size(); ++I)
    if (AEnum.Texts[I][0] && StringsEqual(AEnum.Texts[I], Value)) return E(I);
  return E(0);
}

// The found flag is dropped here, so callers get just the text and cannot ask whether the
// parameter was present.
AnsiString ParameterOf(const AnsiChar* Parameters, const char* AName) {
  AnsiString Value;
  GetState_ParameterValue(Parameters, AName, Value);
  return Value;
}

AnsiString VendorOf(IDeviceInformation* DeviceInfo) {
  return WideToUtf8(OleCheck(&IDeviceInformation::GetVendorName, DeviceInfo));
}

// Actel and Xilinx (or Actel alone) devices whose package is no grid array.
bool TakesPinPrefix(IDeviceInformation* DeviceInfo, bool AXilinxToo) {
  if (!DeviceInfo) return false;
  const AnsiString Vendor = VendorOf(DeviceInfo);
  if (!StringsEqual(Vendor, "ACTEL") && !(AXilinxToo && StringsEqual(Vendor, "XILINX"))) return false;
  return !IsGridArrayPackage(DeviceInfo);
}

}  // namespace

ComPtr<IConfiguratorManager> GetConfiguratorManager() {
  return InterfaceFromEntry<IConfiguratorManager>(GConfigurators, "GetConfiguratorManager");
}

Integer GetJTagPortCount() {
  Integer Count = 0;
  if (auto Entry = GSoftDevices.Entry<HRESULT (*)(Integer*)>("GetJTagPortCount")) OleCheck(Entry(&Count));
  return Count;
}

void ScanJTagPorts() { CallEntry("ScanJTagPorts"); }
void ReleaseJtagPorts() { CallEntry("ReleaseJTagPorts"); }

ComPtr<IJtagPort> GetJTagPort(Integer AIndex) {
  ComPtr<IJtagPort> Result;
  if (auto Entry = GSoftDevices.Entry<HRESULT (*)(Integer, IJtagPort**)>("GetJTagPort"))
    OleCheck(Entry(AIndex, Result.Put()));
  return Result;
}

// Fetches the ports one by one and compares interface pointers, not port properties. Gives -1 for
// a null port or one that is not in the current list, so an index should not be kept across a new
// scan.
Integer GetJTagPortIndex(IJtagPort* AJTagPort) {
  if (!AJTagPort) return -1;
  const Integer Count = GetJTagPortCount();
  for (Integer I = 0; I < Count; ++I)
    if (GetJTagPort(I).Get() == AJTagPort) return I;
  return -1;
}

void SetJTagTicks(Integer ATicks) {
  if (auto Entry = GSoftDevices.Entry<HRESULT (*)(Integer)>("SetJTagTicks")) OleCheck(Entry(ATicks));
}

ComPtr<IDeviceManager> GetDeviceManager() {
  return InterfaceFromEntry<IDeviceManager>(GSoftDevices, "GetDeviceManager");
}

ComPtr<ICoreGenerator> GetCoreGenerator() {
  return InterfaceFromEntry<ICoreGenerator>(GCoreGenerator, "GetCoreGenerator");
}

void BeginDebugTrace() { CallEntry("BeginDebugTrace"); }
void EndDebugTrace() { CallEntry("EndDebugTrace"); }
void AddDebugTraceMessage(const WideString& S) {
  if (auto Entry = GSoftDevices.Entry<HRESULT (*)(const WideString&)>("AddDebugTraceMessage")) OleCheck(Entry(S));
}

// Forgets without freeing: no FreeLibrary is called here. The installer entries must go along with
// the handles, since they are addresses inside that library; the next call binds and looks up
// afresh.
void ForgetSoftDeviceLibraries() {
  GConfigurators.Handle = nullptr;
  GSoftDevices.Handle = nullptr;
  GCoreGenerator.Handle = nullptr;
  GUSBDriverInstaller.Handle = nullptr;
  GUninstallEntry = GInstallEntry = nullptr;
  GIsInstalledEntry = nullptr;
}

bool UninstallOldVerdaneUSBJTAGDrivers() {
  return RunInstaller(InstallerEntry(GUninstallEntry, "UninstallOldVerdaneUSBJTAGDrivers"), &OnBeginUninstall);
}

// A missing installer library reads as "not installed"; USBDriverInstallerPresent tells the two
// cases apart.
bool IsLatestVerdaneUSBJTAGDriverInstalled() {
  TInstallerQuery Entry = InstallerEntry(GIsInstalledEntry, "IsLatestVerdaneUSBJTAGDriverInstalled");
  return Entry && Entry() != 0;
}

bool InstallLatestVerdaneUSBJTAGDriver() {
  return RunInstaller(InstallerEntry(GInstallEntry, "InstallLatestVerdaneUSBJTAGDriver"), &OnBeginInstall);
}

bool USBDriverInstallerPresent() { return GUSBDriverInstaller.Bind() != nullptr; }

// Asks the component's configurator for the device name, working from the component's parameters.
// Without a manager, a configurator or the device interface, or when the name comes back empty,
// the design item id is used. A null processor gives an empty name.
WideString GetDeviceNameForProcessor(RT_Sch::ISch_Component* AProcessor) {
  if (!AProcessor) return {};
  WideString Result;
  if (ComPtr<IConfiguratorManager> Manager = GetConfiguratorManager()) {
    ComPtr<IComponentConfigurator> Configurator =
        OleCheck(&IConfiguratorManager::GetConfigurator, Manager,
                 OleCheck(&RT_Sch::ISch_Component::GetState_ConfiguratorName, AProcessor));
    ComPtr<ITesselDeviceConfigurator> DeviceConfigurator;
    if (Configurator && Supports(Configurator, DeviceConfigurator))
      Result = OleCheck(&ITesselDeviceConfigurator::GetDeviceName, DeviceConfigurator,
                        OleCheck(&IComponentConfigurator::GetParameters, Configurator, AProcessor));
  }
  if (Result.empty()) Result = OleCheck(&RT_Sch::ISch_Component::GetState_DesignItemId, AProcessor);
  return Result;
}

// Goes from the component to a device name, from the name to the device, and from the device's
// driver to its memory information. Null when the name is empty or when the manager or the device
// is not there.
ComPtr<IDeviceMemoryInformation> GetDeviceMemoryInfoForProcessor(RT_Sch::ISch_Component* AProcessor) {
  const WideString Name = GetDeviceNameForProcessor(AProcessor);
  if (Name.empty()) return nullptr;
  ComPtr<IDeviceManager> Manager = GetDeviceManager();
  if (!Manager) return nullptr;
  // The lookup by name belongs to IDriverManager, a second interface of the same manager object.
  ComPtr<IDriverManager> Drivers = Manager.As<IDriverManager>();
  ComPtr<ITesselDevice> Device = OleCheck(&IDriverManager::GetDeviceInterface, Drivers, Name);
  if (!Device) return nullptr;
  return OleCheck(&ITesselDevice::TesselDriver, Device).As<IDeviceMemoryInformation>();
}

bool IsControlledInstrumentConfigurator(const WideString& AConfiguratorName) {
  return WideSameText(AConfiguratorName, u"DIGITAL_IO") || WideSameText(AConfiguratorName, u"MEMORY_INSTRUMENT");
}

// Drops the top four bits, the version field of a JTAG id code, unless bits 1 to 11, the
// manufacturer field, hold 0x6E. So 0x12345093 becomes 0x02345093, while 0x120000DD is returned
// whole.
Cardinal GetMaskedIdCode(Cardinal IdCode) { return ((IdCode >> 1) & 0x7FF) == 0x6E ? IdCode : IdCode & 0x0FFFFFFF; }

// The device manager's own comparison decides when there is one; the masked comparison is the
// fallback, so the two need not agree on every pair.
bool CompareIdCodes(Cardinal IdCodeA, Cardinal IdCodeB) {
  if (ComPtr<IDeviceManager> Manager = GetDeviceManager())
    return OleCheck(&IDeviceManager::CompareIdCodes, Manager, IdCodeA, IdCodeB);
  return GetMaskedIdCode(IdCodeA) == GetMaskedIdCode(IdCodeB);
}

// The first matching table entry gives the kind. An unknown code also answers ePlinthElm, so ask
// IdCodeIsPlinthController first where the difference matters.
TPlinthKind GetPlinthKindFromIdCode(Cardinal IdCode) {
  for (size_t I = 0; I < std::size(cPlinthIdCodes); ++I)
    if (CompareIdCodes(IdCode, cPlinthIdCodes[I])) return TPlinthKind(I);
  return ePlinthElm;
}

bool IdCodeIsPlinthController(Cardinal IdCode) {
  for (Cardinal Code : cPlinthIdCodes)
    if (CompareIdCodes(IdCode, Code)) return true;
  return false;
}

bool DeviceIsPlinthController(ITesselDevice* TesselDevice) {
  return TesselDevice && IdCodeIsPlinthController(OleCheck(&IDeviceInformation::GetIdCode, TesselDevice));
}

void ClearMemoryImage(TMemoryImage& AImage) { AImage.fill(0); }

bool ElementsEqual(Cardinal Element1, Cardinal Element2) { return Element1 == Element2; }

// Index 0 is the lowest byte and the index wraps at four: from 0x11223344, index 0 gives 0x44 and
// index 5 gives 0x33.
Byte GetByteFromElement(Integer Index, Cardinal AElement) { return Byte(AElement >> ((Cardinal(Index) * 8) % 32)); }

// Index 0 is the highest byte here: index 1 with 0xAA turns 0x11223344 into 0x11AA3344. An index
// outside 0 to 3 leaves the element untouched.
void SetByteOnElement(Integer Index, Cardinal& AElement, Byte AByte) {
  if (Index < 0 || Index > 3) return;
  const Cardinal Shift = Cardinal(3 - Index) * 8;
  AElement = (AElement & ~(Cardinal(0xFF) << Shift)) | (Cardinal(AByte) << Shift);
}

TTesselAction GetTesselActionFromParameters(const AnsiChar* Parameters) {
  return ValueFromParameters<TTesselAction>(Parameters, "Action", idl::Enum_TTesselAction);
}

TTesselActionTarget GetTesselActionTargetFromParameters(const AnsiChar* Parameters) {
  return ValueFromParameters<TTesselActionTarget>(Parameters, "Target", idl::Enum_TTesselActionTarget);
}

AnsiString GetTesselActionParameterFromParameters(const AnsiChar* Parameters) {
  return ParameterOf(Parameters, "ActionParameter");
}

AnsiString GetToolchainNameFromParameters(const AnsiChar* Parameters) {
  return ParameterOf(Parameters, "ToolchainName");
}

// The cases are spellings an identifier cannot carry, such as "3.3V GTL+", or ones whose letter
// case differs from it.
AnsiString IOStandardParameterName(TDeviceIOStandardType AType) {
  switch (AType) {
    case eGTL33: return "3.3V GTL";
    case eGTL25: return "2.5V GTL";
    case eGTLP33: return "3.3V GTL+";
    case eGTLP25: return "2.5V GTL+";
    case eMOBILE_DDR: return "Mobile_DDR";
    case eDMOBILE_DDR: return "DMobile_DDR";
    case eDISPLAY_PORT: return "Display_Port";
    default: break;
  }
  const auto& Names = idl::Enum_TDeviceIOStandardType.Names;
  // The + 1 skips the first character of the declared name. The range check turns a value beyond
  // the table into an empty string.
  return size_t(AType) < Names.size() ? AnsiString(Names[size_t(AType)] + 1) : AnsiString();
}

namespace {

// The differential standards added after the declared set was last extended (its stored form
// ends at value 143); they are differential all the same.
constexpr TDeviceIOStandardTypes cLaterDifferentialIOStandardTypes{eDMOBILE_DDR,    eDHSTLIIT_DCI, eDHSTLII_18T_DCI,
                                                                   eDSSTL15,        eDSSTL15_DCI,  eDSSTL2IIT_DCI,
                                                                   eDSSTL18IIT_DCI, eDSSTL15T_DCI};

}  // namespace

// A name counts if it matches either spelling of a differential standard: the one from
// IOStandardParameterName or the enumeration's text.
bool IsDifferentialIOStandard(std::string_view AStandardName) {
  const auto& Texts = idl::Enum_TDeviceIOStandardType.Texts;
  for (size_t I = 0; I < Texts.size(); ++I) {
    const auto Type = TDeviceIOStandardType(I);
    if (!cDifferentialIOStandardTypes.Contains(Type) && !cLaterDifferentialIOStandardTypes.Contains(Type)) continue;
    if (StringsEqual(IOStandardParameterName(Type), AStandardName) || StringsEqual(Texts[I], AStandardName))
      return true;
  }
  return false;
}

namespace {

// The device of a library reference when it is an FPGA or CPLD with a driver, handed to AUse
// before the device goes back to the manager (on every path). False when there is no such device.
template <class F>
bool WithFPGADevice(IDeviceManager* AManager, std::string_view LibraryReference, F AUse) {
  ComPtr<ITesselDevice> Device = OleCheck(&IDeviceManager::GetDevice, AManager, Utf8ToWide(LibraryReference));
  if (!Device) return false;
  bool IsFPGA = false;
  try {
    // A device without a driver is not asked what it supports, and so counts as no FPGA.
    if (OleCheck(&ITesselDevice::TesselDriver, Device)) {
      char Fpga[] = "FPGA", Cpld[] = "CPLD";
      IsFPGA = OleCheck(&ITesselDevice::Supports, Device, Fpga) || OleCheck(&ITesselDevice::Supports, Device, Cpld);
    }
    // The device is lent for the length of this call; AUse must not keep the pointer, because the
    // device is released right after.
    if (IsFPGA) AUse(Device.Get());
  } catch (...) {
    OleCheck(AManager->ReleaseDevice(Device.Get()));
    throw;
  }
  OleCheck(AManager->ReleaseDevice(Device.Get()));
  return IsFPGA;
}

}  // namespace

// The empty callback does nothing; just the test inside WithFPGADevice is wanted.
bool IsFPGADevice(std::string_view LibraryReference) {
  ComPtr<IDeviceManager> Manager = GetDeviceManager();
  return Manager && WithFPGADevice(Manager.Get(), LibraryReference, [](ITesselDevice*) {});
}

// False means one thing: the device is an FPGA or CPLD and its vendor is not in the enumeration.
// True is also the answer without a manager or such a device, and then AVendorKind keeps the
// caller's value, so initialise it before the call.
bool GetFPGAVendorKindFromLibRef(std::string_view LibraryReference, RT_VHDLSynthesis::TFPGAVendorKind& AVendorKind) {
  using namespace RT_VHDLSynthesis;
  ComPtr<IDeviceManager> Manager = GetDeviceManager();
  if (!Manager) return true;
  bool Result = true;
  WithFPGADevice(Manager.Get(), LibraryReference, [&](ITesselDevice* Device) {
    const AnsiString Vendor = VendorOf(Device);
    const auto& Names = idl::Enum_TFPGAVendorKind.Texts;
    // Set to false only once a device is at hand, and back to true by the first vendor text that
    // matches.
    Result = false;
    for (size_t I = 0; I < Names.size() && !Result; ++I)
      if (StringsEqual(Names[I], Vendor)) {
        AVendorKind = TFPGAVendorKind(I);
        Result = true;
      }
  });
  return Result;
}

bool IsGridArrayPackage(IDeviceInformation* DeviceInfo) {
  const AnsiString Package = WideToUtf8(OleCheck(&IDeviceInformation::GetPackageName, DeviceInfo));
  // The marks are searched for anywhere in the name and in upper case: "FG256" is a grid array,
  // "PQ208" is not.
  for (const char* Mark : {"BF", "BG", "CP", "CS", "FF", "FG", "FS", "FT", "SF", "UC"})
    if (Package.find(Mark) != AnsiString::npos) return true;
  return false;
}

AnsiString GetFPGAPinNumber(std::string_view APinNumber, IDeviceInformation* DeviceInfo) {
  // A pin that starts with something other than a digit, such as "A12" or "P7", is returned as it
  // is. An empty one goes on, to reach the conversion below.
  if (!DeviceInfo || !(APinNumber.empty() || std::isdigit(static_cast<unsigned char>(APinNumber[0]))))
    return AnsiString(APinNumber);
  if (!TakesPinPrefix(DeviceInfo, true)) return AnsiString(APinNumber);
  Integer Number;
  if (APinNumber.empty()) StrToInt(APinNumber);                         // raises the conversion error
  if (!TryStrToInt(APinNumber, Number)) return AnsiString(APinNumber);  // "12A": no number
  // The original text is kept behind the prefix, not the converted number, so leading zeros
  // survive: "07" becomes "P07".
  return "P" + AnsiString(APinNumber);
}

// The reverse of GetFPGAPinNumber: "P12" becomes "12" for the devices that take the prefix. On a
// grid array the P is part of the pin's name and stays.
AnsiString GetFPGASchPinNumber(std::string_view APortPinNumber, IDeviceInformation* DeviceInfo) {
  if (APortPinNumber.starts_with('P') && TakesPinPrefix(DeviceInfo, true)) return AnsiString(APortPinNumber.substr(1));
  return AnsiString(APortPinNumber);
}

// Strips the prefix for Actel alone; a Xilinx pin "P12" keeps its P here, unlike in
// GetFPGASchPinNumber.
AnsiString GetFPGAVendorPinNumber(std::string_view APortPinNumber, IDeviceInformation* DeviceInfo) {
  if (APortPinNumber.starts_with('P') && TakesPinPrefix(DeviceInfo, false)) return AnsiString(APortPinNumber.substr(1));
  return AnsiString(APortPinNumber);
}

TTesselCoreKind GetTesselCoreKindFromString(std::string_view S) {
  const auto& Texts = idl::Enum_TTesselCoreKind.Texts;
  for (size_t I = 0; I < Texts.size(); ++I)
    if (StringsEqual(Texts[I], S)) return TTesselCoreKind(I);
  // One further spelling is accepted after the enumeration's texts; anything else gives
  // eTesselCoreKind_None.
  return StringsEqual("Processor_Standard", S) ? eTesselCoreKind_Processor_Standard : eTesselCoreKind_None;
}

TTesselCoreKind GetTesselCoreKindFromParameters(const AnsiChar* Parameters) {
  AnsiString Value;
  if (!GetState_ParameterValue(Parameters, cTesselParameterName_Core, Value)) return eTesselCoreKind_None;
  return GetTesselCoreKindFromString(Value);
}

}  // namespace qw
