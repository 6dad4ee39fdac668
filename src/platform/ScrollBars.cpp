#include "platform/ScrollBars.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/Gdi.h"
#include "platform/Window.h"

namespace qw {

namespace {

struct TBarState {
  int Min = 0, Max = 0, Pos = 0, TrackPos = 0;
  UINT Page = 0;
};

struct TBars {
  std::mutex Lock;
  std::map<std::pair<HWND, int>, TBarState> States;
};

TBars& Bars() {
  static TBars* B = new TBars;
  return *B;
}

DWORD StyleOf(int Bar) { return Bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

int ClampPos(const TBarState& S, int Pos) {
  int MaxPos = S.Max - std::max<int>(int(S.Page) - 1, 0);
  return std::clamp(Pos, S.Min, std::max(S.Min, MaxPos));
}

/// The bar's rectangle in window coordinates, and the thumb's inside it (empty when none fits).
bool Geometry(HWND Wnd, int Bar, const TBarState& S, TRect& BarRect, TRect& Thumb) {
  if (!(GetWindowLong(Wnd, GWL_STYLE) & StyleOf(Bar))) return false;
  TRect C = ClientRectInWindow(Wnd);
  int SB = GetSystemMetrics(SM_CXVSCROLL);
  bool Vert = Bar == SB_VERT;
  BarRect = Vert ? TRect(C.Right, C.Top, C.Right + SB, C.Bottom) : TRect(C.Left, C.Bottom, C.Right, C.Bottom + SB);
  int Length = (Vert ? BarRect.Height() : BarRect.Width()) - 2 * SB;
  int Range = S.Max - S.Min + 1;
  Thumb = {};
  if (Length <= 0 || Range <= 0 || int(S.Page) >= Range) return true;
  int Size = S.Page ? std::max(8, int(Int64(Length) * S.Page / Range)) : SB;
  if (Size >= Length) return true;
  int Span = Range - std::max<int>(int(S.Page), 1);
  int Offset = Span > 0 ? int(Int64(Length - Size) * (S.Pos - S.Min) / Span) : 0;
  if (Vert) Thumb = {BarRect.Left, BarRect.Top + SB + Offset, BarRect.Right, BarRect.Top + SB + Offset + Size};
  else Thumb = {BarRect.Left + SB + Offset, BarRect.Top, BarRect.Left + SB + Offset + Size, BarRect.Bottom};
  return true;
}

void RedrawFrame(HWND Wnd) { RedrawWindow(Wnd, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN); }

}  // namespace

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
    St.Pos = ClampPos(St, St.Pos);
    S = St;
  }
  if (Info->fMask & (SIF_RANGE | SIF_PAGE)) {
    bool Needed = S.Max > S.Min && int(S.Page) < S.Max - S.Min + 1;
    if (Needed || !(Info->fMask & SIF_DISABLENOSCROLL)) ShowScrollBar(Wnd, Bar, Needed);
  }
  if (Redraw) RedrawFrame(Wnd);
  return S.Pos;
}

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
  if (New == Style) return 1;
  SetWindowLong(Wnd, GWL_STYLE, New);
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

bool ScrollRequest(const TMessage& Message, int& Pos, int Line, int Page, int Bottom, bool Track) {
  switch (Message.WParamLo()) {
    case SB_LINEUP: Pos -= Line; break;
    case SB_LINEDOWN: Pos += Line; break;
    case SB_PAGEUP: Pos -= Page; break;
    case SB_PAGEDOWN: Pos += Page; break;
    case SB_THUMBPOSITION: Pos = SmallInt(Message.WParamHi()); break;
    case SB_THUMBTRACK:
      if (Track) Pos = SmallInt(Message.WParamHi());
      break;
    case SB_TOP: Pos = 0; break;
    case SB_BOTTOM: Pos = Bottom; break;
    default: return false;
  }
  return true;
}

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
  TBarState S;
  {
    std::lock_guard<std::mutex> G(Bars().Lock);
    auto It = Bars().States.find({Wnd, Bar});
    if (It != Bars().States.end()) S = It->second;
  }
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
  if (At < SB) Code = SB_LINEUP;
  else if (At >= Length - SB) Code = SB_LINEDOWN;
  else if (!Thumb.IsEmpty() && (Vert ? P.Y < Thumb.Top : P.X < Thumb.Left)) Code = SB_PAGEUP;
  else if (!Thumb.IsEmpty() && (Vert ? P.Y >= Thumb.Bottom : P.X >= Thumb.Right)) Code = SB_PAGEDOWN;
  else return;  // on the thumb: nothing to do without a drag
  UINT Msg = Vert ? WM_VSCROLL : WM_HSCROLL;
  SendMessage(Wnd, Msg, WPARAM(Code), 0);
  SendMessage(Wnd, Msg, WPARAM(SB_ENDSCROLL), 0);
}

void ForgetScrollBars(HWND Wnd) {
  std::lock_guard<std::mutex> G(Bars().Lock);
  Bars().States.erase({Wnd, SB_HORZ});
  Bars().States.erase({Wnd, SB_VERT});
}

}  // namespace qw
