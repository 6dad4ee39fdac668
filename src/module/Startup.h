// The start-up procedures of the module layer's units, which the module's start-up table runs
// (src/Library.cpp). Declared here alone, so that the table needs none of the units' headers.
#pragma once

namespace qw {

/// Registers the code designers of every script language by file extension (after the engine's
/// registry exists; the registry's shut-down drops them).
void Initialize_CodeDesigners();

}  // namespace qw
