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

}  // namespace qw
