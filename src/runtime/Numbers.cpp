/*
 * Converts numbers to texts and back in binary, octal, hexadecimal, decimal and engineering
 * notation. Fixed-width texts come from one digit routine, which the padded, trimmed and grouped
 * forms build on. Decimal parsing reports 0 or the position of the character that stopped it; the
 * yes-or-no conversions reduce that to a bool, and the engineering parser uses it to find the
 * scale suffix. What happens to the output on failure differs between the functions: it may be
 * left alone, set to 0 or given the position.
 */
#include "runtime/Numbers.h"

#include <charconv>
#include <cmath>

#include "base/Format.h"
#include "base/NameMap.h"
#include "base/Strings.h"

namespace qw {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// Callers treat the -1 differently: some stop there, some reject the whole text and one counts the
// character as 0.
int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

/// Digits of Value in base 2^Shift, Count of them, most significant first.
AnsiString Digits(UInt64 Value, int Shift, int Count) {
  // Bits beyond Count digits are dropped. Shift can be at most 4, as HexDigits has 16 entries.
  // With Shift 3 and Count 3, 255 is filled in from the right as 7, 7, 3 and gives "377".
  AnsiString S(size_t(Count), '0');
  const UInt64 Mask = (UInt64(1) << Shift) - 1;
  for (int I = Count - 1; I >= 0; --I, Value >>= Shift) S[size_t(I)] = HexDigits[Value & Mask];
  return S;
}

bool StartsWithNoCase(std::string_view S, std::string_view Prefix) {
  return S.size() >= Prefix.size() && SameText(S.substr(0, Prefix.size()), Prefix);
}

/// Whether a number that does not fit a double is too small rather than too large: its decimal
/// exponent (the exponent part plus the place of the first significant digit) is not positive.
bool TooSmall(std::string_view Number) {
  // Place is the number of digits before the point, or minus the number of zeros after it.
  // "1e-400" gives 1 - 400 = -399 and is too small; "1e400" gives 401 and is too large.
  long Place = 0;
  bool Point = false, Significant = false;
  size_t I = 0;
  for (; I < Number.size() && Number[I] != 'e' && Number[I] != 'E'; ++I) {
    if (Number[I] == '.') Point = true;
    else if (Number[I] != '0') Significant = true;
    if (Significant) break;
    if (Point && Number[I] == '0') --Place;
  }
  // Counts whole digits from the first significant one, so leading zeros do not matter: "00123"
  // gives 3.
  for (size_t J = I; !Point && J < Number.size() && Number[J] >= '0' && Number[J] <= '9'; ++J) ++Place;
  long Exp = 0;
  const size_t E = Number.find_first_of("eE");
  if (E != std::string_view::npos) {
    size_t J = E + 1;
    const bool Negative = J < Number.size() && Number[J] == '-';
    if (J < Number.size() && (Number[J] == '+' || Number[J] == '-')) ++J;
    for (; J < Number.size(); ++J)
      if (Exp < 100000) Exp = Exp * 10 + (Number[J] - '0');
    if (Negative) Exp = -Exp;
  }
  return Place + Exp <= 0;
}

/// Rounds to the nearest integer, halves to the even neighbour (the runtime's Round).
double RoundHalfEven(double X) { return std::nearbyint(X); }

}  // namespace

Integer ValLongInt(std::string_view S, Integer& Value) {
  Int64 V = 0;
  const Integer Code = ValInteger(S, 32, V);
  // Value keeps its old content on failure, unlike in ValDouble, which clears it first.
  if (Code == 0) Value = Integer(V);
  return Code;
}

Integer ValInt64(std::string_view S, Int64& Value) {
  Int64 V = 0;
  const Integer Code = ValInteger(S, 64, V);
  if (Code == 0) Value = V;
  return Code;
}

Integer ValDouble(std::string_view S, Double& Value) {
  Value = 0;
  size_t I = 0, N = S.size();
  while (I < N && S[I] == ' ') ++I;
  // Remembered for range errors, which are reported at the sign, or at the first digit if there is
  // no sign.
  const size_t Sign = I;
  if (I < N && (S[I] == '+' || S[I] == '-')) ++I;
  // Conversion starts after the sign because from_chars does not accept a "+"; a minus is applied
  // at the end.
  const size_t Start = I;
  // Counts digits on both sides of the point, so "5." and ".5" are numbers but "." is not.
  size_t Mantissa = 0;
  while (I < N && S[I] >= '0' && S[I] <= '9') ++I, ++Mantissa;
  if (I < N && S[I] == '.') {
    ++I;
    while (I < N && S[I] >= '0' && S[I] <= '9') ++I, ++Mantissa;
  }
  // "-" gives 2, one past its end, and "-x" also gives 2, the position of the "x".
  if (Mantissa == 0) return Integer(I == N ? N + 1 : I + 1);
  size_t End = I;  // the end of the longest valid number so far
  if (I < N && (S[I] == 'e' || S[I] == 'E')) {
    size_t J = I + 1;
    if (J < N && (S[J] == '+' || S[J] == '-')) ++J;
    const size_t ExpDigits = J;
    while (J < N && S[J] >= '0' && S[J] <= '9') ++J;
    // An exponent counts only if it has digits. In "4.7e" End stays at 3, so position 4, the "e",
    // is reported.
    if (J > ExpDigits) End = J;
  }
  if (End != N) return Integer(End + 1);
  double V = 0;
  auto [Ptr, Ec] = std::from_chars(S.data() + Start, S.data() + N, V);
  if (Ec == std::errc::result_out_of_range) {
    if (!TooSmall(S.substr(Start))) return Integer(Sign + 1);
    // A number too small for a double becomes 0 and succeeds, whereas one that is too large fails.
    V = 0;
  } else if (Ec != std::errc() || Ptr != S.data() + N) {
    return Integer(Sign + 1);
  }
  Value = Sign < N && S[Sign] == '-' ? -V : V;
  return 0;
}

// ---- Fixed-width digit strings ------------------------------------------------------------------

AnsiString HexB(Byte Value) { return Digits(Value, 4, 2); }
AnsiString HexW(Word Value) { return Digits(Value, 4, 4); }
AnsiString HexL(Cardinal Value) { return HexW(Word(Value >> 16)) + HexW(Word(Value)); }
AnsiString HexPtr(Cardinal Value) { return HexW(Word(Value)) + ":" + HexW(Word(Value >> 16)); }
AnsiString IntegerToHex(Cardinal Value) { return Digits(Value, 4, 8); }
AnsiString BinaryNibble(Byte Value) { return Digits(Value, 1, 4); }
AnsiString BinaryB(Byte Value) { return Digits(Value, 1, 8); }
AnsiString BinaryW(Word Value) { return Digits(Value, 1, 16); }
AnsiString BinaryL(Cardinal Value) { return Digits(Value, 1, 32); }
AnsiString IntToBin(Cardinal Value) { return Digits(Value, 1, 32); }
AnsiString OctalB(Byte Value) { return Digits(Value, 3, 3); }
// Six octal digits span 18 bits, so the first is 0 or 1: 65535 gives "177777".
AnsiString OctalW(Word Value) { return Digits(Value, 3, 6); }
AnsiString OctalL(Cardinal Value) { return Digits(Value, 3, 12); }
AnsiString GetHexStringFromByte(Byte Value) { return HexB(Value); }
AnsiString GetHexStringFromWord(Word Value) { return HexW(Value); }
// The cast shows negative numbers in two's complement: -1 gives "FFFFFFFF".
AnsiString GetHexStringFromInteger(Integer Value) { return HexL(Cardinal(Value)); }
AnsiString GetHexStringFromCardinal(Cardinal Value) { return HexL(Value); }
AnsiString GetBinaryStringFromByte(Byte Value) { return BinaryB(Value); }
AnsiString GetBinaryStringFromWord(Word Value) { return BinaryW(Value); }
AnsiString GetBinaryStringFromInteger(Integer Value) { return BinaryL(Cardinal(Value)); }
AnsiString GetOctalStringFromByte(Byte Value) { return OctalB(Value); }
AnsiString GetOctalStringFromWord(Word Value) { return OctalW(Value); }
AnsiString GetOctalStringFromInteger(Integer Value) { return OctalL(Cardinal(Value)); }

// ---- Digit strings of a chosen width ------------------------------------------------------------

AnsiString GetHexStringForBitWidth(Cardinal Value, Integer BitWidth) {
  AnsiString S = HexL(Value);
  // The limit at 0 matters because a negative count would become huge as a size_t. Width 10 wants
  // 3 digits, so 42 gives "02A". Digits other than leading zeros are kept even beyond the width,
  // and the value 0 with width 0 gives an empty text.
  const size_t Wanted = size_t(std::max<Integer>((BitWidth + 3) / 4, 0));
  size_t Lead = 0;
  while (S.size() - Lead > Wanted && S[Lead] == '0') ++Lead;
  return S.substr(Lead);
}

AnsiString IntToBinaryStr(Cardinal Value, Integer Width) {
  // A width out of range means all 32 bits here, whereas IntToBinaryDisplayStr limits it to 1 to
  // 32.
  if (Width <= 0 || Width > 32) Width = 32;
  return Digits(Value, 1, Width);
}

AnsiString IntToBinaryDisplayStr(Cardinal Value, Integer Width) {
  Width = LimitInt(Width, 1, 32);
  AnsiString Bits = BinaryL(Value);
  // Bits outside the width become blanks, which later remove the dashes beside them. For value 5
  // and width 6 the last two groups are "  00" and "0101", and the result is "00-0101".
  for (Integer I = 0; I < 32 - Width; ++I) Bits[size_t(I)] = ' ';
  AnsiString S;
  for (size_t G = 0; G < 8; ++G) {
    if (G) S += '-';
    S.append(Bits, G * 4, 4);
  }
  // A dash never stands at either end of S, so both neighbours exist.
  for (size_t I = 0; I < S.size(); ++I)
    if (S[I] == '-' && (S[I - 1] == ' ' || S[I + 1] == ' ')) S[I] = ' ';
  return Trim(S);
}

AnsiString HexStringToBinaryString(std::string_view Hex, Integer Width) {
  if (StartsWithNoCase(Hex, "0X")) Hex.remove_prefix(2);
  AnsiString S;
  S.reserve(Hex.size() * 4);
  for (char C : Hex) S += BinaryNibble(Byte(std::max(HexValue(C), 0)));
  if (Width > 0) {
    const size_t W = size_t(Width);
    // Padding and stripping exclude each other. "2F" expands to "00101111"; width 10 gives
    // "0000101111" and width 6 gives "101111". Width 4 also gives "101111", since stripping stops
    // at the first 1.
    if (S.size() < W) S.insert(0, W - S.size(), '0');
    size_t Lead = 0;
    while (S.size() - Lead > W && S[Lead] == '0') ++Lead;
    S.erase(0, Lead);
  }
  return S;
}

AnsiString BinaryStringToHexString(std::string_view Binary) {
  // The length is rounded up, so an incomplete leftmost group still gets a digit: "10110" gives
  // "16".
  AnsiString S((Binary.size() + 3) / 4, '0');
  for (size_t I = 0; I < Binary.size(); ++I) {
    const size_t FromRight = Binary.size() - 1 - I;
    if (Binary[I] == '1') {
      char& D = S[S.size() - 1 - FromRight / 4];
      // The digit serves as its own accumulator: it is read back as a value, gains one bit and is
      // stored again.
      D = HexDigits[HexValue(D) | (1 << (FromRight % 4))];
    }
  }
  return S;
}

// ---- Texts to numbers -------------------------------------------------------------------------

bool Str2Int(std::string_view S, Integer& Value) {
  if (S.empty()) {
    Value = 0;
    return true;
  }
  return ValLongInt(S, Value) == 0;
}

bool Str2Long(std::string_view S, Integer& Value) { return Str2Int(S, Value); }

bool Str2Word(std::string_view S, Integer& Value) {
  Integer V = 0;
  const Integer Code = ValLongInt(S, V);
  // "12x" stores 3, the position of the "x", so Value must not be read as a number without
  // checking the result.
  Value = Code == 0 ? V : Code;
  return Code == 0;
}

bool Str2Byte(std::string_view S, Byte& Value) {
  Integer V = 0;
  if (!Str2Int(S, V)) return false;
  // 300 is stored as 44 and -1 as 255; neither counts as a failure.
  Value = Byte(V);
  return true;
}

bool Str2Cardinal(std::string_view S, Cardinal& Value) {
  Int64 V = 0;
  if (!S.empty() && ValInt64(S, V) != 0) return false;
  // Parsing with 64 bits admits 4294967295, which a signed 32-bit parse would refuse. "-1" gives
  // that same value.
  Value = Cardinal(UInt64(V));
  return true;
}

bool Str2Double(std::string_view S, Double& Value) {
  if (S.empty()) {
    Value = 0;
    return true;
  }
  // ValDouble clears its output on failure, so a local is used to leave Value unchanged.
  Double V;
  if (ValDouble(S, V) != 0) return false;
  Value = V;
  return true;
}

bool Str2Single(std::string_view S, Single& Value) {
  Double V;
  if (!Str2Double(S, V)) return false;
  Value = Single(V);
  return true;
}

bool Str2Real(std::string_view S, Double& Value) { return Str2Double(S, Value); }

bool Str2Huge(std::string_view S, Int64& Value) {
  Double V;
  if (!Str2Double(S, V)) return false;
  const double R = RoundHalfEven(V);
  // The upper bound is excluded because it is 2 to the power 63, one more than an Int64 can hold;
  // converting it would be undefined. Written this way, the test also rejects NaN.
  if (!(R >= -9223372036854775808.0 && R < 9223372036854775808.0)) return false;
  Value = Int64(R);
  return true;
}

bool Str2Bool(std::string_view S, bool& Value) {
  if (SameText(S, "TRUE")) Value = true;
  else if (SameText(S, "FALSE")) Value = false;
  else return false;
  return true;
}

bool TryStrToFloatDot(std::string_view S, Double& Value) { return ValDouble(S, Value) == 0; }

void String2Unit(std::string_view S, Integer& Value) {
  // "100 ns" gives 100. A text that starts with a blank leaves nothing to convert, so Value stays
  // as it was.
  const size_t Blank = S.find(' ');
  if (Blank != std::string_view::npos) S = S.substr(0, Blank);
  Integer V;
  if (ValLongInt(S, V) == 0) Value = V;
}

Integer HexToInteger(std::string_view S) {
  Cardinal V = 0;
  for (char C : S) {
    const int D = HexValue(C);
    if (D < 0) break;
    // After eight digits the oldest ones are shifted out: "123456789" gives hexadecimal 23456789.
    V = V << 4 | Cardinal(D);
  }
  return Integer(V);
}

namespace {

/// All of S as hexadecimal digits; false when one is not.
bool AllHex(std::string_view S, UInt64& Value) {
  // An empty text succeeds with 0, so the callers with a default return 0 for it and not the
  // default.
  Value = 0;
  for (char C : S) {
    const int D = HexValue(C);
    if (D < 0) return false;
    Value = Value << 4 | UInt64(D);
  }
  return true;
}

}  // namespace

bool HexToInt(std::string_view S, Integer& Value) {
  // Prefixes are looked for before blanks are trimmed: "$ 1F" converts, but " $1F" fails at the
  // "$".
  if (S.starts_with("0x")) S.remove_prefix(2);
  if (S.starts_with('$')) S.remove_prefix(1);
  const AnsiString Rest = Trim(S);
  UInt64 V;
  const bool Ok = AllHex(Rest, V);
  // Only the low 32 bits are kept, so "FFFFFFFF" gives -1.
  Value = Ok ? Integer(Cardinal(V)) : 0;
  return Ok;
}

Integer HexToIntDef(std::string_view S, Integer Default) {
  if (StartsWithNoCase(S, "0X")) S.remove_prefix(2);
  UInt64 V;
  return AllHex(S, V) ? Integer(Cardinal(V)) : Default;
}

Int64 HexToInt64Def(std::string_view S, Int64 Default) {
  if (StartsWithNoCase(S, "0X")) S.remove_prefix(2);
  UInt64 V;
  return AllHex(S, V) ? Int64(V) : Default;
}

namespace {

bool BinDigits(std::string_view S, Cardinal& Value) {
  // Reads back the grouped form of IntToBinaryDisplayStr: "b00-0101" gives 5. The "B" has to be
  // the very first character, and a text without digits gives 0. Beyond 32 digits the earliest are
  // shifted out.
  if (!S.empty() && (S[0] == 'B' || S[0] == 'b')) S.remove_prefix(1);
  Value = 0;
  for (char C : S) {
    if (C == '0' || C == '1') Value = Value << 1 | Cardinal(C - '0');
    else if (C != ' ' && C != '-') return false;
  }
  return true;
}

}  // namespace

Integer BinToIntDef(std::string_view S, Integer Default) {
  Cardinal V;
  return BinDigits(S, V) ? Integer(V) : Default;
}

bool BinToInt(std::string_view S, Integer& Value) {
  Cardinal V;
  const bool Ok = BinDigits(S, V);
  Value = Ok ? Integer(V) : 0;
  return Ok;
}

// ---- Numbers to texts -------------------------------------------------------------------------

AnsiString GetStringFromBoolean(bool Value) { return Value ? "True" : "False"; }
AnsiString GetStringFromInteger(Integer Value) { return IntToStr(Value); }
AnsiString GetStringFromHugeInt(Int64 Value) { return IntToStr(Value); }
AnsiString GetStringFromDouble(Double Value) { return FloatToStrF(Value, ffFixed, 15, 2); }
AnsiString GetStringFromReal(Single Value) { return GetStringFromDouble(Value); }

// Halves go to the even neighbour: 0.125 gives "12%" and 0.375 gives "38%".
AnsiString GetStringFromPercent(Single Value) { return IntToStr(Int64(RoundHalfEven(double(Value) * 100))) + "%"; }

AnsiString ConvertDiskSizeToString(Int64 Size) {
  Single X = Single(Size);
  // Since the unit changes before a full 1024 is reached, 1000 bytes read "0.98 KB". Above GB
  // there is no further unit, so the number just grows.
  if (std::abs(X) < 1000) return IntToStr(Size) + " Bytes";
  X /= 1024;
  const char* Unit = " KB";
  if (X >= 1000) {
    X /= 1024;
    Unit = " MB";
    if (X >= 1000) {
      X /= 1024;
      Unit = " GB";
    }
  }
  return GetStringFromReal(X) + Unit;
}

AnsiString ConvertGateCountToString(Integer Count) {
  // The division truncates, so 47999 gives "47K" and 1999999 gives "1M". Counts up to 9999 are
  // shown in full.
  if (Count > 999999) return IntToStr(Count / 1000000) + "M";
  if (Count > 9999) return IntToStr(Count / 1000) + "K";
  return IntToStr(Count);
}

AnsiString ConvertPartIDToAlphaString(Integer PartID) {
  AnsiString S;
  // Subtracting 1 is needed because no letter stands for zero. For 28, 27 % 26 = 1 gives "B", then
  // N becomes 1 and puts "A" in front: "AB".
  for (Int64 N = PartID; N > 0; N = (N - 1) / 26) S.insert(S.begin(), char('A' + (N - 1) % 26));
  return S;
}

AnsiString ExtendedToEng(Extended Value) {
  struct TScale {
    double Least, Factor;
    const char* Suffix;
  };
  // Rows must stay in descending order, as the first match is used. Limits lie just below the
  // round value so that rounding cannot produce a fourth whole digit: 999.96 becomes "1.000k", not
  // "1000.0".
  static constexpr TScale Scales[] = {{9.995e17, 1e-18, "e18"},  {9.995e14, 1e-15, "e15"},  {9.995e11, 1e-12, "t"},
                                      {9.995e8, 1e-9, "g"},      {999500, 1e-6, "meg"},     {999.5, 1e-3, "k"},
                                      {0.9995, 1, ""},           {9.995e-4, 1e3, "m"},      {9.995e-7, 1e6, "u"},
                                      {9.995e-10, 1e9, "n"},     {9.995e-13, 1e12, "p"},    {9.995e-16, 1e15, "e-15"},
                                      {9.995e-19, 1e18, "e-18"}, {9.995e-22, 1e21, "e-21"}, {9.995e-25, 1e24, "e-24"}};
  AnsiString S = Value < 0 ? "-" : " ";
  double X = std::abs(Value);
  // Beyond the last scale the number would need four or more whole digits, so general notation
  // takes over.
  if (X >= 1e21) return S + FloatToStrF(X, ffGeneral, 4, 3);
  // These values remain for 0 and for anything below the smallest row, which print as zero without
  // a suffix.
  const char* Suffix = "";
  double Scaled = 0;
  for (const TScale& Row : Scales)
    if (X >= Row.Least) {
      Scaled = X * Row.Factor;
      Suffix = Row.Suffix;
      break;
    }
  // Keeps four significant digits: 47000 scales to 47, gets two decimals and reads " 47.00k".
  const Integer Decimals = Scaled >= 100 ? 1 : Scaled >= 10 ? 2 : 3;
  return S + FloatToStrF(Scaled, ffFixed, 4, Decimals) + Suffix;
}

Extended EngToExtended(std::string_view S) {
  if (S.empty()) return 0;
  Double V;
  const Integer Code = ValDouble(S, V);
  if (Code == 0) return V;
  // The error position marks the suffix. For "4.7k" the code is 4, so P is 3: "4.7" is converted
  // again and "k" makes it 4700.
  const size_t P = size_t(Code - 1);
  // If no number precedes the suffix, V is set to 0, so "k" alone gives 0.
  ValDouble(S.substr(0, P), V);
  if (P >= S.size()) return V;
  switch (UpCaseAscii(S[P])) {
    case 'F': return V * 1e-15;
    case 'P': return V * 1e-12;
    case 'N': return V * 1e-9;
    case 'U': return V * 1e-6;
    // Case is ignored, so a lone "M" always means a thousandth: "10M" is 0.01, and a million needs
    // "meg". Characters after the suffix are not examined.
    case 'M': return StartsWithNoCase(S.substr(P), "MEG") ? V * 1e6 : V * 1e-3;
    case 'K': return V * 1e3;
    case 'G': return V * 1e9;
    case 'T': return V * 1e12;
    default: return V;
  }
}

Integer GetHashID_ForString(std::string_view S) {
  Cardinal Sum = 0;
  // The sum wraps at 32 bits and is not unique: "ab" and "ca" both give 293. The Byte cast keeps
  // characters above 127 positive.
  for (size_t I = 0; I < S.size(); ++I) Sum += Cardinal(I + 1) * Byte(S[I]);
  return Integer(Sum);
}

// ---- Integers ---------------------------------------------------------------------------------

Integer LimitInt(Integer Value, Integer Min, Integer Max) {
  // Max is tested first, so if Min is greater than Max, a value above Max still gives Max.
  if (Value > Max) return Max;
  if (Value < Min) return Min;
  return Value;
}

Integer IntMax(Integer A, Integer B) { return A > B ? A : B; }
Integer IntMin(Integer A, Integer B) { return A < B ? A : B; }

void IntSwap(Integer& A, Integer& B) {
  const Integer T = A;
  A = B;
  B = T;
}

}  // namespace qw
