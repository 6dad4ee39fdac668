// The check list box: a list box whose items carry a check box each (unchecked, checked or, when
// allowed, grayed), may be disabled, or may be headers that group the items below them.
#pragma once

#include <vector>

#include "ui/StdCtrls.h"

namespace qw {

class TCheckListBox : public TCustomListBox {
  QW_CLASS(TCheckListBox, TCustomListBox)
public:
  explicit TCheckListBox(TComponent* AOwner);

  bool Checked(Integer Index) const { return State(Index) == cbChecked; }
  void SetChecked(Integer Index, bool Value) { SetState(Index, Value ? cbChecked : cbUnchecked); }
  TCheckBoxState State(Integer Index) const { return Item(Index).State; }
  void SetState(Integer Index, TCheckBoxState Value);
  bool ItemEnabled(Integer Index) const { return Item(Index).Enabled; }
  void SetItemEnabled(Integer Index, bool Value);
  /// A header item has no check box and cannot be checked.
  bool Header(Integer Index) const { return Item(Index).Header; }
  void SetHeader(Integer Index, bool Value);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  /// Checks all items (or unchecks them), the disabled ones and the headers as asked.
  void CheckAll(TCheckBoxState State, bool AllowGrayed, bool AllowDisabled);

  /// The user changed an item's check box.
  TNotifyEvent OnClickCheck;

  // The class library's protected interface.
  virtual void ClickCheck() { OnClickCheck(this); }
  void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyPress(WideChar& Key) override;

private:
  struct TItemState {
    TCheckBoxState State = cbUnchecked;
    bool Enabled = true;
    bool Header = false;
  };
  const TItemState& Item(Integer Index) const;
  TItemState& Item(Integer Index);
  /// The next state of the item's box on a click or Space, and the notice.
  void Toggle(Integer Index);
  std::vector<TItemState> FStates;
  bool FAllowGrayed = false;
  bool FFlat = true;
};

}  // namespace qw
