// The library's tool-bar button: an alpha glyph and a caption, push and group behaviour, an
// optional drop-down part that opens a menu, and an optional fading highlight.
#pragma once

#include <memory>

#include "controls/AlphaImage.h"
#include "controls/Controls.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"

namespace qw {

QW_ENUM(TXPSpeedStyle, xssButton, xssDropDown)
QW_ENUM(TXPSpeedKind, xskStandard, xskFading)
QW_ENUM(TAppearanceChange, acProperty, acState, acSize, acPosition)
using TXPFadeStrength = Byte;

/// Margin of a button's glyph that scripts use by default.
inline constexpr Integer CDefMargin = 8;
/// The cells of the button skins, by state.
inline constexpr Integer cBtnStateNormal = 0, cBtnStateHot = 1, cBtnStatePressed = 2, cBtnStateDisabled = 3,
                         cBtnStateChecked = 4, cBtnStateCheckedHot = 5;
/// The width of a button's drop-down part.
inline constexpr Integer cDropDownWidth = 13;

/// Makes the skins of the speed buttons and the up-down buttons once (both call it when built):
/// the library's theme in vertical strips of state cells, and the classic arrows. Freed by
/// Finalize_XPSpeedButtons.
void LoadExtCtrlsImages();
/// The speed-button skin: cells 20 x 23 in the order of the cBtnState values.
extern TAlphaImage* G_SPEEDBUTTON;
/// The other skins by name ("XPSPEEDSPLIT", "XPSPINBTNUP", ...; "STDARROWS" is a bitmap); nil
/// for a name the library does not have or before LoadExtCtrlsImages.
TAlphaImage* ExtCtrlsSkin(std::string_view Name);
TBitmap* ExtCtrlsArrows();

class TXPCustomSpeedButton : public TXPCustomTransparentControl {
  QW_CLASS(TXPCustomSpeedButton, TXPCustomTransparentControl)
public:
  explicit TXPCustomSpeedButton(TComponent* AOwner);
  ~TXPCustomSpeedButton() override;

  TAlphaBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TAlphaBitmap* Value);
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  Integer NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(Integer Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  TXPSpeedStyle Style() const { return FStyle; }
  void SetStyle(TXPSpeedStyle Value);
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value);
  TXPSpeedKind Kind() const { return FKind; }
  void SetKind(TXPSpeedKind Value);
  bool Down() const { return FDown; }
  virtual void SetDown(bool Value);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TXPFadeStrength FadeStrength() const { return FFadeStrength; }
  void SetFadeStrength(TXPFadeStrength Value);
  bool MouseInControl() const { return FMouseInControl; }
  bool DropDownPushed() const { return FDropDownPushed; }
  Byte FadeDirection() const { return FFadeDirection; }
  Integer FadeStep() const { return FFadeStep; }
  TButtonState ButtonState() const { return FState; }

  /// Brings a down button up, whatever AllowAllUp says.
  void ResetDown();
  /// The skin cell of the main part and of the drop-down part (cBtnState...).
  Integer GetButtonSkinState();
  Integer GetDropDownSkinState();
  /// The size of one glyph image; false for an empty glyph.
  bool GetGlyphSize(TPoint& Size);

  void Click() override {}
  void Paint() override;
  /// TXPSpeedButtonActionLink: the action's checked state and group reach the button too.
  TClass GetActionLinkClass() const override;
  /// Takes the action's group and, for an empty glyph, its image from the action list's images.
  void ActionChange(TObject* Sender, bool CheckDefaults) override;

protected:
  virtual void GlyphChanged(TObject* Sender);
  virtual bool GetShiftContentIfPressed() { return true; }
  virtual void VCLClick() { TXPCustomTransparentControl::Click(); }
  virtual void PaintStandard(TRect ARect, TRect ARectDrop, bool APushed);
  virtual void PaintFading(const TRect& ARectDrop, bool APushed);
  virtual void RedrawGlyph(TAlphaBitmap* AGlyph, Integer ANumGlyphs, const TRect& ARect);
  virtual void RedrawCaption(const TRect& ARect, const AnsiString& ACaption, TColor AFontColor);
  virtual void RedrawInside(const TRect& ARect, TColor AFontColor);
  virtual void CalculatePositions(const TRect& ARect, TPoint& TotalSize, TPoint& GlyphPos, TRect& TextBounds);
  virtual Integer GetImageState();
  virtual bool NeedPaintDropdown() { return FStyle == xssDropDown; }
  virtual bool PushOnClick() { return true; }
  virtual TXPDrawCaptionFlags GetDrawCaptionFlags();
  virtual TEllipsisPosition GetEllipsisPosition() { return epNone; }
  virtual bool GetFadingEnabled() { return true; }
  virtual void UpdateExclusive();
  virtual void AppearanceChanged(TAppearanceChange) { Invalidate(); }

  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetDownInternal(bool Value);
  void SetDropDownPushed(bool Value);
  void UpdateHotState();
  void StartFade(Byte Direction);
  void StopFade();

  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  void CMButtonPressed(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMSysColorChange(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMSize(TMessage& Message);

private:
  void FadeTick(TObject* Sender);
  void DrawDropDownArrow(const TRect& ARect, TColor Colour, Integer Offset, bool Pushed);
  bool CursorOverMe();

  std::unique_ptr<TAlphaBitmap> FGlyph;
  Integer FMargin = -1, FSpacing = 4, FGroupIndex = 0, FNumGlyphs = 1;
  TButtonLayout FLayout = blGlyphLeft;
  TXPSpeedStyle FStyle = xssButton;
  TPopupMenu* FDropdownMenu = nullptr;
  TXPSpeedKind FKind = xskStandard;
  bool FDown = false, FPressing = false, FAllowAllUp = false, FFlat = false, FMouseInControl = false,
       FDropDownPushed = false;
  Byte FFadeDirection = 0;
  Integer FFadeStep = 0;
  std::unique_ptr<TTimer> FFadeTimer;
  TXPFadeStrength FFadeStrength = 1;
  TButtonState FState = bsUp;
};

/// The link of a speed button to its action: besides the control's state, the action's checked
/// state becomes the button's Down (for a grouped button that may come up) and the action's group
/// its GroupIndex, each while the two agree.
class TXPSpeedButtonActionLink : public TControlActionLink {
  QW_CLASS(TXPSpeedButtonActionLink, TControlActionLink)
public:
  explicit TXPSpeedButtonActionLink(TObject* AClient);
  TXPCustomSpeedButton* Button() const { return FButton; }
  bool IsCheckedLinked() override;
  bool IsGroupIndexLinked() override;
  void SetChecked(bool Value) override;
  void SetGroupIndex(Integer Value) override;

private:
  TXPCustomSpeedButton* FButton;
};

class TXPSpeedButton : public TXPCustomSpeedButton {
  QW_CLASS(TXPSpeedButton, TXPCustomSpeedButton)
public:
  explicit TXPSpeedButton(TComponent* AOwner) : TXPCustomSpeedButton(AOwner) {}
  /// A button outside a group is never down; a down one comes up only with AllowAllUp.
  void SetDown(bool Value) override;

protected:
  void Loaded() override;
};

}  // namespace qw
