// Child processes: started from an argument list (never through a shell), in their own process
// group, with optional working folder, environment additions and pipes; waited for with a
// time-out on the process clock; ended together with their children.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "base/Types.h"

namespace qw {

/// The exit code of a process that is still running.
inline constexpr Integer STILL_ACTIVE = 259;

struct TProcessStartInfo {
  /// The program (a path, or a name looked up on PATH) and its arguments, passed as they are.
  std::vector<AnsiString> Arguments;
  /// The child's current folder ("" keeps ours). A relative program path is taken from ours.
  AnsiString WorkingFolder;
  /// Variables added to (or replacing those of) our environment.
  std::vector<std::pair<AnsiString, AnsiString>> Environment;
  /// No terminal: the child runs in a session of its own and reads from /dev/null.
  bool Hidden = false;
  /// Standard output and error are read through pipes (see Output and ErrorOutput).
  bool CaptureOutput = false;
  /// With CaptureOutput: standard error goes into the output pipe too, so that Output holds both
  /// in the order the child wrote them.
  bool ErrorToOutput = false;
  /// Standard input comes from a pipe that WriteInput feeds.
  bool RedirectInput = false;
};

/// A started child process. Destroying the object neither waits for nor ends the process.
class TProcess {
public:
  /// Starts the program; raises EOSError when it cannot be started.
  explicit TProcess(const TProcessStartInfo& Info);
  ~TProcess();
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  Integer ProcessId() const;
  /// Waits until the process has ended and its output pipes are drained; false on time-out.
  bool WaitFor(Cardinal TimeoutMs);
  bool Running();
  /// The exit code: STILL_ACTIVE while running, 128 + the signal number for a process that a
  /// signal ended, or the code given to Terminate.
  Integer ExitCode();
  /// Ends the process and every process of its group with ExitCode as its exit code.
  void Terminate(Integer ExitCode = 1);
  /// What the process has written so far.
  AnsiString Output();
  AnsiString ErrorOutput();
  /// Waits until the standard output contains Text; false on time-out or when it ends first.
  bool WaitForOutput(std::string_view Text, Cardinal TimeoutMs);
  /// Writes to the child's standard input; false when it cannot (closed, or no pipe).
  bool WriteInput(std::string_view Data);
  void CloseInput();

  struct TState;  // shared with the thread that reads the pipes

private:
  std::shared_ptr<TState> FState;
};

struct TProcessResult {
  Integer ExitCode = 0;
  AnsiString Output;
  AnsiString ErrorOutput;
  bool TimedOut = false;
};

/// Runs a program to its end with its output captured. When the time-out passes first, the
/// process and its group are ended and TimedOut is set.
TProcessResult RunProcess(const TProcessStartInfo& Info, Cardinal TimeoutMs);

/// Splits a command line into arguments the way the system's programs do: blanks separate,
/// double quotes group, 2n backslashes before a quote give n and the quote acts, 2n+1 give n and
/// a literal quote, "" inside quotes is a literal quote; the first argument takes quotes only.
std::vector<AnsiString> SplitCommandLine(std::string_view CommandLine);

/// Runs a command line without a shell (split by SplitCommandLine). Answers a value above 31 on
/// success, else 2 (file not found) or 0.
Cardinal WinExec(std::string_view CmdLine, Cardinal CmdShow);

/// Opens a document, folder or address with the desktop's opener, or runs an executable file
/// with Parameters split as a command line. Nothing passes through a shell. Answers a value
/// above 32 on success, else an error code (2 not found, 31 no program for the operation).
NativeInt ShellExecute(std::string_view Operation, std::string_view File, std::string_view Parameters,
                       std::string_view Directory, Integer ShowCmd);
/// The program ShellExecute opens documents with (default "xdg-open").
void SetDesktopOpener(std::string_view Program);

}  // namespace qw
