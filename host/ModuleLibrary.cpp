#include "ModuleLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "base/Modules.h"
#include "base/Paths.h"
#include "base/SpecialFolders.h"

using namespace qw;

namespace qwhost {

namespace {

// The soft-device library (without it the module finds no JTAG port), its workbench library,
// whose simulated port holds a digital IO instrument, and the integrated-library service, whose
// supplier manager answers searches from a local table.
constexpr const char* cHostLibraries[] = {"libSoftDevices.so", "libFPGAFlow.so", "libIntegratedLibrary.so"};

}  // namespace

void OpenHostLibraries() {
  const std::string Folder = IncludeTrailingPathDelimiter(ProgramFolder());
  for (const char* Name : cHostLibraries) dlopen((Folder + Name).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void OfferHostLibraries() {
  const std::string Folder = IncludeTrailingPathDelimiter(ProgramFolder());
  for (const char* Name : cHostLibraries) OfferLibrary(Name, Folder + Name);
}

void* LoadModule(const char* Who) {
  OpenHostLibraries();
  const std::string Lib = IncludeTrailingPathDelimiter(ProgramFolder()) + "libquillwork.so";
  // Calls into other libraries are bound on first use: binding all of them up front (the module's
  // and those of every library it brings in) costs each start thousands of look-ups.
  void* Module = dlopen(Lib.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!Module) std::fprintf(stderr, "%s: cannot load %s: %s\n", Who, Lib.c_str(), dlerror());
  return Module;
}

void UnloadModule(void* Module) {
  if (auto Unload = reinterpret_cast<void (*)()>(dlsym(Module, "QuillworkUnload"))) Unload();
  dlclose(Module);
}

}  // namespace qwhost
