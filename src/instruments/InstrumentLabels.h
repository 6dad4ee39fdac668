// The lettering of a front panel: labels in small anti-aliased text whose colour follows the
// display style they sit on (printed into the plate image when directly on a plate), and section
// captions on a dark header tab.
#pragma once

#include "instruments/InstrumentPanels.h"
#include "ui/StdCtrls.h"

namespace qw {

class TCustomInstrumentLabel : public TCustomLabel, public IMotionBlurredPaint, public IDependsOnDisplayStyle {
  QW_CLASS(TCustomInstrumentLabel, TCustomLabel)
  QW_COMPONENT_INTERFACES(TCustomLabel, IMotionBlurredPaint, IDependsOnDisplayStyle)
public:
  explicit TCustomInstrumentLabel(TComponent* AOwner);

  TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
  void SetEllipsisPosition(TEllipsisPosition Value);

  void UpdateFromDisplayStyle(TDisplayStyle Style) override;
  void PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) override;
  void SetParent(TWinControl* AParent) override;
  void SetAutoSize(bool Value) override;
  void Loaded() override;
  void Paint() override;
  /// Draws the text into Rect of any canvas.
  virtual void DoPaint(TCanvas* Canvas, const TRect& Rect);
  /// Fits the label to its anti-aliased text (with AutoSize, not while loading).
  void AdjustInstrumentBounds();

protected:
  TXPDrawCaptionFlags TextFlags();
  void CMEnabledChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);

private:
  TEllipsisPosition FEllipsisPosition = epNone;
};

class TInstrumentLabel : public TCustomInstrumentLabel {
  QW_CLASS(TInstrumentLabel, TCustomInstrumentLabel)
public:
  explicit TInstrumentLabel(TComponent* AOwner) : TCustomInstrumentLabel(AOwner) {}
};

/// A section title on a dark header tab with shaped end pieces.
class TCustomInstrumentCaption : public TCustomInstrumentLabel {
  QW_CLASS(TCustomInstrumentCaption, TCustomInstrumentLabel)
public:
  explicit TCustomInstrumentCaption(TComponent* AOwner);
  void DoPaint(TCanvas* Canvas, const TRect& Rect) override;
  void Paint() override;
};

class TInstrumentCaption : public TCustomInstrumentCaption {
  QW_CLASS(TInstrumentCaption, TCustomInstrumentCaption)
public:
  explicit TInstrumentCaption(TComponent* AOwner) : TCustomInstrumentCaption(AOwner) {}
};

/// The left and right end pieces of the header tab, white transparent.
void DrawCaptionHeader(TCanvas* Canvas, Integer X, Integer Y, Integer TitleWidth, Integer TotalWidth);
void FreeHeaderBitmaps();

}  // namespace qw
