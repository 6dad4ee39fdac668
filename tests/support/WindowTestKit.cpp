/*
 * Logs chosen window messages in the order they arrive and cleans up after each window test. Top
 * and Child create windows whose class uses RecordingProc, which logs a message if it is watched
 * and then hands it to DefWindowProc. A test calls WatchMessages just before the action it
 * examines, then compares MessageLog. The watched set and the log are shared by the whole process,
 * so TearDown empties both.
 */
#include "WindowTestKit.h"

#include <map>
#include <set>

#include "platform/Messages.h"

namespace qw::test {

namespace {

std::set<UINT>& Watched() {
  static std::set<UINT> W;
  return W;
}

LRESULT RecordingProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  // Logging comes before the default handling, so messages that DefWindowProc sends in turn, such
  // as WM_SIZE out of WM_WINDOWPOSCHANGED, appear after their cause.
  if (Watched().count(Msg)) {
    char Class[64];
    GetClassName(Wnd, Class, sizeof Class);
    MessageLog().push_back(std::string(Class) + ":" + MessageName(Msg));
  }
  return DefWindowProc(Wnd, Msg, W, L);
}

}  // namespace

std::vector<std::string>& MessageLog() {
  static std::vector<std::string> Log;
  return Log;
}

void WatchMessages(std::initializer_list<UINT> Messages) {
  // Replaces the earlier set rather than adding to it.
  Watched() = Messages;
  MessageLog().clear();
}

// Style counts only at the first registration of a name: after RecordingClass("A", CS_DBLCLKS),
// Top("A") still gets a class with CS_DBLCLKS, because its own registration with style 0 fails.
const char* RecordingClass(const char* Name, UINT Style) {
  WNDCLASSEX C;
  C.style = Style;
  C.lpfnWndProc = RecordingProc;
  C.lpszClassName = Name;
  // Win32 takes a system colour index plus one as a background brush, which keeps index 0 apart
  // from no brush.
  C.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  RegisterClassEx(C);  // a second registration fails harmlessly
  return Name;
}

std::string MessageName(UINT Msg) {
  static const std::map<UINT, const char*> Names = {
      {WM_NCCREATE, "NCCREATE"},
      {WM_NCCALCSIZE, "NCCALCSIZE"},
      {WM_CREATE, "CREATE"},
      {WM_SIZE, "SIZE"},
      {WM_MOVE, "MOVE"},
      {WM_SHOWWINDOW, "SHOWWINDOW"},
      {WM_WINDOWPOSCHANGING, "WINDOWPOSCHANGING"},
      {WM_WINDOWPOSCHANGED, "WINDOWPOSCHANGED"},
      {WM_DESTROY, "DESTROY"},
      {WM_NCDESTROY, "NCDESTROY"},
      {WM_PARENTNOTIFY, "PARENTNOTIFY"},
      {WM_SETFOCUS, "SETFOCUS"},
      {WM_KILLFOCUS, "KILLFOCUS"},
      {WM_ACTIVATE, "ACTIVATE"},
      {WM_ACTIVATEAPP, "ACTIVATEAPP"},
      {WM_NCACTIVATE, "NCACTIVATE"},
      {WM_GETMINMAXINFO, "GETMINMAXINFO"},
      {WM_PAINT, "PAINT"},
      {WM_ERASEBKGND, "ERASEBKGND"},
      {WM_NCPAINT, "NCPAINT"},
      {WM_CAPTURECHANGED, "CAPTURECHANGED"},
      {WM_CANCELMODE, "CANCELMODE"},
      {WM_ENABLE, "ENABLE"},
      {WM_STYLECHANGING, "STYLECHANGING"},
      {WM_STYLECHANGED, "STYLECHANGED"},
      {WM_TIMER, "TIMER"},
      {WM_MOUSEMOVE, "MOUSEMOVE"},
      {WM_LBUTTONDOWN, "LBUTTONDOWN"},
      {WM_LBUTTONUP, "LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "LBUTTONDBLCLK"},
      {WM_SETCURSOR, "SETCURSOR"},
      {WM_MOUSEACTIVATE, "MOUSEACTIVATE"},
      {WM_KEYDOWN, "KEYDOWN"},
      {WM_KEYUP, "KEYUP"},
      {WM_CHAR, "CHAR"},
      {WM_MOUSEWHEEL, "MOUSEWHEEL"},
  };
  auto It = Names.find(Msg);
  return It == Names.end() ? "0x" + std::to_string(Msg) : It->second;
}

void PumpMessages() {
  MSG M;
  // Messages posted by the handlers are taken in the same call; the loop ends once the queue is
  // empty.
  while (PeekMessage(&M, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&M);
    DispatchMessage(&M);
  }
}

}  // namespace qw::test

#include "base/Threads.h"
#include "platform/Input.h"

namespace qw::test {

void WindowTest::TearDown() {
  // Destroying a top-level window destroys its children too; returning 1 keeps the enumeration
  // going.
  EnumThreadWindows(GetCurrentThreadId(), [](HWND H) {
    DestroyWindow(H);
    return BOOL(1);
  });
  ReleaseCapture();
  SetFocus(0);
  ResetInput();
  // The log and the watched set are cleared after this, since destroying windows and pumping can
  // still add lines.
  PumpMessages();
  MessageLog().clear();
  Watched().clear();
}

HWND WindowTest::Top(const char* Class, TRect R, DWORD Style) {
  return CreateWindowEx(0, RecordingClass(Class), Class, Style, R.Left, R.Top, R.Width(), R.Height(), 0, 0, 0, nullptr);
}

HWND WindowTest::Child(HWND Parent, const char* Class, TRect R, DWORD Style, int Id) {
  // For a child window the menu argument carries the control's identifier.
  return CreateWindowEx(0, RecordingClass(Class), Class, WS_CHILD | Style, R.Left, R.Top, R.Width(), R.Height(), Parent,
                        HMENU(Id), 0, nullptr);
}

}  // namespace qw::test
