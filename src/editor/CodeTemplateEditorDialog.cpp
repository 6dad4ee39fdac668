// The code-template editor dialog.
#include "editor/CodeTemplateEditorDialog.h"

#include <algorithm>

#include "base/Files.h"
#include "components/editor/CodeTemplates.h"
#include "components/editor/EasyEdit.h"
#include "components/editor/EditSource.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/SyntaxScheme.h"
#include "editor/DualLineDialog.h"
#include "editor/InputDialogKit.h"
#include "platform/Window.h"
#include "runtime/Dialogs.h"
#include "runtime/Text.h"
#include "runtime/StrUtils.h"
#include "controls/PushButtons.h"
#include "controls/Groups.h"
#include "ui/ComCtrls.h"

namespace qw {

QW_CLASS_IMPL(TCodeTemplateEditorForm, "CodeTemplateEditorDialog")

TCodeTemplateEditorForm::TCodeTemplateEditorForm(TComponent* AOwner, const AnsiString& SchemeFile,
                                                 TEasyCodeTemplates* Templates)
    : TServerDialog(AOwner, 0), FTemplates(Templates) {
  // Controls are built in code, and the event handlers share state through the grid's selection:
  // the selected row number is also the index into FTemplates.
  SetName("CodeTemplateEditorForm");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(560);
  SetClientHeight(424);
  TemplatesGroup = PlaceControl<TXPGroupBox>(this, this, "TemplatesGroup", 8, 8, 544, 204);
  TemplatesGroup->SetCaption("Code Templates");
  TemplateGrid = PlaceControl<TListView>(this, TemplatesGroup, "TemplateGrid", 12, 20, 430, 172);
  TemplateGrid->SetViewStyle(vsReport);
  TemplateGrid->SetRowSelect(true);
  TemplateGrid->SetReadOnly(true);
  TemplateGrid->SetHideSelection(false);
  Integer Width = TemplateGrid->ClientWidth();
  TListColumn* Name = TemplateGrid->Columns()->Add();
  Name->SetCaption("Name");
  Name->SetWidth(Width * 3 / 10 - 1);
  TListColumn* Type = TemplateGrid->Columns()->Add();
  Type->SetCaption("Type");
  Type->SetWidth(Width - 1);
  TemplateGrid->OnSelectItem = TLVSelectItemEvent(&TCodeTemplateEditorForm::GridSelectItem, this);
  TemplateGrid->OnDblClick = TNotifyEvent(&TCodeTemplateEditorForm::EditClick, this);
  TemplateGrid->OnKeyDown = TKeyEvent(&TCodeTemplateEditorForm::GridKeyDown, this);
  auto Button = [this](TWinControl* Parent, const char* Name, const char* Caption, Integer Left, Integer Top) {
    auto* B = PlaceControl<TXPBitBtn>(this, Parent, Name, Left, Top, 84, 25);
    B->SetCaption(Caption);
    return B;
  };
  AddButton = Button(TemplatesGroup, "AddButton", "&Add...", 450, 20);
  AddButton->OnClick = TNotifyEvent(&TCodeTemplateEditorForm::AddClick, this);
  EditButton = Button(TemplatesGroup, "EditButton", "&Edit...", 450, 52);
  EditButton->OnClick = TNotifyEvent(&TCodeTemplateEditorForm::EditClick, this);
  RemoveButton = Button(TemplatesGroup, "RemoveButton", "&Remove", 450, 84);
  RemoveButton->OnClick = TNotifyEvent(&TCodeTemplateEditorForm::RemoveClick, this);

  TemplateParser = new TEasySyntaxParser(this);
  TemplateParser->SetName("TemplateParser");
  // Without the file the parser keeps the scheme it was created with, and the text can still be
  // edited.
  if (FileExists(SchemeFile)) TemplateParser->Scheme()->LoadFromFile(SchemeFile);
  TemplateView = PlaceControl<TEasyEdit>(this, this, "TemplateView", 8, 220, 544, 164);
  TemplateView->SetParser(TemplateParser);
  // Text typed into the view reaches the template through this event, not on each change.
  TemplateView->OnExit = TNotifyEvent(&TCodeTemplateEditorForm::TemplateViewExit, this);

  OKButton = Button(this, "OKButton", "OK", 376, 392);
  OKButton->SetDefault(true);
  OKButton->SetModalResult(mrOk);
  CancelButton = Button(this, "CancelButton", "Cancel", 468, 392);
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(mrCancel);
  // Comes last because it fills the grid and sets the state of the buttons and the view, which
  // must all exist by now.
  ShowTemplates(0);
}

// The row serves as an index into FTemplates, which holds because ShowTemplates adds one row per
// template in list order. Any code that inserts or deletes a template has to call ShowTemplates
// before the row is used again. Without a selection the result is -1, and the callers then do
// nothing or show an empty text.
Integer TCodeTemplateEditorForm::SelectedRow() const {
  TListItem* Item = TemplateGrid->Selected();
  return Item ? Item->Index() : -1;
}

void TCodeTemplateEditorForm::ShowTemplates(Integer Row) {
  TListItems* Items = TemplateGrid->Items();
  Items->BeginUpdate();
  Items->Clear();
  for (Integer I = 0; I < FTemplates->Count(); ++I) {
    TListItem* Item = Items->Add();
    Item->SetCaption(FTemplates->Items(I)->Name);
    Item->SubItems()->Add(FTemplates->Items(I)->Desc);
    Item->SetData(FTemplates->Items(I));
  }
  Items->EndUpdate();
  // RemoveClick passes -1 after deleting the last template left; no row is selected then.
  if (Row >= 0 && Row < Items->Count()) {
    TemplateGrid->SetSelected(Items->Item(Row));
    TemplateGrid->SetItemFocused(Items->Item(Row));
    Items->Item(Row)->MakeVisible(false);
  }
  // Called directly as well as from the select event, because an empty grid selects nothing and
  // the view must still be emptied.
  ShowSelectedText();
  UpdateControls();
}

// The state of EditButton and RemoveButton also guards the double click and the keys, which reach
// the same handlers without a button.
void TCodeTemplateEditorForm::UpdateControls() {
  bool Rows = TemplateGrid->Items()->Count() > 0;
  TemplateGrid->SetEnabled(Rows);
  EditButton->SetEnabled(Rows);
  RemoveButton->SetEnabled(Rows);
  TemplateView->SetEnabled(Rows);
}

void TCodeTemplateEditorForm::ShowSelectedText() {
  Integer Row = SelectedRow();
  AnsiString Text;
  if (Row >= 0) {
    const std::vector<AnsiString>& Code = FTemplates->Items(Row)->Code;
    for (size_t I = 0; I < Code.size(); ++I) {
      // The break goes between lines and not after the last one: a and b become two lines, with no
      // empty third that TemplateViewExit would store.
      if (I) Text += '\n';
      Text += Code[I];
    }
  }
  TemplateView->EditSource()->SetText(Text);
}

void TCodeTemplateEditorForm::GridSelectItem(TObject*, TListItem*, bool Selected) {
  // The event also comes for the row that loses the selection; that one needs no refresh.
  if (Selected) ShowSelectedText();
}

// The text goes to the row selected at the moment of leaving, so this has to run before the
// selection moves on.
void TCodeTemplateEditorForm::TemplateViewExit(TObject*) {
  Integer Row = SelectedRow();
  if (Row < 0) return;
  TEasyEditSource* Source = TemplateView->EditSource();
  std::vector<AnsiString> Code;
  // An empty view still counts as one line of length 0. It is stored as no lines at all, the form
  // AddClick gives a new template.
  if (!(Source->LineCount() == 1 && Source->LineLength(0) == 0))
    for (Integer I = 0; I < Source->LineCount(); ++I) Code.push_back(Source->LineText(I));
  FTemplates->Items(Row)->Code = std::move(Code);
}

// Except is the row being edited, which may keep its own name; AddClick passes -1 to exempt none.
// The search ends at the first match. After a deletion the rows behind it move up by one, so
// callers must work out their index again afterwards.
bool TCodeTemplateEditorForm::MakeRoom(const AnsiString& Name, Integer Except) {
  for (Integer I = 0; I < FTemplates->Count(); ++I) {
    if (I == Except || !StringsEqual(FTemplates->Items(I)->Name, Name)) continue;
    if (!ConfirmNoYes("Code template " + Name + " already exists, do you wish to overwrite it?")) return false;
    FTemplates->Delete(I);
    return true;
  }
  return true;
}

void TCodeTemplateEditorForm::AddClick(TObject*) {
  AnsiString Name, Desc;
  if (!InputDualLine(this, "New Code Template", "Name :", "Description :", Name, Desc)) return;
  // Has to come before the search for the place, since it may delete a template and shift the
  // rows.
  if (!MakeRoom(Name, -1)) return;
  // The new template goes behind the names that sort before or equal to it: B between A and C gets
  // At 1. This relies on the list being in that order.
  Integer At = 0;
  while (At < FTemplates->Count() && CompareTextNatural(FTemplates->Items(At)->Name, Name, false) <= 0) ++At;
  FTemplates->Insert(At, Name, Desc, {});
  ShowTemplates(At);
  SetActiveControl(TemplateView);
}

void TCodeTemplateEditorForm::EditClick(TObject*) {
  Integer Row = SelectedRow();
  if (Row < 0 || !EditButton->Enabled()) return;
  TEasyCodeTemplate* T = FTemplates->Items(Row);
  AnsiString Name = T->Name, Desc = T->Desc;
  if (!InputDualLine(this, "Edit Code Template", "Name :", "Description :", Name, Desc)) return;
  // T is held by pointer because Row may no longer be right after MakeRoom: overwriting row 1
  // while row 3 is edited leaves T at 2.
  if (!StringsEqual(Name, T->Name) && !MakeRoom(Name, Row)) return;
  T->Name = Name;
  T->Desc = Desc;
  Integer I = 0;
  while (FTemplates->Items(I) != T) ++I;  // an overwritten template before it moved it up
  ShowTemplates(I);
}

void TCodeTemplateEditorForm::RemoveClick(TObject*) {
  Integer Row = SelectedRow();
  if (Row < 0) return;
  FTemplates->Delete(Row);
  // The same row number now means the next template. Removing row 2 of three gives min(2, 1) = 1,
  // the new last row; removing the only one gives -1.
  ShowTemplates(std::min(Row, FTemplates->Count() - 1));
}

void TCodeTemplateEditorForm::GridKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key == VK_RETURN && EditButton->Enabled()) EditClick(nullptr);
  else if (Key == VK_INSERT) AddClick(nullptr);
  else if (Key == VK_DELETE && RemoveButton->Enabled()) RemoveClick(nullptr);
  else return;
  // Clearing the key keeps the grid from handling it too; keys not used here left above with their
  // value intact.
  Key = 0;
}

bool EditCodeTemplates(TComponent* Owner, const AnsiString& SchemeFile, const AnsiString& LanguageName,
                       TEasyCodeTemplates* Templates) {
  auto D = NewDialog<TCodeTemplateEditorForm>(Owner, SchemeFile, Templates);
  D->SetCaption(LanguageName + " Code Templates Editor");
  // A result of false does not take back the edits: they are in Templates already.
  return D->ShowModal() == mrOk;
}

}  // namespace qw
