/*
 * Checks an animation in which rectangles fly to target points in 16 frames while growing more
 * opaque. The first test takes the arithmetic alone, FlyingStep and FlyingSchedule. The window
 * tests then hold each moving window against that same schedule and check that MoveRectangles
 * leaves no forms behind.
 */
#include "runtime/FlyingRectangles.h"

#include <gtest/gtest.h>

#include "support/FormTestKit.h"

namespace qw {
namespace {

TEST(FlyingRectangles, PiecesStepASixteenthOfTheWayAndGrowMoreOpaque) {
  // A step is the distance divided by 16, truncated: 100 / 16 gives 6, and 16 steps of 6 end at
  // 96. In the last row 160 / 16 = 10 and -32 / 16 = -2 divide evenly, so the piece arrives
  // exactly at (170, -12).
  const struct {
    TRect From;
    TPoint To;
    TPoint Step, End;
  } Cases[] = {
      {{0, 0, 10, 10}, {100, 0}, {6, 0}, {96, 0}},          // ends 4 pixels short
      {{200, 50, 210, 60}, {100, 50}, {-6, 0}, {104, 50}},  // truncated toward zero, not -7
      {{0, 0, 10, 10}, {15, -15}, {0, 0}, {0, 0}},          // less than a step: stays
      {{10, 20, 30, 40}, {10 + 160, 20 - 32}, {10, -2}, {170, -12}},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(FlyingStep(C.From, C.To), C.Step);
    const std::vector<TFlyingFrame> Frames = FlyingSchedule(C.From, C.To);
    ASSERT_EQ(Frames.size(), 16u);
    // The schedule leaves out the starting place: its first frame is already one step away.
    EXPECT_EQ(Frames.front(), (TFlyingFrame{{C.From.Left + C.Step.X, C.From.Top + C.Step.Y}, 45}));
    EXPECT_EQ(Frames.back(), (TFlyingFrame{C.End, 240}));
  }
}

struct FlyingWindowsTest : test::FormTest {};

TEST_F(FlyingWindowsTest, EachPieceIsAWindowThatMovesByTheSchedule) {
  const TRect From{40, 50, 90, 70};
  const TPoint To{300, 10};
  // The constructor alone puts the window up at From. Each Step call then takes it to the next
  // frame, so one call is due per entry.
  TMovingFormInfo Piece(From, To);
  EXPECT_EQ(Piece.Window()->BoundsRect(), From);
  EXPECT_TRUE(Piece.Window()->Visible());
  EXPECT_EQ(Piece.Window()->FormStyle(), fsStayOnTop);
  for (const TFlyingFrame& Frame : FlyingSchedule(From, To)) {
    Piece.Step();
    EXPECT_EQ(TPoint(Piece.Window()->Left(), Piece.Window()->Top()), Frame.TopLeft);
    EXPECT_EQ(Piece.Alpha(), Frame.Alpha);
    EXPECT_EQ(Piece.Window()->Width(), From.Width());
  }
}

TEST_F(FlyingWindowsTest, TheAnimationStartsAfterTheWindowsExistAndLeavesNothing) {
  // Counting from Before keeps forms that already exist out of the checks.
  const Integer Before = Screen->CustomFormCount();
  std::vector<Integer> FormsAtStart, Frames;
  MoveRectangles(
      {{0, 0, 20, 20}, {50, 50, 60, 60}}, {{100, 100}, {0, 0}},
      [&] { FormsAtStart.push_back(Screen->CustomFormCount() - Before); },
      [&](Integer Frame) { Frames.push_back(Frame); });
  // One entry means the start handler ran once; its value 2 means both windows were there by then.
  EXPECT_EQ(FormsAtStart, (std::vector<Integer>{2}));
  ASSERT_EQ(Frames.size(), 16u);
  // Frames are numbered from 1, so the sixteenth reports 16.
  EXPECT_EQ(Frames.back(), 16);
  EXPECT_EQ(Screen->CustomFormCount(), Before);

  // No pieces: the handler still runs and the frames still pass.
  FormsAtStart.clear();
  Frames.clear();
  MoveRectangles(
      {}, {}, [&] { FormsAtStart.push_back(Screen->CustomFormCount() - Before); },
      [&](Integer Frame) { Frames.push_back(Frame); });
  EXPECT_EQ(FormsAtStart, (std::vector<Integer>{0}));
  EXPECT_EQ(Frames.size(), 16u);
  MoveRectangles({{0, 0, 5, 5}}, {{1, 1}}, nullptr, [](Integer) {});  // without a handler
  EXPECT_EQ(Screen->CustomFormCount(), Before);
}

}  // namespace
}  // namespace qw
