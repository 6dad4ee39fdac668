// The instrument controls' start-up, run by every copy of the library that reads forms: the
// module's start-up table and the test host's script engine.
#pragma once

namespace qw {

/// Registers the instrument controls, their signal links and the designed-area panels for form
/// streams.
void Initialize_Instruments();

}  // namespace qw
