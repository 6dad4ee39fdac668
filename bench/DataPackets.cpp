// A data packet of many fields (6,250 to 50,000, one record giving each a value) loaded into a
// client dataset: reading the packet, defining the fields and making them; and the dataset freed
// again, its fields with it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "data/DBClient.h"

namespace {

using namespace qw;

std::string PacketOfFields(int Count) {
  std::string Fields, Row = "<ROW";
  for (int I = 0; I < Count; ++I) {
    Fields += "<FIELD attrname=\"Field" + std::to_string(I) + "\" fieldtype=\"i4\"/>";
    Row += " Field" + std::to_string(I) + "=\"" + std::to_string(I) + "\"";
  }
  return "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + Fields + "</FIELDS></METADATA><ROWDATA>" + Row +
         "/></ROWDATA></DATAPACKET>";
}

void BM_LoadPacketFields(benchmark::State& State) {
  const std::string Text = PacketOfFields(int(State.range(0)));
  for (auto _ : State) {
    auto DS = std::make_unique<TClientDataSet>(nullptr);
    DS->SetXMLData(Text);
    benchmark::DoNotOptimize(DS->FieldCount());
    State.PauseTiming();  // closing is not loading
    DS.reset();
    State.ResumeTiming();
  }
  State.SetComplexityN(State.range(0));
}

void BM_FreeDataSetOfFields(benchmark::State& State) {
  const std::string Text = PacketOfFields(int(State.range(0)));
  for (auto _ : State) {
    State.PauseTiming();
    auto DS = std::make_unique<TClientDataSet>(nullptr);
    DS->SetXMLData(Text);
    State.ResumeTiming();
    DS.reset();
  }
  State.SetComplexityN(State.range(0));
}

BENCHMARK(BM_LoadPacketFields)->Arg(6250)->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_FreeDataSetOfFields)->Arg(6250)->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
