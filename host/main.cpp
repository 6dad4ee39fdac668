// The test host: loads the module library and plays the host's part. This is the host's library
// (libQuillworkHost.so), which the program (Program.cpp) loads for every command but `run`.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>
#include <cstdlib>

#include "Host.h"
#include "HostMainWindow.h"
#include "HostScripting.h"
#include "HostServices.h"
#include "Inspector.h"
#include "ModuleLibrary.h"
#include "base/Clock.h"
#include "base/ErrorInfo.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/SpecialFolders.h"
#include "base/Strings.h"
#include "platform/Display.h"
#include "platform/Window.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/ClientServerInterface.h"
#include "host-contract/HostExports.h"
#include "host-contract/VFSAPI.h"
#include "host-contract/Workspace.h"
#include "ui/Forms.h"
#include "ui/HeadlessDialogs.h"
#include "ui/Startup.h"

namespace qwhost {

using namespace qw;
using namespace qw::ClientProcs;
using namespace qw::VFSAPI;
using namespace qw::RT_ClientServerInterface;

/// The module's one export: creates the module object for the client.
using TServerFactory = HRESULT (*)(IClient* AClient, IServerModule** AServerModule);

void PrintHelp(THost& Host) {
  std::printf(
      "quillwork: the test host of the Quillwork script module.\n"
      "\n"
      "Usage: quillwork [--help] [--project FILE]... [--kind KIND] [--open FILE]... [--save]\n"
      "                 [--run SECONDS]\n"
      "       quillwork run FILE [--proc NAME] [ARGS...]   (quillwork run --help)\n"
      "\n"
      "  --project FILE  a project of the workspace: its documents are the DocumentPath values of\n"
      "                  its sections [Document1], [Document2], ...; its output folder is\n"
      "                  \"Project Outputs\" beside it; its boards (.qwpcb) and footprint\n"
      "                  libraries (.qwpcblib) open in the PCB server\n"
      "  --kind KIND     the document kind of the files opened after it (QUILLWORKDSUNIT)\n"
      "  --open FILE     opens the file as a document of the module and loads it\n"
      "  --save          saves every opened document (refused while another program owns it),\n"
      "                  and the boards of the projects when the host ends\n"
      "  --run SECONDS   keeps the host's loop (timers, idle work) running that long before the\n"
      "                  documents are closed; a document checks its file's lock every 10 s\n"
      "\n"
      "The main window shows each opened document in a tab, the module's panels docked beside\n"
      "and below, the messages panel and the status bar. On a display (DISPLAY set and\n"
      "reachable, QUILLWORK_HEADLESS not 1) it stays until it is closed, or --run SECONDS\n"
      "pass, or the display goes away (then it closes the documents and exits with 1);\n"
      "without one the windows are drawn off screen and the host ends after --run; a dialog\n"
      "then waits for no one: it takes Cancel, its text goes to standard error and the\n"
      "messages panel, and the exit code is 1.\n"
      "\n"
      "It loads libquillwork.so from its own folder and, once the module offers ServerFactory,\n"
      "creates the module object and hands it the host's client. Today the host offers:\n"
      "  - the client (IClient) with the user-interface manager (status-bar texts are kept),\n"
      "    the timer manager, notifications to modules and registered handlers, and the\n"
      "    process launcher;\n"
      "  - the options store: one INI-style file per server module in\n"
      "    %s\n"
      "  - the messages panel, printed to standard output as \"[Class] Text\";\n"
      "  - the workspace (found by the module in the loaded libWorkspaceManager.so): lock files\n"
      "    on, lock warnings in the messages panel, the projects given;\n"
      "  - the synchronize service that runs worker threads' work on the main thread;\n"
      "  - the scripting system (found in the loaded libScriptingSystem.so): breakpoints,\n"
      "    watches and the debugger that runs, pauses, steps and evaluates the module's\n"
      "    scripts;\n"
      "  - the navigation system (every navigation in the messages panel) and task pages\n"
      "    (\"PickATask\" documents that navigate to any address);\n"
      "  - holder windows for the module's panels and a preferences dialog for its option\n"
      "    pages (used by the host's tests);\n"
      "  - host processes:",
      Host.Options.FileOf(u"<Server>").c_str());
  for (const std::string& Name : Host.Launcher.Names()) std::printf(" %s", Name.c_str());
  std::printf(
      "\n"
      "    and \"Server:Command\" for the commands of a loaded server module;\n"
      "  - flat host procedures by name: %d of the %d ClientAPI_ procedures (preferences,\n"
      "    file names, special folders, synchronisation, errors) and %d of the %d VFSAPI_\n"
      "    procedures (the virtual file system over the disk); the module answers the rest\n"
      "    with their defaults.\n"
      "\n"
      "QUILLWORK_HOME moves the settings folder and every user folder under one root.\n"
      "QUILLWORK_INSPECT=PATH opens the inspection channel on a Unix socket there: tests ask it\n"
      "what the window shows (docs/architecture.md, host).\n",
      ClientApiBoundCount(), Integer(ClientApiProcedureNames().size()), VfsApiBoundCount(),
      Integer(VfsApiProcedureNames().size()));
}


/// A failed call's code and the error information the module recorded for it: ": text (source,
/// code $8000FFFF)".
std::string ErrorText(HRESULT Status) {
  ComPtr<IErrorInfo> Info;
  WideString Description, Source;
  if (GetErrorInfo(0, Info.Put()) == S_OK && Info) {
    Info->GetDescription(&Description);
    Info->GetSource(&Source);
  }
  return ": " + WideToUtf8(Description) + " (" + WideToUtf8(Source) + ", code $" +
         IntToHex(Int64(Cardinal(Status)), 8) + ")";
}

/// Opens the files as documents of the module, saves them when asked, runs the host's loop for
/// the time given and saves the boards when asked; CloseModule closes the documents. Answers the
/// exit code: 1 when a document failed.
template <class TOpens>
int RunDocuments(THost& Host, TMainWindow& Window, bool Shown, IServerModule* Server, const TOpens& Opens, bool Save,
                 double RunSeconds) {
  int Exit = 0;
  std::vector<ComPtr<IServerDocument>> Documents;
  for (const auto& Open : Opens) {
    ComPtr<IServerDocument> Doc;
    HRESULT Status = Server->CreateDocument(Utf8ToWide(Open.Kind), Utf8ToWide(Open.File), Doc.Put());
    if (FAILED(Status) || !Doc) {
      // The module's documents are its script kinds (QuillPascal, VBScript, JScript, Basic, Tcl,
      // instrument and include files); a Python or Perl script is run, not opened.
      std::printf(
          "quillwork: cannot open %s: the module has no document of kind %s for %s files; "
          "to run a script of another language: quillwork run FILE\n",
          Open.File.c_str(), Open.Kind.c_str(), ExtractFileExt(Open.File).c_str());
      Exit = 1;
      continue;
    }
    // A file that does not exist yet is a new, empty script under that name: saving writes it.
    const std::string Path = ExpandFileName(Open.File);
    const bool New = !FileExists(Path);
    if (New) {
      WideString Old;
      Doc->SetFileName(Utf8ToWide(Path), &Old);
    }
    Host.NotifyDocument(cDocumentOpening, Doc.Get());  // code insight registers the unit here
    // A new file has nothing to read, but its editor takes the language of its name as a loaded
    // file's does.
    LongBool Loaded = 0;
    HRESULT Load = Doc->DoFileLoad(&Loaded);
    if (New) Loaded = SUCCEEDED(Load);
    if (FAILED(Load) || !Loaded) {
      std::printf("quillwork: cannot load %s%s\n", Open.File.c_str(), FAILED(Load) ? ErrorText(Load).c_str() : "");
      Exit = 1;
    } else {
      std::printf("quillwork: opened %s\n", Open.File.c_str());
    }
    Host.Workspace.AddFreeDocument(Path);
    std::fflush(stdout);
    Documents.push_back(Doc);
    Window.AddDocument(Doc.Get());
  }
  if (Save)
    for (const ComPtr<IServerDocument>& Doc : Documents) {
      LongBool Saved = 0;
      std::string File = WideToUtf8(OleCheck(&IServerDocument::GetFileName, Doc));
      WideString Kind = OleCheck(&IServerDocument::GetKind, Doc);
      bool Ok = SUCCEEDED(Doc->DoSafeFileSave(Kind, &Saved)) && Saved;
      std::printf("quillwork: %s %s\n", Ok ? "saved" : "could not save", File.c_str());
      std::fflush(stdout);
      if (!Ok) Exit = 1;
    }
  // From here the window and the module hold the documents: one the user closes is freed then.
  Documents.clear();
  // On a display the host runs until its window is closed (or the time given passes); off screen
  // for the time given.
  Window.Form()->Show();
  Window.FocusCurrentView();
  const bool Timed = !Shown || RunSeconds >= 0;
  const UInt64 End = GetTickCount64() + UInt64(std::max(0.0, RunSeconds) * 1000);
  // While a script is paused the loop turns inside its run; it ends the script when the host
  // ends.
  Host.Scripting->LoopTurn = [&](bool Wait) {
    Application->ProcessMessages();
    Host.Idle();
    Window.Refresh();
    if (Window.Closed() || Application->Terminated() || (Timed && GetTickCount64() >= End)) return false;
    if (Wait) MsgWaitForMultipleObjects(0, nullptr, 0, 20, QS_ALLINPUT);
    return true;
  };
  // A modal loop of a script's form or of a dialog turns the class library's loop, not this one:
  // its idle time keeps the host going too, so what the script writes shows at once.
  Application->OnIdle = [&](TObject*, bool&) {
    Host.Idle();
    Window.Refresh();
  };
  do {
    Application->ProcessMessages();
    Host.Idle();
    Window.Refresh();
    if (Window.Closed() || Application->Terminated()) break;
    UInt64 Now = GetTickCount64();
    if (Timed && Now >= End) break;
    // Input wakes the loop at once; the host's timers are looked at every 20 ms.
    MsgWaitForMultipleObjects(0, nullptr, 0, DWORD(Timed ? std::min<UInt64>(20, End - Now) : 20), QS_ALLINPUT);
  } while (true);
  Host.Scripting->LoopTurn = [&Host](bool) {
    Host.Idle();
    return true;
  };
  Application->OnIdle = nullptr;
  // What scripts changed on the boards is written back when the host was asked to save.
  if (Save && !Host.SaveBoards()) Exit = 1;
  return Exit;
}

/// Ends the module's session in the order its objects need, however the run ends: the documents
/// the window still shows close (those the user closed were asked about and are gone; a host that
/// ends by its time asks nothing), the module's panels leave the window, and the module goes. An
/// error of one step is reported and the next still runs; answers whether none failed. What the
/// module writes of its options as it goes cannot fail its teardown (BeginShutdown): the writes
/// that failed are reported once the module is gone, and fail the close.
bool CloseModule(THost& Host, TMainWindow& Window, ComPtr<IServerModule>& Server) {
  bool Ok = true;
  auto Step = [&Ok](const auto& Action) {
    try {
      Action();
    } catch (const std::exception& E) {
      std::fprintf(stderr, "quillwork: %s\n", E.what());
      Ok = false;
    }
  };
  Host.Options.BeginShutdown();
  for (const ComPtr<IServerDocument>& Doc : Window.OpenDocuments())
    Step([&] {
      Window.RemoveDocument(Doc.Get());
      std::string File = WideToUtf8(OleCheck(&IServerDocument::GetFileName, Doc));
      Boolean Owned = OleCheck(&IServerDocument::OwnsFile, Doc);
      Host.NotifyDocument(cDocumentBeforeClose, Doc.Get());
      OleCheck(Server->DestroyDocument(Doc.Get()));
      std::printf("quillwork: closed %s%s\n", File.c_str(), Owned ? " (owned)" : "");
      std::fflush(stdout);
    });
  for (const auto& Panel : Host.Panels) Step([&] { Window.RemovePanel(Panel.Get()); });
  Host.Panels.clear();
  Host.CurrentView = nullptr;
  Host.Modules.clear();
  Step([&] { Server = nullptr; });
  // What the module could not write of its options as it went.
  for (const std::string& Failure : Host.Options.ShutdownWriteFailures()) {
    std::fprintf(stderr, "quillwork: %s\n", Failure.c_str());
    Ok = false;
  }
  return Ok;
}

template <class TOpens>
int RunModule(THost& Host, bool Shown, const TOpens& Opens, bool Save, double RunSeconds);

int Main(int argc, char** argv) {
  THost Host(IncludeTrailingPathDelimiter(SettingsFolder()) + "Options/");
  // What the module will find of this program's exports.
  SetAllClientApiProcedures();
  SetAllVfsApiProcedures();

  struct TOpen {
    std::string Kind, File;
  };
  std::vector<TOpen> Opens;
  std::string Kind = RT_Workspace::cDocKind_QuillworkDSUnit;
  bool Save = false;
  double RunSeconds = -1;  // not given
  for (int I = 1; I < argc; ++I) {
    std::string_view Arg = argv[I];
    if (Arg == "--help" || Arg == "-h") {
      PrintHelp(Host);
      return 0;
    }
    if (Arg == "--save") {
      Save = true;
      continue;
    }
    bool Valued = Arg == "--open" || Arg == "--kind" || Arg == "--project" || Arg == "--run";
    if (Valued && I + 1 < argc) {
      std::string Value = argv[++I];
      if (Arg == "--open") Opens.push_back({Kind, ExpandFileName(Value)});
      if (Arg == "--kind") Kind = Value;
      if (Arg == "--project") Host.Workspace.AddProject(ExpandFileName(Value));
      if (Arg == "--run") RunSeconds = std::atof(Value.c_str());
      continue;
    }
    std::fprintf(stderr, "quillwork: unknown argument %s (try --help)\n", argv[I]);
    return 2;
  }
  if (!Host.Workspace.Publish())
    std::fprintf(stderr, "quillwork: the workspace library is missing; the module sees no workspace\n");
  if (!Host.Scripting->Publish())
    std::fprintf(stderr, "quillwork: the scripting-system library is missing; the module cannot run scripts\n");

  // The host's own class library, its windows shown on the display when there is one.
  for (void (*Start)() : {Initialize_Forms, Initialize_Menus, Initialize_StdCtrls, Initialize_ExtCtrls,
                          Initialize_ComCtrls, Initialize_Buttons, Initialize_Dialogs})
    Start();
  const bool Shown = StartDisplay();
  // Without a display no one can answer a dialog: each takes its safe answer, is told in the
  // messages panel, and the run ends saying it failed.
  if (!Shown) SetHeadlessDialogs(true, [&Host](const AnsiString& Line) { Host.Messages.Add("No Display", Line); });
  int Exit = RunModule(Host, Shown, Opens, Save, RunSeconds);
  if (!Shown) SetHeadlessDialogs(false);
  // The host's dialogs and the module's (which it tells in the messages panel).
  const auto& Lines = Host.Messages.Lines();
  const bool Declined = std::any_of(Lines.begin(), Lines.end(), [](const std::string& L) { return L.starts_with("[No Display]"); });
  if ((HeadlessDialogCount() > 0 || Declined) && Exit == 0) Exit = 1;
  // A display that went away ended the loop as a shutdown does; the session still failed.
  if (DisplayLost() && Exit == 0) Exit = 1;
  StopDisplay();
  Finalize_Forms();
  return Exit;
}

template <class TOpens>
int RunModule(THost& Host, bool Shown, const TOpens& Opens, bool Save, double RunSeconds) {
  TMainWindow Window(Host);
  Host.MainWindow = &Window;
  struct TDetach {
    THost& Host;
    ~TDetach() { Host.MainWindow = nullptr; }
  } Detach{Host};
  // Tests ask what the window shows through the inspection channel (QUILLWORK_INSPECT).
  std::unique_ptr<TInspector> Inspector = TInspector::FromEnvironment(Host);
  void* Module = LoadModule("quillwork");
  if (!Module) return 2;
  // The module unloads while the host is there however the run ends: its units' finalization
  // still reaches the host's client.
  TScopeExit Unload([Module] { UnloadModule(Module); });
  auto Factory = reinterpret_cast<TServerFactory>(dlsym(Module, "ServerFactory"));
  if (!Factory) {
    std::puts("quillwork: the Quillwork module is loaded; its module object is not built yet.");
    return 0;
  }
  int Exit = 0;
  {
    ComPtr<IServerModule> Server;
    // The module's session ends in order however the run ends (an error that ends it is reported
    // by the caller), and before the window goes.
    TScopeExit Close([&] {
      if (Server && !CloseModule(Host, Window, Server)) Exit = 1;
    });
    HRESULT Status = Factory(&Host.Client, Server.Put());
    if (FAILED(Status) || !Server) {
      std::fprintf(stderr, "quillwork: the module could not be created (%s)\n", HResultMessage(Status).c_str());
      Exit = 1;
    } else {
      Host.Modules.push_back(Server);
      Host.AddSchematicServer();
      if (!Host.OpenProjectBoards()) Exit = 1;
      const std::string Name = WideToUtf8(OleCheck(&IServerModule::GetModuleName, Server));
      // As the host does once a module is loaded: the module looks at the workspace's projects
      // (code insight registers their script units).
      ComPtr<IModuleNotification> Loaded(new TModuleNotification(Name, cModuleLoaded));
      OleCheck(Host.Client.BroadcastNotification(Loaded.Get()));
      std::printf("quillwork: module %s created.\n", Name.c_str());
      std::fflush(stdout);
      // A board of the project that could not be loaded fails the run whatever the documents do.
      if (RunDocuments(Host, Window, Shown, Server.Get(), Opens, Save, RunSeconds) != 0) Exit = 1;
    }
  }
  return Exit;
}

}  // namespace qwhost

/// The host library's entry (HostServices.h), which the program calls for every command but `run`.
extern "C" __attribute__((visibility("default"))) int QuillworkHostMain(int argc, char** argv,
                                                                        qwhost::THostServices* Services) {
  static_assert(std::is_same_v<decltype(&QuillworkHostMain), qwhost::THostMain>);
  *Services = qwhost::ServicesOfHost();
  struct TEmpty {
    qwhost::THostServices* Services;
    ~TEmpty() { *Services = {}; }
  } Empty{Services};
  try {
    return qwhost::Main(argc, argv);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "quillwork: %s\n", E.what());
    return 1;
  }
}
