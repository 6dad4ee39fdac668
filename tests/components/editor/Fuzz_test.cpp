// Robustness of the readers of syntax-scheme and code-template files: every damaged file is read
// or refused with the library's parser error, in bounded time; a scheme that reads colours a text
// and writes itself out so that it reads back the same; templates that read expand.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "EditorTestKit.h"
#include "base/Exceptions.h"
#include "components/editor/CodeTemplates.h"
#include "components/editor/EditSource.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/SyntaxScheme.h"
#include "support/FuzzInputs.h"
#include "support/Mutate.h"

namespace qw {
namespace {

using test::TFuzzInputs;
using test::TStopwatch;

std::string Shipped(const std::string& Name) {
  std::ifstream In(std::string(QW_LANGUAGES_DIR) + "/" + Name, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

/// What a highlighter meets in a text: every kind of token, and lines of every length.
const char* const cText =
    "{$IFDEF X} (* c *) { c } // c\n"
    "x := $FF + #13 + 1.5e3 + 0FFh + 10UL; s := 'it''s' + \"q\\\"q\" + `b`;\n"
    "<tag attr=\"v\">&amp;</tag> [a column] $var name$ @x #include <a.h>\n"
    "    begin end class function sub def if then else\n"
    "/* open comment\n"
    "   closed */ ''' triple ''' \"\"\"\n";

TEST(SchemeFuzz, DamagedSchemeFilesReadOrRefused) {
  const std::vector<std::string_view> Pieces = {
      "scheme ", "font ", "block ", "KeywordSet ", "Keywords ", "MultiLineComment ", "SingleLineComment ",
      "FullLineComment ", "SingleLineString ", "MultiLineString ", "NumPrefixSuffix ", "IdentPrefixSuffix ",
      "NumPrefix ", "IdentSuffix ", "MetaSymbol ", "LineDirectivePrefix ", "FIText ", "UseMetaSymbol yes",
      "UseMultipleNumSuffixes yes", "CaseSensitive no", "color=", "background=", "style=", "clRed", "$FFFFFFFF",
      "\"", "\"\"", "\\x", "\\x0", "\\", "\\\"", "#", "yes", "no", "-1", "tcomment", "\n", " ", "\t"};
  const std::string Pascal = Shipped("QuillPascal.syn"), Html = Shipped("HTML.syn"), Basic = Shipped("Basic.syn");
  TFuzzInputs Inputs;
  int Read = 0;
  for (const std::string& Input : Inputs.Corpus({Pascal, Html, Basic}, 400, Pieces, 400)) {
    TStopwatch Watch;
    TSyntaxScheme S;
    try {
      S.LoadFromText(Input);
    } catch (const EParserError&) {
      continue;
    } catch (const std::exception& E) {
      ADD_FAILURE() << typeid(E).name() << " (" << E.what() << "): " << test::Escaped(Input);
      return;
    }
    ++Read;
    // The scheme colours a text, line by line and over line ends.
    TEasySyntaxParser Parser(nullptr);
    Parser.Scheme()->Assign(&S);
    TEasyEditSource Source(nullptr);
    Source.SetParser(&Parser);
    Source.SetText(cText);
    std::vector<Byte> Styles;
    for (Integer L = 0; L < Source.LineCount(); ++L) Source.GetLineStyles(L, Styles);
    Source.SetParser(nullptr);
    // What it writes reads back as the same scheme.
    const AnsiString Written = S.SaveToText();
    TSyntaxScheme Again;
    try {
      Again.LoadFromText(Written);
    } catch (const std::exception& E) {
      ADD_FAILURE() << "a written scheme is refused (" << E.what() << "): " << test::Escaped(Written);
      return;
    }
    EXPECT_EQ(Again.SaveToText(), Written) << test::Escaped(Input);
    ASSERT_LT(Watch.Milliseconds(), test::FuzzInputLimitMs) << test::Escaped(Input);
  }
  EXPECT_GT(Read, 0) << "every damaged scheme was refused: the corpus tries too little";
}

TEST(SchemeFuzz, DamagedTemplateFilesReadOrRefused) {
  const std::vector<std::string_view> Pieces = {"template ", "\"", "\"\"", "|", "||", "|\n", "#", "\\", "\\x",
                                                "\\\"", "\n", " ", "\t"};
  TFuzzInputs Inputs;
  int Read = 0;
  for (const std::string& Input :
       Inputs.Corpus({Shipped("QuillPascal.tpl"), Shipped("Basic.tpl")}, 400, Pieces, 400)) {
    TStopwatch Watch;
    TEasyCodeTemplates T;
    try {
      T.LoadFromText(Input);
    } catch (const EParserError&) {
      continue;
    } catch (const std::exception& E) {
      ADD_FAILURE() << typeid(E).name() << " (" << E.what() << "): " << test::Escaped(Input);
      return;
    }
    ++Read;
    for (Integer I = 0; I < T.Count(); ++I) {
      const TTemplateExpansion X = ExpandTemplate(*T.Items(I), "  ");
      EXPECT_LE(size_t(std::max(X.CaretOffset, 0)), X.Text.size()) << test::Escaped(Input);
    }
    const AnsiString Written = T.SaveToText();
    TEasyCodeTemplates Again;
    try {
      Again.LoadFromText(Written);
    } catch (const std::exception& E) {
      ADD_FAILURE() << "written templates are refused (" << E.what() << "): " << test::Escaped(Written);
      return;
    }
    EXPECT_EQ(Again.SaveToText(), Written) << test::Escaped(Input);
    ASSERT_LT(Watch.Milliseconds(), test::FuzzInputLimitMs) << test::Escaped(Input);
  }
  EXPECT_GT(Read, 0);
}

}  // namespace
}  // namespace qw
