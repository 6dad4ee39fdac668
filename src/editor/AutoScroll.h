// Auto-scrolling: a middle-button press in a pane shows a small round indicator under the mouse;
// while it shows, the pane scrolls toward the mouse, faster the farther the mouse is from it. Any
// key, any left or right click, or another middle click ends it. One instance serves the module.
#pragma once

#include "base/Types.h"
#include "platform/Forward.h"
#include "platform/Geometry.h"

namespace qw {

class TWinControl;
struct TMessage;

/// The cursors of auto-scrolling: the neutral ones of the directions that can scroll, and the
/// ones of the direction it scrolls.
enum TPanCursor : Byte { pcAll, pcUpDown, pcLeftRight, pcUp, pcDown, pcLeft, pcRight };

/// One tick's scroll: the direction, the step in scroll positions (0: none) and the cursor.
struct TAutoScrollStep {
  bool Vertical = false;
  Integer Step = 0;
  TPanCursor Cursor = pcAll;
};

/// The step for a mouse at Delta (screen pixels) from the indicator: an eighth of the distance,
/// nothing within 15 pixels; the larger of the two directions wins, horizontal on a tie.
/// Neutral is the cursor shown when nothing scrolls.
TAutoScrollStep AutoScrollStep(TPoint Delta, bool CanScrollH, bool CanScrollV, TPanCursor Neutral);

class TAutoScrollWindow {
public:
  static constexpr NativeUInt cTimerId = 12345;
  static constexpr UINT cInterval = 50;
  static constexpr Integer cSize = 30;

  TAutoScrollWindow() = default;
  ~TAutoScrollWindow();
  TAutoScrollWindow(const TAutoScrollWindow&) = delete;
  TAutoScrollWindow& operator=(const TAutoScrollWindow&) = delete;

  /// Shows the indicator at the mouse and scrolls Control until Stop. SpeedFactor multiplies
  /// each step when not 0.
  void Start(TWinControl* Control, double SpeedFactor);
  void Stop();
  /// One timer tick: scrolls the control by the mouse's distance from the indicator.
  void Tick();

  bool Active() const { return FIndicator != 0; }
  HWND Indicator() const { return FIndicator; }
  TPoint ReferencePoint() const { return FReference; }
  TPanCursor Cursor() const { return FCursor; }
  /// The horizontal offset of the indicator's picture: 0 both directions, 26 left-right, 52 up-down.
  Integer PictureOffset() const { return FPictureOffset; }

private:
  void IndicatorWindowProc(TMessage& Message);
  void Paint();
  void ScrollBy(bool Vertical, Integer Step);
  void SetPanCursor(TPanCursor Cursor);
  void RemoveHooks();
  static LRESULT KeyboardHook(int Code, WPARAM W, LPARAM L);
  static LRESULT MouseHook(int Code, WPARAM W, LPARAM L);

  TPoint FReference;
  TWinControl* FControl = nullptr;
  HWND FIndicator = 0;
  TPanCursor FNeutral = pcAll;
  TPanCursor FCursor = pcAll;
  Integer FPictureOffset = 0;
  bool FCanScrollH = false, FCanScrollV = false;
  double FSpeedFactor = 0;
};

/// Starts auto-scrolling of Control with the module's single indicator.
void StartAutoScroll(TWinControl* Control, double SpeedFactor);
/// The module's single indicator (made on first use).
TAutoScrollWindow& AutoScrollWindow();

}  // namespace qw
