// Currency: a 64-bit fixed-point number with four decimals (value × 10000). Arithmetic is exact;
// products and quotients round half to even at the fourth decimal; overflow raises EOverflow.
#pragma once

#include "base/Types.h"

namespace qw {

class Currency {
public:
  static constexpr Int64 Scale = 10000;

  constexpr Currency() = default;
  /// From a whole number; raises EOverflow outside the Currency range.
  explicit Currency(Int64 Value) : FValue(ScaleUp(Value)) {}
  explicit Currency(int Value) : FValue(Int64(Value) * Scale) {}
  /// From a double, rounded half to even at the fourth decimal; raises EOverflow outside the range
  /// and EInvalidOp for NaN.
  explicit Currency(Double Value);

  /// From the scaled integer: FromRaw(12345) is 1.2345.
  static constexpr Currency FromRaw(Int64 Raw) {
    Currency C;
    C.FValue = Raw;
    return C;
  }
  constexpr Int64 Raw() const { return FValue; }

  Double ToDouble() const { return Double(FValue) / Scale; }
  /// Rounded half to even to a whole number, as Round does.
  Int64 Round() const;
  /// Truncated toward zero, as Trunc does.
  constexpr Int64 Trunc() const { return FValue / Scale; }

  friend Currency operator+(Currency A, Currency B) { return FromRaw(CheckedAdd(A.FValue, B.FValue)); }
  friend Currency operator-(Currency A, Currency B) { return FromRaw(CheckedSub(A.FValue, B.FValue)); }
  friend Currency operator*(Currency A, Currency B);
  /// Raises EZeroDivide for a zero divisor (EInvalidOp for 0 / 0).
  friend Currency operator/(Currency A, Currency B);
  friend Currency operator-(Currency A) { return FromRaw(CheckedSub(0, A.FValue)); }
  Currency& operator+=(Currency B) { return *this = *this + B; }
  Currency& operator-=(Currency B) { return *this = *this - B; }
  Currency& operator*=(Currency B) { return *this = *this * B; }
  Currency& operator/=(Currency B) { return *this = *this / B; }

  friend constexpr bool operator==(Currency A, Currency B) { return A.FValue == B.FValue; }
  friend constexpr auto operator<=>(Currency A, Currency B) { return A.FValue <=> B.FValue; }

  static constexpr Currency MinValue() { return FromRaw(-MaxInt64 - 1); }
  static constexpr Currency MaxValue() { return FromRaw(MaxInt64); }

private:
  [[noreturn]] static void RaiseOverflow();
  static Int64 ScaleUp(Int64 Value) {
    Int64 R;
    if (__builtin_mul_overflow(Value, Scale, &R)) RaiseOverflow();
    return R;
  }
  static Int64 CheckedAdd(Int64 A, Int64 B) {
    Int64 R;
    if (__builtin_add_overflow(A, B, &R)) RaiseOverflow();
    return R;
  }
  static Int64 CheckedSub(Int64 A, Int64 B) {
    Int64 R;
    if (__builtin_sub_overflow(A, B, &R)) RaiseOverflow();
    return R;
  }

  Int64 FValue = 0;
};

/// Whether D converts to Currency without overflow (NaN does not).
bool DoubleFitsCurrency(Double D);
/// D × 10000 rounded half to even into Raw; false when it falls outside the Currency range.
bool TryScaleDoubleToCurrency(Double D, Int64& Raw);

}  // namespace qw
