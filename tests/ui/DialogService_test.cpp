// The dialog service in its three modes: scripted answers reach the callers (message boxes,
// input queries, modal forms, file and find dialogs), interactive dialogs answer the keys pressed,
// and an unattended dialog prints its text and ends the process with exit code 1.
#include <fstream>
#include <functional>
#include <memory>

#include "support/TestSupport.h"
#include "support/FormTestKit.h"
#include "base/Process.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "platform/Input.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

using DialogService = FormTest;

// Each case runs in a process of its own, because an unattended dialog ends the process it is in
// and would take the test run with it. The child learns from its last argument which dialog to
// open.
TEST_F(DialogService, UnattendedDialogsPrintTheirTextAndEndTheProcessWithCode1) {
  struct TCase {
    const char* Dialog;
    const char* Line;
  };
  const TCase Cases[] = {
      {"message", "Message dialog Child: Saved"},        {"confirm", "Message dialog Confirm: Delete the file?"},
      {"box", "Message box Backup: Disk full"},          {"input", "Input query Rename: New name:"},
      {"modal", "Running modal dialog TForm Options"},   {"open", "Open dialog Open Project"},
      {"folder", "Folder dialog Choose a folder: /tmp"},
  };
  for (const TCase& C : Cases) {
    TProcessStartInfo Info;
    Info.Arguments = {QW_UI_CHILD, C.Dialog};
    Info.CaptureOutput = true;
    // The limit turns a child that waits for a user into a failed test instead of a hang. After a
    // timeout the exit code and output would say nothing, so the assertion leaves the test at
    // once.
    TProcessResult R = RunProcess(Info, 20000);
    ASSERT_FALSE(R.TimedOut) << C.Dialog;
    EXPECT_EQ(R.ExitCode, 1) << C.Dialog << ": " << R.ErrorOutput;
    // The match is exact: one line and one newline, so anything else the child writes to its
    // output fails the case. Its error output appears only in the message of the exit code check.
    EXPECT_EQ(R.Output, AnsiString(C.Line) + "\n") << C.Dialog;
  }
}

TEST_F(DialogService, ScriptedAnswersReachTheCallersAndTheRequestsAreRecorded) {
  // Declaring the script is enough to connect it; no dialog call below names it. Answers are taken
  // in the order they were queued, one for each dialog.
  TDialogScript Script;
  Script.Answer(mrNo);
  // Only Text is set. The Result left at its default counts as acceptance, which is why the first
  // InputQuery returns true.
  TDialogAnswer Name;
  Name.Text = "Report.txt";
  Script.Answer(Name);
  Script.Answer(IDRETRY);
  // One cancel is for the second InputQuery, the other for InputBox.
  Script.Answer(mrCancel);
  Script.Answer(mrCancel);

  EXPECT_EQ(MessageDlg("Delete the file?", mtConfirmation, mbYesNo, 0), mrNo);
  AnsiString Value = "old";
  EXPECT_TRUE(InputQuery("Rename", "New name:", Value));
  EXPECT_EQ(Value, "Report.txt");
  EXPECT_EQ(MessageBox(0, "Disk full", "Backup", MB_RETRYCANCEL), IDRETRY);
  // A value different from the earlier answer shows that a cancelled query leaves the caller's
  // string untouched.
  Value = "kept";
  EXPECT_FALSE(InputQuery("Rename", "New name:", Value));
  EXPECT_EQ(Value, "kept");
  // InputBox returns just a string, so a cancel comes back as the default text and can't be told
  // from accepting it unchanged.
  EXPECT_EQ(InputBox("Title", "Prompt:", "default"), "default");
  EXPECT_EQ(Script.Pending(), 0u);

  struct TSeen {
    TDialogKind Kind;
    const char* Caption;
    const char* Text;
  };
  // The kind groups dialogs by what they ask: MessageDlg and MessageBox both record dkMessage,
  // InputQuery and InputBox both dkInput. "Confirm" was never passed in; it comes from
  // mtConfirmation.
  const TSeen Expected[] = {{dkMessage, "Confirm", "Delete the file?"},
                            {dkInput, "Rename", "New name:"},
                            {dkMessage, "Backup", "Disk full"},
                            {dkInput, "Rename", "New name:"},
                            {dkInput, "Title", "Prompt:"}};
  // The sizes must agree before the loop, which indexes both lists with the same I.
  ASSERT_EQ(Script.Requests().size(), std::size(Expected));
  for (size_t I = 0; I < std::size(Expected); ++I) {
    EXPECT_EQ(Script.Requests()[I].Kind, Expected[I].Kind) << I;
    EXPECT_EQ(Script.Requests()[I].Caption, Expected[I].Caption) << I;
    EXPECT_EQ(Script.Requests()[I].Text, Expected[I].Text) << I;
  }
  // A dialog the script did not foresee is an error, not a hang.
  EXPECT_THROW(ShowMessage("one too many"), EDialogScriptError);
}

TEST_F(DialogService, AScriptedModalFormRunsItsEventsAndClosesWithTheAnswer) {
  std::unique_ptr<TForm> Form(new TForm(Application, 0));
  Form->SetCaption("Options");
  auto* Edit = new TEdit(Form.get());
  Edit->SetName("NameEdit");
  Edit->SetParent(Form.get());
  AnsiString Events;
  // Captured by reference, so changing it between the two ShowModal calls changes what
  // OnCloseQuery answers.
  bool Refuse = false;
  Form->OnShow = TNotifyEvent([&](TObject*) { Events += "show "; });
  Form->OnCloseQuery = [&](TObject*, bool& CanClose) {
    Events += "closequery(" + Edit->Text() + ") ";
    CanClose = !Refuse;
  };
  Form->OnClose = [&](TObject*, TCloseAction&) { Events += "close "; };

  TDialogScript Script;
  TDialogAnswer A;
  A.Result = mrOk;
  // Apply stands for what the user does while the form is open. It receives the form as a plain
  // TObject, so both casts rely on the form being a TForm and NameEdit a TEdit.
  A.Apply = [](TObject* F) { static_cast<TEdit*>(static_cast<TForm*>(F)->FindComponent("NameEdit"))->SetText("Ann"); };
  Script.Answer(A);
  EXPECT_EQ(Form->ShowModal(), mrOk);
  // "Ann" inside closequery proves the order: the form is shown, Apply fills the edit, and only
  // then is the close asked about.
  EXPECT_EQ(Events, "show closequery(Ann) close ");
  EXPECT_FALSE(Form->Visible());
  ASSERT_EQ(Script.Requests().size(), 1u);
  EXPECT_EQ(Script.Requests()[0].Kind, dkModalForm);
  // For a modal form the recorded text is the class name, not a message.
  EXPECT_EQ(Script.Requests()[0].Text, "TForm");

  // A form that will not close cannot end the modal run the script asked for.
  Refuse = true;
  // The script is still in force and takes further answers after its first one was used. Even
  // mrCancel has to pass OnCloseQuery, which now refuses.
  Script.Answer(mrCancel);
  EXPECT_THROW(Form->ShowModal(), EDialogScriptError);
}

TEST_F(DialogService, ScriptedFileDialogsCheckTheNamesAsTheUserWouldBeTold) {
  TTempFolder Dir;
  std::ofstream(Dir.Path("a.txt")) << "a";
  std::ofstream(Dir.Path("c.txt")) << "c";
  auto Name = [](const char* N) {
    TDialogAnswer A;
    A.Text = N;
    return A;
  };

  {  // A missing file is refused with a warning, then the next name is taken.
    TOpenDialog D(nullptr);
    D.SetInitialDir(Dir.Path());
    D.SetOptions(D.Options() + TOpenOptions{ofFileMustExist});
    // One Execute uses all three answers: the missing name, a default answer that dismisses the
    // warning, then a name that exists.
    TDialogScript Script{Name("missing.txt"), TDialogAnswer{}, Name("a.txt")};
    EXPECT_TRUE(D.Execute());
    EXPECT_EQ(D.FileName(), Dir.Path("a.txt"));
    ASSERT_EQ(Script.Requests().size(), 3u);
    EXPECT_EQ(Script.Requests()[0].Kind, dkOpen);
    EXPECT_EQ(Script.Requests()[1].Kind, dkMessage);
    EXPECT_NE(Script.Requests()[1].Text.find("File not found"), AnsiString::npos);
    EXPECT_EQ(Script.Requests()[2].Kind, dkOpen);
  }
  {  // Replacing a file needs a yes; a name without extension takes the default one.
    TSaveDialog D(nullptr);
    D.SetInitialDir(Dir.Path());
    D.SetDefaultExt("txt");
    D.SetOptions(D.Options() + TOpenOptions{ofOverwritePrompt});
    TDialogAnswer No;
    No.Result = mrNo;
    // "a" becomes a.txt, which exists, so the prompt appears and No leads back to the dialog. "b"
    // becomes b.txt, which doesn't exist, so no second prompt follows: three requests in all.
    TDialogScript Script{Name("a"), No, Name("b")};
    EXPECT_TRUE(D.Execute());
    EXPECT_EQ(D.FileName(), Dir.Path("b.txt"));
    EXPECT_EQ(Script.Requests().size(), 3u);
    EXPECT_EQ(Script.Requests()[0].Kind, dkSave);
  }
  {  // Several files, when the dialog allows it.
    TOpenDialog D(nullptr);
    D.SetInitialDir(Dir.Path());
    D.SetOptions(D.Options() + TOpenOptions{ofAllowMultiSelect});
    TDialogAnswer Two;
    // The names are completed with the initial folder and keep their order; FileName is the first
    // of them.
    Two.Files = {"a.txt", "c.txt"};
    TDialogScript Script{Two};
    EXPECT_TRUE(D.Execute());
    ASSERT_EQ(D.Files()->Count(), 2);
    EXPECT_EQ(D.Files()->Strings(1), Dir.Path("c.txt"));
    EXPECT_EQ(D.FileName(), Dir.Path("a.txt"));
  }
  {  // Cancel leaves the name alone.
    TOpenDialog D(nullptr);
    D.SetFileName("before.txt");
    TDialogScript Script;
    Script.Answer(mrCancel);
    EXPECT_FALSE(D.Execute());
    EXPECT_EQ(D.FileName(), "before.txt");
  }
}

TEST_F(DialogService, ScriptedFindAndReplaceRunTheirEventsWithTheOptionsChosen) {
  TReplaceDialog D(nullptr);
  AnsiString Log;
  D.OnFind = TNotifyEvent([&](TObject*) {
    Log += "find " + D.FindText() + (D.Options().Contains(frMatchCase) ? " case" : "") +
           (D.Options().Contains(frFindNext) ? " next" : "") + "; ";
  });
  D.OnReplace = TNotifyEvent([&](TObject*) {
    Log += "replace " + D.FindText() + ">" + D.ReplaceText() + (D.Options().Contains(frReplaceAll) ? " all" : "") +
           (D.Options().Contains(frReplace) ? " one" : "") + "; ";
  });
  TDialogAnswer Find;
  Find.Text = "cat";
  // The answer carries the option set as an integer. frFindNext is not in it, yet the log expects
  // " next", so the dialog adds that one itself.
  Find.Options = Integer((TFindOptions{frDown, frMatchCase}).ToInteger());
  TDialogAnswer All;
  All.Result = mrAll;
  All.Text = "cat";
  All.ReplaceText = "dog";
  // A copy of All, so the two replace answers differ in Result alone: mrAll gives frReplaceAll,
  // mrYes gives frReplace. The last log entry has no " all", so the earlier choice must not linger
  // in Options.
  TDialogAnswer One = All;
  One.Result = mrYes;
  TDialogScript Script{Find, All, One};
  EXPECT_TRUE(D.Execute());
  EXPECT_TRUE(D.Execute());
  EXPECT_TRUE(D.Execute());
  EXPECT_EQ(Log, "find cat case next; replace cat>dog all; replace cat>dog one; ");
  // The kind names the dialog, not the act: even the plain find is recorded as dkReplace.
  EXPECT_EQ(Script.Requests()[0].Kind, dkReplace);
}

/// Runs Then once, when the application is idle with a form active and focused (a dialog
/// waiting for its user).
void WhenADialogWaits(std::function<void(TCustomForm* Form)> Then) {
  // Call this before opening the dialog, since a modal call does not return until the dialog
  // closes. The handler then runs from the dialog's own message loop.
  Application->OnIdle = [Then](TObject*, bool&) {
    TCustomForm* F = Screen->ActiveCustomForm();
    // Idle time can come before the window exists or a control inside it has the focus, and keys
    // sent then would miss the dialog. Returning here keeps the handler for the next idle pass.
    if (!F || !F->HandleAllocated() || GetFocus() == 0 || !IsChild(F->Handle(), GetFocus())) return;
    auto Run = Then;  // the handler goes away with OnIdle
    // Cleared before Run, not after, so that an idle pass during Run can't start it a second time.
    Application->OnIdle = nullptr;
    Run(F);
  };
}

void PressWhenActive(std::vector<int> Keys) {
  // Keys is copied into the closure because this function returns before the dialog opens.
  WhenADialogWaits([Keys](TCustomForm*) {
    for (int K : Keys) InjectKeyStroke(K);
  });
}

TEST_F(DialogService, InteractiveMessageDialogsAnswerTheKeysPressed) {
  struct TCase {
    const char* Name;
    TMsgDlgButtons Buttons;
    std::vector<int> Keys;
    Integer Expected;
  };
  // The Tab case starts on Yes, the default button; one Tab reaches No, and Enter then gives mrNo.
  const TCase Cases[] = {
      {"Enter presses the default button", mbOKCancel, {VK_RETURN}, mrOk},
      {"Escape presses the cancel button", mbOKCancel, {VK_ESCAPE}, mrCancel},
      {"a button's accelerator presses it", mbYesNoCancel, {'N'}, mrNo},
      {"Tab moves to the next button, Enter presses it", mbYesNoCancel, {VK_TAB, VK_RETURN}, mrNo},
      {"Escape without a cancel button presses No", mbYesNo, {VK_ESCAPE}, mrNo},
  };
  for (const TCase& C : Cases) {
    // The handler serves one dialog only, so each case sets it anew.
    PressWhenActive(C.Keys);
    EXPECT_EQ(MessageDlg("Go on?", mtConfirmation, C.Buttons, 0), C.Expected) << C.Name;
  }
}

TEST_F(DialogService, AnInteractiveInputQueryTakesWhatIsTyped) {
  WhenADialogWaits([](TCustomForm*) {
    InjectText("Notes");
    InjectKeyStroke(VK_RETURN);
  });
  AnsiString Value = "old name";
  EXPECT_TRUE(InputQuery("Rename", "New name:", Value));
  // The typed text replaces "old name" instead of being added to it.
  EXPECT_EQ(Value, "Notes");
}

TEST_F(DialogService, TheInteractiveOpenDialogListsTheFolderAndTakesTheTypedName) {
  TTempFolder Dir;
  std::ofstream(Dir.Path("a.txt")) << "a";
  std::ofstream(Dir.Path("b.log")) << "b";
  std::filesystem::create_directory(Dir.Path("sub"));
  TOpenDialog D(nullptr);
  D.SetInitialDir(Dir.Path());
  D.SetFilter("Text files (*.txt)|*.txt|All files|*");
  std::vector<AnsiString> Listed;
  WhenADialogWaits([&](TCustomForm* F) {
    auto* List = static_cast<TListBox*>(F->FindComponent("FileList"));
    // The list is read before the typing, because Enter closes the dialog.
    for (Integer I = 0; I < List->Items()->Count(); ++I) Listed.push_back(List->Items()->Strings(I));
    InjectText("a.txt");
    InjectKeyStroke(VK_RETURN);
  });
  EXPECT_TRUE(D.Execute());
  // The first filter is in force, so b.log is left out, while the folder is listed whatever the
  // mask.
  EXPECT_EQ(Listed, (std::vector<AnsiString>{"[sub]", "a.txt"}));
  EXPECT_EQ(D.FileName(), Dir.Path("a.txt"));
  EXPECT_EQ(D.Files()->Count(), 1);
}

// The user's acts in our open dialog reach its events: a new file type, a folder entered, a
// file selected, and the close asked about (refused once, so the dialog goes on).
TEST_F(DialogService, TheInteractiveOpenDialogTellsItsEventsWhatTheUserDoes) {
  TTempFolder Dir;
  std::filesystem::create_directory(Dir.Path("sub"));
  std::ofstream(Dir.Path("sub/b.log")) << "b";
  TOpenDialog D(nullptr);
  D.SetInitialDir(Dir.Path());
  D.SetFilter("Text files (*.txt)|*.txt|All files|*");
  std::vector<std::string> Log;
  TRect Shown;
  // FilterIndex counts from 1 and the combo box from 0, so choosing item 1 logs "type 2".
  D.OnTypeChange = TNotifyEvent([&](TObject*) { Log.push_back("type " + std::to_string(D.FilterIndex())); });
  D.OnFolderChange = TNotifyEvent([&](TObject*) { Log.push_back("folder"); });
  D.OnSelectionChange = TNotifyEvent([&](TObject*) { Log.push_back("selection"); });
  D.OnCanClose = TCloseQueryEvent([&](TObject*, bool& CanClose) {
    // The using declaration makes the inherited member accessible here. Its pointer still has the
    // type of a TOpenDialog member, so it applies to D without a cast.
    struct TAccess : TOpenDialog {
      using TOpenDialog::GetStaticRect;
    };
    Shown = (D.*&TAccess::GetStaticRect)();
    // Counted before this call logs itself: the first close finds 0 and is refused, the second
    // finds 1 and is allowed.
    CanClose = std::count(Log.begin(), Log.end(), "close") > 0;
    Log.push_back("close");
  });
  WhenADialogWaits([&](TCustomForm* F) {
    auto* Types = static_cast<TComboBox*>(F->FindComponent("FileTypeCombo"));
    // The type has to change first, since *.txt would keep b.log out of the list opened below.
    // Setting the index only moves the selection; the handler is then called as the user's act
    // would.
    Types->SetItemIndex(1);
    Types->OnChange(Types);
    auto* List = static_cast<TListBox*>(F->FindComponent("FileList"));
    List->SetItemIndex(0);  // [sub]
    List->OnDblClick(List);
    // The double click has refilled the list, so index 0 now means an entry of the subfolder.
    List->SetItemIndex(0);  // b.log
    List->SetSelected(0, true);
    List->OnClick(List);
    auto* OK = static_cast<TButton*>(F->FindComponent("OKButton"));
    OK->Click();
    OK->Click();
  });
  EXPECT_TRUE(D.Execute());
  EXPECT_EQ(Log, (std::vector<std::string>{"type 2", "folder", "selection", "close", "close"}));
  EXPECT_EQ(D.FileName(), Dir.Path("sub/b.log"));
  EXPECT_FALSE(Shown.IsEmpty());
}

TEST_F(DialogService, TheInteractiveFindDialogIsModelessAndReportsItsButtons) {
  TFindDialog D(nullptr);
  D.SetFindText("needle");
  Integer Finds = 0;
  bool Closed = false;
  D.OnFind = TNotifyEvent([&](TObject*) { ++Finds; });
  D.OnClose = TNotifyEvent([&](TObject*) { Closed = true; });
  // Execute returns while the form is still open, so the test works its controls directly, without
  // an idle handler.
  EXPECT_TRUE(D.Execute());
  ASSERT_NE(D.Form(), nullptr);
  EXPECT_TRUE(D.Form()->Visible());
  auto* Case = static_cast<TCheckBox*>(D.Form()->FindComponent("MatchCaseCheck"));
  // Ticking the box is not checked by itself; the options are read after the Find Next click.
  Case->SetChecked(true);
  static_cast<TButton*>(D.Form()->FindComponent("FindNextButton"))->Click();
  EXPECT_EQ(Finds, 1);
  EXPECT_TRUE(D.Options().Contains(frMatchCase));
  EXPECT_TRUE(D.Options().Contains(frFindNext));
  EXPECT_EQ(D.FindText(), "needle");
  // Cancel hides the form but keeps it, so D.Form() can still be asked afterwards.
  static_cast<TButton*>(D.Form()->FindComponent("CancelButton"))->Click();
  EXPECT_FALSE(D.Form()->Visible());
  EXPECT_TRUE(Closed);
}

}  // namespace
}  // namespace qw::test
