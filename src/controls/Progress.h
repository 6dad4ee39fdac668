// The library's progress bar: a row of chunks (or, in the classic look, a smooth bar) across or
// up, in the three looks.
#pragma once

#include "controls/Controls.h"
#include "ui/ComCtrls.h"

namespace qw {

class TXPProgressBar : public TXPCustomControl {
  QW_CLASS(TXPProgressBar, TXPCustomControl)
public:
  explicit TXPProgressBar(TComponent* AOwner);

  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  Integer Step() const { return FStep; }
  void SetStep(Integer Value) { FStep = Value; }
  TProgressBarOrientation Orientation() const { return FOrientation; }
  /// Turns the bar: width and height change places (not while loading or aligned).
  void SetOrientation(TProgressBarOrientation Value);
  /// A continuous bar in the classic look.
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool Value);

  void StepIt() { SetPosition(FPosition + FStep); }
  void StepBy(Integer Delta) { SetPosition(FPosition + Delta); }
  /// Clamps Position (unless Min and Max are both 0) and repaints.
  void UpdatePosition();

  /// The metrics of the current look: the inner rectangle, the chunk length and the gap.
  struct TLayout {
    TRect Inner;
    Integer Chunk = 0, Gap = 0, Count = 0;
    bool ChunkWidthFromTheme = false;
  };
  TLayout Layout();
  void Paint() override;

private:
  Integer FMin = 0, FMax = 100, FPosition = 0, FStep = 10;
  TProgressBarOrientation FOrientation = pbHorizontal;
  bool FSmooth = false;
};

}  // namespace qw
