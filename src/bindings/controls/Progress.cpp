// The progress bar for scripts.
#include "bindings/Binding.h"
#include "controls/Progress.h"
#include "bindings/controls/Units.h"

namespace qw {

namespace {

using namespace bind;

// StepIt takes no argument, while StepBy passes the script's Delta to the bar as it is, sign
// included. ParentColor is bound with both a getter and a setter, so scripts can assign it as well
// as read it.
const TEntry cEntries[] = {
    Method<TXPProgressBar, &TXPProgressBar::StepIt>("StepIt", "procedure"),
    Method<TXPProgressBar, &TXPProgressBar::StepBy>("StepBy", "procedure(Delta: Integer)"),
    Class<TXPProgressBar>(),
    Property<TXPProgressBar, &TXPProgressBar::ParentColor, &TXPProgressBar::SetParentColor>("ParentColor", "Boolean"),
};

}  // namespace

const bind::TUnit& XPProgress_imp() {
  static const bind::TUnit Unit{"XPProgress_imp", cEntries};
  return Unit;
}

}  // namespace qw
