/*
 * Drives Format through tables that pair a format string and its arguments with the exact result
 * expected. One row type serves three tables, and its last field changes meaning: the output,
 * nothing at all, or the conversion quoted in the error message. The remaining tests cover
 * variants, settings passed with a single call, and an exception constructor that formats its own
 * message. Errors in the tables are compared by their full text, so a change of wording breaks
 * them.
 */
#include "base/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Currency.h"
#include "base/Exceptions.h"
#include "base/FormatSettings.h"
#include "base/Variant.h"
#include "support/MessageOf.h"

namespace qw {
namespace {

const AnsiString Abc = "abc";
const WideString WideE = u"\u00e9t\u00e9";
const Currency Price = Currency::FromRaw(12345);      // 1.2345
const Currency Big = Currency::FromRaw(12345678900);  // 1234567.89
// The value 922337203685477.5807 has more digits than a double can hold, so formatting it by way
// of a double would spoil the last ones.
const Currency MaxCurrency = Currency::FromRaw(MaxInt64);

struct FormatCase {
  const char* Fmt;
  std::vector<TVarRec> Args;
  // Null in the table of rejected formats, where the message is built from Fmt instead.
  const char* Expected;
};

TEST(Format, Conversions) {
  // Precision counts digits without the sign for %d, so -12 with %.5d gives -00012, but
  // significant digits for %e. For %u and %x, -1 takes the width of its argument, 32 or 64 bits.
  // Halves round away from zero. An explicit index also moves the place where unindexed
  // conversions go on: after %1:s the next %s takes argument 2.
  const FormatCase Cases[] = {
      {"%d", {123}, "123"},
      {"%d", {-123}, "-123"},
      {"%5d|%-5d|", {42, 42}, "   42|42   |"},
      {"%.5d", {-12}, "-00012"},
      {"%3.5d", {7}, "00007"},
      {"%d", {Int64(9223372036854775807)}, "9223372036854775807"},
      {"%d", {Int64(-9223372036854775807 - 1)}, "-9223372036854775808"},
      {"%D", {5}, "5"},
      {"%u", {-1}, "4294967295"},
      {"%u", {Int64(-1)}, "18446744073709551615"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%x", {Int64(-1)}, "FFFFFFFFFFFFFFFF"},
      {"%s", {Abc}, "abc"},
      {"[%5s][%-5s][%.2s]", {Abc, Abc, Abc}, "[  abc][abc  ][ab]"},
      {"%s%s%s", {'x', u'\u00e9', "lit"}, "x\u00e9lit"},
      {"%5s|%.2s", {WideE, WideE}, "  \u00e9t\u00e9|\u00e9t"},  // widths count characters
      {"%s", {static_cast<const char*>(nullptr)}, ""},
      {"%e", {1.5}, "1.50000000000000E+000"},
      {"%.3e", {12345.678}, "1.23E+004"},
      {"%e", {-0.00012}, "-1.20000000000000E-004"},
      {"%f", {1.5}, "1.50"},
      {"%.0f|%.0f", {2.5, -2.5}, "3|-3"},
      {"%.3f", {-1.0005}, "-1.001"},
      {"%.1f", {0.05}, "0.1"},
      {"%10.2f|", {3.14159}, "      3.14|"},
      {"%f", {Price}, "1.23"},
      {"%.4f", {MaxCurrency}, "922337203685477.5807"},  // all nineteen digits of a currency
      {"%g|%g|%g", {1.5, 1e20, 0.00001}, "1.5|1E20|1E-5"},
      {"%g|%.3g", {123456.0, 1234.5}, "123456|1.23E3"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {1234.5}, "1,235"},
      {"%m|%m", {1234.5, -5.0}, "$1,234.50|($5.00)"},
      {"%m|%.0m", {Big, Big}, "$1,234,567.89|$1,234,568"},
      {"%p", {reinterpret_cast<const void*>(0x1234)}, "0000000000001234"},
      {"100%% %d%%", {5}, "100% 5%"},
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%1:s %s %0:s", {"a", "b", "c"}, "b c a"},
      {"%*d|%-*d|%*d|", {5, 42, 4, 7, -4, 7}, "   42|7   |7   |"},
      {"%.*f|%*.*f", {3, 1.5, 8, 2, 3.14159}, "1.500|    3.14"},
      {"%.*f", {-1, 1.5}, "1.50"},  // a negative precision is the default
      {"no args", {}, "no args"},
      {"%s, %d and %.1f", {Abc, 3, 0.25}, "abc, 3 and 0.3"},
  };
  for (const FormatCase& C : Cases) {
    SCOPED_TRACE(C.Fmt);
    EXPECT_EQ(Format(C.Fmt, C.Args), C.Expected);
  }
}

TEST(Format, InvalidOrIncompatibleArgumentsRaise) {
  const FormatCase Cases[] = {
      {"%d", {Abc}, nullptr},  // text for an integer
      {"%s", {5}, nullptr},    // an integer for text
      {"%f", {1}, nullptr},    // integers are no floating-point arguments
      {"%d", {1.5}, nullptr},     {"%d", {true}, nullptr},
      {"%p", {5}, nullptr},
      {"%*d", {Abc, 1}, nullptr},                           // a width must be an integer
      {"%z", {1}, nullptr},                                 // unknown conversion
      {"abc%", {}, nullptr},                                // ends inside a conversion
      {"%5", {1}, nullptr},
  };
  for (const FormatCase& C : Cases) {
    SCOPED_TRACE(C.Fmt);
    // The message quotes the whole format string, even where a single conversion is at fault.
    EXPECT_EQ(MessageOf<EConvertError>([&] { Format(C.Fmt, C.Args); }),
              "Format '" + AnsiString(C.Fmt) + "' invalid or incompatible with argument");
  }
}

TEST(Format, AMissingArgumentIsNamedByItsConversion) {
  // Here the message quotes the failing conversion alone. In the last row %s uses up the sole
  // argument, so the first star finds none and '%-*.*f' is named.
  const FormatCase Cases[] = {
      {"%d %d", {1}, "%d"},            // too few arguments
      {"%3:d", {1, 2}, "%3:d"},        // an index beyond them
      {"%s %-*.*f", {Abc}, "%-*.*f"},  // a width taken from them
  };
  for (const FormatCase& C : Cases) {
    SCOPED_TRACE(C.Fmt);
    EXPECT_EQ(MessageOf<EConvertError>([&] { Format(C.Fmt, C.Args); }),
              "No argument for format '" + AnsiString(C.Expected) + "'");
  }
}

TEST(Format, VariantArgumentsAreTextForStringConversionsOnly) {
  const Variant Value(42.5);
  TVarRec V;
  V.VType = TVarRec::vtVariant;
  // The record holds the address of Value, so Value must outlive the calls.
  V.VVariant = &Value;
  EXPECT_EQ(Format("[%6s]", {V}), "[  42.5]");
  // Refused even though the variant holds a number.
  EXPECT_THROW(Format("%d", {V}), EConvertError);
}

TEST(Format, SettingsChangeSeparatorsOnlyWhereGiven) {
  TFormatSettings FS;
  FS.DecimalSeparator = ',';
  FS.ThousandSeparator = '.';
  FS.CurrencyString = "EUR";
  FS.CurrencyFormat = 3;
  EXPECT_EQ(Format("%n|%m", {1234.5, 1234.5}, FS), "1.234,50|1.234,50 EUR");
  // Passing FS to one call must leave the defaults alone.
  EXPECT_EQ(Format("%n", {1234.5}), "1,234.50");
  EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, '.');
}

TEST(Format, ExceptionCreateFmtUsesFormat) {
  EConvertError E("'%s' at %d", {Abc, 7});
  EXPECT_EQ(E.Message, "'abc' at 7");
}

}  // namespace
}  // namespace qw
