// Lines, shapes and fills. Outlines of one-pixel pens are walked pixel by pixel (so styles and
// mixes work as on the platform); wide pens and curved fills are rasterised by cairo into a
// coverage mask without antialiasing, then painted with the DC's mix.

#include <cmath>
#include <functional>

#include "platform/DrawingLibraries.h"
#include "platform/GdiObjects.h"
#include "platform/Window.h"

namespace qw {

namespace {

using TPathFunc = std::function<void(cairo_t*)>;

// The selected pen as the outline code needs it. The defaults describe no pen at all, so PenOf can
// return early and the shape gets no outline. Width is in surface pixels and Color is a pixel
// value, not a COLORREF.
struct TPenInfo {
  bool Null = true;
  bool Cosmetic = true;
  UINT Style = PS_SOLID;
  double Width = 1;
  DWORD Color = 0;
};

TPenInfo PenOf(TDrawTarget& T) {
  TPenInfo P;
  HPEN H = T.State().Pen;
  TPenObject* Pen = FindPen(H);
  if (!Pen || (Pen->Log.lopnStyle & PS_STYLE_MASK) == PS_NULL) return P;
  P.Null = false;
  P.Style = Pen->Log.lopnStyle & PS_STYLE_MASK;
  // The stock DC_PEN takes its colour from the DC's state; other pens carry their own.
  P.Color = PixelOf(ResolveColor(H == GetStockObject(DC_PEN) ? T.State().DCPenColor : Pen->Log.lopnColor));
  double W = std::abs(Pen->Log.lopnWidth.X * T.ScaleX());
  // Cosmetic is decided on the unrounded width: a 3 unit pen at scale 0.5 gives 1.5 and is still
  // walked as a one-pixel line, while 1.6 becomes a wide pen of 2. Width 0 is cosmetic too.
  P.Cosmetic = W <= 1.5;
  P.Width = std::max(1.0, std::round(W));
  return P;
}

// The DC's origin is added to the brush origin, so a pattern stays aligned with the DC's own
// drawing area wherever that lies on the surface.
TBrushPaint BrushOf(TDrawTarget& T, HBRUSH Brush) {
  return TBrushPaint(T.State(), Brush, T.State().BrushOrg + T.DC().Origin);
}

// Wraps a pen colour as a solid brush paint. The state is copied, so the DC's own brush colour
// stays as it was; the pixel value is turned back into a COLORREF because that is what
// DCBrushColor holds.
TBrushPaint PenPaint(TDrawTarget& T, DWORD Color) {
  TDCState S = T.State();
  S.DCBrushColor = ColorOfPixel(Color);
  return TBrushPaint(S, GetStockObject(DC_BRUSH), {});
}

/// Renders a path into a coverage mask over its extents inside the clipping and paints it.
void PaintPath(TDrawTarget& T, const TPathFunc& Path, bool Stroke, double Width, const TBrushPaint& Paint,
               int FillRule = ALTERNATE) {
  if (Paint.Null()) return;
  TRect Clip = T.Clip().Bounds();
  if (Clip.IsEmpty()) return;
  // Extents first, on a tiny scratch surface.
  cairo_surface_t* Scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* CR = cairo_create(Scratch);
  // Path runs twice, here for the extents and later for the mask, so it must add the same figure
  // each time and keep no state of its own. One pixel of surface is enough, since cairo's extents
  // ignore the surface size.
  Path(CR);
  double X0, Y0, X1, Y1;
  if (Stroke) {
    cairo_set_line_width(CR, Width);
    cairo_stroke_extents(CR, &X0, &Y0, &X1, &Y1);
  } else {
    cairo_fill_extents(CR, &X0, &Y0, &X1, &Y1);
  }
  cairo_destroy(CR);
  cairo_surface_destroy(Scratch);
  // Rounds outwards with a pixel to spare: extents from 2.5 to 7.2 give a box from 1 to 9.
  // Intersecting with the clipping bounds keeps the mask small when a huge shape is mostly out of
  // view.
  TRect Box = TRect(Integer(std::floor(X0)) - 1, Integer(std::floor(Y0)) - 1, Integer(std::ceil(X1)) + 1,
                    Integer(std::ceil(Y1)) + 1)
                  .Intersect(Clip);
  if (Box.IsEmpty()) return;
  cairo_surface_t* Mask = cairo_image_surface_create(CAIRO_FORMAT_A8, Box.Width(), Box.Height());
  CR = cairo_create(Mask);
  cairo_set_antialias(CR, CAIRO_ANTIALIAS_NONE);
  // Paths are in surface coordinates, while the mask's first pixel is the corner of Box.
  cairo_translate(CR, -Box.Left, -Box.Top);
  Path(CR);
  if (Stroke) {
    cairo_set_line_width(CR, Width);
    cairo_set_line_cap(CR, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(CR, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(CR);
  } else {
    cairo_set_fill_rule(CR, FillRule == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(CR);
  }
  cairo_destroy(CR);
  // Pending drawing must reach memory before the data pointer is read. The bytes belong to Mask,
  // so it is destroyed only after FillMaskWith is done with them.
  cairo_surface_flush(Mask);
  FillMaskWith(T, Box, cairo_image_surface_get_data(Mask), cairo_image_surface_get_stride(Mask), Paint, T.State().Rop2);
  cairo_surface_destroy(Mask);
}

/// Walks the path's flattened segments with a one-pixel pen.
void OutlinePath(TDrawTarget& T, const TPathFunc& Path, const TPenInfo& Pen) {
  cairo_surface_t* Scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* CR = cairo_create(Scratch);
  cairo_set_tolerance(CR, 0.1);
  Path(CR);
  cairo_path_t* Flat = cairo_copy_path_flat(CR);
  // One style position is handed to all segments, so a dash pattern can run on across the many
  // small pieces of a curve instead of starting anew at each.
  int StylePos = 0;
  TPoint Start, Cur;
  // Path points are pixel centres, so floor gives the pixel: 3.5 becomes 3. A plain cast would
  // turn -0.5 into 0 instead of -1.
  auto Pix = [](double X, double Y) { return TPoint(Integer(std::floor(X)), Integer(std::floor(Y))); };
  // An element is a header followed by its points, and length counts both: a line takes two
  // entries, a closing takes one.
  for (int I = 0; I < Flat->num_data; I += Flat->data[I].header.length) {
    const cairo_path_data_t& D = Flat->data[I];
    switch (D.header.type) {
      case CAIRO_PATH_MOVE_TO: Start = Cur = Pix(Flat->data[I + 1].point.x, Flat->data[I + 1].point.y); break;
      case CAIRO_PATH_LINE_TO: {
        TPoint P = Pix(Flat->data[I + 1].point.x, Flat->data[I + 1].point.y);
        // Flattened curves often have several points in one pixel; such steps draw nothing.
        if (!(P == Cur)) DrawCosmeticLine(T, Cur, P, Pen.Color, Pen.Style, T.State().Rop2, StylePos);
        Cur = P;
        break;
      }
      case CAIRO_PATH_CLOSE_PATH:
        // Closing draws the missing side back to the subpath's start, unless the walk already
        // ended on that pixel.
        if (!(Cur == Start)) DrawCosmeticLine(T, Cur, Start, Pen.Color, Pen.Style, T.State().Rop2, StylePos);
        Cur = Start;
        break;
      default: break;
    }
  }
  cairo_path_destroy(Flat);
  cairo_destroy(CR);
  cairo_surface_destroy(Scratch);
}

// Picks the way to draw an outline: pixel walking for cosmetic pens, which keeps the pen's style,
// or a rasterised stroke for wide ones. Callers fill first and stroke afterwards, so the outline
// lies on top.
void StrokeWith(TDrawTarget& T, const TPathFunc& Path, const TPenInfo& Pen) {
  if (Pen.Null) return;
  if (Pen.Cosmetic) OutlinePath(T, Path, Pen);
  else PaintPath(T, Path, true, Pen.Width, PenPaint(T, Pen.Color));
}

// Surface pixel-centre coordinates of a logical point.
struct TCenter {
  double X, Y;
};
// The half pixel moves from a pixel's corner to its centre: surface pixel (10, 4) becomes (10.5,
// 4.5). OutlinePath's floor undoes it exactly.
TCenter CenterOf(TDrawTarget& T, TPoint P) {
  TPoint S = T.ToSurface(P);
  return {S.X + 0.5, S.Y + 0.5};
}

// Draws an open line through logical points with the selected pen. It leaves the DC's current
// position alone; LineTo moves that itself.
void DrawPolyline(TDrawTarget& T, const TPoint* Points, int Count) {
  TPenInfo Pen = PenOf(T);
  if (Pen.Null || Count < 2) return;
  if (Pen.Cosmetic) {
    int StylePos = 0;
    TPoint Prev = T.ToSurface(Points[0]);
    for (int I = 1; I < Count; ++I) {
      TPoint P = T.ToSurface(Points[I]);
      DrawCosmeticLine(T, Prev, P, Pen.Color, Pen.Style, T.State().Rop2, StylePos);
      Prev = P;
    }
    return;
  }
  PaintPath(
      T,
      [&](cairo_t* CR) {
        for (int I = 0; I < Count; ++I) {
          TCenter C = CenterOf(T, Points[I]);
          if (I == 0) cairo_move_to(CR, C.X, C.Y);
          else cairo_line_to(CR, C.X, C.Y);
        }
      },
      true, Pen.Width, PenPaint(T, Pen.Color));
}

// The box of an ellipse through the centres of its outer pixels.
struct TEllipseBox {
  double CX, CY, RX, RY;
};
// The rectangle's right and bottom edges are exclusive. A box from 0 to 10 gives centre 5 and
// radius 4.5, so the curve runs from 0.5 to 9.5, the centres of the first and last pixels. Empty
// boxes get radius 0, never a negative one.
TEllipseBox EllipseBox(TDrawTarget& T, int L, int Tp, int R, int B) {
  TRect S = T.ToSurface(TRect(L, Tp, R, B));
  return {(S.Left + S.Right) / 2.0, (S.Top + S.Bottom) / 2.0, std::max(0.0, (S.Width() - 1) / 2.0),
          std::max(0.0, (S.Height() - 1) / 2.0)};
}

void EllipsePath(cairo_t* CR, const TEllipseBox& E) {
  cairo_save(CR);
  cairo_translate(CR, E.CX, E.CY);
  // A scale of zero would put the cairo context into an error state, so flat ellipses keep a tiny
  // radius.
  cairo_scale(CR, std::max(E.RX, 0.01), std::max(E.RY, 0.01));
  cairo_new_sub_path(CR);
  cairo_arc(CR, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(CR);
  // The scaling is undone before anyone strokes the path; otherwise the pen would be stretched
  // along with the ellipse.
  cairo_restore(CR);
}

enum class TArcKind { Arc, Pie, Chord };

// Common body of Arc, Pie and Chord. The two points need not lie on the ellipse: only their
// directions from its centre count, and the curve runs between those directions.
BOOL ArcShape(HDC DC, int L, int Tp, int R, int B, int XS, int YS, int XE, int YE, TArcKind Kind) {
  TDrawTarget T(DC);
  if (!T) return 0;
  TEllipseBox E = EllipseBox(T, L, Tp, R, B);
  TPoint S = T.ToSurface(TPoint{XS, YS}), End = T.ToSurface(TPoint{XE, YE});
  auto Angle = [&](TPoint P) {
    // Dividing by the radii measures the angle on the unit circle that the path later scales up.
    // With radii 20 and 10, an offset of (20, 10) gives 45 degrees, matching the point of the
    // ellipse in that direction.
    return std::atan2((P.Y + 0.5 - E.CY) / std::max(E.RY, 0.01), (P.X + 0.5 - E.CX) / std::max(E.RX, 0.01));
  };
  double A0 = Angle(S), A1 = Angle(End);
  auto Path = [&](cairo_t* CR) {
    cairo_save(CR);
    cairo_translate(CR, E.CX, E.CY);
    cairo_scale(CR, std::max(E.RX, 0.01), std::max(E.RY, 0.01));
    // Starting at the centre makes cairo join it to the arc's start with a straight line; closing
    // the path then adds the second side of the pie.
    if (Kind == TArcKind::Pie) cairo_move_to(CR, 0, 0);
    else cairo_new_sub_path(CR);
    // Counter-clockwise on the screen, where y grows downwards.
    cairo_arc_negative(CR, 0, 0, 1, A0, A1 >= A0 ? A1 - 2 * M_PI : A1);
    if (Kind != TArcKind::Arc) cairo_close_path(CR);
    cairo_restore(CR);
  };
  // An open arc has no interior, so only pies and chords are filled.
  if (Kind != TArcKind::Arc) PaintPath(T, Path, false, 0, BrushOf(T, T.State().Brush));
  StrokeWith(T, Path, PenOf(T));
  return 1;
}

TBrushPaint SysBrushPaint(TDrawTarget& T, HBRUSH Brush) {
  // A brush value of COLOR_xxx + 1 stands for that system colour.
  if (Brush > 0 && Brush <= 31) {
    // The colour goes into a copy of the state, so the DC's own brush colour is not disturbed. A
    // brush value of 16, for example, asks for system colour 15.
    TDCState S = T.State();
    S.DCBrushColor = GetSysColor(int(Brush) - 1);
    return TBrushPaint(S, GetStockObject(DC_BRUSH), {});
  }
  return BrushOf(T, Brush);
}

// Moves a copy of the region by the surface position of logical (0, 0); the region object itself
// stays unchanged and can be used again.
TRegion DeviceRegion(TDrawTarget& T, const TRegion& Logical) {
  TRegion R = Logical;
  TPoint O = T.ToSurface(TPoint{0, 0});
  R.Offset(O.X, O.Y);
  return R;
}

}  // namespace

BOOL LineTo(HDC DC, int X, int Y) {
  TDrawTarget T(DC);
  if (!T) return 0;
  TPoint P[2] = {T.State().CurPos, {X, Y}};
  DrawPolyline(T, P, 2);
  // The current position moves even when the pen is null and nothing was drawn, so a chain of
  // LineTo calls keeps its shape.
  T.State().CurPos = {X, Y};
  return 1;
}

BOOL Polyline(HDC DC, const TPoint* Points, int Count) {
  TDrawTarget T(DC);
  if (!T || !Points || Count < 2) return 0;
  DrawPolyline(T, Points, Count);
  return 1;
}

BOOL PolyBezier(HDC DC, const TPoint* Points, DWORD Count) {
  TDrawTarget T(DC);
  // One start point plus three for each curve: 4, 7 or 10 points are accepted, 5 or 6 are refused
  // before drawing. The test for fewer than 4 comes first because Count is unsigned.
  if (!T || !Points || Count < 4 || (Count - 1) % 3) return 0;
  StrokeWith(
      T,
      [&](cairo_t* CR) {
        TCenter C = CenterOf(T, Points[0]);
        cairo_move_to(CR, C.X, C.Y);
        // Each curve takes two control points and an end, which is also the next curve's start.
        // Seven points give curves at I = 1 and I = 4.
        for (DWORD I = 1; I + 2 < Count; I += 3) {
          TCenter A = CenterOf(T, Points[I]), B = CenterOf(T, Points[I + 1]), E = CenterOf(T, Points[I + 2]);
          cairo_curve_to(CR, A.X, A.Y, B.X, B.Y, E.X, E.Y);
        }
      },
      PenOf(T));
  return 1;
}

BOOL PolyPolygon(HDC DC, const TPoint* Points, const int* Counts, int Polygons) {
  TDrawTarget T(DC);
  if (!T || !Points || !Counts || Polygons < 1) return 0;
  int Total = 0;
  for (int I = 0; I < Polygons; ++I) {
    // All counts are checked before anything is painted, so a bad polygon late in the list leaves
    // no half-drawn figure.
    if (Counts[I] < 2) return 0;
    Total += Counts[I];
  }
  // The conversion to surface coordinates works on a copy; the caller's points are const and stay
  // logical.
  std::vector<TPoint> S(Points, Points + Total);
  for (auto& P : S) P = T.ToSurface(P);
  const TRect Within = T.Clip().Bounds();
  // All polygons form one area, so the fill mode decides about holes where they overlap. Filling
  // them one by one would lose that.
  TRegion Area = TRegion::Polygons(S.data(), Counts, Polygons, T.State().PolyFillMode, &Within);
  FillRegionWith(T, Area, BrushOf(T, T.State().Brush), T.State().Rop2);
  TPenInfo Pen = PenOf(T);
  const TPoint* P = S.data();
  for (int N = 0; N < Polygons; P += Counts[N], ++N) {
    if (Pen.Null) continue;
    if (Pen.Cosmetic) {
      int StylePos = 0;
      // The modulo closes the figure: three points give the sides 0-1, 1-2 and 2-0. The style
      // position starts afresh for each polygon.
      for (int I = 0; I < Counts[N]; ++I)
        DrawCosmeticLine(T, P[I], P[(I + 1) % Counts[N]], Pen.Color, Pen.Style, T.State().Rop2, StylePos);
    } else {
      PaintPath(
          T,
          [&](cairo_t* CR) {
            for (int I = 0; I < Counts[N]; ++I) {
              if (I == 0) cairo_move_to(CR, P[I].X + 0.5, P[I].Y + 0.5);
              else cairo_line_to(CR, P[I].X + 0.5, P[I].Y + 0.5);
            }
            cairo_close_path(CR);
          },
          true, Pen.Width, PenPaint(T, Pen.Color));
    }
  }
  return 1;
}

BOOL Polygon(HDC DC, const TPoint* Points, int Count) { return PolyPolygon(DC, Points, &Count, 1); }

BOOL Rectangle(HDC DC, int L, int Tp, int R, int B) {
  TDrawTarget T(DC);
  if (!T) return 0;
  TRect S = T.ToSurface(TRect(L, Tp, R, B));
  if (S.Width() < 1 || S.Height() < 1) return 1;
  TPenInfo Pen = PenOf(T);
  // Without a cosmetic pen the fill leaves out the last column and row: a box from 0 to 10 fills
  // pixels 0 to 8.
  TRect Inner(S.Left, S.Top, S.Right - 1, S.Bottom - 1);
  // Here the fill keeps clear of the outline on all four sides, since with a mix such as XOR a
  // pixel painted by both brush and pen would come out wrong.
  if (!Pen.Null && Pen.Cosmetic) Inner = {S.Left + 1, S.Top + 1, S.Right - 1, S.Bottom - 1};
  FillRectWith(T, Inner, BrushOf(T, T.State().Brush), T.State().Rop2);
  if (Pen.Null) return 1;
  if (Pen.Cosmetic) {
    TPoint C[5] = {
        {S.Left, S.Top}, {S.Right - 1, S.Top}, {S.Right - 1, S.Bottom - 1}, {S.Left, S.Bottom - 1}, {S.Left, S.Top}};
    int StylePos = 0;
    for (int I = 0; I < 4; ++I)
      DrawCosmeticLine(T, C[I], C[I + 1], Pen.Color, Pen.Style, T.State().Rop2, StylePos,
                       S.Width() == 1 || S.Height() == 1);
    return 1;
  }
  // PS_INSIDEFRAME moves the stroke's centre line in by half the width: a pen of 4 covers 0 to 4
  // from the edge. Other styles centre it on the edge pixels, so the same pen covers -1.5 to 2.5.
  double Inset = Pen.Style == PS_INSIDEFRAME ? Pen.Width / 2 : 0.5;
  PaintPath(
      T,
      [&](cairo_t* CR) {
        cairo_rectangle(CR, S.Left + Inset, S.Top + Inset, S.Width() - 2 * Inset, S.Height() - 2 * Inset);
      },
      true, Pen.Width, PenPaint(T, Pen.Color));
  return 1;
}

BOOL RoundRect(HDC DC, int L, int Tp, int R, int B, int W, int H) {
  TDrawTarget T(DC);
  if (!T) return 0;
  TRect S = T.ToSurface(TRect(L, Tp, R, B));
  // W and H are the full diameters of the corner ellipse, limited to the rectangle and then
  // halved. A W of 30 on a box 20 pixels wide gives a radius of 10, so the corners meet without
  // crossing.
  double RX = std::min(std::abs(W * T.ScaleX()), double(S.Width())) / 2;
  double RY = std::min(std::abs(H * T.ScaleY()), double(S.Height())) / 2;
  double X0 = S.Left + 0.5, Y0 = S.Top + 0.5, X1 = S.Right - 0.5, Y1 = S.Bottom - 0.5;
  auto Path = [&](cairo_t* CR) {
    // Adds a quarter turn starting at A0. Cairo links it to the previous corner with a straight
    // line, so the sides come from the order of the four calls, clockwise on the screen from the
    // top right.
    auto Corner = [&](double CX, double CY, double A0) {
      cairo_save(CR);
      cairo_translate(CR, CX, CY);
      cairo_scale(CR, std::max(RX, 0.01), std::max(RY, 0.01));
      cairo_arc(CR, 0, 0, 1, A0, A0 + M_PI / 2);
      cairo_restore(CR);
    };
    cairo_new_sub_path(CR);
    Corner(X1 - RX, Y0 + RY, -M_PI / 2);
    Corner(X1 - RX, Y1 - RY, 0);
    Corner(X0 + RX, Y1 - RY, M_PI / 2);
    Corner(X0 + RX, Y0 + RY, M_PI);
    cairo_close_path(CR);
  };
  PaintPath(T, Path, false, 0, BrushOf(T, T.State().Brush));
  StrokeWith(T, Path, PenOf(T));
  return 1;
}

BOOL Ellipse(HDC DC, int L, int Tp, int R, int B) {
  TDrawTarget T(DC);
  if (!T) return 0;
  TEllipseBox E = EllipseBox(T, L, Tp, R, B);
  auto Path = [&](cairo_t* CR) { EllipsePath(CR, E); };
  PaintPath(T, Path, false, 0, BrushOf(T, T.State().Brush));
  StrokeWith(T, Path, PenOf(T));
  return 1;
}

BOOL Arc(HDC DC, int L, int T, int R, int B, int XS, int YS, int XE, int YE) {
  return ArcShape(DC, L, T, R, B, XS, YS, XE, YE, TArcKind::Arc);
}
BOOL Pie(HDC DC, int L, int T, int R, int B, int XS, int YS, int XE, int YE) {
  return ArcShape(DC, L, T, R, B, XS, YS, XE, YE, TArcKind::Pie);
}
BOOL Chord(HDC DC, int L, int T, int R, int B, int XS, int YS, int XE, int YE) {
  return ArcShape(DC, L, T, R, B, XS, YS, XE, YE, TArcKind::Chord);
}

int FillRect(HDC DC, const TRect& R, HBRUSH Brush) {
  TDrawTarget T(DC);
  if (!T) return 0;
  // R2_COPYPEN is passed on purpose: the DC's current mix has no say in this fill, unlike in
  // Rectangle.
  FillRectWith(T, T.ToSurface(R), SysBrushPaint(T, Brush), R2_COPYPEN);
  return 1;
}

int FrameRect(HDC DC, const TRect& R, HBRUSH Brush) {
  TDrawTarget T(DC);
  if (!T) return 0;
  TRect S = T.ToSurface(R);
  if (S.IsEmpty()) return 1;
  TBrushPaint P = SysBrushPaint(T, Brush);
  FillRectWith(T, {S.Left, S.Top, S.Right, S.Top + 1}, P, R2_COPYPEN);
  FillRectWith(T, {S.Left, S.Bottom - 1, S.Right, S.Bottom}, P, R2_COPYPEN);
  // The side strips start below the top strip and end above the bottom one, as those already hold
  // the corners.
  FillRectWith(T, {S.Left, S.Top + 1, S.Left + 1, S.Bottom - 1}, P, R2_COPYPEN);
  FillRectWith(T, {S.Right - 1, S.Top + 1, S.Right, S.Bottom - 1}, P, R2_COPYPEN);
  return 1;
}

BOOL InvertRect(HDC DC, const TRect& R) {
  TDrawTarget T(DC);
  if (!T) return 0;
  // R2_NOT inverts what is on the surface and ignores the paint, so the colour 0 is only a filler.
  // A second call restores the pixels.
  FillRectWith(T, T.ToSurface(R), PenPaint(T, 0), R2_NOT);
  return 1;
}

BOOL FillRgn(HDC DC, HRGN Rgn, HBRUSH Brush) {
  TDrawTarget T(DC);
  TRegionObject* R = FindRegion(Rgn);
  if (!T || !R) return 0;
  FillRegionWith(T, DeviceRegion(T, R->Rgn), SysBrushPaint(T, Brush), R2_COPYPEN);
  return 1;
}

BOOL PaintRgn(HDC DC, HRGN Rgn) {
  TDCObject* D = FindDC(DC);
  return D ? FillRgn(DC, Rgn, D->State.Brush) : 0;
}

BOOL InvertRgn(HDC DC, HRGN Rgn) {
  TDrawTarget T(DC);
  TRegionObject* R = FindRegion(Rgn);
  if (!T || !R) return 0;
  FillRegionWith(T, DeviceRegion(T, R->Rgn), PenPaint(T, 0), R2_NOT);
  return 1;
}

BOOL FrameRgn(HDC DC, HRGN Rgn, HBRUSH Brush, int W, int H) {
  TDrawTarget T(DC);
  TRegionObject* R = FindRegion(Rgn);
  if (!T || !R) return 0;
  TRegion Inner = R->Rgn;
  // Intersecting with copies moved each way leaves the pixels at least W from the left and right
  // edges and H from the top and bottom. A 10 by 10 square with W 2 and H 1 keeps 2 to 8 by 1 to
  // 9; the rest is the frame.
  for (auto [DX, DY] : {std::pair{W, 0}, {-W, 0}, {0, H}, {0, -H}}) {
    TRegion Moved = R->Rgn;
    Moved.Offset(DX, DY);
    Inner = Inner.Intersected(Moved);
  }
  FillRegionWith(T, DeviceRegion(T, R->Rgn.Subtracted(Inner)), SysBrushPaint(T, Brush), R2_COPYPEN);
  return 1;
}

BOOL DrawFocusRect(HDC DC, const TRect& R) {
  TDrawTarget T(DC);
  if (!T) return 0;
  TRect S = T.ToSurface(R);
  if (S.IsEmpty()) return 1;
  TPixelSurface& Sf = T.Surface();
  const TRegion& Clip = T.Clip();
  // Every other pixel of the frame is inverted, so drawing it twice removes it.
  auto Flip = [&](Integer X, Integer Y) {
    // The chequered choice depends on the surface position, not on the rectangle's corner, so a
    // second call hits the same pixels. The XOR leaves the top byte alone.
    if (((X + Y) & 1) == 0 && Clip.Contains(X, Y)) Sf.Row(Y)[X] ^= 0x00FFFFFF;
  };
  for (Integer X = S.Left; X < S.Right; ++X) {
    Flip(X, S.Top);
    // In a frame one pixel high both rows are the same; flipping it twice would undo the first
    // pass. The test for the right column below does the same for width.
    if (S.Bottom - 1 > S.Top) Flip(X, S.Bottom - 1);
  }
  // The corners were flipped with the rows, so the columns skip them.
  for (Integer Y = S.Top + 1; Y < S.Bottom - 1; ++Y) {
    Flip(S.Left, Y);
    if (S.Right - 1 > S.Left) Flip(S.Right - 1, Y);
  }
  return 1;
}

COLORREF SetPixel(HDC DC, int X, int Y, COLORREF Color) {
  TDrawTarget T(DC);
  if (!T) return CLR_INVALID;
  TPoint P = T.ToSurface(TPoint{X, Y});
  // Outside the clipping nothing is written, and the caller learns it from CLR_INVALID; SetPixelV
  // turns that into a plain false.
  if (!T.Clip().Contains(P.X, P.Y)) return CLR_INVALID;
  T.Surface().Row(P.Y)[P.X] = PixelOf(ResolveColor(Color));
  return ResolveColor(Color);
}

BOOL SetPixelV(HDC DC, int X, int Y, COLORREF Color) { return SetPixel(DC, X, Y, Color) != CLR_INVALID; }

COLORREF GetPixel(HDC DC, int X, int Y) {
  TDrawTarget T(DC);
  if (!T) return CLR_INVALID;
  T.ReadOnly();
  TPoint P = T.ToSurface(TPoint{X, Y});
  if (!T.Clip().Contains(P.X, P.Y)) return CLR_INVALID;
  return ColorOfPixel(T.Surface().Row(P.Y)[P.X]);
}

}  // namespace qw
