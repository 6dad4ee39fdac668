// The headless window system by the platform's names: classes, windows, messages and queues,
// hooks, focus and capture, painting, timers, caret, clipboard, screen and system settings.
#pragma once

#include <functional>
#include <string>

#include "platform/Messages.h"

namespace qw {

class THandleObject;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_MINIMIZE = 0x20000000,
                       WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000, WS_CLIPSIBLINGS = 0x04000000,
                       WS_CLIPCHILDREN = 0x02000000, WS_MAXIMIZE = 0x01000000, WS_CAPTION = 0x00C00000,
                       WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000, WS_VSCROLL = 0x00200000,
                       WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000,
                       WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000, WS_MINIMIZEBOX = 0x00020000,
                       WS_MAXIMIZEBOX = 0x00010000, WS_SIZEBOX = WS_THICKFRAME,
                       WS_OVERLAPPEDWINDOW =
                           WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                       WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
inline constexpr DWORD WS_EX_DLGMODALFRAME = 1, WS_EX_NOPARENTNOTIFY = 4, WS_EX_TOPMOST = 8, WS_EX_ACCEPTFILES = 0x10,
                       WS_EX_TRANSPARENT = 0x20, WS_EX_MDICHILD = 0x40, WS_EX_TOOLWINDOW = 0x80,
                       WS_EX_WINDOWEDGE = 0x100, WS_EX_CLIENTEDGE = 0x200, WS_EX_CONTEXTHELP = 0x400,
                       WS_EX_RIGHT = 0x1000, WS_EX_RTLREADING = 0x2000, WS_EX_LEFTSCROLLBAR = 0x4000,
                       WS_EX_CONTROLPARENT = 0x10000, WS_EX_STATICEDGE = 0x20000, WS_EX_APPWINDOW = 0x40000,
                       WS_EX_LAYERED = 0x80000, WS_EX_NOACTIVATE = 0x8000000;
inline constexpr UINT CS_VREDRAW = 1, CS_HREDRAW = 2, CS_DBLCLKS = 8, CS_OWNDC = 0x20, CS_CLASSDC = 0x40,
                      CS_PARENTDC = 0x80, CS_NOCLOSE = 0x200, CS_SAVEBITS = 0x800, CS_GLOBALCLASS = 0x4000,
                      CS_DROPSHADOW = 0x20000;
inline constexpr int CW_USEDEFAULT = int(0x80000000);

// Window and class data.
inline constexpr int GWL_WNDPROC = -4, GWL_HINSTANCE = -6, GWL_HWNDPARENT = -8, GWL_STYLE = -16, GWL_EXSTYLE = -20,
                     GWL_USERDATA = -21, GWL_ID = -12, GWLP_WNDPROC = -4, GWLP_HINSTANCE = -6, GWLP_HWNDPARENT = -8,
                     GWLP_USERDATA = -21, GWLP_ID = -12;
inline constexpr int GCL_MENUNAME = -8, GCL_HBRBACKGROUND = -10, GCL_HCURSOR = -12, GCL_HICON = -14,
                     GCL_CBWNDEXTRA = -18, GCL_CBCLSEXTRA = -20, GCL_WNDPROC = -24, GCL_STYLE = -26;

// SetWindowPos and ShowWindow.
inline constexpr HWND HWND_TOP = 0, HWND_BOTTOM = 1, HWND_TOPMOST = HWND(-1), HWND_NOTOPMOST = HWND(-2),
                      HWND_DESKTOP = 0, HWND_MESSAGE = HWND(-3), HWND_BROADCAST = 0xFFFF;
inline constexpr UINT SWP_NOSIZE = 1, SWP_NOMOVE = 2, SWP_NOZORDER = 4, SWP_NOREDRAW = 8, SWP_NOACTIVATE = 0x10,
                      SWP_FRAMECHANGED = 0x20, SWP_SHOWWINDOW = 0x40, SWP_HIDEWINDOW = 0x80, SWP_NOCOPYBITS = 0x100,
                      SWP_NOOWNERZORDER = 0x200, SWP_NOSENDCHANGING = 0x400, SWP_DEFERERASE = 0x2000,
                      SWP_ASYNCWINDOWPOS = 0x4000;
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
                     SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7,
                     SW_SHOWNA = 8, SW_RESTORE = 9, SW_SHOWDEFAULT = 10;
inline constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
inline constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5,
                      GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3;
inline constexpr UINT CWP_ALL = 0, CWP_SKIPINVISIBLE = 1, CWP_SKIPDISABLED = 2, CWP_SKIPTRANSPARENT = 4;

// Queues.
inline constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1, PM_NOYIELD = 2;
inline constexpr DWORD QS_KEY = 1, QS_MOUSEMOVE = 2, QS_MOUSEBUTTON = 4, QS_POSTMESSAGE = 8, QS_TIMER = 0x10,
                       QS_PAINT = 0x20, QS_SENDMESSAGE = 0x40, QS_HOTKEY = 0x80, QS_MOUSE = 6, QS_INPUT = 7,
                       QS_ALLEVENTS = 0xBF, QS_ALLINPUT = 0xFF, QS_ALLPOSTMESSAGE = 0x100;
inline constexpr DWORD WAIT_OBJECT_0 = 0, WAIT_TIMEOUT = 258, WAIT_FAILED = 0xFFFFFFFF, MWMO_INPUTAVAILABLE = 4;
inline constexpr DWORD SMTO_NORMAL = 0, SMTO_BLOCK = 1, SMTO_ABORTIFHUNG = 2;

// Hooks.
inline constexpr int WH_GETMESSAGE = 3, WH_CALLWNDPROC = 4, WH_KEYBOARD = 2, WH_MOUSE = 7, WH_CALLWNDPROCRET = 12,
                     HC_ACTION = 0, HC_NOREMOVE = 3;

// Input.
inline constexpr WPARAM MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8, MK_MBUTTON = 0x10,
                        MK_XBUTTON1 = 0x20, MK_XBUTTON2 = 0x40;
inline constexpr int WHEEL_DELTA = 120;
inline constexpr int VK_LBUTTON = 1, VK_RBUTTON = 2, VK_CANCEL = 3, VK_MBUTTON = 4, VK_BACK = 8, VK_TAB = 9,
                     VK_CLEAR = 12, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_PAUSE = 19,
                     VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35,
                     VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_SNAPSHOT = 44,
                     VK_INSERT = 45, VK_DELETE = 46, VK_HELP = 47, VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D,
                     VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D,
                     VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73,
                     VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A,
                     VK_F12 = 0x7B, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1,
                     VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5, VK_OEM_1 = 0xBA,
                     VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
                     VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD,
                     VK_OEM_7 = 0xDE;

// Hit testing.
inline constexpr LRESULT HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTSYSMENU = 3,
                         HTSIZE = 4, HTMENU = 5, HTHSCROLL = 6, HTVSCROLL = 7, HTMINBUTTON = 8, HTMAXBUTTON = 9,
                         HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15,
                         HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17, HTBORDER = 18, HTCLOSE = 20, HTHELP = 21;

// Activation.
inline constexpr WPARAM WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
inline constexpr LRESULT MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4;

// Painting.
inline constexpr UINT RDW_INVALIDATE = 1, RDW_INTERNALPAINT = 2, RDW_ERASE = 4, RDW_VALIDATE = 8,
                      RDW_NOINTERNALPAINT = 0x10, RDW_NOERASE = 0x20, RDW_NOCHILDREN = 0x40, RDW_ALLCHILDREN = 0x80,
                      RDW_UPDATENOW = 0x100, RDW_ERASENOW = 0x200, RDW_FRAME = 0x400, RDW_NOFRAME = 0x800;
inline constexpr LPARAM PRF_CHECKVISIBLE = 1, PRF_NONCLIENT = 2, PRF_CLIENT = 4, PRF_ERASEBKGND = 8,
                        PRF_CHILDREN = 0x10, PRF_OWNED = 0x20;

// System metrics and colours.
inline constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
                     SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9,
                     SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14,
                     SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_CYVSCROLL = 20, SM_CXHSCROLL = 21,
                     SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30, SM_CYSIZE = 31, SM_CXFRAME = 32, SM_CYFRAME = 33,
                     SM_CXMINTRACK = 34, SM_CYMINTRACK = 35, SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXEDGE = 45,
                     SM_CYEDGE = 46, SM_CXSMICON = 49, SM_CYSMICON = 50, SM_CYSMCAPTION = 51, SM_CXMENUCHECK = 71,
                     SM_CYMENUCHECK = 72, SM_MOUSEPRESENT = 19, SM_SWAPBUTTON = 23, SM_CMOUSEBUTTONS = 43,
                     SM_XVIRTUALSCREEN = 76, SM_YVIRTUALSCREEN = 77, SM_CXVIRTUALSCREEN = 78, SM_CYVIRTUALSCREEN = 79,
                     SM_CMONITORS = 80, SM_CXFOCUSBORDER = 83, SM_CYFOCUSBORDER = 84, SM_MOUSEWHEELPRESENT = 75,
                     SM_CXDRAG = 68, SM_CYDRAG = 69, SM_REMOTESESSION = 0x1000;
inline constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
                     COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
                     COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12,
                     COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
                     COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
                     COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24,
                     COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27, COLOR_GRADIENTINACTIVECAPTION = 28,
                     COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30, COLOR_3DFACE = 15, COLOR_3DSHADOW = 16,
                     COLOR_3DHIGHLIGHT = 20, COLOR_DESKTOP = 1;
inline constexpr UINT SPI_GETWORKAREA = 0x30, SPI_GETNONCLIENTMETRICS = 0x29, SPI_GETWHEELSCROLLLINES = 0x68,
                      SPI_GETKEYBOARDDELAY = 0x16, SPI_GETKEYBOARDSPEED = 0x0A, SPI_GETFLATMENU = 0x1022,
                      SPI_GETDROPSHADOW = 0x1024, SPI_GETGRADIENTCAPTIONS = 0x1008;

// Monitors.
inline constexpr DWORD MONITOR_DEFAULTTONULL = 0, MONITOR_DEFAULTTOPRIMARY = 1, MONITOR_DEFAULTTONEAREST = 2,
                       MONITORINFOF_PRIMARY = 1;

// Clipboard.
inline constexpr UINT CF_TEXT = 1, CF_BITMAP = 2, CF_OEMTEXT = 7, CF_DIB = 8, CF_UNICODETEXT = 13, CF_HDROP = 15,
                      CF_LOCALE = 16;

// Cursors (MAKEINTRESOURCE identifiers).
inline constexpr HCURSOR IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_UPARROW = 32516,
                         IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643, IDC_SIZEWE = 32644, IDC_SIZENS = 32645,
                         IDC_SIZEALL = 32646, IDC_NO = 32648, IDC_HAND = 32649, IDC_APPSTARTING = 32650,
                         IDC_HELP = 32651;

struct WNDCLASSEX {
  UINT cbSize = sizeof(WNDCLASSEX);
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = 0;
  HCURSOR hCursor = 0;
  HBRUSH hbrBackground = 0;
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
  HICON hIconSm = 0;
};

struct CREATESTRUCT {
  Pointer lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = 0;
  HWND hwndParent = 0;
  int cy = 0, cx = 0, y = 0, x = 0;
  LongInt style = 0;
  const char* lpszName = nullptr;
  const char* lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

struct WINDOWPOS {
  HWND hwnd = 0;
  HWND hwndInsertAfter = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  UINT flags = 0;
};

struct NCCALCSIZE_PARAMS {
  TRect rgrc[3];
  WINDOWPOS* lppos = nullptr;
};

struct MINMAXINFO {
  TPoint ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

struct PAINTSTRUCT {
  HDC hdc = 0;
  BOOL fErase = 0;
  TRect rcPaint;
  BOOL fRestore = 0, fIncUpdate = 0;
  Byte rgbReserved[32] = {};
};

struct MONITORINFO {
  DWORD cbSize = sizeof(MONITORINFO);
  TRect rcMonitor;
  TRect rcWork;
  DWORD dwFlags = 0;
};

/// What WH_CALLWNDPROC hooks see (and may change) before the window procedure runs.
struct CWPSTRUCT {
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};
struct CWPRETSTRUCT {
  LRESULT lResult;
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};
struct MOUSEHOOKSTRUCT {
  TPoint pt;
  HWND hwnd = 0;
  UINT wHitTestCode = 0;
  NativeUInt dwExtraInfo = 0;
};

/// A method that handles messages: the class library's window method.
using TWndMethod = std::function<void(TMessage&)>;
using WNDENUMPROC = std::function<BOOL(HWND)>;

// ---- Classes and windows
ATOM RegisterClassEx(const WNDCLASSEX& Class);
ATOM RegisterClass(const WNDCLASSEX& Class);
BOOL UnregisterClass(const char* ClassName, HINSTANCE Instance);
BOOL GetClassInfoEx(HINSTANCE Instance, const char* ClassName, WNDCLASSEX* Class);
int GetClassName(HWND Wnd, char* Buffer, int MaxCount);
NativeInt GetClassLongPtr(HWND Wnd, int Index);
HWND CreateWindowEx(DWORD ExStyle, const char* ClassName, const char* WindowName, DWORD Style, int X, int Y, int Width,
                    int Height, HWND Parent, HMENU Menu, HINSTANCE Instance, Pointer Param);
BOOL DestroyWindow(HWND Wnd);
BOOL IsWindow(HWND Wnd);
BOOL IsChild(HWND Parent, HWND Wnd);
BOOL IsWindowVisible(HWND Wnd);
BOOL IsWindowEnabled(HWND Wnd);
BOOL IsIconic(HWND Wnd);
BOOL IsZoomed(HWND Wnd);
BOOL EnableWindow(HWND Wnd, BOOL Enable);
BOOL ShowWindow(HWND Wnd, int Cmd);
HWND GetParent(HWND Wnd);
HWND SetParent(HWND Child, HWND NewParent);
HWND GetAncestor(HWND Wnd, UINT Flags);
HWND GetWindow(HWND Wnd, UINT Cmd);
HWND GetTopWindow(HWND Wnd);
HWND GetDesktopWindow();
BOOL EnumChildWindows(HWND Parent, const WNDENUMPROC& Func);
BOOL EnumWindows(const WNDENUMPROC& Func);
BOOL EnumThreadWindows(DWORD ThreadId, const WNDENUMPROC& Func);
/// Disables every visible, enabled top-level window of the calling thread but ActiveWindow, as a
/// modal window does while it is up: the windows of every module on the thread (the host's and
/// the module's class libraries alike) take no input meanwhile. Answers the windows it disabled.
std::vector<HWND> DisableTaskWindows(HWND ActiveWindow);
/// Enables again those of the windows that still exist.
void EnableTaskWindows(const std::vector<HWND>& WindowList);
HWND FindWindow(const char* ClassName, const char* WindowName);
DWORD GetWindowThreadProcessId(HWND Wnd, DWORD* ProcessId);
NativeInt GetWindowLongPtr(HWND Wnd, int Index);
NativeInt SetWindowLongPtr(HWND Wnd, int Index, NativeInt Value);
LongInt GetWindowLong(HWND Wnd, int Index);
LongInt SetWindowLong(HWND Wnd, int Index, LongInt Value);
int GetWindowText(HWND Wnd, char* Buffer, int MaxCount);
int GetWindowTextLength(HWND Wnd);
BOOL SetWindowText(HWND Wnd, const char* Text);
/// The window's text as a string (WM_GETTEXT).
AnsiString GetWindowTextString(HWND Wnd);
/// The answer to WM_GETTEXT: Text cut to fit the caller's buffer of Size characters with its
/// terminating zero; the characters copied (0 without a buffer).
LRESULT AnswerGetText(std::string_view Text, WPARAM Size, LPARAM Buffer);
BOOL SetProp(HWND Wnd, const char* Name, HANDLE Data);
HANDLE GetProp(HWND Wnd, const char* Name);
HANDLE RemoveProp(HWND Wnd, const char* Name);
int GetDlgCtrlID(HWND Wnd);
HWND GetDlgItem(HWND Dlg, int Id);

// ---- Geometry
BOOL GetWindowRect(HWND Wnd, TRect* R);
/// Gives the window a shape (a region in window coordinates, which the system then owns and
/// deletes): nothing outside it is painted, neither by the window nor, over its rectangle, held
/// back from its parent. Rgn 0 gives the whole rectangle back. Nonzero on success.
int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw);
/// Copies the window's shape into Rgn; ERROR (0) when it has none.
int GetWindowRgn(HWND Wnd, HRGN Rgn);
BOOL GetClientRect(HWND Wnd, TRect* R);
/// The client area in window coordinates, those of the window's DC from GetWindowDC.
TRect ClientRectInWindow(HWND Wnd);
BOOL MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, BOOL Repaint);
BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags);
BOOL BringWindowToTop(HWND Wnd);
BOOL ClientToScreen(HWND Wnd, TPoint* P);
BOOL ScreenToClient(HWND Wnd, TPoint* P);
int MapWindowPoints(HWND From, HWND To, TPoint* Points, UINT Count);
HWND WindowFromPoint(TPoint P);
HWND ChildWindowFromPoint(HWND Parent, TPoint P);
HWND ChildWindowFromPointEx(HWND Parent, TPoint P, UINT Flags);
BOOL AdjustWindowRectEx(TRect* R, DWORD Style, BOOL Menu, DWORD ExStyle);

// ---- Window procedures
LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L);
LRESULT CallWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM W, LPARAM L);
/// A window procedure that calls Method; callable only through CallWindowProc and the window
/// system (no code is generated). Free it with FreeObjectInstance.
WNDPROC MakeObjectInstance(TWndMethod Method);
void FreeObjectInstance(WNDPROC Proc);
/// A hidden utility window whose messages go to Method.
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);

// ---- Messages
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L);
LRESULT SendMessageTimeout(HWND Wnd, UINT Msg, WPARAM W, LPARAM L, UINT Flags, UINT Timeout, NativeUInt* Result);
BOOL SendNotifyMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L);
BOOL PostMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L);
BOOL PostThreadMessage(DWORD ThreadId, UINT Msg, WPARAM W, LPARAM L);
void PostQuitMessage(int ExitCode);
BOOL GetMessage(MSG* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax);
BOOL PeekMessage(MSG* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax, UINT RemoveFlags);
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* Msg);
LRESULT DispatchMessage(const MSG* Msg);
DWORD GetQueueStatus(UINT Flags);
BOOL InSendMessage();
BOOL ReplyMessage(LRESULT Result);
DWORD GetMessageTime();
DWORD GetMessagePos();
/// Waits until one of the objects is signalled (or all, with WaitAll) or queue input of the kinds
/// in WakeMask is there: WAIT_OBJECT_0 + index, WAIT_OBJECT_0 + Count for input, WAIT_TIMEOUT.
DWORD MsgWaitForMultipleObjects(DWORD Count, THandleObject* const* Objects, BOOL WaitAll, DWORD Milliseconds,
                                DWORD WakeMask);
UINT RegisterWindowMessage(const char* Name);

// ---- Hooks
HHOOK SetWindowsHookEx(int IdHook, HOOKPROC Proc, HINSTANCE Module, DWORD ThreadId);
BOOL UnhookWindowsHookEx(HHOOK Hook);
LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM W, LPARAM L);

// ---- Focus, activation, capture
HWND SetFocus(HWND Wnd);
HWND GetFocus();
HWND SetActiveWindow(HWND Wnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND Wnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND Wnd);
BOOL ReleaseCapture();
HWND GetCapture();

// ---- Dialogs
/// What a control answers to WM_GETDLGCODE.
inline constexpr LRESULT DLGC_WANTARROWS = 1, DLGC_WANTTAB = 2, DLGC_WANTALLKEYS = 4, DLGC_WANTMESSAGE = 4,
                         DLGC_HASSETSEL = 8, DLGC_DEFPUSHBUTTON = 0x10, DLGC_UNDEFPUSHBUTTON = 0x20,
                         DLGC_RADIOBUTTON = 0x40, DLGC_WANTCHARS = 0x80, DLGC_STATIC = 0x100, DLGC_BUTTON = 0x2000;
/// Button IDs: the commands of a dialog's OK and Cancel buttons, the answers of message boxes.
inline constexpr Integer IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;
inline constexpr Word BN_CLICKED = 0;
/// The keyboard interface of a dialog whose controls are plain windows. Answers false for a
/// message that is not for Dlg or one of its descendants. For the others it answers true, having
/// handled them:
/// - a key down that the focused control does not claim through WM_GETDLGCODE: Tab (Shift+Tab)
///   focuses the next (previous) visible, enabled child of Dlg with WS_TABSTOP, wrapping around,
///   in the order the children were made;
///   the arrow keys focus the next (Right, Down) or previous (Left, Up) visible, enabled child in
///   the focused child's group (the children from one with WS_GROUP up to the next one); Enter
///   sends WM_COMMAND with BN_CLICKED for the focused push button, else for IDOK, and Escape for
///   IDCANCEL, unless that button exists and is disabled;
/// - anything else is translated and dispatched.
/// Nothing else of the platform's dialog manager is done (no mnemonics, no default-button
/// styles, no selection of an edit's text, no clicking of radio buttons).
BOOL IsDialogMessage(HWND Dlg, MSG* Msg);

// ---- Keyboard and mouse state
SmallInt GetKeyState(int Key);
SmallInt GetAsyncKeyState(int Key);
BOOL GetKeyboardState(Byte* State);
BOOL SetKeyboardState(const Byte* State);
/// Forgets that Alt went down alone on this thread, so that its release opens no menu bar (a menu
/// loop that Alt closed calls it).
void CancelAltAlone();
BOOL GetCursorPos(TPoint* P);
BOOL SetCursorPos(int X, int Y);
HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();
HCURSOR LoadCursor(HINSTANCE Instance, HCURSOR Name);
int ShowCursor(BOOL Show);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT Ms);
UINT MapVirtualKey(UINT Code, UINT MapType);

// ---- Caret
BOOL CreateCaret(HWND Wnd, HBITMAP Bitmap, int Width, int Height);
BOOL DestroyCaret();
BOOL SetCaretPos(int X, int Y);
BOOL GetCaretPos(TPoint* P);
BOOL ShowCaret(HWND Wnd);
BOOL HideCaret(HWND Wnd);
UINT GetCaretBlinkTime();
/// Where the caret is and whether it is shown (for tests and screenshots).
struct TCaretInfo {
  HWND Wnd;
  TRect Rect;
  bool Visible;
};
TCaretInfo GetCaretInfo();

// ---- Timers
NativeUInt SetTimer(HWND Wnd, NativeUInt Id, UINT Elapse, TIMERPROC Func);
BOOL KillTimer(HWND Wnd, NativeUInt Id);

// ---- Painting
HDC GetDC(HWND Wnd);
HDC GetWindowDC(HWND Wnd);
HDC GetDCEx(HWND Wnd, HRGN Clip, DWORD Flags);
int ReleaseDC(HWND Wnd, HDC DC);
HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint);
BOOL EndPaint(HWND Wnd, const PAINTSTRUCT* Paint);
BOOL InvalidateRect(HWND Wnd, const TRect* R, BOOL Erase);
BOOL InvalidateRgn(HWND Wnd, HRGN Rgn, BOOL Erase);
BOOL ValidateRect(HWND Wnd, const TRect* R);
BOOL ValidateRgn(HWND Wnd, HRGN Rgn);
BOOL UpdateWindow(HWND Wnd);
BOOL RedrawWindow(HWND Wnd, const TRect* Update, HRGN UpdateRgn, UINT Flags);
BOOL GetUpdateRect(HWND Wnd, TRect* R, BOOL Erase);
int GetUpdateRgn(HWND Wnd, HRGN Rgn, BOOL Erase);
HWND WindowFromDC(HDC DC);
BOOL ScrollWindow(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip);
inline constexpr DWORD DCX_WINDOW = 1, DCX_CACHE = 2, DCX_PARENTCLIP = 0x20, DCX_CLIPSIBLINGS = 0x10,
                       DCX_CLIPCHILDREN = 8, DCX_EXCLUDERGN = 0x40, DCX_INTERSECTRGN = 0x80;

// ---- Screen, monitors, metrics, colours, themes
int GetSystemMetrics(int Index);
DWORD GetSysColor(int Index);
HBRUSH GetSysColorBrush(int Index);
BOOL SetSysColors(int Count, const int* Elements, const COLORREF* Colors);
BOOL SystemParametersInfo(UINT Action, UINT Param, void* Data, UINT WinIni);
HMONITOR MonitorFromPoint(TPoint P, DWORD Flags);
HMONITOR MonitorFromWindow(HWND Wnd, DWORD Flags);
HMONITOR MonitorFromRect(const TRect* R, DWORD Flags);
BOOL GetMonitorInfo(HMONITOR Monitor, MONITORINFO* Info);
BOOL EnumDisplayMonitors(const std::function<BOOL(HMONITOR, const TRect&)>& Func);
/// Whether a visual style (theme) is active; none unless a test switches one on.
BOOL IsThemeActive();
BOOL IsAppThemed();
void SetThemeActive(bool Active);

// ---- Clipboard
BOOL OpenClipboard(HWND Owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT Format);
UINT RegisterClipboardFormat(const char* Name);
int GetClipboardFormatName(UINT Format, char* Buffer, int MaxCount);
UINT EnumClipboardFormats(UINT Format);
int CountClipboardFormats();
HWND GetClipboardOwner();
/// Stores bytes under a format (the clipboard keeps its own copy). CF_TEXT is UTF-8 with its
/// terminating zero, CF_UNICODETEXT UTF-16 with its terminating zero; each is offered as the
/// other too.
BOOL SetClipboardData(UINT Format, const void* Data, size_t Size);
/// The bytes of a format, or an empty string when it is not there (the clipboard must be open).
std::string GetClipboardData(UINT Format);

}  // namespace qw
