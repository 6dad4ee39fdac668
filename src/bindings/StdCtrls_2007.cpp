// The standard controls unit for scripts, as far as the file controls need it: the items of list
// boxes and combo boxes. The rest of the unit's vocabulary is not registered yet.
#include "bindings/Binding.h"
#include "bindings/Units.h"
#include "ui/StdCtrls.h"

namespace qw {

namespace {

using namespace bind;

const TEntry cEntries[] = {
    Class<TCustomComboBox>(),
    Class<TCustomListBox>(),
    Property<TCustomComboBox, &TCustomComboBox::Items, &TCustomComboBox::SetItems>("Items", "TStrings"),
    Property<TCustomListBox, &TCustomListBox::Count>("Count", "Integer"),
    Property<TCustomListBox, &TCustomListBox::Items, &TCustomListBox::SetItems>("Items", "TStrings"),
};

}  // namespace

const bind::TUnit& StdCtrls_2007() {
  static const bind::TUnit Unit{"StdCtrls_2007", cEntries};
  return Unit;
}

}  // namespace qw
