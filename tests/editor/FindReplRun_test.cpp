// Whole runs of find and replace in files: the request in, the thread at work on a folder tree and
// on open documents, the prompts answered by a script, the lines in the messages panel out.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "base/Format.h"
#include "base/Strings.h"
#include "base/Threads.h"
#include "editor/FindReplInFiles.h"
#include "editor/InFilesDocument.h"
#include "editor/InFilesScan.h"
#include "editor/InFilesThread.h"
#include "editor/SearchPopups.h"
#include "editor/SearchSettings.h"
#include "editor/TextView.h"
#include "components/editor/Search.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "runtime/Param.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixture.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

namespace qw {
namespace {

using namespace RT_ClientServerInterface;

/// A text document open in an editor: its lines, the lines outlining hides, and what was done
/// to it.
class TFakeTextDocument : public TInterfacedObjectNoRef, public IInFilesDocument {
  QW_INTERFACES(TInterfacedObjectNoRef, IInFilesDocument)
public:
  explicit TFakeTextDocument(std::vector<AnsiString> L) : Lines(std::move(L)) {
    Doc.FakeAnswer(IInFilesDocument::IID, static_cast<IInFilesDocument*>(this));
  }
  Integer GetLineCount() override { return Integer(Lines.size()); }
  AnsiString GetLine(Integer I) override { return I >= 0 && size_t(I) < Lines.size() ? Lines[size_t(I)] : ""; }
  bool IsLineVisible(Integer I) override { return I >= 0 && size_t(I) < Lines.size() && !Hidden.contains(I); }
  bool GetReadOnly() override { return ReadOnly; }
  void SelectRange(Integer X1, Integer Y1, Integer X2, Integer Y2) override {
    Log.push_back(Format("Select %d,%d-%d,%d", {X1, Y1, X2, Y2}));
  }
  void BeginUndoGroup() override { Log.push_back("Begin"); }
  void EndUndoGroup() override { Log.push_back("End"); }
  void ReplaceText(Integer X, Integer Y, Integer Count, std::string_view Text) override {
    Lines.at(size_t(Y)).replace(size_t(X), size_t(Count), Text);
    Log.push_back(Format("Replace %d,%d,%d:%s", {X, Y, Count, AnsiString(Text)}));
  }

  TFakeIServerDocument Doc;
  std::vector<AnsiString> Lines;
  std::set<Integer> Hidden;
  bool ReadOnly = false;
  std::vector<std::string> Log;
};

struct TMessageLine {
  std::string Class, Text, Document, Parameters;
  friend bool operator==(const TMessageLine&, const TMessageLine&) = default;
  friend std::ostream& operator<<(std::ostream& S, const TMessageLine& M) {
    return S << M.Class << " " << M.Text << " [" << M.Document << "] " << M.Parameters;
  }
};

/// A run whose replace prompts first run a step of the test.
class TTestWrapper : public TFindReplInFilesWrapper {
public:
  using TFindReplInFilesWrapper::TFindReplInFilesWrapper;
  std::deque<std::function<void(TTestWrapper&)>>* Steps = nullptr;

protected:
  Integer AskReplace(const AnsiString& Question) override {
    if (Steps && !Steps->empty()) {
      auto Step = std::move(Steps->front());
      Steps->pop_front();
      if (Step) Step(*this);
    }
    return TFindReplInFilesWrapper::AskReplace(Question);
  }
};

void Answer(TDialogScript& Script, std::initializer_list<TModalResult> Results) {
  for (TModalResult R : Results) Script.Answer(R);
}

class FindReplRun : public test::FormTest {
protected:
  void SetUp() override {
    Workspace.Messages.On.AddMessage = [this](const WideString& Class, const WideString& Text, const WideString&,
                                              const WideString& Doc, const WideString& CallBack,
                                              const WideString& Parameters, Integer, Boolean, Integer, Integer) {
      Messages.push_back({WideToUtf8(Class), WideToUtf8(Text), WideToUtf8(Doc), WideToUtf8(Parameters)});
      if (!CallBack.empty()) {
        EXPECT_EQ(WideToUtf8(CallBack), "WorkspaceManager:ViewSearchResult");
      }
    };
    Client.On.GetDocumentByPath = [this](const WideString& Path) -> ComPtr<IServerDocument> {
      auto It = Open.find(WideToUtf8(Path));
      return It == Open.end() ? nullptr : &It->second->Doc;
    };
    Client.On.GetDocumentKindFromDocumentPath = [](const WideString&) { return WideString(u"TEXT"); };
    // The host opens a file as a document when the test allows it.
    Client.On.OpenDocument = [this](const WideString&, const WideString& Path) -> ComPtr<IServerDocument> {
      const AnsiString Name = WideToUtf8(Path);
      if (!CanOpen) return nullptr;
      std::ifstream In(Name);
      std::vector<AnsiString> Lines;
      for (std::string L; std::getline(In, L);) Lines.push_back(L);
      OpenDocument(Name, Lines);
      return &Open[Name]->Doc;
    };
    SetClient(&Client);
  }
  void TearDown() override {
    TInFilesThread::StopAll();
    SetClient(nullptr);
    FormTest::TearDown();
  }

  std::string Path(const std::string& Rel) { return Dir.Path(Rel); }
  void Write(const std::string& Rel, const std::string& Text) {
    std::filesystem::create_directories(std::filesystem::path(Path(Rel)).parent_path());
    std::ofstream(Path(Rel), std::ios::binary) << Text;
  }
  std::string Read(const std::string& Rel) {
    std::ifstream In(Path(Rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  TFakeTextDocument& OpenDocument(const std::string& Name, std::vector<AnsiString> Lines) {
    auto& D = Open[Name];
    D = std::make_unique<TFakeTextDocument>(std::move(Lines));
    return *D;
  }

  /// Runs a request to its end, the prompts running Steps first.
  void Run(const std::string& Request, std::deque<std::function<void(TTestWrapper&)>> Steps = {}) {
    auto W = std::make_unique<TTestWrapper>(Request);
    W->Steps = &Steps;
    ASSERT_FALSE(W->Cancelled());
    W.release()->Start();
    Drain();
  }
  /// Runs what the threads hand over until every run has ended.
  static void Drain() {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (TInFilesThread::Active() > 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), Deadline) << "a run did not end";
      CheckSynchronize(20);
    }
    CheckSynchronize();
  }
  std::string Request(const std::string& Action, const std::string& Mask, const std::string& Text,
                      const std::string& More = "") {
    return "Action=" + Action + "|Target=Directories|FileMask=" + QuoteRequestValue(Path(Mask)) +
           "|TextToFind=" + QuoteRequestValue(Text) + More + "|ShowDialog=False";
  }
  TMessageLine Found(const std::string& Rel, Integer X, Integer Line, Integer Length, const std::string& Text,
                     const char* Class = "[Found]") {
    return {Class, Format("(%d, %d): %s", {Line, X, AnsiString(Text)}), Path(Rel),
            Format("FileName=%s|X=%d|Y=%d|Length=%d", {AnsiString(Path(Rel)), X - 1, Line - 1, Length})};
  }
  TMessageLine Replaced(const std::string& Rel, Integer X, Integer Line, Integer Length, const std::string& Text) {
    return Found(Rel, X, Line, Length, Text, "[Replaced]");
  }
  static TMessageLine Error(const std::string& Text) { return {"[Search Error]", Text, "", ""}; }

  test::TTempFolder Dir;
  test::TEnvScope Home{"QUILLWORK_HOME", Dir.Path("home").c_str()};
  TWorkspaceFixture Workspace;
  TFakeIClient Client;
  std::map<std::string, std::unique_ptr<TFakeTextDocument>> Open;
  bool CanOpen = false;
  std::vector<TMessageLine> Messages;
};

// A folder mask walks the folder (and its subfolders when asked) in name order; every match
// becomes a line with its one-based place and a call-back with the zero-based one; a file that
// cannot be read is reported and the walk goes on; pipes and other non-files are passed over.
TEST_F(FindReplRun, FindsThroughFolderTrees) {
  Write("root/a.pas", "begin\n  Foo;\nend\n");
  Write("root/b.txt", "foo bar FOO\n");
  Write("root/sub/c.pas", "x := foo;\r\n");
  Write("root/sub/deep/d.pas", "foo\n");
  symlink(Path("root/missing").c_str(), Path("root/broken.pas").c_str());
  mkfifo(Path("root/fifo.pas").c_str(), 0600);
  struct TCase {
    const char* Why;
    std::string Mask, Text, More;
    std::vector<TMessageLine> Expected;
  };
  const TCase Cases[] = {
      {"one folder, case ignored",
       "root/*.pas",
       "foo",
       "",
       {Found("root/a.pas", 3, 2, 3, "  Foo;"),
        Error("Cannot open file \"" + Path("root/broken.pas") + "\". No such file or directory")}},
      {"and its subfolders",
       "root/*.pas",
       "foo",
       "|Recursively=True",
       {Found("root/a.pas", 3, 2, 3, "  Foo;"),
        Error("Cannot open file \"" + Path("root/broken.pas") + "\". No such file or directory"),
        Found("root/sub/c.pas", 6, 1, 3, "x := foo;"), Found("root/sub/deep/d.pas", 1, 1, 3, "foo")}},
      {"case counts", "root/*.txt", "foo", "|CaseSensitive=True", {Found("root/b.txt", 1, 1, 3, "foo bar FOO")}},
      {"every match of a line",
       "root/b.txt",
       "foo",
       "",
       {Found("root/b.txt", 1, 1, 3, "foo bar FOO"), Found("root/b.txt", 9, 1, 3, "foo bar FOO")}},
      {"a folder alone means all its files", "root/sub", "foo", "", {Found("root/sub/c.pas", 6, 1, 3, "x := foo;")}},
      {"an expression", "root/sub/", "f.o;$", "|RegExpr=True", {Found("root/sub/c.pas", 6, 1, 4, "x := foo;")}},
      {"a bad expression ends the run with its reason",
       "root/*.pas",
       "(foo",
       "|RegExpr=True",
       {Error("Invalid regular expression: missing closing parenthesis at offset 4")}},
  };
  for (const TCase& C : Cases) {
    Messages.clear();
    Workspace.Messages.FakeJournal().Clear();
    Run(Request("Find", C.Mask, C.Text, C.More));
    EXPECT_EQ(Messages, C.Expected) << C.Why;
    // Each run starts from a clean panel: its three classes go, the panel shows.
    EXPECT_EQ(Workspace.Messages.FakeJournal().Count("ClearMessagesOfClass"), 3u) << C.Why;
    EXPECT_EQ(Workspace.Workspace.FakeJournal().Count("DM_ShowMessageView"), 1u) << C.Why;
    Workspace.Workspace.FakeJournal().Clear();
  }
}

// Links back up the tree and to folders walked before are entered once, by the first name the
// walk meets: the walk ends and no file is searched twice.
TEST_F(FindReplRun, FolderLinkCyclesEndTheWalk) {
  Write("root/a/hit.txt", "hit\n");
  Write("root/b/hit.txt", "hit\n");
  symlink(Path("root").c_str(), Path("root/a/up").c_str());
  symlink(Path("root/b").c_str(), Path("root/a/to-b").c_str());
  symlink(Path("root/a").c_str(), Path("root/b/to-a").c_str());
  Run(Request("Find", "root/*.txt", "hit", "|Recursively=True"));
  EXPECT_EQ(Messages, (std::vector<TMessageLine>{Found("root/a/hit.txt", 1, 1, 3, "hit"),
                                                 Found("root/a/to-b/hit.txt", 1, 1, 3, "hit")}));
}

// A folder search reads the files from disk, open or not; with OpenInEditor open documents are
// searched as their editors hold them (outlined lines only when asked), and closed files are
// opened for the search and closed again when nothing changed.
TEST_F(FindReplRun, OpenDocumentsAreSearchedInTheirEditors) {
  Write("root/open.txt", "text on disk\n");
  Write("root/closed.txt", "closed text\n");
  TFakeTextDocument& D = OpenDocument(Path("root/open.txt"), {"text in the editor", "folded text"});
  D.Hidden = {1};
  struct TCase {
    const char* Why;
    std::string More;
    bool CanOpen;
    std::vector<TMessageLine> Expected;
    size_t Closed;
  };
  const TCase Cases[] = {
      {"from disk",
       "",
       false,
       {Found("root/closed.txt", 8, 1, 4, "closed text"), Found("root/open.txt", 1, 1, 4, "text on disk")},
       0},
      {"in the editor",
       "|OpenInEditor=True",
       false,
       {Found("root/closed.txt", 8, 1, 4, "closed text"), Found("root/open.txt", 1, 1, 4, "text in the editor")},
       0},
      {"hidden lines too, closed files opened",
       "|OpenInEditor=True|SearchHidden=True",
       true,
       {Found("root/closed.txt", 8, 1, 4, "closed text"), Found("root/open.txt", 1, 1, 4, "text in the editor"),
        Found("root/open.txt", 8, 2, 4, "folded text")},
       1},
  };
  for (const TCase& C : Cases) {
    Messages.clear();
    Client.FakeJournal().Clear();
    CanOpen = C.CanOpen;
    Run(Request("Find", "root/*.txt", "text", C.More));
    EXPECT_EQ(Messages, C.Expected) << C.Why;
    EXPECT_EQ(Client.FakeJournal().Count("CloseDocument"), C.Closed) << C.Why;
    Open.erase(Path("root/closed.txt"));
  }
}

// Prompts answered Yes, No and All over closed and open files: closed files are rewritten once,
// at their end; an open document changes in its editor, its changes one undo step; the panel
// lists what was replaced and what was passed over.
TEST_F(FindReplRun, ReplacesWithPromptsInClosedAndOpenFiles) {
  Write("root/closed1.txt", "old old\n");
  Write("root/closed2.txt", "one old\r\n");
  Write("root/open.txt", "old on disk\n");
  TFakeTextDocument& D = OpenDocument(Path("root/open.txt"), {"old x old", "old"});
  TDialogScript Script;
  Answer(Script, {mrYes, mrNo, mrYes, mrAll, mrOk});
  Run(Request("Replace", "root/*.txt", "old", "|PromptOnReplace=True|ReplaceWith=\"new\""));
  EXPECT_EQ(Read("root/closed1.txt"), "new old\n");
  EXPECT_EQ(Read("root/closed2.txt"), "one new\r\n");
  EXPECT_EQ(Read("root/open.txt"), "old on disk\n") << "the editor holds the change";
  EXPECT_EQ(D.Lines, (std::vector<AnsiString>{"new x new", "new"}));
  EXPECT_EQ(D.Log, (std::vector<std::string>{"Select 0,0-3,0", "Begin", "Replace 0,0,3:new", "Replace 6,0,3:new",
                                             "Replace 0,1,3:new", "End", "Select 0,0-0,0"}));
  EXPECT_EQ(Messages,
            (std::vector<TMessageLine>{
                Found("root/closed1.txt", 5, 1, 3, "new old"), Replaced("root/closed1.txt", 1, 1, 3, "old old"),
                Replaced("root/closed2.txt", 5, 1, 3, "one old"), Replaced("root/open.txt", 1, 1, 3, "old x old"),
                Replaced("root/open.txt", 7, 1, 3, "new x old"), Replaced("root/open.txt", 1, 2, 3, "old")}));
  const auto& Asked = Script.Requests();
  ASSERT_EQ(Asked.size(), 5u);
  EXPECT_EQ(Asked[0].Text, "Replace \"old\" with \"new\" ?");
  EXPECT_EQ(Asked[4].Text, "5 replacements have been made");
  EXPECT_EQ(Client.FakeJournal().Count("ShowDocument"), 1u) << "the open file's prompt shows it";
}

// A closed file changed on disk while its replace was under way is not written over: the run
// says so and lists the match as found, not replaced.
TEST_F(FindReplRun, AFileChangedOnDiskIsNotOverwritten) {
  Write("root/f.txt", "old\n");
  TDialogScript Script;
  Answer(Script, {mrYes, mrOk});
  Run(Request("Replace", "root/f.txt", "old", "|PromptOnReplace=True|ReplaceWith=\"new\""),
      {[&](TTestWrapper&) { Write("root/f.txt", "changed meanwhile\n"); }});
  EXPECT_EQ(Read("root/f.txt"), "changed meanwhile\n");
  EXPECT_EQ(Messages, (std::vector<TMessageLine>{
                          Error(Path("root/f.txt") + " was changed on disk after it was read; it was not rewritten"),
                          Found("root/f.txt", 1, 1, 3, "old")}));
  EXPECT_EQ(Script.Requests().back().Text, "0 replacements have been made");
}

// A line typed into while the run waited is not replaced blindly: the document is left, the run
// says why and goes on with the next file.
TEST_F(FindReplRun, AnOpenDocumentChangedMeanwhileIsLeftAlone) {
  Write("root/a.txt", "old\n");
  Write("root/b.txt", "old\n");
  TFakeTextDocument& D = OpenDocument(Path("root/a.txt"), {"old", "old"});
  TDialogScript Script;
  Answer(Script, {mrYes, mrYes, mrOk});
  Run(Request("Replace", "root/*.txt", "old", "|PromptOnReplace=True|ReplaceWith=\"new\""),
      {[&](TTestWrapper&) { D.Lines[0] = "typed old"; }});
  EXPECT_EQ(D.Lines, (std::vector<AnsiString>{"typed old", "old"}));
  EXPECT_EQ(Read("root/b.txt"), "new\n");
  EXPECT_EQ(
      Messages,
      (std::vector<TMessageLine>{
          Error(Path("root/a.txt") + " was changed in its editor during the replace; its other matches were left"),
          Replaced("root/b.txt", 1, 1, 3, "old")}));
}

// Cancelling (the prompt's Cancel, or Escape in the progress window) stops the run: the open
// document keeps what was replaced in it, the closed file being replaced is not written, and
// only what was written is listed as replaced.
TEST_F(FindReplRun, ACancelledReplaceListsOnlyWhatWasWritten) {
  struct TCase {
    const char* Why;
    std::function<void(TTestWrapper&)> AtThirdPrompt;
    TModalResult ThirdAnswer;
  };
  const TCase Cases[] = {
      {"Cancel", nullptr, mrCancel},
      {"Escape in the progress window", [](TTestWrapper& W) { W.Popup->Hide(); }, mrYes},
  };
  for (const TCase& C : Cases) {
    Messages.clear();
    Write("root/a.txt", "old on disk\n");
    Write("root/b.txt", "old old\n");
    Write("root/c.txt", "old\n");
    TFakeTextDocument& D = OpenDocument(Path("root/a.txt"), {"old"});
    TDialogScript Script;
    Answer(Script, {mrYes, mrYes, C.ThirdAnswer, mrOk});
    Run(Request("Replace", "root/*.txt", "old", "|PromptOnReplace=True|ReplaceWith=\"new\""),
        {nullptr, nullptr, C.AtThirdPrompt});
    EXPECT_EQ(D.Lines, std::vector<AnsiString>{"new"}) << C.Why;
    EXPECT_EQ(Read("root/b.txt"), "old old\n") << C.Why;
    EXPECT_EQ(Read("root/c.txt"), "old\n") << C.Why << ": never reached";
    EXPECT_EQ(Messages, (std::vector<TMessageLine>{Replaced("root/a.txt", 1, 1, 3, "old"),
                                                   Found("root/b.txt", 1, 1, 3, "old old"),
                                                   Error("* Search terminated by user *")}))
        << C.Why;
    EXPECT_EQ(Script.Requests().back().Text, "1 replacements have been made") << C.Why;
  }
}

// While one run works on a file, another run that reaches it waits, then reads what the first
// wrote: neither loses the other's change.
TEST_F(FindReplRun, TwoRunsNeverWorkOnOneFileAtOnce) {
  Write("root/f.txt", "one two\n");
  TDialogScript Script;
  Answer(Script, {mrYes, mrOk, mrOk});
  bool SecondWaited = false;
  Run(Request("Replace", "root/f.txt", "one", "|PromptOnReplace=True|ReplaceWith=\"1\""), {[&](TTestWrapper&) {
        RunFindReplInFiles(Request("Replace", "root/f.txt", "two", "|ReplaceWith=\"2\""));
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (TFileClaim::Waiting() == 0 && std::chrono::steady_clock::now() < Deadline) CheckSynchronize(5);
        SecondWaited = TFileClaim::Waiting() == 1;
      }});
  EXPECT_TRUE(SecondWaited);
  EXPECT_EQ(Read("root/f.txt"), "1 2\n");
  for (const TMessageLine& M : Messages) EXPECT_NE(M.Class, "[Search Error]") << M;
}

// Replacing rewrites only the files that change, keeps their line breaks and encoding, leaves
// read-only files alone (their matches listed as found, with the reason) and steps past empty
// matches of an expression.
TEST_F(FindReplRun, ClosedFilesAreRewrittenAsTheyWere) {
  Write("root/crlf.txt", "caf\xE9 old\r\nold\rend");
  Write("root/same.txt", "old\n");
  Write("root/readonly.txt", "old\n");
  chmod(Path("root/readonly.txt").c_str(), 0444);
  struct stat Before;
  stat(Path("root/same.txt").c_str(), &Before);
  TDialogScript Script;
  Answer(Script, {mrOk, mrOk});
  Run(Request("Replace", "root/crlf.txt", "old", "|ReplaceWith=\"n\xC3\xA9w\""));
  EXPECT_EQ(Read("root/crlf.txt"), "caf\xE9 n\xE9w\r\nn\xE9w\rend");
  Run(Request("Replace", "root/*.txt", "old", "|ReplaceWith=\"old\"|CaseSensitive=True"));
  struct stat After;
  stat(Path("root/same.txt").c_str(), &After);
  EXPECT_EQ(Before.st_ino, After.st_ino) << "nothing changed: not written";
  EXPECT_EQ(Read("root/readonly.txt"), "old\n");
  const std::vector<TMessageLine> ReadOnly = {
      Error(Path("root/readonly.txt") + " is read-only; its matches were not replaced"),
      Found("root/readonly.txt", 1, 1, 3, "old")};
  EXPECT_NE(std::search(Messages.begin(), Messages.end(), ReadOnly.begin(), ReadOnly.end()), Messages.end());

  Write("root/lines.txt", "a\nb\n");
  Messages.clear();
  TDialogScript Script2;
  Answer(Script2, {mrOk});
  Run(Request("Replace", "root/lines.txt", "^", "|RegExpr=True|ReplaceWith=\"// \""));
  EXPECT_EQ(Read("root/lines.txt"), "// a\n// b\n");
  EXPECT_EQ(Script2.Requests().back().Text, "2 replacements have been made");
}

// A replace over a folder stays inside it: a linked folder outside is not walked, and a file link
// that leads out of the folder is not written through; links inside it are, and stay links.
TEST_F(FindReplRun, AReplaceStaysInsideTheSearchedFolder) {
  Write("root/in.txt", "old\n");
  Write("outside/secret.txt", "old\n");
  Write("outside/dir/x.txt", "old\n");
  symlink(Path("root/in.txt").c_str(), Path("root/alias.txt").c_str());
  symlink(Path("outside/secret.txt").c_str(), Path("root/planted.txt").c_str());
  symlink(Path("outside/dir").c_str(), Path("root/linked-dir").c_str());
  TDialogScript Script;
  Answer(Script, {mrOk});
  Run(Request("Replace", "root/*.txt", "old", "|Recursively=True|ReplaceWith=\"new\""));
  EXPECT_EQ(Read("outside/secret.txt"), "old\n");
  EXPECT_EQ(Read("outside/dir/x.txt"), "old\n");
  EXPECT_EQ(Read("root/in.txt"), "new\n");
  EXPECT_TRUE(std::filesystem::is_symlink(Path("root/alias.txt")));
  EXPECT_EQ(Messages,
            (std::vector<TMessageLine>{
                Replaced("root/alias.txt", 1, 1, 3, "old"),
                Error(Path("root/planted.txt") + " is a link to a file outside the searched folder; it was not changed")}));
  EXPECT_EQ(Script.Requests().back().Text, "1 replacements have been made");
}

// A request without "ShowDialog=False" asks first: the dialog may change the search, or cancel
// it, which leaves the messages panel as it was.
TEST_F(FindReplRun, TheRequestsDialogDecides) {
  Write("root/f.txt", "needle\n");
  const std::string Asked =
      "Action=Find|Target=Directories|FileMask=" + QuoteRequestValue(Path("root/*.txt")) + "|TextToFind=\"pin\"";
  TDialogAnswer Ok;
  Ok.Apply = [](TObject* F) {
    static_cast<TComboBox*>(static_cast<TComponent*>(F)->FindComponent("hedF2TextToFind"))->SetText("needle");
  };
  TDialogScript Script({Ok});
  Run(Asked);
  EXPECT_EQ(Messages, std::vector<TMessageLine>{Found("root/f.txt", 1, 1, 6, "needle")});

  Messages.clear();
  Workspace.Messages.FakeJournal().Clear();
  TDialogScript Cancel;
  Cancel.Answer(mrCancel);
  RunFindReplInFiles(Asked);
  EXPECT_EQ(TInFilesThread::Active(), 0);
  EXPECT_EQ(Workspace.Messages.FakeJournal().Count(), 0u);
}

// A minified line of many matches lists its first matches, each shown around the match, and
// counts the rest; a file's name never adds to the call-back's parameters.
TEST_F(FindReplRun, LongLinesAndHostileNames) {
  std::string Minified;
  for (int I = 0; I < 2000; ++I) Minified += "needle" + std::string(500, ';');  // 1 MB, one line
  Write("root/min.js", Minified + "\n");
  Write("root/a|Y=999|FileName=evil.txt", "x needle\n");
  Run(Request("Find", "root/*", "needle"));
  ASSERT_EQ(Messages.size(), size_t(cListedPerLine + 2));
  size_t Bytes = 0;
  for (const TMessageLine& M : Messages) Bytes += M.Text.size() + M.Parameters.size();
  EXPECT_LT(Bytes, 100000u) << "each message holds only the part of the line around its match";
  EXPECT_EQ(Messages[1], Found("root/min.js", 1, 1, 6, "needle" + std::string(64, ';') + "..."));
  EXPECT_EQ(Messages.back().Text,
            Format("(1, %d): %d more matches in this line", {cListedPerLine * 506 + 1, 2000 - cListedPerLine}));
  const TMessageLine& Evil = Messages[0];
  AnsiString Value;
  ASSERT_TRUE(GetState_ParameterFromString(Evil.Parameters, "FileName", Value));
  EXPECT_EQ(DecodeParameterString(Value), Path("root/a|Y=999|FileName=evil.txt"));
  ASSERT_TRUE(GetState_ParameterFromString(Evil.Parameters, "Y", Value));
  EXPECT_EQ(Value, "0");
}

// A line on which the expression engine gives up is named with its file, and the lines after it
// are still searched (and replaced).
TEST_F(FindReplRun, ALineTooCostlyForTheExpressionIsNamed) {
  const std::string Costly = std::string(40, 'a') + "b";
  for (const char* Action : {"Find", "Replace"}) {
    Messages.clear();
    Write("root/re.txt", "aa\n" + Costly + "\naaa\n");
    TDialogScript Script;
    Answer(Script, {mrOk});
    Run(Request(Action, "root/re.txt", "^(a+)+$", "|RegExpr=True|ReplaceWith=\"x\""));
    const TMessageLine Error1 =
        Error("Cannot search line 2 of file \"" + Path("root/re.txt") + "\". match limit exceeded");
    if (std::string(Action) == "Find") {
      EXPECT_EQ(Messages, (std::vector<TMessageLine>{Found("root/re.txt", 1, 1, 2, "aa"), Error1,
                                                     Found("root/re.txt", 1, 3, 3, "aaa")}));
    } else {
      EXPECT_EQ(Read("root/re.txt"), "x\n" + Costly + "\nx\n");
      EXPECT_EQ(Messages, (std::vector<TMessageLine>{Error1, Replaced("root/re.txt", 1, 1, 1, "aa"),
                                                     Replaced("root/re.txt", 1, 3, 1, "aaa")}));
    }
  }
}

// Folders deeper than the longest path the system opens are walked through their parents, and
// their files searched.
TEST_F(FindReplRun, FoldersDeeperThanThePathLimit) {
  Write("root/top.txt", "needle\n");
  const std::string Name(200, 'd');
  std::string Rel = "root";
  int Fd = open(Path(Rel).c_str(), O_RDONLY | O_DIRECTORY);
  std::vector<int> Folders;
  while (Path(Rel).size() < PATH_MAX + 200) {
    ASSERT_EQ(mkdirat(Fd, Name.c_str(), 0700), 0);
    Folders.push_back(Fd);
    Fd = openat(Fd, Name.c_str(), O_RDONLY | O_DIRECTORY);
    Rel += "/" + Name;
  }
  const int File = openat(Fd, "deep.txt", O_WRONLY | O_CREAT, 0600);
  ASSERT_EQ(write(File, "a needle\n", 9), 9);
  close(File);
  Run(Request("Find", "root/*.txt", "needle", "|Recursively=True"));
  EXPECT_EQ(Messages, (std::vector<TMessageLine>{Found("root/top.txt", 1, 1, 6, "needle"),
                                                 Found(Rel + "/deep.txt", 3, 1, 6, "a needle")}));
  // The temporary folder's removal goes by paths: the deep part goes here.
  unlinkat(Fd, "deep.txt", 0);
  close(Fd);
  for (size_t I = Folders.size(); I-- > 0;) {
    unlinkat(Folders[I], Name.c_str(), AT_REMOVEDIR);
    close(Folders[I]);
  }
}

// The editor hands over its mask as typed: several folders, one of them quoted for its blank.
TEST_F(FindReplRun, TheEditorsMaskNamesSeveralFolders) {
  Write("root/a/one.txt", "needle\n");
  Write("root/b/two.txt", "needle\n");
  Write("root/My Files/three.txt", "needle\n");
  // The editor's own settings object: a plain one would be replaced by it during the run.
  TEasySearchSettings* S = &GlobalSearchSettings();
  TEasySearchSettings Saved;
  Saved.Assign(S);
  S->Target = stDirectories;
  S->TextToFind = "needle";
  S->FileMask = Path("root/a/*.txt") + ", " + Path("root/b/*.txt") + " \"" + Path("root/My Files/*.txt") + "\"";
  Run(FindReplInFilesRequest(false, false));
  S->Assign(&Saved);
  EXPECT_EQ(Messages, (std::vector<TMessageLine>{Found("root/a/one.txt", 1, 1, 6, "needle"),
                                                 Found("root/b/two.txt", 1, 1, 6, "needle"),
                                                 Found("root/My Files/three.txt", 1, 1, 6, "needle")}));
}

}  // namespace
}  // namespace qw
