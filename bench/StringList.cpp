// TStringList at the sizes a script engine meets: looking strings up in a sorted list of 100,000,
// sorting 1,000,000 strings and freeing that list. bench/fpc/strlist_variant.pas does the same
// work with the same strings, and bench/compare.py sets the two side by side.
#include <benchmark/benchmark.h>

#include <chrono>

#include "base/StringList.h"

namespace qw {
namespace {

/// The strings of the comparison: 8 to 24 letters and digits from a 32-bit linear congruential
/// generator. The Pascal side builds the same strings from the same seeds.
std::vector<AnsiString> MakeTexts(size_t Count, LongWord Seed) {
  static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  LongWord State = Seed;
  auto Next = [&State] {
    State = State * 1664525u + 1013904223u;
    return State >> 16;
  };
  std::vector<AnsiString> Texts(Count);
  for (AnsiString& S : Texts) {
    S.resize(8 + Next() % 17);
    for (char& C : S) C = Alphabet[Next() % 62];
  }
  return Texts;
}

constexpr size_t LookupCount = 100000;
constexpr size_t SortCount = 1000000;

TStringList* NewList(const std::vector<AnsiString>& Texts) {
  auto* L = new TStringList;
  L->SetCapacity(Integer(Texts.size()));
  for (const AnsiString& S : Texts) L->Add(S);
  return L;
}

/// IndexOf in a sorted list, every string of the list once per pass.
void BM_StringListIndexOf(benchmark::State& State) {
  std::vector<AnsiString> Texts = MakeTexts(LookupCount, 1);
  std::unique_ptr<TStringList> L(NewList(Texts));
  L->SetSorted(true);
  size_t I = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(L->IndexOf(Texts[I]));
    if (++I == Texts.size()) I = 0;
  }
}
BENCHMARK(BM_StringListIndexOf);

using TClock = std::chrono::steady_clock;

/// Sort of 1,000,000 strings (only the sort is timed).
void BM_StringListSort(benchmark::State& State) {
  std::vector<AnsiString> Texts = MakeTexts(SortCount, 2);
  for (auto _ : State) {
    std::unique_ptr<TStringList> L(NewList(Texts));
    auto Start = TClock::now();
    L->Sort();
    State.SetIterationTime(std::chrono::duration<double>(TClock::now() - Start).count());
  }
}
BENCHMARK(BM_StringListSort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Freeing the sorted list of 1,000,000 strings (only the free is timed).
void BM_StringListFree(benchmark::State& State) {
  std::vector<AnsiString> Texts = MakeTexts(SortCount, 2);
  for (auto _ : State) {
    TStringList* L = NewList(Texts);
    L->Sort();
    auto Start = TClock::now();
    delete L;
    State.SetIterationTime(std::chrono::duration<double>(TClock::now() - Start).count());
  }
}
BENCHMARK(BM_StringListFree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qw
