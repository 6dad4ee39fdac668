// A helper program the runtime and server tests start as a child process: it shows one message box of
// the runtime (or a modal base dialog), named by its first argument, with the second as its text. Dialogs that reach the
// dialog service find an empty script there, so a box that ignores the unattended mode comes back
// at once instead of waiting for a user.
#include <cstdio>
#include <cstring>

#include "runtime/Dialogs.h"
#include "server/ModuleForms.h"
#include "server/Startup.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Startup.h"

using namespace qw;

int main(int Argc, char** Argv) {
  if (Argc < 3) return 2;
  Initialize_Forms();
  Initialize_Dialogs();
  const std::string_view What = Argv[1];
  const char* Text = Argv[2];
  TDialogScript NoAnswers;
  try {
    if (What == "ShowInfo") ShowInfo(Text);
    else if (What == "ShowError") ShowError(Text, "Backup");
    else if (What == "ConfirmNoYes") ConfirmNoYes(Text);
    else if (What == "ConfirmOKCancel") ConfirmOKCancel(Text);
    else if (What == "ConfirmNoYesCancel") ConfirmNoYesCancel(Text);
    else if (What == "ConfirmNoYesWithCaption") ConfirmNoYesWithCaption("Delete", Text);
    else if (What == "ShowError_SystemModal") ShowError_SystemModal(Text);
    else if (What == "ShowMessageDialogWithHooks") {
      Initialize_Rt_forms();
      CreateMessageDialog(Text, mtInformation, {mbOK})->Show();
    } else if (What == "ShowModalServerDialog") {
      TServerDialog* Dialog = Construct<TServerDialog>(nullptr, 0);
      Dialog->SetCaption(Text);
      Dialog->ShowModal();
    } else return 2;
  } catch (const EDialogScriptError&) {}
  std::printf("the dialog came back\n");
  return 0;
}
