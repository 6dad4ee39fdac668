/*
 * Checks the find and replace dialog from its set-up for a command to the values it hands back,
 * and the pop-ups that show a running search. Most tests make a dialog without showing it, set it
 * up by message or method call, change its fields and read the result; modal dialogs are answered
 * by a script prepared beforehand. The dialogs read and write the module's global search settings,
 * so these are put back to fresh values before and after each test. Stored state is directed to a
 * temporary home folder.
 */
#include <gtest/gtest.h>

#include "editor/FindReplDialog.h"
#include "editor/InFilesThread.h"
#include "editor/InputDialogKit.h"
#include "editor/SearchPopups.h"
#include "platform/Input.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"

namespace qw {
namespace {

using TDialog = TDialogPtr<TFindReplDlgForm>;

// Member order counts here: Home takes the path of Dir when it is constructed, so Dir must be
// declared first. Destruction runs in reverse, which ends the environment override before the
// folder goes.
class FindReplDialog : public test::FormTest {
protected:
  // Assigns from a default-constructed object rather than resetting field by field, so a setting
  // added later is covered too.
  void SetUp() override {
    {
      TTextEditorSearchSettings Fresh;
      GlobalSearchSettings().Assign(&Fresh);
    }
  }
  void TearDown() override {
    {
      TTextEditorSearchSettings Fresh;
      GlobalSearchSettings().Assign(&Fresh);
    }
    FormTest::TearDown();
  }
  // The two dialogs are different classes with a common base, and the cast gives both branches one
  // pointer type. Ownership passes from release() to the returned pointer, which frees the dialog
  // through Free.
  static TDialog Make(bool Replace) {
    return TDialog(Replace ? static_cast<TFindReplDlgForm*>(NewDialog<TReplaceInFilesDlg>(nullptr).release())
                           : NewDialog<TFindInFilesDlg>(nullptr).release(),
                   &Free);
  }
  test::TTempFolder Dir;
  test::TEnvScope Home{"QUILLWORK_HOME", Dir.Path().c_str()};
};

/// The pages whose tabs show.
std::vector<std::string> Tabs(TFindReplDlgForm* D) {
  // Collects the names in a fixed order, so the expected lists can be compared as they stand. The
  // result is empty until a set-up makes pages visible.
  std::vector<std::string> Out;
  for (TTabSheet* P : {D->tshFind, D->tshReplace, D->tshFindInFiles, D->tshReplaceInFiles})
    if (P->TabVisible()) Out.push_back(P->Name());
  return Out;
}

// The editor opens the dialog for one of its commands: the tabs, the page, the buttons follow.
TEST_F(FindReplDialog, SetsUpForTheCommand) {
  struct TCase {
    bool Replace;
    Integer Command;
    std::vector<std::string> Tabs;
    const char* Page;
    bool ReplaceAll;
  };
  // The dialog class decides which pair of tabs shows, and the command only which of the two is in
  // front. A "replace all" command opens on the same page as its plain counterpart.
  const TCase Cases[] = {
      {false, cmdFind, {"tshFind", "tshFindInFiles"}, "tshFind", false},
      {false, cmdFindInFiles, {"tshFind", "tshFindInFiles"}, "tshFindInFiles", false},
      {true, cmdReplace, {"tshReplace", "tshReplaceInFiles"}, "tshReplace", true},
      {true, cmdReplaceAll, {"tshReplace", "tshReplaceInFiles"}, "tshReplace", true},
      {true, cmdReplaceInFiles, {"tshReplace", "tshReplaceInFiles"}, "tshReplaceInFiles", true},
      {true, cmdReplaceAllInFiles, {"tshReplace", "tshReplaceInFiles"}, "tshReplaceInFiles", true},
  };
  for (const TCase& C : Cases) {
    TDialog D = Make(C.Replace);
    EXPECT_TRUE(Tabs(D.get()).empty()) << "no tab shows before the set-up";
    // Taken before the set-up as the reference: a find dialog becomes 20 lower, while a replace
    // dialog keeps its height.
    const Integer Height = D->Height();
    D->Perform(WM_FINDREPL_SETUP, 0, C.Command);
    EXPECT_EQ(Tabs(D.get()), C.Tabs) << C.Command;
    EXPECT_EQ(D->pgcModes->ActivePage()->Name(), C.Page) << C.Command;
    EXPECT_EQ(D->btnReplaceAll->Visible(), C.ReplaceAll) << C.Command;
    // With Replace All hidden the OK button moves from 8 to 88.
    EXPECT_EQ(D->btnOK->Left(), C.ReplaceAll ? 8 : 88) << C.Command;
    EXPECT_EQ(D->Caption(), C.Replace ? "Replace Text" : "Find Text") << C.Command;
    EXPECT_EQ(D->Height(), Height - (C.Replace ? 0 : 20)) << C.Command;
  }
  // A request's dialog hides the document page.
  TDialog D = Make(false);
  D->SetupForFind(false, {}, {});
  EXPECT_EQ(Tabs(D.get()), std::vector<std::string>{"tshFindInFiles"});
  EXPECT_EQ(D->pgcModes->ActivePage(), D->tshFindInFiles);
}

// A where-button without files to search is disabled, and the choice falls to the next one;
// the folder options follow the folders button, open-in-editor the open-files button.
TEST_F(FindReplDialog, WhereFallsToWhatCanBeSearched) {
  struct TCase {
    const char* Why;
    Integer Target;
    bool Project, Open;
    Integer Chosen;  // 0 project, 1 open files, 2 folders
  };
  // The choice moves only forward, from project to open files to folders. Asked for the project
  // with neither files nor project, 0 passes over 1 and ends at 2; asked for open files with none
  // open, 1 goes to 2 even though a project exists.
  const TCase Cases[] = {
      {"nothing open, no project: folders whatever was asked", 0, false, false, 2},
      {"the project", 0, true, true, 0},
      {"no project: the open files", 0, false, true, 1},
      {"no open files: folders", 1, true, false, 2},
      {"folders", 2, true, true, 2},
  };
  const std::vector<AnsiString> Some{"/p/a.pas"};
  for (const TCase& C : Cases) {
    GlobalSearchSettings().Target = TSearchTarget(C.Target);
    for (bool Replace : {false, true}) {
      TDialog D = Make(Replace);
      const std::vector<AnsiString> Open = C.Open ? Some : std::vector<AnsiString>();
      const std::vector<AnsiString> Project = C.Project ? Some : std::vector<AnsiString>();
      // The first argument keeps the document page, and the two lists decide which where-buttons
      // can be used: an empty list disables its button.
      Replace ? D->SetupForReplace(true, Open, Project) : D->SetupForFind(true, Open, Project);
      TRadioButton* Where[] = {Replace ? D->rbnR2FindInProject : D->rbnF2FindInProject,
                               Replace ? D->rbnR2FindInOpened : D->rbnF2FindInOpened,
                               Replace ? D->rbnR2FindInDirs : D->rbnF2FindInDirs};
      for (Integer I = 0; I < 3; ++I) EXPECT_EQ(Where[I]->Checked(), I == C.Chosen) << C.Why << " " << I;
      EXPECT_EQ(Where[0]->Enabled(), C.Project) << C.Why;
      EXPECT_EQ(Where[1]->Enabled(), C.Open) << C.Why;
      EXPECT_EQ((Replace ? D->hedR2FileMask : D->hedF2FileMask)->Enabled(), C.Chosen == 2) << C.Why;
      EXPECT_EQ((Replace ? D->gbxR2DirOptions : D->gbxF2DirOptions)->Enabled(), C.Chosen == 2) << C.Why;
      // Only the replace page is checked for this option. It is disabled just when the open files
      // are searched, and stays available for a project or folders.
      if (Replace) {
        EXPECT_EQ(D->chxR2OpenInEditor->Enabled(), C.Chosen != 1) << C.Why;
      }
    }
  }
}

// Closing with OK or Replace All needs a text, and to search folders a mask; then the page is
// stored as the module's settings and in the histories, and the dialog names the command.
TEST_F(FindReplDialog, ClosingChecksAndStores) {
  struct TCase {
    const char* Why;
    Integer Command;
    const char* Text;
    const char* Mask;
    TModalResult Result;
    const char* Refusal;
    Integer Answer;
  };
  // Refusal is the message expected when closing is refused, or null when the dialog may close. A
  // plain find passes with an empty mask because it searches no files. Closing with mrAll turns
  // cmdReplace into cmdReplaceAll and cmdReplaceInFiles into cmdReplaceAllInFiles; mrOk leaves the
  // command as it was.
  const TCase Cases[] = {
      {"no text", cmdFindInFiles, "", "*.pas", mrOk, "The search string can not be blank", 0},
      {"a mask of blanks", cmdFindInFiles, "x", "   ", mrOk, "The file mask cannot be blank.", 0},
      {"replace: no mask", cmdReplaceInFiles, "x", "", mrAll, "The file mask cannot be blank.", 0},
      {"find in files", cmdFindInFiles, "x", "*.pas", mrOk, nullptr, cmdFindInFiles},
      {"find", cmdFind, "x", "", mrOk, nullptr, cmdFind},
      {"replace in files with OK", cmdReplaceInFiles, "x", "*.pas", mrOk, nullptr, cmdReplaceInFiles},
      {"replace in files with All", cmdReplaceInFiles, "x", "*.pas", mrAll, nullptr, cmdReplaceAllInFiles},
      {"replace with All", cmdReplace, "x", "", mrAll, nullptr, cmdReplaceAll},
  };
  for (const TCase& C : Cases) {
    {
      TTextEditorSearchSettings Fresh;
      // Each case starts from fresh settings. An accepted case stores "x", which would otherwise
      // still be there when a refused case expects the text to be empty.
      GlobalSearchSettings().Assign(&Fresh);
    }
    // Searching folders is what makes the mask compulsory, so the mask cases depend on this
    // target.
    GlobalSearchSettings().Target = stDirectories;
    const bool Replace = C.Command == cmdReplace || C.Command == cmdReplaceInFiles;
    TDialog D = Make(Replace);
    D->Perform(WM_FINDREPL_SETUP, 0, C.Command);
    THistoryEdit* Text = C.Command == cmdFind          ? D->hedFTextToFind
                         : C.Command == cmdReplace     ? D->hedRTextToFind
                         : C.Command == cmdFindInFiles ? D->hedF2TextToFind
                                                       : D->hedR2TextToFind;
    Text->SetText(C.Text);
    (Replace ? D->hedR2FileMask : D->hedF2FileMask)->SetText(C.Mask);
    TDialogScript Script;
    // Closes the message box of a refusal. When the dialog accepts, the answer stays unused and
    // the request list is checked to be empty.
    Script.Answer(mrOk);
    // The dialog is not running modally, so the button is imitated by setting the result before
    // CloseQuery reads it.
    D->SetModalResult(C.Result);
    EXPECT_EQ(D->CloseQuery(), !C.Refusal) << C.Why;
    if (C.Refusal) {
      ASSERT_EQ(Script.Requests().size(), 1u) << C.Why;
      EXPECT_EQ(Script.Requests()[0].Text, C.Refusal) << C.Why;
      EXPECT_EQ(GlobalSearchSettings().TextToFind, "") << C.Why;
      continue;
    }
    EXPECT_EQ(Script.Requests().size(), 0u) << C.Why;
    // The dialog writes its command through the address passed in the message, which must
    // therefore point to a Byte.
    Byte Command = 0;
    D->Perform(WM_FINDREPL_COMMAND, 0, LPARAM(&Command));
    EXPECT_EQ(Command, C.Answer) << C.Why;
    EXPECT_EQ(GlobalSearchSettings().TextToFind, "x") << C.Why;
    // The stored flag follows the kind of dialog and not the button: a replace closed with mrOk
    // stores true as well.
    EXPECT_EQ(GlobalSearchSettings().ReplaceAll, Replace) << C.Why;
    // The next dialog offers the text again.
    TDialog Next = Make(Replace);
    // Text pointed into the first dialog. It now points to the control of the same name in the
    // second, whose newest history entry must be the text just used.
    Text = static_cast<THistoryEdit*>(Next->FindComponent(Text->Name()));
    ASSERT_GE(Text->Items()->Count(), 1) << C.Why;
    EXPECT_EQ(Text->Items()->Strings(0), "x") << C.Why;
  }
}

// Entering a page takes the text and options of its sibling page.
TEST_F(FindReplDialog, PagesShareTheirValues) {
  TDialog D = Make(true);
  D->Perform(WM_FINDREPL_SETUP, 0, cmdReplace);
  D->hedRTextToFind->SetText("needle");
  D->hedRReplWith->SetText("pin");
  D->chxRWholeWords->SetChecked(true);
  // Switching the page is what copies the values. The fields of the files page are filled at that
  // moment from the page being left.
  D->SelectPageForCommand(cmdReplaceInFiles);
  EXPECT_EQ(D->hedR2TextToFind->GetText(), "needle");
  EXPECT_EQ(D->hedR2ReplWith->GetText(), "pin");
  EXPECT_TRUE(D->chxR2WholeWords->Checked());
}

// The folder has a field of its own beside the masks; the search takes each mask in that folder,
// and a stored mask comes back split into the two fields when its masks share a folder.
TEST_F(FindReplDialog, TheFolderAndTheMasksMakeTheFileMask) {
  struct TCase {
    const char* Folder;
    const char* Mask;
    const char* FileMask;
    bool RoundTrip;  // the file mask splits back into the same fields
  };
  // The folder goes in front of each mask without doubling its slash, an empty mask becomes "*.*",
  // and a path with a blank is quoted. A mask that has a folder of its own ignores the folder
  // field. Rows marked false join correctly but split differently: "/src/" comes back as "/src",
  // for instance.
  const TCase Cases[] = {
      {"/src", "*.pas", "/src/*.pas", true},
      {"/src/", "*.pas", "/src/*.pas", false},
      {"/src", "", "/src/*.*", false},
      {"/src", "*.pas,*.inc", "/src/*.pas,/src/*.inc", true},
      {"/my files", "*.pas", "\"/my files/*.pas\"", true},
      {"/", "*.pas", "/*.pas", true},
      {"", "*.pas", "*.pas", true},
      {"/src", "/elsewhere/*.txt", "/elsewhere/*.txt", false},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(TFindReplDlgForm::JoinFolderAndMask(C.Folder, C.Mask), C.FileMask) << C.Folder << " " << C.Mask;
    AnsiString Folder, Mask;
    TFindReplDlgForm::SplitFolderAndMask(C.FileMask, Folder, Mask);
    // Both fields are joined into one string, so a failure shows the folder and the mask together.
    if (C.RoundTrip) EXPECT_EQ(Folder + " " + Mask, AnsiString(C.Folder) + " " + C.Mask) << C.FileMask;
  }
  AnsiString Folder, Mask;
  TFindReplDlgForm::SplitFolderAndMask("/a/*.pas,/b/*.pas", Folder, Mask);
  EXPECT_EQ(Folder, "") << "masks of different folders stay as they are";
  EXPECT_EQ(Mask, "/a/*.pas,/b/*.pas");

  // The dialog shows the stored mask in its two fields, and browsing fills the folder.
  GlobalSearchSettings().FileMask = "/old/place/*.pas";
  TDialog D = Make(false);
  D->SetupForFind(false, {}, {});
  EXPECT_EQ(D->hedF2Folder->GetText(), "/old/place");
  EXPECT_EQ(D->hedF2FileMask->GetText(), "*.pas");
  TDialogAnswer Chosen;
  // The chosen folder ends in a slash, and the field must receive it without one, in the form that
  // splitting a mask also gives.
  Chosen.Text = "/new/place/";
  TDialogScript Script({Chosen});
  D->BrowseClick(D->btnF2Browse);
  EXPECT_EQ(D->hedF2Folder->GetText(), "/new/place");
  EXPECT_EQ(D->hedF2FileMask->GetText(), "*.pas") << "the masks stay";
  EXPECT_EQ(Script.Requests()[0].Caption, "Select Directory:");
  EXPECT_EQ(Script.Requests()[0].Text, "/old/place") << "browsing starts in the folder";
}

// A request's settings go into the files page and come back as the dialog leaves them; a find
// never opens files in editors.
TEST_F(FindReplDialog, RequestSettingsGoBothWays) {
  using O = TInFilesOption;
  for (bool Replace : {false, true}) {
    TFindReplInFilesSettings S;
    // OpenInEditor is asked for in both rounds, so the find round can show that the dialog drops
    // it.
    S.Options = {O::CaseSensitive, O::RegExpr, O::Recursively, O::PromptOnReplace, O::OpenInEditor, O::ProcessAll};
    S.Target = cTargetDirectories;
    // Quoted although it has no blank. Splitting removes the quotes and joining adds them only
    // where needed, so the mask comes back without them.
    S.FileMask = "\"/src/*.pas\"";
    S.TextToFind = "a|b";
    S.ReplaceWith = "c";
    TDialogAnswer Ok;
    // Ticks a box on the find page in both rounds. A replace reads its own page, so only the find
    // gets WholeWords in its result.
    Ok.Apply = [&](TObject* F) { static_cast<TFindReplDlgForm*>(F)->chxF2WholeWords->SetChecked(true); };
    TDialogScript Script({Ok});
    ASSERT_TRUE(ShowFindReplInFilesDialog(S, Replace, {}, {}));
    TInFilesOptions Expected{O::CaseSensitive, O::RegExpr, O::Recursively, O::ProcessAll, O::PromptOnReplace};
    Expected.Include(Replace ? O::OpenInEditor : O::WholeWords);
    EXPECT_TRUE(S.Options == Expected) << Replace;
    EXPECT_EQ(S.FileMask, "/src/*.pas") << "the same mask, through the folder and mask fields";
    EXPECT_EQ(S.TextToFind, "a|b");
    EXPECT_EQ(S.ReplaceWith, "c");

    TDialogScript Cancel;
    Cancel.Answer(mrCancel);
    // The copy is taken after the accepted round, so the comparison shows that a cancelled dialog
    // leaves the caller's text alone.
    TFindReplInFilesSettings Before = S;
    EXPECT_FALSE(ShowFindReplInFilesDialog(S, Replace, {}, {}));
    EXPECT_EQ(S.TextToFind, Before.TextToFind);
  }
}

// The progress window: its path line beside its caption, at the bottom right of the screen;
// showing it animates; Escape hides it, which stops the run it shows, or, with none, frees it.
TEST_F(FindReplDialog, ProgressPopups) {
  for (bool Replace : {false, true}) {
    TSearchingPopupForm* P = Replace ? new TReplacingPopupForm(Application) : new TSearchingPopupForm(Application);
    EXPECT_EQ(P->Caption(), Replace ? "Replacing" : "Searching");
    TLabel* Caption = P->lblSearching;
    TDCPathLabel* Path = P->lblSearchValue;
    EXPECT_EQ(Path->Left(), Caption->Left() + Caption->Width() + 4);
    EXPECT_EQ(Path->Top(), Caption->Top());
    EXPECT_EQ(Path->Height(), 21);
    EXPECT_EQ(Path->Left() + Path->Width(), P->pnlBevel->ClientWidth() - 4);
    EXPECT_TRUE(Path->Anchors() == TAnchors({akLeft, akTop, akRight}));
    const TRect Work = Screen->WorkAreaRect();
    // The window sits 8 pixels in from the right and bottom of the work area, which excludes the
    // task bar.
    EXPECT_EQ(P->Left() + P->Width(), Work.Right - 8);
    EXPECT_EQ(P->Top() + P->Height(), Work.Bottom - 8);
    if (auto* R = dynamic_cast<TReplacingPopupForm*>(P)) {
      EXPECT_EQ(R->lblReplWith->Caption(), "Replace with:");
      EXPECT_EQ(R->lblReplaced->Caption(), "Replaced:");
    }

    auto* Thread = NewThread<TFindInFilesThread>();
    // The pop-up only refers to the thread: Escape marks it as cancelled by the user and
    // terminated, but does not free it. While a thread is set, hiding also leaves the form itself
    // alive, which the checks below rely on.
    P->Thread = Thread;
    P->Show();
    EXPECT_TRUE(P->Animating());
    InjectKeyStroke(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(P->Visible());
    EXPECT_FALSE(P->Animating());
    EXPECT_TRUE(Thread->CancelledByUser);
    EXPECT_TRUE(Thread->Terminated());
    // The test made the thread and must delete it, and does so before the pointer in the form is
    // cleared and the form shown again.
    delete Thread;  // never started

    P->Thread = nullptr;
    // Counted while the form still belongs to Application. Hiding it without a thread releases it
    // once messages are pumped, leaving one component fewer, and P must not be used after that.
    const Integer Forms = Application->ComponentCount();
    P->Show();
    P->Hide();
    Pump();
    EXPECT_EQ(Application->ComponentCount(), Forms - 1) << "released";
  }
}

}  // namespace
}  // namespace qw
