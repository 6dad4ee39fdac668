// Reading parameters from a 4,000-character parameter string, as commands and dialogs do with the
// host's answers, and matching names against wildcard masks, as file searches do.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runtime/Param.h"
#include "runtime/Paths.h"

namespace {

/// A parameter string of 4,000 characters: 100 items, then one that pads it.
std::string ParameterText(char Variant) {
  std::string T;
  for (int I = 0; I < 100; ++I) {
    if (I) T += '|';
    T += "Parameter" + std::to_string(I) + "=value of item " + Variant + std::to_string(1000 + I) + " xxxx";
  }
  T += "|Padding=";
  T.append(4000 - T.size(), 'p');
  return T;
}

// The same text read again and again: the parse is cached, every lookup compares the text and
// walks the items.
void BM_GetState_Parameter_SameText(benchmark::State& State) {
  const std::string Text = ParameterText('a');
  qw::AnsiString Value;
  int Index = 0;
  for (auto _ : State) {
    const std::string Name = "PARAMETER" + std::to_string(Index++ % 100);
    benchmark::DoNotOptimize(qw::GetState_Parameter(Text.c_str(), Name, Value));
  }
  State.SetLabel(std::to_string(Text.size()) + " characters");
}
BENCHMARK(BM_GetState_Parameter_SameText);

// Two texts in turn: every lookup parses its text anew.
void BM_GetState_Parameter_ChangingText(benchmark::State& State) {
  const std::string Texts[2] = {ParameterText('a'), ParameterText('b')};
  qw::AnsiString Value;
  int Index = 0;
  for (auto _ : State) {
    const std::string& Text = Texts[Index % 2];
    benchmark::DoNotOptimize(qw::GetState_Parameter(Text.c_str(), "Parameter99", Value));
    ++Index;
  }
}
BENCHMARK(BM_GetState_Parameter_ChangingText);

std::vector<std::string> FileNames() {
  std::vector<std::string> Names;
  const char* const Ext[] = {".pas", ".PcbDoc", ".SchDoc", ".txt", ".dfm"};
  for (int I = 0; I < 1000; ++I) Names.push_back("Module_" + std::to_string(I) + "_board" + Ext[I % 5]);
  return Names;
}

void MatchAll(benchmark::State& State, const char* Mask) {
  const std::vector<std::string> Names = FileNames();
  for (auto _ : State) {
    int Hits = 0;
    for (const std::string& N : Names) Hits += qw::CheckAgainstWildCard(Mask, N);
    benchmark::DoNotOptimize(Hits);
  }
  State.SetItemsProcessed(State.iterations() * int64_t(Names.size()));
}

void BM_WildCard_Extension(benchmark::State& State) { MatchAll(State, "*.pcbdoc"); }
BENCHMARK(BM_WildCard_Extension);

void BM_WildCard_ThreeParts(benchmark::State& State) { MatchAll(State, "module_*7*_B?ARD.*"); }
BENCHMARK(BM_WildCard_ThreeParts);

void BM_WildCard_NoStar(benchmark::State& State) { MatchAll(State, "Module_1?_board.txt"); }
BENCHMARK(BM_WildCard_NoStar);

}  // namespace
