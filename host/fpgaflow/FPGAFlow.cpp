// The test host's soft-device workbench (libFPGAFlow.so): one simulated port with one soft
// device, a digital IO instrument "U_DIO", so that scripts reach a signal instrument through the
// module's instrument managers without a board. The instrument has an 8-bit input "SW" that
// reads the switches' fixed setting and an 8-bit output "LEDS" that keeps what is written to it.
// The module finds the library among the loaded ones; the host loads it before the module. It
// stands on declarations only.
#include <vector>

#include "base/Com.h"
#include "instruments/RT_Digital_IO.defaults.h"
#include "softdevices/RT_SoftDevices.defaults.h"
#include "softdevices/RT_SoftDevices_Workbench.defaults.h"
#include "SimulatedLibraries.h"

namespace {

using namespace qw;
using namespace qw::RT_SoftDevices;
using namespace qw::RT_Digital_IO;
using qw::host::Answer;
using qw::host::TCounted;

// The device and its link both report this index, so a script gets the same answer whichever of
// the two it asks.
constexpr Integer cJtagIndex = 3;
/// The switches' setting.
constexpr Cardinal cSwitches = 0xA5;

// T is deduced from both arguments, which must agree exactly, so a string literal has to be
// wrapped in WideString at the call. Result must not be null.
template <class T>
HRESULT Put(T Value, T* Result) {
  *Result = Value;
  return S_OK;
}

// One 8-bit signal of the instrument. Its value lives in this object alone: a read gives what was
// last kept, or the value it was made with.
class TSignal : public TCounted<TDefaultImpl_IIOSignal<IIOSignal>, IIOSignal> {
public:
  // AOwner is only stored. It is still being constructed here with its count at zero, so taking
  // and dropping a reference would delete it.
  TSignal(ISignalInstrument* AOwner, const char16_t* AName, Cardinal AValue, bool AWritable)
      : FOwner(AOwner), FName(AName), FValue(AValue), FWritable(AWritable) {}
  HRESULT GetSignalInstrument(ISignalInstrument** Result) override { return Answer(FOwner, Result); }
  HRESULT GetName(WideString* Result) override { return Put(FName, Result); }
  HRESULT GetWidth(Integer* Result) override { return Put(Integer(8), Result); }
  HRESULT GetValue(Cardinal* Result) override { return Put(FValue, Result); }
  /// Eight bits are kept; an input is the device's to drive.
  HRESULT SetValue(Cardinal AValue) override {
    // SW is made unwritable and stays at 0xA5; the caller gets an error rather than a success that
    // changed nothing.
    if (!FWritable) return E_ACCESSDENIED;
    // Writing 0x1FF to LEDS keeps 0xFF, and writing 0x100 keeps 0.
    FValue = AValue & 0xFF;
    return S_OK;
  }
  HRESULT ForceGetSetValue() override { return S_OK; }

private:
  // Not counted: owner and signal would otherwise hold each other, and neither count could reach
  // zero.
  ISignalInstrument* FOwner;  // the instrument holds its signals
  WideString FName;
  Cardinal FValue;
  bool FWritable;
};

class TDevice;

/// The soft device's driver, which is the digital IO instrument too.
class TDriver : public TCounted<TDefaultImpl_ITesselDriver<ITesselDriver>, ITesselDriver, IDeviceInformation>,
                public TDefaultImpl_ISignalInstrument<ISignalInstrument> {
  using Counted = TCounted<TDefaultImpl_ITesselDriver<ITesselDriver>, ITesselDriver, IDeviceInformation>;

public:
  explicit TDriver(ITesselDevice* ADevice)
      : FDevice(ADevice),
        FInput(new TSignal(this, u"SW", cSwitches, false)),
        FOutput(new TSignal(this, u"LEDS", 0, true)) {}

  HRESULT QueryInterface(const GUID& IID, void** Obj) override {
    // The instrument is a second base with its own address inside the object, so its id needs its
    // own cast. IInterface is left to Counted, so asking for it through either base gives the same
    // pointer.
    if (IID == ISignalInstrument::IID) {
      *Obj = static_cast<ISignalInstrument*>(this);
      Counted::AddRef();
      return S_OK;
    }
    return Counted::QueryInterface(IID, Obj);
  }
  // Both bases declare AddRef and Release. These overrides serve both, so references taken as
  // driver and as instrument fall on one count.
  Integer AddRef() override { return Counted::AddRef(); }
  Integer Release() override { return Counted::Release(); }

  HRESULT GetTesselDevice(ITesselDevice** Result) override { return Answer(FDevice, Result); }
  HRESULT GetDeviceName(WideString* Result) override { return Put(WideString(u"DIGITAL_IO"), Result); }

  HRESULT GetDesignator(WideString* Result) override { return Put(WideString(u"U_DIO"), Result); }
  HRESULT GetInputSignalCount(Integer* Result) override { return Put(Integer(1), Result); }
  // An index other than 0 gives nil with S_OK, so callers must test the pointer and not just the
  // result.
  HRESULT GetInputSignal(Integer Index, IIOSignal** Result) override {
    return Answer(Index == 0 ? FInput.Get() : nullptr, Result);
  }
  HRESULT GetOutputSignalCount(Integer* Result) override { return Put(Integer(1), Result); }
  HRESULT GetOutputSignal(Integer Index, IIOSignal** Result) override {
    return Answer(Index == 0 ? FOutput.Get() : nullptr, Result);
  }
  HRESULT GetSignalByName(const WideString& ASignalName, IIOSignal** Result) override {
    IIOSignal* Found = ASignalName == u"SW" ? FInput.Get() : ASignalName == u"LEDS" ? FOutput.Get() : nullptr;
    return Answer(Found, Result);
  }
  // Updates nest: after two BeginUpdate calls and one EndUpdate, IsInUpdate still answers true.
  // The count holds nothing back; SetValue takes effect at once even inside an update.
  HRESULT BeginUpdate() override {
    ++FUpdates;
    return S_OK;
  }
  HRESULT EndUpdate() override {
    // An EndUpdate without its BeginUpdate leaves the count at 0, so the next BeginUpdate still
    // makes IsInUpdate true.
    if (FUpdates > 0) --FUpdates;
    return S_OK;
  }
  HRESULT IsInUpdate(LongBool* Result) override { return Put(LongBool(FUpdates > 0), Result); }
  HRESULT UpdateSignals(LongBool, LongBool) override { return S_OK; }

private:
  ITesselDevice* FDevice;  // the device holds its driver
  ComPtr<IIOSignal> FInput, FOutput;
  Integer FUpdates = 0;
};

class TDevice : public TCounted<TDefaultImpl_ITesselDevice<ITesselDevice>, ITesselDevice, IDeviceInformation> {
public:
  TDevice() : FDriver(static_cast<ITesselDriver*>(new TDriver(this))) {}
  HRESULT JTagIndex(Integer* Result) override { return Put(cJtagIndex, Result); }
  HRESULT TesselDriver(ITesselDriver** Result) override { return Answer(FDriver.Get(), Result); }
  HRESULT GetDeviceName(WideString* Result) override { return Put(WideString(u"DIGITAL_IO"), Result); }

private:
  ComPtr<ITesselDriver> FDriver;
};

// The port's entry for the soft device. It owns the device, and through it the driver and signals,
// and repeats the device's name and index.
class TLink : public TCounted<TDefaultImpl_IDeviceLink<IDeviceLink>, IDeviceLink> {
public:
  TLink() : FDevice(new TDevice) {}
  HRESULT GetTesselDevice(ITesselDevice** Result) override { return Answer(FDevice.Get(), Result); }
  HRESULT GetDeviceName(WideString* Result) override { return Put(WideString(u"DIGITAL_IO"), Result); }
  HRESULT GetJTAGIndex(Integer* Result) override { return Put(cJtagIndex, Result); }
  HRESULT GetIndex(Integer* Result) override { return Put(Integer(0), Result); }

private:
  ComPtr<ITesselDevice> FDevice;
};

class TJtagPort : public TCounted<TDefaultImpl_IJtagPort<IJtagPort>, IJtagPort> {
public:
  HRESULT GetShortDescription(WideString* Result) override { return Put(WideString(u"Simulated"), Result); }
  HRESULT IsConnected(LongBool* Result) override { return Put(LongBool(true), Result); }
};

class TPort : public TCounted<TDefaultImpl_ITesselPort<ITesselPort>, ITesselPort> {
public:
  TPort() : FJtag(new TJtagPort), FLink(new TLink) {}
  HRESULT GetJtagPort(IJtagPort** Result) override { return Answer(FJtag.Get(), Result); }
  HRESULT GetUniqueId(WideString* Result) override { return Put(WideString(u"SIM0"), Result); }
  HRESULT GetShortDescription(WideString* Result) override { return Put(WideString(u"Simulated"), Result); }
  // With the other device counts at zero, a script looping over boards, hard devices or processors
  // does nothing and finds its instrument among the soft devices.
  HRESULT GetBoardDeviceCount(Integer* Result) override { return Put(Integer(0), Result); }
  HRESULT GetHardDeviceCount(Integer* Result) override { return Put(Integer(0), Result); }
  HRESULT GetProcessorDeviceCount(Integer* Result) override { return Put(Integer(0), Result); }
  HRESULT GetSoftDeviceCount(Integer* Result) override { return Put(Integer(1), Result); }
  HRESULT GetSoftDevice(Integer Index, IDeviceLink** Result) override {
    return Answer(Index == 0 ? FLink.Get() : nullptr, Result);
  }

private:
  ComPtr<IJtagPort> FJtag;
  ComPtr<IDeviceLink> FLink;
};

class TWorkbench : public TCounted<TDefaultImpl_ITesselWorkbench<ITesselWorkbench>, ITesselWorkbench> {
public:
  // Making the workbench builds the whole chain at once: port, JTAG port, link, device, driver and
  // both signals.
  TWorkbench() : FPort(new TPort) {}
  HRESULT GetIsConnected(LongBool* Result) override { return Put(LongBool(true), Result); }
  HRESULT GetTesselPortCount(Integer* Result) override { return Put(Integer(1), Result); }
  HRESULT GetTesselPort(Integer Index, ITesselPort** Result) override {
    return Answer(Index == 0 ? FPort.Get() : nullptr, Result);
  }

private:
  ComPtr<ITesselPort> FPort;
};

ComPtr<ITesselWorkbench> GWorkbench;  // made on first use, kept for the process

}  // namespace

#define QW_ENTRY extern "C" __attribute__((visibility("default")))

QW_ENTRY HRESULT GetTesselWorkspace(ITesselWorkbench** Result) {
  // Later calls answer the same workbench, so the value of LEDS and an open update carry over
  // between scripts in one process.
  if (!GWorkbench) GWorkbench = ComPtr<ITesselWorkbench>(new TWorkbench);
  // The caller gets a reference of its own to release; the one in GWorkbench keeps the objects
  // alive after that.
  return Answer(GWorkbench.Get(), Result);
}
