// Syntax schemes and code templates: their text files (round trips, errors with the line they are
// on, the shipped files of every language) and the deep copy.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Exceptions.h"
#include "components/editor/CodeTemplates.h"
#include "components/editor/ElementStyles.h"
#include "components/editor/SyntaxScheme.h"
#include "support/TestSupport.h"

namespace qw {
namespace {

// Reads syntax schemes and code templates from text and files, writes them back, and compares the
// results. The sample scheme here feeds most of the scheme tests, both as input to check field by
// field and as the known content that a failed load must leave untouched. Round trips compare one
// written form with another, so the layout of the source text does not matter. The template tests
// do the same for the template list, then expand single templates and check the resulting text and
// caret offset.
const char* const cSample = R"(# a small scheme
scheme "Sample \"one\""
font 0 twhitespace color=clBlack
font 1 tcomment color=$00008000 background=clYellow style=italic,bold
block "Main"
CaseSensitive yes
UseComments yes
UseMultiLineComments yes
MetaSymbol "\\"
FIText 0
MultiLineComment "{" "}" 1
SingleLineString "\t\x41" "#" 2
KeywordSet "Words" 3
Keywords begin end "two words" #hash
Keywords more
block "Second"
)";

TEST(SyntaxScheme, ReadsWhatItWritesAndTheReverse) {
  TSyntaxScheme S;
  S.LoadFromText(cSample);
  EXPECT_EQ(S.Name, "Sample \"one\"");
  ASSERT_EQ(S.SyntaxBlocks.Count(), 2);
  TSyntaxBlock* B = S.MainBlock();
  EXPECT_TRUE(B->CaseSensitive);
  EXPECT_FALSE(B->UseStrings) << "flags not written keep their defaults";
  // This flag is not in the sample either, but its default is on, unlike that of UseStrings.
  EXPECT_TRUE(B->UseSymbols);
  EXPECT_EQ(B->MetaSymbol, '\\');
  ASSERT_EQ(B->SingleLineStringDelimiters.Count(), 1);
  // The sample is a raw string, so the scheme reader itself decodes the escapes: \t gives a tab
  // and \x41 gives A.
  EXPECT_EQ(B->SingleLineStringDelimiters[0]->LeftDelimiter, "\tA");
  ASSERT_EQ(B->KeywordSets.Count(), 1);
  // A second Keywords line adds to the same set. Inside a line #hash is an ordinary word, whereas
  // the # that opens the sample's first line starts a comment.
  EXPECT_EQ(B->KeywordSets[0]->KeywordList(), (std::vector<AnsiString>{"begin", "end", "two words", "#hash", "more"}));
  TAttrItem* F = S.FindFont(1);
  ASSERT_NE(F, nullptr);
  EXPECT_EQ(F->GlobalAttrID, "tcomment");
  EXPECT_EQ(F->FontStyle, efsItalic | efsBold);
  EXPECT_EQ(F->BackgroundColor, clYellow);

  AnsiString Written = S.SaveToText();
  TSyntaxScheme Again;
  Again.LoadFromText(Written);
  EXPECT_EQ(Again.SaveToText(), Written) << "a written scheme reads back to the same scheme";
}

TEST(SyntaxScheme, ErrorsNameTheLineAndLeaveTheSchemeAsItWas) {
  struct TCase {
    const char* Text;
    const char* Message;
  } Cases[] = {
      {"scheme \"x\"\nFIText 0\n", "sample:2: FIText belongs inside a block"},
      {"block Main\nUseComments maybe\n", "sample:2: \"maybe\" is neither yes nor no"},
      {"block Main\nFIText zero\n", "sample:2: \"zero\" is not a whole number"},
      {"block Main\n\nMultiLineComment \"{\" 1\n", "sample:3: MultiLineComment takes 3 values"},
      {"scheme \"open\n", "sample:1: a quoted string is not closed"},
      {"block Main\nKeywords a\n", "sample:2: Keywords must follow a KeywordSet"},
      {"font 1 tcomment color=purplish\n", "sample:1: \"purplish\" is not a colour"},
      {"block Main\nNoSuchThing 1\n", "sample:2: unknown entry \"NoSuchThing\""},
      {"scheme \"\\q\"\n", "sample:1: unknown escape \\q"},
  };
  for (const TCase& C : Cases) {
    TSyntaxScheme S;
    S.LoadFromText(cSample);
    AnsiString Before = S.SaveToText();
    // The exception is caught by hand because its exact message is compared; a load that raises
    // nothing is reported as a failure.
    try {
      S.LoadFromText(C.Text, "sample");
      ADD_FAILURE() << C.Text << " was read";
    } catch (const EParserError& E) {
      EXPECT_EQ(E.Message, C.Message);
    }
    EXPECT_EQ(S.SaveToText(), Before) << C.Text;
  }
}

TEST(SyntaxScheme, AssignCopiesDeeply) {
  TSyntaxScheme A, B;
  A.LoadFromText(cSample);
  B.Assign(&A);
  // The source is changed after the copy at three depths: a field of a delimiter, a whole list,
  // and a font's colour. An object shared between the two schemes would show the change in B.
  A.MainBlock()->MultiLineCommentDelimiters[0]->LeftDelimiter = "(*";
  A.MainBlock()->KeywordSets.Clear();
  A.FindFont(1)->Color = clRed;
  EXPECT_EQ(B.MainBlock()->MultiLineCommentDelimiters[0]->LeftDelimiter, "{");
  EXPECT_EQ(B.MainBlock()->KeywordSets.Count(), 1);
  EXPECT_EQ(B.FindFont(1)->Color, TColor(0x00008000));
}

TEST(SyntaxScheme, EveryShippedLanguageHasASchemeAndTemplatesThatRead) {
  const char* Languages[] = {"QuillPascal", "VBScript", "JScript", "Tcl", "Basic", "Python",
                             "Perl",        "SQL",      "HTML",    "INI", "Text"};
  for (const char* L : Languages) {
    std::string Base = std::string(QW_LANGUAGES_DIR) + "/" + L;
    TSyntaxScheme S;
    // A file that fails to load ends the test here, since the checks below need its main block.
    ASSERT_NO_THROW(S.LoadFromFile(Base + ".syn")) << L;
    EXPECT_EQ(S.Name, L);
    // Every font a rule names is in the font table, tied to an element style.
    TSyntaxBlock* B = S.MainBlock();
    // A negative number means that the block names no font for that kind of text, so it is
    // skipped.
    for (Integer Id : {B->FIText, B->FIIntNum, B->FIFloatNum, B->FIHexNum, B->FISymbol, B->FIIdentifier})
      if (Id >= 0) {
        // Asserted because the next line reads through the pointer.
        ASSERT_NE(S.FindFont(Id), nullptr) << L << " font " << Id;
        EXPECT_GE(FindElement(S.FindFont(Id)->GlobalAttrID), 0) << L << " font " << Id;
      }
    TEasyCodeTemplates T;
    ASSERT_NO_THROW(T.LoadFromFile(Base + ".tpl")) << L;
    EXPECT_GT(T.Count(), 0) << L;
  }
}

TEST(SyntaxScheme, FilesThatCannotBeReadRaise) {
  test::TTempFolder Dir;
  TSyntaxScheme S;
  EXPECT_THROW(S.LoadFromFile(Dir.Path("missing.syn")), EFOpenError);
  S.LoadFromText(cSample);
  S.SaveToFile(Dir.Path("saved.syn"));
  TSyntaxScheme R;
  R.LoadFromFile(Dir.Path("saved.syn"));
  EXPECT_EQ(R.SaveToText(), S.SaveToText());
}

// ---- Code templates

TEST(CodeTemplates, ReadWriteAndErrors) {
  TEasyCodeTemplates T;
  T.LoadFromText(
      "# comment\ntemplate forb \"for loop\"\n|for | := 0 to  do\n|begin\n|  \n|end;\n"
      "template \"pipe\" \"a || b\"\n|a || b|\n");
  ASSERT_EQ(T.Count(), 2);
  EXPECT_EQ(T.Items(0)->Name, "forb");
  // The first bar of each code line is only a marker and is removed. Everything after it is kept,
  // including leading blanks, a line of two blanks, and the later bar in the for line.
  EXPECT_EQ(T.Items(0)->Code, (std::vector<AnsiString>{"for | := 0 to  do", "begin", "  ", "end;"}));
  TEasyCodeTemplates Again;
  Again.LoadFromText(T.SaveToText());
  EXPECT_EQ(Again.SaveToText(), T.SaveToText());
  ASSERT_NE(Again.Find("FORB"), nullptr) << "names are found ignoring case";

  // In turn: code before any template, a missing description, an empty name, and an unknown entry.
  for (const char* Bad : {"|code first\n", "template onlyname\n", "template \"\" \"x\"\n", "templ x y\n"}) {
    TEasyCodeTemplates U;
    // Gives the list something to lose, so that a read which clears it before failing is noticed.
    U.Add("keep", "", {"x"});
    EXPECT_THROW(U.LoadFromText(Bad, "t"), EParserError) << Bad;
    EXPECT_EQ(U.Count(), 1) << "a failed read keeps the list";
  }
}

// The indent goes before each line but the first. In the first case the caret is at 12: five
// letters and a break make 6, then four blanks of indent and two of the template's own. A doubled
// bar yields one literal bar, a single one marks the caret, and without a mark the caret goes to
// the end.
TEST(CodeTemplates, ExpansionPlacesTheCaretAndIndents) {
  struct TCase {
    std::vector<AnsiString> Code;
    const char* Indent;
    const char* Text;
    Integer Caret;
  } Cases[] = {
      {{"begin", "  |", "end;"}, "    ", "begin\n      \n    end;", 12},
      {{"x := |;"}, "", "x := ;", 5},
      {{"no caret"}, "", "no caret", 8},
      {{"a || b |c"}, "", "a | b c", 6},
  };
  for (const TCase& C : Cases) {
    TEasyCodeTemplate T("t", "", C.Code);
    TTemplateExpansion E = ExpandTemplate(T, C.Indent);
    EXPECT_EQ(E.Text, C.Text);
    EXPECT_EQ(E.CaretOffset, C.Caret) << C.Text;
  }
  TEasyCodeTemplates L;
  L.Add("for", "", {}), L.Add("forb", "", {}), L.Add("if", "", {});
  // Matching goes by the start of the name and ignores case, so FO gives for and forb; an empty
  // prefix gives the whole list.
  EXPECT_EQ(L.Matching("FO").size(), 2u);
  EXPECT_EQ(L.Matching("").size(), 3u);
}

}  // namespace
}  // namespace qw
