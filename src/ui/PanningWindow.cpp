/*
 * Tracks the control being panned and marks it with csPanning until panning stops. StartPanning
 * claims a control, StopPanning releases it, and Notification forgets one that is destroyed in the
 * meantime. TMouse holds at most one such window; replacing it stops the old window's panning but
 * does not free it.
 */
#include "ui/PanningWindow.h"

#include "ui/Forms.h"

namespace qw {

QW_CLASS_IMPL(TCustomPanningWindow, "Controls")

TCustomPanningWindow::~TCustomPanningWindow() {
  StopPanning();
  if (Mouse && Mouse->PanningWindow() == this) Mouse->SetPanningWindow(nullptr);
}

bool TCustomPanningWindow::StartPanning(HWND AHandle, TControl* AControl) {
  if (!AControl || !AControl->ControlStyle().Contains(csPannable)) return false;
  StopPanning();
  FControl = AControl;
  FHandleOfControl = AHandle;
  FControl->FreeNotification(this);
  FControl->SetControlState(FControl->ControlState() + TControlState{csPanning});
  return true;
}

void TCustomPanningWindow::StopPanning() {
  // FControl is cleared before the control is touched, so a nested or repeated StopPanning finds
  // nothing left to do.
  TControl* C = std::exchange(FControl, nullptr);
  FHandleOfControl = 0;
  if (!C) return;
  C->SetControlState(C->ControlState() - TControlState{csPanning});
  C->RemoveFreeNotification(this);
}

void TCustomPanningWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FControl) {
    FControl = nullptr;
    FHandleOfControl = 0;
  }
}

// ---- The mouse's panning window

void TMouse::SetPanningWindow(TCustomPanningWindow* Value) {
  if (Value == FPanningWindow) return;
  if (FPanningWindow) FPanningWindow->StopPanning();
  FPanningWindow = Value;
}

void TMouse::CreatePanningWindow() {
  if (FPanningWindow) return;
  if (!Application) throw EInvalidOperation("There is no application to own a panning window");
  FPanningWindow = new TCustomPanningWindow(Application);
}

bool TMouse::IsPanning() const { return FPanningWindow && FPanningWindow->GetIsPanning(); }

}  // namespace qw
