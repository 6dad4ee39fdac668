#include "module/NewProjectTypeDialog.h"

#include <memory>

#include "editor/InputDialogKit.h"
#include "controls/PushButtons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"

namespace qw {

QW_CLASS_IMPL(TfrmAppSelect, "NewProjectTypeDialog")

namespace {

struct TProjectType {
  const char* Caption;
  Integer Row;  // of the new-document table
  TColor Color;
  bool Runs = true;  // false: the kind is edited here, but its language has no engine on this system
};
// Data modules and include files are not offered here.
constexpr TProjectType cProjectTypes[] = {
    {"QuillPascal Script Unit", 3, TColor(0xB05010)},
    {"QuillPascal Form", 4, TColor(0xD08030)},
    {"Enable Unit", 1, TColor(0x207020)},
    {"TCL/TK Unit", 2, TColor(0x2060A0)},
    {"VB Script Unit", 6, TColor(0x802080), false},
    {"VB Script Form", 7, TColor(0xA050A0), false},
    {"Java Script Unit", 9, TColor(0x108080)},
    {"Java Script Form", 10, TColor(0x40A0A0)},
};
constexpr Integer cDefaultRow = 3;
// Beside a kind whose scripts open and save but do not run here (no VBScript engine).
constexpr const char* cCannotRun = "(cannot run here)";

/// A 32 by 32 icon: a page with a band of the kind's colour.
void AddIcon(TCustomImageList* Images, TColor Color) {
  TBitmap B;
  B.SetSize(32, 32);
  TCanvas* C = B.Canvas();
  C->Brush()->SetColor(TColor(0xFF00FF));
  C->FillRect(TRect(0, 0, 32, 32));
  C->Brush()->SetColor(clWhite);
  C->Pen()->SetColor(clGray);
  C->Rectangle(6, 2, 26, 30);
  C->Brush()->SetColor(Color);
  C->FillRect(TRect(9, 6, 23, 14));
  Images->AddMasked(&B, TColor(0xFF00FF));
}

}  // namespace

TfrmAppSelect::TfrmAppSelect(TComponent* AOwner) : TServerDialog(AOwner, 0) {
  SetCaption("Select New Project Type");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(420);
  SetClientHeight(260);
  ImageList = new TCustomImageList(this, 32, 32);
  Panel1 = PlaceControl<TPanel>(this, this, "Panel1", 0, 0, 420, 41);
  Panel1->SetAlign(alBottom);
  Panel1->SetCaption("");
  btnOK = PlaceControl<TXPBitBtn>(this, Panel1, "btnOK", 252, 8, 75, 25);
  btnOK->SetCaption("OK");
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnCancel = PlaceControl<TXPBitBtn>(this, Panel1, "btnCancel", 336, 8, 75, 25);
  btnCancel->SetCaption("Cancel");
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  ListView = PlaceControl<TListView>(this, this, "ListView", 0, 0, 420, 219);
  ListView->SetAlign(alClient);
  ListView->SetViewStyle(vsIcon);
  ListView->SetLargeImages(ImageList);
  ListView->SetHideSelection(false);
  ListView->OnDblClick = TNotifyEvent(&TfrmAppSelect::ListViewDblClick, this);
  Integer Image = 0;
  for (const TProjectType& T : cProjectTypes) {
    AddIcon(ImageList, T.Color);
    TListItem* Item = ListView->Items()->Add();
    Item->SetCaption(T.Runs ? AnsiString(T.Caption) : AnsiString(T.Caption) + " " + cCannotRun);
    Item->SetImageIndex(Image++);
  }
  ListView->SetItemIndex(0);
  // The keyboard starts in the list: the arrows choose a kind, Return takes it.
  SetActiveControl(ListView);
}

Integer TfrmAppSelect::GetSelectedKind() {
  Integer Index = ListView->ItemIndex();
  return Index >= 1 && Index < Integer(std::size(cProjectTypes)) ? cProjectTypes[Index].Row : cDefaultRow;
}

Integer TfrmAppSelect::Execute() {
  if (ShowModal() != mrOk || !ListView->Selected()) return 0;
  return GetSelectedKind();
}

void TfrmAppSelect::ListViewDblClick(TObject*) { SetModalResult(mrOk); }

Integer AskNewProjectType() {
  auto D = NewDialog<TfrmAppSelect>(Application);
  return D->Execute();
}

}  // namespace qw
