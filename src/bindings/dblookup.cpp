// The older lookup controls for scripts: the lookup combo and list with their drop-down grid.
#include "bindings/Binding.h"
#include "bindings/DataUnits.h"
#include "dbui/DBGrids.h"

namespace qw {

namespace {

using namespace bind;

const TEntry cEntries[] = {
    Method<TDBLookupCombo, &TDBLookupCombo::DropDown>("DropDown", "procedure"),
    Method<TDBLookupCombo, &TDBLookupCombo::CloseUp>("CloseUp", "procedure"),
    Method<TDBLookupList, &TDBLookupList::CanEdit>("CanEdit", "function: Boolean"),
    Method<TDBLookupList, &TDBLookupList::ListClick>("ListClick", "procedure"),

    Class<TComboButton>(), Class<TDBLookupCombo>(), Class<TDBLookupList>(), Class<TPopupGrid>(),

    // Registered before the standard controls' unit: these values of the two combo style names
    // are the ones scripts see.
    TypedConstant("csDropDown", 0, varByte),
    TypedConstant("csDropDownList", 1, varByte),
    TypedConstant("loColLines", 0, varByte),
    TypedConstant("loRowLines", 1, varByte),
    TypedConstant("loTitles", 2, varByte),

    Property<TDBLookupCombo, &TDBLookupCombo::Value, &TDBLookupCombo::SetValue>("Value", "string"),
    Property<TDBLookupCombo, &TDBLookupCombo::DisplayValue, &TDBLookupCombo::SetDisplayValue>("DisplayValue",
                                                                                              "string"),
    Property<TDBLookupList, &TDBLookupList::Value, &TDBLookupList::SetValue>("Value", "string"),
    Property<TDBLookupList, &TDBLookupList::DisplayValue, &TDBLookupList::SetDisplayValue>("DisplayValue", "string"),
    Property<TPopupGrid, &TPopupGrid::RowCount, &TPopupGrid::SetRowCount>("RowCount", "Longint"),
};

}  // namespace

const bind::TUnit& dblookup_2007() {
  static const bind::TUnit Unit{"dblookup_2007", cEntries};
  return Unit;
}

}  // namespace qw
