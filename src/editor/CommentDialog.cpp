/*
 * Edits a comment's delimiters and kind in a modal dialog: EditCommentDelimiters loads the
 * controls from the caller's variables, DoShow enables the right delimiter to suit the loaded
 * kind, and the variables are written back after OK alone.
 */
#include "editor/CommentDialog.h"

#include "controls/Edits.h"
#include "controls/Labels.h"
#include "ui/ExtCtrls.h"

namespace qw {

QW_CLASS_IMPL(TCommentForm, "CommentDialog")

TCommentForm::TCommentForm(TComponent* AOwner) : TInputDialog(AOwner) {
  SetName("CommentForm");
  SetCaption(" Edit Comment");
  AddLeftRight("Left Delimiter", "Right Delimiter", LeftLabel, LeftEdit, RightLabel, RightEdit);
  CommentTypeRG = AddKindGroup("CommentTypeRG", "Comment type ",
                               {"Single line comment", "Multi line comment", "Full line comment"});
  CommentTypeRG->OnClick = TNotifyEvent(&TCommentForm::UpdateControls, this);
}

void TCommentForm::UpdateControls(TObject*) {
  bool Multi = CommentTypeRG->ItemIndex() == 1;
  RightEdit->SetEnabled(Multi);
  RightLabel->SetEnabled(Multi);
}

void TCommentForm::DoShow() {
  UpdateControls();
  TInputDialog::DoShow();
}

bool TCommentForm::FieldsFilled() {
  // For kinds 0 and 2 the first test already holds, so Required is not asked about the disabled
  // right edit and it may stay empty.
  return Required(LeftEdit) && (CommentTypeRG->ItemIndex() != 1 || Required(RightEdit));
}

bool EditCommentDelimiters(TComponent* Owner, AnsiString& Left, AnsiString& Right, Integer& Kind) {
  auto D = NewDialog<TCommentForm>(Owner);
  D->LeftEdit->SetText(Left);
  D->RightEdit->SetText(Right);
  D->CommentTypeRG->SetItemIndex(Kind);
  if (D->ShowModal() != mrOk) return false;
  Left = D->LeftEdit->GetText();
  Right = D->RightEdit->GetText();
  Kind = D->CommentTypeRG->ItemIndex();
  return true;
}

}  // namespace qw
