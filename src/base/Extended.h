// The 80-bit extended floating-point format of form streams, to and from double.
#pragma once

#include "base/Types.h"

namespace qw {

/// Value as 10 little-endian bytes: 64-bit mantissa with its integer bit, then sign and
/// 15-bit exponent. Every double, infinities and NaNs included, converts exactly.
void DoubleToExtended(double Value, Byte (&Bytes)[10]);
/// The double nearest to the extended value (ties to even); beyond double's range it is an
/// infinity or zero.
double ExtendedToDouble(const Byte (&Bytes)[10]);

}  // namespace qw
