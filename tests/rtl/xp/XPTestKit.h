// Helpers of the control library's tests: a canvas over a test surface, near-colour counts for
// anti-aliased text, and images in the compressed alpha format.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Streams.h"
#include "platform/Screenshot.h"
#include "rtl/xp/Startup.h"
#include "rtl/xp/XPUtils.h"
#include "support/FormTestKit.h"
#include "rtl/xp/AlphaImage.h"
#include "support/Surface.h"
#include "ui/Controls.h"
#include "ui/Graphics.h"

namespace qw::test {

/// A canvas over a test surface.
struct TSurfaceCanvas {
  TSurfaceCanvas(int W, int H) : Surface(W, H) { Canvas.SetHandle(Surface.DC()); }
  ~TSurfaceCanvas() { Canvas.SetHandle(0); }
  TSurfaceDC Surface;
  TCanvas Canvas;
};

/// The distance of two colours: the sum of the differences of red, green and blue.
inline int ColorDistance(COLORREF A, COLORREF B) {
  int D = 0;
  for (int Shift = 0; Shift < 24; Shift += 8)
    D += std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF));
  return D;
}

/// Pixels within Distance of C (text edges blend with the background).
inline int CountNear(const TSurfaceDC& S, COLORREF C, int Distance = 90) {
  int N = 0;
  for (int Y = 0; Y < S.Height(); ++Y)
    for (int X = 0; X < S.Width(); ++X) N += ColorDistance(S.At(X, Y), C) <= Distance;
  return N;
}

/// The inflated alpha format of W x H straight pixels (bottom row first); ByteCount 0 is the
/// right one.
inline std::string AlphaContent(Integer W, Integer H, const std::vector<DWORD>& Pixels,
                                DWORD ByteCount = 0, DWORD HeaderSize = 40) {
  std::string S(44, '\0');
  DWORD Count = ByteCount ? ByteCount : DWORD(40 + 4 * W * H);
  Word Planes = 1, Bits = 32;
  std::memcpy(&S[0], &Count, 4);
  std::memcpy(&S[4], &HeaderSize, 4);
  std::memcpy(&S[8], &W, 4);
  std::memcpy(&S[12], &H, 4);
  std::memcpy(&S[16], &Planes, 2);
  std::memcpy(&S[18], &Bits, 2);
  S.append(reinterpret_cast<const char*>(Pixels.data()), Pixels.size() * 4);
  return S;
}

/// Content compressed as the library writes it.
inline std::string Compressed(const std::string& Content) {
  TStringStream S("");
  xp::DeflateToStream(&S, Content.data(), Int64(Content.size()));
  return S.DataString();
}

/// The fixture of the controls' tests: the class library, the library's services and a unit's
/// start-up once, and the classic look again after each test.
template <void (*Start)()>
class XPControlTest : public FormTest {
protected:
  static void SetUpTestSuite() {
    FormTest::SetUpTestSuite();
    Initialize_XPUtils();
    Start();
  }
  static void TearDownTestSuite() { Finalize_XPUtils(); }
  void TearDown() override {
    SetXPThemesEnabled(false);
    FormTest::TearDown();
  }
};

/// A picture of a window as it is now, sampled at client points of its controls.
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
  COLORREF Pixel(TControl* C, TPoint P) const {
    const TPoint S = C->ClientToScreen(P);
    return COLORREF(GetPixel(FDC, S.X - FWindow.Left, S.Y - FWindow.Top));
  }
  /// A pixel at a screen point.
  COLORREF ScreenPixel(TPoint S) const { return COLORREF(GetPixel(FDC, S.X - FWindow.Left, S.Y - FWindow.Top)); }
  /// The control's pixels within Tolerance of Wanted.
  int Count(TControl* C, COLORREF Wanted, int Tolerance) const {
    int N = 0;
    for (Integer Y = 0; Y < C->Height(); ++Y)
      for (Integer X = 0; X < C->Width(); ++X) N += ColorDistance(Pixel(C, {X, Y}), Wanted) <= Tolerance;
    return N;
  }

private:
  HBITMAP FShot;
  HDC FDC;
  HGDIOBJ FOld = 0;
  TRect FWindow;
};

/// A system colour as the pictures hold it.
inline COLORREF SysRGB(TColor C) { return COLORREF(ColorToRGB(C)); }

}  // namespace qw::test
