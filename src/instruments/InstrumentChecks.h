// LED check boxes, radio buttons and radio groups: a lamp beside an anti-aliased caption, printed
// into the plate image as well so that the plate's texture runs over it.
#pragma once

#include <memory>
#include <vector>

#include "instruments/InstrumentPanels.h"

namespace qw {

class TAlphaBitmap;
class TStringList;
class TStrings;

QW_ENUM(TLEDClickAction, lcaNone, lcaToggle, lcaRadioButton)

/// The lamp image of a style (for icsButton the one recoloured for PanelStyle): the "off" frame
/// on the left half, the "on" frame on the right. Owned by the unit.
TAlphaBitmap* GetInstrumentCheckBitmap(TInstrumentCheckStyle Style, TInstrumentPanelStyle PanelStyle);
/// Gives every pixel of a 32-bit bitmap the hue of the plate colour of PanelStyle.
void RecolorToPanelHue(TBitmap* Bitmap, TInstrumentPanelStyle PanelStyle);
void FreeCheckBitmaps();

class TCustomInstrumentCheckBox : public TGraphicControl, public IMotionBlurredPaint, public IDependsOnPanelStyle {
  QW_CLASS(TCustomInstrumentCheckBox, TGraphicControl)
  QW_COMPONENT_INTERFACES(TGraphicControl, IMotionBlurredPaint, IDependsOnPanelStyle)
public:
  explicit TCustomInstrumentCheckBox(TComponent* AOwner);

  /// taRightJustify: the lamp on the left, the caption on its right.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool Checked() const { return FChecked; }
  /// Ignored while a change is still running; a new value fires Changed and OnClick.
  void SetChecked(bool Value);
  /// Shows a new state without running Changed or OnClick (a value given from outside).
  void ShowChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    Invalidate();
  }
  TInstrumentCheckStyle GlyphStyle() const { return FGlyphStyle; }
  void SetGlyphStyle(TInstrumentCheckStyle Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }

  /// Runs after Checked changed.
  virtual void Changed() {}
  /// The mouse click: toggles unless read-only.
  void Click() override;
  void PaintCheck(TCanvas* Canvas, const TRect& Rect, TInstrumentPanelStyle PanelStyle);
  void PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) override;
  void UpdateFromPanelStyle(TInstrumentPanelStyle Style) override;
  void Paint() override;

protected:
  /// The standard click (OnClick) without the toggling.
  void DoClick() { TGraphicControl::Click(); }
  void CMTextChanged(TMessage& Message);
  bool FChecked = false;

private:
  TAlignment FAlignment = taRightJustify;
  TInstrumentCheckStyle FGlyphStyle = icsRed;
  bool FReadOnly = false;
  bool FChanging = false;
};

class TInstrumentCheckBox : public TCustomInstrumentCheckBox {
  QW_CLASS(TInstrumentCheckBox, TCustomInstrumentCheckBox)
public:
  explicit TInstrumentCheckBox(TComponent* AOwner) : TCustomInstrumentCheckBox(AOwner) {}
};

class TCustomInstrumentRadioButton : public TCustomInstrumentCheckBox {
  QW_CLASS(TCustomInstrumentRadioButton, TCustomInstrumentCheckBox)
public:
  explicit TCustomInstrumentRadioButton(TComponent* AOwner);
  Integer GroupIndex() const { return FGroupIndex; }
  /// Unchecks the button (not while loading).
  void SetGroupIndex(Integer Value);
  void Changed() override;
  void Click() override;
  /// Unchecks the radio buttons of the same parent and group.
  virtual void TurnSiblingsOff();
  void Loaded() override;

private:
  Integer FGroupIndex = 0;
};

class TInstrumentRadioButton : public TCustomInstrumentRadioButton {
  QW_CLASS(TInstrumentRadioButton, TCustomInstrumentRadioButton)
public:
  explicit TInstrumentRadioButton(TComponent* AOwner) : TCustomInstrumentRadioButton(AOwner) {}
};

class TCustomInstrumentRadioGroup;

/// A lamp of a radio group, made and owned by the group.
class TInstrumentGroupButton : public TCustomInstrumentRadioButton, public IDependsOnDisplayStyle {
  QW_CLASS(TInstrumentGroupButton, TCustomInstrumentRadioButton)
  QW_COMPONENT_INTERFACES(TCustomInstrumentRadioButton, IDependsOnDisplayStyle)
public:
  explicit TInstrumentGroupButton(TCustomInstrumentRadioGroup* Group);
  ~TInstrumentGroupButton() override;
  void Click() override;
  void TurnSiblingsOff() override;
  void UpdateFromDisplayStyle(TDisplayStyle Style) override;

private:
  TCustomInstrumentRadioGroup* FGroup;
};

/// An instrument panel with one LED radio button per line of Items.
class TCustomInstrumentRadioGroup : public TCustomInstrumentPanel {
  QW_CLASS(TCustomInstrumentRadioGroup, TCustomInstrumentPanel)
public:
  explicit TCustomInstrumentRadioGroup(TComponent* AOwner);
  ~TCustomInstrumentRadioGroup() override;

  TStrings* Items() const;
  void SetItems(TStrings* Value);
  Integer ItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value);
  TInstrumentCheckStyle GlyphStyle() const { return FGlyphStyle; }
  void SetGlyphStyle(TInstrumentCheckStyle Value);
  TLEDClickAction LEDClickAction() const { return FLEDClickAction; }
  void SetLEDClickAction(TLEDClickAction Value) { FLEDClickAction = Value; }
  bool Background() const { return FBackground; }
  void SetBackground(bool Value);
  Integer ButtonCount() const { return Integer(FButtons.size()); }
  TInstrumentGroupButton* Buttons(Integer Index) const { return FButtons[size_t(Index)]; }

  void UpdateButtons();
  void ArrangeButtons();
  void Loaded() override;
  void Paint() override;
  void PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) override;
  void GetChildren(const TGetChildProc&, TComponent*) override {}
  /// What a group button's click does: it records the item index and fires OnClick.
  void ButtonClick(TObject* Sender);
  /// The group's change notification (after a lamp click).
  virtual void Changed() {}

protected:
  friend class TInstrumentGroupButton;
  void ItemsChange(TObject* Sender);
  void SetButtonCount(Integer Count);
  void CMEnabledChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void WMSize(TMessage& Message);
  std::vector<TInstrumentGroupButton*> FButtons;
  /// Set while the lamps are being set from outside: their clicks are not the group's.
  bool FUpdating = false;

private:
  std::unique_ptr<TStringList> FItems;
  Integer FItemIndex = -1;
  TInstrumentCheckStyle FGlyphStyle = icsRed;
  TLEDClickAction FLEDClickAction = lcaRadioButton;
  bool FBackground = true;
};

class TInstrumentRadioGroup : public TCustomInstrumentRadioGroup {
  QW_CLASS(TInstrumentRadioGroup, TCustomInstrumentRadioGroup)
public:
  explicit TInstrumentRadioGroup(TComponent* AOwner) : TCustomInstrumentRadioGroup(AOwner) {}
};

}  // namespace qw
