// The editor control's speed: loading a large text (time and memory), typing in a long Pascal
// file with the scheme on (insert, restyle, repaint the page), scrolling a page and repainting a
// 120 x 60 window, a literal search through the large text beside `grep -c` on the same file, and
// a file of one long line (a single token of 10 and 40 MB, as minified files have) opened,
// painted, and painted again at its end: the peak resident memory beside the file's size.
// Figures: median and worst times are reported as counters ("median_ms", "worst_ms").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "components/editor/EasyEdit.h"
#include "components/editor/Search.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/SyntaxScheme.h"
#include "components/editor/TextBuffer.h"
#include "platform/Window.h"
#include "ui/Forms.h"
#include "ui/Startup.h"
#include "EditorBench.h"

namespace {

using namespace qw;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

/// A text file of about 100 MB in 2 million lines of 50 bytes (made once in the temporary folder).
const std::string& LargeFile() {
  static const std::string Path = [] {
    std::string P = (std::filesystem::temp_directory_path() / "qw-bench-editor-100mb.txt").string();
    if (std::filesystem::exists(P) && std::filesystem::file_size(P) == 2000000ull * 50) return P;
    std::ofstream F(P, std::ios::binary);
    char Line[51];
    for (int I = 0; I < 2000000; ++I) {
      std::snprintf(Line, sizeof Line, "%07d procedure P%06d(V: Integer); begin ", I, I % 999983);
      std::fill(Line + std::strlen(Line), Line + 49, 'x');
      if (I % 1000 == 999) std::memcpy(Line + 30, "needle", 6);
      Line[49] = '\n';
      F.write(Line, 50);
    }
    return P;
  }();
  return Path;
}

void StartUi() {
  static const bool Done = [] {
    Initialize_Forms();
    return true;
  }();
  (void)Done;
}

/// A form with an editor showing 120 columns and 60 lines of a Pascal file.
struct TEditorWindow {
  std::unique_ptr<TForm> Form;
  TEasyEdit* Edit;
  std::unique_ptr<TEasySyntaxParser> Parser;
  explicit TEditorWindow(Integer Lines) : TEditorWindow(bench::PascalText(Lines)) {}
  explicit TEditorWindow(const std::string& Text) {
    StartUi();
    Form.reset(new TForm(Application, 0));
    Form->SetBorderStyle(bsNone);
    Edit = new TEasyEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetScrollBars(esbNone);
    Edit->SetShowLineNumbers(true);
    Edit->SetLineNumbersOnGutter(true);
    Form->SetClientWidth(Edit->TextLeft() + 120 * Edit->CharWidth());
    Form->SetClientHeight(60 * Edit->LineHeight());
    Edit->SetAlign(alClient);
    Parser = std::make_unique<TEasySyntaxParser>(nullptr);
    Parser->Scheme()->LoadFromFile(bench::LanguagesDir() + "/QuillPascal.syn");
    Edit->SetParser(Parser.get());
    Edit->EditSource()->SetText(Text);
    Form->Show();
    Edit->SetFocus();
    Application->ProcessMessages();
  }
  ~TEditorWindow() { Edit->SetParser(nullptr); }
  /// Paints the whole page now.
  void Repaint() {
    Edit->Invalidate();
    UpdateWindow(Edit->Handle());
  }
};

void Report(benchmark::State& State, std::vector<double>& Times) {
  if (getenv("QW_BENCH_TRACE"))
    for (size_t I = 0; I < Times.size(); ++I)
      if (Times[I] > 2) std::fprintf(stderr, "slow %zu: %.3f ms\n", I, Times[I]);
  std::sort(Times.begin(), Times.end());
  State.counters["median_ms"] = Times[Times.size() / 2];
  State.counters["worst_ms"] = Times.back();
}

void LoadLargeText(benchmark::State& State) {
  const std::string& Path = LargeFile();
  size_t FileSize = std::filesystem::file_size(Path);
  std::vector<double> Times;
  double Ratio = 0;
  for (auto _ : State) {
    size_t Before = bench::Resident();
    auto T0 = Clock::now();
    auto S = std::make_unique<TEasyEditSource>(nullptr);
    S->LoadFromFile(Path);
    Times.push_back(Ms(Clock::now() - T0));
    Ratio = double(bench::Resident() - Before) / double(FileSize);
    benchmark::DoNotOptimize(S->LineCount());
  }
  Report(State, Times);
  State.counters["memory_per_file_byte"] = Ratio;
}
BENCHMARK(LoadLargeText)->Iterations(3)->Unit(benchmark::kMillisecond);

void TypeInLongPascalFile(benchmark::State& State) {
  TEditorWindow W(200000);
  TEasyEditSource* S = W.Edit->EditSource();
  S->SetCaret({20, 100000});
  W.Edit->MakeCaretVisible(true);
  W.Repaint();
  std::vector<double> Times;
  for (auto _ : State) {
    auto T0 = Clock::now();
    W.Edit->TypeText("x");  // insert, restyle until the states agree
    auto TM = Clock::now();
    W.Repaint();  // and paint the page
    if (getenv("QW_BENCH_TRACE") && Times.size() < 3)
      std::fprintf(stderr, "type %.3f paint %.3f\n", Ms(TM - T0), Ms(Clock::now() - TM));
    Times.push_back(Ms(Clock::now() - T0));
  }
  Report(State, Times);
}
BENCHMARK(TypeInLongPascalFile)->Iterations(1000)->Unit(benchmark::kMillisecond);

void ScrollPage120x60(benchmark::State& State) {
  TEditorWindow W(20000);
  std::vector<double> Times;
  Integer Step = 0;
  for (auto _ : State) {
    auto T0 = Clock::now();
    W.Edit->ExecuteCommand(++Step % 100 < 50 ? ecMovePageDown : ecMovePageUp);
    UpdateWindow(W.Edit->Handle());
    Times.push_back(Ms(Clock::now() - T0));
  }
  Report(State, Times);
}
BENCHMARK(ScrollPage120x60)->Iterations(300)->Unit(benchmark::kMillisecond);

void LiteralSearchBesideGrep(benchmark::State& State) {
  const std::string& Path = LargeFile();
  auto S = std::make_unique<TEasyEditSource>(nullptr);
  S->LoadFromFile(Path);
  ed::TBufferSearch Search;
  AnsiString Error;
  Search.Prepare("needle", {true, false, false}, DefaultWordDelimiters(), Error);
  std::vector<double> Ours, Grep;
  Integer Count = 0;
  for (auto _ : State) {
    // Lines holding the text, as grep -c counts them.
    auto T0 = Clock::now();
    Count = 0;
    ed::TEditBuffer& B = S->Buffer();
    for (Integer At = 0, Pos, Len; Search.Find(B, At, B.Length(), false, Pos, Len);) {
      ++Count;
      At = B.LineStart(std::min(B.LineOf(Pos) + 1, B.LineCount() - 1));
      if (At <= Pos) break;
    }
    Ours.push_back(Ms(Clock::now() - T0));
    auto T1 = Clock::now();
    std::string Cmd = "grep -c needle '" + Path + "'";
    FILE* P = popen(Cmd.c_str(), "r");
    char Out[64] = {};
    if (P) {
      if (!std::fgets(Out, sizeof Out, P)) Out[0] = 0;
      pclose(P);
    }
    Grep.push_back(Ms(Clock::now() - T1));
    if (std::atoi(Out) != Count) State.SkipWithError("grep counts other lines");
  }
  std::sort(Ours.begin(), Ours.end());
  std::sort(Grep.begin(), Grep.end());
  State.counters["ours_ms"] = Ours[Ours.size() / 2];
  State.counters["grep_ms"] = Grep[Grep.size() / 2];
  State.counters["ratio"] = Ours[Ours.size() / 2] / Grep[Grep.size() / 2];
  State.counters["lines"] = Count;
}
BENCHMARK(LiteralSearchBesideGrep)->Iterations(5)->Unit(benchmark::kMillisecond);

/// A file of one line, Megabytes long and a single token, loaded into a 120 x 60 window with the
/// scheme on and painted at its start, and at its end (the caret moved there and the view
/// following it). "peak_per_file_byte" is the most memory held, beyond what was held before,
/// for each byte of the file.
void LongSingleTokenLine(benchmark::State& State) {
  const size_t Megabytes = size_t(State.range(0));
  std::vector<double> Times;
  double Peak = 0;
  for (auto _ : State) {
    State.PauseTiming();
    std::string Line(Megabytes << 20, 'x');
    const size_t Before = bench::Resident();
    bench::PeakResidentSinceLast();
    State.ResumeTiming();
    auto T0 = Clock::now();
    {
      TEditorWindow W(Line);
      std::string().swap(Line);  // the editor holds its own copy
      W.Repaint();
      W.Edit->ExecuteCommand(ecMoveLineEnd);
      W.Edit->MakeCaretVisible();
      W.Repaint();
      W.Edit->ExecuteCommand(ecMoveLineStart);
      W.Edit->MakeCaretVisible();
      W.Repaint();
      Times.push_back(Ms(Clock::now() - T0));
      Peak = double(bench::PeakResidentSinceLast() - Before) / double(Megabytes << 20);
    }
  }
  Report(State, Times);
  State.counters["file_MB"] = double(Megabytes);
  State.counters["peak_per_file_byte"] = Peak;
}
BENCHMARK(LongSingleTokenLine)->Arg(10)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
