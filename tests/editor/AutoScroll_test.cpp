/*
 * Checks middle-button auto-scrolling in two layers: the pure function that turns a pointer
 * distance into a step, and the shared auto-scroll window driving a real text pane. The pane tests
 * start scrolling by a click or by Start, place the pointer relative to the reference point and
 * call Tick by hand, so no timer decides the result. The window is one object for all tests, so
 * each test must leave it stopped.
 */
#include "editor/AutoScroll.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/TextSource.h"
#include "editor/TextView.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "support/FormTestKit.h"
#include "ui/Forms.h"

namespace qw::test {
namespace {

// Distances divide by 8 and drop the fraction: 16 gives 2, -17 gives -2 and -30 gives -3. At 15 or
// less the step is 0.
TEST(AutoScrollStep, EighthOfTheDistanceOutsideTheDeadZone) {
  struct TCase {
    TPoint Delta;
    bool CanH, CanV;
    bool Vertical;
    Integer Step;
    TPanCursor Cursor;
  } Cases[] = {
      {{0, 10}, true, true, false, 0, pcAll},  // inside the dead zone
      {{0, 15}, true, true, false, 0, pcAll},    {{0, 16}, true, true, true, 2, pcDown},
      {{0, -40}, true, true, true, -5, pcUp},    {{-17, 3}, true, true, false, -2, pcLeft},
      {{40, 40}, true, true, false, 5, pcRight},  // a tie scrolls horizontally
      {{40, 40}, false, true, true, 5, pcDown},   // no horizontal range: vertical only
      {{40, 0}, false, true, false, 0, pcAll},   {{-30, 50}, true, false, false, -3, pcLeft},
  };
  for (const TCase& C : Cases) {
    const TAutoScrollStep S = AutoScrollStep(C.Delta, C.CanH, C.CanV, pcAll);
    EXPECT_EQ(S.Step, C.Step) << C.Delta.X << "," << C.Delta.Y;
    // A zero step has no direction, so the axis is compared only when something scrolls.
    if (C.Step) EXPECT_EQ(S.Vertical, C.Vertical) << C.Delta.X << "," << C.Delta.Y;
    EXPECT_EQ(S.Cursor, C.Cursor) << C.Delta.X << "," << C.Delta.Y;
  }
}

/// A pane of 300 lines whose middle button starts auto-scrolling.
class AutoScrollTest : public FormTest {
protected:
  void SetUp() override {
    Form = std::make_unique<TForm>(Application, 0);
    Form->SetBounds(100, 100, 400, 300);
    Pane = new TTextView(Form.get());
    Pane->SetParent(Form.get());
    Pane->SetBounds(0, 0, 400, 300);
    Pane->SetEditSource(Source.get());
    AnsiString Text;
    for (int I = 0; I < 300; ++I) Text += "line " + std::to_string(I) + "\n";
    Source->SetText(Text);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    // Scrolling stops while the pane still exists; then the form goes with its pane, and the
    // source the pane shows goes last.
    AutoScrollWindow().Stop();
    Form.reset();
    Source.reset();
    FormTest::TearDown();
  }
  std::unique_ptr<TTextSource> Source = std::make_unique<TTextSource>(nullptr);
  std::unique_ptr<TForm> Form;
  TTextView* Pane = nullptr;
};

TEST_F(AutoScrollTest, MiddleButtonScrollsUntilAKey) {
  TAutoScrollWindow& A = AutoScrollWindow();
  const TPoint At = Pane->ClientToScreen({200, 150});
  InjectMouseDown(mbMiddle, Pane->Handle(), {200, 150});
  Application->ProcessMessages();
  ASSERT_TRUE(A.Active());
  EXPECT_EQ(A.ReferencePoint(), (TPoint{At.X - 15, At.Y - 15}));
  const HWND Indicator = A.Indicator();
  EXPECT_EQ(GetCapture(), Indicator);
  EXPECT_EQ(A.Cursor(), A.PictureOffset() == 52 ? pcUpDown : pcAll);

  // Each tick adds Dy / 8 to the top row: 0, 2, 4, then 80 / 8 = 10 gives 14, then -5 gives 9 and
  // 4. The last step would reach -1 and stops at 0.
  struct TStep {
    Integer Dy, Top;
  } Steps[] = {{10, 0}, {16, 2}, {16, 4}, {80, 14}, {-40, 9}, {-40, 4}, {-40, 0}};
  for (const TStep& S : Steps) {
    SetCursorPos(A.ReferencePoint().X, A.ReferencePoint().Y + S.Dy);
    A.Tick();
    EXPECT_EQ(Pane->TopRow(), S.Top) << S.Dy;
  }

  // A key ends the mode, releases the capture and destroys the indicator window.
  InjectKeyStroke('A');
  Application->ProcessMessages();
  EXPECT_FALSE(A.Active());
  EXPECT_NE(GetCapture(), Indicator);
  EXPECT_FALSE(IsWindow(Indicator));
}

TEST_F(AutoScrollTest, ALeftClickEndsIt) {
  TAutoScrollWindow& A = AutoScrollWindow();
  A.Start(Pane, 0);
  ASSERT_TRUE(A.Active());
  InjectClick(mbLeft, Pane->Handle(), {10, 10});
  Application->ProcessMessages();
  EXPECT_FALSE(A.Active());
}

TEST_F(AutoScrollTest, SpeedFactorMultipliesTheStep) {
  TAutoScrollWindow& A = AutoScrollWindow();
  A.Start(Pane, 2.5);
  SetCursorPos(A.ReferencePoint().X, A.ReferencePoint().Y + 16);
  A.Tick();
  // A distance of 16 gives a step of 2, and 2 * 2.5 = 5 rows.
  EXPECT_EQ(Pane->TopRow(), 5);
}

}  // namespace
}  // namespace qw::test
