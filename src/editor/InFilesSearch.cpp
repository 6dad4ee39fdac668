/*
 * Compiles one search, runs it over lines, whole texts or pieces of a line, and turns files into
 * text and back. Prepare picks the engine: case-sensitive plain text leaves FCode null and goes
 * through memmem, everything else through PCRE2. FindInLine, FindInText and FindInPiece all pass
 * through Find, which adds the whole-word rule to what Raw reports; FindCandidate stands apart and
 * only says where a closer look is worthwhile. Searches read the matcher without changing it and
 * write only to the caller's scratch, so Prepare must not run while one is under way.
 */
#include "editor/InFilesSearch.h"

#include <algorithm>
#include <cstring>

#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/RegexLibrary.h"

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
  // Eight bytes are tested at a time; memcpy is used because P need not be aligned for a UInt64.
  for (; N >= 8; P += 8, N -= 8) {
    UInt64 W;
    std::memcpy(&W, P, 8);
    if (W & 0x8080808080808080ull) return true;
  }
  for (; N; ++P, --N)
    if (Byte(*P) & 0x80) return true;
  return false;
}

/// Whether every match of Expression in a line is also a match in a text of lines at the same
/// place, with ^ and $ at line breaks: not so for the anchors of the subject, look-arounds
/// (which could look across a break), inline options (which could turn the line anchors off)
/// and verbs.
bool MatchesLinesInText(std::string_view Expression) {
  for (size_t I = 0; I < Expression.size(); ++I) {
    const char C = Expression[I];
    if (C == '\\' && I + 1 < Expression.size()) {
      // The escaped character is consumed with its backslash, so in \\A the second backslash is
      // not taken as the start of an anchor.
      if (std::strchr("AzZG", Expression[++I])) return false;
    } else if (C == '(' && I + 1 < Expression.size() && (Expression[I + 1] == '?' || Expression[I + 1] == '*')) {
      // Of the groups opening with (? only the plain (?: passes; a (* always fails.
      if (Expression[I + 1] == '*' || I + 2 >= Expression.size() || Expression[I + 2] != ':') return false;
    }
  }
  return true;
}

}  // namespace

bool IsInFilesWordDelimiter(char C) {
  const Byte B = Byte(C);
  // Bytes above 127 are no delimiters, so a letter of several bytes counts as part of a word. 95,
  // the underscore, is left out too.
  return B == 9 || B == 10 || B == 13 || (B >= 32 && B <= 47) || (B >= 58 && B <= 64) || (B >= 91 && B <= 94) ||
         B == 96 || (B >= 123 && B <= 126);
}

size_t NextCharStart(std::string_view Text, size_t Pos) {
  // The result is always past Pos, even at the end of Text, where it becomes size + 1; Find's loop
  // relies on this to finish.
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

void* TInFilesMatcher::TScratch::Data() {
  if (!FData) {
    // One pair of offsets is enough, since only the bounds of the whole match are read. PCRE2 then
    // answers 0 for an expression with groups that took part, which is why callers treat only
    // negative results as failures.
    FData = pcre2_match_data_create(1, nullptr);
    FContext = pcre2_match_context_create(nullptr);
    FStack = pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr);
    if (!FData || !FContext) throw EOutOfMemory("Out of memory");
    // A missing JIT stack is tolerated: PCRE2 then runs JIT code on its small default stack.
    if (FStack)
      pcre2_jit_stack_assign(static_cast<pcre2_match_context*>(FContext), nullptr,
                             static_cast<pcre2_jit_stack*>(FStack));
  }
  return FData;
}

TInFilesMatcher::TInFilesMatcher() = default;
TInFilesMatcher::~TInFilesMatcher() { Release(); }

void TInFilesMatcher::Release() {
  pcre2_code_free(Code(FCode));
  pcre2_code_free(Code(FTextCode));
  // Nulled so that a Prepare that throws while compiling does not leave the destructor freeing the
  // same code twice.
  FCode = FTextCode = nullptr;
}

void TInFilesMatcher::Prepare(std::string_view Text, bool CaseSensitive, bool WholeWords, bool RegExpr) {
  Release();
  FText = Text;
  FRegExpr = RegExpr;
  FCaseSensitive = CaseSensitive;
  FWholeWords = WholeWords;
  // One UTF-8 character takes at most 4 bytes, enough to see what stands before a word.
  FLookBehind = 4;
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
  pcre2_jit_compile(Code(FCode), PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD);
  uint32_t Chars = 0;
  pcre2_pattern_info(Code(FCode), PCRE2_INFO_MAXLOOKBEHIND, &Chars);
  // PCRE2 counts look-behind in characters, hence 4 bytes for each and one character more for the
  // whole-word test: a look-behind of 3 gives 16 bytes.
  FLookBehind = 4 * (size_t(Chars) + 1);
  if (RegExpr && MatchesLinesInText(Text)) {
    // The lines of a text end at LF, CR LF or CR, as the scanner's do.
    pcre2_compile_context* Context = pcre2_compile_context_create(nullptr);
    if (Context && pcre2_set_newline(Context, PCRE2_NEWLINE_ANYCRLF) == 0)
      FTextCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(Text.data()), Text.size(), Options | PCRE2_MULTILINE,
                                &Error, &Offset, Context);
    pcre2_compile_context_free(Context);
    // No partial mode here, as FindCandidate never asks for partial matches.
    if (FTextCode) pcre2_jit_compile(Code(FTextCode), PCRE2_JIT_COMPLETE);
  }
}

TInFilesMatcher::TRaw TInFilesMatcher::Raw(std::string_view Subject, size_t Start, unsigned Options,
                                            TScratch& Scratch, size_t& Pos, size_t& Length) const {
  if (!FCode) {
    // Start must not exceed Subject.size(), or the unsigned difference wraps; Find's loop
    // condition ensures it. FText is not empty here, since Find returns early on FNever.
    const void* P = memmem(Subject.data() + Start, Subject.size() - Start, FText.data(), FText.size());
    if (P) {
      Pos = size_t(static_cast<const char*>(P) - Subject.data());
      Length = FText.size();
      return rMatch;
    }
    if (!(Options & PCRE2_PARTIAL_HARD)) return rNone;
    // The text may begin in the last bytes and go on after them.
    const size_t Tail = std::min(FText.size() - 1, Subject.size() - Start);
    // The longest tail is tried first, so the earliest possible start wins. With FText "abcd" and
    // Subject "xxab", Tail is 3: "xab" fails, then "ab" fits and Pos is 2.
    for (size_t P = Subject.size() - Tail; P < Subject.size(); ++P)
      if (std::string_view(FText).starts_with(Subject.substr(P))) {
        Pos = P;
        return rOpen;
      }
    return rNone;
  }
  // Data() has to run before FContext is read below, because it creates the context on first use.
  auto* Data = static_cast<pcre2_match_data*>(Scratch.Data());
  const int Rc = pcre2_match(Code(FCode), reinterpret_cast<PCRE2_SPTR>(Subject.data()), Subject.size(), Start, Options,
                             Data, static_cast<pcre2_match_context*>(Scratch.FContext));
  if (Rc == PCRE2_ERROR_NOMATCH) return rNone;
  const PCRE2_SIZE* Ov = pcre2_get_ovector_pointer(Data);
  if (Rc == PCRE2_ERROR_PARTIAL) {
    Pos = Ov[0];
    return rOpen;
  }
  if (Rc < 0) throw EInFilesMatchLimit(PcreMessage(Rc));
  Pos = Ov[0];
  // \K in a look-ahead can put the start after the end; the length is then 0 instead of a wrapped
  // difference.
  Length = Ov[1] > Ov[0] ? Ov[1] - Ov[0] : 0;
  return rMatch;
}

bool TInFilesMatcher::WordAt(std::string_view Subject, size_t Pos, size_t Length) const {
  // Only the neighbours are looked at, not the match itself. For "cat" in "concat cat", the match
  // at 3 fails on the "n" before it, and the one at 7 passes with a blank before it and the end
  // after it.
  return (Pos == 0 || IsInFilesWordDelimiter(Subject[Pos - 1])) &&
         (Pos + Length >= Subject.size() || IsInFilesWordDelimiter(Subject[Pos + Length]));
}

TInFilesMatcher::TRaw TInFilesMatcher::Find(std::string_view Subject, size_t Start, unsigned Options, bool OpenEnd,
                                             TScratch& Scratch, size_t& Pos, size_t& Length) const {
  if (FNever) return rNone;
  while (Start <= Subject.size()) {
    const TRaw R = Raw(Subject, Start, Options, Scratch, Pos, Length);
    if (R != rMatch || !FWholeWords) return R;
    // Whether a word ends at the piece's end is known only with the bytes after it.
    if (OpenEnd && Pos + Length >= Subject.size()) return rOpen;
    // At the start of a piece that continues a line, the byte before is not at hand, so a match
    // there is not accepted as a word. Callers keep LookBehindBytes() of earlier text in front to
    // avoid this case.
    const bool Unknown = Pos == 0 && (Options & PCRE2_NOTBOL);
    if (!Unknown && WordAt(Subject, Pos, Length)) return rMatch;
    // Goes on one character after the rejected start, not after its end, so that overlapping
    // matches are still tried.
    Start = NextCharStart(Subject, Pos);
  }
  return rNone;
}

bool TInFilesMatcher::FindInLine(std::string_view Line, size_t Start, TScratch& Scratch, size_t& Pos,
                                 size_t& Length) const {
  return Find(Line, Start, 0, false, Scratch, Pos, Length) == rMatch;
}

bool TInFilesMatcher::FindInText(std::string_view Text, size_t Start, TScratch& Scratch, size_t& Pos,
                                 size_t& Length) const {
  // Answers false for every expression, whatever the text holds.
  return WholeTextSearch() && FindInLine(Text, Start, Scratch, Pos, Length);
}

bool TInFilesMatcher::FindCandidate(std::string_view Text, size_t Start, TScratch& Scratch, size_t& Pos) const {
  if (!FTextCode) {
    Pos = Start;  // every line may hold a match
    return true;
  }
  auto* Data = static_cast<pcre2_match_data*>(Scratch.Data());
  const int Rc = pcre2_match(Code(FTextCode), reinterpret_cast<PCRE2_SPTR>(Text.data()), Text.size(), Start, 0, Data,
                             static_cast<pcre2_match_context*>(Scratch.FContext));
  if (Rc == PCRE2_ERROR_NOMATCH) return false;
  if (Rc < 0) throw EInFilesMatchLimit(PcreMessage(Rc));
  // Whole words are not checked here and the match may run over a line break, so Pos only names a
  // line to search again with FindInLine.
  Pos = pcre2_get_ovector_pointer(Data)[0];
  return true;
}

TInFilesMatcher::TPieceResult TInFilesMatcher::FindInPiece(std::string_view Subject, size_t Start, unsigned Flags,
                                                           TScratch& Scratch, size_t& Pos, size_t& Length) const {
  const bool OpenEnd = Flags & PieceOpenEnd;
  unsigned Options = 0;
  // Keeps ^ from matching at the piece's start, as PCRE2_NOTEOL below keeps $ from matching at its
  // end. Hard partial matching reports an open match in preference to a complete one when the end
  // of the piece is reached.
  if (Flags & PieceNotAtStart) Options |= PCRE2_NOTBOL;
  if (OpenEnd) Options |= PCRE2_NOTEOL | PCRE2_PARTIAL_HARD;
  switch (Find(Subject, Start, Options, OpenEnd, Scratch, Pos, Length)) {
    case rMatch: return prMatch;
    case rOpen: return prOpen;
    default: return prNone;
  }
}

// ---- What a message shows

AnsiString ShownLineText(std::string_view Line, size_t Pos, size_t Length, bool LineStart, bool LineEnd) {
  if (LineStart && LineEnd && Line.size() <= cShownLineBytes) return AnsiString(Line);
  // True for a UTF-8 continuation byte; both cuts are moved off such bytes so that no character is
  // split.
  auto Inside = [&](size_t P) { return P < Line.size() && (Byte(Line[P]) & 0xC0) == 0x80; };
  // In a line of 1000 bytes, a match at 500 of length 10 shows bytes 436 to 574. With length 300
  // the match is cut after 128 bytes, so 436 to 628 is shown.
  size_t From = Pos > cShownContext ? Pos - cShownContext : 0;
  while (From < Pos && Inside(From)) ++From;
  const size_t MatchEnd = std::min(Pos + Length, Line.size());
  size_t To = MatchEnd;
  if (MatchEnd - Pos > cShownMatchBytes) {
    To = Pos + cShownMatchBytes;
    while (To > Pos && Inside(To)) --To;
  } else {
    To = std::min(MatchEnd + cShownContext, Line.size());
    while (To > MatchEnd && Inside(To)) --To;
  }
  AnsiString Out;
  Out.reserve(To - From + 6);
  if (From > 0 || !LineStart) Out += "...";
  Out += Line.substr(From, To - From);
  if (To < Line.size() || !LineEnd) Out += "...";
  return Out;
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
    // Reached only when bytes remain, so a text ending in a break gets no empty last line: "a\n"
    // is one line, "a\r\nb" is two with breaks lbCRLF and lbNone.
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
  // Indexed by TLineBreak, so the order must follow that enum.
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
  // The view points into Decoded or Bytes and lasts only until the next Read or other change to
  // them.
  if (Format.Encoding != teUtf8) return Decoded;
  std::string_view B = Bytes;
  return Format.ByteOrderMark ? B.substr(Bom.size()) : B;
}

bool TInFilesFile::Read(std::string_view FileName) {
  Decoded.clear();
  Format = {};
  if (!ReadFileContent(FileName, Bytes, &Identity)) return false;
  // Pure ASCII keeps the default Format, and Text() then serves Bytes only if that default is
  // teUtf8. A byte-order mark has high bytes, so a file with one goes on to DecodeText.
  if (!HasHighBytes(Bytes)) return true;
  Decoded = DecodeText(Bytes, Format);
  // Text() reads UTF-8 straight from Bytes, so a second copy would only hold memory.
  if (Format.Encoding == teUtf8) Decoded.clear();
  return true;
}

bool TInFilesFile::Encode(std::string_view NewText, AnsiString& NewBytes, AnsiString* Error) const {
  // Uses the Format left by the last Read, so a file must be read before it is encoded.
  return EncodeText(NewText, Format, NewBytes, Error);
}

}  // namespace qw
