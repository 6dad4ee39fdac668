// A service library of the host as the module finds it: already loaded into the process, with
// one entry that answers the service. The test host loads it and hands it the object it serves.
// The same source makes the workspace library (entry "GetWorkspace") and the scripting-system
// library (entry "GetScriptingSystem"); the build names the entry and its setter.
#include "base/Com.h"

#ifndef QW_SERVICE_ENTRY
#define QW_SERVICE_ENTRY GetWorkspace
#define QW_SERVICE_SETTER QuillworkHost_SetWorkspace
#endif

namespace {
qw::IInterface* TheService = nullptr;  // held by the host, which clears it before it goes
}  // namespace

/// Sets the object that the entry answers (nil for none).
extern "C" __attribute__((visibility("default"))) void QW_SERVICE_SETTER(qw::IInterface* S) { TheService = S; }

/// Answers the object with a reference added; nil when the host set none.
extern "C" __attribute__((visibility("default"))) qw::HRESULT QW_SERVICE_ENTRY(qw::IInterface** Result) {
  *Result = TheService;
  if (TheService) TheService->AddRef();
  return qw::S_OK;
}
