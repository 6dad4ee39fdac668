// Pixel painting shared by the primitives: mixes, brushes, region and mask fills, cosmetic lines.
#include <cstdlib>

#include "platform/GdiObjects.h"
#include "platform/Window.h"

namespace qw {

COLORREF ResolveColor(COLORREF C) {
  if (C & 0x80000000u) return GetSysColor(int(C & 0xFF));
  return C & 0x00FFFFFF;
}

DWORD ApplyRop2(int Rop2, DWORD P, DWORD D) {
  DWORD R;
  switch (Rop2) {
    case R2_BLACK: R = 0; break;
    case R2_NOTMERGEPEN: R = ~(P | D); break;
    case R2_MASKNOTPEN: R = ~P & D; break;
    case R2_NOTCOPYPEN: R = ~P; break;
    case R2_MASKPENNOT: R = P & ~D; break;
    case R2_NOT: R = ~D; break;
    case R2_XORPEN: R = P ^ D; break;
    case R2_NOTMASKPEN: R = ~(P & D); break;
    case R2_MASKPEN: R = P & D; break;
    case R2_NOTXORPEN: R = ~(P ^ D); break;
    case R2_NOP: return D;
    case R2_MERGENOTPEN: R = ~P | D; break;
    case R2_MERGEPENNOT: R = P | ~D; break;
    case R2_MERGEPEN: R = P | D; break;
    case R2_WHITE: R = 0xFFFFFF; break;
    default: R = P; break;
  }
  return 0xFF000000u | (R & 0xFFFFFF);
}

namespace {

// 8x8 hatch masks, one byte per row, bit 7 the leftmost pixel.
constexpr Byte cHatch[6][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0xFF},                       // horizontal
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

inline int Mod(int A, int B) {
  int M = A % B;
  return M < 0 ? M + B : M;
}

}  // namespace

TBrushPaint::TBrushPaint(const TDCState& State, HBRUSH Brush, TPoint SurfaceBrushOrg) : FOrg(SurfaceBrushOrg) {
  TBrushObject* B = FindBrush(Brush);
  if (!B || B->Log.lbStyle == BS_NULL) {
    FNull = true;
    return;
  }
  FColor = PixelOf(ResolveColor(B->Log.lbColor));
  if (Brush == GetStockObject(DC_BRUSH)) FColor = PixelOf(ResolveColor(State.DCBrushColor));
  FBk = PixelOf(ResolveColor(State.BkColor));
  if (B->Log.lbStyle == BS_HATCHED) {
    FSolid = false;
    FHatch = int(B->Log.lbHatch);
    FTransparentBk = State.BkMode == TRANSPARENT;
  } else if (B->Log.lbStyle == BS_PATTERN) {
    FSolid = false;
    FPattern = B;
    FPatFore = PixelOf(ResolveColor(State.TextColor));
    FPatBack = FBk;
  }
}

bool TBrushPaint::At(Integer X, Integer Y, DWORD& Pixel) const {
  if (FSolid) {
    Pixel = FColor;
    return true;
  }
  if (FHatch >= 0) {
    int PX = Mod(X - FOrg.X, 8), PY = Mod(Y - FOrg.Y, 8);
    if (cHatch[FHatch][PY] & (0x80 >> PX)) {
      Pixel = FColor;
      return true;
    }
    if (FTransparentBk) return false;
    Pixel = FBk;
    return true;
  }
  int PX = Mod(X - FOrg.X, FPattern->PatternWidth), PY = Mod(Y - FOrg.Y, FPattern->PatternHeight);
  DWORD P = FPattern->Pattern[size_t(PY) * FPattern->PatternWidth + PX];
  if (FPattern->PatternMono) P = (P & 0xFFFFFF) ? FPatBack : FPatFore;
  Pixel = P | 0xFF000000u;
  return true;
}

namespace {

template <class F>
void ForClipped(TDrawTarget& T, const TRect& Box, F&& Span) {
  for (const TRect& C : T.Clip().Rects()) {
    TRect R = C.Intersect(Box);
    if (R.IsEmpty()) continue;
    for (Integer Y = R.Top; Y < R.Bottom; ++Y) Span(Y, R.Left, R.Right);
  }
}

inline void PaintPixel(DWORD* Px, Integer X, Integer Y, const TBrushPaint& Paint, int Rop2) {
  DWORD P;
  if (Paint.At(X, Y, P)) *Px = Rop2 == R2_COPYPEN ? P : ApplyRop2(Rop2, P, *Px);
}

}  // namespace

void FillRectWith(TDrawTarget& T, const TRect& Box, const TBrushPaint& Paint, int Rop2) {
  if (Paint.Null() || Rop2 == R2_NOP) return;
  TPixelSurface& S = T.Surface();
  if (Paint.Solid() && Rop2 == R2_COPYPEN) {
    DWORD C = Paint.Color();
    ForClipped(T, Box, [&](Integer Y, Integer L, Integer R) { std::fill(S.Row(Y) + L, S.Row(Y) + R, C); });
    return;
  }
  ForClipped(T, Box, [&](Integer Y, Integer L, Integer R) {
    DWORD* Row = S.Row(Y);
    for (Integer X = L; X < R; ++X) PaintPixel(Row + X, X, Y, Paint, Rop2);
  });
}

void FillRegionWith(TDrawTarget& T, const TRegion& Area, const TBrushPaint& Paint, int Rop2) {
  for (const TRect& R : Area.Rects()) FillRectWith(T, R, Paint, Rop2);
}

void FillMaskWith(TDrawTarget& T, const TRect& Box, const Byte* Mask, int MaskStride, const TBrushPaint& Paint,
                  int Rop2) {
  if (Paint.Null() || Rop2 == R2_NOP) return;
  TPixelSurface& S = T.Surface();
  ForClipped(T, Box, [&](Integer Y, Integer L, Integer R) {
    DWORD* Row = S.Row(Y);
    const Byte* M = Mask + size_t(Y - Box.Top) * MaskStride - Box.Left;
    for (Integer X = L; X < R; ++X)
      if (M[X] >= 128) PaintPixel(Row + X, X, Y, Paint, Rop2);
  });
}

namespace {

// Dash patterns of the cosmetic styles in pixels: on, off, on, off...
struct TDashes {
  int Count;
  int Len[6];
};
constexpr TDashes cDashes[] = {
    {0, {}},                  // solid
    {2, {18, 6}},             // dash
    {2, {3, 3}},              // dot
    {4, {9, 6, 3, 6}},        // dash dot
    {6, {9, 3, 3, 3, 3, 3}},  // dash dot dot
};

// The length of every style's pattern divides it, so a position may be kept modulo it.
constexpr int cStylePeriod = 24;

// Whether position Pos along a styled line is on a dash.
bool OnDash(UINT Style, int Pos) {
  if (Style == PS_ALTERNATE) return (Pos & 1) == 0;
  if (Style >= PS_DASH && Style <= PS_DASHDOTDOT) {
    const TDashes& D = cDashes[Style];
    int Total = 0;
    for (int I = 0; I < D.Count; ++I) Total += D.Len[I];
    int P = Pos % Total;
    for (int I = 0; I < D.Count; ++I) {
      if (P < D.Len[I]) return (I & 1) == 0;
      P -= D.Len[I];
    }
  }
  return true;
}

}  // namespace

void DrawCosmeticLine(TDrawTarget& T, TPoint A, TPoint B, DWORD Color, UINT Style, int Rop2, int& StylePos, bool Last) {
  TPixelSurface& S = T.Surface();
  const TRegion& Clip = T.Clip();
  const TRect Box = Clip.Bounds();
  const bool Styled = Style != PS_SOLID && Style != PS_INSIDEFRAME;
  const bool Opaque = T.State().BkMode == OPAQUE;
  const DWORD Bk = PixelOf(ResolveColor(T.State().BkColor));
  const bool Simple = Clip.Rects().size() == 1;
  // 64 bits: a line may run across the whole integer range.
  const Int64 DX = std::abs(Int64(B.X) - A.X), DY = std::abs(Int64(B.Y) - A.Y);
  const int SX = A.X < B.X ? 1 : -1, SY = A.Y < B.Y ? 1 : -1;
  // Each step moves one pixel along the longer axis (and at times along the other); the line
  // ends at step Major, drawn only when Last.
  const bool XMajor = DX >= DY;
  const Int64 Major = XMajor ? DX : DY, Minor = XMajor ? DY : DX;
  const Int64 Steps = Major + (Last ? 1 : 0);
  // Only the steps whose position along the longer axis lies inside the clip's bounds are walked.
  const Int64 From = XMajor ? A.X : A.Y;
  const Int64 Lo = XMajor ? Box.Left : Box.Top, Hi = Int64(XMajor ? Box.Right : Box.Bottom) - 1;
  const bool Forward = (XMajor ? SX : SY) > 0;
  const Int64 First = std::max<Int64>(Forward ? Lo - From : From - Hi, 0);
  const Int64 Final = std::min(Forward ? Hi - From : From - Lo, Steps - 1);
  if (First <= Final) {
    // The walk's state after First steps: the shorter axis has moved First * Minor / Major
    // rounded, a half rounded up; the error term follows from the moves along both axes.
    const Int64 Moved = Major ? Int64((__int128(2) * Minor * First + Major) / (2 * Major)) : 0;
    const Int64 MovesX = XMajor ? First : Moved, MovesY = XMajor ? Moved : First;
    Int64 X = A.X + SX * MovesX, Y = A.Y + SY * MovesY;
    Int64 Err = Int64(__int128(DX) * (1 + MovesY) - __int128(DY) * (1 + MovesX));
    Int64 Pos = StylePos + First;
    for (Int64 Step = First; Step <= Final; ++Step, ++Pos) {
      const Integer PX = Integer(X), PY = Integer(Y);
      if (Simple ? Box.Contains({PX, PY}) : Clip.Contains(PX, PY)) {
        const bool On = !Styled || OnDash(Style, int(Pos % cStylePeriod));
        if (On || Opaque) {
          DWORD* Px = S.Row(PY) + PX;
          const DWORD P = On ? Color : Bk;
          *Px = Rop2 == R2_COPYPEN ? P : ApplyRop2(Rop2, P, *Px);
        }
      }
      const Int64 E2 = 2 * Err;
      if (E2 >= -DY) {
        Err -= DY;
        X += SX;
      }
      if (E2 <= DX) {
        Err += DX;
        Y += SY;
      }
    }
  }
  // The position in the style carries on to the next line as if every step had been walked.
  StylePos = int((StylePos + Steps) % cStylePeriod);
}

}  // namespace qw
