// The system's visual-styles library ("uxtheme.dll"), loaded at start-up when it is present, with
// four of its routines. The library draws its themed look with the class library's theme services
// instead; nothing calls these.
#pragma once

#include "base/Modules.h"

namespace qw {

struct TUxThemeRoutines {
  void* OpenThemeData = nullptr;
  void* CloseThemeData = nullptr;
  void* DrawThemeBackground = nullptr;
  void* DrawThemeText = nullptr;
};

/// The routines found (all nil when the library is missing, as it is on this system).
const TUxThemeRoutines& UxThemeRoutines();
/// Whether the library was loaded.
bool UxThemeLoaded();

}  // namespace qw
