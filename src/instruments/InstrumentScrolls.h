// The instrument scroll bar: arrows and thumb drawn as small instrument buttons on a speckled
// shaft, in the button colour of the plate it sits on.
#pragma once

#include <memory>

#include "instruments/InstrumentPanels.h"
#include "controls/Scrolls.h"

namespace qw {

class TCustomInstrumentScrollBar : public TCustomXPScrollBar {
  QW_CLASS(TCustomInstrumentScrollBar, TCustomXPScrollBar)
public:
  explicit TCustomInstrumentScrollBar(TComponent* AOwner);
  ~TCustomInstrumentScrollBar() override;

  /// The button colour of the plate below, or Color without one.
  TColor GetScrollBaseColor();
  TFont* ArrowFont() const { return FArrowFont.get(); }
  /// The off-screen picture the buttons are drawn in first.
  TBitmap* Buffer() const { return FBuffer.get(); }

  bool IgnoreThemePainting() override { return true; }
  void DrawShaft(TRect ARect, Integer AState) override;
  void DrawArrowBtn(TRect ARect, Integer AState, Integer AOffset, bool AIsUp) override;
  void DrawThumb(TRect ARect, Integer AState) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

private:
  void SizeBufferBitmap();
  void DrawButton(const TRect& ARect, Integer AState, std::string_view Caption);

  std::unique_ptr<TBitmap> FBuffer;
  std::unique_ptr<TFont> FArrowFont;
};

class TInstrumentScrollBar : public TCustomInstrumentScrollBar {
  QW_CLASS(TInstrumentScrollBar, TCustomInstrumentScrollBar)
public:
  explicit TInstrumentScrollBar(TComponent* AOwner) : TCustomInstrumentScrollBar(AOwner) {}
};

}  // namespace qw
