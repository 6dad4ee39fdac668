// The status bar that hosts controls: the host panels follow their status panels, a freed hosted
// control is forgotten, and design time leaves controls where they are.
#include <gtest/gtest.h>

#include <memory>

#include "controls/Startup.h"
#include "controls/Status.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

class XPStatus : public XPFormControlTest<Initialize_XPStatus> {
protected:
  void SetUp() override {
    XPFormControlTest::SetUp();
    F->SetBounds(20, 20, 400, 200);
    Bar = new TXStatusBar(F.get());
    Bar->SetParent(F.get());
    for (Integer W : {100, 150}) Bar->Panels()->Add()->SetWidth(W);
  }
  // The panels are added through Panels() and read back through XPanels(), which gives them as
  // TXStatusPanel with their hosting members.
  TXStatusPanel* Panel(Integer I) { return Bar->XPanels()->Items(I); }
  TXStatusBar* Bar = nullptr;
};

TEST_F(XPStatus, AHostedControlFillsItsPanelLessAPixelOnEverySide) {
  auto* E = new TEdit(F.get());
  Panel(1)->SetInsideControl(E);
  F->Show();
  Pump();
  ASSERT_NE(Panel(1)->Panel(), nullptr);
  EXPECT_EQ(E->Parent(), Panel(1)->Panel());
  EXPECT_EQ(E->Align(), alClient);
  TRect R = Bar->PanelRect(1);
  R.Inflate(-1, -1);
  EXPECT_EQ(Panel(1)->Panel()->BoundsRect(), R);
  // Narrowing the first panel from 100 to 60 moves the second one 40 pixels to the left, so its
  // host panel has to move although its own width was not touched.
  Panel(0)->SetWidth(60);
  R = Bar->PanelRect(1);
  R.Inflate(-1, -1);
  EXPECT_EQ(Panel(1)->Panel()->BoundsRect(), R) << "it follows its panel";
}

TEST_F(XPStatus, AFreedControlIsForgottenAndThePanelShowsItsText) {
  auto* E = new TEdit(F.get());
  Panel(0)->SetInsideControl(E);
  Panel(0)->SetText("Ready");
  F->Show();
  Pump();
  // Deleted while still hosted: the status panel has to drop its pointer, and the host panel stays
  // and shows the text, with a space in front unless it is empty.
  delete E;
  EXPECT_EQ(Panel(0)->InsideControl(), nullptr);
  EXPECT_EQ(Panel(0)->Panel()->Caption(), " Ready");
  Panel(0)->SetText("");
  EXPECT_EQ(Panel(0)->Panel()->Caption(), "");
}

TEST_F(XPStatus, AtDesignTimeTheControlStaysWhereItIs) {
  auto* E = new TEdit(F.get());
  E->SetParent(F.get());
  // Design mode has to be on before the control is assigned, since the assignment is what would
  // otherwise move it into a host panel.
  Bar->SetDesigning(true);
  Panel(0)->SetInsideControl(E);
  EXPECT_EQ(Panel(0)->InsideControl(), E);
  EXPECT_EQ(E->Parent(), F.get());
  EXPECT_EQ(Panel(0)->Panel(), nullptr);
  Bar->SetDesigning(false);
}

}  // namespace
}  // namespace qw::test
