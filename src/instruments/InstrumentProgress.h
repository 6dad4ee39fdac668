// The bar-graph meter: LED blocks (or a smooth bar) lit from the start up to the position, graded
// along the bar by colour stops, the unlit part in dimmer colours.
#pragma once

#include <memory>
#include <vector>

#include "instruments/InstrumentBaseControls.h"
#include "ui/ComCtrls.h"

namespace qw {

QW_ENUM(TProgressBarOption, pboDrawInactiveArea, pboGradient, pboSmooth, pboDarkenedInactive, pboBlur)
QW_SET(TProgressBarOptions, TProgressBarOption)

class TCustomInstrumentProgressBar;

/// The blocks of the bar rectangle R (or R itself when Smooth) whose centres lie in Part, from
/// the bar's start (bottom, or left) onwards.
std::vector<TRect> ProgressBlocks(const TRect& R, const TRect& Part, bool Vertical, Integer BlockSize, Integer Gap,
                                  bool Smooth, bool StopAtFirstOutside);
/// The lit part of R at fraction F (vertical bars fill from the bottom), and the unlit rest.
TRect ProgressLitRect(const TRect& R, double F, bool Vertical);
TRect ProgressUnlitRect(const TRect& R, double F, bool Vertical);

class TProgressBarMetrics : public TPersistent {
  QW_CLASS(TProgressBarMetrics, TPersistent)
public:
  explicit TProgressBarMetrics(TCustomInstrumentProgressBar* AOwner) : FOwner(AOwner) {}
  void Assign(TPersistent* Source) override;
  Integer BlockGap() const { return FBlockGap; }
  void SetBlockGap(Integer Value);
  Integer BlockSize() const { return FBlockSize; }
  void SetBlockSize(Integer Value);

private:
  TCustomInstrumentProgressBar* FOwner;
  Integer FBlockGap = 2, FBlockSize = 6;
};

class TCustomInstrumentProgressBar : public TCustomGraphicInstrumentWithNoise {
  QW_CLASS(TCustomInstrumentProgressBar, TCustomGraphicInstrumentWithNoise)
public:
  explicit TCustomInstrumentProgressBar(TComponent* AOwner);
  ~TCustomInstrumentProgressBar() override;

  TXPGradient* ActiveColors() const { return FActive.get(); }
  void SetActiveColors(TXPGradient* Value) { FActive->Assign(Value); }
  TXPGradient* InactiveColors() const { return FInactive.get(); }
  void SetInactiveColors(TXPGradient* Value) { FInactive->Assign(Value); }
  /// The lit colours at half brightness, brought up to date first.
  TXPGradient* DarkColors();
  TProgressBarMetrics* Metrics() const { return FMetrics.get(); }
  void SetMetrics(TProgressBarMetrics* Value) { FMetrics->Assign(Value); }
  double Min() const { return FMin; }
  virtual void SetMin(double Value);
  double Max() const { return FMax; }
  virtual void SetMax(double Value);
  double Position() const { return FPosition; }
  void SetPosition(double Value);
  bool IsMinStored() const { return FMin != 0; }
  bool IsMaxStored() const { return FMax != 100; }
  bool IsPositionStored() const { return FPosition != 50; }
  TProgressBarOptions Options() const { return FOptions; }
  void SetOptions(TProgressBarOptions Value);
  TProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TProgressBarOrientation Value);
  TColor BarColor() const { return StopColor(FActive.get(), 0, clLime); }
  void SetBarColor(TColor Value) { SetStopColor(FActive.get(), 0, Value); }
  TColor BarMiddleColor() const { return StopColor(FActive.get(), 1, clYellow); }
  void SetBarMiddleColor(TColor Value) { SetStopColor(FActive.get(), 1, Value); }
  TColor BarEndColor() const { return StopColor(FActive.get(), 2, clRed); }
  void SetBarEndColor(TColor Value) { SetStopColor(FActive.get(), 2, Value); }
  TColor BarInactiveColor() const { return StopColor(FInactive.get(), 0, clGreen); }
  void SetBarInactiveColor(TColor Value) { SetStopColor(FInactive.get(), 0, Value); }
  TLEDColorScheme ColorScheme() const { return lcsCustom; }
  void SetColorScheme(TLEDColorScheme Value);
  /// Both gradients get exactly three stops, at 0, 50 and 100.
  void EnsureThreeStops();

  void PaintControlForeground(TBitmap* Bitmap, Integer X, Integer Y) override;
  /// The bar on a layer filled with the key colour.
  void DrawBar(TBitmap* Layer, const TRect& R);

private:
  /// Stop 0, the middle one (Count div 2) or the last; Fallback for an empty gradient.
  static TColor StopColor(TXPGradient* G, Integer Which, TColor Fallback);
  void SetStopColor(TXPGradient* G, Integer Which, TColor Value);
  void GradientChanged(TObject* Sender);
  bool FDarkValid = false;
  void ClampPosition();
  std::unique_ptr<TXPGradient> FActive, FDark, FInactive;
  std::unique_ptr<TProgressBarMetrics> FMetrics;
  double FMin = 0, FMax = 100, FPosition = 50;
  TProgressBarOptions FOptions{pboDrawInactiveArea, pboBlur};
  TProgressBarOrientation FOrientation = pbVertical;
};

class TInstrumentProgressBar : public TCustomInstrumentProgressBar {
  QW_CLASS(TInstrumentProgressBar, TCustomInstrumentProgressBar)
public:
  explicit TInstrumentProgressBar(TComponent* AOwner) : TCustomInstrumentProgressBar(AOwner) {}
};

}  // namespace qw
