// The masked edit: an edit whose text follows an edit mask (base/EditMask.h tells the mask).
#pragma once

#include <vector>

#include "base/EditMask.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_EXCEPTION(EDBEditError, Exception)

QW_ENUM(TMaskedState, msMasked, msReEnter, msDBSetText)
QW_SET(TMaskedStates, TMaskedState)

using TMaskedText = AnsiString;

class TCustomMaskEdit : public TCustomEdit {
  QW_CLASS(TCustomMaskEdit, TCustomEdit)
public:
  explicit TCustomMaskEdit(TComponent* AOwner);

  TEditMask EditMask() const { return FEditMask; }
  void SetEditMask(const TEditMask& Value);
  bool IsMasked() const { return !FMask.Empty(); }
  /// The text as edited: literals and blanks included.
  AnsiString EditText();
  void SetEditText(const AnsiString& Value);
  /// The text through the mask (literals kept or not, blanks as spaces).
  TMaskedText MaskedText();
  void SetMaskedText(const TMaskedText& Value);
  Integer MaxLength() const { return IsMasked() ? Integer(FMask.Positions().size()) : TCustomEdit::MaxLength(); }
  /// Puts back the text the edit had when it was last valid and leaves Modified false.
  virtual void Reset();
  virtual bool EditCanModify() { return true; }
  /// Whether Value fills every required position; else Pos is the first that does not.
  virtual bool Validate(const AnsiString& Value, Integer& Pos);
  /// Raises EDBEditError.
  virtual void ValidateError();
  /// Validates the edit text when it was changed, keeping the focus on a failure.
  virtual void ValidateEdit();
  Integer GetTextLen() { return Integer(MaskedText().size()); }
  TMaskedStates MaskState() const { return FMaskState; }

protected:
  AnsiString GetText() override;
  void SetTextValue(const AnsiString& Value) override;
  void TypeChar(WideChar Key) override;
  bool EditKey(Word Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;
  void DoEnter() override;
  void DoExit() override;
  void KeyDown(Word& Key, TShiftState Shift) override;

private:
  std::u32string Shown() const;
  void Show(const std::u32string& Text, Integer Caret);
  Integer NextInput(Integer Pos, Integer Step) const;
  void ClearRange(Integer From, Integer To);
  void PasteMasked(const AnsiString& Text);
  TEditMask FEditMask;
  TMask FMask;
  TMaskedStates FMaskState;
  AnsiString FOldValue;
};

class TMaskEdit : public TCustomMaskEdit {
  QW_CLASS(TMaskEdit, TCustomMaskEdit)
public:
  explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};

}  // namespace qw
