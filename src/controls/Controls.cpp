/*
 * Handles erasing and printing for controls that paint themselves. Erase requests are answered
 * without painting, or in the transparent class by laying down the background first. Print
 * requests are turned into ordinary paint messages aimed at the print's DC, with csPaintCopy set
 * meanwhile. The property setters store a changed value and then call a virtual hook, which
 * repaints by default.
 */
#include "controls/Controls.h"

#include "base/Published.h"
#include "base/ScopeExit.h"
#include "platform/Window.h"

namespace qw {

QW_PUBLISHED(TXPCustomControl, "XPControls",
             Property("SmoothDraw", &TXPCustomControl::SmoothDraw, &TXPCustomControl::SetSmoothDraw)
                 .Default(false)
                 .Unpublished(),
             Message(WM_ERASEBKGND, &TXPCustomControl::WMEraseBkgnd), Message(WM_PRINT, &TXPCustomControl::WMPrint),
             Message(WM_PRINTCLIENT, &TXPCustomControl::WMPrintClient),
             Message(WM_XPVALUEMODIFIED, &TXPCustomControl::WMValueModified))

QW_PUBLISHED(TXPCustomTransparentControl, "XPControls",
             Property("Transparent", &TXPCustomTransparentControl::Transparent,
                      &TXPCustomTransparentControl::SetTransparent)
                 .Default(true)
                 .Unpublished(),
             Message(WM_ERASEBKGND, &TXPCustomTransparentControl::WMEraseBkgnd))

TXPCustomControl::TXPCustomControl(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Include(csDisplayDragImage);
}

void TXPCustomControl::SetSmoothDraw(bool Value) {
  if (FSmoothDraw == Value) return;
  FSmoothDraw = Value;
  SmoothDrawChanged();
}

void TXPCustomControl::SmoothDrawChanged() { Invalidate(); }

// Claims the background is already erased, which avoids flicker but obliges Paint to cover the
// whole client area.
void TXPCustomControl::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TXPCustomControl::WMPrint(TMessage& Message) {
  // The default handling runs first; the non-client parts are then painted onto the same DC.
  DefaultHandler(&Message);
  HDC DC = HDC(Message.WParam);
  FControlState.Include(csPaintCopy);
  // Clears the flag even when painting throws. Being declared first, it runs last, after the
  // redirection has ended and the DC is restored.
  TScopeExit Done([&] { FControlState.Exclude(csPaintCopy); });
  TDCSaver Saver(DC);
  // The non-client parts are painted through XPGetWindowDC, which answers the print's DC.
  TXPPrintRedirection Redirect(DC);
  // A WParam of 1 asks for the whole frame, not an update region.
  Perform(WM_NCPAINT, 1, 0);
  Message.Result = 1;
}

void TXPCustomControl::WMPrintClient(TMessage& Message) {
  // An already answered message, or a hidden control when the sender asked to check visibility,
  // goes to the inherited handler.
  if (Message.Result != 0 || ((Message.LParam & PRF_CHECKVISIBLE) && !Visible())) {
    InheritedMessage(TCustomControl::StaticClass(), &Message);
    return;
  }
  HDC DC = HDC(Message.WParam);
  FControlState.Include(csPaintCopy);
  TScopeExit Done([&] { FControlState.Exclude(csPaintCopy); });
  TDCSaver Saver(DC);
  // Passing the DC in WParam makes the paint handler draw there, not on the screen.
  TMessage Paint{WM_PAINT, WPARAM(DC), 0, 0};
  WMPaint(Paint);
}

void TXPCustomControl::WMValueModified(TMessage& Message) {
  if (Message.WParam == 1) Message.Result = IsValueModified() ? 1 : 0;
  else if (Message.WParam == 2) ResetValueModified();
}

TXPCustomTransparentControl::TXPCustomTransparentControl(TComponent* AOwner) : TXPCustomControl(AOwner) {}

void TXPCustomTransparentControl::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  TransparentChanged();
}

void TXPCustomTransparentControl::TransparentChanged() { Invalidate(); }

void TXPCustomTransparentControl::WMEraseBkgnd(TMessage& Message) {
  HDC DC = HDC(Message.WParam);
  // In the designer the control fills itself with its own colour even when transparent.
  if (!FTransparent || ComponentState().Contains(csDesigning)) {
    HBRUSH Brush = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(DC, ClientRect(), Brush);
    DeleteObject(Brush);
  } else {
    XPPaintParentBackground(this, DC);
  }
  Message.Result = 1;
}

}  // namespace qw
