// The standard scroll bars of windows (WS_HSCROLL, WS_VSCROLL) by the platform's names: their
// range, page and position, showing and hiding, the thumb's painting and clicks on the bars.
#pragma once

#include "platform/Geometry.h"

namespace qw {

inline constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
inline constexpr int SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
                     SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6,
                     SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;
inline constexpr UINT SIF_RANGE = 1, SIF_PAGE = 2, SIF_POS = 4, SIF_DISABLENOSCROLL = 8, SIF_TRACKPOS = 0x10,
                      SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};

/// Sets the bar's range, page and position (those in fMask); the bar is shown while the range
/// is larger than the page. Answers the position.
int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, BOOL Redraw);
BOOL GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info);
int SetScrollPos(HWND Wnd, int Bar, int Pos, BOOL Redraw);
int GetScrollPos(HWND Wnd, int Bar);
BOOL SetScrollRange(HWND Wnd, int Bar, int Min, int Max, BOOL Redraw);
BOOL GetScrollRange(HWND Wnd, int Bar, int* Min, int* Max);
BOOL ShowScrollBar(HWND Wnd, int Bar, BOOL Show);
/// Sets the bar's range to 0..Max, its page and its position in one call (SetScrollInfo with
/// Mask); answers the position.
int SetScrollBar(HWND Wnd, int Bar, int Max, int Page, int Pos, UINT Mask = SIF_ALL);
/// Moves Pos as a WM_VSCROLL or WM_HSCROLL Message asks: by Line or Page, to 0, to Bottom, or to
/// the thumb (SB_THUMBTRACK only while Track). False for a request that moves nothing
/// (SB_ENDSCROLL): Pos is then as it was.
bool ScrollRequest(const TMessage& Message, int& Pos, int Line, int Page, int Bottom, bool Track = true);
/// The first shown line that brings Line into view, Page lines showing from Top, with the least
/// scrolling: Top itself when Line is in view.
constexpr int ScrollToShow(int Line, int Top, int Page) {
  return Line < Top ? Line : Line >= Top + Page ? Line - Page + 1 : Top;
}

/// Draws the thumbs of the window's scroll bars on its window DC (the bars themselves are the
/// frame's).
void PaintScrollBarThumbs(HWND Wnd, HDC WindowDC);
/// A press on a scroll bar (hit code HTHSCROLL or HTVSCROLL at a screen point): the window gets
/// WM_HSCROLL or WM_VSCROLL with the part pressed, then SB_ENDSCROLL. A press on the thumb drags
/// it until the button is released: SB_THUMBTRACK for each position on the way, then
/// SB_THUMBPOSITION; ScrollRequest reads the full position of a dragged thumb, however large.
void ScrollBarClick(HWND Wnd, LRESULT Hit, TPoint Screen);
/// Forgets the scroll bars of a window that is destroyed.
void ForgetScrollBars(HWND Wnd);

}  // namespace qw
