// What list views and tree views share: the order of their captions, when they keep their items
// sorted, the look of a selected item, deleting items whose handlers change the list, editing a
// caption in place, hit tests outside the view and the wheel. Private to src/ui/.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "base/Lifetime.h"
#include "base/ListsSort.h"
#include "base/Strings.h"
#include "platform/ScrollBars.h"
#include "ui/ComCtrls.h"
#include "ui/ItemEditor.h"

namespace qw::itemviews {

/// What a view's guard says while it sorts its items, and the view refuses to change them.
inline constexpr const char* SortingText = "the items are being sorted";

/// Captions in text order regardless of case, and by case where they tie.
inline Integer CompareCaptions(const AnsiString& A, const AnsiString& B) {
  Integer R = AnsiCompareText(A, B);
  return R ? R : AnsiCompareStr(A, B);
}

/// Puts Items in the view's order: by its OnCompare handler where it has one (null: no view),
/// else by the captions that Caption reads; items that tie keep their order. A handler that
/// raises leaves the items in their old order.
template <class TItem, class TCompare, class FCaption>
void SortItems(std::vector<TItem*>& Items, TObject* Sender, const TCompare* OnCompare, FCaption Caption) {
  // An OnCompare handler that adds, deletes or clears items would change the list under the sort.
  TGuardScope Guard(Sender, SortingText);
  SortWhole(Items, [&](TItem* A, TItem* B) {
    Integer R = 0;
    if (OnCompare && *OnCompare) (*OnCompare)(Sender, A, B, 0, R);
    else R = CompareCaptions(Caption(A), Caption(B));
    return R < 0;
  });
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

/// Shows the view's caption editor over R with Text and makes Item the one edited. The editor is
/// made on first use; the end of an edit goes to Done.
template <class TItem, class FDone>
void StartItemEdit(TWinControl* View, TItemEditor*& Editor, TItem*& Edited, TItem* Item, const TRect& R,
                   const AnsiString& Text, FDone Done) {
  if (!Editor) {
    Editor = new TItemEditor(View);
    Editor->OnDone = Done;
  }
  Edited = Item;
  Editor->SetFont(View->Font());
  Editor->Start(R, Text);
}

/// Ends the edit of Edited, if one is under way: forgets the item, hides the editor and returns
/// the item whose edited text is to be kept; null when there was none, the text is dropped or
/// the view is being freed.
template <class TItem>
TItem* EndItemEdit(TComponent* View, TItemEditor* Editor, TItem*& Edited, bool Accept) {
  TItem* Item = std::exchange(Edited, nullptr);
  if (!Item) return nullptr;
  Editor->Close();
  return Accept && !View->ComponentState().Contains(csDestroying) ? Item : nullptr;
}

/// The hit-test bits of a point outside the client area Client; 0 when it lies inside.
inline Integer OutsideHits(const TRect& Client, Integer X, Integer Y) {
  Integer Hits = 0;
  if (Y < 0) Hits |= HitBit(THitTest::htAbove);
  if (Y >= Client.Bottom) Hits |= HitBit(THitTest::htBelow);
  if (X < 0) Hits |= HitBit(THitTest::htToLeft);
  if (X >= Client.Right) Hits |= HitBit(THitTest::htToRight);
  return Hits;
}

/// Scrolls three lines up or down for a turn of the wheel in Message, through Scroll (the view's
/// WM_VSCROLL handler).
template <class FScroll>
void ScrollByWheel(const TMessage& Message, FScroll Scroll) {
  const SmallInt Delta = SmallInt(Message.WParamHi());
  for (Integer I = 0; I < 3; ++I) {
    TMessage M{WM_VSCROLL, WPARAM(Delta > 0 ? SB_LINEUP : SB_LINEDOWN), 0, 0};
    Scroll(M);
  }
}

}  // namespace qw::itemviews
