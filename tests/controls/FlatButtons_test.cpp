// The flat buttons (states, Down, colours, the bitmap or image chosen, the disabled grey), the
// scroll box with its hover buttons, and the panel with its caption tab.
#include <gtest/gtest.h>

#include <memory>

#include "base/Clock.h"
#include "platform/Input.h"
#include "controls/Startup.h"
#include "controls/FlatButtons.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

// Sets properties or injects mouse input, then reads back the button's state, its chosen bitmap or
// the pixels of the window. The button helper leaves the form hidden, so tests that need the mouse
// or a picture show it and pump first. Injected input takes effect when messages are pumped, which
// is why a Pump stands between an injection and the check on it. The scroll box tests reuse this
// fixture and add a clock moved by hand, so that their timer ticks depend on the test and not on
// real time.
class XPButton : public XPFormControlTest<Initialize_XPButton> {
protected:
  TXPButton* Button() {
    auto* B = new TXPButton(F.get());
    B->SetParent(F.get());
    B->SetBounds(10, 10, 80, 24);
    B->SetCaption("Go");
    return B;
  }
  // Returns the bitmap it was given, so that filling and passing on fit in one expression. The
  // caller still owns it.
  static TBitmap* Solid(TBitmap* B, TColor C, Integer Size = 8) {
    // The size must come first, as a new bitmap has no pixels to fill.
    B->SetSize(Size, Size);
    B->Canvas()->Brush()->SetColor(C);
    B->Canvas()->FillRect({0, 0, Size, Size});
    return B;
  }
};

TEST_F(XPButton, TheStateFollowsTheMouseAndAMenuDroppedOverridesIt) {
  auto* B = Button();
  F->Show();
  Pump();
  InjectMouseMove(Centre(B));
  Pump();
  EXPECT_EQ(B->State(), xbsHot);
  InjectMouseDown(mbLeft, Centre(B));
  Pump();
  EXPECT_EQ(B->State(), xbsPressed);
  InjectMouseUp(mbLeft, Centre(B));
  Pump();
  EXPECT_EQ(B->State(), xbsHot);
  B->SetMenuDropped(true);
  EXPECT_EQ(B->State(), xbsMenuDropped);
  // This call must leave no trace: once the menu closes the state is xbsHot, because the pointer
  // still stands on the button, and not the xbsNone set here.
  B->SetState(xbsNone);
  EXPECT_EQ(B->State(), xbsMenuDropped) << "kept while the menu is dropped";
  B->SetMenuDropped(false);
  EXPECT_EQ(B->State(), xbsHot) << "back to what the mouse says";
}

TEST_F(XPButton, AClickSetsTheFormsModalResult) {
  auto* B = Button();
  B->SetModalResult(mrOk);
  int Clicks = 0;
  B->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  F->Show();
  Pump();
  InjectClick(mbLeft, Centre(B));
  Pump();
  EXPECT_EQ(Clicks, 1);
  // The form was shown with Show, so the result is merely stored on it and the form stays open for
  // the Enter check below.
  EXPECT_EQ(F->ModalResult(), mrOk);
  B->SetDefault(true);
  EXPECT_TRUE(B->Active());
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(Clicks, 2) << "the default button answers Enter";
}

TEST_F(XPButton, FrameColoursAreTheFaceLightenedAndDarkened) {
  auto* B = Button();
  SetFrameButtonColors(B);
  const Integer Face = ColorToRGB(clBtnFace);
  // Adds N to each colour channel by itself and holds it within 0 to 255. Without the clamp a
  // channel of 240 shifted by 20 would become 260 and spill into the next one.
  auto Shift = [](Integer C, Integer N) {
    auto Ch = [&](Integer S) { return std::clamp<Integer>(((C >> S) & 0xFF) + N, 0, 255) << S; };
    return TColor(Ch(0) | Ch(8) | Ch(16));
  };
  EXPECT_EQ(B->Font()->Color(), cl3DDkShadow);
  EXPECT_EQ(B->FrameColor(), Shift(Face, -30));
  EXPECT_EQ(B->Color(), Shift(Face, 10));
  EXPECT_EQ(B->HotColor(), Shift(Face, 20));
  EXPECT_EQ(B->HotFrameColor(), Shift(Face, -45));
  EXPECT_EQ(B->DownColor(), clBtnFace);
  EXPECT_EQ(B->PressedColor(), clBtnFace);
}

TEST_F(XPButton, TheBitmapFollowsTheStateAndTheColourOfTheFace) {
  auto* B = Button();
  TBitmap Plain, Hot, Dark, Light;
  B->SetBitmap(Solid(&Plain, clRed));
  B->SetHotBitmap(Solid(&Hot, clGreen));
  B->SetDarkBitmap(Solid(&Dark, clBlue));
  B->SetLightBitmap(Solid(&Light, clYellow));
  // The sum of the three channels picks the bitmap: dark below 150, light above 600, and the plain
  // one from 150 to 600 inclusive. The first face, 0x808080, sums to 384. Wanted points at the
  // button's own bitmap objects, since the check compares addresses and not pictures.
  struct {
    TColor Face;
    TXPButtonState State;
    TBitmap* Wanted;
  } const Cases[] = {
      {TColor(0x808080), xbsNone, B->Bitmap()},      {TColor(0x808080), xbsHot, B->HotBitmap()},
      {TColor(0x202020), xbsNone, B->DarkBitmap()},   // red + green + blue 96
      {TColor(0x323232), xbsNone, B->Bitmap()},       // exactly 150: neither dark nor light
      {TColor(0xC8C8C8), xbsNone, B->Bitmap()},       // exactly 600
      {TColor(0xF0F0F0), xbsNone, B->LightBitmap()},  // 720
  };
  for (const auto& C : Cases) {
    B->SetColor(C.Face);
    B->SetState(C.State);
    EXPECT_EQ(B->CurrentBitmap(), C.Wanted) << std::hex << C.Face << " " << int(C.State);
  }
}

TEST_F(XPButton, ADisabledGlyphIsGreyedAndItsCaptionEmbossed) {
  // The greys are kept light: black becomes 150 and pure red 169, while white stays white.
  struct {
    Byte R, G, B, Grey;
  } const Cases[] = {{0, 0, 0, 150}, {255, 255, 255, 255}, {255, 0, 0, 169}, {100, 100, 100, 175}};
  for (const auto& C : Cases) EXPECT_EQ(XPDisabledGrey(C.R, C.G, C.B), C.Grey) << int(C.R) << "," << int(C.G);
  auto* B = Button();
  // Without a caption no letter can add grey pixels to the count below.
  B->SetCaption("");
  TBitmap G;
  G.SetSize(8, 8);
  G.Canvas()->Brush()->SetColor(clFuchsia);
  G.Canvas()->FillRect({0, 0, 8, 8});
  G.Canvas()->Brush()->SetColor(clRed);
  // A red square of 4 by 4 inside the fuchsia ground, which gives exactly the 16 grey pixels
  // expected later.
  G.Canvas()->FillRect({2, 2, 6, 6});
  B->SetBitmap(&G);
  B->SetEnabled(false);
  F->Show();
  Pump();
  TWindowShot S(F->Handle());
  const COLORREF Grey = RGB(XPDisabledGrey(255, 0, 0), XPDisabledGrey(255, 0, 0), XPDisabledGrey(255, 0, 0));
  EXPECT_EQ(S.Count(B, Grey), 16);
  EXPECT_EQ(S.Count(B, RGB(255, 0, 255)), 0) << "the transparent colour stays out";
}

TEST_F(XPButton, RemovingTheImageListLeavesTheButtonWithout) {
  auto* B = new TXPButtonEx(F.get());
  auto* Images = new TCustomImageList(F.get(), 8, 8);
  TBitmap Cell;
  Images->AddMasked(Solid(&Cell, clRed), clNone);
  B->SetImages(Images);
  B->SetBitmapIndex(0);
  EXPECT_EQ(B->CurrentIndex(), 0);
  B->SetBitmapIndex(3);
  // The list holds a single image, so 0 is its one valid index and 3 is reported as -1.
  EXPECT_EQ(B->CurrentIndex(), -1) << "an index outside the list";
  // The button still points at the list here, so it has to drop that pointer when the list dies or
  // its next use would reach freed memory.
  delete Images;
  EXPECT_EQ(B->Images(), nullptr);
}

TEST_F(XPButton, TheGraphicButtonShowsItsPress) {
  auto* G = new TXPGraphicButton(F.get());
  G->SetParent(F.get());
  G->SetBounds(10, 50, 40, 20);
  F->Show();
  Pump();
  InjectMouseDown(mbLeft, Centre(G));
  Pump();
  EXPECT_TRUE(G->Pressed());
  InjectMouseUp(mbLeft, Centre(G));
  Pump();
  EXPECT_FALSE(G->Pressed());
}

// ---- The scroll box

class XPScrollBox : public XPButton {
protected:
  // Puts a panel of the given height into a box 100 high, so 50 fits and 300 runs past the bottom.
  // It shows the form and pumps before returning, so the buttons have settled when the test looks.
  // A second call adds another box to the same form.
  TXPScrollBox* Box(Integer ContentBottom) {
    auto* S = new TXPScrollBox(F.get());
    S->SetParent(F.get());
    S->SetBounds(20, 20, 200, 100);
    auto* Content = new TPanel(F.get());
    Content->SetParent(S);
    Content->SetBounds(0, 0, 150, ContentBottom);
    F->Show();
    Pump();
    return S;
  }
  // Time moves when a test calls Advance, so the number of ticks does not hang on the machine's
  // speed.
  TManualClockScope Clock;
};

TEST_F(XPScrollBox, ButtonsShowOnlyWhereTheContentsGoOn) {
  TXPScrollBox* Fits = Box(50);
  EXPECT_FALSE(Fits->DownButton()->Visible());
  EXPECT_FALSE(Fits->UpButton()->Visible());
  TXPScrollBox* Long = Box(300);
  ASSERT_TRUE(Long->DownButton()->Visible());
  EXPECT_EQ(Long->DownButton()->Parent(), F.get()) << "over the box, on its parent";
  EXPECT_EQ(Long->DownButton()->Height(), 11);
  Long->SetLeft(40);
  EXPECT_EQ(Long->DownButton()->Left(), 40 + Long->ClientRect().Left) << "a move takes the buttons along";
  Long->SetEnableScrollButtons(false);
  EXPECT_FALSE(Long->DownButton()->Visible());
}

TEST_F(XPScrollBox, RestingOnAButtonScrollsAStepPerTick) {
  TXPScrollBox* S = Box(300);
  S->SetScrollDelta(5);
  int Scrolled = 0;
  // Entering the button starts the timer and leaving it stops it; no press is involved.
  S->DownButton()->Perform(CM_MOUSEENTER, 0, 0);
  ASSERT_TRUE(S->Timer()->Enabled());
  for (int I = 0; I < 3; ++I) {
    Clock->Advance(20);
    Pump();
  }
  // Position goes below zero as the box scrolls down, so it is negated to give a distance. With a
  // step of 5, at least 10 means that two of the three advances must have ticked.
  Scrolled = -S->Position();
  EXPECT_GE(Scrolled, 10);
  EXPECT_EQ(S->Controls(0)->Top(), -Scrolled);
  EXPECT_TRUE(S->UpButton()->Visible()) << "scrolled down, the up button shows";
  S->DownButton()->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(S->Timer()->Enabled());
  S->Reset();
  EXPECT_EQ(S->Position(), 0);
  EXPECT_FALSE(S->UpButton()->Visible());
  EXPECT_EQ(S->Controls(0)->Top(), -Scrolled) << "Reset leaves the contents where they are";
}

TEST_F(XPScrollBox, ADelayOfZeroStopsTheTicks) {
  TXPScrollBox* S = Box(300);
  S->SetScrollDelay(0);
  S->DownButton()->Perform(CM_MOUSEENTER, 0, 0);
  // A full second passes while the pointer rests on the button, and still nothing moves.
  Clock->Advance(1000);
  Pump();
  EXPECT_EQ(S->Position(), 0);
}

// ---- The tab panel

TEST_F(XPButton, TheCaptionTabIsWhereTheCaptionSits) {
  auto* P = new TXPPanel(F.get());
  P->SetParent(F.get());
  P->SetBounds(10, 10, 200, 120);
  P->SetCaption("Tools");
  F->Show();
  Pump();
  // The width must be measured in the panel's font, because the points below are worked out from
  // it.
  P->Canvas()->SetFont(P->Font());
  const Integer W = P->Canvas()->TextWidth("Tools");
  // The points follow the measured width W, so the cases hold for any font. In a panel of 200 by
  // 120, cpBottom is hit at y 112, cpLeft at x 195 and cpRight at x 5: a left caption thus sits at
  // the right edge and the other way round. For these two the text runs along y, so W moves the
  // point down and not across.
  struct {
    TCaptionPos Pos;
    bool Tab;
    TPoint In, Out;
  } const Cases[] = {
      {cpTop, true, {W / 2 + 13, 8}, {W + 40, 8}},         {cpTop, false, {4, 4}, {W + 10, 4}},
      {cpBottom, true, {W / 2 + 13, 112}, {W + 40, 112}},  {cpLeft, true, {195, W / 2 + 13}, {10, W / 2 + 13}},
      {cpRight, true, {5, W / 2 + 13}, {100, W / 2 + 13}},
  };
  for (const auto& C : Cases) {
    P->SetCaptionPos(C.Pos);
    P->SetShowTab(C.Tab);
    EXPECT_TRUE(P->IsPointOnCaptionText(C.In.X, C.In.Y)) << int(C.Pos) << C.Tab;
    EXPECT_FALSE(P->IsPointOnCaptionText(C.Out.X, C.Out.Y)) << int(C.Pos) << C.Tab;
  }
  TCustomImageList* Ends = P->TabImages(false);
  EXPECT_EQ(Ends->Count(), 4);
  // The images are 7 wide here and twice that when TabImages is asked with true.
  EXPECT_EQ(Ends->Width(), 7);
  EXPECT_EQ(P->TabImages(true)->Width(), 14);
}

}  // namespace
}  // namespace qw::test
