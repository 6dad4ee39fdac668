// The program `quillwork`. It holds what `quillwork run` needs: the module's engine (its objects,
// linked in), the run command and the procedures it exports for the module (HostExports.cpp).
// Every other command runs in the host's library, loaded from this program's folder, so that a
// script run does not load and relocate the host's services and its own copy of the engine and
// the class library.
#include <dlfcn.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "HostServices.h"
#include "RunCommand.h"
#include "base/Paths.h"
#include "base/SpecialFolders.h"

int main(int argc, char** argv) {
  // A write past the file-size limit fails with an error the writers report (the old file kept)
  // instead of ending the program with the user's work.
  signal(SIGXFSZ, SIG_IGN);
  try {
    if (argc >= 2 && std::string_view(argv[1]) == "run") return qwhost::RunScriptCommand(argc - 2, argv + 2);
    // Global: the module, loaded later, binds its window-system names to the host's.
    const std::string Lib = qw::IncludeTrailingPathDelimiter(qw::ProgramFolder()) + qwhost::cHostLibraryName;
    void* Host = dlopen(Lib.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    auto Main = Host ? reinterpret_cast<qwhost::THostMain>(dlsym(Host, qwhost::cHostMainName)) : nullptr;
    if (!Main) {
      std::fprintf(stderr, "quillwork: cannot load %s: %s\n", Lib.c_str(), dlerror());
      return 2;
    }
    return Main(argc, argv, &qwhost::ExportServices);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "quillwork: %s\n", E.what());
    return 1;
  }
}
