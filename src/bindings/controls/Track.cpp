// The track bar for scripts.
#include "bindings/Binding.h"
#include "controls/Track.h"
#include "bindings/controls/Units.h"

namespace qw {

namespace {

using namespace bind;

// SetTick is bound as a method, not a property, so a script calls it with a value and has no
// matching entry here to read one back.
const TEntry cEntries[] = {
    Method<TXPTrackBar, &TXPTrackBar::DoChange>("DoChange", "procedure"),
    Method<TXPTrackBar, &TXPTrackBar::SetTick>("SetTick", "procedure(Value: Integer)"),
    Class<TXPTrackBar>(),
};

}  // namespace

const bind::TUnit& XPTrack_imp() {
  static const bind::TUnit Unit{"XPTrack_imp", cEntries};
  return Unit;
}

}  // namespace qw
