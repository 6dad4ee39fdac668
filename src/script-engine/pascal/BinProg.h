// The virtual machine of the Pascal-syntax engine: runs a validated program image. Every value is
// a Variant on one stack whose slots never move; frames, return addresses and protected blocks
// live in flat vectors beside it. Script errors (`raise`) and the machine's own are EScriptError.
// Reference arguments are slot handles, never addresses. Everything outside the script (named
// items, global names, error reporting, the debugger) is reached through a TBinProgSite.
#pragma once

#include <atomic>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "base/Com.h"
#include "base/Exceptions.h"
#include "base/Variant.h"
#include "script-engine/pascal/Instructions.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

class TComponent;
class TDeclConstList;
class TIdentList;
class TScriptRunner;
class TIdentListItem;
class TMethodInfo;
struct EXCEPINFO;
struct TNameContext;

/// A wrapper asked for a name, with its binding when asked; Recheck: it did not know the name, and
/// that holds while its changing part (owned components, host variables) still misses it.
struct TAskedWrapper {
  TDCompWrapper* Wrapper = nullptr;
  Cardinal Binding = 0;
  bool Recheck = false;
};
using TAskedWrappers = std::vector<TAskedWrapper>;
struct TNameMeaning;

/// A run ended by TBinProg::Abort ("Stopped"), after its `finally` blocks.
QW_EXCEPTION(EScriptStopped, EScriptError)
/// "Stack overflow": a recursion past the machine's stacks, or past the runs that may nest on a
/// thread (a handler whose native call fires it again). It passes out of every nested run to the
/// runs outside, whose protected blocks take it.
QW_EXCEPTION(EScriptStackOverflow, EScriptError)

/// The debugger object the machine asks while it runs in debug mode. The operations keep their
/// slot order; the sixth slot is one the machine never calls.
class TScriptDebugger {
public:
  virtual ~TScriptDebugger() = default;
  /// A step is in progress: pause at the next new line.
  virtual bool IsStepping() = 0;
  virtual void SetStepping(bool Value) = 0;
  /// The user has ended the run.
  virtual bool IsTerminated() = 0;
  /// True: the program is paused here, and the call returns when the user resumes or ends the
  /// run (the debugger may call back into the program meanwhile). False: the program runs.
  virtual void SetPaused(bool Value) = 0;
  virtual bool IsBreakpoint(TComponent* Script, Integer Line) = 0;
  virtual void Unused() {}
  virtual void BeforeInstruction(TComponent* Script) = 0;
  /// A step over has returned to (or above) the depth where it started.
  virtual void StepReturned() = 0;
  /// A script of another language's engine runs and asks, every few hundredths of a second,
  /// whether it goes on: the host may turn its loop here; false ends the run.
  virtual bool QueryContinue() { return !IsTerminated(); }
};

/// One global name of the script component: a native routine of one of the bridge's call
/// shapes, and the direct handler that a call by name of that name runs.
struct TGlobalNameRecord {
  TNativeCall Native;
  using THandler = void (*)(void* Data, Integer ArgCount, Variant* ArgsLastFirst);
  THandler Handler = nullptr;
  void* HandlerData = nullptr;
};

class TBinProg;

/// What the machine needs of the runner that owns it. Every operation has the behaviour of a
/// program run without a runner as its default.
class TBinProgSite {
public:
  virtual ~TBinProgSite() = default;
  /// The debugger object, asked on every use; nil when there is none.
  virtual TScriptDebugger* GetDebugger() { return nullptr; }
  /// The script component, as the debugger knows the script.
  virtual TComponent* ScriptComponent() { return nullptr; }
  /// The compiler's identifier table: routine names, parameter modes and defaults. Read when the
  /// machine is created.
  virtual TIdentList* Identifiers() { return nullptr; }
  /// An object given to the script under Name, and its index among the named items.
  virtual bool FindNamedItem(std::string_view Name, Variant& Item, Integer& Index);
  /// A global name of the script component; nil when the component has none of that name.
  virtual const TGlobalNameRecord* FindGlobalName(std::string_view Name);
  /// The objects whose members scripts reach without qualification, first added first.
  virtual std::span<IDispatch* const> GlobalItems() { return {}; }
  /// The runner that holds the named and global items, for a walk over them by name; nil when none.
  virtual TScriptRunner* ItemsRunner() { return nullptr; }
  /// The constants the script declares; nil when none.
  virtual TDeclConstList* DeclaredConstants() { return nullptr; }
  /// The scopes of the module's and the form's class ("TForm1.", "TMainForm."), empty when none.
  virtual void MemberScopes(AnsiString& Module, AnsiString& Form) {
    Module.clear();
    Form.clear();
  }
  /// A number (0 or more) that changes whenever FindNamedItem, FindGlobalName or GlobalItems may
  /// answer differently, and while it stays the global items stay alive; the machine then keeps what a
  /// call by name found among the global items. -1: keep nothing.
  virtual Integer NamesVersion() { return -1; }
  /// A call by name that failed (Info holds the text). Raises, stops the machine (Program.Stop)
  /// or lets it go on. By default an error inside a protected block raises and any other is
  /// ignored.
  virtual void HandleRuntimeError(TBinProg& Program, std::string_view Source, HRESULT Code, EXCEPINFO& Info);
  /// The runner's error handling of an error reported at a position; true when it was handled.
  virtual bool HandleError(std::string_view Message, Integer Column, Integer Line);
  /// The script component asks for exceptions: errors of calls by name raise also outside
  /// protected blocks.
  virtual bool RaisesErrors() { return false; }
  virtual bool IsSilent() { return false; }
  /// The value of the expression text Expression.
  virtual void Evaluate(const AnsiString& Expression, Variant& Result);
  virtual void UseUnit(const AnsiString& Name);
  virtual void ReleaseUnit(const AnsiString& Name);
  /// Text of `Write` and `WriteLn`; by default the process's standard output.
  virtual void WriteText(std::string_view Text, bool LineEnd);
};

/// Calls the outside-library routine held in Routine with the arguments (the last argument
/// first); answers false when Routine holds no such routine. Filled by the outside-library layer.
using TExternalCallHook = bool (*)(const Variant& Routine, Integer ArgCount, Variant* ArgsLastFirst);
void SetExternalCallHook(TExternalCallHook Hook);

/// One open protected block.
struct TFinalInfo {
  Integer EntryIP = 0;
  Integer Handler = 0;
  Integer ReturnDepth = 0;
  Integer StackCount = 0;
  Integer FrameBase = 0;
  Integer FrameDepth = 0;
  Integer ObjectDepth = 0;
  Integer WithDepth = 0;
  bool IsFinally = false;
};

/// The part of the execution state that a nested CallRoutine puts aside.
struct TBinProgState {
  Integer IP = -1;
  Integer PendingTarget = 0;
  Integer PendingAction = 0;
  std::vector<TFinalInfo> Tries;
  std::vector<Integer> Returns;
};

/// The bytes the stacks of one machine (values, frames, return addresses) may take, read when a
/// machine is made: a recursion that would take more ends in "Stack overflow", which the script
/// may catch. 64 MiB unless set, enough for a recursion 100,000 calls deep whose routines keep
/// some 18 values each. SetScriptStackLimit answers the bound it replaced.
Int64 SetScriptStackLimit(Int64 Bytes);
Int64 ScriptStackLimit();
/// The runs of any program under way on this thread, each nested in the one before through a
/// call out to native code (an event handler, Evaluate).
Integer ScriptRunsOnThread();
/// Whether a run on this thread stands inside a protected block, waiting for what it called
/// (native code that fired an event, a routine it called) to end: an error there may reach it.
bool ProtectedBlockOnThread();

/// Whether a Variant holds nothing that its release would free: a number, Empty, Null, a Boolean
/// or a reference; such a value may be stored over without the general assignment.
inline bool OwnsNothing(const Variant& V) {
  const TVarType T = V.Type();
  if (T < varOleStr) [[likely]]  // the numbers, Empty and Null: the common case, at one test
    return true;
  return T < 64 ? ((0x2300ull >> T) & 1) == 0 : (T & varByRef) != 0;
}

/// The machine's Variant stack: one reserved range of address space committed as it grows, so
/// slots never move and a frame slot is plain indexing. Slots not in use are Empty.
class TSlotStack {
public:
  /// A stack of at most Limit slots.
  explicit TSlotStack(Integer Limit);
  ~TSlotStack();
  TSlotStack(const TSlotStack&) = delete;
  TSlotStack& operator=(const TSlotStack&) = delete;

  Variant* Data() const { return FData; }
  Integer Count() const { return FCount; }
  void Push(const Variant& V) {
    if (FCount == FCommitted) Grow(1);
    ::new (static_cast<void*>(FData + FCount)) Variant(V);  // over an Empty slot
    ++FCount;
  }
  /// Takes N Empty slots.
  void PushEmpty(Integer N) {
    if (FCommitted - FCount < N) Grow(N);
    FCount += N;
  }
  /// Removes the N top values; "Stack is empty" when fewer are there.
  void Drop(Integer N) {
    if (N > FCount) Underflow();
    // The count is kept in a register; it is written back before a value that owns something
    // is released, as that may run code which looks at the stack.
    Variant* const Low = FData + (FCount - N);
    for (Variant* P = FData + FCount; P != Low;) {
      --P;
      if (OwnsNothing(*P)) [[likely]] {
        std::memset(static_cast<void*>(P), 0, sizeof(Variant));  // Empty, in one store
      } else {
        FCount = Integer(P - FData) + 1;
        *P = Variant();
      }
    }
    FCount = Integer(Low - FData);
  }
  /// Whether N more values fit without growing.
  bool HasRoom(Integer N) const { return FCommitted - FCount >= N; }
  /// Takes N slots that HasRoom said fit, filled in place (over Empty slots) or left Empty.
  void Take(Integer N) { FCount += N; }
  /// Drop(N), then the new top moved into D as PopInto does when D owns nothing and the top is
  /// no reference (answers whether it was): a frame left and the function's result taken, with
  /// the count stored once. Fewer than N + 1 values: "Stack is empty".
  bool DropThenPopInto(Integer N, Variant& D) {
    if (N >= FCount) Underflow();
    Drop(N);
    Variant& Top = FData[FCount - 1];
    if (!OwnsNothing(D) || Top.Type() == (varByRef | varVariant)) return false;
    ::new (static_cast<void*>(&D)) Variant(std::move(Top));
    --FCount;
    return true;
  }
  const Variant& Top() const { return FData[FCount - 1]; }
  /// Moves the top into D, which owns nothing, and clears its slot; the stack is not empty.
  void PopInto(Variant& D) { ::new (static_cast<void*>(&D)) Variant(std::move(FData[--FCount])); }
  /// Moves the top into a new value and clears its slot.
  Variant Pop() {
    if (FCount == 0) Underflow();
    return std::move(FData[--FCount]);
  }

private:
  [[noreturn]] static void Underflow();
  void Grow(Integer N);
  Variant* FData = nullptr;
  Integer FCount = 0;
  Integer FCommitted = 0;
  Integer FReserved = 0;  ///< the slots the stack may take
  Integer FMapped = 0;    ///< the slots of address space it holds
};

/// Every frame takes at least one slot, so that the bound on the slots bounds the frames and
/// their return addresses too: a frame of Locals locals and temporaries takes this many.
constexpr Integer FrameSlotsMade(Integer Locals) { return Locals + 1; }

class TBinProg {
public:
  /// The image must have passed ValidateProgram (ReadProgramImage does that); it is checked
  /// again here, and its native calls are resolved through Site, which must outlive the machine
  /// (nil: a program without a runner).
  explicit TBinProg(TProgramImage Image, TBinProgSite* Site = nullptr);
  ~TBinProg();
  TBinProg(const TBinProg&) = delete;
  TBinProg& operator=(const TBinProg&) = delete;

  /// Runs from IP (0 when IP is negative) until the outermost frame is left or the stop flag is
  /// set. An exception that no protected block handles leaves the loop with IP, the stacks and
  /// ErrorIP as they were.
  void Run();
  /// Runs the main block (CallRoutine of entry 0).
  void RunProgram();
  /// Runs one routine from outside, also while the program runs or is paused: Args hold the
  /// arguments with the last first; Routine (nil for none) gives the parameters, their modes and
  /// defaults. A `var` parameter writes back into its argument (or the variable a by-reference
  /// argument refers to). The outer run's state is put aside and restored, also on an error.
  void CallRoutine(Integer Entry, std::span<Variant> Args, TIdentListItem* Routine, Variant* Result);
  TBinProgState SaveState();
  void RestoreState(TBinProgState&& State);

  // The debugger's side.
  void StepInto();
  void StepOver();
  void EndStep();
  /// Names of the routines entered, innermost last (built on demand from the frames).
  std::vector<AnsiString> CallStackNames() const;
  /// An open frame as a debugger shows it: its routine (empty for the main block) and the line
  /// it stands at, where it called the next frame in (or, innermost, where the run is).
  struct TCallFrame {
    AnsiString Routine;
    Integer Line = -1;
  };
  /// The open frames of a debugged run, innermost first; a program that called out of itself
  /// (into another unit) stands at the line of that call.
  std::vector<TCallFrame> CallStack() const;
  /// The lines that have code, ascending: those a breakpoint can stop at.
  std::vector<Integer> CodeLines() const;
  /// Two per open frame: the depth measure of step over.
  Integer FrameStackCount() const { return 2 * static_cast<Integer>(FFrames.size()); }
  /// Ends the run from any thread as an exception that only `finally` blocks see: they run, no
  /// `except` handler takes it, and the run ends with EScriptStopped. The next run clears it.
  void Abort() { FAbort.store(true, std::memory_order_relaxed); }
  /// Reports Message at the failing instruction through the runner and raises: the silent
  /// abort when the runner handled it or is silent, else ECompilerError with the position.
  [[noreturn]] void ReportError(const AnsiString& Message);

  /// Global variable Index, checked ("Range check error" outside the image's globals).
  Variant& Global(Integer Index);
  /// The variable an identifier's operand names, seen from the current frame: a global, a slot
  /// of the frame or the target of a reference parameter; checked.
  Variant& Variable(Integer Operand) { return RefOrVar(Operand, FFrameBase); }
  Integer GetStackCount() const { return FStack.Count(); }
  /// Whether an error may be taken by a try of the script: this run's, or that of a run which a
  /// routine called from inside it (an event handler, an evaluation) stands in on this thread.
  bool InProtectedBlock() const { return HasOwnProtectedBlock() || ProtectedBlockOnThread(); }
  /// Whether this run itself stands inside a protected block.
  bool HasOwnProtectedBlock() const { return !FTries.empty(); }
  const TProgramImage& Image() const { return FImage; }
  /// Whether the load proved that every frame-slot operand fits its frame, so that runs outside
  /// the debugger take the fused code (FrameSlotsProven).
  bool SlotsProven() const { return FSlotsProven; }

  Integer IP = -1;
  /// The instruction at which the last unhandled error arose; -1 when none.
  Integer ErrorIP = -1;
  AnsiString ErrorMessage;
  /// Set to end the run before the next instruction; any thread may set it (the host's or the
  /// debugger's Stop). The machine looks at it after calls out of the script and on jumps.
  std::atomic<bool> Stop{false};
  /// The hooks run only when set; on from creation when the site has a debugger.
  bool DebugMode = false;
  /// Bytes the script's run may take beyond what the process held when it started (0: no bound);
  /// past it the run fails with "Out of memory", which the script may catch. Looked at with the
  /// stop flags.
  Int64 MemoryLimit = 0;

private:
  enum TPending : Integer { paNone, paJump, paReturn, paException };
  struct TFrame {
    Integer CallerBase;
    Integer Slots;
    Integer Routine;
    /// The instruction that made the frame (a call); -1 for one made from outside the program.
    Integer CalledAt;
  };

  Variant& RefTarget(Integer V, Integer Base);
  Integer Handle(Integer V, Integer Base);
  /// The variable of a reference handle, checked.
  Variant& HandleVar(Integer H);
  Variant& FrameVar(Integer Base, Int64 Offset);
  /// A variable operand, checked (the dispatch loop has its own inline form).
  Variant& RefOrVar(Integer V, Integer Base);
  template <bool Debug>
  bool Execute();
  void Jump(Integer Target);
  template <bool Debug>
  bool Return();
  void Enter(Integer Locals, Integer Routine, Integer Params);
  Integer ParamCount(Integer Routine) const;
  /// Whether a run starting at Entry makes the frames its code reads (it starts at an Enter, or
  /// before the first, or past the code).
  bool EntryKeepsFrames(Integer Entry) const;
  void LeaveFrame();
  void PushTry(Integer Handler, bool IsFinally);
  void DropTry();
  bool Unwind();
  /// The script raised ErrorMessage at At: the nearest protected block takes it as the run's
  /// handler would (IP at its handler), without a native throw; false when none does or the
  /// debugger is to hear of it, and the caller throws.
  bool TakeRaise(Integer At);
  void DebugHook(Integer At);
  /// The stop flags and the memory bound, looked at now and then: leaves (false) for a stop,
  /// raises for an abort or for memory past the bound.
  bool Poll();
  void Pause(TScriptDebugger* D);
  void StepOutCheck();
  bool Terminated();
  /// KeepsObject: the result's object stays on the object stack for the next member (false when the
  /// PopObject after the call is fused with it).
  void CallByName(Integer Op, Integer At, Integer Base, bool KeepsObject = true);
  /// A fused call by name (CallName, PopObject) that the kept method of a global item answers,
  /// its arguments in consecutive slots handed to it where they are: false, having done nothing,
  /// when the full call must run.
  bool CallKeptMethod(Integer At, Integer Base);
  /// An exception of a callee: raised again where the script or the runner handles it, else its
  /// dispatch code with Info filled.
  HRESULT CalleeFailed(const Exception& E, EXCEPINFO& Info);
  /// Reports a failed call by name at At through the site.
  void CallFailed(Integer At, HRESULT Code, EXCEPINFO& Info, std::string_view Name);
  void CallNative(Integer At, Integer Base);
  void CallExternal(Integer At, Integer Base);
  void NewArrayDims(Integer At, Integer Base);
  void MultiIndex(Integer At, Integer Base, bool Write);

  /// The member of a global item that a call by name of one name number reaches, kept while the
  /// site's names, the registries (which the bindings of the wrappers asked change too) and the
  /// misses to recheck stay as they were.
  struct TNameHit {
    Integer Names = -2;  ///< the site's NamesVersion when found; -2, which it never is: nothing kept
    Cardinal Registry = 0;
    TDCompWrapper* Target = nullptr;  ///< a global item, held by the site
    DISPID Id = 0;
    TMethodInfo* Method = nullptr;  ///< the method a read of Id calls, when it is one
    bool Direct = false;            ///< Method is a routine that its invoker alone calls
    /// The wrappers asked whose miss holds only while StillMisses says so (the others are
    /// watched: a change of their binding changes Registry)
    TAskedWrappers Rechecks;
    /// The site's global name when found, which had no handler then: a handler given to it
    /// later takes the name over.
    const TGlobalNameRecord* Global = nullptr;
  };
  const TNameHit* KeptNameHit(Integer NameIndex, std::string_view Name);
  /// A member name found on an object of one class: the answer holds for every object of that
  /// class while NameRegistryVersion() stays (a component's owned components aside, which are
  /// never kept).
  struct TMemberHit {
    TClass Class = nullptr;
    Cardinal Registry = 0;
    DISPID Id = 0;
    TMethodInfo* Method = nullptr;  ///< the method a read of Id calls, when it is one
  };
  /// Method: the kept method when the answer is the kept one, else nil.
  DISPID FindObjectMember(IDispatch* Object, Integer NameIndex, std::string_view Name, TDCompWrapper*& Wrapper,
                          TMethodInfo*& Method);
  const TNameHit* FindNameHit(Integer NameIndex, std::string_view Name, const TNameMeaning& Meaning,
                              const TNameContext& Context);

  TProgramImage FImage;
  /// The image's code followed by two end marks: what the debug instantiation runs, and where
  /// the fused operations read the instructions they stand for.
  std::vector<TProgItem> FCode;
  /// FCode with the machine's fused operations in place of the first instruction of each run
  /// they stand for: what the dispatch loop runs outside the debugger.
  std::vector<TProgItem> FFused;
  /// Below: the slots under each frame that its routine reads, by its Enter (FrameSlotsProven).
  void Fuse(const std::vector<Integer>& Below);
  TBinProgSite* FSite;
  std::vector<Variant> FGlobals;
  /// Which slots of the code start an instruction (the others hold data words).
  std::vector<bool> FStarts;
  /// The slots each instruction takes, by its first slot.
  std::vector<Integer> FExtent;
  /// Parameter count of each routine by identifier-table index.
  std::vector<Integer> FParamCounts;
  /// Whether every frame-slot operand is known to fit its frame (FrameSlotsProven), so that the
  /// fused code reads frame slots unchecked; otherwise runs take the checked plain code. A call
  /// into the middle of a routine takes it too.
  bool FSlotsProven = false;
  /// The first Enter of the code (its size when there is none).
  Integer FFirstEnter = 0;
  /// Native call records by name number, resolved when the image is loaded.
  std::vector<TNativeCall> FNatives;
  TSlotStack FStack;
  Integer FFrameBase = 0;
  std::vector<Integer> FReturns;
  std::vector<TFrame> FFrames;
  std::vector<TFinalInfo> FTries;
  std::vector<ComPtr<IDispatch>> FObjects;
  std::vector<ComPtr<IDispatch>> FWith;
  /// By name number.
  std::vector<TNameHit> FNameHits;
  std::vector<TMemberHit> FMemberHits;
  /// Emptied stacks of finished nested runs, kept for the next with their room, so that a call
  /// from outside allocates nothing for them.
  std::vector<TBinProgState> FSpareStates;
  std::atomic<bool> FAbort{false};
  Int64 FMemoryBase = 0;
  Integer FRunDepth = 0;
  bool FMemoryTripped = false;
  Integer FPending = paNone;
  Integer FPendingTarget = 0;
  /// The position and message of the exception a finally handler runs for.
  Integer FPendingErrorIP = -1;
  AnsiString FPendingMessage;
  Integer FFailedAt = -1;
  /// The block that sets up the globals runs (before the first call into the program).
  bool FInitializing = false;
  /// In a debugged run, the instruction being run (also while it calls out of the program).
  Integer FDebugAt = -1;
  /// Where the frame that a CallRoutine makes was called from: the outer run's instruction.
  Integer FEntryCalledAt = -1;
  bool FInitialized = false;
  bool FDestroying = false;
  // Debugger bookkeeping.
  Integer FLastLine = -1;
  Integer FLastIndex = 0;
  Integer FLastBreakLine = -1;
  Integer FStepDepth = -1;
};

}  // namespace qw
