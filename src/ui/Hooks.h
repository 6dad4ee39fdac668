// What the class library asks of the layers above it: one table (see base/Hooks.h for how tables
// are installed). Every entry is nil until a unit installs it; nil means the behaviour each entry
// names.
#pragma once

#include "base/Hooks.h"
#include "ui/Forward.h"

namespace qw {

struct TUiHooks {
  /// Runs when a top-level form is being shown, after its OnShow; true when the hook placed the
  /// form (its Position is then not applied). Nil: the form is placed by its Position.
  bool (*FormShow)(TCustomForm* Form) = nullptr;
  /// Runs after a control was inserted into a parent.
  void (*InsertControl)(TWinControl* Parent, TControl* AControl) = nullptr;
  /// Maps a colour (an Integer, as TColor) before ColorToString names it.
  Integer (*ColorToString)(Integer Color) = nullptr;
  /// Prints a rich edit's text on the current printer, laid out in pages as the control shows it,
  /// as a job named Title, without asking anything; raises when the printer cannot take the job.
  /// Nil: there is no printer, and TCustomRichEdit::Print raises.
  void (*PrintRichEdit)(TCustomRichEdit* Edit, const AnsiString& Title) = nullptr;
};

inline const TUiHooks& UiHooks() { return InstalledHooks<TUiHooks>; }

}  // namespace qw
