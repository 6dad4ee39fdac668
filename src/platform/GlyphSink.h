// Text drawn on a device context handed on as glyphs instead of pixels: a printer's page keeps
// its text as text (a PDF page draws it with the same font), while everything else is painted
// into the page's pixels as usual.
#pragma once

#include "platform/DrawingLibraries.h"

#include <functional>
#include <vector>

#include "platform/Geometry.h"

namespace qw {

/// One run of text as the DC would have painted it: glyphs of Font placed from the baseline
/// origin (X, Y) on the surface, turned by Angle (radians, counter-clockwise), in Color, inside
/// the clipping rectangles (surface coordinates). Font is valid during the call only.
struct TGlyphRun {
  cairo_scaled_font_t* Font = nullptr;
  double X = 0, Y = 0, Angle = 0;
  COLORREF Color = 0;
  std::vector<cairo_glyph_t> Glyphs;
  std::vector<TRect> Clip;
};

using TGlyphSink = std::function<void(const TGlyphRun&)>;

/// Sends the glyphs of text drawn on DC to Sink (backgrounds, underlines and strike-outs are
/// still painted); an empty Sink paints text again. False for a handle that is no DC.
bool SetGlyphSink(HDC DC, TGlyphSink Sink);

}  // namespace qw
