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
/// Shows what was painted and waits until the display has it; nothing without a display.
void FlushDisplay();

}  // namespace qw
