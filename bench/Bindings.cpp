// The class library's bindings from a script's side: registering every unit at start-up, a bound
// routine called in a loop (S := IntToStr(I)) and a method called on a bound object (L.Add(S)),
// each beside the same loop without the call, so the difference is the call's own cost. Each
// script function runs 10,000 rounds per iteration; items are rounds.
#include <benchmark/benchmark.h>

#include <string>

#include "ScriptRun.h"
#include "bindings/Binding.h"
#include "bindings/Units.h"

namespace qw {
namespace {

constexpr Integer cRounds = 10000;

const bind::TUnit& (*const cUnits[])() = {&win_imp,      &IniFiles_2007, &Types_2007,   &Variants_2007,
                                          &Classes_2007, &Contnrs_2007,  &Clipbrd_2007, &DateUtils_2007,
                                          &Math_2007,    &System_2007,   &SysUtils_2007};

void RegisterAll() {
  for (auto Unit : cUnits) bind::RegisterUnit(Unit());
}

using TBindingRun = bench::TScriptRun;

void RunLoop(benchmark::State& State, const std::string& Source, const char* Label) {
  TBindingRun R(Source, &RegisterAll);
  for (auto _ : State) benchmark::DoNotOptimize(R.Call());
  State.SetItemsProcessed(State.iterations() * cRounds);
  State.SetLabel(Label);
}

const std::string cRoundsText = std::to_string(cRounds);

void BM_LoopAlone(benchmark::State& State) {
  RunLoop(State, "function Run; var S, I; begin for I := 1 to " + cRoundsText + " do S := I; Result := S end;",
          "the loop without a call");
}
BENCHMARK(BM_LoopAlone);

void BM_BoundRoutineCall(benchmark::State& State) {
  RunLoop(State,
          "function Run; var S, I; begin for I := 1 to " + cRoundsText + " do S := IntToStr(I); Result := S end;",
          "S := IntToStr(I)");
}
BENCHMARK(BM_BoundRoutineCall);

void BM_BoundMethodCall(benchmark::State& State) {
  RunLoop(State,
          "var L, Made;\nfunction Run; var S, I; begin if Made <> 1 then begin L := TStringList.Create; Made := 1 end; "
          "L.Clear; S := 'x';"
          " for I := 1 to " +
              cRoundsText + " do L.Add(S); Result := L.Count end;",
          "L.Add(S)");
}
BENCHMARK(BM_BoundMethodCall);

// Registering the units into fresh registries, as the module's start-up does.
void BM_RegisterUnits(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    Initialize_dcscript();
    State.ResumeTiming();
    RegisterAll();
    State.PauseTiming();
    Finalize_dcscript();
    State.ResumeTiming();
  }
  State.SetLabel("every binding unit");
}
BENCHMARK(BM_RegisterUnits)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qw
