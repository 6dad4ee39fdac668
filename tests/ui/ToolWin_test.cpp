// Tool windows: the edges take their lines from the client area, on the sides chosen, and are
// painted light or dark as raised or lowered.
#include <memory>

#include "support/FormTestKit.h"
#include "platform/Gdi.h"
#include "ui/ExtCtrls.h"
#include "ui/ToolWin.h"

namespace qw::test {
namespace {

// Checks how much room a tool window's edges take and which colours they are painted in. The panel
// is aligned to fill the client area, so its bounds show what the edges leave of the 100 by 40
// window. Colours are read from a bitmap that NCPaint draws into.
class ToolWindows : public FormTest {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(10, 10, 200, 120);
    W = new TToolWindow(F.get());
    W->SetParent(F.get());
    W->SetBounds(0, 0, 100, 40);
    Child = new TPanel(F.get());
    Child->SetParent(W);
    Child->SetAlign(alClient);
    F->Show();
    Pump();
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  std::unique_ptr<TForm> F;
  TToolWindow* W = nullptr;
  TPanel* Child = nullptr;
};

TEST_F(ToolWindows, EdgesTakeTheirLinesFromTheClientArea) {
  struct TCase {
    TEdgeBorders Borders;
    TEdgeStyle Inner, Outer;
    TRect Area;
  };
  // Each chosen side loses one pixel for the inner and one for the outer edge, unless that edge is
  // esNone. Left and bottom with only an outer edge give 1, 0, 100, 39.
  const TCase Cases[] = {
      {{ebLeft, ebTop, ebRight, ebBottom}, esRaised, esLowered, {2, 2, 98, 38}},
      {{ebTop}, esRaised, esLowered, {0, 2, 100, 40}},
      {{ebLeft, ebBottom}, esNone, esRaised, {1, 0, 100, 39}},
      {{ebLeft, ebTop, ebRight, ebBottom}, esNone, esNone, {0, 0, 100, 40}},
  };
  for (const TCase& C : Cases) {
    W->SetEdgeBorders(C.Borders);
    W->SetEdgeInner(C.Inner);
    W->SetEdgeOuter(C.Outer);
    EXPECT_EQ(Child->BoundsRect(), C.Area) << C.Borders.ToInteger() << C.Inner << C.Outer;
  }
}

TEST_F(ToolWindows, RaisedEdgesAreLightAboveAndDarkBelow) {
  // With no inner edge, the outer line is the outermost row or column: y = 0 and 39, x = 0 and 99.
  // EdgeBorders is left alone, so the test relies on all four sides being on by default.
  W->SetEdgeInner(esNone);
  W->SetEdgeOuter(esRaised);
  TBitmap B;
  B.SetSize(100, 40);
  W->NCPaint(B.Canvas()->Handle());
  HDC DC = B.Canvas()->Handle();
  EXPECT_EQ(GetPixel(DC, 50, 0), COLORREF(ColorToRGB(clBtnHighlight)));
  EXPECT_EQ(GetPixel(DC, 0, 20), COLORREF(ColorToRGB(clBtnHighlight)));
  EXPECT_EQ(GetPixel(DC, 50, 39), COLORREF(ColorToRGB(clBtnShadow)));
  EXPECT_EQ(GetPixel(DC, 99, 20), COLORREF(ColorToRGB(clBtnShadow)));
  W->SetEdgeOuter(esLowered);
  W->NCPaint(DC);
  EXPECT_EQ(GetPixel(DC, 50, 0), COLORREF(ColorToRGB(clBtnShadow)));
}

}  // namespace
}  // namespace qw::test
