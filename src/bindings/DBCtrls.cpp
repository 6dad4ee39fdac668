// The data-aware controls for scripts: edits, labels, memos, rich edits, images, list and combo
// boxes, check boxes, radio groups, the lookup controls, the navigator and the links behind them.
#include "bindings/Binding.h"
#include "bindings/Dependents.h"
#include "bindings/EventBinding.h"
#include "bindings/DataUnits.h"
#include "base/Strings.h"
#include "dbui/DBCtrls.h"

namespace qw {

namespace {

using namespace bind;
using L = TDBLookupControl;

// Turns a field pointer into a pointer to its base class, so the Field lambdas below have the
// result type TObject* without spelling it out. The conversion is implicit and a null pointer
// stays null, so a control that is bound to no field can be read like the others. The Field
// properties that use it have no setter: a script changes the binding by other means, such as
// FieldName on a TFieldDataLink.
TObject* FieldOf(TField* F) { return F; }

// Properties with one function are read-only to a script, those with two can be written as well.
// Text for FieldName is wide on the script's side and UTF-8 in the link, so it is converted both
// ways. NavStyle crosses as a mask in which nsAllowTimer is 1 and nsFocusRect 2, so both together
// read as 3. ProcessSearchKey narrows the character to a Byte before widening it: a char of -23
// becomes 233, where a direct conversion to a 16-bit WideChar would give 65513. A constant's
// number has to agree with the C++ enumeration it is cast to.
const TEntry cEntries[] = {
    Routine<+[](TField* AField, Integer Alignment) { return OkToChangeFieldAlignment(AField, TAlignment(Alignment)); }>(
        "OkToChangeFieldAlignment", "function(AField: TField; Alignment: TAlignment): Boolean"),
    Routine<+[](TControl* AControl, TField* AField) { return DBUseRightToLeftAlignment(AControl, AField); }>(
        "DBUseRightToLeftAlignment", "function(AControl: TControl; AField: TField): Boolean"),

    Constructor<TDataSourceLink, +[](const TMetaClass*) { return new TDataSourceLink(); }>("Create", "constructor"),
    Method<TDBImage, &TDBImage::CopyToClipboard>("CopyToClipboard", "procedure"),
    Method<TDBImage, &TDBImage::CutToClipboard>("CutToClipboard", "procedure"),
    Method<TDBImage, &TDBImage::LoadPicture>("LoadPicture", "procedure"),
    Method<TDBImage, &TDBImage::PasteFromClipboard>("PasteFromClipboard", "procedure"),
    Method<TDBLookupComboBox, &TDBLookupComboBox::CloseUp>("CloseUp", "procedure(Accept: Boolean)"),
    Method<TDBLookupComboBox, &TDBLookupComboBox::DropDown>("DropDown", "procedure"),
    Method<L, &L::CanModify>("CanModify", "function: Boolean"),
    Method<L, &L::GetBorderSize>("GetBorderSize", "function: Integer"),
    Method<L, &L::GetTextHeight>("GetTextHeight", "function: Integer"),
    Method<L, &L::KeyValueChanged>("KeyValueChanged", "procedure"),
    Method<L, &L::ListLinkDataChanged>("ListLinkDataChanged", "procedure"),
    Method<L, &L::LocateKey>("LocateKey", "function: Boolean"),
    Method<L, +[](L* C, const Variant& Key) { C->ProcessSearchKey(WideChar(Byte(VariantToChar(Key)))); }>(
        "ProcessSearchKey", "procedure(Key: Char)"),
    Method<L, +[](L* C, const Variant& Value) { C->SelectKeyValue(Value); }>("SelectKeyValue",
                                                                            "procedure(const Value: Variant)"),
    Method<L, &L::UpdateDataFields>("UpdateDataFields", "procedure"),
    Method<L, &L::UpdateListFields>("UpdateListFields", "procedure"),
    Method<TDBMemo, &TDBMemo::LoadMemo>("LoadMemo", "procedure"),
    Method<TDBNavigator, +[](TDBNavigator* N, Integer Index) {
      // The script's number is checked against both ends before the cast, since an enumeration
      // value outside 0 to 9 names no button. Index 7 clicks nbPost, while -1 and 10 return
      // without a click and without an error. The writer of TNavButton's Index applies the same
      // rule, but takes a Byte, which can't be negative, and so tests the upper end alone. A
      // button added after nbRefresh needs both limits moved.
      if (Index >= nbFirst && Index <= nbRefresh) N->BtnClick(TNavigateBtn(Index));
    }>("BtnClick", "procedure(Index: TNavigateBtn)"),
    Method<TDBRadioGroup, &TDBRadioGroup::Change>("Change", "procedure"),
    Method<TDBRichEdit, &TDBRichEdit::LoadMemo>("LoadMemo", "procedure"),
    Constructor<TFieldDataLink, +[](const TMetaClass*) { return new TFieldDataLink(); }>("Create", "constructor"),
    Method<TFieldDataLink, &TFieldDataLink::Edit>("Edit", "function: Boolean"),
    Method<TFieldDataLink, &TFieldDataLink::Modified>("Modified", "procedure"),
    Method<TFieldDataLink, &TFieldDataLink::Reset>("Reset", "procedure"),
    Constructor<TListSourceLink, +[](const TMetaClass*) { return new TListSourceLink(); }>("Create", "constructor"),
    Constructor<TNavDataLink, &NewAround<TNavDataLink, TDBNavigator>>("Create", "constructor(ANav: TDBNavigator)"),
    Constructor<TPaintControl, +[](const TMetaClass*, TWinControl* AOwner, const AnsiString& ClassName) {
      // The same AOwner goes in twice: to the constructor, and to MadeAround together with
      // OwnerFreed, the member that ties the new control to its owner's end. Passing different
      // objects would tie the control to the wrong one. The other constructors that take no owner
      // return a plain new object, while TNavDataLink, built around a navigator, goes through
      // NewAround for a similar tie.
      return MadeAround<&TPaintControl::OwnerFreed>(new TPaintControl(AOwner, ClassName), AOwner);
    }>("Create", "constructor(AOwner: TWinControl; const ClassName: string)"),
    Method<TPaintControl, &TPaintControl::DestroyHandle>("DestroyHandle", "procedure"),

    Event<ENavClick>("ENavClick"),

    Class<TDataSourceLink>(), Class<TDBCheckBox>(), Class<TDBComboBox>(), Class<TDBEdit>(), Class<TDBImage>(),
    Class<TDBListBox>(), Class<TDBLookupComboBox>(), Class<TDBLookupControl>(), Class<TDBLookupListBox>(),
    Class<TDBMemo>(), Class<TDBNavigator>(), Class<TDBRadioGroup>(), Class<TDBRichEdit>(), Class<TDBText>(),
    Class<TFieldDataLink>(), Class<TListSourceLink>(), Class<TNavButton>(), Class<TNavDataLink>(),
    Class<TPaintControl>(), Class<TPopupDataList>(),

    TypedConstant("InitRepeatPause", InitRepeatPause, varWord),
    TypedConstant("RepeatPause", RepeatPause, varByte),
    TypedConstant("SpaceSize", SpaceSize, varByte),
    TypedConstant("ngEnabled", 0, varByte),
    TypedConstant("ngDisabled", 1, varByte),
    TypedConstant("nbFirst", 0, varByte),
    TypedConstant("nbPrior", 1, varByte),
    TypedConstant("nbNext", 2, varByte),
    TypedConstant("nbLast", 3, varByte),
    TypedConstant("nbInsert", 4, varByte),
    TypedConstant("nbDelete", 5, varByte),
    TypedConstant("nbEdit", 6, varByte),
    TypedConstant("nbPost", 7, varByte),
    TypedConstant("nbCancel", 8, varByte),
    TypedConstant("nbRefresh", 9, varByte),
    TypedConstant("nsAllowTimer", 0, varByte),
    TypedConstant("nsFocusRect", 1, varByte),
    TypedConstant("daLeft", 0, varByte),
    TypedConstant("daRight", 1, varByte),
    TypedConstant("daCenter", 2, varByte),

    Property<TDBCheckBox, &TDBCheckBox::Checked, &TDBCheckBox::SetChecked>("Checked", "Boolean"),
    Property<TDBCheckBox, +[](TDBCheckBox* C) { return FieldOf(C->Field()); }>("Field", "TField"),
    Property<TDBCheckBox, &TDBCheckBox::State, &TDBCheckBox::SetState>("State", "TCheckBoxState"),
    Property<TDBComboBox, +[](TDBComboBox* C) { return FieldOf(C->Field()); }>("Field", "TField"),
    Property<TDBComboBox, +[](TDBComboBox* C) { return C->Text(); },
             +[](TDBComboBox* C, const AnsiString& V) { C->SetText(V); }>("Text", "TCaption"),
    Property<TDBEdit, +[](TDBEdit* C) { return FieldOf(C->Field()); }>("Field", "TField"),
    Property<TDBImage, +[](TDBImage* C) { return FieldOf(C->Field()); }>("Field", "TField"),
    Property<TDBImage, &TDBImage::Picture, &TDBImage::SetPicture>("Picture", "TPicture"),
    Property<TDBListBox, +[](TDBListBox* C) { return FieldOf(C->Field()); }>("Field", "TField"),
    Property<TDBLookupComboBox, +[](TDBLookupComboBox* C) { return C->KeyValue(); },
             +[](TDBLookupComboBox* C, const Variant& V) { C->SetKeyValue(V); }>("KeyValue", "Variant"),
    Property<TDBLookupComboBox, &TDBLookupComboBox::ListVisible>("ListVisible", "Boolean"),
    Property<TDBLookupComboBox, &TDBLookupComboBox::Text>("Text", "string"),
    Property<L, +[](L* C) { return FieldOf(C->Field()); }>("Field", "TField"),
    Property<TDBLookupListBox, +[](TDBLookupListBox* C) { return C->KeyValue(); },
             +[](TDBLookupListBox* C, const Variant& V) { C->SetKeyValue(V); }>("KeyValue", "Variant"),
    Property<TDBLookupListBox, &TDBLookupListBox::SelectedItem>("SelectedItem", "string"),
    Property<TDBMemo, +[](TDBMemo* C) { return FieldOf(C->Field()); }>("Field", "TField"),
    Property<TDBRadioGroup, +[](TDBRadioGroup* C) { return FieldOf(C->Field()); }>("Field", "TField"),
    Property<TDBRadioGroup, &TDBRadioGroup::ItemIndex, &TDBRadioGroup::SetItemIndex>("ItemIndex", "Integer"),
    Property<TDBRadioGroup, &TDBRadioGroup::Value, &TDBRadioGroup::SetValue>("Value", "string"),
    Property<TDBRichEdit, +[](TDBRichEdit* C) { return FieldOf(C->Field()); }>("Field", "TField"),
    Property<TDBText, +[](TDBText* C) { return FieldOf(C->Field()); }>("Field", "TField"),
    Property<TFieldDataLink, &TFieldDataLink::CanModify>("CanModify", "Boolean"),
    Property<TFieldDataLink, &TFieldDataLink::Control, &TFieldDataLink::SetControl>("Control", "TComponent"),
    Property<TFieldDataLink, &TFieldDataLink::Editing>("Editing", "Boolean"),
    Property<TFieldDataLink, +[](TFieldDataLink* C) { return FieldOf(C->Field()); }>("Field", "TField"),
    Property<TFieldDataLink, +[](TFieldDataLink* C) { return Utf8ToWide(C->FieldName()); },
             +[](TFieldDataLink* C, const WideString& V) { C->SetFieldName(WideToUtf8(V)); }>("FieldName",
                                                                                               "WideString"),
    Property<TNavButton, +[](TNavButton* B) { return Byte(B->NavStyle().ToInteger()); },
             +[](TNavButton* B, const Variant& V) { B->SetNavStyle(TNavButtonStyle::FromInteger(SetBits(V))); }>("NavStyle",
                                                                                               "TNavButtonStyle"),
    Property<TNavButton, +[](TNavButton* B) { return Byte(B->Index()); },
             +[](TNavButton* B, Byte V) { if (V <= nbRefresh) B->SetIndex(TNavigateBtn(V)); }>("Index", "TNavigateBtn"),
    Property<TPaintControl, &TPaintControl::Ctl3DButton, &TPaintControl::SetCtl3DButton>("Ctl3DButton", "Boolean"),
    Property<TPaintControl, +[](TPaintControl* P) { return Cardinal(P->Handle()); }>("Handle", "HWnd"),
};

}  // namespace

// The table and FieldOf are private to this source, so this function is how other code gets at the
// controls' entries. It returns a reference to one shared const object: two calls give the same
// address, and a caller can keep the reference instead of asking again. A new control class
// becomes visible to scripts by an entry in the table; nothing has to change here.
const bind::TUnit& DBCtrls_2007() {
  // A local static is constructed when the function first runs, not at program start, and the
  // language makes that happen once even with several threads. It is handed the whole array, so
  // entries added above are picked up without a count to maintain.
  static const bind::TUnit Unit{"DBCtrls_2007", cEntries};
  return Unit;
}

}  // namespace qw
