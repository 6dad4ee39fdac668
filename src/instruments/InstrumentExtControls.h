// The plain instrument controls: a shape with a settable corner radius, printed into the plate
// image, and a background area that shows only the soft background of the graphic instruments.
#pragma once

#include "instruments/InstrumentBaseControls.h"
#include "instruments/InstrumentButtons.h"
#include "controls/Edits.h"
#include "ui/ExtCtrls.h"

namespace qw {

/// Where DrawShape puts a figure of the given kind in Rect with pen width PenWidth.
TRect ShapeFigureRect(TShapeType Shape, const TRect& Rect, Integer PenWidth);

class TCustomInstrumentShape : public TShape, public IMotionBlurredPaint {
  QW_CLASS(TCustomInstrumentShape, TShape)
  QW_COMPONENT_INTERFACES(TShape, IMotionBlurredPaint)
public:
  explicit TCustomInstrumentShape(TComponent* AOwner);
  Integer Radius() const { return FRadius; }
  void SetRadius(Integer Value);
  void DrawShape(TCanvas* Canvas, const TRect& Rect);
  void Paint() override;
  void PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) override;

private:
  Integer FRadius = 16;
};

class TInstrumentShape : public TCustomInstrumentShape {
  QW_CLASS(TInstrumentShape, TCustomInstrumentShape)
public:
  explicit TInstrumentShape(TComponent* AOwner) : TCustomInstrumentShape(AOwner) {}
};

/// A soft area with nothing inside.
class TInstrumentBackground : public TCustomGraphicInstrumentWithInterior {
  QW_CLASS(TInstrumentBackground, TCustomGraphicInstrumentWithInterior)
public:
  explicit TInstrumentBackground(TComponent* AOwner) : TCustomGraphicInstrumentWithInterior(AOwner) {
    SetParentColor(true);
  }
};

/// An edit that is always transparent, in the instrument font.
class TCustomInstrumentEdit : public TCustomXPEdit {
  QW_CLASS(TCustomInstrumentEdit, TCustomXPEdit)
public:
  explicit TCustomInstrumentEdit(TComponent* AOwner);
  void Loaded() override;
};

class TInstrumentEdit : public TCustomInstrumentEdit {
  QW_CLASS(TInstrumentEdit, TCustomInstrumentEdit)
public:
  explicit TInstrumentEdit(TComponent* AOwner) : TCustomInstrumentEdit(AOwner) {}
};

/// The glyph button under its own class name.
class TInstrumentLEDButton : public TInstrumentGlyphButton {
  QW_CLASS(TInstrumentLEDButton, TInstrumentGlyphButton)
public:
  explicit TInstrumentLEDButton(TComponent* AOwner) : TInstrumentGlyphButton(AOwner) {}
};

}  // namespace qw
