// The test host's soft-device library: one simulated JTAG port whose hard chain holds a fixed row
// of devices, so that scripts can scan a chain and read its devices' identification codes without
// a cable. The module finds it as the host's soft-device library among the loaded libraries
// (libSoftDevices.so); the host loads it before the module. It answers the port entries
// (GetJTagPortCount, GetJTagPort, ScanJTagPorts, ReleaseJTagPorts, SetJTagTicks) and the catalogue's
// (DeviceCatalogue.cpp), and stands on declarations only, so that it links to nothing of the module's.
#include <cstdio>
#include <vector>

#include "base/Com.h"
#include "SimulatedLibraries.h"
#include "softdevices/RT_SoftDevices.defaults.h"

// The catalogue's device manager (DeviceCatalogue.cpp).
extern "C" qw::HRESULT GetDeviceManager(qw::RT_SoftDevices::IDeviceManager** Result);

namespace {

using namespace qw;
using namespace qw::RT_SoftDevices;
using qw::host::Answer;
using qw::host::TCounted;

/// A device of the simulated chain.
struct TChainDevice {
  Cardinal IdCode;
  Integer InstructionLength;
  Integer BoundaryLength;
};

/// The devices of the chain, nearest to TDI first; their id codes are in the catalogue
/// (DeviceFamilies.ini).
constexpr TChainDevice cChain[] = {{0x2A41C093, 6, 344}, {0x05B2D0DD, 8, 612}, {0x0100E093, 4, 96}};

/// The catalogue's names for an id code, joined by commas.
WideString CatalogueNames(Cardinal IdCode) {
  ComPtr<IDeviceManager> Manager;
  WideString Names;
  if (GetDeviceManager(Manager.Put()) == S_OK && Manager) Manager->GetDeviceNamesForIdCode(IdCode, &Names);
  return Names;
}

/// A device found by a scan. The test host has no boundary-scan description files: the device
/// answers its id code and register lengths, the catalogue's name for it, and no pins, cells,
/// instructions or register associations.
class TDevice : public TCounted<TDefaultImpl_IJTagDevice<IJTagDevice>, IJTagDevice, IDevice> {
public:
  TDevice(const TChainDevice& D, Integer AIndex) : FDevice(D), FIndex(AIndex) {
    const WideString Names = CatalogueNames(D.IdCode);
    FName = Names.substr(0, Names.find(u','));
  }
  HRESULT GetBSDL(IBSDLEntity** Result) override { return Answer<IBSDLEntity>(nullptr, Result); }
  HRESULT GetDeviceInformation(IDeviceInformation** Result) override {
    return Answer<IDeviceInformation>(nullptr, Result);
  }
  HRESULT GetIdCodeFromDevice(Cardinal* Result) override { return Give(Result, FDevice.IdCode); }
  HRESULT GetInstructionLength(Integer* Result) override { return Give(Result, FDevice.InstructionLength); }
  /// What the device is known as says its id code: the catalogue's, 0 for a device it lacks.
  HRESULT GetIdCodeFromBSDL(Cardinal* Result) override {
    Cardinal IdCode = 0;
    WideString Path, Vendor, Family, Display, Type;
    Cardinal Masked = 0;
    Boolean Known = false;
    ComPtr<IDeviceManager> Manager;
    if (!FName.empty() && GetDeviceManager(Manager.Put()) == S_OK && Manager)
      Manager->GetDeviceCachedInfo(FName, Path, Vendor, Family, Display, Type, IdCode, Masked, &Known);
    return Give(Result, Known ? IdCode : 0);
  }
  HRESULT GetBoundaryLength(Integer* Result) override { return Give(Result, FDevice.BoundaryLength); }
  HRESULT GetIndex(Integer* Result) override { return Give(Result, FIndex); }
  HRESULT SetIndex(Integer AIndex) override {
    FIndex = AIndex;
    return S_OK;
  }
  HRESULT GetFilename(WideString* Result) override {
    Result->clear();
    return S_OK;
  }
  HRESULT GetCurrentDeviceName(WideString* Result) override {
    *Result = FName;
    return S_OK;
  }
  /// One of the catalogue's names for the device's id code; any other is refused.
  HRESULT UpdateWithPreferredDeviceName(const WideString& AName) override {
    const WideString Names = u"," + CatalogueNames(FDevice.IdCode) + u",";
    if (AName.empty() || Names.find(u"," + AName + u",") == WideString::npos) return E_INVALIDARG;
    FName = AName;
    return S_OK;
  }
  HRESULT GetPin(Integer, IScanPin** Result) override { return None(Result); }
  HRESULT GetPinMapping(Integer, IPinMapping** Result) override { return None(Result); }
  HRESULT GetBoundaryCell(Integer, IBoundaryCell** Result) override { return None(Result); }
  HRESULT GetInstructionOpcode(Integer, IInstructionOpCode** Result) override { return None(Result); }
  HRESULT GetRegisterAssociation(Integer, IRegisterAssociation** Result) override { return None(Result); }
  HRESULT ReadPinStatesFromChain() override { return S_OK; }
  HRESULT GetPinCount(Integer* Result) override { return Give(Result, 0); }
  HRESULT GetPinMappingCount(Integer* Result) override { return Give(Result, 0); }
  HRESULT GetBoundaryCellCount(Integer* Result) override { return Give(Result, 0); }
  HRESULT GetInstructionOpcodeCount(Integer* Result) override { return Give(Result, 0); }
  HRESULT GetRegisterAssociationCount(Integer* Result) override { return Give(Result, 0); }
  HRESULT ReloadBSDL() override { return S_OK; }

private:
  template <class T>
  static HRESULT Give(T* Result, T Value) {
    *Result = Value;
    return S_OK;
  }
  /// An index past the (empty) lists.
  template <class I>
  static HRESULT None(I** Result) {
    *Result = nullptr;
    return E_INVALIDARG;
  }
  TChainDevice FDevice;
  Integer FIndex;
  WideString FName;
};

/// The port's SPI channel, with one serial flash behind it: the read-identification command (9Fh)
/// answers the flash's three id bytes; anything else reads back all ones, as an idle data line does.
class TSPIChannel : public TCounted<TDefaultImpl_ISPIChannel<ISPIChannel>, ISPIChannel, IDeviceChannel> {
public:
  static constexpr Byte cReadId = 0x9F;
  static constexpr Byte cFlashId[] = {0xEF, 0x40, 0x17};

  HRESULT OpenChannel(LongBool* Result) override {
    *Result = true;
    return S_OK;
  }
  HRESULT CloseChannel() override { return S_OK; }
  HRESULT SPI_SendReceiveData(std::span<Byte> AData, Integer ALength) override {
    if (ALength < 0 || size_t(ALength) > AData.size()) return E_INVALIDARG;
    const bool ReadId = ALength > 0 && AData[0] == cReadId;
    for (Integer I = 1; I < ALength; ++I)
      AData[size_t(I)] = ReadId && size_t(I) <= std::size(cFlashId) ? cFlashId[I - 1] : 0xFF;
    if (ALength > 0) AData[0] = 0xFF;
    return S_OK;
  }
  HRESULT SPI_SendReceiveByte(Byte, Byte* Result) override {
    *Result = 0xFF;
    return S_OK;
  }
};

/// The port's hard chain: nothing is known of it until it is scanned; a scan finds the devices
/// and leaves the controllers reset.
class TChannel : public TCounted<TDefaultImpl_IJTagChannel<IJTagChannel>, IJTagChannel, IDeviceChannel> {
public:
  explicit TChannel(IJtagPort* APort) : FPort(APort) {}

  HRESULT OpenChannel(LongBool* Result) override {
    *Result = true;
    return S_OK;
  }
  HRESULT CloseChannel() override { return S_OK; }
  HRESULT ScanChain() override {
    FDevices.clear();
    for (const TChainDevice& D : cChain) FDevices.emplace_back(new TDevice(D, Integer(FDevices.size())));
    FState = TEST_LOGIC_RESET;
    return S_OK;
  }
  HRESULT GetDeviceCount(Integer* Result) override {
    *Result = Integer(FDevices.size());
    return S_OK;
  }
  HRESULT GetChainLength(Integer* Result) override {
    Integer Length = 0;
    for (size_t I = 0; I < FDevices.size(); ++I) Length += cChain[I].InstructionLength;
    *Result = Length;
    return S_OK;
  }
  HRESULT GetDevice(Integer AIndex, IJTagDevice** Result) override {
    if (AIndex < 0 || size_t(AIndex) >= FDevices.size()) {
      *Result = nullptr;
      return E_INVALIDARG;
    }
    return Answer(FDevices[size_t(AIndex)].Get(), Result);
  }
  HRESULT DeviceOnline(Integer ADeviceIndex, LongBool* Result) override {
    *Result = ADeviceIndex >= 0 && size_t(ADeviceIndex) < FDevices.size();
    return S_OK;
  }
  /// Eight hexadecimal digits per device, in chain order.
  HRESULT GetStringForDevicesOnChain(WideString* Result) override {
    Result->clear();
    for (size_t I = 0; I < FDevices.size(); ++I) {
      char Hex[9];
      std::snprintf(Hex, sizeof Hex, "%08X", cChain[I].IdCode);
      Result->append(Hex, Hex + 8);
    }
    return S_OK;
  }
  HRESULT PlaceAllDevicesInBypass() override { return S_OK; }
  HRESULT FlushJTAGBuffer() override { return S_OK; }
  HRESULT CurrentTapState(TTapState* Result) override {
    *Result = FState;
    return S_OK;
  }
  HRESULT ResetTAP() override {
    FState = TEST_LOGIC_RESET;
    return S_OK;
  }
  HRESULT MoveToState(TTapState AState) override {
    FState = AState;
    return S_OK;
  }
  HRESULT GetOwnerJtagPort(IJtagPort** Result) override { return Answer(FPort, Result); }

private:
  IJtagPort* FPort;  // the port holds the channel
  std::vector<ComPtr<IJTagDevice>> FDevices;
  TTapState FState = TapState_Undefined;
};

class TPort : public TCounted<TDefaultImpl_IJtagPort<IJtagPort>, IJtagPort> {
public:
  TPort() : FHard(new TChannel(this)), FSPI(new TSPIChannel) {}

  HRESULT GetShortDescription(WideString* Result) override {
    *Result = u"Simulated";
    return S_OK;
  }
  HRESULT GetLongDescription(WideString* Result) override {
    *Result = u"Simulated JTAG port of the test host";
    return S_OK;
  }
  HRESULT InitializeJTagPort(LongBool* Result) override {
    *Result = true;
    return S_OK;
  }
  HRESULT IsConnected(LongBool* Result) override {
    *Result = true;
    return S_OK;
  }
  HRESULT Scan(Boolean, LongBool* Result) override {
    *Result = true;
    return FHard->ScanChain();
  }
  HRESULT GetJTagChannel_Hard(IJTagChannel** Result) override { return Answer(FHard.Get(), Result); }
  HRESULT GetSPIChannel(ISPIChannel** Result) override { return Answer(FSPI.Get(), Result); }
  HRESULT GetUniqueId(WideString* Result) override {
    *Result = u"SIM0";
    return S_OK;
  }

private:
  ComPtr<IJTagChannel> FHard;
  ComPtr<ISPIChannel> FSPI;
};

ComPtr<IJtagPort> GPort;  // found by the first scan

}  // namespace

#define QW_ENTRY extern "C" __attribute__((visibility("default")))

QW_ENTRY HRESULT GetJTagPortCount(Integer* Result) {
  *Result = GPort ? 1 : 0;
  return S_OK;
}
QW_ENTRY HRESULT GetJTagPort(Integer AIndex, IJtagPort** Result) { return Answer(AIndex == 0 ? GPort.Get() : nullptr, Result); }
QW_ENTRY HRESULT ScanJTagPorts() {
  if (!GPort) GPort = ComPtr<IJtagPort>(new TPort);
  LongBool Found = false;
  return GPort->Scan(true, &Found);
}
QW_ENTRY HRESULT ReleaseJTagPorts() {
  GPort = nullptr;
  return S_OK;
}
QW_ENTRY HRESULT SetJTagTicks(Integer) { return S_OK; }
