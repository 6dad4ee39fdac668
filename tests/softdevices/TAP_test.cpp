/*
 * Checks a JTAG TAP state machine in two layers. The table functions for next states, names and
 * stable paths are compared with test::NextTapState and with literal names, without a port. The
 * functions that move a port run against a fake chain: a test writes Chain.State as the starting
 * point, starts the walk, then reads the TMS levels back from the chain's journal together with
 * the state it ended in. A path costs one clock for each state it names, the starting state
 * included.
 */
#include "softdevices/TAP.h"

#include <gtest/gtest.h>

#include "support/JtagFakes.h"
#include "base/Strings.h"
#include "support/FormTestKit.h"

namespace qw {

using namespace RT_SoftDevices;
using test::TFakeJtagChain;

namespace {

class TapTest : public test::FormTest {};

// The TMS levels of the NextState calls in a journal.
std::string Clocks(const std::vector<std::string>& Calls) {
  std::string Out;
  // "NextState(" has ten characters, so index 10 is the TMS digit: the calls NextState(1),
  // ResetTAP, NextState(0) give "1,0".
  for (const std::string& C : Calls)
    if (C.starts_with("NextState(")) Out += (Out.empty() ? "" : ",") + C.substr(10, 1);
  return Out;
}

TEST(Tap, NextStateOfEveryStateAndInputAndTheNames) {
  for (Integer S = 0; S < cTapStateCount; ++S)
    for (Integer Tms = 0; Tms <= 1; ++Tms)
      EXPECT_EQ(GetNextTapState(S, Tms != 0), test::NextTapState(TTapState(S), Tms))
          << TapStateName(S) << " on TMS " << Tms;
  for (Integer Outside : {-1, 17, 1000}) EXPECT_EQ(GetNextTapState(Outside, true), TapState_Undefined) << Outside;

  // Finding S again in both spellings also proves that no two states share a name and that case is
  // ignored.
  for (Integer S = 0; S < cTapStateCount; ++S) {
    EXPECT_EQ(GetTapStateFromName(TapStateName(S)), S);
    EXPECT_EQ(GetTapStateFromName(LowerCase(TapStateName(S))), S);
  }
  const std::pair<const char*, TTapState> Names[] = {
      {"drpause", PAUSE_DR}, {"PAUSE", TapState_Undefined}, {"", TapState_Undefined},
      {"IREXIT2", EXIT2_IR}, {"Reset", TEST_LOGIC_RESET},
  };
  for (auto [Name, State] : Names) EXPECT_EQ(GetTapStateFromName(Name), State) << Name;
}

// Each stable path is a walk of the table: it starts where it says, every next name is one clock
// away, and it ends at its target.
TEST(Tap, StablePathsWalkTheTable) {
  const TTapState Stable[] = {TEST_LOGIC_RESET, RUN_TEST_IDLE, PAUSE_DR, PAUSE_IR};
  for (TTapState From : Stable)
    for (TTapState To : Stable) {
      AnsiString Path = StableStatePath(From, To);
      if (From == To) {
        EXPECT_EQ(Path, "");
        continue;
      }
      TTapState At = TapState_Undefined;
      bool First = true;
      while (!Path.empty()) {
        const size_t Blank = Path.find(' ');
        const TTapState Next = GetTapStateFromName(Path.substr(0, Blank));
        if (First) EXPECT_EQ(Next, From);
        else
          EXPECT_TRUE(Next == test::NextTapState(At, 0) || Next == test::NextTapState(At, 1))
              << TapStateName(At) << " to " << TapStateName(Next);
        At = Next;
        First = false;
        Path = Blank == AnsiString::npos ? "" : Path.substr(Blank + 1);
      }
      EXPECT_EQ(At, To);
    }
  // A start that is not stable has no path. The answer is the same empty string as for equal
  // states, so a caller has to tell the two apart.
  EXPECT_STREQ(StableStatePath(SHIFT_DR, RUN_TEST_IDLE), "");
}

TEST_F(TapTest, GoingToAStableStateClocksTheExactTmsSequence) {
  // The first level holds the starting state, since a path names it first. RUN_TEST_IDLE to
  // PAUSE_DR is 0 to stay, 1 to Select-DR, 0 to Capture-DR, 1 to Exit1-DR and 0 to Pause-DR. From
  // TEST_LOGIC_RESET the holding level is 1.
  const struct {
    TTapState From, To;
    const char* Tms;
  } Cases[] = {
      {TEST_LOGIC_RESET, RUN_TEST_IDLE, "1,0"},
      {TEST_LOGIC_RESET, PAUSE_DR, "1,0,1,0,1,0"},
      {TEST_LOGIC_RESET, PAUSE_IR, "1,0,1,1,0,1,0"},
      {RUN_TEST_IDLE, TEST_LOGIC_RESET, "0,1,1,1"},
      {RUN_TEST_IDLE, PAUSE_DR, "0,1,0,1,0"},
      {RUN_TEST_IDLE, PAUSE_IR, "0,1,1,0,1,0"},
      {PAUSE_DR, TEST_LOGIC_RESET, "0,1,1,1,1,1"},
      {PAUSE_DR, RUN_TEST_IDLE, "0,1,1,0"},
      {PAUSE_DR, PAUSE_IR, "0,1,1,1,1,0,1,0"},
      {PAUSE_IR, TEST_LOGIC_RESET, "0,1,1,1,1,1"},
      {PAUSE_IR, RUN_TEST_IDLE, "0,1,1,0"},
      {PAUSE_IR, PAUSE_DR, "0,1,1,1,0,1,0"},
      {PAUSE_DR, PAUSE_DR, ""},
  };
  for (const auto& C : Cases) {
    TFakeJtagChain Chain;
    TJtagPort Port(&Chain.Channel);
    Chain.State = C.From;
    EXPECT_TRUE(GotoStableState(Port, C.To));
    EXPECT_EQ(Clocks(Chain.Calls()), C.Tms) << TapStateName(C.From) << " to " << TapStateName(C.To);
    EXPECT_EQ(Chain.State, C.To);
    // Every clock that ends in RESET resets the TAP: the first one from RESET, the last to it.
    EXPECT_EQ(Chain.Journal.Count("ResetTAP"), size_t(C.From == TEST_LOGIC_RESET) + size_t(C.To == TEST_LOGIC_RESET));
  }
}

TEST_F(TapTest, IllegalStepsStopTheWalkAndAnswerFalse) {
  test::TErrorSink Errors;
  TFakeJtagChain Chain;
  TJtagPort Port(&Chain.Channel);
  Chain.State = SHIFT_DR;
  EXPECT_FALSE(GotoStableState(Port, PAUSE_DR));
  EXPECT_EQ(Chain.State, SHIFT_DR) << "the TAP is not moved";
  EXPECT_EQ(Clocks(Chain.Calls()), "");

  Chain.State = RUN_TEST_IDLE;
  // DRSHIFT is neither one clock from IDLE nor a stable state, so no path leads to it and the last
  // IDLE is not clocked.
  EXPECT_FALSE(ProcessStatePath(Port, "IDLE DRSHIFT IDLE"));
  EXPECT_EQ(Clocks(Chain.Calls()), "0") << "one clock in IDLE, then the walk stops";
  EXPECT_EQ(Chain.State, RUN_TEST_IDLE);

  Chain.Clear();
  // DRSELECT is one clock from IDLE and is taken; the unknown name becomes UNDEFINED, and the TAP
  // stays where the walk broke off.
  EXPECT_FALSE(ProcessStatePath(Port, "DRSELECT NOSTATE"));
  EXPECT_EQ(Chain.State, SELECT_DR);

  // A stable target that is no neighbour is reached by its stable path.
  Chain.State = RUN_TEST_IDLE;
  Chain.Clear();
  EXPECT_TRUE(ProcessStatePath(Port, "IRPAUSE IDLE"));
  // Two paths back to back: 0,1,1,0,1,0 to PAUSE_IR, then 0,1,1,0 to IDLE, whose first 0 holds
  // PAUSE_IR.
  EXPECT_EQ(Clocks(Chain.Calls()), "0,1,1,0,1,0,0,1,1,0");
  EXPECT_EQ(Errors.Texts(), (std::vector<std::string>{
                                "Illegal Stable State Specified\r\rDRPAUSE",
                                "Illegal TAP State Change \r\rFrom IDLE To  DRSHIFT",
                                "Illegal TAP State Change \r\rFrom DRSELECT To  UNDEFINED",
                            }));
  EXPECT_EQ(Errors.Boxes()[0].substr(0, 6), "Error:");
  EXPECT_TRUE(Chain.Faults.empty());
}

}  // namespace
}  // namespace qw
