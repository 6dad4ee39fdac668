/*
 * Checks when windows are asked to paint, which area they get and which pixels result. The tests
 * invalidate, scroll or resize, let the messages run, and then compare the message log, the
 * recorded paint rectangle and pixels read back from a device context. The queue is pumped before
 * a paint log is started, so that the first paint of a new window is not counted.
 */
#include <gtest/gtest.h>

#include "support/WindowTestKit.h"
#include "platform/Gdi.h"

namespace qw {
namespace {

using test::MessageLog;
using test::WatchMessages;
using Lines = std::vector<std::string>;

class Painting : public test::WindowTest {};

TRect gPaintRect;
BOOL gErase = 0;
// BeginPaint sends WM_ERASEBKGND from within, and PAINT is logged after EndPaint, so an erasing
// paint logs ERASE first. The rectangle and the erase flag are copied out because PS ends with the
// call.
LRESULT PaintRecorder(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  if (Msg == WM_PAINT) {
    PAINTSTRUCT PS;
    BeginPaint(W, &PS);
    gPaintRect = PS.rcPaint;
    gErase = PS.fErase;
    HBRUSH B = CreateSolidBrush(0x0000FF);
    FillRect(PS.hdc, {0, 0, 1000, 1000}, B);  // clipped to what was invalid
    DeleteObject(B);
    EndPaint(W, &PS);
    MessageLog().push_back("PAINT");
    return 0;
  }
  if (Msg == WM_ERASEBKGND) MessageLog().push_back("ERASE");
  return DefWindowProc(W, Msg, WP, LP);
}

HWND PaintWindow(TRect R) {
  WNDCLASSEX C;
  C.lpfnWndProc = PaintRecorder;
  C.lpszClassName = "Painter";
  // A system colour is given as its index plus one. With this brush DefWindowProc can erase the
  // background, which is why fErase comes back false.
  C.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  RegisterClassEx(C);
  return CreateWindowEx(0, "Painter", "", WS_POPUP | WS_VISIBLE, R.Left, R.Top, R.Width(), R.Height(), 0, 0, 0,
                        nullptr);
}

TEST_F(Painting, PaintComesWhenTheQueueIsEmpty) {
  HWND W = PaintWindow({0, 0, 100, 100});
  test::PumpMessages();
  MessageLog().clear();
  // The first paint turned the whole window red. It is covered with the background colour here, so
  // red found later must come from the second paint.
  HDC Clear = GetDC(W);
  FillRect(Clear, {0, 0, 100, 100}, GetSysColorBrush(COLOR_WINDOW));
  ReleaseDC(W, Clear);
  TRect R1(10, 10, 20, 20), R2(30, 5, 40, 15);
  // R1 asks for an erase and R2 does not; one request is enough for the coming paint to erase.
  InvalidateRect(W, &R1, true);
  InvalidateRect(W, &R2, false);
  PostMessage(W, WM_USER, 0, 0);
  MSG M;
  ASSERT_TRUE(GetMessage(&M, 0, 0, 0));
  EXPECT_EQ(M.message, WM_USER) << "posted messages first";
  ASSERT_TRUE(GetMessage(&M, 0, 0, 0));
  EXPECT_EQ(M.message, WM_PAINT);
  DispatchMessage(&M);
  EXPECT_EQ(MessageLog(), (Lines{"ERASE", "PAINT"})) << "erased inside BeginPaint";
  EXPECT_EQ(gPaintRect, TRect(10, 5, 40, 20)) << "the union of the invalid parts";
  EXPECT_FALSE(gErase) << "the background was erased";
  EXPECT_FALSE(PeekMessage(&M, 0, 0, 0, PM_REMOVE)) << "validated by BeginPaint";
  // Only the invalid parts were painted.
  HDC DC = GetDC(W);
  // (15, 15) lies in R1. (25, 15) lies in the gap between R1, which ends at 20, and R2, which
  // begins at 30: inside rcPaint but never invalid, so the fill must not touch it.
  EXPECT_EQ(GetPixel(DC, 15, 15), 0x0000FFu);
  EXPECT_EQ(GetPixel(DC, 25, 15), GetSysColor(COLOR_WINDOW));
  ReleaseDC(W, DC);
  // Validation removes the need to paint; a paint handler that does not validate repeats.
  InvalidateRect(W, nullptr, false);
  ValidateRect(W, nullptr);
  EXPECT_FALSE(PeekMessage(&M, 0, 0, 0, PM_NOREMOVE));
  InvalidateRect(W, nullptr, false);
  EXPECT_TRUE(PeekMessage(&M, 0, 0, 0, PM_REMOVE));
  EXPECT_TRUE(PeekMessage(&M, 0, 0, 0, PM_REMOVE)) << "WM_PAINT stays until validated";
  // UpdateWindow sends WM_PAINT straight to PaintRecorder, whose BeginPaint validates the window
  // and so ends the repeats.
  EXPECT_TRUE(UpdateWindow(W));
  EXPECT_FALSE(PeekMessage(&M, 0, 0, 0, PM_REMOVE));
}

TEST_F(Painting, ChildrenPaintAfterTheirParentAndClipChildren) {
  HWND T = Top("Top", {0, 0, 200, 200}, WS_POPUP | WS_VISIBLE);
  HWND K = Child(T, "Kid", {10, 10, 60, 60});
  test::PumpMessages();
  WatchMessages({WM_PAINT, WM_ERASEBKGND});
  InvalidateRect(T, nullptr, true);
  test::PumpMessages();
  // The watcher logs on arrival, so PAINT precedes the ERASEBKGND that is sent while it is
  // handled.
  EXPECT_EQ(MessageLog(), (Lines{"Top:PAINT", "Top:ERASEBKGND", "Kid:PAINT", "Kid:ERASEBKGND"}))
      << "without WS_CLIPCHILDREN the children are drawn again";
  SetWindowLongPtr(T, GWL_STYLE, GetWindowLongPtr(T, GWL_STYLE) | WS_CLIPCHILDREN);
  WatchMessages({WM_PAINT});
  InvalidateRect(T, nullptr, true);
  test::PumpMessages();
  EXPECT_EQ(MessageLog(), (Lines{"Top:PAINT"}));
  // A clip-children parent cannot draw over its child.
  HDC DC = GetDC(T);
  HBRUSH B = CreateSolidBrush(0x00FF00);
  FillRect(DC, {0, 0, 200, 200}, B);
  DeleteObject(B);
  ReleaseDC(T, DC);
  HDC KidDC = GetDC(K);
  // (5, 5) in the child is (15, 15) in the parent, well inside the area just filled with green.
  EXPECT_NE(GetPixel(KidDC, 5, 5), 0x00FF00u);
  ReleaseDC(K, KidDC);
  // Hidden windows get no WM_PAINT.
  ShowWindow(K, SW_HIDE);
  // Hiding the child may make the parent paint; that is pumped away before the log starts.
  test::PumpMessages();
  WatchMessages({WM_PAINT});
  InvalidateRect(K, nullptr, true);
  test::PumpMessages();
  EXPECT_TRUE(MessageLog().empty());
}

TEST_F(Painting, RedrawWindowUpdatesNowAndPrintDrawsIntoAnyDC) {
  HWND T = Top("Top", {0, 0, 100, 100}, WS_POPUP | WS_VISIBLE | WS_BORDER);
  test::PumpMessages();
  WatchMessages({WM_PAINT, WM_NCPAINT, WM_ERASEBKGND});
  // No pump follows: RDW_UPDATENOW has the messages delivered before the call returns.
  RedrawWindow(T, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  EXPECT_EQ(MessageLog(), (Lines{"Top:PAINT", "Top:NCPAINT", "Top:ERASEBKGND"}));
  // WM_PRINT: frame and background into a memory DC.
  HDC Mem = CreateCompatibleDC(0);
  // A memory DC needs a bitmap selected before it can take a picture this size.
  HBITMAP Bm = CreateBitmap(100, 100, 1, 32, nullptr);
  SelectObject(Mem, Bm);
  SendMessage(T, WM_PRINT, WPARAM(Mem), PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT);
  EXPECT_EQ(GetPixel(Mem, 0, 0), GetSysColor(COLOR_WINDOWFRAME)) << "the border";
  EXPECT_EQ(GetPixel(Mem, 50, 50), GetSysColor(COLOR_BTNFACE)) << "the class background";
  // The DC goes first, because a bitmap cannot be deleted while it is selected into one.
  DeleteDC(Mem);
  DeleteObject(Bm);
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

TEST_F(Painting, ScrollWindowMovesPixelsAndInvalidatesTheRest) {
  HWND T = Top("Top", {0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
  test::PumpMessages();
  HDC DC = GetDC(T);
  SetPixel(DC, 50, 50, 0x0000FF);
  // Moves the content up by 10, so the mark at y = 50 lands at 40. The bottom ten rows have
  // nothing to move in and become the update area, 90 to 100.
  ASSERT_TRUE(ScrollWindow(T, 0, -10, nullptr, nullptr));
  EXPECT_EQ(GetPixel(DC, 50, 40), 0x0000FFu);
  ReleaseDC(T, DC);
  TRect Update;
  EXPECT_TRUE(GetUpdateRect(T, &Update, false));
  EXPECT_EQ(Update, TRect(0, 90, 100, 100)) << "the strip scrolled into view";
}

LRESULT WideFrame(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  // LP points to NCCALCSIZE_PARAMS only when WP is nonzero, so WP must be tested before the cast.
  // The first rectangle enters as the window and leaves as the client area: 100 - 5 - 5 = 90.
  if (Msg == WM_NCCALCSIZE && WP) {  // the class library's way: shrink the first rectangle
    reinterpret_cast<NCCALCSIZE_PARAMS*>(LP)->rgrc[0].Inflate(-5, -5);
    return 0;
  }
  return DefWindowProc(W, Msg, WP, LP);
}

TEST_F(Painting, NonClientSizeComesFromTheWindowProcedure) {
  WNDCLASSEX C;
  C.lpfnWndProc = WideFrame;
  C.lpszClassName = "WideFrame";
  RegisterClassEx(C);
  HWND W = CreateWindowEx(0, "WideFrame", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
  TRect R;
  GetClientRect(W, &R);
  EXPECT_EQ(R, TRect(0, 0, 100, 100)) << "created without a frame";
  // Position and size are ignored by these flags; SWP_FRAMECHANGED alone forces the client area to
  // be computed again.
  SetWindowPos(W, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  GetClientRect(W, &R);
  EXPECT_EQ(R, TRect(0, 0, 90, 90));
  TPoint P(0, 0);
  ClientToScreen(W, &P);
  EXPECT_EQ(P, TPoint(5, 5));
}

}  // namespace
}  // namespace qw
