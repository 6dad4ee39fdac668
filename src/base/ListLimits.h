// The most items a list holds, for the lists of base and the item lists of ui. Private to src/base/ and
// src/ui/.
#pragma once

#include "base/Types.h"

namespace qw {

/// The most items a list holds, as the class library's lists (2^31 / 16): a count or capacity
/// past it is the list error, not an allocation that takes the machine's memory.
inline constexpr Integer MaxListSize = 0x7FFFFFFF / 16;

}  // namespace qw
