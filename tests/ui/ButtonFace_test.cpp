// The face of a push button: its frame, its bevel lines raised or pressed, and the rectangle left
// for the caption.
#include <gtest/gtest.h>

#include "platform/Gdi.h"
#include "ui/Buttons.h"

namespace qw {
namespace {

TEST(ButtonFace, FrameAndBevelSurroundTheFace) {
  struct TCase {
    Integer Bevel;
    bool Down, Focused;
    TRect Inner;
    TColor Corner, TopEdge, BottomEdge;  // (0,0), the top bevel line, the bottom bevel line
  };
  const TCase Cases[] = {
      {1, false, false, {1, 1, 19, 15}, clBtnHighlight, clBtnHighlight, clBtnShadow},
      {2, false, true, {3, 3, 17, 13}, clWindowFrame, clBtnHighlight, clBtnShadow},
      {2, true, false, {2, 2, 18, 14}, clBtnShadow, clBtnShadow, clBtnFace},
  };
  for (const TCase& C : Cases) {
    TBitmap B;
    B.SetSize(20, 16);
    const TRect Inner = DrawButtonFace(B.Canvas(), {0, 0, 20, 16}, C.Bevel, bsNew, true, C.Down, C.Focused);
    EXPECT_EQ(Inner, C.Inner) << C.Bevel << C.Down;
    const Integer Edge = C.Focused ? 1 : 0;
    HDC DC = B.Canvas()->Handle();
    EXPECT_EQ(GetPixel(DC, 0, 0), COLORREF(ColorToRGB(C.Corner))) << C.Bevel << C.Down;
    EXPECT_EQ(GetPixel(DC, 8, Edge), COLORREF(ColorToRGB(C.TopEdge))) << C.Bevel << C.Down;
    EXPECT_EQ(GetPixel(DC, 8, 15 - Edge), COLORREF(ColorToRGB(C.BottomEdge))) << C.Bevel << C.Down;
    EXPECT_EQ(GetPixel(DC, 10, 8), COLORREF(ColorToRGB(clBtnFace))) << C.Bevel << C.Down;
  }
}

}  // namespace
}  // namespace qw
