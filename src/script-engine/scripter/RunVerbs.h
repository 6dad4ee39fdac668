// The run verbs the engine offers the form designer: "Run.Run" runs the active script project in
// the external runner program, "Run.InternalRun" runs it in this process through the scripter,
// "Run.ProgramReset" stops either. An external run's watching thread shows each script error
// the runner reports through a named event and a named shared-memory block, both private to the
// user and to this host instance. The block holds a queue, so reports that come faster than the
// host shows them wait their turn; each slot's length is checked, and errors are shown on the
// main thread (through the synchronize queue). A runner that ends with a failure status it did
// not report, or that dies, is shown as a failed run with that status.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "script-engine/core/Hub.h"
#include "script-engine/core/EngineBase.h"

namespace qw {

/// The names of the objects the runner program reports errors through.
inline constexpr std::string_view cRunnerErrorEventName = "EXRUNSCRIPTERROREVENT";
inline constexpr std::string_view cRunnerErrorBlockName = "EXRUNSCRIPTERRORFILE";
/// The runner program, beside the host's program.
inline constexpr std::string_view cRunnerProgramName = "dcrunner";

/// Broadcast with the address of a TScriptErrorInfo as WParam and 0 as LParam when a script
/// error is reported (1 once a "continue" was answered).
inline constexpr Cardinal DCM_ScriptError = 2061;

/// One unit of a script project.
struct TProjectUnit {
  AnsiString UnitName;
  AnsiString FileName;
  AnsiString FilerID;
};

/// A running program of a project: an external runner process or an internal run.
class TScriptRunHandle {
public:
  virtual ~TScriptRunHandle() = default;
  virtual bool IsActive() = 0;
  /// Ends the run when it is active.
  virtual void Stop() = 0;
};

/// The form designer's script project, as the run verbs use it.
class IScriptProject {
public:
  virtual AnsiString FileName() = 0;
  virtual std::vector<TProjectUnit> Units() = 0;
  /// Saves the project and its units; false when that failed.
  virtual bool Save() = 0;
  /// The project's running program (at most one).
  virtual std::shared_ptr<TScriptRunHandle>& RunningProgram() = 0;

protected:
  ~IScriptProject() = default;
};

/// The form designer's IDE object: its active project, or nil.
class IScriptIDE {
public:
  virtual IScriptProject* ActiveProject() = 0;

protected:
  ~IScriptIDE() = default;
};

void SetScriptIDE(IScriptIDE* IDE);

/// Runs a unit list inside this process (the scripter's run of the first runnable unit); the
/// answer is nil when the run has already ended. Raises "Can't run" when no unit can run.
using TInternalRunProc = std::function<std::shared_ptr<TScriptRunHandle>(const std::vector<TProjectUnit>& Units)>;
void SetInternalRunProc(TInternalRunProc Proc);

/// The error text of a script error (positions 0-based, shown 1-based).
AnsiString FormatScriptErrorMessage(const EXCEPINFO& ExcepInfo, std::string_view FileName, Integer CharNo,
                                    Integer LineNo);

/// The runner program in the folder of the host's program.
AnsiString ExternalRunnerPath();
/// The files of the loaded package modules (extension bpl or dpl), joined by ";".
AnsiString LoadedPackageList();

/// An external run: the runner process and the thread that watches it.
class TExternalRun : public TScriptRunHandle {
public:
  ~TExternalRun() override;
  bool IsActive() override;
  void Stop() override;
  Integer ProcessId() const;
  /// Waits until the watching thread has ended (the process ended or was stopped).
  void WaitForEnd();
  /// The runner's exit status once it has ended (STILL_ACTIVE before); 0 after Stop.
  Integer ExitCode() const;
  /// The run has ended and failed: the runner reported an error, or ended with another status
  /// than 0 without being stopped.
  bool Failed() const;

  struct TState;

private:
  friend std::shared_ptr<TExternalRun> LaunchExternalRunner(std::string_view, std::string_view);
  std::shared_ptr<TState> FState;
  class TRunThread* FThread = nullptr;
};

/// Starts the runner program Runner with the project file and the package list, and a thread
/// that shows what it reports. Raises "Error running program : %s" when it cannot start.
std::shared_ptr<TExternalRun> LaunchExternalRunner(std::string_view ProjectFile,
                                                   std::string_view Runner = ExternalRunnerPath());

/// What the three verbs run (the verbs registered by RegisterRunVerbs call these).
void RunActiveProject(bool Internal);
/// Clears vsEnabled unless the active project has units and is not running.
void RunVerbState(TVerbState& State);
/// Clears vsEnabled unless the active project is running.
void ResetVerbState(TVerbState& State);
void ProgramReset();
void RegisterRunVerbs();

/// Writes an error block for the runner program: a 32-bit length and the streamed error
/// information. A description too long for the block is cut; false when even that cannot fit.
bool WriteScriptErrorBlock(void* Block, size_t BlockSize, const TScriptErrorInfo& Info);

/// The queue of error reports in the runner's shared block: the count of reports written and of
/// reports taken, then SlotCount slots, each an error block (WriteScriptErrorBlock). The runner
/// writes a slot only when the host has taken what was in it, so no report is overwritten.
class TScriptErrorQueue {
public:
  static constexpr uint32_t SlotCount = 8;
  enum class TTaken { None, Report, Unreadable };

  TScriptErrorQueue(void* Block, size_t BlockSize);
  /// Whether the block holds a queue with room for a report.
  bool Usable() const { return FSlotSize >= 64; }
  size_t SlotSize() const { return FSlotSize; }

  /// The runner's side: whether the next slot is free, the slot, and its publication.
  bool HasRoom() const;
  void* NextSlot() const;
  void Publish();
  /// Writes the report into the next slot and publishes it; false when the queue is full or the
  /// report cannot fit.
  bool Post(const TScriptErrorInfo& Info);

  /// The host's side: takes the oldest waiting report into Info (None when none waits; a slot
  /// that does not hold what its length claims is Unreadable, and taken).
  TTaken Take(TScriptErrorInfo& Info);
  /// Drops what is waiting, for a new run.
  void Clear();

private:
  struct THeader {
    std::atomic<uint32_t> Written;
    std::atomic<uint32_t> Taken;
  };
  THeader* FHeader;
  Byte* FSlots;
  size_t FSlotSize;
};

}  // namespace qw
