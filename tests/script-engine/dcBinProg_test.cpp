#include "script-engine/dcBinProg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace qw {
namespace {

constexpr Integer G0 = GlobalBase, G1 = GlobalBase + 1, G2 = GlobalBase + 2;

TProgItem Ins(Integer Op, Integer A = 0, Integer B = 0) { return {A, B, Op}; }

// A hand-assembled program: code, constants and globals. Run() executes it from instruction 0.
struct TAsm {
  std::vector<TProgItem> Code;
  std::vector<Variant> Consts;
  Integer Globals = 3;
  std::vector<Integer> ParamCounts;

  TProgramImage Image() const {
    TProgramImage I;
    I.Code = Code;
    I.Constants = Consts;
    I.GlobalCount = Globals;
    I.InitBlock = -1;
    return I;
  }
};

// The main block of most cases: enter with two locals, the body, halt.
TAsm Main(std::vector<TProgItem> Body, std::vector<Variant> Consts = {}) {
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
    if (ConstSource && C.Op > ocLastConstSourceBase) continue;
    TAsm A = Main({Ins(ocLoadConst, G0, 0), Ins(ocLoadConst, G1, 1),
                   Ins(ConstSource ? ocConstSource + C.Op : C.Op, G0, ConstSource ? 1 : G1)},
                  {C.Left, C.Right});
    TBinProg P(A.Image());
    P.RunProgram();
    const Variant& R = P.Global(0);
    EXPECT_EQ(R.Type(), C.Expected.Type()) << C.Name << (ConstSource ? " (constant)" : "");
    EXPECT_TRUE(VarCompareOp(R, C.Expected, opCmpEQ)) << C.Name << ": " << R.AsString().c_str();
    EXPECT_EQ(P.IP, -1);
    EXPECT_EQ(P.GetStackCount(), 1) << "the frame is left";
  }
}

const Integer MinInt = std::numeric_limits<Integer>::min(), MaxInt = std::numeric_limits<Integer>::max();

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
  TBinProg P(Main({Ins(ocLoadConst, G0, 0), Ins(C.Op, G0)}, {C.Value}).Image());
  P.RunProgram();
  EXPECT_EQ(P.Global(0).Type(), C.Expected.Type()) << C.Name;
  if (C.Expected.Type() == varDouble)
    EXPECT_NEAR(P.Global(0).AsDouble(), C.Expected.AsDouble(), 1e-12) << C.Name;
  else
    EXPECT_TRUE(VarCompareOp(P.Global(0), C.Expected, opCmpEQ)) << C.Name;
}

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
  A.Consts = {Value, Variant(10)};
  A.Code = {Ins(ocEnter, 0, -1), Ins(ocLoadConst, G1, 0), Test,
            Ins(ocJump, 5), Ins(ocJump, 7), Ins(ocLoadInteger, G0, 2),
            Ins(ocJump, 8), Ins(ocLoadInteger, G0, 1), Ins(ocHalt)};
  TBinProg P(A.Image());
  P.RunProgram();
  return P.Global(0).AsInteger();
}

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

TEST(BinProg, CountingLoopWithTheFastPath) {
  // G0 := 0; G1 := 1; loop: skip when G1 > 100000 ... G0 := G0 + G1; inc G1; jump loop
  TBinProg P(Main({Ins(ocLoadInteger, G0, 0), Ins(ocLoadInteger, G1, 1), Ins(ocSkipGreaterImm, G1, 100000),
                   Ins(ocJump, 6), Ins(ocJump, 9), Ins(ocAdd, G0, G1), Ins(ocIncrement, G1), Ins(ocJump, 3)})
                 .Image());
  P.RunProgram();
  EXPECT_EQ(P.Global(0).Type(), varInteger);
  EXPECT_EQ(P.Global(0).AsInteger(), static_cast<Integer>(uint32_t(5000050000LL)));
  EXPECT_EQ(P.Global(1).AsInteger(), 100001);
}

}  // namespace
}  // namespace qw
