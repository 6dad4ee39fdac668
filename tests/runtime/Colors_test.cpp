/*
 * Checks colour arithmetic, gradients, blurring, image copies and cell painting by drawing into
 * small bitmaps and reading single pixels back. Destinations start in a colour that differs from
 * the expected result, so an untouched pixel is noticed. The expected values are exact, which
 * makes the rounding and clamping of the routines part of what is fixed here.
 */
#include "runtime/Colors.h"

#include <gtest/gtest.h>

#include <memory>

#include "ui/Graphics.h"

namespace qw {

namespace {

// Red sits in the lowest byte. Nothing is masked, so each channel must be within 0 to 255 or it
// spills into the next.
TColor Rgb(Integer R, Integer G, Integer B) { return TColor(R | G << 8 | B << 16); }

// The caller owns the bitmap. Its canvas keeps C as the brush colour, which matters to a test that
// checks the brush afterwards.
std::unique_ptr<TBitmap> Filled(Integer W, Integer H, TColor C) {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf32bit);
  B->SetSize(W, H);
  B->Canvas()->Brush()->SetColor(C);
  B->Canvas()->FillRect({0, 0, W, H});
  return B;
}

TColor Pixel(TBitmap* B, Integer X, Integer Y) { return B->Canvas()->Pixels(X, Y); }

TEST(RtUtilColors, Arithmetic) {
  EXPECT_EQ(ColorSplit(Rgb(10, 20, 30), Rgb(10, 20, 30), 0.7), Rgb(10, 20, 30));
  EXPECT_EQ(ColorSplit(clBlack, clWhite, 0.5), Rgb(128, 128, 128)) << "127.5 rounds to the even 128";
  EXPECT_EQ(ColorSplit(Rgb(0, 0, 0), Rgb(5, 0, 0), 0.5), Rgb(2, 0, 0)) << "2.5 rounds to the even 2";
  // Green would be 200 * 1.5 = 300 and is held at 255.
  EXPECT_EQ(ScaleColor(Rgb(100, 200, 50), 1.5), Rgb(150, 255, 75));
  EXPECT_EQ(ApplyLight(Rgb(250, 0, 100), 10), Rgb(255, 10, 110));
  EXPECT_EQ(ApplyDark(Rgb(5, 100, 10), 10), Rgb(0, 90, 0));
  // The first argument is a percentage of each channel's difference, cut to a whole number: 90 and
  // 99 give 0, while 255 gives 2.
  EXPECT_EQ(ModifyColor(1, Rgb(10, 50, 0), Rgb(100, 149, 255)), Rgb(10, 50, 2)) << "differences below 100 vanish";
  EXPECT_EQ(ModifyColor(50, Rgb(200, 0, 0), Rgb(0, 0, 0)), Rgb(100, 0, 0));
  EXPECT_EQ(GetLightValue(255, 0), 179);
  EXPECT_EQ(MixColors(clWhite, clBlack), Rgb(76, 76, 76));
  EXPECT_EQ(GetState_GrayLevel(Rgb(100, 100, 100)), Rgb(100, 100, 100));
  EXPECT_EQ(GetWarningRed(), Rgb(255, 64, 64));
  EXPECT_EQ(GetGolden(), Rgb(196, 183, 157));
  EXPECT_EQ(GetDarkGold(), Rgb(81, 81, 81));
  EXPECT_EQ(ColorResolution(), 32);
}

TEST(RtUtilColors, GradientsRunInBands) {
  auto B = Filled(256, 4, clRed);
  // 256 columns for 256 levels of red, so column X holds exactly X.
  DrawHorizontalGradient(B->Canvas()->Handle(), {0, 0, 256, 4}, clBlack, Rgb(255, 0, 0));
  for (Integer X : {0, 1, 127, 200, 255}) EXPECT_EQ(Pixel(B.get(), X, 2), Rgb(X, 0, 0)) << X;
  auto V = Filled(4, 512, clRed);
  DrawVerticalGradient(V->Canvas()->Handle(), {0, 0, 4, 512}, Rgb(0, 0, 255), Rgb(0, 255, 255));
  EXPECT_EQ(Pixel(V.get(), 1, 0), Rgb(0, 0, 255));
  EXPECT_EQ(Pixel(V.get(), 1, 1), Rgb(0, 0, 255)) << "two rows per band";
  EXPECT_EQ(Pixel(V.get(), 1, 511), Rgb(0, 255, 255));
}

TEST(RtUtilColors, BlurAndWash) {
  auto Src = Filled(3, 3, clBlack);
  Src->Canvas()->SetPixels(1, 1, clWhite);
  auto Copy = Filled(3, 3, clRed);
  BlurBitmap(Src.get(), Copy.get(), 0, false, 0, 0, 0);
  EXPECT_EQ(Pixel(Copy.get(), 1, 1), clWhite) << "radius 0 copies";
  EXPECT_EQ(Pixel(Copy.get(), 0, 0), clBlack);
  auto Dst = Filled(3, 3, clRed);
  // The window is 3 x 3 but shrinks at the borders, and the sum is divided by the pixels really
  // inside: 9 in the centre, 4 in a corner, 6 on an edge. 42.5 rounds to the even 42.
  BlurBitmap(Src.get(), Dst.get(), 1, false, 0, 0, 0);
  EXPECT_EQ(Pixel(Dst.get(), 1, 1), Rgb(28, 28, 28)) << "255 / 9";
  EXPECT_EQ(Pixel(Dst.get(), 0, 0), Rgb(64, 64, 64)) << "255 / 4";
  EXPECT_EQ(Pixel(Dst.get(), 1, 0), Rgb(42, 42, 42)) << "255 / 6";
  auto Small = Filled(2, 1, clRed);
  // The window still reads the whole source: pixel (1, 0) averages six pixels, though the
  // destination has only two.
  BlurBitmap(Src.get(), Small.get(), 1, false, 0, 0, 0);
  EXPECT_EQ(Pixel(Small.get(), 1, 0), Rgb(42, 42, 42)) << "clipped to the smaller destination";
  auto Tinted = Filled(3, 3, clRed);
  // Grey 115 * 179 / 255 is about 80.7, hence 81; the red tint adds 76, hence 157. The unnamed
  // source bitmap lives until the end of this statement, which is long enough for the call.
  BlurBitmap(Filled(3, 3, Rgb(100, 100, 100)).get(), Tinted.get(), 1, true, 255, 0, 0);
  // t = 100 grey; u = 115 grey; v = ModifyColor(1, u, grey of t) = 115; 179/255 of it and 76/255 of the tint.
  EXPECT_EQ(Pixel(Tinted.get(), 1, 1), Rgb(157, 81, 81));

  auto W = Filled(2, 2, Rgb(200, 100, 0));
  // A quarter of the wash colour and three quarters of the pixel: 200 becomes 150, 100 becomes 75,
  // and blue gets 63.75, rounded to 64.
  ApplyColorWash(W.get(), Rgb(0, 0, 255), 0.25);
  EXPECT_EQ(Pixel(W.get(), 1, 1), Rgb(150, 75, 64));
}

TEST(RtUtilColors, WatermarksKeepRatiosToTheTopLeftPixel) {
  auto B = Filled(2, 2, Rgb(100, 50, 0));
  B->Canvas()->SetPixels(1, 1, Rgb(50, 100, 30));
  // Each channel is scaled by new colour / top-left pixel. For pixel (1, 1) red is 50 * 200 / 100
  // = 100 and green is 100 * 25 / 50 = 50. Blue has a reference of 0, so it keeps its 30 instead
  // of being divided by zero.
  UpdateWatermark(Rgb(200, 25, 99), B.get());
  EXPECT_EQ(B->PixelFormat(), pf24bit);
  EXPECT_EQ(Pixel(B.get(), 0, 0), Rgb(200, 25, 0)) << "a zero reference channel stays";
  EXPECT_EQ(Pixel(B.get(), 1, 1), Rgb(100, 50, 30));
}

TEST(RtUtilColors, CopiesClipToTheDestination) {
  auto Src = Filled(10, 10, clBlack);
  for (Integer Y = 0; Y < 10; ++Y)
    for (Integer X = 0; X < 10; ++X) Src->Canvas()->SetPixels(X, Y, Rgb(X * 10, Y * 10, 7));
  auto Dst = Filled(4, 4, clWhite);
  // The offset is (4 - 10) / 2 = -3, so destination (0, 0) shows source (3, 3).
  CopyImageIntoImage_Centred(Src.get(), Dst.get(), false);
  EXPECT_EQ(Pixel(Dst.get(), 0, 0), Rgb(30, 30, 7)) << "the middle of the larger source";
  EXPECT_EQ(Pixel(Dst.get(), 3, 3), Rgb(60, 60, 7));
  auto Big = Filled(12, 12, clWhite);
  // Source row 2 lands on row 0, and the columns past the right edge are dropped. Destination (11,
  // 7) is source (6, 9).
  CopyImageIntoImage(Src.get(), Big.get(), 5, -2, true);
  EXPECT_EQ(Pixel(Big.get(), 5, 0), Rgb(0, 20, 7));
  EXPECT_EQ(Pixel(Big.get(), 11, 7), Rgb(60, 90, 7));
  EXPECT_EQ(Pixel(Big.get(), 4, 0), clWhite);
  EXPECT_EQ(Big->PixelFormat(), pf24bit);
  // With the last argument true, corner pixels of the source are not copied; the edge pixel (1, 0)
  // is.
  auto Corners = Filled(3, 3, clWhite);
  CopyImageIntoImage(Filled(3, 3, clBlack).get(), Corners.get(), 0, 0, true);
  EXPECT_EQ(Pixel(Corners.get(), 0, 0), clWhite);
  EXPECT_EQ(Pixel(Corners.get(), 2, 2), clWhite);
  EXPECT_EQ(Pixel(Corners.get(), 1, 0), clBlack);
}

TEST(RtUtilColors, CellPainters) {
  auto B = Filled(40, 20, clWhite);
  TCanvas* C = B->Canvas();
  // The square is 10 wide and starts at (40 - 10) / 2 = 15, so 24 is its last column.
  DrawColor(C, {0, 0, 40, 10}, clRed);
  EXPECT_EQ(Pixel(B.get(), 15, 5), clRed);
  EXPECT_EQ(Pixel(B.get(), 24, 5), clRed);
  EXPECT_EQ(Pixel(B.get(), 14, 5), clWhite) << "a square as high as the cell, centred";
  EXPECT_EQ(Pixel(B.get(), 25, 5), clWhite);

  auto H = Filled(16, 16, clWhite);
  H->Canvas()->Brush()->SetColor(clLime);
  DrawDisableCell(H->Canvas(), {0, 0, 16, 16}, clBlue);
  EXPECT_EQ(H->Canvas()->Brush()->Color(), clLime) << "the brush is restored";
  // The painted points checked here have X + Y equal to 8, 16 or 24; the two white ones have 15.
  EXPECT_EQ(Pixel(H.get(), 1, 15), clBlue) << "a line up from the bottom-left corner";
  EXPECT_EQ(Pixel(H.get(), 5, 11), clBlue);
  EXPECT_EQ(Pixel(H.get(), 5, 3), clBlue) << "the next one starts 8 pixels higher";
  EXPECT_EQ(Pixel(H.get(), 9, 15), clBlue) << "and one 8 pixels to the right";
  EXPECT_EQ(Pixel(H.get(), 0, 15), clWhite);
  EXPECT_EQ(Pixel(H.get(), 5, 10), clWhite);

  auto T = Filled(100, 20, clWhite);
  DrawString(T->Canvas(), {0, 0, 100, 20}, clBlack, "Mid", 2);
  // Finds the outermost columns that are not pure white, blended text edges included. If nothing
  // was drawn, Left stays 100 and Right -1, and the assertion below stops the test.
  Integer Left = 100, Right = -1;
  for (Integer Y = 0; Y < 20; ++Y)
    for (Integer X = 0; X < 100; ++X)
      if (Pixel(T.get(), X, Y) != clWhite) Left = std::min(Left, X), Right = std::max(Right, X);
  ASSERT_GE(Right, Left);
  EXPECT_LE(std::abs((Left - 2) - (97 - Right)), 2) << Left << ".." << Right << " centred between 2 and 98";
}

}  // namespace

}  // namespace qw
