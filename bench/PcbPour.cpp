// Opening boards whose polygons pour, as the test host reads a board file: a comb-shaped polygon
// (200 teeth, under the bound of one pour's hatch lines, every line across the teeth cut in 200
// pieces), 160 plain polygons of the most hatch lines each, and four of them (a board whose pours
// stay within the bound). The label says whether the board opened or was refused; the counter
// PeakMB is the process's peak resident memory, so run one benchmark at a time
// (--benchmark_filter) to read its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <stdexcept>
#include <string>

#include "PcbBoard.h"
#include "host/PourBoards.h"

namespace {

void Open(benchmark::State& State, const std::string& Text) {
  for (auto _ : State) {
    try {
      auto Board = qwhost::TPcbBoard::Parse(Text, "b.qwpcb");
      State.SetLabel("opened, " + std::to_string(Board->Objects.size()) + " objects");
    } catch (const std::runtime_error& E) {
      State.SetLabel(std::string("refused: ") + E.what());
    }
  }
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  State.counters["PeakMB"] = double(Usage.ru_maxrss) / 1024;
}

void BM_OpenCombPolygon(benchmark::State& State) { Open(State, qwhost::CombPolygon()); }
BENCHMARK(BM_OpenCombPolygon)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Open160PlainPolygons(benchmark::State& State) { Open(State, qwhost::PlainPolygons(160)); }
BENCHMARK(BM_Open160PlainPolygons)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Open4PlainPolygons(benchmark::State& State) { Open(State, qwhost::PlainPolygons(4)); }
BENCHMARK(BM_Open4PlainPolygons)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
