// The text-server layer of the module object: it owns the module-wide editor preferences, keeps
// them in step with the host's options store and its preference notifications, and passes
// document notifications on to the views of the module's documents.
#pragma once

#include "server/ServerImplementation.h"

namespace qw {

class TAbstractTextModule : public TServerModule {
  QW_CLASS(TAbstractTextModule, TServerModule)
public:
  /// Builds the module, runs the server module's construction steps, then Started: the steps of
  /// each layer that need the finished server module. A step that raises frees the module.
  template <class T, class... Args>
  static ComPtr<T> New(Args&&... A) {
    ComPtr<T> Module = TServerModule::New<T>(std::forward<Args>(A)...);
    static_cast<TAbstractTextModule*>(Module.Get())->Started();
    return Module;
  }
  ~TAbstractTextModule() override;

  /// The layer below first; then the preferences-changed system notification (code 2) reloads
  /// the preferences and applies them to every text document, and document notifications go to
  /// the views of every document.
  HRESULT ReceiveNotification(INotification* ANotification) override;
  HRESULT FlushOptions() override;
  HRESULT ReloadOptions() override;

protected:
  /// The editor preferences are made (and loaded) first of all.
  TAbstractTextModule(IClient* AClient, const AnsiString& AModuleName);
  /// The text layer's commands: importing another editor's settings.
  virtual void Started();
  /// The text editor's pages: "General", "Display" and "Colors".
  void RegisterOptionsPages() override;
  /// Every document of the module.
  template <class F>
  void ForEachDocument(F Each) {
    // A copy: a document may go while the notification passes.
    std::vector<ComPtr<IServerDocument>> Documents = FDocuments;
    for (const ComPtr<IServerDocument>& D : Documents) Each(D.Get());
  }
};

}  // namespace qw
