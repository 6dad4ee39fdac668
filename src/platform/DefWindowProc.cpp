// DefWindowProc: what a window does with a message its own procedure leaves alone.
#include <cstring>

#include "platform/WindowSystem.h"

namespace qw {

using namespace ws;

// Size includes the terminating zero, and the result does not: "Hello" with Size 4 writes "Hel"
// and returns 3. A null buffer or zero size writes nothing.
LRESULT AnswerGetText(std::string_view Text, WPARAM Size, LPARAM Buffer) {
  char* Buf = reinterpret_cast<char*>(Buffer);
  if (!Buf || Size == 0) return 0;
  size_t N = std::min(Text.size(), size_t(Size) - 1);
  std::memcpy(Buf, Text.data(), N);
  Buf[N] = 0;
  return LRESULT(N);
}

// ---- DefWindowProc

namespace {

// Tests run from the inside out: client area, scroll bars, sizing edges, caption, and the plain
// border for what is left. P is relative to the window's corner, the same space as W.Client.
LRESULT HitTest(TWnd& W, TPoint Screen) {
  TRect R = ScreenWindowRect(W);
  if (!R.Contains(Screen)) return HTNOWHERE;
  TPoint P = Screen - R.TopLeft();
  if (W.Client.Contains(P)) return HTCLIENT;
  TRect I = FrameInsets(W.Style, W.ExStyle);
  // The left inset serves as the frame thickness on all four sides.
  int F = I.Left;
  // The bars lie just outside the client rectangle. The corner where both would meet matches
  // neither test and falls through to the tests below.
  if (W.Style & WS_VSCROLL && P.X >= W.Client.Right && P.X < W.Client.Right + GetSystemMetrics(SM_CXVSCROLL) &&
      P.Y >= W.Client.Top && P.Y < W.Client.Bottom)
    return HTVSCROLL;
  if (W.Style & WS_HSCROLL && P.Y >= W.Client.Bottom && P.Y < W.Client.Bottom + GetSystemMetrics(SM_CYHSCROLL) &&
      P.X >= W.Client.Left && P.X < W.Client.Right)
    return HTHSCROLL;
  if (W.Style & WS_THICKFRAME) {
    // Corners are tested before edges, because a corner point sets two of these flags and would
    // otherwise be taken for a plain edge.
    bool L = P.X < F, Rt = P.X >= R.Width() - F, T = P.Y < F, B = P.Y >= R.Height() - F;
    if (T && L) return HTTOPLEFT;
    if (T && Rt) return HTTOPRIGHT;
    if (B && L) return HTBOTTOMLEFT;
    if (B && Rt) return HTBOTTOMRIGHT;
    if (L) return HTLEFT;
    if (Rt) return HTRIGHT;
    if (T) return HTTOP;
    if (B) return HTBOTTOM;
  }
  // WS_CAPTION consists of more than one bit, so the whole mask is compared; a window with only a
  // border must not pass.
  if ((W.Style & WS_CAPTION) == WS_CAPTION && P.Y >= F && P.Y < W.Client.Top) {
    int Btn = GetSystemMetrics(SM_CXSIZE);
    // With a width of 200, F 4 and Btn 18, the close button starts at x 176.
    if ((W.Style & WS_SYSMENU) && P.X >= R.Width() - F - Btn - 2) return HTCLOSE;
    return HTCAPTION;
  }
  return HTBORDER;
}

HCURSOR CursorForHit(LRESULT Hit) {
  switch (Hit) {
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return IDC_ARROW;
  }
}

}  // namespace

LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WP, LPARAM LP) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  switch (Msg) {
    case WM_NCCREATE: {
      auto* CS = reinterpret_cast<CREATESTRUCT*>(LP);
      // The creation text becomes the window text here, so a procedure that keeps WM_NCCREATE to
      // itself must store it on its own.
      if (CS && CS->lpszName) W->Text = CS->lpszName;
      return 1;
    }
    case WM_NCCALCSIZE: {
      TRect* R = reinterpret_cast<TRect*>(LP);
      if (!R) return 0;
      TRect I = FrameInsets(W->Style, W->ExStyle);
      // A nonzero WP means LP points to NCCALCSIZE_PARAMS, whose first rectangle is the proposed
      // window. Either way the rectangle is shrunk in place to the client area.
      if (WP) R = &reinterpret_cast<NCCALCSIZE_PARAMS*>(LP)->rgrc[0];
      R->Left += I.Left;
      R->Top += I.Top;
      R->Right -= I.Right;
      R->Bottom -= I.Bottom;
      return 0;
    }
    case WM_GETMINMAXINFO: {
      auto* MM = reinterpret_cast<MINMAXINFO*>(LP);
      if (!MM) return 0;
      MM->ptMaxSize = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      MM->ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
      // The tracking limit is the virtual screen, so a window may be dragged larger than the
      // primary screen.
      MM->ptMaxTrackSize = {GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* Pos = reinterpret_cast<WINDOWPOS*>(LP);
      if (!Pos) return 0;
      // WM_MOVE reports the client corner: a window at 100,50 whose client area starts at 4,23
      // sends 104,73.
      if (!(Pos->flags & SWP_NOMOVE))
        SendMessage(Wnd, WM_MOVE, 0, MAKELPARAM(W->Rect.Left + W->Client.Left, W->Rect.Top + W->Client.Top));
      // The WM_MOVE handler may have destroyed the window, so it is looked up again before its
      // style and size are read.
      if (!(Pos->flags & SWP_NOSIZE) && (W = FindWnd(Wnd)))
        SendMessage(Wnd, WM_SIZE,
                    W->Style & WS_MAXIMIZE   ? SIZE_MAXIMIZED
                    : W->Style & WS_MINIMIZE ? SIZE_MINIMIZED
                                             : SIZE_RESTORED,
                    MAKELPARAM(W->Client.Width(), W->Client.Height()));
      return 0;
    }
    case WM_SETTEXT:
      W->Text = LP ? reinterpret_cast<const char*>(LP) : "";
      if ((W->Style & WS_CAPTION) == WS_CAPTION) InvalidateTree(Wnd, nullptr, false, false, true);
      return 1;
    case WM_GETTEXT: return AnswerGetText(W->Text, WP, LP);
    case WM_GETTEXTLENGTH: return LRESULT(W->Text.size());
    case WM_CLOSE: DestroyWindow(Wnd); return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are not part of it and are masked off: 0xF032 counts
      // as 0xF030.
      switch (WP & 0xFFF0) {
        // Closing goes through WM_CLOSE, which gives the window's own procedure the chance to
        // refuse before the default destroys it.
        case SC_CLOSE: SendMessage(Wnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(Wnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(Wnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(Wnd, SW_RESTORE); return 0;
        // SC_KEYMENU, sent by the system key cases below, also ends here without effect unless a
        // window's own procedure handles it.
        default: return 0;
      }
    case WM_NCHITTEST: return HitTest(*W, {GET_X_LPARAM(LP), GET_Y_LPARAM(LP)});
    case WM_SETCURSOR: {
      // The parent is asked first, and so on up the chain; a nonzero answer settles the cursor.
      if (W->Parent && SendMessage(W->Parent, WM_SETCURSOR, WP, LP)) return 1;
      LRESULT Hit = SmallInt(LOWORD(LP));
      // Returns 0 even after setting a cursor, so a child whose parent was asked first still puts
      // its own class cursor on top.
      if (Hit == HTCLIENT) {
        if (W->Class->Cursor) SetCursor(W->Class->Cursor);
        return 0;
      }
      SetCursor(CursorForHit(Hit));
      return 1;
    }
    case WM_MOUSEACTIVATE:
      if (W->Parent) {
        LRESULT R = SendMessage(W->Parent, WM_MOUSEACTIVATE, WP, LP);
        if (R) return R;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // A nonzero high word means the window is minimized, and then it does not take the focus.
      if (LOWORD(WP) != WA_INACTIVE && !HIWORD(WP)) SetFocus(Wnd);
      return 0;
    case WM_NCACTIVATE: InvalidateTree(Wnd, nullptr, false, false, true); return 1;
    // The wheel climbs from parent to parent until some procedure keeps it.
    case WM_MOUSEWHEEL: return W->Parent ? SendMessage(W->Parent, Msg, WP, LP) : 0;
    case WM_CANCELMODE:
      if (GetCapture() == Wnd) ReleaseCapture();
      return 0;
    case WM_ERASEBKGND: {
      HBRUSH B = W->Class->Background;
      // Without a class brush, 0 tells the sender that the background was not erased.
      if (!B) return 0;
      TRect R;
      GetClientRect(Wnd, &R);
      FillRect(HDC(WP), R, B);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT PS;
      // The pair draws nothing itself, but it validates the update region; without it WM_PAINT
      // would keep coming back.
      BeginPaint(Wnd, &PS);
      EndPaint(Wnd, &PS);
      return 0;
    }
    case WM_NCPAINT: {
      HDC DC = GetWindowDC(Wnd);
      DrawNonClient(Wnd, DC);
      ReleaseDC(Wnd, DC);
      return 0;
    }
    case WM_PRINT: {
      HDC DC = HDC(WP);
      if ((LP & PRF_CHECKVISIBLE) && !IsWindowVisible(Wnd)) return 0;
      if (LP & PRF_NONCLIENT) DrawNonClient(Wnd, DC);
      TPoint Old;
      // The client part is drawn with the origin at the client area.
      if (LP & PRF_NONCLIENT) OffsetViewportOrgEx(DC, W->Client.Left, W->Client.Top, &Old);
      else GetViewportOrgEx(DC, &Old);
      if (LP & PRF_ERASEBKGND) SendMessage(Wnd, WM_ERASEBKGND, WP, 0);
      if (LP & PRF_CLIENT) SendMessage(Wnd, WM_PRINTCLIENT, WP, LP);
      // The handlers just called may have destroyed the window. The child list is copied because
      // printing a child may change it.
      if ((LP & PRF_CHILDREN) && (W = FindWnd(Wnd))) {
        std::vector<HWND> Kids = W->Children;
        TPoint Here;
        GetViewportOrgEx(DC, &Here);
        // Drawn from last to first, so the first child in the list ends up on top.
        for (auto It = Kids.rbegin(); It != Kids.rend(); ++It) {
          TWnd* C = FindWnd(*It);
          if (!C || !(C->Style & WS_VISIBLE)) continue;
          TDCSaver Saver(DC);
          // Placed from Here, read once before the loop, so one child's origin does not build on
          // that of the child before it.
          SetViewportOrgEx(DC, Here.X + C->Rect.Left, Here.Y + C->Rect.Top, nullptr);
          IntersectClipRect(DC, 0, 0, C->Rect.Width(), C->Rect.Height());
          // PRF_NONCLIENT is forced because the origin is the child's window corner; the flag
          // makes the child draw its frame and shift to its own client area.
          SendMessage(*It, WM_PRINT, WP, LP | PRF_NONCLIENT);
        }
      }
      SetViewportOrgEx(DC, Old.X, Old.Y, nullptr);
      return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      // Edits and list boxes get window colours, the others button face. The returned brush
      // matches the background colour set for text.
      bool Edit = Msg == WM_CTLCOLOREDIT || Msg == WM_CTLCOLORLISTBOX;
      SetTextColor(HDC(WP), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(HDC(WP), GetSysColor(Edit ? COLOR_WINDOW : COLOR_BTNFACE));
      return LRESULT(GetSysColorBrush(Edit ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_SETREDRAW: W->Redraw = WP != 0; return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return 1;
    case WM_GETICON: return 0;
    // System keys act on the top-level window, whichever of its windows has the focus: Alt+F4
    // closes it; Alt with a character, F10, and Alt pressed and released alone open its menu.
    case WM_SYSKEYDOWN:
      // Bit 29 of LP is set while Alt is down. The command is posted, so this key message finishes
      // before the window closes.
      if (WP == WPARAM(VK_F4) && (LP & (1 << 29))) PostMessage(TopLevelOf(Wnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      else if (WP == WPARAM(VK_F10) && GetKeyState(VK_SHIFT) >= 0)
        SendMessage(TopLevelOf(Wnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSKEYUP:
      if (TThreadQueue& Q = MyQueue(); IsAltKey(WP) && Q.AltAlone) {
        // Cleared before sending, so one lone press of Alt opens the menu only once.
        Q.AltAlone = false;
        SendMessage(TopLevelOf(Wnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      // Control characters below the space are ignored; others travel in LP so the menu can match
      // them.
      if (WP >= WPARAM(' ')) SendMessage(TopLevelOf(Wnd), WM_SYSCOMMAND, SC_KEYMENU, LPARAM(WP));
      return 0;
    default: return 0;
  }
}

}  // namespace qw
