// One script file run from the command line (`quillwork run`): a scripter of its own with the
// engine's registrations, its main block or one of its routines, errors written to standard error.
#pragma once

#include <span>
#include <string>

namespace qw {

/// Exit codes of a run.
enum : int { srOk = 0, srFailed = 1, srStopped = 130 };

/// Compiles File as a Pascal-syntax script (a file of another registered language in that
/// language's runner) and runs its main block, or with Proc the routine of that name with Args as
/// its string arguments. Every error goes to standard error after "File(L,C): " (line and column
/// from 1, as an editor counts them; "File: " when it has no place): a compile error as "Error at
/// Line: L  Char: C" and the message, a run-time error as its message at its statement's
/// position. Answers srOk, srFailed, or srStopped after StopScriptRun.
int RunScriptFile(const std::string& File, const std::string& Proc, std::span<const std::string> Args);
/// Stops the run of RunScriptFile; any thread may call it (a signal's watcher). The run ends with
/// "Stopped": a QuillPascal script's `finally` blocks run and its `except` blocks do not; a Python
/// or Perl script ends at its next step, whatever its handlers.
void StopScriptRun();

}  // namespace qw
