#include "base/OnDemandLibrary.h"

#include <dlfcn.h>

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
  return true;
}

}  // namespace qw
