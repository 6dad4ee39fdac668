// The class library's value types that the host contract passes: rectangles, points, sizes,
// colours and window and device-context handles from the window layer, the window message and
// the logical font, and the class library's sets of font styles and shift states.
#pragma once

#include "platform/Gdi.h"
#include "platform/Geometry.h"
#include "platform/Messages.h"
#include "ui/ValueSets.h"

namespace qw {

/// A window message as the message loop hands it over.
using TMsg = MSG;
/// A logical font as the system describes it (60 bytes).
using TLogFontA = LOGFONT;
using TFontCharset = Byte;

}  // namespace qw
