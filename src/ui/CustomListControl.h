// The bases of the controls that hold a list of items to choose from (list boxes, combo boxes,
// list views): one way to reach the chosen item and to add, copy, move and delete items,
// whichever control holds them.
#pragma once

#include "ui/Controls.h"

namespace qw {

/// A control with a list of items and a current one (ItemIndex, -1 for none).
class TCustomListControl : public TWinControl {
  QW_CLASS(TCustomListControl, TWinControl)
public:
  using TWinControl::TWinControl;

  Integer ItemIndex() const { return GetItemIndex(); }
  virtual Integer GetCount() const = 0;
  virtual Integer GetItemIndex() const = 0;
  virtual void SetItemIndex(Integer Value) = 0;

  /// Adds an item with its caption and the object it stands for.
  virtual void AddItem(const AnsiString& Item, TObject* AObject) = 0;
  virtual void Clear() = 0;
  /// Leaves no item selected (the items stay).
  virtual void ClearSelection() = 0;
  /// Adds the selected items, with their objects, to Destination (nil: nowhere).
  virtual void CopySelection(TCustomListControl* Destination) = 0;
  virtual void DeleteSelected() = 0;
  /// Copies the selected items to Destination and deletes them here; with no destination the
  /// items stay where they are.
  virtual void MoveSelection(TCustomListControl* Destination);
  virtual void SelectAll() = 0;
};

/// A list control that may let several items be selected at once.
class TCustomMultiSelectListControl : public TCustomListControl {
  QW_CLASS(TCustomMultiSelectListControl, TCustomListControl)
public:
  using TCustomListControl::TCustomListControl;

  bool MultiSelect() const { return FMultiSelect; }
  virtual void SetMultiSelect(bool Value) = 0;
  /// How many items are selected.
  Integer SelCount() const { return GetSelCount(); }
  virtual Integer GetSelCount() const = 0;

protected:
  bool FMultiSelect = false;
};

}  // namespace qw
