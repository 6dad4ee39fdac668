/*
 * Runs one caption edit at a time: Start shows the box, and Enter, Escape or loss of focus leads
 * to Finish, which hides it through Close and then calls OnDone. FEditing makes sure an edit ends
 * once.
 */
#include "ui/ItemEditor.h"

namespace qw {

QW_CLASS_IMPL(TItemEditor, "ComCtrls")

TItemEditor::TItemEditor(TWinControl* AView) : TCustomEdit(AView), FView(AView) {
  SetVisible(false);
  SetParent(AView);
}

void TItemEditor::Start(const TRect& R, const AnsiString& Text) {
  SetBounds(R.Left, R.Top, std::max(R.Width(), 40), R.Height());
  SetText(Text);
  FEditing = true;
  SetVisible(true);
  BringToFront();
  SelectAll();
  if (FView->CanFocus()) SetFocus();
}

void TItemEditor::Finish(bool Accept) {
  if (!FEditing) return;
  Close();
  if (OnDone) OnDone(Accept);
}

void TItemEditor::Close() {
  if (!FEditing) return;
  // Cleared before hiding, since losing the focus can run DoExit, whose Finish must then return at
  // once.
  FEditing = false;
  const bool HadFocus = Focused();
  SetVisible(false);
  if (HadFocus && FView->CanFocus()) FView->SetFocus();
}

void TItemEditor::WndProc(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // Enter and Escape end the edit instead of reaching the form's buttons.
    Message.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
    return;
  }
  TCustomEdit::WndProc(Message);
}

void TItemEditor::KeyDown(Word& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  if (Key == VK_RETURN || Key == VK_ESCAPE) {
    // Taken before Key is zeroed, which marks the key as handled.
    const bool Accept = Key == VK_RETURN;
    Key = 0;
    Finish(Accept);
  }
}

void TItemEditor::DoExit() {
  TCustomEdit::DoExit();
  Finish(true);
}

}  // namespace qw
