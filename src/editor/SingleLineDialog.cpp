/*
 * Asks for one line of text in a small modal dialog whose caption and label the caller supplies.
 */
#include "editor/SingleLineDialog.h"

#include "controls/Edits.h"
#include "controls/Labels.h"

namespace qw {

QW_CLASS_IMPL(TSingleLineForm, "SingleLineDialog")

TSingleLineForm::TSingleLineForm(TComponent* AOwner) : TInputDialog(AOwner) {
  SetName("SingleLineForm");
  DelimiterLabel = AddLabel("DelimiterLabel", "", 12);
  DelimiterEdit = AddEdit("DelimiterEdit", 30);
  PlaceButtons(64);
}

// The text is required, so an empty field does not count as filled.
bool TSingleLineForm::FieldsFilled() { return Required(DelimiterEdit); }

bool InputSingleLine(TComponent* Owner, const AnsiString& Caption, const AnsiString& Label, AnsiString& Text) {
  auto D = NewDialog<TSingleLineForm>(Owner);
  D->SetCaption(Caption);
  D->DelimiterLabel->SetCaption(Label);
  D->DelimiterEdit->SetText(Text);
  // Leaving here keeps the caller's Text untouched after a cancel.
  if (D->ShowModal() != mrOk) return false;
  Text = D->DelimiterEdit->GetText();
  return true;
}

}  // namespace qw
