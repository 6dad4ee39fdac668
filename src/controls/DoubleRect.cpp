/*
 * Draws two stacked boxes joined by a routed line and lets the mouse move either end of that line
 * to the other side. FConnection packs two independent choices, the top side and the bottom side,
 * and the two With functions change one while keeping the other. Box, handle and line positions
 * are computed afresh from the margin and the control's size, so a setter only stores its value
 * and asks for a repaint. A drag runs from button down, which notes the end picked up in FDragging
 * and FDraggingTop, through mouse moves that change just the cursor, to button up, which commits.
 * Drags and double clicks both end in SetConnection, which raises the change event.
 */
#include "controls/DoubleRect.h"

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "platform/Window.h"
#include "controls/Startup.h"
#include "controls/Graphics.h"
#include "ui/Forms.h"

namespace qw {

// The defaults given here repeat the member initialisers in the class, and CDefMargin serves both
// places; change a default in one and the other must follow.
QW_PUBLISHED(
    TXPDoubleRect, "XPDoubleRect", Property("Align"), Property("Anchors"),
    Property("BottomCaption", &TXPDoubleRect::BottomCaption, &TXPDoubleRect::SetBottomCaption), Property("Color"),
    Property("Connection", &TXPDoubleRect::Connection, &TXPDoubleRect::SetConnection).Default(drcLeft2Left),
    Property("ConnectionColor", &TXPDoubleRect::ConnectionColor, &TXPDoubleRect::SetConnectionColor)
        .As(TypeInfoTColor())
        .Default(clWindowFrame),
    Property("ConnectionWidth", &TXPDoubleRect::ConnectionWidth, &TXPDoubleRect::SetConnectionWidth).Default(1),
    Property("Constraints"), Property("DragCursor"), Property("DragMode"), Property("Enabled"),
    Property("FillColor", &TXPDoubleRect::FillColor, &TXPDoubleRect::SetFillColor)
        .As(TypeInfoTColor())
        .Default(clWindow),
    Property("Font"),
    Property("FrameColor", &TXPDoubleRect::FrameColor, &TXPDoubleRect::SetFrameColor)
        .As(TypeInfoTColor())
        .Default(clWindowFrame),
    Property("FrameWidth", &TXPDoubleRect::FrameWidth, &TXPDoubleRect::SetFrameWidth).Default(1),
    Property("Margin", &TXPDoubleRect::Margin, &TXPDoubleRect::SetMargin).Default(XPDoubleRect::CDefMargin),
    Property("ParentColor"), Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"),
    Property("ShowHint"), Property("TabOrder"), Property("TabStop"),
    Property("TopCaption", &TXPDoubleRect::TopCaption, &TXPDoubleRect::SetTopCaption), Property("Visible"),
    Event("OnClick"), Event("OnConnectionChange", &TXPDoubleRect::OnConnectionChange), Event("OnContextPopup"),
    Event("OnDblClick"), Event("OnEnter"), Event("OnExit"), Event("OnResize"), Event("OnDragDrop"), Event("OnDragOver"),
    Event("OnEndDrag"), Event("OnStartDrag"), Event("OnMouseDown"), Event("OnMouseEnter"), Event("OnMouseLeave"),
    Event("OnMouseMove"), Event("OnMouseUp"), Message(WM_LBUTTONDOWN, &TXPDoubleRect::WMLButtonDown),
    Message(WM_MOUSEMOVE, &TXPDoubleRect::WMMouseMove), Message(WM_LBUTTONUP, &TXPDoubleRect::WMLButtonUp),
    Message(WM_LBUTTONDBLCLK, &TXPDoubleRect::WMLButtonDblClk), Message(WM_SETCURSOR, &TXPDoubleRect::WMSetCursor))

TXDoubleRectConnection WithTopSide(TXDoubleRectConnection C, bool Right) {
  // Reads the bottom side out of C before choosing the result: drcLeft2Right with Right true has
  // its bottom end on the right, so it becomes drcRight2Right.
  const bool Bottom = C == drcLeft2Right || C == drcRight2Right;
  return Right ? (Bottom ? drcRight2Right : drcRight2Left) : (Bottom ? drcLeft2Right : drcLeft2Left);
}

TXDoubleRectConnection WithBottomSide(TXDoubleRectConnection C, bool Right) {
  // The mirror case keeps the top side: drcRight2Left with Right true becomes drcRight2Right.
  const bool Top = C == drcRight2Left || C == drcRight2Right;
  return Right ? (Top ? drcRight2Right : drcLeft2Right) : (Top ? drcRight2Left : drcLeft2Left);
}

TXPDoubleRect::TXPDoubleRect(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Include(csAcceptsControls);
  SetBounds(Left(), Top(), 100, 100);
}

// An unchanged value returns early, so dropping an end back on its own handle raises no event.
void TXPDoubleRect::SetConnection(TXDoubleRectConnection Value) {
  if (FConnection == Value) return;
  FConnection = Value;
  Invalidate();
  DoConnectionChange();
}

void TXPDoubleRect::DoConnectionChange() { OnConnectionChange(this); }

void TXPDoubleRect::Store(Integer& Field, Integer Value) {
  if (Field == Value) return;
  Field = Value;
  Invalidate();
}

void TXPDoubleRect::StoreColor(TColor& Field, TColor Value) {
  if (Field == Value) return;
  Field = Value;
  Invalidate();
}

void TXPDoubleRect::SetMargin(Integer Value) { Store(FMargin, Value); }
void TXPDoubleRect::SetFrameWidth(Integer Value) { Store(FFrameWidth, Value); }
void TXPDoubleRect::SetConnectionWidth(Integer Value) { Store(FConnectionWidth, Value); }
void TXPDoubleRect::SetFillColor(TColor Value) { StoreColor(FFillColor, Value); }
void TXPDoubleRect::SetFrameColor(TColor Value) { StoreColor(FFrameColor, Value); }
void TXPDoubleRect::SetConnectionColor(TColor Value) { StoreColor(FConnectionColor, Value); }

void TXPDoubleRect::SetTopCaption(const AnsiString& Value) {
  if (FTopCaption == Value) return;
  FTopCaption = Value;
  Invalidate();
}

void TXPDoubleRect::SetBottomCaption(const AnsiString& Value) {
  if (FBottomCaption == Value) return;
  FBottomCaption = Value;
  Invalidate();
}

// With a 100 by 100 control and a margin of 8 this is (16, 8) to (84, 42). The double margin at
// the sides leaves room for the line, which runs one margin in from the control's edge.
TRect TXPDoubleRect::TopBox() const {
  const Integer M = FMargin, W = FWidth, H = FHeight;
  return {2 * M, M, W - 2 * M, H / 2 - M};
}

// For the same 100 by 100 control this is (16, 58) to (84, 92). The gap of two margins around H /
// 2 is where a crossing line passes between the boxes.
TRect TXPDoubleRect::BottomBox() const {
  const Integer M = FMargin, W = FWidth, H = FHeight;
  return {2 * M, H / 2 + M, W - 2 * M, H - M};
}

// Handles sit on a box's side edge at half its height: at 100 by 100 with margin 8, x is 16 or 84
// and y is 25 or 75.
TPoint TXPDoubleRect::HandleCentre(bool Top, bool Right) const {
  return {Right ? FWidth - 2 * FMargin : 2 * FMargin, Top ? FHeight / 4 : 3 * FHeight / 4};
}

bool TXPDoubleRect::InHandle(TPoint P, bool Top, bool Right) const {
  const TPoint C = HandleCentre(Top, Right);
  return TRect(C.X - FMargin, C.Y - FMargin, C.X + FMargin, C.Y + FMargin).Contains(P);
}

void TXPDoubleRect::Paint() {
  TCanvas* C = Canvas();
  // R is the radius of the handle circles and A the arrow's measure; margin 8 gives 4 and 2. A
  // margin below 4 makes A zero, and then no arrow head is drawn.
  const Integer M = FMargin, W = Width(), H = Height(), R = M / 2, A = M / 4;
  C->Pen()->SetColor(FFrameColor);
  C->Pen()->SetWidth(FFrameWidth);
  // Keeps a frame wider than one pixel inside the box instead of spreading over its edge.
  C->Pen()->SetStyle(psInsideFrame);
  C->Brush()->SetColor(FFillColor);
  C->Brush()->SetStyle(bsSolid);
  for (bool Top : {true, false}) {
    const TRect Box = Top ? TopBox() : BottomBox();
    C->Rectangle(Box);
    DrawCaptionDC(C->Handle(), Box, Utf8ToWide(Top ? FTopCaption : FBottomCaption), C->Font(), C->Font()->Color(),
                  taCenter, tlCenter, {}, epEndEllipsis);
  }
  for (Integer Y : {H / 4, 3 * H / 4}) {
    // GDI leaves out the right and bottom edge of an ellipse, hence the + 1 here. The right-hand
    // circle carries its extra pixel on the other side, so the two mirror each other: columns 12
    // to 20 and 79 to 87 at width 100.
    C->Ellipse(2 * M - R, Y - R, 2 * M + R + 1, Y + R + 1);
    C->Ellipse(W - 2 * M - R - 1, Y - R - 1, W - 2 * M + R, Y + R);
  }
  C->Pen()->SetColor(FConnectionColor);
  C->Pen()->SetWidth(FConnectionWidth);
  C->Pen()->SetStyle(psSolid);
  const Integer Q = H / 4, B = 3 * H / 4;
  // Same-side routes run down the margin; crossing routes go through the gap at H / 2. For
  // drcLeft2Left at 100 by 100 the points are (16, 25), (8, 25), (8, 75), (18, 75), ending A
  // pixels inside the box at the arrow's tip.
  switch (FConnection) {
    case drcLeft2Left: C->Polyline({{{2 * M, Q}, {M, Q}, {M, B}, {2 * M + A, B}}}); break;
    case drcLeft2Right:
      C->Polyline({{{2 * M, Q}, {M, Q}, {M, H / 2}, {W - M, H / 2}, {W - M, B - 1}, {W - 2 * M - A, B - 1}}});
      break;
    case drcRight2Left:
      C->Polyline({{{W - 2 * M, Q}, {W - M, Q}, {W - M, H / 2}, {M, H / 2}, {M, B}, {2 * M + A, B}}});
      break;
    case drcRight2Right: C->Polyline({{{W - 2 * M, Q}, {W - M, Q}, {W - M, B - 1}, {W - 2 * M - A, B - 1}}}); break;
  }
  // The arrow head: 2A one-pixel columns pointing into the bottom box.
  C->Pen()->SetWidth(1);
  for (Integer I = 0; I < 2 * A; ++I) {
    if (BottomOnRight()) {
      const Integer X = W - 2 * M - A - 1 + I;
      C->MoveTo(X, B - I - 1);
      C->LineTo(X, B + I);
    } else {
      const Integer X = 2 * M + A - I;
      C->MoveTo(X, B - I);
      C->LineTo(X, B + I + 1);
    }
  }
}

// A drag starts only at a handle the line is attached to. The top end is tested first and so wins
// if small sizes make the two squares overlap.
void TXPDoubleRect::WMLButtonDown(TMessage& Message) {
  InheritedMessage(TXPDoubleRect::StaticClass(), &Message);
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  if (InHandle(P, true, TopOnRight())) FDragging = FDraggingTop = true;
  else if (InHandle(P, false, BottomOnRight())) FDragging = true, FDraggingTop = false;
}

void TXPDoubleRect::WMMouseMove(TMessage& Message) {
  InheritedMessage(TXPDoubleRect::StaticClass(), &Message);
  if (!FDragging || !Screen) return;
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  // An end may move between the two sides of its own box, so just those two handles count as drop
  // targets.
  const bool Over = InHandle(P, FDraggingTop, false) || InHandle(P, FDraggingTop, true);
  ::qw::SetCursor(Screen->Cursors(Over ? crDrag : crNoDrop));
}

void TXPDoubleRect::WMLButtonUp(TMessage& Message) {
  if (FDragging) {
    // Cleared before SetConnection, so a change handler that reads Dragging() already sees the
    // drag as over.
    FDragging = false;
    const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    // A release away from both handles leaves the connection alone. The left handle is tried first
    // and the break keeps a point lying in both squares from being applied twice.
    for (bool Right : {false, true})
      if (InHandle(P, FDraggingTop, Right)) {
        SetConnection(FDraggingTop ? WithTopSide(FConnection, Right) : WithBottomSide(FConnection, Right));
        break;
      }
  }
  InheritedMessage(TXPDoubleRect::StaticClass(), &Message);
}

// Flips the end belonging to the box that was hit; a double click in the gap or the margins does
// nothing.
void TXPDoubleRect::WMLButtonDblClk(TMessage& Message) {
  InheritedMessage(TXPDoubleRect::StaticClass(), &Message);
  const TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  if (TopBox().Contains(P)) SetConnection(WithTopSide(FConnection, !TopOnRight()));
  else if (BottomBox().Contains(P)) SetConnection(WithBottomSide(FConnection, !BottomOnRight()));
}

// The message carries no coordinates, so the pointer is read from the screen and converted. During
// a drag the cursor belongs to WMMouseMove, and the hand appears just over the two attached
// handles.
void TXPDoubleRect::WMSetCursor(TMessage& Message) {
  if (!ComponentState().Contains(csDesigning) && HWND(Message.WParam) == FHandle &&
      SmallInt(Message.LParamLo()) == HTCLIENT && !FDragging && Screen) {
    TPoint P;
    GetCursorPos(&P);
    P = ScreenToClient(P);
    const bool Over = InHandle(P, true, TopOnRight()) || InHandle(P, false, BottomOnRight());
    ::qw::SetCursor(Screen->Cursors(Over ? crHandPoint : crDefault));
    // A nonzero result tells Windows that the cursor is set, so it stops further processing.
    Message.Result = 1;
    return;
  }
  InheritedMessage(TXPDoubleRect::StaticClass(), &Message);
}

void Initialize_XPDoubleRect() { RegisterClasses({TXPDoubleRect::StaticClass()}); }

}  // namespace qw
