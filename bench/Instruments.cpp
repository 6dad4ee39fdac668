// Instrument painting: a gauge of about 200 x 200 pixels with ticks, numbers and needle, and a
// front panel of 40 bound instruments repainted after a poll in which 5 signals changed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "base/Strings.h"
#include "instruments/DigitalIOControls.h"
#include "instruments/InstrumentComms.h"
#include "instruments/InstrumentGraphics.h"
#include "rtl/xp/Startup.h"
#include "platform/Window.h"
#include "ui/Forms.h"
#include "ui/Startup.h"

namespace {

using namespace qw;

void StartUi() {
  static const bool Done = [] {
    Initialize_Forms();
    Initialize_XPUtils();
    return true;
  }();
  (void)Done;
}

/// A gauge measured to about 200 x 200 pixels.
std::unique_ptr<TInstrumentGauge> NewGauge() {
  auto G = std::make_unique<TInstrumentGauge>(nullptr);
  G->SetStartAngle(225);
  G->SetEndAngle(315);
  G->SetRadius(62);
  G->Needle()->SetKind(gnkTearDrop);
  G->Needle()->SetCenterSize(12);
  G->Needle()->SetEdgeSize(4);
  G->SetPosition(42);
  return G;
}

void GaugePaint200(benchmark::State& State) {
  StartUi();
  auto G = NewGauge();
  auto B = NewBitmap32(G->Width(), G->Height());
  for (auto _ : State) {
    TGdiPlusScope Smooth;
    G->PaintControlBackground(B.get(), 0, 0);
    G->PaintControlForeground(B.get(), 0, 0);
  }
  State.SetLabel(IntToStr(G->Width()) + "x" + IntToStr(G->Height()));
}
BENCHMARK(GaugePaint200)->Unit(benchmark::kMillisecond);

void GaugeNeedleOnPlate(benchmark::State& State) {
  StartUi();
  auto G = NewGauge();
  auto B = NewBitmap32(G->Width(), G->Height());
  for (auto _ : State) {
    TGdiPlusScope Smooth;
    G->PaintControlForeground(B.get(), 0, 0);
  }
}
BENCHMARK(GaugeNeedleOnPlate)->Unit(benchmark::kMillisecond);

/// A single input instrument with its signal.
class TBenchSignal : public TInterfacedObject, public IIOSignal {
  QW_INTERFACES(TInterfacedObject, IIOSignal)
public:
  TBenchSignal(ISignalInstrument* AOwner, std::string AName) : Owner(AOwner), Name(std::move(AName)) {}
  HRESULT GetSignalInstrument(ISignalInstrument** Result) override {
    *Result = Owner;
    Owner->AddRef();
    return S_OK;
  }
  HRESULT GetName(WideString* Result) override {
    *Result = Utf8ToWide(Name + "[7..0]");
    return S_OK;
  }
  HRESULT GetWidth(Integer* Result) override {
    *Result = 8;
    return S_OK;
  }
  HRESULT GetValue(TSignalValueType* Result) override {
    *Result = Value;
    return S_OK;
  }
  HRESULT SetValue(Cardinal AValue) override {
    Value = AValue;
    return S_OK;
  }
  HRESULT ForceGetSetValue() override { return S_OK; }
  ISignalInstrument* Owner;
  std::string Name;
  Cardinal Value = 0;
};

class TBenchInstrument : public TInterfacedObject, public ISignalInstrument {
  QW_INTERFACES(TInterfacedObject, ISignalInstrument)
public:
  HRESULT GetDesignator(WideString* Result) override {
    *Result = u"U1";
    return S_OK;
  }
  HRESULT GetInputSignalCount(Integer* Result) override {
    *Result = Integer(Signals.size());
    return S_OK;
  }
  HRESULT GetInputSignal(Integer Index, IIOSignal** Result) override {
    *Result = Signals[size_t(Index)].Get();
    (*Result)->AddRef();
    return S_OK;
  }
  HRESULT GetOutputSignalCount(Integer* Result) override { return GetInputSignalCount(Result); }
  HRESULT GetOutputSignal(Integer Index, IIOSignal** Result) override { return GetInputSignal(Index, Result); }
  HRESULT GetSignalByName(const WideString& AName, IIOSignal** Result) override {
    *Result = nullptr;
    for (auto& S : Signals)
      if (Utf8ToWide(S->Name) == AName) {
        *Result = S.Get();
        S->AddRef();
      }
    return S_OK;
  }
  HRESULT BeginUpdate() override { return S_OK; }
  HRESULT EndUpdate() override { return S_OK; }
  HRESULT IsInUpdate(LongBool* Result) override {
    *Result = false;
    return S_OK;
  }
  HRESULT UpdateSignals(LongBool, LongBool) override { return S_OK; }
  std::vector<ComPtr<TBenchSignal>> Signals;
};

void FrontPanel40Poll5(benchmark::State& State) {
  StartUi();
  ComPtr<TBenchInstrument> U1(new TBenchInstrument);
  for (Integer I = 0; I < 40; ++I) U1->Signals.emplace_back(new TBenchSignal(U1.Get(), "S" + IntToStr(I)));
  SetInstrumentSource([&](const GUID&) { return std::vector<ComPtr<IInterface>>{ComPtr<IInterface>(
                                             static_cast<ISignalInstrument*>(U1.Get()))}; });
  {
    auto Form = std::make_unique<TForm>(Application, 0);
    Form->SetBounds(0, 0, 960, 620);
    auto* Plate = new dio::TInstrumentBackgroundPanel(Form.get());
    Plate->SetParent(Form.get());
    auto* Links = new TSignalLinkManager(Form.get());
    Links->SetAutoPolling(false);
    for (Integer I = 0; I < 40; ++I) {
      auto* Link = new TInputIOSignalLink(Form.get());
      Link->SetManager(Links);
      Link->SetCompoundSignalName("U1:S" + IntToStr(I) + "[7..0]");
      const Integer X = 50 + (I % 8) * 110, Y = 20 + (I / 8) * 115;
      TControl* C;
      switch (I % 4) {
        case 0: {
          auto* G = new dio::TInstrumentGauge(Form.get());
          G->SetRadius(30);
          G->Numbers()->SetVisible(false);
          G->SetSignalLink(Link);
          C = G;
          break;
        }
        case 1: {
          auto* D = new dio::TInstrumentLEDDigits(Form.get());
          D->SetSignalLink(Link);
          C = D;
          break;
        }
        case 2: {
          auto* L = new dio::TInstrumentLEDsPanel(Form.get());
          L->SetSignalLink(Link);
          C = L;
          break;
        }
        default: {
          auto* N = new dio::TInstrumentNumericPanel(Form.get());
          N->SetSignalLink(Link);
          C = N;
          break;
        }
      }
      C->SetParent(Plate);
      C->SetLeft(X);
      C->SetTop(Y);
    }
    Form->Show();
    Application->ProcessMessages();
    UpdateWindow(Form->Handle());
    const Integer Builds = Plate->ImageBuilds();
    Cardinal Tick = 0;
    for (auto _ : State) {
      ++Tick;
      for (Integer K = 0; K < 5; ++K) U1->Signals[size_t(K * 7)]->Value = (Tick * 13 + K) & 0xFF;
      SignalInstrumentManager()->Poll();
      UpdateWindow(Plate->Handle());
    }
    State.SetLabel("plate images built while polling: " + IntToStr(Plate->ImageBuilds() - Builds));
  }
  SetInstrumentSource(nullptr);
}
BENCHMARK(FrontPanel40Poll5)->Unit(benchmark::kMillisecond);

/// 1 MB of text lines of up to 100 characters received by a terminal of 120 columns.
void TerminalReceive1MB(benchmark::State& State) {
  std::string Text;
  for (Integer I = 0; Text.size() < (1u << 20); ++I) Text += "line " + IntToStr(I) + std::string(size_t(I % 90), '*') + "\r\n";
  Text.resize(1u << 20);
  for (auto _ : State) {
    TTerminalBuffer B;
    B.SetColumns(120);
    for (char C : Text) B.AddChar(C, false);
    benchmark::DoNotOptimize(B.LineCount());
    State.SetLabel("lines kept: " + IntToStr(B.LineCount()));
  }
  State.SetBytesProcessed(State.iterations() * Int64(Text.size()));
}
BENCHMARK(TerminalReceive1MB)->Unit(benchmark::kMillisecond);

}  // namespace
