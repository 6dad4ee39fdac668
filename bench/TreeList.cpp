// The tree-list grid at 100,000 rows of 5 columns: filling it, scrolling a page and repainting
// what is in view, and sorting by a column. Figures: median and worst times are reported as
// counters ("median_ms", "worst_ms").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "components/grid/TreeList.h"
#include "platform/ScrollBars.h"
#include "platform/Window.h"
#include "ui/Forms.h"
#include "ui/Startup.h"

namespace {

using namespace qw;
using Clock = std::chrono::steady_clock;

constexpr Integer RowCount = 100000, ColumnCount = 5;

double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

void StartUi() {
  static const bool Done = [] {
    Initialize_Forms();
    return true;
  }();
  (void)Done;
}

/// The cell texts: a name, a number and three words from a linear congruential generator, so
/// that sorting has real work to do.
std::vector<std::vector<AnsiString>> MakeTexts() {
  static const char* Words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
  LongWord State = 7;
  auto Next = [&State] {
    State = State * 1664525u + 1013904223u;
    return State >> 8;
  };
  std::vector<std::vector<AnsiString>> Rows(RowCount);
  for (Integer I = 0; I < RowCount; ++I) {
    auto& R = Rows[size_t(I)];
    R.reserve(ColumnCount);
    R.push_back("Net" + std::to_string(Next() % 1000000));
    R.push_back(std::to_string(Next() % 100000));
    for (Integer C = 2; C < ColumnCount; ++C)
      R.push_back(Words[Next() % 8] + std::string("_") + std::to_string(Next() % 100));
  }
  return Rows;
}

/// A form with a grid of 5 columns, about 40 rows in view.
struct TGridWindow {
  std::unique_ptr<TForm> Form;
  TdxTreeList* Grid;
  TGridWindow() {
    StartUi();
    Form.reset(new TForm(Application, 0));
    Form->SetBorderStyle(bsNone);
    Form->SetClientWidth(600);
    Form->SetClientHeight(700);
    Grid = new TdxTreeList(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetAlign(alClient);
    for (Integer C = 0; C < ColumnCount; ++C) Grid->CreateColumn()->SetCaption("Column " + std::to_string(C));
    Form->Show();
    Application->ProcessMessages();
  }
  void Fill(const std::vector<std::vector<AnsiString>>& Texts) {
    Grid->BeginUpdate();
    for (const auto& R : Texts) Grid->Add()->SetTexts(R);
    Grid->EndUpdate();
  }
};

void Report(benchmark::State& State, std::vector<double>& Times) {
  std::sort(Times.begin(), Times.end());
  State.counters["median_ms"] = Times[Times.size() / 2];
  State.counters["worst_ms"] = Times.back();
}

/// Adding 100,000 rows of 5 texts inside one update, up to the first repaint. The first pass
/// also pays for the process's first touch of the memory the nodes take (QW_BENCH_TRACE=1 shows
/// each pass).
void Fill100000Rows(benchmark::State& State) {
  const auto Texts = MakeTexts();
  TGridWindow W;
  std::vector<double> Times;
  for (auto _ : State) {
    W.Grid->ClearNodes();
    auto T0 = Clock::now();
    W.Fill(Texts);
    auto T1 = Clock::now();
    UpdateWindow(W.Grid->Handle());
    if (getenv("QW_BENCH_TRACE")) std::fprintf(stderr, "fill %.3f paint %.3f\n", Ms(T1 - T0), Ms(Clock::now() - T1));
    Times.push_back(Ms(Clock::now() - T0));
  }
  Report(State, Times);
}
BENCHMARK(Fill100000Rows)->Iterations(10)->Unit(benchmark::kMillisecond);

/// A page down (or up) through the scroll bar, and painting the page.
void ScrollPageAndRepaint(benchmark::State& State) {
  TGridWindow W;
  W.Fill(MakeTexts());
  W.Grid->SetTopIndex(RowCount / 2);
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

/// Sorting the 100,000 rows by a text column, in turn ascending and descending, with the repaint.
void SortByColumn(benchmark::State& State) {
  TGridWindow W;
  W.Fill(MakeTexts());
  std::vector<double> Times;
  Integer Step = 0;
  for (auto _ : State) {
    auto T0 = Clock::now();
    W.Grid->Columns(2)->SetSorted(++Step % 2 ? soAscending : soDescending);
    UpdateWindow(W.Grid->Handle());
    Times.push_back(Ms(Clock::now() - T0));
  }
  Report(State, Times);
}
BENCHMARK(SortByColumn)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
