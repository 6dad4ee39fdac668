// The edit control that list and tree views put over an item while its caption is edited.
// Private to src/ui/.
#pragma once

#include <functional>

#include "ui/StdCtrls.h"

namespace qw {

/// A single-line edit that ends with Enter (the text kept), Escape (dropped) or the focus
/// leaving it (kept). A view makes one and shows it again for each edit.
class TItemEditor : public TCustomEdit {
  QW_CLASS(TItemEditor, TCustomEdit)
public:
  explicit TItemEditor(TWinControl* AView);
  /// Shows the editor over R with Text selected, and gives it the focus.
  void Start(const TRect& R, const AnsiString& Text);
  /// Ends the edit once: hides the editor and tells OnDone whether the text is kept.
  void Finish(bool Accept);
  /// Ends the edit for the view itself, which knows: hides the editor without telling OnDone.
  void Close();
  bool Editing() const { return FEditing; }

  std::function<void(bool Accept)> OnDone;

protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DoExit() override;

private:
  TWinControl* FView;
  bool FEditing = false;
};

}  // namespace qw
