// The unit and the cross-reference info from which each script language is made: TUniUnit finds
// its text (the open document, else the file) and parses it with its language's tagger;
// TUniCrossRefInfo knows the language's extensions, unit class and symbol classes, searches all
// units of the language, and turns the names registered with the script engine into symbols
// in the language's own words (UniCrossInfo_Registered.cpp).
//
// Where the design hands out classes (the unit, module, tagger and symbol classes of a
// language), the virtual New... operations create the objects.
#pragma once

#include <memory>

#include "editor/CrossInfoClasses.h"

namespace qw {
class TMethodInfo;
struct TParamInfo;
class TStringList;
class TRegisteredClassInfo;
class TRegisteredIntfInfo;
}  // namespace qw

namespace qw::crossinfo {

class TTagger;

/// A unit read by a tagger.
class TUniUnit : public TUnit {
  QW_CLASS(TUniUnit, TUnit)
public:
  using TUnit::TUnit;

  /// The unit's current module, never nil (an empty one until the first parse).
  ComPtr<IModuleInfo> ModuleInfo();
  /// The path of the script project the unit was registered for.
  WideString ProjectPath;

  /// The open document's text, else the file's.
  bool GetText(TUnitText& Text) override;
  ComPtr<IModuleInfo> ParseText(const TUnitText& Text) override;
  void SetFileName(const AnsiString& FileName) override;
  void SetModuleInfo(IModuleInfo* Module) override;
  ComPtr<IModuleInfo> CreateModuleInfo(const AnsiString& Name) override;

  /// The whole file; false when it cannot be read.
  static bool LoadFile(const AnsiString& FileName, AnsiString& Text);

protected:
  /// A new, empty module of the language.
  virtual TModuleInfo* NewModuleInfo() = 0;
  /// A tagger of the language over Text, filling Module.
  virtual std::unique_ptr<TTagger> NewTagger(const AnsiString& Text, IModuleInfo* Module);

private:
  ComPtr<IModuleInfo> FModuleInfo;
};

/// A language made of a unit class, its extensions and its symbol classes.
class TUniCrossRefInfo : public TCrossInfo {
  QW_CLASS(TUniCrossRefInfo, TCrossInfo)
public:
  TUnit* CreateUnit(const AnsiString& FileName) override { return NewUnit(FileName); }
  /// A whole entry of the extension list matches, letter case ignored.
  bool HandlesFile(std::string_view FileName) override;
  ComPtr<IModuleInfo> GetModuleInfo(std::string_view FileName) override;
  /// Parses the file's text as it stands and waits for the result (code insight's parse thread,
  /// when it runs).
  void ParseLatestText(std::string_view FileName);

  virtual TUnit* NewUnit(const AnsiString& FileName) = 0;
  /// The language's extensions with their dots, separated by #1.
  virtual AnsiString GetExtensions() = 0;
  virtual TParameterInfo* NewParameterInfo() { return new TParameterInfo; }
  virtual TVariableInfo* NewVariableInfo() { return new TVariableInfo; }
  virtual TSetRoutineInfo* NewRoutineInfo() { return new TSetRoutineInfo; }
  /// The declaration text of the registered routine Entry listed as Name, made from its
  /// registration (the routine's symbol carries the same text).
  virtual AnsiString FormatRoutineHeader(std::string_view Name, const TMethodInfo* Entry);
  /// Appends a registered routine's parameter as its heading shows it (as the language's
  /// parameter class words it): its name here.
  virtual void AppendParameterText(const TParamInfo& Param, AnsiString& Out);
  /// The language's word for a role (see the keyword indices below); empty here.
  virtual AnsiString GetKeyword(Integer) { return {}; }
  /// Every unit's symbols named Name (after its pending parse), then the registered routine
  /// and type of that name.
  virtual void FindSymbols(const WideString& Name, IInterfaceList* List);
  virtual void FindRoutines(const WideString& Name, IInterfaceList* List);
  virtual void FindVariables(const WideString& Name, IInterfaceList* List);
  /// Receives the registered global names with their declarations.
  struct TGlobalNameVisitor {
    virtual ~TGlobalNameVisitor() = default;
    /// About how many names follow (an upper bound).
    virtual void Expect(size_t) {}
    virtual void Visit(std::string_view Name, std::string_view Text) = 0;
  };
  /// Every registered global name with its declaration, read from the registries each time; none
  /// here.
  virtual void VisitGlobalNames(TGlobalNameVisitor&) {}
  /// The same as lines (Name #1 Text); nil here.
  virtual TStringList* GetGlobalNames() { return nullptr; }
  /// The engine's runner of the language, whose built-in routines (Write, Writeln, ...) its
  /// scripts call like global ones; nil here.
  virtual TClass RunnerClass() { return nullptr; }
  /// The global routine registered under Name, else the runner's built-in one; nil for neither.
  const TMethodInfo* FindGlobalRoutine(std::string_view Name);

  // Symbols of the names registered with the script engine (new objects every time).
  ComPtr<IRoutineInfo> BuildRoutineSymbol(std::string_view Name, const TMethodInfo* Entry);
  ComPtr<ISymbolRefInfo> BuildRoutineRef(std::string_view Name, const TMethodInfo* Entry);
  void FindRegisteredRoutine(std::string_view Name, IInterfaceList* List);
  /// A registered class with its published properties and the registered methods and
  /// properties of it and its registered ancestors; only class methods, constructors and
  /// destructors when StaticOnly. Nil when the class is not registered.
  ComPtr<ISymbolInfo> BuildClassSymbol(std::string_view Name, bool StaticOnly);
  ComPtr<ISymbolInfo> BuildInterfaceSymbol(std::string_view Name);
  void FindRegisteredType(std::string_view Name, IInterfaceList* List, bool StaticOnly);
  void FillRoutine(const TMethodInfo* Entry, TRoutineInfo* Routine);
  static AnsiString ResultTypeName(const TMethodInfo* Entry);
  /// "[Name: Type, ...]" of a property getter's parameters; empty without any.
  static AnsiString FormatIndexParams(const TMethodInfo* Getter);

private:
  void WalkUnits(const std::function<void(IModuleInfo*)>& Visit);
  void AddPublishedProperties(TClass Class, TStructInfo* Target);
  void AddRegisteredMethods(const TRegisteredClassInfo* Entry, TStructInfo* Target, bool StaticOnly);
  void AddRegisteredProperties(const TRegisteredClassInfo* Entry, TStructInfo* Target);
  void AddInterfaceMembers(const TRegisteredIntfInfo* Entry, TStructInfo* Target);
};

/// Keyword indices of GetKeyword.
enum : Integer {
  kiNone,
  kiFunction,
  kiProcedure,
  kiVariable,
  kiProperty,
  kiClass,
  kiConstructor,
  kiDestructor,
  kiConstant,
  kiInterface
};

/// The identifier kind of a name registered with the script engine: 13 for a global routine,
/// 15 for a class or interface.
bool RegisteredKind(std::string_view Name, Integer& Kind);

/// A language whose scripts see the names registered with the script engine.
class TScriptCrossRefInfo : public TUniCrossRefInfo {
  QW_CLASS(TScriptCrossRefInfo, TUniCrossRefInfo)
public:
  TScriptCrossRefInfo();
  ~TScriptCrossRefInfo() override;
  /// Constants, variables, routines, classes, interfaces.
  void VisitGlobalNames(TGlobalNameVisitor& Visitor) override;
  /// Built on the first call and kept.
  TStringList* GetGlobalNames() override;

private:
  void VisitNames(TStringList* Names, Integer KeywordIndex, TGlobalNameVisitor& Visitor);
  std::unique_ptr<TStringList> FGlobalNames;
};

/// A module whose kinds fall back to the names registered with the script engine.
class TScriptModuleInfo : public TModuleInfo {
  QW_CLASS(TScriptModuleInfo, TModuleInfo)
public:
  bool GetSymbolKind(const WideString& Name, const WideString& Qualifier, Integer& Kind) override;
};

}  // namespace qw::crossinfo

namespace qw::crossinfo {

/// The unit of a tagger language: its module and tagger classes.
template <class Module, class Tagger>
class TTaggedUnit : public TUniUnit {
public:
  using TUniUnit::TUniUnit;

protected:
  TModuleInfo* NewModuleInfo() override { return new Module; }
  std::unique_ptr<TTagger> NewTagger(const AnsiString& Text, IModuleInfo* M) override {
    return std::make_unique<Tagger>(Text, M);
  }
};

/// The cross-reference info of a language with a unit class, extensions and keywords of its own.
template <class Unit>
class TTaggedCrossRefInfo : public TScriptCrossRefInfo {
public:
  /// Extensions: the language's extension list; Keywords: its words by keyword index.
  TTaggedCrossRefInfo(const char* Extensions, const char* const (&Keywords)[10])
      : FExtensions(Extensions), FKeywords(Keywords) {}
  TUnit* NewUnit(const AnsiString& FileName) override { return new Unit(FileName); }
  AnsiString GetExtensions() override { return FExtensions; }
  AnsiString GetKeyword(Integer Index) override {
    return Index >= 0 && Index < 10 ? AnsiString(FKeywords[Index]) : AnsiString();
  }

private:
  const char* FExtensions;
  const char* const (&FKeywords)[10];
};

}  // namespace qw::crossinfo
