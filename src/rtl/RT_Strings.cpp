#include "rtl/RT_Strings.h"

#include <charconv>

namespace qw {

namespace {

char UpCase(char C) { return C >= 'a' && C <= 'z' ? char(C - 32) : C; }

}  // namespace

AnsiString UpperCase(std::string_view S) {
  AnsiString R(S);
  for (char& C : R) C = UpCase(C);
  return R;
}

int CompareText(std::string_view A, std::string_view B) {
  size_t N = A.size() < B.size() ? A.size() : B.size();
  for (size_t I = 0; I < N; ++I) {
    unsigned char X = static_cast<unsigned char>(UpCase(A[I])), Y = static_cast<unsigned char>(UpCase(B[I]));
    if (X != Y) return X < Y ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : A.size() < B.size() ? -1 : 1;
}

bool StringsEqual(std::string_view A, std::string_view B) { return A.size() == B.size() && CompareText(A, B) == 0; }

bool TryStrToInt64(std::string_view S, Int64& Value) {
  size_t P = 0;
  while (P < S.size() && S[P] == ' ') ++P;
  bool Negative = false;
  if (P < S.size() && (S[P] == '-' || S[P] == '+')) Negative = S[P++] == '-';
  int Base = 10;
  if (P < S.size() && S[P] == '$') {
    Base = 16;
    ++P;
  } else if (P + 1 < S.size() && S[P] == '0' && (S[P + 1] == 'x' || S[P + 1] == 'X')) {
    Base = 16;
    P += 2;
  }
  if (P >= S.size()) return false;
  UInt64 Magnitude = 0;
  auto [End, Err] = std::from_chars(S.data() + P, S.data() + S.size(), Magnitude, Base);
  if (Err != std::errc() || End != S.data() + S.size()) return false;
  if (Magnitude > (Negative ? UInt64(MaxInt64) + 1 : UInt64(MaxInt64))) return false;
  Value = Negative ? Int64(0 - Magnitude) : Int64(Magnitude);
  return true;
}

bool TryStrToInt(std::string_view S, Integer& Value) {
  Int64 V;
  if (!TryStrToInt64(S, V) || V < -Int64(MaxInt) - 1 || V > MaxInt) return false;
  Value = Integer(V);
  return true;
}

bool TryGetIntAfterPrefix(std::string_view Text, std::string_view Prefix, Integer& N) {
  AnsiString Upper = UpperCase(Prefix);
  if (Text.size() <= Upper.size() || Text.substr(0, Upper.size()) != Upper) return false;
  return TryStrToInt(Text.substr(Upper.size()), N);
}

WideString Utf8ToWide(std::string_view S) {
  WideString Out;
  Out.reserve(S.size());
  for (size_t I = 0; I < S.size();) {
    unsigned char B = static_cast<unsigned char>(S[I]);
    char32_t Cp;
    size_t Len;
    if (B < 0x80) { Cp = B; Len = 1; }
    else if ((B & 0xE0) == 0xC0) { Cp = B & 0x1F; Len = 2; }
    else if ((B & 0xF0) == 0xE0) { Cp = B & 0x0F; Len = 3; }
    else if ((B & 0xF8) == 0xF0) { Cp = B & 0x07; Len = 4; }
    else { Out += u'\uFFFD'; ++I; continue; }
    bool Ok = I + Len <= S.size();
    for (size_t K = 1; Ok && K < Len; ++K) {
      unsigned char C = static_cast<unsigned char>(S[I + K]);
      if ((C & 0xC0) != 0x80) Ok = false;
      else Cp = (Cp << 6) | (C & 0x3F);
    }
    if (!Ok || Cp > 0x10FFFF) { Out += u'\uFFFD'; ++I; continue; }
    I += Len;
    if (Cp >= 0x10000) {
      Cp -= 0x10000;
      Out += char16_t(0xD800 + (Cp >> 10));
      Out += char16_t(0xDC00 + (Cp & 0x3FF));
    } else {
      Out += char16_t(Cp);
    }
  }
  return Out;
}

AnsiString WideToUtf8(std::u16string_view S) {
  AnsiString Out;
  Out.reserve(S.size());
  for (size_t I = 0; I < S.size(); ++I) {
    char32_t Cp = S[I];
    if (Cp >= 0xD800 && Cp < 0xDC00 && I + 1 < S.size() && S[I + 1] >= 0xDC00 && S[I + 1] < 0xE000)
      Cp = 0x10000 + ((Cp - 0xD800) << 10) + (S[++I] - 0xDC00);
    else if (Cp >= 0xD800 && Cp < 0xE000)
      Cp = 0xFFFD;
    if (Cp < 0x80) {
      Out += char(Cp);
    } else if (Cp < 0x800) {
      Out += char(0xC0 | (Cp >> 6));
      Out += char(0x80 | (Cp & 0x3F));
    } else if (Cp < 0x10000) {
      Out += char(0xE0 | (Cp >> 12));
      Out += char(0x80 | ((Cp >> 6) & 0x3F));
      Out += char(0x80 | (Cp & 0x3F));
    } else {
      Out += char(0xF0 | (Cp >> 18));
      Out += char(0x80 | ((Cp >> 12) & 0x3F));
      Out += char(0x80 | ((Cp >> 6) & 0x3F));
      Out += char(0x80 | (Cp & 0x3F));
    }
  }
  return Out;
}

}  // namespace qw
