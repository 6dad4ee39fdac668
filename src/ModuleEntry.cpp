// The module's export ServerFactory and the module object it creates. Until the script module and
// the text editor are built, the module opens every script document kind as plain text: the
// document reads its file whole and writes it back, and has no editor window.
#include "base/Exceptions.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "rtl/RT_ServerImplementation.h"
#include "rtl/RT_Workspace.h"

namespace {

using namespace qw;

class TTextDocument : public TServerDocument {
public:
  using TServerDocument::TServerDocument;

protected:
  void CreateViews() override {}
  void LoadFile(LongBool& Success) override {
    FLines.LoadFromFile(FileName());
    Success = -1;
  }
  void SaveFile(const WideString&, LongBool& Success) override {
    FLines.SaveToFile(FileName());
    Success = -1;
  }

private:
  TStringList FLines;
};

// The document kinds the module opens.
constexpr const char* cScriptDocumentKinds[] = {
    RT_Workspace::cDocKind_QuillworkDSUnit,       RT_Workspace::cDocKind_QuillworkDSForm,
    RT_Workspace::cDocKind_QuillworkDSDataModule, RT_Workspace::cDocKind_QuillworkVBSUnit,
    RT_Workspace::cDocKind_QuillworkVBSForm,      RT_Workspace::cDocKind_QuillworkVBSDataModule,
    RT_Workspace::cDocKind_QuillworkJSUnit,       RT_Workspace::cDocKind_QuillworkJSForm,
    RT_Workspace::cDocKind_QuillworkJSDataModule, RT_Workspace::cDocKind_QuillworkBasUnit,
    RT_Workspace::cDocKind_QuillworkTclUnit,      RT_Workspace::cDocKind_QuillworkInstrument,
    RT_Workspace::cDocKind_QuillworkInclude,
};

class TQuillworkModule : public TServerModule {
public:
  using TServerModule::TServerModule;

protected:
  void NewDocument(const WideString& AKind, const WideString& AFileName,
                   ComPtr<IServerDocument>& ADocument) override {
    AnsiString Kind = WideToUtf8(AKind);
    bool Known = false;
    for (const char* K : cScriptDocumentKinds) Known = Known || SameText(K, Kind);
    if (!Known) return;
    ADocument = TServerDocument::New<TTextDocument>(this, Kind, WideToUtf8(AFileName));
  }
};

}  // namespace

/// Creates the module object for the host's client; on failure answers the error code and nil.
extern "C" __attribute__((visibility("default"))) qw::HRESULT ServerFactory(
    qw::RT_ClientServerInterface::IClient* AClient, qw::IServerModule** AServerModule) {
  *AServerModule = nullptr;
  return qw::SafeCall([&] {
    *AServerModule = qw::ComPtr<qw::IServerModule>(
                         qw::TServerModule::New<TQuillworkModule>(AClient, AnsiString("Quillwork")))
                         .Detach();
  });
}
