// The code designers of Pascal-syntax units: the unit designer (templates, the uses clause, the
// unit's name) and the form designer, which also keeps the form class declaration, its component
// fields and its handlers in step with the designed form.
#pragma once

#include "module/CodeDesigners.h"

namespace qw {

/// Pascal-syntax units without a designed root.
class TUnitCodeDesigner : public TStringsCodeDesigner {
  QW_CLASS(TUnitCodeDesigner, TStringsCodeDesigner)
public:
  using TStringsCodeDesigner::TStringsCodeDesigner;

  TClass GetParserClass() override;
  AnsiString GetCommentPrefix() override { return "//"; }
  /// The names of the uses clause of the interface part (MainClause; a program's only clause)
  /// or of the implementation part.
  void GetUsedUnits(TStrings* List, bool MainClause) override;
  /// Adds the units not used yet to the clause, which is made when missing; lines wrap before
  /// column 80.
  void AddUsedUnits(TStrings* Units, bool MainClause) override;
  bool CanRenameUnit() override { return true; }
  void RenameUnit(const AnsiString& OldName, const AnsiString& NewName) override;
  void InitUnitSource(const AnsiString& UnitName, bool Fresh) override;
  void InitSource(const AnsiString& Name, bool Fresh, bool AsProgram) override;
  AnsiString GetTypeName(Integer TypeCode) override;

  /// Leaves the tokenizer at the reserved word uses of the clause asked for.
  bool FindUsesClause(bool MainClause);
  /// Reads the clause from its reserved word to its ";".
  void ReadUsesClause(TStrings* List);
  void InsertUses(TStrings* Units, bool MainClause);
};

/// Pascal-syntax form and data-module units: the class "T" + root name declares the component
/// fields and the handlers, which are written as its methods.
class TDelphiCodeDesigner : public TUnitCodeDesigner {
  QW_CLASS(TDelphiCodeDesigner, TUnitCodeDesigner)
public:
  using TUnitCodeDesigner::TUnitCodeDesigner;

  /// The ancestor written into a fresh form unit; the root's class when empty.
  static inline AnsiString DefaultAncestorClassName;

  void InitUnitSource(const AnsiString& UnitName, bool Fresh) override;
  bool IsMethodHeader() override;
  bool FindMethodHeader(const AnsiString& Name, TPoint& Pos) override;
  bool FindMethodName(const AnsiString& Name, TPoint& Pos) override;
  void ReadMethodName(AnsiString& Name) override;
  /// Compares the full parameter signature: flags and types, not names.
  bool CheckMethodParams(const TMethodTypeInfo* TypeData) override;
  void GetShowPosition(const TPoint& NamePos, TPoint& Pos) override { Pos = {0, NamePos.Y + 2}; }
  void GetMethodCode(const AnsiString& Name, const TMethodTypeInfo* TypeData, TStrings* Lines) override;
  void CreateMethod(const AnsiString& Name, const TMethodTypeInfo* TypeData) override;
  bool IsBlockStart() override;
  Integer GetBlockEndKind() override;
  bool FindBodyEnd(TPoint& EndPos) override;
  void RenameMethod(const AnsiString& OldName, const AnsiString& NewName) override;
  void DeleteMethod(const AnsiString& Name) override;
  bool DeleteNextEmptyMethod() override;
  void ComponentInserted(TComponent* Component, const AnsiString& Name) override;
  void ComponentDeleted(TComponent* Component) override;
  void ComponentRenamed(TComponent* Component, const AnsiString& NewName) override;

  /// A handler's header: "procedure TForm1.Name(Sender: TObject);" With SignatureOnly just the
  /// parameter list's flags and types, every name written as "#".
  AnsiString BuildHeader(const AnsiString& Name, const TMethodTypeInfo* TypeData, bool WithClass, bool SignatureOnly);
  /// Declares a handler in the form class; false when there is no class to hold it.
  bool AddMethodDeclaration(const AnsiString& Header);
  /// Pos at the identifier "T" + root name of the form class declaration.
  bool FindClassDeclaration(TPoint& Pos);
  /// Pos at the first token of the form class's body.
  bool FindClassBody(TPoint& Pos);
  /// Pos at the name in the handler's declaration in the class.
  bool FindMethodDeclaration(const AnsiString& Name, TPoint& Pos);
  /// The line of the component's field in the class, -1 when there is none.
  Integer FindFieldDeclaration(TComponent* Component);
  /// Whether the form class declares a field of that name ("Name: TType;", also in a list of
  /// names, as the unit's author may write it).
  bool DeclaresField(const AnsiString& Name);
  /// Renames the form class, the form's variable and the qualifiers of its methods.
  void RenameRoot(const AnsiString& NewName);
  /// Reads on to the reserved word end that ends the unit.
  void SkipToUnitEnd();

private:
  struct TClassLines;
  /// The lines of the form class's body, or false when the class is missing.
  bool FindClassLines(TClassLines& Lines);
  /// Inserts Text above the first line of the class body that Fits, else (OrAtSectionEnd) above
  /// the line that ends the class's first section; false when there is no such place.
  bool InsertIntoClass(const AnsiString& Text, bool (*Fits)(std::string_view Trimmed), bool OrAtSectionEnd);
};

/// A component's field declaration: the name (the component's own when Name is empty), ": " and
/// its class name; empty for no component or no name.
AnsiString FieldDeclarationText(TComponent* Component, const AnsiString& Name);
/// Replaces FieldDeclarationText when set.
using TFieldDeclarationHook = AnsiString (*)(TComponent* Component, const AnsiString& Name);
inline TFieldDeclarationHook FieldDeclarationHook = nullptr;

/// The Pascal-syntax name of a parameter type by OLE variant type code, -1 (a colour) to 31.
AnsiString PascalTypeName(Integer TypeCode);

}  // namespace qw
