// The module's one export for the host: ServerFactory makes the module object.
#include "base/SafeCall.h"
#include "module/QuillworkModule.h"

/// Creates the module object for the host's client; on failure answers the error code and nil.
extern "C" __attribute__((visibility("default"))) qw::HRESULT ServerFactory(
    qw::RT_ClientServerInterface::IClient* AClient, qw::IServerModule** AServerModule) {
  *AServerModule = nullptr;
  return qw::SafeCall([&] {
    *AServerModule =
        qw::ComPtr<qw::IServerModule>(qw::TAbstractTextModule::New<qw::TQuillworkModule>(AClient).Get()).Detach();
  });
}
