/*
 * Carries a script run from a list of units to a live scripter, and supplies the base behaviour of
 * scripters and language runners. RunProgramEx picks a unit through the extension registry,
 * creates a scripter of ScripterClass, which must be set by then, and hands it to
 * StartInternalRun. A runner keeps interfaces under names in a sorted list, calls routines through
 * the dispatch object its class supplies, and records errors before passing them to OnError.
 * Change counters let a caller notice that an earlier name lookup may be out of date. The list of
 * live scripters holds plain addresses, so a run target can be tested before it is followed.
 */
#include "script-engine/bridge/Runner.h"

#include <algorithm>

#include "base/Process.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/core/Hub.h"
#include "script-engine/bridge/Bridge.h"
#include "ui/Forms.h"

namespace qw {

QW_CLASS_IMPL(TScripterBase, "dcRunner")
QW_CLASS_IMPL(TScriptRunner, "dcRunner")

TClass ScripterClass = nullptr;
// GlobalNamesVersion doubles this count to leave the lowest bit for GlobalNameMode: a count of 7
// gives 14 with the mode off and 15 with it on, so switching the mode alters the version without
// touching the count.
std::atomic<Cardinal> GlobalNameChanges{0};

// --- Scripter services -----------------------------------------------------------------------

/// The global names, counting their changes: a change made between BeginUpdate and EndUpdate
/// counts as it happens, not only when the update ends.
class TScripterBase::TGlobalNameList : public TStringList {
public:
  TGlobalNameList() {
    SetSorted(true);
    // Duplicates are ignored only in a sorted list, so this depends on the sorting set above;
    // adding a name again keeps the first entry and raises nothing.
    SetDuplicates(dupIgnore);
  }

protected:
  void Changing() override {
    // Counted before the change and again after it. With the count at 7, a lookup made in the
    // middle is marked 8 and is already out of date when Changed makes it 9.
    ++GlobalNameChanges;
    TStringList::Changing();
  }
  void Changed() override {
    ++GlobalNameChanges;
    TStringList::Changed();
  }
};

TScripterBase::TScripterBase(TComponent* AOwner) : TComponent(AOwner), FGlobalNames(new TGlobalNameList) {
  ++GlobalNameChanges;
}

TScripterBase::~TScripterBase() {
  // Comes first, so that IsLiveScripter denies this scripter before its name list is gone. A
  // scripter that was not on the list may be removed too.
  RemoveLiveScripter(this);
  delete FGlobalNames;
  ++GlobalNameChanges;
}

TObject* TScripterBase::GetDebugger() {
  if (Debugger) return Debugger;
  // An internal run is its own main scripter and has no further place to look. The field is read
  // directly instead of calling GetDebugger, so the search goes one level up and cannot circle.
  return MainScripter && MainScripter != this ? MainScripter->Debugger : nullptr;
}

bool TScripterBase::ResolveIdentifier(const AnsiString& Name, Variant& Value) {
  return OnResolveIdentifier ? OnResolveIdentifier(this, Name, Value) : false;
}

bool TScripterBase::FindGlobalName(std::string_view Name, Integer& Index) {
  // While the mode is off the list is not searched and Index keeps the value the caller gave it.
  return GlobalNameMode && FGlobalNames->Find(Name, Index);
}

bool TScripterBase::CheckConstantSuffix(const AnsiString& ASuffix, Extended& AConstValue) {
  if (!OnCheckConstantSuffix) return false;
  // Starts false, so a handler that does not set it leaves the suffix unknown.
  bool Found = false;
  OnCheckConstantSuffix(this, ASuffix, AConstValue, Found);
  return Found;
}

// --- The runner base ---------------------------------------------------------------------------

TScriptRunner::TScriptRunner(TScripterBase* AScripter) : Scripter(AScripter) {}

TScriptRunner::~TScriptRunner() {
  // Handlers that call this runner go before it does: an event that fires later calls nothing.
  if (EventPropertyAccess().RunnerGone) EventPropertyAccess().RunnerGone(this);
  // Names stay in the list, but their interfaces are let go here, while the runner's members still
  // exist for any code a release runs.
  ReleaseNamedItems();
}

// --- Handlers as script values -----------------------------------------------------------------

TScriptMethodValue::TScriptMethodValue(TScriptRunner* Runner, std::string_view Name) : FRunner(Runner), FName(Name) {
  // The value holds a plain pointer to the runner, and this notification is what clears it. The
  // destructor must pass the same callback and data pair to withdraw it.
  AddFreeNotification(FRunner, {&RunnerFreed, this});
}

// FRunner and FName keep their defaults, and no free notification is needed because no runner is
// involved.
TScriptMethodValue::TScriptMethodValue(const TClosure& Handler, const TTypeInfo* HandlerType)
    : FHandler(Handler), FHandlerType(HandlerType) {}

TScriptMethodValue::~TScriptMethodValue() {
  // Without this, the runner's end would call back into a value already freed. A nil FRunner means
  // the runner went first or there was none, so there is nothing to withdraw.
  if (FRunner) RemoveFreeNotification(FRunner, {&RunnerFreed, this});
}

void TScriptMethodValue::RunnerFreed(void* Data, TObject*) {
  static_cast<TScriptMethodValue*>(Data)->FRunner = nullptr;
}

HRESULT TScriptMethodValue::GetTypeInfoCount(Integer* Count) {
  if (Count) *Count = 0;
  return S_OK;
}

HRESULT TScriptMethodValue::GetTypeInfo(Integer, LCID, ITypeInfo** Info) {
  if (Info) *Info = nullptr;
  return E_NOTIMPL;
}

// The dispatch interface only lets a handler travel inside a Variant. It offers no members, so
// each name asked for gets the unknown identifier and Invoke finds nothing to call.
HRESULT TScriptMethodValue::GetIDsOfNames(const GUID&, const WideString*, Integer Count, LCID, DISPID* IDs) {
  for (Integer I = 0; I < Count; ++I) IDs[I] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT TScriptMethodValue::Invoke(DISPID, const GUID&, LCID, Word, DISPPARAMS&, Variant*, EXCEPINFO*, Cardinal*) {
  return DISP_E_MEMBERNOTFOUND;
}

Variant ScriptMethodVariant(TScriptRunner* Runner, std::string_view Name) {
  ComPtr<IDispatch> D(new TScriptMethodValue(Runner, Name));
  return Variant(D.Get());
}

Variant ScriptMethodVariant(const TClosure& Handler, const TTypeInfo* HandlerType) {
  ComPtr<IDispatch> D(new TScriptMethodValue(Handler, HandlerType));
  return Variant(D.Get());
}

// Follows a by-reference variant first, so a handler passed as a var argument is recognised. A
// dispatch of another class, or a nil one, gives nil through the dynamic cast. The caller gets a
// plain pointer and no reference of its own.
TScriptMethodValue* ScriptMethodOf(const Variant& V) {
  const Variant& D = DerefVariant(V);
  return D.Type() == varDispatch ? dynamic_cast<TScriptMethodValue*>(D.AsInterface()) : nullptr;
}

void TScriptRunner::ForwardHook1(Integer A, Integer B, Integer C, Integer D, Integer E) {
  if (Scripter) Scripter->RunnerHook1(A, B, C, D, E);
}

void TScriptRunner::ForwardHook2(Integer A, Integer B, Integer C, Integer D, Integer E) {
  if (Scripter) Scripter->RunnerHook2(A, B, C, D, E);
}

ComPtr<IDispatch> TScriptRunner::GetScriptDispatch() { return nullptr; }

void TScriptRunner::HandleError(TObject*, const EXCEPINFO& ExcepInfo, Integer CharNo, Integer LineNo, bool& Handled) {
  // The fields are set before OnError runs, so the handler can read them from the runner. With no
  // handler assigned, Handled stays as the caller passed it.
  ErrorLine = LineNo;
  ErrorChar = CharNo;
  ErrorMessage = WideToUtf8(ExcepInfo.Description);
  if (OnError) OnError(this, ExcepInfo, CharNo, LineNo, Handled);
}

// Binary search that also serves insertion: on a miss, Index is where Name belongs. With Alpha and
// Gamma listed, "beta" gives false and 1, and "ALPHA" gives true and 0. An Index from a miss can
// equal the item count, so it must not be used to read an item.
bool TScriptRunner::FindNamedItem(std::string_view Name, Integer& Index) const {
  auto It = std::lower_bound(FNamedItems.begin(), FNamedItems.end(), Name,
                             [](const TNamedItem& E, std::string_view N) { return CompareText(E.Name, N) < 0; });
  Index = Integer(It - FNamedItems.begin());
  return It != FNamedItems.end() && CompareText(It->Name, Name) == 0;
}

void TScriptRunner::AddNamedItem(std::string_view Name, bool IsGlobal, IDispatch* Item) {
  if (!Item) return;
  Integer Index;
  // A name emptied by RemoveNamedItem still counts as present here; DeleteNamedItem makes it free
  // again. On a miss, Index is the place that keeps the list sorted.
  if (FindNamedItem(Name, Index)) return;
  ++FVersion;
  if (IsGlobal) FGlobalItems.emplace_back(Name);
  FNamedItems.insert(FNamedItems.begin() + Index, TNamedItem{AnsiString(Name), ComPtr<IDispatch>(Item)});
}

void TScriptRunner::RemoveNamedItem(std::string_view Name) {
  Integer Index;
  if (FindNamedItem(Name, Index)) FNamedItems[size_t(Index)].Item = nullptr;
  // Counts even when the name was not found, so a new version does not prove that the list
  // differs.
  ++FVersion;
}

void TScriptRunner::ReleaseNamedItems() {
  ++FVersion;
  // Releasing an item may run code that looks at the list: take each one out first.
  for (TNamedItem& E : FNamedItems) {
    ComPtr<IDispatch> Item = std::move(E.Item);
    Item = nullptr;
  }
}

void TScriptRunner::ClearNamedItems() {
  ReleaseNamedItems();
  FNamedItems.clear();
  FGlobalItems.clear();
  // ReleaseNamedItems counted before the releases. This second count marks the emptied list as
  // different from what code run by a release may have seen.
  ++FVersion;
  if (OwnWrapper) {
    // The wrapper is not owned, so it is detached from the runner and forgotten, not freed.
    OwnWrapper->BindRunner(nullptr, nullptr, nullptr);
    OwnWrapper = nullptr;
  }
}

void TScriptRunner::DeleteNamedItem(std::string_view Name) {
  RemoveNamedItem(Name);
  auto G = std::find_if(FGlobalItems.begin(), FGlobalItems.end(),
                        [&](const AnsiString& S) { return CompareText(S, Name) == 0; });
  if (G != FGlobalItems.end()) FGlobalItems.erase(G);
  Integer Index;
  // Looked up afresh because the release in RemoveNamedItem can run code that shifts the
  // positions.
  if (FindNamedItem(Name, Index)) FNamedItems.erase(FNamedItems.begin() + Index);
  ++FVersion;
}

DISPID TScriptRunner::GetDispID(std::string_view Name) {
  ComPtr<IDispatch> Disp = GetScriptDispatch();
  if (!Disp) return -1;
  WideString W = Utf8ToWide(Name);
  DISPID ID = -1;
  if (FAILED(Disp->GetIDsOfNames(GUID_NULL, &W, 1, 0, &ID))) return -1;
  return ID;
}

void TScriptRunner::CallRoutine(std::string_view Name, Integer ArgCount, Variant* Args, Variant& Result) {
  // Cleared before any early return, so a missing dispatch or unknown name leaves an empty result,
  // not the caller's old value.
  VarClear(Result);
  // One dispatch for the lookup and the call: an identifier belongs to the object that gave it.
  ComPtr<IDispatch> Disp = GetScriptDispatch();
  if (!Disp) return;
  WideString W = Utf8ToWide(Name);
  DISPID ID = -1;
  if (FAILED(Disp->GetIDsOfNames(GUID_NULL, &W, 1, 0, &ID)) || ID == -1) return;
  ++CallDepth;
  // Lowers the depth on every way out, including an exception from the routine, so CallDepth stays
  // balanced across nested calls.
  TScopeExit Leave([&] { --CallDepth; });
  DISPPARAMS Params;
  Params.Args = Args;
  Params.ArgCount = Cardinal(ArgCount);
  EXCEPINFO Excep;
  Disp->Invoke(ID, GUID_NULL, 0, DISPATCH_METHOD, Params, &Result, &Excep, nullptr);
}

bool TScriptRunner::RoutineParameters(std::string_view, std::vector<bool>&, Integer&) { return false; }

void TScriptRunner::SaveCompiled(TStream&) { throw Exception("Not implemented"); }
void TScriptRunner::LoadCompiled(TStream&) { throw Exception("Not implemented"); }

void TScriptRunner::Evaluate(const AnsiString&, Variant& Value) { Value = Variant(Byte(1)); }

bool TScriptRunner::IsSilent() const { return Silent || (Scripter && Scripter->SilentRun); }

TScriptRunner* CreateScriptRunner(TClass RunnerClass, TScripterBase* Scripter, const AnsiString& ScriptName) {
  // Must precede the cast below, which checks nothing itself. The registry lookups accept any
  // TAbstractScriptRunner descendant, so a class they find can still be refused here.
  if (!RunnerClass || !RunnerClass->InheritsFrom(TScriptRunner::StaticClass()))
    throw EScriptError("%s is not a script runner class", {AnsiString(RunnerClass ? RunnerClass->ClassName() : "nil")});
  auto* Runner = static_cast<TScriptRunner*>(RunnerClass->Create(Scripter));
  Runner->ScriptName = ScriptName;
  return Runner;
}

// --- Runner registry ---------------------------------------------------------------------------

namespace {

constexpr std::string_view cExtensionParam = "ScriptRun.Extension";
constexpr std::string_view cDescriptionParam = "ScriptRun.Description";

}  // namespace

TObjectParamListItem* RegisterScriptRunner(TClass RunnerClass, std::string_view Extension,
                                           std::string_view Description) {
  return RegisterClassParams(RunnerClass, {cExtensionParam, cDescriptionParam},
                             {Variant(Extension), Variant(Description)});
}

// Every runner family derives from the runner root, so the lookups search below it.
TClass FindRunnerByExtension(std::string_view Extension) {
  return FindClassByParams(TAbstractScriptRunner::StaticClass(), {cExtensionParam}, moIgnoreCase, {Variant(Extension)});
}

TClass FindRunnerByLanguage(std::string_view Description) {
  return FindClassByParams(TAbstractScriptRunner::StaticClass(), {cDescriptionParam}, moIgnoreCase,
                           {Variant(Description)});
}

bool HasScriptRunnerForFile(const AnsiString& FileName, const AnsiString& FilerID) {
  AnsiString Ext;
  GetFileExtension(FileName, FilerID, Ext);
  // Runners are registered without the dot, so ".pas" has to become "pas" before the lookup.
  Ext.erase(std::remove(Ext.begin(), Ext.end(), '.'), Ext.end());
  return FindRunnerByExtension(Ext) != nullptr;
}

// --- Live scripters ----------------------------------------------------------------------------

namespace {

// Returns a reference so that callers can create or clear the list. Nil means no list exists, and
// each user has to allow for that, both before the first AddLiveScripter and after
// FinalizeLiveScripters.
TSortedList*& LiveList() {
  static TSortedList* List = nullptr;
  return List;
}

}  // namespace

// The base constructor does not call this, so a scripter counts as live only from here on. The
// base destructor does the removal.
void AddLiveScripter(TScripterBase* Scripter) {
  if (!LiveList()) LiveList() = new TSortedList;
  LiveList()->Add(Scripter);
}

void RemoveLiveScripter(TScripterBase* Scripter) {
  if (LiveList()) LiveList()->RemoveAll(Scripter);
}

bool IsLiveScripter(const void* P) {
  Integer Index;
  return LiveList() && LiveList()->Find(P, Index);
}

Integer LiveScripterCount() { return LiveList() ? LiveList()->Count() : 0; }

bool FindScripter(const AnsiString& FilerID, const AnsiString& FileName, TScripterBase* Owner,
                  TScripterBase*& Scripter) {
  if (!LiveList()) return false;
  for (Integer I = 0; I < LiveList()->Count(); ++I) {
    // Writes the caller's variable on each turn, so only a true result makes it a match. FilerID
    // is compared exactly, unlike the file name.
    Scripter = static_cast<TScripterBase*>(LiveList()->Items(I));
    if (AnsiSameText(Scripter->ScriptFile, FileName) && Scripter->FilerID == FilerID && Scripter->MainScripter == Owner)
      return true;
  }
  return false;
}

void FinalizeLiveScripters() {
  TSortedList*& List = LiveList();
  if (!List) return;
  while (List->Count() > 0) {
    auto* First = static_cast<TScripterBase*>(List->Items(0));
    First->Release();
    // Guarantees progress when Release drops a reference without freeing. With A and B listed, A
    // frees itself and leaves B; B survives its release, is still first, and is taken off here.
    // First may be freed by now, so it is only compared.
    if (List->Count() > 0 && List->Items(0) == First) List->Delete(0);
  }
  // Comes after the loop because each scripter freed there takes itself off this same list.
  FreeAndNil(List);
}

void Finalize_dcRunner() { FinalizeLiveScripters(); }

// --- Run verbs -------------------------------------------------------------------------------

bool IsHandleSignaled(TProcess& Process) { return Process.WaitFor(0); }

bool IsRunActive(const TRunTarget& Run) {
  // A process decides the answer alone, even if a scripter is also set. A target with neither
  // counts as inactive.
  if (Run.Process) return !IsHandleSignaled(*Run.Process);
  return Run.Scripter && IsLiveScripter(Run.Scripter);
}

void StopRun(const TRunTarget& Run) {
  // Makes stopping a finished run do nothing, which keeps a scripter that is no longer live from
  // being deleted again.
  if (!IsRunActive(Run)) return;
  if (Run.Process) Run.Process->Terminate(0);
  else delete Run.Scripter;
}

TScripterBase* RunProgram(const TRunUnits& Units) { return RunProgramEx(Units, false); }

TScripterBase* RunProgramEx(const TRunUnits& Units, bool Modal) {
  auto It = std::find_if(Units.begin(), Units.end(),
                         [](const TRunUnit& U) { return HasScriptRunnerForFile(U.FileName, U.FilerID); });
  if (It == Units.end()) throw Exception("Can't run");
  if (!ScripterClass || !ScripterClass->InheritsFrom(TScripterBase::StaticClass()))
    throw Exception("Can't run: no scripter class is registered");
  auto* Scripter = static_cast<TScripterBase*>(ScripterClass->Create(nullptr));
  try {
    Scripter->ScriptFile = It->FileName;
    Scripter->FilerID = It->FilerID;
    Scripter->ProjectUnits = Units;
    // Being its own main scripter marks an internal run, the case GetDebugger tests for.
    Scripter->MainScripter = Scripter;
    Scripter->ModalRun = Modal;
    // Lets the class library find components by name through this scripter while the script
    // starts. The result is kept so that only a finder installed by this call is removed.
    bool Installed = InstallGlobalComponentFinder(TFindGlobalComponent(
        [Scripter](std::string_view Name) -> TComponent* { return Scripter->FindGlobalComponent(Name); }));
    TScopeExit Remove([&] {
      if (Installed) RemoveGlobalComponentFinder();
    });
    StartInternalRun(Scripter);
  } catch (...) {
    // Reached from the set-up as well as the run. The caller gets the exception and no scripter,
    // so the new one has to be freed here.
    delete Scripter;
    throw;
  }
  return Scripter;
}

void StartInternalRun(TScripterBase*& Scripter) {
  // Set before RunScript because it governs how the new run links its module's events.
  Scripter->LinkModuleEvents = true;
  Variant Result;
  Scripter->RunScript(Result);
  if (Scripter->Stopped()) {
    // Clears the caller's own variable through the reference, which is how RunProgramEx comes to
    // return nil for a stopped run.
    FreeAndNil(Scripter);
    return;
  }
  // A module owner that is nil or not a form fails the cast and nothing is shown. The close hook
  // below is requested in either case, modal or not.
  if (!Scripter->ModalRun)
    if (auto* Form = dynamic_cast<TCustomForm*>(Scripter->GetModuleOwner())) Form->Show();
  Scripter->HookModuleFormClose();
}

}  // namespace qw
