/*
 * Checks the conversion between double and ten-byte extended values in both directions. Widening
 * is compared with fixed byte images and must be undone bit for bit by narrowing. Narrowing is
 * also given values that a double cannot hold, to pin down rounding, overflow and underflow.
 */
#include "base/Extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace qw {
namespace {

// Writes the bytes in memory order, high nibble first, so a byte of 0x3F becomes "3F".
std::string Hex(const Byte (&B)[10]) {
  std::string S;
  for (Byte X : B) {
    S += "0123456789ABCDEF"[X >> 4];
    S += "0123456789ABCDEF"[X & 15];
  }
  return S;
}

void FromHex(const char* Text, Byte (&B)[10]) {
  for (int I = 0; I < 10; ++I) B[I] = Byte(std::stoi(std::string(Text + 2 * I, 2), nullptr, 16));
}

TEST(Extended, KnownValuesHaveTheirBytes) {
  const std::pair<double, const char*> Cases[] = {
      {1.0, "0000000000000080FF3F"},
      {-2.0, "000000000000008000C0"},
      {0.5, "0000000000000080FE3F"},
      {0.0, "00000000000000000000"},
      {-0.0, "00000000000000000080"},
      {0.1, "00D0CCCCCCCCCCCCFB3F"},
      {std::numeric_limits<double>::infinity(), "0000000000000080FF7F"},
      {std::numeric_limits<double>::denorm_min(), "0000000000000080CD3B"},  // 2^-1074
  };
  for (const auto& [Value, Bytes] : Cases) {
    Byte B[10];
    DoubleToExtended(Value, B);
    EXPECT_EQ(Hex(B), Bytes) << Value;
  }
}

TEST(Extended, EveryDoubleComesBackExactly) {
  // The fixed seed produces the same patterns on each run, so a failure can be repeated.
  std::mt19937_64 Random(7);
  std::vector<double> Values = {std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                -1e-310,
                                123.456,
                                -0.0};
  // Random bit patterns, not random numbers, spread the values over the whole exponent range.
  // About one in 2048 has the exponent of infinities and NaNs, so roughly ten of the 20000 take
  // that path.
  for (int I = 0; I < 20000; ++I) Values.push_back(std::bit_cast<double>(Random()));
  for (double V : Values) {
    Byte B[10];
    DoubleToExtended(V, B);
    double Back = ExtendedToDouble(B);
    // Comparing bits is needed because == would take 0.0 for -0.0 and would reject a NaN that came
    // back intact.
    EXPECT_EQ(std::bit_cast<UInt64>(Back), std::bit_cast<UInt64>(V)) << V;  // NaN payloads too
  }
}

TEST(Extended, WiderValuesRoundToTheNearestDouble) {
  // Doubles just above 1.0 are 2^-52 apart, written here as 2.220446049250313e-16. A value 1.5
  // steps up lies between steps 1 and 2 and goes to 2, the neighbour with an even last bit.
  const std::pair<const char*, double> Cases[] = {
      {"0004000000000080FF3F", 1.0},                                        // half an ulp: ties to the even 1.0
      {"000C000000000080FF3F", 1.0 + 2 * 2.220446049250313e-16},            // 1.5 ulp: ties to even (2 ulp)
      {"0104000000000080FF3F", 1.0 + 2.220446049250313e-16},                // just above half: up
      {"FFFFFFFFFFFFFFFFFE7F", std::numeric_limits<double>::infinity()},    // beyond double's range
      {"00000000000000800180", -0.0},                                       // far below: signed zero
      {"0000000000000080CC3B", 0.0},                                        // 2^-1075: ties to even zero
      {"0000000000000040CE3B", std::numeric_limits<double>::denorm_min()},  // unnormalised input
  };
  for (const auto& [Bytes, Expected] : Cases) {
    Byte B[10];
    FromHex(Bytes, B);
    EXPECT_EQ(std::bit_cast<UInt64>(ExtendedToDouble(B)), std::bit_cast<UInt64>(Expected)) << Bytes;
  }
  Byte NaN[10];
  FromHex("000000000000C0FFFF7F", NaN);
  EXPECT_TRUE(std::isnan(ExtendedToDouble(NaN)));
}

}  // namespace
}  // namespace qw
