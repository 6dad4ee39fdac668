// Compiling a generated 100,000-line Pascal-syntax script: in the compile-only mode that code
// insight uses on every keystroke, and in the normal mode that produces the program image.
#include <benchmark/benchmark.h>

#include <string>

#include "base/Dispatch.h"
#include "script-engine/pascal/Compiler.h"
#include "script-engine/pascal/IdentList.h"

namespace {

// Generates one large script and measures how fast THalCompiler gets through it in two modes.
// Source builds the text once and keeps it for both benchmarks; Run hands it to a new compiler in
// each iteration, with a TCodeInsightSite answering the compiler's questions. The site's Normal
// flag is the only difference between the two runs.
constexpr int kLines = 100000;

// Routines of ordinary script code: parameters, locals, loops, conditions, calls of script
// routines and of late-bound names, strings, comments and constants.
const std::string& Source() {
  static const std::string Text = [] {
    std::string T = "unit Generated;\r\n\r\nconst\r\n  Limit = 1000;\r\n\r\nvar\r\n  Total, Board;\r\n\r\n";
    int Lines = 8, N = 0;
    // Starting from the 8 header lines, 5,882 routines of 17 lines bring the count to 100,002; the
    // closing block makes it 100,005.
    while (Lines < kLines - 4) {
      std::string Id = std::to_string(N++);
      T += "function Handler" + Id +
           "(Sender, Count: Integer; Scale = 2): Integer;\r\n"
           "var\r\n"
           "  I, Sum, Name: Variant;\r\n"
           "begin\r\n"
           "  Sum := 0;\r\n"
           "  for I := 1 to Count do\r\n"
           "  begin\r\n"
           "    Name := 'Item ' + IntToStr(I) + #13#10;  // the caption\r\n"
           "    if (I mod 2 = 0) and (Sum < Limit) then\r\n"
           "      Sum := Sum + I * Scale\r\n"
           "    else\r\n"
           "      Board.Log(Name, Sum / 4);\r\n"
           "  end;\r\n"
           "  { hand the sum on }\r\n"
           "  Result := Sum + Total;\r\n"
           "end;\r\n"
           "\r\n";
      Lines += 17;
    }
    // Handler0 exists because numbering starts at 0; its third parameter is left to the default,
    // 2.
    T += "begin\r\n  Total := Handler0(nil, 10);\r\nend.\r\n";
    return T;
  }();
  return Text;
}

class TCodeInsightSite : public qw::TCompilerSite {
public:
  bool Normal = false;
  // Nothing is done here because Run reads the errors from the compiler after Compile.
  void HandleError(qw::TObject*, const qw::EXCEPINFO&, qw::Integer, qw::Integer, bool&) override {}
  bool IsSilent() override { return true; }
  bool CompileOnly() override { return !Normal; }
  bool HasScriptComponent() override { return false; }
  bool HasNamedItem(std::string_view) override { return false; }
  bool StrictNames() override { return false; }
  qw::Integer GetUserVarID(std::string_view) override { return -1; }
  bool EqualsAssigns() override { return false; }
  bool IsIdentifierSymbol(char) override { return false; }
  // This and the other lookups find nothing, so the host supplies no names to the script.
  bool FindGlobalName(std::string_view, qw::TNativeShape&) override { return false; }
  bool ResolveIdentifier(std::string_view, qw::Variant&) override { return false; }
  bool CheckConstantSuffix(std::string_view, qw::Variant&) override { return false; }
};

void Run(benchmark::State& State, bool Normal) {
  // Fetched before the loop, so that generating the text is not timed.
  const std::string& Text = Source();
  TCodeInsightSite Site;
  Site.Normal = Normal;
  size_t Identifiers = 0;
  for (auto _ : State) {
    qw::THalCompiler C(Text, "Generated.pas", &Site, nullptr);
    C.Compile();
    // A script that fails to compile is reported as an error with its first message, not as a
    // timing.
    if (!C.Errors().empty()) State.SkipWithError(C.Errors()[0].Message.c_str());
    Identifiers = static_cast<size_t>(C.Identifiers().Count());
  }
  // kIsRate divides the total by the measured time: 10 iterations in 2 seconds give 500,000
  // lines/s.
  State.counters["lines/s"] =
      benchmark::Counter(double(kLines) * double(State.iterations()), benchmark::Counter::kIsRate);
  State.counters["identifiers"] = double(Identifiers);
}

void BM_CompileOnly(benchmark::State& State) { Run(State, false); }
void BM_CompileToImage(benchmark::State& State) { Run(State, true); }

BENCHMARK(BM_CompileOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileToImage)->Unit(benchmark::kMillisecond);

}  // namespace
