#include "base/OnDemandLibrary.h"

#include <dlfcn.h>

#include "base/Exceptions.h"

namespace qw {

TOnDemandFunctionBase::TOnDemandFunctionBase(TOnDemandLibrary& Library, const char* Name)
    : FName(Name), FNext(Library.FFunctions) {
  Library.FFunctions = this;
}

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
  for (TOnDemandFunctionBase* F = FFunctions; F; F = F->FNext)
    if (!(F->FAddress = dlsym(Handle, F->FName))) {
      FError = std::string("the library ") + FFileName + " has no function " + F->FName + " (too old a version?)";
      return false;
    }
  for (unsigned I = 0; I < FCount; ++I) {
    void* P = dlsym(Handle, FNames[I]);
    if (!P) {
      FError = std::string("the library ") + FFileName + " has no function " + FNames[I] + " (too old a version?)";
      return false;
    }
    FAddresses[I].store(P, std::memory_order_release);
  }
  return true;
}

void* TOnDemandLibrary::Resolve(unsigned Index) {
  if (!Open())
    throw Exception(AnsiString(FPurpose ? FPurpose : "This feature") + " cannot work here: " + FError +
                    ". Install the library with the system's package manager.");
  return FAddresses[Index].load(std::memory_order_acquire);
}

}  // namespace qw
