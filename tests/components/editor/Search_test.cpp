// Search: literal and expression searches over the buffer (letter case, whole words, backwards,
// matches across the gap), searching lists of lines, and find and replace through an editor
// (selection scope, wrapping, replace-all as one undo step).
#include <gtest/gtest.h>

#include "base/StringList.h"
#include "EditorTestKit.h"
#include "components/editor/Search.h"
#include "components/editor/TextBuffer.h"

namespace qw {
namespace {

using namespace ed;

// Checks searching at three levels: a prepared pattern run over a range of a buffer, a search
// through a list of strings, and find and replace driven by a settings object on a live editor.
// The buffer tests give the pattern and options to Prepare, then call Find, which hands back a
// byte position and length. The editor tests keep their settings in the fixture, so an option set
// for one search stays in force for the next. Many of those searches also start from the caret or
// selection left by the call before, so the order of the calls matters.
struct TFindCase {
  const char* Name;
  const char* Pattern;
  bool Case, Whole, Expr, Backward;
  Integer From, To;
  Integer Pos, Len;  // -1: not found
};

// A match has to lie wholly inside the range: BEGIN fills bytes 14 to 18, so with To at 18 its
// last letter is outside and nothing is found. The underscore counts as part of a word, so a
// whole-word search from 1 passes begin_x at 6 and stops at 14.
TEST(BufferSearch, FindsWhatTheOptionsAsk) {
  //                     0         1         2         3         4
  //                     0123456789012345678901234567890123456789012345
  const char* Text = "Begin begin_x BEGIN\nend. beginning; grüße GRÜSSE";
  // Positions and lengths count UTF-8 bytes: ü takes two, so GRÜSSE starts at 44 and is 7 long. To
  // may lie past the end, as 99 does for these 51 bytes. Ignoring case does not equate ß with ss,
  // or grüße at 36 would be found first.
  const TFindCase Cases[] = {
      {"literal, letter case ignored", "begin", false, false, false, false, 0, 99, 0, 5},
      {"from a position", "begin", false, false, false, false, 1, 99, 6, 5},
      {"with letter case", "BEGIN", true, false, false, false, 0, 99, 14, 5},
      {"whole words skip begin_x and beginning", "begin", false, true, false, false, 1, 99, 14, 5},
      {"backwards: the last one", "begin", false, false, false, true, 0, 99, 25, 5},
      {"backwards with whole words", "Begin", true, true, false, true, 0, 99, 0, 5},
      {"a range that ends before the match", "BEGIN", true, false, false, false, 0, 18, -1, 0},
      {"an expression", "b[a-z]+_x", false, false, true, false, 0, 99, 6, 7},
      {"an expression, whole words", "beg[a-z]*", false, true, true, false, 1, 99, 14, 5},
      {"an expression backwards", "e[a-z]", true, false, true, true, 0, 99, 26, 2},
      {"non-ASCII letters ignoring case", "grÜsse", false, false, false, false, 0, 99, 44, 7},
      {"across a line break", "X BEGIN\nend", false, false, false, false, 0, 99, 12, 11},
      {"not there", "xyz", false, false, false, false, 0, 99, -1, 0},
  };
  for (const TFindCase& C : Cases) {
    TEditBuffer B;
    B.SetText(Text);
    TBufferSearch S;
    AnsiString Error;
    // Asserted, not just expected, because Find has nothing to run without a prepared pattern.
    ASSERT_TRUE(S.Prepare(C.Pattern, {C.Case, C.Whole, C.Expr}, DefaultWordDelimiters(), Error)) << C.Name;
    Integer Pos = -1, Len = 0;
    bool Found = S.Find(B, C.From, C.To, C.Backward, Pos, Len);
    if (C.Pos < 0) {
      EXPECT_FALSE(Found) << C.Name;
      continue;
    }
    EXPECT_TRUE(Found) << C.Name;
    EXPECT_EQ(Pos, C.Pos) << C.Name;
    EXPECT_EQ(Len, C.Len) << C.Name;
  }
}

TEST(BufferSearch, MatchesAcrossTheGapAndBadExpressions) {
  TEditBuffer B;
  B.SetText("0123456789");
  B.Insert(5, "ab");  // the gap now sits inside the text
  // The text is now 01234ab5789, so 4ab5 starts at 4 and joins old text to inserted text on both
  // sides.
  B.Delete(8, 1);
  TBufferSearch S;
  AnsiString Error;
  ASSERT_TRUE(S.Prepare("4ab5", {true, false, false}, DefaultWordDelimiters(), Error));
  Integer Pos, Len;
  ASSERT_TRUE(S.Find(B, 0, B.Length(), false, Pos, Len));
  EXPECT_EQ(Pos, 4);
  // The unclosed group makes Prepare return false and describe the problem in Error; an empty
  // pattern is refused as well.
  EXPECT_FALSE(S.Prepare("a(b", {true, false, true}, DefaultWordDelimiters(), Error));
  EXPECT_NE(Error.find("regular expression"), AnsiString::npos) << Error;
  EXPECT_FALSE(S.Prepare("", {}, DefaultWordDelimiters(), Error));
}

TEST(SearchLines, ForwardsBackwardsAndExpressions) {
  TStringList L;
  L.SetText("alpha beta\ngamma alpha\nALPHA");
  Integer Line = 0, Col = 1, Len = 0;
  ASSERT_TRUE(SearchLines(&L, "alpha", sfForward, Line, Col, Len));
  EXPECT_EQ(TPoint(Col, Line), TPoint(6, 1));
  // Leaving out sfForward means backwards. ALPHA on the starting line differs in case and is
  // passed over.
  Line = 2, Col = 5;
  ASSERT_TRUE(SearchLines(&L, "alpha", sfCaseSensitive, Line, Col, Len));
  EXPECT_EQ(TPoint(Col, Line), TPoint(6, 1)) << "backwards, letter case kept";
  TEasyRegExpr R;
  ASSERT_TRUE(R.Compile("^AL", true));
  Line = 0, Col = 0;
  ASSERT_TRUE(SearchLines(&L, "", sfForward, Line, Col, Len, &R));
  EXPECT_EQ(TPoint(Col, Line), TPoint(0, 2));
  EXPECT_EQ(Len, 2);
  Line = 0, Col = 0;
  EXPECT_FALSE(SearchLines(&L, "alph", sfForward | sfWholeWords, Line, Col, Len));
}

class EditorSearch : public test::EditorFormTest {
protected:
  void SetUp() override {
    MakeEditor(10, 10, 400, 300);
    Form->Show();
    St.ShowNotFound = false;
    St.PromptOnReplace = false;
  }
  TEasySearchSettings St;
};

TEST_F(EditorSearch, FindSelectsForwardsBackwardsAndWraps) {
  Edit->EditSource()->SetText("one two\ntwo one\none");
  St.TextToFind = "one";
  EXPECT_TRUE(Edit->FindText(&St));
  EXPECT_EQ(Edit->EditSource()->SelStart(), TPoint(0, 0));
  EXPECT_TRUE(Edit->FindText(&St));
  EXPECT_EQ(Edit->EditSource()->SelStart(), TPoint(4, 1));
  EXPECT_TRUE(Edit->FindText(&St));
  EXPECT_EQ(Edit->EditSource()->SelStart(), TPoint(0, 2));
  EXPECT_FALSE(Edit->FindText(&St)) << "at the end without wrapping";
  St.WrapSearch = true;
  EXPECT_TRUE(Edit->FindText(&St));
  EXPECT_EQ(Edit->EditSource()->SelStart(), TPoint(0, 0));
  // Wrapping is off again, so the hit must come from before the caret; the "one" that begins at
  // the caret itself is not taken.
  St.Direction = sdBackward;
  St.WrapSearch = false;
  Edit->EditSource()->SetCaret({0, 2});
  EXPECT_TRUE(Edit->FindText(&St));
  EXPECT_EQ(Edit->EditSource()->SelStart(), TPoint(4, 1));
  EXPECT_EQ(Edit->EditSource()->Caret(), TPoint(4, 1)) << "backwards the caret stands at the match's start";
}

TEST_F(EditorSearch, SelectionOnlyAndReplaceAllAsOneUndoStep) {
  TEasyEditSource* S = Edit->EditSource();
  S->SetText("a1 a2\na3 a4\na5");
  // Only a2 and a3 lie in the selection, so a1, a4 and a5 must survive. \1 stands for the captured
  // digit, and a2 becomes <22>.
  S->SetSelection({3, 0}, {2, 1});  // "a2\na3"
  St.TextToFind = "a(\\d)";
  St.RegularExpr = true;
  St.ReplaceWith = "<\\1\\1>";
  St.ReplaceAll = true;
  St.Scope = ssSelected;
  EXPECT_EQ(Edit->ReplaceText(&St), 2);
  EXPECT_EQ(S->Text(), "a1 <22>\n<33> a4\na5");
  St.Scope = ssGlobal;
  // The whole text is searched wherever the caret was left, so a1 before the earlier selection is
  // replaced too. The replacement adds a line each time, which moves the matches still to come.
  St.Origin = soEntireScope;
  St.TextToFind = "a";
  St.RegularExpr = false;
  St.ReplaceWith = "bb\nb";
  AnsiString Before = S->Text();
  EXPECT_EQ(Edit->ReplaceText(&St), 3);
  AnsiString After = S->Text();
  EXPECT_EQ(After, "bb\nb1 <22>\n<33> bb\nb4\nbb\nb5");
  S->Undo();
  EXPECT_EQ(S->Text(), Before) << "one step back";
  S->Redo();
  EXPECT_EQ(S->Text(), After);
}

TEST_F(EditorSearch, ReplaceAllFromTheCursorTakesTheFoundMatchToo) {
  TEasyEditSource* S = Edit->EditSource();
  S->SetText("x apple\napple\n");
  St.TextToFind = "apple";
  ASSERT_TRUE(Edit->FindText(&St));  // selects the first, the caret after it
  St.ReplaceWith = "pear";
  St.ReplaceAll = true;
  St.Origin = soFromCursor;
  // The caret stands behind the selected apple, so a count of 2 shows that the search begins at
  // the selection's start.
  EXPECT_EQ(Edit->ReplaceText(&St), 2);
  EXPECT_EQ(S->Text(), "x pear\npear\n");
  S->SetCaret({2, 0});
  St.TextToFind = "pear";
  St.ReplaceWith = "fig";
  EXPECT_EQ(Edit->ReplaceText(&St), 2) << "without a selection it starts at the caret";
  // The text is "x fig" and "fig" here; column 3 is inside the first, which leaves only the
  // second.
  S->SetCaret({3, 0});
  St.TextToFind = "fig";
  St.ReplaceWith = "kiwi";
  EXPECT_EQ(Edit->ReplaceText(&St), 1) << "a match the caret stands inside is behind it";
}

}  // namespace
}  // namespace qw
