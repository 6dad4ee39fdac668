// The plug-in framework's base classes: the module object the host drives (TServerModule), its
// command launcher and process control, and the documents it opens (TServerDocument,
// THighlightedDocument), with their file ownership through lock files (RT_FileOwnership).
#pragma once

#include <map>
#include <vector>

#include "base/Com.h"
#include "host-contract/ClientServerInterface.h"
#include "server/FileOwnership.h"

namespace qw {

using RT_ClientServerInterface::ICommandLauncher;
using RT_ClientServerInterface::IDocumentOptionsView;
using RT_ClientServerInterface::IHighlightedDocument;
using RT_ClientServerInterface::IOptionsPage;
using RT_ClientServerInterface::IProcessControl;
using RT_ClientServerInterface::IServerDocumentView;
using RT_ClientServerInterface::IServerOptions;
using RT_ClientServerInterface::IServerView;
using RT_ClientServerInterface::ITimerHandler;
using RT_ClientServerInterface::TSnippetCreationMode;

/// Orders names without regard to (ASCII) case, for the tables by name.
struct TNameLess {
  using is_transparent = void;
  bool operator()(std::string_view A, std::string_view B) const;
};

// -- Command launcher and process control ---------------------------------------------------------

/// A text buffer that the host hands a command, with the number of bytes it holds: writers never
/// go past it. A buffer of size 0 (or none) takes no text.
class TCommandBuffer {
public:
  TCommandBuffer(AnsiChar* AData, Integer ASize) : FData(AData), FSize(AData ? ASize : 0) {}
  /// The text up to its first zero, within the size; with no size (0) the whole zero-terminated
  /// text the caller passed.
  std::string_view Text() const;
  /// Writes S, cut to Size - 1 bytes, and ends it with a zero; answers whether it fitted whole.
  /// With no size nothing is written (true only for an empty S).
  bool Assign(std::string_view S);
  Integer Size() const { return FSize; }

private:
  AnsiChar* FData;
  Integer FSize;
};

/// The bytes of the caption and image-file buffers of a command's state: the host provides at
/// least this much for each.
inline constexpr Integer cCommandStateTextSize = 256;

/// Runs a command with the parameter buffer the host passed, which it may answer into.
using TCommandRunProc = void (*)(IServerDocumentView* AContext, TCommandBuffer AParameters);
/// Reports a command's state; the flags and texts come in with their defaults.
using TCommandStateProc = void (*)(IServerDocumentView* AContext, std::string_view AParameters, LongBool& Enabled,
                                   LongBool& Checked, LongBool& Visible, TCommandBuffer Caption,
                                   TCommandBuffer ImageFile);

/// The module's commands by process name (case ignored). Not counted: the module owns it.
class TCommandLauncher : public TInterfacedObjectNoRef, public ICommandLauncher {
  QW_CLASS(TCommandLauncher, TInterfacedObjectNoRef)
  QW_INTERFACES(TInterfacedObjectNoRef, ICommandLauncher)
public:
  /// A name registered already (in any letter case) keeps its first procedures.
  void RegisterCommand(const AnsiString& AProcessName, TCommandRunProc ARunProc, TCommandStateProc AStateProc);
  TCommandRunProc FindRunProc(std::string_view AProcessName) const;
  TCommandStateProc FindStateProc(std::string_view AProcessName) const;

  /// Runs the command, then brings the status bar up to date (the current view's, or the panes
  /// 1 to 3 emptied); an unknown name does nothing.
  HRESULT LaunchCommand(AnsiChar* ACommandName, AnsiChar* AParameters, Integer MaxParameterSize,
                        IServerDocumentView* AContext) override;
  /// Enabled, unchecked, visible, empty texts, then whatever the state procedure says.
  HRESULT GetCommandState(AnsiChar* ACommandName, AnsiChar* AParameters, IServerDocumentView* AContext,
                          LongBool& Enabled, LongBool& Checked, LongBool& Visible, AnsiChar* Caption,
                          AnsiChar* ImageFile) override;

private:
  struct THandler {
    TCommandRunProc RunProc;
    TCommandStateProc StateProc;
  };
  std::map<AnsiString, THandler, TNameLess> FCommands;
};

/// How deeply the host has nested the module's processes. Not counted: the module owns it.
class TProcessControl : public TInterfacedObjectNoRef, public IProcessControl {
  QW_CLASS(TProcessControl, TInterfacedObjectNoRef)
  QW_INTERFACES(TInterfacedObjectNoRef, IProcessControl)
public:
  HRESULT GetProcessDepth(Integer* Result) override;
  HRESULT PostProcess(IInterface* AContext, AnsiChar* AParameters) override;
  HRESULT PreProcess(IInterface* AContext, AnsiChar* AParameters) override;
  HRESULT SetProcessDepth(Integer Value) override;

private:
  Integer FProcessDepth = 0;
};

// -- Server module --------------------------------------------------------------------------------

/// The file name (without folder) of the module's own library.
WideString GetModuleFileNameOnly();
/// Makes every safecall failure of the module record its message with the library's file name
/// as the source, before the status code goes back; RemoveRaiseHook puts the previous hook back.
void InstallRaiseHook();
void RemoveRaiseHook();

/// The module object: its documents and views, its command launcher and process control, the
/// option pages by name, and itself published as Server.
class TServerModule : public TInterfacedObject, public IServerModule, public IServerOptions {
  QW_CLASS(TServerModule, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IServerModule, IServerOptions)
public:
  /// Builds a module and runs its construction steps, the virtual ones included, after the
  /// descendant's constructor body. A step that raises frees the module again.
  template <class T, class... Args>
  static ComPtr<T> New(Args&&... A) {
    ComPtr<T> Module(new T(std::forward<Args>(A)...));
    Module->Construct();
    return Module;
  }
  ~TServerModule() override;

  // IServerModule
  HRESULT ApplicationIdle() override;
  HRESULT ReceiveNotification(INotification* ANotification) override;
  HRESULT CreateDocument(const WideString& AKind, const WideString& AFileName, IServerDocument** Result) override;
  HRESULT DestroyDocument(IServerDocument* ADocument) override;
  HRESULT GetClient(IClient** Result) override;
  HRESULT GetCommandLauncher(ICommandLauncher** Result) override;
  HRESULT GetDocumentCount(Integer* Result) override;
  HRESULT GetDocuments(Integer Index, IServerDocument** Result) override;
  HRESULT GetHandle(Cardinal* Result) override;
  HRESULT GetModuleName(WideString* Result) override;
  HRESULT GetProcessControl(IProcessControl** Result) override;
  HRESULT GetViewCount(Integer* Result) override;
  HRESULT GetViews(Integer Index, IServerView** Result) override;
  HRESULT CreateOptionsView(const WideString& AName, IDocumentOptionsView** Result) override;
  HRESULT CreateServerView(const WideString& AName, IServerView** Result) override;
  HRESULT CreateServerDocView(const WideString& AName, IServerDocument* ADocument,
                              IServerDocumentView** Result) override;
  HRESULT RemoveServerView(IServerView* AView) override;
  HRESULT AddServerView(IServerView* AView) override;
  HRESULT CreateDocumentShowOrHide(const WideString& AKind, const WideString& AFileName, Boolean AShowInTree,
                                   IServerDocument** Result) override;
  // IServerOptions
  HRESULT CreateOptionsPageByName(const WideString& OptionsPageName, IOptionsPage** Result) override;
  HRESULT FlushOptions() override;
  HRESULT ReloadOptions() override;

  /// A name registered already (in any letter case) keeps its first class.
  void RegisterOptionsPageClass(const AnsiString& AName, TClass AFormClass);
  /// nil when no class is registered under the name.
  TClass FindOptionsPageClass(std::string_view AName) const;

  TCommandLauncher* CommandLauncher() const { return FCommandLauncher; }
  TProcessControl* ProcessControl() const { return FProcessControl; }
  const AnsiString& ModuleName() const { return FModuleName; }

protected:
  TServerModule(IClient* AClient, const AnsiString& AModuleName);

  // Construction steps.
  virtual void AfterListsCreated() {}
  virtual void CreateCommandLauncher();
  virtual void RegisterOptionsPages() {}
  /// The form behind CreateOptionsView; nil here.
  virtual TObject* CreateOptionsForm(const AnsiString& AName);
  /// The module's document factory; ADocument may stay nil.
  virtual void NewDocument(const WideString& AKind, const WideString& AFileName,
                           ComPtr<IServerDocument>& ADocument) = 0;
  virtual void NewDocumentShowOrHide(const WideString& AKind, const WideString& AFileName, Boolean AShowInTree,
                                     ComPtr<IServerDocument>& ADocument);

  IClient* FClient;  // not counted: the host keeps its client alive
  std::vector<ComPtr<IServerDocument>> FDocuments;
  AnsiString FModuleName;
  std::vector<ComPtr<IServerView>> FViews;

private:
  void Construct();

  std::map<AnsiString, TClass, TNameLess> FOptionsPageClasses;
  TCommandLauncher* FCommandLauncher = nullptr;
  TProcessControl* FProcessControl = nullptr;
};

// -- Server documents -----------------------------------------------------------------------------

class TDocumentTimerHandler;

/// A document of the module: file name and kind, views, modified state, load and save, and the
/// ownership of its file (a lock file beside it, checked every 10 seconds by the host's timer).
class TServerDocument : public TInterfacedObject, public IServerDocument {
  QW_CLASS(TServerDocument, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IServerDocument)
public:
  /// Builds a document, registers it with the host's timer manager and creates its views.
  template <class T, class... Args>
  static ComPtr<T> New(Args&&... A) {
    ComPtr<T> Document(new T(std::forward<Args>(A)...));
    Document->Construct();
    return Document;
  }
  ~TServerDocument() override;

  HRESULT AddView(IServerDocumentView* AView) override;
  HRESULT SetModified(LongBool Value) override;
  HRESULT SetIsShown(LongBool Value) override;
  HRESULT SetBeingClosed(LongBool Value) override;
  HRESULT Focus() override;
  HRESULT DoFileLoad(LongBool* Result) override;
  HRESULT DoFileSave(const WideString& AKind, LongBool* Result) override;
  HRESULT SupportsReload(LongBool* Result) override;
  HRESULT GetCanClose(LongBool* Result) override;
  HRESULT GetCount(Integer* Result) override;
  HRESULT GetFileName(WideString* Result) override;
  HRESULT SetFileName(const WideString& AFileName, WideString* Result) override;
  HRESULT GetKind(WideString* Result) override;
  HRESULT GetModified(LongBool* Result) override;
  HRESULT GetIsShown(LongBool* Result) override;
  HRESULT GetBeingClosed(LongBool* Result) override;
  HRESULT GetFileModifiedDate(TDateTime* Result) override;
  HRESULT UpdateModifiedDate() override;
  HRESULT GetServerModule(IServerModule** Result) override;
  HRESULT GetView(Integer Index, IServerDocumentView** Result) override;
  HRESULT GetViewByName(const WideString& ViewName, IServerDocumentView** Result) override;
  HRESULT NotifyViews(INotification* ANotification) override;
  HRESULT GetSupportsOwnSave(LongBool* Result) override;
  HRESULT GetContextHelpTopicName(WideString* Result) override;
  HRESULT SetFileModifiedDate(TDateTime AValue) override;
  HRESULT WarnIfOwnedByOther(TFileOwnershipWarningLevel AWarningLevel, LongBool* Result) override;
  HRESULT AcquireFileOwnership() override;
  HRESULT ReleaseFileOwnership() override;
  HRESULT ReleaseDataFileHandle() override;
  HRESULT AcquireDataFileHandle() override;
  HRESULT OwnsFile(Boolean* Result) override;
  HRESULT DoSafeFileSave(const WideString& AKind, LongBool* Result) override;
  HRESULT DoSafeChangeFileNameAndSave(const WideString& ANewFileName, const WideString& AKind,
                                      LongBool* Result) override;
  HRESULT CreateSnippetFile(IServerDocumentView* AView, const WideString& ASnippetFilePath, TSnippetCreationMode AMode,
                            Boolean AContextSensitive, Boolean* Result) override;
  HRESULT ZoomSnippetContents() override;
  HRESULT GetSnippetView(IServerDocumentView** Result) override;
  HRESULT PlaceSnippet(const WideString& ASnippetAddress, IServerDocumentView* AView) override;
  HRESULT CanPlaceSnippet(const WideString& ASnippetPath, Boolean* Result) override;
  HRESULT CanCreateSnippet(IServerDocumentView* AView, TSnippetCreationMode AMode, Boolean AContextSensitive,
                           Boolean* Result) override;

  /// The 10-second check of the file's ownership (the host's timer calls it).
  void HandleTimerEvent(Cardinal ID);

  const AnsiString& FileName() const { return FFileName; }
  const AnsiString& Kind() const { return FKind; }
  bool IsOwnedByOther() const { return FOwnedByOther; }
  /// The document owns its file while it holds the file's lock file; the document file itself
  /// is held only meanwhile and never counts by itself.
  bool Owns() const { return FLockFileHandle != -1; }
  /// Why the lock file could not be made when ownership was last taken (empty when it was, or
  /// when ownership does not apply): the document's changes are not saved meanwhile.
  const AnsiString& LockFailure() const { return FLockFailure; }

protected:
  TServerDocument(IServerModule* AServerModule, const AnsiString& AKind, const AnsiString& AFileName);

  /// The document's window and views, registered with AddView; the last construction step.
  virtual void CreateViews() = 0;
  /// Runs after CreateViews, as the last construction step.
  virtual void AfterCreateViews() {}
  /// The open mode of the document file while the document owns it: reading, writing denied.
  virtual Cardinal GetDataFileOpenMode() { return 0x20; }
  /// Reads the file into the document / writes the document to its file; false here.
  virtual void LoadFile(LongBool& Success) { Success = 0; }
  virtual void SaveFile(const WideString& AKind, LongBool& Success) {
    (void)AKind;
    Success = 0;
  }

private:
  void Construct();
  void Acquire();
  void Release_();
  void AcquireDataFile();
  void ReleaseDataFile();
  bool WarnIfOwned(TFileOwnershipWarningLevel AWarningLevel);
  bool Save(const WideString& AKind);
  void BroadcastOwnershipChanged();

  AnsiString FFileName;
  AnsiString FKind;
  LongBool FModified = 0;
  ComPtr<IServerModule> FServerModule;
  LongBool FIsShown = 0;
  LongBool FBeingClosed = 0;
  TDateTime FFileModifiedDate = 0;
  int FDataFileHandle = -1;
  int FLockFileHandle = -1;
  Cardinal FTimerHandlerId = 0;
  bool FOwnedByOther = false;
  AnsiString FLockFailure;
  std::vector<ComPtr<IServerDocumentView>> FViews;
  // The host's timer keeps a reference to this small handler rather than to the document, which
  // it would otherwise keep alive for ever.
  ComPtr<TDocumentTimerHandler> FTimerHandler;
};

// -- Highlighted documents ------------------------------------------------------------------------

/// The highlighting work behind a highlighted document: one operation for each highlighting
/// method of IHighlightedDocument, in the same order and with the same arguments (interface
/// results come back through the last parameter).
class TAbstractHighlighter {
public:
  virtual ~TAbstractHighlighter() = default;
  virtual void HL_Begin() = 0;
  virtual void HL_End() = 0;
  virtual void HL_Perform() = 0;
  virtual void HL_HighlightMethod_Add(RT_Workspace::THighlightMethod AHighlightMethod) = 0;
  virtual void HL_HighlightMethod_Remove(RT_Workspace::THighlightMethod AHighlightMethod) = 0;
  virtual void HL_HighlightMethod_Clear(RT_Workspace::THighlightMethod AHighlightMethod) = 0;
  virtual void HL_HighlightMethod_IsApplicable(RT_Workspace::THighlightMethod AHighlightMethod, Boolean& Result) = 0;
  virtual void HL_Register_DMObject(RT_Workspace::IDMObject* AnObject) = 0;
  virtual void HL_Register_NetItem(RT_Workspace::INetItem* ANetItem) = 0;
  virtual void HL_Register_Net(RT_Workspace::INet* ANet) = 0;
  virtual void HL_Register_Bus(RT_Workspace::IBus* ABus) = 0;
  virtual void HL_Register_Part(RT_Workspace::IPart* APart) = 0;
  virtual void HL_Register_Component(RT_Workspace::IComponent* AComponent) = 0;
  virtual void HL_Register_VHDLEntity(RT_Workspace::IVHDLEntity* AVHDLEntity) = 0;
  virtual void HL_Register_Area(const TRect& AnArea) = 0;
  virtual void HL_UnRegister_Object(RT_Workspace::IDMObject* AnObject) = 0;
  virtual void HL_UnRegister_AllObjects() = 0;
  virtual void HL_ObjectCount(Integer& Result) = 0;
  virtual void HL_Objects(Integer AnIndex, ComPtr<RT_Workspace::IDMObject>& Result) = 0;
  virtual void HL_SetHighlightedNet(RT_Workspace::INet* ANet) = 0;
  virtual void HL_GetHighlightedNet(ComPtr<RT_Workspace::INet>& Result) = 0;
  virtual void HL_GetLinkedObject(RT_Workspace::IDMObject* ADMObject, ComPtr<RT_Workspace::IDMObject>& Result) = 0;
  virtual void HL_ChooseObjectGraphically(RT_Workspace::IDMObject** ADMObject, Boolean& Result) = 0;
  virtual void HL_XProbeChooseObject(RT_Workspace::IDMObject** ADMObject, Boolean& Result) = 0;
};

/// A document that the host can ask to highlight design objects; it forwards every request to
/// the highlighter it creates.
class THighlightedDocument : public TServerDocument, public IHighlightedDocument {
  QW_CLASS(THighlightedDocument, TServerDocument)
  QW_INTERFACES(TServerDocument, IHighlightedDocument)
public:
  ~THighlightedDocument() override;
  // The document operations, the same as IServerDocument's.
  HRESULT AddView(IServerDocumentView* AView) override { return TServerDocument::AddView(AView); }
  HRESULT SetModified(LongBool Value) override { return TServerDocument::SetModified(Value); }
  HRESULT SetIsShown(LongBool Value) override { return TServerDocument::SetIsShown(Value); }
  HRESULT SetBeingClosed(LongBool Value) override { return TServerDocument::SetBeingClosed(Value); }
  HRESULT Focus() override { return TServerDocument::Focus(); }
  HRESULT DoFileLoad(LongBool* Result) override { return TServerDocument::DoFileLoad(Result); }
  HRESULT DoFileSave(const WideString& AKind, LongBool* Result) override {
    return TServerDocument::DoFileSave(AKind, Result);
  }
  HRESULT SupportsReload(LongBool* Result) override { return TServerDocument::SupportsReload(Result); }
  HRESULT GetCanClose(LongBool* Result) override { return TServerDocument::GetCanClose(Result); }
  HRESULT GetCount(Integer* Result) override { return TServerDocument::GetCount(Result); }
  HRESULT GetFileName(WideString* Result) override { return TServerDocument::GetFileName(Result); }
  HRESULT SetFileName(const WideString& AFileName, WideString* Result) override {
    return TServerDocument::SetFileName(AFileName, Result);
  }
  HRESULT GetKind(WideString* Result) override { return TServerDocument::GetKind(Result); }
  HRESULT GetModified(LongBool* Result) override { return TServerDocument::GetModified(Result); }
  HRESULT GetIsShown(LongBool* Result) override { return TServerDocument::GetIsShown(Result); }
  HRESULT GetBeingClosed(LongBool* Result) override { return TServerDocument::GetBeingClosed(Result); }
  HRESULT GetFileModifiedDate(TDateTime* Result) override { return TServerDocument::GetFileModifiedDate(Result); }
  HRESULT UpdateModifiedDate() override { return TServerDocument::UpdateModifiedDate(); }
  HRESULT GetServerModule(IServerModule** Result) override { return TServerDocument::GetServerModule(Result); }
  HRESULT GetView(Integer Index, IServerDocumentView** Result) override {
    return TServerDocument::GetView(Index, Result);
  }
  HRESULT GetViewByName(const WideString& ViewName, IServerDocumentView** Result) override {
    return TServerDocument::GetViewByName(ViewName, Result);
  }
  HRESULT NotifyViews(INotification* ANotification) override { return TServerDocument::NotifyViews(ANotification); }
  HRESULT GetSupportsOwnSave(LongBool* Result) override { return TServerDocument::GetSupportsOwnSave(Result); }
  HRESULT GetContextHelpTopicName(WideString* Result) override {
    return TServerDocument::GetContextHelpTopicName(Result);
  }
  HRESULT SetFileModifiedDate(TDateTime AValue) override { return TServerDocument::SetFileModifiedDate(AValue); }
  HRESULT WarnIfOwnedByOther(TFileOwnershipWarningLevel AWarningLevel, LongBool* Result) override {
    return TServerDocument::WarnIfOwnedByOther(AWarningLevel, Result);
  }
  HRESULT AcquireFileOwnership() override { return TServerDocument::AcquireFileOwnership(); }
  HRESULT ReleaseFileOwnership() override { return TServerDocument::ReleaseFileOwnership(); }
  HRESULT ReleaseDataFileHandle() override { return TServerDocument::ReleaseDataFileHandle(); }
  HRESULT AcquireDataFileHandle() override { return TServerDocument::AcquireDataFileHandle(); }
  HRESULT OwnsFile(Boolean* Result) override { return TServerDocument::OwnsFile(Result); }
  HRESULT DoSafeFileSave(const WideString& AKind, LongBool* Result) override {
    return TServerDocument::DoSafeFileSave(AKind, Result);
  }
  HRESULT DoSafeChangeFileNameAndSave(const WideString& ANewFileName, const WideString& AKind,
                                      LongBool* Result) override {
    return TServerDocument::DoSafeChangeFileNameAndSave(ANewFileName, AKind, Result);
  }
  HRESULT CreateSnippetFile(IServerDocumentView* AView, const WideString& ASnippetFilePath, TSnippetCreationMode AMode,
                            Boolean AContextSensitive, Boolean* Result) override {
    return TServerDocument::CreateSnippetFile(AView, ASnippetFilePath, AMode, AContextSensitive, Result);
  }
  HRESULT ZoomSnippetContents() override { return TServerDocument::ZoomSnippetContents(); }
  HRESULT GetSnippetView(IServerDocumentView** Result) override { return TServerDocument::GetSnippetView(Result); }
  HRESULT PlaceSnippet(const WideString& ASnippetAddress, IServerDocumentView* AView) override {
    return TServerDocument::PlaceSnippet(ASnippetAddress, AView);
  }
  HRESULT CanPlaceSnippet(const WideString& ASnippetPath, Boolean* Result) override {
    return TServerDocument::CanPlaceSnippet(ASnippetPath, Result);
  }
  HRESULT CanCreateSnippet(IServerDocumentView* AView, TSnippetCreationMode AMode, Boolean AContextSensitive,
                           Boolean* Result) override {
    return TServerDocument::CanCreateSnippet(AView, AMode, AContextSensitive, Result);
  }

  // The highlighting methods, forwarded to the highlighter.
  HRESULT HL_Begin() override;
  HRESULT HL_End() override;
  HRESULT HL_Perform() override;
  HRESULT HL_HighlightMethod_Add(RT_Workspace::THighlightMethod AHighlightMethod) override;
  HRESULT HL_HighlightMethod_Remove(RT_Workspace::THighlightMethod AHighlightMethod) override;
  HRESULT HL_HighlightMethod_Clear(RT_Workspace::THighlightMethod AHighlightMethod) override;
  HRESULT HL_HighlightMethod_IsApplicable(RT_Workspace::THighlightMethod AHighlightMethod, Boolean* Result) override;
  HRESULT HL_Register_DMObject(RT_Workspace::IDMObject* AnObject) override;
  HRESULT HL_Register_NetItem(RT_Workspace::INetItem* ANetItem) override;
  HRESULT HL_Register_Net(RT_Workspace::INet* ANet) override;
  HRESULT HL_Register_Bus(RT_Workspace::IBus* ABus) override;
  HRESULT HL_Register_Part(RT_Workspace::IPart* APart) override;
  HRESULT HL_Register_Component(RT_Workspace::IComponent* AComponent) override;
  HRESULT HL_Register_VHDLEntity(RT_Workspace::IVHDLEntity* AVHDLEntity) override;
  HRESULT HL_Register_Area(const TRect& AnArea) override;
  HRESULT HL_UnRegister_Object(RT_Workspace::IDMObject* AnObject) override;
  HRESULT HL_UnRegister_AllObjects() override;
  HRESULT HL_ObjectCount(Integer* Result) override;
  HRESULT HL_Objects(Integer AnIndex, RT_Workspace::IDMObject** Result) override;
  HRESULT HL_SetHighlightedNet(RT_Workspace::INet* ANet) override;
  HRESULT HL_GetHighlightedNet(RT_Workspace::INet** Result) override;
  HRESULT HL_GetLinkedObject(RT_Workspace::IDMObject* ADMObject, RT_Workspace::IDMObject** Result) override;
  HRESULT HL_ChooseObjectGraphically(RT_Workspace::IDMObject** ADMObject, Boolean* Result) override;
  HRESULT HL_XProbeChooseObject(RT_Workspace::IDMObject** ADMObject, Boolean* Result) override;

protected:
  using TServerDocument::TServerDocument;
  /// Called once, after the views were created.
  virtual TAbstractHighlighter* CreateHighlighter() = 0;
  TAbstractHighlighter* Highlighter() const { return FHighlighter; }

  void AfterCreateViews() override { FHighlighter = CreateHighlighter(); }

private:
  TAbstractHighlighter* FHighlighter = nullptr;
};

}  // namespace qw
