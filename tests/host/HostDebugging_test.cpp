// A script debugged end to end in the test host: the real module object with its script documents,
// commands and panels, on the host's scripting system, workspace and command launcher.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Host.h"
#include "HostScripting.h"
#include "ScriptUnits.h"
#include "base/Modules.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "components/editor/EditSource.h"
#include "components/grid/TreeList.h"
#include "editor/TextView.h"
#include "editor/CrossInfoClasses.h"
#include "editor/GlobalCrossInfo.h"
#include "module/CodeExplorer.h"
#include "module/DebugDialogs.h"
#include "module/DebugPanels.h"
#include "module/QuillworkModule.h"
#include "module/ScriptDocuments.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ScriptingSystem.h"
#include "server/ServerImplementation_Views.h"
#include "host-contract/Workspace.h"
#include "controls/ExtEdits.h"
#include "controls/TreeList.h"
#include "support/FormTestKit.h"
#include "support/LocalFileSystem.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

namespace qwhost {
namespace {

using namespace qw;
using namespace qw::RT_ClientServerInterface;

using fixtures::cUnit1;
using fixtures::cUnit2;

// It compiles and fails only when run, since X is 0 at the division. The trailing 3 is the
// zero-based number of that line, the numbering the documents' carets, breakpoints and marks use
// in these tests.
const char* const cFails =
    "var X, Y;\n"
    "begin\n"
    "  X := 0;\n"
    "  Y := 10 div X;\n"  // 3
    "end.\n";

/// The host with the module object loaded in this process: a project of two units and a unit that
/// fails, opened as script documents.
class HostDebugging : public test::FormTest {
protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run side by side in separate folders; the
    // removal below clears what an earlier run with the same id may have left.
    Folder = std::filesystem::temp_directory_path() / ("qwhostdebug-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    Write("Unit1.pas", cUnit1);
    Write("Unit2.pas", cUnit2);
    Write("Fails.pas", cFails);
    // The project lists the two units alone; Fails.pas lies in the same folder but belongs to no
    // project, and the tests open it directly.
    Write("Script.PrjScr", "[Document1]\nDocumentPath=Unit1.pas\n[Document2]\nDocumentPath=Unit2.pas\n");
    Host = std::make_unique<THost>((Folder / "Options/").string());
    SetClient(&Host->Client);
    Libraries = std::make_unique<fixtures::THostLibraries>(*Host);
    Host->Workspace.AddProject((Folder / "Script.PrjScr").string());
    Module = TAbstractTextModule::New<TQuillworkModule>(&Host->Client);
    // The module now has two holders, this list and the fixture's Module, and TearDown has to let
    // go of both.
    Host->Modules.emplace_back(static_cast<IServerModule*>(Module.Get()));
    // The paused script turns the host's loop: the module's deferred calls arrive through it.
    Host->Scripting->LoopTurn = [this](bool) {
      // The count runs over the whole test and is not reset between pauses: turns 1 to 10000 do
      // their work, and from the 10001st the callback answers false, so a script left paused
      // cannot keep the test turning for ever.
      if (++Turns > 10000) return false;
      Pump();
      Host->Idle();
      return true;
    };
    // The order of the names fixes the indexes by which the tests pick a panel: Panels[1] is the
    // call stack because its name stands second.
    for (const char* Name : {"QuillworkBreakPoints", "QuillworkCallStack", "QuillworkWatchList"}) {
      ComPtr<IServerView> View =
          OleCheck(&IClient::GetServerViewFromName, static_cast<IClient*>(&Host->Client), Utf8ToWide(Name));
      // A fatal failure in SetUp keeps the test's body from running, so no test indexes a Panels
      // list that is too short; TearDown still runs.
      ASSERT_TRUE(View) << Name;
      // The cast to TDebugPanelForm is unchecked and relies on the three names above standing for
      // such forms. Panels holds plain pointers that own nothing.
      Panels.push_back(static_cast<TDebugPanelForm*>(dynamic_cast<TExternalForm*>(View.Get())->Form()));
      Panels.back()->Show();
    }
  }
  // Takes things down from the users to the used: the dialog, the fixture's pointers and
  // references, the host's view, panels and modules, and last the host itself. Panels is emptied
  // before the host drops its own panels, so no pointer to a destroyed form stays behind.
  void TearDown() override {
    CloseEvaluateForm();
    Panels.clear();
    Documents.clear();
    Host->CurrentView = nullptr;
    Host->Panels.clear();
    Host->Modules.clear();
    Module = nullptr;
    // Delivers calls still deferred by the module while the host they may reach is alive; after
    // Host.reset() it would be too late.
    Pump();
    Libraries.reset();
    SetClient(nullptr);
    Host.reset();
    std::filesystem::remove_all(Folder);
    test::FormTest::TearDown();
  }

  void Write(const char* Name, const char* Text) { std::ofstream(Folder / Name) << Text; }
  WideString Path(const char* Name) { return Utf8ToWide((Folder / Name).string()); }
  /// Opens the file through the host, as the debugger's documents open.
  TScriptDocument* Open(const char* Name) {
    // The reference is kept under the short file name, which is how Doc, Pane, Command and the
    // mark readers find the document. A file must therefore be opened first: their at() throws for
    // a name that was not. The result is null if the document is of another class, which the tests
    // assert against.
    ComPtr<IServerDocument> Doc =
        OleCheck(&IClient::OpenDocument, static_cast<IClient*>(&Host->Client), WideString(u"QUILLWORK"), Path(Name));
    Documents[Name] = Doc;
    return dynamic_cast<TScriptDocument*>(Doc.Get());
  }
  TScriptDocument* Doc(const char* Name) { return dynamic_cast<TScriptDocument*>(Documents.at(Name).Get()); }
  TTextView* Pane(const char* Name) { return Doc(Name)->ActivePane(); }
  /// Runs a module command in the document's view, as the Script menu does.
  void Command(const char* Name, const char* Document) {
    // View 0 is the text view; the code explorer is view 1 of the same document.
    ComPtr<IServerDocumentView> View = OleCheck(&IServerDocument::GetView, Documents.at(Document), Integer(0));
    // The view is given twice, as the host's current view and as the message's own argument, so
    // both name the same document.
    Host->CurrentView = View;
    std::string Process = std::string("Quillwork:") + Name;
    // An empty parameter string in a writable buffer, passed with its size.
    char Params[256] = {};
    OleCheck(Host->Launcher.SendMessage(Process.data(), Params, Integer(sizeof Params), View.Get()));
  }
  /// Where the script is paused, as "Unit:line".
  std::string Where() {
    // Cuts the name between the last slash and the last dot: in "/t/Unit1.pas" these stand at 2
    // and 8, so five characters from 3 give "Unit1". The line stays zero-based, so "Unit1:4" is
    // the fifth line.
    const std::string F = WideToUtf8(Host->Scripting->ExecutionPoint().FileName);
    return F.substr(F.rfind('/') + 1, F.rfind('.') - F.rfind('/') - 1) + ":" +
           std::to_string(Host->Scripting->ExecutionPoint().Line);
  }
  /// The lines of the document that carry the execution point.
  std::vector<Integer> ExecutionMarks(const char* Name) {
    // Looks at every line instead of the expected one, so a mark left behind on another line shows
    // up too.
    std::vector<Integer> Lines;
    for (Integer L = 0; L < Doc(Name)->GetLineCount(); ++L)
      if (HasExecutionPointMark(Pane(Name), L)) Lines.push_back(L);
    return Lines;
  }
  /// The breakpoint lines of a file as the host's list has them and as the document marks them.
  std::pair<std::vector<Integer>, std::vector<Integer>> BreakPoints(const char* Name) {
    // The two lists are gathered independently, one from the scripting system and one from the
    // editor's pane, so comparing them shows whether the module keeps them in step. Both count
    // lines from zero.
    std::vector<Integer> Listed, Marked;
    ComPtr<IScriptBreakPointList> List =
        OleCheck(&IScriptingSystem::GetBreakPointList, static_cast<IScriptingSystem*>(Host->Scripting.get()));
    ComPtr<IFileBreakPointList> Points = OleCheck(&IScriptBreakPointList::GetFileBreakPoints, List, Path(Name));
    // A null Points, for a file without a list of its own, leaves Listed empty.
    for (Integer I = 0; Points && I < OleCheck(&IFileBreakPointList::GetCount, Points); ++I) {
      ComPtr<IBreakPoint> B;
      if (Supports(OleCheck(&IFileBreakPointList::GetItem, Points, I), B))
        Listed.push_back(OleCheck(&IBreakPoint::GetLine, B));
    }
    for (Integer L = 0; L < Doc(Name)->GetLineCount(); ++L)
      if (HasBreakpointMark(Pane(Name), L)) Marked.push_back(L);
    return {Listed, Marked};
  }
  /// A panel's rows, each as its shown values joined by "|".
  std::vector<std::string> Rows(TDebugPanelForm* Panel, Integer Columns) {
    std::vector<std::string> Out;
    for (Integer I = 0; I < Panel->Grid->Count(); ++I) {
      std::string Row;
      // The bar goes before each column but the first, so an empty last cell leaves a bar at the
      // end, as in "Unit1.pas|5|".
      for (Integer C = 0; C < Columns; ++C) Row += (C ? "|" : "") + std::string(Panel->Grid->Items(I)->Strings(C));
      Out.push_back(Row);
    }
    return Out;
  }
  /// Runs what the commands asked for: the module's deferred calls, then the host's loop, which
  /// starts the run.
  void Turn() {
    Pump();
    Host->Idle();
  }

  // Declared first, so it is built before the fixture's other members and destroyed after them.
  test::TLocalFileSystem FileSystem;
  std::filesystem::path Folder;
  std::unique_ptr<THost> Host;
  std::unique_ptr<fixtures::THostLibraries> Libraries;
  ComPtr<TQuillworkModule> Module;
  std::map<std::string, ComPtr<IServerDocument>> Documents;
  std::vector<TDebugPanelForm*> Panels;  // breakpoints, call stack, watches
  int Turns = 0;
};

// The session is driven from inside the run: OnPaused records what is shown at a pause and sends
// the next command, and the records are checked once the run is over.
TEST_F(HostDebugging, AProjectRunsStopsStepsAndStopsThroughTheModule) {
  ASSERT_TRUE(Open("Unit1.pas"));
  // Unit2 is opened before the script enters it because the first pause already reads its marks.
  ASSERT_TRUE(Open("Unit2.pas"));
  TfrmQuillworkBreakPoints* BreakPointPanel = static_cast<TfrmQuillworkBreakPoints*>(Panels[0]);
  TDebugPanelForm* CallStack = Panels[1];
  TDebugPanelForm* Watches = Panels[2];

  // A breakpoint toggled at the caret, a watch added on the word at the caret.
  Doc("Unit1.pas")->SetCaretPos(0, 4, false);
  Command("ToggleBreakPoint", "Unit1.pas");
  EXPECT_EQ(BreakPoints("Unit1.pas").first, std::vector<Integer>{4});
  EXPECT_EQ(BreakPoints("Unit1.pas").second, std::vector<Integer>{4}) << "the host's notification marked it";
  EXPECT_EQ(Rows(BreakPointPanel, 3), std::vector<std::string>{WideToUtf8(Path("Unit1.pas")) + "|5|"});
  Doc("Unit1.pas")->SetCaretPos(2, 3, false);
  {
    // Lives for this block alone, so the prepared mrOk answers the dialog of this command and no
    // later one.
    TDialogScript Dialogs{{mrOk}};
    Command("AddWatch", "Unit1.pas");
  }
  EXPECT_EQ(Rows(Watches, 2), std::vector<std::string>{"X|Process not accessible"});

  // Holds copies of the texts and line numbers, since the panels and marks have changed again by
  // the time they are checked.
  struct TPause {
    std::string Where;
    std::vector<Integer> Unit1Marks, Unit2Marks;
    std::string Watch, Frames, Evaluated;
  };
  std::vector<TPause> Pauses;
  // At each pause: what the documents and panels show, then the next command.
  const std::vector<std::pair<const char*, const char*>> Next = {{"StepInto", "Unit1.pas"},
                                                                 {"StepOver", "Unit2.pas"},
                                                                 {"StepOver", "Unit2.pas"},
                                                                 {"StepOver", "Unit2.pas"},
                                                                 {"Stop", "Unit1.pas"}};
  Host->Scripting->OnPaused = [&] {
    TPause P{Where(), ExecutionMarks("Unit1.pas"), ExecutionMarks("Unit2.pas"), Rows(Watches, 2).at(0), "", ""};
    for (Integer I = 0; I < CallStack->Grid->Count(); ++I)
      P.Frames += (I ? "; " : "") + CallStack->Grid->Items(I)->Strings(0) + "@" + CallStack->Grid->Items(I)->Strings(2);
    // One pause is recorded so far, so this is the second, at Unit2:3 inside Twice, where the
    // argument a can be evaluated. The selection covers columns 12 to 17, the five characters "a *
    // 2".
    if (Pauses.size() == 1) {
      // The argument of the routine, selected in its unit.
      Pane("Unit2.pas")->EditSource()->SetSelection({12, 4}, {17, 4});
      Command("ShowEvaluateDialog", "Unit2.pas");
      // Without a form Evaluated stays empty and the comparison after the run fails, instead of a
      // null pointer being followed here.
      if (EvaluateForm())
        P.Evaluated = EvaluateForm()->txtExpression->GetText() + "=" + EvaluateForm()->txtResult->GetText();
    }
    Pauses.push_back(P);
    // The pause has just been added, so the first takes index 0, StepInto, and the fifth index 4,
    // Stop. A sixth would get min(6, 5) - 1 = 4, Stop again, so an unexpected pause ends the run
    // and is reported by the count below.
    const auto& [Name, Document] = Next.at(std::min(Pauses.size(), Next.size()) - 1);
    Command(Name, Document);
  };
  Command("RunMacro", "Unit1.pas");
  EXPECT_EQ(Host->Scripting->State(), THostScriptingSystem::dsIdle) << "the run waits for the message loop";
  // The whole run takes place inside this call, the pauses included, because a paused script turns
  // the host's loop itself.
  Turn();

  // Fatal, because the checks below index Pauses directly.
  ASSERT_EQ(Pauses.size(), 5u);
  // The breakpoint at Unit1:4 stops first, StepInto enters the routine at Unit2:3, two steps go
  // through its lines and the third returns to the line after the call.
  const std::vector<std::string> Where = {"Unit1:4", "Unit2:3", "Unit2:4", "Unit2:5", "Unit1:5"};
  // Every frame, innermost first, with its unit, routine and line; the caller in the other unit
  // stands at its call.
  const std::vector<std::string> Frames = {"Unit1 (line 5)@4", "Unit2.Twice (line 4)@3; Unit1 (line 5)@4",
                                           "Unit2.Twice (line 5)@4; Unit1 (line 5)@4",
                                           "Unit2.Twice (line 6)@5; Unit1 (line 5)@4", "Unit1 (line 6)@5"};
  for (size_t I = 0; I < Pauses.size(); ++I) {
    SCOPED_TRACE(Where[I]);
    const TPause& P = Pauses[I];
    EXPECT_EQ(P.Where, Where[I]);
    const bool InUnit1 = Where[I].rfind("Unit1", 0) == 0;
    // Skips the six characters of "Unit1:" or "Unit2:", so "Unit2:3" gives 3.
    const std::vector<Integer> Line = {std::stoi(Where[I].substr(6))};
    EXPECT_EQ(P.Unit1Marks, InUnit1 ? Line : std::vector<Integer>{}) << "the execution point is in one document";
    EXPECT_EQ(P.Unit2Marks, InUnit1 ? std::vector<Integer>{} : Line);
    // Watches are evaluated where the script is paused.
    EXPECT_EQ(P.Watch, InUnit1 ? "X|5" : "X|Undeclared identifier: X");
    EXPECT_EQ(P.Frames, Frames[I]);
  }
  EXPECT_EQ(Pauses[1].Evaluated, "a * 2=10");
  EXPECT_TRUE(Pauses[0].Evaluated.empty());

  // Stopped: the marks go, the Evaluate dialog closes, the panels know nothing of the script.
  EXPECT_EQ(Host->Scripting->State(), THostScriptingSystem::dsIdle);
  EXPECT_TRUE(ExecutionMarks("Unit1.pas").empty());
  EXPECT_TRUE(ExecutionMarks("Unit2.pas").empty());
  EXPECT_EQ(EvaluateForm(), nullptr);
  EXPECT_EQ(Rows(Watches, 2), std::vector<std::string>{"X|Process not accessible"});
  EXPECT_EQ(Rows(CallStack, 1), std::vector<std::string>{"Process not accessible"});
  // The breakpoint outlives the run: the same toggle at the same line further down removes it
  // instead of adding one.
  EXPECT_EQ(BreakPoints("Unit1.pas").first, BreakPoints("Unit1.pas").second);

  // Toggled off: list, marks and panel agree again.
  Doc("Unit1.pas")->SetCaretPos(0, 4, false);
  Command("ToggleBreakPoint", "Unit1.pas");
  EXPECT_TRUE(BreakPoints("Unit1.pas").first.empty());
  EXPECT_TRUE(BreakPoints("Unit1.pas").second.empty());
  EXPECT_TRUE(Rows(BreakPointPanel, 3).empty());
}

TEST_F(HostDebugging, ARunTimeErrorShowsItsLineInTheDocument) {
  ASSERT_TRUE(Open("Fails.pas"));
  Command("RunMacro", "Fails.pas");
  Turn();
  EXPECT_EQ(Host->Scripting->State(), THostScriptingSystem::dsIdle);
  std::vector<Integer> Errors;
  // Collecting all marked lines also proves that no other line is marked.
  for (Integer L = 0; L < Doc("Fails.pas")->GetLineCount(); ++L)
    if (HasErrorLineMark(Pane("Fails.pas"), L)) Errors.push_back(L);
  EXPECT_EQ(Errors, std::vector<Integer>{3});
  EXPECT_EQ(Pane("Fails.pas")->EditSource()->Caret().Y, 3);
}

TEST_F(HostDebugging, ARunTakesTheEditedTextAndItsMarksMeetTheLinesThatRun) {
  ASSERT_TRUE(Open("Fails.pas"));
  TfrmQuillworkBreakPoints* BreakPointPanel = static_cast<TfrmQuillworkBreakPoints*>(Panels[0]);
  TEasyEditSource* Source = Pane("Fails.pas")->EditSource();
  // Two statements typed above the failing line, not saved; a breakpoint on the first of them.
  Source->Insert({0, 3}, "  WriteLn('edited');\n  Y := 1;\n");
  Doc("Fails.pas")->SetCaretPos(0, 4, false);
  Command("ToggleBreakPoint", "Fails.pas");
  std::vector<std::string> Pauses;
  // At a pause RunMacro continues the script; were it started afresh, it would stop at the
  // breakpoint again and Pauses would hold more than one entry.
  Host->Scripting->OnPaused = [&] {
    Pauses.push_back(Where());
    Command("RunMacro", "Fails.pas");
  };
  // Remembers how many messages there were, so that the search below sees those of this run alone.
  const size_t From = Host->Messages.Lines().size();
  Command("RunMacro", "Fails.pas");
  Turn();
  EXPECT_EQ(Pauses, std::vector<std::string>{"Fails:4"}) << "the breakpoint stops the edited line";
  std::vector<Integer> Errors;
  for (Integer L = 0; L < Doc("Fails.pas")->GetLineCount(); ++L)
    if (HasErrorLineMark(Pane("Fails.pas"), L)) Errors.push_back(L);
  EXPECT_EQ(Errors, std::vector<Integer>{5}) << "the error is marked on the line that failed";
  const std::vector<std::string> Messages = Host->Messages.LinesSince(From);
  // The file on disk has no WriteLn, so this output can come only from the text in the editor.
  EXPECT_NE(std::find(Messages.begin(), Messages.end(), "[Output] edited"), Messages.end())
      << ::testing::PrintToString(Messages);
  std::stringstream OnDisk;
  OnDisk << std::ifstream(Folder / "Fails.pas").rdbuf();
  EXPECT_EQ(OnDisk.str(), cFails) << "the run saved nothing";

  // The line with the breakpoint deleted in the editor: the list, the marks and the panel lose it.
  ASSERT_EQ(Rows(BreakPointPanel, 3).size(), 1u);
  Source->SetSelection({0, 4}, {0, 5});
  Source->ReplaceSelection("");
  EXPECT_TRUE(BreakPoints("Fails.pas").first.empty());
  EXPECT_TRUE(BreakPoints("Fails.pas").second.empty());
  EXPECT_TRUE(Rows(BreakPointPanel, 3).empty()) << "the panel sees the removal the edit made";
}

TEST_F(HostDebugging, AnOpenedScriptIsParsedIntoItsExplorerAndMarksItsCompileErrors) {
  Write("Broken.pas", "var Count;\nprocedure Show;\nbegin\n  Count := ;\nend;\nbegin\nend.\n");
  ASSERT_TRUE(Open("Unit2.pas"));
  ASSERT_TRUE(Open("Broken.pas"));
  // Waits until the unit's parse is finished, since the explorer and the error marks are filled
  // from it. The fatal assertions leave only this lambda, not the test.
  auto Parsed = [&](const char* Name) {
    const std::string File = WideToUtf8(Path(Name));
    crossinfo::TCrossInfo* Info = crossinfo::GetGlobalCrossInfo()->FindCrossInfo(File);
    ASSERT_TRUE(Info) << "the Pascal-syntax language knows " << Name;
    ASSERT_TRUE(Info->FindUnit(File)) << "opening registered the unit";
    EXPECT_TRUE(crossinfo::GetGlobalCrossInfo()->WaitForUnit(Info->FindUnit(File)));
  };
  Parsed("Unit2.pas");
  ComPtr<IServerDocumentView> View = OleCheck(&IServerDocument::GetView, Documents.at("Unit2.pas"), Integer(1));
  auto* Explorer = dynamic_cast<TCodeExplorerDocView*>(View.Get());
  ASSERT_TRUE(Explorer);
  std::vector<std::string> Paths;
  TCodeExplorerTree* Tree = Explorer->ExplorerForm()->Tree;
  // An empty tree starts the walk at null and leaves Paths empty. Paths end in a backslash, which
  // the expected texts below include.
  for (TdxTreeListNode* N = Tree->Count() ? Tree->Items(0) : nullptr; N; N = N->GetNext())
    Paths.push_back(TCodeExplorerTree::GetNodePath(N));
  EXPECT_NE(std::find(Paths.begin(), Paths.end(), "Procedures & Functions\\Twice\\"), Paths.end())
      << ::testing::PrintToString(Paths);
  EXPECT_NE(std::find(Paths.begin(), Paths.end(), "Variables\\Calls\\"), Paths.end());

  Parsed("Broken.pas");
  TEasyEditSource* Source = Pane("Broken.pas")->EditSource();
  ASSERT_EQ(Source->ErrorMarks().size(), 1u);
  EXPECT_EQ(Source->ErrorMarks()[0].Pos, TPoint(11, 3));
  EXPECT_FALSE(Source->ErrorMarks()[0].Message.empty());
  // Goes in just before the semicolon and makes the line "Count := 1;". The parse is then asked
  // for directly, so the test need not wait for the editor to start one.
  Source->Insert({11, 3}, "1");
  crossinfo::GetGlobalCrossInfo()->ParseNow(WideToUtf8(Path("Broken.pas")));
  Parsed("Broken.pas");
  EXPECT_TRUE(Source->ErrorMarks().empty()) << "the next parse of the mended text clears them";
}

}  // namespace
}  // namespace qwhost
