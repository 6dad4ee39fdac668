// The containers of a front panel: the metal background plate, which keeps one image of itself
// and of everything printed on it; the recessed instrument panels (display faces) and the silk
// screens on it. Panel styles flow down from a plate and display styles from an instrument panel
// through the two style interfaces; controls print themselves into the plate image through the
// two paint interfaces.
#pragma once

#include <memory>

#include "instruments/InstrumentGraphics.h"
#include "controls/Panels.h"

namespace qw {

class TCustomInstrumentBackgroundPanel;
class TCustomInstrumentPanel;
class TInstrumentLabel;
class TInstrumentCheckBox;
class TLabel;

/// Takes the panel style of a background panel.
struct IDependsOnPanelStyle : IInterface {
  static constexpr GUID IID{"{CEE6EA34-BFDF-4481-9401-DD5808281A99}"};
  virtual void UpdateFromPanelStyle(TInstrumentPanelStyle Style) = 0;
};
/// Takes the display style of an instrument panel.
struct IDependsOnDisplayStyle : IInterface {
  static constexpr GUID IID{"{715EBD12-8230-4B1E-8DCB-941BC4246EEF}"};
  virtual void UpdateFromDisplayStyle(TDisplayStyle Style) = 0;
};
/// Prints into a plate image before the brushed texture, which then runs over it.
struct IMotionBlurredPaint : IInterface {
  static constexpr GUID IID{"{C9A1D2C0-7292-4454-B912-7DEA14E02DC5}"};
  virtual void PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) = 0;
};
/// Prints into a plate image after the texture and the grooves.
struct IStandardPaint : IInterface {
  static constexpr GUID IID{"{14304C1D-33C3-4B90-AE64-2F5BAD370091}"};
  virtual void PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) = 0;
};

/// The first instrument panel above Control; nil for nil or none.
TCustomInstrumentPanel* GetParentInstrumentPanel(TControl* Control);
/// The first background panel above Control; without AcrossPanels an instrument panel or a silk
/// screen on the way gives nil.
TCustomInstrumentBackgroundPanel* GetParentInstrumentBackgroundPanel(TControl* Control, bool AcrossPanels);
TDisplayStyle GetPanelDisplayStyle(TInstrumentPanelStyle Style);
TColor GetPanelBackgroundColor(TInstrumentPanelStyle Style);
TColor GetButtonBaseColor(TInstrumentPanelStyle Style);
TColor GetLabelOnPanelFontColor(TDisplayStyle Style);
/// Makes the plate that Control sits on directly rebuild its image (not while Control loads).
void UpdateParentBackgroundPanel(TControl* Control);
/// Control's rectangle in the client coordinates of Panel, one of its parents.
TRect RectOnPanel(TControl* Control, TWinControl* Panel);

/// A recessed display area with a face of its display style.
class TCustomInstrumentPanel : public TXPCustomControl, public IStandardPaint, public IDependsOnPanelStyle {
  QW_CLASS(TCustomInstrumentPanel, TXPCustomControl)
  QW_COMPONENT_INTERFACES(TXPCustomControl, IStandardPaint, IDependsOnPanelStyle)
public:
  explicit TCustomInstrumentPanel(TComponent* AOwner);

  TDisplayStyle DisplayStyle() const { return FDisplayStyle; }
  /// Switches ParentDisplayStyle off (not while loading) and tells the controls inside.
  void SetDisplayStyle(TDisplayStyle Value);
  bool ParentDisplayStyle() const { return FParentDisplayStyle; }
  void SetParentDisplayStyle(bool Value);

  void UpdateFromPanelStyle(TInstrumentPanelStyle Style) override;
  void UpdateFromBackgroundPanel();
  /// Invalidates Control, gives it the display style and goes on into its children.
  void SendDisplayStyle(TControl* Control);
  void PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) override;
  void Paint() override;
  void SetParent(TWinControl* AParent) override;
  void Loaded() override;

private:
  TDisplayStyle FDisplayStyle = dsCream;
  bool FParentDisplayStyle = true;
};

class TInstrumentPanel : public TCustomInstrumentPanel {
  QW_CLASS(TInstrumentPanel, TCustomInstrumentPanel)
public:
  explicit TInstrumentPanel(TComponent* AOwner) : TCustomInstrumentPanel(AOwner) {}
};

/// A printed area of the plate.
class TCustomInstrumentSilkScreen : public TXPCustomControl, public IStandardPaint {
  QW_CLASS(TCustomInstrumentSilkScreen, TXPCustomControl)
  QW_COMPONENT_INTERFACES(TXPCustomControl, IStandardPaint)
public:
  explicit TCustomInstrumentSilkScreen(TComponent* AOwner);
  void PaintSilkScreen(TBitmap* Bitmap, const TRect& Rect);
  void PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) override;
  void Paint() override;
};

class TInstrumentSilkScreen : public TCustomInstrumentSilkScreen {
  QW_CLASS(TInstrumentSilkScreen, TCustomInstrumentSilkScreen)
public:
  explicit TInstrumentSilkScreen(TComponent* AOwner) : TCustomInstrumentSilkScreen(AOwner) {}
};

/// The metal front plate: mounting holes, grooves, brushed texture, the CORE and JTAG displays, a
/// title and the primary lamp, and one cached image of all that is printed on it.
class TCustomInstrumentBackgroundPanel : public TXPCustomExtPanel {
  QW_CLASS(TCustomInstrumentBackgroundPanel, TXPCustomExtPanel)
public:
  explicit TCustomInstrumentBackgroundPanel(TComponent* AOwner);
  ~TCustomInstrumentBackgroundPanel() override;

  TInstrumentPanelStyle Style() const { return FStyle; }
  void SetStyle(TInstrumentPanelStyle Value);
  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& Value);
  const AnsiString& CoreName() const { return FCoreName; }
  void SetCoreName(const AnsiString& Value);
  bool IsCoreNameStored() const { return FCoreName != "CoreName"; }
  Integer JtagID() const { return FJtagID; }
  void SetJtagID(Integer Value);
  Integer PortID() const { return FPortID; }
  void SetPortID(Integer Value);
  bool Primary() const { return FPrimary; }
  void SetPrimary(bool Value);
  bool ShowCoreName() const { return FShowCoreName; }
  void SetShowCoreName(bool Value);
  bool ShowJTAG() const { return FShowJTAG; }
  void SetShowJTAG(bool Value);
  bool ShowTitle() const { return FShowTitle; }
  void SetShowTitle(bool Value);
  bool ShowGrooves() const { return FShowGrooves; }
  void SetShowGrooves(bool Value);
  bool ShowMountingHoles() const { return FShowMountingHoles; }
  void SetShowMountingHoles(bool Value);
  TColor BackgroundColor() const { return FBackgroundColor; }
  /// The label that shows the title on the plate.
  TInstrumentLabel* TitleLabel() const { return FTitleLabel; }

  /// The plate image; valid after a paint unless marked stale since.
  TBitmap* Image() const { return Bitmap(); }
  bool ImageValid() const { return FImageValid; }
  /// Marks the image stale and invalidates (not while loading).
  void UpdateBackgroundImage();
  void UpdateChildControls();
  void SendPanelStyle(TControl* Control);
  void PaintMotionBlurredControls(TControl* Control);
  void PaintStandardControls(TControl* Control);
  AnsiString GetJtagText() const;
  /// Builds the image now.
  void PaintBackgroundImage();
  /// How often the image was built, for tests and benchmarks.
  Integer ImageBuilds() const { return FImageBuilds; }

  void Paint() override;
  void Loaded() override;

protected:
  void WMSize(TMessage& Message);

private:
  void UpdateDisplays();
  void ShowChanged();
  void DrawMountingHole(Integer X, Integer Y);

  TInstrumentPanelStyle FStyle = ipsMidGray;
  AnsiString FTitle, FCoreName = "CoreName";
  Integer FJtagID = -1, FPortID = -1;
  bool FPrimary = false, FShowCoreName = true, FShowJTAG = true, FShowTitle = true, FShowGrooves = true,
       FShowMountingHoles = true;
  TColor FBackgroundColor;
  bool FImageValid = false;
  Integer FImageBuilds = 0;
  TInstrumentLabel *FCoreCaption, *FJtagCaption, *FTitleLabel;
  TCustomInstrumentPanel *FCoreDisplay, *FJtagDisplay;
  TLabel *FCoreText, *FJtagText;
  TInstrumentCheckBox* FPrimaryLamp;
};

class TInstrumentBackgroundPanel : public TCustomInstrumentBackgroundPanel {
  QW_CLASS(TInstrumentBackgroundPanel, TCustomInstrumentBackgroundPanel)
public:
  explicit TInstrumentBackgroundPanel(TComponent* AOwner) : TCustomInstrumentBackgroundPanel(AOwner) {}
};

}  // namespace qw
