// Symbol information of 10,000-line units, from their text: a Pascal-syntax unit through the
// compiler's compile-only mode (aim: under 15 ms) and VBScript, JScript and Tcl files through
// their taggers (aim: under 10 ms each); and a keystroke in a 50-unit project, which hands one
// unit to the parse thread and waits for it.
#include <benchmark/benchmark.h>

#include <string>

#include "editor/GlobalCrossInfo.h"
#include "editor/JSCrossInfo.h"
#include "editor/PascalCrossInfo.h"
#include "editor/TclCrossInfo.h"
#include "editor/VBCrossInfo.h"
#include "script-engine/Startup.h"
#include "script-engine/pascal/PascalRunner.h"
#include "ui/Startup.h"

namespace {

using namespace qw;
using namespace qw::crossinfo;

constexpr int kLines = 10000;

// Repeats Routine (with its number) until the text has kLines lines.
std::string Repeat(const std::string& Head, const std::string& (*Routine)(int)) {
  std::string T = Head;
  int Lines = 0;
  for (char C : T) Lines += C == '\n';
  for (int N = 0; Lines < kLines; ++N) {
    const std::string& R = Routine(N);
    for (char C : R) Lines += C == '\n';
    T += R;
  }
  return T;
}

const std::string& PascalRoutine(int N) {
  static std::string R;
  std::string Id = std::to_string(N);
  R = "function Handler" + Id +
      "(Sender, Count: Integer): Integer;\n"
      "var\n"
      "  I, Sum: Integer;\n"
      "  Name: String;\n"
      "begin\n"
      "  Sum := 0;\n"
      "  for I := 1 to Count do\n"
      "  begin\n"
      "    Name := 'Item ' + IntToStr(I);  // the caption\n"
      "    if (I mod 2 = 0) and (Sum < Limit) then\n"
      "      Sum := Sum + I\n"
      "    else\n"
      "      Total := Total + 1;\n"
      "  end;\n"
      "  Result := Sum;\n"
      "end;\n"
      "\n";
  return R;
}

const std::string& VBRoutine(int N) {
  static std::string R;
  std::string Id = std::to_string(N);
  R = "' Handles item " + Id +
      "\n"
      "Function Handler" +
      Id +
      "(ByVal Sender, ByRef Count)\n"
      "  Dim I, Sum\n"
      "  Dim Name\n"
      "  For I = 1 To Count\n"
      "    Name = \"Item \" & I\n"
      "    If I Mod 2 = 0 Then Sum = Sum + I\n"
      "  Next\n"
      "  Handler" +
      Id +
      " = Sum\n"
      "End Function\n"
      "Dim Global" +
      Id +
      "\n"
      "\n";
  return R;
}

const std::string& JSRoutine(int N) {
  static std::string R;
  std::string Id = std::to_string(N);
  R = "// handles item " + Id +
      "\n"
      "function app.handler" +
      Id +
      "(sender, count) {\n"
      "  var i, sum = 0;\n"
      "  var name = \"item\";\n"
      "  for (i = 1; i <= count; i++) {\n"
      "    if (i % 2 == 0) { sum += i; }\n"
      "  }\n"
      "  return sum;\n"
      "}\n"
      "var global" +
      Id + " = " + Id +
      ";\n"
      "\n";
  return R;
}

const std::string& TclRoutine(int N) {
  static std::string R;
  std::string Id = std::to_string(N);
  R = "# handles item " + Id +
      "\n"
      "proc handler" +
      Id +
      " {sender {count 10}} {\n"
      "  global total" +
      Id +
      "\n"
      "  set sum 0\n"
      "  for {set i 1} {$i <= $count} {incr i} {\n"
      "    if {$i % 2 == 0} { incr sum $i }\n"
      "  }\n"
      "  return \"$sum items\"\n"
      "}\n"
      "\n";
  return R;
}

void StartEngine() {
  static const bool Started = [] {
    Initialize_Forms();
    Initialize_dcscript();
    RegisterDelphiRunner();
    return true;
  }();
  (void)Started;
}

template <class Unit>
void ParseUnit(benchmark::State& State, const char* File, const std::string& Text) {
  StartEngine();
  auto* U = new Unit(File);
  U->AddRef();
  TUnitText T;
  T.Text = Text;
  Integer Symbols = 0;
  for (auto _ : State) {
    ComPtr<IModuleInfo> M = U->ParseText(T);
    Symbols = M->GetCount();
    benchmark::DoNotOptimize(M);
  }
  U->Release();
  State.counters["symbols"] = Symbols;
  State.counters["lines/s"] = benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PascalUnit(benchmark::State& State) {
  static const std::string Text = Repeat("const Limit = 1000;\nvar Total: Integer;\n\n", &PascalRoutine);
  ParseUnit<TPascalUnit>(State, "/bench/Unit.pas", Text);
}
BENCHMARK(BM_PascalUnit)->Unit(benchmark::kMillisecond);

void BM_VBScriptUnit(benchmark::State& State) {
  static const std::string Text = Repeat("Const Limit = 1000\n\n", &VBRoutine);
  ParseUnit<TVBUnit>(State, "/bench/Unit.vbs", Text);
}
BENCHMARK(BM_VBScriptUnit)->Unit(benchmark::kMillisecond);

void BM_JScriptUnit(benchmark::State& State) {
  static const std::string Text = Repeat("var limit = 1000;\n\n", &JSRoutine);
  ParseUnit<TJSUnit>(State, "/bench/unit.js", Text);
}
BENCHMARK(BM_JScriptUnit)->Unit(benchmark::kMillisecond);

void BM_TclUnit(benchmark::State& State) {
  static const std::string Text = Repeat("set limit 1000\n\n", &TclRoutine);
  ParseUnit<TTclUnit>(State, "/bench/unit.tcl", Text);
}
BENCHMARK(BM_TclUnit)->Unit(benchmark::kMillisecond);

// A unit of the project whose text is its file on nothing: it keeps its text itself.
class TProjectUnit : public TPascalUnit {
public:
  using TPascalUnit::TPascalUnit;
  std::string Text;
  bool GetText(TUnitText& T) override {
    T.FileName = FileName();
    T.Text = Text;
    return true;
  }
};

class TProjectLanguage : public TPascalCrossRefInfo {
public:
  TUnit* NewUnit(const AnsiString& FileName) override { return new TProjectUnit(FileName); }
};

// A keystroke in one unit of a 50-unit project (each unit 200 lines): the timer hands the
// changed unit to the thread, and the wait returns when its parse is done. The job count after
// the tick shows that only that unit was queued.
void BM_KeystrokeIn50Units(benchmark::State& State) {
  StartEngine();
  ComPtr<TGlobalCrossInfo> Registry(new TGlobalCrossInfo);
  auto* Language = new TProjectLanguage;
  Registry->AddCrossInfo(Language);
  std::string UnitText;
  for (int N = 0; N < 12; ++N) UnitText += PascalRoutine(N);
  for (int N = 0; N < 50; ++N) {
    AnsiString File = "/bench/Unit" + std::to_string(N) + ".pas";
    Registry->AddUnit(File);
    static_cast<TProjectUnit*>(Language->FindUnit(File))->Text = UnitText;
  }
  TUnit* Typed = Language->FindUnit("/bench/Unit7.pas");
  Integer Queued = 0;
  for (auto _ : State) {
    static_cast<TProjectUnit*>(Typed)->Text += " ";
    Registry->ScheduleParse("/bench/Unit7.pas");
    Registry->TimerTick(nullptr);
    Queued = std::max(Queued, Registry->ParseThread()->JobCount());
    Registry->WaitForUnit(Typed);
  }
  State.counters["jobs queued"] = Queued;
  Registry->StopParsing();
}
BENCHMARK(BM_KeystrokeIn50Units)->Unit(benchmark::kMillisecond);

}  // namespace
