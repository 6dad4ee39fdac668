// The display: where the top-level windows are shown to a person. Without one (no display, or
// QUILLWORK_HEADLESS=1) every window lives on its pixel surface only, as in the tests.
#pragma once

namespace qw {

/// Chooses where windows go, once, on the thread that runs the message loop: the display that
/// DISPLAY names when it can be reached and QUILLWORK_HEADLESS is not "1", else the surfaces
/// alone. Answers whether windows are shown to a person. The screen then takes the display's size.
bool StartDisplay();
/// Takes the windows off the display; they live on their surfaces from then on.
void StopDisplay();
/// Whether the display went away while in use (its server ended, the connection broke). The
/// windows then live on their surfaces alone, and the display's thread was sent WM_QUIT, so that
/// its loops end as at a shutdown: no one can see or answer them any more.
bool DisplayLost();
/// Shows what was painted and waits until the display has it; nothing without a display.
void FlushDisplay();

}  // namespace qw
