// Window classes belong to the module that registers them: two copies of a class library in one
// process (the host's and a loaded module's) register the same names without meeting.
#include <gtest/gtest.h>

#include "platform/Window.h"

namespace qw {
namespace {

LRESULT FirstProc(HWND W, UINT M, WPARAM WP, LPARAM LP) { return M == WM_USER ? 1 : DefWindowProc(W, M, WP, LP); }
LRESULT SecondProc(HWND W, UINT M, WPARAM WP, LPARAM LP) { return M == WM_USER ? 2 : DefWindowProc(W, M, WP, LP); }

TEST(WindowClasses, EachModuleKeepsItsOwnClassOfAName) {
  static int First, Second;
  HINSTANCE A = reinterpret_cast<HINSTANCE>(&First), B = reinterpret_cast<HINSTANCE>(&Second);
  WNDCLASSEX C;
  C.lpszClassName = "TSharedName";
  C.lpfnWndProc = FirstProc;
  C.hInstance = A;
  ASSERT_NE(RegisterClassEx(C), 0);
  EXPECT_EQ(RegisterClassEx(C), 0) << "a module registers a name once";
  C.lpfnWndProc = SecondProc;
  C.hInstance = B;
  ASSERT_NE(RegisterClassEx(C), 0) << "another module has a class of the same name";

  WNDCLASSEX Found;
  ASSERT_TRUE(GetClassInfoEx(A, "TSharedName", &Found));
  EXPECT_EQ(Found.lpfnWndProc, &FirstProc);
  ASSERT_TRUE(GetClassInfoEx(B, "tsharedname", &Found));
  EXPECT_EQ(Found.lpfnWndProc, &SecondProc);
  EXPECT_FALSE(GetClassInfoEx(0, "TSharedName", &Found)) << "the calling module registered none";

  HWND WA = CreateWindowEx(0, "TSharedName", "", WS_POPUP, 0, 0, 10, 10, 0, 0, A, nullptr);
  HWND WB = CreateWindowEx(0, "TSharedName", "", WS_POPUP, 0, 0, 10, 10, 0, 0, B, nullptr);
  EXPECT_EQ(SendMessage(WA, WM_USER, 0, 0), 1);
  EXPECT_EQ(SendMessage(WB, WM_USER, 0, 0), 2);
  HWND Any = CreateWindowEx(0, "TSharedName", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  EXPECT_NE(Any, 0u) << "a module without a class of its own takes another's";

  // Which module's class the third window took is not fixed, so it goes first: a class with a
  // window left is not unregistered.
  DestroyWindow(Any);
  DestroyWindow(WA);
  EXPECT_TRUE(UnregisterClass("TSharedName", A));
  EXPECT_EQ(SendMessage(WB, WM_USER, 0, 0), 2) << "the other module's class stays";
  DestroyWindow(WB);
  EXPECT_TRUE(UnregisterClass("TSharedName", B));
}

}  // namespace
}  // namespace qw
