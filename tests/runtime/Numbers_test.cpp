/*
 * Checks the conversions between numbers and text in both directions, together with a few integer
 * helpers. Larger groups of cases sit in local tables whose loops stream the input, so a failing
 * row names itself. The parsers report in two ways: the Val routines return 0 or the 1-based
 * position where reading stopped, while the Str2, HexTo and BinTo families return a success flag
 * or the value itself. The tests share no state and can run in any order.
 */
#include "runtime/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qw {
namespace {

TEST(RtUtilNumbers, FixedWidthDigitStrings) {
  EXPECT_EQ(HexB(0xA), "0A");
  EXPECT_EQ(HexW(0xBEEF), "BEEF");
  EXPECT_EQ(HexL(0x12345678), "12345678");
  // The low 16 bits come first: 0x12345678 splits into 5678 and 1234, joined by a colon.
  EXPECT_EQ(HexPtr(0x12345678), "5678:1234");
  EXPECT_EQ(IntegerToHex(0xFFFFFFFF), "FFFFFFFF");
  // Only the low four bits count, so the F of 0xF5 is ignored and 5 gives 0101.
  EXPECT_EQ(BinaryNibble(0xF5), "0101");
  EXPECT_EQ(BinaryB(0xA5), "10100101");
  EXPECT_EQ(BinaryW(1), "0000000000000001");
  EXPECT_EQ(IntToBin(0x80000001), "10000000000000000000000000000001");
  EXPECT_EQ(OctalB(0xFF), "377");
  EXPECT_EQ(OctalW(0xFFFF), "177777");
  // Thirty-two bits need at most 11 octal digits, but the fixed width is 12, hence the leading
  // zero.
  EXPECT_EQ(OctalL(0xFFFFFFFF), "037777777777");
  EXPECT_EQ(GetHexStringFromInteger(-1), "FFFFFFFF");
  EXPECT_EQ(GetOctalStringFromInteger(8), "000000000010");
}

TEST(RtUtilNumbers, DigitStringsOfAChosenWidth) {
  EXPECT_EQ(GetHexStringForBitWidth(5, 12), "005");
  EXPECT_EQ(GetHexStringForBitWidth(5, 32), "00000005");
  EXPECT_EQ(GetHexStringForBitWidth(0x1234, 4), "1234") << "only leading zeros go";
  EXPECT_EQ(GetHexStringForBitWidth(0, 0), "");
  EXPECT_EQ(IntToBinaryStr(5, 4), "0101");
  // A width of 0 asks for no shortening, so all 32 digits come back.
  EXPECT_EQ(IntToBinaryStr(5, 0).size(), 32u);
  EXPECT_EQ(IntToBinaryDisplayStr(0xA5, 8), "1010-0101");
  // Groups of four are counted from the right: 000101 becomes 00-0101, with the short group in
  // front.
  EXPECT_EQ(IntToBinaryDisplayStr(5, 6), "00-0101");
  EXPECT_EQ(IntToBinaryDisplayStr(1, 1), "1");
  EXPECT_EQ(IntToBinaryDisplayStr(0xFFFFFFFF, 32), "1111-1111-1111-1111-1111-1111-1111-1111");
  EXPECT_EQ(HexStringToBinaryString("0xA5", 0), "10100101");
  EXPECT_EQ(HexStringToBinaryString("5", 6), "000101");
  // The width can also shorten: "05" expands to 00000101, and dropping leading zeros down to 3
  // digits leaves 101.
  EXPECT_EQ(HexStringToBinaryString("05", 3), "101");
  EXPECT_EQ(HexStringToBinaryString("F", 2), "1111") << "stops at the first 1";
  // A character that is no hex digit still takes up four places as zeros, so "G1" gives 0000 and
  // 0001.
  EXPECT_EQ(HexStringToBinaryString("G1", 0), "00000001");
  EXPECT_EQ(BinaryStringToHexString("110100101"), "1A5");
  // Likewise a character other than 0 or 1 counts as 0: "1x1" is read as 101, which is 5.
  EXPECT_EQ(BinaryStringToHexString("1x1"), "5");
  EXPECT_EQ(BinaryStringToHexString(""), "");
}

TEST(RtUtilNumbers, IntegerConversionReportsWhereItStopped) {
  // In a failing row Code is the 1-based position of the character that could not be used, or one
  // past the end when the text ran out: "12a" stops at 3, "" at 1. In 2147483648 it is the tenth
  // digit that overflows. Hex may fill all 32 bits, so $FFFFFFFF is -1 and not an overflow.
  struct {
    const char* Text;
    Integer Code, Value;
  } const Cases[] = {
      {"12", 0, 12},
      {"  -7", 0, -7},
      {"+3", 0, 3},
      {"$1F", 0, 31},
      {"x1f", 0, 31},
      {"0X10", 0, 16},
      {"-$10", 0, -16},
      {"$FFFFFFFF", 0, -1},
      {"2147483647", 0, 2147483647},
      {"-2147483648", 0, -2147483647 - 1},
      {"2147483648", 10, 0},
      {"$100000000", 10, 0},
      {"12a", 3, 0},
      {"", 1, 0},
      {"-", 2, 0},
      {"$", 2, 0},
      {"1 ", 2, 0},
      {"1.5", 2, 0},
  };
  for (const auto& C : Cases) {
    Integer V = 0;
    EXPECT_EQ(ValLongInt(C.Text, V), C.Code) << C.Text;
    if (C.Code == 0) {
      EXPECT_EQ(V, C.Value) << C.Text;
    }
  }
  Int64 Big = 0;
  EXPECT_EQ(ValInt64("$FFFFFFFFFFFFFFFF", Big), 0);
  EXPECT_EQ(Big, -1);
  // The value is one above the largest Int64, and its nineteenth and last digit is the one that
  // overflows.
  EXPECT_EQ(ValInt64("9223372036854775808", Big), 19);
}

TEST(RtUtilNumbers, FloatConversionTakesDotsAndExponents) {
  struct {
    const char* Text;
    Integer Code;
    double Value;
  } const Cases[] = {
      {"1.5", 0, 1.5}, {" -2.5e3", 0, -2500}, {"+.5", 0, 0.5}, {"3.", 0, 3},   {"1E-2", 0, 0.01},
      {"1e400", 1, 0}, {"1e-400", 0, 0},      {"", 1, 0},      {"1,5", 2, 0},  {"2.2meg", 4, 0},
      {"1e", 2, 0},    {"1e5x", 4, 0},        {"abc", 1, 0},   {"1.5 ", 4, 0},
  };
  for (const auto& C : Cases) {
    // The start value of 99 shows that failing rows write 0 to the result. Too large an exponent
    // fails at position 1, while one too small gives 0 and counts as success.
    Double V = 99;
    EXPECT_EQ(ValDouble(C.Text, V), C.Code) << C.Text;
    EXPECT_DOUBLE_EQ(V, C.Value) << C.Text;
  }
}

TEST(RtUtilNumbers, TextsToNumbers) {
  Integer I = 42;
  EXPECT_TRUE(Str2Int("", I));
  EXPECT_EQ(I, 0);
  I = 42;
  EXPECT_FALSE(Str2Int("12a", I));
  EXPECT_EQ(I, 42) << "unchanged on failure";
  // Unlike Str2Int, which leaves its result alone, Str2Word overwrites it on failure.
  EXPECT_FALSE(Str2Word("12a", I));
  EXPECT_EQ(I, 3) << "the stopping position";
  EXPECT_FALSE(Str2Word("", I));
  EXPECT_EQ(I, 1);
  Byte B = 0;
  // Only the low 8 bits are kept, without an error: 257 - 256 = 1.
  EXPECT_TRUE(Str2Byte("257", B));
  EXPECT_EQ(B, 1);
  Cardinal C = 0;
  EXPECT_TRUE(Str2Cardinal("4294967295", C));
  EXPECT_EQ(C, 4294967295u);
  EXPECT_TRUE(Str2Cardinal("4294967297", C));
  EXPECT_EQ(C, 1u) << "the low 32 bits";
  Int64 H = 0;
  // Halves round to the even neighbour: 2.5 goes down to 2, and 3.5 goes up to 4.
  EXPECT_TRUE(Str2Huge("2.5", H));
  EXPECT_EQ(H, 2);
  EXPECT_TRUE(Str2Huge("3.5e0", H));
  EXPECT_EQ(H, 4);
  EXPECT_FALSE(Str2Huge("1e30", H));
  Double D = 7;
  EXPECT_TRUE(Str2Double("", D));
  EXPECT_EQ(D, 0);
  EXPECT_FALSE(Str2Double("1.5x", D));
  Single F = 0;
  EXPECT_TRUE(Str2Single("0.25", F));
  EXPECT_EQ(F, 0.25f);
  bool Bool = false;
  EXPECT_TRUE(Str2Bool("tRuE", Bool));
  EXPECT_TRUE(Bool);
  EXPECT_FALSE(Str2Bool("1", Bool));
  EXPECT_FALSE(TryStrToFloatDot("1,5", D));
  Integer U = 9;
  String2Unit("25 mil", U);
  EXPECT_EQ(U, 25);
  String2Unit("mil 25", U);
  EXPECT_EQ(U, 25) << "kept when the text does not convert";
}

TEST(RtUtilNumbers, HexadecimalAndBinaryTexts) {
  // Reading ends at the first character that is no hex digit, so the 9 after the z has no effect.
  EXPECT_EQ(HexToInteger("1Fz9"), 31);
  EXPECT_EQ(HexToInteger("$1F"), 0) << "no prefix";
  Integer V = 5;
  EXPECT_TRUE(HexToInt("$1F", V));
  EXPECT_EQ(V, 31);
  // Blanks are ignored, even between the prefix and the digits.
  EXPECT_TRUE(HexToInt("0x 1f ", V));
  EXPECT_EQ(V, 31);
  EXPECT_FALSE(HexToInt("1G", V));
  // A failed conversion clears the result; V held 31 before the call.
  EXPECT_EQ(V, 0);
  EXPECT_FALSE(HexToInt("0X1F", V)) << "only a small x is a prefix";
  EXPECT_TRUE(HexToInt("", V));
  EXPECT_EQ(V, 0);
  EXPECT_EQ(HexToIntDef("0x1G", 7), 7);
  // This routine takes a capital X in the prefix, which HexToInt rejects.
  EXPECT_EQ(HexToIntDef("0XfF", 7), 255);
  // Empty text converts to 0, so the default of 7 is not used.
  EXPECT_EQ(HexToIntDef("", 7), 0);
  EXPECT_EQ(HexToInt64Def("0x123456789", 0), 0x123456789);
  EXPECT_EQ(BinToIntDef("b1010-0101", -1), 0xA5);
  EXPECT_EQ(BinToIntDef("1 1", -1), 3);
  EXPECT_EQ(BinToIntDef("102", -1), -1);
  EXPECT_TRUE(BinToInt("B11", V));
  EXPECT_EQ(V, 3);
  EXPECT_FALSE(BinToInt("12", V));
  EXPECT_EQ(V, 0);
}

TEST(RtUtilNumbers, NumbersToTexts) {
  EXPECT_EQ(GetStringFromBoolean(true), "True");
  EXPECT_EQ(GetStringFromHugeInt(-9000000000), "-9000000000");
  EXPECT_EQ(GetStringFromDouble(3.14159), "3.14");
  EXPECT_EQ(GetStringFromDouble(0.5), "0.50");
  EXPECT_EQ(GetStringFromDouble(-1), "-1.00");
  // 2.125 is exact in binary, so this is a true half, and it rounds up here, unlike the percentage
  // below.
  EXPECT_EQ(GetStringFromReal(2.125f), "2.13");
  EXPECT_EQ(GetStringFromPercent(0.125f), "12%") << "halves to even";
  EXPECT_EQ(GetStringFromPercent(0.5f), "50%");
  // The next unit starts at 1000 but the divisor is 1024, so 1000 bytes read 1000 / 1024 = 0.98
  // KB. In the same way 1023 KB already shows as 1.00 MB.
  struct {
    Integer Size;
    const char* Text;
  } const Sizes[] = {{999, "999 Bytes"},        {-5, "-5 Bytes"},       {1000, "0.98 KB"},
                     {2048, "2.00 KB"},         {1048576, "1.00 MB"},   {1023 * 1024, "1.00 MB"},
                     {1024000000, "976.56 MB"}, {2147483647, "2.00 GB"}};
  for (const auto& C : Sizes) EXPECT_EQ(ConvertDiskSizeToString(C.Size), C.Text) << C.Size;
  // Gate counts are cut and not rounded: 1.5 million gives 1M.
  EXPECT_EQ(ConvertGateCountToString(1500000), "1M");
  EXPECT_EQ(ConvertGateCountToString(47000), "47K");
  EXPECT_EQ(ConvertGateCountToString(9999), "9999");
  // The letters count from A = 1 with no zero digit: 702 = 26 * 26 + 26 is ZZ, and 703 = 676 + 26
  // + 1 is AAA. Zero and negative numbers give an empty text.
  for (auto [Id, Text] :
       {std::pair{1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {702, "ZZ"}, {703, "AAA"}, {0, ""}, {-3, ""}})
    EXPECT_EQ(ConvertPartIDToAlphaString(Id), Text) << Id;
  // Each character code is multiplied by its 1-based position, so the order of letters matters.
  EXPECT_EQ(GetHashID_ForString("AB"), 65 + 2 * 66);
  EXPECT_EQ(GetHashID_ForString("\xFF"), 255) << "characters count as unsigned codes";
}

TEST(RtUtilNumbers, EngineeringNotationBothWays) {
  // The first place holds the sign, a blank for positive values, and four digits follow. 999.5
  // already moves up to the next unit, and 1e-30 is written as zero.
  struct {
    double Value;
    const char* Text;
  } const Cases[] = {
      {1500, " 1.500k"},       {47000, " 47.00k"}, {-0.0022, "-2.200m"}, {0, " 0.000"},       {123.456, " 123.5"},
      {2.2e6, " 2.200meg"},    {999.5, " 1.000k"}, {1e-12, " 1.000p"},   {4.7e-9, " 4.700n"}, {1e18, " 1.000e18"},
      {3.3e-17, " 33.00e-18"}, {1e-30, " 0.000"},  {2.5e21, " 2.5E021"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ExtendedToEng(C.Value), C.Text) << C.Value;

  // "m" is a thousandth while "meg" is a million, so the longer suffix has to be recognised first.
  // An unknown suffix is ignored, and a suffix without a number gives 0.
  struct {
    const char* Text;
    double Value;
  } const Reads[] = {
      {"4.7k", 4700},      {"2.2meg", 2.2e6}, {"2.2MEG", 2.2e6}, {"10m", 0.01}, {"1u", 1e-6},
      {"3n", 3e-9},        {"5p", 5e-12},     {"2f", 2e-15},     {"1g", 1e9},   {"1t", 1e12},
      {" 1.000e18", 1e18}, {"7", 7},          {"", 0},           {"5x", 5},     {"k", 0},
  };
  for (const auto& R : Reads) EXPECT_NEAR(EngToExtended(R.Text), R.Value, std::abs(R.Value) * 1e-12) << R.Text;
  for (const auto& C : Cases) {
    // 2.5e21 is written in another form and 1e-30 as zero, so neither takes part in the round
    // trip. The row for 0 is skipped by the same test.
    if (std::abs(C.Value) >= 1e21 || std::abs(C.Value) < 1e-24) continue;
    // Four digits limit the precision: 999.5 comes back as 1000, an error of 0.5, just inside the
    // allowed 0.9995.
    EXPECT_NEAR(EngToExtended(ExtendedToEng(C.Value)), C.Value, std::abs(C.Value) * 1e-3) << C.Text;
  }
}

TEST(RtUtilNumbers, IntegerHelpers) {
  EXPECT_EQ(LimitInt(5, 0, 3), 3);
  EXPECT_EQ(LimitInt(-5, 0, 3), 0);
  EXPECT_EQ(LimitInt(2, 0, 3), 2);
  EXPECT_EQ(IntMax(2, 3), 3);
  EXPECT_EQ(IntMin(2, 3), 2);
  Integer A = 1, B = 2;
  IntSwap(A, B);
  // One number checks both variables: 2 and 1 after the swap give 21.
  EXPECT_EQ(A * 10 + B, 21);
}

}  // namespace
}  // namespace qw
