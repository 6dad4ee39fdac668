// The host with the server framework: documents opened through a module, their lock files checked
// by the host's 10-second timer, two host programs working on one file, and text documents.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Host.h"
#include "HostMainWindow.h"
#include "editor/TextDocument.h"
#include "editor/TextEditorPreferences.h"
#include "platform/Input.h"
#include "support/FormTestKit.h"
#include "support/LocalFileSystem.h"
#include "support/NamedPipe.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "base/Clock.h"
#include "base/Files.h"
#include "base/Modules.h"
#include "base/Process.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "server/FileOwnership.h"
#include "runtime/System.h"
#include "server/ServerImplementation.h"
#include "host-contract/Workspace.h"

namespace qwhost {
namespace {

using namespace qw;
using namespace qw::RT_ClientServerInterface;

std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

/// The host program started without a display, with its home in Folder.
std::unique_ptr<TProcess> StartHostIn(const std::filesystem::path& Folder, const std::vector<AnsiString>& Args) {
  TProcessStartInfo Info;
  Info.Arguments = {QW_HOST_PROGRAM};
  Info.Arguments.insert(Info.Arguments.end(), Args.begin(), Args.end());
  Info.CaptureOutput = true;
  Info.Hidden = true;
  Info.Environment = {{"QUILLWORK_HOME", (Folder / "home").string()}, {"QUILLWORK_HEADLESS", "1"}};
  return std::make_unique<TProcess>(Info);
}

class TPlainDocument : public TServerDocument {
public:
  using TServerDocument::TServerDocument;

protected:
  void CreateViews() override {}
  void LoadFile(LongBool& Success) override { Success = FileExists(FileName()) ? -1 : 0; }
};

class TPlainModule : public TServerModule {
public:
  using TServerModule::TServerModule;

protected:
  void NewDocument(const WideString& AKind, const WideString& AFileName, ComPtr<IServerDocument>& ADocument) override {
    ADocument = TServerDocument::New<TPlainDocument>(this, WideToUtf8(AKind), WideToUtf8(AFileName));
  }
};

THost* WorkspaceHost = nullptr;

HRESULT HostWorkspaceEntry(RT_Workspace::IWorkspace** Result) {
  *Result = &WorkspaceHost->Workspace;
  (*Result)->AddRef();
  return S_OK;
}

class HostDocuments : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::temp_directory_path() / ("qwhostdocs-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    File = (Folder / "a.pas").string();
    std::ofstream(File) << "unit a;";
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  std::unique_ptr<TProcess> StartHost(const std::vector<AnsiString>& Args) { return StartHostIn(Folder, Args); }
  std::filesystem::path Folder;
  std::string File;
};

TEST_F(HostDocuments, TheTenSecondCheckOnTheHostsTimerTakesOverALeftFile) {
  TManualClockScope Clock;
  THost Host((Folder / "Options/").string());
  WorkspaceHost = &Host;
  RegisterInProcessModule(cWorkspaceLibraryName, {{"GetWorkspace", reinterpret_cast<void*>(&HostWorkspaceEntry)}});
  HMODULE Library = LoadLibrary(cWorkspaceLibraryName);
  {
    ComPtr<TPlainModule> Module = TServerModule::New<TPlainModule>(&Host.Client, "Quillwork");
    Host.Modules.emplace_back(Module.Get());
    // Another program of this computer holds the file.
    std::ofstream(GetLockFileName(File)) << "Filename=a.pas\r\nComputerName=" << GetLocalComputerName()
                                         << "\r\nUserName=colleague\r\nProcessID=1\r\n";
    ComPtr<IServerDocument> Doc =
        OleCheck(&IServerModule::CreateDocument, Module, u"QUILLWORKDSUNIT", Utf8ToWide(File));
    EXPECT_TRUE(OleCheck(&IServerDocument::DoFileLoad, Doc));
    ASSERT_FALSE(Host.Messages.Lines().empty());
    EXPECT_EQ(Host.Messages.Lines().back(), "[Locked File] a.pas is used by colleague on " + GetLocalComputerName() +
                                                ". You will not be able to save your changes.");
    Clock->Advance(10000);
    EXPECT_EQ(Host.Timers.Tick(), 1);
    EXPECT_FALSE(OleCheck(&IServerDocument::OwnsFile, Doc));

    DeleteFile(GetLockFileName(File));  // the other program closed the file
    Clock->Advance(9999);
    EXPECT_EQ(Host.Timers.Tick(), 0);
    EXPECT_FALSE(OleCheck(&IServerDocument::OwnsFile, Doc));
    Clock->Advance(1);
    EXPECT_EQ(Host.Timers.Tick(), 1);
    EXPECT_TRUE(OleCheck(&IServerDocument::OwnsFile, Doc));
    EXPECT_EQ(Host.Messages.Lines().back().rfind("[Unlocked File] a.pas is available for ", 0), 0u);
    EXPECT_NE(ReadAll(GetLockFileName(File)).find("ProcessID=" + std::to_string(getpid())), std::string::npos);

    OleCheck(&IServerModule::DestroyDocument, Module, Doc.Get());
    EXPECT_FALSE(FileExists(GetLockFileName(File)));
    Doc = nullptr;  // the last reference: the document leaves the timer
    EXPECT_EQ(Host.Timers.Count(), 0u);
    Host.Modules.clear();
  }
  FreeLibrary(Library);
  UnregisterInProcessModule(cWorkspaceLibraryName);
  WorkspaceHost = nullptr;
}

TEST_F(HostDocuments, ProjectsOnDiskAndTheirOutputFolders) {
  THost Host((Folder / "Options/").string());
  WorkspaceHost = &Host;
  RegisterInProcessModule(cWorkspaceLibraryName, {{"GetWorkspace", reinterpret_cast<void*>(&HostWorkspaceEntry)}});
  HMODULE Library = LoadLibrary(cWorkspaceLibraryName);
  std::filesystem::create_directories(Folder / "Project Outputs");
  std::string Generated = (Folder / "Project Outputs" / "gen.pas").string();
  std::ofstream(Generated) << "unit gen;";
  std::ofstream(Folder / "Board.PrjPcb") << "[Document1]\nDocumentPath=a.pas\n"
                                            "[Document2]\nDocumentPath=Project Outputs\\gen.pas\n";
  Host.Workspace.AddProject((Folder / "Board.PrjPcb").string());
  {
    ComPtr<TPlainModule> Module = TServerModule::New<TPlainModule>(&Host.Client, "Quillwork");
    auto Open = [&](const std::string& Path) {
      ComPtr<IServerDocument> Doc =
          OleCheck(&IServerModule::CreateDocument, Module, u"QUILLWORKDSUNIT", Utf8ToWide(Path));
      EXPECT_TRUE(OleCheck(&IServerDocument::DoFileLoad, Doc));
      return Doc;
    };
    ComPtr<IServerDocument> Source = Open(File), Output = Open(Generated);
    EXPECT_TRUE(OleCheck(&IServerDocument::OwnsFile, Source));
    EXPECT_FALSE(OleCheck(&IServerDocument::OwnsFile, Output)) << "output folders are not locked";
    EXPECT_EQ(GetProjectOfDocument(Utf8ToWide(File)).Get(), Host.Workspace.Projects[0].get());
    EXPECT_EQ(IsFreeDocument(Utf8ToWide(File)), 0);
    EXPECT_EQ(GetProjectOfDocument(Utf8ToWide(Generated)).Get(), Host.Workspace.Projects[0].get());
    std::string Loose = (Folder / "loose.pas").string();
    Host.Workspace.AddFreeDocument(Loose);
    EXPECT_EQ(IsFreeDocument(Utf8ToWide(Loose)), -1);
    OleCheck(&IServerModule::DestroyDocument, Module, Source.Get());
    OleCheck(&IServerModule::DestroyDocument, Module, Output.Get());
  }
  FreeLibrary(Library);
  UnregisterInProcessModule(cWorkspaceLibraryName);
  WorkspaceHost = nullptr;
}

// The module and the host each carry the base layer; the thread's error information is still one
// slot, so a failure inside the module reaches the host with its message and source.
TEST_F(HostDocuments, AFailureInsideTheModuleReachesTheHostWithItsErrorInformation) {
  // A file that exists but cannot be read: a socket in its place (a missing file opens as a new
  // document).
  std::string Missing = (Folder / "socket.pas").string();
  int Socket = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  ASSERT_LT(Missing.size(), sizeof(Address.sun_path));
  std::copy(Missing.begin(), Missing.end(), Address.sun_path);
  ASSERT_EQ(bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)), 0);
  close(Socket);
  TProcessStartInfo Info;
  Info.Arguments = {QW_HOST_PROGRAM, "--open", Missing, "--run", "0"};
  Info.CaptureOutput = true;
  Info.Hidden = true;
  Info.Environment = {{"QUILLWORK_HOME", (Folder / "home").string()}, {"QUILLWORK_HEADLESS", "1"}};
  TProcess Host(Info);
  ASSERT_TRUE(Host.WaitFor(20000));
  EXPECT_EQ(Host.ExitCode(), 1);
  EXPECT_NE(Host.Output().find("cannot load " + Missing + ": Cannot open file \"" + Missing + "\""), std::string::npos)
      << Host.Output();
  EXPECT_NE(Host.Output().find("(libquillwork.so, code $8000FFFF)"), std::string::npos) << Host.Output();
}

// Without a display no dialog waits: a form file that does not read, and the question about a
// handler the unit lacks, end the run in time; the question takes its safe answer, and standard
// error and the exit code say what happened. A run that waits fails the test, it does not hang it.
TEST_F(HostDocuments, WithoutADisplayNoDialogWaits) {
  const std::string Unit = "unit Show;\n\ninterface\n\nuses\n  Forms;\n\ntype\n  TForm1 = class(TForm)\n  private\n"
                           "  public\n  end;\n\nvar\n  Form1: TForm1;\n\nimplementation\n\nend.\n";
  std::string Deep;
  for (int I = 0; I < 600; ++I) Deep += "object P" + std::to_string(I) + ": TPanel\n";
  const struct {
    const char* Name;
    std::string FormText;
    int Exit;
    const char* Said;
  } Cases[] = {
      {"Garbage", "\x01\x02 garbage", 0, "[Form Not Loaded]"},
      {"Empty", "", 0, "the form file is empty"},
      {"Truncated", "object Form1: TForm1\n  Caption = 'A'\n  object B: TButton\n", 0, "[Form Not Loaded]"},
      {"Deep", Deep, 0, "Nested too deep"},
      {"Huge", "object Form1: TForm1\n  Left = 99999999999999999999999999\nend\n", 0, "[Form Not Loaded]"},
      {"UnknownClass", "object Form1: TForm1\n  Caption = 'A'\n  object X: TNoSuchClass\n  end\nend\n", 0,
       "Show.dfm(3): Class TNoSuchClass not found"},
      {"UnknownClassOfADataModule", "object Data1: TData1\n  object X: TNoSuchClass\n  end\nend\n", 0,
       "Show.dfm: Class TNoSuchClass not found"},
      {"MissingHandler", "object Form1: TForm1\n  Caption = 'A'\n  OnCreate = FormCreate\nend\n", 1,
       "Referenced method FormCreate (Form1.OnCreate) does not exist. Remove the reference? (no display: answered Cancel)"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::filesystem::path Case = Folder / C.Name;
    std::filesystem::create_directories(Case);
    const std::string Pas = (Case / "Show.pas").string(), Dfm = (Case / "Show.dfm").string();
    std::ofstream(Pas, std::ios::binary) << Unit;
    std::ofstream(Dfm, std::ios::binary) << C.FormText;
    TProcessStartInfo Info;
    Info.Arguments = {QW_HOST_PROGRAM, "--open", Pas, "--save", "--run", "0"};
    Info.CaptureOutput = true;
    Info.ErrorToOutput = true;
    Info.Hidden = true;
    Info.Environment = {{"QUILLWORK_HOME", (Folder / "home").string()}, {"QUILLWORK_HEADLESS", "1"}};
    TProcess Host(Info);
    if (!Host.WaitFor(30000)) {
      Host.Terminate();
      ADD_FAILURE() << "the run waited: " << Host.Output();
      continue;
    }
    EXPECT_EQ(Host.ExitCode(), C.Exit) << Host.Output();
    EXPECT_NE(Host.Output().find(C.Said), std::string::npos) << Host.Output();
    if (C.Exit == 0) EXPECT_EQ(ReadAll(Dfm), C.FormText) << "the form file is as it was";
    else EXPECT_NE(ReadAll(Dfm).find("OnCreate = FormCreate"), std::string::npos) << "the reference is kept";
  }
}

// A data module opened and saved with no change reads back and runs as it did: its root keeps the
// class the unit declares, and what the designer adds (where it showed the module, how large) is
// read by the run as by the designer.
TEST_F(HostDocuments, ADataModuleSavedUnchangedRunsAsBefore) {
  std::string Fields, Components;
  for (int I = 0; I < 400; ++I) {
    Fields += "    Timer" + std::to_string(I) + ": TTimer;\n";
    Components += "  object Timer" + std::to_string(I) + ": TTimer\n    Interval = " + std::to_string(I + 1) + "\n  end\n";
  }
  const std::string Pas = (Folder / "U.pas").string(), Dfm = (Folder / "U.dfm").string();
  std::ofstream(Pas, std::ios::binary)
      << "unit U;\n\ninterface\n\nuses\n  SysUtils, Classes, ExtCtrls;\n\ntype\n  TDataModule1 = class(TDataModule)\n"
      << Fields
      << "  private\n  public\n  end;\n\nvar\n  DataModule1: TDataModule1;\n\nimplementation\n\nbegin\n"
         "  WriteLn(IntToStr(DataModule1.ComponentCount) + ' ' + IntToStr(DataModule1.Timer399.Interval));\nend.\n";
  std::ofstream(Dfm, std::ios::binary) << "object DataModule1: TDataModule1\n  OldCreateOrder = False\n" << Components
                                       << "end\n";
  auto Run = [&](std::vector<AnsiString> Args) {
    auto P = StartHost(Args);
    if (!P->WaitFor(60000)) P->Terminate();
    return P;
  };
  auto Before = Run({"run", Pas});
  ASSERT_EQ(std::string(Before->Output()), "400 400\n") << Before->ErrorOutput();

  auto Saved = Run({"--open", Pas, "--save", "--run", "0"});
  EXPECT_EQ(Saved->ExitCode(), 0) << Saved->Output() << Saved->ErrorOutput();
  EXPECT_NE(Saved->Output().find("quillwork: saved " + Pas), std::string::npos) << Saved->Output();
  const std::string Form = ReadAll(Dfm);
  EXPECT_EQ(Form.rfind("object DataModule1: TDataModule1\n", 0), 0u) << Form.substr(0, 200);

  auto After = Run({"run", Pas});
  EXPECT_EQ(After->ExitCode(), 0) << After->ErrorOutput();
  EXPECT_EQ(std::string(After->Output()), "400 400\n") << After->ErrorOutput();

  // Saved again, it is the same file: it opened as a data module again.
  Run({"--open", Pas, "--save", "--run", "0"});
  EXPECT_EQ(ReadAll(Dfm), Form);
}

// A unit the program may write but not read did not load: a save leaves it (and its form file)
// as it was and says so, and fails. Root reads every file, so the program then runs as another
// user.
TEST_F(HostDocuments, AUnitThatDidNotLoadIsLeftAsItWas) {
  const bool Root = geteuid() == 0;
  const struct {
    const char* Name;
    const char* FormText;  // beside the unit when given
  } Cases[] = {
      {"AUnit", nullptr},
      {"AFormsUnit", "object Form1: TForm1\n  Caption = 'Kept'\nend\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::filesystem::path Case = Folder / C.Name;
    std::filesystem::create_directories(Case / "home");
    const std::string Pas = (Case / "Keep.pas").string(), Dfm = (Case / "Keep.dfm").string();
    const std::string Unit = "begin\n  WriteLn('kept');\nend.\n";
    std::ofstream(Pas, std::ios::binary) << Unit;
    if (C.FormText) std::ofstream(Dfm, std::ios::binary) << C.FormText;
    if (Root)
      for (const auto& E : std::filesystem::recursive_directory_iterator(Case))
        ASSERT_EQ(chown(E.path().c_str(), 65534, 65534), 0);
    if (Root) ASSERT_EQ(chown(Case.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(Pas.c_str(), 0200), 0);
    TProcessStartInfo Info;
    if (Root) Info.Arguments = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    Info.Arguments.insert(Info.Arguments.end(), {QW_HOST_PROGRAM, "--open", Pas, "--save", "--run", "0"});
    Info.CaptureOutput = true;
    Info.ErrorToOutput = true;
    Info.Hidden = true;
    Info.Environment = {{"QUILLWORK_HOME", (Case / "home").string()}, {"QUILLWORK_HEADLESS", "1"}};
    TProcess Host(Info);
    ASSERT_TRUE(Host.WaitFor(60000)) << Host.Output();
    EXPECT_EQ(Host.ExitCode(), 1) << Host.Output();
    EXPECT_NE(Host.Output().find("[File Not Saved] Keep.pas was left as it was (it could not be read: Cannot open file \"" +
                                 Pas + "\". Permission denied)"),
              std::string::npos)
        << Host.Output();
    EXPECT_NE(Host.Output().find("quillwork: could not save " + Pas), std::string::npos) << Host.Output();
    ASSERT_EQ(chmod(Pas.c_str(), 0600), 0);
    EXPECT_EQ(ReadAll(Pas), Unit);
    if (C.FormText) EXPECT_EQ(ReadAll(Dfm), C.FormText);
  }
}

// A project whose board cannot be loaded fails the run, whatever its documents do; the board's
// file is left as it was. A named pipe at the board's name is refused at once, never waited on.
TEST_F(HostDocuments, ABoardThatCannotBeLoadedFailsTheRun) {
  const std::string Unit = (Folder / "Unit1.pas").string();
  std::ofstream(Unit) << "begin end.\n";
  auto Run = [&](const std::string& Board, const std::function<void(TProcess&)>& Wait) {
    std::ofstream(Folder / "Broken.QwPrj") << "[Document1]\nDocumentPath=" << std::filesystem::path(Board).filename().string()
                                           << "\n";
    auto Host = StartHost({"--project", (Folder / "Broken.QwPrj").string(), "--open", Unit, "--save", "--run", "0"});
    Wait(*Host);
    EXPECT_EQ(Host->ExitCode(), 1) << Host->Output();
    return Host->Output();
  };

  const std::string Broken = (Folder / "broken.qwpcb").string();
  std::ofstream(Broken) << "net name=\"GND\"\ntrack layer=Nowhere\n";
  const std::string Said = Run(Broken, [](TProcess& Host) { ASSERT_TRUE(Host.WaitFor(20000)); });
  EXPECT_NE(Said.find("cannot load board " + Broken + ":2: no layer is called Nowhere"), std::string::npos) << Said;
  EXPECT_EQ(ReadAll(Broken), "net name=\"GND\"\ntrack layer=Nowhere\n");

  test::TNamedPipe Pipe((Folder / "pipe.qwpcb").string());
  ASSERT_TRUE(Pipe.Made());
  const std::string Refused = Run(Pipe.Path(), [&](TProcess& Host) {
    EXPECT_TRUE(Pipe.EndsWithoutWaiting([&] { Host.WaitFor(60000); }, 20)) << "waited on the pipe";
  });
  EXPECT_NE(Refused.find("cannot load board " + Pipe.Path() + ": not a regular file"), std::string::npos)
      << Refused;
}

TEST_F(HostDocuments, TwoHostProgramsOnOneFileSeeEachOthersLocks) {
  // The second program must open the file while the first still holds it, which a loaded machine
  // running the sanitizers' build takes seconds to do; the first then goes while the second runs.
  auto First = StartHost({"--open", File, "--run", "6"});
  ASSERT_TRUE(First->WaitForOutput("opened", 40000)) << First->Output() << First->ErrorOutput();
  // While the first one holds the file its lock file names its computer, user and process.
  std::string Lock = ReadAll(GetLockFileName(File));
  EXPECT_NE(Lock.find("ProcessID=" + std::to_string(First->ProcessId()) + "\r\n"), std::string::npos) << Lock;
  EXPECT_NE(Lock.find("ComputerName=" + GetLocalComputerName() + "\r\n"), std::string::npos) << Lock;
  EXPECT_NE(Lock.find("UserName=" + GetLocalUserName() + "\r\n"), std::string::npos) << Lock;

  auto Second = StartHost({"--open", File, "--save", "--run", "16"});
  ASSERT_TRUE(First->WaitFor(40000));
  EXPECT_EQ(First->ExitCode(), 0);
  ASSERT_TRUE(Second->WaitFor(60000));
  std::string Out = Second->Output();
  const std::string Expected[] = {
      "[Locked File] a.pas is used by " + GetLocalUserName() + " on " + GetLocalComputerName() +
          ". You will not be able to save your changes.",
      "quillwork: could not save " + File,
      "[Unlocked File] a.pas is available for " + GetLocalUserName() + " on " + GetLocalComputerName(),
      "quillwork: closed " + File + " (owned)",
  };
  size_t At = 0;
  for (const std::string& Line : Expected) {
    size_t Found = Out.find(Line, At);
    ASSERT_NE(Found, std::string::npos) << Line << "\n--- in ---\n" << Out;
    At = Found + Line.size();
  }
  EXPECT_EQ(Second->ExitCode(), 1);  // its save was refused
  EXPECT_FALSE(FileExists(GetLockFileName(File)));
  EXPECT_EQ(ReadAll(File), "unit a;");
}

// ---- Text documents in the host: a script file opened, edited through the editor commands,
// saved, changed by another process and reloaded after the prompt, and refused while another host
// program owns it; the editor preferences kept in the host's options store.

class TScriptText : public TTextDocument {
public:
  TScriptText(IServerModule* M, const AnsiString& K, const AnsiString& F) : TTextDocument(M, K, F) {}

protected:
  AnsiString GetViewName() override { return "ScriptEditor"; }
};

class TTextModule : public TServerModule {
public:
  using TServerModule::TServerModule;

protected:
  void NewDocument(const WideString& AKind, const WideString& AFileName, ComPtr<IServerDocument>& ADocument) override {
    ComPtr<TScriptText> Doc = TServerDocument::New<TScriptText>(this, WideToUtf8(AKind), WideToUtf8(AFileName));
    ADocument = static_cast<IServerDocument*>(static_cast<TServerDocument*>(Doc.Get()));
  }
};

class HostTextDocuments : public test::FormTest {
protected:
  void SetUp() override {
    Folder = std::filesystem::temp_directory_path() / ("qwhosttext-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    File = (Folder / "unit.pas").string();
    std::ofstream(File) << "unit a;\n";
  }
  void TearDown() override {
    Pump();
    std::filesystem::remove_all(Folder);
    test::FormTest::TearDown();
  }
  /// Runs an editor command on a document with a parameter text.
  static void Command(IServerDocument* Doc, void (ITextEditorCommands::*Name)(TCommandBuffer),
                      std::string Params = {}) {
    ComPtr<ITextEditorCommands> C;
    ASSERT_TRUE(Supports(static_cast<IInterface*>(Doc), C));
    Params.resize(std::max<size_t>(Params.size() + 1, 256));
    (C.Get()->*Name)(TCommandBuffer(Params.data(), Integer(Params.size())));
  }
  std::unique_ptr<TProcess> StartHost(const std::vector<AnsiString>& Args) { return StartHostIn(Folder, Args); }
  std::filesystem::path Folder;
  std::string File;
  test::TLocalFileSystem FileSystem;
};

TEST_F(HostTextDocuments, EditedSavedReloadedAndRefusedWhileAnotherHostOwnsTheFile) {
  THost Host((Folder / "Options/").string());
  WorkspaceHost = &Host;
  RegisterInProcessModule(cWorkspaceLibraryName, {{"GetWorkspace", reinterpret_cast<void*>(&HostWorkspaceEntry)}});
  HMODULE Library = LoadLibrary(cWorkspaceLibraryName);
  {
    ComPtr<TTextModule> Module = TServerModule::New<TTextModule>(&Host.Client, "Quillwork");
    Host.Modules.emplace_back(Module.Get());
    auto Open = [&] {
      ComPtr<IServerDocument> Doc =
          OleCheck(&IServerModule::CreateDocument, Module, u"QUILLWORKDSUNIT", Utf8ToWide(File));
      EXPECT_TRUE(OleCheck(&IServerDocument::DoFileLoad, Doc));
      return Doc;
    };
    ComPtr<IServerDocument> Doc = Open();
    Command(Doc.Get(), &ITextEditorCommands::MoveDocumentEnd);
    Command(Doc.Get(), &ITextEditorCommands::InsertText, "begin end.");
    EXPECT_TRUE(OleCheck(&IServerDocument::GetModified, Doc));
    EXPECT_TRUE(OleCheck(&IServerDocument::DoSafeFileSave, Doc, u"QUILLWORKDSUNIT"));
    EXPECT_EQ(ReadAll(File), "unit a;\nbegin end.") << "the file's own line break stays";
    EXPECT_FALSE(OleCheck(&IServerDocument::GetModified, Doc));

    // Another process rewrites the file; the reload asks first.
    TProcessStartInfo Writer;
    Writer.Arguments = {"/bin/sh", "-c", "printf 'unit b;\\n' > \"$0\"", File};
    Writer.Hidden = true;
    TProcess W(Writer);
    ASSERT_TRUE(W.WaitFor(10000));
    ComPtr<ITextDocument> Text;
    ASSERT_TRUE(Supports(static_cast<IInterface*>(Doc.Get()), Text));
    {
      TDialogScript Script{TDialogAnswer{mrNo}, TDialogAnswer{mrYes}};
      Command(Doc.Get(), &ITextEditorCommands::Reload);
      char Line[32] = {};
      Text->GetLine(0, Line, sizeof Line);
      EXPECT_STREQ(Line, "unit a;") << "No keeps the text";
      Command(Doc.Get(), &ITextEditorCommands::Reload);
      Text->GetLine(0, Line, sizeof Line);
      EXPECT_STREQ(Line, "unit b;");
      ASSERT_EQ(Script.Requests().size(), 2u);
      EXPECT_EQ(Script.Requests()[1].Text, "Reloading will lose all changes. Continue?");
    }
    Text = nullptr;
    OleCheck(&IServerModule::DestroyDocument, Module, Doc.Get());
    Doc = nullptr;

    // Another host program owns the file now: this one opens it and may not save it.
    auto Other = StartHost({"--open", File, "--run", "20"});
    ASSERT_TRUE(Other->WaitForOutput("opened", 20000)) << Other->Output() << Other->ErrorOutput();
    Doc = Open();
    EXPECT_EQ(Host.Messages.Lines().back().rfind("[Locked File] unit.pas is used by ", 0), 0u);
    Command(Doc.Get(), &ITextEditorCommands::InsertText, "{ mine }");
    EXPECT_FALSE(OleCheck(&IServerDocument::DoSafeFileSave, Doc, u"QUILLWORKDSUNIT"));
    ASSERT_TRUE(Supports(static_cast<IInterface*>(Doc.Get()), Text));
    EXPECT_FALSE(Text->SaveToFile(File.c_str())) << "the save through the text interface answers the refusal";
    EXPECT_EQ(ReadAll(File), "unit b;\n");
    Text = nullptr;
    OleCheck(&IServerModule::DestroyDocument, Module, Doc.Get());
    Doc = nullptr;
    Other->Terminate();
    Other->WaitFor(10000);
    Host.Modules.clear();
  }
  FreeLibrary(Library);
  UnregisterInProcessModule(cWorkspaceLibraryName);
  WorkspaceHost = nullptr;
}

TEST_F(HostTextDocuments, PreferencesStoredAreReadBackByAnotherHost) {
  const std::string Options = (Folder / "Options/").string();
  {
    THost First(Options);
    SetClient(&First.Client);
    FreeEditorPreferences();
    EditorPreferences().MarginWidth = 100;
    EditorPreferences().KeyMapping = "Brief";
    EditorPreferences().Font().SetName("Mono");
    SaveTextEditorPreferences();
    SetClient(nullptr);
  }
  THost Second(Options);
  EXPECT_NE(ReadAll(Second.Options.FileOf(u"TextEdit")).find("MarginWidth=100"), std::string::npos);
  SetClient(&Second.Client);
  FreeEditorPreferences();
  LoadTextEditorPreferences();
  EXPECT_EQ(EditorPreferences().MarginWidth, 100);
  EXPECT_EQ(EditorPreferences().KeyMapping, "Brief");
  EXPECT_EQ(EditorPreferences().Font().Name(), "Mono");
  SetClient(nullptr);
  FreeEditorPreferences();
}

/// The main window with the text module, for its commands on the documents it shows.
class HostMainWindowDocuments : public HostTextDocuments {
protected:
  void SetUp() override {
    HostTextDocuments::SetUp();
    Host = std::make_unique<THost>((Folder / "Options/").string());
    SetClient(&Host->Client);
    Window = std::make_unique<TMainWindow>(*Host);
    Host->MainWindow = Window.get();
    Module = TServerModule::New<TTextModule>(&Host->Client, "Quillwork");
    Host->Modules.emplace_back(Module.Get());
  }
  void TearDown() override {
    for (const ComPtr<IServerDocument>& Doc : Window->OpenDocuments()) {
      Window->RemoveDocument(Doc.Get());
      Host->CloseDocument(Doc.Get());
    }
    Host->CurrentView = nullptr;
    Host->Modules.clear();
    Module = nullptr;
    Host->MainWindow = nullptr;
    Window.reset();
    Pump();
    SetClient(nullptr);
    Host.reset();
    HostTextDocuments::TearDown();
  }
  /// Opens a file in the window and types at the end of its text.
  ComPtr<IServerDocument> OpenEdited(const std::string& Path) {
    ComPtr<IServerDocument> Doc = Host->OpenDocument(u"QUILLWORKDSUNIT", Utf8ToWide(Path));
    EXPECT_TRUE(Doc);
    if (!Doc) return nullptr;
    Command(Doc.Get(), &ITextEditorCommands::MoveDocumentEnd);
    Command(Doc.Get(), &ITextEditorCommands::InsertText, "begin end.");
    return Doc;
  }
  std::unique_ptr<THost> Host;
  std::unique_ptr<TMainWindow> Window;
  ComPtr<TTextModule> Module;
};

// A modified document closes only after the question: Cancel keeps it, No lets the changes go,
// Yes saves first, and a save that fails keeps it open and modified.
TEST_F(HostMainWindowDocuments, ClosingAModifiedDocumentAsksWhetherToSaveIt) {
  struct TCase {
    const char* Name;
    TModalResult Answer;
    bool SaveFails, StaysOpen;
    const char* OnDisk;
  };
  const TCase Cases[] = {
      {"Cancel keeps it open", mrCancel, false, true, "unit a;\n"},
      {"No lets the changes go", mrNo, false, false, "unit a;\n"},
      {"Yes saves, then closes", mrYes, false, false, "unit a;\nbegin end."},
      {"a save that fails keeps it open", mrYes, true, true, nullptr},
  };
  for (const TCase& C : Cases) {
    std::filesystem::create_directories(Folder / "case");
    const std::string Path = (Folder / "case" / "unit.pas").string();
    std::ofstream(Path) << "unit a;\n";
    ComPtr<IServerDocument> Doc = OpenEdited(Path);
    ASSERT_TRUE(Doc) << C.Name;
    if (C.SaveFails) std::filesystem::remove_all(Folder / "case");
    {
      // A file gone from disk is asked about before it is written again: Yes, and the write fails.
      TDialogScript Script{TDialogAnswer{C.Answer}, TDialogAnswer{mrYes}};
      Window->CloseCurrent();
      ASSERT_EQ(Script.Requests().size(), C.SaveFails ? 2u : 1u) << C.Name;
      EXPECT_EQ(Script.Requests()[0].Text, "Save changes to unit.pas?") << C.Name;
      if (C.SaveFails) {
        EXPECT_EQ(Script.Requests()[1].Text, "unit.pas has been deleted since it was read. Save it again?") << C.Name;
      }
    }
    EXPECT_EQ(Window->OpenDocuments().size(), C.StaysOpen ? 1u : 0u) << C.Name;
    if (C.StaysOpen) EXPECT_TRUE(OleCheck(&IServerDocument::GetModified, Doc)) << C.Name;
    if (C.OnDisk) EXPECT_EQ(ReadAll(Path), C.OnDisk) << C.Name;
    for (const ComPtr<IServerDocument>& Open : Window->OpenDocuments()) {
      Window->RemoveDocument(Open.Get());
      Host->CloseDocument(Open.Get());
    }
    std::filesystem::remove_all(Folder / "case");
  }
  // An unchanged document closes without a question.
  ASSERT_TRUE(Host->OpenDocument(u"QUILLWORKDSUNIT", Utf8ToWide(File)));
  TDialogScript None;
  Window->CloseCurrent();
  EXPECT_TRUE(None.Requests().empty());
  EXPECT_TRUE(Window->OpenDocuments().empty());
}

// Closing the window asks about every modified document; one Cancel keeps the window and all of
// them open.
TEST_F(HostMainWindowDocuments, ExitAsksAboutEachModifiedDocumentAndCancelKeepsAll) {
  const std::string Second = (Folder / "second.pas").string();
  std::ofstream(Second) << "unit b;\n";
  OpenEdited(File);
  OpenEdited(Second);
  {
    TDialogScript Script{TDialogAnswer{mrYes}, TDialogAnswer{mrCancel}};
    Window->Exit();
    EXPECT_EQ(Script.Requests().size(), 2u);
  }
  EXPECT_FALSE(Window->Closed());
  EXPECT_EQ(Window->OpenDocuments().size(), 2u);
  EXPECT_EQ(ReadAll(Second), "unit b;\nbegin end.") << "the front document was asked about first, and saved";
  {
    TDialogScript Script{TDialogAnswer{mrNo}};
    Window->Exit();
    EXPECT_EQ(Script.Requests().size(), 1u) << "only the one still modified";
  }
  EXPECT_TRUE(Window->Closed());
}

// The keys a module's view hands over run the command whose shortcut they are, when it can run;
// the editor's context menu is the host's menu of that name.
TEST_F(HostMainWindowDocuments, HotkeysAndTheEditorsContextMenuRunTheMenusCommands) {
  ComPtr<IServerDocument> Doc = Host->OpenDocument(u"QUILLWORKDSUNIT", Utf8ToWide(File));
  ASSERT_TRUE(Doc);
  ComPtr<ITextDocument> Text;
  ASSERT_TRUE(Supports(static_cast<IInterface*>(Doc.Get()), Text));
  EXPECT_FALSE(Window->BufferKey('X', false, false, true)) << "Cut waits for a selection";
  EXPECT_FALSE(Window->BufferKey('Q', false, false, true)) << "no command has Ctrl+Q";
  ASSERT_TRUE(Window->BufferKey('A', false, false, true));
  Window->LaunchHotkey();
  EXPECT_TRUE(Text->HasSelection()) << "Ctrl+A selected all";
  EXPECT_TRUE(Window->BufferKey('X', false, false, true));

  std::vector<AnsiString> Captions;
  TMenuItem* Items = Window->TextMenu()->Items();
  for (Integer I = 0; I < Items->Count(); ++I) Captions.push_back(StripHotkey(Items->Items(I)->Caption()));
  for (const char* Expected : {"Cut", "Copy", "Paste", "Select All", "Find...", "Go to Line...", "Toggle Breakpoint",
                               "Run to Cursor", "Add Watch...", "Evaluate..."})
    EXPECT_NE(std::find(Captions.begin(), Captions.end(), Expected), Captions.end()) << Expected;
  Window->Form()->Show();
  Pump();
  InjectKeyStroke(VK_ESCAPE);  // the menu's loop waits for input
  EXPECT_TRUE(Window->ShowPopupMenu("RCTEXTMENU"));
  EXPECT_FALSE(Window->ShowPopupMenu("SOMEOTHERMENU"));
}

TEST_F(HostMainWindowDocuments, OpenedFilesAreRememberedNewestFirstOnce) {
  const std::string Second = (Folder / "second.pas").string();
  std::ofstream(Second) << "unit b;\n";
  Window->OpenFile(File);
  Window->OpenFile(Second);
  EXPECT_EQ(Window->RecentFiles(), (std::vector<std::string>{Second, File}));
  Window->OpenFile(File);
  EXPECT_EQ(Window->RecentFiles(), (std::vector<std::string>{File, Second})) << "open already: to the front";
  EXPECT_EQ(Window->OpenDocuments().size(), 2u);
}

}  // namespace
}  // namespace qwhost
