// Pictures of windows: pending painting done, then the pixels of a window and its children.
#pragma once

#include <string>

#include "platform/Forward.h"

namespace qw {

/// Paints what is pending in the window and all its descendants, parents first, whether or not
/// the window is shown.
void PaintWindowTree(HWND Wnd);
/// A 32-bit bitmap of the window as drawn (frame and children included, the caret shown where it
/// is visible); the caller deletes it.
HBITMAP CaptureWindow(HWND Wnd);
/// CaptureWindow written to a PNG file, fully opaque.
bool SaveWindowToPNG(HWND Wnd, const std::string& FileName);

}  // namespace qw
