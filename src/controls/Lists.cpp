#include "controls/Lists.h"

#include <algorithm>

#include "base/ClassRegistry.h"
#include "base/Clock.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "base/Threads.h"
#include "platform/Window.h"
#include "controls/Startup.h"
#include "controls/StrUtils.h"
#include "controls/ThemeParts.h"
#include "runtime/Windows.h"

namespace qw {

namespace {

/// The strip under the items that holds the horizontal bar, and the corner beside it.
class TXPListPanel : public TXPCustomControl {
  QW_CLASS(TXPListPanel, TXPCustomControl)
public:
  explicit TXPListPanel(TComponent* AOwner) : TXPCustomControl(AOwner) {
    FControlStyle.Exclude(csAcceptsControls);
    FControlStyle.Include(csNoDesignVisible);
  }
  void Paint() override {
    Canvas()->Brush()->SetColor(XPBtnFaceColor);
    Canvas()->FillRect(ClientRect());
  }
};

}  // namespace

QW_CLASS_IMPL(TXPListPanel, "XPLists")
QW_CLASS_IMPL(TXPListItem, "XPLists")
QW_CLASS_IMPL(TXPListBoxStrings, "XPLists")

QW_PUBLISHED(
    TCustomXPListBox, "XPLists",
    Property("AllowGrayed", &TCustomXPListBox::AllowGrayed, &TCustomXPListBox::SetAllowGrayed)
        .Default(false)
        .Unpublished(),
    Property("AlphaNumericSorting", &TCustomXPListBox::AlphaNumericSorting, &TCustomXPListBox::SetAlphaNumericSorting)
        .Default(true)
        .Unpublished(),
    Property("AutoComplete", &TCustomXPListBox::AutoComplete, &TCustomXPListBox::SetAutoComplete)
        .Default(true)
        .Unpublished(),
    Property("AutoCompleteDelay", &TCustomXPListBox::AutoCompleteDelay, &TCustomXPListBox::SetAutoCompleteDelay)
        .Default(500)
        .Unpublished(),
    Property("BorderStyle", &TCustomXPListBox::BorderStyle, &TCustomXPListBox::SetBorderStyle)
        .Default(bsSingle)
        .Unpublished(),
    Property("Columns", &TCustomXPListBox::Columns, &TCustomXPListBox::SetColumns).Default(0).Unpublished(),
    Property("ExtendedSelect", &TCustomXPListBox::ExtendedSelect, &TCustomXPListBox::SetExtendedSelect)
        .Default(true)
        .Unpublished(),
    Property("ItemHeight", &TCustomXPListBox::ItemHeight, &TCustomXPListBox::SetItemHeight).Default(16).Unpublished(),
    Property("Items", &TCustomXPListBox::Items, &TCustomXPListBox::SetItems).Unpublished(),
    Property("MultiSelect", &TCustomXPListBox::MultiSelect, &TCustomXPListBox::SetMultiSelect)
        .Default(false)
        .Unpublished(),
    Property("ScrollBars", &TCustomXPListBox::ScrollBars, &TCustomXPListBox::SetScrollBars)
        .Default(pssAuto)
        .Unpublished(),
    Property("Sorted", &TCustomXPListBox::Sorted, &TCustomXPListBox::SetSorted).Default(false).Unpublished(),
    Property("Style", &TCustomXPListBox::Style, &TCustomXPListBox::SetStyle).Default(lbStandard).Unpublished(),
    Property("UseCheckBoxes", &TCustomXPListBox::UseCheckBoxes, &TCustomXPListBox::SetUseCheckBoxes)
        .Default(false)
        .Unpublished(),
    Event("OnClickCheck", &TCustomXPListBox::OnClickCheck).Unpublished(),
    Event("OnDrawItem", &TCustomXPListBox::OnDrawItem).Unpublished(),
    Event("OnSelectionChanged", &TCustomXPListBox::OnSelectionChanged).Unpublished(),
    Message(CM_FONTCHANGED, &TCustomXPListBox::CMFontChanged),
    Message(CM_ENABLEDCHANGED, &TCustomXPListBox::CMEnabledChanged),
    Message(CM_MOUSELEAVE, &TCustomXPListBox::CMMouseLeave), Message(WM_GETDLGCODE, &TCustomXPListBox::WMGetDlgCode),
    Message(WM_LBUTTONDOWN, &TCustomXPListBox::WMLButtonDown), Message(WM_MOUSEMOVE, &TCustomXPListBox::WMMouseMove),
    Message(WM_LBUTTONUP, &TCustomXPListBox::WMLButtonUp), Message(WM_SETFOCUS, &TCustomXPListBox::WMSetFocus),
    Message(WM_KILLFOCUS, &TCustomXPListBox::WMKillFocus), Message(WM_MOUSEWHEEL, &TCustomXPListBox::WMMouseWheel),
    Message(WM_SIZE, &TCustomXPListBox::WMSize), Message(WM_NCCALCSIZE, &TCustomXPListBox::WMNCCalcSize),
    Message(WM_NCPAINT, &TCustomXPListBox::WMNCPaint))

QW_PUBLISHED(TXPListBox, "XPLists", Property("Align"), Property("AllowGrayed"), Property("AlphaNumericSorting"),
             Property("Anchors"), Property("AutoComplete"), Property("AutoCompleteDelay"), Property("BorderStyle"),
             Property("Color").Default(clWindow), Property("Columns"), Property("Constraints"), Property("DragCursor"),
             Property("DragMode"), Property("Enabled"), Property("ExtendedSelect"), Property("Font"),
             Property("ItemHeight"), Property("Items"), Property("MultiSelect"), Property("ParentColor").Default(false),
             Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"), Property("ScrollBars"),
             Property("ShowHint"), Property("Sorted"), Property("Style"), Property("TabOrder"),
             Property("TabStop").Default(true), Property("UseCheckBoxes"), Property("Visible"), Event("OnClick"),
             Event("OnClickCheck"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"),
             Event("OnDragOver"), Event("OnDrawItem"), Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"),
             Event("OnKeyDown"), Event("OnKeyPress"), Event("OnKeyUp"), Event("OnMouseEnter"), Event("OnMouseLeave"),
             Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnSelectionChanged"),
             Event("OnStartDrag"))

// ---- Items

void TXPListItem::SetSelected(bool Value) {
  if (FSelected == Value) return;
  FSelected = Value;
  if (FStrings) FStrings->NotifyChanged();
}

TXPListBoxStrings::TXPListBoxStrings(TCustomXPListBox* AListBox) : FListBox(AListBox) {
  SetDuplicates(dupAccept);
  OnChange = TNotifyEvent([this](TObject*) { FListBox->SelectionChanged(); });
}

TXPListBoxStrings::~TXPListBoxStrings() {
  OnChange = nullptr;
  for (Integer I = 0; I < Count(); ++I) delete Item(I);
}

TXPListItem* TXPListBoxStrings::Item(Integer Index) {
  if (Index < 0 || Index >= Count()) return nullptr;
  return static_cast<TXPListItem*>(TStringList::GetObject(Index));
}

TObject* TXPListBoxStrings::GetObject(Integer Index) {
  TXPListItem* I = Item(Index);
  return I ? I->StdObject() : nullptr;
}

void TXPListBoxStrings::PutObject(Integer Index, TObject* AObject) {
  if (TXPListItem* I = Item(Index)) I->SetStdObject(AObject);
  else TStringList::PutObject(Index, new TXPListItem(this, AObject));
}

int TXPListBoxStrings::CompareStrings(std::string_view S1, std::string_view S2) {
  if (FListBox->AlphaNumericSorting()) return NaturalCompareText(S1, S2);
  return TStringList::CompareStrings(S1, S2);
}

void TXPListBoxStrings::InsertItem(Integer Index, const AnsiString& S, TObject* AObject) {
  if (FUpdating) {  // the item index may be stale until the update ends (a Clear keeps it)
    TStringList::InsertItem(Index, S, new TXPListItem(this, AObject));
    return;
  }
  const AnsiString Current = FListBox->FItemIndex >= 0 ? Get(FListBox->FItemIndex) : AnsiString();
  const bool HadCurrent = FListBox->FItemIndex >= 0;
  TStringList::InsertItem(Index, S, new TXPListItem(this, AObject));
  // The current item follows its text (a sorted list may have put the new one before it).
  if (HadCurrent) FListBox->FItemIndex = IndexOf(Current);
  FListBox->ItemsChanged();
}

Integer TXPListBoxStrings::Add(const AnsiString& S) {
  const Integer Index = TStringList::Add(S);
  if (!FUpdating && FListBox->FItemIndex < 0) {
    ++FListBox->FClickLock;
    TScopeExit Unlock([&] { --FListBox->FClickLock; });
    FListBox->SetItemIndex(0);
  }
  return Index;
}

void TXPListBoxStrings::Put(Integer Index, const AnsiString& S) {
  TStringList::Put(Index, S);
  if (FUpdating) return;
  FListBox->UpdateItemsAreaWidth();
  FListBox->Invalidate();
}

void TXPListBoxStrings::Delete(Integer Index) {
  TXPListItem* I = Item(Index);
  if (I) I->SetStdObject(nullptr);
  TStringList::Delete(Index);
  delete I;
  if (FUpdating) return;
  FListBox->SetTopIndex(FListBox->FTopIndex);
  ++FListBox->FClickLock;
  TScopeExit Unlock([&] { --FListBox->FClickLock; });
  FListBox->SetItemIndex(FListBox->FItemIndex);
  FListBox->ItemsChanged();
}

void TXPListBoxStrings::Clear() {
  std::vector<TXPListItem*> Wrappers;
  for (Integer I = 0; I < Count(); ++I) Wrappers.push_back(Item(I));
  TStringList::Clear();
  for (TXPListItem* W : Wrappers) delete W;
  if (FUpdating) return;
  TCustomXPListBox* L = FListBox;
  L->FItemIndex = -1;
  L->FTopIndex = 0;
  L->FHotItem = L->FTrackItem = L->FPressedCheckItem = -1;
  L->ItemsChanged();
}

void TXPListBoxStrings::Exchange(Integer Index1, Integer Index2) {
  TStringList::Exchange(Index1, Index2);
  if (!FUpdating) FListBox->Invalidate();
}

void TXPListBoxStrings::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  // The companion moves with its text, so the check state and selection stay with the item.
  BeginUpdate();
  TXPListItem* I = Item(CurIndex);
  const AnsiString S = Get(CurIndex);
  TStringList::PutObject(CurIndex, nullptr);
  TStringList::Delete(CurIndex);
  TStringList::InsertItem(NewIndex, S, I);
  EndUpdate();
}

void TXPListBoxStrings::SetUpdateState(bool Updating) {
  TStringList::SetUpdateState(Updating);
  FUpdating = Updating;
  if (Updating) return;
  TCustomXPListBox* L = FListBox;
  if (Count() == 0) L->FHotItem = L->FTrackItem = L->FPressedCheckItem = -1;
  L->SetTopIndex(L->FTopIndex);
  ++L->FClickLock;
  TScopeExit Unlock([&] { --L->FClickLock; });
  if (L->FItemIndex < 0) L->SetItemIndex(0);
  L->SetItemIndex(L->FItemIndex);
  L->ItemsChanged();
}

// ---- The list box

TCustomXPListBox::TCustomXPListBox(TComponent* AOwner)
    : TXPCustomControl(AOwner), FItems(std::make_unique<TXPListBoxStrings>(this)) {
  FControlStyle.Include(csClickEvents);
  FControlStyle.Include(csDoubleClicks);
  SetDoubleBuffered(true);
  SetBounds(Left(), Top(), 121, 97);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  FBottomPanel = new TXPListPanel(this);
  FBottomPanel->SetHeight(XPScrollBarSize);
  FBottomPanel->SetAlign(alBottom);
  FBottomPanel->SetVisible(false);
  FBottomPanel->SetParent(this);
  FCornerPanel = new TXPListPanel(this);
  FCornerPanel->SetWidth(XPScrollBarSize);
  FCornerPanel->SetAlign(alRight);
  FCornerPanel->SetVisible(false);
  FCornerPanel->SetParent(FBottomPanel);
  MakeScrollBars(TCustomXPListBox::GetScrollBarClass());
  FAutoScrollTimer = new TTimer(this);
  FAutoScrollTimer->SetEnabled(false);
  FAutoScrollTimer->SetOnTimer(TNotifyEvent(&TCustomXPListBox::AutoScrollTick, this));
}

void TCustomXPListBox::MakeScrollBars(TClass Class) {
  auto MakeBar = [&](TScrollBarKind Kind, TCustomXPScrollBar* Old) {
    auto* B = static_cast<TCustomXPScrollBar*>(CreateComponent(Class, this));
    if (Old) {
      Old->OnChange = nullptr;
      Free(Old);
    }
    B->SetKind(Kind);
    B->SetBorderless(true);
    B->SetTabStop(false);
    B->SetVisible(false);
    return B;
  };
  FVertScrollBar = MakeBar(sbVertical, FVertScrollBar);
  FVertScrollBar->SetWidth(XPScrollBarSize);
  FVertScrollBar->SetSmallChange(1);
  FVertScrollBar->SetAlign(alRight);
  FVertScrollBar->SetParent(this);
  FVertScrollBar->OnChange = TNotifyEvent(&TCustomXPListBox::VertScrollChanged, this);
  FHorzScrollBar = MakeBar(sbHorizontal, FHorzScrollBar);
  FHorzScrollBar->SetSmallChange(4);
  FHorzScrollBar->SetLargeChange(40);
  FHorzScrollBar->SetAlign(alClient);
  FHorzScrollBar->SetVisible(true);
  FHorzScrollBar->SetParent(FBottomPanel);
  FHorzScrollBar->OnChange = TNotifyEvent(&TCustomXPListBox::HorzScrollChanged, this);
}

TClass TCustomXPListBox::GetScrollBarClass() { return TCustomXPScrollBar::StaticClass(); }

void TCustomXPListBox::AfterConstruction() {
  TXPCustomControl::AfterConstruction();
  if (GetScrollBarClass() != FVertScrollBar->ClassType()) {
    MakeScrollBars(GetScrollBarClass());
    UpdateLayout();
  }
}

TCustomXPListBox::~TCustomXPListBox() {
  FVertScrollBar->OnChange = nullptr;
  FHorzScrollBar->OnChange = nullptr;
  FItems.reset();
}

void TCustomXPListBox::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // The embedded bars and panels are part of the list box, never written as its children.
  TXPCustomControl::GetChildren(
      [&](TComponent* C) {
        if (C != FVertScrollBar && C != FBottomPanel) Proc(C);
      },
      Root);
}

void TCustomXPListBox::SetItems(TStrings* Value) {
  FItems->Assign(Value);
  UpdateLayout();
}

void TCustomXPListBox::SelectionChanged() { OnSelectionChanged(this); }
void TCustomXPListBox::ClickCheck() { OnClickCheck(this); }

Integer TCustomXPListBox::GetTextShift() { return FUseCheckBoxes ? GetThemeCheckSize().X + 2 : 0; }

TPoint TCustomXPListBox::GetThemeCheckSize() {
  return GetThemeDrawMode() == tdmThemed ? xp::ThemePartSize(BP_CHECKBOX) : TPoint{13, 13};
}

Integer TCustomXPListBox::GetItemTextWidth(Integer Index) {
  Canvas()->SetFont(Font());
  return Canvas()->TextWidth((*FItems)[Index]);
}

Integer TCustomXPListBox::GetItemTextHeight() {
  Canvas()->SetFont(Font());
  return Canvas()->TextHeight("Wg");
}

TColor TCustomXPListBox::BackgroundColor() { return Enabled() ? XPWindowColor : XPLightColor; }

// ---- Properties

void TCustomXPListBox::SetScrollBars(TXPScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  UpdateVertScrollBarVisible();
  UpdateVertScrollBar();
  UpdateHorzScrollBarVisible();
  UpdateHorzScrollBar();
  Invalidate();
}

void TCustomXPListBox::SetItemHeight(Integer Value) {
  if (FItemHeight == Value || Value < 1) return;
  FItemHeight = Value;
  UpdateItemHeight();
  Invalidate();
}

void TCustomXPListBox::SetStyle(TListBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  UpdateItemHeight();
  Invalidate();
}

void TCustomXPListBox::SetColumns(Integer Value) {
  Value = std::max(Value, 0);
  if (FColumns == Value) return;
  FColumns = Value;
  if (FColumns) FHorzOffset = 0;
  UpdateItemHeight();
  UpdateLayout();
  Invalidate();
}

void TCustomXPListBox::SetUseCheckBoxes(bool Value) {
  if (FUseCheckBoxes == Value) return;
  FUseCheckBoxes = Value;
  UpdateItemHeight();
  UpdateLayout();
  Invalidate();
}

void TCustomXPListBox::SetAlphaNumericSorting(bool Value) {
  if (FAlphaNumericSorting == Value) return;
  FAlphaNumericSorting = Value;
  if (FItems->Sorted()) {
    FItems->SetSorted(false);
    FItems->SetSorted(true);
  }
  Invalidate();
}

void TCustomXPListBox::SetSorted(bool Value) {
  if (FItems->Sorted() == Value) return;
  FItems->SetSorted(Value);
  Invalidate();
}

void TCustomXPListBox::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  if (!Value) SelectOnly();
}

void TCustomXPListBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

// ---- Item access

Integer TCustomXPListBox::SelCount() {
  if (!FMultiSelect) return -1;
  Integer N = 0;
  for (Integer I = 0; I < Count(); ++I) N += FItems->Item(I)->Selected();
  return N;
}

bool TCustomXPListBox::Selected(Integer Index) {
  TXPListItem* I = FItems->Item(Index);
  return I && I->Selected();
}

void TCustomXPListBox::SetSelected(Integer Index, bool Value) {
  TXPListItem* I = FItems->Item(Index);
  if (!I) return;
  I->SetSelected(Value);
  if (FMultiSelect) Invalidate();
}

bool TCustomXPListBox::Checked(Integer Index) { return State(Index) == cbChecked; }
void TCustomXPListBox::SetChecked(Integer Index, bool Value) { SetState(Index, Value ? cbChecked : cbUnchecked); }

TCheckBoxState TCustomXPListBox::State(Integer Index) {
  TXPListItem* I = FItems->Item(Index);
  return I ? I->State() : cbUnchecked;
}

void TCustomXPListBox::SetState(Integer Index, TCheckBoxState Value) {
  TXPListItem* I = FItems->Item(Index);
  if (!I || I->State() == Value) return;
  I->SetState(Value);
  Invalidate();
  if (FUseCheckBoxes) ClickCheck();
}

void TCustomXPListBox::ClearSelection() {
  if (!FMultiSelect) {
    SetItemIndex(-1);
    return;
  }
  for (Integer I = 0; I < Count(); ++I) FItems->Item(I)->SetSelected(false);
  Invalidate();
}

void TCustomXPListBox::SelectAll() {
  if (!FMultiSelect) return;
  for (Integer I = 0; I < Count(); ++I) FItems->Item(I)->SetSelected(true);
  Invalidate();
}

void TCustomXPListBox::SelectOnly() {
  for (Integer I = 0; I < Count(); ++I) FItems->Item(I)->SetSelected(I == FItemIndex);
  Invalidate();
}

void TCustomXPListBox::SelectRange(Integer From, Integer To, bool Value) {
  if (From > To) std::swap(From, To);
  for (Integer I = std::max(From, 0); I <= To && I < Count(); ++I) FItems->Item(I)->SetSelected(Value);
}

// ---- Geometry

void TCustomXPListBox::UpdateItemHeight() {
  Integer H = 1;
  if (FStyle == lbOwnerDrawFixed) H = FItemHeight;
  else if (FUseCheckBoxes) {
    if (GetThemeDrawMode() == tdmClassic) {
      TPoint G;
      GetCheckBoxGlyphSize(G);
      H = G.Y;
    } else {
      H = GetThemeCheckSize().Y + 3;
    }
  }
  CorrectPopupItemHeight(H);
  if (HandleAllocated() && FStyle != lbOwnerDrawFixed) H = std::max(H, GetItemTextHeight());
  FRowHeight = std::max(H, 1);
  if (HandleAllocated()) UpdatePageItems();
}

void TCustomXPListBox::UpdatePageItems() {
  const Integer Rows = std::max(FAreaHeight / FRowHeight, 1);
  if (InColumns()) {
    FRowsPerColumn = Rows;
    FPageItems = FColumns * Rows;
  } else {
    FRowsPerColumn = 0;
    FPageItems = Rows;
  }
  UpdateVertScrollBar();
}

Integer TCustomXPListBox::GetColumnWidth() {
  return InColumns() ? FAreaWidth / FColumns : std::max(FItemsWidth, FAreaWidth);
}

Integer TCustomXPListBox::GetColumnCount() { return (Count() - 1) / std::max(FRowsPerColumn, 1) + 1; }

TRect TCustomXPListBox::ItemsArea() {
  const TPoint O = GetItemsClientRect().TopLeft();
  return {O.X, O.Y, O.X + FAreaWidth, O.Y + FAreaHeight};
}

TPoint TCustomXPListBox::GetItemPosition(Integer Index) {
  const TPoint O = GetItemsClientRect().TopLeft();
  const Integer D = Index - FTopIndex;
  if (InColumns()) {
    const Integer R = std::max(FRowsPerColumn, 1);
    return {O.X + (D / R) * GetColumnWidth(), O.Y + (D % R) * FRowHeight};
  }
  return {O.X - FHorzOffset, O.Y + D * FRowHeight};
}

TRect TCustomXPListBox::ItemRect(Integer Index) {
  if (Index < 0 || Index >= Count()) return {};
  const TPoint P = GetItemPosition(Index);
  return {P.X + GetTextShift(), P.Y, P.X + GetColumnWidth(), P.Y + FRowHeight};
}

void TCustomXPListBox::UpdateItemsAreaWidth() {
  if (!HandleAllocated()) return;
  if (InColumns()) {
    FItemsWidth = GetColumnWidth();
  } else {
    Integer W = 0;
    for (Integer I = 0; I < Count(); ++I)
      if (!(*FItems)[I].empty()) W = std::max(W, GetItemTextWidth(I));
    FItemsWidth = 4 + W + (FUseCheckBoxes ? GetTextShift() : 0);
  }
  UpdateHorzScrollBarVisible();
  UpdateHorzScrollBar();
}

void TCustomXPListBox::UpdateAreaWidth() {
  if (!HandleAllocated()) return;
  // The embedded bars lie along the client edges, over the inner margins where there are any.
  const TRect R = GetItemsClientRect();
  Integer Right = R.Right;
  if (FVertScrollBar->Visible()) Right = std::min(Right, ClientRect().Right - FVertScrollBar->Width());
  FAreaWidth = std::max(Right - R.Left, 0);
  UpdateHorzScrollBarVisible();
  UpdateHorzScrollBar();
}

void TCustomXPListBox::UpdateAreaHeight() {
  if (!HandleAllocated()) return;
  const TRect R = GetItemsClientRect();
  Integer Bottom = R.Bottom;
  if (FBottomPanel->Visible()) Bottom = std::min(Bottom, ClientRect().Bottom - FBottomPanel->Height());
  FAreaHeight = std::max(Bottom - R.Top, 0);
  UpdatePageItems();
  UpdateVertScrollBarVisible();
  UpdateVertScrollBar();
}

void TCustomXPListBox::UpdateLayout() {
  if (!HandleAllocated()) return;
  UpdateItemsAreaWidth();
  UpdateVertScrollBarVisible();
  UpdateVertScrollBar();
  if (InColumns()) {
    UpdateHorzScrollBarVisible();
    UpdateHorzScrollBar();
  }
}

void TCustomXPListBox::UpdateVertScrollBarVisible() {
  const bool Show =
      !InColumns() && (FScrollBars == pssVertical || FScrollBars == pssBoth ||
                       ((FScrollBars == pssAuto || FScrollBars == pssAutoVertical) && FPageItems < Count()));
  if (Show == FVertScrollBar->Visible()) return;
  FVertScrollBar->SetVisible(Show);
  FCornerPanel->SetVisible(Show);
  UpdateAreaWidth();
}

void TCustomXPListBox::UpdateHorzScrollBarVisible() {
  bool Show = FScrollBars == pssHorizontal || FScrollBars == pssBoth;
  if (FScrollBars == pssAuto || FScrollBars == pssAutoHorizontal)
    Show = InColumns() ? FColumns < GetColumnCount() : FAreaWidth < FItemsWidth;
  if (Show == FBottomPanel->Visible()) return;
  FBottomPanel->SetVisible(Show);
  if (!Show) FHorzOffset = 0;
  UpdateAreaHeight();
}

void TCustomXPListBox::UpdateVertScrollBar() {
  if (InColumns()) return;
  FVertScrollBar->SetPageSize(0);
  if (Count() == 0) return;
  FVertScrollBar->SetParams(FTopIndex, 0, Count() - 1);
  FVertScrollBar->SetPageSize(std::min(FPageItems, Count() - 1));
  FVertScrollBar->SetLargeChange(std::max(FVertScrollBar->PageSize() - 1, 1));
}

void TCustomXPListBox::UpdateHorzScrollBar() {
  FHorzScrollBar->SetPageSize(0);
  if (FItemsWidth == 0) return;
  if (!InColumns()) {
    FHorzScrollBar->SetParams(FHorzOffset, 0, FItemsWidth - 1);
    FHorzScrollBar->SetPageSize(std::min(FAreaWidth, FItemsWidth - 1));
  } else if (Count() > 0) {
    FHorzScrollBar->SetParams(FTopIndex / std::max(FRowsPerColumn, 1), 0, GetColumnCount() - 1);
    FHorzScrollBar->SetPageSize(std::min(FColumns, Count() - 1));
    FHorzScrollBar->SetLargeChange(std::max(FHorzScrollBar->PageSize() - 1, 1));
  }
}

void TCustomXPListBox::UpdateScrollPosition() {
  if (InColumns()) FHorzScrollBar->SetPosition(FTopIndex / std::max(FRowsPerColumn, 1));
  else {
    FVertScrollBar->SetPosition(FTopIndex);
    FHorzScrollBar->SetPosition(FHorzOffset);
  }
}

void TCustomXPListBox::VertScrollChanged(TObject*) {
  if (!InColumns()) SetTopIndex(FVertScrollBar->Position());
}

void TCustomXPListBox::HorzScrollChanged(TObject*) {
  if (InColumns()) SetTopIndex(FHorzScrollBar->Position() * FRowsPerColumn);
  else SetHorzOffset(FHorzScrollBar->Position());
}

void TCustomXPListBox::SetHorzOffset(Integer Value) {
  Value = InColumns() ? 0 : std::max(std::min(Value, FItemsWidth - FAreaWidth), 0);
  if (Value == FHorzOffset) return;
  FHorzOffset = Value;
  UpdateScrollPosition();
  Invalidate();
}

void TCustomXPListBox::SetTopIndex(Integer Value) {
  if (InColumns()) {
    Value = std::min(Value, std::max(GetColumnCount() * FRowsPerColumn - FPageItems, 0));
    if (FRowsPerColumn > 0) Value -= Value % FRowsPerColumn;
  } else {
    Value = std::min(Value, Count() - std::max(FPageItems, 1));
  }
  Value = std::max(Value, 0);
  if (Value == FTopIndex) return;
  FTopIndex = Value;
  UpdateScrollPosition();
  Invalidate();
}

void TCustomXPListBox::SetItemIndex(Integer Value) {
  if (Value < 0) Value = FMouseDown ? 0 : -1;
  Value = std::min(Value, Count() - 1);
  if (Value == FItemIndex) return;
  const Integer Old = FItemIndex;
  FItemIndex = Value;
  if (!FMultiSelect) {
    if (TXPListItem* I = FItems->Item(Old)) I->SetSelected(false);
    if (TXPListItem* I = FItems->Item(Value)) I->SetSelected(true);
  }
  // A list not laid out yet shows one row at least.
  const Integer Page = std::max(FPageItems, 1);
  if (Value >= 0 && !(Value >= FTopIndex && Value < FTopIndex + Page) && !FMouseSelecting)
    SetTopIndex(!InColumns() && Value >= FTopIndex + Page ? Value + 1 - Page : Value);
  UpdateScrollPosition();
  Invalidate();
  if (Value != -1 && FClickLock == 0 && !FMouseSelecting) Click();
}

void TCustomXPListBox::SelectByMouse(Integer Index) {
  FMouseSelecting = true;
  TScopeExit Clear([&] { FMouseSelecting = false; });
  SetItemIndex(Index);
}

void TCustomXPListBox::SetItemIndexQuietly(Integer Index) {
  ++FClickLock;
  TScopeExit Unlock([&] { --FClickLock; });
  SetItemIndex(Index);
}

// ---- Hit tests

bool TCustomXPListBox::IsPointOnScrollBars(TPoint P) {
  auto On = [&](TControl* C) { return C->Visible() && C->BoundsRect().Contains(P); };
  return On(FVertScrollBar) || On(FBottomPanel);
}

bool TCustomXPListBox::IsPointOnCheckBox(TPoint P) {
  if (!FUseCheckBoxes) return false;
  const Integer X = P.X - GetItemsClientRect().Left;
  if (InColumns()) return X % std::max(GetColumnWidth(), 1) < GetTextShift();
  return X < GetTextShift() - FHorzOffset;
}

Integer TCustomXPListBox::GetItemIndexAtPoint(TPoint P, bool AllowOutside) {
  const TPoint O = GetItemsClientRect().TopLeft();
  const Integer X = P.X - O.X, Y = P.Y - O.Y;
  if (InColumns()) {
    if (Y < 0) return FTopIndex - 1;
    if (AllowOutside || Y < FRowsPerColumn * FRowHeight)
      return (X / std::max(GetColumnWidth(), 1)) * FRowsPerColumn + Y / FRowHeight + FTopIndex;
    return FRowsPerColumn * FColumns + FTopIndex;
  }
  if (AllowOutside) return Y / FRowHeight + FTopIndex;
  if (Y < 0) return FTopIndex - 1;
  if (Y >= std::min(FPageItems + 1, Count() - FTopIndex) * FRowHeight) return -1;
  return Y / FRowHeight + FTopIndex;
}

Integer TCustomXPListBox::ItemAtPos(TPoint Pos, bool Existing) {
  const Integer I = GetItemIndexAtPoint(Pos, !Existing);
  return Existing && (I < 0 || I >= Count()) ? -1 : I;
}

Integer TCustomXPListBox::FindItemByPrefix(AnsiString Text, bool AllowShorten, Integer Start) {
  while (!Text.empty()) {
    const AnsiString Lower = AnsiLowerCase(Text);
    auto Matches = [&](Integer I) { return AnsiLowerCase((*FItems)[I].substr(0, Text.size())) == Lower; };
    for (Integer I = Start + 1; I < Count(); ++I)
      if (Matches(I)) return I;
    for (Integer I = 0; I <= Start && I < Count(); ++I)
      if (Matches(I)) return I;
    if (!AllowShorten) break;
    Text.pop_back();
  }
  return -1;
}

// ---- Painting

void TCustomXPListBox::DoDrawEmptySpace() {
  const TRect A = ItemsArea();
  const Integer N = std::min(InColumns() ? FRowsPerColumn : FPageItems, Count() - FTopIndex);
  const Integer Y = A.Top + std::max(N, 0) * FRowHeight;
  Canvas()->Brush()->SetColor(BackgroundColor());
  Canvas()->Brush()->SetStyle(bsSolid);
  if (InColumns() || FTopIndex + N >= Count()) Canvas()->FillRect({A.Left, Y, A.Right, A.Bottom});
  if (InColumns() && Count() > 0) {
    const Integer L = std::min(Count() - 1, FColumns * FRowsPerColumn + FTopIndex - 1);
    const TPoint P = GetItemPosition(L);
    Canvas()->FillRect({P.X, P.Y + FRowHeight, P.X + GetColumnWidth(), Y});
    Canvas()->FillRect({P.X + GetColumnWidth(), A.Top, A.Right, Y});
  }
  if (Focused() && FItemIndex < 0) PaintItem(-1);
}

void TCustomXPListBox::DoDrawCheck(Integer Index) {
  const TPoint P = GetItemPosition(Index);
  const TRect Area(P.X, P.Y, P.X + GetTextShift(), P.Y + FRowHeight);
  Canvas()->Brush()->SetColor(BackgroundColor());
  Canvas()->FillRect(Area);
  if (Index >= Count()) return;
  const TCheckBoxState S = State(Index);
  HDC DC = Canvas()->Handle();
  if (GetThemeDrawMode() == tdmClassic) {
    TPoint G;
    GetCheckBoxGlyphSize(G);
    TRect Box = Bounds(Area.Left + 1, Area.Top + (Area.Height() - G.Y) / 2, G.X, G.Y);
    UINT F = DFCS_BUTTONCHECK | DFCS_ADJUSTRECT;
    if (Index == FHotItem) F |= DFCS_HOT;
    if (Index == FPressedCheckItem) F |= DFCS_PUSHED;
    if (!Enabled() || S == cbGrayed) F |= DFCS_INACTIVE;
    if (S != cbUnchecked) F |= DFCS_CHECKED;
    DrawFrameControl(DC, Box, DFC_BUTTON, F);
    return;
  }
  const Integer Look = !Enabled() ? 3 : Index == FPressedCheckItem ? 2 : Index == FHotItem ? 1 : 0;
  const Integer Group = S == cbChecked ? 4 : S == cbGrayed ? 8 : 0;
  const TPoint C = GetThemeCheckSize();
  const Integer Left = Area.Left + (GetThemeDrawMode() == tdmSkin ? 0 : 1);
  xp::DrawThemeButton(DC, Bounds(Left, Area.Top + (Area.Height() - C.Y) / 2, C.X, C.Y),
                      tbCheckBoxUncheckedNormal + Group + Look);
}

void TCustomXPListBox::DrawItemCheck(Integer Index) {
  if (!FUseCheckBoxes || Index < 0 || Index >= Count()) return;
  if (InColumns() || FStyle == lbStandard || ComponentState().Contains(csDesigning)) DoDrawCheck(Index);
  else DoOwnerDrawItem(Index);
}

void TCustomXPListBox::DoDrawItem(Integer Index) {
  if (FUseCheckBoxes) DoDrawCheck(Index);
  const TPoint P = GetItemPosition(Index);
  const TRect R(P.X + GetTextShift(), P.Y, P.X + GetColumnWidth(), P.Y + FRowHeight);
  const bool Sel = Selected(Index);
  TColor Back, Text;
  if (Enabled()) Back = Sel ? XPHighlightColor : XPWindowColor, Text = Sel ? XPHighlightTextColor : Font()->Color();
  else Back = Sel ? XPShadowColor : XPLightColor, Text = Sel ? XPLightColor : XPShadowColor;
  Canvas()->Brush()->SetColor(Back);
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->FillRect(R);
  if (Index >= 0 && Index < Count()) {
    TRect T = R;
    T.Left += 2;
    if (InColumns()) T.Right -= 2;
    DrawCaptionDC(Canvas()->Handle(), T, Utf8ToWide((*FItems)[Index]), Font(), Text, taLeftJustify, tlCenter,
                  TXPDrawCaptionFlags{dcfNoPrefix}, epNone);
  }
  if (Focused() && Index == FItemIndex) {
    TRect F = R;
    F.Right = F.Left + FAreaWidth;
    ::qw::DrawFocusRect(Canvas()->Handle(), F);
  }
}

void TCustomXPListBox::DoOwnerDrawItem(Integer Index) {
  const TPoint P = GetItemPosition(Index);
  const TRect R(P.X, P.Y, P.X + GetColumnWidth(), P.Y + FRowHeight);
  TOwnerDrawState S;
  if (Selected(Index)) S.Include(odSelected);
  if (!Enabled()) S.Include(odDisabled);
  if (Checked(Index)) S.Include(odChecked);
  if (Index == FItemIndex) S.Include(odFocused);
  if (Index == FHotItem) S.Include(odHotLight);
  if (OnDrawItem) OnDrawItem(this, Index, R, S);
}

void TCustomXPListBox::PaintItem(Integer Index) {
  if (Index >= 0 && Index < Count()) {
    if (InColumns() || FStyle == lbStandard || ComponentState().Contains(csDesigning)) DoDrawItem(Index);
    else DoOwnerDrawItem(Index);
  } else if (Index == -1 && FTopIndex == 0) {
    const TRect A = ItemsArea();
    TRect F(A.Left + GetTextShift(), A.Top, A.Right, A.Top + FRowHeight);
    ::qw::DrawFocusRect(Canvas()->Handle(), F);
  }
}

void TCustomXPListBox::Paint() {
  DoDrawEmptySpace();
  HDC DC = Canvas()->Handle();
  HRGN Saved = 0;
  ClipRectSave(DC, ItemsArea(), Saved, false);
  const Integer M = std::min(FPageItems, Count() - FTopIndex);
  for (Integer I = FTopIndex; I <= FTopIndex + M && I < Count(); ++I) PaintItem(I);
  ClipRegionRestore(DC, Saved);
}

// ---- Window

void TCustomXPListBox::CreateParams(TCreateParams& Params) {
  TXPCustomControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) {
    if (GetThemeDrawMode() == tdmClassic) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  Params.Style |= WS_CLIPCHILDREN;
}

void TCustomXPListBox::CreateHandle() {
  TXPCustomControl::CreateHandle();
  UpdateAreaWidth();
  UpdateAreaHeight();
  UpdateItemHeight();
  UpdateLayout();
  SetTopIndex(FTopIndex);
  if (FItemIndex >= FTopIndex + FPageItems) SetTopIndex(FItemIndex + 1 - FPageItems);
}

void TCustomXPListBox::WMSize(TMessage& Message) {
  InheritedMessage(TCustomXPListBox::StaticClass(), &Message);
  if (!HandleAllocated()) return;
  UpdateItemHeight();
  UpdateAreaWidth();
  UpdateAreaHeight();
}

void TCustomXPListBox::WMNCCalcSize(TMessage& Message) {
  NCCalcSize(Message);
  InheritedMessage(TCustomXPListBox::StaticClass(), &Message);
}

void TCustomXPListBox::NCCalcSize(TMessage& Message) {
  // The themed frame is two pixels wide: the border and a line in the window colour.
  if (FBorderStyle != bsSingle || GetThemeDrawMode() == tdmClassic || !Message.LParam) return;
  TRect* R = Message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                            : reinterpret_cast<TRect*>(Message.LParam);
  R->Inflate(-1, -1);
}

void TCustomXPListBox::WMNCPaint(TMessage& Message) {
  if (!NCPaint()) InheritedMessage(TCustomXPListBox::StaticClass(), &Message);
}

bool TCustomXPListBox::NCPaint() {
  if (FBorderStyle != bsSingle || GetThemeDrawMode() == tdmClassic) return false;
  TColor Outer = FFrameColor, Inner = XPWindowColor;
  if (GetThemeDrawMode() == tdmThemed) {
    TColor Fill = Inner, Border = Outer;
    GetThemeEditColors(Enabled(), false, Fill, Border);
    TColor C;
    if (GetFlatThemeColor("EDIT", EP_EDITTEXT, Enabled() ? ETS_NORMAL : ETS_DISABLED, TMT_BORDERCOLOR, C)) Outer = C;
    Inner = Fill;
  }
  HDC DC = XPGetWindowDC(Handle());
  TRect W;
  GetWindowRect(Handle(), &W);
  TRect R(0, 0, W.Width(), W.Height());
  xp::FillSolid(DC, {R.Left, R.Top, R.Right, R.Top + 1}, Outer);
  xp::FillSolid(DC, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, Outer);
  xp::FillSolid(DC, {R.Left, R.Top, R.Left + 1, R.Bottom}, Outer);
  xp::FillSolid(DC, {R.Right - 1, R.Top, R.Right, R.Bottom}, Outer);
  R.Inflate(-1, -1);
  xp::FillSolid(DC, {R.Left, R.Top, R.Right, R.Top + 1}, Inner);
  xp::FillSolid(DC, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, Inner);
  xp::FillSolid(DC, {R.Left, R.Top, R.Left + 1, R.Bottom}, Inner);
  xp::FillSolid(DC, {R.Right - 1, R.Top, R.Right, R.Bottom}, Inner);
  XPReleaseWindowDC(Handle(), DC);
  return true;
}

void TCustomXPListBox::CMFontChanged(TMessage& Message) {
  InheritedMessage(TCustomXPListBox::StaticClass(), &Message);
  UpdateItemHeight();
  Invalidate();
}

void TCustomXPListBox::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TCustomXPListBox::StaticClass(), &Message);
  Invalidate();
  FVertScrollBar->SetEnabled(Enabled());
  FHorzScrollBar->SetEnabled(Enabled());
}

void TCustomXPListBox::CMMouseLeave(TMessage& Message) {
  InheritedMessage(TCustomXPListBox::StaticClass(), &Message);
  FHotItem = FTrackItem = -1;
  Invalidate();
}

void TCustomXPListBox::WMGetDlgCode(TMessage& Message) {
  InheritedMessage(TCustomXPListBox::StaticClass(), &Message);
  Message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TCustomXPListBox::WMSetFocus(TMessage& Message) {
  InheritedMessage(TCustomXPListBox::StaticClass(), &Message);
  Invalidate();
}

void TCustomXPListBox::WMKillFocus(TMessage& Message) {
  InheritedMessage(TCustomXPListBox::StaticClass(), &Message);
  Invalidate();
}

AnsiString TCustomXPListBox::GetText() { return FItemIndex >= 0 ? (*FItems)[FItemIndex] : AnsiString(); }

void TCustomXPListBox::SetTextValue(const AnsiString& Value) { SetItemIndex(FItems->IndexOf(Value)); }

// ---- Mouse

void TCustomXPListBox::WMLButtonDown(TMessage& Message) {
  InheritedMessage(TCustomXPListBox::StaticClass(), &Message);
  FMouseDown = true;
  if (CanFocus() && !Focused()) SetFocus();
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  if (IsPointOnScrollBars(P)) return;
  if (IsPointOnCheckBox(P)) {
    const Integer I = ItemAtPos(P, true);
    if (I >= 0) {
      FPressedCheckItem = I;
      Invalidate();
    }
    return;
  }
  const bool Shift = Message.WParam & MK_SHIFT, Ctrl = Message.WParam & MK_CONTROL;
  FMouseSelecting = true;
  TScopeExit Clear([&] { FMouseSelecting = false; });
  const Integer I = ItemAtPos(P, true);
  if (I >= 0) SetItemIndex(I);
  if (!(FMultiSelect && Shift)) FAnchorIndex = FItemIndex;
  FLastIndex = FItemIndex;
  if ((Ctrl && !Shift) || (FMultiSelect && !FExtendedSelect)) {
    FSelectValue = FMultiSelect ? !Selected(FItemIndex) : true;
    SetSelected(FItemIndex, FSelectValue);
  } else {
    SelectOnly();
    FSelectValue = true;
    if (Shift) SelectRange(FAnchorIndex, FItemIndex, true);
  }
  Invalidate();
}

void TCustomXPListBox::WMMouseMove(TMessage& Message) {
  InheritedMessage(TCustomXPListBox::StaticClass(), &Message);
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  const Integer Hot = ClientRect().Contains(P) ? ItemAtPos(P, true) : -1;
  if (Hot != FHotItem) {
    FHotItem = Hot;
    if (FUseCheckBoxes) Invalidate();
  }
  if (!FMouseDown) return;
  if (DragMode() == dmAutomatic && !Dragging()) BeginDrag(false);
  if (IsPointOnScrollBars(P)) return;
  const TRect C = ItemsArea();
  const Integer D = P.Y < C.Top ? C.Top - P.Y : P.Y >= C.Bottom ? P.Y - C.Bottom + 1 : 0;
  FAutoScrollTimer->SetInterval(D > 100 ? 25 : D > 50 ? 75 : 300);
  FAutoScrollTimer->SetEnabled(D > 0);
  FMouseSelecting = true;
  TScopeExit Clear([&] { FMouseSelecting = false; });
  ExtendSelectionTo(ItemAtPos(P, true));
}

void TCustomXPListBox::AutoScrollTick(TObject*) {
  TPoint P;
  GetCursorPos(&P);
  Integer I = GetItemIndexAtPoint(ScreenToClient(P), true);
  I = std::max(std::min(I, Count() - 1), 0);
  ExtendSelectionTo(I);
}

void TCustomXPListBox::ExtendSelectionTo(Integer I) {
  FTrackItem = I;
  if (I == -1) return;
  if (I != FLastIndex) {
    if (!FMultiSelect) {
      SetItemIndex(I);
      SelectOnly();
    } else if (FExtendedSelect) {
      // Undo the last step's range, then apply the range from the anchor.
      for (Integer J = std::max(std::min(FLastIndex, I), 0); J <= std::max(FLastIndex, I) && J < Count(); ++J)
        SetSelected(J, !Selected(J));
      SelectRange(FAnchorIndex, I, FSelectValue);
    }
    FLastIndex = I;
  }
  SetItemIndex(I);
}

void TCustomXPListBox::WMLButtonUp(TMessage& Message) {
  FMouseDown = false;
  const Integer Pressed = FPressedCheckItem;
  FPressedCheckItem = -1;
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  if (Pressed >= 0 && IsPointOnCheckBox(P) && ItemAtPos(P, true) == Pressed) {
    switch (State(Pressed)) {
      case cbChecked: SetState(Pressed, cbUnchecked); break;
      case cbGrayed: SetState(Pressed, cbChecked); break;
      case cbUnchecked: SetState(Pressed, FAllowGrayed ? cbGrayed : cbChecked); break;
    }
  }
  if (Pressed >= 0) Invalidate();
  FAutoScrollTimer->SetEnabled(false);
  InheritedMessage(TCustomXPListBox::StaticClass(), &Message);
}

void TCustomXPListBox::WMMouseWheel(TMessage& Message) {
  const Integer Steps = SmallInt((Message.WParam >> 16) & 0xFFFF) / 120;
  if (Steps != 0) {
    const WPARAM Keys = Message.WParam & 0xFFFF;
    Integer Lines = Keys == MK_CONTROL ? FPageItems - 1 : InColumns() ? 1 : 3;
    if (InColumns()) Lines *= FRowsPerColumn;
    SetTopIndex(FTopIndex - Steps * Lines);
    TPoint P;
    GetCursorPos(&P);
    FTrackItem = FHotItem = ItemAtPos(ScreenToClient(P), true);
  }
  Message.Result = 1;
}

// ---- Keys

void TCustomXPListBox::KeyDown(Word& Key, TShiftState Shift) {
  TXPCustomControl::KeyDown(Key, Shift);
  if (Key == 0) return;
  const Integer Before = FItemIndex;
  if (FMultiSelect) ++FClickLock;
  TScopeExit Unlock([&] {
    if (!FMultiSelect) return;
    if (--FClickLock == 0 && FItemIndex >= 0 && FItemIndex != Before && !FMouseSelecting) Click();
  });
  Integer I = FItemIndex;
  switch (Key) {
    case VK_SPACE:
      if (FUseCheckBoxes) SetChecked(I, !Checked(I));
      if (!FExtendedSelect) SetSelected(I, !Selected(I));
      return;
    case VK_PRIOR: I = std::max(I - FPageItems + 1, 0); break;
    case VK_NEXT: I = I + FPageItems - 1; break;
    case VK_END: I = Count() - 1; break;
    case VK_HOME: I = 0; break;
    case VK_LEFT: I = I - FRowsPerColumn < 1 ? 0 : I - FRowsPerColumn; break;
    case VK_RIGHT: I = I + FRowsPerColumn; break;
    case VK_UP: I = I < 2 ? 0 : I - 1; break;
    case VK_DOWN: I = I + 1; break;
    default: return;
  }
  SetItemIndex(I);
  if (!FMultiSelect || !Shift.Contains(ssShift)) {
    if (FExtendedSelect) SelectOnly();
    FAnchorIndex = FItemIndex;
  } else if (FExtendedSelect) {
    SelectRange(FLastIndex, FItemIndex, false);
    SelectRange(FAnchorIndex, FItemIndex, true);
  }
  FLastIndex = FItemIndex;
  Key = 0;
}

void TCustomXPListBox::KeyPress(WideChar& Key) {
  TXPCustomControl::KeyPress(Key);
  if (!FAutoComplete || Key == 0) return;
  const DWORD Now = GetTickCount();
  if (Now - FLastKeyTime >= DWORD(FAutoCompleteDelay)) FSearchText.clear();
  FLastKeyTime = Now;
  if (Key == VK_BACK) {
    // Removes the last character whole (a UTF-8 sequence).
    while (!FSearchText.empty() && (Byte(FSearchText.back()) & 0xC0) == 0x80) FSearchText.pop_back();
    if (!FSearchText.empty()) FSearchText.pop_back();
  } else if (Key == VK_RETURN || Key == VK_ESCAPE) {
    return;
  } else {
    FSearchText += WideToUtf8(std::u16string(1, Key));
  }
  if (FSearchText.empty()) {
    SetItemIndex(0);
    Click();
  } else {
    const Integer I = FindItemByPrefix(FSearchText, true, FItemIndex);
    if (I >= 0) {
      if (FMultiSelect) ClearSelection();
      ++FClickLock;
      SetItemIndex(I);
      --FClickLock;
      FAnchorIndex = I;
      if (FMultiSelect) SetSelected(I, true);
      Click();
    }
  }
  if (Key != VK_BACK) Key = 0;
}

void Initialize_XPLists() { RegisterClasses({TXPListBox::StaticClass()}); }

// ---- The list that pops up under a combo

namespace {
TXPCustomPopupListBox* GOpenList = nullptr;
HHOOK GMouseHook = 0;
}  // namespace

struct TPopupListHook {
  /// Every mouse message of the thread while a list is open: a left press or release outside
  /// the list closes it.
  static LRESULT MouseProc(int Code, WPARAM W, LPARAM L) {
    const HHOOK Hook = GMouseHook;
    if (Code >= 0 && GOpenList) {
      const auto* M = reinterpret_cast<const MOUSEHOOKSTRUCT*>(L);
      const bool Button = W == WM_LBUTTONDOWN || W == WM_LBUTTONUP || W == WM_NCLBUTTONDOWN || W == WM_NCLBUTTONUP;
      TRect ListRect;
      GetWindowRect(GOpenList->Handle(), &ListRect);
      if (Button && !ListRect.Contains(M->pt)) {
        TRect ComboRect;
        GetWindowRect(GOpenList->FComboControl->Handle(), &ComboRect);
        GOpenList->PressedOutside(M->pt, ComboRect.Contains(M->pt));
      }
    }
    // The next hook always hears of the message.
    return CallNextHookEx(Hook, Code, W, L);
  }
};

TXPCustomPopupListBox::TXPCustomPopupListBox(TWinControl* ACombo) : TCustomXPListBox(ACombo), FComboControl(ACombo) {
  FControlStyle.Include(csNoDesignVisible);
  SetVisible(false);
  SetTabStop(false);
  SetFrameColor(clWindowFrame);
}

TXPCustomPopupListBox::~TXPCustomPopupListBox() { StopWatching(); }

bool TXPCustomPopupListBox::IsOpenList() const { return GOpenList == this; }

void TXPCustomPopupListBox::CreateParams(TCreateParams& Params) {
  TCustomXPListBox::CreateParams(Params);
  Params.Style = WS_POPUP | WS_CLIPCHILDREN | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WndParent = FComboControl->Handle();
}

void TXPCustomPopupListBox::ShowAt(Integer X, Integer Y, Integer W, Integer DropDownCount, Integer ExtraBorder,
                                   bool InWorkArea) {
  const Integer Rows = std::max(std::min(DropDownCount, Count()), 1);
  Integer H = 2 * (GetSystemMetrics(SM_CYBORDER) + ExtraBorder) + RowHeight() * Rows;
  if (HorzScrollBar() && HorzScrollBar()->Parent() && HorzScrollBar()->Parent()->Visible())
    H += HorzScrollBar()->Height();
  MONITORINFO Info;
  GetMonitorInfo(MonitorFromPoint({X, Y}, 2), &Info);
  const TRect& Area = InWorkArea ? Info.rcWork : Info.rcMonitor;
  X -= std::max(X + W - Area.Right, 0);
  Y -= std::max(Y + H - Area.Bottom, 0);
  SetBounds(X, Y, W, H);
  SetWindowPos(Handle(), HWND_TOPMOST, X, Y, W, H, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetTopIndex(ItemIndex());
  SetVisible(true);
}

void TXPCustomPopupListBox::StartWatching() {
  GOpenList = this;
  if (!GMouseHook) GMouseHook = SetWindowsHookEx(WH_MOUSE, TPopupListHook::MouseProc, 0, GetCurrentThreadId());
}

void TXPCustomPopupListBox::StopWatching() {
  if (GOpenList != this) return;
  GOpenList = nullptr;
  if (GMouseHook) UnhookWindowsHookEx(GMouseHook);
  GMouseHook = 0;
  if (HWND Capture = GetCapture()) SendMessage(Capture, WM_CANCELMODE, 0, 0);
}

}  // namespace qw
