// The test host: its client (IClient) and the services the contract names. Each service starts
// from the recording fake of its interface, so an operation the host does not implement yet is
// answered with its default and journalled; later issues grow these classes into the full host.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HostNavigation.h"
#include "HostOptions.h"
#include "HostWorkspace.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/RT_ThreadSync.idl.h"

namespace qwhost {

// The contract's declarations that the host's services implement or name.
using qw::RT_ClientServerInterface::IGUIManager;
using qw::RT_ClientServerInterface::INotification;
using qw::RT_ClientServerInterface::INotificationHandler;
using qw::RT_ClientServerInterface::IOptionsManager;
using qw::RT_ClientServerInterface::IServerDocumentView;
using qw::RT_ClientServerInterface::IServerModule;
using qw::RT_ClientServerInterface::ITimerHandler;
using qw::RT_ClientServerInterface::ITimerManager;
using qw::RT_ClientServerInterface::TFakeIClient;
using qw::RT_ClientServerInterface::TFakeIGUIManager;
using qw::RT_ClientServerInterface::TFakeIProcessLauncher;
using qw::RT_ClientServerInterface::TFakeITimerManager;
using qw::RT_ThreadSync::IThreadSynchronize;

/// A value of a parameter string ("Name=Value|..."), decoded; empty when it is not there.
qw::AnsiString ParamText(const qw::AnsiChar* Params, std::string_view Name);

/// The messages panel: every message is printed to standard output as "[Class] Text", or
/// "[Class] Document Text" when it names a document its text does not name already.
class TMessages {
public:
  /// What a message does when it is double-clicked: a host process and its parameters.
  struct TAction {
    std::string Process, Parameters;
  };

  void Add(std::string_view Class, std::string_view Text, std::string_view Document = {}, TAction Action = {});
  const std::vector<std::string>& Lines() const { return FLines; }
  /// The lines from index From on (workers may add meanwhile).
  std::vector<std::string> LinesSince(std::size_t From);
  /// The action of message Index; empty when it has none.
  TAction ActionOf(std::size_t Index);

private:
  std::mutex FLock;
  std::vector<std::string> FLines;
  std::vector<TAction> FActions;
};

/// The user-interface manager: records the status-bar texts by pane (negative indexes are the
/// control codes) and answers them back; the main window's hotkeys and its menus by name.
class TGUIManager : public TFakeIGUIManager {
public:
  /// A key a module's view hands over: taken when it is the shortcut of a command of the main
  /// window that can run now, which LaunchCurrentHotkey runs.
  qw::HRESULT AddKeyToBuffer(qw::Integer KeyId, qw::LongBool Alt, qw::LongBool Shift, qw::LongBool Ctrl,
                             qw::LongBool* Result) override;
  qw::HRESULT LaunchCurrentHotkey() override;
  /// Shows the main window's menu of that name at the mouse ("RCTEXTMENU": the editor's).
  qw::HRESULT ShowTreeAsPopup(const qw::WideString& TreeID) override;
  /// A panel of the main window comes to the front of its dock (it is always docked, so visible
  /// too); nothing without a main window.
  qw::HRESULT SetPanelVisibleInCurrentForm(const qw::WideString& AViewName, qw::LongBool IsVisible) override;
  qw::HRESULT SetPanelActiveInCurrentForm(const qw::WideString& AViewName) override;
  qw::HRESULT StatusBar_GetState(qw::Integer Index, qw::WideString* Result) override;
  qw::HRESULT StatusBar_SetState(qw::Integer Index, const qw::WideString& S) override;
  /// Every text set, in order, as "pane: text".
  const std::vector<std::string>& StatusHistory() const { return FHistory; }
  /// The text of a pane, empty when none was set.
  qw::WideString Pane(qw::Integer Index) const;

  /// The host whose main window shows the panels.
  class THost* Host = nullptr;

private:
  std::map<qw::Integer, qw::WideString> FPanes;
  std::vector<std::string> FHistory;
};

/// The shared timer: handlers with their intervals, fired by Tick from the process clock.
class TTimerManager : public TFakeITimerManager {
public:
  qw::HRESULT AddHandler(ITimerHandler* Handler, qw::Cardinal Interval, qw::Boolean AEnabled,
                         qw::Cardinal* Result) override;
  qw::HRESULT RemoveHandler(qw::Cardinal ID) override;
  qw::HRESULT GetHandlerEnabled(qw::Cardinal ID, qw::Boolean* Result) override;
  qw::HRESULT SetHandlerEnabled(qw::Cardinal ID, qw::Boolean AEnabled) override;
  qw::HRESULT SetGlobalEnabled(qw::Boolean AEnabled) override;

  /// Calls every enabled handler whose interval has passed since it last fired (or was
  /// enabled); answers how many fired. A handler may remove handlers while it runs.
  int Tick();
  std::size_t Count() const { return FHandlers.size(); }

private:
  struct THandler {
    qw::ComPtr<ITimerHandler> Handler;
    qw::Cardinal Interval;
    bool Enabled;
    qw::UInt64 Due;
  };
  std::map<qw::Cardinal, THandler> FHandlers;
  qw::Cardinal FNextID = 1;
  bool FGlobalEnabled = true;
};

class THost;
class THostScriptingSystem;
class TSchServerModule;
class TPcbBoard;
class TPcbServer;
class TMainWindow;

/// Runs host commands by process name ("Server:Command"): the host's own table first, then the
/// command launcher of the server module of that name.
class TProcessLauncher : public TFakeIProcessLauncher {
public:
  using TProcess = std::function<void(qw::AnsiChar* Params, qw::Integer MaxParameterSize)>;
  explicit TProcessLauncher(THost& Host);

  qw::HRESULT PostMessage(qw::AnsiChar* AProcess, qw::AnsiChar* AParameters, qw::Integer MaxParameterSize,
                          IServerDocumentView* AContext) override;
  qw::HRESULT SendMessage(qw::AnsiChar* AProcess, qw::AnsiChar* AParameters, qw::Integer MaxParameterSize,
                          IServerDocumentView* AContext) override;
  qw::HRESULT GetCommandState(qw::AnsiChar* AProcess, qw::AnsiChar* AParameters, IServerDocumentView* AContext,
                              qw::LongBool& Enabled, qw::LongBool& Checked, qw::LongBool& Visible,
                              qw::AnsiChar* Caption, qw::AnsiChar* ImageFile) override;

  /// The host processes by name, for --help.
  std::vector<std::string> Names() const;
  /// Adds a host process (a service of the host registers its own).
  void Register(const std::string& Name, TProcess Body) { FTable[Name] = std::move(Body); }
  /// Runs the commands posted since the last call.
  void RunPosted();
  void Run(std::string_view Process, qw::AnsiChar* Params, qw::Integer MaxParameterSize, IServerDocumentView* Context);

private:
  THost& FHost;
  std::map<std::string, TProcess> FTable;
  std::deque<std::pair<std::string, std::string>> FPosted;
};

/// The host application as the module sees it.
class TClient : public TFakeIClient {
public:
  explicit TClient(THost& Host);

  qw::HRESULT GetGUIManager(IGUIManager** Result) override;
  qw::HRESULT GetOptionsManager(IOptionsManager** Result) override;
  qw::HRESULT GetTimerManager(ITimerManager** Result) override;
  qw::HRESULT GetCount(qw::Integer* Result) override;
  qw::HRESULT GetServerModule(qw::Integer Index, IServerModule** Result) override;
  qw::HRESULT GetServerModuleByName(const qw::WideString& AModuleName, IServerModule** Result) override;
  qw::HRESULT BroadcastNotification(INotification* ANotification) override;
  qw::HRESULT DispatchNotification(IServerModule* AServerModule, INotification* ANotification) override;
  qw::HRESULT RegisterNotificationHandler(INotificationHandler* Handler) override;
  qw::HRESULT UnregisterNotificationHandler(INotificationHandler* Handler) override;
  qw::HRESULT ApplicationIdle() override;
  qw::HRESULT IsQuitting(qw::Boolean* Result) override;
  qw::HRESULT IsInitialized(qw::LongBool* Result) override;
  qw::HRESULT HandleException(const qw::WideString& AMessage) override;
  qw::HRESULT GetVersion(qw::WideString* Result) override;
  qw::HRESULT GetProductName(qw::WideString* Result) override;
  qw::HRESULT GetNavigationSystem(qw::RT_ClientServerInterface::INavigationSystem** Result) override;
  qw::HRESULT GetCurrentView(IServerDocumentView** Result) override;
  qw::HRESULT ShowDocument(qw::RT_ClientServerInterface::IServerDocument* ADocument) override;
  qw::HRESULT GetDocumentByPath(const qw::WideString& AFilePath,
                                qw::RT_ClientServerInterface::IServerDocument** Result) override;
  /// The open document of the file, else a new one of the first module that makes one for it.
  qw::HRESULT OpenDocument(const qw::WideString& AKind, const qw::WideString& AFileName,
                           qw::RT_ClientServerInterface::IServerDocument** Result) override;
  qw::HRESULT SetCurrentView(IServerDocumentView* Value) override;
  qw::HRESULT GetApplicationHandle(qw::Integer* Result) override;
  qw::HRESULT GetMainWindowHandle(qw::Integer* Result) override;
  qw::HRESULT GetRealMainWindowHandle(qw::Cardinal* Result) override;
  qw::HRESULT AddServerView(qw::RT_ClientServerInterface::IServerView* AView) override;
  qw::HRESULT RemoveServerView(qw::RT_ClientServerInterface::IServerView* AView) override;
  qw::HRESULT GetServerViewFromName(const qw::WideString& ViewName,
                                    qw::RT_ClientServerInterface::IServerView** Result) override;

private:
  THost& FHost;
  std::vector<qw::ComPtr<INotificationHandler>> FHandlers;
};

/// The host: its services, the loaded server modules and the synchronize queue.
class THost {
public:
  /// OptionsFolder: where the options store keeps its files.
  explicit THost(std::string OptionsFolder);
  ~THost();

  TClient Client;
  TMessages Messages;
  THostWorkspace Workspace{Messages};
  TGUIManager GUIManager;
  TTimerManager Timers;
  TOptionsManager Options;
  TProcessLauncher Launcher;
  TNavigationSystem Navigation{Messages};
  /// The task pages made so far ("PickATask" documents of the workspace).
  std::vector<std::unique_ptr<TTaskPage>> TaskPages;
  std::vector<qw::ComPtr<IServerModule>> Modules;
  /// The view the user works in (the client's current view); nil when none.
  qw::ComPtr<IServerDocumentView> CurrentView;
  /// The panels the modules handed over (AddServerView), in order.
  std::vector<qw::ComPtr<qw::RT_ClientServerInterface::IServerView>> Panels;
  /// The main window, while there is one: it shows the documents and docks the panels.
  TMainWindow* MainWindow = nullptr;
  /// The scripting system: breakpoints, watches and the debugger of the scripts it runs.
  std::unique_ptr<THostScriptingSystem> Scripting;
  /// The schematic editor (server module "SCH"); among the modules once AddSchematicServer ran.
  std::unique_ptr<TSchServerModule> Schematic;
  /// Adds the schematic editor to the modules, after the script module, which stays the first.
  void AddSchematicServer();
  /// The PCB server, from the first board opened on: listed among the modules as "PCB".
  std::unique_ptr<TPcbServer> Pcb;

  /// Opens a board file in the PCB server (started and listed on first use) as the current board,
  /// or a library file (".qwpcblib") as the current library; throws std::runtime_error when it
  /// cannot be read.
  TPcbBoard& OpenBoard(const std::string& FileName);
  /// Opens the board and library files (".qwpcb", ".qwpcblib") among the workspace projects' documents; answers false
  /// (after a line on standard output naming the fault) when one cannot be read.
  bool OpenProjectBoards();
  /// Writes every open board back to its file; false (after a line) when one cannot be written.
  bool SaveBoards();

  /// Opens the file as a document of the first module that makes one of the kind for it, loads
  /// it, tells everyone it is opening and shows it in the main window; nil (and a message) when no
  /// module does or it cannot be loaded.
  qw::ComPtr<qw::RT_ClientServerInterface::IServerDocument> OpenDocument(const qw::WideString& Kind,
                                                                         const qw::WideString& FileName);
  /// Closes a document of a module: everyone is told it is about to close, then its module
  /// destroys it; the messages panel says so.
  void CloseDocument(qw::RT_ClientServerInterface::IServerDocument* Document);
  /// Tells every module and handler about a document (cDocumentOpening, cDocumentBeforeClose,
  /// ...), as the host does around opening and closing it.
  void NotifyDocument(qw::Integer Code, qw::RT_ClientServerInterface::IServerDocument* Document);

  /// The synchronize service: objects that workers hand over, run on the main thread.
  void Synchronize(IThreadSynchronize* Sync);
  /// Runs what is queued; answers how many ran.
  int CheckSynchronize();
  void RemoveSynchronize(IThreadSynchronize* Sync);

  /// One turn of the main loop: queued work, posted commands, timers, the modules' idle work,
  /// then a script run that was asked for.
  void Idle();

  /// The host the exported procedures serve (the one living host object), or nullptr.
  static THost* Current();

private:
  std::mutex FSyncLock;
  std::deque<qw::ComPtr<IThreadSynchronize>> FSyncQueue;
};

}  // namespace qwhost
