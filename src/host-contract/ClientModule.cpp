// Finding the host program's procedures. Kept apart from ClientProcs.cpp: the window layer's
// declarations, which the contract's types bring in, name HMODULE differently from base/Modules.h.
#include "base/Modules.h"

namespace qw {

HMODULE GetClientModuleHandle() { return GetModuleHandle(nullptr); }

void* GetHostProcAddress(const char* Name) {
  HMODULE Module = GetClientModuleHandle();
  return Module ? GetProcAddress(Module, Name) : nullptr;
}

}  // namespace qw
