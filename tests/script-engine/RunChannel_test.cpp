// The external runner's channel: reports wait in a queue and are all shown in order, a runner that
// fails without a report or dies is shown as a failed run with its status, and the runner program
// runs Pascal-syntax projects through the scripter.
#include <gtest/gtest.h>

#include <fstream>

#include "base/Paths.h"
#include "base/Process.h"
#include "base/Threads.h"
#include "script-engine/Startup.h"
#include "script-engine/scripter/RunVerbs.h"
#include "script-engine/core/Hub.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"

namespace qw {
namespace {

class RunChannel : public test::FormTest {
protected:
  void TearDown() override {
    if (Run) {
      Run->Stop();
      Run->WaitForEnd();
    }
    Run.reset();
    CheckSynchronize();
    Finalize_dchook();
    test::FormTest::TearDown();
  }
  /// Runs a project whose first line is Text to its end and answers the messages it showed.
  std::vector<AnsiString> RunToEnd(const std::string& Text, const char* Runner = QW_SE_RUNNER_CHILD) {
    std::ofstream(Temp.Path("project.qwproj")) << Text;
    TDialogScript Dialogs;
    for (int I = 0; I < 30; ++I) Dialogs.Answer(mrOk);
    Run = LaunchExternalRunner(Temp.Path("project.qwproj"), Runner);
    Run->WaitForEnd();
    CheckSynchronize();
    std::vector<AnsiString> Shown;
    for (const TDialogRequest& R : Dialogs.Requests()) Shown.push_back(R.Text);
    return Shown;
  }
  test::TTempFolder Temp;
  std::shared_ptr<TExternalRun> Run;
};

TEST_F(RunChannel, ReportsWaitTheirTurnAndAllAreShownInOrder) {
  for (int Count : {3, 20}) {
    SCOPED_TRACE(Count);
    const std::vector<AnsiString> Shown = RunToEnd("reports " + std::to_string(Count) + "\n");
    ASSERT_EQ(Shown.size(), size_t(Count)) << "a report written before the last was shown is kept";
    for (int I = 0; I < Count; ++I)
      EXPECT_EQ(Shown[size_t(I)], "error " + std::to_string(I + 1) + "\r\nFile : unit.pas\r\n at Line:1, Char:1. ");
    EXPECT_TRUE(Run->Failed());
    EXPECT_EQ(Run->ExitCode(), 1);
  }
}

TEST_F(RunChannel, ARunnerThatFailsWithoutAReportOrDiesIsAFailedRunWithItsStatus) {
  struct TCase {
    const char* Project;
    Integer Status;
    bool Failed;
  } Cases[] = {
      {"exit 5\n", 5, true},
      {"crash\n", 128 + 9, true},
      {"exit 0\n", 0, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Project);
    const std::vector<AnsiString> Shown = RunToEnd(C.Project);
    EXPECT_EQ(Run->ExitCode(), C.Status);
    EXPECT_EQ(Run->Failed(), C.Failed);
    if (C.Failed) {
      ASSERT_EQ(Shown.size(), 1u);
      EXPECT_EQ(Shown[0], "Error running program : " + ExtractFileName(QW_SE_RUNNER_CHILD) + " ended with status " +
                              std::to_string(C.Status));
    } else {
      EXPECT_TRUE(Shown.empty());
    }
  }
  // A run the host stops has not failed.
  std::ofstream(Temp.Path("project.qwproj")) << "sleep\n";
  TDialogScript Dialogs;
  Run = LaunchExternalRunner(Temp.Path("project.qwproj"), QW_SE_RUNNER_CHILD);
  Run->Stop();
  Run->WaitForEnd();
  CheckSynchronize();
  EXPECT_EQ(Run->ExitCode(), 0);
  EXPECT_FALSE(Run->Failed());
  EXPECT_TRUE(Dialogs.Requests().empty());
}

TEST_F(RunChannel, TheRunnerRunsPascalProjects) {
  struct TCase {
    const char* Source;
    const char* Shown;  // a piece of the one message shown, or nullptr for none
  } Cases[] = {
      {"var A: Integer;\nbegin\n  A := 2;\nend.\n", nullptr},
      {"var A: Integer;\nbegin\n  A := 0;\n  A := 10 div A;\nend.\n", "\r\n at Line:4, Char:"},
      {"begin\n  NoSuchRoutine;\nend.\n", "NoSuchRoutine"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Source);
    std::ofstream(Temp.Path("Unit1.pas")) << C.Source;
    const std::vector<AnsiString> Shown =
        RunToEnd("[Document1]\nDocumentPath=Notes.txt\n[Document2]\nDocumentPath=Unit1.pas\n", QW_DCRUNNER);
    if (!C.Shown) {
      EXPECT_TRUE(Shown.empty()) << (Shown.empty() ? "" : Shown[0]);
      EXPECT_EQ(Run->ExitCode(), 0);
      continue;
    }
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_NE(Shown[0].find(C.Shown), AnsiString::npos) << Shown[0];
    EXPECT_NE(Shown[0].find("File : " + Temp.Path("Unit1.pas")), AnsiString::npos) << Shown[0];
    EXPECT_EQ(Run->ExitCode(), 1);
    EXPECT_TRUE(Run->Failed());
  }
}

}  // namespace
}  // namespace qw
