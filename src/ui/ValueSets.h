// The class library's small sets that several layers pass around, the host contract included:
// font styles and the shift state of keys and mouse buttons.
#pragma once

#include "base/TypInfo.h"

namespace qw {

QW_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
QW_SET(TFontStyles, TFontStyle)
QW_ENUM(TShiftStateItem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
QW_SET(TShiftState, TShiftStateItem)

}  // namespace qw
