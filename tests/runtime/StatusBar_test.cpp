/*
 * Checks that progress steps reach the host's status bar as the right number of single advances,
 * using a fake GUI manager that journals its calls. Each test calls Mark, takes a step and reads
 * Steps, which gives the StatusBar_SetState calls made in between.
 */
#include "runtime/StatusBar.h"

#include <gtest/gtest.h>

#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

struct StatusBar : ::testing::Test {
  TFakeIGUIManager Gui;  // before the client, which holds it
  TFakeIClient Host;
  void SetUp() override {
    Host.Results.GetGUIManager = &Gui;
    SetClient(&Host);
  }
  // The client is a process-wide pointer to a member of this fixture, so it must be cleared before
  // the fixture goes away.
  void TearDown() override { SetClient(nullptr); }
  size_t Steps() { return Gui.FakeJournal().Count("StatusBar_SetState") - Before; }
  void Mark() { Before = Gui.FakeJournal().Count("StatusBar_SetState"); }
  size_t Before = 0;
};

TEST_F(StatusBar, ThreeStepsAdvance33Then34Then33) {
  BeginStatusBarProgress("Compiling", 3);
  EXPECT_EQ(Gui.FakeJournal().Last(), "StatusBar_SetState(-5, 'Compiling')");
  // The full bar is 100 advances. After each step it stands at 33, 67 and 100, so rounding never
  // leaves it short.
  for (size_t Expected : {33u, 34u, 33u}) {
    Mark();
    StepStatusBarProgress();
    EXPECT_EQ(Steps(), Expected);
    EXPECT_EQ(Gui.FakeJournal().Last(), "StatusBar_SetState(-7, '')");
  }
  Mark();
  StepStatusBarProgress();  // beyond the total: the bar stays full
  EXPECT_EQ(Steps(), 0u);
  EndStatusBarProgress();
  EXPECT_EQ(Gui.FakeJournal().Last(), "StatusBar_SetState(-4, '')");
}

TEST_F(StatusBar, FourStepsOfTwentyFiveAndNothingWhileIdle) {
  Mark();
  StepStatusBarProgress();
  EndStatusBarProgress();
  // Neither a step nor an end may reach the bar before a progress has begun.
  EXPECT_EQ(Steps(), 0u);

  BeginStatusBarProgress("Saving", 4);
  for (int I = 0; I < 4; ++I) {
    Mark();
    StepStatusBarProgress();
    EXPECT_EQ(Steps(), 25u);
  }
  EndStatusBarProgress();
  Mark();
  // A second end finds nothing to close and sends nothing.
  EndStatusBarProgress();
  EXPECT_EQ(Steps(), 0u);

  // A total of zero fills the bar at the first step.
  BeginStatusBarProgress("Empty", 0);
  Mark();
  StepStatusBarProgress();
  EXPECT_EQ(Steps(), 100u);
  EndStatusBarProgress();
}

TEST_F(StatusBar, NothingWithoutAClient) {
  SetClient(nullptr);
  BeginStatusBarProgress("Compiling", 2);
  StepStatusBarProgress();
  EndStatusBarProgress();
  SetStatusBarState(1, u"Ready");
  EXPECT_EQ(Gui.FakeJournal().Count(), 0u);
}

}  // namespace
}  // namespace qw
