// The symbol information of Pascal-syntax units (".pas", ".Instrument"): the script engine's
// compiler reads them in its compile-only mode, which records every identifier it declares, the
// lines where foldable blocks start and end, and the syntax errors, and goes on after an error.
// The module lists routines with their parameters and locals, the module-level variables and
// the components of the unit's form, finds the unit's class types, answers identifier kinds, the
// foldable blocks and the errors; the language keeps the names of all its units for identifier
// colouring.
#pragma once

#include <span>
#include <unordered_map>

#include "editor/UniCrossInfo.h"
#include "script-engine/pascal/Compiler.h"

namespace qw {
class TComponent;
class TIdentList;
class TIdentListItem;
}  // namespace qw

namespace qw::crossinfo {

/// The compile-only mode of the Pascal-syntax runner, as the symbol information uses it: a
/// runner of its own, silent, whose results stay readable after the compilation.
class TCompileOnlyRunner {
public:
  TCompileOnlyRunner();
  ~TCompileOnlyRunner();
  TCompileOnlyRunner(const TCompileOnlyRunner&) = delete;
  TCompileOnlyRunner& operator=(const TCompileOnlyRunner&) = delete;

  /// Compiles Text under UnitName; the abort that ends a compilation with errors is no failure.
  void Compile(const AnsiString& Text, const AnsiString& UnitName);
  /// The identifiers declared, sorted by name; nil before a compilation.
  TIdentList* Identifiers() const;
  std::span<const TScriptError> Errors() const;
  /// The sorted lines on which the recorded blocks start and end.
  std::span<const Integer> BlockStarts() const;
  std::span<const Integer> BlockEnds() const;

private:
  class TRunner;
  TRunner* FRunner;
};

/// The script document of a unit with a form or data module being designed: its form designer
/// (a TDCLiteDesigner, whose designed component is the root; the script module implements it).
struct IScriptDesignerDocument : IInterface {
  static constexpr GUID IID{"{05C6659B-57B1-45C5-96AF-7F18AA86A960}"};
  virtual HRESULT Reserved_3() { return E_NOTIMPL; }
  virtual HRESULT GetDesigner(TComponent** Root) = 0;
};

/// Fills a symbol from one entry of the compiler's identifier list.
struct IPasIdentLoader : IInterface {
  static constexpr GUID IID{"{BAF826E5-47A5-4983-A4C1-A2D2FD5D1646}"};
  virtual void LoadFromIdent(TIdentList* List, TIdentListItem* Entry) = 0;
};

class TPascalUnitInfo;

struct IPascalUnitInfo : IInterface {
  static constexpr GUID IID{"{5F8C7984-D589-46EE-BB9D-51427B25DA26}"};
  virtual TPascalUnitInfo* GetUnitInfo() = 0;
};

/// The syntax errors recorded for a unit; the script editor marks them in the text.
struct IScriptErrorList : IInterface {
  static constexpr GUID IID{"{4DF33911-6754-4DB9-B19A-322716D02250}"};
  virtual std::span<const TScriptError> GetErrors() = 0;
};

/// Name, then " : " and the type.
class TPasVarInfo : public TVariableInfo, public IPasIdentLoader {
  QW_CLASS(TPasVarInfo, TVariableInfo)
  QW_INTERFACES(TVariableInfo, IPasIdentLoader)
public:
  AnsiString DeclarationText() override;
  void LoadFromIdent(TIdentList* List, TIdentListItem* Entry) override;
};

/// "property Name [Index: Integer] : Type;" (a member of a registered class).
class TPasPropInfo : public TPasVarInfo {
  QW_CLASS(TPasPropInfo, TPasVarInfo)
public:
  AnsiString DeclarationText() override;
};

/// Appends "var ", "out " or "const " by Flags, the name, and " : " and the type when given.
void AppendPascalParameter(Byte Flags, std::string_view Name, std::string_view TypeName, AnsiString& Out);

/// "var ", "out " or "const " by its flags, the name, " : " and the type.
class TPasFuncParamInfo : public TParameterInfo, public IPasIdentLoader {
  QW_CLASS(TPasFuncParamInfo, TParameterInfo)
  QW_INTERFACES(TParameterInfo, IPasIdentLoader)
public:
  AnsiString DeclarationText() override;
  void LoadFromIdent(TIdentList* List, TIdentListItem* Entry) override;
};

/// A routine whose symbol list holds its parameters only.
class TPasFuncInfo : public TSetRoutineInfo, public IPasIdentLoader {
  QW_CLASS(TPasFuncInfo, TSetRoutineInfo)
  QW_INTERFACES(TSetRoutineInfo, IPasIdentLoader)
public:
  Integer GetCount() override { return GetParamCount(); }
  ComPtr<ISymbolInfo> GetItem(Integer Index) override;
  void LoadFromIdent(TIdentList* List, TIdentListItem* Entry) override;
};

struct TPasClassDecl;

/// A class or record type declared in a unit: its own members, and the name of its ancestor,
/// whose members the language adds when the class is looked up (they may be declared in another
/// unit or registered with the script engine).
class TPasClassInfo : public TStructInfo {
  QW_CLASS(TPasClassInfo, TStructInfo)
public:
  /// Fields, methods (with their headings and parameters) and properties, in declaration order.
  void LoadFromDecl(const TPasClassDecl& Decl);
  const AnsiString& ParentName() const { return FParentName; }

private:
  AnsiString FParentName;
};

/// The module of one Pascal-syntax unit.
class TPascalUnitInfo : public TScriptModuleInfo,
                        public IPascalUnitInfo,
                        public ICodeCollapsing,
                        public IScriptErrorList {
  QW_CLASS(TPascalUnitInfo, TScriptModuleInfo)
  QW_INTERFACES(TScriptModuleInfo, IPascalUnitInfo, ICodeCollapsing, IScriptErrorList)
public:
  TPascalUnitInfo* GetUnitInfo() override { return this; }
  Integer GetBlockStartCount(Integer Line) override;
  Integer GetBlockEndCount(Integer Line) override;
  std::span<const TScriptError> GetErrors() override { return FErrors; }

  WideString GetCategoryName(ISymbolInfo* Symbol) override;
  void FindSymbols(const WideString& Name, IInterfaceList* List) override;
  void FindRoutines(const WideString& Name, IInterfaceList* List) override;
  void FindVariables(const WideString& Name, IInterfaceList* List) override;
  /// The module-level variables.
  Integer GetVariableCount() override { return Integer(FGlobals.size()); }
  ComPtr<ISymbolInfo> GetVariable(Integer Index) override;
  /// Qualifier.Name, else Name, in the unit's own kind index only.
  bool GetSymbolKind(const WideString& Name, const WideString& Qualifier, Integer& Kind) override;

  /// Compiles Text, loads its identifiers and files routine-level variables as locals.
  void Compile(const AnsiString& Text);
  /// The form (as TForm) and its named components, as variables.
  void AddComponentSymbols(const std::vector<TUnitText::TComponentName>& Components);
  /// The class and record types declared in Text, found by their names; each method of a class
  /// lists Self and the class's own members among its locals.
  void AddClasses(const AnsiString& Text);

  /// A name of the unit (qualified for routine-level ones): its variable, its routine, its class
  /// or record type, and its kind in the kind index (0 for none).
  struct TNameEntry {
    ComPtr<ISymbolInfo> Variable;
    ComPtr<ISymbolInfo> Routine;
    ComPtr<ISymbolInfo> Type;
    Integer Kind = 0;
  };
  /// The names, folded (ASCII upper case).
  const std::unordered_map<std::string, TNameEntry>& Names() const { return FNames; }

private:
  void LoadIdentifiers(TIdentList* List);
  enum TSlot { slVariable, slRoutine, slType };
  void LookupByName(const WideString& Name, TSlot Slot, IInterfaceList* List);

  std::unordered_map<std::string, TNameEntry> FNames;
  std::vector<ComPtr<ISymbolInfo>> FGlobals;
  std::vector<TScriptError> FErrors;
  std::vector<Integer> FBlockStarts, FBlockEnds;
};

class TPascalUnit : public TUniUnit {
  QW_CLASS(TPascalUnit, TUniUnit)
public:
  using TUniUnit::TUniUnit;
  /// The text, and the names of the form's components when its designer is open (read here,
  /// on the main thread, so that the parse never touches the designer).
  bool GetText(TUnitText& Text) override;
  ComPtr<IModuleInfo> ParseText(const TUnitText& Text) override;
  /// The current module's foldable blocks.
  ComPtr<ICodeCollapsing> GetCodeCollapsing();

protected:
  TModuleInfo* NewModuleInfo() override { return new TPascalUnitInfo; }
};

/// The names of the form of FileName's unit when its designer is open: the root as TForm, then
/// every named component it owns, each as its class.
void ReadFormComponents(const AnsiString& FileName, std::vector<TUnitText::TComponentName>& Components);

class TPascalCrossRefInfo : public TScriptCrossRefInfo {
  QW_CLASS(TPascalCrossRefInfo, TScriptCrossRefInfo)
public:
  TPascalCrossRefInfo();
  ~TPascalCrossRefInfo() override;

  /// As every language finds them; a class of a unit comes with the members of its ancestors,
  /// and a name qualified by a method (Class.Method.Name) not declared there is looked up as
  /// Self (the class) or a member of the method's class.
  void FindSymbols(const WideString& Name, IInterfaceList* List) override;
  /// 13 for a routine, 15 for a variable declared in any unit, else the registered kind.
  bool GetSymbolKind(const WideString& Name, const WideString& Qualifier, Integer& Kind) override;
  TUnit* NewUnit(const AnsiString& FileName) override { return new TPascalUnit(FileName); }
  AnsiString GetExtensions() override { return ".pas\1.Instrument"; }
  TParameterInfo* NewParameterInfo() override { return new TPasFuncParamInfo; }
  TVariableInfo* NewVariableInfo() override { return new TPasPropInfo; }
  TSetRoutineInfo* NewRoutineInfo() override { return new TPasFuncInfo; }
  /// The base text; then " : " and the type unless a constructor or destructor; then ";".
  AnsiString FormatRoutineHeader(std::string_view Name, const TMethodInfo* Entry) override;
  void AppendParameterText(const TParamInfo& Param, AnsiString& Out) override;
  AnsiString GetKeyword(Integer Index) override;
  /// The Pascal-syntax runner: Write, Writeln and the other built-in routines.
  TClass RunnerClass() override;

  bool HasRoutineName(std::string_view Name) const;
  bool HasVariableName(std::string_view Name) const;

private:
  /// Class with its own members first, then its ancestors' (Chain: the classes being expanded).
  ComPtr<ISymbolInfo> WithAncestors(TPasClassInfo* Class, std::vector<TPasClassInfo*>& Chain);
  /// The first structured symbol of References, a unit's class with its ancestors' members.
  ComPtr<ISymbolRefInfo> FirstType(IInterfaceList* References, std::vector<TPasClassInfo*>& Chain);
  void FindMethodScoped(std::string_view Name, IInterfaceList* List);
  void OnUnitChange(TUnit* Unit, Byte Code);
  using TNameUnits = std::unordered_map<std::string, std::vector<TUnit*>>;
  static void RemoveUnitNames(TNameUnits& Names, TUnit* Unit);
  // Folded name -> the units that declare it.
  TNameUnits FVariableNames;
  TNameUnits FRoutineNames;
};

}  // namespace qw::crossinfo
