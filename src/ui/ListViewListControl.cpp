// The list view as a list control: its items reached by caption and data like the items of a
// list box, and the canvas it paints its items on.
#include "platform/Gdi.h"
#include "ui/ComCtrls.h"

namespace qw {

Integer TCustomListView::GetCount() const { return FItems->Count(); }

void TCustomListView::AddItem(const AnsiString& Item, TObject* AObject) {
  TListItem* I = FItems->Add();
  I->SetCaption(Item);
  I->SetData(AObject);
}

void TCustomListView::ClearSelection() {
  for (TListItem* I : FItems->FItems)
    if (I->FSelected) I->SetSelected(false);
}

void TCustomListView::CopySelection(TCustomListControl* Destination) {
  if (!Destination) return;
  // The count is taken first: a list view copying into itself does not copy the copies.
  const Integer N = FItems->Count();
  for (Integer K = 0; K < N; ++K)
    if (TListItem* I = FItems->Item(K); I->FSelected)
      Destination->AddItem(I->Caption(), static_cast<TObject*>(I->Data()));
}

void TCustomListView::DeleteSelected() {
  for (Integer K = FItems->Count() - 1; K >= 0; --K)
    if (FItems->Item(K)->FSelected) FItems->Delete(K);
}

void TCustomListView::SelectAll() {
  if (!FMultiSelect) return;
  for (TListItem* I : FItems->FItems)
    if (!I->FSelected) I->SetSelected(true);
}

// ---- Painting

TCanvas* TCustomListView::Canvas() const {
  if (!FCanvas) {
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(const_cast<TCustomListView*>(this));
  }
  return FCanvas.get();
}

void TCustomListView::WndProc(TMessage& Message) {
  if (Message.Msg != WM_PAINT) {
    TCustomMultiSelectListControl::WndProc(Message);
    return;
  }
  // The items are painted by Paint, on the canvas, whatever the children.
  FControlState.Include(csCustomPaint);
  TCustomMultiSelectListControl::WndProc(Message);
  FControlState.Exclude(csCustomPaint);
}

void TCustomListView::PaintWindow(HDC DC) {
  Canvas();
  TCanvasPaintScope Scope(FCanvas.get(), DC);
  Paint();
}

void TCustomListView::DestroyWnd() {
  if (FCanvas) FCanvas->FreeHandle();
  TCustomMultiSelectListControl::DestroyWnd();
}

}  // namespace qw
