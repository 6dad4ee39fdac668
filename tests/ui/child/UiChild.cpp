// A helper program the class-library tests start as a child process: it runs one dialog in the
// dialog service's unattended mode, named by its argument, and says so if the dialog came back.
#include <cstdio>
#include <cstring>
#include <memory>

#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"
#include "ui/Startup.h"

using namespace qw;

int main(int Argc, char** Argv) {
  if (Argc < 2) return 2;
  Initialize_Forms();
  Initialize_StdCtrls();
  Initialize_ExtCtrls();
  Initialize_Menus();
  Initialize_ComCtrls();
  Initialize_Dialogs();
  Application->SetTitle("Child");
  SetDialogServiceMode(dsmUnattended);
  const char* What = Argv[1];
  if (!std::strcmp(What, "message")) {
    ShowMessage("Saved");
  } else if (!std::strcmp(What, "confirm")) {
    MessageDlg("Delete the file?", mtConfirmation, mbYesNo, 0);
  } else if (!std::strcmp(What, "box")) {
    MessageBox(0, "Disk full", "Backup", MB_OK | MB_ICONERROR);
  } else if (!std::strcmp(What, "input")) {
    AnsiString Value = "x";
    InputQuery("Rename", "New name:", Value);
  } else if (!std::strcmp(What, "modal")) {
    std::unique_ptr<TForm> Form(new TForm(Application, 0));
    Form->SetCaption("Options");
    Form->ShowModal();
  } else if (!std::strcmp(What, "open")) {
    std::unique_ptr<TOpenDialog> D(new TOpenDialog(nullptr));
    D->SetTitle("Open Project");
    D->Execute();
  } else if (!std::strcmp(What, "folder")) {
    AnsiString Dir = "/tmp";
    SelectDirectory("Choose a folder", "/", Dir);
  } else {
    return 2;
  }
  std::printf("the dialog came back\n");
  return 0;
}
