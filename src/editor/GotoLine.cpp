/*
 * Asks for a line number in a modal dialog and converts between the caller's zero-based line and
 * the one-based number shown; moving the caret is left to the caller.
 */
#include "editor/GotoLine.h"

#include "base/Strings.h"
#include "runtime/Numbers.h"
#include "controls/Edits.h"
#include "controls/Labels.h"

namespace qw {

QW_CLASS_IMPL(TSearchgotoLineNumber, "GotoLine")

TSearchgotoLineNumber::TSearchgotoLineNumber(TComponent* AOwner) : TInputDialog(AOwner) {
  SetName("SearchgotoLineNumber");
  SetCaption("Go to Line Number");
  LineNumberLabel = AddLabel("LineNumberLabel", "New Line Number ", 12);
  LineNumberEdit = AddEdit("LineNumberEdit", 30);
  SetActiveControl(LineNumberEdit);
  PlaceButtons(64);
}

bool ShowGotoLineDialog(TComponent* Source, Integer& Line) {
  auto D = NewDialog<TSearchgotoLineNumber>(Source);
  D->LineNumberEdit->SetText(IntToStr(Line + 1));
  if (D->ShowModal() != mrOk) return false;
  Integer N = 0;
  // Only the lower end is limited: 12 gives 11 and -5 gives 0, but 900 gives 899 however short the
  // text is.
  if (Str2Int(D->LineNumberEdit->GetText(), N)) Line = std::max(N - 1, 0);
  return true;
}

}  // namespace qw
