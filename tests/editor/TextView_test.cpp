/*
 * Drives a text pane through its key, mouse, menu and timer handlers and checks both the text and
 * what the host was asked to do. The host is a fake: its preset results decide whether it takes a
 * key, and its journal records the calls that reached it. Tests clear the journal before each
 * counted step, so that a count belongs to one case. Further tests cover search requests, special
 * symbols, the text-changed event and the line styles of the gutter.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/Published.h"
#include "components/editor/CodeTemplates.h"
#include "components/editor/ElementStyles.h"
#include "components/editor/Search.h"
#include "editor/TextEditorPreferences.h"
#include "editor/TextSource.h"
#include "editor/TextView.h"
#include "platform/Messages.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "support/FormTestKit.h"
#include "ui/Forms.h"

namespace qw::test {
namespace {

using namespace RT_ClientServerInterface;

/// A pane of a hundred lines in a form, with a host whose shortcuts take every key offered.
class TextViewTest : public FormTest {
protected:
  // The host is registered before the pane exists, so the pane can reach it from its creation on.
  // The text comes last, once the pane has its size and is visible.
  void SetUp() override {
    Host.Results.GetGUIManager = &Gui;
    Gui.Results.AddKeyToBuffer = true;
    SetClient(&Host);
    Form = std::make_unique<TForm>(Application, 0);
    Form->SetBounds(0, 0, 400, 300);
    Pane = new TTextView(Form.get());
    Pane->SetParent(Form.get());
    Pane->SetBounds(0, 0, 400, 300);
    Pane->SetEditSource(Source.get());
    Form->Show();
    AnsiString Text;
    for (int I = 0; I < 100; ++I) Text += "line " + std::to_string(I) + "\n";
    Pane->TextSource()->SetText(Text);
  }
  // This undoes SetUp backwards: the pane goes with its form, then the source it showed. The host
  // is unregistered only afterwards, and must be, since the fakes are members that die with the
  // fixture.
  void TearDown() override {
    Form.reset();
    Source.reset();
    SetClient(nullptr);
    FormTest::TearDown();
  }
  /// A right-button drag from (100, 100) down by Dy pixels, then the context menu it brings.
  void RightDrag(Integer Dy) {
    // The handlers are called directly, so Windows does not follow the button's release with a
    // context menu message; it is sent by hand. Its position of -1 is the value Windows uses for a
    // menu called up from the keyboard.
    Pane->MouseDown(mbRight, TShiftState{ssRight}, 100, 100);
    Pane->MouseMove(TShiftState{ssRight}, 100, 100 + Dy);
    Pane->MouseUp(mbRight, {}, 100, 100 + Dy);
    Pane->Perform(WM_CONTEXTMENU, WPARAM(Pane->Handle()), LPARAM(-1));
  }
  TFakeIGUIManager Gui;
  TFakeIClient Host;
  std::unique_ptr<TTextSource> Source = std::make_unique<TTextSource>(nullptr);
  std::unique_ptr<TForm> Form;
  TTextView* Pane = nullptr;
};

// Keys the control uses itself (the caret's motions, undo, a bookmark) stay with it: the host would
// otherwise run its command of the same key a second time.
TEST_F(TextViewTest, KeysGoToTheHostUnlessTheyAreTypingOrTheControlsOwn) {
  // A bare letter or digit is typing and stays with the pane, but Shift+A is offered to the host
  // although it could type a letter. Alt+Z and Alt+7 are offered, while Ctrl+Z and Ctrl+7 belong
  // to the control.
  struct TCase {
    Word Key;
    TShiftState Shift;
    bool Offered;
  } Cases[] = {
      {'A', {}, false},  {'7', {}, false},       {'A', {ssShift}, true}, {'7', {ssAlt}, true},
      {VK_F5, {}, true}, {'Z', {ssAlt}, true},   {VK_LEFT, {}, false},   {'Z', {ssCtrl}, false},
      {'7', {ssCtrl}, false},
  };
  for (const TCase& C : Cases) {
    Gui.FakeJournal().Clear();
    // The handler gets a variable of its own, as the table is shared and a key handler may change
    // the key it is given.
    Word Key = C.Key;
    Pane->KeyDown(Key, C.Shift);
    EXPECT_EQ(Gui.FakeJournal().Count("AddKeyToBuffer"), C.Offered ? 1u : 0u) << C.Key;
    EXPECT_EQ(Gui.FakeJournal().Count("LaunchCurrentHotkey"), C.Offered ? 1u : 0u) << C.Key;
  }
}

// Key down and key press arrive as two calls, so the pane has to remember from the first that the
// host took the key and drop the character in the second. When the host declines, the same two
// calls type "A".
TEST_F(TextViewTest, AKeyTheHostTookIsNotTyped) {
  Pane->TextSource()->SetText("");
  Word Key = 'A';
  Pane->KeyDown(Key, TShiftState{ssShift});
  WideChar Char = 'A';
  Pane->KeyPress(Char);
  EXPECT_EQ(Pane->TextSource()->LineText(0), "");

  Gui.Results.AddKeyToBuffer = false;
  Key = 'A';
  Pane->KeyDown(Key, TShiftState{ssShift});
  Char = 'A';
  Pane->KeyPress(Char);
  EXPECT_EQ(Pane->TextSource()->LineText(0), "A");
}

TEST_F(TextViewTest, RightDragScrollsAndThenShowsNoMenu) {
  // Distances are multiples of the pane's own line height, so the cases hold for any font. From
  // row 50, three lines down give 47; two lines and one pixel up give 52, the odd pixel being too
  // little for a row. From row 1, five lines down would give -4 and stop at 0.
  const Integer H = Pane->LineHeight();
  struct TCase {
    Integer TopRow, Dy, ExpectedTop;
    bool Menu;
  } Cases[] = {
      {50, H / 2, 50, true},   // less than a line: no scroll, the menu shows
      {50, 3 * H, 47, false},  // the text follows the mouse down
      {50, -2 * H - 1, 52, false},
      {1, 5 * H, 0, false},  // never above the first line
  };
  for (const TCase& C : Cases) {
    Pane->SetTopRow(C.TopRow);
    Gui.FakeJournal().Clear();
    RightDrag(C.Dy);
    EXPECT_EQ(Pane->TopRow(), C.ExpectedTop) << C.Dy;
    EXPECT_EQ(Gui.FakeJournal().Count("ShowTreeAsPopup"), C.Menu ? 1u : 0u) << C.Dy;
    // The release must end the drag and free the mouse, or the next case would start in the middle
    // of this one.
    EXPECT_FALSE(Pane->RightDragActive());
    EXPECT_FALSE(Pane->MouseCapture());
  }
}

TEST_F(TextViewTest, MenuPutsTheCaretAtTheClickedPoint) {
  Pane->SetTopRow(0);
  const TPoint Client = Pane->TextToClient({3, 4});
  bool Handled = false;
  // One pixel right and down of the corner is inside the character's cell, so rounding at its edge
  // cannot pick a neighbour. Handled comes back true because the host's menu takes the place of
  // the control's own.
  Pane->ContextPopup(Pane, {Client.X + 1, Client.Y + 1}, Handled);
  EXPECT_EQ(Pane->TextSource()->Caret(), (TPoint{3, 4}));
  EXPECT_TRUE(Handled);
  EXPECT_EQ(Gui.FakeJournal().Last(), "ShowTreeAsPopup('RCTEXTMENU')");
}

TEST_F(TextViewTest, FindInFilesRequestQuotesItsTexts) {
  TEasySearchSettings* St = EasySearchSettings();
  // The search settings are one shared object, so a copy is kept and put back at the end; a failed
  // EXPECT does not stop the test from getting there.
  const auto Saved = std::make_unique<TEasySearchSettings>();
  Saved->Assign(St);
  St->Target = stDirectories;
  St->CaseSensitive = true;
  St->WholeWordsOnly = false;
  St->RegularExpr = false;
  St->SearchHiddenText = false;
  St->IncludeSubDirs = true;
  St->PromptOnReplace = true;
  St->ReplaceAll = false;
  St->FileMask = "*.pas;*.txt";
  // The raw string holds real quotes and a backslash followed by n, not a line break. In the
  // request each quote and backslash gets a backslash before it, so the quoted value can be told
  // from its end.
  St->TextToFind = R"(say "hi" \n)";
  St->ReplaceWith = "x";
  St->OpenInEditor = true;
  const AnsiString Common =
      "|Target=Directories|CaseSensitive=True|WholeWords=False|RegExpr=False|SearchHidden=False"
      "|ProcessAll=True|Recursively=True|PromptOnReplace=True|ReplaceAll=False"
      R"(|FileMask="*.pas;*.txt"|TextToFind="say \"hi\" \\n"|ReplaceWith="x")";
  EXPECT_EQ(FindReplInFilesRequest(false, false), "Action=Find" + Common + "|SearchSelected=False|ShowDialog=False");
  // OpenInEditor is set for both requests but appears only in the one that replaces.
  EXPECT_EQ(FindReplInFilesRequest(true, true),
            "Action=Replace" + Common + "|SearchSelected=True|ShowDialog=False|OpenInEditor=True");
  St->Assign(Saved.get());
}

TEST_F(TextViewTest, SpecialSymbolsAndTemplateEntries) {
  EXPECT_EQ(Pane->GetSpecialSymbol(0), char(183));
  EXPECT_EQ(Pane->GetSpecialSymbol(1), char(187));
  EXPECT_EQ(Pane->GetSpecialSymbol(2), char(182));
  EXPECT_EQ(Pane->GetSpecialSymbol(3), char(167));
  // Index 4 has no symbol and gives the zero character. Index 1 is the tab's mark, as the change
  // through SetTabChar below shows.
  EXPECT_EQ(Pane->GetSpecialSymbol(4), char(0));
  TSpecialSymbols Other;
  Other.SetTabChar('>');
  Pane->SpecialSymbols().Assign(&Other);
  EXPECT_EQ(Pane->GetSpecialSymbol(1), '>');

  TEasyCodeTemplate T;
  T.Name = "forb";
  T.Desc = "for loop";
  // The expected text is split after \x02 because a hex escape takes every hex digit that follows:
  // joined to "forb" it would swallow the f and become \x2f.
  EXPECT_EQ(Pane->CodeTemplates()->EntryText(T),
            "for loop\t\x02"
            "forb\x01");
}

TEST_F(TextViewTest, CtrlShiftYDeletesTheCaretLine) {
  Pane->TextSource()->SetText("one\ntwo\nthree");
  Pane->TextSource()->SetCaret({1, 1});
  // The host must decline the key here, or the pane would never get to delete the line.
  Gui.Results.AddKeyToBuffer = false;
  Word Key = 'Y';
  Pane->KeyDown(Key, TShiftState{ssCtrl, ssShift});
  EXPECT_EQ(Pane->TextSource()->LineCount(), 2);
  EXPECT_EQ(Pane->TextSource()->LineText(1), "three");
  // The key is set again since the first call may have changed it.
  Key = 'Y';
  Pane->KeyDown(Key, TShiftState{ssCtrl});
  EXPECT_EQ(Pane->TextSource()->LineCount(), 2) << "Ctrl+Y is not bound";
}

TEST_F(TextViewTest, EditsBeforeThePauseMakeOneTextChangedEvent) {
  std::vector<std::pair<Integer, Integer>> Events;
  TTextSource* S = Pane->TextSource();
  // The sink edits the text from within the event. If that edit counted as a change, the second
  // timer call would report a real range.
  struct TSink {
    std::vector<std::pair<Integer, Integer>>* Events;
    TTextSource* S;
    void Changed(TObject*, Integer First, Integer Last) {
      Events->push_back({First, Last});
      S->Insert({0, 0}, "y");  // an edit made by the handler itself starts no new burst
    }
  } Sink{&Events, S};
  Pane->OnTextChanged = TTextChangedEvent(&TSink::Changed, &Sink);
  // The later line is edited first, so the range has to grow downwards as well: it must cover both
  // 10 and 40. Calling the timer handler directly stands for the pause.
  S->Insert({0, 40}, "x");
  S->Insert({0, 10}, "x");
  Pane->TextChangedTimer(nullptr);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_LE(Events[0].first, 10);
  EXPECT_GE(Events[0].second, 40);
  Pane->TextChangedTimer(nullptr);
  ASSERT_EQ(Events.size(), 2u);
  // With First above Last the range is empty, which is how an event says that no lines changed.
  EXPECT_EQ(Events[1], (std::pair<Integer, Integer>{2147483647, -1})) << "nothing changed since";
}

// The paused script's line reads in the scheme's execution-point colours also where a breakpoint
// sits (red text on the blue bar could not be read); the gutter bitmap shows the breakpoint.
TEST_F(TextViewTest, TheExecutionPointTakesTheSchemesColoursAlsoOnABreakpoint) {
  TTextEditorPreferences P;
  P.ColorSpeedSetting = "Default";
  Pane->AssignPreferences(P);
  // The expected colours are looked up in the scheme itself, so the test follows the scheme if its
  // colours change. The pointer is dereferenced next, hence the ASSERT.
  const TEditorElementStyles* Scheme = FindSchemeStyles("Default");
  ASSERT_TRUE(Scheme);
  const TEditorElementStyle& Exec = (*Scheme)[etExecPoint];
  for (const char* Name : {cExecutionPointStyle, cExecutionBreakpointStyle, cExecutionDisabledBreakpointStyle}) {
    const TEasyLineStyle& S = Pane->LineStyle(Pane->FindLineStyle(Name));
    EXPECT_EQ(S.TextColor, Exec.ForegroundColor) << Name;
    EXPECT_EQ(S.BackColor, Exec.BackgroundColor) << Name;
  }
}

TEST_F(TextViewTest, GutterStylesInPriorityOrderWithTheirBitmaps) {
  // The array's order is the expected order of the styles: each name must be found at its own
  // index, from the error line at 0 to the code point at 7.
  const char* Names[] = {
      cErrorLineStyle,  cExecutionPointStyle,     cExecutionBreakpointStyle, cExecutionDisabledBreakpointStyle,
      cBreakpointStyle, cDisabledBreakpointStyle, cInvalidBreakpointStyle,   cCodePointStyle};
  ASSERT_EQ(Pane->LineStyleCount(), 8);
  for (Integer I = 0; I < 8; ++I) {
    EXPECT_EQ(Pane->FindLineStyle(Names[I]), I);
    EXPECT_GE(Pane->LineStyle(I).ImageIndex, 0) << Names[I];
  }
  EXPECT_EQ(Pane->FindLineStyle("breakpoint"), 4) << "names ignore case";

  // A bitmap that is not there leaves a drawn mark; the pane goes on.
  TEasyLineStyle Missing;
  Missing.Name = "Missing";
  // A missing file does not make the call fail: the style is still added and gets a valid index,
  // and only its ImageIndex of -1 tells that there is no bitmap.
  const Integer I = Pane->AddLineStyleWithBitmap(Missing, "/nonexistent/TextMissing.bmp");
  ASSERT_GE(I, 0);
  EXPECT_EQ(Pane->LineStyle(I).ImageIndex, -1);
}

}  // namespace
}  // namespace qw::test
