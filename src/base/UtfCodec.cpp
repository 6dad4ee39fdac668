/*
 * Converts whole strings between UTF-8 and UTF-16 in one pass, decoding a code point and encoding
 * it again before moving on. Both directions accept malformed input: what cannot be decoded
 * becomes U+FFFD and the rest still converts. Text with such a place therefore does not come back
 * the same from a round trip.
 */
#include "base/UtfCodec.h"

namespace qw {

WideString Utf8ToWide(std::string_view Text) {
  WideString Out;
  Out.reserve(Text.size());
  size_t I = 0, N = Text.size();
  // Tests the bound before reading, so a sequence cut off by the end of the text falls through to
  // the malformed branch.
  auto Cont = [&](size_t K) { return K < N && (Byte(Text[K]) & 0xC0) == 0x80; };
  while (I < N) {
    Byte C = Byte(Text[I]);
    char32_t Code;
    size_t Len;
    if (C < 0x80) {
      Code = C;
      Len = 1;
    } else if (C >= 0xC2 && C < 0xE0 && Cont(I + 1)) {
      Code = char32_t(C & 0x1F) << 6 | (Byte(Text[I + 1]) & 0x3F);
      Len = 2;
    } else if (C >= 0xE0 && C < 0xF0 && Cont(I + 1) && Cont(I + 2)) {
      Code = char32_t(C & 0x0F) << 12 | char32_t(Byte(Text[I + 1]) & 0x3F) << 6 | (Byte(Text[I + 2]) & 0x3F);
      Len = 3;
      // Overlong forms and encoded surrogates use up one byte only, so ED A0 80 yields three
      // U+FFFD.
      if (Code < 0x800 || (Code >= 0xD800 && Code < 0xE000)) Code = 0xFFFD, Len = 1;
    } else if (C >= 0xF0 && C < 0xF5 && Cont(I + 1) && Cont(I + 2) && Cont(I + 3)) {
      Code = char32_t(C & 0x07) << 18 | char32_t(Byte(Text[I + 1]) & 0x3F) << 12 |
             char32_t(Byte(Text[I + 2]) & 0x3F) << 6 | (Byte(Text[I + 3]) & 0x3F);
      Len = 4;
      if (Code < 0x10000 || Code > 0x10FFFF) Code = 0xFFFD, Len = 1;
    } else {
      Code = 0xFFFD;
      Len = 1;
    }
    if (Code >= 0x10000) {
      // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
      Code -= 0x10000;
      Out += char16_t(0xD800 + (Code >> 10));
      Out += char16_t(0xDC00 + (Code & 0x3FF));
    } else {
      Out += char16_t(Code);
    }
    I += Len;
  }
  return Out;
}

AnsiString WideToUtf8(std::u16string_view Text) {
  AnsiString Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    char32_t Code = Text[I];
    if (Code >= 0xD800 && Code < 0xDC00 && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] < 0xE000) {
      Code = 0x10000 + ((Code - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      // Steps over the low surrogate; the loop's own step passes the high one.
      ++I;
    } else if (Code >= 0xD800 && Code < 0xE000) {
      Code = 0xFFFD;
    }
    if (Code < 0x80) {
      Out += char(Code);
    } else if (Code < 0x800) {
      Out += char(0xC0 | Code >> 6);
      Out += char(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
      Out += char(0xE0 | Code >> 12);
      Out += char(0x80 | (Code >> 6 & 0x3F));
      Out += char(0x80 | (Code & 0x3F));
    } else {
      Out += char(0xF0 | Code >> 18);
      Out += char(0x80 | (Code >> 12 & 0x3F));
      Out += char(0x80 | (Code >> 6 & 0x3F));
      Out += char(0x80 | (Code & 0x3F));
    }
  }
  return Out;
}

}  // namespace qw
