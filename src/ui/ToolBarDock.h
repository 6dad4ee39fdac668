// The drag object of a tool bar being docked or floated.
#pragma once

#include "ui/Docking.h"

namespace qw {

/// What is dragged while a tool bar moves between docks.
class TToolBarDockObject : public TDragDockObject {
  QW_CLASS(TToolBarDockObject, TDragDockObject)
public:
  /// Draws (or, with Erase, takes away) an image of the tool bar at the dock rectangle in place
  /// of the dock frame; true when it did. The drag here always shows the dock frame.
  virtual bool ToolDockImage(bool Erase);
};

}  // namespace qw
