/*
 * The tests build a small tree of logged stages in memory and check child order, refused cycles,
 * which stages run, the states derived from output dates, and the messages posted. TFlowTree links
 * the stages and gives them one shared log and clock, so a successful run appends a name and makes
 * that output the newest. Tests change a stage's Exists, Date, Answer or OnExecute directly and
 * then drive the tree through IProcessFlow. Where a check reads a state, UpdateFlowState is called
 * after such a change.
 */
#include "fpga/ProcessFlow.h"

#include <gtest/gtest.h>

#include <map>

#include "FlowTestKit.h"
#include "softdevices/RT_SoftDevices.fakes.h"
#include "runtime/Param.h"
#include "support/WorkspaceFixture.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// A category "Build" of the stages A, B, C (C depends on B, B on A), each added in the order the
// case names, plus a stage X outside the category that the category may depend on.
struct TFlowTree {
  // The stages keep references to Log and Clock, so both are declared before the stages and
  // outlive them.
  std::vector<std::string> Log;
  // Starts above every initial date, so the first stage to run gets date 11 and is newer than all
  // outputs that have not been rebuilt.
  TDateTime Clock = 10;
  ComPtr<TProcessFlowCategory> Build;
  std::map<std::string, ComPtr<TLoggedStage>> Stages;

  // Each letter of AddOrder names a stage to add. X is always created but becomes a child only if
  // a test adds it.
  explicit TFlowTree(std::string_view AddOrder = "ABC") {
    Build = ComPtr<TProcessFlowCategory>(new TProcessFlowCategory("Build", "&Build", "", "", ""));
    for (const char* N : {"A", "B", "C", "X"}) Stages[N] = ComPtr<TLoggedStage>(new TLoggedStage(N, Log, Clock));
    // Dependencies are set before the children are added, so AddChildStage has to find each
    // child's place from them.
    OleCheck(Stage("B")->AddDependency(Stage("A")));
    OleCheck(Stage("C")->AddDependency(Stage("B")));
    for (char N : AddOrder) OleCheck(Build->AddChildStage(Stage(std::string(1, N))));
    // Oldest first: everything up to date.
    Stages["A"]->Date = 1;
    Stages["B"]->Date = 2;
    Stages["C"]->Date = 3;
    Stages["X"]->Date = 0.5;
  }
  // The category lets go of its children while Stages still holds a reference to each of them.
  ~TFlowTree() { OleCheck(Build->ClearChildren()); }

  IProcessFlow* Stage(const std::string& Name) { return Stages[Name].Get(); }
  std::string Order() {
    std::string R;
    for (Integer I = 0, N = OleCheck(&IProcessFlow::GetChildStageCount, Build); I < N; ++I)
      R += FlowStageName(OleCheck(&IProcessFlow::GetChildStage, Build, I).Get());
    return R;
  }
  // Names are single letters, so the joined log reads as the run order, for example "ABC".
  std::string Ran() {
    std::string R;
    for (auto& S : Log) R += S;
    return R;
  }
};

TEST(ProcessFlowOrder, ChildrenFollowWhatTheyDependOnWhateverTheOrderAdded) {
  const std::map<std::string, std::string> Cases = {
      {"ABC", "ABC"}, {"CBA", "ABC"}, {"BCA", "ABC"}, {"CAB", "ABC"}, {"BAC", "ABC"},
  };
  for (auto& [Added, Expected] : Cases) {
    TFlowTree T(Added);
    EXPECT_EQ(T.Order(), Expected) << "added " << Added;
  }
  // Unrelated children keep the order they came in, even among related ones.
  TFlowTree T("CB");
  OleCheck(T.Build->AddChildStage(T.Stage("X")));
  OleCheck(T.Build->AddChildStage(T.Stage("A")));
  // A is added last but moves ahead of B, which depends on it. X has no relation to the others and
  // stays behind C and B, which were added before it.
  EXPECT_EQ(T.Order(), "ABCX");
}

TEST(ProcessFlowCycles, AreRefusedWhereTheyWouldBeMade) {
  struct Case {
    const char* Name;
    std::function<HRESULT(TFlowTree&)> Add;
    const char* Cycle;
  };
  // The expected path starts and ends at the same node. If A depended on C, the chain would be A
  // on C, C on B and B on A. For the category on its child, A would inherit the dependency on
  // itself, hence "A -> A".
  const Case Cases[] = {
      {"a stage on itself", [](TFlowTree& T) { return T.Stage("X")->AddDependency(T.Stage("X")); }, "X -> X"},
      {"two stages on each other", [](TFlowTree& T) { return T.Stage("A")->AddDependency(T.Stage("C")); },
       "A -> C -> B -> A"},
      {"a category on a child that inherits its dependencies",
       [](TFlowTree& T) { return T.Build->AddDependency(T.Stage("A")); }, "A -> A"},
      {"a stage on its own category", [](TFlowTree& T) { return T.Stage("A")->AddDependency(T.Build.Get()); },
       "Build -> A -> Build"},
  };
  for (const Case& C : Cases) {
    TFlowTree T;
    // Joins one dependency count per stage, in name order, and then the category's, so a refused
    // dependency that was kept on any of the five nodes changes the text.
    auto Before = [&] {
      std::string R;
      for (auto& [N, S] : T.Stages) R += std::to_string(OleCheck(&IProcessFlow::GetDependenciesCount, S));
      return R + std::to_string(OleCheck(&IProcessFlow::GetDependenciesCount, T.Build));
    };
    const std::string Counts = Before();
    const AnsiString Message = FailureOf(C.Add(T));
    EXPECT_NE(Message.find("Dependency cycle"), AnsiString::npos) << C.Name << ": " << Message;
    EXPECT_NE(Message.find(C.Cycle), AnsiString::npos) << C.Name << ": " << Message;
    EXPECT_EQ(Before(), Counts) << C.Name << ": the dependency is not kept";
    // The tree still runs.
    EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, T.Build, nullptr), eFlowRun_Success) << C.Name;
  }
  // A child whose dependency is its own category cannot be added either.
  TFlowTree T;
  ComPtr<TLoggedStage> Y(new TLoggedStage("Y", T.Log, T.Clock));
  // Depending on the category is allowed while Y stands outside it; joining the category is what
  // closes the cycle. The refused call must leave neither a child nor a parent link behind.
  OleCheck(Y->AddDependency(T.Build.Get()));
  EXPECT_NE(FailureOf(T.Build->AddChildStage(Y.Get())).find("Dependency cycle"), AnsiString::npos);
  EXPECT_EQ(T.Order(), "ABC");
  EXPECT_FALSE(OleCheck(&IProcessFlow::GetParentStage, Y));
}

TEST(ProcessFlowRun, RunsWhatEachEntryAndStateAsksFor) {
  enum TEntry { Run, RunIfOutOfDate, RunAll, RunWholeStage };
  struct Case {
    const char* Name;
    const char* Node;
    TEntry Entry;
    std::function<void(TFlowTree&)> Prepare;
    const char* Ran;
    TFlowRunResult Result;
  };
  // Captures only the name, so the returned function can be applied to the tree that is made later
  // for its case.
  auto Missing = [](const char* N) { return [N](TFlowTree& T) { T.Stages[N]->Exists = false; }; };
  // Run forces the node itself and takes dependencies only as needed, while RunAll forces those
  // too. With B's date at 0.1, older than A's 1, B runs and gets 11, which is newer than C's 3, so
  // C follows: "BC". In the last case A waits for X only through its category, and the missing X
  // runs first: "XA".
  const Case Cases[] = {
      {"up to date, run if out of date", "C", RunIfOutOfDate, nullptr, "", eFlowRun_Success},
      {"up to date, run", "C", Run, nullptr, "C", eFlowRun_Success},
      {"a missing first stage, run", "C", Run, Missing("A"), "ABC", eFlowRun_Success},
      {"a missing first stage, run if out of date", "B", RunIfOutOfDate, Missing("A"), "AB", eFlowRun_Success},
      {"an older middle output", "C", RunIfOutOfDate, [](TFlowTree& T) { T.Stages["B"]->Date = 0.1; }, "BC",
       eFlowRun_Success},
      {"run all reruns everything", "C", RunAll, nullptr, "ABC", eFlowRun_Success},
      {"category run forces its final stage only", "Build", Run, nullptr, "C", eFlowRun_Success},
      {"category run all", "Build", RunAll, nullptr, "ABC", eFlowRun_Success},
      {"category run whole stage runs every child", "Build", RunWholeStage, nullptr, "ABC", eFlowRun_Success},
      {"a failing dependency stops the run", "C", Run,
       [](TFlowTree& T) {
         T.Stages["A"]->Exists = false;
         T.Stages["A"]->Answer = eFlowRun_Failure;
       },
       "A", eFlowRun_Failure},
      {"a stage inherits its category's dependencies", "A", Run,
       [](TFlowTree& T) {
         OleCheck(T.Build->AddDependency(T.Stage("X")));
         T.Stages["X"]->Exists = false;
       },
       "XA", eFlowRun_Success},
  };
  for (const Case& C : Cases) {
    TFlowTree T;
    if (C.Prepare) C.Prepare(T);
    // Prepare changes outputs behind the flow's back, so states are refreshed before the run. X is
    // not a child of the category and needs its own call.
    OleCheck(&IProcessFlow::UpdateFlowState, T.Build);
    OleCheck(&IProcessFlow::UpdateFlowState, T.Stage("X"));
    IProcessFlow* Node = std::string(C.Node) == "Build" ? T.Build.Get() : T.Stage(C.Node);
    TFlowRunResult Result{};
    switch (C.Entry) {
      case Run: Result = OleCheck(&IProcessFlow::Run, Node, nullptr); break;
      case RunIfOutOfDate: Result = OleCheck(&IProcessFlow::RunIfOutOfDate, Node, nullptr); break;
      case RunAll: Result = OleCheck(&IProcessFlow::RunAll, Node, nullptr); break;
      case RunWholeStage: Result = OleCheck(&IProcessFlow::RunWholeStage, Node, nullptr); break;
    }
    EXPECT_EQ(T.Ran(), C.Ran) << C.Name;
    EXPECT_EQ(Result, C.Result) << C.Name;
    // Every ancestor shows the result of the node that ran last.
    EXPECT_EQ(FlowLastRunResult(T.Build.Get()), C.Result) << C.Name;
  }
}

TEST(ProcessFlowRun, AStageThatWaitsForAFailedDependencyShowsThatItDidNotRun) {
  TFlowTree T;
  T.Stages["A"]->Answer = eFlowRun_Failure;
  // A's output exists, but RunAll runs it regardless. Its failure becomes the category's result
  // and keeps B and C from starting.
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, T.Build, nullptr), eFlowRun_Failure);
  EXPECT_EQ(FlowLastRunResult(T.Stage("A")), eFlowRun_Failure);
  EXPECT_EQ(FlowLastRunResult(T.Stage("B")), eFlowRun_DidNotRun);
  EXPECT_EQ(FlowLastRunResult(T.Stage("C")), eFlowRun_DidNotRun);
}

TEST(ProcessFlowRun, StopEndsTheRunAndTheRunnerSeesItsBeginningAndEnd) {
  TFlowTree T;
  TFakeIProcessFlowRunner Runner;
  // The stop request comes from inside B's job. B is already in the log by then, and its Execute
  // sees the request right after OnExecute and answers Cancelled, so C does not start.
  T.Stages["B"]->OnExecute = [&] { OleCheck(T.Build->Stop()); };
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, T.Build, &Runner), eFlowRun_Cancelled);
  EXPECT_EQ(T.Ran(), "AB");
  EXPECT_EQ(FlowLastRunResult(T.Stage("C")), eFlowRun_DidNotRun);
  const auto Calls = Runner.FakeJournal().Texts();
  // The five calls are RunStarted, one FlowStageStarting each for Build, A and B, and RunEnded.
  ASSERT_EQ(Calls.size(), 5u);
  EXPECT_EQ(Calls.front(), "RunStarted()");
  EXPECT_EQ(Calls.back(), "RunEnded()");
  EXPECT_EQ(Runner.FakeJournal().Count("FlowStageStarting"), 3u) << "Build, A and B";

  // The next run clears the stop request.
  T.Stages["B"]->OnExecute = nullptr;
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, T.Build, &Runner), eFlowRun_Success);
}

TEST(ProcessFlowRun, AJobThatRaisesFailsTheEntryAndLeavesNothingMarkedRunning) {
  TFlowTree T;
  TFakeIProcessFlowRunner Runner;
  T.Stages["B"]->OnExecute = [] { throw EProcessFlowError("tool vanished"); };
  TFlowRunResult Result = eFlowRun_Success;
  // RunAll is called directly so that its status reaches FailureOf: the exception thrown in the
  // job arrives as a failed status that carries its message.
  EXPECT_EQ(FailureOf(T.Build->RunAll(&Runner, &Result)), "tool vanished");
  // The runner is told of the end even when a job raises, so each RunStarted has its RunEnded.
  EXPECT_EQ(Runner.FakeJournal().Last(), "RunEnded()");
  EXPECT_EQ(FlowLastRunResult(T.Stage("B")), eFlowRun_Failure);
  EXPECT_FALSE(OleCheck(&IProcessFlow::IsRunning, T.Build));
  EXPECT_FALSE(OleCheck(&IProcessFlow::RunningStage, T.Build));
}

TEST(ProcessFlowState, CategoriesSumUpTheirFinalStages) {
  TFlowTree T;
  // The answer tells whether any state changed. The first call is true because the states had not
  // been worked out yet.
  EXPECT_TRUE(OleCheck(&IProcessFlow::UpdateFlowState, T.Build));
  EXPECT_EQ(FlowStateOf(T.Build.Get()), eFlowState_UpToDate);
  EXPECT_FALSE(OleCheck(&IProcessFlow::UpdateFlowState, T.Build)) << "nothing changed";
  // B stays up to date, since 5 is also newer than A's 1. C, with date 3, becomes out of date, and
  // as the final stage it passes that on to the category.
  T.Stages["B"]->Date = 5;  // newer than C's output
  EXPECT_TRUE(OleCheck(&IProcessFlow::UpdateFlowState, T.Build));
  EXPECT_EQ(FlowStateOf(T.Stage("C")), eFlowState_OutOfDate);
  EXPECT_EQ(FlowStateOf(T.Build.Get()), eFlowState_OutOfDate);
  // A missing output outranks an old one: C is still older than B, yet the state is now Missing.
  T.Stages["C"]->Exists = false;
  OleCheck(&IProcessFlow::UpdateFlowState, T.Build);
  EXPECT_EQ(FlowStateOf(T.Build.Get()), eFlowState_Missing);

  // An empty category cannot run, has its output, and runs successfully.
  ComPtr<TProcessFlowCategory> Empty(new TProcessFlowCategory("E", "", "", "", ""));
  EXPECT_FALSE(OleCheck(&IProcessFlow::CanRun, Empty));
  EXPECT_TRUE(OleCheck(&IProcessFlow_Internal::OutputExists, Empty));
  EXPECT_EQ(OleCheck(&IProcessFlow::Run, Empty, nullptr), eFlowRun_Success);
}

TEST(ProcessFlowMessages, ToolTextCannotAddKeysAndEmptyTextsPostNothing) {
  TWorkspaceFixture W;
  TFlowTree T;
  TLoggedStage& Map = *T.Stages["A"];
  // The text contains the separators of the parameter string. Put in raw, it would add a second
  // Class and ImageIndex.
  const std::string Evil = "WARNING: a|Class=ProcessFlowError|ImageIndex=73 x=y";
  Map.ReportWarning(Evil, 0, "WorkspaceManager:View", "ShowInOutput=12");
  ASSERT_EQ(W.Messages.FakeJournal().Count("AddMessageParametric"), 1u);
  TParameterList Params;
  Params.SetState_FromString(
      Map.FlowMessageParameters(Evil, cFlowMessageClass_Warning, 72, 0, "WorkspaceManager:View"));
  // The count would rise if a "|" of the text had got through as a separator.
  ASSERT_EQ(Params.Count(), 6);
  AnsiString Value;
  Params.GetState_ParameterAsString("Class", Value);
  EXPECT_EQ(Value, "ProcessFlowWarning");
  Params.GetState_ParameterAsString("Text", Value);
  // The text travels encoded, so it equals the original only after decoding.
  EXPECT_EQ(DecodeParameterString(Value), Evil);
  Params.GetState_ParameterAsString("ImageIndex", Value);
  EXPECT_EQ(Value, "72");
  Params.GetState_ParameterAsString("Document", Value);
  // The document is the stage's input description, not something taken from the message.
  EXPECT_EQ(Value, "A.in");
  EXPECT_EQ(W.Workspace.FakeJournal().Count("DM_AddOutputLine"), 1u);

  // Replace modes add their key.
  EXPECT_NE(Map.FlowMessageParameters("x", "C", 1, 2, "").find("|ReplaceLastMessageOfSameClass=True"),
            AnsiString::npos);
  EXPECT_NE(Map.FlowMessageParameters("x", "C", 1, 1, "").find("|ReplaceLastMessageIfSameClass=True"),
            AnsiString::npos);

  // An empty error still writes a '---' line to the output, but the message count stays at 1.
  Map.ReportError("");
  EXPECT_EQ(W.Workspace.FakeJournal().Last(), "DM_AddOutputLine('---', False)");
  EXPECT_EQ(W.Messages.FakeJournal().Count("AddMessageParametric"), 1u);
}

}  // namespace
}  // namespace qw
