// The library's buttons, check boxes and radio buttons: press tracking by mouse and Space, the
// default and cancel roles, the check cycles and radio groups, glyph cells and kinds, streaming,
// and a picture of their looks.
#include <gtest/gtest.h>

#include <memory>

#include "base/Streams.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
#include "controls/Startup.h"
#include "controls/AlphaImage.h"
#include "controls/PushButtons.h"
#include "controls/Utils.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"

namespace qw::test {
namespace {

// Each test fills an empty form through Put and shows it itself. Input is injected, so a test
// calls Pump before it looks at the result.
class WinXPButtons : public XPControlTest<Initialize_WinXPButtons> {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(20, 20, 400, 300);
  }
  void TearDown() override {
    // The form goes first, so that none of its buttons is alive while the base class tears down.
    F.reset();
    XPControlTest::TearDown();
  }
  // The form is owner and parent, so it deletes the control and the pointer is good only while F
  // lives. No size is set here; the control keeps the one it was made with.
  template <class T>
  T* Put(Integer L, Integer T0, const char* Caption) {
    auto* C = new T(F.get());
    C->SetParent(F.get());
    C->SetLeft(L);
    C->SetTop(T0);
    C->SetCaption(Caption);
    return C;
  }
  // The form is shown first, since a control in a hidden window cannot take the focus.
  void ShowAndFocus(TWinControl* C) {
    F->Show();
    C->SetFocus();
    Pump();
  }
  // Each pair is a key and whether it goes down. A key that the list leaves down stays down, so a
  // list should release what it presses.
  static void Keys(std::initializer_list<std::pair<int, bool>> Strokes) {
    for (auto [Key, Down] : Strokes) Down ? InjectKeyDown(Key) : InjectKeyUp(Key);
    Pump();
  }
  std::unique_ptr<TForm> F;
};

/// Pixels of a cell of a vertical strip whose colour is C (the section is stored bottom row first).
int CellPixels(TAlphaImage* Image, Integer Cell, Integer CellHeight, TColor C) {
  // A TColor holds blue, green, red from the top byte down, the image alpha, red, green, blue.
  // clRed, 0x0000FF, becomes 0xFFFF0000, so only fully opaque pixels can match.
  const DWORD Want = 0xFF000000u | (DWORD(C & 0xFF) << 16) | DWORD(C & 0xFF00) | DWORD((C >> 16) & 0xFF);
  int N = 0;
  // Y counts from the top of the strip: in one 156 high, the first row of cell 1 is Y = 13 and is
  // stored as row 156 - 1 - 13 = 142.
  for (Integer Y = Cell * CellHeight; Y < (Cell + 1) * CellHeight; ++Y)
    for (Integer X = 0; X < Image->Width(); ++X)
      N += Image->Bits()[(Image->Height() - 1 - Y) * Image->Width() + X] == Want;
  return N;
}

// The heights are cells times cell height: 5 cells of 23 for push buttons, 12 of 13 for check
// boxes, 8 of 13 for radio buttons. A state added to a strip changes these numbers.
TEST_F(WinXPButtons, TheSkinImagesHoldEveryStateInItsCell) {
  Put<TXPCheckBox>(10, 10, "x");  // a button's constructor makes them
  const struct {
    TAlphaImage* Image;
    Integer Width, Height;
  } Strips[] = {{GetPushButtonAlphaImage(), 20, 5 * 23},
                {GetCheckBoxAlphaImage(), 13, 12 * 13},
                {GetRadioButtonAlphaImage(), 13, 8 * 13}};
  for (const auto& S : Strips) {
    ASSERT_TRUE(S.Image);
    EXPECT_EQ(S.Image->Width(), S.Width);
    EXPECT_EQ(S.Image->Height(), S.Height);
  }
  // Check boxes: the unchecked cells show no mark, the checked ones do (cell = state - 15).
  TAlphaImage* Check = GetCheckBoxAlphaImage();
  EXPECT_EQ(CellPixels(Check, tbCheckBoxUncheckedNormal - 15, 13, xp::cThemeMark), 0);
  EXPECT_GT(CellPixels(Check, tbCheckBoxCheckedNormal - 15, 13, xp::cThemeMark), 0);
  EXPECT_GT(CellPixels(Check, tbCheckBoxMixedDisabled - 15, 13, xp::cThemeDisabledMark), 0);
}

// A click needs both halves on the same button: a press that arms it and a release that finds it
// still armed.
TEST_F(WinXPButtons, SpaceAndMouseClickOnceAndOnlyWhenReleasedOnTheButton) {
  auto* B = Put<TWinXPButton>(10, 10, "&Go");
  auto* Other = Put<TWinXPButton>(100, 10, "Other");
  int Clicks = 0;
  B->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  ShowAndFocus(B);
  struct {
    const char* Name;
    std::initializer_list<std::pair<int, bool>> Strokes;
    int Clicks;
  } const Cases[] = {
      {"Space pressed and released", {{VK_SPACE, true}, {VK_SPACE, false}}, 1},
      {"another key between", {{VK_SPACE, true}, {'A', true}, {'A', false}, {VK_SPACE, false}}, 0},
      {"a lone release", {{VK_SPACE, false}}, 0},
  };
  for (const auto& C : Cases) {
    Clicks = 0;
    // In the second case the A pressed while Space is down cancels the press, so the release of
    // Space has nothing left to finish.
    Keys(C.Strokes);
    EXPECT_EQ(Clicks, C.Clicks) << C.Name;
    EXPECT_FALSE(B->Pressed()) << C.Name;
  }
  // The Space press shows pressed; losing the focus ends it without a click.
  Clicks = 0;
  InjectKeyDown(VK_SPACE);
  Pump();
  EXPECT_TRUE(B->Pressed());
  EXPECT_TRUE(B->SuppressClick());
  Other->SetFocus();
  Pump();
  // The focus has moved, so this release goes to Other, which never saw the press; B must already
  // have let go of it.
  InjectKeyUp(VK_SPACE);
  Pump();
  EXPECT_FALSE(B->Pressed());
  EXPECT_EQ(Clicks, 0);
  // A click on the unfocused button focuses it and clicks; a press dragged off does not click.
  InjectClick(mbLeft, Centre(B));
  Pump();
  EXPECT_TRUE(B->Focused());
  EXPECT_EQ(Clicks, 1);
  InjectMouseDown(mbLeft, Centre(B));
  Pump();
  EXPECT_TRUE(B->Pressed());
  EXPECT_TRUE(B->MouseTracking());
  InjectMouseMove(At(B, {-20, -20}));
  Pump();
  EXPECT_FALSE(B->Pressed()) << "shown released while the pointer is off the button";
  // The point lies outside B, so the release ends the tracking without a click and the count stays
  // at 1.
  InjectMouseUp(mbLeft, At(B, {-20, -20}));
  Pump();
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(B->MouseTracking());
}

// A mouse press on B asks for the focus first. The edit takes it straight back, so neither the
// press nor the click may stand.
TEST_F(WinXPButtons, AClickIsLostWhenTheFocusCannotMove) {
  auto* Edit = Put<TEdit>(10, 50, "");
  auto* B = Put<TWinXPButton>(10, 10, "Go");
  int Clicks = 0;
  B->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  bool Refusing = false;
  // SetFocus inside OnExit can set off OnExit again; Refusing makes the inner call return at once
  // instead of recursing.
  Edit->OnExit = TNotifyEvent([&](TObject*) {
    if (Refusing) return;
    Refusing = true;
    Edit->SetFocus();
    Refusing = false;
  });
  ShowAndFocus(Edit);
  InjectClick(mbLeft, Centre(B));
  Pump();
  EXPECT_TRUE(Edit->Focused());
  EXPECT_EQ(Clicks, 0);
  EXPECT_FALSE(B->Pressed());
  // The handlers see this test's locals; the form outlives them.
  Edit->OnExit = TNotifyEvent();
  B->OnClick = TNotifyEvent();
}

// Default is what the program sets, ShowsDefault what the button shows at the moment. Ok and Apply
// have the property and Cancel does not, yet Cancel shows the frame while it has the focus.
TEST_F(WinXPButtons, DefaultAndCancelButtons) {
  auto* Edit = Put<TEdit>(10, 80, "");
  auto* Ok = Put<TWinXPButton>(10, 10, "OK");
  auto* Apply = Put<TWinXPButton>(100, 10, "Apply");
  auto* Cancel = Put<TWinXPButton>(190, 10, "Cancel");
  Ok->SetDefault(true);
  Apply->SetDefault(true);
  Ok->SetModalResult(mrOk);
  Cancel->SetCancel(true);
  Cancel->SetModalResult(mrCancel);
  AnsiString Log;
  // B is captured by value because the loop variable is gone by the time a click comes. Log is
  // captured by reference, so that all three handlers write into one record in the order of the
  // clicks.
  for (auto* B : {Ok, Apply, Cancel}) B->OnClick = TNotifyEvent([&, B](TObject*) { Log += B->Caption() + " "; });
  ShowAndFocus(Edit);
  // Another kind of control focused: every Default button shows the frame.
  EXPECT_TRUE(Ok->ShowsDefault());
  EXPECT_TRUE(Apply->ShowsDefault());
  EXPECT_FALSE(Cancel->ShowsDefault());
  // A focused button is the only default one.
  Apply->SetFocus();
  Pump();
  EXPECT_FALSE(Ok->ShowsDefault());
  EXPECT_TRUE(Apply->ShowsDefault());
  Cancel->SetFocus();
  Pump();
  EXPECT_TRUE(Cancel->ShowsDefault());
  EXPECT_FALSE(Ok->ShowsDefault());
  // With the focus back in the edit, Escape and Enter below reach the buttons through their roles
  // and not through the focus.
  Edit->SetFocus();
  Pump();
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Log, "Cancel ");
  EXPECT_EQ(F->ModalResult(), mrCancel);
  // A disabled default button does not answer Enter.
  Log.clear();
  Apply->SetEnabled(false);
  // Ok is the one enabled default button left, so Enter clicks it and its modal result replaces
  // mrCancel in the form.
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(Log, "OK ");
  EXPECT_EQ(F->ModalResult(), mrOk);
}

// With grayed allowed, the cycle is unchecked, grayed, checked. The log gets one letter per click:
// the three mouse clicks give g, c, u, then Space gives g and the accelerator c.
TEST_F(WinXPButtons, CheckBoxCyclesAndClicksOncePerChange) {
  auto* C = Put<TXPCheckBox>(10, 10, "&Wrap");
  C->SetAllowGrayed(true);
  AnsiString Log;
  // The state is the index into the string, so 0 is unchecked, 1 checked and 2 grayed; reordering
  // the enumeration would break the log.
  C->OnClick = TNotifyEvent([&](TObject*) { Log += AnsiString(1, "ucg"[C->State()]); });
  ShowAndFocus(C);
  for (int I = 0; I < 3; ++I) {
    InjectClick(mbLeft, Centre(C));
    Pump();
  }
  InjectKeyStroke(VK_SPACE);
  Pump();
  InjectKeyStroke('W', false, false, true);
  Pump();
  EXPECT_EQ(Log, "gcugc") << "clicks, Space and the accelerator each toggle once and click once";
  Log.clear();
  // The cycle above ended at checked, so this is a real change and clicks.
  C->SetState(cbUnchecked);
  C->SetChecked(true);
  C->SetChecked(true);
  EXPECT_EQ(Log, "uc") << "a program's change clicks once; no change, no click";
  // The options page's question.
  C->Perform(WM_XPVALUEMODIFIED, 2, 0);
  EXPECT_EQ(C->Perform(WM_XPVALUEMODIFIED, 1, 0), 0);
  C->SetState(cbGrayed);
  EXPECT_EQ(C->Perform(WM_XPVALUEMODIFIED, 1, 0), 1);
}

// A and B keep the same default group index and Other gets 1, so the click on B may uncheck A but
// must leave Other alone.
TEST_F(WinXPButtons, RadioButtonsCheckWithinTheirGroup) {
  auto* A = Put<TXPRadioButton>(10, 10, "A");
  auto* B = Put<TXPRadioButton>(10, 30, "B");
  auto* Other = Put<TXPRadioButton>(10, 50, "Other");
  Other->SetGroupIndex(1);
  int Clicks = 0;
  B->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  F->Show();
  Pump();
  Other->SetChecked(true);
  A->SetChecked(true);
  InjectClick(mbLeft, Centre(B));
  Pump();
  EXPECT_TRUE(B->Checked());
  EXPECT_FALSE(A->Checked());
  EXPECT_TRUE(Other->Checked()) << "another group index is another group";
  EXPECT_EQ(Clicks, 1);
  EXPECT_TRUE(B->TabStop());
  EXPECT_FALSE(A->TabStop()) << "only the checked button of a group is a tab stop";
  // Entering by the program checks; Space on a focused unchecked button checks it.
  A->SetFocus();
  Pump();
  EXPECT_TRUE(A->Checked());
  // The focus stays on A while no button of its group is checked, so the Space below has something
  // to do.
  A->SetChecked(false);
  InjectKeyStroke(VK_SPACE);
  Pump();
  EXPECT_TRUE(A->Checked());
  EXPECT_FALSE(B->Checked());
  // A new group index unchecks.
  A->SetGroupIndex(2);
  EXPECT_FALSE(A->Checked());
}

// The button has no owner, parent or window; glyph, margin and kind must work without them. It
// serves every case in turn, so each glyph has to replace the images of the one before.
TEST_F(WinXPButtons, GlyphCellsKindsAndMargins) {
  TXPBitBtn B(nullptr);
  // Cells are as wide as the glyph is high: 64 / 16 gives 4. 50 by 16 is three cells and 2 pixels
  // over, which counts as 4. An empty glyph reports 1 cell but leaves the image list empty.
  struct {
    Integer W, H, NumGlyphs;
  } const Cases[] = {{64, 16, 4}, {50, 16, 4}, {32, 16, 2}, {0, 0, 1}};
  for (auto C : Cases) {
    TBitmap G;
    G.SetSize(C.W, C.H);
    B.SetGlyph(&G);
    EXPECT_EQ(B.NumGlyphs(), C.NumGlyphs) << C.W << "x" << C.H;
    EXPECT_EQ(B.ImageList()->Count(), C.W ? C.NumGlyphs : 0) << C.W << "x" << C.H;
  }
  B.SetMargin(5);
  // A margin of -2 is refused without an exception and the old value stays.
  B.SetMargin(-2);
  EXPECT_EQ(B.Margin(), 5);
  B.SetKind(bkOK);
  EXPECT_EQ(B.Kind(), bkOK);
  EXPECT_EQ(B.Caption(), "OK");
  EXPECT_EQ(B.ModalResult(), mrOk);
  EXPECT_TRUE(B.Default());
  EXPECT_EQ(B.NumGlyphs(), 2);
  EXPECT_EQ(B.ImageList()->Count(), 2);
  B.SetModalResult(mrYes);
  EXPECT_EQ(B.Kind(), bkCustom) << "a changed result makes the button a custom one";
  B.SetKind(bkNo);
  EXPECT_TRUE(B.Cancel());
  TBitmap G;
  G.SetSize(16, 16);
  B.SetGlyph(&G);
  EXPECT_EQ(B.Kind(), bkCustom) << "so does a changed glyph";
}

// Each control is written to a stream of its own, which is then set back to its start and read
// into a new control of the same class.
TEST_F(WinXPButtons, StreamTheirProperties) {
  auto* Ok = Put<TXPBitBtn>(10, 10, "");
  Ok->SetName("Ok");
  Ok->SetKind(bkOK);
  Ok->SetLayout(blGlyphTop);
  auto* Check = Put<TXPCheckBox>(10, 50, "Check");
  Check->SetName("Check");
  Check->SetAllowGrayed(true);
  Check->SetState(cbGrayed);
  Check->SetAlignment(lrLeftJustify);
  auto* Button = Put<TWinXPButton>(10, 80, "Plain");
  Button->SetName("Plain");
  Button->SetStyle(xpbsOffice);
  Button->SetWordWrap(true);
  Button->SetHotColor(clRed);
  TStringStream S("");
  S.WriteComponent(Ok);
  // The byte in front is the length of the name, 0x0b for the 11 letters of ModalResult. It also
  // keeps the search for Glyph from hitting a longer name such as NumGlyphs.
  EXPECT_EQ(S.DataString().find("\x0bModalResult"), std::string::npos) << "a kind's role is not written";
  EXPECT_EQ(S.DataString().find("\x05Glyph"), std::string::npos);
  S.SetPosition(0);
  TXPBitBtn OkCopy(nullptr);
  S.ReadComponent(&OkCopy);
  EXPECT_EQ(OkCopy.Kind(), bkOK);
  // The result was not in the stream, so the copy can only have it from its kind.
  EXPECT_EQ(OkCopy.ModalResult(), mrOk);
  EXPECT_EQ(OkCopy.Layout(), blGlyphTop);
  TStringStream C("");
  C.WriteComponent(Check);
  C.SetPosition(0);
  int Clicks = 0;
  TXPCheckBox CheckCopy(nullptr);
  // The handler is in place before the read, so a click set off by the change from unchecked to
  // grayed would be counted.
  CheckCopy.OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  C.ReadComponent(&CheckCopy);
  EXPECT_EQ(CheckCopy.State(), cbGrayed);
  EXPECT_EQ(CheckCopy.Alignment(), lrLeftJustify);
  EXPECT_EQ(Clicks, 0) << "loading clicks nothing";
  TStringStream P("");
  P.WriteComponent(Button);
  EXPECT_EQ(P.DataString().find("\x10MultilineCaption"), std::string::npos) << "the second name is only read";
  P.SetPosition(0);
  TWinXPButton ButtonCopy(nullptr);
  P.ReadComponent(&ButtonCopy);
  EXPECT_EQ(ButtonCopy.Style(), xpbsOffice);
  EXPECT_TRUE(ButtonCopy.WordWrap());
  EXPECT_EQ(ButtonCopy.HotColor(), clRed);
}

/// The gallery: each control in its normal, hot, pressed, focused and disabled looks.
std::unique_ptr<TForm> ButtonGallery(bool Themed, void (*Pump)()) {
  // The look is switched before the form and its controls are made, so they are built in the look
  // they are pictured in.
  SetXPThemesEnabled(Themed);
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  F->SetCaption(Themed ? "Buttons (themed)" : "Buttons (classic)");
  F->SetBounds(20, 20, 430, 250);
  const char* Looks[] = {"Normal", "Hot", "Pressed", "Focused", "Disabled"};
  // The name is the prefix and the look, for example OfficeHot, and the test finds the controls by
  // it. Index 3 gets nothing here, because the focus can only be given once the form is shown.
  auto Look = [&](TWinXPCustomButtonControl* C, int I, const char* Prefix) {
    C->SetName(AnsiString(Prefix) + Looks[I]);
    C->SetCaption(Looks[I]);
    // The message takes the place of the real pointer, which could be over only one control; this
    // way every row has a hot one.
    if (I == 1) C->Perform(CM_MOUSEENTER, 0, 0);
    if (I == 2) C->SetPressed(true);
    if (I == 4) C->SetEnabled(false);
  };
  // A green square of 10 by 10 on the key colour: 100 green pixels when drawn whole, against which
  // the test asks for more than 50.
  TBitmap Glyph;
  Glyph.SetSize(16, 16);
  Glyph.Canvas()->Brush()->SetColor(clFuchsia);
  Glyph.Canvas()->FillRect({0, 0, 16, 16});
  Glyph.Canvas()->Brush()->SetColor(clGreen);
  Glyph.Canvas()->FillRect({3, 3, 13, 13});
  for (int I = 0; I < 5; ++I) {
    auto* B = new TWinXPButton(F.get());
    B->SetParent(F.get());
    B->SetBounds(10 + 80 * I, 10, 75, 25);
    Look(B, I, "TWinXPButton");
    auto* G = new TXPBitBtn(F.get());
    G->SetParent(F.get());
    G->SetBounds(10 + 80 * I, 45, 75, 30);
    G->SetGlyph(&Glyph);
    Look(G, I, "TXPBitBtn");
    auto* O = new TWinXPButton(F.get());
    O->SetParent(F.get());
    O->SetBounds(10 + 80 * I, 85, 75, 25);
    O->SetStyle(xpbsOffice);
    Look(O, I, "Office");
    auto* C = new TXPCheckBox(F.get());
    C->SetParent(F.get());
    C->SetBounds(10 + 80 * I, 125, 75, 17);
    C->SetAllowGrayed(true);
    C->SetState(I == 3 ? cbGrayed : cbChecked);
    Look(C, I, "TXPCheckBox");
    auto* U = new TXPCheckBox(F.get());
    U->SetParent(F.get());
    U->SetBounds(10 + 80 * I, 150, 75, 17);
    Look(U, I, "Unchecked");
    auto* R = new TXPRadioButton(F.get());
    R->SetParent(F.get());
    R->SetBounds(10 + 80 * I, 175, 75, 17);
    // Each radio button gets a group of its own; in a shared group, checking one would uncheck the
    // others and only the last would keep its dot.
    R->SetGroupIndex(I);
    R->SetChecked(true);
    Look(R, I, "TXPRadioButton");
  }
  F->Show();
  // Only one control can have the focus, so in the other rows the column called Focused is drawn
  // without it.
  static_cast<TWinControl*>(F->FindComponent("TWinXPButtonFocused"))->SetFocus();
  Pump();
  return F;
}

TEST_F(WinXPButtons, GalleryInBothLooks) {
  for (bool Themed : {false, true}) {
    std::unique_ptr<TForm> G = ButtonGallery(Themed, &FormTest::Pump);
    // The pictures go to the documentation's image folder, so a run replaces the ones there. They
    // are saved before the colour checks, so a failed check still leaves a picture to look at.
    const std::string Png =
        std::string(QW_DOCS_IMAGES) + (Themed ? "/controls-buttons-themed.png" : "/controls-buttons-classic.png");
    ASSERT_TRUE(SaveWindowToPNG(G->Handle(), Png));
    const TWindowShot Shot(G->Handle());
    ASSERT_TRUE(Shot.Valid());
    auto Find = [&](const char* Name) { return static_cast<TControl*>(G->FindComponent(Name)); };
    // Positions count from the control's own top left corner: {0, 12} is the left edge of a 25
    // pixel high button at half its height.
    auto Pixel = [&](const char* Name, TPoint P) { return Shot.At(Find(Name), P); };
    auto Count = [&](const char* Name, COLORREF Wanted, int Tolerance) {
      return Shot.Count(Find(Name), Wanted, Tolerance);
    };
    auto Sys = SysRGB;
    SCOPED_TRACE(Themed ? "themed" : "classic");
    EXPECT_GT(Count("TWinXPButtonNormal", Sys(clBtnText), 60), 8) << "the caption";
    EXPECT_EQ(Count("TXPBitBtnNormal", clFuchsia, 0), 0) << "the glyph's key colour is transparent";
    EXPECT_GT(Count("TXPBitBtnNormal", clGreen, 0), 50);
    EXPECT_EQ(Count("TXPBitBtnDisabled", clGreen, 0), 0) << "a disabled glyph is not in colour";
    EXPECT_GT(Count("OfficeHot", Sys(0xD2BDB6), 0), 200) << "the Office look's hot colour";
    EXPECT_EQ(Pixel("OfficeNormal", {0, 12}), Sys(clWindowFrame));
    if (Themed) {
      EXPECT_EQ(Pixel("TWinXPButtonNormal", {0, 12}), Sys(xp::cThemeBorder));
      EXPECT_EQ(Pixel("TWinXPButtonHot", {0, 12}), Sys(xp::cThemeHotBorder));
      EXPECT_EQ(Pixel("TWinXPButtonPressed", {0, 12}), Sys(xp::cThemePressedBorder));
      EXPECT_EQ(Pixel("TWinXPButtonDisabled", {0, 12}), Sys(xp::cThemeDisabledBorder));
      // {-1, 0} is on the form just left of the button, so the corner pixel must show what lies
      // behind the button.
      EXPECT_EQ(Pixel("TWinXPButtonNormal", {0, 0}), Pixel("TWinXPButtonNormal", {-1, 0})) << "round corners";
      EXPECT_GT(Count("TXPCheckBoxNormal", Sys(xp::cThemeMark), 0), 10) << "the check mark";
      EXPECT_EQ(Count("UncheckedNormal", Sys(xp::cThemeMark), 0), 0);
      EXPECT_GT(Count("TXPCheckBoxDisabled", Sys(xp::cThemeDisabledMark), 0), 10);
      EXPECT_GT(Count("TXPRadioButtonNormal", Sys(xp::cThemeMark), 0), 4) << "the dot";
      EXPECT_EQ(Pixel("TXPCheckBoxHot", {0, 8}), Sys(xp::cThemeHotBorder));
    } else {
      // The raised face: light at the top left, dark at the bottom right; pressed the other way.
      const TPoint TopLeft{1, 1}, BottomRight{73, 23};
      // The button is 75 by 25 with its last pixel at {74, 24}, so both points lie one pixel
      // inside the outer edge.
      EXPECT_EQ(Pixel("TWinXPButtonNormal", TopLeft), Sys(clBtnHighlight));
      EXPECT_NE(Pixel("TWinXPButtonNormal", BottomRight), Sys(clBtnHighlight));
      EXPECT_NE(Pixel("TWinXPButtonPressed", TopLeft), Sys(clBtnHighlight));
      EXPECT_GT(Count("TXPCheckBoxNormal", Sys(clWindowText), 0), 10) << "the check mark";
      EXPECT_GT(Count("TXPCheckBoxDisabled", Sys(clBtnFace), 0), 20) << "a disabled box is face-coloured";
    }
  }
}

}  // namespace
}  // namespace qw::test
