// Something other than a lock file at a lock file's name (a FIFO, a folder, a device, a link to
// nothing, an unreadable file) means an owner that cannot be identified: nothing waits on it or
// removes it, the document opens read-only with a warning that names it, and nobody saves.
#include "server/FileOwnership.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixture.h"
#include "ui/Dialogs.h"
#include "ServerTestModule.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

namespace {

// One way to occupy a lock file's name: What labels the case in failure messages, Make creates the
// object at the given path.
struct TSquatter {
  const char* What;
  std::function<void(const std::string& LockName)> Make;
};

// Each Make runs against a fresh folder, since mkfifo, mkdir and symlink fail when the name
// already exists. The lambdas return nothing, as ASSERT_EQ requires of the function it is used in.
std::vector<TSquatter> Squatters() {
  std::vector<TSquatter> List = {
      {"a FIFO", [](const std::string& L) { ASSERT_EQ(mkfifo(L.c_str(), 0644), 0); }},
      {"a folder", [](const std::string& L) { ASSERT_EQ(mkdir(L.c_str(), 0755), 0); }},
      {"a link to nothing", [](const std::string& L) { ASSERT_EQ(symlink("/no/such/file", L.c_str()), 0); }},
      {"a link to a device", [](const std::string& L) { ASSERT_EQ(symlink("/dev/zero", L.c_str()), 0); }},
  };
  // Under root the chmod would not prevent reading, and the file would then name an owner, so the
  // case is left out.
  if (geteuid() != 0)  // root reads every file
    List.push_back({"an unreadable file", [](const std::string& L) {
                      // The content is well formed on purpose: only the missing permission keeps
                      // the owner unknown. The stream closes at the end of the statement, before
                      // the mode is taken away.
                      std::ofstream(L) << "ComputerName=x\r\nUserName=y\r\nProcessID=1\r\n";
                      ASSERT_EQ(chmod(L.c_str(), 0), 0);
                    }});
  return List;
}

TEST(LockFileSquatters, AreOwnersThatCannotBeIdentified) {
  for (const TSquatter& Q : Squatters()) {
    SCOPED_TRACE(Q.What);
    test::TTempFolder Dir;
    const std::string Doc = Dir.Path("a.pas"), Lock = GetLockFileName(Doc);
    std::ofstream(Doc) << "unit a;";
    Q.Make(Lock);
    // Filled beforehand, so that the empty strings expected below show that the call cleared them
    // and did not merely leave them alone.
    AnsiString Computer = "x", User = "y";
    EXPECT_TRUE(IsFileOwnedByOther(Doc, Computer, User));
    EXPECT_EQ(Computer, "");
    EXPECT_EQ(User, "");
    TFileOwnershipDetails Details;
    EXPECT_FALSE(ReadLockFileDetails(Doc, Details));
    // Stale removal needs an owner known to be gone; with none to be identified the object must
    // stay.
    DeleteStaleLockFile(Doc);
    struct stat S;
    // lstat looks at the link itself. stat would follow the link to nothing and fail although the
    // link is still there.
    EXPECT_EQ(lstat(Lock.c_str(), &S), 0) << "left where it is";
    // No handle is given out, because the name is taken, whatever kind of object takes it.
    EXPECT_EQ(CreateLockFile(Doc), -1);

    TWorkspaceFixture W;
    TStringList Lines;
    Lines.Add("changed");
    // The refusal must come before the document is opened for writing, so its old text is read
    // back whole.
    EXPECT_FALSE(SaveStringsToFileChecked(&Lines, Doc));
    EXPECT_EQ(test::ReadFileText(Doc), "unit a;");
    EXPECT_NE(W.Messages.FakeJournal().Last().find("a.pas is locked by " + Lock +
                                                   ", which is not a lock file that names its owner. You "
                                                   "will not be able to save your changes."),
              std::string::npos)
        << W.Messages.FakeJournal().Last();
  }
}

TEST(LockFileSquatters, TheDocumentOpensReadOnlyWithAWarningNamingTheLockFile) {
  for (const TSquatter& Q : Squatters()) {
    SCOPED_TRACE(Q.What);
    test::TTempFolder Dir;
    TFakeITimerManager Timers;  // before the client, which holds them
    TFakeIDocumentPreviewManager Previews;
    TFakeIClient Host;
    Host.Results.GetTimerManager = &Timers;
    Host.Results.GetDocumentPreviewManager = &Previews;
    // Answers a fixed ID for the handler; this test never fires the timer.
    Timers.On.AddHandler = [](ITimerHandler*, Cardinal, Boolean) { return 41; };
    ComPtr<TTestModule> Module = TServerModule::New<TTestModule>(&Host, "Quillwork");
    const std::string File = Dir.Path("a.pas"), Lock = GetLockFileName(File);
    std::ofstream(File) << "unit a;";
    Q.Make(Lock);
    {
      // The inner scope ends the document, the dialog script and the workspace before the module
      // and the client are let go.
      TWorkspaceFixture W;
      W.Preferences.Results.GetFileOwnership_Enabled = true;
      // Opening warns by dialog and saving not at all, so exactly one request is expected in the
      // script.
      W.Preferences.Results.GetFileOwnership_WarningLevelOpen = eFileOwnershipWarningLevel_Dialog;
      W.Preferences.Results.GetFileOwnership_WarningLevelSave = eFileOwnershipWarningLevel_None;
      TDialogScript Script{TDialogAnswer{}};
      ComPtr<IServerDocument> D;
      OleCheck(Module->CreateDocument(u"QUILLWORKDSUNIT", Utf8ToWide(File), D.Put()));
      LongBool Loaded = 0;
      OleCheck(D->DoFileLoad(&Loaded));
      // The load itself succeeds: an unidentified owner takes away saving, not reading.
      EXPECT_TRUE(Loaded);
      auto* Doc = static_cast<TTestDocument*>(D.Get());
      EXPECT_FALSE(Doc->Owns());
      EXPECT_TRUE(Doc->IsOwnedByOther());
      ASSERT_EQ(Script.Requests().size(), 1u);
      EXPECT_EQ(Script.Requests()[0].Text, "a.pas is locked by " + Lock +
                                               ", which is not a lock file that names its owner.\nYou will "
                                               "not be able to save your changes.");
      Doc->Text = "changed";
      // Starts as -1, which counts as true, so a false value afterwards was written by the call.
      // The refusal is reported there, while the result stays S_OK.
      LongBool Saved = -1;
      EXPECT_EQ(Doc->DoSafeFileSave(u"", &Saved), S_OK);
      EXPECT_FALSE(Saved);
      EXPECT_EQ(test::ReadFileText(File), "unit a;");
      // The document is taken out of the module explicitly, before D gives up its own reference
      // and the module is released.
      OleCheck(Module->DestroyDocument(D.Get()));
    }
    Module = nullptr;
    SetClient(nullptr);
  }
}

}  // namespace
}  // namespace qw
