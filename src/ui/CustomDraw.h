// The custom-draw events that tool bars, list views and tree views run around their default
// painting. Private to src/ui/.
#pragma once

#include "ui/ComCtrls.h"

namespace qw::customdraw {

/// Whether a pair of custom-draw events runs at Stage: the simple one before the painting only,
/// the advanced one at every stage.
template <class TSimple, class TAdvanced>
bool DrawsCustom(const TSimple& OnSimple, const TAdvanced& OnAdvanced, TControlDrawStage Stage) {
  return (Stage == cdPrePaint && OnSimple) || OnAdvanced;
}

/// Runs the control-wide custom-draw events of Sender for Stage over R; false when a handler
/// took the painting over.
template <class TSender, class TSimple, class TAdvanced>
bool RunCustomDraw(TSender* Sender, const TSimple& OnCustomDraw, const TAdvanced& OnAdvancedCustomDraw, const TRect& R,
                   TControlDrawStage Stage) {
  bool Default = true;
  if (Stage == cdPrePaint && OnCustomDraw) OnCustomDraw(Sender, R, Default);
  if (OnAdvancedCustomDraw) OnAdvancedCustomDraw(Sender, R, Stage, Default);
  return Default;
}

}  // namespace qw::customdraw
