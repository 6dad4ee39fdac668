/*
 * Changes bitmaps in place, reading each row that ScanLine returns as an array of TPixel. The
 * routines that alter a TBitmap ask Usable first and return with the pixels untouched when it
 * refuses; the two for TAlphaBitmap need no such test, since its sections are 32-bit. ForEachPixel
 * drives the filters that treat each pixel alone, while blur and softening read neighbours and
 * walk the bitmap themselves. The noise routines draw from one shared generator, so XPRandomize
 * has to run before them for a chosen sequence.
 */
#include "controls/BitmapUtils.h"

#include <cmath>
#include <random>
#include <vector>

#include "runtime/Assert.h"
#include "controls/AlphaImage.h"
#include "controls/Graphics.h"

namespace qw {

namespace {

// Created on first use with the library's fixed default seed, so the noise sequence repeats from
// run to run until XPRandomize sets another seed.
std::mt19937& Generator() {
  static std::mt19937 G;
  return G;
}

/// 0 .. N - 1 (0 when N <= 0).
Integer Random(Integer N) {
  if (N <= 0) return 0;
  return std::uniform_int_distribution<Integer>(0, N - 1)(Generator());
}
double Random() { return std::uniform_real_distribution<double>(0, 1)(Generator()); }

// The field order is the byte order of a 32-bit pixel in memory; changing it would swap channels
// in every routine that casts a scan line.
struct TPixel {
  Byte B, G, R, A;
};

/// Whether the routines may touch the bitmap: 32 bits per pixel.
bool Usable(TBitmap* Bitmap) {
  if (Bitmap && (Bitmap->PixelFormat() == pf32bit || Bitmap->PixelFormat() == pfDevice)) return true;
  AssertFailure("Assertion failure (XPBitmapUtils): a 32-bit bitmap is required");
  return false;
}

TPixel* Row(TBitmap* Bitmap, Integer Y) { return static_cast<TPixel*>(Bitmap->ScanLine(Y)); }

TColor ColorOf(const TPixel& P) { return RGB(P.R, P.G, P.B); }
void SetColor(TPixel& P, TColor C) {
  P.R = Byte(C);
  P.G = Byte(C >> 8);
  P.B = Byte(C >> 16);
}

// C * A / 255 rounded to nearest: 100 at alpha 128 gives (12800 + 127) / 255 = 50. An A of 255
// returns C unchanged.
Byte MulDiv255(Integer C, Integer A) { return Byte((C * A + 127) / 255); }

/// Every pixel of every row of a 32-bit bitmap.
template <class F>
void ForEachPixel(TBitmap* Bitmap, F Do) {
  for (Integer Y = 0; Y < Bitmap->Height(); ++Y) {
    TPixel* P = Row(Bitmap, Y);
    for (Integer X = 0; X < Bitmap->Width(); ++X) Do(P[X]);
  }
}

// The grey value is taken first, so only its lightness matters: L = 0 becomes 255 - 153 = 102 and
// 255 stays 255. Alpha is kept, because SetColor writes three bytes only.
void Lighten(TPixel& P) {
  Byte G = GreyValue(P.R, P.G, P.B), H = 0, S = 0, L = 0;
  ColorToHSL(RGB(G, G, G), H, S, L);
  L = Byte(255 - (255 - L) * 3 / 5);
  SetColor(P, HSLToColor(H, 0, L));
}

// Convolves one row or column with the weights, which are centred at index 100 of W. Results go to
// a separate vector so that blurred pixels do not feed their neighbours, and positions past either
// end repeat the border pixel, which keeps the edges from darkening.
void BlurLine(std::vector<TPixel>& Line, const std::vector<double>& W, Integer Size) {
  const Integer N = Integer(Line.size());
  std::vector<TPixel> Out(Line.size());
  for (Integer X = 0; X < N; ++X) {
    double Sum[4] = {};
    for (Integer K = -Size; K <= Size; ++K) {
      const TPixel& P = Line[std::clamp(X - K, 0, N - 1)];
      const double Wk = W[K + 100];
      Sum[0] += Wk * P.B, Sum[1] += Wk * P.G, Sum[2] += Wk * P.R, Sum[3] += Wk * P.A;
    }
    // The weights sum to one up to rounding; a full byte must stay full.
    auto Clip = [](double V) {
      V += 1e-9;
      return V >= 255 ? Byte(255) : V < 0 ? Byte(0) : Byte(V);
    };
    Out[X] = {Clip(Sum[0]), Clip(Sum[1]), Clip(Sum[2]), Clip(Sum[3])};
  }
  Line = std::move(Out);
}

}  // namespace

void XPRandomize(unsigned Seed) { Generator().seed(Seed); }

// Right and Bottom end as the index of the last column and row at most, so a width of 10 gives 9.
// A rectangle wholly outside ends up with its bounds crossed, and the callers' loops then do not
// run.
void ClipRectToBitmap(TBitmap* Bitmap, Integer& Left, Integer& Top, Integer& Right, Integer& Bottom) {
  if (!Bitmap) return;
  Left = std::max(Left, 0);
  Top = std::max(Top, 0);
  Right = std::min(Right, Bitmap->Width() - 1);
  Bottom = std::min(Bottom, Bitmap->Height() - 1);
}

void SmoothBitmapRect(TBitmap* Bitmap, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Limit) {
  if (!Usable(Bitmap)) return;
  ClipRectToBitmap(Bitmap, Left, Top, Right, Bottom);
  const Integer W = Bitmap->Width(), H = Bitmap->Height();
  // Starting one pixel in and stopping before Right keeps all nine neighbours inside the bitmap,
  // as the division by 9 needs. The work is done in place, so the pixels above and to the left are
  // already softened when they are summed.
  for (Integer Y = Top + 1; Y < Bottom; ++Y)
    for (Integer X = Left + 1; X < Right; ++X) {
      Byte* Px = reinterpret_cast<Byte*>(&Row(Bitmap, Y)[X]);
      for (Integer C = 0; C < 4; ++C) {
        Integer Sum = 0;
        for (Integer DY = -1; DY <= 1; ++DY)
          for (Integer DX = -1; DX <= 1; ++DX) {
            Integer NX = X + DX, NY = Y + DY;
            if (NX >= 0 && NX < W && NY >= 0 && NY < H) Sum += reinterpret_cast<Byte*>(&Row(Bitmap, NY)[NX])[C];
          }
        Integer Old = Px[C];
        // With an old byte of 100, a mean of 60 and a Limit of 10 the result is 90. Limit must not
        // be negative, as std::clamp needs its lower bound first.
        Px[C] = Byte(std::clamp(Sum / 9, Old - Limit, Old + Limit));
      }
    }
}

// Blurs rows and then columns with one set of weights, which equals a two-dimensional Gaussian at
// far less cost. Radius is the standard deviation, and alpha is blurred like the colours.
void GaussianBlurBitmap(TBitmap* Bitmap, double Radius) {
  if (!Usable(Bitmap) || Radius <= 0) return;
  std::vector<double> W(201);
  double Sum = 0;
  for (Integer K = -100; K <= 100; ++K) Sum += W[K + 100] = std::exp(-std::pow(K / Radius, 2) / 2);
  for (double& V : W) V /= Sum;
  // Cuts off the outer weights while both tails together stay below 1/510, half a step of a byte.
  // For Radius 1 the loop stops at 3, so Size becomes 2 and five pixels are weighed.
  Integer Size = 100;
  double Tail = 0;
  while (Size > 1) {
    Tail += 2 * W[Size + 100];
    if (Tail >= 1.0 / 510) break;
    --Size;
  }
  Size = std::max<Integer>(Size - 1, 1);
  // The remaining weights are scaled to sum to one again; without this the cut tails would darken
  // the image.
  Sum = 0;
  for (Integer K = -Size; K <= Size; ++K) Sum += W[K + 100];
  for (Integer K = -Size; K <= Size; ++K) W[K + 100] /= Sum;
  const Integer Wd = Bitmap->Width(), Ht = Bitmap->Height();
  std::vector<TPixel> Line;
  for (Integer Y = 0; Y < Ht; ++Y) {
    TPixel* P = Row(Bitmap, Y);
    Line.assign(P, P + Wd);
    BlurLine(Line, W, Size);
    std::copy(Line.begin(), Line.end(), P);
  }
  // The columns read what the row pass has written, so this pass must come second.
  for (Integer X = 0; X < Wd; ++X) {
    Line.resize(size_t(Ht));
    for (Integer Y = 0; Y < Ht; ++Y) Line[Y] = Row(Bitmap, Y)[X];
    BlurLine(Line, W, Size);
    for (Integer Y = 0; Y < Ht; ++Y) Row(Bitmap, Y)[X] = Line[Y];
  }
}

void AddBitmapNoise(TBitmap* Bitmap, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Limit) {
  if (!Usable(Bitmap)) return;
  ClipRectToBitmap(Bitmap, Left, Top, Right, Bottom);
  for (Integer Y = Top; Y < Bottom; ++Y)
    for (Integer X = Left; X < Right; ++X) {
      TPixel& P = Row(Bitmap, Y)[X];
      SetColor(P, LightenColor(ColorOf(P), Byte(Random(Limit))));
      P.A = 0;
    }
}

void AddStreakNoise(TBitmap* Bitmap, Integer Range, Integer RunLength, double Step) {
  if (!Usable(Bitmap)) return;
  // TurnChance is the threshold a draw must exceed to turn: a RunLength of 10 gives 0.9, a turn
  // about every tenth pixel. With Step 0.01 and Range 5 the shade swings between about -0.05 and
  // 0.05.
  const double MaxShade = Step * Range, TurnChance = 1 - 1.0 / RunLength;
  // Shade and Direction live outside the lambda, so a streak carries on from the end of one row
  // into the next.
  double Shade = 0, Direction = 1;
  ForEachPixel(Bitmap, [&](TPixel& P) {
    if (Random() > TurnChance || std::abs(Shade) >= MaxShade) Direction = -Direction;
    Shade += Direction * Step;
    SetColor(P, ScaleColorBrightness(ColorOf(P), 1 - Shade));
    P.A = 0;
  });
}

void FillNoiseBitmap(TBitmap* Bitmap, Integer Amount) {
  if (!Usable(Bitmap)) return;
  ForEachPixel(Bitmap, [&](TPixel& P) {
    // D runs from -Amount to Amount - 1. Its sign picks white or black and its size is the alpha,
    // so D = 20 stores 20 in all four bytes. Amount must not exceed 255, or the alpha no longer
    // fits.
    Integer D = Random(2 * Amount) - Amount;
    Byte A = Byte(std::abs(D));
    Byte C = D > 0 ? 255 : 0;
    P = {MulDiv255(C, A), MulDiv255(C, A), MulDiv255(C, A), A};
  });
}

void GrayscaleBitmap(TBitmap* Bitmap) {
  if (!Usable(Bitmap)) return;
  ForEachPixel(Bitmap, [](TPixel& P) { P.R = P.G = P.B = GreyValue(P.R, P.G, P.B); });
}

void ColorToAlpha(TBitmap* Bitmap, TColor Color) {
  if (!Usable(Bitmap)) return;
  const Integer Key = ColorToRGB(Color);
  ForEachPixel(Bitmap, [&](TPixel& P) {
    Integer D =
        std::abs(P.R - (Key & 0xFF)) + std::abs(P.G - ((Key >> 8) & 0xFF)) + std::abs(P.B - ((Key >> 16) & 0xFF));
    // The summed channel distance is capped at full opacity. Against a white key, (235, 245, 255)
    // is 20 + 10 + 0 = 30 away, so alpha is 30 and red becomes 28; the result is premultiplied.
    if (D > 254) D = 255;
    P.A = Byte(D);
    if (D != 255) P.R = MulDiv255(P.R, D), P.G = MulDiv255(P.G, D), P.B = MulDiv255(P.B, D);
  });
}

// Expects straight colours; a second pass over the same pixels would darken the translucent ones
// again.
void PremultiplyAlpha(TAlphaBitmap* Bitmap) {
  for (Integer Y = 0; Y < Bitmap->Height(); ++Y) {
    TPixel* P = reinterpret_cast<TPixel*>(Bitmap->ScanLine(Y));
    for (Integer X = 0; X < Bitmap->Width(); ++X)
      if (P[X].A != 255)
        P[X].R = MulDiv255(P[X].R, P[X].A), P[X].G = MulDiv255(P[X].G, P[X].A), P[X].B = MulDiv255(P[X].B, P[X].A);
  }
}

void LightenBitmap(TBitmap* Bitmap) {
  if (!Usable(Bitmap)) return;
  ForEachPixel(Bitmap, Lighten);
}

void LightenAlphaBitmap(TAlphaBitmap* Bitmap) {
  for (Integer Y = 0; Y < Bitmap->Height(); ++Y) {
    TPixel* P = reinterpret_cast<TPixel*>(Bitmap->ScanLine(Y));
    for (Integer X = 0; X < Bitmap->Width(); ++X) Lighten(P[X]);
  }
}

void ShadeCanvasRect(TCanvas* Canvas, const TRect& Rect, double Factor) {
  for (Integer X = Rect.Left; X <= Rect.Right; ++X)
    for (Integer Y = Rect.Top; Y <= Rect.Bottom; ++Y)
      Canvas->SetPixels(X, Y, ScaleColorBrightness(Canvas->Pixels(X, Y), Factor));
}

// With Level 3 the bounds are 7 and 13 tenths: a lightness of 100 goes to 70 for Kind 0, and for
// Kind 1 to 70, 100 and 130 at Steps 0, 4 and 8. Hue and saturation stay, and the clamp catches
// the negative lightness that a Level above 10 can give.
TColor FadeColor(TColor Color, Byte Kind, Integer Step, Byte Level) {
  Byte H = 0, S = 0, L = 0;
  ColorToHSL(Color, H, S, L);
  const double Lo = 10 - Level, Hi = 10 + Level;
  double NewL = L;
  switch (Kind) {
    case 0: NewL = Integer(L) * Integer(Lo) / 10; break;
    case 1: NewL = std::min(255.0, double(std::lrint((Lo + (Hi - Lo) * Step / 8) * L / 10))); break;
    case 2: NewL = std::min(255.0, double(std::lrint((Hi - (Hi - Lo) * Step / 8) * L / 10))); break;
    default: break;
  }
  return HSLToColor(H, S, Byte(std::clamp(NewL, 0.0, 255.0)));
}

}  // namespace qw
