/*
 * Edits a string's two delimiters and its kind in a modal dialog, copying the caller's values in
 * and, after OK, back out.
 */
#include "editor/StringDialog.h"

#include "controls/Edits.h"
#include "controls/Labels.h"
#include "ui/ExtCtrls.h"

namespace qw {

QW_CLASS_IMPL(TStringForm, "StringDialog")

TStringForm::TStringForm(TComponent* AOwner) : TInputDialog(AOwner) {
  SetName("StringForm");
  SetCaption(" Edit String");
  AddLeftRight("Left Delimiter:", "Right Delimiter:", LeftLabel, LeftEdit, RightLabel, RightEdit);
  // The order of the choices defines Kind, which is the index of the selected one.
  StringTypeRG = AddKindGroup("StringTypeRG", "String type :", {"Single line string", "Multi line string"});
}

bool TStringForm::FieldsFilled() { return Required(LeftEdit) && Required(RightEdit); }

bool EditStringDelimiters(TComponent* Owner, AnsiString& Left, AnsiString& Right, Integer& Kind) {
  auto D = NewDialog<TStringForm>(Owner);
  D->LeftEdit->SetText(Left);
  D->RightEdit->SetText(Right);
  D->StringTypeRG->SetItemIndex(Kind);
  // On cancel none of the three values has been changed.
  if (D->ShowModal() != mrOk) return false;
  Left = D->LeftEdit->GetText();
  Right = D->RightEdit->GetText();
  Kind = D->StringTypeRG->ItemIndex();
  return true;
}

}  // namespace qw
