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

/// A drag object the drag frees when it ends.
class TDragObjectEx : public TDragObject {
  QW_CLASS(TDragObjectEx, TDragObject)
};

/// The drag object of a control that is dragged: the end of the drag goes to the control.
class TBaseDragControlObject : public TDragObject {
  QW_CLASS(TBaseDragControlObject, TDragObject)
public:
  /// What the class reference's constructor takes: the control.
  using TCreateArg = TObject*;
  explicit TBaseDragControlObject(TObject* AControl) { Control = dynamic_cast<TControl*>(AControl); }
  /// Tells the control the drag ended over Target (nil: nowhere) at X, Y.
  virtual void EndDrag(TObject* Target, Integer X, Integer Y);
};

class TDragControlObject : public TBaseDragControlObject {
  QW_CLASS(TDragControlObject, TBaseDragControlObject)
public:
  using TBaseDragControlObject::TBaseDragControlObject;
};

/// A control's drag object the drag frees when it ends.
class TDragControlObjectEx : public TDragControlObject {
  QW_CLASS(TDragControlObjectEx, TDragControlObject)
public:
  using TDragControlObject::TDragControlObject;
};

/// A dock drag object the drag frees when it ends.
class TDragDockObjectEx : public TDragDockObject {
  QW_CLASS(TDragDockObjectEx, TDragDockObject)
};

/// Whether a drag frees Obj when it ends: the Ex drag objects an OnStartDrag handler hands out.
bool FreedAtDragEnd(const TDragObject* Obj);

/// The control whose window is being created, while it is.
extern TWinControl* CreationControl;
/// Whether windows get the newer control styles (always so here).
extern bool NewStyleControls;

}  // namespace qw
