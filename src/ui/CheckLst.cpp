/*
 * Keeps one state record per list item beside the strings and draws a check box from it in front
 * of each item's text. Handlers chained onto the string list's notifications keep FStates as long
 * as the list, and the other methods index it on that basis. Clicks and the space key go through
 * Toggle, which changes the state and then raises OnClickCheck. Changes made by code through
 * SetState or CheckAll repaint without that event.
 */
#include "ui/CheckLst.h"

#include "ui/ControlProps.h"

namespace qw {

QW_PUBLISHED(TCheckListBox, "CheckLst",
             Property("AllowGrayed", &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed).Default(false),
             Property("Flat", &TCheckListBox::Flat, &TCheckListBox::SetFlat).Default(true), Property("Align"),
             Property("BorderStyle"), Property("Color"), Property("IntegralHeight"), Property("ItemHeight"),
             Property("Items"), Property("Sorted"), Property("Style"), QW_CONTROL_PROPS,
             Property("ParentColor").Default(false), QW_TAB_PROPS(true),
             Event("OnClickCheck", &TCheckListBox::OnClickCheck), Event("OnDrawItem"), QW_MOUSE_EVENTS, QW_KEY_EVENTS)

namespace {
constexpr Integer cBoxSize = 13;
// 13 + 6 = 19, three pixels on either side of the box. Drawing and hit testing share this value
// and must agree.
constexpr Integer cBoxSpace = cBoxSize + 6;  // the box and the gaps round it
}  // namespace

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
  // The items' states follow the strings as they are inserted, deleted and replaced.
  auto Inserted = FItems->OnInserted;
  // The earlier handler is kept and called after FStates has grown, so it already sees matching
  // states. The clamp turns an index past the end into an append.
  FItems->OnInserted = [this, Inserted](Integer I) {
    FStates.insert(FStates.begin() + std::clamp<ptrdiff_t>(I, 0, ptrdiff_t(FStates.size())), TItemState{});
    Inserted(I);
  };
  auto Deleted = FItems->OnDeleted;
  FItems->OnDeleted = [this, Deleted](Integer I) {
    if (I >= 0 && size_t(I) < FStates.size()) FStates.erase(FStates.begin() + I);
    Deleted(I);
  };
  auto Reset = FItems->OnReset;
  // After a reset there is no telling which old state belonged to which string, so every item
  // starts again unchecked, enabled and not a header.
  FItems->OnReset = [this, Reset] {
    FStates.assign(size_t(Count()), TItemState{});
    Reset();
  };
}

// Both versions of Item go through this range check, so the setters and Toggle never index FStates
// directly with a caller's value.
const TCheckListBox::TItemState& TCheckListBox::Item(Integer Index) const {
  if (Index < 0 || Index >= Integer(FStates.size())) TList::Error("List index out of bounds (%d)", Index);
  return FStates[size_t(Index)];
}
TCheckListBox::TItemState& TCheckListBox::Item(Integer Index) {
  return const_cast<TItemState&>(std::as_const(*this).Item(Index));
}

void TCheckListBox::SetState(Integer Index, TCheckBoxState Value) {
  TItemState& S = Item(Index);
  if (S.State == Value) return;
  S.State = Value;
  if (HandleAllocated()) InvalidateRect(FHandle, nullptr, true);
}

void TCheckListBox::SetItemEnabled(Integer Index, bool Value) {
  Item(Index).Enabled = Value;
  if (HandleAllocated()) InvalidateRect(FHandle, nullptr, true);
}

void TCheckListBox::SetHeader(Integer Index, bool Value) {
  Item(Index).Header = Value;
  if (HandleAllocated()) InvalidateRect(FHandle, nullptr, true);
}

void TCheckListBox::SetFlat(bool Value) {
  FFlat = Value;
  if (HandleAllocated()) InvalidateRect(FHandle, nullptr, true);
}

// Headers are passed over whatever the arguments say. AllowGrayed concerns items that are grayed
// now: when false they keep their state. It is separate from the AllowGrayed property.
void TCheckListBox::CheckAll(TCheckBoxState AState, bool AllowGrayed, bool AllowDisabled) {
  for (Integer I = 0; I < Count(); ++I) {
    const TItemState& S = FStates[size_t(I)];
    if (S.Header || (!S.Enabled && !AllowDisabled) || (S.State == cbGrayed && !AllowGrayed)) continue;
    SetState(I, AState);
  }
}

// With FAllowGrayed the cycle is unchecked, checked, grayed, unchecked; without it, checked goes
// straight back to unchecked. A box that is already grayed can still be left. Disabled items and
// headers change nothing and raise no event.
void TCheckListBox::Toggle(Integer Index) {
  const TItemState& S = Item(Index);
  if (!S.Enabled || S.Header) return;
  switch (S.State) {
    case cbUnchecked: SetState(Index, cbChecked); break;
    case cbChecked: SetState(Index, FAllowGrayed ? cbGrayed : cbUnchecked); break;
    case cbGrayed: SetState(Index, cbUnchecked); break;
  }
  // Comes after the change, so a handler reads the new state.
  ClickCheck();
}

void TCheckListBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomListBox::MouseDown(Button, Shift, X, Y);
  // Columns 0 to 18 count as the box; a click from 19 on is left to the base class alone.
  if (Button != mbLeft || X >= cBoxSpace) return;
  const Integer Index = ItemAtPos({X, Y}, true);
  if (Index >= 0) Toggle(Index);
}

void TCheckListBox::KeyPress(WideChar& Key) {
  if (Key == ' ' && ItemIndex() >= 0) {
    Toggle(ItemIndex());
    // The space is used up even when the item is disabled or a header, and the base class does not
    // see it.
    Key = 0;
    return;
  }
  TCustomListBox::KeyPress(Key);
}

void TCheckListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  TCanvas* C = Canvas();
  const bool Known = Index >= 0 && Index < Integer(FStates.size());
  // An index without a record is drawn with the default state.
  const TItemState S = Known ? FStates[size_t(Index)] : TItemState{};
  if (S.Header) {
    C->Brush()->SetColor(clInfoBk);
    C->Font()->SetColor(clInfoText);
    // The empty state draws a header without any selected or focused look.
    TCustomListBox::DrawItem(Index, Rect, {});
    return;
  }
  // The box on the window's colour, then the text beside it as a list box draws it.
  const TColor Back = C->Brush()->Color();
  C->Brush()->SetColor(Color());
  C->FillRect({Rect.Left, Rect.Top, Rect.Left + cBoxSpace, Rect.Bottom});
  // Centres the box: in a row 16 high, (16 - 13) / 2 = 1 pixel is left above it.
  const Integer Top = Rect.Top + (Rect.Height() - cBoxSize) / 2;
  const TRect Box{Rect.Left + 3, Top, Rect.Left + 3 + cBoxSize, Top + cBoxSize};
  const bool Active = S.Enabled && Enabled();
  C->Brush()->SetColor(S.State == cbGrayed || !Active ? clBtnFace : clWindow);
  C->FillRect(Box);
  C->Brush()->SetColor(Active ? clWindowText : clGrayText);
  C->FrameRect(Box);
  if (!FFlat) C->FrameRect({Box.Left + 1, Box.Top + 1, Box.Right - 1, Box.Bottom - 1});
  if (S.State != cbUnchecked) {
    C->Pen()->SetColor(S.State == cbGrayed || !Active ? clGrayText : clWindowText);
    // Draws the tick twice, one pixel lower the second time, to make it two pixels thick.
    for (Integer D = 0; D < 2; ++D) {
      C->MoveTo(Box.Left + 3, Box.Top + 5 + D);
      C->LineTo(Box.Left + 5, Box.Top + 7 + D);
      C->LineTo(Box.Left + 10, Box.Top + 2 + D);
    }
  }
  C->Brush()->SetColor(Back);
  if (!Active) State.Include(odDisabled);
  TCustomListBox::DrawItem(Index, {Rect.Left + cBoxSpace, Rect.Top, Rect.Right, Rect.Bottom}, State);
}

}  // namespace qw
