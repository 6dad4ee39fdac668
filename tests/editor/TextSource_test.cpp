/*
 * Checks what a text source works out from its text and caret: the bracket pair around the caret,
 * the word under it and the line a user asks to go to. The fixture joins a parser, a source and a
 * pane in a form; the tests set the text, then the caret, and read the result back. Brackets are
 * checked on two paths, the pane's marks within one line and a bracket manager that pairs them
 * across lines.
 */
#include <gtest/gtest.h>

#include <memory>

#include "components/editor/SyntaxParser.h"
#include "components/editor/SyntaxScheme.h"
#include "editor/GotoLine.h"
#include "editor/TextSource.h"
#include "editor/TextView.h"
#include "support/FormTestKit.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "controls/Edits.h"

namespace qw::test {
namespace {

/// A pane on a module source coloured by the shipped Pascal scheme.
class TextSourceTest : public FormTest {
protected:
  void SetUp() override {
    Parser = std::make_unique<TEasySyntaxParser>(nullptr);
    Parser->Scheme()->LoadFromFile(std::string(QW_LANGUAGES_DIR) + "/QuillPascal.syn");
    Source = std::make_unique<TTextSource>(nullptr);
    Form = std::make_unique<TForm>(Application, 0);
    Form->SetBounds(0, 0, 400, 300);
    Pane = new TTextView(Form.get());
    Pane->SetParent(Form.get());
    Pane->SetEditSource(Source.get());
    S = Pane->TextSource();
    S->SetParser(Parser.get());
  }
  // The form goes first because it owns the pane, which shows the source; the source goes before
  // the parser it was given. Another order could leave a live object pointing to a destroyed one.
  void TearDown() override {
    Form.reset();
    Source.reset();
    Parser.reset();
    FormTest::TearDown();
  }
  std::unique_ptr<TEasySyntaxParser> Parser;
  std::unique_ptr<TTextSource> Source;
  std::unique_ptr<TForm> Form;
  TTextView* Pane = nullptr;
  TTextSource* S = nullptr;
};

// The innermost pair around the caret wins: in "x := [a(b)c];" column 8 marks columns 7 and 9,
// while column 6 marks 5 and 11. In "s('a)b', c);" the parenthesis at column 4 is string text, so
// the pair is 1 and 10.
TEST_F(TextSourceTest, BracketsMatchOnTheCaretLine) {
  struct TCase {
    const char* Text;
    TPoint Caret;
    TPoint Open, Close;  // (-1, -1): no pair marked
  } Cases[] = {
      {"f(a, b);", {3, 0}, {1, 0}, {6, 0}},        {"x := [a(b)c];", {8, 0}, {7, 0}, {9, 0}},
      {"x := [a(b)c];", {6, 0}, {5, 0}, {11, 0}},  {"s('a)b', c);", {8, 0}, {1, 0}, {10, 0}},
      {"f(a,\n  b);", {3, 0}, {-1, -1}, {-1, -1}}, {"no brackets", {3, 0}, {-1, -1}, {-1, -1}},
  };
  for (const TCase& C : Cases) {
    S->SetText(C.Text);
    S->SetCaret(C.Caret);
    Pane->UpdateBracketMatch();
    EXPECT_EQ(Pane->BracketMark(0), C.Open) << C.Text << " at " << C.Caret.X;
    EXPECT_EQ(Pane->BracketMark(1), C.Close) << C.Text << " at " << C.Caret.X;
  }
}

/// A source that tracks every kind of bracket across lines.
class TTrackingSource : public TTextSource {
public:
  using TTextSource::TTextSource;
  Byte GetBracketOptions() override { return bkBraces | bkParentheses | bkSquare | bkAngle; }
};

TEST_F(TextSourceTest, TrackedBracketsPairAcrossLines) {
  TTrackingSource Tracked(nullptr);
  Tracked.SetParser(Parser.get());
  Tracked.SetText("f(a,\n  g(b),\n  c);");
  Tracked.UpdateBrackets(0, 2);
  EXPECT_EQ(Tracked.BracketsManager().List(1).Count(), 2) << "the opener of line 0 and the closer of line 2";
  TPoint Open{-1, -1}, Close{-1, -1};
  Tracked.BracketsManager().FindEnclosingPair(Tracked.BracketsManager().List(1), {1, 1}, ')', '(', Open, Close);
  EXPECT_EQ(Open, (TPoint{1, 0}));
  EXPECT_EQ(Close, (TPoint{3, 2}));
  // Column 4 is just behind the closer at column 3.
  Tracked.SetCaret({4, 2});
  ASSERT_TRUE(Tracked.BracketsManager().FindBracketPairAtCaret(Open, Close)) << "a closer finds its opener";
  EXPECT_EQ(Open, (TPoint{1, 0}));
}

TEST_F(TextSourceTest, WordsKeepUnderscoresAndSplitAtFullStops) {
  S->SetText("my_name.field");
  S->SetCaret({2, 0});
  EXPECT_EQ(S->WordAtCaret(), "my_name");
  S->SetCaret({9, 0});
  EXPECT_EQ(S->WordAtCaret(), "field");
  EXPECT_EQ(S->TabStops(), "4,8");
}

TEST_F(TextSourceTest, GoToLineAsksUntilALineExists) {
  S->SetText("a\nb\nc\nd");
  auto Typed = [](const char* Text) {
    TDialogAnswer A;
    A.Apply = [Text](TObject* F) { static_cast<TSearchgotoLineNumber*>(F)->LineNumberEdit->SetText(Text); };
    return A;
  };
  // The dialog counts lines from 1 and the caret from 0, so row 1 shows "2" and typing "3" gives
  // row 2. Zero, negative and empty input go to the first row, and "abc" leaves the caret where it
  // was. "9" is beyond the four lines, so the dialog comes back showing it.
  struct TCase {
    std::vector<TDialogAnswer> Answers;
    Integer Line;
    std::vector<AnsiString> Shown;  // the number each dialog showed
  };
  TDialogAnswer Cancel;
  Cancel.Result = mrCancel;
  const TCase Cases[] = {
      {{Typed("3")}, 2, {"2"}},
      {{Typed("0")}, 0, {"2"}},
      {{Typed("-5")}, 0, {"2"}},
      {{Typed("")}, 0, {"2"}},
      {{Typed("abc")}, 1, {"2"}},
      {{Typed("9"), Typed("4")}, 3, {"2", "9"}},
      {{Typed("9"), Cancel}, 1, {"2", "9"}},
  };
  for (const TCase& C : Cases) {
    S->SetCaret({0, 1});
    std::vector<AnsiString> Shown;
    TDialogScript Script;
    for (TDialogAnswer A : C.Answers) {
      // The answer's own action is wrapped so that the number is recorded before the typing
      // replaces it. Cancel types nothing, hence the test for an empty action.
      auto Apply = A.Apply;
      A.Apply = [&Shown, Apply](TObject* F) {
        Shown.push_back(static_cast<TSearchgotoLineNumber*>(F)->LineNumberEdit->GetText());
        if (Apply) Apply(F);
      };
      Script.Answer(A);
    }
    GoToLineWithDialog(S);
    EXPECT_EQ(S->Caret().Y, C.Line) << C.Shown.size();
    EXPECT_EQ(Shown, C.Shown);
  }
}

}  // namespace
}  // namespace qw::test
