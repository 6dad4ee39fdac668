// The string grid at 100,000 rows of 5 columns: filling its cells, scrolling a page and
// repainting what is in view, and moving the current cell down a page by key. Figures: median and
// worst times are reported as counters ("median_ms", "worst_ms").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/ScrollBars.h"
#include "platform/Window.h"
#include "ui/Forms.h"
#include "ui/Grids.h"
#include "ui/Startup.h"

namespace {

using namespace qw;
using Clock = std::chrono::steady_clock;

constexpr Integer RowCount = 100000, ColumnCount = 5;

double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

void Report(benchmark::State& State, std::vector<double>& Times) {
  std::sort(Times.begin(), Times.end());
  State.counters["median_ms"] = Times[Times.size() / 2];
  State.counters["worst_ms"] = Times.back();
}

/// A form with a string grid of 5 columns, about 28 rows in view.
struct TGridWindow {
  std::unique_ptr<TForm> Form;
  TStringGrid* Grid;
  TGridWindow() {
    static const bool Started = [] {
      Initialize_Forms();
      return true;
    }();
    (void)Started;
    Form.reset(new TForm(Application, 0));
    Form->SetBorderStyle(bsNone);
    Form->SetClientWidth(600);
    Form->SetClientHeight(700);
    Grid = new TStringGrid(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetAlign(alClient);
    Grid->SetColCount(ColumnCount);
    Grid->SetRowCount(RowCount);
    Grid->SetDefaultColWidth(110);
    Form->Show();
    Application->ProcessMessages();
  }
  void Fill() {
    Grid->Rows(0)->BeginUpdate();
    for (Integer R = 1; R < RowCount; ++R)
      for (Integer C = 0; C < ColumnCount; ++C) Grid->SetCells(C, R, "Cell " + std::to_string(C) + ":" + std::to_string(R));
    Grid->Rows(0)->EndUpdate();
  }
};

/// Setting 500,000 cells inside one update, up to the first repaint.
void Fill100000Rows(benchmark::State& State) {
  TGridWindow W;
  std::vector<double> Times;
  for (auto _ : State) {
    auto T0 = Clock::now();
    W.Fill();
    UpdateWindow(W.Grid->Handle());
    Times.push_back(Ms(Clock::now() - T0));
  }
  Report(State, Times);
}
BENCHMARK(Fill100000Rows)->Iterations(5)->Unit(benchmark::kMillisecond);

/// A page down (or up) through the scroll bar, and painting the page.
void ScrollPageAndRepaint(benchmark::State& State) {
  TGridWindow W;
  W.Fill();
  W.Grid->SetTopRow(RowCount / 2);
  UpdateWindow(W.Grid->Handle());
  std::vector<double> Times;
  Integer Step = 0;
  for (auto _ : State) {
    auto T0 = Clock::now();
    SendMessage(W.Grid->Handle(), WM_VSCROLL, ++Step % 100 < 50 ? SB_PAGEDOWN : SB_PAGEUP, 0);
    UpdateWindow(W.Grid->Handle());
    Times.push_back(Ms(Clock::now() - T0));
  }
  Report(State, Times);
}
BENCHMARK(ScrollPageAndRepaint)->Iterations(300)->Unit(benchmark::kMillisecond);

/// Page Down on the grid: the current row and the view move a page, and the page is painted.
void PageDownKey(benchmark::State& State) {
  TGridWindow W;
  W.Fill();
  W.Grid->SetRow(RowCount / 2);
  UpdateWindow(W.Grid->Handle());
  std::vector<double> Times;
  Integer Step = 0;
  for (auto _ : State) {
    Word Key = ++Step % 100 < 50 ? VK_NEXT : VK_PRIOR;
    auto T0 = Clock::now();
    W.Grid->KeyDown(Key, {});
    UpdateWindow(W.Grid->Handle());
    Times.push_back(Ms(Clock::now() - T0));
  }
  Report(State, Times);
}
BENCHMARK(PageDownKey)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
