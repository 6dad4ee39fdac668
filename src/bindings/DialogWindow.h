// What the units whose routines show a window check first.
#pragma once

namespace qw {

/// A dialog needs a person to answer it: on the display (started when a program has none yet), or
/// the dialog service of a scripted or unattended run. Raises a script error naming Routine when
/// there is neither.
void NeedDialogWindow(const char* Routine);

}  // namespace qw
