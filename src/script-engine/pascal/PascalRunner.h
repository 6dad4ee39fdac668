// The runner of the Pascal-syntax language: compiles a script with THalCompiler, runs it in a
// TBinProg, and is the script's dispatch object, through which hosts call its routines and read
// and write its globals. Code insight uses it in the compile-only mode.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "script-engine/pascal/BinProg.h"
#include "script-engine/pascal/Compiler.h"
#include "script-engine/bridge/Runner.h"

namespace qw {

/// The call record of a global name of the script component: the object of the name's line in
/// TScripterBase::GlobalNames (owned by whoever fills the list). A record with native code is
/// compiled as a native call of its shape; a record with only a direct handler is reached by
/// calls by name.
class TGlobalNameCall : public TObject, public TGlobalNameRecord {
  QW_CLASS(TGlobalNameCall, TObject)
};

class TDelphiRunner : public TScriptRunner, public IDispatch, public TCompilerSite, public TBinProgSite {
  QW_CLASS(TDelphiRunner, TScriptRunner)
public:
  using TCreateArg = TScripterBase*;
  explicit TDelphiRunner(TScripterBase* AScripter);
  ~TDelphiRunner() override;

  /// Code insight's mode: the compiler emits no code and no program is made.
  bool CompileOnlyMode = false;
  /// Bytes a run of the script may take (0: no bound); past them it fails with "Out of memory",
  /// which the script may catch.
  Int64 MemoryLimit() const { return FMemoryLimit; }
  void SetMemoryLimit(Int64 Bytes);
  /// May replace the debugger object the runner hands the machine (Sender, var Debugger).
  std::function<void(TObject*, TScriptDebugger*&)> OnGetDebugger;

  // The runner's operations.
  ComPtr<IDispatch> GetScriptDispatch() override;
  void Reset() override;
  void GetSelfName(AnsiString& Name) override { Name = "self"; }
  /// Frees the runner, or when dispatch references are out, once the last is released.
  void ReleaseRunner() override;
  void Halt() override;
  /// The machine's Abort: its finally blocks run, its except blocks do not take it.
  void Abort() override;
  /// Compiles Text (include files are found beside FileName). False when a silent or handled
  /// error ended the compilation; other compile errors raise ECompilerError.
  bool CompileScript(const AnsiString& Text, const AnsiString& FileName) override;
  /// The names of the global variables (not the routines' parameters, locals and results).
  void GetGlobalNames(TStrings* Strings) override;
  /// The saved program (compiler tables, program image, identifier details); raises "Script is
  /// not parsed" without a program. A held source is compiled again under its file name.
  void SaveCompiled(TStream& Stream) override;
  void LoadCompiled(TStream& Stream) override;
  /// The value of Expression (Unassigned for an empty one) against the compiled script, also
  /// while it runs or is paused: the variables of the routine entered last and of the global
  /// scope, calls of script functions, constants, named items and object members. The
  /// evaluator's errors (EExpressionParser) and those of called script functions propagate.
  void Evaluate(const AnsiString& Expression, Variant& Value) override;
  void TraceInto() override;
  void StepOver() override;
  Integer GetCurrentLine() override;
  void Resume() override;
  /// A routine of the script as GetIDsOfNames finds it (a form's handler by its plain name too).
  bool RoutineParameters(std::string_view Name, std::vector<bool>& ByReference, Integer& Optional) override;
  void HandleError(TObject* Sender, const EXCEPINFO& ExcepInfo, Integer CharNo, Integer LineNo, bool& Handled) override;

  /// The scripter's debugger object (when it is one), as OnGetDebugger leaves it; nil without.
  TScriptDebugger* GetDebugger() override;
  TComponent* ScriptComponent() override { return Scripter; }
  /// The class name of the scripter's form as its form stream declares it; empty when none.
  AnsiString GetFormClassName() const { return Scripter ? Scripter->FormClassName : AnsiString(); }

  // Code insight's view after a compile-only compile (nil and 0 before any compile).
  /// The compiler's global identifier table.
  TIdentList* GetGlobalIdentifiers();
  /// The errors a compile-only compile collected.
  const std::vector<TScriptError>* GetCompileErrors();
  /// How many blocks spanning more than one line start, or end, on Line (0-based).
  Integer CountBlocksStartingAt(Integer Line);
  Integer CountBlocksEndingAt(Integer Line);

  /// Runs the main block.
  void RunMain();
  TBinProg* Program() const { return FProgram.get(); }
  THalCompiler* Compiler() const { return FCompiler.get(); }
  /// Raises "Compile before run" without a program.
  void CheckCompiled();
  void FreeProgram();
  /// The last run-time error's position (0-based), from the instruction that failed.
  bool ErrorPosition(Integer& Line, Integer& Column) const;

  // IDispatch: 1 .. 64999 global identifiers, 65000 and above declared constants, -1 downward
  // named items.
  HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override;
  Integer Release() override;
  HRESULT GetTypeInfoCount(Integer* Count) override;
  HRESULT GetTypeInfo(Integer Index, LCID LocaleID, ITypeInfo** TypeInfo) override;
  HRESULT GetIDsOfNames(const GUID& IID, const WideString* Names, Integer NameCount, LCID LocaleID,
                        DISPID* DispIDs) override;
  HRESULT Invoke(DISPID DispID, const GUID& IID, LCID LocaleID, Word Flags, DISPPARAMS& Params, Variant* VarResult,
                 EXCEPINFO* ExcepInfo, Cardinal* ArgErr) override;

  // What the compiler asks.
  bool IsSilent() override { return TScriptRunner::IsSilent(); }
  bool CompileOnly() override { return CompileOnlyMode; }
  bool HasScriptComponent() override { return Scripter != nullptr; }
  bool HasNamedItem(std::string_view Name) override;
  bool StrictNames() override { return TScriptRunner::StrictNames; }
  Integer GetUserVarID(std::string_view) override { return -1; }
  bool EqualsAssigns() override { return false; }
  bool IsIdentifierSymbol(char) override { return false; }
  /// A global name whose call record has native code.
  bool FindGlobalName(std::string_view Name, TNativeShape& Shape) override;
  bool ResolveIdentifier(std::string_view Name, Variant& Value) override;
  bool CheckConstantSuffix(std::string_view Suffix, Variant& Value) override;

  // What the machine asks.
  TIdentList* Identifiers() override;
  bool FindNamedItem(std::string_view Name, Variant& Item, Integer& Index) override;
  TScriptRunner* ItemsRunner() override { return this; }
  TDeclConstList* DeclaredConstants() override;
  /// "T" + the module component's name + ".", and the form class name + ".".
  void MemberScopes(AnsiString& Module, AnsiString& Form) override;
  bool RaisesErrors() override { return Scripter && Scripter->UseExceptions; }
  /// The call record of a global name of the scripter; nil when it has none of that name.
  const TGlobalNameRecord* FindGlobalName(std::string_view Name) override;
  std::span<IDispatch* const> GlobalItems() override;
  /// Moves on when the named items, the scripter or the scripter's global names change.
  Integer NamesVersion() override {
    const Cardinal Globals = Scripter ? Scripter->GlobalNamesVersion() : 0;
    if (NamedItemsVersion() != FNamesItems || Scripter != FNamesScripter || Globals != FNamesGlobals) {
      FNamesItems = NamedItemsVersion();
      FNamesScripter = Scripter;
      FNamesGlobals = Globals;
      FNamesVersion = (FNamesVersion + 1) & 0x7FFFFFFF;
    }
    return FNamesVersion;
  }
  void HandleRuntimeError(TBinProg& Program, std::string_view Source, HRESULT Code, EXCEPINFO& Info) override;
  bool HandleError(std::string_view Message, Integer Column, Integer Line) override;
  void UseUnit(const AnsiString& Name) override {
    if (Scripter) Scripter->UseUnit(Name);
  }
  void ReleaseUnit(const AnsiString& Name) override {
    if (Scripter) Scripter->ReleaseUnit(Name);
  }

private:
  void MakeProgram(const TProgramImage& Image);
  void SetGlobal(TIdentListItem* Entry, DISPPARAMS& Params);
  void RunEntry(TIdentListItem* Entry, DISPPARAMS& Params, Variant& Result);

  std::unique_ptr<THalCompiler> FCompiler;
  std::unique_ptr<TBinProg> FProgram;
  std::atomic<Integer> FRefCount{0};
  AnsiString FSource;
  AnsiString FFileName;
  AnsiString FCachedName;
  DISPID FCachedID = 0;
  Int64 FMemoryLimit = 0;
  bool FFreeOnRelease = false;
  std::vector<IDispatch*> FGlobalDispatches;
  Integer FGlobalsVersion = -1;
  // What NamesVersion() last saw, and its answer.
  Integer FNamesItems = -1;
  TScripterBase* FNamesScripter = nullptr;
  Cardinal FNamesGlobals = 0;
  Integer FNamesVersion = 0;
};

/// Registers the Pascal-syntax language and its built-in routines for TDelphiRunner, and hands
/// the machine its outside-library calls.
void RegisterDelphiRunner();

}  // namespace qw
