/*
 * Starts and stops the control library from one ordered table of procedure pairs. Start-up walks
 * the table forwards and shut-down walks it backwards, so a unit is stopped before those started
 * ahead of it. The order of the rows is therefore part of the behaviour, and moving a row can
 * change both when it starts and when it stops.
 */
#include "controls/Startup.h"

#include <iterator>

namespace qw {
namespace {

struct TUnitStart {
  void (*Initialize)();
  void (*Finalize)();
};

// Either pointer may be null and is then skipped. The XPSkins row has nothing to start: its place
// only fixes when it stops, after the rows below it and before XPUxTheme.
constexpr TUnitStart cUnits[] = {
    {Initialize_XPImages, Finalize_XPImages},
    {Initialize_AlphaImage, Finalize_AlphaImage},
    {Initialize_XPUtils, Finalize_XPUtils},
    {Initialize_XPLabels, nullptr},
    {Initialize_XPEdits, Finalize_XPEdits},
    {Initialize_XPSpinEdits, nullptr},
    {Initialize_XPSpeedButtons, Finalize_XPSpeedButtons},
    {Initialize_WinXPButtons, Finalize_WinXPButtons},
    {Initialize_XPScrolls, nullptr},
    {Initialize_XPExtCtrls, nullptr},
    {Initialize_XPDoubleRect, nullptr},
    {Initialize_XPLists, nullptr},
    {Initialize_XPCombo, nullptr},
    {Initialize_XPUxTheme, Finalize_XPUxTheme},
    {nullptr, Finalize_XPSkins},
    {Initialize_XPPanels, nullptr},
    {Initialize_XPExtPanels, nullptr},
    {Initialize_XPSplit, nullptr},
    {Initialize_XPThemeForm, Finalize_XPThemeForm},
    {Initialize_XPPageControl, Finalize_XPPageControl},
    {Initialize_XPGroups, nullptr},
    {Initialize_XPExtEdits, Finalize_XPExtEdits},
    {Initialize_XPStatus, nullptr},
    {Initialize_XPButton, nullptr},
    {Initialize_XPTrack, nullptr},
    {Initialize_XPSplitButton, nullptr},
    {Initialize_XPButtonSet, nullptr},
    {Initialize_XPCheckSet, nullptr},
    {Initialize_XPProgress, nullptr},
    {Initialize_PathLabel, nullptr},
    {Initialize_XPCapEditDlg, nullptr},
    {Initialize_XPDXCombo, Finalize_XPDXCombo},
    {Initialize_XPPalette, nullptr},
};

}  // namespace

void Initialize_ControlLibrary() {
  for (const TUnitStart& U : cUnits)
    if (U.Initialize) U.Initialize();
}

void Finalize_ControlLibrary() {
  for (auto U = std::rbegin(cUnits); U != std::rend(cUnits); ++U)
    if (U->Finalize) U->Finalize();
}

}  // namespace qw
