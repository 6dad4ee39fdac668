// The check-box set: a collection of check boxes, each a real check box of the library sized to
// its caption, laid out row by row in as many columns as fit the control's width.
#pragma once

#include <memory>

#include "base/Collection.h"
#include "controls/PushButtons.h"

namespace qw {

class TXPCheckBoxesControl;

/// One check box of the set; its properties are the box's.
class TXPCheckBoxItem : public TCollectionItem {
  QW_CLASS(TXPCheckBoxItem, TCollectionItem)
public:
  using TCreateArg = TCollection*;
  explicit TXPCheckBoxItem(TCollection* Collection);
  ~TXPCheckBoxItem() override;
  void Assign(TPersistent* Source) override;

  TXPCheckBox* CheckBox() const { return FCheckBox; }
  AnsiString Caption() const { return FCheckBox->Caption(); }
  void SetCaption(const AnsiString& Value);
  bool Checked() const { return FCheckBox->Checked(); }
  void SetChecked(bool Value) { FCheckBox->SetChecked(Value); }
  bool Enabled() const { return FCheckBox->Enabled(); }
  void SetEnabled(bool Value) { FCheckBox->SetEnabled(Value); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  const TNotifyEvent& OnClick() const { return FCheckBox->OnClick; }
  void SetOnClick(const TNotifyEvent& Value) { FCheckBox->OnClick = Value; }
  void SetIndex(Integer Value) override;
  TXPCheckBoxesControl* Control() const;

private:
  TXPCheckBox* FCheckBox = nullptr;
  bool FVisible = true;
};

class TXPCheckBoxItems : public TOwnedCollection {
  QW_CLASS(TXPCheckBoxItems, TOwnedCollection)
public:
  explicit TXPCheckBoxItems(TXPCheckBoxesControl* AOwner);
  TXPCheckBoxItem* Items(Integer Index) const { return static_cast<TXPCheckBoxItem*>(TCollection::Items(Index)); }
  /// Assigns Value to the item at Index, unless it is that very item.
  void SetItems(Integer Index, TXPCheckBoxItem* Value);
  TXPCheckBoxesControl* Control() const { return FControl; }

private:
  TXPCheckBoxesControl* FControl;
};

class TXPCheckBoxesControl : public TXPCustomControl {
  QW_CLASS(TXPCheckBoxesControl, TXPCustomControl)
  friend class TXPCheckBoxItem;

public:
  explicit TXPCheckBoxesControl(TComponent* AOwner);
  ~TXPCheckBoxesControl() override;

  TXPCheckBoxItems* CheckBoxes() const { return FCheckBoxes.get(); }
  void SetCheckBoxes(TXPCheckBoxItems* Value);
  bool EqualColumns() const { return FEqualColumns; }
  void SetEqualColumns(bool Value);
  /// The control's own auto-sizing: it takes the size its boxes need.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) override;
  /// lrRightJustify puts the boxes at the left of their captions.
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight Value);
  Integer HorizontalGap() const { return FHorizontalGap; }
  void SetHorizontalGap(Integer Value);
  Integer VerticalGap() const { return FVerticalGap; }
  void SetVerticalGap(Integer Value);
  Integer RowHeight() const { return FRowHeight; }

  /// A box's checked state; False (and nothing set) for an index out of range.
  bool Checked(Integer Index);
  void SetChecked(Integer Index, bool Value);
  bool CBEnabled(Integer Index);
  void SetCBEnabled(Integer Index, bool Value);
  void BeginUpdate() { ++FUpdateCount; }
  /// At the last EndUpdate the work asked for meanwhile runs once.
  void EndUpdate();

  /// Sizes every box to its caption, then arranges them.
  void MeasureBoxes();
  /// Places the boxes in as many columns as fit.
  void ArrangeBoxes();

  void Loaded() override;
  void SmoothDrawChanged() override;
  void GetChildren(const TGetChildProc&, TComponent*) override {}
  void Resize() override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateHandle() override;
  void CMFontChanged(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMRequestAlign(TMessage& Message);

private:
  bool CanLayOut();
  TXPCheckBox* Box(Integer Index);

  std::unique_ptr<TXPCheckBoxItems> FCheckBoxes;
  bool FEqualColumns = true, FAutoSize = false;
  TLeftRight FAlignment = lrRightJustify;
  Integer FHorizontalGap = 8, FVerticalGap = 0;
  Integer FRowHeight = 0, FUpdateCount = 0;
  bool FArrangePending = false, FMeasurePending = false, FArranging = false;
};

/// The message that asks the set's parent to align it again.
inline constexpr UINT WM_XPREQUESTALIGN = WM_USER + 5;

}  // namespace qw
