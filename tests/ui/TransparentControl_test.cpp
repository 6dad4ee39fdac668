// A transparent control: its parent's picture shows through it, and clicks go through it to the
// parent unless it intercepts the mouse.
#include <memory>

#include "support/FormTestKit.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
#include "ui/ExtCtrls.h"
#include "ui/TransparentControl.h"

namespace qw::test {
namespace {

/// Paints only a small blue square in its top left corner.
class TMarker : public TCustomTransparentControl {
public:
  using TCustomTransparentControl::TCustomTransparentControl;
  void Paint() override {
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect({0, 0, 6, 6});
  }
};

class TransparentControl : public FormTest {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(20, 20, 300, 200);
    F->SetColor(clRed);
    // A green shape of the form's own, half under the control.
    Shape = new TShape(F.get());
    Shape->SetParent(F.get());
    Shape->SetBounds(80, 40, 60, 60);
    Shape->Brush()->SetColor(clLime);
    Shape->Pen()->SetColor(clLime);
    M = new TMarker(F.get());
    M->SetParent(F.get());
    M->SetBounds(40, 40, 80, 60);
    F->Show();
    Pump();
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  /// The colour on the screen at a point of the form's client area.
  COLORREF PixelOfForm(Integer X, Integer Y) {
    HBITMAP Shot = CaptureWindow(F->Handle());
    HDC DC = CreateCompatibleDC(0);
    HGDIOBJ Old = SelectObject(DC, Shot);
    TRect W;
    GetWindowRect(F->Handle(), &W);
    const TPoint S = F->ClientToScreen({X, Y});
    const COLORREF C = GetPixel(DC, S.X - W.Left, S.Y - W.Top);
    SelectObject(DC, Old);
    DeleteDC(DC);
    DeleteObject(Shot);
    return C;
  }
  std::unique_ptr<TForm> F;
  TShape* Shape = nullptr;
  TMarker* M = nullptr;
};

TEST_F(TransparentControl, TheParentShowsThroughWhatTheControlDoesNotPaint) {
  const struct {
    Integer X, Y;
    TColor Colour;
  } Cases[] = {
      {42, 42, clBlue},   // the control's own painting
      {60, 80, clRed},    // the form's colour
      {100, 80, clLime},  // the form's shape under the control
  };
  for (const auto& C : Cases) EXPECT_EQ(PixelOfForm(C.X, C.Y), COLORREF(ColorToRGB(C.Colour))) << C.X << "," << C.Y;
  // The parent's new colour shows through too.
  F->SetColor(clYellow);
  Pump();
  EXPECT_EQ(PixelOfForm(60, 80), COLORREF(ColorToRGB(clYellow)));
}

TEST_F(TransparentControl, ClicksGoThroughUnlessTheControlInterceptsThem) {
  for (bool Intercept : {false, true}) {
    std::string Log;
    F->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
      Log += "form " + std::to_string(X) + "," + std::to_string(Y);
    };
    M->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
      Log += "control " + std::to_string(X) + "," + std::to_string(Y);
    };
    M->SetInterceptMouse(Intercept);
    InjectClick(mbLeft, At(M, {10, 20}));
    Pump();
    EXPECT_EQ(Log, Intercept ? "control 10,20" : "form 50,60");
  }
}

}  // namespace
}  // namespace qw::test
