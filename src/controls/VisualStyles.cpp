/*
 * Loads uxtheme.dll at most once at a time, looks up four of its routines and shares them through
 * one table until Finalize_XPUxTheme.
 */
#include "controls/VisualStyles.h"

#include "controls/Startup.h"

namespace qw {

namespace {
HMODULE GLibrary = nullptr;
TUxThemeRoutines GRoutines;
}  // namespace

const TUxThemeRoutines& UxThemeRoutines() { return GRoutines; }
bool UxThemeLoaded() { return GLibrary != nullptr; }

void Initialize_XPUxTheme() {
  if (GLibrary) return;
  GLibrary = LoadLibrary("uxtheme.dll");
  if (!GLibrary) return;
  GRoutines.OpenThemeData = GetProcAddress(GLibrary, "OpenThemeData");
  GRoutines.CloseThemeData = GetProcAddress(GLibrary, "CloseThemeData");
  GRoutines.DrawThemeBackground = GetProcAddress(GLibrary, "DrawThemeBackground");
  GRoutines.DrawThemeText = GetProcAddress(GLibrary, "DrawThemeText");
}

void Finalize_XPUxTheme() {
  // Cleared before the library is freed, so that no pointer in the table outlives its module.
  GRoutines = {};
  if (GLibrary) FreeLibrary(GLibrary);
  GLibrary = nullptr;
}

}  // namespace qw
