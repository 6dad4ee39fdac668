// The affixes of a special number: a prefix (kind 0), a suffix (1) or both (2). The left text is
// required, the right one too for both.
#pragma once

#include "editor/InputDialogKit.h"

namespace qw {

class TGroupBox;
class TXPRadioButton;

class TNumbersForm : public TInputDialog {
  QW_CLASS(TNumbersForm, TInputDialog)
public:
  /// PrefixAndSuffixAllowed or an incoming kind 2 enables "Prefix and Suffix".
  TNumbersForm(TComponent* AOwner, bool PrefixAndSuffixAllowed, Integer Kind);
  TXPLabel* LeftLabel = nullptr;
  TXPEdit* LeftEdit = nullptr;
  TXPLabel* RightLabel = nullptr;
  TXPEdit* RightEdit = nullptr;
  TGroupBox* TypeGroup = nullptr;
  TXPRadioButton* PrefixRadio = nullptr;
  TXPRadioButton* SuffixRadio = nullptr;
  TXPRadioButton* PrefixAndSuffixRadio = nullptr;
  /// The labels and the right edit follow the checked kind.
  void UpdateControls(TObject* Sender = nullptr);
  Integer Kind() const;

protected:
  bool FieldsFilled() override;
  void DoShow() override;
};

bool EditNumberAffixes(TComponent* Owner, bool PrefixAndSuffixAllowed, AnsiString& Left, AnsiString& Right,
                       Integer& Kind);

}  // namespace qw
