// Forward declarations and handle types of the window and drawing layer, for headers that only
// pass them around.
#pragma once

#include "base/Forward.h"

namespace qw {

// Handles are 32-bit values, as the module stores and compares them. Window handles index the
// window table; drawing handles index the object table. Neither is reused while a stale copy could
// still be held.
using HANDLE = Cardinal;
using HWND = Cardinal;
using HDC = Cardinal;
using HGDIOBJ = Cardinal;
using HBITMAP = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HPEN = HGDIOBJ;
using HFONT = HGDIOBJ;
using HRGN = HGDIOBJ;
using HPALETTE = HGDIOBJ;
using HMONITOR = Cardinal;
using HHOOK = Cardinal;
using HCURSOR = Cardinal;
using HICON = Cardinal;
using HMENU = Cardinal;
using HINSTANCE = HMODULE;
using ATOM = Word;
using UINT = Cardinal;
using BOOL = LongBool;
using COLORREF = DWORD;
using WPARAM = NativeUInt;
using LPARAM = NativeInt;
using LRESULT = NativeInt;

struct TPoint;
struct TSize;
struct TRect;
struct MSG;
struct TMessage;
struct PAINTSTRUCT;
struct WNDCLASSEX;
struct CREATESTRUCT;
struct WINDOWPOS;
struct LOGFONT;
struct LOGPEN;
struct LOGBRUSH;
struct TEXTMETRIC;
struct BITMAPINFO;
struct BITMAPINFOHEADER;
struct BLENDFUNCTION;
struct TRIVERTEX;
struct ABC;
struct MONITORINFO;

/// A window procedure.
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
/// A timer callback (`SetTimer` with a procedure instead of WM_TIMER).
using TIMERPROC = void (*)(HWND, UINT, NativeUInt, DWORD);
/// A hook procedure.
using HOOKPROC = LRESULT (*)(int Code, WPARAM, LPARAM);

}  // namespace qw
