/*
 * Resets the preference locations at start-up and shut-down, and at shut-down frees the language
 * mappings.
 */
#include "rtl/Rt_Util_System.h"

#include "rtl/Rt_Util_Preferences.h"
#include "rtl/Rt_Util_SpecialFolders.h"
#include "rtl/Startup.h"

namespace qw {

void Initialize_Rt_Util() { ResetPreferenceLocations(); }

void Finalize_Rt_Util() {
  ResetPreferenceLocations();
  FreeLanguageMappings();
}

}  // namespace qw
