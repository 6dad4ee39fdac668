// Transfers: the ternary raster operations on pixels, stretching, masks, alpha blending,
// transparent blits and gradients.
#include <cmath>
#include <cstring>

#include "platform/GdiObjects.h"

namespace qw {

namespace {

/// Any ternary raster operation over 32 bits: each set bit of Code names one combination of
/// pattern, source and destination bits (index P*4 + S*2 + D) that yields a one.
inline DWORD Rop3(Byte Code, DWORD P, DWORD S, DWORD D) {
  // Shortcuts for common codes; each gives what the loop below would. For 0xE2 (bits 1, 5, 6, 7) a
  // set source bit picks the pattern and a clear one keeps the destination.
  switch (Code) {
    case 0xCC: return S;
    case 0xF0: return P;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFF;
    case 0x55: return ~D;
    case 0x66: return S ^ D;
    case 0x88: return S & D;
    case 0xEE: return S | D;
    case 0x5A: return P ^ D;
    case 0x33: return ~S;
    case 0xC0: return P & S;
    case 0xBB: return ~S | D;
    case 0x44: return S & ~D;
    case 0x11: return ~(S | D);
    case 0xE2: return (S & P) | (~S & D);
    default: break;
  }
  // Each set bit adds one combination. 0x22 has bits 1 and 5, so ~P & ~S & D and P & ~S & D are
  // joined, which comes to ~S & D.
  DWORD R = 0;
  for (int I = 0; I < 8; ++I)
    if (Code & (1 << I)) R |= ((I & 4) ? P : ~P) & ((I & 2) ? S : ~S) & ((I & 1) ? D : ~D);
  return R;
}

// The source matters if swapping S changes some table entry. The shift lays the entries with S = 1
// (bits 2, 3, 6, 7) over those with S = 0: 0xCC gives 0x33 against 0x00, so true; 0x55 gives 0x11
// twice, so false.
bool UsesSource(Byte Code) { return ((Code >> 2) & 0x33) != (Code & 0x33); }
// The same test for P, whose entries are the high four bits: 0xF0 compares 0xF with 0x0 and needs
// a pattern.
bool UsesPattern(Byte Code) { return ((Code >> 4) & 0x0F) != (Code & 0x0F); }

inline int Luma(DWORD P) { return (((P >> 16) & 0xFF) * 30 + ((P >> 8) & 0xFF) * 59 + (P & 0xFF) * 11) / 100; }
inline DWORD ToMono(DWORD P) { return Luma(P) >= 128 ? 0xFFFFFFFFu : 0xFF000000u; }

/// Where a transfer reads from: the source pixels as the destination sees them (monochrome
/// conversions applied), sampled for a destination rectangle.
struct TSource {
  const TPixelSurface* Surface = nullptr;
  std::vector<DWORD> Snapshot;  // when source and destination share the surface
  TRect Rect;                   // source rectangle in surface coordinates (may be mirrored)
  bool MonoToColor = false, ColorToMono = false;
  DWORD Fore = 0, Back = 0, SrcBk = 0;

  // Does no range check: X and Y must lie on the surface. From monochrome, black turns into Fore
  // and anything else into Back; to monochrome, only pixels equal to SrcBk turn white.
  DWORD At(Integer X, Integer Y) const {
    DWORD P = Snapshot.empty() ? Surface->Row(Y)[X] : Snapshot[size_t(Y) * Surface->Width + X];
    if (MonoToColor) return (P & 0xFFFFFF) ? Back : Fore;
    if (ColorToMono) return (P & 0xFFFFFF) == (SrcBk & 0xFFFFFF) ? 0xFFFFFFFFu : 0xFF000000u;
    return P;
  }
};

// Maps a destination pixel to the source coordinate by nearest sampling.
inline Integer Sample(Integer D, Integer D0, Integer DW, Integer S0, Integer SW) {
  // Samples at the middle of the destination pixel. Four pixels fed from two read 0, 0, 1, 1; two
  // fed from four read 1 and 3. DW must not be zero, which Geometry ensures by refusing an empty
  // destination. Int64 keeps the products from overflowing.
  return S0 + Integer(((Int64(D - D0) * 2 + 1) * SW) / (Int64(DW) * 2));
}

struct TBlitGeometry {
  TRect Dst;  // destination in surface coordinates, normalised
  bool MirrorX = false, MirrorY = false;
  TRect Src;  // normalised
};

// A rectangle from a corner and signed extents: a negative extent runs back from the corner,
// whose pixel stays inside (the mirroring idiom "x = w - 1, width = -w").
TRect SpanRect(TPoint A, TPoint B, bool& MirrorX, bool& MirrorY) {
  // The far end is exclusive, so a reversed span moves both ends by one. With A.X = 9 and B.X = -1
  // (width -10) the result is 0 to 10, mirrored.
  MirrorX = B.X < A.X;
  MirrorY = B.Y < A.Y;
  return {MirrorX ? B.X + 1 : A.X, MirrorY ? B.Y + 1 : A.Y, MirrorX ? A.X + 1 : B.X, MirrorY ? A.Y + 1 : B.Y};
}

bool Geometry(TDrawTarget& D, int X, int Y, int W, int H, TDrawTarget* S, int XS, int YS, int WS, int HS,
              TBlitGeometry& G) {
  bool DMX, DMY, SMX = false, SMY = false;
  // Both corners are converted before they are compared, so a flip made by ToSurface itself is
  // noticed too.
  G.Dst = SpanRect(D.ToSurface(TPoint{X, Y}), D.ToSurface(TPoint{X + W, Y + H}), DMX, DMY);
  if (S) {
    G.Src = SpanRect(S->ToSurface(TPoint{XS, YS}), S->ToSurface(TPoint{XS + WS, YS + HS}), SMX, SMY);
    if (G.Src.IsEmpty()) return false;
  }
  // Two flips cancel out: only a difference between the sides mirrors the picture.
  G.MirrorX = DMX != SMX;
  G.MirrorY = DMY != SMY;
  // False means an empty rectangle. Transfer treats that as success with nothing drawn,
  // BlendGeometry as a refusal.
  return !G.Dst.IsEmpty();
}

void PrepareSource(TDrawTarget& D, TDrawTarget& S, TSource& Src) {
  Src.Surface = &S.Surface();
  bool DMono = D.DC().IsMono(), SMono = S.DC().IsMono();
  Src.MonoToColor = SMono && !DMono;
  Src.ColorToMono = DMono && !SMono;
  Src.Fore = PixelOf(ResolveColor(D.State().TextColor));
  Src.Back = PixelOf(ResolveColor(D.State().BkColor));
  Src.SrcBk = PixelOf(ResolveColor(S.State().BkColor));
  // Writing to a shared surface would change pixels that are still to be read, so the whole
  // surface is copied first.
  if (&S.Surface() == &D.Surface())
    Src.Snapshot.assign(Src.Surface->Bits, Src.Surface->Bits + size_t(Src.Surface->Width) * Src.Surface->Height);
}

// Walks destination pixels inside the clipping with their source coordinates.
template <class F>
void ForEachMapped(TDrawTarget& D, const TBlitGeometry& G, const TPixelSurface* S, F&& Fn) {
  TPixelSurface& Dst = D.Surface();
  Integer DW = G.Dst.Width(), DH = G.Dst.Height(), SW = G.Src.Width(), SH = G.Src.Height();
  for (const TRect& C : D.Clip().Rects()) {
    TRect R = C.Intersect(G.Dst);
    if (R.IsEmpty()) continue;
    for (Integer Y = R.Top; Y < R.Bottom; ++Y) {
      // The mirrored position serves just to choose the source pixel; Fn still gets the real one.
      // In a destination from 0 to 10, Y = 0 samples as 9.
      Integer DY = G.MirrorY ? G.Dst.Bottom - 1 - (Y - G.Dst.Top) : Y;
      Integer SY = S ? Sample(DY, G.Dst.Top, DH, G.Src.Top, SH) : 0;
      if (S && (SY < 0 || SY >= S->Height)) continue;
      DWORD* Row = Dst.Row(Y);
      for (Integer X = R.Left; X < R.Right; ++X) {
        Integer DX = G.MirrorX ? G.Dst.Right - 1 - (X - G.Dst.Left) : X;
        Integer SX = S ? Sample(DX, G.Dst.Left, DW, G.Src.Left, SW) : 0;
        if (S && (SX < 0 || SX >= S->Width)) continue;
        Fn(Row[X], X, Y, SX, SY);
      }
    }
  }
}

BOOL Transfer(HDC Dest, int X, int Y, int W, int H, HDC SrcDC, int XS, int YS, int WS, int HS, DWORD Rop, HBITMAP Mask,
              int XM, int YM) {
  // Bits 16 to 23 hold the operation, bits 24 to 31 the one for pixels where the mask is off;
  // without a mask the two are alike.
  Byte Fore = Byte(Rop >> 16), Back = Mask ? Byte(Rop >> 24) : Fore;
  bool NeedSrc = UsesSource(Fore) || UsesSource(Back);
  TDrawTarget D(Dest);
  if (!D) return 0;
  std::optional<TDrawTarget> S;
  TSource Src;
  if (NeedSrc) {
    S.emplace(SrcDC);
    if (!*S) return 0;
    S->ReadOnly();
    PrepareSource(D, *S, Src);
  }
  TBlitGeometry G;
  if (!Geometry(D, X, Y, W, H, NeedSrc ? &*S : nullptr, XS, YS, WS, HS, G)) return 1;
  if (!NeedSrc) G.Src = G.Dst;

  bool DMono = D.DC().IsMono();
  if (!Mask && !DMono && !Src.MonoToColor && !Src.ColorToMono && !G.MirrorX && !G.MirrorY &&
      (!NeedSrc || G.Src.Size() == G.Dst.Size())) {
    // One to one: whole rows at a time.
    TPixelSurface& Dst = D.Surface();
    TBrushPaint Pattern(D.State(), D.State().Brush, D.State().BrushOrg + D.DC().Origin);
    bool UsePattern = UsesPattern(Fore) && !Pattern.Null();
    for (const TRect& C : D.Clip().Rects()) {
      TRect R = C.Intersect(G.Dst);
      if (NeedSrc) {  // keep to the source surface
        // The source's bounds moved into destination coordinates. With a source 100 wide, Src.Left
        // 90 and Dst.Left 20, they run from -70 to 30, so at most columns 20 to 29 are written.
        TRect SrcPart = Src.Surface->Bounds().Translated(G.Dst.Left - G.Src.Left, G.Dst.Top - G.Src.Top);
        R = R.Intersect(SrcPart);
      }
      if (R.IsEmpty()) continue;
      for (Integer Y = R.Top; Y < R.Bottom; ++Y) {
        DWORD* Out = Dst.Row(Y) + R.Left;
        const DWORD* In = nullptr;
        if (NeedSrc) {
          Integer SY = Y - G.Dst.Top + G.Src.Top, SX = R.Left - G.Dst.Left + G.Src.Left;
          In = Src.Snapshot.empty() ? Src.Surface->Row(SY) + SX
                                    : Src.Snapshot.data() + size_t(SY) * Src.Surface->Width + SX;
        }
        Integer N = R.Width();
        // A plain copy keeps the source's top byte; the other branches force it to 0xFF, as the
        // bitwise operation would otherwise spoil it (0x55 turns 0xFF into 0x00). In is set here,
        // because 0xCC uses the source.
        if (Fore == 0xCC) {
          std::memmove(Out, In, size_t(N) * 4);
        } else if (!UsePattern || Pattern.Solid()) {
          DWORD PP = UsePattern ? Pattern.Color() : 0;
          if (In)
            for (Integer X = 0; X < N; ++X) Out[X] = (Rop3(Fore, PP, In[X], Out[X]) & 0xFFFFFF) | 0xFF000000u;
          else
            for (Integer X = 0; X < N; ++X) Out[X] = (Rop3(Fore, PP, 0, Out[X]) & 0xFFFFFF) | 0xFF000000u;
        } else {
          for (Integer X = 0; X < N; ++X) {
            DWORD PP = 0;
            Pattern.At(R.Left + X, Y, PP);
            Out[X] = (Rop3(Fore, PP, In ? In[X] : 0, Out[X]) & 0xFFFFFF) | 0xFF000000u;
          }
        }
      }
    }
    return 1;
  }

  TBitmapObject* MaskBm = Mask ? FindBitmap(Mask) : nullptr;
  if (Mask && (!MaskBm || !(MaskBm->Mono || (MaskBm->IsDIB && MaskBm->BitCount == 1)))) return 0;
  if (MaskBm && MaskBm->Indirect()) MaskBm->LoadSurface();
  TBrushPaint Pattern(D.State(), D.State().Brush, D.State().BrushOrg + D.DC().Origin);
  bool Halftone = D.State().StretchMode == HALFTONE && NeedSrc &&
                  (G.Src.Width() > G.Dst.Width() || G.Src.Height() > G.Dst.Height());
  ForEachMapped(D, G, NeedSrc ? Src.Surface : nullptr, [&](DWORD& Px, Integer DX, Integer DY, Integer SX, Integer SY) {
    Byte Code = Fore;
    if (MaskBm) {
      // XM, YM is the mask pixel that falls on the destination's top left corner. Positions beyond
      // the mask count as off and take Back.
      Integer MX = DX - G.Dst.Left + XM, MY = DY - G.Dst.Top + YM;
      bool On = MX >= 0 && MY >= 0 && MX < MaskBm->Surface->Width && MY < MaskBm->Surface->Height &&
                (MaskBm->Surface->Row(MY)[MX] & 0xFFFFFF);
      Code = On ? Fore : Back;
    }
    DWORD SP = 0;
    if (NeedSrc) {
      if (Halftone) {
        // Average the source pixels that fall on this destination pixel.
        Integer X0 = G.Src.Left + Integer(Int64(DX - G.Dst.Left) * G.Src.Width() / G.Dst.Width());
        // Neighbouring ranges meet without gap or overlap: 10 source columns on 4 pixels give 0-2,
        // 2-5, 5-7 and 7-10, ends exclusive. The minimum of one column covers an axis that is
        // being enlarged.
        Integer X1 = std::max(X0 + 1, G.Src.Left + Integer(Int64(DX - G.Dst.Left + 1) * G.Src.Width() / G.Dst.Width()));
        Integer Y0 = G.Src.Top + Integer(Int64(DY - G.Dst.Top) * G.Src.Height() / G.Dst.Height());
        Integer Y1 = std::max(Y0 + 1, G.Src.Top + Integer(Int64(DY - G.Dst.Top + 1) * G.Src.Height() / G.Dst.Height()));
        DWORD Sum[4] = {}, N = 0;
        for (Integer SYY = std::max(Y0, 0); SYY < std::min(Y1, Src.Surface->Height); ++SYY)
          for (Integer SXX = std::max(X0, 0); SXX < std::min(X1, Src.Surface->Width); ++SXX, ++N) {
            DWORD P = Src.At(SXX, SYY);
            for (int C = 0; C < 4; ++C) Sum[C] += (P >> (8 * C)) & 0xFF;
          }
        // Adding N / 2 rounds to nearest: a sum of 3 over 2 pixels gives 2.
        for (int C = 0; C < 4 && N; ++C) SP |= ((Sum[C] + N / 2) / N) << (8 * C);
      } else {
        SP = Src.At(SX, SY);
      }
    }
    DWORD PP = 0;
    if (UsesPattern(Code) && !Pattern.Null()) {
      Pattern.At(DX, DY, PP);
      if (DMono) PP = ToMono(PP);
    }
    DWORD R = Code == 0xCC ? SP : (Rop3(Code, PP, SP, Px) & 0xFFFFFF) | 0xFF000000u;
    // A monochrome destination gets pure black or white only, so mixed results are settled by
    // brightness.
    Px = DMono ? ((R & 0xFFFFFF) == 0 ? 0xFF000000u : (R & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFFu : ToMono(R)) : R;
  });
  return 1;
}

}  // namespace

BOOL PatBlt(HDC DC, int X, int Y, int W, int H, DWORD Rop) {
  if (UsesSource(Byte(Rop >> 16))) return 0;
  return Transfer(DC, X, Y, W, H, 0, 0, 0, 0, 0, Rop, 0, 0, 0);
}

BOOL BitBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int XS, int YS, DWORD Rop) {
  return Transfer(Dest, X, Y, W, H, Src, XS, YS, W, H, Rop, 0, 0, 0);
}

BOOL StretchBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int XS, int YS, int WS, int HS, DWORD Rop) {
  return Transfer(Dest, X, Y, W, H, Src, XS, YS, WS, HS, Rop, 0, 0, 0);
}

BOOL MaskBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int XS, int YS, HBITMAP Mask, int XM, int YM, DWORD Rop4) {
  if (!Mask) return Transfer(Dest, X, Y, W, H, Src, XS, YS, W, H, Rop4 & 0x00FFFFFF, 0, 0, 0);
  return Transfer(Dest, X, Y, W, H, Src, XS, YS, W, H, Rop4, Mask, XM, YM);
}

namespace {

// A * B / 255 rounded to nearest without a division, for operands up to 255: 255 * 255 gives 255,
// 128 * 255 gives 128.
inline DWORD Mul255(DWORD A, DWORD B) {
  DWORD T = A * B + 128;
  return (T + (T >> 8)) >> 8;
}

// Validates the common arguments of AlphaBlend and TransparentBlt: no mirroring, source inside.
bool BlendGeometry(TDrawTarget& D, TDrawTarget& S, int X, int Y, int W, int H, int XS, int YS, int WS, int HS,
                   TBlitGeometry& G) {
  if (W < 0 || H < 0 || WS < 0 || HS < 0) return false;
  if (!Geometry(D, X, Y, W, H, &S, XS, YS, WS, HS, G)) return false;
  // A source partly off its surface fails the whole call, where Transfer would just leave those
  // pixels out.
  return S.Surface().Bounds().Contains(G.Src);
}

}  // namespace

BOOL AlphaBlend(HDC Dest, int X, int Y, int W, int H, HDC SrcDC, int XS, int YS, int WS, int HS, BLENDFUNCTION Blend) {
  TDrawTarget D(Dest), S(SrcDC);
  if (!D || !S || Blend.BlendOp != AC_SRC_OVER) return 0;
  S.ReadOnly();
  TBlitGeometry G;
  if (!BlendGeometry(D, S, X, Y, W, H, XS, YS, WS, HS, G)) return 0;
  TSource Src;
  PrepareSource(D, S, Src);
  DWORD SCA = Blend.SourceConstantAlpha;
  bool PerPixel = Blend.AlphaFormat & AC_SRC_ALPHA;
  ForEachMapped(D, G, Src.Surface, [&](DWORD& Px, Integer, Integer, Integer SX, Integer SY) {
    DWORD P = Src.At(SX, SY), R = 0;
    if (PerPixel) {
      // Premultiplied source: Dst = Src * SCA + Dst * (1 - SrcAlpha * SCA).
      DWORD A = Mul255(P >> 24, SCA);
      // A channel of 128 with alpha 128 at full SCA over 200 gives 128 + 100 = 228. The limit of
      // 255 catches channels larger than their alpha. The fourth channel is blended alike.
      for (int C = 0; C < 32; C += 8) {
        DWORD SC = Mul255((P >> C) & 0xFF, SCA), DC = (Px >> C) & 0xFF;
        R |= std::min<DWORD>(255, SC + Mul255(DC, 255 - A)) << C;
      }
    } else {
      // Each term is at most its weight and the weights add up to 255, so no limit is needed. At
      // SCA 64, 200 over 100 gives 50 + 75 = 125.
      for (int C = 0; C < 32; C += 8) {
        DWORD SC = (P >> C) & 0xFF, DC = (Px >> C) & 0xFF;
        R |= (Mul255(SC, SCA) + Mul255(DC, 255 - SCA)) << C;
      }
    }
    Px = R;
  });
  return 1;
}

BOOL TransparentBlt(HDC Dest, int X, int Y, int W, int H, HDC SrcDC, int XS, int YS, int WS, int HS, UINT Transparent) {
  TDrawTarget D(Dest), S(SrcDC);
  if (!D || !S) return 0;
  S.ReadOnly();
  TBlitGeometry G;
  if (!BlendGeometry(D, S, X, Y, W, H, XS, YS, WS, HS, G)) return 0;
  TSource Src;
  PrepareSource(D, S, Src);
  Src.MonoToColor = Src.ColorToMono = false;  // the key colour is compared with the raw pixels
  DWORD Key = PixelOf(ResolveColor(Transparent)) & 0xFFFFFF;
  ForEachMapped(D, G, Src.Surface, [&](DWORD& Px, Integer, Integer, Integer SX, Integer SY) {
    DWORD P = Src.At(SX, SY);
    if ((P & 0xFFFFFF) != Key) Px = P | 0xFF000000u;
  });
  return 1;
}

namespace {

inline DWORD VertexPixel(double R, double G, double B, double A) {
  // Keeps the high byte of a 16-bit channel, 0x8000 becoming 128. The clamp matters for triangles,
  // whose weights may fall slightly below zero.
  auto C = [](double V) { return DWORD(std::clamp(V, 0.0, 65535.0)) >> 8; };
  return (C(A) << 24) | (C(R) << 16) | (C(G) << 8) | C(B);
}

}  // namespace

BOOL GradientFill(HDC DC, const TRIVERTEX* V, UINT VertexCount, const void* Mesh, UINT MeshCount, DWORD Mode) {
  TDrawTarget T(DC);
  if (!T || !V || !Mesh) return 0;
  const TRegion& Clip = T.Clip();
  TPixelSurface& S = T.Surface();
  auto At = [&](UINT I) { return T.ToSurface(TPoint{V[I].x, V[I].y}); };
  if (Mode == GRADIENT_FILL_RECT_H || Mode == GRADIENT_FILL_RECT_V) {
    const auto* Rects = static_cast<const GRADIENT_RECT*>(Mesh);
    for (UINT M = 0; M < MeshCount; ++M) {
      UINT I0 = Rects[M].UpperLeft, I1 = Rects[M].LowerRight;
      // Vertices are checked as each rectangle comes up, so those before a bad index have been
      // painted already when 0 is returned.
      if (I0 >= VertexCount || I1 >= VertexCount) return 0;
      TPoint A = At(I0), B = At(I1);
      TRect R = TRect(A, B).Normalized();
      bool Horz = Mode == GRADIENT_FILL_RECT_H;
      // The first vertex's colour sits on its own edge, whichever corner it is.
      bool Flip = Horz ? A.X > B.X : A.Y > B.Y;
      const TRIVERTEX &C0 = V[Flip ? I1 : I0], &C1 = V[Flip ? I0 : I1];
      Integer Len = Horz ? R.Width() : R.Height();
      for (const TRect& C : Clip.Rects()) {
        TRect Part = C.Intersect(R);
        for (Integer Y = Part.Top; Y < Part.Bottom; ++Y) {
          DWORD* Row = S.Row(Y);
          for (Integer X = Part.Left; X < Part.Right; ++X) {
            // F stops short of 1: over 4 pixels it is 0, 0.25, 0.5, 0.75, so red from 0 to 0xFF00
            // ends at 191. Len cannot be 0 here, since an empty R leaves no pixels to visit.
            double F = double(Horz ? X - R.Left : Y - R.Top) / Len;
            Row[X] = VertexPixel(C0.Red + (C1.Red - C0.Red) * F, C0.Green + (C1.Green - C0.Green) * F,
                                 C0.Blue + (C1.Blue - C0.Blue) * F, C0.Alpha + (C1.Alpha - C0.Alpha) * F);
          }
        }
      }
    }
    return 1;
  }
  if (Mode != GRADIENT_FILL_TRIANGLE) return 0;
  const auto* Tris = static_cast<const GRADIENT_TRIANGLE*>(Mesh);
  for (UINT M = 0; M < MeshCount; ++M) {
    UINT Idx[3] = {Tris[M].Vertex1, Tris[M].Vertex2, Tris[M].Vertex3};
    if (Idx[0] >= VertexCount || Idx[1] >= VertexCount || Idx[2] >= VertexCount) return 0;
    TPoint P[3] = {At(Idx[0]), At(Idx[1]), At(Idx[2])};
    // Twice the signed area; its sign follows the order of the vertices. Dividing by it makes the
    // weights positive inside for either order, and 0 means the corners lie on one line, with
    // nothing to fill.
    double Area = double(P[1].X - P[0].X) * (P[2].Y - P[0].Y) - double(P[2].X - P[0].X) * (P[1].Y - P[0].Y);
    if (Area == 0) continue;
    TRect Box(std::min({P[0].X, P[1].X, P[2].X}), std::min({P[0].Y, P[1].Y, P[2].Y}),
              std::max({P[0].X, P[1].X, P[2].X}) + 1, std::max({P[0].Y, P[1].Y, P[2].Y}) + 1);
    for (const TRect& C : Clip.Rects()) {
      TRect Part = C.Intersect(Box);
      for (Integer Y = Part.Top; Y < Part.Bottom; ++Y) {
        DWORD* Row = S.Row(Y);
        for (Integer X = Part.Left; X < Part.Right; ++X) {
          // Barycentric weights at the pixel's corner point, so vertices get their exact colour.
          double W[3];
          // W[K] measures the distance from the edge opposite vertex K, and the three add up to 1.
          // For corners (0,0), (10,0), (0,10) the point (2,3) gets 0.5, 0.2 and 0.3.
          for (int K = 0; K < 3; ++K) {
            const TPoint &A = P[(K + 1) % 3], &B = P[(K + 2) % 3];
            W[K] = (double(B.X - A.X) * (Y - A.Y) - double(X - A.X) * (B.Y - A.Y)) / Area;
          }
          // The small tolerance keeps pixels on an edge despite rounding. Triangles sharing an
          // edge both paint it, and the later one shows.
          if (W[0] < -1e-9 || W[1] < -1e-9 || W[2] < -1e-9) continue;
          double R = 0, Gr = 0, B = 0, A = 0;
          for (int K = 0; K < 3; ++K) {
            const TRIVERTEX& Vx = V[Idx[K]];
            R += W[K] * Vx.Red;
            Gr += W[K] * Vx.Green;
            B += W[K] * Vx.Blue;
            A += W[K] * Vx.Alpha;
          }
          Row[X] = VertexPixel(R, Gr, B, A);
        }
      }
    }
  }
  return 1;
}

}  // namespace qw
