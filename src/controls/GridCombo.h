// The Unicode drop-down combo of the tree-list grid's drop-down and pick cells: the in-place
// button edit whose button drops down a list of the library as a top-most tool window, typing
// that completes from the list, and list styles that show only items. While the list is open a
// thread mouse hook closes it on a press elsewhere, and the combo's keys go to the list.
#pragma once

#include "controls/Lists.h"
#include "controls/GridEdits.h"

namespace qw {

class TXPDXCustomComboBox;

/// The list that drops down under a combo.
class TXPDXPopupListBox : public TXPCustomPopupListBox {
  QW_CLASS(TXPDXPopupListBox, TXPCustomPopupListBox)
public:
  explicit TXPDXPopupListBox(TXPDXCustomComboBox* ACombo);
  ~TXPDXPopupListBox() override;

  TXPDXCustomComboBox* Combo() const { return FCombo; }
  /// Shows the list at a screen point, kept inside that monitor's work area.
  void Popup(Integer X, Integer Y);
  /// Closes the list; Accept takes the selected item into the combo.
  void CloseUp(bool Accept);
  void Click() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  /// Closes the list; a press on the combo drops the drop-down request its release makes, so
  /// the button toggles the list.
  void PressedOutside(TPoint ScreenPoint, bool InCombo) override;
  void WMLButtonDown(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMSysKeyDown(TMessage& Message);
  void WMChar(TMessage& Message);
  void CMWantSpecialKey(TMessage& Message);

private:
  TXPDXCustomComboBox* FCombo;
};

class TXPDXCustomComboBox : public TXPDXCustomButtonEdit {
  QW_CLASS(TXPDXCustomComboBox, TXPDXCustomButtonEdit)
  friend class TXPDXPopupListBox;

public:
  explicit TXPDXCustomComboBox(TComponent* AOwner);
  ~TXPDXCustomComboBox() override;

  TXPListBoxStrings* Items() const { return FList->Items(); }
  void SetItems(TStrings* Value) { FList->SetItems(Value); }
  Integer ItemIndex() const { return FList->ItemIndex(); }
  /// Makes the item current and the text its text (empty for -1).
  void SetItemIndex(Integer Value);
  bool Sorted() const { return FList->Sorted(); }
  void SetSorted(bool Value) { FList->SetSorted(Value); }
  /// Whether the items are told apart by letter case: the item list's own setting.
  bool CaseSensitive() const;
  void SetCaseSensitive(bool Value);
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  /// Every style but csDropDown shows only items: no caret, no typing, no edit menu.
  bool IsListStyle() const { return FStyle != csDropDown; }
  Integer DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(Integer Value) { FDropDownCount = std::max(Value, 1); }
  bool DroppedDown() const { return FDroppedDown; }
  void SetDroppedDown(bool Value);
  bool AutoDropWidth() const { return FAutoDropWidth; }
  void SetAutoDropWidth(bool Value) { FAutoDropWidth = Value; }
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool Value) { FAutoComplete = Value; }
  bool AutoDropDown() const { return FAutoDropDown; }
  void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
  bool ShowButton2() const { return FShowButton2; }
  void SetShowButton2(bool Value);
  TXPDXEditButton* Button2() const { return FButton2; }
  TXPDXPopupListBox* List() const { return FList; }
  const WideString& SearchText() const { return FSearchText; }
  /// The list was closed by a press; InCombo when it fell on the combo.
  void NoteClosingClick(bool InCombo) { FClosedByComboClick = InCombo; }
  /// Makes the first item after the current one that starts with S current and completes the
  /// text with it; false when none does.
  bool FindAndComplete(const WideString& S);

  TNotifyEvent OnDropDown, OnCloseUp, OnSelect, OnButton2Click;

  // Drop-down and pick cells: the list styles choose from the items, the others type freely.
  void SetPickList(const TStrings* AItems, bool ASorted, bool ACaseSensitive) override;
  bool WantsKey(Word Key, TShiftState Shift) override;

  /// The drop-down request of the button: opens the list, unless the press that came before
  /// closed it on the combo.
  void ButtonClick() override;
  virtual void Button2Click() {}
  virtual void DropDown() { OnDropDown(this); }
  virtual void CloseUp() { OnCloseUp(this); }
  virtual void Select() { OnSelect(this); }
  void CtrlEnterClick() override;
  void SetButtonVisibility() override;
  TRect GetExcludeRect() override;
  TRect GetEditorBounds() override;
  Integer GetAutoWidth() override;
  void SetCaretPos(Integer Value) override;
  void SetTextValue(const AnsiString& Value) override;
  void SelectAll() override;
  void Clear() override;
  void Click() override;

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  void WndProc(TMessage& Message) override;
  void CreateCaret() override;
  void DestroyCaret() override;
  void InternalSetCursor() override;
  void DblClick() override;
  void ChangeHotFont(bool IsHot) override;
  void DrawInside(const TRect& ARect, TColor AColor, TColor AFrameColor, TColor AHLTextColor, TColor AHLColor,
                  TColor AFontColor) override;
  void CreateHandle() override;
  void CMEnabledChanged(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void CMWantSpecialKey(TMessage& Message);
  void WMSetText(TMessage& Message);
  void WMMouseWheel(TMessage& Message);

private:
  void Button2Clicked(TObject* Sender);
  /// The index of the item equal to S (letter case as CaseSensitive says), or -1.
  Integer IndexOfItem(const AnsiString& S);
  /// The index of the item equal to the text, or -1.
  Integer IndexOfText();
  void SelectNeighbour(Integer Delta);

  Integer FSetTextGuard = 0;
  TXPDXPopupListBox* FList;
  TComboBoxStyle FStyle = csDropDown;
  Integer FDropDownCount = 8;
  bool FDroppedDown = false, FClosedByComboClick = false, FSuppressNextDrop = false;
  bool FAutoDropWidth = true, FAutoComplete = true, FShowButton2 = false, FAutoDropDown = false;
  WideString FSearchText;
  DWORD FLastKeyTime = 0;
  TXPDXEditButton* FButton2;
};

class TXPDXCombobox : public TXPDXCustomComboBox {
  QW_CLASS(TXPDXCombobox, TXPDXCustomComboBox)
public:
  explicit TXPDXCombobox(TComponent* AOwner) : TXPDXCustomComboBox(AOwner) {}
};

/// The editors of a tree list's drop-down and pick columns with Unicode support on.
class TdxInplaceTreeListDropDownEditW : public TXPDXCombobox {
  QW_CLASS(TdxInplaceTreeListDropDownEditW, TXPDXCombobox)
public:
  explicit TdxInplaceTreeListDropDownEditW(TComponent* AOwner) : TXPDXCombobox(AOwner) {}
};

class TdxInplaceTreeListPickEditW : public TXPDXCombobox {
  QW_CLASS(TdxInplaceTreeListPickEditW, TXPDXCombobox)
public:
  explicit TdxInplaceTreeListPickEditW(TComponent* AOwner) : TXPDXCombobox(AOwner) {}
};

/// The editor a tree list with Unicode support opens for a cell of that kind (installed as the
/// grid's editor hook by Initialize_XPDXCombo).
TdxInplaceEdit* CreateUnicodeTreeListEditor(TdxTreeList* Owner, TdxEditKind Kind);

}  // namespace qw
