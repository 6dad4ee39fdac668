// Pictures of windows for pixel tests: a window as drawn, read at points of its controls.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/Gdi.h"
#include "platform/ImageFile.h"
#include "platform/Screenshot.h"
#include "platform/Window.h"
#include "ui/Controls.h"

namespace qw::test {

/// The distance of two colours: the sum of the differences of red, green and blue.
inline int ColorDistance(COLORREF A, COLORREF B) {
  int D = 0;
  for (int Shift = 0; Shift < 24; Shift += 8) D += std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF));
  return D;
}

/// A picture of a window, sampled at points of the controls on it.
class TWindowShot {
public:
  explicit TWindowShot(HWND Wnd) : FShot(CaptureWindow(Wnd)), FDC(CreateCompatibleDC(0)) {
    FOld = SelectObject(FDC, FShot);
    GetWindowRect(Wnd, &FWindow);
  }
  ~TWindowShot() {
    SelectObject(FDC, FOld);
    DeleteDC(FDC);
    DeleteObject(FShot);
  }
  TWindowShot(const TWindowShot&) = delete;
  TWindowShot& operator=(const TWindowShot&) = delete;
  bool Valid() const { return FShot != 0; }
  COLORREF At(TControl* C, TPoint Client) const { return ScreenPixel(C->ClientToScreen(Client)); }
  /// A pixel at a screen point.
  COLORREF ScreenPixel(TPoint S) const { return COLORREF(GetPixel(FDC, S.X - FWindow.Left, S.Y - FWindow.Top)); }
  /// Pixels of the control's client area within Tolerance of Wanted.
  int Count(TControl* C, COLORREF Wanted, int Tolerance = 0) const {
    int N = 0;
    for (Integer Y = 0; Y < C->ClientHeight(); ++Y)
      for (Integer X = 0; X < C->ClientWidth(); ++X) N += ColorDistance(At(C, {X, Y}), Wanted) <= Tolerance;
    return N;
  }
  /// Whether two controls' client areas of one size look the same, pixel for pixel.
  bool Same(TControl* A, TControl* B) const {
    for (Integer Y = 0; Y < A->ClientHeight(); ++Y)
      for (Integer X = 0; X < A->ClientWidth(); ++X)
        if (At(A, {X, Y}) != At(B, {X, Y})) return false;
    return true;
  }
  /// Replaces the control's area, with a margin of two pixels, by what a later shot of the same
  /// window shows there.
  void TakeFrom(const TWindowShot& Later, TControl* C) {
    TRect R(C->ClientToScreen({-2, -2}), C->ClientToScreen({C->ClientWidth() + 2, C->ClientHeight() + 2}));
    R.Offset(-FWindow.Left, -FWindow.Top);
    BitBlt(FDC, R.Left, R.Top, R.Width(), R.Height(), Later.FDC, R.Left, R.Top, SRCCOPY);
  }
  bool SaveToPNG(const std::string& FileName) {
    SelectObject(FDC, FOld);
    const bool Saved = SaveBitmapToPNG(FShot, FileName, true);
    FOld = SelectObject(FDC, FShot);
    return Saved;
  }

private:
  HBITMAP FShot;
  HDC FDC;
  HGDIOBJ FOld = 0;
  TRect FWindow;
};

}  // namespace qw::test
