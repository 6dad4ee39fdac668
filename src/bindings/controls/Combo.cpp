// The combo box and its pop-up list for scripts.
#include "bindings/Binding.h"
#include "bindings/controls/Units.h"
#include "controls/Combo.h"

namespace qw {

namespace {

using namespace bind;

using C = TXPCustomComboBox;

/// A one-byte flag of the combo that scripts read and write as the integer its byte holds.
template <bool C::*Member>
Byte GetByte(C* Self) {
  // The conversion gives 0 for false and 1 for true, so a script reads no other number.
  return Byte(Self->*Member);
}
template <bool C::*Member>
void SetByte(C* Self, Byte Value) {
  // Any non-zero byte becomes true: a script that writes 5 reads back 1.
  Self->*Member = Value != 0;
}
template <bool C::*Member>
constexpr TEntry ByteField(const char* Name) {
  TEntry E = Property<C, &GetByte<Member>, &SetByte<Member>>(Name, "Byte");
  // Property has already filled in the accessors, name and type; only the kind changes, so reads
  // and writes still go through GetByte and SetByte.
  E.Kind = TKind::Field;
  return E;
}

// Canvas is given no setter. CMaxDropWidth is typed as a word because 400 is beyond a byte's 255.
const TEntry cEntries[] = {
    Method<C, &C::DropDown>("DropDown", "procedure"),
    Method<C, &C::Button2Click>("Button2Click", "procedure"),
    Method<C, &C::CloseUp>("CloseUp", "procedure"),
    Method<C, &C::Select>("Select", "procedure"),
    Method<C, &C::GetPopupItemWidth>("GetPopupItemWidth", "function(Index: Integer): Integer"),
    Method<TXPPopupListBox, &TXPPopupListBox::Close>("Close", "procedure(Success: Boolean)"),
    Method<TXPPopupListBox, &TXPPopupListBox::Popup>("Popup", "procedure(X: Integer; Y: Integer)"),

    Class<TXPComboBox>(),
    Class<TXPCustomComboBox>(),
    Class<TXPPopupListBox>(),

    TypedConstant("CMaxDropWidth", 400, varWord),

    ByteField<&C::DropDownListStyle>("DropDownListStyle"),
    ByteField<&C::ImmediateDropDown>("ImmediateDropDown"),

    Property<C, &C::Canvas>("Canvas", "TCanvas"),
    Property<C, &C::DroppedDown, &C::SetDroppedDown>("DroppedDown", "Boolean"),
};

}  // namespace

const bind::TUnit& XPCombo_imp() {
  // The static is initialised once, on the first call, and later calls return it.
  static const bind::TUnit Unit{"XPCombo_imp", cEntries};
  return Unit;
}

}  // namespace qw
