// Character classes of the tokenizers, as lookup tables.
#pragma once

#include <array>
#include <string_view>

#include "script-engine/dcCharSet.h"

namespace qw::chars {

inline constexpr TCharSet IdentStart = TCharSet::Range('A', 'Z') + TCharSet::Range('a', 'z') + TCharSet{'_'};
inline constexpr TCharSet Digits = TCharSet::Range('0', '9');
inline constexpr TCharSet IdentChars = IdentStart + Digits;
inline constexpr TCharSet HexDigits = Digits + TCharSet::Range('A', 'F') + TCharSet::Range('a', 'f');
/// Character codes 33 to 255.
inline constexpr TCharSet Printable = TCharSet::Range(33, 255);

namespace detail {
enum : unsigned char { cIdent = 1, cDigit = 2, cHex = 4, cLineEnd = 8 };
constexpr std::array<unsigned char, 256> MakeClasses() {
  std::array<unsigned char, 256> T{};
  for (unsigned C = 0; C < 256; ++C) {
    auto B = static_cast<unsigned char>(C);
    if (IdentChars.Contains(B)) T[C] |= cIdent;
    if (Digits.Contains(B)) T[C] |= cDigit;
    if (HexDigits.Contains(B)) T[C] |= cHex;
    if (C < 32 && C != '\t') T[C] |= cLineEnd;
  }
  return T;
}
inline constexpr std::array<unsigned char, 256> Classes = MakeClasses();
}  // namespace detail

constexpr bool IsIdent(char C) { return detail::Classes[static_cast<unsigned char>(C)] & detail::cIdent; }
constexpr bool IsDigit(char C) { return detail::Classes[static_cast<unsigned char>(C)] & detail::cDigit; }
constexpr bool IsHex(char C) { return detail::Classes[static_cast<unsigned char>(C)] & detail::cHex; }
/// The end of a line or of the text: any control character but the tab.
constexpr bool IsLineEnd(char C) { return detail::Classes[static_cast<unsigned char>(C)] & detail::cLineEnd; }

constexpr unsigned char UpCase(unsigned char C) { return C >= 'a' && C <= 'z' ? C - 32 : C; }

/// Equality that folds the ASCII letters only.
constexpr bool SameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (UpCase(static_cast<unsigned char>(A[I])) != UpCase(static_cast<unsigned char>(B[I])))
      return false;
  return true;
}

/// Text without leading and trailing blanks and control characters.
constexpr std::string_view Trim(std::string_view S) {
  size_t B = 0, E = S.size();
  while (B < E && static_cast<unsigned char>(S[B]) <= ' ') ++B;
  while (E > B && static_cast<unsigned char>(S[E - 1]) <= ' ') --E;
  return S.substr(B, E - B);
}

}  // namespace qw::chars
