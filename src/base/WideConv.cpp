/*
 * Converts text between UTF-8 and UTF-16 by way of single code points, in two independent
 * functions that keep no state. Input that cannot be decoded is replaced or carried through, so
 * neither direction reports an error.
 */
#include "base/WideConv.h"

namespace qw::detail {

WideString Utf8ToWide(std::string_view S) {
  WideString Out;
  Out.reserve(S.size());
  for (size_t I = 0; I < S.size();) {
    unsigned char C = S[I];
    char32_t Cp = 0xFFFD;
    size_t Len = C < 0x80 ? 1 : (C >> 5) == 6 ? 2 : (C >> 4) == 14 ? 3 : (C >> 3) == 30 ? 4 : 0;
    if (Len == 0 || I + Len > S.size()) {
      ++I;
    } else {
      Cp = Len == 1 ? C : char32_t(C & (0x7F >> Len));
      bool Ok = true;
      for (size_t K = 1; K < Len; ++K) {
        unsigned char Next = S[I + K];
        if ((Next & 0xC0) != 0x80) { Ok = false; break; }
        Cp = (Cp << 6) | (Next & 0x3F);
      }
      // A broken sequence skips only its first byte, so the bytes after it are tried again: C3 41
      // gives U+FFFD, then "A".
      if (!Ok) { Cp = 0xFFFD; ++I; } else I += Len;
    }
    if (Cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      Cp -= 0x10000;
      Out += char16_t(0xD800 + (Cp >> 10));
      Out += char16_t(0xDC00 + (Cp & 0x3FF));
    } else {
      Out += char16_t(Cp);
    }
  }
  return Out;
}

// A surrogate without its partner takes the three-byte branch: D800 becomes ED A0 80.
AnsiString WideToUtf8(std::u16string_view S) {
  AnsiString Out;
  Out.reserve(S.size());
  for (size_t I = 0; I < S.size(); ++I) {
    char32_t Cp = S[I];
    if (Cp >= 0xD800 && Cp < 0xDC00 && I + 1 < S.size() && S[I + 1] >= 0xDC00 && S[I + 1] < 0xE000)
      Cp = 0x10000 + ((Cp - 0xD800) << 10) + (S[++I] - 0xDC00);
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

}  // namespace qw::detail
