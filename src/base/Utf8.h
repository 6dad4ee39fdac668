// Reading UTF-8 one code point at a time; shared by the text routines of this library.
#pragma once

#include <string>
#include <string_view>

#include "base/Types.h"

namespace qw {

/// Marks a byte that does not start a well-formed sequence.
inline constexpr char32_t Utf8Invalid = 0xFFFFFFFF;

/// Decodes the code point at S[I] and advances I past it. A malformed, overlong, truncated or
/// surrogate-encoding sequence yields Utf8Invalid and advances I by one byte only.
inline char32_t DecodeUtf8(std::string_view S, std::size_t& I) {
  unsigned char B0 = static_cast<unsigned char>(S[I]);
  if (B0 < 0x80) {
    ++I;
    return B0;
  }
  int Len;
  char32_t C, Min;
  if (B0 >= 0xC2 && B0 <= 0xDF) Len = 2, C = B0 & 0x1F, Min = 0x80;
  else if (B0 >= 0xE0 && B0 <= 0xEF) Len = 3, C = B0 & 0x0F, Min = 0x800;
  else if (B0 >= 0xF0 && B0 <= 0xF4) Len = 4, C = B0 & 0x07, Min = 0x10000;
  else {
    ++I;
    return Utf8Invalid;
  }
  if (S.size() - I < std::size_t(Len)) {
    ++I;
    return Utf8Invalid;
  }
  for (int K = 1; K < Len; ++K) {
    unsigned char B = static_cast<unsigned char>(S[I + K]);
    if ((B & 0xC0) != 0x80) {
      ++I;
      return Utf8Invalid;
    }
    C = C << 6 | (B & 0x3F);
  }
  if (C < Min || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) {
    ++I;
    return Utf8Invalid;
  }
  I += Len;
  return C;
}

/// Appends code point C (at most U+10FFFF) in UTF-8.
inline void AppendUtf8(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | C >> 6);
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += static_cast<char>(0xE0 | C >> 12);
    Out += static_cast<char>(0x80 | (C >> 6 & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | C >> 18);
    Out += static_cast<char>(0x80 | (C >> 12 & 0x3F));
    Out += static_cast<char>(0x80 | (C >> 6 & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  }
}

/// The code points of UTF-8 text; a malformed byte reads as U+FFFD.
inline std::u32string Utf8CodePoints(std::string_view S) {
  std::u32string Out;
  Out.reserve(S.size());
  for (std::size_t I = 0; I < S.size();) {
    const char32_t C = DecodeUtf8(S, I);
    Out.push_back(C == Utf8Invalid ? 0xFFFD : C);
  }
  return Out;
}

/// Code points as UTF-8 text.
inline std::string Utf8FromCodePoints(std::u32string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (char32_t C : Text) AppendUtf8(Out, C);
  return Out;
}

/// Number of characters of UTF-8 text; every malformed byte counts as one.
inline std::size_t Utf8Length(std::string_view S) {
  std::size_t N = 0;
  for (std::size_t I = 0; I < S.size(); ++N) DecodeUtf8(S, I);
  return N;
}

/// Byte length of the first Count characters of S (all of S when it has fewer).
inline std::size_t Utf8Prefix(std::string_view S, std::size_t Count) {
  std::size_t I = 0;
  for (std::size_t N = 0; N < Count && I < S.size(); ++N) DecodeUtf8(S, I);
  return I;
}

}  // namespace qw
