// Process flows: trees of build steps (categories holding ordered child stages) that turn an FPGA
// or CPLD design into a programming file. Nodes depend on other nodes whose outputs they consume;
// a run brings the dependencies up to date first, and a node's state compares the dates of its
// output and its inputs. The host and scripts reach every node through IProcessFlow; nodes drive
// each other through IProcessFlow_Internal.
//
// Every node writes what it reports to the workspace output and posts it to the message panel as
// a parameter string whose values are encoded, so tool output cannot add keys of its own.
// Dependency cycles (also through a stage inheriting its category's dependencies) are refused
// where they would be made, with an EProcessFlowError naming the cycle.
#pragma once

#include <string_view>
#include <vector>

#include "base/Com.h"
#include "base/Exceptions.h"
#include "softdevices/RT_SoftDevices.idl.h"

namespace qw {

namespace RT_Workspace {
struct IProject;
}

using RT_SoftDevices::IProcessFlow;
using RT_SoftDevices::IProcessFlowRunner;
using RT_SoftDevices::TFlowRunResult;
using RT_SoftDevices::TProcessFlowState;

QW_EXCEPTION(EProcessFlowError, Exception)

/// The calls between the nodes of a flow.
struct IProcessFlow_Internal : IProcessFlow {
  static constexpr GUID IID{"{7D4A3E67-0954-44CC-9A20-6F21E44E4047}"};
  virtual HRESULT InternalRun(LongBool ForceSelf, LongBool WholeStage, LongBool ForceAll, IProcessFlowRunner* Runner,
                              TFlowRunResult* Result) = 0;
  virtual HRESULT BeginRun() = 0;
  virtual HRESULT EndRun() = 0;
  virtual HRESULT ResetRunState() = 0;
  virtual HRESULT FinishRunState() = 0;
  virtual HRESULT SetLastRunResult(TFlowRunResult Value) = 0;
  virtual HRESULT OutputExists(LongBool* Result) = 0;
  virtual HRESULT OutputDate(TDateTime* Result) = 0;
  virtual HRESULT RunDependencies(LongBool Force, IProcessFlowRunner* Runner, TFlowRunResult* Result) = 0;
  virtual HRESULT DependenciesExist(LongBool* Result) = 0;
  virtual HRESULT DependenciesDate(TDateTime* Result) = 0;
  virtual HRESULT DependenciesUpToDate(LongBool* Result) = 0;
};

/// The message classes and image indexes of flow messages.
inline constexpr const char* cFlowMessageClass_Error = "ProcessFlowError";
inline constexpr const char* cFlowMessageClass_Warning = "ProcessFlowWarning";
inline constexpr const char* cFlowMessageClass_Info = "ProcessFlowInfo";
inline constexpr const char* cFlowMessageClass_Progress = "ProcessFlowProgress";

/// The base of every node.
class TAbstractProcessFlow : public TInterfacedObject, public IProcessFlow_Internal {
  QW_CLASS(TAbstractProcessFlow, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IProcessFlow, IProcessFlow_Internal)
public:
  TAbstractProcessFlow(std::string_view AName, std::string_view ACaption, std::string_view ADescription);
  ~TAbstractProcessFlow() override;

  // IProcessFlow
  HRESULT StageName(WideString* Result) override;
  HRESULT StageCaption(WideString* Result) override;
  HRESULT StageDescription(WideString* Result) override;
  HRESULT InputDescription(WideString* Result) override;
  HRESULT OutputDescription(WideString* Result) override;
  HRESULT CanRun(LongBool* Result) override;
  HRESULT IsCategory(LongBool* Result) override;
  HRESULT Run(IProcessFlowRunner* ARunner, TFlowRunResult* Result) override;
  HRESULT RunIfOutOfDate(IProcessFlowRunner* ARunner, TFlowRunResult* Result) override;
  HRESULT RunAll(IProcessFlowRunner* ARunner, TFlowRunResult* Result) override;
  HRESULT RunWholeStage(IProcessFlowRunner* ARunner, TFlowRunResult* Result) override;
  HRESULT Stop() override;
  HRESULT UpdateFlowState(LongBool* Result) override;
  HRESULT FlowState(TProcessFlowState* Result) override;
  HRESULT IsRunning(LongBool* Result) override;
  HRESULT RunningStage(IProcessFlow** Result) override;
  HRESULT LastRunResult(TFlowRunResult* Result) override;
  HRESULT ClearLastRunResult() override;
  HRESULT ProjectChanged(const WideString& AProjectPath) override;
  HRESULT SetBasePath(const WideString& aPath) override;
  HRESULT GetBasePath(WideString* Result) override;
  HRESULT CanEditProperties(LongBool* Result) override;
  HRESULT EditProperties() override;
  HRESULT ReportCount(Integer* Result) override;
  HRESULT ReportPath(Integer AIndex, WideString* Result) override;
  HRESULT GetParentStage(IProcessFlow** Result) override;
  HRESULT SetParentStage(IProcessFlow* AStage) override;
  HRESULT GetChildStageCount(Integer* Result) override;
  HRESULT GetChildStage(Integer AIndex, IProcessFlow** Result) override;
  HRESULT ClearChildren() override;
  HRESULT AddChildStage(IProcessFlow* AStage) override;
  HRESULT GetDependenciesCount(Integer* Result) override;
  HRESULT GetDependency(Integer AIndex, IProcessFlow** Result) override;
  HRESULT ClearDependencies() override;
  HRESULT AddDependency(IProcessFlow* AStage) override;

  // IProcessFlow_Internal
  HRESULT InternalRun(LongBool ForceSelf, LongBool WholeStage, LongBool ForceAll, IProcessFlowRunner* Runner,
                      TFlowRunResult* Result) override;
  HRESULT BeginRun() override;
  HRESULT EndRun() override;
  HRESULT ResetRunState() override;
  HRESULT FinishRunState() override;
  HRESULT SetLastRunResult(TFlowRunResult Value) override;
  HRESULT OutputExists(LongBool* Result) override;
  HRESULT OutputDate(TDateTime* Result) override;
  HRESULT RunDependencies(LongBool Force, IProcessFlowRunner* Runner, TFlowRunResult* Result) override;
  HRESULT DependenciesExist(LongBool* Result) override;
  HRESULT DependenciesDate(TDateTime* Result) override;
  HRESULT DependenciesUpToDate(LongBool* Result) override;

  // The node's fields, for the stage classes.
  const AnsiString& Name() const { return FName; }
  const AnsiString& Caption() const { return FCaption; }
  const AnsiString& BasePath() const { return FBasePath; }
  const AnsiString& ProjectPath() const { return FProjectPath; }
  bool StopRequested() const { return FStopRequested; }
  bool Running() const { return FRunning; }
  TFlowRunResult LastResult() const { return FLastRunResult; }
  TProcessFlowState State() const { return FFlowState; }
  IProcessFlow* Parent() const { return FParentStage.Get(); }

  // Reporting. Each writes Text to the workspace output; a non-empty Text is also posted to the
  // message panel. Info and progress texts also go to pane 2 of the status bar.
  void ReportError(std::string_view Text, Byte ReplaceMode = 0, std::string_view CallBackProcess = {},
                   std::string_view CallBackParameters = {});
  void ReportWarning(std::string_view Text, Byte ReplaceMode = 0, std::string_view CallBackProcess = {},
                     std::string_view CallBackParameters = {});
  void ReportInfo(std::string_view Text, Byte ReplaceMode = 0, std::string_view CallBackProcess = {},
                  std::string_view CallBackParameters = {});
  void ReportProgress(std::string_view Text, Byte ReplaceMode = 0, std::string_view CallBackProcess = {},
                      std::string_view CallBackParameters = {});
  /// Appends a line to the workspace output ("---" for an empty text); nothing without one.
  static void AddOutputLine(std::string_view Text);
  /// Appends the text unchanged, also when it is empty.
  static void AddRawOutputLine(std::string_view Text);
  static void AddSeparatorLine();
  /// Posts one message. Replace mode 1 replaces the last message if it is of the same class,
  /// mode 2 the last message of the class.
  void AddFlowMessage(std::string_view Text, std::string_view MessageClass, Integer ImageIndex, Byte ReplaceMode,
                      std::string_view CallBackProcess, std::string_view CallBackParameters);
  /// The parameter string AddFlowMessage posts.
  AnsiString FlowMessageParameters(std::string_view Text, std::string_view MessageClass, Integer ImageIndex,
                                   Byte ReplaceMode, std::string_view CallBackProcess);

protected:
  /// The node's run body.
  virtual TFlowRunResult DoRun(IProcessFlowRunner* Runner, bool ForceAll, bool WholeStage, bool ForceSelf) = 0;
  virtual AnsiString NodeInputDescription() = 0;
  virtual AnsiString NodeOutputDescription() = 0;
  virtual bool NodeCanRun() = 0;
  virtual bool NodeIsCategory() = 0;
  virtual void NodeStop();
  virtual bool NodeUpdateFlowState();
  virtual bool NodeIsRunning() { return FRunning; }
  virtual void NodeProjectChanged(const AnsiString& Path);
  virtual void NodeSetBasePath(const AnsiString& Path);
  virtual bool NodeCanEditProperties() { return false; }
  virtual void NodeEditProperties() {}
  virtual Integer NodeReportCount() { return 0; }
  virtual AnsiString NodeReportPath(Integer) { return {}; }
  virtual Integer NodeChildCount() { return 0; }
  virtual ComPtr<IProcessFlow> NodeChild(Integer) { return nullptr; }
  virtual void NodeClearChildren() {}
  virtual void NodeAddChild(IProcessFlow*) {}
  virtual bool NodeOutputExists() = 0;
  virtual TDateTime NodeOutputDate() = 0;
  virtual bool NodeDependenciesExist();
  virtual TDateTime NodeDependenciesDate();
  virtual bool NodeDependenciesUpToDate();

  /// Sets the state and answers whether it changed.
  bool SetFlowState(TProcessFlowState Value);
  TFlowRunResult RunDependenciesOf(bool Force, IProcessFlowRunner* Runner);
  /// The normal state of a node: missing without output, out of date when its inputs are.
  TProcessFlowState ComputeStageState();

private:
  AnsiString FName;
  AnsiString FCaption;
  AnsiString FDescription;
  AnsiString FBasePath;
  ComPtr<IProcessFlow> FParentStage;
  std::vector<ComPtr<IProcessFlow>> FDependencies;
  bool FRunning = false;
  bool FStopRequested = false;
  TFlowRunResult FLastRunResult;
  TProcessFlowState FFlowState;
  AnsiString FProjectPath;

  TFlowRunResult EntryRun(IProcessFlowRunner* Runner, bool ForceSelf, bool WholeStage, bool ForceAll);
  void Report(std::string_view Text, const char* MessageClass, Integer ImageIndex, bool StatusBar, Byte ReplaceMode,
              std::string_view CallBackProcess, std::string_view CallBackParameters);
};

/// A node that holds child nodes, kept so that every child comes after the children it depends
/// on; children without such an order between them keep the order they were added in.
class TProcessFlowCategory : public TAbstractProcessFlow {
  QW_CLASS(TProcessFlowCategory, TAbstractProcessFlow)
public:
  TProcessFlowCategory(std::string_view AName, std::string_view ACaption, std::string_view ADescription,
                       std::string_view AInputDescription, std::string_view AOutputDescription);
  ~TProcessFlowCategory() override;

  /// Whether some child that can run lists Child among its own dependencies.
  bool IsDependencyOfRunnableChild(IProcessFlow* Child);

protected:
  TFlowRunResult DoRun(IProcessFlowRunner* Runner, bool ForceAll, bool WholeStage, bool ForceSelf) override;
  AnsiString NodeInputDescription() override { return FInputDescription; }
  AnsiString NodeOutputDescription() override { return FOutputDescription; }
  bool NodeCanRun() override { return !FChildren.empty(); }
  bool NodeIsCategory() override { return true; }
  void NodeStop() override;
  bool NodeUpdateFlowState() override;
  bool NodeIsRunning() override;
  void NodeProjectChanged(const AnsiString& Path) override;
  void NodeSetBasePath(const AnsiString& Path) override;
  Integer NodeChildCount() override { return Integer(FChildren.size()); }
  ComPtr<IProcessFlow> NodeChild(Integer Index) override;
  void NodeClearChildren() override;
  void NodeAddChild(IProcessFlow* Stage) override;
  bool NodeOutputExists() override;
  TDateTime NodeOutputDate() override;

private:
  std::vector<ComPtr<IProcessFlow>> FChildren;
  AnsiString FInputDescription;
  AnsiString FOutputDescription;
};

/// A node that does one job.
class TProcessFlowStage : public TAbstractProcessFlow {
  QW_CLASS(TProcessFlowStage, TAbstractProcessFlow)
public:
  using TAbstractProcessFlow::TAbstractProcessFlow;

protected:
  /// The stage's job.
  virtual TFlowRunResult Execute(IProcessFlowRunner* Runner) = 0;
  TFlowRunResult DoRun(IProcessFlowRunner* Runner, bool, bool, bool) override { return Execute(Runner); }
  bool NodeCanRun() override { return true; }
  bool NodeIsCategory() override { return false; }
};

/// Makes each stage depend on the one before it and adds them all to the category.
void ChainStages(TProcessFlowCategory& Category, const std::vector<ComPtr<IProcessFlow>>& Stages);

/// The interface's answers on the caller's side (a failure raises).
AnsiString FlowStageName(IProcessFlow* Flow);
TFlowRunResult FlowLastRunResult(IProcessFlow* Flow);
TProcessFlowState FlowStateOf(IProcessFlow* Flow);
/// The node's IProcessFlow_Internal; raises EIntfCastError for a node that lacks it.
ComPtr<IProcessFlow_Internal> FlowInternal(IProcessFlow* Flow);

/// Whether X depends on Y, directly or through its dependencies.
bool DependsOn(IProcessFlow* X, IProcessFlow* Y);
/// 1 when A depends on B, -1 when B depends on A, else 0.
Integer CompareStagesByDependency(IProcessFlow* A, IProcessFlow* B);
/// The workspace's project of the flow's project path; nil without a workspace or project.
ComPtr<RT_Workspace::IProject> GetFlowProject(TAbstractProcessFlow* Flow);
/// The file's modification time; 0 when it does not exist.
TDateTime GetFileDateTime(std::string_view FileName);

}  // namespace qw
