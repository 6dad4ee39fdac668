/*
 * Turns a count of finished steps into whole-percent ticks for the host's status bar. Every call
 * to the host goes through SetStatusBarState, which quietly does nothing without a client or a
 * user-interface manager. The single Progress record carries a run from its begin call to its end
 * call; step and end calls outside a run return at once.
 */
#include "runtime/StatusBar.h"

#include <cmath>

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/ClientServerInterface.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

// The one progress bar of the module.
struct TProgress {
  Integer Total = 0;
  Integer Done = 0;
  Integer LastPercent = 0;
  bool Running = false;
} Progress;

}  // namespace

void SetStatusBarState(Integer AIndex, const WideString& AText) {
  ComPtr<IClient> C = Client();
  if (!C) return;
  if (ComPtr<IGUIManager> Gui = OleCheck(&IClient::GetGUIManager, C))
    OleCheck(&IGUIManager::StatusBar_SetState, Gui, AIndex, AText);
}

void BeginStatusBarMode() { SetStatusBarState(cStatusBar_BeginMode, {}); }

void EndStatusBarMode() { SetStatusBarState(cStatusBar_EndMode, {}); }

void BeginStatusBarProgress(const AnsiString& ACaption, Integer ATotalSteps) {
  BeginStatusBarMode();
  SetStatusBarState(cStatusBar_ShowProgress, Utf8ToWide(ACaption));
  Progress = {ATotalSteps, 0, 0, true};
}

void StepStatusBarProgress() {
  if (!Progress.Running) return;
  ++Progress.Done;
  Integer Percent = 100;
  if (Progress.Total != 0) Percent = Integer(std::nearbyint(double(Progress.Done) * 100 / Progress.Total));
  if (Percent > 100) Percent = 100;
  // Sends one tick for each percent gained since the last call. With 200 steps, step 1 is 0.5,
  // rounded to 0, and sends none; step 3 is 1.5, rounded to 2.
  for (Integer I = Progress.LastPercent; I < Percent; ++I) SetStatusBarState(cStatusBar_StepProgress, {});
  Progress.LastPercent = Percent;
}

void EndStatusBarProgress() {
  if (!Progress.Running) return;
  SetStatusBarState(cStatusBar_HideProgress, {});
  EndStatusBarMode();
  Progress.Running = false;
}

}  // namespace qw
