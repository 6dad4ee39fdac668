/*
 * Builds a framed window with shapes, a label and two buttons, saves it as a PNG, loads that file
 * again and probes its pixels. Each child class paints itself between BeginPaint and EndPaint and
 * leaves other messages to DefWindowProc. One run thus covers drawing, the capture of children
 * with their parent, and both directions of the image file code. The picture is written below
 * QW_DOCS_IMAGES and stays there after the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "support/WindowTestKit.h"
#include "platform/Gdi.h"
#include "platform/ImageFile.h"
#include "platform/Screenshot.h"

namespace qw {
namespace {

// Used for drawing and for the pixel checks, so the two cannot drift apart.
constexpr COLORREF cShape = RGB(0, 120, 215), cAccent = RGB(230, 80, 40);

// The caller owns the font and must select it out of the DC before deleting it. A negative height
// asks for the character height, not the cell height.
HFONT UiFont(int Height, int Weight = FW_NORMAL) {
  LOGFONT LF;
  LF.lfHeight = Height;
  LF.lfWeight = Weight;
  std::strcpy(LF.lfFaceName, "Tahoma");
  return CreateFontIndirect(LF);
}

// A panel with shapes: gradient background, an ellipse and a rounded rectangle.
LRESULT ShapesProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  if (Msg != WM_PAINT) return DefWindowProc(W, Msg, WP, LP);
  PAINTSTRUCT PS;
  HDC DC = BeginPaint(W, &PS);
  TRect R;
  GetClientRect(W, &R);
  // Channels are 16 bits wide with the 8-bit value in the high byte: white at the top, and 0xC000,
  // 0xD800, 0xF000 at the bottom, which is RGB(192, 216, 240).
  TRIVERTEX V[2] = {{0, 0, 0xFF00, 0xFF00, 0xFF00, 0}, {R.Right, R.Bottom, 0xC000, 0xD800, 0xF000, 0}};
  GRADIENT_RECT G{0, 1};
  GradientFill(DC, V, 2, &G, 1, GRADIENT_FILL_RECT_V);
  HBRUSH Blue = CreateSolidBrush(cShape), Orange = CreateSolidBrush(cAccent);
  HPEN Pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  // Keeps the DC's original brush and pen. Selecting Orange later returns Blue, which need not be
  // kept.
  HGDIOBJ OldB = SelectObject(DC, Blue), OldP = SelectObject(DC, Pen);
  Ellipse(DC, 10, 10, 90, 90);
  SelectObject(DC, Orange);
  RoundRect(DC, 100, 20, 170, 80, 16, 16);
  // The originals go back first, because a brush or pen cannot be deleted while it is selected.
  SelectObject(DC, OldB);
  SelectObject(DC, OldP);
  DeleteObject(Blue);
  DeleteObject(Orange);
  DeleteObject(Pen);
  EndPaint(W, &PS);
  return 0;
}

// A label: the window text with an end ellipsis.
LRESULT LabelProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  if (Msg != WM_PAINT) return DefWindowProc(W, Msg, WP, LP);
  PAINTSTRUCT PS;
  HDC DC = BeginPaint(W, &PS);
  TRect R;
  GetClientRect(W, &R);
  HFONT F = UiFont(-12);
  HGDIOBJ Old = SelectObject(DC, F);
  SetBkMode(DC, TRANSPARENT);
  DrawText(DC, GetWindowTextString(W).c_str(), -1, &R, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  SelectObject(DC, Old);
  DeleteObject(F);
  EndPaint(W, &PS);
  return 0;
}

// A push button and a check box drawn by the frame-control routines.
LRESULT ButtonProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  if (Msg != WM_PAINT) return DefWindowProc(W, Msg, WP, LP);
  PAINTSTRUCT PS;
  HDC DC = BeginPaint(W, &PS);
  TRect R;
  GetClientRect(W, &R);
  // For a child window the menu argument of CreateWindowEx is its id: 2 draws the check box, any
  // other id the push button.
  bool Check = GetWindowLongPtr(W, GWLP_ID) == 2;
  HFONT F = UiFont(-11);
  HGDIOBJ Old = SelectObject(DC, F);
  SetBkMode(DC, TRANSPARENT);
  if (Check) {
    // A 13 pixel square centred vertically: at height 20 it runs from (20 - 13) / 2 = 3 to 16. The
    // text starts at 18, which leaves a gap of 5.
    TRect Box(0, (R.Height() - 13) / 2, 13, (R.Height() - 13) / 2 + 13);
    DrawFrameControl(DC, Box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    TRect T(R.Left + 18, R.Top, R.Right, R.Bottom);
    DrawText(DC, "&Remember", -1, &T, DT_SINGLELINE | DT_VCENTER);
  } else {
    DrawFrameControl(DC, R, DFC_BUTTON, DFCS_BUTTONPUSH);
    DrawText(DC, "&Run", -1, &R, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(DC, Old);
  DeleteObject(F);
  EndPaint(W, &PS);
  return 0;
}

void Register(const char* Name, WNDPROC Proc) {
  WNDCLASSEX C;
  C.lpfnWndProc = Proc;
  C.lpszClassName = Name;
  // The pixel checks for the button face and for the area beside the label rely on this
  // background.
  C.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  RegisterClassEx(C);
}

class Screenshot : public test::WindowTest {};

TEST_F(Screenshot, WindowWithChildrenShapesAndText) {
  Register("ShotFrame", DefWindowProc);
  Register("ShotShapes", ShapesProc);
  Register("ShotLabel", LabelProc);
  Register("ShotButton", ButtonProc);
  HWND Frame = CreateWindowEx(0, "ShotFrame", "Quillwork - screenshot", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 360,
                              240, 0, 0, 0, nullptr);
  // The client edge takes 2 pixels on each side, so 184 by 104 outside leaves 180 by 100 to draw
  // in.
  HWND Shapes =
      CreateWindowEx(WS_EX_CLIENTEDGE, "ShotShapes", "", WS_CHILD | WS_VISIBLE, 8, 8, 184, 104, Frame, 0, 0, nullptr);
  HWND Label = CreateWindowEx(0, "ShotLabel", "A label whose text is far too long for it", WS_CHILD | WS_VISIBLE, 8,
                              120, 180, 20, Frame, 0, 0, nullptr);
  HWND Run = CreateWindowEx(0, "ShotButton", "", WS_CHILD | WS_VISIBLE, 250, 160, 80, 25, Frame, HMENU(1), 0, nullptr);
  CreateWindowEx(0, "ShotButton", "", WS_CHILD | WS_VISIBLE, 8, 150, 120, 20, Frame, HMENU(2), 0, nullptr);

  std::filesystem::create_directories(QW_DOCS_IMAGES);
  std::string File = std::string(QW_DOCS_IMAGES) + "/window.png";
  ASSERT_TRUE(SaveWindowToPNG(Frame, File));
  HBITMAP Picture = LoadBitmapFromFile(File);
  ASSERT_TRUE(Picture);
  HDC DC = CreateCompatibleDC(0);
  SelectObject(DC, Picture);
  BITMAP B;
  GetObject(Picture, sizeof B, &B);
  // The picture has the full window size, frame and caption included, not the client size.
  EXPECT_EQ(B.bmWidth, 360);
  EXPECT_EQ(B.bmHeight, 240);
  // Where the children sit in the picture.
  auto Inside = [&](HWND W, TPoint P) {
    TRect R;
    GetWindowRect(W, &R);
    TRect F;
    GetWindowRect(Frame, &F);
    // Subtracting the frame's corner turns a screen position into a picture position. P counts
    // from the child's outer corner, which is why probes in Shapes add 2 for its edge.
    return P + R.TopLeft() - F.TopLeft();
  };
  EXPECT_EQ(GetPixel(DC, 4, 10), GetSysColor(COLOR_ACTIVECAPTION)) << "active caption, left end";
  // The ellipse spans 10 to 90 both ways, so its centre is (50, 50); the rounded rectangle's is
  // (135, 50).
  TPoint Ellipse = Inside(Shapes, {2 + 50, 2 + 50});
  EXPECT_EQ(GetPixel(DC, Ellipse.X, Ellipse.Y), cShape);
  TPoint Round = Inside(Shapes, {2 + 135, 2 + 50});
  EXPECT_EQ(GetPixel(DC, Round.X, Round.Y), cAccent);
  TPoint Face = Inside(Run, {5, 5});
  EXPECT_EQ(GetPixel(DC, Face.X, Face.Y), GetSysColor(COLOR_BTNFACE));
  // The last pixel of an 80 by 25 button, at its bottom right corner.
  TPoint Edge = Inside(Run, {79, 24});
  EXPECT_EQ(GetPixel(DC, Edge.X, Edge.Y), GetSysColor(COLOR_3DDKSHADOW)) << "raised edge";
  // The label's text is there, and ends before the label does.
  TPoint L0 = Inside(Label, {0, 0});
  // Counts dark pixels instead of comparing exact ones, since glyph shapes depend on the font.
  int Dark = 0;
  for (int Y = L0.Y; Y < L0.Y + 20; ++Y)
    for (int X = L0.X; X < L0.X + 180; ++X) Dark += GetRValue(GetPixel(DC, X, Y)) < 100;
  EXPECT_GT(Dark, 100);
  // The whole text would be wider than the 180 pixel label, so the 20 columns to its right must
  // still show plain background.
  for (int Y = L0.Y; Y < L0.Y + 20; ++Y)
    for (int X = L0.X + 180; X < L0.X + 200; ++X) EXPECT_EQ(GetPixel(DC, X, Y), GetSysColor(COLOR_BTNFACE));
  // The bitmap is still selected into DC, so the DC has to go first.
  DeleteDC(DC);
  DeleteObject(Picture);
}

}  // namespace
}  // namespace qw
