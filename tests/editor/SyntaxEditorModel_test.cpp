/*
 * Checks the model behind a syntax scheme editor, together with the normalising of schemes.
 * Schemes are written as text, parsed by SchemeOf and either loaded into a model, which works on a
 * copy, or normalised in place; the results are read back as font numbers, font table texts and
 * row texts. The token tests share a fixture with a loaded scheme, while the keyword tests start
 * from a model that nothing was loaded into. In the keyword tests the order of the steps matters,
 * as each works on the lists the earlier ones left.
 */
#include "editor/SyntaxEditorModel.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/StringList.h"
#include "components/editor/SyntaxScheme.h"
#include "editor/Syntax.h"
#include "LanguageFolders.h"

namespace qw {
namespace {

// A scheme from the lines of its first block, after its font table.
std::unique_ptr<TSyntaxScheme> SchemeOf(const std::string& Fonts, const std::string& Block) {
  auto S = CreateBlankSyntaxScheme();
  // The Fonts lines have to stand before the block line, because what follows that line is read as
  // part of the block.
  S->LoadFromText("scheme \"Test\"\n" + Fonts + "\nblock \"Main\"\n" + Block);
  return S;
}

// The font table as "id:style" items.
std::string FontsOf(const TSyntaxScheme& S) {
  std::string Out;
  // Items keep the order of the table, so a reordering shows up too. A font without a style has
  // nothing after its colon: fonts 0 and 1 without styles read "0: 1:".
  for (const auto& F : S.FontTable) Out += (Out.empty() ? "" : " ") + std::to_string(F->FontID) + ":" + F->GlobalAttrID;
  return Out;
}

TEST(SyntaxEditorModel, ABlankSchemeHasNoNameNoFontsAndNoFontNumbers) {
  auto S = CreateBlankSyntaxScheme();
  TSyntaxBlock* B = S->MainBlock();
  EXPECT_EQ(B->Name, "");
  EXPECT_TRUE(S->FontTable.Empty());
  for (Integer F : {B->FIText, B->FIIntNum, B->FIFloatNum, B->FIHexNum, B->FIDirective, B->FISymbol, B->FIIdentifier})
    EXPECT_EQ(F, -1);
}

// Loading gives plain text no font and every other feature, token page and keyword set a font,
// taking the ones the scheme has and adding the smallest free numbers for the rest.
TEST(SyntaxEditorModel, LoadingGivesEveryFeatureAFont) {
  // In the second case the block's own numbers win: the comment font is 7, from the multi-line
  // token, although a full-line token has 8, and identifiers keep 9 although the table has no font
  // 9. In the third the number font is 3, from the prefix "$", not 5 from the suffix, which stands
  // earlier in the text. In the last one 0 is taken, so the new number font is 1.
  const struct {
    const char* Why;
    std::string Fonts, Block;
    Integer Symbol, Directive, Identifier, Comment, String, Number;
    const char* Table;
  } Cases[] = {
      {"nothing: new fonts in order", "", "", 0, 1, 2, 3, 4, 5, "0: 1: 2: 3: 4: 5:"},
      {"fonts kept; numbers outside 0..255 do not take a number",
       "font 0 twhitespace\nfont 300 tcomment\nfont 2 tsymbol",
       "FIText 0\nFISymbol 0\nFIDirective 2\nFIIdentifier 9\nFIFloatNum 4\n"
       "MultiLineComment \"{\" \"}\" 7\nFullLineComment \"#\" 8\nMultiLineString \"'\" \"'\" 6",
       0, 2, 9, 7, 6, 4, "0:twhitespace 300:tcomment 2:tsymbol"},
      {"number fonts of 0 do not count: the number tokens' font", "",
       "FISymbol 1\nFIDirective 1\nFIIdentifier 1\nFIIntNum 0\nFIHexNum 0\nFIFloatNum 0\nNumSuffix \"h\" 5\n"
       "NumPrefix \"$\" 3\nSingleLineComment \"//\" 1\nSingleLineString \"'\" \"'\" 1",
       1, 1, 1, 1, 1, 3, ""},
      {"number fonts of 0 and no number tokens: a new font", "font 0 tinteger",
       "FISymbol 0\nFIDirective 0\nFIIdentifier 0\nFIIntNum 0\nSingleLineComment \"//\" 0\n"
       "SingleLineString \"'\" \"'\" 0",
       0, 0, 0, 0, 0, 1, "0:tinteger 1:"},
  };
  for (const auto& C : Cases) {
    auto Source = SchemeOf(C.Fonts, C.Block);
    TSyntaxEditorModel M;
    M.LoadScheme(Source.get());
    TSyntaxBlock* B = M.Block();
    EXPECT_EQ(B->FIText, -1) << C.Why;
    EXPECT_EQ(B->FISymbol, C.Symbol) << C.Why;
    EXPECT_EQ(B->FIDirective, C.Directive) << C.Why;
    EXPECT_EQ(B->FIIdentifier, C.Identifier) << C.Why;
    EXPECT_EQ(M.CommentFontID, C.Comment) << C.Why;
    EXPECT_EQ(M.StringFontID, C.String) << C.Why;
    EXPECT_EQ(M.NumberFontID, C.Number) << C.Why;
    // The three number kinds end on one font: the second case sets FIFloatNum 4 alone, and integer
    // and hexadecimal numbers get 4 too.
    EXPECT_EQ(B->FIIntNum, C.Number) << C.Why;
    EXPECT_EQ(B->FIFloatNum, C.Number) << C.Why;
    EXPECT_EQ(B->FIHexNum, C.Number) << C.Why;
    EXPECT_EQ(FontsOf(*M.Scheme()), C.Table) << C.Why;
    EXPECT_TRUE(B->UseSingleLineComments && B->UseMultiLineStrings && B->UsePrefixedSuffixedNumbers) << C.Why;
    // Loading fills in fonts, so the source is compared with a fresh parse of the same text to
    // show that it was left unchanged.
    EXPECT_EQ(FontsOf(*Source), FontsOf(*SchemeOf(C.Fonts, C.Block))) << "the caller's scheme is a copy";
  }
  // Font 0 is taken here, so the free numbers go out as symbols 1, directives 2, comments 3,
  // strings 4 and numbers 5, which leaves 6 for "Words". Identifiers and "Types" already have 0
  // and need none.
  auto Source = SchemeOf("font 0 tident", "KeywordSet \"Words\" -1\nKeywordSet \"Types\" 0\nFIIdentifier 0");
  TSyntaxEditorModel M;
  M.LoadScheme(Source.get());
  EXPECT_EQ(M.Block()->KeywordSets[0]->FontID, 6) << "after symbols, directives, comments, strings, numbers";
  EXPECT_EQ(M.Block()->KeywordSets[1]->FontID, 0);
  M.LoadScheme(nullptr);
  EXPECT_EQ(M.Scheme()->Name, "Test") << "nil loads nothing";
}

// Normalising switches off what has nothing to switch and drops the fonts of what is off.
TEST(SyntaxEditorModel, NormalisingSwitchesOffWhatHasNothingToSwitch) {
  using TRead = std::function<Integer(const TSyntaxBlock&)>;
  // Flags are widened to Integer so that switches and font numbers fit in one table. The member
  // pointer is captured by value because the reader outlives the call that makes it.
  auto Flag = [](bool TSyntaxBlock::*Member) { return [Member](const TSyntaxBlock& B) { return Integer(B.*Member); }; };
  auto Font = [](Integer TSyntaxBlock::*Member) { return [Member](const TSyntaxBlock& B) { return B.*Member; }; };
  // A group switch stays on when one of its kinds is on and has a token, as UseComments does with
  // the full-line "#". Prefixed and suffixed numbers can do without a token: composition alone
  // keeps them on. A switch that goes off takes its font along, so directives without a prefix go
  // from font 2 to -1.
  const struct {
    const char* Block;
    TRead Read;
    Integer Expected;
  } Cases[] = {
      {"UseComments yes\nUseSingleLineComments yes\nUseMultiLineComments yes", Flag(&TSyntaxBlock::UseComments), 0},
      {"UseComments yes\nUseFullLineComments yes\nFullLineComment \"#\" 1", Flag(&TSyntaxBlock::UseComments), 1},
      {"UseComments yes\nUseFullLineComments yes", Flag(&TSyntaxBlock::UseFullLineComments), 0},
      {"UseStrings yes\nUseMultiLineStrings yes", Flag(&TSyntaxBlock::UseStrings), 0},
      {"UseStrings yes\nUseSingleLineStrings yes\nSingleLineString \"'\" \"'\" 1", Flag(&TSyntaxBlock::UseStrings), 1},
      {"UseMetaSymbol yes", Flag(&TSyntaxBlock::UseMetaSymbol), 0},
      {"UseMetaSymbol yes\nMetaSymbol \"\\\\\"", Flag(&TSyntaxBlock::UseMetaSymbol), 1},
      {"UseLineDirectives yes\nFIDirective 2", Flag(&TSyntaxBlock::UseLineDirectives), 0},
      {"UseLineDirectives yes\nFIDirective 2", Font(&TSyntaxBlock::FIDirective), -1},
      {"UseLineDirectives yes\nLineDirectivePrefix \"#\"\nFIDirective 2", Font(&TSyntaxBlock::FIDirective), 2},
      {"UsePrefixedSuffixedNumbers yes", Flag(&TSyntaxBlock::UsePrefixedSuffixedNumbers), 0},
      {"UsePrefixedSuffixedNumbers yes\nUsePSNumComposition yes", Flag(&TSyntaxBlock::UsePrefixedSuffixedNumbers), 1},
      {"UsePrefixedIdentifiers yes", Flag(&TSyntaxBlock::UsePrefixedIdentifiers), 0},
      {"UseKeywords yes", Flag(&TSyntaxBlock::UseKeywords), 0},
      {"UseIdentifiers no\nFIIdentifier 3", Font(&TSyntaxBlock::FIIdentifier), -1},
      {"UseSymbols no\nFISymbol 3", Font(&TSyntaxBlock::FISymbol), -1},
      {"UseNumbers no\nFIHexNum 3", Font(&TSyntaxBlock::FIHexNum), -1},
      {"UseNumbers yes\nFIHexNum 3", Font(&TSyntaxBlock::FIHexNum), 3},
  };
  for (const auto& C : Cases) {
    auto S = SchemeOf("", C.Block);
    NormalizeSyntaxScheme(S.get());
    EXPECT_EQ(C.Read(*S->MainBlock()), C.Expected) << C.Block;
  }
}

TEST(SyntaxEditorModel, NormalisingTiesEveryUsedFontToAStyleAndDropsTheRest) {
  // Numbers and identifiers are on without being named here, which keeps fonts 4, 5 and 6. Font 2
  // goes because strings are off, 7 because nothing refers to it, and 300 although the symbols
  // refer to it. None of the styles given here is an expected one, so those can only come from the
  // normalising.
  auto S = SchemeOf(
      "font 0 x\nfont 1 x\nfont 1 second\nfont 2 x\nfont 3 x\nfont 4 x\nfont 5 x\nfont 6 x\n"
      "font 7 unused\nfont 300 x\nfont 8 x",
      "FIText 0\nFIIntNum 4\nFIFloatNum 5\nFIHexNum 4\nFIIdentifier 6\nFISymbol 300\n"
      "UseComments yes\nUseSingleLineComments yes\nSingleLineComment \"//\" 1\n"
      "UseStrings no\nSingleLineString \"'\" \"'\" 2\n"
      "UseKeywords yes\nKeywordSet \"Words\" 3\nKeywords begin\n"
      "IdentPrefix \"$\" 8");
  NormalizeSyntaxScheme(S.get());
  EXPECT_EQ(FontsOf(*S), "0:twhitespace 1:tcomment 3:tresword 4:tinteger 5:tfloat 6:tident")
      << "the first of a repeated number stays; unused, out-of-range and identifier-affix fonts go";
  EXPECT_EQ(S->MainBlock()->SingleLineStringDelimiters[0]->FontID, -1) << "a token of a list that is off";
  EXPECT_EQ(S->MainBlock()->IdentPrefixes[0]->FontID, 8) << "identifier affixes are left as they are";
}

// A fixture with a loaded scheme of a few tokens.
class SyntaxEditorTokens : public ::testing::Test {
protected:
  // Also called by the enabling test to start each case afresh, so loading has to replace whatever
  // an earlier case changed. The local scheme may be freed on return because the model keeps a
  // copy.
  void SetUp() override {
    auto S = SchemeOf("",
                      "UseComments yes\nSingleLineComment \"//\" 1\nMultiLineComment \"{\" \"}\" 1\n"
                      "FullLineComment \"#\" 1\nNumPrefix \"$\" 2\nNumPrefixSuffix \"0x\" \"h\" 2\n"
                      "SingleLineString \"'\" \"'\" 3");
    M.LoadScheme(S.get());
  }
  std::vector<std::string> Rows(TTokenPage Page) {
    std::vector<std::string> Out;
    for (const TTokenRow& R : M.Rows(Page)) Out.push_back(R.Name + " | " + R.Type);
    return Out;
  }
  TSyntaxEditorModel M;
};

TEST_F(SyntaxEditorTokens, RowsFollowTheListsAndEditedTokensMoveToTheEndOfTheirKind) {
  EXPECT_EQ(Rows(TTokenPage::Comments),
            (std::vector<std::string>{"// | Single line", "{ and } | Multi line", "# | Full line"}));
  EXPECT_EQ(Rows(TTokenPage::Numbers), (std::vector<std::string>{"$ | Prefix", "0x and h | Prefix and Suffix"}));
  M.Block()->UsePSNumComposition = true;
  EXPECT_EQ(Rows(TTokenPage::Numbers), (std::vector<std::string>{"$ | Prefix"}))
      << "prefix-and-suffix numbers hide under composition";
  EXPECT_EQ(M.Block()->NumPrefixesSuffixes.Count(), 1) << "but stay";

  // Kind 1 is multi-line on this page. Row 0, "//", leaves the single-line list and the new token
  // goes to the end of the multi-line list, behind "{", which makes it row 1. The test goes on
  // with the returned token, since the old one is in no list any more.
  TLineToken* Edited = M.ReplaceToken(TTokenPage::Comments, M.Rows(TTokenPage::Comments)[0].Token, 1, "(*", "*)");
  EXPECT_EQ(Rows(TTokenPage::Comments),
            (std::vector<std::string>{"{ and } | Multi line", "(* and *) | Multi line", "# | Full line"}));
  EXPECT_EQ(Edited->FontID, M.CommentFontID);
  TLineToken* Line = M.AddToken(TTokenPage::Comments, 2, "REM", "ignored");
  EXPECT_EQ(dynamic_cast<TBlockToken*>(Line), nullptr) << "a line token keeps its left delimiter only";
  // Strings are switched off in this scheme, yet the model still takes a token for them; that
  // adding is disabled shows in the enabling flags alone.
  M.AddToken(TTokenPage::Strings, 0, "\"", "\"");
  EXPECT_EQ(Rows(TTokenPage::Strings), (std::vector<std::string>{"' and ' | Single line", "\" and \" | Single line"}));
  M.RemoveToken(TTokenPage::Comments, Edited);
  EXPECT_EQ(M.Block()->MultiLineCommentDelimiters.Count(), 1);
}

TEST_F(SyntaxEditorTokens, KindTextsReadBackAsKinds) {
  // Texts are matched without regard to letter case and against the kinds of their page. "Full
  // line" is 2 for comments but 0 for strings, which have no such kind, and an empty text gives 0
  // as well.
  const struct {
    TTokenPage Page;
    const char* Text;
    Integer Kind;
  } Cases[] = {
      {TTokenPage::Comments, "Single line", 0},      {TTokenPage::Comments, "multi LINE", 1},
      {TTokenPage::Comments, "Full line", 2},        {TTokenPage::Strings, "Multi line", 1},
      {TTokenPage::Strings, "Full line", 0},         {TTokenPage::Numbers, "Suffix", 1},
      {TTokenPage::Numbers, "Prefix and Suffix", 2}, {TTokenPage::Numbers, "", 0},
  };
  for (const auto& C : Cases) EXPECT_EQ(TSyntaxEditorModel::KindOfText(C.Page, C.Text), C.Kind) << C.Text;
}

TEST_F(SyntaxEditorTokens, EnablingFollowsTheSwitchesAndLists) {
  // Grid and TokenAdd are indexed by page: 0 comments, 1 strings, 2 numbers. The number grid needs
  // both the switch and at least one row.
  const struct {
    const char* Why;
    std::function<void(TSyntaxEditorModel&)> Change;
    std::function<bool(const TSyntaxEditorEnabling&)> Read;
    bool Expected;
  } Cases[] = {
      {"comments on with rows", [](auto&) {}, [](auto& E) { return E.Grid[0]; }, true},
      {"comments off", [](auto& M) { M.Block()->UseComments = false; },
       [](auto& E) { return E.Grid[0] || E.TokenAdd[0]; }, false},
      {"strings off by default", [](auto&) {}, [](auto& E) { return E.TokenAdd[1]; }, false},
      {"numbers on, rows", [](auto&) {}, [](auto& E) { return E.Grid[2] && E.NumberOptions; }, true},
      {"numbers on, no rows",
       [](auto& M) {
         M.Block()->NumPrefixes.Clear();
         M.Block()->NumPrefixesSuffixes.Clear();
       },
       [](auto& E) { return E.Grid[2]; }, false},
      {"keywords off", [](auto& M) { M.AddKeywordSet("W"); }, [](auto& E) { return E.KeywordSets || E.Keywords; },
       false},
      {"keywords on, no set", [](auto& M) { M.Block()->UseKeywords = true; },
       [](auto& E) { return E.KeywordSets && !E.KeywordSetChange && !E.Keywords; }, true},
      {"keywords on, an empty set",
       [](auto& M) {
         M.Block()->UseKeywords = true;
         M.AddKeywordSet("W");
       },
       [](auto& E) { return E.KeywordSetChange && E.Keywords && !E.KeywordChange; }, true},
      {"keywords on, a keyword",
       [](auto& M) {
         M.Block()->UseKeywords = true;
         M.AddKeywordSet("W");
         M.AddKeyword("begin");
       },
       [](auto& E) { return E.KeywordChange; }, true},
      {"meta symbol", [](auto& M) { M.Block()->UseMetaSymbol = true; }, [](auto& E) { return E.MetaSymbol; }, true},
  };
  for (const auto& C : Cases) {
    // The case "keywords on, no set" relies on this reload: the case before it added a set, which
    // must be gone by then.
    SetUp();
    C.Change(M);
    EXPECT_EQ(C.Read(M.Enabling()), C.Expected) << C.Why;
  }
}

TEST(SyntaxEditorModel, KeywordsAreSortedTrimmedAndEachOnce) {
  TSyntaxEditorModel M;
  EXPECT_EQ(M.AddKeyword("lost"), -1) << "no set selected";
  EXPECT_EQ(M.AddKeywordSet("Reserved"), 0);
  // "BEGIN" meets "begin" and the blanks are empty once trimmed, so neither is added. The list
  // grows from "end" to "begin,end" to "begin,case,end".
  for (const char* Word : {" end ", "begin", "BEGIN", "   ", "case"}) M.AddKeyword(Word);
  TKeywordSet* Set = M.CurrentKeywordSet();
  EXPECT_EQ(Set->Keywords, "begin,case,end") << "a word in another letter case is refused, blanks are cut";
  EXPECT_EQ(M.EditKeyword(0, "Case"), -1) << "an existing word";
  // The edited word is sorted in anew and its new index returned: "begin" at 0 becomes "while" at
  // 2. The refused edit before it left the list as it was.
  EXPECT_EQ(M.EditKeyword(0, "while "), 2);
  EXPECT_EQ(Set->Keywords, "case,end,while");
  EXPECT_EQ(M.RemoveKeyword(2), 1) << "the last removed: the one before";
  EXPECT_EQ(M.AddKeywordSet("Types"), 1);
  EXPECT_EQ(M.Keywords()->Count(), 0) << "the new set is selected";
  M.SelectKeywordSet(0);
  EXPECT_EQ(M.Keywords()->CommaText(), "case,end");
  M.RenameKeywordSet(0, "Words");
  EXPECT_EQ(M.RemoveKeywordSet(1), 0) << "the last set removed: the one before";
  EXPECT_EQ(M.Block()->KeywordSets[0]->Name, "Words");
  // With no set left there is no selection, given as -1 and a null set.
  EXPECT_EQ(M.RemoveKeywordSet(0), -1);
  EXPECT_EQ(M.CurrentKeywordSet(), nullptr);
}

TEST(SyntaxEditorModel, KeywordFilesReplaceTheSetsWordsAndReceiveThemOnePerLine) {
  test::TTempFolder Temp;
  TSyntaxEditorModel M;
  M.AddKeywordSet("Words");
  M.AddKeyword("old");
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // it is loaded. Six words go in and four come out, as "begin" is there three times; the "\r"
  // does not stick to its word.
  std::ofstream(Temp.Path("in.txt")) << "while do\nbegin,end\n\nBEGIN\r\nbegin\n";
  M.LoadKeywords(Temp.Path("in.txt"));
  EXPECT_EQ(M.CurrentKeywordSet()->Keywords, "begin,do,end,while") << "split at blanks and commas, each once";
  M.SaveKeywords(Temp.Path("out.txt"));
  TStringList Out;
  Out.LoadFromFile(Temp.Path("out.txt"));
  EXPECT_EQ(Out.CommaText(), "begin,do,end,while");
  EXPECT_EQ(Out.Count(), 4);
  // Loading replaces the words even when there is nothing to read, so a wrong file name empties
  // the set. Saving into a folder that does not exist throws instead.
  M.LoadKeywords(Temp.Path("missing.txt"));
  EXPECT_EQ(M.CurrentKeywordSet()->Keywords, "") << "a missing file gives no keywords";
  EXPECT_THROW(M.SaveKeywords(Temp.Path("no/such/folder.txt")), Exception);
}

}  // namespace
}  // namespace qw
