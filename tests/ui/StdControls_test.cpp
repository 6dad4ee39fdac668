// The standard controls as a person uses them: typing, selecting and the clipboard in edits and
// memos, keys and clicks in list and combo boxes, check boxes and radio buttons, labels, radio
// groups, and timers on the manual clock.
#include <functional>
#include <memory>

#include "support/FormTestKit.h"
#include "support/WindowShot.h"
#include "base/Clock.h"
#include "base/StringList.h"
#include "ui/ExtCtrls.h"
#include "platform/Input.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

class StdControls : public FormTest {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(20, 20, 400, 300);
    F->SetCaption("Controls");
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  /// Puts a control of class T on the form.
  template <class T>
  T* Put(Integer L, Integer T0, Integer W, Integer H) {
    auto* C = new T(F.get());
    C->SetParent(F.get());
    C->SetBounds(L, T0, W, H);
    return C;
  }
  void ShowAndFocus(TWinControl* C) {
    F->Show();
    C->SetFocus();
    Pump();
  }
  std::unique_ptr<TForm> F;
};

TEST_F(StdControls, EditsTakeTypingSelectionUndoAndTheClipboard) {
  struct TCase {
    const char* Name;
    const char* Start;
    std::function<void(TEdit*)> Setup;
    std::function<void()> Keys;
    const char* Text;
    Integer SelStart, SelLength;
  };
  auto Type = [](const char* S) { return [S] { InjectText(S); }; };
  const TCase Cases[] = {
      {"typing appends at the caret", "", nullptr, Type("abc"), "abc", 3, 0},
      {"Shift+Home selects back to the start, typing replaces the selection", "hello", nullptr,
       [] {
         InjectKeyStroke(VK_END);
         InjectKeyStroke(VK_HOME, true);
         InjectText("X");
       },
       "X", 1, 0},
      {"Ctrl+Left goes a word back, Backspace deletes before the caret", "one two", nullptr,
       [] {
         InjectKeyStroke(VK_END);
         InjectKeyStroke(VK_LEFT, false, true);
         InjectKeyStroke(VK_BACK);
       },
       "onetwo", 3, 0},
      {"Ctrl+Z undoes the last edit", "keep", nullptr,
       [] {
         InjectKeyStroke(VK_END);
         InjectText("!");
         InjectKeyStroke('Z', false, true);
       },
       "keep", 4, 0},
      {"CharCase turns what is typed", "", [](TEdit* E) { E->SetCharCase(ecUpperCase); }, Type("MixEd"), "MIXED", 5, 0},
      {"MaxLength stops typing", "", [](TEdit* E) { E->SetMaxLength(3); }, Type("abcdef"), "abc", 3, 0},
      {"a read-only edit refuses typing", "fixed", [](TEdit* E) { E->SetReadOnly(true); }, Type("zz"), "fixed", 0, 5},
      {"copy and paste through the clipboard", "abc", nullptr,
       [] {
         InjectKeyStroke(VK_HOME);
         InjectKeyStroke(VK_RIGHT);
         InjectKeyStroke(VK_RIGHT, true);
         InjectKeyStroke(VK_RIGHT, true);
         InjectKeyStroke('C', false, true);
         InjectKeyStroke(VK_END);
         InjectKeyStroke('V', false, true);
       },
       "abcbc", 5, 0},
  };
  for (const TCase& C : Cases) {
    auto* E = Put<TEdit>(10, 10, 200, 21);
    E->SetText(C.Start);
    if (C.Setup) C.Setup(E);
    Integer Changes = 0;
    E->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
    ShowAndFocus(E);  // focusing an edit selects its text (AutoSelect)
    C.Keys();
    Pump();
    EXPECT_EQ(E->Text(), C.Text) << C.Name;
    EXPECT_EQ(E->SelStart(), C.SelStart) << C.Name;
    EXPECT_EQ(E->SelLength(), C.SelLength) << C.Name;
    EXPECT_EQ(Changes > 0, E->Text() != C.Start || std::string(C.Name).find("undo") != std::string::npos) << C.Name;
    delete E;
  }
}

TEST_F(StdControls, MemosKeepLinesAndCountALineBreakAsTwoCharacters) {
  auto* M = Put<TMemo>(10, 10, 200, 100);
  M->Lines()->Add("ab");
  M->Lines()->Add("cd");
  EXPECT_EQ(M->Text(), "ab\r\ncd\r\n");
  M->SetSelStart(4);
  M->SetSelLength(1);
  EXPECT_EQ(M->SelText(), "c");
  EXPECT_EQ(M->Perform(0xBB /* EM_LINEINDEX */, 1, 0), 4);
  EXPECT_EQ(M->CaretPos(), TPoint(1, 1));
  // Enter makes a new line in the memo; typing goes where the caret is.
  ShowAndFocus(M);
  M->SetSelStart(2);
  InjectKeyStroke(VK_RETURN);
  InjectText("x");
  Pump();
  ASSERT_EQ(M->Lines()->Count(), 3);
  EXPECT_EQ(M->Lines()->Strings(0), "ab");
  EXPECT_EQ(M->Lines()->Strings(1), "x");
  EXPECT_EQ(M->Lines()->Strings(2), "cd");
  M->Lines()->Delete(1);
  M->Lines()->Insert(0, "top");
  EXPECT_EQ(M->Text(), "top\r\nab\r\ncd\r\n");
}

// A key sent to a memo whose form was never shown finds no window and no layout yet: the caret
// moves as on a shown memo.
TEST_F(StdControls, CaretKeysMoveInAMemoWhoseFormWasNeverShown) {
  const struct {
    const char* Name;
    Word Key;
    TPoint Caret;  // from column 1 of line 1 of three
  } Cases[] = {
      {"Down", VK_DOWN, {1, 2}},  {"Up", VK_UP, {1, 0}},     {"Page Down", VK_NEXT, {1, 2}},
      {"Page Up", VK_PRIOR, {1, 0}}, {"Home", VK_HOME, {0, 1}}, {"End", VK_END, {3, 1}},
      {"Left", VK_LEFT, {0, 1}},  {"Right", VK_RIGHT, {2, 1}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* M = Put<TMemo>(10, 10, 200, 100);
    M->SetText("ab\r\ncde\r\nf");
    M->SetSelStart(5);
    M->Perform(WM_KEYDOWN, C.Key, 0);
    EXPECT_EQ(M->CaretPos(), C.Caret);
    delete M;
  }
}

// The lines follow the text through every kind of change, whichever changed it: lines added at the
// end (also after a text without a closing break, and holding breaks of their own), inserted,
// deleted and replaced through the list, the text set, typed and undone. A program's edit of the
// lines leaves nothing to undo.
TEST_F(StdControls, MemoLinesFollowTheTextThroughEveryChange) {
  auto* M = Put<TMemo>(10, 10, 200, 100);
  ShowAndFocus(M);
  auto Type = [&](const char* S) {
    M->SetSelStart(Integer(M->Text().size()));
    InjectText(S);
    Pump();
  };
  const struct {
    const char* Name;
    std::function<void()> Change;
  } Steps[] = {
      {"a line added to no text", [&] { M->Lines()->Add("one"); }},
      {"a text set without a closing break", [&] { M->SetText("a\r\nb"); }},
      {"a line added after it", [&] { M->Lines()->Add("c"); }},
      {"a line holding a break", [&] { M->Lines()->Add("d\ne"); }},
      {"an empty line", [&] { M->Lines()->Add(""); }},
      {"typing at the end", [&] { Type("f"); }},
      {"a line added after typing", [&] { M->Lines()->Add("g"); }},
      {"typing over everything undone after the lines were read", [&] {
         M->SelectAll();
         InjectText("x");
         Pump();
         EXPECT_EQ(M->Lines()->Count(), 1);
         InjectKeyStroke('Z', false, true);
         Pump();
       }},
      {"a line inserted at the top", [&] { M->Lines()->Insert(0, "top"); }},
      {"a line added after an insert", [&] { M->Lines()->Add("end"); }},
      {"the last line deleted", [&] { M->Lines()->Delete(M->Lines()->Count() - 1); }},
      {"a line added after a delete", [&] { M->Lines()->Add("last"); }},
      {"a line replaced", [&] { M->Lines()->SetStrings(1, "second"); }},
      {"the text cleared", [&] { M->Lines()->Clear(); }},
      {"a line added to the cleared text", [&] { M->Lines()->Add("again"); }},
  };
  for (const auto& S : Steps) {
    SCOPED_TRACE(S.Name);
    S.Change();
    TStringList Expected;
    Expected.SetText(M->Text());
    ASSERT_EQ(M->Lines()->Count(), Expected.Count()) << M->Text();
    for (Integer I = 0; I < Expected.Count(); ++I) EXPECT_EQ(M->Lines()->Strings(I), Expected.Strings(I)) << I;
  }
  EXPECT_EQ(M->Text(), "again\r\n");
  Type("!");
  M->Lines()->Add("more");
  InjectKeyStroke('Z', false, true);
  Pump();
  EXPECT_EQ(M->Text(), "again\r\n!\r\nmore") << "the added line is not undone, nor what was typed before it";
}

TEST_F(StdControls, MemosWithoutWantReturnsLeaveEnterToTheDefaultButton) {
  auto* M = Put<TMemo>(10, 10, 200, 100);
  M->SetWantReturns(false);
  auto* B = Put<TButton>(10, 120, 75, 25);
  B->SetDefault(true);
  Integer Clicks = 0;
  B->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  ShowAndFocus(M);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(M->Lines()->Count(), 0);
  // Ctrl+Enter still breaks the line.
  InjectKeyStroke(VK_RETURN, false, true);
  Pump();
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(M->Text(), "\r\n");
}

TEST_F(StdControls, ListBoxesMoveTheSelectionByKeysClicksAndTyping) {
  auto* L = Put<TListBox>(10, 10, 150, 120);
  for (const char* S : {"apple", "banana", "cherry", "date", "elder", "fig"}) L->Items()->Add(S);
  Integer Clicks = 0;
  L->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  ShowAndFocus(L);
  struct TStep {
    std::function<void()> Do;
    Integer Index;
    const char* What;
  };
  const Integer H = L->ItemHeight();
  const TStep Steps[] = {
      {[] { InjectKeyStroke(VK_DOWN); }, 0, "Down with nothing selected takes the first"},
      {[] {
         InjectKeyStroke(VK_DOWN);
         InjectKeyStroke(VK_DOWN);
       },
       2, "Down moves on"},
      {[] { InjectKeyStroke(VK_END); }, 5, "End takes the last"},
      {[] { InjectKeyStroke(VK_HOME); }, 0, "Home takes the first"},
      {[] { InjectText("d"); }, 3, "typing finds the item that starts so"},
      {[&] {
         InjectClick(mbLeft, At(L, {20, H * 4 + H / 2}));
       },
       4, "a click selects the item under it"},
  };
  Integer Expected = 0;
  for (const TStep& S : Steps) {
    S.Do();
    Pump();
    EXPECT_EQ(L->ItemIndex(), S.Index) << S.What;
    ++Expected;
  }
  EXPECT_GE(Clicks, Expected);
  // Extended multiple selection: Shift extends from the anchor, Ctrl toggles one item.
  L->SetMultiSelect(true);
  InjectClick(mbLeft, At(L, {20, H / 2}));
  InjectKeyDown(VK_SHIFT);
  InjectClick(mbLeft, At(L, {20, H * 2 + H / 2}));
  InjectKeyUp(VK_SHIFT);
  InjectKeyDown(VK_CONTROL);
  InjectClick(mbLeft, At(L, {20, H * 4 + H / 2}));
  InjectClick(mbLeft, At(L, {20, H + H / 2}));
  InjectKeyUp(VK_CONTROL);
  Pump();
  const bool Selected[] = {true, false, true, false, true, false};
  for (Integer I = 0; I < 6; ++I) EXPECT_EQ(L->Selected(I), Selected[I]) << I;
  EXPECT_EQ(L->SelCount(), 3);
}

TEST_F(StdControls, ComboBoxListsChooseByKeysAndTellWhatWasChosen) {
  auto* C = Put<TComboBox>(10, 10, 150, 21);
  C->SetStyle(csDropDownList);
  for (const char* S : {"red", "green", "blue"}) C->Items()->Add(S);
  AnsiString Log;
  C->OnChange = TNotifyEvent([&](TObject*) { Log += "change(" + C->Text() + ") "; });
  ShowAndFocus(C);
  InjectKeyStroke(VK_DOWN);
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(C->ItemIndex(), 1);
  EXPECT_EQ(C->Text(), "green");
  InjectText("b");
  Pump();
  EXPECT_EQ(C->ItemIndex(), 2);
  EXPECT_EQ(Log, "change(red) change(green) change(blue) ");
  // With OnSelect the choice goes there instead of OnChange.
  Log.clear();
  C->OnSelect = TNotifyEvent([&](TObject*) { Log += "select(" + C->Text() + ") "; });
  InjectKeyStroke(VK_UP);
  Pump();
  EXPECT_EQ(Log, "select(green) ");
  // The drop-down list: F4 opens it, Up and Enter choose.
  Log.clear();
  InjectKeyStroke(VK_F4);
  Pump();
  EXPECT_TRUE(C->DroppedDown());
  InjectKeyStroke(VK_UP);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_FALSE(C->DroppedDown());
  EXPECT_EQ(C->Text(), "red");
  EXPECT_NE(Log.find("select(red)"), AnsiString::npos) << Log;
}

TEST_F(StdControls, CheckBoxesAndRadioButtonsToggleAsClickedAndKeyed) {
  auto* Check = Put<TCheckBox>(10, 10, 120, 17);
  Check->SetCaption("&Wrap");
  Check->SetAllowGrayed(true);
  auto* R1 = Put<TRadioButton>(10, 40, 120, 17);
  R1->SetCaption("&Left");
  auto* R2 = Put<TRadioButton>(10, 60, 120, 17);
  R2->SetCaption("&Right");
  Integer CheckClicks = 0;
  Check->OnClick = TNotifyEvent([&](TObject*) { ++CheckClicks; });
  ShowAndFocus(Check);
  // With AllowGrayed, space goes unchecked, grayed, checked, unchecked; a click does too.
  const TCheckBoxState Cycle[] = {cbGrayed, cbChecked, cbUnchecked};
  for (TCheckBoxState S : Cycle) {
    InjectKeyStroke(VK_SPACE);
    Pump();
    EXPECT_EQ(Integer(Check->State()), Integer(S));
  }
  InjectClick(mbLeft, Centre(Check));
  Pump();
  EXPECT_EQ(Integer(Check->State()), Integer(cbGrayed));
  EXPECT_EQ(CheckClicks, 4);
  // Setting Checked in code clicks too, as the class library does.
  Check->SetChecked(false);
  EXPECT_EQ(CheckClicks, 5);
  // Radio buttons of one parent exclude each other; their accelerator focuses and checks them.
  InjectClick(mbLeft, Centre(R1));
  Pump();
  EXPECT_TRUE(R1->Checked());
  InjectKeyStroke('R', false, false, true);
  Pump();
  EXPECT_TRUE(R2->Checked());
  EXPECT_FALSE(R1->Checked());
  EXPECT_TRUE(R2->Focused());
  // A check box's accelerator focuses and toggles it.
  InjectKeyStroke('W', false, false, true);
  Pump();
  EXPECT_TRUE(Check->Focused());
  EXPECT_EQ(Integer(Check->State()), Integer(cbGrayed));
}

TEST_F(StdControls, LabelsSizeToTheirCaptionAndHandTheirAcceleratorOn) {
  auto* L = Put<TLabel>(10, 10, 5, 5);
  auto* E = Put<TEdit>(80, 10, 100, 21);
  L->SetCaption("&Name:");
  L->SetFocusControl(E);
  Integer W1 = L->Width();
  EXPECT_GT(W1, 5);
  L->SetCaption("&Name of the file:");
  EXPECT_GT(L->Width(), W1);
  Integer H1 = L->Height();
  L->Font()->SetSize(L->Font()->Size() * 2);
  EXPECT_GT(L->Height(), H1);
  L->SetAutoSize(false);
  L->SetCaption("x");
  EXPECT_GT(L->Width(), 20);
  ShowAndFocus(F.get());
  InjectKeyStroke('N', false, false, true);
  Pump();
  EXPECT_TRUE(E->Focused());
}

// Static texts of the three borders, saved as a picture for the documentation: each fits its
// caption and border, and its accelerator focuses the control it names.
TEST_F(StdControls, StaticTextsDrawTheirBorderAndHandTheirAcceleratorOn) {
  F->SetCaption("Static texts");
  F->SetBounds(20, 20, 260, 140);
  const TStaticBorderStyle Styles[] = {sbsNone, sbsSingle, sbsSunken};
  const char* Captions[] = {"No border", "&Single border", "Sunken border"};
  TStaticText* Texts[3] = {};
  for (int I = 0; I < 3; ++I) {
    Texts[I] = Put<TStaticText>(10, 10 + I * 30, 5, 5);
    Texts[I]->SetBorderStyle(Styles[I]);
    Texts[I]->SetCaption(Captions[I]);
  }
  auto* E = Put<TEdit>(140, 40, 100, 21);
  Texts[1]->SetFocusControl(E);
  EXPECT_EQ(Texts[2]->Height(), Texts[0]->Height() + 4);
  ShowAndFocus(Texts[0]->Parent());
  ASSERT_TRUE(SaveWindowToPNG(F->Handle(), std::string(QW_DOCS_IMAGES) + "/static-text.png"));
  {
    TWindowShot Shot(F->Handle());
    ASSERT_TRUE(Shot.Valid());
    const COLORREF Face = COLORREF(ColorToRGB(clBtnFace));
    EXPECT_EQ(Shot.At(Texts[0], {0, 0}), Face) << "no border";
    EXPECT_EQ(Shot.At(Texts[1], {0, 0}), COLORREF(ColorToRGB(clWindowFrame))) << "the single border";
    EXPECT_EQ(Shot.At(Texts[1], {1, 1}), Face) << "inside the single border";
    EXPECT_EQ(Shot.At(Texts[2], {0, 0}), COLORREF(ColorToRGB(clBtnShadow))) << "the sunken border's outer edge";
    EXPECT_EQ(Shot.At(Texts[2], {Texts[2]->Width() - 1, Texts[2]->Height() - 1}),
              COLORREF(ColorToRGB(clBtnHighlight)))
        << "the sunken border's lit corner";
    EXPECT_GT(Shot.Count(Texts[0], COLORREF(ColorToRGB(clWindowText)), 60), 10) << "the caption";
  }
  InjectKeyStroke('S', false, false, true);
  Pump();
  EXPECT_TRUE(E->Focused());
}

TEST_F(StdControls, RadioGroupsCheckOneItemAndMoveByArrows) {
  auto* G = Put<TRadioGroup>(10, 10, 200, 100);
  for (const char* S : {"&Small", "&Medium", "&Large"}) G->Items()->Add(S);
  Integer Clicks = 0;
  G->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  G->SetItemIndex(1);
  F->Show();
  Pump();
  // A click on an item's button checks and focuses it; the arrows go on from there.
  InjectClick(mbLeft, Centre(G->Controls(0)));
  Pump();
  EXPECT_EQ(G->ItemIndex(), 0);
  InjectKeyStroke(VK_DOWN);
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(G->ItemIndex(), 2);
  InjectKeyStroke('M', false, false, true);
  Pump();
  EXPECT_EQ(G->ItemIndex(), 1);
  EXPECT_GE(Clicks, 3);
  G->Items()->Delete(0);
  EXPECT_EQ(G->Items()->Count(), 2);
}

TEST_F(StdControls, TimersTickOnTheClockWhileEnabled) {
  TManualClockScope Clock;
  TTimer T(nullptr);
  Integer Ticks = 0;
  T.SetInterval(100);
  T.SetOnTimer(TNotifyEvent([&](TObject*) { ++Ticks; }));
  Pump();
  Clock->Advance(99);
  Pump();
  EXPECT_EQ(Ticks, 0);
  Clock->Advance(1);
  Pump();
  EXPECT_EQ(Ticks, 1);
  Clock->Advance(100);
  Pump();
  EXPECT_EQ(Ticks, 2);
  T.SetEnabled(false);
  Clock->Advance(500);
  Pump();
  EXPECT_EQ(Ticks, 2);
  T.SetEnabled(true);
  T.SetInterval(50);
  Clock->Advance(50);
  Pump();
  EXPECT_EQ(Ticks, 3);
  T.SetOnTimer(nullptr);  // a timer without a handler does not tick
  Clock->Advance(200);
  Pump();
  EXPECT_EQ(Ticks, 3);
}

}  // namespace
}  // namespace qw::test
