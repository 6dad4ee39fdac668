// The page scroller: a window that holds one control wider (or taller) than itself and shows a
// part of it, with buttons at its ends that scroll the rest into view.
#pragma once

#include "ui/Controls.h"

namespace qw {

QW_ENUM(TPageScrollerOrientation, soHorizontal, soVertical)
QW_ENUM(TPageScrollerButton, sbFirst, sbLast)
QW_ENUM(TPageScrollerButtonState, bsNormal, bsInvisible, bsGrayed, bsDepressed, bsHot)

QW_EVENT(TPageScrollEvent,
         void(TObject* Sender, TShiftState Shift, Integer X, Integer Y, TPageScrollerOrientation Orientation,
              Integer& Delta),
         "procedure(Sender: TObject; Shift: TShiftState; X, Y: Integer; Orientation: TPageScrollerOrientation; var "
         "Delta: Integer) of object");

class TPageScroller : public TCustomControl {
  QW_CLASS(TPageScroller, TCustomControl)
public:
  explicit TPageScroller(TComponent* AOwner);

  /// Whether holding the mouse over a button keeps scrolling (kept; a click scrolls once here).
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value) { FAutoScroll = Value; }
  Integer ButtonSize() const { return FButtonSize; }
  void SetButtonSize(Integer Value);
  /// The control shown; it goes into the scroller's view, between the buttons.
  TWinControl* Control() const { return FControl; }
  void SetControl(TWinControl* Value);
  bool DragScroll() const { return FDragScroll; }
  void SetDragScroll(bool Value) { FDragScroll = Value; }
  /// Space between the scroller's edges and the control, across the scrolling direction.
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  TPageScrollerOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPageScrollerOrientation Value);
  /// How far the control is scrolled, from 0 to its length past the scroller's.
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  /// The largest position.
  Integer MaxPosition();
  /// bsInvisible where there is nothing to scroll to on that side, else bsNormal.
  TPageScrollerButtonState GetButtonState(TPageScrollerButton Button);

  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  TPageScrollEvent OnScroll;

protected:
  /// Asks OnScroll for the distance of one scroll step.
  virtual void Scroll(TShiftState Shift, Integer X, Integer Y, TPageScrollerOrientation Orientation, Integer& Delta);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Resize() override;
  /// Places the control at its scrolled position.
  void UpdateControl();
  TRect ButtonRect(TPageScrollerButton Button);
  /// The part of the client area the control shows in: all of it, or between the buttons when
  /// the control is longer.
  TRect ViewRect();

private:
  bool FAutoScroll = false, FDragScroll = true;
  Integer FButtonSize = 12, FMargin = 0, FPosition = 0;
  TPageScrollerOrientation FOrientation = soHorizontal;
  TWinControl* FControl = nullptr;
  /// The window between the buttons that holds the control and clips it.
  TWinControl* FView;
};

}  // namespace qw
