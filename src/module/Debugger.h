// The general debugger object model: TDebugger keeps breakpoints and watches and tells its
// monitors about changes; TBreakpoint and TWatch do their own bookkeeping and report to the
// debugger that holds them. The run controls are empty here, for a debugger that derives from
// TDebugger to fill. Scripts also reach the debugger of the host's embedded-software editor.
//
// Lifetimes: a debugger holds its breakpoints and watches; they refer back to it without keeping
// it alive, through a link the debugger cuts when it goes, so a breakpoint or watch that a script
// keeps after its debugger is gone stores its changes and tells nobody. An object that is still
// referenced, or a watch wrapper that its debugger's list owns, refuses to be freed directly.
#pragma once

#include <memory>
#include <vector>

#include "base/Com.h"
#include "module/RT_Debugger.idl.h"

namespace qw {

class TStringList;

namespace RT_Debugger {

class TDebugger;

/// The weak link from a breakpoint or watch to its debugger.
struct TDebuggerLink {
  IDebugger* Debugger = nullptr;
};
using TDebuggerLinkRef = std::shared_ptr<TDebuggerLink>;

/// The link to AManager: a TDebugger's own, which it cuts when it goes; for another debugger a
/// plain uncounted reference.
TDebuggerLinkRef LinkTo(IDebugger* AManager);

class TBreakpoint : public TInterfacedObject, public IBreakpoint {
  QW_CLASS(TBreakpoint, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IBreakpoint)
public:
  TBreakpoint(const WideString& aFileName, Integer aLine, IDebugger* aManager);
  TBreakpoint(const WideString& aFileName, Integer aLine, TDebuggerLinkRef aManager);

  HRESULT GetLine(Integer* Result) override;
  HRESULT GetFileName(WideString* Result) override;
  HRESULT GetEnabled(Boolean* Result) override;
  HRESULT GetValid(Boolean* Result) override;
  HRESULT SetEnabled(Boolean anEnabled) override;
  HRESULT SetValid(Boolean aValid) override;
  HRESULT SetFileName(const WideString& aFileName) override;
  HRESULT SetLine(Integer aLine) override;
  HRESULT SetFocus() override;

  /// The debugger it reports to; nil once that debugger is gone.
  IDebugger* Manager() const { return FManager->Debugger; }
  /// Refuses (EInvalidPointer) while interface references are out.
  void BeforeDestruction() override;

private:
  bool FEnabled = true;
  bool FValid = true;
  WideString FFileName;
  Integer FLine;
  TDebuggerLinkRef FManager;
};

class TWatch : public TInterfacedObject, public IWatch {
  QW_CLASS(TWatch, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IWatch)
public:
  TWatch(const WideString& anExpression, IDebugger* aManager);
  TWatch(const WideString& anExpression, TDebuggerLinkRef aManager);

  HRESULT GetValue(WideString* Result) override;
  HRESULT GetExpression(WideString* Result) override;
  HRESULT GetType(WideString* Result) override;
  HRESULT GetEnable(Boolean* Result) override;
  HRESULT GetValid(Boolean* Result) override;
  HRESULT GetFullPath(WideString* Result) override;
  HRESULT GetLineNumber(Integer* Result) override;
  HRESULT SetValue(const WideString& aValue) override;
  HRESULT SetExpression(const WideString& anExpression) override;
  HRESULT SetType(const WideString& aType) override;
  HRESULT SetEnable(Boolean aEnabled) override;
  HRESULT SetFullPath(const WideString& aFullPath) override;
  HRESULT SetLineNumber(Integer aLineNumber) override;
  /// Tells the watch's monitors, first to last (as many as there were at the start).
  HRESULT UpdateValue() override;
  HRESULT UpdateState() override;
  /// The monitor lists hold plain references: a monitor detaches itself before it goes.
  HRESULT AttachMonitor(IWatchMonitor* aMonitor) override;
  HRESULT DetachMonitor(IWatchMonitor* aMonitor) override;

  IDebugger* Manager() const { return FManager->Debugger; }
  void BeforeDestruction() override;

private:
  HRESULT TellMonitors(HRESULT (IWatchMonitor::*Notify)(IWatch*));

  WideString FExpression, FValue, FWType;
  TDebuggerLinkRef FManager;
  std::vector<IWatchMonitor*> FMonitors;
  bool FEnable = true;
  bool FValid = true;
  WideString FFullPath;
  Integer FLineNumber = 0;
};

/// The object stored with each entry of a debugger's watch list.
class TWatchWrapper : public TObject {
  QW_CLASS(TWatchWrapper, TObject)
public:
  explicit TWatchWrapper(IWatch* AWatch) : Watch(AWatch) {}
  ComPtr<IWatch> Watch;
  /// Refuses (EInvalidPointer) while a debugger's list owns the wrapper.
  void BeforeDestruction() override;

private:
  friend class TDebugger;
  bool FListed = false;
};

class TDebugger : public TInterfacedObject, public IDebugger {
  QW_CLASS(TDebugger, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IDebugger)
public:
  TDebugger();
  ~TDebugger() override;

  // Where a derived debugger makes breakpoints and watches of its own classes.
  virtual ComPtr<TBreakpoint> CreateBreakpoint(const WideString& aFileName, Integer aLine);
  virtual ComPtr<TWatch> CreateWatchExt(const WideString& aExpression, const WideString& aFullPath,
                                        Integer aLineNumber);
  virtual ComPtr<TWatch> CreateWatch(const WideString& aExpression);

  // The run controls: empty here.
  HRESULT State(TDebuggerState* Result) override;
  HRESULT Previous_State(TDebuggerState* Result) override;
  HRESULT CurrentSourceFullPath(WideString* Result) override;
  HRESULT Configure() override;
  HRESULT View_AttachStatusMonitor(IDebugStatusMonitor* aMonitor) override;
  HRESULT View_DetachStatusMonitor(IDebugStatusMonitor* aMonitor) override;
  HRESULT View_AttachBreakpointMonitor(IBreakpointMonitor* aMonitor) override;
  HRESULT View_DetachBreakpointMonitor(IBreakpointMonitor* aMonitor) override;
  HRESULT View_AttachWatchMonitor(IWatchMonitor* aMonitor) override;
  HRESULT View_DetachWatchMonitor(IWatchMonitor* aMonitor) override;
  HRESULT Session_Begin() override;
  HRESULT Session_End() override;
  HRESULT Execution_Run() override;
  HRESULT Execution_RunTo(const WideString& AFile, Integer aLine) override;
  HRESULT Execution_StepInto() override;
  HRESULT Execution_StepOver() override;
  HRESULT Execution_Break() override;
  HRESULT Execution_Reset() override;
  /// False here; the arguments stay as they were.
  HRESULT Execution_GetExectionPoint(WideString& aFileName, Integer& aLine, Boolean* Result) override;
  HRESULT Execution_ShowExecutionPoint() override;

  // Breakpoints: a place is a file name (case ignored) and a line.
  HRESULT BreakPoint_Add(const WideString& aFileName, Integer aLine, IBreakpoint** Result) override;
  HRESULT BreakPoint_Remove(const WideString& aFileName, Integer aLine) override;
  HRESULT BreakPoint_Find(const WideString& aFileName, Integer aLine, IBreakpoint** Result) override;
  HRESULT BreakPoint_Moved(IBreakpoint* aBreakpoint, const WideString& aOldFileName, Integer aOldLine) override;
  HRESULT Breakpoint_EnabledChanged(IBreakpoint* aBreakpoint) override;
  HRESULT Breakpoint_ValidChanged(IBreakpoint* aBreakpoint) override;
  HRESULT Breakpoint_Focused(IBreakpoint* aBreakpoint) override;
  HRESULT Breakpoint_Changed(IBreakpoint* aBreakpoint) override;
  HRESULT BreakPoint_Count(Integer* Result) override;
  HRESULT BreakPoint_At(Integer anIndex, IBreakpoint** Result) override;
  HRESULT BreakPoint_CountForFile(const WideString& aFileName, Integer* Result) override;
  HRESULT BreakPoint_AtForFile(const WideString& aFileName, Integer anIndex, IBreakpoint** Result) override;

  // Code points: none here.
  HRESULT CodePoint_IsCodePoint(const WideString& aFileName, Integer aLine, Boolean* Result) override;
  HRESULT CodePoint_Count(const WideString& aFileName, Integer* Result) override;
  HRESULT CodePoint_At(const WideString& aFileName, Integer anIndex, Integer* Result) override;

  // Watches, keyed by expression (case ignored).
  HRESULT Watch_Add_BeginUpdate() override;
  HRESULT Watch_Add_EndUpdate() override;
  HRESULT Watch_Add_Ext(const WideString& aExpression, const WideString& aFullPath, Integer aLineNumber,
                        IWatch** Result) override;
  HRESULT Watch_Add(const WideString& aExpression, IWatch** Result) override;
  HRESULT Watch_Remove(const WideString& aExpression) override;
  HRESULT Watch_Find(const WideString& aExpression, IWatch** Result) override;
  HRESULT Watch_Count(Integer* Result) override;
  HRESULT Watch_At(Integer anIndex, IWatch** Result) override;
  HRESULT Watch_UpdateAllValues() override;
  HRESULT Watch_ClearAll() override;

  /// Set by every change of the breakpoints that all monitors were told of; never reset here.
  bool BreakpointsChanged() const { return FBreakpointsChanged; }
  bool WatchListSorted() const { return FWatchListSorted; }
  /// The link its breakpoints and watches hold.
  const TDebuggerLinkRef& Link() const { return FLink; }
  void BeforeDestruction() override;

private:
  IBreakpoint* FindBreakpoint(const WideString& aFileName, Integer aLine) const;
  ComPtr<IWatch> AddWatch(const WideString& aExpression, const std::function<ComPtr<TWatch>()>& Create);
  void FreeWrapper(Integer Index);
  /// Calls Notify on every breakpoint monitor in list order; a failure ends the round.
  template <class F>
  void TellBreakpointMonitors(F Notify);

  std::vector<IDebugStatusMonitor*> FStatusMonitors;
  std::vector<IBreakpointMonitor*> FBreakpointMonitors;
  std::vector<IWatchMonitor*> FWatchMonitors;
  std::vector<ComPtr<IBreakpoint>> FBreakpoints;
  std::unique_ptr<TStringList> FWatches;
  bool FBreakpointsChanged = false;
  bool FWatchListSorted = true;
  TDebuggerLinkRef FLink;
};

}  // namespace RT_Debugger

/// The debugger of the host's embedded-software editor: the server module "ZodiRadeziva" when it
/// answers IDebuggable; nil otherwise. A failure of the host's call raises.
ComPtr<RT_Debugger::IDebugger> GetEmbeddedDebugger();
/// GetEmbeddedDebugger's console; nil without a debugger or when it has none.
ComPtr<RT_Debugger::IEmbeddedDebugConsole> GetEmbeddedDebugConsole();

}  // namespace qw
