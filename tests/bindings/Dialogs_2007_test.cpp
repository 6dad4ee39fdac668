/*
 * Drives the dialog units from scripts without a user. A test queues answers in a TDialogScript,
 * the script opens dialogs that take those answers in order, and the recorded requests then show
 * what each dialog would have displayed. The returned text proves the way back: modal results,
 * typed text, file names and chosen options. Other tests count the table entries, call the open
 * dialog's steps directly and check the failure when there is no display.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/TaskDialogs.h"

namespace qw {

namespace {

// Registers only the main dialogs unit; a test that needs the forms or the extended dialogs
// registers that unit itself before running its script.
class Dialogs : public test::BindingTest {
protected:
  void SetUp() override {
    BindingTest::SetUp();
    bind::RegisterUnit(Dialogs_2007());
  }
};

}  // namespace

TEST_F(Dialogs, MessagesAndQuestionsReachTheDialogsAndBringTheirAnswersBack) {
  // Five answers serve six scripts, so the order of the cases matters: each dialog shown takes the
  // next answer. The cancelled InputQuery returns False and leaves S alone, which gives
  // "Falsekept".
  TDialogScript Answers{{mrYes}, {mrOk}, {mrOk, "typed"}, {mrCancel}, {mrOk}};
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"begin Result := MessageDlg('Sure?', mtConfirmation, mbYesNo, 0) end", "6"},  // mrYes
      {"begin ShowMessage('hello'); Result := 'shown' end", "shown"},
      {"begin Result := InputBox('Name', 'Your name', 'none') end", "typed"},
      {"var S; begin S := 'kept'; Result := BoolToStr(InputQuery('Name', 'Your name', S), True) + S end", "Falsekept"},
      {"begin Result := MessageDlgPos('Here', mtWarning, mbOKCancel, 0, 10, 20) end", "1"},
      {"begin MessageDlg('Which?', 9, mbOK, 0) end", "!Invalid message kind 9"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
  // The last case is rejected for its kind before a dialog is requested, so it neither uses an
  // answer nor adds a request.
  ASSERT_EQ(Answers.Requests().size(), 5u) << "a wrong kind shows nothing";
  EXPECT_EQ(Answers.Requests()[0].Text, "Sure?");
  EXPECT_EQ(Answers.Requests()[1].Text, "hello");
  EXPECT_EQ(Answers.Requests()[2].Caption, "Name");
}

// The totals are exact, so adding or removing a binding in either unit means changing the matching
// number here.
TEST(DialogsCounts, RegisterWhatTheUnitsDeclare) {
  const bind::TTotals D = bind::CountEntries(Dialogs_2007());
  EXPECT_EQ(D[size_t(bind::TKind::Routine)], 12u);
  EXPECT_EQ(D[size_t(bind::TKind::Constant)], 169u);
  EXPECT_EQ(D[size_t(bind::TKind::Variable)], 2u);
  EXPECT_EQ(D[size_t(bind::TKind::Class)], 29u);
  EXPECT_EQ(D[size_t(bind::TKind::Event)], 6u);
  EXPECT_EQ(D[size_t(bind::TKind::RecordType)], 0u) << "the page set-up record only carries a property's value";
  const bind::TTotals E = bind::CountEntries(ExtDlgs_2007());
  EXPECT_EQ(E[size_t(bind::TKind::Class)], 4u);
  EXPECT_EQ(E[size_t(bind::TKind::Member)], 1u);
}

// The open dialog's steps run the script's handlers; outside Execute its area is empty.
TEST_F(Dialogs, TheOpenDialogsStepsRunItsEvents) {
  // Log is global so that the handler and Test share it. Each of the three steps adds one "+", and
  // DoCanClose answers True when no OnCanClose handler is set.
  EXPECT_EQ(RunProgram("var Log;\n"
                       "procedure Changed(Sender: TObject); begin Log := Log + '+' end;\n"
                       "function Test; var D, R; begin Log := ''; D := TOpenDialog.Create(nil); D.OnTypeChange := Changed;"
                       " D.OnFolderChange := Changed; D.OnSelectionChange := Changed; D.DoTypeChange; D.DoFolderChange;"
                       " D.DoSelectionChange; Result := Log + BoolToStr(D.DoCanClose, True); "
                       " R := D.GetStaticRect; Result := Result +"
                       " Format(' %d %d', [R.Right, R.Bottom]); D.Free end;\nbegin\nend."),
            "+++True 0 0");
}

// A script's OnCanClose handler is asked about each name chosen, and a refusal keeps the dialog
// open: the first name is refused, the second accepted.
TEST_F(Dialogs, AScriptsCanCloseHandlerDecidesWhetherTheOpenDialogCloses) {
  bind::RegisterUnit(Forms_2007());  // the handler's type is the forms' close query
  // The first name lacks "second", so the handler sets CanClose to False and the dialog goes on to
  // the next answer. Execute returns only after the second name is accepted, and FileName then
  // holds that one.
  TDialogScript Answers{{mrOk, "/tmp/first.txt"}, {mrOk, "/tmp/second.txt"}};
  EXPECT_EQ(RunProgram("var D, Log;\n"
                       "procedure CanClose(Sender: TObject; var CanClose: Boolean);\n"
                       "begin Log := Log + ExtractFileName(D.FileName) + ' '; "
                       "CanClose := Pos('second', D.FileName) > 0 end;\n"
                       "function Test; begin Log := ''; D := TOpenDialog.Create(nil); D.OnCanClose := CanClose;"
                       " Result := BoolToStr(D.Execute, True) + ' ' + Log + ExtractFileName(D.FileName); D.Free end;"
                       "\nbegin\nend."),
            "True first.txt second.txt second.txt");
  // The refused attempt counts as a request of its own, although the script called Execute once.
  EXPECT_EQ(Answers.Requests().size(), 2u);
}

TEST_F(Dialogs, ButtonSetsOptionsAndTitledMessages) {
  bind::RegisterUnit(ExtDlgs_2007());
  // Only the task message and the formatted message are shown, so two answers are enough; the
  // picture dialog is created but not executed. The button set 779 is 512 + 256 + 8 + 2 + 1, too
  // large for a byte, hence the word type 18. In "32115212" the ordinals 3, 21, 15, 2 and 12 are
  // joined without separators.
  TDialogScript Answers{{mrNo}, {mrOk}};
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"begin Result := IntToStr(mbYesAllNoAllCancel) + ',' + IntToStr(VarType(mbYesAllNoAllCancel)) + ',' + "
       "IntToStr(mbAbortIgnore) + ',' + IntToStr(MaxCustomColors) end",
       "779,18,80,16"},
      {"begin Result := IntToStr(fdoPickFolders) + IntToStr(ofForceShowHidden) + IntToStr(tfCanBeMinimized) + "
       "IntToStr(pbsPaused) + IntToStr(frShowHelp) end",
       "32115212"},
      {"begin Result := TaskMessageDlg('Title', 'Go on?', mtConfirmation, mbYesNo, 0) end", "7"},
      {"begin ShowMessageFmt('%d files in %s', [3, 'here']); Result := 'shown' end", "shown"},
      {"begin UseLatestCommonDialogs := False; Result := BoolToStr(UseLatestCommonDialogs, True) end", "False"},
      {"var D; begin D := TOpenPictureDialog.Create(nil); Result := BoolToStr(Pos('*.bmp', D.Filter) > 0, True); "
       "D.PreviewClick(nil); D.Free end",
       "True"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
  ASSERT_EQ(Answers.Requests().size(), 2u);
  EXPECT_EQ(Answers.Requests()[0].Caption, "Title");
  // The request holds the finished text, so the format arguments were applied before the dialog
  // was asked for.
  EXPECT_EQ(Answers.Requests()[1].Text, "3 files in here");
}

TEST_F(Dialogs, ATaskDialogReportsTheButtonTheRadioButtonAndTheCheckBoxChosen) {
  // The second own button, the second radio button by caption, and the check box ticked.
  TDialogScript Answers{{101, "Keep both", {}, {}, clBlack, 1 << tfVerificationFlagChecked}};
  // Own buttons are numbered from 100 in the order they are added: "Replace" is 100 at index 0 and
  // "Skip" is 101, the result answered here. TextWStr joins a button's caption and its hint with a
  // line break.
  EXPECT_EQ(Run("var D, B; begin D := TTaskDialog.Create(nil);"
                "D.Caption := 'Copy'; D.Title := 'The file exists'; D.Text := 'What now?';"
                "D.CommonButtons := [tcbCancel];"
                "B := D.Buttons.Add; B.Caption := 'Replace';"
                "B := D.Buttons.Add; B.Caption := 'Skip'; B.CommandLinkHint := 'Leave it';"
                "D.RadioButtons.Add.Caption := 'Only this one'; D.RadioButtons.Add.Caption := 'Keep both';"
                "D.VerificationText := 'Do this for all';"
                "D.Execute;"
                "Result := IntToStr(D.ModalResult) + ',' + D.Button.Caption + ',' + D.RadioButton.Caption + ',' + "
                "BoolToStr((D.Flags and (1 shl tfVerificationFlagChecked)) <> 0, True) + ',' + D.Buttons[1].TextWStr + ',' + "
                "IntToStr(D.Buttons.FindButton(100).Index);"
                "D.Free end"),
            "101,Skip,Keep both,True,Skip\nLeave it,0");
  ASSERT_EQ(Answers.Requests().size(), 1u);
  EXPECT_EQ(Answers.Requests()[0].Kind, dkTask);
  EXPECT_EQ(Answers.Requests()[0].Caption, "Copy");
  // Title and Text arrive as one text separated by a line break, while Caption stays separate.
  EXPECT_EQ(Answers.Requests()[0].Text, "The file exists\nWhat now?");
}

TEST_F(Dialogs, NewerFileDialogsOfferTheirFileTypesAndTakeTheChoice) {
  // The callback below writes to this variable by reference, so it has to outlive the script run.
  AnsiString FilterSeen;
  TDialogAnswer Pick{mrOk, "/tmp/picked.txt"};
  // Apply acts on the dialog in place of the user. The cast relies on the newer dialog being
  // presented through a TOpenDialog, which the dkOpen kind below also reflects.
  Pick.Apply = [&](TObject* D) {
    auto* Open = static_cast<TOpenDialog*>(D);
    FilterSeen = Open->Filter();
    Open->SetFilterIndex(2);
  };
  TDialogScript Answers{Pick, {mrCancel}};
  // The filter index counts from 1 while FileTypes counts from 0, so the choice of 2 is
  // FileTypes[1], the text type. The second Execute comes last in the expression, so the file name
  // and index are read before the cancel is answered.
  EXPECT_EQ(Run("var D, T; begin D := TFileOpenDialog.Create(nil); D.Title := 'Load';"
                "T := D.FileTypes.Add; T.DisplayName := 'Scripts'; T.FileMask := '*.pas;*.bas';"
                "T := D.FileTypes.Add; T.DisplayName := 'Text'; T.FileMask := '*.txt';"
                "D.FavoriteLinks.Add.Location := '/tmp';"
                "D.Options := [fdoAllowMultiSelect];"
                "Result := BoolToStr(D.Execute, True) + ',' + D.FileName + ',' + IntToStr(D.FileTypeIndex) + ',' + "
                "IntToStr(D.Files.Count) + ',' + D.FileTypes[1].FileMaskWStr + ',' + D.FavoriteLinks[0].Location + "
                "',' + BoolToStr(D.Execute, True); D.Free end"),
            "True,/tmp/picked.txt,2,1,*.txt,/tmp,False");
  // The file types become one filter string of name and mask pairs separated by bars.
  EXPECT_EQ(FilterSeen, "Scripts|*.pas;*.bas|Text|*.txt");
  ASSERT_EQ(Answers.Requests().size(), 2u);
  EXPECT_EQ(Answers.Requests()[0].Kind, dkOpen);
  EXPECT_EQ(Answers.Requests()[0].Caption, "Load");
}

TEST_F(Dialogs, PageSetupFillsTheRecordFromThePrinterPaperAndTheMarginsChosen) {
  TDialogAnswer Margins{mrOk};
  // Only the left margin is changed, standing for the user's edit; the script reads it back after
  // Execute.
  Margins.Apply = [](TObject* D) { static_cast<TPageSetupDialog*>(D)->SetMarginLeft(1000); };
  TDialogScript Answers{Margins};
  // The defaults are in hundredths of a millimetre, so A4 paper reads 21000x29700. The flags 0006
  // combine 2 for margins and 4 for thousandths of an inch; psoWarning adds no bit, because the
  // Windows flag exists only to turn the warning off. The size 84 is that of the Windows record
  // with 21 four-byte fields.
  EXPECT_EQ(Run("var D, R; begin D := TPageSetupDialog.Create(nil);"
                "Result := BoolToStr(D.GetDefaults, True) + ',' + IntToStr(D.PageWidth) + 'x' + "
                "IntToStr(D.PageHeight) + ',' + IntToStr(D.MarginTop) + ',';"
                "D.Units := pmInches; D.Options := [psoMargins, psoWarning];"
                "Result := Result + BoolToStr(D.Execute, True) + ',' + IntToStr(D.MarginLeft);"
                "R := D.PageSetupDlgRec;"
                "Result := Result + ',' + IntToStr(R.lStructSize) + ',' + IntToHex(R.Flags, 4); D.Free end"),
            "True,21000x29700,2500,True,1000,84,0006");
}

TEST_F(Dialogs, WithoutADisplayAMessageFailsSayingSo) {
  // No TDialogScript exists in this test, so nothing answers for the user and the dialogs have to
  // try for a real window.
  test::TEnvScope Headless("QUILLWORK_HEADLESS", "1");
  for (const char* Script : {"begin ShowMessage('hello') end", "begin InputBox('Name', 'Your name', '') end"})
    EXPECT_NE(Run(Script).find("shows a window, and there is no display to show it on"), std::string::npos) << Script;
}

}  // namespace qw
