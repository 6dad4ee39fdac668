// Two required lines of text.
#pragma once

#include "editor/InputDialogKit.h"

namespace qw {

class TDualLineForm : public TInputDialog {
  QW_CLASS(TDualLineForm, TInputDialog)
public:
  explicit TDualLineForm(TComponent* AOwner);
  TXPLabel* LeftDelimiterLabel = nullptr;
  TXPEdit* LeftDelimiterEdit = nullptr;
  TXPLabel* RightDelimiterLabel = nullptr;
  TXPEdit* RightDelimiterEdit = nullptr;

protected:
  bool FieldsFilled() override;
};

/// Asks for two texts; on OK both are copied back as typed and the answer is true.
bool InputDualLine(TComponent* Owner, const AnsiString& Caption, const AnsiString& FirstLabel,
                   const AnsiString& SecondLabel, AnsiString& FirstText, AnsiString& SecondText);

}  // namespace qw
