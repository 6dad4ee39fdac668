// The library's scroll bar: a windowed control that paints its arrow buttons, track and thumb
// itself, tracks the part under the mouse, repeats arrow and page steps on a timer while a press
// is held, and drags the thumb.
#pragma once

#include <memory>

#include "controls/Controls.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_ENUM(TXPScrollBarPart, pseNone, pseStartButton, pseBeforeThumb, pseThumb, pseAfterThumb, pseEndButton)
QW_ENUM(TXPPointDirection, pdUp, pdRight, pdDown, pdLeft)

/// The length of the gripper on the themed thumb, and the repeat delays of a held press (ms).
inline constexpr Integer GripperSize = 20, SBButtonStartInterval = 200, SBButtonRepeatInterval = 30;

class TCustomXPScrollBar : public TXPCustomControl {
  QW_CLASS(TCustomXPScrollBar, TXPCustomControl)
public:
  explicit TCustomXPScrollBar(TComponent* AOwner);
  ~TCustomXPScrollBar() override;

  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  Integer LargeChange() const { return FLargeChange; }
  void SetLargeChange(Integer Value) { FLargeChange = Value; }
  Integer SmallChange() const { return FSmallChange; }
  void SetSmallChange(Integer Value) { FSmallChange = Value; }
  Integer Max() const { return FMax; }
  void SetMax(Integer Value) { SetParams(FPosition, FMin, Value); }
  Integer Min() const { return FMin; }
  void SetMin(Integer Value) { SetParams(FPosition, Value, FMax); }
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value) { SetParams(Value, FMin, FMax); }
  /// The visible page in range units, 0 to Max - Min + 1.
  Integer PageSize() const { return FPageSize; }
  void SetPageSize(Integer Value);
  /// The largest position: Max - PageSize + 1, or Max without a page.
  Integer MaxPosition() const { return FMaxPosition; }
  bool Borderless() const { return FBorderless; }
  void SetBorderless(bool Value);
  TXPScrollBarPart HotPart() const { return FHotPart; }
  TXPScrollBarPart PressedPart() const { return FPressedPart; }
  Integer ButtonSize() const { return FButtonSize; }
  Integer ThumbLength() const { return FThumbLength; }
  TTimer* RepeatTimer() const { return FRepeatTimer; }

  /// Sets position and range at once: nothing when all three are as they are or AMax < AMin;
  /// else the position is clamped and Change runs.
  void SetParams(Integer APosition, Integer AMin, Integer AMax);

  /// True makes the three draw methods paint even while the theme is on.
  virtual bool IgnoreThemePainting() { return false; }
  virtual void DrawShaft(TRect ARect, Integer AState);
  /// AOffset is the first glyph cell of the direction (0 up, 4 down, 8 left, 12 right).
  virtual void DrawArrowBtn(TRect ARect, Integer AState, Integer AOffset, bool AIsUp);
  virtual void DrawThumb(TRect ARect, Integer AState);
  virtual void Change();
  virtual void Scroll(TScrollCode ScrollCode, Integer& ScrollPos);

  // Geometry, in client coordinates.
  TRect StartButtonRect();
  TRect EndButtonRect();
  TRect ThumbRect();
  TRect BeforeThumbRect();
  TRect AfterThumbRect();
  TRect GripperRect();
  TXPScrollBarPart PartAt(TPoint P);
  /// One step of a scroll code, through Scroll and Position.
  void DoScroll(TScrollCode Code);

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  /// An aligned bar runs along the side it is aligned to.
  void RequestAlign() override;
  void Paint() override;

  TNotifyEvent OnChange;
  TScrollEvent OnScroll;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateHandle() override;
  void CMEnabledChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMKeyUp(TMessage& Message);

private:
  using TRectOf = TRect (TCustomXPScrollBar::*)();
  Integer Length();
  Integer Thickness();
  /// The coordinate of a client point along the bar.
  Integer Along(TPoint P) const { return FKind == sbVertical ? P.Y : P.X; }
  /// A rectangle spanning the thickness from From to To along the bar.
  TRect Span(Integer From, Integer To);
  Integer ThumbStart();
  void UpdateButtonSize();
  void UpdateHotPart(TPoint P);
  void UpdateHotPartAtCursor();
  void RepeatTick(TObject* Sender);
  Integer PartState(TXPScrollBarPart Part);
  void PaintThemed();

  TScrollBarKind FKind = sbHorizontal;
  Integer FLargeChange = 1, FSmallChange = 1;
  Integer FMax = 100, FMaxPosition = 100, FMin = 0, FPageSize = 0, FPosition = 0;
  bool FBorderless = false;
  TXPScrollBarPart FHotPart = pseNone, FPressedPart = pseNone;
  Integer FDragOffset = 0, FThumbLength = 0, FButtonSize = 0;
  TTimer* FRepeatTimer;
  TScrollCode FRepeatCode = scLineUp;
  TRectOf FPressedPartRect = nullptr;
};

class TXPScrollBar : public TCustomXPScrollBar {
  QW_CLASS(TXPScrollBar, TCustomXPScrollBar)
public:
  explicit TXPScrollBar(TComponent* AOwner) : TCustomXPScrollBar(AOwner) {}
};

/// The Windows rounding of A * B / C: the 64-bit product, the quotient to the nearest integer
/// (halves away from zero); -1 when C is 0.
Integer XPMulDiv(Integer A, Integer B, Integer C);

}  // namespace qw
