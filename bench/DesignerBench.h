// What the designer's benchmarks share: the class library started once, times in milliseconds and
// the median and worst of a run reported as counters ("median_ms", "worst_ms").
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "ui/Startup.h"

namespace qw::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

/// The forms and the standard and extra controls, started once per process.
inline void StartUi() {
  static const bool Done = [] {
    Initialize_Forms();
    Initialize_StdCtrls();
    Initialize_ExtCtrls();
    return true;
  }();
  (void)Done;
}

inline void Report(benchmark::State& State, std::vector<double>& Times) {
  std::sort(Times.begin(), Times.end());
  State.counters["median_ms"] = Times[Times.size() / 2];
  State.counters["worst_ms"] = Times.back();
}

}  // namespace qw::bench
