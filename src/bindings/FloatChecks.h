// The runtime's checks of floating-point results for the units' routines: a result that is not a
// number from arguments that are is an invalid operation; an infinite one from finite arguments a
// division by zero when an argument is zero, an overflow otherwise.
#pragma once

#include <cmath>
#include <initializer_list>

#include "base/Exceptions.h"

namespace qw::bind {

inline double Checked(double Result, std::initializer_list<double> Args) {
  if (std::isnan(Result)) {
    for (double A : Args)
      if (std::isnan(A)) return Result;
    throw EInvalidOp("Invalid floating point operation");
  }
  if (std::isinf(Result)) {
    bool Zero = false;
    for (double A : Args) {
      if (std::isinf(A)) return Result;
      Zero |= A == 0;
    }
    if (Zero) throw EZeroDivide("Floating point division by zero");
    throw EOverflow("Floating point overflow");
  }
  return Result;
}

}  // namespace qw::bind
