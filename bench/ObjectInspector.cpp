// The object inspector filled for a selection of 50 controls (buttons, edits and labels under
// design), with categories, and refreshed after one edit of their shared width; and showing a form
// whose Caption is 64 KB to 1 MB long, cut to its column. Figures: median and worst times as
// counters ("median_ms", "worst_ms").
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "DesignerBench.h"
#include "components/designer/FormDesigner.h"
#include "components/designer/ObjectInspector.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace {

using namespace qw;
using namespace qw::bench;

struct TInspectedForm {
  std::unique_ptr<TForm> Form, Host;
  std::unique_ptr<TDCFormDesigner> Designer;
  TDCObjectInspector* Inspector = nullptr;
  std::vector<TPersistent*> Selection;
  explicit TInspectedForm(Integer Controls = 50) {
    StartUi();
    Form.reset(new TForm(nullptr, 0));
    Form->SetName("Form1");
    Form->SetBounds(0, 0, 1000, 800);
    Form->Show();
    Designer = std::make_unique<TDCFormDesigner>();
    Designer->Design(Form.get(), Form.get());
    const TClass Classes[] = {TButton::StaticClass(), TEdit::StaticClass(), TLabel::StaticClass()};
    for (Integer I = 0; I < Controls; ++I) {
      const Integer X = 8 + (I % 10) * 90, Y = 8 + (I / 10) * 40;
      Selection.push_back(Designer->InsertComponent(Classes[I % 3], nullptr, {X, Y, X + 80, Y + 25}));
    }
    Host.reset(new TForm(nullptr, 0));
    Host->SetBounds(1000, 0, 280, 700);
    Inspector = new TDCObjectInspector(Host.get());
    Inspector->SetParent(Host.get());
    Inspector->SetAlign(alClient);
    Inspector->SetInspectorOptions(TOIOptions(Inspector->InspectorOptions()).Include(oiUseGroups));
    Inspector->SetDesigner(Designer.get());
    Host->Show();
    Application->ProcessMessages();
  }
  ~TInspectedForm() {
    Inspector->SetDesigner(nullptr);
    Host.reset();
    Designer.reset();
    Form.reset();
  }
};

void FillFor50Controls(benchmark::State& State) {
  TInspectedForm F;
  std::vector<double> Times;
  for (auto _ : State) {
    F.Inspector->ClearInspector();
    const auto T0 = Clock::now();
    F.Inspector->SetSelection(F.Selection);
    F.Inspector->Repaint();
    Times.push_back(Ms(Clock::now() - T0));
  }
  Report(State, Times);
}
BENCHMARK(FillFor50Controls)->Iterations(30)->Unit(benchmark::kMillisecond);

void EditSharedWidthOf50(benchmark::State& State) {
  TInspectedForm F;
  F.Inspector->SetSelection(F.Selection);
  std::vector<double> Times;
  Integer W = 80;
  for (auto _ : State) {
    const auto T0 = Clock::now();
    F.Inspector->Commit("Width", IntToStr(++W));
    Times.push_back(Ms(Clock::now() - T0));
  }
  Report(State, Times);
}
BENCHMARK(EditSharedWidthOf50)->Iterations(30)->Unit(benchmark::kMillisecond);

/// The form selected, its rows filled and painted: the Caption row shows as much of the caption as
/// fits, with an ellipsis.
void InspectALongCaption(benchmark::State& State) {
  TInspectedForm F(0);
  F.Form->SetCaption(AnsiString(size_t(State.range(0)), 'W'));
  std::vector<double> Times;
  for (auto _ : State) {
    F.Inspector->ClearInspector();
    const auto T0 = Clock::now();
    F.Inspector->SetSelection({F.Form.get()});
    F.Inspector->Repaint();
    Times.push_back(Ms(Clock::now() - T0));
  }
  Report(State, Times);
}
BENCHMARK(InspectALongCaption)->Arg(64 << 10)->Arg(128 << 10)->Arg(1 << 20)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
