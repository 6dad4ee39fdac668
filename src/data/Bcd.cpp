// Packed decimals and time stamps: text, floating-point and currency conversions.
#include "data/Bcd.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/DateTime.h"
#include "base/Exceptions.h"

namespace qw {

namespace {

// Turns packed decimals into text, doubles, currency and integers and back, and time stamps into
// TDateTime and back. Text is the middle form for numbers: Parse splits it into sign, digits and
// places, and Pack trims these and fills the nibbles. The other number conversions print their
// value for StrToBcd or read what BcdToStr gives, and BcdCompare works on that text as well. Time
// stamps are checked field by field before they are encoded.
constexpr int cMaxDigits = 64;

/// The digits of a decimal without sign and point, with the count after the point.
struct TDigits {
  bool Negative = false;
  std::string Digits;  // '0'..'9', most significant first
  int Places = 0;
};

TBcd Pack(TDigits D) {
  // Leading zeros before the point carry nothing; trailing ones after it neither.
  while (D.Places > 0 && !D.Digits.empty() && D.Digits.back() == '0') {
    D.Digits.pop_back();
    --D.Places;
  }
  // Stops at the point, so zeros directly after it stay: "0.05" arrives as "005" with two places
  // and becomes "05".
  size_t Lead = 0;
  while (Lead < D.Digits.size() && int(D.Digits.size() - Lead) > D.Places && D.Digits[Lead] == '0') ++Lead;
  D.Digits.erase(0, Lead);
  if (D.Digits.empty()) D.Digits = "0";
  // The dropped places are cut off, not rounded.
  while (int(D.Digits.size()) > cMaxDigits && D.Places > 0) {  // too long: drop the last places
    D.Digits.pop_back();
    --D.Places;
  }
  if (int(D.Digits.size()) > cMaxDigits) throw EConvertError("BCD overflow");
  TBcd B;
  B.Precision = Byte(D.Digits.size());
  // Zero takes no sign, so "-0" packs the same as "0".
  bool Zero = D.Digits.find_first_not_of('0') == std::string::npos;
  B.SignSpecialPlaces = Byte(D.Places) | (D.Negative && !Zero ? 0x80 : 0);
  for (size_t I = 0; I < D.Digits.size(); ++I) {
    Byte N = Byte(D.Digits[I] - '0');
    // The buffer starts zeroed, so OR is enough: "125" gives the bytes 0x12 and 0x50.
    B.Fraction[I / 2] |= I % 2 == 0 ? Byte(N << 4) : N;
  }
  return B;
}

// Takes a point or a comma, once, but no exponent. One digit is required: "5." and ".5" pass, "-"
// and "." do not. On failure D may be half filled, so callers pass a fresh one.
bool Parse(std::string_view T, TDigits& D) {
  size_t I = 0;
  while (I < T.size() && T[I] == ' ') ++I;
  while (!T.empty() && T.back() == ' ') T.remove_suffix(1);
  if (I < T.size() && (T[I] == '-' || T[I] == '+')) D.Negative = T[I++] == '-';
  bool Point = false, Any = false;
  for (; I < T.size(); ++I) {
    char C = T[I];
    if (C >= '0' && C <= '9') {
      D.Digits += C;
      Any = true;
      if (Point) ++D.Places;
    } else if ((C == '.' || C == ',') && !Point) {
      Point = true;
    } else {
      return false;
    }
  }
  return Any;
}

}  // namespace

bool TryStrToBcd(std::string_view Text, TBcd& Value) {
  TDigits D;
  if (!Parse(Text, D)) return false;
  // Pack throws before the assignment, so Value keeps its old contents on overflow.
  try {
    Value = Pack(std::move(D));
  } catch (const EConvertError&) {
    return false;
  }
  return true;
}

TBcd StrToBcd(std::string_view Text) {
  TBcd B;
  if (!TryStrToBcd(Text, B)) throw EConvertError("'%s' is not a valid BCD value", {AnsiString(Text)});
  return B;
}

AnsiString BcdToStr(const TBcd& Value) {
  int N = Value.Precision, Places = Value.Places();
  // A default-constructed TBcd has no digits and reads as zero.
  if (N == 0) return "0";
  // Keeps the split position below from going negative.
  if (Places > N) Places = N;
  AnsiString S;
  for (int I = 0; I < N; ++I) S += char('0' + Value.Digit(I));
  AnsiString Int = S.substr(0, N - Places), Frac = S.substr(N - Places);
  while (!Frac.empty() && Frac.back() == '0') Frac.pop_back();
  size_t Lead = Int.find_first_not_of('0');
  Int = Lead == AnsiString::npos ? "0" : Int.substr(Lead);
  AnsiString R = Int;
  if (!Frac.empty()) R += "." + Frac;
  if (Value.IsNegative() && R != "0") R = "-" + R;
  return R;
}

TBcd DoubleToBcd(double Value) {
  if (!std::isfinite(Value)) throw EConvertError("Invalid floating-point value for a BCD");
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%.15g", Value);
  // Parse refuses exponents, so such a value is printed again in fixed notation: "1e-05" becomes
  // 0.00001 once the trailing zeros are trimmed.
  if (std::strchr(Buf, 'e')) std::snprintf(Buf, sizeof Buf, "%.20f", Value);
  return StrToBcd(Buf);
}

double BcdToDouble(const TBcd& Value) { return std::strtod(BcdToStr(Value).c_str(), nullptr); }

TBcd CurrToBcd(Currency Value) {
  Int64 Raw = Value.Raw();
  bool Negative = Raw < 0;
  // Negating as unsigned also holds for the lowest Int64, whose magnitude does not fit the signed
  // type.
  UInt64 Mag = Negative ? UInt64(0) - UInt64(Raw) : UInt64(Raw);
  AnsiString S = std::to_string(Mag);
  // Raw counts ten-thousandths; padding leaves a digit before the point, so 5 becomes "00005" and
  // then "0.0005".
  if (S.size() < 5) S.insert(0, 5 - S.size(), '0');
  S.insert(S.size() - 4, ".");
  return StrToBcd((Negative ? "-" : "") + S);
}

Currency BcdToCurr(const TBcd& Value) {
  // Rounded to four places, half away from zero; beyond the currency range an overflow.
  AnsiString S = BcdToStr(Value);
  bool Negative = !S.empty() && S[0] == '-';
  if (Negative) S.erase(0, 1);
  size_t P = S.find('.');
  AnsiString Int = S.substr(0, P), Frac = P == AnsiString::npos ? "" : S.substr(P + 1);
  // Must be read before the resize cuts the fifth place: 1.23455 has '5' there, so 12345 goes up
  // to 12346, which is 1.2346.
  bool Up = Frac.size() > 4 && Frac[4] >= '5';
  Frac.resize(4, '0');
  Int64 Raw = 0;
  for (char C : Int + Frac)
    if (__builtin_mul_overflow(Raw, 10, &Raw) || __builtin_add_overflow(Raw, C - '0', &Raw))
      throw EConvertError("BCD overflow");
  // Rounding up can overflow even when the digits themselves fitted.
  if (Up && __builtin_add_overflow(Raw, 1, &Raw)) throw EConvertError("BCD overflow");
  return Currency::FromRaw(Negative ? -Raw : Raw);
}

TBcd IntegerToBcd(Integer Value) { return StrToBcd(std::to_string(Value)); }

int BcdCompare(const TBcd& A, const TBcd& B) {
  auto Split = [](const TBcd& V, AnsiString& Int, AnsiString& Frac) {
    AnsiString S = BcdToStr(V);
    if (!S.empty() && S[0] == '-') S.erase(0, 1);
    size_t P = S.find('.');
    Int = S.substr(0, P);
    Frac = P == AnsiString::npos ? "" : S.substr(P + 1);
  };
  bool NA = A.IsNegative(), NB = B.IsNegative();
  AnsiString IA, FA, IB, FB;
  Split(A, IA, FA);
  Split(B, IB, FB);
  bool ZA = IA == "0" && FA.empty(), ZB = IB == "0" && FB.empty();
  // A zero with its sign bit set still equals plain zero.
  if (ZA) NA = false;
  if (ZB) NB = false;
  if (NA != NB) return NA ? -1 : 1;
  int Mag;
  // BcdToStr strips leading zeros, so the longer integer part is the larger number.
  if (IA.size() != IB.size()) Mag = IA.size() < IB.size() ? -1 : 1;
  else {
    // Equal lengths make text order the numeric order: 1.5 against 1.25 compares "150" with "125".
    size_t L = std::max(FA.size(), FB.size());
    FA.resize(L, '0');
    FB.resize(L, '0');
    int C = (IA + FA).compare(IB + FB);
    Mag = C < 0 ? -1 : C > 0 ? 1 : 0;
  }
  return NA ? -Mag : Mag;
}

bool IsSQLTimeStampValid(const TSQLTimeStamp& V) {
  TDateTime D, T;
  // The year is tested first because a negative one would turn into a large Word in the cast.
  return V.Year > 0 && TryEncodeDate(Word(V.Year), V.Month, V.Day, D) &&
         TryEncodeTime(V.Hour, V.Minute, V.Second, Word(V.Fractions), T);
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& V) {
  // An all-zero stamp stands for the zero date; the validity check below would refuse its year.
  if (V.Year == 0 && V.Month == 0 && V.Day == 0 && V.Hour == 0 && V.Minute == 0 && V.Second == 0 && V.Fractions == 0)
    return 0;
  if (!IsSQLTimeStampValid(V)) throw EConvertError("Invalid SQL time stamp");
  TDateTime D = EncodeDate(Word(V.Year), V.Month, V.Day);
  TDateTime T = EncodeTime(V.Hour, V.Minute, V.Second, Word(V.Fractions));
  // Before day zero the time of day counts away from zero: day -2 at 06:00 is -2.25, not -1.75.
  return D >= 0 ? D + T : D - T;
}

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime Value) {
  TSQLTimeStamp S;
  Word Y, M, D, H, N, Sec, MS;
  DecodeDate(Value, Y, M, D);
  DecodeTime(Value, H, N, Sec, MS);
  S.Year = SmallInt(Y);
  S.Month = M;
  S.Day = D;
  S.Hour = H;
  S.Minute = N;
  S.Second = Sec;
  S.Fractions = MS;
  return S;
}

AnsiString SQLTimeStampToStr(std::string_view Format, const TSQLTimeStamp& Value) {
  return FormatDateTime(Format.empty() ? std::string_view("c") : Format, SQLTimeStampToDateTime(Value));
}

}  // namespace qw
