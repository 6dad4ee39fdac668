// The editor window's speed: opening a 10,000-line Pascal script in it (load through the file
// system, parser and preferences, first paint of the page) and a keystroke's full path in it
// (command, shared source, highlighter, text-changed coalescing, repaint) beside the same keystroke
// in the bare editor control on the same text. Figures: the process's first open ("first_ms"),
// median and worst times of the later ones ("median_ms", "worst_ms"); the keystroke's ratio to
// the bare control is "ratio_to_control".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "components/editor/EasyEdit.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/SyntaxScheme.h"
#include "editor/Syntax.h"
#include "editor/TextSource.h"
#include "editor/TextWindow.h"
#include "platform/Window.h"
#include "support/LocalFileSystem.h"
#include "ui/Forms.h"
#include "ui/Startup.h"
#include "EditorBench.h"

namespace {

using namespace qw;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

/// The UI, the shipped languages and a script of 10,000 lines in the temporary folder.
struct TSetup {
  std::unique_ptr<test::TLocalFileSystem> Files = std::make_unique<test::TLocalFileSystem>();
  std::string Script = (std::filesystem::temp_directory_path() / "qw-bench-window.pas").string();
  std::string Users = (std::filesystem::temp_directory_path() / "qw-bench-window-languages").string();
  TSetup() {
    Initialize_Forms();
    std::filesystem::create_directories(Users);
    GetLanguageManager()->SetFolders(Users, bench::LanguagesDir() + "/");
    std::ofstream(Script) << bench::PascalText(10000);
  }
};
TSetup& Setup() {
  static TSetup S;
  return S;
}

void Report(benchmark::State& State, std::vector<double>& Times) {
  std::sort(Times.begin(), Times.end());
  State.counters["median_ms"] = Times[Times.size() / 2];
  State.counters["worst_ms"] = Times.back();
}

/// A window of 120 columns by 60 lines, shown.
TTextWindow* OpenWindow(const std::string& File) {
  auto* W = static_cast<TTextWindow*>(TTextWindow::StaticClass()->Create(Application));
  W->SetBounds(0, 0, 1000, 900);
  W->LoadFromFile(File);
  W->Show();
  UpdateWindow(W->GetActiveView()->Handle());
  return W;
}

void OpenScriptInEditorWindow(benchmark::State& State) {
  const std::string& File = Setup().Script;
  // The process's first window pays once for what every later one shares (fonts, the language
  // set, the scheme file in the system's cache): it is timed apart.
  auto T0 = Clock::now();
  Free(OpenWindow(File));
  State.counters["first_ms"] = Ms(Clock::now() - T0);
  Application->ProcessMessages();
  std::vector<double> Times;
  for (auto _ : State) {
    auto T0 = Clock::now();
    TTextWindow* W = OpenWindow(File);
    Times.push_back(Ms(Clock::now() - T0));
    State.PauseTiming();
    Free(W);
    Application->ProcessMessages();
    State.ResumeTiming();
  }
  Report(State, Times);
}
BENCHMARK(OpenScriptInEditorWindow)->Iterations(20)->Unit(benchmark::kMillisecond);

/// Types a character at a line in the middle and paints the page, Count times; the median.
template <class F>
double MedianKeystroke(TEasyEdit* Pane, F AfterKey, int Count) {
  TEasyEditSource* S = Pane->EditSource();
  S->SetCaret({20, 5000});
  Pane->MakeCaretVisible(true);
  UpdateWindow(Pane->Handle());
  std::vector<double> Times;
  for (int I = 0; I < Count; ++I) {
    auto T0 = Clock::now();
    Pane->TypeText("x");
    AfterKey();
    Pane->Invalidate();
    UpdateWindow(Pane->Handle());
    Times.push_back(Ms(Clock::now() - T0));
  }
  std::sort(Times.begin(), Times.end());
  return Times[Times.size() / 2];
}

void KeystrokeInEditorWindow(benchmark::State& State) {
  const std::string& File = Setup().Script;
  // The reference: the bare control with the same scheme and text.
  auto Form = std::make_unique<TForm>(Application, 0);
  Form->SetBounds(0, 0, 1000, 900);
  auto* Edit = new TEasyEdit(Form.get());
  Edit->SetParent(Form.get());
  Edit->SetAlign(alClient);
  TEasySyntaxParser Parser(nullptr);
  Parser.Scheme()->LoadFromFile(bench::LanguagesDir() + "/QuillPascal.syn");
  Edit->SetParser(&Parser);
  Edit->EditSource()->SetText(bench::PascalText(10000));
  Form->Show();
  TTextWindow* W = OpenWindow(File);
  double Control = 0, Window = 0;
  for (auto _ : State) {
    Control = MedianKeystroke(
        Edit, [] {}, 300);
    Window = MedianKeystroke(
        W->GetActiveView(), [] {}, 300);
  }
  Edit->SetParser(nullptr);
  Form.reset();
  Free(W);
  Application->ProcessMessages();
  State.counters["control_ms"] = Control;
  State.counters["window_ms"] = Window;
  State.counters["ratio_to_control"] = Window / Control;
}
BENCHMARK(KeystrokeInEditorWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
