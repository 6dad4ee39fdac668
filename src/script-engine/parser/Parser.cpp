/*
 * Turns text into tokens by handing the character at the scan pointer to the function registered
 * for it in the current lexer state's table. Handlers share three pointers, to the line start,
 * token start and scan position, and may change the state, which is how a comment left open on one
 * line goes on in the next. Syntax tables have to be filled before scanning, since characters
 * without a handler are skipped. Words are checked against hash buckets rebuilt from the keyword
 * list, and a stack of snapshots lets callers look ahead and return. The string-list variant feeds
 * the same scanner one copied line at a time.
 */
#include "script-engine/parser/Parser.h"

#include <algorithm>
#include <cstring>

#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/Published.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "script-engine/parser/ParserChars.h"

namespace qw {

QW_PUBLISHED(
    TCustomDCParser, "dcparser", Property("Version", &TCustomDCParser::Version),
    Event("OnGetColorData", &TCustomDCParser::OnGetColorData),
    Property("CaseSensitive", &TCustomDCParser::CaseSensitive, &TCustomDCParser::SetCaseSensitive).Unpublished())
QW_CLASS_IMPL(TStringsParser, "dcparser")
QW_CLASS_IMPL(EScanError, "dcparser")

const TCustomDCParser::TStateTable TCustomDCParser::EmptyTable{};

TCustomDCParser::TCustomDCParser(TComponent* AOwner) : TSimpleParser(AOwner), FKeywords(new TStringList) {
  FKeywords->OnChange = [this](TObject*) { KeywordsChanged(); };
}

TCustomDCParser::~TCustomDCParser() { delete FKeywords; }

// --- Keywords ------------------------------------------------------------------------------

void TCustomDCParser::SetKeywords(std::span<const char* const> Words) {
  FKeywords->BeginUpdate();
  FKeywords->Clear();
  for (const char* Word : Words) FKeywords->Add(Word);
  FKeywords->EndUpdate();
}

void TCustomDCParser::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  KeywordsChanged();
}

void TCustomDCParser::KeywordsChanged() {
  // The buckets are rebuilt before the notifiers run, so a notified object that scans at once
  // already sees the new words.
  RebuildKeywords();
  if (FNotifiers) FNotifiers->NotifyAll(this, nullptr, 0);
}

void TCustomDCParser::Loaded() {
  TSimpleParser::Loaded();
  RebuildKeywords();
}

// Letters are folded to upper case, so spellings that differ only in case share a bucket, which
// LookupKeyword relies on. For "if", H starts at 1, becomes (1 ^ 73) << 1 = 144, then (144 ^ 70)
// << 1 = 428, and the bucket is 214. Empty text wraps around in unsigned arithmetic and still
// gives a valid index, 255.
Integer TCustomDCParser::KeywordHash(std::string_view Text) {
  std::uint32_t H = static_cast<std::uint32_t>(Text.size()) - 1;
  for (unsigned char C : Text) H = (H ^ chars::UpCase(C)) << 1;
  return static_cast<Integer>((H >> 1) & 255);
}

void TCustomDCParser::RebuildKeywords() {
  // During streaming the list may still be filling, so the work is put off until Loaded calls this
  // again.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  for (auto& Bucket : FBuckets) Bucket.clear();
  // From the last entry to the first: of two equal words the later one keeps its id.
  for (Integer I = FKeywords->Count() - 1; I >= 0; --I) {
    AnsiString Word = Trim(FKeywords->Strings(I));
    // A blank entry gets no bucket but still takes up its index, so the ids of the words after it
    // do not shift.
    if (Word.empty()) continue;
    auto& Bucket = FBuckets[static_cast<size_t>(KeywordHash(Word))];
    bool Present =
        std::any_of(Bucket.begin(), Bucket.end(), [&](const TKeywordEntry& E) { return SameText(E.Word, Word); });
    if (!Present) Bucket.push_back({std::move(Word), I});
  }
}

bool TCustomDCParser::LookupKeyword(std::string_view Text) {
  for (const TKeywordEntry& E : FBuckets[static_cast<size_t>(KeywordHash(Text))]) {
    if (!chars::SameWord(E.Word, Text)) continue;
    // The id is recorded before the case check, so a case-sensitive miss also changes FWordId.
    // IsKeyword therefore tests the token kind as well as the id.
    FWordId = E.Id;
    return !FCaseSensitive || E.Word == Text;
  }
  return false;
}

// --- Syntax set-up -------------------------------------------------------------------------

void TCustomDCParser::SetCharHandler(const TSysCharSet& Chars, TScanHandler Handler) {
  SetStateCharHandler({lsNormal}, Handler, Chars);
}

void TCustomDCParser::SetStateCharHandler(std::initializer_list<Integer> States, TScanHandler Handler,
                                          const TSysCharSet& Chars) {
  // Tables are created up to the highest state named, and those in between start without handlers.
  // Negative states are ignored, and TableFor answers the empty table for them.
  Integer Highest = -1;
  for (Integer S : States) Highest = std::max(Highest, S);
  while (static_cast<Integer>(FTables.size()) <= Highest) FTables.push_back(std::make_unique<TStateTable>(EmptyTable));
  for (Integer S : States) {
    if (S < 0) continue;
    TStateTable& Table = *FTables[static_cast<size_t>(S)];
    // A later registration replaces an earlier one for the same character, so broad sets have to
    // be registered before the exceptions to them.
    for (char C : Chars) Table[static_cast<unsigned char>(C)] = Handler;
  }
}

void TCustomDCParser::SetLineBreakHandlers(Integer State) {
  SetStateCharHandler({State}, &ScanLineBreak, TSysCharSet{'\r', '\n'});
}

void TCustomDCParser::ClearSyntax() { FTables.clear(); }

void TCustomDCParser::InitDefaultSyntax() {
  SetCharHandler(chars::Printable, &ScanSymbol);
  SetLineBreakHandlers(lsNormal);
}

// --- Scanning ------------------------------------------------------------------------------

void TCustomDCParser::SetSource(const char* Text) {
  // The same address counts as the same text and keeps the scan position, even if the bytes behind
  // it have changed.
  if (Text == FSource) return;
  FSource = FPtr = FLineStart = FTokenStart = Text;
  FToken = ttNone;
}

// Each turn restarts the token at the scan pointer, so skipped blanks never become part of it, and
// looks up the table again because a handler may have switched the state. A handler that answers
// ttNone must have moved the pointer, or the loop would not end. The terminating NUL is not
// consumed, so further calls keep answering ttEOF.
Integer TCustomDCParser::ScanToken() {
  for (;;) {
    FTokenStart = FPtr;
    unsigned char C = static_cast<unsigned char>(*FPtr);
    if (C == 0) return FToken = ttEOF;
    TScanHandler Handler = TableFor(FState)[C];
    if (!Handler) {
      ++FPtr;
      continue;
    }
    Integer Kind = Handler(*this);
    if (Kind != ttNone) return FToken = Kind;
  }
}

Integer TCustomDCParser::NextToken() { return ScanToken(); }

AnsiString TCustomDCParser::GetTokenText() { return AnsiString(TokenView()); }

Integer TCustomDCParser::NextNonCommentToken() {
  Integer Kind;
  do Kind = NextToken();
  while (Kind == ttComment);
  return Kind;
}

AnsiString TCustomDCParser::NextTokenString() {
  NextToken();
  return GetTokenText();
}

AnsiString TCustomDCParser::NextNonCommentTokenString() {
  NextNonCommentToken();
  return GetTokenText();
}

// A peek leaves the scanner where it was also when the read raises: a snapshot left behind
// would later be taken for the caller's own.
AnsiString TCustomDCParser::Peek(AnsiString (TCustomDCParser::*Read)()) {
  SaveState();
  TScopeExit Restore([this] { RestoreState(); });
  // The result is built before the scope guard puts the scanner back, so it holds the text of the
  // token ahead.
  return (this->*Read)();
}

AnsiString TCustomDCParser::PeekTokenString() { return Peek(&TCustomDCParser::NextTokenString); }

AnsiString TCustomDCParser::PeekNonCommentTokenString() { return Peek(&TCustomDCParser::NextNonCommentTokenString); }

bool TCustomDCParser::NextIsKeyword(Integer Id) {
  NextToken();
  return IsKeyword(Id);
}

bool TCustomDCParser::NextIsSymbol(char Ch) {
  NextToken();
  return IsSymbol(Ch);
}

// A current token that already matches is kept, so calling this twice does not move on to the next
// occurrence.
bool TCustomDCParser::SkipToKeyword(Integer Id) {
  while (FToken != ttEOF && !IsKeyword(Id)) NextToken();
  return FToken != ttEOF;
}

TParserPosition TCustomDCParser::GetPosition() { return {GetTokenColumn() + 1, LineNumber() + 1}; }

void TCustomDCParser::SetLine(Integer N) { SetLineNumber(N); }

// --- Snapshots -----------------------------------------------------------------------------

std::unique_ptr<TTokenData> TCustomDCParser::NewTokenData() { return std::make_unique<TTokenData>(); }

Integer TCustomDCParser::SaveState() {
  auto Data = NewTokenData();
  SaveToTokenData(*Data);
  FSnapshots.push_back(std::move(Data));
  return static_cast<Integer>(FSnapshots.size()) - 1;
}

Integer TCustomDCParser::RestoreState() {
  // Include markers lie on the same stack as ordinary snapshots. PopState answers true for a
  // marker, so popping goes on until an ordinary snapshot has been restored.
  while (PopState()) {}
  return FToken;
}

bool TCustomDCParser::PopState() {
  if (FSnapshots.empty()) Error("Token list is empty");
  std::unique_ptr<TTokenData> Data = std::move(FSnapshots.back());
  FSnapshots.pop_back();
  // The hook comes first because it may bring back the include buffer that the snapshot's
  // LineStart points into.
  Data->RestoreHook(*this);
  RestoreFromTokenData(*Data);
  return Data->IncludeMarker;
}

void TCustomDCParser::SaveToTokenData(TTokenData& Data) {
  Data.TokenKind = FToken;
  Data.LexerState = FState;
  Data.Line = LineNumber();
  // Positions are kept as columns, not pointers, because a reloaded line may be copied to another
  // address.
  Data.ScanColumn = GetSourceColumn();
  Data.TokenColumn = GetTokenColumn();
  Data.SkipBits = FSkipBits;
  Data.CondLevel = FCondLevel;
  Data.WordId = FWordId;
  Data.LineStart = FLineStart;
}

void TCustomDCParser::RestoreFromTokenData(TTokenData& Data) {
  FCondLevel = Data.CondLevel;
  FSkipBits = Data.SkipBits;
  // The line number must be set before LoadLine, which uses it to choose the line. LoadLine may
  // also replace all the pointers and clear the token kind, so columns and kind are put back only
  // afterwards. Where LoadLine does nothing, the saved LineStart stays in use.
  SetLineNumber(Data.Line);
  FSource = FLineStart = FPtr = FTokenStart = Data.LineStart;
  LoadLine();
  FPtr = FLineStart + Data.ScanColumn;
  FTokenStart = FLineStart + Data.TokenColumn;
  FToken = Data.TokenKind;
  FState = Data.LexerState;
  FWordId = Data.WordId;
}

// --- Colouring and errors --------------------------------------------------------------------

Integer TCustomDCParser::ColorizeLine(const AnsiString& Text, Integer StartState, AnsiString& Colors) {
  // An empty line passes its start state through, so a comment open above it is still open below.
  if (Text.empty() || Colors.empty()) return StartState;
  FState = StartState;
  FSource = FPtr = FLineStart = FTokenStart = Text.c_str();
  FToken = ttNone;
  if (Colors.size() != Text.size()) Colors.resize(Text.size());
  // ScanToken is called directly, so overrides of NextToken, such as the one that moves to the
  // next line, take no part. Bytes of Colors between tokens keep the values the caller gave them.
  while (ScanToken() != ttEOF) {
    size_t From = static_cast<size_t>(FTokenStart - FSource);
    size_t Len = static_cast<size_t>(FPtr - FTokenStart);
    if (OnGetColorData) {
      AnsiString Data(Len, static_cast<char>(FToken));
      DoGetColorData(FToken, GetTokenText(), Data);
      std::memcpy(&Colors[From], Data.data(), Len);
    } else if (Len) {
      // Each byte of the token receives its kind: a plain keyword `begin` becomes five bytes of
      // value 6.
      std::memset(&Colors[From], FToken, Len);
    }
  }
  return FState;
}

void TCustomDCParser::DoGetColorData(Integer Token, const AnsiString& TokenStr, AnsiString& ColorData) {
  if (OnGetColorData) OnGetColorData(this, Token, TokenStr, ColorData);
  ColorData.resize(TokenStr.size(), static_cast<char>(Token));
}

AnsiString TCustomDCParser::ErrorText(std::string_view Message, TVarRecs Args) {
  AnsiString Where = Format(" at Line:%d, Char:%d. ", {LineNumber() + 1, GetTokenColumn() + 1});
  return Format(AnsiString(Message) + Where + GetErrorSuffix(), Args);
}

void TCustomDCParser::ErrorFmt(std::string_view Message, TVarRecs Args) {
  throw EScanError(ErrorText(Message, Args), Format(Message, Args));
}

// The message still passes through Format, so a percent sign in it is read as the start of a
// placeholder.
void TCustomDCParser::Error(std::string_view Message) { ErrorFmt(Message, {""}); }

// --- Shared handlers ------------------------------------------------------------------------

bool TCustomDCParser::ScanToChar(char C) {
  // NUL counts as a line end, so the search cannot run past the text. When C is missing, the
  // pointer stays on the line end for the next scan.
  const char* P = FPtr;
  while (*P != C && !chars::IsLineEnd(*P)) ++P;
  FPtr = P;
  return *P == C;
}

Integer TCustomDCParser::ScanIdentifier(TCustomDCParser& P) {
  const char* S = P.FPtr;
  do ++S;
  while (chars::IsIdent(*S));
  // The pointer has to be stored before the lookup, because TokenView takes the word from the
  // token start up to FPtr.
  P.FPtr = S;
  return P.LookupKeyword(P.TokenView()) ? ttKeyword : ttIdentifier;
}

Integer TCustomDCParser::ScanNumber(TCustomDCParser& P) {
  const char* S = P.FPtr;
  while (chars::IsDigit(*S)) ++S;
  bool Float = false;
  // A point belongs to the number only if a digit follows. In `1..5` the scan stops after 1 and
  // leaves both points as symbols, while `2.5` is read as one float.
  if (*S == '.' && chars::IsDigit(S[1])) {
    S += 2;
    while (chars::IsDigit(*S)) ++S;
    Float = true;
  }
  if (*S == 'E' || *S == 'e') {
    ++S;
    if (*S == '+' || *S == '-') ++S;
    while (chars::IsDigit(*S)) ++S;
    Float = true;
  }
  P.FPtr = S;
  return Float ? ttFloat : ttInteger;
}

Integer TCustomDCParser::ScanHexNumber(TCustomDCParser& P) {
  const char* S = P.FPtr + 1;
  while (chars::IsHex(*S)) ++S;
  P.FPtr = S;
  return ttInteger;
}

Integer TCustomDCParser::ScanSymbol(TCustomDCParser& P) {
  ++P.FPtr;
  return ttSymbol;
}

Integer TCustomDCParser::ScanLineBreak(TCustomDCParser& P) {
  const char* S = P.FPtr;
  // CR LF and LF CR count as one break, but two equal characters are two breaks, so "\n\n"
  // advances the line number twice.
  char Other = *S == '\r' ? '\n' : '\r';
  ++S;
  if (*S == Other) ++S;
  P.FPtr = S;
  P.NewLineAt(S);
  return ttNone;
}

Integer TCustomDCParser::ScanLineComment(TCustomDCParser& P) {
  // The line break itself is left unread so that its own handler can count the line.
  const char* S = P.FPtr;
  while (!chars::IsLineEnd(*S)) ++S;
  P.FPtr = S;
  return ttComment;
}

Integer TCustomDCParser::ScanBraceComment() {
  // The state set here picks the table for the next scan. An unclosed comment yields one token up
  // to the line end, and its continuation is read as a further comment token.
  if (ScanToChar('}')) {
    ++FPtr;
    FState = lsNormal;
  } else {
    FState = lsBraceComment;
  }
  return ttComment;
}

Integer TCustomDCParser::ScanBraceCommentHandler(TCustomDCParser& P) { return P.ScanBraceComment(); }

Integer TCustomDCParser::ScanQuoted(char Q) {
  bool Found;
  // For `'it''s'` the first round ends behind the quote after "it", sees another quote and goes
  // round again, so the whole literal is one token. For `''` the first step lands on the closing
  // quote and the loop ends after one round.
  do {
    ++FPtr;  // the opening quote, or the second of a doubled one
    Found = ScanToChar(Q);
    if (Found) ++FPtr;
  } while (Found && *FPtr == Q);
  FUnterminated = !Found;
  return ttString;
}

Integer TCustomDCParser::ScanQuotedHandler(TCustomDCParser& P) { return P.ScanQuoted(*P.FPtr); }

Integer TCustomDCParser::ScanCString(TCustomDCParser& P) {
  char Q = *P.FPtr++;
  while (P.ScanToChar(Q)) {
    Integer Backslashes = 0;
    // Counts the backslashes directly before the quote. An odd number escapes it, as in `\"`,
    // while an even number is made of escaped pairs, as in `\\"`, and the quote closes the string.
    // The walk back stops at the opening quote at the latest.
    for (const char* B = P.FPtr - 1; *B == '\\'; --B) ++Backslashes;
    ++P.FPtr;
    if (Backslashes % 2 == 0) break;
  }
  return ttString;
}

// Quoted parts and character codes in a row form one string token: 'a'#13#$0A'b'.
Integer TCustomDCParser::ScanPascalString(TCustomDCParser& P) {
  for (;;) {
    char C = *P.FPtr;
    if (C == '\'') {
      P.ScanQuoted('\'');
    } else if (C == '#') {
      const char* S = P.FPtr + 1;
      if (*S == '$') {
        ++S;
        while (chars::IsHex(*S)) ++S;
      } else {
        while (chars::IsDigit(*S)) ++S;
      }
      P.FPtr = S;
    } else {
      // Also reached after an unclosed quoted part, since the pointer then stands on a line end.
      return ttString;
    }
  }
}

Integer TCustomDCParser::ScanCharCode(TCustomDCParser& P) { return ScanPascalString(P); }

Integer TCustomDCParser::ScanStarComment(char Terminator) {
  for (;;) {
    if (!ScanToChar('*')) {
      FState = lsBlockComment;
      return ttComment;
    }
    ++FPtr;
    if (*FPtr == Terminator) {
      ++FPtr;
      FState = lsNormal;
      return ttComment;
    }
  }
}

// --- TStringsParser --------------------------------------------------------------------------

void TStringsParser::SetStrings(TStrings* List) {
  if (List == FStrings) return;
  FStrings = List;
  Reset();
}

void TStringsParser::Reset() {
  SetLineNumber(0);
  LoadLine();
  FState = lsNormal;
  FToken = ttNone;
}

void TStringsParser::CheckStrings() {
  if (!FStrings) Error("Strings are not specified");
}

void TStringsParser::LoadLine() {
  Integer N = LineNumber();
  // The line is copied, so later edits of the list do not pull the text from under the scan
  // pointers. A line number out of range, or no list, gives an empty line.
  if (FStrings && N >= 0 && N < FStrings->Count()) FLine = FStrings->Strings(N);
  else FLine.clear();
  // Set directly: the copy may sit at the address of the previous line's copy.
  FSource = FLineStart = FPtr = FTokenStart = FLine.c_str();
  FToken = ttNone;
}

void TStringsParser::SetLine(Integer N) {
  // Comparing the text catches a line edited in place. An unchanged current line keeps its scan
  // position, whereas any other call restarts at column 0; the lexer state is kept in both cases.
  if (N == LineNumber() && FStrings && N >= 0 && N < FStrings->Count() && FStrings->Strings(N) == FLine) return;
  SetLineNumber(N);
  LoadLine();
}

Integer TStringsParser::NextToken() {
  CheckStrings();
  for (;;) {
    Integer Kind = ScanToken();
    if (Kind != ttEOF) return Kind;
    if (LineNumber() >= FStrings->Count()) return ttEOF;
    SetLineNumber(LineNumber() + 1);
    LoadLine();
  }
}

}  // namespace qw
