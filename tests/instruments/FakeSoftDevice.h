// A soft device's signal instruments as the host's drivers would give them: named IO signals with
// values, counted writes and refreshes, installed as the source the instrument managers read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/Strings.h"
#include "instruments/DigitalIO.h"

namespace qw::test {

class TFakeSignal : public TInterfacedObject, public IIOSignal {
  QW_INTERFACES(TInterfacedObject, IIOSignal)
public:
  TFakeSignal(ISignalInstrument* Owner, std::string AName, Cardinal AValue = 0)
      : FOwner(Owner), Name(std::move(AName)), Value(AValue) {}
  // By the COM rule the reference handed out is counted for the caller, who has to release it. A
  // signal made without an owner gives null and still succeeds.
  HRESULT GetSignalInstrument(ISignalInstrument** Result) override {
    *Result = FOwner;
    if (FOwner) FOwner->AddRef();
    return S_OK;
  }
  HRESULT GetName(WideString* Result) override {
    *Result = Utf8ToWide(Name);
    return S_OK;
  }
  // The width is 32 whatever range the name carries, so a reader has to take the bits from the
  // name.
  HRESULT GetWidth(Integer* Result) override {
    *Result = 32;
    return S_OK;
  }
  HRESULT GetValue(TSignalValueType* Result) override {
    *Result = Value;
    return S_OK;
  }
  // Counts each write, even of the value already held, so a test can catch needless ones.
  HRESULT SetValue(Cardinal AValue) override {
    Value = AValue;
    ++Writes;
    return S_OK;
  }
  HRESULT ForceGetSetValue() override { return S_OK; }

  // Not counted, because the instrument already holds its signals: counting both ways would keep
  // the two alive for ever. The pointer is good only while the instrument lives.
  ISignalInstrument* FOwner;
  std::string Name;
  Cardinal Value;
  int Writes = 0;
};

class TFakeInstrument : public TInterfacedObject, public ISignalInstrument {
  QW_INTERFACES(TInterfacedObject, ISignalInstrument)
public:
  explicit TFakeInstrument(std::string ADesignator) : Designator(std::move(ADesignator)) {}
  /// Adds a signal named Name[High..0] (or Name for a one-bit signal).
  TFakeSignal* Add(const std::string& Name, Cardinal Value = 0) {
    // The ComPtr in the list keeps the signal alive, so the plain pointer returned is good as long
    // as the instrument and needs no release.
    Signals.emplace_back(new TFakeSignal(this, Name, Value));
    return Signals.back().Get();
  }
  HRESULT GetDesignator(WideString* Result) override {
    *Result = Utf8ToWide(Designator);
    return S_OK;
  }
  HRESULT GetInputSignalCount(Integer* Result) override {
    *Result = Integer(Signals.size());
    return S_OK;
  }
  // The index is not checked and must be below the count. The added reference belongs to the
  // caller.
  HRESULT GetInputSignal(Integer Index, IIOSignal** Result) override {
    *Result = Signals[size_t(Index)].Get();
    (*Result)->AddRef();
    return S_OK;
  }
  // Inputs and outputs are the same list, so each signal shows up on both sides.
  HRESULT GetOutputSignalCount(Integer* Result) override { return GetInputSignalCount(Result); }
  HRESULT GetOutputSignal(Integer Index, IIOSignal** Result) override { return GetInputSignal(Index, Result); }
  // Compares the part before the bracket, whatever its case: LEDS finds LEDS[7..0], and a name
  // without a bracket is compared whole. An unknown name gives null with S_OK, so callers have to
  // test the pointer.
  HRESULT GetSignalByName(const WideString& AName, IIOSignal** Result) override {
    *Result = nullptr;
    for (auto& S : Signals) {
      AnsiString Base = S->Name.substr(0, S->Name.find('['));
      if (SameText(Base, WideToUtf8(AName))) {
        *Result = S.Get();
        S->AddRef();
      }
    }
    return S_OK;
  }
  HRESULT BeginUpdate() override { return S_OK; }
  HRESULT EndUpdate() override { return S_OK; }
  HRESULT IsInUpdate(LongBool* Result) override {
    *Result = false;
    return S_OK;
  }
  // Refreshes of inputs are counted; a call for outputs alone leaves no trace.
  HRESULT UpdateSignals(LongBool AInput, LongBool) override {
    if (AInput) ++InputRefreshes;
    return S_OK;
  }

  std::string Designator;
  std::vector<ComPtr<TFakeSignal>> Signals;
  int InputRefreshes = 0;
};

/// The devices the managers see while it lives; Publish makes them see the current list.
struct TFakeSoftDevices {
  TFakeSoftDevices() { Publish(); }
  // The installed source captures this object, so it has to be taken out before the object goes.
  ~TFakeSoftDevices() { SetInstrumentSource(nullptr); }
  // Adding a device does not tell the manager: call Publish afterwards to have it refresh.
  TFakeInstrument* Add(const std::string& Designator) {
    Instruments.emplace_back(new TFakeInstrument(Designator));
    return Instruments.back().Get();
  }
  void Publish() {
    // The list is read at each call and not copied here, so the source gives the devices present
    // at that moment. Kinds other than signal instruments get an empty list.
    SetInstrumentSource([this](const GUID& Kind) {
      std::vector<ComPtr<IInterface>> R;
      if (Kind == ISignalInstrument::IID)
        for (auto& I : Instruments) R.emplace_back(static_cast<ISignalInstrument*>(I.Get()));
      return R;
    });
    // There may be no manager yet, in which case installing the source is all there is to do.
    if (TSignalInstrumentManager* M = SignalInstrumentManager()) M->Refresh();
  }
  std::vector<ComPtr<TFakeInstrument>> Instruments;
};

}  // namespace qw::test
