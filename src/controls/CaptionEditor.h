// The "Caption Editor" dialog: a memo for multi-line text with a running line count, which the
// form designer's multi-line caption editor shows modally.
#pragma once

#include "ui/Forms.h"

namespace qw {

class TBevel;
class TLabel;
class TButton;
class TMemo;

class TXPCaptionEditForm : public TForm {
  QW_CLASS(TXPCaptionEditForm, TForm)
public:
  /// Reads the dialog's form resource (make it with Construct<TXPCaptionEditForm>).
  explicit TXPCaptionEditForm(TComponent* AOwner) : TForm(AOwner) {}

  /// Shows the number of the memo's lines.
  void MemoChange(TObject* Sender);
  /// Escape in the memo cancels the dialog.
  void MemoKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

  TBevel* Bevel1 = nullptr;
  TLabel* LineCount = nullptr;
  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;
  TMemo* Memo = nullptr;
};

}  // namespace qw
