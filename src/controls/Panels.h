// The decorated container panel of the library: children on a background of one of eight kinds
// (a push-button face, a picture, a gradient, a flat fill with border lines, a ripple across or
// down, a card with clipped corners and a heading, or a gradient under a picture).
#pragma once

#include <memory>

#include "controls/Controls.h"

namespace qw {

QW_ENUM(TXPExtPanelKind, epkBackground, epkBitmap, epkGradient, epkSimple, epkMSMoney, epkWavy, epkGradientWithBitmap,
        epkVerticalWavy)
QW_ENUM(TGradientPanelStyle, gsLeftToRight, gsTopToBottom, gsTopShadow)
QW_ENUM(TXPDrawingMode, xdmFull, xdmBackground)

/// The colour a new panel has before it takes the library's panel colour.
inline constexpr TColor cXPExtPanelColor = 14215660;

class TXPCustomExtPanel : public TXPCustomControl {
  QW_CLASS(TXPCustomExtPanel, TXPCustomControl)
public:
  explicit TXPCustomExtPanel(TComponent* AOwner);
  ~TXPCustomExtPanel() override;

  TXPExtPanelKind Kind() const { return FKind; }
  void SetKind(TXPExtPanelKind Value);
  TColor BeginColor() const { return FBeginColor; }
  void SetBeginColor(TColor Value);
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor Value);
  TGradientPanelStyle GradientStyle() const { return FGradientStyle; }
  void SetGradientStyle(TGradientPanelStyle Value);
  TBitmap* Bitmap() const { return FBitmap.get(); }
  void SetBitmap(TBitmap* Value);
  bool BitmapTransparent() const { return FBitmapTransparent; }
  void SetBitmapTransparent(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  /// The margin children keep from every edge (not the window's border).
  Integer BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(Integer Value);
  bool ShowBorder() const { return FShowBorder; }
  void SetShowBorder(bool Value);
  bool ShowTop() const { return FShowTop; }
  void SetShowTop(bool Value);
  bool ShowBottom() const { return FShowBottom; }
  void SetShowBottom(bool Value);
  bool ShowLeft() const { return FShowLeft; }
  void SetShowLeft(bool Value);
  bool ShowRight() const { return FShowRight; }
  void SetShowRight(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  /// While on, the panel's colour follows the library's panel colour.
  bool UseDefaultColor() const { return FUseDefaultColor; }
  void SetUseDefaultColor(bool Value);
  /// The window region applied now (0 when none).
  HRGN Region() const { return FRegion; }

  /// Replaces all painting when assigned.
  TNotifyEvent OnPaint;

  /// xdmBackground leaves the picture and the heading out.
  virtual TXPDrawingMode GetDrawingMode() { return xdmFull; }
  virtual bool UseRegion() { return FKind == epkMSMoney; }
  virtual HRGN DoCreateRegion();
  void BeginUpdate() {}
  void EndUpdate() {}

  void Loaded() override;
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;

protected:
  void WMEraseBkgnd(TMessage& Message);
  void WMDestroy(TMessage& Message);
  void WMSize(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);

  /// Draws the background of Kind into DC.
  void PaintKind(HDC DC);
  void UpdateRegion();
  void ApplyRegion();
  void RemoveRegion();

private:
  /// Sets one of the simple kind's border switches.
  void SetSimpleBorderFlag(bool& Field, bool Value);
  void BitmapChanged(TObject* Sender);
  void PaintBackground(HDC DC);
  void PaintBitmap(HDC DC, bool Fill);
  void PaintGradient(HDC DC);
  void PaintSimple(HDC DC);
  void PaintWavy(HDC DC, bool Vertical);
  void PaintMSMoney(HDC DC);
  void FillClient(HDC DC);
  bool PictureKind() const { return FKind == epkBitmap || FKind == epkGradientWithBitmap; }

  TXPExtPanelKind FKind = epkBackground;
  TColor FBeginColor = cl3DDkShadow, FEndColor = clBtnFace;
  TGradientPanelStyle FGradientStyle = gsTopShadow;
  std::unique_ptr<TBitmap> FBitmap;
  bool FBitmapTransparent = false;
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FStretch = false;
  TColor FBorderColor = cl3DDkShadow;
  bool FTransparent = true;
  bool FShowBorder = false, FShowTop = true, FShowBottom = true, FShowLeft = true, FShowRight = true;
  bool FUseDefaultColor = false;
  HRGN FRegion = 0;
  Integer FBorderWidth = 0;
};

class TXPExtPanel : public TXPCustomExtPanel {
  QW_CLASS(TXPExtPanel, TXPCustomExtPanel)
public:
  explicit TXPExtPanel(TComponent* AOwner) : TXPCustomExtPanel(AOwner) {}
};

/// The panel colour of the library's scheme (the button face, or its own beige in its own look).
TColor XPPanelColor();

}  // namespace qw
