// Small programs compiled from source by the compiler and run by the virtual machine: a recursive
// fib, a counting loop, a sieve, string building, array sums, calls of a script routine and
// routines called by name from the host. Compilation happens once, outside the timing; each
// round runs the main block (or the calls) again. bench/compare_python.py sets them beside
// CPython running the same programs. With QW_PRINT_LISTINGS set, the listings are printed first.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>

#include "script-engine/pascal/BinProg.h"
#include "script-engine/pascal/Compiler.h"
#include "script-engine/pascal/IdentList.h"

namespace qw {
namespace {

// A compiled script and its machine, with the compiler's identifier table as the runner's.
struct TScript : TBinProgSite {
  THalCompiler Compiler;
  std::unique_ptr<TBinProg> Program;

  explicit TScript(const char* Source) : Compiler(Source, "", nullptr, nullptr) {
    Compiler.Compile();
    static std::set<AnsiString> Printed;
    if (std::getenv("QW_PRINT_LISTINGS") && Printed.insert(Source).second)
      std::cout << Source << "\n" << Disassemble(Compiler.Code()) << "\n";
    Program = std::make_unique<TBinProg>(Compiler.Program(), this);
  }
  TIdentList* Identifiers() override { return &Compiler.Identifiers(); }
  /// Global number Index, as declared.
  const Variant& Global(Integer Index) { return Program->Global(Index); }
};

void RunMain(benchmark::State& State, const char* Source, Int64 Items, const char* Label) {
  TScript S(Source);
  for (auto _ : State) {
    S.Program->RunProgram();
    benchmark::DoNotOptimize(S.Global(0));
  }
  State.SetItemsProcessed(State.iterations() * Items);
  State.SetLabel(Label);
}

void BM_ScriptFib(benchmark::State& State) {
  RunMain(State,
          "var r;\n"
          "function Fib(n);\n"
          "begin\n"
          "  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2)\n"
          "end;\n"
          "begin r := Fib(25) end.",
          242785, "items = calls");
}
BENCHMARK(BM_ScriptFib);

void BM_ScriptLoop(benchmark::State& State) {
  RunMain(State,
          "var s, i;\n"
          "begin\n"
          "  s := 0;\n"
          "  for i := 1 to 1000000 do s := s + i\n"
          "end.",
          1000000, "items = rounds");
}
BENCHMARK(BM_ScriptLoop);

void BM_ScriptSieve(benchmark::State& State) {
  RunMain(State,
          "var count, i, j;\n"
          "    flags: array[0..100000] of Integer;\n"
          "begin\n"
          "  count := 0;\n"
          "  for i := 2 to 100000 do flags[i] := 1;\n"
          "  for i := 2 to 100000 do\n"
          "    if flags[i] = 1 then begin\n"
          "      count := count + 1;\n"
          "      j := i + i;\n"
          "      while j <= 100000 do begin flags[j] := 0; j := j + i end\n"
          "    end\n"
          "end.",
          100000, "items = numbers");
}
BENCHMARK(BM_ScriptSieve);

void BM_ScriptStrings(benchmark::State& State) {
  RunMain(State,
          "var s, i;\n"
          "begin\n"
          "  s := '';\n"
          "  for i := 1 to 20000 do s := s + 'x'\n"
          "end.",
          20000, "items = appends");
}
BENCHMARK(BM_ScriptStrings);

void BM_ScriptArraySum(benchmark::State& State) {
  RunMain(State,
          "var s, i;\n"
          "    a: array[0..99999] of Integer;\n"
          "begin\n"
          "  for i := 0 to 99999 do a[i] := i;\n"
          "  s := 0;\n"
          "  for i := 0 to 99999 do s := s + a[i]\n"
          "end.",
          200000, "items = element reads and writes");
}
BENCHMARK(BM_ScriptArraySum);

void BM_ScriptCalls(benchmark::State& State) {
  RunMain(State,
          "var s, i;\n"
          "function Add(a, b); begin Result := a + b end;\n"
          "begin\n"
          "  s := 0;\n"
          "  for i := 1 to 100000 do s := Add(s, i)\n"
          "end.",
          100000, "items = calls");
}
BENCHMARK(BM_ScriptCalls);

// The host calls a script function by its name, as a runner does for an event handler.
void BM_ScriptCallsByName(benchmark::State& State) {
  TScript S(
      "var total;\n"
      "function Add(a, b); begin Result := a + b end;\n"
      "begin total := 0 end.");
  S.Program->RunProgram();
  constexpr Integer Calls = 10000;
  for (auto _ : State) {
    Variant Total = 0;
    for (Integer I = 1; I <= Calls; ++I) {
      TIdentListItem* Routine = S.Compiler.Identifiers().FindItem("Add");
      Variant Args[] = {I, Total};  // the last argument first
      S.Program->CallRoutine(Routine->Value, Args, Routine, &Total);
    }
    benchmark::DoNotOptimize(Total);
  }
  State.SetItemsProcessed(State.iterations() * Calls);
  State.SetLabel("items = calls");
}
BENCHMARK(BM_ScriptCallsByName);

}  // namespace
}  // namespace qw
