// The instrument shape and background.
#include "instruments/InstrumentExtControls.h"

#include "base/Published.h"
#include "instruments/InstrumentProps.h"

namespace qw {

// Draws a shape on one of two surfaces: its own canvas, or the image of the instrument background
// panel that holds it. Paint takes the first route when there is no such panel or at design time,
// and PaintOnPanel takes the second and then smooths the result. Both go through DrawShape, which
// has ShapeFigureRect fit the figure inside the pen. The edit sets its font and transparency when
// constructed.
QW_PUBLISHED(
    TCustomInstrumentShape, "InstrumentExtControls",
    Property("Radius", &TCustomInstrumentShape::Radius, &TCustomInstrumentShape::SetRadius).Default(16).Unpublished())
QW_PUBLISHED(TInstrumentShape, "InstrumentExtControls", Property("Radius"))
QW_PUBLISHED(TInstrumentBackground, "InstrumentExtControls", QW_BACKGROUND_PROPS)
QW_CLASS_IMPL(TInstrumentLEDButton, "InstrumentExtControls")
QW_CLASS_IMPL(TCustomInstrumentEdit, "InstrumentExtControls")
QW_PUBLISHED(TInstrumentEdit, "InstrumentExtControls", QW_EDIT_PROPS, Property("BorderStyle"), Property("Color"),
             Property("ParentColor").Stored(false), Property("Transparent").Stored(false))

TCustomInstrumentEdit::TCustomInstrumentEdit(TComponent* AOwner) : TCustomXPEdit(AOwner) {
  SetTransparent(true);
  SetParentFont(false);
  // The edit measures a changed font through its window, which does not exist yet: it takes the
  // font when the window is made.
  const TNotifyEvent Notify = Font()->OnChange;
  Font()->OnChange = TNotifyEvent();
  Font()->SetName("Arial");
  Font()->SetSize(8);
  Font()->SetStyle({});
  Font()->SetColor(TColor(0x5A3931));
  // Goes back only after the last font setter, so none of the changes above reaches the edit but
  // later ones do.
  Font()->OnChange = Notify;
}

void TCustomInstrumentEdit::Loaded() {
  TCustomXPEdit::Loaded();
  // Transparent whatever the form file says.
  SetTransparent(true);
}

// Insets the figure by half the pen so the outline stays inside Rect: 64 by 64 with a pen of 3
// gives origin 1 and side 62. Square kinds take the shorter side and are centred: 100 by 40 with a
// pen of 1 gives side 40 at X 30.
TRect ShapeFigureRect(TShapeType Shape, const TRect& Rect, Integer PenWidth) {
  Integer X = Rect.Left + PenWidth / 2, Y = Rect.Top + PenWidth / 2;
  Integer W = Rect.Width() - PenWidth + (PenWidth ? 1 : 0), H = Rect.Height() - PenWidth + (PenWidth ? 1 : 0);
  if (Shape == stSquare || Shape == stRoundSquare || Shape == stCircle) {
    const Integer Side = std::min(W, H);
    X += (W - Side) / 2;
    Y += (H - Side) / 2;
    W = H = Side;
  }
  return Bounds(X, Y, W, H);
}

TCustomInstrumentShape::TCustomInstrumentShape(TComponent* AOwner) : TShape(AOwner) {
  SetBounds(Left(), Top(), 64, 64);
}

void TCustomInstrumentShape::SetRadius(Integer Value) {
  if (FRadius == Value) return;
  FRadius = Value;
  Invalidate();
}

void TCustomInstrumentShape::DrawShape(TCanvas* Canvas, const TRect& Rect) {
  Canvas->SetPen(Pen());
  Canvas->SetBrush(Brush());
  const TRect F = ShapeFigureRect(Shape(), Rect, Pen()->Width());
  switch (Shape()) {
    case stRectangle:
    case stSquare: Canvas->Rectangle(F); break;
    case stRoundRect:
    case stRoundSquare: Canvas->RoundRect(F.Left, F.Top, F.Right, F.Bottom, FRadius, FRadius); break;
    // Circles land here too, their rectangle already made square.
    default: Canvas->Ellipse(F); break;
  }
}

void TCustomInstrumentShape::Paint() {
  if (!GetParentInstrumentBackgroundPanel(this, false) || IsDesigning(this)) DrawShape(Canvas(), ClientRect());
}

void TCustomInstrumentShape::PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) {
  const TRect R = RectOnPanel(this, Panel);
  DrawShape(Panel->Image()->Canvas(), R);
  // Runs after drawing, since it works on the pixels already in the image, with a margin of 2
  // around the shape.
  SmoothRect32(Panel->Image(), R.Left - 2, R.Top - 2, R.Right + 2, R.Bottom + 2, 30);
}

}  // namespace qw
