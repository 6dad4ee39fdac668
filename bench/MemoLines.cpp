// A memo's lines read from a form, 25,000 to 100,000 of them, beside a list box reading the same
// lines. Figures: median and worst times as counters ("median_ms", "worst_ms").
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "DesignerBench.h"
#include "base/FormStreams.h"
#include "base/Streams.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace {

using namespace qw;
using namespace qw::bench;

/// A form holding one control of Class whose Property lists Count lines, as binary form data.
std::string FormWithLines(const char* Class, const char* Property, Integer Count) {
  std::string Text = std::string("object Form1: TForm\n  object Lines1: ") + Class + "\n    " + Property + " = (\n";
  for (Integer I = 0; I < Count; ++I) Text += "      'Line " + std::to_string(I) + " of the list'\n";
  Text += "    )\n  end\nend\n";
  TStringStream In(Text);
  TMemoryStream Out;
  ObjectTextToBinary(&In, &Out);
  return std::string(static_cast<const char*>(Out.Memory()), size_t(Out.Size()));
}

void ReadLines(benchmark::State& State, const char* Class, const char* Property) {
  StartUi();
  const std::string Binary = FormWithLines(Class, Property, Integer(State.range(0)));
  std::vector<double> Times;
  for (auto _ : State) {
    std::unique_ptr<TForm> Form(new TForm(nullptr, 0));
    TStringStream In(Binary);
    const auto T0 = Clock::now();
    In.ReadComponent(Form.get());
    Times.push_back(Ms(Clock::now() - T0));
    benchmark::DoNotOptimize(Form->ComponentCount());
  }
  Report(State, Times);
}

void MemoLinesFromAForm(benchmark::State& State) { ReadLines(State, "TMemo", "Lines.Strings"); }
BENCHMARK(MemoLinesFromAForm)->Arg(25000)->Arg(50000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

void ListBoxItemsFromAForm(benchmark::State& State) { ReadLines(State, "TListBox", "Items.Strings"); }
BENCHMARK(ListBoxItemsFromAForm)->Arg(25000)->Arg(50000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
