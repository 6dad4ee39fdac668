// The library's scroll bar: its range and page rules, geometry, the held press that repeats, the
// thumb drag, the keys, alignment, streaming and a picture of its looks.
#include <gtest/gtest.h>

#include <memory>

#include "base/Clock.h"
#include "base/Streams.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
#include "controls/Startup.h"
#include "controls/Scrolls.h"
#include "controls/ThemeParts.h"
#include "controls/Utils.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"

namespace qw::test {
namespace {

// Gives the tests a form with one 200 x 17 bar whose OnChange calls are counted in Changes and
// whose scroll codes are kept in Codes in the order they arrive, so Codes.back() is the latest.
class XPScrolls : public XPControlTest<Initialize_XPScrolls> {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(20, 20, 400, 300);
    // The form is the bar's owner and frees it, so no test deletes Bar.
    Bar = new TXPScrollBar(F.get());
    Bar->SetParent(F.get());
    Bar->SetBounds(10, 10, 200, 17);
    Bar->OnChange = TNotifyEvent([this](TObject*) { ++Changes; });
    Bar->OnScroll = TScrollEvent([this](TObject*, TScrollCode Code, Integer&) { Codes.push_back(Code); });
  }
  void TearDown() override {
    // The form goes first, and the bar with it, while the handlers' captured fixture and the base
    // class's set-up still stand. Bar dangles from here on.
    F.reset();
    XPControlTest::TearDown();
  }
  std::unique_ptr<TForm> F;
  TXPScrollBar* Bar = nullptr;
  int Changes = 0;
  std::vector<TScrollCode> Codes;
};

// The rows run on one bar, each starting from the state the row before left, so their order
// matters. Moving or dropping a row changes what the later ones should expect.
TEST_F(XPScrolls, RangeAndPageRules) {
  struct {
    const char* Name;
    void (*Do)(TCustomXPScrollBar*);
    // The state expected after the row's action. A page of 50 in 0..200 gives a last position of
    // 200 - 50 + 1 = 151; a page of 1000 is cut to the 201 values of the range, which gives 0.
    // Page changes leave Position at 100 even when MaxPosition falls below it.
    Integer Position, Min, Max, PageSize, MaxPosition;
    // OnChange calls during this row alone. Raising the maximum counts as one although the
    // position stays put, while refused ranges, page changes and a repeated position count none.
    int Changes;
  } const Cases[] = {
      {"the position set", [](TCustomXPScrollBar* B) { B->SetPosition(40); }, 40, 0, 100, 0, 100, 1},
      {"the same position again", [](TCustomXPScrollBar* B) { B->SetPosition(40); }, 40, 0, 100, 0, 100, 0},
      {"beyond the maximum", [](TCustomXPScrollBar* B) { B->SetPosition(500); }, 100, 0, 100, 0, 100, 1},
      {"the maximum alone changes", [](TCustomXPScrollBar* B) { B->SetMax(200); }, 100, 0, 200, 0, 200, 1},
      {"a minimum above the maximum", [](TCustomXPScrollBar* B) { B->SetMin(300); }, 100, 0, 200, 0, 200, 0},
      {"reversed parameters", [](TCustomXPScrollBar* B) { B->SetParams(5, 10, 9); }, 100, 0, 200, 0, 200, 0},
      {"a page", [](TCustomXPScrollBar* B) { B->SetPageSize(50); }, 100, 0, 200, 50, 151, 0},
      {"a page beyond the range", [](TCustomXPScrollBar* B) { B->SetPageSize(1000); }, 100, 0, 200, 201, 0, 0},
      {"a negative page", [](TCustomXPScrollBar* B) { B->SetPageSize(-4); }, 100, 0, 200, 0, 200, 0},
      {"the range moved", [](TCustomXPScrollBar* B) { B->SetParams(0, 50, 60); }, 50, 50, 60, 0, 60, 1},
  };
  for (const auto& C : Cases) {
    Changes = 0;
    C.Do(Bar);
    EXPECT_EQ(Bar->Position(), C.Position) << C.Name;
    EXPECT_EQ(Bar->Min(), C.Min) << C.Name;
    EXPECT_EQ(Bar->Max(), C.Max) << C.Name;
    EXPECT_EQ(Bar->PageSize(), C.PageSize) << C.Name;
    EXPECT_EQ(Bar->MaxPosition(), C.MaxPosition) << C.Name;
    EXPECT_EQ(Changes, C.Changes) << C.Name;
  }
}

TEST_F(XPScrolls, ABarWithoutAPageStopsAtItsMaximum) {
  // Without owner, parent or window, so the limits are shown to hold in the bar's own state.
  TXPScrollBar B(nullptr);
  EXPECT_EQ(B.MaxPosition(), 100);
  // 150 steps of one are 50 more than the range 0..100 can take; the surplus must leave the
  // position at 100.
  for (int I = 0; I < 150; ++I) B.DoScroll(scLineDown);
  EXPECT_EQ(B.Position(), 100);
  B.DoScroll(scBottom);
  EXPECT_EQ(B.Position(), 100);
  B.SetPosition(101);
  EXPECT_EQ(B.Position(), 100);
  B.SetPageSize(10);
  // The last page covers 91..100, ten values, so the bottom is 100 - 10 + 1 = 91 and no longer
  // 100.
  B.DoScroll(scBottom);
  EXPECT_EQ(B.Position(), 91) << "with a page the last page starts at Max - PageSize + 1";
}

TEST_F(XPScrolls, Geometry) {
  F->Show();
  Pump();
  Bar->SetKind(sbVertical);
  // Two square buttons 17 thick would need 34 pixels, more than the 30 there are, so they have to
  // share the length.
  Bar->SetBounds(10, 10, 17, 30);
  Pump();
  const TRect C = Bar->ClientRect();
  EXPECT_EQ(Bar->ButtonSize(), C.Height() / 2) << "a short bar halves its length between the buttons";
  Bar->SetBounds(10, 10, 17, 200);
  Pump();
  // T is the bar's thickness and L its length; the expectations below are built from these two,
  // not from fixed pixels.
  const Integer T = Bar->ClientRect().Width(), L = Bar->ClientRect().Height();
  EXPECT_EQ(Bar->ButtonSize(), T);
  EXPECT_EQ(Bar->ThumbRect().Height(), T) << "without a page the thumb is as long as the bar is thick";
  EXPECT_EQ(Bar->ThumbRect().Top, T);
  // The parameters are position, minimum and maximum, in that order.
  Bar->SetParams(100, 0, 100);
  EXPECT_EQ(Bar->ThumbRect().Bottom, L - T) << "at the maximum the thumb meets the end button";
  Bar->SetPageSize(51);
  // The range 0..100 has 101 values and the page covers 51 of them, so the thumb takes 51/101 of
  // the track between the buttons. With T = 17 and L = 200 that is 51 * 166 / 101 = 83.8, rounded
  // to 84.
  EXPECT_EQ(Bar->ThumbRect().Height(), XPMulDiv(51, L - 2 * T, 101));
  EXPECT_EQ(Bar->PartAt({T / 2, 2}), pseStartButton);
  EXPECT_EQ(Bar->PartAt({T / 2, L - 2}), pseEndButton);
  // The position is still 100, so the thumb lies against the end button and the start of the track
  // is free. The probes stand 2 pixels inside their parts.
  EXPECT_EQ(Bar->PartAt({T / 2, T + 2}), pseBeforeThumb);
  EXPECT_EQ(Bar->PartAt({T / 2, L - T - 2}), pseThumb);
  // Halves round away from zero: 15 / 2 = 7.5 becomes 8 and -7.5 becomes -8. A zero divisor yields
  // -1 instead of a division error.
  EXPECT_EQ(XPMulDiv(5, 3, 2), 8);
  EXPECT_EQ(XPMulDiv(-5, 3, 2), -8);
  EXPECT_EQ(XPMulDiv(1, 1, 0), -1);
}

TEST_F(XPScrolls, AHeldArrowRepeatsWhileThePointerIsOnIt) {
  // Time moves only through Advance, so the repeats can be checked to the millisecond.
  TManualClockScope Clock;
  F->Show();
  Pump();
  const TPoint End = At(Bar, {Bar->ClientRect().Width() - 3, 5});
  InjectMouseDown(mbLeft, End);
  Pump();
  EXPECT_EQ(Bar->Position(), 1) << "one step at the press";
  EXPECT_EQ(Bar->PressedPart(), pseEndButton);
  // One millisecond short of the first delay, to pin the limit from both sides.
  Clock->Advance(199);
  Pump();
  EXPECT_EQ(Bar->Position(), 1);
  Clock->Advance(1);
  Pump();
  EXPECT_EQ(Bar->Position(), 2) << "the next after 200 ms";
  // Two advances with a pump after each let both repeats be handled, from 2 to 4.
  Clock->Advance(30);
  Pump();
  Clock->Advance(30);
  Pump();
  EXPECT_EQ(Bar->Position(), 4) << "then every 30 ms";
  // The button stays held here; only the pointer leaves the arrow. The 300 ms that follow would be
  // enough for several repeats.
  InjectMouseMove(At(Bar, {Bar->ClientRect().Width() / 2, 5}));
  Pump();
  Clock->Advance(300);
  Pump();
  EXPECT_EQ(Bar->Position(), 4) << "off the arrow the repeats stop";
  // The clock is not advanced before the check, so the step to 5 comes from the return itself and
  // not from a timer.
  InjectMouseMove(End);
  Pump();
  EXPECT_EQ(Bar->Position(), 5) << "back on it, a step at once";
  InjectMouseUp(mbLeft, End);
  Pump();
  Clock->Advance(300);
  Pump();
  EXPECT_EQ(Bar->Position(), 5);
  EXPECT_EQ(Bar->PressedPart(), pseNone);
  EXPECT_EQ(Codes.back(), scEndScroll);
}

TEST_F(XPScrolls, TheThumbDragsAndReportsTrackAndPosition) {
  F->Show();
  Pump();
  const TRect Thumb = Bar->ThumbRect();
  // The thumb is gripped 2 pixels from its left edge, and the later targets are counted from this
  // point so that the grip's offset cancels out.
  const Integer Y = Thumb.Top + Thumb.Height() / 2, X0 = Thumb.Left + 2;
  InjectMouseDown(mbLeft, At(Bar, {X0, Y}));
  Pump();
  EXPECT_EQ(Bar->PressedPart(), pseThumb);
  // The distance the thumb can travel: the length less both buttons and the thumb. For 200 pixels
  // with 17-pixel parts it is 149, so half of it, 74, is position 49.7, which is why the check
  // allows 1 either way.
  const Integer Free = Bar->ClientRect().Width() - 2 * Bar->ButtonSize() - Bar->ThumbLength();
  InjectMouseMove(At(Bar, {X0 + Free / 2, Y}));
  Pump();
  EXPECT_NEAR(Bar->Position(), 50, 1);
  EXPECT_EQ(Codes.back(), scTrack);
  InjectMouseMove(At(Bar, {X0 + Free + 40, Y}));
  Pump();
  EXPECT_EQ(Bar->Position(), 100) << "dragged beyond the end: the maximum";
  InjectMouseUp(mbLeft, At(Bar, {X0 + Free + 40, Y}));
  Pump();
  ASSERT_GE(Codes.size(), 2u);
  // The release reports twice: first the final position, then the end of the scroll.
  EXPECT_EQ(Codes[Codes.size() - 2], scPosition);
  EXPECT_EQ(Codes.back(), scEndScroll);
}

TEST_F(XPScrolls, KeysStepTheSameWayWhateverTheKind) {
  F->Show();
  Bar->SetFocus();
  Pump();
  // The page sets where VK_END stops, 100 - 10 + 1 = 91; the large change sets the step of
  // VK_PRIOR and VK_NEXT.
  Bar->SetPageSize(10);
  Bar->SetLargeChange(10);
  Bar->SetPosition(50);
  // The rows continue from one another, starting at 50: 49, 48, 49, 50, 40, 50, 0, 91. VK_UP and
  // VK_DOWN move this horizontal bar just as VK_LEFT and VK_RIGHT do.
  struct {
    int Key;
    Integer Position;
  } const Cases[] = {{VK_LEFT, 49},  {VK_UP, 48},   {VK_RIGHT, 49}, {VK_DOWN, 50},
                     {VK_PRIOR, 40}, {VK_NEXT, 50}, {VK_HOME, 0},   {VK_END, 91}};
  for (auto C : Cases) {
    // Emptied so that the codes checked below belong to this key.
    Codes.clear();
    InjectKeyStroke(C.Key);
    Pump();
    EXPECT_EQ(Bar->Position(), C.Position) << C.Key;
    ASSERT_FALSE(Codes.empty());
    EXPECT_EQ(Codes.back(), scEndScroll) << "releasing a navigation key ends the scroll";
  }
}

TEST_F(XPScrolls, AlignmentTurnsTheBarAndItStreams) {
  TXPScrollBar B(nullptr);
  B.SetParent(F.get());
  B.SetAlign(alLeft);
  EXPECT_EQ(B.Kind(), sbVertical);
  B.SetAlign(alBottom);
  EXPECT_EQ(B.Kind(), sbHorizontal);
  // Taken off the form again before the bar is destroyed at the end of the test.
  B.SetParent(nullptr);
  Bar->SetName("Bar");
  Bar->SetKind(sbVertical);
  // These values differ from those of a new bar, so a property lost in the stream would show in
  // the copy.
  Bar->SetParams(30, 10, 90);
  Bar->SetPageSize(20);
  Bar->SetSmallChange(3);
  TStringStream S("");
  S.WriteComponent(Bar);
  // Writing leaves the stream at its end; reading has to start from the beginning.
  S.SetPosition(0);
  TXPScrollBar Copy(nullptr);
  S.ReadComponent(&Copy);
  EXPECT_EQ(Copy.Kind(), sbVertical);
  EXPECT_EQ(Copy.Min(), 10);
  EXPECT_EQ(Copy.Max(), 90);
  EXPECT_EQ(Copy.Position(), 30);
  EXPECT_EQ(Copy.PageSize(), 20);
  EXPECT_EQ(Copy.SmallChange(), 3);
}

TEST_F(XPScrolls, GalleryInBothLooks) {
  for (bool Themed : {false, true}) {
    // The look is chosen before the form and its bars are created.
    SetXPThemesEnabled(Themed);
    std::unique_ptr<TForm> G(new TForm(Application, 0));
    G->SetCaption(Themed ? "Scroll bars (themed)" : "Scroll bars (classic)");
    G->SetBounds(20, 20, 300, 200);
    auto Add = [&](const char* Name, TScrollBarKind Kind, TRect R) {
      auto* B = new TXPScrollBar(G.get());
      // The name is how the pixel checks find the bar again through FindComponent.
      B->SetName(Name);
      B->SetParent(G.get());
      B->SetKind(Kind);
      B->SetBounds(R.Left, R.Top, R.Width(), R.Height());
      B->SetPageSize(25);
      B->SetPosition(30);
      return B;
    };
    Add("Normal", sbHorizontal, Bounds(10, 10, 200, 17));
    Add("Disabled", sbHorizontal, Bounds(10, 40, 200, 17))->SetEnabled(false);
    auto* Pressed = Add("Pressed", sbHorizontal, Bounds(10, 70, 200, 17));
    auto* Vertical = Add("Vertical", sbVertical, Bounds(230, 10, 17, 140));
    Add("NoPage", sbHorizontal, Bounds(10, 100, 200, 17))->SetPageSize(0);
    G->Show();
    FormTest::Pump();
    const TRect Thumb = Pressed->ThumbRect();
    // The move is sent straight to the bar, which makes its start arrow hot while the injected
    // pointer goes to the thumb of another bar.
    Vertical->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    InjectMouseDown(mbLeft, Pressed->ClientToScreen({Thumb.Left + 3, 5}));
    FormTest::Pump();
    const std::string Png =
        std::string(QW_DOCS_IMAGES) + (Themed ? "/controls-scrollbars-themed.png" : "/controls-scrollbars-classic.png");
    // Saved while the button is still held, so the picture holds the pressed thumb.
    ASSERT_TRUE(SaveWindowToPNG(G->Handle(), Png));
    const TWindowShot Shot(G->Handle());
    auto Pixel = [&](const char* Name, TPoint P) { return Shot.At(static_cast<TControl*>(G->FindComponent(Name)), P); };
    auto Sys = SysRGB;
    auto* N = static_cast<TCustomXPScrollBar*>(G->FindComponent("Normal"));
    // Normal and Disabled have the same size, page and position, so these rectangles serve for
    // both.
    const TRect T = N->ThumbRect(), After = N->AfterThumbRect();
    const TPoint InTrack{(After.Left + After.Right) / 2, After.Top + After.Height() / 2};
    SCOPED_TRACE(Themed ? "themed" : "classic");
    if (Themed) {
      EXPECT_EQ(Pixel("Normal", InTrack), Sys(xp::cThemeTrack));
      EXPECT_EQ(Pixel("Normal", {T.Left, T.Top + T.Height() / 2}), Sys(xp::cThemeBorder)) << "the thumb's edge";
      EXPECT_EQ(Pixel("Pressed", {Thumb.Left, Thumb.Top + Thumb.Height() / 2}), Sys(xp::cThemePressedBorder));
      EXPECT_EQ(Pixel("Vertical", {0, 8}), Sys(xp::cThemeHotBorder)) << "the hot arrow";
      EXPECT_EQ(Pixel("Disabled", InTrack), Sys(xp::cThemeDisabledTrack));
      EXPECT_EQ(Pixel("Disabled", {T.Left + 3, T.Top + T.Height() / 2}), Sys(xp::cThemeDisabledTrack)) << "no thumb";
    } else {
      // Neighbouring pixels of the checkered track alternate between the two colours. Which comes
      // first depends on where the pattern starts, so either order is accepted.
      const COLORREF A = Pixel("Normal", InTrack), B = Pixel("Normal", InTrack + TPoint{1, 0});
      EXPECT_NE(A, B) << "the checkered track";
      EXPECT_TRUE((A == Sys(clBtnFace) && B == Sys(clBtnHighlight)) ||
                  (B == Sys(clBtnFace) && A == Sys(clBtnHighlight)));
      EXPECT_EQ(Pixel("Normal", {T.Left + T.Width() / 2, T.Top + T.Height() / 2}), Sys(clBtnFace)) << "the thumb";
      const TPoint Mid{T.Left + T.Width() / 2, T.Top + T.Height() / 2};
      // Two neighbours on a plain thumb would be equal; their difference shows the checkered track
      // where the thumb would stand.
      EXPECT_NE(Pixel("Disabled", Mid), Pixel("Disabled", Mid + TPoint{1, 0}))
          << "a disabled bar shows track, no thumb";
    }
    // Released before the form is destroyed, so the next look does not begin with a held button.
    InjectMouseUp(mbLeft, Pressed->ClientToScreen({Thumb.Left + 3, 5}));
    FormTest::Pump();
  }
}

}  // namespace
}  // namespace qw::test
