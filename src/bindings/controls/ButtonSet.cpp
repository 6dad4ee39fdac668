// The multi-button for scripts: its segments report their index when clicked.
#include "bindings/Binding.h"
#include "bindings/EventBinding.h"
#include "controls/ButtonSet.h"
#include "bindings/controls/Units.h"

namespace qw {

namespace {

using namespace bind;

const TEntry cEntries[] = {
    Event<TButtonClickEvent>("TButtonClickEvent"),
    Class<TXPMultiButton>(),
};

}  // namespace

const bind::TUnit& XPButtonSet_imp() {
  static const bind::TUnit Unit{"XPButtonSet_imp", cEntries};
  return Unit;
}

}  // namespace qw
