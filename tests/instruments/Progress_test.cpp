// The progress bar: lit and unlit block geometry, clamping, orientation, the three-stop colours
// and colour schemes, and the unlit blocks' colours.
#include <gtest/gtest.h>

#include "instruments/InstrumentProgress.h"
#include "InstrumentTestKit.h"

namespace qw::test {
namespace {

TEST(ProgressGeometry, OnlyWholeBlocksWithTheirCentresInTheLitPart) {
  const TRect R{3, 3, 27, 117};  // 30 x 120, border and margin 2
  // The bar is 114 pixels high, half of that is 57, and a vertical bar fills from the bottom: 117
  // - 57 = 60 is the top of the lit part.
  const TRect Lit = ProgressLitRect(R, 0.5, true);
  EXPECT_EQ(Lit, (TRect{3, 60, 27, 117}));
  const std::vector<TRect> Blocks = ProgressBlocks(R, Lit, true, 6, 2, false, true);
  // Blocks from the bottom every 8 pixels; the 8th (51..57, centre 54) lies above the lit part.
  ASSERT_EQ(Blocks.size(), 7u);
  EXPECT_EQ(Blocks.front(), (TRect{3, 111, 27, 117}));
  // A block of 6 and a gap of 2 make a step of 8, so the seventh block starts at 111 - 6 * 8 = 63.
  EXPECT_EQ(Blocks.back(), (TRect{3, 63, 27, 69}));
  const std::vector<TRect> Unlit = ProgressBlocks(R, ProgressUnlitRect(R, 0.5, true), true, 6, 2, false, false);
  EXPECT_EQ(Unlit.size(), 7u) << "the blocks above, up to the top";
  EXPECT_EQ(ProgressBlocks(R, Lit, true, 6, 2, true, true), std::vector<TRect>{Lit}) << "smooth: one piece";
  // A horizontal bar fills from the left: a quarter of 100 is 25.
  EXPECT_EQ(ProgressLitRect({0, 0, 100, 10}, 0.25, false), (TRect{0, 0, 25, 10}));
}

class ProgressBar : public InstrumentTest {};

TEST_F(ProgressBar, PositionOrientationAndColours) {
  auto* P = Put<TInstrumentProgressBar>(nullptr, 10, 10, 30, 120);
  P->SetMin(60);
  EXPECT_EQ(P->Position(), 60) << "raised to the minimum";
  P->SetOrientation(pbHorizontal);
  // Turning the bar swaps its sides, so 30 by 120 becomes 120 by 30.
  EXPECT_EQ(P->Width(), 120);
  EXPECT_EQ(P->Height(), 30);
  // Two extra stops beside the three already there make five, so that setting the middle colour
  // can be seen to bring the gradient back to three.
  for (TXPPercent Pos : {10, 20}) P->ActiveColors()->InsertColorStop(Pos, clBlue);
  EXPECT_EQ(P->ActiveColors()->Count(), 5);
  P->SetBarMiddleColor(clAqua);
  ASSERT_EQ(P->ActiveColors()->Count(), 3);
  EXPECT_EQ(P->ActiveColors()->Stop(1)->Position(), 50);
  EXPECT_EQ(P->ActiveColors()->Stop(1)->Color(), clAqua);
  EXPECT_EQ(P->DarkColors()->Stop(1)->Color(), ScaleColorBrightness(clAqua, 0.5)) << "the darkened copy follows";
  P->SetColorScheme(lcsRed);
  // A scheme is applied once as a set of colours and is not remembered, so the property reads back
  // as custom.
  EXPECT_EQ(P->ColorScheme(), lcsCustom);
  // TColor has red in its lowest byte: 0xFF is full red for the bar, 0x80 about half for the unlit
  // part and 0x20 about an eighth for the background.
  EXPECT_EQ(P->BarColor(), TColor(0x0000FF));
  EXPECT_EQ(P->BarEndColor(), TColor(0x0000FF));
  EXPECT_EQ(P->BarInactiveColor(), TColor(0x000080));
  EXPECT_EQ(P->Color(), TColor(0x000020));
}

TEST_F(ProgressBar, UnlitBlocksShowHalfTheBarColourWhenDarkened) {
  auto* P = Put<TInstrumentProgressBar>(nullptr, 10, 10, 30, 120);
  P->SetOptions({pboDrawInactiveArea, pboDarkenedInactive});
  P->SetColor(clBlack);
  auto Layer = NewBitmap32(30, 120);
  Layer->Canvas()->Brush()->SetColor(clBlack);
  Layer->Canvas()->FillRect({0, 0, 30, 120});
  P->DrawBar(Layer.get(), {3, 3, 27, 117});
  // Rows are counted from the bar's bottom at 117: the first block covers rows 111 to 116, and
  // rows 109 and 110 are the gap above it. Row 10 is near the top, in the unlit part.
  EXPECT_EQ(PixelOf(Layer.get(), 15, 114), clLime) << "a lit block";
  EXPECT_EQ(PixelOf(Layer.get(), 15, 10), ScaleColorBrightness(clLime, 0.5)) << "an unlit block";
  EXPECT_EQ(PixelOf(Layer.get(), 15, 109), clBlack) << "a gap";
  P->SetMax(P->Min());
  // The layer still holds the bar drawn before, so it is wiped first; otherwise the old lit block
  // would be read.
  Layer->Canvas()->Brush()->SetColor(clBlack);
  Layer->Canvas()->FillRect({0, 0, 30, 120});
  P->DrawBar(Layer.get(), {3, 3, 27, 117});
  EXPECT_EQ(PixelOf(Layer.get(), 15, 114), clBlack) << "an empty range draws no bar";
}

}  // namespace
}  // namespace qw::test
