// Text documents in the host: a script file opened, edited through the editor commands, saved,
// changed by another process and reloaded after the prompt, and refused while another host
// program owns it; the editor preferences kept in the host's options store.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Host.h"
#include "base/Modules.h"
#include "base/Process.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "editor/TextDocument.h"
#include "editor/TextEditorPreferences.h"
#include "rtl/RT_FileOwnership.h"
#include "rtl/RT_Workspace.h"
#include "support/FormTestKit.h"
#include "support/LocalFileSystem.h"
#include "ui/Dialogs.h"

namespace qwhost {
namespace {

using namespace qw;
using namespace qw::RT_ClientServerInterface;

// Binary mode keeps line ends as they are on disk, so a test can tell CR LF from a lone LF. A file
// that can't be opened gives an empty string, not an error.
std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// Supplies a view name and leaves loading, editing and saving to TTextDocument.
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
    // The kind and file name arrive as wide strings and the document takes UTF-8, so both are
    // converted here.
    ComPtr<TScriptText> Doc = TServerDocument::New<TScriptText>(this, WideToUtf8(AKind), WideToUtf8(AFileName));
    // The cast goes through TServerDocument to name the base whose IServerDocument is handed out.
    ADocument = static_cast<IServerDocument*>(static_cast<TServerDocument*>(Doc.Get()));
  }
};

// HostWorkspaceEntry is a plain function and can't capture anything, so it finds the host here.
// Set this before the entry can be called, and keep it set until the module is unregistered.
THost* WorkspaceHost = nullptr;

// The reference added here belongs to the caller, by the usual COM rule for an out parameter.
HRESULT HostWorkspaceEntry(RT_Workspace::IWorkspace** Result) {
  *Result = &WorkspaceHost->Workspace;
  (*Result)->AddRef();
  return S_OK;
}

class HostTextDocuments : public test::FormTest {
protected:
  void SetUp() override {
    // The process id and test name together keep test programs running side by side out of each
    // other's folders.
    Folder = std::filesystem::temp_directory_path() /
             ("qwhosttext-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    File = (Folder / "unit.pas").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // test body starts.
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
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(Supports(static_cast<IInterface*>(Doc), C));
    // The command gets a writable, zero-filled buffer with room for the terminator and at least
    // 256 bytes: "begin end." needs 11 and gets 256, while 300 characters would get 301. Params is
    // a by-value copy, so the buffer lasts just for the call.
    Params.resize(std::max<size_t>(Params.size() + 1, 256));
    (C.Get()->*Name)(TCommandBuffer(Params.data(), Integer(Params.size())));
  }
  std::unique_ptr<TProcess> StartHost(std::vector<AnsiString> Args) {
    TProcessStartInfo Info;
    Info.Arguments = {QW_HOST_PROGRAM};
    Info.Arguments.insert(Info.Arguments.end(), Args.begin(), Args.end());
    // WaitForOutput and the failure message in the test read what the child prints, so its output
    // must be captured.
    Info.CaptureOutput = true;
    Info.Hidden = true;
    // The child gets a home inside the test folder, so TearDown removes it along with the rest.
    Info.Environment = {{"QUILLWORK_HOME", (Folder / "home").string()}, {"QUILLWORK_HEADLESS", "1"}};
    return std::make_unique<TProcess>(Info);
  }
  std::filesystem::path Folder;
  std::string File;
  test::TLocalFileSystem FileSystem;
};

TEST_F(HostTextDocuments, EditedSavedReloadedAndRefusedWhileAnotherHostOwnsTheFile) {
  THost Host((Folder / "Options/").string());
  WorkspaceHost = &Host;
  // With the entry registered under the library's name, the LoadLibrary call below can resolve to
  // this process.
  RegisterInProcessModule(cWorkspaceLibraryName, {{"GetWorkspace", reinterpret_cast<void*>(&HostWorkspaceEntry)}});
  HMODULE Library = LoadLibrary(cWorkspaceLibraryName);
  {
    ComPtr<TTextModule> Module = TServerModule::New<TTextModule>(&Host.Client, "Quillwork");
    Host.Modules.emplace_back(Module.Get());
    // Used twice: for the first edit, and again once the other host has the file.
    auto Open = [&] {
      ComPtr<IServerDocument> Doc =
          OleCheck(&IServerModule::CreateDocument, Module, u"QUILLWORKDSUNIT", Utf8ToWide(File));
      EXPECT_TRUE(OleCheck(&IServerDocument::DoFileLoad, Doc));
      return Doc;
    };
    ComPtr<IServerDocument> Doc = Open();
    // The file ends with a line break, so the caret lands on the empty second line and the insert
    // follows "unit a;" there.
    Command(Doc.Get(), &ITextEditorCommands::MoveDocumentEnd);
    Command(Doc.Get(), &ITextEditorCommands::InsertText, "begin end.");
    EXPECT_TRUE(OleCheck(&IServerDocument::GetModified, Doc));
    EXPECT_TRUE(OleCheck(&IServerDocument::DoSafeFileSave, Doc, u"QUILLWORKDSUNIT"));
    // The file began with a lone LF, and the save writes CR LF.
    EXPECT_EQ(ReadAll(File), "unit a;\r\nbegin end.");
    EXPECT_FALSE(OleCheck(&IServerDocument::GetModified, Doc));

    // Another process rewrites the file; the reload asks first.
    TProcessStartInfo Writer;
    // With sh -c, the first argument after the script becomes $0, so the path reaches the shell
    // without being quoted into the script text.
    Writer.Arguments = {"/bin/sh", "-c", "printf 'unit b;\\n' > \"$0\"", File};
    Writer.Hidden = true;
    TProcess W(Writer);
    ASSERT_TRUE(W.WaitFor(10000));
    ComPtr<ITextDocument> Text;
    ASSERT_TRUE(Supports(static_cast<IInterface*>(Doc.Get()), Text));
    {
      // Answers are used in order: the first Reload gets No and keeps "unit a;", the second gets
      // Yes and reads "unit b;".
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
    // Both interface pointers refer to one document, so each is let go around DestroyDocument
    // before the file is opened again.
    Text = nullptr;
    OleCheck(&IServerModule::DestroyDocument, Module, Doc.Get());
    Doc = nullptr;

    // Another host program owns the file now: this one opens it and may not save it.
    auto Other = StartHost({"--open", File, "--run", "20"});
    // The wait fixes the order: the child must have opened the file before this host does, or this
    // host could become the owner.
    ASSERT_TRUE(Other->WaitForOutput("opened", 20000)) << Other->Output() << Other->ErrorOutput();
    Doc = Open();
    // A result of 0 from rfind with start position 0 means the line begins with this text. The
    // rest of the line is not compared.
    EXPECT_EQ(Host.Messages.Lines().back().rfind("[Locked File] unit.pas is used by ", 0), 0u);
    Command(Doc.Get(), &ITextEditorCommands::InsertText, "{ mine }");
    EXPECT_FALSE(OleCheck(&IServerDocument::DoSafeFileSave, Doc, u"QUILLWORKDSUNIT"));
    ASSERT_TRUE(Supports(static_cast<IInterface*>(Doc.Get()), Text));
    EXPECT_FALSE(Text->SaveToFile(File.c_str())) << "the save through the text interface answers the refusal";
    // The lone LF shows that neither attempt touched the file, since a save would have added the
    // inserted text.
    EXPECT_EQ(ReadAll(File), "unit b;\n");
    Text = nullptr;
    OleCheck(&IServerModule::DestroyDocument, Module, Doc.Get());
    Doc = nullptr;
    // The child has its home in the test folder, so it is ended before TearDown deletes that
    // folder.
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
    // The preferences live outside any host. Dropping them makes the next EditorPreferences() call
    // start afresh and not from what an earlier test left.
    FreeEditorPreferences();
    EditorPreferences().MarginWidth = 100;
    EditorPreferences().KeyMapping = "Brief";
    EditorPreferences().Font().SetName("Mono");
    SaveTextEditorPreferences();
    // First is destroyed at the end of this block, so the global client pointer must be cleared
    // before then.
    SetClient(nullptr);
  }
  THost Second(Options);
  // Looks at the file itself, so the check doesn't depend on the loading code below.
  EXPECT_NE(ReadAll(Second.Options.FileOf(u"TextEdit")).find("MarginWidth=100"), std::string::npos);
  SetClient(&Second.Client);
  // Without this the values set in the first half could still be in memory, and the checks below
  // would pass without anything being read.
  FreeEditorPreferences();
  LoadTextEditorPreferences();
  EXPECT_EQ(EditorPreferences().MarginWidth, 100);
  EXPECT_EQ(EditorPreferences().KeyMapping, "Brief");
  EXPECT_EQ(EditorPreferences().Font().Name(), "Mono");
  // Clears the global client and preferences so that later tests don't see a destroyed host or
  // these values.
  SetClient(nullptr);
  FreeEditorPreferences();
}

}  // namespace
}  // namespace qwhost
