/*
 * Registers the control library's units with the script binder in a fixed order, and keeps one
 * flag so that repeated initialization does nothing until finalization clears it.
 */
#include "bindings/controls/Units.h"

#include "bindings/Binding.h"

namespace qw {

namespace {
// Shared by the two functions below and not guarded by a lock.
bool Registered = false;
}

void Initialize_XPControls_imp() {
  if (Registered) return;
  // The order matters where two units hold the same name: WinXPButtons_imp has to stay ahead of
  // XPEdits2_imp and XPExtEdits_imp.
  for (const bind::TUnit* Unit :
       {&PathLabel_imp(), &WinXPButtons_imp(), &XPButton_imp(), &XPButtonSet_imp(), &XPCheckSet_imp(), &XPCombo_imp(),
        &XPEdits2_imp(), &XPExtEdits_imp(), &XPGroups_imp(), &XPImages_imp(), &XPExtCtrls_imp(), &XPLists_imp(),
        &XPPageControl_imp(), &XPPanels_imp(), &XPProgress_imp(), &XPScrolls_imp(), &XPSplitButton_imp(),
        &xpstatus_imp(), &XPTrack_imp(), &XPTypes_imp()})
    bind::RegisterUnit(*Unit);
  // Set only after the whole loop, so if a registration throws, the next call starts again from
  // the first unit.
  Registered = true;
}

// Clears the flag and leaves the binder's entries alone; the next Initialize_XPControls_imp passes
// all units to RegisterUnit again.
void Finalize_XPControls_imp() { Registered = false; }

}  // namespace qw
