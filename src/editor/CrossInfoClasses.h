// The classes of the symbol information: symbols, routines, modules, references, the units of a
// script language and the cross-reference info that owns them (one per language).
//
// Builders (the taggers and the Pascal-syntax loader) fill a module on the parse thread; once it
// is handed to the main thread nothing changes it, and readers there hold interfaces only.
// Units are plain objects with an interlocked count, because a parse job holds its unit while
// the main thread may remove it from its language.
#pragma once

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/Events.h"
#include "editor/CrossInfoInterfaces.h"

namespace qw {
class TStrings;
}

namespace qw::crossinfo {

/// The line difference of two positions, or the column difference on the same line.
Integer ComparePoints(const TPoint& A, const TPoint& B);

/// Binary search over a sorted list compared without letter case: the index of an equal
/// string, else the index where Key would be inserted.
Integer FindSortedIndex(TStrings* Strings, std::string_view Key);

/// Answers the operations of ISymbolInfo from Base in a class that adds another interface
/// derived from ISymbolInfo (each such interface brings its own copy of them).
#define QW_SYMBOLINFO_FORWARDS(Base)                                                             \
  ::qw::WideString GetName() override { return Base::GetName(); }                                \
  ::qw::WideString GetDescription() override { return Base::GetDescription(); }                  \
  ::qw::TPoint GetPosition() override { return Base::GetPosition(); }                            \
  ::qw::WideString GetScopeName() override { return Base::GetScopeName(); }                      \
  ::qw::WideString GetTypeName() override { return Base::GetTypeName(); }                        \
  ::qw::TPoint GetBlockStart() override { return Base::GetBlockStart(); }                        \
  ::qw::HRESULT SafeGetName(::qw::WideString* Name) override { return Base::SafeGetName(Name); } \
  ::qw::WideString GetTypeText() override { return Base::GetTypeText(); }                        \
  void GetListTexts(::qw::AnsiString& Name, ::qw::AnsiString& Description) override {           \
    Base::GetListTexts(Name, Description);                                                       \
  }

/// What readers work out from an object once and keep with it while it stands (a module until
/// it is parsed again), one entry per key; main thread.
class TDerivedData {
public:
  /// The entry of Key, or nil.
  std::shared_ptr<void> Find(const void* Key) const {
    for (const auto& [K, Data] : FEntries)
      if (K == Key) return Data;
    return nullptr;
  }
  void Set(const void* Key, std::shared_ptr<void> Data) {
    for (auto& [K, Old] : FEntries)
      if (K == Key) {
        Old = std::move(Data);
        return;
      }
    FEntries.emplace_back(Key, std::move(Data));
  }

private:
  std::vector<std::pair<const void*, std::shared_ptr<void>>> FEntries;
};

/// A symbol: a name with its declaration text, position and type. The 8-bit accessors serve
/// the builders; the interface converts.
class TSymbolInfo : public TInterfacedObject, public ISetSymbolInfo {
  QW_CLASS(TSymbolInfo, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, ISymbolInfo, ISetSymbolInfo)
public:
  TSymbolInfo() = default;

  WideString GetName() override;
  WideString GetDescription() override;
  TPoint GetPosition() override { return FPosition; }
  WideString GetScopeName() override;
  WideString GetTypeName() override;
  TPoint GetBlockStart() override;
  HRESULT SafeGetName(WideString* Name) override;
  WideString GetTypeText() override;
  void GetListTexts(AnsiString& Name, AnsiString& Description) override {
    Name = FName;
    Description = DeclarationText();
  }

  void SetName(const WideString& Value) override;
  void SetDescription(const WideString& Value) override;
  void SetPosition(const TPoint& Value) override { FPosition = Value; }
  void SetScopeName(const WideString& Value) override;
  void SetTypeName(const WideString& Value) override;
  void SetIndexParams(const WideString& Value) override;

  const AnsiString& Name() const { return FName; }
  const AnsiString& Description() const { return FDescription; }
  /// The declaration text that lists show (GetDescription without the conversion); a symbol
  /// class that words its declaration itself answers here.
  virtual AnsiString DeclarationText() { return FDescription; }
  const AnsiString& ScopeName() const { return FScopeName; }
  const AnsiString& TypeName() const { return FTypeName; }
  const AnsiString& IndexParams() const { return FIndexParams; }
  void SetName(AnsiString Value) { FName = std::move(Value); }
  void SetDescription(AnsiString Value) { FDescription = std::move(Value); }
  void SetScopeName(AnsiString Value) { FScopeName = std::move(Value); }
  void SetTypeName(AnsiString Value) { FTypeName = std::move(Value); }
  void SetIndexParams(AnsiString Value) { FIndexParams = std::move(Value); }
  void SetBlockStart(const TPoint& Value) { FBlockStart = Value; }

protected:
  AnsiString FName;
  AnsiString FDescription;
  TPoint FPosition = NoPosition;
  AnsiString FScopeName;
  AnsiString FTypeName;
  AnsiString FIndexParams;
  TPoint FBlockStart = NoPosition;
};

/// The interface of a symbol object (the objects implement ISymbolInfo along several paths).
inline ISymbolInfo* Intf(TSymbolInfo* Symbol) { return static_cast<ISetSymbolInfo*>(Symbol); }

/// A symbol with an end: routines.
class TCompoundSymbolInfo : public TSymbolInfo, public ICompoundSymbolInfo {
  QW_CLASS(TCompoundSymbolInfo, TSymbolInfo)
  QW_INTERFACES(TSymbolInfo, ICompoundSymbolInfo)
public:
  QW_SYMBOLINFO_FORWARDS(TSymbolInfo)
  TPoint GetEndPosition() override { return FEndPosition; }
  void SetEndPosition(const TPoint& Value) { FEndPosition = Value; }

protected:
  TPoint FEndPosition{0, 0};
};

class TConstInfo : public TSymbolInfo, public IConstInfo {
  QW_CLASS(TConstInfo, TSymbolInfo)
  QW_INTERFACES(TSymbolInfo, IConstInfo)
public:
  QW_SYMBOLINFO_FORWARDS(TSymbolInfo)
};

class TVariableInfo : public TSymbolInfo, public IVariableInfo {
  QW_CLASS(TVariableInfo, TSymbolInfo)
  QW_INTERFACES(TSymbolInfo, IVariableInfo)
public:
  QW_SYMBOLINFO_FORWARDS(TSymbolInfo)
};

class TParameterInfo : public TSymbolInfo, public IParameterInfo {
  QW_CLASS(TParameterInfo, TSymbolInfo)
  QW_INTERFACES(TSymbolInfo, IParameterInfo)
public:
  QW_SYMBOLINFO_FORWARDS(TSymbolInfo)
  Byte GetFlags() override { return FFlags; }
  void SetFlags(Byte Value) { FFlags = Value; }

protected:
  Byte FFlags = 0;
};

/// A routine with its parameters and locals. As a symbol list it holds the parameters, then
/// the locals.
class TRoutineInfo : public TCompoundSymbolInfo, public IRoutineInfo, public ISymbolList {
  QW_CLASS(TRoutineInfo, TCompoundSymbolInfo)
  QW_INTERFACES(TCompoundSymbolInfo, IRoutineInfo, ISymbolList)
public:
  QW_SYMBOLINFO_FORWARDS(TCompoundSymbolInfo)
  TPoint GetEndPosition() override { return FEndPosition; }
  Integer GetParamCount() override { return Integer(FParameters.size()); }
  ComPtr<IParameterInfo> GetParam(Integer Index) override;
  WideString GetResultType() override;
  bool GetExcluded() override { return FExcluded; }
  Integer GetCount() override;
  ComPtr<ISymbolInfo> GetItem(Integer Index) override;

  const AnsiString& ResultType() const { return FResultType; }
  void SetResultType(AnsiString Value) { FResultType = std::move(Value); }
  const std::vector<ComPtr<ISymbolInfo>>& Parameters() const { return FParameters; }
  const std::vector<ComPtr<ISymbolInfo>>& Locals() const { return FLocals; }

protected:
  AnsiString FResultType;
  std::vector<ComPtr<ISymbolInfo>> FParameters;
  std::vector<ComPtr<ISymbolInfo>> FLocals;
  bool FExcluded = false;
};

/// The routine class every builder makes: parameters and locals can be added.
class TSetRoutineInfo : public TRoutineInfo, public ISetRoutineInfo {
  QW_CLASS(TSetRoutineInfo, TRoutineInfo)
  QW_INTERFACES(TRoutineInfo, ISetRoutineInfo)
public:
  void AddParam(ISymbolInfo* Parameter) override { FParameters.emplace_back(Parameter); }
  void AddLocal(ISymbolInfo* Symbol) override { FLocals.emplace_back(Symbol); }
};

/// A class or interface registered with the script engine, with its members.
class TStructInfo : public TSymbolInfo, public IStructInfo {
  QW_CLASS(TStructInfo, TSymbolInfo)
  QW_INTERFACES(TSymbolInfo, ISymbolList, IStructInfo)
public:
  Integer GetCount() override { return Integer(FMembers.size()); }
  ComPtr<ISymbolInfo> GetItem(Integer Index) override;
  void AddMember(ISymbolInfo* Member) { FMembers.emplace_back(Member); }

private:
  std::vector<ComPtr<ISymbolInfo>> FMembers;
};

class TSymbolRefInfo : public TInterfacedObject, public ISymbolRefInfo {
  QW_CLASS(TSymbolRefInfo, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, ISymbolRefInfo)
public:
  ComPtr<ISymbolInfo> GetSymbol() override { return FSymbol; }
  ComPtr<IModuleInfo> GetModule() override { return FModule; }
  void SetSymbol(ISymbolInfo* Value) { FSymbol = Value; }
  void SetModule(IModuleInfo* Value) { FModule = Value; }

private:
  ComPtr<ISymbolInfo> FSymbol;
  ComPtr<IModuleInfo> FModule;
};

/// Appends a reference to Symbol in Module to List.
void AddSymbolRef(IInterfaceList* List, ISymbolInfo* Symbol, IModuleInfo* Module);

/// A module's routines ordered by the start of their blocks, for the routine at a position.
class TBlocksList {
public:
  Integer Count() const { return Integer(FItems.size()); }
  IRoutineInfo* Items(Integer Index) const { return FItems[size_t(Index)].Get(); }
  /// Inserts before the first routine whose block does not start earlier.
  void InsertSorted(IRoutineInfo* Routine);
  /// The routine whose block holds P, or -1.
  Integer IndexOfBlockAt(const TPoint& P) const;
  Integer FindInsertIndex(IRoutineInfo* Routine) const;
  /// Binary search for the block holding P; Index is where the search ended.
  bool Search(const TPoint& P, Integer& Index, bool UseBlockStart) const;
  /// -1 when the routine's block lies before P, 1 after it, 0 when P is inside.
  static Integer CompareAt(IRoutineInfo* Routine, const TPoint& P, bool UseBlockStart);

private:
  std::vector<ComPtr<IRoutineInfo>> FItems;
};

/// The parsed declarations of one unit.
class TModuleInfo : public TInterfacedObject, public ISetModuleInfo, public ICodeExplorerInfo {
  QW_CLASS(TModuleInfo, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, ISymbolList, IModuleInfo, ISetModuleInfo, ICodeExplorerInfo)
public:
  TModuleInfo() = default;

  // ISymbolList: constants, variables, routines, others.
  Integer GetCount() override;
  ComPtr<ISymbolInfo> GetItem(Integer Index) override;
  // IModuleInfo
  WideString GetName() override;
  Integer GetRoutineCount() override { return Integer(FRoutines.size()); }
  ComPtr<IRoutineInfo> GetRoutine(Integer Index) override;
  Integer GetVariableCount() override { return Integer(FVariables.size()); }
  ComPtr<ISymbolInfo> GetVariable(Integer Index) override;
  void FindSymbols(const WideString& Name, IInterfaceList* List) override;
  void FindRoutines(const WideString& Name, IInterfaceList* List) override;
  void FindVariables(const WideString& Name, IInterfaceList* List) override;
  ComPtr<IRoutineInfo> FindRoutineAt(const TPoint& Position) override { return FindRoutineAtEx(Position, false); }
  ComPtr<IRoutineInfo> FindRoutineAtEx(const TPoint& Position, bool IncludeExcluded) override;
  bool GetSymbolKind(const WideString& Name, const WideString& Qualifier, Integer& Kind) override;
  void SetName(const WideString& Value) override;
  void AddSymbol(ISymbolInfo* Symbol) override;
  // ICodeExplorerInfo
  WideString GetCategoryName(ISymbolInfo* Symbol) override;
  WideString GetImageName(ISymbolInfo* Symbol) override;

  /// The module's own kind of the key Name (or Qualifier.Name), compared without letter case.
  bool KindOf(std::string_view Name, std::string_view Qualifier, Integer& Kind);
  const AnsiString& Name() const { return FName; }
  void SetName(AnsiString Value) { FName = std::move(Value); }
  const TBlocksList& Blocks() const { return FBlocks; }
  const std::vector<ComPtr<ISymbolInfo>>& Variables() const { return FVariables; }
  /// Kept with this parse of the unit (the completion list's rows of it).
  TDerivedData Derived;

protected:
  AnsiString FName;
  std::vector<ComPtr<ISymbolInfo>> FConstants;
  std::vector<ComPtr<ISymbolInfo>> FVariables;
  std::vector<ComPtr<IRoutineInfo>> FRoutines;
  std::vector<ComPtr<ISymbolInfo>> FOthers;
  TBlocksList FBlocks;

private:
  void IndexName(const AnsiString& Name, Byte Rank);
  // The first of the four lists (in their order) that holds each folded name.
  std::unordered_map<std::string, Byte> FRanks;
  bool FRanksBuilt = false;
};

/// The text a parse works on, copied on the main thread.
struct TUnitText {
  /// The unit's file name when the text was taken.
  AnsiString FileName;
  AnsiString Text;
  /// The named components of the unit's form when its designer is open: the form first (as
  /// type TForm), then each component it owns, read on the main thread.
  struct TComponentName {
    AnsiString Name;
    AnsiString TypeName;
  };
  std::vector<TComponentName> FormComponents;
};

class TCrossInfo;

/// One script unit of a language. Counted (interlocked); it frees itself when the count falls to
/// 0. A new unit starts at 0 and its cross-reference info takes the first reference.
class TUnit : public TObject {
  QW_CLASS(TUnit, TObject)
public:
  explicit TUnit(const AnsiString& FileName) : FFileName(FileName) {}

  void AddRef() { FRefCount.fetch_add(1, std::memory_order_relaxed); }
  void Release();
  Integer RefCount() const { return FRefCount.load(); }

  /// Parses Text on the calling thread and installs the result.
  virtual void Parse(const TUnitText& Text);
  /// Main thread: the open document's whole text (the host's ITextDocument); false when the
  /// unit has none to give.
  virtual bool GetText(TUnitText& Text);
  /// Parse thread: a new module built from Text; the unit's current module is not touched.
  virtual ComPtr<IModuleInfo> ParseText(const TUnitText& Text) = 0;
  virtual void SetFileName(const AnsiString& FileName) { FFileName = FileName; }
  /// Main thread: installs a new module.
  virtual void SetModuleInfo(IModuleInfo* Module) = 0;
  /// An empty module of the unit's language, named Name.
  virtual ComPtr<IModuleInfo> CreateModuleInfo(const AnsiString& Name);

  const AnsiString& FileName() const { return FFileName; }
  /// Why the last parse failed; empty after a parse that succeeded.
  const AnsiString& ParseError() const { return FParseError; }
  void SetParseError(AnsiString Value) { FParseError = std::move(Value); }
  /// Main thread: the full path of the project the module registered the unit for; empty for a
  /// unit registered alone.
  WideString ProjectPath;

protected:
  ~TUnit() override = default;

private:
  AnsiString FFileName;
  AnsiString FParseError;
  std::atomic<Integer> FRefCount{0};
};

/// A counted unit reference.
class TUnitRef {
public:
  TUnitRef() = default;
  explicit TUnitRef(TUnit* U) : FUnit(U) {
    if (FUnit) FUnit->AddRef();
  }
  TUnitRef(const TUnitRef& O) : TUnitRef(O.FUnit) {}
  TUnitRef(TUnitRef&& O) noexcept : FUnit(std::exchange(O.FUnit, nullptr)) {}
  TUnitRef& operator=(TUnitRef O) noexcept {
    std::swap(FUnit, O.FUnit);
    return *this;
  }
  ~TUnitRef() {
    if (FUnit) FUnit->Release();
  }
  TUnit* Get() const { return FUnit; }
  TUnit* operator->() const { return FUnit; }
  explicit operator bool() const { return FUnit != nullptr; }

private:
  TUnit* FUnit = nullptr;
};

/// What a unit's change handler is told: 1 parsed again, 2 added, 3 being removed.
enum : Byte { ccParsed = 1, ccAdded = 2, ccRemoving = 3 };
using TCrossInfoChangeEvent = TEventOf<void(TUnit* Unit, Byte Code)>;

/// The units of one script language.
class TCrossInfo : public TObject {
  QW_CLASS(TCrossInfo, TObject)
public:
  TCrossInfo() = default;
  ~TCrossInfo() override;

  virtual TUnit* CreateUnit(const AnsiString& FileName) = 0;
  /// Creates the unit, takes one reference and tells the handlers (code 2).
  virtual TUnit* AddUnit(const AnsiString& FileName);
  virtual bool HandlesFile(std::string_view FileName) = 0;
  /// The unit's index, or -1 when OldFileName is unknown.
  virtual Integer RenameUnit(const AnsiString& OldFileName, const AnsiString& NewFileName);
  virtual ComPtr<IModuleInfo> GetModuleInfo(std::string_view FileName) = 0;
  virtual TUnit* FindUnit(std::string_view FileName);
  /// Tells the handlers (code 3) while the unit is still listed, then drops it.
  virtual void RemoveUnit(std::string_view FileName);
  /// The first unit's module that knows Name.
  virtual bool GetSymbolKind(const WideString& Name, const WideString& Qualifier, Integer& Kind);
  virtual void UnitChanged(TUnit* Unit) { NotifyChange(Unit, ccParsed); }
  /// The declaration of the identifier at Position in FileName (column, line): in the routine
  /// there, then in the unit, then in the language's other units.
  virtual bool FindDeclaration(std::string_view FileName, const TPoint& Position, TPoint& TargetPosition,
                               AnsiString& TargetFileName, bool Flag);

  void AddChangeHandler(const TCrossInfoChangeEvent& Handler) { FChangeHandlers.push_back(Handler); }
  void RemoveChangeHandler(const TCrossInfoChangeEvent& Handler);
  TUnit* GetUnit(Integer Index) const { return FUnits[size_t(Index)]; }
  Integer GetUnitCount() const { return Integer(FUnits.size()); }
  Integer IndexOfUnit(std::string_view FileName) const;
  void NotifyChange(TUnit* Unit, Byte Code);
  /// Kept with the language (the completion list's rows of the registered names).
  TDerivedData Derived;

private:
  std::vector<TCrossInfoChangeEvent> FChangeHandlers;
  std::vector<TUnit*> FUnits;
};

}  // namespace qw::crossinfo
