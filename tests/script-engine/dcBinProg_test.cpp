/*
 * Runs hand-assembled programs on the TBinProg machine and checks the globals, stack and error
 * state they leave behind. Ins and Data build the instructions, Main wraps a body in enter and
 * halt, and TAsm turns code and constants into the image a TBinProg is made from. Programs that
 * call routines also get a TFakeSite, whose identifier table holds the parameter counts.
 * Parameterised suites cover binary operators, unary operators and whole programs; the plain tests
 * cover branches, a loop, element access and images refused on construction. Jump and try targets
 * are absolute instruction indices, so inserting an instruction means renumbering the targets
 * behind it.
 */
#include "script-engine/dcBinProg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "script-engine/dcIdentList.h"
#include "script-engine/dcRuntime.h"

namespace qw {
namespace {

// Operands share one number space: frame slots count up from 0, arguments are negative and globals
// start at GlobalBase, so G0 is the variable that P.Global(0) reads.
constexpr Integer G0 = GlobalBase, G1 = GlobalBase + 1, G2 = GlobalBase + 2;

// The operation comes first in the call, but TProgItem stores it after A and B, so the braces must
// not follow the argument order.
TProgItem Ins(Integer Op, Integer A = 0, Integer B = 0) { return {A, B, Op}; }
// A data-word slot holding one word (words run Op, A, B).
TProgItem Data(Integer Word) { return {0, 0, Word}; }

// A hand-assembled program: code, constants and globals. Run() executes it from instruction 0.
struct TAsm {
  std::vector<TProgItem> Code;
  std::vector<Variant> Consts;
  // Must cover the highest global a program names; G2 needs three.
  Integer Globals = 3;

  TProgramImage Image() const {
    TProgramImage I;
    I.Code = Code;
    I.Constants = Consts;
    I.GlobalCount = Globals;
    I.InitBlock = -1;
    return I;
  }
};

// The runner's side as the tests need it: routines R0, R1, ... in the identifier table (so a
// routine's number is its index), and the calls out of the script recorded.
class TFakeSite : public TBinProgSite {
public:
  // Handed out by address, so the site must outlive a TBinProg that was given it.
  TIdentList Idents;

  TIdentListItem* AddRoutine(Integer Params, Byte Kind = ikProcedure) {
    // The count is taken before the insertion, so the first routine is R0 at index 0. Another kind
    // of identifier added in between would use up an index as well.
    TIdentListItem* R = Idents.AddIdentifier("R" + std::to_string(Idents.Count()), 0);
    R->Kind = Kind;
    // Each parameter is declared by value, even for a program that passes a reference; such a
    // program says so in its code, with ocPushRef and RefParamBase.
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
  TAsm A;
  // This takes index 0, so item K of Body, counted from 0, becomes instruction K + 1, and jump
  // targets inside Body must allow for that. The -1 stands where a routine's enter has its routine
  // number.
  A.Code.push_back(Ins(ocEnter, 2, -1));
  A.Code.insert(A.Code.end(), Body.begin(), Body.end());
  A.Code.push_back(Ins(ocHalt));
  A.Consts = std::move(Consts);
  return A;
}

// One binary operation: Left op Right must give Expected, in type as well as in value.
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
    // Codes above ocLastConstSourceBase get no pass with a constant source.
    if (ConstSource && C.Op > ocLastConstSourceBase) continue;
    // For 2 + 3 the first pass runs G0 := G0 + G1. In the second pass B is 1, the index of Right
    // in the constant table, and G1 is loaded but not read.
    TAsm A = Main({Ins(ocLoadConst, G0, 0), Ins(ocLoadConst, G1, 1),
                   Ins(ConstSource ? ocConstSource + C.Op : C.Op, G0, ConstSource ? 1 : G1)},
                  {C.Left, C.Right});
    TBinProg P(A.Image());
    P.RunProgram();
    const Variant& R = P.Global(0);
    // The type needs its own check because the comparison below treats 2 and 2.0 as equal; a sum
    // that came back as 5.0 instead of 5 would otherwise pass.
    EXPECT_EQ(R.Type(), C.Expected.Type()) << C.Name << (ConstSource ? " (constant)" : "");
    EXPECT_TRUE(VarCompareOp(R, C.Expected, opCmpEQ)) << C.Name << ": " << R.AsString().c_str();
    // A run that reached its halt leaves IP at -1. The stack count then is 1, not 0, even with the
    // main frame gone.
    EXPECT_EQ(P.IP, -1);
    EXPECT_EQ(P.GetStackCount(), 1) << "the frame is left";
  }
}

const Integer MinInt = std::numeric_limits<Integer>::min(), MaxInt = std::numeric_limits<Integer>::max();

// Integer results keep their low 32 bits: 65536 * 65536 is 2 to the power 32 and gives 0. A shift
// count uses its low five bits, so 33 shifts by 1, and shr fills with zeros, so -1 shifted by 28
// leaves the top four bits, 15. Division truncates towards zero: -7 div 2 is -3, which leaves the
// remainder -1. An Empty equals another Empty but not 0, and like ignores case.
INSTANTIATE_TEST_SUITE_P(
    Table, BinProgOperators,
    ::testing::Values(
        TOpCase{"int add", 2, 3, ocAdd, 5}, TOpCase{"int add wraps", MaxInt, 1, ocAdd, MinInt},
        TOpCase{"int sub wraps", MinInt, 1, ocSub, MaxInt}, TOpCase{"int mul wraps", 65536, 65536, ocMul, 0},
        TOpCase{"int div truncates", -7, 2, ocIntDiv, -3}, TOpCase{"int mod sign of dividend", -7, 2, ocMod, -1},
        TOpCase{"min div -1 wraps", MinInt, -1, ocIntDiv, MinInt}, TOpCase{"min mod -1", MinInt, -1, ocMod, 0},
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
        TOpCase{"empty <> 0", Variant(), 0, ocNotEqual, true},
        TOpCase{"like", "Hello", "h*O", ocLike, true}, TOpCase{"not like", "Hello", "h?O", ocLike, false}));

struct TUnaryCase {
  const char* Name;
  Variant Value;
  Integer Op;
  Variant Expected;
};

class BinProgUnary : public ::testing::TestWithParam<TUnaryCase> {};

TEST_P(BinProgUnary, ChangesItsVariable) {
  const TUnaryCase& C = GetParam();
  // The operand is both source and target: G0 gets the value from constant 0 and is then changed
  // in place.
  TBinProg P(Main({Ins(ocLoadConst, G0, 0), Ins(C.Op, G0)}, {C.Value}).Image());
  P.RunProgram();
  EXPECT_EQ(P.Global(0).Type(), C.Expected.Type()) << C.Name;
  // Results of functions such as cos and sqrt may differ in the last digits, so doubles are
  // compared within 1e-12.
  if (C.Expected.Type() == varDouble)
    EXPECT_NEAR(P.Global(0).AsDouble(), C.Expected.AsDouble(), 1e-12) << C.Name;
  else
    EXPECT_TRUE(VarCompareOp(P.Global(0), C.Expected, opCmpEQ)) << C.Name;
}

// Negating the smallest Integer gives the same number back, since 2147483648 does not fit. On an
// Integer, not flips the bits (0 becomes -1); on a Boolean, or on text that reads as one, it gives
// the opposite Boolean. The sqrt of the Integer 9 is expected as a double.
INSTANTIATE_TEST_SUITE_P(
    Table, BinProgUnary,
    ::testing::Values(TUnaryCase{"inc wraps", MaxInt, ocIncrement, MinInt},
                      TUnaryCase{"dec", 0, ocDecrement, -1}, TUnaryCase{"inc double", 1.5, ocIncrement, 2.5},
                      TUnaryCase{"negate wraps", MinInt, ocNegate, MinInt},
                      TUnaryCase{"negate double", 2.5, ocNegate, -2.5},
                      TUnaryCase{"not int", 0, ocNot, -1}, TUnaryCase{"not bool", true, ocNot, false},
                      TUnaryCase{"not boolean text", "False", ocNot, true},
                      TUnaryCase{"sqr", 3, ocSqr, 9}, TUnaryCase{"sqrt", 9, ocSqrt, 3.0},
                      TUnaryCase{"cos", 0, ocCos, 1.0}, TUnaryCase{"ln", 1, ocLn, 0.0}));

// Runs a branch whose outcome is G0 = 1 when the condition took the first path, 2 otherwise.
Integer Branch(TProgItem Test, Variant Value) {
  // 0 enter; 1 G1 := value; 2 test; 3 jump 5; 4 jump 7 (a skip lands here); 5 G0 := 2; 6 jump 8;
  // 7 G0 := 1; 8 halt
  TAsm A;
  // Constant 1 is the 10 that the constant-source tests compare G1 with; constant 0 is the value
  // under test.
  A.Consts = {Value, Variant(10)};
  // A test that skips passes over 3 and lands on 4, which leads to 7 and G0 = 1. One that falls
  // through takes 3 to 5, sets G0 = 2 and must jump over 7 to keep it. Conditional jumps name 4 as
  // their target, so both kinds share the layout.
  A.Code = {Ins(ocEnter, 0, -1), Ins(ocLoadConst, G1, 0), Test,
            Ins(ocJump, 5), Ins(ocJump, 7), Ins(ocLoadInteger, G0, 2),
            Ins(ocJump, 8), Ins(ocLoadInteger, G0, 1), Ins(ocHalt)};
  TBinProg P(A.Image());
  P.RunProgram();
  return P.Global(0).AsInteger();
}

// On Integers ocJumpIfNot jumps when the flipped bits are not zero: 0 gives -1 and 1 gives -2, so
// both jump, while -1 gives 0 and does not. ocJumpIfTrue takes -1 but not 1, and ocJumpIfFalse
// takes 0 but not Empty. The text "9" is compared with 10 as a number; as text it would sort after
// "10" and the skip would be taken. G2 is left unset, so the first case compares two Empty values.
TEST(BinProg, CompareAndSkipFormsAndConditionalJumps) {
  struct {
    TProgItem Test;
    Variant Value;
    Integer Expected;  // 1: skipped (or jumped to 4 -> 7), 2: fell through
  } Cases[] = {
      {Ins(ocSkipLessEqual, G1, G2), Variant(), 1},
      {Ins(ocSkipLessEqualImm, G1, 10), 10, 1},     {Ins(ocSkipLessEqualImm, G1, 10), 11, 2},
      {Ins(ocSkipLessImm, G1, 10), 9.5, 1},         // a loop variable that is no longer an Integer
      {Ins(ocSkipGreaterImm, G1, 10), 10.5, 1},     {Ins(ocSkipGreaterEqualImm, G1, 10), "9", 2},
      {Ins(ocConstSource + ocSkipGreater, G1, 1), 11, 1},
      {Ins(ocConstSource + ocSkipLess, G1, 1), 11, 2},
      {Ins(ocConstSource + ocSkipEqual, G1, 1), 10.0, 1},
      {Ins(ocConstSource + ocSkipNotEqual, G1, 1), 10, 2},
      {Ins(ocJumpIfNot, G1, 4), false, 1},          {Ins(ocJumpIfNot, G1, 4), true, 2},
      {Ins(ocJumpIfNot, G1, 4), 0, 1},              {Ins(ocJumpIfNot, G1, 4), 1, 1},
      {Ins(ocJumpIfNot, G1, 4), -1, 2},             {Ins(ocJumpIfTrue, G1, 4), -1, 1},
      {Ins(ocJumpIfTrue, G1, 4), 1, 2},             {Ins(ocJumpIfFalse, G1, 4), 0, 1},
      {Ins(ocJumpIfFalse, G1, 4), Variant(), 2},
  };
  for (size_t K = 0; K < std::size(Cases); ++K)
    EXPECT_EQ(Branch(Cases[K].Test, Cases[K].Value), Cases[K].Expected) << "case " << K;
}

// With the enter at 0, the loop test is instruction 3. While G1 is at most 100000 it falls to 4,
// which jumps to the add at 6; at 100001 it skips to 5, which jumps to the halt at 9.
TEST(BinProg, CountingLoopWithTheFastPath) {
  // G0 := 0; G1 := 1; loop: skip when G1 > 100000 ... G0 := G0 + G1; inc G1; jump loop
  TBinProg P(Main({Ins(ocLoadInteger, G0, 0), Ins(ocLoadInteger, G1, 1), Ins(ocSkipGreaterImm, G1, 100000),
                   Ins(ocJump, 6), Ins(ocJump, 9), Ins(ocAdd, G0, G1), Ins(ocIncrement, G1), Ins(ocJump, 3)})
                 .Image());
  P.RunProgram();
  EXPECT_EQ(P.Global(0).Type(), varInteger);
  // The sum 1 + ... + 100000 is 5000050000, and the additions wrap on the way, leaving 5000050000
  // - 4294967296 = 705082704. The type check above makes sure that overflow has not turned the
  // total into a double.
  EXPECT_EQ(P.Global(0).AsInteger(), static_cast<Integer>(uint32_t(5000050000LL)));
  EXPECT_EQ(P.Global(1).AsInteger(), 100001);
}


// Programs with calls, frames and protected blocks. G0 and G1 are what the run leaves behind; an
// unhandled error ends the run with its text and the index of the instruction that failed.
struct TRunCase {
  const char* Name;
  // Nothing is wrapped around this code, so its indices are those of the list. A program with
  // routines starts with a jump over them to the enter of its main block.
  std::vector<TProgItem> Code;
  std::vector<Variant> Consts;
  // Entry N is the parameter count of routine N, the number that the routine's ocEnter carries as
  // its second operand.
  std::vector<Integer> ParamCounts;
  // A global the program does not assign is expected as an Empty Variant.
  Variant G0, G1;
  const char* Error = nullptr;
  Integer ErrorIP = -1;
};

// The caller pushes an Empty slot for the result and then the arguments. Inside the routine the
// last argument is slot -1, the one before it -2, and the result lies below the first argument.
// With 40 and 2, slot 0 becomes 40, then 42, and is copied to slot -3; after the return the caller
// pops 42 into G0.
class BinProgRuns : public ::testing::TestWithParam<TRunCase> {};

TEST_P(BinProgRuns, LeaveTheExpectedState) {
  const TRunCase& C = GetParam();
  TAsm A;
  A.Code = C.Code;
  A.Consts = C.Consts;
  // Declared ahead of P so that it is destroyed after it, as P is given its address.
  TFakeSite Site;
  Site.AddRoutines(C.ParamCounts);
  TBinProg P(A.Image(), &Site);
  if (C.Error) {
    try {
      P.RunProgram();
      // This records the failure without leaving the test, so the position and the globals are
      // still checked.
      ADD_FAILURE() << C.Name << ": no error";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message, C.Error) << C.Name;
      EXPECT_EQ(P.ErrorMessage, C.Error) << C.Name;
    }
    EXPECT_EQ(P.ErrorIP, C.ErrorIP) << C.Name;
  } else {
    P.RunProgram();
    EXPECT_EQ(P.IP, -1) << C.Name;
    EXPECT_EQ(P.GetStackCount(), 1) << C.Name << ": every frame is left";
    EXPECT_EQ(P.ErrorIP, -1) << C.Name;
  }
  // The globals are checked after failed runs too, which shows how far a program came before its
  // error.
  for (auto [Index, Expected] : {std::pair{0, &C.G0}, std::pair{1, &C.G1}}) {
    EXPECT_EQ(P.Global(Index).Type(), Expected->Type()) << C.Name << " G" << Index;
    EXPECT_TRUE(VariantsEqual(P.Global(Index), *Expected)) << C.Name << " G" << Index << " = "
                                                           << P.Global(Index).AsString().c_str();
  }
}

// ocTry names the handler's index and then 1 for except or 0 for finally. An error enters a
// finally block at its ocLeaveTry, past the ocClearPending of the normal path, so ocEndFinally can
// pass the error on; an ocReturn or ocLeaveJump held up by the block is completed there too.
// ocRaise with -1 raises the current error again. In the deep recursion the call with n = 0 is the
// one that increments through the reference, so G1 ends at 1 while the result reaches 200000.
INSTANTIATE_TEST_SUITE_P(
    Table, BinProgRuns,
    ::testing::Values(
        TRunCase{"empty main block", {Ins(ocJump, 1), Ins(ocEnter, 0, -1), Ins(ocHalt)}, {}, {}, Variant(), Variant()},
        TRunCase{"function with two value parameters",
                 {Ins(ocJump, 6), Ins(ocEnter, 1, 0), Ins(ocAssign, 0, -2), Ins(ocAdd, 0, -1), Ins(ocAssign, -3, 0),
                  Ins(ocReturn), Ins(ocEnter, 1, -1), Ins(ocPushEmpty), Ins(ocPushConst, 0), Ins(ocPushConst, 1),
                  Ins(ocCall, 1), Ins(ocPop, G0), Ins(ocHalt)},
                 {40, 2}, {2}, 42, Variant()},
        TRunCase{"recursive fib",
                 {Ins(ocJump, 23), Ins(ocEnter, 2, 0), Ins(ocAssign, 0, -1), Ins(ocSkipLessImm, 0, 2), Ins(ocJump, 7),
                  Ins(ocAssign, -2, -1), Ins(ocReturn), Ins(ocPushEmpty), Ins(ocAssign, 1, -1), Ins(ocDecrement, 1),
                  Ins(ocPush, 1), Ins(ocCall, 1), Ins(ocPop, 1), Ins(ocPushEmpty), Ins(ocAssign, 2, -1),
                  Ins(ocDecrement, 2), Ins(ocDecrement, 2), Ins(ocPush, 2), Ins(ocCall, 1), Ins(ocPop, 2),
                  Ins(ocAdd, 1, 2), Ins(ocAssign, -2, 1), Ins(ocReturn), Ins(ocEnter, 0, -1), Ins(ocPushEmpty),
                  Ins(ocPushConst, 0), Ins(ocCall, 1), Ins(ocPop, G0), Ins(ocHalt)},
                 {20}, {1}, 6765, Variant()},
        // count(n) = count(n - 1) + 1 through 200,000 frames; each level also writes the caller's
        // local through a reference parameter, which must stay valid while the stack grows.
        TRunCase{"deep recursion with a reference to the outer frame",
                 {Ins(ocJump, 16), Ins(ocEnter, 1, 0), Ins(ocAssign, 0, -2), Ins(ocSkipGreaterImm, 0, 0),
                  Ins(ocJump, 14), Ins(ocPushEmpty), Ins(ocDecrement, 0), Ins(ocPush, 0), Ins(ocPushRef, RefParamBase + 1),
                  Ins(ocCall, 1), Ins(ocPop, 1), Ins(ocIncrement, 1), Ins(ocAssign, -3, 1), Ins(ocReturn),
                  Ins(ocIncrement, RefParamBase + 1), Ins(ocReturn), Ins(ocEnter, 1, -1), Ins(ocLoadInteger, 0, 0),
                  Ins(ocPushEmpty), Ins(ocPushConst, 0), Ins(ocPushRef, 0), Ins(ocCall, 1), Ins(ocPop, G0),
                  Ins(ocAssign, G1, 0), Ins(ocHalt)},
                 {200000}, {2}, 200000, 1},
        TRunCase{"raise caught by except, handler runs",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadConst, G0, 0), Ins(ocTry, 6, 1), Ins(ocRaise, G0), Ins(ocLeaveTry),
                  Ins(ocLeaveJump, 7), Ins(ocLoadInteger, G1, 1), Ins(ocHalt)},
                 {"boom"}, {}, "boom", 1},
        TRunCase{"exception through finally without handler runs finally then leaves",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadConst, G0, 0), Ins(ocTry, 5, 0), Ins(ocRaise, G0),
                  Ins(ocClearPending), Ins(ocLeaveTry), Ins(ocLoadInteger, G1, 7), Ins(ocEndFinally), Ins(ocHalt)},
                 {"boom"}, {}, "boom", 7, "boom", 3},
        TRunCase{"raise again inside the handler reaches the outer handler",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadConst, G0, 0), Ins(ocTry, 9, 1), Ins(ocTry, 6, 1), Ins(ocRaise, G0),
                  Ins(ocLeaveTry), Ins(ocLoadInteger, G1, 1), Ins(ocRaise, -1), Ins(ocLeaveTry),
                  Ins(ocIncrement, G1), Ins(ocHalt)},
                 {"boom"}, {}, "boom", 2},
        TRunCase{"exit through finally runs it before returning",
                 {Ins(ocJump, 9), Ins(ocEnter, 0, 0), Ins(ocTry, 5, 0), Ins(ocReturn), Ins(ocClearPending),
                  Ins(ocLeaveTry), Ins(ocIncrement, G1), Ins(ocEndFinally), Ins(ocReturn), Ins(ocEnter, 0, -1),
                  Ins(ocLoadInteger, G1, 0), Ins(ocCall, 1), Ins(ocLoadInteger, G0, 1), Ins(ocHalt)},
                 {}, {0}, 1, 1},
        TRunCase{"break through finally runs it and then jumps",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadInteger, G1, 0), Ins(ocTry, 5, 0), Ins(ocLeaveJump, 9),
                  Ins(ocClearPending), Ins(ocLeaveTry), Ins(ocIncrement, G1), Ins(ocEndFinally),
                  Ins(ocLoadInteger, G1, 99), Ins(ocLoadInteger, G0, 1), Ins(ocHalt)},
                 {}, {}, 1, 1},
        TRunCase{"break out of try-except drops the block without running the handler",
                 {Ins(ocEnter, 0, -1), Ins(ocTry, 5, 1), Ins(ocLeaveJump, 6), Ins(ocLeaveTry), Ins(ocLeaveJump, 6),
                  Ins(ocLoadInteger, G1, 99), Ins(ocLoadConst, G0, 0), Ins(ocRaise, G0), Ins(ocHalt)},
                 {"after"}, {}, "after", Variant(), "after", 7},
        TRunCase{"exception unwinds the frames of called routines",
                 {Ins(ocJump, 4), Ins(ocEnter, 1, 0), Ins(ocRaise, G0), Ins(ocReturn), Ins(ocEnter, 0, -1),
                  Ins(ocLoadConst, G0, 0), Ins(ocTry, 11, 1), Ins(ocPushConst, 0), Ins(ocCall, 1), Ins(ocLeaveTry),
                  Ins(ocLeaveJump, 12), Ins(ocLoadInteger, G1, 1), Ins(ocHalt)},
                 {"deep"}, {1}, "deep", 1},
        TRunCase{"an opcode the machine has no operation for",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadInteger, G0, 1), Ins(ocInvalid76), Ins(ocHalt)}, {}, {}, 1, Variant(),
                 "Invalid operation code", 2},
        TRunCase{"pop from the empty stack",
                 {Ins(ocEnter, 0, -1), Ins(ocPop, G0), Ins(ocPop, G0), Ins(ocHalt)}, {}, {}, Variant(), Variant(),
                 "Stack is empty", 2},
        TRunCase{"a frame slot outside the stack",
                 {Ins(ocEnter, 0, -1), Ins(ocLoadInteger, 5, 1), Ins(ocHalt)}, {}, {}, Variant(), Variant(),
                 "Range check error", 1}),
    [](const auto& Info) {
      std::string Name = Info.param.Name;
      // GoogleTest accepts only letters, digits and underscores in these names and wants them
      // unique, so two cases must not differ in punctuation alone.
      for (char& C : Name)
        if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
      return Name;
    });

// ocIndexRead takes the index from its first operand and puts the element in its place: G0 goes
// from 1 to 7. ocIndexWrite leaves the index alone, so G1 is still 2 for the read after it. The
// Data slot behind the write names the frame slot with the value and takes up an instruction index
// of its own.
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

  // Positions in a text count from 1, so 0 and 4 lie outside "abc". Only the first character of
  // Value is stored, so "Zz" gives "Zbc", and an empty Value leaves the text unchanged.
  struct {
    Integer Index;
    const char* Value;
    const char* Read;     // the character read back at Index
    const char* Written;  // the text after the write, or the error
  } Cases[] = {
      {1, "Zz", "Z", "Zbc"}, {3, "q", "q", "abq"}, {2, "", "b", "abc"}, {0, "q", "", "Range check error"},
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
      // In the error cases Written holds the message, so a run that wrongly succeeds fails this
      // comparison.
      EXPECT_EQ(S.Global(0).AsString(), C.Written) << C.Index;
      EXPECT_EQ(S.Global(1).AsString(), C.Read) << C.Index;
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message, C.Written) << C.Index;
      // The enter is 0 and the three loads are 1 to 3, which puts the write at 4 and its data word
      // at 5.
      EXPECT_EQ(S.ErrorIP, 4) << "the write that failed";
    }
  }
}

TEST(BinProg, ErrorsOfTheVariantOperatorsAreHandledLikeAnyOther) {
  // G0 := "abc" * 2 inside try-except: the handler runs with the operator's message kept.
  TBinProg P(Main({Ins(ocLoadConst, G0, 0), Ins(ocTry, 5, 1), Ins(ocConstSource + ocMul, G0, 1), Ins(ocLeaveTry),
                   Ins(ocLeaveJump, 6), Ins(ocLoadInteger, G1, 1)},
                  {"abc", 2})
                 .Image());
  P.RunProgram();
  EXPECT_EQ(P.Global(1).AsInteger(), 1);
  // The message stays readable after a handler has taken the error, while ErrorIP is -1 as after a
  // run without one.
  EXPECT_FALSE(P.ErrorMessage.empty());
  EXPECT_EQ(P.ErrorIP, -1);
}

TEST(BinProg, RefusesAnImageWhoseSkipWouldRunADataWord) {
  // ocBetween at 2 uses the slot at 3 as data. The skip at 1 would pass over 2 and land on 3
  // whenever G0 is less than 1, so the constructor must throw before anything runs.
  TAsm A = Main({Ins(ocSkipLessImm, G0, 1), Ins(ocBetween, G0, G1), Ins(ocNop, G2)});
  EXPECT_THROW(TBinProg P(A.Image()), EProgramImageError);
  // Here the jump at 1 names the data slot at 3 directly.
  A = Main({Ins(ocJump, 3), Ins(ocBetween, G0, G1), Ins(ocNop, G2)});
  EXPECT_THROW(TBinProg P(A.Image()), EProgramImageError) << "a jump into data words";
}

}  // namespace
}  // namespace qw
