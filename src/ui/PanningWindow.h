// The window that pans a control while the wheel button is held: it knows the control it pans
// and marks it panning; descendants draw the panning mark and scroll.
#pragma once

#include "ui/Controls.h"

namespace qw {

class TCustomPanningWindow : public TCustomControl {
  QW_CLASS(TCustomPanningWindow, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  ~TCustomPanningWindow() override;
  virtual bool GetIsPanning() { return FControl != nullptr; }
  /// Starts panning AControl in the window AHandle; false for a control that cannot be panned
  /// (without csPannable).
  virtual bool StartPanning(HWND AHandle, TControl* AControl);
  virtual void StopPanning();
  TControl* PanningControl() const { return FControl; }
  HWND PanningHandle() const { return FHandleOfControl; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TControl* FControl = nullptr;
  HWND FHandleOfControl = 0;
};

}  // namespace qw
