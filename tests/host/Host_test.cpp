/*
 * Drives a THost through the interfaces its client hands out and checks the results in return
 * values, in the options files and in the journals of fake objects. Each test starts with a new
 * host over its own options folder. Fakes stand in for server modules, command launchers and
 * handlers, and record the calls that reach them. The fakes live on the test's stack while the
 * host belongs to the fixture and outlives them, so a test must make the host drop its references
 * to them before it returns. Calls expected to fail are made without OleCheck, so that their
 * HRESULT can be compared.
 */
#include "Host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/Clock.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/ClientServerInterface.h"

namespace qwhost {
namespace {

using namespace qw;
using namespace qw::RT_ClientServerInterface;

class HostTest : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::temp_directory_path() / ("qwhost-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run may have left. The folder is not created again here; the first
    // option written brings it into being.
    std::filesystem::remove_all(Folder);
    Host = std::make_unique<THost>(Folder.string() + "/Options/");
  }
  void TearDown() override {
    // The host goes first, so it no longer exists when its options folder is deleted.
    Host.reset();
    std::filesystem::remove_all(Folder);
  }
  std::filesystem::path Folder;
  std::unique_ptr<THost> Host;
};

TEST_F(HostTest, OptionsRoundTripThroughTheStore) {
  ComPtr<IOptionsManager> Options = OleCheck(&IClient::GetOptionsManager, &Host->Client);
  // Nothing has been written for this server yet, so no options exist.
  EXPECT_FALSE(OleCheck(&IOptionsManager::OptionsExist, Options, u"Quillwork", u""));
  {
    ComPtr<IOptionsWriter> W = OleCheck(&IOptionsManager::GetOptionsWriter, Options, u"Quillwork");
    // True is passed as -1, the COM form, and stored as 1, as the section text at the end shows.
    OleCheck(&IOptionsWriter::WriteBoolean, W, u"Inspector", u"Sorted", -1);
    OleCheck(&IOptionsWriter::WriteInteger, W, u"Inspector", u"Width", 240);
    // 0.25 has an exact binary form, so the value read back can be compared for equality.
    OleCheck(&IOptionsWriter::WriteDouble, W, u"Inspector", u"Split", 0.25);
    // The line break inside the value must not start a new line in the file; it comes back as a
    // space. The non-ASCII letters check the text encoding both ways.
    OleCheck(&IOptionsWriter::WriteString, W, u"TextEdit", u"Font", u"Größe\nnext line");
    OleCheck(&IOptionsWriter::WriteString, W, u"Gone", u"X", u"1");
    // The section was written as "Gone" and is erased as "gone", so erasing ignores case as
    // reading does.
    OleCheck(&IOptionsWriter::EraseSection, W, u"gone");
  }
  EXPECT_TRUE(OleCheck(&IOptionsManager::OptionsExist, Options, u"Quillwork", u""));
  ComPtr<IOptionsReader> R = OleCheck(&IOptionsManager::GetOptionsReader, Options, u"Quillwork", u"");
  EXPECT_TRUE(OleCheck(&IOptionsReader::ReadBoolean, R, u"inspector", u"SORTED", 0)) << "names ignore case";
  EXPECT_EQ(OleCheck(&IOptionsReader::ReadInteger, R, u"Inspector", u"Width", 0), 240);
  EXPECT_EQ(OleCheck(&IOptionsReader::ReadDouble, R, u"Inspector", u"Split", 0.0), 0.25);
  EXPECT_EQ(OleCheck(&IOptionsReader::ReadString, R, u"TextEdit", u"Font", u""), u"Größe next line")
      << "a value stays on its line";
  // A missing value gives the caller's default, here 7.
  EXPECT_EQ(OleCheck(&IOptionsReader::ReadInteger, R, u"Inspector", u"Missing", 7), 7);
  EXPECT_FALSE(OleCheck(&IOptionsReader::SectionExists, R, u"Gone"));
  EXPECT_TRUE(OleCheck(&IOptionsReader::ValueExists, R, u"Inspector", u"Width"));
  // Entries come back in the order they were written, each ended by a line break.
  EXPECT_EQ(OleCheck(&IOptionsReader::ReadSection, R, u"Inspector"), u"Sorted=1\nWidth=240\nSplit=0.25\n");
}

// Two hosts write one server's options: each change goes into the file as it is then, through the
// atomic writer, so neither loses the other's, and a person's file named like a temporary stays.
TEST_F(HostTest, TwoHostsWritingOneOptionsFileLoseNothing) {
  THost Other(Folder.string() + "/Options/");
  ComPtr<IOptionsManager> Mine = OleCheck(&IClient::GetOptionsManager, &Host->Client);
  ComPtr<IOptionsManager> Theirs = OleCheck(&IClient::GetOptionsManager, &Other.Client);
  const std::string File = Host->Options.FileOf(u"Quillwork");
  // The notes file below is written before any option is, so the folder has to be made by hand.
  std::filesystem::create_directories(Folder / "Options");
  std::ofstream(File + ".tmp") << "a person's notes";
  // Both writers are opened before either writes. One that kept the file's contents from this
  // moment would wipe out the other's keys at its next write.
  ComPtr<IOptionsWriter> A = OleCheck(&IOptionsManager::GetOptionsWriter, Mine, u"Quillwork");
  ComPtr<IOptionsWriter> B = OleCheck(&IOptionsManager::GetOptionsWriter, Theirs, u"Quillwork");
  // The writes alternate, so each one after the first finds the file changed by the other host.
  // All ten keys must survive, five in each section.
  for (int I = 0; I < 5; ++I) {
    OleCheck(&IOptionsWriter::WriteInteger, A, u"Mine", Utf8ToWide("Key" + std::to_string(I)), I);
    OleCheck(&IOptionsWriter::WriteInteger, B, u"Theirs", Utf8ToWide("Key" + std::to_string(I)), I);
  }
  ComPtr<IOptionsReader> R = OleCheck(&IOptionsManager::GetOptionsReader, Mine, u"Quillwork", u"");
  EXPECT_EQ(OleCheck(&IOptionsReader::ReadSection, R, u"Mine"), u"Key0=0\nKey1=1\nKey2=2\nKey3=3\nKey4=4\n");
  EXPECT_EQ(OleCheck(&IOptionsReader::ReadSection, R, u"Theirs"), u"Key0=0\nKey1=1\nKey2=2\nKey3=3\nKey4=4\n");
  std::ifstream Notes(File + ".tmp");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Notes), {}), "a person's notes");
  size_t Files = 0;
  for ([[maybe_unused]] const auto& E : std::filesystem::directory_iterator(Folder / "Options")) ++Files;
  // The two files are the options file and the notes.
  EXPECT_EQ(Files, 2u) << "no temporary file is left";
}

TEST_F(HostTest, ServerNamesStayInsideTheOptionsFolder) {
  // The name tries to climb out with parent steps. The check is on the folder of the resulting
  // path, not on how the name is rewritten.
  std::string File = Host->Options.FileOf(u"../../etc/passwd");
  EXPECT_EQ(std::filesystem::path(File).parent_path(), Folder / "Options");
  EXPECT_EQ(std::filesystem::path(Host->Options.FileOf(u"Quillwork")).filename(), "Quillwork.ini");
}

class TTicks : public TFakeITimerHandler {};

TEST_F(HostTest, TimersFireWhenTheirIntervalHasPassed) {
  // Time moves only when the test advances it, so the intervals are exact and nothing sleeps.
  TManualClockScope Clock;
  TTicks Doc, Panel;
  ComPtr<ITimerManager> Timers = OleCheck(&IClient::GetTimerManager, &Host->Client);
  Cardinal DocId = OleCheck(&ITimerManager::AddHandler, Timers, &Doc, 10000u, true);
  // Added disabled, so it must not fire even though its 500 passes many times before the first
  // Tick that counts.
  Cardinal PanelId = OleCheck(&ITimerManager::AddHandler, Timers, &Panel, 500u, false);
  EXPECT_NE(DocId, PanelId);
  EXPECT_FALSE(OleCheck(&ITimerManager::GetHandlerEnabled, Timers, PanelId));
  // At 9999 the 10000 interval is one short and Tick reports no calls; one more step makes it due.
  Clock->Advance(9999);
  EXPECT_EQ(Host->Timers.Tick(), 0);
  Clock->Advance(1);
  EXPECT_EQ(Host->Timers.Tick(), 1);
  EXPECT_EQ(Doc.FakeJournal().Last(), "HandleTimerEvent(" + std::to_string(DocId) + ")");
  OleCheck(&ITimerManager::SetHandlerEnabled, Timers, PanelId, true);
  // The clock is now at 10500. Panel is due, while Doc fired at 10000 and isn't due until 20000,
  // so the count is 1.
  Clock->Advance(500);
  EXPECT_EQ(Host->Timers.Tick(), 1) << "an enabled handler waits a full interval";
  EXPECT_EQ(Panel.FakeJournal().Count(), 1u);
  OleCheck(&ITimerManager::SetGlobalEnabled, Timers, false);
  // At 30500 Doc is overdue, but the global switch holds everything back.
  Clock->Advance(20000);
  EXPECT_EQ(Host->Timers.Tick(), 0);
  OleCheck(&ITimerManager::SetGlobalEnabled, Timers, true);
  // A handler that removes the other one while it runs.
  Doc.On.HandleTimerEvent = [&](Cardinal) { Host->Timers.RemoveHandler(PanelId); };
  // Doc has missed two intervals since 10000 and still fires once. Panel is removed during the
  // pass and must not be called after that, so the count is 1 and one handler remains.
  EXPECT_EQ(Host->Timers.Tick(), 1);
  EXPECT_EQ(Host->Timers.Count(), 1u);
  OleCheck(&ITimerManager::RemoveHandler, Timers, DocId);
  EXPECT_EQ(Doc.FakeRefCount(), 0) << "the manager let its references go";
}

TEST_F(HostTest, ProcessesRunFromTheHostTableOrTheNamedModule) {
  TFakeIServerModule Module;
  TFakeICommandLauncher Commands;
  Module.Results.GetModuleName = u"TextEdit";
  Module.Results.GetCommandLauncher = &Commands;
  Host->Modules.emplace_back(&Module);
  ComPtr<IProcessLauncher> Launcher = ComPtr<IClient>(&Host->Client).As<IProcessLauncher>();

  // The launcher takes a writable buffer with its size, so the text sits in an array and not in a
  // literal.
  char Params[64] = "Topic=Dlg_Find";
  // The part before the colon picks the server. "Client" is answered by the host's own table,
  // which leaves a line in the messages.
  OleCheck(Launcher->SendMessage(const_cast<char*>("Client:RunHelpTopic"), Params, sizeof Params, nullptr));
  EXPECT_EQ(Host->Messages.Lines().back(), "[Process] Client:RunHelpTopic Topic=Dlg_Find");
  // The module's name is matched without regard to case. The journal shows the command without its
  // prefix, then the parameters, the buffer size of 64 and nil for the null last argument.
  OleCheck(Launcher->SendMessage(const_cast<char*>("textedit:SetupLanguage"), Params, sizeof Params, nullptr));
  EXPECT_EQ(Commands.FakeJournal().Last(), "LaunchCommand('SetupLanguage', 'Topic=Dlg_Find', 64, nil)");
  EXPECT_EQ(Launcher->SendMessage(const_cast<char*>("Nobody:Nothing"), Params, sizeof Params, nullptr), E_UNEXPECTED);

  OleCheck(Launcher->PostMessage(const_cast<char*>("TextEdit:Later"), Params, sizeof Params, nullptr));
  EXPECT_EQ(Commands.FakeJournal().Count("LaunchCommand"), 1u) << "posted: not yet";
  // Posted messages wait until the host is idle. The count goes from 1, left by the SendMessage
  // above, to 2.
  OleCheck(&IClient::ApplicationIdle, &Host->Client);
  EXPECT_EQ(Commands.FakeJournal().Count("LaunchCommand"), 2u);

  // Started at 0, so a true value can only come from the call.
  LongBool Enabled = 0, Checked = 0, Visible = 0;
  OleCheck(Launcher->GetCommandState(const_cast<char*>("Client:RunCommonDialog"), Params, nullptr, Enabled, Checked,
                                     Visible, nullptr, nullptr));
  EXPECT_TRUE(Enabled && Visible);
  Launcher.Reset();
  Host->Modules.clear();
  // Commands is declared after Module and so destroyed before it. The reference in Module's
  // results must go first, or it would outlast the object it points to.
  Module.Results.GetCommandLauncher.Reset();
}

TEST_F(HostTest, TheTextEditorsProcessesGoToTheModuleWhenNoServerHasItsName) {
  TFakeIServerModule Module;
  TFakeICommandLauncher Commands;
  // No module is called TextEdit here, so a "TextEdit:" process has to fall back to this one.
  Module.Results.GetModuleName = u"Quillwork";
  Module.Results.GetCommandLauncher = &Commands;
  Host->Modules.emplace_back(&Module);
  ComPtr<IProcessLauncher> Launcher = ComPtr<IClient>(&Host->Client).As<IProcessLauncher>();
  char Params[64] = "SendNotification=False";
  OleCheck(Launcher->SendMessage(const_cast<char*>("TextEdit:ImportEditorSettingsFromBrindle"), Params, sizeof Params,
                                 nullptr));
  EXPECT_EQ(Commands.FakeJournal().Last(),
            "LaunchCommand('ImportEditorSettingsFromBrindle', 'SendNotification=False', 64, nil)");
  // The fallback is for the text editor's name; another unknown server is still refused.
  EXPECT_EQ(Launcher->SendMessage(const_cast<char*>("Nobody:Nothing"), Params, sizeof Params, nullptr), E_UNEXPECTED);
  Launcher.Reset();
  Host->Modules.clear();
  Module.Results.GetCommandLauncher.Reset();
}

TEST_F(HostTest, NotificationsReachModulesAndRegisteredHandlers) {
  TFakeIServerModule Module;
  TFakeINotificationHandler Handler;
  Host->Modules.emplace_back(&Module);
  Module.Results.GetModuleName = u"Quillwork";
  OleCheck(&IClient::RegisterNotificationHandler, &Host->Client, &Handler);
  // Registering the same handler again adds no second entry, so one broadcast reaches it once.
  OleCheck(&IClient::RegisterNotificationHandler, &Host->Client, &Handler);
  // The cast names the base through which the notification is passed as an INotification.
  ComPtr<INotification> N(static_cast<TNotificationWithCode*>(new TSystemNotification(cTextEditPreferencesChanged)));
  OleCheck(&IClient::BroadcastNotification, &Host->Client, N.Get());
  // The module receives the broadcast just by being in the host's list; it was never registered as
  // a handler.
  EXPECT_EQ(Module.FakeJournal().Count("ReceiveNotification"), 1u);
  EXPECT_EQ(Handler.FakeJournal().Count(), 1u) << "registered once";
  OleCheck(&IClient::UnregisterNotificationHandler, &Host->Client, &Handler);
  OleCheck(&IClient::BroadcastNotification, &Host->Client, N.Get());
  EXPECT_EQ(Handler.FakeJournal().Count(), 1u);
  // The lookup ignores case, and an unknown name gives a null pointer, not an error.
  EXPECT_EQ(OleCheck(&IClient::GetServerModuleByName, &Host->Client, u"QUILLWORK").Get(), &Module);
  EXPECT_FALSE(OleCheck(&IClient::GetServerModuleByName, &Host->Client, u"PCB"));
  EXPECT_EQ(OleCheck(&IClient::GetCount, &Host->Client), 1);
  Host->Modules.clear();
  // One unregister was enough after two registrations: the host holds no reference to the handler.
  EXPECT_EQ(Handler.FakeRefCount(), 0);
}

TEST_F(HostTest, StatusBarTextsAreRecorded) {
  ComPtr<IGUIManager> Gui = OleCheck(&IClient::GetGUIManager, &Host->Client);
  OleCheck(&IGUIManager::StatusBar_SetState, Gui, 0, u"Ln 1");
  // Index -1 is accepted and goes into the history like any other.
  OleCheck(&IGUIManager::StatusBar_SetState, Gui, -1, u"busy");
  EXPECT_EQ(OleCheck(&IGUIManager::StatusBar_GetState, Gui, 0), u"Ln 1");
  // A panel that was never set reads as empty text.
  EXPECT_EQ(OleCheck(&IGUIManager::StatusBar_GetState, Gui, 3), u"");
  // The history keeps the changes in call order, each with its index in front.
  EXPECT_EQ(Host->GUIManager.StatusHistory(), (std::vector<std::string>{"0: Ln 1", "-1: busy"}));
}

}  // namespace
}  // namespace qwhost
