// The progress bar: its position rules, the chunk counts of the looks and turning it.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "controls/Startup.h"
#include "controls/Progress.h"
#include "controls/ThemeContainers.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"

namespace qw::test {
namespace {

// Each test gets a new bar of 150 by 17. The expected numbers rest on that size: a frame of 2
// pixels on each side leaves 146 for the chunks.
class XPProgress : public XPFormControlTest<Initialize_XPProgress> {
protected:
  void SetUp() override {
    XPFormControlTest::SetUp();
    F->SetBounds(20, 20, 300, 200);
    P = new TXPProgressBar(F.get());
    P->SetParent(F.get());
    P->SetBounds(10, 10, 150, 17);
  }
  void TearDown() override {
    // The sizes are set through a free function and not on the bar, so a test's values would
    // otherwise reach the tests after it.
    xp::SetThemeProgressSizes(-1, -1);
    XPFormControlTest::TearDown();
  }
  TXPProgressBar* P = nullptr;
};

TEST_F(XPProgress, PositionStaysInsideTheRangeUnlessBothEndsAreZero) {
  EXPECT_EQ(P->Step(), 10);
  P->SetPosition(95);
  // 95 + 10 passes the end and is cut to 100; the step of -150 then leads to -50 and is raised to
  // 0.
  P->StepIt();
  EXPECT_EQ(P->Position(), 100);
  P->StepBy(-150);
  EXPECT_EQ(P->Position(), 0);
  P->SetMax(0);
  P->SetPosition(42);
  EXPECT_EQ(P->Position(), 42) << "Min = Max = 0 leaves it alone";
  EXPECT_EQ(P->Layout().Count, 0);
  P->SetMin(10);
  P->SetMax(5);
  P->SetPosition(7);
  EXPECT_EQ(P->Position(), 5) << "with Max below Min every position ends at Max";
}

// A chunk and its gap take 11 pixels, and a begun chunk counts: position 50 covers 73 of the 146
// pixels, 73 / 11 is 6.6, so 7 chunks.
TEST_F(XPProgress, TheClassicChunksFollowThePosition) {
  struct {
    Integer Position, Chunks;
  } const Cases[] = {{0, 0}, {1, 1}, {50, 7}, {100, 14}};
  for (const auto& C : Cases) {
    P->SetPosition(C.Position);
    const auto L = P->Layout();
    EXPECT_EQ(L.Chunk, 9);
    EXPECT_EQ(L.Gap, 2);
    EXPECT_EQ(L.Count, C.Chunks) << C.Position;
  }
  F->Show();
  Pump();
  TWindowShot S(F->Handle());
  EXPECT_EQ(S.At(P, {3, 8}), SysRGB(clHighlight));
  EXPECT_EQ(S.At(P, {12, 8}), SysRGB(P->Color())) << "the gap after the first chunk";
  // The fourteenth chunk starts at 2 + 13 * 11 = 145 and the inside ends before 148, so 147 is its
  // last visible pixel.
  EXPECT_EQ(S.At(P, {147, 8}), SysRGB(clHighlight)) << "the last chunk is cut at the inner edge";
}

TEST_F(XPProgress, ARangeOfAllTheIntegersCountsTheChunksThatFit) {
  // 146 pixels inside the frame, chunks of 9 and gaps of 2: 14 chunks start inside the bar.
  P->SetMin(std::numeric_limits<Integer>::min());
  // Max - Min does not fit in an Integer here, so a count worked out in plain Integer arithmetic
  // would overflow.
  P->SetMax(std::numeric_limits<Integer>::max());
  struct {
    Integer Position, Chunks;
  } const Cases[] = {{std::numeric_limits<Integer>::min(), 0}, {0, 7}, {std::numeric_limits<Integer>::max(), 14}};
  for (const auto& C : Cases) {
    P->SetPosition(C.Position);
    EXPECT_EQ(P->Layout().Count, C.Chunks) << C.Position;
  }
  P->SetSmooth(true);
  F->Show();
  Pump();
  TWindowShot S(F->Handle());
  EXPECT_EQ(S.At(P, {147, 8}), SysRGB(clHighlight)) << "the smooth bar is full";
}

TEST_F(XPProgress, TheThemesChunkSizesCount) {
  SetXPThemesEnabled(true);
  P->SetPosition(50);
  xp::SetThemeProgressSizes(0, 0);
  EXPECT_EQ(P->Layout().Chunk, 10) << "a theme without sizes gets 10 and 2";
  EXPECT_EQ(P->Layout().Gap, 2);
  xp::SetThemeProgressSizes(1, 0);
  F->Show();
  Pump();
  TWindowShot S(F->Handle());
  // Half of the 146 pixels ends at 2 + 73 = 75, so 60 lies in the filled part and 90 beyond it.
  EXPECT_EQ(S.At(P, {60, 8}), SysRGB(xp::cThemeProgressChunk)) << "a continuous bar to the middle";
  EXPECT_NE(S.At(P, {90, 8}), SysRGB(xp::cThemeProgressChunk));
}

TEST_F(XPProgress, TurningTheBarExchangesItsSides) {
  P->SetOrientation(pbVertical);
  EXPECT_EQ(P->Width(), 17);
  EXPECT_EQ(P->Height(), 150);
  P->SetAlign(alTop);
  const TRect Aligned = P->BoundsRect();
  P->SetOrientation(pbHorizontal);
  EXPECT_EQ(P->Orientation(), pbHorizontal);
  EXPECT_EQ(P->BoundsRect(), Aligned) << "an aligned bar keeps its size";
}

}  // namespace
}  // namespace qw::test
