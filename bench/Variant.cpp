// Variant arithmetic against plain 64-bit integer work.
#include <benchmark/benchmark.h>

#include "base/Variant.h"

namespace {

using qw::Variant;

void BM_Int64AddBaseline(benchmark::State& State) {
  qw::Int64 A = 1, B = 2;
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    qw::Int64 C = A + B;
    benchmark::DoNotOptimize(C);
  }
}
BENCHMARK(BM_Int64AddBaseline);

void BM_Int64CompareBaseline(benchmark::State& State) {
  qw::Int64 A = 1, B = 2;
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    bool C = A < B;
    benchmark::DoNotOptimize(C);
  }
}
BENCHMARK(BM_Int64CompareBaseline);

void BM_VariantIntegerAdd(benchmark::State& State) {
  Variant A = 1, B = 2;
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    Variant C = A + B;
    benchmark::DoNotOptimize(C);
  }
}
BENCHMARK(BM_VariantIntegerAdd);

void BM_VariantIntegerAccumulate(benchmark::State& State) {
  Variant Sum = 0, One = 1;
  for (auto _ : State) {
    benchmark::DoNotOptimize(One);
    Sum = Sum + One;
    if (Sum.RawInteger() > 1000000000) Sum = 0;
    benchmark::DoNotOptimize(Sum);
  }
}
BENCHMARK(BM_VariantIntegerAccumulate);

void BM_VariantInt64Add(benchmark::State& State) {
  Variant A = qw::Int64(1), B = 2;
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    Variant C = A + B;
    benchmark::DoNotOptimize(C);
  }
}
BENCHMARK(BM_VariantInt64Add);

void BM_VariantDoubleAdd(benchmark::State& State) {
  Variant A = 1.5, B = 2.25;
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    Variant C = A + B;
    benchmark::DoNotOptimize(C);
  }
}
BENCHMARK(BM_VariantDoubleAdd);

void BM_VariantIntegerCompare(benchmark::State& State) {
  Variant A = 1, B = 2;
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    bool C = A < B;
    benchmark::DoNotOptimize(C);
  }
}
BENCHMARK(BM_VariantIntegerCompare);

void BM_VariantMixedCompare(benchmark::State& State) {
  Variant A = 1, B = 2.5;
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    bool C = A < B;
    benchmark::DoNotOptimize(C);
  }
}
BENCHMARK(BM_VariantMixedCompare);

void BM_VariantStringCompare(benchmark::State& State) {
  Variant A = "alpha beta", B = "alpha gamma";
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    bool C = A < B;
    benchmark::DoNotOptimize(C);
  }
}
BENCHMARK(BM_VariantStringCompare);

void BM_VariantStringConcat(benchmark::State& State) {
  Variant A = "Hello, ", B = "world";
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    Variant C = A + B;
    benchmark::DoNotOptimize(C);
  }
}
BENCHMARK(BM_VariantStringConcat);

void BM_VariantStringCopy(benchmark::State& State) {
  Variant A = "a string long enough to live on the heap";
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    Variant C = A;
    benchmark::DoNotOptimize(C);
  }
}
BENCHMARK(BM_VariantStringCopy);

}  // namespace
