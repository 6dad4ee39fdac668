// The instruction set of the Pascal-syntax virtual machine and the compiled image: the program
// image that the machine loads, the compiler-state image saved in front of it, and the saved
// program that joins the two. Images hold numbers only, never addresses; a loaded image is checked
// by ValidateProgram before it may run.
#pragma once

#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "base/Variant.h"

namespace qw {

class TReader;
class TWriter;
class TIdentList;

/// The instruction set, one line per opcode: name, number, what A and B hold, what follows in
/// data words, and whether the opcode has a constant-source form (K: number + ocConstSource runs
/// it with constant B as the source; N: none). Expanded into TOpcode, OpInfo (and so the names,
/// the validation and the listings) and the machine's dispatch table.
#define QW_OPCODES(X)                                        \
  X(Nop, 0, None, None, None, N)                             \
  X(Add, 1, Variable, Variable, None, K)                     \
  X(Sub, 2, Variable, Variable, None, K)                     \
  X(Mul, 3, Variable, Variable, None, K)                     \
  X(IntDiv, 4, Variable, Variable, None, K)                  \
  X(Mod, 5, Variable, Variable, None, K)                     \
  X(Like, 6, Variable, Variable, None, K)                    \
  X(Between, 7, Variable, Variable, UpperBound, K)           \
  X(Shl, 8, Variable, Variable, None, K)                     \
  X(Shr, 9, Variable, Variable, None, K)                     \
  X(Not, 10, Variable, None, None, K)                        \
  X(Or, 11, Variable, Variable, None, K)                     \
  X(Xor, 12, Variable, Variable, None, K)                    \
  X(And, 13, Variable, Variable, None, K)                    \
  X(Divide, 14, Variable, Variable, None, K)                 \
  X(GreaterEqual, 15, Variable, Variable, None, K)           \
  X(Equal, 16, Variable, Variable, None, K)                  \
  X(LessEqual, 17, Variable, Variable, None, K)              \
  X(NotEqual, 18, Variable, Variable, None, K)               \
  X(Greater, 19, Variable, Variable, None, K)                \
  X(Less, 20, Variable, Variable, None, K)                   \
  X(SkipLessEqual, 21, Variable, Variable, None, K)          \
  X(SkipGreaterEqual, 22, Variable, Variable, None, K)       \
  X(SkipEqual, 23, Variable, Variable, None, K)              \
  X(SkipNotEqual, 24, Variable, Variable, None, K)           \
  X(SkipGreater, 25, Variable, Variable, None, K)            \
  X(SkipLess, 26, Variable, Variable, None, K)               \
  X(JumpIfNot, 27, Variable, Target, None, N)                \
  X(LoadConst, 28, Variable, Constant, None, N)              \
  X(Assign, 29, Variable, Variable, None, N)                 \
  X(Return, 30, None, None, None, N)                         \
  X(Enter, 31, Count, Routine, None, N)                      \
  X(NewArray, 32, Variable, Count, None, N)                  \
  X(InitElement, 33, Immediate, Variable, ArraySlot, N)      \
  X(CallName, 34, FrameSlot, Count, NameAndArgs, N)          \
  X(GetName, 35, FrameSlot, Name, None, N)                   \
  X(CallNameOn, 36, FrameSlot, Count, NameAndArgs, N)        \
  X(GetNameOn, 37, FrameSlot, Name, None, N)                 \
  X(SetName, 38, Name, Count, Args, N)                       \
  X(PushObject, 39, Variable, None, None, N)                 \
  X(Try, 40, Target, Kind, None, N)                          \
  X(IndexRead, 41, Variable, Variable, None, N)              \
  X(MultiIndexRead, 42, Count, Variable, Indices, N)         \
  X(IndexWrite, 43, Variable, Variable, Value, N)            \
  X(MultiIndexWrite, 44, Count, Variable, IndicesValue, N)   \
  X(JumpIfTrue, 45, Variable, Target, None, N)               \
  X(JumpIfFalse, 46, Variable, Target, None, N)              \
  X(MakeRef, 47, Variable, Variable, None, N)                \
  X(CallNative, 48, FrameSlot, Name, NativeArgs, N)          \
  X(Negate, 49, Variable, None, None, N)                     \
  X(LeaveJump, 50, Target, None, None, N)                    \
  X(Jump, 51, Target, None, None, N)                         \
  X(LoadInteger, 52, Variable, Immediate, None, N)           \
  X(LoadBoolean, 53, Variable, Immediate, None, N)           \
  X(Halt, 54, None, None, None, N)                           \
  X(Increment, 55, Variable, None, None, N)                  \
  X(Decrement, 56, Variable, None, None, N)                  \
  X(Call, 57, Target, None, None, N)                         \
  X(PopObject, 58, None, None, None, N)                      \
  X(EndFinally, 59, None, None, None, N)                     \
  X(ClearPending, 60, None, None, None, N)                   \
  X(LeaveTry, 61, None, None, None, N)                       \
  X(Raise, 62, VarOrNone, None, None, N)                     \
  X(PushWith, 63, Variable, None, None, N)                   \
  X(PopWith, 64, None, None, None, N)                        \
  X(PushEmpty, 65, None, None, None, N)                      \
  X(Push, 66, Variable, None, None, N)                       \
  X(Pop, 67, Variable, None, None, N)                        \
  X(PushRef, 68, Variable, None, None, N)                    \
  X(PushConst, 69, Constant, None, None, N)                  \
  X(Out, 70, Name, None, None, N)                            \
  X(Evaluate, 71, Variable, None, None, N)                   \
  X(UseUnit, 72, Variable, None, None, N)                    \
  X(ReleaseUnit, 73, Variable, None, None, N)                \
  X(Write, 74, Variable, None, None, N)                      \
  X(WriteLn, 75, Variable, None, None, N)                    \
  X(Invalid76, 76, None, None, None, N)                      \
  X(Invalid77, 77, None, None, None, N)                      \
  X(Cos, 78, Variable, None, None, N)                        \
  X(Sin, 79, Variable, None, None, N)                        \
  X(Exp, 80, Variable, None, None, N)                        \
  X(Ln, 81, Variable, None, None, N)                         \
  X(ArcTan, 82, Variable, None, None, N)                     \
  X(Sqr, 83, Variable, None, None, N)                        \
  X(Sqrt, 84, Variable, None, None, N)                       \
  X(NewArrayDims, 85, Variable, Count, Bounds, N)            \
  X(AddStep, 86, Variable, Variable, None, N)                \
  X(SubStep, 87, Variable, Variable, None, N)                \
  X(CallExternal, 88, Variable, Count, Args, N)              \
  X(SkipLessEqualImm, 1021, Variable, Immediate, None, N)    \
  X(SkipGreaterEqualImm, 1022, Variable, Immediate, None, N) \
  X(SkipGreaterImm, 1025, Variable, Immediate, None, N)      \
  X(SkipLessImm, 1026, Variable, Immediate, None, N)

/// Opcodes as they stand in images. The native call (ocCallNative) names the global routine by a
/// name-table number, resolved when the image is loaded; its data words are the argument count
/// and the argument frame slots. The plain opcodes are dense (0 .. ocLastPlain); the
/// compare-with-immediate forms and the constant-source forms (ocConstSource + a K opcode) are the
/// only numbers above it.
enum TOpcode : Integer {
#define QW_OPCODE_ENUM(Name, Number, A, B, Data, Form) oc##Name = Number,
  QW_OPCODES(QW_OPCODE_ENUM)
#undef QW_OPCODE_ENUM
      ocLastPlain = ocCallExternal,
  ocConstSource = 2000,
};

/// Highest plain opcode that has a constant-source form.
inline constexpr Integer ocLastConstSourceBase = ocSkipLess;

/// What the A or B field of an instruction holds.
enum class TOperandKind : Byte {
  None,
  Variable,   ///< a variable operand (global, reference parameter or frame slot)
  VarOrNone,  ///< a variable operand or -1
  Constant,   ///< a constant-table number
  Immediate,  ///< an integer taken as it stands
  Count,      ///< a non-negative count
  Target,     ///< an instruction index
  Name,       ///< a name-table number
  FrameSlot,  ///< a slot of the current frame (frame base + value)
  Routine,    ///< an identifier-table index, -1 for the main and the initialization block
  Kind,       ///< 0 or 1
};

/// What follows an instruction in its data words.
enum class TDataKind : Byte {
  None,
  UpperBound,    ///< one variable (between)
  ArraySlot,     ///< the next slot whole; its A is the array's frame slot
  NameAndArgs,   ///< a name number, then B frame slots
  Args,          ///< B frame slots
  Indices,       ///< A variables
  Value,         ///< one variable
  IndicesValue,  ///< A variables, then the value variable
  NativeArgs,    ///< an argument count N, then N frame slots
  Bounds,        ///< two integers (low, high) per dimension, B dimensions
};

struct TOpInfo {
  const char* Name;  ///< nullptr: no such opcode
  TOperandKind A, B;
  TDataKind Data;
};

/// The description of any opcode, or one whose Name is nullptr when the number is none.
const TOpInfo& OpInfo(Integer Op);
/// The opcode a constant-source or plain opcode runs as (2001 .. 2026 give 1 .. 26).
constexpr Integer BaseOpcode(Integer Op) {
  return Op > ocConstSource && Op <= ocConstSource + ocLastConstSourceBase ? Op - ocConstSource : Op;
}

/// One instruction: five signed 32-bit fields, 20 bytes in the image.
struct TProgItem {
  Integer A = 0, B = 0, Op = ocNop, Line = 0, Column = 0;
  bool operator==(const TProgItem&) const = default;
};
static_assert(sizeof(TProgItem) == 20);

/// The machine's limits, which the compiler checks too, so that a script that exceeds them fails
/// at its declaration: globals (made when a program loads), slots of one frame, elements of an array.
inline constexpr Integer MaxGlobals = 1 << 20;
inline constexpr Integer MaxFrameSlots = 1 << 20;
inline constexpr Int64 MaxArrayElements = Int64(1) << 24;

/// Variable operands: globals from here, reference parameters from RefParamBase.
inline constexpr Integer GlobalBase = 0x200000;
inline constexpr Integer RefParamBase = 0x100000;

/// The data word Index (0-based) after the instruction at At: words run Op, A, B of each
/// following slot.
inline Integer DataWord(const std::vector<TProgItem>& Code, size_t At, size_t Index) {
  const TProgItem& Slot = Code[At + 1 + Index / 3];
  switch (Index % 3) {
    case 0: return Slot.Op;
    case 1: return Slot.A;
    default: return Slot.B;
  }
}

/// The number of data words of the instruction at At, or -1 when they do not fit in Code.
Integer DataWordCount(const std::vector<TProgItem>& Code, size_t At);
/// The slots the instruction at At takes, data words included (at least 1).
Integer InstructionSlots(const std::vector<TProgItem>& Code, size_t At);

/// The program image: what the virtual machine loads and runs.
struct TProgramImage {
  std::vector<Variant> Constants;
  std::vector<AnsiString> Names;
  std::vector<TProgItem> Code;
  Integer GlobalCount = 0;
  /// The first instruction of the initialization block.
  Integer InitBlock = 0;
  /// The bytes this image was read from, kept so that it can be saved again unchanged.
  std::string Bytes;
};

/// A label of the compiler-state image.
struct TLabelState {
  bool Referenced = false;
  bool Defined = false;
  Integer Index = 0;
  bool operator==(const TLabelState&) const = default;
};

/// The compiler-state image: what a compiler rebuilt from a stream starts from.
struct TCompilerStateImage {
  static constexpr Integer FormatVersion = 3;
  Integer Version = FormatVersion;
  Integer SlotCounter = 0;
  TIdentList* LabelNames = nullptr;   ///< not owned; must be set before reading or writing
  TIdentList* Identifiers = nullptr;  ///< not owned
  std::vector<Variant> Constants;
  std::vector<TLabelState> Labels;
  std::vector<TProgItem> Code;
};

/// A damaged or inconsistent image.
QW_EXCEPTION(EProgramImageError, Exception)

std::string WriteProgramImage(const TProgramImage& Image);
/// Reads and validates a program image; refuses a damaged one with EProgramImageError (or the
/// reader's EReadError).
TProgramImage ReadProgramImage(std::string_view Bytes);
/// Raises EProgramImageError naming instruction At of Code and its source position.
[[noreturn]] void RefuseInstruction(const std::vector<TProgItem>& Code, size_t At, const AnsiString& Why);
/// Checks opcodes, operands, jump targets and data words; raises EProgramImageError naming the
/// first bad instruction.
void ValidateProgram(const TProgramImage& Image);
/// Checks that every routine of the identifier table starts at an instruction of Image (or has no
/// code: a routine declared forward and never given a body), so that no call runs data words.
void ValidateEntryPoints(const TProgramImage& Image, TIdentList& Identifiers);
/// Whether every frame-slot operand of Code is known at load to lie inside the frame it is read in,
/// so that a machine may index frame slots without a check. It holds when the code falls into
/// routines, each starting at its Enter and reaching only its own instructions (jumps, skips,
/// handlers and falling through never enter another routine or its Enter; calls go to an Enter),
/// whose frame-slot operands reach at most its last local; code before the first Enter has no
/// frame-slot operand and leaves no frame (no Return or Halt). Below gets, by each Enter, how many slots under the frame its routine's
/// code reads (its result slot and parameters): what a run must find on the stack when it makes
/// the frame.
bool FrameSlotsProven(const std::vector<TProgItem>& Code, std::vector<Integer>& Below);

void WriteCompilerState(TWriter& Writer, const TCompilerStateImage& State);
void ReadCompilerState(TReader& Reader, TCompilerStateImage& State);

/// The saved program: compiler state, a 4-byte little-endian length, the program image, then the
/// identifiers' default values and array bounds, which the compiler-state image does not hold
/// (readers that stop after the program image still read the rest). A saved program without that
/// last section reads back with no defaults and no bounds.
std::string WriteSavedProgram(const TCompilerStateImage& State, const TProgramImage& Image);
/// Consumed, when given, receives the number of bytes the saved program took, and Bytes may go on
/// after it: a last section that is not the identifiers' details is then taken for what follows.
TProgramImage ReadSavedProgram(std::string_view Bytes, TCompilerStateImage& State, size_t* Consumed = nullptr);

/// One instruction as text ("Add 3, 4", data words in brackets), for listings and tests.
AnsiString DisassembleInstruction(const std::vector<TProgItem>& Code, size_t At);
/// The whole list, one instruction a line, data-word slots folded into their instruction.
AnsiString Disassemble(const std::vector<TProgItem>& Code);

}  // namespace qw
