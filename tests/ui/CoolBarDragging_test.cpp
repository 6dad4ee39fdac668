// Cool bar bands dragged by their grippers along and between rows, and the pictures behind them.
#include <memory>

#include "support/FormTestKit.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "ui/CoolBar.h"
#include "ui/Graphics.h"

namespace qw::test {
namespace {

class CoolBands : public FormTest {
protected:
  /// Bands 0 and 1 share the first row, band 2 has the second.
  void SetUp() override {
    F = std::make_unique<TForm>(Application, 0);
    F->SetBounds(10, 10, 400, 300);
    Bar = new TCoolBar(F.get());
    Bar->SetParent(F.get());
    Bar->SetAlign(alNone);
    Bar->SetBounds(0, 0, 300, 100);
    for (Integer I = 0; I < 3; ++I) {
      TCoolBand* B = Bar->Bands()->Add();
      B->SetWidth(100);
      B->SetBreak(I != 1);
    }
    F->Show();
    Pump();
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  TCoolBand* Band(Integer I) { return Bar->Bands()->Items(I); }
  /// Drags from the gripper of band B to a client point of the bar.
  void Drag(TCoolBand* B, TPoint To) {
    const TRect R = B->BoundsRect();
    const TPoint From(R.Left + 4, R.Top + R.Height() / 2);
    InjectMouseDown(mbLeft, Bar->Handle(), From);
    InjectMouseMove(Bar->Handle(), To);
    InjectMouseUp(mbLeft, Bar->Handle(), To);
    Pump();
  }
  std::unique_ptr<TForm> F;
  TCoolBar* Bar = nullptr;
};

TEST_F(CoolBands, DraggingAGripperAlongItsRowSizesTheBandBeforeIt) {
  TCoolBand* Second = Band(1);
  Drag(Second, {160, Second->BoundsRect().Top + 5});
  EXPECT_EQ(Band(0)->Width(), 158);
  EXPECT_EQ(Second->BoundsRect().Left, 160);
  // A bar of fixed size keeps its bands' widths.
  Bar->SetFixedSize(true);
  Drag(Second, {120, Second->BoundsRect().Top + 5});
  EXPECT_EQ(Band(0)->Width(), 158);
}

TEST_F(CoolBands, DraggingOntoAnotherRowMovesTheBandThere) {
  TCoolBand* Moved = Band(0);
  const TRect Row2 = Band(2)->BoundsRect();
  Drag(Moved, {Row2.Left + 50, Row2.Top + 5});
  // Band 1 now starts the first row; the moved band follows band 2 in the second.
  EXPECT_EQ(Moved->Index(), 2);
  EXPECT_FALSE(Moved->Break());
  EXPECT_TRUE(Band(0)->Break());
  EXPECT_EQ(Moved->BoundsRect().Top, Band(1)->BoundsRect().Top);
  // Below the last row it makes a row of its own; a bar of fixed order moves nothing.
  Drag(Moved, {50, Bar->ClientHeight() - 2});
  EXPECT_TRUE(Moved->Break());
  EXPECT_GT(Moved->BoundsRect().Top, Band(1)->BoundsRect().Top);
  Bar->SetFixedOrder(true);
  Drag(Moved, {50, Band(0)->BoundsRect().Top + 5});
  EXPECT_EQ(Moved->Index(), 2);
}

TEST_F(CoolBands, BandsTileTheBarsBitmapOrTheirOwn) {
  auto Solid = [](TColor C) {
    auto B = std::make_unique<TBitmap>();
    B->SetSize(8, 8);
    B->Canvas()->Brush()->SetColor(C);
    B->Canvas()->FillRect({0, 0, 8, 8});
    return B;
  };
  Bar->SetBitmap(Solid(clRed).get());
  Band(2)->SetBitmap(Solid(clBlue).get());
  EXPECT_TRUE(Band(0)->ParentBitmap());
  EXPECT_FALSE(Band(2)->ParentBitmap());
  TBitmap Shot;
  Shot.SetSize(Bar->Width(), Bar->Height());
  {
    TCanvasPaintScope Scope(static_cast<TControlCanvas*>(Bar->Canvas()), Shot.Canvas()->Handle());
    Bar->Paint();
  }
  auto At = [&](TCoolBand* B) {
    const TRect R = B->BoundsRect();
    return GetPixel(Shot.Canvas()->Handle(), R.Right - 20, R.Top + R.Height() / 2);
  };
  EXPECT_EQ(At(Band(0)), COLORREF(ColorToRGB(clRed)));
  EXPECT_EQ(At(Band(2)), COLORREF(ColorToRGB(clBlue)));
  Band(2)->SetParentBitmap(true);
  EXPECT_EQ(Band(2)->Bitmap(), Bar->Bitmap());
}

}  // namespace
}  // namespace qw::test
