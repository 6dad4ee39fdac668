/*
 * Decodes UTF-8 one code point at a time and folds each by ranges of the code tables, without a
 * locale. FoldedName builds a folded copy to serve as a key, while CompareNames folds both names
 * as it walks them and allocates nothing. Both rest on NextCodePoint, which moves forward by at
 * least one byte, so their loops end on malformed text too.
 */
#include "base/CaseFold.h"

namespace qw {

char32_t FoldCase(char32_t C) {
  if (C < 0x80) return (C >= 'A' && C <= 'Z') ? C + 32 : C;
  if ((C >= 0xC0 && C <= 0xDE && C != 0xD7)) return C + 32;   // Latin-1
  if (C >= 0x100 && C <= 0x17F) {                              // Latin Extended-A
    if (C == 0x130 || C == 0x131 || C == 0x138 || C == 0x149 || C == 0x17F) return C;
    // The one capital here whose small letter lies back in Latin-1.
    if (C == 0x178) return 0xFF;
    bool OddPairs = (C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E);
    // Capitals are odd in the OddPairs ranges (0x139 becomes 0x13A) and even elsewhere (0x100
    // becomes 0x101).
    return OddPairs ? ((C & 1) ? C + 1 : C) : ((C & 1) ? C : C + 1);
  }
  if (C >= 0x391 && C <= 0x3AB && C != 0x3A2) return C + 32;   // Greek
  if (C >= 0x410 && C <= 0x42F) return C + 32;                  // Cyrillic
  if (C >= 0x400 && C <= 0x40F) return C + 80;
  return C;
}

// Pos must be less than Text.size(), as the first byte is read unchecked.
char32_t NextCodePoint(std::string_view Text, size_t& Pos) {
  const unsigned char B0 = Text[Pos];
  // The lead byte gives the length; 0 marks a stray continuation byte or an impossible lead. The
  // bytes C3 89 have length 2 and give (3 << 6) | 9 = 0xC9.
  int Len = B0 < 0x80 ? 1 : (B0 >> 5) == 6 ? 2 : (B0 >> 4) == 14 ? 3 : (B0 >> 3) == 30 ? 4 : 0;
  if (Len == 0 || Pos + Len > Text.size()) {
    ++Pos;
    return B0;
  }
  char32_t C = Len == 1 ? B0 : Len == 2 ? (B0 & 0x1F) : Len == 3 ? (B0 & 0x0F) : (B0 & 0x07);
  for (int I = 1; I < Len; ++I) {
    const unsigned char B = Text[Pos + I];
    if ((B & 0xC0) != 0x80) {
      ++Pos;
      return B0;
    }
    C = (C << 6) | (B & 0x3F);
  }
  Pos += Len;
  return C;
}

namespace {

void AppendUtf8(AnsiString& Out, char32_t C) {
  if (C < 0x80) {
    Out += char(C);
  } else if (C < 0x800) {
    Out += char(0xC0 | (C >> 6));
    Out += char(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += char(0xE0 | (C >> 12));
    Out += char(0x80 | ((C >> 6) & 0x3F));
    Out += char(0x80 | (C & 0x3F));
  } else {
    Out += char(0xF0 | (C >> 18));
    Out += char(0x80 | ((C >> 12) & 0x3F));
    Out += char(0x80 | ((C >> 6) & 0x3F));
    Out += char(0x80 | (C & 0x3F));
  }
}

}  // namespace

AnsiString FoldedName(std::string_view Name) {
  AnsiString Out;
  Out.reserve(Name.size());
  for (size_t Pos = 0; Pos < Name.size();) {
    const size_t Start = Pos;
    const char32_t C = NextCodePoint(Name, Pos);
    // A well-formed code point from 0x80 up takes two bytes or more, so a single byte read here
    // was invalid.
    if (C >= 0x80 && Pos - Start == 1)
      Out += Name[Start];  // an invalid byte stays as it was
    else
      AppendUtf8(Out, FoldCase(C));
  }
  return Out;
}

int CompareNames(std::string_view A, std::string_view B) {
  size_t I = 0, J = 0;
  while (I < A.size() && J < B.size()) {
    const char32_t CA = FoldCase(NextCodePoint(A, I));
    const char32_t CB = FoldCase(NextCodePoint(B, J));
    if (CA != CB) return CA < CB ? -1 : 1;
  }
  // One name is a prefix of the other: the shorter sorts first.
  if (I < A.size()) return 1;
  if (J < B.size()) return -1;
  return 0;
}

}  // namespace qw
