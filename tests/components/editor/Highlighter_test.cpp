// The highlighter: a scheme's tokens (as style bytes and as the raw classes code insight reads),
// identifiers handed to the owner for classing, and restyling after edits: it stops where the
// end states agree again, and a block comment opened at the top colours the text to its end.
#include <gtest/gtest.h>

#include "EditorTestKit.h"
#include "components/editor/EditSource.h"
#include "components/editor/SchemeLexer.h"
#include "components/editor/Styler.h"

namespace qw {
namespace {

using namespace ed;

// These tests run Pascal lines through a parser that has loaded the shipped scheme, and compare
// the tokens it cuts with expected style names or raw classes. A token loop hands the parser a
// state and a position, and both are carried from one token to the next within a line. The
// restyling tests go through the source instead: they style the whole text first, edit it, then
// check how many lines were styled again or which styles now show. The lexer test at the end uses
// neither object and compiles a small scheme of its own.
class Highlighter : public ::testing::Test {
protected:
  void SetUp() override {
    Parser = test::ShippedParser("QuillPascal");
    Source = std::make_unique<TEasyEditSource>(nullptr);
    Source->SetParser(Parser.get());
  }
  // The source was given a bare pointer to the parser, so it is destroyed while the parser still
  // exists.
  void TearDown() override {
    Source.reset();
    Parser.reset();
  }
  /// The style name of each token of a line, with the token's text: "tresword:begin ...".
  AnsiString Tokens(std::string_view Line, Integer State = 0) {
    AnsiString R;
    // NextToken moves Pos past the token it answers, so the loop has no step of its own; a token
    // of no length would keep it here for ever.
    for (Integer Pos = 0; Pos < Integer(Line.size());) {
      Integer Start = Pos;
      Byte Style = Byte(Parser->NextToken(State, Line, 0, Pos));
      // Tokens made only of spaces are left out of the result, though they share the style name
      // twhitespace with symbols such as ":" and ";", which are kept.
      if (Line.substr(size_t(Start), size_t(Pos - Start)).find_first_not_of(' ') == std::string_view::npos) continue;
      AnsiString Name = Parser->StyleName(Style);
      R += (R.empty() ? "" : " ") + Name + ":" + AnsiString(Line.substr(size_t(Start), size_t(Pos - Start)));
    }
    return R;
  }
  std::unique_ptr<TEasySyntaxParser> Parser;
  std::unique_ptr<TEasyEditSource> Source;
};

// In an expectation the first colon ends the style name, so "twhitespace::" is the symbol ":" and
// ":=" arrives as two tokens. A doubled quote ends one string token and starts the next: 'it''s'
// gives 'it' and 's'.
TEST_F(Highlighter, PascalTokens) {
  struct TCase {
    const char* Line;
    const char* Tokens;
  } Cases[] = {
      {"Begin end", "tresword:Begin tresword:end"},
      {"x := $FF + #13 + 1.5e3;",
       "tident:x twhitespace:: twhitespace:= tinteger:$FF twhitespace:+ tstring:#13 twhitespace:+ tfloat:1.5e3 "
       "twhitespace:;"},
      {"s := 'it''s'; // done",
       "tident:s twhitespace:: twhitespace:= tstring:'it' tstring:'s' twhitespace:; tcomment:// done"},
      {"{$IFDEF X} (* c *) {c}", "tdirective:{$IFDEF X} tcomment:(* c *) tcomment:{c}"},
      {"Integer result", "tresword1:Integer tresword1:result"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Tokens(C.Line), C.Tokens) << C.Line;
}

TEST_F(Highlighter, RawModeAnswersTokenClasses) {
  struct TCase {
    const char* Line;
    std::vector<Integer> Classes;
  } Cases[] = {
      {"a.b(1)", {tcIdentifier, tcSymbol, tcIdentifier, tcSymbol, tcInteger, tcSymbol}},
      {"x // c", {tcIdentifier, tcText, tcComment}},
      {"begin 'q' 2.5 $1F", {tcKeyword, tcText, tcString, tcText, tcReal, tcText, tcAffixedNumber}},
      {"{ open", {tcBlockComment}},
  };
  Parser->RawMode = true;
  // Unlike Tokens, this loop keeps the blanks: "x // c" gives identifier, text, comment.
  for (const TCase& C : Cases) {
    std::vector<Integer> Got;
    Integer State = 0;
    std::string_view L(C.Line);
    for (Integer Pos = 0; Pos < Integer(L.size());) Got.push_back(Parser->NextToken(State, L, 0, Pos));
    EXPECT_EQ(Got, C.Classes) << C.Line;
  }
  // The owner classes identifiers; raw mode then answers 128 + kind.
  Parser->OnTokenParsing = TTokenParsingEvent([](TObject*, Integer Kind, Integer& Style, const AnsiString& Text) {
    // Only the one name is classed, as 128 + 13 = 141; for other text Style is left as it came in.
    if (Kind == tcIdentifier && Text == "ShowMessage") Style = 128 + 13;
  });
  Integer State = 0, Pos = 0;
  EXPECT_EQ(Parser->NextToken(State, "ShowMessage", 0, Pos), 141);
  Parser->RawMode = false;
  // The call before left Pos at the end of the word, so it goes back to 0 before the same word is
  // read again.
  Pos = 0;
  EXPECT_EQ(Parser->NextToken(State, "ShowMessage", 0, Pos), 141) << "the style byte carries the kind";
  Pos = 0;
  EXPECT_EQ(Parser->NextToken(State, "Other", 0, Pos) & 0x80, 0x80) << "unclassed identifiers keep the flag";
}

TEST_F(Highlighter, RestylingStopsWhereTheEndStatesAgree) {
  AnsiString Text;
  for (int I = 0; I < 1000; ++I) Text += "x := x + 1; // line\n";
  Source->SetText(Text);
  Source->SetStyleHorizon(2000);
  // Everything is styled before counting starts, so the differences taken below hold only the work
  // an edit causes.
  Source->Styler().EnsureStyled(Source->LineCount() - 1);
  struct TCase {
    const char* Name;
    TPoint At;
    const char* Insert;
    // The limit allows the changed lines and one more: 2 for an edit inside a line, 3 where a line
    // break turns one line into two.
    Int64 MaxRestyled;
  } Cases[] = {
      {"a letter in a line", {3, 500}, "y", 2},
      {"a comment to its line's end", {0, 600}, "// ", 2},
      {"a new line", {5, 700}, "\nz := 2;", 3},
  };
  // The edits add up in one text, so the count is taken anew before each, and ValidLines is
  // compared with the line count after the insertion.
  for (const TCase& C : Cases) {
    Int64 Before = Source->Styler().StyledCount();
    Source->Insert(C.At, C.Insert);
    EXPECT_LE(Source->Styler().StyledCount() - Before, C.MaxRestyled) << C.Name;
    EXPECT_EQ(Source->Styler().ValidLines(), Source->LineCount()) << C.Name << ": the lines below stay styled";
  }
}

TEST_F(Highlighter, ABlockCommentOpenedOnLineOneRestylesToItsEnd) {
  Source->SetText("a := 1;\nb := 2;\nc := 3;\nd := 4; }\ne := 5;");
  Source->SetStyleHorizon(100);
  Source->Styler().EnsureStyled(4);
  // Nothing calls EnsureStyled after the edits below, so the styles read here must be brought up
  // to date by the edit or by the reading itself.
  auto NameAt = [&](Integer X, Integer Y) { return Parser->StyleName(Source->StyleAt({X, Y})); };
  EXPECT_EQ(NameAt(0, 2), "tident");
  Source->Insert({0, 0}, "{");
  for (Integer Y = 0; Y <= 3; ++Y) EXPECT_EQ(NameAt(1, Y), "tcomment") << "line " << Y;
  EXPECT_EQ(NameAt(0, 4), "tident") << "after the closing brace";
  Source->Delete({0, 0}, {1, 0});
  for (Integer Y = 0; Y <= 4; ++Y) EXPECT_EQ(NameAt(0, Y), "tident") << "line " << Y << " after removing it";
  EXPECT_EQ(Source->LineState(0), 0);
}

TEST(SchemeLexer, AffixesStringsAndStates) {
  // A scheme of its own for the rules the shipped Pascal scheme does not use.
  TSyntaxScheme S;
  // The raw literal keeps its backslashes, so "\\" and "\"" are escapes for the scheme's reader
  // and not for C++.
  S.LoadFromText(R"(font 0 twhitespace
font 1 tcomment
font 2 tstring
font 3 tinteger
font 4 tident
font 5 tresword
block Main
CaseSensitive yes
UseMetaSymbol yes
UseMetaToWrapLines yes
MetaSymbol "\\"
UseComments yes
UseFullLineComments yes
UseStrings yes
UseSingleLineStrings yes
UseMultiLineStrings yes
UseSuffixedNumbers yes
UseMultipleNumSuffixes yes
UsePrefixedIdentifiers yes
UseKeywords yes
UseLineDirectives yes
LineDirectivePrefix "#"
FIText 0
FIIntNum 3
FIIdentifier 4
FullLineComment "REM" 1
SingleLineString "\"" "\"" 2
MultiLineString "'''" "'''" 2
NumSuffix "h" 3
NumSuffix "L" 3
NumSuffix "U" 3
IdentPrefix "$" 5
KeywordSet K 5
Keywords While
)");
  TSchemeLexer L;
  L.Compile(&S);
  // REM is a comment only as the first word: after blanks it gives 4, after "x" it is an
  // identifier. In "0FFh 10UL 12" the suffixed numbers are 9, also with two suffixes, and the
  // plain one is 7. The escaped quote does not end its string, and a backslash at the line's end
  // carries the string into the next line. Case counts, so "While" is b and "while" is a.
  struct TCase {
    const char* Line;
    Integer StateIn;
    const char* Classes;  // token classes as digits and letters (a = 10, b = 11, c = 12)
    Integer StateOut;
  } Cases[] = {
      {"  REM all of it", 0, "04", 0},
      {"x REM", 0, "a0a", 0},
      {"#include x", 0, "3", 0},
      {"0FFh 10UL 12", 0, "90907", 0},
      {"\"a\\\"b\" $v", 0, "50a", 0},
      {"\"open \\", 0, "5", cStateWrappedString},
      {"more\"", cStateWrappedString, "5", 0},
      {"'''doc", 0, "6", cStateBlockString},
      {"", cStateBlockString, "", cStateBlockString},
      {"end''' While while", cStateBlockString, "60b0a", 0},
  };
  for (const TCase& C : Cases) {
    std::string_view Line(C.Line);
    Integer State = C.StateIn;
    AnsiString Got;
    for (Integer Pos = 0; Pos < Integer(Line.size());) {
      TToken T = L.Next(Line, Pos, State);
      // Stops the test if a token does not advance, since the loop would otherwise never end.
      ASSERT_GT(T.End, Pos);
      Got += "0123456789abc"[T.Class];
      Pos = T.End;
    }
    // An empty line has no token to carry the state through Next, so EndState is asked; an open
    // block string must survive such a line.
    if (Line.empty()) State = L.EndState(Line, State);
    EXPECT_EQ(Got, C.Classes) << C.Line;
    EXPECT_EQ(State, C.StateOut) << C.Line;
  }
}

}  // namespace
}  // namespace qw
