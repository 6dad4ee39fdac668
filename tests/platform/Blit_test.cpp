/*
 * Checks the GDI drawing functions on small in-memory surfaces: raster operations, overlapping and
 * stretched copies, monochrome conversion, masks, blending and gradients. A test fills surfaces
 * with known colours, draws, and reads single pixels back. Colours are COLORREF values with red in
 * the lowest byte, so 0x0000FF is red and 0xFF0000 is blue. SetRaw differs: it takes alpha in the
 * top byte and red below it.
 */
#include <gtest/gtest.h>

#include "support/Surface.h"

namespace qw {
namespace {

using test::TSurfaceDC;

// The middle bytes 0xAA, 0x0F and 0x3C line up so that their eight bit positions hold each
// combination of pattern, source and destination once. Two operations with different truth tables
// therefore cannot give the same result, so keep this property when changing a colour.
constexpr COLORREF cP = 0xF0AACC, cS = 0x330F5A, cD = 0xC33C96;

// The last two rows of the table use bare codes. For DSPDxax a source bit of 1 takes the pattern
// and 0 keeps the destination; for PSDPxax 1 keeps the destination and 0 takes the pattern.
struct TRopCase {
  DWORD Rop;
  const char* Name;
  // A complement also sets the top byte, which is no part of the colour, hence the masks in the
  // table: ~cS is 0xFFCCF0A5, and the pixel reads 0xCCF0A5.
  COLORREF Expected;
};

// Each operation on one pixel: pattern from the brush, source from a second DC.
const TRopCase cRops[] = {
    {SRCCOPY, "SRCCOPY", cS},
    {SRCPAINT, "SRCPAINT", cS | cD},
    {SRCAND, "SRCAND", cS& cD},
    {SRCINVERT, "SRCINVERT", cS ^ cD},
    {SRCERASE, "SRCERASE", (cS & ~cD) & 0xFFFFFF},
    {NOTSRCCOPY, "NOTSRCCOPY", ~cS & 0xFFFFFF},
    {NOTSRCERASE, "NOTSRCERASE", ~(cS | cD) & 0xFFFFFF},
    {MERGECOPY, "MERGECOPY", cP& cS},
    {MERGEPAINT, "MERGEPAINT", (~cS | cD) & 0xFFFFFF},
    {PATCOPY, "PATCOPY", cP},
    {PATPAINT, "PATPAINT", (cP | ~cS | cD) & 0xFFFFFF},
    {PATINVERT, "PATINVERT", cP ^ cD},
    {DSTINVERT, "DSTINVERT", ~cD & 0xFFFFFF},
    {BLACKNESS, "BLACKNESS", 0},
    {WHITENESS, "WHITENESS", 0xFFFFFF},
    {0x00E20746, "DSPDxax", ((cS & cP) | (~cS & cD)) & 0xFFFFFF},
    {0x00B8074A, "PSDPxax (generic path)", ((cD & cS) | (~cS & cP)) & 0xFFFFFF},
};

TEST(Blit, EveryRasterOperationOnPixels) {
  TSurfaceDC Src(4, 4, cS);
  for (const TRopCase& C : cRops) {
    // A fresh surface for each case, since many operations combine with what is already there.
    TSurfaceDC Dst(4, 4, cD);
    HBRUSH B = CreateSolidBrush(cP);
    HGDIOBJ Old = SelectObject(Dst.DC(), B);
    // The 2 by 2 block at (1, 1) leaves a border one pixel wide, so the checks at (0, 0) and (3,
    // 3) notice writing too far on either side.
    ASSERT_TRUE(BitBlt(Dst.DC(), 1, 1, 2, 2, Src.DC(), 0, 0, C.Rop)) << C.Name;
    EXPECT_EQ(Dst.At(1, 1), C.Expected) << C.Name;
    EXPECT_EQ(Dst.At(2, 2), C.Expected) << C.Name;
    EXPECT_EQ(Dst.At(0, 0), cD) << C.Name << ": outside the rectangle";
    EXPECT_EQ(Dst.At(3, 3), cD) << C.Name << ": outside the rectangle";
    // GDI does not delete a brush properly while it is selected into a DC, so the old one goes
    // back first.
    SelectObject(Dst.DC(), Old);
    DeleteObject(B);
  }
}

TEST(Blit, PatBltRefusesOperationsThatNeedASource) {
  TSurfaceDC Dst(2, 2, cD);
  EXPECT_FALSE(PatBlt(Dst.DC(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_TRUE(PatBlt(Dst.DC(), 0, 0, 2, 2, DSTINVERT));
  // The exact inverse of cD also shows that the refused call painted nothing.
  EXPECT_EQ(Dst.At(1, 1), ~cD & 0xFFFFFF);
}

TEST(Blit, OverlappingCopyWithinOneSurface) {
  TSurfaceDC S(6, 1, 0);
  for (int X = 0; X < 6; ++X) SetPixel(S.DC(), X, 0, RGB(Byte(X * 10), 0, 0));
  // Pixels 0 to 4 move one to the right onto 1 to 5. A plain copy from left to right would
  // overwrite pixel 1 before reading it and spread the 0 along the row; the right result is 0, 10,
  // 20, 30, 40.
  BitBlt(S.DC(), 1, 0, 5, 1, S.DC(), 0, 0, SRCCOPY);
  for (int X = 1; X < 6; ++X) EXPECT_EQ(GetRValue(S.At(X, 0)), (X - 1) * 10) << X;
}

TEST(Blit, MonochromeConversionsUseTheDCColours) {
  TSurfaceDC Color(3, 1, RGB(10, 20, 30));
  // Differs from the background colour set below, so this pixel has to turn black in the
  // monochrome bitmap.
  SetPixel(Color.DC(), 1, 0, RGB(200, 0, 0));
  HDC MonoDC = CreateCompatibleDC(0);
  HBITMAP Mono = CreateBitmap(3, 1, 1, 1, nullptr);
  HGDIOBJ Old = SelectObject(MonoDC, Mono);
  // Colour to mono: the source's background colour becomes white, all else black.
  SetBkColor(Color.DC(), RGB(10, 20, 30));
  BitBlt(MonoDC, 0, 0, 3, 1, Color.DC(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(MonoDC, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(MonoDC, 1, 0), 0u);
  // Mono to colour: white takes the destination's background colour, black its text colour.
  TSurfaceDC Out(3, 1, 0);
  SetTextColor(Out.DC(), RGB(1, 2, 3));
  SetBkColor(Out.DC(), RGB(4, 5, 6));
  BitBlt(Out.DC(), 0, 0, 3, 1, MonoDC, 0, 0, SRCCOPY);
  EXPECT_EQ(Out.At(0, 0), RGB(4, 5, 6));
  EXPECT_EQ(Out.At(1, 0), RGB(1, 2, 3));
  // The bitmap has to leave the DC before it can be deleted.
  SelectObject(MonoDC, Old);
  DeleteObject(Mono);
  DeleteDC(MonoDC);
}

TEST(Blit, StretchNearestAndMirrored) {
  TSurfaceDC Src(2, 1, 0);
  SetPixel(Src.DC(), 0, 0, 0x0000FF);
  SetPixel(Src.DC(), 1, 0, 0x00FF00);
  TSurfaceDC Dst(4, 2, 0xFFFFFF);
  // Each source pixel fills a 2 by 2 block without mixing: columns 0 and 1 are red, columns 2 and
  // 3 green.
  StretchBlt(Dst.DC(), 0, 0, 4, 2, Src.DC(), 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(Dst.At(0, 0), 0x0000FFu);
  EXPECT_EQ(Dst.At(1, 1), 0x0000FFu);
  EXPECT_EQ(Dst.At(2, 0), 0x00FF00u);
  EXPECT_EQ(Dst.At(3, 1), 0x00FF00u);
  // A negative width mirrors.
  StretchBlt(Dst.DC(), 3, 0, -4, 1, Src.DC(), 0, 0, 2, 1, SRCCOPY);
  // Starting at column 3 and running left, source pixel 0 lands on columns 3 and 2, and pixel 1 on
  // columns 1 and 0.
  EXPECT_EQ(Dst.At(0, 0), 0x00FF00u);
  EXPECT_EQ(Dst.At(3, 0), 0x0000FFu);
}

TEST(Blit, HalftoneAveragesWhenShrinking) {
  TSurfaceDC Src(2, 2, 0);
  SetPixel(Src.DC(), 0, 0, 0xFFFFFF);
  SetPixel(Src.DC(), 1, 1, 0xFFFFFF);
  TSurfaceDC Dst(1, 1, 0x123456);
  // The mode is read from the destination DC, not from the source.
  SetStretchBltMode(Dst.DC(), HALFTONE);
  StretchBlt(Dst.DC(), 0, 0, 1, 1, Src.DC(), 0, 0, 2, 2, SRCCOPY);
  // Two white and two black pixels average to 255 * 2 / 4 = 127.5, which is rounded up to 128.
  EXPECT_EQ(Dst.At(0, 0), RGB(128, 128, 128));
}

TEST(Blit, MaskBltChoosesForegroundAndBackgroundByMask) {
  TSurfaceDC Src(2, 1, 0x0000FF);
  TSurfaceDC Dst(2, 1, 0x00FF00);
  // The highest bit is the leftmost pixel, and bitmap rows are padded to 16 bits, so one row takes
  // two bytes.
  const Byte Bits[2] = {0x80, 0};  // first pixel set
  HBITMAP Mask = CreateBitmap(2, 1, 1, 1, Bits);
  // A mask bit of 1 uses the first operation and 0 the second: pixel 0 gets the red source, pixel
  // 1 keeps its green.
  MaskBlt(Dst.DC(), 0, 0, 2, 1, Src.DC(), 0, 0, Mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029 /* dest */));
  EXPECT_EQ(Dst.At(0, 0), 0x0000FFu);
  EXPECT_EQ(Dst.At(1, 0), 0x00FF00u);
  DeleteObject(Mask);
}

TEST(Blit, AlphaBlendConstantAndPerPixel) {
  TSurfaceDC Src(2, 1, 0xFFFFFF);
  TSurfaceDC Dst(2, 1, 0);
  // Without AC_SRC_ALPHA only the constant counts: 255 * 128 / 255 gives 128 over black.
  BLENDFUNCTION Half{AC_SRC_OVER, 0, 128, 0};
  ASSERT_TRUE(AlphaBlend(Dst.DC(), 0, 0, 2, 1, Src.DC(), 0, 0, 2, 1, Half));
  EXPECT_EQ(Dst.At(0, 0), RGB(128, 128, 128));

  // Premultiplied source: transparent pixel leaves the destination, half red covers half.
  TSurfaceDC Pre(2, 1, 0);
  Pre.SetRaw(0, 0, 0x00000000);
  Pre.SetRaw(1, 0, 0x80800000);  // alpha 0x80, red 0x80 premultiplied
  TSurfaceDC Blue(2, 1, 0xFF0000);
  BLENDFUNCTION PerPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(Blue.DC(), 0, 0, 2, 1, Pre.DC(), 0, 0, 2, 1, PerPixel));
  EXPECT_EQ(Blue.At(0, 0), 0xFF0000u);
  // The premultiplied red is added as it is, 128, and the blue below keeps 255 * (255 - 128) / 255
  // = 127.
  EXPECT_EQ(Blue.At(1, 0), RGB(128, 0, 127));
  // A source rectangle outside the source fails.
  EXPECT_FALSE(AlphaBlend(Blue.DC(), 0, 0, 2, 1, Pre.DC(), 1, 0, 2, 1, PerPixel));
}

TEST(Blit, TransparentBltSkipsTheKeyColour) {
  TSurfaceDC Src(2, 2, 0xFF00FF);
  SetPixel(Src.DC(), 1, 1, 0x0000FF);
  TSurfaceDC Dst(4, 4, 0x00FF00);
  // Every source pixel covers 2 by 2 destination pixels. (1, 2) comes from source (0, 1), which
  // has the key colour and is skipped; (2, 2) and (3, 3) come from the red pixel (1, 1).
  ASSERT_TRUE(TransparentBlt(Dst.DC(), 0, 0, 4, 4, Src.DC(), 0, 0, 2, 2, 0xFF00FF));
  EXPECT_EQ(Dst.At(0, 0), 0x00FF00u);
  EXPECT_EQ(Dst.At(1, 2), 0x00FF00u);
  EXPECT_EQ(Dst.At(2, 2), 0x0000FFu);
  EXPECT_EQ(Dst.At(3, 3), 0x0000FFu);
}

TEST(Blit, GradientRectanglesStartAndEndOnTheirColours) {
  TRIVERTEX V[2];
  // Vertex channels have 16 bits, so 0xFF00 stands for 255.
  V[0] = {0, 0, 0xFF00, 0, 0, 0xFF00};
  V[1] = {100, 10, 0, 0, 0xFF00, 0xFF00};
  GRADIENT_RECT R{0, 1};
  TSurfaceDC H(100, 10, 0x777777);
  ASSERT_TRUE(GradientFill(H.DC(), V, 2, &R, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(H.At(0, 5), RGB(255, 0, 0));
  // The right edge at 100 is excluded, so column 99 is only 99/100 of the way: blue is about 252
  // and red about 3, hence the tolerance.
  EXPECT_NEAR(GetBValue(H.At(99, 5)), 255, 3);
  EXPECT_NEAR(GetRValue(H.At(99, 5)), 0, 3);
  EXPECT_NEAR(GetRValue(H.At(50, 5)), 127, 2);
  TSurfaceDC Vt(10, 100, 0x777777);
  // Only the second corner moves; V[0] and the index pair in R are used again.
  V[1] = {10, 100, 0, 0, 0xFF00, 0xFF00};
  ASSERT_TRUE(GradientFill(Vt.DC(), V, 2, &R, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(Vt.At(5, 0), RGB(255, 0, 0));
  EXPECT_NEAR(GetBValue(Vt.At(5, 99)), 255, 3);
  EXPECT_EQ(Vt.At(0, 50), Vt.At(9, 50)) << "constant across a row";
}

TEST(Blit, GradientTriangleHasItsVertexColours) {
  // The legs are 40 long and the surface is 41 wide and high, so all three corners are real
  // pixels. The slanted edge runs along X + Y = 40, which leaves (40, 40) far outside.
  TRIVERTEX V[3] = {{0, 0, 0xFF00, 0, 0, 0}, {40, 0, 0, 0xFF00, 0, 0}, {0, 40, 0, 0, 0xFF00, 0}};
  GRADIENT_TRIANGLE T{0, 1, 2};
  TSurfaceDC S(41, 41, 0x777777);
  ASSERT_TRUE(GradientFill(S.DC(), V, 3, &T, 1, GRADIENT_FILL_TRIANGLE));
  EXPECT_EQ(S.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(S.At(40, 0), RGB(0, 255, 0));
  EXPECT_EQ(S.At(0, 40), RGB(0, 0, 255));
  EXPECT_EQ(S.At(40, 40), 0x777777u) << "outside the triangle";
  // Out-of-range vertex indices fail.
  GRADIENT_TRIANGLE Bad{0, 1, 7};
  EXPECT_FALSE(GradientFill(S.DC(), V, 3, &Bad, 1, GRADIENT_FILL_TRIANGLE));
}

}  // namespace
}  // namespace qw
