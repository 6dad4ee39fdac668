// TRegion: a set of pixels kept as y-x banded rectangles, the value behind HRGN handles, clipping
// and the invalid areas of windows.
#pragma once

#include <vector>

#include "platform/Geometry.h"

namespace qw {

class TRegion {
public:
  TRegion() = default;
  explicit TRegion(const TRect& R);

  /// Rows of spans, one [Left, Right) list per row from Top; rows may be empty.
  static TRegion FromRows(Integer Top, const std::vector<std::vector<std::pair<Integer, Integer>>>& Rows);
  static TRegion Ellipse(const TRect& R);
  static TRegion RoundRect(const TRect& R, Integer EllipseW, Integer EllipseH);
  /// Polygons sampled at pixel centres; FillMode is ALTERNATE or WINDING. With Within, only the
  /// part inside that rectangle (what a drawing's clipping would keep), however large the polygons.
  static TRegion Polygons(const TPoint* Points, const int* Counts, int PolyCount, int FillMode,
                          const TRect* Within = nullptr);

  bool IsEmpty() const { return FRects.empty(); }
  const std::vector<TRect>& Rects() const { return FRects; }
  TRect Bounds() const { return FBounds; }
  /// NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;
  bool Contains(Integer X, Integer Y) const;
  bool Intersects(const TRect& R) const;
  void Offset(Integer DX, Integer DY);
  bool operator==(const TRegion& R) const { return FRects == R.FRects; }

  /// The platform's combine modes (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF).
  static TRegion Combine(const TRegion& A, const TRegion& B, int Mode);
  TRegion Intersected(const TRegion& R) const;
  TRegion Intersected(const TRect& R) const;
  TRegion United(const TRegion& R) const;
  TRegion Subtracted(const TRegion& R) const;

private:
  void Finish();
  std::vector<TRect> FRects;  // bands of equal Top and Bottom, sorted by Top, then Left
  TRect FBounds;
};

}  // namespace qw
