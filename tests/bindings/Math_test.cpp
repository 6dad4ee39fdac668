/*
 * Checks the Math unit as scripts see it, from its table of entries and from the answers its
 * routines give. The totals test walks the entries of Math_2007() and looks names up among the
 * registered routines and constants. The other tests pass script text to Eval, for an expression,
 * or to Run, for a body with its own variables, and compare the text that comes back. An expected
 * text that begins with an exclamation mark is the message of an error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptFixture.h"

namespace qw {

namespace {

using namespace bind;

// Registers nothing of its own, so the lookups below count on the unit being registered already.
class Maths : public test::BindingTest {};

}  // namespace

TEST_F(Maths, TheUnitsTotals) {
  const TTotals T = CountEntries(Math_2007());
  EXPECT_EQ(T[size_t(TKind::Routine)], 100u);
  EXPECT_EQ(T[size_t(TKind::Class)], 1u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 29u);
  size_t Adapters = 0;
  for (const TEntry& E : Math_2007().Entries) {
    Adapters += E.MemberKind == mkiRoutineAdapter;
    if (E.Kind == TKind::Routine) EXPECT_TRUE(IsRegisteredRoutine(E.Name)) << E.Name;
  }
  EXPECT_EQ(Adapters, 2u);
  const struct {
    const char* Name;
    TVarType Type;
  } Types[] = {
      {"NegativeValue", varShortInt}, {"ZeroValue", varByte}, {"MinExtended", varDouble}, {"exPrecision", varByte}};
  // Only the variant's type is compared: a constant that keeps its number but comes back in a
  // wider type fails here.
  for (const auto& C : Types) {
    Variant V;
    GetRegisteredConstantValue(C.Name, V);
    EXPECT_EQ(V.Type(), C.Type) << C.Name;
  }
  Variant NaN;
  GetRegisteredConstantValue("NaN", NaN);
  // NaN equals nothing, itself included, so it is recognised by isnan, and its sign bit must be
  // set too.
  EXPECT_TRUE(std::isnan(NaN.AsDouble()) && std::signbit(NaN.AsDouble()));
}

TEST_F(Maths, ScriptsCallTheRoutines) {
  // In the variance row the squared distances from the mean of 5 add up to 32: 32 / 7 is 4.571...,
  // the sample variance, and the root of 32 / 8 is 2, the population deviation. RoundTo takes the
  // half in 2.5 to the even 2. RandomRange(5, 6) leaves out its upper bound, so it gives 5, and
  // with 7 from the one-element array the sum is a fixed 12.
  const struct {
    const char* Expression;
    const char* Result;
  } Cases[] = {
      {"FloatToStr(SimpleRoundTo(2.345))", "2.35"},
      {"FloatToStr(SimpleRoundTo(-2.345, -1))", "-2.3"},
      {"FloatToStr(RoundTo(1234.5, 1)) + ' ' + FloatToStr(RoundTo(2.5, 0))", "1230 2"},
      {"Round(RadToDeg(ArcTan2(1, 1))) + Round(Hypot(3, 4))", "50"},
      {"Ceil(-1.5) * 10 + Floor(-1.5)", "-12"},
      {"FloatToStr(Mean([1, 2, 3, 4])) + ' ' + FloatToStr(Sum([1.5, 2.5]))", "2.5 4"},
      {"FloatToStr(Variance([2, 4, 4, 4, 5, 5, 7, 9])) + ' ' + FloatToStr(PopnStdDev([2, 4, 4, 4, 5, 5, 7, 9]))",
       "4.57142857142857 2"},
      {"FloatToStr(MaxValue([3, -1, 7])) + FloatToStr(MinValue([3, -1, 7]))", "7-1"},
      {"FloatToStr(Poly(2, [1, 0, 3]))", "13"},
      {"Min(3, -4) + Max(3, -4) + EnsureRange(50, 0, 10) + Ord(InRange(5, 1, 5))", "10"},
      {"IfThen(False, 1, 2) + Sign(-7)", "1"},
      {"CompareValue(1, 1.0000000000000002, 0) + 10 * CompareValue(1, 2, 0.5)", "-10"},
      {"IsZero(1E-20, 0) and not IsZero(0.1, 0.01) and SameValue(1, 1.05, 0.1)", "True"},
      {"ArcCos(2)", "!Invalid floating point operation"},
      {"Cotan(0)", "!Floating point division by zero"},
      {"Power(10, 400)", "!Floating point overflow"},
      {"FloatToStr(Log2(1024) + Log10(1000) + LogN(3, 81))", "17"},
      {"FloatToStr(SLNDepreciation(1000, 100, 9)) + ' ' + FloatToStr(SYDDepreciation(1000, 100, 5, 1))", "100 300"},
      {"FloatToStr(DoubleDecliningBalance(1000, 100, 5, 2))", "240"},
      {"FormatFloat('0.00', Payment(0.01, 12, 1000, 0, ptEndOfPeriod))", "-88.85"},
      {"FormatFloat('0.00', FutureValue(0.05, 10, -100, 0, ptEndOfPeriod))", "1257.79"},
      {"FormatFloat('0.00', PresentValue(0.05, 10, -100, 0, ptStartOfPeriod))", "810.78"},
      {"FormatFloat('0.0000', InterestRate(12, -88.85, 1000, 0, ptEndOfPeriod))", "0.0100"},
      {"FormatFloat('0.00', NumberOfPeriods(0.01, -88.85, 1000, 0, ptEndOfPeriod))", "12.00"},
      {"FormatFloat('0.00', InterestPayment(0.01, 1, 12, 1000, 0, ptEndOfPeriod))", "-10.00"},
      {"FormatFloat('0.00', PeriodPayment(0.01, 1, 12, 1000, 0, ptEndOfPeriod))", "-78.85"},
      {"FormatFloat('0.00', NetPresentValue(0.1, [-100, 60, 60], ptStartOfPeriod))", "4.13"},
      {"FormatFloat('0.0000', InternalRateOfReturn(0.1, [-100, 60, 60]))", "0.1307"},
      {"RandomRange(5, 6) + RandomFrom([7])", "12"},
      {"SetRoundMode(rmUp) * 10 + GetRoundMode + GetExceptionMask", "52"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Result) << C.Expression;
}

TEST_F(Maths, VarParametersAndDefaultsByArgumentCount) {
  EXPECT_EQ(Run("var S, C; begin SinCos(0, S, C); Result := FloatToStr(S) + FloatToStr(C) end"), "01");
  EXPECT_EQ(Run("var R, M; begin DivMod(17, 5, R, M); Result := R * 10 + M end"), "32");
  EXPECT_EQ(Run("var M, E; begin Frexp(8, M, E); Result := FloatToStr(M) + ' ' + IntToStr(E) end"), "0.5 4");
  EXPECT_EQ(
      Run("var M, S; begin MeanAndStdDev([1, 3], M, S); Result := FloatToStr(M) + ' ' + FormatFloat('0.000', S) end"),
      "2 1.414");
  // Of the six results three are read: the second moment is 2 / 3, the skew 0, and the kurtosis 2
  // / 3 divided by the square of 2 / 3, which is 1.5.
  EXPECT_EQ(Run("var A, B, C, D, S, K; begin MomentSkewKurtosis([1, 2, 3], A, B, C, D, S, K);"
                " Result := FormatFloat('0.###', B) + ' ' + FloatToStr(S) + ' ' + FloatToStr(K) end"),
            "0.667 0 1.5");
  EXPECT_EQ(Run("var NoData; begin Result := Mean(NoData) end"), "!Invalid argument");
  EXPECT_EQ(Eval("SimpleRoundTo(1.5, 0, 7)"), "");  // a count the routine does not take calls nothing
  // Nothing is assigned to Result, so the empty text shows only that neither call raised an error.
  EXPECT_EQ(Run("begin ClearExceptions; ClearExceptions(False) end"), "");
}

}  // namespace qw
