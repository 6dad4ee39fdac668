// What the files of dchook share. Private to src/script-engine/core/.
#pragma once

namespace qw {

/// Frees the receiver list, the registry and the base-class list (Hub.cpp); the shut-down of
/// the unit (Finalize_dchook) ends with it.
void FinalizeRegistry();

}  // namespace qw
