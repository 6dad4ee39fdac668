// Floating-point and currency values as text and back: FloatToDecimal is the one source of
// digits; FloatToStrF and FormatFloat lay those digits out.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/Currency.h"
#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/FormatSettings.h"
#include "base/TextInternal.h"

namespace qw {

namespace {

constexpr int MaxFloatPrecision = 18;
// The largest raw currency value, 9223372036854775807, has 19 digits, so this precision keeps each
// of them.
constexpr int MaxCurrPrecision = 19;

// A finite TFloatRec stands for 0.Digits * 10^Exponent without trailing zeros, and zero has no
// digits at all. A count of 0 is therefore the test for zero throughout this code.
int DigitCount(const TFloatRec& R) { return int(std::strlen(R.Digits)); }
// Infinity and NaN are marked by reserved Exponent values, so this must be asked before Exponent
// is used as a number.
bool IsSpecial(const TFloatRec& R) { return R.Exponent == FloatRecInf || R.Exponent == FloatRecNaN; }

// Cuts R's digits to Keep digits, rounding half away from zero on the digits dropped, and
// removes trailing zeros.
void RoundDigits(TFloatRec& R, long Keep) {
  int Count = DigitCount(R);
  if (Keep < Count) {
    // The first dropped place lies before the first digit and is a zero, so the value vanishes:
    // 0.004 to one decimal has Exponent -2 and Keep -1.
    if (Keep < 0) {
      Count = 0;
    } else {
      // Keep may be 0, when the first digit alone decides. For 0.05 to one decimal, '5' rounds up,
      // the carry finds no digit to raise, and the result is "1" with Exponent 0, that is 0.1.
      bool Up = R.Digits[Keep] >= '5';
      Count = int(Keep);
      if (Up) {
        // The carry skips nines, which would become zeros and be trimmed anyway: "1996" kept to
        // three digits gives "2". If they are all nines, as in "996" kept to two, the result is
        // "1" with the exponent one higher.
        int K = Count - 1;
        while (K >= 0 && R.Digits[K] == '9') --K;
        if (K < 0) {
          R.Digits[0] = '1';
          Count = 1;
          ++R.Exponent;
        } else {
          ++R.Digits[K];
          Count = K + 1;
        }
      }
    }
  }
  while (Count > 0 && R.Digits[Count - 1] == '0') --Count;
  R.Digits[Count] = '\0';
  // Gives zero one form. Negative stays set, so callers check the digit count before writing a
  // sign.
  if (Count == 0) R.Exponent = 0;
}

// The shortest round-trip digits of a finite, non-zero value.
void ShortestDigits(TFloatRec& R, double Value) {
  char Buf[40];
  // Without a precision argument to_chars writes the fewest digits that read back as the same
  // value, such as 1.2345e+03 for 1234.5.
  auto End = std::to_chars(Buf, Buf + sizeof Buf, std::fabs(Value), std::chars_format::scientific).ptr;
  char* E = std::find(Buf, End, 'e');
  int Count = 0;
  for (char* P = Buf; P < E; ++P)
    if (*P != '.') R.Digits[Count++] = *P;
  R.Digits[Count] = '\0';
  int Exp = 0;
  // from_chars accepts a minus but not a plus, so a plus is skipped first.
  std::from_chars(E + 1 + (E[1] == '+'), End, Exp);
  // Moves the point in front of the first digit: 1.2345e+03 becomes "12345" with Exponent 4.
  R.Exponent = SmallInt(Exp + 1);
}

}  // namespace

void FloatToDecimal(TFloatRec& Result, Extended Value, Integer Precision, Integer Decimals) {
  Result = TFloatRec();
  if (std::isnan(Value)) {
    Result.Exponent = FloatRecNaN;
    return;
  }
  // Read from the sign bit so that infinities and negative zero carry it too; NaN has already left
  // without a sign.
  Result.Negative = std::signbit(Value);
  if (std::isinf(Value)) {
    Result.Exponent = FloatRecInf;
    return;
  }
  if (Value == 0) return;
  ShortestDigits(Result, Value);
  Precision = std::clamp(Precision, 1, MaxFloatPrecision);
  // Exponent + Decimals is the number of digits down to the last wanted decimal. Rounding works on
  // the shortest decimal text, not the binary value: 1.005 to two decimals keeps three digits of
  // "1005" and gives 1.01, although the stored double lies slightly below 1.005.
  RoundDigits(Result, std::min(long(Precision), long(Result.Exponent) + Decimals));
}

namespace {

// Digits of a currency's raw value, rounded once to the tighter of the two limits.
void CurrencyDecimal(TFloatRec& R, Int64 Raw, int Precision, long Decimals) {
  R = TFloatRec();
  R.Negative = Raw < 0;
  // Subtracting as unsigned also works for the lowest Int64, whose positive counterpart does not
  // fit a signed one.
  UInt64 Magnitude = Raw < 0 ? UInt64(0) - UInt64(Raw) : UInt64(Raw);
  if (Magnitude == 0) return;
  auto End = std::to_chars(R.Digits, R.Digits + 20, Magnitude).ptr;
  *End = '\0';
  // The raw value counts ten-thousandths, so the point sits four digits from the end. Raw 12345
  // has five digits and Exponent 1, meaning 1.2345; raw 5 has Exponent -3, meaning 0.0005.
  R.Exponent = SmallInt(End - R.Digits - 4);
  RoundDigits(R, std::min(long(Precision), long(R.Exponent) + Decimals));
}

}  // namespace

void FloatToDecimal(TFloatRec& Result, Currency Value, Integer Decimals) {
  CurrencyDecimal(Result, Value.Raw(), MaxCurrPrecision, Decimals);
}

namespace {

// A value of either kind, so that one layout serves floats and currency.
struct TNumber {
  // Kind tells which of the next two fields holds the value; the other stays 0. The order matters
  // to the brace initializers that build currency values.
  TFloatValue Kind;
  double Float = 0;
  Int64 Raw = 0;

  TFloatRec Decimal(int Precision, int Decimals) const {
    TFloatRec R;
    // CurrencyDecimal takes its precision as given, so the limit is applied here, while
    // FloatToDecimal clamps its own.
    if (Kind == fvCurrency) CurrencyDecimal(R, Raw, std::clamp(Precision, 1, MaxCurrPrecision), Decimals);
    else FloatToDecimal(R, Float, Precision, Decimals);
    return R;
  }
  int MaxPrecision() const { return Kind == fvCurrency ? MaxCurrPrecision : MaxFloatPrecision; }
  // Looks at the exact value before rounding; FormatNumber checks separately for values that round
  // to zero.
  bool IsZero() const { return Kind == fvCurrency ? Raw == 0 : Float == 0; }
  bool IsNegative() const { return Kind == fvCurrency ? Raw < 0 : Float < 0; }
};

AnsiString SpecialText(const TFloatRec& R) {
  if (R.Exponent == FloatRecNaN) return "NAN";
  return R.Negative ? "-INF" : "INF";
}

void AppendExponent(AnsiString& Out, int Exp, int MinDigits, bool PlusSign) {
  if (Exp < 0) Out += '-';
  else if (PlusSign) Out += '+';
  AnsiString Text = std::to_string(std::abs(Exp));
  // MinDigits pads but does not cut: 5 with three digits gives "005", and 123 with two stays
  // "123".
  if (int(Text.size()) < MinDigits) Out.append(std::size_t(MinDigits) - Text.size(), '0');
  Out += Text;
}

// Digit I of the value's decimal form 0.D1D2...; zeros beyond the stored digits.
char DigitAt(const TFloatRec& R, int Count, int I) { return I >= 0 && I < Count ? R.Digits[I] : '0'; }

// The integer part of R with optional thousand separators, then Decimals fraction digits.
void AppendFixed(AnsiString& Out, const TFloatRec& R, int Decimals, AnsiChar Thousands, const TFormatSettings& FS) {
  // Cuts without rounding, so R must already be rounded to Decimals places. The sign is left to
  // the caller.
  int Count = DigitCount(R);
  if (R.Exponent <= 0 || Count == 0) {
    Out += '0';
  } else {
    for (int I = 0; I < R.Exponent; ++I) {
      Out += DigitAt(R, Count, I);
      // Counts the integer digits still to come, so a separator goes wherever a multiple of three
      // remains: 1234567 gets one after the 1 and one after the 4.
      int Left = R.Exponent - 1 - I;
      if (Thousands && Left > 0 && Left % 3 == 0) Out += Thousands;
    }
  }
  if (Decimals > 0) {
    Out += FS.DecimalSeparator;
    // Start is negative for values below 0.1, where DigitAt supplies the zeros after the point:
    // 0.005 has Exponent -2, so places -2, -1 and 0 give "005".
    int Start = Count == 0 ? 0 : R.Exponent;
    for (int I = 0; I < Decimals; ++I) Out += Count == 0 ? '0' : DigitAt(R, Count, Start + I);
  }
}

AnsiString GeneralText(const TFloatRec& R, int Precision, int ExpDigits, const TFormatSettings& FS) {
  int Count = DigitCount(R);
  // Covers negative zero and negatives rounded to zero, so "-0" is not written.
  if (Count == 0) return "0";
  AnsiString Out;
  if (R.Negative) Out += '-';
  // Plain notation ends where zeros would have to stand in for digits beyond the precision, or
  // below 0.0001. With precision 15, 1E14 is written out in full and 1E15 stays in exponent form;
  // 0.0001 has Exponent -3 and stays plain, while 0.00001 becomes "1E-5".
  if (R.Exponent > Precision || R.Exponent < -3) {
    Out += R.Digits[0];
    if (Count > 1) {
      Out += FS.DecimalSeparator;
      Out.append(R.Digits + 1, std::size_t(Count - 1));
    }
    Out += 'E';
    AppendExponent(Out, R.Exponent - 1, std::clamp(ExpDigits, 0, 4), false);
  } else if (R.Exponent <= 0) {
    Out += '0';
    Out += FS.DecimalSeparator;
    Out.append(std::size_t(-R.Exponent), '0');
    Out.append(R.Digits, std::size_t(Count));
  } else {
    // DigitAt fills up with zeros when the integer part is longer than the digits: "12" with
    // Exponent 4 gives "1200".
    for (int I = 0; I < R.Exponent; ++I) Out += DigitAt(R, Count, I);
    if (Count > R.Exponent) {
      Out += FS.DecimalSeparator;
      Out.append(R.Digits + R.Exponent, std::size_t(Count - R.Exponent));
    }
  }
  return Out;
}

// The currency string and sign around a formatted amount.
AnsiString CurrencyText(const AnsiString& Amount, bool Negative, const TFormatSettings& FS) {
  // Amount arrives without a sign, so the minus or the parentheses come from the pattern chosen
  // here. Values outside the listed cases use the default pattern, which also serves 0.
  const AnsiString& C = FS.CurrencyString;
  if (!Negative) {
    switch (FS.CurrencyFormat) {
      case 1: return Amount + C;
      case 2: return C + ' ' + Amount;
      case 3: return Amount + ' ' + C;
      default: return C + Amount;
    }
  }
  switch (FS.NegCurrFormat) {
    case 1: return '-' + C + Amount;
    case 2: return C + '-' + Amount;
    case 3: return C + Amount + '-';
    case 4: return '(' + Amount + C + ')';
    case 5: return '-' + Amount + C;
    case 6: return Amount + '-' + C;
    case 7: return Amount + C + '-';
    case 8: return '-' + Amount + ' ' + C;
    case 9: return '-' + C + ' ' + Amount;
    case 10: return Amount + ' ' + C + '-';
    case 11: return C + ' ' + Amount + '-';
    case 12: return C + ' ' + '-' + Amount;
    case 13: return Amount + '-' + ' ' + C;
    case 14: return "(" + C + ' ' + Amount + ')';
    case 15: return '(' + Amount + ' ' + C + ')';
    default: return '(' + C + Amount + ')';
  }
}

AnsiString NumberToText(const TNumber& N, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& FS) {
  Precision = std::clamp(Precision, 1, N.MaxPrecision());
  switch (Format) {
    case ffExponent: {
      // The huge decimal limit leaves Precision as the one that counts. For 1234.5 with Precision
      // 4 and Digits 2, the digits round to "1235" and the text is "1.235E+03".
      TFloatRec R = N.Decimal(Precision, 9999);
      if (IsSpecial(R)) return SpecialText(R);
      int Count = DigitCount(R);
      AnsiString Out;
      if (R.Negative && Count > 0) Out += '-';
      Out += DigitAt(R, Count, 0);
      if (Precision > 1) {
        Out += FS.DecimalSeparator;
        for (int I = 1; I < Precision; ++I) Out += DigitAt(R, Count, I);
      }
      Out += 'E';
      // Digits is the minimum width of the exponent here, not a number of decimals. Zero gets
      // exponent 0.
      AppendExponent(Out, Count ? R.Exponent - 1 : 0, std::clamp(Digits, 0, 4), true);
      return Out;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      Digits = std::clamp(Digits, 0, 18);
      TFloatRec R = N.Decimal(Precision, Digits);
      if (IsSpecial(R)) return SpecialText(R);
      // An integer part longer than the precision would need invented digits, so it goes out in
      // exponent form, without grouping or currency string.
      if (R.Exponent > Precision) return GeneralText(R, Precision, 0, FS);
      AnsiString Out;
      // A small negative that rounds to zero loses its sign: -0.001 with two decimals gives
      // "0.00".
      bool Negative = R.Negative && DigitCount(R) > 0;
      if (Negative && Format != ffCurrency) Out += '-';
      AppendFixed(Out, R, Digits, Format == ffFixed ? '\0' : FS.ThousandSeparator, FS);
      return Format == ffCurrency ? CurrencyText(Out, Negative, FS) : Out;
    }
    default: {
      TFloatRec R = N.Decimal(Precision, 9999);
      if (IsSpecial(R)) return SpecialText(R);
      return GeneralText(R, Precision, Digits, FS);
    }
  }
}

// ---- Picture formats ----------------------------------------------------------------------

// Sections of a picture: positive;negative;zero, split outside quotes.
int SplitSections(std::string_view Fmt, std::string_view (&Sections)[3]) {
  int N = 0;
  std::size_t Start = 0;
  char Quote = 0;
  // Runs one step past the end so that the last section is closed like the others, even after an
  // unclosed quote. An empty picture therefore still counts as one section.
  for (std::size_t I = 0; I <= Fmt.size(); ++I) {
    if (I < Fmt.size() && Quote) {
      if (Fmt[I] == Quote) Quote = 0;
      continue;
    }
    if (I < Fmt.size() && (Fmt[I] == '\'' || Fmt[I] == '"')) {
      Quote = Fmt[I];
      continue;
    }
    if (I == Fmt.size() || Fmt[I] == ';') {
      Sections[N++] = Fmt.substr(Start, I - Start);
      Start = I + 1;
      // The array holds three sections; text after a third semicolon is ignored.
      if (N == 3) break;
    }
  }
  return N;
}

// What a section asks for: the digit placeholders around the decimal point, grouping and an
// exponent.
struct TPicture {
  // Filled by ReadPicture and read by LayOutPicture. For "#,##0.0#" it holds four integer places,
  // the first '0' at index 3, two fraction places and one fraction digit that is always shown.
  int IntPlaces = 0;      // placeholders before the decimal point
  int FracPlaces = 0;     // placeholders after it
  int FirstIntZero = -1;  // index of the first '0' before the point
  int LastFracZero = 0;   // fraction digits always shown (up to the last '0')
  bool HasPoint = false;
  bool Thousands = false;
  bool Scientific = false;
};

bool IsExponentAt(std::string_view S, std::size_t I) {
  // An E without a sign after it is ordinary text, so words in a picture do not turn it
  // scientific.
  return (S[I] == 'E' || S[I] == 'e') && I + 1 < S.size() && (S[I + 1] == '+' || S[I + 1] == '-');
}

TPicture ReadPicture(std::string_view S) {
  TPicture P;
  for (std::size_t I = 0; I < S.size(); ++I) {
    char C = S[I];
    if (C == '\'' || C == '"') {
      std::size_t Close = S.find(C, I + 1);
      // The loop's own increment then steps past the closing quote; an unclosed quote takes the
      // rest of the section.
      I = Close == std::string_view::npos ? S.size() : Close;
    } else if (C == '0' || C == '#') {
      if (P.HasPoint) {
        ++P.FracPlaces;
        if (C == '0') P.LastFracZero = P.FracPlaces;
      } else {
        if (C == '0' && P.FirstIntZero < 0) P.FirstIntZero = P.IntPlaces;
        ++P.IntPlaces;
      }
    } else if (C == '.') {
      P.HasPoint = true;
    } else if (C == ',') {
      P.Thousands = true;
    } else if (IsExponentAt(S, I)) {
      P.Scientific = true;
      // Zeros after the exponent sign set its width and must not be counted as digit places.
      break;
    }
  }
  return P;
}

AnsiString LayOutPicture(std::string_view S, const TPicture& P, const TFloatRec& R, bool Minus,
                         const TFormatSettings& FS) {
  int Count = DigitCount(R);
  // The integer and fraction digits to place, and the exponent when scientific.
  std::string Int, Frac;
  int Exponent = 0;
  if (P.Scientific) {
    // The integer places take the first digits and the exponent makes up for them. 12345 in
    // "0.00E+00" arrives as "123" with Exponent 5, so "1" and "23" are placed with exponent 4,
    // giving "1.23E+04".
    if (Count > 0) Exponent = R.Exponent - P.IntPlaces;
    for (int I = 0; I < P.IntPlaces && Count > 0; ++I) Int += DigitAt(R, Count, I);
    for (int I = P.IntPlaces; I < Count; ++I) Frac += R.Digits[I];
  } else {
    for (int I = 0; I < R.Exponent; ++I) Int += DigitAt(R, Count, I);
    for (int I = std::max(0, int(R.Exponent)); I < Count; ++I) Frac += R.Digits[I];
    // The zeros between the point and the first digit are not stored in R: 0.005 has Exponent -2
    // and needs two of them before its 5.
    if (R.Exponent < 0 && Count > 0) Frac.insert(0, std::size_t(-R.Exponent), '0');
  }
  // Every integer place from the first '0' onward must show a digit, so "#000" has a minimum of
  // three and 5 comes out as "005".
  int MinInt = P.FirstIntZero < 0 ? 0 : P.IntPlaces - P.FirstIntZero;
  if (int(Int.size()) < MinInt) Int.insert(0, std::size_t(MinInt) - Int.size(), '0');
  if (int(Frac.size()) < P.LastFracZero) Frac.append(std::size_t(P.LastFracZero) - Frac.size(), '0');
  // Cut to the places available; the loop after this drops trailing zeros that fall on '#' places.
  Frac.resize(std::min(Frac.size(), std::size_t(P.FracPlaces)));
  while (int(Frac.size()) > P.LastFracZero && Frac.back() == '0') Frac.pop_back();

  AnsiString Out;
  if (Minus) Out += '-';
  int IntLen = int(Int.size());
  int IntSlot = 0, FracSlot = 0;
  bool AfterPoint = false;
  auto PutInt = [&](int Index) {
    Out += Int[std::size_t(Index)];
    int Left = IntLen - 1 - Index;
    // Padding zeros are grouped like other digits, so 12 in "0,000" becomes "0,012".
    if (P.Thousands && Left > 0 && Left % 3 == 0) Out += FS.ThousandSeparator;
  };
  // This second walk must treat quotes, placeholders and the exponent as ReadPicture does, or the
  // slots would no longer match the counted places.
  for (std::size_t I = 0; I < S.size(); ++I) {
    char C = S[I];
    if (C == '\'' || C == '"') {
      std::size_t Close = S.find(C, I + 1);
      if (Close == std::string_view::npos) Close = S.size();
      Out.append(S.substr(I + 1, Close - I - 1));
      I = Close;
    } else if (C == '0' || C == '#') {
      if (!AfterPoint) {
        // The first integer placeholder also takes the digits that have no place of their own.
        int Index = IntSlot - (P.IntPlaces - IntLen);
        // Index lines the digits up with the right end of the places. With five digits and three
        // places it starts at 2, so digits 0 and 1 go out first; with two digits and four places
        // it starts at -2 and the first two places stay empty.
        if (IntSlot == 0)
          for (int K = 0; K < Index; ++K) PutInt(K);
        if (Index >= 0 && Index < IntLen) PutInt(Index);  // placeholders past an exponent have none
        ++IntSlot;
      } else {
        if (FracSlot < int(Frac.size())) Out += Frac[std::size_t(FracSlot)];
        ++FracSlot;
      }
    } else if (C == '.') {
      if (!AfterPoint) {
        if (P.IntPlaces == 0 && IntLen > 0)  // no integer placeholder: the digits go here
          for (int K = 0; K < IntLen; ++K) PutInt(K);
        // The separator depends on digits being left to follow it, so 5 in "0.##" gives "5" and
        // not "5.".
        if (!Frac.empty()) Out += FS.DecimalSeparator;
        AfterPoint = true;
      }
    } else if (C == ',') {
      // grouping is placed with the digits
    } else if (IsExponentAt(S, I)) {
      Out += C;
      std::size_t J = I + 2;
      int MinDigits = 0;
      while (J < S.size() && S[J] == '0') ++MinDigits, ++J;
      AppendExponent(Out, Exponent, std::min(MinDigits, 4), S[I + 1] == '+');
      // Steps over the sign and the zeros just consumed, allowing for the loop's increment.
      I = J - 1;
    } else {
      Out += C;
    }
  }
  return Out;
}

AnsiString FormatNumber(std::string_view Fmt, const TNumber& N, const TFormatSettings& FS) {
  const int GeneralPrecision = N.Kind == fvCurrency ? MaxCurrPrecision : 15;
  // Infinity and NaN have no digits to fill a picture with, so they go to NumberToText, which
  // writes their names.
  if (Fmt.empty() || (N.Kind == fvExtended && !std::isfinite(N.Float)))
    return NumberToText(N, ffGeneral, GeneralPrecision, 0, FS);
  std::string_view Sections[3];
  int Count = SplitSections(Fmt, Sections);
  // An empty section counts as absent, so "0.00;;" formats negatives and zero with the first
  // section.
  bool HasNegative = Count >= 2 && !Sections[1].empty();
  bool HasZero = Count >= 3 && !Sections[2].empty();
  int Section = N.IsZero() && HasZero ? 2 : N.IsNegative() && HasNegative ? 1 : 0;
  for (;;) {
    std::string_view S = Sections[Section];
    TPicture P = ReadPicture(S);
    int Digits = P.IntPlaces + P.FracPlaces;
    // A scientific picture rounds to its total number of places, a plain one to its fraction
    // places.
    TFloatRec R = P.Scientific ? N.Decimal(std::clamp(Digits, 1, N.MaxPrecision()), 9999)
                               : N.Decimal(N.MaxPrecision(), P.FracPlaces);
    bool RoundedToZero = DigitCount(R) == 0;
    // A value that rounds to zero switches to the zero section: -0.001 with "0.00;(0.00);none"
    // first picks the negative section, then gives "none". The switch can happen once, since
    // Section is then 2, so the loop ends.
    if (RoundedToZero && HasZero && Section != 2) {
      Section = 2;
      continue;
    }
    if (!P.Scientific && R.Exponent > 18) return NumberToText(N, ffGeneral, GeneralPrecision, 0, FS);
    // A section for negatives brings its own marks, so the automatic minus belongs to the first
    // section alone.
    bool Minus = Section == 0 && R.Negative && !RoundedToZero;
    return LayOutPicture(S, P, R, Minus, FS);
  }
}

// ---- Reading numbers ----------------------------------------------------------------------

// A decimal number split into its parts: Value = 0.Digits * 10^Exponent.
struct TDecimalText {
  bool Negative = false;
  std::string Digits;  // significant digits, no leading zeros
  long Exponent = 0;
};

bool ReadDecimal(std::string_view S, AnsiChar DecimalSeparator, TDecimalText& D) {
  std::size_t I = 0, N = S.size();
  while (I < N && S[I] == ' ') ++I;
  while (N > I && S[N - 1] == ' ') --N;
  if (I < N && (S[I] == '+' || S[I] == '-')) D.Negative = S[I++] == '-';
  bool AnyDigit = false, Point = false;
  long PointPos = 0;
  for (; I < N; ++I) {
    char C = S[I];
    if (C >= '0' && C <= '9') {
      AnyDigit = true;
      if (C == '0' && D.Digits.empty()) {
        // PointPos is the exponent for 0.Digits: "120.5" gives "1205" with 3, and "0.00123" gives
        // "123" with -2.
        if (Point) --PointPos;  // leading zeros after the point shift the exponent only
        continue;
      }
      D.Digits += C;
      if (!Point) ++PointPos;
    } else if (C == DecimalSeparator && !Point) {
      Point = true;
    } else {
      break;
    }
  }
  // Refuses empty text, a lone sign and a lone separator.
  if (!AnyDigit) return false;
  long Exp = 0;
  if (I < N && (S[I] == 'e' || S[I] == 'E')) {
    ++I;
    bool NegExp = false;
    if (I < N && (S[I] == '+' || S[I] == '-')) NegExp = S[I++] == '-';
    if (I == N) return false;
    for (; I < N && S[I] >= '0' && S[I] <= '9'; ++I)
      if (Exp < 100000) Exp = Exp * 10 + (S[I] - '0');
    if (NegExp) Exp = -Exp;
  }
  // Anything left over, such as a second separator, a thousand separator or an inner space, makes
  // the text invalid.
  if (I != N) return false;
  while (!D.Digits.empty() && D.Digits.back() == '0') D.Digits.pop_back();
  D.Exponent = D.Digits.empty() ? 0 : PointPos + Exp;
  return true;
}

bool ReadSpecial(std::string_view S, Extended& Value) {
  std::size_t I = 0, N = S.size();
  while (I < N && S[I] == ' ') ++I;
  while (N > I && S[N - 1] == ' ') --N;
  S = S.substr(I, N - I);
  auto Is = [&](std::string_view Word) {
    // Letters of the input are raised to upper case before comparing, so Word has to be given in
    // upper case. This accepts the names SpecialText writes, in either case.
    return S.size() == Word.size() && std::equal(S.begin(), S.end(), Word.begin(), [](char A, char B) {
             return (A >= 'a' && A <= 'z' ? char(A - 32) : A) == B;
           });
  };
  if (Is("NAN")) Value = std::numeric_limits<double>::quiet_NaN();
  else if (Is("INF") || Is("+INF")) Value = std::numeric_limits<double>::infinity();
  else if (Is("-INF")) Value = -std::numeric_limits<double>::infinity();
  else return false;
  return true;
}

// Rounds 0.Digits * 10^Exponent to four decimals, half to even, into a currency's raw value.
bool DecimalToRaw(const char* Digits, int Count, long Exponent, bool Negative, Int64& Raw) {
  long Keep = Exponent + 4;  // digits down to the fourth decimal
  // The first digit is not zero, so more than 19 kept digits mean at least 10^19, beyond the raw
  // range.
  if (Keep > 19) return false;
  // Nineteen digits can exceed 64 signed bits, so the sum is built in 128 and compared with the
  // limit after rounding.
  unsigned __int128 Acc = 0;
  for (long I = 0; I < Keep; ++I) Acc = Acc * 10 + unsigned(I < Count ? Digits[I] - '0' : 0);
  if (Keep < Count) {
    // Below 0.00001 the first dropped digit is one of the zeros before the digits.
    int Dropped = Keep >= 0 ? Digits[Keep] - '0' : 0;
    bool Rest = false;
    for (long I = Keep >= 0 ? Keep + 1 : 0; I < Count; ++I) Rest |= Digits[I] != '0';
    // An exact half goes to the even neighbour. 1.00005 leaves 10000 with a dropped 5 and stays,
    // while 1.00015 leaves 10001 and becomes 10002. One further non-zero digit makes it more than
    // half and rounds up.
    if (Dropped > 5 || (Dropped == 5 && (Rest || (Acc & 1)))) ++Acc;
  }
  // The same limit holds for both signs, so negating the result cannot overflow.
  if (Acc > static_cast<unsigned __int128>(MaxInt64)) return false;
  Raw = Negative ? -Int64(Acc) : Int64(Acc);
  return true;
}

constexpr const char* SInvalidFloat = "'%s' is not a valid floating point value";

}  // namespace

// ---- Public routines ----------------------------------------------------------------------

void RaiseConvertError(const char* Fmt, std::string_view S) {
  // Does not return; StrToFloat and StrToCurr rely on this, as they return their value right after
  // the failure branch.
  AnsiString Text(S);
  throw EConvertError(Fmt, {Text});
}

AnsiString FloatToStr(Extended Value) { return FloatToStr(Value, DefaultFormatSettings()); }
AnsiString FloatToStr(Extended Value, const TFormatSettings& Settings) {
  // Fifteen digits hide binary noise: 0.1 + 0.2 has the shortest digits 30000000000000004 and
  // prints as 0.3.
  return FloatToStrF(Value, ffGeneral, 15, 0, Settings);
}
AnsiString FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits) {
  return FloatToStrF(Value, Format, Precision, Digits, DefaultFormatSettings());
}
AnsiString FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                       const TFormatSettings& Settings) {
  return NumberToText(TNumber{fvExtended, Value}, Format, Precision, Digits, Settings);
}
AnsiString FormatFloat(std::string_view Fmt, Extended Value) {
  return FormatFloat(Fmt, Value, DefaultFormatSettings());
}
AnsiString FormatFloat(std::string_view Fmt, Extended Value, const TFormatSettings& Settings) {
  return FormatNumber(Fmt, TNumber{fvExtended, Value}, Settings);
}

AnsiString FloatArgToText(const TVarRec& Arg, TFloatFormat Format, Integer Precision, Integer Digits,
                          const TFormatSettings& Settings) {
  // Any argument not marked as currency is read through VExtended, so the caller must have ruled
  // out other types.
  TNumber N = Arg.VType == TVarRec::vtCurrency ? TNumber{fvCurrency, 0, Arg.VCurrency->Raw()}
                                               : TNumber{fvExtended, Arg.VExtended};
  return NumberToText(N, Format, Precision, Digits, Settings);
}

bool TryStrToFloat(std::string_view S, Extended& Value) { return TryStrToFloat(S, Value, DefaultFormatSettings()); }
bool TryStrToFloat(std::string_view S, Extended& Value, const TFormatSettings& Settings) {
  TDecimalText D;
  // The names of infinity and NaN are tried after the text has failed as a decimal number.
  if (!ReadDecimal(S, Settings.DecimalSeparator, D)) return ReadSpecial(S, Value);
  if (D.Digits.empty()) {
    // Keeps the sign of zero, so "-0" reads as negative zero.
    Value = D.Negative ? -0.0 : 0.0;
    return true;
  }
  // Beyond these bounds the value is certainly out of range or certainly zero.
  if (D.Exponent > 310) return false;
  if (D.Exponent < -330) {
    Value = D.Negative ? -0.0 : 0.0;
    return true;
  }
  // Rebuilt with a point because from_chars knows no other separator: "1,5" read with a comma
  // becomes "0.15e1".
  std::string Text = "0." + D.Digits + "e" + std::to_string(D.Exponent);
  double V = 0;
  auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), V);
  if (Ec == std::errc::result_out_of_range) {
    // from_chars reports overflow and underflow with the same code. A positive exponent means too
    // large, which fails; otherwise the value is too small and becomes zero.
    if (D.Exponent > 0) return false;
    V = 0;
  } else if (Ec != std::errc() || End != Text.data() + Text.size()) {
    return false;
  }
  Value = D.Negative ? -V : V;
  return true;
}
Extended StrToFloat(std::string_view S) { return StrToFloat(S, DefaultFormatSettings()); }
Extended StrToFloat(std::string_view S, const TFormatSettings& Settings) {
  Extended V;
  if (!TryStrToFloat(S, V, Settings)) RaiseConvertError(SInvalidFloat, S);
  return V;
}
Extended StrToFloatDef(std::string_view S, Extended Default) {
  return StrToFloatDef(S, Default, DefaultFormatSettings());
}
Extended StrToFloatDef(std::string_view S, Extended Default, const TFormatSettings& Settings) {
  Extended V;
  // Whatever makes the text unreadable or out of range leads to Default, without an exception.
  return TryStrToFloat(S, V, Settings) ? V : Default;
}

AnsiString CurrToStr(Currency Value) { return CurrToStr(Value, DefaultFormatSettings()); }
AnsiString CurrToStr(Currency Value, const TFormatSettings& Settings) {
  return CurrToStrF(Value, ffGeneral, 0, Settings);
}
AnsiString CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits) {
  return CurrToStrF(Value, Format, Digits, DefaultFormatSettings());
}
AnsiString CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits, const TFormatSettings& Settings) {
  // Passes the full 19 digits as precision, so Digits alone decides the rounding and the amount
  // does not go through a double.
  return NumberToText(TNumber{fvCurrency, 0, Value.Raw()}, Format, MaxCurrPrecision, Digits, Settings);
}
AnsiString FormatCurr(std::string_view Fmt, Currency Value) { return FormatCurr(Fmt, Value, DefaultFormatSettings()); }
AnsiString FormatCurr(std::string_view Fmt, Currency Value, const TFormatSettings& Settings) {
  return FormatNumber(Fmt, TNumber{fvCurrency, 0, Value.Raw()}, Settings);
}

bool TryStrToCurr(std::string_view S, Currency& Value) { return TryStrToCurr(S, Value, DefaultFormatSettings()); }
bool TryStrToCurr(std::string_view S, Currency& Value, const TFormatSettings& Settings) {
  // The text goes from decimal digits straight to the raw integer, so no binary rounding enters.
  // INF and NAN are refused, and Value keeps its content on failure.
  TDecimalText D;
  Int64 Raw;
  if (!ReadDecimal(S, Settings.DecimalSeparator, D) ||
      !DecimalToRaw(D.Digits.data(), int(D.Digits.size()), D.Exponent, D.Negative, Raw))
    return false;
  Value = Currency::FromRaw(Raw);
  return true;
}
Currency StrToCurr(std::string_view S) { return StrToCurr(S, DefaultFormatSettings()); }
Currency StrToCurr(std::string_view S, const TFormatSettings& Settings) {
  Currency V;
  if (!TryStrToCurr(S, V, Settings)) RaiseConvertError(SInvalidFloat, S);
  return V;
}
Currency StrToCurrDef(std::string_view S, Currency Default) {
  Currency V;
  return TryStrToCurr(S, V) ? V : Default;
}

bool TryFloatToCurr(Extended Value, Currency& Result) {
  Int64 Raw;
  // Range and rounding are decided by TryScaleDoubleToCurrency; Result is written after it
  // succeeds.
  if (!TryScaleDoubleToCurrency(Value, Raw)) return false;
  Result = Currency::FromRaw(Raw);
  return true;
}
Currency FloatToCurr(Extended Value) {
  Currency C;
  if (!TryFloatToCurr(Value, C)) {
    // The message shows the value as FloatToStr writes it, with at most 15 significant digits.
    RaiseConvertError("'%s' is not a valid currency value", FloatToStr(Value));
  }
  return C;
}

}  // namespace qw
