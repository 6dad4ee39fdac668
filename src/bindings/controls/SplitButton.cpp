// The split button for scripts, and the unit's plain windowed control.
#include "bindings/Binding.h"
#include "controls/SplitButton.h"
#include "bindings/controls/Units.h"

namespace qw {

namespace {

using namespace bind;

const TEntry cEntries[] = {
    Method<TXPSplitButton, &TXPSplitButton::AfterHidePopup>("AfterHidePopup", "procedure"),
    Method<TXPSplitButton, &TXPSplitButton::BeforeShowPopup>("BeforeShowPopup", "procedure"),
    Class<TXPWinControl>(),
    Class<TXPSplitButton>(),
};

}  // namespace

const bind::TUnit& XPSplitButton_imp() {
  static const bind::TUnit Unit{"XPSplitButton_imp", cEntries};
  return Unit;
}

}  // namespace qw
