// The flying-rectangle animation: copies of screen areas fly in 16 frames to target points,
// growing more opaque, each in a borderless always-on-top layered window.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Geometry.h"
#include "ui/Forward.h"

namespace qw {

inline constexpr Integer cFlyingFrames = 16;
inline constexpr Byte cFlyingStartAlpha = 32;
inline constexpr Byte cFlyingAlphaStep = 13;

/// Where a piece stands and how opaque it is after one frame.
struct TFlyingFrame {
  TPoint TopLeft;
  Byte Alpha;
  friend bool operator==(const TFlyingFrame&, const TFlyingFrame&) = default;
};

/// The step of a piece per frame: the distance divided by 16, truncated toward zero.
TPoint FlyingStep(const TRect& AFrom, TPoint ATo);
/// The 16 frames of a piece flying from AFrom to ATo.
std::vector<TFlyingFrame> FlyingSchedule(const TRect& AFrom, TPoint ATo);

/// One moving piece: its window with the screen's pixels under the rectangle.
class TMovingFormInfo {
public:
  TMovingFormInfo(const TRect& ARect, TPoint ATarget);
  ~TMovingFormInfo();
  /// Moves the window one step and makes it more opaque.
  void Step();
  TForm* Window() const { return FWindow; }
  Byte Alpha() const { return FAlpha; }

private:
  void UpdateLayered();

  TForm* FWindow;
  TSize FSize;
  std::unique_ptr<TBitmap> FCopy;
  Byte FAlpha = cFlyingStartAlpha;
  TPoint FStep;
};

/// Waits after each frame; by default 5 milliseconds of the process clock.
using TFlyingFrameWait = std::function<void(Integer AFrame)>;

/// Flies a copy of each rectangle to its point (ARects and APoints have the same length), calling
/// ABeforeStart, when given, once the windows exist. Blocks for the 16 frames and processes no
/// messages; nothing is left afterwards.
void MoveRectangles(const std::vector<TRect>& ARects, const std::vector<TPoint>& APoints,
                    const std::function<void()>& ABeforeStart, const TFlyingFrameWait& AFrameWait = {});

}  // namespace qw
