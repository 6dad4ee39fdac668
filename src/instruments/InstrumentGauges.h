// The round gauge: a scale arc with large, medium and small ticks and numbers, and a needle. The
// scale is part of the background (baked into a plate's image when the gauge sits on one); the
// needle is drawn over it at every paint.
#pragma once

#include "instruments/InstrumentBaseControls.h"

namespace qw {

// Declares the gauge together with the settings objects it owns and the free functions for its arc
// geometry. A change to a settings object has to reach the gauge: the needle does it through its
// owner pointer, telling it whether the measured size is affected or a repaint will do. The gauge
// itself keeps plain numbers and derives the arc and the angles from them on demand, so there is
// no cached geometry to refresh. Painting is split into a background part with the scale and a
// foreground part with the needle.
QW_ENUM(TGaugeOption, goClockwise, goInnerScale)
QW_SET(TGaugeOptions, TGaugeOption)
QW_ENUM(TGaugeDrawMode, gdmPartial, gdmHighlighted, gdmFull)
QW_ENUM(TGaugeNeedleKind, gnkPin, gnkTearDrop, gnkTrapezoid)
QW_ENUM(TGaugeNeedleOption, gnoMarkCenter, gnoCenterInView)
QW_SET(TGaugeNeedleOptions, TGaugeNeedleOption)

class TCustomInstrumentGauge;

/// The screen angles (degrees clockwise from 3 o'clock) where the arc starts and ends, E > S.
struct TGaugeArc {
  // Values may be negative or pass 360, for example -135 to -45 or -45 to 225; bring them into one
  // turn before comparing directions.
  double S, E;
};
/// The arc of a scale from StartAngle (the minimum) to EndAngle (the maximum), both counted
/// counter-clockwise from 3 o'clock.
TGaugeArc GaugeArc(Integer StartAngle, Integer EndAngle, bool Clockwise);
/// The screen angle of V on that arc.
double GaugeValueAngle(const TGaugeArc& Arc, bool Clockwise, double V, double Min, double Max);
/// Whether the arc passes the screen direction Angle.
bool GaugeArcPasses(const TGaugeArc& Arc, double Angle);
/// A scale number's text: an integer when it is one (within 1e-9), else general format.
AnsiString GaugeNumberText(double V);

// The look of the needle. Its setters go through Set, which ignores equal values and otherwise
// tells the gauge whether to measure again.
class TGaugeNeedle : public TPersistent {
  QW_CLASS(TGaugeNeedle, TPersistent)
public:
  // The gauge owns the needle, and this is just a pointer back to it. It may be null, in which
  // case changes are stored without further effect.
  explicit TGaugeNeedle(TCustomInstrumentGauge* AOwner) : FOwner(AOwner) {}
  void Assign(TPersistent* Source) override;

  Integer CenterSize() const { return FCenterSize; }
  // At least 1, so the hub keeps an extent; it asks for a new measurement because MeasureGauge may
  // reserve room for the hub.
  void SetCenterSize(Integer Value) { Set(FCenterSize, std::max(Value, 1), true); }
  Integer EdgeSize() const { return FEdgeSize; }
  void SetEdgeSize(Integer Value) { Set(FEdgeSize, std::max(Value, 1), true); }
  TColor FillColor() const { return FFillColor; }
  // Colour does not enter the measurement, so this asks for a repaint alone.
  void SetFillColor(TColor Value) { Set(FFillColor, Value, false); }
  TGaugeNeedleKind Kind() const { return FKind; }
  void SetKind(TGaugeNeedleKind Value) { Set(FKind, Value, false); }
  TColor LineColor() const { return FLineColor; }
  void SetLineColor(TColor Value) { Set(FLineColor, Value, true); }
  Integer LineWidth() const { return FLineWidth; }
  // The line width counts in MeasureGauge only when the centre must be in view, so only then is
  // the gauge resized.
  void SetLineWidth(Integer Value) { Set(FLineWidth, Value, FOptions.Contains(gnoCenterInView)); }
  TGaugeNeedleOptions Options() const { return FOptions; }
  void SetOptions(TGaugeNeedleOptions Value) {
    // Compares the old and new flag before Set stores the value; arguments are evaluated first, so
    // FOptions still holds the old options here.
    Set(FOptions, Value, FOptions.Contains(gnoCenterInView) != Value.Contains(gnoCenterInView));
  }
  bool Visible() const { return FVisible; }
  // A hidden needle reserves no room for its hub, so the size may change.
  void SetVisible(bool Value) { Set(FVisible, Value, true); }

private:
  template <class T>
  void Set(T& Field, T Value, bool Adjust) {
    // Stops here for an equal value, which spares the gauge a needless resize and repaint.
    if (Field == Value) return;
    Field = Value;
    Changed(Adjust);
  }
  void Changed(bool Adjust);
  TCustomInstrumentGauge* FOwner;
  // The initial values in this block must match the defaults registered for the properties, or an
  // unsaved property would load with another value.
  Integer FCenterSize = 8, FEdgeSize = 1;
  TColor FFillColor = 0x000000;
  TGaugeNeedleKind FKind = gnkPin;
  TColor FLineColor = 0x0000FF;
  Integer FLineWidth = 0;
  TGaugeNeedleOptions FOptions;
  bool FVisible = true;
};

// Adds the base line along the arc to the common tick settings. DrawTicks finds it with a
// dynamic_cast, so the gauge can hold the three kinds through one base type.
class TLargeGaugeTicks : public TInstrumentTicksFloat {
  QW_CLASS(TLargeGaugeTicks, TInstrumentTicksFloat)
public:
  explicit TLargeGaugeTicks(TComponent* AOwner);
  void Assign(TPersistent* Source) override;
  bool DrawBaseLine() const { return FDrawBaseLine; }
  void SetDrawBaseLine(bool Value);
  // Together with the two tests below, tells whether a value differs from the one the constructor
  // sets, and so whether it has to be saved.
  bool IsLengthStored() const { return FLength != 20; }
  bool IsWidthStored() const { return FWidth != 3; }
  bool IsStepStored() const { return FStep != 50; }

private:
  bool FDrawBaseLine = false;
};

// The middle level of the scale; it differs from the small ticks in its initial values and in the
// tests that go with them.
class TMediumGaugeTicks : public TInstrumentTicksFloat {
  QW_CLASS(TMediumGaugeTicks, TInstrumentTicksFloat)
public:
  explicit TMediumGaugeTicks(TComponent* AOwner);
  bool IsLengthStored() const { return FLength != 15; }
  bool IsWidthStored() const { return FWidth != 2; }
  bool IsStepStored() const { return FStep != 25; }
};

// The finest level, drawn last, with values on the coarser grid left out.
class TSmallGaugeTicks : public TInstrumentTicksFloat {
  QW_CLASS(TSmallGaugeTicks, TInstrumentTicksFloat)
public:
  explicit TSmallGaugeTicks(TComponent* AOwner);
  bool IsLengthStored() const { return FLength != 10; }
  bool IsWidthStored() const { return FWidth != 1; }
  bool IsStepStored() const { return FStep != 5; }
};

// Number settings with a gap measured from the end of the large ticks.
class TGaugeNumbers : public TInstrumentNumbersFloat {
  QW_CLASS(TGaugeNumbers, TInstrumentNumbersFloat)
public:
  explicit TGaugeNumbers(TComponent* AOwner);
};

// Holds the range, position and geometry and paints them. Position is kept within Min and Max by
// the setters, except while loading; angles are kept within 0 to 360 and the radius at 1 or more.
class TCustomInstrumentGauge : public TCustomGraphicInstrumentWithNoise {
  QW_CLASS(TCustomInstrumentGauge, TCustomGraphicInstrumentWithNoise)
public:
  explicit TCustomInstrumentGauge(TComponent* AOwner);
  ~TCustomInstrumentGauge() override;

  double Min() const { return FMin; }
  // The limits can be overridden in descendants; an override should still reach this version,
  // which also pulls the position back into range.
  virtual void SetMin(double Value);
  double Max() const { return FMax; }
  virtual void SetMax(double Value);
  double Position() const { return FPosition; }
  void SetPosition(double Value);
  Integer StartAngle() const { return FStartAngle; }
  void SetStartAngle(Integer Value);
  Integer EndAngle() const { return FEndAngle; }
  void SetEndAngle(Integer Value);
  Integer Radius() const { return FRadius; }
  void SetRadius(Integer Value);
  TGaugeOptions Options() const { return FOptions; }
  void SetOptions(TGaugeOptions Value);
  TGaugeDrawMode DrawMode() const { return FDrawMode; }
  void SetDrawMode(TGaugeDrawMode Value);
  TColor InactiveColor() const { return FInactiveColor; }
  void SetInactiveColor(TColor Value);
  // The returned object stays the property of the gauge, and edits made to it apply to this gauge.
  TInstrumentTicksFloat* LargeTicks() const { return FLargeTicks.get(); }
  // Copies the settings into the gauge's own object. The pointer is not kept, so the caller
  // remains responsible for Value.
  void SetLargeTicks(TInstrumentTicksFloat* Value) { FLargeTicks->Assign(Value); }
  TInstrumentTicksFloat* MediumTicks() const { return FMediumTicks.get(); }
  void SetMediumTicks(TInstrumentTicksFloat* Value) { FMediumTicks->Assign(Value); }
  TInstrumentTicksFloat* SmallTicks() const { return FSmallTicks.get(); }
  void SetSmallTicks(TInstrumentTicksFloat* Value) { FSmallTicks->Assign(Value); }
  TInstrumentNumbersFloat* Numbers() const { return FNumbers.get(); }
  void SetNumbers(TInstrumentNumbersFloat* Value) { FNumbers->Assign(Value); }
  TGaugeNeedle* Needle() const { return FNeedle.get(); }
  void SetNeedle(TGaugeNeedle* Value) { FNeedle->Assign(Value); }
  // These three tests stand in for registered defaults and must agree with the initial values of
  // FMin, FMax and FPosition.
  bool IsMinStored() const { return FMin != 0; }
  bool IsMaxStored() const { return FMax != 100; }
  bool IsPositionStored() const { return FPosition != 50; }

  TGetTextFloatEvent OnGetScaleLabel;

  // Computed anew at each call, so it follows the angles and direction without any update step.
  TGaugeArc Arc() const { return GaugeArc(FStartAngle, FEndAngle, FOptions.Contains(goClockwise)); }
  // The direction has to be the one used for Arc, since it decides whether the minimum sits at S
  // or at E.
  double ValueAngle(double V) const { return GaugeValueAngle(Arc(), FOptions.Contains(goClockwise), V, FMin, FMax); }
  /// The bounding rectangle of scale, numbers and needle hub, and the centre relative to it.
  void MeasureGauge(TRect& Bounds, TSinglePoint& Centre);
  /// The centre in client coordinates (or at the origin (X, Y)).
  TSinglePoint CentreAt(Integer X, Integer Y);
  /// The numbers the scale shows, in order, with their texts after OnGetScaleLabel.
  std::vector<std::pair<double, AnsiString>> ScaleNumbers();

  void Loaded() override;
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  void Paint() override;
  void PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) override;
  void PaintControlBackground(TBitmap* Bitmap, Integer Left, Integer Top) override;
  void PaintControlForeground(TBitmap* Bitmap, Integer Left, Integer Top) override;

protected:
  // The place for descendants to change a number's text; ScaleNumbers calls it once for each
  // number it collects.
  virtual void DoGetScaleLabel(double Value, AnsiString& Text);
  void CMFontChanged(TMessage& Message);

private:
  void Changed();
  void ClampPosition();
  void DrawScale(TCanvas* Canvas, TSinglePoint Centre, const TRect& Area);
  // Returns the step to leave out in the next finer kind, so calls have to run from large to
  // small.
  double DrawTicks(class TSmoothGraphics& G, TInstrumentTicksFloat* Ticks, TSinglePoint C, double Skip,
                   double RangeEnd);
  void DrawNumbers(TCanvas* Canvas, TSinglePoint C, double RangeEnd);
  void DrawNeedle(TCanvas* Canvas, TSinglePoint C);

  double FMin = 0, FMax = 100, FPosition = 50;
  // These defaults give a quarter circle across the top, from upper left to upper right.
  Integer FStartAngle = 135, FEndAngle = 45, FRadius = 100;
  TGaugeOptions FOptions{goClockwise};
  TGaugeDrawMode FDrawMode = gdmFull;
  TColor FInactiveColor = 0xC0C0C0;
  // Held by their base type; the constructor creates the specific kinds.
  std::unique_ptr<TInstrumentTicksFloat> FLargeTicks, FMediumTicks, FSmallTicks;
  std::unique_ptr<TInstrumentNumbersFloat> FNumbers;
  // Declared last on purpose of order: it is built after the ticks and numbers, and CanAutoSize
  // takes a set needle as the sign that they exist.
  std::unique_ptr<TGaugeNeedle> FNeedle;
};

class TInstrumentGauge : public TCustomInstrumentGauge {
  QW_CLASS(TInstrumentGauge, TCustomInstrumentGauge)
public:
  explicit TInstrumentGauge(TComponent* AOwner) : TCustomInstrumentGauge(AOwner) {}
};

}  // namespace qw
