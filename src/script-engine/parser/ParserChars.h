// Character classes of the tokenizers, as lookup tables.
#pragma once

#include <array>
#include <string_view>

#include "base/Set.h"

namespace qw::chars {

/// The characters From..To.
constexpr TSysCharSet CharRange(unsigned char From, unsigned char To) {
  TSysCharSet S;
  for (unsigned C = From; C <= To; ++C) S.Include(static_cast<char>(C));
  return S;
}

inline constexpr TSysCharSet IdentStart = CharRange('A', 'Z') + CharRange('a', 'z') + TSysCharSet{'_'};
inline constexpr TSysCharSet Digits = CharRange('0', '9');
inline constexpr TSysCharSet IdentChars = IdentStart + Digits;
inline constexpr TSysCharSet HexDigits = Digits + CharRange('A', 'F') + CharRange('a', 'f');
/// Character codes 33 to 255.
inline constexpr TSysCharSet Printable = CharRange(33, 255);

namespace detail {
enum : unsigned char { cIdent = 1, cDigit = 2, cHex = 4, cLineEnd = 8 };
constexpr std::array<unsigned char, 256> MakeClasses() {
  std::array<unsigned char, 256> T{};
  for (unsigned C = 0; C < 256; ++C) {
    auto B = static_cast<char>(C);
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

/// Equality that folds the ASCII letters only, for the scanner's own short words.
constexpr bool SameWord(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (UpCase(static_cast<unsigned char>(A[I])) != UpCase(static_cast<unsigned char>(B[I]))) return false;
  return true;
}

}  // namespace qw::chars
