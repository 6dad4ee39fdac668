// The window system's tables: window classes, windows, per-thread queues and hooks. Private to
// src/platform/ (the menu loop reads the queue's Alt state too). The records live in qw::ws, apart
// from the public names of the libraries above (the class library has a TTimer of its own).
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/GdiObjects.h"
#include "platform/Region.h"
#include "platform/Window.h"

namespace qw::ws {

struct TThreadQueue;

struct TWndClass {
  std::string Name;
  ATOM Atom = 0;
  UINT Style = 0;
  WNDPROC Proc = nullptr;
  int ClsExtra = 0, WndExtra = 0;
  HINSTANCE Instance = nullptr;
  HICON Icon = 0, IconSm = 0;
  HCURSOR Cursor = 0;
  HBRUSH Background = 0;
};

struct TWnd {
  HWND Handle = 0;
  std::shared_ptr<TWndClass> Class;
  WNDPROC Proc = nullptr;
  DWORD Style = 0, ExStyle = 0;
  HWND Parent = 0;             // child windows
  HWND Owner = 0;              // top-level windows
  std::vector<HWND> Children;  // front to back
  TRect Rect;                  // in the parent's client coordinates (top-level: screen)
  TRect Client;                // relative to the window's top-left corner
  TRect Restore;               // bounds before minimising or maximising
  AnsiString Text;
  NativeInt UserData = 0, Id = 0;
  HINSTANCE Instance = nullptr;
  std::map<std::string, HANDLE> Props;
  std::vector<Byte> Extra;
  Cardinal ThreadId = 0;
  TRegion Invalid;  // client coordinates
  bool EraseNeeded = false, FrameNeeded = false, InternalPaint = false;
  bool Redraw = true;
  bool Destroying = false;
  bool InPaint = false;
  std::shared_ptr<TPixelSurface> Surface;  // top-level windows
  std::optional<TRegion> Shape;            // SetWindowRgn, in window coordinates
  HDC OwnDC = 0;
  // Double-click detection.
  UINT LastDown = 0;
};

struct TSentMessage {
  HWND Wnd;
  UINT Msg;
  WPARAM W;
  LPARAM L;
  LRESULT Result = 0;
  bool Done = false;
  bool NoReply = false;  // SendNotifyMessage, or the sender stopped waiting (sender's lock)
  std::shared_ptr<TThreadQueue> Sender;
};
using TSentRef = std::shared_ptr<TSentMessage>;

struct TTimer {
  HWND Wnd;
  NativeUInt Id;
  UINT Elapse;
  Int64 Due;
  TIMERPROC Proc;
};

/// A thread's message queue and input state.
struct TThreadQueue {
  Cardinal ThreadId = 0;
  std::mutex Lock;
  std::condition_variable Cond;
  std::deque<MSG> Posted;
  std::deque<TSentRef> Sent;
  bool QuitPosted = false;
  int QuitCode = 0;
  std::vector<TTimer> Timers;
  NativeUInt NextTimerId = 1;
  HWND Focus = 0, Active = 0, Capture = 0;
  Byte KeyState[256] = {};  // as of the last message taken from the queue
  bool AltAlone = false;    // Alt went down and no other key or button since
  MSG Last;
  std::vector<TSentRef> Handling;  // sent messages being handled, innermost last (null: replied)
  Int64 WakeCount = 0;
  bool Closed = false;  // the thread ended: nothing more is posted or sent to it
};

}  // namespace qw::ws

namespace qw {

/// The calling thread's queue (made on first use).
ws::TThreadQueue& MyQueue();
/// The queue of a thread, null when the thread has none. The caller shares its ownership, so it
/// stays valid while the thread ends; a queue whose thread ended refuses posts and sends.
std::shared_ptr<ws::TThreadQueue> QueueOf(Cardinal ThreadId);
/// Wakes a queue's waiters (something was posted, sent or became due).
void WakeQueue(ws::TThreadQueue& Q);
void WakeQueueOf(Cardinal ThreadId);
/// Posts a message into a thread's queue (input messages too); false once its thread ended.
bool PostToQueue(ws::TThreadQueue& Q, const MSG& M);
/// Whether mouse or keyboard messages wait in the queue.
bool InputWaiting(ws::TThreadQueue& Q);
/// Whether a mouse button's message (a press, a release, the wheel) waits in the queue.
bool ButtonWaiting(ws::TThreadQueue& Q);
/// The shared table of registered names (window messages and clipboard formats).
UINT RegisterAtomName(const char* Name);
bool AtomName(UINT Atom, std::string& Name);

/// The window table's lock: held only while the table or the tree is read or changed.
std::recursive_mutex& WindowLock();
ws::TWnd* FindWnd(HWND Wnd);
/// The thread of a window (read under the window lock), 0 when there is no such window.
Cardinal WindowThread(HWND Wnd);
/// Whether the window exists and it and every window it lies in are enabled: only then does
/// input reach it.
bool TakesInput(HWND Wnd);
/// Top-level windows, front to back.
std::vector<HWND>& TopLevels();
std::vector<HWND> ThreadTopLevels(Cardinal ThreadId);

/// Calls the window procedure with the thread's call hooks around it.
LRESULT CallProcWithHooks(HWND Wnd, UINT Msg, WPARAM W, LPARAM L, bool FromOtherThread = false);
/// Runs the hooks of a kind for the calling thread; answers the first hook's result.
LRESULT CallHooks(int IdHook, int Code, WPARAM W, LPARAM L);
bool HasHooks(int IdHook);

// Geometry helpers (screen coordinates).
TRect ScreenWindowRect(const ws::TWnd& W);
TPoint ScreenClientOrigin(const ws::TWnd& W);
HWND TopLevelOf(HWND Wnd);
bool IsVisibleTree(HWND Wnd);
/// The non-client insets a style gives (left, top, right, bottom as a rectangle of widths).
TRect FrameInsets(DWORD Style, DWORD ExStyle);

// Painting (Painting.cpp).
void InvalidateTree(HWND Wnd, const TRegion* ClientArea, bool Erase, bool Children, bool Frame);
bool NeedsPaint(const ws::TWnd& W);
/// A window of this thread that needs WM_PAINT and passes the filter, or 0.
HWND FindPaintWindow(HWND Filter);
void EnsureSurface(ws::TWnd& W);
void DrawNonClient(HWND Wnd, HDC DC);
void ForgetWindowPaint(HWND Wnd);

// Focus (Focus.cpp).
/// Moves focus and capture out of a window about to be destroyed, and its caret away.
void PrepareDestroy(HWND Wnd);
/// Forgets a destroyed window in the queue's focus, activation and capture.
void WindowGoingAway(HWND Wnd);
/// The key state every thread sees at once (GetAsyncKeyState), set by the input driver.
void SetAsyncKeyState(int Key, bool Down);
void UpdateKeyStateFromMessage(ws::TThreadQueue& Q, const MSG& M);
/// The character a key gives on the US layout with the key state, or 0 (TranslateMessage's).
WideChar KeyChar(UINT Key, const Byte* State);
inline bool IsAltKey(WPARAM Key) {
  return Key == WPARAM(VK_MENU) || Key == WPARAM(VK_LMENU) || Key == WPARAM(VK_RMENU);
}
void FreeThreadTimers(HWND Wnd);
/// Moves timers that are due into WM_TIMER for the filter; answers whether it made one.
bool TakeDueTimer(ws::TThreadQueue& Q, HWND Filter, UINT Min, UINT Max, bool Remove, MSG& Out);
Int64 NextTimerDue(ws::TThreadQueue& Q);

}  // namespace qw
