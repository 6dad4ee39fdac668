// The library's own single-line edit: Unicode text, caret, selection and horizontal scrolling
// measured and drawn by the control itself, a one-step swapping undo, the clipboard in Unicode, a
// shared context menu, typed input restricted to numbers in four radixes, and painting in the
// classic, own-skin and themed looks.
#pragma once

#include <vector>

#include "controls/Controls.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_ENUM(TRadix, rdxBinary, rdxOctal, rdxDecimal, rdxHexadecimal)
QW_ENUM(TNumberTypeEx, ntNone, ntUnsignedInt, ntSignedInt, ntFloat)
/// A point of single-precision coordinates.
struct TPointF {
  float X = 0, Y = 0;
};
/// The states of the themed edit field.
QW_ENUM(TThemedEdit, teEditTextNormal, teEditTextHot, teEditTextSelected, teEditTextDisabled, teEditTextFocused,
        teEditTextReadOnly)
using TPrecision = Byte;  // 0 to 15

/// Extra width scripts add around an edit's text.
inline constexpr Integer CXPEditExtraDelta = 2;

class TCustomXPEdit : public TXPCustomControl {
  QW_CLASS(TCustomXPEdit, TXPCustomControl)
public:
  explicit TCustomXPEdit(TComponent* AOwner);
  ~TCustomXPEdit() override;

  // Text. Text is the UTF-8 form of UnicodeText; setting it forgets the undo step.
  AnsiString GetText() override;
  void SetTextValue(const AnsiString& Value) override;
  WideString UnicodeText() const;
  void SetUnicodeText(const WideString& Value);
  const WideString& DisplayText() const { return FDisplayText; }

  // Selection and caret.
  Integer CaretPos() const { return FCaretPos; }
  virtual void SetCaretPos(Integer Value);
  Integer SelStart() const { return std::min(FSelAnchor, FSelCaret); }
  void SetSelStart(Integer Value);
  Integer SelLength() const { return std::abs(FSelAnchor - FSelCaret); }
  void SetSelLength(Integer Value);
  WideString SelText() const { return FEditText.substr(SelStart(), SelLength()); }
  /// Replaces the selection with Value as typed text (filtered, cut to MaxLength).
  void SetSelText(const WideString& Value);
  Integer FirstVisible() const { return FFirstVisible; }
  Integer VisibleCount() const { return FVisibleCount; }
  Integer FullVisibleCount() const { return FFullVisibleCount; }
  /// The caret index for a horizontal client coordinate.
  Integer PositionFromPoint(Integer X);
  void ScrollToCaret();

  // Editing; each does nothing on a read-only edit (Clear excepted).
  virtual void InsertString(const WideString& Str);
  void DeleteChars(Integer Count);
  void BackspaceChars(Integer Count);
  void DeleteSelection();
  virtual void Clear();
  virtual void ClearSelection();
  virtual void SelectAll();
  void ClearUndo();
  void Undo();
  bool CanUndo() const { return FUndoAvailable && !FReadOnly; }
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  TPoint GetCursorPos();
  /// The menu the edit shows on a right click: its own PopupMenu, else the shared one, bound
  /// to this edit with its items enabled for the edit's state.
  TPopupMenu* GetPopupMenu();
  bool IsValueModified() override { return FEditText != FReferenceText; }
  void ResetValueModified() override { FReferenceText = FEditText; }

  // Numbers.
  /// The text as a number of NumberType (0 for ntNone and for an empty text); raises
  /// EConvertError when the text is no number of the type or does not fit, which only text set
  /// by code can be: typing keeps the text a number.
  double NumberValue();
  void SetNumberValue(double Value);
  /// NumberValue without raising: false when the text is no number of the type.
  bool TryNumberValue(double& Value);
  /// Text read as the edit's number type; false when it does not read as one. What is typed on
  /// the way to a number reads as far as it goes: "-" as 0, a float's final point ("1.") as
  /// nothing.
  bool TryNumberText(const AnsiString& Text, double& Value) const;
  TNumberTypeEx NumberType() const { return FNumberType; }
  void SetNumberType(TNumberTypeEx Value);
  TRadix NumberRadix() const { return FNumberRadix; }
  void SetNumberRadix(TRadix Value);
  TPrecision NumberPrecision() const { return FNumberPrecision; }
  void SetNumberPrecision(TPrecision Value);
  /// Whether typing may insert the code point C into an edit of this number type and radix.
  bool IsNumberChar(char32_t C) const;

  // Properties.
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  void SetAutoSize(bool Value) override;
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value);
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value) { FMaxLength = Value; }
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  WideChar PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(WideChar Value);
  /// Kept for form files; there is no OEM character set to pass the text through here.
  bool OEMConvert() const { return FOEMConvert; }
  void SetOEMConvert(bool Value) { FOEMConvert = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value);
  bool UseColor() const { return FUseColor; }
  void SetUseColor(bool Value);
  bool Hot() const { return FHot; }
  Integer FrameWidth() const { return FFrameWidth; }
  Integer InnerMargin() const { return FInnerMargin; }

  TNotifyEvent OnChange;

  /// Where the text is drawn, measured and hit.
  virtual TRect GetEditorBounds();
  /// The area the background painting leaves out (an embedded button's).
  virtual TRect GetExcludeRect() { return {}; }
  virtual TThemedEdit GetEditState();
  /// The visual style's part the edit is drawn as: 1, the edit-text part.
  virtual Integer GetPartId() { return 1; }
  /// The cursor over the control: the I-beam while the mouse is over the text, else the default.
  virtual void InternalSetCursor();
  virtual Integer CalcInternalHeight();
  virtual Integer GetAutoWidth();
  void Paint() override;
  /// A transparent edit has what lies behind it painted again first (InvalidateBehind).
  void Invalidate() override;
  /// Repaints the edit alone, over a background that is being painted anyway.
  void InvalidateSelf() { TXPCustomControl::Invalidate(); }

protected:
  virtual void Change();
  virtual void ChangeHotFont(bool IsHot);
  virtual void NumberFormatChanged() {}
  virtual void DoEndCapture();
  virtual void DrawInside(const TRect& ARect, TColor AColor, TColor AFrameColor, TColor AHLTextColor, TColor AHLColor,
                          TColor AFontColor);
  virtual void CreateCaret();
  virtual void DestroyCaret();
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Loaded() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;
  void DoContextPopup(TPoint MousePos, bool& Handled) override;
  /// The height follows the font through CM_FONTCHANGED instead.
  bool CanAutoSize(Integer&, Integer&) override { return false; }
  /// Whether a button embedded at the right edge shows: always, unless the edit is transparent;
  /// then only while designed, focused or under the mouse.
  bool EmbeddedButtonVisible();
  /// Paints the InnerMargin-wide strip just left of an embedded button at Right.
  void PaintMarginBefore(Integer Right, TColor Colour);
  /// Stores a new text without repainting or raising Change; arms the undo step.
  void InternalSetText(const WideString& Value);
  void MoveCaret(Integer Pos);
  void SetFirstVisible(Integer Index);
  Integer TextWidth(Integer Start, Integer Count);
  void UpdateCaretPos();
  void HandleChar(char32_t C);
  /// Selects the word a double click at Pos means (spaces alone separate words).
  void SelectWordAt(Integer Pos);
  /// The code point of the character message being handled (KeyPress sees 16 bits of it).
  char32_t FPendingChar = 0;

  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMCancelMode(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMSetText(TMessage& Message);
  void WMGetText(TMessage& Message);
  void WMGetTextLength(TMessage& Message);
  void WMChar(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void CMEnter(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

  Integer FChangeLock = 0, FKeyLock = 0;

private:
  void UpdateDisplayText();
  void UpdateFrameWidths();
  void InvalidateBehind();
  Integer CountFittingChars(Integer Start, bool Partial);
  Integer CalcFirstVisible(Integer Pos);
  Integer EditorWidth(bool IncludeOverhang);
  void RefreshScroll(bool AtEnd);
  Integer PrevWordStart();
  Integer NextWordStart();
  WideString ApplyCharCase(WideString S) const;
  void PrepareCanvas();
  bool Loading();
  void RewriteNumber(double Value);
  void ClampSelection();

  Integer FCaretPos = 0, FVisibleCount = 0, FFullVisibleCount = 0, FFirstVisible = 0, FTextHeight = 0;
  bool FMouseSelecting = false;
  Integer FSelAnchor = 0, FSelCaret = 0;
  bool FReadOnly = false, FOEMConvert = false;
  WideChar FPasswordChar = 0;
  WideString FDisplayText;
  Integer FMaxLength = 0;
  bool FAutoSelect = true, FHideSelection = true;
  TEditCharCase FCharCase = ecNormal;
  bool FModified = false;
  WideString FEditText;
  bool FUndoAvailable = false;
  bool FTransparent = false, FHotTrack = false;
  Integer FFrameWidth = 0, FInnerMargin = 1;
  WideString FReferenceText;
  TBorderStyle FBorderStyle = bsSingle;
  bool FUseColor = false, FUndoArmed = true;
  TPrecision FNumberPrecision = 3;
  TRadix FNumberRadix = rdxDecimal;
  TNumberTypeEx FNumberType = ntNone;
  WideString FUndoText;
  bool FInternalChange = false, FHot = false;
};

class TXPEdit : public TCustomXPEdit {
  QW_CLASS(TXPEdit, TCustomXPEdit)
public:
  explicit TXPEdit(TComponent* AOwner) : TCustomXPEdit(AOwner) {}
};

/// The transparent edits, which repaint when a window behind them paints or is resized, and the
/// thread's message hook that watches for that while the list is not empty.
std::vector<TCustomXPEdit*>& TransparentEdits();
HHOOK TransparentEditsHook();

/// The context menu the edits share (made by XPEdits2::LoadThemeImages or on first use; freed by
/// Finalize_XPEdits).
TPopupMenu* XPEditContextMenu();

namespace XPEdits2 {
/// Makes what the edits share: the context menu and the edit buttons' glyphs. Every edit and edit
/// button calls it when built; it does nothing once the menu exists.
void LoadThemeImages();
}  // namespace XPEdits2

}  // namespace qw
