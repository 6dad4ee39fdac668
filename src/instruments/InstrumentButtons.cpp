// Instrument push buttons and glyph buttons.
#include "instruments/InstrumentButtons.h"

#include <algorithm>

#include "base/Published.h"
#include "instruments/InstrumentProps.h"
#include "controls/AlphaImage.h"
#include "controls/BitmapUtils.h"
#include "controls/Graphics.h"

namespace qw {

// Draws each button's four looks ahead of time, so that pressing or lighting it merely selects
// another bitmap. Changes of font, text, size, colour or LED settings pass through
// AppearanceChanged, which calls UpdateBitmaps unless the button is under construction or being
// read from a stream; Loaded then draws the faces once. The virtual caption, flag and glow getters
// let the glyph button alter the looks without repeating the drawing loop. The glyph button adds
// its picture on top of the finished faces and keeps LED style, font colour, backlight colour and
// glow in step.
QW_PUBLISHED(TCustomInstrumentButton, "InstrumentButtons",
             Property("Backlight", &TCustomInstrumentButton::Backlight, &TCustomInstrumentButton::SetBacklight)
                 .Default(false)
                 .Unpublished(),
             Property("Down", &TCustomInstrumentButton::LatchedDown, &TCustomInstrumentButton::SetLatchedDown)
                 .Default(false)
                 .Unpublished(),
             Message(CM_FONTCHANGED, &TCustomInstrumentButton::CMFontChanged),
             Message(CM_TEXTCHANGED, &TCustomInstrumentButton::CMTextChanged),
             Message(WM_SIZE, &TCustomInstrumentButton::WMSize))
QW_PUBLISHED(TInstrumentButton, "InstrumentButtons", QW_BUTTON_PROPS(TInstrumentButton))
QW_PUBLISHED(TCustomInstrumentGlyphButton, "InstrumentButtons",
             Property("BacklightColor", &TCustomInstrumentGlyphButton::BacklightColor,
                      &TCustomInstrumentGlyphButton::SetBacklightColor)
                 .Stored(&TCustomInstrumentGlyphButton::IsCustomLEDStored)
                 .Unpublished(),
             Property("CaptionGlowIntensity", &TCustomInstrumentGlyphButton::CaptionGlowIntensity,
                      &TCustomInstrumentGlyphButton::SetCaptionGlowIntensity)
                 .Stored(&TCustomInstrumentGlyphButton::IsCustomLEDStored)
                 .Unpublished(),
             Property("CaptionLEDStyle", &TCustomInstrumentGlyphButton::CaptionLEDStyle,
                      &TCustomInstrumentGlyphButton::SetCaptionLEDStyle)
                 .Default(ilsWhite)
                 .Unpublished(),
             Property("IsLED", &TCustomInstrumentGlyphButton::IsLED, &TCustomInstrumentGlyphButton::SetIsLED)
                 .Default(false)
                 .Unpublished())
QW_PUBLISHED(TInstrumentGlyphButton, "InstrumentButtons", QW_GLYPH_BUTTON_PROPS(TInstrumentGlyphButton))

namespace {

// Rows follow the enum from ilsWhite to ilsPurple, so a new style needs its row at the same place.
// Colours are in TColor order with red in the low byte: the ilsRed row has 0x000046 unlit and
// 0x6F6FFF lit.
constexpr TInstrumentLEDPreset cLEDPresets[] = {
    {0x2D2D2D, 0xFFFFFF, 9}, {0x000046, 0x6F6FFF, 7}, {0x003200, 0x32FA32, 5}, {0x8C1E1E, 0xFFDC14, 5},
    {0x285A5A, 0x28FFFF, 7}, {0x28465A, 0x28BEFF, 9}, {0x5A285A, 0xFF8CF0, 10}};

}  // namespace

const TInstrumentLEDPreset& InstrumentLEDPreset(TInstrumentLEDStyle Style) {
  // ilsRed gives index 1. ilsCustom lies before ilsWhite, so it is clamped and gets the white row
  // instead of index -1.
  return cLEDPresets[std::clamp(Integer(Style), Integer(ilsWhite), Integer(ilsPurple)) - ilsWhite];
}

// ---- Button

TCustomInstrumentButton::TCustomInstrumentButton(TComponent* AOwner) : TXPCustomSpeedButton(AOwner) {
  // The bitmaps must exist before the font is set up, since later steps dereference them. While
  // FConstructing is still true, font changes made here draw no faces.
  for (auto& F : FFaces) F = NewBitmap32(0, 0);
  SetDoubleBuffered(true);
  SetParentFont(false);
  Font()->SetName("Arial");
  Font()->SetSize(6);
  Font()->SetStyle({fsBold, fsItalic});
  Font()->SetColor(clWhite);
  FConstructing = false;
}

TCustomInstrumentButton::~TCustomInstrumentButton() = default;

// Repeats the constructor's font defaults; change both together, or a default font gets stored and
// a differing one may be lost.
bool TCustomInstrumentButton::IsFontStored() const {
  TFont* F = Font();
  return F->Name() != "Arial" || F->Size() != 6 || F->Style() != TFontStyles{fsBold, fsItalic} || F->Color() != clWhite;
}

void TCustomInstrumentButton::SetBacklight(bool Value) {
  if (FBacklight == Value) return;
  FBacklight = Value;
  // A repaint is enough, because the faces for both backlight states are already drawn.
  Invalidate();
}

void TCustomInstrumentButton::SetLatchedDown(bool Value) {
  if (FDown == Value) return;
  FDown = Value;
  Invalidate();
}

TBitmap* TCustomInstrumentButton::GetFaceBitmap() const {
  // The latched look and the speed button's own state are combined: either one shows the pressed
  // face.
  const bool Pressed = FDown || ButtonState() == bsDown || ButtonState() == bsExclusive;
  return Face(Pressed, FBacklight);
}

void TCustomInstrumentButton::Paint() { Canvas()->Draw(0, 0, GetFaceBitmap()); }

void TCustomInstrumentButton::PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) {
  const TRect R = RectOnPanel(this, Panel);
  Panel->Image()->Canvas()->Draw(R.Left, R.Top, GetFaceBitmap());
  // Smoothing reaches two pixels beyond the face to blend its edge into the plate's image.
  SmoothRect32(Panel->Image(), R.Left - 2, R.Top - 2, R.Right + 2, R.Bottom + 2, 30);
}

void TCustomInstrumentButton::UpdateFromPanelStyle(TInstrumentPanelStyle Style) {
  SetColor(GetButtonBaseColor(Style));
  // Frame and face colours both derive from Color, so the four faces are drawn again.
  AppearanceChanged(acProperty);
}

void TCustomInstrumentButton::SetParent(TWinControl* AParent) {
  TXPCustomSpeedButton::SetParent(AParent);
  // The lookup needs the new parent in place, hence the inherited call first. A button put on a
  // plate takes its colour from the plate's style at once.
  if (auto* Plate = GetParentInstrumentBackgroundPanel(this, true)) UpdateFromPanelStyle(Plate->Style());
}

void TCustomInstrumentButton::Loaded() {
  TXPCustomSpeedButton::Loaded();
  UpdateBitmaps();
}

TColor TCustomInstrumentButton::GetCaptionFontColor(bool, bool) { return Font()->Color(); }

TDrawInstrumentButtonFlags TCustomInstrumentButton::GetDrawFlags(bool Pressed, bool Backlit) {
  TDrawInstrumentButtonFlags F{dibfAddNoise};
  if (Pressed) F.Include(dibfPressed);
  if (Backlit) F.Include(dibfBacklighted);
  if (!Enabled()) F.Include(dibfDisabled);
  return F;
}

TDrawInstrumentButtonCaptionStyle TCustomInstrumentButton::GetDrawCaptionStyle(bool, bool) { return dibcNormal; }

void TCustomInstrumentButton::UpdateBitmaps() {
  // The base colour is resolved to RGB first, because system colours such as clBtnFace are indexes
  // that can't be scaled.
  const TColor Base = ColorToRGB(Color()), Frame = ScaleColorBrightness(Base, 0.4);
  const Integer W = Width(), H = Height();
  // A button without area still gets its bitmaps sized, so no old picture remains; drawing is then
  // skipped.
  for (auto& F : FFaces) SizeBitmap32(F.get(), std::max(W, 0), std::max(H, 0));
  if (W > 0 && H > 0) {
    for (Integer I = 0; I < 4; ++I) {
      // Bit 0 means pressed and bit 1 backlit, the same numbering as in Face: I = 2 is the
      // released, backlit face.
      const bool Pressed = I & 1, Backlit = I & 2;
      DrawInstrumentButton(FFaces[I].get(), Base, Frame, {0, 0, W, H}, Caption(), Font(),
                           GetCaptionFontColor(Pressed, Backlit), GetDrawFlags(Pressed, Backlit),
                           GetDrawCaptionStyle(Pressed, Backlit), GetGlowIntensity());
    }
  }
  BackgroundChanged();
}

void TCustomInstrumentButton::CalculatePositions(const TRect& ARect, TPoint& TotalSize, TPoint& GlyphPos,
                                                 TRect& TextBounds) {
  TXPCustomSpeedButton::CalculatePositions(ARect, TotalSize, GlyphPos, TextBounds);
  // All four faces are sized together, so the first one speaks for them. Without a face the
  // inherited layout stands.
  if (FFaces[0]->Width() <= 0) return;
  // The face is the whole picture: it is laid out in place of a glyph.
  const TPoint Size{FFaces[0]->Width(), FFaces[0]->Height()};
  // Centres the face: a 30 pixel face in a 40 pixel wide rectangle starting at 0 lands at X = 5.
  GlyphPos = {ARect.Left + (ARect.Width() - Size.X) / 2, ARect.Top + (ARect.Height() - Size.Y) / 2};
  TotalSize = Size;
}

void TCustomInstrumentButton::AppearanceChanged(TAppearanceChange Reason) {
  TXPCustomSpeedButton::AppearanceChanged(Reason);
  if (FConstructing || IsLoadingOrReading(this)) return;
  // Other reasons, such as acState, change which face is shown but not its content, so nothing is
  // redrawn.
  if (Reason == acProperty || Reason == acSize) UpdateBitmaps();
}

void TCustomInstrumentButton::CMFontChanged(TMessage& Message) {
  InheritedMessage(TCustomInstrumentButton::StaticClass(), &Message);
  AppearanceChanged(acProperty);
  // Runs after the redraw; the glyph button uses it to notice a font colour that departs from its
  // preset.
  FontChanged();
}

void TCustomInstrumentButton::CMTextChanged(TMessage& Message) {
  InheritedMessage(TCustomInstrumentButton::StaticClass(), &Message);
  AppearanceChanged(acProperty);
}

void TCustomInstrumentButton::WMSize(TMessage& Message) {
  // The speed button rebuilds only transparent buttons on a size change; the faces always follow.
  InheritedMessage(TXPCustomSpeedButton::StaticClass(), &Message);
  AppearanceChanged(acSize);
}

// ---- Glyph button

TCustomInstrumentGlyphButton::TCustomInstrumentGlyphButton(TComponent* AOwner) : TCustomInstrumentButton(AOwner) {
  ApplyLEDStyle();
}

// Copies the preset into font and fields without drawing, so callers redraw afterwards. FApplying
// silences the font's change message, which would otherwise redraw with the old backlight colour
// and glow still in place.
void TCustomInstrumentGlyphButton::ApplyLEDStyle() {
  if (FCaptionLEDStyle == ilsCustom) return;
  const TInstrumentLEDPreset& P = InstrumentLEDPreset(FCaptionLEDStyle);
  FApplying = true;
  Font()->SetColor(P.FontColor);
  FBacklightColor = P.BacklightColor;
  FCaptionGlowIntensity = P.Glow;
  FApplying = false;
}

// Values read from a stream or set by a preset must not turn the style into ilsCustom; a change
// made directly does.
void TCustomInstrumentGlyphButton::LEDStyleToCustom() {
  if (!IsLoadingOrReading(this) && !FApplying) FCaptionLEDStyle = ilsCustom;
}

void TCustomInstrumentGlyphButton::SetBacklightColor(TColor Value) {
  if (FBacklightColor == Value) return;
  FBacklightColor = Value;
  // With ilsRed active, a new backlight colour switches the style to ilsCustom, while font colour
  // and glow keep their red values.
  LEDStyleToCustom();
  AppearanceChanged(acProperty);
}

void TCustomInstrumentGlyphButton::SetCaptionGlowIntensity(TGlowIntensity Value) {
  if (FCaptionGlowIntensity == Value) return;
  FCaptionGlowIntensity = Value;
  LEDStyleToCustom();
  AppearanceChanged(acProperty);
}

void TCustomInstrumentGlyphButton::SetCaptionLEDStyle(TInstrumentLEDStyle Value) {
  if (FCaptionLEDStyle == Value) return;
  FCaptionLEDStyle = Value;
  // Choosing ilsCustom copies nothing, so the current colours stay as the starting point.
  ApplyLEDStyle();
  AppearanceChanged(acProperty);
}

void TCustomInstrumentGlyphButton::SetIsLED(bool Value) {
  if (FIsLED == Value) return;
  FIsLED = Value;
  AppearanceChanged(acProperty);
}

void TCustomInstrumentGlyphButton::FontChanged() {
  // Just the colour counts: a new font name or size leaves the style alone.
  if (FCaptionLEDStyle != ilsCustom && Font()->Color() != InstrumentLEDPreset(FCaptionLEDStyle).FontColor)
    LEDStyleToCustom();
}

void TCustomInstrumentGlyphButton::AppearanceChanged(TAppearanceChange Reason) {
  if (!FApplying) TCustomInstrumentButton::AppearanceChanged(Reason);
}

TColor TCustomInstrumentGlyphButton::GetCaptionFontColor(bool, bool Backlit) {
  return FIsLED && Backlit ? FBacklightColor : Font()->Color();
}

TDrawInstrumentButtonFlags TCustomInstrumentGlyphButton::GetDrawFlags(bool Pressed, bool Backlit) {
  TDrawInstrumentButtonFlags F = TCustomInstrumentButton::GetDrawFlags(Pressed, Backlit);
  // An LED button's face stays dark: only its caption lights.
  if (FIsLED) F.Exclude(dibfBacklighted);
  return F;
}

TDrawInstrumentButtonCaptionStyle TCustomInstrumentGlyphButton::GetDrawCaptionStyle(bool, bool Backlit) {
  if (!FIsLED) return dibcNormal;
  return Backlit ? dibcLightedOn : dibcLightedOff;
}

void TCustomInstrumentGlyphButton::UpdateBitmaps() {
  // Ignores a nested call that arrives while the faces are being drawn.
  if (FUpdating) return;
  FUpdating = true;
  try {
    TCustomInstrumentButton::UpdateBitmaps();
    if (!Glyph()->Empty() && Width() > 0 && Height() > 0) {
      const Integer N = NumGlyphs();
      DrawGlyphOnFace(Face(false, false), 0, false);
      // Missing pictures fall back to the last one present. For released, pressed, backlit and
      // both, one picture gives 0, 0, 0, 0; two give 0, 1, 1, 1; three give 0, 1, 2, 2; four give
      // 0, 1, 2, 3.
      DrawGlyphOnFace(Face(true, false), std::min(N, 2) - 1, true);
      DrawGlyphOnFace(Face(false, true), std::min(N, 3) - 1, false);
      DrawGlyphOnFace(Face(true, true), std::min(N, 4) - 1, true);
    }
  } catch (...) {
    // If the flag stayed set after an exception, later updates would return at once and the faces
    // would stay outdated.
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

void TCustomInstrumentGlyphButton::DrawGlyphOnFace(TBitmap* Face, Integer Index, bool Pressed) {
  // The glyph is a horizontal strip: 64 pixels with four pictures makes W = 16, and index 2 starts
  // at 32. The lower bound of 1 prevents a division by zero.
  const Integer N = std::max(NumGlyphs(), 1), W = Glyph()->Width() / N, H = Glyph()->Height();
  Integer X = (Width() - W) / 2, Y = (Height() - H) / 2;
  // The picture moves one pixel right and down on pressed faces.
  if (Pressed) ++X, ++Y;
  TAlphaBitmap Image;
  Image.Assign(Glyph());
  // The copy is detached before it may be lightened, so that the button's own Glyph keeps its
  // colours.
  Image.Unshare();
  if (!Enabled()) LightenAlphaBitmap(&Image);
  if (N < 2) Image.DrawAt(Face->Canvas(), X, Y);
  else Image.DrawPart(Face->Canvas(), Bounds(W * Index, 0, W, H), Bounds(X, Y, W, H));
}

void TCustomInstrumentGlyphButton::VCLClick() {
  if (FIsLED) {
    // The light switches before the inherited click runs, so code called from there already reads
    // the new Backlight value.
    SetBacklight(!Backlight());
    LEDChanged();
    AppearanceChanged(acState);
  }
  TCustomInstrumentButton::VCLClick();
}

// A named style replaces the font colour, backlight colour and glow that were read; ilsCustom
// leaves them as loaded.
void TCustomInstrumentGlyphButton::Loaded() {
  // The preset goes first, so that the faces the button's step draws carry it.
  ApplyLEDStyle();
  TCustomInstrumentButton::Loaded();
}

}  // namespace qw
