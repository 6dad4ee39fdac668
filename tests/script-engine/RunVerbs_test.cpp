/*
 * Drives the run verbs and the external runner against a fake that serves as both the IDE and its
 * active project. A typical test writes a project file, fills the unit list, starts a run and
 * keeps its handle in Project.Running, the one slot the verb states, the waiting helper and the
 * teardown look at. Reports from a run end up in the scripted dialogs and the watcher's counters,
 * so they are checked only after WaitForRun. The last test works without the fixture, on the error
 * text and the error block alone.
 */
#include "script-engine/scripter/RunVerbs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/NamedObjects.h"
#include "base/Process.h"
#include "base/Published.h"
#include "base/SpecialFolders.h"
#include "base/Threads.h"
#include "platform/Messages.h"
#include "script-engine/Startup.h"
#include "script-engine/core/Hub.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace qw {

/// Counts the engine broadcasts the run verbs make.
class TRunWatcher : public TMessageAnswer {
  QW_CLASS(TRunWatcher, TMessageAnswer)
public:
  // WParam carries a pointer to the error record; the file name is copied out so that a test can
  // check it after the broadcast is over.
  void Error(TMessage& M) {
    ++Errors;
    LastFile = reinterpret_cast<const TScriptErrorInfo*>(M.WParam)->FileName;
  }
  void Verbs(TMessage&) { ++VerbChanges; }
  int Errors = 0, VerbChanges = 0;
  AnsiString LastFile;
};

QW_PUBLISHED(TRunWatcher, "dcRunVerbs_test", Message(DCM_ScriptError, &TRunWatcher::Error),
             Message(DCM_VerbsChanged, &TRunWatcher::Verbs))

namespace {

// ActiveProject returns the object itself, so one fake answers both interfaces. RunningProgram
// hands out a reference, so a handle stored through it lands in Running, where the tests see it.
struct TFakeProject : IScriptProject, IScriptIDE {
  AnsiString File;
  std::vector<TProjectUnit> UnitList;
  bool SaveResult = true;
  std::shared_ptr<TScriptRunHandle> Running;
  AnsiString FileName() override { return File; }
  std::vector<TProjectUnit> Units() override { return UnitList; }
  bool Save() override { return SaveResult; }
  std::shared_ptr<TScriptRunHandle>& RunningProgram() override { return Running; }
  IScriptProject* ActiveProject() override { return this; }
};

// The state procedure edits a value that starts out enabled, so a verb for which State stays null
// counts as enabled.
bool Enabled(std::string_view Verb) {
  TVerbStateProc State = nullptr;
  TVerbExecuteProc Execute = nullptr;
  FindVerb(Verb, State, Execute);
  TVerbState S = vsEnabled | 1;
  if (State) State(S);
  return (S & vsEnabled) != 0;
}

class RunVerbs : public test::FormTest {
protected:
  void SetUp() override {
    RegisterRunVerbs();
    SetScriptIDE(&Project);
    Project.File = Temp.Path("project.qwproj");
  }
  void TearDown() override {
    // The cast gives null when there is no run or when the handle is the fake internal one, so
    // only an external process is stopped and waited for.
    if (auto* Run = dynamic_cast<TExternalRun*>(Project.Running.get())) {
      Run->Stop();
      Run->WaitForEnd();
    }
    Project.Running.reset();
    // Runs what is still queued for this thread while Project and Watcher exist; the IDE pointer
    // to Project is cleared only after that.
    CheckSynchronize();
    SetScriptIDE(nullptr);
    // The procedure a test installs captures that test's locals by reference, and they are gone by
    // now, so it must not stay registered.
    SetInternalRunProc(nullptr);
    Finalize_dchook();
    test::FormTest::TearDown();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // runner is launched.
  void WriteProject(const std::string& Text) { std::ofstream(Project.File) << Text; }
  /// Waits for the external run to end, showing what it reports meanwhile.
  void WaitForRun() {
    auto* Run = dynamic_cast<TExternalRun*>(Project.Running.get());
    // A failure here leaves only this helper; the calling test goes on.
    ASSERT_NE(Run, nullptr);
    Run->WaitForEnd();
    CheckSynchronize();
  }
  test::TTempFolder Temp;
  TFakeProject Project;
  TRunWatcher Watcher;
};

TEST_F(RunVerbs, TheRunnerReportsAScriptErrorOnceThroughTheSharedBlock) {
  WriteProject("[Document1]\nDocumentPath=Unit1.xyz\n");
  Project.UnitList = {{"Unit1", Temp.Path("Unit1.xyz"), ""}};
  TDialogScript Dialogs;
  Dialogs.Answer(mrOk);
  ASSERT_TRUE(Enabled("Run.Run"));
  // The runner program of the build, not the one beside the test program.
  Project.Running = LaunchExternalRunner(Project.File, QW_DCRUNNER);
  WaitForRun();
  ASSERT_EQ(Dialogs.Requests().size(), 1u);
  EXPECT_EQ(Dialogs.Requests()[0].Text, "No Script Runner registered for xyz file type\r\nFile : " +
                                            Temp.Path("Unit1.xyz") + "\r\n at Line:1, Char:1. ");
  EXPECT_EQ(Watcher.Errors, 1);
  EXPECT_EQ(Watcher.LastFile, Temp.Path("Unit1.xyz"));
  EXPECT_GE(Watcher.VerbChanges, 1);
  EXPECT_FALSE(Project.Running->IsActive());
  // The ended run's handle is still in Project.Running, so this shows that the verb goes by
  // IsActive and not by the handle being null.
  EXPECT_TRUE(Enabled("Run.Run"));
}

TEST_F(RunVerbs, TheRunnerRunsAJavaScriptUnitAndReportsItsRuntimeError) {
  struct TCase {
    const char* Source;
    // Number of dialogs expected: none for the clean script, one for the call to an undefined
    // routine.
    size_t Shown;
  } Cases[] = {{"var a = 1;\n", 0}, {"var a = 1;\nvar b = 2;\nnoSuchRoutine();\n", 1}};
  for (TCase& C : Cases) {
    SCOPED_TRACE(C.Source);
    // Notes.txt is never created, yet the first case expects no dialog, so the runner has to pass
    // over a document of that type without an error.
    WriteProject("[Document1]\nDocumentPath=Notes.txt\n[Document2]\nDocumentPath=Unit1.js\n");
    std::ofstream(Temp.Path("Unit1.js")) << C.Source;
    TDialogScript Dialogs;
    Dialogs.Answer(mrOk);
    Project.Running = LaunchExternalRunner(Project.File, QW_DCRUNNER);
    WaitForRun();
    std::vector<AnsiString> Shown;
    for (const TDialogRequest& R : Dialogs.Requests()) Shown.push_back(R.Text);
    ASSERT_EQ(Shown.size(), C.Shown);
    if (!Shown.empty()) {
      EXPECT_NE(Shown[0].find("noSuchRoutine"), AnsiString::npos) << Shown[0];
      EXPECT_NE(Shown[0].find("File : " + Temp.Path("Unit1.js") + "\r\n at Line:3, Char:1. "), AnsiString::npos);
    }
    Project.Running.reset();
  }
}

TEST_F(RunVerbs, TheVerbsFollowTheRunAndResetEndsIt) {
  EXPECT_FALSE(Enabled("Run.Run"));  // no units
  EXPECT_FALSE(Enabled("Run.InternalRun"));
  EXPECT_FALSE(Enabled("Run.ProgramReset"));
  WriteProject("sleep\n");
  Project.UnitList = {{"Unit1", Temp.Path("Unit1.pas"), ""}};
  EXPECT_TRUE(Enabled("Run.Run"));
  // The sleeping child keeps the run active while the verb states are checked.
  Project.Running = LaunchExternalRunner(Project.File, QW_SE_RUNNER_CHILD);
  EXPECT_FALSE(Enabled("Run.Run"));
  EXPECT_FALSE(Enabled("Run.InternalRun"));
  EXPECT_TRUE(Enabled("Run.ProgramReset"));
  try {
    // Executing the verb despite its disabled state must still be refused, by an exception; the
    // next line is reached only if none is thrown.
    ExecuteVerb("Run.Run");
    ADD_FAILURE() << "a second run started";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Program is already launched");
  }
  ExecuteVerb("Run.ProgramReset");
  WaitForRun();
  EXPECT_TRUE(Enabled("Run.Run"));
  EXPECT_FALSE(Enabled("Run.ProgramReset"));
}

TEST_F(RunVerbs, ABlockWhoseLengthLiesIsNotReadAndTheNextErrorIs) {
  WriteProject("forged\n");
  Project.UnitList = {{"Unit1", Temp.Path("Unit1.pas"), ""}};
  TDialogScript Dialogs;
  Dialogs.Answer(mrOk);
  Project.Running = LaunchExternalRunner(Project.File, QW_SE_RUNNER_CHILD);
  WaitForRun();
  // One dialog, holding the second report, shows both that the bad block was dropped and that the
  // channel still worked afterwards.
  ASSERT_EQ(Dialogs.Requests().size(), 1u);
  EXPECT_EQ(Dialogs.Requests()[0].Text, "second\r\nFile : second.pas\r\n at Line:1, Char:1. ");
}

TEST_F(RunVerbs, OnlyTheHostInstanceThatStartedTheRunIsReached) {
  WriteProject("[Document1]\nDocumentPath=Unit1.js\n");
  // The test plays the host itself by creating the event and the block under the runner's names.
  // Unit1.js is never written, so the runner has an error to report.
  auto Event = TNamedEvent::Create(cRunnerErrorEventName, false, false);
  auto Block = TSharedMemory::Create(cRunnerErrorBlockName, cScriptErrorBlockSize);
  TProcessStartInfo Start;
  Start.Arguments = {QW_DCRUNNER, Project.File, ""};
  Start.Environment = {{"QUILLWORK_INSTANCE", "another-host"}};
  EXPECT_EQ(RunProcess(Start, 20000).ExitCode, 3);
  // The runner has already ended, so a zero wait is enough: the event stays unset for a foreign
  // instance id and is set for this host's own.
  EXPECT_EQ(Event->WaitFor(0), wrTimeout);
  Start.Environment = {{"QUILLWORK_INSTANCE", HostInstanceId()}};
  EXPECT_EQ(RunProcess(Start, 20000).ExitCode, 1);
  EXPECT_EQ(Event->WaitFor(0), wrSignaled);
}

TEST_F(RunVerbs, TheInternalRunGoesThroughTheScripter) {
  Project.UnitList = {{"Unit1", "u1.pas", ""}, {"Unit2", "u2.js", ""}};
  try {
    ExecuteVerb("Run.InternalRun");
    ADD_FAILURE() << "ran without a scripter";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Can't run");
  }
  struct TFakeRun : TScriptRunHandle {
    bool Active = true;
    bool IsActive() override { return Active; }
    void Stop() override { Active = false; }
  };
  auto Run = std::make_shared<TFakeRun>();
  std::vector<TProjectUnit> Given;
  // Records the units it is given, so an empty Given proves that the procedure was not called.
  SetInternalRunProc([&](const std::vector<TProjectUnit>& Units) {
    Given = Units;
    return Run;
  });
  Project.SaveResult = false;  // nothing runs when saving fails
  ExecuteVerb("Run.InternalRun");
  EXPECT_TRUE(Given.empty());
  Project.SaveResult = true;
  ExecuteVerb("Run.InternalRun");
  ASSERT_EQ(Given.size(), 2u);
  EXPECT_EQ(Given[1].FileName, "u2.js");
  EXPECT_TRUE(Enabled("Run.ProgramReset"));
  ExecuteVerb("Run.ProgramReset");
  // The reset has to reach Stop on the handle the verb stored, which is the same object as Run.
  EXPECT_FALSE(Run->Active);
}

TEST(RunnerProtocol, ErrorTextsAndBlocks) {
  EXCEPINFO E;
  E.Source = u"Compiler";
  E.Description = u"Undeclared identifier";
  // Character and line are passed counted from zero, character first, and shown counted from one:
  // 9 and 4 become Char:10 and Line:5.
  EXPECT_EQ(FormatScriptErrorMessage(E, "/p/Unit1.pas", 9, 4),
            "Compiler\r\nUndeclared identifier\r\nFile : /p/Unit1.pas\r\n at Line:5, Char:10. ");
  E.Source.clear();
  // An empty source or file name drops its whole line from the text.
  EXPECT_EQ(FormatScriptErrorMessage(E, "", 9, 4), "Undeclared identifier\r\n at Line:5, Char:10. ");

  // A description too long for the block is cut; the block reads back.
  std::vector<Byte> Block(cScriptErrorBlockSize);
  TScriptErrorInfo Info;
  Info.FileName = "big.pas";
  Info.LinePos = 7;
  Info.ExcepInfo.Description = WideString(100000, u'x');
  ASSERT_TRUE(WriteScriptErrorBlock(Block.data(), Block.size(), Info));
  TDCScriptErrorInfoWrapper Wrapper;
  Wrapper.LoadFromBuffer(Block.data(), Block.size());
  TScriptErrorInfo Back;
  Wrapper.ToErrorInfo(Back);
  EXPECT_EQ(Back.FileName, "big.pas");
  // The block keeps the position as given; one is added only when the message is formatted.
  EXPECT_EQ(Back.LinePos, 7);
  // Of the 100000 characters written, the first 1024 come back.
  EXPECT_EQ(Back.ExcepInfo.Description, WideString(1024, u'x'));
  // A buffer of 16 bytes is refused outright, unlike an overlong description, which is cut.
  EXPECT_FALSE(WriteScriptErrorBlock(Block.data(), 16, Info));

  EXPECT_EQ(ExternalRunnerPath(), ProgramFolder() + "dcrunner");
}

}  // namespace
}  // namespace qw
