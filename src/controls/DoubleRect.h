// A small diagram control: two boxes one above the other and a line joining a side of the top box
// to a side of the bottom box. Double-clicking a box or dragging an end between the handles
// chooses the sides.
#pragma once

#include "ui/Controls.h"

namespace qw {

/// Which sides are joined, the top box's side first.
QW_ENUM(TXDoubleRectConnection, drcLeft2Left, drcLeft2Right, drcRight2Left, drcRight2Right)

// The speed buttons' unit has a CDefMargin of its own; as in Pascal, each is its unit's.
namespace XPDoubleRect {
inline constexpr Integer CDefMargin = 8;
}

class TXPDoubleRect : public TCustomControl {
  QW_CLASS(TXPDoubleRect, TCustomControl)
public:
  explicit TXPDoubleRect(TComponent* AOwner);

  TXDoubleRectConnection Connection() const { return FConnection; }
  void SetConnection(TXDoubleRectConnection Value);
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  Integer FrameWidth() const { return FFrameWidth; }
  void SetFrameWidth(Integer Value);
  Integer ConnectionWidth() const { return FConnectionWidth; }
  void SetConnectionWidth(Integer Value);
  TColor FillColor() const { return FFillColor; }
  void SetFillColor(TColor Value);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor Value);
  TColor ConnectionColor() const { return FConnectionColor; }
  void SetConnectionColor(TColor Value);
  const AnsiString& TopCaption() const { return FTopCaption; }
  void SetTopCaption(const AnsiString& Value);
  const AnsiString& BottomCaption() const { return FBottomCaption; }
  void SetBottomCaption(const AnsiString& Value);
  bool Dragging() const { return FDragging; }
  bool DraggingTop() const { return FDraggingTop; }

  // Geometry.
  TRect TopBox() const;
  TRect BottomBox() const;
  /// The centre of a handle: Top or bottom box, Right or left side.
  TPoint HandleCentre(bool Top, bool Right) const;
  /// Whether P lies in that handle's hit rectangle (Margin in every direction).
  bool InHandle(TPoint P, bool Top, bool Right) const;
  bool TopOnRight() const { return FConnection == drcRight2Left || FConnection == drcRight2Right; }
  bool BottomOnRight() const { return FConnection == drcLeft2Right || FConnection == drcRight2Right; }

  virtual void DoConnectionChange();
  void Paint() override;

  TNotifyEvent OnConnectionChange;

protected:
  void WMLButtonDown(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMSetCursor(TMessage& Message);

private:
  void Store(Integer& Field, Integer Value);
  void StoreColor(TColor& Field, TColor Value);
  TXDoubleRectConnection FConnection = drcLeft2Left;
  Integer FMargin = XPDoubleRect::CDefMargin, FFrameWidth = 1, FConnectionWidth = 1;
  TColor FFillColor = clWindow, FFrameColor = clWindowFrame, FConnectionColor = clWindowFrame;
  AnsiString FTopCaption, FBottomCaption;
  bool FDragging = false, FDraggingTop = false;
};

/// The connection with the top end on the given side and the bottom end as it is, and the reverse.
TXDoubleRectConnection WithTopSide(TXDoubleRectConnection C, bool Right);
TXDoubleRectConnection WithBottomSide(TXDoubleRectConnection C, bool Right);

}  // namespace qw
