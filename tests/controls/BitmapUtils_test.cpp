/*
 * Checks the pixel routines for 32-bit bitmaps on small images whose results can be worked out by
 * hand. Filled builds an image of one colour, SetPx plants single odd pixels, and Px reads back
 * the raw value after a routine has changed the bitmap in place. The expected numbers include the
 * alpha byte, because several routines keep, clear or compute it. The canvas shading test reads
 * through the canvas instead and so compares TColor values.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/Exceptions.h"
#include "controls/BitmapUtils.h"
#include "controls/Graphics.h"

namespace qw {
namespace {

/// A 32-bit bitmap of one colour (alpha 255).
std::unique_ptr<TBitmap> Filled(Integer W, Integer H, TColor C, TPixelFormat Format = pf32bit) {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(Format);
  B->SetSize(W, H);
  // Only the 32-bit format is filled, since the loop writes one DWORD per pixel. A bitmap of
  // another format keeps whatever SetSize gave it.
  for (Integer Y = 0; Y < H && Format == pf32bit; ++Y) {
    DWORD* Row = static_cast<DWORD*>(B->ScanLine(Y));
    // TColor keeps red in its low byte while the row wants blue there, so the two are swapped:
    // clRed, 0x0000FF, is stored as 0xFFFF0000.
    for (Integer X = 0; X < W; ++X) Row[X] = 0xFF000000u | (DWORD(C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
  }
  return B;
}

// X and Y are not checked, and the cast is right only for 32-bit rows.
DWORD Px(TBitmap* B, Integer X, Integer Y) { return static_cast<DWORD*>(B->ScanLine(Y))[X]; }
void SetPx(TBitmap* B, Integer X, Integer Y, DWORD V) { static_cast<DWORD*>(B->ScanLine(Y))[X] = V; }

TEST(XPBitmapUtils, OnlyThirtyTwoBitBitmapsAreTouched) {
  auto B = Filled(4, 4, clRed, pf24bit);
  EXPECT_THROW(GrayscaleBitmap(B.get()), EAssertionFailed);
  EXPECT_THROW(GaussianBlurBitmap(B.get(), 2), EAssertionFailed);
  EXPECT_THROW(SmoothBitmapRect(B.get(), 0, 0, 3, 3, 10), EAssertionFailed);
}

TEST(XPBitmapUtils, GreyAndLightenedLooks) {
  auto B = Filled(2, 1, clBlack);
  SetPx(B.get(), 1, 0, 0x80FFFFFF);
  LightenBitmap(B.get());
  EXPECT_EQ(Px(B.get(), 0, 0), 0xFF666666u) << "black becomes 102 grey";
  EXPECT_EQ(Px(B.get(), 1, 0), 0x80FFFFFFu) << "white stays, alpha stays";
  auto G = Filled(1, 1, clRed);
  GrayscaleBitmap(G.get());
  EXPECT_EQ(Px(G.get(), 0, 0), 0xFF4C4C4Cu);  // (77 * 255) >> 8 = 76
}

// The distance is summed over the channels and becomes the alpha: 0xF0 against 0xFF in red gives
// 15, while green differs by 255 in all three and ends opaque.
TEST(XPBitmapUtils, ColourKeysBecomeAlpha) {
  auto B = Filled(3, 1, clFuchsia);
  SetPx(B.get(), 1, 0, 0xFF00FF00);  // green: 255 * 3 away
  SetPx(B.get(), 2, 0, 0xFFF000FF);  // 15 away
  ColorToAlpha(B.get(), clFuchsia);
  EXPECT_EQ(Px(B.get(), 0, 0), 0u) << "the key: transparent black";
  EXPECT_EQ(Px(B.get(), 1, 0), 0xFF00FF00u) << "far away: opaque, colour kept";
  EXPECT_EQ(Px(B.get(), 2, 0) >> 24, 15u);
}

TEST(XPBitmapUtils, NoiseAndSoftening) {
  auto B = Filled(5, 5, clGray);
  AddBitmapNoise(B.get(), 0, 0, 4, 4, 1);
  EXPECT_EQ(Px(B.get(), 0, 0), 0x00808080u) << "Random(1) is 0: colour kept, alpha cleared";
  EXPECT_EQ(Px(B.get(), 3, 3), 0x00808080u);
  EXPECT_EQ(Px(B.get(), 4, 4), 0xFF808080u) << "the clamped rectangle's last row and column stay";
  auto S = Filled(5, 5, clBlack);
  SetPx(S.get(), 2, 2, 0xFFFFFFFF);
  auto Copy = Filled(5, 5, clBlack);
  SetPx(Copy.get(), 2, 2, 0xFFFFFFFF);
  SmoothBitmapRect(S.get(), 0, 0, 4, 4, 0);
  SmoothBitmapRect(S.get(), 1, 1, 2, 4, 50);  // Right = Left + 1: no inner pixel
  for (Integer Y = 0; Y < 5; ++Y)
    for (Integer X = 0; X < 5; ++X) EXPECT_EQ(Px(S.get(), X, Y), Px(Copy.get(), X, Y));
  // The white centre among black pixels would drop far, but a limit of 10 lets it fall only from
  // 255 to 245.
  SmoothBitmapRect(S.get(), 0, 0, 4, 4, 10);
  EXPECT_EQ(Px(S.get(), 2, 2) & 0xFF, 255u - 10) << "held within the limit";
  auto N = Filled(8, 8, clWhite);
  XPRandomize(5);
  FillNoiseBitmap(N.get(), 100);
  for (Integer Y = 0; Y < 8; ++Y)
    for (Integer X = 0; X < 8; ++X) {
      DWORD P = Px(N.get(), X, Y);
      // In premultiplied pixels a colour channel can't exceed its alpha. The low byte, blue, is
      // the one compared.
      EXPECT_LE(P & 0xFF, P >> 24) << "premultiplied";
    }
}

TEST(XPBitmapUtils, BlurKeepsSaturatedAndFlatImages) {
  auto B = Filled(9, 7, clWhite);
  GaussianBlurBitmap(B.get(), 2.5);
  EXPECT_EQ(Px(B.get(), 4, 3), 0xFFFFFFFFu) << "a sum of 255 stays 255";
  // One white pixel in a single black row: the blur must lower the peak, light its neighbours and
  // treat left and right alike.
  auto D = Filled(9, 1, clBlack);
  SetPx(D.get(), 4, 0, 0xFFFFFFFF);
  GaussianBlurBitmap(D.get(), 1);
  EXPECT_LT(Px(D.get(), 4, 0) & 0xFF, 255u);
  EXPECT_GT(Px(D.get(), 3, 0) & 0xFF, 0u);
  EXPECT_EQ(Px(D.get(), 3, 0), Px(D.get(), 5, 0));
}

TEST(XPBitmapUtils, FadeSteps) {
  for (TColor C : {clRed, clTeal, TColor(0x336699)})
    for (Byte Kind = 0; Kind < 4; ++Kind) {
      Byte H = 0, S = 0, L = 0;
      ColorToHSL(C, H, S, L);
      // The expected colour takes the same trip through Byte-sized H, S and L, since rounding
      // there need not give C back exactly.
      EXPECT_EQ(FadeColor(C, Kind, 3, 0), HSLToColor(H, S, L)) << Kind;
      EXPECT_EQ(FadeColor(C, 1, 8, 4), FadeColor(C, 2, 0, 4));
    }
  Byte H, S, L, L2;
  ColorToHSL(TColor(0x336699), H, S, L);
  ColorToHSL(FadeColor(TColor(0x336699), 0, 0, 5), H, S, L2);
  EXPECT_NEAR(L2, L / 2, 1);
}

TEST(XPBitmapUtils, ShadingACanvas) {
  auto B = Filled(6, 6, TColor(0x808080));
  ShadeCanvasRect(B->Canvas(), {1, 1, 3, 3}, 1.0);
  EXPECT_EQ(B->Canvas()->Pixels(1, 1), TColor(0x808080));
  // Unlike a usual TRect, whose right and bottom lie outside, (3, 3) is shaded here and (4, 4) is
  // the first pixel left alone. The sum gives 63.5, which rounds to 64, or 0x40.
  ShadeCanvasRect(B->Canvas(), {1, 1, 3, 3}, 0.5);
  EXPECT_EQ(B->Canvas()->Pixels(3, 3), TColor(0x404040)) << "bounds included: (128 + 1) / 2 - 1, halves to even";
  EXPECT_EQ(B->Canvas()->Pixels(4, 4), TColor(0x808080));
}

}  // namespace
}  // namespace qw
