// The collapsible panel: an extended panel with a caption bar carrying an expand/collapse button
// and a close button. Collapsed, it shrinks to its caption bar (or, collapsing sideways, to a
// narrow strip) and a shield panel covers the bar beside the buttons, showing the caption.
#pragma once

#include "controls/ExtCtrls.h"
#include "controls/Panels.h"

namespace qw {

QW_ENUM(TXPCollapsePanelOption, cpoDrawCollapsedCaption, cpoHorizontalCollapse, cpoUseFramedButtons)
QW_SET(TXPCollapsePanelOptions, TXPCollapsePanelOption)

class TXPShieldPanel;

class TXPCustomCollapsePanel : public TXPCustomExtPanel, public IXPPanelCollapse {
  QW_CLASS(TXPCustomCollapsePanel, TXPCustomExtPanel)
public:
  explicit TXPCustomCollapsePanel(TComponent* AOwner);

  // IXPPanelCollapse: the panel lives as long as its owner, not by references.
  HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }
  bool GetExpanded() override;
  void SetExpanded(bool Value) override;
  /// Collapses or expands the panel to AExpanded (the expand button's call-back lands here too).
  void SwitchHeight(bool AExpanded) override;

  bool Expanded() { return GetExpanded(); }
  TXPCollapsePanelOptions Options() const { return FOptions; }
  void SetOptions(TXPCollapsePanelOptions Value);
  bool ShowCloseButton() const { return FShowCloseButton; }
  void SetShowCloseButton(bool Value);
  Integer CaptionIndent() const { return FCaptionIndent; }
  void SetCaptionIndent(Integer Value);
  /// Anti-aliased caption on the shield (the panel's own switch).
  bool SmoothDraw() const { return FSmoothDraw; }
  void SetSmoothDraw(bool Value);
  TXPTransButton* ExpandButton() const { return FExpandButton; }
  TXPTransButton* CloseButton() const { return FCloseButton; }
  TXPShieldPanel* Shield() const { return FShield; }
  /// The size the panel takes again when expanded.
  Integer SavedWidth() const { return FSavedWidth; }
  Integer SavedHeight() const { return FSavedHeight; }

  /// The height of "Wj" in the font plus 5; 18 while there is no window.
  Integer GetCaptionHeight();
  /// Clicks the expand button, which toggles the panel as a user's click does.
  void ClickExpandButton();

  virtual void ArrangeButtons();
  virtual void ArrangeShield();
  virtual void GetExpandButtonResName(AnsiString& Name);
  virtual void GetCloseButtonResName(AnsiString& Name);
  virtual void DoExpandClick(TObject*) { OnExpandClick(this); }
  virtual void DoCloseClick(TObject*) { OnCloseClick(this); }

  TXPDrawingMode GetDrawingMode() override;
  void Loaded() override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;

  TNotifyEvent OnExpandClick, OnCloseClick;

protected:
  void* InterfaceOf(const GUID& IID) override;
  void CreateHandle() override;
  void CMFontChanged(TMessage& Message);
  void WMSize(TMessage& Message);
  /// Places the buttons unless there is no window or a placement is running.
  void PlaceButtons();

private:
  void LoadGlyphs();

  TXPTransButton* FExpandButton;
  TXPTransButton* FCloseButton;
  TXPCollapsePanelOptions FOptions{cpoDrawCollapsedCaption};
  Integer FSavedWidth = 0, FSavedHeight = 0;
  bool FSwitching = false, FArranging = false;
  bool FShowCloseButton = true;
  Integer FCaptionIndent = 4;
  TXPShieldPanel* FShield;
  bool FSmoothDraw = false;
};

class TXPCollapsePanel : public TXPCustomCollapsePanel {
  QW_CLASS(TXPCollapsePanel, TXPCustomCollapsePanel)
public:
  explicit TXPCollapsePanel(TComponent* AOwner) : TXPCustomCollapsePanel(AOwner) {}
};

/// Covers a collapsed panel's caption bar beside the buttons and draws the panel's caption there.
class TXPShieldPanel : public TXPExtPanel {
  QW_CLASS(TXPShieldPanel, TXPExtPanel)
public:
  explicit TXPShieldPanel(TComponent* AOwner);
  void Paint() override;
};

}  // namespace qw
