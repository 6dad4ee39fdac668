// The hooks code insight fills: the hint handlers and the hover pause, the evaluator that answers
// a hint's text, the completion list (the pause after a typed character, filtering as one types,
// a delimiter that accepts, the text put in), code templates, links and bracket marks.
#include <gtest/gtest.h>

#include "base/Clock.h"
#include "base/StringList.h"
#include "EditorTestKit.h"
#include "components/editor/CodeTemplates.h"
#include "components/editor/EditPopups.h"
#include "platform/Input.h"
#include "ui/Graphics.h"

namespace qw {
namespace {

class Insight : public test::EditorFormTest {
protected:
  void SetUp() override {
    MakeEditor(40, 40, 500, 300);
    Form->Show();
    Edit->SetFocus();
    Pump();
  }
  TPoint At(Integer X, Integer Y) {
    TRect R = Edit->CharRect({X, Y});
    return {R.Left + 1, R.Top + R.Height() / 2};
  }
};

/// An evaluator that answers the value of an expression.
class TEvaluator : public TInterfacedObject, public IGetHintText {
  QW_INTERFACES(TInterfacedObject, IGetHintText)
public:
  HRESULT GetHintText(const AnsiString& Expression, AnsiString* Text) override {
    *Text = Expression + " = 42 {int}";
    return 0;
  }
};

TEST_F(Insight, HoverHintsGoThroughTheHandlers) {
  TManualClockScope Clock;
  S->SetText("alpha beta\ngamma");
  std::vector<Integer> Kinds;
  THintHandler Decline([&](TObject*, Integer Kind, bool&, TPopupHintDesc&) { Kinds.push_back(10 + Kind); });
  THintHandler Answer([&](TObject*, Integer Kind, bool& Handled, TPopupHintDesc& Info) {
    Kinds.push_back(Kind);
    if (Kind == 0 && Info.Pos.Y == 0) {
      EXPECT_FALSE(Info.UseEditorFont) << "the flags are cleared before each request";
      Info.Text = Info.Pos.X < 5 ? "alpha" : "beta";
      Info.Evaluator = new TEvaluator;
      Handled = true;
    }
  });
  Edit->AddHintHandler(Decline);
  Edit->AddHintHandler(Answer);
  HWND W = Edit->Handle();
  InjectMouseMove(W, At(1, 0));
  Pump();
  EXPECT_FALSE(Edit->HintShown()) << "the hint waits for the pause";
  Clock->Advance(499);
  Pump();
  EXPECT_FALSE(Edit->HintShown());
  Clock->Advance(1);
  Pump();
  ASSERT_TRUE(Edit->HintShown());
  EXPECT_EQ(Edit->HintWindow()->HintText(), "alpha = 42 \\{int\\}") << "evaluated, then escaped";
  EXPECT_EQ(Kinds, (std::vector<Integer>{10, 0, 11, 1}));
  Kinds.clear();
  InjectMouseMove(W, At(7, 0));  // another place of an answered request: shown anew at once
  Pump();
  EXPECT_EQ(Edit->HintWindow()->HintText(), "beta = 42 \\{int\\}");
  Integer Hidden = 0;
  Edit->OnHideHint = TNotifyEvent([&](TObject*) { ++Hidden; });
  Kinds.clear();
  InjectMouseMove(W, At(1, 1));  // no handler answers: the hint goes
  Pump();
  EXPECT_FALSE(Edit->HintShown());
  EXPECT_EQ(Hidden, 1);
  EXPECT_EQ(Kinds, (std::vector<Integer>{10, 0, 12, 2}));
  Edit->RemoveHintHandler(Answer);
  Edit->RemoveHintHandler(Decline);
  Edit->ShowHint("\\b Bold\\b0  plain", {10, 10}, true, false);
  EXPECT_TRUE(Edit->HintShown());
  Edit->SetHintText("changed");
  EXPECT_EQ(Edit->HintWindow()->HintText(), "changed");
  Edit->HideHint();
  EXPECT_FALSE(Edit->HintShown());
}

TEST_F(Insight, AnErrorMarksMessageIsTheHintOverIt) {
  TManualClockScope Clock;
  S->SetText("  x := ;\nok");
  S->AddErrorMark({7, 0}, 1, "Expression expected {here}");
  std::vector<Integer> Kinds;
  THintHandler Answer([&](TObject*, Integer Kind, bool& Handled, TPopupHintDesc& Info) {
    Kinds.push_back(Kind);
    if (Kind == 0) {
      Info.Text = "symbol";
      Handled = true;
    }
  });
  HWND W = Edit->Handle();
  // Without any handler the mark still has its hint.
  InjectMouseMove(W, At(7, 0));
  Pump();
  Clock->Advance(500);
  Pump();
  ASSERT_TRUE(Edit->HintShown());
  EXPECT_EQ(Edit->HintWindow()->HintText(), "Expression expected \\{here\\}") << "shown as it is";
  InjectMouseMove(W, At(1, 1));
  Pump();
  EXPECT_FALSE(Edit->HintShown()) << "off the mark it goes";
  // Code insight is not asked over a mark, and answers elsewhere as before.
  Edit->AddHintHandler(Answer);
  InjectMouseMove(W, At(7, 0));
  Pump();
  Clock->Advance(500);
  Pump();
  ASSERT_TRUE(Edit->HintShown());
  EXPECT_EQ(Edit->HintWindow()->HintText(), "Expression expected \\{here\\}");
  EXPECT_TRUE(Kinds.empty());
  InjectMouseMove(W, At(2, 0));
  Pump();
  Clock->Advance(500);
  Pump();
  ASSERT_TRUE(Edit->HintShown());
  EXPECT_EQ(Edit->HintWindow()->HintText(), "symbol");
  EXPECT_EQ(Kinds, (std::vector<Integer>{0, 1})) << "the mark's hint went without telling code insight";
  Edit->RemoveHintHandler(Answer);
}

// An error mark's message stays no longer than its cause: an edit (typing, an accepted completion)
// or a compile that no longer marks the place takes it away, though code insight keeps its own
// hints while one types.
TEST_F(Insight, AnErrorMarksHintGoesWithItsCause) {
  TManualClockScope Clock;
  S->SetText("  Show(IntTo\nok");
  Edit->OnAllowHideHintOnKeyPress = TAllowHideHintEvent([](TObject*, bool& AllowHide) { AllowHide = false; });
  THintHandler Answer([&](TObject*, Integer Kind, bool& Handled, TPopupHintDesc& Info) {
    if (Kind == 0) {
      Info.Text = "symbol";
      Handled = true;
    }
  });
  Edit->AddHintHandler(Answer);
  HWND W = Edit->Handle();
  auto HoverOver = [&](TPoint Pos, const char* Text) {
    InjectMouseMove(W, At(0, 1));
    Pump();
    InjectMouseMove(W, At(Pos.X, Pos.Y));
    Pump();
    Clock->Advance(500);
    Pump();
    return Edit->HintShown() && Edit->HintWindow()->HintText() == Text;
  };
  const char* Expected = ") or ] expected";
  S->AddErrorMark({7, 0}, 5, Expected);
  ASSERT_TRUE(HoverOver({8, 0}, Expected));
  S->SetCaret({12, 0});
  InjectText("Str");
  Pump();
  EXPECT_EQ(S->Text(), "  Show(IntToStr\nok");
  EXPECT_FALSE(Edit->HintShown()) << "typing takes the message away";

  ASSERT_TRUE(HoverOver({8, 0}, Expected));
  S->AddErrorMark({0, 1}, 2, "elsewhere");
  EXPECT_TRUE(Edit->HintShown()) << "its own mark is still there";
  S->ClearErrorMarks();
  EXPECT_FALSE(Edit->HintShown()) << "the compile no longer fails there";

  S->AddErrorMark({7, 0}, 5, Expected);
  ASSERT_TRUE(HoverOver({8, 0}, Expected));
  S->ClearErrorMarks();
  S->AddErrorMark({7, 0}, 5, "Unknown identifier");
  EXPECT_FALSE(Edit->HintShown()) << "another message at the place is another cause";

  S->ClearErrorMarks();
  ASSERT_TRUE(HoverOver({2, 0}, "symbol"));
  InjectText("x");
  Pump();
  EXPECT_TRUE(Edit->HintShown()) << "code insight's hint stays while one types";
  Edit->RemoveHintHandler(Answer);
}

TEST_F(Insight, CompletionListOpensFiltersAndPutsItsChoiceIn) {
  TManualClockScope Clock;
  S->SetText("");
  std::vector<WideChar> Keys;
  Edit->AutoCompletePause = 200;
  Edit->OnAutoComplete = TAutoCompleteEvent([&](TObject*, TStrings* Strings, WideChar Key, bool& Allow) {
    Keys.push_back(Key);
    EXPECT_EQ(Strings->Count(), 0) << "the list is emptied first";
    if (Key != '.' && Key != 0) return;
    for (const char* N : {"Caption", "Count", "Close", "Color"}) Strings->Add(N);
    Allow = true;
  });
  std::vector<AnsiString> Found;
  Edit->OnFindStringInPopup = TFindStringInPopupEvent(
      [&](TObject*, TStrings*, const AnsiString& Typed, Integer&, bool&) { Found.push_back(Typed); });
  Edit->OnBeforeInsertPopup = TBeforeInsertPopupEvent([](TObject*, AnsiString& Text) { Text += "()"; });
  Edit->OnPopupKeyIsDelimiter = TPopupDelimiterEvent([](TObject*, WideChar C, bool& D) { D = C == ';'; });
  InjectText("x");
  Pump();
  Clock->Advance(200);
  Pump();
  EXPECT_EQ(Keys, std::vector<WideChar>{'x'}) << "every printable character starts the pause";
  EXPECT_FALSE(Edit->PopupWindow()->Visible()) << "nothing offered: no list";
  InjectText(".");
  Pump();
  Clock->Advance(200);
  Pump();
  ASSERT_TRUE(Edit->PopupWindow()->Visible());
  InjectText("co");
  Pump();
  EXPECT_EQ(Found.back(), "co");
  EXPECT_EQ(Edit->PopupWindow()->ItemIndex(), 1) << "the first row starting with what was typed";
  InjectKeyStroke(VK_DOWN);  // the list takes the arrows while it is open
  Pump();
  EXPECT_EQ(Edit->PopupWindow()->ItemIndex(), 2);
  InjectText(";");  // a delimiter accepts the row, then is typed
  Pump();
  EXPECT_FALSE(Edit->PopupWindow()->Visible());
  EXPECT_EQ(S->Text(), "x.Close();");
  // An explicit request: anchored at the word before the caret, the key #0.
  S->SetText("x.Ca");
  S->SetCaret({4, 0});
  Edit->StartCompletion();
  Clock->Advance(200);
  Pump();
  ASSERT_TRUE(Edit->PopupWindow()->Visible());
  EXPECT_EQ(Keys.back(), 0);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(S->Text(), "x.Caption()") << "Enter accepts and types no line break";
  InjectText(".");
  Pump();
  Clock->Advance(200);
  Pump();
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(Edit->PopupWindow()->Visible());
  EXPECT_EQ(S->Text(), "x.Caption().");
}

TEST_F(Insight, CodeTemplatesExpandAtTheCaret) {
  Edit->CodeTemplates()->LoadFromText(
      "template forb \"for with a block\"\n|for | := 0 to  do\n|begin\n|\n|end;\n"
      "template fora \"for\"\n|for | := 0 to  do\n");
  S->SetText("begin\n  forb\nend");
  S->SetCaret({6, 1});
  Edit->ExecuteCommand(ecCodeTemplates);
  EXPECT_EQ(S->Text(), "begin\n  for  := 0 to  do\n  begin\n  \n  end;\nend") << "one template fits: put in at once";
  EXPECT_EQ(S->Caret(), TPoint(6, 1));
  Edit->ExecuteCommand(ecUndo);
  EXPECT_EQ(S->Text(), "begin\n  forb\nend") << "a template is one step";
  S->SetText("fo");
  S->SetCaret({2, 0});
  Edit->ExecuteCommand(ecCodeTemplates);  // two fit: they are offered
  ASSERT_TRUE(Edit->PopupWindow()->Visible());
  EXPECT_EQ(Edit->PopupWindow()->Strings()->Count(), 2);
  InjectKeyStroke(VK_DOWN);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(S->Text(), "for  := 0 to  do");

  // A list closed by a single click takes the clicked row; the editor keeps the keyboard.
  S->SetText("fo");
  S->SetCaret({2, 0});
  TEasyCompletionPopup* P = Edit->PopupWindow();
  P->CloseOnSingleClick = true;
  Edit->ExecuteCommand(ecCodeTemplates);
  ASSERT_TRUE(P->Visible());
  InjectClick(mbLeft, P->Handle(), {10, P->RowHeight() + P->RowHeight() / 2});
  Pump();
  EXPECT_FALSE(P->Visible());
  EXPECT_EQ(S->Text(), "for  := 0 to  do");
  EXPECT_TRUE(Edit->Focused());
  P->CloseOnSingleClick = false;
}

// A list sized to its rows lines up what follows a tab past the widest part before one (the
// template list: a description, then the template's name); a row without a tab is not moved.
TEST_F(Insight, ListRowsLineUpAfterTheirTabs) {
  TEasyCompletionPopup* P = Edit->PopupWindow();
  const AnsiString Long = "if statement with a begin and an end block";
  P->Strings()->SetText("if statement\tif\n" + Long + "\tifb\nno tab");
  P->DropDownWidth = 0;
  P->ShowFor(Edit, TRect(0, 0, 1, 12));
  TBitmap B;
  B.Canvas()->Font()->Assign(P->Font());
  EXPECT_GT(P->TabColumn(), B.Canvas()->TextWidth(Long)) << "both names start at one column";
  EXPECT_GE(P->Width(), P->TabColumn() + B.Canvas()->TextWidth("ifb")) << "and the list is wide enough to show them";
  P->DropDownWidth = 300;
  P->ShowFor(Edit, TRect(0, 0, 1, 12), true);
  EXPECT_GT(P->TabColumn(), B.Canvas()->TextWidth(Long)) << "asked for, also in a list of a set width";
  EXPECT_EQ(P->Width(), 300);
  P->ShowFor(Edit, TRect(0, 0, 1, 12));
  EXPECT_EQ(P->TabColumn(), 120) << "else a list of a set width keeps the 120-pixel columns";
  P->Hide();
}

TEST_F(Insight, LinksAndBracketMarks) {
  S->SetText("f(a[1], (b)) x");
  Integer Removed = 0;
  Edit->OnHighlightRemoved = TNotifyEvent([&](TObject*) { ++Removed; });
  Edit->AddHighlight({0, 0}, 1, Edit->LinkStyle);
  EXPECT_TRUE(Edit->HasHighlights());
  Edit->RemoveHighlights();
  Edit->RemoveHighlights();
  EXPECT_EQ(Removed, 1) << "told once, when there were some";
  struct TCase {
    Integer Caret;
    TPoint Open, Close;
  } Cases[] = {
      {2, {1, 0}, {11, 0}},   // after "(": the pair it opens
      {4, {3, 0}, {5, 0}},    // after "["
      {11, {8, 0}, {10, 0}},  // after ")" of "(b)"
      {14, {-1, -1}, {-1, -1}},
  };
  for (const TCase& C : Cases) {
    S->SetCaret({C.Caret, 0});
    EXPECT_EQ(Edit->BracketMark(0), C.Open) << C.Caret;
    EXPECT_EQ(Edit->BracketMark(1), C.Close) << C.Caret;
  }
}

}  // namespace
}  // namespace qw
