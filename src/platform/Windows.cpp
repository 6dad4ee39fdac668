// Window classes and windows: creation and destruction, attributes, the tree, geometry, z-order
// and hit testing.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/UiClock.h"
#include "platform/WindowSystem.h"

namespace qw {

using namespace ws;

namespace {

// Keeps the process-wide tables of window classes and windows and builds the window calls on them:
// creation, destruction, z-order, geometry, attributes and hit testing. Windows name their parent,
// owner and children by handle, so each step along the tree is a lookup through FindWnd that can
// fail once a window is gone. One recursive lock guards the tables; it is recursive because code
// that holds it calls helpers that take it again. Most changes also send messages, and a handler
// may destroy the very window being worked on, so handles are looked up again after sends.
// SetWindowPos is the centre for moving, sizing, showing and hiding; ShowWindow, MoveWindow and
// BringWindowToTop end there.
struct TWindowTable {
  std::recursive_mutex Lock;
  std::unordered_map<HWND, std::unique_ptr<TWnd>> Windows;
  std::vector<HWND> TopLevels;  // front to back
  // By upper-case name and module: a class belongs to the module that registers it, so two
  // copies of a class library in one process (the host's and a loaded module's) keep theirs apart.
  std::map<std::pair<std::string, const void*>, std::shared_ptr<TWndClass>> Classes;
  HWND Next = 0x00010004;  // handles only grow: a stale one never names a new window
  ATOM NextAtom = 0xC000;
};

// The first call makes the table; C++ has concurrent first calls wait for that one construction.
TWindowTable& Table() {
  static TWindowTable* T = new TWindowTable;  // windows may outlive static destruction
  return *T;
}

// Makes names case-insensitive: "Button" and "BUTTON" give the same key, and null gives the empty
// one. Property names go through it as well as class names.
std::string ClassKey(const char* Name) {
  std::string K = Name ? Name : "";
  // The cast to Byte matters: std::toupper is undefined for negative values, which a signed char
  // yields for bytes above 127.
  for (char& C : K) C = char(std::toupper(Byte(C)));
  return K;
}

// The module a class belongs to: the instance given, else the module whose code calls (where it
// is loaded). The loader's table of objects answers at once; dladdr would scan the module's
// symbols for the nearest one.
const void* ClassModule(HINSTANCE Instance, const void* Caller) {
  // The result is only compared as part of a key. A class registered with an instance is therefore
  // found without one only if that instance equals the start of the calling module's mapping.
  if (Instance) return Instance;
  dl_find_object Found;
  // _dl_find_object answers 0 on success. An address in no loaded object gives null, which still
  // works as a key.
  return _dl_find_object(const_cast<void*>(Caller), &Found) == 0 ? Found.dlfo_map_start : nullptr;
}

// Gives the return address of the function it is written in, so it must stand directly in the
// public entry point. Those functions are marked noinline, because once inlined they would report
// their caller's caller and so perhaps another module.
#define QW_CALLER __builtin_return_address(0)

// Answers the live list that holds the window, front to back: the parent's children, or the
// top-level windows when there is no parent or it is no longer found. Hold the window lock for as
// long as the reference is used.
std::vector<HWND>& SiblingList(TWnd& W) {
  if (W.Parent)
    if (TWnd* P = FindWnd(W.Parent)) return P->Children;
  return Table().TopLevels;
}

// Finds the list through W.Parent, so it must run before Parent is changed; afterwards it would
// search the new parent's list and leave a stale entry in the old one.
void Unlink(TWnd& W) {
  auto& L = SiblingList(W);
  L.erase(std::remove(L.begin(), L.end(), W.Handle), L.end());
}

// Moves the window within its sibling list. It is removed first, so linking it again never leaves
// it there twice.
void LinkAt(TWnd& W, HWND After) {
  auto& L = SiblingList(W);
  L.erase(std::remove(L.begin(), L.end(), W.Handle), L.end());
  if (After == HWND_TOP || After == HWND_TOPMOST || After == HWND_NOTOPMOST) {
    // Top-most windows stay in front of the others.
    auto It = L.begin();
    // Only an ordinary top-level window stops behind the top-most ones; children and top-most
    // windows go to the very front. With the list A (top-most), B, C, bringing C to the top gives
    // A, C, B.
    if (!W.Parent && !(W.ExStyle & WS_EX_TOPMOST))
      while (It != L.end()) {
        TWnd* O = FindWnd(*It);
        if (!O || !(O->ExStyle & WS_EX_TOPMOST)) break;
        ++It;
      }
    L.insert(It, W.Handle);
  } else if (After == HWND_BOTTOM) {
    L.push_back(W.Handle);
  } else {
    auto It = std::find(L.begin(), L.end(), After);
    // Puts the window directly behind After: with A, B, C, placing C after A gives A, C, B. When
    // After is not in this list, for example because it has another parent or is the window
    // itself, the window goes to the back.
    L.insert(It == L.end() ? L.end() : It + 1, W.Handle);
  }
}

// The client rectangle for the window rectangle, by WM_NCCALCSIZE: with a bare rectangle while
// the window is made, with the old and new positions when it changes.
void RecalcClient(TWnd& W, const TRect* OldRect = nullptr, WINDOWPOS* Pos = nullptr) {
  // The handle is kept because a WM_NCCALCSIZE handler may destroy the window, which would leave W
  // dangling.
  HWND H = W.Handle;
  TRect R = W.Rect, OldClient = W.Client;
  if (OldRect) {
    NCCALCSIZE_PARAMS P;
    // The handler gets the new window rectangle, the old one and the old client rectangle, all in
    // the parent's coordinates. Client is stored relative to the window, so it is shifted by the
    // old corner first. The handler leaves the new client rectangle in the first slot.
    P.rgrc[0] = W.Rect;
    P.rgrc[1] = *OldRect;
    P.rgrc[2] = OldClient.Translated(OldRect->Left, OldRect->Top);
    P.lppos = Pos;
    SendMessage(H, WM_NCCALCSIZE, 1, LPARAM(&P));
    R = P.rgrc[0];
  } else {
    SendMessage(H, WM_NCCALCSIZE, 0, LPARAM(&R));
  }
  TWnd* Now = FindWnd(H);
  if (!Now) return;
  // A frame larger than the window would give a negative width or height; the client area is cut
  // to empty instead.
  if (R.Right < R.Left) R.Right = R.Left;
  if (R.Bottom < R.Top) R.Bottom = R.Top;
  // Back to window-relative: for a window at (100, 50) and an answer starting at (104, 74), the
  // client area starts at (4, 24).
  Now->Client = R.Translated(-Now->Rect.Left, -Now->Rect.Top);
}

}  // namespace

std::recursive_mutex& WindowLock() { return Table().Lock; }

// The lock covers only the lookup, not the use of the result. The record stays at its address
// while the table grows, since the map holds it by pointer, but it dies with its window. Hold
// WindowLock around the lookup and the use when the window may belong to another thread.
TWnd* FindWnd(HWND Wnd) {
  TWindowTable& T = Table();
  std::lock_guard<std::recursive_mutex> G(T.Lock);
  auto It = T.Windows.find(Wnd);
  return It == T.Windows.end() ? nullptr : It->second.get();
}

Cardinal WindowThread(HWND Wnd) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  TWnd* W = FindWnd(Wnd);
  return W ? W->ThreadId : 0;
}

// This is the live list, to be used under WindowLock. Loops that call handlers or callbacks need a
// copy, as ThreadTopLevels gives, because those may create or destroy windows.
std::vector<HWND>& TopLevels() { return Table().TopLevels; }

std::vector<HWND> ThreadTopLevels(Cardinal ThreadId) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  std::vector<HWND> Out;
  for (HWND H : Table().TopLevels)
    if (TWnd* W = FindWnd(H); W && W->ThreadId == ThreadId) Out.push_back(H);
  return Out;
}

TRect FrameInsets(DWORD Style, DWORD ExStyle) {
  TRect I;
  int F = 0;
  // Only one border counts, the first that matches: sizing frame, dialog frame, then plain border.
  // The client or static edge is added on top of it.
  if (Style & WS_THICKFRAME) F = GetSystemMetrics(SM_CXFRAME);
  else if ((Style & WS_DLGFRAME) || (ExStyle & WS_EX_DLGMODALFRAME)) F = GetSystemMetrics(SM_CXDLGFRAME);
  else if (Style & WS_BORDER) F = GetSystemMetrics(SM_CXBORDER);
  if (ExStyle & WS_EX_CLIENTEDGE) F += GetSystemMetrics(SM_CXEDGE);
  else if (ExStyle & WS_EX_STATICEDGE) F += 1;
  I = {F, F, F, F};
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain
  // nonzero test would give every bordered window a caption.
  if ((Style & WS_CAPTION) == WS_CAPTION)
    I.Top += GetSystemMetrics(ExStyle & WS_EX_TOOLWINDOW ? SM_CYSMCAPTION : SM_CYCAPTION);
  if (Style & WS_VSCROLL) I.Right += GetSystemMetrics(SM_CXVSCROLL);
  if (Style & WS_HSCROLL) I.Bottom += GetSystemMetrics(SM_CYHSCROLL);
  return I;
}

// Grows a client rectangle to the window rectangle around it by moving each side outwards. Since
// the insets come from FrameInsets, scroll bars named in the style add to the right and bottom.
BOOL AdjustWindowRectEx(TRect* R, DWORD Style, BOOL Menu, DWORD ExStyle) {
  if (!R) return 0;
  TRect I = FrameInsets(Style, ExStyle);
  R->Left -= I.Left;
  // A menu adds the height of one row above the client area.
  R->Top -= I.Top + (Menu ? GetSystemMetrics(SM_CYMENU) : 0);
  R->Right += I.Right;
  R->Bottom += I.Bottom;
  return 1;
}

TPoint ScreenClientOrigin(const TWnd& W) {
  TRect R = ScreenWindowRect(W);
  return {R.Left + W.Client.Left, R.Top + W.Client.Top};
}

// Works up the parent chain together with ScreenClientOrigin, each calling the other until a
// top-level window is reached. For a child at (10, 20) in a parent at (100, 100) whose client area
// starts at (4, 24), the parent's client origin is (104, 124) and the child lies at (114, 144).
TRect ScreenWindowRect(const TWnd& W) {
  if (!W.Parent) return W.Rect;
  TWnd* P = FindWnd(W.Parent);
  if (!P) return W.Rect;
  TPoint O = ScreenClientOrigin(*P);
  return W.Rect.Translated(O.X, O.Y);
}

HWND TopLevelOf(HWND Wnd) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  TWnd* W = FindWnd(Wnd);
  while (W && W->Parent) W = FindWnd(W->Parent);
  return W ? W->Handle : 0;
}

// For an unknown handle the loop does not run and the answer is true, so callers that can't be
// sure of the window test for it first, as IsWindowVisible does.
bool IsVisibleTree(HWND Wnd) {
  for (TWnd* W = FindWnd(Wnd); W; W = W->Parent ? FindWnd(W->Parent) : nullptr)
    if (!(W->Style & WS_VISIBLE)) return false;
  return true;
}

// ---- Classes

namespace {

// Answers 0 when the name or the procedure is missing, or when this module already has a class of
// that name in any case. The same name from another module is a separate class.
ATOM RegisterClassIn(const WNDCLASSEX& C, const void* Module) {
  if (!C.lpszClassName || !*C.lpszClassName || !C.lpfnWndProc) return 0;
  TWindowTable& T = Table();
  std::lock_guard<std::recursive_mutex> G(T.Lock);
  std::pair Key(ClassKey(C.lpszClassName), Module);
  if (T.Classes.count(Key)) return 0;  // already registered
  auto K = std::make_shared<TWndClass>();
  K->Name = C.lpszClassName;
  K->Atom = T.NextAtom++;
  K->Style = C.style;
  K->Proc = C.lpfnWndProc;
  // Negative byte counts become 0; the window's extra storage is later sized from this count, and
  // a negative one would turn into a huge size.
  K->ClsExtra = std::max(0, C.cbClsExtra);
  K->WndExtra = std::max(0, C.cbWndExtra);
  K->Instance = C.hInstance;
  K->Icon = C.hIcon;
  K->IconSm = C.hIconSm;
  K->Cursor = C.hCursor;
  K->Background = C.hbrBackground;
  T.Classes.emplace(Key, K);
  return K->Atom;
}

}  // namespace

__attribute__((noinline)) ATOM RegisterClassEx(const WNDCLASSEX& C) {
  // The caller's address is taken here and not in RegisterClassIn, where it would point into this
  // module instead of the one registering.
  return RegisterClassIn(C, ClassModule(C.hInstance, QW_CALLER));
}

__attribute__((noinline)) ATOM RegisterClass(const WNDCLASSEX& C) {
  return RegisterClassIn(C, ClassModule(C.hInstance, QW_CALLER));
}

__attribute__((noinline)) BOOL UnregisterClass(const char* Name, HINSTANCE Instance) {
  TWindowTable& T = Table();
  std::lock_guard<std::recursive_mutex> G(T.Lock);
  // Only the module's own class is looked for, without the fallback to other modules that
  // CreateWindowEx has.
  auto It = T.Classes.find({ClassKey(Name), ClassModule(Instance, QW_CALLER)});
  if (It == T.Classes.end()) return 0;
  for (auto& [H, W] : T.Windows)
    if (W->Class == It->second) return 0;  // still in use
  T.Classes.erase(It);
  return 1;
}

__attribute__((noinline)) BOOL GetClassInfoEx(HINSTANCE Instance, const char* Name, WNDCLASSEX* C) {
  TWindowTable& T = Table();
  std::lock_guard<std::recursive_mutex> G(T.Lock);
  auto It = T.Classes.find({ClassKey(Name), ClassModule(Instance, QW_CALLER)});
  if (It == T.Classes.end() || !C) return 0;
  const TWndClass& K = *It->second;
  C->style = K.Style;
  C->lpfnWndProc = K.Proc;
  C->cbClsExtra = K.ClsExtra;
  C->cbWndExtra = K.WndExtra;
  C->hInstance = K.Instance;
  C->hIcon = K.Icon;
  C->hIconSm = K.IconSm;
  C->hCursor = K.Cursor;
  C->hbrBackground = K.Background;
  // The name points into the class record and is valid only until the class is unregistered.
  C->lpszClassName = K.Name.c_str();
  return 1;
}

int GetClassName(HWND Wnd, char* Buffer, int Max) {
  TWnd* W = FindWnd(Wnd);
  if (!W || !Buffer || Max <= 0) return 0;
  // Leaves room for the terminating zero: with Max 5, "Button" is cut to "Butt" and 4 is returned.
  int N = std::min(int(W->Class->Name.size()), Max - 1);
  std::memcpy(Buffer, W->Class->Name.data(), size_t(N));
  Buffer[N] = 0;
  return N;
}

NativeInt GetClassLongPtr(HWND Wnd, int Index) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  const TWndClass& K = *W->Class;
  switch (Index) {
    case GCL_STYLE: return K.Style;
    case GCL_WNDPROC: return NativeInt(K.Proc);
    case GCL_CBWNDEXTRA: return K.WndExtra;
    case GCL_CBCLSEXTRA: return K.ClsExtra;
    case GCL_HBRBACKGROUND: return K.Background;
    case GCL_HCURSOR: return K.Cursor;
    case GCL_HICON: return K.Icon;
    default: return 0;
  }
}

// ---- Creation and destruction

__attribute__((noinline)) HWND CreateWindowEx(DWORD ExStyle, const char* ClassName, const char* WindowName, DWORD Style,
                                              int X, int Y, int Width, int Height, HWND Parent, HMENU Menu,
                                              HINSTANCE Instance, Pointer Param) {
  // Taken before anything else uses it, and in this function, so that it names the module whose
  // code asked for the window.
  const void* Module = ClassModule(Instance, QW_CALLER);
  TWindowTable& T = Table();
  std::unique_ptr<TWnd> New = std::make_unique<TWnd>();
  TWnd* W = New.get();
  // A top-level window's thread gets its queue before the table is locked: making a queue takes
  // the queue registry's lock, which is never taken under the table's.
  if (!(Style & WS_CHILD)) (void)MyQueue();
  {
    std::lock_guard<std::recursive_mutex> G(T.Lock);
    // The caller's own class first, else one of that name that another module registered.
    std::string Name = ClassKey(ClassName);
    auto It = T.Classes.find({Name, Module});
    // The map is sorted by name and then module, so among several foreign classes of the name the
    // one with the lowest module address is taken, not the one registered first.
    if (It == T.Classes.end())
      It = std::find_if(T.Classes.begin(), T.Classes.end(), [&](const auto& E) { return E.first.first == Name; });
    if (It == T.Classes.end()) return 0;
    bool Child = Style & WS_CHILD;
    if (Child && !FindWnd(Parent)) return 0;  // a child needs a parent
    // A window made under HWND_MESSAGE is kept as a top-level window with neither parent nor
    // owner.
    if (Parent == HWND_MESSAGE) {
      Parent = 0;
      Child = false;
    }
    if (!Child && Parent && !FindWnd(Parent)) return 0;
    W->Handle = T.Next;
    // Handles go up by 4: 0x00010004, then 0x00010008. They start above the desktop's 0x00010000,
    // so no window gets that one.
    T.Next += 4;
    W->Class = It->second;
    W->Proc = W->Class->Proc;
    // Overlapped windows always carry a caption and clip their siblings.
    if (!Child && !(Style & WS_POPUP)) Style |= WS_CAPTION | WS_CLIPSIBLINGS;
    // The window starts hidden whatever was asked. ShowWindow makes it visible at the end; if the
    // bit were already set, ShowWindow would take it as shown and skip the messages and the
    // painting.
    W->Style = Style & ~WS_VISIBLE;
    W->ExStyle = ExStyle;
    W->Text.clear();
    W->Instance = Instance;
    // For a child the menu argument carries its control id.
    W->Id = Child ? NativeInt(Menu) : 0;
    W->ThreadId = UiThreadId();
    W->Extra.assign(size_t(W->Class->WndExtra), 0);
    if (Child) W->Parent = Parent;
    else if (Parent) W->Owner = TopLevelOf(Parent);
    // A default X makes Y 0 as well, whatever Y was, and a default width also sets the height,
    // giving 640 by 480.
    if (X == CW_USEDEFAULT) {
      X = 0;
      Y = 0;
    }
    if (Width == CW_USEDEFAULT) {
      Width = 640;
      Height = 480;
    }
    W->Rect = Bounds(X, Y, std::max(0, Width), std::max(0, Height));
    W->Restore = W->Rect;
    // After the move New is empty, but W stays valid because the record itself does not move.
    T.Windows.emplace(W->Handle, std::move(New));
    LinkAt(*W, HWND_TOP);
    if (!Child) EnsureSurface(*W);
  }
  HWND H = W->Handle;
  // From here the lock is released and handlers run. They get the creation data as the caller
  // passed it, except that the position and size are those worked out above and the style includes
  // the added bits.
  CREATESTRUCT CS;
  CS.lpCreateParams = Param;
  CS.hInstance = Instance;
  CS.hMenu = Menu;
  CS.hwndParent = Parent;
  CS.cx = W->Rect.Width();
  CS.cy = W->Rect.Height();
  CS.x = W->Rect.Left;
  CS.y = W->Rect.Top;
  CS.style = LongInt(Style);
  CS.lpszName = WindowName;
  CS.lpszClass = ClassName;
  CS.dwExStyle = ExStyle;
  if (!(Style & WS_CHILD)) {
    MINMAXINFO MM;
    SendMessage(H, WM_GETMINMAXINFO, 0, LPARAM(&MM));
  }
  // A handler refuses the window by answering 0 here, or -1 to WM_CREATE below; the half-made
  // window is then destroyed. A handler can also destroy the window and still answer success,
  // hence the IsWindow tests between the steps.
  if (!SendMessage(H, WM_NCCREATE, 0, LPARAM(&CS))) {
    DestroyWindow(H);
    return 0;
  }
  if (!IsWindow(H)) return 0;
  RecalcClient(*W);
  if (SendMessage(H, WM_CREATE, 0, LPARAM(&CS)) == -1) {
    DestroyWindow(H);
    return 0;
  }
  if (!IsWindow(H)) return 0;
  // Both rectangles are copied because the record may be gone after WM_SIZE. WM_MOVE reports the
  // corner of the client area, so the two corners are added.
  TRect C = W->Client;
  const TRect R = W->Rect;
  // A handler of the size or the move may destroy the window (its control taken off its parent).
  SendMessage(H, WM_SIZE, SIZE_RESTORED, MAKELPARAM(C.Width(), C.Height()));
  if (!IsWindow(H)) return 0;
  SendMessage(H, WM_MOVE, 0, MAKELPARAM(R.Left + C.Left, R.Top + C.Top));
  if (!IsWindow(H)) return 0;
  InvalidateTree(H, nullptr, true, false, true);
  // A child is shown without being activated.
  if (Style & WS_VISIBLE) ShowWindow(H, (Style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
  if ((Style & WS_CHILD) && !(ExStyle & WS_EX_NOPARENTNOTIFY) && IsWindow(H))
    SendMessage(Parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, int(W->Id)), LPARAM(H));
  return IsWindow(H) ? H : 0;
}

namespace {

// WM_DESTROY to the window, then its children the same way; WM_NCDESTROY after its children.
void SendDestroyTree(HWND H) {
  // A window gets WM_DESTROY while its children still exist and WM_NCDESTROY once they are gone.
  SendMessage(H, WM_DESTROY, 0, 0);
  // The list is copied because each destroyed child takes itself out of the original. A handler
  // may also destroy siblings, so each one is looked up before its turn.
  std::vector<HWND> Kids;
  if (TWnd* W = FindWnd(H)) Kids = W->Children;
  for (HWND K : Kids)
    if (FindWnd(K)) SendDestroyTree(K);
  SendMessage(H, WM_NCDESTROY, 0, 0);
  // The queue state, timers and paint state are dropped while the record is still in the table;
  // only then is it unlinked and erased.
  WindowGoingAway(H);
  FreeThreadTimers(H);
  ForgetWindowPaint(H);
  std::unique_ptr<TWnd> Doomed;
  {
    std::lock_guard<std::recursive_mutex> G(WindowLock());
    TWindowTable& T = Table();
    auto It = T.Windows.find(H);
    if (It == T.Windows.end()) return;
    Unlink(*It->second);
    // The record is taken out of the table under the lock but freed after it is released, and its
    // DC is freed outside the lock too.
    Doomed = std::move(It->second);
    T.Windows.erase(It);
  }
  if (Doomed->OwnDC) FreeDCObject(Doomed->OwnDC);
}

}  // namespace

// Only the thread that owns the window may destroy it. The Destroying flag makes a second call,
// such as one from a handler of the messages sent here, answer 0 instead of starting over.
BOOL DestroyWindow(HWND H) {
  TWnd* W = FindWnd(H);
  if (!W || W->ThreadId != UiThreadId() || W->Destroying) return 0;
  W->Destroying = true;
  // Owned windows go first.
  for (HWND O : ThreadTopLevels(W->ThreadId))
    if (TWnd* OW = FindWnd(O); OW && OW->Owner == H) DestroyWindow(O);
  // Hiding first lets SetWindowPos repaint what lay under a child and pass activation on from an
  // active window.
  if (W->Style & WS_VISIBLE)
    SetWindowPos(H, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The window can be gone despite the Destroying flag: if a handler destroys its parent,
  // SendDestroyTree takes the children without looking at that flag.
  if (!FindWnd(H)) return 1;
  PrepareDestroy(H);
  if (!FindWnd(H)) return 1;
  if (W->Parent && !(W->ExStyle & WS_EX_NOPARENTNOTIFY))
    SendMessage(W->Parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, int(W->Id)), LPARAM(H));
  SendDestroyTree(H);
  return 1;
}

BOOL IsWindow(HWND Wnd) { return FindWnd(Wnd) != nullptr; }

// Looks at every level above the window, through parents only; owners do not count. A window is
// not its own child, so callers that mean "this window or one inside it" test equality as well.
BOOL IsChild(HWND Parent, HWND Wnd) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  TWnd* W = FindWnd(Wnd);
  while (W && W->Parent) {
    if (W->Parent == Parent) return 1;
    W = FindWnd(W->Parent);
  }
  return 0;
}

BOOL IsWindowVisible(HWND Wnd) { return FindWnd(Wnd) && IsVisibleTree(Wnd); }

// Tells only about the window's own flag; TakesInput also looks at the windows around it.
BOOL IsWindowEnabled(HWND Wnd) {
  TWnd* W = FindWnd(Wnd);
  return W && !(W->Style & WS_DISABLED);
}

BOOL IsIconic(HWND Wnd) {
  TWnd* W = FindWnd(Wnd);
  return W && (W->Style & WS_MINIMIZE);
}
BOOL IsZoomed(HWND Wnd) {
  TWnd* W = FindWnd(Wnd);
  return W && (W->Style & WS_MAXIMIZE);
}

// Answers whether the window was disabled before the call, not whether the call worked; an unknown
// window gives 0.
BOOL EnableWindow(HWND Wnd, BOOL Enable) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  bool WasDisabled = W->Style & WS_DISABLED;
  // Nothing changes, so no messages are sent. For an enabled window being enabled, both sides are
  // false.
  if (WasDisabled == !Enable) return WasDisabled;
  if (!Enable) {
    SendMessage(Wnd, WM_CANCELMODE, 0, 0);
    // A disabled window takes no keys: the focus leaves it and the windows inside it.
    if (HWND F = GetFocus(); F && (F == Wnd || IsChild(Wnd, F))) SetFocus(0);
  }
  // WM_CANCELMODE and the change of focus ran handlers, so the record is looked up again before
  // the style is written.
  if (!(W = FindWnd(Wnd))) return WasDisabled;
  if (Enable) W->Style &= ~WS_DISABLED;
  else W->Style |= WS_DISABLED;
  SendMessage(Wnd, WM_ENABLE, Enable ? 1 : 0, 0);
  return WasDisabled;
}

HWND GetParent(HWND Wnd) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  if (W->Style & WS_CHILD) return W->Parent;
  // Only a popup reports its owner; an owned overlapped window answers 0 here, though GetWindow
  // with GW_OWNER gives it.
  return (W->Style & WS_POPUP) ? W->Owner : 0;
}

HWND GetAncestor(HWND Wnd, UINT Flags) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  switch (Flags) {
    case GA_PARENT: return W->Parent ? W->Parent : GetDesktopWindow();
    case GA_ROOT: return TopLevelOf(Wnd);
    case GA_ROOTOWNER: {
      HWND R = TopLevelOf(Wnd);
      // Climbs the owners: for a message box owned by a dialog owned by the main window, the
      // result is the main window.
      for (TWnd* T = FindWnd(R); T && T->Owner; T = FindWnd(T->Owner)) R = T->Owner;
      return R;
    }
    default: return 0;
  }
}

HWND SetParent(HWND Child, HWND NewParent) {
  TWnd* W = FindWnd(Child);
  // A window can't go under itself or under one inside it, which would make the tree a loop that
  // the walks up the parents never leave.
  if (!W || (NewParent && !FindWnd(NewParent)) || NewParent == Child || IsChild(Child, NewParent)) return 0;
  HWND Old = W->Parent ? W->Parent : 0;
  TRect Screen = ScreenWindowRect(*W);
  bool Visible = W->Style & WS_VISIBLE;
  // Hiding in the old place and showing in the new one makes SetWindowPos repaint both.
  if (Visible) ShowWindow(Child, SW_HIDE);
  {
    std::lock_guard<std::recursive_mutex> G(WindowLock());
    // Must come before Parent changes, since the sibling list is found through it; LinkAt then
    // uses the new Parent.
    Unlink(*W);
    bool WasTop = !W->Parent;
    W->Parent = NewParent;
    // Under a new parent the position keeps its numbers, as on the platform; a window that
    // becomes top-level stays where it was on the screen.
    if (!NewParent) W->Rect = Screen;
    LinkAt(*W, HWND_TOP);
    // Only top-level windows have a surface of their own, so one is made when a window leaves its
    // parent and dropped when it goes under one.
    if (!NewParent) EnsureSurface(*W);
    else if (WasTop) W->Surface.reset();
  }
  if (Visible) ShowWindow(Child, SW_SHOWNA);
  // A former top-level window answers the desktop, so 0 always means failure.
  return Old ? Old : GetDesktopWindow();
}

// A fixed handle without a record: FindWnd does not find it, so functions that accept the desktop
// compare with it explicitly.
HWND GetDesktopWindow() { return 0x00010000; }

HWND GetWindow(HWND Wnd, UINT Cmd) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  if (Cmd == GW_CHILD) return W->Children.empty() ? 0 : W->Children.front();
  if (Cmd == GW_OWNER) return W->Owner;
  // The list runs front to back, so the next window is the one behind and the previous one the one
  // in front. At either end the answer is 0.
  auto& L = SiblingList(*W);
  auto It = std::find(L.begin(), L.end(), Wnd);
  switch (Cmd) {
    case GW_HWNDFIRST: return L.front();
    case GW_HWNDLAST: return L.back();
    case GW_HWNDNEXT: return It + 1 < L.end() ? *(It + 1) : 0;
    case GW_HWNDPREV: return It > L.begin() ? *(It - 1) : 0;
    default: return 0;
  }
}

HWND GetTopWindow(HWND Wnd) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  if (!Wnd || Wnd == GetDesktopWindow()) return Table().TopLevels.empty() ? 0 : Table().TopLevels.front();
  TWnd* W = FindWnd(Wnd);
  return W && !W->Children.empty() ? W->Children.front() : 0;
}

namespace {

// Visits each child before the windows inside it, over copies of the lists, so the callback may
// destroy windows. A false answer from the callback passes up through all levels and ends the
// whole walk.
bool EnumTree(HWND Parent, const WNDENUMPROC& Func) {
  std::vector<HWND> Kids;
  if (TWnd* W = FindWnd(Parent)) Kids = W->Children;
  for (HWND K : Kids) {
    if (!FindWnd(K)) continue;
    if (!Func(K)) return false;
    if (!EnumTree(K, Func)) return false;
  }
  return true;
}

}  // namespace

BOOL EnumChildWindows(HWND Parent, const WNDENUMPROC& Func) {
  if (!FindWnd(Parent)) return 0;
  // The result is dropped: the call answers 1 even if the callback stopped the walk.
  EnumTree(Parent, Func);
  return 1;
}

BOOL EnumWindows(const WNDENUMPROC& Func) {
  std::vector<HWND> Tops;
  {
    std::lock_guard<std::recursive_mutex> G(WindowLock());
    Tops = Table().TopLevels;
  }
  for (HWND H : Tops)
    if (FindWnd(H) && !Func(H)) break;
  return 1;
}

BOOL EnumThreadWindows(DWORD ThreadId, const WNDENUMPROC& Func) {
  for (HWND H : ThreadTopLevels(ThreadId))
    if (FindWnd(H) && !Func(H)) break;
  return 1;
}

// Disables the thread's other visible top-level windows and answers just the ones it disabled.
// EnableTaskWindows takes that list back, so windows that were disabled before stay so.
std::vector<HWND> DisableTaskWindows(HWND ActiveWindow) {
  std::vector<HWND> Disabled;
  EnumThreadWindows(UiThreadId(), [&](HWND H) {
    if (H != ActiveWindow && IsWindowVisible(H) && IsWindowEnabled(H)) {
      EnableWindow(H, false);
      Disabled.push_back(H);
    }
    return BOOL(1);
  });
  return Disabled;
}

void EnableTaskWindows(const std::vector<HWND>& WindowList) {
  for (HWND H : WindowList)
    if (IsWindow(H)) EnableWindow(H, true);
}

bool TakesInput(HWND Wnd) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  TWnd* W = FindWnd(Wnd);
  for (; W; W = W->Parent ? FindWnd(W->Parent) : nullptr)
    if (W->Style & WS_DISABLED) return false;
  // An unknown window skips the loop, so its existence is tested here.
  return FindWnd(Wnd) != nullptr;
}

// A null argument matches everything. Classes compare without case and titles exactly, and the
// frontmost match is returned. The title is read from the record, without sending WM_GETTEXT.
HWND FindWindow(const char* ClassName, const char* WindowName) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  for (HWND H : Table().TopLevels) {
    TWnd* W = FindWnd(H);
    if (!W) continue;
    if (ClassName && ClassKey(ClassName) != ClassKey(W->Class->Name.c_str())) continue;
    if (WindowName && W->Text != WindowName) continue;
    return H;
  }
  return 0;
}

DWORD GetWindowThreadProcessId(HWND Wnd, DWORD* ProcessId) {
  Cardinal Thread = WindowThread(Wnd);
  if (ProcessId) *ProcessId = Thread ? DWORD(getpid()) : 0;
  return Thread;
}

// ---- Long values

NativeInt GetWindowLongPtr(HWND Wnd, int Index) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  switch (Index) {
    case GWLP_WNDPROC: return NativeInt(W->Proc);
    case GWLP_HINSTANCE: return reinterpret_cast<NativeInt>(W->Instance);
    case GWLP_HWNDPARENT: return W->Parent ? W->Parent : W->Owner;
    case GWLP_ID: return W->Id;
    case GWLP_USERDATA: return W->UserData;
    // The cast to LongInt extends the sign, so a style with WS_POPUP, the top bit, comes back
    // negative. Converting it to DWORD gives the original bits.
    case GWL_STYLE: return LongInt(W->Style);
    case GWL_EXSTYLE: return LongInt(W->ExStyle);
    default:
      // Reads a whole NativeInt if it fits, else a LongInt. With 12 extra bytes and an 8-byte
      // NativeInt, offset 4 reads 8 bytes and offset 8 reads 4. The copy by memcpy allows offsets
      // that are not aligned.
      if (Index >= 0 && size_t(Index) + sizeof(NativeInt) <= W->Extra.size()) {
        NativeInt V;
        std::memcpy(&V, W->Extra.data() + Index, sizeof V);
        return V;
      }
      if (Index >= 0 && size_t(Index) + sizeof(LongInt) <= W->Extra.size()) {
        LongInt V;
        std::memcpy(&V, W->Extra.data() + Index, sizeof V);
        return V;
      }
      return 0;
  }
}

struct STYLESTRUCT {
  DWORD styleOld, styleNew;
};

NativeInt SetWindowLongPtr(HWND Wnd, int Index, NativeInt Value) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  NativeInt Old = GetWindowLongPtr(Wnd, Index);
  switch (Index) {
    case GWLP_WNDPROC: W->Proc = reinterpret_cast<WNDPROC>(Value); break;
    case GWLP_HINSTANCE: W->Instance = reinterpret_cast<HINSTANCE>(Value); break;
    case GWLP_HWNDPARENT:
      // For a window with a parent the value is ignored; SetParent is what changes the parent.
      if (!W->Parent) W->Owner = HWND(Value);
      break;
    case GWLP_ID: W->Id = Value; break;
    case GWLP_USERDATA: W->UserData = Value; break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      // The handlers get a pointer to this, so a WM_STYLECHANGING handler can change styleNew, and
      // that value is what gets stored.
      STYLESTRUCT S{DWORD(Old), DWORD(Value)};
      WPARAM Which = WPARAM(Index);
      SendMessage(Wnd, WM_STYLECHANGING, Which, LPARAM(&S));
      if (!(W = FindWnd(Wnd))) return Old;
      // The current visible bit is kept whatever the caller passes. Visibility changes in
      // SetWindowPos, along with the painting and activation that go with it.
      if (Index == GWL_STYLE) W->Style = (S.styleNew & ~WS_VISIBLE) | (W->Style & WS_VISIBLE);
      else W->ExStyle = S.styleNew;
      SendMessage(Wnd, WM_STYLECHANGED, Which, LPARAM(&S));
      break;
    }
    default:
      if (Index >= 0 && size_t(Index) + sizeof(NativeInt) <= W->Extra.size())
        std::memcpy(W->Extra.data() + Index, &Value, sizeof Value);
      else if (Index >= 0 && size_t(Index) + sizeof(LongInt) <= W->Extra.size()) {
        LongInt V = LongInt(Value);
        std::memcpy(W->Extra.data() + Index, &V, sizeof V);
      } else {
        // An offset outside the extra bytes writes nothing and answers 0.
        return 0;
      }
  }
  return Old;
}

LongInt GetWindowLong(HWND Wnd, int Index) {
  // Pointer-sized values do not fit: ask with GetWindowLongPtr.
  if (Index == GWLP_WNDPROC || Index == GWLP_HINSTANCE) return 0;
  return LongInt(GetWindowLongPtr(Wnd, Index));
}

LongInt SetWindowLong(HWND Wnd, int Index, LongInt Value) {
  if (Index == GWLP_WNDPROC || Index == GWLP_HINSTANCE) return 0;
  // Extra bytes are written here and not through SetWindowLongPtr, which stores a whole NativeInt
  // where it fits and would overwrite the value after this one.
  if (Index >= 0) {
    TWnd* W = FindWnd(Wnd);
    if (!W || size_t(Index) + sizeof(LongInt) > W->Extra.size()) return 0;
    LongInt Old;
    std::memcpy(&Old, W->Extra.data() + Index, sizeof Old);
    std::memcpy(W->Extra.data() + Index, &Value, sizeof Value);
    return Old;
  }
  return LongInt(SetWindowLongPtr(Wnd, Index, Value));
}

// ---- Text and properties

int GetWindowText(HWND Wnd, char* Buffer, int Max) {
  if (!Buffer || Max <= 0) return 0;
  // Leaves a valid empty string if the handler writes nothing.
  Buffer[0] = 0;
  return int(SendMessage(Wnd, WM_GETTEXT, WPARAM(Max), LPARAM(Buffer)));
}

int GetWindowTextLength(HWND Wnd) { return int(SendMessage(Wnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowText(HWND Wnd, const char* Text) {
  return FindWnd(Wnd) ? BOOL(SendMessage(Wnd, WM_SETTEXT, 0, LPARAM(Text ? Text : ""))) : 0;
}

AnsiString GetWindowTextString(HWND Wnd) {
  int N = GetWindowTextLength(Wnd);
  // One byte more than the length for the terminating zero. The string is then cut to what was
  // really copied, which may be less than the length asked for.
  std::string S(size_t(N) + 1, '\0');
  int Got = GetWindowText(Wnd, S.data(), N + 1);
  S.resize(size_t(std::max(0, Got)));
  return S;
}

// Setting a name again replaces its value, and names differing only in case are the same property.
BOOL SetProp(HWND Wnd, const char* Name, HANDLE Data) {
  TWnd* W = FindWnd(Wnd);
  if (!W || !Name) return 0;
  W->Props[ClassKey(Name)] = Data;
  return 1;
}

HANDLE GetProp(HWND Wnd, const char* Name) {
  TWnd* W = FindWnd(Wnd);
  if (!W || !Name) return 0;
  auto It = W->Props.find(ClassKey(Name));
  return It == W->Props.end() ? 0 : It->second;
}

HANDLE RemoveProp(HWND Wnd, const char* Name) {
  TWnd* W = FindWnd(Wnd);
  if (!W || !Name) return 0;
  auto It = W->Props.find(ClassKey(Name));
  if (It == W->Props.end()) return 0;
  HANDLE H = It->second;
  W->Props.erase(It);
  return H;
}

int GetDlgCtrlID(HWND Wnd) {
  TWnd* W = FindWnd(Wnd);
  return W ? int(W->Id) : 0;
}

// Looks at direct children only; if several share the id, the frontmost one is returned.
HWND GetDlgItem(HWND Dlg, int Id) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  TWnd* W = FindWnd(Dlg);
  if (!W) return 0;
  for (HWND K : W->Children)
    if (TWnd* C = FindWnd(K); C && C->Id == Id) return K;
  return 0;
}

// ---- Geometry

BOOL GetWindowRect(HWND Wnd, TRect* R) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  TWnd* W = FindWnd(Wnd);
  if (!W || !R) return 0;
  *R = ScreenWindowRect(*W);
  return 1;
}

int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw) {
  {
    std::lock_guard<std::recursive_mutex> G(WindowLock());
    TWnd* W = FindWnd(Wnd);
    if (!W) return 0;
    // The window keeps a copy of the region. A handle that names no region, such as null, removes
    // the shape.
    if (TRegionObject* R = FindRegion(Rgn)) W->Shape = R->Rgn;
    else W->Shape.reset();
  }
  // On success the region belongs to the window system and is deleted here, so the caller must not
  // use it again. When the window is unknown, the early return leaves it with the caller.
  if (Rgn) DeleteObject(Rgn);
  if (Redraw) {
    // A new shape may uncover parts of what lies behind, so the window's area in its parent, or in
    // a popup's owner, is redrawn too.
    if (HWND Parent = GetParent(Wnd)) {
      TRect R;
      GetWindowRect(Wnd, &R);
      // The rectangle is passed as its two corner points, from screen to the parent's client
      // coordinates.
      MapWindowPoints(0, Parent, reinterpret_cast<TPoint*>(&R), 2);
      InvalidateRect(Parent, &R, true);
    }
    RedrawWindow(Wnd, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  return 1;
}

int GetWindowRgn(HWND Wnd, HRGN Rgn) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  TWnd* W = FindWnd(Wnd);
  TRegionObject* R = FindRegion(Rgn);
  if (!W || !R || !W->Shape) return 0;
  R->Rgn = *W->Shape;
  return R->Rgn.Complexity();
}

BOOL GetClientRect(HWND Wnd, TRect* R) {
  TWnd* W = FindWnd(Wnd);
  if (!W || !R) return 0;
  *R = {0, 0, W->Client.Width(), W->Client.Height()};
  return 1;
}

TRect ClientRectInWindow(HWND Wnd) {
  TRect W;
  GetWindowRect(Wnd, &W);
  TPoint Origin;
  ClientToScreen(Wnd, &Origin);
  TRect C;
  GetClientRect(Wnd, &C);
  // Subtracting the window's screen corner from the client area's gives the rectangle relative to
  // the window.
  C.Offset(Origin.X - W.Left, Origin.Y - W.Top);
  return C;
}

BOOL ClientToScreen(HWND Wnd, TPoint* P) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  TWnd* W = FindWnd(Wnd);
  if (!W || !P) return 0;
  *P = *P + ScreenClientOrigin(*W);
  return 1;
}

BOOL ScreenToClient(HWND Wnd, TPoint* P) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  TWnd* W = FindWnd(Wnd);
  if (!W || !P) return 0;
  *P = *P - ScreenClientOrigin(*W);
  return 1;
}

int MapWindowPoints(HWND From, HWND To, TPoint* Points, UINT Count) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  TPoint O1, O2;
  // Null and the desktop both mean screen coordinates, which need no shift.
  if (From && From != GetDesktopWindow()) {
    TWnd* W = FindWnd(From);
    if (!W) return 0;
    O1 = ScreenClientOrigin(*W);
  }
  if (To && To != GetDesktopWindow()) {
    TWnd* W = FindWnd(To);
    if (!W) return 0;
    O2 = ScreenClientOrigin(*W);
  }
  // The same shift applies to every point. From an origin at (104, 124) to one at (100, 100) it is
  // (4, 24), so (0, 0) becomes (4, 24).
  TPoint D = O1 - O2;
  for (UINT I = 0; I < Count; ++I) Points[I] = Points[I] + D;
  // The shift is packed with X in the low word and Y in the high one. A zero shift gives 0, just
  // like an unknown window.
  return int(MAKELONG(Word(D.X), Word(D.Y)));
}

BOOL MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, BOOL Repaint) {
  return SetWindowPos(Wnd, 0, X, Y, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND Wnd) { return SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Fills in a WINDOWPOS, lets the window edit it, applies it to the tables under the lock, then
// works out the client area, repaints, activates and reports the result.
BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  WINDOWPOS Pos{Wnd, InsertAfter, X, Y, CX, CY, Flags};
  bool Visible = W->Style & WS_VISIBLE;
  // Showing a visible window or hiding a hidden one is dropped here, so the later steps can take
  // these flags as real changes.
  if ((Flags & SWP_SHOWWINDOW) && Visible) Pos.flags &= ~SWP_SHOWWINDOW;
  if ((Flags & SWP_HIDEWINDOW) && !Visible) Pos.flags &= ~SWP_HIDEWINDOW;
  // Arguments the flags say to ignore are replaced by the present values, so the handler sees the
  // true rectangle.
  if (Pos.flags & SWP_NOMOVE) {
    Pos.x = W->Rect.Left;
    Pos.y = W->Rect.Top;
  }
  if (Pos.flags & SWP_NOSIZE) {
    Pos.cx = W->Rect.Width();
    Pos.cy = W->Rect.Height();
  }
  if (!(Pos.flags & SWP_NOSENDCHANGING)) {
    SendMessage(Wnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&Pos));
    if (!(W = FindWnd(Wnd))) return 0;
  }
  TRect OldRect = W->Rect;
  TRect NewRect = Bounds(Pos.x, Pos.y, std::max(0, Pos.cx), std::max(0, Pos.cy));
  // From here the flags follow what really changes, not what was asked. A MoveWindow to the same
  // place with a new size is reported as SWP_NOMOVE, and a position edited by the handler counts
  // as a move.
  bool Moved = NewRect.TopLeft() != OldRect.TopLeft(), Sized = NewRect.Size() != OldRect.Size();
  if (Moved) Pos.flags &= ~SWP_NOMOVE;
  else Pos.flags |= SWP_NOMOVE;
  if (Sized) Pos.flags &= ~SWP_NOSIZE;
  else Pos.flags |= SWP_NOSIZE;
  // Read before the change, since a window being hidden must still have its old area repainted.
  bool OldVisible = IsVisibleTree(Wnd);
  {
    std::lock_guard<std::recursive_mutex> G(WindowLock());
    W->Rect = NewRect;
    if (!(Pos.flags & SWP_NOZORDER)) {
      // The top-most bit is set before LinkAt, which reads it to choose the place in the list.
      if (!W->Parent) {
        if (Pos.hwndInsertAfter == HWND_TOPMOST) W->ExStyle |= WS_EX_TOPMOST;
        if (Pos.hwndInsertAfter == HWND_NOTOPMOST) W->ExStyle &= ~WS_EX_TOPMOST;
      }
      LinkAt(*W, Pos.hwndInsertAfter);
    }
    if (Pos.flags & SWP_SHOWWINDOW) W->Style |= WS_VISIBLE;
    if (Pos.flags & SWP_HIDEWINDOW) W->Style &= ~WS_VISIBLE;
    if (!W->Parent && Sized) EnsureSurface(*W);
  }
  // Runs after the lock is released because it sends WM_NCCALCSIZE. SWP_FRAMECHANGED forces it
  // even at the same size.
  if (Sized || (Pos.flags & SWP_FRAMECHANGED)) RecalcClient(*W, &OldRect, &Pos);
  if (!(W = FindWnd(Wnd))) return 0;
  // What was under the window before must be drawn again, and so must the window.
  if (W->Parent && OldVisible && (Moved || Sized || (Pos.flags & SWP_HIDEWINDOW))) {
    // OldRect is already in the parent's client coordinates, which is what InvalidateTree expects
    // for the parent.
    TRegion Old(OldRect);
    InvalidateTree(W->Parent, &Old, true, true, false);
  }
  if (!(Pos.flags & SWP_NOREDRAW) &&
      (Sized || (Pos.flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)) || (Moved && W->Parent)))
    InvalidateTree(Wnd, nullptr, true, true, true);
  if ((Pos.flags & SWP_SHOWWINDOW) && !W->Parent && !(Pos.flags & SWP_NOACTIVATE) && !(W->ExStyle & WS_EX_NOACTIVATE))
    SetActiveWindow(Wnd);
  SendMessage(Wnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&Pos));
  if ((Pos.flags & SWP_HIDEWINDOW) && FindWnd(Wnd)) {
    // Passing activation on waits until the window is marked hidden. If no other window qualifies,
    // Next stays 0 and no window is active.
    if (GetActiveWindow() == Wnd) {
      // Hand activation to the owner, else to the next visible window of this thread.
      HWND Next = 0;
      if (W->Owner && IsWindowVisible(W->Owner)) Next = W->Owner;
      else
        for (HWND H : ThreadTopLevels(UiThreadId()))
          if (H != Wnd && IsWindowVisible(H)) {
            Next = H;
            break;
          }
      SetActiveWindow(Next);
    }
  }
  return 1;
}

// Answers whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND Wnd, int Cmd) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  bool WasVisible = W->Style & WS_VISIBLE;
  UINT Flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
  switch (Cmd) {
    case SW_HIDE:
      if (!WasVisible) return 0;
      SendMessage(Wnd, WM_SHOWWINDOW, 0, 0);
      SetWindowPos(Wnd, 0, 0, 0, 0, 0, Flags | SWP_HIDEWINDOW | SWP_NOACTIVATE);
      return 1;
    case SW_MAXIMIZE:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMINIMIZED:
    case SW_RESTORE: {
      bool Max = Cmd == SW_MAXIMIZE, Min = Cmd != SW_MAXIMIZE && Cmd != SW_RESTORE;
      // The normal bounds are saved only from the normal state. Going from minimised to maximised
      // keeps them, so a later restore still returns to the original place.
      if (!(W->Style & (WS_MINIMIZE | WS_MAXIMIZE))) W->Restore = W->Rect;
      TRect Target = W->Restore;
      if (Max) {
        MONITORINFO MI;
        GetMonitorInfo(MonitorFromWindow(Wnd, MONITOR_DEFAULTTOPRIMARY), &MI);
        Target = W->Parent ? TRect(0, 0, 0, 0) : MI.rcWork;
        // A maximised child fills its parent's client area; a top-level window fills the monitor's
        // work area.
        if (W->Parent) {
          TRect PC;
          GetClientRect(W->Parent, &PC);
          Target = PC;
        }
      } else if (Min) {
        // A minimised window stays at its normal corner as a small bar, 160 wide and 8 higher than
        // a caption.
        Target = Bounds(W->Restore.Left, W->Restore.Top, 160, GetSystemMetrics(SM_CYCAPTION) + 8);
      }
      // The state bits change before SetWindowPos, so handlers of its messages already get the new
      // answer from IsIconic and IsZoomed.
      W->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
      if (Max) W->Style |= WS_MAXIMIZE;
      if (Min) W->Style |= WS_MINIMIZE;
      if (!WasVisible) SendMessage(Wnd, WM_SHOWWINDOW, 1, 0);
      SetWindowPos(
          Wnd, 0, Target.Left, Target.Top, Target.Width(), Target.Height(),
          SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW | (Cmd == SW_SHOWMINNOACTIVE || Min ? SWP_NOACTIVATE : 0));
      return WasVisible;
    }
    default: {
      if (WasVisible) {
        // A visible window has nothing to show, so a top-level one is just activated unless the
        // command forbids it.
        if (Cmd != SW_SHOWNA && Cmd != SW_SHOWNOACTIVATE && !W->Parent) SetActiveWindow(Wnd);
        return 1;
      }
      SendMessage(Wnd, WM_SHOWWINDOW, 1, 0);
      bool NoActivate = Cmd == SW_SHOWNA || Cmd == SW_SHOWNOACTIVATE || Cmd == SW_SHOWMINNOACTIVE;
      SetWindowPos(Wnd, 0, 0, 0, 0, 0, Flags | SWP_SHOWWINDOW | (NoActivate ? SWP_NOACTIVATE : 0));
      return 0;
    }
  }
}

// ---- Hit testing

namespace {

// What hit testing reads of a window, copied under the window lock: the window may belong to
// another thread, which can destroy it at any moment.
struct THitView {
  DWORD Style = 0, ExStyle = 0;
  Cardinal ThreadId = 0;
  TRect Window, Client;  // on the screen
  std::vector<HWND> Children;
};

bool HitViewOf(HWND H, THitView& V) {
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  TWnd* W = FindWnd(H);
  if (!W) return false;
  V.Style = W->Style;
  V.ExStyle = W->ExStyle;
  V.ThreadId = W->ThreadId;
  V.Window = ScreenWindowRect(*W);
  const TPoint O = ScreenClientOrigin(*W);
  V.Client = TRect(O.X, O.Y, O.X + W->Client.Width(), O.Y + W->Client.Height());
  V.Children = W->Children;
  return true;
}

// Whether a window of this thread answers HTTRANSPARENT at the point; windows of other threads are
// not asked.
bool Transparent(HWND H, const THitView& V, TPoint Screen) {
  // The thread test comes first, so the message goes only to windows of the calling thread and hit
  // testing never waits for another one.
  return V.ThreadId == UiThreadId() && SendMessage(H, WM_NCHITTEST, 0, PointToLParam(Screen)) == HTTRANSPARENT;
}

// Tries children front to back and answers the first that contains the point and is not skipped,
// or 0. With Deep it asks about transparency and goes on into the child; without it only direct
// children count. It works on copies, so a window destroyed meanwhile is passed over.
HWND ChildAt(HWND Parent, TPoint Screen, UINT Skip, bool Deep) {
  THitView P;
  if (!HitViewOf(Parent, P)) return 0;
  for (HWND K : P.Children) {
    THitView C;
    if (!HitViewOf(K, C)) continue;
    if ((Skip & CWP_SKIPINVISIBLE) && !(C.Style & WS_VISIBLE)) continue;
    if ((Skip & CWP_SKIPDISABLED) && (C.Style & WS_DISABLED)) continue;
    if ((Skip & CWP_SKIPTRANSPARENT) && (C.ExStyle & WS_EX_TRANSPARENT)) continue;
    if (!C.Window.Contains(Screen)) continue;
    if (Deep) {
      // A transparent child lets the point through to the siblings behind it, and in the end to
      // the parent.
      if (Transparent(K, C, Screen)) continue;
      // Only a point in the client area can hit a grandchild; on the child's frame the child
      // itself is the answer.
      if (C.Client.Contains(Screen)) {
        HWND Deeper = ChildAt(K, Screen, Skip, true);
        return Deeper ? Deeper : K;
      }
    }
    return K;
  }
  return 0;
}

}  // namespace

HWND WindowFromPoint(TPoint P) {
  std::vector<HWND> Tops;
  {
    std::lock_guard<std::recursive_mutex> G(WindowLock());
    Tops = Table().TopLevels;
  }
  for (HWND H : Tops) {
    THitView W;
    if (!HitViewOf(H, W) || !(W.Style & WS_VISIBLE) || !W.Window.Contains(P)) continue;
    if (Transparent(H, W, P)) continue;
    if (!W.Client.Contains(P)) return H;
    // Disabled children are skipped, so a point over one finds what lies behind it or the window
    // around it.
    HWND C = ChildAt(H, P, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED, true);
    return C ? C : H;
  }
  return 0;
}

HWND ChildWindowFromPointEx(HWND Parent, TPoint P, UINT Flags) {
  TWnd* W = FindWnd(Parent);
  if (!W) return 0;
  TRect Client;
  GetClientRect(Parent, &Client);
  // The point is in the parent's client coordinates. Outside the client area the answer is 0;
  // inside it but over no child, it is the parent itself.
  if (!Client.Contains(P)) return 0;
  TPoint Screen = P + ScreenClientOrigin(*W);
  HWND C = ChildAt(Parent, Screen, Flags, false);
  return C ? C : Parent;
}

// CWP_ALL skips nothing, so hidden and disabled children are found too.
HWND ChildWindowFromPoint(HWND Parent, TPoint P) { return ChildWindowFromPointEx(Parent, P, CWP_ALL); }

}  // namespace qw
