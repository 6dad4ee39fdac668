/*
 * Implements the objects through which the host drives a server module: the module itself, its
 * command launcher and process counter, and its documents with their views, file locks and
 * highlighting. Host calls enter through HRESULT methods, and those whose work can raise run it
 * inside SafeCall, which turns exceptions into statuses; the raise hook adds the message and
 * library name. Modules and documents are built in two steps, a constructor that stores its
 * arguments and then Construct, which publishes the object or registers it with the host. A
 * document's lock file and data file handle are taken after loading, given up around saving or
 * renaming, and checked again on each timer event.
 */
#include "server/ServerImplementation.h"

#include "server/ServerImplementation_Options.h"
#include "server/ServerImplementation_Views.h"
#include "runtime/System.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "base/ErrorInfo.h"
#include "base/Exceptions.h"
#include "base/FileHandles.h"
#include "base/Files.h"
#include "base/Modules.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "platform/Window.h"
#include "host-contract/Hooks.h"
#include "runtime/StatusBar.h"
#include "server/Startup.h"
#include "host-contract/VFSAPI.h"
#include "ui/Forms.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

QW_CLASS_IMPL(TCommandLauncher, "RT_ServerImplementation")
QW_CLASS_IMPL(TProcessControl, "RT_ServerImplementation")
QW_CLASS_IMPL(TServerModule, "RT_ServerImplementation")
QW_CLASS_IMPL(TServerDocument, "RT_ServerImplementation")
QW_CLASS_IMPL(THighlightedDocument, "RT_ServerImplementation")

bool TNameLess::operator()(std::string_view A, std::string_view B) const { return CompareText(A, B) < 0; }

namespace {

// The host may pass null for a text; it is read as the empty text, which a string_view built
// straight from the pointer could not do.
std::string_view TextOf(const AnsiChar* P) { return P ? std::string_view(P) : std::string_view(); }

/// The entry at Index of an interface list; an index outside it raises.
template <class T>
const ComPtr<T>& ItemAt(const std::vector<ComPtr<T>>& List, Integer Index) {
  // The negative test comes before the cast: as size_t, -1 would be a huge number. A list of two
  // entries accepts 0 and 1 and raises for 2.
  if (Index < 0 || size_t(Index) >= List.size()) throw EListError("List index out of bounds (%d)", {Index});
  return List[size_t(Index)];
}

}  // namespace

// -- TCommandBuffer -------------------------------------------------------------------------------

std::string_view TCommandBuffer::Text() const {
  if (!FData) return {};
  // Without a size the text is the host's zero-terminated string, read as it was passed.
  if (FSize <= 0) return std::string_view(FData);
  // The search stops at the buffer's end, so a buffer without a terminating zero yields at most
  // FSize characters and nothing beyond it is read.
  const AnsiChar* End = std::find(FData, FData + FSize, '\0');
  return std::string_view(FData, size_t(End - FData));
}

// Copies what fits and reports whether that was everything. One place is kept for the zero: with
// FSize 8, "ABCDEFGHIJ" is stored as "ABCDEFG" and the answer is false. Without a size nothing can
// be written, so only an empty text counts as stored.
bool TCommandBuffer::Assign(std::string_view S) {
  if (FSize <= 0) return S.empty();
  size_t Count = std::min(S.size(), size_t(FSize - 1));
  std::copy_n(S.data(), Count, FData);
  FData[Count] = '\0';
  return Count == S.size();
}

// -- TCommandLauncher -----------------------------------------------------------------------------

void TCommandLauncher::RegisterCommand(const AnsiString& AProcessName, TCommandRunProc ARunProc,
                                       TCommandStateProc AStateProc) {
  // try_emplace leaves an existing entry alone: the first registration of a name stays and a later
  // one for the same name is dropped without notice.
  FCommands.try_emplace(AProcessName, THandler{ARunProc, AStateProc});
}

TCommandRunProc TCommandLauncher::FindRunProc(std::string_view AProcessName) const {
  auto It = FCommands.find(AProcessName);
  return It == FCommands.end() ? nullptr : It->second.RunProc;
}

TCommandStateProc TCommandLauncher::FindStateProc(std::string_view AProcessName) const {
  auto It = FCommands.find(AProcessName);
  return It == FCommands.end() ? nullptr : It->second.StateProc;
}

HRESULT TCommandLauncher::LaunchCommand(AnsiChar* ACommandName, AnsiChar* AParameters, Integer MaxParameterSize,
                                        IServerDocumentView* AContext) {
  return SafeCall([&] {
    TCommandRunProc Run = FindRunProc(TextOf(ACommandName));
    // An unknown command is no error: the host gets a success status, and neither the parameters
    // nor the status bar are touched.
    if (!Run) return;
    // The handler gets the host's own parameter buffer with its size, so it can write an answer
    // back into it, within MaxParameterSize.
    Run(AContext, TCommandBuffer(AParameters, MaxParameterSize));
    ComPtr<IClient> C = Client();
    if (!C) return;
    // A command may have changed what the status bar shows, so the current view refreshes it. The
    // view is asked for after the run, since the command itself can open, close or switch views.
    // With no view left, panes 1 to 3 are reset.
    if (ComPtr<IServerDocumentView> View = OleCheck(&IClient::GetCurrentView, C)) {
      OleCheck(&IServerDocumentView::UpdateStatusBar, View);
    } else {
      for (Integer Pane = 1; Pane <= 3; ++Pane) SetStatusBarState(Pane, {});
    }
  });
}

HRESULT TCommandLauncher::GetCommandState(AnsiChar* ACommandName, AnsiChar* AParameters, IServerDocumentView* AContext,
                                          LongBool& Enabled, LongBool& Checked, LongBool& Visible, AnsiChar* Caption,
                                          AnsiChar* ImageFile) {
  return SafeCall([&] {
    // The defaults are set before the handler is looked up: a command without a state handler, or
    // one that is not registered, shows as enabled, unchecked and visible with empty texts. A
    // handler therefore needs to set just what differs. For LongBool, -1 is true.
    Enabled = -1;
    Checked = 0;
    Visible = -1;
    if (Caption) Caption[0] = '\0';
    if (ImageFile) ImageFile[0] = '\0';
    if (TCommandStateProc State = FindStateProc(TextOf(ACommandName)))
      State(AContext, TextOf(AParameters), Enabled, Checked, Visible, TCommandBuffer(Caption, cCommandStateTextSize),
            TCommandBuffer(ImageFile, cCommandStateTextSize));
  });
}

// -- TProcessControl ------------------------------------------------------------------------------

HRESULT TProcessControl::GetProcessDepth(Integer* Result) {
  return SafeCall([&] { *Result = FProcessDepth; });
}

// The counterpart of PreProcess. The depth counts nested processes: from 0, two PreProcess calls
// and one PostProcess leave 1. Neither parameter is used, so the count covers the module as a
// whole and not a single context.
HRESULT TProcessControl::PostProcess(IInterface*, AnsiChar*) {
  return SafeCall([&] { --FProcessDepth; });
}

HRESULT TProcessControl::PreProcess(IInterface*, AnsiChar*) {
  return SafeCall([&] { ++FProcessDepth; });
}

// Overwrites the count, so PreProcess and PostProcess calls already under way go on from the new
// value.
HRESULT TProcessControl::SetProcessDepth(Integer Value) {
  return SafeCall([&] { FProcessDepth = Value; });
}

// -- Raise hook -----------------------------------------------------------------------------------

WideString GetModuleFileNameOnly() {
  // The address of this very function identifies the library it was linked into, so the name is
  // right whatever program has loaded the library.
  return Utf8ToWide(ExtractFileName(ObjectFileOf(reinterpret_cast<void*>(&GetModuleFileNameOnly))));
}

namespace {

TRaiseHook PreviousRaiseHook = nullptr;
// A flag of its own is needed because PreviousRaiseHook may rightly be null while the hook is
// installed.
bool RaiseHookInstalled = false;

// The safecall boundary records every failure with the source it is given before it calls the
// hook: the hook makes sure that an exception of the module's own family carries its message and
// the library's file name, then passes it on.
void RecordErrorInfoOnRaise(const TCaughtException& E) {
  // E.Object is set for exceptions of the module's own family; for others the record made at the
  // safecall boundary stands as it is. The previous hook is called in both cases.
  if (E.Object) RecordErrorInfo(GetModuleFileNameOnly(), Utf8ToWide(E.Message));
  if (PreviousRaiseHook) PreviousRaiseHook(E);
}

}  // namespace

void InstallRaiseHook() {
  // A second installation would get RecordErrorInfoOnRaise back as the previous hook, and the hook
  // would then call itself without end.
  if (RaiseHookInstalled) return;
  SetSafeCallErrorSource(GetModuleFileNameOnly());
  PreviousRaiseHook = SetRaiseHook(&RecordErrorInfoOnRaise);
  RaiseHookInstalled = true;
}

void RemoveRaiseHook() {
  if (!RaiseHookInstalled) return;
  // Puts back the hook found at installation. Clearing the flag afterwards lets InstallRaiseHook
  // run again.
  SetRaiseHook(PreviousRaiseHook);
  PreviousRaiseHook = nullptr;
  RaiseHookInstalled = false;
}

void Initialize_RT_ServerImplementation() { InstallRaiseHook(); }

void Finalize_RT_ServerImplementation() { RemoveRaiseHook(); }

// -- TServerModule --------------------------------------------------------------------------------

namespace {

// The module that Server answers, as this unit published it (reading Server itself would count a
// reference to a module being taken apart).
TServerModule* PublishedModule = nullptr;

}  // namespace

TServerModule::TServerModule(IClient* AClient, const AnsiString& AModuleName)
    : FClient(AClient), FModuleName(AModuleName) {}

// Must run once after the constructor. Client and Server are published first, so that
// AfterListsCreated, the options pages and the creation hooks can already reach the module through
// them. The launcher and the process control exist before those steps as well.
void TServerModule::Construct() {
  SetClient(FClient);
  SetServer(static_cast<IServerModule*>(this));
  PublishedModule = this;
  CreateCommandLauncher();
  FProcessControl = new TProcessControl;
  AfterListsCreated();
  RegisterOptionsPages();
  if (auto Created = RtlHooks().OnModuleCreated) Created();
  if (auto Created = RtlHooks().OnModuleCreated2) Created();
  // The module's Application takes over the host's application window handle. Without a client, or
  // in a process without an Application object, this step is skipped.
  if (FClient && Application) Application->SetHandle(HWND(OleCheck(&IClient::GetApplicationHandle, FClient)));
}

TServerModule::~TServerModule() {
  // Cleared first: from here on nothing (a hook, a document or view being released) may reach
  // the module through Server, which would count a reference to an object already going.
  if (PublishedModule == this) {
    // The comparison with PublishedModule keeps an older module's destruction from clearing Server
    // when another module has been published since.
    SetServer(nullptr);
    PublishedModule = nullptr;
  }
  // What the hooks save as the module goes can fail (a full disk, an options store that is gone):
  // the failure is said on standard error and the module still goes.
  for (void (*Destroying)() : {RtlHooks().OnModuleDestroying, RtlHooks().OnModuleDestroying2}) {
    // Each hook has its own try block, so a failure in the first does not keep the second from
    // running.
    if (!Destroying) continue;
    try {
      Destroying();
    } catch (const std::exception& E) {
      std::fprintf(stderr, "%s\n", E.what());
    }
  }
  // Views are released while the launcher, the documents and the process control still exist, and
  // the documents before the process control, so code run by these releases still finds the
  // members that are cleared later.
  FViews.clear();
  delete FCommandLauncher;
  FCommandLauncher = nullptr;
  FDocuments.clear();
  delete FProcessControl;
  FProcessControl = nullptr;
  FOptionsPageClasses.clear();
}

void TServerModule::CreateCommandLauncher() { FCommandLauncher = new TCommandLauncher; }

TObject* TServerModule::CreateOptionsForm(const AnsiString&) { return nullptr; }

// This default ignores the show-in-tree flag and makes the document through NewDocument. Leaving
// ADocument empty means that no document was made.
void TServerModule::NewDocumentShowOrHide(const WideString& AKind, const WideString& AFileName, Boolean,
                                          ComPtr<IServerDocument>& ADocument) {
  NewDocument(AKind, AFileName, ADocument);
}

// As with commands, the first class registered under a name stays.
void TServerModule::RegisterOptionsPageClass(const AnsiString& AName, TClass AFormClass) {
  FOptionsPageClasses.try_emplace(AName, AFormClass);
}

TClass TServerModule::FindOptionsPageClass(std::string_view AName) const {
  auto It = FOptionsPageClasses.find(AName);
  return It == FOptionsPageClasses.end() ? nullptr : It->second;
}

HRESULT TServerModule::ApplicationIdle() {
  return SafeCall([&] {
    if (!Application) return;
    // The module's windows live in a window system of the module's own, whose queue only the
    // module reads: the host's loop hands it its turn here. Waiting messages go through the
    // class library's loop (a key is first a shortcut, a hint's message the hint's), then the
    // class library does its idle work; the WM_USER posted before it (as when a message is
    // waiting) keeps the idle step from waiting for input that the host, not this queue,
    // receives, and is taken back afterwards.
    MSG Msg{};
    Application->ProcessMessages();
    HWND AppWindow = Application->Handle();
    PostMessage(AppWindow, WM_USER, 0, 0);
    Application->Idle(Msg);
    // The filter takes WM_USER messages of the application window and leaves other messages queued
    // for the next turn.
    while (PeekMessage(&Msg, AppWindow, WM_USER, WM_USER, PM_REMOVE)) {}
  });
}

HRESULT TServerModule::ReceiveNotification(INotification*) { return S_OK; }

HRESULT TServerModule::CreateDocument(const WideString& AKind, const WideString& AFileName, IServerDocument** Result) {
  return CreateDocumentShowOrHide(AKind, AFileName, true, Result);
}

HRESULT TServerModule::CreateDocumentShowOrHide(const WideString& AKind, const WideString& AFileName,
                                                Boolean AShowInTree, IServerDocument** Result) {
  *Result = nullptr;
  return SafeCall([&] {
    ComPtr<IServerDocument> Document;
    NewDocumentShowOrHide(AKind, AFileName, AShowInTree, Document);
    if (!Document) return;
    // The list takes a reference of its own, and Detach hands the local one to the caller. The
    // document thus stays alive until both DestroyDocument has removed it and the caller has let
    // go.
    FDocuments.push_back(Document);
    *Result = Document.Detach();
  });
}

// Ends the module's hold on a document: the file lock is given up first, while the document is
// certainly alive, then the list entry goes. Entries are compared by address. A document that is
// not in the list still has its ownership released, and nothing is erased.
HRESULT TServerModule::DestroyDocument(IServerDocument* ADocument) {
  return SafeCall([&] {
    ComPtr<IServerDocument> Keep(ADocument);  // the list may hold the last reference
    OleCheck(&IServerDocument::ReleaseFileOwnership, ADocument);
    auto It = std::find_if(FDocuments.begin(), FDocuments.end(),
                           [&](const ComPtr<IServerDocument>& D) { return D.Get() == ADocument; });
    if (It != FDocuments.end()) FDocuments.erase(It);
  });
}

HRESULT TServerModule::GetClient(IClient** Result) {
  *Result = FClient;
  // The caller receives a counted reference, as is usual for an interface returned through an out
  // parameter, and has to release it.
  if (FClient) FClient->AddRef();
  return S_OK;
}

// The module owns the launcher and deletes it in its destructor. No reference is added here, so
// the pointer must not be used after the module is gone. GetProcessControl works the same way.
HRESULT TServerModule::GetCommandLauncher(ICommandLauncher** Result) {
  *Result = FCommandLauncher;
  return S_OK;
}

HRESULT TServerModule::GetDocumentCount(Integer* Result) {
  *Result = Integer(FDocuments.size());
  return S_OK;
}

HRESULT TServerModule::GetDocuments(Integer Index, IServerDocument** Result) {
  *Result = nullptr;
  // Result is cleared beforehand, so an index out of range leaves null there while SafeCall turns
  // the EListError into a failure status.
  return SafeCall([&] { *Result = ComPtr<IServerDocument>(ItemAt(FDocuments, Index)).Detach(); });
}

HRESULT TServerModule::GetHandle(Cardinal* Result) {
  // dladdr looks up a function of this library, and the base address it finds serves as the module
  // handle; 0 means the lookup failed.
  Dl_info Info{};
  *Result = dladdr(reinterpret_cast<void*>(&GetModuleFileNameOnly), &Info)
                ? Cardinal(reinterpret_cast<uintptr_t>(Info.dli_fbase))
                : 0;
  return S_OK;
}

HRESULT TServerModule::GetModuleName(WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(FModuleName); });
}

HRESULT TServerModule::GetProcessControl(IProcessControl** Result) {
  *Result = FProcessControl;
  return S_OK;
}

HRESULT TServerModule::GetViewCount(Integer* Result) {
  *Result = Integer(FViews.size());
  return S_OK;
}

HRESULT TServerModule::GetViews(Integer Index, IServerView** Result) {
  *Result = nullptr;
  return SafeCall([&] { *Result = ComPtr<IServerView>(ItemAt(FViews, Index)).Detach(); });
}

HRESULT TServerModule::CreateOptionsView(const WideString& AName, IDocumentOptionsView** Result) {
  *Result = nullptr;
  // Option views wrap the form that CreateOptionsForm makes; no form, no view.
  return SafeCall([&] {
    TObject* Form = CreateOptionsForm(WideToUtf8(AName));
    if (!Form) return;
    auto* OptionsForm = dynamic_cast<TDocumentOptionsForm*>(Form);
    if (!OptionsForm) {
      // No view has taken the form over at this point, so it has to be freed here before the raise
      // or it would leak.
      Free(Form);
      throw EInvalidCast("An options view needs a document options form");
    }
    *Result = ComPtr<IDocumentOptionsView>(new TDocumentOptionsView(OptionsForm)).Detach();
  });
}

HRESULT TServerModule::CreateServerView(const WideString&, IServerView** Result) {
  *Result = nullptr;
  return S_OK;
}

HRESULT TServerModule::CreateServerDocView(const WideString&, IServerDocument*, IServerDocumentView** Result) {
  *Result = nullptr;
  return S_OK;
}

HRESULT TServerModule::RemoveServerView(IServerView* AView) {
  return SafeCall([&] {
    // Views are matched by address and one entry is erased per call. AddServerView does not look
    // for duplicates, so a view added twice has to be removed twice. An unknown view is ignored.
    auto It =
        std::find_if(FViews.begin(), FViews.end(), [&](const ComPtr<IServerView>& V) { return V.Get() == AView; });
    if (It != FViews.end()) FViews.erase(It);
  });
}

HRESULT TServerModule::AddServerView(IServerView* AView) {
  return SafeCall([&] { FViews.emplace_back(AView); });
}

HRESULT TServerModule::CreateOptionsPageByName(const WideString& OptionsPageName, IOptionsPage** Result) {
  *Result = nullptr;
  return SafeCall(
      [&] { *Result = CreateOptionsPageFromClass(FindOptionsPageClass(WideToUtf8(OptionsPageName))).Detach(); });
}

HRESULT TServerModule::FlushOptions() { return S_OK; }

HRESULT TServerModule::ReloadOptions() { return S_OK; }

// -- TServerDocument ------------------------------------------------------------------------------

class TDocumentTimerHandler : public TInterfacedObject, public ITimerHandler {
  QW_CLASS(TDocumentTimerHandler, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, ITimerHandler)
public:
  explicit TDocumentTimerHandler(TServerDocument* ADocument) : FDocument(ADocument) {}
  // The timer manager can hold this handler longer than the document lives. After Detach the
  // pointer is null and a late event does nothing.
  HRESULT HandleTimerEvent(Cardinal ID) override {
    return SafeCall([&] {
      if (FDocument) FDocument->HandleTimerEvent(ID);
    });
  }
  void Detach() { FDocument = nullptr; }

private:
  TServerDocument* FDocument;  // not counted; cleared when the document goes
};

QW_CLASS_IMPL(TDocumentTimerHandler, "RT_ServerImplementation")

namespace {

ComPtr<ITimerManager> TimerManager() {
  // Without a client the answer is empty, and the callers then skip registering or removing the
  // handler.
  ComPtr<IClient> C = Client();
  return C ? OleCheck(&IClient::GetTimerManager, C) : ComPtr<ITimerManager>();
}

void Broadcast(INotification* Notification) {
  // Callers pass a newly made notification that nobody holds yet. Keep gives it its first
  // reference, so it is freed at the end of the call also when there is no client or the broadcast
  // raises.
  ComPtr<INotification> Keep(Notification);
  if (ComPtr<IClient> C = Client()) OleCheck(&IClient::BroadcastNotification, C, Notification);
}

}  // namespace

TServerDocument::TServerDocument(IServerModule* AServerModule, const AnsiString& AKind, const AnsiString& AFileName)
    : FFileName(AFileName), FKind(AKind), FServerModule(AServerModule) {}

// Must follow the constructor. The timer handler is registered before the views are made; it is a
// separate object with an uncounted pointer back, so the registration does not keep the document
// alive.
void TServerDocument::Construct() {
  FTimerHandler = ComPtr<TDocumentTimerHandler>(new TDocumentTimerHandler(this));
  if (ComPtr<ITimerManager> Timers = TimerManager())
    FTimerHandlerId = OleCheck(&ITimerManager::AddHandler, Timers, static_cast<ITimerHandler*>(FTimerHandler.Get()),
                               Cardinal(10000), true);
  FOwnedByOther = false;
  CreateViews();
  AfterCreateViews();
}

TServerDocument::~TServerDocument() {
  if (FTimerHandler) {
    // Detaching comes before the attempt to unregister, so that even if RemoveHandler fails the
    // handler can no longer call into the destroyed document.
    FTimerHandler->Detach();
    try {
      if (ComPtr<ITimerManager> Timers = TimerManager())
        OleCheck(&ITimerManager::RemoveHandler, Timers, FTimerHandlerId);
    } catch (const std::exception&) {
      // The host may be going away; the handler no longer reaches this document anyway.
    }
  }
  // A view the host keeps longer than the document must not reach it any more.
  for (const ComPtr<IServerDocumentView>& View : FViews)
    if (auto* DocView = dynamic_cast<TServerDocView*>(View.Get())) DocView->DocumentDestroyed();
  FViews.clear();
}

HRESULT TServerDocument::AddView(IServerDocumentView* AView) {
  return SafeCall([&] { FViews.emplace_back(AView); });
}

HRESULT TServerDocument::SetModified(LongBool Value) {
  return SafeCall([&] {
    // Compares truth, not bits: -1 and 1 both mean modified, so going from one to the other
    // neither stores the value nor sends a notification.
    if ((Value != 0) == (FModified != 0)) return;
    FModified = Value;
    Broadcast(new TDocumentNotification(cDocumentModifiedChanged, this));
  });
}

HRESULT TServerDocument::SetIsShown(LongBool Value) {
  FIsShown = Value;
  return S_OK;
}

HRESULT TServerDocument::SetBeingClosed(LongBool Value) {
  FBeingClosed = Value;
  return S_OK;
}

HRESULT TServerDocument::Focus() { return S_OK; }

HRESULT TServerDocument::DoFileLoad(LongBool* Result) {
  return SafeCall([&] {
    // Runs before the ownership check below, so that WarnIfOwned judges by the lock files still
    // there after this step.
    DeleteStaleLockFile(FFileName);
    LongBool Success = 0;
    LoadFile(Success);
    *Result = Success;
    // The date is refreshed even when the load failed; the lock, in contrast, is only sought for a
    // file that was loaded.
    OleCheck(UpdateModifiedDate());
    if (!Success) return;
    // Without a workspace the open warning takes its default level.
    const TFileOwnershipWarningLevel Level = GetFileOwnershipSettings().WarningLevelOpen;
    if (WarnIfOwned(Level)) return;
    Acquire();
    if (!FLockFailure.empty()) ReportLockFailure(FFileName, FLockFailure, Level);
  });
}

// Writes the file through SaveFile without any ownership check; the DoSafe methods put those
// checks in front. The scope exit runs on leaving, whatever SaveFile reports: it rereads the
// file's date, so that the document's own write does not leave an outdated one, and lets the host
// save a preview.
bool TServerDocument::Save(const WideString& AKind) {
  LongBool Success = 0;
  TScopeExit After([&] {
    OleCheck(UpdateModifiedDate());
    ComPtr<IClient> C = Client();
    if (!C) return;
    if (ComPtr<IDocumentPreviewManager> Previews = OleCheck(&IClient::GetDocumentPreviewManager, C))
      OleCheck(&IDocumentPreviewManager::SavePreview, Previews, static_cast<IServerDocument*>(this));
  });
  SaveFile(AKind, Success);
  return Success != 0;
}

HRESULT TServerDocument::DoFileSave(const WideString& AKind, LongBool* Result) {
  return SafeCall([&] { *Result = Save(AKind) ? -1 : 0; });
}

HRESULT TServerDocument::SupportsReload(LongBool* Result) {
  *Result = 0;
  return S_OK;
}

HRESULT TServerDocument::GetCanClose(LongBool* Result) {
  *Result = -1;
  return S_OK;
}

HRESULT TServerDocument::GetCount(Integer* Result) {
  *Result = Integer(FViews.size());
  return S_OK;
}

HRESULT TServerDocument::GetFileName(WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(FFileName); });
}

HRESULT TServerDocument::SetFileName(const WideString& AFileName, WideString* Result) {
  return SafeCall([&] {
    AnsiString Previous = FFileName;
    *Result = Utf8ToWide(Previous);
    // The name changes before the broadcast, so a listener that asks the document gets the new
    // name; the old one travels with the notification. Nothing on disk is renamed and no lock is
    // moved here, which is why DoSafeChangeFileNameAndSave releases the lock before it calls this.
    FFileName = WideToUtf8(AFileName);
    // Saving through a temporary ".$$$" name is not a rename.
    if (!SameText(ExtractFileExt(Previous), ".$$$") && !SameText(ExtractFileExt(FFileName), ".$$$"))
      Broadcast(TDocumentNotification::CreateForRename(cDocumentNameChanging, this, Previous));
  });
}

HRESULT TServerDocument::GetKind(WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(FKind); });
}

HRESULT TServerDocument::GetModified(LongBool* Result) {
  *Result = FModified;
  return S_OK;
}

HRESULT TServerDocument::GetIsShown(LongBool* Result) {
  *Result = FIsShown;
  return S_OK;
}

HRESULT TServerDocument::GetBeingClosed(LongBool* Result) {
  *Result = FBeingClosed;
  return S_OK;
}

HRESULT TServerDocument::GetFileModifiedDate(TDateTime* Result) {
  *Result = FFileModifiedDate;
  return S_OK;
}

HRESULT TServerDocument::UpdateModifiedDate() {
  return SafeCall([&] { FFileModifiedDate = VFS_FileAge(FFileName); });
}

HRESULT TServerDocument::GetServerModule(IServerModule** Result) {
  *Result = ComPtr<IServerModule>(FServerModule).Detach();
  return S_OK;
}

HRESULT TServerDocument::GetView(Integer Index, IServerDocumentView** Result) {
  *Result = nullptr;
  return SafeCall([&] { *Result = ComPtr<IServerDocumentView>(ItemAt(FViews, Index)).Detach(); });
}

// Returns the first view whose name matches with case ignored. When there is none the status is
// still success and Result stays null, so callers have to test the pointer.
HRESULT TServerDocument::GetViewByName(const WideString& ViewName, IServerDocumentView** Result) {
  *Result = nullptr;
  return SafeCall([&] {
    for (const ComPtr<IServerDocumentView>& V : FViews)
      if (SameText(WideToUtf8(OleCheck(&IServerDocumentView::GetViewName, V)), WideToUtf8(ViewName))) {
        *Result = ComPtr<IServerDocumentView>(V).Detach();
        return;
      }
  });
}

HRESULT TServerDocument::NotifyViews(INotification* ANotification) {
  return SafeCall([&] {
    // Index and size are read anew on each round: a view may add another while it handles the
    // notification, and growth of the vector would invalidate the iterators of a range loop.
    for (size_t I = 0; I < FViews.size(); ++I)
      OleCheck(&IServerDocumentView::ReceiveNotification, FViews[I], ANotification);
  });
}

HRESULT TServerDocument::GetSupportsOwnSave(LongBool* Result) {
  *Result = 0;
  return S_OK;
}

HRESULT TServerDocument::GetContextHelpTopicName(WideString* Result) {
  return SafeCall([&] {
    // Without a server module the name part is empty and the topic starts with the delimiter.
    WideString Module = FServerModule ? OleCheck(&IServerModule::GetModuleName, FServerModule) : WideString();
    *Result = Module + Utf8ToWide(cContextHelpDelimiter) + Utf8ToWide(FKind);
  });
}

HRESULT TServerDocument::SetFileModifiedDate(TDateTime AValue) {
  FFileModifiedDate = AValue;
  return S_OK;
}

// Ownership of the file.

void TServerDocument::AcquireDataFile() {
  // Held only with the lock file, and only a regular file (a FIFO would not open until written).
  if (!Owns() || FDataFileHandle != -1) return;
  TFileOwnershipSettings S = GetFileOwnershipSettings();
  struct stat St;
  if (S.Available && S.Enabled && stat(FFileName.c_str(), &St) == 0 && S_ISREG(St.st_mode))
    FDataFileHandle = FileOpen(FFileName, GetDataFileOpenMode());
  // The rest of the class tests against -1 for "not open", so any negative answer of FileOpen is
  // brought to that one value.
  if (FDataFileHandle < 0) FDataFileHandle = -1;
}

void TServerDocument::ReleaseDataFile() {
  if (FDataFileHandle != -1) FileClose(FDataFileHandle);
  FDataFileHandle = -1;
}

// Tries to take the lock file and, with it, the data file. It does not raise when the lock cannot
// be had: callers check Owns() for success and FLockFailure for a reason worth reporting. A name
// without a folder, such as "Sheet1.SchDoc" for a document not saved yet, is not locked at all.
void TServerDocument::Acquire() {
  if (ExtractFileDir(FFileName).empty() || Owns()) return;
  // The text describes the latest attempt alone. It stays empty when locking is switched off or
  // someone else owns the file, since neither is a failure to report.
  FLockFailure.clear();
  TFileOwnershipSettings S = GetFileOwnershipSettings();
  if (!S.Available || !S.Enabled) return;
  if (!S.EnabledOutputDirectory && IsInOutputDirectory(FFileName)) return;
  // Another program's lock file stands: this one cannot own the file, also when the host asks.
  AnsiString Computer, User;
  if (IsFileOwnedByOther(FFileName, Computer, User)) return;
  FLockFileHandle = CreateLockFile(FFileName);
  // errno still belongs to CreateLockFile here, so no other call may be put in between.
  if (FLockFileHandle == -1) {
    // A lock file made by another program meanwhile is its owner's, which the next check finds;
    // anything else leaves the file unlocked, and nobody owns it.
    if (errno != EEXIST) FLockFailure = SysErrorMessage(errno);
    return;
  }
  AcquireDataFile();
  FOwnedByOther = false;
}

// Closes the data file first, because it is held only together with the lock file. Without
// ownership nothing is closed or deleted.
void TServerDocument::Release_() {
  FLockFailure.clear();
  if (!GetFileOwnershipSettings().Available || !Owns()) return;
  ReleaseDataFile();
  // The returned value becomes the new handle, so a caller has to ask Owns() again to learn
  // whether the lock is gone; HandleTimerEvent does so before it broadcasts.
  FLockFileHandle = DeleteLockFile(FFileName, FLockFileHandle);
}

// Checks for a foreign lock, keeps the finding in FOwnedByOther and answers true when another
// owner was found and a workspace is there to handle the warning. A file this document owns itself
// is answered at once without looking at the lock file.
bool TServerDocument::WarnIfOwned(TFileOwnershipWarningLevel AWarningLevel) {
  FOwnedByOther = false;
  if (Owns()) return false;
  AnsiString Computer, User;
  if (!IsFileOwnedByOther(FFileName, Computer, User)) return false;
  FOwnedByOther = true;
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  // Without a workspace the answer is false although the file is owned. DoFileLoad then goes on to
  // Acquire, which checks the owner again and leaves the file unlocked.
  if (!Workspace) return false;
  // When the workspace registers the file for its bulk warning, no separate report is made here;
  // the answer is true either way.
  if (!OleCheck(&IWorkspace::DM_FileOwnership_BulkWarnRegister, Workspace, FFileName))
    ReportFileOwnership(FFileName, Computer, User, AWarningLevel);
  return true;
}

HRESULT TServerDocument::WarnIfOwnedByOther(TFileOwnershipWarningLevel AWarningLevel, LongBool* Result) {
  return SafeCall([&] { *Result = WarnIfOwned(AWarningLevel) ? -1 : 0; });
}

HRESULT TServerDocument::AcquireFileOwnership() {
  return SafeCall([&] { Acquire(); });
}

HRESULT TServerDocument::ReleaseFileOwnership() {
  return SafeCall([&] { Release_(); });
}

HRESULT TServerDocument::ReleaseDataFileHandle() {
  return SafeCall([&] { ReleaseDataFile(); });
}

HRESULT TServerDocument::AcquireDataFileHandle() {
  return SafeCall([&] { AcquireDataFile(); });
}

HRESULT TServerDocument::OwnsFile(Boolean* Result) {
  *Result = Owns();
  return S_OK;
}

// Saves under the current name. A foreign lock or a lock failure that persists is reported at the
// save level and ends the call with Result 0 and a success status, so the caller has to look at
// Result to know whether anything was written.
HRESULT TServerDocument::DoSafeFileSave(const WideString& AKind, LongBool* Result) {
  return SafeCall([&] {
    *Result = 0;
    AnsiString Computer, User;
    if (IsFileOwnedByOther(FFileName, Computer, User)) {
      ReportFileOwnership(FFileName, Computer, User, GetFileOwnershipSettings().WarningLevelSave);
      return;
    }
    // A document whose file could not be locked saves nothing until it can be.
    if (!FLockFailure.empty()) {
      // Acquire clears the old failure before it tries again, so a text found afterwards comes
      // from this attempt.
      Acquire();
      if (!FLockFailure.empty()) {
        ReportLockFailure(FFileName, FLockFailure, GetFileOwnershipSettings().WarningLevelSave);
        return;
      }
    }
    // The document's own open handle on the data file must not stand in the way of writing it. The
    // lock file stays, so ownership is kept during the save, and the scope exit opens the data
    // file again even if Save raises.
    ReleaseDataFile();
    TScopeExit Reacquire([&] { AcquireDataFile(); });
    *Result = Save(AKind) ? -1 : 0;
  });
}

HRESULT TServerDocument::DoSafeChangeFileNameAndSave(const WideString& ANewFileName, const WideString& AKind,
                                                     LongBool* Result) {
  return SafeCall([&] {
    *Result = 0;
    AnsiString NewName = WideToUtf8(ANewFileName);
    AnsiString Computer, User;
    // The check is for the new name, and comes before anything changes: if the target is owned by
    // another, the document keeps its name and its lock.
    if (IsFileOwnedByOther(NewName, Computer, User)) {
      ReportFileOwnership(NewName, Computer, User, GetFileOwnershipSettings().WarningLevelSave);
      return;
    }
    // The lock is deleted by way of FFileName, so it has to go while the document still has the
    // old name; after the change the wrong lock file would be addressed.
    Release_();
    // Scope exits run in reverse order: Restore, declared later, first puts the old name back if
    // nothing was written, and then Acquire locks whichever name the document ended up with.
    TScopeExit Reacquire([&] { Acquire(); });
    // Read before the name changes, because the change may mark the document as modified, and a
    // failed save must not leave that mark on a clean document.
    LongBool WasModified = 0;
    OleCheck(GetModified(&WasModified));
    WideString Previous;
    OleCheck(SetFileName(ANewFileName, &Previous));
    // The document takes the new name (a unit its new unit name) for the writing; when nothing
    // was written it gets its own back, unmodified if it was.
    bool Saved = false;
    TScopeExit Restore([&] {
      if (Saved) return;
      WideString Ignored;
      SetFileName(Previous, &Ignored);
      if (!WasModified) SetModified(0);
    });
    Saved = Save(AKind);
    *Result = Saved ? -1 : 0;
  });
}

void TServerDocument::BroadcastOwnershipChanged() {
  Broadcast(new TDocumentNotification(cDocumentOwnershipChanged, this));
}

// Brings ownership in line with the current settings and lock files. With locking enabled it
// releases files in excluded output directories and retries files it does not own; with locking
// disabled it gives up its own lock and merely watches for others. Listeners are told when
// ownership changes hands, not on every event.
void TServerDocument::HandleTimerEvent(Cardinal ID) {
  if (ID != FTimerHandlerId) return;
  TFileOwnershipSettings S = GetFileOwnershipSettings();
  if (!S.Available) return;
  if (S.Enabled) {
    if (!S.EnabledOutputDirectory && IsInOutputDirectory(FFileName)) {
      FLockFailure.clear();
      if (Owns()) {
        Release_();
        if (!Owns()) BroadcastOwnershipChanged();
      }
    } else if (!Owns()) {
      // This check runs again on each event, so it asks for the warning level None. As soon as the
      // other owner's lock file is gone, the same event goes on to take the lock and reports the
      // file as unlocked.
      if (WarnIfOwned(eFileOwnershipWarningLevel_None)) return;
      Acquire();
      if (Owns()) {
        ReportUnlockedFileMessage(FFileName, GetLocalComputerName(), GetLocalUserName());
        BroadcastOwnershipChanged();
      }
    }
    return;
  }
  FLockFailure.clear();
  if (Owns()) {
    Release_();
    if (!Owns()) BroadcastOwnershipChanged();
    return;
  }
  AnsiString Computer, User;
  bool Other = IsFileOwnedByOther(FFileName, Computer, User);
  // Only a difference from the last finding is broadcast: a file that stays locked by the same or
  // another user causes one notification, and its release a second one.
  if (Other != FOwnedByOther) {
    FOwnedByOther = Other;
    BroadcastOwnershipChanged();
  }
}

// Snippets: none here.

HRESULT TServerDocument::CreateSnippetFile(IServerDocumentView*, const WideString&, TSnippetCreationMode, Boolean,
                                           Boolean* Result) {
  *Result = false;
  return S_OK;
}

HRESULT TServerDocument::ZoomSnippetContents() { return S_OK; }

HRESULT TServerDocument::GetSnippetView(IServerDocumentView** Result) {
  *Result = nullptr;
  return S_OK;
}

HRESULT TServerDocument::PlaceSnippet(const WideString&, IServerDocumentView*) { return S_OK; }

HRESULT TServerDocument::CanPlaceSnippet(const WideString& ASnippetPath, Boolean* Result) {
  *Result = false;
  return SafeCall([&] {
    ComPtr<IClient> C = Client();
    if (!C) return;
    // A snippet fits when the client derives this document's own kind from the snippet's path,
    // case ignored. Without a client the answer stays false.
    WideString Kind = OleCheck(&IClient::GetDocumentKindFromDocumentPath, C, ASnippetPath);
    *Result = SameText(WideToUtf8(Kind), FKind);
  });
}

HRESULT TServerDocument::CanCreateSnippet(IServerDocumentView*, TSnippetCreationMode, Boolean, Boolean* Result) {
  *Result = false;
  return S_OK;
}

// -- THighlightedDocument -------------------------------------------------------------------------

THighlightedDocument::~THighlightedDocument() { delete FHighlighter; }

// The HL_ methods hand their work to FHighlighter, which has to be set before the first call; the
// document owns it and deletes it in its destructor. SafeCall keeps the highlighter's exceptions
// from crossing the interface.
HRESULT THighlightedDocument::HL_Begin() {
  return SafeCall([&] { FHighlighter->HL_Begin(); });
}

HRESULT THighlightedDocument::HL_End() {
  return SafeCall([&] { FHighlighter->HL_End(); });
}

HRESULT THighlightedDocument::HL_Perform() {
  return SafeCall([&] { FHighlighter->HL_Perform(); });
}

HRESULT THighlightedDocument::HL_HighlightMethod_Add(RT_Workspace::THighlightMethod AHighlightMethod) {
  return SafeCall([&] { FHighlighter->HL_HighlightMethod_Add(AHighlightMethod); });
}

HRESULT THighlightedDocument::HL_HighlightMethod_Remove(RT_Workspace::THighlightMethod AHighlightMethod) {
  return SafeCall([&] { FHighlighter->HL_HighlightMethod_Remove(AHighlightMethod); });
}

HRESULT THighlightedDocument::HL_HighlightMethod_Clear(RT_Workspace::THighlightMethod AHighlightMethod) {
  return SafeCall([&] { FHighlighter->HL_HighlightMethod_Clear(AHighlightMethod); });
}

HRESULT THighlightedDocument::HL_HighlightMethod_IsApplicable(RT_Workspace::THighlightMethod AHighlightMethod,
                                                              Boolean* Result) {
  // The highlighter writes straight into the caller's variable, which is not preset here, so its
  // value counts only when the status is success.
  return SafeCall([&] { FHighlighter->HL_HighlightMethod_IsApplicable(AHighlightMethod, *Result); });
}

HRESULT THighlightedDocument::HL_Register_DMObject(RT_Workspace::IDMObject* AnObject) {
  return SafeCall([&] { FHighlighter->HL_Register_DMObject(AnObject); });
}

HRESULT THighlightedDocument::HL_Register_NetItem(RT_Workspace::INetItem* ANetItem) {
  return SafeCall([&] { FHighlighter->HL_Register_NetItem(ANetItem); });
}

HRESULT THighlightedDocument::HL_Register_Net(RT_Workspace::INet* ANet) {
  return SafeCall([&] { FHighlighter->HL_Register_Net(ANet); });
}

HRESULT THighlightedDocument::HL_Register_Bus(RT_Workspace::IBus* ABus) {
  return SafeCall([&] { FHighlighter->HL_Register_Bus(ABus); });
}

HRESULT THighlightedDocument::HL_Register_Part(RT_Workspace::IPart* APart) {
  return SafeCall([&] { FHighlighter->HL_Register_Part(APart); });
}

HRESULT THighlightedDocument::HL_Register_Component(RT_Workspace::IComponent* AComponent) {
  return SafeCall([&] { FHighlighter->HL_Register_Component(AComponent); });
}

HRESULT THighlightedDocument::HL_Register_VHDLEntity(RT_Workspace::IVHDLEntity* AVHDLEntity) {
  return SafeCall([&] { FHighlighter->HL_Register_VHDLEntity(AVHDLEntity); });
}

HRESULT THighlightedDocument::HL_Register_Area(const TRect& AnArea) {
  return SafeCall([&] { FHighlighter->HL_Register_Area(AnArea); });
}

HRESULT THighlightedDocument::HL_UnRegister_Object(RT_Workspace::IDMObject* AnObject) {
  return SafeCall([&] { FHighlighter->HL_UnRegister_Object(AnObject); });
}

HRESULT THighlightedDocument::HL_UnRegister_AllObjects() {
  return SafeCall([&] { FHighlighter->HL_UnRegister_AllObjects(); });
}

HRESULT THighlightedDocument::HL_ObjectCount(Integer* Result) {
  return SafeCall([&] { FHighlighter->HL_ObjectCount(*Result); });
}

HRESULT THighlightedDocument::HL_Objects(Integer AnIndex, RT_Workspace::IDMObject** Result) {
  *Result = nullptr;
  return SafeCall([&] {
    // The object is received in a ComPtr and detached only after the call has succeeded. If the
    // highlighter raises, the reference is released and the caller's pointer stays null.
    // HL_GetHighlightedNet and HL_GetLinkedObject follow the same pattern.
    ComPtr<RT_Workspace::IDMObject> Answer;
    FHighlighter->HL_Objects(AnIndex, Answer);
    *Result = Answer.Detach();
  });
}

HRESULT THighlightedDocument::HL_SetHighlightedNet(RT_Workspace::INet* ANet) {
  return SafeCall([&] { FHighlighter->HL_SetHighlightedNet(ANet); });
}

HRESULT THighlightedDocument::HL_GetHighlightedNet(RT_Workspace::INet** Result) {
  *Result = nullptr;
  return SafeCall([&] {
    ComPtr<RT_Workspace::INet> Answer;
    FHighlighter->HL_GetHighlightedNet(Answer);
    *Result = Answer.Detach();
  });
}

HRESULT THighlightedDocument::HL_GetLinkedObject(RT_Workspace::IDMObject* ADMObject, RT_Workspace::IDMObject** Result) {
  *Result = nullptr;
  return SafeCall([&] {
    ComPtr<RT_Workspace::IDMObject> Answer;
    FHighlighter->HL_GetLinkedObject(ADMObject, Answer);
    *Result = Answer.Detach();
  });
}

// ADMObject goes through to the highlighter unchanged and is not cleared first, unlike the results
// of the getters above, so what it holds on entry reaches the highlighter. HL_XProbeChooseObject
// does the same.
HRESULT THighlightedDocument::HL_ChooseObjectGraphically(RT_Workspace::IDMObject** ADMObject, Boolean* Result) {
  return SafeCall([&] { FHighlighter->HL_ChooseObjectGraphically(ADMObject, *Result); });
}

HRESULT THighlightedDocument::HL_XProbeChooseObject(RT_Workspace::IDMObject** ADMObject, Boolean* Result) {
  return SafeCall([&] { FHighlighter->HL_XProbeChooseObject(ADMObject, *Result); });
}

}  // namespace qw
