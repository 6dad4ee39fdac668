/*
 * Builds a split view from three aligned children: part 1 at the top or left, the splitter next to
 * it, and part 2 filling the rest. The user's controls are re-parented into the parts and fill
 * them, but they belong to others, so they are taken out again before the parts are deleted. The
 * splitter's position is not stored: it is read from and written to the size of part 1, and
 * alignment moves the rest. While a form loads, a new splitting and position are just remembered,
 * and Loaded applies them once the panel has its final size.
 */
#include "controls/Split.h"

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "controls/Startup.h"
#include "controls/ExtCtrls.h"
#include "controls/Panels.h"
#include "controls/Utils.h"
#include "ui/Forms.h"

namespace qw {

// SplitterPosition has no default because its natural value, half the panel, depends on the
// panel's size.
QW_PUBLISHED(
    TXPSplitPanel, "XPSplit", Property("Align"), Property("Anchors"), Property("Color").Default(clWindow),
    Property("Constraints"), Property("Control1", &TXPSplitPanel::Control1, &TXPSplitPanel::SetControl1),
    Property("Control2", &TXPSplitPanel::Control2, &TXPSplitPanel::SetControl2), Property("DragCursor"),
    Property("DragMode"), Property("Enabled"), Property("Font"),
    Property("MinSize", &TXPSplitPanel::MinSize, &TXPSplitPanel::SetMinSize).Default(50),
    Property("ParentColor").Default(true), Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"),
    Property("ShowHint"),
    Property("Splitting", &TXPSplitPanel::Splitting, &TXPSplitPanel::SetSplitting).Default(xskHorizontal),
    Property("SplitterPosition", &TXPSplitPanel::SplitterPosition, &TXPSplitPanel::SetSplitterPosition).NoDefault(),
    Property("SplitterWidth", &TXPSplitPanel::SplitterWidth, &TXPSplitPanel::SetSplitterWidth).Default(5),
    Property("TabOrder"), Property("TabStop").Default(false), Property("Visible"), Event("OnCanResize"),
    Event("OnClick"), Event("OnConstrainedResize"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"),
    Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"), Event("OnMouseDown"),
    Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnResize"),
    Event("OnStartDrag"), Message(WM_ERASEBKGND, &TXPSplitPanel::WMEraseBkgnd))

TXPSplitPanel::TXPSplitPanel(TComponent* AOwner) : TXPCustomControl(AOwner) {
  // Controls dropped in the designer are not to land on the panel itself, beside its parts; they
  // come in through Control1 and Control2.
  FControlStyle.Exclude(csAcceptsControls);
  SetTabStop(false);
  // The size must be set before the parts are made: part 1 takes half of 121, which is 60, and
  // with a splitter of 5 that leaves 56 for part 2.
  SetBounds(Left(), Top(), 185, 121);
  FPart1 = new TXPExtPanel(this);
  FPart1->SetKind(epkSimple);
  FPart1->SetTransparent(false);
  FPart1->SetHeight(Height() / 2);
  FPart1->SetAlign(alTop);
  FPart1->SetParent(this);
  FPart1->SetVisible(true);
  FSplitter = new TXPSplitter(this);
  FSplitter->SetAutoSnap(false);
  FSplitter->SetDrawNotch(false);
  FSplitter->SetTransparent(false);
  FSplitter->SetMinSize(FMinSize);
  // Aligned first: turning a splitter from a column into a row exchanges its sides.
  FSplitter->SetAlign(alTop);
  FSplitter->SetHeight(FSplitterWidth);
  // Controls with the same alignment are stacked by position, so the splitter starts at the bottom
  // edge to end up below part 1 and not above it.
  FSplitter->SetTop(Height());
  FSplitter->SetParent(this);
  FSplitter->SetVisible(true);
  FPart2 = new TXPExtPanel(this);
  FPart2->SetKind(epkSimple);
  FPart2->SetTransparent(false);
  FPart2->SetAlign(alClient);
  FPart2->SetParent(this);
  FPart2->SetVisible(true);
  SetParentColor(true);
}

TXPSplitPanel::~TXPSplitPanel() {
  // A windowed control frees the children it still holds, so the docked controls must leave before
  // the parts are deleted.
  Undock(FControl1);
  Undock(FControl2);
  FControl1 = FControl2 = nullptr;
  delete FPart2;
  delete FSplitter;
  delete FPart1;
}

void TXPSplitPanel::CreateParams(TCreateParams& Params) {
  TXPCustomControl::CreateParams(Params);
  // Keeps the background painted in WMEraseBkgnd from going over the child windows and making them
  // flicker.
  Params.Style |= WS_CLIPCHILDREN;
}

void TXPSplitPanel::WMEraseBkgnd(TMessage& Message) {
  XPPaintParentBackground(this, HDC(Message.WParam));
  // Tells Windows that the background is done, so it does not erase again.
  Message.Result = 1;
}

void TXPSplitPanel::Undock(TWinControl* Control) {
  // A control that is already being destroyed leaves its parent by itself and is not touched here.
  if (!Control || Control->ComponentState().Contains(csDestroying)) return;
  Control->SetAlign(alNone);
  Control->SetParent(nullptr);
}

void TXPSplitPanel::Dock(TWinControl*& Field, TWinControl* Value, TXPExtPanel* Part) {
  if (Field == Value) return;
  // The old control leaves the part before the new one enters, as both would fill it. A null Value
  // stops after this and leaves the part empty.
  Undock(Field);
  ReplaceReference(Field, Value);
  if (!Value) return;
  Value->SetParent(Part);
  Value->SetAlign(alClient);
  // A control that was hidden before docking is shown.
  Value->SetVisible(true);
}

void TXPSplitPanel::SetControl1(TWinControl* Value) { Dock(FControl1, Value, FPart1); }
void TXPSplitPanel::SetControl2(TWinControl* Value) { Dock(FControl2, Value, FPart2); }

void TXPSplitPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TXPCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Clears the field through Dock when the control goes away elsewhere, so no dangling pointer is
  // left for the destructor or a later swap.
  if (AComponent == FControl1) SetControl1(nullptr);
  else if (AComponent == FControl2) SetControl2(nullptr);
}

// Reports the docked controls as children instead of the parts and the splitter, which the
// constructor makes anew and a form stream must not hold.
void TXPSplitPanel::GetChildren(const TGetChildProc& Proc, TComponent*) {
  if (FControl1) Proc(FControl1);
  if (FControl2) Proc(FControl2);
}

Integer TXPSplitPanel::SplitterPosition() {
  if (ComponentState().Contains(csLoading) && FLoadedPosition) return FPendingPosition;
  // The size of part 1, where the splitter stands once the parts are aligned.
  const TAlign A = FSplitter->Align();
  // Part 1 spans the panel in the other direction, so the splitter's alignment decides which of
  // its sides is the position.
  return A == alLeft || A == alRight ? FPart1->Width() : FPart1->Height();
}

void TXPSplitPanel::SetSplitterPosition(Integer Value) {
  if (ComponentState().Contains(csLoading)) {
    FLoadedPosition = true;
    FPendingPosition = Value;
    return;
  }
  TAlignScope Scope(*this);
  const TAlign A = FSplitter->Align();
  // Resizing part 1 is enough: the splitter and part 2 follow by alignment. The value is not held
  // to MinSize here.
  if (A == alLeft || A == alRight) FPart1->SetWidth(Value);
  else FPart1->SetHeight(Value);
}

void TXPSplitPanel::SetSplitterWidth(Integer Value) {
  if (FSplitterWidth == Value) return;
  FSplitterWidth = Value;
  FSplitter->SetHeight(Value);
}

void TXPSplitPanel::SetMinSize(Integer Value) {
  if (FMinSize == Value) return;
  FMinSize = Value;
  FSplitter->SetMinSize(Value);
}

void TXPSplitPanel::SetSplitting(TXPSplittingKind Value) {
  if (FSplitting == Value) return;
  FSplitting = Value;
  if (ComponentState().Contains(csLoading)) {
    // The property already reads back the new value, while the layout waits for Loaded.
    FLoadedSplitting = true;
    return;
  }
  ApplySplitting();
}

void TXPSplitPanel::ApplySplitting() {
  TAlignScope Scope(*this);
  switch (FSplitting) {
    case xskHorizontal:
      FPart1->SetVisible(true);
      FSplitter->SetVisible(true);
      FPart1->SetAlign(alTop);
      FSplitter->SetAlign(alTop);
      // Placed at the far end of part 1, so that alignment keeps the splitter after it. The order
      // is the same for both directions: show, align part 1, align the splitter, then centre.
      FSplitter->SetTop(FPart1->Top() + FPart1->Height());
      SetSplitterPosition(Height() / 2);
      break;
    case xskVertical:
      FPart1->SetVisible(true);
      FSplitter->SetVisible(true);
      FPart1->SetAlign(alLeft);
      FSplitter->SetAlign(alLeft);
      FSplitter->SetLeft(FPart1->Left() + FPart1->Width());
      SetSplitterPosition(Width() / 2);
      break;
    case xskNone: {
      // The focus must be looked up before part 1 is hidden, since hiding it can move the focus.
      // If it was inside part 1 it goes to Control2, so the keyboard is not left with an invisible
      // control.
      const HWND Focus = GetFocus();
      const bool HadFocus = FPart1->HandleAllocated() && Focus && IsChild(FPart1->Handle(), Focus);
      FPart1->SetVisible(false);
      FSplitter->SetVisible(false);
      if (HadFocus && FControl2 && FControl2->CanFocus()) FControl2->SetFocus();
      break;
    }
  }
}

void TXPSplitPanel::Loaded() {
  // The inherited call ends the loading state and must come first; otherwise SetSplitterPosition
  // would store the value again instead of applying it.
  TXPCustomControl::Loaded();
  if (FLoadedSplitting) ApplySplitting();
  // With a width of 200, a vertical splitting and a stored position of 30, ApplySplitting centres
  // at 100 and this call then moves the splitter to 30.
  if (FLoadedPosition) SetSplitterPosition(FPendingPosition);
  FLoadedSplitting = FLoadedPosition = false;
}

void Initialize_XPSplit() { RegisterClasses({TXPSplitPanel::StaticClass()}); }

}  // namespace qw
