/*
 * Supplies the default font data, scanline sizes and pattern bitmaps that the graphics unit builds
 * on, and holds its two shared switches.
 */
#include "ui/GraphicsParts.h"

#include <cstring>

namespace qw {

QW_CLASS_IMPL(TFontRecall, "Graphics")
QW_CLASS_IMPL(TPenRecall, "Graphics")
QW_CLASS_IMPL(TBrushRecall, "Graphics")

Cardinal SystemPalette16 = 0;
bool DDBsOnly = false;

TFontData DefFontData() {
  const TFont Font;
  TFontData Data;
  Data.Height = Font.Height();
  Data.Orientation = Font.Orientation();
  Data.Pitch = Font.Pitch();
  Data.Style = Font.Style();
  Data.Charset = Font.Charset();
  // Copies at most 31 characters; the zeroed last byte keeps the name terminated.
  std::strncpy(Data.Name, Font.Name().c_str(), sizeof(Data.Name) - 1);
  return Data;
}

Integer BytesPerScanline(Integer PixelsPerScanline, Integer BitsPerPixel, Integer Alignment) {
  --Alignment;
  // Alignment must be a power of two: 3 pixels of 24 bits at 32 give 103, masked to 96, so 12
  // bytes.
  return ((PixelsPerScanline * BitsPerPixel + Alignment) & ~Alignment) / 8;
}

TBitmap* AllocPatternBitmap(TColor BkColor, TColor FgColor) {
  auto Bitmap = std::make_unique<TBitmap>();
  Bitmap->SetSize(8, 8);
  TCanvas* C = Bitmap->Canvas();
  for (Integer Y = 0; Y < 8; ++Y)
    for (Integer X = 0; X < 8; ++X) C->SetPixels(X, Y, (X + Y) % 2 ? FgColor : BkColor);
  // The caller owns the bitmap.
  return Bitmap.release();
}

}  // namespace qw
