// One required line of text.
#pragma once

#include "editor/InputDialogKit.h"

namespace qw {

class TSingleLineForm : public TInputDialog {
  QW_CLASS(TSingleLineForm, TInputDialog)
public:
  explicit TSingleLineForm(TComponent* AOwner);
  TXPLabel* DelimiterLabel = nullptr;
  TXPEdit* DelimiterEdit = nullptr;

protected:
  bool FieldsFilled() override;
};

/// Asks for Text under Caption and Label; on OK Text is what was typed (not trimmed) and the
/// answer is true.
bool InputSingleLine(TComponent* Owner, const AnsiString& Caption, const AnsiString& Label, AnsiString& Text);

}  // namespace qw
