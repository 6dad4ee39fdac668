// Text conversions of the Variant rules.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/VariantImpl.h"

namespace qw::detail {

namespace {

bool SameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    char X = A[I], Y = B[I];
    if (X >= 'a' && X <= 'z') X = char(X - 32);
    if (Y >= 'a' && Y <= 'z') Y = char(Y - 32);
    if (X != Y) return false;
  }
  return true;
}

}  // namespace

bool TryTextToInt64(std::string_view S, Int64& Out) {
  bool Negative = !S.empty() && (S[0] == '-' || S[0] == '+') && S[0] == '-';
  if (!S.empty() && (S[0] == '-' || S[0] == '+')) S.remove_prefix(1);
  int Base = 10;
  if (!S.empty() && S[0] == '$') {
    Base = 16;
    S.remove_prefix(1);
  } else if (S.size() > 2 && S[0] == '0' && (S[1] == 'x' || S[1] == 'X')) {
    Base = 16;
    S.remove_prefix(2);
  }
  if (S.empty()) return false;
  UInt64 Magnitude = 0;
  auto [End, Err] = std::from_chars(S.data(), S.data() + S.size(), Magnitude, Base);
  if (Err != std::errc() || End != S.data() + S.size()) return false;
  if (Base == 16 && !Negative) {  // hex may spell the full 64-bit pattern
    Out = Int64(Magnitude);
    return true;
  }
  if (Magnitude > UInt64(MaxInt64) + (Negative ? 1 : 0)) return false;
  Out = Negative ? Int64(0 - Magnitude) : Int64(Magnitude);
  return true;
}

bool TryTextToFloat(std::string_view S, Double& Out) {
  bool Negative = !S.empty() && S[0] == '-';
  if (!S.empty() && (S[0] == '-' || S[0] == '+')) S.remove_prefix(1);
  if (S.empty() || !(std::isdigit(Byte(S[0])) || S[0] == '.')) return false;  // no "inf" or "nan"
  auto [End, Err] = std::from_chars(S.data(), S.data() + S.size(), Out, std::chars_format::general);
  if (Err != std::errc() || End != S.data() + S.size()) return false;
  if (Negative) Out = -Out;
  return true;
}

bool TryTextToBool(std::string_view S, bool& Out) {
  if (SameText(S, "True")) return Out = true, true;
  if (SameText(S, "False")) return Out = false, true;
  return false;
}

namespace {

constexpr Int64 DaysFrom1899(int Y, int M, int D) {
  // Days from the civil calendar, shifted so that 1899-12-30 is day 0.
  Y -= M <= 2;
  Int64 Era = (Y >= 0 ? Y : Y - 399) / 400;
  Int64 Yoe = Y - Era * 400;
  Int64 Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  Int64 Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
  return Era * 146097 + Doe - 719468 - (-25569);
}

}  // namespace

bool TryTextToDateTime(std::string_view S, TDateTime& Out) {
  int Y = 0, Mo = 0, D = 0, H = 0, Mi = 0, Se = 0, N = 0;
  AnsiString Text(S);
  bool HasDate = std::sscanf(Text.c_str(), "%4d-%2d-%2d%n", &Y, &Mo, &D, &N) == 3;
  std::string_view Rest = std::string_view(Text).substr(HasDate ? size_t(N) : 0);
  if (!Rest.empty() && Rest[0] == ' ') Rest.remove_prefix(1);
  bool HasTime = false;
  if (!Rest.empty()) {
    AnsiString TimeText(Rest);
    int Fields = std::sscanf(TimeText.c_str(), "%2d:%2d%n:%2d%n", &H, &Mi, &N, &Se, &N);
    HasTime = Fields >= 2 && size_t(N) == TimeText.size();
    if (!HasTime) return false;
  }
  if (!HasDate && !HasTime) return false;
  if (HasDate && (Mo < 1 || Mo > 12 || D < 1 || D > 31)) return false;
  if (H > 23 || Mi > 59 || Se > 59) return false;
  Double Days = HasDate ? Double(DaysFrom1899(Y, Mo, D)) : 0;
  Double Time = (H * 3600 + Mi * 60 + Se) / 86400.0;
  Out = Days < 0 ? Days - Time : Days + Time;
  return true;
}

AnsiString FloatText(Double D) {
  if (std::isnan(D)) return "NAN";
  if (std::isinf(D)) return D > 0 ? "INF" : "-INF";
  if (D == 0) return "0";
  char Buf[40];
  std::snprintf(Buf, sizeof Buf, "%.14e", D);  // 15 significant digits
  std::string_view Sci(Buf);
  bool Negative = Sci[0] == '-';
  if (Negative) Sci.remove_prefix(1);
  size_t E = Sci.find('e');
  AnsiString Digits;
  Digits += Sci[0];
  Digits.append(Sci.substr(2, E - 2));
  while (Digits.size() > 1 && Digits.back() == '0') Digits.pop_back();
  int Exponent = std::atoi(Buf + (Negative ? 1 : 0) + E + 1) + 1;  // as 0.DDD × 10^Exponent
  AnsiString Out = Negative ? "-" : "";
  if (Exponent > 15 || Exponent < -3) {
    Out += Digits[0];
    if (Digits.size() > 1) Out += "." + Digits.substr(1);
    Out += "E" + std::to_string(Exponent - 1);
  } else if (Exponent <= 0) {
    Out += "0." + AnsiString(size_t(-Exponent), '0') + Digits;
  } else if (size_t(Exponent) >= Digits.size()) {
    Out += Digits + AnsiString(Exponent - Digits.size(), '0');
  } else {
    Out += Digits.substr(0, Exponent) + "." + Digits.substr(Exponent);
  }
  return Out;
}

AnsiString CurrText(Currency C) {
  Int64 Raw = C.Raw();
  UInt64 Magnitude = Raw < 0 ? 0 - UInt64(Raw) : UInt64(Raw);
  AnsiString Out = (Raw < 0 ? "-" : "") + std::to_string(Magnitude / Currency::Scale);
  UInt64 Fraction = Magnitude % Currency::Scale;
  if (Fraction) {
    AnsiString F = std::to_string(Fraction + Currency::Scale).substr(1);
    while (F.back() == '0') F.pop_back();
    Out += "." + F;
  }
  return Out;
}

AnsiString DateText(TDateTime D) {
  Int64 Days = Int64(std::floor(D));
  Double Frac = std::fabs(D - Double(Days));
  if (D < 0 && Frac != 0) {  // negative dates count the time forward from the day
    Days = Int64(std::ceil(D));
    Frac = std::fabs(D - Double(Days));
  }
  Int64 Z = Days + 693899;  // days since 0000-03-01
  Int64 Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  Int64 Doe = Z - Era * 146097;
  Int64 Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
  Int64 Y = Yoe + Era * 400, Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100), Mp = (5 * Doy + 2) / 153;
  Int64 Day = Doy - (153 * Mp + 2) / 5 + 1, Month = Mp < 10 ? Mp + 3 : Mp - 9;
  Y += Month <= 2;
  Int64 Secs = std::llround(Frac * 86400);
  char Buf[128];
  if (Secs == 0)
    std::snprintf(Buf, sizeof Buf, "%04lld-%02lld-%02lld", (long long)Y, (long long)Month, (long long)Day);
  else
    std::snprintf(Buf, sizeof Buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", (long long)Y, (long long)Month,
                  (long long)Day, (long long)(Secs / 3600), (long long)(Secs / 60 % 60), (long long)(Secs % 60));
  return Buf;
}

AnsiString BoolText(bool B) {
  switch (BooleanToStringRule) {
    case bsrLower: return B ? "true" : "false";
    case bsrUpper: return B ? "TRUE" : "FALSE";
    default: return B ? "True" : "False";
  }
}

}  // namespace qw::detail
