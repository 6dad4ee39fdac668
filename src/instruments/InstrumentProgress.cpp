// The progress bar: clamping, colour stops, block geometry and painting.
#include "instruments/InstrumentProgress.h"

#include <cmath>

#include "base/Published.h"
#include "instruments/InstrumentProps.h"
#include "instruments/InstrumentDigitPanels.h"
#include "controls/BitmapUtils.h"

namespace qw {

// Draws a bar that fills in proportion to where a position lies between two limits, in one colour
// or a gradient, as blocks or as a smooth strip. Setters store a value, bring the position back
// into range and invalidate; the drawing happens at the next paint. There the position becomes a
// fraction, which splits the content rectangle into a lit and an unlit part, and both parts are
// cut into blocks on the same grid. The blocks go onto a private layer, which is blended into the
// target bitmap. Changes to the active gradient only mark its darkened copy stale, and painting
// rebuilds that copy when it is needed.
QW_PUBLISHED(TProgressBarMetrics, "InstrumentProgress",
             Property("BlockGap", &TProgressBarMetrics::BlockGap, &TProgressBarMetrics::SetBlockGap).Default(2),
             Property("BlockSize", &TProgressBarMetrics::BlockSize, &TProgressBarMetrics::SetBlockSize).Default(6))
#define QW_PROGRESS_ACCESSORS(Name) &TCustomInstrumentProgressBar::Name, &TCustomInstrumentProgressBar::Set##Name
QW_PUBLISHED(
    TCustomInstrumentProgressBar, "InstrumentProgress",
    Property("ActiveColors", QW_PROGRESS_ACCESSORS(ActiveColors)).Unpublished(),
    Property("InactiveColors", QW_PROGRESS_ACCESSORS(InactiveColors)).Unpublished(),
    Property("Metrics", QW_PROGRESS_ACCESSORS(Metrics)).Unpublished(),
    Property("Min", QW_PROGRESS_ACCESSORS(Min)).Stored(&TCustomInstrumentProgressBar::IsMinStored).Unpublished(),
    Property("Max", QW_PROGRESS_ACCESSORS(Max)).Stored(&TCustomInstrumentProgressBar::IsMaxStored).Unpublished(),
    Property("Position", QW_PROGRESS_ACCESSORS(Position))
        .Stored(&TCustomInstrumentProgressBar::IsPositionStored)
        .Unpublished(),
    Property("Options", QW_PROGRESS_ACCESSORS(Options))
        .Default(TProgressBarOptions{pboDrawInactiveArea, pboBlur})
        .Unpublished(),
    Property("Orientation", QW_PROGRESS_ACCESSORS(Orientation)).Default(pbVertical).Unpublished(),
    Property("BarColor", QW_PROGRESS_ACCESSORS(BarColor)).As(TypeInfoTColor()).Stored(false).Unpublished(),
    Property("BarMiddleColor", QW_PROGRESS_ACCESSORS(BarMiddleColor)).As(TypeInfoTColor()).Stored(false).Unpublished(),
    Property("BarEndColor", QW_PROGRESS_ACCESSORS(BarEndColor)).As(TypeInfoTColor()).Stored(false).Unpublished(),
    Property("BarInactiveColor", QW_PROGRESS_ACCESSORS(BarInactiveColor))
        .As(TypeInfoTColor())
        .Stored(false)
        .Unpublished(),
    Property("ColorScheme", QW_PROGRESS_ACCESSORS(ColorScheme)).Stored(false).Unpublished())
QW_PUBLISHED(TInstrumentProgressBar, "InstrumentProgress", QW_PROGRESS_PROPS)

// ---- Geometry

TRect ProgressLitRect(const TRect& R, double F, bool Vertical) {
  // Vertical bars grow up from the bottom: with R from 0 to 120 and F = 0.25 the lit part runs
  // from 90 to 120. F is not clamped here, so a value outside 0 to 1 gives a rectangle that leaves
  // R or is inverted.
  TRect L = R;
  if (Vertical) L.Top = R.Bottom - Integer(std::lround((R.Bottom - R.Top) * F));
  else L.Right = R.Left + Integer(std::lround(F * (R.Right - R.Left)));
  return L;
}

TRect ProgressUnlitRect(const TRect& R, double F, bool Vertical) {
  // Uses the same rounded term as the lit rectangle, so the two parts meet at one edge without a
  // gap or an overlap. Change both together.
  TRect U = R;
  if (Vertical) U.Bottom = R.Bottom - Integer(std::lround((R.Bottom - R.Top) * F));
  else U.Left = R.Left + Integer(std::lround(F * (R.Right - R.Left)));
  return U;
}

// Lays blocks from the zero end of R and keeps those whose centre lies in Part, so a block is
// never split between lit and unlit. With R 120 high, size 6, gap 2 and a lit part from 90 to 120,
// the centres 117, 109, 101 and 93 are inside and 85 is not: four lit blocks.
std::vector<TRect> ProgressBlocks(const TRect& R, const TRect& Part, bool Vertical, Integer BlockSize, Integer Gap,
                                  bool Smooth, bool StopAtFirstOutside) {
  if (Smooth) return Part.IsEmpty() ? std::vector<TRect>{} : std::vector<TRect>{Part};
  std::vector<TRect> Blocks;
  // The gap may be negative, and a step of zero or less would keep the loop from ever reaching the
  // far edge.
  const Integer Step = std::max(BlockSize + Gap, 1);
  for (Integer K = 0;; ++K) {
    TRect B = Vertical ? TRect{R.Left, R.Bottom - K * Step - BlockSize, R.Right, R.Bottom - K * Step}
                       : TRect{R.Left + K * Step, R.Top, R.Left + K * Step + BlockSize, R.Bottom};
    if (Vertical ? B.Bottom <= R.Top : B.Left >= R.Right) break;
    const double CX = (B.Left + B.Right) / 2.0, CY = (B.Top + B.Bottom) / 2.0;
    // The near edges count as inside and the far ones do not, so a centre exactly on the border
    // between lit and unlit belongs to one part only.
    const bool Inside = CX >= Part.Left && CX < Part.Right && CY >= Part.Top && CY < Part.Bottom;
    // The lit part starts at the first block, so the first miss after it ends the search. The
    // unlit part begins with misses, which must be skipped instead.
    if (Inside) Blocks.push_back(B);
    else if (StopAtFirstOutside) break;
  }
  return Blocks;
}

// ---- Metrics

void TProgressBarMetrics::Assign(TPersistent* Source) {
  auto* M = dynamic_cast<TProgressBarMetrics*>(Source);
  if (!M) return TPersistent::Assign(Source);
  // Copies the fields directly rather than through the setters, for a single repaint; the owner
  // stays as it was.
  FBlockGap = M->FBlockGap;
  FBlockSize = M->FBlockSize;
  if (FOwner) FOwner->Invalidate();
}

void TProgressBarMetrics::SetBlockGap(Integer Value) {
  if (FBlockGap == Value) return;
  FBlockGap = Value;
  if (FOwner) FOwner->Invalidate();
}

void TProgressBarMetrics::SetBlockSize(Integer Value) {
  // Limited before the comparison, so setting 0 when the size is already 1 counts as no change.
  Value = std::max(Value, 1);
  if (FBlockSize == Value) return;
  FBlockSize = Value;
  if (FOwner) FOwner->Invalidate();
}

// ---- Bar

TCustomInstrumentProgressBar::TCustomInstrumentProgressBar(TComponent* AOwner)
    : TCustomGraphicInstrumentWithNoise(AOwner),
      FActive(std::make_unique<TXPGradient>(this)),
      FDark(std::make_unique<TXPGradient>(this)),
      FInactive(std::make_unique<TXPGradient>(this)),
      FMetrics(std::make_unique<TProgressBarMetrics>(this)) {
  SetBounds(Left(), Top(), 30, 120);
  // The stops must exist before the loop below colours them by index.
  EnsureThreeStops();
  const TColor Lit[3] = {clLime, clYellow, clRed}, Unlit[3] = {clGreen, clOlive, clMaroon};
  for (Integer I = 0; I < 3; ++I) {
    FActive->Stop(I)->SetColor(Lit[I]);
    FInactive->Stop(I)->SetColor(Unlit[I]);
  }
  // Attached after the default colours are set, so that filling the stops does not call back; the
  // direct call below does the job once.
  FActive->OnChange = TNotifyEvent(&TCustomInstrumentProgressBar::GradientChanged, this);
  FInactive->OnChange = TNotifyEvent(&TCustomInstrumentProgressBar::GradientChanged, this);
  GradientChanged(FActive.get());
}

TCustomInstrumentProgressBar::~TCustomInstrumentProgressBar() {
  // Detached first, so no change notice can reach a bar that is being destroyed.
  FActive->OnChange = nullptr;
  FInactive->OnChange = nullptr;
}

// A change may come from a stop still being made: the darkened copy is made when next needed.
void TCustomInstrumentProgressBar::GradientChanged(TObject* Sender) {
  // The darkened copy derives from the active gradient alone, so a change to the inactive one
  // leaves it valid.
  if (Sender == FActive.get()) FDarkValid = false;
  Invalidate();
}

// Rebuilds the copy stop by stop, with the same positions and half the brightness. The bar keeps
// ownership of the result.
TXPGradient* TCustomInstrumentProgressBar::DarkColors() {
  if (!FDarkValid) {
    FDark->Clear();
    for (Integer I = 0; I < FActive->Count(); ++I) {
      auto* Stop = static_cast<TXPGradientColorStop*>(FDark->Add());
      Stop->SetPosition(FActive->Stop(I)->Position());
      Stop->SetColor(ScaleColorBrightness(FActive->Stop(I)->Color(), 0.5));
    }
    FDarkValid = true;
  }
  return FDark.get();
}

void TCustomInstrumentProgressBar::ClampPosition() {
  // While loading, the limits and the position arrive one at a time; clamping then could cut a
  // position against a limit not yet read.
  if (!IsLoadingOrReading(this)) {
    if (FPosition < FMin) FPosition = FMin;
    if (FPosition > FMax) FPosition = FMax;
  }
  Invalidate();
}

void TCustomInstrumentProgressBar::SetMin(double Value) {
  if (FMin == Value) return;
  FMin = Value;
  ClampPosition();
}

void TCustomInstrumentProgressBar::SetMax(double Value) {
  if (FMax == Value) return;
  FMax = Value;
  ClampPosition();
}

void TCustomInstrumentProgressBar::SetPosition(double Value) {
  // Compares with the clamped value: at a Max of 100, setting 120 again passes this test, ends at
  // 100 and repaints.
  if (FPosition == Value) return;
  FPosition = Value;
  ClampPosition();
}

void TCustomInstrumentProgressBar::SetOptions(TProgressBarOptions Value) {
  if (FOptions == Value) return;
  FOptions = Value;
  Invalidate();
}

void TCustomInstrumentProgressBar::SetOrientation(TProgressBarOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  // Turning the bar swaps its sides, so 30 by 120 becomes 120 by 30. Loading is left out because
  // stored bounds would be swapped again, and so is an aligned bar.
  if (!IsLoadingOrReading(this) && Align() == alNone) SetBounds(Left(), Top(), Height(), Width());
  Invalidate();
}

void TCustomInstrumentProgressBar::EnsureThreeStops() {
  // Brings both gradients to exactly three stops at 0, 50 and 100, dropping extra ones from the
  // end.
  for (TXPGradient* G : {FActive.get(), FInactive.get()}) {
    while (G->Count() > 3) G->DeleteColorStop(G->Count() - 1);
    while (G->Count() < 3) G->Add();
    for (Integer I = 0; I < 3; ++I) G->Stop(I)->SetPosition(TXPPercent(I * 50));
  }
}

TColor TCustomInstrumentProgressBar::StopColor(TXPGradient* G, Integer Which, TColor Fallback) {
  if (G->Count() == 0) return Fallback;
  // 0 is the first stop, 1 the middle and anything else the last; of five stops the middle is
  // index 2, and a single stop answers for all three.
  const Integer I = Which == 0 ? 0 : Which == 1 ? G->Count() / 2 : G->Count() - 1;
  return G->Stop(I)->Color();
}

void TCustomInstrumentProgressBar::SetStopColor(TXPGradient* G, Integer Which, TColor Value) {
  // Setting one colour therefore also removes additional stops and resets the positions in both
  // gradients, even if the colour is unchanged.
  EnsureThreeStops();
  const Integer I = Which == 0 ? 0 : Which == 1 ? G->Count() / 2 : G->Count() - 1;
  if (G->Stop(I)->Color() != Value) G->Stop(I)->SetColor(Value);
}

void TCustomInstrumentProgressBar::SetColorScheme(TLEDColorScheme Value) {
  const TLEDSchemeColors& S = LEDSchemeColors(Value);
  FActive->Clear();
  FInactive->Clear();
  for (Integer I = 0; I < 3; ++I) {
    FActive->InsertColorStop(TXPPercent(I * 50), S.Active);
    FInactive->InsertColorStop(TXPPercent(I * 50), S.Inactive);
  }
  SetColor(S.Back);
  EnsureThreeStops();
  Invalidate();
}

void TCustomInstrumentProgressBar::DrawBar(TBitmap* Layer, const TRect& R) {
  // Equal limits would divide by zero below, so nothing is drawn, not even the inactive area.
  if (FMin == FMax || R.IsEmpty()) return;
  const double F = (FPosition - FMin) / (FMax - FMin);
  const bool Vertical = FOrientation == pbVertical, Smooth = FOptions.Contains(pboSmooth);
  const bool Gradient = FOptions.Contains(pboGradient);
  TCanvas* C = Layer->Canvas();
  // A gradient is painted once over the whole bar and each block shows its own part of it.
  auto Paint = [&](const std::vector<TRect>& Blocks, TXPGradient* Colors, TColor Solid) {
    if (Blocks.empty()) return;
    if (Gradient) {
      // This bitmap starts at 0, 0 while blocks are in layer coordinates, hence the subtraction of
      // R's corner when copying.
      auto Whole = NewBitmap32(R.Width(), R.Height());
      DrawGradient(Whole->Canvas(), {0, 0, R.Width(), R.Height()}, Colors, !Vertical);
      for (const TRect& B : Blocks)
        BitBlt(C->Handle(), B.Left, B.Top, B.Width(), B.Height(), Whole->Canvas()->Handle(), B.Left - R.Left,
               B.Top - R.Top, SRCCOPY);
    } else {
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(Solid);
      for (const TRect& B : Blocks) C->FillRect(B);
    }
  };
  const Integer Size = FMetrics->BlockSize(), Gap = FMetrics->BlockGap();
  Paint(ProgressBlocks(R, ProgressLitRect(R, F, Vertical), Vertical, Size, Gap, Smooth, true), FActive.get(),
        BarColor());
  if (!FOptions.Contains(pboDrawInactiveArea)) return;
  const std::vector<TRect> Unlit =
      ProgressBlocks(R, ProgressUnlitRect(R, F, Vertical), Vertical, Size, Gap, Smooth, false);
  // The factor 0.5 matches the one in DarkColors, so solid and gradient bars darken alike.
  if (FOptions.Contains(pboDarkenedInactive)) Paint(Unlit, DarkColors(), ScaleColorBrightness(BarColor(), 0.5));
  else Paint(Unlit, FInactive.get(), BarInactiveColor());
}

void TCustomInstrumentProgressBar::PaintControlForeground(TBitmap* Bitmap, Integer X, Integer Y) {
  // One key colour serves for both the fill and ColorToAlpha, and the two must agree. Without its
  // own background the bar takes the plate's colour, unless an instrument panel or silk screen
  // lies between.
  TColor Key = Color();
  if (!BackgroundOptions().Contains(iboDrawBackground))
    if (TCustomInstrumentBackgroundPanel* Plate = GetParentInstrumentBackgroundPanel(this, false))
      Key = Plate->BackgroundColor();
  auto Layer = NewBitmap32(Width(), Height());
  Layer->Canvas()->Brush()->SetStyle(bsSolid);
  Layer->Canvas()->Brush()->SetColor(Key);
  Layer->Canvas()->FillRect({0, 0, Width(), Height()});
  DrawBar(Layer.get(), ContentRect());
  // Blurring comes before the key is turned into alpha, while the bar's edges can still mix with
  // the key colour around them.
  if (FOptions.Contains(pboBlur)) GaussianBlurBitmap(Layer.get(), 0.9);
  ColorToAlpha(Layer.get(), Key);
  BlendOver32(Bitmap, X, Y, Layer.get());
  // Noise goes onto the target after blending, so the blur does not soften it.
  PaintNoise(Bitmap, X, Y);
}

}  // namespace qw
