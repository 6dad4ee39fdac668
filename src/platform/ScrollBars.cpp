/*
 * Keeps the range, page and position of each window's scroll bars in one locked table and turns
 * them into thumbs, mouse handling and scroll messages. SetScrollInfo stores values and shows or
 * hides the bar, and painting and hit testing both derive the layout afresh from Geometry. A click
 * becomes a scroll message or a drag loop; neither moves the stored position, so the window must
 * answer, for instance with ScrollRequest followed by SetScrollInfo. ForgetScrollBars has to be
 * called for a window that goes away, as nothing else removes its entries.
 */
#include "platform/ScrollBars.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/Gdi.h"
#include "platform/Window.h"

namespace qw {

namespace {

// Min and Max are both inclusive, and a Page of 0 means no page size is set. TrackPos is written
// only by a thumb drag.
struct TBarState {
  int Min = 0, Max = 0, Pos = 0, TrackPos = 0;
  UINT Page = 0;
};

struct TBars {
  std::mutex Lock;
  std::map<std::pair<HWND, int>, TBarState> States;
};

TBars& Bars() {
  // Allocated and never deleted, so the table still exists for calls made while static objects are
  // destroyed at exit.
  static TBars* B = new TBars;
  return *B;
}

// Anything but SB_HORZ counts as vertical.
DWORD StyleOf(int Bar) { return Bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// The last position is the one that shows the last full page: with 0 to 99 and a page of 10 it is
// 90. The inner max keeps the upper limit from falling below Min, which std::clamp does not allow.
int ClampPos(const TBarState& S, int Pos) {
  int MaxPos = S.Max - std::max<int>(int(S.Page) - 1, 0);
  return std::clamp(Pos, S.Min, std::max(S.Min, MaxPos));
}

/// The bar's rectangle in window coordinates, and the thumb's inside it (empty when none fits).
bool Geometry(HWND Wnd, int Bar, const TBarState& S, TRect& BarRect, TRect& Thumb) {
  // False means the window has no such bar. True with an empty thumb means the bar is there but
  // has nothing to drag, which callers must test separately.
  if (!(GetWindowLong(Wnd, GWL_STYLE) & StyleOf(Bar))) return false;
  TRect C = ClientRectInWindow(Wnd);
  int SB = GetSystemMetrics(SM_CXVSCROLL);
  bool Vert = Bar == SB_VERT;
  BarRect = Vert ? TRect(C.Right, C.Top, C.Right + SB, C.Bottom) : TRect(C.Left, C.Bottom, C.Right, C.Bottom + SB);
  // The arrow buttons at both ends are taken off. What is left is the track.
  int Length = (Vert ? BarRect.Height() : BarRect.Width()) - 2 * SB;
  int Range = S.Max - S.Min + 1;
  Thumb = {};
  if (Length <= 0 || Range <= 0 || int(S.Page) >= Range) return true;
  // However long the range, the thumb stays large enough to take with the mouse.
  int Size = S.Page ? std::max(SB, int(Int64(Length) * S.Page / Range)) : SB;
  if (Size >= Length) return true;
  int Span = Range - std::max<int>(int(S.Page), 1);
  // Scales the position over the free part of the track, in 64 bits because the product can exceed
  // an int. On a 200-pixel bar with 17-pixel buttons the track is 166; range 0 to 99 and page 10
  // give a thumb of 17, and position 45 gives 149 * 45 / 90 = 74. Position 90 gives 149, the very
  // end.
  int Offset = Span > 0 ? int(Int64(Length - Size) * (S.Pos - S.Min) / Span) : 0;
  if (Vert) Thumb = {BarRect.Left, BarRect.Top + SB + Offset, BarRect.Right, BarRect.Top + SB + Offset + Size};
  else Thumb = {BarRect.Left + SB + Offset, BarRect.Top, BarRect.Left + SB + Offset + Size, BarRect.Bottom};
  return true;
}

void RedrawFrame(HWND Wnd) { RedrawWindow(Wnd, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN); }

// Returns a copy, so the caller holds no lock while it draws or sends messages. A bar never set up
// reads as zeros.
TBarState StateOf(HWND Wnd, int Bar) {
  std::lock_guard<std::mutex> G(Bars().Lock);
  auto It = Bars().States.find({Wnd, Bar});
  return It == Bars().States.end() ? TBarState() : It->second;
}

/// The thumb being dragged on this thread: its window, bar and full position (the scroll
/// message carries only the position's low 16 bits).
struct TThumbDrag {
  // 0 while no drag is going on.
  HWND Wnd = 0;
  int Bar = 0;
  int Pos = 0;
};
thread_local TThumbDrag gThumbDrag;

/// Drags the thumb with the mouse until the button is released (Escape puts it back): the window
/// gets SB_THUMBTRACK for every position on the way, then SB_THUMBPOSITION and SB_ENDSCROLL.
void TrackThumb(HWND Wnd, int Bar, TPoint Grab) {
  const bool Vert = Bar == SB_VERT;
  const UINT Msg = Vert ? WM_VSCROLL : WM_HSCROLL;
  // The drag works from this snapshot throughout, so a handler that changes the range midway does
  // not shift the mapping under the mouse. It also holds the position Escape returns to.
  const TBarState Start = StateOf(Wnd, Bar);
  TRect BarRect, Thumb;
  if (!Geometry(Wnd, Bar, Start, BarRect, Thumb) || Thumb.IsEmpty()) return;
  const int SB = GetSystemMetrics(SM_CXVSCROLL);
  const int Track = (Vert ? BarRect.Height() : BarRect.Width()) - 2 * SB;  // where the thumb runs
  const int Size = Vert ? Thumb.Height() : Thumb.Width();
  const int Span = Start.Max - Start.Min + 1 - std::max<int>(int(Start.Page), 1);
  TRect W;
  GetWindowRect(Wnd, &W);
  // The thumb keeps the point where it was taken under the mouse.
  const int Offset = Vert ? Grab.Y - W.Top - Thumb.Top : Grab.X - W.Left - Thumb.Left;
  // Turns a screen point into a position, reading the window's place again in case it has moved.
  // Adding half the divisor rounds to the nearest position, undoing the rounding down in Geometry:
  // with the track 166, thumb 17 and 90 steps, offset 74 gives (74 * 90 + 74) / 149 = 45, where
  // plain division would give 44.
  auto PosAt = [&](TPoint Screen) {
    GetWindowRect(Wnd, &W);
    int ThumbStart = (Vert ? Screen.Y - W.Top - BarRect.Top : Screen.X - W.Left - BarRect.Left) - SB - Offset;
    if (Track <= Size || Span <= 0) return Start.Min;
    ThumbStart = std::clamp(ThumbStart, 0, Track - Size);
    return Start.Min + int((Int64(ThumbStart) * Span + (Track - Size) / 2) / (Track - Size));
  };
  auto Send = [&](int Code, int Pos) {
    // Set before the message goes out, so that ThumbPos can find the full position while the
    // window handles it.
    gThumbDrag = {Wnd, Bar, Pos};
    {
      // The lock ends with this block. The handler is likely to call SetScrollInfo, which takes
      // the same mutex.
      std::lock_guard<std::mutex> G(Bars().Lock);
      Bars().States[{Wnd, Bar}].TrackPos = Pos;
    }
    SendMessage(Wnd, Msg, MAKEWPARAM(Code, Pos), 0);
  };
  int Pos = Start.Pos;
  SetCapture(Wnd);
  MSG M;
  bool Done = false;
  // A handler may destroy the window or take the capture away, and either one ends the drag.
  while (!Done && GetCapture() == Wnd && IsWindow(Wnd)) {
    if (!GetMessage(&M, 0, 0, 0)) {
      // The quit message was consumed here, so it is posted again for the outer message loop to
      // see.
      PostQuitMessage(int(M.wParam));
      break;
    }
    // Input that was queued before the capture comes as the non-client messages it was then.
    switch (M.message) {
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE:
        if (int P = PosAt(M.pt); P != Pos) Send(SB_THUMBTRACK, Pos = P);
        break;
      case WM_LBUTTONUP:
      case WM_NCLBUTTONUP: Done = true; break;
      case WM_KEYDOWN:
        if (M.wParam == VK_ESCAPE) {
          Pos = Start.Pos;
          Done = true;
        }
        break;
      // Other keys and buttons are swallowed during the drag. Messages outside this list are
      // dispatched, so painting and timers go on.
      case WM_KEYUP:
      case WM_CHAR:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN: break;
      default:
        TranslateMessage(&M);
        DispatchMessage(&M);
        break;
    }
  }
  if (GetCapture() == Wnd) ReleaseCapture();
  // Sent after a cancelled or interrupted drag too, so the window gets a final position and an
  // end.
  if (IsWindow(Wnd)) {
    Send(SB_THUMBPOSITION, Pos);
    SendMessage(Wnd, Msg, WPARAM(SB_ENDSCROLL), 0);
  }
  // Cleared only after the last messages, which still need the full position.
  gThumbDrag = {};
}

/// The position a thumb message names: the full one while this thread drags a thumb.
int ThumbPos(const TMessage& Message) {
  // With 70000 being dragged the message carries 70000 - 65536 = 4464; the low bits match, so
  // 70000 is returned. A message with other low bits did not come from the current drag step and
  // is read as it stands.
  const Word Low = Message.WParamHi();
  if (gThumbDrag.Wnd && Word(gThumbDrag.Pos) == Low) return gThumbDrag.Pos;
  return SmallInt(Low);
}

}  // namespace

// Applies range, page and position in that order, as each is limited by the one before. Returns
// the position after clamping, or 0 for a null Info, a dead window or a bar other than the two
// standard ones.
int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, BOOL Redraw) {
  if (!Info || !IsWindow(Wnd) || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
  TBarState S;
  {
    std::lock_guard<std::mutex> G(Bars().Lock);
    TBarState& St = Bars().States[{Wnd, Bar}];
    if (Info->fMask & SIF_RANGE) {
      St.Min = Info->nMin;
      St.Max = std::max(Info->nMin, Info->nMax);
    }
    if (Info->fMask & SIF_PAGE) St.Page = std::min<UINT>(Info->nPage, UINT(St.Max - St.Min + 1));
    if (Info->fMask & SIF_POS) St.Pos = Info->nPos;
    // Clamped even when only the range or page was given, so a shrinking range pulls the position
    // back inside.
    St.Pos = ClampPos(St, St.Pos);
    S = St;
  }
  if (Info->fMask & (SIF_RANGE | SIF_PAGE)) {
    // A bar is needed only when the range exceeds one page. With SIF_DISABLENOSCROLL an unneeded
    // bar is left as it is instead of being hidden.
    bool Needed = S.Max > S.Min && int(S.Page) < S.Max - S.Min + 1;
    if (Needed || !(Info->fMask & SIF_DISABLENOSCROLL)) ShowScrollBar(Wnd, Bar, Needed);
  }
  if (Redraw) RedrawFrame(Wnd);
  return S.Pos;
}

// Fills only the fields named in fMask. A bar with no stored state reports zeros and still
// succeeds.
BOOL GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info) {
  if (!Info) return 0;
  std::lock_guard<std::mutex> G(Bars().Lock);
  auto It = Bars().States.find({Wnd, Bar});
  TBarState S = It == Bars().States.end() ? TBarState() : It->second;
  if (Info->fMask & SIF_RANGE) {
    Info->nMin = S.Min;
    Info->nMax = S.Max;
  }
  if (Info->fMask & SIF_PAGE) Info->nPage = S.Page;
  if (Info->fMask & SIF_POS) Info->nPos = S.Pos;
  if (Info->fMask & SIF_TRACKPOS) Info->nTrackPos = S.TrackPos;
  return 1;
}

int SetScrollPos(HWND Wnd, int Bar, int Pos, BOOL Redraw) {
  int Old = GetScrollPos(Wnd, Bar);
  SCROLLINFO I;
  I.fMask = SIF_POS;
  I.nPos = Pos;
  SetScrollInfo(Wnd, Bar, &I, Redraw);
  return Old;
}

int GetScrollPos(HWND Wnd, int Bar) {
  SCROLLINFO I;
  I.fMask = SIF_POS;
  GetScrollInfo(Wnd, Bar, &I);
  return I.nPos;
}

BOOL SetScrollRange(HWND Wnd, int Bar, int Min, int Max, BOOL Redraw) {
  SCROLLINFO I;
  I.fMask = SIF_RANGE;
  I.nMin = Min;
  I.nMax = Max;
  SetScrollInfo(Wnd, Bar, &I, Redraw);
  return 1;
}

BOOL GetScrollRange(HWND Wnd, int Bar, int* Min, int* Max) {
  SCROLLINFO I;
  I.fMask = SIF_RANGE;
  GetScrollInfo(Wnd, Bar, &I);
  if (Min) *Min = I.nMin;
  if (Max) *Max = I.nMax;
  return 1;
}

BOOL ShowScrollBar(HWND Wnd, int Bar, BOOL Show) {
  if (!IsWindow(Wnd)) return 0;
  DWORD Mask = Bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : StyleOf(Bar);
  LongInt Style = GetWindowLong(Wnd, GWL_STYLE);
  LongInt New = Show ? (Style | LongInt(Mask)) : (Style & ~LongInt(Mask));
  // Stopping here when the style already fits avoids a frame recalculation on each SetScrollInfo
  // call.
  if (New == Style) return 1;
  SetWindowLong(Wnd, GWL_STYLE, New);
  // Changes neither size, place nor order; SWP_FRAMECHANGED alone makes the window work out its
  // client area again with or without the bar.
  SetWindowPos(Wnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return 1;
}

int SetScrollBar(HWND Wnd, int Bar, int Max, int Page, int Pos, UINT Mask) {
  SCROLLINFO SI;
  SI.fMask = Mask;
  SI.nMin = 0;
  SI.nMax = Max;
  SI.nPage = UINT(Page);
  SI.nPos = Pos;
  return SetScrollInfo(Wnd, Bar, &SI, true);
}

// Applies a scroll message to Pos without limiting it, so the result may lie outside the range
// until SetScrollInfo clamps it. Codes that ask for no movement, such as SB_ENDSCROLL, return
// false. With Track off, SB_THUMBTRACK returns true but leaves Pos alone.
bool ScrollRequest(const TMessage& Message, int& Pos, int Line, int Page, int Bottom, bool Track) {
  switch (Message.WParamLo()) {
    case SB_LINEUP: Pos -= Line; break;
    case SB_LINEDOWN: Pos += Line; break;
    case SB_PAGEUP: Pos -= Page; break;
    case SB_PAGEDOWN: Pos += Page; break;
    case SB_THUMBPOSITION: Pos = ThumbPos(Message); break;
    case SB_THUMBTRACK:
      if (Track) Pos = ThumbPos(Message);
      break;
    case SB_TOP: Pos = 0; break;
    case SB_BOTTOM: Pos = Bottom; break;
    default: return false;
  }
  return true;
}

// Draws the thumbs only, and only for bars that have stored state. The state is copied first, so
// the lock is free while drawing.
void PaintScrollBarThumbs(HWND Wnd, HDC WindowDC) {
  for (int Bar : {SB_HORZ, SB_VERT}) {
    TBarState S;
    {
      std::lock_guard<std::mutex> G(Bars().Lock);
      auto It = Bars().States.find({Wnd, Bar});
      if (It == Bars().States.end()) continue;
      S = It->second;
    }
    TRect BarRect, Thumb;
    if (!Geometry(Wnd, Bar, S, BarRect, Thumb) || Thumb.IsEmpty()) continue;
    FillRect(WindowDC, Thumb, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(WindowDC, Thumb, EDGE_RAISED, BF_RECT);
  }
}

void ScrollBarClick(HWND Wnd, LRESULT Hit, TPoint Screen) {
  int Bar = Hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  TBarState S = StateOf(Wnd, Bar);
  TRect BarRect, Thumb;
  if (!Geometry(Wnd, Bar, S, BarRect, Thumb)) return;
  TRect W;
  GetWindowRect(Wnd, &W);
  TPoint P(Screen.X - W.Left, Screen.Y - W.Top);
  int SB = GetSystemMetrics(SM_CXVSCROLL);
  bool Vert = Bar == SB_VERT;
  int At = Vert ? P.Y - BarRect.Top : P.X - BarRect.Left;
  int Length = Vert ? BarRect.Height() : BarRect.Width();
  int Code;
  // The buttons are tested before the thumb, and what remains is the thumb itself or a track
  // without one. TrackThumb returns at once in the second case.
  if (At < SB) Code = SB_LINEUP;
  else if (At >= Length - SB) Code = SB_LINEDOWN;
  else if (!Thumb.IsEmpty() && (Vert ? P.Y < Thumb.Top : P.X < Thumb.Left)) Code = SB_PAGEUP;
  else if (!Thumb.IsEmpty() && (Vert ? P.Y >= Thumb.Bottom : P.X >= Thumb.Right)) Code = SB_PAGEDOWN;
  else {
    TrackThumb(Wnd, Bar, Screen);
    return;
  }
  UINT Msg = Vert ? WM_VSCROLL : WM_HSCROLL;
  SendMessage(Wnd, Msg, WPARAM(Code), 0);
  SendMessage(Wnd, Msg, WPARAM(SB_ENDSCROLL), 0);
}

// Without this, a later window given the same handle would start with the old range and position.
void ForgetScrollBars(HWND Wnd) {
  std::lock_guard<std::mutex> G(Bars().Lock);
  Bars().States.erase({Wnd, SB_HORZ});
  Bars().States.erase({Wnd, SB_VERT});
}

}  // namespace qw
