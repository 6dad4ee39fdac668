// `quillwork run`: compiles a script file with the engine the program holds, which knows what
// every script of the module knows, and runs its main block or one of its routines.
#pragma once

namespace qwhost {

/// Args are the command line after "run". Answers the process exit code: 0 when the script ran,
/// 1 for a compile or run-time error (its text on standard error), 2 for a usage error.
int RunScriptCommand(int ArgCount, char** Args);

}  // namespace qwhost
