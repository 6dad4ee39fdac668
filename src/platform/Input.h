// The input driver: mouse and keyboard input injected as a person's would arrive, for tests and
// for the host. Positions are screen coordinates; ClientToScreen turns window ones into them.
#pragma once

#include <string_view>

#include "platform/Geometry.h"

namespace qw {

/// The class library's mouse buttons (its type descriptor lives with the controls).
enum TMouseButton : Byte { mbLeft, mbRight, mbMiddle };

/// Moves the pointer; the window under it (or the capture) gets WM_SETCURSOR and WM_MOUSEMOVE.
void InjectMouseMove(TPoint Screen);
/// Presses a button: hit test, activation, and a down or double-click message.
void InjectMouseDown(TMouseButton Button, TPoint Screen);
void InjectMouseUp(TMouseButton Button, TPoint Screen);
/// Move, press and release.
void InjectClick(TMouseButton Button, TPoint Screen);
/// A wheel turn of Delta (WHEEL_DELTA per notch, positive away from the user), to the focus window.
void InjectWheel(int Delta, TPoint Screen);
void InjectKeyDown(int Key);
void InjectKeyUp(int Key);
/// Down and up of Key with Shift, Ctrl and Alt held as asked.
void InjectKeyStroke(int Key, bool Shift = false, bool Ctrl = false, bool Alt = false);
/// Types UTF-8 text: keys of the US layout where there are some, characters otherwise.
void InjectText(std::string_view Text);
/// A character without a key (WM_CHAR to the focus window), as a keyboard layout gives it.
void InjectChar(char32_t C);
// The same at a point in a window's client area.
void InjectMouseMove(HWND Wnd, TPoint Client);
void InjectMouseDown(TMouseButton Button, HWND Wnd, TPoint Client);
void InjectMouseUp(TMouseButton Button, HWND Wnd, TPoint Client);
void InjectClick(TMouseButton Button, HWND Wnd, TPoint Client);
void InjectWheel(int Delta, HWND Wnd, TPoint Client);
/// Forgets the double-click history and releases every key and button.
void ResetInput();

}  // namespace qw
