// Dialogs where no one can answer them: a program without a display (the host run headless).
// While headless answers are on, every dialog that the interactive service would show takes its
// safe answer instead (Cancel: nothing is replaced, removed or overwritten), its text goes to
// standard error and to the listener, and it is counted, so that the run can end saying it failed.
// Scripted and unattended services are not affected.
#pragma once

#include <functional>

#include "base/Types.h"

namespace qw {

/// Turns headless answers on (with the listener told each dialog's line) or off.
void SetHeadlessDialogs(bool On, std::function<void(const AnsiString& Line)> Listener = nullptr);
/// How many dialogs were answered headless since the start.
Integer HeadlessDialogCount();

}  // namespace qw
