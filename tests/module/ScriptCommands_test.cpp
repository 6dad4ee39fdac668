/*
 * Runs the commands that RegisterScriptDebuggerCommands adds to a TCommandLauncher, with fakes in
 * place of the host. A command goes from the launcher to the context view, then to the view's
 * owner document, and from there to the interface that document answers: IScriptDocumentCommands
 * for the debugger commands, IDesignerTabs for the form switch. A test chooses what the document
 * answers and thereby which commands are enabled. Results are read from the call journal, from the
 * fakes' fields or from the error box.
 */
#include "module/ScriptCommands.h"

#include <gtest/gtest.h>

#include "base/SafeCall.h"
#include "module/ScriptModule.fakes.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "server/ServerImplementation.h"
#include "support/FormTestKit.h"
#include "ui/Dialogs.h"

namespace qw {
namespace {

using namespace RT_ClientServerInterface;
using namespace ScriptModule;

/// The launcher with the module's commands, and a view whose owner document answers what the
/// test lets it.
class ScriptCommands : public test::FormTest {
protected:
  TFakeIClient Client;
  TCommandLauncher Launcher;
  TFakeIServerDocument Document;
  TFakeIServerDocumentView View;
  TFakeIScriptDocumentCommands Commands;
  TFakeIDesignerTabs Tabs;

  void SetUp() override {
    SetClient(&Client);
    RegisterScriptDebuggerCommands(Launcher);
    // Until a test calls FakeAnswer, the document answers neither command interface, so the
    // starting state is a view of some other kind of document.
    View.Results.GetOwnerDocument = &Document;
  }
  void TearDown() override {
    View.Results.GetOwnerDocument = nullptr;
    // The global client pointer must not outlive the fixture's Client member.
    SetClient(nullptr);
    FormTest::TearDown();
  }
  // Returns just the enabled flag; a result other than S_OK is reported, but the caller still gets
  // a value. The flag is compared with 0 because a LongBool may hold nonzero values other than 1
  // for true.
  bool Enabled(const char* Command, IServerDocumentView* Context) {
    LongBool On = 0, Checked = 0, Visible = 0;
    // The call takes no buffer lengths, so both text buffers must have the size of the shared
    // constant.
    AnsiChar Caption[cCommandStateTextSize] = {}, Image[cCommandStateTextSize] = {};
    EXPECT_EQ(Launcher.GetCommandState(const_cast<AnsiChar*>(Command), const_cast<AnsiChar*>(""), Context, On, Checked,
                                       Visible, Caption, Image),
              S_OK);
    return On != 0;
  }
  // Expects S_OK even when the command does nothing or its method throws, since such an error goes
  // to a message box and not into the result.
  void Launch(const char* Command, IServerDocumentView* Context) {
    AnsiChar Params[16] = {};
    EXPECT_EQ(Launcher.LaunchCommand(const_cast<AnsiChar*>(Command), Params, sizeof Params, Context), S_OK);
  }
};

// AddWatch is left out because it stays enabled without a script document, and ToggleFormDesigner
// because it depends on IDesignerTabs.
constexpr const char* cDocumentCommands[] = {"RunMacro",
                                             "RunToCursor",
                                             "StepInto",
                                             "StepOver",
                                             "ToggleBreakPoint",
                                             "ShowEvaluateDialog",
                                             "AddBreakPoint",
                                             "Stop",
                                             "SetProjectStartupProc"};

TEST_F(ScriptCommands, EachCommandCallsItsMethodAndAsksItsState) {
  Document.FakeAnswer(IScriptDocumentCommands::IID, &Commands);
  idl::TFakeJournal Journal;
  Commands.ShareJournal(Journal);
  const std::pair<const char*, const char*> Calls[] = {
      {"RunMacro", "Run()"},
      {"RunToCursor", "RunToCursor()"},
      {"StepInto", "StepInto()"},
      {"StepOver", "StepOver()"},
      {"ToggleBreakPoint", "ToggleBreakPointAtCaret()"},
      {"ShowEvaluateDialog", "ShowEvaluateDialog()"},
      {"AddBreakPoint", "AddBreakPoint()"},
      {"AddWatch", "AddWatch()"},
      {"Stop", "Stop()"},
      {"SetProjectStartupProc", "SetProjectStartupProc()"},
  };
  // Only the last journal entry is compared, so a command may ask for its state before it acts.
  for (auto [Command, Call] : Calls) {
    Launch(Command, &View);
    EXPECT_EQ(Journal.Last(), Call);
  }
  const std::pair<const char*, const char*> States[] = {
      {"RunMacro", "CanRun()"},
      {"RunToCursor", "CanRunToCursor()"},
      {"StepInto", "CanStepInto()"},
      {"StepOver", "CanStepOver()"},
      {"ToggleBreakPoint", "CanToggleBreakPoint()"},
      {"ShowEvaluateDialog", "CanShowEvaluateDialog()"},
      {"AddBreakPoint", "CanAddBreakPoint()"},
      {"Stop", "CanStop()"},
      {"SetProjectStartupProc", "CanSetProjectStartupProc()"},
  };
  for (auto [Command, Call] : States) {
    SCOPED_TRACE(Command);
    // Without this, Last() could still return the entry of the previous command when a query calls
    // nothing.
    Journal.Clear();
    EXPECT_FALSE(Enabled(Command, &View));
    EXPECT_EQ(Journal.Last(), Call);
  }
  // The loop above would also pass if every command were simply disabled; one answer turned on
  // shows that the state follows the document.
  Commands.Results.CanStop = -1;
  EXPECT_TRUE(Enabled("Stop", &View));
}

TEST_F(ScriptCommands, AViewOfAnotherDocumentDisablesAllButAddWatch) {
  for (IServerDocumentView* Context :
       {static_cast<IServerDocumentView*>(&View), static_cast<IServerDocumentView*>(nullptr)}) {
    for (const char* Command : cDocumentCommands) EXPECT_FALSE(Enabled(Command, Context)) << Command;
    EXPECT_FALSE(Enabled("ToggleFormDesigner", Context));
    EXPECT_TRUE(Enabled("AddWatch", Context));
    Launch("AddWatch", Context);  // does nothing
    // Launch still checks for S_OK, so a disabled command that is launched anyway has to return
    // quietly.
    Launch("ToggleFormDesigner", Context);
  }
}

TEST_F(ScriptCommands, ToggleFormDesignerSwitchesPagesOfFormDocuments) {
  Document.FakeAnswer(IDesignerTabs::IID, &Tabs);
  // Writes the new page back into the answer the command reads next. The first launch finds false
  // and shows the designer, the second finds true and hides it.
  Tabs.On.ShowDesigner = [&](Boolean Show) { Tabs.Results.GetDesignerShown = Show; };
  EXPECT_TRUE(Enabled("ToggleFormDesigner", &View));
  Launch("ToggleFormDesigner", &View);
  EXPECT_TRUE(Tabs.Results.GetDesignerShown);
  Launch("ToggleFormDesigner", &View);
  EXPECT_FALSE(Tabs.Results.GetDesignerShown) << "twice is back at the code";
}

TEST_F(ScriptCommands, AFailingCommandShowsOneErrorBox) {
  Document.FakeAnswer(IScriptDocumentCommands::IID, &Commands);
  Commands.On.Run = [] { throw Exception("The script is busy."); };
  // The box opens during Launch, so the script with its one answer, mrOk, has to be in place
  // before it.
  TDialogScript Dialogs{{mrOk}};
  Launch("RunMacro", &View);
  ASSERT_EQ(Dialogs.Requests().size(), 1u);
  EXPECT_EQ(Dialogs.Requests()[0].Caption, "Error");
}

}  // namespace
}  // namespace qw
