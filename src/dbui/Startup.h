// The data-aware controls' start-up, which the module's start-up table runs (src/Library.cpp).
#pragma once

namespace qw {

/// Registers the data-aware controls' classes, and the data-access components beside them, for
/// form streams.
void Initialize_DBCtrls();
/// Registers the data-aware grid's and the older lookup controls' classes for form streams.
void Initialize_DBGrids();

}  // namespace qw
