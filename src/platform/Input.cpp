/*
 * Feeds mouse and keyboard input into the window system by updating the key state or cursor,
 * choosing a target window and posting to the queue of the thread that owns it. Mouse moves and
 * buttons go through MouseEvent, key presses and releases through KeyEvent, and the overloads with
 * a window convert the point and join the same path. Hit test, cursor shape and activation are
 * sent and finish before the mouse message is posted. The last press, guarded by gInputLock, is
 * kept between calls to recognise double clicks.
 */
#include "platform/Input.h"

#include <cstdlib>

#include "platform/Fonts.h"
#include "platform/UiClock.h"
#include "platform/WindowSystem.h"

namespace qw {

using namespace ws;

namespace {

// The last press in a client area. Msg holds the plain down message even when the press was posted
// as a double click. WasDouble keeps a third quick press from pairing with the second: the presses
// count as single, double, single, double.
struct TLastClick {
  UINT Msg = 0;
  HWND Wnd = 0;
  Int64 Time = 0;
  TPoint Pos;
  bool WasDouble = false;
};

std::mutex gInputLock;
TLastClick gLast;

// Callers rely on the message numbering: the release is the down message plus 1 and the double
// click plus 2 (0x201, 0x202, 0x203 for the left button).
UINT DownMsg(TMouseButton B) { return B == mbLeft ? WM_LBUTTONDOWN : B == mbRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN; }
int ButtonKey(TMouseButton B) { return B == mbLeft ? VK_LBUTTON : B == mbRight ? VK_RBUTTON : VK_MBUTTON; }

// Reads the state as it is now, so the injectors update the key state first: a press carries its
// own button's flag, a release does not.
WPARAM KeyFlags() {
  WPARAM F = 0;
  if (GetAsyncKeyState(VK_LBUTTON)) F |= MK_LBUTTON;
  if (GetAsyncKeyState(VK_RBUTTON)) F |= MK_RBUTTON;
  if (GetAsyncKeyState(VK_MBUTTON)) F |= MK_MBUTTON;
  if (GetAsyncKeyState(VK_SHIFT)) F |= MK_SHIFT;
  if (GetAsyncKeyState(VK_CONTROL)) F |= MK_CONTROL;
  return F;
}

// The queue of the thread that owns a window, null when either is gone.
std::shared_ptr<TThreadQueue> QueueOfWindow(HWND Wnd) {
  Cardinal Thread = WindowThread(Wnd);
  return Thread ? QueueOf(Thread) : nullptr;
}

void Post(HWND Wnd, UINT Msg, WPARAM W, LPARAM L, TPoint Pt) {
  // The shared pointer keeps the queue's memory alive should its thread end meanwhile. Without a
  // queue the message is dropped.
  if (std::shared_ptr<TThreadQueue> Q = QueueOfWindow(Wnd)) PostToQueue(*Q, {Wnd, Msg, W, L, DWORD(UiNowMs()), Pt});
}

// The capture of the thread that has one (the calling thread first).
HWND AnyCapture() {
  if (HWND C = MyQueue().Capture) return C;
  HWND Found = 0;
  // Returning 0 stops the enumeration, so the first top-level window whose thread has a capture
  // decides.
  EnumWindows([&](HWND H) {
    if (auto Q = QueueOfWindow(H); Q && Q->Capture) {
      Found = Q->Capture;
      return BOOL(0);
    }
    return BOOL(1);
  });
  return Found;
}

// Where keys go: the focus of the thread whose window is active (the calling thread first).
HWND KeyTarget(bool& NoFocus) {
  TThreadQueue& Me = MyQueue();
  NoFocus = false;
  if (Me.Focus) return Me.Focus;
  // An active window without a focus still gets the keys, but NoFocus makes KeyEvent turn them
  // into system keys.
  if (Me.Active) {
    NoFocus = true;
    return Me.Active;
  }
  HWND Found = 0;
  EnumWindows([&](HWND H) {
    auto Q = QueueOfWindow(H);
    if (Q && (Q->Focus || Q->Active)) {
      Found = Q->Focus ? Q->Focus : Q->Active;
      NoFocus = !Q->Focus;
      return BOOL(0);
    }
    return BOOL(1);
  });
  return Found;
}

void MouseEvent(UINT Msg, TPoint Screen) {
  // The cursor moves first, so handlers called below already see the new position.
  SetCursorPos(Screen.X, Screen.Y);
  HWND Capture = AnyCapture();
  // A capture window takes the mouse wherever it is. It also skips the hit test: Hit stays
  // HTCLIENT, and the message carries client coordinates.
  HWND Target = Capture ? Capture : WindowFromPoint(Screen);
  if (!Target) return;
  Cardinal Thread = WindowThread(Target);
  if (!Thread) return;
  bool Same = Thread == UiThreadId();
  // A disabled window (one behind a modal window, say) hears nothing of the mouse but where the
  // pointer is, for its shape.
  if (!Capture && !TakesInput(Target)) {
    if (Same) SendMessage(Target, WM_SETCURSOR, WPARAM(Target), MAKELPARAM(int(HTERROR), int(Msg)));
    return;
  }
  LRESULT Hit = HTCLIENT;
  if (!Capture) Hit = SendMessage(Target, WM_NCHITTEST, 0, PointToLParam(Screen));
  if (!Capture && Same) SendMessage(Target, WM_SETCURSOR, WPARAM(Target), MAKELPARAM(int(Hit), int(Msg)));
  bool Down = Msg == WM_LBUTTONDOWN || Msg == WM_RBUTTONDOWN || Msg == WM_MBUTTONDOWN;
  if (Down && Same) {
    HWND Top = TopLevelOf(Target);
    // Asked only when the press would change the active window. The two answers that eat the press
    // return before anything is posted or remembered for a double click.
    if (GetActiveWindow() != Top) {
      LRESULT R = SendMessage(Target, WM_MOUSEACTIVATE, WPARAM(Top), MAKELPARAM(int(Hit), int(Msg)));
      if (R == MA_ACTIVATE || R == MA_ACTIVATEANDEAT) SetActiveWindow(Top);
      if (R == MA_ACTIVATEANDEAT || R == MA_NOACTIVATEANDEAT) return;
    }
  }
  // The window may belong to another thread, which may destroy it meanwhile.
  UINT ClassStyle;
  TPoint Origin;
  {
    // The lock is held just long enough to copy the style and origin. The window is looked up
    // afresh, as the handlers called above may have destroyed it too.
    std::lock_guard<std::recursive_mutex> G(WindowLock());
    TWnd* W = FindWnd(Target);
    if (!W) return;
    ClassStyle = W->Class->Style;
    Origin = ScreenClientOrigin(*W);
  }
  if (Down && Hit == HTCLIENT) {
    // A second press of the same button, soon enough and near enough, is a double click.
    std::lock_guard<std::mutex> G(gInputLock);
    Int64 Now = UiNowMs();
    bool Double = (ClassStyle & CS_DBLCLKS) && !gLast.WasDouble && gLast.Msg == Msg && gLast.Wnd == Target &&
                  Now - gLast.Time <= Int64(GetDoubleClickTime()) &&
                  std::abs(Screen.X - gLast.Pos.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                  std::abs(Screen.Y - gLast.Pos.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // Stored before Msg is changed, so that the next press compares with the plain down message.
    gLast = {Msg, Target, Now, Screen, Double};
    if (Double) Msg += 2;  // WM_xBUTTONDBLCLK
  }
  if (Hit == HTCLIENT) {
    TPoint C = Screen - Origin;
    Post(Target, Msg, KeyFlags(), PointToLParam(C), Screen);
  } else {
    // Shifts the client message to its non-client twin: 0x201 - 0x200 + 0xA0 = 0xA1,
    // WM_NCLBUTTONDOWN. These carry the hit code and screen coordinates.
    Post(Target, Msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, WPARAM(Hit), PointToLParam(Screen), Screen);
  }
}

}  // namespace

void InjectMouseMove(TPoint Screen) { MouseEvent(WM_MOUSEMOVE, Screen); }

void InjectMouseDown(TMouseButton Button, TPoint Screen) {
  SetAsyncKeyState(ButtonKey(Button), true);
  MouseEvent(DownMsg(Button), Screen);
}

void InjectMouseUp(TMouseButton Button, TPoint Screen) {
  SetAsyncKeyState(ButtonKey(Button), false);
  MouseEvent(DownMsg(Button) + 1, Screen);
}

void InjectClick(TMouseButton Button, TPoint Screen) {
  TPoint Now;
  GetCursorPos(&Now);
  // No extra move is posted when the pointer is already there.
  if (Now != Screen) InjectMouseMove(Screen);
  InjectMouseDown(Button, Screen);
  InjectMouseUp(Button, Screen);
}

void InjectWheel(int Delta, TPoint Screen) {
  SetCursorPos(Screen.X, Screen.Y);
  bool NoFocus;
  HWND Target = KeyTarget(NoFocus);
  // The window under the pointer gets the wheel only when no focus or active window was found.
  if (!Target) Target = WindowFromPoint(Screen);
  if (!Target || !TakesInput(Target)) return;
  Post(Target, WM_MOUSEWHEEL, MAKEWPARAM(int(KeyFlags()), Delta), PointToLParam(Screen), Screen);
}

namespace {

void KeyEvent(int Key, bool Down) {
  // Must be read before the state changes: it becomes the "was already down" bit of a repeated
  // press.
  bool WasDown = GetAsyncKeyState(Key) != 0;
  SetAsyncKeyState(Key, Down);
  // The left and right keys also set the general one, which KeyFlags and the Alt test below read.
  if (Key == VK_LSHIFT || Key == VK_RSHIFT) SetAsyncKeyState(VK_SHIFT, Down);
  if (Key == VK_LCONTROL || Key == VK_RCONTROL) SetAsyncKeyState(VK_CONTROL, Down);
  if (Key == VK_LMENU || Key == VK_RMENU) SetAsyncKeyState(VK_MENU, Down);
  bool NoFocus;
  HWND Target = KeyTarget(NoFocus);
  if (!Target || !TakesInput(Target)) return;
  bool Alt = GetAsyncKeyState(VK_MENU) != 0;
  // Key == VK_MENU is tested on its own because, when Alt is released, the state above already
  // says it is up. Ctrl with Alt gives ordinary keys.
  bool Sys = (Alt && !GetAsyncKeyState(VK_CONTROL)) || Key == VK_F10 || Key == VK_MENU || NoFocus;
  UINT Msg = Down ? (Sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (Sys ? WM_SYSKEYUP : WM_KEYUP);
  // The low word is the repeat count, the scan code starts at bit 16, bit 29 is Alt, 30 the
  // previous state and 31 the release. With scan code 0x1E a first press gives 0x001E0001 and the
  // release 0xC01E0001.
  DWORD L = 1 | (MapVirtualKey(UINT(Key), 0) << 16);
  if (Alt) L |= 1u << 29;
  if (Down ? WasDown : true) L |= 1u << 30;
  if (!Down) L |= 1u << 31;
  TPoint Pt;
  GetCursorPos(&Pt);
  Post(Target, Msg, WPARAM(Key), LPARAM(L), Pt);
}

}  // namespace

void InjectKeyDown(int Key) { KeyEvent(Key, true); }
void InjectKeyUp(int Key) { KeyEvent(Key, false); }

void InjectKeyStroke(int Key, bool Shift, bool Ctrl, bool Alt) {
  if (Shift) KeyEvent(VK_SHIFT, true);
  if (Ctrl) KeyEvent(VK_CONTROL, true);
  if (Alt) KeyEvent(VK_MENU, true);
  KeyEvent(Key, true);
  KeyEvent(Key, false);
  // Modifiers go up in the reverse order of their presses, after the key itself.
  if (Alt) KeyEvent(VK_MENU, false);
  if (Ctrl) KeyEvent(VK_CONTROL, false);
  if (Shift) KeyEvent(VK_SHIFT, false);
}

namespace {

// The key and shift state that types an ASCII character on the US layout.
bool KeyForChar(char32_t C, int& Key, bool& Shift) {
  Shift = false;
  if (C >= 'a' && C <= 'z') {
    // Letter keys have the codes of the capitals: 'a' (97) gives 65.
    Key = int(C - 32);
    return true;
  }
  if (C >= 'A' && C <= 'Z') {
    Key = int(C);
    Shift = true;
    return true;
  }
  if (C >= '0' && C <= '9') {
    Key = int(C);
    return true;
  }
  // The position in the string is the digit: '!' at 1 is Shift+1, '(' at 9 is Shift+9.
  static constexpr std::u32string_view Shifted = U")!@#$%^&*(";
  if (auto P = Shifted.find(C); P != Shifted.npos) {
    Key = int('0' + P);
    Shift = true;
    return true;
  }
  struct TPair {
    int Key;
    char32_t Plain, Shifted;
  };
  static constexpr TPair cKeys[] = {{VK_SPACE, ' ', 0},       {VK_RETURN, '\r', 0},      {VK_TAB, '\t', 0},
                                    {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
                                    {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                                    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
                                    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'}};
  for (const TPair& P : cKeys) {
    if (P.Plain == C) {
      Key = P.Key;
      return true;
    }
    // A Shifted of 0 means the key has no such character, so it must not match a character 0.
    if (P.Shifted && P.Shifted == C) {
      Key = P.Key;
      Shift = true;
      return true;
    }
  }
  if (C == '\n') {
    Key = VK_RETURN;
    return true;
  }
  return false;
}

}  // namespace

void InjectText(std::string_view Text) {
  for (char32_t C : CodePoints(Text)) {
    int Key;
    bool Shift;
    // Shift is pressed and released anew for each character that needs it.
    if (KeyForChar(C, Key, Shift)) InjectKeyStroke(Key, Shift);
    else InjectChar(C);
  }
}

void InjectChar(char32_t C) {
  bool NoFocus;
  HWND Target = KeyTarget(NoFocus);
  TPoint Pt;
  GetCursorPos(&Pt);
  // The key state stays untouched; the 1 is the repeat count.
  if (Target && TakesInput(Target)) Post(Target, WM_CHAR, WPARAM(C), 1, Pt);
}

namespace {

TPoint OnScreen(HWND Wnd, TPoint Client) {
  ClientToScreen(Wnd, &Client);
  return Client;
}

}  // namespace

void InjectMouseMove(HWND Wnd, TPoint Client) { InjectMouseMove(OnScreen(Wnd, Client)); }
void InjectMouseDown(TMouseButton B, HWND Wnd, TPoint Client) { InjectMouseDown(B, OnScreen(Wnd, Client)); }
void InjectMouseUp(TMouseButton B, HWND Wnd, TPoint Client) { InjectMouseUp(B, OnScreen(Wnd, Client)); }
void InjectClick(TMouseButton B, HWND Wnd, TPoint Client) { InjectClick(B, OnScreen(Wnd, Client)); }
void InjectWheel(int Delta, HWND Wnd, TPoint Client) { InjectWheel(Delta, OnScreen(Wnd, Client)); }

void ResetInput() {
  {
    std::lock_guard<std::mutex> G(gInputLock);
    // Without this a press soon after the reset could still count as a double click.
    gLast = {};
  }
  for (int K = 0; K < 256; ++K) SetAsyncKeyState(K, false);
  Byte None[256] = {};
  SetKeyboardState(None);
}

}  // namespace qw
