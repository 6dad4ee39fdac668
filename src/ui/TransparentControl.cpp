/*
 * Shows the parent through a control by having the parent paint itself into the control's DC
 * whenever the background is erased. The extended style set at window creation makes the system
 * paint the siblings below first, and the hit test hands the mouse on to them.
 */
#include "ui/TransparentControl.h"

#include "base/Published.h"
#include "platform/Gdi.h"

namespace qw {

QW_PUBLISHED(TCustomTransparentControl, "Controls",
             Property("InterceptMouse", &TCustomTransparentControl::InterceptMouse,
                      &TCustomTransparentControl::SetInterceptMouse)
                 .Default(false)
                 .Unpublished(),
             Message(WM_NCHITTEST, &TCustomTransparentControl::WMNCHitTest),
             Message(WM_ERASEBKGND, &TCustomTransparentControl::WMEraseBkgnd))

TCustomTransparentControl::TCustomTransparentControl(TComponent* AOwner) : TCustomControl(AOwner) {
  // Not opaque, and painted again whenever the parent is.
  FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csParentBackground};
}

void TCustomTransparentControl::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TCustomTransparentControl::WMNCHitTest(TMessage& Message) {
  if (!FInterceptMouse && !ComponentState().Contains(csDesigning)) Message.Result = HTTRANSPARENT;
  else InheritedMessage(TCustomTransparentControl::StaticClass(), &Message);
}

void TCustomTransparentControl::WMEraseBkgnd(TMessage& Message) {
  // The background is the parent's picture of the place the control covers.
  HDC DC = HDC(Message.WParam);
  if (TWinControl* P = Parent()) {
    TDCSaver Saver(DC);
    TPoint Old;
    // Shifts the origin so that the parent's coordinates fit: with the control at (30, 20), the
    // parent's point (30, 20) lands on the DC's (0, 0).
    OffsetWindowOrgEx(DC, Left(), Top(), &Old);
    P->Perform(WM_ERASEBKGND, WPARAM(DC), 0);
    P->Perform(WM_PAINT, WPARAM(DC), 0);
    SetWindowOrgEx(DC, Old.X, Old.Y, nullptr);
  }
  // Nonzero says the background is done, so nothing is erased over the parent's picture.
  Message.Result = 1;
}

}  // namespace qw
