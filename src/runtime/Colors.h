// Colour arithmetic, gradient fills, whole-bitmap effects (blur with an optional tint, colour wash,
// watermark recolouring, copying one bitmap into another) and painters for cells of grids and
// lists. Colours hold red in the low byte; "resolved" routines first turn a system colour into
// its value. Copies and the blur clip to the destination.
#pragma once

#include "base/Types.h"
#include "platform/Forward.h"
#include "platform/Geometry.h"

namespace qw {

class TBitmap;
class TCanvas;
class TCustomImageList;

TColor ColorSplit(TColor Color1, TColor Color2, Double Fraction);
TColor ScaleColor(TColor Color, Double Factor);
Integer GetLightValue(Byte Value1, Byte Value2);
TColor MixColors(TColor Color1, TColor Color2);
TColor ApplyLight(TColor Color, Byte Amount);
TColor ApplyDark(TColor Color, Byte Amount);
TColor ModifyColor(Integer Percent, TColor From, TColor To);
TColor GetState_GrayLevel(TColor Color);
TColor GetWarningRed();
TColor GetGolden();
TColor GetDarkGold();
/// The screen's bits per pixel.
Integer ColorResolution();

/// 256 bands from Color1 to Color2, top to bottom and left to right.
void DrawVerticalGradient(HDC DC, const TRect& R, TColor Color1, TColor Color2);
void DrawHorizontalGradient(HDC DC, const TRect& R, TColor Color1, TColor Color2);

/// The box blur of Source (32 bits per pixel) into Destination, as far as both reach; with Tint
/// each averaged pixel is greyed and mixed with the tint colour.
void BlurBitmap(TBitmap* Source, TBitmap* Destination, Integer Radius, bool Tint, Byte TintRed, Byte TintGreen,
                Byte TintBlue);
void ApplyColorWash(TBitmap* Bitmap, TColor Color, Double Strength);
/// Recolours the bitmap so that its top-left pixel takes the colour and every pixel keeps its
/// ratio to it.
void UpdateWatermark(TColor Color, TBitmap* Bitmap);
/// Copies Source into Destination at (Left, Top), as far as Destination reaches; with
/// SkipCorners the source's four corner pixels are left out.
void CopyImageIntoImage(TBitmap* Source, TBitmap* Destination, Integer Left, Integer Top, bool SkipCorners);
void CopyImageIntoImage_Centred(TBitmap* Source, TBitmap* Destination, bool SkipCorners);

void DrawClearCell(TCanvas* Canvas, const TRect& R, TColor Color);
void DrawColor(TCanvas* Canvas, const TRect& R, TColor Color);
void DrawDisableCell(TCanvas* Canvas, const TRect& R, TColor Color);
/// Alignment: 0 left, 1 right, 2 centre.
void DrawString(TCanvas* Canvas, const TRect& R, TColor Color, std::string_view Text, Integer Alignment);
void DrawUpdatedImage(TCustomImageList* Images, TCanvas* Canvas, const TRect& R, Integer ImageIndex);

}  // namespace qw
