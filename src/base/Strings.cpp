/*
 * Works on strings held as UTF-8 bytes or UTF-16 units: converts between the two, edits them by
 * 1-based position, changes case, compares, quotes, replaces, wraps, and reads or writes integers
 * and Booleans. Paired public overloads are thin calls into shared templates, so both string kinds
 * follow the same index and trimming rules. The letter tables UpperOf and LowerOf feed the case
 * mappers, the folded comparisons and, through them, case-blind replacing. Integer parsing has one
 * core, ValInteger, behind each StrToInt variant. No state outlives a call; loops over encoded
 * text rely on the decoder to advance the index.
 */
#include "base/Strings.h"

#include <algorithm>
#include <cstring>

#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/TextInternal.h"
#include "base/Utf16.h"
#include "base/Utf8.h"

namespace qw {

// ---- UTF-8 <-> UTF-16 -------------------------------------------------------------------------

WideString Utf8ToWide(std::string_view S) {
  WideString Out;
  // Enough for the whole result: a UTF-8 sequence of one to three bytes gives one unit, and one of
  // four bytes gives two.
  Out.reserve(S.size());
  for (std::size_t I = 0; I < S.size();) {
    const char32_t C = DecodeUtf8(S, I);
    AppendUtf16(Out, C == Utf8Invalid ? U'\uFFFD' : C);
  }
  return Out;
}

AnsiString WideToUtf8(std::u16string_view S) {
  AnsiString Out;
  // A starting size only. Each unit needs at least one byte, and text outside ASCII grows beyond
  // it.
  Out.reserve(S.size());
  for (std::size_t I = 0; I < S.size();) {
    const char32_t C = DecodeUtf16(S, I);
    // DecodeUtf16 joins valid pairs, so a surrogate value that still arrives here had no partner
    // and cannot be written as UTF-8.
    AppendUtf8(Out, IsSurrogate(C) ? U'\uFFFD' : C);
  }
  return Out;
}

// ---- Pascal-style editing ---------------------------------------------------------------------

namespace {

// An Index below 1 moves to 1 without shortening Count, so Copy("abc", -1, 2) gives "ab". The test
// against the size must come before substr, which throws when its start lies past the end; substr
// itself cuts an excessive Count, such as the default MaxInt.
template <class Str, class View>
Str CopyOf(View S, Integer Index, Integer Count) {
  if (Index < 1) Index = 1;
  if (Count <= 0 || std::size_t(Index) > S.size()) return Str();
  return Str(S.substr(std::size_t(Index) - 1, std::size_t(Count)));
}

// Searches from the 0-based Offset - 1 but reports a position in the whole of S: "b" in "abcb"
// from Offset 3 is found at index 3 and returned as 4. An empty S gives 0 as well, since Offset 1
// already exceeds its size.
template <class View>
Integer PosOf(View SubStr, View S, Integer Offset) {
  if (SubStr.empty() || Offset < 1 || std::size_t(Offset) > S.size()) return 0;
  std::size_t At = S.find(SubStr, std::size_t(Offset) - 1);
  return At == View::npos ? 0 : Integer(At) + 1;
}

// Unlike CopyOf, an Index below 1 is not moved to 1 but leaves S alone. Both guards protect the
// casts, as a negative number would turn into a huge unsigned one.
template <class Str>
void DeleteFrom(Str& S, Integer Index, Integer Count) {
  if (Index < 1 || std::size_t(Index) > S.size() || Count <= 0) return;
  S.erase(std::size_t(Index) - 1, std::size_t(Count));
}

// An Index past the end appends: with a three-character S, Index 10 becomes offset min(9, 3) = 3.
template <class Str, class View>
void InsertInto(View Source, Str& S, Integer Index) {
  std::size_t At = Index < 1 ? 0 : std::min(std::size_t(Index) - 1, S.size());
  S.insert(At, Source);
}

// The cast to unsigned matters where char is signed: bytes from 0x80 up would otherwise be
// negative, count as blanks, and trimming would cut into UTF-8 sequences.
template <class View>
bool IsBlank(typename View::value_type C) {
  return static_cast<std::make_unsigned_t<typename View::value_type>>(C) <= ' ';
}

// Narrows the half-open range [B, E) from the chosen sides. Both loops stop when the bounds meet,
// so text made of blanks alone yields an empty string.
template <class Str, class View>
Str TrimOf(View S, bool Left, bool Right) {
  std::size_t B = 0, E = S.size();
  if (Left)
    while (B < E && IsBlank<View>(S[B])) ++B;
  if (Right)
    while (E > B && IsBlank<View>(S[E - 1])) --E;
  return Str(S.substr(B, E - B));
}

}  // namespace

AnsiString Copy(std::string_view S, Integer Index, Integer Count) { return CopyOf<AnsiString>(S, Index, Count); }
WideString Copy(std::u16string_view S, Integer Index, Integer Count) { return CopyOf<WideString>(S, Index, Count); }
Integer Pos(std::string_view SubStr, std::string_view S) { return PosOf(SubStr, S, 1); }
Integer Pos(std::u16string_view SubStr, std::u16string_view S) { return PosOf(SubStr, S, 1); }
Integer PosEx(std::string_view SubStr, std::string_view S, Integer Offset) { return PosOf(SubStr, S, Offset); }
Integer PosEx(std::u16string_view SubStr, std::u16string_view S, Integer Offset) { return PosOf(SubStr, S, Offset); }
void Delete(AnsiString& S, Integer Index, Integer Count) { DeleteFrom(S, Index, Count); }
void Delete(WideString& S, Integer Index, Integer Count) { DeleteFrom(S, Index, Count); }
void Insert(std::string_view Source, AnsiString& S, Integer Index) { InsertInto(Source, S, Index); }
void Insert(std::u16string_view Source, WideString& S, Integer Index) { InsertInto(Source, S, Index); }

// The sign test keeps a negative Count from becoming an enormous size in the cast.
AnsiString StringOfChar(AnsiChar Ch, Integer Count) {
  return Count > 0 ? AnsiString(std::size_t(Count), Ch) : AnsiString();
}

AnsiString Trim(std::string_view S) { return TrimOf<AnsiString>(S, true, true); }
AnsiString TrimLeft(std::string_view S) { return TrimOf<AnsiString>(S, true, false); }
AnsiString TrimRight(std::string_view S) { return TrimOf<AnsiString>(S, false, true); }
WideString Trim(std::u16string_view S) { return TrimOf<WideString>(S, true, true); }
WideString TrimLeft(std::u16string_view S) { return TrimOf<WideString>(S, true, false); }
WideString TrimRight(std::u16string_view S) { return TrimOf<WideString>(S, false, true); }

// ---- Case -------------------------------------------------------------------------------------

namespace {

// Works on fixed ASCII ranges and not on the C locale, so bytes of multi-byte UTF-8 sequences pass
// through unchanged.
char AsciiUpper(char C) { return C >= 'a' && C <= 'z' ? char(C - 32) : C; }
char AsciiLower(char C) { return C >= 'A' && C <= 'Z' ? char(C + 32) : C; }

// The one-to-one letter pairs of Latin-1, Latin Extended-A, Greek and Cyrillic. Every pair lies
// within U+0080..U+07FF, or in ASCII, so mapping never changes a UTF-8 byte length.
char32_t UpperOf(char32_t C) {
  if (C < 0x80) return C >= 'a' && C <= 'z' ? C - 32 : C;
  // 0xF7 is the division sign amid the small letters. 0xDF, the sharp s, lies below the range and
  // stays, having no single capital in these tables.
  if (C >= 0xE0 && C <= 0xFE && C != 0xF7) return C - 32;
  // This small letter's capital lies in Latin Extended-A, outside the fixed distance of 32 used
  // above.
  if (C == 0xFF) return 0x178;
  if (C >= 0x100 && C <= 0x17F) {
    bool Odd = C & 1;
    if ((C <= 0x12F || (C >= 0x132 && C <= 0x137) || (C >= 0x14A && C <= 0x177)) && Odd) return C - 1;
    // Here the parity is reversed, capitals being odd: 0x13A becomes 0x139.
    if (((C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E)) && !Odd) return C - 1;
    return C;
  }
  // Final sigma, 0x3C2, shares its capital 0x3A3 with ordinary sigma. Subtracting 32 would give
  // 0x3A2, which is no letter.
  if (C >= 0x3B1 && C <= 0x3CB) return C == 0x3C2 ? 0x3A3 : C - 32;
  if (C == 0x3AC) return 0x386;
  if (C >= 0x3AD && C <= 0x3AF) return C - 37;
  if (C == 0x3CC) return 0x38C;
  if (C == 0x3CD || C == 0x3CE) return C - 63;
  if (C >= 0x430 && C <= 0x44F) return C - 32;
  if (C >= 0x450 && C <= 0x45F) return C - 80;
  return C;
}

// Mirrors UpperOf range by range, so a change to one table needs its counterpart in the other.
// Final sigma is the exception: it goes up to 0x3A3, which comes back as ordinary sigma 0x3C3.
char32_t LowerOf(char32_t C) {
  if (C < 0x80) return C >= 'A' && C <= 'Z' ? C + 32 : C;
  if (C >= 0xC0 && C <= 0xDE && C != 0xD7) return C + 32;
  if (C == 0x178) return 0xFF;
  if (C >= 0x100 && C <= 0x17F) {
    bool Odd = C & 1;
    if ((C <= 0x12F || (C >= 0x132 && C <= 0x137) || (C >= 0x14A && C <= 0x177)) && !Odd) return C + 1;
    if (((C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E)) && Odd) return C + 1;
    return C;
  }
  // 0x3A2 is an unassigned gap among the capitals; adding 32 would turn it into final sigma.
  if (C >= 0x391 && C <= 0x3AB && C != 0x3A2) return C + 32;
  if (C == 0x386) return 0x3AC;
  if (C >= 0x388 && C <= 0x38A) return C + 37;
  if (C == 0x38C) return 0x3CC;
  if (C == 0x38E || C == 0x38F) return C + 63;
  if (C >= 0x410 && C <= 0x42F) return C + 32;
  if (C >= 0x400 && C <= 0x40F) return C + 80;
  return C;
}

// Decodes one sequence at a time and re-encodes just those the tables may cover. StringReplace
// depends on the result having the same length as S, so a new pair in the tables must keep its
// encoded size.
AnsiString MapUtf8(std::string_view S, char32_t (*Map)(char32_t)) {
  AnsiString Out;
  Out.reserve(S.size());
  for (std::size_t I = 0; I < S.size();) {
    std::size_t Start = I;
    char32_t C = DecodeUtf8(S, I);
    // Copies the source bytes themselves, so a malformed byte survives here instead of turning
    // into U+FFFD as in Utf8ToWide.
    if (C == Utf8Invalid || C >= 0x800) Out.append(S.substr(Start, I - Start));
    else AppendUtf8(Out, Map(C));
  }
  return Out;
}

// Can go unit by unit without joining pairs: surrogates start at 0xD800, far above the 0x800
// limit, and each mapped value fits one unit.
WideString MapUtf16(std::u16string_view S, char32_t (*Map)(char32_t)) {
  WideString Out(S);
  for (char16_t& C : Out)
    if (C < 0x800) C = static_cast<char16_t>(Map(C));
  return Out;
}

}  // namespace

AnsiString UpperCase(std::string_view S) {
  AnsiString Out(S);
  for (char& C : Out) C = AsciiUpper(C);
  return Out;
}

AnsiString LowerCase(std::string_view S) {
  AnsiString Out(S);
  for (char& C : Out) C = AsciiLower(C);
  return Out;
}

AnsiString AnsiUpperCase(std::string_view S) { return MapUtf8(S, UpperOf); }
AnsiString AnsiLowerCase(std::string_view S) { return MapUtf8(S, LowerOf); }
WideString WideUpperCase(std::u16string_view S) { return MapUtf16(S, UpperOf); }
WideString WideLowerCase(std::u16string_view S) { return MapUtf16(S, LowerOf); }

// ---- Comparison -------------------------------------------------------------------------------

namespace {

// F is applied to each byte just before comparing. When one text is a prefix of the other the
// length difference decides, so "ab" against "abcd" gives -2.
template <class Fold>
Integer CompareBytes(std::string_view S1, std::string_view S2, Fold F) {
  std::size_t N = std::min(S1.size(), S2.size());
  for (std::size_t I = 0; I < N; ++I) {
    // Compared as unsigned so that bytes from 0x80 up rank after ASCII whether or not char is
    // signed.
    int A = static_cast<unsigned char>(F(S1[I])), B = static_cast<unsigned char>(F(S2[I]));
    if (A != B) return A - B;
  }
  return Integer(S1.size()) - Integer(S2.size());
}

// Code points of either string kind; malformed UTF-8 bytes read as values above U+10FFFF so
// that they stay distinct and sort last.
struct Utf8Reader {
  std::string_view S;
  std::size_t I = 0;
  bool More() const { return I < S.size(); }
  // Start is kept because DecodeUtf8 advances I, and the malformed byte is needed afterwards to
  // build its stand-alone value.
  char32_t Next() {
    std::size_t Start = I;
    char32_t C = DecodeUtf8(S, I);
    return C == Utf8Invalid ? 0x110000 + static_cast<unsigned char>(S[Start]) : C;
  }
};

// Hands out single units, so a surrogate pair is compared as two steps; FoldOf leaves both halves
// as they are.
struct Utf16Reader {
  std::u16string_view S;
  std::size_t I = 0;
  bool More() const { return I < S.size(); }
  char32_t Next() { return S[I++]; }
};

int Sign(long long V) { return V < 0 ? -1 : V > 0 ? 1 : 0; }

// The case-free form of a code point: small letters, with final sigma as sigma. Small rather
// than capital so that the ASCII signs between 'Z' and 'a' sort before every letter.
char32_t FoldOf(char32_t C) { return LowerOf(UpperOf(C)); }

// Compares without case; with CaseTie, texts equal so far are ordered small letters first.
template <class Reader>
Integer CompareFolded(Reader A, Reader B, bool CaseTie) {
  int Tie = 0;
  while (A.More() && B.More()) {
    char32_t CA = A.Next(), CB = B.Next();
    char32_t FA = FoldOf(CA), FB = FoldOf(CB);
    // Widened to a signed type first, since subtracting char32_t values would wrap instead of
    // going negative.
    if (FA != FB) return Sign((long long)FA - (long long)FB);
    // Only the first case difference is recorded; later ones cannot overturn it.
    if (CaseTie && !Tie && CA != CB) {
      bool CapitalA = LowerOf(CA) != CA, CapitalB = LowerOf(CB) != CB;
      // For "a" against "A" only the second is a capital, giving -1. If neither or both are
      // capitals, as with final and ordinary sigma, code point order decides, so differing code
      // points never tie.
      Tie = CapitalA != CapitalB ? (CapitalA ? 1 : -1) : Sign((long long)CA - (long long)CB);
    }
  }
  if (A.More()) return 1;
  if (B.More()) return -1;
  return Tie;
}

}  // namespace

Integer CompareStr(std::string_view S1, std::string_view S2) {
  return CompareBytes(S1, S2, [](char C) { return C; });
}
// Folds to capitals while AnsiCompareText folds to small letters, so the two order signs
// differently: "_" (95) comes after "a" here, which is compared as 65, but before it there.
Integer CompareText(std::string_view S1, std::string_view S2) { return CompareBytes(S1, S2, AsciiUpper); }
bool SameStr(std::string_view S1, std::string_view S2) { return S1 == S2; }
bool SameText(std::string_view S1, std::string_view S2) { return CompareText(S1, S2) == 0; }

Integer AnsiCompareStr(std::string_view S1, std::string_view S2) {
  return CompareFolded(Utf8Reader{S1}, Utf8Reader{S2}, true);
}
Integer AnsiCompareText(std::string_view S1, std::string_view S2) {
  return CompareFolded(Utf8Reader{S1}, Utf8Reader{S2}, false);
}
bool AnsiSameStr(std::string_view S1, std::string_view S2) { return S1 == S2; }
bool AnsiSameText(std::string_view S1, std::string_view S2) { return AnsiCompareText(S1, S2) == 0; }
Integer WideCompareStr(std::u16string_view S1, std::u16string_view S2) {
  return CompareFolded(Utf16Reader{S1}, Utf16Reader{S2}, true);
}
Integer WideCompareText(std::u16string_view S1, std::u16string_view S2) {
  return CompareFolded(Utf16Reader{S1}, Utf16Reader{S2}, false);
}
bool WideSameText(std::u16string_view S1, std::u16string_view S2) { return WideCompareText(S1, S2) == 0; }

// ---- Quoting, replacing, delimiters, line breaks ----------------------------------------------

AnsiString QuotedStr(std::string_view S) { return AnsiQuotedStr(S, '\''); }

// A quote inside S is written twice so that AnsiExtractQuotedStr can tell it from the closing one:
// it's becomes 'it''s'.
AnsiString AnsiQuotedStr(std::string_view S, AnsiChar Quote) {
  AnsiString Out;
  Out.reserve(S.size() + 2);
  Out += Quote;
  for (char C : S) {
    if (C == Quote) Out += Quote;
    Out += C;
  }
  Out += Quote;
  return Out;
}

// For 'a''b' followed by c, the result is a'b and Src is left at c. Without a closing quote the
// scan runs to the end, returns what it gathered and leaves Src empty; AnsiDequotedStr uses that
// to recognise such text.
AnsiString AnsiExtractQuotedStr(std::string_view& Src, AnsiChar Quote) {
  if (Src.empty() || Src[0] != Quote) return AnsiString();
  AnsiString Out;
  std::size_t I = 1;
  while (I < Src.size()) {
    if (Src[I] == Quote) {
      if (I + 1 < Src.size() && Src[I + 1] == Quote) {
        Out += Quote;
        I += 2;
        continue;
      }
      ++I;  // the closing quote
      break;
    }
    Out += Src[I++];
  }
  Src.remove_prefix(I);
  return Out;
}

AnsiString AnsiDequotedStr(std::string_view S, AnsiChar Quote) {
  std::string_view Rest = S;
  AnsiString Out = AnsiExtractQuotedStr(Rest, Quote);
  // Not a quoted string at all, or one whose closing quote is missing: keep the text.
  bool Enclosed = !S.empty() && S.front() == Quote && S.back() == Quote && S.size() >= 2;
  // An empty Out is ambiguous: it comes from unquoted text but also from a bare pair of quotes,
  // and Enclosed tells them apart. An empty Rest with no quote at the end means the closing quote
  // never came, so 'abc is returned whole.
  if ((Out.empty() || Rest.empty()) && !S.empty() && !Enclosed) return AnsiString(S);
  return Out;
}

AnsiString StringReplace(std::string_view S, std::string_view OldPattern, std::string_view NewPattern,
                         TReplaceFlags Flags) {
  // An empty pattern would match at every step without moving From, and replacing all would never
  // end.
  if (OldPattern.empty()) return AnsiString(S);
  // Case mapping keeps byte lengths, so positions found in the mapped text hold in S.
  AnsiString FoldedS, FoldedPattern;
  // The search runs on Hay and Needle, while the output is cut from S, so text between matches
  // keeps its original case. Both views may point into the two local strings, which must therefore
  // live until the loop ends.
  std::string_view Hay = S, Needle = OldPattern;
  if (Flags.Contains(rfIgnoreCase)) {
    FoldedS = AnsiUpperCase(S);
    FoldedPattern = AnsiUpperCase(OldPattern);
    Hay = FoldedS;
    Needle = FoldedPattern;
  }
  AnsiString Out;
  std::size_t From = 0;
  for (;;) {
    std::size_t At = Hay.find(Needle, From);
    if (At == std::string_view::npos) break;
    Out.append(S.substr(From, At - From));
    Out.append(NewPattern);
    // Continues behind the match and never looks into inserted text: replacing all "aa" by "b" in
    // "aaa" gives "ba", and a replacement containing the pattern cannot loop.
    From = At + Needle.size();
    if (!Flags.Contains(rfReplaceAll)) break;
  }
  Out.append(S.substr(From));
  return Out;
}

AnsiString AdjustLineBreaks(std::string_view S, TTextLineBreakStyle Style) {
  std::string_view Break = Style == tlbsCRLF ? "\r\n" : "\n";
  AnsiString Out;
  Out.reserve(S.size());
  for (std::size_t I = 0; I < S.size(); ++I) {
    char C = S[I];
    if (C == '\r' || C == '\n') {
      // Takes CR LF as a single break; without the extra step it would be written as two.
      if (C == '\r' && I + 1 < S.size() && S[I + 1] == '\n') ++I;
      Out.append(Break);
    } else {
      Out += C;
    }
  }
  return Out;
}

// Copies Line in slices from LineStart, remembering the latest break character seen outside
// quotes. With MaxCol 5, "aaa bbb" overflows at the second b, and the line is cut after the blank,
// which stays at its end. A line without a break character runs on past MaxCol until one appears.
// Inside quotes nothing is cut and line breaks are passed over as plain text.
AnsiString WrapText(std::string_view Line, std::string_view BreakStr, const TSysCharSet& BreakChars, Integer MaxCol) {
  constexpr std::size_t None = std::string_view::npos;
  AnsiString Out;
  std::size_t LineStart = 0, I = 0, LastBreak = None;
  Integer Col = 0;
  char Quote = 0;
  while (I < Line.size()) {
    // A line break already in the text starts a new line.
    std::size_t ExistingBreak = 0;
    if (!Quote) {
      // BreakStr is tried first so that a longer break, such as CR LF, is taken whole before a
      // lone LF is considered.
      if (!BreakStr.empty() && Line.substr(I).starts_with(BreakStr)) ExistingBreak = BreakStr.size();
      else if (Line[I] == '\n') ExistingBreak = 1;
    }
    if (ExistingBreak) {
      I += ExistingBreak;
      Out.append(Line.substr(LineStart, I - LineStart));
      LineStart = I;
      LastBreak = None;
      Col = 0;
      continue;
    }
    char C = Line[I];
    if (C == '\'' || C == '"') {
      if (!Quote) Quote = C;
      else if (C == Quote) Quote = 0;
    } else if (!Quote && BreakChars.Contains(C)) {
      LastBreak = I;
    }
    DecodeUtf8(Line, I);
    ++Col;
    if (!Quote && Col > MaxCol && LastBreak != None) {
      // End the line after its last break character; the next one starts after any further
      // break characters, and the scan resumes there.
      std::size_t Next = LastBreak + 1;
      while (Next < Line.size() && BreakChars.Contains(Line[Next])) ++Next;
      Out.append(Line.substr(LineStart, LastBreak + 1 - LineStart));
      // No break is written when only break characters were left, which avoids an empty last line.
      // Those skipped up to Next are dropped from the output.
      if (Next < Line.size()) Out.append(BreakStr);
      LineStart = I = Next;
      LastBreak = None;
      Col = 0;
    }
  }
  Out.append(Line.substr(LineStart));
  return Out;
}

AnsiString WrapText(std::string_view Line, Integer MaxCol) {
  return WrapText(Line, sLineBreak, TSysCharSet{' ', '-', '\t'}, MaxCol);
}

Integer LastDelimiter(std::string_view Delimiters, std::string_view S) {
  std::size_t At = S.find_last_of(Delimiters);
  return At == std::string_view::npos ? 0 : Integer(At) + 1;
}

bool IsDelimiter(std::string_view Delimiters, std::string_view S, Integer Index) {
  if (Index < 1 || std::size_t(Index) > S.size()) return false;
  return Delimiters.find(S[std::size_t(Index) - 1]) != std::string_view::npos;
}

// ---- Integers and Booleans as text ------------------------------------------------------------

namespace {

// Collects digits from the lowest up and writes them out reversed. Sixteen places hold 64 bits at
// four bits a digit, and the do loop gives zero its one digit. Digits only pads: 0x1F with 4 gives
// "001F", with 1 still "1F".
AnsiString HexOf(UInt64 Value, Integer Digits) {
  char Buf[16];
  int N = 0;
  do {
    Buf[N++] = "0123456789ABCDEF"[Value & 15];
    Value >>= 4;
  } while (Value);
  AnsiString Out;
  if (Digits > N) Out.assign(std::size_t(Digits - N), '0');
  while (N) Out += Buf[--N];
  return Out;
}

}  // namespace

// Skips blanks, then takes a sign, then a hexadecimal prefix, in that order, so "-$10" is read but
// "$-10" stops at 2. Blanks after the number are not accepted: "12 " returns 3.
Integer ValInteger(std::string_view S, int Bits, Int64& Value) {
  std::size_t I = 0, N = S.size();
  while (I < N && S[I] == ' ') ++I;
  bool Negative = false;
  if (I < N && (S[I] == '-' || S[I] == '+')) Negative = S[I++] == '-';
  bool Hex = false;
  if (I < N && S[I] == '$') {
    Hex = true;
    ++I;
  } else if (I + 1 < N && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
    Hex = true;
    I += 2;
  } else if (I < N && (S[I] == 'x' || S[I] == 'X')) {
    Hex = true;
    ++I;
  }
  // No digits followed: empty text gives 1 and a lone "$" gives 2.
  if (I == N) return Integer(I + 1);
  UInt64 Acc = 0;
  const UInt64 HexLimit = Bits == 64 ? ~UInt64(0) : 0xFFFFFFFFull;
  // The negative side reaches one further: with 32 bits the limit is 2147483647, or 2147483648
  // after a minus sign.
  const UInt64 DecLimit = (UInt64(1) << (Bits - 1)) - (Negative ? 0 : 1);
  for (; I < N; ++I) {
    char C = S[I];
    unsigned D;
    if (C >= '0' && C <= '9') D = unsigned(C - '0');
    else if (Hex && C >= 'a' && C <= 'f') D = unsigned(C - 'a' + 10);
    else if (Hex && C >= 'A' && C <= 'F') D = unsigned(C - 'A' + 10);
    else return Integer(I + 1);
    if (Hex) {
      // Tests the top four bits before shifting, so leading zeros do not count against the width.
      if (Acc > HexLimit >> 4) return Integer(I + 1);
      Acc = Acc << 4 | D;
    } else {
      // Tested before multiplying so that Acc cannot wrap. At the 32-bit limit with Acc 214748364,
      // digit 7 gives (2147483647 - 7) / 10 = 214748364 and passes, while 8 gives 214748363 and is
      // refused at its own position.
      if (Acc > (DecLimit - D) / 10) return Integer(I + 1);
      Acc = Acc * 10 + D;
    }
  }
  // Hexadecimal digits fill the bit pattern; the sign applies to it as wrapped.
  UInt64 Pattern = Negative ? UInt64(0) - Acc : Acc;
  // For 32 bits the pattern is cut to Cardinal, reread as signed and then widened, which turns
  // $FFFFFFFF into -1 and not 4294967295.
  Value = Bits == 64 ? static_cast<Int64>(Pattern)
                     : static_cast<Int64>(static_cast<Integer>(static_cast<Cardinal>(Pattern)));
  return 0;
}

namespace {

bool ParseInt(std::string_view S, int Bits, Int64& Value) { return ValInteger(S, Bits, Value) == 0; }

constexpr const char* SInvalidInteger = "'%s' is not a valid integer value";

}  // namespace

AnsiString IntToStr(Integer Value) { return std::to_string(Value); }
AnsiString IntToStr(Int64 Value) { return std::to_string(Value); }
// Goes through Cardinal first; widening a negative Integer directly would extend the sign and show
// sixteen digits.
AnsiString IntToHex(Integer Value, Integer Digits) { return HexOf(static_cast<Cardinal>(Value), Digits); }
AnsiString IntToHex(Int64 Value, Integer Digits) { return HexOf(static_cast<UInt64>(Value), Digits); }

// Parses into a local first, so the caller's Value is untouched on failure. The narrowing loses
// nothing because ValInteger was given 32 bits.
bool TryStrToInt(std::string_view S, Integer& Value) {
  Int64 V;
  if (!ParseInt(S, 32, V)) return false;
  Value = static_cast<Integer>(V);
  return true;
}
Integer StrToInt(std::string_view S) {
  Integer V;
  if (!TryStrToInt(S, V)) RaiseConvertError(SInvalidInteger, S);
  return V;
}
// Default also stands in for numbers out of range, not just for text that is no number.
Integer StrToIntDef(std::string_view S, Integer Default) {
  Integer V;
  return TryStrToInt(S, V) ? V : Default;
}
bool TryStrToInt64(std::string_view S, Int64& Value) { return ParseInt(S, 64, Value); }
Int64 StrToInt64(std::string_view S) {
  Int64 V;
  if (!TryStrToInt64(S, V)) RaiseConvertError(SInvalidInteger, S);
  return V;
}
Int64 StrToInt64Def(std::string_view S, Int64 Default) {
  Int64 V;
  return TryStrToInt64(S, V) ? V : Default;
}

AnsiString BoolToStr(bool B, bool UseBoolStrs) {
  if (UseBoolStrs) return B ? "True" : "False";
  return B ? "-1" : "0";
}

// The words are tried before the number, so both spellings BoolToStr produces can be read back.
// Value is set only when the text converts.
bool TryStrToBool(std::string_view S, bool& Value) {
  if (SameText(S, "True")) {
    Value = true;
    return true;
  }
  if (SameText(S, "False")) {
    Value = false;
    return true;
  }
  Extended Number;
  if (!TryStrToFloat(S, Number)) return false;
  Value = Number != 0;
  return true;
}
bool StrToBool(std::string_view S) {
  bool V;
  if (!TryStrToBool(S, V)) RaiseConvertError("'%s' is not a valid boolean value", S);
  return V;
}
bool StrToBoolDef(std::string_view S, bool Default) {
  bool V;
  return TryStrToBool(S, V) ? V : Default;
}

}  // namespace qw
