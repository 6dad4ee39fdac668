#include "base/Extended.h"

#include <bit>
#include <cstring>

namespace qw {

namespace {

constexpr int ExtBias = 16383;
constexpr int DblBias = 1023;

}  // namespace

void DoubleToExtended(double Value, Byte (&Bytes)[10]) {
  UInt64 Bits = std::bit_cast<UInt64>(Value);
  UInt64 Sign = Bits >> 63;
  int Exp = int(Bits >> 52 & 0x7FF);
  UInt64 Frac = Bits & ((UInt64(1) << 52) - 1);
  UInt64 Mant;
  int ExtExp;
  if (Exp == 0x7FF) {  // infinity (fraction 0) or NaN (quiet bit and payload kept)
    ExtExp = 0x7FFF;
    Mant = UInt64(1) << 63 | Frac << 11;
  } else if (Exp == 0) {
    if (Frac == 0) {
      ExtExp = 0;
      Mant = 0;
    } else {  // subnormal double: normal in extended
      int Shift = std::countl_zero(Frac);
      Mant = Frac << Shift;
      ExtExp = ExtBias + 63 - 1074 - Shift;  // Frac * 2^-1074 with the leading bit at 63
    }
  } else {
    ExtExp = Exp - DblBias + ExtBias;
    Mant = UInt64(1) << 63 | Frac << 11;
  }
  for (int I = 0; I < 8; ++I) Bytes[I] = Byte(Mant >> (8 * I));
  Word SignExp = Word(Sign << 15 | UInt64(ExtExp));
  Bytes[8] = Byte(SignExp);
  Bytes[9] = Byte(SignExp >> 8);
}

double ExtendedToDouble(const Byte (&Bytes)[10]) {
  UInt64 Mant = 0;
  for (int I = 0; I < 8; ++I) Mant |= UInt64(Bytes[I]) << (8 * I);
  Word SignExp = Word(Bytes[8] | Bytes[9] << 8);
  UInt64 Sign = UInt64(SignExp >> 15) << 63;
  int ExtExp = SignExp & 0x7FFF;
  if (ExtExp == 0x7FFF) {
    UInt64 Frac = (Mant << 1) >> 12;  // the 52 fraction bits below the integer bit
    if ((Mant << 1) == 0) return std::bit_cast<double>(Sign | UInt64(0x7FF) << 52);
    if (Frac == 0) Frac = UInt64(1) << 51;  // a NaN whose payload sits below double's bits
    return std::bit_cast<double>(Sign | UInt64(0x7FF) << 52 | Frac);
  }
  if (Mant == 0) return std::bit_cast<double>(Sign);
  // Normalise: the value is Mant * 2^(E - bias - 63), E counted as 1 for denormals.
  int Shift = std::countl_zero(Mant);
  Mant <<= Shift;
  int Exp2 = (ExtExp == 0 ? 1 : ExtExp) - ExtBias - Shift;  // exponent of the leading bit
  int Exp = Exp2 + DblBias;
  if (Exp >= 0x7FF) return std::bit_cast<double>(Sign | UInt64(0x7FF) << 52);
  int Drop = 11;                  // bits below double's 53-bit mantissa
  if (Exp <= 0) Drop += 1 - Exp;  // subnormal result: drop more
  if (Drop > 64) return std::bit_cast<double>(Sign);
  UInt64 Kept = Drop == 64 ? 0 : Mant >> Drop;
  UInt64 Rest = Drop == 64 ? Mant : Mant & ((UInt64(1) << Drop) - 1);
  UInt64 Half = UInt64(1) << (Drop - 1);
  if (Rest > Half || (Rest == Half && (Kept & 1))) ++Kept;
  if (Exp <= 0) return std::bit_cast<double>(Sign | Kept);  // a carry into bit 52 makes it normal
  if (Kept >> 53) {                                         // rounding overflowed into a new bit
    Kept >>= 1;
    if (++Exp >= 0x7FF) return std::bit_cast<double>(Sign | UInt64(0x7FF) << 52);
  }
  return std::bit_cast<double>(Sign | UInt64(Exp) << 52 | (Kept & ((UInt64(1) << 52) - 1)));
}

}  // namespace qw
