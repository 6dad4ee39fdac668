// The form designer on a form of 500 components (buttons, edits and labels, a quarter of them in
// panels): selecting one by a click and dragging it a step at a time through the input driver,
// and opening the form's text into a fresh designed form. Figures: median and worst times are
// reported as counters ("median_ms", "worst_ms").
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "DesignerBench.h"
#include "base/Streams.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/FormDesigner.h"
#include "platform/Input.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace {

using namespace qw;
using namespace qw::bench;

constexpr Integer ComponentCount = 500;

/// A shown form of 1000 by 800 under design.
struct TDesignedForm {
  std::unique_ptr<TForm> Form;
  std::unique_ptr<TDCFormDesigner> Designer;
  TDesignedForm() {
    StartUi();
    Form.reset(new TForm(nullptr, 0));
    Form->SetName("Form1");
    Form->SetBounds(0, 0, 1000, 800);
    Form->Show();
    Designer = std::make_unique<TDCFormDesigner>();
    Designer->Design(Form.get(), Form.get());
    Application->ProcessMessages();
  }
  ~TDesignedForm() {
    Designer.reset();
    Form.reset();
    Application->ProcessMessages();
  }
  /// 500 components: 25 panels of 15 controls each, and the rest on the form in rows.
  void Fill() {
    Integer Made = 0;
    const TClass Classes[] = {TButton::StaticClass(), TEdit::StaticClass(), TLabel::StaticClass()};
    for (Integer P = 0; P < 25; ++P, ++Made) {
      const Integer X = 8 + (P % 5) * 120, Y = 8 + (P / 5) * 96;
      TComponent* Panel = Designer->InsertComponent(TPanel::StaticClass(), nullptr, {X, Y, X + 112, Y + 88});
      for (Integer C = 0; C < 15; ++C, ++Made) {
        const Integer CX = 4 + (C % 3) * 36, CY = 4 + (C / 3) * 16;
        Designer->InsertComponent(Classes[C % 3], Panel, {CX, CY, CX + 32, CY + 14});
      }
    }
    for (Integer I = 0; Made < ComponentCount; ++I, ++Made) {
      const Integer X = 620 + (I % 4) * 92, Y = 8 + (I / 4) * 24;
      Designer->InsertComponent(Classes[I % 3], nullptr, {X, Y, X + 88, Y + 20});
    }
    Designer->Document()->ClearHistory();
    Application->ProcessMessages();
  }
  std::string Text() {
    TMemoryStream S;
    Designer->SaveToStream(S);
    return std::string(static_cast<const char*>(S.Memory()), size_t(S.Size()));
  }
};

/// A click on one of the 500 controls that selects it, up to the handles shown.
void SelectOneOf500(benchmark::State& State) {
  TDesignedForm W;
  W.Fill();
  const TPoint A = W.Form->ClientToScreen({640, 18}), B = W.Form->ClientToScreen({732, 18});
  std::vector<double> Times;
  bool First = true;
  for (auto _ : State) {
    const TPoint P = First ? A : B;
    First = !First;
    auto T0 = Clock::now();
    InjectMouseMove(P);
    InjectMouseDown(mbLeft, P);
    InjectMouseUp(mbLeft, P);
    Application->ProcessMessages();
    Times.push_back(Ms(Clock::now() - T0));
    // Far enough apart in time that two clicks make no double click.
    Application->ProcessMessages();
  }
  Report(State, Times);
}
BENCHMARK(SelectOneOf500)->Iterations(50)->Unit(benchmark::kMillisecond);

/// One step of a drag of a selected control among 500: the pointer moves by a grid step and the
/// drag's outline follows.
void DragStepAmong500(benchmark::State& State) {
  TDesignedForm W;
  W.Fill();
  TPoint P = W.Form->ClientToScreen({640, 18});
  InjectMouseMove(P);
  InjectMouseDown(mbLeft, P);
  Application->ProcessMessages();
  std::vector<double> Times;
  Integer Step = 0;
  for (auto _ : State) {
    P.Y += (Step++ / 40) % 2 ? -8 : 8;  // down and back up inside the form
    auto T0 = Clock::now();
    InjectMouseMove(P);
    Application->ProcessMessages();
    Times.push_back(Ms(Clock::now() - T0));
  }
  InjectMouseUp(mbLeft, P);
  Application->ProcessMessages();
  Report(State, Times);
}
BENCHMARK(DragStepAmong500)->Iterations(200)->Unit(benchmark::kMillisecond);

/// Reading the form text of 500 components into a new designed form, up to its first paint.
void OpenFormOf500(benchmark::State& State) {
  std::string Text;
  {
    TDesignedForm W;
    W.Fill();
    Text = W.Text();
  }
  std::vector<double> Times;
  for (auto _ : State) {
    TDesignedForm W;
    TMemoryStream S;
    S.Write(Text.data(), Integer(Text.size()));
    S.SetPosition(0);
    auto T0 = Clock::now();
    W.Designer->LoadFromStream(S);
    Application->ProcessMessages();
    Times.push_back(Ms(Clock::now() - T0));
    State.PauseTiming();
    W.Form->Hide();
    State.ResumeTiming();
  }
  Report(State, Times);
}
BENCHMARK(OpenFormOf500)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
