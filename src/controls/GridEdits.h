// The library's edits as the tree-list grid's cell editors: the Unicode edit and the edit with a
// button, each the library's own control (caret, selection, word moves, one-step undo, shared
// context menu, transparency with hot underline) speaking the grid's editing protocol.
#pragma once

#include "components/grid/InplaceEdit.h"
#include "controls/ButtonEdits.h"

namespace qw {

/// The grid's editing protocol on one of the library's edits. The editor counts as modified
/// when its text differs from the text the grid loaded, or when it was marked so; each change of
/// the text raises the edit's own OnChange and the grid's change event.
template <class TEditBase>
class TXPDXEditorOf : public TEditBase, public TdxInplaceEdit {
public:
  explicit TXPDXEditorOf(TComponent* AOwner) : TEditBase(AOwner) {}

  TWinControl* Control() override { return this; }
  WideString GetEditingText() override { return this->UnicodeText(); }
  void SetEditingText(const WideString& Value) override { this->SetUnicodeText(Value); }
  bool GetModified() override { return FMarkedModified || this->IsValueModified(); }
  void SetModified(bool Value) override {
    FMarkedModified = Value;
    if (!Value) this->ResetValueModified();
  }
  void SetEditReadOnly(bool Value) override { this->SetReadOnly(Value); }
  void SelectAllText() override { this->SelectAll(); }
  void SetTextOptions(TEditCharCase ACharCase, Integer AMaxLength, bool AOEMConvert) override {
    this->SetCharCase(ACharCase);
    this->SetMaxLength(AMaxLength);
    this->SetOEMConvert(AOEMConvert);
    if (this->HandleAllocated()) this->ClearUndo();
  }
  bool DrawViewData(const TdxViewData& Data) override;

protected:
  void Change() override {
    const bool Quiet = this->FChangeLock > 0 || this->ComponentState().Contains(csLoading);
    TEditBase::Change();
    if (!Quiet) Changed();
  }

private:
  bool FMarkedModified = false;
};

/// Draws a cell's text as the Unicode editors show it: inside the cell less 2 pixels, in the
/// cell's colours and alignment, cut with an ellipsis.
bool DrawXPDXViewData(const TdxViewData& Data, TFont* Font);

template <class TEditBase>
bool TXPDXEditorOf<TEditBase>::DrawViewData(const TdxViewData& Data) {
  return DrawXPDXViewData(Data, this->Font());
}

/// The Unicode in-place edit: no frame, 121 x 21, a tab stop.
class TCustomXPDXEdit : public TXPDXEditorOf<TCustomXPEdit> {
  QW_CLASS(TCustomXPDXEdit, TCustomXPEdit)
public:
  explicit TCustomXPDXEdit(TComponent* AOwner);
  bool WantsKey(Word, TShiftState) override { return false; }
};

class TXPDXEdit : public TCustomXPDXEdit {
  QW_CLASS(TXPDXEdit, TCustomXPDXEdit)
public:
  explicit TXPDXEdit(TComponent* AOwner) : TCustomXPDXEdit(AOwner) {}
};

/// The text editor of a tree list's text columns with Unicode support on.
class TdxInplaceTreeListTextEditW : public TXPDXEdit {
  QW_CLASS(TdxInplaceTreeListTextEditW, TXPDXEdit)
public:
  explicit TdxInplaceTreeListTextEditW(TComponent* AOwner) : TXPDXEdit(AOwner) {}
};

/// The edit's button; the edit paints it.
using TXPDXEditButton = TXPEditButton;

/// The Unicode in-place edit with an ellipsis button at its right edge; a click on it, or
/// Ctrl+Enter, fires OnButtonClick (else ButtonClick, which tells the grid).
class TXPDXCustomButtonEdit : public TXPDXEditorOf<TXPCustomButtonEdit> {
  QW_CLASS(TXPDXCustomButtonEdit, TXPCustomButtonEdit)
public:
  explicit TXPDXCustomButtonEdit(TComponent* AOwner);
  TBitmap* GetGlyph(TXPEditButton* AButton) override;
  void ButtonClick() override { ButtonClicked(); }
  /// Ctrl+Enter stays with the edit: it clicks the button.
  bool WantsKey(Word Key, TShiftState Shift) override;
};

class TXPDXButtonEdit : public TXPDXCustomButtonEdit {
  QW_CLASS(TXPDXButtonEdit, TXPDXCustomButtonEdit)
public:
  explicit TXPDXButtonEdit(TComponent* AOwner) : TXPDXCustomButtonEdit(AOwner) {}
};

}  // namespace qw
