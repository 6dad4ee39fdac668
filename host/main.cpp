// The test host: loads the module library and plays the host's part.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Host.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/SpecialFolders.h"
#include "base/Strings.h"
#include "rtl/ClientProcs.h"
#include "rtl/HostExports.h"
#include "rtl/VFSAPI.h"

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
      "Usage: quillwork [--help]\n"
      "\n"
      "It loads libquillwork.so from its own folder and, once the module offers ServerFactory,\n"
      "creates the module object and hands it the host's client. Today the host offers:\n"
      "  - the client (IClient) with the user-interface manager (status-bar texts are kept),\n"
      "    the timer manager, notifications to modules and registered handlers, and the\n"
      "    process launcher;\n"
      "  - the options store: one INI-style file per server module in\n"
      "    %s\n"
      "  - the messages panel, printed to standard output as \"[Class] Text\";\n"
      "  - the synchronize service that runs worker threads' work on the main thread;\n"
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
      "QUILLWORK_HOME moves the settings folder and every user folder under one root.\n",
      ClientApiBoundCount(), Integer(ClientApiProcedureNames().size()), VfsApiBoundCount(),
      Integer(VfsApiProcedureNames().size()));
}

int Main(int argc, char** argv) {
  THost Host(IncludeTrailingPathDelimiter(SettingsFolder()) + "Options/");
  // What the module will find of this program's exports.
  SetAllClientApiProcedures();
  SetAllVfsApiProcedures();

  for (int I = 1; I < argc; ++I) {
    if (!std::strcmp(argv[I], "--help") || !std::strcmp(argv[I], "-h")) {
      PrintHelp(Host);
      return 0;
    }
    std::fprintf(stderr, "quillwork: unknown argument %s (try --help)\n", argv[I]);
    return 2;
  }

  std::string Lib = IncludeTrailingPathDelimiter(ProgramFolder()) + "libquillwork.so";
  void* Module = dlopen(Lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Module) {
    std::fprintf(stderr, "quillwork: cannot load %s: %s\n", Lib.c_str(), dlerror());
    return 2;
  }
  auto Factory = reinterpret_cast<TServerFactory>(dlsym(Module, "ServerFactory"));
  if (!Factory) {
    std::puts("quillwork: the Quillwork module is loaded; its module object is not built yet.");
    dlclose(Module);
    return 0;
  }
  int Exit = 0;
  {
    ComPtr<IServerModule> Server;
    HRESULT Status = Factory(&Host.Client, Server.Put());
    if (FAILED(Status) || !Server) {
      std::fprintf(stderr, "quillwork: the module could not be created (%s)\n",
                   HResultMessage(Status).c_str());
      Exit = 1;
    } else {
      Host.Modules.push_back(Server);
      std::printf("quillwork: module %s created.\n",
                  WideToUtf8(OleCheck(&IServerModule::GetModuleName, Server)).c_str());
      Host.Idle();
    }
    Host.Modules.clear();
  }
  dlclose(Module);
  return Exit;
}

}  // namespace qwhost

int main(int argc, char** argv) {
  try {
    return qwhost::Main(argc, argv);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "quillwork: %s\n", E.what());
    return 1;
  }
}
