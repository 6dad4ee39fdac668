/*
 * Lets the user pick one of several candidate symbols in a modal list and answers its index.
 * SelectSymbol creates the dialog, runs it through Execute and frees it again. Execute fills the
 * list with one row per candidate, so that a row number is also a candidate number. UpdateOkButton
 * ties the OK button to the selection and runs after the list is filled and on each click.
 */
#include "editor/SelectSymbol.h"

#include "base/InterfaceList.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "editor/CrossInfoInterfaces.h"
#include "ui/StdCtrls.h"

namespace qw {

using namespace crossinfo;

QW_CLASS_IMPL(TfrmSelectSymbol, "Form_SelectSymbol")

TfrmSelectSymbol::TfrmSelectSymbol(TComponent* AOwner) : TServerDialog(AOwner, 0) {
  SetName("frmSelectSymbol");
  SetCaption("Select Symbol");
  SetBounds(Left(), Top(), 401, 283);
  Constraints()->SetMinWidth(300);
  Constraints()->SetMinHeight(250);
  Font()->SetName("MS Sans Serif");
  Font()->SetSize(8);
  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetParent(this);
  Label1->SetCaption("Symbol list :");
  Label1->SetBounds(8, 8, Label1->Width(), Label1->Height());
  lbSymbols = new TListBox(this);
  lbSymbols->SetName("lbSymbols");
  lbSymbols->SetParent(this);
  lbSymbols->SetBounds(8, 24, 377, 185);
  // Tied to all four edges, the list takes up the change when the window is resized, while the
  // buttons keep to the bottom right corner.
  lbSymbols->SetAnchors({akLeft, akTop, akRight, akBottom});
  lbSymbols->OnClick = TNotifyEvent(&TfrmSelectSymbol::lbSymbolsClick, this);
  lbSymbols->OnDblClick = TNotifyEvent(&TfrmSelectSymbol::lbSymbolsDblClick, this);
  btnOk = new TButton(this);
  btnOk->SetName("btnOk");
  btnOk->SetParent(this);
  btnOk->SetCaption("OK");
  btnOk->SetBounds(232, 216, 75, 25);
  btnOk->SetAnchors({akRight, akBottom});
  btnOk->SetDefault(true);
  btnOk->SetModalResult(mrOk);
  Button2 = new TButton(this);
  Button2->SetName("Button2");
  Button2->SetParent(this);
  Button2->SetCaption("Cancel");
  Button2->SetBounds(312, 216, 75, 25);
  Button2->SetAnchors({akRight, akBottom});
  Button2->SetCancel(true);
  Button2->SetModalResult(mrCancel);
}

// ItemIndex is -1 while no row is selected.
void TfrmSelectSymbol::UpdateOkButton() { btnOk->SetEnabled(lbSymbols->ItemIndex() >= 0); }

void TfrmSelectSymbol::lbSymbolsClick(TObject*) { UpdateOkButton(); }

// A double click counts as OK only with a row selected; in an empty list the button stays disabled
// and the dialog stays open.
void TfrmSelectSymbol::lbSymbolsDblClick(TObject*) {
  UpdateOkButton();
  if (btnOk->Enabled()) SetModalResult(mrOk);
}

Integer TfrmSelectSymbol::Execute(TCodeHints*, IInterfaceList* Candidates) {
  lbSymbols->Items()->Clear();
  for (Integer I = 0; I < Candidates->GetCount(); ++I) {
    ComPtr<ISymbolRefInfo> Ref;
    Supports(Candidates->Get(I).Get(), Ref);
    ComPtr<ISymbolInfo> S = Ref ? Ref->GetSymbol() : ComPtr<ISymbolInfo>();
    // A candidate without symbol information still gets a row, an empty one. Skipping it would
    // shift the later rows, and the index answered would name the wrong candidate.
    lbSymbols->Items()->Add(S ? WideToUtf8(S->GetDescription()) : AnsiString());
  }
  if (lbSymbols->Items()->Count() > 0) lbSymbols->SetItemIndex(0);
  UpdateOkButton();
  // With three candidates and the last one picked the answer is 2; closing the dialog any other
  // way than OK gives -1.
  return ShowModal() == mrOk ? lbSymbols->ItemIndex() : -1;
}

Integer SelectSymbol(TCodeHints* CodeHints, IInterfaceList* Candidates) {
  auto* D = new TfrmSelectSymbol(Application);
  // Frees the dialog on every way out, also when Execute throws; the result has been computed by
  // then.
  struct TFree {
    TfrmSelectSymbol* D;
    ~TFree() { Free(D); }
  } Guard{D};
  D->AfterConstruction();
  return D->Execute(CodeHints, Candidates);
}

}  // namespace qw
