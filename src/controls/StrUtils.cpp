#include "controls/StrUtils.h"

#include <algorithm>

#include "base/Strings.h"
#include "runtime/Numbers.h"

namespace qw {

namespace {

template <typename S>
Integer StripAccel(S& Text) {
  Integer Result = 0;
  size_t I = 0;
  while (I < Text.size()) {
    if (Text[I] != '&') {
      ++I;
      continue;
    }
    Text.erase(I, 1);
    if (I < Text.size() && Text[I] == '&') {
      ++I;  // a doubled ampersand stands for itself
    } else {
      Result = Integer(I) + 1;  // a final "&" yields the position past the end
    }
  }
  return Result;
}

bool IsNumeric(char C) { return (C >= '0' && C <= '9') || C == '.'; }

/// A number text: starts numeric or with a sign and converts whole; an empty text is 0.
bool NumberText(std::string_view S, Double& Value) {
  if (S.empty()) {
    Value = 0;
    return true;
  }
  if (!IsNumeric(S[0]) && S[0] != '+' && S[0] != '-') return false;
  return ValDouble(S, Value) == 0;
}

/// Takes the next run (all numeric or all not) from the front of S; the first run also takes a
/// leading sign.
std::string_view TakeRun(std::string_view& S, bool First) {
  size_t N = 0;
  if (First && !S.empty() && (S[0] == '+' || S[0] == '-')) N = 1;
  if (N < S.size()) {
    bool Numeric = IsNumeric(S[N]);
    while (N < S.size() && IsNumeric(S[N]) == Numeric) ++N;
  }
  std::string_view Run = S.substr(0, N);
  S.remove_prefix(N);
  return Run;
}

Integer Sign(Integer V) { return V < 0 ? -1 : V > 0 ? 1 : 0; }

Integer CompareNumbersOr(std::string_view A, std::string_view B) {
  Double X, Y;
  if (NumberText(A, X) && NumberText(B, Y)) return X < Y ? -1 : X > Y ? 1 : 0;
  return Sign(CompareText(A, B));
}

}  // namespace

AnsiString RemoveAccelChars(std::string_view S) {
  AnsiString Result(S);
  StripAccel(Result);
  return Result;
}

WideString RemoveAccelCharsW(std::u16string_view S) {
  WideString Result(S);
  StripAccel(Result);
  return Result;
}

Integer StripAccelChars(AnsiString& S) { return StripAccel(S); }
Integer StripAccelCharsW(WideString& S) { return StripAccel(S); }

AnsiString RemoveTrailingBackslash(std::string_view S) {
  if (!S.empty() && (S.back() == '\\' || S.back() == '/')) S.remove_suffix(1);
  return AnsiString(S);
}

Integer NaturalCompareText(std::string_view S1, std::string_view S2) {
  if (S1 == S2) return 0;
  Double X, Y;
  if (NumberText(S1, X) && NumberText(S2, Y)) return X < Y ? -1 : X > Y ? 1 : 0;
  auto HasNumeric = [](std::string_view S) { return std::any_of(S.begin(), S.end(), IsNumeric); };
  if (!HasNumeric(S1) || !HasNumeric(S2)) return Sign(CompareText(S1, S2));
  AnsiString A, B;
  for (char C : S1)
    if (C != ' ') A += C;
  for (char C : S2)
    if (C != ' ') B += C;
  std::string_view RA = A, RB = B;
  bool First = true;
  while (!RA.empty() || !RB.empty()) {
    std::string_view PA = TakeRun(RA, First), PB = TakeRun(RB, First);
    First = false;
    if (PA != PB) return CompareNumbersOr(PA, PB);
  }
  return 0;
}

}  // namespace qw
