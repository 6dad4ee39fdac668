#include "base/TextFile.h"

#include <algorithm>

#include "base/AtomicFile.h"
#include "base/Strings.h"
#include "base/Utf8.h"

namespace qw {

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

// Windows-1252 at 0x80..0x9F; the rest of the upper half is Latin-1. The five unassigned bytes
// keep their own code points.
constexpr char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsValidUtf8(std::string_view S) {
  for (size_t I = 0; I < S.size();)
    if (DecodeUtf8(S, I) == Utf8Invalid) return false;
  return true;
}

}  // namespace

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

AnsiString DecodeWindows1252(std::string_view Bytes) {
  AnsiString Out;
  Out.reserve(Bytes.size() + Bytes.size() / 8);
  for (unsigned char C : Bytes) {
    if (C < 0x80) Out += char(C);
    else AppendUtf8(Out, C < 0xA0 ? char32_t(Cp1252High[C - 0x80]) : char32_t(C));
  }
  return Out;
}

bool EncodeText(std::string_view Text, TTextEncoding Encoding, AnsiString& Bytes) {
  if (Encoding != teWindows1252) {
    Bytes = Encoding == teUtf8Bom ? AnsiString(Bom) : AnsiString();
    Bytes += Text;
    return true;
  }
  Bytes.clear();
  Bytes.reserve(Text.size());
  for (size_t I = 0; I < Text.size();) {
    const char32_t C = DecodeUtf8(Text, I);
    if (C < 0x80 || (C >= 0xA0 && C <= 0xFF)) {
      Bytes += char(C);
      continue;
    }
    const char16_t* High = std::find(std::begin(Cp1252High), std::end(Cp1252High), C);
    if (High == std::end(Cp1252High)) return false;
    Bytes += char(0x80 + (High - Cp1252High));
  }
  return true;
}

std::vector<AnsiString> SplitLines(std::string_view Text) {
  std::vector<AnsiString> Lines;
  size_t P = 0;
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
  if (!ReadFileContent(FileName, Bytes)) return false;
  Lines = SplitLines(DecodeText(Bytes, Encoding));
  return true;
}

bool WriteTextFile(std::string_view FileName, const std::vector<AnsiString>& Lines, bool ByteOrderMark) {
  return WriteFileAtomic(FileName, JoinLines(Lines, ByteOrderMark));
}

}  // namespace qw
