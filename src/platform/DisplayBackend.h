// What the window system asks of the display that shows its top-level windows. Private to
// src/platform/: the queue pumps the display's input and presents after painting, drawing notes
// what it changed, the clipboard trades text with the display's.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Geometry.h"

namespace qw {

struct TPixelSurface;

namespace ws {

class TDisplayBackend {
public:
  virtual ~TDisplayBackend() = default;
  /// Turns the native input that arrived into the input driver's calls; only on the display's
  /// thread, and reentrant (a handler may run a loop of its own). False once the connection to
  /// the display is lost (told on the display's thread only).
  virtual bool Pump() = 0;
  /// Brings the native windows in line with the top-level windows and presents their damaged
  /// pixels; Wait: until the display has them.
  virtual void Flush(bool Wait) = 0;
  /// Our clipboard's text changed (none: no text): the display's clipboard offers it.
  virtual void PublishClipboard(const std::optional<std::string>& Text) = 0;
  /// The display clipboard's text when another program owns it, else nothing.
  virtual std::optional<std::string> ImportClipboard() = 0;
  /// Whether another program owns the display's clipboard.
  virtual bool ForeignClipboard() = 0;
};

/// Connects to the X server that DISPLAY names; null when it cannot be reached or shows no
/// 24-bit true colour.
std::unique_ptr<TDisplayBackend> OpenXDisplay();

/// The display in use; null without one.
TDisplayBackend* Display();
/// Adds a changed part of a window surface to what the next flush presents.
void NoteDamage(TPixelSurface& Surface, const TRect& R);
/// The damage noted on a surface since the last call, which clears it.
TRect TakeDamage(TPixelSurface& Surface);

/// Pumps the display's input; a display found lost is let go of (see DisplayLost).
void PumpDisplay();
/// On the thread of a display that went away, a wait for input would never end: posts WM_QUIT
/// instead and answers true, so that every loop there, a modal one begun after the loss too,
/// ends as at a shutdown. False elsewhere.
bool QuitInsteadOfWaiting();
inline void FlushDisplayIdle() {
  if (TDisplayBackend* D = Display()) D->Flush(false);
}

}  // namespace ws
}  // namespace qw
