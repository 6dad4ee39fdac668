// Pixel routines on 32-bit bitmaps: softening, Gaussian blur, noise and streak textures, colour
// keys as alpha, premultiplication, and the grey and lightened looks of disabled glyphs. Each
// refuses a bitmap that is not 32 bits per pixel with the runtime's assertion failure before any
// pixel changes.
#pragma once

#include "ui/Graphics.h"

namespace qw {

class TAlphaBitmap;

/// Clamps the bounds into the bitmap (nothing for a nil bitmap).
void ClipRectToBitmap(TBitmap* Bitmap, Integer& Left, Integer& Top, Integer& Right, Integer& Bottom);
/// Softens the inner pixels of the rectangle: each byte moves towards its 3 x 3 mean, by at most
/// Limit.
void SmoothBitmapRect(TBitmap* Bitmap, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Limit);
void GaussianBlurBitmap(TBitmap* Bitmap, double Radius);
/// Lightens pixels by random amounts below Limit (alpha becomes 0).
void AddBitmapNoise(TBitmap* Bitmap, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Limit);
void AddStreakNoise(TBitmap* Bitmap, Integer Range, Integer RunLength, double Step);
/// Overwrites every pixel with premultiplied random white or black.
void FillNoiseBitmap(TBitmap* Bitmap, Integer Amount);
void GrayscaleBitmap(TBitmap* Bitmap);
/// Makes Color transparent, other colours the more opaque the further they are from it.
void ColorToAlpha(TBitmap* Bitmap, TColor Color);
void PremultiplyAlpha(TAlphaBitmap* Bitmap);
/// The disabled look: grey, with the distance to white shrunk to three fifths.
void LightenBitmap(TBitmap* Bitmap);
void LightenAlphaBitmap(TAlphaBitmap* Bitmap);
/// Scales the brightness of every canvas pixel of Rect (bounds included).
void ShadeCanvasRect(TCanvas* Canvas, const TRect& Rect, double Factor);

/// The colour step of fading: Kind 0 darkens by Level tenths, 1 brightens from (10 - Level)/10 at
/// Step 0 to (10 + Level)/10 at Step 8, 2 the reverse; any other kind keeps the lightness.
TColor FadeColor(TColor Color, Byte Kind, Integer Step, Byte Level);

/// Seeds the generator the noise routines draw from.
void XPRandomize(unsigned Seed);

}  // namespace qw
