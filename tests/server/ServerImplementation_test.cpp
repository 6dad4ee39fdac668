/*
 * Runs the command launcher, the process depth counter, the server module and the highlighted
 * document against fake host objects. The test commands and module hooks report by appending to
 * the file-wide vectors Ran and Hooks, which the fixtures clear in SetUp, while calls on the host
 * are read back from the fakes' journals. The client set with SetClient is global as well, so both
 * fixtures put it back to null in TearDown, while their fake host still exists.
 */
#include "server/ServerImplementation.h"

#include <gtest/gtest.h>

#include "base/ErrorInfo.h"
#include "base/Exceptions.h"
#include "base/SafeCall.h"
#include "host-contract/Hooks.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "ServerTestModule.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

// -- Command launcher -----------------------------------------------------------------------------

std::vector<std::string> Ran;

// P is passed by value yet Assign changes the caller's array, so TCommandBuffer only refers to
// that memory. The text is recorded first because Assign overwrites it.
void RunA(IServerDocumentView*, TCommandBuffer P) {
  Ran.push_back("A:" + std::string(P.Text()));
  P.Assign("Answer=a long answer that does not fit");
}
void RunB(IServerDocumentView*, TCommandBuffer) { Ran.push_back("B"); }
void RunFails(IServerDocumentView*, TCommandBuffer) { throw Exception("The command failed"); }
// Leaves the visible flag and the image alone, so what the caller finds in them does not come from
// here. The caption of 400 characters is longer than the caller's buffer.
void StateA(IServerDocumentView*, std::string_view, LongBool& Enabled, LongBool& Checked, LongBool&,
            TCommandBuffer Caption, TCommandBuffer) {
  Enabled = 0;
  Checked = -1;
  Caption.Assign(std::string(400, 'c'));
}

struct Launcher : ::testing::Test {
  TFakeIGUIManager Gui;  // before the client, which holds it
  TFakeIClient Host;
  TCommandLauncher Commands;
  void SetUp() override {
    Ran.clear();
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
  // Sixteen bytes hold 15 characters and the terminating zero, so the answer of RunA ends after
  // "Answer=" and eight more characters.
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
  // View is a local and goes before Host does, so the host must not keep pointing at it.
  Host.Results.GetCurrentView = nullptr;
}

TEST_F(Launcher, WithoutAParameterSizeTheCommandReadsTheParametersAsPassed) {
  char Name[] = "RunMacro";
  char Params[] = "Text=two|Mode=Fast";
  // The size bounds what a command may write, not what it may read: with 0, RunA still gets the
  // whole text up to its zero, and its Assign changes nothing.
  EXPECT_EQ(Commands.LaunchCommand(Name, Params, 0, nullptr), S_OK);
  EXPECT_EQ(Ran, std::vector<std::string>{"A:Text=two|Mode=Fast"});
  EXPECT_EQ(std::string(Params), "Text=two|Mode=Fast") << "no room for an answer: nothing written";
}

TEST_F(Launcher, UnknownNamesAndFailures) {
  char Unknown[] = "NoSuchCommand";
  // A name that was not registered is no error, and null parameters are accepted. The status bar
  // is left alone in that case.
  EXPECT_EQ(Commands.LaunchCommand(Unknown, nullptr, 0, nullptr), S_OK);
  EXPECT_EQ(Gui.FakeJournal().Count(), 0u);

  char Fails[] = "Fails";
  EXPECT_EQ(Commands.LaunchCommand(Fails, nullptr, 0, nullptr), E_UNEXPECTED);
  EXPECT_EQ(Gui.FakeJournal().Count(), 0u);  // no status-bar update after a failed command
}

TEST_F(Launcher, StateDefaultsAndTheStateProcedure) {
  // Each flag starts as the opposite of the default expected below (-1, 0, -1, where -1 is true),
  // so a flag that the call left alone would fail the comparison.
  LongBool Enabled = 0, Checked = -1, Visible = 0;
  // Eight bytes more than the launcher may fill: the 'x' at index cCommandStateTextSize is the
  // guard that would show an overrun.
  char Caption[cCommandStateTextSize + 8], Image[cCommandStateTextSize];
  std::fill(std::begin(Caption), std::end(Caption), 'x');
  Caption[0] = Image[0] = 'x';
  char Unknown[] = "Unknown";
  EXPECT_EQ(Commands.GetCommandState(Unknown, nullptr, nullptr, Enabled, Checked, Visible, Caption, Image), S_OK);
  EXPECT_EQ(std::tuple(Enabled, Checked, Visible), std::tuple(-1, 0, -1));
  EXPECT_EQ(Caption[0], 0);
  EXPECT_EQ(Image[0], 0);

  char NoState[] = "AddWatch";
  EXPECT_EQ(Commands.GetCommandState(NoState, nullptr, nullptr, Enabled, Checked, Visible, Caption, Image), S_OK);
  EXPECT_EQ(std::tuple(Enabled, Checked, Visible), std::tuple(-1, 0, -1));

  char Name[] = "RUNmacro";
  EXPECT_EQ(Commands.GetCommandState(Name, nullptr, nullptr, Enabled, Checked, Visible, Caption, Image), S_OK);
  EXPECT_EQ(std::tuple(Enabled, Checked, Visible), std::tuple(0, -1, -1));
  EXPECT_EQ(std::string(Caption).size(), size_t(cCommandStateTextSize - 1));
  EXPECT_EQ(Caption[cCommandStateTextSize], 'x');  // nothing written past the buffer
}

// A PostProcess without a PreProcess takes the depth from 0 to -1, and the two PreProcess calls
// bring it to 1. Nothing clamps it at zero, and SetProcessDepth replaces the count outright. Depth
// starts at 5 so that a call which wrote nothing would show.
TEST(ProcessControl, CountsNestingWithoutBounds) {
  TProcessControl P;
  Integer Depth = 5;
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

// Each hook notes whether Server() is set at the moment it runs, which shows the order between the
// global pointer and the hooks.
struct Module : ::testing::Test {
  TFakeIClient Host;
  TScopedHooks<TRtlHooks> ModuleHooks{[](TRtlHooks& H) {
    H.OnModuleCreated = [] { Hooks.push_back("Created:" + std::string(Server() ? "server" : "none")); };
    H.OnModuleDestroying = [] { Hooks.push_back("Destroying:" + std::string(Server() ? "server" : "none")); };
  }};
  void SetUp() override { Hooks.clear(); }
  // The client stays set after a module is gone, so the fixture has to clear it before Host is
  // destroyed.
  void TearDown() override { SetClient(nullptr); }
};

TEST_F(Module, ConstructionAndDestructionOrder) {
  {
    // The steps come from overrides in TTestModule, which a base class constructor could not
    // reach, so they have to run after the whole object is built.
    ComPtr<TTestModule> M = TServerModule::New<TTestModule>(&Host, "Quillwork");
    EXPECT_EQ(M->Steps, (std::vector<std::string>{"AfterListsCreated", "RegisterOptionsPages"}));
    EXPECT_EQ(Hooks, std::vector<std::string>{"Created:server"});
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

TEST_F(Module, AHookThatFailsAsTheModuleGoesIsSaidAndTheModuleStillGoes) {
  // Destruction carries on with the next hook after the first one throws. The exception does not
  // leave the release of M; its message goes to standard error with a line end.
  TScopedHooks<TRtlHooks> Failing{[](TRtlHooks& H) {
    H.OnModuleDestroying = [] { throw EInOutError("Cannot write Quillwork.ini: Too many open files"); };
    H.OnModuleDestroying2 = [] { Hooks.push_back("Destroying2"); };
  }};
  ::testing::internal::CaptureStderr();
  { ComPtr<TTestModule> M = TServerModule::New<TTestModule>(&Host, "Quillwork"); }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cannot write Quillwork.ini: Too many open files\n");
  EXPECT_EQ(Hooks.back(), "Destroying2");
  EXPECT_FALSE(Server());
}

TEST_F(Module, DocumentsAndTheirList) {
  ComPtr<TTestModule> M = TServerModule::New<TTestModule>(&Host, "Quillwork");
  ComPtr<IServerDocument> D;
  // NewDocument leaves its result empty for this kind; the module reports success all the same and
  // adds nothing to its list.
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
  // Out starts as a pointer that is not null and holds no reference of its own. The list has one
  // document, so index 1 is just past its end.
  IServerDocument* Out = Stale;
  EXPECT_EQ(M->GetDocuments(1, &Out), E_UNEXPECTED);
  EXPECT_EQ(Out, nullptr);  // a failed call never answers a stale interface

  // D still holds a reference here, so the count drops because the module takes the document off
  // its list, not because the object is gone.
  EXPECT_EQ(M->DestroyDocument(D.Get()), S_OK);
  M->GetDocumentCount(&Count);
  EXPECT_EQ(Count, 0);
}

TEST_F(Module, OptionPageClassesByNameFirstRegistrationStays) {
  ComPtr<TTestModule> M = TServerModule::New<TTestModule>(&Host, "Quillwork");
  EXPECT_EQ(M->FindOptionsPageClass("General"), nullptr);
  M->RegisterOptionsPageClass("General", TServerModule::StaticClass());
  M->RegisterOptionsPageClass("GENERAL", TCommandLauncher::StaticClass());
  EXPECT_EQ(M->FindOptionsPageClass("general"), TServerModule::StaticClass());
  ComPtr<IDocumentOptionsView> View;
  EXPECT_EQ(M->CreateOptionsView(u"General", View.Put()), S_OK);
  EXPECT_FALSE(View);
}

TEST_F(Module, ASafecallFailureReachesTheHostWithMessageAndSource) {
  InstallRaiseHook();
  ComPtr<TTestModule> M = TServerModule::New<TTestModule>(&Host, "Quillwork");
  ComPtr<IServerView> View;
  EXPECT_EQ(M->GetViews(3, View.Put()), E_UNEXPECTED);
  ComPtr<IErrorInfo> Info;
  // The details travel beside the result code in the thread's COM error object. GetErrorInfo hands
  // it over and clears it, and answers S_FALSE when there is none, so S_OK already shows that one
  // was set.
  ASSERT_EQ(GetErrorInfo(0, Info.Put()), S_OK);
  WideString Description, Source;
  Info->GetDescription(&Description);
  Info->GetSource(&Source);
  EXPECT_EQ(WideToUtf8(Description), "List index out of bounds (3)");
  EXPECT_EQ(Source, GetModuleFileNameOnly());
  // Backs up the comparison above, which two empty names would also pass.
  EXPECT_FALSE(Source.empty());
  RemoveRaiseHook();
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

// -- Highlighted documents ------------------------------------------------------------------------

struct TRecordingHighlighter : TAbstractHighlighter {
  std::vector<std::string>& Calls;
  RT_Workspace::IDMObject* Object;
  explicit TRecordingHighlighter(std::vector<std::string>& ACalls, RT_Workspace::IDMObject* AObject)
      : Calls(ACalls), Object(AObject) {}
  ~TRecordingHighlighter() override { Calls.push_back("freed"); }
  void HL_Begin() override { Calls.push_back("Begin"); }
  void HL_End() override {}
  void HL_Perform() override {}
  void HL_HighlightMethod_Add(RT_Workspace::THighlightMethod M) override {
    Calls.push_back("Add " + std::to_string(Integer(M)));
  }
  void HL_HighlightMethod_Remove(RT_Workspace::THighlightMethod) override {}
  void HL_HighlightMethod_Clear(RT_Workspace::THighlightMethod) override {}
  void HL_HighlightMethod_IsApplicable(RT_Workspace::THighlightMethod, Boolean& Result) override { Result = true; }
  void HL_Register_DMObject(RT_Workspace::IDMObject*) override {}
  void HL_Register_NetItem(RT_Workspace::INetItem*) override {}
  void HL_Register_Net(RT_Workspace::INet*) override {}
  void HL_Register_Bus(RT_Workspace::IBus*) override {}
  void HL_Register_Part(RT_Workspace::IPart*) override {}
  void HL_Register_Component(RT_Workspace::IComponent*) override {}
  void HL_Register_VHDLEntity(RT_Workspace::IVHDLEntity*) override {}
  void HL_Register_Area(const TRect& R) override { Calls.push_back("Area " + std::to_string(R.Right)); }
  void HL_UnRegister_Object(RT_Workspace::IDMObject*) override {}
  void HL_UnRegister_AllObjects() override {}
  void HL_ObjectCount(Integer& Result) override { Result = 3; }
  // Only index 1 has an object, although the count above says 3; other indexes leave Result as it
  // came.
  void HL_Objects(Integer Index, ComPtr<RT_Workspace::IDMObject>& Result) override {
    if (Index == 1) Result = Object;
  }
  void HL_SetHighlightedNet(RT_Workspace::INet*) override {}
  void HL_GetHighlightedNet(ComPtr<RT_Workspace::INet>&) override {}
  void HL_GetLinkedObject(RT_Workspace::IDMObject*, ComPtr<RT_Workspace::IDMObject>&) override {
    throw Exception("No link");
  }
  void HL_ChooseObjectGraphically(RT_Workspace::IDMObject** Object, Boolean& Result) override {
    Result = *Object == nullptr;
  }
  void HL_XProbeChooseObject(RT_Workspace::IDMObject**, Boolean&) override {}
};

// CreateViews notes whether a highlighter exists yet, and CreateHighlighter hands over a new one
// that is freed along with the document. Both use Calls and Object, so they can run only after the
// constructor has bound them.
class THighlightedTestDocument : public THighlightedDocument {
public:
  THighlightedTestDocument(IServerModule* M, std::vector<std::string>& ACalls, RT_Workspace::IDMObject* AObject)
      : THighlightedDocument(M, "PCB", "/w/a.PcbDoc"), Calls(ACalls), Object(AObject) {}
  std::vector<std::string>& Calls;
  RT_Workspace::IDMObject* Object;

protected:
  void CreateViews() override { Calls.push_back(Highlighter() ? "views after" : "views before"); }
  TAbstractHighlighter* CreateHighlighter() override { return new TRecordingHighlighter(Calls, Object); }
};

TEST(HighlightedDocument, ForwardsEveryRequestToItsHighlighter) {
  std::vector<std::string> Calls;
  RT_Workspace::TFakeIDMObject Object;
  {
    ComPtr<THighlightedTestDocument> Doc = TServerDocument::New<THighlightedTestDocument>(nullptr, Calls, &Object);
    ComPtr<IHighlightedDocument> H;
    ASSERT_EQ(static_cast<TServerDocument*>(Doc.Get())->QueryInterface(IHighlightedDocument::IID,
                                                                       reinterpret_cast<void**>(H.Put())),
              S_OK);
    EXPECT_EQ(H->HL_Begin(), S_OK);
    EXPECT_EQ(H->HL_HighlightMethod_Add(RT_Workspace::eHighlight_Dim), S_OK);
    EXPECT_EQ(H->HL_Register_Area(TRect{1, 2, 30, 40}), S_OK);
    Integer Count = 0;
    EXPECT_EQ(H->HL_ObjectCount(&Count), S_OK);
    EXPECT_EQ(Count, 3);
    RT_Workspace::IDMObject* Got = &Object;
    EXPECT_EQ(H->HL_Objects(0, &Got), S_OK);
    EXPECT_EQ(Got, nullptr);
    EXPECT_EQ(H->HL_Objects(1, &Got), S_OK);
    EXPECT_EQ(Got, &Object);
    // The call handed out a reference in a raw pointer, so it has to be given back by hand.
    Got->Release();
    Got = &Object;
    EXPECT_EQ(H->HL_GetLinkedObject(&Object, &Got), E_UNEXPECTED);
    EXPECT_EQ(Got, nullptr);  // set to nil before the call
    RT_Workspace::IDMObject* None = nullptr;
    Boolean Chosen = false;
    EXPECT_EQ(H->HL_ChooseObjectGraphically(&None, &Chosen), S_OK);
    EXPECT_TRUE(Chosen);
    // The document operations answer through the highlighted interface too.
    WideString Kind;
    EXPECT_EQ(H->GetKind(&Kind), S_OK);
    EXPECT_EQ(Kind, u"PCB");
  }
  // "views before" comes first because the views are created while there is still no highlighter.
  // "freed" comes last, when Doc and H leave the block. Requests that the highlighter does not
  // record, such as HL_ObjectCount, are missing from the list.
  EXPECT_EQ(Calls, (std::vector<std::string>{"views before", "Begin", "Add 4", "Area 30", "freed"}));
}

}  // namespace
}  // namespace qw
