// Running one command-line tool as a child process on the main thread: its output is captured,
// cut into lines and handed to handlers while it runs; the wait keeps the user interface alive,
// enforces a time-out and can be ended from outside (a flow's Stop).
//
// The child alone gets the environment and working folder given here: the host's own PATH and
// current folder never change. A PATH in the environment is also the path the program is looked
// up along.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/Object.h"

namespace qw {

class TProcess;

using TConsoleLineEvent = std::function<void(const AnsiString& Line)>;

/// Cuts a tool's output bytes into lines. A line ends at a carriage return, at a line feed that
/// does not follow one, or at 257 characters. A line is "new" at the start, after a line feed and
/// when it is a piece of a longer line; a line that ends a lone carriage return after such a line
/// overwrites it (a progress count) and goes to the update handler instead. A line that starts
/// with "File:" or ends with "file Not found" is held and put in front of the next one.
class TConsoleLineSplitter {
public:
  static constexpr size_t cMaxLine = 257;

  TConsoleLineEvent OnNewLine;
  TConsoleLineEvent OnLineUpdate;
  /// Called for every line handed on (the runner restarts its time-out there).
  std::function<void()> OnDispatch;

  void Feed(std::string_view Bytes);
  /// Hands on what the buffer holds, also when it is empty.
  void Finish() { Dispatch(); }
  void Reset();

private:
  AnsiString FBuffer;
  AnsiString FHeld;
  bool FNewLine = true;
  bool FAfterCR = false;
  bool FCut = false;

  void Dispatch();
};

/// Runs one program and waits for it.
class TConsoleAppWrapper : public TObject {
  QW_CLASS(TConsoleAppWrapper, TObject)
public:
  /// AEnvironment: variables the child gets beside the host's; empty: the host's environment.
  /// ARedirect captures the output, hides the window and waits for the end together.
  TConsoleAppWrapper(std::string_view AExecutable, std::string_view AParameters,
                     std::vector<std::pair<AnsiString, AnsiString>> AEnvironment, std::string_view AWorkingDir,
                     TConsoleLineEvent AOnNewLine, TConsoleLineEvent AOnLineUpdate, bool ARedirect,
                     bool AProcessMessages);
  ~TConsoleAppWrapper() override;

  /// Runs the program and answers its exit code; 0 when not waiting or when a run is already in
  /// progress (then nothing starts). Raises EOSError when the program cannot be started.
  /// CreationFlags are the system's process-creation flags, of which none applies here: they are
  /// taken and not used.
  Cardinal RunAndWait(Integer TimeoutSeconds, bool ResetTimeoutOnOutput, Cardinal CreationFlags);
  /// Ends the running program (exit code 0).
  void Terminate();
  bool Running() const { return FRunning; }
  /// The arguments the program is started with: the executable (looked up along the
  /// environment's PATH when one is given and the name has no folder), then the parameters split
  /// as a command line.
  std::vector<AnsiString> CommandArguments() const;
  /// The command line: the executable, quoted once when it holds a blank, and the parameters.
  AnsiString CommandLine() const;

  /// The host process's own environment.
  static AnsiString GetEnvironmentValue(std::string_view Name);
  static void SetEnvironmentValue(std::string_view Name, std::string_view Value);

private:
  AnsiString FExecutable;
  AnsiString FParameters;
  std::vector<std::pair<AnsiString, AnsiString>> FEnvironment;
  AnsiString FWorkingDir;
  TConsoleLineEvent FOnNewLine;
  TConsoleLineEvent FOnLineUpdate;
  bool FCaptureOutput;
  bool FHideWindow;
  bool FWaitForExit;
  bool FProcessMessages;
  bool FRunning = false;
  std::unique_ptr<TProcess> FProcess;

  void LetUserInterfaceRun();
};

}  // namespace qw
