// The scripter component: runs one script. It holds the script's text or file, chooses the
// language runner by language name or file extension, compiles the script into a run, gives the
// runner the objects the script may name (the class library, the script's form or data module,
// the units it uses), links component events to script routines, answers the script's questions
// about host variables and reports script errors (to a handler, by broadcast, as an exception or
// through the "Continue execution?" question of the dialog service).
//
// Script units and module forms: every unit a script uses gets a scripter of its own, shared by
// the scripters of one run and counted. A script's module is read from the form file beside it
// as an instance of a class made at run time (TScriptModuleClass: the form's class name, its
// parent, its scripter and a reference count); instances a script creates later read the same
// form file and link to the same script.
#pragma once

#include <vector>

#include "script-engine/hosting/ActiveScript.h"
#include "script-engine/scripter/Events.h"
#include "script-engine/bridge/Runner.h"
#include "script-engine/bridge/Bridge.h"
#include "ui/Forms.h"

namespace qw {

class TDCScripter;
class TCompFiler;
class TMemoryStream;
class TScriptModuleClass;

QW_EVENT(TGetUserVarIDProc, void(const AnsiString& VarName, Integer& VarID),
         "procedure(const VarName: string; var VarID: Integer) of object");
QW_EVENT(TGetUserVarProc, void(const AnsiString& VarName, Integer VarID, Variant& VarValue),
         "procedure(const VarName: string; VarID: Integer; var VarValue: Variant) of object");
QW_EVENT(TSetUserVarProc, void(const AnsiString& VarName, Integer VarID, const Variant& VarValue),
         "procedure(const VarName: string; VarID: Integer; const VarValue: Variant) of object");
QW_EVENT(TGetUnitFileNameProc,
         void(TObject* Sender, const AnsiString& UnitName, AnsiString& AFilerID, AnsiString& AFileName,
              bool& Processed),
         "procedure(Sender: TObject; const UnitName: string; var AFilerID: string; var AFileName: TFileName; "
         "var processed: Boolean) of object");
QW_EVENT(TGetUnitScripterProc, void(TObject* Sender, const AnsiString& UnitName, TDCScripter*& Scripter),
         "procedure(Sender: TObject; const UnitName: string; var Scripter: TDCScripter) of object");
QW_EVENT(TModuleLoadedProc, void(TObject* Sender, TComponent* AModule, const AnsiString& OrigClassName),
         "procedure(Sender: TObject; AModule: TComponent; OrigClassName: string) of object");
QW_EVENT(TAutoCreateFormHandler,
         void(TObject* Sender, const AnsiString& FileName, const AnsiString& FormClassName, bool& AutoCreate),
         "procedure(Sender: TObject; const FileName: string; const FormClassName: string; "
         "var AutoCreate: Boolean) of object");

/// A run: the runner (released through its own release), the component the script sees as its
/// module (not owned) and the runner's own wrapper (one reference, released after the runner).
struct TRunInfo {
  TScriptRunner* Runner = nullptr;
  TComponent* ModuleOwner = nullptr;
  ComPtr<IDispatch> Wrapper;
};

class TDCScripter : public TScripterBase, public IEventLinkHost, public IScriptHostVars, public IAxScriptHost {
  QW_CLASS(TDCScripter, TScripterBase)
public:
  using TCreateArg = TComponent*;
  explicit TDCScripter(TComponent* AOwner);
  ~TDCScripter() override;

  // --- Published properties
  bool GetSilentRun() const { return SilentRun; }
  void SetSilentRun(bool Value) { SilentRun = Value; }
  TEventItems* Events() const { return FEvents; }
  void SetEvents(TEventItems* Value) { FEvents->Assign(Value); }
  AnsiString Language() const { return FLanguage; }
  void SetLanguage(const AnsiString& Value);
  bool LinkEvents() const { return FLinkEvents; }
  void SetLinkEvents(bool Value);
  bool GetModalRun() const { return ModalRun; }
  void SetModalRun(bool Value) { ModalRun = Value; }
  TComponent* Module() const { return FModule; }
  void SetModule(TComponent* Value);
  TStrings* Script() const { return FScript; }
  void SetScript(TStrings* Value);
  AnsiString GetScriptFile() const { return ScriptFile; }
  void SetScriptFile(const AnsiString& Value);
  AnsiString GetScriptName() const { return ScriptName; }
  void SetScriptName(const AnsiString& Value) { ScriptName = Value; }
  bool UseModule = true;
  bool GetUseExceptions() const { return UseExceptions; }
  void SetUseExceptions(bool Value) { UseExceptions = Value; }
  AnsiString Version() const;
  void SetVersion(const AnsiString&) {}

  TScriptErrorHandler OnError;
  TGetUserVarIDProc OnGetUserVarID;
  TGetUserVarProc OnGetUserVar;
  TSetUserVarProc OnSetUserVar;
  TGetUnitFileNameProc OnGetUnitFileName;
  TGetUnitScripterProc OnGetUnitScripter;
  TModuleLoadedProc OnModuleLoaded;
  TAutoCreateFormHandler OnAutoCreateForm;

  // --- Event links
  virtual void UnlinkEvents();
  virtual void RelinkEvents();
  virtual void AddEventLink(TComponent* Component, const AnsiString& EventName, bool CallExisting,
                            const AnsiString& ScriptMethod);
  virtual void RenameEventLinks(const AnsiString& OldName, const AnsiString& NewName);
  virtual void PurgeEventLinks();
  void LinkAllEvents();
  void UnlinkAllEvents();

  // --- Runners and runs
  virtual TClass GetRunnerClassForFile(const AnsiString& FileName);
  /// Loads the script (and its module), compiles it into a run; false when compiling failed.
  virtual bool Start();
  /// Reads the text of ScriptFile into Script; a host that edits the file may give its own text.
  virtual void LoadScriptFile();
  virtual TClass GetRunnerClass();
  /// The runner's error handler (positions 0-based).
  virtual void HandleError(TObject* Sender, const EXCEPINFO& ExcepInfo, Integer CharNo, Integer LineNo, bool& Handled);
  bool IsDebugging() override { return false; }
  /// The run's debugger answers (it may turn the host's loop); without one the script goes on.
  bool QueryContinue() override;
  virtual void AttachDebugger() {}
  virtual void DetachDebugger() {}
  TComponent* GetModuleOwner() override;

  /// Calls a script routine (Args last first); starts the script when needed. The entry that
  /// explicit event links call.
  void CallScriptMethod(std::string_view Name, Integer ArgCount, Variant* Args, Variant& Result);
  void RunMain(std::string_view Name, Variant& Result);
  void RunScript(Variant& Result) override;
  bool EnsureStarted();
  /// Uses the units the script's uses clauses name, once per run.
  void InitializeScript() override;
  void Reset();
  void Stop();
  void ReleaseRun();
  void FreeOwnModule();
  Integer AddRef() { return ++FRefCount; }
  /// One reference less; at none the scripter frees itself (unless it is being freed).
  void Release() override;
  Integer RefCount() const { return FRefCount; }
  bool Stopped() override { return FStopped; }
  bool Modified() const { return FModified; }
  TScriptRunner* Runner() const { return FRunInfo ? FRunInfo->Runner : nullptr; }
  const TRunInfo* RunInfo() const { return FRunInfo; }
  bool OwnsModule() const { return FOwnsModule; }
  void RemoveNamedItem(std::string_view Name);
  /// Reports Message as a script error: OnError may take it (a silent abort), else it is raised.
  [[noreturn]] void RaiseScriptError(const AnsiString& Message);
  AnsiString FormatErrorMessage(const EXCEPINFO& ExcepInfo, Integer CharNo, Integer LineNo);
  /// The entry of the runner registered for Language, or nil.
  TObjectParamListItem* FindLanguageEntry();
  /// The code designer class registered for the script's language (the language's extension, else
  /// the script file's), or nil.
  TClass GetCodeDesignerClass();
  ComPtr<IDispatch> GetControlDispatch(TComponent* Control);

  // --- Host variables
  Integer GetUserVarID(std::string_view VarName) override;
  void GetUserVar(Integer Index, Variant& Value) override;
  bool SetUserVar(Integer Index, const Variant& Value) override;

  // --- Units and module forms
  void UseUnit(const AnsiString& UnitName) override;
  void ReleaseUnit(const AnsiString& UnitName) override;
  /// The unit's scripter (found, or made and started), or nil.
  TDCScripter* GetUnitScripter(const AnsiString& UnitName);
  void AddUnitItems(TDCScripter* Unit);
  void RemoveUnitItems(TDCScripter* Unit);
  /// The file of a unit: OnGetUnitFileName, the project's units, or beside the script.
  virtual bool ResolveUnitFile(const AnsiString& UnitName, AnsiString& AFilerID, AnsiString& FileName);
  virtual TComponent* LoadModuleForFile(const AnsiString& AFilerID, const AnsiString& FileName);
  virtual TComponent* LoadModule(const AnsiString& AFilerID, const AnsiString& FileName, bool FromScriptFile);
  TComponent* LoadModuleFromStream(const AnsiString& FileName, TStream& Stream);
  /// Reads the form text of a module into Stream (left at its start); false when there is none.
  /// The form file's text; a host that designs the form may give the design it shows instead.
  virtual bool ReadModuleForm(const AnsiString& AFilerID, const AnsiString& FormFile, TMemoryStream& Stream);
  /// Makes the run-time class of the stream's root; false when OnAutoCreateForm says no.
  bool PrepareModuleClass(const AnsiString& FileName, TStream& Stream);
  /// A form or data module of this run (or of no run) named Name.
  TComponent* FindGlobalComponent(std::string_view Name) override;
  void HookModuleFormClose() override;
  /// The name under which units reach their users: the script file's name up to its first
  /// dot; without a file, its ScriptName up to the first dot, else "ScriptUnit" and the number
  /// of the file-less unit in its run (1, 2, ... in the order the run first used them).
  AnsiString UnitItemName() const;
  const std::vector<TDCScripter*>& UsedUnits() const { return FUsedUnits; }
  const std::vector<TComponent*>& UnitModules() const { return FUnitModules; }
  TScriptModuleClass* ModuleClass() const { return FModuleClass; }
  AnsiString ModuleClassName() const { return FModuleClassName; }
  AnsiString ModuleFormFile() const { return FModuleFormFile; }
  TCompFiler* Filer() const { return FFiler; }

protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // IEventLinkHost
  bool CanLinkEvents() override;
  TScriptCallTarget EventCallTarget() override;

private:
  friend void InitScriptUnitModule(TDCScripter* Scripter, TComponent* Module);
  friend void ReleaseScriptUnitModule(TDCScripter* Scripter, TComponent* Module);
  TRunInfo* CreateRunInfo(TClass RunnerClass, TComponent* ModuleOwner);
  void DestroyRunInfo(TRunInfo* Info);
  void ScriptChanged(TObject*) { FModified = true; }
  void ModuleFormClose(TObject* Sender, TCloseAction& Action);
  void ReleaseUnitModule(TComponent* Module);

  Integer FRefCount = 1;
  TComponent* FModule = nullptr;
  TComponent* FOwnModule = nullptr;
  TEventItems* FEvents;
  TStrings* FScript;
  AnsiString FLanguage;
  bool FLinkEvents = true;
  std::vector<TDCScripter*> FUsedUnits;
  TRunInfo* FRunInfo = nullptr;
  TCompFiler* FFiler;
  TCloseEvent FSavedFormClose;
  TStringList* FUserVars;
  Integer FUnlinkCount = 0;
  TStringList* FUsedUnitNames;
  AnsiString FModuleClassName;
  TScriptModuleClass* FModuleClass = nullptr;
  AnsiString FModuleFormFile;
  std::vector<TComponent*> FUnitModules;
  Integer FItemNumber = 0;
  Integer FFilelessUnits = 0;
  bool FOwnsModule = false, FModified = false, FStopped = false, FInitialized = false, FResetting = false,
       FDestroying = false, FErrorDialogOpen = false;
};

/// The scripter's ScriptFile, else its ScriptName.
AnsiString ScriptFileOrName(const TDCScripter* Scripter);
/// The routine the handlers of automatic links call: CallRoutine of the runner Runner.
void CallScriptRunner(void* Runner, const char* Name, int ArgCount, Variant* Args, Variant& Result);

// --- Run-time module classes -------------------------------------------------------------------

/// A class made at run time for one script form or data module: the root class name of its form
/// file, derived from TScriptUnitForm or TScriptUnitDataModule, knowing the scripter that made it
/// (cleared when that scripter goes) and counting its references (the scripter's and one per
/// instance); freed at none.
class TScriptModuleClass : private AnsiString, public TMetaClass {
public:
  TScriptModuleClass(TClass Base, const AnsiString& ClassName, TDCScripter* Scripter);
  TDCScripter* Scripter = nullptr;
  Integer RefCount = 0;
};

TScriptModuleClass* CreateScriptModuleClass(TClass Base, const AnsiString& ClassName, TDCScripter* Scripter);
void AddModuleClassRef(TScriptModuleClass* Class);
void ReleaseModuleClassRef(TScriptModuleClass* Class);
/// The run-time class of a class reference, or nil.
TScriptModuleClass* AsScriptModuleClass(TClass Class);

/// The base of script forms: an instance reports its run-time class and holds a reference to it.
class TScriptUnitForm : public TForm {
public:
  using inherited = TForm;
  static TClass StaticClass();
  TClass ClassType() const override;
  using TCreateArg = TComponent*;
  /// A form of Class without a form stream (how the filer makes a script's own form); with
  /// InitModule it reads the class's form file and links to its script once it is whole.
  TScriptUnitForm(TComponent* AOwner, TScriptModuleClass* Class, bool InitModule);
  ~TScriptUnitForm() override;
  void AfterConstruction() override;
  TDCScripter* GetScripter() const { return FClass ? FClass->Scripter : nullptr; }

private:
  TScriptModuleClass* FClass;
  bool FInitModule;
};

class TScriptUnitDataModule : public TDataModule {
public:
  using inherited = TDataModule;
  static TClass StaticClass();
  TClass ClassType() const override;
  TScriptUnitDataModule(TComponent* AOwner, TScriptModuleClass* Class, bool InitModule);
  ~TScriptUnitDataModule() override;
  void AfterConstruction() override;
  TDCScripter* GetScripter() const { return FClass ? FClass->Scripter : nullptr; }

private:
  TScriptModuleClass* FClass;
  bool FInitModule;
};

/// Reads the scripter's module form file into a new instance and links it to the script.
void InitScriptUnitModule(TDCScripter* Scripter, TComponent* Module);
/// Restores the instance's handlers of the scripter's run and forgets it.
void ReleaseScriptUnitModule(TDCScripter* Scripter, TComponent* Module);

}  // namespace qw
