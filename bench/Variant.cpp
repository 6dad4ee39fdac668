// Variant arithmetic and comparison against plain 64-bit integer work.
#include <benchmark/benchmark.h>

#include <functional>

#include "base/Variant.h"

namespace {

using qw::Variant;

/// Times Op(A, B) on operands that the compiler cannot see through.
template <class T, class F>
void RunBinary(benchmark::State& State, T A, T B, F Op) {
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    // A and B are marked before the call on each pass, so Op cannot be folded to a constant or
    // moved out of the loop. C is destroyed at the end of the pass, so for a Variant the time
    // covers freeing the result too.
    auto C = Op(A, B);
    benchmark::DoNotOptimize(C);
  }
}

// The two baselines go through the same RunBinary loop as the Variant cases, so the difference
// between the figures is the cost of Variant itself.
void BM_Int64AddBaseline(benchmark::State& S) { RunBinary(S, qw::Int64(1), qw::Int64(2), std::plus<>()); }
void BM_Int64CompareBaseline(benchmark::State& S) { RunBinary(S, qw::Int64(1), qw::Int64(2), std::less<>()); }
void BM_VariantIntegerAdd(benchmark::State& S) { RunBinary(S, Variant(1), Variant(2), std::plus<>()); }
void BM_VariantInt64Add(benchmark::State& S) { RunBinary(S, Variant(qw::Int64(1)), Variant(2), std::plus<>()); }
void BM_VariantDoubleAdd(benchmark::State& S) { RunBinary(S, Variant(1.5), Variant(2.25), std::plus<>()); }
void BM_VariantIntegerCompare(benchmark::State& S) { RunBinary(S, Variant(1), Variant(2), std::less<>()); }
void BM_VariantMixedCompare(benchmark::State& S) { RunBinary(S, Variant(1), Variant(2.5), std::less<>()); }
void BM_VariantStringCompare(benchmark::State& S) {
  // The texts share their first six characters and first differ at the seventh, b against g.
  RunBinary(S, Variant("alpha beta"), Variant("alpha gamma"), std::less<>());
}
void BM_VariantStringConcat(benchmark::State& S) { RunBinary(S, Variant("Hello, "), Variant("world"), std::plus<>()); }

/// The interpreter's loop counter: Sum := Sum + 1.
void BM_VariantIntegerAccumulate(benchmark::State& State) {
  Variant Sum = 0, One = 1;
  for (auto _ : State) {
    benchmark::DoNotOptimize(One);
    // Each sum feeds the next pass, so the additions form a chain, unlike RunBinary, which starts
    // from the same operands every time.
    Sum = Sum + One;
    // Starting again past 1,000,000,000 keeps the sum well below 2,147,483,647, the largest signed
    // 32-bit value.
    if (Sum.RawInteger() > 1000000000) Sum = 0;
    benchmark::DoNotOptimize(Sum);
  }
}

void BM_VariantStringCopy(benchmark::State& State) {
  Variant A = "a string long enough to live on the heap";
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    Variant C = A;
    benchmark::DoNotOptimize(C);
  }
}

BENCHMARK(BM_Int64AddBaseline);
BENCHMARK(BM_Int64CompareBaseline);
BENCHMARK(BM_VariantIntegerAdd);
BENCHMARK(BM_VariantIntegerAccumulate);
BENCHMARK(BM_VariantInt64Add);
BENCHMARK(BM_VariantDoubleAdd);
BENCHMARK(BM_VariantIntegerCompare);
BENCHMARK(BM_VariantMixedCompare);
BENCHMARK(BM_VariantStringCompare);
BENCHMARK(BM_VariantStringConcat);
BENCHMARK(BM_VariantStringCopy);

}  // namespace

/// C := A + B on Integer values: building the sum and assigning it over a held value.
void BM_VariantIntegerAssign(benchmark::State& State) {
  Variant A = 1, B = 2, C;
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    // C is empty only on the first pass; later passes replace the sum left by the one before.
    C = A + B;
    benchmark::DoNotOptimize(C);
  }
}
BENCHMARK(BM_VariantIntegerAssign);
