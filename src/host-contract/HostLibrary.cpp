/*
 * Each lookup through Entry calls Load first, so the library is found on first use, and found
 * afresh after UnLoad has reset the handle and the flag that says who loaded it.
 */
#include "host-contract/HostLibrary.h"

#include "base/Paths.h"

namespace qw {

bool THostLibrary::Load() {
  if (FHandle) return true;
  FHandle = GetModuleHandle(FFileName);
  FLoadedHere = false;
  if (!FHandle) {
    FHandle = LoadLibrary(ExtractFilePath(GetModuleFileName(nullptr)) + FFileName);
    FLoadedHere = FHandle != nullptr;
  }
  return FHandle != nullptr;
}

void THostLibrary::UnLoad() {
  if (!FHandle) return;
  if (FLoadedHere) FreeLibrary(FHandle);
  FHandle = nullptr;
  FLoadedHere = false;
}

void* THostLibrary::Entry(const char* Name) {
  return Load() ? reinterpret_cast<void*>(GetProcAddress(FHandle, Name)) : nullptr;
}

}  // namespace qw
