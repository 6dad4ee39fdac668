/*
 * Tests the conversions between text and numbers for double and Currency: fixed formats, picture
 * strings, parsing and the decimal digit record. Most tests walk a table, and SCOPED_TRACE names
 * the row that failed. Calls without a settings argument expect a point for decimals, a comma for
 * thousands and a dollar sign. Tests that need other settings fill a local TFormatSettings and
 * pass it along, so the defaults stay as they are for the rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "base/Currency.h"
#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/FormatSettings.h"
#include "support/MessageOf.h"

namespace qw {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

TEST(FloatText, FloatToStrUsesFifteenSignificantDigits) {
  // Up to 15 integer digits are written plainly; 1e15 needs 16 and switches to an exponent. At the
  // small end 0.0001 is still plain and 0.00001 is not. Trailing zeros are dropped, which is how
  // 0.1 + 0.2, rounded to 15 digits, becomes 0.3.
  const struct {
    double Value;
    const char* Expected;
  } Cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1.5, "-1.5"},
      {100, "100"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},  // the 17th digit is beyond the precision
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},  // more integer digits than the precision
      {1234567890123456, "1.23456789012346E15"},
      {999999999999999.9, "1E15"},  // rounding carries into a new digit
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-1.5e-10, "-1.5E-10"},
      {1e300, "1E300"},
      {5e-324, "5E-324"},  // the shortest digits that read back as the same value
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {NaN, "NAN"},
      {Inf, "INF"},
      {-Inf, "-INF"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Expected);
    EXPECT_EQ(FloatToStr(C.Value), C.Expected);
  }
}

TEST(FloatText, FloatToStrF) {
  // Precision limits the significant digits; for the fixed, number and currency formats Digits
  // then sets the decimals. 1.23456789 with 4 and 6 is first rounded to 1.235 and then padded to
  // 1.235000. The double for 1.005 lies slightly below it, so rounding the exact binary value
  // would give 1.00; starting from the decimal digits gives 1.01. In exponent format 1234.5678
  // with 4 and 2 has four digits and at least two in the exponent: 1.235E+03.
  const struct {
    double Value;
    TFloatFormat Format;
    int Precision, Digits;
    const char* Expected;
  } Cases[] = {
      {1234.5678, ffFixed, 15, 2, "1234.57"},
      {0.125, ffFixed, 15, 2, "0.13"},  // ties round away from zero
      {2.5, ffFixed, 15, 0, "3"},
      {-2.5, ffFixed, 15, 0, "-3"},
      {1.005, ffFixed, 15, 2, "1.01"},  // rounds the decimal the value was written as
      {2.675, ffFixed, 15, 2, "2.68"},
      {-0.001, ffFixed, 15, 2, "0.00"},  // no sign on a value that rounds to zero
      {0.5, ffFixed, 15, 0, "1"},
      {0.4, ffFixed, 15, 0, "0"},
      {1.23456789, ffFixed, 4, 6, "1.235000"},  // precision first, then the decimals
      {1e20, ffFixed, 15, 2, "1E20"},           // too many integer digits: general format
      {0.000123, ffFixed, 15, 3, "0.000"},
      {0.000123, ffFixed, 15, 5, "0.00012"},
      {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
      {-1234.5678, ffNumber, 15, 2, "-1,234.57"},
      {999.999, ffNumber, 15, 2, "1,000.00"},
      {123, ffNumber, 15, 0, "123"},
      {1234.5, ffCurrency, 15, 2, "$1,234.50"},
      {-1234.5, ffCurrency, 15, 2, "($1,234.50)"},
      {-0.001, ffCurrency, 15, 2, "$0.00"},
      {1234.5678, ffExponent, 4, 2, "1.235E+03"},
      {0.000123, ffExponent, 3, 0, "1.23E-4"},
      {-1e-300, ffExponent, 2, 4, "-1.0E-0300"},
      {0, ffExponent, 15, 3, "0.00000000000000E+000"},
      {9.99, ffExponent, 2, 1, "1.0E+1"},
      {123.456, ffGeneral, 4, 0, "123.5"},
      {123456, ffGeneral, 4, 0, "1.235E5"},
      {123456, ffGeneral, 4, 2, "1.235E05"},  // Digits: minimum exponent digits
      {0.1 + 0.2, ffGeneral, 17, 0, "0.30000000000000004"},
      {0.1 + 0.2, ffGeneral, 18, 0, "0.30000000000000004"},  // no digits beyond round trip
      {1.0 / 3, ffGeneral, 3, 0, "0.333"},
      {NaN, ffFixed, 15, 2, "NAN"},
      {-Inf, ffNumber, 15, 2, "-INF"},
      {Inf, ffExponent, 15, 2, "INF"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Expected);
    EXPECT_EQ(FloatToStrF(C.Value, C.Format, C.Precision, C.Digits), C.Expected);
  }
}

TEST(FloatText, CurrencyFormatsFollowTheSettings) {
  // The local settings are changed for each row, while the separators keep their initial values.
  TFormatSettings FS;
  FS.CurrencyString = "EUR";
  // CurrencyFormat runs from 0 to 3 and NegCurrFormat from 0 to 15, and the table covers each
  // value at least once. The two are independent: with 1 and 1 the symbol follows the positive
  // amount, 1.50EUR, but comes before the negative one, -EUR1.50.
  const struct {
    int CurrencyFormat, NegCurrFormat;
    const char* Positive;
    const char* Negative;
  } Cases[] = {
      {0, 0, "EUR1.50", "(EUR1.50)"},   {1, 1, "1.50EUR", "-EUR1.50"},   {2, 2, "EUR 1.50", "EUR-1.50"},
      {3, 3, "1.50 EUR", "EUR1.50-"},   {0, 4, "EUR1.50", "(1.50EUR)"},  {0, 5, "EUR1.50", "-1.50EUR"},
      {0, 6, "EUR1.50", "1.50-EUR"},    {0, 7, "EUR1.50", "1.50EUR-"},   {0, 8, "EUR1.50", "-1.50 EUR"},
      {0, 9, "EUR1.50", "-EUR 1.50"},   {0, 10, "EUR1.50", "1.50 EUR-"}, {0, 11, "EUR1.50", "EUR 1.50-"},
      {0, 12, "EUR1.50", "EUR -1.50"},  {0, 13, "EUR1.50", "1.50- EUR"}, {0, 14, "EUR1.50", "(EUR 1.50)"},
      {0, 15, "EUR1.50", "(1.50 EUR)"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Negative);
    FS.CurrencyFormat = Byte(C.CurrencyFormat);
    FS.NegCurrFormat = Byte(C.NegCurrFormat);
    EXPECT_EQ(FloatToStrF(1.5, ffCurrency, 15, 2, FS), C.Positive);
    EXPECT_EQ(FloatToStrF(-1.5, ffCurrency, 15, 2, FS), C.Negative);
  }
}

TEST(FloatText, FormatFloatPictures) {
  // Semicolons separate the sections for positive, negative and zero values. A 0 always shows a
  // digit, a # only when there is one, and a comma asks for thousands grouping. Digits fill the
  // places from the decimal point outwards, so 1234 in 00-00 gives 12-34. Two integer places
  // before an exponent take two digits, so 1234 becomes 12.34E+02. A value that rounds to zero
  // uses the zero section if there is one; without it, -0.001 stays in the negative section and
  // gives (0.00).
  const struct {
    const char* Fmt;
    double Value;
    const char* Expected;
  } Cases[] = {
      {"0.00", 1.5, "1.50"},
      {"#.##", 1.5, "1.5"},
      {"#.##", 0, ""},  // nothing but optional digits
      {"0.##", 0, "0"},
      {".00", 0.5, ".50"},
      {"000", 7, "007"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0", -0.4, "0"},  // rounds to zero: no sign
      {"#", 123456789, "123456789"},
      {"00", 12345, "12345"},  // digits without a place of their own go first
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0", -1234, "-1,234"},
      {"#,##0.##", 1000, "1,000"},
      {"#,##0", 999.5, "1,000"},
      {"0.###", 1.23456, "1.235"},
      {"0.0##", 1.5, "1.5"},
      {"0.0##", 1.55555, "1.556"},
      {"0.00", 0.005, "0.01"},
      {"0.00", 1e-10, "0.00"},
      {"00-00", 1234, "12-34"},
      {"0 kg", 5, "5 kg"},
      {"'$'#,##0.00", 1234.5, "$1,234.50"},
      {"\"0#;.\"0", 5, "0#;.5"},  // quoted text is literal, also ';'
      {"'$'0.00", -3, "-$3.00"},  // the sign goes in front
      {"0.00;(0.00)", -5.5, "(5.50)"},
      {"0.00;(0.00)", 5.5, "5.50"},
      {"0.00;(0.00);'zero'", 0, "zero"},
      {"0.00;(0.00);'zero'", 0.001, "zero"},  // rounds to zero
      {"0.00;(0.00);'zero'", -0.001, "zero"},
      {"0.00;;'zero'", -5, "-5.00"},  // empty negative section: the first one with a sign
      {"0.00;(0.00)", -0.001, "(0.00)"},
      {"0.000E+00", 12345, "1.235E+04"},
      {"0.0E-0", 0.00012, "1.2E-4"},
      {"0.0E-0", 1200, "1.2E3"},
      {"0.0e+00", 12000, "1.2e+04"},
      {"00.00E+00", 1234, "12.34E+02"},
      {"0.00E+00", 0, "0.00E+00"},
      {"0.00E+00", -0.000123456, "-1.23E-04"},
      {"#.##E+0", 5, "5E+0"},
      {"", 1.5, "1.5"},
      {"0", 1e20, "1E20"},  // more integer digits than a double holds
      {"0.00", NaN, "NAN"},
      {"0.00", -Inf, "-INF"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Fmt);
    EXPECT_EQ(FormatFloat(C.Fmt, C.Value), C.Expected);
  }
}

TEST(FloatText, FormatFloatWithSettings) {
  TFormatSettings FS;
  FS.DecimalSeparator = ',';
  FS.ThousandSeparator = '.';
  // The comma and point in a picture name roles and not output characters. The same picture
  // therefore works with any settings, and only the result changes from 1,234.50 to 1.234,50.
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, FS), "1.234,50");
  EXPECT_EQ(FloatToStr(1.5, FS), "1,5");
  // The default separators still apply here, so the changes to FS have not reached the shared
  // settings.
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1,234.50");
}

TEST(FloatText, StrToFloatReadsTheClassLibraryForms) {
  const struct {
    const char* Text;
    double Expected;
  } Valid[] = {
      {"1.5", 1.5},
      {" 1.5 ", 1.5},
      {"-1.5", -1.5},
      {"+2", 2},
      {".5", 0.5},
      {"5.", 5},
      {"1e3", 1000},
      {"1E-3", 0.001},
      {"1.5e+2", 150},
      {"0", 0},
      {"000.000", 0},
      {"0.1", 0.1},
      {"0.30000000000000004", 0.1 + 0.2},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"0.000000000000000000000000000001", 1e-30},
      {"1e-400", 0},  // too small for a double: zero
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"4.94065645841247E-324", 5e-324},
  };
  for (const auto& C : Valid) {
    SCOPED_TRACE(C.Text);
    // No row expects -99, so a call that returned true without storing a result would be noticed.
    double V = -99;
    EXPECT_TRUE(TryStrToFloat(C.Text, V));
    EXPECT_EQ(V, C.Expected);
  }
  // Overflow is an error while underflow is not: 1e400 is refused here, but 1e-400 above reads as
  // 0. The word INFINITY is refused too, although INF is accepted in the next test.
  const char* Invalid[] = {"",      " ",    "abc",   "1.5.5", "1,5",  "1e",  "e5",  ".",       "-",
                           "1 000", "0x10", "1e400", "$10",   "1.5x", "--1", "1e+", "INFINITY"};
  for (const char* Text : Invalid) {
    SCOPED_TRACE(Text);
    double V = 7;
    EXPECT_FALSE(TryStrToFloat(Text, V));
    // A failed parse must leave the variable as it was, so callers can set a fallback value
    // beforehand.
    EXPECT_EQ(V, 7);
    EXPECT_EQ(StrToFloatDef(Text, 2.5), 2.5);
  }
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToFloat("1,5"); }), "'1,5' is not a valid floating point value");
}

TEST(FloatText, TextRoundTripsThroughStrToFloat) {
  EXPECT_TRUE(std::isnan(StrToFloat("NAN")));
  EXPECT_EQ(StrToFloat("INF"), Inf);
  EXPECT_EQ(StrToFloat(" -inf"), -Inf);
  // -0.0 compares equal to 0.0, so the sign bit has to be checked directly.
  EXPECT_TRUE(std::signbit(StrToFloat("-0")));
  // Seventeen significant digits are enough to identify any double, so the comparison can be
  // exact. With fifteen, 1.0 / 3 would not come back as the same value.
  for (double V : {0.1, 1.0 / 3, 1e-300, 123456.789, -2.5e100})
    EXPECT_EQ(StrToFloat(FloatToStrF(V, ffGeneral, 17, 0)), V);
  TFormatSettings FS;
  FS.DecimalSeparator = ',';
  EXPECT_EQ(StrToFloat("1,5", FS), 1.5);
  double V;
  // The separator in FS replaces the point and is not accepted beside it.
  EXPECT_FALSE(TryStrToFloat("1.5", V, FS));
}

TEST(FloatText, FloatToDecimalGivesRoundedDigits) {
  TFloatRec R;
  // The last two arguments limit the significant digits and the decimals. The value is 0.Digits
  // times ten to the power of Exponent: 0.123457 times 10^4 is 1234.57.
  FloatToDecimal(R, 1234.5678, 15, 2);
  EXPECT_STREQ(R.Digits, "123457");
  EXPECT_EQ(R.Exponent, 4);
  EXPECT_FALSE(R.Negative);
  // A limit of 9999 decimals leaves only the two significant digits to round to. 0.000999 becomes
  // 0.0010, the trailing zero goes, and 0.1 times 10^-2 remains.
  FloatToDecimal(R, -0.000999, 2, 9999);
  EXPECT_STREQ(R.Digits, "1");
  EXPECT_EQ(R.Exponent, -2);
  EXPECT_TRUE(R.Negative);
  // Rounded to two decimals nothing is left of 0.004, and zero is an empty digit string, not "0".
  FloatToDecimal(R, 0.004, 15, 2);
  EXPECT_STREQ(R.Digits, "");
  // Infinity and NaN are marked by reserved values in Exponent, so code that uses the record has
  // to test for them before treating Exponent as a power of ten.
  FloatToDecimal(R, Inf, 15, 2);
  EXPECT_EQ(R.Exponent, FloatRecInf);
  FloatToDecimal(R, NaN, 15, 2);
  EXPECT_EQ(R.Exponent, FloatRecNaN);
  // Currency counts ten-thousandths, so -15000 is -1.5: digits 15, exponent 1, and the sign kept
  // apart in Negative.
  FloatToDecimal(R, Currency::FromRaw(-15000), 4);
  EXPECT_STREQ(R.Digits, "15");
  EXPECT_EQ(R.Exponent, 1);
  EXPECT_TRUE(R.Negative);
}

TEST(FloatText, CurrencyText) {
  // The two extreme rows have 19 digits, more than a double can hold, so the text has to be made
  // from the integer. The lowest value is written as -MaxInt64 - 1 because its positive
  // counterpart does not fit Int64.
  const struct {
    Int64 Raw;
    const char* Expected;
  } Cases[] = {
      {12345, "1.2345"},
      {10000, "1"},
      {-5, "-0.0005"},
      {0, "0"},
      {MaxInt64, "922337203685477.5807"},
      {-MaxInt64 - 1, "-922337203685477.5808"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Expected);
    EXPECT_EQ(CurrToStr(Currency::FromRaw(C.Raw)), C.Expected);
  }
  Currency Amount = Currency::FromRaw(12345678);  // 1234.5678
  EXPECT_EQ(CurrToStrF(Amount, ffCurrency, 2), "$1,234.57");
  EXPECT_EQ(CurrToStrF(Amount, ffFixed, 0), "1235");
  EXPECT_EQ(FormatCurr("#,##0.00", Amount), "1,234.57");
  // -50 is -0.0050, a tie at two decimals. It rounds away from zero to 0.01, and the negative
  // section adds the parentheses.
  EXPECT_EQ(FormatCurr("0.00;(0.00)", Currency::FromRaw(-50)), "(0.01)");
  EXPECT_EQ(FormatCurr("0.0E+00", Amount), "1.2E+03");
}

TEST(FloatText, StrToCurrIsExact) {
  // Raw is the text's value times 10000, rounded from the decimal digits without the error of a
  // double in between. 1.23455 is 12345.5 and goes to the even 12346, while 1.23445 is 12344.5 and
  // goes to 12344.
  const struct {
    const char* Text;
    Int64 Raw;
  } Valid[] = {
      {"1.2345", 12345},
      {"1.23455", 12346},  // ties go to the even last digit
      {"1.23445", 12344},
      {"1.234451", 12345},  // above the tie
      {"-1.23455", -12346},
      {"0.00005", 0},
      {"0.00015", 2},
      {"0.000051", 1},
      {" 1e2 ", 1000000},
      {"922337203685477.5807", MaxInt64},
      {"-922337203685477.5807", -MaxInt64},
      {"0.1", 1000},
  };
  for (const auto& C : Valid) {
    SCOPED_TRACE(C.Text);
    Currency V;
    ASSERT_TRUE(TryStrToCurr(C.Text, V));
    EXPECT_EQ(V.Raw(), C.Raw);
  }
  // The first text is one raw step above MaxInt64, so it must be refused and not wrap around to a
  // negative amount.
  for (const char* Text : {"922337203685477.5808", "1e20", "abc", "", "1.2.3"}) {
    SCOPED_TRACE(Text);
    Currency V;
    EXPECT_FALSE(TryStrToCurr(Text, V));
  }
  EXPECT_THROW(StrToCurr("x"), EConvertError);
}

TEST(FloatText, FloatToCurrRoundsToFourDecimals) {
  // The value of the double itself is rounded here, so results can differ from parsing the same
  // digits: 0.00015 gives 1, but 2 when StrToCurr reads it as text.
  const struct {
    double Value;
    Int64 Raw;
  } Cases[] = {
      {1.5, 15000},     {-2.71828, -27183},
      {0.1, 1000},      {0.00005, 1},                              // the double lies just above the tie
      {0.00015, 1},                                                // and this one just below it
      {1.00005, 10001}, {922337203685477.0, 9223372036854770000},  // exact beyond the 53 bits of a double product
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Value);
    EXPECT_EQ(FloatToCurr(C.Value).Raw(), C.Raw);
  }
  // Values out of range, NaN and infinity are reported through the return value; FloatToCurr
  // raises for such input and quotes the number as FloatToStr writes it.
  for (double Bad : {1e20, -1e20, NaN, Inf}) {
    Currency V;
    EXPECT_FALSE(TryFloatToCurr(Bad, V));
  }
  EXPECT_EQ(MessageOf<EConvertError>([] { FloatToCurr(1e20); }), "'1E20' is not a valid currency value");
}

}  // namespace
}  // namespace qw
