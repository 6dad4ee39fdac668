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
  if (!Handle) return false;
  for (TOnDemandFunctionBase* F = FFunctions; F; F = F->FNext)
    if (!(F->FAddress = dlsym(Handle, F->FName))) return false;
  return true;
}

}  // namespace qw
