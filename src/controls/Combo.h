// The library's combo box: an edit (the class library's, for the editable style) with a
// drop-down button, and a list box of the library that pops up under it as a top-most window.
// It adds the list styles, typing with completion from the items, keyboard and wheel selection,
// and the rules for when the list opens and closes.
#pragma once

#include "controls/Lists.h"
#include "ui/StdCtrls.h"

namespace qw {

class TXPCustomComboBox;

/// The input-method modes a form file may name. There is no input method here: a combo keeps
/// its mode and name so that form files load and save them unchanged.
QW_ENUM(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
        imSHanguel, imHanguel)

/// The list that pops up under a combo box; while it is open it takes the combo's keys and
/// watches the thread's mouse clicks.
class TXPPopupListBox : public TXPCustomPopupListBox {
  QW_CLASS(TXPPopupListBox, TXPCustomPopupListBox)
public:
  using TCreateArg = TXPCustomComboBox*;
  explicit TXPPopupListBox(TXPCustomComboBox* ACombo);
  ~TXPPopupListBox() override;

  TXPCustomComboBox* Combo() const { return FCombo; }
  /// Opens the list at a screen point (the combo's bottom-left corner).
  void Popup(Integer X, Integer Y);
  /// Closes the list; Accept takes its current item into the combo.
  void Close(bool Accept);
  void Click() override;
  void KeyDown(Word& Key, TShiftState Shift) override;

protected:
  /// Closes the list; a press on what opens it (see TXPCustomComboBox::OpensList) may turn the
  /// click that follows into a close.
  void PressedOutside(TPoint ScreenPoint, bool InCombo) override;
  void WMLButtonDown(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMMouseMove(TMessage& Message);

private:
  TXPCustomComboBox* FCombo;
};

class TXPCustomComboBox : public TXPCustomControl {
  QW_CLASS(TXPCustomComboBox, TXPCustomControl)
  friend class TXPPopupListBox;

public:
  explicit TXPCustomComboBox(TComponent* AOwner);
  ~TXPCustomComboBox() override;
  /// Makes the list of GetPopupListBoxClass when a descendant answers another class than the one
  /// the constructor used (a constructor cannot reach an override).
  void AfterConstruction() override;

  /// Fields for scripts and descendants; the combo itself does not read them.
  bool DropDownListStyle = false;
  bool ImmediateDropDown = false;

  TXPListBoxStrings* Items() const { return FPopupList->Items(); }
  void SetItems(TStrings* Value) { FPopupList->SetItems(Value); }
  Integer ItemIndex() const { return FPopupList->ItemIndex(); }
  /// Makes the item current and the combo's text its text (empty for -1).
  void SetItemIndex(Integer Value);
  TXPPopupListBox* PopupList() const { return FPopupList; }
  /// The edit of the editable style (hidden in the list styles).
  TEdit* Edit() const { return FEdit; }
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  Integer DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(Integer Value) { FDropDownCount = std::max(Value, 1); }
  bool DroppedDown() const { return FDroppedDown; }
  void SetDroppedDown(bool Value);
  bool AutoDropWidth() const { return FAutoDropWidth; }
  void SetAutoDropWidth(bool Value) { FAutoDropWidth = Value; }
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool Value) { FAutoComplete = Value; }
  Integer AutoCompleteDelay() const { return FAutoCompleteDelay; }
  void SetAutoCompleteDelay(Integer Value) { FAutoCompleteDelay = Value; }
  bool AutoDropDown() const { return FAutoDropDown; }
  void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool Sorted() const { return FPopupList->Sorted(); }
  void SetSorted(bool Value) { FPopupList->SetSorted(Value); }
  Integer ItemHeight() const { return FPopupList->ItemHeight(); }
  void SetItemHeight(Integer Value) { FPopupList->SetItemHeight(Value); }
  /// The drop-down button; hidden, the list still opens by keys, typing and (list styles) clicks.
  bool ShowButton() const { return FShowButton; }
  void SetShowButton(bool Value);
  /// bsNone: no frame of its own.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  /// The height follows the font: with AutoSize on it is set to what the font needs whenever the
  /// font changes; with it off the combo only grows to fit.
  void SetAutoSize(bool Value) override;
  /// The width that shows the whole text and the visible buttons (the current width while the
  /// window does not exist).
  virtual Integer GetAutoWidth();
  // What the editable text takes: typed characters turn to CharCase and stop at MaxLength (0: no
  // limit; text set by the program or by completion is not cut); HideSelection hides the
  // selection while the combo is not focused.
  TEditCharCase CharCase() const { return FEdit->CharCase(); }
  void SetCharCase(TEditCharCase Value);
  bool HideSelection() const { return FEdit->HideSelection(); }
  void SetHideSelection(bool Value) { FEdit->SetHideSelection(Value); }
  Integer MaxLength() const { return FEdit->MaxLength(); }
  void SetMaxLength(Integer Value) { FEdit->SetMaxLength(Value); }
  /// Kept for form files; there is no OEM character set to pass the text through here.
  bool OEMConvert() const { return FOEMConvert; }
  void SetOEMConvert(bool Value) { FOEMConvert = Value; }
  TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(TImeMode Value) { FImeMode = Value; }
  AnsiString ImeName() const { return FImeName; }
  void SetImeName(const AnsiString& Value) { FImeName = Value; }
  bool ClosedByComboClick() const { return FClosedByComboClick; }
  /// The list was closed by a press; InCombo when it fell in the combo's window.
  void NoteClosingClick(bool InCombo) {
    FClosedByComboClick = InCombo;
    FSuppressReopen = false;
  }
  const WideString& SearchText() const { return FSearchText; }
  bool IsListStyle() const { return FStyle > csSimple; }
  /// A second button at the right edge, left of which the drop-down button then stands.
  bool ShowButton2() const { return FShowButton2; }
  void SetShowButton2(bool Value);
  /// A transparent combo underlines its font while the mouse is over it.
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value);
  /// No background and no frame of its own: the parent shows through; in the themed look the
  /// drop-down button shows only while the combo is focused or hot.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool Hot() const { return FHot; }
  bool ButtonHot() const { return FButtonHot; }
  bool Button2Hot() const { return FButton2Hot; }
  /// The items' painter of the owner-drawn style (the list's).
  const TDrawItemEvent& GetOnDrawItem() const { return FPopupList->OnDrawItem; }
  void SetOnDrawItem(const TDrawItemEvent& Value) { FPopupList->OnDrawItem = Value; }

  /// The drop-down button, in client coordinates.
  TRect ButtonRect();
  /// The second button (empty while it is hidden).
  TRect Button2Rect();
  /// Whether a press at a client point is one that opens the list (the drop-down button, or
  /// anywhere but the second button in the list styles).
  bool OpensList(TPoint P);
  /// The width the open list needs for an item's text (0 for an invalid index or an empty text).
  virtual Integer GetPopupItemWidth(Integer Index);
  /// The class of the list that pops up (a TXPPopupListBox).
  virtual TClass GetPopupListBoxClass();
  /// What the drop-down button does when no OnButtonClick is assigned: opens the list, or
  /// closes it when the press that came before closed it. Keys, typing and clicks on a list-style
  /// combo's text run it directly.
  virtual void ButtonClick();
  /// Runs when the second button is clicked and no OnButton2Click is assigned.
  virtual void Button2Click() {}
  /// Ctrl+Enter: clicks the second button while it is shown.
  virtual void CtrlEnterClick();
  virtual void DropDown() { OnDropDown(this); }
  virtual void CloseUp() { OnCloseUp(this); }
  virtual void Select() { OnSelect(this); }
  virtual void Change() { OnChange(this); }
  /// Makes the first item starting with Text current; false when none does.
  bool Complete(const WideString& Text);
  void Click() override;
  void Paint() override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  AnsiString GetText() override;
  void SetTextValue(const AnsiString& Value) override;

  /// A click on the drop-down button runs OnButtonClick (the combo is the sender) in place of
  /// ButtonClick when it is assigned.
  TNotifyEvent OnChange, OnDropDown, OnCloseUp, OnSelect, OnButtonClick, OnButton2Click;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  /// The height follows the font through CM_FONTCHANGED instead.
  bool CanAutoSize(Integer&, Integer&) override { return false; }
  void CMFontChanged(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMChar(TMessage& Message);
  void WMSize(TMessage& Message);
  void CMWantSpecialKey(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void WMMouseMove(TMessage& Message);

private:
  /// Makes the popup list of Class in place of the one there is, keeping its items.
  void MakePopupList(TClass Class);
  friend class TXPComboEdit;
  void ComboKeyDown(Word& Key, TShiftState Shift);
  void ClickButton();
  void ClickButton2();
  /// Sets the height the font needs (only grows it with AutoSize off).
  void AdjustHeight();
  /// Underlines the font of a transparent hot-tracking combo while it is hot.
  void ChangeHotFont(bool IsHot);
  void UpdateButtonsHot(TPoint P);
  void PaintButton2(HDC DC, const TRect& R);
  void ComboKeyPress(WideChar& Key);
  void EditChanged(TObject* Sender);
  void SetComboText(const AnsiString& Value);
  void SyncListToText();
  Integer FindExact(const AnsiString& Text);
  void PlaceEdit();
  /// The client rectangle, without making the window.
  TRect ComboClientRect();

  TXPPopupListBox* FPopupList = nullptr;
  TEdit* FEdit;
  AnsiString FText;  // the text of the list styles
  TComboBoxStyle FStyle = csDropDown;
  Integer FDropDownCount = 8;
  bool FDroppedDown = false, FClosedByComboClick = false, FSuppressReopen = false;
  bool FAutoDropWidth = true, FAutoComplete = true, FAutoDropDown = false, FCaseSensitive = true;
  bool FButtonPressed = false, FReadOnly = false, FSavedShowHint = false, FSavedParentShowHint = true;
  bool FShowButton = true, FOEMConvert = false, FButtonClicked = false;
  TBorderStyle FBorderStyle = bsSingle;
  TImeMode FImeMode = imDontCare;
  AnsiString FImeName;
  bool FShowButton2 = false, FHotTrack = false, FTransparent = false, FHot = false, FButtonHot = false,
       FButton2Hot = false, FButton2Pressed = false;
  Integer FAutoCompleteDelay = 500, FChangeLock = 0;
  WideString FSearchText;
  DWORD FLastKeyTime = 0;
};

class TXPComboBox : public TXPCustomComboBox {
  QW_CLASS(TXPComboBox, TXPCustomComboBox)
public:
  explicit TXPComboBox(TComponent* AOwner) : TXPCustomComboBox(AOwner) {}
};

}  // namespace qw
