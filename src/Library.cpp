// The module's shared library: what the host sees when it loads libquillwork.so.
#include "base/Types.h"
#include "rtl/ClientProcs.h"
#include "rtl/RT_ClientServerInterface.h"
#include "rtl/VFSAPI.h"

extern "C" __attribute__((visibility("default"))) const char* QuillworkModuleName() {
  return "Quillwork";
}

namespace {

// Start-up and shut-down of the units that must run when the library is loaded and unloaded:
// the host's flat procedures are bound and the client fetched before anything uses them.
__attribute__((constructor)) void StartUnits() {
  qw::Initialize_ClientProcs();
  qw::Initialize_VFSAPI();
  qw::Initialize_RT_ClientServerInterface();
}

__attribute__((destructor)) void StopUnits() {
  qw::Finalize_VFSAPI();
  qw::Finalize_ClientProcs();
}

}  // namespace
