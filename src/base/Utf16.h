// Reading and writing UTF-16 one code point at a time, beside base/Utf8.h; shared by the text code
// of every layer, so that surrogate pairs are decoded and made in one place.
#pragma once

#include "base/Types.h"

namespace qw {

inline constexpr bool IsHighSurrogate(char32_t C) { return C >= 0xD800 && C < 0xDC00; }
inline constexpr bool IsLowSurrogate(char32_t C) { return C >= 0xDC00 && C < 0xE000; }
inline constexpr bool IsSurrogate(char32_t C) { return C >= 0xD800 && C < 0xE000; }

/// The code point of a pair: a high surrogate, then a low one.
inline constexpr char32_t CombineSurrogates(char32_t High, char32_t Low) {
  return 0x10000 + ((High - 0xD800) << 10) + (Low - 0xDC00);
}

/// Decodes the code point at S[I] and advances I past it: a pair gives the code point it
/// encodes; a surrogate without its partner gives itself (IsSurrogate tells it apart) and
/// advances I by one unit.
inline char32_t DecodeUtf16(std::u16string_view S, std::size_t& I) {
  const char32_t C = S[I++];
  if (IsHighSurrogate(C) && I < S.size() && IsLowSurrogate(S[I])) return CombineSurrogates(C, S[I++]);
  return C;
}

/// Calls Unit with the UTF-16 units of code point C (at most U+10FFFF): one, or a pair above
/// U+FFFF.
template <class F>
void ForEachUtf16Unit(char32_t C, F&& Unit) {
  if (C < 0x10000) {
    Unit(char16_t(C));
  } else {
    C -= 0x10000;
    Unit(char16_t(0xD800 + (C >> 10)));
    Unit(char16_t(0xDC00 + (C & 0x3FF)));
  }
}

/// Appends code point C (at most U+10FFFF) in UTF-16.
inline void AppendUtf16(std::u16string& Out, char32_t C) {
  ForEachUtf16Unit(C, [&](char16_t U) { Out += U; });
}

}  // namespace qw
