// The virtual machine of the Pascal-syntax engine: runs a validated program image. Every value is
// a Variant on one stack whose slots never move; frames, return addresses and protected blocks
// live in integer stacks beside it. Script errors (`raise`) and the machine's own are
// EScriptError. Reference arguments are slot handles, never addresses.
#pragma once

#include <vector>

#include "base/Exceptions.h"
#include "base/Variant.h"
#include "script-engine/dcInstructions.h"
#include "script-engine/dcscript.h"
#include "script-engine/dcsystem.h"

namespace qw {

/// One open protected block.
struct TFinalInfo {
  Integer EntryIP = 0;
  Integer Handler = 0;
  Integer ReturnDepth = 0;
  Integer StackCount = 0;
  Integer FrameBase = 0;
  Integer FrameDepth = 0;
  bool IsFinally = false;
};

class TBinProg {
public:
  /// The image must have passed ValidateProgram (ReadProgramImage does that).
  explicit TBinProg(TProgramImage Image);

  /// Runs from IP (0 when IP is negative) until the outermost frame is left or the stop flag is
  /// set. An exception that no protected block handles leaves the loop with IP, the stacks and
  /// ErrorIP as they were.
  void Run();
  /// Runs the main block from instruction 0.
  void RunProgram();

  Variant& Global(Integer Index) { return FGlobals.at(static_cast<size_t>(Index)); }
  Integer GetStackCount() const { return FStack.GetCount(); }
  Integer IP = -1;
  /// The instruction at which the last unhandled error arose; -1 when none.
  Integer ErrorIP = -1;
  AnsiString ErrorMessage;
  bool Stop = false;
  /// Parameter count of each routine by identifier-table index (routines not listed have none).
  std::vector<Integer> ParamCounts;

private:
  enum TPending : Integer { paNone, paJump, paReturn, paException };

  Variant& Operand(Integer V, Integer Base);
  Variant& StackSlot(Integer Index);
  Integer Handle(Integer V, Integer Base);
  bool Execute();
  void Jump(Integer Target);
  bool Return();
  void Enter(Integer Locals, Integer Routine);
  void LeaveFrame();
  void PushTry(Integer Handler, bool IsFinally);
  void DropTry();
  /// Unwinds to the innermost open protected block; false when there is none.
  bool Unwind();
  [[noreturn]] void Raise(const AnsiString& Message);

  TProgramImage FImage;
  std::vector<Variant> FGlobals;
  TVariantStack FStack;
  Integer FFrameBase = 0;
  std::vector<Integer> FReturns;
  /// For each open frame, the caller's frame base then the slots the frame removes on exit.
  std::vector<Integer> FFrames;
  std::vector<TFinalInfo> FTries;
  Integer FPending = paNone;
  Integer FPendingTarget = 0;
  Integer FFailedAt = -1;
};

}  // namespace qw
