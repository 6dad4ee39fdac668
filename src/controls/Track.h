// The library's track bar: a slider in the three looks with a thumb whose point follows the tick
// marks, tick marks, page stepping with auto-repeat, wheel and key steps, and a tooltip showing
// the position while it is dragged.
#pragma once

#include <vector>

#include "controls/Controls.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"

namespace qw {

QW_ENUM(TPositionToolTip, ptNone, ptTop, ptLeft, ptBottom, ptRight)

class TXPTrackBar : public TXPCustomControl {
  QW_CLASS(TXPTrackBar, TXPCustomControl)
public:
  explicit TXPTrackBar(TComponent* AOwner);
  ~TXPTrackBar() override;

  Integer Frequency() const { return FFrequency; }
  void SetFrequency(Integer Value);
  Integer LineSize() const { return FLineSize; }
  void SetLineSize(Integer Value) { FLineSize = Value; }
  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  Integer PageSize() const { return FPageSize; }
  void SetPageSize(Integer Value) { FPageSize = Value; }
  Integer Position() const { return FPosition; }
  /// Raised to Min, then lowered to Max; a change fires OnChange.
  void SetPosition(Integer Value);
  Integer SelStart() const { return FSelStart; }
  void SetSelStart(Integer Value);
  Integer SelEnd() const { return FSelEnd; }
  void SetSelEnd(Integer Value);
  Integer ThumbLength() const { return FThumbLength; }
  void SetThumbLength(Integer Value);
  TTickMark TickMarks() const { return FTickMarks; }
  void SetTickMarks(TTickMark Value);
  TTickStyle TickStyle() const { return FTickStyle; }
  void SetTickStyle(TTickStyle Value);
  bool SliderVisible() const { return FSliderVisible; }
  void SetSliderVisible(bool Value);
  TTrackBarOrientation Orientation() const { return FOrientation; }
  /// Turns the bar: its width and height change places (not while it is loaded).
  void SetOrientation(TTrackBarOrientation Value);
  TPositionToolTip PositionToolTip() const { return FPositionToolTip; }
  void SetPositionToolTip(TPositionToolTip Value) { FPositionToolTip = Value; }
  const std::vector<Integer>& Ticks() const { return FTicks; }
  bool Dragging() const { return FDragging; }
  bool Hot() const { return FHot; }
  bool PagingUp() const { return FPagingUp; }
  bool PagingDown() const { return FPagingDown; }
  THintWindow* HintWindow() const { return FHintWindow; }
  TTimer* RepeatTimer() const { return FRepeatTimer; }

  /// Adds a manual tick.
  void SetTick(Integer Value);
  virtual void DoChange() { OnChange(this); }

  // Geometry.
  Integer TrackLength();
  Integer ThumbBreadth();
  TRect TrackRect();
  TRect ThumbRect();
  /// The pixel of a value along the track (0 when the range or the track is empty).
  Integer PixelOf(Integer Value);
  /// The value under a coordinate along the bar (Min when the track is no longer than the thumb).
  Integer ValueAt(Integer Coordinate);

  bool IsValueModified() override { return FPosition != FSavedPosition; }
  void ResetValueModified() override { FSavedPosition = FPosition; }
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;

  TNotifyEvent OnChange;

protected:
  void WMFocusChanged(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);

private:
  void SetDragging(bool Value);
  void SetHot(bool Value);
  void PageUp(TObject*);
  void PageDown(TObject*);
  Integer CursorValue();
  void ShowPositionTip();
  void DrawTick(TCanvas* C, Integer At, Integer Length);

  Integer FFrequency = 1, FLineSize = 1, FMin = 0, FMax = 10, FPageSize = 2, FPosition = 0;
  Integer FSelStart = 0, FSelEnd = 0, FThumbLength = 20;
  TTickMark FTickMarks = tmBottomRight;
  TTickStyle FTickStyle = tsAuto;
  bool FSliderVisible = true;
  TTrackBarOrientation FOrientation = trHorizontal;
  TPositionToolTip FPositionToolTip = ptNone;
  THintWindow* FHintWindow;
  std::vector<Integer> FTicks;
  TTimer* FRepeatTimer;
  bool FDragging = false, FHot = false, FPagingDown = false, FPagingUp = false;
  Integer FSavedPosition = 0;
};

}  // namespace qw
