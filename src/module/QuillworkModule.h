// The module object the host talks to: the script document kinds it creates and opens, its
// debugger-UI part, its data modules and its commands.
#pragma once

#include <memory>

#include "module/ScriptDebuggerUI.h"
#include "module/UniTextModule.h"

namespace qw {

class TCustomForm;
class TDataModuleManager;
class TForm_CallStack;
class TWatchForm;

/// The module's Watch List panel, which the script documents' add-watch command shows; nil while
/// no module object exists.
TWatchForm* WatchListForm();

/// One script document kind: the kind the host names, the class of its documents, the kind
/// they report, and the key ("extension|sub-kind") under which files open as it.
struct TScriptKind {
  const char* DocumentKind;
  TClass (*DocumentClass)();
  const char* ServerKind;
  const char* OpenKey;
  ComPtr<IServerDocument> (*Make)(IServerModule* Module, const AnsiString& ServerKind, const AnsiString& FileName);
};
/// The thirteen kinds.
extern const TScriptKind cScriptKinds[13];

/// The kinds a new document can have, as the new project type dialog numbers them; row 0 is no
/// kind and the instrument has no row (instruments are only opened).
struct TNewScriptKind {
  const char* DocumentKind;
  const char* Extension;
};
extern const TNewScriptKind cNewScriptKinds[13];

class TQuillworkModule : public TUniTextModule,
                         public ScriptModule::IObjectInspectorAccess,
                         public ScriptModule::IOpenFormTexts,
                         public IScriptModuleServices {
  QW_CLASS(TQuillworkModule, TUniTextModule)
public:
  explicit TQuillworkModule(IClient* AClient);
  ~TQuillworkModule() override;

  HRESULT QueryInterface(const GUID& IID, void** Obj) override { return TUniTextModule::QueryInterface(IID, Obj); }
  Integer AddRef() override { return TUniTextModule::AddRef(); }
  Integer Release() override { return TUniTextModule::Release(); }

  /// The layers below, then a rename moves the debugger's marks along, and the data-module
  /// manager sees every notification.
  HRESULT ReceiveNotification(INotification* ANotification) override;

  // IObjectInspectorAccess
  HRESULT ShowObjectInspector() override;
  // IOpenFormTexts
  HRESULT GetOpenFormText(const WideString& AFormFileName, WideString& AText, LongBool* Result) override;
  // IScriptModuleServices
  TDataModuleManager* GetDataModuleManager() override { return FDataModuleManager.get(); }
  void RefreshDebugPanels() override;

  TDebuggerUIHelper* DebuggerUI() const { return FDebuggerUI.get(); }
  TForm_CallStack* CallStackForm() const { return FCallStackForm; }

  /// Hands a panel form to the host as a panel view of the name; the module keeps the view too.
  ComPtr<IServerView> AddPanel(const AnsiString& ViewName, TCustomForm* PanelForm);

  /// The class of the kind's documents; TScriptDocument for a kind no row has.
  static TClass GetDocumentClass(std::string_view Kind);
  /// The kind the kind's documents report; empty for a kind no row has.
  static AnsiString GetServerKind(std::string_view Kind);
  /// A name for a new document: Base followed by the first number no project document's name
  /// and no open document's (without its extension) has, then Extension.
  AnsiString MakeNewDocumentName(const AnsiString& Base, const AnsiString& Extension);
  bool IsDocumentBaseNameUsed(const AnsiString& Name);
  /// A name without folder, or of no existing file, asks for a new document.
  static bool IsNewDocumentName(const AnsiString& FileName);

  /// Asks the user for a row of the new-document kinds; 0 when cancelled. The new project type
  /// dialog unless replaced.
  std::function<Integer()> ChooseNewDocumentKind;

protected:
  void Started() override;
  void NewDocument(const WideString& AKind, const WideString& AFileName, ComPtr<IServerDocument>& ADocument) override;
  void* InterfaceOf(const GUID& IID) override;

private:
  ComPtr<IServerDocument> NewDocumentOfKind(const AnsiString& Kind);
  ComPtr<IServerDocument> OpenDocumentFile(const AnsiString& FileName);

  /// The debugger's panels, made at start; their views own them.
  void CreateDebugPanels();

  TForm_CallStack* FCallStackForm = nullptr;
  std::unique_ptr<TDebuggerUIHelper> FDebuggerUI;
  std::unique_ptr<TDataModuleManager> FDataModuleManager;
  /// Dialogs take their safe answer: the module started without a display.
  bool FHeadlessDialogs = false;
};

}  // namespace qw
