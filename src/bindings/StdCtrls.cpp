// The standard controls unit for scripts: labels, edits and memos, combo and list boxes, buttons,
// check boxes and radio buttons, group boxes, scroll bars and static texts, with their events,
// enumerations and the TSelection record.
//
// Rectangles and points cross in record wrappers: ItemRect and CaretPos answer a new one, and a
// record argument given as nil calls nothing (ItemAtPos then answers 0). A script's text buffer
// is a string. A message a combo box's window procedures take goes to the combo box itself, whose
// edit and list are no windows of their own here; the procedure address is not used.
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/EventBinding.h"
#include "bindings/MessageRecords.h"
#include "bindings/Units.h"
#include "ui/StdCtrls.h"

namespace qw {

namespace {

using namespace bind;

// The name is a template argument of the wrapper, and a string literal can't be one directly, so
// it needs an array with static storage. The record type entry and both field entries below use
// the WSelection alias, which keeps them on one and the same wrapper type.
inline constexpr char cSelectionName[] = "__TSelection__Wrapper";
using WSelection = TRecordWrapper<TSelection, cSelectionName>;

// The steps the class library keeps protected.
struct TLabelAccess : TCustomLabel {
  using TCustomLabel::DoDrawText;
};

/// The combo box behind a script's TCustomCombo: every combo box here is one.
TCustomComboBox* ComboOf(TCustomCombo* C) {
  // The pointer form of dynamic_cast gives null for an object of another class instead of
  // throwing, which leaves the next line free to raise an error the script can understand.
  auto* Box = dynamic_cast<TCustomComboBox*>(C);
  // Names the object's actual class: a TCustomCombo descendant called TMyCombo would give
  // "TMyCombo is not a combo box". Callers can therefore use the result without testing it for
  // null.
  if (!Box) throw EScriptError("%s is not a combo box", {AnsiString(C->ClassName())});
  return Box;
}

// A script passes a set as a Variant. SetBits reduces it to an integer and FromInteger makes the
// typed set from that. Both DrawItem entries, for combo and list boxes, convert their State
// argument here.
TOwnerDrawState DrawStateOf(const Variant& V) { return TOwnerDrawState::FromInteger(SetBits(V)); }

/// A message record handed to the control's own window procedure; nil sends nothing.
void SendMessageRecord(TWinControl* Control, const Variant& Message) {
  // Points at the bytes of the script's own record, so what StoreMessage writes at the end is what
  // the script reads after the call.
  TMessageBytes* Record = MessageArg(Message);
  if (!Record) return;
  // Perform wants separate message fields, so the record is first converted into a native
  // TMessage; the script's bytes stay as they were until the answer is known.
  TMessage M = NativeMessage(*Record);
  // The answer goes into M before M is stored. Dropping this assignment would hand the script back
  // the Result it sent in.
  M.Result = Control->Perform(M.Msg, M.WParam, M.LParam);
  StoreMessage(*Record, M);
}

/// The first BufSize - 1 characters of the selection in Buffer; how many they are.
Integer SelTextToBuffer(TCustomEdit* E, AnsiString& Buffer, Integer BufSize) {
  // BufSize counts the closing zero of a C-style buffer, so at least 1 is needed. Zero or less
  // returns 0 and leaves Buffer untouched; without this test, BufSize 0 would turn into size_t(-1)
  // below and copy the entire selection.
  if (BufSize <= 0) return 0;
  // With "Hello" selected and BufSize 4, substr(0, 3) gives "Hel" and the result is 3. BufSize 1
  // gives an empty string and 0. A size beyond the selection is harmless, since substr stops at
  // the end: BufSize 10 gives "Hello" and 5.
  Buffer = E->SelText().substr(0, size_t(BufSize - 1));
  // Counted from the shortened text, so it is the smaller of the selection's length and BufSize -
  // 1, and leaves out the closing zero.
  return Integer(Buffer.size());
}

// Everything the unit publishes: the record type, methods grouped by class, event types, classes,
// enumeration values, record fields and properties. Nearly all entries on TCustomCombo go through
// ComboOf, because the members they need belong to TCustomComboBox; TabStop is bound directly.
// Enumerations cross as integers and are cast without a range check, so SetStyle with
// csDropDownList receives 2 and makes TComboBoxStyle(2). The constants' numbers must therefore
// stay equal to the C++ enumerators. Several Get and Set methods use the same accessor as a
// property, so both routes give the same value.
const TEntry cEntries[] = {
    RecordType<WSelection>("TSelection"),

    // TButton
    Method<TButton, &TButton::SetButtonStyle>("SetButtonStyle", "procedure(ADefault: Boolean)"),
    // TButtonControl
    Method<TButtonControl, +[](TButtonControl* B) { return B->Checked(); }>("GetChecked", "function: Boolean"),
    Method<TButtonControl, +[](TButtonControl* B, bool Value) { B->SetChecked(Value); }>(
        "SetChecked", "procedure(Value: Boolean)"),
    // TCustomCheckBox
    Method<TCustomCheckBox, &TCustomCheckBox::Toggle>("Toggle", "procedure"),
    // TCustomCombo
    Method<TCustomCombo, +[](TCustomCombo* C) {
      // The open list takes the height of the items it now has.
      TCustomComboBox* Box = ComboOf(C);
      // A closed list needs no adjusting, and without this test the last call would open a list
      // the user had not opened.
      if (!Box->DroppedDown()) return;
      // Closing comes first so that the next call is a real opening, with the height worked out
      // afresh. In the opposite order the list would end up closed.
      Box->SetDroppedDown(false);
      Box->SetDroppedDown(true);
    }>("AdjustDropDown", "procedure"),
    Method<TCustomCombo, +[](TCustomCombo* C, const Variant& Message, Integer, Integer) {
      // The two unnamed integers take the ComboWnd and ComboProc arguments, so that the parameter
      // list matches the three-parameter declaration; their values are dropped. From here on the
      // call does the same as EditWndProc: both pass the message to the combo box and store the
      // answer in the script's record.
      SendMessageRecord(ComboOf(C), Message);
    }>("ComboWndProc", "procedure(var Message: IDispatch; ComboWnd: HWnd; ComboProc: Pointer)"),
    Method<TCustomCombo, +[](TCustomCombo* C, const Variant& Message) { SendMessageRecord(ComboOf(C), Message); }>(
        "EditWndProc", "procedure(var Message: IDispatch)"),
    Method<TCustomCombo, +[](TCustomCombo* C) { return ComboOf(C)->ItemHeight(); }>("GetItemHt",
                                                                                    "function: Integer"),
    Method<TCustomCombo, +[](TCustomCombo* C, Integer Value) { ComboOf(C)->SetItemHeight(Value); }>(
        "SetItemHeight", "procedure(Value: Integer)"),
    Method<TCustomCombo, +[](TCustomCombo* C) { return ComboOf(C)->GetCount(); }>("GetItemCount",
                                                                                  "function: Integer"),
    Method<TCustomCombo, +[](TCustomCombo* C) { ComboOf(C)->Change(); }>("Change", "procedure"),
    Method<TCustomCombo, +[](TCustomCombo* C) { ComboOf(C)->Select(); }>("Select", "procedure"),
    Method<TCustomCombo, +[](TCustomCombo* C) { ComboOf(C)->DropDown(); }>("DropDown", "procedure"),
    Method<TCustomCombo, +[](TCustomCombo* C) { ComboOf(C)->CloseUp(); }>("CloseUp", "procedure"),
    Method<TCustomCombo, +[](TCustomCombo* C, Integer Value) { ComboOf(C)->SetDropDownCount(Value); }>(
        "SetDropDownCount", "procedure(const Value: Integer)"),
    Method<TCustomCombo, +[](TCustomCombo* C, TStrings* Value) { ComboOf(C)->SetItems(Value); }>(
        "SetItems", "procedure(const Value: TStrings)"),
    // TCustomComboBox
    Method<TCustomComboBox, +[](TCustomComboBox* C, Integer Index, const Variant& Rect, const Variant& State) {
      // The state is converted only once a rectangle is there, so with a nil Rect the State
      // argument is not even looked at. The script's DrawItem is DrawListItem in C++.
      if (const TRect* R = RecordArg<TRect>(Rect)) C->DrawListItem(Index, *R, DrawStateOf(State));
    }>("DrawItem", "procedure(Index: Integer; Rect: IDispatch; State: TOwnerDrawState)"),
    Method<TCustomComboBox, &TCustomComboBox::MeasureItem>("MeasureItem",
                                                           "procedure(Index: Integer; var Height: Integer)"),
    Method<TCustomComboBox, +[](TCustomComboBox* C, Integer Value) { C->SetStyle(TComboBoxStyle(Value)); }>(
        "SetStyle", "procedure(Value: TComboBoxStyle)"),
    // TCustomEdit
    Method<TCustomEdit, &TCustomEdit::Change>("Change", "procedure"),
    Method<TCustomEdit, &TCustomEdit::SetMaxLength>("DoSetMaxLength", "procedure(Value: Integer)"),
    Method<TCustomEdit, &TCustomEdit::SelLength>("GetSelLength", "function: Integer"),
    Method<TCustomEdit, &TCustomEdit::SelStart>("GetSelStart", "function: Integer"),
    Method<TCustomEdit, &TCustomEdit::SelText>("GetSelText", "function: string"),
    Method<TCustomEdit, &TCustomEdit::SetSelLength>("SetSelLength", "procedure(Value: Integer)"),
    Method<TCustomEdit, &TCustomEdit::SetSelStart>("SetSelStart", "procedure(Value: Integer)"),
    Method<TCustomEdit, &TCustomEdit::Clear>("Clear", "procedure"),
    Method<TCustomEdit, &TCustomEdit::ClearSelection>("ClearSelection", "procedure"),
    Method<TCustomEdit, &TCustomEdit::CopyToClipboard>("CopyToClipboard", "procedure"),
    Method<TCustomEdit, &TCustomEdit::CutToClipboard>("CutToClipboard", "procedure"),
    Method<TCustomEdit, &TCustomEdit::PasteFromClipboard>("PasteFromClipboard", "procedure"),
    Method<TCustomEdit, &TCustomEdit::Undo>("Undo", "procedure"),
    Method<TCustomEdit, &TCustomEdit::ClearUndo>("ClearUndo", "procedure"),
    Method<TCustomEdit, &SelTextToBuffer>("GetSelTextBuf", "function(var Buffer: PAnsiChar; BufSize: Integer): Integer"),
    Method<TCustomEdit, &TCustomEdit::SelectAll>("SelectAll", "procedure"),
    Method<TCustomEdit, +[](TCustomEdit* E, const AnsiString& Buffer) { E->SetSelText(Buffer); }>(
        "SetSelTextBuf", "procedure(Buffer: PAnsiChar)"),
    // TCustomLabel
    Method<TCustomLabel, &TCustomLabel::AdjustBounds>("AdjustBounds", "procedure"),
    Method<TCustomLabel, +[](TCustomLabel* L, const Variant& Rect, Integer Flags) {
      // Drawn on the label's canvas; with DT_CALCRECT the record comes back measured.
      TRect* R = RecordArg<TRect>(Rect);
      // Two cases end here with the record unchanged: no rectangle was given, or the label's
      // canvas has no handle yet, in which case nothing is measured either. The call below reaches
      // a protected method: the using declaration in TLabelAccess makes the name accessible, yet
      // the pointer still has the type of a TCustomLabel member. It can thus be applied to L,
      // which need not be a TLabelAccess, without a cast. R is passed on itself, not as a copy, so
      // a measured size lands in the script's record.
      if (!R || !L->Canvas()->HandleAllocated()) return;
      (L->*&TLabelAccess::DoDrawText)(*R, UINT(Flags));
    }>("DoDrawText", "procedure(var Rect: IDispatch; Flags: Integer)"),
    Method<TCustomLabel, +[](TCustomLabel* L) { return L->Caption(); }>("GetLabelText", "function: string"),
    // TCustomListBox
    Method<TCustomListBox, +[](TCustomListBox* L, Integer Index, const Variant& Rect, const Variant& State) {
      // Works like the combo box entry of the same name, except that the list box's own method is
      // called DrawItem in C++ as well.
      if (const TRect* R = RecordArg<TRect>(Rect)) L->DrawItem(Index, *R, DrawStateOf(State));
    }>("DrawItem", "procedure(Index: Integer; Rect: IDispatch; State: TOwnerDrawState)"),
    Method<TCustomListBox, &TCustomListBox::MeasureItem>("MeasureItem",
                                                         "procedure(Index: Integer; var Height: Integer)"),
    Method<TCustomListBox, +[](TCustomListBox* L, Integer Index) { return Integer(L->ItemData(Index)); }>(
        "InternalGetItemData", "function(Index: Integer): Longint"),
    Method<TCustomListBox, +[](TCustomListBox* L, Integer Index, Integer Data) { L->SetItemData(Index, Data); }>(
        "InternalSetItemData", "procedure(Index: Integer; AData: Longint)"),
    Method<TCustomListBox, +[](TCustomListBox* L, Integer Index) { return Integer(L->ItemData(Index)); }>(
        "GetItemData", "function(Index: Integer): Longint"),
    Method<TCustomListBox, +[](TCustomListBox* L, TStrings* Items) {
      // Copies from the script's list into the control, replacing the items it had. The script's
      // list stays a separate object. With nil the items are kept, not cleared; ResetContent is
      // the entry that empties them.
      if (Items) L->Items()->Assign(Items);
    }>("LoadRecreateItems", "procedure(RecreateItems: TStrings)"),
    Method<TCustomListBox, +[](TCustomListBox* L, Integer Index, Integer Data) { L->SetItemData(Index, Data); }>(
        "SetItemData", "procedure(Index: Integer; AData: Longint)"),
    Method<TCustomListBox, +[](TCustomListBox* L) { L->Items()->Clear(); }>("ResetContent", "procedure"),
    Method<TCustomListBox, +[](TCustomListBox* L, TStrings* Items) {
      // The opposite direction: the parameter is the target and its former lines are replaced.
      // SaveRecreateItems, then ResetContent, then LoadRecreateItems with the same list brings the
      // strings back. The script must have created the list beforehand, as none is made here.
      if (Items) Items->Assign(L->Items());
    }>("SaveRecreateItems", "procedure(RecreateItems: TStrings)"),
    Method<TCustomListBox, +[](TCustomListBox* L, Integer Index) { L->Items()->Delete(Index); }>(
        "DeleteString", "procedure(Index: Integer)"),
    Method<TCustomListBox, +[](TCustomListBox* L, const Variant& Pos, bool Existing) {
      // Null when the script passed nil. The pointer is used only within this call, so nothing
      // holds on to the script's record afterwards.
      const TPoint* P = RecordArg<TPoint>(Pos);
      // The 0 for a missing point is also the index of the first item, so a script that needs to
      // tell the two apart has to check its point before calling.
      return P ? L->ItemAtPos(*P, Existing) : 0;
    }>("ItemAtPos", "function(Pos: IDispatch; Existing: Boolean): Integer"),
    Method<TCustomListBox, +[](TCustomListBox* L, Integer Index) { return NewRecord<WRect>(L->ItemRect(Index)); }>(
        "ItemRect", "function(Index: Integer): IDispatch"),
    // TCustomMemo
    Method<TCustomMemo, +[](TCustomMemo* M) { return NewRecord<WPoint>(M->CaretPos()); }>("GetCaretPos",
                                                                                          "function: IDispatch"),
    Method<TCustomMemo, +[](TCustomMemo* M, const Variant& Value) {
      // The CaretPos property further down has a setter with the same body. Both have to change
      // together, or the method and the property would move the caret by different rules.
      if (const TPoint* P = RecordArg<TPoint>(Value)) M->SetCaretPos(*P);
    }>("SetCaretPos", "procedure(const Value: IDispatch)"),
    // TScrollBar
    Method<TScrollBar, &TScrollBar::Change>("Change", "procedure"),
    Method<TScrollBar, +[](TScrollBar* S, Integer ScrollCode, Integer& ScrollPos) {
      // ScrollPos is a reference all the way from the script's var parameter into Scroll, so a
      // position changed there comes back to the script. ScrollCode arrives as a plain number and
      // is cast: scTrack, published below as 5, becomes TScrollCode(5).
      S->Scroll(TScrollCode(ScrollCode), ScrollPos);
    }>("Scroll", "procedure(ScrollCode: TScrollCode; var ScrollPos: Integer)"),
    Method<TScrollBar, &TScrollBar::SetParams>("SetParams", "procedure(APosition: Integer; AMin: Integer; AMax: Integer)"),

    Event<TLBFindDataEvent>("TLBFindDataEvent"),
    Event<TLBGetDataEvent>("TLBGetDataEvent"),
    Event<TLBGetDataObjectEvent>("TLBGetDataObjectEvent"),
    Event<TMeasureItemEvent>("TMeasureItemEvent"),
    Event<TScrollEvent>("TScrollEvent"),

    Class<TButton>(),
    Class<TButtonActionLink>(),
    Class<TButtonControl>(),
    Class<TCheckBox>(),
    Class<TComboBox>(),
    Class<TCustomCheckBox>(),
    Class<TCustomCombo>(),
    Class<TCustomComboBox>(),
    Class<TCustomComboBoxStrings>(),
    Class<TCustomEdit>(),
    Class<TCustomGroupBox>(),
    Class<TCustomLabel>(),
    Class<TCustomListBox>(),
    Class<TCustomMemo>(),
    Class<TCustomStaticText>(),
    Class<TEdit>(),
    Class<TGroupBox>(),
    Class<TLabel>(),
    Class<TListBox>(),
    Class<TMemo>(),
    Class<TRadioButton>(),
    Class<TScrollBar>(),
    Class<TStaticText>(),

    TypedConstant("tlTop", 0, varByte),
    TypedConstant("tlCenter", 1, varByte),
    TypedConstant("tlBottom", 2, varByte),
    TypedConstant("epNone", 0, varByte),
    TypedConstant("epPathEllipsis", 1, varByte),
    TypedConstant("epEndEllipsis", 2, varByte),
    TypedConstant("epWordEllipsis", 3, varByte),
    TypedConstant("ecNormal", 0, varByte),
    TypedConstant("ecUpperCase", 1, varByte),
    TypedConstant("ecLowerCase", 2, varByte),
    TypedConstant("ssNone", 0, varByte),
    TypedConstant("ssHorizontal", 1, varByte),
    TypedConstant("ssVertical", 2, varByte),
    TypedConstant("ssBoth", 3, varByte),
    TypedConstant("csDropDown", 0, varByte),
    TypedConstant("csSimple", 1, varByte),
    TypedConstant("csDropDownList", 2, varByte),
    TypedConstant("csOwnerDrawFixed", 3, varByte),
    TypedConstant("csOwnerDrawVariable", 4, varByte),
    TypedConstant("cbUnchecked", 0, varByte),
    TypedConstant("cbChecked", 1, varByte),
    TypedConstant("cbGrayed", 2, varByte),
    TypedConstant("lbStandard", 0, varByte),
    TypedConstant("lbOwnerDrawFixed", 1, varByte),
    TypedConstant("lbOwnerDrawVariable", 2, varByte),
    TypedConstant("lbVirtual", 3, varByte),
    TypedConstant("lbVirtualOwnerDraw", 4, varByte),
    TypedConstant("scLineUp", 0, varByte),
    TypedConstant("scLineDown", 1, varByte),
    TypedConstant("scPageUp", 2, varByte),
    TypedConstant("scPageDown", 3, varByte),
    TypedConstant("scPosition", 4, varByte),
    TypedConstant("scTrack", 5, varByte),
    TypedConstant("scTop", 6, varByte),
    TypedConstant("scBottom", 7, varByte),
    TypedConstant("scEndScroll", 8, varByte),
    TypedConstant("sbsNone", 0, varByte),
    TypedConstant("sbsSingle", 1, varByte),
    TypedConstant("sbsSunken", 2, varByte),

    RecordField<WSelection, &TSelection::StartPos>("StartPos", "Integer"),
    RecordField<WSelection, &TSelection::EndPos>("EndPos", "Integer"),

    // TCustomCombo
    Property<TCustomCombo, +[](TCustomCombo* C) { return ComboOf(C)->Canvas(); }>("Canvas", "TCanvas"),
    Property<TCustomCombo, +[](TCustomCombo* C) { return ComboOf(C)->DroppedDown(); },
             +[](TCustomCombo* C, bool Value) { ComboOf(C)->SetDroppedDown(Value); }>("DroppedDown", "Boolean"),
    Property<TCustomCombo, +[](TCustomCombo* C) { return ComboOf(C)->Items(); },
             +[](TCustomCombo* C, TStrings* Value) { ComboOf(C)->SetItems(Value); }>("Items", "TStrings"),
    Property<TCustomCombo, +[](TCustomCombo* C) { return ComboOf(C)->SelLength(); },
             +[](TCustomCombo* C, Integer Value) { ComboOf(C)->SetSelLength(Value); }>("SelLength", "Integer"),
    Property<TCustomCombo, +[](TCustomCombo* C) { return ComboOf(C)->SelStart(); },
             +[](TCustomCombo* C, Integer Value) { ComboOf(C)->SetSelStart(Value); }>("SelStart", "Integer"),
    Property<TCustomCombo, &TCustomCombo::TabStop, &TCustomCombo::SetTabStop>("TabStop", "Boolean"),
    // TCustomComboBox
    Property<TCustomComboBox, &TCustomComboBox::AutoCompleteDelay, &TCustomComboBox::SetAutoCompleteDelay>(
        "AutoCompleteDelay", "Cardinal"),
    Property<TCustomComboBox, &TCustomComboBox::AutoComplete, &TCustomComboBox::SetAutoComplete>("AutoComplete",
                                                                                                "Boolean"),
    Property<TCustomComboBox, &TCustomComboBox::AutoCloseUp, &TCustomComboBox::SetAutoCloseUp>("AutoCloseUp",
                                                                                              "Boolean"),
    Property<TCustomComboBox, &TCustomComboBox::AutoDropDown, &TCustomComboBox::SetAutoDropDown>("AutoDropDown",
                                                                                                "Boolean"),
    Property<TCustomComboBox, +[](TCustomComboBox* C) { return Integer(C->CharCase()); },
             +[](TCustomComboBox* C, Integer Value) { C->SetCharCase(TEditCharCase(Value)); }>("CharCase",
                                                                                               "TEditCharCase"),
    Property<TCustomComboBox, &TCustomComboBox::SelText, &TCustomComboBox::SetSelText>("SelText", "string"),
    // TCustomEdit
    Property<TCustomEdit, &TCustomEdit::CanUndo>("CanUndo", "Boolean"),
    Property<TCustomEdit, &TCustomEdit::Modified, &TCustomEdit::SetModified>("Modified", "Boolean"),
    Property<TCustomEdit, &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly>("ReadOnly", "Boolean"),
    Property<TCustomEdit, &TCustomEdit::SelLength, &TCustomEdit::SetSelLength>("SelLength", "Integer"),
    Property<TCustomEdit, &TCustomEdit::SelStart, &TCustomEdit::SetSelStart>("SelStart", "Integer"),
    Property<TCustomEdit, &TCustomEdit::SelText, &TCustomEdit::SetSelText>("SelText", "string"),
    Property<TCustomEdit, +[](TCustomEdit* E) { return E->Text(); },
             +[](TCustomEdit* E, const AnsiString& Value) { E->SetText(Value); }>("Text", "TCaption"),
    // TCustomLabel
    Property<TCustomLabel, +[](TCustomLabel* L) { return L->Caption(); },
             +[](TCustomLabel* L, const AnsiString& Value) { L->SetCaption(Value); }>("Caption", "TCaption"),
    Property<TCustomLabel, +[](TCustomLabel* L) { return L->Canvas(); }>("Canvas", "TCanvas"),
    // TCustomListBox
    Property<TCustomListBox, &TCustomListBox::AutoCompleteDelay, &TCustomListBox::SetAutoCompleteDelay>(
        "AutoCompleteDelay", "Cardinal"),
    Property<TCustomListBox, &TCustomListBox::AutoComplete, &TCustomListBox::SetAutoComplete>("AutoComplete",
                                                                                             "Boolean"),
    Property<TCustomListBox, &TCustomListBox::Canvas>("Canvas", "TCanvas"),
    Property<TCustomListBox, &TCustomListBox::Count>("Count", "Integer"),
    Property<TCustomListBox, &TCustomListBox::Items, &TCustomListBox::SetItems>("Items", "TStrings"),
    Property<TCustomListBox, &TCustomListBox::Selected, &TCustomListBox::SetSelected>("Selected", "Boolean"),
    Property<TCustomListBox, &TCustomListBox::ScrollWidth, &TCustomListBox::SetScrollWidth>("ScrollWidth",
                                                                                           "Integer"),
    Property<TCustomListBox, &TCustomListBox::TopIndex, &TCustomListBox::SetTopIndex>("TopIndex", "Integer"),
    // TCustomMemo
    Property<TCustomMemo, +[](TCustomMemo* M) { return NewRecord<WPoint>(M->CaretPos()); },
             +[](TCustomMemo* M, const Variant& Value) {
               // Assigning nil leaves the caret where it is. The getter above builds a new record
               // at each read, so changing a field of what it returned doesn't move the caret: a
               // script has to read the point, alter X or Y, and assign the whole record back to
               // get here.
               if (const TPoint* P = RecordArg<TPoint>(Value)) M->SetCaretPos(*P);
             }>("CaretPos", "TPoint"),
    Property<TCustomMemo, &TCustomMemo::Lines, &TCustomMemo::SetLines>("Lines", "TStrings"),
};

}  // namespace

// The entry point for start-up, which registers the returned unit with the engine. The reference
// stays valid until the program ends and the caller doesn't own the object.
const bind::TUnit& StdCtrls_2007() {
  // Constructed at the first call only; later calls skip the construction and return the same
  // object. The unit pairs its name with the table above, so an entry added to the table is
  // published without a change here.
  static const bind::TUnit Unit{"StdCtrls_2007", cEntries};
  return Unit;
}

}  // namespace qw
