// Enumerators over the class library's lists: Current is the item reached by the last MoveNext.
#pragma once

#include "ui/ActnList.h"

namespace qw {

/// Walks the actions of an action list.
class TActionListEnumerator : public TObject {
  QW_CLASS(TActionListEnumerator, TObject)
public:
  explicit TActionListEnumerator(TCustomActionList* AActionList) : FList(AActionList) {}
  TContainedAction* GetCurrent() const { return FList->Actions(FIndex); }
  bool MoveNext() { return FList && ++FIndex < FList->ActionCount(); }

private:
  TCustomActionList* FList;
  Integer FIndex = -1;
};

}  // namespace qw
