// The host's workspace library as the module finds it: already loaded into the process, with the
// entry "GetWorkspace". The test host loads it and hands it the workspace it serves.
#include "base/Com.h"

namespace {
qw::IInterface* TheWorkspace = nullptr;  // held by the host, which clears it before it goes
}  // namespace

/// Sets the workspace that GetWorkspace answers (nil for none).
extern "C" __attribute__((visibility("default"))) void QuillworkHost_SetWorkspace(qw::IInterface* W) {
  TheWorkspace = W;
}

/// Answers the workspace with a reference added; nil when the host set none.
extern "C" __attribute__((visibility("default"))) qw::HRESULT GetWorkspace(qw::IInterface** Result) {
  *Result = TheWorkspace;
  if (TheWorkspace) TheWorkspace->AddRef();
  return qw::S_OK;
}
