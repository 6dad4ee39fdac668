// The instrument shape: figure geometry and printing into the plate instead of painting itself.
#include <gtest/gtest.h>

#include "instruments/InstrumentExtControls.h"
#include "InstrumentTestKit.h"

namespace qw::test {
namespace {

TEST(ShapeGeometry, FiguresKeepTheirProportionsInTheRectangle) {
  struct {
    TShapeType Shape;
    Integer Pen;
    TRect Figure;
  } Cases[] = {
      {stRoundSquare, 1, Bounds(20, 0, 60, 60)},  // 100 x 60: a square centred across
      {stRectangle, 1, Bounds(0, 0, 100, 60)},   {stRectangle, 4, Bounds(2, 2, 97, 57)},
      {stCircle, 0, Bounds(20, 0, 60, 60)},      {stEllipse, 0, Bounds(0, 0, 100, 60)},
  };
  // The pen is drawn centred on the outline, so the figure moves in by half its width: pen 4 gives
  // an offset of 2 and a size of 100 - 4 + 1 = 97 by 57. Pen 1 leaves the rectangle whole.
  for (auto& C : Cases) EXPECT_EQ(ShapeFigureRect(C.Shape, {0, 0, 100, 60}, C.Pen), C.Figure) << C.Shape;
}

class Shapes : public InstrumentTest {};

TEST_F(Shapes, AShapeOnAPlateIsPrintedIntoItsImage) {
  auto* P = Put<TInstrumentBackgroundPanel>(nullptr, 0, 0, 724, 120);
  // The plate's own lettering is switched off, so that what is found in the image comes from the
  // shape.
  P->SetShowCoreName(false);
  P->SetShowJTAG(false);
  P->SetShowTitle(false);
  auto* S = Put<TInstrumentShape>(P, 200, 30, 80, 60);
  S->Brush()->SetColor(clRed);
  ShowForm();
  P->Repaint();
  // The shape covers 200 to 280 across and 30 to 90 down, so this is its centre.
  const TColor C = PixelOf(P->Image(), 240, 60);
  EXPECT_GT(C & 0xFF, 0xA0u) << "red printed into the plate";
  EXPECT_LT((C >> 8) & 0xFF, 0x60u);
  // The setter alone does not throw the plate's image away.
  S->SetRadius(30);
  EXPECT_TRUE(P->ImageValid()) << "a radius change shows only after the image is rebuilt";
}

}  // namespace
}  // namespace qw::test
