// Focus, activation and capture; keyboard state and translation; the cursor and the caret.
#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/Screen.h"
#include "platform/UiClock.h"
#include "platform/WindowSystem.h"

namespace qw {

using namespace ws;

namespace {

// Guards gAsyncKeys, which is shared by the whole process; the KeyState in each thread queue is
// separate and follows messages instead.
std::mutex gAsyncLock;
Byte gAsyncKeys[256] = {};

// Activation, focus, capture and caret creation refuse a window that fails this test, and so does
// a handle FindWnd cannot resolve.
bool OwnWindow(HWND Wnd) {
  TWnd* W = FindWnd(Wnd);
  return W && W->ThreadId == UiThreadId();
}

}  // namespace

// ---- Activation

HWND GetActiveWindow() { return MyQueue().Active; }
HWND GetForegroundWindow() { return MyQueue().Active; }

// Tells the old window it is losing activation while Q.Active still names it, then switches the
// field, reorders the windows and tells the new one. Returns the previously active window; 0 means
// either a refusal or that none was active.
HWND SetActiveWindow(HWND Wnd) {
  TThreadQueue& Q = MyQueue();
  if (Wnd) {
    Wnd = TopLevelOf(Wnd);
    if (!OwnWindow(Wnd)) return 0;
  }
  HWND Old = Q.Active;
  if (Old == Wnd) return Old;
  if (Old && IsWindow(Old)) {
    SendMessage(Old, WM_NCACTIVATE, 0, LPARAM(Wnd));
    SendMessage(Old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(Old) ? 1 : 0), LPARAM(Wnd));
  }
  // WM_ACTIVATEAPP marks only the change from no active window to one; switching between two
  // windows skips it.
  if (!Old) {
    // The application becomes active.
    for (HWND H : ThreadTopLevels(Q.ThreadId)) SendMessage(H, WM_ACTIVATEAPP, 1, 0);
  }
  Q.Active = Wnd;
  if (Wnd) {
    if (TWnd* W = FindWnd(Wnd)) {
      // Held for the reordering alone and released before the messages below, so this function
      // does not hold it while their handlers run.
      std::lock_guard<std::recursive_mutex> G(WindowLock());
      auto& L = TopLevels();
      L.erase(std::remove(L.begin(), L.end(), Wnd), L.end());
      auto It = L.begin();
      // An ordinary window goes behind the leading topmost ones: with T1, T2, A, B, activating B
      // gives T1, T2, B, A. A topmost window goes to the very front.
      if (!(W->ExStyle & WS_EX_TOPMOST))
        while (It != L.end()) {
          TWnd* O = FindWnd(*It);
          if (!O || !(O->ExStyle & WS_EX_TOPMOST)) break;
          ++It;
        }
      L.insert(It, Wnd);
    }
    SendMessage(Wnd, WM_NCACTIVATE, 1, LPARAM(Old));
    SendMessage(Wnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(Wnd) ? 1 : 0), LPARAM(Old));
  } else {
    // Without an active window nothing keeps the focus. SetFocus(0) skips its activation step, so
    // this does not call back into SetActiveWindow.
    if (Q.Focus) SetFocus(0);
    for (HWND H : ThreadTopLevels(Q.ThreadId)) SendMessage(H, WM_ACTIVATEAPP, 0, 0);
  }
  return Old;
}

BOOL SetForegroundWindow(HWND Wnd) {
  if (!OwnWindow(Wnd)) return 0;
  SetActiveWindow(Wnd);
  return 1;
}

// ---- Focus

HWND GetFocus() { return MyQueue().Focus; }

// Focusing a control in another top-level window activates that window first, so the activation
// messages precede the focus messages. Returns the previous focus, or 0 on refusal.
HWND SetFocus(HWND Wnd) {
  TThreadQueue& Q = MyQueue();
  if (Wnd && !OwnWindow(Wnd)) return 0;
  HWND Old = Q.Focus;
  if (Wnd == Old) return Old;
  if (Wnd) {
    HWND Top = TopLevelOf(Wnd);
    if (Q.Active != Top) {
      SetActiveWindow(Top);
      if (Q.Focus == Wnd) return Old;  // activation moved the focus there already
      // Handlers run during activation may have moved the focus, so the window that is to get
      // WM_KILLFOCUS is read again.
      Old = Q.Focus;
    }
  }
  if (Old && IsWindow(Old)) SendMessage(Old, WM_KILLFOCUS, WPARAM(Wnd), 0);
  // The WM_KILLFOCUS handler may have destroyed Wnd; this second test keeps a dead handle out of
  // Q.Focus.
  if (Wnd && !IsWindow(Wnd)) return 0;
  Q.Focus = Wnd;
  if (Wnd) SendMessage(Wnd, WM_SETFOCUS, WPARAM(Old), 0);
  return Old;
}

// ---- Capture

HWND GetCapture() { return MyQueue().Capture; }

HWND SetCapture(HWND Wnd) {
  TThreadQueue& Q = MyQueue();
  if (Wnd && !OwnWindow(Wnd)) return 0;
  HWND Old = Q.Capture;
  if (Old == Wnd) return Old;
  // Set before the message, so a WM_CAPTURECHANGED handler that calls GetCapture already sees the
  // new window.
  Q.Capture = Wnd;
  if (Old && IsWindow(Old)) SendMessage(Old, WM_CAPTURECHANGED, 0, LPARAM(Wnd));
  return Old;
}

BOOL ReleaseCapture() {
  TThreadQueue& Q = MyQueue();
  HWND Old = Q.Capture;
  // Cleared first, so a handler that calls ReleaseCapture again finds no capture and sends no
  // second message.
  Q.Capture = 0;
  if (Old && IsWindow(Old)) SendMessage(Old, WM_CAPTURECHANGED, 0, 0);
  return 1;
}

namespace {

// The one caret of the process, with its own lock since it is not part of a thread queue. It shows
// when Wnd is set and Hidden is 0.
struct TCaret {
  std::mutex Lock;
  HWND Wnd = 0;
  TPoint Pos;
  TSize Size;
  int Hidden = 1;  // made hidden: one ShowCaret shows it
};

TCaret& Caret() {
  static TCaret C;
  return C;
}

}  // namespace

// Moves focus, capture and caret away from Wnd and its descendants with the usual notifications.
// It relies on IsChild and Parent, so the window tree must still be intact.
void PrepareDestroy(HWND Wnd) {
  TThreadQueue& Q = MyQueue();
  if (Q.Focus && (Q.Focus == Wnd || IsChild(Wnd, Q.Focus))) {
    TWnd* W = FindWnd(Wnd);
    SetFocus(W && W->Parent ? W->Parent : 0);
  }
  if (Q.Capture && (Q.Capture == Wnd || IsChild(Wnd, Q.Capture))) ReleaseCapture();
  HWND CaretWnd;
  {
    // Only the handle is read under the lock: DestroyCaret takes the same mutex, which is not
    // recursive.
    std::lock_guard<std::mutex> G(Caret().Lock);
    CaretWnd = Caret().Wnd;
  }
  if (CaretWnd && (CaretWnd == Wnd || IsChild(Wnd, CaretWnd))) DestroyCaret();
}

// Drops the queue's references to Wnd without sending messages. Unlike PrepareDestroy it also
// clears Active, and it compares Wnd alone, not its children.
void WindowGoingAway(HWND Wnd) {
  TThreadQueue& Q = MyQueue();
  if (Q.Focus == Wnd) Q.Focus = 0;
  if (Q.Capture == Wnd) Q.Capture = 0;
  if (Q.Active == Wnd) Q.Active = 0;
}

// ---- Keyboard state

void SetAsyncKeyState(int Key, bool Down) {
  std::lock_guard<std::mutex> G(gAsyncLock);
  Byte& S = gAsyncKeys[Key & 0xFF];
  // Bit 0 flips only when the key goes from up to down, so auto-repeat leaves it alone. Starting
  // at 0x00, press, release, press, release gives 0x81, 0x01, 0x80, 0x00.
  if (Down && !(S & 0x80)) S ^= 1;
  S = Byte(Down ? (S | 0x80) : (S & ~0x80));
}

SmallInt GetAsyncKeyState(int Key) {
  std::lock_guard<std::mutex> G(gAsyncLock);
  return (gAsyncKeys[Key & 0xFF] & 0x80) ? SmallInt(0x8000) : 0;
}

void CancelAltAlone() { MyQueue().AltAlone = false; }

SmallInt GetKeyState(int Key) {
  Byte S = MyQueue().KeyState[Key & 0xFF];
  // A down and toggled key, 0x81, becomes 0xFF81: negative when down, with the toggle in bit 0.
  return SmallInt(((S & 0x80) ? 0xFF80 : 0) | (S & 1));
}

BOOL GetKeyboardState(Byte* State) {
  if (!State) return 0;
  std::copy_n(MyQueue().KeyState, 256, State);
  return 1;
}

BOOL SetKeyboardState(const Byte* State) {
  if (!State) return 0;
  std::copy_n(State, 256, MyQueue().KeyState);
  return 1;
}

// Brings the thread's key state up to a given message. TranslateMessage reads this state, so a
// Shift press must pass through here before the letter it modifies is translated.
void UpdateKeyStateFromMessage(TThreadQueue& Q, const MSG& M) {
  auto Set = [&](int Key, bool Down) {
    Byte& S = Q.KeyState[Key & 0xFF];
    if (Down && !(S & 0x80)) S ^= 1;
    S = Byte(Down ? (S | 0x80) : (S & ~0x80));
  };
  switch (M.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Alt pressed alone (its repeats included) may end up opening the menu bar.
      if (IsAltKey(M.wParam)) Q.AltAlone = Q.AltAlone || !(Q.KeyState[M.wParam & 0xFF] & 0x80);
      else Q.AltAlone = false;
      // Comes after the AltAlone test, which needs to know whether Alt was up before this message.
      // A repeat finds the bit set and keeps the earlier answer.
      Set(int(M.wParam), true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP: Set(int(M.wParam), false); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
      Q.AltAlone = false;
      Set(VK_LBUTTON, true);
      break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: Set(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
      Q.AltAlone = false;
      Set(VK_RBUTTON, true);
      break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: Set(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      Q.AltAlone = false;
      Set(VK_MBUTTON, true);
      break;
    case WM_MBUTTONUP: Set(VK_MBUTTON, false); break;
    default: break;
  }
}

// Gives the US-layout character of a virtual key, or 0 for none. State must hold 256 bytes and not
// be null. Ctrl is settled before the plain tables, so Ctrl with a digit gives 0 and not the
// digit.
WideChar KeyChar(UINT Key, const Byte* State) {
  bool Shift = State[VK_SHIFT] & 0x80, Ctrl = State[VK_CONTROL] & 0x80, Alt = State[VK_MENU] & 0x80;
  bool Caps = State[VK_CAPITAL] & 1;
  if (Ctrl && Alt) return 0;
  if (Ctrl) {
    // Ctrl+C gives 'C' - 'A' + 1, which is 3.
    if (Key >= 'A' && Key <= 'Z') return WideChar(Key - 'A' + 1);
    switch (Key) {
      case VK_OEM_4: return 27;
      case VK_OEM_5: return 28;
      case VK_OEM_6: return 29;
      case VK_RETURN: return 10;
      case VK_BACK: return 127;
      case VK_SPACE: return ' ';
      default: return 0;
    }
  }
  // Shift and Caps Lock cancel each other: with both on, key 65 gives 97, 'a'.
  if (Key >= 'A' && Key <= 'Z') return WideChar(Shift != Caps ? Key : Key + 32);
  // The string is indexed by digit and so begins with the character for 0; Shift+2 picks '@'.
  if (Key >= '0' && Key <= '9') return Shift ? WideChar(u")!@#$%^&*("[Key - '0']) : WideChar(Key);
  if (Key >= UINT(VK_NUMPAD0) && Key <= UINT(VK_NUMPAD0) + 9) return WideChar('0' + Key - VK_NUMPAD0);
  struct TPair {
    UINT Key;
    char Plain, Shifted;
  };
  static constexpr TPair cKeys[] = {{VK_SPACE, ' ', ' '},      {VK_RETURN, '\r', '\r'},  {VK_TAB, '\t', '\t'},
                                    {VK_BACK, 8, 8},           {VK_ESCAPE, 27, 27},      {VK_OEM_1, ';', ':'},
                                    {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
                                    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},
                                    {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},
                                    {VK_OEM_7, '\'', '"'},     {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},
                                    {VK_SUBTRACT, '-', '-'},   {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'}};
  // Caps Lock has no effect on these keys.
  for (const TPair& P : cKeys)
    if (P.Key == Key) return WideChar(Shift ? P.Shifted : P.Plain);
  return 0;
}

// Answers 1 for a key-down message even when the key has no character; other messages and null
// give 0.
BOOL TranslateMessage(const MSG* Msg) {
  if (!Msg || (Msg->message != WM_KEYDOWN && Msg->message != WM_SYSKEYDOWN)) return 0;
  TThreadQueue& Q = MyQueue();
  WideChar C = KeyChar(UINT(Msg->wParam), Q.KeyState);
  if (!C) return 1;
  // The copy keeps the key message's window and lParam, so the character goes to the same window.
  MSG Char = *Msg;
  Char.message = Msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  Char.wParam = C;
  {
    // The character comes next, before anything queued after the key.
    std::lock_guard<std::mutex> G(Q.Lock);
    Q.Posted.push_front(Char);
    ++Q.WakeCount;
  }
  Q.Cond.notify_all();
  return 1;
}

UINT MapVirtualKey(UINT Code, UINT MapType) {
  static constexpr char cRowQ[] = "QWERTYUIOP", cRowA[] = "ASDFGHJKL", cRowZ[] = "ZXCVBNM";
  if (MapType == 2) {  // to the unshifted character
    Byte None[256] = {};
    WideChar C = KeyChar(Code, None);
    // KeyChar with nothing pressed gives lower-case letters, while this map type answers with
    // capitals: 97 - 32 is 65.
    return C >= 'a' && C <= 'z' ? C - 32 : C;
  }
  if (MapType != 0) return 0;
  // Scan codes of the US keyboard for the keys tests type.
  for (int I = 0; cRowQ[I]; ++I)
    if (Code == UINT(cRowQ[I])) return 0x10 + I;
  // Codes run on along a row: 'D' is at index 2, so it gives 0x1E + 2, or 0x20.
  for (int I = 0; cRowA[I]; ++I)
    if (Code == UINT(cRowA[I])) return 0x1E + I;
  for (int I = 0; cRowZ[I]; ++I)
    if (Code == UINT(cRowZ[I])) return 0x2C + I;
  // '3' gives 0x02 + 2, or 0x04. '0' sits after '9' on the keyboard, so it has its own case below.
  if (Code >= '1' && Code <= '9') return 0x02 + Code - '1';
  switch (Code) {
    case '0': return 0x0B;
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: return 0x1D;
    case VK_SHIFT: return 0x2A;
    case VK_MENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_CAPITAL: return 0x3A;
    default: return Code >= VK_F1 && Code <= VK_F10 ? 0x3B + Code - VK_F1 : 0;
  }
}

// ---- Cursor

namespace {

std::mutex gCursorLock;
TPoint gCursorPos;
HCURSOR gCursor = IDC_ARROW;
int gCursorCount = 0;
std::atomic<UINT> gDoubleClickTime{500};

}  // namespace

BOOL GetCursorPos(TPoint* P) {
  if (!P) return 0;
  std::lock_guard<std::mutex> G(gCursorLock);
  *P = gCursorPos;
  return 1;
}

BOOL SetCursorPos(int X, int Y) {
  TRect V = VirtualScreenRect();
  std::lock_guard<std::mutex> G(gCursorLock);
  // Right and Bottom lie just outside the screen: with Left 0 and Right 1920 the largest X is
  // 1919.
  gCursorPos = {std::clamp(X, V.Left, V.Right - 1), std::clamp(Y, V.Top, V.Bottom - 1)};
  return 1;
}

HCURSOR SetCursor(HCURSOR Cursor) {
  std::lock_guard<std::mutex> G(gCursorLock);
  return std::exchange(gCursor, Cursor);
}

HCURSOR GetCursor() {
  std::lock_guard<std::mutex> G(gCursorLock);
  return gCursor;
}

// The predefined cursor names serve as handles themselves; a name outside their range gives 0.
HCURSOR LoadCursor(HINSTANCE, HCURSOR Name) { return Name >= IDC_ARROW && Name <= IDC_HELP ? Name : 0; }

int ShowCursor(BOOL Show) {
  std::lock_guard<std::mutex> G(gCursorLock);
  return Show ? ++gCursorCount : --gCursorCount;
}

UINT GetDoubleClickTime() { return gDoubleClickTime; }
BOOL SetDoubleClickTime(UINT Ms) {
  // Zero restores the default of 500.
  gDoubleClickTime = Ms ? Ms : 500;
  return 1;
}

// ---- Caret

BOOL CreateCaret(HWND Wnd, HBITMAP Bitmap, int Width, int Height) {
  if (!OwnWindow(Wnd)) return 0;
  // On Windows 0 and 1 ask for a solid and a gray caret and are not bitmaps. A real bitmap's size
  // replaces Width and Height.
  if (Bitmap > 1) {
    BITMAP B;
    if (GetObject(Bitmap, sizeof B, &B)) {
      Width = B.bmWidth;
      Height = B.bmHeight;
    }
  }
  TCaret& C = Caret();
  std::lock_guard<std::mutex> G(C.Lock);
  // Takes over from an existing caret without a DestroyCaret call; position and hide count start
  // afresh.
  C.Wnd = Wnd;
  C.Pos = {};
  C.Size = {Width ? Width : GetSystemMetrics(SM_CXBORDER), Height ? Height : GetSystemMetrics(SM_CYBORDER)};
  C.Hidden = 1;
  return 1;
}

BOOL DestroyCaret() {
  TCaret& C = Caret();
  std::lock_guard<std::mutex> G(C.Lock);
  if (!C.Wnd) return 0;
  C.Wnd = 0;
  C.Hidden = 1;
  return 1;
}

BOOL SetCaretPos(int X, int Y) {
  TCaret& C = Caret();
  std::lock_guard<std::mutex> G(C.Lock);
  if (!C.Wnd) return 0;
  C.Pos = {X, Y};
  return 1;
}

BOOL GetCaretPos(TPoint* P) {
  TCaret& C = Caret();
  std::lock_guard<std::mutex> G(C.Lock);
  if (!P || !C.Wnd) return 0;
  *P = C.Pos;
  return 1;
}

BOOL ShowCaret(HWND Wnd) {
  TCaret& C = Caret();
  std::lock_guard<std::mutex> G(C.Lock);
  // Wnd 0 accepts whichever window owns the caret. Hides add up: after two HideCaret calls on a
  // visible caret, two ShowCaret calls are needed, and a third fails.
  if (!C.Wnd || (Wnd && Wnd != C.Wnd) || C.Hidden == 0) return 0;
  --C.Hidden;
  return 1;
}

BOOL HideCaret(HWND Wnd) {
  TCaret& C = Caret();
  std::lock_guard<std::mutex> G(C.Lock);
  if (!C.Wnd || (Wnd && Wnd != C.Wnd)) return 0;
  ++C.Hidden;
  return 1;
}

UINT GetCaretBlinkTime() { return 530; }

TCaretInfo GetCaretInfo() {
  TCaret& C = Caret();
  std::lock_guard<std::mutex> G(C.Lock);
  // Filled under one lock, so owner, rectangle and visibility belong to the same moment.
  return {C.Wnd, Bounds(C.Pos.X, C.Pos.Y, C.Size.cx, C.Size.cy), C.Wnd && C.Hidden == 0};
}

}  // namespace qw
