// The standard controls: labels, edits and memos, buttons, check boxes and radio buttons, group
// boxes, list boxes, combo boxes and scroll bars, each painted in the classic look.
#pragma once

#include <memory>
#include <vector>

#include "ui/Controls.h"
#include "ui/CustomListControl.h"

namespace qw {

class TTextBuffer;
struct TTextRow;
class TCustomListBox;

QW_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
QW_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
QW_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
QW_ENUM(TLeftRight, lrLeftJustify, lrRightJustify)
QW_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw)
QW_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)
QW_ENUM(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll)
QW_ENUM(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive,
        odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)
QW_SET(TOwnerDrawState, TOwnerDrawStateItem)

QW_EVENT(TDrawItemEvent, void(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State),
         "procedure(Control: TWinControl; Index: Integer; Rect: TRect; State: TOwnerDrawState) of object");
QW_EVENT(TMeasureItemEvent, void(TWinControl* Control, Integer Index, Integer& Height),
         "procedure(Control: TWinControl; Index: Integer; var Height: Integer) of object");
QW_EVENT(TScrollEvent, void(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos),
         "procedure(Sender: TObject; ScrollCode: TScrollCode; var ScrollPos: Integer) of object");
// The data of a virtual list box's items, asked of its owner.
QW_EVENT(TLBGetDataEvent, void(TWinControl* Control, Integer Index, AnsiString& Data),
         "procedure(Control: TWinControl; Index: Integer; var Data: string) of object");
QW_EVENT(TLBGetDataObjectEvent, void(TWinControl* Control, Integer Index, TObject*& DataObject),
         "procedure(Control: TWinControl; Index: Integer; var DataObject: TObject) of object");
QW_EVENT(TLBFindDataEvent, Integer(TWinControl* Control, AnsiString FindString),
         "function(Control: TWinControl; FindString: string): Integer of object");
QW_ENUM(TStaticBorderStyle, sbsNone, sbsSingle, sbsSunken)

/// A selection of an edit: the positions of its first character and after its last.
struct TSelection {
  Integer StartPos = 0;
  Integer EndPos = 0;
};

/// The strings of a control: a string list that tells its control what was inserted or deleted.
class TControlStrings : public TStringList {
  QW_CLASS(TControlStrings, TStringList)
public:
  std::function<void(Integer Index)> OnInserted;
  std::function<void(Integer Index)> OnDeleted;
  std::function<void()> OnReset;
  void Clear() override;
  void Delete(Integer Index) override;
  void Exchange(Integer Index1, Integer Index2) override;
  void Sort() override;

protected:
  void InsertItem(Integer Index, const AnsiString& S, TObject* AObject) override;
  void Put(Integer Index, const AnsiString& S) override;
};

// ---- Labels

/// Text on the parent, sized to fit when AutoSize; its accelerator focuses FocusControl.
class TCustomLabel : public TGraphicControl {
  QW_CLASS(TCustomLabel, TGraphicControl)
public:
  explicit TCustomLabel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  bool Transparent() const { return !FControlStyle.Contains(csOpaque); }
  void SetTransparent(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  void SetAutoSize(bool Value) override;
  void Paint() override;
  /// Fits the label to its text when AutoSize.
  void AdjustBounds();

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  void DoDrawText(TRect& Rect, UINT Flags);
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMDialogChar(TMessage& Message);

private:
  TAlignment FAlignment = taLeftJustify;
  TWinControl* FFocusControl = nullptr;
  TTextLayout FLayout = tlTop;
  bool FShowAccelChar = true;
  bool FWordWrap = false;
};

class TLabel : public TCustomLabel {
  QW_CLASS(TLabel, TCustomLabel)
public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// ---- Edits and memos

/// A single-line text editor (the base of memos too).
class TCustomEdit : public TWinControl {
  QW_CLASS(TCustomEdit, TWinControl)
public:
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;

  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  Integer MaxLength() const;
  void SetMaxLength(Integer Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  WideChar PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(WideChar Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  /// The selection, in characters from the start of the text.
  Integer SelStart() const;
  void SetSelStart(Integer Value);
  Integer SelLength() const;
  void SetSelLength(Integer Value);
  AnsiString SelText() const;
  void SetSelText(const AnsiString& Value);
  bool CanUndo() const;
  void Undo();
  void ClearUndo();
  void Clear();
  void ClearSelection();
  void SelectAll();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void SetAutoSize(bool Value) override;

  TNotifyEvent OnChange;

  // The class library's protected interface.
  virtual void Change();
  virtual void Paint(HDC DC);

protected:
  void CreateParams(TCreateParams& Params) override;
  void DefaultHandler(void* Message) override;
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  /// Edits the text as typed: the character inserted (after CharCase), or the control key's edit.
  virtual void TypeChar(WideChar Key);
  virtual bool EditKey(Word Key, TShiftState Shift);
  virtual bool IsMultiLine() const { return false; }
  virtual bool WrapsWords() const { return false; }
  /// How many characters a line break counts for in the positions the edit shows (SelStart,
  /// SelLength and the EM_ messages): two in a memo, as its text has CR LF.
  virtual Integer LineBreakLength() const { return IsMultiLine() ? 2 : 1; }
  /// A position in the text the edit keeps, as the edit shows it, and back.
  Integer ToOuter(Integer Pos) const;
  Integer ToInner(Integer Pos) const;
  /// The text after an edit by the user or the program: redraw, OnChange.
  void TextEdited();
  void UpdateCaret();
  void ScrollCaretIntoView();
  TRect TextArea();
  const std::vector<TTextRow>& Rows();
  /// Lays the shown text out in rows Width wide (the font is selected into DC).
  virtual std::vector<TTextRow> LayoutText(HDC DC, const std::u32string& Shown, Integer Width);
  virtual Integer RowHeight();
  Integer PosAtPoint(TPoint P);

  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMVScroll(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);

  std::unique_ptr<TTextBuffer> FBuffer;
  std::unique_ptr<std::vector<TTextRow>> FRows;  // laid out on demand
  void CutText();
  void PasteText();
  Integer FScrollX = 0;                          // horizontal offset of a single line
  Integer FTopRow = 0;                           // first row shown in a memo
  bool FAutoSelect = true;
  bool FHideSelection = true;
  bool FModified = false;
  bool FReadOnly = false;
  bool FSelecting = false;
  TBorderStyle FBorderStyle = bsSingle;
  TEditCharCase FCharCase = ecNormal;
  WideChar FPasswordChar = 0;
};

class TEdit : public TCustomEdit {
  QW_CLASS(TEdit, TCustomEdit)
public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

/// A multi-line editor; Lines is its text as a string list.
class TCustomMemo : public TCustomEdit {
  QW_CLASS(TCustomMemo, TCustomEdit)
public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;

  TStrings* Lines() const;
  void SetLines(TStrings* Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  /// The caret's line and column.
  TPoint CaretPos() const;
  void SetCaretPos(const TPoint& Value);

protected:
  void CreateParams(TCreateParams& Params) override;
  bool IsMultiLine() const override { return true; }
  bool WrapsWords() const override { return FWordWrap; }
  bool EditKey(Word Key, TShiftState Shift) override;
  void TypeChar(WideChar Key) override;
  void WMGetDlgCode(TMessage& Message);

private:
  friend class TMemoStrings;
  std::unique_ptr<TStrings> FLines;
  TAlignment FAlignment = taLeftJustify;
  TScrollStyle FScrollBars = ssNone;
  bool FWantReturns = true;
  bool FWantTabs = false;
  bool FWordWrap = true;
};

class TMemo : public TCustomMemo {
  QW_CLASS(TMemo, TCustomMemo)
public:
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

// ---- Buttons

/// The link of a button, check box or radio button to its action: the action's Checked
/// reaches the control.
class TButtonActionLink : public TControlActionLink {
  QW_CLASS(TButtonActionLink, TControlActionLink)
public:
  using TControlActionLink::TControlActionLink;
  bool IsCheckedLinked() override;
  void SetChecked(bool Value) override;
};

/// The base of push buttons, check boxes and radio buttons.
class TButtonControl : public TWinControl {
  QW_CLASS(TButtonControl, TWinControl)
public:
  explicit TButtonControl(TComponent* AOwner);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  virtual bool Checked() const { return false; }
  virtual void SetChecked(bool) {}
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  TClass GetActionLinkClass() const override;

protected:
  /// The pressed look while the mouse or space bar holds the button down.
  bool FDown = false;
  bool FMouseInside = false;
  bool FSpaceDown = false;
  friend class TButtonActionLink;
  bool FClicksDisabled = false;
  bool FWordWrap = false;
  void WMEraseBkgnd(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMKeyUp(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMPaint(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  virtual void PaintButton(HDC DC) = 0;
  /// What a press does (a push button clicks, a check box toggles).
  virtual void Pressed() { Click(); }
};

/// A push button: clicking it sets its form's ModalResult; the default and cancel buttons take
/// Enter and Escape.
class TButton : public TButtonControl {
  QW_CLASS(TButton, TButtonControl)
public:
  explicit TButton(TComponent* AOwner);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  /// Whether Enter clicks it now (it is the default, or the focused button).
  bool Active() const { return FActive; }
  void Click() override;
  /// Shows the button as the one Enter clicks (ADefault) or not.
  virtual void SetButtonStyle(bool ADefault);

protected:
  void PaintButton(HDC DC) override;
  /// The frame (black when Enter would click it) and the raised or pressed face.
  void PaintFace(HDC DC);
  void CMDialogKey(TMessage& Message);
  void CMFocusChanged(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  bool FActive = false;

private:
  bool FCancel = false;
  bool FDefault = false;
  TModalResult FModalResult = mrNone;
};

/// A check box: unchecked, checked or (with AllowGrayed) grayed.
class TCustomCheckBox : public TButtonControl {
  QW_CLASS(TCustomCheckBox, TButtonControl)
public:
  explicit TCustomCheckBox(TComponent* AOwner);
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight Value);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState Value);
  bool Checked() const override { return FState == cbChecked; }
  void SetChecked(bool Value) override { SetState(Value ? cbChecked : cbUnchecked); }
  /// The next state: unchecked, (grayed when allowed,) checked, unchecked again.
  virtual void Toggle();

protected:
  void PaintButton(HDC DC) override;
  void Pressed() override { Toggle(); }
  void WMGetDlgCode(TMessage& Message);

private:
  TLeftRight FAlignment = lrRightJustify;
  bool FAllowGrayed = false;
  TCheckBoxState FState = cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
  QW_CLASS(TCheckBox, TCustomCheckBox)
public:
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

/// A radio button: checking it unchecks the radio buttons beside it.
class TRadioButton : public TButtonControl {
  QW_CLASS(TRadioButton, TButtonControl)
public:
  explicit TRadioButton(TComponent* AOwner);
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight Value);
  bool Checked() const override { return FChecked; }
  void SetChecked(bool Value) override;

protected:
  void PaintButton(HDC DC) override;
  void Pressed() override { SetChecked(true); }
  void WMGetDlgCode(TMessage& Message);
  void WMSetFocus(TMessage& Message);

private:
  TLeftRight FAlignment = lrRightJustify;
  bool FChecked = false;
};

// ---- Group boxes

/// A frame with a caption around other controls.
class TCustomGroupBox : public TCustomControl {
  QW_CLASS(TCustomGroupBox, TCustomControl)
public:
  explicit TCustomGroupBox(TComponent* AOwner);
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;

protected:
  void CMTextChanged(TMessage& Message);
  void CMDialogChar(TMessage& Message);
};

class TGroupBox : public TCustomGroupBox {
  QW_CLASS(TGroupBox, TCustomGroupBox)
public:
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

// ---- Static texts

/// Text in a window of its own, with an optional border; its accelerator focuses FocusControl.
class TCustomStaticText : public TWinControl {
  QW_CLASS(TCustomStaticText, TWinControl)
public:
  explicit TCustomStaticText(TComponent* AOwner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TStaticBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TStaticBorderStyle Value);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  void SetAutoSize(bool Value) override;
  /// Fits the control to its text when AutoSize.
  void AdjustBounds();

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  UINT TextFlags() const;
  Integer BorderWidth() const { return FBorderStyle == sbsNone ? 0 : FBorderStyle == sbsSingle ? 1 : 2; }
  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMDialogChar(TMessage& Message);

private:
  TAlignment FAlignment = taLeftJustify;
  TStaticBorderStyle FBorderStyle = sbsNone;
  TWinControl* FFocusControl = nullptr;
  bool FShowAccelChar = true;
};

class TStaticText : public TCustomStaticText {
  QW_CLASS(TStaticText, TCustomStaticText)
public:
  explicit TStaticText(TComponent* AOwner) : TCustomStaticText(AOwner) {}
};

// ---- List boxes

/// A list of strings to choose from, one or (MultiSelect) several.
class TCustomListBox : public TCustomMultiSelectListControl {
  QW_CLASS(TCustomListBox, TCustomMultiSelectListControl)
public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  TStrings* Items() const;
  void SetItems(TStrings* Value);
  Integer Count() const { return GetCount(); }
  Integer GetCount() const override;
  Integer GetItemIndex() const override { return FItemIndex; }
  void SetItemIndex(Integer Value) override;
  bool Selected(Integer Index) const;
  void SetSelected(Integer Index, bool Value);
  /// -1 when only one item can be selected.
  Integer GetSelCount() const override;
  void SetMultiSelect(bool Value) override;
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool Value) { FExtendedSelect = Value; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle Value);
  Integer ItemHeight() const;
  void SetItemHeight(Integer Value);
  Integer TopIndex() const { return FTopIndex; }
  void SetTopIndex(Integer Value);
  bool IntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool Value) { FIntegralHeight = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  Integer Columns() const { return 0; }
  /// The item at a client point, or -1 (with Existing false: the nearest place).
  Integer ItemAtPos(TPoint Pos, bool Existing);
  TRect ItemRect(Integer Index);
  void AddItem(const AnsiString& Item, TObject* AObject) override;
  void Clear() override;
  void ClearSelection() override;
  void CopySelection(TCustomListControl* Destination) override;
  void DeleteSelected() override;
  void SelectAll() override;
  TCanvas* Canvas() const;
  /// Typing selects the next item that starts with what was typed within AutoCompleteDelay ms.
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool Value) { FAutoComplete = Value; }
  Cardinal AutoCompleteDelay() const { return FAutoCompleteDelay; }
  void SetAutoCompleteDelay(Cardinal Value) { FAutoCompleteDelay = Value; }
  /// The width in pixels the list scrolls across.
  Integer ScrollWidth() const { return FScrollWidth; }
  void SetScrollWidth(Integer Value);
  /// A number kept with each item (0 for a new one); it moves with its item.
  NativeInt ItemData(Integer Index) const;
  void SetItemData(Integer Index, NativeInt Value);

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  // The class library's protected interface.
  virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
  virtual void MeasureItem(Integer Index, Integer& Height) { OnMeasureItem(this, Index, Height); }

protected:
  friend class TCustomComboBox;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Loaded() override;
  void KeyPress(WideChar& Key) override;
  void PaintItems(HDC DC);
  void UpdateScrollBar();
  Integer VisibleCount();
  /// The greatest TopIndex: the one that shows the last item at the bottom.
  Integer MaxTopIndex();
  void MakeVisible(Integer Index);
  /// Asks MeasureItem the heights of all items (lbOwnerDrawVariable), or forgets them.
  void MeasureItems();
  void MeasureItemAt(Integer Index);
  /// Moves the current item (selecting it, or extending a selection with Shift).
  void MoveTo(Integer Index, TShiftState Shift, bool FromMouse);
  void ItemInserted(Integer Index);
  void ItemDeleted(Integer Index);
  void ItemsReset();

  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMVScroll(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);

  std::unique_ptr<TControlStrings> FItems;
  std::vector<bool> FSelected;
  std::vector<NativeInt> FItemData;
  std::vector<Integer> FItemHeights;  // each item's as measured; empty unless lbOwnerDrawVariable
  std::unique_ptr<TControlCanvas> FCanvas;
  Integer FItemIndex = -1;
  Integer FAnchor = -1;
  Integer FScrollWidth = 0;
  Cardinal FAutoCompleteDelay = 500;
  bool FAutoComplete = true;
  Integer FTopIndex = 0;
  Integer FItemHeight = 0;  // 0: from the font
  bool FExtendedSelect = true;
  bool FSorted = false;
  bool FIntegralHeight = false;
  bool FMouseSelecting = false;
  TListBoxStyle FStyle = lbStandard;
  TBorderStyle FBorderStyle = bsSingle;
  AnsiString FSearch;
  Int64 FSearchTime = 0;
};

class TListBox : public TCustomListBox {
  QW_CLASS(TListBox, TCustomListBox)
public:
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

// ---- Combo boxes

class TComboDropDown;

/// The base of the combo boxes: an edit with a list below it.
class TCustomCombo : public TCustomListControl {
  QW_CLASS(TCustomCombo, TCustomListControl)
public:
  using TCustomListControl::TCustomListControl;
};

/// The items of a combo box.
class TCustomComboBoxStrings : public TControlStrings {
  QW_CLASS(TCustomComboBoxStrings, TControlStrings)
};

/// An edit with a list below it to choose from.
class TCustomComboBox : public TCustomCombo {
  QW_CLASS(TCustomComboBox, TCustomCombo)
public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;

  TStrings* Items() const;
  void SetItems(TStrings* Value);
  Integer GetCount() const override;
  Integer GetItemIndex() const override { return FItemIndex; }
  void SetItemIndex(Integer Value) override;
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  Integer DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(Integer Value) { FDropDownCount = Value; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  Integer MaxLength() const;
  void SetMaxLength(Integer Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value) { FCharCase = Value; }
  Integer ItemHeight() const;
  void SetItemHeight(Integer Value) { FItemHeight = Value; }
  bool DroppedDown() const { return FDropDown != nullptr; }
  void SetDroppedDown(bool Value);
  Integer SelStart() const;
  void SetSelStart(Integer Value);
  Integer SelLength() const;
  void SetSelLength(Integer Value);
  AnsiString SelText() const;
  void SetSelText(const AnsiString& Value);
  /// Typing in a list-only combo box chooses the next item that starts with what was typed
  /// within AutoCompleteDelay ms.
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool Value) { FAutoComplete = Value; }
  Cardinal AutoCompleteDelay() const { return FAutoCompleteDelay; }
  void SetAutoCompleteDelay(Cardinal Value) { FAutoCompleteDelay = Value; }
  /// Whether typing drops the list down, and whether choosing an item with the keys closes it.
  bool AutoDropDown() const { return FAutoDropDown; }
  void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
  bool AutoCloseUp() const { return FAutoCloseUp; }
  void SetAutoCloseUp(bool Value) { FAutoCloseUp = Value; }
  /// Selects the whole text of the edit.
  void SelectAll() override;
  /// Clears the items and the text.
  void Clear() override;
  void AddItem(const AnsiString& Item, TObject* AObject) override;
  /// Leaves no item chosen.
  void ClearSelection() override;
  /// Adds the chosen item to Destination.
  void CopySelection(TCustomListControl* Destination) override;
  /// Deletes the chosen item.
  void DeleteSelected() override;
  TCanvas* Canvas() const;
  void SetAutoSize(bool Value) override;

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  // The class library's protected interface.
  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();
  /// Draws an item of the list when DrawsListItems: OnDrawItem by default.
  virtual void DrawListItem(Integer Index, TRect Rect, TOwnerDrawState State);
  /// The height of an item of the list (csOwnerDrawVariable): OnMeasureItem may change it.
  virtual void MeasureItem(Integer Index, Integer& Height) { OnMeasureItem(this, Index, Height); }

protected:
  friend class TComboDropDown;
  /// Whether DrawListItem draws the list's items (owner-drawn styles with OnDrawItem).
  virtual bool DrawsListItems() const;
  /// Pixels left free before the edit's text (for an image).
  virtual Integer EditTextOffset() { return 0; }
  void CreateParams(TCreateParams& Params) override;
  void DefaultHandler(void* Message) override;
  void WndProc(TMessage& Message) override;
  void Loaded() override;
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  void PaintDropDown(HDC DC);
  TRect DropDownItemRect(Integer Index);
  /// The user picked item Index (from the list or with the keys).
  void Choose(Integer Index, bool FromList);
  bool Editable() const { return FStyle == csDropDown || FStyle == csSimple; }
  TRect ButtonRect();
  void PaintCombo(HDC DC);
  void ItemsChanged();

  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMChar(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void CMCancelMode(TMessage& Message);
  void CMFontChanged(TMessage& Message);

private:
  std::unique_ptr<TControlStrings> FItems;
  std::unique_ptr<TTextBuffer> FBuffer;
  std::unique_ptr<TControlCanvas> FCanvas;
  TComboDropDown* FDropDown = nullptr;
  std::vector<Integer> FDropHeights;  // the items' heights while the list is down (csOwnerDrawVariable)
  Integer FHotItem = -1;
  Integer FDropTop = 0;
  Integer FItemIndex = -1;
  Integer FDropDownCount = 8;
  Integer FItemHeight = 0;
  AnsiString FSearch;
  Int64 FSearchTime = 0;
  Cardinal FAutoCompleteDelay = 500;
  bool FAutoComplete = true;
  bool FAutoDropDown = false;
  bool FAutoCloseUp = false;
  bool FSorted = false;
  TComboBoxStyle FStyle = csDropDown;
  TEditCharCase FCharCase = ecNormal;
};

class TComboBox : public TCustomComboBox {
  QW_CLASS(TComboBox, TCustomComboBox)
public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

// ---- Scroll bars

/// A scroll bar control: a position between Min and Max moved by its arrows, track and keys.
class TScrollBar : public TWinControl {
  QW_CLASS(TScrollBar, TWinControl)
public:
  explicit TScrollBar(TComponent* AOwner);

  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value) { SetParams(FPosition, Value, FMax); }
  Integer Max() const { return FMax; }
  void SetMax(Integer Value) { SetParams(FPosition, FMin, Value); }
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value) { SetParams(Value, FMin, FMax); }
  Integer PageSize() const { return FPageSize; }
  void SetPageSize(Integer Value);
  Integer SmallChange() const { return FSmallChange; }
  void SetSmallChange(Integer Value) { FSmallChange = Value; }
  Integer LargeChange() const { return FLargeChange; }
  void SetLargeChange(Integer Value) { FLargeChange = Value; }
  /// Sets position and range together; raises EInvalidOperation when Max < Min.
  void SetParams(Integer APosition, Integer AMin, Integer AMax);

  TNotifyEvent OnChange;
  TScrollEvent OnScroll;

  virtual void Change() { OnChange(this); }
  virtual void Scroll(TScrollCode ScrollCode, Integer& ScrollPos) { OnScroll(this, ScrollCode, ScrollPos); }

protected:
  void DoScroll(TScrollCode Code, Integer Pos);
  TRect ThumbRect();
  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMLButtonUp(TMessage& Message);

private:
  TScrollBarKind FKind = sbHorizontal;
  Integer FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0, FSmallChange = 1, FLargeChange = 1;
  Integer FDragOffset = -1;
};

/// Text as a control shows it: in Color, or embossed in the button colours when disabled.
void DrawControlText(HDC DC, const AnsiString& Text, TRect R, UINT Flags, bool Enabled, TColor Color);

}  // namespace qw
