// The auto-scroll indicator: a round window under the mouse, its timer, the hooks that end it.
#include "editor/AutoScroll.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/Threads.h"
#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "platform/ScrollBars.h"
#include "platform/Window.h"
#include "ui/Controls.h"

namespace qw {

namespace {

constexpr Integer cPicture = 26;
constexpr Integer cDeadZone = 2;  // steps below this (15 pixels) do not scroll

// Hook callbacks get no object pointer, so the hook handles and the instance they stop are kept at
// file level.
HHOOK GKeyboardHook = 0, GMouseHook = 0;
std::unique_ptr<TAutoScrollWindow> GInstance;

/// The pan cursors stand in with the system's sizing and arrow cursors.
HCURSOR CursorOf(TPanCursor Cursor) {
  switch (Cursor) {
    case pcUpDown:
    case pcDown: return LoadCursor(0, IDC_SIZENS);
    case pcUp: return LoadCursor(0, IDC_UPARROW);
    case pcLeftRight:
    case pcLeft:
    case pcRight: return LoadCursor(0, IDC_SIZEWE);
    default: return LoadCursor(0, IDC_SIZEALL);
  }
}

// Division drops the fraction toward zero, so both directions behave alike: 15 gives 1 and no
// scroll, 16 gives 2, and -20 gives -2.
Integer StepOf(Integer Distance, bool CanScroll) {
  const Integer Step = Distance / 8;
  return CanScroll && std::abs(Step) >= cDeadZone ? Step : 0;
}

bool CanScroll(HWND Wnd, int Bar) {
  SCROLLINFO Info;
  Info.fMask = SIF_RANGE;
  return GetScrollInfo(Wnd, Bar, &Info) && Info.nMin < Info.nMax;
}

}  // namespace

TAutoScrollStep AutoScrollStep(TPoint Delta, bool CanScrollH, bool CanScrollV, TPanCursor Neutral) {
  const Integer SX = StepOf(Delta.X, CanScrollH), SY = StepOf(Delta.Y, CanScrollV);
  if (SX == 0 && SY == 0) return {false, 0, Neutral};
  // For a Delta of (40, -80) with both directions open, the steps are 5 and -10, so it scrolls up
  // by 10. The winning step is never 0 here, so a value below 1 is negative.
  if (std::abs(SX) < std::abs(SY)) return {true, SY, SY < 1 ? pcUp : pcDown};
  return {false, SX, SX < 1 ? pcLeft : pcRight};
}

TAutoScrollWindow::~TAutoScrollWindow() {
  RemoveHooks();
  if (FIndicator) {
    KillTimer(FIndicator, cTimerId);
    DeallocateHWnd(FIndicator);
  }
}

void TAutoScrollWindow::Start(TWinControl* Control, double SpeedFactor) {
  // A second start ends the running one first, or its window and timer would be left behind.
  if (FIndicator) Stop();
  FControl = Control;
  FSpeedFactor = SpeedFactor;
  FIndicator = AllocateHWnd([this](TMessage& M) { IndicatorWindowProc(M); });
  SetWindowLongPtr(FIndicator, GWL_STYLE, NativeInt(WS_POPUP | WS_CLIPSIBLINGS));
  SetWindowLongPtr(FIndicator, GWL_EXSTYLE, NativeInt(WS_EX_TOOLWINDOW));
  // The system owns the region once it is set, so it is not deleted here.
  SetWindowRgn(FIndicator, CreateEllipticRgn(2, 2, 29, 29), false);

  const HWND Target = Control->Handle();
  FCanScrollH = CanScroll(Target, SB_HORZ);
  FCanScrollV = CanScroll(Target, SB_VERT);
  if (FCanScrollH && FCanScrollV) {
    FPictureOffset = 0;
    FNeutral = pcAll;
  } else if (FCanScrollV) {
    FPictureOffset = 52;
    FNeutral = pcUpDown;
  } else if (FCanScrollH) {
    FPictureOffset = 26;
    FNeutral = pcLeftRight;
  }

  TPoint Mouse;
  GetCursorPos(&Mouse);
  // Half the indicator's size up and left of the mouse, which centres the window there: a mouse at
  // (400, 300) gives (385, 285). The mouse is then moved to this point, so the distance starts at
  // zero and nothing scrolls until it moves.
  FReference = {Mouse.X - 15, Mouse.Y - 15};
  SetCursorPos(FReference.X, FReference.Y);
  SetPanCursor(FNeutral);

  SetWindowPos(FIndicator, HWND_TOPMOST, FReference.X, FReference.Y, cSize, cSize, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // With the capture, mouse messages reach the indicator even when the pointer has left its small
  // disc.
  SetCapture(FIndicator);
  const DWORD Thread = GetCurrentThreadId();
  // Both hooks cover this thread only, and a hook already in place is not installed twice.
  if (!GKeyboardHook) GKeyboardHook = SetWindowsHookEx(WH_KEYBOARD, &KeyboardHook, 0, Thread);
  if (!GMouseHook) GMouseHook = SetWindowsHookEx(WH_MOUSE, &MouseHook, 0, Thread);
  SetTimer(FIndicator, cTimerId, cInterval, nullptr);
}

void TAutoScrollWindow::Stop() {
  RemoveHooks();
  if (!FIndicator) return;
  const HWND Wnd = FIndicator;
  // Cleared before the calls below, which can send messages back to this object: a nested Stop or
  // Tick then finds no indicator and returns.
  FIndicator = 0;
  // Another window may have taken the capture meanwhile, and it keeps it.
  if (GetCapture() == Wnd) ReleaseCapture();
  KillTimer(Wnd, cTimerId);
  ShowWindow(Wnd, SW_HIDE);
  DeallocateHWnd(Wnd);
  FControl = nullptr;
}

void TAutoScrollWindow::RemoveHooks() {
  if (GKeyboardHook) UnhookWindowsHookEx(GKeyboardHook);
  if (GMouseHook) UnhookWindowsHookEx(GMouseHook);
  // Zeroed so that the next Start installs them again and a repeated call does nothing.
  GKeyboardHook = GMouseHook = 0;
}

void TAutoScrollWindow::Tick() {
  if (!FIndicator || !FControl) return;
  TPoint Mouse;
  GetCursorPos(&Mouse);
  const TAutoScrollStep S =
      AutoScrollStep({Mouse.X - FReference.X, Mouse.Y - FReference.Y}, FCanScrollH, FCanScrollV, FNeutral);
  SetPanCursor(S.Cursor);
  if (S.Step != 0) ScrollBy(S.Vertical, S.Step);
}

void TAutoScrollWindow::ScrollBy(bool Vertical, Integer Step) {
  const HWND Target = FControl->Handle();
  const int Bar = Vertical ? SB_VERT : SB_HORZ;
  SCROLLINFO Info;
  Info.fMask = SIF_ALL;
  if (!GetScrollInfo(Target, Bar, &Info)) return;
  // Rounds to the nearest whole position: a step of 3 at 0.5 becomes 2, while 2 at 0.2 becomes 0
  // and does not scroll.
  if (FSpeedFactor != 0) Step = Integer(std::lround(Step * FSpeedFactor));
  // Stops at the ends of the range: position 95 plus 10 with a maximum of 100 gives 100. Once
  // there, the next ticks return below without sending anything.
  const Integer New = std::clamp(Info.nPos + Step, Info.nMin, Info.nMax);
  if (New == Info.nPos) return;
  SCROLLINFO Pos;
  Pos.fMask = SIF_POS;
  Pos.nPos = New;
  SetScrollInfo(Target, Bar, &Pos, true);
  // Setting the bar's position does not tell the control, so this message makes it move its
  // content. It has room for 16 bits of the position; the bar already holds the full value.
  SendMessage(Target, Vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, Word(New)), 0);
}

void TAutoScrollWindow::SetPanCursor(TPanCursor Cursor) {
  FCursor = Cursor;
  SetCursor(CursorOf(Cursor));
}

void TAutoScrollWindow::IndicatorWindowProc(TMessage& Message) {
  const HWND Wnd = FIndicator;
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      Stop();
      Message.Result = DefWindowProc(Wnd, Message.Msg, Message.WParam, Message.LParam);
      return;
    case WM_PAINT: Paint(); return;
    case WM_ERASEBKGND: Message.Result = 0; return;
    case WM_TIMER:
      // Timers with another number go on to the default handling.
      if (Message.WParam == cTimerId) {
        Tick();
        return;
      }
      break;
  }
  Message.Result = DefWindowProc(Wnd, Message.Msg, Message.WParam, Message.LParam);
}

void TAutoScrollWindow::Paint() {
  PAINTSTRUCT PS;
  const HDC DC = BeginPaint(FIndicator, &PS);
  // The picture: a disc with the arrows of the directions that can scroll.
  const HBRUSH Back = CreateSolidBrush(RGB(255, 255, 255)), Ink = CreateSolidBrush(RGB(0, 0, 0));
  const HGDIOBJ Old = SelectObject(DC, Back);
  Ellipse(DC, 2, 2, 2 + cPicture, 2 + cPicture);
  SelectObject(DC, Ink);
  const Integer C = 2 + cPicture / 2;
  // Offset 26 is left-right only and skips these two arrows, as 52 skips the other pair. Offset 0
  // passes both tests and draws all four.
  if (FPictureOffset != 26) {
    const TPoint Up[] = {{C, 5}, {C - 4, 10}, {C + 4, 10}}, Down[] = {{C, 25}, {C - 4, 20}, {C + 4, 20}};
    Polygon(DC, Up, 3);
    Polygon(DC, Down, 3);
  }
  if (FPictureOffset != 52) {
    const TPoint Left[] = {{5, C}, {10, C - 4}, {10, C + 4}}, Right[] = {{25, C}, {20, C - 4}, {20, C + 4}};
    Polygon(DC, Left, 3);
    Polygon(DC, Right, 3);
  }
  // The old brush goes back first, because a brush must not be deleted while it is selected in a
  // device context.
  SelectObject(DC, Old);
  DeleteObject(Back);
  DeleteObject(Ink);
  EndPaint(FIndicator, &PS);
}

LRESULT TAutoScrollWindow::KeyboardHook(int Code, WPARAM W, LPARAM L) {
  // Read before Stop, which clears the global, so that the call can still be passed along the
  // chain.
  const HHOOK Hook = GKeyboardHook;
  if (GInstance) GInstance->Stop();
  return CallNextHookEx(Hook, Code, W, L);
}

LRESULT TAutoScrollWindow::MouseHook(int Code, WPARAM W, LPARAM L) {
  const HHOOK Hook = GMouseHook;
  // The middle button is not listed, so letting go of the press that started scrolling does not
  // end it; a new middle press ends it in the indicator's window procedure. The NC messages cover
  // clicks on captions and borders.
  switch (UINT(W)) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
      if (GInstance) GInstance->Stop();
      break;
  }
  return CallNextHookEx(Hook, Code, W, L);
}

TAutoScrollWindow& AutoScrollWindow() {
  // The object outlives Stop and is reused by the next start; only its window is made anew each
  // time.
  if (!GInstance) GInstance = std::make_unique<TAutoScrollWindow>();
  return *GInstance;
}

void StartAutoScroll(TWinControl* Control, double SpeedFactor) { AutoScrollWindow().Start(Control, SpeedFactor); }

}  // namespace qw
