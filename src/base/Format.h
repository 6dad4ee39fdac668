// Format and the number-to-text routines.
#pragma once

#include "base/VarRec.h"

namespace qw {

/// The class library's Format: %d %u %x %s %f %e %g %n %m %p with index, width and precision.
AnsiString Format(std::string_view Fmt, TVarRecs Args);

}  // namespace qw
