// The associations dialog.
#include "editor/AssociationsDialog.h"

#include <algorithm>

#include "base/StringList.h"
#include "editor/InputDialogKit.h"
#include "editor/SingleLineDialog.h"
#include "platform/Window.h"
#include "controls/PushButtons.h"
#include "controls/Lists.h"

namespace qw {

QW_CLASS_IMPL(TAssociationsForm, "AssociationsDialog")

TAssociationsForm::TAssociationsForm(TComponent* AOwner) : TServerDialog(AOwner, 0), FExtensions(new TStringList) {
  // dupIgnore works only on a sorted list, so both settings are needed for a repeated extension to
  // be dropped quietly.
  FExtensions->SetSorted(true);
  FExtensions->SetDuplicates(dupIgnore);
  SetName("AssociationsForm");
  SetCaption(" Edit Associations");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(300);
  SetClientHeight(260);
  AssociationsListBox = PlaceControl<TXPListBox>(this, this, "AssociationsListBox", 12, 12, 180, 236);
  AssociationsListBox->OnDblClick = TNotifyEvent(&TAssociationsForm::EditClick, this);
  AssociationsListBox->OnKeyDown = TKeyEvent(&TAssociationsForm::ListKeyDown, this);
  auto Button = [this](const char* Name, const char* Caption, Integer Top) {
    auto* B = PlaceControl<TXPBitBtn>(this, this, Name, 204, Top, 84, 25);
    B->SetCaption(Caption);
    return B;
  };
  AddButton = Button("AddButton", "&Add...", 12);
  AddButton->OnClick = TNotifyEvent(&TAssociationsForm::AddClick, this);
  EditButton = Button("EditButton", "&Edit...", 44);
  EditButton->OnClick = TNotifyEvent(&TAssociationsForm::EditClick, this);
  RemoveButton = Button("RemoveButton", "&Remove", 76);
  RemoveButton->OnClick = TNotifyEvent(&TAssociationsForm::RemoveClick, this);
  OKButton = Button("OKButton", "OK", 191);
  OKButton->SetDefault(true);
  OKButton->SetModalResult(mrOk);
  CancelButton = Button("CancelButton", "Cancel", 223);
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(mrCancel);
}

TAssociationsForm::~TAssociationsForm() = default;

// Copies the whole list into the box, so a row's index there is also its index in FExtensions;
// editing and removing rely on that. An index past the end selects nothing: for an empty list, 0 <
// 0 fails and gives -1.
void TAssociationsForm::ShowList(Integer Index) {
  AssociationsListBox->Items()->Assign(FExtensions.get());
  AssociationsListBox->SetItemIndex(Index < AssociationsListBox->Count() ? Index : -1);
  UpdateControls();
}

// Add stays enabled for an empty list. The key and double-click handlers test these same button
// states.
void TAssociationsForm::UpdateControls() {
  bool Items = AssociationsListBox->Count() > 0;
  AssociationsListBox->SetEnabled(Items);
  EditButton->SetEnabled(Items);
  RemoveButton->SetEnabled(Items);
}

void TAssociationsForm::AddExtension(const AnsiString& Text) {
  FExtensions->Add(Text);
  // Sorting decides where the text lands, so its row is looked up. For a dropped duplicate this
  // selects the entry already there.
  ShowList(FExtensions->IndexOf(Text));
}

void TAssociationsForm::AddClick(TObject*) {
  AnsiString Text;
  if (InputSingleLine(this, "Add Association", "Association", Text)) AddExtension(Text);
}

void TAssociationsForm::EditClick(TObject*) {
  Integer Index = AssociationsListBox->ItemIndex();
  // A double click arrives here without going through the button, hence the test of its state.
  if (Index < 0 || !EditButton->Enabled()) return;
  AnsiString Text = FExtensions->Strings(Index);
  if (!InputSingleLine(this, "Edit Association", "Association", Text)) return;
  // Removed and added again so that the new text takes its sorted place. Changing "b" to "a" in a
  // list of "a" and "b" leaves just "a". Cancelling has returned before this point.
  FExtensions->Delete(Index);
  AddExtension(Text);
}

void TAssociationsForm::RemoveClick(TObject*) {
  Integer Index = AssociationsListBox->ItemIndex();
  if (Index < 0) return;
  FExtensions->Delete(Index);
  // Selects the row that moved up into the gap, or the new last one: removing index 2 of 3 gives
  // min(2, 1) = 1. Removing the only row gives -1, no selection.
  ShowList(std::min(Index, FExtensions->Count() - 1));
}

void TAssociationsForm::ListKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key == VK_RETURN && EditButton->Enabled()) EditClick(nullptr);
  else if (Key == VK_INSERT) AddClick(nullptr);
  else if (Key == VK_DELETE && RemoveButton->Enabled()) RemoveClick(nullptr);
  else return;
  // Zero marks the key as handled. Other keys have returned above and keep their usual effect in
  // the box.
  Key = 0;
}

// Works on the dialog's own copy, so cancelling leaves the caller's list as it was.
bool EditAssociations(TComponent* Owner, TStrings* Extensions) {
  auto D = NewDialog<TAssociationsForm>(Owner);
  D->Extensions()->SetCommaText(Extensions->CommaText());
  // Filling the dialog's list does not touch the box, so it must be shown before the dialog opens.
  D->ShowList(0);
  if (D->ShowModal() != mrOk) return false;
  Extensions->Assign(D->Extensions());
  return true;
}

}  // namespace qw
