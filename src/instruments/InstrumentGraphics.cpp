// The shared painting of the instruments (faces, gradients, button faces, soft backgrounds) and
// the counter of the smooth drawing path.
#include "instruments/InstrumentGraphics.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "base/Strings.h"
#include "controls/BitmapUtils.h"
#include "controls/Graphics.h"

namespace qw {

namespace {

// Paints pixels and gradients for the instruments, either straight into the rows of 32-bit bitmaps
// or through a canvas. Brightness changes of raw pixels go through ScalePixel, and the row and
// column helpers clip for themselves, so callers can draw edges that stick out of the bitmap.
// Speckle and noise draw on one shared random generator. Backgrounds and caption glows are built
// in a temporary layer and then blended onto the target. A use counter at the end tracks whether
// smooth drawing is on.
std::mt19937& Generator() {
  // The fixed seed gives the same speckle in each run until InstrumentRandomize is called. As the
  // state is shared, the pattern of one control depends on what was drawn before it.
  static std::mt19937 G(20240521u);
  return G;
}

// Clamps before narrowing to a byte; a brightened 260 becomes 255 and does not wrap round to 4.
Byte Channel(double V) { return Byte(std::clamp<long>(std::lround(V), 0, 255)); }

/// ScaleColorBrightness on a plain RGB value, for loops over pixels.
DWORD ScalePixel(DWORD P, double F) {
  // The shift by one leaves a factor of 1 without effect and lets black brighten under a large
  // factor. A channel of 200 with factor 0.55 gives 201 * 0.55 - 1 = 109.55, so 110. Alpha is
  // kept.
  auto S = [F](Byte C) { return Channel((C + 1) * F - 1); };
  return (P & 0xFF000000u) | DWORD(S(Byte(P >> 16))) << 16 | DWORD(S(Byte(P >> 8))) << 8 | S(Byte(P));
}

/// The pixel (blue, green, red, alpha) of a colour with alpha A.
DWORD PixelOfColor(TColor C, Byte A) {
  // ColorToRGB resolves system colours first. TColor has red in the lowest byte while the pixel
  // has blue there, so the channels are swapped: 0x0000FF with alpha 255 becomes 0xFFFF0000.
  const Integer RGBValue = ColorToRGB(C);
  return DWORD(A) << 24 | DWORD(GetRValue(RGBValue)) << 16 | DWORD(GetGValue(RGBValue)) << 8 | GetBValue(RGBValue);
}

// Number of open StartGdiPlus calls. It is a plain integer without locking, so concurrent callers
// would need their own synchronisation.
Integer GdiUsers = 0;
bool GdiToken = false;

}  // namespace

Integer InstrumentRandom(Integer N) {
  // The distribution requires its lower bound not to exceed the upper one, so zero and negative N
  // are answered here. Otherwise the result runs from 0 to N - 1.
  if (N <= 0) return 0;
  return std::uniform_int_distribution<Integer>(0, N - 1)(Generator());
}

// Restarts the shared sequence, which makes later noise repeatable for a given seed.
void InstrumentRandomize(unsigned Seed) { Generator().seed(Seed); }

// Negative sizes become 0. The caller owns the result, whose pixels Row32 can address.
std::unique_ptr<TBitmap> NewBitmap32(Integer W, Integer H) {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf32bit);
  B->SetSize(std::max(W, 0), std::max(H, 0));
  return B;
}

void SizeBitmap32(TBitmap* Bitmap, Integer W, Integer H) {
  Bitmap->SetPixelFormat(pf32bit);
  Bitmap->SetSize(std::max(W, 0), std::max(H, 0));
}

// Valid for 32-bit bitmaps only, as it treats a row as one DWORD per pixel. Y is not checked here;
// callers clip it beforehand.
DWORD* Row32(TBitmap* Bitmap, Integer Y) { return static_cast<DWORD*>(Bitmap->ScanLine(Y)); }

// Replaces each pixel by the mean of its 3 by 3 neighbourhood, moving a channel by at most Limit,
// which must not be negative. It works in place, so neighbours above and to the left are already
// smoothed when they are read. Other pixel formats go to SmoothBitmapRect.
void SmoothRect32(TBitmap* Bitmap, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Limit) {
  const Integer W = Bitmap->Width(), H = Bitmap->Height();
  if (W <= 0 || H <= 0 || Bitmap->PixelFormat() != pf32bit)
    return SmoothBitmapRect(Bitmap, Left, Top, Right, Bottom, Limit);
  ClipRectToBitmap(Bitmap, Left, Top, Right, Bottom);
  // Row pointers are fetched once, since the inner loop needs three rows for each pixel.
  std::vector<Byte*> Rows(static_cast<size_t>(H));
  for (Integer Y = 0; Y < H; ++Y) Rows[size_t(Y)] = reinterpret_cast<Byte*>(Row32(Bitmap, Y));
  for (Integer Y = Top + 1; Y < Bottom; ++Y) {
    const Integer Y0 = std::max(Y - 1, 0), Y1 = std::min(Y + 1, H - 1);
    Byte* const Line = Rows[size_t(Y)];
    for (Integer X = Left + 1; X < Right; ++X) {
      const Integer X0 = std::max(X - 1, 0), X1 = std::min(X + 1, W - 1);
      Integer Sum[4] = {0, 0, 0, 0};
      for (Integer NY = Y0; NY <= Y1; ++NY) {
        const Byte* P = Rows[size_t(NY)] + 4 * X0;
        for (Integer NX = X0; NX <= X1; ++NX, P += 4) {
          Sum[0] += P[0];
          Sum[1] += P[1];
          Sum[2] += P[2];
          Sum[3] += P[3];
        }
      }
      Byte* Px = Line + 4 * X;
      // The divisor stays 9 even where the square is cut by the bitmap edge. Six neighbours of 90
      // give 540 / 9 = 60, and with Limit 10 the pixel ends at 80.
      for (Integer C = 0; C < 4; ++C) Px[C] = Byte(std::clamp(Sum[C] / 9, Px[C] - Limit, Px[C] + Limit));
    }
  }
}

// Expects source colours already multiplied by their alpha: the source is added to what its alpha
// leaves of the target. The loop bounds are clipped to both bitmaps, so X and Y may be negative.
void BlendOver32(TBitmap* Dest, Integer X, Integer Y, TBitmap* Src) {
  const Integer X0 = std::max(X, 0), X1 = std::min(X + Src->Width(), Dest->Width());
  const Integer Y0 = std::max(Y, 0), Y1 = std::min(Y + Src->Height(), Dest->Height());
  auto Mul255 = [](DWORD A, DWORD B) {
    // Divides by 255 with rounding but without a division: 200 * 127 + 128 = 25528, plus 99 from
    // the shift, shifted by 8 gives 100.
    const DWORD T = A * B + 128;
    return (T + (T >> 8)) >> 8;
  };
  for (Integer Row = Y0; Row < Y1; ++Row) {
    DWORD* D = Row32(Dest, Row);
    const DWORD* S = Row32(Src, Row - Y);
    for (Integer Col = X0; Col < X1; ++Col) {
      const DWORD P = S[Col - X], Keep = 255 - (P >> 24), Px = D[Col];
      // The sum is capped per channel so that none carries into the next. A source red of 64 with
      // alpha 128 over 200 gives 64 + 100 = 164.
      DWORD R = 0;
      for (int C = 0; C < 32; C += 8)
        R |= std::min<DWORD>(255, ((P >> C) & 0xFF) + Mul255((Px >> C) & 0xFF, Keep)) << C;
      D[Col] = R;
    }
  }
}

// X2 is included. Parts outside the bitmap are cut off, which lets callers shade a line just
// outside their rectangle.
void ShadeBitmapRow(TBitmap* Bitmap, Integer X1, Integer X2, Integer Y, double Factor) {
  if (Y < 0 || Y >= Bitmap->Height()) return;
  X1 = std::max(X1, 0);
  X2 = std::min(X2, Bitmap->Width() - 1);
  if (X1 > X2) return;
  DWORD* R = Row32(Bitmap, Y);
  for (Integer X = X1; X <= X2; ++X) R[X] = ScalePixel(R[X], Factor);
}

// Works like ShadeBitmapRow, with Y2 included. A span that is empty after clipping makes the loop
// do nothing.
void ShadeBitmapColumn(TBitmap* Bitmap, Integer X, Integer Y1, Integer Y2, double Factor) {
  if (X < 0 || X >= Bitmap->Width()) return;
  Y1 = std::max(Y1, 0);
  Y2 = std::min(Y2, Bitmap->Height() - 1);
  for (Integer Y = Y1; Y <= Y2; ++Y) {
    DWORD& P = Row32(Bitmap, Y)[X];
    P = ScalePixel(P, Factor);
  }
}

// The constants are in TColor order, with red in the lowest byte. Lit matters for dsRedLed alone;
// styles without a case share the default colour.
TColor DisplayStyleBaseColor(TDisplayStyle Style, bool Lit) {
  switch (Style) {
    case dsWhite: return 0xFFFFFF;
    case dsGray: return 0xDCDCDC;
    case dsRed: return 0x6E6EFF;
    case dsOrange: return 0x46AAFF;
    case dsLilac: return 0xFFA0FF;
    case dsBlue: return 0xFFC500;
    case dsGreen: return 0x96B4A0;
    case dsPaleGreen: return 0xD2EBA0;
    case dsBronze: return 0xA0BEE6;
    case dsRedLed: return Lit ? ScaleColorBrightness(0x323264, 1.3) : TColor(0x323264);
    default: return ScaleColorBrightness(0xC9E4EB, 1.05);
  }
}

void DrawDisplayStyleBackground(TBitmap* Bitmap, const TRect& Rect, bool Lit, TDisplayStyle Style, bool NoOuterEdge) {
  if (!Bitmap || Bitmap->Width() <= 0 || Bitmap->Height() <= 0) return;
  const TColor Base = DisplayStyleBaseColor(Style, Lit);
  if (Style == dsRedLed) {
    DrawFourBandGradient(Bitmap->Canvas(), Rect, Base, 0.5, 0.5, 0.7, 0.9, 1.3, 0.3, 0.6, 0.8, true);
  } else {
    // Clipped to the bitmap because the loop writes through row pointers. If nothing is left, the
    // loops do not run and the divisions by W and H are not reached.
    const Integer X0 = std::max(Rect.Left, 0), Y0 = std::max(Rect.Top, 0);
    const Integer W = std::min(Rect.Right, Bitmap->Width()) - X0, H = std::min(Rect.Bottom, Bitmap->Height()) - Y0;
    const DWORD BasePixel = PixelOfColor(Base, 0);
    for (Integer Y = 0; Y < H; ++Y) {
      DWORD* R = Row32(Bitmap, Y0 + Y) + X0;
      const double FY = 1 - 0.3 * Y / H;
      for (Integer X = 0; X < W; ++X) {
        // Brightness falls from 1 at the top left towards 0.7 at the bottom right, as the mean of
        // a horizontal and a vertical ramp. In the middle both are 0.85.
        const DWORD P = ScalePixel(BasePixel, ((1 - 0.3 * X / W) + FY) / 2);
        // One random value from 0 to 7 is added to all three channels, so the grain varies in
        // lightness and hardly in hue. Sums above 255 stop there.
        const Integer Speck = InstrumentRandom(8);
        auto L = [Speck](Byte C) { return C < 255 - Speck ? DWORD(C + Speck) : DWORD(255); };
        R[X] = L(Byte(P >> 16)) << 16 | L(Byte(P >> 8)) << 8 | L(Byte(P));
      }
    }
  }
  const Integer L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
  auto Row = [Bitmap](Integer Y, Integer X1, Integer X2, double F) { ShadeBitmapRow(Bitmap, X1, X2, Y, F); };
  auto Column = [Bitmap](Integer X, Integer Y1, Integer Y2, double F) { ShadeBitmapColumn(Bitmap, X, Y1, Y2, F); };
  // A display under 31 pixels in either direction gets a three-line inner shadow instead of six,
  // so that it does not fill the face.
  if (Rect.Width() < 31 || Rect.Height() < 31) {
    for (Integer F = 0; F < 3; ++F) {
      // The factors are 0.91, 0.94 and 0.97 from the edge inwards.
      const double K = 1 - (3 - F) * 0.03;
      Row(T + F, L + F, R, K);
      // Starts one row below the line just shaded; otherwise the corner pixel would be darkened
      // twice.
      Column(L + F, T + F + 1, B - 1, K);
    }
    if (!NoOuterEdge) {
      const double Dark = Style == dsRedLed ? 0.5 : 0.55, Light = Style == dsRedLed ? 1.2 : 0.6;
      // These lines lie outside Rect and show only if the bitmap has room around it.
      Row(T - 1, L - 1, R, Dark);
      Column(L - 1, T, B - 1, Dark);
      Row(B, L - 1, R, Light);
      Column(R, T, B - 1, Light);
    }
    return;
  }
  for (Integer F = 0; F < 6; ++F) {
    // Runs from 0.82 next to the edge to 0.97 at the sixth line. The lines start one pixel in,
    // leaving the outermost ones to the edge shading below.
    const double K = 1 - (6 - F) * 0.03;
    Row(T + F + 1, L + F + 1, R - 1, K);
    Column(L + F + 1, T + F + 2, B - 1, K);
  }
  Row(T, L, R - 1, 0.55);
  Row(B - 1, L, R - 1, 0.6);
  // The columns leave out the top and bottom rows, which are already shaded, so the corners are
  // darkened once.
  Column(L, T + 1, B - 2, 0.55);
  Column(R - 1, T + 1, B - 2, 0.6);
  if (!NoOuterEdge) {
    Row(T - 1, L - 1, R - 1, 0.45);
    Column(L - 1, T, B - 1, 0.45);
  }
}

// Spreads five brightness levels of one colour over the ends and three inner splits. S1 to S3 are
// fractions of the length and must ascend.
void DrawFourBandGradient(TCanvas* Canvas, const TRect& Rect, TColor Color, double K0, double K1, double K2, double K3,
                          double K4, double S1, double S2, double S3, bool Horizontal) {
  const TColor C[5] = {ScaleColorBrightness(Color, K0), ScaleColorBrightness(Color, K1),
                       ScaleColorBrightness(Color, K2), ScaleColorBrightness(Color, K3),
                       ScaleColorBrightness(Color, K4)};
  const Integer Start = Horizontal ? Rect.Left : Rect.Top, End = Horizontal ? Rect.Right : Rect.Bottom;
  auto Split = [&](double S) { return Start + Integer(std::lround(S * (End - Start))); };
  // Neighbouring bands share a rounded coordinate, so no gap or overlap can appear. A length of
  // 200 with splits 0.3, 0.6 and 0.8 gives borders at 60, 120 and 160.
  const Integer P[5] = {Start, Split(S1), Split(S2), Split(S3), End};
  for (Integer I = 0; I < 4; ++I) {
    const TRect Band =
        Horizontal ? TRect(P[I], Rect.Top, P[I + 1], Rect.Bottom) : TRect(Rect.Left, P[I], Rect.Right, P[I + 1]);
    DrawLinearGradient(Canvas, Band, C[I], C[I + 1], Horizontal);
  }
}

void DrawInstrumentButton(TBitmap* Bitmap, TColor BaseColor, TColor FrameColor, const TRect& Rect,
                          std::string_view Caption, TFont* Font, TColor LightColor, TDrawInstrumentButtonFlags Flags,
                          TDrawInstrumentButtonCaptionStyle CaptionStyle, TGlowIntensity GlowIntensity) {
  TCanvas* C = Bitmap->Canvas();
  const bool Pressed = Flags.Contains(dibfPressed), Backlit = Flags.Contains(dibfBacklighted);
  // 1. The caption's colour.
  TColor CaptionColor;
  if (Flags.Contains(dibfDisabled))
    CaptionColor = CaptionStyle == dibcNormal && Backlit ? TColor(0x625B66) : TColor(0xAFAFAF);
  else if (CaptionStyle == dibcLightedOff) CaptionColor = Font->Color();
  else if (CaptionStyle == dibcLightedOn) CaptionColor = LightColor;
  else CaptionColor = Backlit ? TColor(0x625B66) : TColor(0xFFFFFF);
  // 2. Frame.
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FrameColor);
  C->FrameRect(Rect);
  TRect Face = Rect;
  Face.Inflate(-1, -1);
  if (Pressed) {
    // The face of a pressed button moves by one pixel, which uncovers a strip at the top and left;
    // filling the whole rectangle first gives that strip the frame colour.
    C->FillRect(Rect);
    Face.Offset(1, 1);
  }
  // 3. Face.
  const bool Horz = Flags.Contains(dibfHorzGradient);
  if (Backlit)
    DrawFourBandGradient(C, Face, ScaleColorBrightness(0x7BFFFF, 1.2), 1.0, 0.95, 0.9, 0.75, 0.8, 0.25, 0.5, 0.8, Horz);
  else
    DrawFourBandGradient(C, Face, ScaleColorBrightness(BaseColor, 1.1), 1.0, 0.8, 0.8, 0.7, 0.5, 0.1, 0.5, 0.95, Horz);
  // 4. Caption, with the glow of a lit one first.
  if (!Caption.empty() && CaptionStyle != dibcNone) {
    TRect TextRect = Rect;
    TextRect.Offset(1, 0);
    // The caption moves together with the pressed face.
    if (Pressed) TextRect.Offset(1, 1);
    const WideString Text = Utf8ToWide(Caption);
    const TXPDrawCaptionFlags TextFlags{dcfNoPrefix, dcfSmoothText};
    if (CaptionStyle == dibcLightedOn) {
      // The layer has the size of the whole bitmap, so the caption's coordinates can be used in it
      // unchanged.
      auto Layer = NewBitmap32(Bitmap->Width(), Bitmap->Height());
      TCanvas* LC = Layer->Canvas();
      LC->Brush()->SetColor(BaseColor);
      LC->FillRect({0, 0, Layer->Width(), Layer->Height()});
      TPoint Size;
      MeasureCaption(LC, TextRect, Text, Font, TextFlags, epNone, Size);
      TRect Box = Bounds(TextRect.Left + (TextRect.Width() - Size.X) / 2,
                         TextRect.Top + (TextRect.Height() - Size.Y) / 2, Size.X, Size.Y);
      // Widens the glow by half the number of UTF-16 units at each side: 8 characters add 4 pixels
      // left and right.
      const Integer Widen = Integer(Text.size()) / 2;
      Box.Inflate(Widen, 0);
      Box.Offset(0, 1);
      LC->Brush()->SetColor(ScaleColorBrightness(CaptionColor, 0.85));
      // Without a pen the rounded box has no outline that would blur into the glow; the style is
      // restored right after.
      LC->Pen()->SetStyle(psClear);
      LC->RoundRect(Box.Left, Box.Top, Box.Right, Box.Bottom, 2, 2);
      LC->Pen()->SetStyle(psSolid);
      GaussianBlurBitmap(Layer.get(), 4);
      // Turns the background colour into transparency after the blur, so that just the soft light
      // is left for blending.
      ColorToAlpha(Layer.get(), BaseColor);
      // Opacity grows by 24 per level from 15 and is capped at 255: level 5 gives 135 and level 10
      // gives 255.
      AlphaBlendDC(C->Handle(), 0, 0, Layer->Width(), Layer->Height(), LC->Handle(), 0, 0,
                   Byte(std::min<Integer>(255, GlowIntensity * 24 + 15)), true);
    }
    // Drawn after the glow so that the letters stay sharp on top of it.
    DrawCaption(C, TextRect, Text, Font, CaptionColor, taCenter, tlCenter, TextFlags, epNone);
  }
  // 5. The edges of a pressed face.
  if (Pressed) {
    const Integer L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
    C->Brush()->SetColor(ScaleColorBrightness(FrameColor, 1.2));
    // The shifted face has covered the right and bottom frame lines, so the frame is drawn again.
    C->FrameRect(Rect);
    C->Pen()->SetColor(ScaleColorBrightness(FrameColor, 1.3));
    C->MoveTo(L, B - 1);
    C->LineTo(R - 1, B - 1);
    // LineTo leaves out its end point, so the top right pixel keeps the frame colour.
    C->LineTo(R - 1, T);
    C->Pen()->SetColor(Backlit ? ScaleColorBrightness(0x7BFFFF, 0.7) : ScaleColorBrightness(FrameColor, 1.1));
    C->MoveTo(L + 1, B - 2);
    C->LineTo(R - 2, B - 2);
    C->LineTo(R - 2, T);
  }
  // 6. Noise.
  if (Flags.Contains(dibfAddNoise))
    AddBitmapNoise(Bitmap, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, Horz ? 20 : 10);
}

void DrawInstrumentBackground(TCanvas* Canvas, const TRect& Rect, TColor Color, TInstrumentBackgroundOptions Options) {
  const Integer W = Rect.Width(), H = Rect.Height();
  if (W <= 0 || H <= 0) return;
  const bool Back = Options.Contains(iboDrawBackground), Border = Options.Contains(iboDrawBorder);
  auto Layer = NewBitmap32(W, H);
  TCanvas* LC = Layer->Canvas();
  // Without a background the layer is black and fully transparent apart from its border, which
  // then acts as a faint dark outline.
  LC->Brush()->SetColor(Back ? Color : clBlack);
  LC->FillRect({0, 0, W, H});
  if (Border) {
    LC->Pen()->SetColor(clBlack);
    LC->MoveTo(0, H - 1);
    LC->LineTo(0, 0);
    // Goes to W and not W - 1, because LineTo does not draw the last pixel.
    LC->LineTo(W, 0);
    LC->Pen()->SetColor(0x404040);
    LC->MoveTo(W - 1, 0);
    LC->LineTo(W - 1, H - 1);
    LC->LineTo(0, H - 1);
  }
  // GDI drawing does not set a usable alpha value, so alpha is written by hand once the fill and
  // lines are done.
  auto SetAlpha = [&](Integer X, Integer Y, Byte A) {
    DWORD& P = Row32(Layer.get(), Y)[X];
    P = (P & 0x00FFFFFF) | DWORD(A) << 24;
  };
  auto ForBorder = [&](auto&& Do) {
    for (Integer X = 0; X < W; ++X) Do(X, 0), Do(X, H - 1);
    // The columns skip the first and last row, which the loop above has already handled.
    for (Integer Y = 1; Y < H - 1; ++Y) Do(0, Y), Do(W - 1, Y);
  };
  for (Integer Y = 0; Y < H; ++Y)
    for (Integer X = 0; X < W; ++X) SetAlpha(X, Y, Back ? 255 : 0);
  if (Border) ForBorder([&](Integer X, Integer Y) { SetAlpha(X, Y, Back ? 160 : 96); });
  // Runs after the alpha values are set. A limit of 255 cannot hold back a byte channel; without a
  // background the change per channel is held to 64.
  SmoothBitmapRect(Layer.get(), 0, 0, W, H, Back ? 255 : 64);
  HDC DC = Canvas->Handle();
  AlphaBlendDC(DC, Rect.Left, Rect.Top, W, H, LC->Handle(), 0, 0, 255, true);
  // The layer is reused for the grain once its first content has been blended.
  if (Back && Options.Contains(iboNoise)) {
    for (Integer Y = 0; Y < H; ++Y) {
      DWORD* R = Row32(Layer.get(), Y);
      // Black with an alpha of 0 to 9 darkens a pixel by at most about 3.5 percent.
      for (Integer X = 0; X < W; ++X) R[X] = DWORD(InstrumentRandom(10)) << 24;
    }
    // Clears the alpha along the border so that the grain leaves it untouched.
    if (Border) ForBorder([&](Integer X, Integer Y) { SetAlpha(X, Y, 0); });
    AlphaBlendDC(DC, Rect.Left, Rect.Top, W, H, LC->Handle(), 0, 0, 255, true);
  }
}

// Draws a band between neighbouring stops, taking them in their stored order without sorting. No
// gradient or no stops draws nothing, and a single stop gives a plain fill.
void DrawGradient(TCanvas* Canvas, const TRect& Rect, TXPGradient* Gradient, bool Horizontal) {
  const Integer N = Gradient ? Gradient->Count() : 0;
  if (N == 0) return;
  if (N == 1) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Gradient->Stop(0)->Color());
    Canvas->FillRect(Rect);
    return;
  }
  // Vertical positions count from the bottom: in a height of 200, 25 percent lies 50 pixels above
  // Rect.Bottom.
  auto Coord = [&](TXPPercent P) {
    return Horizontal ? Rect.Left + Integer(std::lround((Rect.Right - Rect.Left) * P / 100.0))
                      : Rect.Bottom - Integer(std::lround((Rect.Bottom - Rect.Top) * P / 100.0));
  };
  auto Band = [&](TXPPercent PA, TColor CA, TXPPercent PB, TColor CB) {
    const Integer A = Coord(PA), B = Coord(PB);
    DrawLinearGradient(Canvas, Horizontal ? TRect(A, Rect.Top, B, Rect.Bottom) : TRect(Rect.Left, A, Rect.Right, B), CA,
                       CB, Horizontal);
  };
  TXPGradientColorStop* First = Gradient->Stop(0);
  TXPGradientColorStop* Last = Gradient->Stop(N - 1);
  // A first stop at 20 leaves 0 to 20 open; that part gets the stop's own colour at both ends,
  // which makes it even. The last stop is extended to 100 in the same way.
  if (First->Position() != 0) Band(0, First->Color(), First->Position(), First->Color());
  for (Integer I = 0; I + 1 < N; ++I)
    Band(Gradient->Stop(I)->Position(), Gradient->Stop(I)->Color(), Gradient->Stop(I + 1)->Position(),
         Gradient->Stop(I + 1)->Color());
  if (Last->Position() != 100) Band(Last->Position(), Last->Color(), 100, Last->Color());
}

// Works through the canvas pixel by pixel, so unlike ShadeBitmapRow it does not need a bitmap. X2
// is included.
void ShadeHorzLine(TCanvas* Canvas, Integer X1, Integer X2, Integer Y, double Factor) {
  for (Integer X = X1; X <= X2; ++X) {
    const TColor P = Canvas->Pixels(X, Y);
    // GDI returns CLR_INVALID for a pixel outside the clipping area, and that value must not be
    // scaled as a colour.
    if (P != TColor(CLR_INVALID)) Canvas->SetPixels(X, Y, ScaleColorBrightness(P, Factor));
  }
}

void ShadeVertLine(TCanvas* Canvas, Integer X, Integer Y1, Integer Y2, double Factor) {
  for (Integer Y = Y1; Y <= Y2; ++Y) {
    const TColor P = Canvas->Pixels(X, Y);
    if (P != TColor(CLR_INVALID)) Canvas->SetPixels(X, Y, ScaleColorBrightness(P, Factor));
  }
}

// The first user switches the flag on and later ones just count.
void StartGdiPlus() {
  if (GdiUsers == 0 && !GdiToken) GdiToken = true;
  ++GdiUsers;
}

void StopGdiPlus() {
  // Calls must be paired with StartGdiPlus: after two starts, one stop leaves the count at 1 and
  // smooth drawing stays on.
  --GdiUsers;
  if (GdiUsers == 0 && GdiToken) GdiToken = false;
}

bool GdiPlusRunning() { return GdiToken; }

}  // namespace qw
