/*
 * Plays the host application to a set of server modules, answering their calls for messages,
 * panels, timers, processes and documents. One THost holds the state, and the client and the
 * launcher refer back to it. Posted processes, synchronized work and timers wait until
 * THost::Idle, which runs them through the client's ApplicationIdle before the modules and scripts
 * get their turn. A document is opened by offering it to the modules in order, and its opening and
 * closing are broadcast to modules and registered handlers. Boards take a separate path, through a
 * server made when the first one opens.
 */
#include "Host.h"
#include "SchServer.h"

#include "HostMainWindow.h"
#include "HostScripting.h"
#include "PcbServer.h"
#include "ui/Forms.h"

#include <algorithm>
#include <cstdio>

#include "base/Clock.h"
#include "base/Exceptions.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/ClientProcs.h"
#include "runtime/Param.h"
#include "runtime/Numbers.h"
#include "host-contract/ClientServerInterface.h"

namespace qwhost {

using namespace qw;
using namespace qw::ClientProcs;
using namespace qw::RT_ClientServerInterface;
using namespace qw::RT_ThreadSync;

namespace {
// Set by THost's constructor and cleared by its destructor. It serves code that has no reference
// to a host, such as TTimerManager::Tick, so it can be null and must be tested.
THost* TheHost = nullptr;

/// A whole-number value of a process's parameters; 0 when it is not there or not a number.
Integer ParamNumber(const AnsiChar* Params, std::string_view Name) {
  Integer N = 0;
  // N counts only when Str2Int reports success, so whatever a failed conversion leaves in it is
  // not passed on.
  return Str2Int(Trim(ParamText(Params, Name)), N) ? N : 0;
}
}  // namespace

// Null parameters and a missing name both give an empty string, so a caller cannot tell a missing
// value from an empty one. A value that is found is decoded before it is returned.
AnsiString ParamText(const AnsiChar* Params, std::string_view Name) {
  AnsiString V;
  return Params && GetState_ParameterValue(Params, Name, V) ? DecodeParameterString(V) : AnsiString();
}

// -- messages -------------------------------------------------------------------------------------

void TMessages::Add(std::string_view Class, std::string_view Text, std::string_view Document, TAction Action) {
  std::string Line = "[" + std::string(Class) + "] ";
  const std::string Name = ExtractFileName(AnsiString(Document));
  // The file name is added only when the text does not mention it. For a document named amp.txt,
  // the text "saved" becomes "amp.txt saved" after the class, while "amp.txt saved" stays as it
  // is.
  if (!Name.empty() && Text.find(Name) == std::string_view::npos) Line += Name + " ";
  Line += Text;
  // One lock covers both lists, so a line and its action keep the same index, which ActionOf
  // relies on. Printing under it keeps the output in the order of the list.
  std::lock_guard Guard(FLock);
  std::printf("%s\n", Line.c_str());
  std::fflush(stdout);
  FLines.push_back(std::move(Line));
  FActions.push_back(std::move(Action));
}

// Returns a copy, so the caller runs the action after the lock is released and the action may
// itself add messages. An index past the end gives a default-made TAction.
TMessages::TAction TMessages::ActionOf(std::size_t Index) {
  std::lock_guard Guard(FLock);
  return Index < FActions.size() ? FActions[Index] : TAction{};
}

// A reader passes the number of lines it has already seen: with five lines held, 3 gives the lines
// at indexes 3 and 4, and 5 gives none.
std::vector<std::string> TMessages::LinesSince(std::size_t From) {
  std::lock_guard Guard(FLock);
  if (From >= FLines.size()) return {};
  return {FLines.begin() + std::ptrdiff_t(From), FLines.end()};
}

// -- user-interface manager -----------------------------------------------------------------------

HRESULT TGUIManager::SetPanelVisibleInCurrentForm(const WideString& AViewName, LongBool IsVisible) {
  return SafeCall([&] {
    if (IsVisible && Host && Host->MainWindow) Host->MainWindow->ShowPanel(WideToUtf8(AViewName));
  });
}

HRESULT TGUIManager::SetPanelActiveInCurrentForm(const WideString& AViewName) {
  return SafeCall([&] {
    if (Host && Host->MainWindow) Host->MainWindow->ShowPanel(WideToUtf8(AViewName));
  });
}

HRESULT TGUIManager::AddKeyToBuffer(Integer KeyId, LongBool Alt, LongBool Shift, LongBool Ctrl, LongBool* Result) {
  // True is answered as -1 and false as 0, as in the other LongBool results here. Without a main
  // window the key is not taken and the answer is 0.
  return SafeCall([&] {
    *Result = Host && Host->MainWindow && Host->MainWindow->BufferKey(Word(KeyId), Alt, Shift, Ctrl) ? -1 : 0;
  });
}

HRESULT TGUIManager::LaunchCurrentHotkey() {
  return SafeCall([&] {
    if (Host && Host->MainWindow) Host->MainWindow->LaunchHotkey();
  });
}

HRESULT TGUIManager::ShowTreeAsPopup(const WideString& TreeID) {
  return SafeCall([&] {
    if (Host && Host->MainWindow) Host->MainWindow->ShowPopupMenu(WideToUtf8(TreeID));
  });
}

HRESULT TGUIManager::StatusBar_GetState(Integer Index, WideString* Result) {
  return SafeCall([&] {
    // Looked up with find, since operator[] would add an empty pane for every index merely asked
    // about.
    auto It = FPanes.find(Index);
    *Result = It == FPanes.end() ? WideString() : It->second;
  });
}

WideString TGUIManager::Pane(Integer Index) const {
  auto It = FPanes.find(Index);
  return It == FPanes.end() ? WideString() : It->second;
}

HRESULT TGUIManager::StatusBar_SetState(Integer Index, const WideString& S) {
  return SafeCall([&] {
    // FPanes keeps only the latest text of a pane, while FHistory gains an entry for every call,
    // such as "2: Ready", even when the text is unchanged.
    FPanes[Index] = S;
    FHistory.push_back(std::to_string(Index) + ": " + WideToUtf8(S));
  });
}

// -- timers ---------------------------------------------------------------------------------------

HRESULT TTimerManager::AddHandler(ITimerHandler* Handler, Cardinal Interval, Boolean AEnabled, Cardinal* Result) {
  return SafeCall([&] {
    // Removing a handler does not free its number for the next one, so a late call with an old ID
    // does not reach a newer timer. The first event is due one full interval after adding.
    Cardinal ID = FNextID++;
    FHandlers[ID] = {ComPtr<ITimerHandler>(Handler), Interval, AEnabled, GetTickCount64() + Interval};
    *Result = ID;
  });
}

HRESULT TTimerManager::RemoveHandler(Cardinal ID) {
  return SafeCall([&] { FHandlers.erase(ID); });
}

HRESULT TTimerManager::GetHandlerEnabled(Cardinal ID, Boolean* Result) {
  return SafeCall([&] {
    auto It = FHandlers.find(ID);
    *Result = It != FHandlers.end() && It->second.Enabled;
  });
}

HRESULT TTimerManager::SetHandlerEnabled(Cardinal ID, Boolean AEnabled) {
  return SafeCall([&] {
    auto It = FHandlers.find(ID);
    if (It == FHandlers.end()) return;
    // Only the step from disabled to enabled restarts the interval; enabling a running timer does
    // not put off its event. With an interval of 500, a timer enabled again at 3000 is next due at
    // 3500, however old its former due time was.
    if (AEnabled && !It->second.Enabled) It->second.Due = GetTickCount64() + It->second.Interval;
    It->second.Enabled = AEnabled;
  });
}

HRESULT TTimerManager::SetGlobalEnabled(Boolean AEnabled) {
  return SafeCall([&] { FGlobalEnabled = AEnabled; });
}

int TTimerManager::Tick() {
  // Due times stand still while timers are globally off, so handlers that fell due meanwhile fire
  // on the first tick after they are turned on again.
  if (!FGlobalEnabled) return 0;
  UInt64 Now = GetTickCount64();
  // The due IDs are collected first because a handler may add or remove timers, which must not
  // happen to FHandlers while it is being walked.
  std::vector<Cardinal> Due;
  for (auto& [ID, H] : FHandlers)
    if (H.Enabled && Now >= H.Due) Due.push_back(ID);
  int Fired = 0;
  for (Cardinal ID : Due) {
    auto It = FHandlers.find(ID);  // an earlier handler may have removed this one
    if (It == FHandlers.end() || !It->second.Enabled) continue;
    // The next event is counted from now, so missed intervals are not made up: with an interval of
    // 100, a timer due at 1000 and ticked at 1350 fires once and is next due at 1450. It is set
    // before the call because the handler may erase the entry It points at.
    It->second.Due = Now + It->second.Interval;
    // This reference keeps the handler alive through its own event even if it removes itself
    // there, which drops the one held in FHandlers.
    ComPtr<ITimerHandler> Handler = It->second.Handler;
    if (FAILED(Handler->HandleTimerEvent(ID)) && TheHost)
      TheHost->Messages.Add("Timer", Format("Handler %d failed", {Integer(ID)}));
    ++Fired;
  }
  return Fired;
}

// -- process launcher -----------------------------------------------------------------------------

TProcessLauncher::TProcessLauncher(THost& Host) : FHost(Host) {
  // Host processes the module calls; the host has no dialogs or help viewer yet, so each
  // reports the request in the messages panel.
  for (const char* Name : {"Client:RunCommonDialog", "Client:RunHelpTopic", "Client:CustomizeResources",
                           "HelpAdvisor:ShowDynamicHelp"}) {
    // The lambda outlives this loop, so it captures its own copy of the name.
    std::string Process = Name;
    FTable[Process] = [this, Process](AnsiChar* Params, Integer) {
      FHost.Messages.Add("Process", Process + (Params && *Params ? " " + std::string(Params) : ""));
    };
  }
  // What a message of a document does when it is double-clicked: the document opens, at the place
  // of a search result.
  FTable["WorkspaceManager:OpenObject"] = [this](AnsiChar* Params, Integer) {
    const AnsiString File = ParamText(Params, "FileName");
    if (!File.empty() && FHost.MainWindow) FHost.MainWindow->OpenFile(File);
  };
  FTable["WorkspaceManager:ViewSearchResult"] = [this](AnsiChar* Params, Integer) {
    const AnsiString File = ParamText(Params, "FileName");
    if (File.empty() || !FHost.MainWindow) return;
    // A position or length that is missing or not a number is passed as 0.
    FHost.MainWindow->OpenFileAt(File, ParamNumber(Params, "X"), ParamNumber(Params, "Y"),
                                 ParamNumber(Params, "Length"));
  };
}

std::vector<std::string> TProcessLauncher::Names() const {
  std::vector<std::string> Out;
  for (const auto& Entry : FTable) Out.push_back(Entry.first);
  return Out;
}

// The host's own table is tried first, so its entries win over a module's command of the same
// name. Otherwise the name is split at its first colon, the left part choosing the module and the
// right part being the command it is given. A name that nobody takes ends in an exception, which
// SendMessage leaves to SafeCall and RunPosted turns into a message.
void TProcessLauncher::Run(std::string_view Process, AnsiChar* Params, Integer MaxParameterSize,
                           IServerDocumentView* Context) {
  for (const auto& [Name, Body] : FTable)
    if (SameText(Name, Process)) return Body(Params, MaxParameterSize);
  std::size_t Colon = Process.find(':');
  if (Colon != std::string_view::npos) {
    const std::string Command(Process.substr(Colon + 1));
    // Answers whether a module of that name is present, which is what decides if the search goes
    // on. A failing command does not return false but raises through OleCheck.
    auto Launch = [&](std::string_view Server) {
      for (const ComPtr<IServerModule>& Module : FHost.Modules) {
        if (!SameText(WideToUtf8(OleCheck(&IServerModule::GetModuleName, Module)), Server)) continue;
        ComPtr<ICommandLauncher> Commands = OleCheck(&IServerModule::GetCommandLauncher, Module);
        // LaunchCommand takes a writable buffer, so each attempt gets a fresh copy and Command
        // stays intact for a second one.
        std::string Name = Command;
        if (Commands) OleCheck(Commands->LaunchCommand(Name.data(), Params, MaxParameterSize, Context));
        return true;
      }
      return false;
    };
    const std::string_view Server = Process.substr(0, Colon);
    if (Launch(Server)) return;
    // Without a text editor server of its own, the host hands its processes to the module's text
    // layer.
    if (SameText(Server, "TextEdit") && Launch("Quillwork")) return;
  }
  throw EInvalidOperation(Format("Unknown process %s", {std::string(Process)}));
}

HRESULT TProcessLauncher::SendMessage(AnsiChar* AProcess, AnsiChar* AParameters, Integer MaxParameterSize,
                                      IServerDocumentView* AContext) {
  // A null name is replaced by an empty one because a string_view must not be built from a null
  // pointer.
  return SafeCall([&] { Run(AProcess ? AProcess : "", AParameters, MaxParameterSize, AContext); });
}

HRESULT TProcessLauncher::PostMessage(AnsiChar* AProcess, AnsiChar* AParameters, Integer, IServerDocumentView*) {
  // Both texts are copied, since the caller's buffers may be gone by the time RunPosted runs. The
  // context is not kept, and the process later runs with a null one.
  return SafeCall([&] { FPosted.emplace_back(AProcess ? AProcess : "", AParameters ? AParameters : ""); });
}

void TProcessLauncher::RunPosted() {
  while (!FPosted.empty()) {
    auto [Process, Params] = std::move(FPosted.front());
    // The entry leaves the queue before it runs, so a process may post others; they join the end
    // and are run in this same call.
    FPosted.pop_front();
    std::vector<char> Buffer(Params.begin(), Params.end());
    // Processes may write results into their parameters, so they get a zero-filled buffer of at
    // least cHostTextBufferSize. A text that long or longer gets its length plus one, leaving room
    // for the closing zero.
    Buffer.resize(std::max<std::size_t>(Buffer.size() + 1, cHostTextBufferSize), 0);
    try {
      Run(Process, Buffer.data(), Integer(Buffer.size()), nullptr);
    } catch (const Exception& E) {
      // Caught for each entry, so that one failing process does not keep the rest of the queue
      // from running.
      FHost.Messages.Add("Process", E.Message);
    }
  }
}

HRESULT TProcessLauncher::GetCommandState(AnsiChar* AProcess, AnsiChar*, IServerDocumentView*, LongBool& Enabled,
                                          LongBool& Checked, LongBool& Visible, AnsiChar*, AnsiChar*) {
  return SafeCall([&] {
    std::string_view Process = AProcess ? AProcess : "";
    bool Known = std::any_of(FTable.begin(), FTable.end(), [&](const auto& E) { return SameText(E.first, Process); });
    Enabled = Visible = Known ? -1 : 0;
    Checked = 0;
  });
}

// -- client ---------------------------------------------------------------------------------------

TClient::TClient(THost& Host) : FHost(Host) { FakeAnswer(IProcessLauncher::IID, &Host.Launcher); }

HRESULT TClient::GetGUIManager(IGUIManager** Result) {
  // The ComPtr takes a reference and Detach hands it over without releasing it, so the caller
  // receives one of its own to release, as COM expects of an interface result. The other getters
  // here follow the same pattern.
  return SafeCall([&] { *Result = ComPtr<IGUIManager>(&FHost.GUIManager).Detach(); });
}

HRESULT TClient::GetOptionsManager(IOptionsManager** Result) {
  return SafeCall([&] { *Result = ComPtr<IOptionsManager>(&FHost.Options).Detach(); });
}

HRESULT TClient::GetTimerManager(ITimerManager** Result) {
  return SafeCall([&] { *Result = ComPtr<ITimerManager>(&FHost.Timers).Detach(); });
}

HRESULT TClient::GetCount(Integer* Result) {
  return SafeCall([&] { *Result = Integer(FHost.Modules.size()); });
}

HRESULT TClient::GetServerModule(Integer Index, IServerModule** Result) {
  return SafeCall([&] {
    if (Index < 0 || std::size_t(Index) >= FHost.Modules.size())
      throw EListError(Format("List index out of bounds (%d)", {Index}));
    *Result = ComPtr<IServerModule>(FHost.Modules[std::size_t(Index)]).Detach();
  });
}

// A name that matches nothing is not an error: the call succeeds with a null result, so callers
// must test the pointer as well as the HRESULT. GetServerViewFromName and GetDocumentByPath answer
// in the same way.
HRESULT TClient::GetServerModuleByName(const WideString& AModuleName, IServerModule** Result) {
  return SafeCall([&] {
    *Result = nullptr;
    for (const ComPtr<IServerModule>& Module : FHost.Modules)
      if (WideSameText(OleCheck(&IServerModule::GetModuleName, Module), AModuleName)) {
        *Result = ComPtr<IServerModule>(Module).Detach();
        return;
      }
  });
}

HRESULT TClient::BroadcastNotification(INotification* ANotification) {
  return SafeCall([&] {
    // Results are ignored here, so a module that fails does not keep the others from hearing the
    // notification; DispatchNotification, with its single receiver, does check.
    for (const ComPtr<IServerModule>& Module : FHost.Modules) Module->ReceiveNotification(ANotification);
    // A handler may unregister itself while it runs: walk a copy.
    auto Handlers = FHandlers;
    // The copy also holds references, so a handler that unregisters stays alive until the walk
    // ends. One unregistered by an earlier handler still receives this notification.
    for (const auto& Handler : Handlers) Handler->HandleNotification(ANotification);
  });
}

HRESULT TClient::DispatchNotification(IServerModule* AServerModule, INotification* ANotification) {
  return SafeCall([&] {
    if (AServerModule) OleCheck(AServerModule->ReceiveNotification(ANotification));
  });
}

HRESULT TClient::RegisterNotificationHandler(INotificationHandler* Handler) {
  return SafeCall([&] {
    // A handler is listed once however often it registers, so it is told once and a single
    // unregistering removes it.
    if (Handler && std::find(FHandlers.begin(), FHandlers.end(), Handler) == FHandlers.end())
      FHandlers.emplace_back(Handler);
  });
}

HRESULT TClient::UnregisterNotificationHandler(INotificationHandler* Handler) {
  return SafeCall([&] { std::erase(FHandlers, ComPtr<INotificationHandler>(Handler)); });
}

HRESULT TClient::ApplicationIdle() {
  return SafeCall([&] {
    // The order decides what waits: a process posted by synchronized work still runs in this
    // round, while one posted by a timer handler stays queued until the next.
    FHost.CheckSynchronize();
    FHost.Launcher.RunPosted();
    FHost.Timers.Tick();
  });
}

HRESULT TClient::IsQuitting(Boolean* Result) {
  return SafeCall([&] { *Result = false; });
}

HRESULT TClient::IsInitialized(LongBool* Result) {
  return SafeCall([&] { *Result = -1; });
}

HRESULT TClient::HandleException(const WideString& AMessage) {
  return SafeCall([&] { FHost.Messages.Add("Error", WideToUtf8(AMessage)); });
}

HRESULT TClient::GetVersion(WideString* Result) {
  return SafeCall([&] { *Result = u"0.1"; });
}

HRESULT TClient::GetProductName(WideString* Result) {
  return SafeCall([&] { *Result = u"Quillwork test host"; });
}

HRESULT TClient::GetNavigationSystem(INavigationSystem** Result) {
  return SafeCall([&] { *Result = ComPtr<INavigationSystem>(&FHost.Navigation).Detach(); });
}

HRESULT TClient::GetCurrentView(IServerDocumentView** Result) {
  return SafeCall([&] { *Result = ComPtr<IServerDocumentView>(FHost.CurrentView).Detach(); });
}

HRESULT TClient::ShowDocument(IServerDocument* ADocument) {
  return SafeCall([&] {
    if (!ADocument) return;
    FHost.Messages.Add("Documents", "shown " + WideToUtf8(OleCheck(&IServerDocument::GetFileName, ADocument)));
    if (FHost.MainWindow) FHost.MainWindow->ShowDocument(ADocument);
  });
}

HRESULT TClient::OpenDocument(const WideString& AKind, const WideString& AFileName, IServerDocument** Result) {
  return SafeCall([&] {
    *Result = nullptr;
    // A document that is already open is returned as it is instead of being loaded a second time.
    // The result may still be null with a successful call, when the host cannot open the file.
    ComPtr<IServerDocument> Doc = OleCheck(&IClient::GetDocumentByPath, static_cast<IClient*>(this), AFileName);
    *Result = (Doc ? Doc : FHost.OpenDocument(AKind, AFileName)).Detach();
  });
}

HRESULT TClient::SetCurrentView(IServerDocumentView* Value) {
  return SafeCall([&] { FHost.CurrentView = Value; });
}

// The module's forms take the host's windows as owner and application window.
HRESULT TClient::GetApplicationHandle(Integer* Result) {
  return SafeCall([&] { *Result = Application ? Integer(Application->Handle()) : 0; });
}

HRESULT TClient::GetMainWindowHandle(Integer* Result) {
  return SafeCall([&] { *Result = FHost.MainWindow ? Integer(FHost.MainWindow->Form()->Handle()) : 0; });
}

HRESULT TClient::GetRealMainWindowHandle(Cardinal* Result) {
  return SafeCall([&] { *Result = FHost.MainWindow ? Cardinal(FHost.MainWindow->Form()->Handle()) : 0; });
}

HRESULT TClient::AddServerView(IServerView* AView) {
  return SafeCall([&] {
    if (!AView) return;
    // The view is recorded even when there is no main window to show it, so GetServerViewFromName
    // can find it.
    FHost.Panels.emplace_back(AView);
    if (FHost.MainWindow) FHost.MainWindow->AddPanel(AView);
  });
}

HRESULT TClient::RemoveServerView(IServerView* AView) {
  return SafeCall([&] {
    // The window lets go of the panel while the reference in Panels still holds the view.
    if (FHost.MainWindow) FHost.MainWindow->RemovePanel(AView);
    std::erase(FHost.Panels, ComPtr<IServerView>(AView));
  });
}

HRESULT TClient::GetServerViewFromName(const WideString& ViewName, IServerView** Result) {
  return SafeCall([&] {
    *Result = nullptr;
    for (const ComPtr<IServerView>& View : FHost.Panels)
      if (WideSameText(OleCheck(&IServerView::GetViewName, View), ViewName)) {
        *Result = ComPtr<IServerView>(View).Detach();
        return;
      }
  });
}

HRESULT TClient::GetDocumentByPath(const WideString& AFilePath, IServerDocument** Result) {
  return SafeCall([&] {
    *Result = nullptr;
    // Task pages belong to the host and not to a module, so they need a search of their own.
    for (const auto& Page : FHost.TaskPages)
      if (SameText(Page->FileName(), WideToUtf8(AFilePath))) {
        *Result = ComPtr<IServerDocument>(Page.get()).Detach();
        return;
      }
    for (const ComPtr<IServerModule>& Module : FHost.Modules) {
      const Integer Count = OleCheck(&IServerModule::GetDocumentCount, Module);
      for (Integer I = 0; I < Count; ++I) {
        ComPtr<IServerDocument> Doc = OleCheck(&IServerModule::GetDocuments, Module, I);
        if (Doc && WideSameText(OleCheck(&IServerDocument::GetFileName, Doc), AFilePath)) {
          *Result = Doc.Detach();
          return;
        }
      }
    }
  });
}

// -- host -----------------------------------------------------------------------------------------

THost::THost(std::string OptionsFolder) : Client(*this), Options(std::move(OptionsFolder)), Launcher(*this) {
  TheHost = this;
  GUIManager.Host = this;
  Scripting = std::make_unique<THostScriptingSystem>(*this);
  // The workspace makes the host's task pages.
  Workspace.On.DM_CreateNewDocument = [this](const WideString& Kind) {
    if (!WideSameText(Kind, u"PickATask")) return WideString();
    // Pages are numbered by how many there are already, so the first is Tasks1 and the second
    // Tasks2.
    TaskPages.push_back(std::make_unique<TTaskPage>(Messages, "Tasks" + std::to_string(TaskPages.size() + 1)));
    return Utf8ToWide(TaskPages.back()->FileName());
  };
  Workspace.IsOpen = [this](const std::string& File) {
    for (const ComPtr<IServerModule>& Module : Modules)
      for (Integer I = 0, N = OleCheck(&IServerModule::GetDocumentCount, Module); I < N; ++I) {
        ComPtr<IServerDocument> Doc = OleCheck(&IServerModule::GetDocuments, Module, I);
        if (SameText(WideToUtf8(OleCheck(&IServerDocument::GetFileName, Doc)), File)) return true;
      }
    return false;
  };
  Workspace.On.DM_ShowMessageView = [this] {
    if (MainWindow) MainWindow->ShowMessages();
  };
}

THost::~THost() {
  // The current view goes before the modules, as it may belong to a document of one of them.
  // TheHost is cleared last, so code that runs during these releases can still reach the host
  // through Current.
  CurrentView = nullptr;
  Modules.clear();
  TheHost = nullptr;
}

// May be called repeatedly: the server is made once and listed once. Schematic owns it, and
// Modules holds a reference to the same object.
void THost::AddSchematicServer() {
  if (!Schematic) Schematic = std::make_unique<TSchServerModule>();
  if (std::find(Modules.begin(), Modules.end(), Schematic.get()) == Modules.end()) Modules.emplace_back(Schematic.get());
}

TPcbBoard& THost::OpenBoard(const std::string& FileName) {
  auto Open = [&](TPcbServer& Server) -> TPcbBoard& {
    return SameText(ExtractFileExt(FileName), ".qwpcblib") ? Server.OpenLibrary(FileName) : Server.Open(FileName);
  };
  if (!Pcb) {
    auto Server = std::make_unique<TPcbServer>();
    Server->Options.SetFile(Options.FileOf(u"PCB"));
    // The board is opened before the server is stored, so if opening throws, neither Pcb nor
    // Modules changes and the next call starts afresh. Moving the unique_ptr afterwards does not
    // move the server itself, so Board stays valid.
    TPcbBoard& Board = Open(*Server);
    Pcb = std::move(Server);
    Modules.emplace_back(Pcb->Module());
    return Board;
  }
  return Open(*Pcb);
}

bool THost::OpenProjectBoards() {
  bool Ok = true;
  for (const auto& Project : Workspace.Projects)
    for (const auto& Doc : Project->Documents) {
      const std::string Ext = ExtractFileExt(Doc->Path);
      if (!SameText(Ext, ".qwpcb") && !SameText(Ext, ".qwpcblib")) continue;
      // Each board has its own try, so one that cannot be loaded is reported and the rest are
      // still opened; a single failure is enough to make the result false.
      try {
        OpenBoard(Doc->Path);
        std::printf("quillwork: opened board %s\n", Doc->Path.c_str());
      } catch (const std::exception& E) {
        std::printf("quillwork: cannot load board %s\n", E.what());
        Ok = false;
      }
    }
  std::fflush(stdout);
  return Ok;
}

bool THost::SaveBoards() {
  // Without a board server no board has been opened, so there is nothing to save and that counts
  // as success.
  if (!Pcb) return true;
  try {
    Pcb->SaveAll();
    std::printf("quillwork: saved the boards\n");
  } catch (const std::exception& E) {
    std::printf("quillwork: could not save the boards: %s\n", E.what());
    return false;
  }
  std::fflush(stdout);
  return true;
}

THost* THost::Current() { return TheHost; }

// Only queues the work and returns without waiting for it; it runs in whichever thread calls
// CheckSynchronize.
void THost::Synchronize(IThreadSynchronize* Sync) {
  std::lock_guard Guard(FSyncLock);
  FSyncQueue.emplace_back(Sync);
}

int THost::CheckSynchronize() {
  int Ran = 0;
  for (;;) {
    ComPtr<IThreadSynchronize> Next;
    {
      // The lock is held only while an entry is taken out. The work runs without it, so it may
      // call Synchronize or RemoveSynchronize itself, and anything it queues is run before this
      // loop ends.
      std::lock_guard Guard(FSyncLock);
      if (FSyncQueue.empty()) return Ran;
      Next = std::move(FSyncQueue.front());
      FSyncQueue.pop_front();
    }
    if (FAILED(Next->Synchronize())) Messages.Add("Synchronize", "the queued work failed");
    // Called after failed work too, so the completion call follows every item that was run.
    Next->SynchronizeDone();
    ++Ran;
  }
}

void THost::RemoveSynchronize(IThreadSynchronize* Sync) {
  std::lock_guard Guard(FSyncLock);
  // Takes out the first matching entry only. Work that CheckSynchronize has already taken from the
  // queue is not found here and carries on.
  auto It = std::find(FSyncQueue.begin(), FSyncQueue.end(), Sync);
  if (It != FSyncQueue.end()) FSyncQueue.erase(It);
}

ComPtr<IServerDocument> THost::OpenDocument(const WideString& Kind, const WideString& FileName) {
  const std::string File = WideToUtf8(FileName);
  // Opening reads a file that is there: a name of none is no new document to ask about.
  if (!FileExists(File)) {
    Messages.Add("Documents", "cannot open " + File + ": there is no such file");
    return nullptr;
  }
  for (const ComPtr<IServerModule>& Module : Modules) {
    ComPtr<IServerDocument> Doc;
    // A module declines by failing or by giving no document, and the next one is asked. Once a
    // module has made the document the search is over, even if loading then fails.
    if (FAILED(Module->CreateDocument(Kind, FileName, Doc.Put())) || !Doc) continue;
    NotifyDocument(cDocumentOpening, Doc.Get());
    LongBool Loaded = 0;
    if (FAILED(Doc->DoFileLoad(&Loaded)) || !Loaded) {
      // Listeners have already been told that this document is opening, so they are told of its
      // close before it is destroyed.
      NotifyDocument(cDocumentBeforeClose, Doc.Get());
      // The module frees the document: this reference goes first.
      IServerDocument* Failed = Doc.Get();
      Doc = nullptr;
      Module->DestroyDocument(Failed);
      Messages.Add("Documents", "cannot load " + File);
      return nullptr;
    }
    Messages.Add("Documents", "opened " + File);
    Workspace.AddFreeDocument(File);
    if (MainWindow) MainWindow->AddDocument(Doc.Get());
    return Doc;
  }
  Messages.Add("Documents", "no module opens " + File);
  return nullptr;
}

void THost::CloseDocument(IServerDocument* Document) {
  ComPtr<IServerDocument> Doc(Document);
  // The name and ownership are read now because the closing message needs them after the module
  // has destroyed the document.
  std::string File = WideToUtf8(OleCheck(&IServerDocument::GetFileName, Doc));
  Boolean Owned = OleCheck(&IServerDocument::OwnsFile, Doc);
  // The host drops its current view if it shows this document, so that it does not hold on to a
  // view of something closed.
  if (CurrentView && OleCheck(&IServerDocumentView::GetOwnerDocument, CurrentView).Get() == Doc.Get())
    CurrentView = nullptr;
  for (const ComPtr<IServerModule>& Module : Modules) {
    const Integer Count = OleCheck(&IServerModule::GetDocumentCount, Module);
    for (Integer I = 0; I < Count; ++I)
      if (OleCheck(&IServerModule::GetDocuments, Module, I).Get() == Doc.Get()) {
        NotifyDocument(cDocumentBeforeClose, Doc.Get());
        OleCheck(Module->DestroyDocument(Doc.Get()));
        Messages.Add("Documents", "closed " + File + (Owned ? " (owned)" : ""));
        // Leaving at once matters: after the destruction, Count and the remaining indexes no
        // longer match the module's list.
        return;
      }
  }
}

void THost::NotifyDocument(Integer Code, IServerDocument* Document) {
  ComPtr<INotification> Notification(new TDocumentNotification(Code, Document));
  OleCheck(Client.BroadcastNotification(Notification.Get()));
}

void THost::Idle() {
  // The host's own queues run first, so modules see their effects in the same round, and pending
  // scripts come last.
  OleCheck(Client.ApplicationIdle());
  for (const ComPtr<IServerModule>& Module : Modules) Module->ApplicationIdle();
  if (Scripting) Scripting->RunPending();
}

}  // namespace qwhost
