#include "editor/InFilesSearch.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>

#include "base/Exceptions.h"
#include "base/Format.h"

namespace qw {

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

pcre2_code* Code(void* P) { return static_cast<pcre2_code*>(P); }

AnsiString PcreMessage(int Error) {
  PCRE2_UCHAR Buffer[256];
  return pcre2_get_error_message(Error, Buffer, sizeof Buffer) < 0 ? AnsiString("unknown error")
                                                                   : AnsiString(reinterpret_cast<char*>(Buffer));
}

/// Whether any byte of S lies above 127 (then the text is not plain ASCII).
bool HasHighBytes(std::string_view S) {
  const char* P = S.data();
  size_t N = S.size();
  for (; N >= 8; P += 8, N -= 8) {
    UInt64 W;
    std::memcpy(&W, P, 8);
    if (W & 0x8080808080808080ull) return true;
  }
  for (; N; ++P, --N)
    if (Byte(*P) & 0x80) return true;
  return false;
}

}  // namespace

bool IsInFilesWordDelimiter(char C) {
  const Byte B = Byte(C);
  return B == 9 || B == 10 || B == 13 || (B >= 32 && B <= 47) || (B >= 58 && B <= 64) || (B >= 91 && B <= 94) ||
         B == 96 || (B >= 123 && B <= 126);
}

size_t NextCharStart(std::string_view Text, size_t Pos) {
  size_t P = Pos + 1;
  while (P < Text.size() && (Byte(Text[P]) & 0xC0) == 0x80) ++P;
  return P;
}

// ---- TInFilesMatcher

TInFilesMatcher::TScratch::TScratch() = default;

TInFilesMatcher::TScratch::~TScratch() {
  pcre2_match_data_free(static_cast<pcre2_match_data*>(FData));
  pcre2_match_context_free(static_cast<pcre2_match_context*>(FContext));
  pcre2_jit_stack_free(static_cast<pcre2_jit_stack*>(FStack));
}

TInFilesMatcher::TInFilesMatcher() = default;
TInFilesMatcher::~TInFilesMatcher() { Release(); }

void TInFilesMatcher::Release() {
  pcre2_code_free(Code(FCode));
  FCode = nullptr;
}

void TInFilesMatcher::Prepare(std::string_view Text, bool CaseSensitive, bool WholeWords, bool RegExpr) {
  Release();
  FText = Text;
  FRegExpr = RegExpr;
  FCaseSensitive = CaseSensitive;
  FWholeWords = WholeWords;
  // Searching for nothing finds nothing; plain text with a line break cannot lie inside a line.
  FNever = Text.empty() || (!RegExpr && Text.find_first_of("\r\n") != std::string_view::npos);
  if (FNever || (!RegExpr && CaseSensitive)) return;
  // The editor holds any bytes: text that is not UTF-8 is matched, never refused.
  uint32_t Options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (!CaseSensitive) Options |= PCRE2_CASELESS;
  if (!RegExpr) Options |= PCRE2_LITERAL;
  int Error = 0;
  PCRE2_SIZE Offset = 0;
  FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(Text.data()), Text.size(), Options, &Error, &Offset, nullptr);
  if (!FCode)
    throw Exception(Format("Invalid regular expression: %s at offset %d", {PcreMessage(Error), Integer(Offset)}));
  // Without the JIT compiler (a platform without it) the interpreter matches.
  pcre2_jit_compile(Code(FCode), PCRE2_JIT_COMPLETE);
}

bool TInFilesMatcher::Raw(std::string_view Subject, size_t Start, TScratch& Scratch, size_t& Pos,
                          size_t& Length) const {
  if (!FCode) {
    const void* P = memmem(Subject.data() + Start, Subject.size() - Start, FText.data(), FText.size());
    if (!P) return false;
    Pos = size_t(static_cast<const char*>(P) - Subject.data());
    Length = FText.size();
    return true;
  }
  if (!Scratch.FData) {
    Scratch.FData = pcre2_match_data_create(1, nullptr);
    Scratch.FContext = pcre2_match_context_create(nullptr);
    Scratch.FStack = pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr);
    if (!Scratch.FData || !Scratch.FContext) throw EOutOfMemory("Out of memory");
    if (Scratch.FStack)
      pcre2_jit_stack_assign(static_cast<pcre2_match_context*>(Scratch.FContext), nullptr,
                             static_cast<pcre2_jit_stack*>(Scratch.FStack));
  }
  auto* Data = static_cast<pcre2_match_data*>(Scratch.FData);
  const int Rc = pcre2_match(Code(FCode), reinterpret_cast<PCRE2_SPTR>(Subject.data()), Subject.size(), Start, 0, Data,
                             static_cast<pcre2_match_context*>(Scratch.FContext));
  if (Rc == PCRE2_ERROR_NOMATCH) return false;
  if (Rc < 0) throw Exception("The search stopped in a line: " + PcreMessage(Rc));
  const PCRE2_SIZE* Ov = pcre2_get_ovector_pointer(Data);
  Pos = Ov[0];
  Length = Ov[1] > Ov[0] ? Ov[1] - Ov[0] : 0;
  return true;
}

bool TInFilesMatcher::WordAt(std::string_view Subject, size_t Pos, size_t Length) const {
  return (Pos == 0 || IsInFilesWordDelimiter(Subject[Pos - 1])) &&
         (Pos + Length >= Subject.size() || IsInFilesWordDelimiter(Subject[Pos + Length]));
}

bool TInFilesMatcher::FindInLine(std::string_view Line, size_t Start, TScratch& Scratch, size_t& Pos,
                                 size_t& Length) const {
  if (FNever) return false;
  while (Start <= Line.size()) {
    if (!Raw(Line, Start, Scratch, Pos, Length)) return false;
    if (!FWholeWords || WordAt(Line, Pos, Length)) return true;
    Start = NextCharStart(Line, Pos);
  }
  return false;
}

bool TInFilesMatcher::FindInText(std::string_view Text, size_t Start, TScratch& Scratch, size_t& Pos,
                                 size_t& Length) const {
  return WholeTextSearch() && FindInLine(Text, Start, Scratch, Pos, Length);
}

// ---- TTextLines

void TTextLines::Clear() {
  Lines.clear();
  Breaks.clear();
  Hidden.clear();
}

void TTextLines::Assign(std::string_view Text) {
  Clear();
  size_t P = 0;
  while (P < Text.size()) {
    size_t End = Text.find_first_of("\r\n", P);
    if (End == std::string_view::npos) {
      Lines.emplace_back(Text.substr(P));
      Breaks.push_back(lbNone);
      break;
    }
    Lines.emplace_back(Text.substr(P, End - P));
    if (Text[End] == '\n') {
      Breaks.push_back(lbLF);
      P = End + 1;
    } else if (End + 1 < Text.size() && Text[End + 1] == '\n') {
      Breaks.push_back(lbCRLF);
      P = End + 2;
    } else {
      Breaks.push_back(lbCR);
      P = End + 1;
    }
  }
}

AnsiString TTextLines::Text() const {
  static constexpr std::string_view BreakText[] = {"", "\n", "\r\n", "\r"};
  AnsiString Out;
  size_t Size = 0;
  for (const AnsiString& L : Lines) Size += L.size() + 2;
  Out.reserve(Size);
  for (size_t I = 0; I < Lines.size(); ++I) {
    Out += Lines[I];
    Out += BreakText[I < Breaks.size() ? Breaks[I] : lbNone];
  }
  return Out;
}

// ---- TInFilesFile

std::string_view TInFilesFile::Text() const {
  if (Format.Encoding != teUtf8) return Decoded;
  std::string_view B = Bytes;
  return Format.ByteOrderMark ? B.substr(Bom.size()) : B;
}

bool TInFilesFile::Read(std::string_view FileName) {
  Decoded.clear();
  Format = {};
  if (!ReadFileContent(FileName, Bytes, &Identity)) return false;
  if (!HasHighBytes(Bytes)) return true;
  Decoded = DecodeText(Bytes, Format);
  if (Format.Encoding == teUtf8) Decoded.clear();
  return true;
}

bool TInFilesFile::Encode(std::string_view NewText, AnsiString& NewBytes, AnsiString* Error) const {
  return EncodeText(NewText, Format, NewBytes, Error);
}

}  // namespace qw
