// The delimiters of a string and its kind: 0 single line, 1 multi line. Both delimiters are
// required.
#pragma once

#include "editor/InputDialogKit.h"

namespace qw {

class TRadioGroup;

class TStringForm : public TInputDialog {
  QW_CLASS(TStringForm, TInputDialog)
public:
  explicit TStringForm(TComponent* AOwner);
  TXPLabel* LeftLabel = nullptr;
  TXPEdit* LeftEdit = nullptr;
  TXPLabel* RightLabel = nullptr;
  TXPEdit* RightEdit = nullptr;
  TRadioGroup* StringTypeRG = nullptr;

protected:
  bool FieldsFilled() override;
};

bool EditStringDelimiters(TComponent* Owner, AnsiString& Left, AnsiString& Right, Integer& Kind);

}  // namespace qw
