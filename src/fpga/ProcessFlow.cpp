/*
 * Runs a tree of build stages in dependency order and tracks whether their output is up to date.
 * Stages without dependencies of their own inherit those of their parent category, both for
 * running and for the state. A run enters through EntryRun, which resets results from the root
 * down, then InternalRun first runs the dependencies and after them the stage itself through
 * DoRun; a category's DoRun passes the run on to its children. Results climb from a stage to the
 * root, and the last run result of a stage keeps it from being started twice in one run.
 */
#include "fpga/ProcessFlow.h"

#include <algorithm>
#include <unordered_map>

#include "base/DateTime.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/Workspace.h"
#include "runtime/Param.h"
#include "runtime/StatusBar.h"

namespace qw {

using namespace RT_SoftDevices;

QW_CLASS_IMPL(TAbstractProcessFlow, "Rt_ProcessFlow")
QW_CLASS_IMPL(TProcessFlowCategory, "Rt_ProcessFlow")
QW_CLASS_IMPL(TProcessFlowStage, "Rt_ProcessFlow")
QW_CLASS_IMPL(EProcessFlowError, "Rt_ProcessFlow")

// -- Helpers on the caller's side -----------------------------------------------------------------

AnsiString FlowStageName(IProcessFlow* Flow) { return WideToUtf8(OleCheck(&IProcessFlow::StageName, Flow)); }

TFlowRunResult FlowLastRunResult(IProcessFlow* Flow) { return OleCheck(&IProcessFlow::LastRunResult, Flow); }

TProcessFlowState FlowStateOf(IProcessFlow* Flow) { return OleCheck(&IProcessFlow::FlowState, Flow); }

// The run and state methods used between stages sit on a second interface, which is queried from
// the public one here.
ComPtr<IProcessFlow_Internal> FlowInternal(IProcessFlow* Flow) {
  return ComPtr<IProcessFlow>(Flow).As<IProcessFlow_Internal>();
}

namespace {

std::vector<ComPtr<IProcessFlow>> DependenciesOf(IProcessFlow* Flow) {
  std::vector<ComPtr<IProcessFlow>> Result;
  const Integer Count = OleCheck(&IProcessFlow::GetDependenciesCount, Flow);
  for (Integer I = 0; I < Count; ++I) Result.push_back(OleCheck(&IProcessFlow::GetDependency, Flow, I));
  return Result;
}

std::vector<ComPtr<IProcessFlow>> ChildrenOf(IProcessFlow* Flow) {
  std::vector<ComPtr<IProcessFlow>> Result;
  const Integer Count = OleCheck(&IProcessFlow::GetChildStageCount, Flow);
  for (Integer I = 0; I < Count; ++I) Result.push_back(OleCheck(&IProcessFlow::GetChildStage, Flow, I));
  return Result;
}

/// The nodes a run of Flow may start: its dependencies (or, without any, those it inherits from
/// its category) and its children.
std::vector<ComPtr<IProcessFlow>> RunEdges(IProcessFlow* Flow) {
  std::vector<ComPtr<IProcessFlow>> Result;
  ComPtr<IProcessFlow> Node(Flow);
  // Climbs until a level has dependencies, just as RunDependenciesOf does during a run. The two
  // must agree, or the cycle check would look at other edges than a run follows.
  while (Node) {
    Result = DependenciesOf(Node.Get());
    if (!Result.empty()) break;
    Node = OleCheck(&IProcessFlow::GetParentStage, Node);
  }
  for (auto& Child : ChildrenOf(Flow)) Result.push_back(Child);
  return Result;
}

/// The path of a cycle reachable from Start, or empty.
std::vector<AnsiString> FindRunCycle(IProcessFlow* Start) {
  enum TMark { mNew, mOpen, mDone };
  std::unordered_map<IProcessFlow*, TMark> Marks;
  std::vector<IProcessFlow*> Path;
  std::vector<AnsiString> Cycle;
  // Depth-first search: an open node is on the current path, a done node is known to lead to no
  // cycle. Meeting an open node again closes a cycle, and the path from its first visit is the
  // answer: for A, B, C and back to B it gives B, C, B.
  auto Visit = [&](auto& Self, IProcessFlow* Node) -> bool {
    TMark& M = Marks[Node];
    if (M == mDone) return false;
    if (M == mOpen) {
      auto It = std::find(Path.begin(), Path.end(), Node);
      for (; It != Path.end(); ++It) Cycle.push_back(FlowStageName(*It));
      Cycle.push_back(FlowStageName(Node));
      return true;
    }
    M = mOpen;
    Path.push_back(Node);
    for (auto& Next : RunEdges(Node))
      if (Self(Self, Next.Get())) return true;
    Path.pop_back();
    // A node is closed only after all its edges were followed, so nodes shared by several stages
    // are searched once.
    Marks[Node] = mDone;
    return false;
  };
  Visit(Visit, Start);
  return Cycle;
}

ComPtr<IProcessFlow> RootOf(IProcessFlow* Flow) {
  ComPtr<IProcessFlow> Node(Flow);
  for (;;) {
    ComPtr<IProcessFlow> Parent = OleCheck(&IProcessFlow::GetParentStage, Node);
    if (!Parent) return Node;
    Node = Parent;
  }
}

/// Raises EProcessFlowError when a run started anywhere in Flow's tree could start itself again.
void CheckNoCycle(IProcessFlow* Flow) {
  // The search starts at the root because a new edge can close a loop that runs through a parent
  // or another branch. A stage without a parent is its own root.
  std::vector<AnsiString> Cycle = FindRunCycle(RootOf(Flow).Get());
  if (Cycle.empty()) return;
  AnsiString Text;
  for (const AnsiString& Name : Cycle) Text += (Text.empty() ? "" : " -> ") + Name;
  throw EProcessFlowError("Dependency cycle: " + Text);
}

TDateTime LaterDate(TDateTime A, TDateTime B) {
  // 0 stands for no date, as returned by GetFileDateTime, so the other date is taken.
  if (A == 0) return B;
  if (B == 0) return A;
  return std::max(A, B);
}

}  // namespace

// Follows dependencies through any number of steps, but not children and not dependencies
// inherited from a category. Seen keeps shared dependencies from being walked twice and ends the
// walk if there is a loop.
bool DependsOn(IProcessFlow* X, IProcessFlow* Y) {
  std::vector<IProcessFlow*> Seen;
  auto Walk = [&](auto& Self, IProcessFlow* Node) -> bool {
    if (std::find(Seen.begin(), Seen.end(), Node) != Seen.end()) return false;
    Seen.push_back(Node);
    for (auto& D : DependenciesOf(Node))
      if (D.Get() == Y || Self(Self, D.Get())) return true;
    return false;
  };
  return Walk(Walk, X);
}

// The result is 1 when A needs B and so belongs after it. 0 means unrelated, not equal: A and B as
// well as B and C may be unrelated while A depends on C, so this does not give a sort the full
// order it needs.
Integer CompareStagesByDependency(IProcessFlow* A, IProcessFlow* B) {
  if (DependsOn(A, B)) return 1;
  if (DependsOn(B, A)) return -1;
  return 0;
}

ComPtr<RT_Workspace::IProject> GetFlowProject(TAbstractProcessFlow* Flow) {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace || !Flow) return nullptr;
  return OleCheck(&IWorkspace::DM_GetProjectFromPath, Workspace, Utf8ToWide(Flow->ProjectPath()));
}

TDateTime GetFileDateTime(std::string_view FileName) {
  TDateTime Result = 0;
  // A file whose age cannot be read gets the date 0, which LaterDate treats as none.
  if (!FileAge(FileName, Result)) return 0;
  return Result;
}

// -- TAbstractProcessFlow -------------------------------------------------------------------------

TAbstractProcessFlow::TAbstractProcessFlow(std::string_view AName, std::string_view ACaption,
                                           std::string_view ADescription)
    : FName(AName),
      FCaption(ACaption),
      FDescription(ADescription),
      FLastRunResult(eFlowRun_DidNotRun),
      FFlowState(eFlowState_Missing) {}

TAbstractProcessFlow::~TAbstractProcessFlow() = default;

HRESULT TAbstractProcessFlow::StageName(WideString* Result) {
  // The interface methods follow one pattern: SafeCall wraps the body and hands back an HRESULT,
  // while the work is done in a Node method that derived classes can supply. Callers turn a failed
  // HRESULT back into an exception with OleCheck.
  return SafeCall([&] { *Result = Utf8ToWide(FName); });
}
HRESULT TAbstractProcessFlow::StageCaption(WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(FCaption); });
}
HRESULT TAbstractProcessFlow::StageDescription(WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(FDescription); });
}
HRESULT TAbstractProcessFlow::InputDescription(WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(NodeInputDescription()); });
}
HRESULT TAbstractProcessFlow::OutputDescription(WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(NodeOutputDescription()); });
}
HRESULT TAbstractProcessFlow::CanRun(LongBool* Result) {
  return SafeCall([&] { *Result = NodeCanRun(); });
}
HRESULT TAbstractProcessFlow::IsCategory(LongBool* Result) {
  return SafeCall([&] { *Result = NodeIsCategory(); });
}

// Common frame of the four run methods, which differ only in their flags. BeginRun clears the
// results of the whole tree, InternalRun does the work and EndRun settles stages that were left
// marked as running.
TFlowRunResult TAbstractProcessFlow::EntryRun(IProcessFlowRunner* Runner, bool ForceSelf, bool WholeStage,
                                              bool ForceAll) {
  ComPtr<IProcessFlow> Guard(this);  // the run may drop the caller's last reference
  if (Runner) OleCheck(Runner->RunStarted());
  TFlowRunResult Result = eFlowRun_DidNotRun;
  try {
    OleCheck(BeginRun());
    OleCheck(InternalRun(ForceSelf, WholeStage, ForceAll, Runner, &Result));
  } catch (...) {
    // The results of EndRun and RunEnded are not checked here, so a second failure cannot replace
    // the exception that is passed on.
    EndRun();
    if (Runner) Runner->RunEnded();
    throw;
  }
  OleCheck(EndRun());
  if (Runner) OleCheck(Runner->RunEnded());
  return Result;
}

HRESULT TAbstractProcessFlow::Run(IProcessFlowRunner* ARunner, TFlowRunResult* Result) {
  // Only this stage is forced; its dependencies run when their state is not up to date.
  return SafeCall([&] { *Result = EntryRun(ARunner, true, false, false); });
}
HRESULT TAbstractProcessFlow::RunIfOutOfDate(IProcessFlowRunner* ARunner, TFlowRunResult* Result) {
  return SafeCall([&] { *Result = EntryRun(ARunner, false, false, false); });
}
HRESULT TAbstractProcessFlow::RunAll(IProcessFlowRunner* ARunner, TFlowRunResult* Result) {
  // Forces the stage, its children and the dependencies along the way.
  return SafeCall([&] { *Result = EntryRun(ARunner, true, true, true); });
}
HRESULT TAbstractProcessFlow::RunWholeStage(IProcessFlowRunner* ARunner, TFlowRunResult* Result) {
  // Forces all children of the stage, while dependencies outside it run only when they are not up
  // to date.
  return SafeCall([&] { *Result = EntryRun(ARunner, false, true, false); });
}

HRESULT TAbstractProcessFlow::Stop() {
  return SafeCall([&] { NodeStop(); });
}
// Only sets a flag, which is read before a dependency or a stage starts. Work already under way in
// a stage has to watch for it itself.
void TAbstractProcessFlow::NodeStop() { FStopRequested = true; }

HRESULT TAbstractProcessFlow::UpdateFlowState(LongBool* Result) {
  return SafeCall([&] { *Result = NodeUpdateFlowState(); });
}

// The return value says whether the state changed, which UpdateFlowState passes on to its caller.
bool TAbstractProcessFlow::SetFlowState(TProcessFlowState Value) {
  const bool Changed = FFlowState != Value;
  FFlowState = Value;
  return Changed;
}

// Missing output outweighs the rest. After that the stage is out of date when a dependency is out
// of date or has no output, or when its own output is older than the newest dependency. Equal
// dates count as up to date.
TProcessFlowState TAbstractProcessFlow::ComputeStageState() {
  if (!NodeOutputExists()) return eFlowState_Missing;
  if (!NodeDependenciesUpToDate() || !NodeDependenciesExist()) return eFlowState_OutOfDate;
  if (NodeOutputDate() < NodeDependenciesDate()) return eFlowState_OutOfDate;
  return eFlowState_UpToDate;
}

bool TAbstractProcessFlow::NodeUpdateFlowState() { return SetFlowState(ComputeStageState()); }

HRESULT TAbstractProcessFlow::FlowState(TProcessFlowState* Result) {
  return SafeCall([&] { *Result = FFlowState; });
}
HRESULT TAbstractProcessFlow::IsRunning(LongBool* Result) {
  return SafeCall([&] { *Result = NodeIsRunning(); });
}

HRESULT TAbstractProcessFlow::RunningStage(IProcessFlow** Result) {
  return SafeCall([&] {
    *Result = nullptr;
    if (!NodeIsRunning()) return;
    ComPtr<IProcessFlow> Found;
    const Integer Count = NodeChildCount();
    // A node without children is itself the running stage; otherwise the search goes down into the
    // running child. If several children run, the last one in the list is returned.
    if (Count == 0) {
      Found = static_cast<IProcessFlow*>(this);
    } else {
      for (Integer I = 0; I < Count; ++I) {
        ComPtr<IProcessFlow> Child = NodeChild(I);
        if (OleCheck(&IProcessFlow::IsRunning, Child)) Found = OleCheck(&IProcessFlow::RunningStage, Child);
      }
    }
    *Result = Found.Detach();
  });
}

HRESULT TAbstractProcessFlow::LastRunResult(TFlowRunResult* Result) {
  return SafeCall([&] { *Result = FLastRunResult; });
}

HRESULT TAbstractProcessFlow::ClearLastRunResult() {
  return SafeCall([&] {
    // The stop request is cleared along with the results, so one from an earlier run does not
    // cancel the next.
    FStopRequested = false;
    FLastRunResult = eFlowRun_DidNotRun;
    for (Integer I = 0, N = NodeChildCount(); I < N; ++I) OleCheck(&IProcessFlow::ClearLastRunResult, NodeChild(I));
  });
}

HRESULT TAbstractProcessFlow::ProjectChanged(const WideString& AProjectPath) {
  return SafeCall([&] { NodeProjectChanged(WideToUtf8(AProjectPath)); });
}
// Stores the path for this node only; a category overrides this to pass it to its children as
// well.
void TAbstractProcessFlow::NodeProjectChanged(const AnsiString& Path) { FProjectPath = Path; }

HRESULT TAbstractProcessFlow::SetBasePath(const WideString& aPath) {
  return SafeCall([&] { NodeSetBasePath(WideToUtf8(aPath)); });
}
void TAbstractProcessFlow::NodeSetBasePath(const AnsiString& Path) { FBasePath = Path; }

HRESULT TAbstractProcessFlow::GetBasePath(WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(FBasePath); });
}
HRESULT TAbstractProcessFlow::CanEditProperties(LongBool* Result) {
  return SafeCall([&] { *Result = NodeCanEditProperties(); });
}
HRESULT TAbstractProcessFlow::EditProperties() {
  return SafeCall([&] { NodeEditProperties(); });
}
HRESULT TAbstractProcessFlow::ReportCount(Integer* Result) {
  return SafeCall([&] { *Result = NodeReportCount(); });
}
HRESULT TAbstractProcessFlow::ReportPath(Integer AIndex, WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(NodeReportPath(AIndex)); });
}
HRESULT TAbstractProcessFlow::GetParentStage(IProcessFlow** Result) {
  // Detach hands the added reference to the caller, who must release it.
  return SafeCall([&] { *Result = ComPtr<IProcessFlow>(FParentStage).Detach(); });
}
HRESULT TAbstractProcessFlow::SetParentStage(IProcessFlow* AStage) {
  return SafeCall([&] { FParentStage = AStage; });
}
HRESULT TAbstractProcessFlow::GetChildStageCount(Integer* Result) {
  return SafeCall([&] { *Result = NodeChildCount(); });
}
HRESULT TAbstractProcessFlow::GetChildStage(Integer AIndex, IProcessFlow** Result) {
  return SafeCall([&] { *Result = NodeChild(AIndex).Detach(); });
}
HRESULT TAbstractProcessFlow::ClearChildren() {
  return SafeCall([&] { NodeClearChildren(); });
}
HRESULT TAbstractProcessFlow::AddChildStage(IProcessFlow* AStage) {
  return SafeCall([&] {
    if (AStage) NodeAddChild(AStage);
  });
}
HRESULT TAbstractProcessFlow::GetDependenciesCount(Integer* Result) {
  // Counts the node's own dependencies only, not those it would inherit from its parent.
  return SafeCall([&] { *Result = Integer(FDependencies.size()); });
}
HRESULT TAbstractProcessFlow::GetDependency(Integer AIndex, IProcessFlow** Result) {
  return SafeCall([&] {
    if (AIndex < 0 || size_t(AIndex) >= FDependencies.size())
      throw EListError("List index out of bounds (%d)", {AIndex});
    *Result = ComPtr<IProcessFlow>(FDependencies[size_t(AIndex)]).Detach();
  });
}
HRESULT TAbstractProcessFlow::ClearDependencies() {
  return SafeCall([&] { FDependencies.clear(); });
}
HRESULT TAbstractProcessFlow::AddDependency(IProcessFlow* AStage) {
  return SafeCall([&] {
    if (!AStage) return;
    // The dependency is added before the check because the check reads the stage's list. If it
    // closes a cycle it is taken out again, and the caller gets the error as well as the message.
    FDependencies.emplace_back(AStage);
    try {
      CheckNoCycle(this);
    } catch (const EProcessFlowError& E) {
      FDependencies.pop_back();
      ReportError(E.Message);
      throw;
    }
  });
}

// -- IProcessFlow_Internal ------------------------------------------------------------------------

HRESULT TAbstractProcessFlow::InternalRun(LongBool ForceSelf, LongBool WholeStage, LongBool ForceAll,
                                          IProcessFlowRunner* Runner, TFlowRunResult* Result) {
  return SafeCall([&] {
    // Uses the state last stored by UpdateFlowState and does not work it out again, so that state
    // should be current before a run that forces nothing.
    if (!ForceSelf && !WholeStage && !ForceAll && FFlowState == eFlowState_UpToDate) {
      *Result = eFlowRun_Success;
      // Success is recorded although nothing ran, so that other stages depending on this one do
      // not ask it again during the run.
      OleCheck(SetLastRunResult(eFlowRun_Success));
      return;
    }
    *Result = RunDependenciesOf(ForceAll, Runner);
    // When a dependency did not succeed, its result is passed up and this stage does not start.
    // Nothing is recorded here, since the stage itself has not run.
    if (*Result != eFlowRun_Success) return;
    // RunDependenciesOf also returns success when a stop request made it skip the remaining
    // dependencies, so the request has to be tested again before the stage starts.
    if (FStopRequested) {
      *Result = eFlowRun_Cancelled;
    } else {
      // An exception from DoRun leaves this mark set, and FinishRunState then turns it into a
      // failure.
      FRunning = true;
      if (Runner) OleCheck(Runner->FlowStageStarting(this));
      *Result = DoRun(Runner, ForceAll, WholeStage, ForceSelf);
      FRunning = false;
    }
    OleCheck(SetLastRunResult(*Result));
  });
}

HRESULT TAbstractProcessFlow::BeginRun() {
  return SafeCall([&] {
    // Climbs to the root so that the whole tree is reset. Dependencies may lie in other branches,
    // and a result left there from an earlier run would make this run skip them.
    if (FParentStage) OleCheck(FlowInternal(FParentStage.Get())->BeginRun());
    else OleCheck(ResetRunState());
  });
}

HRESULT TAbstractProcessFlow::EndRun() {
  return SafeCall([&] {
    // Climbs to the root for the same reach as BeginRun, then works down from there.
    if (FParentStage) OleCheck(FlowInternal(FParentStage.Get())->EndRun());
    else OleCheck(FinishRunState());
  });
}

HRESULT TAbstractProcessFlow::ResetRunState() { return ClearLastRunResult(); }

HRESULT TAbstractProcessFlow::FinishRunState() {
  return SafeCall([&] {
    // A stage still marked as running at the end did not return from DoRun in the normal way, so
    // it counts as failed.
    if (FRunning) FLastRunResult = eFlowRun_Failure;
    FRunning = false;
    for (Integer I = 0, N = NodeChildCount(); I < N; ++I) OleCheck(FlowInternal(NodeChild(I).Get())->FinishRunState());
  });
}

HRESULT TAbstractProcessFlow::SetLastRunResult(TFlowRunResult Value) {
  return SafeCall([&] {
    FLastRunResult = Value;
    // The result is copied to all levels above, so a category shows the result of the stage that
    // finished last: a success followed by a failure leaves it at failure.
    if (FParentStage) OleCheck(FlowInternal(FParentStage.Get())->SetLastRunResult(Value));
  });
}

HRESULT TAbstractProcessFlow::OutputExists(LongBool* Result) {
  return SafeCall([&] { *Result = NodeOutputExists(); });
}
HRESULT TAbstractProcessFlow::OutputDate(TDateTime* Result) {
  return SafeCall([&] { *Result = NodeOutputDate(); });
}
HRESULT TAbstractProcessFlow::RunDependencies(LongBool Force, IProcessFlowRunner* Runner, TFlowRunResult* Result) {
  // Lets a child stage without dependencies of its own run those of its parent.
  return SafeCall([&] { *Result = RunDependenciesOf(Force, Runner); });
}

TFlowRunResult TAbstractProcessFlow::RunDependenciesOf(bool Force, IProcessFlowRunner* Runner) {
  TFlowRunResult Result = eFlowRun_Success;
  if (!FDependencies.empty()) {
    // A run only moves results away from "did not run", so one pass in order finds every
    // dependency that is still to run.
    const auto Dependencies = FDependencies;
    // The loop uses a copy, so a change to the stage's list during a run does not disturb it.
    for (const auto& D : Dependencies) {
      if (FStopRequested || Result != eFlowRun_Success) break;
      // A dependency that another stage already brought up in this run is not started again.
      if (FlowLastRunResult(D.Get()) != eFlowRun_DidNotRun) continue;
      // ForceSelf stays false; Force fills both other flags, so with RunAll each dependency runs
      // again with all it contains, and otherwise only when it is not up to date.
      OleCheck(FlowInternal(D.Get())->InternalRun(false, Force, Force, Runner, &Result));
    }
  } else if (FParentStage) {
    // The parent applies the same rule in turn, so the nearest category that has dependencies
    // supplies them.
    OleCheck(FlowInternal(FParentStage.Get())->RunDependencies(Force, Runner, &Result));
  }
  return Result;
}

HRESULT TAbstractProcessFlow::DependenciesExist(LongBool* Result) {
  return SafeCall([&] { *Result = NodeDependenciesExist(); });
}
HRESULT TAbstractProcessFlow::DependenciesDate(TDateTime* Result) {
  return SafeCall([&] { *Result = NodeDependenciesDate(); });
}
HRESULT TAbstractProcessFlow::DependenciesUpToDate(LongBool* Result) {
  return SafeCall([&] { *Result = NodeDependenciesUpToDate(); });
}

bool TAbstractProcessFlow::NodeDependenciesExist() {
  // Inherits the answer of the parent; a root without dependencies has nothing that could be
  // missing, so the answer is true.
  if (FDependencies.empty())
    return !FParentStage || OleCheck(&IProcessFlow_Internal::DependenciesExist, FlowInternal(FParentStage.Get()));
  for (const auto& D : FDependencies)
    if (!OleCheck(&IProcessFlow_Internal::OutputExists, FlowInternal(D.Get()))) return false;
  return true;
}

TDateTime TAbstractProcessFlow::NodeDependenciesDate() {
  if (FDependencies.empty())
    return FParentStage ? OleCheck(&IProcessFlow_Internal::DependenciesDate, FlowInternal(FParentStage.Get())) : 0;
  // With one output missing there is no meaningful newest date, so the result is 0.
  if (!NodeDependenciesExist()) return 0;
  TDateTime Result = 0;
  for (const auto& D : FDependencies) {
    // A running dependency is still producing its output, so it counts as of this moment, which
    // makes an existing output of this stage older.
    if (OleCheck(&IProcessFlow::IsRunning, D)) Result = Now();
    else Result = LaterDate(Result, OleCheck(&IProcessFlow_Internal::OutputDate, FlowInternal(D.Get())));
  }
  return Result;
}

bool TAbstractProcessFlow::NodeDependenciesUpToDate() {
  if (FDependencies.empty())
    return !FParentStage || OleCheck(&IProcessFlow_Internal::DependenciesUpToDate, FlowInternal(FParentStage.Get()));
  // Reads the stored states of the dependencies, so these must be updated before the stages that
  // depend on them.
  for (const auto& D : FDependencies)
    if (FlowStateOf(D.Get()) != eFlowState_UpToDate) return false;
  return true;
}

// -- Reporting ------------------------------------------------------------------------------------

void TAbstractProcessFlow::AddOutputLine(std::string_view Text) {
  // An empty line is shown as three dashes.
  AddRawOutputLine(Text.empty() ? std::string_view("---") : Text);
}

void TAbstractProcessFlow::AddRawOutputLine(std::string_view Text) {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return;
  // The text is copied because the call needs a terminated character buffer, which a string view
  // does not provide.
  AnsiString Line(Text);
  OleCheck(Workspace->DM_AddOutputLine(Line.data(), false));
}

void TAbstractProcessFlow::AddSeparatorLine() { AddOutputLine(AnsiString(21, '-')); }

AnsiString TAbstractProcessFlow::FlowMessageParameters(std::string_view Text, std::string_view MessageClass,
                                                       Integer ImageIndex, Byte ReplaceMode,
                                                       std::string_view CallBackProcess) {
  // Every value is encoded: a "|" or "=" in a tool's line must not start keys of its own.
  AnsiString Result =
      "Class=" + EncodeParameterString(MessageClass) + "|Text=" + EncodeParameterString(Text) +
      "|Source=" + EncodeParameterString(FName) + "|Document=" + EncodeParameterString(NodeInputDescription()) +
      "|CallBackProcess=" + EncodeParameterString(CallBackProcess) + "|ImageIndex=" + IntToStr(ImageIndex);
  // Mode 1 replaces the last message only if it has the same class, mode 2 replaces the last one
  // of that class; other values add a new message.
  if (ReplaceMode == 1) Result += "|ReplaceLastMessageIfSameClass=True";
  else if (ReplaceMode == 2) Result += "|ReplaceLastMessageOfSameClass=True";
  return Result;
}

void TAbstractProcessFlow::AddFlowMessage(std::string_view Text, std::string_view MessageClass, Integer ImageIndex,
                                          Byte ReplaceMode, std::string_view CallBackProcess,
                                          std::string_view CallBackParameters) {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return;
  ComPtr<IMessagesManager> Messages = OleCheck(&IWorkspace::DM_MessagesManager, Workspace);
  if (!Messages) return;
  AnsiString Params = FlowMessageParameters(Text, MessageClass, ImageIndex, ReplaceMode, CallBackProcess);
  AnsiString CallBack(CallBackParameters);
  OleCheck(Messages->AddMessageParametric(Params.data(), CallBack.data()));
}

void TAbstractProcessFlow::Report(std::string_view Text, const char* MessageClass, Integer ImageIndex, bool StatusBar,
                                  Byte ReplaceMode, std::string_view CallBackProcess,
                                  std::string_view CallBackParameters) {
  // The output line comes before the empty test, so an empty text still leaves a line in the
  // output but adds no message and no status text.
  AddOutputLine(Text);
  if (Text.empty()) return;
  AddFlowMessage(Text, MessageClass, ImageIndex, ReplaceMode, CallBackProcess, CallBackParameters);
  if (StatusBar) SetStatusBarState(2, Utf8ToWide(Text));
}

void TAbstractProcessFlow::ReportError(std::string_view Text, Byte ReplaceMode, std::string_view CallBackProcess,
                                       std::string_view CallBackParameters) {
  Report(Text, cFlowMessageClass_Error, 73, false, ReplaceMode, CallBackProcess, CallBackParameters);
}
void TAbstractProcessFlow::ReportWarning(std::string_view Text, Byte ReplaceMode, std::string_view CallBackProcess,
                                         std::string_view CallBackParameters) {
  Report(Text, cFlowMessageClass_Warning, 72, false, ReplaceMode, CallBackProcess, CallBackParameters);
}
void TAbstractProcessFlow::ReportInfo(std::string_view Text, Byte ReplaceMode, std::string_view CallBackProcess,
                                      std::string_view CallBackParameters) {
  // Information and progress also go to the status bar, unlike errors and warnings.
  Report(Text, cFlowMessageClass_Info, 71, true, ReplaceMode, CallBackProcess, CallBackParameters);
}
void TAbstractProcessFlow::ReportProgress(std::string_view Text, Byte ReplaceMode, std::string_view CallBackProcess,
                                          std::string_view CallBackParameters) {
  Report(Text, cFlowMessageClass_Progress, 71, true, ReplaceMode, CallBackProcess, CallBackParameters);
}

void ChainStages(TProcessFlowCategory& Category, const std::vector<ComPtr<IProcessFlow>>& Stages) {
  // Links each stage to the one before it: for A, B, C this makes B depend on A and C on B. The
  // links come before the children are added because AddChildStage uses them to place a stage.
  for (size_t I = 1; I < Stages.size(); ++I) OleCheck(Stages[I]->AddDependency(Stages[I - 1].Get()));
  for (const auto& S : Stages) OleCheck(Category.AddChildStage(S.Get()));
}

// -- TProcessFlowCategory -------------------------------------------------------------------------

TProcessFlowCategory::TProcessFlowCategory(std::string_view AName, std::string_view ACaption,
                                           std::string_view ADescription, std::string_view AInputDescription,
                                           std::string_view AOutputDescription)
    : TAbstractProcessFlow(AName, ACaption, ADescription),
      FInputDescription(AInputDescription),
      FOutputDescription(AOutputDescription) {}

TProcessFlowCategory::~TProcessFlowCategory() {
  // Children may outlive the category, so their parent links are cleared here. An exception must
  // not leave a destructor, hence the empty handler.
  try {
    NodeClearChildren();
  } catch (...) {}
}

ComPtr<IProcessFlow> TProcessFlowCategory::NodeChild(Integer Index) {
  if (Index < 0 || size_t(Index) >= FChildren.size()) throw EListError("List index out of bounds (%d)", {Index});
  return FChildren[size_t(Index)];
}

void TProcessFlowCategory::NodeClearChildren() {
  // The list is taken over first, so the category is already empty while the children are being
  // detached, and the local list keeps them alive until then.
  auto Children = std::move(FChildren);
  FChildren.clear();
  for (auto& Child : Children) OleCheck(Child->SetParentStage(nullptr));
}

void TProcessFlowCategory::NodeAddChild(IProcessFlow* Stage) {
  // Before the first child that depends on the new one, else at the end: every child still
  // follows what it depends on, and unrelated children keep the order they came in.
  size_t Position = FChildren.size();
  // With children A and C, where C depends on B, adding B gives position 1 and the order A, B, C.
  // Only dependencies that exist at this moment count, so a link added later does not move a
  // child.
  for (size_t I = 0; I < FChildren.size(); ++I)
    if (DependsOn(FChildren[I].Get(), Stage)) {
      Position = I;
      break;
    }
  // The stage is fully linked before the check, which walks the tree through parents and children.
  // On a cycle both steps are undone.
  FChildren.insert(FChildren.begin() + std::ptrdiff_t(Position), ComPtr<IProcessFlow>(Stage));
  OleCheck(Stage->SetParentStage(this));
  try {
    CheckNoCycle(this);
  } catch (const EProcessFlowError& E) {
    OleCheck(Stage->SetParentStage(nullptr));
    FChildren.erase(FChildren.begin() + std::ptrdiff_t(Position));
    ReportError(E.Message);
    throw;
  }
}

// Looks at direct dependencies only and ignores siblings that cannot run, since those would never
// start the child.
bool TProcessFlowCategory::IsDependencyOfRunnableChild(IProcessFlow* Child) {
  for (const auto& S : FChildren) {
    if (!OleCheck(&IProcessFlow::CanRun, S)) continue;
    for (const auto& D : DependenciesOf(S.Get()))
      if (D.Get() == Child) return true;
  }
  return false;
}

TFlowRunResult TProcessFlowCategory::DoRun(IProcessFlowRunner* Runner, bool ForceAll, bool WholeStage, bool ForceSelf) {
  TFlowRunResult Result = eFlowRun_Success;
  // A copy keeps the loop valid if the children change during the run.
  const auto Children = FChildren;
  for (const auto& Child : Children) {
    if (StopRequested() || Result != eFlowRun_Success) break;
    // An earlier sibling may already have run this child as its dependency.
    if (FlowLastRunResult(Child.Get()) != eFlowRun_DidNotRun) continue;
    // Forcing a category is meant for its end stages: in a chain A, B, C of runnable stages only C
    // is forced, while A and B run only when they are not up to date. WholeStage and ForceAll are
    // passed on unchanged.
    const bool Force = ForceSelf && !IsDependencyOfRunnableChild(Child.Get());
    OleCheck(FlowInternal(Child.Get())->InternalRun(Force, WholeStage, ForceAll, Runner, &Result));
  }
  return Result;
}

void TProcessFlowCategory::NodeStop() {
  // The own flag ends the loop in DoRun, and the call to each child reaches the stage that is
  // working now.
  TAbstractProcessFlow::NodeStop();
  for (const auto& Child : FChildren) OleCheck(Child->Stop());
}

bool TProcessFlowCategory::NodeUpdateFlowState() {
  bool Changed = false;
  // All children are updated before any state is read below. As they are kept in dependency order,
  // each one finds the states of its siblings already fresh.
  for (const auto& Child : FChildren)
    if (OleCheck(&IProcessFlow::UpdateFlowState, Child)) Changed = true;
  bool AllUpToDate = true, AnyMissing = false;
  for (const auto& Child : FChildren) {
    // A stage that feeds a runnable sibling is left out, because the sibling's own state already
    // takes it into account.
    if (IsDependencyOfRunnableChild(Child.Get())) continue;
    const TProcessFlowState S = FlowStateOf(Child.Get());
    // A child with state None has no say in the result.
    if (S != eFlowState_UpToDate && S != eFlowState_None) AllUpToDate = false;
    if (S == eFlowState_Missing) AnyMissing = true;
  }
  TProcessFlowState State;
  // Children that are all up to date are not enough when the category's own or inherited
  // dependencies are not; with no child missing it is then out of date.
  if (AllUpToDate && NodeDependenciesUpToDate()) State = eFlowState_UpToDate;
  else State = AnyMissing ? eFlowState_Missing : eFlowState_OutOfDate;
  // SetFlowState stands on the left so that it is always called; the other way round, a changed
  // child would keep the new state from being stored.
  return SetFlowState(State) || Changed;
}

bool TProcessFlowCategory::NodeIsRunning() {
  // A child can run without the category's own DoRun, for example as a dependency of another
  // stage, so the children are asked as well.
  if (Running()) return true;
  for (const auto& Child : FChildren)
    if (OleCheck(&IProcessFlow::IsRunning, Child)) return true;
  return false;
}

void TProcessFlowCategory::NodeProjectChanged(const AnsiString& Path) {
  // The category keeps the path itself and then passes it down, level by level through nested
  // categories.
  TAbstractProcessFlow::NodeProjectChanged(Path);
  const WideString P = Utf8ToWide(Path);
  for (const auto& Child : FChildren) OleCheck(Child->ProjectChanged(P));
}

void TProcessFlowCategory::NodeSetBasePath(const AnsiString& Path) {
  TAbstractProcessFlow::NodeSetBasePath(Path);
  const WideString P = Utf8ToWide(Path);
  for (const auto& Child : FChildren) OleCheck(Child->SetBasePath(P));
}

// The output is complete only when each child has its own; an empty category counts as complete.
bool TProcessFlowCategory::NodeOutputExists() {
  for (const auto& Child : FChildren)
    if (!OleCheck(&IProcessFlow_Internal::OutputExists, FlowInternal(Child.Get()))) return false;
  return true;
}

TDateTime TProcessFlowCategory::NodeOutputDate() {
  // An empty category passes on the date of what it depends on, so a stage behind it still notices
  // newer input.
  if (FChildren.empty()) return NodeDependenciesDate();
  TDateTime Result = 0;
  for (const auto& Child : FChildren)
    Result = LaterDate(Result, OleCheck(&IProcessFlow_Internal::OutputDate, FlowInternal(Child.Get())));
  return Result;
}

}  // namespace qw
