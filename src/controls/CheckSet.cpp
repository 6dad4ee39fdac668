/*
 * Keeps a collection of items, each with a real check box, and lays the boxes out in a grid.
 * Layout has two stages: MeasureBoxes sizes each box to its caption and finds the row height, then
 * calls ArrangeBoxes, which picks the column count and positions the visible boxes. Changes to box
 * size or row height start at the first stage, those that only affect placement at the second.
 * Both stages wait while an update is open and do nothing until the control is loaded and has a
 * window handle, which is why Loaded and CreateHandle measure again.
 */
#include "controls/CheckSet.h"

#include <algorithm>
#include <vector>

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "controls/SmoothText.h"
#include "controls/Startup.h"
#include "controls/Utils.h"

namespace qw {

QW_PUBLISHED(TXPCheckBoxItem, "XPCheckSet",
             Property("Caption", &TXPCheckBoxItem::Caption, &TXPCheckBoxItem::SetCaption),
             Property("Checked", &TXPCheckBoxItem::Checked, &TXPCheckBoxItem::SetChecked).Default(false),
             Property("Enabled", &TXPCheckBoxItem::Enabled, &TXPCheckBoxItem::SetEnabled).Default(true),
             Property("Visible", &TXPCheckBoxItem::Visible, &TXPCheckBoxItem::SetVisible).Default(true),
             Event("OnClick", &TXPCheckBoxItem::OnClick, &TXPCheckBoxItem::SetOnClick))
QW_CLASS_IMPL(TXPCheckBoxItems, "XPCheckSet")

QW_PUBLISHED(
    TXPCheckBoxesControl, "XPCheckSet", Property("Align"),
    Property("Alignment", &TXPCheckBoxesControl::Alignment, &TXPCheckBoxesControl::SetAlignment)
        .Default(lrRightJustify),
    Property("Anchors"),
    Property("AutoSize", &TXPCheckBoxesControl::AutoSize, &TXPCheckBoxesControl::SetAutoSize).Default(false),
    Property("CheckBoxes", &TXPCheckBoxesControl::CheckBoxes, &TXPCheckBoxesControl::SetCheckBoxes),
    Property("Color").Stored(false), Property("Constraints"), Property("DragCursor"), Property("DragMode"),
    Property("Enabled"),
    Property("EqualColumns", &TXPCheckBoxesControl::EqualColumns, &TXPCheckBoxesControl::SetEqualColumns).Default(true),
    Property("Font"),
    Property("HorizontalGap", &TXPCheckBoxesControl::HorizontalGap, &TXPCheckBoxesControl::SetHorizontalGap).Default(8),
    Property("ParentColor").Stored(false), Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"),
    Property("ShowHint"), Property("SmoothDraw"), Property("TabOrder"), Property("TabStop").Default(false),
    Property("VerticalGap", &TXPCheckBoxesControl::VerticalGap, &TXPCheckBoxesControl::SetVerticalGap).Default(0),
    Property("Visible"), Event("OnCanResize"), Event("OnClick"), Event("OnConstrainedResize"), Event("OnContextPopup"),
    Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"),
    Event("OnExit"), Event("OnMouseDown"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseMove"),
    Event("OnMouseUp"), Event("OnResize"), Event("OnStartDrag"),
    Message(CM_FONTCHANGED, &TXPCheckBoxesControl::CMFontChanged),
    Message(WM_ERASEBKGND, &TXPCheckBoxesControl::WMEraseBkgnd),
    Message(WM_XPREQUESTALIGN, &TXPCheckBoxesControl::WMRequestAlign))

// ---- TXPCheckBoxItem

TXPCheckBoxItem::TXPCheckBoxItem(TCollection* Collection) : TCollectionItem(Collection) {
  // A collection of another type gives no control; the box then has neither owner nor parent, and
  // no layout runs.
  TXPCheckBoxesControl* Set = Control();
  FCheckBox = new TXPCheckBox(Set);
  if (Set) {
    FCheckBox->SetParent(Set);
    FCheckBox->SetAlignment(Set->Alignment());
    FCheckBox->SetSmoothDraw(Set->SmoothDraw());
    Set->MeasureBoxes();
  }
}

TXPCheckBoxItem::~TXPCheckBoxItem() {
  TXPCheckBoxesControl* Set = Control();
  // The item deletes the box, although the control is its component owner. The pointer is cleared
  // before ArrangeBoxes, which skips items without a box.
  delete FCheckBox;
  FCheckBox = nullptr;
  if (Set && !Set->ComponentState().Contains(csDestroying)) Set->ArrangeBoxes();
}

TXPCheckBoxesControl* TXPCheckBoxItem::Control() const {
  auto* Items = dynamic_cast<TXPCheckBoxItems*>(Collection());
  return Items ? Items->Control() : nullptr;
}

void TXPCheckBoxItem::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TXPCheckBoxItem*>(Source);
  if (!Other) {
    TCollectionItem::Assign(Source);
    return;
  }
  SetCaption(Other->Caption());
  SetChecked(Other->Checked());
  SetEnabled(Other->Enabled());
  SetVisible(Other->Visible());
  SetOnClick(Other->OnClick());
}

void TXPCheckBoxItem::SetCaption(const AnsiString& Value) {
  if (FCheckBox->Caption() == Value) return;
  FCheckBox->SetCaption(Value);
  if (TXPCheckBoxesControl* Set = Control()) Set->MeasureBoxes();
}

void TXPCheckBoxItem::SetVisible(bool Value) {
  FVisible = Value;
  TXPCheckBoxesControl* Set = Control();
  if (Set && Set->ComponentState().Contains(csDesigning)) {
    // At design time a hidden item's box stays visible in the designer only.
    TControlStyle S = FCheckBox->ControlStyle();
    if (Value) S.Include(csNoDesignVisible);
    else S.Exclude(csNoDesignVisible);
    FCheckBox->SetControlStyle(S);
  } else {
    FCheckBox->SetVisible(Value);
  }
  // A hidden box gives up its cell, so the boxes after it move up.
  if (Set) Set->ArrangeBoxes();
}

void TXPCheckBoxItem::SetIndex(Integer Value) {
  TCollectionItem::SetIndex(Value);
  if (TXPCheckBoxesControl* Set = Control()) Set->ArrangeBoxes();
}

// ---- TXPCheckBoxItems

TXPCheckBoxItems::TXPCheckBoxItems(TXPCheckBoxesControl* AOwner)
    : TOwnedCollection(AOwner, TXPCheckBoxItem::StaticClass()), FControl(AOwner) {}

void TXPCheckBoxItems::SetItems(Integer Index, TXPCheckBoxItem* Value) {
  if (Items(Index) != Value) Items(Index)->Assign(Value);
}

// ---- TXPCheckBoxesControl

TXPCheckBoxesControl::TXPCheckBoxesControl(TComponent* AOwner)
    : TXPCustomControl(AOwner), FCheckBoxes(std::make_unique<TXPCheckBoxItems>(this)) {
  SetParentColor(true);
  SetTabStop(false);
}

TXPCheckBoxesControl::~TXPCheckBoxesControl() {
  // Sets csDestroying first, so that the items' destructors skip the layout; the collection then
  // goes while the control is still whole.
  Destroying();
  FCheckBoxes.reset();
}

void TXPCheckBoxesControl::CreateParams(TCreateParams& Params) {
  TXPCustomControl::CreateParams(Params);
  // Keeps the control's own painting, the parent background included, from drawing over the boxes.
  Params.Style |= WS_CLIPCHILDREN;
}

// Gives null for an index out of range, which the checked and enabled accessors turn into False or
// no action.
TXPCheckBox* TXPCheckBoxesControl::Box(Integer Index) {
  return Index >= 0 && Index < FCheckBoxes->Count() ? FCheckBoxes->Items(Index)->CheckBox() : nullptr;
}

bool TXPCheckBoxesControl::Checked(Integer Index) {
  TXPCheckBox* B = Box(Index);
  return B && B->Checked();
}

void TXPCheckBoxesControl::SetChecked(Integer Index, bool Value) {
  if (TXPCheckBox* B = Box(Index)) B->SetChecked(Value);
}

bool TXPCheckBoxesControl::CBEnabled(Integer Index) {
  TXPCheckBox* B = Box(Index);
  return B && B->Enabled();
}

void TXPCheckBoxesControl::SetCBEnabled(Integer Index, bool Value) {
  if (TXPCheckBox* B = Box(Index)) B->SetEnabled(Value);
}

// Only the outermost EndUpdate does the work, and one without a matching BeginUpdate is ignored. A
// pending measure is tried first, since measuring ends by arranging.
void TXPCheckBoxesControl::EndUpdate() {
  if (FUpdateCount <= 0 || --FUpdateCount > 0) return;
  if (FMeasurePending) MeasureBoxes();
  else if (FArrangePending) ArrangeBoxes();
}

void TXPCheckBoxesControl::SetCheckBoxes(TXPCheckBoxItems* Value) {
  if (Value != FCheckBoxes.get()) FCheckBoxes->Assign(Value);
  MeasureBoxes();
}

void TXPCheckBoxesControl::SetAlignment(TLeftRight Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  for (Integer I = 0; I < FCheckBoxes->Count(); ++I) Box(I)->SetAlignment(Value);
  ArrangeBoxes();
}

void TXPCheckBoxesControl::SetEqualColumns(bool Value) {
  FEqualColumns = Value;
  ArrangeBoxes();
}

// The gap is part of each box's width, so the boxes have to be measured again.
void TXPCheckBoxesControl::SetHorizontalGap(Integer Value) {
  FHorizontalGap = Value;
  MeasureBoxes();
}

void TXPCheckBoxesControl::SetVerticalGap(Integer Value) {
  FVerticalGap = Value;
  MeasureBoxes();
}

void TXPCheckBoxesControl::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  if (Value) ArrangeBoxes();
}

bool TXPCheckBoxesControl::CanLayOut() {
  const TComponentState S = ComponentState();
  return !S.Contains(csLoading) && !S.Contains(csDestroying) && HandleAllocated();
}

void TXPCheckBoxesControl::MeasureBoxes() {
  if (FUpdateCount > 0) {
    FMeasurePending = true;
    return;
  }
  // Cleared even if the layout cannot run yet, because Loaded and CreateHandle measure afresh.
  FMeasurePending = false;
  if (!CanLayOut()) return;
  FRowHeight = 0;
  // Hidden items are measured too, so their height counts towards the row height.
  for (Integer I = 0; I < FCheckBoxes->Count(); ++I) {
    TXPCheckBox* B = Box(I);
    if (!B) continue;
    B->HandleNeeded();
    TCanvas* C = B->Canvas();
    C->SetFont(B->Font());
    const WideString Text = Utf8ToWide(B->Caption());
    Integer W = 0, H = 0;
    if (SmoothDraw()) {
      W = SmoothTextWidth(C, Text);
      H = SmoothTextHeight(C, Text);
    } else {
      TRect R{0, 0, 0, 0};
      DrawTextW(C->Handle(), Text.data(), Integer(Text.size()), &R, DT_CALCRECT);
      W = R.Width();
      H = R.Height();
    }
    // With the default gap, a caption of 40 by 13 pixels gives a box of 40 + 8 + 15 = 63 by 17; a
    // caption 16 pixels high gives a height of 18.
    B->SetBounds(B->Left(), B->Top(), W + FHorizontalGap + 15, H >= 15 ? H + 2 : 17);
    FRowHeight = std::max(FRowHeight, B->Height());
  }
  FRowHeight += FVerticalGap;
  ArrangeBoxes();
}

void TXPCheckBoxesControl::ArrangeBoxes() {
  if (FUpdateCount > 0) {
    FArrangePending = true;
    return;
  }
  FArrangePending = false;
  // Resizing the control below can lead through Resize back into this method; FArranging stops
  // that inner call.
  if (!CanLayOut() || FArranging) return;
  FArranging = true;
  TScopeExit Done([this] { FArranging = false; });
  std::vector<TXPCheckBox*> V;
  for (Integer I = 0; I < FCheckBoxes->Count(); ++I) {
    TXPCheckBoxItem* Item = FCheckBoxes->Items(I);
    if (!Item->CheckBox()) continue;
    // The collection index is used, hidden items included, so the tab order follows the
    // collection.
    Item->CheckBox()->SetTabOrder(TTabOrder(I));
    if (Item->Visible()) V.push_back(Item->CheckBox());
  }
  const Integer N = Integer(V.size());
  // The most columns that fit, one at the least.
  std::vector<Integer> Widths;
  Integer Columns = 1;
  // Tries column counts from the highest down and stops at the first where each row fits. Five
  // equal boxes of 60 in a width of 200 need 300, then 240, then 180, so three columns are chosen.
  // A single column is accepted even when it is too wide; with no visible boxes the loop is
  // skipped.
  for (Integer C = N; C >= 1; --C) {
    Widths.assign(size_t(C), 0);
    Integer Widest = 0;
    for (TXPCheckBox* B : V) Widest = std::max(Widest, B->Width());
    for (Integer I = 0; I < N; ++I) {
      Integer& W = Widths[size_t(I % C)];
      // Equal columns all take the width of the widest visible box; otherwise a column is as wide
      // as its own widest box.
      W = FEqualColumns ? Widest : std::max(W, V[size_t(I)]->Width());
    }
    bool Fits = true;
    for (Integer Row = 0; Row * C < N && Fits; ++Row) {
      Integer Sum = 0;
      for (Integer J = 0; J < C && Row * C + J < N; ++J) Sum += Widths[size_t(J)];
      Fits = Sum <= Width();
    }
    if (Fits || C == 1) {
      Columns = C;
      break;
    }
  }
  Integer X = 0;
  for (Integer J = 0; J < Columns && J < N; ++J) {
    const Integer Right = X + Widths[size_t(J)];
    // Steps down one column: with five boxes in three columns, column 1 holds boxes 1 and 4, in
    // rows 0 and 1.
    for (Integer I = J, Row = 0; I < N; I += Columns, ++Row) {
      TXPCheckBox* B = V[size_t(I)];
      // A box narrower than its column sits at the left edge for lrRightJustify and at the right
      // edge otherwise.
      const Integer BX = FAlignment == lrRightJustify ? X : Right - B->Width();
      B->SetBounds(BX, Row * FRowHeight, B->Width(), B->Height());
    }
    X = Right;
  }
  if (!FAutoSize) return;
  // 17 is the least size, which also applies when no box is visible.
  Integer W = 17, H = 17;
  for (TXPCheckBox* B : V) {
    W = std::max(W, B->Left() + B->Width());
    H = std::max(H, B->Top() + B->Height());
  }
  // Changes only the sides that the alignment leaves to the control: the height at top or bottom,
  // the width at left or right, both without alignment.
  switch (Align()) {
    case alTop:
    case alBottom: SetHeight(H); break;
    case alLeft:
    case alRight: SetWidth(W); break;
    case alNone: SetBounds(Left(), Top(), W, H); break;
    default: break;
  }
  // Posted rather than called, so that the parent aligns later and not in the middle of this
  // layout.
  PostMessage(Handle(), WM_XPREQUESTALIGN, 0, 0);
}

void TXPCheckBoxesControl::WMRequestAlign(TMessage&) { RequestAlign(); }

void TXPCheckBoxesControl::Loaded() {
  TXPCustomControl::Loaded();
  MeasureBoxes();
}

void TXPCheckBoxesControl::CreateHandle() {
  TXPCustomControl::CreateHandle();
  MeasureBoxes();
}

// Smooth text is measured differently, so the boxes have to be resized along with the switch.
void TXPCheckBoxesControl::SmoothDrawChanged() {
  for (Integer I = 0; I < FCheckBoxes->Count(); ++I) Box(I)->SetSmoothDraw(SmoothDraw());
  TXPCustomControl::SmoothDrawChanged();
  MeasureBoxes();
}

void TXPCheckBoxesControl::Resize() {
  TXPCustomControl::Resize();
  ArrangeBoxes();
}

// Each box gets the new font before MeasureBoxes, which measures the captions with the boxes' own
// fonts.
void TXPCheckBoxesControl::CMFontChanged(TMessage& Message) {
  InheritedMessage(TXPCheckBoxesControl::StaticClass(), &Message);
  for (Integer I = 0; I < FCheckBoxes->Count(); ++I) Box(I)->SetFont(Font());
  MeasureBoxes();
}

void TXPCheckBoxesControl::WMEraseBkgnd(TMessage& Message) {
  XPPaintParentBackground(this, HDC(Message.WParam));
  // Tells Windows that the background is already erased.
  Message.Result = 1;
}

void Initialize_XPCheckSet() { RegisterClasses({TXPCheckBoxesControl::StaticClass()}); }

}  // namespace qw
