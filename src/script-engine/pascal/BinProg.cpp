#include "script-engine/pascal/BinProg.h"

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's count of the bytes its allocator has handed out and not taken back.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "base/Component.h"
#include "base/Dispatch.h"
#include "base/Lifetime.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "base/VarArray.h"
#include "base/VarStrings.h"
#include "script-engine/pascal/Arith.h"
#include "script-engine/pascal/IdentList.h"
#include "script-engine/pascal/Names.h"
#include "script-engine/pascal/Runtime.h"

namespace qw {

QW_CLASS_IMPL(EScriptStopped, "dcBinProg")
QW_CLASS_IMPL(EScriptStackOverflow, "dcBinProg")

namespace {

[[noreturn]] void InvalidOpcode() { throw EScriptError("Invalid operation code"); }
[[noreturn]] void BadSlot() { throw ERangeError("Range check error"); }
[[noreturn, gnu::noinline]] Variant* BadSlotPtr() { BadSlot(); }
[[noreturn]] void StackIsEmpty() { throw EScriptError("Stack is empty"); }

using arith::IsInt;
inline bool IsVariantRef(const Variant& V) { return V.Type() == (varByRef | varVariant); }
// The variable V refers to, the common case (no reference) inline.
inline Variant& Target(Variant& V) { return IsVariantRef(V) ? DerefVariant(V) : V; }
// Whether V owns nothing (no string, interface or array), so it may be overwritten in place.
inline bool IsPlain(const Variant& V) {
  const TVarType T = V.Type();
  return T < 64 ? ((0x2300ull >> T) & 1) == 0 : (T & varByRef) != 0;
}
// Stores a simple value over a variable; in place when the variable owns nothing, so the loop
// does not go through the general assignment.
template <class T>
[[gnu::always_inline]] inline void Put(Variant& D, T Value) {
  if (IsPlain(D)) ::new (static_cast<void*>(&D)) Variant(Value);
  else D = Variant(Value);
}

// Stores a copy of S in D. A reference made by the machine is followed, so that it never leaves
// the slot it was made in (it would outlive what it refers to).
inline void CopyValue(Variant& D, const Variant& S) {
  if (IsVariantRef(S)) {
    D = Variant(DerefVariant(S));
  } else if (&D != &S) {
    D = S;
  }
}

// Whether going from IP to Target leaves the protected block T.
bool LeavesBlock(const TFinalInfo& T, Integer IP, Integer Target) {
  bool Inside = T.EntryIP <= IP && IP <= T.Handler;
  return Inside && (Target < T.EntryIP || Target > T.Handler);
}

ComPtr<IDispatch> DispatchOf(const Variant& V) {
  ComPtr<IDispatch> D;
  const TVarType T = V.Type();
  if ((T & varTypeMask) == varDispatch || T == (varByRef | varVariant)) VariantToDispatch(V, D);
  return D;
}

bool IsText(const Variant& V) { return V.Type() == varString || V.Type() == varOleStr; }

// Element Index of an object through its default indexed property. The index goes as the script
// gave it: a default property may be indexed by a name (a dataset's field values).
void ObjectIndexRead(IDispatch* Disp, const Variant& Index, Variant& Result) {
  Variant Value;
  HRESULT Code = GetDefaultIndexed(Disp, Index, Value);
  if (Code != S_OK) throw EScriptError(DispatchErrorText(Code));
  Result = std::move(Value);
}

void ObjectIndexWrite(IDispatch* Disp, const Variant& Index, const Variant& Value) {
  Variant Args[] = {Value, Index};  // the last argument first
  DISPID PutId = DISPID_PROPERTYPUT;
  DISPPARAMS Call;
  Call.Args = Args;
  Call.ArgCount = 2;
  Call.NamedArgs = &PutId;
  Call.NamedArgCount = 1;
  Variant Ignored;
  HRESULT Code = Disp->Invoke(DISPID_VALUE, GUID_NULL, 0, DISPATCH_PROPERTYPUT, Call, &Ignored, nullptr, nullptr);
  if (Code != S_OK) throw EScriptError(DispatchErrorText(Code));
}

// Character Index of a text value, read where the string is (an empty string outside it).
void TextIndexRead(const Variant& From, Integer Index, Variant& Into) {
  if (const AnsiString* Text = From.StringIfHeld()) CharAt(*Text, Index, Into);
  else CharAt(From.AsString(), Index, Into);
}

// Character Index of a text variable := the first character of Value (nothing when empty). A
// string the variable alone holds changes in place; a shared one is copied first, so that the
// other holders keep their text.
void TextIndexWrite(Variant& Into, Integer Index, const Variant& Value) {
  const AnsiString* Held = Value.StringIfHeld();
  const AnsiString Converted = Held ? AnsiString() : Value.AsString();
  const AnsiString& Char = Held ? *Held : Converted;
  if (Char.empty()) return;
  const char C = Char[0];  // Value may be Into itself, whose text changes below
  if (const AnsiString* Text = Into.StringIfHeld()) {
    if (Index < 1 || size_t(Index) > Text->size()) throw ERangeError("Range check error");
    (*VarStringForWrite(Into))[size_t(Index) - 1] = C;
    return;
  }
  AnsiString Text = Into.AsString();
  if (Index < 1 || size_t(Index) > Text.size()) throw ERangeError("Range check error");
  Text[size_t(Index) - 1] = C;
  Into = Text;
}

/// Taken jumps between two looks at the stop flags.
constexpr Integer PollInterval = 1024;

TExternalCallHook ExternalCall = nullptr;

/// The dispatch table by opcode: the plain opcodes, the compare-with-immediate forms and the
/// constant-source forms, the end mark in the last entry; any other number goes to Invalid. Its
/// size is a power of two, so an opcode masked to it needs no range check: the dispatch is then
/// one short block, which the compiler copies into every operation (threaded dispatch).
constexpr size_t LabelCount = 2048;
static_assert(ocConstSource + ocLastConstSourceBase < Integer(LabelCount) - 1);
using TLabelTable = std::array<void*, LabelCount>;

/// The operation of the marks after the last instruction (no image holds it).
constexpr Integer EndOfCode = Integer(LabelCount) - 1;
/// A fused call by name's mark for arguments in slots that do not follow each other.
constexpr Integer NoArgumentRun = std::numeric_limits<Integer>::min();
/// A fused operation's mark for a temporary that it need not write.
constexpr Integer NoTemporary = std::numeric_limits<Integer>::min();

/// Operations the machine makes for itself when it loads an image; no image holds them. Each
/// stands in place of the first of a run of instructions that nearly every loop and expression
/// has, and runs the whole run at once when its operands are Integers; otherwise it runs the first
/// instruction alone and the others follow as written. The instructions after the first stay
/// where they are, so a jump to one of them runs it alone; the debug instantiation runs the plain
/// code. Numbers: 1100.. the loops and steps, 1200 + the operator's opcode, 1300 + the skip's
/// opcode (1330.. the immediate forms, 1340.. the constant-source forms; the jump's target where
/// the line stands), 1400, 1500 and 1600 + the operator's opcode.
#define QW_FUSED_LOOPS(X)                                                                              \
  X(ForUp, 1100)                 /* Increment v; SkipGreater v, w; Jump */                             \
  X(ForUpImm, 1101)              /* Increment v; SkipGreaterImm v, n; Jump */                          \
  X(ForDown, 1102)               /* Decrement v; SkipLess v, w; Jump */                                \
  X(ForDownImm, 1103)            /* Decrement v; SkipLessImm v, n; Jump */                             \
  X(AssignIndexRead, 1104)       /* Assign t, i; IndexRead t, a */                                     \
  X(CallEnter, 1105)             /* Call r, the Enter r starts with */                                 \
  X(PushCall, 1106)              /* Push x; Call r, the Enter r starts with */                         \
  X(LoadIntegerIndexWrite, 1107) /* LoadInteger t, n; IndexWrite i, a [t] */                           \
  X(LoadBooleanIndexWrite, 1108) /* LoadBoolean t, n; IndexWrite i, a [t] */                           \
  X(AddElement, 1109)            /* Assign t, x; Assign u, i; IndexRead u, a; Add t, u; Assign z, t */ \
  X(CallStep, 1110)              /* PushEmpty; Assign t, x; Add or Sub t, #n; Push t; Call r, Enter */ \
  X(AssignReturn, 1111)          /* Assign z, x; Return */                                             \
  X(CallNamePop, 1112)           /* CallName r, n [args]; PopObject */                                 \
  X(AddJump, 1113)               /* Add v, w (or its constant form); Jump or LeaveJump */              \
  X(SubJump, 1114)               /* Sub v, w (or its constant form); Jump or LeaveJump */              \
  X(IncrementJump, 1115)         /* Increment v; Jump or LeaveJump */                                  \
  X(DecrementJump, 1116)         /* Decrement v; Jump or LeaveJump */
/// `Assign t, x` then `op t, y` (or its constant form): t := x op y.
constexpr Integer FusedAssignBase = 1200;
/// `op t, y` (or its constant form) then `Assign z, t`: z := t op y, and t too.
constexpr Integer FusedStoreBase = 1400;
/// `Assign t, x`, `op t, y` (or its constant form), then `Add z, t`: z := z + (x op y), and t := x op y.
constexpr Integer FusedAccumulateBase = 1500;
/// The same where t is a temporary of the main block, which nothing reads after the run: z := z +
/// (x op y) alone.
constexpr Integer FusedSumBase = 1600;
/// `Skip a, b` then `Jump`: the jump when the test fails.
#define QW_FUSED_SKIPS(X)                          \
  X(SkipLessEqual, 1321, arith::IsLessEqual)       \
  X(SkipGreaterEqual, 1322, arith::IsGreaterEqual) \
  X(SkipEqual, 1323, arith::Equals)                \
  X(SkipNotEqual, 1324, !arith::Equals) X(SkipGreater, 1325, arith::IsGreater) X(SkipLess, 1326, arith::IsLess)
constexpr Integer FusedSkipBase = 1300, FusedSkipImmBase = 1330 - ocSkipLessEqualImm,
                  FusedSkipConstBase = 1340 - ocSkipLessEqual;
#define QW_FUSED_SKIPS_IMM(X)            \
  X(SkipLessEqualImm, 1330, <=, opCmpLE) \
  X(SkipGreaterEqualImm, 1331, >=, opCmpGE) X(SkipGreaterImm, 1334, >, opCmpGT) X(SkipLessImm, 1335, <, opCmpLT)
enum : Integer {
#define QW_FUSED_ENUM(Name, Number) ocFused##Name = Number,
  QW_FUSED_LOOPS(QW_FUSED_ENUM)
#undef QW_FUSED_ENUM
};
static_assert(FusedSkipBase + ocSkipLess == 1326 && FusedSkipImmBase + ocSkipLessImm == 1335 &&
              FusedSkipConstBase + ocSkipLess == 1345);

/// One entry of the dispatch table: an opcode and its operation.
struct TLabelEntry {
  Integer Op;
  void* Label;
};

TLabelTable MakeLabelTable(std::span<const TLabelEntry> Entries, void* Invalid, void* End) {
  TLabelTable Table;
  Table.fill(Invalid);
  for (const TLabelEntry& E : Entries) Table[size_t(E.Op)] = E.Label;
  Table[size_t(EndOfCode)] = End;
  return Table;
}

TBinProgSite DefaultSite;

/// Bytes the process's heap holds.
// The C library's counts know only its own allocator; a sanitizer's allocator that replaces it
// keeps counts of its own.
Int64 HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return Int64(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 M = mallinfo2();
  return Int64(M.uordblks) + Int64(M.hblkhd);
#endif
}

}  // namespace

void SetExternalCallHook(TExternalCallHook Hook) { ExternalCall = Hook; }

// --- Site defaults ------------------------------------------------------------------------------

bool TBinProgSite::FindNamedItem(std::string_view, Variant&, Integer&) { return false; }
const TGlobalNameRecord* TBinProgSite::FindGlobalName(std::string_view) { return nullptr; }

void TBinProgSite::HandleRuntimeError(TBinProg& Program, std::string_view Source, HRESULT, EXCEPINFO& Info) {
  if (!Program.InProtectedBlock()) return;
  AnsiString Text(Source);
  if (!Text.empty()) Text += "\r\n";
  throw EScriptError(Text + WideToUtf8(Info.Description));
}

bool TBinProgSite::HandleError(std::string_view, Integer, Integer) { return false; }
void TBinProgSite::Evaluate(const AnsiString&, Variant& Result) { Result = Variant(); }
void TBinProgSite::UseUnit(const AnsiString&) {}
void TBinProgSite::ReleaseUnit(const AnsiString&) {}

void TBinProgSite::WriteText(std::string_view Text, bool LineEnd) {
  bool Ok = std::fwrite(Text.data(), 1, Text.size(), stdout) == Text.size();
  if (LineEnd) Ok = std::fputc('\n', stdout) != EOF && Ok;
  if (std::fflush(stdout) != 0 || !Ok) throw EInOutError("I/O error 101", 101);
}

// --- The value stack ----------------------------------------------------------------------------

namespace {
constexpr Integer CommitSlots = 4096;  // 64 KiB
/// What one slot stands for in the bound: its value, and a frame record and a return address for
/// the frame it may be the only slot of.
constexpr Int64 BytesPerSlot = 36;
std::atomic<Int64> StackLimitBytes{Int64(64) << 20};

/// The slots a machine may take under the bound in force: at least one commit, at most what an
/// Integer counts.
Integer SlotLimit() {
  const Int64 Slots = StackLimitBytes.load(std::memory_order_relaxed) / BytesPerSlot;
  return Integer(std::clamp<Int64>(Slots, CommitSlots, Int64(1) << 30));
}
}  // namespace

Int64 SetScriptStackLimit(Int64 Bytes) { return StackLimitBytes.exchange(std::max<Int64>(Bytes, 0)); }
Int64 ScriptStackLimit() { return StackLimitBytes.load(); }

TSlotStack::TSlotStack(Integer Limit) {
  // Address space only; pages are committed as the stack grows and read as Empty (all zero).
  const Integer Wanted = (std::max(Limit, CommitSlots) + CommitSlots - 1) / CommitSlots * CommitSlots;
  for (Integer Slots = Wanted; Slots >= CommitSlots; Slots /= 2) {
    void* P =
        mmap(nullptr, size_t(Slots) * sizeof(Variant), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (P != MAP_FAILED) {
      FData = static_cast<Variant*>(P);
      FMapped = Slots;
      FReserved = std::min(Slots, Limit);
      return;
    }
  }
  throw EOutOfMemory("Out of memory");
}

TSlotStack::~TSlotStack() {
  while (FCount > 0) FData[--FCount] = Variant();
  if (FData) munmap(FData, size_t(FMapped) * sizeof(Variant));
}

void TSlotStack::Grow(Integer N) {
  const Int64 Need = Int64(FCount) + N;
  if (Need > FReserved) throw EScriptStackOverflow("Stack overflow");
  Int64 Commit = (Need + CommitSlots - 1) / CommitSlots * CommitSlots;
  if (Commit > FReserved) Commit = FReserved;
  if (mprotect(FData + FCommitted, size_t(Commit - FCommitted) * sizeof(Variant), PROT_READ | PROT_WRITE) != 0)
    throw EOutOfMemory("Out of memory");
  FCommitted = Integer(Commit);
}

void TSlotStack::Underflow() { StackIsEmpty(); }

// --- Construction -------------------------------------------------------------------------------

TBinProg::TBinProg(TProgramImage Image, TBinProgSite* Site)
    : FImage(std::move(Image)), FSite(Site), FStack(SlotLimit()) {
  ValidateProgram(FImage);
  // A frame takes a slot at least: the frames never outgrow this, so they never move.
  static_assert(BytesPerSlot >= sizeof(Variant) + sizeof(TFrame) + sizeof(Integer));
  FFrames.reserve(size_t(SlotLimit()));
  if (!FSite) FSite = &DefaultSite;
  // A skip passes over exactly one slot, so what it passes over must be a one-slot instruction;
  // otherwise the machine would run a data-word slot as code.
  const auto& Code = FImage.Code;
  auto Refuse = [&](size_t At, const AnsiString& Why) { RefuseInstruction(Code, At, Why); };
  FStarts.assign(Code.size(), false);
  FExtent.assign(Code.size(), 1);
  for (size_t At = 0; At < Code.size(); At += size_t(FExtent[At])) {
    FStarts[At] = true;
    FExtent[At] = InstructionSlots(Code, At);
    Integer Op = BaseOpcode(Code[At].Op);
    bool Skip = (Op >= ocSkipLessEqual && Op <= ocSkipLess) || (Op >= ocSkipLessEqualImm && Op <= ocSkipLessImm);
    if (Skip && At + 1 < Code.size() && InstructionSlots(Code, At + 1) != 1)
      Refuse(At, "a skip passes over a data word");
    if (Op == ocEnter && Code[At].A > MaxFrameSlots) Refuse(At, "a frame of " + std::to_string(Code[At].A) + " slots");
    if (Op == ocCallNative) {
      // Native routines are named in the image and found again in the process that loads it.
      const AnsiString& Name = FImage.Names[size_t(Code[At].B)];
      const TGlobalNameRecord* Record = FSite->FindGlobalName(Name);
      if (!Record || !Record->Native.Code) Refuse(At, "unknown native routine " + Name);
      if (FNatives.empty()) FNatives.resize(FImage.Names.size());
      FNatives[size_t(Code[At].B)] = Record->Native;
    }
  }
  if (TIdentList* Idents = FSite->Identifiers()) {
    ValidateEntryPoints(FImage, *Idents);
    for (Integer I = 0; I < Idents->Count(); ++I)
      FParamCounts.push_back(Idents->Items(I) ? Integer(Idents->Items(I)->Parameters.size()) : 0);
  }
  FGlobals.resize(static_cast<size_t>(FImage.GlobalCount));
  FFirstEnter = Integer(Code.size());
  for (size_t At = 0; At < Code.size(); At += size_t(FExtent[At]))
    if (Code[At].Op == ocEnter) {
      FFirstEnter = Integer(At);
      break;
    }
  std::vector<Integer> Below;
  FSlotsProven = FrameSlotsProven(Code, Below) && EntryKeepsFrames(FImage.InitBlock);
  FCode = FImage.Code;
  FCode.push_back({0, 0, EndOfCode});
  FCode.push_back({0, 0, EndOfCode});
  Fuse(Below);
  FStack.Push(Variant());
  DebugMode = FSite->GetDebugger() != nullptr;
}

void TBinProg::Fuse(const std::vector<Integer>& Below) {
  FFused = FCode;
  const auto& Code = FImage.Code;
  const size_t Size = Code.size();
  // Instruction At and the two after it, when each takes one slot.
  auto Single = [&](size_t At) { return At < Size && FStarts[At] && InstructionSlots(Code, At) == 1; };
  auto IsBinary = [](Integer Op) {
    switch (Op) {
#define QW_BINARY_CASE(Name) case oc##Name:
      QW_BINARY_OPERATORS(QW_BINARY_CASE)
#undef QW_BINARY_CASE
      return true;
      default: return false;
    }
  };
  // Inside the main block (and the initialization block) the variables are globals, so every
  // frame slot is a temporary of the compiler's, which serves one expression.
  bool MainBlock = false;
  for (size_t At = 0; At + 1 < Size; ++At) {
    if (FStarts[At] && Code[At].Op == ocEnter) MainBlock = Code[At].B < 0;
    // A constant written into an element: the element write takes its value word after it.
    if ((Code[At].Op == ocLoadInteger || Code[At].Op == ocLoadBoolean) && Single(At) && At + 2 < Size &&
        FStarts[At + 1] && Code[At + 1].Op == ocIndexWrite && InstructionSlots(Code, At + 1) == 2 &&
        Code[At + 2].Op == Code[At].A && Code[At + 1].A != Code[At].A && Code[At + 1].B != Code[At].A) {
      FFused[At].Op = Code[At].Op == ocLoadInteger ? ocFusedLoadIntegerIndexWrite : ocFusedLoadBooleanIndexWrite;
      // The element write's index and array where the line stands; a temporary of the main block
      // (NoTemporary in A) is needed by no one after the write and is left as it was.
      FFused[At].Line = Code[At + 1].A;
      FFused[At].Column = Code[At + 1].B;
      if (MainBlock && Code[At].A >= 0 && Code[At].A < RefParamBase) FFused[At].A = NoTemporary;
      continue;
    }
    if (!Single(At) || !Single(At + 1)) continue;
    // z := x + a[i] (the sum of an array's elements).
    if (Code[At].Op == ocAssign && Single(At + 2) && Single(At + 3) && Single(At + 4)) {
      const TProgItem &T = Code[At], &U = Code[At + 1], &R = Code[At + 2], &S = Code[At + 3], &Z = Code[At + 4];
      if (U.Op == ocAssign && R.Op == ocIndexRead && S.Op == ocAdd && Z.Op == ocAssign && R.A == U.A && S.A == T.A &&
          S.B == U.A && Z.B == T.A && U.A != T.A && U.B != T.A && R.B != T.A && R.B != U.A) {
        // Its four operands in the fused instruction itself: z, x, i and a.
        FFused[At] = {Z.A, T.B, ocFusedAddElement, U.B, R.B};
        continue;
      }
    }
    const TProgItem& I = Code[At];
    const TProgItem& N = Code[At + 1];
    Integer& Fused = FFused[At].Op;
    // A step and the jump after it (the end of a loop's body): the target where the line
    // stands; in the column 1 for a constant source, 2 for a jump that may leave a protected block.
    auto FuseJump = [&](Integer Op) {
      if (N.Op != ocJump && N.Op != ocLeaveJump) return;
      FFused[At] = {I.A, I.B, Op, N.A, (I.Op >= ocConstSource ? 1 : 0) | (N.Op == ocLeaveJump ? 2 : 0)};
    };
    switch (I.Op) {
      case ocIncrement:
      case ocDecrement: {
        const bool Up = I.Op == ocIncrement;
        if (N.A != I.A || !Single(At + 2) || Code[At + 2].Op != ocJump) {
          FuseJump(Up ? ocFusedIncrementJump : ocFusedDecrementJump);
          break;
        }
        if (N.Op == (Up ? ocSkipGreater : ocSkipLess)) Fused = Up ? ocFusedForUp : ocFusedForDown;
        else if (N.Op == (Up ? ocSkipGreaterImm : ocSkipLessImm)) Fused = Up ? ocFusedForUpImm : ocFusedForDownImm;
        // The fused step holds the loop's start in B and the test's operand where the line stands,
        // so that it reads one instruction only.
        if (Fused != I.Op) {
          FFused[At].B = Code[At + 2].A;
          FFused[At].Line = N.B;
        } else {
          FuseJump(Up ? ocFusedIncrementJump : ocFusedDecrementJump);
        }
        break;
      }
      case ocAssign:
        if (N.Op == ocReturn) Fused = ocFusedAssignReturn;
        if (N.A != I.A) break;
        if (N.Op == ocIndexRead && N.B != I.A) Fused = ocFusedAssignIndexRead;
        else if (IsBinary(BaseOpcode(N.Op))) {
          const bool Accumulates =
              Single(At + 2) && Code[At + 2].Op == ocAdd && Code[At + 2].B == I.A && Code[At + 2].A != I.A;
          // A temporary of the main block that the operator does not read is needed by no one
          // after the sum; the machine has no reference parameters there, so distinct operands
          // are distinct variables.
          const bool Temporary = MainBlock && I.A >= 0 && I.A < RefParamBase &&
                                 (N.Op >= ocConstSource || N.B != I.A);
          Fused = (Accumulates ? (Temporary ? FusedSumBase : FusedAccumulateBase) : FusedAssignBase) + BaseOpcode(N.Op);
          // The sum's operands in the fused instruction itself: z, x, y and whether y is a
          // constant; for t := x op y, y and whether it is a constant where the line stands.
          if (Accumulates && Temporary)
            FFused[At] = {Code[At + 2].A, I.B, Fused, N.B, N.Op >= ocConstSource ? 1 : 0};
          else if (!Accumulates)
            FFused[At] = {I.A, I.B, Fused, N.B, N.Op >= ocConstSource ? 1 : 0};
        }
        break;
      case ocPush:
        if (N.Op == ocCall) Fused = ocFusedPushCall;
        break;
      default:
        if (IsBinary(BaseOpcode(I.Op)) && N.Op == ocAssign && N.B == I.A && N.A != I.A)
          // z where the line stands, and whether y is a constant.
          FFused[At] = {I.A, I.B, FusedStoreBase + BaseOpcode(I.Op), N.A, I.Op >= ocConstSource ? 1 : 0};
        else if (BaseOpcode(I.Op) == ocAdd || BaseOpcode(I.Op) == ocSub)
          FuseJump(BaseOpcode(I.Op) == ocAdd ? ocFusedAddJump : ocFusedSubJump);
        break;
      case ocSkipLessEqual:
      case ocSkipGreaterEqual:
      case ocSkipEqual:
      case ocSkipNotEqual:
      case ocSkipGreater:
      case ocSkipLess:
        if (N.Op == ocJump) {
          Fused = FusedSkipBase + I.Op;
          FFused[At].Line = N.A;  // the jump's target
        }
        break;
      case ocSkipLessEqualImm:
      case ocSkipGreaterEqualImm:
      case ocSkipGreaterImm:
      case ocSkipLessImm:
        if (N.Op == ocJump) {
          Fused = FusedSkipImmBase + I.Op;
          FFused[At].Line = N.A;
        }
        break;
      case ocConstSource + ocSkipLessEqual:
      case ocConstSource + ocSkipGreaterEqual:
      case ocConstSource + ocSkipEqual:
      case ocConstSource + ocSkipNotEqual:
      case ocConstSource + ocSkipGreater:
      case ocConstSource + ocSkipLess:
        if (N.Op == ocJump) {
          Fused = FusedSkipConstBase + (I.Op - ocConstSource);
          FFused[At].Line = N.A;
        }
        break;
    }
  }
  // The fused code's Enter holds its routine's parameter count where the line stands (errors
  // take their position from the image's code), so that a call looks nothing up.
  for (size_t At = 0; At < Size; ++At)
    if (FStarts[At] && Code[At].Op == ocEnter) FFused[At].Line = ParamCount(Code[At].B);
  // Where the column stands, the slots under the frame that its routine reads (see Below).
  for (size_t At = 0; At < Size; ++At)
    if (FStarts[At] && Code[At].Op == ocEnter) FFused[At].Column = Below[At];
  // A call by name whose result's object nothing reads leaves none on the object stack; where
  // the line stands it holds the first argument's slot when the arguments and the result are
  // frame slots and the arguments take consecutive ones, else NoArgumentRun.
  for (size_t At = 0; At < Size; ++At) {
    const size_t Next = At + size_t(FExtent[At]);
    if (!FStarts[At] || Code[At].Op != ocCallName || Next >= Size || !FStarts[Next] || Code[Next].Op != ocPopObject)
      continue;
    FFused[At].Op = ocFusedCallNamePop;
    const Integer Low = Code[At].B > 0 ? DataWord(Code, At, 1) : 0;
    FFused[At].Line = Code[At].A < RefParamBase ? Low : NoArgumentRun;
    for (Integer K = 1; K < Code[At].B; ++K)
      if (DataWord(Code, At, size_t(1 + K)) != Low + K) FFused[At].Line = NoArgumentRun;
    if (Code[At].B > 0 && Int64(Low) + Code[At].B > RefParamBase) FFused[At].Line = NoArgumentRun;
  }
  // A call whose routine starts by making its frame (every compiled routine does) makes it too.
  for (size_t At = 0; At < Size; ++At)
    if (FStarts[At] && Code[At].Op == ocCall && size_t(Code[At].A) < Size && Code[size_t(Code[At].A)].Op == ocEnter)
      FFused[At].Op = ocFusedCallEnter;
  // f(x + n) or f(x - n) of a function: its result's slot, the argument and the call at once.
  for (size_t At = 0; At + 4 < Size; ++At) {
    if (!FStarts[At] || Code[At].Op != ocPushEmpty || !Single(At + 1) || !Single(At + 2) || !Single(At + 3) ||
        !Single(At + 4))
      continue;
    const TProgItem &Load = Code[At + 1], &Step = Code[At + 2], &Push = Code[At + 3];
    const bool Adds = Step.Op == ocConstSource + ocAdd || Step.Op == ocConstSource + ocSub;
    if (Load.Op == ocAssign && Adds && Step.A == Load.A && arith::IsInt(FImage.Constants[size_t(Step.B)]) &&
        Push.Op == ocPush && Push.A == Load.A && FFused[At + 4].Op == ocFusedCallEnter) {
      // x, the step (a subtraction's negated, modulo 2^32 as the sum wraps) and the routine.
      const Integer N = FImage.Constants[size_t(Step.B)].RawInteger();
      FFused[At] = {Load.B, arith::Wrap(Step.Op == ocConstSource + ocAdd ? Int64(N) : -Int64(N)), ocFusedCallStep,
                    Code[At + 4].A, 0};
    }
  }
}

TBinProg::~TBinProg() {
  FDestroying = true;
  Stop.store(true, std::memory_order_relaxed);
}

// --- Operands and frames ------------------------------------------------------------------------

// A reference handle: a stack index (>= 0) or, for a global, -(number + 1).
Integer TBinProg::Handle(Integer V, Integer Base) {
  if (V >= GlobalBase) return -(V - GlobalBase) - 1;
  if (V >= RefParamBase) return FrameVar(Base, -Int64(V - RefParamBase)).AsInteger();
  FrameVar(Base, V);  // a slot that exists
  return Base + V;
}

// Frame slot Base + Offset, where Offset is any number an image may hold.
Variant& TBinProg::FrameVar(Integer Base, Int64 Offset) {
  const Int64 At = Int64(Base) + Offset;
  if (At < 0 || At >= FStack.Count()) BadSlot();
  return FStack.Data()[At];
}

Variant& TBinProg::Global(Integer Index) {
  if (Index < 0 || size_t(Index) >= FGlobals.size()) BadSlot();
  return FGlobals[size_t(Index)];
}

Variant& TBinProg::HandleVar(Integer H) {
  if (H >= 0) {
    if (H >= FStack.Count()) BadSlot();
    return FStack.Data()[H];
  }
  if (static_cast<size_t>(-Int64(H) - 1) >= FGlobals.size()) BadSlot();
  return FGlobals[static_cast<size_t>(-Int64(H) - 1)];
}

Variant& TBinProg::RefTarget(Integer V, Integer Base) { return HandleVar(Handle(V, Base)); }

bool TBinProg::EntryKeepsFrames(Integer Entry) const {
  return Entry < FFirstEnter || size_t(Entry) >= FImage.Code.size() || FImage.Code[size_t(Entry)].Op == ocEnter;
}

Integer TBinProg::ParamCount(Integer Routine) const {
  return Routine >= 0 && static_cast<size_t>(Routine) < FParamCounts.size() ? FParamCounts[size_t(Routine)] : 0;
}

[[gnu::always_inline]] inline void TBinProg::Enter(Integer Locals, Integer Routine, Integer Params) {
  const Integer Made = FrameSlotsMade(Locals);
  FFrames.push_back({FFrameBase, Params + Made, Routine, FReturns.empty() ? FEntryCalledAt : FReturns.back() - 1});
  FFrameBase = FStack.Count();
  FStack.PushEmpty(Made);
}

void TBinProg::LeaveFrame() {
  if (FFrames.empty()) StackIsEmpty();
  const TFrame F = FFrames.back();
  FFrames.pop_back();
  FStack.Drop(F.Slots);
  FFrameBase = F.CallerBase;
}

void TBinProg::PushTry(Integer Handler, bool IsFinally) {
  FTries.push_back({IP - 1, Handler, static_cast<Integer>(FReturns.size()), FStack.Count(), FFrameBase,
                    static_cast<Integer>(FFrames.size()), static_cast<Integer>(FObjects.size()),
                    static_cast<Integer>(FWith.size()), IsFinally});
}

void TBinProg::DropTry() {
  if (FTries.empty()) StackIsEmpty();
  FTries.pop_back();
}

bool TBinProg::Unwind() {
  // A stopped run passes except blocks by: only finally blocks see it.
  if (FAbort.load(std::memory_order_relaxed))
    while (!FTries.empty() && !FTries.back().IsFinally) FTries.pop_back();
  if (FTries.empty()) return false;
  TFinalInfo T = FTries.back();
  FTries.pop_back();
  if (size_t(T.ReturnDepth) < FReturns.size()) FReturns.resize(static_cast<size_t>(T.ReturnDepth));
  if (FStack.Count() > T.StackCount) FStack.Drop(FStack.Count() - T.StackCount);
  FFrameBase = T.FrameBase;
  if (size_t(T.FrameDepth) < FFrames.size()) FFrames.resize(static_cast<size_t>(T.FrameDepth));
  // An error inside a member chain or a `with` leaves their objects behind: the handler must not
  // see them.
  if (size_t(T.ObjectDepth) < FObjects.size()) FObjects.resize(static_cast<size_t>(T.ObjectDepth));
  if (size_t(T.WithDepth) < FWith.size()) FWith.resize(static_cast<size_t>(T.WithDepth));
  if (T.IsFinally) {
    IP = T.Handler + 1;
    FPending = paException;
    // The handler may call routines, which reset the error's position and may run into errors
    // of their own: the exception goes on from where it arose, with its own message.
    FPendingErrorIP = ErrorIP;
    FPendingMessage = ErrorMessage;
  } else {
    IP = T.Handler;
    ErrorIP = -1;
  }
  return true;
}

bool TBinProg::TakeRaise(Integer At) {
  if (DebugMode) return false;
  // As the run's handler does with an exception that reaches it.
  FFailedAt = At;
  if (ErrorIP == -1) ErrorIP = At;
  return Unwind();
}

// A jump stays inside its routine, so only the protected blocks of the current frame can be left
// (a routine that called itself from inside a block has the same code, and so the same ranges, in
// the frames below).
void TBinProg::Jump(Integer Target) {
  while (!FTries.empty()) {
    const TFinalInfo& T = FTries.back();
    if (T.FrameDepth != Integer(FFrames.size()) || !LeavesBlock(T, IP, Target)) break;
    if (T.IsFinally) {
      FPending = paJump;
      FPendingTarget = Target;
      IP = T.Handler;
      return;
    }
    FTries.pop_back();
  }
  IP = Target;
}

template <bool Debug>
bool TBinProg::Return() {
  const Integer Count = static_cast<Integer>(FImage.Code.size());
  for (;;) {
    Integer Address = FReturns.empty() ? Count + 1 : FReturns.back();
    // A return leaves every protected block of its own frame, and only those.
    if (!FTries.empty()) {
      const TFinalInfo& T = FTries.back();
      if (T.FrameDepth == Integer(FFrames.size())) {
        if (T.IsFinally) {
          FPending = paReturn;
          IP = T.Handler;
          if constexpr (Debug) StepOutCheck();
          return true;
        }
        FTries.pop_back();
        continue;
      }
    }
    LeaveFrame();
    bool More = Address < Count;
    if (More) {
      FReturns.pop_back();
      IP = Address;
    }
    if constexpr (Debug) StepOutCheck();
    return More;
  }
}

std::vector<AnsiString> TBinProg::CallStackNames() const {
  std::vector<AnsiString> Names;
  TIdentList* Idents = FSite->Identifiers();
  for (const TFrame& F : FFrames)
    if (F.Routine >= 0 && Idents && F.Routine < Idents->Count()) Names.push_back(Idents->Strings(F.Routine));
  return Names;
}

std::vector<Integer> TBinProg::CodeLines() const {
  std::vector<Integer> Lines;
  for (const TProgItem& I : FImage.Code)
    if (I.Line >= 0 && (Lines.empty() || Lines.back() != I.Line)) Lines.push_back(I.Line);
  std::sort(Lines.begin(), Lines.end());
  Lines.erase(std::unique(Lines.begin(), Lines.end()), Lines.end());
  return Lines;
}

std::vector<TBinProg::TCallFrame> TBinProg::CallStack() const {
  std::vector<TCallFrame> Frames;
  TIdentList* Idents = FSite->Identifiers();
  const auto LineAt = [&](Integer At) {
    return At >= 0 && size_t(At) < FImage.Code.size() ? FImage.Code[size_t(At)].Line : Integer(-1);
  };
  Integer At = FDebugAt;
  for (auto F = FFrames.rbegin(); F != FFrames.rend(); ++F) {
    TCallFrame Frame;
    if (F->Routine >= 0 && Idents && F->Routine < Idents->Count()) Frame.Routine = Idents->Strings(F->Routine);
    Frame.Line = LineAt(At);
    Frames.push_back(std::move(Frame));
    At = F->CalledAt;
  }
  return Frames;
}

// --- Running ------------------------------------------------------------------------------------

namespace {
/// Runs on this thread that called a routine from inside a protected block (ProtectedRunsOnThread).
thread_local Integer ProtectedRuns = 0;
/// The programs running on this thread, innermost last.
thread_local std::vector<const TBinProg*> RunningPrograms;
}  // namespace

TBinProgState TBinProg::SaveState() {
  TBinProgState S;
  S.IP = IP;
  S.PendingTarget = FPendingTarget;
  S.PendingAction = FPending;
  if (!FSpareStates.empty()) {
    S.Tries.swap(FSpareStates.back().Tries);
    S.Returns.swap(FSpareStates.back().Returns);
    FSpareStates.pop_back();
  }
  S.Tries.swap(FTries);
  S.Returns.swap(FReturns);
  return S;
}

void TBinProg::RestoreState(TBinProgState&& S) {
  IP = S.IP;
  FPendingTarget = S.PendingTarget;
  FPending = S.PendingAction;
  S.Tries.swap(FTries);
  S.Returns.swap(FReturns);
  // Kept only when the nested run made room: a run that called nothing costs no bookkeeping.
  if (S.Tries.capacity() == 0 && S.Returns.capacity() == 0) return;
  S.Tries.clear();
  S.Returns.clear();
  FSpareStates.push_back(std::move(S));
}

void TBinProg::RunProgram() { CallRoutine(0, {}, nullptr, nullptr); }

void TBinProg::CallRoutine(Integer Entry, std::span<Variant> Args, TIdentListItem* Routine, Variant* Result) {
  // A routine declared forward and never given a body has no code.
  if (Routine && Entry < 0) throw EScriptError("Procedure " + Routine->Name + " not found");
  if (Entry < 0 || size_t(Entry) >= FStarts.size() || !FStarts[size_t(Entry)])
    throw EScriptError("Invalid operation code");
  // A routine called from inside a protected block (an event handler fired by a statement in a
  // try) lets its errors go on to that block, as a raise does.
  struct TProtectedCall {
    bool Counted;
    explicit TProtectedCall(bool Protected) : Counted(Protected) { ProtectedRuns += Counted; }
    ~TProtectedCall() { ProtectedRuns -= Counted; }
  } ProtectedCall(InProtectedBlock());
  TBinProgState Saved = SaveState();
  // A call into the middle of a routine runs on a frame that is not that routine's.
  const bool Proven0 = FSlotsProven;
  FSlotsProven = Proven0 && EntryKeepsFrames(Entry);
  // The stacks as the outer run left them: cut back to this after the call, also after an error,
  // so that the outer run goes on (or unwinds) from a sound state.
  const Integer Stack0 = FStack.Count(), Base0 = FFrameBase;
  const size_t Frames0 = FFrames.size();
  const Integer DebugAt0 = FDebugAt;
  FEntryCalledAt = Frames0 ? FDebugAt : -1;
  IP = Entry;
  Stop.store(false, std::memory_order_relaxed);
  SetPaused(*FSite, false);

  // A `var` parameter gets a cell below the frame holding its argument's value; the cell is
  // written back when the call ends.
  struct TCell {
    Integer Slot;
    Variant* Target;
  };
  std::vector<TCell> Cells;
  const Integer N = Routine ? Integer(Routine->Parameters.size()) : 0;
  const Integer M = std::min(N, Integer(Args.size()));
  for (Integer K = 0; K < M; ++K)
    if (Routine->Parameters[size_t(K)].Mode == pmVar) {
      Variant& Target = DerefVariant(Args[size_t(M - 1 - K)]);
      Cells.push_back({FStack.Count(), &Target});
      FStack.Push(Target);
    }
  const bool IsFunction = Routine && Routine->Kind == ikFunction;
  const Integer ResultSlot = FStack.Count();
  if (IsFunction) FStack.PushEmpty(1);
  for (Integer K = 0, C = 0; K < M; ++K) {
    if (Routine->Parameters[size_t(K)].Mode == pmVar) FStack.Push(Variant(Cells[size_t(C++)].Slot));
    else FStack.Push(DerefVariant(Args[size_t(M - 1 - K)]));
  }
  const Integer Defaults = Routine ? Integer(Routine->Defaults.size()) : 0;
  for (Integer J = M; J < N; ++J) {
    Integer D = J - (N - Defaults);
    Integer Const = D >= 0 && D < Defaults ? Routine->Defaults[size_t(D)] : -1;
    FStack.Push(Const >= 0 && size_t(Const) < FImage.Constants.size() ? FImage.Constants[size_t(Const)] : Variant());
  }

  auto Finish = [&] {
    if (IsFunction && Result && ResultSlot < FStack.Count()) CopyValue(*Result, FStack.Data()[ResultSlot]);
    for (const TCell& C : Cells)
      if (C.Slot < FStack.Count()) CopyValue(*C.Target, FStack.Data()[C.Slot]);
    if (FStack.Count() > Stack0) FStack.Drop(FStack.Count() - Stack0);
    if (FFrames.size() > Frames0) FFrames.resize(Frames0);
    FFrameBase = Base0;
    FDebugAt = DebugAt0;
    FSlotsProven = Proven0;
    if (!FDestroying && !Terminated()) RestoreState(std::move(Saved));
  };
  try {
    if (!FInitialized) {
      FInitialized = true;
      if (FImage.InitBlock >= 0 && size_t(FImage.InitBlock) < FImage.Code.size()) {
        IP = FImage.InitBlock;
        FInitializing = true;
        TScopeExit Initialized([&] { FInitializing = false; });
        Run();
      }
      IP = Entry;
    }
    Run();
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
}

bool TBinProg::Terminated() { return IsTerminated(*FSite); }

namespace {

/// Runs of the machine nested on this thread (through Evaluate, CallRoutine, event handlers), any
/// program's: bounded, so that a script that evaluates itself ends in a script error, not in the
/// native stack's overflow.
constexpr Integer MaxNestedRuns = 200;
thread_local Integer NestedRuns = 0;

/// One run of the machine: counted on the thread and on its program while it lasts.
struct TNestedRun {
  Integer& Depth;
  TNestedRun(const TBinProg* Program, Integer& ProgramDepth) : Depth(ProgramDepth) {
    if (NestedRuns >= MaxNestedRuns) throw EScriptStackOverflow("Stack overflow");
    ++NestedRuns;
    ++Depth;
    RunningPrograms.push_back(Program);
  }
  ~TNestedRun() {
    --NestedRuns;
    --Depth;
    RunningPrograms.pop_back();
    // A script's end: what its handlers freed while native code needed it goes now, when
    // nothing is left on the stack that could need it.
    if (NestedRuns == 0) FreeWaitingIfIdle();
  }
  TNestedRun(const TNestedRun&) = delete;
  TNestedRun& operator=(const TNestedRun&) = delete;
};

}  // namespace

Integer ScriptRunsOnThread() { return NestedRuns; }
bool ProtectedBlockOnThread() {
  return ProtectedRuns > 0 || std::any_of(RunningPrograms.begin(), RunningPrograms.end(), [](const TBinProg* P) {
           return P->HasOwnProtectedBlock();
         });
}

void TBinProg::Run() {
  TNestedRun Nested(this, FRunDepth);
  Stop.store(false, std::memory_order_relaxed);
  // The memory bound counts from the outermost run of this program.
  if (FRunDepth == 1 && MemoryLimit > 0) FMemoryBase = HeapInUse();
  TScriptDebugger* D = FSite->GetDebugger();
  if (D) D->SetPaused(false);
  for (;;) {
    if (IP < 0) IP = 0;
    try {
      try {
        bool Going = D || DebugMode || !FSlotsProven ? Execute<true>() : Execute<false>();
        if (!Going) IP = -1;
        return;
      } catch (const std::bad_alloc&) {
        // Out of memory is an exception of the script: its finally and except blocks run.
        throw EOutOfMemory("Out of memory");
      }
    } catch (const Exception& E) {
      if (ErrorIP == -1) ErrorIP = FFailedAt;
      ErrorMessage = E.Message;
      if (DebugMode) {
        try {
          ReportError(ErrorMessage);
        } catch (const EAbort&) {
          Unwind();
        }
      } else if (!Unwind()) {
        if (dynamic_cast<const EScriptStopped*>(&E)) FAbort.store(false, std::memory_order_relaxed);  // delivered
        throw;
      }
    }
    if (Stop || Terminated()) return;
  }
}

bool TBinProg::Poll() {
  if (Stop.load(std::memory_order_relaxed)) return false;
  if (FAbort.load(std::memory_order_relaxed)) throw EScriptStopped("Stopped");
  if (MemoryLimit > 0) {
    // Raised once when the bound is passed, so that the handlers that run then (and let go of
    // what they hold) are not stopped again before the memory is back under it.
    const bool Over = HeapInUse() - FMemoryBase > MemoryLimit;
    if (!Over) FMemoryTripped = false;
    else if (!std::exchange(FMemoryTripped, true)) throw EOutOfMemory("Out of memory");
  }
  return true;
}

void TBinProg::ReportError(const AnsiString& Message) {
  const Integer At = ErrorIP >= 0 ? ErrorIP : IP;
  Integer Line = 0, Column = 0;
  if (At >= 0 && size_t(At) < FImage.Code.size()) {
    Line = FImage.Code[size_t(At)].Line;
    Column = FImage.Code[size_t(At)].Column;
  }
  if (FSite->HandleError(Message, Column, Line) || FSite->IsSilent()) throw EAbort("Operation aborted");
  throw ECompilerError(CompileErrorText(Message, Column, Line));
}

// --- Debugger -----------------------------------------------------------------------------------

void TBinProg::StepInto() {
  SetStepping(*FSite, true);
  FStepDepth = -1;
}

void TBinProg::StepOver() {
  if (IP == -1) {
    StepInto();
    return;
  }
  SetStepping(*FSite, true);
  FStepDepth = FrameStackCount();
}

void TBinProg::EndStep() {
  SetStepping(*FSite, false);
  FStepDepth = FLastBreakLine = FLastLine = -1;
}

void TBinProg::Pause(TScriptDebugger* D) {
  Stop.store(true, std::memory_order_relaxed);
  EndStep();
  D->SetPaused(true);
  Stop.store(D->IsTerminated(), std::memory_order_relaxed);
}

void TBinProg::DebugHook(Integer At) {
  // The block that sets up the globals is the compiler's, not a line of the script (it carries
  // the line of the last `end.`): a debugger neither stops nor steps in it.
  if (FInitializing) return;
  TScriptDebugger* D = FSite->GetDebugger();
  TComponent* Script = D ? FSite->ScriptComponent() : nullptr;
  if (D) D->BeforeInstruction(Script);
  const TProgItem& I = FImage.Code[size_t(At)];
  const Integer L = I.Line;
  if (L != FLastBreakLine) FLastBreakLine = -1;
  if (L != FLastBreakLine && D && D->IsBreakpoint(Script, L)) {
    Pause(D);
    FLastBreakLine = L;
  } else if (D && D->IsStepping()) {
    const Integer Op = I.Op;
    bool Quiet = Op == ocNop || Op == ocEnter || Op == ocLeaveJump || Op == ocJump || Op == ocHalt ||
                 (L == FLastLine && At >= FLastIndex) || (FStepDepth >= 0 && FrameStackCount() > FStepDepth);
    if (!Quiet) Pause(D);
  }
  FLastLine = L;
  FLastIndex = At;
}

void TBinProg::StepOutCheck() {
  if (!DebugMode) return;
  TScriptDebugger* D = FSite->GetDebugger();
  if (D && D->IsStepping() && FStepDepth >= 0 && FrameStackCount() <= FStepDepth) {
    StepInto();
    D->StepReturned();
  }
}

// --- Calls out of the script --------------------------------------------------------------------

// A call by name of a global item's member is kept when every wrapper asked answered for good:
// the hit holds while nothing they depend on changes.
const TBinProg::TNameHit* TBinProg::FindNameHit(Integer NameIndex, std::string_view Name, const TNameMeaning& Meaning,
                                                const TNameContext& Context) {
  const Integer Names = FSite->NamesVersion();
  if (Names < 0 || !Context.Lasting || Meaning.Step != TNameStep::ItemMember || !Meaning.Wrapper) return nullptr;
  if (FNameHits.empty()) FNameHits.resize(FImage.Names.size());
  TNameHit& Hit = FNameHits[size_t(NameIndex)];
  TMethodInfo* Method = Meaning.Wrapper->MethodOf(Meaning.Member);
  // A plain routine whose typed invoker only reads its arguments: what the bridge would do for
  // it is the invoker's call alone.
  const bool Direct = Method && Method->Kind == mkiRoutine && !Method->IsInterfaceMethod && !Method->SafeInvoker &&
                      Method->Invoker && Method->ReadsInPlace;
  // The wrappers asked are watched from now on, so that the registry version stands for their
  // bindings; only the misses that may end without a rebinding are looked at again on each call.
  TAskedWrappers Rechecks;
  for (const TAskedWrapper& A : *Context.Asked) {
    A.Wrapper->WatchBinding();
    if (A.Recheck) Rechecks.push_back(A);
  }
  Hit = {Names,
         NameRegistryVersion(),
         Meaning.Wrapper,
         Meaning.Member,
         Method,
         Direct,
         std::move(Rechecks),
         FSite->FindGlobalName(Name)};
  return &Hit;
}

// The site's names version stands for its named items, global items and global names; the
// registry version for what the wrappers asked know by their classes and bindings.
[[gnu::always_inline]] inline const TBinProg::TNameHit* TBinProg::KeptNameHit(Integer NameIndex,
                                                                              std::string_view Name) {
  if (FNameHits.empty()) return nullptr;
  const TNameHit& Hit = FNameHits[size_t(NameIndex)];
  if (Hit.Names != FSite->NamesVersion() || Hit.Registry != NameRegistryVersion()) return nullptr;
  for (const TAskedWrapper& A : Hit.Rechecks)
    if (!A.Wrapper->StillMisses(Name)) return nullptr;
  if (Hit.Global && Hit.Global->Handler) return nullptr;
  return &Hit;
}

DISPID TBinProg::FindObjectMember(IDispatch* Object, Integer NameIndex, std::string_view Name, TDCompWrapper*& Wrapper,
                                  TMethodInfo*& Method) {
  Method = nullptr;
  Wrapper = WrapperOf(Object);
  TObject* Obj = Wrapper ? Wrapper->WrappedObject() : nullptr;
  if (!Obj) return FindMember(Object, Name, Wrapper);
  const TClass Class = Obj->ClassType();
  if (FMemberHits.empty()) FMemberHits.resize(FImage.Names.size());
  TMemberHit& Hit = FMemberHits[size_t(NameIndex)];
  const Cardinal Registry = NameRegistryVersion();
  if (Hit.Class == Class && Hit.Registry == Registry) {
    Method = Hit.Method;
    return Hit.Id;
  }
  const DISPID Id = FindMember(Object, Name, Wrapper);
  if (!Class->InheritsFrom(TComponent::StaticClass()))
    Hit = {Class, Registry, Id, Wrapper && Id != DISPID_UNKNOWN ? Wrapper->MethodOf(Id) : nullptr};
  return Id;
}

void TBinProg::CallByName(Integer Op, Integer At, Integer Base, bool KeepsObject) {
  const auto& Prog = FImage.Code;
  const TProgItem& I = Prog[size_t(At)];
  const bool WithArgs = Op == ocCallName || Op == ocCallNameOn || Op == ocSetName;
  const Integer NameIndex = Op == ocSetName ? I.A : WithArgs ? DataWord(Prog, size_t(At), 0) : I.B;
  const Integer First = Op == ocSetName ? 0 : 1;  // the first argument word
  TCallArgs Args(WithArgs ? size_t(I.B) : 0);
  for (size_t K = 0; K < Args.size(); ++K) Args[K] = FrameVar(Base, DataWord(Prog, size_t(At), First + K));

  const AnsiString& Name = FImage.Names[size_t(NameIndex)];
  const Word Flags = Op == ocSetName ? DISPATCH_PROPERTYPUT : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
  const bool OnObject = (Op == ocCallNameOn || Op == ocGetNameOn || Op == ocSetName) && !FObjects.empty();
  Variant Result;
  bool Found = false;
  HRESULT Code = S_OK;
  EXCEPINFO Info;
  try {
    if (OnObject) {
      ComPtr<IDispatch> Object = std::move(FObjects.back());
      FObjects.pop_back();
      TDCompWrapper* Wrapper = nullptr;
      TMethodInfo* Method = nullptr;
      const DISPID Id = FindObjectMember(Object.Get(), NameIndex, Name, Wrapper, Method);
      if (Id == DISPID_UNKNOWN && (!Object || (Wrapper && Wrapper->ObjectGone()))) {
        // Said as it is: the name itself may well be right.
        Info.Description = Utf8ToWide((Object ? "The object has been freed: " : "The object is nil: ") + Name);
        Code = DISP_E_EXCEPTION;
      } else if (Method && Op != ocSetName) {
        // A kept method of the object's class is called without looking the member up again.
        Code = Wrapper->CallMethod(Method, Args.Span(), Result);
        Found = Code == S_OK;
      } else if (Id != DISPID_UNKNOWN) {
        Code = CallMember(Object.Get(), Wrapper, Id, Flags, Args.Span(), Result, Info);
        Found = Code == S_OK;
      }
    } else {
      // A kept hit stands for the whole search: no named item had the name, and among the global
      // items the hit's wrapper was the first to know it.
      const TNameHit* Hit = FWith.empty() ? KeptNameHit(NameIndex, Name) : nullptr;
      TNameMeaning M;
      if (Hit && Hit->Method && Op != ocSetName) {
        // A kept method of a global item is called without looking it up again.
        Code = Hit->Target->CallMethod(Hit->Method, Args.Span(), Result);
        Found = Code == S_OK;
      } else if (Hit) {
        M.Found = true;
        M.Step = TNameStep::ItemMember;
        M.Object = Hit->Target;
        M.Wrapper = Hit->Target;
        M.Member = Hit->Id;
      } else {
        TAskedWrappers Asked;
        TNameContext Context;
        Context.With = FWith;
        Context.ExceptionMessage = &ErrorMessage;
        Context.Asked = &Asked;
        // ExceptionMessage is read, never written.
        const std::span<const TNameStep> Steps(cCallByNameOrder);
        M = ResolveName(*FSite, Name, Op == ocSetName ? Steps.first(Steps.size() - 1) : Steps, Context);
        if (FWith.empty()) FindNameHit(NameIndex, Name, M, Context);
      }
      if (M.Found) {
        switch (M.Step) {
          case TNameStep::NamedItem:
          case TNameStep::ExceptionMessage:
            Result = std::move(M.Value);
            Found = true;
            break;
          case TNameStep::GlobalName: {
            // The handler takes the arguments last first.
            std::reverse(Args.Data(), Args.Data() + Args.size());
            M.Global->Handler(M.Global->HandlerData, Integer(Args.size()), Args.Data());
            Found = true;
            break;
          }
          default:
            Code = CallMember(M.Object, M.Wrapper, M.Member, Flags, Args.Span(), Result, Info);
            Found = Code == S_OK;
        }
      }
    }
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& E) {
    Code = CalleeFailed(E, Info);
  }
  if (IsVariantRef(Result)) Result = Variant(DerefVariant(Result));
  if (FDestroying) return;
  // A read or call leaves its result's object for the next member; a write leaves nothing.
  if (Op != ocSetName) {
    if (KeepsObject) FObjects.push_back(DispatchOf(Result));
    FrameVar(Base, I.A) = std::move(Result);
  }
  if ((!Found && !Stop) || Code != S_OK) CallFailed(At, Code, Info, Name);
}

HRESULT TBinProg::CalleeFailed(const Exception& E, EXCEPINFO& Info) {
  // A member of the engine's own objects failed: inside a protected block the script handles
  // the exception itself; outside one the runner's error handling decides. A stack overflow in
  // a run nested inside another goes on to the runs outside, as the machine's own does.
  if (InProtectedBlock() || FSite->RaisesErrors() || (NestedRuns > 1 && E.Is<EScriptStackOverflow>())) throw;
  Info = EXCEPINFO{};
  Info.Source = Utf8ToWide(E.ClassName());
  Info.Description = Utf8ToWide(E.Message);
  return DISP_E_EXCEPTION;
}

void TBinProg::CallFailed(Integer At, HRESULT Code, EXCEPINFO& Info, std::string_view Name) {
  ErrorIP = At;
  if (Info.Description.empty() && !IsDispatchError(Code)) {
    Info.Description = Utf8ToWide("Undeclared identifier: " + AnsiString(Name));
    Code = DISP_E_EXCEPTION;
  } else if (Info.Description.empty()) {
    // A read-only property written, a wrong number of arguments: the script's handler reads the
    // message too.
    Info.Description = Utf8ToWide(DispatchErrorText(Code) + ": " + AnsiString(Name));
  }
  FSite->HandleRuntimeError(*this, "", Code, Info);
  if (!Stop) ErrorIP = -1;
}

bool TBinProg::CallKeptMethod(Integer At, Integer Base) {
  const auto& Prog = FImage.Code;
  const TProgItem& I = Prog[size_t(At)];
  const Integer NameIndex = DataWord(Prog, size_t(At), 0);
  const Integer Low = FFused[size_t(At)].Line;
  if (!FWith.empty() || FNameHits.empty() || Low == NoArgumentRun) return false;
  const TNameHit& Kept = FNameHits[size_t(NameIndex)];
  const TMethodInfo* const Method = Kept.Method;
  const size_t Count = size_t(I.B);
  if (!Kept.Direct || size_t(Method->ParamCount) != Count) return false;
  // Frame slots (see the fused call's line), which fit their frame: only the fused code, which
  // runs where every frame-slot operand is proven to, calls here.
  const Int64 First = Int64(Base) + Low, Result = Int64(Base) + I.A;
  const AnsiString& Name = FImage.Names[size_t(NameIndex)];
  const TNameHit* Hit = KeptNameHit(NameIndex, Name);
  if (!Hit) return false;
  TObject* const Self = Hit->Target->WrappedObject();
  if (Method->HasClass && !Self) return false;

  // The result goes straight into its slot: the invoker reads its arguments before it writes
  // it, and nothing else reads the slot meanwhile.
  Variant& Value = FStack.Data()[Result];
  try {
    qw::CallNative(Self, [&] { Method->Invoker(Self, std::span(FStack.Data() + First, Count), Value); });
    if (Method->ResultType == teNone) VarClear(Value);
    if (IsVariantRef(Value)) Value = Variant(DerefVariant(Value));
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& E) {
    EXCEPINFO Info;
    const HRESULT Code = CalleeFailed(E, Info);
    if (FDestroying) return true;
    Value = Variant();
    CallFailed(At, Code, Info, Name);
  }
  return true;
}

void TBinProg::CallNative(Integer At, Integer Base) {
  const auto& Code = FImage.Code;
  const TNativeCall& Call = FNatives[size_t(Code[size_t(At)].B)];
  const Integer Count = DataWord(Code, size_t(At), 0);
  Variant* Small[8];
  std::vector<Variant*> Many;
  Variant** Args = Small;
  if (Count > 8) {
    Many.resize(size_t(Count));
    Args = Many.data();
  }
  for (Integer K = 0; K < Count; ++K) Args[K] = &FrameVar(Base, DataWord(Code, size_t(At), size_t(1 + K)));
  Variant Result;
  CallNativeRoutine(Call, std::span<Variant* const>(Args, size_t(Count)), Result);
  if (IsVariantRef(Result)) Result = Variant(DerefVariant(Result));
  FrameVar(Base, Code[size_t(At)].A) = std::move(Result);
}

void TBinProg::CallExternal(Integer At, Integer Base) {
  const auto& Code = FImage.Code;
  const TProgItem& I = Code[size_t(At)];
  // The outside routine takes its arguments last first.
  TCallArgs Args(size_t(I.B));
  for (Integer K = 0; K < I.B; ++K) Args[size_t(I.B - 1 - K)] = FrameVar(Base, DataWord(Code, size_t(At), size_t(K)));
  // The routine object is copied first: the call may change the variable that held it.
  Variant Routine = RefOrVar(I.A, Base);
  if (ExternalCall) ExternalCall(Routine, Integer(Args.size()), Args.Data());
}

Variant& TBinProg::RefOrVar(Integer V, Integer Base) {
  if (V < RefParamBase) return FrameVar(Base, V);
  if (V >= GlobalBase) return Global(V - GlobalBase);
  return RefTarget(V, Base);
}

void TBinProg::NewArrayDims(Integer At, Integer Base) {
  const auto& Code = FImage.Code;
  const TProgItem& I = Code[size_t(At)];
  std::vector<Integer> Bounds(size_t(2 * I.B));
  Int64 Elements = 1;
  for (Integer D = 0; D < I.B; ++D) {
    Integer Low = DataWord(Code, size_t(At), size_t(2 * D)), High = DataWord(Code, size_t(At), size_t(2 * D + 1));
    Bounds[size_t(2 * D)] = Low;
    Bounds[size_t(2 * D + 1)] = High;
    Int64 N = Int64(High) - Low + 1;
    Elements = N < 0 ? -1 : std::min(Elements * N, MaxArrayElements + 1);
    if (Elements < 0) break;
  }
  Variant Array;
  try {
    if (Elements < 0 || Elements > MaxArrayElements || I.B == 0) throw EVariantError("refused", 0);
    Array = VarArrayCreate(Bounds, varVariant);
  } catch (const EVariantError&) {
    ErrorIP = At;
    ReportError("Error creating variant or safe array");
  }
  RefOrVar(I.A, Base) = std::move(Array);
}

void TBinProg::MultiIndex(Integer At, Integer Base, bool Write) {
  const auto& Code = FImage.Code;
  const TProgItem& I = Code[size_t(At)];
  Variant& From = RefOrVar(I.B, Base);
  const Variant& Source = DerefVariant(From);
  const bool OfObject = Source.Type() == varDispatch && I.A > 0;
  std::vector<Integer> Indices(OfObject ? 0 : size_t(I.A));
  for (size_t K = 0; K < Indices.size(); ++K) Indices[K] = RefOrVar(DataWord(Code, size_t(At), K), Base).AsInteger();
  const Variant& FirstIndex = I.A > 0 ? DerefVariant(RefOrVar(DataWord(Code, size_t(At), 0), Base)) : Source;
  if (Write) {
    const Variant& Value = DerefVariant(RefOrVar(DataWord(Code, size_t(At), size_t(I.A)), Base));
    if (OfObject) {
      ObjectIndexWrite(DispatchOf(Source).Get(), FirstIndex, Value);
    } else if (IsText(Source) && I.A > 0) {
      TextIndexWrite(DerefVariant(From), Indices[0], Value);
    } else {
      VarArrayPutIndexed(DerefVariant(From), Variant(Value), Indices);
    }
    return;
  }
  if (I.A == 0) throw EVariantError("Invalid argument", 0);
  Variant& Into = RefOrVar(DataWord(Code, size_t(At), 0), Base);
  if (OfObject) {
    const Variant Index = FirstIndex;  // Into may be the index's own slot
    ObjectIndexRead(DispatchOf(Source).Get(), Index, Into);
  } else if (IsText(Source)) {
    TextIndexRead(Source, Indices[0], Into);
  } else {
    Into = VarArrayGet(Source, Indices);
  }
}

// --- The dispatch loop --------------------------------------------------------------------------

// IP and the frame base are kept in locals and written back before anything that reads or
// changes them (calls, returns, protected blocks, errors). The debug instantiation calls the
// per-instruction hook and asks the debugger after every instruction; the other has no trace of
// either.
template <bool Debug>
bool TBinProg::Execute() {
  // The code ends in two end marks, which every way of moving IP forward reaches before it can
  // go further (a skip passes over one instruction at most); jumps and returns stay inside.
  const TProgItem* const Code = Debug ? FCode.data() : FFused.data();
  const TProgItem* const Plain = FCode.data();
  const Integer* const Extent = FExtent.data();
  const Integer Count = static_cast<Integer>(FImage.Code.size());
  const Variant* const Consts = FImage.Constants.data();
  Variant* const Globals = FGlobals.data();
  Variant* const Slots = FStack.Data();
  Integer Ip = IP;
  Integer At = Ip;  // the instruction being executed, where an error is positioned
  Integer Base = FFrameBase;
  // The frame's first slot, which the fused code indexes frame slots from.
  Variant* Frame = Slots + Base;
  // With a memory bound every jump looks, so that a loop cannot run far past the bound.
  const Integer Interval = MemoryLimit > 0 ? 1 : PollInterval;
  Integer PollCount = Interval;
// Every way out writes IP and the failing instruction back; an exception does so in the handler
// below, so that the two stay in registers while the loop runs.
// After a return that left the outermost frame, IP is the machine's already.
#define QW_LEAVE_SYNCED(Value) \
  {                            \
    FFailedAt = At;            \
    return Value;              \
  }
#define QW_LEAVE(Value) \
  {                     \
    IP = Ip;            \
    FFailedAt = At;     \
    return Value;       \
  }
  if (static_cast<unsigned>(Ip) > static_cast<unsigned>(Count)) QW_LEAVE(false)
  try {
    // A frame slot: checked in the plain code, not in the fused code, which runs only where every
    // frame-slot operand is known to fit its frame (FSlotsProven); frame slots first, then
    // globals, reference parameters out of line.
#define Slot(Index)                                                                                          \
  (*(Debug && static_cast<unsigned>(Index) >= static_cast<unsigned>(FStack.Count()) ? BadSlotPtr() \
                                                                                     : &Slots[Index]))
#define Var(V)                                                                             \
  (*((V) < RefParamBase ? (Debug ? &Slot(Base + (V)) : &Frame[V])                           \
     : (V) >= GlobalBase ? &Globals[(V)-GlobalBase]                                        \
                         : &RefTarget((V), Base)))
// After an instruction that called out of the script: the callee may have stopped the machine.
#define QW_CALLED_OUT                    \
  if (Stop) QW_LEAVE(true)               \
  if (MemoryLimit && --PollCount <= 0) { \
    PollCount = Interval;                \
    if (!Poll()) QW_LEAVE(true)          \
  }
// The script's own exception (a raise, or one that a finally block passes on) goes to the
// nearest protected block here, without a native throw, which costs far more than the block
// itself: unwinding a deep recursion through a block in every frame then costs what its descent
// did. One that leaves the run is thrown, as is any under the debugger, which hears of each.
#define QW_RAISE                               \
  {                                            \
    if (TakeRaise(At)) {                       \
      Ip = IP;                                 \
      Base = FFrameBase;                       \
      Frame = Slots + Base;                    \
      if (Stop || Terminated()) QW_LEAVE(true) \
      QW_NEXT;                                 \
    }                                          \
    throw EScriptError(ErrorMessage);          \
  }
// On every taken jump, a countdown; when it runs out, the stop flags are read, so that a loop
// that calls nothing can be stopped too, at the cost of one decrement per jump.
#define QW_POLL                        \
  if (--PollCount <= 0) [[unlikely]] { \
    PollCount = Interval;              \
    if (!Poll()) QW_LEAVE(true)        \
  }

    const TProgItem* I = nullptr;
    Integer Op = 0;
    // Threaded dispatch: every operation ends in its own copy of the fetch, so the indirect jump
    // of each is predicted on its own. A computed goto runs no destructors: an operation's objects
    // live in a block that closes before its QW_NEXT. Every opcode of the list has its entry, each
    // constant-source form its trampoline (below), which sets the source and runs the plain form.
#define QW_IF_K(...) __VA_ARGS__
#define QW_IF_N(...)
#define QW_LABEL_ENTRY(Name, Number, OperandA, OperandB, Data, Form) \
  {Number, &&L_##Name}, QW_IF_##Form({ocConstSource + Number, &&K_##Name}, )
#define QW_FUSED_LOOP_ENTRY(Name, Number) {Number, &&F_##Name},
#define QW_FUSED_ASSIGN_ENTRY(Name)                                                    \
  {FusedAssignBase + oc##Name, &&FA_##Name}, {FusedStoreBase + oc##Name, &&FT_##Name}, \
      {FusedAccumulateBase + oc##Name, &&FU_##Name}, {FusedSumBase + oc##Name, &&FV_##Name},
#define QW_FUSED_SKIP_ENTRY(Name, Number, Test) \
  {FusedSkipBase + oc##Name, &&FS_##Name}, {FusedSkipConstBase + oc##Name, &&FSK_##Name},
#define QW_FUSED_SKIP_IMM_ENTRY(Name, Number, Rel, VarOp) {FusedSkipImmBase + oc##Name, &&FS_##Name},
    static const TLabelEntry Entries[] = {
        QW_OPCODES(QW_LABEL_ENTRY) QW_FUSED_LOOPS(QW_FUSED_LOOP_ENTRY) QW_BINARY_OPERATORS(QW_FUSED_ASSIGN_ENTRY)
            QW_FUSED_SKIPS(QW_FUSED_SKIP_ENTRY) QW_FUSED_SKIPS_IMM(QW_FUSED_SKIP_IMM_ENTRY)};
#undef QW_FUSED_LOOP_ENTRY
#undef QW_FUSED_ASSIGN_ENTRY
#undef QW_FUSED_SKIP_ENTRY
#undef QW_FUSED_SKIP_IMM_ENTRY
#undef QW_LABEL_ENTRY
    static const TLabelTable LabelTable = MakeLabelTable(Entries, &&L_Invalid, &&End);
    void* const* const Labels = LabelTable.data();
#define QW_DISPATCH                             \
  {                                             \
    I = &Code[Ip];                              \
    At = Ip++;                                  \
    Op = I->Op;                                 \
    goto* Labels[Op & Integer(LabelCount - 1)]; \
  }
// The debug instantiation goes back through the hook instead.
#define QW_NEXT                               \
  if constexpr (Debug) goto AfterInstruction; \
  else QW_DISPATCH
#define QW_SKIP(Test, Source)          \
  {                                    \
    if (Test(Var(I->A), Source)) ++Ip; \
    QW_NEXT;                           \
  }
#define QW_SKIP_IMM(Rel, VarOpCode)                                                                           \
  {                                                                                                           \
    const Variant& D = Var(I->A);                                                                             \
    if (arith::IsInt(D) ? D.RawInteger() Rel I->B : arith::CompareGeneral(D, Variant(I->B), VarOpCode)) ++Ip; \
    QW_NEXT;                                                                                                  \
  }

  Top:
    __attribute__((unused));
    if constexpr (Debug) {
      if (static_cast<unsigned>(Ip) >= static_cast<unsigned>(Count)) QW_LEAVE(false)
      IP = At = FDebugAt = Ip;
      if (DebugMode) DebugHook(Ip);
      if (Stop) QW_LEAVE(true)
    }
    QW_DISPATCH
  End:
    if (Op == EndOfCode) QW_LEAVE(false)
    goto L_Invalid;
#undef QW_IF_K
#undef QW_IF_N
  L_Jump:
    Ip = I->A;
    QW_POLL
    QW_NEXT;
    // The fused operations (see QW_FUSED_LOOPS); Ip is the instruction after the first.
    // A for loop's step, test and jump back.
#define QW_FUSED_FOR(Name, First, Delta, Rel, Limit)                    \
  F_##Name : {                                                          \
    if constexpr (Debug) goto L_Invalid;                                \
    Variant& V = Var(I->A);                                             \
    const Variant* Bound = Limit;                                       \
    if (IsInt(V) && (!Bound || IsInt(*Bound))) {                        \
      const Integer Value = arith::Wrap(Int64(V.RawInteger()) + Delta); \
      arith::PutPlain(V, Value);                                        \
      if (Value Rel(Bound ? Bound->RawInteger() : I->Line)) {           \
        Ip += 2;                                                        \
        QW_NEXT;                                                        \
      }                                                                 \
      Ip = I->B;                                                        \
      QW_POLL                                                           \
      QW_NEXT;                                                          \
    }                                                                   \
    goto L_##First;                                                     \
  }
    QW_FUSED_FOR(ForUp, Increment, 1, >, &Var(I->Line))
    QW_FUSED_FOR(ForUpImm, Increment, 1, >, nullptr)
    QW_FUSED_FOR(ForDown, Decrement, -1, <, &Var(I->Line))
    QW_FUSED_FOR(ForDownImm, Decrement, -1, <, nullptr)
#undef QW_FUSED_FOR
    // A step and the jump after it; a jump that leaves a protected block runs as written.
#define QW_FUSED_STEP_JUMP(Name, Step)                   \
  F_##Name : {                                           \
    if constexpr (Debug) goto L_Invalid;                 \
    Step;                                                \
    if ((I->Column & 2) && !FTries.empty()) {            \
      I = &Plain[Ip];                                    \
      At = Ip++;                                         \
      goto L_LeaveJump;                                  \
    }                                                    \
    At = Ip;                                             \
    Ip = I->Line;                                        \
    QW_POLL                                              \
    QW_NEXT;                                             \
  }
    QW_FUSED_STEP_JUMP(AddJump, arith::Add(Var(I->A), (I->Column & 1) ? Consts[I->B] : Var(I->B)))
    QW_FUSED_STEP_JUMP(SubJump, arith::Sub(Var(I->A), (I->Column & 1) ? Consts[I->B] : Var(I->B)))
    QW_FUSED_STEP_JUMP(IncrementJump, arith::Increment(Var(I->A)))
    QW_FUSED_STEP_JUMP(DecrementJump, arith::Decrement(Var(I->A)))
#undef QW_FUSED_STEP_JUMP
  // An element read at a variable index.
  F_AssignIndexRead : {
    if constexpr (Debug) goto L_Invalid;
    const Variant& Index = Var(I->B);
    if (IsInt(Index)) {
      Variant& Into = Var(I->A);
      const Variant& From = Target(Var(Plain[Ip].B));
      const Variant* E = VarArrayElement(From, Index.RawInteger());
      if (E && &Into != &From) {
        Into = *E;
        ++Ip;
        QW_NEXT;
      }
    }
    goto L_Assign;
  }
  // z := x + a[i]: the sum and the element also in the temporaries t and u that the plain code
  // leaves them in.
  F_AddElement : {
    if constexpr (Debug) goto L_Invalid;
    const Variant& X = Var(I->B);
    const Variant& Index = Var(I->Line);
    if (IsInt(X) && IsInt(Index)) {
      const Variant* E = VarArrayElement(Target(Var(I->Column)), Index.RawInteger());
      Variant& Z = I->A == I->B ? const_cast<Variant&>(X) : Var(I->A);  // a sum onto x itself, mostly
      if (E && IsInt(*E) && IsPlain(Z)) {
        // The temporaries t and u keep what they held: the run is their only reader, and the
        // next statement that takes them writes them first.
        arith::PutPlain(Z, arith::Wrap(Int64(X.RawInteger()) + E->RawInteger()));
        Ip += 4;
        QW_NEXT;
      }
    }
    I = &Plain[At];
    goto L_Assign;
  }
  // a[i] := constant: the element of a Variant array at an Integer index is written in place.
#define QW_FUSED_CONST_WRITE(Label, First, Value)                                       \
  Label : {                                                                             \
    if constexpr (Debug) goto L_Invalid;                                                \
    const Variant& Index = Var(I->Line);                                                \
    Variant* const T = I->A != NoTemporary ? &Var(I->A) : nullptr;                      \
    if (IsInt(Index) && (!T || IsPlain(*T))) {                                          \
      At = Ip;                                                                          \
      if (Variant* E = VarArrayElementForWrite(Target(Var(I->Column)), Index.RawInteger())) { \
        if (T) arith::PutPlain(*T, Value);                                              \
        if (OwnsNothing(*E))                                                            \
          arith::PutPlain(*E, Value);                                                   \
        else                                                                            \
          *E = Variant(Value);                                                          \
        Ip += 2;                                                                        \
        QW_NEXT;                                                                        \
      }                                                                                 \
      At = Ip - 1;                                                                      \
    }                                                                                   \
    I = &Plain[At];                                                                     \
    goto First;                                                                         \
  }
    QW_FUSED_CONST_WRITE(F_LoadIntegerIndexWrite, L_LoadInteger, I->B)
    QW_FUSED_CONST_WRITE(F_LoadBooleanIndexWrite, L_LoadBoolean, I->B != 0)
#undef QW_FUSED_CONST_WRITE
    // x and y of a fused operator whose y stands where the line does (a constant when the
    // column says so).
#define QW_FUSED_X_AND_Y            \
  const Variant& X = Var(I->B); \
  const Variant& Y = I->Column ? Consts[I->Line] : Var(I->Line);
    // t := x op y, the operator's Integer path inline on the plain numbers.
#define QW_FUSED_ASSIGN(Name)                                          \
  FA_##Name : {                                                        \
    if constexpr (Debug) goto L_Invalid;                               \
    QW_FUSED_X_AND_Y                                                   \
    Variant& T = Var(I->A);                                            \
    if (IsInt(X) && IsInt(Y) && IsPlain(T) && &Y != &T) {              \
      At = Ip++;                                                       \
      Integer R;                                                       \
      if (arith::IntPath::Name(X.RawInteger(), Y.RawInteger(), R)) {   \
        arith::PutPlain(T, R);                                         \
      } else {                                                         \
        arith::PutPlain(T, X.RawInteger());                            \
        arith::Name(T, Y);                                             \
      }                                                                \
      QW_NEXT;                                                         \
    }                                                                  \
    goto L_Assign;                                                     \
  }
    QW_BINARY_OPERATORS(QW_FUSED_ASSIGN)
#undef QW_FUSED_ASSIGN
    // z := z + (x op y), t := x op y; each step positioned at its own instruction.
#define QW_FUSED_ACCUMULATE(Name)                                                 \
  FU_##Name : {                                                                   \
    if constexpr (Debug) goto L_Invalid;                                          \
    const TProgItem& N = Plain[Ip];                                               \
    const Variant& X = Var(I->B);                                                 \
    const Variant& Y = N.Op >= ocConstSource ? Consts[N.B] : Var(N.B);            \
    Variant& T = Var(I->A);                                                       \
    Variant& Z = Var(Plain[Ip + 1].A);                                            \
    if (IsInt(X) && IsInt(Y) && IsInt(Z) && IsPlain(T) && &Y != &T && &Z != &T) { \
      At = Ip++;                                                                  \
      Integer R;                                                                  \
      if (arith::IntPath::Name(X.RawInteger(), Y.RawInteger(), R)) {              \
        arith::PutPlain(T, R);                                                    \
      } else {                                                                    \
        arith::PutPlain(T, X.RawInteger());                                       \
        arith::Name(T, Y);                                                        \
        if (!IsInt(T)) {                                                          \
          QW_NEXT;                                                                \
        }                                                                         \
        R = T.RawInteger();                                                       \
      }                                                                           \
      At = Ip++;                                                                  \
      arith::PutPlain(Z, arith::Wrap(Int64(Z.RawInteger()) + R));                 \
      QW_NEXT;                                                                    \
    }                                                                             \
    goto L_Assign;                                                                \
  }
    QW_BINARY_OPERATORS(QW_FUSED_ACCUMULATE)
#undef QW_FUSED_ACCUMULATE
    // z := z + (x op y) where t is a temporary that nothing reads after the run (see Fuse): the
    // plain code's t is left as it was.
#define QW_FUSED_SUM(Name)                                                             \
  FV_##Name : {                                                                        \
    if constexpr (Debug) goto L_Invalid;                                               \
    QW_FUSED_X_AND_Y                                                                   \
    Variant& Z = Var(I->A);                                                            \
    Integer R;                                                                         \
    if (IsInt(X) && IsInt(Y) && IsInt(Z) && arith::IntPath::Name(X.RawInteger(), Y.RawInteger(), R)) { \
      At = Ip + 1;                                                                     \
      Ip += 2;                                                                         \
      arith::PutPlain(Z, arith::Wrap(Int64(Z.RawInteger()) + R));                      \
      QW_NEXT;                                                                         \
    }                                                                                  \
    I = &Plain[At];                                                                    \
    goto L_Assign;                                                                     \
  }
    QW_BINARY_OPERATORS(QW_FUSED_SUM)
#undef QW_FUSED_SUM
#undef QW_FUSED_X_AND_Y
    // z := t op y, and t keeps it too.
#define QW_FUSED_STORE(Name)                                    \
  FT_##Name : {                                                 \
    if constexpr (Debug) goto L_Invalid;                        \
    const bool FromConstant = I->Column != 0;                   \
    Variant& T = Var(I->A);                                     \
    const Variant& Y = FromConstant ? Consts[I->B] : Var(I->B); \
    if (IsInt(T) && IsInt(Y)) {                                 \
      Integer R;                                                \
      if (arith::IntPath::Name(T.RawInteger(), Y.RawInteger(), R)) \
        arith::PutPlain(T, R);                                  \
      else                                                      \
        arith::Name(T, Y);                                      \
      Variant& Z = Var(I->Line);                                \
      if (IsInt(T) && IsPlain(Z)) {                             \
        arith::PutPlain(Z, T.RawInteger());                     \
        ++Ip;                                                   \
      }                                                         \
      QW_NEXT;                                                  \
    }                                                           \
    if (FromConstant) goto K_##Name;                            \
    goto L_##Name;                                              \
  }
    QW_BINARY_OPERATORS(QW_FUSED_STORE)
#undef QW_FUSED_STORE
    // A call, and the frame its routine starts by making.
#define QW_CALL_AND_ENTER(Routine, ReturnTo) \
  {                                          \
    const Integer Callee = (Routine);        \
    FReturns.push_back(ReturnTo);            \
    const TProgItem& E = Code[Callee];       \
    At = Callee;                             \
    Ip = Callee + 1;                         \
    if (FStack.Count() < E.Column) BadSlot(); \
    Enter(E.A, E.B, E.Line);                 \
    Base = FFrameBase;                       \
    Frame = Slots + Base;                    \
    QW_NEXT;                                 \
  }
  F_CallEnter:
    if constexpr (Debug) goto L_Invalid;
    QW_CALL_AND_ENTER(I->A, Ip)
  F_PushCall : {
    if constexpr (Debug) goto L_Invalid;
    const Variant& V = Var(I->A);
    if (IsVariantRef(V)) FStack.Push(Variant(DerefVariant(V)));
    else FStack.Push(V);
    if (FFused[size_t(Ip)].Op != ocFusedCallEnter) {  // a plain call runs as written
      QW_NEXT;
    }
    At = Ip;
    QW_CALL_AND_ENTER(Plain[Ip].A, Ip + 1)
  }
  F_CallStep : {
    if constexpr (Debug) goto L_Invalid;
    // The temporary t that the plain code computes the argument in keeps what it held: the run is
    // its only reader.
    const Variant& X = Var(I->A);
    if (IsInt(X)) {
      const Integer Value = arith::Wrap(Int64(X.RawInteger()) + I->B);
      const Integer Entry = I->Line;
      const TProgItem& E = Code[Entry];
      const Integer Made = FrameSlotsMade(E.A);
      if (FStack.Count() + 2 < E.Column) BadSlot();  // the slots under the frame it reads
      if (FStack.HasRoom(2 + Made)) {
        // The result's slot, the argument and the frame taken at once: one change of the count.
        const Integer Top = FStack.Count();
        FReturns.push_back(Ip + 4);
        FFrames.push_back({FFrameBase, E.Line + Made, E.B, Ip + 3});
        ::new (static_cast<void*>(&Slots[Top + 1])) Variant(Value);  // over an Empty slot
        FStack.Take(2 + Made);
        Base = FFrameBase = Top + 2;
        Frame = Slots + Base;
        At = Entry;
        Ip = Entry + 1;
        QW_NEXT;
      }
      FStack.PushEmpty(1);
      At = Ip + 2;
      FStack.Push(Variant(Value));
      At = Ip + 3;
      QW_CALL_AND_ENTER(Entry, Ip + 4)
    }
    goto L_PushEmpty;
  }
#undef QW_CALL_AND_ENTER
  // A call by name and the PopObject after it: the result's object is never pushed.
  F_CallNamePop:
    if constexpr (Debug) goto L_Invalid;
    IP = Ip;
    ErrorIP = -1;
    if (!CallKeptMethod(At, Base)) CallByName(ocCallName, At, Base, false);
    Ip = At + Extent[At] + 1;
    QW_CALLED_OUT
    QW_NEXT;
  // A function's result, and the return.
  F_AssignReturn:
    if constexpr (Debug) goto L_Invalid;
    CopyValue(Var(I->A), Var(I->B));
    At = Ip++;
    goto L_Return;
    // A test and the jump it passes over: the jump when the test fails.
#define QW_FUSED_SKIP_JUMP(Label, Passes) \
  Label : {                               \
    if constexpr (Debug) goto L_Invalid;  \
    if (Passes) {                         \
      ++Ip;                               \
      QW_NEXT;                            \
    }                                     \
    Ip = I->Line;                         \
    QW_POLL                               \
    QW_NEXT;                              \
  }
#define QW_FUSED_SKIP(Name, Number, Test)                   \
  QW_FUSED_SKIP_JUMP(FS_##Name, Test(Var(I->A), Var(I->B))) \
  QW_FUSED_SKIP_JUMP(FSK_##Name, Test(Var(I->A), Consts[I->B]))
    QW_FUSED_SKIPS(QW_FUSED_SKIP)
#undef QW_FUSED_SKIP
#define QW_FUSED_SKIP_IMM(Name, Number, Rel, VarOp)                                \
  QW_FUSED_SKIP_JUMP(FS_##Name, IsInt(Var(I->A)) ? Var(I->A).RawInteger() Rel I->B \
                                                 : arith::CompareGeneral(Var(I->A), Variant(I->B), VarOp))
    QW_FUSED_SKIPS_IMM(QW_FUSED_SKIP_IMM)
#undef QW_FUSED_SKIP_IMM
#undef QW_FUSED_SKIP_JUMP
  L_Nop:
    QW_NEXT;
  // The operators: the arithmetic core's functions, the Integer fast paths inline. `+` onto a
  // variable appends in place to a string only it holds (a step of Inc and Dec is a `+`).
  L_AddStep:
    goto L_Add;
  L_SubStep:
    goto L_Sub;
#define QW_BINARY(Name)                      \
  L_##Name : arith::Name(Var(I->A), Var(I->B)); \
  QW_NEXT;                                       \
  K_##Name : arith::Name(Var(I->A), Consts[I->B]); \
  QW_NEXT;
    QW_BINARY_OPERATORS(QW_BINARY)
#undef QW_BINARY
#define QW_UNARY(Name)               \
  L_##Name : arith::Name(Var(I->A)); \
  QW_NEXT;
    QW_UNARY_OPERATORS(QW_UNARY)
#undef QW_UNARY
  // The constant-source forms have bodies of their own (K_), so the dispatch sets no source.
#define QW_BETWEEN(Source)                                          \
  {                                                                 \
    Variant& D = Var(I->A);                                         \
    const bool In = arith::Between(D, Source, Var(Code[Ip].Op));    \
    D = In;                                                         \
    ++Ip;                                                           \
    QW_NEXT;                                                        \
  }
  L_Between:
    QW_BETWEEN(Var(I->B))
  K_Between:
    QW_BETWEEN(Consts[I->B])
#undef QW_BETWEEN
  K_Not:
    goto L_Not;
  L_SkipLessEqual:
    QW_SKIP(arith::IsLessEqual, Var(I->B))
  K_SkipLessEqual:
    QW_SKIP(arith::IsLessEqual, Consts[I->B])
  L_SkipGreaterEqual:
    QW_SKIP(arith::IsGreaterEqual, Var(I->B))
  K_SkipGreaterEqual:
    QW_SKIP(arith::IsGreaterEqual, Consts[I->B])
  L_SkipGreater:
    QW_SKIP(arith::IsGreater, Var(I->B))
  K_SkipGreater:
    QW_SKIP(arith::IsGreater, Consts[I->B])
  L_SkipLess:
    QW_SKIP(arith::IsLess, Var(I->B))
  K_SkipLess:
    QW_SKIP(arith::IsLess, Consts[I->B])
  L_SkipEqual:
    QW_SKIP(arith::Equals, Var(I->B))
  K_SkipEqual:
    QW_SKIP(arith::Equals, Consts[I->B])
  L_SkipNotEqual:
    QW_SKIP(!arith::Equals, Var(I->B))
  K_SkipNotEqual:
    QW_SKIP(!arith::Equals, Consts[I->B])
  L_SkipLessEqualImm:
    QW_SKIP_IMM(<=, opCmpLE)
  L_SkipGreaterEqualImm:
    QW_SKIP_IMM(>=, opCmpGE)
  L_SkipGreaterImm:
    QW_SKIP_IMM(>, opCmpGT)
  L_SkipLessImm:
    QW_SKIP_IMM(<, opCmpLT)
  L_JumpIfNot : {
    const Variant& C = Var(I->A);
    if (C.Type() == varBoolean ? !arith::BooleanTrue(C) : VarUnaryOp(C, opNot).AsBoolean()) {
      Ip = I->B;
      QW_POLL
    }
    QW_NEXT;
  }
  L_JumpIfTrue : {
    const Variant& C = Var(I->A);
    if (C.Type() == varBoolean ? arith::BooleanTrue(C) : IsInt(C) && C.RawInteger() == -1) Ip = I->B;
    QW_NEXT;
  }
  L_JumpIfFalse : {
    const Variant& C = Var(I->A);
    if (C.Type() == varBoolean ? !arith::BooleanTrue(C) : IsInt(C) && C.RawInteger() == 0) Ip = I->B;
    QW_NEXT;
  }
  L_LoadConst : {
    // A slot that holds the constant already (the same value, or the same shared string, as a
    // loop leaves it) is left as it is.
    Variant& D = Var(I->A);
    const Variant& C = Consts[I->B];
    if (D.Type() != C.Type() || D.RawInt64() != C.RawInt64()) D = C;
  }
    QW_NEXT;
  L_Assign:
    CopyValue(Var(I->A), Var(I->B));
    QW_NEXT;
  L_LoadInteger:
    Put(Var(I->A), I->B);
    QW_NEXT;
  L_LoadBoolean:
    Put(Var(I->A), I->B != 0);
    QW_NEXT;
  L_NewArray:
    if (I->B > MaxArrayElements) {
      ErrorIP = At;
      ReportError("Error creating variant or safe array");
    }
    MakeVariantArray(Var(I->A), I->B);
    QW_NEXT;
  L_InitElement : {
    Variant Value;
    CopyValue(Value, Var(I->B));
    VarArrayPut(FrameVar(Base, Code[Ip].A), Value, {I->A});
    ++Ip;
  }
    QW_NEXT;
  L_IndexRead : {
    Variant& Index = Var(I->A);
    const Variant& From = Target(Var(I->B));
    if (const Variant* E = IsInt(Index) ? VarArrayElement(From, Index.RawInteger()) : nullptr) Index = *E;
    else if (IsText(From)) TextIndexRead(From, Index.AsInteger(), Index);
    else if (From.Type() == varDispatch) ObjectIndexRead(DispatchOf(From).Get(), Variant(DerefVariant(Index)), Index);
    else Index = VarArrayGet(From, {Index.AsInteger()});
    QW_NEXT;
  }
  L_IndexWrite : {
    const Variant& IndexValue = Var(I->A);
    Variant& Into = Target(Var(I->B));
    Variant Value;
    CopyValue(Value, Var(Code[Ip].Op));
    ++Ip;
    // Both ways end in the block, which frees the value before the dispatch (above).
    if (Into.Type() == varDispatch) {
      ObjectIndexWrite(DispatchOf(Into).Get(), DerefVariant(IndexValue), Value);
    } else {
      const Integer Index = IsInt(IndexValue) ? IndexValue.RawInteger() : IndexValue.AsInteger();
      // The value is a copy: an array stored into one of its own elements is the array as it
      // was, not a reference to itself.
      Variant* E = VarIsByRef(Value) ? nullptr : VarArrayElementForWrite(Into, Index);
      if (E) *E = std::move(Value);
      else if (IsText(Into)) TextIndexWrite(Into, Index, Value);
      else VarArrayPut(Into, Value, {Index});
    }
  }
    QW_NEXT;
  L_MultiIndexRead:
  L_MultiIndexWrite:
    IP = Ip;
    MultiIndex(At, Base, Op == ocMultiIndexWrite);
    Ip = At + Extent[At];
    QW_NEXT;
  L_NewArrayDims:
    IP = Ip;
    NewArrayDims(At, Base);
    Ip = At + Extent[At];
    QW_NEXT;
  L_MakeRef : {
    const Integer To = Handle(I->A, Base), From = Handle(I->B, Base);
    Variant& Target = DerefVariant(HandleVar(From));
    Variant& Dest = HandleVar(To);
    // A reference may not outlive what it refers to: stack slots go from the top, globals
    // last; and it may not refer to itself.
    if ((From >= 0 && (To < 0 || To < From)) || &Target == &Dest) throw EScriptError("Invalid variable reference");
    Dest = VarByRef(Target);
    QW_NEXT;
  }
  L_PushEmpty:
    FStack.PushEmpty(1);
    QW_NEXT;
  L_Push : {
    const Variant& V = Var(I->A);
    if (IsVariantRef(V)) FStack.Push(Variant(DerefVariant(V)));
    else FStack.Push(V);
    QW_NEXT;
  }
  L_PushConst:
    FStack.Push(Consts[I->A]);
    QW_NEXT;
  L_PushRef:
    FStack.Push(Variant(Handle(I->A, Base)));
    QW_NEXT;
  L_Pop : {
    Variant Top = FStack.Pop();
    Variant& D = Var(I->A);
    if (IsVariantRef(Top)) CopyValue(D, Top);
    else D = std::move(Top);
  }
    QW_NEXT;
  L_Call:
    FReturns.push_back(Ip);
    Ip = I->A;
    QW_NEXT;
  L_Enter:
    IP = Ip;
    // The slots under the frame that its routine reads stand above the stack's bottom.
    if (!Debug && FStack.Count() < I->Column) BadSlot();
    Enter(I->A, I->B, Debug ? ParamCount(I->B) : I->Line);
    Base = FFrameBase;
    Frame = Slots + Base;
    QW_NEXT;
  L_Return:
    // The common case inline: no protected block of this frame open, back to a caller.
    if (!Debug && (FTries.empty() || FTries.back().FrameDepth != Integer(FFrames.size())) && !FReturns.empty() &&
        FReturns.back() < Count && !FFrames.empty()) {
      const TFrame F = FFrames.back();
      FFrames.pop_back();
      Base = FFrameBase = F.CallerBase;
      Frame = Slots + Base;
      Ip = FReturns.back();
      FReturns.pop_back();
      // A function's result taken into a frame slot of the caller: moved there at once.
      const TProgItem& Next = Code[Ip];
      const Integer To = Base + Next.A;
      if (Next.Op == ocPop && Next.A < RefParamBase &&
          static_cast<unsigned>(To) + 1 < unsigned(Int64(FStack.Count()) - F.Slots)) {
        if (FStack.DropThenPopInto(F.Slots, Slots[To])) At = Ip++;
      } else {
        FStack.Drop(F.Slots);
      }
      QW_NEXT;
    }
    IP = Ip;
    if (!Return<Debug>()) QW_LEAVE_SYNCED(false)
    Ip = IP;
    Base = FFrameBase;
    Frame = Slots + Base;
    QW_NEXT;
  L_Halt:
    IP = Ip;
    LeaveFrame();
    QW_LEAVE(false)
  L_LeaveJump:
    if (FTries.empty()) {  // no protected block to leave: a plain jump
      Ip = I->A;
      QW_POLL
      QW_NEXT;
    }
    IP = Ip;
    Jump(I->A);
    Ip = IP;
    QW_POLL
    QW_NEXT;
  L_Try:
    IP = Ip;
    PushTry(I->A, I->B == 0);
    QW_NEXT;
  L_LeaveTry:
    DropTry();
    QW_NEXT;
  L_ClearPending:
    FPending = paNone;
    QW_NEXT;
  L_EndFinally : {
    IP = Ip;
    const Integer Pending = FPending;
    FPending = paNone;
    if (Pending == paJump) {
      Jump(FPendingTarget);
    } else if (Pending == paReturn) {
      if (!Return<Debug>()) QW_LEAVE_SYNCED(false)
    } else if (Pending == paException) {
      if (FAbort.load(std::memory_order_relaxed)) throw EScriptStopped("Stopped");
      ErrorIP = FPendingErrorIP;
      ErrorMessage = FPendingMessage;
      QW_RAISE
    }
    Ip = IP;
    Base = FFrameBase;
    Frame = Slots + Base;
    QW_NEXT;
  }
  L_Raise:
    IP = Ip;
    if (I->A != -1) ErrorMessage = Var(I->A).AsString();
    QW_RAISE
  L_CallName:
  L_GetName:
  L_CallNameOn:
  L_GetNameOn:
  L_SetName:
  L_CallNative:
  L_CallExternal:
    IP = Ip;
    ErrorIP = -1;  // an error of a nested run that the callee caught is not this one
    if (Op == ocCallNative) CallNative(At, Base);
    else if (Op == ocCallExternal) CallExternal(At, Base);
    else CallByName(Op, At, Base);
    Ip = At + Extent[At];
    QW_CALLED_OUT
    QW_NEXT;
  L_PushObject:
    FObjects.push_back(DispatchOf(Var(I->A)));
    QW_NEXT;
  L_PopObject:
    if (FObjects.empty()) StackIsEmpty();
    FObjects.pop_back();
    QW_NEXT;
  L_PushWith:
    FWith.push_back(DispatchOf(Var(I->A)));
    QW_NEXT;
  L_PopWith:
    if (FWith.empty()) StackIsEmpty();
    FWith.pop_back();
    QW_NEXT;
  L_Evaluate : {
    IP = Ip;
    Variant Value;
    FSite->Evaluate(Var(I->A).AsString(), Value);
    Var(I->A) = std::move(Value);
  }
    QW_CALLED_OUT
    QW_NEXT;
  L_UseUnit:
    IP = Ip;
    FSite->UseUnit(Var(I->A).AsString());
    QW_CALLED_OUT
    QW_NEXT;
  L_ReleaseUnit:
    IP = Ip;
    FSite->ReleaseUnit(Var(I->A).AsString());
    QW_CALLED_OUT
    QW_NEXT;
  L_Write:
  L_WriteLn:
    IP = Ip;
    FSite->WriteText(Var(I->A).AsString(), Op == ocWriteLn);
    QW_CALLED_OUT
    QW_NEXT;
  L_Out:
  L_Invalid76:
  L_Invalid77:
  L_Invalid:
    IP = Ip;
    InvalidOpcode();
  AfterInstruction:
    __attribute__((unused));
    if constexpr (Debug) {
      if (Stop || Terminated()) QW_LEAVE(true)
      goto Top;
    }
#undef QW_SKIP
#undef QW_SKIP_IMM
#undef QW_DISPATCH
#undef QW_NEXT
  } catch (...) {
    IP = Ip;
    FFailedAt = At;
    throw;
  }
#undef QW_CALLED_OUT
#undef QW_RAISE
#undef QW_POLL
#undef QW_LEAVE
#undef QW_LEAVE_SYNCED
#undef Slot
#undef Var
}

template bool TBinProg::Execute<false>();
template bool TBinProg::Execute<true>();

}  // namespace qw
