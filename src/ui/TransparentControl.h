// A control its parent shows through.
#pragma once

#include "ui/Controls.h"

namespace qw {

/// A control whose parent shows through it: it paints on the parent's picture, and the mouse
/// passes through it to what lies below unless InterceptMouse (or the control is being designed).
class TCustomTransparentControl : public TCustomControl {
  QW_CLASS(TCustomTransparentControl, TCustomControl)
public:
  explicit TCustomTransparentControl(TComponent* AOwner);

  bool InterceptMouse() const { return FInterceptMouse; }
  void SetInterceptMouse(bool Value) { FInterceptMouse = Value; }

protected:
  void CreateParams(TCreateParams& Params) override;
  void WMNCHitTest(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);

private:
  bool FInterceptMouse = false;
};

}  // namespace qw
