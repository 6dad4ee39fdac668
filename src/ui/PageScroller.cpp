/*
 * Shows one control through a clipping child window and moves it under that window to scroll.
 * Setters that affect the layout end in UpdateControl, as does a resize; it sizes the view, limits
 * the position and places the control at minus that position. ViewRect decides whether room for
 * buttons is set aside, MaxPosition follows from it, and the button states follow from
 * MaxPosition. A click on a visible button asks OnScroll for the step and then goes through
 * SetPosition.
 */
#include "ui/PageScroller.h"

#include <algorithm>

#include "base/Published.h"
#include "ui/ControlProps.h"
#include "platform/Gdi.h"

namespace qw {

QW_PUBLISHED(TPageScroller, "ComCtrls", Property("Align"),
             Property("AutoScroll", &TPageScroller::AutoScroll, &TPageScroller::SetAutoScroll).Default(false),
             Property("ButtonSize", &TPageScroller::ButtonSize, &TPageScroller::SetButtonSize).Default(12),
             Property("Color"), Property("Control", &TPageScroller::Control, &TPageScroller::SetControl),
             Property("DragScroll", &TPageScroller::DragScroll, &TPageScroller::SetDragScroll).Default(true),
             Property("Margin", &TPageScroller::Margin, &TPageScroller::SetMargin).Default(0),
             Property("Orientation", &TPageScroller::Orientation, &TPageScroller::SetOrientation).Default(soHorizontal),
             Property("ParentColor"),
             Property("Position", &TPageScroller::Position, &TPageScroller::SetPosition).Default(0),
             Event("OnScroll", &TPageScroller::OnScroll), QW_CONTROL_PROPS, QW_TAB_PROPS(false), QW_MOUSE_EVENTS)

TPageScroller::TPageScroller(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque};
  // The size is written straight to the fields because FView does not exist yet, and
  // UpdateControl, which Resize calls, uses it.
  FWidth = 150;
  FHeight = 45;
  FView = new TWinControl(this);
  FView->SetParent(this);
}

void TPageScroller::SetButtonSize(Integer Value) {
  FButtonSize = std::max(Value, 0);
  UpdateControl();
}

void TPageScroller::SetControl(TWinControl* Value) {
  if (Value == this) throw EInvalidOperation("A page scroller cannot scroll itself");
  if (FControl == Value) return;
  // The free notification moves from the old control to the new one, so that Notification can
  // clear FControl when the current control is destroyed.
  if (FControl) FControl->RemoveFreeNotification(this);
  FControl = Value;
  if (Value) {
    Value->FreeNotification(this);
    Value->SetParent(FView);
  }
  // The old offset was measured on another control, so scrolling starts again at 0.
  FPosition = 0;
  UpdateControl();
}

void TPageScroller::SetMargin(Integer Value) {
  FMargin = std::max(Value, 0);
  UpdateControl();
}

void TPageScroller::SetOrientation(TPageScrollerOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  FPosition = 0;
  UpdateControl();
}

// Both button strips are set aside as soon as the control is too long, even if one button is
// hidden at an end. The view's size therefore does not depend on the position. With a width of 150
// and buttons of 12, a control 400 wide gets a view from 12 to 138.
TRect TPageScroller::ViewRect() {
  TRect R = ClientRect();
  const bool Horz = FOrientation == soHorizontal;
  if (!FControl || (Horz ? FControl->Width() <= R.Width() : FControl->Height() <= R.Height())) return R;
  // The max keeps the view from turning inside out: at width 20 with buttons of 12, the right edge
  // is 12 rather than 8, giving an empty view.
  if (Horz) return {FButtonSize, 0, std::max(R.Right - FButtonSize, FButtonSize), R.Bottom};
  return {0, FButtonSize, R.Right, std::max(R.Bottom - FButtonSize, FButtonSize)};
}

// A control 400 wide in a view of 126 can scroll by 274. The result is never negative, which the
// clamps in SetPosition and UpdateControl rely on.
Integer TPageScroller::MaxPosition() {
  if (!FControl) return 0;
  const TRect V = ViewRect();
  return FOrientation == soHorizontal ? std::max(FControl->Width() - V.Width(), 0)
                                      : std::max(FControl->Height() - V.Height(), 0);
}

void TPageScroller::SetPosition(Integer Value) {
  Value = std::clamp(Value, 0, MaxPosition());
  if (FPosition == Value) return;
  FPosition = Value;
  UpdateControl();
}

void TPageScroller::UpdateControl() {
  const TRect R = ViewRect();
  FView->SetBoundsRect(R);
  if (FControl) {
    // The range may have shrunk since the position was set. If the scroller grows from 150 to 300,
    // the view becomes 276, and a position of 274 drops to 124 for a control 400 wide.
    FPosition = std::clamp(FPosition, 0, MaxPosition());
    // Across the scrolling direction the control fills the view less a margin on both sides:
    // height 45 with margin 5 gives top 5 and height 35. Its length along the scrolling direction
    // is kept.
    if (FOrientation == soHorizontal)
      FControl->SetBounds(-FPosition, FMargin, FControl->Width(), std::max(R.Height() - 2 * FMargin, 0));
    else FControl->SetBounds(FMargin, -FPosition, std::max(R.Width() - 2 * FMargin, 0), FControl->Height());
  }
  Invalidate();
}

void TPageScroller::Resize() {
  TCustomControl::Resize();
  UpdateControl();
}

void TPageScroller::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FControl) FControl = nullptr;
}

TPageScrollerButtonState TPageScroller::GetButtonState(TPageScrollerButton Button) {
  const bool Room = Button == sbFirst ? FPosition > 0 : FPosition < MaxPosition();
  return Room ? bsNormal : bsInvisible;
}

TRect TPageScroller::ButtonRect(TPageScrollerButton Button) {
  const TRect R = ClientRect();
  if (FOrientation == soHorizontal)
    return Button == sbFirst ? TRect{0, 0, FButtonSize, R.Bottom} : TRect{R.Right - FButtonSize, 0, R.Right, R.Bottom};
  return Button == sbFirst ? TRect{0, 0, R.Right, FButtonSize} : TRect{0, R.Bottom - FButtonSize, R.Right, R.Bottom};
}

void TPageScroller::Scroll(TShiftState Shift, Integer X, Integer Y, TPageScrollerOrientation Orientation,
                           Integer& Delta) {
  OnScroll(this, Shift, X, Y, Orientation, Delta);
}

void TPageScroller::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  for (TPageScrollerButton B : {sbFirst, sbLast}) {
    // A hidden button takes no clicks, although its strip is still set aside.
    if (GetButtonState(B) == bsInvisible || !ButtonRect(B).Contains({X, Y})) continue;
    // A step is a tenth of the scroller's length unless OnScroll says otherwise.
    const TRect R = ClientRect();
    // A scroller 150 long steps by 15; the minimum of 1 keeps one shorter than 10 moving.
    Integer Delta = std::max((FOrientation == soHorizontal ? R.Width() : R.Height()) / 10, 1);
    Scroll(Shift, X, Y, FOrientation, Delta);
    // SetPosition limits the result, so a step past either end stops at that end.
    SetPosition(FPosition + (B == sbFirst ? -Delta : Delta));
    return;
  }
}

void TPageScroller::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(FColor);
  C->FillRect(ClientRect());
  const bool Horz = FOrientation == soHorizontal;
  for (TPageScrollerButton B : {sbFirst, sbLast}) {
    if (GetButtonState(B) == bsInvisible) continue;
    TRect R = ButtonRect(B);
    const UINT Arrow =
        B == sbFirst ? (Horz ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) : (Horz ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN);
    DrawFrameControl(C->Handle(), R, DFC_SCROLL, Arrow | DFCS_FLAT);
  }
}

}  // namespace qw
