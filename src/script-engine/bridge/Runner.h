// Language runners: the abstract runner that every script language implements (named items,
// the last error, the error handler, compile, call, evaluate, step), the registry that finds a
// runner class by file extension or language name, the engine's list of live scripters, what
// runners and the Pascal-syntax engine ask of a scripter, and the services behind the run verbs.
#pragma once

#include <atomic>
#include <vector>

#include "base/Component.h"
#include "base/Dispatch.h"
#include "base/Events.h"
#include "script-engine/core/EngineBase.h"

namespace qw {

class TDCompWrapper;
class TProcess;
class TStringList;
class TStrings;
class TStream;
class TObjectParamListItem;

/// Changes of the global names of every scripter, and scripters made and freed (see
/// TScripterBase::GlobalNamesVersion).
extern std::atomic<Cardinal> GlobalNameChanges;

QW_EVENT(TScriptErrorHandler,
         void(TObject* Sender, const EXCEPINFO& ExcepInfo, Integer CharNo, Integer LineNo, bool& Handled),
         "procedure(Sender: TObject; const ExcepInfo: TObject; CharNo: Integer; LineNo: Integer; "
         "var Handled: Boolean) of object");
QW_EVENT(TResolveIdentifierEvent, bool(TObject* Sender, const AnsiString& Name, Variant& Value),
         "function(Sender: TObject; const Name: string; var Value: Variant): Boolean of object");
QW_EVENT(TCheckConstSuffixEvent,
         void(TObject* Sender, const AnsiString& ASuffix, Extended& AConstValue, bool& ASuffixFound),
         "procedure(Sender: TObject; const ASuffix: string; var AConstValue: Extended; "
         "var ASuffixFound: Boolean) of object");

/// One unit of a script project, as the run verbs hand it to a scripter.
struct TRunUnit {
  AnsiString UnitName;
  AnsiString FileName;
  AnsiString FilerID;
};
using TRunUnits = std::vector<TRunUnit>;

/// What language runners, the Pascal-syntax compiler and virtual machine, and the run verbs ask
/// of the scripter that runs a script. The scripter component derives from it and fills the
/// run operations; the services are answered here from the fields the scripter sets.
class TScripterBase : public TComponent {
  QW_CLASS(TScripterBase, TComponent)
public:
  explicit TScripterBase(TComponent* AOwner);
  ~TScripterBase() override;

  /// Errors never ask whether to continue; they count as continued.
  bool SilentRun = false;
  /// Unhandled script errors are raised as exceptions.
  bool UseExceptions = false;
  /// After the main run, the module form is shown modally.
  bool ModalRun = false;
  /// A new run links the events of the module's components to script routines.
  bool LinkModuleEvents = false;
  AnsiString ScriptName;
  AnsiString ScriptFile;
  /// The file system that holds ScriptFile (empty: the disk).
  AnsiString FilerID;
  /// The class name of the script's form as its form stream declared it when the form was
  /// loaded; empty when none was.
  AnsiString FormClassName;
  /// The scripter of the run this one serves (itself for an internal run), or nil.
  TScripterBase* MainScripter = nullptr;
  /// The debugger object attached to this scripter (not owned), or nil.
  TObject* Debugger = nullptr;
  TResolveIdentifierEvent OnResolveIdentifier;
  TCheckConstSuffixEvent OnCheckConstantSuffix;
  /// When set, the runner's global-name lookup asks GlobalNames.
  bool GlobalNameMode = false;
  /// Sorted names (letter case ignored); each line's object is the call record of the name.
  TStringList* GlobalNames() const { return FGlobalNames; }
  /// A number that changes whenever FindGlobalName of this scripter, or of another made in its
  /// place, may answer differently: with every change of GlobalNames and of GlobalNameMode, and
  /// when a scripter is made or freed.
  Cardinal GlobalNamesVersion() const { return GlobalNameChanges.load(std::memory_order_relaxed) * 2 + GlobalNameMode; }
  TRunUnits ProjectUnits;

  /// The runner's two forwarding hooks arrive here; they do nothing.
  virtual void RunnerHook1(Integer, Integer, Integer, Integer, Integer) {}
  virtual void RunnerHook2(Integer, Integer, Integer, Integer, Integer) {}

  /// The debugger attached to this scripter, else the one of its main scripter.
  TObject* GetDebugger();
  /// The identifier resolver's answer; false when none is assigned.
  bool ResolveIdentifier(const AnsiString& Name, Variant& Value);
  /// The index of Name in GlobalNames while the global-name mode is on.
  bool FindGlobalName(std::string_view Name, Integer& Index);
  /// OnCheckConstantSuffix's answer; false when it is not assigned.
  bool CheckConstantSuffix(const AnsiString& ASuffix, Extended& AConstValue);

  /// Runs the script's main body.
  virtual void RunScript(Variant& Result) = 0;
  /// An error that was not continued stopped the script.
  virtual bool Stopped() = 0;
  /// The component the script sees as its module, or nil.
  virtual TComponent* GetModuleOwner() = 0;
  /// Frees the module form's run when the form closes.
  virtual void HookModuleFormClose() {}
  /// The component of that name the script's units know, for the class library's fix-ups.
  virtual TComponent* FindGlobalComponent(std::string_view) { return nullptr; }
  /// The script uses (UseUnit) or gives up (ReleaseUnit) one of its units.
  virtual void UseUnit(const AnsiString&) {}
  virtual void ReleaseUnit(const AnsiString&) {}
  /// Gives up the run's reference to the scripter.
  virtual void Release() { delete this; }

private:
  class TGlobalNameList;
  TStringList* FGlobalNames;
};

/// The class the run verbs create their scripters of (a descendant of TScripterBase whose
/// constructor takes an owner); nil until the scripter unit sets it.
extern TClass ScripterClass;

/// The abstract language runner: one object per compiled script run. It keeps the interfaces
/// given to the script under names, records the last error and reports errors to the handler.
class TScriptRunner : public TAbstractScriptRunner {
  QW_CLASS(TScriptRunner, TAbstractScriptRunner)
public:
  using TCreateArg = TScripterBase*;
  explicit TScriptRunner(TScripterBase* AScripter);
  ~TScriptRunner() override;

  TScriptErrorHandler OnError;
  TScripterBase* Scripter = nullptr;
  /// The runner's own dispatch wrapper, made by the scripter (not owned).
  TDCompWrapper* OwnWrapper = nullptr;
  AnsiString ScriptName;
  Integer ErrorLine = 0;
  Integer ErrorChar = 0;
  AnsiString ErrorMessage;
  /// CallRoutine calls in progress.
  Integer CallDepth = 0;
  /// The component the script sees as its module (not owned).
  TComponent* ModuleOwner = nullptr;
  bool Silent = false;
  /// The compiler checks at compile time the names it would otherwise leave to run time.
  bool StrictNames = false;

  virtual void ForwardHook1(Integer A, Integer B, Integer C, Integer D, Integer E);
  virtual void ForwardHook2(Integer A, Integer B, Integer C, Integer D, Integer E);
  /// The runner's script object; nil here.
  virtual ComPtr<IDispatch> GetScriptDispatch();
  /// Records the error's position and text, then calls OnError (with the runner as Sender).
  virtual void HandleError(TObject* Sender, const EXCEPINFO& ExcepInfo, Integer CharNo, Integer LineNo, bool& Handled);
  virtual void Reset() {}
  /// The name under which scripts see the module component; empty here.
  virtual void GetSelfName(AnsiString& Name) { Name.clear(); }
  /// Releases the item's interface; the name stays listed (DeleteNamedItem removes it).
  virtual void RemoveNamedItem(std::string_view Name);
  /// Frees the runner.
  virtual void ReleaseRunner() { delete this; }
  virtual void Halt() {}
  /// Stops the script that runs, from any thread, while the runner lives: the script ends at its
  /// next step (nothing here).
  virtual void Abort() {}
  /// Calls the script routine Name with ArgCount arguments (Args last first) through the
  /// script dispatch; nothing when the name is unknown.
  virtual void CallRoutine(std::string_view Name, Integer ArgCount, Variant* Args, Variant& Result);
  virtual bool CompileScript(const AnsiString& Text, const AnsiString& FileName) = 0;
  /// Adds Item under Name (taking one reference); global items are reached without qualifying.
  /// A name already present keeps its first item, and the new item is not held.
  virtual void AddNamedItem(std::string_view Name, bool IsGlobal, IDispatch* Item);
  virtual void GetGlobalNames(TStrings* Strings) = 0;
  /// Raise "Not implemented" here.
  virtual void SaveCompiled(TStream& Stream);
  virtual void LoadCompiled(TStream& Stream);
  /// Value := the byte 1 here.
  virtual void Evaluate(const AnsiString& Expression, Variant& Value);
  virtual void TraceInto() {}
  virtual void StepOver() {}
  virtual Integer GetCurrentLine() { return -1; }
  virtual void Resume() {}
  /// The parameters of the script routine Name in order, each true when it is passed by
  /// reference, and how many of the last have defaults. False when Name is no routine the runner
  /// can describe (here: never), so the caller takes it as it comes.
  virtual bool RoutineParameters(std::string_view Name, std::vector<bool>& ByReference, Integer& Optional);

  /// Releases every named item's interface.
  void ReleaseNamedItems();
  /// Releases and forgets every named item and unbinds the runner's own wrapper.
  void ClearNamedItems();
  void DeleteNamedItem(std::string_view Name);
  /// The dispatch identifier of Name in the script dispatch; -1 without one or for an unknown name.
  DISPID GetDispID(std::string_view Name);
  bool IsSilent() const;

  /// The named items, sorted by name (letter case ignored).
  Integer NamedItemCount() const { return Integer(FNamedItems.size()); }
  const AnsiString& NamedItemName(Integer Index) const { return FNamedItems.at(size_t(Index)).Name; }
  IDispatch* NamedItem(Integer Index) const { return FNamedItems.at(size_t(Index)).Item.Get(); }
  /// The index of Name among the named items.
  bool FindNamedItem(std::string_view Name, Integer& Index) const;
  /// The names of the named items added as global, in the order they were added.
  const std::vector<AnsiString>& GlobalItems() const { return FGlobalItems; }
  /// Changes whenever a named item is added, released or removed.
  Integer NamedItemsVersion() const { return FVersion; }

private:
  struct TNamedItem {
    AnsiString Name;
    ComPtr<IDispatch> Item;
  };
  std::vector<TNamedItem> FNamedItems;
  std::vector<AnsiString> FGlobalItems;
  Integer FVersion = 0;
};

/// A handler as a script value: a routine of a runner (what `@Routine` gives a script), or a
/// handler of the class library read from an event property of the type HandlerType. The value
/// does not keep its runner: once the runner goes, Runner() is nil.
class TScriptMethodValue : public TInterfacedObject, public IDispatch {
  QW_INTERFACES(TInterfacedObject, IDispatch)
public:
  TScriptMethodValue(TScriptRunner* Runner, std::string_view Name);
  TScriptMethodValue(const TClosure& Handler, const TTypeInfo* HandlerType);
  ~TScriptMethodValue() override;
  TScriptRunner* Runner() const { return FRunner; }
  const AnsiString& Name() const { return FName; }
  const TClosure& Handler() const { return FHandler; }
  const TTypeInfo* HandlerType() const { return FHandlerType; }

  HRESULT GetTypeInfoCount(Integer* Count) override;
  HRESULT GetTypeInfo(Integer, LCID, ITypeInfo** Info) override;
  HRESULT GetIDsOfNames(const GUID&, const WideString*, Integer, LCID, DISPID*) override;
  HRESULT Invoke(DISPID, const GUID&, LCID, Word, DISPPARAMS&, Variant*, EXCEPINFO*, Cardinal*) override;

private:
  static void RunnerFreed(void* Data, TObject*);
  TScriptRunner* FRunner = nullptr;
  AnsiString FName;
  TClosure FHandler;
  const TTypeInfo* FHandlerType = nullptr;
};

/// The script value of the routine Name of Runner, or of a class-library handler.
Variant ScriptMethodVariant(TScriptRunner* Runner, std::string_view Name);
Variant ScriptMethodVariant(const TClosure& Handler, const TTypeInfo* HandlerType);
/// The handler V holds, or nil when V is no handler value.
TScriptMethodValue* ScriptMethodOf(const Variant& V);

/// Makes a runner of RunnerClass (a TScriptRunner descendant) for Scripter (may be nil).
TScriptRunner* CreateScriptRunner(TClass RunnerClass, TScripterBase* Scripter, const AnsiString& ScriptName);

// --- Runner registry ------------------------------------------------------------------------

/// Registers RunnerClass for a file extension (without its dot) and a language name.
TObjectParamListItem* RegisterScriptRunner(TClass RunnerClass, std::string_view Extension,
                                           std::string_view Description);
/// The runner class registered for Extension (letter case ignored), or nil.
TClass FindRunnerByExtension(std::string_view Extension);
/// The runner class registered under the language name Description (letter case ignored), or nil.
TClass FindRunnerByLanguage(std::string_view Description);
/// True when a runner is registered for the extension of FileName, as the file system of
/// FilerID gives it.
bool HasScriptRunnerForFile(const AnsiString& FileName, const AnsiString& FilerID);

// --- Live scripters -----------------------------------------------------------------------

void AddLiveScripter(TScripterBase* Scripter);
void RemoveLiveScripter(TScripterBase* Scripter);
/// True when P is a live scripter; P is compared, never followed.
bool IsLiveScripter(const void* P);
/// The first live scripter whose ScriptFile is FileName (letter case ignored), whose FilerID is
/// FilerID and whose main scripter is Owner. Scripter is left at the last one looked at.
bool FindScripter(const AnsiString& FilerID, const AnsiString& FileName, TScripterBase* Owner,
                  TScripterBase*& Scripter);
Integer LiveScripterCount();
/// Releases every live scripter (the engine's shut-down); a scripter still first afterwards is
/// taken off the list.
void FinalizeLiveScripters();

// --- Run verbs ------------------------------------------------------------------------------

/// A run: an external runner process, or a scripter.
struct TRunTarget {
  TProcess* Process = nullptr;
  TScripterBase* Scripter = nullptr;
};

/// True when the process has ended (a wait of no time does not time out).
bool IsHandleSignaled(TProcess& Process);
/// A process still running, or a scripter still live (a freed one is not followed).
bool IsRunActive(const TRunTarget& Run);
/// An active run ends: a live scripter is freed, a process ended with exit code 0.
void StopRun(const TRunTarget& Run);
TScripterBase* RunProgram(const TRunUnits& Units);
/// Runs the first unit of Units that has a runner, in a new scripter of ScripterClass, and
/// answers it (nil when the run ended at once); raises "Can't run" when no unit has a runner.
TScripterBase* RunProgramEx(const TRunUnits& Units, bool Modal);
/// Runs the scripter's main body; a stopped scripter is freed and Scripter becomes nil, else
/// its module form is shown (unless the run is modal) and its closing hooked.
void StartInternalRun(TScripterBase*& Scripter);

}  // namespace qw
