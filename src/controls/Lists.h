// The library's list box: items in a string list of its own (each with its object, check-box
// state and selection), rows painted in the three drawing modes, two embedded scroll bars, check
// boxes with three states, single, multiple and extended selection, several columns, owner
// drawing, incremental search by typing and drag auto-scrolling.
#pragma once

#include <memory>

#include "controls/Scrolls.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_ENUM(TXPScrollStyle, pssNone, pssHorizontal, pssVertical, pssBoth, pssAuto, pssAutoHorizontal, pssAutoVertical)

class TCustomXPListBox;
class TXPListBoxStrings;

/// One item's companion: the program's object, the check-box state and the selection.
class TXPListItem : public TPersistent {
  QW_CLASS(TXPListItem, TPersistent)
public:
  TXPListItem(TXPListBoxStrings* AStrings, TObject* AObject) : FStrings(AStrings), FStdObject(AObject) {}
  TObject* StdObject() const { return FStdObject; }
  void SetStdObject(TObject* Value) { FStdObject = Value; }
  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState Value) { FState = Value; }
  bool Checked() const { return FState == cbChecked; }
  void SetChecked(bool Value) { FState = Value ? cbChecked : cbUnchecked; }
  bool Selected() const { return FSelected; }
  /// A new value tells the list, whose change notification reaches the list box.
  void SetSelected(bool Value);

private:
  TXPListBoxStrings* FStrings;
  TObject* FStdObject;
  TCheckBoxState FState = cbUnchecked;
  bool FSelected = false;
};

/// The items of a list box. Objects reads and writes the items' own objects, which removing an
/// item never frees.
class TXPListBoxStrings : public TStringList {
  QW_CLASS(TXPListBoxStrings, TStringList)
public:
  explicit TXPListBoxStrings(TCustomXPListBox* AListBox);
  ~TXPListBoxStrings() override;

  TCustomXPListBox* ListBox() const { return FListBox; }
  bool Updating() const { return FUpdating; }
  /// The companion of an item (nil outside the list).
  TXPListItem* Item(Integer Index);
  Integer Add(const AnsiString& S) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Exchange(Integer Index1, Integer Index2) override;
  void Move(Integer CurIndex, Integer NewIndex) override;
  void NotifyChanged() { Changed(); }

protected:
  void InsertItem(Integer Index, const AnsiString& S, TObject* AObject) override;
  void Put(Integer Index, const AnsiString& S) override;
  TObject* GetObject(Integer Index) override;
  void PutObject(Integer Index, TObject* AObject) override;
  void SetUpdateState(bool Updating) override;
  int CompareStrings(std::string_view S1, std::string_view S2) override;

private:
  TCustomXPListBox* FListBox;
  bool FUpdating = false;
};

class TCustomXPListBox : public TXPCustomControl {
  QW_CLASS(TCustomXPListBox, TXPCustomControl)
  friend class TXPListBoxStrings;

public:
  explicit TCustomXPListBox(TComponent* AOwner);
  ~TCustomXPListBox() override;
  /// Makes the embedded scroll bars of GetScrollBarClass when a descendant answers another class
  /// than the one the constructor used (a constructor cannot reach an override).
  void AfterConstruction() override;

  TXPListBoxStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value);
  Integer Count() const { return FItems->Count(); }
  Integer ItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value);
  Integer TopIndex() const { return FTopIndex; }
  void SetTopIndex(Integer Value);
  Integer PageItems() const { return FPageItems; }
  Integer RowsPerColumn() const { return FRowsPerColumn; }
  Integer RowHeight() const { return FRowHeight; }
  Integer HotItem() const { return FHotItem; }
  Integer PressedCheckItem() const { return FPressedCheckItem; }
  Integer HorzOffset() const { return FHorzOffset; }
  void SetHorzOffset(Integer Value);
  Integer ItemsWidth() const { return FItemsWidth; }
  Integer AreaWidth() const { return FAreaWidth; }
  Integer AreaHeight() const { return FAreaHeight; }
  /// Where the rows lie: the items rectangle less what the visible scroll bars cover.
  TRect ItemsArea();
  TCustomXPScrollBar* VertScrollBar() const { return FVertScrollBar; }
  TCustomXPScrollBar* HorzScrollBar() const { return FHorzScrollBar; }

  TXPScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TXPScrollStyle Value);
  Integer ItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer Value);
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle Value);
  Integer Columns() const { return FColumns; }
  void SetColumns(Integer Value);
  bool UseCheckBoxes() const { return FUseCheckBoxes; }
  void SetUseCheckBoxes(bool Value);
  bool AlphaNumericSorting() const { return FAlphaNumericSorting; }
  void SetAlphaNumericSorting(bool Value);
  bool Sorted() const { return FItems->Sorted(); }
  void SetSorted(bool Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool Value) { FExtendedSelect = Value; }
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool Value) { FAutoComplete = Value; }
  Integer AutoCompleteDelay() const { return FAutoCompleteDelay; }
  void SetAutoCompleteDelay(Integer Value) { FAutoCompleteDelay = Value; }
  const AnsiString& SearchText() const { return FSearchText; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor Value) { FFrameColor = Value; }

  /// -1 without MultiSelect.
  Integer SelCount();
  bool Selected(Integer Index);
  void SetSelected(Integer Index, bool Value);
  bool Checked(Integer Index);
  void SetChecked(Integer Index, bool Value);
  TCheckBoxState State(Integer Index);
  void SetState(Integer Index, TCheckBoxState Value);

  /// Makes an item current as the mouse does: no click and no scrolling.
  void SelectByMouse(Integer Index);
  /// Makes an item current without a click.
  void SetItemIndexQuietly(Integer Index);
  void Clear() { FItems->Clear(); }
  void ClearSelection();
  void SelectAll();
  /// The item at a client point; with Existing false, rows outside the area count too.
  Integer ItemAtPos(TPoint Pos, bool Existing);
  TRect ItemRect(Integer Index);
  Integer GetColumnWidth();
  Integer GetColumnCount();
  /// The top-left corner of an item's row in client coordinates.
  TPoint GetItemPosition(Integer Index);
  /// The item at a client point (see ItemAtPos); rows above and below the area count with
  /// AllowOutside.
  Integer GetItemIndexAtPoint(TPoint P, bool AllowOutside);
  bool IsPointOnScrollBars(TPoint P);
  bool IsPointOnCheckBox(TPoint P);
  /// The first item (after Start, wrapping) whose text starts with Text ignoring case; with
  /// AllowShorten the text is shortened until one does. -1 when none.
  Integer FindItemByPrefix(AnsiString Text, bool AllowShorten, Integer Start);
  void UpdateItemHeight();
  void UpdateLayout();
  /// The height of an item's row: RowHeight, the same for every item.
  Integer GetItemHeight(Integer Index) const {
    (void)Index;
    return FRowHeight;
  }
  /// Draws an item's check box when UseCheckBoxes and the index is valid: DoDrawCheck in column
  /// mode, in the standard style or at design time, else the owner drawing of the whole item.
  void DrawItemCheck(Integer Index);

  virtual void ClickCheck();
  /// The class of the embedded scroll bars (a TCustomXPScrollBar).
  virtual TClass GetScrollBarClass();
  virtual Integer GetTextShift();
  /// WM_NCCALCSIZE: with a single border in the skin and visual-styles modes the client
  /// rectangle shrinks by one more pixel on each side.
  virtual void NCCalcSize(TMessage& Message);
  /// WM_NCPAINT: draws the frame in the skin and visual-styles modes and answers true; false
  /// (the window's default frame) in classic mode or without a border.
  virtual bool NCPaint();
  virtual void UpdateItemsAreaWidth();
  virtual void CorrectPopupItemHeight(Integer&) {}
  virtual void DoDrawEmptySpace();
  virtual void DoDrawCheck(Integer Index);
  virtual void DoDrawItem(Integer Index);
  virtual void DoOwnerDrawItem(Integer Index);
  /// The rectangle the rows are laid out in; a descendant with inner margins answers less than
  /// the client rectangle.
  virtual TRect GetItemsClientRect() { return ClientRect(); }
  virtual TPoint GetThemeCheckSize();
  virtual Integer GetItemTextWidth(Integer Index);
  virtual Integer GetItemTextHeight();
  virtual void SelectionChanged();

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  AnsiString GetText() override;
  void SetTextValue(const AnsiString& Value) override;

  TNotifyEvent OnClickCheck;
  TDrawItemEvent OnDrawItem;
  TNotifyEvent OnSelectionChanged;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateHandle() override;
  void CMFontChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMNCCalcSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);

private:
  /// Makes the two embedded scroll bars of Class in place of any there are.
  void MakeScrollBars(TClass Class);
  bool InColumns() const { return FColumns > 0; }
  void UpdatePageItems();
  void UpdateAreaWidth();
  void UpdateAreaHeight();
  void UpdateVertScrollBarVisible();
  void UpdateHorzScrollBarVisible();
  void UpdateVertScrollBar();
  void UpdateHorzScrollBar();
  void UpdateScrollPosition();
  void VertScrollChanged(TObject* Sender);
  void HorzScrollChanged(TObject* Sender);
  void AutoScrollTick(TObject* Sender);
  void ExtendSelectionTo(Integer I);
  void SelectOnly();
  void SelectRange(Integer From, Integer To, bool Value);
  void PaintItem(Integer Index);
  TColor BackgroundColor();
  void ItemsChanged() { UpdateLayout(), Invalidate(); }

  std::unique_ptr<TXPListBoxStrings> FItems;
  Integer FItemIndex = -1, FTopIndex = 0, FPageItems = 0, FRowsPerColumn = 1;
  TCustomXPScrollBar *FHorzScrollBar = nullptr, *FVertScrollBar = nullptr;
  TXPCustomControl *FBottomPanel, *FCornerPanel;
  TXPScrollStyle FScrollBars = pssAuto;
  Integer FItemHeight = 16, FRowHeight = 16;
  Integer FHotItem = -1, FTrackItem = -1, FPressedCheckItem = -1;
  bool FAlphaNumericSorting = true;
  TTimer* FAutoScrollTimer;
  bool FUseCheckBoxes = false;
  TListBoxStyle FStyle = lbStandard;
  Integer FColumns = 0;
  bool FAutoComplete = true;
  Integer FAutoCompleteDelay = 500;
  AnsiString FSearchText;
  DWORD FLastKeyTime = 0;
  bool FAllowGrayed = false;
  TBorderStyle FBorderStyle = bsSingle;
  Integer FHorzOffset = 0, FItemsWidth = 0;
  bool FExtendedSelect = true, FMultiSelect = false;
  Integer FAnchorIndex = -1, FLastIndex = -1;
  bool FSelectValue = true;
  Integer FClickLock = 0;
  bool FMouseSelecting = false, FMouseDown = false;
  Integer FAreaWidth = 0, FAreaHeight = 0;
  TColor FFrameColor = 0xB99D7F;
};

class TXPListBox : public TCustomXPListBox {
  QW_CLASS(TXPListBox, TCustomXPListBox)
public:
  explicit TXPListBox(TComponent* AOwner) : TCustomXPListBox(AOwner) {}
};

/// The list that pops up under a combo box as a top-most tool window of the combo. One list is
/// open in the module at a time; while it is, a thread mouse hook watches the presses and hands
/// one outside the list to PressedOutside. It has no class reference of its own: to scripts and
/// form files the combos' lists stay direct descendants of TCustomXPListBox.
class TXPCustomPopupListBox : public TCustomXPListBox {
public:
  ~TXPCustomPopupListBox() override;

  /// Whether this is the open list the mouse hook watches.
  bool IsOpenList() const;

protected:
  explicit TXPCustomPopupListBox(TWinControl* ACombo);
  void CreateParams(TCreateParams& Params) override;
  /// Sizes the list W wide and DropDownCount rows high (at least one; the frame ExtraBorder more
  /// on each side), moves it left and up by what would reach past the monitor (its work area
  /// with InWorkArea, never flipped above the point), shows it at the screen point without
  /// activating it and scrolls the current item to the top.
  void ShowAt(Integer X, Integer Y, Integer W, Integer DropDownCount, Integer ExtraBorder, bool InWorkArea);
  /// Makes this the open list and hooks the thread's mouse.
  void StartWatching();
  /// Unhooks the mouse and ends any capture when this is the open list.
  void StopWatching();
  /// A left press or release outside the open list; InCombo when it fell in the combo's window.
  virtual void PressedOutside(TPoint ScreenPoint, bool InCombo) = 0;

private:
  friend struct TPopupListHook;
  TWinControl* FComboControl;
};

}  // namespace qw
