// List views: columns and items, the four views (icons, small icons, list, report), selection
// by mouse and keys, check boxes, sorting, and the items' binary form in form streams.
#include <algorithm>

#include "base/Filer.h"
#include "base/Lifetime.h"
#include "base/ListLimits.h"
#include "base/Lists.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "ui/ComCtrls.h"
#include "ui/ControlProps.h"
#include "ui/CustomDraw.h"
#include "ui/Forms.h"
#include "platform/Gdi.h"
#include "ui/ItemEditor.h"
#include "ui/ItemViews.h"
#include "ui/Menus.h"
#include "platform/ScrollBars.h"
#include "ui/StreamData.h"
#include "ui/TextEditing.h"

namespace qw {

// Publishes the list view classes to the property system and implements a list view that does its
// own layout, painting, scrolling, selection and searching. Items hold their own state, ask the
// view before a change and tell it afterwards. The view turns an index into a rectangle through
// GridOf and ItemRect, and painting, mouse, keys and scrolling share that layout together with
// FTopIndex, the first line shown. In owner data mode the item list holds slots that OnData fills
// when asked. The view also refers to the focused, hot, edited and drop target items, and drops
// those references before such an item is freed.
QW_PUBLISHED(TListColumn, "ComCtrls",
             Property("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment).Default(taLeftJustify),
             Property("AutoSize", &TListColumn::AutoSize, &TListColumn::SetAutoSize).Default(false),
             Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption),
             Property("ImageIndex", &TListColumn::ImageIndex, &TListColumn::SetImageIndex).Default(-1),
             Property("MaxWidth", &TListColumn::MaxWidth, &TListColumn::SetMaxWidth).Default(0),
             Property("MinWidth", &TListColumn::MinWidth, &TListColumn::SetMinWidth).Default(0),
             Property("Width", &TListColumn::Width, &TListColumn::SetWidth).Default(50))
QW_CLASS_IMPL(TListColumns, "ComCtrls")
QW_CLASS_IMPL(TListItem, "ComCtrls")
QW_CLASS_IMPL(TListItems, "ComCtrls")
QW_PUBLISHED(TIconOptions, "ComCtrls",
             Property("Arrangement", &TIconOptions::Arrangement, &TIconOptions::SetArrangement).Default(iaTop),
             Property("AutoArrange", &TIconOptions::AutoArrange, &TIconOptions::SetAutoArrange).Default(false),
             Property("WrapText", &TIconOptions::WrapText, &TIconOptions::SetWrapText).Default(true))
QW_CLASS_IMPL(TWorkArea, "ComCtrls")
QW_CLASS_IMPL(TWorkAreas, "ComCtrls")
QW_CLASS_IMPL(TListViewActionLink, "ComCtrls")
QW_PUBLISHED(
    TCustomListView, "ComCtrls",
    Property("BorderStyle", &TCustomListView::BorderStyle, &TCustomListView::SetBorderStyle)
        .Default(bsSingle)
        .Unpublished(),
    Property("Checkboxes", &TCustomListView::Checkboxes, &TCustomListView::SetCheckboxes).Default(false).Unpublished(),
    Property("Columns", &TCustomListView::Columns, &TCustomListView::SetColumns).Unpublished(),
    Property("GridLines", &TCustomListView::GridLines, &TCustomListView::SetGridLines).Default(false).Unpublished(),
    Property("HideSelection", &TCustomListView::HideSelection, &TCustomListView::SetHideSelection)
        .Default(true)
        .Unpublished(),
    Property("Items", &TCustomListView::Items, &TCustomListView::SetItems).Unpublished(),
    Property("LargeImages", &TCustomListView::LargeImages, &TCustomListView::SetLargeImages).Unpublished(),
    Property("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect)
        .Default(false)
        .Unpublished(),
    Property("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly).Default(false).Unpublished(),
    Property("RowSelect", &TCustomListView::RowSelect, &TCustomListView::SetRowSelect).Default(false).Unpublished(),
    Property("ShowColumnHeaders", &TCustomListView::ShowColumnHeaders, &TCustomListView::SetShowColumnHeaders)
        .Default(true)
        .Unpublished(),
    Property("SmallImages", &TCustomListView::SmallImages, &TCustomListView::SetSmallImages).Unpublished(),
    Property("SortType", &TCustomListView::SortType, &TCustomListView::SetSortType).Default(stNone).Unpublished(),
    Property("ViewStyle", &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle).Default(vsIcon).Unpublished(),
    Property("FlatScrollBars", &TCustomListView::FlatScrollBars, &TCustomListView::SetFlatScrollBars)
        .Default(false)
        .Unpublished(),
    Property("FullDrag", &TCustomListView::FullDrag, &TCustomListView::SetFullDrag).Default(false).Unpublished(),
    Property("HotTrack", &TCustomListView::HotTrack, &TCustomListView::SetHotTrack).Default(false).Unpublished(),
    Property("HotTrackStyles", &TCustomListView::HotTrackStyles, &TCustomListView::SetHotTrackStyles).Unpublished(),
    Property("OwnerData", &TCustomListView::OwnerData, &TCustomListView::SetOwnerData).Default(false).Unpublished(),
    Property("OwnerDraw", &TCustomListView::OwnerDraw, &TCustomListView::SetOwnerDraw).Default(false).Unpublished(),
    Event("OnDrawItem", &TCustomListView::OnDrawItem).Unpublished(),
    Event("OnAdvancedCustomDraw", &TCustomListView::OnAdvancedCustomDraw).Unpublished(),
    Event("OnAdvancedCustomDrawItem", &TCustomListView::OnAdvancedCustomDrawItem).Unpublished(),
    Event("OnAdvancedCustomDrawSubItem", &TCustomListView::OnAdvancedCustomDrawSubItem).Unpublished(),
    Event("OnCustomDraw", &TCustomListView::OnCustomDraw).Unpublished(),
    Event("OnCustomDrawItem", &TCustomListView::OnCustomDrawItem).Unpublished(),
    Event("OnCustomDrawSubItem", &TCustomListView::OnCustomDrawSubItem).Unpublished(),
    Event("OnData", &TCustomListView::OnData).Unpublished(),
    Event("OnDataFind", &TCustomListView::OnDataFind).Unpublished(),
    Event("OnDataHint", &TCustomListView::OnDataHint).Unpublished(),
    Event("OnDataStateChange", &TCustomListView::OnDataStateChange).Unpublished(),
    Event("OnEdited", &TCustomListView::OnEdited).Unpublished(),
    Event("OnChange", &TCustomListView::OnChange).Unpublished(),
    Event("OnColumnClick", &TCustomListView::OnColumnClick).Unpublished(),
    Event("OnColumnRightClick", &TCustomListView::OnColumnRightClick).Unpublished(),
    Event("OnCompare", &TCustomListView::OnCompare).Unpublished(),
    Event("OnDeletion", &TCustomListView::OnDeletion).Unpublished(),
    Event("OnInsert", &TCustomListView::OnInsert).Unpublished(),
    Event("OnChanging", &TCustomListView::OnChanging).Unpublished(),
    Event("OnEditing", &TCustomListView::OnEditing).Unpublished(),
    Event("OnInfoTip", &TCustomListView::OnInfoTip).Unpublished(),
    Event("OnSelectItem", &TCustomListView::OnSelectItem).Unpublished(),
    Message(WM_GETDLGCODE, &TCustomListView::WMGetDlgCode), Message(WM_KEYDOWN, &TCustomListView::WMKeyDown),
    Message(WM_LBUTTONDOWN, &TCustomListView::WMLButtonDown), Message(WM_RBUTTONUP, &TCustomListView::WMRButtonUp),
    Message(WM_LBUTTONDBLCLK, &TCustomListView::WMLButtonDblClk), Message(WM_VSCROLL, &TCustomListView::WMVScroll),
    Message(WM_MOUSEWHEEL, &TCustomListView::WMMouseWheel), Message(WM_SIZE, &TCustomListView::WMSize),
    Message(WM_SETFOCUS, &TCustomListView::WMSetFocus), Message(WM_KILLFOCUS, &TCustomListView::WMKillFocus),
    Message(WM_CHAR, &TCustomListView::WMChar), Message(WM_MOUSEMOVE, &TCustomListView::WMMouseMove),
    Message(CM_MOUSELEAVE, &TCustomListView::CMMouseLeave))
QW_PUBLISHED(TListView, "ComCtrls", Property("Align"), Property("BorderStyle"), Property("Checkboxes"),
             Property("Color"), Property("Columns"), Property("FlatScrollBars"), Property("FullDrag"),
             Property("GridLines"), Property("HideSelection"), Property("HotTrack"), Property("HotTrackStyles"),
             Property("LargeImages"), Property("MultiSelect"), Property("OwnerData"), Property("OwnerDraw"),
             Property("ReadOnly"), Property("RowSelect"), Property("ShowColumnHeaders"), Property("SmallImages"),
             Property("SortType"), Property("ViewStyle"), QW_CONTROL_PROPS, Property("ParentColor").Default(false),
             QW_TAB_PROPS(true), Event("OnAdvancedCustomDraw"), Event("OnAdvancedCustomDrawItem"),
             Event("OnAdvancedCustomDrawSubItem"), Event("OnChange"), Event("OnChanging"), Event("OnColumnClick"),
             Event("OnColumnRightClick"), Event("OnCompare"), Event("OnCustomDraw"), Event("OnCustomDrawItem"),
             Event("OnCustomDrawSubItem"), Event("OnData"), Event("OnDataFind"), Event("OnDataHint"),
             Event("OnDataStateChange"), Event("OnDeletion"), Event("OnDrawItem"), Event("OnEdited"),
             Event("OnEditing"), Event("OnInfoTip"), Event("OnInsert"), Event("OnSelectItem"), QW_MOUSE_EVENTS,
             QW_KEY_EVENTS, Property("Items"))

namespace {

// Side of a check box in pixels. Layout, painting, hit testing and the caption editor reserve this
// plus a gap of 3 in front of the caption, so the gap has to stay the same in each of them.
constexpr Integer cCheckSize = 13;

}  // namespace

using namespace customdraw;
using namespace itemviews;
using namespace streamdata;

// ---- TListColumn

TListColumn::TListColumn(TCollection* Collection) : TCollectionItem(Collection) {}

// Copies the fields directly: the width limits are not applied again, and the collection is told
// of one change instead of one per field.
void TListColumn::Assign(TPersistent* Source) {
  if (auto* C = dynamic_cast<TListColumn*>(Source)) {
    FCaption = C->FCaption;
    FWidth = C->FWidth;
    FMinWidth = C->FMinWidth;
    FMaxWidth = C->FMaxWidth;
    FAlignment = C->FAlignment;
    FAutoSize = C->FAutoSize;
    FImageIndex = C->FImageIndex;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

void TListColumn::SetCaption(const AnsiString& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Changed(false);
}

// A limit of 0 means no limit. The maximum is applied last and wins if the two conflict: with a
// minimum of 80 and a maximum of 60, a width of 10 first becomes 80 and then 60. The comparison
// comes after the limits, so a value that ends at the current width causes no redraw.
void TListColumn::SetWidth(Integer Value) {
  if (FMinWidth > 0) Value = std::max(Value, FMinWidth);
  if (FMaxWidth > 0) Value = std::min(Value, FMaxWidth);
  if (FWidth == Value) return;
  FWidth = Value;
  Changed(false);
}

void TListColumn::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed(false);
}

void TListColumn::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  Changed(false);
}

void TListColumn::SetImageIndex(TImageIndex Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  Changed(false);
}

// A column without a caption falls back to the name the base class gives.
AnsiString TListColumn::GetDisplayName() { return FCaption.empty() ? TCollectionItem::GetDisplayName() : FCaption; }

// ---- TListColumns

TListColumns::TListColumns(TCustomListView* AOwner)
    : TCollection(TListColumn::StaticClass()), FOwner(AOwner, "The list view of these columns has been freed") {}

TPersistent* TListColumns::GetOwner() { return FOwner.Get(); }

// The column passed in is ignored, because a new width moves the columns to its right as well and
// the whole view has to be redrawn.
void TListColumns::Update(TCollectionItem*) {
  // Only a redraw: also run as a column leaves, after the list view may have been freed.
  if (TCustomListView* O = FOwner.Get()) {
    O->UpdateScrollBar();
    O->Invalidate();
  }
}

// ---- TListItem

TListItem::TListItem(TListItems* AOwner)
    : FOwner(AOwner, "The items of this list item have been freed"), FSubItems(std::make_unique<TStringList>()) {
  // Edits made directly in the sub-item strings reach the view through this handler. While OnData
  // fills the item the redraw is left out: painting asks for the item's data again, so each redraw
  // would lead to the next one.
  FSubItems->OnChange = [this](TObject*) {
    TCustomListView* V = ListView();
    if (V && !V->FFetching) V->Invalidate();
  };
}

TListItem::~TListItem() = default;

// The caption goes through its setter, so OnChanging can refuse it and a sorted view sorts again;
// the other fields are copied without events. FData is copied as a plain value, so both items then
// refer to the same data. Selection, cut state and a position set by hand stay as they are in the
// target.
void TListItem::Assign(TPersistent* Source) {
  if (auto* I = dynamic_cast<TListItem*>(Source)) {
    SetCaption(I->FCaption);
    FData = I->FData;
    FImageIndex = I->FImageIndex;
    FStateIndex = I->FStateIndex;
    FChecked = I->FChecked;
    FOverlayIndex = I->FOverlayIndex;
    FIndent = I->FIndent;
    FSubItemImages = I->FSubItemImages;
    FSubItems->Assign(I->FSubItems.get());
    return;
  }
  TPersistent::Assign(Source);
}

// Gives null for an item that belongs to no item list, so callers test the result before they use
// the view.
TCustomListView* TListItem::ListView() const { return FOwner ? FOwner->FOwner.Needed() : nullptr; }

// OnChanging is asked first and a refusal leaves the old caption. While OnData fills the item the
// text is just stored, since sorting, OnChange and a redraw would all work on an item that is only
// half filled.
void TListItem::SetCaption(const AnsiString& Value) {
  if (FCaption == Value) return;
  TCustomListView* V = ListView();
  if (V && !V->CanChange(this, ctText)) return;
  FCaption = Value;
  if (!V || V->FFetching) return;
  // Sorting comes before the notice, so an OnChange handler that asks for the item's index gets
  // its new place.
  if (V->FSortType == stText || V->FSortType == stBoth) V->AlphaSort();
  V->Change(this, ctText);
  V->Invalidate();
}

// Works like SetCaption but without sorting, as the image plays no part in the order of the
// captions.
void TListItem::SetImageIndex(TImageIndex Value) {
  if (FImageIndex == Value) return;
  TCustomListView* V = ListView();
  if (V && !V->CanChange(this, ctImage)) return;
  FImageIndex = Value;
  if (V && !V->FFetching) {
    V->Change(this, ctImage);
    V->Invalidate();
  }
}

void TListItem::SetStateIndex(Integer Value) {
  FStateIndex = Value;
  TCustomListView* V = ListView();
  if (V && !V->FFetching) V->Invalidate();
}

// Asks OnChanging before anything is touched, so a refusal leaves the previous selection in place
// as well.
void TListItem::SetSelected(bool Value) {
  if (FSelected == Value) return;
  TCustomListView* V = ListView();
  if (V && !V->CanChange(this, ctState)) return;
  if (V && Value && !V->FMultiSelect) {
    // One selected item at a time.
    for (TListItem* I : FOwner->FItems)
      if (I != this && I->FSelected) {
        // The flag is cleared directly, not through SetSelected, so the item that loses the
        // selection is not put to OnChanging and cannot hold on to it. Its change is still
        // reported, ahead of the report for the newly selected item.
        I->FSelected = false;
        V->SelectionChanged(I, false);
      }
  }
  FSelected = Value;
  if (V) {
    V->SelectionChanged(this, Value);
    V->Invalidate();
  }
}

// Focus is not stored in the item: the view's single FFocused reference decides, so two items
// cannot both have it.
bool TListItem::Focused() const {
  TCustomListView* V = ListView();
  return V && V->FFocused == this;
}

// Taking the focus away has an effect only on the item that has it; on another item it does
// nothing.
void TListItem::SetFocused(bool Value) {
  TCustomListView* V = ListView();
  if (!V) return;
  if (Value) V->SetItemFocused(this);
  else if (V->FFocused == this) V->SetItemFocused(nullptr);
}

// A check change is reported with the same ctState as selection and cut, so handlers cannot tell
// these apart by the change kind alone.
void TListItem::SetChecked(bool Value) {
  if (FChecked == Value) return;
  TCustomListView* V = ListView();
  if (V && !V->CanChange(this, ctState)) return;
  FChecked = Value;
  if (V) {
    V->Change(this, ctState);
    V->Invalidate();
  }
}

// Searches the item list from the start, so the cost grows with the item's position. An item that
// has been taken out of the list gives -1, which is already the case when TListItems::Delete
// closes its editor.
Integer TListItem::Index() const { return FOwner->IndexOf(this); }
void TListItem::Delete() { FOwner->Delete(Index()); }

void TListItem::MakeVisible(bool) {
  if (TCustomListView* V = ListView()) V->MakeItemVisible(Index());
}

bool TListItem::EditCaption() {
  TCustomListView* V = ListView();
  return V && V->BeginEdit(this);
}

// Ends the edit without taking the text, and only if this very item is being edited.
void TListItem::CancelEdit() {
  TCustomListView* V = ListView();
  if (V && V->FEditItem == this) V->FinishEdit(false);
}

TPoint TListItem::Position() const { return DisplayRect().TopLeft(); }

void TListItem::SetPosition(TPoint Value) {
  TCustomListView* V = ListView();
  // Only the icon views place items freely; the list and report views keep their order.
  if (!V || (V->FViewStyle != vsIcon && V->FViewStyle != vsSmallIcon)) return;
  // Value is relative to the visible area, while FPosition is kept relative to the unscrolled
  // content, so the scrolled distance is added here and ItemRect takes it off again. With
  // FTopIndex 2 and cells 64 high, a Y of 20 is stored as 148 and shown at 148 - 128 = 20.
  const TPoint Origin = V->ViewOrigin();
  FPosition = TPoint(Value.X + Origin.X, Value.Y + Origin.Y);
  V->ItemsChanged();
}

// The rectangle is in client coordinates and moves as the view scrolls. Without a view it is
// empty.
TRect TListItem::DisplayRect() const {
  TCustomListView* V = ListView();
  return V ? V->ItemRect(Index()) : TRect();
}

// Decided by the top left corner alone, so an item that reaches across two areas belongs to the
// one in which it starts.
Integer TListItem::WorkArea() const {
  TCustomListView* V = ListView();
  return V ? V->WorkAreas()->AreaAt(DisplayRect().TopLeft()) : -1;
}

void TListItem::SetOverlayIndex(TImageIndex Value) {
  if (FOverlayIndex == Value) return;
  FOverlayIndex = Value;
  Update();
}

// Negative values are stored as 0. Painting multiplies the indent by the width of a small image,
// or by 16 pixels without an image list.
void TListItem::SetIndent(Integer Value) {
  if (FIndent == Value) return;
  FIndent = std::max(Value, 0);
  Update();
}

// The index must name an existing sub-item, but the image list may be shorter than the sub-items:
// a sub-item that was given no image answers -1 instead of raising an error.
Integer TListItem::SubItemImages(Integer Index) const {
  if (Index < 0 || Index >= FSubItems->Count()) TList::Error("List index out of bounds (%d)", Index);
  return size_t(Index) < FSubItemImages.size() ? FSubItemImages[size_t(Index)] : -1;
}

void TListItem::SetSubItemImages(Integer Index, Integer Value) {
  if (Index < 0 || Index >= FSubItems->Count()) TList::Error("List index out of bounds (%d)", Index);
  // Grows the list just far enough and fills the gap with -1. Setting index 3 on an empty list
  // gives -1, -1, -1 and then the value.
  if (size_t(Index) >= FSubItemImages.size()) FSubItemImages.resize(size_t(Index) + 1, -1);
  FSubItemImages[size_t(Index)] = Value;
  Update();
}

// A cut item is drawn in the grey text colour. Only its own rectangle is repainted, as nothing
// else depends on the flag.
void TListItem::SetCut(bool Value) {
  if (FCut == Value) return;
  TCustomListView* V = ListView();
  if (V && !V->CanChange(this, ctState)) return;
  FCut = Value;
  if (V) {
    V->Change(this, ctState);
    Update();
  }
}

bool TListItem::DropTarget() const {
  TCustomListView* V = ListView();
  return V && V->FDropTarget == this;
}

// Like the focus, the drop target is a single reference in the view. Clearing it here works only
// for the item that is the target.
void TListItem::SetDropTarget(bool Value) {
  TCustomListView* V = ListView();
  if (!V) return;
  if (Value) V->SetDropTarget(this);
  else if (V->FDropTarget == this) V->SetDropTarget(nullptr);
}

// Puts the item's own flags and the view's references together in one set, which GetNextItem
// compares with the states it is asked for.
TItemStates TListItem::States() const {
  TItemStates S;
  if (FCut) S.Include(isCut);
  if (DropTarget()) S.Include(isDropHilited);
  if (Focused()) S.Include(isFocused);
  if (FSelected) S.Include(isSelected);
  return S;
}

// Invalidates just this item. DisplayRect runs the full layout, so changes that can move items
// call the view's ItemsChanged instead.
void TListItem::Update() {
  TCustomListView* V = ListView();
  if (V && V->HandleAllocated()) {
    TRect R = DisplayRect();
    InvalidateRect(V->Handle(), &R, true);
  }
}

// ---- TIconOptions

void TIconOptions::Assign(TPersistent* Source) {
  // Copying the fields directly asks for one redraw, where the three setters could each ask for
  // their own.
  if (auto* O = dynamic_cast<TIconOptions*>(Source)) {
    FArrangement = O->FArrangement;
    FAutoArrange = O->FAutoArrange;
    FWrapText = O->FWrapText;
    if (FListView) FListView->Invalidate();
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent* TIconOptions::GetOwner() { return FListView.Get(); }

void TIconOptions::SetArrangement(TIconArrangement Value) {
  if (FArrangement == Value) return;
  FArrangement = Value;
  if (FListView) FListView->Invalidate();
}

void TIconOptions::SetAutoArrange(bool Value) {
  if (FAutoArrange == Value) return;
  FAutoArrange = Value;
  if (FListView) FListView->Invalidate();
}

void TIconOptions::SetWrapText(bool Value) {
  if (FWrapText == Value) return;
  FWrapText = Value;
  if (FListView) FListView->Invalidate();
}

// ---- TWorkArea, TWorkAreas

void TWorkArea::Assign(TPersistent* Source) {
  if (auto* A = dynamic_cast<TWorkArea*>(Source)) {
    FRect = A->FRect;
    FColor = A->FColor;
    FDisplayName = A->FDisplayName;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

void TWorkArea::SetRect(const TRect& Value) {
  FRect = Value;
  Changed(false);
}

void TWorkArea::SetColor(TColor Value) {
  FColor = Value;
  Changed(false);
}

void TWorkArea::SetDisplayName(const AnsiString& Value) {
  FDisplayName = Value;
  Changed(false);
}

AnsiString TWorkArea::GetDisplayName() {
  return FDisplayName.empty() ? TCollectionItem::GetDisplayName() : FDisplayName;
}

TWorkAreas::TWorkAreas(TCustomListView* AOwner) : TOwnedCollection(AOwner, TWorkArea::StaticClass()) {}

Integer TWorkAreas::AreaAt(TPoint P) const {
  // The right and bottom edges are outside, so a point on the border of two adjoining areas falls
  // in exactly one. If areas overlap, the one with the lowest index wins; -1 means none contains
  // the point.
  for (Integer I = 0; I < Count(); ++I) {
    const TRect& R = Items(I)->Rect();
    if (P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom) return I;
  }
  return -1;
}

void TWorkAreas::Update(TCollectionItem*) {
  // The cast relies on the constructor, which accepts nothing but a TCustomListView as owner.
  if (auto* V = static_cast<TCustomListView*>(GetOwner())) V->Invalidate();
}

// ---- TListItems

TListItems::TListItems(TCustomListView* AOwner) : FOwner(AOwner, "The list view of these items has been freed") {}

TListItems::~TListItems() {
  // Items are freed directly rather than through Delete, so no OnDeletion runs here and the view's
  // references to items are not adjusted.
  for (TListItem* I : FItems) delete I;
  FItems.clear();
}

void TListItems::Assign(TPersistent* Source) {
  if (Source == this) return;  // clearing first would lose what it copies
  if (auto* From = dynamic_cast<TListItems*>(Source)) {
    // Holds back the scroll bar update until the whole list is copied. Each copy still goes
    // through Add and the caption setter, with the events these raise.
    BeginUpdate();
    Clear();
    for (TListItem* I : From->FItems) Add()->Assign(I);
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

// In owner data mode each call has OnData fill the slot again, so nothing is cached between calls.
// Code that needs only the stored flags, such as the selection, reads FItems directly and avoids
// that cost.
TListItem* TListItems::Item(Integer Index) const {
  if (Index < 0 || Index >= Count()) TList::Error("List index out of bounds (%d)", Index);
  return FOwner && FOwner->FOwnerData ? FOwner->Fetch(Index) : FItems[size_t(Index)];
}

// Works in two ways: a list that keeps its items adds and deletes real ones with their events,
// while an owner data list just changes its number of slots, without OnInsert or OnDeletion. A
// negative count is taken as 0.
void TListItems::SetCount(Integer Value) {
  if (Value > MaxListSize) TList::Error("List count out of bounds (%d)", Value);
  Value = std::max(Value, 0);
  // A call that keeps the count passes even while handlers run; a real change is refused while the
  // view, the list or an item is guarded, because the caller further up still uses the items.
  if (Value != Count()) {
    RefuseWhileGuarded(FOwner, "change the item count of", false);
    RefuseWhileGuarded(this, "change the item count of", true, FOwner);
  }
  // The shrinking loop stops at a last item that is already being deleted. Delete returns at once
  // for such an item, so the count would not fall and the loop would not end.
  if (!FOwner || !FOwner->FOwnerData) {
    // A list that keeps its items grows by blank ones and loses its last ones.
    BeginUpdate();
    while (Count() > Value && !FItems.back()->Deleting()) Delete(Count() - 1);
    while (Count() < Value) Add();
    EndUpdate();
    return;
  }
  // The view's own slots, filled in by OnData whenever they are asked for.
  if (FOwner->FEditItem) FOwner->FinishEdit(false);
  // Each reference the view has to a slot is cleared before the slot is freed. The edit was ended
  // above for the same reason.
  while (Count() > Value && !FItems.back()->Deleting()) {
    TListItem* Item = FItems.back();
    if (FOwner->FFocused == Item) FOwner->FFocused = nullptr;
    if (FOwner->FDropTarget == Item) FOwner->FDropTarget = nullptr;
    if (FOwner->FHot == Item) FOwner->FHot = nullptr;
    FItems.pop_back();
    delete Item;
  }
  FItems.reserve(size_t(Value));
  // New slots come from CreateListItem, so a view class that overrides it has its own item type
  // here too. They stay blank until Item asks for them.
  while (Count() < Value) {
    TListItem* Item = FOwner->CreateListItem();
    Item->FOwner = this;
    FItems.push_back(Item);
  }
  // The anchor is an index, not a reference, so it has to be dropped when it points past the new
  // end.
  if (FOwner->FAnchor >= Value) FOwner->FAnchor = -1;
  Changed();
}

// Answers -1 for an item that is not in the list.
Integer TListItems::IndexOf(const TListItem* Value) const {
  auto It = std::find(FItems.begin(), FItems.end(), Value);
  return It == FItems.end() ? -1 : Integer(It - FItems.begin());
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(Integer Index) {
  // Inserting may move the array the items are kept in, so it is refused while the view is
  // guarded, for example during painting.
  RefuseWhileGuarded(FOwner, "add an item to", false);
  // An index out of range is moved to the nearest end instead of raising an error: -5 inserts at
  // the front, and a value above the count appends.
  Index = std::clamp(Index, 0, Count());
  TListItem* Item = FOwner ? FOwner->CreateListItem() : new TListItem(this);
  Item->FOwner = this;
  FItems.insert(FItems.begin() + Index, Item);
  if (FOwner) {
    // The anchor stays with its item: with the anchor at 3, an insertion at 1 moves it to 4. This
    // is done before the insert event, so the handler finds the index in order.
    if (FOwner->FAnchor >= Index) ++FOwner->FAnchor;
    // The item is already in its place when OnInsert runs, but still blank: caption and images are
    // set afterwards by whoever called Insert.
    FOwner->InsertItem(Item);
  }
  Changed();
  return Item;
}

// Marks the item, tells the owner, takes the item out of the list, clears the view's references
// and then frees it. The order matters: the handler still sees a complete item in the list, and
// after the item is freed nothing in the view refers to it.
void TListItems::Delete(Integer Index) {
  TListItem* Item = this->Item(Index);
  if (Item->FDeleting) return;  // a handler further up is being told of it
  TCustomListView* V = FOwner;
  RefuseWhileGuarded(V, "delete an item of", false);
  // A handler that was given this item goes on using it after its event, so the deletion is
  // refused until the guard is gone.
  RefuseWhileGuarded(Item, "delete an item of", true, V);
  // A view that is being destroyed sends no OnDeletion.
  bool Destroying = !V || V->ComponentState().Contains(csDestroying);
  // Set before the event, so that a handler which deletes the same item again returns at the top
  // instead of freeing it twice.
  Item->FDeleting = true;
  if (!Destroying) {
    V->Delete(Item);
    Index = IndexOf(Item);  // the handler may have changed the list
  }
  // The item leaves the list before the references are cleared, so whatever runs from here on no
  // longer finds it by index.
  FItems.erase(FItems.begin() + Index);
  if (V) {
    if (V->FEditItem == Item) V->FinishEdit(false);
    if (V->FHot == Item) V->FHot = nullptr;
    if (V->FFocused == Item) V->FFocused = nullptr;
    if (V->FDropTarget == Item) V->FDropTarget = nullptr;
    // An anchor on the deleted item is dropped and one behind it moves up with its item: with the
    // anchor at 5, deleting index 2 gives 4.
    if (V->FAnchor == Index) V->FAnchor = -1;
    else if (V->FAnchor > Index) --V->FAnchor;
  }
  delete Item;
  Changed();
}

// Goes from the last item to the first, so the remaining ones need not be moved. Each goes through
// Delete and raises OnDeletion; items already being deleted further up are left for that call to
// finish.
void TListItems::Clear() {
  RefuseWhileGuarded(FOwner, "clear the items of", false);
  RefuseWhileGuarded(this, "clear the items of", true, FOwner);
  BeginUpdate();
  while (TListItem* Item = LastNotDeleting(FItems)) Delete(IndexOf(Item));
  EndUpdate();
}

// Calls may be nested, and each needs its EndUpdate. Until the count is back at 0, changes to the
// list do not reach the view's scroll bar.
void TListItems::BeginUpdate() { ++FUpdateCount; }

void TListItems::EndUpdate() {
  if (--FUpdateCount == 0) Changed();
}

// The one way from the list to the view's layout: it updates the scroll bar and redraws, unless an
// update is still open.
void TListItems::Changed() {
  if (FUpdateCount == 0 && FOwner) FOwner->ItemsChanged();
}

void TListItems::WriteData(TStream* Stream) {
  // A header (the size of the whole, the count), then per item its image indexes, the number
  // of its sub-items, a data slot, its caption and its sub-items as short strings.
  TMemoryStream Body;
  // Reads the stored items directly, so writing does not call OnData.
  for (TListItem* I : FItems) {
    WriteLongInt(&Body, I->FImageIndex);
    WriteLongInt(&Body, I->FStateIndex);
    // The overlay slot gets a fixed -1 and the data slot below a fixed 0. ReadData reads past
    // both, so neither value is carried through a form stream.
    WriteLongInt(&Body, -1);
    WriteLongInt(&Body, I->FSubItems->Count());
    WriteLongInt(&Body, 0);
    WriteShortString(&Body, I->FCaption);
    for (Integer J = 0; J < I->FSubItems->Count(); ++J) WriteShortString(&Body, I->FSubItems->Strings(J));
  }
  // The body is collected in memory first because its size has to stand in front of it. The 8
  // counts the two integers of the header, which is also the smallest size ReadData accepts.
  WriteLongInt(Stream, 8 + Integer(Body.Size()));
  WriteLongInt(Stream, Count());
  Stream->WriteBuffer(Body.Memory(), Integer(Body.Size()));
}

// Replaces the present items. The fields have to be read in exactly the order in which WriteData
// writes them, as nothing in the data marks where one ends.
void TListItems::ReadData(TStream* Stream) {
  Integer Size = ReadLongInt(Stream);
  Integer N = ReadLongInt(Stream);
  if (Size < 8 || N < 0) throw EReadError("Invalid list view item data");
  BeginUpdate();
  Clear();
  for (Integer K = 0; K < N; ++K) {
    // Add raises OnInsert while the item is still blank. The fields are then set directly, so
    // loading asks no OnChanging, raises no OnChange and does not sort after each caption.
    TListItem* I = Add();
    I->FImageIndex = ReadLongInt(Stream);
    I->FStateIndex = ReadLongInt(Stream);
    ReadLongInt(Stream);  // overlay
    Integer Subs = ReadLongInt(Stream);
    ReadLongInt(Stream);  // data
    I->FCaption = ReadShortString(Stream);
    for (Integer J = 0; J < Subs; ++J) I->FSubItems->Add(ReadShortString(Stream));
  }
  EndUpdate();
}

void TListItems::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  // An empty list writes no Data entry at all.
  DefineBinaryData(Filer, "Data", this, &TListItems::ReadData, &TListItems::WriteData, !FItems.empty());
}

// ---- TCustomListView

TCustomListView::TCustomListView(TComponent* AOwner)
    : TCustomMultiSelectListControl(AOwner),
      FColumns(std::make_unique<TListColumns>(this)),
      FItems(std::make_unique<TListItems>(this)),
      FIconOptions(std::make_unique<TIconOptions>(this)),
      FWorkAreas(std::make_unique<TWorkAreas>(this)) {
  // Sets the style from scratch and leaves csClickEvents out, which is why WMLButtonDblClk raises
  // the double click itself. csOpaque fits Paint, which fills the whole client area.
  FControlStyle = {csCaptureMouse, csDoubleClicks, csOpaque, csReflector};
  FWidth = 250;
  FHeight = 150;
  FTabStop = true;
  FClickFocus = true;
  // Turned off before the colour is set, so the view keeps the window colour rather than its
  // parent's.
  FParentColor = false;
  FColor = clWindow;
  FBrush->SetColor(clWindow);
}

TClass TCustomListView::GetActionLinkClass() const { return TListViewActionLink::StaticClass(); }


TCustomListView::~TCustomListView() {
  // Marks the view first, so that ItemsChanged returns at once for changes made during the
  // teardown.
  Destroying();
  // Cuts the editor's way back into FinishEdit, which would work on items that are about to go.
  if (FEditor) FEditor->OnDone = nullptr;
  // The items go before the columns and while the view still exists, since their code may still
  // look at it.
  FItems.reset();
  FColumns.reset();
}

void TCustomListView::CreateParams(TCreateParams& Params) {
  TCustomMultiSelectListControl::CreateParams(Params);
  // The border is part of the window's creation style, so SetBorderStyle has to create the window
  // again.
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListView::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMultiSelectListControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // An image list that is being freed is let go here; layout and painting would otherwise go on
  // asking it for its size.
  if (AComponent == FSmallImages) SetSmallImages(nullptr);
  if (AComponent == FLargeImages) SetLargeImages(nullptr);
}

void TCustomListView::SetViewStyle(TViewStyle Value) {
  if (FViewStyle == Value) return;
  FViewStyle = Value;
  // FTopIndex counts lines, and a line holds a different number of items in each view, so the old
  // value has no meaning in the new one.
  FTopIndex = 0;
  ItemsChanged();
}

void TCustomListView::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  // In a single selection view at most one item may be selected, so the surplus ones are dropped
  // when multiple selection is turned off.
  if (!Value) {
    // Only the focused (or first) selected item stays selected.
    TListItem* Keep = FFocused && FFocused->FSelected ? FFocused : Selected();
    // Goes through SetSelected, so each item that loses its selection is put to OnChanging and
    // reported.
    for (TListItem* I : FItems->FItems)
      if (I != Keep && I->FSelected) I->SetSelected(false);
  }
  Invalidate();
}

void TCustomListView::SetRowSelect(bool Value) {
  FRowSelect = Value;
  Invalidate();
}

void TCustomListView::SetHideSelection(bool Value) {
  FHideSelection = Value;
  Invalidate();
}

// The header takes height from the rows, so the page and the scroll bar have to be worked out
// again, not just the picture.
void TCustomListView::SetShowColumnHeaders(bool Value) {
  FShowColumnHeaders = Value;
  ItemsChanged();
}

void TCustomListView::SetGridLines(bool Value) {
  FGridLines = Value;
  Invalidate();
}

void TCustomListView::SetCheckboxes(bool Value) {
  FCheckboxes = Value;
  Invalidate();
}

// The image size enters the row height and the cell width, so a new list means a new layout.
// SetLargeImages does the same for the icon view's cells.
void TCustomListView::SetSmallImages(TCustomImageList* Value) {
  if (!ReplaceReference(FSmallImages, Value)) return;
  ItemsChanged();
}

void TCustomListView::SetLargeImages(TCustomImageList* Value) {
  if (!ReplaceReference(FLargeImages, Value)) return;
  ItemsChanged();
}

void TCustomListView::SetSortType(TSortType Value) {
  if (FSortType == Value) return;
  FSortType = Value;
  // Sorts right away where the new type calls for it; whether a compare handler exists is passed
  // along, as it can decide that.
  if (KeepsSorted(Value, bool(OnCompare))) AlphaSort();
}

void TCustomListView::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

// In a single selection view the focused item is usually the selected one, which saves the search.
// In a multiple selection view the answer is the selected item with the lowest index.
TListItem* TCustomListView::Selected() const {
  if (FFocused && FFocused->FSelected && !FMultiSelect) return FFocused;
  for (TListItem* I : FItems->FItems)
    if (I->FSelected) return I;
  return nullptr;
}

// Leaves exactly the given item selected, or none for null. Null keeps the focus and the anchor
// where they are.
void TCustomListView::SetSelected(TListItem* Value) {
  for (TListItem* I : FItems->FItems)
    if (I != Value && I->FSelected) I->SetSelected(false);
  if (Value) {
    // The others are deselected above, each with its own event; the anchor is then set here so
    // that a following Shift click extends from this item.
    Value->SetSelected(true);
    SetItemFocused(Value);
    FAnchor = Value->Index();
  }
}

// Focus and selection are separate: this moves the focus and leaves the selected items alone.
void TCustomListView::SetItemFocused(TListItem* Value) {
  if (FFocused == Value) return;
  FFocused = Value;
  Invalidate();
}

Integer TCustomListView::ItemIndex() const {
  TListItem* S = Selected();
  return S ? S->Index() : -1;
}

// An index out of range, -1 included, clears the selection.
void TCustomListView::SetItemIndex(Integer Value) {
  SetSelected(Value >= 0 && Value < FItems->Count() ? FItems->Item(Value) : nullptr);
}

Integer TCustomListView::SelCount() const {
  Integer N = 0;
  for (TListItem* I : FItems->FItems)
    if (I->FSelected) ++N;
  return N;
}

// Raises the general OnChange first and then OnSelectItem, which also says whether the item was
// selected or deselected.
void TCustomListView::SelectionChanged(TListItem* Item, bool Selected) {
  Change(Item, ctState);
  OnSelectItem(this, Item, Selected);
}

// Puts the stored items in a new order. References such as the focus stay right because they name
// items, but indexes do not.
bool TCustomListView::AlphaSort() {
  SortItems(FItems->FItems, this, &OnCompare, [](const TListItem* I) -> const AnsiString& { return I->FCaption; });
  // The old anchor index may now stand for another item, so the anchor goes to the focused item,
  // or to none.
  FAnchor = FFocused ? FFocused->Index() : -1;
  Invalidate();
  return true;
}

// ---- Layout

Integer TCustomListView::RowHeight() {
  Canvas()->Font()->Assign(FFont.get());
  Integer H = Canvas()->TextHeight("Ag") + 3;
  if (FSmallImages && FViewStyle != vsIcon) H = std::max(H, FSmallImages->Height() + 1);
  if (FCheckboxes) H = std::max(H, cCheckSize + 2);
  return H;
}

// Height of the column header and start of the first row; 0 in the other views and when headers
// are off.
Integer TCustomListView::ItemsTop() { return FViewStyle == vsReport && FShowColumnHeaders ? RowHeight() + 4 : 0; }

namespace {

// The layout shared by painting, hit testing, keys and scrolling. PerLine is at least 1, so
// callers divide by it without a test.
struct TGrid {
  Integer CellW, CellH;
  Integer PerLine;  // cells in a row (or, for the list view, in a column)
  bool Columns;     // the list view fills columns top to bottom
};

}  // namespace

// Works the layout out afresh from the view's present state; nothing is kept between calls. The
// report view keeps the first values: one item per line, as wide as the client area.
static TGrid GridOf(TCustomListView* V, Integer RowH, Integer ClientW, Integer ClientH, Integer Top) {
  TGrid G{ClientW, RowH, 1, false};
  TCanvas* C = V->Canvas();
  // Measures all captions. In owner data mode Item has OnData fill each slot, so the small icon
  // and list views ask for all items each time the layout is needed; the icon and report views do
  // not come here.
  auto WidestCaption = [&] {
    Integer W = 0;
    for (Integer I = 0; I < V->Items()->Count(); ++I) W = std::max(W, C->TextWidth(V->Items()->Item(I)->Caption()));
    return W;
  };
  switch (V->ViewStyle()) {
    case vsReport: break;
    case vsIcon: {
      Integer ImgW = V->LargeImages() ? V->LargeImages()->Width() : 32;
      Integer ImgH = V->LargeImages() ? V->LargeImages()->Height() : 32;
      // Without an image list the cell is max(32 + 8, 75) = 75 wide, so a client area 250 wide
      // holds 3 cells in a row.
      G.CellW = std::max(ImgW + 8, 75);
      // Room for the image and two lines of text. RowHeight includes 3 pixels of padding, taken
      // off here: a row of 16 and an image of 32 give 32 + 6 + 2 * 13 = 64.
      G.CellH = ImgH + 6 + 2 * (RowH - 3);
      G.PerLine = std::max(1, ClientW / G.CellW);
      break;
    }
    case vsSmallIcon:
    case vsList: {
      Integer ImgW = V->SmallImages() ? V->SmallImages()->Width() + 2 : 0;
      // All cells are as wide as the widest caption needs, within 40 and 300. A caption of 60 with
      // images 16 wide gives 60 + 18 + 12 = 90, and check boxes add 16 more.
      G.CellW = std::min(std::max(WidestCaption() + ImgW + 12 + (V->Checkboxes() ? cCheckSize + 3 : 0), 40), 300);
      if (V->ViewStyle() == vsList) {
        G.Columns = true;
        // Only whole rows count, so no item is cut off at the bottom of a column.
        G.PerLine = std::max(1, (ClientH - Top) / RowH);
      } else {
        G.PerLine = std::max(1, ClientW / G.CellW);
      }
      break;
    }
  }
  return G;
}

// Gives the place of an item in client coordinates. Lines scrolled out at the top get rectangles
// above ItemsTop, which callers have to filter out. Index has to be a valid one. Each call runs
// the whole layout again, so a loop over all items repeats that work for each of them.
TRect TCustomListView::ItemRect(Integer Index) {
  TRect Client = ClientRect();
  Integer RowH = RowHeight();
  Integer Top = ItemsTop();
  TGrid G = GridOf(this, RowH, Client.Width(), Client.Height(), Top);
  if (G.Columns) {
    // Columns are filled from top to bottom: with 5 items per column, index 7 is in column 1, row
    // 2. The list view does not use FTopIndex.
    Integer Col = Index / G.PerLine, Row = Index % G.PerLine;
    return {Col * G.CellW, Top + Row * G.CellH, (Col + 1) * G.CellW, Top + (Row + 1) * G.CellH};
  }
  Integer Line = Index / G.PerLine - FTopIndex, Cell = Index % G.PerLine;
  if (FViewStyle == vsIcon || FViewStyle == vsSmallIcon) {
    // A position set by hand replaces the grid place. It is relative to the unscrolled content, so
    // the scrolled lines are taken off.
    if (const auto& P = FItems->FItems[size_t(Index)]->FPosition) {
      const Integer Y = P->Y - FTopIndex * G.CellH;
      return {P->X, Y, P->X + G.CellW, Y + G.CellH};
    }
  }
  if (FViewStyle == vsReport) {
    // A report row is as wide as its columns together, or as the client area when there are none.
    Integer W = 0;
    for (Integer I = 0; I < FColumns->Count(); ++I) W += FColumns->Items(I)->Width();
    if (FColumns->Count() == 0) W = Client.Width();
    return {0, Top + Line * RowH, std::max(W, FRowSelect ? 0 : W), Top + (Line + 1) * RowH};
  }
  return {Cell * G.CellW, Top + Line * G.CellH, (Cell + 1) * G.CellW, Top + (Line + 1) * G.CellH};
}

TListItem* TCustomListView::TopItem() {
  Integer I = FViewStyle == vsList ? 0 : FTopIndex;
  if (FViewStyle == vsIcon || FViewStyle == vsSmallIcon) {
    TRect Client = ClientRect();
    I = FTopIndex * GridOf(this, RowHeight(), Client.Width(), Client.Height(), ItemsTop()).PerLine;
  }
  return I < FItems->Count() ? FItems->Item(I) : nullptr;
}

TListItem* TCustomListView::GetItemAt(Integer X, Integer Y) {
  for (Integer I = 0; I < FItems->Count(); ++I) {
    TRect R = ItemRect(I);
    if (FViewStyle == vsReport && !FRowSelect) {
      // Only the first column's text and images take a click.
      Integer W = FColumns->Count() ? FColumns->Items(0)->Width() : R.Width();
      R.Right = R.Left + W;
    }
    // The second test keeps clicks in the column header from reaching rows that are scrolled up
    // behind it.
    if (R.Contains({X, Y}) && Y >= ItemsTop()) return FItems->Item(I);
  }
  return nullptr;
}

// To be called for changes that can alter the number of lines or their size. It does nothing
// during destruction, when the layout's parts may already be gone.
void TCustomListView::ItemsChanged() {
  if (ComponentState().Contains(csDestroying)) return;
  UpdateScrollBar();
  Invalidate();
}

// Also brings FTopIndex back into range, so removing items or enlarging the view cannot leave it
// scrolled past the end. Without a window there is nothing to set and FTopIndex stays as it is.
void TCustomListView::UpdateScrollBar() {
  if (!FHandle) return;
  TRect Client = ClientRect();
  Integer RowH = RowHeight();
  Integer Top = ItemsTop();
  TGrid G = GridOf(this, RowH, Client.Width(), Client.Height(), Top);
  Integer Lines = 0, Page = 1;
  if (!G.Columns) {
    // Rounds up so that a last, partly filled line counts: 10 items at 3 per line make 4 lines.
    // The list view keeps 0 lines, so its FTopIndex becomes 0.
    Lines = (FItems->Count() + G.PerLine - 1) / G.PerLine;
    Page = std::max(1, (Client.Height() - Top) / std::max(G.CellH, 1));
  }
  // The last page is the furthest position: with 4 lines and a page of 2, FTopIndex can be at most
  // 2.
  FTopIndex = std::clamp(FTopIndex, 0, std::max(0, Lines - Page));
  SetScrollBar(FHandle, SB_VERT, std::max(0, Lines - 1), Page, FTopIndex);
}

// Scrolls by whole lines and only if the item's line is outside the page. The list view is left
// out because it does not scroll.
void TCustomListView::MakeItemVisible(Integer Index) {
  if (Index < 0 || Index >= FItems->Count() || FViewStyle == vsList) return;
  TRect Client = ClientRect();
  Integer Top = ItemsTop();
  TGrid G = GridOf(this, RowHeight(), Client.Width(), Client.Height(), Top);
  Integer Line = Index / G.PerLine;
  // Without a window the page counts as 1 << 20 lines, so a shorter list is taken to fit and does
  // not scroll.
  Integer Page = FHandle ? std::max(1, (Client.Height() - Top) / std::max(G.CellH, 1)) : 1 << 20;
  Integer NewTop = ScrollToShow(Line, FTopIndex, Page);
  if (NewTop != FTopIndex) {
    FTopIndex = NewTop;
    UpdateScrollBar();
    Invalidate();
  }
}

// ---- Painting

void TCustomListView::Paint() {
  // The items in view are kept while they are drawn: draw handlers change none of them.
  TGuardScope Guard(this, "the view is being painted");
  // The order is background, headers, the clip below them, the custom draw of the whole view, the
  // items and last the grid lines. Handlers can leave font and brush changed, so these are set
  // again before each use.
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  TRect Client = ClientRect();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FColor);
  C->FillRect(Client);
  C->Font()->Assign(FFont.get());
  Integer RowH = RowHeight();
  Integer Top = ItemsTop();
  bool Focus = Focused();
  // Column headers.
  if (FViewStyle == vsReport && FShowColumnHeaders) {
    Integer X = 0;
    for (Integer I = 0; I < FColumns->Count(); ++I) {
      TListColumn* Col = FColumns->Items(I);
      TRect R(X, 0, X + Col->Width(), Top);
      C->Brush()->SetColor(clBtnFace);
      C->FillRect(R);
      TRect E = R;
      DrawEdge(DC, E, EDGE_RAISED, BF_RECT);
      TRect T(R.Left + 6, R.Top, R.Right - 6, R.Bottom);
      C->Brush()->SetStyle(bsClear);
      C->Font()->SetColor(clBtnText);
      TTextFormat F{tfSingleLine, tfVerticalCenter, tfEndEllipsis, tfNoPrefix};
      if (Col->Alignment() == taRightJustify) F.Include(tfRight);
      else if (Col->Alignment() == taCenter) F.Include(tfCenter);
      AnsiString S = Col->Caption();
      C->TextRect(T, S, F);
      C->Brush()->SetStyle(bsSolid);
      X += Col->Width();
    }
    // Fills the header strip to the right of the last column, so it reaches the edge of the view.
    if (X < Client.Right) {
      TRect R(X, 0, Client.Right, Top);
      C->Brush()->SetColor(clBtnFace);
      C->FillRect(R);
      DrawEdge(DC, R, EDGE_RAISED, BF_RECT);
    }
    // From here on drawing is clipped below the header, so neither items nor draw handlers can
    // paint over it.
    IntersectClipRect(DC, 0, Top, Client.Right, Client.Bottom);
  }
  // A handler that turns the default drawing off ends the painting here, including its own later
  // stages. Background and headers are already drawn.
  if (IsCustomDrawn(dtControl, cdPrePaint) && !CustomDraw(Client, cdPrePaint)) return;
  auto Shown = [&](const TRect& R) { return !(R.Bottom <= Top || R.Top >= Client.Bottom || R.Left >= Client.Right); };
  if (FOwnerData) {
    // Tell the owner which items are about to be asked for.
    Integer First = -1, Last = -1;
    for (Integer Index = 0; Index < FItems->Count(); ++Index)
      if (Shown(ItemRect(Index))) {
        if (First < 0) First = Index;
        Last = Index;
      }
    // One hint covers the whole range from the first to the last visible item, before the loop
    // below asks for them one by one.
    if (First >= 0) OwnerDataHint(First, Last);
  }
  const bool DrawItems = IsCustomDrawn(dtItem, cdPrePaint), AfterItems = IsCustomDrawn(dtItem, cdPostPaint);
  const bool DrawSubItems = IsCustomDrawn(dtSubItem, cdPrePaint), AfterSubItems = IsCustomDrawn(dtSubItem, cdPostPaint);
  for (Integer Index = 0; Index < FItems->Count(); ++Index) {
    // The rectangle has to be worked out before the font is set, because ItemRect resets the
    // canvas font through RowHeight.
    TRect R = ItemRect(Index);
    if (!Shown(R)) continue;
    TListItem* Item = FItems->Item(Index);
    // A drop target is highlighted like a selected item, even when the view has no focus and
    // HideSelection is on.
    bool ShowSel = (Item->FSelected && (Focus || !FHideSelection)) || Item == FDropTarget;
    // Starts each item from the view's own font, so a colour or underline from the previous item
    // does not carry over.
    C->Font()->Assign(FFont.get());
    if (!FEnabled || Item->FCut) C->Font()->SetColor(clGrayText);
    if (FHotTrack &&
        (Item == FHot ? FHotTrackStyles.Contains(htUnderlineHot) : FHotTrackStyles.Contains(htUnderlineCold))) {
      TFontStyles St = C->Font()->Style();
      St.Include(fsUnderline);
      C->Font()->SetStyle(St);
    }
    if (FHotTrack && Item == FHot && FEnabled) C->Font()->SetColor(clHotLight);
    // Taken once, so the handlers of all stages of this item and its sub-items get the same state.
    const TCustomDrawState State = DrawStateOf(Item);
    if (DrawItems) {
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(FColor);
      // When the handler turns the default off, the item counts as finished, and its later stages
      // are not called.
      if (!CustomDrawItem(Item, State, cdPrePaint)) continue;
      // A background the handler chose fills the item.
      if (C->Brush()->Color() != FColor) C->FillRect(R);
    }
    // Owner drawing applies to the report view alone. DrawItem gets the whole row, so neither
    // sub-items nor a focus rectangle are drawn here afterwards.
    if (FOwnerDraw && FViewStyle == vsReport) {
      TOwnerDrawState OD;
      if (Item->FSelected) OD.Include(odSelected);
      if (Item == FFocused && Focus) OD.Include(odFocused);
      if (!FEnabled) OD.Include(odDisabled);
      DrawItem(Item, R, OD);
      if (AfterItems) CustomDrawItem(Item, State, cdPostPaint);
      continue;
    }
    auto Highlight = [&](const TRect& H) {
      if (ShowSel) PaintSelection(C, H, Focus);
    };
    TRect FocusRect;
    if (FViewStyle == vsIcon) {
      Integer ImgW = FLargeImages ? FLargeImages->Width() : 32;
      Integer ImgH = FLargeImages ? FLargeImages->Height() : 32;
      if (FLargeImages) DrawItemImage(FLargeImages, Item, R.Left + (R.Width() - ImgW) / 2, R.Top + 2);
      TRect T(R.Left + 2, R.Top + ImgH + 4, R.Right - 2, R.Bottom);
      TRect Calc = T;
      AnsiString S = Item->FCaption;
      // Measures the wrapped text first, so the highlight fits the text instead of the whole cell.
      // In a cell from 0 to 75, text 41 wide gets a highlight from 15 to 60: centred, with 2
      // pixels on each side.
      C->TextRect(Calc, S, {tfCalcRect, tfWordBreak, tfCenter, tfNoPrefix});
      TRect H((R.Left + R.Right - Calc.Width()) / 2 - 2, T.Top, (R.Left + R.Right + Calc.Width()) / 2 + 2,
              T.Top + std::min(Calc.Height(), T.Height()));
      Highlight(H);
      C->Brush()->SetStyle(bsClear);
      C->TextRect(T, S, {tfWordBreak, tfCenter, tfNoPrefix, tfEndEllipsis});
      FocusRect = H;
    } else {
      // X moves right past the indent, the check box and the image, so each part takes room only
      // if it is there.
      Integer X = R.Left + 2 + Item->FIndent * (FSmallImages ? FSmallImages->Width() : 16);
      if (FCheckboxes) {
        TRect Box(X, R.Top + (R.Height() - cCheckSize) / 2, X + cCheckSize, R.Top + (R.Height() + cCheckSize) / 2);
        DrawFrameControl(DC, Box, DFC_BUTTON, DFCS_BUTTONCHECK | (Item->FChecked ? DFCS_CHECKED : 0));
        X += cCheckSize + 3;
      }
      if (FSmallImages) {
        DrawItemImage(FSmallImages, Item, X, R.Top + (R.Height() - FSmallImages->Height()) / 2);
        X += FSmallImages->Width() + 2;
      }
      Integer FirstW = FViewStyle == vsReport && FColumns->Count() ? FColumns->Items(0)->Width() : R.Width();
      Integer CapW = C->TextWidth(Item->FCaption) + 4;
      // The highlight ends with the caption or with the first column, whichever comes first. With
      // RowSelect in the report view it runs to the end of the row.
      TRect H(X, R.Top, std::min(X + CapW, R.Left + FirstW), R.Bottom);
      if (FRowSelect && FViewStyle == vsReport) H = TRect(X, R.Top, R.Right, R.Bottom);
      Highlight(H);
      C->Brush()->SetStyle(bsClear);
      TRect T(X + 2, R.Top, R.Left + FirstW - 2, R.Bottom);
      TTextFormat F{tfSingleLine, tfVerticalCenter, tfEndEllipsis, tfNoPrefix};
      if (FViewStyle == vsReport && FColumns->Count() && FColumns->Items(0)->Alignment() == taRightJustify)
        F.Include(tfRight);
      AnsiString S = Item->FCaption;
      C->TextRect(T, S, F);
      FocusRect = H;
      if (FViewStyle == vsReport) {
        // The caption may have been drawn in a highlight or hot colour. Sub-items outside the
        // highlight go back to the view's own text colour.
        if (!(ShowSel && FRowSelect)) C->Font()->SetColor(FEnabled ? FFont->Color() : clGrayText);
        Integer CX = R.Left + FirstW;
        for (Integer Col = 1; Col < FColumns->Count(); ++Col) {
          TListColumn* Column = FColumns->Items(Col);
          TRect CT(CX + 6, R.Top, CX + Column->Width() - 6, R.Bottom);
          // Moved on before any handler can skip the sub-item; otherwise the columns after it
          // would be drawn in its place.
          CX += Column->Width();
          if (DrawSubItems) {
            // A handler for the previous sub-item may have changed the font, so each one starts
            // again from the view's font.
            C->Font()->Assign(FFont.get());
            if (!FEnabled) C->Font()->SetColor(clGrayText);
            if (!CustomDrawSubItem(Item, Col, State, cdPrePaint)) continue;
            C->Brush()->SetStyle(bsClear);
          }
          // Column 0 shows the caption, so column 1 belongs to sub-item 0.
          const size_t Sub = size_t(Col - 1);
          if (FSmallImages && Sub < Item->FSubItemImages.size() && Item->FSubItemImages[Sub] >= 0) {
            FSmallImages->Draw(C, CT.Left, R.Top + (R.Height() - FSmallImages->Height()) / 2, Item->FSubItemImages[Sub],
                               FEnabled);
            CT.Left += FSmallImages->Width() + 2;
          }
          // An item may have fewer sub-items than there are columns; the cells left over stay
          // empty.
          if (Col - 1 < Item->FSubItems->Count()) {
            TTextFormat CF{tfSingleLine, tfVerticalCenter, tfEndEllipsis, tfNoPrefix};
            if (Column->Alignment() == taRightJustify) CF.Include(tfRight);
            else if (Column->Alignment() == taCenter) CF.Include(tfCenter);
            AnsiString Sub = Item->FSubItems->Strings(Col - 1);
            C->TextRect(CT, Sub, CF);
          }
          if (AfterSubItems) CustomDrawSubItem(Item, Col, State, cdPostPaint);
        }
      }
    }
    // Drawn last so that text and highlight do not cover it, and only while the view itself has
    // the focus.
    if (Item == FFocused && Focus) {
      C->Brush()->SetStyle(bsSolid);
      C->DrawFocusRect(FocusRect);
    }
    if (AfterItems) CustomDrawItem(Item, State, cdPostPaint);
  }
  if (FGridLines && FViewStyle == vsReport) {
    C->Pen()->SetColor(clBtnFace);
    Integer Bottom = Top + (FItems->Count() - FTopIndex) * RowH;
    // Each line lies on the last pixel row of its item: with the header ending at 20 and rows of
    // 17, at 36, 53 and so on. The lines go on below the last item to the bottom of the view.
    for (Integer Y = Top + RowH - 1; Y < Client.Bottom; Y += RowH) {
      C->MoveTo(0, Y);
      C->LineTo(Client.Right, Y);
    }
    Integer X = 0;
    for (Integer I = 0; I < FColumns->Count(); ++I) {
      X += FColumns->Items(I)->Width();
      C->MoveTo(X - 1, Top);
      C->LineTo(X - 1, std::max(Bottom, Client.Bottom));
    }
  }
  if (IsCustomDrawn(dtControl, cdPostPaint)) CustomDraw(Client, cdPostPaint);
}

// ---- Input

void TCustomListView::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

// The common end of clicks, keys and typed searches. Shift selects from the anchor to Index and
// keeps the anchor, so a next Shift step can shrink the range again. Without Shift the anchor
// moves to Index. An index out of range is moved to the nearest item.
void TCustomListView::MoveTo(Integer Index, TShiftState Shift, bool FromMouse) {
  Integer N = FItems->Count();
  if (N == 0) return;
  Index = std::clamp(Index, 0, N - 1);
  TListItem* Item = FItems->Item(Index);
  if (FMultiSelect && Shift.Contains(ssShift) && FAnchor >= 0) {
    // With the anchor at 5 and Index 2 the range is 2 to 5. Items outside it are deselected,
    // unless Ctrl is held as well, which adds the range to what is already selected.
    Integer A = std::min(FAnchor, Index), B = std::max(FAnchor, Index);
    for (Integer I = 0; I < N; ++I) {
      bool In = I >= A && I <= B;
      if (In) FItems->Item(I)->SetSelected(true);
      else if (!Shift.Contains(ssCtrl)) FItems->Item(I)->SetSelected(false);
    }
    // Reports the range as a whole to the owner of the data, in addition to the events of the
    // single items.
    if (FOwnerData) OwnerDataStateChange(A, B, {}, TItemStates{isSelected});
  } else if (FMultiSelect && Shift.Contains(ssCtrl)) {
    // Ctrl with a click toggles the item. Ctrl with a key moves just the focus and the anchor, so
    // that Ctrl+Space can then toggle the item reached.
    if (FromMouse) Item->SetSelected(!Item->FSelected);
    FAnchor = Index;
  } else {
    for (TListItem* I : FItems->FItems)
      if (I != Item && I->FSelected) I->SetSelected(false);
    Item->SetSelected(true);
    FAnchor = Index;
  }
  SetItemFocused(Item);
  // Scrolling comes after the selection, so the events have already run when the view moves.
  MakeItemVisible(Index);
  Invalidate();
}

// The user's key handler comes first and can swallow the key. The keys handled here work out a
// target index and leave selection and scrolling to MoveTo.
void TCustomListView::WMKeyDown(TMessage& Message) {
  if (DoKeyDown(Message)) return;
  Integer N = FItems->Count();
  if (N == 0) return DefaultHandler(&Message);
  TShiftState Shift = KeyDataToShiftState(Message.LParam);
  Integer I = FFocused ? FFocused->Index() : -1;
  TRect Client = ClientRect();
  Integer Top = ItemsTop();
  TGrid G = GridOf(this, RowHeight(), Client.Width(), Client.Height(), Top);
  // A page is counted in items, not lines: 4 visible lines of 3 icons make 12. In the list view it
  // is one column.
  Integer Page = G.Columns ? G.PerLine : std::max(1, (Client.Height() - Top) / std::max(G.CellH, 1)) * G.PerLine;
  // The step of each arrow: along the rows of a grid, down the columns of a list.
  Integer Vert = G.Columns ? 1 : G.PerLine, Horz = G.Columns ? G.PerLine : 1;
  // A report has no neighbour to the left or right, so these keys give no target.
  if (FViewStyle == vsReport) Horz = 0;
  Integer Target = -1;
  switch (Message.WParam) {
    case VK_UP: Target = I < 0 ? 0 : I - Vert; break;
    case VK_DOWN: Target = I < 0 ? 0 : I + Vert; break;
    case VK_LEFT:
      if (Horz) Target = I < 0 ? 0 : I - Horz;
      break;
    case VK_RIGHT:
      if (Horz) Target = I < 0 ? 0 : I + Horz;
      break;
    case VK_HOME: Target = 0; break;
    case VK_END: Target = N - 1; break;
    case VK_F2:
      if (FFocused) FFocused->EditCaption();
      return;
    // One item less than a page, so the old line stays in view: with a page of 10, item 12 goes to
    // 3, and Page Down from 12 goes to 21.
    case VK_PRIOR: Target = std::max(0, I - Page + 1); break;
    case VK_NEXT: Target = std::min(N - 1, I + Page - 1); break;
    case VK_SPACE:
      if (FFocused) {
        // With check boxes the space bar toggles the box and leaves the selection alone.
        if (FCheckboxes) FFocused->SetChecked(!FFocused->FChecked);
        else if (FMultiSelect && Shift.Contains(ssCtrl)) FFocused->SetSelected(!FFocused->FSelected);
        else FFocused->SetSelected(true);
      }
      return;
    default: return DefaultHandler(&Message);
  }
  // A step above the first item does nothing, and a step past the end goes to the last item. The
  // last case covers keys that gave no target while no item had the focus, such as Left in a
  // report.
  if (Target >= 0 && Target < N) MoveTo(Target, Shift, false);
  else if (Target >= N) MoveTo(N - 1, Shift, false);
  else if (I < 0) MoveTo(0, Shift, false);
}

bool TCustomListView::InColumnHeaders(Integer Y) {
  return FViewStyle == vsReport && FShowColumnHeaders && Y < ItemsTop();
}

// The right edge belongs to the next column: with widths 50 and 80, X 49 is in the first, 50 in
// the second, and 130 gives null.
TListColumn* TCustomListView::HeaderColumnAt(Integer X) {
  Integer CX = 0;
  for (Integer I = 0; I < FColumns->Count(); ++I) {
    CX += FColumns->Items(I)->Width();
    if (X < CX) return FColumns->Items(I);
  }
  return nullptr;
}

// After the base class has handled the click, the header, the empty area, the check box and the
// item are tried in that order, and the first that fits takes it.
void TCustomListView::WMLButtonDown(TMessage& Message) {
  TCustomMultiSelectListControl::WMLButtonDown(Message);
  Integer X = GET_X_LPARAM(Message.LParam), Y = GET_Y_LPARAM(Message.LParam);
  TShiftState Shift = KeysToShiftState(Message.WParam);
  if (InColumnHeaders(Y)) {
    if (TListColumn* Column = HeaderColumnAt(X)) ColClick(Column);
    return;
  }
  TListItem* Item = GetItemAt(X, Y);
  if (!Item) {
    // A click on nothing clears the selection (Ctrl and Shift keep it).
    if (!Shift.Contains(ssCtrl) && !Shift.Contains(ssShift))
      for (TListItem* I : FItems->FItems)
        if (I->FSelected) I->SetSelected(false);
    return;
  }
  if (FCheckboxes && FViewStyle != vsIcon) {
    TRect R = ItemRect(Item->Index());
    if (X >= R.Left + 2 && X < R.Left + 2 + cCheckSize) {
      // A click on the box ends here, so it changes neither the selection nor the focus.
      Item->SetChecked(!Item->FChecked);
      return;
    }
  }
  MoveTo(Item->Index(), Shift, true);
}

void TCustomListView::WMRButtonUp(TMessage& Message) {
  const Integer X = GET_X_LPARAM(Message.LParam), Y = GET_Y_LPARAM(Message.LParam);
  TListColumn* Column = InColumnHeaders(Y) ? HeaderColumnAt(X) : nullptr;
  // The column event comes before the base class handles the button. A click beside the last
  // column raises no column event.
  if (Column) ColRightClick(Column, TPoint(X, Y));
  TCustomMultiSelectListControl::WMRButtonUp(Message);
}

// The view answers a double click anywhere in it with OnDblClick, as the system's list views do.
void TCustomListView::WMLButtonDblClk(TMessage& Message) {
  // Calls TControl directly, past the list control's own handling. The double click is raised here
  // because the constructor leaves csClickEvents out; the test keeps it from coming twice if the
  // style is added.
  TControl::WMLButtonDblClk(Message);
  if (!FControlStyle.Contains(csClickEvents)) DblClick();
}

// Positions are in lines, and the limits match those of UpdateScrollBar. The list view has no
// vertical scrolling, so it returns early.
void TCustomListView::WMVScroll(TMessage& Message) {
  TRect Client = ClientRect();
  Integer Top = ItemsTop();
  TGrid G = GridOf(this, RowHeight(), Client.Width(), Client.Height(), Top);
  if (G.Columns) return;
  Integer Page = std::max(1, (Client.Height() - Top) / std::max(G.CellH, 1));
  Integer Lines = (FItems->Count() + G.PerLine - 1) / G.PerLine;
  Integer T = FTopIndex;
  // T goes in as the present line and comes back as the wanted one, which may lie outside the
  // range and is limited next.
  if (!ScrollRequest(Message, T, 1, Page, Lines)) return;
  T = std::clamp(T, 0, std::max(0, Lines - Page));
  if (T == FTopIndex) return;
  FTopIndex = T;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListView::WMMouseWheel(TMessage& Message) {
  if (MouseWheelHandled(Message)) return;
  // The wheel is turned into scroll messages for WMVScroll, so both kinds of scrolling keep the
  // same limits.
  ScrollByWheel(Message, [this](TMessage& M) { WMVScroll(M); });
}

void TCustomListView::WMSize(TMessage& Message) {
  TCustomMultiSelectListControl::WMSize(Message);
  // A new size changes the items per line and the page, so FTopIndex may have to come back into
  // range.
  UpdateScrollBar();
  Invalidate();
}

void TCustomListView::WMSetFocus(TMessage& Message) {
  DefaultHandler(&Message);
  // The first time the view gets the focus it needs an item to start from: the selected one, or
  // else the first. That item gets the focus but is not selected.
  if (!FFocused && FItems->Count()) FFocused = Selected() ? Selected() : FItems->Item(0);
  // The highlight and the focus rectangle depend on the focus, so the view is redrawn both here
  // and on losing it.
  Invalidate();
}

void TCustomListView::WMKillFocus(TMessage& Message) {
  DefaultHandler(&Message);
  Invalidate();
}

// ---- Questions and notices

void TCustomListView::DrawItemImage(TCustomImageList* Images, TListItem* Item, Integer X, Integer Y) {
  // A negative index means the item has no image; the room for it is still kept by the caller.
  if (Item->FImageIndex < 0) return;
  if (Item->FOverlayIndex >= 0)
    Images->DrawOverlay(Canvas(), X, Y, Item->FImageIndex, TOverlay(Item->FOverlayIndex), FEnabled);
  else Images->Draw(Canvas(), X, Y, Item->FImageIndex, FEnabled);
}

// The item an event is about is guarded while its handler runs where the view goes on with it
// afterwards: changing, editing, inserting and filling it.
bool TCustomListView::CanChange(TListItem* Item, Integer Change) {
  // Without a handler the change is allowed. The callers go on using the item after this call,
  // which is why it must not be deleted meanwhile.
  bool Allow = true;
  TGuardScope Guard(Item, "the item is being changed");
  OnChanging(this, Item, TItemChange(Change), Allow);
  return Allow;
}

bool TCustomListView::CanEdit(TListItem* Item) {
  // A read-only view starts from a refusal, but OnEditing is still called and has the last word.
  bool Allow = !FReadOnly;
  TGuardScope Guard(Item, "the item is being edited");
  OnEditing(this, Item, Allow);
  return Allow;
}

void TCustomListView::Change(TListItem* Item, Integer Change) { OnChange(this, Item, TItemChange(Change)); }
void TCustomListView::ColClick(TListColumn* Column) { OnColumnClick(this, Column); }
void TCustomListView::ColRightClick(TListColumn* Column, TPoint Point) { OnColumnRightClick(this, Column, Point); }
// The one place where a view creates its items; Insert and SetCount both come here, and both set
// the item's owner again afterwards.
TListItem* TCustomListView::CreateListItem() { return new TListItem(FItems.get()); }
TListItems* TCustomListView::CreateListItems() { return new TListItems(this); }
void TCustomListView::Delete(TListItem* Item) { OnDeletion(this, Item); }
void TCustomListView::InsertItem(TListItem* Item) {
  TGuardScope Guard(Item, "the item is being inserted");
  OnInsert(this, Item);
}
void TCustomListView::DoInfoTip(TListItem* Item, AnsiString& InfoTip) { OnInfoTip(this, Item, InfoTip); }

// Repaints the old and the new target, as the highlight moves from one to the other.
void TCustomListView::SetDropTarget(TListItem* Value) {
  if (FDropTarget == Value) return;
  if (FDropTarget) FDropTarget->Update();
  FDropTarget = Value;
  if (Value) Value->Update();
}

TPoint TCustomListView::ViewOrigin() {
  if (FViewStyle == vsList) return {0, 0};
  TRect Client = ClientRect();
  return {0, FTopIndex * GridOf(this, RowHeight(), Client.Width(), Client.Height(), ItemsTop()).CellH};
}

Integer TCustomListView::VisibleRowCount() {
  TRect Client = ClientRect();
  Integer Top = ItemsTop();
  TGrid G = GridOf(this, RowHeight(), Client.Width(), Client.Height(), Top);
  // Counts whole rows only, so a row cut off at the bottom is left out; the result can be 0.
  return std::max(0, (Client.Height() - Top) / std::max(G.CellH, 1));
}

TRect TCustomListView::BoundingRect() {
  TRect B;
  for (Integer I = 0; I < FItems->Count(); ++I) {
    TRect R = ItemRect(I);
    // The first item starts the rectangle; starting from an empty one would pull the point 0, 0
    // into the result. An empty view gives an empty rectangle.
    if (I == 0) B = R;
    else
      B = {std::min(B.Left, R.Left), std::min(B.Top, R.Top), std::max(B.Right, R.Right), std::max(B.Bottom, R.Bottom)};
  }
  return B;
}

// sdAll goes through the items by index, starting after StartItem or from the first for null. The
// other directions go by place on the screen and need a StartItem. An item fits if it has at least
// the asked states, so an empty set fits them all.
TListItem* TCustomListView::GetNextItem(TListItem* StartItem, TItemSearchDirection Direction, TItemStates States) {
  auto Matches = [&](TListItem* I) { return States <= I->States(); };
  const Integer Start = StartItem ? StartItem->Index() : -1;
  if (Direction == sdAll) {
    for (Integer I = Start + 1; I < FItems->Count(); ++I)
      if (Matches(FItems->Item(I))) return FItems->Item(I);
    return nullptr;
  }
  if (!StartItem) return nullptr;
  const TRect From = ItemRect(Start);
  TListItem* Best = nullptr;
  Integer BestDistance = 0;
  for (Integer I = 0; I < FItems->Count(); ++I) {
    if (I == Start || !Matches(FItems->Item(I))) continue;
    const TRect R = ItemRect(I);
    // Only items wholly on the asked side, in the same row or column, nearest first.
    bool Beside = false;
    Integer Distance = 0;
    switch (Direction) {
      case sdBelow:
        Beside = R.Top >= From.Bottom && R.Left == From.Left;
        Distance = R.Top - From.Top;
        break;
      case sdAbove:
        Beside = R.Bottom <= From.Top && R.Left == From.Left;
        Distance = From.Top - R.Top;
        break;
      case sdRight:
        Beside = R.Left >= From.Right && R.Top == From.Top;
        Distance = R.Left - From.Left;
        break;
      case sdLeft:
        Beside = R.Right <= From.Left && R.Top == From.Top;
        Distance = From.Left - R.Left;
        break;
      default: break;
    }
    // The comparison is strict, so of two items equally far away the one with the lower index is
    // kept.
    if (Beside && (!Best || Distance < BestDistance)) {
      Best = FItems->Item(I);
      BestDistance = Distance;
    }
  }
  return Best;
}

// An item under the point is the answer whatever the direction. Otherwise the distance is measured
// along the asked direction alone, so an item far off to the side can still be the nearest one
// below.
TListItem* TCustomListView::GetNearestItem(TPoint Point, TItemSearchDirection Direction) {
  TListItem* Best = nullptr;
  Integer BestDistance = 0;
  for (Integer I = 0; I < FItems->Count(); ++I) {
    const TRect R = ItemRect(I);
    if (R.Contains(Point)) return FItems->Item(I);
    // -1 marks an item on the wrong side, which the test below leaves out.
    Integer Distance = -1;
    switch (Direction) {
      case sdBelow:
        if (R.Top >= Point.Y) Distance = R.Top - Point.Y;
        break;
      case sdAbove:
        if (R.Bottom <= Point.Y) Distance = Point.Y - R.Bottom;
        break;
      case sdRight:
        if (R.Left >= Point.X) Distance = R.Left - Point.X;
        break;
      case sdLeft:
        if (R.Right <= Point.X) Distance = Point.X - R.Right;
        break;
      // Compares the centres in doubled coordinates, which avoids halves. For an item from 0 to 75
      // across and 0 to 64 down, the point 100, 32 gives |75 - 200| + |64 - 64| = 125.
      case sdAll: Distance = std::abs(R.Left + R.Right - 2 * Point.X) + std::abs(R.Top + R.Bottom - 2 * Point.Y); break;
    }
    if (Distance >= 0 && (!Best || Distance < BestDistance)) {
      Best = FItems->Item(I);
      BestDistance = Distance;
    }
  }
  return Best;
}

namespace {

/// The index after I among N items, wrapping when Wrap, or -1 at the end.
Integer NextIndex(Integer I, Integer N, bool Wrap) { return I + 1 < N ? I + 1 : Wrap ? 0 : -1; }

}  // namespace

// Compares with AnsiSameText, so case makes no difference. With Partial the caption only has to
// begin with Value; a caption shorter than Value cannot match.
TListItem* TCustomListView::FindCaption(Integer StartIndex, const AnsiString& Value, bool Partial, bool Inclusive,
                                        bool Wrap) {
  const Integer N = FItems->Count();
  if (N == 0) return nullptr;
  Integer I = std::clamp(StartIndex, 0, N - 1);
  if (!Inclusive) I = NextIndex(I, N, Wrap);
  if (FOwnerData) {
    // The slots hold no lasting text, so the owner of the data does the search, wrapping included.
    // Its answer is checked against the count before use.
    const Integer Found =
        I < 0 ? -1 : OwnerDataFind(Partial ? ifPartialString : ifExactString, Value, {}, nullptr, I, sdAll, Wrap);
    return Found >= 0 && Found < N ? FItems->Item(Found) : nullptr;
  }
  // Seen limits the search to one round, since with Wrap the index alone would not come to an end.
  // With 4 items and a start at 2 the order is 2, 3, 0, 1.
  for (Integer Seen = 0; I >= 0 && Seen < N; ++Seen, I = NextIndex(I, N, Wrap)) {
    const AnsiString& C = FItems->Item(I)->Caption();
    const AnsiString Head = Partial ? C.substr(0, Value.size()) : C;
    if (AnsiSameText(Head, Value)) return FItems->Item(I);
  }
  return nullptr;
}

// The same walk as FindCaption, comparing the data values themselves and not what they may refer
// to.
TListItem* TCustomListView::FindData(Integer StartIndex, Pointer Value, bool Inclusive, bool Wrap) {
  const Integer N = FItems->Count();
  if (N == 0) return nullptr;
  Integer I = std::clamp(StartIndex, 0, N - 1);
  if (!Inclusive) I = NextIndex(I, N, Wrap);
  if (FOwnerData) {
    const Integer Found = I < 0 ? -1 : OwnerDataFind(ifData, {}, {}, Value, I, sdAll, Wrap);
    return Found >= 0 && Found < N ? FItems->Item(Found) : nullptr;
  }
  for (Integer Seen = 0; I >= 0 && Seen < N; ++Seen, I = NextIndex(I, N, Wrap))
    if (FItems->Item(I)->Data() == Value) return FItems->Item(I);
  return nullptr;
}

// Returns a set of bits: where an item is hit, htOnItem comes together with the part that was hit.
// Points outside the client area are answered first.
Integer TCustomListView::GetHitTestInfoAt(Integer X, Integer Y) {
  if (const Integer Hits = OutsideHits(ClientRect(), X, Y)) return Hits;
  TListItem* Item = GetItemAt(X, Y);
  if (!Item) return HitBit(THitTest::htNowhere);
  const TRect R = ItemRect(Item->Index());
  TCustomImageList* Images = FViewStyle == vsIcon ? FLargeImages : FSmallImages;
  Integer Left = R.Left + (FCheckboxes && FViewStyle != vsIcon ? cCheckSize + 3 : 0);
  if (FCheckboxes && FViewStyle != vsIcon && X < Left)
    return HitBit(THitTest::htOnItem) | HitBit(THitTest::htOnStateIcon);
  if (FViewStyle == vsIcon) {
    const Integer ImgH = Images ? Images->Height() : 32;
    // In the icon view the height decides: the image and the gap below it count as the icon, the
    // rest as the label.
    return HitBit(THitTest::htOnItem) | HitBit(Y < R.Top + ImgH + 4 ? THitTest::htOnIcon : THitTest::htOnLabel);
  }
  const bool OnIcon = Images && X < Left + Images->Width() + 2;
  return HitBit(THitTest::htOnItem) | HitBit(OnIcon ? THitTest::htOnIcon : THitTest::htOnLabel);
}

void TCustomListView::Scroll(Integer, Integer DY) {
  if (FViewStyle == vsList) return;
  TRect Client = ClientRect();
  const Integer LineH = std::max(GridOf(this, RowHeight(), Client.Width(), Client.Height(), ItemsTop()).CellH, 1);
  // DY is in pixels and the view moves by whole lines, so the remainder is dropped: 40 with lines
  // of 16 moves 2 lines, and 10 moves none.
  const Integer Lines = DY / LineH;
  if (Lines == 0) return;
  // The lower limit is kept here, and the upper one by UpdateScrollBar, which knows the number of
  // lines.
  FTopIndex = std::max(0, FTopIndex + Lines);
  UpdateScrollBar();
  Invalidate();
}

Integer TCustomListView::StringWidth(const AnsiString& S) {
  Canvas()->Font()->Assign(FFont.get());
  return Canvas()->TextWidth(S);
}

void TCustomListView::UpdateItems(Integer FirstIndex, Integer LastIndex) {
  if (!HandleAllocated()) return;
  // Limits the range to existing items, so a LastIndex past the end does no harm.
  for (Integer I = std::max(FirstIndex, 0); I <= LastIndex && I < FItems->Count(); ++I) {
    TRect R = ItemRect(I);
    InvalidateRect(Handle(), &R, true);
  }
}

// ---- Custom drawing

TCustomDrawState TCustomListView::DrawStateOf(TListItem* Item) {
  TCustomDrawState S;
  if (Item->FSelected) S.Include(cdsSelected);
  if (Item == FFocused && Focused()) S.Include(cdsFocused);
  if (Item->FChecked) S.Include(cdsChecked);
  if (Item == FHot) S.Include(cdsHot);
  if (Item == FDropTarget) S.Include(cdsMarked);
  if (Item->FCut) S.Include(cdsGrayed);
  if (!FEnabled) S.Include(cdsDisabled);
  return S;
}

bool TCustomListView::IsCustomDrawn(TCustomDrawTarget Target, TControlDrawStage Stage) {
  // The simple events run before the painting only; the advanced ones at every stage.
  switch (Target) {
    case dtControl: return DrawsCustom(OnCustomDraw, OnAdvancedCustomDraw, Stage);
    case dtItem:  // also where only its sub-items are drawn custom
      return DrawsCustom(OnCustomDrawItem, OnAdvancedCustomDrawItem, Stage) ||
             DrawsCustom(OnCustomDrawSubItem, OnAdvancedCustomDrawSubItem, Stage);
    case dtSubItem: return DrawsCustom(OnCustomDrawSubItem, OnAdvancedCustomDrawSubItem, Stage);
  }
  return false;
}

bool TCustomListView::CustomDraw(const TRect& ARect, TControlDrawStage Stage) {
  return RunCustomDraw(this, OnCustomDraw, OnAdvancedCustomDraw, ARect, Stage);
}

// Both events share one Default, so the advanced handler sees the simple one's answer and can
// overrule it. Paint uses the result before the item is painted and ignores it afterwards.
bool TCustomListView::CustomDrawItem(TListItem* Item, TCustomDrawState State, TControlDrawStage Stage) {
  bool Default = true;
  if (Stage == cdPrePaint && OnCustomDrawItem) OnCustomDrawItem(this, Item, State, Default);
  if (OnAdvancedCustomDrawItem) OnAdvancedCustomDrawItem(this, Item, State, Stage, Default);
  return Default;
}

bool TCustomListView::CustomDrawSubItem(TListItem* Item, Integer SubItem, TCustomDrawState State,
                                        TControlDrawStage Stage) {
  bool Default = true;
  if (Stage == cdPrePaint && OnCustomDrawSubItem) OnCustomDrawSubItem(this, Item, SubItem, State, Default);
  if (OnAdvancedCustomDrawSubItem) OnAdvancedCustomDrawSubItem(this, Item, SubItem, State, Stage, Default);
  return Default;
}

void TCustomListView::SetOwnerDraw(bool Value) {
  if (FOwnerDraw == Value) return;
  FOwnerDraw = Value;
  Invalidate();
}

void TCustomListView::DrawItem(TListItem* Item, const TRect& Rect, TOwnerDrawState State) {
  // A handler takes over the whole item. Without one, the selection and the caption are drawn,
  // which leaves the other columns empty.
  if (OnDrawItem) return OnDrawItem(this, Item, Rect, State);
  TCanvas* C = Canvas();
  if (State.Contains(odSelected)) PaintSelection(C, Rect, Focused());
  C->Brush()->SetStyle(bsClear);
  C->TextOut(Rect.Left + 2, Rect.Top + (Rect.Height() - C->TextHeight("Ag")) / 2, Item->FCaption);
}

// ---- Editing captions in place

bool TCustomListView::IsEditing() const { return FEditItem && FEditor && FEditor->Editing(); }

// Opens an editor over the caption and returns false for an item of another view or one that may
// not be edited.
bool TCustomListView::BeginEdit(TListItem* Item) {
  if (!Item || Item->ListView() != this || !CanEdit(Item)) return false;
  // An edit that is still open is accepted first. This can rename and re-sort items, so the index
  // is taken only after it.
  if (FEditItem) FinishEdit(true);
  const Integer Index = Item->Index();
  // Scrolling has to come before the rectangle is asked for, since it moves the item.
  MakeItemVisible(Index);
  TRect R = ItemRect(Index);
  if (FViewStyle == vsReport && FColumns->Count()) R.Right = R.Left + FColumns->Items(0)->Width();
  // In the icon view the editor covers one line at the bottom of the cell; in the others it starts
  // to the right of the check box and the image.
  if (FViewStyle == vsIcon) R.Top = R.Bottom - RowHeight() - 4;
  else R.Left += (FCheckboxes ? cCheckSize + 3 : 0) + (FSmallImages ? FSmallImages->Width() + 2 : 0);
  StartItemEdit(this, FEditor, FEditItem, Item, R, Item->FCaption, [this](bool Accept) { FinishEdit(Accept); });
  return true;
}

void TCustomListView::FinishEdit(bool Accept) {
  // The text is used only when EndItemEdit hands back an item; otherwise the edit ends without a
  // change.
  if (TListItem* Item = EndItemEdit(this, FEditor, FEditItem, Accept)) Edit(Item, FEditor->Text());
}

void TCustomListView::Edit(TListItem* Item, AnsiString S) {
  {
    // The item takes the edited text after the handler: it may not delete the item meanwhile.
    TGuardScope Guard(Item, "the item is being edited");
    // The handler may replace the text in S before it is stored.
    OnEdited(this, Item, S);
  }
  // Comes after the guard has ended. SetCaption asks OnChanging once more, so the new text can
  // still be refused there.
  if (Item) Item->SetCaption(S);
}

// ---- Owner data

void TCustomListView::SetOwnerData(bool Value) {
  if (FOwnerData == Value) return;
  // Kept items and owner data slots are not converted into each other: the list is emptied before
  // the mode changes, and an owner data view then needs its count set again.
  FItems->Clear();
  FOwnerData = Value;
  ItemsChanged();
}

// Has OnData fill the slot at Index and returns it. Index has to be checked by the caller, as
// TListItems::Item does.
TListItem* TCustomListView::Fetch(Integer Index) {
  TListItem* Item = FItems->FItems[size_t(Index)];
  // Set while OnData runs: the item setters then skip their notices, and a handler that reads
  // another item gets that slot as it stands instead of a nested OnData.
  if (!FFetching) {
    FFetching = true;
    try {
      OwnerDataFetch(Item, TItemRequest{irText, irImage, irParam, irState, irIndent});
    } catch (...) {
      // Reset on an exception too; otherwise no slot would be filled again and the view would stop
      // reacting to changes.
      FFetching = false;
      throw;
    }
    FFetching = false;
  }
  return Item;
}

// The set of requested parts is not passed on: OnData fills the whole item each time.
bool TCustomListView::OwnerDataFetch(TListItem* Item, TItemRequest) {
  if (!OnData) return false;
  TGuardScope Guard(Item, "the item is being filled");
  OnData(this, Item);
  return true;
}

Integer TCustomListView::OwnerDataFind(TItemFind Find, const AnsiString& FindString, const TPoint& FindPosition,
                                       Pointer FindData, Integer StartIndex, TItemSearchDirection Direction,
                                       bool Wrap) {
  // Starts at -1, so a missing handler or one that finds nothing means no match.
  Integer Index = -1;
  OnDataFind(this, Find, FindString, FindPosition, FindData, StartIndex, Direction, Wrap, Index);
  return Index;
}

bool TCustomListView::OwnerDataHint(Integer StartIndex, Integer EndIndex) {
  if (!OnDataHint) return false;
  OnDataHint(this, StartIndex, EndIndex);
  return true;
}

bool TCustomListView::OwnerDataStateChange(Integer StartIndex, Integer EndIndex, TItemStates OldState,
                                           TItemStates NewState) {
  if (!OnDataStateChange) return false;
  OnDataStateChange(this, StartIndex, EndIndex, OldState, NewState);
  return true;
}

// ---- Placing items, searching by typing, hot tracking

void TCustomListView::Arrange(TListArrangement Code) {
  if (FViewStyle != vsIcon && FViewStyle != vsSmallIcon) return;
  if (Code == arSnapToGrid) {
    // Items placed by hand move to the nearest cell of the grid.
    TRect Client = ClientRect();
    TGrid G = GridOf(this, RowHeight(), Client.Width(), Client.Height(), ItemsTop());
    for (TListItem* I : FItems->FItems)
      if (I->FPosition) {
        // Rounds to the nearest column, with 0 as the lowest: in cells 75 wide, 100 becomes (100 +
        // 37) / 75 = 1 and so 75, while 115 becomes 150. Positions are relative to the content, so
        // scrolling does not matter.
        I->FPosition->X = std::max(0, (I->FPosition->X + G.CellW / 2) / G.CellW) * G.CellW;
        I->FPosition->Y = std::max(0, (I->FPosition->Y + G.CellH / 2) / G.CellH) * G.CellH;
      }
  } else {
    const bool Columns = Code == arAlignLeft || Code == arAlignRight;
    // arDefault keeps the present arrangement option and just returns the items to the grid.
    if (Code != arDefault) FIconOptions->SetArrangement(Columns ? iaLeft : iaTop);
    // Without a position of its own an item goes back to the grid cell that its index gives.
    for (TListItem* I : FItems->FItems) I->FPosition.reset();
  }
  ItemsChanged();
}

// Finds items by their first letters. With the focus on Alpha, b moves to Beta; an e typed soon
// after makes the search be, which Beta itself still matches, so the focus stays there.
void TCustomListView::WMChar(TMessage& Message) {
  if (DoKeyPress(Message)) return;
  const WideChar Ch = WideChar(Message.WParam);
  // Control characters such as Enter and Escape are not part of a search and go on to the default
  // handling.
  if (Ch < 32 || FItems->Count() == 0) return DefaultHandler(&Message);
  // Keys typed in quick succession make one search string; a pause starts a new one.
  const Int64 Now = Int64(GetMessageTime());
  // The message time is in milliseconds, so a pause of more than one second starts a new search
  // string.
  if (Now - FSearchTime > 1000) FSearch.clear();
  FSearchTime = Now;
  FSearch += FromCodePoints(std::u32string(1, char32_t(Ch)));
  const Integer From = FFocused ? FFocused->Index() : 0;
  // A new search starts after the focused item; typing on extends the match at it.
  TListItem* Found = FindCaption(From, FSearch, true, FSearch.size() > 1, true);
  if (!Found && FSearch.size() > 1) Found = FindCaption(From, FSearch, true, false, true);
  // Selects the item as an arrow key without Shift or Ctrl would, and scrolls to it.
  if (Found) MoveTo(Found->Index(), {}, false);
}

void TCustomListView::SetFlatScrollBars(bool Value) {
  if (FFlatScrollBars == Value) return;
  FFlatScrollBars = Value;
  // A view without a window has nothing to create again; the new setting is there when the window
  // is made.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListView::SetHotTrack(bool Value) {
  if (FHotTrack == Value) return;
  FHotTrack = Value;
  // Takes the hot look off the last item, because mouse moves no longer reach SetHot once tracking
  // is off.
  if (!Value) SetHot(nullptr);
}

void TCustomListView::SetHotTrackStyles(TListHotTrackStyles Value) {
  FHotTrackStyles = Value;
  Invalidate();
}

// Repaints just the item left and the item entered, and nothing while the mouse stays on the same
// one.
void TCustomListView::SetHot(TListItem* Item) {
  if (FHot == Item) return;
  if (FHot) FHot->Update();
  FHot = Item;
  if (FHot) FHot->Update();
}

void TCustomListView::WMMouseMove(TMessage& Message) {
  TCustomMultiSelectListControl::WMMouseMove(Message);
  if (!FHotTrack) return;
  SetHot(GetItemAt(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
}

void TCustomListView::CMMouseLeave(TMessage& Message) {
  TCustomMultiSelectListControl::CMMouseLeave(Message);
  // Needed because no further mouse move arrives to show that the pointer has left the last item.
  SetHot(nullptr);
}

}  // namespace qw
