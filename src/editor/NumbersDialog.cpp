/*
 * Edits the affix texts of a number and the choice between a prefix, a suffix or both.
 * EditNumberAffixes fills the edits, shows the form modally and copies texts and kind back only on
 * mrOk. The checked radio button is the form's one record of the kind: the labels, the right
 * edit's visibility and the required fields are worked out from it.
 */
#include "editor/NumbersDialog.h"

#include <tuple>

#include "controls/PushButtons.h"
#include "controls/Edits.h"
#include "controls/Labels.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_CLASS_IMPL(TNumbersForm, "NumbersDialog")

TNumbersForm::TNumbersForm(TComponent* AOwner, bool PrefixAndSuffixAllowed, Integer Kind) : TInputDialog(AOwner) {
  SetName("NumbersForm");
  SetCaption("Edit Number");
  SetPosition(poOwnerFormCenter);
  AddLeftRight("", "", LeftLabel, LeftEdit, RightLabel, RightEdit);
  TypeGroup = new TGroupBox(this);
  TypeGroup->SetName("TypeGroup");
  TypeGroup->SetParent(Panel);
  TypeGroup->SetBounds(12, 108, 260, 84);
  TypeGroup->SetCaption("Special Number Type");
  Integer Top = 18;
  for (auto [Radio, Name, Caption] :
       {std::tuple{&PrefixRadio, "PrefixRadio", "Prefix"}, std::tuple{&SuffixRadio, "SuffixRadio", "Suffix"},
        std::tuple{&PrefixAndSuffixRadio, "PrefixAndSuffixRadio", "Prefix and Suffix"}}) {
    *Radio = new TXPRadioButton(this);
    (*Radio)->SetName(Name);
    (*Radio)->SetParent(TypeGroup);
    (*Radio)->SetBounds(12, Top, 200, 18);
    (*Radio)->SetCaption(Caption);
    (*Radio)->OnClick = TNotifyEvent(&TNumbersForm::UpdateControls, this);
    Top += 20;
  }
  (Kind == 0 ? PrefixRadio : Kind == 1 ? SuffixRadio : PrefixAndSuffixRadio)->SetChecked(true);
  // With an incoming kind 2 the button checked above would otherwise be disabled.
  PrefixAndSuffixRadio->SetEnabled(Kind == 2 || PrefixAndSuffixAllowed);
  PlaceButtons(204);
}

Integer TNumbersForm::Kind() const { return PrefixRadio->Checked() ? 0 : SuffixRadio->Checked() ? 1 : 2; }

void TNumbersForm::UpdateControls(TObject*) {
  LeftLabel->SetCaption(SuffixRadio->Checked() ? "Suffix :" : "Prefix :");
  bool Both = PrefixAndSuffixRadio->Checked();
  RightLabel->SetCaption(Both ? "Suffix :" : "");
  RightEdit->SetVisible(Both);
}

void TNumbersForm::DoShow() {
  // Brings the labels and the right edit in line with the initial kind before the user sees them.
  UpdateControls();
  TInputDialog::DoShow();
}

bool TNumbersForm::FieldsFilled() {
  return Required(LeftEdit) && (!PrefixAndSuffixRadio->Checked() || Required(RightEdit));
}

bool EditNumberAffixes(TComponent* Owner, bool PrefixAndSuffixAllowed, AnsiString& Left, AnsiString& Right,
                       Integer& Kind) {
  auto D = NewDialog<TNumbersForm>(Owner, PrefixAndSuffixAllowed, Kind);
  D->LeftEdit->SetText(Left);
  D->RightEdit->SetText(Right);
  if (D->ShowModal() != mrOk) return false;
  // For kind 1 the suffix comes back in Left, because the left edit serves either single affix.
  // Right is copied even while its edit is hidden, so callers must go by Kind.
  Left = D->LeftEdit->GetText();
  Right = D->RightEdit->GetText();
  Kind = D->Kind();
  return true;
}

}  // namespace qw
