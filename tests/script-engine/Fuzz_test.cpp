// Robustness of the engine's parsers of outside text under random and mutated inputs: every
// input is read to its end, in bounded time, with results inside the input, and fails only
// through the documented exceptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "support/FuzzInputs.h"
#include "base/Exceptions.h"
#include "base/ScopeExit.h"
#include "base/Filer.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "script-engine/Startup.h"
#include "script-engine/pascal/PascalRunner.h"
#include "script-engine/pascal/ExprParser.h"
#include "script-engine/pascal/IdentList.h"
#include "script-engine/parser/ModuleParser.h"
#include "script-engine/parser/ParserLanguages.h"
#include "script-engine/core/EngineRoutines.h"

using namespace qw;
using qw::test::ReferenceWildcardMatch;
using qw::test::TFuzzInputs;
using qw::test::TStopwatch;
using namespace std::literals;

namespace {

// One tokenizer under test: how to create it, a text to mutate, and the fragments to mutate it
// with. Pieces are views, so they must refer to text that outlives the table, such as string
// literals.
struct TLanguage {
  const char* Name;
  std::function<std::unique_ptr<TStringsParser>()> Create;
  const char* Seed;
  std::vector<std::string_view> Pieces;
};

// Built once, on the first call. Besides ordinary code the seeds hold near misses, such as
// JavaScript's "0x" with no digits, or the Perl line "body EOT2", which contains the
// here-document's end word without being it.
const std::vector<TLanguage>& Languages() {
  static const std::vector<TLanguage> L = {
      {"Pascal",
       [] { return std::make_unique<TDelphiParser>(); },
       "program P; { brace }\r\nvar S: string = 'it''s'#13#$0A;\r\n(* star *) begin\r\n"
       "  asm mov eax, 1 // c\r\n { b } (* s *) end;\r\n  X := $FF + 1.5e3; // end\r\nend.",
       {"{", "}", "(*", "*)", "'", "#", "#$", "$", "asm", "end", "//", "1.", "e+"}},
      {"VBScript",
       [] { return std::make_unique<TVBScriptParser>(); },
       "Dim S\r\nS = \"a\"\"b\" & &HFF ' comment\r\nRem note\r\nIf S Then End If",
       {"\"", "&H", "&", "'", "Rem", "Rem ", "1e", "."}},
      {"JavaScript",
       [] { return std::make_unique<TJavaScriptParser>(); },
       "var s = 'a\\'b' + \"c\\\\\"; /* multi\r\nline */ x = 0x1F + 0x; // c\r\nfunction f() {}",
       {"/*", "*/", "//", "\\", "'", "\"", "0x", "0"}},
      {"Python",
       [] { return std::make_unique<TPythonParser>(); },
       "def f(x):\r\n  s = '''one\r\ntwo''' + \"\"\"a\r\nb\"\"\" # c\r\n  return 'x'#1",
       {"'''", "\"\"\"", "'", "\"", "#", "\\"}},
      {"Perl",
       [] { return std::make_unique<TPerlParser>(); },
       "my $x = \"a\\\"b\"; $#arr; $'; # c\r\nprint <<\"EOT\";\r\nbody EOT2\r\nEOT\r\n<<X\r\nX",
       {"<<", "<<\"", "<<'", "$#", "$", "#", "\\", "EOT"}},
      {"SQL",
       [] { return std::make_unique<TSqlParser>(); },
       "SELECT \"col\", 'it''s' FROM T -- c\r\nWHERE /* multi\r\nline */ X = 1.5",
       {"/*", "*/", "--", "'", "\"", "-"}},
      {"HTML",
       [] { return std::make_unique<THTMLParser>(); },
       "<html><body a=\"1\" b=2>text <!-- comment\r\nmore --> <br/></body>",
       {"<", ">", "<!--", "-->", "\"", "-", "</"}},
  };
  return L;
}

/// Reads every token and checks that each lies inside its line; answers the number of tokens.
size_t ReadAllTokens(TStringsParser& P, TStringList& Lines, size_t TextLength) {
  // Every token but a few empty ones takes at least one character.
  const size_t Limit = 2 * (TextLength + size_t(Lines.Count())) + 8;
  size_t N = 0;
  Integer LineRead = -1;
  AnsiString Line;
  while (P.NextToken() != ttEOF) {
    // Guards against a tokenizer that stops advancing. For 10 characters on 2 lines the limit is 2
    // * (10 + 2) + 8 = 32 tokens; the extra room is for empty tokens.
    if (++N > Limit) {
      ADD_FAILURE() << "the tokenizer does not come to the end";
      break;
    }
    // The line is fetched again only when its number changes. Starting from -1 makes the first
    // token fetch its line, and the range check comes before the number is used as an index.
    if (P.CurrentLine() != LineRead) {
      LineRead = P.CurrentLine();
      if (LineRead < 0 || LineRead >= Lines.Count()) {
        ADD_FAILURE() << "token on line " << LineRead << " of " << Lines.Count();
        break;
      }
      Line = Lines.Strings(LineRead);
    }
    // Columns count from 0 and To is exclusive, so an empty token (From equal to To) is valid, and
    // so is a token that ends exactly at the end of the line.
    const Integer From = P.GetTokenColumn(), To = P.GetSourceColumn();
    if (From < 0 || From > To || To > Integer(Line.size())) {
      ADD_FAILURE() << "token at " << From << ".." << To << " of a line of " << Line.size();
      break;
    }
    // Reached only after the range check, because substr throws when From lies beyond the end of
    // the line.
    EXPECT_EQ(P.TokenView(), std::string_view(Line).substr(size_t(From), size_t(To - From)));
  }
  return N;
}

}  // namespace

TEST(EngineFuzz, LanguageTokenizersReadEveryInputToItsEnd) {
  for (const TLanguage& Lang : Languages()) {
    SCOPED_TRACE(Lang.Name);
    TFuzzInputs Gen;
    // One parser reads all texts of its language, so state carried over from a damaged text can
    // show up in the next one.
    auto P = Lang.Create();
    for (const std::string& Text : Gen.Corpus({Lang.Seed}, 600, Lang.Pieces)) {
      // Running out of budget ends the loop without a failure, so on a slow machine a pass may
      // cover fewer inputs than the corpus holds.
      if (test::FuzzBudgetSpent()) break;
      TStringList Lines;
      Lines.SetText(Text);
      // Detaches the parser from the previous round's list, which was destroyed when that round
      // ended, before the new list is attached.
      P->SetStrings(nullptr);
      P->SetStrings(&Lines);
      TStopwatch Watch;
      ReadAllTokens(*P, Lines, Text.size());
      ASSERT_LT(Watch.Milliseconds(), test::FuzzInputLimitMs) << Text;
      // The checks in ReadAllTokens only record a failure and go on. This stops at the first bad
      // input and prints it in escaped form, so that it can be reproduced.
      if (HasFailure()) FAIL() << "input: " << testing::PrintToString(Text);
    }
  }
}

TEST(EngineFuzz, ColorizeLineColoursEveryCharacterFromEveryState) {
  // The same states are tried with each language, whether or not it has the construct, so a
  // tokenizer must also cope with a starting state that is foreign to it.
  static constexpr Integer States[] = {lsNormal,       lsBraceComment,    lsBlockComment, lsTag,
                                       lsAsm,          lsAsmBraceComment, lsAsmSlash,     lsAsmStarComment,
                                       lsTripleSingle, lsTripleDouble,    lsHereDoc};
  for (const TLanguage& Lang : Languages()) {
    SCOPED_TRACE(Lang.Name);
    TFuzzInputs Gen;
    auto P = Lang.Create();
    for (const std::string& Line : Gen.Corpus({Lang.Seed}, 300, Lang.Pieces)) {
      if (test::FuzzBudgetSpent()) break;
      for (Integer State : States) {
        // Starts with a length of 1 so that ColorizeLine has to fit the buffer to the line itself.
        // An empty line is left out of the size check.
        AnsiString Colors(1, '\0');
        const Integer End = P->ColorizeLine(Line, State, Colors);
        if (!Line.empty()) {
          ASSERT_EQ(Colors.size(), Line.size()) << testing::PrintToString(Line);
        }
        // The answer must itself lie in the range of line states, with lsHereDoc as the highest
        // allowed value.
        ASSERT_GE(End, 0);
        ASSERT_LE(End, lsHereDoc);
      }
    }
  }
}

namespace {

// Complete directives stand beside cut-off ones, so that mutation yields both deep nesting and
// unfinished text. The last piece opens eight conditionals at once, which brings the nesting limit
// within reach of a few insertions.
const std::vector<std::string_view> DirectivePieces = {
    "{$DEFINE X}",
    "{$UNDEF X}",
    "{$IFDEF X}",
    "{$IFNDEF X}",
    "{$IFOPT R+}",
    "{$IF DEFINED(X)}",
    "{$ELSE}",
    "{$ENDIF}",
    "{$IFEND}",
    "{$I ",
    "{$INCLUDE ",
    "{$R ",
    "{$",
    "{$I+}",
    "{$R-}",
    "{",
    "}",
    "(*",
    "*)",
    "'",
    "#",
    "#$",
    "asm",
    "end",
    "inc.pas",
    "self.pas",
    "'sp ace.pas'",
    "*.pas",
    "folder",
    "..",
    "/",
    "\\",
    "nowhere",
    "{$IFDEF X}{$IFDEF X}{$IFDEF X}{$IFDEF X}{$IFDEF X}{$IFDEF X}{$IFDEF X}{$IFDEF X}"};

// Covers a branch that is taken and one that is skipped: DEBUG is defined just before its
// {$IFDEF}, so the tokenizer has to pass over the {$ELSE} part.
const char* const ModuleSeed =
    "unit U; {$DEFINE DEBUG}\r\n{$IFDEF DEBUG} const A = 'x''y'#13#$41; {$ELSE} const A = 2; {$ENDIF}\r\n"
    "{$IFNDEF WIN32} X {$ENDIF} {$IFOPT R+} {$ENDIF} {$I inc.pas} {$R res.res} (* c *) { d }\r\n"
    "begin asm nop end; end.";

/// Reads tokens until the end, going on after each reported error; answers the number read.
void ReadModule(TModuleParser& P, std::string_view Text, bool Peek) {
  size_t Steps = 0;
  // Reported errors count as steps too, so the limit is wider than one step per character. An
  // empty text still gets 64 steps.
  const size_t Limit = 4 * Text.size() + 64;
  for (;;) {
    if (++Steps > Limit) {
      ADD_FAILURE() << "the compiler tokenizer does not come to the end";
      return;
    }
    try {
      // Peeks on steps 3, 6, 9 and so on, so that peeked and plain reads alternate. If the peek
      // throws, NextToken is left out for that step and the loop goes on.
      if (Peek && Steps % 3 == 0) P.PeekTokenString();
      if (P.NextToken() == ttEOF) return;
      (void)P.GetTokenText();
    } catch (const Exception&) {
      // a reported directive or include error: the tokenizer reads on after it
    }
    // Stands outside the try so that the level is checked after a reported error too. The lowest
    // level allowed is -1, and MaxConditionalLevels itself is already too high.
    EXPECT_GE(P.ConditionalLevel(), -1);
    EXPECT_LT(P.ConditionalLevel(), TModuleParser::MaxConditionalLevels);
  }
}

}  // namespace

TEST(EngineFuzz, CompilerTokenizerObeysDirectivesOnAnyText) {
  TFuzzInputs Gen;
  for (const std::string& Text : Gen.Corpus({ModuleSeed}, 1500, DirectivePieces)) {
    if (test::FuzzBudgetSpent()) break;
    TModuleParser P;
    // The source is passed as a C string, so the parser sees the text only up to its first zero
    // character, while the step limit counts the whole of it.
    P.SetSource(Text.c_str());
    TStopwatch Watch;
    ReadModule(P, Text, false);
    ASSERT_LT(Watch.Milliseconds(), test::FuzzInputLimitMs);
    if (HasFailure()) FAIL() << "input: " << testing::PrintToString(Text);
    // No saved tokenizer state may be left over once the text has been read to its end.
    EXPECT_EQ(P.SnapshotCount(), 0);
  }
}

TEST(EngineFuzz, IncludeParserReadsOddIncludeNames) {
  namespace fs = std::filesystem;
  const fs::path Dir = fs::path(QW_TEST_BINARY_DIR) / "engine-fuzz-includes";
  // Clears what a stopped run may have left. A failed ASSERT or FAIL below returns before the
  // clean-up at the end of the test.
  fs::remove_all(Dir);
  fs::create_directories(Dir / "folder");
  // A directory that bears the name of a source file: including it finds something that exists but
  // cannot be read as text.
  fs::create_directories(Dir / "dir.pas");
  // The files carry trouble across the include boundary: inc.pas leaves a conditional open, "sp
  // ace.pas" a comment and deep.pas a string, deep.pas also has an {$ENDIF} of its own, and
  // self.pas includes itself.
  const std::pair<const char*, const char*> Files[] = {
      {"main.pas", ""},
      {"inc.pas", "const B = 1; {$IFDEF X}"},
      {"self.pas", "{$I self.pas}"},
      {"sp ace.pas", "{$I inc.pas} (* open"},
      {"empty.pas", ""},
      {"folder/deep.pas", "{$I ../inc.pas} {$ENDIF} 'open"},
  };
  // Each stream is a temporary that closes at the end of the statement, so every file is complete
  // before the first parse.
  for (auto [Name, Text] : Files) std::ofstream(Dir / Name, std::ios::binary) << Text;

  TFuzzInputs Gen;
  std::vector<std::string_view> Pieces = DirectivePieces;
  for (std::string_view Extra : {"{$I inc.pas}", "{$I self}", "{$I 'sp ace.pas'}", "{$I folder/deep}", "{$I dir.pas}",
                                 "{$I empty}", "{$I folder}", "{$I *.pas}", "{$I /}", "{$I}"})
    Pieces.push_back(Extra);
  for (const std::string& Text : Gen.Corpus({ModuleSeed, "{$I inc.pas} x {$I folder/deep.pas} y"}, 600, Pieces)) {
    if (test::FuzzBudgetSpent()) break;
    TDCIncludeParser P;
    // The text under test comes from SetSource, and main.pas on disk is empty. The path only
    // places that text in the folder with the include files.
    P.FileName = (Dir / "main.pas").string();
    P.SetSource(Text.c_str());
    TStopwatch Watch;
    ReadModule(P, Text, true);
    ASSERT_LT(Watch.Milliseconds(), test::FuzzInputLimitMs);
    if (HasFailure()) FAIL() << "input: " << testing::PrintToString(Text);
    // However an include ended, even the one that includes itself, the parser must be back in the
    // main text when it reports the end.
    EXPECT_EQ(P.IncludeDepth(), 0);
    EXPECT_EQ(P.SnapshotCount(), 0);
  }
  fs::remove_all(Dir);
}

TEST(EngineFuzz, MutatedIdentifierImagesReadWholeOrNotAtAll) {
  TIdentList L;
  for (auto [Name, Value] : {std::pair{"Main", -1}, {"Count", 0x200003}, {"Proc", 40}, {"S", 7}})
    L.AddIdentifier(Name, Value);
  L.FindItem("Proc")->Parameters = {{"A", pmConst}, {"B", pmVar}, {"C", pmValue}};
  L.FindItem("Proc")->Kind = ikProcedure;
  TStringStream Stream;
  {
    // The writer is destroyed at the end of this block, before DataString is called, so nothing it
    // may still hold back can be missing from the image.
    TWriter W(&Stream);
    L.SaveToWriter(W);
  }
  const std::string Image = Stream.DataString();

  TFuzzInputs Gen;
  const std::vector<std::string_view> Pieces = {
      "\x06\xFF", "\x0C\xFF\xFF\xFF\x7F", "\x0C\x00\x00\x00\x80", "\x14\xFF\xFF\xFF\x7F", "\r\n", "\x02", "\x03",
      "\x04"};
  for (const std::string& Bytes : Gen.Corpus({Image}, 3000, Pieces)) {
    if (test::FuzzBudgetSpent()) break;
    TIdentList Back;
    // The marker shows whether a failed load touched the list: after an EFilerError it must still
    // be the only entry. Any other exception type leaves the loop and fails the test.
    Back.AddIdentifier("Kept", 1);
    TStringStream In(Bytes);
    try {
      TReader R(&In);
      Back.LoadFromReader(R);
    } catch (const EFilerError&) {
      ASSERT_EQ(Back.Count(), 1);
      EXPECT_EQ(Back.Strings(0), "Kept");
      continue;
    }
    // A damaged image may still load, with other names or values than were saved. Then the only
    // demand is that each entry has an item object.
    for (Integer I = 0; I < Back.Count(); ++I) ASSERT_NE(Back.Items(I), nullptr);
  }
}

TEST(EngineFuzz, WildcardMatchAgreesWithItsDefinitionAndStaysFast) {
  TFuzzInputs Gen;
  for (int I = 0; I < 3000 && !test::FuzzBudgetSpent(); ++I) {
    // Short strings over a tiny alphabet match often enough to test both answers. The text may
    // itself contain '*' and '?', which are ordinary characters there. Note that the two matchers
    // take mask and text in opposite order.
    const std::string Text = Gen.RandomText("abAB?*", 12), Mask = Gen.RandomText("aAbB?*", 10);
    const bool CaseSensitive = Gen.OneIn(2);
    ASSERT_EQ(WildcardMatch(Text, Mask, CaseSensitive), ReferenceWildcardMatch(Mask, Text, CaseSensitive))
        << Text << " / " << Mask;
  }
  // Long masks full of stars and question marks against long texts that almost match.
  for (int I = 0; I < 20; ++I) {
    const std::string Text(20000, 'a');
    std::string Mask;
    while (Mask.size() < 4000) Mask += Gen.RandomText("*?a", 8);
    // The text holds only 'a', so the final 'b' makes a match impossible. A matcher that retried
    // every way of sharing the text among the stars would take far too long to find that out.
    Mask += 'b';
    TStopwatch Watch;
    EXPECT_FALSE(WildcardMatch(Text, Mask, false));
    EXPECT_LT(Watch.Milliseconds(), test::FuzzInputLimitMs);
  }
}

TEST(EngineFuzz, DequoteAndHexDecodeStayInsideTheirInput) {
  TFuzzInputs Gen;
  // The sv suffix keeps the characters after the embedded zero; as a plain C string that seed
  // would end at "0A1B".
  for (const std::string& S : Gen.Corpus({"'it''s'", "\"a\"\"\"", "''", "'", "0A1B\0FF"sv}, 3000, {"'", "''", "\""})) {
    if (test::FuzzBudgetSpent()) break;
    for (char Quote : {'\'', '"'}) {
      AnsiString Out;
      DequoteString(S, Quote, Out);
      // Removing quotes and halving doubled ones can only shorten the text, so a longer result
      // would contain characters that were not in the input.
      EXPECT_LE(Out.size(), S.size());
    }
    TMemoryStream Stream;
    try {
      HexDecode(S, Stream);
    } catch (const EConvertError&) {
      continue;
    }
    // Two hex digits make one byte: "0A1B" gives 2 bytes, and 2 * 2 does not exceed 4. More bytes
    // than that would mean the decoder had read past the input.
    EXPECT_LE(size_t(Stream.Size()) * 2, S.size());
  }
}

// Watch and evaluate texts come from the user: against a compiled program, any text evaluates or
// fails with an exception, in bounded time.
TEST(EngineFuzz, EvaluatorTakesAnyText) {
  Initialize_dcscript();
  TScopeExit Done([] { Finalize_dcscript(); });  // after the runner goes
  TDelphiRunner Runner(nullptr);
  Runner.CompileScript(
      "const Limit = 10;\nvar Text, Items;\n"
      "function Add(a, b): Integer;\nbegin\n  Result := a + b;\nend;\n"
      "procedure Touch;\nbegin\nend;\n"
      "begin\n  Text := 'abc';\n  Items := [1, 'two', 3.5];\nend.",
      "");
  // The main block has to run first, because it gives Text and Items the values that the
  // expressions index.
  Runner.RunMain();
  TFuzzInputs Gen;
  for (const std::string& Text :
       Gen.Corpus({"Add(Limit, 2) * (3 - -1) div 2 mod 7", "Text[2] + 'x''y'#65 like '*'", "not (1 <= 2) or $FF shl 3",
                   "Items[1, 2] <> nil", "Touch.Text(1, Add(2))", "1.5e3 / 0.25 >= pi"},
                  3000,
                  {"(", ")", "[", "]", ",", ".", "'", "#", "$", "-", "not ", "Add", "Text", "Items", "1e400",
                   "99999999999", "Touch", " div 0", "/0"})) {
    if (test::FuzzBudgetSpent()) break;
    TStopwatch Watch;
    // One runner serves all texts, so an evaluation that fails halfway must leave it able to take
    // the next. Any qw Exception is an accepted outcome; the value itself is not checked.
    try {
      Variant V;
      Runner.Evaluate(AnsiString(Text), V);
    } catch (const Exception&) {}
    ASSERT_LT(Watch.Milliseconds(), test::FuzzInputLimitMs) << testing::PrintToString(Text);
  }
}

namespace {

/// The lengths of Text's lines as the tokenizer counts them: "\r\n", "\n\r", "\r" and "\n" each
/// end one, and the text ends at its first zero character.
std::vector<size_t> LineLengths(std::string_view Text) {
  // Without a zero character find gives npos, and substr then keeps the whole text.
  Text = Text.substr(0, Text.find('\0'));
  std::vector<size_t> Lengths{0};
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C != '\r' && C != '\n') {
      ++Lengths.back();
      continue;
    }
    // Only two different break characters form a pair: "\r\n" ends one line, while "\n\n" ends
    // two. The bounds test comes first so that a break at the very end does not read beyond the
    // text.
    if (I + 1 < Text.size() && Text[I + 1] == (C == '\r' ? '\n' : '\r')) ++I;
    Lengths.push_back(0);
  }
  return Lengths;
}

// A unit that compiles many kinds of construct: a class with a method, a forward routine with its
// body further down, a nested routine, and blocks inside blocks, so that mutations start from text
// with plenty to record.
const char* const InsightSeed =
    "unit Insight;\r\ninterface\r\nuses Classes, SysUtils;\r\n"
    "const Limit = 10; Name = 'it''s';\r\n"
    "type TForm1 = class(TForm)\r\n  Button1: TButton;\r\n  procedure Click(Sender: TObject);\r\n"
    "private\r\n  Count: Integer;\r\nend;\r\n"
    "var Shared, Table: array[0..9, 1..2] of Integer;\r\nlabel Done;\r\n"
    "procedure Later(a, b: Integer = 2); forward;\r\n"
    "function Twice(const x; var y): Integer;\r\nvar k;\r\n"
    "  procedure Inner; begin k := 1 end;\r\n"
    "begin\r\n  for k := 1 to x do\r\n    Result := Result + k;\r\n  y := Result * 2;\r\nend;\r\n"
    "procedure TForm1.Click(Sender: TObject);\r\nbegin\r\n  try\r\n    Count := Count + 1;\r\n"
    "  except\r\n    raise;\r\n  end;\r\nend;\r\n"
    "procedure Later(a, b: Integer = 2);\r\nbegin\r\n  case a of 1: b := 2; else b := 3 end;\r\n"
    "  with Shared do repeat Inc(a) until a > Limit;\r\nend;\r\n"
    "begin\r\n  if Shared then\r\n  begin\r\n    Later(1);\r\n    goto Done;\r\n  end;\r\nDone:\r\nend.";

}  // namespace

// Code insight compiles the text being edited, whatever it holds, in the compiler's compile-only
// mode: every text ends in bounded time with only the silent abort, and what it records (errors,
// identifiers, block lines) stays inside the text.
TEST(EngineFuzz, CodeInsightCompilesAnyText) {
  Initialize_dcscript();
  TScopeExit Done([] { Finalize_dcscript(); });
  TFuzzInputs Gen;
  // The last piece is a single zero character, kept by its sv suffix. The line count must treat it
  // as the end of the text, or the limits checked below would be too wide.
  const std::vector<std::string_view> Pieces = {
      "begin", "end",    "end;",    "end.",   "procedure ", "function ", "var ",       "const ",   "type ",
      "class", "record", "private", "(",      ")",          ";",         ":",          "=",        ":=",
      "[",     "]",      "..",      ",",      "'",          "{",         "}",          "(*",       "*)",
      "//",    "#",      "$",       "try",    "except",     "finally",   "case",       "of",       "label",
      "goto",  "with",   "do",      "repeat", "until",      "forward;",  "{$IFDEF X}", "{$ENDIF}", "{$ELSE}",
      "array", "Result", "TForm1.", "\r\n",   "\n",         "\r",        "\0"sv};
  for (const std::string& Text : Gen.Corpus({InsightSeed, "begin end.", ""}, 2000, Pieces)) {
    if (test::FuzzBudgetSpent()) break;
    TDelphiRunner* Runner = new TDelphiRunner(nullptr);
    // The runner is given up through ReleaseRunner, not delete. The guard belongs to the round, so
    // it also runs when an assertion returns early, and before the engine is finalized.
    TScopeExit Release([Runner] { Runner->ReleaseRunner(); });
    Runner->CompileOnlyMode = true;
    Runner->Silent = true;
    TStopwatch Watch;
    try {
      Runner->CompileScript(AnsiString(Text), "Insight");
    } catch (const EAbort&) {
    } catch (const std::exception& E) {
      FAIL() << E.what() << "\ninput: " << testing::PrintToString(Text);
    }
    ASSERT_LT(Watch.Milliseconds(), test::FuzzInputLimitMs) << testing::PrintToString(Text);
    ASSERT_NE(Runner->Compiler(), nullptr);
    EXPECT_EQ(Runner->Program(), nullptr) << "compile-only makes no program";
    const std::vector<size_t> Lines = LineLengths(Text);
    const Integer LineCount = Integer(Lines.size());
    for (const TScriptError& E : *Runner->GetCompileErrors()) {
      // These two checks are ASSERTs because the line number is used as an index into Lines just
      // below.
      ASSERT_GE(E.Line, 0);
      ASSERT_LT(E.Line, LineCount);
      EXPECT_GE(E.Column, 0);
      EXPECT_GE(E.Length, 0);
      // The marked span may touch the end of its line but not pass it: on a line of 4 characters,
      // column 4 with length 0 is fine, and column 3 with length 2 is not.
      EXPECT_LE(size_t(E.Column + E.Length), Lines[size_t(E.Line)]) << E.Message;
      EXPECT_FALSE(E.Message.empty());
    }
    TIdentList* Idents = Runner->GetGlobalIdentifiers();
    ASSERT_NE(Idents, nullptr);
    for (Integer I = 0; I < Idents->Count(); ++I) {
      const TIdentListItem* Item = Idents->Items(I);
      ASSERT_NE(Item, nullptr);
      // This holds for identifiers without a body too, such as constants: their body lines must
      // also be valid line numbers, never -1.
      for (Integer Line : {Item->DeclLine, Item->BodyBeginLine, Item->BodyEndLine}) {
        EXPECT_GE(Line, 0) << Item->Name;
        EXPECT_LT(Line, LineCount) << Item->Name;
      }
    }
    const auto& Starts = Runner->Compiler()->BlockStarts();
    const auto& Ends = Runner->Compiler()->BlockEnds();
    EXPECT_EQ(Starts.size(), Ends.size());
    EXPECT_TRUE(std::is_sorted(Starts.begin(), Starts.end()));
    EXPECT_TRUE(std::is_sorted(Ends.begin(), Ends.end()));
    for (Integer Line : Starts) EXPECT_LT(Line, LineCount);
    for (Integer Line : Ends) EXPECT_LT(Line, LineCount);
    if (HasFailure()) FAIL() << "input: " << testing::PrintToString(Text);
  }
}
