/*
 * Checks message boxes, focus changes and the open dialog that the host provides. Unattended boxes
 * end their process, so those cases run in a child process and are judged by its output and exit
 * code. The other boxes run in this process against a script of prepared answers, and the open
 * dialog talks to a fake host that records the request and supplies the reply.
 */
#include "runtime/Dialogs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/Files.h"
#include "base/Process.h"
#include "base/SpecialFolders.h"
#include "base/StringList.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "runtime/System.h"
#include "ui/StdCtrls.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

/// Writes the machine's settings store with the test-mode key into Home/machine.
void WriteTestModeKey(const std::string& Home) {
  // The folder has to exist first, as opening a file stream does not create one.
  ForceDirectories(Home + "/machine");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a child process reads it.
  std::ofstream(Home + "/machine/HKEY_LOCAL_MACHINE.settings") << "[Software\\Verdane\\TestMode]\n";
}

TEST(MessageBoxes, UnattendedBoxesWriteTheirTextAndEndTheProcess) {
  test::TTempFolder Temp;
  WriteTestModeKey(Temp.Path("home"));
  // ConfirmNoYes, ConfirmOKCancel and ConfirmNoYesCancel expect the same line, so this table
  // cannot tell a mix-up between them.
  const struct {
    const char* Routine;
    const char* Line;
  } Cases[] = {
      {"ShowInfo", "ShowDialogWithCaption withInformation Saved"},
      {"ShowError", "ShowDialogWithCaption withBackup Saved"},
      {"ConfirmNoYesWithCaption", "ShowDialogWithCaption withDelete Saved"},
      {"ConfirmNoYes", "ShowDialogWithCaption withConfirm Saved"},
      {"ConfirmOKCancel", "ShowDialogWithCaption withConfirm Saved"},
      {"ConfirmNoYesCancel", "ShowDialogWithCaption withConfirm Saved"},
      {"ShowError_SystemModal", "ShowDialogWithCaption withQuillwork Saved"},
  };
  for (const auto& C : Cases) {
    TProcessStartInfo Info;
    Info.Arguments = {QW_SERVER_CHILD, C.Routine, "Saved"};
    Info.Environment = {{"QUILLWORK_HOME", Temp.Path("home")}};
    Info.CaptureOutput = true;
    const TProcessResult R = RunProcess(Info, 20000);
    // Leaves the whole test, so a hanging routine costs one timeout and not one for every
    // remaining case.
    ASSERT_FALSE(R.TimedOut) << C.Routine;
    EXPECT_EQ(R.ExitCode, 1) << C.Routine << ": " << R.ErrorOutput;
    EXPECT_EQ(R.Output, AnsiString(C.Line) + "\n") << C.Routine;
  }

  // Without the key the box is shown (here: handed to the dialog service's script).
  TProcessStartInfo Info;
  Info.Arguments = {QW_SERVER_CHILD, "ConfirmNoYes", "Saved"};
  // A second home folder in which no key was written; reusing the first would end the child with
  // exit code 1 again.
  Info.Environment = {{"QUILLWORK_HOME", Temp.Path("other")}};
  Info.CaptureOutput = true;
  const TProcessResult R = RunProcess(Info, 20000);
  EXPECT_EQ(R.ExitCode, 0) << R.ErrorOutput;
  EXPECT_EQ(R.Output, "the dialog came back\n");
}

class MessageBoxTest : public test::FormTest {};

TEST_F(MessageBoxTest, KindsTitlesAndAnswers) {
  TDialogScript Script;
  // Answers are used up in the order of the calls below, one each. A new call in between needs its
  // own answer at the same place, and shifts the indexes into Asked.
  Script.Answer(mrOk).Answer(mrOk).Answer(mrYes).Answer(mrCancel).Answer(mrNo).Answer(mrYes);
  EXPECT_EQ(ShowError("Disk full"), mrOk);
  // The text comes first and the title second here, while the WithCaption routines take the title
  // first.
  EXPECT_EQ(ShowWarning("Low", "Battery"), mrOk);
  EXPECT_TRUE(ConfirmNoYes("Delete?"));
  EXPECT_FALSE(ConfirmOKCancelWithCaption("Save", "Save now?"));
  EXPECT_EQ(ConfirmNoYesCancelWithCaption("Close", "Save first?"), mrNo);
  EXPECT_TRUE(ConfirmNoYesWithCaptionEx("Replace", "Replace it?", mtWarning));
  const auto& Asked = Script.Requests();
  // Must stop the test on a wrong count, since the lines below index the requests directly.
  ASSERT_EQ(Asked.size(), 6u);
  EXPECT_EQ(Asked[0].Caption, "Error") << "an empty title gives the kind's name";
  EXPECT_EQ(Asked[1].Caption, "Battery");
  EXPECT_EQ(Asked[2].Caption, "Confirm") << "the class library's own title";
  EXPECT_EQ(Asked[3].Caption, "Save");
  EXPECT_EQ(Asked[5].Caption, "Replace");
}

TEST_F(MessageBoxTest, FocusControlMovesTheActiveControl) {
  EXPECT_FALSE(FocusControl(nullptr));
  // Declared first because both edits take the form as owner and parent; the test never deletes
  // them itself.
  std::unique_ptr<TForm> Form(new TForm(nullptr, 0));
  auto* First = new TEdit(Form.get());
  First->SetParent(Form.get());
  auto* Second = new TEdit(Form.get());
  Second->SetParent(Form.get());
  EXPECT_FALSE(FocusControl(Second)) << "a hidden form takes no focus";
  Form->Show();
  // False does not mean that nothing happened: the active control has changed, as the next line
  // shows. Callers cannot use the result alone as a sign of failure.
  EXPECT_FALSE(FocusControl(Second)) << "the form is active: the active control moves by itself";
  EXPECT_EQ(Form->ActiveControl(), Second);
  Second->SetEnabled(false);
  EXPECT_FALSE(FocusControl(Second)) << "a disabled control";
  EXPECT_NE(Form->ActiveControl(), Second);
}

TEST(MessageBoxes, TheHostsOpenDialog) {
  TFakeIClient Host;
  TFakeIProcessLauncher Launcher;
  AnsiString Sent;
  AnsiString Reply =
      "Result=TRUE|Path=/work/a b.pas|SelectedType=Pascal|DocumentType=PAS|File1=/x/1|File2=/x/2|File3=/x/3";
  // Params carries the request in and the reply out through the same buffer, so the request is
  // copied before the answer overwrites it. Reply is captured by reference, which lets the later
  // assignment change the answer without a new handler.
  Launcher.On.SendMessage = [&](AnsiChar*, AnsiChar* Params, Integer Max, IServerDocumentView*) {
    EXPECT_EQ(Max, 64000);
    Sent = Params;
    AnswerInBuffer(Reply, Params, Max);
  };
  Host.FakeAnswer(IProcessLauncher::IID, &Launcher);
  // The client is global state and Host is a local object, so it has to be reset before this test
  // returns.
  SetClient(&Host);
  TStringList Types, Files;
  Types.Add("Pascal (*.pas)");
  Types.Add("Text (*.txt)");
  // An entry from earlier, which must be gone once the chosen files are filled in.
  Files.Add("old");
  AnsiString Path = "/start", Selected, Kind;
  EXPECT_TRUE(RunOpenDocumentDialog("Open", true, Path, Selected, Kind, &Types, &Files));
  EXPECT_NE(Sent.find("Dialog=FileOpenSave"), AnsiString::npos) << Sent;
  EXPECT_NE(Sent.find("Mode=2"), AnsiString::npos) << Sent;
  EXPECT_NE(Sent.find("Path=/start"), AnsiString::npos) << Sent;
  EXPECT_NE(Sent.find("FileType1=Pascal (*.pas)|FileType2=Text (*.txt)"), AnsiString::npos) << Sent;
  EXPECT_EQ(Path, "/work/a b.pas");
  EXPECT_EQ(Selected, "Pascal");
  EXPECT_EQ(Kind, "PAS");
  EXPECT_EQ(Files.Text(), "/x/1\n/x/2\n/x/3\n");

  // The reply carries a path on purpose: with Result=False neither it nor the file list may reach
  // the caller's variables.
  Reply = "Result=False|Path=/elsewhere";
  EXPECT_FALSE(RunOpenDocumentDialog("Open", false, Path, Selected, Kind, nullptr, &Files));
  EXPECT_EQ(Path, "/work/a b.pas") << "left alone when the user cancelled";
  EXPECT_EQ(Files.Count(), 3);
  // Detaches the fake before it goes out of scope and also sets up the last case, where the call
  // has to return false with no host present.
  SetClient(nullptr);
  EXPECT_FALSE(RunOpenDocumentDialog("Open", false, Path, Selected, Kind, nullptr, nullptr)) << "no host";
}

}  // namespace

}  // namespace qw
