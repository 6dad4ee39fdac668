// A debugger for tests of the virtual machine and the runner: it pauses at breakpoints, records
// the lines and answers each pause with a scripted action.
#pragma once

#include <algorithm>
#include <functional>
#include <set>
#include <string_view>
#include <vector>

#include "script-engine/pascal/BinProg.h"
#include "script-engine/pascal/IdentList.h"

namespace qw {

// A debugger that records where the program pauses and answers each pause with the next
// action: step into, step over, resume, end the run, or call Routine while paused. OnPause,
// when set, runs first at every pause (the program is paused while it runs).
class TTestDebugger : public TScriptDebugger {
public:
  std::set<Integer> Breakpoints;
  std::vector<const char*> Actions;
  std::vector<Integer> Pauses;
  std::vector<AnsiString> NamesAtFirstPause;
  Integer StepReturns = 0, Instructions = 0, Budget = -1;
  bool Stepping = false, Terminated = false;
  TBinProg* Program = nullptr;
  TIdentListItem* Routine = nullptr;
  std::function<void()> OnPause;

  bool IsStepping() override { return Stepping; }
  void SetStepping(bool Value) override { Stepping = Value; }
  bool IsTerminated() override { return Terminated || (Budget >= 0 && Instructions > Budget); }
  void SetPaused(bool Value) override {
    if (!Value) return;
    Pauses.push_back(Program->Image().Code[size_t(Program->IP)].Line);
    if (Pauses.size() == 1) NamesAtFirstPause = Program->CallStackNames();
    if (OnPause) OnPause();
    std::string_view Action = Pauses.size() <= Actions.size() ? Actions[Pauses.size() - 1] : "run";
    if (Action == "into") Program->StepInto();
    if (Action == "over") Program->StepOver();
    if (Action == "end") Terminated = true;
    if (Action == "call") Program->CallRoutine(Routine->Value, {}, Routine, nullptr);
  }
  bool IsBreakpoint(TComponent*, Integer Line) override { return Breakpoints.count(Line) > 0; }
  // With a budget, an instruction that makes many values counts for them, so that the budget
  // bounds the work and not only the instructions.
  void BeforeInstruction(TComponent*) override {
    ++Instructions;
    if (Budget < 0) return;
    const auto& Code = Program->Image().Code;
    const TProgItem& I = Code[size_t(Program->IP)];
    Int64 Values = I.Op == ocEnter ? I.A : I.Op == ocNewArray ? I.B : 0;
    if (I.Op == ocNewArrayDims)
      for (Integer D = 0, Words = DataWordCount(Code, size_t(Program->IP)); D + 1 < Words && Values < Budget * 1024;
           D += 2)
        Values =
            std::max<Int64>(Values, 1) * std::max<Int64>(0, Int64(DataWord(Code, size_t(Program->IP), size_t(D + 1))) -
                                                                DataWord(Code, size_t(Program->IP), size_t(D)) + 1);
    Instructions += Integer(std::min<Int64>(Values / 1024, Budget + 1));
  }
  void StepReturned() override { ++StepReturns; }
};

}  // namespace qw
