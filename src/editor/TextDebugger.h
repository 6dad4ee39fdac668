// The debugger a text document can follow, as the document sees it: its state, its breakpoints,
// code points and execution point, and the two monitors through which it tells the document what
// changed. The module's debugger object model answers these through an adapter of its own; lines
// are one-based here, as the document's breakpoint marks are.
#pragma once

#include "base/Com.h"

namespace qw {

/// The states of a followed debugger.
enum TTextDebuggerState : Byte { tdsDisabled, tdsReady, tdsExecuting, tdsFinished, tdsBusy };

/// A breakpoint of the followed debugger.
struct ITextBreakpoint : IInterface {
  static constexpr GUID IID{"{604C435D-2110-4A39-905E-7B4D3FBDB471}"};
  virtual Integer GetLine() = 0;
  virtual AnsiString GetFileName() = 0;
  virtual bool GetEnabled() = 0;
  virtual bool GetValid() = 0;
  virtual void SetLine(Integer Line) = 0;
};

/// Told when the debugger's state changed.
struct ITextDebugStatusMonitor : IInterface {
  static constexpr GUID IID{"{22169926-FEF5-4252-8927-C90D72074041}"};
  virtual HRESULT StateChanged() = 0;
};

/// Told about every change of the debugger's breakpoints.
struct ITextBreakpointMonitor : IInterface {
  static constexpr GUID IID{"{D02B0059-F017-44E3-9168-B96CC6AB68BC}"};
  virtual HRESULT Added(ITextBreakpoint* Breakpoint) = 0;
  virtual HRESULT Remove(ITextBreakpoint* Breakpoint) = 0;
  virtual HRESULT Moved(ITextBreakpoint* Breakpoint, const AnsiString& OldFileName, Integer OldLine) = 0;
  virtual HRESULT EnabledChanged(ITextBreakpoint* Breakpoint) = 0;
  virtual HRESULT ValidChanged(ITextBreakpoint* Breakpoint) = 0;
  virtual HRESULT Focused(ITextBreakpoint* Breakpoint) = 0;
  virtual HRESULT Changed(ITextBreakpoint* Breakpoint) = 0;
};

/// The debugger. A failure raises in the caller. Monitors are held without references: whoever
/// attaches one detaches it before it goes.
struct ITextDebugger : IInterface {
  static constexpr GUID IID{"{7208168D-2031-40A8-B52E-489D805DE03A}"};
  virtual TTextDebuggerState State() = 0;
  virtual AnsiString CurrentSourceFullPath() = 0;
  /// The file and line where execution stands; the answer says whether there is one.
  virtual bool Execution_GetExectionPoint(AnsiString& FileName, Integer& Line) = 0;
  virtual ComPtr<ITextBreakpoint> BreakPoint_Add(const AnsiString& FileName, Integer Line) = 0;
  virtual void BreakPoint_Remove(const AnsiString& FileName, Integer Line) = 0;
  virtual ComPtr<ITextBreakpoint> BreakPoint_Find(const AnsiString& FileName, Integer Line) = 0;
  virtual Integer BreakPoint_CountForFile(const AnsiString& FileName) = 0;
  /// Nil when the file has not that many.
  virtual ComPtr<ITextBreakpoint> BreakPoint_AtForFile(const AnsiString& FileName, Integer Index) = 0;
  virtual Integer CodePoint_Count(const AnsiString& FileName) = 0;
  /// A line on which execution can stop.
  virtual Integer CodePoint_At(const AnsiString& FileName, Integer Index) = 0;
  virtual void View_AttachStatusMonitor(ITextDebugStatusMonitor* Monitor) = 0;
  virtual void View_DetachStatusMonitor(ITextDebugStatusMonitor* Monitor) = 0;
  virtual void View_AttachBreakpointMonitor(ITextBreakpointMonitor* Monitor) = 0;
  virtual void View_DetachBreakpointMonitor(ITextBreakpointMonitor* Monitor) = 0;
};

}  // namespace qw
