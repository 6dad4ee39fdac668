// The library's edit and button edit as the tree-list grid's cell editors.
#include "controls/GridEdits.h"

#include "base/Published.h"
#include "platform/Gdi.h"
#include "ui/Graphics.h"

namespace qw {

// Gives the in-place editors their borderless starting state and draws a cell's text straight onto
// a canvas. The drawing is a plain function outside the template, so each kind of editor shares it
// through DrawViewData and only passes in its own font.
QW_CLASS_IMPL(TCustomXPDXEdit, "xpdxEdit")
QW_CLASS_IMPL(TXPDXEdit, "xpdxEdit")
QW_CLASS_IMPL(TdxInplaceTreeListTextEditW, "xpdxEdit")
QW_CLASS_IMPL(TXPDXCustomButtonEdit, "xpdxEdit")
QW_CLASS_IMPL(TXPDXButtonEdit, "xpdxEdit")

bool DrawXPDXViewData(const TdxViewData& Data, TFont* Font) {
  // Without a canvas nothing is drawn, and false tells the caller so.
  if (!Data.Canvas) return false;
  TCanvas* C = Data.Canvas;
  TRect R = Data.Rect;
  R.Inflate(-2, -2);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Data.Color);
  // Fills the whole cell, not the shrunken R, so the 2-pixel margin gets the cell colour too.
  C->FillRect(Data.Rect);
  C->Font()->Assign(Font);
  C->Font()->SetColor(Data.TextColor);
  HDC DC = C->Handle();
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, COLORREF(ColorToRGB(Data.TextColor)));
  const UINT Align = Data.Alignment == taRightJustify ? DT_RIGHT : Data.Alignment == taCenter ? DT_CENTER : DT_LEFT;
  // DT_NOPREFIX keeps an ampersand in the data as an ordinary character.
  DrawTextW(DC, Data.Text.data(), Integer(Data.Text.size()), &R,
            Align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  return true;
}

TCustomXPDXEdit::TCustomXPDXEdit(TComponent* AOwner) : TXPDXEditorOf<TCustomXPEdit>(AOwner) {
  SetBorderStyle(bsNone);
  SetBounds(Left(), Top(), 121, 21);
  SetParentColor(false);
  SetCursor(crDefault);
  SetTabStop(true);
  SetParentFont(true);
  SetTransparent(false);
  ClearUndo();
}

TXPDXCustomButtonEdit::TXPDXCustomButtonEdit(TComponent* AOwner) : TXPDXEditorOf<TXPCustomButtonEdit>(AOwner) {
  SetBorderStyle(bsNone);
  SetParentFont(true);
  SetWidth(145);
}

TBitmap* TXPDXCustomButtonEdit::GetGlyph(TXPEditButton*) { return GetEllipsisGlyph(); }

// The shift state must be exactly Ctrl, so Ctrl+Shift+Enter is not claimed.
bool TXPDXCustomButtonEdit::WantsKey(Word Key, TShiftState Shift) {
  return Key == VK_RETURN && Shift == TShiftState{ssCtrl};
}

}  // namespace qw
