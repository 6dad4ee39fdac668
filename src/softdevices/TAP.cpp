/*
 * Moves a JTAG channel through the TAP controller's states by name. One table gives both
 * successors of each state, another the paths between the four stable states. WalkPath reads the
 * names one at a time, clocks the TMS level whose successor bears the name, and turns to
 * GotoStableState for a stable state further off. That walks a stored path with Nested set, so the
 * recursion ends one level down.
 */
#include "softdevices/TAP.h"

#include "runtime/Dialogs.h"
#include "runtime/Text.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

struct TTapRow {
  const char* Name;
  TTapState OnTms0, OnTms1;
};

// The row number is the TTapState value, so the rows must keep the enumeration's order. From
// DRSHIFT, for example, TMS 0 stays in DRSHIFT and TMS 1 leads to DREXIT1.
constexpr TTapRow cTapTable[cTapStateCount] = {
    {"UNDEFINED", TapState_Undefined, TapState_Undefined},
    {"RESET", RUN_TEST_IDLE, TEST_LOGIC_RESET},
    {"IDLE", RUN_TEST_IDLE, SELECT_DR},
    {"DRSELECT", CAPTURE_DR, SELECT_IR},
    {"DRCAPTURE", SHIFT_DR, EXIT1_DR},
    {"DRSHIFT", SHIFT_DR, EXIT1_DR},
    {"DREXIT1", PAUSE_DR, UPDATE_DR},
    {"DRPAUSE", PAUSE_DR, EXIT2_DR},
    {"DREXIT2", SHIFT_DR, UPDATE_DR},
    {"DRUPDATE", RUN_TEST_IDLE, SELECT_DR},
    {"IRSELECT", CAPTURE_IR, TEST_LOGIC_RESET},
    {"IRCAPTURE", SHIFT_IR, EXIT1_IR},
    {"IRSHIFT", SHIFT_IR, EXIT1_IR},
    {"IREXIT1", PAUSE_IR, UPDATE_IR},
    {"IRPAUSE", PAUSE_IR, EXIT2_IR},
    {"IREXIT2", SHIFT_IR, UPDATE_IR},
    {"IRUPDATE", RUN_TEST_IDLE, SELECT_DR},
};

// Rows and columns: RESET, IDLE, DRPAUSE, IRPAUSE.
constexpr const char* cStablePaths[4][4] = {
    {"", "RESET IDLE", "RESET IDLE DRSELECT DRCAPTURE DREXIT1 DRPAUSE",
     "RESET IDLE DRSELECT IRSELECT IRCAPTURE IREXIT1 IRPAUSE"},
    {"IDLE DRSELECT IRSELECT RESET", "", "IDLE DRSELECT DRCAPTURE DREXIT1 DRPAUSE",
     "IDLE DRSELECT IRSELECT IRCAPTURE IREXIT1 IRPAUSE"},
    {"DRPAUSE DREXIT2 DRUPDATE DRSELECT IRSELECT RESET", "DRPAUSE DREXIT2 DRUPDATE IDLE", "",
     "DRPAUSE DREXIT2 DRUPDATE DRSELECT IRSELECT IRCAPTURE IREXIT1 IRPAUSE"},
    {"IRPAUSE IREXIT2 IRUPDATE DRSELECT IRSELECT RESET", "IRPAUSE IREXIT2 IRUPDATE IDLE",
     "IRPAUSE IREXIT2 IRUPDATE DRSELECT DRCAPTURE DREXIT1 DRPAUSE", ""},
};

// The answers are the row and column numbers of cStablePaths, so the two must change together.
int StableIndex(Integer State) {
  switch (State) {
    case TEST_LOGIC_RESET: return 0;
    case RUN_TEST_IDLE: return 1;
    case PAUSE_DR: return 2;
    case PAUSE_IR: return 3;
    default: return -1;
  }
}

// Walks Path from the channel's state; with Nested, a stable target that is not a neighbour is
// an illegal step rather than a jump (the stable paths only ever name neighbours).
bool WalkPath(TJtagPort& Port, std::string_view Path, bool Nested) {
  AnsiString Rest(Path);
  while (!Rest.empty()) {
    AnsiString Token;
    ReadToken(Rest, Token);
    if (Token.empty()) continue;
    const TTapState Cur = Port.CurrentTapState();
    const TTapState Target = GetTapStateFromName(Token);
    // A stored path begins with the state the channel is already in, and that name costs a clock
    // too: RESET stays put on TMS 1, the other three stable states on TMS 0. "RESET IDLE" is thus
    // two clocks, TMS 1 then TMS 0.
    if (Target != TapState_Undefined && Target == GetNextTapState(Cur, false)) {
      Port.NextState(0);
    } else if (Target != TapState_Undefined && Target == GetNextTapState(Cur, true)) {
      Port.NextState(1);
    } else if (!Nested && IsStableTapState(Target)) {
      // A jump that fails has shown its own box, so only the false is passed on.
      if (!GotoStableState(Port, Target)) return false;
    } else {
      ShowError(AnsiString("Illegal TAP State Change \r\rFrom ") + TapStateName(Cur) + " To  " + TapStateName(Target));
      return false;
    }
    // Tested after each step, so a path that merely passes through RESET resets the TAP there as
    // well.
    if (Port.CurrentTapState() == TEST_LOGIC_RESET) Port.ResetTAP();
  }
  return true;
}

}  // namespace

const char* TapStateName(Integer State) {
  return State >= 0 && State < cTapStateCount ? cTapTable[State].Name : cTapTable[0].Name;
}

TTapState GetNextTapState(Integer State, bool Tms) {
  if (State <= 0 || State >= cTapStateCount) return TapState_Undefined;
  return Tms ? cTapTable[State].OnTms1 : cTapTable[State].OnTms0;
}

TTapState GetTapStateFromName(std::string_view Name) {
  for (Integer I = 0; I < cTapStateCount; ++I)
    if (StringsEqual(Name, cTapTable[I].Name)) return TTapState(I);
  return TapState_Undefined;
}

bool IsStableTapState(Integer State) { return StableIndex(State) >= 0; }

const char* StableStatePath(TTapState From, TTapState To) {
  const int F = StableIndex(From), T = StableIndex(To);
  return F < 0 || T < 0 ? "" : cStablePaths[F][T];
}

bool ProcessStatePath(TJtagPort& Port, std::string_view Path) { return WalkPath(Port, Path, false); }

bool GotoStableState(TJtagPort& Port, TTapState Target) {
  const TTapState Cur = Port.CurrentTapState();
  // No path is walked between equal states, so the reset that WalkPath does on reaching RESET has
  // to be done here.
  if (Cur == Target) {
    if (Target == TEST_LOGIC_RESET) Port.ResetTAP();
    return true;
  }
  if (!IsStableTapState(Cur) || !IsStableTapState(Target)) {
    ShowError(AnsiString("Illegal Stable State Specified\r\r") + TapStateName(Target));
    return false;
  }
  return WalkPath(Port, StableStatePath(Cur, Target), true);
}

}  // namespace qw
