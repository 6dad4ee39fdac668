/*
 * Draws through device contexts onto small in-memory surfaces and checks the resulting pixels:
 * clipping, coordinate mapping, lines and pens, filled shapes and brushes. A typical test makes a
 * TSurfaceDC, selects pens or brushes, draws, then reads back with At, Count or InkBounds, the box
 * of what differs from the background. Selected pens and brushes are generally swapped for stock
 * ones before deletion, because a DC may still hold them. The object-lifetime and bitmap tests use
 * memory DCs of their own instead.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "support/Surface.h"

namespace qw {
namespace {

using test::TSurfaceDC;

constexpr COLORREF cWhite = 0xFFFFFF, cRed = 0x0000FF, cBlue = 0xFF0000;

// Owns a solid brush for one scope. A test that selects H into a surface declared earlier must
// select another brush before the scope ends, because TBrush is destroyed first, while the DC
// still exists.
struct TBrush {
  explicit TBrush(COLORREF C) : H(CreateSolidBrush(C)) {}
  ~TBrush() { DeleteObject(H); }
  HBRUSH H;
};

TEST(DeviceContext, ClippingByRegions) {
  TSurfaceDC S(40, 40, cWhite);
  TBrush Red(cRed);
  HRGN Ellipse = CreateEllipticRgn(0, 0, 40, 40);
  EXPECT_EQ(SelectClipRgn(S.DC(), Ellipse), COMPLEXREGION);
  // The exclusion works on the clip already selected, leaving the ellipse with a 10 x 10 hole. The
  // hole touches no edge of the ellipse, so the clip box below stays 40 x 40.
  ExcludeClipRect(S.DC(), 15, 15, 25, 25);
  FillRect(S.DC(), {0, 0, 40, 40}, Red.H);
  EXPECT_EQ(S.At(10, 20), cRed) << "inside the ellipse";
  EXPECT_EQ(S.At(1, 1), cWhite) << "corner outside the ellipse";
  EXPECT_EQ(S.At(20, 20), cWhite) << "the excluded hole";
  TRect Box;
  EXPECT_EQ(GetClipBox(S.DC(), &Box), COMPLEXREGION);
  EXPECT_EQ(Box, TRect(0, 0, 40, 40));
  // The DC keeps its own copy: changing the region afterwards changes nothing.
  SetRectRgn(Ellipse, 0, 0, 1, 1);
  HRGN Copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(S.DC(), Copy), 1);
  EXPECT_TRUE(PtInRegion(Copy, 10, 20));
  EXPECT_FALSE(PtInRegion(Copy, 20, 20));
  SelectClipRgn(S.DC(), 0);
  EXPECT_EQ(GetClipRgn(S.DC(), Copy), 0) << "no clip region selected";
  DeleteObject(Copy);
  DeleteObject(Ellipse);
}

TEST(DeviceContext, ExtSelectClipRgnCombinesWithTheCurrentClip) {
  TSurfaceDC S(20, 10, cWhite);
  TBrush Red(cRed);
  HRGN Left = CreateRectRgn(0, 0, 5, 10), Right = CreateRectRgn(15, 0, 20, 10), Middle = CreateRectRgn(0, 0, 20, 5);
  SelectClipRgn(S.DC(), Left);
  EXPECT_EQ(ExtSelectClipRgn(S.DC(), Right, RGN_OR), COMPLEXREGION);
  // The clip is now two strips 5 wide and 10 high; taking away rows 0 to 4 leaves two 5 x 5
  // squares, the 50 pixels counted below.
  EXPECT_EQ(ExtSelectClipRgn(S.DC(), Middle, RGN_DIFF), COMPLEXREGION);
  FillRect(S.DC(), {0, 0, 20, 10}, Red.H);
  EXPECT_EQ(S.Count(cRed), 2 * 5 * 5);
  EXPECT_EQ(S.At(2, 7), cRed);
  EXPECT_EQ(S.At(2, 2), cWhite);
  EXPECT_EQ(S.At(10, 7), cWhite);
  EXPECT_EQ(ExtSelectClipRgn(S.DC(), 0, RGN_AND), ERROR) << "only RGN_COPY takes no region";
  EXPECT_EQ(ExtSelectClipRgn(S.DC(), 0, RGN_COPY), SIMPLEREGION);
  DeleteObject(Left);
  DeleteObject(Right);
  DeleteObject(Middle);
}

TEST(DeviceContext, IntersectClipRectAndSaveRestore) {
  TSurfaceDC S(20, 20, cWhite);
  TBrush Red(cRed), Blue(cBlue);
  {
    TDCSaver Saver(S.DC());
    IntersectClipRect(S.DC(), 5, 5, 10, 10);
    // The origin moves after the clip is set. The fill now starts at x = 3, but the clip stays at
    // device pixels 5 to 9, so 5 x 5 = 25 pixels turn red.
    SetViewportOrgEx(S.DC(), 3, 0, nullptr);
    FillRect(S.DC(), {0, 0, 20, 20}, Red.H);
  }
  EXPECT_EQ(S.Count(cRed), 25) << "only the clip rectangle, fixed in device space";
  EXPECT_EQ(S.At(5, 5), cRed);
  FillRect(S.DC(), {0, 0, 2, 2}, Blue.H);
  EXPECT_EQ(S.At(0, 0), cBlue) << "clip and origin restored";
  // RestoreDC with a level that does not exist fails.
  EXPECT_FALSE(RestoreDC(S.DC(), 3));
  int L1 = SaveDC(S.DC());
  SetTextColor(S.DC(), cRed);
  SaveDC(S.DC());
  SetTextColor(S.DC(), cBlue);
  // Going back to L1 also drops the level saved after it, and the text colour returns to the black
  // it had before either change.
  EXPECT_TRUE(RestoreDC(S.DC(), L1));
  EXPECT_EQ(GetTextColor(S.DC()), 0u);
}

TEST(DeviceContext, OriginsAndAnisotropicMapping) {
  TSurfaceDC S(60, 60, cWhite);
  TBrush Red(cRed);
  SetViewportOrgEx(S.DC(), 10, 10, nullptr);
  SetWindowOrgEx(S.DC(), 2, 2, nullptr);
  // Device = logical - window origin + viewport origin: 2 - 2 + 10 = 10 and 7 - 2 + 10 = 15.
  FillRect(S.DC(), {2, 2, 7, 7}, Red.H);
  EXPECT_EQ(S.InkBounds(cWhite), TRect(10, 10, 15, 15));
  S.Clear(cWhite);
  SetWindowOrgEx(S.DC(), 0, 0, nullptr);
  SetViewportOrgEx(S.DC(), 0, 0, nullptr);
  EXPECT_EQ(SetMapMode(S.DC(), MM_ANISOTROPIC), MM_TEXT);
  SetWindowExtEx(S.DC(), 100, 100, nullptr);
  // A 100 x 100 window on a 50 x 25 viewport scales x by 1/2 and y by 1/4, so the point (40, 40)
  // lands on (20, 10) and converts back exactly.
  SetViewportExtEx(S.DC(), 50, 25, nullptr);
  FillRect(S.DC(), {0, 0, 100, 100}, Red.H);
  EXPECT_EQ(S.InkBounds(cWhite), TRect(0, 0, 50, 25));
  TPoint P[2] = {{40, 40}, {100, 0}};
  LPtoDP(S.DC(), P, 2);
  EXPECT_EQ(P[0], TPoint(20, 10));
  EXPECT_EQ(P[1], TPoint(50, 0));
  DPtoLP(S.DC(), P, 2);
  EXPECT_EQ(P[0], TPoint(40, 40));
  // Extents cannot be zero, and MM_TEXT ignores them.
  EXPECT_FALSE(SetWindowExtEx(S.DC(), 0, 5, nullptr));
  SetMapMode(S.DC(), MM_TEXT);
  SetWindowExtEx(S.DC(), 7, 7, nullptr);
  TSize Ext;
  GetWindowExtEx(S.DC(), &Ext);
  EXPECT_EQ(Ext, TSize(1, 1));
}

TEST(DeviceContext, LinesLeaveOutTheirLastPixelAndMix) {
  TSurfaceDC S(10, 3, cWhite);
  MoveToEx(S.DC(), 0, 1, nullptr);
  // Pixels 0 to 4 are drawn; the current position still moves to 5, so a following LineTo begins
  // with the pixel left out here.
  LineTo(S.DC(), 5, 1);
  EXPECT_EQ(S.Count(0, {0, 1, 10, 2}), 5);
  EXPECT_EQ(S.At(5, 1), cWhite);
  TPoint Pos;
  GetCurrentPositionEx(S.DC(), &Pos);
  EXPECT_EQ(Pos, TPoint(5, 1));
  // XOR twice puts everything back.
  SetROP2(S.DC(), R2_XORPEN);
  HPEN Pen = CreatePen(PS_SOLID, 1, 0x00FFFF);
  HGDIOBJ Old = SelectObject(S.DC(), Pen);
  for (int I = 0; I < 2; ++I) {
    MoveToEx(S.DC(), 0, 0, nullptr);
    LineTo(S.DC(), 10, 0);
    if (I == 0) {
      EXPECT_EQ(S.At(3, 0), 0xFF0000u);
    }
  }
  EXPECT_EQ(S.At(3, 0), cWhite);
  SelectObject(S.DC(), Old);
  DeleteObject(Pen);
}

// Lines far larger than the surface are walked only where it shows them.
TEST(DeviceContext, OutlinesAcrossTheIntegerRangeDrawOnlyWhatTheSurfaceShows) {
  constexpr int Lo = std::numeric_limits<int>::min(), Hi = std::numeric_limits<int>::max();
  // Black counts outline pixels, Red counts fill pixels and Ink is the box of both on a 10 x 10
  // surface.
  struct TCase {
    const char* Name;
    void (*Draw)(HDC DC);
    int Black, Red;
    TRect Ink;
  };
  // The line is just past halfway at x = 0, where y is a little over 2.5, so it shows in row 3.
  // The steep line is just short of halfway at y = 0, with x a little under 5.5, and shows in
  // column 5. The rectangle's bottom of 5 is exclusive: its edge is row 4, and the 4 rows of 10
  // above it are filled.
  const TCase Cases[] = {
      {"a line", [](HDC DC) { MoveToEx(DC, Lo, 0, nullptr), LineTo(DC, Hi, 5); }, 10, 0, {0, 3, 10, 4}},
      {"a steep line", [](HDC DC) { MoveToEx(DC, 4, Hi, nullptr), LineTo(DC, 7, Lo); }, 10, 0, {5, 0, 6, 10}},
      {"a polyline",
       [](HDC DC) {
         // The leg back runs from y = 5 to 9 and crosses the surface at about y = 7, adding a
         // second row of 10.
         const TPoint P[3] = {{Lo, 0}, {Hi, 5}, {Lo, 9}};
         Polyline(DC, P, 3);
       },
       20, 0, {0, 3, 10, 8}},
      {"a rectangle", [](HDC DC) { Rectangle(DC, -1000000000, -1000000000, 1000000000, 5); }, 10, 40, {0, 0, 10, 5}},
      {"a polygon",
       [](HDC DC) {
         // The upper edge crosses in row 3 as the single line does; rows 4 to 9 below it are
         // inside, 6 x 10 = 60 red pixels. The other two edges stay off the surface.
         const TPoint P[3] = {{Lo, 0}, {Hi, 5}, {0, Hi}};
         Polygon(DC, P, 3);
       },
       10, 60, {0, 3, 10, 10}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TSurfaceDC S(10, 10, cWhite);
    TBrush Red(cRed);
    SelectObject(S.DC(), Red.H);
    C.Draw(S.DC());
    EXPECT_EQ(S.Count(0), C.Black);
    EXPECT_EQ(S.Count(cRed), C.Red);
    EXPECT_EQ(S.InkBounds(cWhite), C.Ink);
    SelectObject(S.DC(), GetStockObject(WHITE_BRUSH));
  }
}

// An outline cut by the surface's edges draws there exactly what it draws when the whole of it
// lies on a larger surface, in every pen style and shape.
TEST(DeviceContext, OutlinesCutByTheSurfaceDrawWhatTheWholeShapeDraws) {
  constexpr int W = 20, H = 15, Margin = 40;
  const UINT Styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  using TShape = void (*)(HDC DC, const TPoint* P);
  const TShape Shapes[] = {
      [](HDC DC, const TPoint* P) { MoveToEx(DC, P[0].X, P[0].Y, nullptr), LineTo(DC, P[1].X, P[1].Y); },
      [](HDC DC, const TPoint* P) { Polyline(DC, P, 4); },
      [](HDC DC, const TPoint* P) { Polygon(DC, P, 4); },
      [](HDC DC, const TPoint* P) { Rectangle(DC, P[0].X, P[0].Y, P[1].X, P[1].Y); },
  };
  // A fixed seed repeats the same points on each run, so a failure can be reproduced.
  std::mt19937 Random(87);
  // Coordinates run from -40 to 15 + 40 - 1 = 54. On Whole they are shifted by 40 to 0 to 94,
  // which fits its 100 x 95 pixels, so nothing is cut there, while Cut shows just the part within
  // 20 x 15.
  std::uniform_int_distribution<int> Coord(-Margin, std::min(W, H) + Margin - 1);
  TBrush Red(cRed);
  for (int Round = 0; Round < 1000; ++Round) {
    TPoint P[4];
    for (TPoint& Q : P) Q = {Coord(Random), Coord(Random)};
    for (UINT Style : Styles) {
      HPEN Pen = CreatePen(Style, 1, 0);
      for (size_t Kind = 0; Kind < std::size(Shapes); ++Kind) {
        TSurfaceDC Cut(W, H, cWhite), Whole(W + 2 * Margin, H + 2 * Margin, cWhite);
        for (HDC DC : {Cut.DC(), Whole.DC()}) {
          SelectObject(DC, Pen);
          SelectObject(DC, Red.H);
        }
        SetViewportOrgEx(Whole.DC(), Margin, Margin, nullptr);
        Shapes[Kind](Cut.DC(), P);
        Shapes[Kind](Whole.DC(), P);
        int Differ = 0;
        for (int Y = 0; Y < H; ++Y)
          for (int X = 0; X < W; ++X) Differ += Cut.At(X, Y) != Whole.At(X + Margin, Y + Margin);
        ASSERT_EQ(Differ, 0) << "style " << Style << ", shape " << Kind << ", points " << P[0].X << ','
                             << P[0].Y << ' ' << P[1].X << ',' << P[1].Y << ' ' << P[2].X << ',' << P[2].Y << ' '
                             << P[3].X << ',' << P[3].Y;
        // Pen and brush outlive these surfaces, so they are taken out of both DCs before the DCs
        // go; Pen can then be deleted after the last shape.
        for (HDC DC : {Cut.DC(), Whole.DC()}) {
          SelectObject(DC, GetStockObject(BLACK_PEN));
          SelectObject(DC, GetStockObject(WHITE_BRUSH));
        }
      }
      DeleteObject(Pen);
    }
  }
}

TEST(DeviceContext, DottedPensFillGapsOnlyWhenOpaque) {
  TSurfaceDC S(12, 2, cWhite);
  HPEN Pen = CreatePen(PS_DOT, 1, 0);
  SelectObject(S.DC(), Pen);
  SetBkColor(S.DC(), cRed);
  // Row 0 is drawn opaque, the mode a new DC starts in, and row 1 transparent. Pixels 0 and 2
  // belong to a dot, pixel 3 to the gap after it.
  MoveToEx(S.DC(), 0, 0, nullptr);
  LineTo(S.DC(), 12, 0);
  EXPECT_EQ(S.At(0, 0), 0u);
  EXPECT_EQ(S.At(3, 0), cRed) << "gap in the opaque background colour";
  SetBkMode(S.DC(), TRANSPARENT);
  MoveToEx(S.DC(), 0, 1, nullptr);
  LineTo(S.DC(), 12, 1);
  EXPECT_EQ(S.At(2, 1), 0u);
  EXPECT_EQ(S.At(3, 1), cWhite) << "gap left alone";
  SelectObject(S.DC(), GetStockObject(BLACK_PEN));
  DeleteObject(Pen);
}

TEST(DeviceContext, RectangleBoundsFollowThePen) {
  TSurfaceDC S(12, 12, cWhite);
  TBrush Red(cRed);
  SelectObject(S.DC(), Red.H);
  Rectangle(S.DC(), 1, 1, 11, 11);
  EXPECT_EQ(S.At(1, 1), 0u);
  EXPECT_EQ(S.At(10, 10), 0u) << "outline on the last column and row";
  EXPECT_EQ(S.At(11, 11), cWhite);
  EXPECT_EQ(S.At(5, 5), cRed);
  S.Clear(cWhite);
  SelectObject(S.DC(), GetStockObject(NULL_PEN));
  Rectangle(S.DC(), 1, 1, 11, 11);
  EXPECT_EQ(S.InkBounds(cWhite), TRect(1, 1, 10, 10)) << "without a pen one pixel smaller";
  SelectObject(S.DC(), GetStockObject(WHITE_BRUSH));
}

TEST(DeviceContext, EllipseAndPieStayInTheirBox) {
  TSurfaceDC S(30, 30, cWhite);
  TBrush Red(cRed);
  SelectObject(S.DC(), Red.H);
  // The centre is (15, 15) and the radius 10. Pixel (6, 6) lies inside the box but about 12 from
  // the centre, hence outside the ellipse.
  Ellipse(S.DC(), 5, 5, 25, 25);
  EXPECT_EQ(S.InkBounds(cWhite), TRect(5, 5, 25, 25));
  EXPECT_EQ(S.At(15, 15), cRed);
  EXPECT_EQ(S.At(6, 6), cWhite);
  S.Clear(cWhite);
  // From the top counter-clockwise to the bottom: the left half.
  Pie(S.DC(), 5, 5, 25, 25, 15, 0, 15, 30);
  EXPECT_EQ(S.At(10, 15), cRed);
  EXPECT_EQ(S.At(20, 15), cWhite);
  SelectObject(S.DC(), GetStockObject(WHITE_BRUSH));
}

TEST(DeviceContext, HatchedBrushesAndBrushOrigin) {
  TSurfaceDC S(16, 16, cWhite);
  HBRUSH Hatch = CreateHatchBrush(HS_VERTICAL, cRed);
  SetBkMode(S.DC(), TRANSPARENT);
  FillRect(S.DC(), {0, 0, 16, 16}, Hatch);
  EXPECT_EQ(S.Count(cRed), 2 * 16) << "one column in eight";
  EXPECT_EQ(S.Count(cWhite), 14 * 16) << "the background is left alone";
  int Column = S.At(7, 0) == cRed ? 7 : -1;
  SetBrushOrgEx(S.DC(), 3, 0, nullptr);
  S.Clear(cWhite);
  FillRect(S.DC(), {0, 0, 16, 16}, Hatch);
  EXPECT_EQ(Column, 7);
  // Column 7 moves right by 3 to 10, and since the pattern repeats every 8 pixels, column 2 is red
  // too.
  EXPECT_EQ(S.At((7 + 3) % 8, 0), cRed) << "the brush origin moves the pattern";
  DeleteObject(Hatch);
}

TEST(DeviceContext, SelectedObjectsAndDeletion) {
  HDC DC = CreateCompatibleDC(0);
  HBITMAP A = CreateBitmap(4, 4, 1, 32, nullptr);
  // Old is the bitmap the memory DC came with. Selecting it again is what frees A for deletion
  // further down.
  HGDIOBJ Old = SelectObject(DC, A);
  EXPECT_EQ(GetObjectType(Old), DWORD(OBJ_BITMAP));
  EXPECT_FALSE(DeleteObject(A)) << "a selected bitmap cannot go";
  HDC Other = CreateCompatibleDC(0);
  EXPECT_EQ(SelectObject(Other, A), 0u) << "one DC at a time";
  SelectObject(DC, Old);
  EXPECT_TRUE(DeleteObject(A));
  EXPECT_FALSE(DeleteObject(A)) << "handles are not reused";
  EXPECT_EQ(GetObjectType(A), 0u);
  // A deleted pen that is still selected falls back instead of drawing with freed memory.
  HPEN P = CreatePen(PS_SOLID, 1, 0);
  SelectObject(DC, P);
  DeleteObject(P);
  EXPECT_TRUE(LineTo(DC, 1, 1));
  LOGPEN LP;
  EXPECT_EQ(GetObject(GetStockObject(BLACK_PEN), sizeof LP, &LP), int(sizeof LP));
  DeleteDC(Other);
  DeleteDC(DC);
}

TEST(DeviceContext, MonochromeDefaultBitmapMakesMonochromeCompatibles) {
  HDC DC = CreateCompatibleDC(0);
  // The compatible bitmap takes its depth from the bitmap selected into DC, and a new memory DC
  // holds a monochrome one.
  HBITMAP B = CreateCompatibleBitmap(DC, 8, 8);
  BITMAP Info;
  GetObject(B, sizeof Info, &Info);
  EXPECT_EQ(Info.bmBitsPixel, 1);
  DeleteObject(B);
  DeleteDC(DC);
}

TEST(DeviceContext, EightBitDIBSectionKeepsIndices) {
  BITMAPINFO BI;
  BI.bmiHeader.biWidth = 4;
  BI.bmiHeader.biHeight = 2;  // bottom-up
  BI.bmiHeader.biBitCount = 8;
  BI.bmiHeader.biClrUsed = 3;
  BI.bmiColors[0] = {0, 0, 0, 0};
  BI.bmiColors[1] = {0, 0, 255, 0};  // red
  BI.bmiColors[2] = {255, 0, 0, 0};  // blue
  Byte* Bits = nullptr;
  // Bits points into the section's own memory, so what GDI draws can be read there and what is
  // written there shows in GetPixel. Rows are 4 bytes, with no padding.
  HBITMAP Bm = CreateDIBSection(0, &BI, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits), 0, 0);
  ASSERT_TRUE(Bm && Bits);
  HDC DC = CreateCompatibleDC(0);
  SelectObject(DC, Bm);
  TBrush Red(cRed);
  FillRect(DC, {0, 0, 2, 1}, Red.H);  // top row, left half
  EXPECT_EQ(Bits[4 + 0], 1) << "the top row is the last in a bottom-up DIB";
  EXPECT_EQ(Bits[0], 0);
  // The first stored row is the bottom one, y = 1, so Bits[3] is the pixel (3, 1).
  Bits[3] = 2;  // bottom-right pixel to blue, behind GDI's back
  EXPECT_EQ(GetPixel(DC, 3, 1), cBlue);
  // The DC goes first, since a bitmap cannot be deleted while selected.
  DeleteDC(DC);
  DeleteObject(Bm);
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

TEST(DeviceContextFills, PatternsFramesAndInversions) {
  TSurfaceDC S(16, 16, 0xFFFFFF);
  // A monochrome pattern takes the text colour for black and the background colour for white.
  const Byte Checker[2] = {0xAA, 0};  // 8x1, every other pixel set (white)
  HBITMAP Bits = CreateBitmap(8, 1, 1, 1, Checker);
  HBRUSH Pattern = CreatePatternBrush(Bits);
  DeleteObject(Bits);  // the brush keeps its own copy
  SetTextColor(S.DC(), 0x0000FF);
  SetBkColor(S.DC(), 0x00FF00);
  FillRect(S.DC(), {0, 0, 8, 2}, Pattern);
  EXPECT_EQ(S.At(0, 0), 0x00FF00u) << "set bit: white: background colour";
  EXPECT_EQ(S.At(1, 0), 0x0000FFu) << "clear bit: black: text colour";
  EXPECT_EQ(S.At(1, 1), 0x0000FFu) << "the pattern repeats downwards";
  DeleteObject(Pattern);

  S.Clear(0xFFFFFF);
  HBRUSH Black = CreateSolidBrush(0);
  // The frame is 8 x 8 and one pixel thick: 4 x 8 less the 4 shared corners is 28.
  FrameRect(S.DC(), {2, 2, 10, 10}, Black);
  EXPECT_EQ(S.Count(0), 28) << "a one-pixel ring";
  EXPECT_EQ(S.At(5, 5), 0xFFFFFFu);
  InvertRect(S.DC(), {0, 0, 4, 4});
  EXPECT_EQ(S.At(0, 0), 0u);
  EXPECT_EQ(S.At(2, 2), 0xFFFFFFu);
  S.Clear(0xFFFFFF);
  HRGN R = CreateRectRgn(4, 4, 12, 12);
  FrameRgn(S.DC(), R, Black, 2, 1);
  EXPECT_EQ(S.At(5, 8), 0u) << "two wide at the sides";
  EXPECT_EQ(S.At(6, 8), 0xFFFFFFu);
  EXPECT_EQ(S.At(8, 4), 0u);
  EXPECT_EQ(S.At(8, 5), 0xFFFFFFu) << "one high at top and bottom";
  DeleteObject(R);
  DeleteObject(Black);

  // The focus rectangle inverts every other pixel, so drawing it twice removes it.
  S.Clear(0xFFFFFF);
  // The border of this 8 x 8 rectangle has 28 pixels, and every other one makes 14.
  DrawFocusRect(S.DC(), {1, 1, 9, 9});
  EXPECT_EQ(S.Count(0), 14);
  DrawFocusRect(S.DC(), {1, 1, 9, 9});
  EXPECT_EQ(S.Count(0), 0);
}

TEST(DeviceContextFills, PolylinesPolygonsAndArcs) {
  TSurfaceDC S(20, 20, 0xFFFFFF);
  TPoint Zig[3] = {{0, 0}, {10, 0}, {10, 10}};
  Polyline(S.DC(), Zig, 3);
  EXPECT_EQ(S.At(10, 0), 0u) << "inner points are drawn";
  EXPECT_EQ(S.At(10, 10), 0xFFFFFFu) << "the last one is not";
  S.Clear(0xFFFFFF);
  HBRUSH Red = CreateSolidBrush(0x0000FF);
  SelectObject(S.DC(), Red);
  SelectObject(S.DC(), GetStockObject(NULL_PEN));
  TPoint Square[4] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
  Polygon(S.DC(), Square, 4);
  EXPECT_EQ(S.InkBounds(0xFFFFFF), TRect(2, 2, 12, 12));
  S.Clear(0xFFFFFF);
  SelectObject(S.DC(), GetStockObject(BLACK_PEN));
  Arc(S.DC(), 0, 0, 20, 20, 20, 10, 10, 0);  // the upper right quarter
  TRect Ink = S.InkBounds(0xFFFFFF);
  // The bounds allow one pixel beyond the centre lines at 10.
  EXPECT_GE(Ink.Left, 9);
  EXPECT_LE(Ink.Bottom, 11);
  S.Clear(0xFFFFFF);
  Chord(S.DC(), 0, 0, 20, 20, 20, 10, 0, 10);  // the upper half, closed by its chord
  EXPECT_EQ(S.At(10, 5), 0x0000FFu);
  EXPECT_EQ(S.At(10, 15), 0xFFFFFFu);
  SelectObject(S.DC(), GetStockObject(WHITE_BRUSH));
  DeleteObject(Red);
}

}  // namespace
}  // namespace qw
