// The grid's own cell editors: a text edit, a drop-down and pick list and an edit with a button,
// each on the class library's control of that kind.
#include "components/grid/InplaceEdit.h"

#include "base/StringList.h"
#include "base/Strings.h"
#include "platform/Window.h"

namespace qw {

QW_CLASS_IMPL(TdxInplaceTextEdit, "TreeList")
QW_CLASS_IMPL(TdxInplacePickEdit, "TreeList")
QW_CLASS_IMPL(TdxInplaceButtonEdit, "TreeList")

// ---- Text

TdxInplaceTextEdit::TdxInplaceTextEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  SetBorderStyle(bsNone);
  SetAutoSize(false);
  SetTabStop(false);
}

WideString TdxInplaceTextEdit::GetEditingText() { return Utf8ToWide(Text()); }

void TdxInplaceTextEdit::SetEditingText(const WideString& Value) { SetText(WideToUtf8(Value)); }

bool TdxInplaceTextEdit::GetModified() { return Modified(); }

void TdxInplaceTextEdit::SetModified(bool Value) { TCustomEdit::SetModified(Value); }

void TdxInplaceTextEdit::SetTextOptions(TEditCharCase ACharCase, Integer AMaxLength, bool) {
  SetCharCase(ACharCase);
  SetMaxLength(AMaxLength);
}

void TdxInplaceTextEdit::Change() {
  TCustomEdit::Change();
  Changed();
}

// ---- Drop-down and pick lists

TdxInplacePickEdit::TdxInplacePickEdit(TComponent* AOwner) : TCustomComboBox(AOwner) {
  SetTabStop(false);
  SetAutoSize(false);
}

WideString TdxInplacePickEdit::GetEditingText() { return Utf8ToWide(Text()); }

void TdxInplacePickEdit::SetEditingText(const WideString& Value) {
  const AnsiString S = WideToUtf8(Value);
  if (Style() == csDropDownList) SetItemIndex(Items()->IndexOf(S));
  else SetText(S);
}

bool TdxInplacePickEdit::GetModified() { return GetEditingText() != FLoaded; }

void TdxInplacePickEdit::SetPickList(const TStrings* AItems, bool ASorted, bool) {
  SetStyle(EditKind() == ekDropDown ? csDropDownList : csDropDown);
  Items()->Assign(const_cast<TStrings*>(AItems));
  SetSorted(ASorted);
}

bool TdxInplacePickEdit::WantsKey(Word Key, TShiftState Shift) {
  // The open list takes Enter and Escape; Alt with the arrows opens and closes it.
  if (DroppedDown()) return Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_UP || Key == VK_DOWN;
  return Shift.Contains(ssAlt) && (Key == VK_UP || Key == VK_DOWN);
}

void TdxInplacePickEdit::KeyDown(Word& Key, TShiftState Shift) {
  // Alt with an arrow opens and closes the list, as in the library's combos.
  if ((Key == VK_UP || Key == VK_DOWN) && (Shift * TShiftState{ssShift, ssCtrl, ssAlt}) == TShiftState{ssAlt}) {
    SetDroppedDown(!DroppedDown());
    Key = 0;
    return;
  }
  TCustomComboBox::KeyDown(Key, Shift);
}

void TdxInplacePickEdit::Change() {
  TCustomComboBox::Change();
  Changed();
}

// ---- Button

TdxInplaceButtonEdit::TdxInplaceButtonEdit(TComponent* AOwner) : TdxInplaceTextEdit(AOwner) {
  FButton = new TButton(this);
  FButton->SetCaption("...");
  FButton->SetTabStop(false);
  FButton->SetParent(this);
  FButton->OnClick = TNotifyEvent(&TdxInplaceButtonEdit::ButtonClick, this);
}

void TdxInplaceButtonEdit::Resize() {
  TdxInplaceTextEdit::Resize();
  const Integer W = std::min(18, ClientWidth());
  FButton->SetBounds(ClientWidth() - W, 0, W, ClientHeight());
}

bool TdxInplaceButtonEdit::WantsKey(Word Key, TShiftState Shift) {
  return Key == VK_RETURN && Shift == TShiftState{ssCtrl};
}

void TdxInplaceButtonEdit::KeyDown(Word& Key, TShiftState Shift) {
  TdxInplaceTextEdit::KeyDown(Key, Shift);
  if (Key == VK_RETURN && Shift == TShiftState{ssCtrl}) {
    Key = 0;
    ButtonClicked();
  }
}

void TdxInplaceButtonEdit::ButtonClick(TObject*) {
  if (CanFocus()) SetFocus();
  ButtonClicked();
}

}  // namespace qw
