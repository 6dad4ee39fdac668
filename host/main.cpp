// The test host: loads the module library and plays the host's part.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace qwhost {

std::string ProgramFolder() {
  char Buf[4096];
  ssize_t N = readlink("/proc/self/exe", Buf, sizeof Buf - 1);
  if (N <= 0) return ".";
  Buf[N] = 0;
  std::string Path(Buf);
  return Path.substr(0, Path.rfind('/'));
}

int Main(int argc, char** argv) {
  for (int I = 1; I < argc; ++I) {
    if (!std::strcmp(argv[I], "--help") || !std::strcmp(argv[I], "-h")) {
      std::puts("quillwork: the test host of the Quillwork script module.\n"
                "Usage: quillwork [--help]\n"
                "Loads libquillwork.so from the program's folder and reports what it offers.");
      return 0;
    }
  }
  std::string Lib = ProgramFolder() + "/libquillwork.so";
  void* Module = dlopen(Lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Module) {
    std::fprintf(stderr, "quillwork: cannot load %s: %s\n", Lib.c_str(), dlerror());
    return 2;
  }
  if (!dlsym(Module, "ServerFactory")) {
    std::puts("quillwork: the Quillwork module is loaded; its module object is not built yet.");
    dlclose(Module);
    return 0;
  }
  dlclose(Module);
  return 0;
}

}  // namespace qwhost

int main(int argc, char** argv) { return qwhost::Main(argc, argv); }
