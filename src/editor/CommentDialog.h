// The delimiters of a comment and its kind: 0 single line, 1 multi line (the right delimiter is
// required and editable only then), 2 full line.
#pragma once

#include "editor/InputDialogKit.h"

namespace qw {

class TRadioGroup;

class TCommentForm : public TInputDialog {
  QW_CLASS(TCommentForm, TInputDialog)
public:
  explicit TCommentForm(TComponent* AOwner);
  TXPLabel* LeftLabel = nullptr;
  TXPEdit* LeftEdit = nullptr;
  TXPLabel* RightLabel = nullptr;
  TXPEdit* RightEdit = nullptr;
  TRadioGroup* CommentTypeRG = nullptr;
  /// The right delimiter is enabled only for a multi-line comment.
  void UpdateControls(TObject* Sender = nullptr);

protected:
  bool FieldsFilled() override;
  void DoShow() override;
};

bool EditCommentDelimiters(TComponent* Owner, AnsiString& Left, AnsiString& Right, Integer& Kind);

}  // namespace qw
