// The module's commands: the run and debug commands of script documents, given from a view of
// the document, and the switch between a form's code and its designer.
#pragma once

namespace qw {

class TCommandLauncher;

/// Registers the eleven commands with the module's launcher.
void RegisterScriptDebuggerCommands(TCommandLauncher& Launcher);

}  // namespace qw
