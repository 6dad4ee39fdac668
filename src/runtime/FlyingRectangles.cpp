// The flying-rectangle animation. The layered-window call is looked up in the system's window
// library; without it the pieces are plain moving windows.
#include "runtime/FlyingRectangles.h"

#include "base/Modules.h"
#include "base/Clock.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "ui/Forms.h"
#include "ui/Graphics.h"

namespace qw {

namespace {

// The system reads this structure through a pointer, so the order and the one-byte size of the
// fields must stay. With AlphaFormat 0 the pixels' own alpha is ignored and SourceConstantAlpha
// applies to the whole window.
struct TBlendFunction {
  Byte BlendOp = 0;  // source over
  Byte BlendFlags = 0;
  Byte SourceConstantAlpha = 0;
  Byte AlphaFormat = 0;
};

constexpr DWORD cUlwAlpha = 2;

using TUpdateLayeredWindow = BOOL (*)(HWND, HDC, TPoint*, TSize*, HDC, TPoint*, DWORD, TBlendFunction*, DWORD);

// Has the signature of the real call and reports success, so UpdateLayered needs no separate
// branch.
BOOL NoLayeredWindows(HWND, HDC, TPoint*, TSize*, HDC, TPoint*, DWORD, TBlendFunction*, DWORD) { return true; }

TUpdateLayeredWindow UpdateLayeredWindowProc() {
  // The static is initialised on the first call only, so the lookup is made once per process.
  static const TUpdateLayeredWindow Proc = [] {
    if (HMODULE User = GetModuleHandle("User32.dll"))
      if (void* P = GetProcAddress(User, "UpdateLayeredWindow")) return reinterpret_cast<TUpdateLayeredWindow>(P);
    return &NoLayeredWindows;
  }();
  return Proc;
}

Integer StepOf(Integer Distance) { return Distance / cFlyingFrames; }  // truncates toward zero

}  // namespace

TPoint FlyingStep(const TRect& AFrom, TPoint ATo) { return {StepOf(ATo.X - AFrom.Left), StepOf(ATo.Y - AFrom.Top)}; }

std::vector<TFlyingFrame> FlyingSchedule(const TRect& AFrom, TPoint ATo) {
  const TPoint Step = FlyingStep(AFrom, ATo);
  std::vector<TFlyingFrame> Frames;
  // From left 0 to target 100 the step is 6, so the last frame stands at 96, short of the target
  // by the truncated remainder. Alpha runs from 45 to 32 + 16 * 13 = 240, which still fits a Byte.
  for (Integer K = 1; K <= cFlyingFrames; ++K)
    Frames.push_back(
        {{AFrom.Left + K * Step.X, AFrom.Top + K * Step.Y}, Byte(cFlyingStartAlpha + K * cFlyingAlphaStep)});
  return Frames;
}

TMovingFormInfo::TMovingFormInfo(const TRect& ARect, TPoint ATarget)
    : FWindow(new TForm(nullptr, 0)),
      FSize{ARect.Width(), ARect.Height()},
      FCopy(std::make_unique<TBitmap>()),
      FStep(FlyingStep(ARect, ATarget)) {
  FWindow->SetBorderStyle(bsNone);
  FWindow->SetFormStyle(fsStayOnTop);
  FWindow->SetBoundsRect(ARect);
  FCopy->SetSize(FSize.cx, FSize.cy);
  HDC Screen = GetDC(0);
  // The pixels are taken before the window is shown, otherwise it would cover the area being
  // copied.
  BitBlt(FCopy->Canvas()->Handle(), 0, 0, FSize.cx, FSize.cy, Screen, ARect.Left, ARect.Top, SRCCOPY);
  ReleaseDC(0, Screen);
  HWND Wnd = FWindow->Handle();
  // UpdateLayeredWindow works only on a window with this style, so the style comes before the
  // first update, and that update before Show.
  SetWindowLong(Wnd, GWL_EXSTYLE, GetWindowLong(Wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
  UpdateLayered();
  FWindow->Show();
}

// The form was created without an owner, so it has to be freed here.
TMovingFormInfo::~TMovingFormInfo() { Free(FWindow); }

void TMovingFormInfo::UpdateLayered() {
  TBlendFunction Blend;
  Blend.SourceConstantAlpha = FAlpha;
  TPoint Origin{0, 0};
  // The null position leaves the window where it is; moving it is left to SetBounds in Step.
  UpdateLayeredWindowProc()(FWindow->Handle(), 0, nullptr, &FSize, FCopy->Canvas()->Handle(), &Origin, 0, &Blend,
                            cUlwAlpha);
}

void TMovingFormInfo::Step() {
  FWindow->SetBounds(FWindow->Left() + FStep.X, FWindow->Top() + FStep.Y, FSize.cx, FSize.cy);
  // After 16 steps alpha is 240. An 18th step would pass 255 and wrap round to nearly transparent.
  FAlpha = Byte(FAlpha + cFlyingAlphaStep);
  UpdateLayered();
}

void MoveRectangles(const std::vector<TRect>& ARects, const std::vector<TPoint>& APoints,
                    const std::function<void()>& ABeforeStart, const TFlyingFrameWait& AFrameWait) {
  std::vector<std::unique_ptr<TMovingFormInfo>> Pieces;
  // The loop stops at the shorter list, so a surplus rectangle or point is ignored.
  for (size_t I = 0; I < ARects.size() && I < APoints.size(); ++I)
    Pieces.push_back(std::make_unique<TMovingFormInfo>(ARects[I], APoints[I]));
  if (ABeforeStart) ABeforeStart();
  for (Integer Frame = 1; Frame <= cFlyingFrames; ++Frame) {
    // All pieces move before the one wait of the frame, so their number adds no waiting: the
    // default is 16 * 5 = 80 milliseconds in total.
    for (auto& Piece : Pieces) Piece->Step();
    if (AFrameWait) AFrameWait(Frame);
    else Sleep(5);
  }
}

}  // namespace qw
