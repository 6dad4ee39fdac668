/*
 * Builds pixel regions and combines them with set operations. Ellipses, round rectangles and
 * polygons are first sampled into a list of spans per pixel row, and FromRows sorts and joins
 * those spans and stacks equal rows into taller bands. Combine instead cuts two finished regions
 * at their Y and X edges and keeps the pieces its mode asks for. Both routes add their rectangles
 * through AddBand, which keeps them in banded order, and then call Finish, because the bounds it
 * computes are the first test in the lookups and in Combine.
 */
#include "platform/Region.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Gdi.h"

namespace qw {

namespace {

using TSpans = std::vector<std::pair<Integer, Integer>>;

// Spans of the band of R covering row Y; Index walks forward as Y grows.
void BandSpans(const std::vector<TRect>& R, size_t& Index, Integer Y, TSpans& Out) {
  // Y must not decrease between calls with the same Index: rectangles that ended at or above Y are
  // passed for good.
  Out.clear();
  while (Index < R.size() && R[Index].Bottom <= Y) ++Index;
  for (size_t I = Index; I < R.size() && R[I].Top <= Y; ++I)
    if (R[I].Bottom > Y) Out.emplace_back(R[I].Left, R[I].Right);
}

// Decides whether a piece belongs to the result. When neither input covers it the answer is false
// in each mode, so gaps are never filled.
bool Keep(bool InA, bool InB, int Mode) {
  switch (Mode) {
    case RGN_AND: return InA && InB;
    case RGN_OR: return InA || InB;
    case RGN_XOR: return InA != InB;
    case RGN_DIFF: return InA && !InB;
    default: return InA;
  }
}

// Sweeps the X edges of both lists. Between two neighbouring edges neither input changes, so one
// test settles the whole piece. Both lists must be sorted and free of overlaps, as IA and IB only
// move forward. For RGN_DIFF, [0,10) and [4,6) give the edges 0, 4, 6, 10; the middle piece is
// dropped and [0,4) and [6,10) remain.
void CombineSpans(const TSpans& A, const TSpans& B, int Mode, TSpans& Out) {
  Out.clear();
  std::vector<Integer> Xs;
  Xs.reserve((A.size() + B.size()) * 2);
  for (auto& S : A) {
    Xs.push_back(S.first);
    Xs.push_back(S.second);
  }
  for (auto& S : B) {
    Xs.push_back(S.first);
    Xs.push_back(S.second);
  }
  std::sort(Xs.begin(), Xs.end());
  Xs.erase(std::unique(Xs.begin(), Xs.end()), Xs.end());
  size_t IA = 0, IB = 0;
  for (size_t I = 0; I + 1 < Xs.size(); ++I) {
    Integer X = Xs[I];
    while (IA < A.size() && A[IA].second <= X) ++IA;
    while (IB < B.size() && B[IB].second <= X) ++IB;
    bool InA = IA < A.size() && A[IA].first <= X;
    bool InB = IB < B.size() && B[IB].first <= X;
    if (!Keep(InA, InB, Mode)) continue;
    // Pieces that touch are joined, so an edge of one input inside the other leaves no seam in the
    // result.
    if (!Out.empty() && Out.back().second == X) Out.back().second = Xs[I + 1];
    else Out.emplace_back(X, Xs[I + 1]);
  }
}

// Appends a band, merging it into the previous one when it continues it with the same spans.
void AddBand(std::vector<TRect>& Out, size_t& LastBand, Integer Top, Integer Bottom, const TSpans& Spans) {
  if (Spans.empty()) return;
  // A LastBand of size_t(-1) means there is no band yet and fails the first test. Empty rows leave
  // LastBand alone, so a gap shows up here as a Bottom that differs from Top.
  if (LastBand < Out.size() && Out[LastBand].Bottom == Top && Out.size() - LastBand == Spans.size()) {
    bool Same = true;
    for (size_t I = 0; I < Spans.size() && Same; ++I)
      Same = Out[LastBand + I].Left == Spans[I].first && Out[LastBand + I].Right == Spans[I].second;
    if (Same) {
      // Growing the old band instead of adding one keeps the list short and lets operator==
      // compare regions by their rectangles alone.
      for (size_t I = LastBand; I < Out.size(); ++I) Out[I].Bottom = Bottom;
      return;
    }
  }
  LastBand = Out.size();
  for (auto& S : Spans) Out.push_back({S.first, Top, S.second, Bottom});
}

}  // namespace

TRegion::TRegion(const TRect& R) {
  if (!R.IsEmpty()) FRects.push_back(R);
  Finish();
}

void TRegion::Finish() {
  FBounds = TRect();
  for (auto& R : FRects) FBounds = FBounds.Union(R);
}

// The spans of a row may be unsorted, overlapping or empty. For example [5,8), [0,3), [3,6) sort
// to [0,3), [3,6), [5,8) and join into the single span [0,8).
TRegion TRegion::FromRows(Integer Top, const std::vector<TSpans>& Rows) {
  TRegion Result;
  size_t LastBand = size_t(-1);
  TSpans Sorted;
  for (size_t I = 0; I < Rows.size(); ++I) {
    Sorted = Rows[I];
    std::sort(Sorted.begin(), Sorted.end());
    TSpans Merged;
    for (auto& S : Sorted) {
      if (S.second <= S.first) continue;
      if (!Merged.empty() && S.first <= Merged.back().second)
        Merged.back().second = std::max(Merged.back().second, S.second);
      else Merged.push_back(S);
    }
    AddBand(Result.FRects, LastBand, Top + Integer(I), Top + Integer(I) + 1, Merged);
  }
  Result.Finish();
  return Result;
}

// A pixel is in when its centre lies within the ellipse. In a 4 by 4 box at the origin, row 0 has
// DY = -0.75 and Half of about 1.32, which gives the span [1,3); row 1 gives [0,4).
TRegion TRegion::Ellipse(const TRect& Box) {
  TRect R = Box.Normalized();
  if (R.IsEmpty()) return {};
  double A = R.Width() / 2.0, B = R.Height() / 2.0;
  double CX = R.Left + A, CY = R.Top + B;
  std::vector<TSpans> Rows(R.Height());
  for (Integer Y = R.Top; Y < R.Bottom; ++Y) {
    double DY = (Y + 0.5 - CY) / B;
    double Q = 1 - DY * DY;
    if (Q < 0) continue;
    double Half = A * std::sqrt(Q);
    Integer L = Integer(std::ceil(CX - Half - 0.5)), Rt = Integer(std::floor(CX + Half - 0.5)) + 1;
    Rows[Y - R.Top].emplace_back(std::max(L, R.Left), std::min(Rt, R.Right));
  }
  return FromRows(R.Top, Rows);
}

// EW and EH are the full axes of the corner ellipse, so each corner takes half of them. They are
// limited to the box, and below 2 the result is the plain rectangle.
TRegion TRegion::RoundRect(const TRect& Box, Integer EW, Integer EH) {
  TRect R = Box.Normalized();
  if (R.IsEmpty()) return {};
  EW = std::min(std::abs(EW), R.Width());
  EH = std::min(std::abs(EH), R.Height());
  if (EW < 2 || EH < 2) return TRegion(R);
  double A = EW / 2.0, B = EH / 2.0;
  std::vector<TSpans> Rows(R.Height());
  for (Integer Y = R.Top; Y < R.Bottom; ++Y) {
    double PY = Y + 0.5, Inset = 0;
    double DY = 0;
    if (PY < R.Top + B) DY = (R.Top + B - PY) / B;
    else if (PY > R.Bottom - B) DY = (PY - (R.Bottom - B)) / B;
    // Only rows within B of the top or bottom are inset. For a 10 by 10 box with EW and EH of 10,
    // row 0 has DY = 0.9 and an inset of about 2.82, rounded to 3, so the span is [3,7).
    if (DY > 0) Inset = A - A * std::sqrt(std::max(0.0, 1 - DY * DY));
    Integer L = R.Left + Integer(std::ceil(Inset - 0.5)), Rt = R.Right - Integer(std::ceil(Inset - 0.5));
    Rows[Y - R.Top].emplace_back(L, Rt);
  }
  return FromRows(R.Top, Rows);
}

TRegion TRegion::Polygons(const TPoint* Points, const int* Counts, int PolyCount, int FillMode, const TRect* Within) {
  struct TEdge {
    double X0, Y0, X1, Y1;
    int Dir;
  };
  std::vector<TEdge> Edges;
  TRect Box;
  bool First = true;
  const TPoint* P = Points;
  for (int N = 0; N < PolyCount; ++N) {
    int C = Counts[N];
    for (int I = 0; I < C; ++I) {
      const TPoint& A = P[I];
      const TPoint& B = P[(I + 1) % C];
      // The box starts at the first point; starting from the default rectangle would pull its
      // corner into the box.
      if (First) {
        Box = {A.X, A.Y, A.X, A.Y};
        First = false;
      }
      Box = {std::min(Box.Left, A.X), std::min(Box.Top, A.Y), std::max(Box.Right, A.X), std::max(Box.Bottom, A.Y)};
      // A horizontal edge crosses no row centre, and it would divide by zero in the crossing
      // formula below.
      if (A.Y == B.Y) continue;
      Edges.push_back({double(A.X), double(A.Y), double(B.X), double(B.Y), B.Y > A.Y ? 1 : -1});
    }
    P += C;
  }
  if (Edges.empty()) return {};
  Integer Top = Box.Top, Bottom = Box.Bottom;
  Integer Left = std::numeric_limits<Integer>::min(), Right = std::numeric_limits<Integer>::max();
  if (Within) {
    Top = std::max(Top, Within->Top), Bottom = std::min(Bottom, Within->Bottom);
    Left = Within->Left, Right = Within->Right;
    if (Top >= Bottom || Left >= Right) return {};
  }
  // The rows are allocated after clipping to Within, so a huge polygon costs no more rows than the
  // clip has. The 64-bit difference keeps a tall range from overflowing.
  std::vector<TSpans> Rows(size_t(Int64(Bottom) - Top));
  std::vector<std::pair<double, int>> Cross;
  for (Integer Y = Top; Y < Bottom; ++Y) {
    double PY = Y + 0.5;
    Cross.clear();
    for (auto& E : Edges) {
      double Lo = std::min(E.Y0, E.Y1), Hi = std::max(E.Y0, E.Y1);
      if (PY < Lo || PY >= Hi) continue;
      Cross.emplace_back(E.X0 + (PY - E.Y0) * (E.X1 - E.X0) / (E.Y1 - E.Y0), E.Dir);
    }
    std::sort(Cross.begin(), Cross.end());
    int Wind = 0;
    // Crossings of all the polygons are pooled, so with ALTERNATE an inner polygon cuts a hole,
    // while with WINDING it does so only where the directions cancel out.
    for (size_t I = 0; I + 1 < Cross.size(); ++I) {
      Wind += Cross[I].second;
      bool Inside = FillMode == WINDING ? Wind != 0 : (I % 2) == 0;
      if (!Inside) continue;
      // Both ends round the same way: a centre exactly on the left crossing is in, one on the
      // right crossing is out. Polygons sharing an edge therefore neither overlap nor leave a gap.
      // Crossings at 2.5 and 6 give [2,6).
      Integer L = std::max(Left, Integer(std::ceil(Cross[I].first - 0.5)));
      Integer Rt = std::min(Right, Integer(std::ceil(Cross[I + 1].first - 0.5)));
      if (Rt > L) Rows[Y - Top].emplace_back(L, Rt);
    }
  }
  return FromRows(Top, Rows);
}

int TRegion::Complexity() const {
  return FRects.empty() ? NULLREGION : FRects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool TRegion::Contains(Integer X, Integer Y) const {
  if (!FBounds.Contains({X, Y})) return false;
  for (auto& R : FRects) {
    // The rectangles are sorted by Top, so none after this one can reach up to Y.
    if (R.Top > Y) break;
    if (R.Contains({X, Y})) return true;
  }
  return false;
}

bool TRegion::Intersects(const TRect& Rc) const {
  if (!FBounds.IntersectsWith(Rc)) return false;
  for (auto& R : FRects)
    if (R.IntersectsWith(Rc)) return true;
  return false;
}

void TRegion::Offset(Integer DX, Integer DY) {
  for (auto& R : FRects) R.Offset(DX, DY);
  if (!FRects.empty()) FBounds.Offset(DX, DY);
}

TRegion TRegion::Combine(const TRegion& A, const TRegion& B, int Mode) {
  if (Mode == RGN_COPY) return A;
  // Quick answers for the common clipping cases.
  if (Mode == RGN_AND && (A.IsEmpty() || B.IsEmpty() || !A.FBounds.IntersectsWith(B.FBounds))) return {};
  if ((Mode == RGN_OR || Mode == RGN_XOR) && B.IsEmpty()) return A;
  if ((Mode == RGN_OR || Mode == RGN_XOR) && A.IsEmpty()) return B;
  if (Mode == RGN_DIFF && (A.IsEmpty() || B.IsEmpty() || !A.FBounds.IntersectsWith(B.FBounds))) return A;
  if (Mode == RGN_AND && A.FRects.size() == 1 && B.FRects.size() == 1)
    return TRegion(A.FRects[0].Intersect(B.FRects[0]));

  // Between two neighbouring values of Ys neither region changes, so each strip needs one span
  // combination. For RGN_OR of (0,0,10,10) and (0,5,10,15) the strips start at 0, 5 and 10, have
  // equal spans, and merge into (0,0,10,15).
  std::vector<Integer> Ys;
  for (auto* R : {&A.FRects, &B.FRects})
    for (auto& Rc : *R) {
      Ys.push_back(Rc.Top);
      Ys.push_back(Rc.Bottom);
    }
  std::sort(Ys.begin(), Ys.end());
  Ys.erase(std::unique(Ys.begin(), Ys.end()), Ys.end());

  TRegion Result;
  size_t IA = 0, IB = 0, LastBand = size_t(-1);
  TSpans SA, SB, SOut;
  for (size_t I = 0; I + 1 < Ys.size(); ++I) {
    BandSpans(A.FRects, IA, Ys[I], SA);
    BandSpans(B.FRects, IB, Ys[I], SB);
    CombineSpans(SA, SB, Mode, SOut);
    AddBand(Result.FRects, LastBand, Ys[I], Ys[I + 1], SOut);
  }
  Result.Finish();
  return Result;
}

TRegion TRegion::Intersected(const TRegion& R) const { return Combine(*this, R, RGN_AND); }
TRegion TRegion::Intersected(const TRect& R) const { return Combine(*this, TRegion(R), RGN_AND); }
TRegion TRegion::United(const TRegion& R) const { return Combine(*this, R, RGN_OR); }
TRegion TRegion::Subtracted(const TRegion& R) const { return Combine(*this, R, RGN_DIFF); }

// Subtracts only where the rest is still one rectangle, that is when B spans A fully in one
// direction and covers one of its edges. From (0,0,10,10), B = (0,0,4,10) leaves (4,0,10,10), but
// the middle strip (3,0,6,10) leaves A whole. Dst must not be the same object as B, as it is
// written first.
BOOL SubtractRect(TRect& Dst, const TRect& A, const TRect& B) {
  Dst = A;
  if (A.IsEmpty()) return 0;
  if (B.Top <= A.Top && B.Bottom >= A.Bottom) {
    if (B.Left <= A.Left && B.Right > A.Left) Dst.Left = std::min(B.Right, A.Right);
    else if (B.Right >= A.Right && B.Left < A.Right) Dst.Right = std::max(B.Left, A.Left);
  } else if (B.Left <= A.Left && B.Right >= A.Right) {
    if (B.Top <= A.Top && B.Bottom > A.Top) Dst.Top = std::min(B.Bottom, A.Bottom);
    else if (B.Bottom >= A.Bottom && B.Top < A.Bottom) Dst.Bottom = std::max(B.Top, A.Top);
  }
  if (Dst.IsEmpty()) {
    Dst = {};
    return 0;
  }
  return 1;
}

}  // namespace qw
