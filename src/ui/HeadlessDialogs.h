// Dialogs where no one can answer them: a program without a display (the host run headless).
// While headless answers are on, every dialog that the interactive service would show takes its
// safe answer instead (Cancel: nothing is replaced, removed or overwritten), its text goes to
// standard error and to the listener, and it is counted, so that the run can end saying it failed.
// Scripted and unattended services are not affected. A program with no one to answer and no
// messages panel to tell (a script run without a display) installs a refusal instead: the dialog
// raises its error rather than wait on a surface no one sees.
#pragma once

#include <functional>

#include "base/Types.h"

namespace qw {

/// Turns headless answers on (with the listener told each dialog's line) or off.
void SetHeadlessDialogs(bool On, std::function<void(const AnsiString& Line)> Listener = nullptr);
/// How many dialogs were answered headless since the start.
Integer HeadlessDialogCount();

struct TDialogRequest;
/// With headless answers off, a dialog that would be shown where no display can be started calls
/// Refuse, which raises the program's error for it; nil (the default) shows it all the same, on
/// its surface, where a test answers it.
void SetUnseenDialogRefusal(void (*Refuse)(const TDialogRequest& Request));
/// A menu about to wait for a choice: where no display can be started and the program refuses
/// unseen dialogs, it raises that refusal (Name: the menu's name) rather than wait for ever.
void RefuseUnseenMenu(const AnsiString& Name);

}  // namespace qw
