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

/// Opcodes as they stand in images. The native call (ocCallNative) names the global routine by a
/// name-table number, resolved when the image is loaded; its data words are the argument count
/// and the argument frame slots. The plain opcodes are dense (0 .. ocLastPlain); the
/// compare-with-immediate forms and the constant-source forms (ocConstSource + a plain opcode of
/// 1 .. 26) are the only numbers above it.
enum TOpcode : Integer {
  ocNop, ocAdd, ocSub, ocMul, ocIntDiv, ocMod, ocLike, ocBetween, ocShl, ocShr,
  ocNot, ocOr, ocXor, ocAnd, ocDivide, ocGreaterEqual, ocEqual, ocLessEqual, ocNotEqual, ocGreater,
  ocLess, ocSkipLessEqual, ocSkipGreaterEqual, ocSkipEqual, ocSkipNotEqual, ocSkipGreater, ocSkipLess,
  ocJumpIfNot, ocLoadConst, ocAssign,
  ocReturn, ocEnter, ocNewArray, ocInitElement, ocCallName, ocGetName, ocCallNameOn, ocGetNameOn,
  ocSetName, ocPushObject,
  ocTry, ocIndexRead, ocMultiIndexRead, ocIndexWrite, ocMultiIndexWrite, ocJumpIfTrue, ocJumpIfFalse,
  ocMakeRef, ocCallNative, ocNegate,
  ocLeaveJump, ocJump, ocLoadInteger, ocLoadBoolean, ocHalt, ocIncrement, ocDecrement, ocCall,
  ocPopObject, ocEndFinally,
  ocClearPending, ocLeaveTry, ocRaise, ocPushWith, ocPopWith, ocPushEmpty, ocPush, ocPop, ocPushRef,
  ocPushConst,
  ocOut, ocEvaluate, ocUseUnit, ocReleaseUnit, ocWrite, ocWriteLn, ocInvalid76, ocInvalid77, ocCos,
  ocSin,
  ocExp, ocLn, ocArcTan, ocSqr, ocSqrt, ocNewArrayDims, ocAddStep, ocSubStep, ocCallExternal,
  ocLastPlain = ocCallExternal,
  ocSkipLessEqualImm = 1021, ocSkipGreaterEqualImm = 1022, ocSkipGreaterImm = 1025, ocSkipLessImm = 1026,
  ocConstSource = 2000,
};

/// Highest plain opcode that has a constant-source form.
inline constexpr Integer ocLastConstSourceBase = ocSkipLess;

/// What the A or B field of an instruction holds.
enum class TOperandKind : Byte {
  None,
  Variable,    ///< a variable operand (global, reference parameter or frame slot)
  VarOrNone,   ///< a variable operand or -1
  Constant,    ///< a constant-table number
  Immediate,   ///< an integer taken as it stands
  Count,       ///< a non-negative count
  Target,      ///< an instruction index
  Name,        ///< a name-table number
  FrameSlot,   ///< a slot of the current frame (frame base + value)
  Routine,     ///< an identifier-table index, -1 for the main and the initialization block
  Kind,        ///< 0 or 1
};

/// What follows an instruction in its data words.
enum class TDataKind : Byte {
  None,
  UpperBound,     ///< one variable (between)
  ArraySlot,      ///< the next slot whole; its A is the array's frame slot
  NameAndArgs,    ///< a name number, then B frame slots
  Args,           ///< B frame slots
  Indices,        ///< A variables
  Value,          ///< one variable
  IndicesValue,   ///< A variables, then the value variable
  NativeArgs,     ///< an argument count N, then N frame slots
  Bounds,         ///< two integers (low, high) per dimension, B dimensions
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
/// Checks opcodes, operands, jump targets and data words; raises EProgramImageError naming the
/// first bad instruction.
void ValidateProgram(const TProgramImage& Image);

void WriteCompilerState(TWriter& Writer, const TCompilerStateImage& State);
void ReadCompilerState(TReader& Reader, TCompilerStateImage& State);

/// The saved program: compiler state, a 4-byte little-endian length, the program image, then the
/// identifiers' default values and array bounds, which the compiler-state image does not hold
/// (readers that stop after the program image still read the rest). A saved program without that
/// last section reads back with no defaults and no bounds.
std::string WriteSavedProgram(const TCompilerStateImage& State, const TProgramImage& Image);
TProgramImage ReadSavedProgram(std::string_view Bytes, TCompilerStateImage& State);

/// One instruction as text ("Add 3, 4", data words in brackets), for listings and tests.
AnsiString DisassembleInstruction(const std::vector<TProgItem>& Code, size_t At);
/// The whole list, one instruction a line, data-word slots folded into their instruction.
AnsiString Disassemble(const std::vector<TProgItem>& Code);

}  // namespace qw
