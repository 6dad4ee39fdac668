// The geometry types for scripts: points, sizes and rectangles as records, and the routines that
// make and combine them. A rectangle holds the points with Left <= X < Right, Top <= Y < Bottom.
#include <algorithm>

#include "bindings/Binding.h"
#include "bindings/SystemRecords.h"
#include "bindings/Units.h"

namespace qw {

namespace {

using namespace bind;

// Gives scripts points, sizes and rectangles as records, with the arithmetic on them. RectArg
// answers a reference to the rectangle inside the script's record, so IntersectRect, UnionRect and
// OffsetRect change the caller's own record, while Rect, Bounds, Point and CenterPoint return new
// ones. Both combining routines copy their sources, write Dest and finish in Settle, whose answer
// becomes the script's result.
TRect& RectArg(const Variant& V) { return RecordArg<WRect>(V); }
// Right and Bottom lie outside the rectangle, so equal edges already mean empty: (5, 0, 5, 10)
// holds no point. Reversed edges count as empty too.
bool Empty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }
// Replaces any empty rectangle with a default one, so leftover crossed edges never reach the
// script, and answers whether an area remains.
bool Settle(TRect& R) {
  if (Empty(R)) R = TRect();
  return !Empty(R);
}

// X and Y are registered twice, once for each point record, since WPoint holds Integer coordinates
// and WSmallPoint holds Smallint ones.
const TEntry cEntries[] = {
    RecordType<WSize>("SIZE"),
    RecordType<WPoint>("tagPOINT"),
    RecordType<WSize>("tagSIZE"),
    RecordType<WPoint>("TPoint"),
    RecordType<WRect>("TRect"),
    RecordType<WSize>("TSize"),
    RecordType<WSmallPoint>("TSmallPoint"),

    Routine<+[](const Variant& A, const Variant& B) { return RectArg(A) == RectArg(B); }>(
        "EqualRect", "function(const R1: IDispatch; const R2: IDispatch): Boolean"),
    Routine<+[](Integer L, Integer T, Integer R, Integer B) { return NewRecord<WRect>(TRect(L, T, R, B)); }>(
        "Rect", "function(Left: Integer; Top: Integer; Right: Integer; Bottom: Integer): IDispatch"),
    Routine<+[](Integer L, Integer T, Integer W, Integer H) { return NewRecord<WRect>(Bounds(L, T, W, H)); }>(
        "Bounds", "function(ALeft: Integer; ATop: Integer; AWidth: Integer; AHeight: Integer): IDispatch"),
    Routine<+[](Integer X, Integer Y) { return NewRecord<WPoint>(TPoint(X, Y)); }>(
        "Point", "function(X: Integer; Y: Integer): IDispatch"),
    Routine<+[](Integer X, Integer Y) {
      // The casts keep only the low 16 bits: an X of 40000 is stored as -25536.
      return NewRecord<WSmallPoint>(TSmallPoint{SmallInt(X), SmallInt(Y)});
    }>("SmallPoint", "function(X: Integer; Y: Integer): IDispatch"),
    Routine<+[](const Variant& R, const Variant& P) { return RectArg(R).Contains(RecordArg<WPoint>(P)); }>(
        "PtInRect", "function(const Rect: IDispatch; const P: IDispatch): Boolean"),
    Routine<+[](const Variant& Dest, const Variant& A, const Variant& B) {
      // The sources are copied, not referenced, because a script may pass the same record as Dest
      // and as a source.
      const TRect R1 = RectArg(A), R2 = RectArg(B);
      TRect& R = RectArg(Dest);
      // (0, 0, 10, 10) and (5, 5, 20, 20) give (5, 5, 10, 10). Rectangles that don't meet give
      // crossed edges, such as Left 20 with Right 10, which Settle then clears.
      R = TRect(std::max(R1.Left, R2.Left), std::max(R1.Top, R2.Top), std::min(R1.Right, R2.Right),
                std::min(R1.Bottom, R2.Bottom));
      return Settle(R);
    }>("IntersectRect", "function(const Rect: IDispatch; const R1: IDispatch; const R2: IDispatch): Boolean"),
    // An empty first rectangle is not skipped: its corners take part.
    Routine<+[](const Variant& Dest, const Variant& A, const Variant& B) {
      const TRect R1 = RectArg(A), R2 = RectArg(B);
      TRect& R = RectArg(Dest);
      R = R1;
      // An empty second rectangle leaves R1 as the result, so the order of the sources matters:
      // (0, 0, 0, 0) with (5, 5, 10, 10) gives (0, 0, 10, 10), but swapped it gives (5, 5, 10,
      // 10).
      if (!Empty(R2))
        R = TRect(std::min(R.Left, R2.Left), std::min(R.Top, R2.Top), std::max(R.Right, R2.Right),
                  std::max(R.Bottom, R2.Bottom));
      // The answer is false only when both sources are empty.
      return Settle(R);
    }>("UnionRect", "function(const Rect: IDispatch; const R1: IDispatch; const R2: IDispatch): Boolean"),
    Routine<+[](const Variant& R) { return Empty(RectArg(R)); }>("IsRectEmpty",
                                                                 "function(const Rect: IDispatch): Boolean"),
    Routine<+[](const Variant& R, Integer DX, Integer DY) {
      // Moves the script's own record in place; the result is true whatever the offsets.
      RectArg(R).Offset(DX, DY);
      return true;
    }>("OffsetRect", "function(const Rect: IDispatch; DX: Integer; DY: Integer): Boolean"),
    Routine<+[](const Variant& V) {
      const TRect& R = RectArg(V);
      // Adding half the width to Left avoids the sum Left + Right, which could overflow for large
      // coordinates. Odd widths round down: Left 1 and Right 4 give 1 + 3 / 2 = 2.
      return NewRecord<WPoint>(TPoint(R.Left + (R.Right - R.Left) / 2, R.Top + (R.Bottom - R.Top) / 2));
    }>("CenterPoint", "function(const Rect: IDispatch): IDispatch"),

    TypedConstant("RT_RCDATA", 10, varInteger),
    TypedConstant("LessThanValue", -1, varShortInt),
    Constant("EqualsValue", 0),
    TypedConstant("GreaterThanValue", 1, varShortInt),

    RecordField<WSize, &TSize::cx>("cx", "Integer"),
    RecordField<WSize, &TSize::cy>("cy", "Integer"),
    RecordField<WPoint, &TPoint::X>("X", "Integer"),
    RecordField<WPoint, &TPoint::Y>("Y", "Integer"),
    RecordField<WRect, &TRect::Left>("Left", "Integer"),
    RecordField<WRect, &TRect::Top>("Top", "Integer"),
    RecordField<WRect, &TRect::Right>("Right", "Integer"),
    RecordField<WRect, &TRect::Bottom>("Bottom", "Integer"),
    RecordField<WSmallPoint, &TSmallPoint::X>("X", "Smallint"),
    RecordField<WSmallPoint, &TSmallPoint::Y>("Y", "Smallint"),
};

}  // namespace

const bind::TUnit& Types_2007() {
  static const bind::TUnit Unit{"Types_2007", cEntries};
  return Unit;
}

}  // namespace qw
