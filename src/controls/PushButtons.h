// The library's push buttons, glyph buttons, check boxes and radio buttons. They track the press
// (mouse and Space key) and the hover state themselves and draw in the three drawing modes: frame
// controls in the classic mode, the library's flat theme otherwise.
#pragma once

#include <memory>

#include "controls/Controls.h"
#include "controls/ThemeParts.h"
#include "ui/ImgList.h"
#include "ui/StdCtrls.h"

namespace qw {

class TAlphaImage;

namespace WinXPButtons {
/// Makes the buttons' three skin images once (every button's constructor calls it): vertical
/// strips of the library's theme in state order, freed by Finalize_WinXPButtons.
void LoadThemeImages();
}  // namespace WinXPButtons
/// The push-button skin: cells 20 x 23 for the states 2 to 6.
TAlphaImage* GetPushButtonAlphaImage();
/// The check-box skin: cells 13 x 13 for the states 15 to 26.
TAlphaImage* GetCheckBoxAlphaImage();
/// The radio-button skin: cells 13 x 13 for the states 7 to 14.
TAlphaImage* GetRadioButtonAlphaImage();

QW_ENUM(TXPButtonStyle, xpbsOffice, xpbsWindows)

/// What every button of the library shares: press tracking by mouse and Space, the hot state,
/// and the themed-button state they give.
class TWinXPCustomButtonControl : public TXPCustomControl {
  QW_CLASS(TWinXPCustomButtonControl, TXPCustomControl)
public:
  explicit TWinXPCustomButtonControl(TComponent* AOwner);

  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool MouseTracking() const { return FMouseTracking; }
  bool SuppressClick() const { return FSuppressClick; }
  bool Pressed() const { return FPressed; }
  bool MouseInControl() const { return FMouseInControl; }

  /// A click that a key release or a container asks for.
  virtual void CompulsoryClick();
  virtual void ButtonMouseDown(Integer X, Integer Y);
  virtual void ButtonMouseMove(Integer X, Integer Y);
  virtual void ButtonMouseUp(Integer X, Integer Y);
  /// The themed-button state (tbPushButtonNormal...) of the given conditions.
  virtual Integer GetControlState(bool AEnabled, bool APressed, bool AHot) = 0;

  void SetPressed(bool Value);
  /// A press is tracked, Space holds the button, or the component is loading.
  bool IsBusy() const;
  Integer CurrentControlState();

  void WndProc(TMessage& Message) override;

protected:
  void WMLButtonDown(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMKeyUp(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

  bool FMouseTracking = false, FSuppressClick = false, FPressed = false, FMouseInControl = false;
  bool FWordWrap = false;
};

/// A push button: default and cancel roles, a modal result, and a flat "Office" look with its own
/// colours beside the standard one.
class TWinXPCustomButton : public TWinXPCustomButtonControl {
  QW_CLASS(TWinXPCustomButton, TWinXPCustomButtonControl)
public:
  explicit TWinXPCustomButton(TComponent* AOwner);

  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  TXPButtonStyle Style() const { return FStyle; }
  void SetStyle(TXPButtonStyle Value);
  /// Whether the button is drawn (and answers Enter) as the default button now.
  bool ShowsDefault() const { return FShowsDefault; }
  TColor HotColor() const { return FHotColor; }
  void SetHotColor(TColor Value);
  TColor PressedColor() const { return FPressedColor; }
  void SetPressedColor(TColor Value);
  TColor HotFrameColor() const { return FHotFrameColor; }
  void SetHotFrameColor(TColor Value);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor Value);

  virtual bool GetShiftContentIfPressed() { return true; }
  virtual void ReDrawCaption(TRect ARect, TColor AFontColor);
  virtual void ReDrawInside(TRect ARect, TColor AFontColor);
  /// The face in the current drawing mode, clipped to AClipRect when given, then (ADrawInside)
  /// what is inside it.
  virtual void DrawButtonFace(TColor AFontColor, TRect ARect, const TRect* AClipRect, bool AEnabled, bool APressed,
                              bool AHot, bool ADrawInside);
  Integer GetControlState(bool AEnabled, bool APressed, bool AHot) override;
  void Click() override;
  void Paint() override;

protected:
  void CreateWnd() override;
  void CMFocusChanged(TMessage& Message);
  void CMDialogKey(TMessage& Message);
  void CMDialogChar(TMessage& Message);

private:
  void Changed(TColor& Field, TColor Value);
  bool FCancel = false, FDefault = false, FShowsDefault = false;
  TModalResult FModalResult = mrNone;
  TXPButtonStyle FStyle = xpbsWindows;
  TColor FHotColor = 0xD2BDB6, FPressedColor = 0xB59285, FHotFrameColor = 0x6A240A, FFrameColor = clWindowFrame;
};

class TWinXPButton : public TWinXPCustomButton {
  QW_CLASS(TWinXPButton, TWinXPCustomButton)
public:
  explicit TWinXPButton(TComponent* AOwner) : TWinXPCustomButton(AOwner) {}
};

/// A push button with a glyph of up to several cells and the standard kinds (OK, Cancel...).
class TXPCustomBitBtn : public TWinXPCustomButton {
  QW_CLASS(TXPCustomBitBtn, TWinXPCustomButton)
public:
  explicit TXPCustomBitBtn(TComponent* AOwner);
  ~TXPCustomBitBtn() override;

  TCustomImageList* ImageList() const { return FImageList.get(); }
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  Integer Margin() const { return FMargin; }
  /// Values below -1 are ignored.
  void SetMargin(Integer Value);
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  Integer NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(Integer Value);
  /// The kind; a standard kind whose role, result or glyph changed reads bkCustom.
  TBitBtnKind Kind();
  void SetKind(TBitBtnKind Value);
  bool ModifiedGlyph() const { return FModifiedGlyph; }
  /// Whether the role, result and glyph are stored in forms (only for bkCustom).
  bool IsCustom() { return Kind() == bkCustom; }

  void ReDrawInside(TRect ARect, TColor AFontColor) override;
  void Click() override;

private:
  void GlyphChanged(TObject* Sender);
  void RebuildImageList();
  std::unique_ptr<TCustomImageList> FImageList;
  std::unique_ptr<TBitmap> FGlyph;
  TButtonLayout FLayout = blGlyphLeft;
  Integer FMargin = -1, FSpacing = 4, FNumGlyphs = 1;
  TBitBtnKind FKind = bkCustom;
  bool FModifiedGlyph = false, FSettingKind = false;
};

class TXPBitBtn : public TXPCustomBitBtn {
  QW_CLASS(TXPBitBtn, TXPCustomBitBtn)
public:
  explicit TXPBitBtn(TComponent* AOwner) : TXPCustomBitBtn(AOwner) {}
};

/// The base of check boxes and radio buttons: a box beside the caption.
class TXPCheckControl : public TWinXPCustomButtonControl {
  QW_CLASS(TXPCheckControl, TWinXPCustomButtonControl)
public:
  explicit TXPCheckControl(TComponent* AOwner);

  /// lrRightJustify puts the box at the left, the caption at its right.
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight Value);
  bool DrawFocusRect() const { return FDrawFocusRect; }
  void SetDrawFocusRect(bool Value);
  Byte SavedValue() const { return FSavedValue; }

  virtual bool GetChecked() const = 0;
  virtual void SetChecked(bool Value) = 0;
  virtual void ReDrawCaption(TColor AColor, TColor AFontColor);
  virtual void Toggle() = 0;
  virtual Integer GetPartId() = 0;
  virtual Integer GetStateBase() = 0;
  virtual UINT GetFrameCtrlStateFlags() = 0;
  /// The skin the box is drawn from in the library's own look.
  virtual TAlphaImage* GetAlphaImage() = 0;
  /// The size of the box in the current drawing mode.
  TPoint BoxSize();
  void Paint() override;

protected:
  void CreateHandle() override;
  void CMFontChanged(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  Byte FSavedValue = 0;

private:
  TLeftRight FAlignment = lrRightJustify;
  bool FDrawFocusRect = true;
};

class TXPCheckBox : public TXPCheckControl {
  QW_CLASS(TXPCheckBox, TXPCheckControl)
public:
  explicit TXPCheckBox(TComponent* AOwner);

  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState Value);
  bool Checked() const { return FState == cbChecked; }

  bool GetChecked() const override { return Checked(); }
  void SetChecked(bool Value) override { SetState(Value ? cbChecked : cbUnchecked); }
  void Toggle() override;
  Integer GetPartId() override { return BP_CHECKBOX; }
  Integer GetStateBase() override { return tbCheckBoxUncheckedNormal; }
  UINT GetFrameCtrlStateFlags() override;
  TAlphaImage* GetAlphaImage() override { return GetCheckBoxAlphaImage(); }
  Integer GetControlState(bool AEnabled, bool APressed, bool AHot) override;
  void Click() override;
  bool IsValueModified() override { return Byte(FState) != FSavedValue; }
  void ResetValueModified() override { FSavedValue = Byte(FState); }

private:
  bool FAllowGrayed = false, FInClick = false, FInStateClick = false;
  TCheckBoxState FState = cbUnchecked;
};

class TXPRadioButton : public TXPCheckControl {
  QW_CLASS(TXPRadioButton, TXPCheckControl)
public:
  explicit TXPRadioButton(TComponent* AOwner);

  bool Checked() const { return FChecked; }
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);

  bool GetChecked() const override { return FChecked; }
  void SetChecked(bool Value) override;
  void Toggle() override { SetChecked(true); }
  Integer GetPartId() override { return BP_RADIOBUTTON; }
  Integer GetStateBase() override { return tbRadioButtonUncheckedNormal; }
  UINT GetFrameCtrlStateFlags() override;
  TAlphaImage* GetAlphaImage() override { return GetRadioButtonAlphaImage(); }
  Integer GetControlState(bool AEnabled, bool APressed, bool AHot) override;
  void Click() override {}
  void CompulsoryClick() override;
  bool IsValueModified() override { return Byte(FChecked) != FSavedValue; }
  void ResetValueModified() override { FSavedValue = Byte(FChecked); }

  /// Entering the button other than by its own click checks it.
  void DoEnter() override;

protected:
  void Loaded() override;
  void WMLButtonDown(TMessage& Message);

private:
  void UncheckSiblings();
  bool FChecked = false;
  Integer FGroupIndex = 0;
};

}  // namespace qw
