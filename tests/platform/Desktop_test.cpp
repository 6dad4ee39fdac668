/*
 * Checks the desktop-wide services of the platform layer: monitors and metrics, system colours and
 * themes, the clipboard and the caret. The tests set state through the API and read it back
 * through the matching queries. Screen layout and theme are global, so the fixture puts both back
 * after each test. The clipboard test depends on call order, as data can be set and read only
 * between OpenClipboard and CloseClipboard.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/WindowTestKit.h"
#include "platform/Gdi.h"
#include "platform/Screen.h"

namespace qw {
namespace {

class Desktop : public test::WindowTest {
protected:
  void TearDown() override {
    // The reset runs before the base class tears down, so the next test starts from one 1920 x
    // 1080 monitor with a 40-pixel strip outside its work area.
    ConfigureScreen({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}});
    SetThemeActive(false);
    test::WindowTest::TearDown();
  }
};

TEST_F(Desktop, MonitorsAndMetrics) {
  // Two monitors side by side, 1280 wide each, give a virtual width of 2560; the final 24 comes
  // back below as BITSPIXEL.
  ConfigureScreen({{{0, 0, 1280, 1024}, {}}, {{1280, 0, 2560, 800}, {1280, 0, 2560, 760}}}, 24);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280) << "the primary monitor";
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2560);
  HMONITOR Second = MonitorFromPoint({1500, 100}, MONITOR_DEFAULTTONULL);
  MONITORINFO MI;
  ASSERT_TRUE(GetMonitorInfo(Second, &MI));
  EXPECT_EQ(MI.rcWork, TRect(1280, 0, 2560, 760));
  EXPECT_EQ(MI.dwFlags, 0u);
  EXPECT_EQ(MonitorFromPoint({5000, 5000}, MONITOR_DEFAULTTONULL), 0u);
  // Past the right edge the second monitor is nearest, since it ends at 2560 and the first already
  // at 1280.
  EXPECT_EQ(MonitorFromPoint({5000, 100}, MONITOR_DEFAULTTONEAREST), Second);
  EXPECT_EQ(MonitorFromPoint({5000, 5000}, MONITOR_DEFAULTTOPRIMARY), MonitorFromPoint({0, 0}, 0));
  HWND W = Top("Top", {2000, 100, 2300, 300});
  EXPECT_EQ(MonitorFromWindow(W, MONITOR_DEFAULTTONULL), Second);
  HDC DC = GetDC(0);
  EXPECT_EQ(GetDeviceCaps(DC, BITSPIXEL), 24);
  EXPECT_EQ(GetDeviceCaps(DC, LOGPIXELSY), 96);
  ReleaseDC(0, DC);
}

TEST_F(Desktop, SystemColoursAndThemes) {
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
  HBRUSH Face = GetSysColorBrush(COLOR_BTNFACE);
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), Face) << "one brush per colour";
  LOGBRUSH LB;
  GetObject(Face, sizeof LB, &LB);
  EXPECT_EQ(LB.lbColor, GetSysColor(COLOR_BTNFACE));
  EXPECT_FALSE(IsThemeActive()) << "no visual style unless a test switches one on";
  HWND W = Top();
  // Emptying the queue here keeps creation messages out of the loop below.
  test::PumpMessages();
  SetThemeActive(true);
  EXPECT_TRUE(IsThemeActive());
  MSG M;
  bool Told = false;
  while (PeekMessage(&M, 0, 0, 0, PM_REMOVE)) Told = Told || (M.message == WM_THEMECHANGED && M.hwnd == W);
  EXPECT_TRUE(Told);
}

TEST_F(Desktop, ClipboardTextInBothEncodings) {
  HWND W = Top();
  ASSERT_TRUE(OpenClipboard(W));
  EXPECT_TRUE(EmptyClipboard());
  const char Text[] = "grüß";
  ASSERT_TRUE(SetClipboardData(CF_TEXT, Text, sizeof Text));
  std::string Wide = GetClipboardData(CF_UNICODETEXT);
  // Four letters and a terminator at two bytes each make 10; without the explicit length the
  // string would stop at the first zero byte.
  EXPECT_EQ(Wide, std::string("g\0r\0\xFC\0\xDF\0\0\0", 10));
  EXPECT_STREQ(GetClipboardData(CF_TEXT).c_str(), "grüß");
  UINT Private = RegisterClipboardFormat("Quillwork Test Format");
  ASSERT_GE(Private, 0xC000u);
  SetClipboardData(Private, "\x01\x02", 2);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(GetClipboardData(Private), std::string("\x01\x02"));
  char Name[64];
  GetClipboardFormatName(Private, Name, 64);
  EXPECT_STREQ(Name, "Quillwork Test Format");
  EXPECT_EQ(CountClipboardFormats(), 4) << "text, OEM text, Unicode text and the private one";
  EXPECT_EQ(GetClipboardOwner(), W);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardData(CF_TEXT), "") << "closed";
  EXPECT_FALSE(SetClipboardData(CF_TEXT, "x", 1));
  // Unicode in, text out.
  OpenClipboard(W);
  EmptyClipboard();
  const char16_t Utf16[] = u"ab€";
  SetClipboardData(CF_UNICODETEXT, Utf16, sizeof Utf16);
  EXPECT_STREQ(GetClipboardData(CF_TEXT).c_str(), "ab€");
  CloseClipboard();
}

TEST_F(Desktop, CaretBelongsToOneWindow) {
  HWND W = Top();
  ASSERT_TRUE(CreateCaret(W, 0, 2, 14));
  EXPECT_FALSE(GetCaretInfo().Visible) << "made hidden";
  ShowCaret(W);
  SetCaretPos(10, 20);
  TCaretInfo C = GetCaretInfo();
  EXPECT_TRUE(C.Visible);
  EXPECT_EQ(C.Rect, TRect(10, 20, 12, 34));
  HideCaret(W);
  HideCaret(W);
  // Two hides need two shows, so this first one still leaves the caret hidden.
  ShowCaret(W);
  EXPECT_FALSE(GetCaretInfo().Visible) << "hides count";
  ShowCaret(W);
  DestroyWindow(W);
  EXPECT_EQ(GetCaretInfo().Wnd, 0u) << "destroyed with its window";
}

}  // namespace
}  // namespace qw
