/*
 * Runs one script and the units it uses, starting it when it is first called. CallScriptMethod
 * drops a run whose script has changed and has EnsureStarted make a new one: Start loads the text
 * and the form file, CreateRunInfo makes and compiles the runner, and InitializeScript brings in
 * the units. FRunInfo ties a run's runner, wrapper and module owner together, and FStopped tells
 * the steps after a failure not to go on. Units are scripters of their own, held by counted
 * references and seen by the using script through named items. Stop takes it all down in a fixed
 * order: the module first, then the event links, the units and the runner.
 */
#include "script-engine/scripter/Scripter.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "base/AtomicFile.h"
#include "base/Component.h"
#include "base/FileHandles.h"
#include "base/Filer.h"
#include "base/Format.h"
#include "base/FormReadErrors.h"
#include "base/Paths.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/scripter/RunVerbs.h"
#include "script-engine/scripter/ScriptForms.h"
#include "script-engine/core/Hub.h"
#include "script-engine/pascal/BinProg.h"
#include "ui/Dialogs.h"

namespace qw {

namespace {

// These are the parameter names under which a runner's registration keeps its language name and
// its file extension.
constexpr std::string_view cLanguageParam = "ScriptRun.Description";
constexpr std::string_view cExtensionParam = "ScriptRun.Extension";

// Event links call through the scripter rather than the runner, so an event that fires with no
// run, or after the script has changed, starts a fresh run through CallScriptMethod.
void CallScripter(void* Object, const char* Name, int ArgCount, Variant* Args, Variant& Result) {
  static_cast<TDCScripter*>(Object)->CallScriptMethod(Name, ArgCount, Args, Result);
}

// Module events are bound straight to the runner's address. They have to be restored before that
// runner goes, which DestroyRunInfo does first of all.
TScriptCallTarget RunnerTarget(TScriptRunner* Runner) { return {&CallScriptRunner, Runner}; }

AnsiString StripDots(AnsiString S) {
  S.erase(std::remove(S.begin(), S.end(), '.'), S.end());
  return S;
}

/// The scripters started with a module in the current start bracket, and its depth.
std::vector<TDCScripter*>& StartedWithModule() {
  // The list is made on the heap and not destroyed, so a scripter that goes while the program
  // exits can still take itself out of it.
  static auto* List = new std::vector<TDCScripter*>;
  return *List;
}
// Counts the EnsureStarted calls now open. A unit started while its user starts raises it from 1
// to 2, and the modules' creation handlers wait until it is back at 0.
Integer StartLevel = 0;

/// Every scripter alive.
std::vector<TDCScripter*>& AllScripters() {
  static auto* List = new std::vector<TDCScripter*>;
  return *List;
}

/// A file opened through a file system, both released however the scope ends.
class TFileSystemStream {
public:
  TFileSystemStream(const AnsiString& FilerID, const AnsiString& FileName) : FFileSystem(GetFileSystem(FilerID)) {
    try {
      FStream.reset(FFileSystem->OpenStream(FileName, fmOpenRead | fmShareDenyWrite));
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so the file system has
      // to be released here when the file cannot be opened.
      ReleaseFileSystem(FFileSystem);
      throw;
    }
  }
  ~TFileSystemStream() { ReleaseFileSystem(FFileSystem); }
  TFileSystemStream(const TFileSystemStream&) = delete;
  TFileSystemStream& operator=(const TFileSystemStream&) = delete;
  TStream& Stream() { return *FStream; }

private:
  TFileSystem* FFileSystem;
  std::unique_ptr<TStream> FStream;
};

/// Reads FileName whole when FilerID's file system is the disk, and answers 0; or the errno of why
/// it could not (ENOTREGULAR for anything but a regular file: a FIFO would keep the reader waiting
/// for a writer for ever, and a folder holds no text); or -1 when the file system is another.
int ReadFromDisk(const AnsiString& FilerID, const AnsiString& FileName, AnsiString& Bytes) {
  TFileSystem* FS = GetFileSystem(FilerID);
  TScopeExit Release([&] { ReleaseFileSystem(FS); });
  auto* Disk = dynamic_cast<TWin32FileSystem*>(FS);
  // The callers take -1 as the sign to read the file through the file system's own stream instead.
  if (!Disk) return -1;
  AnsiString Path = FileName;
  // A relative name counts from the file system's own current folder, not the process's: with
  // "/work" there, "a.pas" is read as "/work/a.pas". An empty name is passed on as it is.
  if (!Path.empty() && Path[0] != PathDelim) {
    AnsiString Folder;
    Disk->GetCurrentDir(Folder);
    Path = IncludeTrailingPathDelimiter(Folder) + Path;
  }
  if (ReadFileContent(Path, Bytes)) return 0;
  // The answer is worked out before Release runs at the scope's end, so releasing the file system
  // cannot change the errno that is reported.
  return errno == EISDIR ? ENOTREGULAR : errno;
}

bool FileExistsIn(const AnsiString& FilerID, const AnsiString& FileName) {
  TFileSystem* FS = GetFileSystem(FilerID);
  TScopeExit Release([&] { ReleaseFileSystem(FS); });
  return FS->FileExists(FileName);
}

}  // namespace

QW_PUBLISHED(TDCScripter, "dcscript",
             Property("SilentRun", &TDCScripter::GetSilentRun, &TDCScripter::SetSilentRun).Default(false),
             Property("Events", &TDCScripter::Events, &TDCScripter::SetEvents),
             Property("Language", &TDCScripter::Language, &TDCScripter::SetLanguage),
             Property("LinkEvents", &TDCScripter::LinkEvents, &TDCScripter::SetLinkEvents).Default(true),
             Property("ModalRun", &TDCScripter::GetModalRun, &TDCScripter::SetModalRun).Default(false),
             Property("Module", &TDCScripter::Module, &TDCScripter::SetModule),
             Property("Script", &TDCScripter::Script, &TDCScripter::SetScript),
             Property("ScriptFile", &TDCScripter::GetScriptFile, &TDCScripter::SetScriptFile),
             Property("ScriptName", &TDCScripter::GetScriptName, &TDCScripter::SetScriptName),
             Property("UseModule", &TDCScripter::UseModule).Default(true),
             Property("UseExceptions", &TDCScripter::GetUseExceptions, &TDCScripter::SetUseExceptions).Default(false),
             Property("Version", &TDCScripter::Version, &TDCScripter::SetVersion).Stored(false),
             Event("OnError", &TDCScripter::OnError), Event("OnGetUserVarID", &TDCScripter::OnGetUserVarID),
             Event("OnGetUserVar", &TDCScripter::OnGetUserVar), Event("OnSetUserVar", &TDCScripter::OnSetUserVar),
             Event("OnGetUnitFileName", &TDCScripter::OnGetUnitFileName),
             Event("OnGetUnitScripter", &TDCScripter::OnGetUnitScripter),
             Event("OnModuleLoaded", &TDCScripter::OnModuleLoaded),
             Event("OnAutoCreateForm", &TDCScripter::OnAutoCreateForm),
             Event("OnCheckConstantSuffix", &TDCScripter::OnCheckConstantSuffix))

// --- Construction ------------------------------------------------------------------------------

TDCScripter::TDCScripter(TComponent* AOwner)
    : TScripterBase(AOwner),
      FEvents(new TEventItems(this, this)),
      FScript(new TStringList),
      FFiler(new TCompFiler),
      FUserVars(new TStringList),
      FUsedUnitNames(new TStringList) {
  static_cast<TStringList*>(FScript)->OnChange = TNotifyEvent([this](TObject* S) { ScriptChanged(S); });
  AllScripters().push_back(this);
}

// The order matters. The users drop this unit's names first, because RemoveUnitItems still needs
// its run and module name; then Stop ends the run, and only then go the lists that Stop itself
// works on.
TDCScripter::~TDCScripter() {
  // From here on Notification ignores removals and Release does not delete, so nothing called
  // during the teardown can destroy the scripter a second time.
  FDestroying = true;
  auto& All = AllScripters();
  All.erase(std::remove(All.begin(), All.end(), this), All.end());
  // The scripters that use this unit take its names away while it is still whole (their free
  // notification comes once only its component part is left).
  for (TDCScripter* User : All) {
    auto It = std::find(User->FUsedUnits.begin(), User->FUsedUnits.end(), this);
    if (It == User->FUsedUnits.end()) continue;
    User->FUsedUnits.erase(It);
    User->RemoveUnitItems(this);
  }
  RemoveLiveScripter(this);
  auto& Started = StartedWithModule();
  Started.erase(std::remove(Started.begin(), Started.end(), this), Started.end());
  Stop();
  if (FModuleClass) {
    // Instances of the class hold references and may outlive the scripter. With the pointer
    // cleared, CreateModuleInstance throws a script error instead of reaching for a scripter that
    // is gone.
    FModuleClass->Scripter = nullptr;
    ReleaseModuleClassRef(std::exchange(FModuleClass, nullptr));
  }
  delete FEvents;
  delete FScript;
  delete FFiler;
  delete FUserVars;
  delete FUsedUnitNames;
  BroadcastVerbsChanged();
}

AnsiString TDCScripter::Version() const { return "1.0"; }

// The language is read when a run is created. Setting it does not mark the script as modified, so
// a run already made keeps its runner.
void TDCScripter::SetLanguage(const AnsiString& Value) { FLanguage = Value; }

void TDCScripter::SetLinkEvents(bool Value) {
  if (FLinkEvents == Value) return;
  FLinkEvents = Value;
  if (Value) LinkAllEvents();
  else UnlinkAllEvents();
}

void TDCScripter::SetModule(TComponent* Value) {
  if (FModule == Value) return;
  FModule = Value;
  // The form or data module that holds the component is watched, since Notification ends the run
  // when that owner goes. Start asks for notice of the module itself.
  if (TComponent* Owner = GetModuleOwner()) Owner->FreeNotification(this);
}

void TDCScripter::SetScript(TStrings* Value) { FScript->Assign(Value); }

void TDCScripter::SetScriptFile(const AnsiString& Value) {
  if (ScriptFile == Value) return;
  ScriptFile = Value;
  // The run in progress is left alone here; the next CallScriptMethod sees the flag, releases that
  // run and loads the new file.
  FModified = true;
}

void TDCScripter::Loaded() {
  TScripterBase::Loaded();
  if (FLinkEvents) LinkAllEvents();
}

// --- Event links -------------------------------------------------------------------------------

bool TDCScripter::CanLinkEvents() {
  return FUnlinkCount <= 0 && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDesigning);
}

TScriptCallTarget TDCScripter::EventCallTarget() { return {&CallScripter, this}; }

// Calls nest and pair with RelinkEvents. After two calls the count is 2, and CanLinkEvents answers
// false until two RelinkEvents calls have brought it back to 0.
void TDCScripter::UnlinkEvents() {
  ++FUnlinkCount;
  FEvents->UnlinkAll();
}

void TDCScripter::RelinkEvents() {
  // The count goes down before the links are made, so that for the outermost pair CanLinkEvents
  // can already answer true.
  --FUnlinkCount;
  LinkAllEvents();
}

// A link is the same when component, event and routine agree, names compared without case. A
// repeated call adds nothing, and the first link keeps its CallExisting even if the new call
// passes another value.
void TDCScripter::AddEventLink(TComponent* Component, const AnsiString& EventName, bool CallExisting,
                               const AnsiString& ScriptMethod) {
  for (Integer I = 0; I < FEvents->Count(); ++I) {
    TEventItem* E = FEvents->Items(I);
    if (E->Component() == Component && SameText(E->Event(), EventName) && SameText(E->ScriptMethod(), ScriptMethod))
      return;
  }
  auto* Item = static_cast<TEventItem*>(FEvents->Add());
  Item->SetCallExisting(CallExisting);
  Item->SetComponent(Component);
  Item->SetEvent(EventName);
  Item->SetScriptMethod(ScriptMethod);
}

void TDCScripter::RenameEventLinks(const AnsiString& OldName, const AnsiString& NewName) {
  // Going from the last item down keeps the remaining indexes right when an item is deleted. An
  // empty NewName means the routine is gone, and its links go with it.
  for (Integer I = FEvents->Count() - 1; I >= 0; --I) {
    TEventItem* E = FEvents->Items(I);
    if (!SameText(E->ScriptMethod(), OldName)) continue;
    if (NewName.empty()) delete E;
    else E->SetScriptMethod(NewName);
  }
}

// Drops the links whose event property exists but holds no handler now. Links with no component,
// or whose event is not found as a method property, are kept.
void TDCScripter::PurgeEventLinks() {
  for (Integer I = FEvents->Count() - 1; I >= 0; --I) {
    TEventItem* E = FEvents->Items(I);
    if (!E->Component()) continue;
    const TPropInfo* P = GetPropInfo(E->Component()->ClassType(), E->Event());
    if (P && P->PropType->Kind == tkMethod && !GetMethodProp(E->Component(), P).Assigned()) delete E;
  }
}

void TDCScripter::LinkAllEvents() {
  // While the component is being read its links may not be complete; Loaded makes them afterwards
  // if LinkEvents is on.
  if (ComponentState().Contains(csLoading)) return;
  FEvents->LinkAll();
}

void TDCScripter::UnlinkAllEvents() { FEvents->UnlinkAll(); }

// --- Choosing the runner -----------------------------------------------------------------------

TObjectParamListItem* TDCScripter::FindLanguageEntry() {
  return FindRegistrationOfDescendant(TAbstractScriptRunner::StaticClass(), {cLanguageParam}, moIgnoreCase,
                                      {Variant(FLanguage)});
}

// A registered language decides by the extension in its registration, even if the script file has
// another one. Without such a registration the file's own extension is used. Dots are removed
// before the lookup, so ".pas" becomes "pas".
TClass TDCScripter::GetCodeDesignerClass() {
  AnsiString Extension;
  if (TObjectParamListItem* Entry = FindLanguageEntry()) {
    const Integer I = Entry->ParamList->IndexOf(cExtensionParam);
    if (I >= 0) Extension = static_cast<TParamListData*>(Entry->ParamList->Objects(I))->Data.AsString();
  } else {
    Extension = ExtractFileExt(ScriptFile);
  }
  std::erase(Extension, '.');
  return FindCodeDesignerClass(Extension);
}

TClass TDCScripter::GetRunnerClass() {
  // A language that is set wins over the file's extension: "a.txt" with the language "QuillPascal"
  // gets that language's runner. RunScriptFile relies on this for files whose extension has no
  // runner.
  if (FLanguage.empty()) {
    if (ScriptFile.empty()) throw EScriptError("Scripting Language is not specified");
    return GetRunnerClassForFile(ScriptFile);
  }
  if (TClass C = FindRunnerByLanguage(FLanguage)) return C;
  RaiseScriptError(Format("No Script Runner registered for %s language", {FLanguage}));
}

TClass TDCScripter::GetRunnerClassForFile(const AnsiString& FileName) {
  AnsiString Ext;
  GetFileExtension(FileName, FilerID, Ext);
  Ext = StripDots(Ext);
  if (TClass C = FindRunnerByExtension(Ext)) return C;
  RaiseScriptError(Format("No Script Runner registered for %s file type", {Ext}));
}

// --- Errors ------------------------------------------------------------------------------------

AnsiString TDCScripter::FormatErrorMessage(const EXCEPINFO& ExcepInfo, Integer CharNo, Integer LineNo) {
  return FormatScriptErrorMessage(ExcepInfo, ScriptFile, CharNo, LineNo);
}

// Does not return: it throws EAbort when OnError has handled the message, otherwise EScriptError.
// Callers such as GetRunnerClass therefore need no return after it. The -1 positions say that the
// error has no place in the script.
void TDCScripter::RaiseScriptError(const AnsiString& Message) {
  if (OnError) {
    EXCEPINFO Info;
    Info.Description = Utf8ToWide(Message);
    bool Handled = false;
    OnError(this, Info, -1, -1, Handled);
    if (Handled) throw EAbort("");
  }
  throw EScriptError(Message);
}

void TDCScripter::HandleError(TObject*, const EXCEPINFO& ExcepInfo, Integer CharNo, Integer LineNo, bool& Handled) {
  if (OnError) {
    OnError(this, ExcepInfo, CharNo + 1, LineNo + 1, Handled);
  } else {
    TScriptErrorInfo Info{FilerID, ScriptFile, CharNo, LineNo, ExcepInfo};
    // Listeners hear of the error before anything is decided (0), and once more if it was handled
    // (1). Info lives on this stack frame, so its address holds only during the broadcast.
    BroadcastMessage(this, DCM_ScriptError, WPARAM(&Info), 0);
    if (FErrorDialogOpen) {
      // The open message box lets other handlers run, and one of them may fail too. That error
      // counts as handled, so dialogs do not pile up.
      Handled = true;
    } else if (FStopped) {
      // The run has already ended on an error; whatever fails while it winds down asks no further
      // question and goes to the stop steps below.
      Handled = false;
    } else if (UseExceptions) {
      // The exception leaves before the stop steps below, so FStopped stays as it was and the
      // caller that catches the error decides what follows.
      throw EScriptError(FormatErrorMessage(ExcepInfo, CharNo, LineNo));
    } else {
      FErrorDialogOpen = true;
      TScopeExit Close([this] { FErrorDialogOpen = false; });
      AnsiString Text = FormatErrorMessage(ExcepInfo, CharNo, LineNo);
      if (SilentRun) {
        Handled = true;
      } else {
        AnsiString Caption = Application ? Application->Title() : AnsiString();
        Integer Answer = Application ? Application->MessageBox(Text + "\r\n\r\nContinue execution?", Caption,
                                                               MB_ICONERROR | MB_OKCANCEL | MB_TASKMODAL)
                                     : MessageBox(0, (Text + "\r\n\r\nContinue execution?").c_str(), Caption.c_str(),
                                                  MB_ICONERROR | MB_OKCANCEL | MB_TASKMODAL);
        // OK lets the script go on after the error; Cancel leads to the stop steps below.
        Handled = Answer == IDOK;
      }
    }
    if (Handled) BroadcastMessage(this, DCM_ScriptError, WPARAM(&Info), 1);
  }
  if (Handled) return;
  FStopped = true;
  // The whole script stops, not only the routine that failed: a handler's error also ends the
  // body that was reading the messages when the handler was called.
  if (auto* Ax = dynamic_cast<TAxScriptRunner*>(Runner())) {
    // Setting the mark on the site as well as aborting the runner makes the engine's host side see
    // the end too.
    if (Ax->Run() && Ax->Run()->Site()) Ax->Run()->Site()->Aborted = true;
    Ax->Abort();
  }
  // Only a form this scripter loaded is closed. A modal one is ended through its result, so that
  // ShowModal returns; another is released later, because the failed handler may be one of its own
  // and still on the stack.
  if (FOwnsModule)
    if (auto* Form = dynamic_cast<TCustomForm*>(FModule)) {
      if (Form->FormState().Contains(fsModal)) Form->SetModalResult(mrAbort);
      else Form->Release();
    }
}

// --- The run -----------------------------------------------------------------------------------

TComponent* TDCScripter::GetModuleOwner() {
  // Without UseModule there is no module owner. Otherwise the search starts at FModule, or at the
  // scripter itself, and takes that component if it is a form or data module, else the one that
  // owns it.
  if (!UseModule) return nullptr;
  TComponent* C = FModule ? FModule : this;
  if (dynamic_cast<TCustomForm*>(C) || dynamic_cast<TDataModule*>(C)) return C;
  return GetOwnerFormOrDataModule(C);
}

void TDCScripter::LoadScriptFile() {
  AnsiString Bytes;
  // The disk is read directly so that the error can say why a file did not open. Any other file
  // system answers -1 and is read through its stream below.
  if (const int Err = ReadFromDisk(FilerID, ScriptFile, Bytes); Err >= 0) {
    if (Err) throw EFOpenError(Format("Cannot open file \"%s\". %s", {ScriptFile, FileErrorText(Err)}));
    TStringStream Text(Bytes);
    FScript->LoadFromStream(&Text);
    return;
  }
  TFileSystemStream File(FilerID, ScriptFile);
  FScript->LoadFromStream(&File.Stream());
}

// Makes the run but does not run the units or the module's creation handler; EnsureStarted sees to
// both. False means that the compile failed without an exception, and throws are passed on; either
// way the scripter leaves the live list again.
bool TDCScripter::Start() {
  if (!ScriptFile.empty()) LoadScriptFile();
  if (!FModule) {
    // Null is a normal answer here: a script without a form file simply has no module.
    TComponent* Loaded = LoadModule(FilerID, ScriptFile, true);
    SetModule(Loaded);
    FOwnModule = Loaded;
  }
  if (FModule) FModule->FreeNotification(this);
  TComponent* ModuleOwner = UseModule ? GetModuleOwner() : nullptr;
  // The scripter is listed as live before it compiles, so each way out without a run below has to
  // take it off the list again.
  AddLiveScripter(this);
  TRunInfo* Info;
  try {
    Info = CreateRunInfo(GetRunnerClass(), ModuleOwner);
  } catch (...) {
    RemoveLiveScripter(this);
    throw;
  }
  if (!Info) {
    RemoveLiveScripter(this);
    return false;
  }
  // Cleared only once a run exists for the current text.
  FModified = false;
  // The module's creation handler has to wait, as the units it may use are not there yet. The
  // outermost EnsureStarted calls it from this list.
  if (FModule) StartedWithModule().push_back(this);
  return true;
}

// The order of the steps counts: the error handler and the named items come before the compile,
// which may report errors and look names up, and the module's events are linked only to a script
// that compiled. On failure the half-made run is destroyed and FRunInfo is null again.
TRunInfo* TDCScripter::CreateRunInfo(TClass RunnerClass, TComponent* ModuleOwner) {
  auto* Info = new TRunInfo;
  Info->ModuleOwner = ModuleOwner;
  try {
    TScriptRunner* R = CreateScriptRunner(RunnerClass, this, ScriptFileOrName(this));
    Info->Runner = R;
    R->ModuleOwner = ModuleOwner;
    R->OnError = [this](TObject* Sender, const EXCEPINFO& E, Integer Char, Integer Line, bool& Handled) {
      HandleError(Sender, E, Char, Line, Handled);
    };
    R->AddNamedItem("vcl", true, EmptyWrapperDispatch());
    // The runner's own wrapper: the runner's routines and the host variables.
    auto* Own = new TDCompWrapper;
    Info->Wrapper = static_cast<IDispatch*>(Own);
    Own->BindRunner(RunnerClass, this, ModuleOwner);
    R->OwnWrapper = Own;
    R->AddNamedItem("@@@", true, Info->Wrapper.Get());
    // Set before the compile so that Runner() already answers inside an error handler;
    // RunScriptFile's OnError looks at it to tell the kinds of error apart.
    FRunInfo = Info;
    if (ModuleOwner) {
      ComPtr<IDispatch> D = GetObjectDispatch(ModuleOwner);
      // The script can reach its module by the component's name and, if the language has a word
      // for it, by the self name as well.
      R->AddNamedItem(ModuleOwner->Name(), true, D.Get());
      AnsiString Self;
      R->GetSelfName(Self);
      if (!Self.empty()) R->AddNamedItem(Self, false, D.Get());
    }
    AnsiString Text = FScript->Text();
    if (!R->CompileScript(Text, ScriptFileOrName(this))) {
      DestroyRunInfo(Info);
      FRunInfo = nullptr;
      return nullptr;
    }
    if (ModuleOwner) LinkModuleEventsWithFiler(ModuleOwner, RunnerTarget(R), LinkModuleEvents, FFiler);
    return Info;
  } catch (...) {
    DestroyRunInfo(Info);
    FRunInfo = nullptr;
    throw;
  }
}

void TDCScripter::DestroyRunInfo(TRunInfo* Info) {
  if (!Info) return;
  if (TScriptRunner* R = Info->Runner) {
    // The module's events still point at the runner, so they get their former handlers back while
    // the runner exists. ModuleOwner is null here when the module has already gone.
    if (Info->ModuleOwner) RestoreModuleEvents(Info->ModuleOwner, &CallScriptRunner);
    R->ClearNamedItems();
    // A runner whose script is inside a call (a handler that ended its own run) outlives this
    // run: it stops, and asks nothing more of the scripter.
    R->OnError = nullptr;
    // Cut off before Halt, so that whatever the halt sets off in the script cannot call back into
    // a scripter that may itself be on its way out.
    R->Scripter = nullptr;
    R->Halt();
    R->ReleaseRunner();
  }
  delete Info;  // the wrapper goes after the runner
}

// The entry for every call into the script. Result is cleared on each early return, so the caller
// does not see a stale value when the script could not start or has stopped.
void TDCScripter::CallScriptMethod(std::string_view Name, Integer ArgCount, Variant* Args, Variant& Result) {
  if (FModified) ReleaseRun();
  // An error in an earlier call does not block this one; each call begins with a clean state.
  FStopped = false;
  if (!EnsureStarted()) {
    VarClear(Result);
    FStopped = true;
    return;
  }
  // Starting already runs code, namely the units' main bodies and the modules' creation handlers,
  // and any of it may have stopped or ended the run.
  if (FStopped || !Runner()) {
    VarClear(Result);
    return;
  }
  // The main body: the Pascal-syntax runner runs it on the empty name; an engine runs it when it
  // connects, as the name is looked up, and the body may have ended the run meanwhile.
  if (Name.empty() && Runner()->GetDispID("") == -1) {
    VarClear(Result);
    return;
  }
  Runner()->CallRoutine(Name, ArgCount, Args, Result);
}

void TDCScripter::RunMain(std::string_view Name, Variant& Result) { CallScriptMethod(Name, 0, nullptr, Result); }

void TDCScripter::RunScript(Variant& Result) {
  RunMain("", Result);
  // A run that ended on an error (its form's OnCreate failed, say) shows no form.
  auto* D = dynamic_cast<TScriptDebugger*>(GetDebugger());
  if (FStopped || !ModalRun || (D && D->IsTerminated())) return;
  if (auto* Form = dynamic_cast<TCustomForm*>(FRunInfo ? FRunInfo->ModuleOwner : nullptr)) {
    // For a modal run the form's modal result replaces whatever the main body left in Result.
    Form->Hide();
    Result = Variant(Integer(Form->ShowModal()));
  }
}

// Starts nest, because using a unit starts that unit's scripter. Say a main script with a form
// uses unit A with a form: the level goes 1, 2, back to 1 where nothing happens, then 0, where the
// creation handlers are called for the main form and then for A's, in the order Start listed them.
bool TDCScripter::EnsureStarted() {
  if (Runner()) return true;
  if (StartLevel++ == 0) StartedWithModule().clear();
  TScopeExit Leave([] {
    if (--StartLevel > 0) return;
    std::vector<TDCScripter*> Started;
    // The list is taken over whole first: the level is 0 now, so a creation handler that starts
    // another script opens a new bracket, which clears the shared list.
    Started.swap(StartedWithModule());
    // An earlier creation handler may have ended a scripter further down the list, hence the check
    // that each is still live before it is touched.
    for (TDCScripter* S : Started)
      // A module whose creation failed is not shown: its run ends after the error.
      if (IsLiveScripter(S) && S->FOwnsModule && S->FModule && !CallOnCreate(S->FModule)) S->FStopped = true;
  });
  FInitialized = false;
  if (!Start()) return false;
  InitializeScript();
  return true;
}

// Fills in what a compiled script needs from outside: its units as named items, then references
// between forms. It runs once for each run, since EnsureStarted clears FInitialized beforehand.
void TDCScripter::InitializeScript() {
  if (FInitialized) return;
  FUsedUnitNames->Clear();
  TStringList Later;
  if (TClass DesignerClass = GetCodeDesignerClass()) {
    // The language's code designer reads the uses clauses.
    std::unique_ptr<TCodeDesigner> Designer(static_cast<TCodeDesigner*>(CreateComponent(DesignerClass, nullptr)));
    Designer->SetStrings(FScript);
    Designer->GetUsedUnits(FUsedUnitNames, true);
    Designer->GetUsedUnits(&Later, false);
  }
  // Both lists are joined without repeats and in order: A, B and then B, C give A, B, C. Without a
  // code designer for the language both stay empty and no unit is used.
  for (Integer I = 0; I < Later.Count(); ++I)
    if (FUsedUnitNames->IndexOf(Later.Strings(I)) < 0) FUsedUnitNames->Add(Later.Strings(I));
  // AddUnitItems sets FStopped when a unit has failed, and the units after it are then not
  // started.
  for (Integer I = 0; I < FUsedUnitNames->Count() && !FStopped; ++I) UseUnit(FUsedUnitNames->Strings(I));
  bool Installed = InstallGlobalComponentFinder(
      TFindGlobalComponent([this](std::string_view Name) -> TComponent* { return FindGlobalComponent(Name); }));
  TScopeExit Remove([&] {
    if (Installed) RemoveGlobalComponentFinder();
  });
  // Comes after the units, because a reference from one form to another can be resolved only when
  // both are loaded. The finder is in place just for this step and is removed only if this call
  // installed it.
  GlobalFixupReferences();
  FInitialized = true;
}

void TDCScripter::Reset() {
  if (FResetting) return;
  FResetting = true;
  TScopeExit Done([this] { FResetting = false; });
  FreeOwnModule();
  if (TScriptRunner* R = Runner()) R->Reset();
  // The loop goes over a copy, as resetting a unit may change the list. A unit with more than one
  // reference is still in use elsewhere and is left running.
  for (TDCScripter* U : std::vector<TDCScripter*>(FUsedUnits))
    if (U->FRefCount <= 1) U->Reset();
}

void TDCScripter::FreeOwnModule() {
  if (!FOwnsModule) return;
  // Read before the run is taken apart below; it decides whether the form may be freed at once.
  const bool Running = FRunInfo && FRunInfo->Runner && FRunInfo->Runner->CallDepth > 0;
  TComponent* M = FModule;
  // The fields are cleared before the module is freed, so code that runs during its destruction
  // finds no module here and cannot free it again.
  FModule = nullptr;
  FOwnModule = nullptr;
  FOwnsModule = false;
  if (FRunInfo) {
    if (FRunInfo->Runner) FRunInfo->Runner->ModuleOwner = nullptr;
    if (FRunInfo->ModuleOwner == M) {
      RestoreModuleEvents(M, &CallScriptRunner);
      FRunInfo->ModuleOwner = nullptr;
    }
  }
  if (M) {
    // This scripter has let go of the module already. Without the notice a form that is released
    // later can end without reaching back to a scripter that may be gone by then.
    M->RemoveFreeNotification(this);
    // Ended from inside a script call (a handler of the form itself may be on the stack), a form
    // goes once the messages are read again.
    auto* Form = dynamic_cast<TCustomForm*>(M);
    if (Form && Running) Form->Release();
    else Free(M);
  }
}

// The module goes while the runner still exists, since its events must be restored from it and its
// destruction may call handlers. Calling Stop with no run does no harm: ReleaseRun returns early.
void TDCScripter::Stop() {
  Reset();
  UnlinkAllEvents();
  ReleaseRun();
}

void TDCScripter::ReleaseRun() {
  // The indexes given out by GetUserVarID belong to a run, so they are forgotten even if none was
  // made.
  FUserVars->Clear();
  if (!FRunInfo) return;
  // Releasing one unit may take others off the list, so the loop goes over a copy and checks that
  // each unit is still listed before touching it.
  for (TDCScripter* U : std::vector<TDCScripter*>(FUsedUnits))
    if (std::find(FUsedUnits.begin(), FUsedUnits.end(), U) != FUsedUnits.end()) {
      // A unit that lives on for other users no longer tells this scripter of its end.
      if (U->FRefCount > 1) U->RemoveFreeNotification(this);
      // Gives back the reference that GetUnitScripter obtained. For the last user this deletes the
      // unit, whose destructor takes its names out of this runner, so the runner must still be
      // there.
      U->Release();
    }
  while (!FUnitModules.empty()) ReleaseUnitModule(FUnitModules.back());
  // FRunInfo is null before the runner is halted, so a call that comes back in meanwhile sees no
  // run rather than a half-destroyed one.
  TRunInfo* Info = std::exchange(FRunInfo, nullptr);
  FUsedUnits.clear();
  DestroyRunInfo(Info);
}

// May delete the scripter, so the caller must not use its pointer afterwards. During destruction
// the count still falls but nothing is deleted twice.
void TDCScripter::Release() {
  if (--FRefCount == 0 && !FDestroying) delete this;
}

void TDCScripter::RemoveNamedItem(std::string_view Name) {
  if (TScriptRunner* R = Runner()) R->DeleteNamedItem(Name);
}

ComPtr<IDispatch> TDCScripter::GetControlDispatch(TComponent* Control) { return GetObjectDispatch(Control); }

void TDCScripter::Notification(TComponent* AComponent, TOperation Operation) {
  TScripterBase::Notification(AComponent, Operation);
  if (Operation != opRemove || FDestroying) return;
  // A unit scripter took its names away itself; only its component part is left here.
  auto Unit = std::find(FUsedUnits.begin(), FUsedUnits.end(), AComponent);
  if (Unit != FUsedUnits.end()) {
    FUsedUnits.erase(Unit);
    return;
  }
  TComponent* ModuleOwner = FRunInfo ? FRunInfo->ModuleOwner : GetModuleOwner();
  bool OwnerGoing = Owner() && Owner()->ComponentState().Contains(csDestroying);
  // The run goes on if some other component left, and it is also left alone when the scripter's
  // own owner is going, as the scripter goes along with it. Only the pointers to the component are
  // dropped.
  if (AComponent != ModuleOwner || AComponent == Owner() || OwnerGoing) {
    if (AComponent == FModule) {
      FModule = nullptr;
      if (FOwnModule == AComponent) FOwnModule = nullptr;
      FOwnsModule = false;
    }
    if (std::find(FUnitModules.begin(), FUnitModules.end(), AComponent) != FUnitModules.end())
      ReleaseScriptUnitModule(this, AComponent);
    return;
  }
  // The module owner goes while the scripter's owner stays: the run ends with it.
  FOwnsModule = false;
  if (AComponent == FModule) FModule = nullptr;
  FOwnModule = nullptr;
  if (FRunInfo) {
    // Cleared so that DestroyRunInfo does not try to restore events on a component that is being
    // destroyed.
    FRunInfo->ModuleOwner = nullptr;
    if (FRunInfo->Runner) FRunInfo->Runner->ModuleOwner = nullptr;
  }
  if (!MainScripter) {
    Stop();
    return;
  }
  // Either of these may free the scripter: nothing of it is touched afterwards.
  if (MainScripter == this) delete this;
  else Release();
}

// --- Host variables ----------------------------------------------------------------------------

Integer TDCScripter::GetUserVarID(std::string_view VarName) {
  // The script works with the index in FUserVars, while the host's own ID sits in the object slot
  // as a plain number, not a pointer. If the host answers 700 for the first name, the script gets
  // 0, and GetUserVar(0) passes 700 on. A name the host does not know (-1) is not stored, so it is
  // asked for again next time.
  Integer Index = FUserVars->IndexOf(VarName);
  if (Index >= 0 || !OnGetUserVarID) return Index;
  Integer ID = -1;
  OnGetUserVarID(AnsiString(VarName), ID);
  if (ID == -1) return -1;
  return FUserVars->AddObject(AnsiString(VarName), reinterpret_cast<TObject*>(NativeInt(ID)));
}

void TDCScripter::GetUserVar(Integer Index, Variant& Value) {
  if (Index >= 0 && Index < FUserVars->Count() && OnGetUserVar)
    OnGetUserVar(FUserVars->Strings(Index), Integer(reinterpret_cast<NativeInt>(FUserVars->Objects(Index))), Value);
  else VarClear(Value);
}

// False tells the caller that the value was not passed on: the index is out of range or the host
// has no handler.
bool TDCScripter::SetUserVar(Integer Index, const Variant& Value) {
  if (Index < 0 || Index >= FUserVars->Count() || !OnSetUserVar) return false;
  OnSetUserVar(FUserVars->Strings(Index), Integer(reinterpret_cast<NativeInt>(FUserVars->Objects(Index))), Value);
  return true;
}

// The module event links use this function's address as their mark: RestoreModuleEvents is given
// it to find the handlers to undo.
void CallScriptRunner(void* Runner, const char* Name, int ArgCount, Variant* Args, Variant& Result) {
  static_cast<TScriptRunner*>(Runner)->CallRoutine(Name, ArgCount, Args, Result);
}

AnsiString ScriptFileOrName(const TDCScripter* Scripter) {
  if (!Scripter) return {};
  return Scripter->ScriptFile.empty() ? Scripter->ScriptName : Scripter->ScriptFile;
}

// --- Units -------------------------------------------------------------------------------------

AnsiString TDCScripter::UnitItemName() const {
  // The name ends at the first dot: "lib/Tools.pas" gives "Tools" and "a.b.pas" gives "a". With no
  // file or name it is numbered, as in "ScriptUnit1". RemoveUnitItems works the name out anew, so
  // it must not change while the unit is in use.
  AnsiString Name = ScriptFile.empty() ? ScriptName : ExtractFileName(ScriptFile);
  if (Name.empty()) return "ScriptUnit" + IntToStr(FItemNumber);
  return Name.substr(0, Name.find('.'));
}

// Asks the host first, then the project's units, then looks beside the script file. FileName must
// come in holding the unit's name: for "/work/main.pas" and unit "Tools" it tries "/work/Tools"
// and then "/work/Tools.pas". On false FileName holds the last name tried.
bool TDCScripter::ResolveUnitFile(const AnsiString& UnitName, AnsiString& AFilerID, AnsiString& FileName) {
  if (OnGetUnitFileName) {
    bool Processed = false;
    OnGetUnitFileName(this, UnitName, AFilerID, FileName, Processed);
    if (Processed) return true;
  }
  for (const TRunUnit& U : ProjectUnits)
    if (SameText(U.UnitName, UnitName)) {
      AFilerID = U.FilerID;
      FileName = U.FileName;
      return true;
    }
  AFilerID = FilerID;
  FileName = IncludeTrailingPathDelimiter(ExtractFilePath(ScriptFile)) + FileName;
  if (FileExistsIn(FilerID, FileName)) return true;
  AnsiString Ext;
  GetFileExtension(ScriptFile, FilerID, Ext);
  TFileSystem* FS = GetFileSystem(FilerID);
  TScopeExit ReleaseFS([&] { ReleaseFileSystem(FS); });
  AnsiString Changed;
  FS->ChangeFileExt(FileName, Ext, Changed);
  FileName = Changed;
  return FS->FileExists(FileName);
}

TDCScripter* TDCScripter::GetUnitScripter(const AnsiString& UnitName) {
  AnsiString FileName = UnitName, AFilerID = FilerID;
  TDCScripter* Result = nullptr;
  if (OnGetUnitScripter) {
    // No reference is added to the handler's answer, yet ReleaseRun releases it like any other
    // unit, so the handler has to hand over a reference of its own.
    OnGetUnitScripter(this, UnitName, Result);
  } else if (ResolveUnitFile(UnitName, AFilerID, FileName)) {
    TScripterBase* Found = nullptr;
    // A unit already running under the same main scripter is shared, so its main body does not run
    // again for a second user.
    if (FindScripter(AFilerID, FileName, MainScripter, Found) && dynamic_cast<TDCScripter*>(Found)) {
      Result = static_cast<TDCScripter*>(Found);
      Result->AddRef();
    } else {
      auto* S = static_cast<TDCScripter*>(ClassType()->Create(nullptr));
      try {
        S->LinkModuleEvents = LinkModuleEvents;
        S->SetScriptFile(FileName);
        S->FilerID = AFilerID;
        S->ProjectUnits = ProjectUnits;
        // Sharing the main scripter makes the unit part of this run: FindScripter finds it for
        // other units, and FindGlobalComponent does not take its form for another run's.
        S->MainScripter = MainScripter;
        Variant Ignored;
        // Compiles the unit, starts the units it uses in turn and runs its main body, all before
        // the user's script can call it.
        S->RunScript(Ignored);
      } catch (...) {
        delete S;
        throw;
      }
      Result = S;
    }
  }
  if (Result) {
    // A unit without a file or name is numbered within its run, so its name is the same every
    // time the run is made.
    if (Result->ScriptFile.empty() && Result->ScriptName.empty() && Result->FItemNumber == 0) {
      // The main scripter keeps the count, so fileless units used by different units of one run do
      // not get the same number.
      TDCScripter* Run = dynamic_cast<TDCScripter*>(MainScripter);
      Result->FItemNumber = ++(Run ? Run : this)->FFilelessUnits;
    }
    Result->FreeNotification(this);
    FUsedUnits.push_back(Result);
  }
  return Result;
}

void TDCScripter::UseUnit(const AnsiString& UnitName) { AddUnitItems(GetUnitScripter(UnitName)); }

void TDCScripter::AddUnitItems(TDCScripter* Unit) {
  if (!Unit) return;
  // A unit that failed stops its user too, and so on up to the main script.
  if (Unit->FStopped) {
    FStopped = true;
    return;
  }
  if (!Unit->Runner()) {
    Variant Ignored;
    Unit->RunScript(Ignored);
    if (!Unit->Runner()) return;
  }
  // Running the unit may have ended this scripter's own run, so the runner is looked up only now.
  TScriptRunner* R = Runner();
  if (!R) return;
  if (TComponent* M = Unit->FRunInfo->ModuleOwner) R->AddNamedItem(M->Name(), false, GetControlDispatch(M).Get());
  AnsiString Name = Unit->UnitItemName();
  R->AddNamedItem(Name, true, Unit->Runner()->GetScriptDispatch().Get());
  // A second item under the name with "_____" added gives access to the unit runner's own wrapper,
  // with its routines and host variables. RemoveUnitItems has to build the same name.
  if (Unit->Runner()->OwnWrapper)
    R->AddNamedItem(Name + "_____", true, static_cast<IDispatch*>(Unit->Runner()->OwnWrapper));
}

// Undoes AddUnitItems and needs the unit's run to learn its module's name, so it has to be called
// before the unit stops.
void TDCScripter::RemoveUnitItems(TDCScripter* Unit) {
  if (!Unit) return;
  if (Unit->FRunInfo && Unit->FRunInfo->ModuleOwner) RemoveNamedItem(Unit->FRunInfo->ModuleOwner->Name());
  AnsiString Name = Unit->UnitItemName();
  RemoveNamedItem(Name);
  RemoveNamedItem(Name + "_____");
}

void TDCScripter::ReleaseUnit(const AnsiString& UnitName) {
  AnsiString FileName = UnitName, AFilerID = FilerID;
  if (!ResolveUnitFile(UnitName, AFilerID, FileName)) return;
  TScripterBase* Found = nullptr;
  if (!FindScripter(AFilerID, FileName, MainScripter, Found)) return;
  auto* U = dynamic_cast<TDCScripter*>(Found);
  if (!U) return;
  // The names go before the reference does, since Release may delete the unit they lead to.
  RemoveUnitItems(U);
  auto It = std::find(FUsedUnits.begin(), FUsedUnits.end(), U);
  if (It != FUsedUnits.end()) FUsedUnits.erase(It);
  U->RemoveFreeNotification(this);
  U->Release();
}

bool TDCScripter::QueryContinue() {
  auto* D = dynamic_cast<TScriptDebugger*>(GetDebugger());
  return !D || D->QueryContinue();
}

// --- Module forms ------------------------------------------------------------------------------

TComponent* TDCScripter::LoadModuleForFile(const AnsiString& AFilerID, const AnsiString& FileName) {
  return LoadModule(AFilerID, FileName, true);
}

TComponent* TDCScripter::LoadModule(const AnsiString& AFilerID, const AnsiString& FileName, bool FromScriptFile) {
  if (FileName.empty()) return nullptr;
  AnsiString FormFile = FileName;
  // A script's name is turned into that of its form file; otherwise FileName is the form file
  // already.
  if (FromScriptFile) GetFormFileName(FileName, AFilerID, FormFile);
  TMemoryStream Form;
  if (!ReadModuleForm(AFilerID, FormFile, Form)) return nullptr;
  TComponent* Module = nullptr;
  try {
    Module = LoadModuleFromStream(FormFile, Form);
  } catch (const EFilerError& E) {
    // The form file is what is wrong, not the script: the error names it and its line.
    throw EReadError(FormReadErrorText(FormFile, Form, E.Message));
  } catch (const EParserError& E) {
    throw EReadError(FormReadErrorText(FormFile, Form, E.Message));
  } catch (const EComponentError& E) {
    throw EReadError(FormReadErrorText(FormFile, Form, E.Message));
  }
  FilerID = AFilerID;
  // Kept for InitScriptUnitModule, which reads the same form file again for each further instance
  // the script creates. It is set even when no module was created here because the host declined
  // it.
  FModuleFormFile = FormFile;
  if (Module && OnModuleLoaded) OnModuleLoaded(this, Module, FFiler->RootClassName);
  return Module;
}

// False means only that there is no such file, which is normal for a script without a form. A file
// that exists on disk but cannot be read throws, so that the script does not run on without its
// form.
bool TDCScripter::ReadModuleForm(const AnsiString& AFilerID, const AnsiString& FormFile, TMemoryStream& Stream) {
  AnsiString Bytes;
  if (const int Err = ReadFromDisk(AFilerID, FormFile, Bytes); Err >= 0) {
    if (Err == ENOENT) return false;
    if (Err) throw EFOpenError(Format("Cannot read the form file \"%s\": %s", {FormFile, FileErrorText(Err)}));
    Stream.Clear();
    Stream.WriteBuffer(Bytes.data(), Integer(Bytes.size()));
    Stream.SetPosition(0);
    return true;
  }
  if (!FileExistsIn(AFilerID, FormFile)) return false;
  TFileSystemStream File(AFilerID, FormFile);
  Stream.CopyFrom(&File.Stream(), 0);
  Stream.SetPosition(0);
  return true;
}

TComponent* TDCScripter::LoadModuleFromStream(const AnsiString& FileName, TStream& Stream) {
  // The host may decline automatic creation. The module class exists by then, so the script can
  // still create instances itself.
  if (!PrepareModuleClass(FileName, Stream)) return nullptr;
  FFiler->GlobalLookup = true;
  bool Installed = InstallGlobalComponentFinder(
      TFindGlobalComponent([this](std::string_view Name) -> TComponent* { return FindGlobalComponent(Name); }));
  TScopeExit Remove([&] {
    if (Installed) RemoveGlobalComponentFinder();
  });
  TComponent* Module = FFiler->CreateAndLoad(Stream, FModuleClass, false);
  // Set only after the form has loaded. From now on FreeOwnModule frees the module with the run,
  // and HandleError may close it.
  FOwnsModule = true;
  LinkModuleEvents = true;
  return Module;
}

bool TDCScripter::PrepareModuleClass(const AnsiString& FileName, TStream& Stream) {
  FModuleClassName = ReadRootClassName(Stream);
  if (FModuleClass) {
    // The old class may live on through its instances, so it is cut off from this scripter before
    // its reference is given back.
    if (FModuleClass->Scripter == this) FModuleClass->Scripter = nullptr;
    ReleaseModuleClassRef(std::exchange(FModuleClass, nullptr));
  }
  // An empty form stream makes the module a data module, anything else a form.
  TClass Base = IsEmptyFormStream(Stream) ? TScriptUnitDataModule::StaticClass() : TScriptUnitForm::StaticClass();
  FModuleClass = CreateScriptModuleClass(Base, FModuleClassName, this);
  AddModuleClassRef(FModuleClass);
  bool AutoCreate = true;
  if (OnAutoCreateForm) OnAutoCreateForm(this, FileName, FModuleClassName, AutoCreate);
  return AutoCreate;
}

TComponent* TDCScripter::FindGlobalComponent(std::string_view Name) {
  // Without a Screen there are no forms or data modules to search.
  if (!Screen) return nullptr;
  // The module of a scripter of another run is not this run's.
  auto OtherRun = [&](TComponent* C) {
    // A component counts as foreign only if a running scripter with another main scripter has it
    // as its module. Forms that belong to no script are still found.
    for (TDCScripter* S : AllScripters())
      if (S->FModule == C && S->Runner() && S->MainScripter != MainScripter) return true;
    return false;
  };
  for (Integer I = 0; I < Screen->CustomFormCount(); ++I) {
    TCustomForm* F = Screen->CustomForms(I);
    if (!F->ComponentState().Contains(csDesigning) && SameText(F->Name(), Name) && !OtherRun(F)) return F;
  }
  for (Integer I = 0; I < Screen->DataModuleCount(); ++I) {
    TDataModule* D = Screen->DataModules(I);
    if (!D->ComponentState().Contains(csDesigning) && SameText(D->Name(), Name) && !OtherRun(D)) return D;
  }
  return nullptr;
}

// Meant to be called once for a form: a second call would save this hook as the former handler,
// and ModuleFormClose would then call itself.
void TDCScripter::HookModuleFormClose() {
  auto* Form = dynamic_cast<TCustomForm*>(GetModuleOwner());
  if (!Form) return;
  FSavedFormClose = Form->OnClose;
  Form->OnClose = TCloseEvent([this](TObject* Sender, TCloseAction& Action) { ModuleFormClose(Sender, Action); });
}

void TDCScripter::ModuleFormClose(TObject* Sender, TCloseAction& Action) {
  // The form's former handler goes first, so its choice counts: with caNone the form stays open
  // and nothing below applies.
  if (FSavedFormClose) FSavedFormClose(Sender, Action);
  if (Action != caNone && MainScripter == this && FOwnsModule) {
    // The main script's form frees itself on closing, so ownership is given up here, or
    // FreeOwnModule would free it as well. Its removal then reaches Notification, which ends the
    // run.
    Action = caFree;
    FOwnsModule = false;
  }
}

void TDCScripter::ReleaseUnitModule(TComponent* Module) { ReleaseScriptUnitModule(this, Module); }

}  // namespace qw
