// The instrument scroll bar.
#include "instruments/InstrumentScrolls.h"

#include "base/Published.h"
#include "instruments/InstrumentProps.h"
#include "controls/Graphics.h"

namespace qw {

// Paints a scroll bar whose shaft goes straight to the control's canvas, while the arrow buttons
// and the thumb are put together in FBuffer first and then copied over. Buffer and canvas share
// one coordinate system, so the buffer has to follow the size of the control, which the
// constructor and SetBounds see to through SizeBufferBitmap. Shaft, buttons and thumb take their
// colour from GetScrollBaseColor.
QW_CLASS_IMPL(TCustomInstrumentScrollBar, "InstrumentScrolls")
QW_PUBLISHED(TInstrumentScrollBar, "InstrumentScrolls", QW_SCROLLBAR_PROPS)

TCustomInstrumentScrollBar::TCustomInstrumentScrollBar(TComponent* AOwner)
    : TCustomXPScrollBar(AOwner), FBuffer(NewBitmap32(0, 0)), FArrowFont(std::make_unique<TFont>()) {
  FArrowFont->SetName("Marlett");
  FArrowFont->SetSize(10);
  FArrowFont->SetStyle({});
  FArrowFont->SetColor(clWhite);
  SizeBufferBitmap();
}

TCustomInstrumentScrollBar::~TCustomInstrumentScrollBar() = default;

TColor TCustomInstrumentScrollBar::GetScrollBaseColor() {
  if (auto* Plate = GetParentInstrumentBackgroundPanel(this, true)) return GetButtonBaseColor(Plate->Style());
  return ColorToRGB(Color());
}

void TCustomInstrumentScrollBar::SizeBufferBitmap() {
  if (!FBuffer) return;
  // The paint rectangles lie in the client area, so that is the size to match; before there is a
  // window, the outer size stands in for it.
  if (HandleAllocated()) SizeBitmap32(FBuffer.get(), ClientWidth(), ClientHeight());
  else SizeBitmap32(FBuffer.get(), Width(), Height());
}

void TCustomInstrumentScrollBar::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomXPScrollBar::SetBounds(ALeft, ATop, AWidth, AHeight);
  SizeBufferBitmap();
}

void TCustomInstrumentScrollBar::DrawShaft(TRect ARect, Integer) {
  DrawInstrumentBackground(Canvas(), ARect, GetScrollBaseColor(), {iboDrawBackground, iboNoise});
}

void TCustomInstrumentScrollBar::DrawButton(const TRect& ARect, Integer AState, std::string_view Caption) {
  const TColor Base = GetScrollBaseColor();
  TDrawInstrumentButtonFlags Flags{dibfAddNoise};
  // State 2 is the one value that presses the button in; other states look alike here.
  if (AState == 2) Flags.Include(dibfPressed);
  if (!Enabled()) Flags.Include(dibfDisabled);
  if (Kind() == sbVertical) Flags.Include(dibfHorzGradient);
  DrawInstrumentButton(FBuffer.get(), Base, ScaleColorBrightness(Base, 0.4), ARect, Caption, FArrowFont.get(),
                       FArrowFont->Color(), Flags, dibcNormal, 5);
}

void TCustomInstrumentScrollBar::DrawArrowBtn(TRect ARect, Integer AState, Integer, bool AIsUp) {
  // The arrow letters of the symbol font (3 left, 4 right, 5 up, 6 down) are drawn as the
  // triangles they show, which the fonts of this system carry.
  const char* Arrow = Kind() == sbVertical ? (AIsUp ? "\u25B2" : "\u25BC") : (AIsUp ? "\u25C0" : "\u25B6");
  DrawButton(ARect, AState, Arrow);
  Canvas()->CopyRect(ARect, FBuffer->Canvas(), ARect);
}

void TCustomInstrumentScrollBar::DrawThumb(TRect ARect, Integer AState) {
  // One pixel at each end along the bar is shaft.
  TRect Head = ARect, Tail = ARect, Button = ARect;
  if (Kind() == sbVertical) {
    // A vertical thumb from 20 to 50 gives Head 20 to 21, Tail 49 to 50 and Button 21 to 49.
    Head.Bottom = Head.Top + 1, Tail.Top = Tail.Bottom - 1;
    Button.Top += 1, Button.Bottom -= 1;
  } else {
    Head.Right = Head.Left + 1, Tail.Left = Tail.Right - 1;
    Button.Left += 1, Button.Right -= 1;
  }
  const TColor Base = GetScrollBaseColor();
  // The ends go into the buffer as well, because the copy below takes the whole of ARect and would
  // otherwise bring over what an earlier paint left there.
  DrawInstrumentBackground(FBuffer->Canvas(), Head, Base, {iboDrawBackground, iboNoise});
  DrawInstrumentBackground(FBuffer->Canvas(), Tail, Base, {iboDrawBackground, iboNoise});
  // A thumb of two pixels or less along the bar has no room left for a button.
  if (Button.Width() > 0 && Button.Height() > 0) DrawButton(Button, AState, "");
  Canvas()->CopyRect(ARect, FBuffer->Canvas(), ARect);
}

}  // namespace qw
