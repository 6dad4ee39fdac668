// The instrument list box: items on a display-style face, LED lamps as check boxes and
// instrument scroll bars, in the colours of the plate's panel style.
#pragma once

#include "instruments/InstrumentPanels.h"
#include "controls/Lists.h"

namespace qw {

class TCustomInstrumentListBox : public TCustomXPListBox, public IDependsOnPanelStyle {
  QW_CLASS(TCustomInstrumentListBox, TCustomXPListBox)
  QW_COMPONENT_INTERFACES(TCustomXPListBox, IDependsOnPanelStyle)
public:
  explicit TCustomInstrumentListBox(TComponent* AOwner);

  TInstrumentPanelStyle PanelStyle() const { return FPanelStyle; }
  TDisplayStyle DisplayStyle() const { return FDisplayStyle; }
  TInstrumentCheckStyle CheckStyle() const { return FCheckStyle; }
  void SetCheckStyle(TInstrumentCheckStyle Value);
  bool IsFontStored() const;
  /// The space kept free inside the client area around the items.
  const TRect& InnerMargins() const { return FInnerMargins; }

  void UpdateFromPanelStyle(TInstrumentPanelStyle Style) override;
  /// The face of the empty list on Canvas at (X, Y).
  void PaintListBackground(TCanvas* Canvas, Integer X, Integer Y);

  TClass GetScrollBarClass() override;
  TRect GetItemsClientRect() override;
  TPoint GetThemeCheckSize() override;
  Integer GetItemTextWidth(Integer Index) override;
  Integer GetItemTextHeight() override;
  void NCCalcSize(TMessage&) override {}
  bool NCPaint() override { return true; }
  void DoDrawEmptySpace() override;
  void DoDrawCheck(Integer Index) override;
  void DoDrawItem(Integer Index) override;

protected:
  void CreateParams(TCreateParams& Params) override;

private:
  TInstrumentPanelStyle FPanelStyle = ipsDarkGray;
  TDisplayStyle FDisplayStyle;
  TInstrumentCheckStyle FCheckStyle = icsRed;
  TRect FInnerMargins{5, 5, 3, 3};
};

class TInstrumentListBox : public TCustomInstrumentListBox {
  QW_CLASS(TInstrumentListBox, TCustomInstrumentListBox)
public:
  explicit TInstrumentListBox(TComponent* AOwner) : TCustomInstrumentListBox(AOwner) {}
};

}  // namespace qw
