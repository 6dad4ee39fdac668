// Docking: the drag object of a control being docked or floated, and the control unit's globals
// that say how windows are made (the control whose window is being created, and whether the
// window system has the newer control styles).
#pragma once

#include "ui/Controls.h"

namespace qw {

/// What is dragged while a control is docked: the dock rectangle shown and where it would land.
class TDragDockObject : public TDragObject {
  QW_CLASS(TDragDockObject, TDragObject)
public:
  TRect DockRect;
  TRect EraseDockRect;
  TAlign DropAlign = alNone;
  TControl* DropOnControl = nullptr;
  bool Floating = false;
  /// The width of the frame drawn round the dock rectangle.
  Integer FrameWidth() const { return 4; }
};

/// The control whose window is being created, while it is.
extern TWinControl* CreationControl;
/// Whether windows get the newer control styles (always so here).
extern bool NewStyleControls;

}  // namespace qw
