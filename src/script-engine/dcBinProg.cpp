/*
 * Runs a compiled script image on a stack machine that works on Variants. The constructor
 * validates the image, then Run calls Execute, the dispatch loop, and catches whatever it throws.
 * Instructions name their operands by number, and the number's range selects a frame slot, a
 * reference parameter or a global. FStack holds values, while FReturns, FFrames and FTries hold
 * return addresses, frame bounds and open protected blocks, and Unwind cuts all of them back to
 * the depths saved when a block was opened. Leaving a block with a finally part parks the jump,
 * return or error in FPending, and ocEndFinally takes it up again.
 */
#include "script-engine/dcBinProg.h"

#include <cmath>

#include "base/Strings.h"
#include "base/VarArray.h"
#include "script-engine/dcRuntime.h"

namespace qw {

namespace {

[[noreturn]] void InvalidOpcode() { throw EScriptError("Invalid operation code"); }
[[noreturn]] void BadSlot() { throw ERangeError("Range check error"); }

inline bool IsInt(const Variant& V) { return V.Type() == varInteger; }
// Keeps the low 32 bits, so Integer arithmetic wraps instead of overflowing: 2147483647 + 1 is
// computed as 2147483648 in 64 bits and becomes -2147483648.
inline Integer Wrap(Int64 V) { return static_cast<Integer>(static_cast<uint32_t>(V)); }

void Compare(Variant& D, const Variant& S, TVarOp Op) { D = VarCompareOp(D, S, Op); }

// The logical operators: bitwise on two Integers, logical on two Booleans, else the Variant form.
void Logical(Variant& D, const Variant& S, TVarOp Op) {
  if (D.Type() == varBoolean && S.Type() == varBoolean) {
    bool A = D.AsBoolean(), B = S.AsBoolean();
    D = Op == opOr ? (A || B) : Op == opXor ? (A != B) : (A && B);
  } else {
    D = VarBinaryOp(D, S, Op);
  }
}

// The texts "True" and "False", in any letter case, are negated as Booleans, and the slot changes
// from a string to a Boolean. Other strings go to the general Variant operator.
void Not(Variant& D) {
  if (D.Type() == varBoolean) {
    D = !D.AsBoolean();
    return;
  }
  if (D.Type() == varString || D.Type() == varOleStr) {
    AnsiString Text = D.AsString();
    if (SameText(Text, "True") || SameText(Text, "False")) {
      D = !SameText(Text, "True");
      return;
    }
  }
  D = VarUnaryOp(D, opNot);
}

// Whether going from IP to Target leaves the protected block T.
bool LeavesBlock(const TFinalInfo& T, Integer IP, Integer Target) {
  // Both ends count as inside. The callers pass an IP that is already past the current
  // instruction, so one sitting just before Handler still belongs to the block. With EntryIP 10
  // and Handler 20, going from 15 to 20 stays inside, while going from 15 to 21 leaves.
  bool Inside = T.EntryIP <= IP && IP <= T.Handler;
  return Inside && (Target < T.EntryIP || Target > T.Handler);
}

}  // namespace

TBinProg::TBinProg(TProgramImage Image) : FImage(std::move(Image)) {
  ValidateProgram(FImage);
  // A skip passes over exactly one slot, so what it passes over must be a one-slot instruction;
  // otherwise the machine would run a data-word slot as code.
  const auto& Code = FImage.Code;
  // Steps by whole instructions, because a data word's Op field holds an operand and must not be
  // read as an opcode.
  for (size_t At = 0; At < Code.size(); At += size_t(InstructionSlots(Code, At))) {
    Integer Op = BaseOpcode(Code[At].Op);
    bool Skip = (Op >= ocSkipLessEqual && Op <= ocSkipLess) || (Op >= ocSkipLessEqualImm && Op <= ocSkipLessImm);
    if (Skip && At + 1 < Code.size() && InstructionSlots(Code, At + 1) != 1)
      throw EProgramImageError("Invalid program image: instruction " + std::to_string(At) +
                               ": a skip passes over a data word");
  }
  // Execute keeps a raw pointer to this vector's data, so it must not be resized while a program
  // runs.
  FGlobals.resize(static_cast<size_t>(FImage.GlobalCount));
  FStack.Push(Variant());
}

Variant& TBinProg::StackSlot(Integer Index) {
  Variant* Slot = FStack.GetItem(Index);
  if (!Slot) BadSlot();
  return *Slot;
}

// A reference handle: a stack index (>= 0) or, for a global, -(number + 1).
Integer TBinProg::Handle(Integer V, Integer Base) {
  if (V >= GlobalBase) return -(V - GlobalBase) - 1;
  if (V >= RefParamBase) return StackSlot(Base - (V - RefParamBase)).AsInteger();
  return Base + V;
}

// The ranges are tested from the highest down, since a global's number also passes the
// RefParamBase test. A reference parameter is followed one step: handle -5 gives -(-5) - 1 =
// global 4, and a handle of 0 or more is an absolute stack index, independent of the current
// frame.
Variant& TBinProg::Operand(Integer V, Integer Base) {
  if (V >= GlobalBase) return FGlobals[static_cast<size_t>(V - GlobalBase)];
  if (V >= RefParamBase) {
    const Variant& H = StackSlot(Base - (V - RefParamBase));
    Integer Target = H.Type() == varInteger ? H.RawInteger() : H.AsInteger();
    if (Target >= 0) return StackSlot(Target);
    if (static_cast<size_t>(-Target - 1) >= FGlobals.size()) BadSlot();
    return FGlobals[static_cast<size_t>(-Target - 1)];
  }
  return StackSlot(Base + V);
}

// Saves two entries in FFrames, the caller's base and then the number of slots to drop, and
// LeaveFrame takes them off in reverse order. The count includes the parameters the caller pushed,
// so the callee removes them. With 2 parameters and 3 locals it is 2 + 3 + 1 = 6; with no locals
// nothing is reserved and it is 2.
void TBinProg::Enter(Integer Locals, Integer Routine) {
  FFrames.push_back(FFrameBase);
  FFrameBase = FStack.GetCount();
  Integer Params = Routine >= 0 && static_cast<size_t>(Routine) < ParamCounts.size() ? ParamCounts[Routine] : 0;
  Integer Slots = Params;
  if (Locals > 0) {
    FStack.Reserve(Locals + 1);
    Slots += Locals + 1;
  }
  FFrames.push_back(Slots);
}

void TBinProg::LeaveFrame() {
  if (FFrames.size() < 2) throw EScriptError("Stack is empty");
  Integer Slots = FFrames.back();
  FFrames.pop_back();
  FStack.Drop(Slots);
  FFrameBase = FFrames.back();
  FFrames.pop_back();
}

void TBinProg::PushTry(Integer Handler, bool IsFinally) {
  // IP has already moved past the opening instruction, so IP - 1 is that instruction itself. The
  // saved depths are what Unwind restores, however many calls deep the error occurs.
  FTries.push_back({IP - 1, Handler, static_cast<Integer>(FReturns.size()), FStack.GetCount(), FFrameBase,
                    static_cast<Integer>(FFrames.size()), IsFinally});
}

void TBinProg::DropTry() {
  if (FTries.empty()) throw EScriptError("Stack is empty");
  FTries.pop_back();
}

// Returns false when no block is open, and Run then lets the exception go on to its own caller.
// The entry is popped before its handler runs, so an error raised inside the handler reaches the
// next outer block.
bool TBinProg::Unwind() {
  if (FTries.empty()) return false;
  // A copy, because the next line removes the entry it comes from.
  TFinalInfo T = FTries.back();
  FTries.pop_back();
  FReturns.resize(static_cast<size_t>(T.ReturnDepth));
  if (FStack.GetCount() > T.StackCount) FStack.Drop(FStack.GetCount() - T.StackCount);
  FFrameBase = T.FrameBase;
  FFrames.resize(static_cast<size_t>(T.FrameDepth));
  if (T.IsFinally) {
    // Jump and Return enter at Handler with the block's entry still on FTries. Here it is already
    // popped, so the slot at Handler is passed over.
    IP = T.Handler + 1;
    FPending = paException;
  } else {
    IP = T.Handler;
    // The error counts as handled, so the next one records its own position. The finally branch
    // leaves ErrorIP alone, so the error that ocEndFinally throws again keeps its first position.
    ErrorIP = -1;
  }
  return true;
}

// Drops the except blocks being left, but stops at the first finally block and stores the target.
// When that part ends, ocEndFinally calls Jump again with the same target, so nested finally parts
// run from the inside out.
void TBinProg::Jump(Integer Target) {
  while (!FTries.empty()) {
    const TFinalInfo& T = FTries.back();
    if (!LeavesBlock(T, IP, Target)) break;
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

bool TBinProg::Return() {
  const Integer Count = static_cast<Integer>(FImage.Code.size());
  for (;;) {
    // With no return address left, the outermost code is returning. Count + 1 lies past the last
    // instruction, so the return leaves every block around IP and then fails the Address < Count
    // test below.
    Integer Address = FReturns.empty() ? Count + 1 : FReturns.back();
    if (!FTries.empty()) {
      const TFinalInfo& T = FTries.back();
      if (LeavesBlock(T, IP, Address)) {
        if (T.IsFinally) {
          // The return address and the frame stay in place, because ocEndFinally calls Return
          // again and needs both.
          FPending = paReturn;
          IP = T.Handler;
          return true;
        }
        FTries.pop_back();
        continue;
      }
    }
    LeaveFrame();
    if (Address < Count) {
      FReturns.pop_back();
      IP = Address;
      return true;
    }
    return false;
  }
}

void TBinProg::RunProgram() {
  IP = 0;
  Run();
}

void TBinProg::Run() {
  Stop = false;
  // IP is -1 after a finished run, which therefore starts over at 0. After Stop it still points at
  // the next instruction, and Run continues there.
  if (IP < 0) IP = 0;
  for (;;) {
    try {
      if (!Execute()) IP = -1;
      return;
    } catch (const Exception& E) {
      // Set only for the first error, so one thrown again after a finally part does not move the
      // reported position.
      if (ErrorIP == -1) ErrorIP = FFailedAt;
      ErrorMessage = E.Message;
      if (!Unwind()) throw;
    }
  }
}

// The dispatch loop. IP and the frame base are kept in locals and written back before anything
// that reads or changes them (calls, returns, protected blocks, errors).
bool TBinProg::Execute() {
  const TProgItem* const Code = FImage.Code.data();
  const Integer Count = static_cast<Integer>(FImage.Code.size());
  const Variant* const Consts = FImage.Constants.data();
  Integer Ip = IP;
  Integer At = Ip;  // the instruction being executed, where an error is positioned
  Integer Base = FFrameBase;
  // The destructor also runs when an exception leaves Execute, before the catch in Run. FFailedAt
  // is therefore current when Run reads it, and the IP that Unwind sets afterwards is not
  // overwritten.
  struct Sync {
    TBinProg& M;
    Integer& Ip;
    Integer& At;
    ~Sync() {
      M.IP = Ip;
      M.FFailedAt = At;
    }
  } WriteBack{*this, Ip, At};

  Variant* const Globals = FGlobals.data();
  // Globals inline; frame slots and reference parameters through the checked lookup.
  auto Var = [&](Integer V) -> Variant& { return V >= GlobalBase ? Globals[V - GlobalBase] : Operand(V, Base); };

  for (;;) {
    if (Stop) return true;
    // The unsigned comparison rejects a negative Ip as well as one past the end. Either ends the
    // program without an error.
    if (static_cast<unsigned>(Ip) >= static_cast<unsigned>(Count)) return false;
    const TProgItem& I = Code[Ip];
    if (I.Op == ocJump) {
      Ip = I.A;
      continue;
    }
    At = Ip++;
    Integer Op = I.Op;
    const Variant* Src = nullptr;
    // Opcodes above ocConstSource are the same operations with B as a constant's index instead of
    // an operand number.
    if (Op > ocConstSource) {
      Src = &Consts[I.B];
      Op -= ocConstSource;
    }
#define QW_SRC (Src ? *Src : Var(I.B))
// Integer fast path inline; anything else through the Variant operators.
#define QW_ARITH(Expr, VarOpCode)                                  \
  {                                                                \
    Variant& D = Var(I.A);                                         \
    const Variant& S = QW_SRC;                                     \
    if (IsInt(D) && IsInt(S)) {                                    \
      const Int64 L = D.RawInteger(), R = S.RawInteger();          \
      D = Wrap(Expr);                                              \
    } else {                                                       \
      D = VarBinaryOp(D, S, VarOpCode);                            \
    }                                                              \
    break;                                                         \
  }
#define QW_COMPARE(Rel, VarOpCode)                                 \
  {                                                                \
    Variant& D = Var(I.A);                                         \
    const Variant& S = QW_SRC;                                     \
    if (IsInt(D) && IsInt(S))                                      \
      D = D.RawInteger() Rel S.RawInteger();                       \
    else                                                           \
      Compare(D, S, VarOpCode);                                    \
    break;                                                         \
  }
// A true comparison passes over the next slot, so a jump placed there is taken only when the
// comparison is false. Neither operand is changed.
#define QW_SKIP(Rel, VarOpCode)                                    \
  {                                                                \
    const Variant& D = Var(I.A);                                   \
    const Variant& S = QW_SRC;                                     \
    if (IsInt(D) && IsInt(S) ? D.RawInteger() Rel S.RawInteger()   \
                             : VarCompareOp(D, S, VarOpCode))      \
      ++Ip;                                                        \
    break;                                                         \
  }
#define QW_SKIP_IMM(Rel, VarOpCode)                                \
  {                                                                \
    const Variant& D = Var(I.A);                                   \
    if (IsInt(D) ? D.RawInteger() Rel I.B                          \
                 : VarCompareOp(D, Variant(I.B), VarOpCode))       \
      ++Ip;                                                        \
    break;                                                         \
  }
    switch (Op) {
      case ocNop: break;
      case ocAdd: case ocAddStep: QW_ARITH(L + R, opAdd)
      case ocSub: case ocSubStep: QW_ARITH(L - R, opSubtract)
      case ocMul: QW_ARITH(L * R, opMultiply)
      case ocIntDiv: {
        Variant& D = Var(I.A);
        const Variant& S = QW_SRC;
        // Division by zero is left to the Variant operator. Dividing in 64 bits keeps -2147483648
        // / -1 defined: the quotient 2147483648 wraps back to -2147483648.
        if (IsInt(D) && IsInt(S) && S.RawInteger() != 0)
          D = Wrap(Int64(D.RawInteger()) / S.RawInteger());
        else
          D = VarBinaryOp(D, S, opIntDivide);
        break;
      }
      case ocMod: {
        Variant& D = Var(I.A);
        const Variant& S = QW_SRC;
        if (IsInt(D) && IsInt(S) && S.RawInteger() != 0)
          D = Wrap(Int64(D.RawInteger()) % S.RawInteger());
        else
          D = VarBinaryOp(D, S, opModulus);
        break;
      }
      // The count is taken modulo 32, so a shift by 33 shifts by 1. Both shifts work on unsigned
      // bits, so a right shift fills with zeros: -8 shifted right by 1 gives 2147483644.
      case ocShl: QW_ARITH(Int64(uint32_t(L) << (R & 31)), opShiftLeft)
      case ocShr: QW_ARITH(Int64(uint32_t(L) >> (R & 31)), opShiftRight)
      case ocOr: {
        Variant& D = Var(I.A);
        const Variant& S = QW_SRC;
        if (IsInt(D) && IsInt(S)) D = D.RawInteger() | S.RawInteger(); else Logical(D, S, opOr);
        break;
      }
      case ocXor: {
        Variant& D = Var(I.A);
        const Variant& S = QW_SRC;
        if (IsInt(D) && IsInt(S)) D = D.RawInteger() ^ S.RawInteger(); else Logical(D, S, opXor);
        break;
      }
      case ocAnd: {
        Variant& D = Var(I.A);
        const Variant& S = QW_SRC;
        if (IsInt(D) && IsInt(S)) D = D.RawInteger() & S.RawInteger(); else Logical(D, S, opAnd);
        break;
      }
      case ocNot: {
        Variant& D = Var(I.A);
        if (IsInt(D)) D = ~D.RawInteger(); else Not(D);
        break;
      }
      case ocDivide: {
        Variant& D = Var(I.A);
        D = VarBinaryOp(D, QW_SRC, opDivide);
        break;
      }
      case ocLike: {
        Variant& D = Var(I.A);
        D = ScriptLike(D.AsString(), QW_SRC.AsString());
        break;
      }
      case ocBetween: {
        Variant& D = Var(I.A);
        const Variant& Low = QW_SRC;
        // The upper bound's operand number sits in the Op field of the following data word, which
        // ++Ip then passes over. Both bounds are inclusive.
        const Variant& High = Var(Code[Ip].Op);
        bool In = VarCompareOp(Low, D, opCmpLE) && VarCompareOp(D, High, opCmpLE);
        D = In;
        ++Ip;
        break;
      }
      case ocGreaterEqual: QW_COMPARE(>=, opCmpGE)
      case ocLessEqual: QW_COMPARE(<=, opCmpLE)
      case ocGreater: QW_COMPARE(>, opCmpGT)
      case ocLess: QW_COMPARE(<, opCmpLT)
      case ocEqual: case ocNotEqual: {
        Variant& D = Var(I.A);
        Variant R;
        CompareEqual(R, D, QW_SRC, Op == ocNotEqual);
        D = std::move(R);
        break;
      }
      case ocSkipLessEqual: QW_SKIP(<=, opCmpLE)
      case ocSkipGreaterEqual: QW_SKIP(>=, opCmpGE)
      case ocSkipGreater: QW_SKIP(>, opCmpGT)
      case ocSkipLess: QW_SKIP(<, opCmpLT)
      case ocSkipEqual: case ocSkipNotEqual:
        if (VariantsEqual(Var(I.A), QW_SRC) == (Op == ocSkipEqual)) ++Ip;
        break;
      case ocSkipLessEqualImm: QW_SKIP_IMM(<=, opCmpLE)
      case ocSkipGreaterEqualImm: QW_SKIP_IMM(>=, opCmpGE)
      case ocSkipGreaterImm: QW_SKIP_IMM(>, opCmpGT)
      case ocSkipLessImm: QW_SKIP_IMM(<, opCmpLT)
      case ocJumpIfNot: {
        const Variant& C = Var(I.A);
        if (C.Type() == varBoolean ? !C.AsBoolean() : VarUnaryOp(C, opNot).AsBoolean()) Ip = I.B;
        break;
      }
      case ocJumpIfTrue: {
        const Variant& C = Var(I.A);
        // Among Integers only -1 jumps here, and only 0 in ocJumpIfFalse. These are the values
        // that a bitwise or, respectively a bitwise and, leaves unchanged whatever the other side
        // is. Other values fall through.
        if (C.Type() == varBoolean ? C.AsBoolean() : IsInt(C) && C.RawInteger() == -1) Ip = I.B;
        break;
      }
      case ocJumpIfFalse: {
        const Variant& C = Var(I.A);
        if (C.Type() == varBoolean ? !C.AsBoolean() : IsInt(C) && C.RawInteger() == 0) Ip = I.B;
        break;
      }
      case ocLoadConst: Var(I.A) = Consts[I.B]; break;
      case ocAssign: {
        Variant& D = Var(I.A);
        const Variant& S = QW_SRC;
        if (&D != &S) D = S;
        break;
      }
      case ocLoadInteger: Var(I.A) = I.B; break;
      case ocLoadBoolean: Var(I.A) = I.B != 0; break;
      case ocIncrement: {
        Variant& D = Var(I.A);
        if (IsInt(D)) D = Wrap(Int64(D.RawInteger()) + 1); else D = VarBinaryOp(D, Variant(1), opAdd);
        break;
      }
      case ocDecrement: {
        Variant& D = Var(I.A);
        if (IsInt(D)) D = Wrap(Int64(D.RawInteger()) - 1); else D = VarBinaryOp(D, Variant(1), opSubtract);
        break;
      }
      case ocNegate: {
        Variant& D = Var(I.A);
        if (IsInt(D)) D = Wrap(-Int64(D.RawInteger())); else D = VarUnaryOp(D, opNegate);
        break;
      }
      case ocCos: { Variant& D = Var(I.A); D = std::cos(D.AsDouble()); break; }
      case ocSin: { Variant& D = Var(I.A); D = std::sin(D.AsDouble()); break; }
      case ocExp: { Variant& D = Var(I.A); D = std::exp(D.AsDouble()); break; }
      case ocLn: { Variant& D = Var(I.A); D = std::log(D.AsDouble()); break; }
      case ocArcTan: { Variant& D = Var(I.A); D = std::atan(D.AsDouble()); break; }
      case ocSqr: { Variant& D = Var(I.A); D = VarBinaryOp(D, D, opMultiply); break; }
      case ocSqrt: { Variant& D = Var(I.A); D = std::sqrt(D.AsDouble()); break; }
      case ocNewArray: MakeVariantArray(Var(I.A), I.B); break;
      case ocInitElement:
        // The array is named by a plain frame offset in the data word, so it can be neither a
        // global nor a reference parameter. A is the element index itself, not an operand number.
        VarArrayPut(StackSlot(Base + Code[Ip].A), Var(I.B), {I.A});
        ++Ip;
        break;
      case ocIndexRead: {
        // The slot holding the index also receives the result, so the index is gone afterwards.
        Variant& Index = Var(I.A);
        const Variant& From = Var(I.B);
        if (From.Type() == varString || From.Type() == varOleStr)
          CharAt(From.AsString(), Index.AsInteger(), Index);
        else
          Index = VarArrayGet(From, {Index.AsInteger()});
        break;
      }
      case ocIndexWrite: {
        const Integer Index = Var(I.A).AsInteger();
        Variant& Into = Var(I.B);
        const Variant& Value = Var(Code[Ip].Op);
        // Done before the work, because an empty value leaves the case early and the data word
        // must be passed over then too.
        ++Ip;
        if (Into.Type() == varString || Into.Type() == varOleStr) {
          AnsiString Text = Into.AsString();
          const AnsiString Char = Value.AsString();
          if (Char.empty()) break;
          if (Index < 1 || size_t(Index) > Text.size()) throw ERangeError("Range check error");
          // Positions start at 1 and only the first character of the value is used: writing "xyz"
          // to position 2 of "ab" gives "ax".
          Text[size_t(Index) - 1] = Char[0];
          Into = Text;
        } else {
          VarArrayPut(Into, Value, {Index});
        }
        break;
      }
      case ocPushEmpty: FStack.Push(Variant()); break;
      case ocPush: FStack.Push(Var(I.A)); break;
      case ocPushConst: FStack.Push(Consts[I.A]); break;
      case ocPushRef: FStack.PushInteger(Handle(I.A, Base)); break;
      case ocPop: {
        // The value is taken off first and the destination looked up afterwards, against the
        // shortened stack.
        Variant Top;
        FStack.Pop(&Top);
        Var(I.A) = std::move(Top);
        break;
      }
      case ocCall:
        // Ip already points behind the call, so it is the return address. The frame is built by
        // the callee's ocEnter, not here.
        FReturns.push_back(Ip);
        Ip = I.A;
        break;
      case ocEnter:
        IP = Ip;
        Enter(I.A, I.B);
        // The local copy must follow FFrameBase after each frame change, or operands would resolve
        // in the wrong frame.
        Base = FFrameBase;
        break;
      case ocReturn:
        IP = Ip;
        if (!Return()) return false;
        Ip = IP;
        Base = FFrameBase;
        break;
      case ocHalt:
        IP = Ip;
        // Unlike ocReturn, this does not look at FTries, so open finally parts do not run.
        LeaveFrame();
        return false;
      case ocLeaveJump:
        IP = Ip;
        Jump(I.A);
        Ip = IP;
        break;
      case ocTry:
        IP = Ip;
        // A is the handler's position, and a B of 0 marks a finally block, anything else an except
        // block.
        PushTry(I.A, I.B == 0);
        break;
      case ocLeaveTry: DropTry(); break;
      case ocClearPending: FPending = paNone; break;
      case ocEndFinally: {
        IP = Ip;
        const Integer Pending = FPending;
        // Cleared before acting on it, since Jump and Return may set it again for an outer finally
        // block. With paNone, execution simply continues after this instruction.
        FPending = paNone;
        if (Pending == paJump) {
          Jump(FPendingTarget);
        } else if (Pending == paReturn) {
          if (!Return()) return false;
        } else if (Pending == paException) {
          throw EScriptError(ErrorMessage);
        }
        Ip = IP;
        Base = FFrameBase;
        break;
      }
      case ocRaise:
        IP = Ip;
        // With A = -1 the message of the last caught error is raised again.
        if (I.A != -1) ErrorMessage = Var(I.A).AsString();
        throw EScriptError(ErrorMessage);
      default:
        IP = Ip;
        InvalidOpcode();
    }
#undef QW_SRC
#undef QW_ARITH
#undef QW_COMPARE
#undef QW_SKIP
#undef QW_SKIP_IMM
  }
}

}  // namespace qw
