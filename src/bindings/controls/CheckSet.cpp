// The check-box set for scripts: its boxes by index and its item collection.
#include "bindings/Binding.h"
#include "bindings/controls/Units.h"
#include "controls/CheckSet.h"

namespace qw {

namespace {

using namespace bind;

using S = TXPCheckBoxesControl;

// BeginUpdate, EndUpdate, Checked and CBEnabled act on the control, while Items belongs to the
// TXPCheckBoxItems collection. CHorzGap is a literal, so the number scripts see changes only here.
const TEntry cEntries[] = {
    Method<S, &S::BeginUpdate>("BeginUpdate", "procedure"),
    Method<S, &S::EndUpdate>("EndUpdate", "procedure"),

    Class<TXPCheckBox>(),
    Class<TXPCheckBoxesControl>(),
    Class<TXPCheckBoxItem>(),
    Class<TXPCheckBoxItems>(),

    Constant("CHorzGap", 8),

    Property<S, &S::Checked, &S::SetChecked>("Checked", "Boolean"),
    Property<S, &S::CBEnabled, &S::SetCBEnabled>("CBEnabled", "Boolean"),
    Property<TXPCheckBoxItems, &TXPCheckBoxItems::Items, &TXPCheckBoxItems::SetItems>("Items", "TXPCheckBoxItem",
                                                                                      true),
};

}  // namespace

const bind::TUnit& XPCheckSet_imp() {
  // Built on the first call and kept, so every caller gets a reference to the same unit.
  static const bind::TUnit Unit{"XPCheckSet_imp", cEntries};
  return Unit;
}

}  // namespace qw
