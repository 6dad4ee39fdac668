/*
 * Builds a modal dialog with two labelled edits, which InputDualLine fills, runs and reads back
 * into the caller's strings.
 */
#include "editor/DualLineDialog.h"

#include "controls/Edits.h"
#include "controls/Labels.h"

namespace qw {

QW_CLASS_IMPL(TDualLineForm, "DualLineDialog")

TDualLineForm::TDualLineForm(TComponent* AOwner) : TInputDialog(AOwner) {
  SetName("DualLineForm");
  LeftDelimiterLabel = AddLabel("LeftDelimiterLabel", "", 12);
  LeftDelimiterEdit = AddEdit("LeftDelimiterEdit", 30);
  RightDelimiterLabel = AddLabel("RightDelimiterLabel", "", 60);
  RightDelimiterEdit = AddEdit("RightDelimiterEdit", 78);
  PlaceButtons(112);
}

// The && stops at the first edit that fails, so the right one is not checked until the left one
// passes.
bool TDualLineForm::FieldsFilled() { return Required(LeftDelimiterEdit) && Required(RightDelimiterEdit); }

bool InputDualLine(TComponent* Owner, const AnsiString& Caption, const AnsiString& FirstLabel,
                   const AnsiString& SecondLabel, AnsiString& FirstText, AnsiString& SecondText) {
  auto D = NewDialog<TDualLineForm>(Owner);
  D->SetCaption(Caption);
  D->LeftDelimiterLabel->SetCaption(FirstLabel);
  D->RightDelimiterLabel->SetCaption(SecondLabel);
  D->LeftDelimiterEdit->SetText(FirstText);
  D->RightDelimiterEdit->SetText(SecondText);
  if (D->ShowModal() != mrOk) return false;
  // Reached only on mrOk: after any other way of closing, both of the caller's strings keep what
  // they held.
  FirstText = D->LeftDelimiterEdit->GetText();
  SecondText = D->RightDelimiterEdit->GetText();
  return true;
}

}  // namespace qw
