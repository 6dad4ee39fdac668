// Button edits: the library's edit with one button at its right edge, whose face the edit draws
// and whose glyph (ellipsis, drop-down arrow, folder, file) a descendant chooses.
#pragma once

#include "controls/Edits.h"
#include "ui/Buttons.h"

namespace qw {

/// The button inside a button edit; its parent edit paints it.
class TXPEditButton : public TSpeedButton {
  QW_CLASS(TXPEditButton, TSpeedButton)
public:
  explicit TXPEditButton(TComponent* AOwner);
  bool Hot() const { return FHot; }
  /// 4 disabled, 3 down, 2 hot, else 1.
  Integer DrawState();
  void Paint() override;

protected:
  void WMLButtonDown(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

private:
  bool FHot = false;
};

class TXPCustomButtonEdit : public TCustomXPEdit {
  QW_CLASS(TXPCustomButtonEdit, TCustomXPEdit)
public:
  explicit TXPCustomButtonEdit(TComponent* AOwner);

  bool ShowButton() const { return FShowButton; }
  void SetShowButton(bool Value);
  TXPEditButton* Button() const { return FButton; }
  TNotifyEvent OnButtonClick;

  /// Draws the face of an embedded button in the drawing mode, then its glyph.
  virtual void PaintButton(TXPEditButton* AButton);
  virtual void PaintGlyph(TXPEditButton* AButton, const TRect& ARect);
  virtual bool GetButtonVisible(TXPEditButton* AButton, bool AVisible);
  /// Runs when the button is clicked and no OnButtonClick is assigned.
  virtual void ButtonClick() {}
  /// Ctrl+Enter: clicks the button while it is shown.
  virtual void CtrlEnterClick();
  /// The glyph strip: the enabled image left, the disabled one right; the bottom-left pixel is
  /// the transparent colour.
  virtual TBitmap* GetGlyph(TXPEditButton* AButton) = 0;
  virtual void SetButtonVisibility();

  TRect GetEditorBounds() override;
  TRect GetExcludeRect() override;
  Integer GetAutoWidth() override;
  void SetTransparent(bool Value) override;
  void Paint() override;

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void AdjustClientRect(TRect& Rect) override;
  void CMWantSpecialKey(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

private:
  void EmbeddedClick(TObject* Sender);
  bool FShowButton = true;
  TXPEditButton* FButton;
};

/// Whether two colours look alike: both nearly grey with lightnesses apart by less than 31, both
/// nearly black, both nearly white, or close in hue, saturation and lightness.
bool ColorsSimilar(TColor C1, TColor C2);
/// Smooths away what stands out of a face inside Rect: in each row, a run of pixels unlike the
/// pixel before it becomes a gradient between its two neighbours (a run that reaches the row's end
/// is left alone).
void CleanFaceRuns(TCanvas* Canvas, const TRect& Rect);

/// The shared glyph strips of the button edits (made on first use; freed by Finalize_XPEdits).
TBitmap* GetComboButtonGlyph();
/// The combo button's glyph strips of the library's own look and of the classic one.
TBitmap* GetComboButtonGlyphXP();
TBitmap* GetComboButtonGlyphStd();
TBitmap* GetEllipsisGlyph();
TBitmap* GetDirectoryGlyph();
TBitmap* GetFileNameGlyph();
void FreeButtonEditGlyphs();

}  // namespace qw
