// The test access port's controller: the sixteen TAP states and the undefined one, their short
// names as serial-vector files write them, the next state on TMS, and the two ways of moving a
// channel through named states (walking a path, going to one of the four stable states).
#pragma once

#include <string_view>

#include "softdevices/JtagPort.h"

namespace qw {

inline constexpr Integer cTapStateCount = 17;

/// "UNDEFINED", "RESET", "IDLE", "DRSELECT", ...; "UNDEFINED" for a number outside 0 to 16.
const char* TapStateName(Integer State);
/// The next state by the controller's table; the undefined state and any number outside 0 to 16
/// give the undefined state.
TTapState GetNextTapState(Integer State, bool Tms);
/// The first state whose short name equals Name ignoring case; the undefined state when none does.
TTapState GetTapStateFromName(std::string_view Name);
/// RESET, IDLE, DRPAUSE and IRPAUSE.
bool IsStableTapState(Integer State);
/// The short names that lead from one stable state to another, starting with From itself; empty
/// for equal states or a state that is not stable.
const char* StableStatePath(TTapState From, TTapState To);

/// Walks the channel through the states of Path (short names separated by blanks), one clock a
/// step, jumping by the stable-state paths to a stable state that is not a neighbour. Reaching
/// RESET resets the TAP. An illegal step shows "Illegal TAP State Change", leaves the channel where
/// it got to and answers false.
bool ProcessStatePath(TJtagPort& Port, std::string_view Path);
/// Brings the channel into a stable state; from or to another state it shows "Illegal Stable State
/// Specified", does not move the channel and answers false.
bool GotoStableState(TJtagPort& Port, TTapState Target);

}  // namespace qw
