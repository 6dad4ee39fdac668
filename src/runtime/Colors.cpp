/*
 * Computes colours channel by channel and paints with them on device contexts, bitmaps and
 * canvases. The helpers unpack red from the lowest byte, then green and blue, apply a function and
 * pack the result again. Some functions first resolve system colours with ColorToRGB, while others
 * use the channels as given. The bitmap effects switch their bitmaps to 24 or 32 bits through
 * TPixels and then edit scan lines, where the bytes run blue, green, red.
 */
#include "runtime/Colors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Window.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"

namespace qw {

namespace {

/// Nearest integer, halves to the even neighbour.
Integer N(Double X) { return Integer(std::nearbyint(X)); }

/// The system's MulDiv: nearest, halves away from zero.
Integer MulDiv(Integer A, Integer B, Integer C) {
  if (C == 0) return -1;
  const Int64 P = Int64(A) * B;
  // Adding half the divisor before dividing rounds to nearest, and the sign is put back
  // afterwards: 5 * 1 / 2 gives (10 + 2) / 4 = 3, and -5 * 1 / 2 gives -3. The 64-bit product
  // keeps two large factors from overflowing.
  const Int64 Q = (std::llabs(P) * 2 + std::llabs(C)) / (Int64(std::llabs(C)) * 2);
  return Integer((P < 0) != (C < 0) ? -Q : Q);
}

Integer Red(TColor C) { return C & 0xFF; }
Integer Green(TColor C) { return (C >> 8) & 0xFF; }
Integer Blue(TColor C) { return (C >> 16) & 0xFF; }
// The masks keep a channel from spilling into its neighbour, but they wrap instead of saturating:
// 256 becomes 0. Code that can leave 0..255 has to clamp first.
TColor Rgb(Integer R, Integer G, Integer B) { return TColor((R & 0xFF) | (G & 0xFF) << 8 | (B & 0xFF) << 16); }
Integer Clamp(Integer V) { return std::clamp(V, 0, 255); }

/// Applies F to each channel of the colour.
template <typename F>
TColor PerChannel(TColor C, F Fn) {
  return Rgb(Fn(Red(C)), Fn(Green(C)), Fn(Blue(C)));
}

template <typename F>
TColor PerChannel(TColor A, TColor B, F Fn) {
  return Rgb(Fn(Red(A), Red(B)), Fn(Green(A), Green(B)), Fn(Blue(A), Blue(B)));
}

}  // namespace

// Fraction runs from the smaller channel value to the larger, not from Color1 to Color2, so
// swapping the colours changes nothing: 200 and 100 at 0.25 give 125 either way.
TColor ColorSplit(TColor Color1, TColor Color2, Double Fraction) {
  return PerChannel(ColorToRGB(Color1), ColorToRGB(Color2),
                    [&](Integer A, Integer B) { return std::min(A, B) + N(std::abs(A - B) * Fraction); });
}

TColor ScaleColor(TColor Color, Double Factor) {
  return PerChannel(ColorToRGB(Color), [&](Integer C) { return Clamp(N(C * Factor)); });
}

// The weights add up to 255, so the result stays a byte; Value1 counts for about 70 percent, and
// 255 with 0 gives 179.
Integer GetLightValue(Byte Value1, Byte Value2) { return N((Value1 * 179.0 + Value2 * 76.0) / 255); }

TColor MixColors(TColor Color1, TColor Color2) {
  // The arguments are swapped on purpose of weight: Color2 gets the larger share, so channels 0
  // and 255 give 179.
  return PerChannel(ColorToRGB(Color1), ColorToRGB(Color2),
                    [](Integer A, Integer B) { return GetLightValue(Byte(B), Byte(A)); });
}

TColor ApplyLight(TColor Color, Byte Amount) {
  // Saturates at 255: with Amount 15 the limit is 240, so 239 becomes 254 and 245 becomes 255.
  return PerChannel(ColorToRGB(Color), [&](Integer C) { return C < 255 - Amount ? C + Amount : 255; });
}

TColor ApplyDark(TColor Color, Byte Amount) {
  return PerChannel(ColorToRGB(Color), [&](Integer C) { return Amount < C ? C - Amount : 0; });
}

TColor ModifyColor(Integer Percent, TColor From, TColor To) {
  // The division drops the fraction, so small steps vanish: from 100 to 50 at 1 percent is -50 /
  // 100 = 0, and the channel stays 100.
  return PerChannel(From, To, [&](Integer A, Integer B) { return A + (B - A) * Percent / 100; });
}

TColor GetState_GrayLevel(TColor Color) {
  // Each share is rounded before the sum, so white gives 76 + 150 + 28 = 254, not 255.
  const Integer G = (N(Red(Color) * 0.3) + N(Green(Color) * 0.59) + N(Blue(Color) * 0.11)) & 0xFF;
  return Rgb(G, G, G);
}

TColor GetWarningRed() { return 4210943; }
TColor GetGolden() { return 10336196; }
TColor GetDarkGold() { return 5329233; }

Integer ColorResolution() {
  // Handle 0 asks for the DC of the whole screen, which has to be given back with ReleaseDC.
  const HDC DC = GetDC(0);
  const Integer Bits = GetDeviceCaps(DC, BITSPIXEL);
  ReleaseDC(0, DC);
  return Bits;
}

namespace {

void Gradient(HDC DC, const TRect& R, TColor Color1, TColor Color2, bool Vertical) {
  const Integer Start = Vertical ? R.Top : R.Left, Size = Vertical ? R.Bottom - R.Top : R.Right - R.Left;
  Integer From = Start;
  for (Integer K = 0; K < 256; ++K) {
    // Each edge is computed from Start, so rounding errors do not add up and the last band ends
    // exactly at Start + Size. Below 256 pixels some bands are empty: at size 100 the first ends
    // at 0 and the second at 1.
    const Integer To = Start + MulDiv(K + 1, Size, 256);
    // Dividing by 255 makes the first band exactly Color1 and the last exactly Color2.
    const TColor C = PerChannel(Color1, Color2, [&](Integer A, Integer B) { return A + MulDiv(K, B - A, 255); });
    const HBRUSH Brush = CreateSolidBrush(COLORREF(C));
    FillRect(DC, Vertical ? TRect{R.Left, From, R.Right, To} : TRect{From, R.Top, To, R.Bottom}, Brush);
    // Every band creates its own brush, so leaving this out would leak 256 GDI handles per
    // gradient.
    DeleteObject(Brush);
    From = To;
  }
}

/// Pixels of a bitmap switched to the depth the effect works on.
struct TPixels {
  TBitmap* Bitmap;
  Integer Width, Height, Bytes;
  TPixels(TBitmap* B, TPixelFormat Format)
      : Bitmap(B), Width(B->Width()), Height(B->Height()), Bytes(Format == pf32bit ? 4 : 3) {
    // The new format outlasts this object: the caller's bitmap is not switched back after the
    // effect.
    if (B->PixelFormat() != Format) B->SetPixelFormat(Format);
  }
  // X and Y must lie inside the bitmap. Each row is asked for through ScanLine because bitmap rows
  // may be padded and stored bottom up.
  Byte* At(Integer X, Integer Y) { return static_cast<Byte*>(Bitmap->ScanLine(Y)) + X * Bytes; }
};

bool HasPixels(TBitmap* B) { return B && B->Width() > 0 && B->Height() > 0; }

}  // namespace

void DrawVerticalGradient(HDC DC, const TRect& R, TColor Color1, TColor Color2) {
  Gradient(DC, R, Color1, Color2, true);
}
void DrawHorizontalGradient(HDC DC, const TRect& R, TColor Color1, TColor Color2) {
  Gradient(DC, R, Color1, Color2, false);
}

void BlurBitmap(TBitmap* Source, TBitmap* Destination, Integer Radius, bool Tint, Byte TintRed, Byte TintGreen,
                Byte TintBlue) {
  if (!HasPixels(Source) || !HasPixels(Destination)) return;
  TPixels Src(Source, pf32bit), Dst(Destination, pf32bit);
  // Only the area common to both bitmaps is written, though the averages may still read source
  // pixels beyond it.
  const Integer Width = std::min(Src.Width, Dst.Width), Height = std::min(Src.Height, Dst.Height);
  Radius = std::max(Radius, 0);
  // The averages are computed from the whole source before any destination pixel changes, so a
  // bitmap may be blurred into itself.
  std::vector<Byte> Result(size_t(Width) * Height * 3);
  for (Integer Y = 0; Y < Height; ++Y)
    for (Integer X = 0; X < Width; ++X) {
      Integer Sum[3] = {0, 0, 0}, Count = 0;
      // The window is cut off at the source's edges and Count holds just the pixels inside: radius
      // 1 averages 4 pixels in a corner and 9 in the middle. The pixel itself is always included,
      // so Count is at least 1.
      for (Integer Row = std::max(0, Y - Radius); Row <= std::min(Src.Height - 1, Y + Radius); ++Row)
        for (Integer Col = std::max(0, X - Radius); Col <= std::min(Src.Width - 1, X + Radius); ++Col) {
          const Byte* P = Src.At(Col, Row);
          Sum[0] += P[0], Sum[1] += P[1], Sum[2] += P[2];
          ++Count;
        }
      Byte* Out = &Result[(size_t(Y) * Width + X) * 3];
      Integer B = N(Double(Sum[0]) / Count), G = N(Double(Sum[1]) / Count), R = N(Double(Sum[2]) / Count);
      if (Tint) {
        const TColor T = Rgb(R, G, B);
        // The average is lightened by 15, moved 1 percent towards its grey and then mixed with the
        // tint, which gets about 30 percent. Because ModifyColor drops fractions, the grey step
        // changes a channel only when it differs by 100 or more.
        const TColor V = ModifyColor(1, ApplyLight(T, 15), GetState_GrayLevel(T));
        R = GetLightValue(Byte(Red(V)), TintRed), G = GetLightValue(Byte(Green(V)), TintGreen);
        B = GetLightValue(Byte(Blue(V)), TintBlue);
      }
      Out[0] = Byte(B), Out[1] = Byte(G), Out[2] = Byte(R);
    }
  // Three of the four bytes are copied, so the fourth byte of each destination pixel keeps its
  // value.
  for (Integer Y = 0; Y < Height; ++Y)
    for (Integer X = 0; X < Width; ++X) std::copy_n(&Result[(size_t(Y) * Width + X) * 3], 3, Dst.At(X, Y));
}

void ApplyColorWash(TBitmap* Bitmap, TColor Color, Double Strength) {
  if (!HasPixels(Bitmap)) return;
  TPixels P(Bitmap, pf32bit);
  // Blue comes first to match the byte order in memory. Color is used without ColorToRGB, so it
  // must be a plain RGB value.
  const Integer Wash[3] = {Blue(Color), Green(Color), Red(Color)};
  for (Integer Y = 0; Y < P.Height; ++Y)
    for (Integer X = 0; X < P.Width; ++X) {
      Byte* Px = P.At(X, Y);
      // Strength 0 keeps the pixel and 1 replaces it with Color: 100 washed with 200 at 0.25 gives
      // 75 + 50 = 125.
      for (int I = 0; I < 3; ++I) Px[I] = Byte(Clamp(N((1 - Strength) * Px[I] + Strength * Wash[I])));
    }
}

void UpdateWatermark(TColor Color, TBitmap* Bitmap) {
  if (!HasPixels(Bitmap)) return;
  const TColor C = ColorToRGB(Color);
  TPixels P(Bitmap, pf24bit);
  const Byte* Ref = P.At(0, 0);
  // The top left pixel is the reference that becomes Color, and the others scale with it:
  // reference 200, target 100 and pixel 150 give 75. Its channels are copied first because the
  // loop overwrites that pixel. A reference channel of 0 leaves that channel unchanged everywhere.
  const Integer Target[3] = {Blue(C), Green(C), Red(C)}, Reference[3] = {Ref[0], Ref[1], Ref[2]};
  for (Integer Y = 0; Y < P.Height; ++Y)
    for (Integer X = 0; X < P.Width; ++X) {
      Byte* Px = P.At(X, Y);
      for (int I = 0; I < 3; ++I)
        if (Reference[I] != 0) Px[I] = Byte(Clamp(N(Double(Px[I]) * Target[I] / Reference[I])));
    }
}

void CopyImageIntoImage(TBitmap* Source, TBitmap* Destination, Integer Left, Integer Top, bool SkipCorners) {
  if (!HasPixels(Source) || !HasPixels(Destination)) return;
  TPixels Src(Source, pf24bit), Dst(Destination, pf24bit);
  // Starting at -Top and -Left skips the source part that falls outside the destination: Left -3
  // begins at source column 3.
  for (Integer Y = std::max(0, -Top); Y < Src.Height && Top + Y < Dst.Height; ++Y)
    for (Integer X = std::max(0, -Left); X < Src.Width && Left + X < Dst.Width; ++X) {
      const bool Corner = (X == 0 || X == Src.Width - 1) && (Y == 0 || Y == Src.Height - 1);
      if (SkipCorners && Corner) continue;
      std::copy_n(Src.At(X, Y), 3, Dst.At(Left + X, Top + Y));
    }
}

void CopyImageIntoImage_Centred(TBitmap* Source, TBitmap* Destination, bool SkipCorners) {
  if (!Source || !Destination) return;
  // A larger source gets a negative offset and is cropped on both sides: width 30 in 20 starts at
  // -5.
  CopyImageIntoImage(Source, Destination, (Destination->Width() - Source->Width()) / 2,
                     (Destination->Height() - Source->Height()) / 2, SkipCorners);
}

void DrawClearCell(TCanvas* Canvas, const TRect& R, TColor Color) {
  Canvas->Brush()->SetColor(Color);
  Canvas->FillRect(R);
}

void DrawColor(TCanvas* Canvas, const TRect& R, TColor Color) {
  const Integer Height = R.Bottom - R.Top, Centre = (R.Left + R.Right) / 2;
  Canvas->Brush()->SetColor(Color);
  // The swatch takes its width from the height of R and may reach past its sides when R is narrow.
  // An odd height loses a pixel: 15 gives a width of 14.
  Canvas->FillRect({Centre - Height / 2, R.Top, Centre + Height / 2, R.Bottom});
}

void DrawDisableCell(TCanvas* Canvas, const TRect& R, TColor Color) {
  const TColor SavedBrush = Canvas->Brush()->Color();
  const TBrushStyle SavedStyle = Canvas->Brush()->Style();
  Canvas->Pen()->SetColor(Color);
  const auto Line = [&](Integer X, Integer Y) {
    // Up and to the right at 45 degrees, pulled back onto the top or right edge.
    Integer EndX = X + (R.Bottom - R.Top) + (R.Right - R.Left), EndY = Y - (EndX - X);
    // In a cell of 20 by 16 at 0,0 the line from (0,16) first aims at (36,-20) and is pulled back
    // to (16,0). The one from (8,16) goes from (44,-20) to (24,0) and then to (20,4). Both
    // coordinates move by the same amount, which keeps the slope.
    while (EndY < R.Top || EndX > R.Right) {
      if (EndY < R.Top) EndX -= R.Top - EndY, EndY = R.Top;
      if (EndX > R.Right) EndY += EndX - R.Right, EndX = R.Right;
    }
    Canvas->MoveTo(X, Y);
    Canvas->LineTo(EndX, EndY);
  };
  for (Integer I = 0; I <= (R.Bottom - R.Top) / 8; ++I) Line(R.Left, R.Bottom - 8 * I);
  // Starts 8 pixels in, because the first loop has already drawn the line from the bottom left
  // corner.
  for (Integer I = 0; I <= (R.Right - R.Left) / 8 - 1; ++I) Line(R.Left + 8 + 8 * I, R.Bottom);
  // The brush gets its colour and style back, but the pen keeps Color.
  Canvas->Brush()->SetColor(SavedBrush);
  Canvas->Brush()->SetStyle(SavedStyle);
}

void DrawString(TCanvas* Canvas, const TRect& R, TColor Color, std::string_view Text, Integer Alignment) {
  Canvas->Font()->SetColor(Color);
  TRect Box{R.Left + 2, R.Top, R.Right - 2, R.Bottom};
  AnsiString S(Text);
  // tfNoPrefix shows an ampersand as it is instead of underlining the next character.
  TTextFormat Format{tfSingleLine, tfVerticalCenter, tfNoPrefix};
  Format.Include(Alignment == 1 ? tfRight : Alignment == 2 ? tfCenter : tfLeft);
  Canvas->TextRect(Box, S, Format);
}

void DrawUpdatedImage(TCustomImageList* Images, TCanvas* Canvas, const TRect& R, Integer ImageIndex) {
  // The image sits against the right edge, so one wider than R extends past its left side.
  Images->Draw(Canvas, R.Right - Images->Width(), R.Top, ImageIndex, true);
}

}  // namespace qw
