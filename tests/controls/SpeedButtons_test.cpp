// The speed button: group behaviour, the drop-down part, style and glyph bookkeeping, fading,
// streaming and its looks.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "base/Clock.h"
#include "base/Streams.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "controls/Startup.h"
#include "controls/SpeedButtons.h"
#include "controls/Utils.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "ui/ActnList.h"
#include "ui/ImgList.h"

namespace qw::test {
namespace {

// Adds two helpers to the form fixture: one places a button on the form, the other clicks on it
// through the form's window.
class XPSpeedButtons : public XPFormTest {
protected:
  TXPSpeedButton* Add(Integer Left) {
    // The form owns the button and frees it, so tests keep plain pointers.
    auto* B = new TXPSpeedButton(Form.get());
    B->SetParent(Form.get());
    B->SetLeft(Left);
    B->SetTop(10);
    return B;
  }
  void ClickOn(TControl* B, TPoint P = {5, 5}) {
    // The click goes to the form's window, so the point is moved from the button's coordinates to
    // the form's.
    InjectClick(mbLeft, Form->Handle(), {B->Left() + P.X, B->Top() + P.Y});
    Pump();
  }
};

/// A glyph of W x H opaque pixels of one colour (COLORREF order: red lowest).
std::unique_ptr<TAlphaBitmap> Glyph(Integer W, Integer H, COLORREF Colour) {
  // COLORREF keeps red in the lowest byte, the pixels keep blue there, so the two change places:
  // 0x0000FF, a red, becomes 0xFFFF0000 with full alpha.
  const DWORD Red = Colour & 0xFF, Green = (Colour >> 8) & 0xFF, Blue = (Colour >> 16) & 0xFF;
  std::vector<DWORD> Pixels(size_t(W * H), 0xFF000000 | (Red << 16) | (Green << 8) | Blue);
  // The pixels pass through the bitmap's own stream format, so the glyph is loaded by the regular
  // reader.
  TStringStream In(Compressed(AlphaContent(W, H, Pixels)));
  auto G = std::make_unique<TAlphaBitmap>();
  G->LoadFromStream(&In);
  return G;
}

TEST_F(XPSpeedButtons, TheSkinsHoldOneCellPerState) {
  std::unique_ptr<TXPSpeedButton> B(new TXPSpeedButton(nullptr));  // the constructor makes them
  ASSERT_TRUE(G_SPEEDBUTTON);
  EXPECT_EQ(G_SPEEDBUTTON->Width(), 20);
  // Six cells of 23 rows, one below the other.
  EXPECT_EQ(G_SPEEDBUTTON->Height(), 6 * 23);
  EXPECT_EQ(G_SPEEDBUTTON, ExtCtrlsSkin("XPSPEEDBTN"));
  // Alpha of a cell's pixels: a normal button shows no face, a hot one an opaque face.
  auto Alphas = [](TAlphaImage* I, Integer Cell, Integer H) {
    std::set<Byte> A;
    // The bits are stored bottom row first, hence Height - 1 - Y. Cell 1 of 23 rows covers rows 23
    // to 45 from the top.
    for (Integer Y = Cell * H; Y < (Cell + 1) * H; ++Y)
      for (Integer X = 0; X < I->Width(); ++X) A.insert(Byte(I->Bits()[(I->Height() - 1 - Y) * I->Width() + X] >> 24));
    return A;
  };
  // Comparing whole sets means that no pixel of the cell may have another alpha.
  EXPECT_EQ(Alphas(G_SPEEDBUTTON, cBtnStateNormal, 23), std::set<Byte>{0});
  EXPECT_EQ(Alphas(G_SPEEDBUTTON, cBtnStateHot, 23), std::set<Byte>{255});
  const struct {
    const char* Name;
    Integer Width, Height;
  } Sizes[] = {{"XPSPEEDSPLIT", 24, 138},  {"XPSPEEDDROPDOWN", 11, 138}, {"XPSPINBTNUP", 15, 64},
               {"XPSPINBTNRIGHT", 15, 64}, {"XPSPINGLYPHDOWN", 7, 24},   {"XPSPINGLYPHLEFT", 6, 28}};
  for (const auto& S : Sizes) {
    TAlphaImage* I = ExtCtrlsSkin(S.Name);
    ASSERT_TRUE(I) << S.Name;
    EXPECT_EQ(I->Width(), S.Width) << S.Name;
    EXPECT_EQ(I->Height(), S.Height) << S.Name;
  }
  // An unknown name gives null, not an empty image.
  EXPECT_FALSE(ExtCtrlsSkin("XPNOTHING"));
  ASSERT_TRUE(ExtCtrlsArrows());
  EXPECT_EQ(ExtCtrlsArrows()->Width(), 16);
  EXPECT_EQ(ExtCtrlsArrows()->Height(), 32);
}

TEST_F(XPSpeedButtons, GroupsKeepOneButtonDown) {
  TXPSpeedButton* A = Add(10);
  TXPSpeedButton* B = Add(40);
  A->SetGroupIndex(1);
  B->SetGroupIndex(1);
  auto* Actions = new TActionList(Form.get());
  auto* Act = new TAction(Form.get());
  Act->SetActionList(Actions);
  // Checked from the start, so that finding it unchecked at the end shows that bringing A up
  // reached its action.
  Act->SetChecked(true);
  A->SetAction(Act);
  int Clicks = 0;
  A->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  Form->Show();
  Pump();
  ClickOn(A);
  EXPECT_TRUE(A->Down());
  EXPECT_EQ(Clicks, 1);
  ClickOn(A);
  EXPECT_TRUE(A->Down()) << "stays down without AllowAllUp";
  ClickOn(B);
  EXPECT_TRUE(B->Down());
  EXPECT_FALSE(A->Down()) << "another of the group brings it up";
  EXPECT_FALSE(Act->Checked()) << "and unchecks its action";
  B->SetAllowAllUp(true);
  ClickOn(B);
  EXPECT_FALSE(B->Down()) << "comes up with AllowAllUp";
  // Group 0 is no group: neither the property nor a click can hold such a button down, and after
  // the click it is back in the up state.
  TXPSpeedButton* Alone = Add(70);
  Alone->SetDown(true);
  EXPECT_FALSE(Alone->Down()) << "no group, never down";
  ClickOn(Alone);
  EXPECT_FALSE(Alone->Down());
  EXPECT_EQ(Alone->ButtonState(), bsUp);
}

TEST_F(XPSpeedButtons, AnActionGivesItsGroupAndImage) {
  auto* Images = new TImageList(Form.get());
  TBitmap Square;
  Square.SetSize(16, 16);
  Square.Canvas()->Brush()->SetColor(clFuchsia);
  Square.Canvas()->FillRect({0, 0, 16, 16});
  Square.Canvas()->Brush()->SetColor(clBlue);
  Square.Canvas()->FillRect({2, 2, 14, 14});
  // Fuchsia becomes transparent. What remains is the blue square from 2 to 14, 12 x 12 = 144
  // pixels, the number counted in the picture below.
  Images->AddMasked(&Square, clFuchsia);
  auto* Actions = new TActionList(Form.get());
  Actions->SetImages(Images);
  auto* Act = new TAction(Form.get());
  Act->SetActionList(Actions);
  Act->SetImageIndex(0);
  Act->SetGroupIndex(2);
  TXPSpeedButton* B = Add(10);
  B->SetAction(Act);
  // The button had no group or glyph of its own, so both come from the action.
  EXPECT_EQ(B->GroupIndex(), 2);
  ASSERT_EQ(B->Glyph()->Width(), 16);
  EXPECT_EQ(B->Glyph()->Height(), 16);
  EXPECT_EQ(B->NumGlyphs(), 1);
  Form->Show();
  Pump();
  TWindowShot Shot(Form->Handle());
  EXPECT_EQ(Shot.Count(B, COLORREF(ColorToRGB(clBlue))), 144) << "the action's image";
  EXPECT_EQ(Shot.Count(B, COLORREF(ColorToRGB(clFuchsia))), 0) << "on a transparent ground";
}

TEST_F(XPSpeedButtons, TheActionLinkCarriesCheckedStateAndGroup) {
  auto* Act = new TAction(Form.get());
  Act->SetGroupIndex(1);
  TXPSpeedButton* B = Add(10);
  // Button and action start with the same group and both unchecked; the link passes on changes
  // only while they agree.
  B->SetGroupIndex(1);
  B->SetAllowAllUp(true);
  B->SetAction(Act);
  EXPECT_NE(dynamic_cast<TXPSpeedButtonActionLink*>(B->ActionLink()), nullptr) << "the button's own link";
  // Checked becomes Down while the two agree and the button may come up again.
  Act->SetChecked(true);
  EXPECT_TRUE(B->Down());
  Act->SetChecked(false);
  EXPECT_FALSE(B->Down());
  // Same group and same action as B, but without AllowAllUp, so the two buttons part ways when the
  // action is checked.
  TXPSpeedButton* Stuck = Add(40);
  Stuck->SetGroupIndex(1);
  Stuck->SetAction(Act);
  Act->SetChecked(true);
  EXPECT_FALSE(Stuck->Down()) << "a button that could not come up again does not follow";
  EXPECT_TRUE(B->Down());
  // Unchecked again, which leaves B up before the group changes are tried.
  Act->SetChecked(false);
  // The group follows while the two agree.
  Act->SetGroupIndex(3);
  EXPECT_EQ(B->GroupIndex(), 3);
  // Now the button says 5 and the action 3. They no longer agree, so the action's move to 4 does
  // not reach the button.
  B->SetGroupIndex(5);
  Act->SetGroupIndex(4);
  EXPECT_EQ(B->GroupIndex(), 5) << "a group changed on the button is its own";
  // Other controls keep their plain link (a window control's).
  TControl* Other = new TPanel(Form.get());
  Other->SetAction(Act);
  EXPECT_EQ(Other->ActionLink()->ClassType(), TWinControlActionLink::StaticClass());
}

TEST_F(XPSpeedButtons, TheDropDownPartOpensTheMenu) {
  TXPSpeedButton* B = Add(10);
  EXPECT_EQ(B->Width(), 24);
  B->SetStyle(xssDropDown);
  // The drop-down part adds 13 pixels to the 24 of the plain button, and they go again when the
  // style is set back.
  EXPECT_EQ(B->Width(), 37);
  auto* Menu = new TPopupMenu(Form.get());
  auto* Item = new TMenuItem(Menu);
  Item->SetCaption("Item");
  Menu->Items()->Add(Item);
  B->SetDropdownMenu(Menu);
  TPoint PoppedAt{-1, -1};
  Menu->OnPopup = TNotifyEvent([&](TObject*) { PoppedAt = Menu->PopupPoint(); });
  int Clicks = 0;
  B->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  Form->Show();
  Pump();
  // 30 pixels in is past the 24 of the main part, so the press lands on the drop-down part.
  InjectClick(mbLeft, Form->Handle(), {B->Left() + 30, B->Top() + 5});
  // Queued before the pump, because an open menu runs its own message loop: the key must already
  // be waiting to close it, or the pump would not return.
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_EQ(PoppedAt, B->ClientToScreen({0, B->Height()})) << "below the button";
  // Opening the menu does not count as a click on the button.
  EXPECT_EQ(Clicks, 0);
  EXPECT_FALSE(B->DropDownPushed());
  ClickOn(B);
  EXPECT_EQ(Clicks, 1) << "the main part clicks";
  B->SetStyle(xssButton);
  EXPECT_EQ(B->Width(), 24);
  // The menu is freed while the button still refers to it; the button must drop its pointer.
  delete Menu;
  EXPECT_EQ(B->DropdownMenu(), nullptr) << "a freed menu is forgotten";
}

TEST_F(XPSpeedButtons, GlyphWidthSetsTheImageCount) {
  TXPSpeedButton B(nullptr);
  // The count is the width divided by the height: 64 / 16 = 4 and 48 / 16 = 3, while 40 / 16 = 2.5
  // comes out as 3.
  struct {
    Integer W, H, NumGlyphs;
  } const Cases[] = {{64, 16, 4}, {48, 16, 3}, {40, 16, 3}, {16, 16, 1}};
  for (const auto& C : Cases) {
    auto G = Glyph(C.W, C.H, 0x00FF00);
    B.SetGlyph(G.get());
    EXPECT_EQ(B.NumGlyphs(), C.NumGlyphs) << C.W << "x" << C.H;
  }
  // Values outside the range are cut to the nearest limit: 9 images become 4, and a margin of -5
  // becomes -1.
  B.SetNumGlyphs(9);
  EXPECT_EQ(B.NumGlyphs(), 4);
  B.SetMargin(-5);
  EXPECT_EQ(B.Margin(), -1);
}

TEST_F(XPSpeedButtons, FadingRepaintsEightTimes) {
  TManualClockScope Clock;
  TXPSpeedButton* B = Add(10);
  B->SetKind(xskFading);
  B->SetCaption("Fade");
  Form->Show();
  Pump();
  // This signature marks an enter message as synthesized. Ten fade intervals then pass without a
  // step.
  B->Perform(CM_MOUSEENTER, CMouseMsgSignature, 0);
  Clock->Advance(200);
  Pump();
  EXPECT_EQ(B->FadeStep(), 0) << "a synthesized enter does not fade";
  B->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(B->FadeDirection(), 1);
  // A step takes 20 ms. The loop runs two ticks past the eighth to show that the count stays at 8.
  for (int Step = 1; Step <= 10; ++Step) {
    Clock->Advance(20);
    Pump();
    EXPECT_EQ(B->FadeStep(), std::min(Step, 8)) << Step;
  }
  B->Perform(CM_MOUSELEAVE, 0, 0);
  // Leaving starts a fade of its own in direction 2, counted from 0 again.
  EXPECT_EQ(B->FadeDirection(), 2);
  EXPECT_EQ(B->FadeStep(), 0);
}

TEST_F(XPSpeedButtons, StreamsItsProperties) {
  TXPSpeedButton* B = Add(10);
  B->SetName("Tool");
  B->SetCaption("&Run");
  B->SetGroupIndex(3);
  B->SetAllowAllUp(true);
  // Set after the group, since a button without a group refuses to go down.
  B->SetDown(true);
  B->SetFlat(true);
  B->SetKind(xskFading);
  B->SetLayout(blGlyphTop);
  B->SetMargin(2);
  // 32 x 16 holds two square images, which the copy must report as NumGlyphs 2.
  auto G = Glyph(32, 16, 0x0000FF);
  B->SetGlyph(G.get());
  TStringStream S("");
  S.WriteComponent(B);
  // Back to the start, or the read would begin behind the written button.
  S.SetPosition(0);
  TXPSpeedButton Copy(nullptr);
  S.ReadComponent(&Copy);
  EXPECT_EQ(Copy.Caption(), "&Run");
  EXPECT_EQ(Copy.GroupIndex(), 3);
  // When the stream gives Down, the group is still 0 and would refuse it, so the value has to
  // survive until the group has been read.
  EXPECT_TRUE(Copy.Down()) << "Down is read before GroupIndex";
  EXPECT_TRUE(Copy.Flat());
  EXPECT_EQ(Copy.Kind(), xskFading);
  EXPECT_EQ(Copy.Layout(), blGlyphTop);
  EXPECT_EQ(Copy.Margin(), 2);
  EXPECT_EQ(Copy.Glyph()->Width(), 32);
  EXPECT_EQ(Copy.NumGlyphs(), 2);
  EXPECT_TRUE(Copy.Transparent());
}

TEST_F(XPSpeedButtons, GalleryInBothLooks) {
  for (bool Themed : {false, true}) {
    NewForm(Themed, Themed ? "Speed buttons (themed)" : "Speed buttons (classic)");
    Form->SetHeight(120);
    auto G = Glyph(16, 16, 0x00A000);
    const char* Names[] = {"Normal", "Hot", "Pressed", "Down", "Disabled", "Drop"};
    Integer X = 10;
    for (const char* Name : Names) {
      TXPSpeedButton* B = Add(X);
      B->SetName(Name);
      B->SetGlyph(G.get());
      B->SetWidth(40);
      B->SetHeight(28);
      // Only this button needs a group: without one, SetDown(true) below would have no effect.
      B->SetGroupIndex(std::string_view(Name) == "Down" ? 1 : 0);
      X += 50;
    }
    auto Find = [&](const char* Name) { return static_cast<TXPSpeedButton*>(Form->FindComponent(Name)); };
    Find("Down")->SetDown(true);
    Find("Disabled")->SetEnabled(false);
    // The style goes first because changing it changes the width, which the next line then fixes.
    Find("Drop")->SetStyle(xssDropDown);
    Find("Drop")->SetWidth(55);
    auto* Captioned = Add(10);
    Captioned->SetName("Captioned");
    Captioned->SetTop(50);
    Captioned->SetBounds(10, 50, 90, 26);
    Captioned->SetCaption("Caption");
    Captioned->SetFlat(true);
    Form->Show();
    Pump();
    // The synthesized enter makes the button hot without moving the pointer.
    Find("Hot")->Perform(CM_MOUSEENTER, CMouseMsgSignature, 0);
    // The point travels in one number, x in the low 16 bits and y in the high ones. The press
    // stays open while the picture is taken.
    Find("Pressed")->Perform(WM_LBUTTONDOWN, MK_LBUTTON, 5 | (5 << 16));
    Pump();
    SaveGallery("controls-speedbuttons");
    TWindowShot Shot(Form->Handle());
    ASSERT_TRUE(Shot.Valid());
    auto Sys = [](TColor C) { return COLORREF(ColorToRGB(C)); };
    // The glyph has 16 x 16 = 256 pixels; up to 8 may be missing.
    EXPECT_GE(Shot.Count(Find("Normal"), 0x00A000), 256 - 8) << "the glyph";
    EXPECT_EQ(Shot.Count(Find("Disabled"), 0x00A000), 0) << "a disabled glyph is grey";
    EXPECT_GT(Shot.Count(Find("Drop"), Sys(clBtnText)), 8) << "the drop-down arrow";
    EXPECT_GT(Shot.Count(Captioned, Sys(clBtnText), 150), 15) << "the caption";
    if (Themed) {
      // COLORREF values read blue, green, red from the left: 0xB99D7F is red 7F, green 9D, blue
      // B9.
      EXPECT_EQ(Shot.At(Find("Hot"), {0, 10}), COLORREF(0xB99D7F)) << "the hot face's border";
      EXPECT_EQ(Shot.At(Find("Pressed"), {3, 3}), COLORREF(0xE3CBB9)) << "the pressed face";
      EXPECT_EQ(Shot.At(Find("Normal"), {3, 3}), COLORREF(0xFFF6EF)) << "a button that is not flat shows its face";
      EXPECT_EQ(Shot.At(Find("Down"), {3, 3}), COLORREF(0xF0E2D8)) << "the checked face";
      EXPECT_EQ(Shot.At(Captioned, {3, 3}), Sys(clBtnFace)) << "no face when flat and normal";
    } else {
      // The dither mixes in the highlight colour across the face, so far more such pixels appear
      // than the edges alone would give.
      EXPECT_GT(Shot.Count(Find("Down"), Sys(clBtnHighlight)), 100) << "the dither of a button that stays down";
      // The corner pixel belongs to the edge, which is drawn differently when the button is
      // pressed in.
      EXPECT_NE(Shot.At(Find("Pressed"), {0, 0}), Shot.At(Find("Normal"), {0, 0})) << "sunken";
    }
    // Ends the press begun above before the next look gets its new form.
    Find("Pressed")->Perform(WM_LBUTTONUP, 0, 5 | (5 << 16));
  }
}

}  // namespace
}  // namespace qw::test
