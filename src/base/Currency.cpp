#include "base/Currency.h"

#include <cmath>

#include "base/Exceptions.h"

namespace qw {

namespace {

// Q / D rounded half to even. D > 0.
Int64 DivideRounded(__int128 Q, __int128 D, bool& Overflow) {
  __int128 Quot = Q / D, Rem = Q % D;
  if (Rem < 0) Rem = -Rem;
  __int128 Twice = Rem * 2;
  if (Twice > D || (Twice == D && (Quot & 1))) Quot += Q < 0 ? -1 : 1;
  Overflow = Quot > MaxInt64 || Quot < -MaxInt64 - 1;
  return Int64(Quot);
}

}  // namespace

void Currency::RaiseOverflow() { throw EOverflow("Floating point overflow"); }

bool TryScaleDoubleToCurrency(Double D, Int64& Raw) {
  // The product in extended precision is exact for every double in range, so no digit is lost;
  // nearbyint rounds half to even in the default rounding mode. The largest Currency is
  // 922337203685477.5807: compare the scaled value against ±2^63.
  long double Scaled = std::nearbyintl(static_cast<long double>(D) * Currency::Scale);
  if (!(Scaled >= -9223372036854775808.0L && Scaled < 9223372036854775808.0L)) return false;
  Raw = static_cast<Int64>(Scaled);
  return true;
}

bool DoubleFitsCurrency(Double D) {
  Int64 Raw;
  return TryScaleDoubleToCurrency(D, Raw);
}

Currency::Currency(Double Value) {
  if (std::isnan(Value)) throw EInvalidOp("Invalid floating point operation");
  if (!TryScaleDoubleToCurrency(Value, FValue)) RaiseOverflow();
}

Int64 Currency::Round() const {
  bool Overflow;
  return DivideRounded(FValue, Scale, Overflow);
}

Currency operator*(Currency A, Currency B) {
  bool Overflow;
  Int64 R = DivideRounded(__int128(A.FValue) * B.FValue, Currency::Scale, Overflow);
  if (Overflow) Currency::RaiseOverflow();
  return Currency::FromRaw(R);
}

Currency operator/(Currency A, Currency B) {
  if (B.FValue == 0) {
    if (A.FValue == 0) throw EInvalidOp("Invalid floating point operation");
    throw EZeroDivide("Floating point division by zero");
  }
  __int128 N = __int128(A.FValue) * Currency::Scale, D = B.FValue;
  if (D < 0) {
    N = -N;
    D = -D;
  }
  bool Overflow;
  Int64 R = DivideRounded(N, D, Overflow);
  if (Overflow) Currency::RaiseOverflow();
  return Currency::FromRaw(R);
}

}  // namespace qw
