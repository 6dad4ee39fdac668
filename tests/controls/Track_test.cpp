// The track bar: its value rules and geometry, stepping by wheel, keys and pages, turning, the
// tick marks drawn and the tooltip's place.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "base/FormStreams.h"
#include "base/Streams.h"
#include "platform/Input.h"
#include "controls/Startup.h"
#include "controls/Track.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"

namespace qw::test {
namespace {

class XPTrack : public XPFormControlTest<Initialize_XPTrack> {
protected:
  void SetUp() override {
    XPFormControlTest::SetUp();
    T = new TXPTrackBar(F.get());
    T->SetParent(F.get());
    T->SetBounds(10, 10, 150, 45);
  }
  /// The tick columns drawn below the track (pixels of the tick colour in the row just under it).
  std::vector<Integer> TickColumns() {
    F->Show();
    Pump();
    TWindowShot S(F->Handle());
    std::vector<Integer> Columns;
    // Five pixels below the track the row crosses the tick marks but not the track, so each
    // matching pixel is one tick's column.
    const Integer Y = T->TrackRect().Bottom + 5;
    for (Integer X = 0; X < T->Width(); ++X)
      if (S.At(T, {X, Y}) == SysRGB(clBtnText)) Columns.push_back(X);
    return Columns;
  }
  /// Shows the form and presses the middle of the thumb; the screen point pressed.
  TPoint PressOnTheThumb() {
    // The mouse button is still down on return, so the caller can go on with a drag and has to
    // release it.
    F->Show();
    Pump();
    const TRect Thumb = T->ThumbRect();
    const TPoint Start = At(T, {(Thumb.Left + Thumb.Right) / 2, (Thumb.Top + Thumb.Bottom) / 2});
    InjectMouseMove(Start);
    InjectMouseDown(mbLeft, Start);
    Pump();
    return Start;
  }
  TXPTrackBar* T = nullptr;
};

TEST_F(XPTrack, PositionIsRaisedToMinThenLoweredToMax) {
  int Changes = 0;
  T->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  T->SetPosition(20);
  EXPECT_EQ(T->Position(), 10);
  EXPECT_EQ(Changes, 1);
  T->SetPosition(10);
  EXPECT_EQ(Changes, 1) << "no change, no event";
  // The position is 10 here. Raising it to Min 5 changes nothing, then Max 3 lowers it to 3;
  // because Max is applied last, it wins.
  T->SetMin(5);
  T->SetMax(3);
  EXPECT_EQ(T->Position(), 3) << "with Max below Min the position ends at Max";
}

TEST_F(XPTrack, AnEmptyRangePutsTheThumbAtTheStart) {
  T->SetMin(4);
  T->SetMax(4);
  // Max - Min, the divisor when a value is turned into a pixel, is 0 here, so the start of the
  // track is the answer for the one value there is.
  EXPECT_EQ(T->PixelOf(4), 0);
  for (Integer X : {0, 50, 149}) EXPECT_EQ(T->ValueAt(X), 4);
  EXPECT_EQ(T->ThumbRect().Left, T->TrackRect().Left);
}

TEST_F(XPTrack, PointsAndValuesMapThroughTheTrack) {
  // Track 136 long, thumb 9 wide in the classic look: 127 pixels for 0 .. 10.
  EXPECT_EQ(T->TrackLength(), 136);
  // 136 - 9 = 127 pixels are left for the thumb to travel.
  EXPECT_EQ(T->ThumbBreadth(), 9);
  EXPECT_EQ(T->PixelOf(5), 64) << "127 * 5 / 10 = 63.5, to the nearest";
  // 7 is the track's left edge and 4 half the thumb's 9, so x = 11 puts the thumb's middle at the
  // start and x = 138 at the end.
  EXPECT_EQ(T->ValueAt(7 + 4), 0);
  EXPECT_EQ(T->ValueAt(7 + 4 + 127), 10);
  EXPECT_EQ(T->TrackRect(), TRect(7, 3, 143, 18));
  T->SetTickMarks(tmBoth);
  EXPECT_EQ(T->TrackRect().Top, 14) << "room for ticks above";
}

TEST_F(XPTrack, TurningTheBarTurnsItsSizeButNotWhileItIsRead) {
  T->SetOrientation(trVertical);
  EXPECT_EQ(T->Width(), 45);
  EXPECT_EQ(T->Height(), 150);
  T->SetOrientation(trVertical);
  EXPECT_EQ(T->Width(), 45) << "the way it already lies: nothing turns";
  EXPECT_EQ(T->Height(), 150);
  TXPTrackBar Read(nullptr);
  // The text gives the size of a bar that already stands upright. Turning it again while reading
  // would make it 150 x 45.
  ReadFromText(&Read, "object Slider: TXPTrackBar\n  Width = 45\n  Height = 150\n  Orientation = trVertical\nend\n");
  EXPECT_EQ(Read.Orientation(), trVertical);
  EXPECT_EQ(Read.Width(), 45);
  EXPECT_EQ(Read.Height(), 150);
}

TEST_F(XPTrack, WheelKeysAndPagesStep) {
  // Max goes up first; otherwise a position of 50 would be lowered to the old maximum of 10.
  T->SetMax(100);
  T->SetPosition(50);
  T->SetPageSize(10);
  F->Show();
  T->SetFocus();
  Pump();
  T->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(T->Position(), 49) << "a notch up takes a line off";
  // The keys go in the low word and the wheel distance in the high one; Word(-120) keeps the sign
  // within 16 bits. 49 + 10 = 59.
  T->Perform(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, Word(-120)), 0);
  EXPECT_EQ(T->Position(), 59) << "with Shift a page";
  struct {
    int Key;
    Integer Position;
  } const Keys[] = {{VK_PRIOR, 49}, {VK_NEXT, 59}, {VK_RIGHT, 60}, {VK_UP, 59}, {VK_HOME, 0}, {VK_END, 100}};
  // The keys build on each other from 59: a page back to 49, a page on to 59, a line on to 60, a
  // line back to 59, then both ends.
  for (const auto& K : Keys) {
    InjectKeyStroke(K.Key);
    Pump();
    EXPECT_EQ(T->Position(), K.Position) << K.Key;
  }
  // A press on the track beside the thumb pages towards the press.
  T->SetPosition(50);
  // Read after SetPosition, because the thumb has moved. A press 20 pixels past it is still on the
  // track and adds one page, 50 + 10.
  const TRect Thumb = T->ThumbRect();
  InjectMouseMove(At(T, {Thumb.Right + 20, Thumb.Top + 5}));
  InjectMouseDown(mbLeft, At(T, {Thumb.Right + 20, Thumb.Top + 5}));
  Pump();
  EXPECT_EQ(T->Position(), 60);
  EXPECT_TRUE(T->PagingUp());
  InjectMouseUp(mbLeft, At(T, {Thumb.Right + 20, Thumb.Top + 5}));
  Pump();
  EXPECT_FALSE(T->PagingUp());
}

TEST_F(XPTrack, DraggingTheThumbFollowsTheMouse) {
  const TPoint Start = PressOnTheThumb();
  EXPECT_TRUE(T->Dragging());
  // Start is a screen point while At takes one inside the control, so its Y is converted back.
  InjectMouseMove(At(T, {7 + 4 + 127, Start.Y - T->ClientToScreen({0, 0}).Y}));
  Pump();
  EXPECT_EQ(T->Position(), 10);
  InjectMouseUp(mbLeft, At(T, {7 + 4 + 127, 10}));
  Pump();
  EXPECT_FALSE(T->Dragging());
}

TEST_F(XPTrack, AutomaticTicksStandAtEveryFrequencyStep) {
  constexpr Integer Lowest = std::numeric_limits<Integer>::min(), Highest = std::numeric_limits<Integer>::max();
  struct {
    Integer Min, Max, Frequency;
    size_t Ticks;
  } const Cases[] = {
      {0, 10, 1, 11},
      {0, 10, 5, 3},
      {0, 10, 6, 2},
      {0, 1, 1, 2},
      // More ticks than pixels: every pixel of the track's 127 has one, the ends included.
      {0, Highest, 1, 128},
      {Lowest, Highest, 1, 128},
      {Lowest, Highest, 1 << 30, 4},
  };
  // Ticks start at Min and stop before passing Max: 0..10 by 6 gives 0 and 6, and the full range
  // by 2^30 gives -2^31, -2^30, 0 and 2^30. That range spans 4294967295, more than an Integer
  // holds.
  for (const auto& C : Cases) {
    T->SetMin(C.Min);
    T->SetMax(C.Max);
    T->SetFrequency(C.Frequency);
    EXPECT_EQ(TickColumns().size(), C.Ticks) << C.Min << ".." << C.Max << "/" << C.Frequency;
  }
  T->SetTickStyle(tsManual);
  T->SetMin(0);
  T->SetMax(10);
  T->SetTick(3);
  T->SetTick(7);
  // Ticks() lists the ones that were set; the two at the ends are drawn without being in it.
  EXPECT_EQ(T->Ticks(), (std::vector<Integer>{3, 7}));
  EXPECT_EQ(TickColumns().size(), 4u) << "the two ends and the two set";
}

TEST_F(XPTrack, TheTooltipStandsBesideTheThumb) {
  T->SetPositionToolTip(ptLeft);  // above, on a bar that lies flat
  const TPoint Start = PressOnTheThumb();
  // The hint has a window only while the thumb is held, so its place is read before the release.
  ASSERT_TRUE(T->HintWindow()->HandleAllocated());
  TRect R;
  GetWindowRect(T->HintWindow()->Handle(), &R);
  EXPECT_EQ(R.Bottom, T->ClientToScreen({0, 0}).Y - 4 + 1) << "4 pixels above, the hint's border outside";
  InjectMouseUp(mbLeft, Start);
  Pump();
  EXPECT_FALSE(T->HintWindow()->HandleAllocated()) << "hidden after the drag";
}

}  // namespace
}  // namespace qw::test
