/*
 * Keeps ordinary controls sitting on the panels of a status bar. A status panel makes a host panel
 * on demand, moves its control onto it and lays it over the rectangle the native bar reports. The
 * bar has this repeated when its handle is made, when it is resized and when its panels update. It
 * also listens for the removal of hosted controls, so that their status panels drop the pointer.
 * At design time the control is recorded but not moved.
 */
#include "controls/Status.h"

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "controls/Startup.h"

namespace qw {

QW_PUBLISHED(TXStatusPanel, "XPStatus",
             Property("InsideControl", &TXStatusPanel::InsideControl, &TXStatusPanel::SetInsideControl))
QW_CLASS_IMPL(TXStatusPanels, "XPStatus")
QW_CLASS_IMPL(TXStatusBar, "XPStatus")

namespace {
// A null component counts as not designing.
bool Designing(TComponent* C) { return C && C->ComponentState().Contains(csDesigning); }
}  // namespace

// ---- TXStatusPanel

TXStatusPanel::~TXStatusPanel() {
  // The host panel goes with its status panel; a hosted control stays with its owner.
  if (FInsideControl && FPanel && FInsideControl->Parent() == FPanel) FInsideControl->SetParent(nullptr);
  delete FPanel;
}

TXStatusBar* TXStatusPanel::StatusBar() const {
  auto* Panels = dynamic_cast<TStatusPanels*>(Collection());
  return Panels ? static_cast<TXStatusBar*>(Panels->StatusBar()) : nullptr;
}

TPanel* TXStatusPanel::Panel() {
  TXStatusBar* Bar = StatusBar();
  if (FPanel || !Bar || Designing(Bar)) return FPanel;
  // Made without an owner, so the destructor has to delete it.
  FPanel = new TPanel(nullptr);
  FPanel->SetCaption("");
  FPanel->SetAlignment(taLeftJustify);
  FPanel->SetParent(Bar);
  FPanel->SetBevelOuter(bvNone);
  FPanel->SetVisible(true);
  return FPanel;
}

void TXStatusPanel::SetInsideControl(TControl* Value) {
  TControl* Old = FInsideControl;
  FInsideControl = Value;
  // A control being destroyed is a control no more: only its component part may be asked.
  if (Old && Old != Value && !Old->ComponentState().Contains(csDestroying) && FPanel && Old->Parent() == FPanel) {
    Old->SetAlign(alNone);
    Old->SetParent(nullptr);
  }
  // Null only detaches the old control; the host panel stays for the next one.
  if (!Value) return;
  TXStatusBar* Bar = StatusBar();
  if (!Designing(Bar)) {
    if (TPanel* P = Panel()) {
      Value->SetParent(P);
      Value->SetAlign(alClient);
    }
  }
  // Lets the bar hear of the control's destruction, upon which Notification clears the pointer.
  if (Bar) Value->FreeNotification(Bar);
}

void TXStatusPanel::UpdatePanel() {
  TXStatusBar* Bar = StatusBar();
  if (!FPanel || !Bar || Designing(Bar)) return;
  TRect R;
  // The native bar answers in its own client coordinates, which suit the host panel because it is
  // the bar's child.
  Bar->Perform(SB_GETRECT, WPARAM(Index()), LPARAM(&R));
  R.Inflate(-1, -1);
  FPanel->SetCaption(Text().empty() ? AnsiString() : " " + Text());
  FPanel->SetBoundsRect(R);
  if (FInsideControl) FInsideControl->Repaint();
}

// ---- TXStatusPanels

void TXStatusPanels::Update(TCollectionItem* Item) {
  TStatusPanels::Update(Item);
  // An item still being made (not a TXStatusPanel yet) has no host panel to move.
  if (Item) {
    if (auto* P = dynamic_cast<TXStatusPanel*>(Item)) P->UpdatePanel();
    return;
  }
  for (Integer I = 0; I < Count(); ++I)
    if (auto* P = dynamic_cast<TXStatusPanel*>(TCollection::Items(I))) P->UpdatePanel();
}

// ---- TXStatusBar

void TXStatusBar::Notification(TComponent* AComponent, TOperation Operation) {
  TStatusBar::Notification(AComponent, Operation);
  if (Operation != opRemove || ComponentState().Contains(csDestroying)) return;
  for (Integer I = 0; I < Panels()->Count(); ++I)
    if (TXStatusPanel* P = XPanels()->Items(I); P->InsideControl() == AComponent) P->SetInsideControl(nullptr);
}

void TXStatusBar::CreateHandle() {
  TStatusBar::CreateHandle();
  // Only now is there a native bar to ask for rectangles, so host panels made earlier are placed
  // here.
  XPanels()->Update(nullptr);
}

void TXStatusBar::Resize() {
  TStatusBar::Resize();
  XPanels()->Update(nullptr);
}

void Initialize_XPStatus() { RegisterClasses({TXStatusBar::StaticClass()}); }

}  // namespace qw
