// Text a Variant holds, changed where it is.
#pragma once

#include "base/Variant.h"

namespace qw {

/// The text of a varString to change in place, V's own: copied first when another Variant shares
/// it, so that a change never shows through another holder; nil for any other type.
AnsiString* VarStringForWrite(Variant& V);

}  // namespace qw
