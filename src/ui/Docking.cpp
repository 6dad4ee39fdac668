#include "ui/Docking.h"

namespace qw {

QW_CLASS_IMPL(TDragDockObject, "Controls")

TWinControl* CreationControl = nullptr;
bool NewStyleControls = true;

}  // namespace qw
