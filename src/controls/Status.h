// A status bar whose panels can host a control each: the control sits, client-aligned, on a
// borderless panel laid over the status panel's rectangle, which follows it when the bar changes.
#pragma once

#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"

namespace qw {

class TXStatusBar;

class TXStatusPanel : public TStatusPanel {
  QW_CLASS(TXStatusPanel, TStatusPanel)
public:
  using TCreateArg = TCollection*;
  explicit TXStatusPanel(TCollection* Collection) : TStatusPanel(Collection) {}
  ~TXStatusPanel() override;

  TControl* InsideControl() const { return FInsideControl; }
  /// Hosts the control on Panel (client-aligned); the control hosted before leaves the panel.
  void SetInsideControl(TControl* Value);
  /// The host panel, made on first use (nil at design time).
  TPanel* Panel();
  /// Lays the host panel over the status panel's rectangle, 1 pixel in from every side.
  void UpdatePanel();
  TXStatusBar* StatusBar() const;

private:
  TControl* FInsideControl = nullptr;
  TPanel* FPanel = nullptr;
};

class TXStatusPanels : public TStatusPanels {
  QW_CLASS(TXStatusPanels, TStatusPanels)
public:
  explicit TXStatusPanels(TStatusBar* AOwner) : TStatusPanels(AOwner, TXStatusPanel::StaticClass()) {}
  TXStatusPanel* Items(Integer Index) const { return static_cast<TXStatusPanel*>(TCollection::Items(Index)); }
  /// Repaints the bar and moves the host panels (of Item, or of every panel when nil).
  void Update(TCollectionItem* Item) override;
};

class TXStatusBar : public TStatusBar {
  QW_CLASS(TXStatusBar, TStatusBar)
public:
  explicit TXStatusBar(TComponent* AOwner) : TStatusBar(AOwner) {}
  TXStatusPanels* XPanels() { return static_cast<TXStatusPanels*>(Panels()); }
  void Resize() override;

protected:
  TStatusPanels* CreatePanels() override { return new TXStatusPanels(this); }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateHandle() override;
};

}  // namespace qw
