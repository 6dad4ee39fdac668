// The background schemes of the windowless display instruments.
#include "instruments/InstrumentBaseControls.h"

#include "base/Published.h"
#include "controls/BitmapUtils.h"

namespace qw {

// Draws the backgrounds of windowless display controls and keeps the costly part in a bitmap
// between paints. The base setters store a value, ask for a repaint and call a hook through which
// a subclass marks its bitmap stale; the rebuild waits until the bitmap is next needed. The noise
// class draws fill and border in its own Paint or, through PaintOnPanel, into the plate's image,
// and BackgroundOnPlate decides whether Paint leaves them out. The interior class copies its
// cached background, lets the subclass draw on a separate layer and blends the two before anything
// reaches the target canvas.
QW_PUBLISHED(TCustomGraphicInstrumentWithBackground, "InstrumentBaseControls",
             Property("BackgroundOptions", &TCustomGraphicInstrumentWithBackground::BackgroundOptions,
                      &TCustomGraphicInstrumentWithBackground::SetBackgroundOptions)
                 .Default(cAllBackgroundOptions)
                 .Unpublished(),
             Property("Margin", &TCustomGraphicInstrumentWithBackground::Margin,
                      &TCustomGraphicInstrumentWithBackground::SetMargin)
                 .Default(2)
                 .Unpublished())
QW_PUBLISHED(TCustomGraphicInstrumentWithNoise, "InstrumentBaseControls",
             Message(CM_COLORCHANGED, &TCustomGraphicInstrumentWithNoise::CMColorChanged))
QW_PUBLISHED(TCustomGraphicInstrumentWithInterior, "InstrumentBaseControls",
             Message(WM_WINDOWPOSCHANGED, &TCustomGraphicInstrumentWithInterior::WMWindowPosChanged),
             Message(CM_COLORCHANGED, &TCustomGraphicInstrumentWithInterior::CMColorChanged))

// ---- Base

TCustomGraphicInstrumentWithBackground::TCustomGraphicInstrumentWithBackground(TComponent* AOwner)
    : TGraphicControl(AOwner) {
  FControlStyle.Exclude(csOpaque);
  FControlStyle.Include(csParentBackground);
}

// Changed is the symmetric difference: going from {border, noise} to {noise, background} yields
// {border, background}. The field is stored before AdjustSize, because ContentRect reads the
// border option from it.
void TCustomGraphicInstrumentWithBackground::SetBackgroundOptions(TInstrumentBackgroundOptions Value) {
  if (FBackgroundOptions == Value) return;
  const TInstrumentBackgroundOptions Old = FBackgroundOptions;
  const TInstrumentBackgroundOptions Changed = (Old - Value) + (Value - Old);
  FBackgroundOptions = Value;
  if (Changed.Contains(iboDrawBorder)) AdjustSize();
  Invalidate();
  // Without its fill the control no longer covers what lies beneath, so the parent has to paint
  // that area again.
  if (Old.Contains(iboDrawBackground) && !Value.Contains(iboDrawBackground) && Parent()) Parent()->Invalidate();
  BackgroundOptionsChanged(Changed);
}

void TCustomGraphicInstrumentWithBackground::SetMargin(Integer Value) {
  // Clamping comes before the comparison, so setting 0 on a control whose margin is 1 counts as no
  // change.
  Value = std::max(Value, 1);
  if (FMargin == Value) return;
  FMargin = Value;
  MarginChanged();
  AdjustSize();
  Invalidate();
}

// With a border and margin 2, a 100 by 40 control loses 3 pixels on each side and yields (3, 3,
// 97, 37).
TRect TCustomGraphicInstrumentWithBackground::ContentRect() {
  TRect R = ClientRect();
  if (FBackgroundOptions.Contains(iboDrawBorder)) R.Inflate(-1, -1);
  R.Inflate(-FMargin, -FMargin);
  return R;
}

// ---- Noise scheme

TCustomGraphicInstrumentWithNoise::TCustomGraphicInstrumentWithNoise(TComponent* AOwner)
    : TCustomGraphicInstrumentWithBackground(AOwner), FNoise(std::make_unique<TBitmap>()) {
  FNoise->SetPixelFormat(pf32bit);
}

TCustomGraphicInstrumentWithNoise::~TCustomGraphicInstrumentWithNoise() = default;

void TCustomGraphicInstrumentWithNoise::BackgroundOptionsChanged(TInstrumentBackgroundOptions Changed) {
  TCustomGraphicInstrumentWithBackground::BackgroundOptionsChanged(Changed);
  FNoiseValid = false;
}

void TCustomGraphicInstrumentWithNoise::MarginChanged() { FNoiseValid = false; }

void TCustomGraphicInstrumentWithNoise::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // The flag falls on a plain move too, and before the inherited call, so a paint set off by that
  // call already rebuilds the layer.
  FNoiseValid = false;
  TCustomGraphicInstrumentWithBackground::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomGraphicInstrumentWithNoise::CMColorChanged(TMessage& Message) {
  FNoiseValid = false;
  InheritedMessage(TCustomGraphicInstrumentWithNoise::StaticClass(), &Message);
}

// In the designer this is false even on a plate, so Paint then draws the background itself.
bool TCustomGraphicInstrumentWithNoise::BackgroundOnPlate() {
  return GetParentInstrumentBackgroundPanel(this, false) && !IsDesigning(this);
}

void TCustomGraphicInstrumentWithNoise::Paint() {
  const Integer W = Width(), H = Height();
  if (W <= 0 || H <= 0) return;
  auto Work = NewBitmap32(W, H);
  // The work bitmap starts as a copy of what is already on the canvas. This keeps the plate's
  // pixels visible when the background is skipped or has no fill, and the single copy back at the
  // end avoids flicker.
  BitBlt(Work->Canvas()->Handle(), 0, 0, W, H, Canvas()->Handle(), 0, 0, SRCCOPY);
  if (!BackgroundOnPlate()) PaintControlBackground(Work.get(), 0, 0);
  PaintControlForeground(Work.get(), 0, 0);
  BitBlt(Canvas()->Handle(), 0, 0, W, H, Work->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Puts just the background into the plate's image; the foreground stays with Paint, so it can
// change without redrawing the plate.
void TCustomGraphicInstrumentWithNoise::PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) {
  const TRect R = RectOnPanel(this, Panel);
  PaintControlBackground(Panel->Image(), R.Left, R.Top);
}

void TCustomGraphicInstrumentWithNoise::PaintControlBackground(TBitmap* Bitmap, Integer Left, Integer Top) {
  const TRect R = Bounds(Left, Top, Width(), Height());
  TCanvas* C = Bitmap->Canvas();
  if (BackgroundOptions().Contains(iboDrawBackground)) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(R);
  }
  if (BackgroundOptions().Contains(iboDrawBorder)) {
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(0x202020);
    // LineTo leaves out its end point. For a 10 by 5 control at (0, 0) the dark stroke runs from
    // (0, 4) through (0, 0) to (9, 0); the lighter one then starts on (9, 0), overwriting that
    // corner, and stops at (1, 4).
    C->MoveTo(R.Left, R.Bottom - 1);
    C->LineTo(R.Left, R.Top);
    C->LineTo(R.Right, R.Top);
    C->Pen()->SetColor(0x404040);
    C->MoveTo(R.Right - 1, R.Top);
    C->LineTo(R.Right - 1, R.Bottom - 1);
    C->LineTo(R.Left, R.Bottom - 1);
  }
  // The rectangle reaches two pixels past the control so that its edge blends with the plate
  // around it. Called from Paint, it starts at -2 on a bitmap of the control's own size, so
  // SmoothRect32 has to clip.
  SmoothRect32(Bitmap, R.Left - 2, R.Top - 2, R.Right + 2, R.Bottom + 2, 20);
}

// The size test backs up the flag, and the filled layer is reused until one of them fails. The
// bitmap stays owned by the control; callers must not free it.
TBitmap* TCustomGraphicInstrumentWithNoise::NoiseLayer() {
  if (!BackgroundOptions().Contains(iboNoise) || Width() <= 0 || Height() <= 0) return nullptr;
  if (!FNoiseValid || FNoise->Width() != Width() || FNoise->Height() != Height()) {
    SizeBitmap32(FNoise.get(), Width(), Height());
    FillNoiseBitmap(FNoise.get(), 8);
    FNoiseValid = true;
  }
  return FNoise.get();
}

void TCustomGraphicInstrumentWithNoise::PaintNoise(TCanvas* Canvas, Integer X, Integer Y) {
  if (TBitmap* N = NoiseLayer())
    AlphaBlendDC(Canvas->Handle(), X, Y, Width(), Height(), N->Canvas()->Handle(), 0, 0, 255, true);
}

void TCustomGraphicInstrumentWithNoise::PaintNoise(TBitmap* Bitmap, Integer X, Integer Y) {
  if (TBitmap* N = NoiseLayer()) BlendOver32(Bitmap, X, Y, N);
}

// ---- Interior scheme

TCustomGraphicInstrumentWithInterior::TCustomGraphicInstrumentWithInterior(TComponent* AOwner)
    : TCustomGraphicInstrumentWithBackground(AOwner), FCache(std::make_unique<TBitmap>()) {
  // DoPaint ends by copying a full Width by Height block, so nothing beneath needs erasing first.
  FControlStyle.Include(csOpaque);
  FControlStyle.Exclude(csParentBackground);
  FCache->SetPixelFormat(pf32bit);
}

TCustomGraphicInstrumentWithInterior::~TCustomGraphicInstrumentWithInterior() = default;

void TCustomGraphicInstrumentWithInterior::BackgroundOptionsChanged(TInstrumentBackgroundOptions Changed) {
  TCustomGraphicInstrumentWithBackground::BackgroundOptionsChanged(Changed);
  FCacheValid = false;
}

void TCustomGraphicInstrumentWithInterior::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  FCacheValid = false;
  TCustomGraphicInstrumentWithBackground::SetBounds(ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0));
  // The size is read back after the inherited call, which may have settled on other values than
  // those passed in.
  SizeBitmap32(FCache.get(), Width(), Height());
}

void TCustomGraphicInstrumentWithInterior::WMWindowPosChanged(TMessage& Message) {
  InheritedMessage(TCustomGraphicInstrumentWithInterior::StaticClass(), &Message);
  // Without iboDrawBackground the cache holds a copy of what lay under the old position, so a move
  // makes it stale.
  FCacheValid = false;
  Invalidate();
}

void TCustomGraphicInstrumentWithInterior::CMColorChanged(TMessage& Message) {
  InheritedMessage(TCustomGraphicInstrumentWithInterior::StaticClass(), &Message);
  FCacheValid = false;
  Invalidate();
}

void TCustomGraphicInstrumentWithInterior::Paint() { DoPaint(Canvas(), 0, 0); }

void TCustomGraphicInstrumentWithInterior::DoPaint(TCanvas* Canvas, Integer X, Integer Y) {
  const Integer W = Width(), H = Height();
  if (W <= 0 || H <= 0) return;
  const TRect R{0, 0, W, H};
  if (!FCacheValid || FCache->Width() != W || FCache->Height() != H) {
    SizeBitmap32(FCache.get(), W, H);
    const TInstrumentBackgroundOptions Options = BackgroundOptions();
    // With no fill of its own, the cache takes the pixels already at (X, Y) as its base. They stay
    // in it until the cache is dropped, so a change beneath the control needs BackgroundChanged.
    if (!Options.Contains(iboDrawBackground))
      BitBlt(FCache->Canvas()->Handle(), 0, 0, W, H, Canvas->Handle(), X, Y, SRCCOPY);
    if (!UseCreamBackground()) DrawInstrumentBackground(FCache->Canvas(), R, Color(), Options);
    else if (Options.Contains(iboDrawBackground)) DrawDisplayStyleBackground(FCache.get(), R, false, dsCream, false);
    FCacheValid = true;
  }
  // Blending happens on a copy, which keeps the subclass's drawing out of the cached background.
  auto Work = NewBitmap32(W, H);
  BitBlt(Work->Canvas()->Handle(), 0, 0, W, H, FCache->Canvas()->Handle(), 0, 0, SRCCOPY);
  auto Layer = NewBitmap32(W, H);
  // Marks untouched pixels. It differs from pure black, so an interior may draw black and keep it;
  // a pixel drawn in exactly this colour turns transparent.
  constexpr DWORD Key = 0x00010101;
  for (Integer Row = 0; Row < H; ++Row) std::fill_n(Row32(Layer.get(), Row), W, Key);
  // The rectangle is in control coordinates, since the layer starts at the control's corner; X and
  // Y matter just for the target canvas.
  PaintInterior(Layer->Canvas(), ContentRect());
  for (Integer Row = 0; Row < H; ++Row) {
    DWORD* P = Row32(Layer.get(), Row);
    // GDI drawing doesn't set a usable alpha byte, so alpha is assigned here: black 0x00000000
    // becomes opaque 0xFF000000, while 0x00010101 keeps alpha 0. This must precede the smoothing,
    // which softens the edges between the two.
    for (Integer Col = 0; Col < W; ++Col) P[Col] = (P[Col] & 0x00FFFFFF) == Key ? Key : P[Col] | 0xFF000000u;
  }
  SmoothRect32(Layer.get(), 0, 0, W, H, 20);
  AlphaBlendDC(Work->Canvas()->Handle(), 0, 0, W, H, Layer->Canvas()->Handle(), 0, 0, 255, true);
  BitBlt(Canvas->Handle(), X, Y, W, H, Work->Canvas()->Handle(), 0, 0, SRCCOPY);
}

}  // namespace qw
