// The module's message boxes: fixed kinds and button sets over the class library's message dialog,
// the host's common open/save dialog, and the unattended mode, in which a box writes its text to
// the standard output and ends the process with exit code 1 instead of waiting for a user.
#pragma once

#include "base/Types.h"
#include "ui/Dialogs.h"

namespace qw {

class TStrings;

/// The general member: a message dialog of the kind and buttons with that title, centred on the
/// screen; answers the modal result (OK 1, Cancel 2, Yes 6, No 7).
Integer ShowDialogWithCaption(std::string_view Title, std::string_view Message, TMsgDlgType Kind,
                              TMsgDlgButtons Buttons);
/// Error, information and warning boxes with an OK button; an empty title gives the kind's name.
Integer ShowError(std::string_view Message, std::string_view Title = "");
Integer ShowInfo(std::string_view Message, std::string_view Title = "");
Integer ShowWarning(std::string_view Message, std::string_view Title = "");
void ShowInfoWithCaption(std::string_view Title, std::string_view Message);
bool ConfirmOKCancelWithCaption(std::string_view Title, std::string_view Message);
bool ConfirmNoYesWithCaption(std::string_view Title, std::string_view Message);
bool ConfirmNoYesWithCaptionEx(std::string_view Title, std::string_view Message, TMsgDlgType Kind);
Integer ConfirmNoYesCancelWithCaption(std::string_view Title, std::string_view Message);
/// The class library's own message box with its default title.
bool ConfirmNoYes(std::string_view Message);
bool ConfirmOKCancel(std::string_view Message);
Integer ConfirmNoYesCancel(std::string_view Message);
void DisplayNotImplementedMessage(std::string_view First, std::string_view Second);
/// The system's message box: no owner, error icon, system-modal, titled with the product's name.
Integer ShowError_SystemModal(std::string_view Message);

/// Asks the host ("Client:RunCommonDialog") for its open/save dialog; true when the user accepted
/// it, with the path, types and (when given) the chosen files filled in.
bool RunOpenDocumentDialog(std::string_view Prompt, bool SaveMode, AnsiString& Path, AnsiString& SelectedType,
                           AnsiString& DocumentType, TStrings* FileTypes, TStrings* Files);

}  // namespace qw
