// What list views and tree views share: the order of their captions, when they keep their items
// sorted, the look of a selected item and deleting items whose handlers change the list. Private
// to src/ui/.
#pragma once

#include <algorithm>
#include <vector>

#include "base/Strings.h"
#include "ui/ComCtrls.h"

namespace qw::itemviews {

/// Captions in text order regardless of case, and by case where they tie.
inline Integer CompareCaptions(const AnsiString& A, const AnsiString& B) {
  Integer R = AnsiCompareText(A, B);
  return R ? R : AnsiCompareStr(A, B);
}

/// Whether the items are kept in order: by caption, or by data where OnCompare orders them.
inline bool KeepsSorted(TSortType Sort, bool HasCompare) {
  return Sort == stText || Sort == stBoth || (Sort == stData && HasCompare);
}

/// Fills a selected item's R and sets the colour of its text: the highlight while the view has
/// the focus, the button face otherwise.
inline void PaintSelection(TCanvas* C, const TRect& R, bool Focus) {
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Focus ? clHighlight : clBtnFace);
  C->FillRect(R);
  C->Font()->SetColor(Focus ? clHighlightText : clWindowText);
}

/// The last item whose deletion is not under way; null when there is none. OnDeletion handlers
/// may change the list they are told from (clear it, delete other items), so a loop that deletes
/// items looks at the list afresh for each one and leaves an item being deleted to the call that
/// deletes it.
template <class TItem>
TItem* LastNotDeleting(const std::vector<TItem*>& Items) {
  auto It = std::find_if(Items.rbegin(), Items.rend(), [](const TItem* I) { return !I->Deleting(); });
  return It == Items.rend() ? nullptr : *It;
}

}  // namespace qw::itemviews
