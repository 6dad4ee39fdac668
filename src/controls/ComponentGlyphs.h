// The palette glyphs of component classes, drawn in code: a small picture of what the class is
// (a button, an edit, a list, a dialog...) chosen from its name, in an accent colour chosen by the
// item's place in its category, so no two items of a category look alike.
#pragma once

#include <string_view>

#include "base/Object.h"

namespace qw {

class TBitmap;
class TCanvas;

/// The side of a drawn glyph in pixels (the palette scales it to its glyph size).
inline constexpr Integer cComponentGlyphSize = 32;

/// The accent colour of the Index-th item of a category; distinct for every index.
Integer ComponentGlyphAccent(Integer Index);
/// Draws the glyph of a class name with the accent of Index onto a square of Canvas at (X, Y).
void DrawComponentGlyph(TCanvas* Canvas, Integer X, Integer Y, std::string_view ClassName, Integer Index);
/// A new bitmap holding that glyph; the caller owns it.
TBitmap* MakeComponentGlyph(std::string_view ClassName, Integer Index);

}  // namespace qw
