// The common backgrounds of the windowless display instruments: a base with background options
// and a margin; the "noise" scheme, whose background goes into the plate image when the control
// sits directly on a plate and which paints its foreground itself; and the "interior" scheme,
// which caches its background and lays the subclass's drawing over it with softened edges.
#pragma once

#include <memory>

#include "instruments/InstrumentPanels.h"

namespace qw {

class TCustomGraphicInstrumentWithBackground : public TGraphicControl {
  QW_CLASS(TCustomGraphicInstrumentWithBackground, TGraphicControl)
public:
  explicit TCustomGraphicInstrumentWithBackground(TComponent* AOwner);

  TInstrumentBackgroundOptions BackgroundOptions() const { return FBackgroundOptions; }
  void SetBackgroundOptions(TInstrumentBackgroundOptions Value);
  /// 1 and up.
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  /// The client rectangle less the border (1 with iboDrawBorder) and the margin.
  TRect ContentRect();

  virtual void BackgroundOptionsChanged(TInstrumentBackgroundOptions) {}
  virtual void MarginChanged() {}

private:
  TInstrumentBackgroundOptions FBackgroundOptions = cAllBackgroundOptions;
  Integer FMargin = 2;
};

class TCustomGraphicInstrumentWithNoise : public TCustomGraphicInstrumentWithBackground, public IStandardPaint {
  QW_CLASS(TCustomGraphicInstrumentWithNoise, TCustomGraphicInstrumentWithBackground)
  QW_COMPONENT_INTERFACES(TCustomGraphicInstrumentWithBackground, IStandardPaint)
public:
  explicit TCustomGraphicInstrumentWithNoise(TComponent* AOwner);
  ~TCustomGraphicInstrumentWithNoise() override;

  void BackgroundOptionsChanged(TInstrumentBackgroundOptions Changed) override;
  void MarginChanged() override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Paint() override;
  void PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) override;
  /// Fill and soft border of the control at (Left, Top) of Bitmap; no noise.
  virtual void PaintControlBackground(TBitmap* Bitmap, Integer Left, Integer Top);
  virtual void PaintControlForeground(TBitmap*, Integer, Integer) {}
  /// The speckle overlay (with iboNoise), blended at (X, Y).
  void PaintNoise(TCanvas* Canvas, Integer X, Integer Y);
  /// The same onto a 32-bit bitmap, blended row by row.
  void PaintNoise(TBitmap* Bitmap, Integer X, Integer Y);
  /// Whether the plate image holds the background (directly on a plate, not designing).
  bool BackgroundOnPlate();

protected:
  void CMColorChanged(TMessage& Message);

private:
  /// The noise layer, rebuilt when stale; nil without iboNoise or for an empty control.
  TBitmap* NoiseLayer();
  std::unique_ptr<TBitmap> FNoise;
  bool FNoiseValid = false;
};

class TCustomGraphicInstrumentWithInterior : public TCustomGraphicInstrumentWithBackground {
  QW_CLASS(TCustomGraphicInstrumentWithInterior, TCustomGraphicInstrumentWithBackground)
public:
  explicit TCustomGraphicInstrumentWithInterior(TComponent* AOwner);
  ~TCustomGraphicInstrumentWithInterior() override;

  void BackgroundOptionsChanged(TInstrumentBackgroundOptions Changed) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Paint() override;
  /// Paints the control into Canvas at (X, Y).
  void DoPaint(TCanvas* Canvas, Integer X, Integer Y);
  virtual void PaintInterior(TCanvas*, const TRect&) {}
  virtual bool UseCreamBackground() { return false; }
  /// Drops the cached background.
  void BackgroundChanged() { FCacheValid = false; }
  bool CacheValid() const { return FCacheValid; }

protected:
  void WMWindowPosChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);

private:
  std::unique_ptr<TBitmap> FCache;
  bool FCacheValid = false;
};

}  // namespace qw
