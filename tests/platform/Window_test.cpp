/*
 * These tests pin down the window manager's observable behaviour: which messages arrive in which
 * order, who holds focus, activation and capture, and how geometry, z-order and per-window data
 * work. The kit's windows write each watched message to a shared log as "Name:MESSAGE", and the
 * tests compare that log with an exact list. Set-up calls are usually made before WatchMessages,
 * so that only the step under test is recorded. The log grows until it is cleared, which is why
 * some later expectations repeat earlier entries.
 */
#include <gtest/gtest.h>

#include "support/WindowTestKit.h"
#include "platform/Window.h"

namespace qw {
namespace {

using test::MessageLog;
using test::WatchMessages;
using Lines = std::vector<std::string>;

class Windows : public test::WindowTest {};

TEST_F(Windows, CreationMessagesInOrder) {
  WatchMessages({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                 WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                 WM_PARENTNOTIFY});
  HWND T = Top();
  // Showing a top-level window activates it, and the activation and focus messages arrive nested
  // between WINDOWPOSCHANGING and WINDOWPOSCHANGED.
  EXPECT_EQ(MessageLog(), (Lines{"Top:GETMINMAXINFO", "Top:NCCREATE", "Top:NCCALCSIZE", "Top:CREATE", "Top:SIZE",
                                 "Top:MOVE", "Top:SHOWWINDOW", "Top:WINDOWPOSCHANGING", "Top:ACTIVATEAPP",
                                 "Top:NCACTIVATE", "Top:ACTIVATE", "Top:SETFOCUS", "Top:WINDOWPOSCHANGED"}));
  MessageLog().clear();
  Child(T, "Kid", {10, 10, 50, 30});
  // A child gets no size limits query and no activation. Its parent hears of it last, and the
  // focus stays where it was.
  EXPECT_EQ(MessageLog(),
            (Lines{"Kid:NCCREATE", "Kid:NCCALCSIZE", "Kid:CREATE", "Kid:SIZE", "Kid:MOVE", "Kid:SHOWWINDOW",
                   "Kid:WINDOWPOSCHANGING", "Kid:WINDOWPOSCHANGED", "Top:PARENTNOTIFY"}));
  EXPECT_EQ(GetFocus(), T);
  EXPECT_EQ(GetActiveWindow(), T);
}

// Answering -1 to WM_CREATE refuses the window after WM_NCCREATE has already succeeded, so
// creation has to be undone from halfway.
LRESULT RefuseCreate(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  if (Msg == WM_CREATE) return -1;
  return DefWindowProc(W, Msg, WP, LP);
}

TEST_F(Windows, RefusedCreationLeavesNoWindow) {
  WNDCLASSEX C;
  C.lpfnWndProc = RefuseCreate;
  C.lpszClassName = "Refuser";
  RegisterClassEx(C);
  EXPECT_EQ(CreateWindowEx(0, "Refuser", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr), 0u);
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr), 0u);
  EXPECT_EQ(CreateWindowEx(0, "Refuser", "", WS_CHILD, 0, 0, 10, 10, 0, 0, 0, nullptr), 0u) << "a child needs a parent";
  // The half-made window must be gone from the window list as well, not just missing from the
  // return value.
  EXPECT_EQ(FindWindow("Refuser", nullptr), 0u);
}

TEST_F(Windows, DestructionParentFirstNonClientLast) {
  HWND T = Top();
  HWND M = Child(T, "Mid", {0, 0, 100, 100});
  HWND L = Child(M, "Leaf", {0, 0, 10, 10});
  // The focus sits on the deepest window, so destroying the top one must take it away from a
  // descendant first.
  SetFocus(L);
  WatchMessages({WM_DESTROY, WM_NCDESTROY, WM_KILLFOCUS});
  EXPECT_TRUE(DestroyWindow(T));
  // WM_DESTROY goes down the tree while the children still exist. WM_NCDESTROY comes back up, so a
  // window gets it only after its children are finished.
  EXPECT_EQ(MessageLog(), (Lines{"Leaf:KILLFOCUS", "Top:DESTROY", "Mid:DESTROY", "Leaf:DESTROY", "Leaf:NCDESTROY",
                                 "Mid:NCDESTROY", "Top:NCDESTROY"}));
  EXPECT_FALSE(IsWindow(T));
  EXPECT_FALSE(IsWindow(L));
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_EQ(GetActiveWindow(), 0u);
  // A stale handle never names a new window.
  HWND N = Top();
  EXPECT_NE(N, T);
  EXPECT_NE(N, M);
  EXPECT_NE(N, L);
  // A message to a destroyed window reaches no procedure and answers 0.
  EXPECT_EQ(SendMessage(T, WM_USER, 0, 0), 0);
  EXPECT_FALSE(DestroyWindow(T));
}

TEST_F(Windows, OwnedWindowsGoBeforeTheirOwner) {
  HWND Owner = Top("Owner");
  // For a WS_POPUP window the parent argument names the owner: the popup is not a child, yet it
  // lives no longer than its owner.
  HWND Popup = CreateWindowEx(0, test::RecordingClass("Owned"), "", WS_POPUP, 0, 0, 10, 10, Owner, 0, 0, nullptr);
  EXPECT_EQ(GetWindow(Popup, GW_OWNER), Owner);
  EXPECT_EQ(GetParent(Popup), Owner) << "a popup's parent is its owner";
  WatchMessages({WM_DESTROY});
  DestroyWindow(Owner);
  // This is the reverse of the child order: an owned window is destroyed before the owner gets its
  // own WM_DESTROY.
  EXPECT_EQ(MessageLog(), (Lines{"Owned:DESTROY", "Owner:DESTROY"}));
}

TEST_F(Windows, FocusAndActivationOrder) {
  HWND T1 = Top("One");
  HWND A = Child(T1, "A", {0, 0, 10, 10});
  HWND B = Child(T1, "B", {20, 0, 30, 10});
  HWND T2 = Top("Two", {500, 100, 700, 300});
  HWND C = Child(T2, "C", {0, 0, 10, 10});
  // Creating "Two" made it the active window. This brings "One" back to the front, and it is done
  // before watching so that the log starts empty.
  SetFocus(A);
  WatchMessages({WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE, WM_NCACTIVATE, WM_ACTIVATEAPP});
  EXPECT_EQ(SetFocus(B), A);
  // Both controls share a top-level window, so there is no activation message, only the focus
  // pair, with the loser told first.
  EXPECT_EQ(MessageLog(), (Lines{"A:KILLFOCUS", "B:SETFOCUS"}));
  MessageLog().clear();
  SetFocus(C);
  // Activation changes first, then the focus. The newly active window takes the focus itself for a
  // moment and passes it on to C.
  EXPECT_EQ(MessageLog(), (Lines{"One:NCACTIVATE", "One:ACTIVATE", "Two:NCACTIVATE", "Two:ACTIVATE", "B:KILLFOCUS",
                                 "Two:SETFOCUS", "Two:KILLFOCUS", "C:SETFOCUS"}));
  EXPECT_EQ(GetActiveWindow(), T2);
  EXPECT_EQ(GetFocus(), C);
  MessageLog().clear();
  // With no active window the application as a whole is deactivated, so both top-level windows get
  // WM_ACTIVATEAPP, "Two" first because it is in front.
  SetActiveWindow(0);
  EXPECT_EQ(MessageLog(),
            (Lines{"Two:NCACTIVATE", "Two:ACTIVATE", "C:KILLFOCUS", "Two:ACTIVATEAPP", "One:ACTIVATEAPP"}))
      << "the application's windows hear of it front to back";
  // Disabling the focus window takes the focus away.
  SetFocus(A);
  EnableWindow(A, false);
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_FALSE(IsWindowEnabled(A));
}

TEST_F(Windows, CaptureChanges) {
  HWND T = Top();
  HWND A = Child(T, "A", {0, 0, 10, 10});
  HWND B = Child(T, "B", {20, 0, 30, 10});
  WatchMessages({WM_CAPTURECHANGED, WM_CANCELMODE});
  // The call returns the previous holder, none here. Nobody loses the capture, so nothing is
  // logged until B takes it from A.
  EXPECT_EQ(SetCapture(A), 0u);
  EXPECT_EQ(SetCapture(B), A);
  EXPECT_EQ(MessageLog(), (Lines{"A:CAPTURECHANGED"}));
  // Disabling sends WM_CANCELMODE, whose default handling gives the capture up.
  EnableWindow(B, false);
  EXPECT_EQ(MessageLog(), (Lines{"A:CAPTURECHANGED", "B:CANCELMODE", "B:CAPTURECHANGED"}));
  EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(Windows, GeometryWithBorders) {
  HWND T = Top("Frame", {100, 50, 400, 250});
  TRect R;
  GetWindowRect(T, &R);
  EXPECT_EQ(R, TRect(100, 50, 400, 250));
  GetClientRect(T, &R);
  TRect Expected(0, 0, 300, 200);
  // The call grows a client rectangle to the window around it, so the growth is the total
  // thickness of the frame. Taking the same amount off 300 by 200 gives the client size of a
  // window that large.
  AdjustWindowRectEx(&Expected, WS_OVERLAPPEDWINDOW, false, 0);
  EXPECT_EQ(R.Width(), 300 - (Expected.Width() - 300));
  EXPECT_EQ(R.Height(), 200 - (Expected.Height() - 200));
  HWND K = CreateWindowEx(WS_EX_CLIENTEDGE, test::RecordingClass("Edit"), "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20,
                          100, 50, T, 0, 0, nullptr);
  GetClientRect(K, &R);
  EXPECT_EQ(R, TRect(0, 0, 94, 44)) << "1 of border and 2 of client edge on each side";
  TPoint P(0, 0);
  ClientToScreen(K, &P);
  TPoint Origin(0, 0);
  ClientToScreen(T, &Origin);
  // The child's client area starts at its position in the parent's client area plus 3 pixels of
  // its own border: (13, 23) from the parent's origin.
  EXPECT_EQ(P, Origin + TPoint(10 + 3, 20 + 3));
  TPoint Q(5, 5);
  // The result packs the applied shift, 13 in the low word and 23 in the high word. The point goes
  // from (5, 5) to (18, 28).
  EXPECT_EQ(MapWindowPoints(K, T, &Q, 1), int(MAKELONG(13, 23)));
  EXPECT_EQ(Q, TPoint(18, 28));
  ScreenToClient(K, &P);
  EXPECT_EQ(P, TPoint(0, 0));
  // Moving sends WM_MOVE with the client origin in the parent's client coordinates.
  WatchMessages({WM_MOVE, WM_SIZE});
  // The size stays 100 by 50, so there is a WM_MOVE but no WM_SIZE.
  MoveWindow(K, 30, 40, 100, 50, true);
  EXPECT_EQ(MessageLog(), (Lines{"Edit:MOVE"}));
  // SWP_NOMOVE makes the zero position meaningless, so only the size changes and only WM_SIZE is
  // added.
  SetWindowPos(K, 0, 0, 0, 120, 60, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(MessageLog(), (Lines{"Edit:MOVE", "Edit:SIZE"}));
}

TEST_F(Windows, HitTestingAndZOrder) {
  // A borderless popup at the screen origin makes client and screen coordinates equal, so the same
  // numbers serve both kinds of hit test.
  HWND T = Top("Top", {0, 0, 300, 300}, WS_POPUP | WS_VISIBLE);
  HWND A = Child(T, "A", {10, 10, 110, 110});
  HWND B = Child(T, "B", {50, 50, 150, 150});
  HWND Hidden = Child(T, "H", {200, 200, 250, 250}, 0);
  HWND Off = Child(T, "D", {200, 10, 250, 60}, WS_VISIBLE | WS_DISABLED);
  // A and B overlap from 50 to 110, so (60, 60) lies in both and only the z-order decides.
  EXPECT_EQ(WindowFromPoint({60, 60}), B) << "the last created is on top";
  SetWindowPos(B, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint({60, 60}), A);
  EXPECT_EQ(GetWindow(GetWindow(T, GW_CHILD), GW_HWNDLAST), B);
  EXPECT_EQ(GetWindow(T, GW_CHILD), Off) << "front to back: the newest first";
  EXPECT_EQ(WindowFromPoint({210, 210}), T) << "hidden windows are skipped";
  EXPECT_EQ(WindowFromPoint({210, 20}), T) << "disabled ones too";
  EXPECT_EQ(ChildWindowFromPoint(T, {210, 210}), Hidden) << "unless asked for all";
  EXPECT_EQ(ChildWindowFromPointEx(T, {210, 210}, CWP_SKIPINVISIBLE), T);
  // A point outside the parent gives no window at all, while a point inside it that hits no child
  // gives the parent.
  EXPECT_EQ(ChildWindowFromPoint(T, {400, 400}), 0u);
  EXPECT_EQ(SendMessage(T, WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTCLIENT);
  EXPECT_TRUE(IsChild(T, B));
  EXPECT_FALSE(IsChild(A, B));
  int Count = 0;
  // A nonzero answer keeps the enumeration going. Hidden and disabled children are counted too.
  EnumChildWindows(T, [&](HWND) {
    ++Count;
    return BOOL(1);
  });
  EXPECT_EQ(Count, 4);
}

TEST_F(Windows, TextPropertiesStylesAndExtraBytes) {
  WNDCLASSEX C;
  C.lpfnWndProc = DefWindowProc;
  C.lpszClassName = "WithExtra";
  // Sixteen bytes make two pointer-sized slots, at offsets 0 and 8.
  C.cbWndExtra = 16;
  RegisterClassEx(C);
  HWND W = CreateWindowEx(0, "WithExtra", "Caption", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  EXPECT_EQ(GetWindowTextString(W), "Caption");
  SetWindowText(W, "Другой");
  // Six Cyrillic letters take two bytes each.
  EXPECT_EQ(GetWindowTextLength(W), 12) << "bytes of UTF-8";
  char Small[4];
  // One byte of the four is kept for the terminator, so three are copied.
  EXPECT_EQ(GetWindowText(W, Small, 4), 3);
  EXPECT_TRUE(SetProp(W, "Key", 77));
  EXPECT_EQ(GetProp(W, "KEY"), 77u) << "names compare without case";
  EXPECT_EQ(RemoveProp(W, "key"), 77u);
  EXPECT_EQ(GetProp(W, "Key"), 0u);
  // The setter returns the old value, and extra bytes start as zero.
  EXPECT_EQ(SetWindowLongPtr(W, 8, 1234), 0);
  EXPECT_EQ(GetWindowLongPtr(W, 8), 1234);
  // Eight bytes from offset 12 would end at 20, beyond the 16 reserved, so the read yields 0. The
  // write at 16 below fails for the same reason.
  EXPECT_EQ(GetWindowLongPtr(W, 12), 0) << "past the extra bytes";
  EXPECT_EQ(SetWindowLongPtr(W, 16, 1), 0);
  SetWindowLongPtr(W, GWLP_USERDATA, 99);
  EXPECT_EQ(GetWindowLongPtr(W, GWLP_USERDATA), 99);
  SetWindowLong(W, GWL_STYLE, LongInt(WS_POPUP | WS_BORDER));
  EXPECT_TRUE(GetWindowLong(W, GWL_STYLE) & LongInt(WS_BORDER));
  char Name[32];
  GetClassName(W, Name, 32);
  EXPECT_STREQ(Name, "WithExtra");
  EXPECT_FALSE(UnregisterClass("WithExtra", 0)) << "still in use";
  DestroyWindow(W);
  // The class can go only once its last window is destroyed.
  EXPECT_TRUE(UnregisterClass("WithExtra", 0));
}

TEST_F(Windows, ShowHideMaximize) {
  HWND T = Top("Top", {10, 10, 200, 100}, WS_OVERLAPPEDWINDOW);
  EXPECT_FALSE(IsWindowVisible(T));
  WatchMessages({WM_SHOWWINDOW, WM_SIZE});
  // The result tells whether the window was visible before the call, not whether the call
  // succeeded.
  EXPECT_FALSE(ShowWindow(T, SW_SHOWNA));
  EXPECT_TRUE(IsWindowVisible(T));
  EXPECT_EQ(GetActiveWindow(), 0u) << "shown without activation";
  ShowWindow(T, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(T));
  TRect R;
  GetWindowRect(T, &R);
  EXPECT_EQ(R, TRect(0, 0, 1920, 1040)) << "the work area";
  // Maximizing keeps the normal rectangle aside, and restoring puts the window back there.
  ShowWindow(T, SW_RESTORE);
  GetWindowRect(T, &R);
  EXPECT_EQ(R, TRect(10, 10, 200, 100));
  ShowWindow(T, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(T));
  // The two sizes come from maximizing and restoring. Showing and hiding leave the size alone and
  // log only WM_SHOWWINDOW.
  EXPECT_EQ(MessageLog(), (Lines{"Top:SHOWWINDOW", "Top:SIZE", "Top:SIZE", "Top:SHOWWINDOW"}));
}

}  // namespace
}  // namespace qw
