#include "base/OnDemandLibrary.h"

#include <dlfcn.h>

#include <vector>

#include "base/Exceptions.h"

namespace qw {

bool TOnDemandLibrary::Open() {
  std::call_once(FOnce, [this] { FLoaded = Load(); });
  return FLoaded;
}

bool TOnDemandLibrary::Load() {
  // Kept open for the process's life: the functions handed out stay valid.
  void* Handle = dlopen(FFileName, RTLD_LAZY | RTLD_LOCAL);
  if (!Handle) {
    const char* Why = dlerror();
    FError = std::string("the library ") + FFileName + " cannot be loaded" + (Why ? std::string(": ") + Why : "");
    return false;
  }
  // The table's addresses are filled only once every name is found: a call finds its address
  // set or opens the library (and fails the same way each time it cannot).
  std::vector<void*> Found(FCount);
  for (unsigned I = 0; I < FCount; ++I)
    if (!(Found[I] = dlsym(Handle, FNames[I]))) {
      FError = std::string("the library ") + FFileName + " has no function " + FNames[I] + " (too old a version?)";
      return false;
    }
  for (unsigned I = 0; I < FCount; ++I) FAddresses[I].store(Found[I], std::memory_order_release);
  return true;
}

void* TOnDemandLibrary::Resolve(unsigned Index) {
  if (!Open())
    throw Exception(AnsiString(FPurpose ? FPurpose : "This feature") + " cannot work here: " + FError +
                    ". Install the library with the system's package manager.");
  return FAddresses[Index].load(std::memory_order_acquire);
}

}  // namespace qw
