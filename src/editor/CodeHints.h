// Code insight of one script editor view: which names may follow the text before the caret (the
// completion list), which routine call the caret stands in and on which argument (the parameter
// hint with every candidate overload), which declarations a name refers to (hover hints and go to
// declaration) and which word stands at a position.
//
// The engine reads two sources only: the editor's text, walked backwards from the caret over the
// raw token classes of the view's highlighter (TBackTokenizer), and the language's
// cross-reference info (the parsed units of the open projects and the names registered with the
// script engine). TCodeHints declares what the editor hints ask; TUniCodeHints answers it for
// every language, each language class giving its cross-reference info and its syntax table.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/StringList.h"
#include "editor/CrossInfoInterfaces.h"

namespace qw {
class TStrings;
class TEasyEdit;
class TEasyEditSource;
struct TPopupHintDesc;
struct IInterfaceList;
}  // namespace qw

namespace qw::crossinfo {
class TUniCrossRefInfo;
}

namespace qw {

class TCodeHints;

/// Through it a language takes over hover hints (evaluation while a script is paused). Errors
/// come back as status codes.
struct ICustomHint : IInterface {
  static constexpr GUID IID{"{01DC9650-BAA7-4B7E-AB54-2383D0868546}"};
  /// May fill the hint request; Handled true makes the hint the extension's.
  virtual HRESULT GetHint(TEasyEdit* View, TCodeHints* CodeHints, TPopupHintDesc& HintInfo, bool& Handled) = 0;
  /// Whether a hint may show at Pos although no identifier stands there.
  virtual HRESULT IsInHintArea(TEasyEdit* View, const TPoint& Pos, bool& Inside) = 0;
};

/// What the completion markup of a list row uses: a colour (six hexadecimal digits, blue first),
/// back to the list's font, bold.
inline constexpr char cHintColor = '\x05', cHintReset = '\x01', cHintBold = '\x02';
/// Separates the entries of a list of alternatives (terminators, member separators).
inline constexpr char cAltSeparator = '\x01';

/// The engine of one editor view. It owns nothing but its fields: Lines and Source are the view's.
class TCodeHints : public TInterfacedObjectNoRef {
  QW_CLASS(TCodeHints, TInterfacedObjectNoRef)
public:
  TCodeHints(TStrings* ALines, TEasyEditSource* ASource) : Lines(ALines), Source(ASource) {}

  /// The edited unit's file name (set by the editor hints after creation).
  AnsiString FileName;
  TStrings* Lines;
  TEasyEditSource* Source;
  /// Where FillCompletionList looks for the enclosing routine (set before each list).
  TPoint CaretPos{0, 0};

  /// The hint text of one candidate: a routine's header with the current parameter between
  /// BoldOn and BoldOff, else the symbol's name; then the declaring file and line.
  virtual void GetSymbolHint(crossinfo::ISymbolRefInfo* Ref, const AnsiString& BoldOn, AnsiString& Text,
                             const AnsiString& BoldOff) = 0;
  virtual void GetRoutineHint(crossinfo::IRoutineInfo* Routine, const AnsiString& BoldOn, AnsiString& Text,
                              const AnsiString& BoldOff) = 0;
  /// Forgets the call whose parameter hint was showing.
  virtual void ResetParamHint() = 0;
  /// 0 nothing, 1 the parameter hint, 2 the completion list.
  virtual Integer ClassifyTypedChar(char Ch) = 0;
  /// Pos: the caret. 0 unchanged, 1 no call (the hint closes), 2 changed (HintPos: the start of
  /// the routine's name). Candidates is refilled.
  virtual Integer UpdateParamHint(const TPoint& Pos, IInterfaceList* Candidates, TPoint& HintPos) = 0;
  /// The identifier around Pos; Pos moves to its first character.
  virtual void GetWordAt(TPoint& Pos, AnsiString& Word) = 0;
  /// The declarations of Name as seen from Pos: 1 nothing found, 2 found.
  virtual Integer FindDeclaration(const AnsiString& Name, const TPoint& Pos, IInterfaceList* Candidates) = 0;
  /// Called as a completion list is asked for, before its context is read: the language brings
  /// what it knows of the file up to its latest text. Nothing here.
  virtual void BeginCompletion() {}
  /// Pos: the character before the caret. Ref: whose members to list, or nil; Prefix: the partly
  /// typed name (only when Explicit).
  virtual void ResolveCompletionContext(bool Explicit, const TPoint& Pos, ComPtr<crossinfo::ISymbolRefInfo>& Ref,
                                        AnsiString& Prefix) = 0;
  /// Clears and fills the two parallel lists (insert texts sorted without letter case).
  virtual void FillCompletionList(crossinfo::ISymbolRefInfo* Ref, const AnsiString& Prefix, TStrings* InsertTexts,
                                  TStrings* DisplayTexts) = 0;
  /// A typed character that accepts the open list.
  virtual bool IsDelimiter(char Ch) = 0;
  /// Whether accepting a row with this display text appends a bracket (HasParams: with
  /// parameters).
  virtual bool NeedsParentheses(const AnsiString& DisplayText, bool& HasParams) = 0;
  virtual bool AddEmptyParentheses() = 0;

  /// Adds the declaring file's name and the declaration's line (from 1) on a line of their own;
  /// a registered name (no module) gets nothing.
  void AppendLocation(crossinfo::ISymbolRefInfo* Ref, AnsiString& Text);
};

/// A code-hints class, constructed for a view by its registered extension.
using TCodeHintsClass = TCodeHints* (*)(TStrings* Lines, TEasyEditSource* Source);

class TBackTokenizer;
struct TCompletionRow;
struct TCompletionRowList;

/// The insert or the display texts of a completion list, read where the list's rows are kept:
/// FillCompletionList hands such a list its rows without copying a text, and a row's text is made
/// only when asked for (the rows in view). It cannot be edited, only cleared.
class TCompletionTexts : public TStrings {
  QW_CLASS(TCompletionTexts, TStrings)
public:
  explicit TCompletionTexts(bool Display = true);
  ~TCompletionTexts() override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Insert(Integer Index, const AnsiString& S) override;
  /// Row Index's text: an insert text without a copy; a display text is made for the call and
  /// stands until the next.
  std::string_view Text(Integer Index) const;

protected:
  AnsiString Get(Integer Index) override;
  Integer GetCount() override;

private:
  friend class TUniCodeHints;
  std::shared_ptr<const TCompletionRowList> FList;
  bool FDisplay;
  mutable AnsiString FShown;  // the display text Text made last
};

/// The engine for every script language; each language gives its cross-reference info and syntax
/// table.
class TUniCodeHints : public TCodeHints {
  QW_CLASS(TUniCodeHints, TCodeHints)
public:
  TUniCodeHints(TStrings* ALines, TEasyEditSource* ASource);

  ~TUniCodeHints() override;

  // The call whose parameter hint is showing (unset: -1).
  TPoint HintNamePos{-1, -1};
  TPoint HintChainStart{-1, -1};
  Integer HintParamIndex = -1;

  void GetSymbolHint(crossinfo::ISymbolRefInfo* Ref, const AnsiString& BoldOn, AnsiString& Text,
                     const AnsiString& BoldOff) override;
  void GetRoutineHint(crossinfo::IRoutineInfo* Routine, const AnsiString& BoldOn, AnsiString& Text,
                      const AnsiString& BoldOff) override;
  void ResetParamHint() override;
  Integer ClassifyTypedChar(char Ch) override;
  Integer UpdateParamHint(const TPoint& Pos, IInterfaceList* Candidates, TPoint& HintPos) override;
  void GetWordAt(TPoint& Pos, AnsiString& Word) override;
  Integer FindDeclaration(const AnsiString& Name, const TPoint& Pos, IInterfaceList* Candidates) override;
  void BeginCompletion() override;
  void ResolveCompletionContext(bool Explicit, const TPoint& Pos, ComPtr<crossinfo::ISymbolRefInfo>& Ref,
                                AnsiString& Prefix) override;
  void FillCompletionList(crossinfo::ISymbolRefInfo* Ref, const AnsiString& Prefix, TStrings* InsertTexts,
                          TStrings* DisplayTexts) override;
  bool IsDelimiter(char Ch) override;
  bool NeedsParentheses(const AnsiString& DisplayText, bool& HasParams) override;
  bool AddEmptyParentheses() override { return false; }

  /// The display text of a completion item: its kind word coloured, then at the tab stop the
  /// name in bold and the rest of the declaration.
  virtual void FormatListItem(const AnsiString& Description, AnsiString& Text);
  virtual crossinfo::TUniCrossRefInfo* GetCrossInfo() = 0;
  /// Whether two names are the same; without letter case unless CaseSensitive.
  virtual bool SameIdent(std::string_view A, std::string_view B);
  /// Names that differ in letter case only are different names.
  virtual bool CaseSensitive() { return false; }

  // The syntax table.
  virtual AnsiString OpenParen() { return "("; }
  virtual AnsiString CloseParen() { return ")"; }
  virtual AnsiString ArgSeparator() { return ","; }
  virtual AnsiString HintParamSeparator() { return ","; }
  virtual AnsiString OpenIndex() { return "["; }
  virtual AnsiString CloseIndex() { return "]"; }
  /// Texts that end an expression read backwards (separated by cAltSeparator).
  virtual AnsiString Terminators() { return ";"; }
  virtual AnsiString MemberSeparators() { return "."; }
  /// A keyword that names an object, so that members may follow it (Pascal's Self).
  virtual bool KeywordNamesObject(std::string_view) { return false; }
  /// Bit 0: blanks separate words; bit 1: a line break ends a statement.
  virtual Integer SyntaxFlags() { return 0; }
  /// The header of a parameter hint (ParamText: the parameters, the current one bold).
  virtual void FormatRoutineHint(crossinfo::IRoutineInfo* Routine, const AnsiString& ParamText, AnsiString& Text);
  /// The name under which a registered global name is listed.
  virtual void MapGlobalName(const AnsiString& Name, AnsiString& Text) { Text = Name; }

  /// The language's word for a kind (0 none ... 9 interface), read once.
  AnsiString KindWord(Integer Index);
  void FormatKindItem(const AnsiString& Prefix, Integer Kind, AnsiString& Text, const AnsiString& Rest);
  void FormatKindItem(std::string_view Prefix, Integer Kind, AnsiString& Text, std::string_view Rest);
  /// The call around Pos: its candidates, the routine name's start, the qualified name's start and
  /// the argument (from 1).
  bool FindCallAtCaret(const TPoint& Pos, IInterfaceList* Candidates, TPoint& NamePos, TPoint& ChainStart,
                       Integer& ArgIndex);
  /// The routines named Name (every unit, then the registered one), each description once.
  void FindRoutineCandidates(const AnsiString& Name, IInterfaceList* Candidates);
  /// The qualified name that ends at Pos, resolved.
  void ParseExpressionAt(const TPoint& Pos, bool ResolveType, ComPtr<crossinfo::ISymbolRefInfo>& Ref,
                         AnsiString& LastPart, bool SplitLast);
  /// The first symbol named Name seen from Pos (names of the routine there first), or nil.
  ComPtr<crossinfo::ISymbolRefInfo> FindSymbolRef(const AnsiString& Name, const TPoint& Pos);
  ComPtr<crossinfo::ISymbolInfo> FindMember(crossinfo::ISymbolInfo* Struct, const AnsiString& Name);
  /// The structured type of a symbol (through aliases), or nil.
  ComPtr<crossinfo::ISymbolRefInfo> ResolveSymbolType(crossinfo::ISymbolInfo* Symbol);
  ComPtr<crossinfo::ISymbolRefInfo> ResolveChain(const TPoint& Pos, const std::vector<AnsiString>& Names,
                                                 bool ResolveType);
  void FindDeclarations(const AnsiString& Name, const TPoint& Pos, IInterfaceList* Candidates);
  /// Adds a row to the list being built; Match is the name a typed prefix is compared with
  /// (the listed Name may differ from it, see MapGlobalName).
  void AddCompletionItem(std::string_view Match, std::string_view Name, std::string_view Description);

  /// Whether Text is one entry of a list of alternatives.
  static bool IsOneOf(std::string_view Text, std::string_view List);

private:
  // The language's kind words, read from the cross-reference info they came from.
  crossinfo::TUniCrossRefInfo* FKindWordsOf = nullptr;
  std::vector<AnsiString> FKindWords;
  // The longest kind word's length, and a bit for the length of each (all bits with a word of
  // 64 letters or more).
  size_t FKindWordMax = 0;
  uint64_t FKindWordLengths = 0;
  // The start of a completion row of each kind up to its name; 10 on: with "class " before the word.
  std::vector<AnsiString> FRowHeads;

  ComPtr<crossinfo::ISymbolRefInfo> ResolveTypeNamed(const AnsiString& TypeName, bool ByOwnName, Integer Depth);
  void AddSymbolItem(crossinfo::ISymbolInfo* Symbol);
  bool PrefixMatches(std::string_view Name, const AnsiString& Prefix);
  /// KindWord of a kind from 0 to 9, without a copy.
  const AnsiString& KindWordRef(Integer Index);
  /// Reads the kind words and the rows' heads of the cross-reference info when it changed; false
  /// without one.
  bool ReadKindWords();

  // The rows of the sources a completion list is made of (each module, the registered names),
  // each kept while its source stands unchanged, and the last list made of them: a typed letter
  // only narrows the rows listed for the letters before it, and a new parse of one unit reads
  // that unit's rows alone again.
  struct TCompletionCache;
  std::shared_ptr<TCompletionCache> FCompletion;
  struct TSourceRows;
  /// Reads a source's rows through Read (AddCompletionItem, AddSymbolItem) and sorts them.
  std::shared_ptr<TSourceRows> ReadRows(size_t Expected, const std::function<void()>& Read);
  std::shared_ptr<TSourceRows> ModuleRows(crossinfo::IModuleInfo* Module);
  std::shared_ptr<TSourceRows> GlobalRows(crossinfo::TUniCrossRefInfo* Info);
  /// Appends the display text of a row (FormatListItem's) to Out.
  void AppendListItem(std::string_view Description, AnsiString& Out);
  /// The head of a row's declaration (its index in FRowHeads: the kind, 10 more after "class ")
  /// and in Rest the text after its kind words. HasWords: the language's kind words are read.
  Integer ListItemHead(std::string_view Description, bool HasWords, std::string_view& Rest);
  /// HasWords: the language's kind words are read (ReadKindWords).
  void AppendKindItem(std::string_view Prefix, Integer Kind, AnsiString& Out, std::string_view Rest, bool HasWords);
  // While a source's rows are read: where AddCompletionItem puts them.
  TSourceRows* FRows = nullptr;
};

/// A backslash before every backslash, "{" and "}": the text shows literally in a hint.
AnsiString EscapeHintRtf(std::string_view S);

/// Identifier characters of code insight: ASCII letters, digits and the underscore.
inline bool IsHintIdentChar(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_';
}

}  // namespace qw
