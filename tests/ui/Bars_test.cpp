// Bars and buttons: status bars and their panels and hints, track bars, up-down buttons with
// an associated edit, progress bars, header controls, tool bars, speed buttons in groups,
// bitmap buttons of the standard kinds, and rich edits with their formatting.
#include <memory>

#include "support/FormTestKit.h"
#include "base/FormStreams.h"
#include "base/Streams.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "platform/Input.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

using Strings = std::vector<std::string>;

// Gives each test a fresh form of fixed size, with helpers to place controls on it and to bring it
// up with the focus set.
class Bars : public FormTest {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(10, 10, 420, 300);
  }
  void TearDown() override {
    // The form and the controls it owns must go before the base class takes down what they run on.
    F.reset();
    FormTest::TearDown();
  }
  // The form owns the control and deletes it, whichever parent it sits in, so tests keep plain
  // pointers. Without a Parent the control goes straight onto the form.
  template <class T>
  T* Put(Integer L, Integer T0, Integer W, Integer H, TWinControl* Parent = nullptr) {
    auto* C = new T(F.get());
    C->SetParent(Parent ? Parent : F.get());
    C->SetBounds(L, T0, W, H);
    return C;
  }
  void ShowAndFocus(TWinControl* C) {
    // The form is shown first because a control in a hidden window cannot take the focus. Pump
    // then handles the waiting messages before the test goes on.
    F->Show();
    if (C) C->SetFocus();
    Pump();
  }
  std::unique_ptr<TForm> F;
};

TEST_F(Bars, StatusBarPanelsLineUpAndShowTheApplicationsHint) {
  auto* S = new TStatusBar(F.get());
  S->SetParent(F.get());
  for (Integer W : {100, 60, 50}) S->Panels()->Add()->SetWidth(W);
  // Creates the window without showing it, so that the bar has its final place and size before
  // they are measured.
  F->HandleNeeded();
  EXPECT_EQ(S->Align(), alBottom);
  EXPECT_EQ(S->Top() + S->Height(), F->ClientHeight());
  struct TCase {
    Integer Panel;
    TRect Expected;
  };
  const Integer W = S->Width(), H = S->Height();
  // Two pixels separate the panels: the first ends at 100, so the second runs from 102 to 162. The
  // last ignores its width of 50 and reaches to the right edge.
  const TCase Cases[] = {{0, {0, 2, 100, H}}, {1, {102, 2, 162, H}}, {2, {164, 2, W, H}}};
  for (const TCase& C : Cases) {
    EXPECT_EQ(S->PanelRect(C.Panel), C.Expected) << C.Panel;
    TRect R;
    EXPECT_TRUE(S->Perform(SB_GETRECT, WPARAM(C.Panel), LPARAM(&R)));
    EXPECT_EQ(R, C.Expected) << C.Panel;
  }
  // There are three panels, so index 5 is refused, and the null rectangle passed with it is not
  // written to.
  EXPECT_FALSE(S->Perform(SB_GETRECT, 5, 0));
  // AutoHint: the application's hint lands in the first panel, or the simple text.
  S->SetAutoHint(true);
  F->Show();
  Pump();
  Application->SetHint("Saves the file");
  EXPECT_EQ(S->Panels()->Items(0)->Text(), "Saves the file");
  S->SetSimplePanel(true);
  Application->SetHint("Opens a file");
  EXPECT_EQ(S->SimpleText(), "Opens a file");
  // An OnHint handler of the bar takes the hint instead.
  Integer Hints = 0;
  S->OnHint = TNotifyEvent([&](TObject*) { ++Hints; });
  Application->SetHint("Closes");
  EXPECT_EQ(Hints, 1);
  EXPECT_EQ(S->SimpleText(), "Opens a file");
  // The Application object outlives this test, so its hint is emptied for those that follow.
  Application->SetHint("");
}

TEST_F(Bars, TrackBarsMoveByKeysAndClicksAndTellEachChange) {
  auto* T = Put<TTrackBar>(10, 10, 200, 45);
  T->SetMax(20);
  T->SetPageSize(5);
  Strings Log;
  T->OnChange = TNotifyEvent([&](TObject*) { Log.push_back(std::to_string(T->Position())); });
  ShowAndFocus(T);
  struct TStep {
    int Key;
    Integer Position;
  };
  // Page keys move by the page size, 1 + 5 = 6 and 20 - 5 = 15. The second VK_RIGHT finds the bar
  // at its end, so six keys give five entries in the log.
  const TStep Steps[] = {{VK_RIGHT, 1}, {VK_NEXT, 6}, {VK_END, 20}, {VK_RIGHT, 20}, {VK_PRIOR, 15}, {VK_HOME, 0}};
  for (const TStep& S : Steps) {
    InjectKeyStroke(S.Key);
    Pump();
    EXPECT_EQ(T->Position(), S.Position) << S.Key;
  }
  EXPECT_EQ(Log, (Strings{"1", "6", "20", "15", "0"})) << "no change, no event";
  // A click beside the thumb moves a page towards it.
  InjectClick(mbLeft, At(T, {180, 18}));
  Pump();
  // The click lies near the right end while the thumb is at 0, yet the position goes up by one
  // page of 5 and does not jump to the mouse.
  EXPECT_EQ(T->Position(), 5);
  // Setting the position in code clamps it and raises nothing.
  Log.clear();
  T->SetPosition(99);
  EXPECT_EQ(T->Position(), 20);
  EXPECT_TRUE(Log.empty());
}

TEST_F(Bars, UpDownButtonsStepTheNumberOfTheirEdit) {
  auto* E = Put<TEdit>(10, 10, 80, 21);
  auto* U = Put<TUpDown>(0, 0, 17, 21);
  U->SetMin(990);
  U->SetMax(1002);
  U->SetPosition(995);
  // Joining the two writes the position into the edit and moves the buttons to it. The edit ended
  // at 10 + 80 = 90, so the buttons start at 73 and the edit shrinks to 63.
  U->SetAssociate(E);
  EXPECT_EQ(E->Text(), "995");
  EXPECT_EQ(U->Left(), 90 - 17);  // the up-down takes the right end of its edit
  EXPECT_EQ(E->Width(), 80 - 17);
  Strings Log;
  U->OnClick = [&](TObject*, TUDBtnType B) { Log.push_back(B == btNext ? "next" : "prev"); };
  ShowAndFocus(E);
  // The keys go to the edit, which has the focus, and step the buttons: 995 + 6 = 1001, shown with
  // a thousands separator.
  for (Integer I = 0; I < 6; ++I) InjectKeyStroke(VK_UP);
  Pump();
  EXPECT_EQ(U->Position(), 1001);
  EXPECT_EQ(E->Text(), "1,001");
  InjectKeyStroke(VK_UP);
  InjectKeyStroke(VK_UP);
  Pump();
  EXPECT_EQ(U->Position(), 1002) << "stops at Max";
  U->SetWrap(true);
  InjectKeyStroke(VK_UP);
  Pump();
  EXPECT_EQ(U->Position(), 990) << "wraps round with Wrap";
  // A number typed into the edit is where the buttons go on from.
  E->SetText("997");
  // Three quarters down is the lower button, which counts down. It starts from the typed 997 and
  // not from the stored 990, so the result is 996.
  InjectClick(mbLeft, At(U, {8, U->Height() * 3 / 4}));
  Pump();
  EXPECT_EQ(U->Position(), 996);
  EXPECT_EQ(Log.back(), "prev");
  // Six keys, two more at the top, one that wrapped and this click make ten. The key pressed at
  // Max is counted too, although the position did not move.
  EXPECT_EQ(Log.size(), 10u);
  // OnChanging can refuse.
  U->OnChanging = [](TObject*, bool& Allow) { Allow = false; };
  // Near the top is the upper button, which would give 997; the refusal keeps 996.
  InjectClick(mbLeft, At(U, {8, 3}));
  Pump();
  EXPECT_EQ(U->Position(), 996);
}

TEST_F(Bars, ProgressBarsStepWithinTheirRange) {
  // Neither owner nor parent is needed, since the position is kept without a window.
  TProgressBar P(nullptr);
  P.SetMax(50);
  P.SetStep(20);
  const Integer Expected[] = {20, 40, 10, 30};  // stepping past the end starts again
  for (Integer E : Expected) {
    P.StepIt();
    EXPECT_EQ(P.Position(), E);
  }
  // StepBy stops at the end where StepIt goes round: 40 + 20 went past 50 and came out at 10, but
  // 30 + 100 stays at 50.
  P.StepBy(100);
  EXPECT_EQ(P.Position(), 50);
  P.SetPosition(-5);
  EXPECT_EQ(P.Position(), 0);
  P.SetMin(10);
  // Raising Min above the position pulls the position up with it, from 0 to 10.
  EXPECT_EQ(P.Position(), 10);
}

TEST_F(Bars, HeaderSectionsResizeByTheirDividersAndTellClicks) {
  auto* H = new THeaderControl(F.get());
  H->SetParent(F.get());
  for (const char* T : {"Name", "Size", "Date"}) {
    THeaderSection* S = H->Sections()->Add();
    S->SetText(T);
    S->SetWidth(80);
  }
  H->Sections()->Items(0)->SetMinWidth(50);
  Strings Log;
  // The log keeps the width offered and the state as a number: 0 when the drag starts, 1 while it
  // moves, 2 when it ends.
  H->OnSectionTrack = [&](TCustomHeaderControl*, THeaderSection* S, Integer W, TSectionTrackState St) {
    Log.push_back(S->Text() + " " + std::to_string(W) + " " + std::to_string(Integer(St)));
  };
  H->OnSectionResize = [&](TCustomHeaderControl*, THeaderSection* S) { Log.push_back("resized " + S->Text()); };
  H->OnSectionClick = [&](TCustomHeaderControl*, THeaderSection* S) { Log.push_back("click " + S->Text()); };
  F->Show();
  Pump();
  // Drag the first divider 20 to the right, then far to the left (the minimum holds).
  InjectMouseDown(mbLeft, At(H, {80, 8}));
  Pump();
  InjectMouseMove(At(H, {100, 8}));
  Pump();  // moves waiting in the queue fold into the latest
  InjectMouseMove(At(H, {0, 8}));
  Pump();
  InjectMouseUp(mbLeft, At(H, {0, 8}));
  Pump();
  // Dragging to 0 would leave no width, so the section stops at its minimum of 50. The resize is
  // told once, after the drag has ended.
  EXPECT_EQ(Log, (Strings{"Name 80 0", "Name 100 1", "Name 50 1", "Name 50 2", "resized Name"}));
  EXPECT_EQ(H->Sections()->Items(1)->Left(), 50);
  Log.clear();
  // After the drag, Size runs from 50 to 130. At 90 the click is well away from both dividers, so
  // it counts as a click and not as the start of a drag.
  InjectClick(mbLeft, At(H, {90, 8}));
  Pump();
  EXPECT_EQ(Log, Strings{"click Size"});
}

TEST_F(Bars, ToolBarsArrangeTheirButtonsAndGroupCheckButtons) {
  auto* Bar = new TToolBar(F.get());
  Bar->SetParent(F.get());
  Bar->SetWidth(F->ClientWidth());
  auto Add = [&](TToolButtonStyle Style, Integer Left) {
    auto* B = new TToolButton(F.get());
    // Left must be set before the parent, because the bar picks the button's place in the row from
    // it when the button arrives.
    B->SetLeft(Left);
    B->SetStyle(Style);
    B->SetParent(Bar);
    return B;
  };
  TToolButton* A = Add(tbsCheck, 0);
  TToolButton* Sep = Add(tbsSeparator, 100);
  TToolButton* B = Add(tbsCheck, 200);
  TToolButton* C = Add(tbsCheck, 300);
  TToolButton* First = Add(tbsButton, 0);  // placed by where it stands: before the others
  for (TToolButton* G : {B, C}) G->SetGrouped(true);
  EXPECT_EQ(First->Index(), 0);
  const Integer Top = 2;  // below the top edge
  struct TCase {
    TToolButton* Button;
    TRect Expected;
  };
  // Buttons are 23 wide and the separator 8, so the left edges run 0, 23, 46, 54 and 77.
  const TCase Cases[] = {{First, {0, Top, 23, Top + 22}},
                         {A, {23, Top, 46, Top + 22}},
                         {Sep, {46, Top, 54, Top + 22}},
                         {B, {54, Top, 77, Top + 22}},
                         {C, {77, Top, 100, Top + 22}}};
  for (const TCase& K : Cases) EXPECT_EQ(K.Button->BoundsRect(), K.Expected) << K.Button->Index();
  // Narrower than its buttons, the bar wraps them onto the next row.
  Bar->SetAlign(alNone);  // a top-aligned bar keeps the form's width
  Bar->SetWidth(60);
  // First, A and the separator fill 54 of the 60 pixels. B would reach 77, so it starts the next
  // row, one button height of 22 lower.
  EXPECT_EQ(B->BoundsRect(), TRect(0, Top + 22, 23, Top + 44));
  Bar->SetAlign(alTop);
  F->Show();
  Pump();
  Strings Log;
  for (TToolButton* T : {A, B, C})
    T->OnClick = TNotifyEvent([&Log, T](TObject*) { Log.push_back(std::to_string(T->Index())); });
  auto Click = [&](TToolButton* T) {
    InjectClick(mbLeft, At(T, {10, 10}));
    Pump();
  };
  Click(A);
  Click(B);
  Click(C);
  EXPECT_TRUE(A->Down());
  EXPECT_FALSE(B->Down()) << "grouped buttons let each other up";
  EXPECT_TRUE(C->Down());
  Click(C);
  EXPECT_TRUE(C->Down()) << "the last of a group stays down without AllowAllUp";
  Click(A);
  EXPECT_FALSE(A->Down()) << "an ungrouped check button toggles";
  // The separator takes an index too, which makes A 1, B 3 and C 4. The second click on C is
  // logged although C stays down.
  EXPECT_EQ(Log, (Strings{"1", "3", "4", "4", "1"}));
}

TEST_F(Bars, AToolButtonDropsDownItsMenuAndTheChoiceRuns) {
  auto* Bar = new TToolBar(F.get());
  Bar->SetParent(F.get());
  auto* Menu = new TPopupMenu(F.get());
  Strings Log;
  for (const char* Caption : {"&Left", "&Right"}) {
    auto* Item = new TMenuItem(F.get());
    Item->SetCaption(Caption);
    // Item is captured by value because the loop variable is gone by the time the handler runs.
    // Log is captured by reference so that the entries reach the test.
    Item->OnClick = TNotifyEvent([&Log, Item](TObject*) { Log.push_back(Item->Caption()); });
    Menu->Items()->Add(Item);
  }
  auto* Button = new TToolButton(F.get());
  Button->SetStyle(tbsDropDown);
  Button->SetDropdownMenu(Menu);
  Button->SetParent(Bar);
  Button->OnClick = TNotifyEvent([&](TObject*) { Log.push_back("button"); });
  F->Show();
  Pump();
  EXPECT_EQ(Button->Width(), 23 + 12);
  // The arrow opens the menu; the keys choose in it.
  Menu->OnPopup = TNotifyEvent([](TObject*) {
    // The keys are queued as the menu opens, so they are waiting when it starts to read input. The
    // first Down selects the first item, the second "&Right", and Return runs it.
    InjectKeyStroke(VK_DOWN);
    InjectKeyStroke(VK_DOWN);
    InjectKeyStroke(VK_RETURN);
  });
  // Four pixels from the right edge is inside the arrow's 12. The log shows that this does not
  // raise the button's own OnClick; the click at 5 does.
  InjectClick(mbLeft, At(Button, {Button->Width() - 4, 10}));
  Pump();
  InjectClick(mbLeft, At(Button, {5, 10}));
  Pump();
  EXPECT_EQ(Log, (Strings{"&Right", "button"}));
}

TEST_F(Bars, SpeedButtonsOfAGroupStayDownOneAtATime) {
  auto* P = Put<TPanel>(0, 0, 200, 40);
  auto* A = Put<TSpeedButton>(0, 0, 23, 22, P);
  auto* B = Put<TSpeedButton>(30, 0, 23, 22, P);
  auto* Lone = Put<TSpeedButton>(60, 0, 23, 22, P);
  auto* Other = Put<TSpeedButton>(0, 0, 23, 22, F.get());  // same group, another parent
  for (TSpeedButton* S : {A, B, Other}) S->SetGroupIndex(1);
  Integer Clicks = 0;
  // Other is left out, as it is put down in code and not by a click.
  for (TSpeedButton* S : {A, B, Lone}) S->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  F->Show();
  Pump();
  Other->SetDown(true);
  InjectClick(mbLeft, Centre(A));
  Pump();
  EXPECT_TRUE(A->Down());
  InjectClick(mbLeft, Centre(B));
  Pump();
  EXPECT_TRUE(B->Down());
  EXPECT_FALSE(A->Down());
  EXPECT_TRUE(Other->Down()) << "groups are per parent";
  InjectClick(mbLeft, Centre(B));
  Pump();
  EXPECT_TRUE(B->Down()) << "the group keeps one down";
  // Set on one button of the group, this reaches the others, and a click may then let up the last
  // one that is down.
  B->SetAllowAllUp(true);
  EXPECT_TRUE(A->AllowAllUp()) << "the group shares AllowAllUp";
  InjectClick(mbLeft, Centre(B));
  Pump();
  EXPECT_FALSE(B->Down());
  InjectClick(mbLeft, Centre(Lone));
  Pump();
  EXPECT_FALSE(Lone->Down()) << "a button without a group springs back";
  // One click on A, three on B and one on Lone. The click on B that changed nothing still counts.
  EXPECT_EQ(Clicks, 5);
  // A press that leaves the button before the release is no click.
  InjectMouseDown(mbLeft, Centre(Lone));
  InjectMouseMove(At(F.get(), {300, 200}));
  InjectMouseUp(mbLeft, At(F.get(), {300, 200}));
  Pump();
  EXPECT_EQ(Clicks, 5);
}

TEST_F(Bars, BitmapButtonKindsGiveCaptionResultRoleAndGlyph) {
  struct TCase {
    TBitBtnKind Kind;
    const char* Caption;
    TModalResult Result;
    bool Default, Cancel;
  };
  const TCase Cases[] = {{bkOK, "OK", mrOk, true, false},
                         {bkCancel, "Cancel", mrCancel, false, true},
                         {bkYes, "&Yes", mrYes, true, false},
                         {bkNo, "&No", mrNo, false, true},
                         {bkRetry, "&Retry", mrRetry, false, false},
                         {bkClose, "&Close", mrNone, false, false}};
  for (const TCase& C : Cases) {
    auto* B = Put<TBitBtn>(10, 10, 75, 25);
    B->SetKind(C.Kind);
    EXPECT_EQ(B->Caption(), C.Caption) << C.Caption;
    EXPECT_EQ(B->ModalResult(), C.Result) << C.Caption;
    EXPECT_EQ(B->Default(), C.Default) << C.Caption;
    EXPECT_EQ(B->Cancel(), C.Cancel) << C.Caption;
    EXPECT_EQ(B->Kind(), C.Kind);
    // Stops the test here if there is no glyph, since the next line reads through the pointer.
    ASSERT_NE(BitBtnGlyph(C.Kind), nullptr);
    EXPECT_EQ(BitBtnGlyph(C.Kind)->Width(), 18);
    delete B;
  }
  // Changing what the kind decides makes the button a custom one, and only then is it written.
  auto* B = Put<TBitBtn>(10, 10, 75, 25);
  B->SetName("OKBtn");
  B->SetKind(bkOK);
  F->SetName("KindForm");
  TMemoryStream Bin;
  Bin.WriteComponent(F.get());
  // Writing leaves the position at the end, so the stream must be rewound before it is read back
  // as text.
  Bin.SetPosition(0);
  TStringStream Text;
  ObjectBinaryToText(&Bin, &Text);
  std::string Out = Text.DataString();
  // The kind stands for the result and the default role, so these are not written beside it.
  EXPECT_NE(Out.find("Kind = bkOK"), std::string::npos) << Out;
  EXPECT_EQ(Out.find("ModalResult"), std::string::npos) << Out;
  EXPECT_EQ(Out.find("Default = True"), std::string::npos) << Out;
  B->SetModalResult(mrAbort);
  EXPECT_EQ(B->Kind(), bkCustom);
  // A close button closes its form.
  auto* Close = Put<TBitBtn>(100, 10, 75, 25);
  Close->SetKind(bkClose);
  F->Show();
  Pump();
  Close->Click();
  EXPECT_FALSE(F->Visible());
}

TEST_F(Bars, RichEditsFormatRunsOfTextAndKeepThemInRichText) {
  auto* R = Put<TRichEdit>(10, 10, 300, 150);
  R->SetText("Hello brave world");
  R->SetSelStart(6);
  R->SetSelLength(5);
  R->SelAttributes()->SetStyle({fsBold});
  R->SelAttributes()->SetColor(clRed);
  R->SetSelStart(0);
  R->SetSelLength(17);
  // An attribute is consistent when the whole selection shares it. Bold covers one word of the
  // three and drops out, while the font name is the same throughout.
  EXPECT_FALSE(R->SelAttributes()->ConsistentAttributes().Contains(caBold));
  EXPECT_TRUE(R->SelAttributes()->ConsistentAttributes().Contains(caFace));
  struct TCase {
    Integer Pos;
    bool Bold;
    TColor Color;
  };
  // "brave" covers positions 6 to 10, so the cases test both of its ends and text on either side.
  const TCase Cases[] = {{0, false, clWindowText}, {6, true, clRed}, {10, true, clRed}, {11, false, clWindowText}};
  for (const TCase& C : Cases) {
    EXPECT_EQ(R->FormatAt(C.Pos).Style.Contains(fsBold), C.Bold) << C.Pos;
    EXPECT_EQ(R->FormatAt(C.Pos).Color, C.Color) << C.Pos;
  }
  // Typing inside the bold word takes its formatting; a formatting set with no selection is
  // what typing gives next.
  ShowAndFocus(R);
  R->SetSelStart(8);
  InjectText("x");
  Pump();
  EXPECT_EQ(R->Text(), "Hello brxave world");
  EXPECT_TRUE(R->FormatAt(8).Style.Contains(fsBold));
  R->SetSelStart(0);
  // With nothing selected, no existing text changes. The style waits for the typed "A", and the
  // "H" that moves to position 1 stays upright.
  R->SelAttributes()->SetStyle({fsItalic});
  InjectText("A");
  Pump();
  EXPECT_TRUE(R->FormatAt(0).Style.Contains(fsItalic));
  EXPECT_FALSE(R->FormatAt(1).Style.Contains(fsItalic));

  // Rich text keeps the runs; a second edit reads them back the same.
  AnsiString Rtf = R->RichText();
  EXPECT_EQ(Rtf.compare(0, 6, "{\\rtf1"), 0);
  auto* Copy = Put<TRichEdit>(10, 170, 300, 100);
  Copy->SetRichText(Rtf);
  EXPECT_EQ(Copy->Text(), R->Text());
  // Compares the formatting at each position, so a run that starts or ends one character off shows
  // up with its index.
  for (Integer I = 0; I < Integer(R->Text().size()); ++I) EXPECT_EQ(Copy->FormatAt(I), R->FormatAt(I)) << I;

  // Text from another writer: fonts, sizes, colours, escapes, Unicode and paragraphs.
  Copy->SetRichText(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl ;\\red0\\green0\\blue255;}"
      "\\f0\\fs20 plain \\b bold\\b0  \\f1\\cf1 blue\\par caf\\'e9 \\u8364? \\{x\\}}");
  EXPECT_EQ(Copy->Lines()->Count(), 2);
  // The space after a control word ends that word and is not text. After \b0 there are two spaces,
  // and the second is the one that stays.
  EXPECT_EQ(Copy->Lines()->Strings(0), "plain bold blue");
  EXPECT_EQ(Copy->Lines()->Strings(1), "caf\xC3\xA9 \xE2\x82\xAC {x}");
  EXPECT_EQ(Copy->FormatAt(0).Name, "Arial");
  // \fs counts half points, so 20 means size 10.
  EXPECT_EQ(Copy->FormatAt(0).Size, 10);
  EXPECT_TRUE(Copy->FormatAt(6).Style.Contains(fsBold));
  EXPECT_EQ(Copy->FormatAt(11).Name, "Courier New");
  // Colour 0 is the empty entry before the first semicolon, so \cf1 picks the blue one. "blue"
  // starts at 11, after "plain bold ".
  EXPECT_EQ(Copy->FormatAt(11).Color, clBlue);
}

TEST_F(Bars, RichEditsFindTextWithTheOptionsAsked) {
  auto* R = Put<TRichEdit>(10, 10, 300, 150);
  R->Lines()->Add("The cat sat.");
  R->Lines()->Add("Concatenate the CAT.");
  struct TCase {
    const char* What;
    Integer Start;
    TSearchTypes Options;
    Integer Found;
  };
  // The first line has 12 characters and its break counts one, so the second starts at 13.
  // "Concatenate" then holds "cat" at 16, and the word "CAT" stands at 29. Starting from 5 skips
  // the first match at 4.
  const TCase Cases[] = {
      {"cat", 0, {}, 4},
      {"cat", 5, {}, 16},             // inside "Concatenate" (a line break counts one)
      {"cat", 5, {stWholeWord}, 29},  // the word, in any case
      {"cat", 5, {stWholeWord, stMatchCase}, -1},
      {"CAT", 0, {stMatchCase}, 29},
      {"dog", 0, {}, -1},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(R->FindText(C.What, C.Start, -1, C.Options), C.Found) << C.What << " from " << C.Start;
  // Three characters from 0 cover just "The", and the first match starts at 4. The length of -1
  // used above searches to the end of the text.
  EXPECT_EQ(R->FindText("cat", 0, 3, {}), -1) << "the search keeps within its length";
  // Found positions are selection positions.
  R->SetSelStart(R->FindText("sat", 0, -1, {}));
  R->SetSelLength(3);
  EXPECT_EQ(R->SelText(), "sat");
}

}  // namespace
}  // namespace qw::test
