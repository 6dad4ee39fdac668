// The control library's binding units, each a table (bindings/Binding.h), for the start-up and the
// tests.
#pragma once

namespace qw {

namespace bind {
struct TUnit;
}

const bind::TUnit& PathLabel_imp();
const bind::TUnit& WinXPButtons_imp();
const bind::TUnit& XPButton_imp();
const bind::TUnit& XPButtonSet_imp();
const bind::TUnit& XPCheckSet_imp();
const bind::TUnit& XPCombo_imp();
const bind::TUnit& XPEdits2_imp();
const bind::TUnit& XPExtEdits_imp();
const bind::TUnit& XPGroups_imp();
const bind::TUnit& XPImages_imp();
const bind::TUnit& XPExtCtrls_imp();
const bind::TUnit& XPLists_imp();
const bind::TUnit& XPPageControl_imp();
const bind::TUnit& XPPanels_imp();
const bind::TUnit& XPProgress_imp();
const bind::TUnit& XPScrolls_imp();
const bind::TUnit& XPSplitButton_imp();
const bind::TUnit& xpstatus_imp();
const bind::TUnit& XPTrack_imp();
const bind::TUnit& XPTypes_imp();

/// Registers the control library's units once, in their order (the button unit's
/// LoadThemeImages before the edits' one of that name).
void Initialize_XPControls_imp();
void Finalize_XPControls_imp();

}  // namespace qw
