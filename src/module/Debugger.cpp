/*
 * Keeps a debugger's breakpoints and watches and passes their changes on to attached monitors;
 * sessions, stepping and state queries are stubs for a derived debugger to replace. A breakpoint's
 * setter stores the new value, then reports through a shared link to the debugger, which tells its
 * breakpoint monitors and marks the breakpoints as changed. A watch instead tells the monitors
 * attached to that watch. The debugger's destructor clears the link, so breakpoints and watches
 * held elsewhere can outlive it. Breakpoints stand in the order they were added, watches in a
 * string list keyed by expression. The functions at the end fetch the debugger of a host module.
 */
#include "module/Debugger.h"

#include <algorithm>

#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "host-contract/ClientServerInterface.h"

namespace qw {

namespace RT_Debugger {

namespace {

// Raised from the BeforeDestruction checks. A counted object has to go through its last Release,
// not a direct delete while references are still out.
[[noreturn]] void RefuseFree() { throw EInvalidPointer("Invalid pointer operation"); }

// Removes the first matching entry and does nothing when there is none. The attach methods do not
// look for duplicates, so a monitor attached twice has to be detached twice.
template <class T>
void Detach(std::vector<T*>& List, T* Item) {
  auto It = std::find(List.begin(), List.end(), Item);
  if (It != List.end()) List.erase(It);
}

}  // namespace

// A TDebugger gives out its one shared link, which its destructor clears for all holders at once.
// Any other IDebugger gets a fresh link that nothing here clears, so it must outlive the objects
// made with it. For null the cast fails too, and the link stays empty: such a breakpoint changes
// without reporting.
TDebuggerLinkRef LinkTo(IDebugger* AManager) {
  if (auto* Own = dynamic_cast<TDebugger*>(AManager)) return Own->Link();
  auto Link = std::make_shared<TDebuggerLink>();
  Link->Debugger = AManager;
  return Link;
}

// --- TBreakpoint ---------------------------------------------------------------------------------

QW_CLASS_IMPL(TBreakpoint, "RT_Debugger")

TBreakpoint::TBreakpoint(const WideString& aFileName, Integer aLine, IDebugger* aManager)
    : TBreakpoint(aFileName, aLine, LinkTo(aManager)) {}

TBreakpoint::TBreakpoint(const WideString& aFileName, Integer aLine, TDebuggerLinkRef aManager)
    : FFileName(aFileName), FLine(aLine), FManager(std::move(aManager)) {}

HRESULT TBreakpoint::GetLine(Integer* Result) {
  return SafeCall([&] { *Result = FLine; });
}

HRESULT TBreakpoint::GetFileName(WideString* Result) {
  return SafeCall([&] { *Result = FFileName; });
}

HRESULT TBreakpoint::GetEnabled(Boolean* Result) {
  return SafeCall([&] { *Result = FEnabled; });
}

HRESULT TBreakpoint::GetValid(Boolean* Result) {
  return SafeCall([&] { *Result = FValid; });
}

// The new value is stored before the report, so a monitor that reads the breakpoint back sees it.
// Setting the same state again reports nothing, and neither does a breakpoint whose debugger is
// gone.
HRESULT TBreakpoint::SetEnabled(Boolean anEnabled) {
  return SafeCall([&] {
    const bool Old = std::exchange(FEnabled, bool(anEnabled));
    if (Old != FEnabled && Manager()) OleCheck(Manager()->Breakpoint_EnabledChanged(this));
  });
}

HRESULT TBreakpoint::SetValid(Boolean aValid) {
  return SafeCall([&] {
    const bool Old = std::exchange(FValid, bool(aValid));
    if (Old != FValid && Manager()) OleCheck(Manager()->Breakpoint_ValidChanged(this));
  });
}

// The comparison ignores case: going from Main.txt to MAIN.TXT stores the new spelling but reports
// no move. A real move passes the old name with the current line, which together give the position
// the breakpoint had.
HRESULT TBreakpoint::SetFileName(const WideString& aFileName) {
  return SafeCall([&] {
    WideString Old = std::exchange(FFileName, aFileName);
    if (!WideSameText(Old, FFileName) && Manager()) OleCheck(Manager()->BreakPoint_Moved(this, Old, FLine));
  });
}

HRESULT TBreakpoint::SetLine(Integer aLine) {
  return SafeCall([&] {
    const Integer Old = std::exchange(FLine, aLine);
    if (Old != FLine && Manager()) OleCheck(Manager()->BreakPoint_Moved(this, FFileName, Old));
  });
}

// Focus is not stored, so each call is reported, even when repeated.
HRESULT TBreakpoint::SetFocus() {
  return SafeCall([&] {
    if (Manager()) OleCheck(Manager()->Breakpoint_Focused(this));
  });
}

void TBreakpoint::BeforeDestruction() {
  if (RefCount() != 0) RefuseFree();
}

// --- TWatch --------------------------------------------------------------------------------------

QW_CLASS_IMPL(TWatch, "RT_Debugger")

TWatch::TWatch(const WideString& anExpression, IDebugger* aManager) : TWatch(anExpression, LinkTo(aManager)) {}

TWatch::TWatch(const WideString& anExpression, TDebuggerLinkRef aManager)
    : FExpression(anExpression), FManager(std::move(aManager)) {}

HRESULT TWatch::GetValue(WideString* Result) {
  return SafeCall([&] { *Result = FValue; });
}

HRESULT TWatch::GetExpression(WideString* Result) {
  return SafeCall([&] { *Result = FExpression; });
}

HRESULT TWatch::GetType(WideString* Result) {
  return SafeCall([&] { *Result = FWType; });
}

HRESULT TWatch::GetEnable(Boolean* Result) {
  return SafeCall([&] { *Result = FEnable; });
}

HRESULT TWatch::GetValid(Boolean* Result) {
  return SafeCall([&] { *Result = FValid; });
}

HRESULT TWatch::GetFullPath(WideString* Result) {
  return SafeCall([&] { *Result = FFullPath; });
}

HRESULT TWatch::GetLineNumber(Integer* Result) {
  return SafeCall([&] { *Result = FLineNumber; });
}

// Stores only. Whoever sets the value, type, path or line calls UpdateValue or UpdateState
// afterwards if the monitors are to hear of it.
HRESULT TWatch::SetValue(const WideString& aValue) {
  return SafeCall([&] { FValue = aValue; });
}

// Through the interface's slot, so that a derived watch's UpdateValue runs.
HRESULT TWatch::SetExpression(const WideString& anExpression) {
  return SafeCall([&] {
    // Must come before UpdateValue, which would otherwise work with the old expression.
    FExpression = anExpression;
    OleCheck(static_cast<IWatch*>(this)->UpdateValue());
  });
}

HRESULT TWatch::SetType(const WideString& aType) {
  return SafeCall([&] { FWType = aType; });
}

// Unlike a breakpoint's setter, this does not compare with the old state: each call runs
// UpdateValue, even when nothing changed.
HRESULT TWatch::SetEnable(Boolean aEnabled) {
  return SafeCall([&] {
    FEnable = aEnabled;
    OleCheck(static_cast<IWatch*>(this)->UpdateValue());
  });
}

HRESULT TWatch::SetFullPath(const WideString& aFullPath) {
  return SafeCall([&] { FFullPath = aFullPath; });
}

HRESULT TWatch::SetLineNumber(Integer aLineNumber) {
  return SafeCall([&] { FLineNumber = aLineNumber; });
}

// A monitor may detach itself while it is told: the round covers the monitors there were at its
// start and asks the list anew for each.
HRESULT TWatch::TellMonitors(HRESULT (IWatchMonitor::*Notify)(IWatch*)) {
  // Access is by index because a monitor that attaches or detaches during the round changes the
  // vector and would invalidate iterators. Monitors added meanwhile wait for the next round, and
  // the first failure ends this one.
  return SafeCall([&] {
    const size_t Count = FMonitors.size();
    for (size_t I = 0; I < Count && I < FMonitors.size(); ++I) OleCheck((FMonitors[I]->*Notify)(this));
  });
}

// Evaluates nothing: it only tells the monitors that the stored value may have changed. A derived
// watch that computes its value has to store it before the monitors are told.
HRESULT TWatch::UpdateValue() { return TellMonitors(&IWatchMonitor::UpdateValue); }

HRESULT TWatch::UpdateState() { return TellMonitors(&IWatchMonitor::UpdateState); }

// The list holds plain pointers and takes no reference, so a monitor has to detach itself before
// it is destroyed.
HRESULT TWatch::AttachMonitor(IWatchMonitor* aMonitor) {
  return SafeCall([&] { FMonitors.push_back(aMonitor); });
}

HRESULT TWatch::DetachMonitor(IWatchMonitor* aMonitor) {
  return SafeCall([&] { Detach(FMonitors, aMonitor); });
}

void TWatch::BeforeDestruction() {
  if (RefCount() != 0) RefuseFree();
}

// --- TWatchWrapper -------------------------------------------------------------------------------

QW_CLASS_IMPL(TWatchWrapper, "RT_Debugger")

void TWatchWrapper::BeforeDestruction() {
  if (FListed) RefuseFree();
}

// --- TDebugger -----------------------------------------------------------------------------------

QW_CLASS_IMPL(TDebugger, "RT_Debugger")

TDebugger::TDebugger() : FWatches(std::make_unique<TStringList>()), FLink(std::make_shared<TDebuggerLink>()) {
  FLink->Debugger = this;
  // Makes "Total" and "total" the same watch in lookups.
  FWatches->SetCaseSensitive(false);
  FWatches->SetSorted(true);
}

TDebugger::~TDebugger() {
  // Breakpoints and watches that outlive the debugger stop reporting to it.
  FLink->Debugger = nullptr;
  // Runs from the end so that deleting an entry does not shift those still to be visited.
  for (Integer I = FWatches->Count() - 1; I >= 0; --I) FreeWrapper(I);
}

void TDebugger::BeforeDestruction() {
  if (RefCount() != 0) RefuseFree();
}

ComPtr<TBreakpoint> TDebugger::CreateBreakpoint(const WideString& aFileName, Integer aLine) {
  return ComPtr<TBreakpoint>(new TBreakpoint(aFileName, aLine, FLink));
}

// Path and line are set before the watch is handed back, so it is complete by the time AddWatch
// lists it.
ComPtr<TWatch> TDebugger::CreateWatchExt(const WideString& aExpression, const WideString& aFullPath,
                                         Integer aLineNumber) {
  ComPtr<TWatch> W = CreateWatch(aExpression);
  OleCheck(static_cast<IWatch*>(W.Get())->SetFullPath(aFullPath));
  OleCheck(static_cast<IWatch*>(W.Get())->SetLineNumber(aLineNumber));
  return W;
}

ComPtr<TWatch> TDebugger::CreateWatch(const WideString& aExpression) {
  return ComPtr<TWatch>(new TWatch(aExpression, FLink));
}

// The base debugger runs nothing, so both the current and the previous state are fixed at
// eDSDisabled.
HRESULT TDebugger::State(TDebuggerState* Result) {
  return SafeCall([&] { *Result = eDSDisabled; });
}

HRESULT TDebugger::Previous_State(TDebuggerState* Result) {
  return SafeCall([&] { *Result = eDSDisabled; });
}

HRESULT TDebugger::CurrentSourceFullPath(WideString* Result) {
  return SafeCall([&] { Result->clear(); });
}

HRESULT TDebugger::Configure() { return S_OK; }

HRESULT TDebugger::View_AttachStatusMonitor(IDebugStatusMonitor* aMonitor) {
  return SafeCall([&] { FStatusMonitors.push_back(aMonitor); });
}

HRESULT TDebugger::View_DetachStatusMonitor(IDebugStatusMonitor* aMonitor) {
  return SafeCall([&] { Detach(FStatusMonitors, aMonitor); });
}

HRESULT TDebugger::View_AttachBreakpointMonitor(IBreakpointMonitor* aMonitor) {
  return SafeCall([&] { FBreakpointMonitors.push_back(aMonitor); });
}

HRESULT TDebugger::View_DetachBreakpointMonitor(IBreakpointMonitor* aMonitor) {
  return SafeCall([&] { Detach(FBreakpointMonitors, aMonitor); });
}

// These monitors hear only the start and end of Watch_UpdateAllValues. News of a single watch goes
// to the monitors attached to that watch.
HRESULT TDebugger::View_AttachWatchMonitor(IWatchMonitor* aMonitor) {
  return SafeCall([&] { FWatchMonitors.push_back(aMonitor); });
}

HRESULT TDebugger::View_DetachWatchMonitor(IWatchMonitor* aMonitor) {
  return SafeCall([&] { Detach(FWatchMonitors, aMonitor); });
}

// The calls from here to Execution_Reset succeed without doing anything, so S_OK from the base
// class does not mean that something ran.
HRESULT TDebugger::Session_Begin() { return S_OK; }
HRESULT TDebugger::Session_End() { return S_OK; }
HRESULT TDebugger::Execution_Run() { return S_OK; }
HRESULT TDebugger::Execution_RunTo(const WideString&, Integer) { return S_OK; }
HRESULT TDebugger::Execution_StepInto() { return S_OK; }
HRESULT TDebugger::Execution_StepOver() { return S_OK; }
HRESULT TDebugger::Execution_Break() { return S_OK; }
HRESULT TDebugger::Execution_Reset() { return S_OK; }

// False means there is no execution point; the file name and line passed in are left untouched.
HRESULT TDebugger::Execution_GetExectionPoint(WideString&, Integer&, Boolean* Result) {
  return SafeCall([&] { *Result = false; });
}

HRESULT TDebugger::Execution_ShowExecutionPoint() { return S_OK; }

// Breakpoints.

IBreakpoint* TDebugger::FindBreakpoint(const WideString& aFileName, Integer aLine) const {
  // Asks each breakpoint for its present position, so a moved one is found at its new place and no
  // longer at the old one. File names match without regard to case. The pointer returned carries
  // no reference of its own; callers wrap it in a ComPtr.
  for (const ComPtr<IBreakpoint>& B : FBreakpoints)
    if (OleCheck(&IBreakpoint::GetLine, B) == aLine && WideSameText(OleCheck(&IBreakpoint::GetFileName, B), aFileName))
      return B.Get();
  return nullptr;
}

template <class F>
void TDebugger::TellBreakpointMonitors(F Notify) {
  // A monitor may detach itself while it is told.
  const std::vector<IBreakpointMonitor*> Monitors = FBreakpointMonitors;
  // Walks the copy, so a monitor detached by another during the round is still called in it and
  // must stay alive until the round ends. The first failing monitor stops the round.
  for (IBreakpointMonitor* M : Monitors) OleCheck(Notify(M));
}

HRESULT TDebugger::BreakPoint_Add(const WideString& aFileName, Integer aLine, IBreakpoint** Result) {
  return SafeCall([&] {
    *Result = nullptr;
    // A position holds one breakpoint: adding a second one there succeeds but returns null, not
    // the existing breakpoint. Callers who want that one use BreakPoint_Find.
    if (FindBreakpoint(aFileName, aLine)) return;
    ComPtr<IBreakpoint> B(CreateBreakpoint(aFileName, aLine));
    // Listed before the monitors are told, so a monitor that searches the debugger from Added
    // finds the new breakpoint.
    FBreakpoints.push_back(B);
    TellBreakpointMonitors([&](IBreakpointMonitor* M) { return M->Added(B.Get()); });
    FBreakpointsChanged = true;
    *Result = B.Detach();
  });
}

HRESULT TDebugger::BreakPoint_Remove(const WideString& aFileName, Integer aLine) {
  return SafeCall([&] {
    // Holds a reference of its own, so the breakpoint stays alive through the notifications and
    // the erase below.
    ComPtr<IBreakpoint> B(FindBreakpoint(aFileName, aLine));
    if (!B) return;
    // Told before the erase: while Remove runs, the breakpoint is still in the list and can still
    // be found and counted.
    TellBreakpointMonitors([&](IBreakpointMonitor* M) { return M->Remove(B.Get()); });
    std::erase(FBreakpoints, B);
    FBreakpointsChanged = true;
  });
}

HRESULT TDebugger::BreakPoint_Find(const WideString& aFileName, Integer aLine, IBreakpoint** Result) {
  // Detach hands the wrapper's reference to the caller, who must release it. When nothing is
  // found, the result is null and the call still succeeds.
  return SafeCall([&] { *Result = ComPtr<IBreakpoint>(FindBreakpoint(aFileName, aLine)).Detach(); });
}

// The breakpoint already holds its new position here; the old one comes only through the
// parameters. Its place in the list does not change.
HRESULT TDebugger::BreakPoint_Moved(IBreakpoint* aBreakpoint, const WideString& aOldFileName, Integer aOldLine) {
  return SafeCall([&] {
    if (!aBreakpoint) return;
    TellBreakpointMonitors([&](IBreakpointMonitor* M) { return M->Moved(aBreakpoint, aOldFileName, aOldLine); });
    FBreakpointsChanged = true;
  });
}

HRESULT TDebugger::Breakpoint_EnabledChanged(IBreakpoint* aBreakpoint) {
  return SafeCall([&] {
    if (!aBreakpoint) return;
    TellBreakpointMonitors([&](IBreakpointMonitor* M) { return M->EnabledChanged(aBreakpoint); });
    FBreakpointsChanged = true;
  });
}

HRESULT TDebugger::Breakpoint_ValidChanged(IBreakpoint* aBreakpoint) {
  return SafeCall([&] {
    if (!aBreakpoint) return;
    TellBreakpointMonitors([&](IBreakpointMonitor* M) { return M->ValidChanged(aBreakpoint); });
    FBreakpointsChanged = true;
  });
}

// Focusing alters nothing in the breakpoint, so the changed flag stays as it is.
// Breakpoint_Changed also leaves the flag alone.
HRESULT TDebugger::Breakpoint_Focused(IBreakpoint* aBreakpoint) {
  return SafeCall([&] {
    if (aBreakpoint) TellBreakpointMonitors([&](IBreakpointMonitor* M) { return M->Focused(aBreakpoint); });
  });
}

HRESULT TDebugger::Breakpoint_Changed(IBreakpoint* aBreakpoint) {
  return SafeCall([&] {
    if (aBreakpoint) TellBreakpointMonitors([&](IBreakpointMonitor* M) { return M->Changed(aBreakpoint); });
  });
}

HRESULT TDebugger::BreakPoint_Count(Integer* Result) {
  return SafeCall([&] { *Result = Integer(FBreakpoints.size()); });
}

HRESULT TDebugger::BreakPoint_At(Integer anIndex, IBreakpoint** Result) {
  return SafeCall([&] {
    // An index out of range is an error here, whereas BreakPoint_AtForFile answers it with null.
    if (anIndex < 0 || size_t(anIndex) >= FBreakpoints.size())
      throw EListError(Format("List index out of bounds (%d)", {anIndex}));
    *Result = ComPtr<IBreakpoint>(FBreakpoints[size_t(anIndex)]).Detach();
  });
}

HRESULT TDebugger::BreakPoint_CountForFile(const WideString& aFileName, Integer* Result) {
  return SafeCall([&] {
    *Result = Integer(std::count_if(FBreakpoints.begin(), FBreakpoints.end(), [&](const ComPtr<IBreakpoint>& B) {
      return WideSameText(OleCheck(&IBreakpoint::GetFileName, B), aFileName);
    }));
  });
}

HRESULT TDebugger::BreakPoint_AtForFile(const WideString& aFileName, Integer anIndex, IBreakpoint** Result) {
  return SafeCall([&] {
    *Result = nullptr;
    Integer N = 0;
    // N counts only breakpoints of the wanted file, because the name test comes first and skips
    // the increment when it fails. With breakpoints in files A, B, A and index 1 for A, the first
    // gives N = 0, B is passed over, and the third matches. A negative or too large index leaves
    // the result null.
    for (const ComPtr<IBreakpoint>& B : FBreakpoints)
      if (WideSameText(OleCheck(&IBreakpoint::GetFileName, B), aFileName) && N++ == anIndex) {
        *Result = ComPtr<IBreakpoint>(B).Detach();
        return;
      }
  });
}

// Code points: a derived debugger answers Count and At; the question goes through the
// interface's slots so that it sees them.

HRESULT TDebugger::CodePoint_IsCodePoint(const WideString& aFileName, Integer aLine, Boolean* Result) {
  return SafeCall([&] {
    *Result = false;
    IDebugger* Self = this;
    // The base answers 0 code points, so no line is one until a derived debugger overrides both
    // Count and At.
    const Integer Count = OleCheck(&IDebugger::CodePoint_Count, Self, aFileName);
    for (Integer I = 0; I < Count; ++I)
      if (OleCheck(&IDebugger::CodePoint_At, Self, aFileName, I) == aLine) {
        *Result = true;
        return;
      }
  });
}

HRESULT TDebugger::CodePoint_Count(const WideString&, Integer* Result) {
  return SafeCall([&] { *Result = 0; });
}

HRESULT TDebugger::CodePoint_At(const WideString&, Integer, Integer* Result) {
  return SafeCall([&] { *Result = 0; });
}

// Watches.

void TDebugger::FreeWrapper(Integer Index) {
  // The wrapper is fetched first, since after Delete the index belongs to another entry or to
  // none. A watch that a caller still references survives its wrapper.
  auto* W = static_cast<TWatchWrapper*>(FWatches->Objects(Index));
  FWatches->Delete(Index);
  delete W;
}

// Create runs only when a new watch is needed. For an expression already listed, the existing
// watch comes back with its own path and line, and those given to Watch_Add_Ext are not applied.
ComPtr<IWatch> TDebugger::AddWatch(const WideString& aExpression, const std::function<ComPtr<TWatch>()>& Create) {
  const AnsiString Key = WideToUtf8(aExpression);
  Integer Index;
  // Find is a binary search and needs a sorted list. During a batch the flag is off and the lookup
  // is skipped, so adding the same expression twice then makes two entries.
  if (FWatchListSorted && FWatches->Find(Key, Index))
    return static_cast<TWatchWrapper*>(FWatches->Objects(Index))->Watch;
  ComPtr<IWatch> W(Create());
  auto* Wrapper = new TWatchWrapper(W.Get());
  Wrapper->FListed = true;
  try {
    FWatches->AddObject(Key, Wrapper);
  } catch (...) {
    delete Wrapper;
    throw;
  }
  return W;
}

// Starts a batch of additions: with sorting off, new entries are appended instead of being
// inserted in order one by one. Watch_Add_EndUpdate must follow, or lookups stay linear and
// repeated expressions are no longer recognised.
HRESULT TDebugger::Watch_Add_BeginUpdate() {
  return SafeCall([&] {
    FWatches->SetSorted(false);
    FWatchListSorted = false;
    FWatches->BeginUpdate();
    // Reserves room up front to avoid repeated growth, and never shrinks a list that already has
    // more.
    FWatches->SetCapacity(std::max<Integer>(FWatches->Capacity(), 10000));
  });
}

HRESULT TDebugger::Watch_Add_EndUpdate() {
  return SafeCall([&] {
    FWatches->EndUpdate();
    FWatches->SetSorted(true);
    FWatches->Sort();
    // Set only after the sort, because AddWatch takes this flag as leave to use the binary search.
    // Sorting does not merge entries doubled during the batch.
    FWatchListSorted = true;
  });
}

HRESULT TDebugger::Watch_Add_Ext(const WideString& aExpression, const WideString& aFullPath, Integer aLineNumber,
                                 IWatch** Result) {
  return SafeCall([&] {
    *Result = AddWatch(aExpression, [&] { return CreateWatchExt(aExpression, aFullPath, aLineNumber); }).Detach();
  });
}

HRESULT TDebugger::Watch_Add(const WideString& aExpression, IWatch** Result) {
  return SafeCall([&] { *Result = AddWatch(aExpression, [&] { return CreateWatch(aExpression); }).Detach(); });
}

// Removes one entry, and an unknown expression is no error. The key is the expression the watch
// was added with; a later SetExpression does not change it.
HRESULT TDebugger::Watch_Remove(const WideString& aExpression) {
  return SafeCall([&] {
    const Integer Index = FWatches->IndexOf(WideToUtf8(aExpression));
    if (Index >= 0) FreeWrapper(Index);
  });
}

HRESULT TDebugger::Watch_Find(const WideString& aExpression, IWatch** Result) {
  return SafeCall([&] {
    const Integer Index = FWatches->IndexOf(WideToUtf8(aExpression));
    *Result =
        Index < 0 ? nullptr : ComPtr<IWatch>(static_cast<TWatchWrapper*>(FWatches->Objects(Index))->Watch).Detach();
  });
}

HRESULT TDebugger::Watch_Count(Integer* Result) {
  return SafeCall([&] { *Result = FWatches->Count(); });
}

HRESULT TDebugger::Watch_At(Integer anIndex, IWatch** Result) {
  return SafeCall([&] {
    if (anIndex < 0 || anIndex >= FWatches->Count())
      throw EListError(Format("List index out of bounds (%d)", {anIndex}));
    *Result = ComPtr<IWatch>(static_cast<TWatchWrapper*>(FWatches->Objects(anIndex))->Watch).Detach();
  });
}

// The debugger's watch monitors are told before the first watch updates and after the last, so a
// view can hold back its redrawing in between. Both rounds use the same copy of the list, so a
// monitor that attaches midway gets no EndUpdate without a BeginUpdate.
HRESULT TDebugger::Watch_UpdateAllValues() {
  return SafeCall([&] {
    const std::vector<IWatchMonitor*> Monitors = FWatchMonitors;
    for (IWatchMonitor* M : Monitors) OleCheck(M->BeginUpdate());
    // Count is read anew on each pass because UpdateValue runs monitor code, which may remove
    // watches.
    for (Integer I = 0; I < FWatches->Count(); ++I)
      OleCheck(static_cast<TWatchWrapper*>(FWatches->Objects(I))->Watch->UpdateValue());
    for (IWatchMonitor* M : Monitors) OleCheck(M->EndUpdate());
  });
}

HRESULT TDebugger::Watch_ClearAll() {
  return SafeCall([&] {
    for (Integer I = FWatches->Count() - 1; I >= 0; --I) FreeWrapper(I);
  });
}

}  // namespace RT_Debugger

// --- The embedded-software editor's debugger -----------------------------------------------------

using namespace RT_Debugger;

// Empty when there is no client, the module is not found or it does not offer IDebuggable, so
// callers must test the result. A failing host call is raised as an exception instead.
ComPtr<IDebugger> GetEmbeddedDebugger() {
  ComPtr<RT_ClientServerInterface::IClient> C = Client();
  if (!C) return {};
  ComPtr<IServerModule> Module =
      OleCheck(&RT_ClientServerInterface::IClient::GetServerModuleByName, C, u"ZodiRadeziva");
  ComPtr<IDebuggable> Debuggable;
  if (!Module || !Supports(Module, Debuggable)) return {};
  return OleCheck(&IDebuggable::GetDebugger, Debuggable);
}

// The console is a further interface of the same debugger object; the result is empty when there
// is no debugger or it does not support the interface.
ComPtr<IEmbeddedDebugConsole> GetEmbeddedDebugConsole() {
  ComPtr<IEmbeddedDebugConsole> Console;
  if (ComPtr<IDebugger> D = GetEmbeddedDebugger()) Supports(D, Console);
  return Console;
}

}  // namespace qw
