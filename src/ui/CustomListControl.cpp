#include "ui/CustomListControl.h"

namespace qw {

QW_CLASS_IMPL(TCustomListControl, "Controls")
QW_CLASS_IMPL(TCustomMultiSelectListControl, "Controls")

void TCustomListControl::MoveSelection(TCustomListControl* Destination) {
  // Deleting without a copy made would lose the items.
  if (!Destination) return;
  CopySelection(Destination);
  DeleteSelected();
}

}  // namespace qw
