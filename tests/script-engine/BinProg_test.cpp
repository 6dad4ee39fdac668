/*
 * Feeds hand-assembled and compiled instruction lists to the script machine TBinProg and checks
 * the values, errors and error positions a run leaves. Ins and Data build instructions, TAsm turns
 * them with their constants into a program image, and a TBinProgSite plays the runner: it supplies
 * routines, names and a debugger, and records calls out of the script. Results are read from
 * globals, because frame slots are gone when a run ends. A site is set up before its machine, as
 * creating the machine already checks the image against the site's routines and names.
 */
#include "script-engine/pascal/BinProg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "base/Strings.h"
#include "base/VarArray.h"
#include "script-engine/pascal/Compiler.h"
#include "script-engine/pascal/IdentList.h"
#include "script-engine/pascal/Runtime.h"
#include "support/Mutate.h"
#include "DispatchTarget.h"
#include "TestDebugger.h"

namespace qw {
namespace {

// Operand values from GlobalBase up name globals. Small numbers from 0 up are slots of the current
// frame, and negative ones are the slots below it, where a caller has put the arguments.
constexpr Integer G0 = GlobalBase, G1 = GlobalBase + 1, G2 = GlobalBase + 2;

// Takes the opcode first for readability, although TProgItem stores A and B before Op; the braces
// depend on that field order.
TProgItem Ins(Integer Op, Integer A = 0, Integer B = 0) { return {A, B, Op}; }
// A data-word slot holding one word (words run Op, A, B).
TProgItem Data(Integer Word) { return {0, 0, Word}; }

// A hand-assembled program: code, constants and globals. Run() executes it from instruction 0.
struct TAsm {
  std::vector<TProgItem> Code;
  std::vector<Variant> Consts;
  // Covers G0 to G2. A program that uses G3 has to raise this to 4.
  Integer Globals = 3;

  TProgramImage Image() const {
    TProgramImage I;
    I.Code = Code;
    I.Constants = Consts;
    I.GlobalCount = Globals;
    // No initialization block. A test that wants one sets the index of its first instruction
    // instead.
    I.InitBlock = -1;
    return I;
  }
};

// The runner's side as the tests need it: routines R0, R1, ... in the identifier table (so a
// routine's number is its index), and the calls out of the script recorded.
class TFakeSite : public TBinProgSite {
public:
  TIdentList Idents;

  TIdentListItem* AddRoutine(Integer Params, Byte Kind = ikProcedure) {
    // The name carries the table's current size, so the first routine is R0 with index 0. Call and
    // debugger tests rely on that match between number and index.
    TIdentListItem* R = Idents.AddIdentifier("R" + std::to_string(Idents.Count()), 0);
    R->Kind = Kind;
    // Parameters start out as value parameters; a test that needs a var parameter changes Mode
    // afterwards.
    for (Integer K = 0; K < Params; ++K) R->Parameters.push_back({"p" + std::to_string(K), pmValue});
    return R;
  }
  void AddRoutines(const std::vector<Integer>& ParamCounts) {
    for (Integer N : ParamCounts) AddRoutine(N);
  }
  TIdentList* Identifiers() override { return &Idents; }
};

// The main block of most cases: enter with two locals, the body, halt.
TAsm Main(std::vector<TProgItem> Body, std::vector<Variant> Consts = {}) {
  // The body begins at instruction 1 because the Enter takes 0, so jump and handler targets
  // written inside a body count from there. Enter with 2 gives the slots 0, 1 and 2, and its
  // second operand of -1 marks the main block instead of a routine number.
  TAsm A;
  A.Code.push_back(Ins(ocEnter, 2, -1));
  A.Code.insert(A.Code.end(), Body.begin(), Body.end());
  A.Code.push_back(Ins(ocHalt));
  A.Consts = std::move(Consts);
  return A;
}

struct TOpCase {
  const char* Name;
  Variant Left, Right;
  Integer Op;
  Variant Expected;
};

class BinProgOperators : public ::testing::TestWithParam<TOpCase> {};

// G0 := Left; G0 := G0 op Right (Right from a global and from the constant table).
TEST_P(BinProgOperators, VariableAndConstantSourceGiveTheSameResult) {
  const TOpCase& C = GetParam();
  for (bool ConstSource : {false, true}) {
    // Only opcodes up to ocLastConstSourceBase have a form that reads its source from the constant
    // table, so the rest run once, with the source in a variable.
    if (ConstSource && C.Op > ocLastConstSourceBase) continue;
    // Both forms load the operands the same way and differ in the third instruction alone: the
    // variable form names the slot G1, the constant form adds ocConstSource to the opcode and
    // names constant 1. Constant 1 is the right operand, so the results must be equal.
    TAsm A = Main({Ins(ocLoadConst, G0, 0), Ins(ocLoadConst, G1, 1),
                   Ins(ConstSource ? ocConstSource + C.Op : C.Op, G0, ConstSource ? 1 : G1)},
                  {C.Left, C.Right});
    TBinProg P(A.Image());
    P.RunProgram();
    const Variant& R = P.Global(0);
    // The type is checked on its own because VarCompareOp calls the Integer 2 and the Double 2.0
    // equal. Without this line a result of the wrong type would pass.
    EXPECT_EQ(R.Type(), C.Expected.Type()) << C.Name << (ConstSource ? " (constant)" : "");
    EXPECT_TRUE(VarCompareOp(R, C.Expected, opCmpEQ)) << C.Name << ": " << R.AsString().c_str();
    // An IP of -1 means that no instruction is left to run. The stack count of 1 is the stack's
    // first slot, which stays when no frame is open.
    EXPECT_EQ(P.IP, -1);
    EXPECT_EQ(P.GetStackCount(), 1) << "the frame is left";
  }
}

// The extremes used for the wrapping cases: one more than MaxInt is MinInt, and one less than
// MinInt is MaxInt.
const Integer MinInt = std::numeric_limits<Integer>::min(), MaxInt = std::numeric_limits<Integer>::max();

// Some expected values follow from 32-bit arithmetic. 65536 * 65536 is 2^32, whose low 32 bits are
// 0. A shift count keeps its low five bits, so 33 acts as 1 and 1 shl 33 gives 2. Shifting -1
// right by 28 brings in zeros and leaves the top four bits, 15. Division truncates toward zero: -7
// is 2 * -3 plus -1. MinInt div -1 is 2147483648, which no Integer holds, so that result widens to
// Int64.
INSTANTIATE_TEST_SUITE_P(
    Table, BinProgOperators,
    ::testing::Values(
        TOpCase{"int add", 2, 3, ocAdd, 5}, TOpCase{"int add wraps", MaxInt, 1, ocAdd, MinInt},
        TOpCase{"int sub wraps", MinInt, 1, ocSub, MaxInt}, TOpCase{"int mul wraps", 65536, 65536, ocMul, 0},
        TOpCase{"int div truncates", -7, 2, ocIntDiv, -3}, TOpCase{"int mod sign of dividend", -7, 2, ocMod, -1},
        TOpCase{"min div -1 widens", MinInt, -1, ocIntDiv, Int64(MaxInt) + 1},
        TOpCase{"min mod -1", MinInt, -1, ocMod, 0},
        TOpCase{"shl low five bits", 1, 33, ocShl, 2}, TOpCase{"shr is logical", -1, 28, ocShr, 15},
        TOpCase{"int or", 5, 2, ocOr, 7}, TOpCase{"int xor", 6, 3, ocXor, 5}, TOpCase{"int and", 6, 3, ocAnd, 2},
        TOpCase{"bool or", false, true, ocOr, true}, TOpCase{"bool xor", true, true, ocXor, false},
        TOpCase{"bool and", true, false, ocAnd, false}, TOpCase{"int divide gives double", 7, 2, ocDivide, 3.5},
        TOpCase{"double add", 1.5, 2.25, ocAdd, 3.75}, TOpCase{"int plus double", 1, 0.5, ocAdd, 1.5},
        TOpCase{"string concat", "ab", "cd", ocAdd, "abcd"}, TOpCase{"step add", 10, 5, ocAddStep, 15},
        TOpCase{"step sub", 10, 5, ocSubStep, 5}, TOpCase{"int >=", 3, 3, ocGreaterEqual, true},
        TOpCase{"int <=", 4, 3, ocLessEqual, false}, TOpCase{"int >", 4, 3, ocGreater, true},
        TOpCase{"int <", 4, 3, ocLess, false}, TOpCase{"double <", 1.5, 2.0, ocLess, true},
        TOpCase{"string <", "abc", "abd", ocLess, true}, TOpCase{"string >=", "b", "abc", ocGreaterEqual, true},
        TOpCase{"int = double", 2, 2.0, ocEqual, true}, TOpCase{"string <>", "a", "A", ocNotEqual, true},
        TOpCase{"empty = empty", Variant(), Variant(), ocEqual, true},
        TOpCase{"empty <> 0", Variant(), 0, ocNotEqual, true}, TOpCase{"like", "Hello", "h*O", ocLike, true},
        TOpCase{"not like", "Hello", "h?O", ocLike, false}));

struct TUnaryCase {
  const char* Name;
  Variant Value;
  Integer Op;
  Variant Expected;
};

class BinProgUnary : public ::testing::TestWithParam<TUnaryCase> {};

// A unary operation reads and overwrites the same slot: G0 is loaded with the value, changed in
// place and read back.
TEST_P(BinProgUnary, ChangesItsVariable) {
  const TUnaryCase& C = GetParam();
  TBinProg P(Main({Ins(ocLoadConst, G0, 0), Ins(C.Op, G0)}, {C.Value}).Image());
  P.RunProgram();
  EXPECT_EQ(P.Global(0).Type(), C.Expected.Type()) << C.Name;
  // Doubles are compared with a tolerance because cosine, logarithm and square root may round; the
  // other results have to match exactly.
  if (C.Expected.Type() == varDouble) EXPECT_NEAR(P.Global(0).AsDouble(), C.Expected.AsDouble(), 1e-12) << C.Name;
  else EXPECT_TRUE(VarCompareOp(P.Global(0), C.Expected, opCmpEQ)) << C.Name;
}

// Negating MinInt gives MinInt again, as its positive counterpart does not fit. On an Integer
// ocNot works bitwise, so 0 becomes -1, while a Boolean, or a text that spells one, is inverted
// logically and gives a Boolean.
INSTANTIATE_TEST_SUITE_P(
    Table, BinProgUnary,
    ::testing::Values(TUnaryCase{"inc wraps", MaxInt, ocIncrement, MinInt}, TUnaryCase{"dec", 0, ocDecrement, -1},
                      TUnaryCase{"inc double", 1.5, ocIncrement, 2.5},
                      TUnaryCase{"negate wraps", MinInt, ocNegate, MinInt},
                      TUnaryCase{"negate double", 2.5, ocNegate, -2.5}, TUnaryCase{"not int", 0, ocNot, -1},
                      TUnaryCase{"not bool", true, ocNot, false}, TUnaryCase{"not boolean text", "False", ocNot, true},
                      TUnaryCase{"sqr", 3, ocSqr, 9}, TUnaryCase{"sqrt", 9, ocSqrt, 3.0},
                      TUnaryCase{"cos", 0, ocCos, 1.0}, TUnaryCase{"ln", 1, ocLn, 0.0}));

// Runs a branch whose outcome is G0 = 1 when the condition took the first path, 2 otherwise.
Integer Branch(TProgItem Test, Variant Value) {
  // 0 enter; 1 G1 := value; 2 test; 3 jump 5; 4 jump 7 (a skip lands here); 5 G0 := 2; 6 jump 8;
  // 7 G0 := 1; 8 halt
  TAsm A;
  // Constant 0 is the tested value and constant 1 is 10, the right side for the cases that take
  // their source from the constant table. G2 is not written, so a test against G2 compares with an
  // Empty variant.
  A.Consts = {Value, Variant(10)};
  // A skip passes over exactly one instruction. From the test at 2 it lands on 4, which leads to 7
  // and sets G0 to 1; without a skip, 3 leads to 5 and sets G0 to 2. A conditional jump in the
  // test's place names 4 as its target, so it shares the skip's path.
  A.Code = {Ins(ocEnter, 0, -1), Ins(ocLoadConst, G1, 0),   Test,           Ins(ocJump, 5),
            Ins(ocJump, 7),      Ins(ocLoadInteger, G0, 2), Ins(ocJump, 8), Ins(ocLoadInteger, G0, 1),
            Ins(ocHalt)};
  TBinProg P(A.Image());
  P.RunProgram();
  return P.Global(0).AsInteger();
}

// Checks which path each conditional instruction takes, with values of several types. On an
// Integer ocJumpIfNot jumps unless the bitwise complement is 0: 0 becomes -1 and 1 becomes -2, so
// both jump, and only -1 falls through. ocJumpIfTrue likewise takes -1 but not 1. The text "9" is
// compared with 10 as a number; in text order it would come after "10" and the skip would be
// taken.
TEST(BinProg, CompareAndSkipFormsAndConditionalJumps) {
  struct {
    TProgItem Test;
    Variant Value;
    Integer Expected;  // 1: skipped (or jumped to 4 -> 7), 2: fell through
  } Cases[] = {
      {Ins(ocSkipLessEqual, G1, G2), Variant(), 1},
      {Ins(ocSkipLessEqualImm, G1, 10), 10, 1},
      {Ins(ocSkipLessEqualImm, G1, 10), 11, 2},
      {Ins(ocSkipLessImm, G1, 10), 9.5, 1},  // a loop variable that is no longer an Integer
      {Ins(ocSkipGreaterImm, G1, 10), 10.5, 1},
      {Ins(ocSkipGreaterEqualImm, G1, 10), "9", 2},
      {Ins(ocConstSource + ocSkipGreater, G1, 1), 11, 1},
      {Ins(ocConstSource + ocSkipLess, G1, 1), 11, 2},
      {Ins(ocConstSource + ocSkipEqual, G1, 1), 10.0, 1},
      {Ins(ocConstSource + ocSkipNotEqual, G1, 1), 10, 2},
      {Ins(ocJumpIfNot, G1, 4), false, 1},
      {Ins(ocJumpIfNot, G1, 4), true, 2},
      {Ins(ocJumpIfNot, G1, 4), 0, 1},
      {Ins(ocJumpIfNot, G1, 4), 1, 1},
      {Ins(ocJumpIfNot, G1, 4), -1, 2},
      {Ins(ocJumpIfTrue, G1, 4), -1, 1},
      {Ins(ocJumpIfTrue, G1, 4), 1, 2},
      {Ins(ocJumpIfFalse, G1, 4), 0, 1},
      {Ins(ocJumpIfFalse, G1, 4), Variant(), 2},
  };
  for (size_t K = 0; K < std::size(Cases); ++K)
    EXPECT_EQ(Branch(Cases[K].Test, Cases[K].Value), Cases[K].Expected) << "case " << K;
}

TEST(BinProg, CountingLoopWithTheFastPath) {
  // G0 := 0; G1 := 1; loop: skip when G1 > 100000 ... G0 := G0 + G1; inc G1; jump loop
  TBinProg P(Main({Ins(ocLoadInteger, G0, 0), Ins(ocLoadInteger, G1, 1), Ins(ocSkipGreaterImm, G1, 100000),
                   Ins(ocJump, 6), Ins(ocJump, 9), Ins(ocAdd, G0, G1), Ins(ocIncrement, G1), Ins(ocJump, 3)})
                 .Image());
  // The skip at 3 tests the bound, 4 enters the body at 6, 8 jumps back to 3, and once G1 exceeds
  // the bound the skip reaches 5, which leaves for the halt at 9.
  P.RunProgram();
  EXPECT_EQ(P.Global(0).Type(), varInteger);
  // The sum of 1 to 100000 is 5000050000. It wraps at 32 bits to 5000050000 - 4294967296 =
  // 705082704, and it has to stay an Integer instead of widening. The loop variable ends one past
  // the bound.
  EXPECT_EQ(P.Global(0).AsInteger(), static_cast<Integer>(uint32_t(5000050000LL)));
  EXPECT_EQ(P.Global(1).AsInteger(), 100001);
}


// Programs with calls, frames and protected blocks. G0 and G1 are what the run leaves behind; an
// unhandled error ends the run with its text and the index of the instruction that failed.
struct TRunCase {
  const char* Name;
  std::vector<TProgItem> Code;
  std::vector<Variant> Consts;
  // One routine is added for each entry, with that many value parameters. The machine needs the
  // counts to take the right number of arguments off the stack on return.
  std::vector<Integer> ParamCounts;
  // An Empty variant here means that the run must leave the global unwritten, since types are
  // compared as well.
  Variant G0, G1;
  const char* Error = nullptr;
  Integer ErrorIP = -1;
};

class BinProgRuns : public ::testing::TestWithParam<TRunCase> {};

TEST_P(BinProgRuns, LeaveTheExpectedState) {
  const TRunCase& C = GetParam();
  TAsm A;
  A.Code = C.Code;
  A.Consts = C.Consts;
  TFakeSite Site;
  // The routines have to be in the identifier table before the machine is created and before
  // ocReturn looks for their parameters.
  Site.AddRoutines(C.ParamCounts);
  TBinProg P(A.Image(), &Site);
  if (C.Error) {
    try {
      P.RunProgram();
      ADD_FAILURE() << C.Name << ": no error";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message, C.Error) << C.Name;
      // The text is kept in the machine as well as carried by the exception, so a caller can still
      // read it after the exception is gone.
      EXPECT_EQ(P.ErrorMessage, C.Error) << C.Name;
    }
    // ErrorIP names the instruction that failed, not the handler or finally block that ran on the
    // way out. In the finally case the raise at 3 is reported although instructions up to 7 ran
    // after it.
    EXPECT_EQ(P.ErrorIP, C.ErrorIP) << C.Name;
  } else {
    P.RunProgram();
    EXPECT_EQ(P.IP, -1) << C.Name;
    EXPECT_EQ(P.GetStackCount(), 1) << C.Name << ": every frame is left";
    EXPECT_EQ(P.ErrorIP, -1) << C.Name;
  }
  // The globals are checked after failed runs too, which shows how far the program got before the
  // error.
  for (auto [Index, Expected] : {std::pair{0, &C.G0}, std::pair{1, &C.G1}}) {
    EXPECT_EQ(P.Global(Index).Type(), Expected->Type()) << C.Name << " G" << Index;
    EXPECT_TRUE(VariantsEqual(P.Global(Index), *Expected))
        << C.Name << " G" << Index << " = " << P.Global(Index).AsString().c_str();
  }
}

// Arguments are pushed in order, so the last lies at -1 below the frame; the result slot, pushed
// empty beforehand, lies under them all. With 40 and 2 the function copies -2 to slot 0, adds -1
// and stores 42 at -3, which the caller pops. ocTry names the handler and takes 1 for except or 0
// for finally. A finally's address is its ocLeaveTry, just past ocClearPending: normal flow clears
// any pending action, while an exception, exit or break enters behind that step, so ocEndFinally
// can resume it.
INSTANTIATE_TEST_SUITE_P(
    Table, BinProgRuns,
    ::testing::Values(
        TRunCase{"empty main block", {Ins(ocJump, 1), Ins(ocEnter, 0, -1), Ins(ocHalt)}, {}, {}, Variant(), Variant()},
        TRunCase{"function with two value parameters",
                 {Ins(ocJump, 6), Ins(ocEnter, 1, 0), Ins(ocAssign, 0, -2), Ins(ocAdd, 0, -1), Ins(ocAssign, -3, 0),
                  Ins(ocReturn), Ins(ocEnter, 1, -1), Ins(ocPushEmpty), Ins(ocPushConst, 0), Ins(ocPushConst, 1),
                  Ins(ocCall, 1), Ins(ocPop, G0), Ins(ocHalt)},
                 {40, 2},
                 {2},
                 42,
                 Variant()},
        TRunCase{"recursive fib",
                 {Ins(ocJump, 23),      Ins(ocEnter, 2, 0),    Ins(ocAssign, 0, -1), Ins(ocSkipLessImm, 0, 2),
                  Ins(ocJump, 7),       Ins(ocAssign, -2, -1), Ins(ocReturn),        Ins(ocPushEmpty),
                  Ins(ocAssign, 1, -1), Ins(ocDecrement, 1),   Ins(ocPush, 1),       Ins(ocCall, 1),
                  Ins(ocPop, 1),        Ins(ocPushEmpty),      Ins(ocAssign, 2, -1), Ins(ocDecrement, 2),
                  Ins(ocDecrement, 2),  Ins(ocPush, 2),        Ins(ocCall, 1),       Ins(ocPop, 2),
                  Ins(ocAdd, 1, 2),     Ins(ocAssign, -2, 1),  Ins(ocReturn),        Ins(ocEnter, 0, -1),
                  Ins(ocPushEmpty),     Ins(ocPushConst, 0),   Ins(ocCall, 1),       Ins(ocPop, G0),
                  Ins(ocHalt)},
                 {20},
                 {1},
                 6765,
                 Variant()},
        // count(n) = count(n - 1) + 1 through 200,000 frames; each level also writes the caller's
        // local through a reference parameter, which must stay valid while the stack grows.
        TRunCase{"deep recursion with a reference to the outer frame",
                 {Ins(ocJump, 16),
                  Ins(ocEnter, 1, 0),
                  Ins(ocAssign, 0, -2),
                  Ins(ocSkipGreaterImm, 0, 0),
                  Ins(ocJump, 14),
                  Ins(ocPushEmpty),
                  Ins(ocDecrement, 0),
                  Ins(ocPush, 0),
                  Ins(ocPushRef, RefParamBase + 1),
                  Ins(ocCall, 1),
                  Ins(ocPop, 1),
                  Ins(ocIncrement, 1),
                  Ins(ocAssign, -3, 1),
                  Ins(ocReturn),
                  Ins(ocIncrement, RefParamBase + 1),
                  Ins(ocReturn),
                  Ins(ocEnter, 1, -1),
                  Ins(ocLoadInteger, 0, 0),
                  Ins(ocPushEmpty),
                  Ins(ocPushConst, 0),
                  Ins(ocPushRef, 0),
                  Ins(ocCall, 1),
                  Ins(ocPop, G0),
                  Ins(ocAssign, G1, 0),
                  Ins(ocHalt)},
                 {200000},
                 {2},
                 200000,
                 1},
        TRunCase{"raise caught by except, handler runs",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadConst, G0, 0), Ins(ocTry, 6, 1), Ins(ocRaise, G0), Ins(ocLeaveTry),
                  Ins(ocLeaveJump, 7), Ins(ocLoadInteger, G1, 1), Ins(ocHalt)},
                 {"boom"},
                 {},
                 "boom",
                 1},
        TRunCase{"exception through finally without handler runs finally then leaves",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadConst, G0, 0), Ins(ocTry, 5, 0), Ins(ocRaise, G0), Ins(ocClearPending),
                  Ins(ocLeaveTry), Ins(ocLoadInteger, G1, 7), Ins(ocEndFinally), Ins(ocHalt)},
                 {"boom"},
                 {},
                 "boom",
                 7,
                 "boom",
                 3},
        TRunCase{"raise again inside the handler reaches the outer handler",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadConst, G0, 0), Ins(ocTry, 9, 1), Ins(ocTry, 6, 1), Ins(ocRaise, G0),
                  Ins(ocLeaveTry), Ins(ocLoadInteger, G1, 1), Ins(ocRaise, -1), Ins(ocLeaveTry), Ins(ocIncrement, G1),
                  Ins(ocHalt)},
                 {"boom"},
                 {},
                 "boom",
                 2},
        TRunCase{"exit through finally runs it before returning",
                 {Ins(ocJump, 9), Ins(ocEnter, 0, 0), Ins(ocTry, 5, 0), Ins(ocReturn), Ins(ocClearPending),
                  Ins(ocLeaveTry), Ins(ocIncrement, G1), Ins(ocEndFinally), Ins(ocReturn), Ins(ocEnter, 0, -1),
                  Ins(ocLoadInteger, G1, 0), Ins(ocCall, 1), Ins(ocLoadInteger, G0, 1), Ins(ocHalt)},
                 {},
                 {0},
                 1,
                 1},
        TRunCase{"break through finally runs it and then jumps",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadInteger, G1, 0), Ins(ocTry, 5, 0), Ins(ocLeaveJump, 9),
                  Ins(ocClearPending), Ins(ocLeaveTry), Ins(ocIncrement, G1), Ins(ocEndFinally),
                  Ins(ocLoadInteger, G1, 99), Ins(ocLoadInteger, G0, 1), Ins(ocHalt)},
                 {},
                 {},
                 1,
                 1},
        TRunCase{"break out of try-except drops the block without running the handler",
                 {Ins(ocEnter, 0, -1), Ins(ocTry, 5, 1), Ins(ocLeaveJump, 6), Ins(ocLeaveTry), Ins(ocLeaveJump, 6),
                  Ins(ocLoadInteger, G1, 99), Ins(ocLoadConst, G0, 0), Ins(ocRaise, G0), Ins(ocHalt)},
                 {"after"},
                 {},
                 "after",
                 Variant(),
                 "after",
                 7},
        TRunCase{"exception unwinds the frames of called routines",
                 {Ins(ocJump, 4), Ins(ocEnter, 1, 0), Ins(ocRaise, G0), Ins(ocReturn), Ins(ocEnter, 0, -1),
                  Ins(ocLoadConst, G0, 0), Ins(ocTry, 11, 1), Ins(ocPushConst, 0), Ins(ocCall, 1), Ins(ocLeaveTry),
                  Ins(ocLeaveJump, 12), Ins(ocLoadInteger, G1, 1), Ins(ocHalt)},
                 {"deep"},
                 {1},
                 "deep",
                 1},
        TRunCase{"an opcode the machine has no operation for",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadInteger, G0, 1), Ins(ocInvalid76), Ins(ocHalt)},
                 {},
                 {},
                 1,
                 Variant(),
                 "Invalid operation code",
                 2},
        // The stack's first slot and the frame's own slot, then nothing.
        TRunCase{"pop from the empty stack",
                 {Ins(ocEnter, 0, -1), Ins(ocPop, G0), Ins(ocPop, G0), Ins(ocPop, G0), Ins(ocHalt)},
                 {},
                 {},
                 Variant(),
                 Variant(),
                 "Stack is empty",
                 3},
        TRunCase{"a frame slot outside the stack",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadInteger, 5, 1), Ins(ocHalt)},
                 {},
                 {},
                 Variant(),
                 Variant(),
                 "Range check error",
                 1}),
    [](const auto& Info) {
      // A googletest parameter name may hold only letters, digits and underscores, so every other
      // character becomes an underscore. Case names have to stay distinct after this replacement,
      // because duplicate test names are refused.
      std::string Name = Info.param.Name;
      for (char& C : Name)
        if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
      return Name;
    });

// The machine runs common runs of instructions as one operation outside the debugger, and the
// plain instructions under it: both must give the same values, errors and error positions.
TEST(BinProg, FusedAndPlainCodeAgree) {
  // Each entry is the body of a main block compiled with the declarations below. Failing programs
  // belong here as much as working ones: Quotient(5) gives 5 div 2 = 2, then Quotient(3) divides
  // by zero inside the routine, and both runs must name the same instruction. Several loops change
  // the type of their variable midway, which forces a fused operation to give up its Integer path.
  const char* Programs[] = {
      "a := 0; for b := 1 to 10 do a := a + b * 2;",
      "a := 0; c := 3; for b := 10 downto c do a := a * 2 + b;",
      "a := 0; for b := 1 to 5 do begin a := a + b; if b = 2 then b := 2.5; end;",  // no longer an Integer
      "a := 0; c := 4; for b := 1 to c do begin a := a + 1; c := 1; end;",          // the bound is taken once
      "a := 0; for b := 5 to 1 do a := 1;",
      "a := 'b'; b := 0; while a < 'bbbb' do begin a := a + 'b'; b := b + 1; end;",
      "a := 7; b := a mod 3; c := a - b * 2;",
      "a := 1.5; b := a + 1; c := a div 1;",
      "a := 'x'; b := a + 'y'; c := a + a;",
      "a := 2147483647; b := a + 1; c := a * a;",
      "a := 0; b := 5 div a;",
      "a := 5; c := 0; b := a div c;",
      "a := 'x'; c := 2; b := a * c;",
      "a := 'abc'; b := 2; c := a[b];",
      "d[2] := 5; b := 2; c := d[b]; a := d[b] + d[b];",
      "b := 3; d[b] := True; d[1] := 'x'; d[1] := 4; c := d[b]; a := d[1];",
      "b := 9; d[b] := False;",                  // past the bounds: the element write's error, at its place
      "a := 'abc'; b := 2; a[b] := 1; c := a;",  // not an array: the plain write

      "b := 5; c := d[b];",
      "d[1] := 'x'; b := 1.0; c := d[b];",
      "b := 1; c := a[b];",
      "a := 3; b := 0; while a > 0 do begin a := a - 1; b := b + a; end;",
      "a := 1; b := 'x'; if a < b then c := 1;",
      "a := Fib(12); b := 0; for c := 1 to 5 do b := b + Fib(c);",
      "a := Fib('x');",
      "a := Quotient(5); b := Quotient(3);",  // the error inside the routine
      // Sums of elements: Integers, then an Empty element, a Double, a text, a past-the-end index.
      "d[1] := 4; d[2] := 5; b := 0; for c := 1 to 2 do b := b + d[c]; a := b + d[3];",
      "d[1] := 1.5; d[2] := 'x'; b := 1; c := 1; a := b + d[c]; c := 2; b := b + d[c];",
      "b := 2147483647; d[1] := 1; c := 1; a := b + d[c]; c := 4; a := a + d[c];",
      "a := 'x'; c := 1; d[1] := 2; b := c + a[c];",
      // Results of functions taken into temporaries: Integers and texts.
      "a := Fib(3) + Fib(4) * Fib(5); b := Twice('x') + Twice('y');",
      "c := 'x'; a := Fib(c + 1); b := Twice(Twice(c));",
      // Sums of an operator's results: Integers, wrapping, a Double, a Boolean, a text, an error.
      "a := 0; for b := 1 to 10 do a := a + b mod 3; c := 2147483647; c := c + a * 1;",
      "a := 0; b := 3; a := a + b / 2; c := 1; c := c + (b < 2); d[1] := 'x'; d[1] := d[1] + b * 2;",
      "a := 'x'; b := 2; a := a + b * 2;",
      "a := 5; c := 0; a := a + a div c;",
      // The Integer paths of each operator on plain numbers: shifts past 31, bitwise, the
      // quotient that only 64 bits hold, and mod by zero inside a sum.
      "b := 6; a := b shl 35; c := a shr 2 xor b; a := a or 5 and c; b := b - 7 * a;",
      "a := -2147483647 - 1; b := -1; c := a div b; d[1] := a mod b; d[2] := c * b;",
      "a := 0; for b := 1 to 9 do a := a + (b shl 2) + b and 3; c := 0; a := a + b mod c;",

      "c := 2147483647; a := Twice(c + 1); b := Twice(c - 1.5);",
      // A sum of an operator's result through a variable, which keeps that result; div and mod
      // by -1 of the lowest Integer inside a sum.
      "b := 7; c := 0; a := b; a := a mod 3; c := c + a; c := c + a;",
      "a := -2147483647 - 1; b := 0; b := b + a div -1; c := 5; c := c + a mod -1;",
      // Steps that end a loop's body and jump back: in a protected block, out of one by break,
      // and a step that fails.
      "b := 0; try while b < 5 do b := b + 2; finally c := b; end;",
      "a := 0; b := 0; while True do begin try b := b + 1; if b > 3 then break; finally a := a + 1; end; end;",
      "a := 10; b := 0; while a > 0 do begin b := b + a; a := a - 3; end; c := 0; while c < 4 do Inc(c);",
      "a := 1; b := 0; while b < 3 do begin b := b + 1; a := a - 'x'; end;",
      // Constants written over elements that own a text and over plain ones; Boolean elements as
      // conditions.
      "d[1] := 'x'; b := 1; d[b] := True; a := 0; if d[b] then a := 1; d[b] := False; if not d[b] then c := 2;",
      "d[2] := 'y'; b := 2; d[b] := 7; c := d[b]; a := 0; d[1] := True; while d[1] do begin a := a + 1; "
      "if a > 2 then d[1] := False; end;",
  };
  for (const char* Body : Programs) {
    // The prelude gives the bodies three untyped globals, an array with the bounds 1 to 3 and
    // three functions. Bodies that index d with 4, 5 or 9 therefore test the bounds error.
    THalCompiler C(AnsiString("var a, b, c;\nvar d: array[1..3] of Integer;\n"
                              "function Fib(n): Integer;\n"
                              "begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2); end;\n"
                              "function Quotient(n): Integer; begin Result := n div (n - 3); end;\n"
                              "function Twice(s): string; begin Result := s + s; end;\n"
                              "begin\n") +
                       Body + "\nend.",
                   "", nullptr, nullptr);
    C.Compile();
    // Indexed by the debug flag: element 0 holds the fused run and element 1 the plain run under
    // DebugMode. Each run gets a new machine, so no globals carry over.
    struct TOutcome {
      std::vector<Variant> Globals;
      AnsiString Error;
      Integer ErrorAt = -1;
    } Outcome[2];
    for (bool Debug : {false, true}) {
      TBinProg P(C.Program());
      // Compiled code is always proven, so that the run outside the debugger is the fused one.
      EXPECT_TRUE(P.SlotsProven()) << Body;
      // Set after creation and before the run, as it decides which form of the code is executed.
      P.DebugMode = Debug;
      TOutcome& O = Outcome[Debug];
      try {
        P.RunProgram();
      } catch (const Exception& E) {
        // Under the debugger the message carries the position too.
        O.Error = E.Message.substr(E.Message.rfind('\n') + 1);
        // ErrorIP is used when it was set; otherwise the position is taken from IP, where the run
        // stopped.
        O.ErrorAt = P.ErrorIP >= 0 ? P.ErrorIP : P.IP;
      }
      // Globals 0 to 2 are a, b and c. The array d is number 3 and is not compared itself; the
      // bodies copy the elements of interest into the other three.
      for (Integer G = 0; G < 3; ++G) O.Globals.push_back(P.Global(G));
    }
    EXPECT_EQ(Outcome[0].Error, Outcome[1].Error) << Body;
    EXPECT_EQ(Outcome[0].ErrorAt, Outcome[1].ErrorAt) << Body;
    for (size_t G = 0; G < 3; ++G) {
      const Variant &Fused = Outcome[0].Globals[G], &Plain = Outcome[1].Globals[G];
      EXPECT_EQ(Fused.Type(), Plain.Type()) << Body << " global " << G;
      // The value comparison makes sense only for equal types, and a type mismatch has already
      // been reported above. Arrays are left out because VarCompareOp is meant for single values.
      if (Fused.Type() == Plain.Type() && !VarIsArray(Fused)) {
        EXPECT_TRUE(VarCompareOp(Fused, Plain, opCmpEQ))
            << Body << " global " << G << ": " << Fused.AsString() << " / " << Plain.AsString();
      }
    }
  }
}

// Whatever shape a script has, its compiled code is proven, so that it runs the fused code.
TEST(BinProg, CompiledCodeOfEveryShapeIsProven) {
  // Picked for the ways they lay out frames and jumps: reference parameters, locals under a
  // finally block, a break out of a protected block, a forward call, a goto, and a unit whose
  // parameter has a default value.
  const char* Sources[] = {
      "begin end.",
      "var x; begin x := 1 end.",
      "procedure P; begin end; begin P end.",
      "procedure P(var a; b); begin a := b; end; var x; begin P(x, 2) end.",
      "function F(a, b, c): Integer; var t; begin t := a; try Result := t + b + c; finally t := 0; end; end;\n"
      "var g: array[0..3] of Integer; begin g[1] := F(1, 2, 3) end.",
      "var x; begin x := 0; try while x < 3 do begin x := x + 1; if x = 2 then break; end; "
      "except x := -1; end; end.",
      "procedure Q; forward;\nprocedure P; var l: array[0..1, 2..4] of Integer; begin l[0, 2] := 1; Q end;\n"
      "procedure Q; begin end;\nbegin P end.",
      "label L;\nvar a;\nbegin goto L; a := 1; L: a := 2 end.",
      "unit U;\ninterface\nvar Shared;\nprocedure Q(a, b = 2);\nbegin\n  Shared := a + b;\nend;\nimplementation\nend.",
  };
  for (const char* Source : Sources) {
    THalCompiler C(Source, "", nullptr, nullptr);
    C.Compile();
    TBinProg P(C.Program());
    // The disassembly goes into the message, so a shape that is not proven can be studied
    // instruction by instruction.
    EXPECT_TRUE(P.SlotsProven()) << Source << "\n" << Disassemble(C.Code());
  }
}

// The fused code reads frame slots unchecked where the load proved they fit their frames. An
// image it cannot prove runs the checked plain code, and a frame made where the slots under it
// would fall below the stack's bottom is refused when it is made: no run reads outside the stack
// (slot 999999 lies far past the committed part, -3 under the first slot).
TEST(BinProg, FrameSlotsOutsideTheProofAreChecked) {
  // Used both as a slot number and as a frame size. A jump into a routine declared with this many
  // locals would make its slot look valid, although the frame really in use is the small one of
  // the main block.
  constexpr Integer Far = 999999;
  struct TCase {
    const char* Name;
    std::vector<TProgItem> Code;
    // Tells whether the load could show that every slot operand fits the frame it runs in. It is
    // separate from Error: the routine that reads slot -3 is proven relative to its own frame, yet
    // its call fails. Only the stack's first slot and the main block's slot 0 lie below that
    // frame, so -2 is the lowest slot there and the new frame is refused.
    bool Proven;
    const char* Error;  // nullptr: the run ends normally
  } Cases[] = {
      {"a slot past the frame", {Ins(ocEnter, 0, -1), Ins(ocLoadInteger, Far, 1), Ins(ocHalt)}, false,
       "Range check error"},
      {"a jump into another routine's body",
       {Ins(ocJump, 4), Ins(ocEnter, Far, 0), Ins(ocLoadInteger, Far, 1), Ins(ocReturn), Ins(ocEnter, 0, -1),
        Ins(ocJump, 2), Ins(ocHalt)},
       false, "Range check error"},
      {"a call into a routine's body",
       {Ins(ocJump, 4), Ins(ocEnter, Far, 0), Ins(ocLoadInteger, Far, 1), Ins(ocReturn), Ins(ocEnter, 0, -1),
        Ins(ocCall, 2), Ins(ocHalt)},
       false, "Range check error"},
      {"a handler in another routine",
       {Ins(ocJump, 4), Ins(ocEnter, Far, 0), Ins(ocLoadInteger, Far, 1), Ins(ocReturn), Ins(ocEnter, 0, -1),
        Ins(ocTry, 2, 1), Ins(ocRaise, -1), Ins(ocHalt)},
       false, "Range check error"},
      {"a skip onto the next routine's Enter",
       {Ins(ocEnter, 0, -1), Ins(ocSkipLessImm, G0, 1), Ins(ocHalt), Ins(ocEnter, 1, 0), Ins(ocLoadInteger, 1, 1),
        Ins(ocHalt)},
       false, nullptr},
      {"falling into the next routine's Enter",
       {Ins(ocEnter, 0, -1), Ins(ocLoadInteger, G0, 1), Ins(ocEnter, 1, 0), Ins(ocLoadInteger, 1, 2), Ins(ocHalt)},
       false, nullptr},
      {"a slot operand before the first Enter", {Ins(ocLoadInteger, 0, 1), Ins(ocEnter, 0, -1), Ins(ocHalt)}, false,
       nullptr},
      // A nested run entering here would leave the outer run's frame.
      {"a return before the first Enter", {Ins(ocReturn), Ins(ocEnter, 0, -1), Ins(ocHalt)}, false, "Stack is empty"},
      {"a frame whose routine reads under the stack's first slot",
       {Ins(ocJump, 4), Ins(ocEnter, 0, 0), Ins(ocLoadInteger, -3, 1), Ins(ocReturn), Ins(ocEnter, 0, -1),
        Ins(ocCall, 1), Ins(ocHalt)},
       true, "Range check error"},
      {"routines that keep to their frames",
       {Ins(ocJump, 5), Ins(ocEnter, 1, 0), Ins(ocAssign, 1, -1), Ins(ocAssign, -2, 1), Ins(ocReturn),
        Ins(ocEnter, 0, -1), Ins(ocPushEmpty), Ins(ocPushConst, 0), Ins(ocCall, 1), Ins(ocPop, G0), Ins(ocHalt)},
       true, nullptr},
  };
  for (const TCase& C : Cases) {
    TAsm A;
    A.Code = C.Code;
    A.Consts = {7};
    // No site is passed, so the calls in these programs rely on the code alone, without
    // identifiers or parameter counts.
    TBinProg P(A.Image());
    EXPECT_EQ(P.SlotsProven(), C.Proven) << C.Name;
    try {
      P.RunProgram();
      EXPECT_EQ(C.Error, nullptr) << C.Name << ": no error";
    } catch (const Exception& E) {
      // A case that should end normally carries a null error, which is compared as an empty text
      // here, so an unexpected exception shows its message in the failure.
      EXPECT_STREQ(E.Message.c_str(), C.Error ? C.Error : "") << C.Name;
    }
  }
}

// A constant loaded into a slot that already holds it is left there: the slot and the constant
// then share one string, which a later change of the slot must not change.
TEST(BinProg, ConstantsLoadedAgainStayConstant) {
  // Each body changes c right after loading a constant into it and does so three times. If the
  // addition altered the shared string itself, the second round would load "xy" and the first case
  // would give "xyxyyxyyy". The last case does the same with an Integer: 3 + 4 + 5 = 12.
  const struct {
    const char* Body;
    const char* Expected;
  } Cases[] = {
      {"a := ''; for b := 1 to 3 do begin c := 'x'; c := c + 'y'; a := a + c; end;", "xyxyxy"},
      {"a := ''; for b := 1 to 3 do begin c := 'x'; c[1] := 'z'; a := a + c; end;", "zzz"},
      {"a := 0; for b := 1 to 3 do begin c := 2; c := c + b; a := a + c; end;", "12"},
  };
  for (const auto& C : Cases) {
    THalCompiler Compiler(AnsiString("var a, b, c;\nbegin\n") + C.Body + "\nend.", "", nullptr, nullptr);
    Compiler.Compile();
    TBinProg P(Compiler.Program());
    P.RunProgram();
    EXPECT_EQ(P.Global(0).AsString(), C.Expected) << C.Body;
  }
}

// ocIndexRead takes the index from its first operand and puts the element in the same slot, with
// the array named by the second. ocIndexWrite has the same two operands, and a data word after it
// names the slot of the value. The index slot survives a write, so G1 still holds 2 when the last
// instruction reads element 2 back into it.
TEST(BinProg, ArrayAndStringElements) {
  // local 0 := array[0..2]; element 1 := 7 (init); G0 := a[1]; a[2] := "x"; G1 := a[2]
  TBinProg P(Main({Ins(ocNewArray, 0, 3), Ins(ocLoadInteger, 1, 7), Ins(ocInitElement, 1, 1), Ins(ocNop, 0, 0),
                   Ins(ocLoadInteger, G0, 1), Ins(ocIndexRead, G0, 0), Ins(ocLoadConst, 1, 0),
                   Ins(ocLoadInteger, G1, 2), Ins(ocIndexWrite, G1, 0), Data(1), Ins(ocIndexRead, G1, 0)},
                  {"x"})
                 .Image());
  P.RunProgram();
  EXPECT_EQ(P.Global(0).AsInteger(), 7);
  EXPECT_EQ(P.Global(1).AsString(), "x");

  // Characters count from 1. A write stores only the first character of the value, so "Zz" turns
  // "abc" into "Zbc", and an empty value changes nothing. Positions 0 and 4 lie just outside the
  // three characters.
  struct {
    Integer Index;
    const char* Value;
    const char* Read;     // the character read back at Index
    const char* Written;  // the text after the write, or the error
  } Cases[] = {
      {1, "Zz", "Z", "Zbc"},
      {3, "q", "q", "abq"},
      {2, "", "b", "abc"},
      {0, "q", "", "Range check error"},
      {4, "q", "", "Range check error"},
  };
  for (const auto& C : Cases) {
    // G0 := "abc"; G0[Index] := Value; G1 := G0[Index]
    TBinProg S(Main({Ins(ocLoadConst, G0, 0), Ins(ocLoadConst, 0, 1), Ins(ocLoadInteger, 1, C.Index),
                     Ins(ocIndexWrite, 1, G0), Data(0), Ins(ocLoadInteger, G1, C.Index), Ins(ocIndexRead, G1, G0)},
                    {"abc", C.Value})
                   .Image());
    try {
      S.RunProgram();
      EXPECT_EQ(S.Global(0).AsString(), C.Written) << C.Index;
      EXPECT_EQ(S.Global(1).AsString(), C.Read) << C.Index;
    } catch (const Exception& E) {
      // For an index out of range, Written holds the error text. Read is not checked then, because
      // the run ends before the character is read back.
      EXPECT_EQ(E.Message, C.Written) << C.Index;
      // Instruction 0 is the Enter, 1 to 3 load the text, the value and the index, and 4 is the
      // write. Its data word at 5 is not counted as the failing place.
      EXPECT_EQ(S.ErrorIP, 4) << "the write that failed";
    }
  }
}

// An error raised inside a variant operator has to take the same way as ocRaise. The
// multiplication at 3 fails, control goes to the handler address 5, and that leads on to 6, where
// G1 is set.
TEST(BinProg, ErrorsOfTheVariantOperatorsAreHandledLikeAnyOther) {
  // G0 := "abc" * 2 inside try-except: the handler runs with the operator's message kept.
  TBinProg P(Main({Ins(ocLoadConst, G0, 0), Ins(ocTry, 5, 1), Ins(ocConstSource + ocMul, G0, 1), Ins(ocLeaveTry),
                   Ins(ocLeaveJump, 6), Ins(ocLoadInteger, G1, 1)},
                  {"abc", 2})
                 .Image());
  P.RunProgram();
  EXPECT_EQ(P.Global(1).AsInteger(), 1);
  // Handling an error keeps its text in ErrorMessage but leaves ErrorIP at -1, so ErrorIP tells a
  // handled error from one that ended the run.
  EXPECT_FALSE(P.ErrorMessage.empty());
  EXPECT_EQ(P.ErrorIP, -1);
}

TEST(BinProg, RefusesAnImageWhoseSkipWouldRunADataWord) {
  // The skip at 1 would pass over the ocBetween at 2 and land on 3, which is that instruction's
  // data word. Executing operands as an opcode cannot be caught by looking at single instructions,
  // so the targets are checked when the image is loaded.
  TAsm A = Main({Ins(ocSkipLessImm, G0, 1), Ins(ocBetween, G0, G1), Ins(ocNop, G2)});
  EXPECT_THROW(TBinProg P(A.Image()), EProgramImageError);
  A = Main({Ins(ocJump, 3), Ins(ocBetween, G0, G1), Ins(ocNop, G2)});
  EXPECT_THROW(TBinProg P(A.Image()), EProgramImageError) << "a jump into data words";
}

TEST(BinProg, RefusesARoutineThatStartsAnywhereButAtAnInstruction) {
  // 0 enter, 1 between, 2 its data word, 3 halt; 4 is past the end.
  TAsm A = Main({Ins(ocBetween, G0, G1), Ins(ocNop, G2)});
  for (Integer Entry : {2, 4, 1000, -5}) {
    TFakeSite Site;
    // Value is the index of the routine's first instruction. It is set before the machine is
    // created, because that is when entries are checked.
    Site.AddRoutine(0)->Value = Entry;
    EXPECT_THROW(TBinProg(A.Image(), &Site), EProgramImageError) << Entry;
  }
  // Both real instructions of the body are accepted, as the check asks for an instruction boundary
  // and not for an ocEnter.
  for (Integer Entry : {1, 3, -1}) {  // -1: declared, body not given
    TFakeSite Site;
    Site.AddRoutine(0)->Value = Entry;
    EXPECT_NO_THROW(TBinProg(A.Image(), &Site)) << Entry;
  }
}

}  // namespace
}  // namespace qw
namespace qw {
namespace {

// One past the globals that TAsm reserves by default, so the programs that use it set Globals to
// 4.
constexpr Integer G3 = GlobalBase + 3;

// ocBetween replaces the value in its first operand with a Boolean. The low bound comes from the
// second operand, the high bound from the slot named in the data word. Both bounds belong to the
// range, so 3 lies between 1 and 3.
TEST(BinProg, BetweenInBothOperandForms) {
  struct {
    Variant Value, Low, High;
    bool Expected;
  } Cases[] = {
      {3, 1, 3, true},   {1, 1, 3, true},       {0, 1, 3, false},       {4, 1, 3, false},
      {2.5, 1, 3, true}, {"b", "a", "c", true}, {"d", "a", "c", false},
  };
  for (const auto& C : Cases)
    for (bool ConstSource : {false, true}) {
      // G0 := value; G1 := low; G2 := high; G0 := G1 <= G0 <= G2
      TAsm A = Main({Ins(ocLoadConst, G0, 0), Ins(ocLoadConst, G1, 1), Ins(ocLoadConst, G2, 2),
                     Ins(ConstSource ? ocConstSource + ocBetween : ocBetween, G0, ConstSource ? 1 : G1), Data(G2)},
                    {C.Value, C.Low, C.High});
      // In the constant form only the low bound moves to the constant table, as constant 1; the
      // high bound is still read from G2. The loads stay the same in both forms, so the same
      // results are expected.
      TBinProg P(A.Image());
      P.RunProgram();
      EXPECT_EQ(P.Global(0).Type(), varBoolean);
      EXPECT_EQ(P.Global(0).AsBoolean(), C.Expected)
          << C.Value.AsString().c_str() << (ConstSource ? " (constant)" : "");
    }
}

// Control flow through nested protected blocks. G1 records the finally blocks in the order they
// ran (inner 1, outer 2: 12).
INSTANTIATE_TEST_SUITE_P(
    ThroughNestedBlocks, BinProgRuns,
    ::testing::Values(
        TRunCase{"exit through two finally blocks runs both, inner first",
                 {Ins(ocJump, 16),
                  Ins(ocEnter, 0, 0),
                  Ins(ocTry, 11, 0),
                  Ins(ocTry, 7, 0),
                  Ins(ocReturn),
                  Ins(ocClearPending),
                  Ins(ocNop),
                  Ins(ocLeaveTry),
                  Ins(ocConstSource + ocMul, G1, 0),
                  Ins(ocConstSource + ocAdd, G1, 1),
                  Ins(ocEndFinally),
                  Ins(ocLeaveTry),
                  Ins(ocConstSource + ocMul, G1, 0),
                  Ins(ocConstSource + ocAdd, G1, 2),
                  Ins(ocEndFinally),
                  Ins(ocReturn),
                  Ins(ocEnter, 0, -1),
                  Ins(ocLoadInteger, G1, 0),
                  Ins(ocCall, 1),
                  Ins(ocLoadInteger, G0, 1),
                  Ins(ocHalt)},
                 {10, 1, 2},
                 {0},
                 1,
                 12},
        TRunCase{"break through two finally blocks",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadInteger, G1, 0), Ins(ocLoadInteger, G0, 0), Ins(ocIncrement, G0),
                  Ins(ocTry, 13, 0), Ins(ocTry, 9, 0), Ins(ocLeaveJump, 17), Ins(ocClearPending), Ins(ocNop),
                  Ins(ocLeaveTry), Ins(ocConstSource + ocMul, G1, 0), Ins(ocConstSource + ocAdd, G1, 1),
                  Ins(ocEndFinally), Ins(ocLeaveTry), Ins(ocConstSource + ocMul, G1, 0),
                  Ins(ocConstSource + ocAdd, G1, 2), Ins(ocEndFinally), Ins(ocHalt)},
                 {10, 1, 2},
                 {},
                 1,
                 12},
        TRunCase{"continue through finally runs it on every round",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadInteger, G0, 0), Ins(ocLoadInteger, G1, 0), Ins(ocSkipLessImm, G0, 3),
                  Ins(ocJump, 12), Ins(ocIncrement, G0), Ins(ocTry, 9, 0), Ins(ocLeaveJump, 3), Ins(ocClearPending),
                  Ins(ocLeaveTry), Ins(ocIncrement, G1), Ins(ocEndFinally), Ins(ocHalt)},
                 {},
                 {},
                 3,
                 3},
        TRunCase{"goto out of an except block inside a finally block runs only the finally code",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadInteger, G1, 0), Ins(ocTry, 10, 0), Ins(ocTry, 7, 1),
                  Ins(ocLeaveJump, 14), Ins(ocLeaveTry), Ins(ocLeaveJump, 8), Ins(ocLoadInteger, G1, 99),
                  Ins(ocClearPending), Ins(ocNop), Ins(ocLeaveTry), Ins(ocConstSource + ocAdd, G1, 0),
                  Ins(ocEndFinally), Ins(ocLoadInteger, G0, 99), Ins(ocLoadInteger, G0, 1), Ins(ocHalt)},
                 {1},
                 {},
                 1,
                 1},
        // R0(n): if n > 0 then R0(n - 1) else raise; the handler of the main block catches it
        // 10,000 frames further up, and every frame is gone.
        TRunCase{"an exception unwinds ten thousand frames",
                 {Ins(ocJump, 8), Ins(ocEnter, 0, 0), Ins(ocSkipGreaterImm, -1, 0), Ins(ocRaise, G0),
                  Ins(ocDecrement, -1), Ins(ocPush, -1), Ins(ocCall, 1), Ins(ocReturn), Ins(ocEnter, 0, -1),
                  Ins(ocLoadConst, G0, 0), Ins(ocTry, 15, 1), Ins(ocPushConst, 1), Ins(ocCall, 1), Ins(ocLeaveTry),
                  Ins(ocLeaveJump, 16), Ins(ocLoadInteger, G1, 1), Ins(ocHalt)},
                 {"deep", 10000},
                 {1},
                 "deep",
                 1}),
    [](const auto& Info) {
      // Follows the same naming rule as the first table. The two tables have different prefixes,
      // so equal case names in them would not clash.
      std::string Name = Info.param.Name;
      for (char& C : Name)
        if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
      return Name;
    });

double Twice(void*, double X) { return 2 * X; }

/// The runner's side: named items, global items, one global name with a direct handler
/// ("Beep") and one native routine ("Twice"), the error handling of calls by name and the
/// operations of opcodes 71 to 75, each recorded.
class TCallSite : public TFakeSite {
public:
  ComPtr<TDispatchTarget> Named{new TDispatchTarget}, GlobalItem{new TDispatchTarget}, WithItem{new TDispatchTarget};
  // Plain pointers, kept alive by GlobalItem. GlobalItem is declared before this member and is
  // thus already set when the initializer runs; the declaration order must stay that way.
  std::vector<IDispatch*> Globals{GlobalItem.Get()};
  TGlobalNameRecord Beep, TwiceRecord;
  std::vector<Integer> BeepCounts;
  std::vector<AnsiString> Errors, Events;
  bool StopOnError = false;

  TCallSite() {
    Beep.Handler = [](void* Data, Integer Count, Variant*) {
      static_cast<TCallSite*>(Data)->BeepCounts.push_back(Count);
    };
    // The record points back at the site, so a site has to stay where it was built while a machine
    // uses it. A copy would still count its calls in the first object.
    Beep.HandlerData = this;
    TwiceRecord.Native = TNativeCall::Of<TNativeShape::Float>(&Twice);
  }
  bool FindNamedItem(std::string_view Name, Variant& Item, Integer& Index) override {
    if (!SameText(Name, "Obj")) return false;
    Index = 0;
    Item = static_cast<IDispatch*>(Named.Get());
    return true;
  }
  // Answers for two names only. A null result means that this table does not know the name, which
  // leaves names such as "Value" to the items and turns "Nope" into an undeclared identifier.
  const TGlobalNameRecord* FindGlobalName(std::string_view Name) override {
    return SameText(Name, "Beep") ? &Beep : SameText(Name, "Twice") ? &TwiceRecord : nullptr;
  }
  std::span<IDispatch* const> GlobalItems() override { return Globals; }
  void HandleRuntimeError(TBinProg& Program, std::string_view Source, HRESULT Code, EXCEPINFO& Info) override {
    Errors.push_back(WideToUtf8(Info.Description));
    // Inside a protected block the base class turns the error into an exception, so that the
    // script's handler can catch it. Outside one, the error is only recorded and the run goes on
    // with the next instruction, unless StopOnError asks to end it.
    if (Program.InProtectedBlock()) {
      TBinProgSite::HandleRuntimeError(Program, Source, Code, Info);
    } else if (StopOnError) {
      // Stop alone asks the machine to end; the IP of -1 marks that there is no next instruction,
      // just as after a normal halt.
      Program.Stop = true;
      Program.IP = -1;
    }
  }
  void Evaluate(const AnsiString& Expression, Variant& Result) override {
    Events.push_back("eval " + Expression);
    // A fixed answer, whatever the expression, so a test can tell that the result came through
    // this call and not from arithmetic of the machine.
    Result = 42;
  }
  void UseUnit(const AnsiString& Name) override { Events.push_back("use " + Name); }
  void ReleaseUnit(const AnsiString& Name) override { Events.push_back("release " + Name); }
  void WriteText(std::string_view Text, bool LineEnd) override {
    Events.push_back(AnsiString(LineEnd ? "writeln " : "write ") + AnsiString(Text));
  }
};

// A data-word slot holding three words.
TProgItem Words(Integer W0, Integer W1 = 0, Integer W2 = 0) { return {W1, W2, W0}; }

struct TNameCase {
  const char* Name;
  std::vector<TProgItem> Body;  // inside a main block with locals s0, s1
  std::vector<Variant> Consts;
  // Indexed by the name operands of the body: 0 is the first entry.
  std::vector<AnsiString> Names;
  Variant G0;
  std::vector<AnsiString> Errors = {};
  const char* Error = nullptr;  // an unhandled error
};

TEST(BinProg, CallsByName) {
  // ocCallName has the result slot and the argument count as operands; the words after it hold the
  // name's index and then one slot for each argument. In the Concat case that is result slot 1,
  // two arguments, name 0 and slots 0 and 1, giving "ab" + "cd". A name call leaves its object on
  // the object stack, hence the ocPopObject after most of them. A by-reference argument is a slot
  // filled by ocMakeRef, through which Bump turns 41 into 42.
  const TNameCase Cases[] = {
      {"a named item is the object, and a member read on it pops it",
       {Ins(ocGetName, 0, 0), Ins(ocGetNameOn, 1, 1), Ins(ocPopObject), Ins(ocAssign, G0, 1)},
       {},
       {"Obj", "Value"},
       5},
      {"a property write on the object pushed from a variable takes it and leaves nothing",
       {Ins(ocGetName, 0, 0), Ins(ocPopObject), Ins(ocLoadInteger, 1, 7), Ins(ocPushObject, 0), Ins(ocSetName, 1, 1),
        Data(1), Ins(ocPushObject, 0), Ins(ocGetNameOn, 1, 1), Ins(ocPopObject), Ins(ocAssign, G0, 1)},
       {},
       {"Obj", "Value"},
       7},
      {"a method with arguments found on a global item, arguments in order",
       {Ins(ocLoadConst, 0, 0), Ins(ocLoadConst, 1, 1), Ins(ocCallName, 1, 2), Words(0, 0, 1), Ins(ocPopObject),
        Ins(ocAssign, G0, 1)},
       {"ab", "cd"},
       {"Concat"},
       "abcd"},
      {"the innermost with object comes before the global items",
       {Ins(ocGetName, 0, 1), Ins(ocPopObject), Ins(ocPushWith, 0), Ins(ocGetName, 1, 0), Ins(ocPopObject),
        Ins(ocPopWith), Ins(ocAssign, G0, 1)},
       {},
       {"Value", "Obj"},
       5},
      {"a by-reference argument lets the callee change the variable",
       {Ins(ocLoadInteger, 0, 41), Ins(ocMakeRef, 1, 0), Ins(ocCallName, 1, 1), Words(0, 1), Ins(ocPopObject),
        Ins(ocAssign, G0, 0)},
       {},
       {"Bump"},
       42},
      {"a global name with a direct handler",
       {Ins(ocCallName, 0, 2), Words(0, 0, 1), Ins(ocPopObject), Ins(ocLoadInteger, G0, 1)},
       {},
       {"Beep"},
       1},
      {"ExceptionMessage after a handled raise",
       {Ins(ocLoadConst, 0, 0), Ins(ocTry, 5, 1), Ins(ocRaise, 0), Ins(ocLeaveTry), Ins(ocNop), Ins(ocGetName, 1, 0),
        Ins(ocPopObject), Ins(ocAssign, G0, 1)},
       {"oops"},
       {"ExceptionMessage"},
       "oops"},
      {"an unknown name outside protected blocks is reported and the run goes on",
       {Ins(ocGetName, 0, 0), Ins(ocPopObject), Ins(ocLoadInteger, G0, 1)},
       {},
       {"Nope"},
       1,
       {"Undeclared identifier: Nope"}},
      {"a failing member gives its own text",
       {Ins(ocGetName, 0, 0), Ins(ocPopObject), Ins(ocLoadInteger, G0, 1)},
       {},
       {"Fail"},
       1,
       {"Cannot do that"}},
      {"inside a protected block the error is an exception the handler catches",
       {Ins(ocTry, 4, 1), Ins(ocGetName, 0, 0), Ins(ocLeaveTry), Ins(ocLeaveJump, 5), Ins(ocLoadInteger, G0, 2)},
       {},
       {"Nope"},
       2,
       {"Undeclared identifier: Nope"}},
      {"index read and write through the default property",
       {Ins(ocGetName, 0, 0), Ins(ocPopObject), Ins(ocLoadInteger, 1, 4), Ins(ocIndexRead, 1, 0), Ins(ocAssign, G0, 1),
        Ins(ocLoadInteger, 1, 2), Ins(ocIndexWrite, 1, 0), Data(G0)},
       {},
       {"Obj"},
       40},
      {"a member call with nothing on the object stack looks the name up",
       {Ins(ocGetNameOn, 0, 0), Ins(ocPopObject), Ins(ocAssign, G0, 0)},
       {},
       {"Value"},
       6},
      {"popping the empty object stack", {Ins(ocPopObject)}, {}, {}, Variant(), {}, "Stack is empty"},
  };
  for (const TNameCase& C : Cases) {
    TCallSite Site;
    // The two objects answer "Value" differently, so the result tells where the name was found: 5
    // comes from the named item "Obj" and 6 from the global item.
    Site.Named->Value = 5;
    Site.GlobalItem->Value = 6;
    TAsm A = Main(C.Body, C.Consts);
    TProgramImage Image = A.Image();
    // TAsm carries no names, so they are added to the image after it is built and before the
    // machine loads it.
    Image.Names = C.Names;
    TBinProg P(Image, &Site);
    if (C.Error) {
      try {
        P.RunProgram();
        ADD_FAILURE() << C.Name;
      } catch (const Exception& E) {
        EXPECT_EQ(E.Message, C.Error) << C.Name;
      }
      // The stack and error-log checks below describe runs that end normally, so a case with an
      // unhandled error leaves the loop body here.
      continue;
    }
    P.RunProgram();
    EXPECT_TRUE(VariantsEqual(P.Global(0), C.G0)) << C.Name << ": " << P.Global(0).AsString().c_str();
    EXPECT_EQ(Site.Errors, C.Errors) << C.Name;
    EXPECT_EQ(P.GetStackCount(), 1) << C.Name;
  }
  // The handler's calls, the written element and a stop asked by the error handling.
  TCallSite Site;
  TAsm A = Main({Ins(ocCallName, 0, 2), Words(0, 0, 1), Ins(ocPopObject), Ins(ocGetName, 0, 1), Ins(ocPopObject),
                 Ins(ocLoadInteger, G0, 1)});
  // Instruction 1 calls Beep with two arguments and has its words at 2; the unknown name at 4 then
  // meets a site that stops the run. The load at 6 is not reached, so G0 stays Empty.
  TProgramImage Image = A.Image();
  Image.Names = {"Beep", "Nope"};
  Site.StopOnError = true;
  TBinProg P(Image, &Site);
  P.RunProgram();
  EXPECT_EQ(Site.BeepCounts, std::vector<Integer>{2});
  EXPECT_EQ(P.Global(0).Type(), varEmpty) << "the error handling stopped the run";
  EXPECT_EQ(P.ErrorIP, 4) << "the call that failed";

  // Obj[2] := 9 writes the default indexed property with the index and the value.
  TCallSite Writes;
  TAsm W = Main({Ins(ocGetName, 0, 0), Ins(ocPopObject), Ins(ocLoadInteger, 1, 2), Ins(ocLoadInteger, G0, 9),
                 Ins(ocIndexWrite, 1, 0), Data(G0)});
  // Slot 1 holds the index 2 and G0 the value 9. The object in slot 0 is no array, so the machine
  // turns the element write into a write of the object's default property.
  TProgramImage WImage = W.Image();
  WImage.Names = {"Obj"};
  TBinProg Q(WImage, &Writes);
  Q.RunProgram();
  ASSERT_EQ(Writes.Named->Written.size(), 1u);
  EXPECT_EQ(Writes.Named->Written[0].first, 2);
  EXPECT_EQ(Writes.Named->Written[0].second.AsInteger(), 9);
}

TEST(BinProg, NativeAndOutsideLibraryCalls) {
  TCallSite Site;
  // s0 := 21; s1 := Twice(s0)
  TAsm A = Main({Ins(ocLoadInteger, 0, 21), Ins(ocCallNative, 1, 0), Words(1, 0), Ins(ocAssign, G0, 1)});
  // The words after ocCallNative hold the argument count and then the slots of the arguments; its
  // own operands are the result slot and the name's index.
  TProgramImage Image = A.Image();
  Image.Names = {"Twice"};
  TBinProg P(Image, &Site);
  P.RunProgram();
  EXPECT_EQ(P.Global(0).AsDouble(), 42.0);

  // Native names are resolved when the machine is created, so an unknown one is refused before any
  // instruction runs. Names used by ocCallName are looked up at run time instead.
  Image.Names = {"Missing"};
  EXPECT_THROW(TBinProg(Image, &Site), EProgramImageError) << "a native routine the process does not have";

  // Static, so the hook below can reach them without capturing anything. They keep their contents
  // between runs of the test, which is why Seen is cleared first.
  static std::vector<Variant> Seen;
  static Variant SeenRoutine;
  Seen.clear();
  SetExternalCallHook([](const Variant& Routine, Integer Count, Variant* Args) {
    SeenRoutine = Routine;
    Seen.assign(Args, Args + Count);
    return true;
  });
  // G1 holds the routine; call it with s0 = 1, s1 = "x"
  TAsm E = Main({Ins(ocLoadConst, G1, 0), Ins(ocLoadInteger, 0, 1), Ins(ocLoadConst, 1, 1), Ins(ocCallExternal, G1, 2),
                 Words(0, 1)},
                {"routine", "x"});
  TBinProg X(E.Image());
  X.RunProgram();
  // The hook is not tied to one machine, so it is removed before the checks; otherwise later tests
  // would still reach this lambda.
  SetExternalCallHook(nullptr);
  EXPECT_EQ(SeenRoutine.AsString(), "routine");
  ASSERT_EQ(Seen.size(), 2u);
  // The hook gets the arguments in reverse. Slot 0 with 1 and slot 1 with "x" were passed in that
  // order and arrive as "x", 1.
  EXPECT_EQ(Seen[0].AsString(), "x") << "the last argument first";
  EXPECT_EQ(Seen[1].AsInteger(), 1);
}

TEST(BinProg, MultiIndexArraysAndRunnerOperations) {
  // For ocNewArrayDims the words hold a low and a high bound for each dimension: 0, 2, 1, 3. The
  // indexed operations give the number of indexes and the array, then words with the index slots
  // and, for a write, the value's slot. A read puts the element in the first index slot, so slot 0
  // changes from 2 to 7 and has to be loaded again before the next use.
  TCallSite Site;
  // G0 := array[0..2, 1..3]; s0 := 2; s1 := 3; G0[s0, s1] := 7; G1 := G0[s0, s1] (into s0)
  TAsm A = Main({Ins(ocNewArrayDims, G0, 2), Words(0, 2, 1), Words(3), Ins(ocLoadInteger, 0, 2),
                 Ins(ocLoadInteger, 1, 3), Ins(ocLoadInteger, G2, 7), Ins(ocMultiIndexWrite, 2, G0), Words(0, 1, G2),
                 Ins(ocMultiIndexRead, 2, G0), Words(0, 1), Ins(ocAssign, G1, 0),
                 // G2 := "hello"; s0 := 2; s0 := G2[s0, s1] (a text takes the first index)
                 Ins(ocLoadConst, G2, 0), Ins(ocLoadInteger, 0, 2), Ins(ocMultiIndexRead, 2, G2), Words(0, 1),
                 Ins(ocAssign, G3, 0),
                 // the runner's operations
                 Ins(ocLoadConst, 0, 1), Ins(ocEvaluate, 0), Ins(ocAssign, G2, 0), Ins(ocLoadConst, 0, 2),
                 Ins(ocUseUnit, 0), Ins(ocReleaseUnit, 0), Ins(ocWrite, 0), Ins(ocWriteLn, 0)},
                {"hello", "1 + 1", "Unit2"});
  // The body stores the character read from "hello" in G3, which lies outside the default three
  // globals.
  A.Globals = 4;
  TBinProg P(A.Image(), &Site);
  P.RunProgram();
  EXPECT_EQ(VarArrayGet(P.Global(0), {2, 3}).AsInteger(), 7);
  // Dimensions count from 1 here, so this asks for the low bound of the range 1 to 3 and shows
  // that it was kept and not moved to 0.
  EXPECT_EQ(VarArrayLowBound(P.Global(0), 2), 1);
  EXPECT_EQ(P.Global(1).AsInteger(), 7);
  // Of the two indexes only the first counts for a text, so position 2 gives "e".
  EXPECT_EQ(P.Global(3).AsString(), "e");
  EXPECT_EQ(P.Global(2).AsInteger(), 42);
  EXPECT_EQ(Site.Events,
            (std::vector<AnsiString>{"eval 1 + 1", "use Unit2", "release Unit2", "write Unit2", "writeln Unit2"}));

  // An array the machine refuses to make is reported at its instruction.
  TAsm Big = Main({Ins(ocNewArrayDims, G0, 2), Words(0, 100000, 0), Words(100000)});
  // Instruction 0 is the Enter added by Main, so 1 is the array creation. Both dimensions run from
  // 0 to 100000, about ten thousand million elements. Line and column are set by hand because
  // assembled code has no source.
  Big.Code[1].Line = 7;
  Big.Code[1].Column = 3;
  TBinProg Q(Big.Image());
  try {
    Q.RunProgram();
    ADD_FAILURE() << "no error";
  } catch (const ECompilerError& E) {
    EXPECT_EQ(E.Message, CompileErrorText("Error creating variant or safe array", 3, 7));
  }
}

TEST(BinProg, ReferencesNeverOutliveTheirVariables) {
  // A reference may point only at something that lives at least as long as its holder. Slot 1 may
  // refer to slot 0, which lies below it, but not the other way round, and a global may not refer
  // to a frame slot that goes with its frame. Referring to itself would give a chain without an
  // end.
  struct {
    const char* Name;
    std::vector<TProgItem> Body;
    const char* Error;
  } Cases[] = {
      // s1 := @s0 is fine; a copy of s1 is a value, not a reference
      {"a copy of a reference is the value",
       {Ins(ocLoadInteger, 0, 3), Ins(ocMakeRef, 1, 0), Ins(ocAssign, G0, 1), Ins(ocPush, 1), Ins(ocPop, G1)},
       nullptr},
      {"a global may not refer to a frame slot", {Ins(ocMakeRef, G0, 0)}, "Invalid variable reference"},
      {"a slot may not refer to a slot above it", {Ins(ocMakeRef, 0, 1)}, "Invalid variable reference"},
      {"a variable may not refer to itself", {Ins(ocMakeRef, G0, G0)}, "Invalid variable reference"},
  };
  for (const auto& C : Cases) {
    TBinProg P(Main(C.Body).Image());
    if (!C.Error) {
      P.RunProgram();
      // Assigning and pushing a reference both take the value behind it, so the globals end up
      // with the Integer 3. Global 1 was filled through the stack, by a push and a pop.
      EXPECT_EQ(P.Global(0).Type(), varInteger) << C.Name;
      EXPECT_EQ(P.Global(1).Type(), varInteger) << C.Name;
      continue;
    }
    try {
      P.RunProgram();
      ADD_FAILURE() << C.Name;
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message, C.Error) << C.Name;
    }
  }
}

}  // namespace
}  // namespace qw
namespace qw {
namespace {

TEST(BinProg, CallRoutineFromOutsideFillsDefaultsAndWritesBackVarParameters) {
  // R0(a, var b, c = 100): Result := a + c; b := b + 1
  TAsm A;
  // With three parameters a is at -3, b at -2 and c at -1, and the result slot lies below them at
  // -4. b is a var parameter, so its slot holds a reference, and RefParamBase + 2 increments the
  // variable behind it instead of the slot.
  A.Code = {Ins(ocJump, 6),
            Ins(ocEnter, 0, 0),
            Ins(ocAssign, -4, -3),
            Ins(ocAdd, -4, -1),
            Ins(ocIncrement, RefParamBase + 2),
            Ins(ocReturn),
            Ins(ocEnter, 0, -1),
            Ins(ocHalt)};
  A.Consts = {100};
  TFakeSite Site;
  TIdentListItem* R = Site.AddRoutine(3, ikFunction);
  R->Parameters[1].Mode = pmVar;
  // The entry is an index into the constants, not a value, and defaults belong to the last
  // parameters: c takes constant 0, which is 100.
  R->Defaults = {0};
  TBinProg P(A.Image(), &Site);
  Variant X = 10;
  for (bool ByReference : {false, true}) {
    // Counted from the end of the parameters given, element 0 is b and element 1 is a. In the
    // first round b is a plain value and the changed 11 is written back into the array; in the
    // second it refers to X, which must then change.
    Variant Args[] = {ByReference ? VarByRef(X) : Variant(10), Variant(1)};  // the last argument first
    Variant Result;
    // The first argument is the routine's entry, instruction 1, so the jump at 0 and the main
    // block are not run. The result is 1 + 100.
    P.CallRoutine(1, Args, R, &Result);
    EXPECT_EQ(Result.AsInteger(), 101) << "the missing last parameter takes its default";
    EXPECT_EQ(DerefVariant(Args[0]).AsInteger(), 11) << "the var parameter is written back";
    // A call from outside has to leave the machine as it was when idle, or the second round would
    // start on a stack that had grown.
    EXPECT_EQ(P.GetStackCount(), 1);
    EXPECT_EQ(P.IP, -1);
  }
  EXPECT_EQ(X.AsInteger(), 11) << "through the by-reference argument";
}

// A program whose call by name "Hook" runs two routines of the same program while it runs: R0
// (G1 := G1 + 1) and R1 (raises "inner", which the hook catches). The outer run then raises
// "after" in the protected block that was open around the call: its handler must still be there.
TEST(BinProg, CallRoutineWhileTheProgramRuns) {
  TAsm A;
  // The indexes matter to the hook: R0 starts at 1 and R1 at 4. The main block starts at 7, opens
  // its protected block at 10 with the handler at 17, and calls the hook at 11. The raise at 14
  // happens only after the hook has returned.
  A.Code = {Ins(ocJump, 7),
            Ins(ocEnter, 0, 0),
            Ins(ocIncrement, G1),
            Ins(ocReturn),
            Ins(ocEnter, 0, 1),
            Ins(ocLoadConst, G3, 1),
            Ins(ocRaise, G3),
            Ins(ocEnter, 1, -1),
            Ins(ocLoadConst, G0, 0),
            Ins(ocLoadInteger, G1, 0),
            Ins(ocTry, 17, 1),
            Ins(ocCallName, 0, 0),
            Words(0),
            Ins(ocPopObject),
            Ins(ocRaise, G0),
            Ins(ocLeaveTry),
            Ins(ocLeaveJump, 18),
            Ins(ocLoadInteger, G2, 1),
            Ins(ocHalt)};
  A.Consts = {"after", "inner"};
  A.Globals = 4;
  struct THookSite : TFakeSite {
    TGlobalNameRecord Hook;
    // Filled in after the machine is built, since the machine's constructor already needs the
    // site. The hook uses it, so it must be set before the run starts.
    TBinProg* Program = nullptr;
    AnsiString Caught;
    Integer StackDuring = 0;
    const TGlobalNameRecord* FindGlobalName(std::string_view Name) override {
      return SameText(Name, "Hook") ? &Hook : nullptr;
    }
  } Site;
  Site.AddRoutines({0, 0});
  Site.Hook.HandlerData = &Site;
  Site.Hook.Handler = [](void* Data, Integer, Variant*) {
    auto& S = *static_cast<THookSite*>(Data);
    S.StackDuring = S.Program->GetStackCount();
    S.Program->CallRoutine(1, {}, S.Idents.Items(0), nullptr);
    // The protected block of the outer run is open at this point. The error of the nested call
    // must not go to that handler but leave CallRoutine as an exception, which the hook catches
    // itself.
    try {
      S.Program->CallRoutine(4, {}, S.Idents.Items(1), nullptr);
    } catch (const Exception& E) {
      S.Caught = E.Message;
    }
    EXPECT_EQ(S.Program->GetStackCount(), S.StackDuring) << "the nested calls leave the stack as they found it";
  };
  TProgramImage Image = A.Image();
  Image.Names = {"Hook"};
  TBinProg P(Image, &Site);
  Site.Program = &P;
  P.RunProgram();
  EXPECT_EQ(P.Global(1).AsInteger(), 1);
  EXPECT_EQ(Site.Caught, "inner");
  EXPECT_EQ(P.Global(2).AsInteger(), 1) << "the outer handler caught the later raise";
  // The later raise replaces "inner", the message of the nested call.
  EXPECT_EQ(P.ErrorMessage, "after");
  EXPECT_EQ(P.ErrorIP, -1);
  EXPECT_EQ(P.GetStackCount(), 1);
}

// A runner with a debugger. The machine asks for it on creation and then starts with DebugMode on;
// the test still has to give the debugger its machine before running.
class TDebugSite : public TFakeSite {
public:
  TTestDebugger Debugger;
  TScriptDebugger* GetDebugger() override { return &Debugger; }
};

// Gives an instruction a source line. The debugger works by lines, so code without them would
// offer it nothing to pause on.
TProgItem At(TProgItem I, Integer Line) {
  I.Line = Line;
  return I;
}

struct TPauseCase {
  const char* Name;
  std::set<Integer> Breakpoints;
  std::vector<const char*> Actions;
  // The lines of the pauses in the order they happen, whether caused by a breakpoint or by a step.
  std::vector<Integer> Pauses;
  Integer StepReturns = 0;
  // The values of an undisturbed run: two calls add 2 each to G1, and G0 counts the two calls. G1
  // is not set by the program, so it counts up from Empty.
  Integer G0 = 2, G1 = 4;  // what the run leaves
};

TEST(BinProg, DebuggerPauseSequences) {
  // R0 (lines 10 to 13) adds 2 to G1; the main block (lines 20 to 26) calls it twice and counts
  // the calls in G0.
  TAsm A;
  A.Code = {At(Ins(ocJump, 5), 1),
            At(Ins(ocEnter, 0, 0), 10),
            At(Ins(ocIncrement, G1), 11),
            At(Ins(ocIncrement, G1), 12),
            At(Ins(ocReturn), 13),
            At(Ins(ocEnter, 0, -1), 20),
            At(Ins(ocLoadInteger, G0, 0), 21),
            At(Ins(ocCall, 1), 22),
            At(Ins(ocIncrement, G0), 23),
            At(Ins(ocCall, 1), 24),
            At(Ins(ocIncrement, G0), 25),
            At(Ins(ocHalt), 26)};
  const TPauseCase Cases[] = {
      {"a breakpoint", {21}, {}, {21}},
      {"a breakpoint in a routine called twice", {11}, {}, {11, 11}},
      {"breakpoints on consecutive lines", {21, 22}, {}, {21, 22}},
      {"step into a call pauses on the routine's first line, not its entry",
       {21},
       {"into", "into", "into", "into", "into"},
       {21, 22, 11, 12, 13, 23}},
      {"step over a call pauses on the caller's next line", {22}, {"over"}, {22, 23}, 1},
      {"step over the last line of a routine pauses in the caller", {12}, {"over", "over"}, {12, 13, 23, 12}, 1},
      {"ending the run in a pause skips the instruction", {23}, {"end"}, {23}, 0, 0, 2},
      {"a routine called while paused", {23}, {"call"}, {23}, 0, 2, 6},
  };
  for (const TPauseCase& C : Cases) {
    TDebugSite Site;
    Site.AddRoutine(0);
    TBinProg P(A.Image(), &Site);
    Site.Debugger.Program = &P;
    Site.Debugger.Routine = Site.Idents.Items(0);
    // The debugger calls the routine through this entry when the action is "call". Instruction 1
    // is the Enter of R0.
    Site.Debugger.Routine->Value = 1;  // its entry
    Site.Debugger.Breakpoints = C.Breakpoints;
    Site.Debugger.Actions = C.Actions;
    EXPECT_TRUE(P.DebugMode) << "on from creation when the runner has a debugger";
    P.RunProgram();
    EXPECT_EQ(Site.Debugger.Pauses, C.Pauses) << C.Name;
    EXPECT_EQ(Site.Debugger.StepReturns, C.StepReturns) << C.Name;
    // Lines below 20 belong to R0, so a first pause there must show R0 as entered. In the main
    // block no routine is open and the list is empty.
    const std::vector<AnsiString> Names = C.Pauses[0] < 20 ? std::vector<AnsiString>{"R0"} : std::vector<AnsiString>{};
    EXPECT_EQ(Site.Debugger.NamesAtFirstPause, Names) << C.Name << ": the routines entered";
    EXPECT_EQ(P.Global(0).AsInteger(), C.G0) << C.Name;
    EXPECT_EQ(P.Global(1).AsInteger(), C.G1) << C.Name;
  }

  // A loop: the body on line 3 and the test on line 4 pause at every round; with the whole loop
  // on line 3 the breakpoint pauses once, on arrival.
  for (bool OneLine : {false, true}) {
    TAsm L;
    L.Code = {At(Ins(ocEnter, 0, -1), 1),          At(Ins(ocLoadInteger, G0, 0), 2),
              At(Ins(ocIncrement, G0), 3),         At(Ins(ocSkipGreaterEqualImm, G0, 3), OneLine ? 3 : 4),
              At(Ins(ocJump, 2), OneLine ? 3 : 4), At(Ins(ocHalt), 5)};
    TDebugSite Site;
    TBinProg P(L.Image(), &Site);
    Site.Debugger.Program = &P;
    Site.Debugger.Breakpoints = {3};
    P.RunProgram();
    const std::vector<Integer> Expected = OneLine ? std::vector<Integer>{3} : std::vector<Integer>{3, 3, 3};
    EXPECT_EQ(Site.Debugger.Pauses, Expected);
  }
}

}  // namespace
}  // namespace qw
namespace qw {
namespace {

// A program that touches most operations: a routine call, a two-dimensional array, a named item,
// a with object, a reference passed to a call by name, a native and an outside-library call, the
// runner's operations and `between`, all inside a protected block.
TAsm FuzzSeed() {
  // The seed has to run to its end before it is damaged, or mutations would only reach the first
  // instructions. R0 adds constant 1 to its argument, so the call with 5 leaves 6 in G1. G0 is 0
  // at the start, 1 after the whole protected block and 2 when the handler at 45 ran.
  TAsm A;
  A.Code = {Ins(ocJump, 6),
            Ins(ocEnter, 1, 0),
            Ins(ocAssign, 0, -1),
            Ins(ocConstSource + ocAdd, 0, 1),
            Ins(ocAssign, -2, 0),
            Ins(ocReturn),
            Ins(ocEnter, 3, -1),
            Ins(ocLoadInteger, G0, 0),
            Ins(ocTry, 45, 1),
            Ins(ocPushEmpty),
            Ins(ocPushConst, 2),
            Ins(ocCall, 1),
            Ins(ocPop, G1),
            Ins(ocNewArrayDims, G2, 2),
            Words(0, 2, 1),
            Words(3),
            Ins(ocLoadInteger, 0, 2),
            Ins(ocLoadInteger, 1, 3),
            Ins(ocMultiIndexWrite, 2, G2),
            Words(0, 1, G1),
            Ins(ocMultiIndexRead, 2, G2),
            Words(0, 1),
            Ins(ocGetName, 1, 0),
            Ins(ocPopObject),
            Ins(ocPushWith, 1),
            Ins(ocGetName, 2, 1),
            Ins(ocPopObject),
            Ins(ocPopWith),
            Ins(ocLoadInteger, 2, 3),
            Ins(ocMakeRef, 3, 2),
            Ins(ocCallName, 1, 1),
            Words(2, 3),
            Ins(ocPopObject),
            Ins(ocCallNative, 1, 3),
            Words(1, 2),
            Ins(ocCallExternal, G0, 1),
            Words(2),
            Ins(ocLoadConst, 0, 2),
            Ins(ocWriteLn, 0),
            Ins(ocEvaluate, 0),
            Ins(ocBetween, 2, 1),
            Data(G0),
            Ins(ocLoadInteger, G0, 1),
            Ins(ocLeaveTry),
            Ins(ocLeaveJump, 46),
            Ins(ocLoadInteger, G0, 2),
            Ins(ocHalt)};
  A.Consts = {0, 1, 5};  // no text: a damaged loop could double it until memory runs out
  return A;
}

TProgramImage FuzzImage() {
  TProgramImage Image = FuzzSeed().Image();
  // The order matters: the instructions name these by index, with 0 for the object, 1 for its
  // property, 2 for the method called by name and 3 for the native routine.
  Image.Names = {"Obj", "Value", "Bump", "Twice"};
  return Image;
}

class TFuzzSite : public TCallSite {
public:
  TTestDebugger Debugger;
  bool WithDebugger = true;
  TFuzzSite() {
    // Matches the routine at instruction 1 of the seed: one value parameter and a result slot
    // under it.
    AddRoutine(1, ikFunction);
    // Damaged jumps can make an endless loop. The debugger sees the instructions as they run and
    // ends a run that uses up this number, after which IsTerminated is true.
    Debugger.Budget = 2000;
  }
  TScriptDebugger* GetDebugger() override { return WithDebugger ? &Debugger : nullptr; }
};

// Runs an image under an instruction budget; one that ends within it and without an error runs
// again in the loop without hooks (under the debugger an error is reported before any handler of
// the script sees it, so only then do the two runs take the same path). Errors of the machine's
// own family are fine; anything else fails the test.
void RunDamaged(const TProgramImage& Image) {
  TFuzzSite Site;
  // Created outside the try block, so an image that is refused leaves through the caller, which
  // treats it as an accepted outcome. Only errors during the run are caught here.
  TBinProg P(Image, &Site);
  Site.Debugger.Program = &P;
  try {
    P.RunProgram();
  } catch (const Exception&) {
    return;
  }
  // A run cut off by the budget must not be repeated: the loop without hooks has no budget and
  // might not end.
  if (Site.Debugger.IsTerminated()) return;
  // A second site starts with fresh objects and logs, so the first run's changes to them cannot
  // lead the repeat onto another path.
  TFuzzSite Plain;
  Plain.WithDebugger = false;
  TBinProg Q(Image, &Plain);
  Q.RunProgram();
}

TEST(BinProg, DamagedImagesAreRefusedOrRunSafely) {
  // Stands in for outside libraries, so a damaged ocCallExternal reports success without leaving
  // the process.
  SetExternalCallHook([](const Variant&, Integer, Variant*) { return true; });
  // Each machine reserves its frames for the whole stack; a small stack keeps thousands of them
  // cheap where the allocator fills what it hands out (sanitizer builds).
  const Int64 StackLimit = SetScriptStackLimit(Int64(1) << 20);
  {
    // Runs the undamaged seed first. If it failed, the rounds below would exercise little more
    // than the error paths.
    TFuzzSite Site;
    Site.WithDebugger = false;
    TBinProg P(FuzzImage(), &Site);
    P.RunProgram();
    EXPECT_EQ(P.Global(0).AsInteger(), 1) << "the seed runs to its end";
    EXPECT_EQ(P.Global(1).AsInteger(), 6);
    EXPECT_EQ(Site.Errors, std::vector<AnsiString>{});
  }
  // Damaged bytes of the saved image.
  test::TMutator Mutator(WriteProgramImage(FuzzImage()));
  // Reading and running are one step: damaged bytes may be refused by ReadProgramImage, by the
  // machine's checks on creation, or during the run.
  test::FuzzReader(Mutator, 1500, [](const std::string& Input) { RunDamaged(ReadProgramImage(Input)); });

  // Damaged instructions: fields replaced by boundary values, other opcodes and operands.
  std::mt19937 Gen(20261214);
  // Values around the edges of this seed. 45 is the handler, 46 the last instruction and 47 one
  // past the end. GlobalBase + 2 is the last global and GlobalBase + 3 the first outside. The
  // extremes of Integer catch index arithmetic that overflows.
  const Integer Boundaries[] = {-1,
                                0,
                                1,
                                2,
                                3,
                                45,
                                46,
                                47,
                                -3,
                                -1000,
                                GlobalBase,
                                GlobalBase + 2,
                                GlobalBase + 3,
                                RefParamBase,
                                RefParamBase + 1,
                                RefParamBase + 3,
                                std::numeric_limits<Integer>::min(),
                                std::numeric_limits<Integer>::max(),
                                1 << 24,
                                100000};
  const TProgramImage Seed = FuzzImage();
  for (int Round = 0; Round < 3000; ++Round) {
    TProgramImage Image = Seed;
    // One to three fields change in a round, so most of the program stays intact and can run on to
    // the damaged place.
    for (int N = std::uniform_int_distribution<int>(1, 3)(Gen); N > 0; --N) {
      TProgItem& I = Image.Code[std::uniform_int_distribution<size_t>(0, Image.Code.size() - 1)(Gen)];
      // One time in three a small number from -8 to 50, which covers slots near the frame and all
      // instruction indexes; otherwise one of the boundary values.
      Integer Value = std::uniform_int_distribution<int>(0, 2)(Gen) == 0
                          ? std::uniform_int_distribution<Integer>(-8, 50)(Gen)
                          : Boundaries[std::uniform_int_distribution<size_t>(0, std::size(Boundaries) - 1)(Gen)];
      // The first operand, the second operand and the opcode are equally likely. For the opcode
      // Value is not used: one time in four it comes from the fixed list, otherwise from 0 to
      // ocLastPlain.
      switch (std::uniform_int_distribution<int>(0, 2)(Gen)) {
        case 0: I.A = Value; break;
        case 1: I.B = Value; break;
        default: {
          static const Integer Extra[] = {1021, 1022, 1025, 1026, 2001, 2007, 2016, 2026};
          I.Op = std::uniform_int_distribution<int>(0, 3)(Gen) == 0
                     ? Extra[std::uniform_int_distribution<size_t>(0, std::size(Extra) - 1)(Gen)]
                     : std::uniform_int_distribution<Integer>(0, ocLastPlain)(Gen);
        }
      }
    }
    // An Exception of the machine's own family is an accepted way to refuse or end a damaged
    // program. Another standard exception, such as a failed allocation, fails the test and prints
    // the instructions, since the round's image exists nowhere else.
    try {
      RunDamaged(Image);
    } catch (const Exception&) {
    } catch (const std::exception& E) {
      ADD_FAILURE() << "round " << Round << ": " << typeid(E).name() << " " << E.what() << "\n"
                    << Disassemble(Image.Code);
      break;
    }
  }
  // Both settings outlast this test, so the stack limit that was in force and the empty hook are
  // put back for the tests that follow.
  SetScriptStackLimit(StackLimit);
  SetExternalCallHook(nullptr);
}

}  // namespace
}  // namespace qw
namespace qw {
namespace {

TEST(BinProg, TheInitializationBlockRunsOnceBeforeTheFirstEntry) {
  // 0 main: G1 := G1 + 1 (counts the runs); 3 R0: G2 := G0[0]; 7 initialization: G0 := array
  // with G0[0] = 5, G1 := 0
  TAsm A;
  // The initialization starts at 7 and uses the globals carefully. G1 := 0 serves both as the
  // index for writing element 0 and as the start of the run counter. G2 carries the 5 into the
  // array and is then set back to 0, so a 5 seen in G2 later can only come from R0 reading the
  // array.
  A.Code = {Ins(ocEnter, 0, -1),
            Ins(ocIncrement, G1),
            Ins(ocHalt),
            Ins(ocEnter, 0, 0),
            Ins(ocLoadInteger, G2, 0),
            Ins(ocIndexRead, G2, G0),
            Ins(ocReturn),
            Ins(ocEnter, 0, -1),
            Ins(ocNewArray, G0, 1),
            Ins(ocLoadInteger, G2, 5),
            Ins(ocLoadInteger, G1, 0),
            Ins(ocIndexWrite, G1, G0),
            Data(G2),
            Ins(ocLoadInteger, G2, 0),
            Ins(ocHalt)};
  TProgramImage Image = A.Image();
  Image.InitBlock = 7;
  TFakeSite Site;
  TIdentListItem* R = Site.AddRoutine(0);
  TBinProg P(Image, &Site);
  // Called before any RunProgram, so the call itself must trigger the initialization; otherwise G0
  // would hold no array to read.
  P.CallRoutine(3, {}, R, nullptr);
  EXPECT_EQ(P.Global(2).AsInteger(), 5) << "the routine sees what the initialization made";
  P.RunProgram();
  P.RunProgram();
  // Each run of the main block adds 1. If the initialization were repeated, it would set G1 back
  // to 0 and two runs would leave 1.
  EXPECT_EQ(P.Global(1).AsInteger(), 2) << "the initialization ran once, before the first call";
  EXPECT_EQ(P.GetStackCount(), 1);
}

}  // namespace
}  // namespace qw
