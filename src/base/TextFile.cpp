/*
 * Turns file bytes into UTF-8 text and back, noting on the way in what the way out needs. Reading
 * tries the byte-order marks first, then UTF-8, and falls back to Windows-1252, which takes any
 * byte. What it finds goes into a TTextFileFormat, from which EncodeText later rebuilds the same
 * kind of bytes. The line routines take a simpler path: they decode without UTF-16 and write only
 * UTF-8. Nothing is kept between calls, so a caller that wants to preserve a file's format must
 * hold on to it.
 */
#include "base/TextFile.h"

#include <algorithm>
#include <cstring>

#include "base/AtomicFile.h"
#include "base/Format.h"
#include "base/Strings.h"
#include "base/Utf8.h"

namespace qw {

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LEBom = "\xFF\xFE", Utf16BEBom = "\xFE\xFF";
// The length is given because these marks hold zero bytes; a view built from the literal alone
// would stop at the first one.
constexpr std::string_view Utf32LEBom("\xFF\xFE\0\0", 4), Utf32BEBom("\0\0\xFE\xFF", 4);

// Windows-1252 at 0x80..0x9F; the rest of the upper half is Latin-1. The five unassigned bytes
// keep their own code points, so every byte reads as a character and writes back as itself.
constexpr char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252Char(unsigned char C) {
  return C < 0x80 ? char32_t(C) : C < 0xA0 ? char32_t(Cp1252High[C - 0x80]) : char32_t(C);
}

bool IsValidUtf8(std::string_view S) {
  for (size_t I = 0; I < S.size();) {
    // Runs of plain ASCII are checked eight bytes at a time.
    if (I + 8 <= S.size()) {
      UInt64 W;
      std::memcpy(&W, S.data() + I, 8);
      // A byte outside ASCII has its top bit set. When one of the eight has, a single character is
      // decoded and the word test is tried again behind it.
      if (!(W & 0x8080808080808080ull)) {
        I += 8;
        continue;
      }
    }
    if (DecodeUtf8(S, I) == Utf8Invalid) return false;
  }
  return true;
}

// UTF-16 code units to UTF-8; a unit without its pair, or an odd last byte, reads as U+FFFD and
// makes the text one that cannot be written back.
AnsiString Utf16ToUtf8(std::string_view Bytes, bool BigEndian, bool& Damaged) {
  auto Unit = [&](size_t I) -> char16_t {
    const auto B0 = Byte(Bytes[I]), B1 = Byte(Bytes[I + 1]);
    return BigEndian ? char16_t(B0 << 8 | B1) : char16_t(B1 << 8 | B0);
  };
  AnsiString Out;
  Out.reserve(Bytes.size());
  Damaged = Bytes.size() % 2 != 0;
  // An odd last byte stays out of the loop, so Unit never reads past the end; it gets its U+FFFD
  // afterwards.
  const size_t N = Bytes.size() & ~size_t(1);
  for (size_t I = 0; I < N; I += 2) {
    const char16_t U = Unit(I);
    if (U >= 0xD800 && U <= 0xDBFF && I + 2 < N) {
      const char16_t L = Unit(I + 2);
      if (L >= 0xDC00 && L <= 0xDFFF) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        AppendUtf8(Out, 0x10000 + ((char32_t(U) - 0xD800) << 10) + (L - 0xDC00));
        I += 2;
        continue;
      }
    }
    // A high half without its low one costs only itself: the unit after it is read on its own in
    // the next round.
    if (U >= 0xD800 && U <= 0xDFFF) {
      Damaged = true;
      AppendUtf8(Out, 0xFFFD);
    } else {
      AppendUtf8(Out, U);
    }
  }
  if (Damaged && Bytes.size() % 2 != 0) AppendUtf8(Out, 0xFFFD);
  return Out;
}

// The break most lines of Text end with; on a tie the one that comes first.
std::string_view CommonLineBreak(std::string_view Text) {
  static constexpr std::string_view Breaks[] = {"\n", "\r\n", "\r"};
  size_t Count[3] = {}, First[3] = {Text.size(), Text.size(), Text.size()};
  auto Seen = [&](int Kind, size_t At) {
    if (Count[Kind]++ == 0) First[Kind] = At;
  };
  const char* P = Text.data();
  const char* End = P + Text.size();
  // Without a CR only LF can occur, so memchr may leap from break to break; otherwise each
  // character is looked at to tell CR LF from CR.
  if (!std::memchr(P, '\r', Text.size())) {
    while (const void* N = std::memchr(P, '\n', size_t(End - P))) {
      Seen(0, size_t(static_cast<const char*>(N) - Text.data()));
      P = static_cast<const char*>(N) + 1;
    }
  } else {
    for (size_t I = 0; I < Text.size(); ++I) {
      if (Text[I] == '\n') Seen(0, I);
      else if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') Seen(1, I++);
      else if (Text[I] == '\r') Seen(2, I);
    }
  }
  int Best = -1;
  // In "a\r\nb\nc" CR LF and LF count one each, and CR LF wins because it was first seen at 1, LF
  // at 4.
  for (int K = 0; K < 3; ++K)
    if (Count[K] && (Best < 0 || Count[K] > Count[Best] || (Count[K] == Count[Best] && First[K] < First[Best])))
      Best = K;
  return Best < 0 ? sLineBreak : Breaks[Best];
}

AnsiString CharacterName(char32_t C) {
  AnsiString Name = "\"";
  AppendUtf8(Name, C);
  return Name + "\" (U+" + Format("%.4X", {Integer(C)}) + ")";
}

// Appends to Bytes, behind any mark the caller put there. On failure Bytes keeps what was encoded
// so far, so it means nothing when the answer is false.
bool EncodeUtf16(std::string_view Text, bool BigEndian, AnsiString& Bytes, AnsiString* Error) {
  auto Put = [&](char16_t U) {
    const char Hi = char(U >> 8), Lo = char(U & 0xFF);
    Bytes += BigEndian ? Hi : Lo;
    Bytes += BigEndian ? Lo : Hi;
  };
  for (size_t I = 0; I < Text.size();) {
    const char32_t C = DecodeUtf8(Text, I);
    if (C == Utf8Invalid) {
      if (Error) *Error = "the text has bytes that are not UTF-8, which UTF-16 cannot hold";
      return false;
    }
    if (C < 0x10000) {
      Put(char16_t(C));
    } else {
      // Undoes the sum in Utf16ToUtf8: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
      // D83D and lower ten bits 0x200 give DE00.
      Put(char16_t(0xD800 + ((C - 0x10000) >> 10)));
      Put(char16_t(0xDC00 + ((C - 0x10000) & 0x3FF)));
    }
  }
  return true;
}

bool EncodeCp1252(std::string_view Text, AnsiString& Bytes, AnsiString* Error) {
  for (size_t I = 0; I < Text.size();) {
    const size_t At = I;
    const char32_t C = DecodeUtf8(Text, I);
    if (C < 0x80 || (C >= 0xA0 && C <= 0xFF)) {
      Bytes += char(C);
      continue;
    }
    // Codes from 0x80 to 0x9F are looked up too: U+20AC at index 0 becomes byte 0x80, U+0081 at
    // index 1 stays 0x81, and U+0080 has no slot and fails.
    const char16_t* High = std::find(std::begin(Cp1252High), std::end(Cp1252High), C);
    if (High == std::end(Cp1252High)) {
      if (Error)
        *Error = C == Utf8Invalid ? Format("the text has a byte (%.2X) that is not UTF-8", {Integer(Byte(Text[At]))})
                                  : "the character " + CharacterName(C) + " has no code in Windows-1252";
      return false;
    }
    Bytes += char(0x80 + (High - Cp1252High));
  }
  return true;
}

}  // namespace

AnsiString DecodeWindows1252(std::string_view Bytes) {
  AnsiString Out;
  Out.reserve(Bytes.size() + Bytes.size() / 8);
  for (unsigned char C : Bytes) {
    if (C < 0x80) Out += char(C);
    else AppendUtf8(Out, Cp1252Char(C));
  }
  return Out;
}

AnsiString TextEncodingName(TTextEncoding Encoding) {
  switch (Encoding) {
    case teUtf8: return "UTF-8";
    case teUtf8Bom: return "UTF-8 with a byte-order mark";
    case teWindows1252: return "Windows-1252";
    case teUtf16LE: return "UTF-16LE";
    case teUtf16BE: return "UTF-16BE";
  }
  return "an unknown encoding";
}

// On the fallback Encoding says teWindows1252 even behind a mark, so the mark goes unreported; the
// overload with a format looks for it itself.
AnsiString DecodeText(std::string_view Bytes, TTextEncoding* Encoding) {
  // Damaged bytes behind a byte-order mark are read as 8-bit text too: the result is always UTF-8.
  const bool Marked = Bytes.substr(0, Bom.size()) == Bom;
  if (Marked) Bytes.remove_prefix(Bom.size());
  if (IsValidUtf8(Bytes)) {
    if (Encoding) *Encoding = Marked ? teUtf8Bom : teUtf8;
    return AnsiString(Bytes);
  }
  if (Encoding) *Encoding = teWindows1252;
  return DecodeWindows1252(Bytes);
}

AnsiString DecodeText(std::string_view Bytes, TTextFileFormat& Format) {
  // Clears what an earlier file left in Format, above all an old Unwritable, which would block
  // writing.
  Format = {};
  AnsiString Text;
  // UTF-32 must be tested before UTF-16: its little-endian mark FF FE 00 00 begins with the
  // UTF-16LE mark FF FE.
  if (Bytes.starts_with(Utf32LEBom) || Bytes.starts_with(Utf32BEBom)) {
    // Shown as the bytes read as 8-bit text, and never written back.
    Text = DecodeText(Bytes);
    Format.Encoding = teWindows1252;
    Format.Unwritable = "UTF-32 text cannot be written back";
  } else if (Bytes.starts_with(Utf16LEBom) || Bytes.starts_with(Utf16BEBom)) {
    Format.Encoding = Bytes[0] == '\xFE' ? teUtf16BE : teUtf16LE;
    Format.ByteOrderMark = true;
    bool Damaged = false;
    Text = Utf16ToUtf8(Bytes.substr(2), Format.Encoding == teUtf16BE, Damaged);
    if (Damaged) Format.Unwritable = "the " + TextEncodingName(Format.Encoding) + " text is damaged";
  } else {
    TTextEncoding E;
    Text = DecodeText(Bytes, &E);
    Format.Encoding = E == teUtf8Bom ? teUtf8 : E;
    // Bytes still has its mark here, as the other DecodeText cut it only from its own view.
    Format.ByteOrderMark = Bytes.starts_with(Bom);
  }
  // Counted on the decoded text, so one search serves UTF-16 as well.
  Format.LineBreak = CommonLineBreak(Text);
  return Text;
}

bool EncodeText(std::string_view Text, TTextEncoding Encoding, AnsiString& Bytes) {
  TTextFileFormat F;
  F.Encoding = Encoding == teUtf8Bom ? teUtf8 : Encoding;
  // UTF-16 gets a mark without being asked, because DecodeText recognises it by nothing else.
  F.ByteOrderMark = Encoding == teUtf8Bom || Encoding == teUtf16LE || Encoding == teUtf16BE;
  return EncodeText(Text, F, Bytes);
}

bool EncodeText(std::string_view Text, const TTextFileFormat& Format, AnsiString& Bytes, AnsiString* Error) {
  Bytes.clear();
  if (!Format.Unwritable.empty()) {
    if (Error) *Error = Format.Unwritable;
    return false;
  }
  switch (Format.Encoding) {
    case teUtf16LE:
    case teUtf16BE: {
      const bool Big = Format.Encoding == teUtf16BE;
      Bytes.reserve(Text.size() * 2 + 2);
      if (Format.ByteOrderMark) Bytes = Big ? Utf16BEBom : Utf16LEBom;
      return EncodeUtf16(Text, Big, Bytes, Error);
    }
    case teWindows1252:
      Bytes.reserve(Text.size() + 3);
      // The mark goes in as raw bytes before encoding starts, so it never passes through the
      // Windows-1252 table.
      if (Format.ByteOrderMark) Bytes = Bom;
      return EncodeCp1252(Text, Bytes, Error);
    case teUtf8:
    case teUtf8Bom:
      Bytes.reserve(Text.size() + 3);
      if (Format.ByteOrderMark || Format.Encoding == teUtf8Bom) Bytes = Bom;
      // Text is copied unchecked, so this case cannot fail on a character.
      Bytes += Text;
      return true;
  }
  return false;
}

// Unlike DecodeText, one bad byte does not turn the whole text into Windows-1252: in a UTF-8 text
// a stray E9 becomes C3 A9 and the valid sequences around it stay.
AnsiString RepairUtf8(std::string_view Text) {
  if (IsValidUtf8(Text)) return AnsiString(Text);
  AnsiString Out;
  Out.reserve(Text.size() + 8);
  for (size_t I = 0; I < Text.size();) {
    const size_t At = I;
    const char32_t C = DecodeUtf8(Text, I);
    if (C == Utf8Invalid) AppendUtf8(Out, Cp1252Char(Byte(Text[At])));
    else Out.append(Text.substr(At, I - At));
  }
  return Out;
}

std::vector<AnsiString> SplitLines(std::string_view Text) {
  std::vector<AnsiString> Lines;
  size_t P = 0;
  // Ends as soon as a break closes the text, so "a\n" gives one line, "a\n\nb" gives three with an
  // empty middle one, and empty text gives none.
  while (P < Text.size()) {
    const size_t Start = P;
    while (P < Text.size() && Text[P] != '\n' && Text[P] != '\r') ++P;
    Lines.emplace_back(Text.substr(Start, P - Start));
    if (P < Text.size() && Text[P] == '\r') {
      ++P;
      if (P < Text.size() && Text[P] == '\n') ++P;
    } else if (P < Text.size()) {
      ++P;  // '\n'
    }
  }
  return Lines;
}

// SplitLines drops whether the last line had a break, and here it always gets one: "a" read and
// joined again comes back longer.
AnsiString JoinLines(const std::vector<AnsiString>& Lines, bool ByteOrderMark) {
  AnsiString Out(ByteOrderMark ? Bom : std::string_view());
  for (const AnsiString& L : Lines) {
    Out += L;
    Out += sLineBreak;
  }
  return Out;
}

bool ReadTextFile(std::string_view FileName, std::vector<AnsiString>& Lines, TTextEncoding* Encoding) {
  AnsiString Bytes;
  // On failure Lines and Encoding keep what they held before.
  if (!ReadFileContent(FileName, Bytes)) return false;
  Lines = SplitLines(DecodeText(Bytes, Encoding));
  return true;
}

bool WriteTextFile(std::string_view FileName, const std::vector<AnsiString>& Lines, bool ByteOrderMark) {
  return WriteFileAtomic(FileName, JoinLines(Lines, ByteOrderMark));
}

}  // namespace qw
