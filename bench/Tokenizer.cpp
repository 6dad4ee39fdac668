// Tokenizing a 100,000-line Pascal-syntax unit, as code insight does for whole projects.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/StringList.h"
#include "script-engine/parser/ModuleParser.h"
#include "script-engine/parser/ParserLanguages.h"

namespace {

// Times four ways of running the script parsers over one generated Pascal text: plain tokens,
// tokens with their texts taken, tokens from a string list, and line-by-line colouring. The
// benchmarks share the text, which is built once on first use and then only read. Preparing it,
// and splitting it into lines where needed, happens before the timed loop. Rates count kLines per
// round, so the four lines/s figures can be compared.
constexpr int kLines = 100000;

// A unit of ordinary script code: declarations, statements, strings, comments and numbers.
const std::string& Source() {
  // Being static and const, the string keeps its buffer for the whole run, so the c_str() pointers
  // given to the parsers stay valid.
  static const std::string Text = [] {
    static const char* const Block[] = {
        "procedure TMainForm.ButtonClick(Sender: TObject);",
        "var",
        "  I, Count: Integer;",
        "  Name: String;  // the current name",
        "begin",
        "  Count := ListBox1.Items.Count - 1;",
        "  for I := 0 to Count do",
        "  begin",
        "    Name := 'Item ' + IntToStr(I) + #13#10;",
        "    { keep the list in step with the board }",
        "    if (I mod 2 = 0) and not Assigned(Board) then",
        "      ShowMessage(Format('%d: %s', [I, Name]))",
        "    else",
        "      Total := Total + $FF * 1.5e3;",
        "  end;",
        "end;",
    };
    std::string T;
    for (int I = 0; I < kLines; ++I) {
      // The block has 16 lines, so 100,000 lines make exactly 6,250 whole routines and the text
      // never stops inside one.
      T += Block[I % std::size(Block)];
      T += "\r\n";
    }
    return T;
  }();
  return Text;
}

void BM_TokenizePascalUnit(benchmark::State& State) {
  const std::string& Text = Source();
  qw::TCustomDCParser Parser;
  Parser.InitPascalSyntax();
  // Adds up over all rounds, so the tokens/s counter takes it as it is, while the line count must
  // be multiplied by the iterations.
  std::int64_t Tokens = 0;
  for (auto _ : State) {
    // Parser and text pointer are the same in every round; the source is dropped and set again so
    // that each pass starts from the top.
    Parser.SetSource(nullptr);
    Parser.SetSource(Text.c_str());
    while (Parser.NextToken() != qw::ttEOF) ++Tokens;
    benchmark::DoNotOptimize(Tokens);
  }
  State.counters["lines/s"] =
      benchmark::Counter(double(kLines) * double(State.iterations()), benchmark::Counter::kIsRate);
  State.counters["tokens/s"] = benchmark::Counter(double(Tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TokenizePascalUnit)->Unit(benchmark::kMillisecond);

// The compiler's road: directives obeyed, every identifier, number and string text taken.
void BM_CompilerTokenizerWithTexts(benchmark::State& State) {
  const std::string& Text = Source();
  std::int64_t Tokens = 0;
  size_t Bytes = 0;
  for (auto _ : State) {
    // A new parser each round, so its construction and destruction are part of the time.
    qw::TModuleParser Parser;
    Parser.SetSource(Text.c_str());
    while (Parser.NextToken() != qw::ttEOF) {
      ++Tokens;
      // Comments and symbols count as tokens, but their text is not fetched. The sum of sizes
      // gives the fetched texts a use.
      if (Parser.Token() != qw::ttComment && Parser.Token() != qw::ttSymbol) Bytes += Parser.GetTokenText().size();
    }
    benchmark::DoNotOptimize(Bytes);
  }
  State.counters["lines/s"] =
      benchmark::Counter(double(kLines) * double(State.iterations()), benchmark::Counter::kIsRate);
  State.counters["tokens/s"] = benchmark::Counter(double(Tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompilerTokenizerWithTexts)->Unit(benchmark::kMillisecond);

// The code designers' road: the lines of a string list, one copy per line.
void BM_TokenizeLinesOfAStringList(benchmark::State& State) {
  qw::TStringList Lines;
  Lines.SetText(Source());
  // Declared after Lines, so it is destroyed before the list it was pointed at.
  qw::TDelphiParser Parser;
  std::int64_t Tokens = 0;
  for (auto _ : State) {
    Parser.SetStrings(nullptr);
    Parser.SetStrings(&Lines);
    while (Parser.NextToken() != qw::ttEOF) ++Tokens;
    benchmark::DoNotOptimize(Tokens);
  }
  State.counters["lines/s"] =
      benchmark::Counter(double(kLines) * double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TokenizeLinesOfAStringList)->Unit(benchmark::kMillisecond);

// The editor's road: every line coloured, the state carried from line to line.
void BM_ColorizeLines(benchmark::State& State) {
  qw::TStringList Lines;
  Lines.SetText(Source());
  std::vector<std::string> Text;
  // Copied out beforehand, so the timed loop does not include reading the string list.
  for (qw::Integer I = 0; I < Lines.Count(); ++I) Text.push_back(Lines.Strings(I));
  qw::TDelphiParser Parser;
  std::string Colors;
  for (auto _ : State) {
    // Each round starts again from state 0, not from the state the last line left behind.
    qw::Integer LexState = 0;
    for (const std::string& Line : Text) {
      // One zeroed entry per character of the line; the string is reused from line to line.
      Colors.assign(Line.size(), 0);
      LexState = Parser.ColorizeLine(Line, LexState, Colors);
    }
    benchmark::DoNotOptimize(LexState);
  }
  State.counters["lines/s"] =
      benchmark::Counter(double(kLines) * double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ColorizeLines)->Unit(benchmark::kMillisecond);

}  // namespace
