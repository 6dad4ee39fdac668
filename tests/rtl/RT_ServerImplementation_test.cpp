/*
 * Exercises the command launcher, the process depth counter and the server module through their
 * interface calls, with a fake host behind them. Commands, state procedures and module hooks are
 * plain callbacks that write into shared logs, so each fixture empties its log before a test. The
 * launcher's fixture sets the client itself, while the module receives the host at construction
 * and makes it the client; both fixtures clear it afterwards. Failures thrown inside a call must
 * come out as status codes.
 */
#include "rtl/RT_ServerImplementation.h"

#include <gtest/gtest.h>

#include "base/ErrorInfo.h"
#include "base/Exceptions.h"
#include "base/SafeCall.h"
#include "rtl/RT_ClientServerInterface.fakes.h"
#include "ServerTestModule.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

// -- Command launcher -----------------------------------------------------------------------------

std::vector<std::string> Ran;

// The buffer carries the parameters in and the answer out, so the text is logged before it is
// overwritten.
void RunA(IServerDocumentView*, TCommandBuffer P) {
  Ran.push_back("A:" + std::string(P.Text()));
  P.Assign("Answer=a long answer that does not fit");
}
void RunB(IServerDocumentView*, TCommandBuffer) { Ran.push_back("B"); }
void RunFails(IServerDocumentView*, TCommandBuffer) { throw Exception("The command failed"); }
// Leaves the visible flag and the image alone, so a test can see that their defaults survive. The
// caption is longer than the caller's buffer.
void StateA(IServerDocumentView*, std::string_view, LongBool& Enabled, LongBool& Checked,
            LongBool&, TCommandBuffer Caption, TCommandBuffer) {
  Enabled = 0;
  Checked = -1;
  Caption.Assign(std::string(400, 'c'));
}

struct Launcher : ::testing::Test {
  TFakeIClient Host;
  TFakeIGUIManager Gui;
  TCommandLauncher Commands;
  void SetUp() override {
    Ran.clear();
    // The launcher reaches the status bar through the host's GUI manager.
    Host.Results.GetGUIManager = &Gui;
    SetClient(&Host);
    Commands.RegisterCommand("RunMacro", RunA, StateA);
    Commands.RegisterCommand("RUNMACRO", RunB, nullptr);  // the first registration stays
    Commands.RegisterCommand("AddWatch", RunB, nullptr);
    Commands.RegisterCommand("Fails", RunFails, nullptr);
  }
  void TearDown() override { SetClient(nullptr); }
};

TEST_F(Launcher, RunsByNameIgnoringCaseWithinTheParameterBuffer) {
  char Name[] = "runmacro";
  // Sixteen bytes hold fifteen characters and the terminating zero, which is why the answer ends
  // after "Answer=a long a".
  char Params[16] = "Text=1";
  EXPECT_EQ(Commands.LaunchCommand(Name, Params, sizeof(Params), nullptr), S_OK);
  EXPECT_EQ(Ran, std::vector<std::string>{"A:Text=1"});
  // The answer was cut to the buffer's size.
  EXPECT_EQ(std::string(Params), "Answer=a long a");
  // No current view: the panes 1 to 3 are emptied.
  EXPECT_EQ(Gui.FakeJournal().Texts(),
            (std::vector<std::string>{"StatusBar_SetState(1, '')", "StatusBar_SetState(2, '')",
                                      "StatusBar_SetState(3, '')"}));

  // With a current view, the view updates the status bar.
  TFakeIServerDocumentView View;
  Host.Results.GetCurrentView = &View;
  EXPECT_EQ(Commands.LaunchCommand(Name, Params, 0, nullptr), S_OK);
  EXPECT_EQ(View.FakeJournal().Count("UpdateStatusBar"), 1u);
  // View is a local and dies before Host, so the host must not go on answering it.
  Host.Results.GetCurrentView = nullptr;
}

TEST_F(Launcher, UnknownNamesAndFailures) {
  char Unknown[] = "NoSuchCommand";
  // An unknown name is no error: the call succeeds, runs nothing and leaves the status bar alone.
  EXPECT_EQ(Commands.LaunchCommand(Unknown, nullptr, 0, nullptr), S_OK);
  EXPECT_EQ(Gui.FakeJournal().Count(), 0u);

  char Fails[] = "Fails";
  // The exception does not cross the interface; the caller sees a failure status.
  EXPECT_EQ(Commands.LaunchCommand(Fails, nullptr, 0, nullptr), E_UNEXPECTED);
  EXPECT_EQ(Gui.FakeJournal().Count(), 0u);  // no status-bar update after a failed command
}

TEST_F(Launcher, StateDefaultsAndTheStateProcedure) {
  // Each flag starts as the opposite of its default, so the checks below prove that all three were
  // written.
  LongBool Enabled = 0, Checked = -1, Visible = 0;
  // Eight extra characters behind the official size show whether the caption is written too far.
  char Caption[cCommandStateTextSize + 8], Image[cCommandStateTextSize];
  std::fill(std::begin(Caption), std::end(Caption), 'x');
  Caption[0] = Image[0] = 'x';
  char Unknown[] = "Unknown";
  EXPECT_EQ(Commands.GetCommandState(Unknown, nullptr, nullptr, Enabled, Checked, Visible, Caption, Image), S_OK);
  EXPECT_EQ(std::tuple(Enabled, Checked, Visible), std::tuple(-1, 0, -1));
  EXPECT_EQ(Caption[0], 0);
  EXPECT_EQ(Image[0], 0);

  // A known command without a state procedure gets the same defaults as an unknown one.
  char NoState[] = "AddWatch";
  EXPECT_EQ(Commands.GetCommandState(NoState, nullptr, nullptr, Enabled, Checked, Visible, Caption, Image), S_OK);
  EXPECT_EQ(std::tuple(Enabled, Checked, Visible), std::tuple(-1, 0, -1));

  char Name[] = "RUNmacro";
  EXPECT_EQ(Commands.GetCommandState(Name, nullptr, nullptr, Enabled, Checked, Visible, Caption, Image), S_OK);
  // The state procedure's values replace the defaults; visible stays -1, as StateA does not set
  // it.
  EXPECT_EQ(std::tuple(Enabled, Checked, Visible), std::tuple(0, -1, -1));
  EXPECT_EQ(std::string(Caption).size(), size_t(cCommandStateTextSize - 1));
  EXPECT_EQ(Caption[cCommandStateTextSize], 'x');  // nothing written past the buffer
}

TEST(ProcessControl, CountsNestingWithoutBounds) {
  TProcessControl P;
  Integer Depth = 5;
  // Leaving before entering takes the depth from 0 to -1; it is not held at zero. The two entries
  // that follow bring it to 1.
  P.PostProcess(nullptr, nullptr);
  P.GetProcessDepth(&Depth);
  EXPECT_EQ(Depth, -1);
  P.PreProcess(nullptr, nullptr);
  P.PreProcess(nullptr, nullptr);
  P.GetProcessDepth(&Depth);
  EXPECT_EQ(Depth, 1);
  P.SetProcessDepth(7);
  P.GetProcessDepth(&Depth);
  EXPECT_EQ(Depth, 7);
}

// -- Server module --------------------------------------------------------------------------------

std::vector<std::string> Hooks;

struct Module : ::testing::Test {
  TFakeIClient Host;
  void SetUp() override {
    Hooks.clear();
    // Each hook also records whether Server() is set while it runs, which makes the order of the
    // steps visible.
    OnModuleCreated = [] { Hooks.push_back("Created:" + std::string(Server() ? "server" : "none")); };
    OnModuleDestroying = [] { Hooks.push_back("Destroying:" + std::string(Server() ? "server" : "none")); };
  }
  void TearDown() override {
    // The hooks are global and would otherwise run for modules of later tests.
    OnModuleCreated = OnModuleDestroying = nullptr;
    SetClient(nullptr);
  }
};

TEST_F(Module, ConstructionAndDestructionOrder) {
  {
    // The inner block drops L and then M, so the module is destroyed at its end and the checks
    // after it see the result.
    ComPtr<TTestModule> M = TServerModule::New<TTestModule>(&Host, "Quillwork");
    EXPECT_EQ(M->Steps, (std::vector<std::string>{"AfterListsCreated", "RegisterOptionsPages"}));
    EXPECT_EQ(Hooks, std::vector<std::string>{"Created:server"});
    // The module is reachable as the server although Server() does not keep it alive, as its
    // destruction at the end of the block shows.
    EXPECT_EQ(Server().Get(), static_cast<IServerModule*>(M.Get()));
    EXPECT_EQ(Client().Get(), &Host);
    WideString Name;
    M->GetModuleName(&Name);
    EXPECT_EQ(Name, u"Quillwork");
    ComPtr<ICommandLauncher> L;
    M->GetCommandLauncher(L.Put());
    EXPECT_EQ(L.Get(), static_cast<ICommandLauncher*>(M->CommandLauncher()));
  }
  // Server is nil before the module is taken apart, so a hook cannot reach the dying object.
  EXPECT_EQ(Hooks, (std::vector<std::string>{"Created:server", "Destroying:none"}));
  EXPECT_FALSE(Server());
  EXPECT_EQ(Client().Get(), &Host);  // the client stays
}

TEST_F(Module, DocumentsAndTheirList) {
  ComPtr<TTestModule> M = TServerModule::New<TTestModule>(&Host, "Quillwork");
  ComPtr<IServerDocument> D;
  // The call may succeed without a document. The out pointer is then empty and the list does not
  // grow.
  EXPECT_EQ(M->CreateDocument(TTestModule::cNoDocumentKind, u"/w/a.pas", D.Put()), S_OK);
  EXPECT_FALSE(D);
  Integer Count = -1;
  M->GetDocumentCount(&Count);
  EXPECT_EQ(Count, 0);

  EXPECT_EQ(M->CreateDocument(u"QUILLWORKDSUNIT", u"/w/a.pas", D.Put()), S_OK);
  ASSERT_TRUE(D);
  M->GetDocumentCount(&Count);
  EXPECT_EQ(Count, 1);

  ComPtr<IServerDocument> Got;
  Got.Put();
  IServerDocument* Stale = D.Get();
  IServerDocument* Out = Stale;
  // One document means that 0 is the only valid index.
  EXPECT_EQ(M->GetDocuments(1, &Out), E_UNEXPECTED);
  EXPECT_EQ(Out, nullptr);  // a failed call never answers a stale interface

  // D still holds a reference, but the document leaves the module's list at once.
  EXPECT_EQ(M->DestroyDocument(D.Get()), S_OK);
  M->GetDocumentCount(&Count);
  EXPECT_EQ(Count, 0);
}

TEST_F(Module, OptionPageClassesByNameFirstRegistrationStays) {
  ComPtr<TTestModule> M = TServerModule::New<TTestModule>(&Host, "Quillwork");
  EXPECT_EQ(M->FindOptionsPageClass("General"), nullptr);
  // Two different classes are registered under one name, so the pointer found tells which
  // registration won.
  M->RegisterOptionsPageClass("General", TServerModule::StaticClass());
  M->RegisterOptionsPageClass("GENERAL", TCommandLauncher::StaticClass());
  EXPECT_EQ(M->FindOptionsPageClass("general"), TServerModule::StaticClass());
  ComPtr<IDocumentOptionsView> View;
  // The registered class yields no view here, and the call still reports success.
  EXPECT_EQ(M->CreateOptionsView(u"General", View.Put()), S_OK);
  EXPECT_FALSE(View);
}

TEST_F(Module, ASafecallFailureReachesTheHostWithMessageAndSource) {
  // Installed before the failing call and removed at the end, so the hook covers just this test.
  InstallRaiseHook();
  ComPtr<TTestModule> M = TServerModule::New<TTestModule>(&Host, "Quillwork");
  ComPtr<IServerView> View;
  // There is no view 3, so the exception becomes a status, and its text travels in the thread's
  // error object.
  EXPECT_EQ(M->GetViews(3, View.Put()), E_UNEXPECTED);
  ComPtr<IErrorInfo> Info;
  // GetErrorInfo hands the error object over and clears it for the thread, so it is fetched once
  // and both texts are read from it.
  ASSERT_EQ(GetErrorInfo(0, Info.Put()), S_OK);
  WideString Description, Source;
  Info->GetDescription(&Description);
  Info->GetSource(&Source);
  EXPECT_EQ(WideToUtf8(Description), "List index out of bounds (3)");
  EXPECT_EQ(Source, GetModuleFileNameOnly());
  // Two empty texts would also pass the comparison above.
  EXPECT_FALSE(Source.empty());
  RemoveRaiseHook();
}

}  // namespace
}  // namespace qw
