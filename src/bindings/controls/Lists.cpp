// The library's list box for scripts: items by index, their check states and selection.
#include "bindings/Binding.h"
#include "bindings/MessageRecords.h"
#include "bindings/SystemRecords.h"
#include "bindings/controls/Units.h"
#include "controls/Lists.h"

namespace qw {

namespace {

using namespace bind;

using L = TCustomXPListBox;

// Lets a script run the list box's non-client size step on a message record it holds. The record
// is turned into a native TMessage, handed to the control, and written back afterwards.
void NCCalcSize(L* Self, const Variant& Message) {
  TMessageBytes* Record = MessageArg(Message);
  // Without a message record there is nothing to convert or to store into, so the control is not
  // called at all.
  if (!Record) return;
  // The control works on this local copy, so the script's record keeps its old contents until the
  // call has returned.
  TMessage M = NativeMessage(*Record);
  Self->NCCalcSize(M);
  // Copies what the control changed, such as the message result, back into the script's record;
  // without this step the script would see only the values it passed in.
  StoreMessage(*Record, M);
}

// Nil asks nothing: no item.
Integer ItemAtPos(L* Self, const Variant& Pos, bool Existing) {
  // The test comes before RecordArg, so the control is asked only when there is a point to ask
  // about. The -1 is the same value a script has to check for before using the result as an index.
  if (!bind::detail::RecordObject(Pos)) return -1;
  return Self->ItemAtPos(RecordArg<WPoint>(Pos), Existing);
}

// The methods are bound on TCustomXPListBox, the properties on TXPListBox. Entries that take or
// return a point, rectangle or message go through a lambda or one of the functions above, because
// scripts hold those records in wrapper objects; plain numbers and Booleans are bound directly.
// CorrectPopupItemHeight declares its parameter as var, so the corrected height comes back in the
// script's own variable. Count, SelCount and Canvas have no setter and are read-only to scripts.
const TEntry cEntries[] = {
    Method<L, &L::ClickCheck>("ClickCheck", "procedure"),
    Method<L, &L::GetTextShift>("GetTextShift", "function: Integer"),
    Method<L, &L::SelectionChanged>("SelectionChanged", "procedure"),
    Method<L, &NCCalcSize>("NCCalcSize", "procedure(const Msg: IDispatch)"),
    Method<L, &L::NCPaint>("NCPaint", "function: Boolean"),
    Method<L, &L::UpdateItemsAreaWidth>("UpdateItemsAreaWidth", "procedure"),
    Method<L, &L::CorrectPopupItemHeight>("CorrectPopupItemHeight", "procedure(var Value: Integer)"),
    Method<L, &L::DoDrawEmptySpace>("DoDrawEmptySpace", "procedure"),
    Method<L, &L::DoDrawCheck>("DoDrawCheck", "procedure(Index: Integer)"),
    Method<L, &L::DoDrawItem>("DoDrawItem", "procedure(Index: Integer)"),
    Method<L, &L::DoOwnerDrawItem>("DoOwnerDrawItem", "procedure(Index: Integer)"),
    Method<L, +[](L* Self) { return NewRecord<WRect>(Self->GetItemsClientRect()); }>("GetItemsClientRect",
                                                                                    "function: IDispatch"),
    // The check box's size in the current look, whatever rectangle and state the script names.
    Method<L, +[](L* Self, const Variant&, Integer) { return NewRecord<WPoint>(Self->GetThemeCheckSize()); }>(
        "GetThemeCheckSize", "function(const ARect: IDispatch; AState: TThemedButton): IDispatch"),
    Method<L, &L::GetItemTextWidth>("GetItemTextWidth", "function(Index: Integer): Integer"),
    Method<L, &L::GetItemTextHeight>("GetItemTextHeight", "function: Integer"),
    Method<L, &L::Clear>("Clear", "procedure"),
    Method<L, &L::ClearSelection>("ClearSelection", "procedure"),
    Method<L, &ItemAtPos>("ItemAtPos", "function(const Pos: IDispatch; Existing: Boolean): Integer"),
    // A new rectangle wrapper on every call: changing it does not move the item.
    Method<L, +[](L* Self, Integer Index) { return NewRecord<WRect>(Self->ItemRect(Index)); }>(
        "ItemRect", "function(Index: Integer): IDispatch"),
    Method<L, &L::SelectAll>("SelectAll", "procedure"),

    Class<TCustomXPListBox>(),
    Class<TXPListBox>(),

    Constant("CMargin", 2),
    Constant("CDefaultAutoCompleteDelay", 500),
    TypedConstant("pssNone", pssNone, varByte),
    TypedConstant("pssHorizontal", pssHorizontal, varByte),
    TypedConstant("pssVertical", pssVertical, varByte),
    TypedConstant("pssBoth", pssBoth, varByte),
    TypedConstant("pssAuto", pssAuto, varByte),
    TypedConstant("pssAutoHorizontal", pssAutoHorizontal, varByte),
    TypedConstant("pssAutoVertical", pssAutoVertical, varByte),

    Property<TXPListBox, &TXPListBox::Count>("Count", "Integer"),
    Property<TXPListBox, &TXPListBox::ItemIndex, &TXPListBox::SetItemIndex>("ItemIndex", "Integer"),
    Property<TXPListBox, &TXPListBox::TopIndex, &TXPListBox::SetTopIndex>("TopIndex", "Integer"),
    Property<TXPListBox, &TXPListBox::SelCount>("SelCount", "Integer"),
    Property<TXPListBox, &TXPListBox::Selected, &TXPListBox::SetSelected>("Selected", "Boolean"),
    Property<TXPListBox, &TXPListBox::Checked, &TXPListBox::SetChecked>("Checked", "Boolean"),
    Property<TXPListBox, &TXPListBox::State, &TXPListBox::SetState>("State", "TCheckBoxState"),
    Property<TXPListBox, &TXPListBox::Canvas>("Canvas", "TCanvas"),
};

}  // namespace

const bind::TUnit& XPLists_imp() {
  // The unit refers to the table above by name, so a new entry there needs no change here.
  static const bind::TUnit Unit{"XPLists_imp", cEntries};
  return Unit;
}

}  // namespace qw
