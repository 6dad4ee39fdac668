// The script engine's unit shut-down procedures, which the module's start-up table runs
// (src/Library.cpp). The units define them; they are declared here alone, so that the table needs
// none of the units' headers.
#pragma once

namespace qw {

/// Frees the receiver list, the registry and the base-class list.
void Finalize_dchook();

}  // namespace qw
