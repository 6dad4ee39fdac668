// The host's scripting system: its breakpoint list, watch list, script-file service and the
// debugger object through which the module runs, pauses, steps, stops and evaluates scripts.
// Scripts run in the host's own copy of the engine (a scripter per run, the units it uses each
// with a scripter of their own, all sharing one engine debugger). A run starts from the host's
// main loop; a pause is a loop of host turns nested inside the run, so windows and the module's
// commands stay alive while the script waits. The module finds the scripting system through the
// library libScriptingSystem.so, which the host loads and hands this object.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Forward.h"
#include "server/RT_ScriptingSystem.fakes.h"

namespace qw {
class TComponent;
class TDelphiRunner;
}

namespace qwhost {

class THost;
class THostScripter;

/// One breakpoint of the list; lines are zero-based editor lines.
struct TBreakPointPlace {
  qw::WideString FileName;
  qw::Integer Line = 0;
};

class THostScriptingSystem : public qw::RT_ClientServerInterface::TFakeIScriptingSystem {
public:
  /// The debugger's states as the module reads them.
  enum TState : qw::Byte { dsIdle = 0, dsPrepared = 1, dsRunning = 2, dsPaused = 3 };
  /// What the user asked for while the script was paused, or at the start of a run.
  enum class TAction { None, Run, StepInto, StepOver, Stop };

  explicit THostScriptingSystem(THost& Host);
  ~THostScriptingSystem();
  /// The host's copy of the engine, counted: the first user starts it (a scripting system at its
  /// first run), the last one stops it.
  static void StartEngine();
  static void StopEngine();

  qw::HRESULT PrepareScript(const qw::WideString& AFileName) override;
  qw::HRESULT GetProjectStartupProc(const qw::WideString& AProjectFullPath, qw::WideString* Result) override;
  qw::HRESULT StoreProjectStartupProc(const qw::WideString& AProjectFullPath, const qw::WideString& AProcName) override;
  qw::HRESULT GetBreakPointList(qw::RT_ClientServerInterface::IScriptBreakPointList** Result) override;
  qw::HRESULT GetWatchList(qw::RT_ClientServerInterface::IScriptWatchList** Result) override;
  qw::HRESULT GetScriptFileService(qw::RT_ClientServerInterface::IScriptFileService** Result) override;
  qw::HRESULT GetDebugger(qw::RT_ClientServerInterface::IScriptDebugger** Result) override;
  qw::HRESULT GetFormDesignerOptions(qw::RT_ClientServerInterface::IFormDesignerOptions** Result) override;

  /// The form designer's settings: an 8-pixel grid, shown and snapped to, captions and hints on.
  qw::RT_ClientServerInterface::TFakeIFormDesignerOptions FormDesignerOptions;

  /// Ctrl+Break: a running script pauses at its next line.
  void Pause();
  /// Starts the run that was asked for, if any; called from each turn of the host's main loop.
  /// Answers whether a run took place.
  bool RunPending();
  /// One turn of the host's loop while a script is paused (Wait: it may wait for input), and every
  /// 65536 instructions while one runs (a Python or Perl script: at each poll of its engine), so that
  /// windows and commands stay alive; false stops the script (the host is going away). By default
  /// the host's idle work.
  std::function<bool(bool Wait)> LoopTurn;
  /// Called once at every pause, after the module was shown the execution point.
  std::function<void()> OnPaused;
  /// Asks the user whether to run a script that was dropped on the host; by default a Yes/No
  /// question box.
  std::function<bool(const std::string& Question)> Confirm;

  TState State() const { return FState; }
  /// The file and zero-based line where the script is paused; empty when it is not.
  const TBreakPointPlace& ExecutionPoint() const { return FExecutionPoint; }
  /// The last run-time or compile error: its file, zero-based line and column and its text.
  struct TError {
    qw::WideString FileName;
    qw::Integer Line = -1, Column = -1;
    std::string Message;
  };
  const TError& LastError() const { return FLastError; }

  /// Publishes this scripting system through the library in the program's folder; false when
  /// the library is missing.
  bool Publish();

  // The engine's side, reached from the scripters of a run.
  bool IsBreakpoint(qw::TComponent* Script, qw::Integer Line);
  void Paused(qw::TComponent* Script);
  /// Moves the file's breakpoints that stand on lines without code (a blank line, a comment, a
  /// declaration), where a run never stops, to the next of Lines (ascending: the lines with code).
  void MoveBreakPointsToCode(const qw::WideString& File, const std::vector<qw::Integer>& Lines);
  void ReportError(const qw::WideString& FileName, qw::Integer Line, qw::Integer Column, const std::string& Message);
  /// A running script lets the host's loop turn (every 65536 instructions, or at its engine's poll).
  void KeepAlive();
  /// Evaluates Expression in the runner's current frame with breakpoints and steps off; answers
  /// the error's text, empty when Value holds the result.
  qw::AnsiString Evaluate(qw::TDelphiRunner& Runner, const qw::AnsiString& Expression, qw::Variant& Value);

  class TBreakPointList;
  class TWatchList;
  class TFileService;
  class TDebugger;
  class TEngineDebugger;
  class TOutput;

private:
  void Request(TAction Action);
  /// The run ends at its next instruction, and the modal loops of its forms with it.
  void Terminate();
  /// The host processes of dropped script text: "ScriptingSystem:RunScript" (ProjectName=...|
  /// ProcName=File>Procedure) and "ScriptingSystem:RunScriptText" (Text=statements). Each asks
  /// the user first, then runs like Run.
  void RunDropped(const std::string& Process, const std::string& Params);
  void Broadcast(qw::RT_ClientServerInterface::INotification* Notification);
  void EndRun();

  THost& FHost;
  std::unique_ptr<TBreakPointList> FBreakPoints;
  std::unique_ptr<TWatchList> FWatches;
  std::unique_ptr<TFileService> FFiles;
  std::unique_ptr<TDebugger> FDebugger;
  std::unique_ptr<TEngineDebugger> FEngine;
  std::unique_ptr<TOutput> FOutput;
  std::map<std::string, qw::WideString> FStartupProcs;
  TState FState = dsIdle;
  qw::WideString FFileName;
  /// A routine of the file to run instead of its main block; statements to run instead of a file.
  qw::AnsiString FProcName, FText;
  /// The action that starts the pending run, or that ends the current pause.
  TAction FAction = TAction::None;
  /// Run to cursor: the place where the run stops once.
  TBreakPointPlace FCursor;
  TBreakPointPlace FExecutionPoint;
  THostScripter* FPausedScript = nullptr;
  /// The top-level windows there were when the run began: the program's own, not the script's.
  std::vector<qw::HWND> FWindowsBeforeRun;
  /// The program's control that had the keyboard when the run began.
  qw::HWND FFocusBeforeRun = 0;
  TError FLastError;
  bool FEngineStarted = false;
  bool FInRun = false;
  void* FLibrary = nullptr;
  void (*FSetScriptingSystem)(qw::IInterface*) = nullptr;

  friend class TDebugger;
  friend class TEngineDebugger;
  friend class THostScripter;
};

}  // namespace qwhost
