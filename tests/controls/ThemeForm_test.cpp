// The library's own window frame: which dialogs get it, its geometry, its caption buttons (which
// post their command only when released over them), its region and its minimum height.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Input.h"
#include "host-contract/Hooks.h"
#include "server/ModuleForms.h"
#include "controls/Startup.h"
#include "controls/ThemeForm.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"

namespace qw::test {
namespace {

/// A form that records the system commands posted to it.
class TCommandForm : public TForm {
public:
  TCommandForm() : TForm(Application, 0) {}
  // The command is recorded and goes no further, so SC_CLOSE does not close the form and one form
  // can serve several rounds.
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_SYSCOMMAND) {
      Commands.push_back(Message.WParam);
      return;
    }
    TForm::WndProc(Message);
  }
  std::vector<WPARAM> Commands;
};

class XPThemeForm : public XPControlTest<Initialize_XPThemeForm> {
protected:
  // The library part is finalized before the base class tears down what it was set up on.
  static void TearDownTestSuite() {
    Finalize_XPThemeForm();
    XPControlTest::TearDownTestSuite();
  }
  // The frame is a component of the form it decorates, so it is found among the form's components.
  // Null means the form has no frame.
  TThemeForm* Frame(TForm* F) {
    for (Integer I = 0; I < F->ComponentCount(); ++I)
      if (auto* T = dynamic_cast<TThemeForm*>(F->Components(I))) return T;
    return nullptr;
  }
  /// F at 300 x 200, given the frame and shown; its frame.
  TThemeForm* ShownFramed(TForm& F) {
    F.SetBounds(50, 50, 300, 200);
    ApplyXPThemeToForm(&F);
    F.Show();
    Pump();
    return Frame(&F);
  }
};

TEST_F(XPThemeForm, OnlyTheLibrarysOwnLookGivesDialogsTheFrame) {
  for (bool Themed : {false, true}) {
    // Without TOwnLook neither setting gives a frame, and the height must stay as it was.
    SetXPThemesEnabled(Themed);
    TForm F(Application, 0);
    F.SetHeight(200);
    ApplyXPThemeToForm(&F);
    EXPECT_EQ(Frame(&F), nullptr) << (Themed ? "themed" : "classic");
    EXPECT_EQ(F.Height(), 200);
  }
  SetXPThemesEnabled(false);
  // Declared before the form, so it is destroyed after it and covers the form's whole life.
  TOwnLook Own;
  TForm F(Application, 0);
  F.SetHeight(200);
  ASSERT_TRUE(RtlHooks().FormsControlLibrary.ApplyXPThemeToForm) << "the base dialogs are handed to it";
  ApplyXPThemeToForm(&F);
  TThemeForm* T = Frame(&F);
  ASSERT_NE(T, nullptr);
  TFormThemeData* D = T->ThemeData();
  // Metric 1 is the height of the library's caption bar and metric 0 its border. The form trades
  // the system's caption height and one border for the new bar, which keeps room for its contents.
  EXPECT_EQ(F.Height(), D->GetMetric(1) + 200 - D->GetSystemCaptionHeight() - D->GetMetric(0));
  // 14215660 is 0xD8E9EC: red 236, green 233, blue 216.
  EXPECT_EQ(F.Color(), TColor(14215660));
  EXPECT_EQ(D->GetMetric(1), D->GetMetric(2) + 12);
  EXPECT_EQ(D->GetMetric(99), 0);
}

TEST_F(XPThemeForm, ADialogWithHelpShowsHelpAndCloseAndNoIcon) {
  TOwnLook Own;
  TForm F(Application, 0);
  F.SetBorderStyle(bsDialog);
  F.SetBorderIcons(TBorderIcons{biSystemMenu, biHelp});
  TThemeForm* T = ShownFramed(F);
  ASSERT_NE(T, nullptr);
  EXPECT_FALSE(T->ShowsIcon());
  EXPECT_TRUE(T->ShowsClose());
  EXPECT_TRUE(T->ShowsHelp());
  EXPECT_FALSE(T->ShowsMinimize());
  const Integer W = 300, B = T->ThemeData()->GetMetric(1) - 9;
  EXPECT_EQ(T->ButtonRect(tfbClose), Bounds(W - 6 - B, 6, B, B));
  // The buttons are squares of side B, 6 pixels from the right edge and 2 apart. With B = 21, for
  // example, Close would start at 300 - 6 - 21 = 273 and Help at 250.
  EXPECT_EQ(T->ButtonRect(tfbHelp).Left, W - 6 - 2 * B - 2);
  const TRect Text = T->CaptionTextRect();
  EXPECT_EQ(Text.Left, 8);
  EXPECT_EQ(Text.Right, W - 8);
  EXPECT_EQ(T->ButtonAt({W - 6 - B / 2, 6 + B / 2}), tfbClose);
  EXPECT_EQ(T->ButtonAt({20, 10}), tfbNone);
}

TEST_F(XPThemeForm, AButtonPostsItsCommandOnlyWhenReleasedOverIt) {
  TOwnLook Own;
  TCommandForm F;
  TThemeForm* T = ShownFramed(F);
  ASSERT_NE(T, nullptr);
  TRect W;
  GetWindowRect(F.Handle(), &W);
  const TRect Close = T->ButtonRect(tfbClose);
  // Button rectangles count from the window's top-left corner, not the client area's, so the
  // window's screen position is added to reach a screen point.
  const TPoint OnClose{W.Left + (Close.Left + Close.Right) / 2, W.Top + (Close.Top + Close.Bottom) / 2};
  const TPoint Away{W.Left + 40, W.Top + 100};
  struct {
    const char* Name;
    std::vector<TPoint> Path;  // the moves between press and release
    TPoint Release;
    bool Posts;
  } const Cases[] = {
      {"released on the button", {}, OnClose, true},
      {"left and released elsewhere", {Away}, Away, false},
      {"left and back before the release", {Away, OnClose}, OnClose, true},
  };
  for (const auto& C : Cases) {
    F.Commands.clear();
    InjectMouseMove(OnClose);
    InjectMouseDown(mbLeft, OnClose);
    Pump();
    EXPECT_EQ(T->PressedButton(), tfbClose) << C.Name;
    // Moves are pumped one by one, so that leaving the button is handled before coming back to it.
    for (TPoint P : C.Path) {
      InjectMouseMove(P);
      Pump();
    }
    // Moving off ends the pressed look, but the button can still be pressed again by coming back,
    // as the third row shows. CapturedButton is cleared by the release.
    if (!C.Path.empty() && C.Path.back().X == Away.X) {
      EXPECT_EQ(T->PressedButton(), tfbNone) << C.Name;
    }
    InjectMouseUp(mbLeft, C.Release);
    Pump();
    EXPECT_EQ(F.Commands, C.Posts ? std::vector<WPARAM>{SC_CLOSE} : std::vector<WPARAM>{}) << C.Name;
    EXPECT_EQ(T->CapturedButton(), tfbNone);
  }
}

TEST_F(XPThemeForm, TheFrameKeepsItsCaptionBarAndRegion) {
  TOwnLook Own;
  TForm F(Application, 0);
  F.SetBorderStyle(bsSizeable);
  F.SetBounds(50, 50, 300, 200);
  F.SetCaption("Dialog");
  ApplyXPThemeToForm(&F);
  TThemeForm* T = Frame(&F);
  F.Show();
  Pump();
  MINMAXINFO Info{};
  F.Perform(WM_GETMINMAXINFO, 0, LPARAM(&Info));
  EXPECT_EQ(Info.ptMinTrackSize.Y, T->ThemeData()->GetMetric(1) + T->ThemeData()->GetMetric(0));
  // GetWindowRgn copies into a region that must already exist, so an empty one is made first. It
  // returns 0 if the window has no region.
  HRGN R = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(F.Handle(), R), 0);
  // The points count from the window's corner. At 300 x 200 the last column is 299 and the last
  // row 199.
  EXPECT_FALSE(PtInRegion(R, 0, 0)) << "the rounded top-left corner";
  EXPECT_FALSE(PtInRegion(R, 299, 0));
  EXPECT_TRUE(PtInRegion(R, 0, 199)) << "the bottom corners stay square";
  F.SetBounds(50, 50, 250, 150);
  Pump();
  // (260, 100) lay inside the old 300 x 200 region but is beyond the new width of 250.
  ASSERT_NE(GetWindowRgn(F.Handle(), R), 0);
  EXPECT_FALSE(PtInRegion(R, 260, 100)) << "made again for the smaller size";
  DeleteObject(R);
  // The client area starts under the caption bar and inside the borders.
  EXPECT_EQ(F.ClientWidth(), 250 - 2 * T->ThemeData()->GetMetric(0));
  TWindowShot Shot(F.Handle());
  // The client area starts one caption bar below the window's top, so a y of 4 less the bar's
  // height is 4 pixels into the bar.
  const COLORREF Bar = Shot.ScreenPixel(F.ClientToScreen({F.ClientWidth() / 2, -T->ThemeData()->GetMetric(1) + 4}));
  EXPECT_GT(GetBValue(Bar), 150) << "a blue caption bar";
  EXPECT_LT(GetRValue(Bar), 100);
}

}  // namespace
}  // namespace qw::test
