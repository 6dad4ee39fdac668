/*
 * Builds the frame the small input dialogs share. The constructor makes the panel, OK and Cancel,
 * giving the buttons a size but no place. A derived dialog then adds its labels and edits to the
 * panel and lets PlaceButtons, called directly or through AddKindGroup, position the buttons and
 * size the client area. OK sets mrOk only after FieldsFilled agrees, while Cancel carries its
 * modal result itself.
 */
#include "editor/InputDialogKit.h"

#include "base/StringList.h"
#include "base/Strings.h"
#include "controls/PushButtons.h"
#include "controls/Edits.h"
#include "controls/Labels.h"
#include "ui/ExtCtrls.h"

namespace qw {

QW_CLASS_IMPL(TInputDialog, "InputDialogKit")

namespace {
constexpr Integer cMargin = 12, cFieldWidth = 260, cButtonWidth = 75, cButtonHeight = 25;
}  // namespace

TInputDialog::TInputDialog(TComponent* AOwner) : TServerDialog(AOwner, 0) {
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  Panel = PlaceControl<TPanel>(this, this, "Panel", 0, 0, 0, 0);
  Panel->SetAlign(alClient);
  Panel->SetCaption("");
  OKButton = PlaceControl<TXPBitBtn>(this, Panel, "OKButton", 0, 0, cButtonWidth, cButtonHeight);
  OKButton->SetCaption("OK");
  OKButton->SetDefault(true);
  OKButton->OnClick = TNotifyEvent(&TInputDialog::OKButtonClick, this);
  CancelButton = PlaceControl<TXPBitBtn>(this, Panel, "CancelButton", 0, 0, cButtonWidth, cButtonHeight);
  CancelButton->SetCaption("Cancel");
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(mrCancel);
}

void TInputDialog::DoShow() {
  // The buttons were made before the fields that the dialogs add.
  for (TWinControl* B : {OKButton, CancelButton}) B->SetTabOrder(TTabOrder(Panel->ControlCount()));
  TServerDialog::DoShow();
}

void TInputDialog::OKButtonClick(TObject*) {
  if (FieldsFilled()) SetModalResult(mrOk);
}

// Works as a building block for FieldsFilled: calls joined with && stop at the first blank field,
// so the focus stays there and is not moved on to a later one.
bool TInputDialog::Required(TXPEdit* Edit) {
  if (!Trim(Edit->GetText()).empty()) return true;
  SetActiveControl(Edit);
  return false;
}

TXPLabel* TInputDialog::AddLabel(const char* Name, const AnsiString& Caption, Integer Top) {
  auto* L = PlaceControl<TXPLabel>(this, Panel, Name, cMargin, Top, cFieldWidth, 16);
  L->SetCaption(Caption);
  return L;
}

TXPEdit* TInputDialog::AddEdit(const char* Name, Integer Top) {
  auto* E = PlaceControl<TXPEdit>(this, Panel, Name, cMargin, Top, cFieldWidth, 21);
  E->SetText("");  // naming it gave it its name as text
  return E;
}

void TInputDialog::AddLeftRight(const AnsiString& LeftCaption, const AnsiString& RightCaption, TXPLabel*& LeftLabel,
                                TXPEdit*& LeftEdit, TXPLabel*& RightLabel, TXPEdit*& RightEdit) {
  LeftLabel = AddLabel("LeftLabel", LeftCaption, 12);
  LeftEdit = AddEdit("LeftEdit", 30);
  RightLabel = AddLabel("RightLabel", RightCaption, 60);
  RightEdit = AddEdit("RightEdit", 78);
}

TRadioGroup* TInputDialog::AddKindGroup(const char* Name, const AnsiString& Caption,
                                        std::initializer_list<const char*> Items) {
  // 24 for the frame and caption plus 20 a line: two items give 64, which puts the buttons at 108
  // + 64 + 12 = 184.
  Integer Height = 24 + 20 * Integer(Items.size());
  auto* Group = PlaceControl<TRadioGroup>(this, Panel, Name, cMargin, 108, cFieldWidth, Height);
  Group->SetCaption(Caption);
  for (const char* Item : Items) Group->Items()->Add(Item);
  PlaceButtons(108 + Height + cMargin);
  return Group;
}

void TInputDialog::PlaceButtons(Integer Top) {
  Integer Width = cMargin * 2 + cFieldWidth;
  // Laid out from the right margin: Width is 284, so OK starts at 114 and ends at 189, and Cancel
  // runs from 197 to 272, flush with the fields' right edge.
  OKButton->SetBounds(Width - cMargin - 2 * cButtonWidth - 8, Top, cButtonWidth, cButtonHeight);
  CancelButton->SetBounds(Width - cMargin - cButtonWidth, Top, cButtonWidth, cButtonHeight);
  SetClientWidth(Width);
  SetClientHeight(Top + cButtonHeight + cMargin);
}

}  // namespace qw
