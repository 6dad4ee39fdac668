/*
 * Keeps the edge settings of a tool window, takes the room they need off the client area and draws
 * the lines there. The setters store a changed value and then lay out and repaint through
 * EdgesChanged. AdjustClientRect and NCPaint read the same borders and styles, so the two must
 * agree: one pixel on a chosen side for each style that is not esNone. Paint fills the background
 * first and then has NCPaint draw on the same DC.
 */
#include "ui/ToolWin.h"

#include "ui/ControlProps.h"

namespace qw {

QW_PUBLISHED(TToolWindow, "ToolWin",
             Property("EdgeBorders", &TToolWindow::EdgeBorders, &TToolWindow::SetEdgeBorders)
                 .Default(TEdgeBorders{ebLeft, ebTop, ebRight, ebBottom}),
             Property("EdgeInner", &TToolWindow::EdgeInner, &TToolWindow::SetEdgeInner).Default(esRaised),
             Property("EdgeOuter", &TToolWindow::EdgeOuter, &TToolWindow::SetEdgeOuter).Default(esLowered),
             Property("Align"), Property("Color"), QW_CONTROL_PROPS, QW_MOUSE_EVENTS)
QW_CLASS_IMPL(TToolDockForm, "ToolWin")
QW_CLASS_IMPL(TToolDockObject, "ToolWin")

TToolWindow::TToolWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FWidth = 150;
  FHeight = 40;
}

void TToolWindow::SetEdgeBorders(TEdgeBorders Value) {
  if (FEdgeBorders == Value) return;
  FEdgeBorders = Value;
  EdgesChanged();
}
void TToolWindow::SetEdgeInner(TEdgeStyle Value) {
  if (FEdgeInner == Value) return;
  FEdgeInner = Value;
  EdgesChanged();
}
void TToolWindow::SetEdgeOuter(TEdgeStyle Value) {
  if (FEdgeOuter == Value) return;
  FEdgeOuter = Value;
  EdgesChanged();
}

// Another edge width moves the client area, so the children are aligned anew before the repaint.
void TToolWindow::EdgesChanged() {
  Realign();
  Invalidate();
}

void TToolWindow::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  // With both styles set W is 2: a 150 by 40 rectangle with all four borders shrinks to (2, 2) -
  // (148, 38).
  const Integer W = EdgeWidth();
  if (FEdgeBorders.Contains(ebLeft)) Rect.Left += W;
  if (FEdgeBorders.Contains(ebTop)) Rect.Top += W;
  if (FEdgeBorders.Contains(ebRight)) Rect.Right -= W;
  if (FEdgeBorders.Contains(ebBottom)) Rect.Bottom -= W;
}

void TToolWindow::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Color());
  C->FillRect(ClientRect());
  NCPaint(C->Handle());
}

void TToolWindow::NCPaint(HDC DC) {
  TCanvas C;
  C.SetHandle(DC);
  TRect R(0, 0, FWidth, FHeight);
  // Outer edge first, then the inner one inside it; a raised edge is light above and left.
  for (TEdgeStyle Style : {FEdgeOuter, FEdgeInner}) {
    if (Style == esNone) continue;
    const TColor Light = Style == esRaised ? clBtnHighlight : clBtnShadow;
    const TColor Dark = Style == esRaised ? clBtnShadow : clBtnHighlight;
    auto Line = [&C](TColor Color, Integer X1, Integer Y1, Integer X2, Integer Y2) {
      C.Pen()->SetColor(Color);
      C.MoveTo(X1, Y1);
      C.LineTo(X2, Y2);
    };
    if (FEdgeBorders.Contains(ebLeft)) Line(Light, R.Left, R.Top, R.Left, R.Bottom);
    if (FEdgeBorders.Contains(ebTop)) Line(Light, R.Left, R.Top, R.Right, R.Top);
    // Right and Bottom lie just outside the rectangle, hence the - 1: at a width of 150 the outer
    // line is at x = 149, the inner one at 148.
    if (FEdgeBorders.Contains(ebRight)) Line(Dark, R.Right - 1, R.Top, R.Right - 1, R.Bottom);
    if (FEdgeBorders.Contains(ebBottom)) Line(Dark, R.Left, R.Bottom - 1, R.Right, R.Bottom - 1);
    if (FEdgeBorders.Contains(ebLeft)) ++R.Left;
    if (FEdgeBorders.Contains(ebTop)) ++R.Top;
    if (FEdgeBorders.Contains(ebRight)) --R.Right;
    if (FEdgeBorders.Contains(ebBottom)) --R.Bottom;
  }
  // Lets go of the caller's DC before the local canvas is destroyed.
  C.SetHandle(0);
}

TToolDockForm::TToolDockForm(TComponent* AOwner) : TCustomForm(AOwner, 0) { SetBorderStyle(bsToolWindow); }

}  // namespace qw
