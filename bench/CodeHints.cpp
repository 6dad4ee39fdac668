// The completion list at a member access ("Comp." of a TStringList variable) in a 10,000-line
// Pascal-syntax unit of a 50-unit project, with the class library's script bindings registered:
// from the typed "." to the filled list (aim: under 30 ms), and filtering the open list by one
// more typed letter (aim: under 5 ms). Also the explicit list of everything visible, filtered by
// two letters, and unfiltered (30,000 names; aim: under 30 ms the first time).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "base/StringList.h"
#include "bindings/HostUnits.h"
#include "bindings/Startup.h"
#include "components/editor/EditSource.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/SyntaxScheme.h"
#include "editor/CodeHints.h"
#include "editor/CodeHintsLanguages.h"
#include "editor/PascalCrossInfo.h"
#include "script-engine/Startup.h"
#include "script-engine/pascal/PascalRunner.h"
#include "ui/Startup.h"

namespace {

using namespace qw;
using namespace qw::crossinfo;

constexpr int kLines = 10000;
constexpr int kUnits = 50;

std::string PascalRoutine(int Unit, int N) {
  std::string Id = std::to_string(Unit) + "_" + std::to_string(N);
  return "function Handler" + Id +
         "(Sender, Count: Integer): Integer;\n"
         "var\n"
         "  I, Sum: Integer;\n"
         "  Name: String;\n"
         "begin\n"
         "  Sum := 0;\n"
         "  for I := 1 to Count do\n"
         "  begin\n"
         "    Name := 'Item ' + IntToStr(I);  // the caption\n"
         "    if (I mod 2 = 0) and (Sum < Limit" +
         std::to_string(Unit) +
         ") then\n"
         "      Sum := Sum + I\n"
         "    else\n"
         "      Total" +
         std::to_string(Unit) + " := Total" + std::to_string(Unit) +
         " + 1;\n"
         "  end;\n"
         "  Result := Sum;\n"
         "end;\n"
         "\n";
}

// A unit of kLines lines; the edited one (Unit 0) ends with a routine that uses a component.
std::string UnitText(int Unit) {
  std::string U = std::to_string(Unit);
  std::string T = "const Limit" + U + " = 1000;\nvar Total" + U + ": Integer;\n    Comp" + U + ": TStringList;\n\n";
  int Lines = 4;
  for (int N = 0; Lines < kLines - 6; ++N) {
    std::string R = PascalRoutine(Unit, N);
    Lines += 17;
    T += R;
  }
  T += "procedure Edit;\nbegin\n  Comp0.Clear;\nend;\n\nend.\n";
  return T;
}

// The shipped Pascal-syntax scheme: in the source tree that holds the build folder.
std::string PascalScheme() {
  std::filesystem::path P = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  for (; P != P.root_path(); P = P.parent_path())
    if (std::filesystem::exists(P / "data/System/Languages/QuillPascal.syn")) break;
  return (P / "data/System/Languages/QuillPascal.syn").string();
}

class TBenchHints : public TPasCodeHints {
public:
  TBenchHints(TStrings* Lines, TEasyEditSource* Source, TUniCrossRefInfo* Info)
      : TPasCodeHints(Lines, Source), FInfo(Info) {}
  TUniCrossRefInfo* GetCrossInfo() override { return FInfo; }

private:
  TUniCrossRefInfo* FInfo;
};

// The project, the edited unit in a source with the Pascal-syntax scheme, and its engine.
struct TProject {
  TPascalCrossRefInfo Info;
  TEasyEditSource Source{nullptr};
  TEasySyntaxParser Parser{nullptr};
  std::unique_ptr<TBenchHints> Hints;
  TPoint Dot;  // where "." is typed: after "Comp0" on the edited line

  /// AsModule: every binding unit put off until the registries' first use, as the module starts
  /// them; else the three units the list needs, registered at once.
  explicit TProject(bool AsModule = false) {
    Initialize_Forms();
    Initialize_dcscript();
    RegisterDelphiRunner();
    if (AsModule) {
      Initialize_ScriptBindings();
    } else {
      Initialize_Classes_2007();
      Initialize_System_2007();
      Initialize_SysUtils_2007();
    }
    std::string Edited;
    for (int N = 0; N < kUnits; ++N) {
      AnsiString File = "/bench/Unit" + std::to_string(N) + ".pas";
      TUnit* U = Info.AddUnit(File);
      U->ProjectPath = u"/bench/Bench.PrjScr";
      TUnitText T;
      T.FileName = File;
      T.Text = UnitText(N);
      U->Parse(T);
      if (N == 0) Edited = T.Text;
    }
    Parser.Scheme()->LoadFromFile(PascalScheme());
    Source.SetParser(&Parser);
    Source.SetText(Edited);
    Hints = std::make_unique<TBenchHints>(Source.Lines(), &Source, &Info);
    Hints->FileName = "/bench/Unit0.pas";
    Integer Line = Source.LineCount() - 1;
    while (Source.LineText(Line).find("Comp0.Clear") == AnsiString::npos) --Line;
    Dot = {7, Line};  // "  Comp0" ends before column 7
    // The view has styled what it shows before the user types.
    Source.LineState(Line);
  }
};

TProject& Project() {
  static TProject P;
  return P;
}

// Ctrl+Space on a blank, the first of a session (registered first, so that this process has started
// nothing yet when it forks): a process of its own starts as the module does
// (every binding unit waiting for the registries' first use), opens the project, and times its
// first list, registration included where the list is what first needs it.
void BM_EverythingVisibleFirstOfSession(benchmark::State& State) {
  double Rows = 0, Faults = 0, Processor = 0;
  for (auto _ : State) {
    int Pipe[2];
    if (pipe(Pipe) != 0) State.SkipWithError("pipe");
    const pid_t Child = fork();
    if (Child == 0) {
      TProject P(true);
      TCompletionTexts Insert(false), Display;
      P.Hints->CaretPos = {3, P.Dot.Y};
      rusage Before{}, After{};
      getrusage(RUSAGE_SELF, &Before);
      const auto Start = std::chrono::steady_clock::now();
      P.Hints->FillCompletionList(nullptr, "", &Insert, &Display);
      const auto End = std::chrono::steady_clock::now();
      getrusage(RUSAGE_SELF, &After);
      auto Seconds = [](const rusage& U) {
        return double(U.ru_utime.tv_sec + U.ru_stime.tv_sec) + double(U.ru_utime.tv_usec + U.ru_stime.tv_usec) / 1e6;
      };
      const double Took[4] = {std::chrono::duration<double>(End - Start).count(), double(Insert.Count()),
                              double(After.ru_minflt - Before.ru_minflt), Seconds(After) - Seconds(Before)};
      (void)!write(Pipe[1], Took, sizeof Took);
      _exit(0);
    }
    close(Pipe[1]);
    double Took[4] = {0, 0, 0, 0};
    if (read(Pipe[0], Took, sizeof Took) != sizeof Took) State.SkipWithError("the session failed");
    close(Pipe[0]);
    waitpid(Child, nullptr, 0);
    State.SetIterationTime(Took[0]);
    Rows = Took[1];
    Faults += Took[2];
    Processor += Took[3];
  }
  State.counters["rows"] = Rows;
  // Memory touched for the first time, a page at a time: what rules the wall time here.
  State.counters["page faults"] = benchmark::Counter(Faults, benchmark::Counter::kAvgIterations);
  // The processor time of the list beside its wall time: on a busy machine the two part.
  State.counters["processor ms"] = benchmark::Counter(Processor * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EverythingVisibleFirstOfSession)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Types "." after "Comp0" and asks for the list as the editor hints do; the "." is taken away
// again outside the timing.
void BM_MemberCompletion(benchmark::State& State) {
  TProject& P = Project();
  TCompletionTexts Insert(false), Display;
  for (auto _ : State) {
    P.Source.Insert(P.Dot, ".");
    ComPtr<ISymbolRefInfo> Ref;
    AnsiString Prefix;
    P.Hints->ResolveCompletionContext(false, P.Dot, Ref, Prefix);
    P.Hints->CaretPos = P.Dot;
    P.Hints->FillCompletionList(Ref.Get(), Prefix, &Insert, &Display);
    State.PauseTiming();
    P.Source.Delete(P.Dot, {P.Dot.X + 1, P.Dot.Y});
    State.ResumeTiming();
  }
  State.counters["rows"] = Insert.Count();
}
BENCHMARK(BM_MemberCompletion)->Unit(benchmark::kMillisecond);

// The open list of members rebuilt for one more typed letter.
void BM_FilterByOneLetter(benchmark::State& State) {
  TProject& P = Project();
  P.Source.Insert(P.Dot, ".");
  ComPtr<ISymbolRefInfo> Ref;
  AnsiString Prefix;
  P.Hints->ResolveCompletionContext(false, P.Dot, Ref, Prefix);
  P.Source.Delete(P.Dot, {P.Dot.X + 1, P.Dot.Y});
  TCompletionTexts Insert(false), Display;
  for (auto _ : State) P.Hints->FillCompletionList(Ref.Get(), "C", &Insert, &Display);
  State.counters["rows"] = Insert.Count();
}
BENCHMARK(BM_FilterByOneLetter)->Unit(benchmark::kMillisecond);

// Ctrl+Space on "Co": every visible name of the project and the engine, filtered.
void BM_ExplicitCompletion(benchmark::State& State) {
  TProject& P = Project();
  TPoint At{3, P.Dot.Y};
  TCompletionTexts Insert(false), Display;
  Integer Globals = P.Info.GetGlobalNames()->Count();
  for (auto _ : State) {
    P.Hints->CaretPos = At;
    P.Hints->FillCompletionList(nullptr, "Co", &Insert, &Display);
  }
  State.counters["rows"] = Insert.Count();
  State.counters["registered names"] = Globals;
}
BENCHMARK(BM_ExplicitCompletion)->Unit(benchmark::kMillisecond);

// Ctrl+Space on a blank the first time, in a view that has not listed anything yet: every
// visible name of the project and the engine read, formatted and sorted.
void BM_EverythingVisibleFirstTime(benchmark::State& State) {
  TProject& P = Project();
  TCompletionTexts Insert(false), Display;
  std::unique_ptr<TBenchHints> Fresh;
  for (auto _ : State) {
    State.PauseTiming();
    Fresh = std::make_unique<TBenchHints>(P.Source.Lines(), &P.Source, &P.Info);
    Fresh->FileName = "/bench/Unit0.pas";
    Fresh->CaretPos = {3, P.Dot.Y};
    State.ResumeTiming();
    Fresh->FillCompletionList(nullptr, "", &Insert, &Display);
  }
  State.counters["rows"] = Insert.Count();
}
BENCHMARK(BM_EverythingVisibleFirstTime)->Unit(benchmark::kMillisecond);

// Ctrl+Space on a blank after the edited unit was parsed again: its rows are read again, those
// of the other units and the engine are kept.
void BM_EverythingVisibleAfterAnEdit(benchmark::State& State) {
  TProject& P = Project();
  TCompletionTexts Insert(false), Display;
  P.Hints->CaretPos = {3, P.Dot.Y};
  P.Hints->FillCompletionList(nullptr, "", &Insert, &Display);
  TUnitText T;
  T.FileName = "/bench/Unit0.pas";
  T.Text = P.Source.Text();
  for (auto _ : State) {
    State.PauseTiming();
    P.Info.FindUnit(T.FileName)->Parse(T);
    State.ResumeTiming();
    P.Hints->FillCompletionList(nullptr, "", &Insert, &Display);
  }
  State.counters["rows"] = Insert.Count();
}
BENCHMARK(BM_EverythingVisibleAfterAnEdit)->Unit(benchmark::kMillisecond);

// Ctrl+Space on a blank again: the list read before is shown.
void BM_EverythingVisible(benchmark::State& State) {
  TProject& P = Project();
  TCompletionTexts Insert(false), Display;
  for (auto _ : State) {
    P.Hints->CaretPos = {3, P.Dot.Y};
    P.Hints->FillCompletionList(nullptr, "", &Insert, &Display);
  }
  State.counters["rows"] = Insert.Count();
}
BENCHMARK(BM_EverythingVisible)->Unit(benchmark::kMillisecond);

// The list of everything open, and a name typed into it letter by letter: each letter filters
// the rows the letters before it kept.
void BM_EverythingVisibleTyped(benchmark::State& State) {
  TProject& P = Project();
  TCompletionTexts Insert(false), Display;
  const AnsiString Name = "Handler12_3";
  P.Hints->CaretPos = {3, P.Dot.Y};
  for (auto _ : State) {
    P.Hints->FillCompletionList(nullptr, "", &Insert, &Display);
    for (size_t N = 1; N <= Name.size(); ++N) P.Hints->FillCompletionList(nullptr, Name.substr(0, N), &Insert, &Display);
  }
  State.counters["rows"] = Insert.Count();
}
BENCHMARK(BM_EverythingVisibleTyped)->Unit(benchmark::kMillisecond);

}  // namespace
