#include "ui/PanningWindow.h"

namespace qw {

QW_CLASS_IMPL(TCustomPanningWindow, "Controls")

TCustomPanningWindow::~TCustomPanningWindow() { StopPanning(); }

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

}  // namespace qw
