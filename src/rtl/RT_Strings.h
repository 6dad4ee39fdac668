// Text routines of the runtime library that the PCB runtime uses.
#pragma once

#include "base/Strings.h"

namespace qw {

/// Equality that folds the ASCII letters only.
bool StringsEqual(std::string_view A, std::string_view B);
/// True when Text starts with the upper-cased Prefix, is longer than it, and the rest is an integer.
bool TryGetIntAfterPrefix(std::string_view Text, std::string_view Prefix, Integer& N);

}  // namespace qw
