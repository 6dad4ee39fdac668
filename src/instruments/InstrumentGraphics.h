// The painting every instrument shares: the display-style face with its bevel, the four-band
// brightness gradient, the instrument button face with its glowing caption, the soft control
// background, colour-stop gradients, single-line shading, and the counted start of the smooth
// (anti-aliased) drawing path.
#pragma once

#include <memory>
#include <string_view>

#include "instruments/InstrumentClasses.h"

namespace qw {

/// The face colour of a display style; dsRedLed is brighter when lit.
TColor DisplayStyleBaseColor(TDisplayStyle Style, bool Lit);
/// A display face in Rect of a 32-bit bitmap: a diagonal darkening with speckles (new at every
/// call) and a bevel; NoOuterEdge leaves out the line outside the rectangle.
void DrawDisplayStyleBackground(TBitmap* Bitmap, const TRect& Rect, bool Lit, TDisplayStyle Style, bool NoOuterEdge);
/// Four adjacent linear gradients through the brightness factors K0..K4 of Color, split at the
/// fractions S1..S3 of Rect's length.
void DrawFourBandGradient(TCanvas* Canvas, const TRect& Rect, TColor Color, double K0, double K1, double K2, double K3,
                          double K4, double S1, double S2, double S3, bool Horizontal);
/// An instrument button face with its caption on a bitmap's canvas.
void DrawInstrumentButton(TBitmap* Bitmap, TColor BaseColor, TColor FrameColor, const TRect& Rect,
                          std::string_view Caption, TFont* Font, TColor LightColor, TDrawInstrumentButtonFlags Flags,
                          TDrawInstrumentButtonCaptionStyle CaptionStyle, TGlowIntensity GlowIntensity);
/// The soft background layer of the graphic instruments, blended onto Canvas at Rect.
void DrawInstrumentBackground(TCanvas* Canvas, const TRect& Rect, TColor Color, TInstrumentBackgroundOptions Options);
/// The colour stops of Gradient across Rect (vertically, position 0 lies on the bottom edge).
void DrawGradient(TCanvas* Canvas, const TRect& Rect, TXPGradient* Gradient, bool Horizontal);
/// Scales the brightness of the canvas pixels X1..X2 of row Y (both ends included).
void ShadeHorzLine(TCanvas* Canvas, Integer X1, Integer X2, Integer Y, double Factor);
void ShadeVertLine(TCanvas* Canvas, Integer X, Integer Y1, Integer Y2, double Factor);

/// The smooth drawing path, counted: gauges and sliders start it around every paint and stop
/// it after (also when the paint fails); it runs only while the count is above 0.
void StartGdiPlus();
void StopGdiPlus();
bool GdiPlusRunning();
/// StartGdiPlus now, StopGdiPlus when the scope ends.
class TGdiPlusScope {
public:
  TGdiPlusScope() { StartGdiPlus(); }
  ~TGdiPlusScope() { StopGdiPlus(); }
  TGdiPlusScope(const TGdiPlusScope&) = delete;
  TGdiPlusScope& operator=(const TGdiPlusScope&) = delete;
};

/// The speckles' generator: 0 .. N - 1 (0 when N <= 0); Randomize makes runs repeatable.
Integer InstrumentRandom(Integer N);
void InstrumentRandomize(unsigned Seed);

/// A new 32-bit bitmap of W x H.
std::unique_ptr<TBitmap> NewBitmap32(Integer W, Integer H);
/// Sizes a bitmap to W x H at 32 bits (nothing when it has that size already).
void SizeBitmap32(TBitmap* Bitmap, Integer W, Integer H);
/// The DWORD pixels of row Y of a 32-bit bitmap.
DWORD* Row32(TBitmap* Bitmap, Integer Y);
/// Softens the rectangle's inner pixels of a 32-bit bitmap towards the mean of their 3 x 3
/// neighbourhood, each channel moving at most Limit (in place, row by row as the control
/// library's routine does); reads each row's pixels directly.
void SmoothRect32(TBitmap* Bitmap, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Limit);
/// Lays a premultiplied 32-bit Src over Dest at (X, Y) through Src's per-pixel alpha, as
/// AlphaBlendDC does at full opacity, reading and writing the rows directly.
void BlendOver32(TBitmap* Dest, Integer X, Integer Y, TBitmap* Src);
/// Scales the pixels X1..X2 of row Y (clipped to the bitmap) through its scan line.
void ShadeBitmapRow(TBitmap* Bitmap, Integer X1, Integer X2, Integer Y, double Factor);
/// Scales the pixels Y1..Y2 of column X (clipped to the bitmap).
void ShadeBitmapColumn(TBitmap* Bitmap, Integer X, Integer Y1, Integer Y2, double Factor);

}  // namespace qw
