// The code designers of the script languages: text edits on the lines of a script unit that keep
// it in step with the form or data module the form designer edits. They read the source only
// through the language's tokenizer and change it line by line in place.
#pragma once

#include "platform/Geometry.h"
#include "script-engine/core/Hub.h"

namespace qw {

class TStringsParser;
class TPersistent;

QW_EVENT(TGetMethodCodeEvent, void(TObject* Sender, const AnsiString& MethodName, TStrings* MethodCode),
         "procedure(Sender: TObject; const MethodName: string; MethodCode: TStrings) of object");

/// The common machinery of the designers that edit a TStrings. Positions are (X, Y) with Y a
/// 0-based line; X is a token's 1-based column, or for a position after a token the 0-based
/// offset just past it.
class TStringsCodeDesigner : public TCodeDesigner {
  QW_CLASS(TStringsCodeDesigner, TCodeDesigner)
public:
  explicit TStringsCodeDesigner(TComponent* AOwner);
  ~TStringsCodeDesigner() override;

  /// The language's tokenizer (made on first use from GetParserClass), or nullptr.
  TStringsParser* Parser();
  /// Attaches the TStrings held in the published property PropName of Link.
  TPersistent* Link() const { return FLink; }
  void SetLink(TPersistent* Value);
  const AnsiString& PropName() const { return FPropName; }
  void SetPropName(const AnsiString& Value);
  /// Called after a handler's lines were built; may change or add lines.
  TGetMethodCodeEvent OnGetMethodCode;
  AnsiString Version;

  void SetStrings(TStrings* Strings) override;
  TStrings* GetStrings() override { return FStrings; }
  void CreateMethod(const AnsiString& Name, const TMethodTypeInfo* TypeData) override;
  void ShowMethod(const AnsiString& Name) override;
  void RenameMethod(const AnsiString& OldName, const AnsiString& NewName) override;
  void DeleteMethod(const AnsiString& Name) override;
  void DeleteEmptyMethods() override;
  void GetMethods(const TMethodTypeInfo* TypeData, TStrings* List) override;
  bool MethodExists(const AnsiString& Name) override;
  void ComponentInserted(TComponent*, const AnsiString&) override {}
  void ComponentDeleted(TComponent*) override {}
  void ComponentRenamed(TComponent*, const AnsiString&) override {}
  /// A valid identifier that is none of the tokenizer's keywords (letter case ignored).
  bool IsValidIdentifier(const AnsiString& Name) override;
  Integer GetMethodState(const AnsiString& Name) override;
  /// Script languages keep used units as comment lines: the use-unit prefix and the name.
  void GetUsedUnits(TStrings* List, bool MainClause) override;
  void AddUsedUnits(TStrings* Units, bool MainClause) override;
  void InitUnitSource(const AnsiString&, bool) override {}
  void InitSource(const AnsiString& Name, bool Fresh, bool AsProgram) override;

  /// From the current token (a method's name, or its header keyword) past the method's body:
  /// EndPos after its last token; true when the body holds no token at all.
  virtual bool FindBodyEnd(TPoint& EndPos);
  /// Pos at the name token of the method Name.
  virtual bool FindMethodName(const AnsiString& Name, TPoint& Pos);
  /// Pos at the header keyword of the method Name.
  virtual bool FindMethodHeader(const AnsiString& Name, TPoint& Pos);
  /// Reads the name that follows a header keyword.
  virtual void ReadMethodName(AnsiString& Name);
  /// True when the current keyword starts a method.
  virtual bool IsMethodHeader() { return false; }
  /// With the tokenizer at a header keyword: does the method fit the event type?
  virtual bool CheckMethodParams(const TMethodTypeInfo*) { return true; }
  /// Where ShowMethod puts the caret for a method whose name stands at NamePos.
  virtual void GetShowPosition(const TPoint& NamePos, TPoint& Pos) { Pos = {0, NamePos.Y}; }
  /// The line-comment marker; empty for a language whose units keep no used units.
  virtual AnsiString GetCommentPrefix() { return {}; }
  /// The lines of a new handler: the language's template, then OnGetMethodCode.
  virtual void GetMethodCode(const AnsiString& Name, const TMethodTypeInfo* TypeData, TStrings* Lines);
  virtual bool IsBlockStart() { return false; }
  /// 0 any other token, 1 closes one block, 2 ends the method.
  virtual Integer GetBlockEndKind() { return 0; }
  /// Finds the next method (from the current token) whose body is empty and deletes it.
  virtual bool DeleteNextEmptyMethod();
  virtual AnsiString GetUseUnitPrefix() { return GetCommentPrefix() + "USEUNIT "; }
  virtual bool SameMethodName(std::string_view A, std::string_view B);

  /// Attaches the lines to the tokenizer and restarts it at line 0; false without either.
  bool ResetParser();

protected:
  /// Reads on from the current token to the header of the method Name (any method for an
  /// empty Name); Pos at the header keyword.
  bool ScanForMethod(const AnsiString& Name, TPoint& Pos);
  /// Called by FindBodyEnd after the parameter list: reads what ends a header, if anything.
  virtual void SkipHeaderEnd() {}
  /// The units of Units that the source does not use yet, each once, in their order.
  void ChooseUnitsToAdd(TStrings* Units, bool MainClause, TStrings* Chosen);
  /// The position of the current token, and just past it.
  TPoint TokenPos();
  TPoint PosAfterToken();

private:
  void UpdateLink();
  static void LinkFreed(void* Data, TObject* Instance);

  TStringsParser* FParser = nullptr;
  bool FParserMade = false;
  TStrings* FStrings = nullptr;
  TPersistent* FLink = nullptr;
  AnsiString FPropName;
};

/// The common base of the script languages: handlers are written from a header of the
/// language's keyword, the name and the parameter names.
class TScriptCodeDesigner : public TStringsCodeDesigner {
  QW_CLASS(TScriptCodeDesigner, TStringsCodeDesigner)
public:
  using TStringsCodeDesigner::TStringsCodeDesigner;

  bool CheckMethodParams(const TMethodTypeInfo* TypeData) override;
  AnsiString GetTypeName(Integer) override { return {}; }

  /// Whether a header without parameters ends with "()".
  virtual bool EmptyParentheses() { return false; }
  virtual void BuildMethodHeader(const AnsiString& Name, const TMethodTypeInfo* TypeData, AnsiString& Header);
  virtual AnsiString GetMethodKeyword(const TMethodTypeInfo* TypeData) = 0;
};

class TVbsCodeDesigner : public TScriptCodeDesigner {
  QW_CLASS(TVbsCodeDesigner, TScriptCodeDesigner)
public:
  using TScriptCodeDesigner::TScriptCodeDesigner;

  TClass GetParserClass() override;
  bool IsMethodHeader() override;
  void GetShowPosition(const TPoint& NamePos, TPoint& Pos) override { Pos = {0, NamePos.Y + 1}; }
  AnsiString GetCommentPrefix() override { return "'"; }
  void GetMethodCode(const AnsiString& Name, const TMethodTypeInfo* TypeData, TStrings* Lines) override;
  bool IsBlockStart() override { return true; }
  Integer GetBlockEndKind() override;
  bool FindBodyEnd(TPoint& EndPos) override;
  AnsiString GetMethodKeyword(const TMethodTypeInfo* TypeData) override;
  AnsiString GetTypeName(Integer TypeCode) override;
};

class TJsCodeDesigner : public TScriptCodeDesigner {
  QW_CLASS(TJsCodeDesigner, TScriptCodeDesigner)
public:
  using TScriptCodeDesigner::TScriptCodeDesigner;

  TClass GetParserClass() override;
  bool IsMethodHeader() override;
  bool SameMethodName(std::string_view A, std::string_view B) override { return A == B; }
  void GetShowPosition(const TPoint& NamePos, TPoint& Pos) override { Pos = {0, NamePos.Y + 2}; }
  AnsiString GetCommentPrefix() override { return "//"; }
  void GetMethodCode(const AnsiString& Name, const TMethodTypeInfo* TypeData, TStrings* Lines) override;
  bool IsBlockStart() override;
  Integer GetBlockEndKind() override;
  bool EmptyParentheses() override { return true; }
  AnsiString GetMethodKeyword(const TMethodTypeInfo*) override { return "function "; }
};

/// Perl: parameter names go into a comment after the header, so every method fits every event.
class TPerlCodeDesigner : public TJsCodeDesigner {
  QW_CLASS(TPerlCodeDesigner, TJsCodeDesigner)
public:
  using TJsCodeDesigner::TJsCodeDesigner;

  TClass GetParserClass() override;
  bool IsMethodHeader() override;
  AnsiString GetCommentPrefix() override { return "#"; }
  bool CheckMethodParams(const TMethodTypeInfo*) override { return true; }
  void BuildMethodHeader(const AnsiString& Name, const TMethodTypeInfo* TypeData, AnsiString& Header) override;
  AnsiString GetMethodKeyword(const TMethodTypeInfo*) override { return "sub "; }
};

/// Python: a handler ends at the comment line "#def".
class TPythonCodeDesigner : public TScriptCodeDesigner {
  QW_CLASS(TPythonCodeDesigner, TScriptCodeDesigner)
public:
  using TScriptCodeDesigner::TScriptCodeDesigner;

  TClass GetParserClass() override;
  bool IsMethodHeader() override;
  void GetShowPosition(const TPoint& NamePos, TPoint& Pos) override { Pos = {0, NamePos.Y + 1}; }
  AnsiString GetCommentPrefix() override { return "#"; }
  void GetMethodCode(const AnsiString& Name, const TMethodTypeInfo* TypeData, TStrings* Lines) override;
  bool IsBlockStart() override { return true; }
  Integer GetBlockEndKind() override;
  AnsiString GetMethodKeyword(const TMethodTypeInfo*) override { return "def "; }

protected:
  void SkipHeaderEnd() override;
};

/// SQL text: only its tokenizer.
class TSqlCodeDesigner : public TStringsCodeDesigner {
  QW_CLASS(TSqlCodeDesigner, TStringsCodeDesigner)
public:
  using TStringsCodeDesigner::TStringsCodeDesigner;

  TClass GetParserClass() override;
  AnsiString GetTypeName(Integer) override { return {}; }
};

/// HTML pages: the tokenizer and the page template.
class THTMLCodeDesigner : public TStringsCodeDesigner {
  QW_CLASS(THTMLCodeDesigner, TStringsCodeDesigner)
public:
  using TStringsCodeDesigner::TStringsCodeDesigner;

  TClass GetParserClass() override;
  AnsiString GetTypeName(Integer) override { return {}; }
  void InitUnitSource(const AnsiString& UnitName, bool Fresh) override;
};

/// Registers every language's designers with the engine's registry, for units without a designed
/// root and for forms, by file extension.
void RegisterCodeDesigners();

}  // namespace qw
