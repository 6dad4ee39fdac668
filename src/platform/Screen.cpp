// The virtual screen, monitors, system metrics, system colours and the visual-styles service.
#include "platform/Screen.h"

#include <atomic>
#include <mutex>

#include "platform/GdiObjects.h"
#include "platform/Window.h"

namespace qw {

namespace {

// Lock guards the monitor list. The list is never empty, because it starts with one entry and
// ConfigureScreen ignores an empty replacement, so Monitors[0] can be read without a check.
struct TScreen {
  std::mutex Lock;
  std::vector<TMonitorSetup> Monitors{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
  int Depth = 32;
};

// The static is built on the first call, so the screen can be used from the initialisers of other
// files.
TScreen& Screen() {
  static TScreen S;
  return S;
}

// The classic defaults of the platform's standard scheme.
DWORD gSysColors[31] = {0xC8D0D4, 0x984E00, 0x6A240A, 0x808080, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000,
                        0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
                        0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
                        0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x6A240A, 0xC8D0D4};
// Created on first request, with 0 meaning not made yet.
HBRUSH gSysBrushes[31] = {};
// Guards the colours and the brushes together, so that a brush is never made from a colour that is
// just being changed.
std::mutex gSysLock;
// Atomic, so the theme queries need no lock.
std::atomic<bool> gThemeActive{false};

}  // namespace

// An empty list keeps the present monitors and changes only the depth. Empty work areas are filled
// in here, once, so readers need not handle them.
void ConfigureScreen(const std::vector<TMonitorSetup>& Monitors, int ColorDepth) {
  TScreen& S = Screen();
  std::lock_guard<std::mutex> G(S.Lock);
  if (!Monitors.empty()) S.Monitors = Monitors;
  for (auto& M : S.Monitors)
    if (M.WorkArea.IsEmpty()) M.WorkArea = M.Bounds;
  S.Depth = ColorDepth;
}

int ScreenColorDepth() { return Screen().Depth; }

TRect VirtualScreenRect() {
  TScreen& S = Screen();
  std::lock_guard<std::mutex> G(S.Lock);
  TRect R;
  for (auto& M : S.Monitors) R = R.Union(M.Bounds);
  return R;
}

// Answers from the configured monitors where an index depends on them and from fixed sizes
// otherwise; an unlisted index gives 0.
int GetSystemMetrics(int Index) {
  TScreen& S = Screen();
  std::unique_lock<std::mutex> G(S.Lock);
  TRect Primary = S.Monitors[0].Bounds, Work = S.Monitors[0].WorkArea;
  int Count = int(S.Monitors.size());
  // The lock must be released before the switch: the virtual screen cases call VirtualScreenRect,
  // which takes the same non-recursive mutex and would otherwise deadlock.
  G.unlock();
  switch (Index) {
    case SM_CXSCREEN: return Primary.Width();
    case SM_CYSCREEN: return Primary.Height();
    case SM_CXFULLSCREEN: return Work.Width();
    // The 19 taken off is the caption height returned for SM_CYCAPTION. The default work area of
    // 1040 rows gives 1021.
    case SM_CYFULLSCREEN: return Work.Height() - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 17;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 19;
    case SM_CYSMCAPTION: return 17;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_SWAPBUTTON:
    case SM_REMOTESESSION: return 0;
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    case SM_CMONITORS: return Count;
    case SM_XVIRTUALSCREEN: return VirtualScreenRect().Left;
    case SM_YVIRTUALSCREEN: return VirtualScreenRect().Top;
    case SM_CXVIRTUALSCREEN: return VirtualScreenRect().Width();
    case SM_CYVIRTUALSCREEN: return VirtualScreenRect().Height();
    default: return 0;
  }
}

DWORD GetSysColor(int Index) {
  std::lock_guard<std::mutex> G(gSysLock);
  return Index >= 0 && Index < 31 ? gSysColors[Index] : 0;
}

// Repeated calls for an index return the same shared handle. Creating it under the lock keeps two
// threads from making a brush each.
HBRUSH GetSysColorBrush(int Index) {
  if (Index < 0 || Index >= 31) return 0;
  std::lock_guard<std::mutex> G(gSysLock);
  if (!gSysBrushes[Index]) gSysBrushes[Index] = CreateSolidBrush(gSysColors[Index]);
  return gSysBrushes[Index];
}

// Elements outside the table are skipped without failing the call. Only the low 24 bits of a
// colour are kept.
BOOL SetSysColors(int Count, const int* Elements, const COLORREF* Colors) {
  {
    std::lock_guard<std::mutex> G(gSysLock);
    for (int I = 0; I < Count; ++I) {
      int E = Elements[I];
      if (E < 0 || E >= 31) continue;
      gSysColors[E] = Colors[I] & 0xFFFFFF;
      if (gSysBrushes[E]) {
        // Brushes handed out stay valid and take the new colour.
        if (TBrushObject* B = FindBrush(gSysBrushes[E])) B->Log.lbColor = gSysColors[E];
      }
    }
  }
  // Runs after the lock's block has closed, so gSysLock is not held while windows are enumerated.
  // The messages are posted, so this function does not wait for windows to react.
  EnumWindows([](HWND W) {
    PostMessage(W, WM_SYSCOLORCHANGE, 0, 0);
    return BOOL(1);
  });
  return 1;
}

// Answers a few queries and returns 0 for other actions. A null Data still counts as success, with
// nothing written. The type behind Data depends on the action.
BOOL SystemParametersInfo(UINT Action, UINT, void* Data, UINT) {
  switch (Action) {
    case SPI_GETWORKAREA: {
      TScreen& S = Screen();
      std::lock_guard<std::mutex> G(S.Lock);
      if (Data) *static_cast<TRect*>(Data) = S.Monitors[0].WorkArea;
      return 1;
    }
    case SPI_GETWHEELSCROLLLINES:
      if (Data) *static_cast<UINT*>(Data) = 3;
      return 1;
    case SPI_GETKEYBOARDDELAY:
      if (Data) *static_cast<int*>(Data) = 1;
      return 1;
    case SPI_GETKEYBOARDSPEED:
      if (Data) *static_cast<DWORD*>(Data) = 31;
      return 1;
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
    case SPI_GETGRADIENTCAPTIONS:
      // One line serves three flags: gradient captions are reported as on, flat menus and drop
      // shadows as off.
      if (Data) *static_cast<BOOL*>(Data) = Action == SPI_GETGRADIENTCAPTIONS;
      return 1;
    default: return 0;
  }
}

// Monitor handles are 1-based indices into the monitor list.
HMONITOR MonitorFromRect(const TRect* R, DWORD Flags) {
  if (!R) return 0;
  TScreen& S = Screen();
  std::lock_guard<std::mutex> G(S.Lock);
  // The monitor with the largest overlap wins, and on a tie the earlier one. With two 1920-wide
  // monitors side by side, a rectangle from X 1900 to 1960 and 10 high overlaps them by 200 and
  // 400 pixels, so the second is chosen.
  Int64 BestArea = 0;
  HMONITOR Best = 0;
  for (size_t I = 0; I < S.Monitors.size(); ++I) {
    TRect X = S.Monitors[I].Bounds.Intersect(*R);
    Int64 A = Int64(X.Width()) * X.Height();
    if (A > BestArea) {
      BestArea = A;
      Best = HMONITOR(I + 1);
    }
  }
  // An empty rectangle overlaps nothing, so its top left corner decides instead.
  if (!Best && R->IsEmpty()) {
    for (size_t I = 0; I < S.Monitors.size(); ++I)
      if (S.Monitors[I].Bounds.Contains(R->TopLeft())) return HMONITOR(I + 1);
  }
  if (Best) return Best;
  if (Flags == MONITOR_DEFAULTTOPRIMARY) return 1;
  // Measures from the rectangle's centre to the closest pixel of each monitor. The distances are
  // squared, as only their order matters.
  if (Flags == MONITOR_DEFAULTTONEAREST) {
    Int64 BestD = -1;
    TPoint C((R->Left + R->Right) / 2, (R->Top + R->Bottom) / 2);
    for (size_t I = 0; I < S.Monitors.size(); ++I) {
      const TRect& M = S.Monitors[I].Bounds;
      // Right is exclusive, hence the 1 taken off. For a monitor from 0 to 1920 and a centre at
      // 2000 the distance is 2000 - 1919 = 81; it is 0 when the centre lies within the monitor's
      // width.
      Int64 DX = std::max({M.Left - C.X, 0, C.X - (M.Right - 1)});
      Int64 DY = std::max({M.Top - C.Y, 0, C.Y - (M.Bottom - 1)});
      Int64 D = DX * DX + DY * DY;
      if (BestD < 0 || D < BestD) {
        BestD = D;
        Best = HMONITOR(I + 1);
      }
    }
    return Best;
  }
  return 0;
}

// One pixel of area lets the overlap search find the monitor.
HMONITOR MonitorFromPoint(TPoint P, DWORD Flags) {
  TRect R(P.X, P.Y, P.X + 1, P.Y + 1);
  return MonitorFromRect(&R, Flags);
}

// A window whose rectangle can't be had gives the primary monitor, unless the caller asked for
// null. An empty one is treated as the pixel at its top left corner.
HMONITOR MonitorFromWindow(HWND Wnd, DWORD Flags) {
  TRect R;
  if (!GetWindowRect(Wnd, &R)) return Flags == MONITOR_DEFAULTTONULL ? 0 : 1;
  if (R.IsEmpty()) R = {R.Left, R.Top, R.Left + 1, R.Top + 1};
  return MonitorFromRect(&R, Flags);
}

BOOL GetMonitorInfo(HMONITOR Monitor, MONITORINFO* Info) {
  TScreen& S = Screen();
  std::lock_guard<std::mutex> G(S.Lock);
  // Handle 0 is no monitor, so the valid range is 1 up to the count. Handle 1 is the primary one.
  if (!Info || Monitor < 1 || Monitor > S.Monitors.size()) return 0;
  Info->rcMonitor = S.Monitors[Monitor - 1].Bounds;
  Info->rcWork = S.Monitors[Monitor - 1].WorkArea;
  Info->dwFlags = Monitor == 1 ? MONITORINFOF_PRIMARY : 0;
  return 1;
}

// Walks a copy with the lock released, so Func may call the other monitor functions or even
// reconfigure the screen. The result is 1 even when Func stops the walk early.
BOOL EnumDisplayMonitors(const std::function<BOOL(HMONITOR, const TRect&)>& Func) {
  std::vector<TMonitorSetup> Copy;
  {
    TScreen& S = Screen();
    std::lock_guard<std::mutex> G(S.Lock);
    Copy = S.Monitors;
  }
  for (size_t I = 0; I < Copy.size(); ++I)
    if (!Func(HMONITOR(I + 1), Copy[I].Bounds)) break;
  return 1;
}

BOOL IsThemeActive() { return gThemeActive; }
BOOL IsAppThemed() { return gThemeActive; }

void SetThemeActive(bool Active) {
  // The exchange returns the previous value, so setting the same state again sends windows no
  // message.
  if (gThemeActive.exchange(Active) == Active) return;
  EnumWindows([](HWND W) {
    PostMessage(W, WM_THEMECHANGED, 0, 0);
    return BOOL(1);
  });
}

}  // namespace qw
