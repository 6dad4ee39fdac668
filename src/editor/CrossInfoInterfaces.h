// The interfaces of the symbol information: what code insight, the code explorer, identifier
// colouring and code folding read about the declarations of script units. Symbols, modules and
// references are counted interface objects; their GUIDs and the order of their operations are
// fixed. Names cross as wide strings.
#pragma once

#include "base/Com.h"
#include "platform/Geometry.h"

namespace qw {
struct IInterfaceList;
}

namespace qw::crossinfo {

/// Identifier kinds answered by GetSymbolKind; the script editor's highlighter adds 128 to pick
/// the colour class of an identifier.
enum : Integer { skRoutine = 13, skConstant = 14, skVariable = 15 };

/// Parameter flags.
enum : Byte { pfByRef = 1, pfConstParam = 2, pfArrayParam = 4, pfOutParam = 32 };

/// A position that was not recorded.
inline constexpr TPoint NoPosition{-1, -1};

struct ISymbolInfo : IInterface {
  static constexpr GUID IID{"{B757757D-53A5-45D0-882B-28E5BFF2D375}"};
  virtual WideString GetName() = 0;
  /// The declaration text that lists show.
  virtual WideString GetDescription() = 0;
  virtual TPoint GetPosition() = 0;
  /// The routine that declares the symbol; empty at module level.
  virtual WideString GetScopeName() = 0;
  virtual WideString GetTypeName() = 0;
  /// Where a routine's body begins; the position when that was not recorded.
  virtual TPoint GetBlockStart() = 0;
  /// GetName for callers outside the module: a failure is a status code, never an exception.
  virtual HRESULT SafeGetName(WideString* Name) = 0;
  virtual WideString GetTypeText() = 0;
  /// The name and the declaration text in the 8-bit form lists show (GetName and GetDescription
  /// without their conversions).
  virtual void GetListTexts(AnsiString& Name, AnsiString& Description) = 0;
};

struct ISetSymbolInfo : ISymbolInfo {
  static constexpr GUID IID{"{603B011C-B12B-4AE8-974B-B599BE8ACD29}"};
  virtual void SetName(const WideString& Value) = 0;
  virtual void SetDescription(const WideString& Value) = 0;
  virtual void SetPosition(const TPoint& Value) = 0;
  virtual void SetScopeName(const WideString& Value) = 0;
  virtual void SetTypeName(const WideString& Value) = 0;
  virtual void SetIndexParams(const WideString& Value) = 0;
};

struct ICompoundSymbolInfo : ISymbolInfo {
  static constexpr GUID IID{"{91CA00DB-9948-4FD6-9133-21E04B94BEDD}"};
  virtual TPoint GetEndPosition() = 0;
};

struct IConstInfo : ISymbolInfo {
  static constexpr GUID IID{"{3BC303BD-A6CF-4BC2-9F2B-35375A137AEC}"};
};

struct IVariableInfo : ISymbolInfo {
  static constexpr GUID IID{"{6100EAC3-AEBD-431A-B974-4E4965AF1FD3}"};
};

struct IParameterInfo : ISymbolInfo {
  static constexpr GUID IID{"{75C175E6-1A36-4F7A-A7D7-69DD1E765778}"};
  virtual Byte GetFlags() = 0;
};

struct IRoutineInfo : ICompoundSymbolInfo {
  static constexpr GUID IID{"{BF8E9CF8-356A-4BFC-94F6-F51313999C93}"};
  virtual Integer GetParamCount() = 0;
  virtual ComPtr<IParameterInfo> GetParam(Integer Index) = 0;
  /// Empty for a procedure.
  virtual WideString GetResultType() = 0;
  virtual bool GetExcluded() = 0;
};

struct ISetRoutineInfo : IInterface {
  static constexpr GUID IID{"{4EED24D3-1FD1-4848-BD6D-07E09C6517A8}"};
  virtual void AddParam(ISymbolInfo* Parameter) = 0;
  virtual void AddLocal(ISymbolInfo* Symbol) = 0;
};

struct ISymbolList : IInterface {
  static constexpr GUID IID{"{3A6ACB48-B95A-48F7-936D-006908FF29BC}"};
  virtual Integer GetCount() = 0;
  virtual ComPtr<ISymbolInfo> GetItem(Integer Index) = 0;
};

/// A class or interface registered with the script engine, with its members.
struct IStructInfo : ISymbolList {
  static constexpr GUID IID{"{F5237CD7-5E66-4D7A-A905-2E843DDF1CAE}"};
};

/// The parsed declarations of one unit. As a symbol list it holds the constants, variables,
/// routines and other symbols, in that order.
struct IModuleInfo : ISymbolList {
  static constexpr GUID IID{"{4C205BAC-B771-46B6-B048-D63E14676231}"};
  /// The file name of the unit.
  virtual WideString GetName() = 0;
  virtual Integer GetRoutineCount() = 0;
  virtual ComPtr<IRoutineInfo> GetRoutine(Integer Index) = 0;
  virtual Integer GetVariableCount() = 0;
  virtual ComPtr<ISymbolInfo> GetVariable(Integer Index) = 0;
  /// Each Find appends one ISymbolRefInfo per symbol named Name to List.
  virtual void FindSymbols(const WideString& Name, IInterfaceList* List) = 0;
  virtual void FindRoutines(const WideString& Name, IInterfaceList* List) = 0;
  virtual void FindVariables(const WideString& Name, IInterfaceList* List) = 0;
  /// The routine whose block holds Position; nil when none.
  virtual ComPtr<IRoutineInfo> FindRoutineAt(const TPoint& Position) = 0;
  virtual ComPtr<IRoutineInfo> FindRoutineAtEx(const TPoint& Position, bool IncludeExcluded) = 0;
  /// The identifier kind of Name (Qualifier.Name when a qualifier is given); Kind is left
  /// alone when the answer is false.
  virtual bool GetSymbolKind(const WideString& Name, const WideString& Qualifier, Integer& Kind) = 0;
  virtual void SetName(const WideString& Value) = 0;
  virtual void AddSymbol(ISymbolInfo* Symbol) = 0;
};

/// What builders ask for to fill a module (SetName and AddSymbol).
struct ISetModuleInfo : IModuleInfo {
  static constexpr GUID IID{"{E1E06403-1AF8-4163-9DDA-A3F857CD9018}"};
};

/// The folder and the bitmap of a symbol in the code explorer.
struct ICodeExplorerInfo : IInterface {
  static constexpr GUID IID{"{DD271B5D-7B18-4A4A-99EA-EE0F475B2CF8}"};
  virtual WideString GetCategoryName(ISymbolInfo* Symbol) = 0;
  virtual WideString GetImageName(ISymbolInfo* Symbol) = 0;
};

/// A symbol and the module that declares it (nil for a name registered with the script engine).
struct ISymbolRefInfo : IInterface {
  static constexpr GUID IID{"{E92ACCB8-87CB-4A3A-9CAD-62F35E94A2B9}"};
  virtual ComPtr<ISymbolInfo> GetSymbol() = 0;
  virtual ComPtr<IModuleInfo> GetModule() = 0;
};

/// The foldable blocks of a unit, by zero-based line.
struct ICodeCollapsing : IInterface {
  static constexpr GUID IID{"{11AE7CD8-9043-4DF5-80C7-FB026468D86F}"};
  virtual Integer GetBlockStartCount(Integer Line) = 0;
  virtual Integer GetBlockEndCount(Integer Line) = 0;
};

}  // namespace qw::crossinfo
