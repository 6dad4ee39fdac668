// Text runs shared by ExtTextOut and DrawText. Private to src/ui/.
#pragma once

#include <string_view>

#include "platform/Gdi.h"

namespace qw {

/// ExtTextOut over code points.
BOOL TextRun(HDC DC, int X, int Y, UINT Options, const TRect* R, std::u32string_view Text, const int* Dx);
/// Width and height of a single line in logical units.
TSize TextExtent(HDC DC, std::u32string_view Text);

}  // namespace qw
