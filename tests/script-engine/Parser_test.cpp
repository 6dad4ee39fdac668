/*
 * Checks the tokenizer base class TCustomDCParser under its Pascal, VBScript and JavaScript
 * syntaxes, and TStringsParser, which reads the same way from a string list. The first group
 * covers what the languages share: line counting, keyword lookup, snapshots, error positions and
 * the helpers that move ahead. Tables of sources and expected tokens follow for each language. The
 * last group checks line colouring, where the lexer state returned for one line is the start state
 * of the next.
 */
#include "script-engine/parser/Parser.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TokenTable.h"
#include "base/Exceptions.h"

namespace qw {
namespace {

using test::Tok;
using test::TokenCase;

enum class Lang { Pascal, VBScript, JavaScript };

// Source is not copied: it must outlive the parser.
std::unique_ptr<TCustomDCParser> MakeParser(Lang L, const char* Source) {
  auto P = std::make_unique<TCustomDCParser>();
  switch (L) {
    case Lang::Pascal: P->InitPascalSyntax(); break;
    case Lang::VBScript: P->InitVBScriptSyntax(); break;
    case Lang::JavaScript:
      P->InitJavaScriptSyntax();
      // The JavaScript setup is completed by this switch: without it "If" would be found as the
      // keyword "if".
      P->SetCaseSensitive(true);
      break;
  }
  P->SetSource(Source);
  return P;
}

void RunCases(Lang L, const std::vector<TokenCase>& Cases) {
  for (const TokenCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // C.Source belongs to the case list and outlives the parser, which keeps only the pointer.
    auto P = MakeParser(L, C.Source.c_str());
    test::ExpectTokens(test::ReadTokens(*P), C.Tokens, C.Source);
  }
}

TEST(TokenizerFramework, EmptyAndBlankTextsEndAtOnce) {
  for (const char* Text : {"", "   \t  "}) {
    auto P = MakeParser(Lang::Pascal, Text);
    // No token has been read yet, which is a state of its own and differs from the end of the
    // text.
    EXPECT_EQ(P->Token(), ttNone);
    EXPECT_EQ(P->NextToken(), ttEOF);
    EXPECT_TRUE(P->IsEOF());
    // At the end the column equals the length of the text: 0 for the empty one and 6 for the blank
    // one, where the tab counts as a single character.
    EXPECT_EQ(P->GetTokenColumn(), static_cast<Integer>(std::strlen(Text)));
  }
}

TEST(TokenizerFramework, LineBreakVariantsCountOneLineEach) {
  // CR LF, LF CR, a lone CR and a lone LF each end one line; CR CR ends two.
  RunCases(Lang::Pascal, {{"breaks",
                           "a\r\nb\n\rc\rd\ne\r\rf",
                           {{ttIdentifier, "a", 0, 0},
                            {ttIdentifier, "b", 0, 1},
                            {ttIdentifier, "c", 0, 2},
                            {ttIdentifier, "d", 0, 3},
                            {ttIdentifier, "e", 0, 4},
                            {ttIdentifier, "f", 0, 6}}}});
}

TEST(TokenizerFramework, KeywordHashFoldsCaseIntoBuckets) {
  EXPECT_EQ(TCustomDCParser::KeywordHash(""), 255);
  // 65 is the code of the capital A, so letters are folded to upper case before hashing. Words
  // that differ only in case must share a bucket, or a lookup without regard to case would miss
  // them.
  EXPECT_EQ(TCustomDCParser::KeywordHash("a"), 65);
  EXPECT_EQ(TCustomDCParser::KeywordHash("ab"), 194);
  EXPECT_EQ(TCustomDCParser::KeywordHash("begin"), TCustomDCParser::KeywordHash("BeGiN"));
}

TEST(TokenizerFramework, KeywordListIsTrimmedAndLaterDuplicatesKeepTheirId) {
  TCustomDCParser P;
  // An id is the position in this list. "beta" and "BETA" are the same word here and the lookup
  // answers the later position, 3. The empty entry cannot be found but still takes up position 2.
  const char* const Words[] = {" alpha ", "beta", "", "BETA"};
  P.SetKeywords(Words);
  EXPECT_TRUE(P.LookupKeyword("alpha"));
  EXPECT_EQ(P.WordId(), 0);
  EXPECT_TRUE(P.LookupKeyword("Beta"));
  EXPECT_EQ(P.WordId(), 3);
  EXPECT_FALSE(P.LookupKeyword(""));
  EXPECT_FALSE(P.LookupKeyword("gamma"));
}

TEST(TokenizerFramework, CaseSensitiveKeywordsNeedTheListedSpelling) {
  auto P = MakeParser(Lang::Pascal, "BEGIN begin");
  test::ExpectTokens(test::ReadTokens(*P), {{ttKeyword, "BEGIN", 0, 0, kwBegin}, {ttKeyword, "begin", 6, 0, kwBegin}},
                     "insensitive");
  P = MakeParser(Lang::Pascal, "BEGIN begin");
  // The keywords are already loaded at this point, so the switch has to work on the existing list,
  // and before the first token is read.
  P->SetCaseSensitive(true);
  test::ExpectTokens(test::ReadTokens(*P), {{ttIdentifier, "BEGIN"}, {ttKeyword, "begin", 6, 0, kwBegin}}, "sensitive");
}

TEST(TokenizerFramework, SnapshotsRestorePositionLineAndState) {
  auto P = MakeParser(Lang::Pascal, "a {x\ny} b c");
  P->NextToken();
  // Peeking reads ahead and then returns to the current token. The second peek passes both halves
  // of the comment, and with them a line break, so line and token must be put back as well.
  EXPECT_EQ(P->PeekTokenString(), "{x");
  EXPECT_EQ(P->PeekNonCommentTokenString(), "b");
  EXPECT_EQ(P->GetTokenText(), "a");
  EXPECT_EQ(P->CurrentLine(), 0);
  // The peeks must leave no snapshot behind, or a later RestoreState would return to the wrong
  // place.
  EXPECT_EQ(P->SnapshotCount(), 0);

  P->SaveState();
  EXPECT_EQ(P->NextNonCommentTokenString(), "b");
  EXPECT_EQ(P->CurrentLine(), 1);
  EXPECT_EQ(P->RestoreState(), ttIdentifier);
  EXPECT_EQ(P->GetTokenText(), "a");
  EXPECT_EQ(P->CurrentLine(), 0);
  EXPECT_EQ(P->NextTokenString(), "{x");
  // The comment stays open at the end of the line, and the lexer state records that for the text
  // that follows.
  EXPECT_EQ(P->LexerState(), lsBraceComment);
}

TEST(TokenizerFramework, PopOfAnEmptySnapshotStackRaisesWithThePosition) {
  auto P = MakeParser(Lang::Pascal, "a\n  b");
  P->NextToken();
  P->NextToken();
  try {
    P->RestoreState();
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Token list is empty at Line:2, Char:3. ");
  }
}

TEST(TokenizerFramework, ErrorFmtAppendsPositionAndSuffix) {
  auto P = MakeParser(Lang::Pascal, "x");
  P->NextToken();
  // The try block below does not fail when nothing is thrown, so this line is the one that catches
  // an ErrorFmt that returns.
  EXPECT_THROW(P->ErrorFmt("Only %d nested levels", {32}), Exception);
  try {
    P->ErrorFmt("Only %d nested levels", {32});
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Only 32 nested levels at Line:1, Char:1. ");
  }
}

TEST(TokenizerFramework, NavigationHelpers) {
  auto P = MakeParser(Lang::Pascal, "x ( y ) begin z end");
  // Each of these helpers reads the next token before it compares. The first call consumes x and
  // answers false, and only the second reaches the parenthesis, so repeating a call is not
  // harmless.
  EXPECT_TRUE(P->NextIsSymbol('(') == false);
  EXPECT_TRUE(P->NextIsSymbol('('));
  // Skips past the other keyword, begin, on its way.
  EXPECT_TRUE(P->SkipToKeyword(kwEnd));
  EXPECT_TRUE(P->IsKeyword(kwEnd));
  EXPECT_FALSE(P->NextIsKeyword(kwEnd));
  // A search that finds nothing ends at the end of the text and answers false instead of raising.
  EXPECT_FALSE(P->SkipToKeyword(kwBegin));
  EXPECT_TRUE(P->IsEOF());
}

TEST(StringsTokenizer, ReadsLineAfterLine) {
  TStringList Lines;
  Lines.SetText("a {x\ny} b\n\n  c");
  TStringsParser P;
  P.InitPascalSyntax();
  try {
    // Without a list there is nothing to read from, and this is an error, not an empty text. The
    // same holds again once the list is set back to null at the end of the test.
    P.NextToken();
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Strings are not specified at Line:1, Char:1. ");
  }
  P.SetStrings(&Lines);
  EXPECT_EQ(P.NextTokenString(), "a");
  P.SaveState();
  test::ExpectTokens(
      test::ReadTokens(P),
      {{ttComment, "{x", 2, 0}, {ttComment, "y}", 0, 1}, {ttIdentifier, "b", 3, 1}, {ttIdentifier, "c", 2, 3}},
      Lines.Text());
  // After the end the current line is the number of lines, 4, as the empty third line counts too.
  EXPECT_EQ(P.CurrentLine(), 4);
  P.RestoreState();  // the line is loaded again
  EXPECT_EQ(P.CurrentLine(), 0);
  EXPECT_EQ(P.GetTokenText(), "a");
  EXPECT_EQ(P.NextTokenString(), "{x");

  P.SetLine(1);
  // The restored parser had just read "{x", so it is inside the brace comment. Moving to another
  // line changes the position but not that state.
  EXPECT_EQ(P.NextTokenString(), "y}");  // the lexer state carries on: still in the comment
  P.SetLine(1);                          // the same unchanged line: the position stays
  EXPECT_EQ(P.NextTokenString(), "b");
  P.SetStrings(nullptr);
  EXPECT_THROW(P.NextToken(), Exception);
}

// Numbers take a point only when a digit follows: "12.x" splits after 12, and "1..2" gives 1, two
// points and 2. An exponent mark without digits still makes a float, and a lone $ is an integer.
// Quoted parts and character codes that touch join into one string, and an unclosed string ends
// with its line. The star in "(*" may also serve as the star of the closing "*)", so "(*)" is a
// whole comment.
TEST(PascalTokenizer, Tokens) {
  // After the keyword asm, words become assembler tokens, with the comma kept in "eax,", until end
  // appears as a word of its own; "Xend" does not count. An empty assembler token comes right
  // before that end, at the same column: in the first assembler case both stand at 15. Comments
  // keep their own type inside the block.
  RunCases(
      Lang::Pascal,
      {
          {"keywords and identifiers",
           "begin _a1 End",
           {{ttKeyword, "begin", 0, 0, kwBegin}, {ttIdentifier, "_a1", 6}, {ttKeyword, "End", 10, 0, kwEnd}}},
          {"character codes join quoted parts",
           "x:='it''s'#13#10'b'+#$41;",
           {{ttIdentifier, "x"},
            {ttSymbol, ":"},
            {ttSymbol, "="},
            {ttString, "'it''s'#13#10'b'", 3},
            {ttSymbol, "+"},
            {ttString, "#$41"},
            {ttSymbol, ";"}}},
          {"numbers",
           "$FF $ 12.5e-3 12.x 1e 1..2",
           {{ttInteger, "$FF"},
            {ttInteger, "$"},
            {ttFloat, "12.5e-3"},
            {ttInteger, "12"},
            {ttSymbol, "."},
            {ttIdentifier, "x"},
            {ttFloat, "1e"},
            {ttInteger, "1"},
            {ttSymbol, "."},
            {ttSymbol, "."},
            {ttInteger, "2"}}},
          {"comment kinds",
           "{ a } (* b *) // c",
           {{ttComment, "{ a }", 0}, {ttComment, "(* b *)", 6}, {ttComment, "// c", 14}}},
          {"star comment closed by its own star", "(*)x", {{ttComment, "(*)"}, {ttIdentifier, "x"}}},
          {"brace comment across lines",
           "{ open\nstill } x",
           {{ttComment, "{ open", 0, 0}, {ttComment, "still }", 0, 1}, {ttIdentifier, "x", 8, 1}}},
          {"star comment across lines",
           "(* a\n b *) c",
           {{ttComment, "(* a", 0, 0}, {ttComment, "b *)", 1, 1}, {ttIdentifier, "c", 6, 1}}},
          {"slash and paren symbols",
           "a/b(c)",
           {{ttIdentifier, "a"},
            {ttSymbol, "/"},
            {ttIdentifier, "b"},
            {ttSymbol, "("},
            {ttIdentifier, "c"},
            {ttSymbol, ")"}}},
          {"unterminated string ends with the line", "'abc\nx", {{ttString, "'abc", 0, 0}, {ttIdentifier, "x", 0, 1}}},
          {"assembler block",
           "asm mov eax, 1 end;",
           {{ttKeyword, "asm", 0, 0, kwAsm},
            {ttAsm, "mov", 4},
            {ttAsm, "eax,", 8},
            {ttAsm, "1", 13},
            {ttAsm, "", 15},
            {ttKeyword, "end", 15, 0, kwEnd},
            {ttSymbol, ";"}}},
          {"end right after asm", "asm end", {{ttKeyword, "asm"}, {ttAsm, "", 4}, {ttKeyword, "end", 4}}},
          {"end inside a word stays assembler",
           "asm Xend end",
           {{ttKeyword, "asm"}, {ttAsm, "Xend"}, {ttAsm, ""}, {ttKeyword, "end"}}},
          {"comments inside assembler",
           "asm a{c}b (* d *) /x //e",
           {{ttKeyword, "asm"},
            {ttAsm, "a"},
            {ttComment, "{c}"},
            {ttAsm, "b"},
            {ttComment, "(* d *)"},
            {ttAsm, "/"},
            {ttAsm, "x"},
            {ttComment, "//e"}}},
      });
}

TEST(PascalTokenizer, UnterminatedFlagFollowsTheLastString) {
  // The second string lacks its closing quote. The flag describes the string read last, so it has
  // to be asked before the next one is read.
  auto P = MakeParser(Lang::Pascal, "'ab' 'cd");
  P->NextToken();
  EXPECT_FALSE(P->Unterminated());
  P->NextToken();
  EXPECT_TRUE(P->Unterminated());
}

TEST(VBScriptTokenizer, Tokens) {
  // Rem starts a comment in any letter case, but only as a whole word, so "Remark" is an
  // identifier. An ampersand followed by h begins a hex number even without digits, while a lone
  // ampersand is a symbol.
  RunCases(Lang::VBScript,
           {
               {"Rem comments in any case",
                "Rem all of it\nREM too\nRemark",
                {{ttComment, "Rem all of it", 0, 0}, {ttComment, "REM too", 0, 1}, {ttIdentifier, "Remark", 0, 2}}},
               {"quote comment",
                "x = 1 ' note",
                {{ttIdentifier, "x"}, {ttSymbol, "="}, {ttInteger, "1"}, {ttComment, "' note"}}},
               {"hex and ampersand", "&H1F & &h", {{ttInteger, "&H1F"}, {ttSymbol, "&"}, {ttInteger, "&h"}}},
               {"doubled quote continues", "\"a\"\"b\" c", {{ttString, "\"a\"\"b\""}, {ttIdentifier, "c"}}},
               {"keywords",
                "Dim x As String",
                {{ttKeyword, "Dim", 0, 0, 5},
                 {ttIdentifier, "x"},
                 {ttKeyword, "As", 6, 0, 1},
                 {ttKeyword, "String", 9, 0, 37}}},
           });
}

TEST(JavaScriptTokenizer, Tokens) {
  RunCases(Lang::JavaScript,
           {
               {"hex numbers",
                "0x1F 0xg 0 07",
                {{ttInteger, "0x1F"}, {ttSymbol, "0"}, {ttIdentifier, "xg"}, {ttInteger, "0"}, {ttInteger, "07"}}},
               {"letter case of keywords", "If if", {{ttIdentifier, "If"}, {ttKeyword, "if", 3, 0, 26}}},
               {"comments", "/* a */ b // c", {{ttComment, "/* a */"}, {ttIdentifier, "b"}, {ttComment, "// c"}}},
               {"star comment needs a star of its own", "/*/ x */y", {{ttComment, "/*/ x */"}, {ttIdentifier, "y"}}},
               {"comment across lines",
                "/* a\nb */ c",
                {{ttComment, "/* a", 0, 0}, {ttComment, "b */", 0, 1}, {ttIdentifier, "c", 5, 1}}},
               {"escaped quotes",
                R"('a\'b' "c\\" d)",
                {{ttString, R"('a\'b')"}, {ttString, R"("c\\")"}, {ttIdentifier, "d"}}},
               {"division", "a / b", {{ttIdentifier, "a"}, {ttSymbol, "/"}, {ttIdentifier, "b"}}},
           });
}

TEST(TokenizerColouring, LinesCarryTheirStateOn) {
  TCustomDCParser P;
  P.InitPascalSyntax();
  auto Got = test::Colorize(P, {"x := 'a'; { c", "end }x", "(* a", "*)"});
  // One digit per character: 3 is an identifier, 7 a symbol, 1 a string, 2 a comment, and a dot
  // stands between tokens. Blanks inside a string or comment take its colour.
  EXPECT_EQ(Got[0].first, "3.77.1117.222");
  EXPECT_EQ(Got[0].second, lsBraceComment);
  // The line starts inside the comment, so "end" is not coloured as a keyword. The comment covers
  // five characters up to the brace, and x after it is an identifier again.
  EXPECT_EQ(Got[1].first, "222223");
  EXPECT_EQ(Got[1].second, lsNormal);
  EXPECT_EQ(Got[2].second, lsBlockComment);
  EXPECT_EQ(Got[3].first, "22");
  EXPECT_EQ(Got[3].second, lsNormal);
}

TEST(TokenizerColouring, EmptyInputsAnswerTheStartState) {
  TCustomDCParser P;
  P.InitPascalSyntax();
  AnsiString Colors;
  // The second argument is the start state. With an empty Colors nothing is coloured and that
  // state comes back unchanged, so a caller who wants colours must pass a string that is not
  // empty.
  EXPECT_EQ(P.ColorizeLine("abc", 7, Colors), 7);
  EXPECT_TRUE(Colors.empty());
  Colors = "xx";
  // An empty line neither changes the state nor touches the buffer, which keeps its two
  // characters.
  EXPECT_EQ(P.ColorizeLine("", 1, Colors), 1);
  EXPECT_EQ(Colors, "xx");
  Colors = "x";  // resized to the text
  P.ColorizeLine("ab", 0, Colors);
  EXPECT_EQ(Colors, std::string(2, char(ttIdentifier)));
}

TEST(TokenizerColouring, ColorDataHandlerIsCutOrPaddedToTheToken) {
  TCustomDCParser P;
  P.InitPascalSyntax();
  std::vector<std::string> Seen;
  P.OnGetColorData = [&](TObject* Sender, Integer Token, const AnsiString& Text, AnsiString& Data) {
    EXPECT_EQ(Sender, &P);
    // The handler receives Data already filled with the token type, once for each character, so a
    // handler that changes nothing keeps the default colouring.
    EXPECT_EQ(Data, std::string(Text.size(), char(Token)));
    Seen.push_back(Text);
    // Deliberately the wrong lengths: one byte for the three characters of "abc" and four bytes
    // for the two of "de".
    Data = Text == "abc" ? "\x01" : "\x05\x05\x05\x05";
  };
  AnsiString Colors(6, '\0');
  P.ColorizeLine("abc de", 0, Colors);
  EXPECT_EQ(Seen, (std::vector<std::string>{"abc", "de"}));
  // For "abc" the byte 1 is followed by two default bytes of 3, the identifier type, and for "de"
  // only two of the four bytes are used. The zero in the middle is the blank, for which the
  // handler is not called. The explicit length is needed because of that zero.
  EXPECT_EQ(Colors, std::string("\x01\x03\x03\x00\x05\x05", 6));
}

}  // namespace
}  // namespace qw
