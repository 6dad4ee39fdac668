// Small value types of the class library's geometry: points, sizes, rectangles and colours.
#pragma once

#include <algorithm>

#include "platform/Forward.h"

namespace qw {

// Integer points, sizes and rectangles with constexpr arithmetic, followed by colour constants and
// channel helpers. The rectangle rules live in the members of TRect, and the free functions at the
// end forward to them, writing results through a reference and reporting a BOOL. Emptiness,
// containment, overlap and union all rest on the same half-open edges, so a change to that
// convention has to reach all of them together.
struct TPoint {
  Integer X = 0;
  Integer Y = 0;

  constexpr TPoint() = default;
  constexpr TPoint(Integer AX, Integer AY) : X(AX), Y(AY) {}
  constexpr bool operator==(const TPoint&) const = default;
  constexpr TPoint operator+(const TPoint& P) const { return {X + P.X, Y + P.Y}; }
  constexpr TPoint operator-(const TPoint& P) const { return {X - P.X, Y - P.Y}; }
  constexpr void Offset(Integer DX, Integer DY) {
    X += DX;
    Y += DY;
  }
};

struct TSize {
  Integer cx = 0;
  Integer cy = 0;

  constexpr TSize() = default;
  constexpr TSize(Integer ACX, Integer ACY) : cx(ACX), cy(ACY) {}
  constexpr bool operator==(const TSize&) const = default;
};

/// A rectangle whose right and bottom edges are outside it, as everywhere in the window system.
struct TRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;

  constexpr TRect() = default;
  constexpr TRect(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)
      : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}
  constexpr TRect(const TPoint& TopLeft, const TPoint& BottomRight)
      : Left(TopLeft.X), Top(TopLeft.Y), Right(BottomRight.X), Bottom(BottomRight.Y) {}
  constexpr bool operator==(const TRect&) const = default;

  // Not clamped: a rectangle with reversed edges gives a negative width, so test IsEmpty before
  // using it as a count.
  constexpr Integer Width() const { return Right - Left; }
  constexpr Integer Height() const { return Bottom - Top; }
  constexpr TSize Size() const { return {Width(), Height()}; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(const TPoint& P) const { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
  constexpr bool Contains(const TRect& R) const {
    // Compares edges only, with no emptiness test: (10, 10, 10, 10) counts as inside (0, 0, 10,
    // 10), although the point (10, 10) does not.
    return R.Left >= Left && R.Right <= Right && R.Top >= Top && R.Bottom <= Bottom;
  }
  constexpr bool IntersectsWith(const TRect& R) const {
    // The strict comparison keeps neighbours apart: (0, 0, 10, 10) and (10, 0, 20, 10) share an
    // edge but no pixel, as 10 < 10 fails.
    return std::max(Left, R.Left) < std::min(Right, R.Right) && std::max(Top, R.Top) < std::min(Bottom, R.Bottom);
  }
  /// The common part; an empty rectangle (all zero) when there is none.
  constexpr TRect Intersect(const TRect& R) const {
    // Disjoint operands give crossed edges here: (0, 0, 10, 10) with (20, 0, 30, 10) yields Left
    // 20 and Right 10, which the emptiness test then turns into zeros.
    TRect Result(std::max(Left, R.Left), std::max(Top, R.Top), std::min(Right, R.Right), std::min(Bottom, R.Bottom));
    return Result.IsEmpty() ? TRect() : Result;
  }
  /// The smallest rectangle holding both; an empty operand does not count.
  constexpr TRect Union(const TRect& R) const {
    // Without these tests an all-zero operand would drag the result to the origin: joined with
    // (50, 50, 60, 60) it would give (0, 0, 60, 60).
    if (R.IsEmpty()) return IsEmpty() ? TRect() : *this;
    if (IsEmpty()) return R;
    return {std::min(Left, R.Left), std::min(Top, R.Top), std::max(Right, R.Right), std::max(Bottom, R.Bottom)};
  }
  constexpr void Offset(Integer DX, Integer DY) {
    Left += DX;
    Right += DX;
    Top += DY;
    Bottom += DY;
  }
  // Both sides move, so the width changes by twice DX. Negative values shrink and can cross the
  // edges: width 4 with DX -3 becomes -2, which IsEmpty reports as empty.
  constexpr void Inflate(Integer DX, Integer DY) {
    Left -= DX;
    Right += DX;
    Top -= DY;
    Bottom += DY;
  }
  constexpr TRect Translated(Integer DX, Integer DY) const { return {Left + DX, Top + DY, Right + DX, Bottom + DY}; }
  // Puts reversed edges in order, so (10, 0, 2, 5), empty as it stands, becomes (2, 0, 10, 5).
  constexpr TRect Normalized() const {
    return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom)};
  }
};

/// A colour: 0x00BBGGRR, or a system colour (0x80000000 | COLOR_xxx) resolved when used.
using TColor = Integer;

// Red is the lowest byte. clNone and clDefault have bits above the 24 colour bits but not the
// system colour flag, so they collide with neither kind.
inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                        clNone = 0x1FFFFFFF, clDefault = 0x20000000;

constexpr COLORREF RGB(Byte R, Byte G, Byte B) { return R | (G << 8) | (DWORD(B) << 16); }
constexpr Byte GetRValue(COLORREF C) { return Byte(C); }
constexpr Byte GetGValue(COLORREF C) { return Byte(C >> 8); }
constexpr Byte GetBValue(COLORREF C) { return Byte(C >> 16); }

constexpr TPoint Point(Integer X, Integer Y) { return {X, Y}; }
constexpr TRect Rect(Integer Left, Integer Top, Integer Right, Integer Bottom) { return {Left, Top, Right, Bottom}; }
// Takes a size where Rect takes the far edges: Bounds(10, 20, 30, 40) is (10, 20, 40, 60).
constexpr TRect Bounds(Integer Left, Integer Top, Integer Width, Integer Height) {
  return {Left, Top, Left + Width, Top + Height};
}

// The platform's free helpers, as one-line wrappers of the members.
inline BOOL SetRect(TRect& R, int L, int T, int Rt, int B) {
  R = {L, T, Rt, B};
  return 1;
}
inline BOOL SetRectEmpty(TRect& R) {
  R = {};
  return 1;
}
inline BOOL CopyRect(TRect& Dst, const TRect& Src) {
  Dst = Src;
  return 1;
}
inline BOOL IsRectEmpty(const TRect& R) { return R.IsEmpty(); }
// Compares coordinates, so two empty rectangles at different places are unequal.
inline BOOL EqualRect(const TRect& A, const TRect& B) { return A == B; }
inline BOOL PtInRect(const TRect& R, const TPoint& P) { return R.Contains(P); }
inline BOOL OffsetRect(TRect& R, int DX, int DY) {
  R.Offset(DX, DY);
  return 1;
}
inline BOOL InflateRect(TRect& R, int DX, int DY) {
  R.Inflate(DX, DY);
  return 1;
}
// Dst may be A or B, because the result is complete before it is assigned.
inline BOOL IntersectRect(TRect& Dst, const TRect& A, const TRect& B) {
  Dst = A.Intersect(B);
  return !Dst.IsEmpty();
}
inline BOOL UnionRect(TRect& Dst, const TRect& A, const TRect& B) {
  Dst = A.Union(B);
  return !Dst.IsEmpty();
}
/// The part of A outside B when that part is a rectangle, else A itself.
BOOL SubtractRect(TRect& Dst, const TRect& A, const TRect& B);

}  // namespace qw
