// The class library's value types that the host contract passes: rectangles, points, sizes,
// colours and window and device-context handles from the window layer, the window message and
// the logical font, and the small sets of font styles and shift states.
#pragma once

#include "ui/Gdi.h"
#include "ui/Geometry.h"
#include "ui/Messages.h"

namespace qw {

/// A window message as the message loop hands it over.
using TMsg = MSG;
/// A logical font as the system describes it (60 bytes).
using TLogFontA = LOGFONT;
using TFontCharset = Byte;
/// Bold, italic, underline, strikeout from bit 0 (one byte).
using TFontStyles = Byte;
/// Shift, Alt, Ctrl, left, right and middle button, double click from bit 0.
using TShiftState = Word;

}  // namespace qw
