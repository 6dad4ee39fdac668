// One of the host's service libraries, found by file name: the host's own load when it has one,
// else loaded here by full path from the host program's folder (never along a search path).
// Unloading frees only a load made here.
#pragma once

#include "base/Modules.h"

namespace qw {

class THostLibrary {
public:
  explicit THostLibrary(const char* AFileName) : FFileName(AFileName) {}
  THostLibrary(const THostLibrary&) = delete;
  THostLibrary& operator=(const THostLibrary&) = delete;

  /// True when the library is (now) available; a failed load is tried again on the next call.
  bool Load();
  void UnLoad();
  /// The entry's address; nil when the library or the entry is missing.
  void* Entry(const char* Name);
  HMODULE Handle() const { return FHandle; }
  bool LoadedHere() const { return FLoadedHere; }
  const char* FileName() const { return FFileName; }

private:
  const char* FFileName;
  HMODULE FHandle = nullptr;
  bool FLoadedHere = false;
};

}  // namespace qw
