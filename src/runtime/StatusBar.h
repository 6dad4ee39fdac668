// The host's status bar as the module writes it: a pane's text, a progress mode with a progress
// bar, and the clearing of the panes, all through the client's user-interface manager.
#pragma once

#include "base/Types.h"

namespace qw {

/// Control codes that StatusBar_SetState takes in place of a pane index.
enum : Integer {
  cStatusBar_Clear = -1,
  cStatusBar_BeginMode = -3,
  cStatusBar_EndMode = -4,
  cStatusBar_ShowProgress = -5,
  cStatusBar_HideProgress = -6,
  cStatusBar_StepProgress = -7,
};

/// Hands the pair to the host; nothing without a client.
void SetStatusBarState(Integer AIndex, const WideString& AText);
void BeginStatusBarMode();
void EndStatusBarMode();
/// Shows a progress bar with ACaption for ATotalSteps steps.
void BeginStatusBarProgress(const AnsiString& ACaption, Integer ATotalSteps);
/// One step done: the bar advances by one per percent gained (rounded half to even).
void StepStatusBarProgress();
void EndStatusBarProgress();

}  // namespace qw
