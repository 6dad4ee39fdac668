/*
 * Checks the ready-made tokenizer classes for Delphi, VBScript, JavaScript, Python, Perl, SQL and
 * HTML: their keyword lists, published properties, tokens and line colouring. Token cases go
 * through RunCases, which gives each case a new parser that reads from a string list line by line.
 * Constructs that span lines therefore arrive as one token per line, with the lexer state linking
 * them. The colouring tests follow that same state from one line to the next.
 */
#include "script-engine/parser/ParserLanguages.h"

#include <gtest/gtest.h>

#include "TokenTable.h"
#include "base/TypInfo.h"

namespace qw {
namespace {

using test::Tok;
using test::TokenCase;

// Parser needs a default constructor that sets up its language, as nothing else is configured
// here. Expected tokens give type and text, then column, line and keyword id where the case
// depends on them.
template <class Parser>
void RunCases(const std::vector<TokenCase>& Cases) {
  for (const TokenCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Declared before the parser, so the list the parser points to is destroyed after it.
    TStringList Lines;
    Lines.SetText(C.Source);
    Parser P;
    P.SetStrings(&Lines);
    test::ExpectTokens(test::ReadTokens(P), C.Tokens, C.Source);
  }
}

TEST(LanguageTokenizers, KeywordListsAndLetterCase) {
  struct Case {
    // The counts pin the size of each list. Keyword ids are positions in the list, so an entry
    // added in the middle would also shift the ids expected elsewhere.
    std::unique_ptr<TCustomDCParser> Parser;
    size_t Count;
    bool CaseSensitive;
  };
  Case Cases[] = {
      {std::make_unique<TDelphiParser>(), 107, false},   {std::make_unique<TVBScriptParser>(), 56, false},
      {std::make_unique<TJavaScriptParser>(), 58, true}, {std::make_unique<TPythonParser>(), 28, false},
      {std::make_unique<TPerlParser>(), 33, true},       {std::make_unique<TSqlParser>(), 152, false},
      {std::make_unique<THTMLParser>(), 0, false},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(size_t(C.Parser->Keywords()->Count()), C.Count) << C.Parser->ClassName();
    EXPECT_EQ(C.Parser->CaseSensitive(), C.CaseSensitive) << C.Parser->ClassName();
  }
  TSqlParser Sql;
  EXPECT_TRUE(Sql.LookupKeyword("alter"));  // listed as "ALTER " and trimmed
  // The lookup leaves the id of the word it found in WordId; the SQL token cases expect the same 3
  // for "Alter".
  EXPECT_EQ(Sql.WordId(), 3);
  TVBScriptParser VB;
  EXPECT_EQ(VB.LineCommentKeyword(), 43);
}

TEST(LanguageTokenizers, PublishedProperties) {
  TDelphiParser P;
  const TPropInfo* Prop = GetPropInfo(&P, "CaseSensitive");
  ASSERT_NE(Prop, nullptr);
  SetOrdProp(&P, Prop, 1);  // as a form stream sets it
  EXPECT_TRUE(P.CaseSensitive());
  // Setting the property has to affect lookups at once: "BEGIN" is no longer found, because the
  // list spells it in lower case.
  EXPECT_FALSE(P.LookupKeyword("BEGIN"));
  // The Python class does not publish its letter-case setting, so a form stream cannot set it
  // there, while the other two properties stay published.
  EXPECT_FALSE(IsPublishedProp(TPythonParser::StaticClass(), "CaseSensitive"));
  EXPECT_TRUE(IsPublishedProp(TPythonParser::StaticClass(), "Version"));
  EXPECT_TRUE(IsPublishedProp(TPythonParser::StaticClass(), "OnGetColorData"));
}

TEST(LanguageTokenizers, JavaScriptKeywordsKeepTheirCase) {
  RunCases<TJavaScriptParser>({{"If and if", "If if", {{ttIdentifier, "If"}, {ttKeyword, "if", 3, 0, 26}}}});
}

TEST(PythonTokenizer, Tokens) {
  // A triple-quoted string runs until the same three quotes, so the lone quote in a'b does not end
  // it. Over several lines each line gives its own string token without the leading blanks, which
  // is why "more" starts at column 2. Adjacent quoted parts such as 'c''d' stay one token, and a
  // backslash keeps the following quote inside the string.
  RunCases<TPythonParser>({
      {"keywords and numbers",
       "def f(): return 1.5",
       {{ttKeyword, "def", 0, 0, 5},
        {ttIdentifier, "f"},
        {ttSymbol, "("},
        {ttSymbol, ")"},
        {ttSymbol, ":"},
        {ttKeyword, "return", 9, 0, 25},
        {ttFloat, "1.5"}}},
      {"comments", "x # note\ny", {{ttIdentifier, "x"}, {ttComment, "# note"}, {ttIdentifier, "y", 0, 1}}},
      {"triple quotes on one line",
       "'''a'b''' \"\"\"c\"\"\" d",
       {{ttString, "'''a'b'''"}, {ttString, "\"\"\"c\"\"\""}, {ttIdentifier, "d"}}},
      {"triple quotes over lines",
       "\"\"\"doc\n  more\nend\"\"\" x",
       {{ttString, "\"\"\"doc", 0, 0},
        {ttString, "more", 2, 1},
        {ttString, "end\"\"\"", 0, 2},
        {ttIdentifier, "x", 7, 2}}},
      {"plain strings", "\"a\\\"b\" 'c''d'", {{ttString, "\"a\\\"b\""}, {ttString, "'c''d'"}}},
  });
}

TEST(PerlTokenizer, Tokens) {
  // A here-document starts only when a terminator directly follows the two signs, so "a << b"
  // gives two symbols. The rest of the opening line, semicolon included, belongs to the string
  // token. With EOF as terminator, "x EOFX" does not end the text. With the quoted 'END', the
  // string stops right after END in the middle of a line, and "here" is an ordinary identifier
  // again. After a dollar sign, neither # nor a quote opens a comment or a string.
  RunCases<TPerlParser>({
      {"array length", "$#array", {{ttSymbol, "$"}, {ttIdentifier, "#array"}}},
      {"sigil before a quote", "$'x", {{ttSymbol, "$"}, {ttSymbol, "'"}, {ttIdentifier, "x"}}},
      {"strings and escapes",
       "'it\\'s' \"a\\\"b\" x",
       {{ttString, "'it\\'s'"}, {ttString, "\"a\\\"b\""}, {ttIdentifier, "x"}}},
      {"comments", "# all\nx # rest", {{ttComment, "# all"}, {ttIdentifier, "x", 0, 1}, {ttComment, "# rest"}}},
      {"words with quotes and letter case",
       "foo'bar If if",
       {{ttIdentifier, "foo'bar"}, {ttIdentifier, "If"}, {ttKeyword, "if", 11, 0, 12}}},
      {"shift is two symbols", "a << b", {{ttIdentifier, "a"}, {ttSymbol, "<"}, {ttSymbol, "<"}, {ttIdentifier, "b"}}},
      {"here-document",
       "print <<EOF;\nx EOFX\nEOF\ny",
       {{ttIdentifier, "print", 0, 0},
        {ttString, "<<EOF;", 6, 0},
        {ttString, "x EOFX", 0, 1},
        {ttString, "EOF", 0, 2},
        {ttIdentifier, "y", 0, 3}}},
      {"here-document with a quoted terminator",
       "<<'END';\nline END here\nEND",
       {{ttString, "<<'END';"},
        {ttString, "line END", 0, 1},
        {ttIdentifier, "here", 9, 1},
        {ttIdentifier, "END", 0, 2}}},
      {"quoted terminator with a blank",
       "<<\"A B\"\nA B\nz",
       {{ttString, "<<\"A B\""}, {ttString, "A B", 0, 1}, {ttIdentifier, "z", 0, 2}}},
  });
}

TEST(SqlTokenizer, Tokens) {
  // Two minus signs start a comment, a single one is a symbol. A doubled quote stays inside its
  // string for both kinds of quotes.
  RunCases<TSqlParser>({
      {"line comments",
       "SELECT a -- c\nFROM t",
       {{ttKeyword, "SELECT", 0, 0, 119},
        {ttIdentifier, "a"},
        {ttComment, "-- c"},
        {ttKeyword, "FROM", 0, 1, 64},
        {ttIdentifier, "t"}}},
      {"minus", "a - b", {{ttIdentifier, "a"}, {ttSymbol, "-"}, {ttIdentifier, "b"}}},
      {"strings and block comments",
       "/* x */ 'it''s' \"q\"\"q\" // c",
       {{ttComment, "/* x */"}, {ttString, "'it''s'"}, {ttString, "\"q\"\"q\""}, {ttComment, "// c"}}},
      {"keywords in any case", "select Alter", {{ttKeyword, "select"}, {ttKeyword, "Alter", 7, 0, 3}}},
  });
}

TEST(HtmlTokenizer, Tokens) {
  // Words are attributes inside a tag and identifiers outside, and the equals sign yields no
  // token. That a tag is open carries over the line break, so "class" on the second line is still
  // an attribute. A comment comes in pieces: "<!-", then "-", then the rest up to its end, whereas
  // "<!-->" is complete in one token.
  RunCases<THTMLParser>({
      {"tag with an attribute",
       "<a href=\"x\">text</a>",
       {{ttTag, "<a", 0},
        {ttAttribute, "href", 3},
        {ttString, "\"x\"", 8},
        {ttTag, ">", 11},
        {ttIdentifier, "text"},
        {ttTag, "</a"},
        {ttTag, ">"}}},
      {"comment in pieces",
       "<!-- hi -->x",
       {{ttComment, "<!-"}, {ttComment, "-"}, {ttComment, "hi -->"}, {ttIdentifier, "x"}}},
      {"shortest comment", "<!-->y", {{ttComment, "<!-->"}, {ttIdentifier, "y"}}},
      {"numbers in tags", "<p 12>", {{ttTag, "<p"}, {ttInteger, "12"}, {ttTag, ">"}}},
      {"tag over lines",
       "<p\nclass=\"a\">",
       {{ttTag, "<p", 0, 0}, {ttAttribute, "class", 0, 1}, {ttString, "\"a\""}, {ttTag, ">"}}},
  });
}

TEST(LanguageColouring, StatesCarryOverLines) {
  {
    TPythonParser P;
    // Each result pairs the line's colours, one character per source character, with the state at
    // its end. Here 3 is an identifier, 7 a symbol, 1 a string, 2 a comment and a dot an
    // uncoloured character, so "x = '''doc" gives 3.7.111111.
    auto Got = test::Colorize(P, {"x = '''doc", "more", "end''' # c"});
    EXPECT_EQ(Got[0], (std::pair<std::string, Integer>{"3.7.111111", lsTripleSingle}));
    EXPECT_EQ(Got[1], (std::pair<std::string, Integer>{"1111", lsTripleSingle}));
    EXPECT_EQ(Got[2], (std::pair<std::string, Integer>{"111111.222", lsNormal}));
  }
  {
    TPerlParser P;
    auto Got = test::Colorize(P, {"print <<EOF;", "text", "EOF"});
    EXPECT_EQ(Got[0], (std::pair<std::string, Integer>{"33333.111111", lsHereDoc}));
    EXPECT_EQ(Got[1], (std::pair<std::string, Integer>{"1111", lsHereDoc}));
    // The terminator line is still coloured as a string, but the state after it is already normal.
    EXPECT_EQ(Got[2], (std::pair<std::string, Integer>{"111", lsNormal}));
  }
  {
    THTMLParser P;
    auto Got = test::Colorize(P, {"<b id=\"1\">x<!-- c", "-->"});
    // Tags show as a colon and attributes as a semicolon, the two characters that follow 9 in
    // ASCII. The dot between ;; and 111 is the equals sign, which belongs to no token.
    EXPECT_EQ(Got[0].first, "::.;;.111:32222.2");
    EXPECT_EQ(Got[0].second, lsBlockComment);
    EXPECT_EQ(Got[1], (std::pair<std::string, Integer>{"222", lsNormal}));
  }
  {
    TVBScriptParser P;
    auto Got = test::Colorize(P, {"Dim s: s = \"a\" ' c", "Rem x"});
    EXPECT_EQ(Got[0].first, "666.37.3.7.111.222");
    // The whole line has the comment colour, including Rem itself and the blank after it.
    EXPECT_EQ(Got[1].first, "22222");
  }
}

}  // namespace
}  // namespace qw
