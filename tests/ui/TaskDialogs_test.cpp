// The task dialog, the newer file dialogs and the common dialogs' help hook: their events can
// keep them open, and the answers the user gives come back in their properties.
#include <gtest/gtest.h>

#include "support/FormTestKit.h"
#include "ui/FileTypeDialogs.h"
#include "ui/TaskDialogs.h"

namespace qw::test {
namespace {

using TaskDialogs = FormTest;

// Feeds dialogs scripted answers and checks what their events and properties make of them, and
// calls the help hook and the button collection directly. A TDialogScript must exist before
// Execute, which takes its answers in order; when a handler clears CanClose, the dialog stays open
// and takes the next one.
TEST_F(TaskDialogs, OnButtonClickedKeepsTheDialogOpenUntilItAllowsTheButton) {
  TTaskDialog D(nullptr);
  D.SetCommonButtons({tcbYes, tcbNo});
  std::vector<TModalResult> Seen;
  D.OnButtonClicked = [&](TObject*, TModalResult R, bool& CanClose) {
    Seen.push_back(R);
    CanClose = R != mrNo;
  };
  TDialogScript Answers{{mrNo}, {mrYes}};
  EXPECT_TRUE(D.Execute());
  EXPECT_EQ(D.ModalResult(), mrYes);
  EXPECT_EQ(Seen, (std::vector<TModalResult>{mrNo, mrYes}));
  EXPECT_EQ(D.Button(), nullptr) << "a common button is none of the dialog's own";
}

// The dialogs' help request opens the dialog's topic when it has one; other messages pass.
TEST_F(TaskDialogs, ACommonDialogsHookTakesOnlyTheHelpRequestForItsTopic) {
  const UINT HelpMsg = RegisterWindowMessage("commdlg_help");
  std::vector<Integer> Topics;
  // Application outlives the test, so its handler must be put back. Declared after Topics, this
  // runs before Topics is destroyed, and no handler is left holding a reference to it.
  TScopeExit Restore([Saved = Application->OnHelp] { Application->OnHelp = Saved; });
  Application->OnHelp = [&](Word, Integer Data, bool&) {
    Topics.push_back(Data);
    return true;
  };
  const struct {
    UINT Msg;
    THelpContext Context;
    bool Handled;
  } Cases[] = {{HelpMsg, 42, true}, {HelpMsg, 0, false}, {WM_COMMAND, 42, false}};
  for (const auto& C : Cases) {
    TColorDialog D(nullptr);
    D.SetHelpContext(C.Context);
    TMessage M;
    M.Msg = C.Msg;
    EXPECT_EQ(D.MessageHook(M), C.Handled) << C.Msg << " " << C.Context;
  }
  // One entry for three cases: neither the context of 0 nor WM_COMMAND reached OnHelp.
  EXPECT_EQ(Topics, std::vector<Integer>{42});
}

TEST_F(TaskDialogs, ButtonsNumberTheirResultsAndKeepOneDefault) {
  TTaskDialog D(nullptr);
  auto* First = D.Buttons()->Add();
  auto* Second = D.Buttons()->Add();
  EXPECT_EQ(First->ModalResult(), 100);
  EXPECT_EQ(Second->ModalResult(), 101);
  First->SetDefault(true);
  Second->SetDefault(true);
  EXPECT_FALSE(First->Default());
  EXPECT_EQ(D.Buttons()->DefaultButton(), Second);
  // Deleting the item itself must also take it out of the collection; otherwise DefaultButton and
  // FindButton would return a freed pointer.
  delete Second;
  EXPECT_EQ(D.Buttons()->DefaultButton(), nullptr) << "a deleted button is no longer the default";
  EXPECT_EQ(D.Buttons()->FindButton(101), nullptr);
}

TEST_F(TaskDialogs, OnFileOkClickRefusesAChoiceAndTheDialogAsksAgain) {
  TFileSaveDialog D(nullptr);
  D.FileTypes()->Add()->SetDisplayName("Text");
  D.FileTypes()->Items(0)->SetFileMask("*.txt");
  D.SetDefaultExtension("txt");
  D.SetDefaultFolder("/tmp");
  Integer Asked = 0;
  D.OnFileOkClick = [&](TObject* Sender, bool& CanClose) {
    ++Asked;
    // FileName is already complete when the handler runs: the answer "refused" has gained the
    // default folder and extension, so it compares as /tmp/refused.txt.
    CanClose = static_cast<TCustomFileDialog*>(Sender)->FileName() != "/tmp/refused.txt";
  };
  TDialogScript Answers{{mrOk, "refused"}, {mrOk, "kept"}};
  EXPECT_TRUE(D.Execute());
  EXPECT_EQ(Asked, 2);
  EXPECT_EQ(D.FileName(), "/tmp/kept.txt");
  EXPECT_EQ(Answers.Requests().at(0).Kind, dkSave);
}

}  // namespace
}  // namespace qw::test
