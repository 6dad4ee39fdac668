// Gauges (arc geometry, measuring, clamping, scale numbers and their texts, draw modes) and the
// input instruments (clamping and snapping, value and position maps, drags, knob frames).
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>

#include "instruments/InstrumentGauges.h"
#include "instruments/InstrumentSliders.h"
#include "InstrumentTestKit.h"
#include "platform/Input.h"

namespace qw::test {
namespace {

// Scale angles are given counterclockwise from 3 o'clock, and the drawing angles are their
// negatives, so -90 points straight up. For 225 to 315 clockwise the end would be -315; a full
// turn is added to give 45, which keeps the end above the start.
TEST(GaugeGeometry, ArcsAndValueAngles) {
  struct {
    Integer Start, End;
    bool Clockwise;
    double S, E, AtMin, AtMid, AtMax;
  } Cases[] = {
      {135, 45, true, -135, -45, -135, -90, -45},       // defaults: 90 degrees over the top
      {225, 315, true, -225, 45, -225, -90, 45},        // 270 degrees through the top
      {225, 315, false, -315, -225, -225, -270, -315},  // 90 degrees through the bottom
      {45, 315, true, -45, 45, -45, 0, 45},             // through 3 o'clock
  };
  for (auto& C : Cases) {
    const TGaugeArc A = GaugeArc(C.Start, C.End, C.Clockwise);
    EXPECT_DOUBLE_EQ(A.S, C.S) << C.Start << " " << C.End;
    EXPECT_DOUBLE_EQ(A.E, C.E) << C.Start << " " << C.End;
    // The minimum sits at the start of a clockwise arc. In the counterclockwise case the arc spans
    // -315 to -225 and the minimum is at its upper end, -225, with rising values going down to
    // -315.
    EXPECT_DOUBLE_EQ(GaugeValueAngle(A, C.Clockwise, 0, 0, 100), C.AtMin);
    EXPECT_DOUBLE_EQ(GaugeValueAngle(A, C.Clockwise, 50, 0, 100), C.AtMid);
    EXPECT_DOUBLE_EQ(GaugeValueAngle(A, C.Clockwise, 100, 0, 100), C.AtMax);
  }
  // With minimum and maximum both 5 there is nothing to divide by, so the value 70 is ignored and
  // the start angle comes back.
  EXPECT_DOUBLE_EQ(GaugeValueAngle(GaugeArc(135, 45, true), true, 70, 5, 5), -135) << "an empty range";
  // Angles are compared modulo a full turn. The first arc spans -45 to 45 and contains 0; the
  // second spans -135 to -45 and does not, but it contains 270, which is the same as -90.
  EXPECT_TRUE(GaugeArcPasses(GaugeArc(45, 315, true), 0));
  EXPECT_FALSE(GaugeArcPasses(GaugeArc(135, 45, true), 0));
  EXPECT_TRUE(GaugeArcPasses(GaugeArc(135, 45, true), 270));
}

TEST(GaugeGeometry, NumberTexts) {
  // The fourth input differs from 25 by less than the text shows, so no trailing zeros or stray
  // decimals may appear.
  const std::pair<double, const char*> Cases[] = {{25, "25"}, {25.5, "25.5"}, {25.0000000001, "25"}, {-3, "-3"}};
  for (auto [V, Text] : Cases) EXPECT_EQ(GaugeNumberText(V), Text) << V;
}

class Gauges : public InstrumentTest {};

TEST_F(Gauges, MeasuringTakesTheArcThroughThreeOClock) {
  auto* G = Put<TInstrumentGauge>(nullptr, 0, 0, 10, 10);
  // Number texts would add their own width to the measured box, so they are hidden to leave the
  // arc and its ticks.
  G->Numbers()->SetVisible(false);
  const Integer TopOnly = G->Width();
  G->SetStartAngle(45);
  G->SetEndAngle(315);
  // The arc's rightmost point, radius + large ticks + their width out, decides the width.
  TRect B;
  TSinglePoint C;
  G->MeasureGauge(B, C);
  // The right-hand side is 223, so the box must end at 226 including the 2 + 1 taken off on the
  // left.
  EXPECT_EQ(B.Right - (2 + 1), 100 + 100 + 20 + 3) << "centre + radius + length + width";
  EXPECT_EQ(G->Width(), B.Width());
  // The ends of a quarter over the top lie 2 * sin 45, about 1.41 radii, apart. The quarter on the
  // right reaches just one radius from the centre.
  EXPECT_LT(G->Width(), TopOnly) << "a quarter on the right is narrower than one over the top";
}

TEST_F(Gauges, PositionStaysInRangeAndNumbersFollowTheDrawMode) {
  auto* G = Put<TInstrumentGauge>(nullptr, 0, 0, 10, 10);
  G->SetPosition(150);
  EXPECT_EQ(G->Position(), 100);
  G->SetMax(80);
  EXPECT_EQ(G->Position(), 80) << "lowering the maximum moves the needle";
  G->SetMax(100);
  G->SetPosition(30);
  G->Numbers()->SetStep(10);
  // In this mode the numbers stop at the position, here 30; in full mode they run to the maximum,
  // which gives 0 to 100 in 11 numbers.
  G->SetDrawMode(gdmPartial);
  EXPECT_EQ(G->ScaleNumbers().size(), 4u) << "0, 10, 20, 30";
  G->SetDrawMode(gdmFull);
  EXPECT_EQ(G->ScaleNumbers().size(), 11u);
  G->SetMin(3);
  EXPECT_EQ(G->ScaleNumbers().front().first, 10) << "the first multiple of the step not below the minimum";
  // The range from 3 to 100 in steps of 0.05 has 1940 intervals, which is over the limit.
  G->Numbers()->SetStep(0.05);
  EXPECT_TRUE(G->ScaleNumbers().empty()) << "more than 1000 intervals draw nothing";
  G->Numbers()->SetStep(10);
  // The handler gets the default text and may replace it or leave it. The last number is 100,
  // above 50, so its text changes.
  G->OnGetScaleLabel = TGetTextFloatEvent([](TObject*, AnsiString& Text, double V) { Text = V > 50 ? "hi" : Text; });
  EXPECT_EQ(G->ScaleNumbers().back().second, "hi");
}

TEST_F(Gauges, TheNeedlePointsAtThePosition) {
  auto* G = Put<TInstrumentGauge>(nullptr, 0, 0, 10, 10);
  G->SetBackgroundOptions({iboDrawBackground});
  G->Color();
  G->Needle()->SetLineWidth(3);
  // Half of the range lies in the middle of the default arc, at -90 degrees, which is straight up.
  G->SetPosition(50);
  auto Shot = NewBitmap32(G->Width(), G->Height());
  {
    // The scope ends before the pixels are read, so the drawing is finished by then.
    TGdiPlusScope Smooth;
    // Background first, as the needle belongs to the foreground and would be painted over the
    // other way round.
    G->PaintControlBackground(Shot.get(), 0, 0);
    G->PaintControlForeground(Shot.get(), 0, 0);
  }
  const TSinglePoint C = G->CentreAt(0, 0);
  // The default scale lies over the top with the centre below the control; the tip is inside.
  const TColor Above = PixelOf(Shot.get(), Integer(C.X), Integer(C.Y) - 100);
  // A point 40 pixels to the left at the same height shows that the red belongs to the needle and
  // not to the whole face.
  const TColor Beside = PixelOf(Shot.get(), Integer(C.X) - 40, Integer(C.Y) - 100);
  EXPECT_GT(Above & 0xFF, 0xC0u) << "red needle straight up";
  EXPECT_LT((Above >> 16) & 0xFF, 0x60u);
  EXPECT_NE(Beside, Above);
}

TEST_F(Gauges, AScaleFarFromZeroEndsWhereItsStepNoLongerCounts) {
  // Near 1e20 the doubles lie 16384 apart: adding a step of 1000 changes nothing.
  auto* G = Put<TInstrumentGauge>(nullptr, 0, 0, 10, 10);
  // The maximum goes first; the other order would pass through a range whose minimum is above its
  // maximum.
  G->SetMax(1e20 + 1e5);
  G->SetMin(1e20);
  // The range holds about 100 steps, well below the limit of 1000 intervals, so that limit does
  // not end these loops. A loop that keeps adding the step would stay at 1e20 for good.
  for (TInstrumentTicksFloat* T : {G->LargeTicks(), G->MediumTicks(), G->SmallTicks()}) T->SetStep(1000);
  G->Numbers()->SetStep(1000);
  EXPECT_EQ(G->ScaleNumbers().size(), 1u);
  // The tick loops run while painting, so the gauge is really drawn. The test passes by coming to
  // its end.
  ShowForm();
  G->Repaint();
  Pump();
}

TEST(SliderTexts, ScaleValuesRoundToSixDecimals) {
  const std::pair<double, const char*> Cases[] = {{50, "50"}, {2.5, "2.5"}, {1.0000001, "1"}, {0.1234567, "0.123457"}};
  for (auto [V, Text] : Cases) EXPECT_EQ(FormatScaleValue(V), Text) << V;
}

class Sliders : public InstrumentTest {};

TEST_F(Sliders, ClampingAndSnapping) {
  auto* T = Put<TInstrumentTrackBar>(nullptr, 10, 10, 19, 200);
  int Changes = 0;
  T->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  // The cases run on one bar in turn. Snapping takes the nearest multiple of the increment: 47 /
  // 10 rounds to 5 steps, 50, and 44 / 10 to 4 steps, 40. For 100 with steps of 30 it is 3 steps,
  // 90, which stays inside the range.
  struct {
    bool Discrete;
    double Increment, In, Out;
  } Cases[] = {{false, 1, 47.3, 47.3}, {true, 10, 47, 50},   {true, 10, 44, 40},
               {false, 1, -5, 0},      {false, 1, 500, 100}, {true, 30, 100, 90}};
  for (auto& C : Cases) {
    T->SetDiscrete(C.Discrete);
    T->SetValueIncrement(C.Increment);
    T->SetValue(C.In);
    EXPECT_DOUBLE_EQ(T->Value(), C.Out) << C.In;
  }
  const int Before = Changes;
  T->SetValue(T->Value());
  EXPECT_EQ(Changes, Before) << "no change, no event";
  // The maximum is still 100, so the range is inverted. Discrete steps of 30 are also still on
  // from the last case, and 5 is not snapped either.
  T->SetMinValue(200);
  T->SetValue(5);
  EXPECT_DOUBLE_EQ(T->Value(), 5) << "an inverted range clamps nothing";
}

TEST_F(Sliders, TrackBarMapsValuesToPositionsBothWays) {
  auto* T = Put<TInstrumentTrackBar>(nullptr, 10, 10, 19, 220);
  // Large handle: start margin 9, end margin 11; 200 pixels of travel.
  struct {
    bool Horizontal;
    double V, Pos;
  } Cases[] = {{false, 100, 9}, {false, 0, 209}, {false, 50, 109}, {true, 0, 9}, {true, 100, 209}, {true, 25, 59}};
  // Two pixels make one unit. A vertical bar has its maximum at the top, so 50 lies at 9 + (100 -
  // 50) * 2 = 109; a horizontal one counts from the left, so 25 lies at 9 + 25 * 2 = 59.
  for (auto& C : Cases) {
    T->SetHorizontal(C.Horizontal);
    // Automatic sizing is off before the bounds are set, so the length stays at the 220 pixels
    // that the positions assume: 220 - 9 - 11 = 200.
    T->SetAutoSize(false);
    if (C.Horizontal) T->SetBounds(10, 10, 220, 19);
    else T->SetBounds(10, 10, 19, 220);
    EXPECT_DOUBLE_EQ(T->ValueToPos(C.V), C.Pos) << C.Horizontal << " " << C.V;
    const Integer P = Integer(C.Pos);
    // The way back reads the coordinate along the track, x or y by orientation; the 5 across it
    // has no influence.
    EXPECT_NEAR(C.Horizontal ? T->GetPositionFromMouse(P, 5) : T->GetPositionFromMouse(5, P), C.V, 1e-9);
  }
  T->SetMaxValue(0);
  EXPECT_EQ(T->ValueToPos(0), 0) << "an empty range";
}

TEST_F(Sliders, NumbersOnOneSideMoveTheTrackLine) {
  auto* T = Put<TInstrumentTrackBar>(nullptr, 10, 10, 19, 200);
  T->SetAutoSize(false);
  T->SetBounds(10, 10, 60, 200);
  T->Numbers()->SetVisible(true);
  // Numbers on both sides leave the track in the middle, 60 / 2. With one side empty, the line
  // moves to that edge and keeps just the room for the ticks.
  EXPECT_EQ(T->TrackLine(), 30);
  T->TrackNumbers()->SetSides({isdLeftOrTop});
  EXPECT_EQ(T->TrackLine(), 60 - T->TickSpace());
  T->TrackNumbers()->SetSides({isdRightOrBottom});
  EXPECT_EQ(T->TrackLine(), T->TickSpace());
}

TEST_F(Sliders, DraggingUpRaisesAVerticalBarWithoutAJumpAtTheGrab) {
  auto* T = Put<TInstrumentTrackBar>(nullptr, 10, 10, 19, 220);
  T->SetAutoSize(false);
  T->SetBounds(10, 10, 19, 220);
  T->SetValue(50);
  ShowForm();
  std::vector<double> Seen;
  // Attached after the value is set, so that the list holds changes made by the mouse alone.
  T->OnChange = TNotifyEvent([&](TObject*) { Seen.push_back(T->Value()); });
  // The injected input takes screen coordinates. The grab is 8 pixels above the handle's middle,
  // and that offset is kept during the drag.
  const TPoint Grab = T->ClientToScreen({9, 101});  // beside the handle (at 109)
  InjectMouseDown(mbLeft, Grab);
  Pump();
  EXPECT_TRUE(Seen.empty()) << "the grab offset keeps the value";
  // At two pixels to a unit, 20 pixels up add 10, from 50 to 60. Releasing at the same point must
  // not raise a second change.
  InjectMouseMove({Grab.X, Grab.Y - 20});
  Pump();
  InjectMouseUp(mbLeft, {Grab.X, Grab.Y - 20});
  Pump();
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_NEAR(Seen[0], 60, 1e-9);
}

TEST_F(Sliders, ScalesFarFromZeroAreDrawnAndEnd) {
  auto* T = Put<TInstrumentTrackBar>(nullptr, 10, 10, 60, 220);
  auto* K = Put<TInstrumentKnob>(nullptr, 100, 10, 48, 48);
  // Both instruments draw their scales through the common base class, so the same settings are put
  // on each. There is nothing to compare afterwards: a scale loop that does not end would hang the
  // test in the repaint.
  for (TCustomInstrumentSlider* S : std::initializer_list<TCustomInstrumentSlider*>{T, K}) {
    S->SetMaxValue(1e20 + 1e5);
    S->SetMinValue(1e20);
    for (TInstrumentTicksFloat* Ticks : {S->LargeTicks(), S->MediumTicks(), S->SmallTicks()}) Ticks->SetStep(1000);
    S->Numbers()->SetStep(1000);
    S->Numbers()->SetVisible(true);
  }
  ShowForm();
  T->Repaint();
  K->Repaint();
  Pump();
}

TEST_F(Sliders, AKnobWithoutSensitivityKeepsItsValue) {
  auto* K = Put<TInstrumentKnob>(nullptr, 10, 10, 48, 48);
  K->SetValue(30);
  K->SetSensitivity(0);
  ShowForm();
  const TPoint Grab = K->ClientToScreen({24, 24});
  InjectMouseDown(mbLeft, Grab);
  Pump();
  // Tries a move without travel and one of 20 pixels. A division by the sensitivity would give no
  // number for the first and infinity for the second.
  for (Integer Dy : {0, -20}) {
    InjectMouseMove({Grab.X, Grab.Y + Dy});
    Pump();
    EXPECT_DOUBLE_EQ(K->Value(), 30) << Dy;
  }
  InjectMouseUp(mbLeft, Grab);
  Pump();
  // Values that are no numbers never become the value.
  K->SetValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_DOUBLE_EQ(K->Value(), 30);
  K->SetValue(std::numeric_limits<double>::infinity());
  EXPECT_DOUBLE_EQ(K->Value(), 100) << "clamped to the range";
  K->SetMinValue(200);  // an inverted range clamps nothing
  // Without clamping, nothing turns the infinity into a finite value, so it is refused and the 100
  // from before stays.
  K->SetValue(-std::numeric_limits<double>::infinity());
  EXPECT_DOUBLE_EQ(K->Value(), 100);
}

TEST_F(Sliders, KnobFramesAnglesAndSizeDefaults) {
  auto* K = Put<TInstrumentKnob>(nullptr, 10, 10, 48, 48);
  EXPECT_EQ(K->FrameIndex(), 0);
  K->SetValue(100);
  // The last of the 64 frames, index 63, belongs to the maximum. For 50 the product is 31.5, which
  // rounds to 32.
  EXPECT_EQ(K->FrameIndex(), K->FrameCount() - 1);
  K->SetValue(50);
  EXPECT_EQ(K->FrameIndex(), 32) << "Round(50 * 63 / 100)";
  // The scale covers 300 degrees from 120 on. The angle is not wrapped at 360, so it keeps growing
  // with the value.
  EXPECT_DOUBLE_EQ(K->NumberAngle(0), 120);
  EXPECT_DOUBLE_EQ(K->NumberAngle(100), 420);
  // One pixel of vertical travel is one unit with range 100 and sensitivity 100.
  EXPECT_DOUBLE_EQ(K->GetPositionFromMouse(0, 10) - K->GetPositionFromMouse(0, 11), 1);
  K->SetHandleSize(isSmall);
  EXPECT_EQ(K->Width(), 24) << "a default side follows the size";
  EXPECT_EQ(K->TickStartRadius(), 15);
  // After this the side no longer follows the handle size, so the change to medium below leaves it
  // at 60.
  K->SetSideLength(60);
  K->SetHandleSize(isMedium);
  EXPECT_EQ(K->Width(), 60) << "a side set by hand stays";
  K->SetStyle(iksX50B);
  EXPECT_EQ(K->FrameSide(), 52);
  K->SetMaxValue(0);
  EXPECT_EQ(K->FrameIndex(), 0) << "an empty range shows the first frame";
}

}  // namespace
}  // namespace qw::test
