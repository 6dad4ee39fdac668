/*
 * Checks drawing helpers by their results: colour sums, hue conversion, angles and colour names by
 * the values returned, and gradients, blits, skins and captions by the pixels they leave. A
 * drawing test makes a surface of known size and ground colour, draws on it, then counts colours
 * or takes the box around the ink. Captions are held to bounds and tolerances, since glyph shapes
 * vary with the font in use. The gradient routine is a setting that outlives a canvas, so the test
 * that switches it puts System back at its end.
 */
#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "controls/Graphics.h"
#include "ControlsTestKit.h"

namespace qw {
namespace {

using test::CountNear;
using test::TSurfaceCanvas;
using test::TSurfaceDC;

/// A 32-bit bitmap selected nowhere, filled by Pixel(X, Y).
template <class F>
HBITMAP MakeBitmap(int W, int H, F Pixel) {
  BITMAPINFO BI;
  BI.bmiHeader.biWidth = W;
  // A negative height makes the rows run top-down, so Bits[Y * W + X] is the pixel at (X, Y). At
  // 32 bits a row needs no padding, which keeps the stride at W.
  BI.bmiHeader.biHeight = -H;
  BI.bmiHeader.biBitCount = 32;
  DWORD* Bits = nullptr;
  HBITMAP B = CreateDIBSection(0, &BI, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits), 0, 0);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) Bits[Y * W + X] = Pixel(X, Y);
  // The caller owns the bitmap and must free it with DeleteObject.
  return B;
}

TEST(XPGraphics, ColourArithmetic) {
  EXPECT_EQ(LightenColor(RGB(255, 10, 250), 0), RGB(255, 10, 250));
  // Channels stop at 255 instead of wrapping into the next one: 250 + 10 gives 255.
  EXPECT_EQ(LightenColor(RGB(100, 250, 0), 10), RGB(110, 255, 10));
  EXPECT_EQ(ScaleColorBrightness(RGB(0, 128, 255), 1.0), RGB(0, 128, 255));
  EXPECT_EQ(ScaleColorBrightness(RGB(9, 99, 255), 0.5), RGB(4, 49, 127));  // (c+1)/2-1, halves to even
  // Plain products here: 50, 200, and 300 cut to 255. The (c+1) form of the case above would give
  // 201 for green.
  EXPECT_EQ(ScaleColorRGB(RGB(100, 100, 100), 0.5, 2.0, 3.0), RGB(50, 200, 255));
  EXPECT_EQ(InterpolateColor(RGB(0, 100, 200), RGB(100, 0, 200), 0.5), RGB(50, 50, 200));
  EXPECT_EQ(GreyValue(255, 255, 255), 255);
  EXPECT_EQ(GreyValue(255, 0, 0), 76);
  EXPECT_EQ(ColorToGrey(clWhite), clWhite);
  // System colours are resolved first.
  EXPECT_EQ(LightenColor(clBtnFace, 0), ColorToRGB(clBtnFace));
}

TEST(XPGraphics, HSLConversion) {
  // 7 is a marker: a conversion that wrote 0 as the hue of a grey would show.
  Byte H = 7, S = 7, L = 7;
  ColorToHSL(RGB(128, 128, 128), H, S, L);
  EXPECT_EQ(H, 7);  // a grey leaves the hue alone
  EXPECT_EQ(S, 0);
  EXPECT_EQ(L, 128);
  // With no saturation the hue of 200 has no effect and the lightness goes to all three channels.
  EXPECT_EQ(HSLToColor(200, 0, 77), RGB(77, 77, 77));
  ColorToHSL(clBlue, H, S, L);
  EXPECT_EQ(H, 170);  // 2/3 of the circle
  EXPECT_EQ(S, 255);
  EXPECT_EQ(L, 128);  // 127.5 rounds to even
  ColorToHSL(clLime, H, S, L);
  EXPECT_EQ(H, 85);
  TColor Back = HSLToColor(85, 255, 128);
  // Just the green byte is compared. The lightness went up from 127.5 to 128, so red and blue may
  // come back slightly above 0.
  EXPECT_EQ(Back & 0xFF00, 0xFF00);
}

TEST(XPGraphics, AnglesFoldIntoOneTurn) {
  // Whole turns end differently by side: 720 comes down to 360 and stays there, while -720 comes
  // up to 0. Both ends of the range are therefore valid results.
  struct {
    float In, Out;
  } const Cases[] = {{-30, 330}, {720, 360}, {360, 360}, {0, 0}, {370, 10}, {-720, 0}, {-390, 330}};
  for (auto C : Cases) EXPECT_FLOAT_EQ(NormalizeAngle(C.In), C.Out) << C.In;
  // Angles too far out for a step of 360 to change them still fold, at once.
  for (float Far : {1e30f, -1e30f, 3.4e38f, -3.4e38f}) {
    const float A = NormalizeAngle(Far);
    EXPECT_TRUE(A >= 0 && A <= 360) << Far << " gives " << A;
  }
  TSinglePoint P;
  // Y grows downwards, so a quarter turn adds the radius to Y: 10 + 5 = 15. The tolerance covers a
  // cosine of 90 degrees that is not exactly 0.
  PointOnCircle({10, 10}, P, 5, 90);  // clockwise on the screen: down
  EXPECT_NEAR(P.X, 10, 1e-5);
  EXPECT_NEAR(P.Y, 15, 1e-5);
}

TEST(XPGraphics, ExtraColourNames) {
  EXPECT_EQ(XPColorToString(clMSMoneySand), "clMSMoneySand");
  EXPECT_EQ(XPColorToString(clRed), "clRed");
  // The lookup ignores case.
  EXPECT_EQ(XPStringToColor("CLMSMONEYTEAL"), clMSMoneyTeal);
  EXPECT_EQ(XPStringToColor("clRed"), clRed);
  EXPECT_EQ(XPColorToDisplayName(clMSMoneyPink), "MSMoneyPink");
  EXPECT_EQ(XPColorToDisplayName(clRed), "Red");
  EXPECT_THROW(XPStringToColor("no colour"), EConvertError);
}

TEST(XPGraphics, GradientsBothRoutines) {
  for (TGradientRoutine R : {TGradientRoutine::System, TGradientRoutine::Software}) {
    SetGradientRoutine(R);
    TSurfaceCanvas S(40, 20);
    DrawLinearGradient(&S.Canvas, {0, 0, 1, 20}, clRed, clBlue, true);
    EXPECT_EQ(S.Surface.Count(clRed, {0, 0, 1, 20}), 20) << "a one-pixel column takes the begin colour";
    DrawLinearGradient(&S.Canvas, {10, 0, 40, 10}, clBlack, clWhite, true);
    EXPECT_EQ(S.Surface.At(10, 5), clBlack);
    EXPECT_EQ(S.Surface.At(10, 0), S.Surface.At(10, 9));  // every row alike
    // The last column, 39 because the right edge is exclusive, must hold the exact end colour in
    // the software routine; the system one is not held to that.
    if (R == TGradientRoutine::Software) {
      EXPECT_EQ(S.Surface.At(39, 5), clWhite);
    }
    // Between black and white the three channels rise together, so comparing the red byte is
    // enough.
    EXPECT_LT(S.Surface.At(20, 5) & 0xFF, S.Surface.At(30, 5) & 0xFF);
    DrawLinearGradient(&S.Canvas, {0, 10, 40, 20}, clBlack, clWhite, false);
    EXPECT_EQ(S.Surface.At(5, 10), S.Surface.At(35, 10));  // every column alike
  }
  SetGradientRoutine(TGradientRoutine::System);
}

TEST(XPGraphics, TransparentBlitsLeaveTheKeyColourOut) {
  TSurfaceDC Src(4, 4, clFuchsia), Dest(8, 8, clBlue);
  // The raw value has alpha on top and red and blue the other way round from a TColor; pure green
  // reads the same in both.
  Src.SetRaw(1, 1, 0xFF00FF00);  // green
  // Source pixel (1, 1) lands at (2 + 1, 2 + 1). The other 15 are key colour, so 64 - 1 = 63 blue
  // pixels stay.
  TransparentBlit(Dest.DC(), 2, 2, 4, 4, Src.DC(), 0, 0, clFuchsia);
  EXPECT_EQ(Dest.At(3, 3), clLime);
  EXPECT_EQ(Dest.Count(clFuchsia), 0);
  EXPECT_EQ(Dest.Count(clBlue), 63);
  TSurfaceDC Big(16, 16, clBlue);
  TransparentStretchBlit(Big.DC(), 0, 0, 16, 16, Src.DC(), 0, 0, 4, 4, clFuchsia);
  EXPECT_EQ(Big.Count(clFuchsia), 0);
  EXPECT_EQ(Big.Count(clLime), 16);  // the green pixel stretched four times each way
}

TEST(XPGraphics, SkinBitmapStretchesTheMiddleOnly) {
  // A 6 x 6 source: a 2-pixel red border around a green centre.
  HBITMAP Src =
      MakeBitmap(6, 6, [](int X, int Y) { return X >= 2 && X < 4 && Y >= 2 && Y < 4 ? 0xFF00FF00u : 0xFFFF0000u; });
  TSurfaceDC Dest(20, 10, clWhite);
  // The 2-pixel border keeps its thickness, so the centre grows to 20 - 4 = 16 by 10 - 4 = 6
  // pixels.
  DrawSkinBitmap({0, 0, 20, 10}, {2, 2, 4, 4}, {0, 0, 6, 6}, Dest.DC(), Src, false);
  EXPECT_EQ(Dest.Count(clLime), 16 * 6);
  EXPECT_EQ(Dest.Count(clRed), 200 - 16 * 6);
  // No centre: Inner covers the whole source, so only the corners have a size.
  TSurfaceDC Corners(20, 10, clWhite);
  // Left and top margins are 6, right and bottom are 6 - 6 = 0. The one corner with a size is the
  // top-left, drawn unscaled, and the rest of the surface stays white.
  DrawSkinBitmap({0, 0, 20, 10}, {6, 6, 6, 6}, {0, 0, 6, 6}, Corners.DC(), Src, false);
  EXPECT_EQ(Corners.InkBounds(clWhite), TRect(0, 0, 6, 6));
  DeleteObject(Src);
}

TEST(XPGraphics, CaptionColoursAndFocus) {
  TFont Font;
  Font.SetColor(clRed);
  Font.SetHeight(-16);
  {
    TSurfaceCanvas S(80, 30);
    DrawCaption(&S.Canvas, {0, 0, 80, 30}, u"Wide", &Font, clDefault, taLeftJustify, tlTop, {}, epNone);
    EXPECT_GT(CountNear(S.Surface, clRed), 20) << "clDefault draws in the font's colour";
  }
  {
    TSurfaceCanvas S(80, 30);
    // A black ground lets both the light and the dark copy of the text be told from it.
    S.Surface.Clear(clBlack);
    DrawCaption(&S.Canvas, {0, 0, 80, 30}, u"Wide", &Font, clDefault, taLeftJustify, tlTop, {dcfSunkenDisabled},
                epNone);
    COLORREF Light = ColorToRGB(clBtnHighlight), Shadow = ColorToRGB(clBtnShadow);
    EXPECT_GT(CountNear(S.Surface, Light, 40), 5);
    EXPECT_GT(CountNear(S.Surface, Shadow, 40), 10);
    // The sunken look replaces the font's red completely.
    EXPECT_EQ(CountNear(S.Surface, clRed), 0);
    TRect HighlightInk = S.Surface.InkBounds(clBlack);
    EXPECT_EQ(S.Surface.At(HighlightInk.Left, HighlightInk.Top), 0) << "highlight is one pixel down-right";
  }
  {
    TSurfaceCanvas S(80, 30);
    DrawCaption(&S.Canvas, {10, 5, 70, 25}, u"", &Font, clBlack, taLeftJustify, tlTop, {dcfFocusRect}, epNone);
    EXPECT_EQ(S.Surface.InkBounds(clWhite), TRect()) << "no focus rectangle for an empty text";
  }
}

TEST(XPGraphics, CaptionPlacement) {
  TFont Font;
  Font.SetHeight(-12);
  TSurfaceCanvas S(100, 40);
  DrawCaption(&S.Canvas, {0, 0, 100, 40}, u"Ab", &Font, clBlack, taRightJustify, tlBottom, {}, epNone);
  TRect Ink = S.Surface.InkBounds(clWhite);
  // Right and bottom alignment push two small letters into the far corner, so loose limits do for
  // any usual font.
  EXPECT_GT(Ink.Left, 70);
  EXPECT_GT(Ink.Top, 20);
  TPoint Size;
  MeasureCaption(&S.Canvas, {0, 0, 100, 40}, u"Ab", &Font, {}, epNone, Size);
  TPoint Turned;
  MeasureCaption(&S.Canvas, {0, 0, 100, 40}, u"Ab", &Font, {dcfVertical}, epNone, Turned);
  // Turning the text swaps its measured width and height.
  EXPECT_EQ(Turned.X, Size.Y);
  EXPECT_EQ(Turned.Y, Size.X);
}

// A text cut with an ellipsis is placed by its shortened width: it stays inside the rectangle,
// and centring leaves equal margins.
TEST(XPGraphics, EllipsisCaptionsArePlacedByTheirShortenedWidth) {
  TFont Font;
  Font.SetHeight(-14);
  // The box is 70 wide with 20 free pixels on either side, so ink that strays out of it still
  // lands on the surface and is caught.
  const TRect Box(20, 4, 90, 30);
  struct {
    TAlignment Alignment;
    TEllipsisPosition Ellipsis;
    bool Smooth;
  } const Cases[] = {
      {taLeftJustify, epEndEllipsis, false}, {taCenter, epEndEllipsis, false},  {taRightJustify, epEndEllipsis, false},
      {taCenter, epWordEllipsis, false},     {taCenter, epPathEllipsis, false}, {taCenter, epEndEllipsis, true},
      {taRightJustify, epEndEllipsis, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << "alignment " << int(C.Alignment) << ", ellipsis " << int(C.Ellipsis)
                                    << (C.Smooth ? ", smooth" : ""));
    TSurfaceCanvas S(110, 34);
    TXPDrawCaptionFlags F{dcfNoPrefix};
    if (C.Smooth) F.Include(dcfSmoothText);
    // The backslash gives the path ellipsis a last part to keep.
    DrawCaption(&S.Canvas, Box, u"A rather long caption\\that cannot fit", &Font, clBlack, C.Alignment, tlCenter, F,
                C.Ellipsis);
    const TRect Ink = S.Surface.InkBounds(clWhite);
    // Without ink the margins below would mean nothing, so the test stops here.
    ASSERT_GT(Ink.Width(), 0);
    EXPECT_GE(Ink.Left, Box.Left);
    EXPECT_LE(Ink.Right, Box.Right);
    // Cutting drops whole characters, which can leave a few pixels unused: more than 58 of the 70
    // must be filled.
    EXPECT_GT(Ink.Width(), Box.Width() - 12) << "the shortened text fills the width";
    if (C.Alignment == taCenter) {
      // Ink from 23 to 88 would leave margins of 3 and 2, a difference of 1.
      EXPECT_LE(std::abs((Ink.Left - Box.Left) - (Box.Right - Ink.Right)), 3);
    }
  }
  // Turned text is cut along the height.
  TSurfaceCanvas S(34, 110);
  const TRect Tall(4, 20, 30, 90);
  DrawCaption(&S.Canvas, Tall, u"A rather long caption that cannot fit", &Font, clBlack, taCenter, tlCenter,
              {dcfVertical}, epEndEllipsis);
  const TRect Ink = S.Surface.InkBounds(clWhite);
  EXPECT_GE(Ink.Top, Tall.Top);
  EXPECT_LE(Ink.Bottom, Tall.Bottom);
  EXPECT_LE(std::abs((Ink.Top - Tall.Top) - (Tall.Bottom - Ink.Bottom)), 3);
}

TEST(XPGraphics, VerticalCaptionsRunAlongTheHeight) {
  TFont Font;
  Font.SetHeight(-14);
  for (bool Clockwise : {false, true}) {
    TSurfaceCanvas S(30, 120);
    TXPDrawCaptionFlags F{dcfVertical};
    if (Clockwise) F.Include(dcfVertClockwise);
    DrawCaption(&S.Canvas, {0, 0, 30, 120}, u"Vertical", &Font, clBlack, taLeftJustify, tlTop, F, epNone);
    TRect Ink = S.Surface.InkBounds(clWhite);
    EXPECT_GT(Ink.Height(), 2 * Ink.Width()) << Clockwise;
    // Bottom to top, left alignment starts at the bottom; top to bottom at the top.
    if (Clockwise) EXPECT_LT(Ink.Top, 10);
    else EXPECT_GT(Ink.Bottom, 110);
  }
}

}  // namespace
}  // namespace qw
