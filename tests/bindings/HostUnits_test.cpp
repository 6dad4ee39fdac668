#include "bindings/HostUnits.h"

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "script-engine/bridge/FirstUse.h"

namespace qw::test {

namespace {

// The binding units are registered when a script first needs a name of theirs: a program that
// calls only the language's own routines runs without them, and once they came every name
// means what it would have meant had they been registered first. A registration put off after
// theirs tells whether they ran (it runs with them), without asking the registries.
int PendingRuns = 0;
void CountPendingRun() { ++PendingRuns; }

class PendingBindings : public HostBindingTest {
protected:
  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_ScriptBindings();
    PendingRuns = 0;
    RegisterOnFirstUse(&CountPendingRun);
  }
};

TEST_F(PendingBindings, TheLanguagesOwnRoutinesRunWithoutTheUnits) {
  EXPECT_EQ(RunProgram("function Test;\nbegin\n  Randomize;\nend;\nbegin\nend."), "");
  EXPECT_EQ(PendingRuns, 0);
  // A name of the units brings them, and the language's routine still answers as before.
  const struct {
    const char* Expression;
    const char* Expected;
  } Cases[] = {
      {"IntToStr(eLibIdentifierKind_FullPath)", "3"},
      {"cSysParamName_VHDLConfiguration", "Configuration"},
      {"IntToStr(Length('abc'))", "3"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Expected) << C.Expression;
  EXPECT_EQ(PendingRuns, 1);
}

}  // namespace

}  // namespace qw::test
