// Robustness of the readers of syntax-scheme and code-template files: every damaged file is read
// or refused with the library's parser error, in bounded time; a scheme that reads colours a text
// and writes itself out so that it reads back the same; templates that read expand.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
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

/// Reads every input into a new T, which reads it or refuses it with the parser error, in bounded
/// time; what reads is handed to Use and written out, and what it writes reads back the same.
/// Answers how many inputs were read.
template <class T>
int ReadOrRefuse(const std::vector<std::string>& Corpus, const std::function<void(T&)>& Use) {
  int Read = 0;
  for (const std::string& Input : Corpus) {
    if (test::FuzzBudgetSpent()) break;
    TStopwatch Watch;
    T Object;
    try {
      Object.LoadFromText(Input);
    } catch (const EParserError&) {
      continue;
    } catch (const std::exception& E) {
      ADD_FAILURE() << typeid(E).name() << " (" << E.what() << "): " << test::Escaped(Input);
      return Read;
    }
    ++Read;
    Use(Object);
    const AnsiString Written = Object.SaveToText();
    T Again;
    try {
      Again.LoadFromText(Written);
    } catch (const std::exception& E) {
      ADD_FAILURE() << "what was written is refused (" << E.what() << "): " << test::Escaped(Written);
      return Read;
    }
    EXPECT_EQ(Again.SaveToText(), Written) << test::Escaped(Input);
    if (Watch.Milliseconds() > test::FuzzInputLimitMs) {
      ADD_FAILURE() << "took " << Watch.Milliseconds() << " ms: " << test::Escaped(Input);
      return Read;
    }
  }
  return Read;
}

TEST(SchemeFuzz, DamagedSchemeFilesReadOrRefused) {
  const std::vector<std::string_view> Pieces = {
      "scheme ", "font ", "block ", "KeywordSet ", "Keywords ", "MultiLineComment ", "SingleLineComment ",
      "FullLineComment ", "SingleLineString ", "MultiLineString ", "NumPrefixSuffix ", "IdentPrefixSuffix ",
      "NumPrefix ", "IdentSuffix ", "MetaSymbol ", "LineDirectivePrefix ", "FIText ", "UseMetaSymbol yes",
      "UseMultipleNumSuffixes yes", "CaseSensitive no", "color=", "background=", "style=", "clRed", "$FFFFFFFF",
      "\"", "\"\"", "\\x", "\\x0", "\\", "\\\"", "#", "yes", "no", "-1", "tcomment", "\n", " ", "\t"};
  TFuzzInputs Inputs;
  const int Read = ReadOrRefuse<TSyntaxScheme>(
      Inputs.Corpus({Shipped("QuillPascal.syn"), Shipped("HTML.syn"), Shipped("Basic.syn")}, 400, Pieces, 400),
      [](TSyntaxScheme& S) {
        // The scheme colours a text, line by line and over line ends.
        TEasySyntaxParser Parser(nullptr);
        Parser.Scheme()->Assign(&S);
        TEasyEditSource Source(nullptr);
        Source.SetParser(&Parser);
        Source.SetText(cText);
        std::vector<Byte> Styles;
        for (Integer L = 0; L < Source.LineCount(); ++L) Source.GetLineStyles(L, Styles);
        Source.SetParser(nullptr);
      });
  EXPECT_GT(Read, 0) << "every damaged scheme was refused: the corpus tries too little";
}

TEST(SchemeFuzz, DamagedTemplateFilesReadOrRefused) {
  const std::vector<std::string_view> Pieces = {"template ", "\"", "\"\"", "|", "||", "|\n", "#", "\\", "\\x",
                                                "\\\"", "\n", " ", "\t"};
  TFuzzInputs Inputs;
  const int Read = ReadOrRefuse<TEasyCodeTemplates>(
      Inputs.Corpus({Shipped("QuillPascal.tpl"), Shipped("Basic.tpl")}, 400, Pieces, 400), [](TEasyCodeTemplates& T) {
        for (Integer I = 0; I < T.Count(); ++I) {
          const TTemplateExpansion X = ExpandTemplate(*T.Items(I), "  ");
          EXPECT_LE(size_t(std::max(X.CaretOffset, 0)), X.Text.size());
        }
      });
  EXPECT_GT(Read, 0);
}

}  // namespace
}  // namespace qw
