// Currency: a 64-bit fixed-point number with four decimals (value × 10000).
#pragma once

#include "base/Types.h"

namespace qw {

class Currency {
public:
  constexpr Currency() = default;
  /// From the scaled integer: FromRaw(12345) is 1.2345.
  static constexpr Currency FromRaw(Int64 Raw) {
    Currency C;
    C.FValue = Raw;
    return C;
  }
  constexpr Int64 Raw() const { return FValue; }

  friend constexpr bool operator==(Currency A, Currency B) { return A.FValue == B.FValue; }
  friend constexpr auto operator<=>(Currency A, Currency B) { return A.FValue <=> B.FValue; }

private:
  Int64 FValue = 0;
};

}  // namespace qw
