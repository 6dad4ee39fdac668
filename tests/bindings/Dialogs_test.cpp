/*
 * Runs scripts against the dialog bindings and checks both directions: what a script asks for
 * reaches the dialog layer, and what the dialog answers comes back as the script's result. A test
 * that opens dialogs first creates a TDialogScript with prepared answers, then calls Run or
 * RunProgram, then reads Requests() to see what was asked. The answers are used in the order
 * listed, so the script cases have to follow the same order. Other tests fire a dialog's steps
 * straight from the script, with no answer prepared. One test counts the registered entries, and
 * the last checks the error raised when there is no display.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "script-engine/bridge/Bridge.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/TaskDialogs.h"

namespace qw {

namespace {

// Adds the dialogs unit to the base fixture's set-up, so that scripts here can name its classes,
// routines and constants. A test that needs a further unit, such as Forms_2007 or ExtDlgs_2007,
// registers it itself.
class Dialogs : public test::BindingTest {
protected:
  void SetUp() override {
    BindingTest::SetUp();
    bind::RegisterUnit(Dialogs_2007());
  }
};

}  // namespace

TEST_F(Dialogs, MessagesAndQuestionsReachTheDialogsAndBringTheirAnswersBack) {
  // One answer per dialog shown, used from the left: MessageDlg gets mrYes, ShowMessage mrOk,
  // InputBox the text 'typed', InputQuery mrCancel and MessageDlgPos mrOk. Moving a case without
  // its answer upsets that case and those after it.
  TDialogScript Answers{{mrYes}, {mrOk}, {mrOk, "typed"}, {mrCancel}, {mrOk}};
  // A leading '!' in Result marks a script that ended with an error, followed by the error's
  // message. The cancelled InputQuery must leave S as it was, hence 'Falsekept', whereas the
  // accepted InputBox returns the typed text and not its default 'none'.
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
  // Six cases but five requests, because kind 9 is rejected before a dialog is asked for. This is
  // an ASSERT since the lines below index the list and would read past its end if it were shorter.
  ASSERT_EQ(Answers.Requests().size(), 5u) << "a wrong kind shows nothing";
  EXPECT_EQ(Answers.Requests()[0].Text, "Sure?");
  EXPECT_EQ(Answers.Requests()[1].Text, "hello");
  EXPECT_EQ(Answers.Requests()[2].Caption, "Name");
}

// Every kind of line each unit registers, the record wrappers' fields counted apart from the
// class properties.
TEST(DialogsCounts, RegisterWhatTheUnitsDeclare) {
  using bind::TKind;
  struct TCase {
    const bind::TUnit& Unit;
    TKind Kind;
    size_t Count;
  };
  // Adding or removing a registration means changing its row here. The zero rows count too: they
  // fail as soon as a kind the unit does not have appears. Both sorts of property are registered
  // under TKind::Property, so 58 + 9 is one total here and is split again further down.
  const TCase Cases[] = {
      {Dialogs_2007(), TKind::Routine, 12},   {Dialogs_2007(), TKind::Member, 68},
      {Dialogs_2007(), TKind::Event, 6},      {Dialogs_2007(), TKind::Class, 29},
      {Dialogs_2007(), TKind::Constant, 169}, {Dialogs_2007(), TKind::Property, 58 + 9},
      {Dialogs_2007(), TKind::Variable, 2},   {Dialogs_2007(), TKind::RecordType, 0},
      {Dialogs_2007(), TKind::Interface, 0},  {Dialogs_2007(), TKind::Field, 0},
      {ExtDlgs_2007(), TKind::Member, 1},     {ExtDlgs_2007(), TKind::Class, 4},
      {ExtDlgs_2007(), TKind::Property, 0},   {ExtDlgs_2007(), TKind::Constant, 0},
      {ExtDlgs_2007(), TKind::Routine, 0},    {ExtDlgs_2007(), TKind::Event, 0},
  };
  // The totals are indexed by the kind's numeric value, so the failure message prints that number
  // to tell which row is wrong.
  for (const TCase& C : Cases)
    EXPECT_EQ(bind::CountEntries(C.Unit)[size_t(C.Kind)], C.Count) << C.Unit.Name << " kind " << int(C.Kind);

  // Breaks down two of the totals above: the constructors are among the 68 members, and the two
  // property counters must add up to 67.
  size_t Constructors = 0, ClassProperties = 0, WrapperFields = 0;
  for (const bind::TEntry& E : Dialogs_2007().Entries) {
    if (E.Kind == TKind::Member && E.MemberKind == mkiConstructor) ++Constructors;
    if (E.Kind != TKind::Property) continue;
    // The condition picks which counter the increment applies to. Owner is tested before it is
    // called, so a property entry without one counts as a class property.
    ++(E.Owner && E.Owner()->InheritsFrom(TDCRecordWrapper::StaticClass()) ? WrapperFields : ClassProperties);
  }
  EXPECT_EQ(Constructors, 3u);
  EXPECT_EQ(ClassProperties, 58u);
  EXPECT_EQ(WrapperFields, 9u) << "the point's two fields and the page set-up record's seven";
}

// The set properties read at their own width; the less common members keep to what the dialogs do.
TEST_F(Dialogs, SetPropertiesAndTheDialogsLesserMembers) {
  // Sets come back as numbers with one bit per member: fdoPickFolders is 3, so the value is 1 shl
  // 3 = 8, and tfCanBeMinimized is 15, giving 32768. The number before each value is its VarType,
  // which shows the width: 3 is a 32-bit integer, 18 a word, 17 a byte. The untouched
  // CommonButtons read 9, bits 0 and 3. Calls that cannot be served answer with an HRESULT,
  // -2147024809 being E_INVALIDARG and -2147467263 E_NOTIMPL, and the script's variable keeps its
  // value.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var D; begin D := TFileOpenDialog.Create(nil); D.Options := [fdoPickFolders];"
       "Result := IntToStr(VarType(D.Options)) + ',' + IntToStr(D.Options); D.Free end",
       "3,8"},
      {"var D; begin D := TTaskDialog.Create(nil); D.Flags := [tfCanBeMinimized];"
       "Result := IntToStr(VarType(D.Flags)) + ',' + IntToStr(D.Flags) + ',' + IntToStr(VarType(D.CommonButtons)) +"
       " ',' + IntToStr(D.CommonButtons); D.Free end",
       "18,32768,17,9"},
      {"var D; begin D := TOpenDialog.Create(nil); D.FileEditStyle := fsComboBox; D.HistoryList.Add('a.txt');"
       "Result := IntToStr(D.FileEditStyle) + D.HistoryList[0]; D.Free end",
       "1a.txt"},
      {"var D, F; begin D := TFindDialog.Create(nil); D.Left := 5; D.Top := 9; F := D.Position;"
       "Result := IntToStr(F.X) + ',' + IntToStr(F.Y); D.Free end",
       "5,9"},
      {"var D, X; begin D := TOpenDialog.Create(nil); Result := BoolToStr(D.TaskModalDialog(nil, X), True); D.Free end",
       "False"},
      {"var D, X; begin D := TOpenDialog.Create(nil); try D.TaskModalDialog(4096, X) finally D.Free end end",
       "!TaskModalDialog runs a native dialog function, and a script's value is never run as one"},
      {"var D, S; begin D := TFileOpenDialog.Create(nil); S := 'kept'; Result := IntToStr(D.GetItemName(nil, S)) +"
       " S + IntToStr(D.GetFileNames(nil)) + BoolToStr(VarIsNull(D.ShellItem), True); D.Free end",
       "-2147024809kept-2147024809True"},
      {"var D, R; begin D := TFileSaveDialog.Create(nil); R := 5; Result := IntToStr(D.Overwrite(nil, R)) + ',' +"
       " IntToStr(R); D.Free end",
       "-2147467263,5"},
      {"var D; begin D := TTaskDialog.Create(nil); try D.CallbackProc(0, 3, 0, 4096, 0) finally D.Free end end",
       "!CallbackProc: the link's text is an address, which a script cannot give"},
  };
  // No answers are prepared because none of these scripts executes its dialog. The two that are
  // expected to raise free theirs in a finally block.
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

// The window's notifications reach the script's handlers, and their answers come back as S_FALSE.
TEST_F(Dialogs, ATaskDialogsNotificationsRunItsSteps) {
  // The second argument of CallbackProc picks the notification and the third carries its value.
  // For 2, the Click handler refuses result 1, giving 1, and allows 7, giving 0; ModalResult then
  // reads 7, so the text starts '107'. For 4, a count of 500 leaves Reset false (0) and 2000 sets
  // it (1). After that, 6 with 201 selects the second radio button, 8 with 1 sets the verification
  // flag and 10 with 1 expands the dialog.
  EXPECT_EQ(
      RunProgram("var Log;\n"
                 "procedure Click(Sender: TObject; ModalResult: TModalResult; var CanClose: Boolean);\n"
                 "begin Log := Log + 'click' + IntToStr(ModalResult) + ' '; CanClose := ModalResult <> 1 end;\n"
                 "procedure Tick(Sender: TObject; TickCount: Cardinal; var Reset: Boolean);\n"
                 "begin Reset := TickCount > 1000 end;\n"
                 "function Test; var D; begin Log := ''; D := TTaskDialog.Create(nil);"
                 " D.OnButtonClicked := Click; D.OnTimer := Tick;"
                 " D.RadioButtons.Add.Caption := 'one'; D.RadioButtons.Add.Caption := 'two';"
                 " Result := IntToStr(D.CallbackProc(0, 2, 1, 0, 0)) + IntToStr(D.CallbackProc(0, 2, 7, 0, 0)) +"
                 " IntToStr(D.ModalResult) + ',' + IntToStr(D.CallbackProc(0, 4, 500, 0, 0)) +"
                 " IntToStr(D.CallbackProc(0, 4, 2000, 0, 0)) + ',';"
                 " D.CallbackProc(0, 6, 201, 0, 0); D.CallbackProc(0, 8, 1, 0, 0); D.CallbackProc(0, 10, 1, 0, 0);"
                 " Result := Result + D.RadioButton.Caption + ',' +"
                 " BoolToStr((D.Flags and (1 shl tfVerificationFlagChecked)) <> 0, True) + ',' +"
                 " BoolToStr(D.Expanded, True) + ',' + Log; D.Free end;\nbegin\nend."),
      "107,01,two,True,True,click1 click7 ");
}

// Find Next, Replace and Apply run the dialogs' events; a find dialog has nothing to replace.
TEST_F(Dialogs, FindReplaceAndApplyRunTheirEvents) {
  // Call by call: F.Find logs 'find ', F.Replace nothing, R.Replace 'replace ', R.Find 'find ' and
  // A.Apply(7) 'apply7', the 7 arriving as the handler's Wnd argument.
  EXPECT_EQ(
      RunProgram("var Log;\n"
                 "procedure Found(Sender: TObject); begin Log := Log + 'find ' end;\n"
                 "procedure Replaced(Sender: TObject); begin Log := Log + 'replace ' end;\n"
                 "procedure Applied(Sender: TObject; Wnd: HWND); begin Log := Log + 'apply' + IntToStr(Wnd) end;\n"
                 "function Test; var F, R, A; begin Log := ''; F := TFindDialog.Create(nil); F.OnFind := Found;"
                 " F.Find; F.Replace; R := TReplaceDialog.Create(nil); R.OnReplace := Replaced; R.OnFind := Found;"
                 " R.Replace; R.Find; A := TFontDialog.Create(nil); A.OnApply := Applied; A.Apply(7);"
                 " Result := Log; F.Free; R.Free; A.Free end;\nbegin\nend."),
      "find replace find apply7");
}

// The dialog shown is there only while Execute runs; the choice stays as items a script can name.
TEST_F(Dialogs, AFileDialogsChoiceComesBackAsItems) {
  TDialogScript Answers{{mrOk, "/tmp/picked.txt"}};
  // D is a program variable because Started reads D.Dialog while Execute is still running; it is
  // not null there and is null afterwards. GetItemName returns 0 and fills S with the path. Files
  // is cleared first, so the name then found in Files[0] has to come from GetFileNames reading
  // ShellItems. The final 1 is S_FALSE, caused by Changing setting CanChange to False.
  EXPECT_EQ(
      RunProgram("var D, Seen;\n"
                 "procedure Started(Sender: TObject); begin Seen := not VarIsNull(D.Dialog) end;\n"
                 "procedure Changing(Sender: TObject; var CanChange: Boolean); begin CanChange := False end;\n"
                 "function Test; var S; begin D := TFileOpenDialog.Create(nil); D.Options := 0; D.OnExecute := Started;"
                 " D.OnFolderChanging := Changing; Result := BoolToStr(D.Execute, True) + ',' +"
                 " BoolToStr(Seen, True) + BoolToStr(VarIsNull(D.Dialog), True) + ',' +"
                 " IntToStr(D.GetItemName(D.ShellItem, S)) + S + ',';"
                 " D.Files.Clear; Result := Result + IntToStr(D.GetFileNames(D.ShellItems)) + D.Files[0] + ',' +"
                 " IntToStr(D.FolderChanging(D.ShellItem)); D.Free end;\nbegin\nend."),
      "True,TrueTrue,0/tmp/picked.txt,0/tmp/picked.txt,1");
  // Execute asks once; reading the items and calling FolderChanging open nothing more.
  EXPECT_EQ(Answers.Requests().size(), 1u);
}

// The open dialog's steps run the script's handlers; outside Execute its area is empty.
TEST_F(Dialogs, TheOpenDialogsStepsRunItsEvents) {
  // One handler serves three events, so each of the three Do calls adds a '+'. DoCanClose answers
  // True when the script has assigned no OnCanClose.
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
  // Both answers belong to a single Execute: refusing the first name makes the dialog ask again,
  // and that takes the second answer.
  TDialogScript Answers{{mrOk, "/tmp/first.txt"}, {mrOk, "/tmp/second.txt"}};
  // The handler reads D.FileName, so the name in question must be stored in the dialog before the
  // event fires. Pos returns 0 for /tmp/first.txt, which makes CanClose False, and a positive
  // index for /tmp/second.txt.
  EXPECT_EQ(RunProgram("var D, Log;\n"
                       "procedure CanClose(Sender: TObject; var CanClose: Boolean);\n"
                       "begin Log := Log + ExtractFileName(D.FileName) + ' '; "
                       "CanClose := Pos('second', D.FileName) > 0 end;\n"
                       "function Test; begin Log := ''; D := TOpenDialog.Create(nil); D.OnCanClose := CanClose;"
                       " Result := BoolToStr(D.Execute, True) + ' ' + Log + ExtractFileName(D.FileName); D.Free end;"
                       "\nbegin\nend."),
            "True first.txt second.txt second.txt");
  EXPECT_EQ(Answers.Requests().size(), 2u);
}

TEST_F(Dialogs, ButtonSetsOptionsAndTitledMessages) {
  // The picture dialog in the last case comes from this unit, which the fixture does not register.
  bind::RegisterUnit(ExtDlgs_2007());
  // Two of the cases show a dialog: TaskMessageDlg takes mrNo, which is 7, and ShowMessageFmt
  // takes mrOk.
  TDialogScript Answers{{mrNo}, {mrOk}};
  // Button sets are bit masks: 779 is 512 + 256 + 8 + 2 + 1, too large for a byte and so a word
  // (VarType 18), and 80 is 64 + 16. The second case joins plain ordinals without separators: 3,
  // 21, 15, 2 and 12 read '32115212'.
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
  // PreviewClick(nil) must not add a request, so the count stays at two.
  ASSERT_EQ(Answers.Requests().size(), 2u);
  EXPECT_EQ(Answers.Requests()[0].Caption, "Title");
  EXPECT_EQ(Answers.Requests()[1].Text, "3 files in here");
}

TEST_F(Dialogs, ATaskDialogReportsTheButtonTheRadioButtonAndTheCheckBoxChosen) {
  // The second own button, the second radio button by caption, and the check box ticked.
  TDialogScript Answers{{101, "Keep both", {}, {}, clBlack, 1 << tfVerificationFlagChecked}};
  // The dialog's own buttons are numbered from 100 in the order added, so answer 101 selects
  // 'Skip' and FindButton(100) finds 'Replace' at index 0. Flags holds one bit per member, which
  // is why the script shifts by tfVerificationFlagChecked, as the answer does. TextWStr joins the
  // caption and the command link hint with a line break.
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
  // Title and Text travel as one string with a line break between them, while Caption stays
  // separate.
  EXPECT_EQ(Answers.Requests()[0].Text, "The file exists\nWhat now?");
}

TEST_F(Dialogs, NewerFileDialogsOfferTheirFileTypesAndTakeTheChoice) {
  AnsiString FilterSeen;
  TDialogAnswer Pick{mrOk, "/tmp/picked.txt"};
  // Acts on the dialog while it is being answered. The cast is unchecked and relies on
  // TFileOpenDialog being shown through a TOpenDialog, which fits the dkOpen request below.
  // FilterSeen is captured by reference, so it has to outlive Answers and is declared before it.
  Pick.Apply = [&](TObject* D) {
    auto* Open = static_cast<TOpenDialog*>(D);
    FilterSeen = Open->Filter();
    Open->SetFilterIndex(2);
  };
  TDialogScript Answers{Pick, {mrCancel}};
  // The filter index 2 set in Apply comes back as FileTypeIndex and counts from one, while
  // FileTypes[1] counts from zero; both mean 'Text'. Multiple selection is on, yet one chosen name
  // still gives a Files.Count of 1. The second Execute takes mrCancel and returns False.
  EXPECT_EQ(Run("var D, T; begin D := TFileOpenDialog.Create(nil); D.Title := 'Load';"
                "T := D.FileTypes.Add; T.DisplayName := 'Scripts'; T.FileMask := '*.pas;*.bas';"
                "T := D.FileTypes.Add; T.DisplayName := 'Text'; T.FileMask := '*.txt';"
                "D.FavoriteLinks.Add.Location := '/tmp';"
                "D.Options := [fdoAllowMultiSelect];"
                "Result := BoolToStr(D.Execute, True) + ',' + D.FileName + ',' + IntToStr(D.FileTypeIndex) + ',' + "
                "IntToStr(D.Files.Count) + ',' + D.FileTypes[1].FileMaskWStr + ',' + D.FavoriteLinks[0].Location + "
                "',' + BoolToStr(D.Execute, True); D.Free end"),
            "True,/tmp/picked.txt,2,1,*.txt,/tmp,False");
  EXPECT_EQ(FilterSeen, "Scripts|*.pas;*.bas|Text|*.txt");
  ASSERT_EQ(Answers.Requests().size(), 2u);
  EXPECT_EQ(Answers.Requests()[0].Kind, dkOpen);
  EXPECT_EQ(Answers.Requests()[0].Caption, "Load");
}

TEST_F(Dialogs, PageSetupFillsTheRecordFromThePrinterPaperAndTheMarginsChosen) {
  TDialogAnswer Margins{mrOk};
  Margins.Apply = [](TObject* D) { static_cast<TPageSetupDialog*>(D)->SetMarginLeft(1000); };
  TDialogScript Answers{Margins};
  // GetDefaults must not use up the one answer, which is meant for Execute. It fills in A4 paper,
  // 210 by 297 mm in hundredths of a millimetre. In the record, flags 0006 combine the Windows
  // values 2 for margins and 4 for thousandths of an inch; psoWarning adds no bit, because Windows
  // has a flag only for leaving the warning out.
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
  // No TDialogScript is created here, since prepared answers would stand in for the window that
  // cannot be shown.
  test::TEnvScope Headless("QUILLWORK_HEADLESS", "1");
  for (const char* Script : {"begin ShowMessage('hello') end", "begin InputBox('Name', 'Your name', '') end"})
    EXPECT_NE(Run(Script).find("shows a window, and there is no display to show it on"), std::string::npos) << Script;
}

}  // namespace qw
