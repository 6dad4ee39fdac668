// The go-to-line dialog: asks for a one-based line number.
#pragma once

#include "editor/InputDialogKit.h"

namespace qw {

class TSearchgotoLineNumber : public TInputDialog {
  QW_CLASS(TSearchgotoLineNumber, TInputDialog)
public:
  explicit TSearchgotoLineNumber(TComponent* AOwner);

  TXPLabel* LineNumberLabel = nullptr;
  TXPEdit* LineNumberEdit = nullptr;

protected:
  /// Any entry closes the dialog; what it means is the caller's.
  bool FieldsFilled() override { return true; }
};

/// Shows the dialog with Line + 1 (Line is zero-based). OK answers true: a number n sets Line to
/// n - 1 (0 for n below 1, an empty entry counting as 0), text that is no number leaves Line.
/// Cancel answers false and leaves Line.
bool ShowGotoLineDialog(TComponent* Source, Integer& Line);

}  // namespace qw
