// What list views and tree views share: the order of their captions, when they keep their items
// sorted, and the look of a selected item. Private to src/ui/.
#pragma once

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

}  // namespace qw::itemviews
