#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"

namespace qw {

namespace {

class Dialogs : public test::BindingTest {
protected:
  void SetUp() override {
    BindingTest::SetUp();
    bind::RegisterUnit(Dialogs_2007());
  }
};

}  // namespace

TEST_F(Dialogs, MessagesAndQuestionsReachTheDialogsAndBringTheirAnswersBack) {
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
  ASSERT_EQ(Answers.Requests().size(), 5u) << "a wrong kind shows nothing";
  EXPECT_EQ(Answers.Requests()[0].Text, "Sure?");
  EXPECT_EQ(Answers.Requests()[1].Text, "hello");
  EXPECT_EQ(Answers.Requests()[2].Caption, "Name");
}

TEST(DialogsCounts, RegisterWhatTheUnitsDeclare) {
  const bind::TTotals D = bind::CountEntries(Dialogs_2007());
  EXPECT_EQ(D[size_t(bind::TKind::Routine)], 12u);
  EXPECT_EQ(D[size_t(bind::TKind::Constant)], 169u);
  EXPECT_EQ(D[size_t(bind::TKind::Variable)], 2u);
  const bind::TTotals E = bind::CountEntries(ExtDlgs_2007());
  EXPECT_EQ(E[size_t(bind::TKind::Class)], 4u);
  EXPECT_EQ(E[size_t(bind::TKind::Member)], 1u);
}

TEST_F(Dialogs, ButtonSetsOptionsAndTitledMessages) {
  bind::RegisterUnit(ExtDlgs_2007());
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
  EXPECT_EQ(Answers.Requests()[1].Text, "3 files in here");
}

TEST_F(Dialogs, WithoutADisplayAMessageFailsSayingSo) {
  test::TEnvScope Headless("QUILLWORK_HEADLESS", "1");
  for (const char* Script : {"begin ShowMessage('hello') end", "begin InputBox('Name', 'Your name', '') end"})
    EXPECT_NE(Run(Script).find("shows a window, and there is no display to show it on"), std::string::npos) << Script;
}

}  // namespace qw
