// The module's library (libquillwork.so) as the host's library loads it, with the host's own
// libraries the module finds among the loaded ones.
#pragma once

namespace qwhost {

/// The host's soft-device, workbench and integrated-library libraries in this program's folder,
/// which the module looks for among the loaded libraries; one that is missing leaves the module
/// without that service. Opens them (they stay loaded for the process).
void OpenHostLibraries();
/// Offers them to the module (base/Modules.h, OfferLibrary): each is opened when the module
/// first asks for it, and a run that uses none of them opens none.
void OfferHostLibraries();

/// Loads libquillwork.so from this program's folder (the host's libraries first); on failure
/// prints "Who: cannot load ..." to standard error and answers nullptr.
void* LoadModule(const char* Who);
/// Unloads libquillwork.so, stopping its units first while this program is whole (unloading
/// alone leaves them to the process's end).
void UnloadModule(void* Module);

}  // namespace qwhost
