// The library's own window frame for dialogs (drawing mode 1): a skinned caption bar with the
// form's icon, caption and caption buttons, skinned borders and a window region that rounds the
// top corners. A TThemeForm attached to the form takes over its non-client messages; the look
// comes from a TFormThemeData.
#pragma once

#include <memory>

#include "ui/Forms.h"

namespace qw {

class TAlphaImage;

// Caption buttons and their states.
enum TThemeFormButton : Integer { tfbNone = 0, tfbHelp = 1, tfbMinimize = 2, tfbMaximize = 3, tfbClose = 4 };
inline constexpr Integer tfsNormal = 0, tfsHot = 1, tfsPressed = 2, tfsDisabled = 3;

/// The look of the frame: its parts drawn into a DC, its region, its colour and its metrics.
class TFormThemeData : public TObject {
  QW_CLASS(TFormThemeData, TObject)
public:
  virtual void DrawBottomFrame(const TRect& R, HDC DC, bool Active) = 0;
  virtual void DrawCaptionBar(const TRect& R, HDC DC, bool Active) = 0;
  virtual void DrawCaptionText(const TRect& R, HDC DC, const AnsiString& Text, bool Active) = 0;
  virtual void DrawCloseButton(const TRect& R, HDC DC, Integer State, bool Active) = 0;
  virtual void DrawHelpButton(const TRect& R, HDC DC, Integer State, bool Active) = 0;
  virtual void DrawLeftFrame(const TRect& R, HDC DC, bool Active) = 0;
  virtual void DrawMaxButton(const TRect& R, HDC DC, Integer State, bool Active) = 0;
  virtual void DrawMinButton(const TRect& R, HDC DC, Integer State, bool Active) = 0;
  virtual void DrawRestoreButton(const TRect& R, HDC DC, Integer State, bool Active) = 0;
  virtual void DrawRightFrame(const TRect& R, HDC DC, bool Active) = 0;
  virtual void DrawIcon(const TRect& R, HDC DC, TIcon* Icon, bool Active) = 0;
  virtual HRGN CreateFrameRegion(Integer Width, Integer Height) = 0;
  virtual TColor GetFormColor() = 0;
  virtual Integer GetSystemCaptionHeight() = 0;
  /// Metric Index (0..255): 0 frame width, 1 caption bar height, 2 caption font height, 3 gap
  /// between caption buttons, 4 right margin of the button row, 5 and 6 the buttons' top and
  /// bottom margins, 7 icon size, 8 text margin without an icon, 9 gap between icon, text and
  /// buttons, 10 icon offset; 0 for any other.
  virtual Integer GetMetric(Integer Index) = 0;
};

/// The library's skins: a blue caption bar in "Trebuchet MS", blue caption buttons and a red
/// close button. One instance serves every form.
class TFormThemeData_WinXP : public TFormThemeData {
  QW_CLASS(TFormThemeData_WinXP, TFormThemeData)
public:
  TFormThemeData_WinXP();
  ~TFormThemeData_WinXP() override;
  /// The shared instance, made on first use (freed by Finalize_XPThemeForm).
  static TFormThemeData_WinXP* ThemeInstance();
  static void FreeInstance();

  void DrawBottomFrame(const TRect& R, HDC DC, bool Active) override;
  void DrawCaptionBar(const TRect& R, HDC DC, bool Active) override;
  void DrawCaptionText(const TRect& R, HDC DC, const AnsiString& Text, bool Active) override;
  void DrawCloseButton(const TRect& R, HDC DC, Integer State, bool Active) override;
  void DrawHelpButton(const TRect& R, HDC DC, Integer State, bool Active) override;
  void DrawLeftFrame(const TRect& R, HDC DC, bool Active) override;
  void DrawMaxButton(const TRect& R, HDC DC, Integer State, bool Active) override;
  void DrawMinButton(const TRect& R, HDC DC, Integer State, bool Active) override;
  void DrawRestoreButton(const TRect& R, HDC DC, Integer State, bool Active) override;
  void DrawRightFrame(const TRect& R, HDC DC, bool Active) override;
  void DrawIcon(const TRect& R, HDC DC, TIcon* Icon, bool Active) override;
  HRGN CreateFrameRegion(Integer Width, Integer Height) override;
  TColor GetFormColor() override { return 14215660; }
  Integer GetSystemCaptionHeight() override { return FSystemCaptionHeight; }
  Integer GetMetric(Integer Index) override;
  TFont* CaptionFont() const { return FCaptionFont.get(); }

private:
  void DrawButton(TAlphaImage* Face, TAlphaImage* Glyph, const TRect& R, HDC DC, Integer State, bool Active);

  Integer FFrameWidth = 4;
  TAlphaImage *FFrameBottom, *FCaptionButton;
  std::unique_ptr<TFont> FCaptionFont;
  Integer FCaptionFontHeight = 0, FCaptionHeight = 0;
  TAlphaImage *FFrameCaption, *FCloseButton, *FCloseGlyph, *FHelpGlyph, *FFrameLeft, *FMaxGlyph, *FMinGlyph,
      *FRestoreGlyph, *FFrameRight;
  Integer FSystemCaptionHeight = 0;
};

/// Takes over a form's non-client area: its window procedure goes through this component, which
/// the form owns.
class TThemeForm : public TComponent {
  QW_CLASS(TThemeForm, TComponent)
public:
  TThemeForm(TCustomForm* AForm, TFormThemeData* AThemeData);
  ~TThemeForm() override;

  TCustomForm* Form() const { return FForm; }
  TFormThemeData* ThemeData() const { return FThemeData; }
  Integer HotButton() const { return FHotButton; }
  Integer PressedButton() const { return FPressedButton; }
  Integer CapturedButton() const { return FCapturedButton; }

  // Which parts the form's border icons and style show.
  bool ShowsIcon();
  bool ShowsClose();
  bool ShowsHelp();
  bool ShowsMinimize();
  bool ShowsMaximize();
  /// The rectangle of a caption button, in window coordinates (empty when it is not shown).
  TRect ButtonRect(Integer Button);
  TRect IconRect();
  TRect CaptionTextRect();
  /// The caption button at a point in window coordinates (tfbNone when none).
  Integer ButtonAt(TPoint P);
  /// Paints the caption bar, the borders and the band of the form's BorderWidth.
  void PaintFrame(bool Active);
  void PaintCaptionBar(HDC DC, bool Active);

  void DefaultHandler(void* Message) override;

protected:
  void WMCreate(TMessage& Message);
  void WMNCCalcSize(TMessage& Message);
  void WMWindowPosChanging(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMNCActivate(TMessage& Message);
  void WMGetMinMaxInfo(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  void WMNCMouseMove(TMessage& Message);
  void WMNCMouseLeave(TMessage& Message);
  void WMNCLButtonDown(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMCaptureChanged(TMessage& Message);

private:
  void WndProc(TMessage& Message);
  void SetRegion(Integer Width, Integer Height, bool Redraw);
  Integer WindowWidth();
  Integer WindowHeight();
  /// A screen point in window coordinates.
  TPoint ToWindow(TPoint Screen);
  void SetHot(Integer Button);
  void SetPressed(Integer Button);
  void RepaintCaptionBar();
  Integer ButtonState(Integer Button);

  Integer FCapturedButton = tfbNone;
  TCustomForm* FForm;
  TWndMethod FSavedWndProc;
  Integer FWindowHeight = 0;
  Integer FHotButton = tfbNone, FPressedButton = tfbNone;
  Integer FWindowWidth = 0;
  bool FRegionDirty = false, FResizing = false;
  TFormThemeData* FThemeData;
};

/// Gives the form the library's frame when the drawing mode is the library's own look (1).
void ApplyXPThemeToForm(TCustomForm* AForm);

}  // namespace qw
