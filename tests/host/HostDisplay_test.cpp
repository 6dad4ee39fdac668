// Windows on a real display: a private Xvfb server, input through the X test extension, pixels
// read back from the server and compared with the window's own surface, the headless render.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

#include "Host.h"
#include "HostMainWindow.h"
#include "HostScripting.h"
#include "ScriptUnits.h"
#include "XServer.h"
#include "base/Process.h"
#include "base/SafeCall.h"
#include "platform/Display.h"
#include "platform/Gdi.h"
#include "platform/ImageFile.h"
#include "platform/Screen.h"
#include "platform/Screenshot.h"
#include "base/Modules.h"
#include "base/Strings.h"
#include "base/Variant.h"
#include "module/QuillworkModule.h"
#include "server/ScriptingSystem.h"
#include "server/ServerImplementation.h"
#include "host-contract/Workspace.h"
#include "support/LocalFileSystem.h"
#include "server/ServerImplementation_Views.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qwhost {
namespace {

using namespace qw;
using namespace qw::RT_ClientServerInterface;

// One Xvfb server is shared by the whole suite, while the connection to it is made and ended
// around each test. Googletest calls TearDown() even when SetUp() skipped or failed, so
// StopDisplay() is also reached without a StartDisplay() before it.
class HostDisplay : public qw::test::FormTest {
protected:
  static void SetUpTestSuite() {
    qw::test::FormTest::SetUpTestSuite();
    // Coordinates in the tests have to fit in 1280 by 900. TTestForm ends at (540, 400), which
    // leaves room for the modal form beside it and for a click at (1000, 800) that hits neither.
    Server = new TXServer(1280, 900);
  }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    if (!Server->Ready()) GTEST_SKIP() << "Xvfb is not installed (tools/setup.sh installs it)";
    // Both variables are set before StartDisplay() and the scopes last as long as the fixture
    // object, so they still stand while TearDown() closes the forms and stops the display.
    Display.emplace("DISPLAY", Server->Name().c_str());
    Headless.emplace("QUILLWORK_HEADLESS", "0");
    ASSERT_TRUE(StartDisplay());
  }
  void TearDown() override {
    // The forms go while the display is still running; the connection ends after them. The fixed
    // screen set last keeps the size of the Xvfb screen from reaching later tests in this process.
    qw::test::FormTest::TearDown();
    StopDisplay();
    ConfigureScreen({{TRect(0, 0, 1920, 1080), {}}}, 32);
  }

  /// Runs the message loop until Done() holds; false when ten seconds pass first.
  static bool PumpUntil(const std::function<bool()>& Done) {
    // The steady clock keeps the limit right when the system time is changed during a run.
    auto End = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      Pump();
      // Tested after the messages are handled and before the time is looked at, so a condition met
      // in the very last turn still counts.
      if (Done()) return true;
      if (std::chrono::steady_clock::now() > End) return false;
      // Input ends the wait early, and 10 ms ends it anyway: some conditions ask the server, such
      // as Viewable(), and can change without a message arriving here.
      MsgWaitForMultipleObjects(0, nullptr, 0, 10, QS_ALLINPUT);
    }
  }
  /// Everything painted is on the server.
  static void Settle() {
    // Painting happens while messages are handled, so the flush has to come second; the other way
    // round it would miss what Pump() has just drawn.
    Pump();
    FlushDisplay();
  }
  /// The window's native pixels against its surface, at every seventh pixel: the mismatches.
  static int Mismatches(HWND Wnd, xcb_window_t Native) {
    Settle();
    int W = 0, H = 0;
    std::vector<DWORD> Shown = Server->Pixels(Native, W, H);
    TRect Outer;
    GetWindowRect(Wnd, &Outer);
    // The capture covers the outer window with caption and frame, the native window just the
    // client area. With a client area that starts 4 pixels right of and 23 below the outer corner,
    // native pixel (0, 0) is compared with row 23, column 4 of the capture.
    TPoint At = Server->Geometry(Native).TopLeft() - Outer.TopLeft();  // the content in the window
    HBITMAP Render = CaptureWindow(Wnd);
    BITMAP B;
    GetObject(Render, sizeof B, &B);
    auto* Bits = static_cast<const DWORD*>(B.bmBits);
    int Bad = 0;
    // W and H are the native size, the row length of the capture is bmWidth, so the two indexes
    // differ. At 520 by 360 this compares 75 columns by 52 rows, 3900 pixels. The mask drops the
    // capture's top byte, which carries no colour; the server's value is compared as it comes.
    for (int Y = 0; Y < H; Y += 7)
      for (int X = 0; X < W; X += 7)
        if ((Bits[size_t(Y + At.Y) * size_t(B.bmWidth) + size_t(X + At.X)] & 0xFFFFFF) !=
            Shown[size_t(Y) * size_t(W) + size_t(X)])
          ++Bad;
    // Bits points into this bitmap, so it can go only after the loop.
    DeleteObject(Render);
    // Without the -1, a window that gave no pixels would have zero mismatches and pass the tests'
    // comparison with 0.
    return W > 0 && H > 0 ? Bad : -1;
  }
  // In screen coordinates, which is what the server's Click() takes.
  static TPoint Center(TControl* C) { return C->ClientToScreen({C->Width() / 2, C->Height() / 2}); }
  /// The window's pixels as the server shows them, written to docs/images.
  static bool SavePicture(xcb_window_t Native, const char* Name) {
    // Takes what the server holds at this moment and does not settle first; the callers do that,
    // directly or through Mismatches().
    int W = 0, H = 0;
    std::vector<DWORD> Pixels = Server->Pixels(Native, W, H);
    return TXServer::SavePng(Pixels, W, H, std::string(QW_DOCS_IMAGES) + "/" + Name);
  }

  static TXServer* Server;
  std::optional<qw::test::TEnvScope> Display, Headless;
};

TXServer* HostDisplay::Server = nullptr;

/// A form with an edit, a button and a panel aligned to its bottom.
struct TTestForm {
  // Has to stay the first member: the initialisers of the controls below use it as their owner,
  // and members are initialised in the order they are declared.
  TForm* Form = Construct<TForm>(nullptr, 0);
  TEdit* Edit = new TEdit(Form);
  TButton* Button = new TButton(Form);
  TPanel* Bottom = new TPanel(Form);
  int Clicks = 0;
  TTestForm() {
    Form->SetCaption("Display test");
    Form->SetBounds(120, 100, 420, 300);
    Edit->SetParent(Form);
    Edit->SetBounds(16, 16, 200, 24);
    Button->SetParent(Form);
    Button->SetBounds(16, 56, 96, 28);
    Button->SetCaption("Press");
    // The handler keeps the address of this struct, so a TTestForm must not be copied or moved
    // while its button can still be clicked.
    Button->OnClick = TNotifyEvent([this](TObject*) { ++Clicks; });
    Bottom->SetParent(Form);
    // The alignment sets the panel's width and position, so its height is the one measure given
    // here. The resize test relies on that.
    Bottom->SetAlign(alBottom);
    Bottom->SetHeight(40);
    Bottom->SetCaption("aligned");
  }
};

TEST_F(HostDisplay, TypingAndClickingReachTheFormAndTheServerShowsItsSurface) {
  TTestForm T;
  T.Form->Show();
  Settle();
  xcb_window_t Native = Server->FindWindow("Display test");
  ASSERT_NE(Native, 0u) << "the form is a native window";
  // A window can be found by its title before the server shows it, and input sent to it in between
  // would be lost.
  ASSERT_TRUE(PumpUntil([&] { return Server->Viewable(Native); }));
  EXPECT_EQ(Server->Geometry(Native).TopLeft(), T.Form->ClientToScreen({0, 0}))
      << "the window manager's decoration stands for our caption and frame: the client area shows";

  // The click gives the edit the focus the typed keys need. Keys and clicks travel through the
  // server and come back as events, so each result is pumped for instead of being read at once.
  Server->Click(Center(T.Edit));
  Server->Type("Hello, X");
  ASSERT_TRUE(PumpUntil([&] { return T.Edit->Text() == "Hello, X"; })) << T.Edit->Text();
  Server->Click(Center(T.Button));
  ASSERT_TRUE(PumpUntil([&] { return T.Clicks == 1; }));
  EXPECT_EQ(Mismatches(T.Form->Handle(), Native), 0);

  // The server resizes the window (as a window manager would): the form and its aligned panel follow.
  Server->Resize(Native, 520, 360);
  // Once the new width has arrived, the rest is checked without waiting. The panel keeps its
  // height of 40, so in a client height of 360 its top has to be at 320.
  ASSERT_TRUE(PumpUntil([&] { return T.Form->ClientWidth() == 520; }));
  EXPECT_EQ(T.Form->ClientHeight(), 360);
  EXPECT_EQ(T.Bottom->Width(), 520);
  EXPECT_EQ(T.Bottom->Top() + T.Bottom->Height(), 360);
  EXPECT_EQ(Mismatches(T.Form->Handle(), Native), 0) << "the new size is presented whole";
}

TEST_F(HostDisplay, KeysTypedAfterOneThatOpensAModalFormGoToThatForm) {
  TTestForm T;
  T.Form->Show();
  Settle();
  xcb_window_t Native = Server->FindWindow("Display test");
  ASSERT_TRUE(PumpUntil([&] { return Native && Server->Viewable(Native); }));
  Server->Click(Center(T.Edit));
  // The keys are sent in one go below, so the focus must be in place before the first of them.
  ASSERT_TRUE(PumpUntil([&] { return T.Edit->Focused(); }));
  // "x" in the edit opens a modal form whose edit takes what comes next; "z" there closes it.
  std::unique_ptr<TForm> Modal(Construct<TForm>(nullptr, 0));
  Modal->SetCaption("Modal test");
  Modal->SetBounds(600, 100, 300, 120);
  auto* In = new TEdit(Modal.get());
  In->SetParent(Modal.get());
  In->SetBounds(10, 10, 200, 24);
  // Gives the modal form's edit the focus when the form opens, since no click comes between "x"
  // and "y".
  Modal->SetActiveControl(In);
  In->OnKeyPress = TKeyPressEvent([&](TObject*, WideChar& Key) {
    if (Key != u'z') return;
    // A key set to 0 is swallowed. That is why the modal edit ends with "y" and not "yz", and, by
    // the same step in the other handler, the first edit ends empty.
    Key = 0;
    Modal->SetModalResult(mrOk);
  });
  // The limit in PumpUntil() cannot help here: ShowModal() runs inside its Pump() call, which does
  // not return while the modal form is open. After 5 seconds this timer ends the form with
  // mrAbort, and the comparison with mrOk fails.
  auto* GiveUp = new TTimer(Modal.get());  // so that the test ends when the keys go astray
  GiveUp->SetInterval(5000);
  GiveUp->SetOnTimer(TNotifyEvent([&](TObject*) { Modal->SetModalResult(mrAbort); }));
  TModalResult Result = mrNone;
  T.Edit->OnKeyPress = TKeyPressEvent([&](TObject*, WideChar& Key) {
    if (Key != u'x') return;
    Key = 0;
    // Blocks inside the key handler until the modal form closes, so Result stays mrNone until then
    // and the pump below can wait on it.
    Result = Modal->ShowModal();
  });
  // "x" opens the modal form from within its own key handler, "y" lands in the modal edit and "z"
  // closes the form with mrOk. "y" and "z" may already be on their way when the form opens, which
  // is the case under test.
  Server->Type("xyz");
  ASSERT_TRUE(PumpUntil([&] { return Result != mrNone; }));
  EXPECT_EQ(Result, mrOk);
  EXPECT_EQ(In->Text(), "y");
  EXPECT_EQ(T.Edit->Text(), "");
}

TEST_F(HostDisplay, APopupMenuIsAWindowOfItsOwnAndAClickOutsideClosesIt) {
  TTestForm T;
  T.Form->Show();
  Settle();
  auto* Menu = new TPopupMenu(T.Form);
  for (const char* Caption : {"Cut", "Copy", "Paste"}) {
    auto* Item = new TMenuItem(Menu);
    Item->SetCaption(Caption);
    Item->OnClick = TNotifyEvent([](TObject*) { ADD_FAILURE() << "no item is chosen"; });
    Menu->Items()->Add(Item);
  }
  const TPoint At = T.Button->ClientToScreen({10, 10});
  // While the menu's loop runs, a message posted before it looks at the server and clicks outside.
  std::vector<TRect> Seen;
  // Popup() does not return while the menu is open, so the look at the server has to come from a
  // message handled in the menu's own loop. The flush sends the menu's window to the server before
  // it is asked for popups.
  HWND Probe = AllocateHWnd([&](TMessage& M) {
    if (M.Msg != WM_USER + 7) return;
    FlushDisplay();
    for (xcb_window_t P : Server->Popups()) Seen.push_back(Server->Geometry(P));
    Server->Click({1000, 800});
  });
  // Posting just queues the message; it is handled once Popup() starts its loop. Sending it would
  // run the handler before there is a menu.
  PostMessage(Probe, WM_USER + 7, 0, 0);
  Menu->Popup(At.X, At.Y);
  DeallocateHWnd(Probe);
  // An assertion and not an expectation, because Seen[0] is read next.
  ASSERT_EQ(Seen.size(), 1u) << "one override-redirect window while the menu is open";
  EXPECT_EQ(Seen[0].TopLeft(), At) << "at the point it was asked for";
  EXPECT_GT(Seen[0].Width(), 20);
  Settle();
  EXPECT_TRUE(Server->Popups().empty()) << "the click outside closed it";
}

/// A document with an editor view holding a memo of its text.
class TShownScript : public TServerDocument {
public:
  using TServerDocument::TServerDocument;

protected:
  void CreateViews() override {
    auto* Editor = qw::Construct<TServerEditorForm>(nullptr, 0);
    Editor->SetColor(clWindow);
    auto* Memo = new TMemo(Editor);
    Memo->SetParent(Editor);
    Memo->SetAlign(alClient);
    Memo->SetText("procedure Main;\r\nbegin\r\n  ShowMessage('Hello');\r\nend;\r\n");
    AddView(new TServerDocumentEditorView("ScriptEditor", this, Editor));
  }
  // Nothing is read or written; -1 is true as a LongBool. The text shown comes from the memo, so
  // the document's file need not exist.
  void LoadFile(LongBool& Success) override { Success = -1; }
  void SaveFile(const WideString&, LongBool& Success) override { Success = -1; }
};

class TShownModule : public TServerModule {
public:
  using TServerModule::TServerModule;

protected:
  // Whatever kind is asked for, the document is a TShownScript.
  void NewDocument(const WideString& AKind, const WideString& AFileName, ComPtr<IServerDocument>& ADocument) override {
    ADocument = TServerDocument::New<TShownScript>(this, WideToUtf8(AKind), WideToUtf8(AFileName));
  }
};

ComPtr<TServerPanelView> ListPanel(const char* Name, const char* Caption, std::initializer_list<const char*> Lines) {
  auto* Form = Construct<TServerPanelForm>(nullptr, 0);
  Form->SetCaption(Caption);
  auto* List = new TListBox(Form);
  List->SetParent(Form);
  List->SetAlign(alClient);
  for (const char* L : Lines) List->Items()->Add(L);
  return ComPtr<TServerPanelView>(new TServerPanelView(Name, Form));
}

TEST_F(HostDisplay, TheMainWindowWithADocumentOpen) {
  // Declared before the host, so the folder with its settings is removed after the host is gone.
  qw::test::TTempFolder Temp;
  THost Host{Temp.Path("settings/Options/")};
  SetClient(&Host.Client);
  {
    TMainWindow Window(Host);
    Host.MainWindow = &Window;
    ComPtr<TShownModule> Module = TServerModule::New<TShownModule>(&Host.Client, "Quillwork");
    Host.Modules.push_back(Module);
    ComPtr<TServerPanelView> Inspector =
        ListPanel("QuillworkObjectInspector", "Object Inspector", {"Caption", "Color", "Font", "Height"});
    ComPtr<TServerPanelView> Watches = ListPanel("QuillworkWatchList", "Watch List", {"Count = 3", "Name = 'Unit1'"});
    OleCheck(Host.Client.AddServerView(Inspector.Get()));
    OleCheck(Host.Client.AddServerView(Watches.Get()));
    ComPtr<IServerDocument> Doc =
        OleCheck(&IServerModule::CreateDocument, Module, u"QUILLWORKDSUNIT", Utf8ToWide(Temp.Path("Hello.pas")));
    Window.AddDocument(Doc.Get());
    Host.Messages.Add("Compiler", "Hello.pas compiled");
    OleCheck(Host.GUIManager.StatusBar_SetState(0, u"Line 1, Column 1"));
    Window.Refresh();
    Window.Form()->Show();
    Settle();
    xcb_window_t Native = Server->FindWindow("Quillwork - " + Temp.Path("Hello.pas"));
    ASSERT_NE(Native, 0u);
    ASSERT_TRUE(PumpUntil([&] { return Server->Viewable(Native); }));
    EXPECT_EQ(Mismatches(Window.Form()->Handle(), Native), 0);
    EXPECT_TRUE(SavePicture(Native, "host-main-window.png"));

    // Taken down from the inside out: the document leaves the window before its module destroys
    // it, and the panels leave before the host's list is cleared, which the loop is still walking.
    // Host.MainWindow points to a local of this block and is reset before that goes.
    Window.RemoveDocument(Doc.Get());
    OleCheck(Module->DestroyDocument(Doc.Get()));
    for (const auto& P : Host.Panels) Window.RemovePanel(P.Get());
    Host.Panels.clear();
    Host.Modules.clear();
    Host.MainWindow = nullptr;
  }
  // Handles what the closed window left in the queue while the client is still set. The client is
  // cleared last, before Host is destroyed, because SetClient() was given the address of one of
  // its members.
  Pump();
  SetClient(nullptr);
}

// The module object in the main window: a project's two units open, the script paused in the
// second at a breakpoint, the debugger's panels docked below and the front document's code
// explorer beside it.
TEST_F(HostDisplay, AScriptPausedInTheMainWindow) {
  qw::test::TTempFolder Temp;
  qw::test::TLocalFileSystem FileSystem;
  // Each stream is a temporary, closed at the end of its statement, so the files are complete
  // before the project is added.
  std::ofstream(Temp.Path("Unit1.pas")) << fixtures::cUnit1;
  std::ofstream(Temp.Path("Unit2.pas")) << fixtures::cUnit2;
  std::ofstream(Temp.Path("Script.PrjScr"))
      << "[Document1]\nDocumentPath=Unit1.pas\n[Document2]\nDocumentPath=Unit2.pas\n";
  THost Host{Temp.Path("settings/Options/")};
  SetClient(&Host.Client);
  // Optional so that the libraries can be ended by hand at the close of the test, after the window
  // and while the host is still the client.
  std::optional<fixtures::THostLibraries> Libraries(std::in_place, Host);
  Host.Workspace.AddProject(Temp.Path("Script.PrjScr"));
  {
    TMainWindow Window(Host);
    Host.MainWindow = &Window;
    ComPtr<TQuillworkModule> Module = TAbstractTextModule::New<TQuillworkModule>(&Host.Client);
    Host.Modules.emplace_back(static_cast<IServerModule*>(Module.Get()));
    std::vector<ComPtr<IServerDocument>> Docs;
    for (const char* Name : {"Unit1.pas", "Unit2.pas"})
      Docs.push_back(OleCheck(&IClient::OpenDocument, static_cast<IClient*>(&Host.Client), WideString(u"QUILLWORK"),
                              Utf8ToWide(Temp.Path(Name))));
    ASSERT_TRUE(Docs[0] && Docs[1]);
    ComPtr<IScriptBreakPointList> BreakPoints =
        OleCheck(&IScriptingSystem::GetBreakPointList, static_cast<IScriptingSystem*>(Host.Scripting.get()));
    OleCheck(BreakPoints->Add(Utf8ToWide(Temp.Path("Unit2.pas")), 4, u"", -1));
    ComPtr<IScriptWatchList> Watches =
        OleCheck(&IScriptingSystem::GetWatchList, static_cast<IScriptingSystem*>(Host.Scripting.get()));
    OleCheck(&IScriptWatchList::Add, Watches, WideString(u"a * 3"));
    Window.Form()->Show();
    // Keeps the window alive while the scripting system has control: messages, idle work and a
    // refresh in each turn. The lambda refers to Window, so it is of use only inside this block.
    Host.Scripting->LoopTurn = [&](bool) {
      Pump();
      Host.Idle();
      Window.Refresh();
      return true;
    };
    bool Saved = false;
    Host.Scripting->OnPaused = [&] {
      // Code insight has parsed the unit: its explorer lists the routine and the variable.
      OleCheck(Host.GUIManager.SetPanelActiveInCurrentForm(u"QuillworkWatchList"));
      Window.Refresh();
      Settle();
      const std::string Caption = "Quillwork - " + Temp.Path("Unit2.pas");
      xcb_window_t Native = Server->FindWindow(Caption);
      // A window that is missing or not shown in time leaves Saved false, which the expectation
      // after the run reports.
      if (Native && PumpUntil([&] { return Server->Viewable(Native); })) {
        Settle();
        Saved = SavePicture(Native, "debugging.png");
      }
      // Reached whether or not the picture was saved; otherwise the script would stay paused at
      // the breakpoint and the test would not get on.
      OleCheck(OleCheck(&IScriptingSystem::GetDebugger, static_cast<IScriptingSystem*>(Host.Scripting.get()))->Stop());
    };
    OleCheck(Host.Scripting->PrepareScript(Utf8ToWide(Temp.Path("Unit1.pas"))));
    OleCheck(
        OleCheck(&IScriptingSystem::GetDebugger, static_cast<IScriptingSystem*>(Host.Scripting.get()))->Run(Variant()));
    Host.Idle();
    EXPECT_TRUE(Saved) << "the window was shown while the script was paused";

    for (const auto& Doc : Docs) {
      Window.RemoveDocument(Doc.Get());
      OleCheck(Module->DestroyDocument(Doc.Get()));
    }
    Docs.clear();
    for (const auto& P : Host.Panels) Window.RemovePanel(P.Get());
    Host.Panels.clear();
    // The current view belongs to a document just destroyed, so the host lets go of it before the
    // modules are released.
    Host.CurrentView = nullptr;
    Host.Modules.clear();
    Module = nullptr;
    Host.MainWindow = nullptr;
  }
  Pump();
  Libraries.reset();
  SetClient(nullptr);
}

TEST_F(HostDisplay, TheHostProgramEndsLikeAShutdownWhenItsDisplayGoesAway) {
  qw::test::TTempFolder Temp;
  std::string File = Temp.Path("Unit1.pas");
  { std::ofstream(File) << "begin end.\n"; }
  // Ending the suite's shared server would take the display from the other tests.
  auto Own = std::make_unique<TXServer>(800, 600);  // a server of its own, to end
  ASSERT_TRUE(Own->Ready());
  TProcessStartInfo Info;
  Info.Arguments = {QW_HOST_PROGRAM, "--open", File};
  Info.Environment = {{"DISPLAY", Own->Name()}, {"QUILLWORK_HEADLESS", "0"}, {"QUILLWORK_HOME", Temp.Path("home")}};
  Info.CaptureOutput = true;
  // Both messages looked for below are then in Output(), whichever stream the host wrote them to.
  Info.ErrorToOutput = true;
  TProcess Host(Info);
  ASSERT_NE(Own->WaitForWindow("Quillwork - " + File, 20000), 0u) << Host.Output();
  Own.reset();
  ASSERT_TRUE(Host.WaitFor(20000)) << "the host does not wait for a window that will never close";
  // The document is reported closed as in a normal end; the exit code tells the two apart, 1 here
  // and 0 when the window is closed by hand.
  EXPECT_EQ(Host.ExitCode(), 1);
  EXPECT_NE(Host.Output().find("quillwork: closed " + File), std::string::npos) << Host.Output();
  EXPECT_NE(Host.Output().find("the connection to the display was lost"), std::string::npos) << Host.Output();
}

TEST_F(HostDisplay, TheHostProgramShowsItsWindowAndClosingItEndsTheHost) {
  qw::test::TTempFolder Temp;
  std::string File = Temp.Path("Unit1.pas");
  { std::ofstream(File) << "begin end.\n"; }
  TProcessStartInfo Info;
  Info.Arguments = {QW_HOST_PROGRAM, "--open", File};
  Info.Environment = {{"DISPLAY", Server->Name()}, {"QUILLWORK_HEADLESS", "0"}, {"QUILLWORK_HOME", Temp.Path("home")}};
  Info.CaptureOutput = true;
  TProcess Host(Info);
  xcb_window_t Window = Server->WaitForWindow("Quillwork - " + File, 20000);
  ASSERT_NE(Window, 0u) << Host.Output();
  Server->Close(Window);
  ASSERT_TRUE(Host.WaitFor(20000)) << "closing the main window ends the host";
  EXPECT_EQ(Host.ExitCode(), 0);
  EXPECT_NE(Host.Output().find("quillwork: closed " + File), std::string::npos) << Host.Output();
}

// The program as a person starts it: a script run from the Script menu's key knows the class
// library, writes into the messages panel in order, goes past an error it catches and ends at one
// it does not, once, with its line; `quillwork run` runs the same script the same way.
TEST_F(HostDisplay, TheHostProgramRunsAScriptAsQuillworkRunDoes) {
  qw::test::TTempFolder Temp;
  const std::string File = Temp.Path("Hello.pas");
  // With one string in the list, L.Count - 1 is 0, so the first division fails inside the try and
  // "caught" is written. The second, 10 div 0, has no handler and ends the script, so "after" must
  // not appear.
  std::ofstream(File) << "var L, I;\n"
                         "begin\n"
                         "  L := TStringList.Create;\n"
                         "  L.Add('one');\n"
                         "  WriteLn('count ' + IntToStr(L.Count));\n"
                         "  try\n"
                         "    I := 1 div (L.Count - 1);\n"
                         "  except\n"
                         "    WriteLn('caught');\n"
                         "  end;\n"
                         "  I := 0;\n"
                         "  I := 10 div I;\n"  // line 12
                         "  WriteLn('after');\n"
                         "end.\n";
  TProcessStartInfo Info;
  Info.Arguments = {QW_HOST_PROGRAM, "--open", File};
  Info.Environment = {{"DISPLAY", Server->Name()}, {"QUILLWORK_HEADLESS", "0"}, {"QUILLWORK_HOME", Temp.Path("home")}};
  Info.CaptureOutput = true;
  TProcess Host(Info);
  ASSERT_NE(Server->WaitForWindow("Quillwork - " + File, 20000), 0u) << Host.Output();
  Server->Key("F9");  // Script, Run
  ASSERT_TRUE(Host.WaitForOutput("Division by zero", 20000)) << Host.Output();
  // The script's error does not end the host, so it is stopped here. Waiting for it afterwards
  // lets the output be read whole, and its exit code says nothing and is not checked.
  Host.Terminate();
  Host.WaitFor(20000);
  std::vector<std::string> Lines;
  std::istringstream Output(Host.Output());
  for (std::string Line; std::getline(Output, Line);)
    if (Line.rfind("[Output]", 0) == 0 || Line.rfind("[Script]", 0) == 0) Lines.push_back(Line);
  // Comparing the whole list checks the order as well, and that the error is reported once. Other
  // lines the host prints were filtered out by their prefix.
  EXPECT_EQ(Lines, (std::vector<std::string>{"[Output] count 1", "[Output] caught",
                                             "[Script] " + File + "(12): Division by zero"}));

  TProcessStartInfo Run;
  Run.Arguments = {QW_HOST_PROGRAM, "run", File};
  Run.Environment = {{"QUILLWORK_HOME", Temp.Path("home")}};
  // The two streams stay apart here: the script's own lines are compared exactly, without the
  // "[Output]" prefix, and the error is looked for in the other stream.
  Run.CaptureOutput = true;
  TProcess Command(Run);
  ASSERT_TRUE(Command.WaitFor(20000));
  EXPECT_EQ(Command.ExitCode(), 1);
  EXPECT_EQ(std::string(Command.Output()), "count 1\ncaught\n");
  EXPECT_EQ(std::string(Command.ErrorOutput()).rfind(File + "(12,", 0), 0u) << Command.ErrorOutput();
}

}  // namespace
}  // namespace qwhost
