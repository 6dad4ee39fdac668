// What the units whose routines show a window check first.
#pragma once

namespace qw {

struct TDialogRequest;

/// A dialog needs a person to answer it: on the display (started when a program has none yet), or
/// the dialog service of a scripted or unattended run. Raises a script error naming Routine when
/// there is neither.
void NeedDialogWindow(const char* Routine);
/// The same error for a dialog native code would show where no one can see it (the dialog
/// service's refusal while the bindings run: a routine that shows one fails as the dialog routines
/// do, instead of waiting for an answer no one can give).
void RefuseUnseenDialog(const TDialogRequest& Request);

}  // namespace qw
