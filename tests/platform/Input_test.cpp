/*
 * Injects mouse, wheel and keyboard input and checks which window gets which messages. Injected
 * events wait in the queue; PumpMessages delivers them to InputProc, which records them in gMouse
 * and gKeys and hands them on to DefWindowProc. So tests inject, pump, then look at the records,
 * clearing them where earlier messages would disturb. Focus, capture, hooks, disabled windows and
 * a manually advanced clock change where or how events arrive.
 */
#include <gtest/gtest.h>

#include "support/WindowTestKit.h"
#include "base/Clock.h"
#include "base/Threads.h"
#include "platform/Input.h"

namespace qw {
namespace {


// At holds the coordinates just as the message carries them: client coordinates, except for the
// wheel, which uses screen coordinates.
struct TMouse {
  UINT Msg;
  WPARAM Flags;
  TPoint At;
};
std::vector<TMouse> gMouse;
std::vector<std::pair<UINT, WPARAM>> gKeys;
SmallInt gShiftDuringChar = 0;

LRESULT InputProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  if ((Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST)) gMouse.push_back({Msg, WP, {GET_X_LPARAM(LP), GET_Y_LPARAM(LP)}});
  if (Msg == WM_KEYDOWN || Msg == WM_KEYUP || Msg == WM_CHAR || Msg == WM_SYSKEYDOWN) {
    gKeys.emplace_back(Msg, WP);
    // The shift state is sampled while the message is handled, because by the time the test
    // checks, the key is up again.
    if (Msg == WM_CHAR) gShiftDuringChar = GetKeyState(VK_SHIFT);
  }
  // Passing everything on matters: DefWindowProc sets the class cursor and sends an unused wheel
  // message to the parent, and tests rely on both.
  return DefWindowProc(W, Msg, WP, LP);
}

HHOOK gMouseHook = 0;
LRESULT EatButtonDowns(int Code, WPARAM W, LPARAM L) {
  if (Code == HC_ACTION && W == WM_LBUTTONDOWN) return 1;
  return CallNextHookEx(gMouseHook, Code, W, L);
}

class Input : public test::WindowTest {
protected:
  HWND Frame = 0, Target = 0, Plain = 0;
  void SetUp() override {
    gMouse.clear();
    gKeys.clear();
    WNDCLASSEX C;
    C.lpfnWndProc = InputProc;
    C.lpszClassName = "DoubleClicks";
    C.style = CS_DBLCLKS;
    C.hCursor = IDC_IBEAM;
    RegisterClassEx(C);
    C.lpszClassName = "SingleClicks";
    C.style = 0;
    C.hCursor = IDC_ARROW;
    RegisterClassEx(C);
    // Frame has no border, so its client area starts at (100, 100). Target then starts at (110,
    // 120) on screen and Plain at (250, 120), which the expected positions below build on.
    Frame = CreateWindowEx(0, "SingleClicks", "", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, 0, 0, 0, nullptr);
    Target = CreateWindowEx(0, "DoubleClicks", "", WS_CHILD | WS_VISIBLE, 10, 20, 100, 50, Frame, 0, 0, nullptr);
    Plain = CreateWindowEx(0, "SingleClicks", "", WS_CHILD | WS_VISIBLE, 150, 20, 100, 50, Frame, 0, 0, nullptr);
    test::PumpMessages();
    gMouse.clear();
  }
};

TEST_F(Input, ClicksArriveInClientCoordinatesWithKeyFlags) {
  TManualClockScope Clock;
  InjectClick(mbLeft, Target, {5, 5});
  test::PumpMessages();
  ASSERT_EQ(gMouse.size(), 3u);
  EXPECT_EQ(gMouse[0].Msg, WM_MOUSEMOVE);
  EXPECT_EQ(gMouse[1].Msg, WM_LBUTTONDOWN);
  EXPECT_EQ(gMouse[1].At, TPoint(5, 5));
  EXPECT_EQ(gMouse[1].Flags, MK_LBUTTON);
  EXPECT_EQ(gMouse[2].Msg, WM_LBUTTONUP);
  EXPECT_EQ(gMouse[2].Flags, 0u);
  TPoint P;
  GetCursorPos(&P);
  EXPECT_EQ(P, TPoint(115, 125));
  EXPECT_EQ(GetActiveWindow(), Frame) << "a click activates the top-level window";
}

TEST_F(Input, DoubleClicksByTimeDistanceAndClass) {
  // Time stands still unless advanced, so each gap is exact and a slow machine cannot turn a
  // double click into two single ones.
  TManualClockScope Clock;
  struct TCase {
    const char* Name;
    HWND* Where;
    Cardinal Gap;
    int Move;
    UINT Second;
  } Cases[] = {
      {"quick, same place", &Target, 100, 0, WM_LBUTTONDBLCLK},
      {"too slow", &Target, GetDoubleClickTime() + 1, 0, WM_LBUTTONDOWN},
      {"too far", &Target, 100, 5, WM_LBUTTONDOWN},
      {"class without CS_DBLCLKS", &Plain, 100, 0, WM_LBUTTONDOWN},
  };
  for (const TCase& C : Cases) {
    // Without the reset, the last click of one case could pair with the first of the next.
    ResetInput();
    TRect R;
    GetWindowRect(*C.Where, &R);
    TPoint P = R.TopLeft() + TPoint(10, 10);
    InjectClick(mbLeft, P);
    Clock->Advance(C.Gap);
    InjectClick(mbLeft, P + TPoint(C.Move, 0));
    gMouse.clear();
    test::PumpMessages();
    std::vector<UINT> Downs;
    for (const TMouse& M : gMouse)
      if (M.Msg != WM_MOUSEMOVE && M.Msg != WM_LBUTTONUP) Downs.push_back(M.Msg);
    ASSERT_EQ(Downs.size(), 2u) << C.Name;
    EXPECT_EQ(Downs[0], WM_LBUTTONDOWN) << C.Name;
    EXPECT_EQ(Downs[1], C.Second) << C.Name;
  }
  // A third quick click starts over.
  ResetInput();
  for (int I = 0; I < 3; ++I) InjectClick(mbLeft, {120, 130});
  gMouse.clear();
  test::PumpMessages();
  std::vector<UINT> Downs;
  for (const TMouse& M : gMouse)
    if (M.Msg != WM_MOUSEMOVE && M.Msg != WM_LBUTTONUP) Downs.push_back(M.Msg);
  EXPECT_EQ(Downs, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(Input, CursorFollowsTheClassAndHooksCanEatClicks) {
  InjectMouseMove({115, 125});
  EXPECT_EQ(GetCursor(), IDC_IBEAM) << "DefWindowProc sets the class cursor in the client area";
  InjectMouseMove({265, 125});
  EXPECT_EQ(GetCursor(), IDC_ARROW);
  // The moves above changed the cursor at once but are still queued; they are delivered before the
  // hook goes in.
  test::PumpMessages();
  gMouseHook = SetWindowsHookEx(WH_MOUSE, EatButtonDowns, 0, GetCurrentThreadId());
  InjectClick(mbLeft, {115, 125});
  gMouse.clear();
  test::PumpMessages();
  std::vector<UINT> Got;
  for (const TMouse& M : gMouse) Got.push_back(M.Msg);
  EXPECT_EQ(Got, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP}));
  UnhookWindowsHookEx(gMouseHook);
}

TEST_F(Input, WaitingMovesFoldIntoTheLatest) {
  // The pointer ends at x = 119, which is 9 in Target's client area; the four earlier moves are
  // replaced while still waiting.
  for (int X = 0; X < 5; ++X) InjectMouseMove({115 + X, 125});
  test::PumpMessages();
  ASSERT_EQ(gMouse.size(), 1u);
  EXPECT_EQ(gMouse[0].At, TPoint(9, 5));
}

TEST_F(Input, CaptureTakesTheMouseAnywhere) {
  SetCapture(Target);
  InjectMouseMove({400, 50});  // outside every window
  test::PumpMessages();
  ASSERT_EQ(gMouse.size(), 1u);
  // This is (290, -70); a negative position needs the signed coordinate macros in InputProc.
  EXPECT_EQ(gMouse[0].At, TPoint(400 - 110, 50 - 120)) << "client coordinates of the capture window";
  ReleaseCapture();
  gMouse.clear();
  InjectMouseMove({400, 50});
  test::PumpMessages();
  EXPECT_TRUE(gMouse.empty());
}

TEST_F(Input, WheelGoesToTheFocusWindow) {
  SetFocus(Plain);
  // The pointer is over Target while Plain has the focus, so the two cannot be confused.
  InjectWheel(-WHEEL_DELTA, {115, 125});
  test::PumpMessages();
  ASSERT_EQ(gMouse.size(), 2u) << "the focus window, then its parent through DefWindowProc";
  EXPECT_EQ(gMouse[0].Msg, WM_MOUSEWHEEL);
  EXPECT_EQ(gMouse[1].Msg, WM_MOUSEWHEEL);
  EXPECT_EQ(SmallInt(HIWORD(gMouse[0].Flags)), -WHEEL_DELTA);
  EXPECT_EQ(gMouse[0].At, TPoint(115, 125)) << "screen coordinates";
}

TEST_F(Input, KeysGoToTheFocusAndTranslateToCharacters) {
  SetFocus(Target);
  InjectKeyStroke('A', true);
  InjectText("b1!");
  test::PumpMessages();
  std::string Chars;
  for (auto& [Msg, W] : gKeys)
    if (Msg == WM_CHAR) Chars += char(W);
  EXPECT_EQ(Chars, "Ab1!");
  // Negative means the key is down. The value left is the one from the last character, '!', which
  // is typed with Shift.
  EXPECT_LT(gShiftDuringChar, 0) << "the key state of the message being handled";
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
  EXPECT_EQ(GetAsyncKeyState('A'), 0);
  // Ctrl+C is a control character; Alt makes system keys.
  gKeys.clear();
  InjectKeyStroke('C', false, true);
  InjectKeyStroke(VK_F4, false, false, true);
  test::PumpMessages();
  bool CtrlC = false, SysF4 = false;
  for (auto& [Msg, W] : gKeys) {
    // Ctrl with a letter gives its place in the alphabet, so C becomes 3.
    CtrlC = CtrlC || (Msg == WM_CHAR && W == 3);
    SysF4 = SysF4 || (Msg == WM_SYSKEYDOWN && W == WPARAM(VK_F4));
  }
  EXPECT_TRUE(CtrlC);
  EXPECT_TRUE(SysF4);
}

TEST_F(Input, NoInputReachesADisabledWindowOrWhatLiesInIt) {
  // Frame behind a modal window: disabled with the windows of its thread, Other stays enabled.
  HWND Other = CreateWindowEx(0, "SingleClicks", "", WS_POPUP | WS_VISIBLE, 500, 100, 100, 100, 0, 0, 0, nullptr);
  HWND Hidden = CreateWindowEx(0, "SingleClicks", "", WS_POPUP, 700, 100, 100, 100, 0, 0, 0, nullptr);
  SetFocus(Target);
  // The returned list names the windows this call disabled, so EnableTaskWindows turns on just
  // those again.
  const std::vector<HWND> Disabled = DisableTaskWindows(Other);
  EXPECT_EQ(Disabled, std::vector<HWND>{Frame}) << "visible, enabled and not the one given";
  EXPECT_EQ(GetFocus(), HWND(0)) << "the focus leaves the windows inside a disabled one";
  SetFocus(Target);  // even when the focus is put there again
  // Target begins at (110, 120), so this point hits Frame itself; the next click goes to the
  // child, which is not disabled itself but lies in a disabled window.
  InjectClick(mbLeft, {105, 105});  // Frame's own client area
  InjectClick(mbLeft, Target, {5, 5});
  InjectWheel(WHEEL_DELTA, {115, 125});
  InjectKeyStroke('A');
  InjectChar('b');
  test::PumpMessages();
  EXPECT_TRUE(gMouse.empty());
  EXPECT_TRUE(gKeys.empty());
  EXPECT_EQ(GetCursor(), IDC_ARROW) << "over a disabled window the pointer is an arrow, not the class's";
  EnableTaskWindows(Disabled);
  EXPECT_TRUE(IsWindowEnabled(Frame));
  EXPECT_FALSE(IsWindowVisible(Hidden));
  InjectClick(mbLeft, Target, {5, 5});
  test::PumpMessages();
  EXPECT_EQ(gMouse.size(), 2u) << "enabled again: down and up (the pointer had not moved)";
  DestroyWindow(Other);
  DestroyWindow(Hidden);
}

}  // namespace
}  // namespace qw
