// The group boxes and radio groups for scripts.
#include "bindings/Binding.h"
#include "bindings/controls/Units.h"
#include "controls/Groups.h"

namespace qw {

namespace {

using namespace bind;

// Buttons has a getter and no setter, so a script can read a button but not put another in its
// place. The index goes to the group unchanged, and the result is a pointer to the group's own
// button, not a copy.
const TEntry cEntries[] = {
    Class<TXPCustomGroupBox>(),
    Class<TXPCustomRadioGroup>(),
    Class<TXPGroupBox>(),
    Class<TXPRadioGroup>(),

    Property<TXPRadioGroup, +[](TXPRadioGroup* G, Integer Index) -> TXPRadioButton* { return G->Buttons(Index); }>(
        "Buttons", "TXPRadioButton"),
};

}  // namespace

const bind::TUnit& XPGroups_imp() {
  static const bind::TUnit Unit{"XPGroups_imp", cEntries};
  return Unit;
}

}  // namespace qw
