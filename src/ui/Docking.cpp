#include "ui/Docking.h"

namespace qw {

QW_CLASS_IMPL(TDragDockObject, "Controls")
QW_CLASS_IMPL(TDragObjectEx, "Controls")
QW_CLASS_IMPL(TBaseDragControlObject, "Controls")
QW_CLASS_IMPL(TDragControlObject, "Controls")
QW_CLASS_IMPL(TDragControlObjectEx, "Controls")
QW_CLASS_IMPL(TDragDockObjectEx, "Controls")

bool FreedAtDragEnd(const TDragObject* Obj) {
  return dynamic_cast<const TDragObjectEx*>(Obj) || dynamic_cast<const TDragControlObjectEx*>(Obj) ||
         dynamic_cast<const TDragDockObjectEx*>(Obj);
}

void TBaseDragControlObject::EndDrag(TObject* Target, Integer X, Integer Y) {
  if (Control) Control->DoEndDrag(Target, X, Y);
}

TWinControl* CreationControl = nullptr;
bool NewStyleControls = true;

}  // namespace qw
