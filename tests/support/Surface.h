// A memory DC over a 32-bit top-down DIB section, for pixel tests.
#pragma once

#include "platform/Gdi.h"

namespace qw::test {

// Gives tests a bitmap in memory that GDI code draws on through DC() and whose pixels are then
// read straight from FBits. The constructor selects the DIB section into the DC and fills it, and
// both stay paired until the destructor. Raw and SetRaw use the stored pixel layout, with red in
// bits 16 to 23, while the other methods take or give COLORREF, with red in the low byte.
// Comparisons ignore the top byte of a pixel.
class TSurfaceDC {
public:
  TSurfaceDC(int W, int H, COLORREF Fill = 0xFFFFFF) : FW(W), FH(H) {
    BITMAPINFO BI;
    BI.bmiHeader.biWidth = W;
    // A negative height puts row 0 at the top, and 32-bit rows need no padding, so Y * FW + X
    // finds a pixel.
    BI.bmiHeader.biHeight = -H;
    BI.bmiHeader.biBitCount = 32;
    FDC = CreateCompatibleDC(0);
    FBitmap = CreateDIBSection(FDC, &BI, DIB_RGB_COLORS, reinterpret_cast<void**>(&FBits), 0, 0);
    FOld = SelectObject(FDC, FBitmap);
    Clear(Fill);
  }
  ~TSurfaceDC() {
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(FDC, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
  }
  TSurfaceDC(const TSurfaceDC&) = delete;
  TSurfaceDC& operator=(const TSurfaceDC&) = delete;

  HDC DC() const { return FDC; }
  HBITMAP Bitmap() const { return FBitmap; }
  int Width() const { return FW; }
  int Height() const { return FH; }
  DWORD Raw(int X, int Y) const { return FBits[Y * FW + X]; }
  void SetRaw(int X, int Y, DWORD V) { FBits[Y * FW + X] = V; }
  /// The colour at a pixel, as COLORREF.
  COLORREF At(int X, int Y) const {
    DWORD P = Raw(X, Y);
    // Swaps red and blue and drops the top byte: the stored 0xFF112233 becomes 0x332211.
    return ((P >> 16) & 0xFF) | (P & 0xFF00) | ((P & 0xFF) << 16);
  }
  void Clear(COLORREF C) {
    DWORD P = 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
    for (int I = 0; I < FW * FH; ++I) FBits[I] = P;
  }
  /// Pixels of colour C inside R (surface coordinates).
  int Count(COLORREF C, TRect R) const {
    int N = 0;
    // R is clipped to the surface, with its right and bottom edges excluded; an R wholly outside
    // counts 0.
    for (int Y = std::max(0, R.Top); Y < std::min(FH, R.Bottom); ++Y)
      for (int X = std::max(0, R.Left); X < std::min(FW, R.Right); ++X) N += At(X, Y) == C;
    return N;
  }
  int Count(COLORREF C) const { return Count(C, {0, 0, FW, FH}); }
  /// The bounds of the pixels that differ from C.
  TRect InkBounds(COLORREF Background) const {
    TRect B;
    bool Any = false;
    for (int Y = 0; Y < FH; ++Y)
      for (int X = 0; X < FW; ++X)
        if (At(X, Y) != Background) {
          // The first pixel found replaces B instead of joining it, so the default rectangle
          // cannot widen the result. A single pixel at (3, 5) gives (3, 5, 4, 6).
          B = Any ? B.Union({X, Y, X + 1, Y + 1}) : TRect(X, Y, X + 1, Y + 1);
          Any = true;
        }
    return B;
  }
  // The loop runs over this surface's dimensions, so O must have the same width and height.
  bool SamePixels(const TSurfaceDC& O) const {
    for (int I = 0; I < FW * FH; ++I)
      if ((FBits[I] & 0xFFFFFF) != (O.FBits[I] & 0xFFFFFF)) return false;
    return true;
  }

private:
  int FW, FH;
  HDC FDC = 0;
  HBITMAP FBitmap = 0;
  HGDIOBJ FOld = 0;
  DWORD* FBits = nullptr;
};

}  // namespace qw::test
