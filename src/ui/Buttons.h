// Buttons with glyphs: speed buttons (tool-bar buttons that can stay down, alone or in groups)
// and bitmap buttons (push buttons with a picture, with the standard kinds).
#pragma once

#include <functional>
#include <memory>

#include "ui/StdCtrls.h"

namespace qw {

QW_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
QW_ENUM(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive)
QW_ENUM(TButtonStyle, bsAutoDetect, bsWin31, bsNew)
QW_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll)
/// How many images side by side a glyph holds: up, disabled, down, and stay-down.
using TNumGlyphs = Integer;

/// A glyph of up to four images and the pictures drawn from it for each state; shared by the
/// buttons below. Private to src/ui/.
class TButtonGlyph {
public:
  TButtonGlyph();
  ~TButtonGlyph();
  TButtonGlyph(const TButtonGlyph&) = delete;
  TButtonGlyph& operator=(const TButtonGlyph&) = delete;

  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TGraphic* Value);
  TNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs Value);
  /// The size of one image (nothing for an empty glyph).
  TSize Size() const;
  /// The picture for a state, transparent where the glyph has its bottom-left colour; a missing
  /// disabled image is made from the up image.
  TBitmap* Image(TButtonState State);
  /// Draws the glyph and the caption in Client (after Offset), laid out the class library's way:
  /// Margin -1 centres the two, Spacing -1 spreads them.
  void Draw(TCanvas* Canvas, const TRect& Client, TPoint Offset, const AnsiString& Caption, TButtonLayout Layout,
            Integer Margin, Integer Spacing, TButtonState State, bool Transparent, bool Enabled, TColor TextColor,
            TRect* TextBounds = nullptr);
  std::function<void()> OnChange;

private:
  void Invalidate();
  std::unique_ptr<TBitmap> FGlyph;
  TNumGlyphs FNumGlyphs = 1;
  std::unique_ptr<TBitmap> FImages[4];
};

/// Draws the face of a push button in Client: a dark frame when it is focused (or rounded in the
/// old style), BevelWidth lines of raised edge (pressed: shadowed) and the face colour inside;
/// answers the rectangle inside the edges, where the caption goes.
TRect DrawButtonFace(TCanvas* Canvas, const TRect& Client, Integer BevelWidth, TButtonStyle Style, bool IsRounded,
                     bool IsDown, bool IsFocused);

QW_EVENT(TSpeedButtonClickEvent, void(TObject* Sender), "procedure(Sender: TObject) of object");

/// A button without a window, for tool bars: it can stay down, and buttons of one GroupIndex
/// in one parent act as radio buttons.
class TSpeedButton : public TGraphicControl {
  QW_CLASS(TSpeedButton, TGraphicControl)
public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;

  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TBitmap* Glyph() const { return FGlyph->Glyph(); }
  void SetGlyph(TBitmap* Value) { FGlyph->SetGlyph(Value); }
  TNumGlyphs NumGlyphs() const { return FGlyph->NumGlyphs(); }
  void SetNumGlyphs(TNumGlyphs Value) { FGlyph->SetNumGlyphs(Value); }
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  /// The look now: up, down (pressed or staying down), disabled.
  TButtonState State() const { return FState; }

  void Click() override;
  void Paint() override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;

protected:
  TClass GetActionLinkClass() const override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Loaded() override;
  /// Lets the other buttons of the group up (CM_BUTTONPRESSED to the parent's controls).
  void UpdateExclusive();
  void CMButtonPressed(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

private:
  std::unique_ptr<TButtonGlyph> FGlyph;
  Integer FGroupIndex = 0;
  bool FAllowAllUp = false, FDown = false, FFlat = false, FTransparent = true;
  bool FDragging = false, FMouseInControl = false;
  TButtonState FState = bsUp;
  TButtonLayout FLayout = blGlyphLeft;
  Integer FMargin = -1, FSpacing = 4;
};

/// A push button with a glyph; its Kind gives a standard button (OK, Cancel, Help...) with its
/// caption, picture, modal result and default or cancel role.
class TBitBtn : public TButton {
  QW_CLASS(TBitBtn, TButton)
public:
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;

  /// The kind; a standard kind whose role, result or glyph was changed becomes bkCustom.
  TBitBtnKind Kind() const;
  void SetKind(TBitBtnKind Value);
  TBitmap* Glyph() const { return FGlyph->Glyph(); }
  void SetGlyph(TBitmap* Value);
  TNumGlyphs NumGlyphs() const { return FGlyph->NumGlyphs(); }
  void SetNumGlyphs(TNumGlyphs Value) { FGlyph->SetNumGlyphs(Value); }
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  TButtonStyle Style() const { return FStyle; }
  void SetStyle(TButtonStyle Value);
  /// Closes the form for bkClose, shows help for bkHelp, else a button's click.
  void Click() override;

  bool IsCustom() const { return Kind() == bkCustom; }
  bool IsCustomCaption() const;

protected:
  TClass GetActionLinkClass() const override;
  void PaintButton(HDC DC) override;

private:
  std::unique_ptr<TButtonGlyph> FGlyph;
  std::unique_ptr<TButtonGlyph> FKindGlyph;
  mutable TBitBtnKind FKind = bkCustom;
  bool FModifiedGlyph = false;
  TButtonLayout FLayout = blGlyphLeft;
  Integer FMargin = -1, FSpacing = 4;
  TButtonStyle FStyle = bsAutoDetect;
};

/// The link of a speed button to its action: the button stays down with the action checked and
/// takes its group, as long as it has not been set apart.
class TSpeedButtonActionLink : public TControlActionLink {
  QW_CLASS(TSpeedButtonActionLink, TControlActionLink)
public:
  using TControlActionLink::TControlActionLink;
  bool IsCheckedLinked() override;
  bool IsGroupIndexLinked() override;
  void SetChecked(bool Value) override;
  void SetGroupIndex(Integer Value) override;

private:
  TSpeedButton* Button() const { return static_cast<TSpeedButton*>(Client()); }
};

/// The link of a bitmap button to its action.
class TBitBtnActionLink : public TControlActionLink {
  QW_CLASS(TBitBtnActionLink, TControlActionLink)
public:
  using TControlActionLink::TControlActionLink;
};

/// The picture of a standard button kind (nil for bkCustom), made once and kept.
TBitmap* BitBtnGlyph(TBitBtnKind Kind);

}  // namespace qw
