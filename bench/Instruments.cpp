// Instrument painting: a gauge of about 200 x 200 pixels with ticks, numbers and needle, and a
// front panel of 40 bound instruments repainted after a poll in which 5 signals changed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "base/Strings.h"
#include "instruments/DigitalIOControls.h"
#include "instruments/InstrumentComms.h"
#include "instruments/InstrumentGraphics.h"
#include "instruments/FakeSoftDevice.h"
#include "controls/Startup.h"
#include "platform/Window.h"
#include "ui/Forms.h"
#include "ui/Startup.h"

namespace {

using namespace qw;

// The lambda that initialises the static runs once per process, so the two initialisers run in
// this order exactly once, however many benchmarks call this function. The benchmarks that create
// controls call it before anything else.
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
  // The bitmap takes its size from the finished gauge and is created outside the loop, so its
  // allocation isn't timed.
  auto B = NewBitmap32(G->Width(), G->Height());
  for (auto _ : State) {
    // The scope opens and closes inside each iteration, so its cost is part of the measured time.
    TGdiPlusScope Smooth;
    G->PaintControlBackground(B.get(), 0, 0);
    G->PaintControlForeground(B.get(), 0, 0);
  }
  State.SetLabel(IntToStr(G->Width()) + "x" + IntToStr(G->Height()));
}
BENCHMARK(GaugePaint200)->Unit(benchmark::kMillisecond);

// This is GaugePaint200 without the background pass, so the difference between the two times is
// the cost of the background. Nothing clears the bitmap between iterations.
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

void FrontPanel40Poll5(benchmark::State& State) {
  StartUi();
  test::TFakeSoftDevices Devices;
  test::TFakeInstrument* U1 = Devices.Add("U1");
  // The links below bind to these same names with "U1:" in front, so both texts must change
  // together.
  for (Integer I = 0; I < 40; ++I) U1->Add("S" + IntToStr(I) + "[7..0]");
  Devices.Publish();
  {
    // The inner block destroys the form, and the controls it owns, before Devices goes.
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
      // Eight columns by five rows: the last control, I = 39, falls in column 7 and row 4, at X =
      // 820 and Y = 480.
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
    // Taken after the first paint, so that the label counts only the images built during the loop.
    const Integer Builds = Plate->ImageBuilds();
    Cardinal Tick = 0;
    for (auto _ : State) {
      ++Tick;
      // The indices are 0, 7, 14, 21 and 28, which reach two gauges and one of each other kind. A
      // step of 13 modulo 256 gives each signal a value different from its last one.
      for (Integer K = 0; K < 5; ++K) U1->Signals[size_t(K * 7)]->Value = (Tick * 13 + K) & 0xFF;
      SignalInstrumentManager()->Poll();
      // The loop runs no message processing, so this call brings the pending paint into the timed
      // iteration.
      UpdateWindow(Plate->Handle());
    }
    State.SetLabel("plate images built while polling: " + IntToStr(Plate->ImageBuilds() - Builds));
  }
}
BENCHMARK(FrontPanel40Poll5)->Unit(benchmark::kMillisecond);

/// 1 MB of text lines of up to 100 characters received by a terminal of 120 columns.
void TerminalReceive1MB(benchmark::State& State) {
  std::string Text;
  for (Integer I = 0; Text.size() < (1u << 20); ++I)
    Text += "line " + IntToStr(I) + std::string(size_t(I % 90), '*') + "\r\n";
  // The loop above stops only after reaching the size, so the overshoot is cut here to exactly
  // 1,048,576 bytes, possibly in the middle of a line.
  Text.resize(1u << 20);
  for (auto _ : State) {
    // A new buffer each time keeps lines from piling up across iterations.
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
