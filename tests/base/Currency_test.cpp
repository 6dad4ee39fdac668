/*
 * Checks a fixed-point money value that keeps four decimals in a 64-bit integer, so a raw 10000
 * stands for 1.0. Most cases build their operands from raw integers through Raw, so no conversion
 * from double can blur the input, and then compare raw results. They cover ties in products and
 * quotients, conversions to and from other number types, and results that leave the range.
 */
#include "base/Currency.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/Exceptions.h"

namespace qw {
namespace {

Currency Raw(Int64 R) { return Currency::FromRaw(R); }

TEST(Currency, ProductsAndQuotientsRoundHalfToEven) {
  struct Case {
    Int64 A, B;  // raw operands
    char Op;
    Int64 Expected;  // raw result
  } Cases[] = {
      {12345, 10000, '*', 12345},        // 1.2345 * 1
      {5, 5000, '*', 2},                 // 0.0005 * 0.5 = 0.00025 -> 0.0002 (even)
      {15, 5000, '*', 8},                // 0.0015 * 0.5 = 0.00075 -> 0.0008 (even)
      {-15, 5000, '*', -8},              // symmetric for negatives
      {25, 1000, '*', 2},                // 0.0025 * 0.1 = 0.00025 -> 0.0002
      {10000, 30000, '/', 3333},         // 1 / 3
      {20000, 30000, '/', 6667},         // 2 / 3
      {1, 20000, '/', 0},                // 0.0001 / 2 = 0.00005 -> 0 (even)
      {3, 20000, '/', 2},                // 0.0003 / 2 = 0.00015 -> 0.0002 (even)
      {-10000, 30000, '/', -3333},       // -1 / 3
      {10000, -20000, '/', -5000},       // sign of the divisor
      {MaxInt64, 10000, '*', MaxInt64},  // the largest value times one
      {MaxInt64, 10000, '/', MaxInt64},
  };
  for (const Case& C : Cases) {
    // A product of two raw values carries the scale twice, so it is divided by 10000 once: 15 *
    // 5000 / 10000 = 7.5, a tie that goes to the even 8.
    Currency R = C.Op == '*' ? Raw(C.A) * Raw(C.B) : Raw(C.A) / Raw(C.B);
    EXPECT_EQ(R.Raw(), C.Expected) << C.A << C.Op << C.B;
  }
}

TEST(Currency, ConversionsRoundHalfToEven) {
  EXPECT_EQ(Currency(1.23456).Raw(), 12346);
  EXPECT_EQ(Currency(0.00025).Raw(), 3);  // the double lies just above the tie
  EXPECT_EQ(Currency(0.00035).Raw(), 3);  // and this one just below it
  EXPECT_EQ(Currency(-2.5).Raw(), -25000);
  EXPECT_EQ(Currency(7).Raw(), 70000);
  EXPECT_EQ(Currency(Int64(-3)).Raw(), -30000);
  EXPECT_EQ(Raw(25000).Round(), 2);  // 2.5 -> 2
  EXPECT_EQ(Raw(35000).Round(), 4);  // 3.5 -> 4
  // Just past the tie, so it rounds away from zero, while Trunc below drops the fraction whatever
  // its size.
  EXPECT_EQ(Raw(-25001).Round(), -3);
  EXPECT_EQ(Raw(-29999).Trunc(), -2);
  EXPECT_DOUBLE_EQ(Raw(12345).ToDouble(), 1.2345);
  EXPECT_LT(Raw(-1), Currency());
}

TEST(Currency, OverflowAndDivisionByZeroRaise) {
  Currency Max = Currency::MaxValue(), Min = Currency::MinValue();
  EXPECT_THROW(Max + Raw(1), EOverflow);
  EXPECT_THROW(Min - Raw(1), EOverflow);
  EXPECT_THROW(-Min, EOverflow);
  EXPECT_THROW(Max * Currency(2), EOverflow);
  EXPECT_THROW(Max / Currency(0.5), EOverflow);
  EXPECT_THROW(Currency(1e15), EOverflow);
  // 1 << 50 fits an Int64, but scaled by 10000 it is about 1.13e19, past the limit of about
  // 9.22e18.
  EXPECT_THROW(Currency(Int64(1) << 50), EOverflow);
  EXPECT_THROW(Currency(std::nan("")), EInvalidOp);
  EXPECT_THROW(Currency(1) / Currency(), EZeroDivide);
  EXPECT_THROW(Currency() / Currency(), EInvalidOp);
  EXPECT_NO_THROW(Currency(922337203685477.0));
  // The scaled product keeps every digit: a double product would end in ...769664.
  EXPECT_EQ(Currency(922337203685477.0).Raw(), 9223372036854770000);
}

}  // namespace
}  // namespace qw
