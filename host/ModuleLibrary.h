// The module's library (libquillwork.so) as the host's library loads it, with the host's own
// libraries the module finds among the loaded ones.
#pragma once

namespace qwhost {

/// Opens the host's soft-device, workbench and integrated-library libraries from this program's
/// folder, where the module looks for them among the loaded libraries; they stay loaded for the
/// process. One that is missing leaves the module without that service.
void OpenHostLibraries();

/// Loads libquillwork.so from this program's folder (the host's libraries first); on failure
/// prints "Who: cannot load ..." to standard error and answers nullptr.
void* LoadModule(const char* Who);
/// Unloads libquillwork.so, stopping its units first while this program is whole (unloading
/// alone leaves them to the process's end).
void UnloadModule(void* Module);

}  // namespace qwhost
