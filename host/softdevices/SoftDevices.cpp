// The test host's soft-device library: one simulated JTAG port whose hard chain holds a fixed row
// of devices, so that scripts can scan a chain and read its devices' identification codes without
// a cable. The module finds it as the host's soft-device library among the loaded libraries
// (libSoftDevices.so); the host loads it before the module. It answers the port entries
// (GetJTagPortCount, GetJTagPort, ScanJTagPorts, ReleaseJTagPorts, SetJTagTicks) and nothing else,
// and stands on declarations only, so that it links to nothing of the module's.
#include <cstdio>
#include <vector>

#include "base/Com.h"
#include "SimulatedLibraries.h"
#include "softdevices/RT_SoftDevices.defaults.h"

namespace {

using namespace qw;
using namespace qw::RT_SoftDevices;
using qw::host::Answer;
using qw::host::TCounted;

/// A device of the simulated chain.
struct TChainDevice {
  Cardinal IdCode;
  Integer InstructionLength;
};

/// The devices of the chain, nearest to TDI first.
constexpr TChainDevice cChain[] = {{0x2A41C093, 6}, {0x05B2D0DD, 8}, {0x0100E093, 4}};

class TDevice : public TCounted<TDefaultImpl_IJTagDevice<IJTagDevice>, IJTagDevice, IDevice> {
public:
  explicit TDevice(const TChainDevice& D) : FDevice(D) {}
  HRESULT GetInstructionLength(Integer* Result) override {
    *Result = FDevice.InstructionLength;
    return S_OK;
  }

private:
  TChainDevice FDevice;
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
    for (const TChainDevice& D : cChain) FDevices.emplace_back(new TDevice(D));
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
  TPort() : FHard(new TChannel(this)) {}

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
  HRESULT GetUniqueId(WideString* Result) override {
    *Result = u"SIM0";
    return S_OK;
  }

private:
  ComPtr<IJTagChannel> FHard;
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
