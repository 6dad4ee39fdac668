/*
 * Shows message boxes and asks the host for its open/save dialog. The titled boxes all run through
 * ShowDialogWithCaption, which makes the unattended check before anything can wait for a user; the
 * untitled confirmations go through LibraryMessageBox, and the system-modal error makes the same
 * check itself. RunOpenDocumentDialog writes its request as named parameters into one text buffer,
 * hands that buffer to the host and reads the answer back out of it.
 */
#include "runtime/Dialogs.h"

#include <cstdio>
#include <vector>

#include "base/StringList.h"
#include "host-contract/ClientProcs.h"
#include "runtime/Param.h"
#include "runtime/System.h"
#include "runtime/Text.h"
#include "ui/Dialogs.h"

namespace qw {

namespace {

constexpr std::string_view ProductDisplayName = "Quillwork";

/// In unattended mode every box ends the process with its text on the standard output.
void EndWhenUnattended(std::string_view Title, std::string_view Message) {
  if (!InTestMode()) return;
  // The views need not end in a zero byte, so each length goes in as the precision of %.*s, which
  // must be an int. Title "Error" and message "Disk full" print as "ShowDialogWithCaption
  // withError Disk full".
  std::printf("ShowDialogWithCaption with%.*s %.*s\n", int(Title.size()), Title.data(), int(Message.size()),
              Message.data());
  TerminateWithExitCode(1);
}

/// The class library's default title of a kind.
std::string_view KindTitle(TMsgDlgType Kind) {
  switch (Kind) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    default: return "";
  }
}

// The result is a view of one of the two arguments, not a copy, so it must not outlive them.
std::string_view OrDefault(std::string_view Title, std::string_view Default) { return Title.empty() ? Default : Title; }

/// The class library's message box, after the unattended check.
Integer LibraryMessageBox(std::string_view Message, TMsgDlgButtons Buttons) {
  // The kind is fixed here, so the unattended line of these boxes carries the title "Confirm".
  EndWhenUnattended(KindTitle(mtConfirmation), Message);
  return MessageDlg(AnsiString(Message), mtConfirmation, Buttons, 0);
}

}  // namespace

Integer ShowDialogWithCaption(std::string_view Title, std::string_view Message, TMsgDlgType Kind,
                              TMsgDlgButtons Buttons) {
  EndWhenUnattended(Title, Message);
  return MessageDlgCaption(AnsiString(Title), AnsiString(Message), Kind, Buttons);
}

Integer ShowError(std::string_view Message, std::string_view Title) {
  // The default title is filled in before the call, so the unattended output shows it as well.
  return ShowDialogWithCaption(OrDefault(Title, "Error"), Message, mtError, {mbOK});
}

Integer ShowInfo(std::string_view Message, std::string_view Title) {
  return ShowDialogWithCaption(OrDefault(Title, "Information"), Message, mtInformation, {mbOK});
}

Integer ShowWarning(std::string_view Message, std::string_view Title) {
  return ShowDialogWithCaption(OrDefault(Title, "Warning"), Message, mtWarning, {mbOK});
}

void ShowInfoWithCaption(std::string_view Title, std::string_view Message) {
  ShowDialogWithCaption(Title, Message, mtInformation, {mbOK});
}

bool ConfirmOKCancelWithCaption(std::string_view Title, std::string_view Message) {
  // Every result other than mrOk counts as a refusal.
  return ShowDialogWithCaption(Title, Message, mtConfirmation, mbOKCancel) == mrOk;
}

bool ConfirmNoYesWithCaption(std::string_view Title, std::string_view Message) {
  return ConfirmNoYesWithCaptionEx(Title, Message, mtConfirmation);
}

bool ConfirmNoYesWithCaptionEx(std::string_view Title, std::string_view Message, TMsgDlgType Kind) {
  return ShowDialogWithCaption(Title, Message, Kind, mbYesNo) == mrYes;
}

Integer ConfirmNoYesCancelWithCaption(std::string_view Title, std::string_view Message) {
  // Three outcomes do not fit a bool, so the modal result is passed on. Callers must compare it
  // with mrYes, as No and Cancel are nonzero too.
  return ShowDialogWithCaption(Title, Message, mtConfirmation, mbYesNoCancel);
}

bool ConfirmNoYes(std::string_view Message) { return LibraryMessageBox(Message, mbYesNo) == mrYes; }
bool ConfirmOKCancel(std::string_view Message) { return LibraryMessageBox(Message, mbOKCancel) == mrOk; }
Integer ConfirmNoYesCancel(std::string_view Message) { return LibraryMessageBox(Message, mbYesNoCancel); }

void DisplayNotImplementedMessage(std::string_view First, std::string_view Second) {
  ShowInfo("Feature Not Implemented in this version\r\r" + AnsiString(First) + "\r" + AnsiString(Second),
           "Information");
}

Integer ShowError_SystemModal(std::string_view Message) {
  EndWhenUnattended(ProductDisplayName, Message);
  // MessageBox wants zero-terminated text, so both views are copied into strings that live until
  // the call returns.
  const AnsiString Text(Message), Title(ProductDisplayName);
  return MessageBox(0, Text.c_str(), Title.c_str(), MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
}

bool RunOpenDocumentDialog(std::string_view Prompt, bool SaveMode, AnsiString& Path, AnsiString& SelectedType,
                           AnsiString& DocumentType, TStrings* FileTypes, TStrings* Files) {
  constexpr Integer BufferSize = 64000;
  // Filled with zeros, the buffer reads as an empty string before the first parameter goes in.
  std::vector<AnsiChar> Buffer(BufferSize, 0);
  AnsiChar* Text = Buffer.data();
  SetState_Parameter(Text, BufferSize, "Dialog", "FileOpenSave");
  SetState_Parameter(Text, BufferSize, "Prompt", Prompt);
  SetState_Parameter(Text, BufferSize, "SelectedType", SelectedType);
  SetState_Parameter(Text, BufferSize, "Path", Path);
  SetState_Parameter(Text, BufferSize, "DocumentType", DocumentType);
  SetState_Parameter(Text, BufferSize, "Mode", SaveMode ? "2" : "0");
  // The numbering starts at 1, so list index 0 is sent as "FileType1". No count goes with the
  // types.
  if (FileTypes)
    for (Integer I = 0; I < FileTypes->Count(); ++I)
      SetState_Parameter(Text, BufferSize, "FileType" + std::to_string(I + 1), FileTypes->Strings(I));
  SendProcessLauncherMessage("Client:RunCommonDialog", Text, BufferSize, nullptr);
  // The host has written into the buffer by now; a zero in the last byte keeps the reads below
  // inside it even if the answer fills it.
  Buffer.back() = 0;
  AnsiString Answer;
  // Without a "Result" of "True" the function leaves here, before Path, the types or Files have
  // been touched.
  if (!GetState_ParameterValue(Text, "Result", Answer) || !StringsEqual(Answer, "True")) return false;
  const auto Item = [&](std::string_view Name) {
    AnsiString Value;
    GetState_ParameterValue(Text, Name, Value);
    return Value;
  };
  Path = Item("Path");
  SelectedType = Item("SelectedType");
  DocumentType = Item("DocumentType");
  if (Files) {
    Files->Clear();
    AnsiString Name;
    // Reads "File1", "File2" and so on until a number is missing, so a gap ends the list: with
    // File1, File2 and File4 only two names are added.
    for (Integer I = 1; GetState_ParameterValue(Text, "File" + std::to_string(I), Name); ++I) Files->Add(Name);
  }
  return true;
}

}  // namespace qw
