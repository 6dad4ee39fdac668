#include "editor/StringDialog.h"

#include "base/StringList.h"
#include "rtl/xp/XPEdits.h"
#include "rtl/xp/XPLabels.h"
#include "ui/ExtCtrls.h"

namespace qw {

QW_CLASS_IMPL(TStringForm, "StringDialog")

TStringForm::TStringForm(TComponent* AOwner) : TInputDialog(AOwner) {
  SetName("StringForm");
  SetCaption(" Edit String");
  LeftLabel = AddLabel("LeftLabel", "Left Delimiter:", 12);
  LeftEdit = AddEdit("LeftEdit", 30);
  RightLabel = AddLabel("RightLabel", "Right Delimiter:", 60);
  RightEdit = AddEdit("RightEdit", 78);
  StringTypeRG = new TRadioGroup(this);
  StringTypeRG->SetName("StringTypeRG");
  StringTypeRG->SetParent(Panel);
  StringTypeRG->SetBounds(12, 108, 260, 64);
  StringTypeRG->SetCaption("String type :");
  for (const char* Item : {"Single line string", "Multi line string"}) StringTypeRG->Items()->Add(Item);
  PlaceButtons(184);
}

bool TStringForm::FieldsFilled() { return Required(LeftEdit) && Required(RightEdit); }

bool EditStringDelimiters(TComponent* Owner, AnsiString& Left, AnsiString& Right, Integer& Kind) {
  auto D = NewDialog<TStringForm>(Owner);
  D->LeftEdit->SetText(Left);
  D->RightEdit->SetText(Right);
  D->StringTypeRG->SetItemIndex(Kind);
  if (D->ShowModal() != mrOk) return false;
  Left = D->LeftEdit->GetText();
  Right = D->RightEdit->GetText();
  Kind = D->StringTypeRG->ItemIndex();
  return true;
}

}  // namespace qw
