/*
 * Runs scripts through the host's scripting system and checks what its debugger, breakpoint and
 * watch lists, call stack and file service answer. Each test gets a fresh host and folder, a
 * module that records the debugger-UI calls and a handler that records list notifications. A run
 * is prepared, asked for, and then carried out inside Host->Idle. While the script is paused, the
 * OnPaused callback looks at it and chooses the next act; LoopTurn, where a test sets it, is
 * called while the script runs and can pause or end it. Line numbers given to and read from the
 * debugger count from 0.
 */
#include "HostScripting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

#include "Host.h"
#include "ScriptUnits.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "module/ScriptModule.idl.h"
#include "host-contract/ClientServerInterface.h"
#include "script-engine/hosting/ActiveScript.h"

namespace qwhost {
namespace {

using namespace qw;
using namespace qw::RT_ClientServerInterface;
using qw::ScriptModule::IScriptDebuggerUI;

/// The module's debugger-UI as the host calls it: every call as a line.
class TRecordingUI : public IScriptDebuggerUI {
public:
  // Kept in the order of the calls, and it grows over several runs unless a test clears it.
  std::vector<std::string> Calls;
  // Cuts the folder off, so the expected lines do not depend on the temporary folder:
  // "/tmp/a/Unit1.pas" gives "Unit1.pas". Without a slash rfind gives npos, and npos + 1 is 0, so
  // the whole name stays.
  std::function<std::string(const WideString&)> Name = [](const WideString& F) {
    return WideToUtf8(F).substr(WideToUtf8(F).rfind('/') + 1);
  };
  HRESULT QueryInterface(const GUID& IID, void** Obj) override {
    if (IID == IScriptDebuggerUI::IID || IID == IInterface::IID) {
      *Obj = static_cast<IScriptDebuggerUI*>(this);
      return S_OK;
    }
    *Obj = nullptr;
    return E_NOINTERFACE;
  }
  // The object is a member of the module, so its life does not hang on references and the count is
  // a constant.
  Integer AddRef() override { return 1; }
  Integer Release() override { return 1; }
  // Answers that the line was found, so the host sees a module that could show it.
  HRESULT ShowExecutionPoint(const WideString& F, Integer Line, LongBool* Found) override {
    Calls.push_back("exec " + Name(F) + ":" + std::to_string(Line));
    *Found = -1;
    return S_OK;
  }
  HRESULT ClearExecutionPoint() override {
    Calls.push_back("clear exec");
    return S_OK;
  }
  HRESULT ShowErrorLine(const WideString& F, Integer Line, Integer Column, LongBool* Found) override {
    Calls.push_back("error " + Name(F) + ":" + std::to_string(Line) + ":" + std::to_string(Column));
    *Found = -1;
    return S_OK;
  }
  HRESULT ClearErrorLine() override {
    Calls.push_back("clear error");
    return S_OK;
  }
  // Not recorded, so refreshes do not shift the positions the tests look at in Calls.
  HRESULT RefreshDebugPanels() override { return S_OK; }
};

/// A loaded module that answers the debugger-UI.
class TModuleWithUI : public TFakeIServerModule {
public:
  TRecordingUI UI;
  HRESULT QueryInterface(const GUID& IID, void** Obj) override {
    // Only the debugger-UI is handed to the member; requests for other interfaces go to the fake
    // module.
    if (IID == IScriptDebuggerUI::IID) return UI.QueryInterface(IID, Obj);
    return TFakeIServerModule::QueryInterface(IID, Obj);
  }
};

/// Records the breakpoint and watch notifications the host broadcasts.
class TListRecorder : public TFakeINotificationHandler {
public:
  // Holds "bp<code> file:line", with " off" added for a disabled breakpoint, or "w<code> id
  // expression" for a watch.
  std::vector<std::string> Seen;
  HRESULT HandleNotification(INotification* N) override {
    ComPtr<IBreakPointNotification> B;
    ComPtr<IWatchNotification> W;
    // One handler receives the notifications of both lists and tells them apart by the interface
    // they support; others are passed over without an entry.
    if (Supports(N, B)) {
      ComPtr<IBreakPoint> P = OleCheck(&IBreakPointNotification::GetBreakPoint, B);
      const std::string File = WideToUtf8(OleCheck(&IBreakPoint::GetFileName, P));
      Seen.push_back("bp" + std::to_string(OleCheck(&IBreakPointNotification::GetCode, B)) + " " +
                     File.substr(File.rfind('/') + 1) + ":" + std::to_string(OleCheck(&IBreakPoint::GetLine, P)) +
                     (OleCheck(&IBreakPoint::GetEnabled, P) ? "" : " off"));
    } else if (Supports(N, W)) {
      Seen.push_back("w" + std::to_string(OleCheck(&IWatchNotification::GetCode, W)) + " " +
                     std::to_string(OleCheck(&IWatchNotification::GetWatchId, W)) + " " +
                     WideToUtf8(OleCheck(&IWatchNotification::GetExpression, W)));
    }
    return S_OK;
  }
};

using fixtures::cUnit1;
using fixtures::cUnit2;

class HostScripting : public ::testing::Test {
protected:
  // Builds the surroundings in order: the scripts are on disk before the host exists, and the
  // module and the recorder are attached before a test touches a list or starts a run.
  void SetUp() override {
    SetScriptEngineFolder(QW_ENGINE_FOLDER);
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files.
    Folder = std::filesystem::temp_directory_path() / ("qwscripting-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a broken-off run with the same process id may have left.
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    Write("Unit1.pas", cUnit1);
    Write("Unit2.pas", cUnit2);
    Host = std::make_unique<THost>((Folder / "Options/").string());
    Host->Modules.emplace_back(&Module);
    OleCheck(Host->Client.RegisterNotificationHandler(&Recorder));
    System = Host->Scripting.get();
    Debugger = OleCheck(&IScriptingSystem::GetDebugger, static_cast<IScriptingSystem*>(System));
    BreakPoints = OleCheck(&IScriptingSystem::GetBreakPointList, static_cast<IScriptingSystem*>(System));
  }
  // The interface pointers lead into the host's scripting system, so they are let go before the
  // host is destroyed. The folder goes last, because the host's options lie in it.
  void TearDown() override {
    Debugger = nullptr;
    BreakPoints = nullptr;
    Host.reset();
    std::filesystem::remove_all(Folder);
  }
  WideString Path(const char* Name) { return Utf8ToWide((Folder / Name).string()); }
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // when the host reads it.
  void Write(const char* Name, const char* Text) { std::ofstream(Folder / Name) << Text; }
  Byte State() { return OleCheck(&IScriptDebugger::GetState, Debugger); }
  enum class TAct { Run, Into, Over, Stop };
  // Serves both to start a prepared run and, from within OnPaused, to say how a paused one goes
  // on.
  void Do(TAct Act) {
    switch (Act) {
      case TAct::Run: OleCheck(Debugger->Run(Variant())); break;
      case TAct::Into: OleCheck(Debugger->StepInto()); break;
      case TAct::Over: OleCheck(Debugger->StepOver()); break;
      case TAct::Stop: OleCheck(Debugger->Stop()); break;
    }
  }
  /// Prepares the file, asks for the run with Start and lets the host's loop run it.
  void RunFile(const char* Name, TAct Start) {
    // Walks the states of one whole run: prepared, running, idle. A failed ASSERT here leaves only
    // this helper; the calling test goes on.
    OleCheck(System->PrepareScript(Path(Name)));
    ASSERT_EQ(State(), THostScriptingSystem::dsPrepared);
    Do(Start);
    ASSERT_EQ(State(), THostScriptingSystem::dsRunning) << "the run waits for the host's loop";
    // The script runs to its end within this call, pauses included, so OnPaused must be set before
    // RunFile is called.
    Host->Idle();
    EXPECT_EQ(State(), THostScriptingSystem::dsIdle);
  }
  // Gives text in either case: the value, or the evaluator's message when the expression cannot be
  // evaluated.
  std::string Evaluate(const char* Expression) {
    return WideToUtf8(OleCheck(&IScriptDebugger::Evaluate, Debugger, Utf8ToWide(Expression), Integer(-1)));
  }
  /// Where the script is paused, as "Unit:line".
  std::string Where() {
    const auto& P = System->ExecutionPoint();
    const std::string F = WideToUtf8(P.FileName);
    return F.substr(F.rfind('/') + 1, F.rfind('.') - F.rfind('/') - 1) + ":" + std::to_string(P.Line);
  }

  std::filesystem::path Folder;
  // Module and Recorder are declared before Host, which is given their addresses, so they outlive
  // it.
  TModuleWithUI Module;
  TListRecorder Recorder;
  std::unique_ptr<THost> Host;
  // Borrowed from Host, and of no use once Host is reset.
  THostScriptingSystem* System = nullptr;
  ComPtr<IScriptDebugger> Debugger;
  ComPtr<IScriptBreakPointList> BreakPoints;
};

TEST_F(HostScripting, ABreakpointStopsTheRunAndStepsFollowTheUnits) {
  OleCheck(BreakPoints->Add(Path("unit1.pas"), 4, u"", -1));  // file names ignore case
  const std::vector<TAct> Steps = {TAct::Into, TAct::Over, TAct::Over, TAct::Over, TAct::Run};
  std::vector<std::string> Pauses, Values;
  System->OnPaused = [&] {
    Pauses.push_back(Where());
    EXPECT_EQ(State(), THostScriptingSystem::dsPaused);
    // The second pause is inside Twice, called with 5, so a is 5 and a * 3 is 15. By the fifth
    // pause the call has returned and Y holds 10.
    if (Pauses.size() == 2) {
      Values.push_back(Evaluate("a"));
      Values.push_back(Evaluate("a * 3"));
      Values.push_back(Evaluate("Nothing"));
    }
    if (Pauses.size() == 5) Values.push_back(Evaluate("Y"));
    const size_t I = Pauses.size() - 1;
    // A pause beyond the list is answered with Run, so an unexpected stop ends in a failed
    // comparison of Pauses and not in an index past the end.
    Do(I < Steps.size() ? Steps[I] : TAct::Run);
  };
  RunFile("Unit1.pas", TAct::Run);
  EXPECT_EQ(Pauses, (std::vector<std::string>{"Unit1:4", "Unit2:3", "Unit2:4", "Unit2:5", "Unit1:5"}))
      << "stepping over the end of a routine of another unit returns to its caller";
  ASSERT_EQ(Values.size(), 4u);
  EXPECT_EQ(Values[0], "5");
  EXPECT_EQ(Values[1], "15");
  EXPECT_NE(Values[2], "") << "an expression that cannot be evaluated answers the evaluator's text";
  EXPECT_EQ(Values[3], "10");
  // A run first takes away an error mark, then shows the execution point at each pause.
  EXPECT_EQ(Module.UI.Calls.front(), "clear error");
  EXPECT_EQ(Module.UI.Calls[1], "exec Unit1.pas:4");
  EXPECT_EQ(Module.UI.Calls.back(), "clear exec") << "the end of the run clears the execution point";
  // After the run there is no script to evaluate in, and the evaluator answers with this fixed
  // text.
  EXPECT_EQ(Evaluate("X"), "Process not accessible");
}

TEST_F(HostScripting, ABreakpointOnTheLastEndStopsOnlyWhenTheMainBlockEnds) {
  OleCheck(BreakPoints->Add(Path("Unit1.pas"), 6, u"", -1));
  std::vector<std::string> Pauses, Values;
  System->OnPaused = [&] {
    Pauses.push_back(Where());
    Values.push_back(Evaluate("X"));
    Do(TAct::Run);
  };
  RunFile("Unit1.pas", TAct::Run);
  EXPECT_EQ(Pauses, std::vector<std::string>{"Unit1:6"});
  EXPECT_EQ(Values, std::vector<std::string>{"11"}) << "every statement ran before";
}

TEST_F(HostScripting, StepOverPassesOverACallIntoAnotherUnit) {
  OleCheck(BreakPoints->Add(Path("Unit1.pas"), 4, u"", -1));
  std::vector<std::string> Pauses;
  System->OnPaused = [&] {
    Pauses.push_back(Where());
    Do(Pauses.size() < 3 ? TAct::Over : TAct::Run);
  };
  RunFile("Unit1.pas", TAct::Run);
  EXPECT_EQ(Pauses, (std::vector<std::string>{"Unit1:4", "Unit1:5"})) << "then the run ends";
}

TEST_F(HostScripting, StepIntoFromTheStartStopsAtTheFirstLineRun) {
  std::vector<std::string> Pauses;
  System->OnPaused = [&] {
    Pauses.push_back(Where());
    OleCheck(Debugger->Stop());
  };
  // Starts with a step instead of Run, so the first line executed pauses without a breakpoint.
  RunFile("Unit1.pas", TAct::Into);
  ASSERT_EQ(Pauses.size(), 1u) << "Stop ends the run at the pause";
  EXPECT_EQ(Pauses[0], "Unit2:7") << "the used unit's main block runs first";
}

TEST_F(HostScripting, RunToCursorStopsThereOnce) {
  std::vector<std::string> Pauses;
  System->OnPaused = [&] {
    Pauses.push_back(Where());
    Do(TAct::Run);
  };
  OleCheck(System->PrepareScript(Path("Unit1.pas")));
  // Starts the prepared run by itself, which is why RunFile, with its separate start, is not used
  // here.
  OleCheck(Debugger->RunToCursor(Path("Unit2.pas"), 4));
  Host->Idle();
  EXPECT_EQ(Pauses, (std::vector<std::string>{"Unit2:4"}));
}

TEST_F(HostScripting, AConditionalBreakpointStopsOnlyWhenItHolds) {
  Write("Loop.pas",
        "var I, S;\n"
        "begin\n"
        "  S := 0;\n"
        "  for I := 1 to 5 do\n"
        "    S := S + I;\n"  // 4
        "end.\n");
  OleCheck(BreakPoints->Add(Path("Loop.pas"), 4, u"I = 3", -1));
  std::vector<std::string> Values;
  System->OnPaused = [&] {
    // The pause comes before the line is executed: at I = 3 the sum holds 1 + 2 = 3, hence "3/3".
    Values.push_back(Evaluate("I") + "/" + Evaluate("S"));
    Do(TAct::Run);
  };
  RunFile("Loop.pas", TAct::Run);
  EXPECT_EQ(Values, (std::vector<std::string>{"3/3"}));
  // The last argument is the enabled state, 0 for off and -1 for on. OnPaused stays set for the
  // second run, so a stop would fill Values again.
  OleCheck(BreakPoints->Update(Path("Loop.pas"), 4, u"", 0));
  Values.clear();
  RunFile("Loop.pas", TAct::Run);
  EXPECT_TRUE(Values.empty()) << "a disabled breakpoint does not stop";
}

TEST_F(HostScripting, ARunTimeErrorShowsItsLine) {
  Write("Fails.pas",
        "var X, Y;\n"
        "begin\n"
        "  X := 0;\n"
        "  Y := 10 div X;\n"
        "end.\n");
  RunFile("Fails.pas", TAct::Run);
  // Counted from 0, this is the line with the division.
  EXPECT_EQ(System->LastError().Line, 3);
  ASSERT_FALSE(Module.UI.Calls.empty());
  // Only the beginning is compared, which leaves the column open.
  EXPECT_NE(std::find_if(Module.UI.Calls.begin(), Module.UI.Calls.end(),
                         [](const std::string& C) { return C.rfind("error Fails.pas:3:", 0) == 0; }),
            Module.UI.Calls.end());
}

TEST_F(HostScripting, AnUnhandledErrorEndsTheRunOnceAndWhatTheScriptWroteShowsInTheMessages) {
  // The class library's and the host's units are known, as in the module's own runs.
  Write("Fails.pas",
        "var L, N;\n"
        "begin\n"
        "  L := TStringList.Create;\n"
        "  L.Add('one');\n"
        "  Write('count ');\n"
        "  WriteLn(IntToStr(L.Count));\n"  // 5
        "  try\n"
        "    N := 1 div (L.Count - 1);\n"  // 7: caught below
        "  except\n"
        "    WriteLn('caught');\n"
        "  end;\n"
        "  N := 0;\n"
        "  N := Twice(10 div N);\n"  // 12: not caught
        "  WriteLn('after');\n"
        "end.\n");
  // An error in a routine of a used unit ends the whole run, not only the unit's call.
  Write("Maths.pas", "function Inverse(a): Integer;\nbegin\n  Result := 10 div a;\nend;\nbegin\nend.\n");
  Write("Calls.pas", "uses Maths;\nvar X;\nbegin\n  X := Inverse(0);\n  WriteLn('after');\nend.\n");
  const struct {
    const char* File;
    std::vector<std::string> Messages;
    const char* ErrorLine;
  } Cases[] = {
      {"Fails.pas", {"[Output] count 1", "[Output] caught", "Fails.pas(13): Division by zero"}, "error Fails.pas:12:"},
      {"Calls.pas", {"Maths.pas(3): Division by zero"}, "error Maths.pas:2:"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    // The host keeps its messages from case to case, so only those after this point belong to the
    // run. The module's calls are cleared for the same reason.
    const size_t From = Host->Messages.Lines().size();
    Module.UI.Calls.clear();
    RunFile(C.File, TAct::Run);
    std::vector<std::string> Seen = Host->Messages.LinesSince(From);
    // The sizes must agree before the loop reads both lists with one index.
    ASSERT_EQ(Seen.size(), C.Messages.size()) << ::testing::PrintToString(Seen);
    for (size_t I = 0; I < Seen.size(); ++I)
      EXPECT_NE(Seen[I].find(C.Messages[I]), std::string::npos) << Seen[I] << " / " << C.Messages[I];
    // Taking only calls that begin with "error " leaves out "clear error".
    std::vector<std::string> Errors;
    for (const std::string& Call : Module.UI.Calls)
      if (Call.rfind("error ", 0) == 0) Errors.push_back(Call);
    ASSERT_EQ(Errors.size(), 1u) << "the caught error is neither reported nor marked";
    EXPECT_EQ(Errors[0].rfind(C.ErrorLine, 0), 0u) << Errors[0];
  }
}

// A script form names controls of every library the module registers for form files: the host's
// copy of the engine reads them as the module's does.
TEST_F(HostScripting, AScriptFormReadsTheControlsOfEveryLibrary) {
  Write("Grid.pas",
        "unit Grid;\n\ninterface\n\nuses\n  Forms, Grids, Mask, DBCtrls, DBGrids;\n\ntype\n"
        "  TForm1 = class(TForm)\n    StringGrid1: TStringGrid;\n    MaskEdit1: TMaskEdit;\n"
        "    DBNavigator1: TDBNavigator;\n    DBGrid1: TDBGrid;\n  end;\n\nimplementation\n\n{$R *.DFM}\n\nend.\n");
  Write("Grid.dfm",
        "object Form1: TForm1\n  Caption = 'Grid'\n"
        "  object StringGrid1: TStringGrid\n    ColCount = 3\n  end\n"
        "  object MaskEdit1: TMaskEdit\n    EditMask = '000;1;_'\n  end\n"
        "  object DBNavigator1: TDBNavigator\n  end\n"
        "  object DBGrid1: TDBGrid\n  end\n"
        "end\n");
  // Creates the form and prints something of each control: the column count and the mask come from
  // the form file, while the class names show that the two controls without properties were made
  // as well.
  Write("ShowGrid.pas",
        "uses Grid;\nvar F;\nbegin\n  F := TForm1.Create(nil);\n"
        "  WriteLn(IntToStr(F.StringGrid1.ColCount) + ' ' + F.MaskEdit1.EditMask + ' ' + "
        "F.DBNavigator1.ClassName + ' ' + F.DBGrid1.ClassName);\nend.\n");
  const size_t From = Host->Messages.Lines().size();
  RunFile("ShowGrid.pas", TAct::Run);
  const std::vector<std::string> Seen = Host->Messages.LinesSince(From);
  ASSERT_EQ(Seen.size(), 1u) << ::testing::PrintToString(Seen);
  // Searched for within the message, since the line carries more than the script's own text.
  EXPECT_NE(Seen[0].find("3 000;1;_ TDBNavigator TDBGrid"), std::string::npos) << Seen[0];
}

TEST_F(HostScripting, EvaluationsRunWithBreakpointsOff) {
  // Paused before the call; Twice has a breakpoint that evaluations must not stop at.
  OleCheck(BreakPoints->Add(Path("Unit1.pas"), 4, u"", -1));
  OleCheck(BreakPoints->Add(Path("Unit2.pas"), 4, u"", -1));
  OleCheck(BreakPoints->Add(Path("Unit1.pas"), 5, u"Twice(X) = 10", -1));
  std::vector<std::string> Pauses, Values;
  System->OnPaused = [&] {
    Pauses.push_back(Where());
    if (Pauses.size() == 1) {
      // X is 5 at this pause, so Twice(X) + 1 gives 11.
      Values.push_back(Evaluate("Twice(3)"));
      Values.push_back(Evaluate("Twice(X) + 1"));
    }
    // Into leads to Unit2:3, Run from there to the breakpoint on Unit2:4, and the next Run to
    // Unit1:5, where the condition holds. Unit2:4 appears once in Pauses, so neither the
    // evaluations nor the condition stopped there.
    Do(Pauses.size() == 1 ? TAct::Into : TAct::Run);
  };
  RunFile("Unit1.pas", TAct::Run);
  EXPECT_EQ(Values, (std::vector<std::string>{"6", "11"}));
  EXPECT_EQ(Pauses, (std::vector<std::string>{"Unit1:4", "Unit2:3", "Unit2:4", "Unit1:5"}))
      << "a step after an evaluation goes on from the paused line; a condition's call does not stop";
}

TEST_F(HostScripting, PreparingAndStoppingBeforeTheRun) {
  OleCheck(System->PrepareScript(Path("Missing.pas")));
  EXPECT_EQ(State(), THostScriptingSystem::dsIdle) << "a file that is not there cannot be prepared";
  Do(TAct::Run);
  EXPECT_EQ(State(), THostScriptingSystem::dsIdle) << "nothing runs without a prepared script";
  OleCheck(System->PrepareScript(Path("Unit1.pas")));
  Do(TAct::Run);
  OleCheck(Debugger->Stop());
  EXPECT_EQ(State(), THostScriptingSystem::dsIdle) << "Stop drops a run that has not begun";
  bool Paused = false;
  System->OnPaused = [&] { Paused = true; };
  // Set after the Stop, so that a run still waiting could give itself away when Idle turns the
  // loop.
  OleCheck(BreakPoints->Add(Path("Unit1.pas"), 3, u"", -1));
  Host->Idle();
  EXPECT_FALSE(Paused);
}

TEST_F(HostScripting, ARunningScriptKeepsTheHostAliveAndCanBePausedOrStopped) {
  Write("Endless.pas",
        "var N;\n"
        "begin\n"
        "  N := 0;\n"
        "  while True do\n"
        "    N := N + 1;\n"  // 4
        "end.\n");
  // The user pauses it while it runs (Ctrl+Break): it pauses at the next line; there they
  // stop it.
  int Turns = 0;
  // Called while the script runs; true lets it go on, false means the host is ending. The pause is
  // asked for on the second turn, when the script is surely in its loop or on its way there.
  System->LoopTurn = [&](bool) {
    if (++Turns == 2) System->Pause();
    return true;
  };
  std::vector<std::string> Pauses;
  System->OnPaused = [&] {
    Pauses.push_back(Where());
    Do(TAct::Stop);
  };
  RunFile("Endless.pas", TAct::Run);
  ASSERT_EQ(Pauses.size(), 1u);
  // The pause can fall on the loop's test or on its body, depending on where the script was.
  EXPECT_TRUE(Pauses[0] == "Endless:3" || Pauses[0] == "Endless:4") << Pauses[0];
  // The host ends while the script runs: the script stops.
  System->OnPaused = nullptr;
  System->LoopTurn = [](bool) { return false; };
  RunFile("Endless.pas", TAct::Run);
}

// A Python or Perl script in a loop that never calls the host still lets the host's loop turn
// (its windows paint, its commands run), and Stop there ends the run, with no error.
TEST_F(HostScripting, AnEndlessPythonOrPerlScriptKeepsTheHostAliveAndStops) {
  const struct {
    const char* File;
    const char* Text;
  } Cases[] = {
      {"Endless.py", "n = 0\nwhile True:\n    n += 1\n"},
      {"Endless.pl", "my $n = 0;\nwhile (1) { $n++; }\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    Write(C.File, C.Text);
    int Turns = 0;
    System->LoopTurn = [&](bool) {
      // Stop is given from the host's loop and not at a pause, because these scripts run here
      // without OnPaused.
      if (++Turns == 3) Do(TAct::Stop);
      return true;
    };
    RunFile(C.File, TAct::Run);
    EXPECT_EQ(Turns, 3) << "the host's loop turned while the script ran, and not after the Stop";
    EXPECT_EQ(System->LastError().Message, "") << "a stop is no error";
  }
  // The host ends while the script runs: the script stops.
  System->LoopTurn = [](bool) { return false; };
  // Endless.py is still in the folder from the first case. RunFile itself checks that the state
  // returns to idle.
  RunFile("Endless.py", TAct::Run);
}

TEST_F(HostScripting, DroppedScriptsRunOnlyWhenTheUserAgrees) {
  Write("Tools.pas",
        "procedure Hello;\n"
        "begin\n"
        "  ShowMessage('hello');\n"  // 2
        "end;\n"
        "begin\n"
        "end.\n");
  Write("Tools.PrjScr", "[Document1]\nDocumentPath=Tools.pas\n");
  Host->Workspace.AddProject((Folder / "Tools.PrjScr").string());
  std::vector<std::string> Asked;
  bool Agree = false;
  // Stands in for the question to the user: it keeps the question and gives the answer the loop
  // below has set in Agree.
  System->Confirm = [&](const std::string& Question) {
    Asked.push_back(Question);
    return Agree;
  };
  std::vector<std::string> Pauses;
  System->OnPaused = [&] {
    Pauses.push_back(Where());
    Do(TAct::Stop);
  };
  // The pause comes before ShowMessage is executed, and OnPaused stops the run there, so no
  // message box is opened.
  OleCheck(BreakPoints->Add(Path("Tools.pas"), 2, u"", -1));
  // A script from a project is recognised by its breakpoint. The bare text has no file to set one
  // in, so it divides by zero and is recognised by the message it leaves.
  const struct {
    const char* Process;
    const char* Params;
    const char* Paused;  // where the run stops when the user agrees
  } Cases[] = {
      {"ScriptingSystem:RunScript", "ProjectName=Tools|ProcName=Tools.pas>Hello", "Tools:2"},
      {"ScriptingSystem:RunScriptText", "Text=X := 1 div 0", nullptr},
  };
  for (const auto& C : Cases) {
    // The launcher takes a writable buffer, so the text is copied together with its terminating
    // zero, which the size passed on includes.
    std::vector<char> Params(C.Params, C.Params + std::strlen(C.Params) + 1);
    // Refusal comes first, so nothing left from an agreed run can hide a script that started
    // without consent.
    for (bool Yes : {false, true}) {
      Agree = Yes;
      Asked.clear();
      Pauses.clear();
      const size_t Errors = Host->Messages.Lines().size();
      OleCheck(
          Host->Launcher.SendMessage(const_cast<AnsiChar*>(C.Process), Params.data(), Integer(Params.size()), nullptr));
      ASSERT_EQ(Asked.size(), 1u) << C.Process;
      if (!Yes) {
        EXPECT_EQ(State(), THostScriptingSystem::dsIdle) << "refused: nothing runs";
        continue;
      }
      // Sending the message only asks for the run; it is carried out here.
      Host->Idle();
      EXPECT_EQ(State(), THostScriptingSystem::dsIdle);
      if (C.Paused) EXPECT_EQ(Pauses, (std::vector<std::string>{C.Paused})) << C.Process;
      else EXPECT_GT(Host->Messages.Lines().size(), Errors) << "the dropped text ran and failed";
    }
  }
}

TEST_F(HostScripting, TheBreakpointListAnnouncesEveryChange) {
  const WideString U1 = Path("Unit1.pas"), U2 = Path("Unit2.pas");
  OleCheck(BreakPoints->Add(U1, 3, u"", -1));
  OleCheck(BreakPoints->Add(U1, 5, u"", -1));
  OleCheck(BreakPoints->Add(U2, 4, u"", -1));
  OleCheck(BreakPoints->Add(U1, 5, u"", 0));  // a place that has one: its state changes
  EXPECT_TRUE(OleCheck(&IScriptBreakPointList::Find, BreakPoints, Path("UNIT1.PAS"), Integer(5)));
  EXPECT_FALSE(OleCheck(&IScriptBreakPointList::Find, BreakPoints, U1, Integer(4)));
  OleCheck(BreakPoints->Remove(U1, 4));  // none there: nothing
  OleCheck(BreakPoints->Remove(U1, 3));
  EXPECT_EQ(Recorder.Seen, (std::vector<std::string>{"bp0 Unit1.pas:3", "bp0 Unit1.pas:5", "bp0 Unit2.pas:4",
                                                     "bp2 Unit1.pas:5 off", "bp1 Unit1.pas:3"}));
  ComPtr<IFileBreakPointList> List = OleCheck(&IScriptBreakPointList::GetFileBreakPoints, BreakPoints, U1);
  ASSERT_EQ(OleCheck(&IFileBreakPointList::GetCount, List), 1);
  ComPtr<IBreakPoint> B;
  ASSERT_TRUE(Supports(OleCheck(&IFileBreakPointList::GetItem, List, Integer(0)), B));
  EXPECT_EQ(OleCheck(&IBreakPoint::GetLine, B), 5);
  EXPECT_FALSE(OleCheck(&IBreakPoint::GetEnabled, B));
}

TEST_F(HostScripting, ShiftingLinesMovesTheFilesBreakpoints) {
  // With breakpoints at 2, 5 and 8, an inserted line moves those at or after it down by one, and a
  // deleted line moves only those after it up. Inserting at 5 gives 2, 6, 9, while deleting at 5
  // gives 2, 5, 7.
  const struct {
    const char* Name;
    Integer Line;
    bool Inserted;
    std::vector<Integer> After;
  } Cases[] = {
      {"a line inserted above moves all down", 0, true, {3, 6, 9}},
      {"a line inserted at a breakpoint moves it down", 5, true, {2, 6, 9}},
      {"a line inserted below moves none", 9, true, {2, 5, 8}},
      {"a line deleted above moves those after it up", 3, false, {2, 4, 7}},
      {"a line deleted at a breakpoint leaves it", 5, false, {2, 5, 7}},
  };
  const WideString U1 = Path("Unit1.pas"), U2 = Path("Unit2.pas");
  for (const auto& C : Cases) {
    for (Integer Line : {2, 5, 8}) OleCheck(BreakPoints->Add(U1, Line, u"", -1));
    OleCheck(BreakPoints->Add(U2, 8, u"", -1));
    // The file is named in another case than when the breakpoints were added, and must still
    // match.
    OleCheck(BreakPoints->LinesShifted(Path("UNIT1.pas"), C.Line, C.Inserted ? -1 : 0));
    std::vector<Integer> Lines;
    ComPtr<IFileBreakPointList> List = OleCheck(&IScriptBreakPointList::GetFileBreakPoints, BreakPoints, U1);
    for (Integer I = 0; I < OleCheck(&IFileBreakPointList::GetCount, List); ++I) {
      ComPtr<IBreakPoint> B;
      Supports(OleCheck(&IFileBreakPointList::GetItem, List, I), B);
      Lines.push_back(OleCheck(&IBreakPoint::GetLine, B));
    }
    EXPECT_EQ(Lines, C.After) << C.Name;
    EXPECT_TRUE(OleCheck(&IScriptBreakPointList::Find, BreakPoints, U2, Integer(8))) << "other files stay";
    // Clears the list for the next case, at the shifted places and not at 2, 5 and 8.
    for (Integer Line : Lines) OleCheck(BreakPoints->Remove(U1, Line));
    OleCheck(BreakPoints->Remove(U2, 8));
  }
}

TEST_F(HostScripting, TheWatchListNumbersItsWatches) {
  ComPtr<IScriptWatchList> Watches = OleCheck(&IScriptingSystem::GetWatchList, static_cast<IScriptingSystem*>(System));
  const Integer A = OleCheck(&IScriptWatchList::Add, Watches, WideString(u"X"));
  const Integer B = OleCheck(&IScriptWatchList::Add, Watches, WideString(u"Y + 1"));
  OleCheck(Watches->Change(A, u"X * 2"));
  OleCheck(Watches->Remove(B));
  OleCheck(Watches->Remove(B));  // gone already: nothing
  EXPECT_NE(A, B);
  // The numbers are taken from what Add returned, so the test asks only that they differ. The
  // removal still carries the watch's expression, and the second removal is silent.
  EXPECT_EQ(Recorder.Seen,
            (std::vector<std::string>{"w0 " + std::to_string(A) + " X", "w0 " + std::to_string(B) + " Y + 1",
                                      "w2 " + std::to_string(A) + " X * 2", "w1 " + std::to_string(B) + " Y + 1"}));
}

TEST_F(HostScripting, TheCallStackListsTheFramesInnermostFirst) {
  OleCheck(BreakPoints->Add(Path("Unit2.pas"), 4, u"", -1));
  // Collects each frame as "level text line". It lives on the test's stack, which is enough
  // because the run ends within RunFile.
  struct TReceiver : TFakeICallStackReceiver {
    std::vector<std::string> Entries;
    HRESULT AddCallStackEntry(Integer Level, const WideString&, const WideString& Text, Integer Line) override {
      Entries.push_back(std::to_string(Level) + " " + WideToUtf8(Text) + " " + std::to_string(Line));
      return S_OK;
    }
  } Receiver;
  System->OnPaused = [&] {
    OleCheck(Debugger->EnumCallStack(&Receiver));
    Do(TAct::Run);
  };
  RunFile("Unit1.pas", TAct::Run);
  ASSERT_FALSE(Receiver.Entries.empty());
  EXPECT_EQ(Receiver.Entries[0].rfind("0 ", 0), 0u);
  EXPECT_NE(Receiver.Entries[0].find("Twice"), std::string::npos) << Receiver.Entries[0];
  EXPECT_EQ(Receiver.Entries[0].substr(Receiver.Entries[0].size() - 2), " 4");
}

TEST_F(HostScripting, TheFileServiceAnswersFormFilesAndProjectNames) {
  ComPtr<IScriptFileService> Files =
      OleCheck(&IScriptingSystem::GetScriptFileService, static_cast<IScriptingSystem*>(System));
  const WideString Form = OleCheck(&IScriptFileService::GetFormFileName, Files, Path("Unit1.pas"));
  // The form file's name is answered even while no such file exists; whether there is one is a
  // separate question.
  EXPECT_FALSE(OleCheck(&IScriptFileService::HasFormFile, Files, Path("Unit1.pas")));
  // Write puts files into the test's folder, so only the file name is taken from the answer.
  Write(std::filesystem::path(WideToUtf8(Form)).filename().c_str(), "object Form1: TForm1\nend\n");
  EXPECT_TRUE(OleCheck(&IScriptFileService::HasFormFile, Files, Path("Unit1.pas")));
  ComPtr<IScriptUnit> Unit = OleCheck(&IScriptFileService::GetScriptUnit, Files, Path("Unit2.pas"));
  // Blanks around the name and the case of its letters do not matter; a name that is no routine of
  // the unit gives a negative index.
  EXPECT_EQ(OleCheck(&IScriptUnit::IndexOfProcedure, Unit, WideString(u" twice ")), 0) << "a routine of the unit";
  for (const char16_t* Other : {u"Calls", u"Calls := 0", u""})
    EXPECT_LT(OleCheck(&IScriptUnit::IndexOfProcedure, Unit, WideString(Other)), 0) << "not a routine";
  // Stored under one spelling of the project's path and asked for under another, so the lookup
  // must ignore case. No project file is written for it.
  OleCheck(System->StoreProjectStartupProc(Path("P.PrjScr"), u"Main"));
  EXPECT_EQ(
      OleCheck(&IScriptingSystem::GetProjectStartupProc, static_cast<IScriptingSystem*>(System), Path("p.prjscr")),
      u"Main");
}

}  // namespace
}  // namespace qwhost
