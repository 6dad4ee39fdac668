// The double-rectangle connector: choosing sides by double clicks and drags, its geometry and
// streaming, and a picture of its looks.
#include <gtest/gtest.h>

#include <memory>

#include "base/Clock.h"
#include "base/Streams.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
#include "controls/Startup.h"
#include "controls/DoubleRect.h"
#include "controls/Utils.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"

namespace qw::test {
namespace {

// Drives a connector on a shown form with injected clicks and drags, then checks its connection,
// handle geometry, streamed copy and painted pixels. SetUp builds the form and the control anew
// for each test and routes the change event into Changes. DoubleClick and Drag take points
// relative to the control and pump messages, so the connection is settled before a test looks at
// it. The gallery test builds its own forms, one per look, and samples pixels from a window shot.
class XPDoubleRect : public XPControlTest<Initialize_XPDoubleRect> {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(20, 20, 300, 200);
    // The form owns the control, so D is only borrowed and is valid until F is reset.
    D = new TXPDoubleRect(F.get());
    D->SetParent(F.get());
    D->SetBounds(10, 10, 100, 100);
    D->OnConnectionChange = TNotifyEvent([this](TObject*) { ++Changes; });
    F->Show();
    Pump();
  }
  void TearDown() override {
    // The form is freed before the base teardown, so no window of the test outlives that cleanup.
    F.reset();
    XPControlTest::TearDown();
  }
  void DoubleClick(TPoint P) {
    // The manual clock is not advanced between the two clicks, which is what lets them count as a
    // double click.
    InjectClick(mbLeft, At(D, P));
    InjectClick(mbLeft, At(D, P));
    Pump();
  }
  void Drag(TPoint From, TPoint To) {
    Clock->Advance(2000);  // so that a press where the last one was is no double click
    InjectMouseDown(mbLeft, At(D, From));
    InjectMouseMove(At(D, To));
    InjectMouseUp(mbLeft, At(D, To));
    Pump();
  }
  TManualClockScope Clock;
  std::unique_ptr<TForm> F;
  TXPDoubleRect* D = nullptr;
  int Changes = 0;
};

// The two points are the centres of the top and bottom boxes. Each double click flips the end in
// its own box, and the connection names the top end first: top to the right, top back to the left,
// then bottom to the right.
TEST_F(XPDoubleRect, DoubleClicksMoveAnEndToTheOtherSide) {
  DoubleClick({50, 25});
  EXPECT_EQ(D->Connection(), drcRight2Left);
  EXPECT_EQ(Changes, 1);
  DoubleClick({50, 25});
  EXPECT_EQ(D->Connection(), drcLeft2Left);
  DoubleClick({50, 75});
  EXPECT_EQ(D->Connection(), drcLeft2Right);
  EXPECT_EQ(Changes, 3);
  D->SetConnection(drcLeft2Right);
  EXPECT_EQ(Changes, 3) << "the same connection again is no change";
}

TEST_F(XPDoubleRect, DraggingAnEndBetweenHandles) {
  struct {
    TXDoubleRectConnection Start;
    TPoint From, To;
    TXDoubleRectConnection End;
    int Changes;
  } const Cases[] = {
      {drcLeft2Left, {16, 75}, {84, 75}, drcLeft2Right, 1},     // the bottom end to the right
      {drcLeft2Left, {16, 75}, {50, 75}, drcLeft2Left, 0},      // dropped between the handles
      {drcLeft2Right, {16, 25}, {84, 25}, drcRight2Right, 1},   // the top end to the right
      {drcRight2Right, {84, 75}, {16, 25}, drcRight2Right, 0},  // the bottom end on a top handle
      {drcRight2Left, {84, 25}, {16, 25}, drcLeft2Left, 1},
  };
  for (const auto& C : Cases) {
    D->SetConnection(C.Start);
    // Setting the starting connection may itself raise the change event, so the count is cleared
    // only after it.
    Changes = 0;
    Drag(C.From, C.To);
    EXPECT_EQ(D->Connection(), C.End) << int(C.Start) << " to " << C.To.X << "," << C.To.Y;
    EXPECT_EQ(Changes, C.Changes) << int(C.Start) << " to " << C.To.X << "," << C.To.Y;
    EXPECT_FALSE(D->Dragging());
  }
}

TEST_F(XPDoubleRect, GeometryAndStreaming) {
  // The first argument picks the top box, the second the right side. A handle sits halfway down a
  // box's side: the top box runs from 8 to 42, so y is (8 + 42) / 2 = 25.
  EXPECT_EQ(D->HandleCentre(true, false), TPoint(16, 25));
  EXPECT_EQ(D->HandleCentre(true, true), TPoint(84, 25));
  EXPECT_EQ(D->HandleCentre(false, false), TPoint(16, 75));
  EXPECT_EQ(D->HandleCentre(false, true), TPoint(84, 75));
  EXPECT_EQ(D->TopBox(), TRect(16, 8, 84, 42));
  EXPECT_EQ(D->BottomBox(), TRect(16, 58, 84, 92));
  D->SetName("Link");
  D->SetConnection(drcRight2Left);
  D->SetTopCaption("Source");
  D->SetMargin(6);
  D->SetFillColor(clYellow);
  TStringStream S("");
  S.WriteComponent(D);
  // Writing leaves the position at the end; reading has to start from the beginning.
  S.SetPosition(0);
  TXPDoubleRect Copy(nullptr);
  S.ReadComponent(&Copy);
  EXPECT_EQ(Copy.Connection(), drcRight2Left);
  EXPECT_EQ(Copy.TopCaption(), "Source");
  EXPECT_EQ(Copy.Margin(), 6);
  EXPECT_EQ(Copy.FillColor(), clYellow);
}

TEST_F(XPDoubleRect, GalleryInBothLooks) {
  for (bool Themed : {false, true}) {
    SetXPThemesEnabled(Themed);
    std::unique_ptr<TForm> G(new TForm(Application, 0));
    G->SetCaption(Themed ? "Connector (themed)" : "Connector (classic)");
    G->SetBounds(20, 20, 460, 170);
    const TXDoubleRectConnection Kinds[] = {drcLeft2Left, drcLeft2Right, drcRight2Left, drcRight2Right};
    for (int I = 0; I < 4; ++I) {
      auto* C = new TXPDoubleRect(G.get());
      // The names Link0 to Link3 are how Pixel finds a connector again through its form.
      C->SetName(AnsiString("Link") + char('0' + I));
      C->SetParent(G.get());
      C->SetBounds(10 + 110 * I, 10, 100, 100);
      C->SetConnection(Kinds[I]);
      C->SetTopCaption("Top");
      C->SetBottomCaption("A caption too long to fit");
      // Only the right-to-right connector is disabled; its line is still expected in the normal
      // colour below.
      if (I == 3) C->SetEnabled(false);
    }
    G->Show();
    Pump();
    const std::string Png =
        std::string(QW_DOCS_IMAGES) + (Themed ? "/controls-connector-themed.png" : "/controls-connector-classic.png");
    ASSERT_TRUE(SaveWindowToPNG(G->Handle(), Png));
    const TWindowShot Shot(G->Handle());
    auto Pixel = [&](int I, TPoint P) {
      return Shot.At(static_cast<TControl*>(G->FindComponent(AnsiString("Link") + char('0' + I))), P);
    };
    const COLORREF Line = ColorToRGB(clWindowFrame), Fill = ColorToRGB(clWindow);
    SCOPED_TRACE(Themed ? "themed" : "classic");
    // With the boxes between x = 16 and 84, the columns 8 and 92 lie in the middle of the side
    // margins.
    EXPECT_EQ(Pixel(0, {8, 50}), Line) << "left to left runs down the left margin column";
    EXPECT_NE(Pixel(0, {92, 50}), Line);
    EXPECT_EQ(Pixel(1, {50, 50}), Line) << "a crossing connection runs across the middle";
    EXPECT_EQ(Pixel(3, {92, 60}), Line) << "right to right runs down the right margin column";
    EXPECT_EQ(Pixel(0, {16, 8}), Line) << "the box frame";
    EXPECT_EQ(Pixel(0, {50, 12}), Fill) << "the box fill";
    EXPECT_EQ(Pixel(0, {18, 75}), Line) << "the arrow head at the bottom box";
  }
}

}  // namespace
}  // namespace qw::test
