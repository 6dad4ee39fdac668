// Group boxes in the three looks (an etched frame, the library's own frame with cut corners and a
// blue caption, the themed group box) and the radio group, which makes one radio button per line
// of its Items and lays them out in columns.
#pragma once

#include <memory>
#include <vector>

#include "controls/PushButtons.h"

namespace qw {

class TXPCustomGroupBox : public TXPCustomControl {
  QW_CLASS(TXPCustomGroupBox, TXPCustomControl)
public:
  explicit TXPCustomGroupBox(TComponent* AOwner);

  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void WMEraseBkgnd(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  /// The themed look, into a DC (the canvas's, or an erase DC).
  void PaintThemed(HDC DC);
};

class TXPGroupBox : public TXPCustomGroupBox {
  QW_CLASS(TXPGroupBox, TXPCustomGroupBox)
public:
  explicit TXPGroupBox(TComponent* AOwner) : TXPCustomGroupBox(AOwner) {}
};

class TXPGroupButton;

class TXPCustomRadioGroup : public TXPCustomGroupBox {
  QW_CLASS(TXPCustomRadioGroup, TXPCustomGroupBox)
  friend class TXPGroupButton;

public:
  explicit TXPCustomRadioGroup(TComponent* AOwner);
  ~TXPCustomRadioGroup() override;

  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value);
  Integer ItemIndex() const { return FItemIndex; }
  /// Checks the item's button (which clicks the group); -1 checks none.
  void SetItemIndex(Integer Value);
  Integer Columns() const { return FColumns; }
  /// 1 to 16.
  void SetColumns(Integer Value);
  Integer ButtonCount() const { return Integer(FButtons.size()); }
  /// The radio button of item Index.
  TXPGroupButton* Buttons(Integer Index) const;

  void ReadState(TReader* Reader) override;
  void SmoothDrawChanged() override;
  void GetChildren(const TGetChildProc&, TComponent*) override {}

protected:
  void CreateHandle() override;
  void CMEnabledChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void WMSize(TMessage& Message);

private:
  void SetButtonCount(Integer Value);
  void UpdateButtons();
  void ArrangeButtons();
  void ItemsChanged(TObject* Sender);
  void ButtonClick(TObject* Sender);

  std::vector<TXPGroupButton*> FButtons;
  std::unique_ptr<TStringList> FItems;
  Integer FItemIndex = -1, FColumns = 1;
  bool FReading = false, FUpdating = false;
};

class TXPRadioGroup : public TXPCustomRadioGroup {
  QW_CLASS(TXPRadioGroup, TXPCustomRadioGroup)
public:
  explicit TXPRadioGroup(TComponent* AOwner) : TXPCustomRadioGroup(AOwner) {}
};

/// One radio button of a radio group; its keys go on to the group.
class TXPGroupButton : public TXPRadioButton {
  QW_CLASS(TXPGroupButton, TXPRadioButton)
public:
  explicit TXPGroupButton(TXPCustomRadioGroup* AGroup);
  ~TXPGroupButton() override;

  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;

private:
  TXPCustomRadioGroup* FGroup;
};

}  // namespace qw
