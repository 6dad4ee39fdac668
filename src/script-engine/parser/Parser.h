// TCustomDCParser: the table-driven tokenizer of every script language. A language is a keyword
// list plus one table of 256 character handlers per lexer state; the same scanner feeds the
// compiler, the evaluator, the code designers and code insight, and colours editor lines.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "base/VarRec.h"
#include "base/Set.h"
#include "script-engine/parser/SimpleParser.h"

namespace qw {

class TStrings;
class TStringList;

/// Token kinds: the number every scan answers (the highlighter's colour scheme relies on them).
enum : Integer {
  ttNone = -1,  // no token read yet; a handler's "nothing produced, go on"
  ttEOF = 0,
  ttString = 1,
  ttComment = 2,
  ttIdentifier = 3,
  ttInteger = 4,
  ttFloat = 5,
  ttKeyword = 6,
  ttSymbol = 7,
  ttAsm = 9,
  ttTag = 10,
  ttAttribute = 11,
};

/// A tokenizer's error: Message is the text with the position as the tokenizer writes it
/// (" at Line:L, Char:C."); Text is the bare message, for a reader that names the position itself.
class EScanError : public EParserError {
  QW_CLASS(EScanError, EParserError)
public:
  EScanError(AnsiString AMessage, AnsiString AText) : EParserError(std::move(AMessage)), Text(std::move(AText)) {}
  AnsiString Text;
};

/// Lexer states, one numbering for all languages.
enum : Integer {
  lsNormal = 0,
  lsBraceComment = 1,
  lsBlockComment = 2,
  lsTag = 3,
  lsAsm = 4,
  lsAsmBraceComment = 5,
  lsAsmSlash = 6,
  lsAsmStarComment = 7,
  lsTripleSingle = 8,
  lsTripleDouble = 9,
  lsHereDoc = 11,
};

class TCustomDCParser;

/// A character handler: called with the scan pointer on the character that selected it; it
/// consumes what it reads and answers a token kind, or ttNone to let scanning go on.
using TScanHandler = Integer (*)(TCustomDCParser& Parser);

/// One snapshot of the scanner (SaveState / RestoreState).
class TTokenData {
public:
  virtual ~TTokenData() = default;
  /// Called just before the snapshot is restored.
  virtual void RestoreHook(TCustomDCParser&) {}

  Integer TokenKind = ttNone;
  Integer LexerState = lsNormal;
  Integer Line = 0;
  Integer ScanColumn = 0;
  Integer TokenColumn = 0;
  Cardinal SkipBits = 0;
  Integer CondLevel = -1;
  Integer WordId = 0;
  const char* LineStart = nullptr;
  bool IncludeMarker = false;
};

/// Column and line of a token, both counted from 1.
struct TParserPosition {
  Integer Column = 0;
  Integer Line = 0;
  friend bool operator==(const TParserPosition&, const TParserPosition&) = default;
};

class TCustomDCParser : public TSimpleParser {
  QW_CLASS(TCustomDCParser, TSimpleParser)
public:
  explicit TCustomDCParser(TComponent* AOwner = nullptr);
  ~TCustomDCParser() override;
  TCustomDCParser(const TCustomDCParser&) = delete;
  TCustomDCParser& operator=(const TCustomDCParser&) = delete;

  /// May change the colour bytes of each token during ColorizeLine.
  TGetColorDataEvent OnGetColorData;
  /// Kept with the component; no behaviour.
  AnsiString Version;

  // --- Keywords -------------------------------------------------------------------------
  /// The language's keywords in id order: a keyword's word id is its index here. Every
  /// change of the list rebuilds the lookup tables.
  TStringList* Keywords() const { return FKeywords; }
  /// Replaces the keyword list.
  void SetKeywords(std::span<const char* const> Words);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  /// Word id of the keyword that starts a line comment (VBScript's Rem), -1 for none.
  Integer LineCommentKeyword() const { return FLineCommentKeyword; }
  void SetLineCommentKeyword(Integer Id) { FLineCommentKeyword = Id; }
  /// True when Text is a keyword; the word id is recorded.
  bool LookupKeyword(std::string_view Text);
  static Integer KeywordHash(std::string_view Text);

  // --- Syntax set-up --------------------------------------------------------------------
  void SetCharHandler(const TSysCharSet& Chars, TScanHandler Handler);
  void SetStateCharHandler(std::initializer_list<Integer> States, TScanHandler Handler, const TSysCharSet& Chars);
  void SetLineBreakHandlers(Integer State);
  /// Removes every handler of every state.
  void ClearSyntax();
  virtual void InitDefaultSyntax();
  void InitPascalSyntax();
  void InitVBScriptSyntax();
  void InitCSyntax();
  void InitJavaScriptSyntax();

  // --- Scanning -------------------------------------------------------------------------
  /// Makes Text (NUL-terminated, not owned) the scan buffer; line number and state stay.
  void SetSource(const char* Text);
  const char* Source() const { return FSource; }
  Integer ScanToken();
  virtual Integer NextToken();
  virtual AnsiString GetTokenText();
  /// The raw bytes of the current token, without copying.
  std::string_view TokenView() const { return std::string_view(FTokenStart, static_cast<size_t>(FPtr - FTokenStart)); }
  Integer NextNonCommentToken();
  AnsiString NextTokenString();
  AnsiString NextNonCommentTokenString();
  AnsiString PeekTokenString();
  AnsiString PeekNonCommentTokenString();
  bool IsEOF() const { return FToken == ttEOF; }
  bool IsKeyword(Integer Id) const { return FToken == ttKeyword && FWordId == Id; }
  bool IsSymbol(char Ch) const { return FToken == ttSymbol && *FTokenStart == Ch; }
  bool NextIsKeyword(Integer Id);
  bool NextIsSymbol(char Ch);
  bool SkipToKeyword(Integer Id);

  Integer Token() const { return FToken; }
  Integer WordId() const { return FWordId; }
  Integer LexerState() const { return FState; }
  void SetLexerState(Integer Value) { FState = Value; }
  /// The last quoted string met the end of its line before its closing quote.
  bool Unterminated() const { return FUnterminated; }

  // --- Positions (0-based within the current line) ---------------------------------------
  Integer GetTokenColumn() const { return static_cast<Integer>(FTokenStart - FLineStart); }
  Integer GetSourceColumn() const { return static_cast<Integer>(FPtr - FLineStart); }
  void SetSourceColumn(Integer N) { FPtr = FLineStart + N; }
  virtual TParserPosition GetPosition();
  virtual void SetLine(Integer N);

  // --- Snapshots ------------------------------------------------------------------------
  Integer SaveState();
  Integer RestoreState();
  bool PopState();
  Integer SnapshotCount() const { return static_cast<Integer>(FSnapshots.size()); }
  virtual void SaveToTokenData(TTokenData& Data);
  virtual void RestoreFromTokenData(TTokenData& Data);
  /// A new, empty snapshot of the class this tokenizer keeps.
  virtual std::unique_ptr<TTokenData> NewTokenData();

  // --- Colouring and errors -------------------------------------------------------------
  Integer ColorizeLine(const AnsiString& Text, Integer StartState, AnsiString& Colors) override;
  virtual void DoGetColorData(Integer Token, const AnsiString& TokenStr, AnsiString& ColorData);
  /// Raises EScanError with the message formatted, at the current token.
  [[noreturn]] void ErrorFmt(std::string_view Message, TVarRecs Args);
  [[noreturn]] void Error(std::string_view Message);
  /// The text ErrorFmt raises: the message, the position and the suffix, formatted.
  AnsiString ErrorText(std::string_view Message, TVarRecs Args);
  virtual AnsiString GetErrorSuffix() { return {}; }

  // --- Handlers shared by the languages ---------------------------------------------------
  static Integer ScanIdentifier(TCustomDCParser& P);
  static Integer ScanNumber(TCustomDCParser& P);
  static Integer ScanHexNumber(TCustomDCParser& P);
  static Integer ScanSymbol(TCustomDCParser& P);
  static Integer ScanLineBreak(TCustomDCParser& P);
  static Integer ScanLineComment(TCustomDCParser& P);
  static Integer ScanBraceCommentHandler(TCustomDCParser& P);
  static Integer ScanQuotedHandler(TCustomDCParser& P);
  static Integer ScanCString(TCustomDCParser& P);
  static Integer ScanPascalString(TCustomDCParser& P);
  static Integer ScanCharCode(TCustomDCParser& P);
  /// "/*" comments, "//" comments and the symbol "/" of the C-like languages.
  static Integer ScanCSlash(TCustomDCParser& P);
  /// A "/*" comment continued from an earlier line.
  static Integer ScanCStarComment(TCustomDCParser& P);

  /// Reads a brace comment from the scan pointer (virtual: directives are read here).
  virtual Integer ScanBraceComment();
  /// Reads a quoted string opened by the character at the scan pointer; a doubled quote
  /// continues it.
  Integer ScanQuoted(char Q);
  /// Reads on to the "*" + Terminator that closes a star comment.
  Integer ScanStarComment(char Terminator);
  /// Advances to C or to the end of the line; true when C was reached.
  bool ScanToChar(char C);

protected:
  friend struct TSyntaxHandlers;
  friend struct TLanguageHandlers;

  /// Runs Read and puts the scanner back where it was, also when Read raises.
  AnsiString Peek(AnsiString (TCustomDCParser::*Read)());
  /// Rebuilds the keyword lookup from the keyword list.
  virtual void RebuildKeywords();
  /// Rebuilds the lookup and tells the notifiers.
  void KeywordsChanged();
  void Loaded() override;
  virtual void LoadLine() {}

  void SetLineNumber(Integer N) { FCurrentLine = N; }
  Integer LineNumber() const { return FCurrentLine; }
  void NewLineAt(const char* P) {
    ++FCurrentLine;
    FLineStart = P;
  }

  using TStateTable = std::array<TScanHandler, 256>;
  const TStateTable& TableFor(Integer State) const {
    return static_cast<size_t>(State) < FTables.size() ? *FTables[static_cast<size_t>(State)] : EmptyTable;
  }
  static const TStateTable EmptyTable;

  struct TKeywordEntry {
    AnsiString Word;
    Integer Id;
  };

  // Scanner state, shared with the handlers of the language classes.
  const char* FSource = nullptr;
  const char* FTokenStart = nullptr;
  const char* FPtr = nullptr;
  const char* FLineStart = nullptr;
  Integer FToken = ttNone;
  Integer FState = lsNormal;
  Integer FWordId = 0;
  Integer FLineCommentKeyword = -1;
  Cardinal FSkipBits = 0;
  Integer FCondLevel = -1;
  bool FUnterminated = false;
  bool FCaseSensitive = false;

  TStringList* FKeywords;
  std::vector<std::unique_ptr<TStateTable>> FTables;
  std::vector<std::unique_ptr<TTokenData>> FSnapshots;
  std::array<std::vector<TKeywordEntry>, 256> FBuckets;
  const TKeywordEntry* FLastKeyword = nullptr;
};

/// The tokenizer over the lines of a string list: each line is copied and scanned in turn,
/// the lexer state carrying comments and strings from one line to the next.
class TStringsParser : public TCustomDCParser {
  QW_CLASS(TStringsParser, TCustomDCParser)
public:
  explicit TStringsParser(TComponent* AOwner = nullptr) : TCustomDCParser(AOwner) {}

  /// The lines read (not owned).
  TStrings* Strings() const { return FStrings; }
  /// Attaches List and starts over (Reset) when it is another list.
  void SetStrings(TStrings* List);
  /// Line 0, lexer state 0, no token read.
  void Reset();
  Integer NextToken() override;
  /// Moves to line N, unless the scanner already stands on that unchanged line.
  void SetLine(Integer N) override;

protected:
  void LoadLine() override;
  /// Raises "Strings are not specified" when no list is attached.
  void CheckStrings();

private:
  TStrings* FStrings = nullptr;
  AnsiString FLine;
};

/// Keyword lists of the languages, in id order.
std::span<const char* const> PascalKeywords();
std::span<const char* const> VBScriptKeywords();
std::span<const char* const> JavaScriptKeywords();

/// Word ids of the Pascal-syntax keywords that the compiler and the evaluator test.
enum : Integer {
  kwAbsolute = 0,
  kwAbstract,
  kwAnd,
  kwArray,
  kwAs,
  kwAsm,
  kwAssembler,
  kwAutomated,
  kwBegin,
  kwBetween,
  kwBreak,
  kwCase,
  kwCdecl,
  kwClass,
  kwConst,
  kwConstructor,
  kwContinue,
  kwDefault,
  kwDeprecated,
  kwDestructor,
  kwDispid,
  kwDispinterface,
  kwDiv,
  kwDo,
  kwDownto,
  kwDynamic,
  kwElse,
  kwEnd,
  kwExcept,
  kwExit,
  kwExport,
  kwExports,
  kwExternal,
  kwFar,
  kwFile,
  kwFinalization,
  kwFinally,
  kwFor,
  kwForward,
  kwFunction,
  kwGoto,
  kwIf,
  kwImplementation,
  kwIn,
  kwIndex,
  kwInherited,
  kwInitialization,
  kwInline,
  kwInterface,
  kwIs,
  kwLabel,
  kwLibrary,
  kwLike,
  kwMessage,
  kwMod,
  kwNear,
  kwNil,
  kwNodefault,
  kwNot,
  kwObject,
  kwOf,
  kwOr,
  kwOut,
  kwOverload,
  kwOverride,
  kwPacked,
  kwPascal,
  kwPlatform,
  kwPrivate,
  kwProcedure,
  kwProgram,
  kwProperty,
  kwProtected,
  kwPublic,
  kwPublished,
  kwRaise,
  kwRead,
  kwReadonly,
  kwRecord,
  kwRegister,
  kwReintroduce,
  kwRepeat,
  kwResident,
  kwResourcestring,
  kwSafecall,
  kwSet,
  kwShl,
  kwShr,
  kwStdcall,
  kwStored,
  kwString,
  kwStringresource,
  kwThen,
  kwThreadvar,
  kwTo,
  kwTry,
  kwType,
  kwUnit,
  kwUntil,
  kwUses,
  kwVar,
  kwVirtual,
  kwWhile,
  kwWith,
  kwWrite,
  kwWriteonly,
  kwXor
};

/// The keywords that scripts may use as names: `read`, `write`, `index`, `dispid` and `default`.
inline bool IsNameKeyword(Integer WordId) {
  return WordId == kwRead || WordId == kwWrite || WordId == kwIndex || WordId == kwDispid || WordId == kwDefault;
}

}  // namespace qw
