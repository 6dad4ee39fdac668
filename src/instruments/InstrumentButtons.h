// The push buttons of a front panel: a bevelled metal face with an anti-aliased caption, pressed,
// latched and backlit looks. Glyph buttons add a picture and an LED mode in which the caption
// lights up in a preset colour and each click toggles the light. The speed button's click, group
// and hot-tracking mechanics stay; only its painting is replaced by four faces drawn in advance.
#pragma once

#include <memory>

#include "instruments/InstrumentPanels.h"
#include "controls/SpeedButtons.h"

namespace qw {

QW_ENUM(TInstrumentLEDStyle, ilsCustom, ilsWhite, ilsRed, ilsGreen, ilsBlue, ilsYellow, ilsAmber, ilsPurple)

/// The look an LED style gives a glyph button's caption: unlit colour, lit colour and glow.
struct TInstrumentLEDPreset {
  TColor FontColor, BacklightColor;
  TGlowIntensity Glow;
};
/// The preset of a style other than ilsCustom.
const TInstrumentLEDPreset& InstrumentLEDPreset(TInstrumentLEDStyle Style);

class TCustomInstrumentButton : public TXPCustomSpeedButton, public IStandardPaint, public IDependsOnPanelStyle {
  QW_CLASS(TCustomInstrumentButton, TXPCustomSpeedButton)
  QW_COMPONENT_INTERFACES(TXPCustomSpeedButton, IStandardPaint, IDependsOnPanelStyle)
public:
  explicit TCustomInstrumentButton(TComponent* AOwner);
  ~TCustomInstrumentButton() override;

  bool Backlight() const { return FBacklight; }
  void SetBacklight(bool Value);
  /// The latched pressed look, published as Down: independent of the speed button's own down
  /// state, which groups and AllowAllUp drive.
  bool LatchedDown() const { return FDown; }
  void SetLatchedDown(bool Value);
  bool IsFontStored() const;

  /// The face the button shows now.
  TBitmap* GetFaceBitmap() const;
  /// The face for a pressed and backlit state.
  TBitmap* Face(bool Pressed, bool Backlit) const { return FFaces[(Pressed ? 1 : 0) + (Backlit ? 2 : 0)].get(); }

  void Paint() override;
  void PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) override;
  void UpdateFromPanelStyle(TInstrumentPanelStyle Style) override;
  void SetParent(TWinControl* AParent) override;
  void Loaded() override;

  virtual TColor GetCaptionFontColor(bool Pressed, bool Backlit);
  virtual TDrawInstrumentButtonFlags GetDrawFlags(bool Pressed, bool Backlit);
  virtual TDrawInstrumentButtonCaptionStyle GetDrawCaptionStyle(bool Pressed, bool Backlit);
  virtual TGlowIntensity GetGlowIntensity() { return 5; }
  virtual void BackgroundChanged() { Invalidate(); }
  /// Paints the four faces again.
  virtual void UpdateBitmaps();

protected:
  bool GetShiftContentIfPressed() override { return false; }
  void RedrawCaption(const TRect&, const AnsiString&, TColor) override {}
  void CalculatePositions(const TRect& ARect, TPoint& TotalSize, TPoint& GlyphPos, TRect& TextBounds) override;
  void AppearanceChanged(TAppearanceChange Reason) override;
  void CMFontChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void WMSize(TMessage& Message);
  /// Runs after a font change.
  virtual void FontChanged() {}
  bool Constructing() const { return FConstructing; }

private:
  std::unique_ptr<TBitmap> FFaces[4];
  bool FBacklight = false, FDown = false, FConstructing = true;
};

class TInstrumentButton : public TCustomInstrumentButton {
  QW_CLASS(TInstrumentButton, TCustomInstrumentButton)
public:
  explicit TInstrumentButton(TComponent* AOwner) : TCustomInstrumentButton(AOwner) {}
};

class TCustomInstrumentGlyphButton : public TCustomInstrumentButton {
  QW_CLASS(TCustomInstrumentGlyphButton, TCustomInstrumentButton)
public:
  explicit TCustomInstrumentGlyphButton(TComponent* AOwner);

  TColor BacklightColor() const { return FBacklightColor; }
  void SetBacklightColor(TColor Value);
  TGlowIntensity CaptionGlowIntensity() const { return FCaptionGlowIntensity; }
  void SetCaptionGlowIntensity(TGlowIntensity Value);
  TInstrumentLEDStyle CaptionLEDStyle() const { return FCaptionLEDStyle; }
  void SetCaptionLEDStyle(TInstrumentLEDStyle Value);
  bool IsLED() const { return FIsLED; }
  void SetIsLED(bool Value);
  bool IsCustomLEDStored() const { return FCaptionLEDStyle == ilsCustom; }

  TColor GetCaptionFontColor(bool Pressed, bool Backlit) override;
  TDrawInstrumentButtonFlags GetDrawFlags(bool Pressed, bool Backlit) override;
  TDrawInstrumentButtonCaptionStyle GetDrawCaptionStyle(bool Pressed, bool Backlit) override;
  TGlowIntensity GetGlowIntensity() override { return FCaptionGlowIntensity; }
  void UpdateBitmaps() override;
  void Loaded() override;
  /// Runs after a click toggled the light of an LED button.
  virtual void LEDChanged() {}

protected:
  void VCLClick() override;
  void AppearanceChanged(TAppearanceChange Reason) override;
  void FontChanged() override;

private:
  void ApplyLEDStyle();
  void LEDStyleToCustom();
  void DrawGlyphOnFace(TBitmap* Face, Integer Index, bool Pressed);

  TColor FBacklightColor = clWhite;
  TGlowIntensity FCaptionGlowIntensity = 9;
  TInstrumentLEDStyle FCaptionLEDStyle = ilsWhite;
  bool FIsLED = false, FUpdating = false, FApplying = false;
};

class TInstrumentGlyphButton : public TCustomInstrumentGlyphButton {
  QW_CLASS(TInstrumentGlyphButton, TCustomInstrumentGlyphButton)
public:
  explicit TInstrumentGlyphButton(TComponent* AOwner) : TCustomInstrumentGlyphButton(AOwner) {}
};

}  // namespace qw
