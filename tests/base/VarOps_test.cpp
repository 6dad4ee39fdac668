/*
 * Checks arithmetic, logical, shift and comparison operations on Variants, chiefly which type the
 * result takes when the operands differ. Most tests walk a table of operands and expected results.
 * Results are shown with their type, so a correct number in the wrong type fails, and exceptions
 * become text that fits the same column. Named functions such as VarBinaryOp and the overloaded
 * C++ operators are both covered. Null comparison depends on two rule variables shared by the
 * whole program, which one test changes.
 */
#include <gtest/gtest.h>

#include "VarTesting.h"

#include <cmath>
#include <functional>

#include "base/Com.h"
#include "base/Exceptions.h"
#include "base/VarArray.h"
#include "base/Variant.h"

namespace qw {
namespace {

using namespace testing;

// The fraction is the time of day, so .5 is noon. Date2 lies 1.5 days later, the Double expected
// when the two are subtracted.
const Variant Date1 = VarFromDateTime(45000.5);  // 2023-03-15 12:00
const Variant Date2 = VarFromDateTime(45002.0);

// Operands are brought to a common type first, and the result widens rather than wraps. Byte 200 +
// 100 gives Integer 300, MaxInt + 1 moves to Int64, and an Int64 sum that overflows becomes a
// Double. Currency has no wider type to go to, so its overflow is an error. Null is decided before
// conversion, which is why Null + "x" is Null and not a cast error.
TEST(VarOps, BinaryOperatorsPromoteAsTheClassLibraryDoes) {
  struct Case {
    const char* Why;
    // Text follows its partner and the operator: "12" + "5" joins to "125", "12" - "5" has only a
    // numeric meaning and gives 7, and "12" + 5 is the Double 17. Empty acts as 0 beside numbers
    // and as empty text beside strings.
    Variant A;
    // Integer division rounds real operands before dividing: 7.6 div 2 is 8 div 2 = 4, where
    // dividing first would give 3.8. Zero divisors raise three different classes: EZeroDivide for
    // 1 / 0, EInvalidOp for 0.0 / 0, and EDivByZero for div and mod.
    TVarOp Op;
    Variant B;
    const char* Expected;  // "Type text" or "Class: message"
  } Cases[] = {
      {"integers stay Integer", 2, opAdd, 3, "Integer 5"},
      {"overflow widens to Int64", MaxInt, opAdd, 1, "Int64 2147483648"},
      {"overflow widens to Int64", -MaxInt - 1, opSubtract, 1, "Int64 -2147483649"},
      {"overflow widens to Int64", MaxInt, opMultiply, 4, "Int64 8589934588"},
      {"Int64 overflow becomes Double", MaxInt64, opAdd, Int64(1), "Double 9.22337203685478E18"},
      {"Int64 overflow becomes Double", MaxInt64, opMultiply, 2, "Double 1.84467440737096E19"},
      {"narrow integers compute as Integer", Byte(200), opAdd, Byte(100), "Integer 300"},
      {"narrow integers compute as Integer", SmallInt(-5), opMultiply, ShortInt(3), "Integer -15"},
      {"LongWord beyond Integer", 4000000000u, opAdd, 1, "Int64 4000000001"},
      {"Int64 operand keeps Int64", Int64(2), opAdd, 3, "Int64 5"},
      {"float with integer", 5, opAdd, 2.5, "Double 7.5"},
      {"Single with Single", 0.5f, opAdd, 0.25f, "Double 0.75"},
      {"currency with integer", Currency(1.5), opAdd, 2, "Currency 3.5"},
      {"currency exact", Currency(0.1), opMultiply, Currency(0.3), "Currency 0.03"},
      {"currency with double", Currency(1.5), opMultiply, 2.0, "Double 3"},
      {"currency overflow", Currency::MaxValue(), opAdd, Currency(1), "EVariantOverflowError: Variant overflow"},
      {"date plus days", Date1, opAdd, 1, "Date 3/16/2023 12:00:00 PM"},
      {"date minus date", Date2, opSubtract, Date1, "Double 1.5"},
      {"dates do not multiply", Date1, opMultiply, 2, "Double 90001"},
      {"numeric text with a number", "12", opAdd, 5, "Double 17"},
      {"text with text concatenates", "12", opAdd, "5", "String 125"},
      {"wide text makes wide", "a", opAdd, u"b", "OleStr ab"},
      {"Empty beside text is empty text", "x", opAdd, Variant(), "String x"},
      {"text minus text is numeric", "12", opSubtract, "5", "Double 7"},
      {"non-numeric text", "abc", opMultiply, 2,
       "EVariantTypeCastError: Could not convert variant of type (String) into type (Double)"},
      {"Empty is zero", Variant(), opAdd, 5, "Integer 5"},
      {"Empty with Empty", Variant(), opAdd, Variant(), "Integer 0"},
      {"True is -1", true, opAdd, 1, "Integer 0"},
      {"True is -1", true, opAdd, true, "Integer -2"},
      {"Null propagates", Null(), opAdd, 1, "Null "},
      {"Null propagates", 1, opMultiply, Null(), "Null "},
      {"Null propagates", Null(), opAdd, "x", "Null "},
      {"Null propagates", Null(), opAnd, true, "Null "},
      {"real division", 7, opDivide, 2, "Double 3.5"},
      {"currency by integer", Currency(10), opDivide, 4, "Currency 2.5"},
      {"division by zero", 1, opDivide, 0, "EZeroDivide: Floating point division by zero"},
      {"zero by zero", 0.0, opDivide, 0, "EInvalidOp: Invalid floating point operation"},
      {"float overflow", 1e308, opMultiply, 10, "EOverflow: Floating point overflow"},
      {"div", 7, opIntDivide, 2, "Integer 3"},
      {"div truncates", -7, opIntDivide, 2, "Integer -3"},
      {"mod takes the dividend's sign", -7, opModulus, 2, "Integer -1"},
      {"mod", 7, opModulus, -2, "Integer 1"},
      {"div rounds real operands", 7.6, opIntDivide, 2, "Integer 4"},
      {"div of numeric text", "9", opIntDivide, 2, "Integer 4"},
      {"div by zero", 7, opIntDivide, 0, "EDivByZero: Division by zero"},
      {"mod by zero", 7, opModulus, Variant(), "EDivByZero: Division by zero"},
      {"div overflow widens", -MaxInt - 1, opIntDivide, -1, "Int64 2147483648"},
      {"Int64 div", Int64(1) << 40, opIntDivide, 2, "Int64 549755813888"},
      {"Boolean and", true, opAnd, false, "Boolean False"},
      {"Boolean or text", true, opOr, "False", "Boolean True"},
      {"Boolean xor", true, opXor, true, "Boolean False"},
      {"bitwise and", 12, opAnd, 10, "Integer 8"},
      {"bitwise or", 12, opOr, 3, "Integer 15"},
      {"bitwise xor", 12, opXor, 10, "Integer 6"},
      {"Boolean with integer is bitwise", true, opAnd, 6, "Integer 6"},
      {"Int64 bitwise", Int64(1) << 40, opOr, 1, "Int64 1099511627777"},
      {"shl in 32 bits", 1, opShiftLeft, 31, "Integer -2147483648"},
      {"shr is logical", -1, opShiftRight, 28, "Integer 15"},
      {"Int64 shl", Int64(1), opShiftLeft, 40, "Int64 1099511627776"},
      {"interfaces do not add", Variant(static_cast<IInterface*>(nullptr)), opAdd, 1,
       "EVariantInvalidOpError: Invalid variant operation"},
      {"arrays do not add", VarArrayOf({1}), opAdd, 1, "EVariantInvalidOpError: Invalid variant operation"},
      {"error values do not add", VarAsError(E_FAIL), opAdd, 1, "EVariantInvalidOpError: Invalid variant operation"},
  };
  // True has all bits set when it meets an integer, so True and 6 is 6, while two Booleans give a
  // Boolean. Shifts work in the width of the left operand: 1 shl 31 sets the sign bit of an
  // Integer, and -1 shr 28 fills with zeros from the left, leaving 15.
  for (const Case& C : Cases) {
    // Outcome takes a callable, so that an exception from the operation becomes text to compare
    // instead of ending the loop.
    EXPECT_EQ(Outcome([&] { return VarBinaryOp(C.A, C.B, C.Op); }), C.Expected) << C.Why;
  }
}

TEST(VarOps, CppOperatorsMatchTheirOperations) {
  Variant A = 7, B = 2;
  EXPECT_EQ(Show(A + B), "Integer 9");
  EXPECT_EQ(Show(A - B), "Integer 5");
  EXPECT_EQ(Show(A * B), "Integer 14");
  EXPECT_EQ(Show(A / B), "Double 3.5");
  // The / operator is real division, as the 3.5 above shows, so integer division has a function of
  // its own.
  EXPECT_EQ(Show(VarIntDiv(A, B)), "Integer 3");
  EXPECT_EQ(Show(A % B), "Integer 1");
  EXPECT_EQ(Show(A & B), "Integer 2");
  EXPECT_EQ(Show(A | B), "Integer 7");
  EXPECT_EQ(Show(A ^ B), "Integer 5");
  EXPECT_EQ(Show(A << B), "Integer 28");
  EXPECT_EQ(Show(A >> B), "Integer 1");
  EXPECT_EQ(Show(Variant(MaxInt) + Variant(MaxInt)), "Int64 4294967294");
  // The lowest Integer has no positive counterpart in 32 bits, so multiplying it by -1 must widen
  // to Int64.
  EXPECT_EQ(Show(Variant(-MaxInt - 1) * Variant(-1)), "Int64 2147483648");
  Variant Sum = 1;
  // The steps give 3.5, 2.5, 5 and 1. The first one turns Sum into a Double, and it stays one
  // although the last value is whole.
  Sum += 2.5;
  Sum -= 1;
  Sum *= 2;
  Sum /= 5;
  EXPECT_EQ(Show(Sum), "Double 1");
  Variant Text = "a";
  Text += "b";
  EXPECT_EQ(Show(Text), "String ab");
}

// += appends in place to a string no other Variant holds; every holder of a shared string keeps
// its own value, and mixed operands still follow the rules of +.
TEST(VarOps, AppendingChangesOnlyTheVariantAppendedTo) {
  Variant S = "ab";
  Variant Shared = S;
  // S and Shared hold the same string at this point, so the append has to give S its own text
  // first.
  S += "c";
  EXPECT_EQ(Show(S), "String abc");
  EXPECT_EQ(Show(Shared), "String ab");
  Variant Later = S;  // S is shared again: the next append must not reach Later
  S += "d";
  // Source and target are the same Variant here; the length to append must be the one before
  // growth, so "abcd" becomes "abcdabcd" and no more.
  S += S;  // onto itself, alone: the text doubles
  EXPECT_EQ(Show(S), "String abcdabcd");
  EXPECT_EQ(Show(Later), "String abc");
  Variant Long;
  Long = "";
  // A thousand appends to a string with a single holder take the in-place path again and again.
  // The result is compared with the same text built in a plain AnsiString.
  for (int I = 0; I < 1000; ++I) Long += Variant("xy");
  AnsiString Expected;
  for (int I = 0; I < 1000; ++I) Expected += "xy";
  EXPECT_EQ(Long.AsString(), Expected);
  Variant Mixed = "12";
  Mixed += 3;  // a number beside a string adds as numbers
  EXPECT_EQ(Show(Mixed), "Double 15");
  Variant Wide = u"w";
  // The wide operand decides the type, so the narrow "a" is widened and Wide remains an OleStr.
  Wide += "a";
  EXPECT_EQ(Show(Wide), "OleStr wa");
}

// Negation keeps the operand's type where the result fits: Single stays Single, though adding two
// Singles gives a Double. The lowest Integer moves to Int64 and the lowest Int64 to Double. For
// opNot, text is read by its content: "True" turns into Boolean False, while "5" is an integer
// whose bits flip to -6. Empty counts as 0, giving -1.
TEST(VarOps, UnaryOperators) {
  struct Case {
    Variant A;
    TVarOp Op;
    const char* Expected;
  } Cases[] = {
      {5, opNegate, "Integer -5"},
      {-MaxInt - 1, opNegate, "Int64 2147483648"},
      {-MaxInt64 - 1, opNegate, "Double 9.22337203685478E18"},
      {Int64(5), opNegate, "Int64 -5"},
      {0.5f, opNegate, "Single -0.5"},
      {Currency(1.25), opNegate, "Currency -1.25"},
      {"2.5", opNegate, "Double -2.5"},
      {Null(), opNegate, "Null "},
      {true, opNot, "Boolean False"},
      {0, opNot, "Integer -1"},
      {Variant(), opNot, "Integer -1"},
      {"True", opNot, "Boolean False"},
      {"5", opNot, "Integer -6"},
      {Int64(0), opNot, "Int64 -1"},
      {Null(), opNot, "Null "},
      {VarArrayOf({1}), opNot, "EVariantInvalidOpError: Invalid variant operation"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(Outcome([&] { return VarUnaryOp(C.A, C.Op); }), C.Expected) << VarTypeAsText(VarType(C.A));
  EXPECT_EQ(Show(-Variant(3)), "Integer -3");
  EXPECT_EQ(Show(~Variant(false)), "Boolean True");
}

TEST(VarOps, ComparisonsAcrossTypes) {
  // Intf holds the object for the whole test, so both Variants built from it compare the same live
  // pointer.
  ComPtr<IInterface> Intf(static_cast<IInterface*>(new TCounted));
  // Rel: '<', '=', '>' or '?' (unordered: only <> holds).
  struct Case {
    const char* Why;
    // The pair of types chooses the comparison. "10" against 9 compares numbers and is greater;
    // "10" against "9" compares text, where '1' sorts before '9'. MaxInt64 and MaxInt64 - 1 would
    // round to the same Double, so they must be compared as Int64. Two Booleans order False before
    // True, even though True equals -1 beside a number.
    Variant A, B;
    char Rel;
  } Cases[] = {
      {"integers", 1, 2, '<'},
      {"integer and double", 2, 2.0, '='},
      {"numeric text with number compares numbers", "10", 9, '>'},
      {"text with text compares text", "10", "9", '<'},
      {"text is case-sensitive", "B", "a", '<'},
      {"ansi and wide text", "ä", u"ä", '='},
      {"wide with wide", u"abc", u"abd", '<'},
      {"False before True", true, false, '>'},
      {"True is -1 beside numbers", true, -1, '='},
      {"Boolean with Boolean text", true, "true", '='},
      {"Empty is zero", Variant(), 0, '='},
      {"Empty is empty text", Variant(), "", '='},
      {"Empty before text", Variant(), "a", '<'},
      {"currency with double", Currency(1.5), 1.5, '='},
      {"currency with integer exactly", Currency(1), 1, '='},
      {"Int64 beyond double precision", MaxInt64, MaxInt64 - 1, '>'},
      {"date with number", Date1, 45000.5, '='},
      {"date with date text", Date1, "3/15/2023 12:00:00 PM", '='},
      {"NaN is unordered", std::nan(""), 1, '?'},
      {"the same interface", Variant(Intf), Variant(Intf), '='},
      {"different interfaces", Variant(Intf), Variant(static_cast<IInterface*>(nullptr)), '?'},
      {"Null equals Null", Null(), Null(), '='},
      {"Null is less than anything", Null(), -1e300, '<'},
      {"Null is less than anything", "", Null(), '>'},
  };
  for (const Case& C : Cases) {
    // Names the row in each failure of the six checks below, which do not print it themselves.
    SCOPED_TRACE(C.Why);
    // One Rel settles all six operators, which keeps them consistent with one another. For '?' the
    // expected results are true for != and false for the other five, so >= cannot be written as
    // the negation of <.
    EXPECT_EQ(C.A == C.B, C.Rel == '=');
    EXPECT_EQ(C.A != C.B, C.Rel != '=');
    EXPECT_EQ(C.A < C.B, C.Rel == '<');
    EXPECT_EQ(C.A <= C.B, C.Rel == '<' || C.Rel == '=');
    EXPECT_EQ(C.A > C.B, C.Rel == '>');
    EXPECT_EQ(C.A >= C.B, C.Rel == '>' || C.Rel == '=');
  }
  // Text that is no number fails on conversion, while an array has no comparison at all, hence the
  // different classes. The casts to void discard results that are never produced.
  EXPECT_THROW((void)(Variant("abc") == 1), EVariantTypeCastError);
  EXPECT_THROW((void)(VarArrayOf({1}) == 1), EVariantInvalidOpError);
}

TEST(VarOps, NullComparisonRules) {
  // The rules are variables that outlive this test, and the comparison test above relies on Null
  // equalling Null. Guard is therefore declared before the first assignment.
  TRulesGuard Guard;
  NullEqualityRule = ncrStrict;
  NullMagnitudeRule = ncrStrict;
  // Under the strict rule a comparison with Null is false even against Null itself; != is the one
  // operator tested here that holds.
  EXPECT_FALSE(Null() == Null());
  EXPECT_TRUE(Null() != Null());
  EXPECT_FALSE(Null() < 1);
  EXPECT_FALSE(1 < Null());
  EXPECT_FALSE(Null() >= Null());
  NullEqualityRule = ncrError;
  NullMagnitudeRule = ncrError;
  try {
    (void)(Null() == 1);
    // Reached only if the comparison did not throw, which would otherwise pass unnoticed.
    FAIL();
  } catch (const EVariantInvalidNullOpError& E) {
    EXPECT_EQ(E.Message, "Invalid NULL variant operation");
  }
  // Null stands on the right here and the operator is an ordering one; the error must not depend
  // on either.
  EXPECT_THROW((void)(1 > Null()), EVariantInvalidNullOpError);
  // The rules only concern Null.
  EXPECT_TRUE(Variant(1) < Variant(2));
}

// VarCompareValue returns a relationship and is stricter than the operators about Empty and Null:
// Empty == 0 holds, yet here the pair is vrNotEqual. Numbers of different types still compare by
// value, so 2.0 and 2 are equal. vrNotEqual also covers pairs without an order, such as NaN and 1.
TEST(VarOps, CompareValueAndSameValue) {
  struct Case {
    Variant A, B;
    TVariantRelationship Rel;
  } Cases[] = {
      {1, 2, vrLessThan},
      {"b", "a", vrGreaterThan},
      {2.0, 2, vrEqual},
      {Variant(), Variant(), vrEqual},
      {Null(), Null(), vrEqual},
      {Variant(), 0, vrNotEqual},  // Empty and Null are only equal to themselves
      {Null(), Variant(), vrNotEqual},
      {1, Null(), vrNotEqual},
      {std::nan(""), 1, vrNotEqual},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(VarCompareValue(C.A, C.B), C.Rel) << Show(C.A) << " / " << Show(C.B);
    // VarSameValue must agree with VarCompareValue on each pair, being true exactly for vrEqual.
    EXPECT_EQ(VarSameValue(C.A, C.B), C.Rel == vrEqual);
  }
  EXPECT_TRUE(VarInRange(5, 1, 10));
  EXPECT_FALSE(VarInRange(11, 1, 10));
  // A value outside the range is replaced by the nearer bound: 11 becomes 10, and -3 becomes 1.
  EXPECT_EQ(Show(VarEnsureRange(11, 1, 10)), "Integer 10");
  EXPECT_EQ(Show(VarEnsureRange(-3, 1, 10)), "Integer 1");
}

}  // namespace
}  // namespace qw
