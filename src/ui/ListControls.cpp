// List boxes and combo boxes: items, selection by mouse and keys, scrolling, owner drawing, and
// the combo box's edit and drop-down list.
#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

#include "base/Published.h"
#include "base/Strings.h"
#include "ui/ControlProps.h"
#include "ui/Forms.h"
#include "platform/Gdi.h"
#include "ui/Menus.h"
#include "platform/ScrollBars.h"
#include "ui/StdCtrls.h"
#include "ui/TextEditing.h"
#include "platform/UiClock.h"

namespace qw {

// Implements a list box and a combo box that draw, scroll and select their items themselves, after
// tying published properties and window messages to their methods. Each control keeps its strings
// in an item list whose insert, delete and reset callbacks hold the selected index and other
// per-item state in step. Both use one row calculator to turn item indexes into pixel positions
// and back, for equal and for measured heights. List box keys, typing and mouse mostly meet in
// MoveTo, which raises Click on a change; the user's picks in the combo box meet in Choose. The
// combo box keeps its text in a buffer and opens its list as a separate popup, which calls back to
// be painted while the combo box captures the mouse.
QW_CLASS_IMPL(TCustomCombo, "StdCtrls")
QW_CLASS_IMPL(TCustomComboBoxStrings, "StdCtrls")
QW_PUBLISHED(
    TCustomListBox, "StdCtrls",
    Property("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle)
        .Default(bsSingle)
        .Unpublished(),
    Property("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect)
        .Default(true)
        .Unpublished(),
    Property("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight)
        .Default(false)
        .Unpublished(),
    Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).Unpublished(),
    Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems).Unpublished(),
    Property("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false).Unpublished(),
    Property("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false).Unpublished(),
    Property("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard).Unpublished(),
    Event("OnDrawItem", &TCustomListBox::OnDrawItem).Unpublished(),
    Event("OnMeasureItem", &TCustomListBox::OnMeasureItem).Unpublished(), Message(WM_PAINT, &TCustomListBox::WMPaint),
    Message(WM_ERASEBKGND, &TCustomListBox::WMEraseBkgnd), Message(WM_GETDLGCODE, &TCustomListBox::WMGetDlgCode),
    Message(WM_KEYDOWN, &TCustomListBox::WMKeyDown), Message(WM_LBUTTONDOWN, &TCustomListBox::WMLButtonDown),
    Message(WM_LBUTTONDBLCLK, &TCustomListBox::WMLButtonDblClk), Message(WM_MOUSEMOVE, &TCustomListBox::WMMouseMove),
    Message(WM_LBUTTONUP, &TCustomListBox::WMLButtonUp), Message(WM_VSCROLL, &TCustomListBox::WMVScroll),
    Message(WM_MOUSEWHEEL, &TCustomListBox::WMMouseWheel), Message(WM_SIZE, &TCustomListBox::WMSize),
    Message(WM_SETFOCUS, &TCustomListBox::WMSetFocus), Message(WM_KILLFOCUS, &TCustomListBox::WMKillFocus))
QW_PUBLISHED(TListBox, "StdCtrls", Property("Align"), Property("BorderStyle"), Property("Color"),
             Property("ExtendedSelect"), Property("IntegralHeight"), Property("ItemHeight"), Property("Items"),
             Property("MultiSelect"), Property("Sorted"), Property("Style"), QW_CONTROL_PROPS,
             Property("ParentColor").Default(false), QW_TAB_PROPS(true), Event("OnDrawItem"), Event("OnMeasureItem"),
             QW_MOUSE_EVENTS, QW_KEY_EVENTS)
QW_PUBLISHED(
    TCustomComboBox, "StdCtrls",
    Property("CharCase", &TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase).Default(ecNormal).Unpublished(),
    Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount)
        .Default(8)
        .Unpublished(),
    Property("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).Unpublished(),
    Property("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1).Unpublished(),
    Property("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems).Unpublished(),
    Property("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0).Unpublished(),
    Property("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false).Unpublished(),
    Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown).Unpublished(),
    Event("OnChange", &TCustomComboBox::OnChange).Unpublished(),
    Event("OnCloseUp", &TCustomComboBox::OnCloseUp).Unpublished(),
    Event("OnDrawItem", &TCustomComboBox::OnDrawItem).Unpublished(),
    Event("OnDropDown", &TCustomComboBox::OnDropDown).Unpublished(),
    Event("OnMeasureItem", &TCustomComboBox::OnMeasureItem).Unpublished(),
    Event("OnSelect", &TCustomComboBox::OnSelect).Unpublished(), Message(WM_PAINT, &TCustomComboBox::WMPaint),
    Message(WM_ERASEBKGND, &TCustomComboBox::WMEraseBkgnd), Message(WM_GETDLGCODE, &TCustomComboBox::WMGetDlgCode),
    Message(WM_KEYDOWN, &TCustomComboBox::WMKeyDown), Message(WM_CHAR, &TCustomComboBox::WMChar),
    Message(WM_LBUTTONDOWN, &TCustomComboBox::WMLButtonDown), Message(WM_SETFOCUS, &TCustomComboBox::WMSetFocus),
    Message(WM_KILLFOCUS, &TCustomComboBox::WMKillFocus), Message(WM_MOUSEWHEEL, &TCustomComboBox::WMMouseWheel),
    Message(CM_CANCELMODE, &TCustomComboBox::CMCancelMode), Message(CM_FONTCHANGED, &TCustomComboBox::CMFontChanged))
QW_PUBLISHED(TComboBox, "StdCtrls", Property("Align"), Property("AutoSize").Default(true), Property("CharCase"),
             Property("Color"), Property("DropDownCount"), Property("ItemHeight"), Property("ItemIndex"),
             Property("MaxLength"), Property("Sorted"), Property("Style"), Property("Text"), QW_CONTROL_PROPS,
             Property("ParentColor").Default(false), QW_TAB_PROPS(true), Event("OnChange"), Event("OnCloseUp"),
             Event("OnDrawItem"), Event("OnDropDown"), Event("OnMeasureItem"), Event("OnSelect"), QW_MOUSE_EVENTS,
             QW_KEY_EVENTS,
             // Items come last: ItemIndex is kept until they are read.
             Property("Items"))

namespace {

Integer FontHeight(TFont* Font) { return ScreenTextMetrics(Font->Handle()).tmHeight; }

/// The most a measured item may be high (the least is one pixel).
constexpr Integer cMaxItemHeight = 255;

/// Where the items of a list lie: each at its measured height (a variable owner-drawn style), an item
/// not measured and every item of a fixed style (no heights) at Fixed. Positions count from item Top at 0.
struct TItemRows {
  // Held by reference, so heights are read as they are now and a TItemRows must not outlive the
  // vector it was made from.
  const std::vector<Integer>& Measured;
  Integer Fixed;

  // An index outside the measured heights falls back to Fixed, which lets an empty vector stand
  // for a list whose rows are all equal.
  Integer Height(Integer I) const { return I >= 0 && size_t(I) < Measured.size() ? Measured[size_t(I)] : Fixed; }
  /// The top of item Index, summed wide: an index far outside the list lies far off.
  Int64 TopOf(Integer Index, Integer Top) const {
    // The distance is summed from the smaller index to the larger and given its sign at the end.
    // With Fixed 16 and heights 20, 20, 20, 30, 16, item 5 from top 2 is 3 * 16 = 48, plus
    // corrections 4, 14 and 0, so 66; item 2 from top 5 is -66.
    const Integer From = std::min(Index, Top), To = std::max(Index, Top);
    Int64 Y = (Int64(To) - From) * Fixed;
    // The measured items between them take their own heights.
    const Int64 Last = std::min<Int64>(To, Int64(Measured.size()));
    // Starts at 0 at the lowest because a negative index has no measured height; such rows keep
    // the Fixed height already counted.
    for (Int64 I = std::max(From, 0); I < Last; ++I) Y += Measured[size_t(I)] - Fixed;
    return Index >= Top ? Y : -Y;
  }
  /// The rectangle of item Index, Width wide, held to the Integer range.
  TRect Rect(Integer Index, Integer Top, Integer Width) const {
    // The bottom is worked out in 64 bits as well, before either edge is narrowed, so adding the
    // height cannot overflow.
    const Int64 Y = TopOf(Index, Top);
    return {0, Held(Y), Width, Held(Y + Height(Index))};
  }
  // Saturates instead of wrapping: a row far below the window stays far below and does not turn up
  // at a negative position.
  static Integer Held(Int64 V) {
    return Integer(std::clamp<Int64>(V, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
  }
  /// The item at Y (not above item Top); Count below the last one.
  Integer At(Integer Y, Integer Top, Integer Count) const {
    // With equal rows this is a division: top 3, height 16 and Y 40 give 3 + 2 = 5. Count is not
    // applied here, so the result can lie beyond the last item and callers compare it with Count
    // themselves.
    if (Measured.empty()) return Top + Y / std::max(Fixed, 1);
    Integer I = Top;
    for (; I < Count && Y >= Height(I); ++I) Y -= Height(I);
    return I;
  }
  /// How many items from Top fit whole in Space: at least one.
  Integer Fitting(Integer Top, Integer Count, Integer Space) const {
    // The lower bound of one keeps a page from being empty when the window is lower than a row,
    // and the inner one avoids dividing by zero.
    if (Measured.empty()) return std::max(1, Space / std::max(Fixed, 1));
    Integer N = 0;
    // A row cut off at the bottom is not counted: three rows of 30 in a space of 70 leave 40, then
    // 10, then -20, so two fit.
    for (Integer I = Top; I < Count && (Space -= Height(I)) >= 0; ++I) ++N;
    return std::max(N, 1);
  }
  /// The top item that brings item Index whole into Space with the least scrolling.
  Integer Showing(Integer Index, Integer Top, Integer Space) const {
    // The 0 passed as Count does not matter, as Fitting looks at it only when there are measured
    // heights.
    if (Measured.empty()) return ScrollToShow(Index, Top, Fitting(Top, 0, Space));
    if (Index < Top) return Index;
    // Y is the bottom edge of the wanted row, and each row dropped from the top raises it. With
    // rows of 30 in a space of 70, item 3 from top 0 ends at 120, then 90, then 60, so the top
    // becomes 2. Stopping at Index itself lets a row higher than the space start at the upper
    // edge.
    for (Int64 Y = TopOf(Index, Top) + Height(Index); Top < Index && Y > Space; ++Top) Y -= Height(Top);
    return Top;
  }
};

/// Asks Measure the height of item Index (Fixed to start with); the list's Count may change meanwhile.
template <class TMeasure>
void MeasureInto(std::vector<Integer>& Heights, Integer Index, Integer Fixed, TMeasure Measure) {
  Integer H = Fixed;
  Measure(Index, H);
  // The index is checked only after the callback, since a handler may have removed items. The
  // clamp to 1..255 keeps every stored height positive, so walking the rows always makes progress.
  if (Index >= 0 && size_t(Index) < Heights.size()) Heights[size_t(Index)] = std::clamp(H, 1, cMaxItemHeight);
}

}  // namespace

// ---- TCustomListBox

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TCustomMultiSelectListControl(AOwner),
      FItems(std::make_unique<TControlStrings>()),
      FCanvas(std::make_unique<TControlCanvas>()) {
  FControlStyle = {csSetCaption, csDoubleClicks, csOpaque};
  FWidth = 121;
  FHeight = 97;
  FTabStop = true;
  FParentColor = false;
  FColor = clWindow;
  FBrush->SetColor(clWindow);
  FClickFocus = true;
  FItemHeight = 16;
  FCanvas->SetControl(this);
  // These callbacks are how the control learns of changes made directly through Items. They
  // capture this, so the destructor has to clear them.
  FItems->OnInserted = [this](Integer I) { ItemInserted(I); };
  FItems->OnDeleted = [this](Integer I) { ItemDeleted(I); };
  FItems->OnReset = [this] { ItemsReset(); };
}

TCustomListBox::~TCustomListBox() {
  // The callbacks go first, so nothing the string list does while it is being freed can reach a
  // list box that is already half destroyed.
  FItems->OnInserted = nullptr;
  FItems->OnDeleted = nullptr;
  FItems->OnReset = nullptr;
  FCanvas->FreeHandle();
}

TCanvas* TCustomListBox::Canvas() const { return FCanvas.get(); }
TStrings* TCustomListBox::Items() const { return FItems.get(); }
void TCustomListBox::SetItems(TStrings* Value) { FItems->Assign(Value); }
Integer TCustomListBox::GetCount() const { return FItems->Count(); }

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd() {
  TWinControl::CreateWnd();
  // UpdateScrollBar does nothing without a window, so items added earlier get their scroll range
  // here.
  UpdateScrollBar();
}

void TCustomListBox::DestroyWnd() {
  // The canvas gives up its handle while the window still exists.
  FCanvas->FreeHandle();
  TWinControl::DestroyWnd();
}

void TCustomListBox::Loaded() {
  TWinControl::Loaded();
  // Resizing keeps the flags already set and only adds unselected entries for items that have
  // none.
  FSelected.resize(size_t(Count()), false);
  // The items were read before their OnMeasureItem.
  MeasureItems();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border is an extended window style that CreateParams supplies, so a new value takes effect
  // through a new window.
  RecreateWnd();
}

void TCustomListBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  FItems->SetSorted(Value);
  // Sorting moves items to other positions, so the selection flags and heights kept by position
  // are built anew.
  ItemsReset();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // The heights come first: the scroll bar's page size is worked out from them.
  MeasureItems();
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  std::fill(FSelected.begin(), FSelected.end(), false);
  Invalidate();
}

// A standard list follows its font and ignores the stored height, which counts only in the other
// styles.
Integer TCustomListBox::ItemHeight() const { return FStyle == lbStandard ? FontHeight(FFont.get()) : FItemHeight; }

void TCustomListBox::SetItemHeight(Integer Value) {
  // Zero and negative heights are refused without an error and the old height stays.
  if (Value <= 0 || FItemHeight == Value) return;
  FItemHeight = Value;
  MeasureItems();
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::MeasureItemAt(Integer Index) {
  MeasureInto(FItemHeights, Index, ItemHeight(), [this](Integer I, Integer& H) { MeasureItem(I, H); });
}

void TCustomListBox::MeasureItems() {
  // Only the variable style has entries here. Elsewhere the vector is left empty, which is the
  // sign for MaxTopIndex, MakeVisible and TItemRows to use the equal-height arithmetic.
  FItemHeights.assign(FStyle == lbOwnerDrawVariable ? size_t(Count()) : 0, ItemHeight());
  // The size is read again on each turn because a measuring handler may add or remove items and so
  // change the vector.
  for (Integer I = 0; I < Integer(FItemHeights.size()); ++I) MeasureItemAt(I);
}

Integer TCustomListBox::VisibleCount() {
  // Without a window there is no client area to measure; one is the least page the callers can
  // work with.
  if (!FHandle) return 1;
  return TItemRows{FItemHeights, ItemHeight()}.Fitting(FTopIndex, Count(), ClientRect().Height());
}

Integer TCustomListBox::MaxTopIndex() {
  // With 10 items and 4 visible the last useful top is 6; a list that fits whole gives 0.
  if (FItemHeights.empty()) return std::max(0, Count() - VisibleCount());
  const TItemRows Rows{FItemHeights, ItemHeight()};
  // Walks up from the end for as long as whole rows fit. Heights 20, 20, 50, 30 in a space of 90
  // leave 60, then 10, then -10, so the top is 2. The final clamp allows the last item as top even
  // when it alone is higher than the space.
  Integer Top = Count(), Space = ClientRect().Height();
  while (Top > 0 && (Space -= Rows.Height(Top - 1)) >= 0) --Top;
  return std::clamp(Top, 0, std::max(0, Count() - 1));
}

void TCustomListBox::SetTopIndex(Integer Value) {
  // Callers may pass values past either end; scrolling by wheel and by key relies on this clamp.
  Value = std::clamp(Value, 0, MaxTopIndex());
  if (Value == FTopIndex) return;
  FTopIndex = Value;
  // The thumb is moved only when there is a window; the index itself is kept either way.
  if (FHandle) SetScrollPos(FHandle, SB_VERT, FTopIndex, true);
  Invalidate();
}

void TCustomListBox::UpdateScrollBar() {
  if (!FHandle) return;
  // The range ends at the last index and the page is the number of visible items, so the thumb's
  // travel ends where the last page begins.
  SetScrollBar(FHandle, SB_VERT, std::max(0, Count() - 1), VisibleCount(), FTopIndex);
  // Deleting items or enlarging the window lowers the highest allowed top, so the current one is
  // pulled back into range.
  FTopIndex = std::clamp(FTopIndex, 0, MaxTopIndex());
}

void TCustomListBox::MakeVisible(Integer Index) {
  if (Index < 0) return;
  // The variable style works in pixels because the number of rows that fit depends on which rows
  // are showing.
  Integer Top = FItemHeights.empty()
                    ? ScrollToShow(Index, FTopIndex, VisibleCount())
                    : TItemRows{FItemHeights, ItemHeight()}.Showing(Index, FTopIndex, ClientRect().Height());
  if (Top != FTopIndex) SetTopIndex(Top);
}

void TCustomListBox::SetItemIndex(Integer Value) {
  // An index outside the list means no selection and raises no error, unlike Selected and
  // SetSelected.
  if (Value < -1 || Value >= Count()) Value = -1;
  // In a multiple-selection list only the current item moves and the flags stay as they are. No
  // Click is raised on this path; that is left to changes made by the user.
  if (!FMultiSelect) std::fill(FSelected.begin(), FSelected.end(), false);
  FItemIndex = Value;
  if (Value >= 0 && !FMultiSelect) FSelected[size_t(Value)] = true;
  // The anchor is the fixed end of the next range picked with Shift.
  FAnchor = Value;
  MakeVisible(Value);
  Invalidate();
}

bool TCustomListBox::Selected(Integer Index) const {
  if (Index < 0 || Index >= Count()) TList::Error("List index out of bounds (%d)", Index);
  // A single-selection list answers from the item index alone; the flags decide only in multiple
  // selection.
  return FMultiSelect ? bool(FSelected[size_t(Index)]) : Index == FItemIndex;
}

void TCustomListBox::SetSelected(Integer Index, bool Value) {
  if (Index < 0 || Index >= Count()) TList::Error("List index out of bounds (%d)", Index);
  if (FMultiSelect) {
    FSelected[size_t(Index)] = Value;
  } else if (Value) {
    SetItemIndex(Index);
  } else if (Index == FItemIndex) {
    // Turning off an item that is not the current one changes nothing in a single-selection list.
    SetItemIndex(-1);
  }
  Invalidate();
}

Integer TCustomListBox::GetSelCount() const {
  // A single-selection list has no count to give and reports -1, not 0 or 1.
  if (!FMultiSelect) return -1;
  return Integer(std::count(FSelected.begin(), FSelected.end(), true));
}

void TCustomListBox::AddItem(const AnsiString& Item, TObject* AObject) { FItems->AddObject(Item, AObject); }

void TCustomListBox::Clear() { FItems->Clear(); }

void TCustomListBox::CopySelection(TCustomListControl* Destination) {
  if (!Destination) return;
  // The count is taken first: a list box copying into itself does not copy the copies.
  const Integer N = Count();
  for (Integer I = 0; I < N; ++I)
    if (Selected(I)) Destination->AddItem(FItems->Strings(I), FItems->Objects(I));
}

void TCustomListBox::ClearSelection() {
  if (FMultiSelect) std::fill(FSelected.begin(), FSelected.end(), false);
  else SetItemIndex(-1);
  Invalidate();
}

void TCustomListBox::SelectAll() {
  if (!FMultiSelect) return;
  std::fill(FSelected.begin(), FSelected.end(), true);
  Invalidate();
}

void TCustomListBox::DeleteSelected() {
  // Runs from the end down so that a deletion shifts only items already looked at. In a
  // single-selection list the first deletion sets the index to -1, after which nothing more
  // matches.
  for (Integer I = Count() - 1; I >= 0; --I)
    if (Selected(I)) FItems->Delete(I);
}

void TCustomListBox::ItemInserted(Integer Index) {
  // The position is held to the vector's size, so flags that lag behind the items are appended to
  // and not written past the end.
  FSelected.insert(FSelected.begin() + std::min<size_t>(size_t(Index), FSelected.size()), false);
  FItemData.insert(FItemData.begin() + std::min<size_t>(size_t(Index), FItemData.size()), 0);
  // The current item keeps its identity: with index 3, an insertion at 3 or before makes it 4,
  // while one at 5 leaves it at 3.
  if (FItemIndex >= Index) ++FItemIndex;
  if (FStyle == lbOwnerDrawVariable) {
    // The slot has to exist before measuring, as MeasureInto stores a height only for an index
    // already inside the vector.
    FItemHeights.insert(FItemHeights.begin() + std::min<size_t>(size_t(Index), FItemHeights.size()), ItemHeight());
    MeasureItemAt(Index);
  }
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::ItemDeleted(Integer Index) {
  // Each vector is checked on its own because their sizes can differ; the heights, for one, are
  // empty outside the variable style.
  if (size_t(Index) < FSelected.size()) FSelected.erase(FSelected.begin() + Index);
  if (size_t(Index) < FItemData.size()) FItemData.erase(FItemData.begin() + Index);
  if (size_t(Index) < FItemHeights.size()) FItemHeights.erase(FItemHeights.begin() + Index);
  // Deleting the current item leaves none selected, and its neighbour does not take over; a later
  // current item moves up by one.
  if (FItemIndex == Index) FItemIndex = -1;
  else if (FItemIndex > Index) --FItemIndex;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::ItemsReset() {
  // After a wholesale change the old flags say nothing about the new items, so they are cleared,
  // while the item data keeps its values by position.
  FSelected.assign(size_t(Count()), false);
  FItemData.resize(size_t(Count()), 0);
  if (FItemIndex >= Count()) FItemIndex = -1;
  // Only single selection can restore its flag, since the index alone tells which item was chosen.
  if (FItemIndex >= 0 && !FMultiSelect) FSelected[size_t(FItemIndex)] = true;
  MeasureItems();
  UpdateScrollBar();
  Invalidate();
}

Integer TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) {
  if (!ClientRect().Contains(Pos) && Existing) return -1;
  // With 5 rows of 16 from top 0, Y 90 gives row 5, which is no item: the answer is then -1 with
  // Existing, or Count, the place after the last item, without it.
  Integer I = TItemRows{FItemHeights, ItemHeight()}.At(Pos.Y, FTopIndex, Count());
  if (I < Count() && Pos.Y >= 0) return I;
  return Existing ? -1 : Count();
}

TRect TCustomListBox::ItemRect(Integer Index) {
  return TItemRows{FItemHeights, ItemHeight()}.Rect(Index, FTopIndex, ClientRect().Right);
}

void TCustomListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  // A handler assigned to a standard list is not called; in the other styles without a handler the
  // text is drawn as usual.
  if (OnDrawItem && FStyle != lbStandard) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  // Uses the brush colour PaintItems chose for this row, so selected and plain rows share the
  // code.
  FCanvas->FillRect(Rect);
  if (Index >= Count()) return;
  Rect.Left += 2;
  AnsiString S = FItems->Strings(Index);
  // A clear brush lets the text go over the background just filled without painting its own.
  FCanvas->Brush()->SetStyle(bsClear);
  FCanvas->TextRect(Rect, S, {tfSingleLine, tfVerticalCenter, tfNoPrefix});
}

void TCustomListBox::PaintItems(HDC DC) {
  // Ties the canvas to this device context for the length of the painting, so drawing handlers
  // that use Canvas reach the same surface.
  TCanvasPaintScope Scope(FCanvas.get(), DC);
  TRect C = ClientRect();
  Integer H = ItemHeight();
  // Stops at the first row that starts at or below the bottom edge, so a row only partly in view
  // is still drawn.
  for (Integer I = FTopIndex; I < Count() && ItemRect(I).Top < C.Bottom; ++I) {
    TOwnerDrawState State;
    bool Sel = Selected(I);
    if (Sel) State.Include(odSelected);
    if (!FEnabled) State.Include(odDisabled);
    if (I == FItemIndex && Focused()) State.Include(odFocused);
    // The font is copied afresh for each row; otherwise the highlight colour, or a handler's
    // change, would carry over to the next one.
    FCanvas->Font()->Assign(FFont.get());
    if (Sel) {
      FCanvas->Brush()->SetColor(clHighlight);
      FCanvas->Font()->SetColor(clHighlightText);
    } else {
      FCanvas->Brush()->SetColor(FColor);
      if (!FEnabled) FCanvas->Font()->SetColor(clGrayText);
    }
    TRect R = ItemRect(I);
    DrawItem(I, R, State);
    // Drawn after the item, so that the item's background does not cover it; owner-drawn rows get
    // it too.
    if (State.Contains(odFocused)) DrawFocusRect(DC, R);
  }
  // The top of the row after the last is the end of the used area. The rest is filled here because
  // background erasing is switched off.
  Integer Used = ItemRect(Count()).Top;
  if (Used < C.Bottom) {
    FCanvas->Brush()->SetColor(FColor);
    FCanvas->FillRect({0, std::max(Used, 0), C.Right, C.Bottom});
  }
  // An empty list has no row to carry the focus, so the place of the first one shows it.
  if (Count() == 0 && Focused()) DrawFocusRect(DC, {0, 0, C.Right, H});
}

// Claims the background is erased, which avoids flicker but obliges PaintItems to cover the whole
// client area.
void TCustomListBox::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TCustomListBox::WMPaint(TMessage& Message) {
  PAINTSTRUCT PS;
  // A device context passed in WParam belongs to the sender; only one obtained from BeginPaint is
  // given back with EndPaint.
  HDC DC = Message.WParam ? HDC(Message.WParam) : BeginPaint(FHandle, &PS);
  PaintItems(DC);
  if (!Message.WParam) EndPaint(FHandle, &PS);
}

// Asks a dialog to leave arrow keys and characters to the list and not use them for moving between
// controls.
void TCustomListBox::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TCustomListBox::MoveTo(Integer Index, TShiftState Shift, bool FromMouse) {
  if (Count() == 0) return;
  // Keys may overshoot by a step or a page, so the index is brought into range here. The empty
  // list has to be ruled out first, as the clamp would have no valid range.
  Index = std::clamp(Index, 0, Count() - 1);
  Integer Old = FItemIndex;
  // Kept to find out at the end whether anything really changed; pressing a key at the end of the
  // list then raises no Click.
  std::vector<bool> OldSel = FSelected;
  if (!FMultiSelect) {
    std::fill(FSelected.begin(), FSelected.end(), false);
    FSelected[size_t(Index)] = true;
    FAnchor = Index;
  } else if (FExtendedSelect && Shift.Contains(ssShift) && FAnchor >= 0) {
    // With anchor 2 and index 5, items 2 to 5 are selected; holding Ctrl as well adds them to the
    // earlier selection. The anchor stays put, so the next Shift step stretches or shrinks the
    // same range.
    if (!Shift.Contains(ssCtrl)) std::fill(FSelected.begin(), FSelected.end(), false);
    for (Integer I = std::min(FAnchor, Index); I <= std::max(FAnchor, Index); ++I) FSelected[size_t(I)] = true;
  } else if (FExtendedSelect && Shift.Contains(ssCtrl)) {
    // Ctrl with a click toggles the item, while Ctrl with a key only moves the current item and
    // leaves the flags alone.
    if (FromMouse) FSelected[size_t(Index)] = !FSelected[size_t(Index)];
    FAnchor = Index;
  } else if (FExtendedSelect || FromMouse) {
    // Extended selection keeps just the new item, while simple multiple selection toggles the one
    // clicked. A key in simple multiple selection reaches none of these branches and moves only
    // the current item.
    if (FExtendedSelect) std::fill(FSelected.begin(), FSelected.end(), false);
    FSelected[size_t(Index)] = FExtendedSelect ? true : !FSelected[size_t(Index)];
    FAnchor = Index;
  }
  FItemIndex = Index;
  MakeVisible(Index);
  Invalidate();
  // A change of the selection by the user is a click.
  if (Old != FItemIndex || OldSel != FSelected) Click();
}

void TCustomListBox::WMKeyDown(TMessage& Message) {
  if (DoKeyDown(Message)) return;
  TShiftState Shift = KeyDataToShiftState(Message.LParam);
  Integer I = FItemIndex;
  switch (Message.WParam) {
    // With no current item both arrows go to the first one. At the first item this asks for -1,
    // which MoveTo turns back into 0.
    case VK_UP: MoveTo(I < 0 ? 0 : I - 1, Shift, false); return;
    case VK_DOWN: MoveTo(I < 0 ? 0 : I + 1, Shift, false); return;
    case VK_HOME: MoveTo(0, Shift, false); return;
    case VK_END: MoveTo(Count() - 1, Shift, false); return;
    // A page is one less than the visible count, so one item stays in view as a landmark: with 5
    // visible, item 10 goes to 6.
    case VK_PRIOR: MoveTo(I - VisibleCount() + 1, Shift, false); return;
    case VK_NEXT: MoveTo(I + VisibleCount() - 1, Shift, false); return;
    case VK_SPACE:
      if (FMultiSelect && I >= 0) {
        // The toggle bypasses MoveTo, since the current item does not move, and so has to repaint
        // and raise Click itself.
        FSelected[size_t(I)] = !FSelected[size_t(I)];
        Invalidate();
        Click();
        return;
      }
      break;
    default: break;
  }
  DefaultHandler(&Message);
}

namespace {

/// The item that starts with what was typed: from the current one while the typing goes on,
/// from the next one for a first letter; -1 when none does.
Integer FindTyped(TStrings& Items, const AnsiString& Typed, Integer Current) {
  const Integer N = Items.Count();
  // A single typed byte starts after the current item, so a letter typed anew steps on to the next
  // match; longer text starts at the current item, which may still fit.
  const Integer Start = Typed.size() == 1 ? Current + 1 : std::max(Current, 0);
  for (Integer K = 0; K < N; ++K) {
    // The search wraps around: with 5 items and a start at 3 it tries 3, 4, 0, 1, 2. An empty list
    // never gets here, so there is no division by zero.
    const Integer I = (Start + K) % N;
    const AnsiString S = Items.Strings(I);
    // The length is checked first so that a short item cannot match a longer typed text; the
    // comparison ignores case.
    if (S.size() >= Typed.size() && AnsiSameText(S.substr(0, Typed.size()), Typed)) return I;
  }
  return -1;
}

}  // namespace

void TCustomListBox::SetScrollWidth(Integer Value) {
  FScrollWidth = std::max(Value, 0);
  Invalidate();
}

NativeInt TCustomListBox::ItemData(Integer Index) const {
  if (Index < 0 || size_t(Index) >= FItemData.size()) throw EListError("List index out of bounds (%d)", {Index});
  return FItemData[size_t(Index)];
}

void TCustomListBox::SetItemData(Integer Index, NativeInt Value) {
  if (Index < 0 || size_t(Index) >= FItemData.size()) throw EListError("List index out of bounds (%d)", {Index});
  FItemData[size_t(Index)] = Value;
}

void TCustomListBox::KeyPress(WideChar& Key) {
  // The key is passed by reference, so the inherited method runs first and any change it makes
  // counts below.
  TWinControl::KeyPress(Key);
  if (Key < 32 || Count() == 0) return;
  // Typing finds the next item that starts with what was typed lately.
  Int64 Now = UiNowMs();
  // A pause longer than the delay starts a new search text; without auto-complete every key does.
  if (!FAutoComplete || Now - FSearchTime > Int64(FAutoCompleteDelay)) FSearch.clear();
  // Renewed on each key, so the delay is measured between keystrokes and not from the first one.
  FSearchTime = Now;
  FSearch += FromCodePoints(std::u32string(1, char32_t(Key)));
  const Integer I = FindTyped(*FItems, FSearch, FItemIndex);
  if (I >= 0) MoveTo(I, {}, false);
}

void TCustomListBox::WMLButtonDown(TMessage& Message) {
  TWinControl::WMLButtonDown(Message);
  Integer I = ItemAtPos({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}, true);
  if (I >= 0) MoveTo(I, KeysToShiftState(Message.WParam), true);
  // Only a single-selection list follows the mouse while the button is held; with multiple
  // selection a drag would disturb the flags.
  FMouseSelecting = !FMultiSelect;
  // With the mouse captured, moves and the button's release arrive even when the pointer has left
  // the list.
  if (FHandle) SetCapture(FHandle);
}

void TCustomListBox::WMLButtonDblClk(TMessage& Message) {
  TControl::WMLButtonDblClk(Message);
  if (!FControlStyle.Contains(csClickEvents)) DblClick();
}

void TCustomListBox::WMMouseMove(TMessage& Message) {
  TControl::WMMouseMove(Message);
  // The button state is tested too, so a drag whose release went elsewhere does not go on
  // selecting.
  if (!FMouseSelecting || !(Message.WParam & MK_LBUTTON)) return;
  Integer I = ItemAtPos({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}, true);
  // Outside the client area ItemAtPos gives -1 and the last item stays selected; moves within one
  // item do nothing.
  if (I >= 0 && I != FItemIndex) MoveTo(I, {}, true);
}

void TCustomListBox::WMLButtonUp(TMessage& Message) {
  FMouseSelecting = false;
  if (FHandle && GetCapture() == FHandle) ReleaseCapture();
  TControl::WMLButtonUp(Message);
}

void TCustomListBox::WMVScroll(TMessage& Message) {
  Integer Top = FTopIndex;
  // The request works on a local copy of the top index, so the real one changes only through
  // SetTopIndex with its clamp and repaint.
  if (ScrollRequest(Message, Top, 1, VisibleCount(), Count())) SetTopIndex(Top);
}

void TCustomListBox::WMMouseWheel(TMessage& Message) {
  if (MouseWheelHandled(Message)) return;
  // The high word is read as signed: a positive value is a turn away from the user and scrolls up.
  // Each message moves three items, whatever the size of the turn.
  SetTopIndex(FTopIndex + (SmallInt(Message.WParamHi()) > 0 ? -3 : 3));
}

void TCustomListBox::WMSize(TMessage& Message) {
  TWinControl::WMSize(Message);
  // The height decides how many rows make a page and how far the list can scroll.
  UpdateScrollBar();
}

void TCustomListBox::WMSetFocus(TMessage& Message) {
  DefaultHandler(&Message);
  Invalidate();
}

void TCustomListBox::WMKillFocus(TMessage& Message) {
  DefaultHandler(&Message);
  Invalidate();
}

// ---- The combo box's drop-down list

/// The list window below a dropped-down combo box; it only paints, the combo box takes the input.
class TComboDropDown {
public:
  TComboDropDown(TCustomComboBox* Combo, TRect Screen) : FCombo(Combo), FBounds(Screen) {
    // A function-local static registers the window class once, on the first drop-down, and later
    // ones reuse it.
    static const bool Registered = [] {
      WNDCLASSEX C;
      C.style = CS_SAVEBITS;
      C.lpfnWndProc = Proc;
      C.lpszClassName = "ComboLBox";
      return RegisterClassEx(C) != 0;
    }();
    (void)Registered;
    // The no-activate style leaves the focus with the combo box, which closes its list when it
    // loses the focus. The window is created hidden.
    FWnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "ComboLBox", "", WS_POPUP | WS_BORDER,
                          Screen.Left, Screen.Top, Screen.Width(), Screen.Height(), 0, 0, 0, nullptr);
    {
      std::lock_guard<std::mutex> G(Lock());
      // The entry must be in the map before the window is shown, or its first paint would find no
      // owner. The lock is released by then, because showing the window can call Proc, which takes
      // the same lock.
      Map()[FWnd] = this;
    }
    SetWindowPos(FWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  }
  ~TComboDropDown() {
    {
      std::lock_guard<std::mutex> G(Lock());
      // Removed from the map before the window is destroyed, so a message sent during destruction
      // no longer finds this object.
      Map().erase(FWnd);
    }
    DestroyWindow(FWnd);
  }
  // The map holds this object's address and the destructor destroys the window, so a copy would
  // lead to a second destruction.
  TComboDropDown(const TComboDropDown&) = delete;
  TComboDropDown& operator=(const TComboDropDown&) = delete;

  HWND Wnd() const { return FWnd; }
  const TRect& Bounds() const { return FBounds; }

private:
  static std::mutex& Lock() {
    static std::mutex M;
    return M;
  }
  static std::map<HWND, TComboDropDown*>& Map() {
    static std::map<HWND, TComboDropDown*> M;
    return M;
  }
  static LRESULT Proc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
    if (Msg == WM_PAINT) {
      PAINTSTRUCT PS;
      HDC DC = BeginPaint(Wnd, &PS);
      TComboDropDown* D = nullptr;
      {
        // The lock covers only the lookup. Painting can run a drawing handler, which must not
        // happen under a lock that opening or closing another list also takes.
        std::lock_guard<std::mutex> G(Lock());
        auto It = Map().find(Wnd);
        if (It != Map().end()) D = It->second;
      }
      if (D) D->FCombo->PaintDropDown(DC);
      // Paired with BeginPaint even when no owner was found; an update region left unvalidated
      // would bring the paint message back again and again.
      EndPaint(Wnd, &PS);
      return 0;
    }
    // A click on the list must not activate its window and take the focus from the combo box.
    if (Msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    if (Msg == WM_ERASEBKGND) return 1;
    return DefWindowProc(Wnd, Msg, W, L);
  }

  TCustomComboBox* FCombo;
  // Screen coordinates of the whole window with its one-pixel border, which is why the inner width
  // and height are two less wherever they are used.
  TRect FBounds;
  HWND FWnd = 0;
};

// ---- TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TCustomCombo(AOwner),
      FItems(std::make_unique<TCustomComboBoxStrings>()),
      FBuffer(std::make_unique<TTextBuffer>()),
      FCanvas(std::make_unique<TControlCanvas>()) {
  FControlStyle = {csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight};
  FWidth = 145;
  FHeight = 21;
  FTabStop = true;
  FParentColor = false;
  FColor = clWindow;
  FBrush->SetColor(clWindow);
  FAutoSize = true;
  FClickFocus = true;
  FCanvas->SetControl(this);
  FItems->OnInserted = [this](Integer I) {
    // An insertion at or before the current item moves it down by one, so the index goes on naming
    // the same string.
    if (FItemIndex >= I) ++FItemIndex;
    ItemsChanged();
  };
  FItems->OnDeleted = [this](Integer I) {
    // When the current item is deleted the index becomes -1, but the buffer is not touched here,
    // so the text stays.
    if (FItemIndex == I) FItemIndex = -1;
    else if (FItemIndex > I) --FItemIndex;
    ItemsChanged();
  };
  FItems->OnReset = [this] {
    if (FItemIndex >= FItems->Count()) FItemIndex = -1;
    ItemsChanged();
  };
}

TCustomComboBox::~TCustomComboBox() {
  // The popup goes first, as its painting calls back into this object and needs the items and the
  // canvas.
  delete FDropDown;
  FDropDown = nullptr;
  FItems->OnInserted = nullptr;
  FItems->OnDeleted = nullptr;
  FItems->OnReset = nullptr;
  FCanvas->FreeHandle();
}

TCanvas* TCustomComboBox::Canvas() const { return FCanvas.get(); }
TStrings* TCustomComboBox::Items() const { return FItems.get(); }
void TCustomComboBox::SetItems(TStrings* Value) { FItems->Assign(Value); }
Integer TCustomComboBox::MaxLength() const { return FBuffer->MaxLength; }
void TCustomComboBox::SetMaxLength(Integer Value) { FBuffer->MaxLength = std::max(0, Value); }
Integer TCustomComboBox::SelStart() const { return FBuffer->SelStart(); }
Integer TCustomComboBox::SelLength() const { return FBuffer->SelLength(); }
AnsiString TCustomComboBox::SelText() const { return FromCodePoints(FBuffer->SelText()); }

void TCustomComboBox::SetSelText(const AnsiString& Value) {
  // Nothing is reported when the combo box is not editable or the buffer took no change.
  if (!Editable() || !FBuffer->Replace(ToCodePoints(Value))) return;
  // Freely entered text is no longer tied to an item, even if it happens to equal one.
  FItemIndex = -1;
  Invalidate();
  Change();
}

void TCustomComboBox::SetSelStart(Integer Value) {
  FBuffer->Select(Value, 0);
  Invalidate();
}

void TCustomComboBox::SetSelLength(Integer Value) {
  FBuffer->Select(FBuffer->SelStart(), Value);
  Invalidate();
}

void TCustomComboBox::SelectAll() {
  FBuffer->SelectAll();
  Invalidate();
}

void TCustomComboBox::Clear() {
  FItems->Clear();
  SetText("");
}

Integer TCustomComboBox::GetCount() const { return FItems->Count(); }

void TCustomComboBox::AddItem(const AnsiString& Item, TObject* AObject) { FItems->AddObject(Item, AObject); }

void TCustomComboBox::ClearSelection() { SetItemIndex(-1); }

void TCustomComboBox::CopySelection(TCustomListControl* Destination) {
  if (Destination && FItemIndex >= 0) Destination->AddItem(FItems->Strings(FItemIndex), FItems->Objects(FItemIndex));
}

void TCustomComboBox::DeleteSelected() {
  // Saved first, as SetItemIndex(-1) below overwrites the member.
  const Integer Index = FItemIndex;
  if (Index < 0) return;
  // A list-only combo box shows no text once its item is gone; an edit keeps what it shows.
  if (!Editable()) SetItemIndex(-1);
  FItems->Delete(Index);
}

void TCustomComboBox::ItemsChanged() {
  // The open list is a window of its own, so repainting the combo box alone would leave it showing
  // old items.
  if (FDropDown) InvalidateRect(FDropDown->Wnd(), nullptr, false);
  Invalidate();
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // A combo box that can no longer be edited shows only item texts, so text without an item is
  // dropped on the change of style.
  if (!Editable() && FItemIndex < 0) FBuffer->SetText(U"");
  Invalidate();
}

void TCustomComboBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  FItems->SetSorted(Value);
}

Integer TCustomComboBox::ItemHeight() const {
  // An owner-drawn list whose height was never set, and so is 0, uses 16; the other styles follow
  // the font.
  return FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable ? (FItemHeight ? FItemHeight : 16)
                                                                     : FontHeight(FFont.get());
}

void TCustomComboBox::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  AdjustSize();
}

bool TCustomComboBox::CanAutoSize(Integer&, Integer& NewHeight) {
  // Only the height follows the font: a font 13 pixels high gives 21, the height the constructor
  // starts with.
  NewHeight = FontHeight(FFont.get()) + 8;
  return true;
}

void TCustomComboBox::SetItemIndex(Integer Value) {
  // During loading the items may not be there yet, so the index is stored unchecked; testing it
  // against an empty list would turn it into -1. Loaded applies it later.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) {
    FItemIndex = Value;
    return;
  }
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  FItemIndex = Value;
  // The text follows the index, and no event is raised: setting the index from code is not a
  // choice by the user.
  FBuffer->SetText(Value >= 0 ? ToCodePoints(FItems->Strings(Value)) : U"");
  FBuffer->SelectAll();
  Invalidate();
}

void TCustomComboBox::Loaded() {
  TWinControl::Loaded();
  if (FItemIndex >= 0) SetItemIndex(FItemIndex);
}

void TCustomComboBox::Choose(Integer Index, bool) {
  if (Index < 0 || Index >= FItems->Count()) return;
  // Index and text are in place before Click and Select run, so handlers see the new choice. An
  // index outside the list is ignored and does not clear the selection.
  FItemIndex = Index;
  FBuffer->SetText(ToCodePoints(FItems->Strings(Index)));
  FBuffer->SelectAll();
  Invalidate();
  Click();
  Select();
}

void TCustomComboBox::Change() { OnChange(this); }

void TCustomComboBox::Select() {
  // OnChange is raised for a pick only when no OnSelect handler is assigned, so one pick does not
  // raise both.
  if (OnSelect) OnSelect(this);
  else Change();
}

void TCustomComboBox::DropDown() { OnDropDown(this); }
void TCustomComboBox::CloseUp() { OnCloseUp(this); }

TRect TCustomComboBox::DropDownItemRect(Integer Index) {
  return TItemRows{FDropHeights, ItemHeight()}.Rect(Index, FDropTop, FDropDown ? FDropDown->Bounds().Width() - 2 : FWidth);
}

void TCustomComboBox::SetDroppedDown(bool Value) {
  if (Value == DroppedDown()) return;
  if (Value) {
    // Runs before anything is measured or counted, because a handler often fills the list at this
    // moment.
    DropDown();
    // A variable style measures the items the list shows (as they are now, after OnDropDown).
    FDropHeights.assign(FStyle == csOwnerDrawVariable ? size_t(FItems->Count()) : 0, ItemHeight());
    for (Integer I = 0; I < Integer(FDropHeights.size()); ++I)
      MeasureInto(FDropHeights, I, ItemHeight(), [this](Integer J, Integer& H) { MeasureItem(J, H); });
    if (FDropDown) return;  // a handler dropped the list down meanwhile
    const TItemRows ItemRows{FDropHeights, ItemHeight()};
    // At least one row, so an empty list still opens, and at most DropDownCount: 20 items with a
    // count of 8 give 8 rows. The inner maximum keeps the clamp's bounds in order.
    Integer Rows = std::clamp(FItems->Count(), 1, std::max(FDropDownCount, 1));
    TPoint P = ClientToScreen({0, 0});
    TRect W;
    GetWindowRect(Handle(), &W);
    // The bottom of the last shown row, counted from item 0, is the height of all rows; 2 is added
    // for the border. Eight rows of 16 give 130.
    TRect R = Bounds(W.Left, W.Bottom, W.Width(), ItemRows.Rect(Rows - 1, 0, 0).Bottom + 2);
    // A list that would pass the bottom of the desktop is moved up until its lower edge meets the
    // top of the combo box.
    if (Screen && R.Bottom > Screen->DesktopRect().Bottom) R.Offset(0, W.Top - R.Bottom);
    (void)P;
    FHotItem = FItemIndex;
    // Puts the current item on the last row when it lies further down: item 10 of 20 with 8 rows
    // gives top 3, showing 3 to 10. Item 2 would give -5 and is held at 0.
    FDropTop = std::clamp(FItemIndex - Rows + 1, 0, std::max(0, FItems->Count() - Rows));
    if (FItemIndex >= 0 && FItemIndex < FDropTop) FDropTop = FItemIndex;
    // The row arithmetic above assumes equal heights, so for measured ones the top is found again
    // in pixels.
    if (!FDropHeights.empty()) FDropTop = ItemRows.Showing(std::max(FItemIndex, 0), 0, R.Height() - 2);
    // Created last, since painting the popup reads the hot item, the top and the heights set
    // above.
    FDropDown = new TComboDropDown(this, R);
    // The popup handles no mouse input; capture brings the messages to WndProc of the combo box,
    // even from over other windows.
    SetCapture(FHandle);
  } else {
    // Closed before its window goes: the focus that leaves with it closes nothing twice.
    delete std::exchange(FDropDown, nullptr);
    FDropHeights.clear();
    if (FHandle && GetCapture() == FHandle) ReleaseCapture();
    CloseUp();
  }
  Invalidate();
}

void TCustomComboBox::PaintDropDown(HDC DC) {
  TCanvasPaintScope Scope(FCanvas.get(), DC);
  TRect C(0, 0, FDropDown ? FDropDown->Bounds().Width() - 2 : FWidth, FDropDown ? FDropDown->Bounds().Height() - 2 : 0);
  FCanvas->Brush()->SetColor(FColor);
  FCanvas->FillRect(C);
  for (Integer I = FDropTop; I < FItems->Count(); ++I) {
    TRect R = DropDownItemRect(I);
    // Rows below the lower edge are not drawn; the background was already filled for the whole
    // list.
    if (R.Top >= C.Bottom) break;
    TOwnerDrawState State;
    FCanvas->Font()->Assign(FFont.get());
    // The highlight follows the hot item, which the mouse and arrow keys move while the list is
    // open; FItemIndex changes only on a choice.
    if (I == FHotItem) {
      State.Include(odSelected);
      FCanvas->Brush()->SetColor(clHighlight);
      FCanvas->Font()->SetColor(clHighlightText);
    } else {
      FCanvas->Brush()->SetColor(FColor);
    }
    if (DrawsListItems()) {
      DrawListItem(I, R, State);
      continue;
    }
    FCanvas->FillRect(R);
    R.Left += 2;
    AnsiString S = FItems->Strings(I);
    FCanvas->Brush()->SetStyle(bsClear);
    FCanvas->TextRect(R, S, {tfSingleLine, tfVerticalCenter, tfNoPrefix});
  }
}

bool TCustomComboBox::DrawsListItems() const {
  // An owner-drawn style without a handler falls back to plain text, so DrawListItem is reached
  // here only with OnDrawItem assigned.
  return (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable) && OnDrawItem;
}

void TCustomComboBox::DrawListItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  OnDrawItem(this, Index, Rect, State);
}

TRect TCustomComboBox::ButtonRect() {
  TRect C = ClientRect();
  // The button is as wide as a system vertical scroll bar and as high as the client area.
  return {C.Right - GetSystemMetrics(SM_CXVSCROLL), C.Top, C.Right, C.Bottom};
}

void TCustomComboBox::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TCustomComboBox::PaintCombo(HDC DC) {
  TRect C = ClientRect();
  HBRUSH B = CreateSolidBrush(COLORREF(ColorToRGB(FEnabled ? FColor : clBtnFace)));
  FillRect(DC, C, B);
  DeleteObject(B);
  TRect Btn = ButtonRect();
  if (FStyle != csSimple)
    DrawFrameControl(DC, Btn, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (DroppedDown() ? DFCS_PUSHED : 0) | (FEnabled ? 0 : DFCS_INACTIVE));
  // The text area ends before the button, except in the simple style, which has none and uses the
  // full width.
  TRect T(C.Left + 1, C.Top + 1, (FStyle == csSimple ? C.Right : Btn.Left) - 1, C.Bottom - 1);
  // Restores the device context on leaving, so the clipping, font and colours set below do not
  // stay with a context the caller supplied.
  TDCSaver Saver(DC);
  IntersectClipRect(DC, T.Left, T.Top, T.Right, T.Bottom);
  SelectObject(DC, FFont->Handle());
  SetBkMode(DC, TRANSPARENT);
  AnsiString Text = FromCodePoints(FBuffer->Text);
  // Without an edit the whole field lights up while focused; with one only selected text does. An
  // open list shows the highlight instead.
  bool Highlight = Focused() && !DroppedDown() && (!Editable() || FBuffer->HasSelection());
  if (!Editable() && Highlight) {
    FillRect(DC, T, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(DC, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    SetTextColor(DC, COLORREF(ColorToRGB(FEnabled ? FFont->Color() : clGrayText)));
  }
  TRect TT = T;
  TT.Left += 1 + EditTextOffset();
  if (Editable() && Highlight && FBuffer->HasSelection()) {
    auto Rows = LayoutRows(DC, FBuffer->Text, false, false, 0);
    Integer X0 = TT.Left + XOfPos(Rows[0], FBuffer->SelStart());
    Integer X1 = TT.Left + XOfPos(Rows[0], FBuffer->SelStart() + FBuffer->SelLength());
    // The whole text is drawn in the normal colour first; the selected part is then filled and
    // drawn over it at the same offset.
    DrawText(DC, Text.c_str(), int(Text.size()), &TT, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    TRect Sel(X0, T.Top, X1, T.Bottom);
    FillRect(DC, Sel, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(DC, GetSysColor(COLOR_HIGHLIGHTTEXT));
    AnsiString Part = FromCodePoints(FBuffer->SelText());
    TRect PR(X0, T.Top, X1 + 2, T.Bottom);
    DrawText(DC, Part.c_str(), int(Part.size()), &PR, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  } else {
    DrawText(DC, Text.c_str(), int(Text.size()), &TT, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (!Editable() && Focused() && !DroppedDown()) DrawFocusRect(DC, T);
}

void TCustomComboBox::WMPaint(TMessage& Message) {
  PAINTSTRUCT PS;
  HDC DC = Message.WParam ? HDC(Message.WParam) : BeginPaint(FHandle, &PS);
  PaintCombo(DC);
  if (!Message.WParam) EndPaint(FHandle, &PS);
  // The caret is placed after painting, with a device context of its own, since the paint one may
  // already be released. The offset of 2 matches the text's left edge in PaintCombo, 1 for the
  // area and 1 inside it.
  if (Editable() && Focused()) {
    HDC C = GetDC(FHandle);
    SelectObject(C, FFont->Handle());
    auto Rows = LayoutRows(C, FBuffer->Text, false, false, 0);
    ReleaseDC(FHandle, C);
    ::qw::SetCaretPos(2 + EditTextOffset() + XOfPos(Rows[0], FBuffer->Caret), 2);
  }
}

void TCustomComboBox::DefaultHandler(void* Message) {
  auto& M = *static_cast<TMessage*>(Message);
  switch (M.Msg) {
    case WM_GETTEXT: M.Result = AnswerGetText(FromCodePoints(FBuffer->Text), M.WParam, M.LParam); return;
    // The length is that of the converted string, the form WM_GETTEXT hands out, and not the
    // number of code points in the buffer.
    case WM_GETTEXTLENGTH: M.Result = LRESULT(FromCodePoints(FBuffer->Text).size()); return;
    case WM_SETTEXT: {
      // A null pointer counts as empty text.
      AnsiString S = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
      if (!Editable()) {
        // A list-only combo box shows only its items' texts.
        Integer I = FItems->IndexOf(S);
        // Text that matches no item leaves the index at -1 and the field empty.
        FItemIndex = I;
        FBuffer->SetText(I >= 0 ? ToCodePoints(FItems->Strings(I)) : U"");
      } else {
        FBuffer->SetText(ToCodePoints(S));
        // An editable combo box keeps any text, and the index follows if an item has the same
        // text. No change event is raised here.
        FItemIndex = FItems->IndexOf(S);
      }
      Invalidate();
      M.Result = 1;
      return;
    }
    default: break;
  }
  TWinControl::DefaultHandler(Message);
}

void TCustomComboBox::WndProc(TMessage& Message) {
  // Works ahead of normal dispatch, so neither the mouse handlers nor their events run while the
  // list is open. The wheel is let through to its own handler.
  if (FDropDown && Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL) {
    // While the list is down the mouse belongs to it.
    TPoint P = ClientToScreen({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
    TRect L = FDropDown->Bounds();
    bool InList = L.Contains(P);
    // One pixel is taken off for the border: a point 40 below the list's top gives 39 / 16 = 2,
    // the third row shown.
    Integer Item = InList ? TItemRows{FDropHeights, ItemHeight()}.At(P.Y - L.Top - 1, FDropTop, FItems->Count()) : -1;
    // The row calculation may point past the last item, into the empty part of the list.
    if (Item >= FItems->Count()) Item = -1;
    switch (Message.Msg) {
      case WM_MOUSEMOVE:
        // Repaints only when the pointer enters another item, and keeps the last highlight while
        // it is outside.
        if (Item >= 0 && Item != FHotItem) {
          FHotItem = Item;
          InvalidateRect(FDropDown->Wnd(), nullptr, false);
        }
        return;
      case WM_LBUTTONUP:
        // A release that is not over an item leaves the list open; otherwise letting go of the
        // button after the opening click would close it at once.
        if (Item >= 0) {
          // Closed before the choice is made, so OnCloseUp comes before the events of Choose.
          SetDroppedDown(false);
          Choose(Item, true);
        }
        return;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // A press outside closes the list, and returning here keeps a press on the combo box's own
        // button from opening it again. A press inside waits for the release.
        if (!InList) SetDroppedDown(false);
        return;
      default: return;
    }
  }
  TWinControl::WndProc(Message);
}

void TCustomComboBox::WMGetDlgCode(TMessage& Message) {
  // While the list is open all keys are wanted, so that Return and Escape reach it and do not
  // operate the dialog.
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (DroppedDown() ? DLGC_WANTALLKEYS : 0);
}

void TCustomComboBox::WMKeyDown(TMessage& Message) {
  if (DoKeyDown(Message)) return;
  TShiftState Shift = KeyDataToShiftState(Message.LParam);
  Word Key = Word(Message.WParam);
  if ((Key == VK_DOWN && Shift.Contains(ssAlt)) || Key == VK_F4) {
    SetDroppedDown(!DroppedDown());
    return;
  }
  if (DroppedDown()) {
    switch (Key) {
      case VK_UP:
      case VK_DOWN: {
        // With no hot item both arrows land on the first one: Down gives -1 + 1 = 0, Up gives 0 -
        // 1 = -1, held at 0.
        Integer I = std::clamp((FHotItem < 0 ? (Key == VK_DOWN ? -1 : 0) : FHotItem) + (Key == VK_DOWN ? 1 : -1), 0,
                               FItems->Count() - 1);
        // Only the highlight moves; the item index and text wait for Return, and Escape leaves
        // them as they were.
        FHotItem = I;
        FDropTop = TItemRows{FDropHeights, ItemHeight()}.Showing(I, FDropTop, FDropDown->Bounds().Height() - 2);
        InvalidateRect(FDropDown->Wnd(), nullptr, false);
        return;
      }
      case VK_RETURN: {
        // Read before closing, because closing runs the OnCloseUp handler.
        Integer I = FHotItem;
        SetDroppedDown(false);
        // Confirming the item already chosen closes the list and raises no selection events.
        if (I >= 0 && I != FItemIndex) Choose(I, true);
        return;
      }
      case VK_ESCAPE: SetDroppedDown(false); return;
      default: break;
    }
  }
  Integer N = FItems->Count();
  switch (Key) {
    case VK_UP:
    case VK_LEFT:
      // Up always steps through the items, but Left does so only without an edit, where there is
      // no caret to move. The next case treats Down and Right alike.
      if (!Editable() || Key == VK_UP) {
        // No current item leads to item 0, and at item 0 the key is consumed without a choice or
        // an event.
        if (N && FItemIndex != 0) Choose(FItemIndex < 0 ? 0 : FItemIndex - 1, false);
        return;
      }
      break;
    case VK_DOWN:
    case VK_RIGHT:
      if (!Editable() || Key == VK_DOWN) {
        if (N && FItemIndex < N - 1) Choose(FItemIndex + 1, false);
        return;
      }
      break;
    case VK_HOME:
    case VK_END:
      if (!Editable()) {
        if (N) Choose(Key == VK_HOME ? 0 : N - 1, false);
        return;
      }
      break;
    default: break;
  }
  if (Editable()) {
    bool Ext = Shift.Contains(ssShift);
    TTextBuffer& B = *FBuffer;
    switch (Key) {
      case VK_LEFT: B.MoveTo(B.Caret - 1, Ext); break;
      case VK_RIGHT: B.MoveTo(B.Caret + 1, Ext); break;
      case VK_HOME: B.MoveTo(0, Ext); break;
      case VK_END: B.MoveTo(B.Length(), Ext); break;
      case VK_DELETE:
        if (B.DeleteForward()) {
          // The edited text no longer stands for an item.
          FItemIndex = -1;
          Change();
        }
        break;
      default: DefaultHandler(&Message); return;
    }
    Invalidate();
    return;
  }
  DefaultHandler(&Message);
}

void TCustomComboBox::WMChar(TMessage& Message) {
  if (DoKeyPress(Message)) return;
  WideChar Key = WideChar(Message.WParam);
  // Control characters such as Backspace do not open the list.
  if (Key >= 32 && FAutoDropDown && !DroppedDown() && FStyle != csSimple) SetDroppedDown(true);
  if (!Editable()) {
    // A list-only combo box selects the next item starting with what was typed lately (with
    // AutoComplete; else with the letter typed).
    if (Key < 32 || FItems->Count() == 0) return;
    // The same typing search as in the list box, but ending in Choose, so each match raises the
    // selection events.
    const Int64 Now = UiNowMs();
    if (!FAutoComplete || Now - FSearchTime > Int64(FAutoCompleteDelay)) FSearch.clear();
    FSearchTime = Now;
    FSearch += FromCodePoints(std::u32string(1, char32_t(Key)));
    const Integer I = FindTyped(*FItems, FSearch, FItemIndex);
    if (I < 0) return;
    Choose(I, false);
    if (FAutoCloseUp && DroppedDown()) SetDroppedDown(false);
    return;
  }
  bool Changed = false;
  if (Key == 8) Changed = FBuffer->Backspace();
  else if (Key >= 32) {
    char32_t C = Key;
    if (FCharCase != ecNormal) {
      AnsiString S = FromCodePoints(std::u32string(1, C));
      S = FCharCase == ecUpperCase ? AnsiUpperCase(S) : AnsiLowerCase(S);
      // The conversion works on strings, so the character goes there and back, and only the first
      // code point of the result is kept.
      C = ToCodePoints(S)[0];
    }
    // Typing goes through Replace, so it takes the place of selected text. A refused change
    // returns below without an event.
    Changed = FBuffer->Replace(std::u32string(1, C));
  }
  if (!Changed) return;
  FItemIndex = -1;
  Invalidate();
  Change();
}

void TCustomComboBox::WMLButtonDown(TMessage& Message) {
  TWinControl::WMLButtonDown(Message);
  TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  // Without an edit the whole field opens the list; with one, a click on the text must stay free
  // for editing.
  if (FStyle != csSimple && (ButtonRect().Contains(P) || !Editable())) SetDroppedDown(!DroppedDown());
}

void TCustomComboBox::WMSetFocus(TMessage& Message) {
  DefaultHandler(&Message);
  if (Editable()) {
    // The system has one caret per message queue, so it is made on gaining the focus and destroyed
    // on losing it. It is one pixel wide and as high as the font.
    CreateCaret(FHandle, 0, 1, FontHeight(FFont.get()));
    FBuffer->SelectAll();
    ShowCaret(FHandle);
  }
  Invalidate();
}

void TCustomComboBox::WMKillFocus(TMessage& Message) {
  DefaultHandler(&Message);
  if (Editable()) DestroyCaret();
  // The list cannot outlast the focus, since the combo box handles its keys.
  if (DroppedDown()) SetDroppedDown(false);
  Invalidate();
}

void TCustomComboBox::WMMouseWheel(TMessage& Message) {
  if (MouseWheelHandled(Message)) return;
  Integer N = FItems->Count();
  // With the list open the wheel neither scrolls it nor changes the choice.
  if (!N || DroppedDown()) return;
  // Turning away from the user goes to the previous item. From -1 a turn down gives 0, while a
  // turn up gives -2 and is ignored; there is no wrapping at the ends.
  Integer I = FItemIndex + (SmallInt(Message.WParamHi()) > 0 ? -1 : 1);
  if (I >= 0 && I < N) Choose(I, false);
}

void TCustomComboBox::CMCancelMode(TMessage&) {
  if (DroppedDown()) SetDroppedDown(false);
}

void TCustomComboBox::CMFontChanged(TMessage& Message) {
  InheritedMessage(TCustomComboBox::StaticClass(), &Message);
  // The automatic height comes from the font, so it is worked out again once the inherited
  // handling is done.
  AdjustSize();
  Invalidate();
}

}  // namespace qw
