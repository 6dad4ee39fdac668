#include "server/FileOwnership.h"
#include "runtime/System.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ServerTestModule.h"
#include "support/WorkspaceFixture.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

namespace {

std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

void WriteLock(const std::string& Document, const std::string& Computer, const std::string& User,
               const std::string& Pid) {
  std::ofstream Out(GetLockFileName(Document), std::ios::binary);
  Out << "Filename=" << ExtractFileName(Document) << "\r\n";
  if (!Computer.empty()) Out << "ComputerName=" << Computer << "\r\n";
  if (!User.empty()) Out << "UserName=" << User << "\r\n";
  if (!Pid.empty()) Out << "ProcessID=" << Pid << "\r\n";
}

TEST(LockFiles, NameBesideTheDocument) {
  EXPECT_EQ(GetLockFileName("/Work/Unit1.pas"), "/Work/~$Unit1.pas_loc");
  EXPECT_EQ(GetLockFileName("/Work/README"), "/Work/~$README_loc");
  EXPECT_EQ(GetLockFileName("README"), "~$README_loc");
}

TEST(LockFiles, CreatedOnceReadAndDeleted) {
  test::TTempFolder Dir;
  std::string Doc = Dir.Path("Unit1.pas");
  int Handle = CreateLockFile(Doc);
  ASSERT_GE(Handle, 0);
  EXPECT_EQ(ReadAll(GetLockFileName(Doc)), "Filename=Unit1.pas\r\nComputerName=" + GetLocalComputerName() +
                                               "\r\nUserName=" + GetLocalUserName() +
                                               "\r\nProcessID=" + std::to_string(getpid()) + "\r\n");
  // The lock file exists: nobody else (nor this program again) can create it.
  EXPECT_EQ(CreateLockFile(Doc), -1);
  EXPECT_FALSE(CanOpenFileExclusively(GetLockFileName(Doc)));
  AnsiString Computer, User;
  EXPECT_FALSE(IsFileOwnedByOther(Doc, Computer, User));  // this very process
  EXPECT_EQ(Computer, GetLocalComputerName());
  // A held lock file is not stale.
  DeleteStaleLockFile(Doc);
  EXPECT_TRUE(FileExists(GetLockFileName(Doc)));
  EXPECT_EQ(DeleteLockFile(Doc, Handle), -1);
  EXPECT_FALSE(FileExists(GetLockFileName(Doc)));
}

TEST(LockFiles, WhoCountsAsAnotherOwner) {
  test::TTempFolder Dir;
  std::string Doc = Dir.Path("a.pas");
  const std::string Here = GetLocalComputerName(), Me = GetLocalUserName(), Pid = std::to_string(getpid());
  struct {
    std::string Computer, User, ProcessID;
    bool Other;
  } const Cases[] = {
      {Here, Me, Pid, false}, {"ELSEWHERE", Me, Pid, true}, {Here, "someone", Pid, true},
      {Here, Me, "1", true},  {Here, Me, "", false},  // incomplete: no owner
  };
  for (const auto& C : Cases) {
    WriteLock(Doc, C.Computer, C.User, C.ProcessID);
    AnsiString Computer, User;
    EXPECT_EQ(IsFileOwnedByOther(Doc, Computer, User), C.Other) << C.Computer << " " << C.User << " " << C.ProcessID;
  }
  DeleteFile(GetLockFileName(Doc));
  AnsiString Computer = "x", User = "y";
  EXPECT_FALSE(IsFileOwnedByOther(Doc, Computer, User));
  EXPECT_EQ(Computer, "");
}

TEST(LockFiles, StaleLockFiles) {
  test::TTempFolder Dir;
  std::string Doc = Dir.Path("a.pas");
  // A process of this computer that still runs (process 1 always does).
  WriteLock(Doc, GetLocalComputerName(), GetLocalUserName(), "1");
  DeleteStaleLockFile(Doc);
  EXPECT_TRUE(FileExists(GetLockFileName(Doc)));
  // A process that ended without releasing its lock.
  WriteLock(Doc, GetLocalComputerName(), GetLocalUserName(), "2147483646");
  DeleteStaleLockFile(Doc);
  EXPECT_FALSE(FileExists(GetLockFileName(Doc)));
  // Another computer's lock file: whether its program still holds it cannot be seen here.
  WriteLock(Doc, "ELSEWHERE", "colleague", "2147483646");
  DeleteStaleLockFile(Doc);
  EXPECT_TRUE(FileExists(GetLockFileName(Doc)));
  // An incomplete lock file that nobody writes any more.
  WriteLock(Doc, GetLocalComputerName(), "", "");
  DeleteStaleLockFile(Doc);
  EXPECT_FALSE(FileExists(GetLockFileName(Doc)));
}

TEST(LockFiles, SavingTextUnlessAnotherOwnsTheFile) {
  test::TTempFolder Dir;
  std::string Report = Dir.Path("report.txt");
  TWorkspaceFixture W;
  TFakeIClient Host;
  TFakeIServerDocument Open;
  Host.Results.GetDocumentByPath = &Open;
  SetClient(&Host);
  TStringList Lines;
  Lines.Add("line");
  WriteLock(Report, "ELSEWHERE", "colleague", "9");
  EXPECT_FALSE(SaveStringsToFileChecked(&Lines, Report));
  EXPECT_FALSE(FileExists(Report));
  EXPECT_NE(W.Messages.FakeJournal().Last().find("'[Locked File]'"), std::string::npos);

  DeleteFile(GetLockFileName(Report));
  EXPECT_TRUE(SaveStringsToFileChecked(&Lines, Report));
  EXPECT_EQ(ReadAll(Report), "line\n");
  // The open document lent its held handle for the write.
  EXPECT_EQ(Open.FakeJournal().Texts(),
            (std::vector<std::string>{"ReleaseDataFileHandle()", "AcquireDataFileHandle()"}));

  // With the disk full the save raises and the file keeps what it had, whole.
  for (int I = 0; I < 2000; ++I) Lines.Add("a longer report line " + std::to_string(I));
  {
    test::TFileSizeLimit Full(4096);
    EXPECT_THROW(SaveStringsToFileChecked(&Lines, Report), EFCreateError);
  }
  EXPECT_EQ(ReadAll(Report), "line\n");
  Host.Results.GetDocumentByPath = nullptr;
  SetClient(nullptr);
}

// -- Documents and their ownership ----------------------------------------------------------------

struct Ownership : ::testing::Test {
  test::TTempFolder Dir;
  TFakeITimerManager Timers;  // before the client, which holds them
  TFakeIDocumentPreviewManager Previews;
  TFakeIClient Host;
  ComPtr<ITimerHandler> Handler;
  Cardinal HandlerId = 0;
  ComPtr<TTestModule> Module;
  std::string File;

  void SetUp() override {
    Host.Results.GetTimerManager = &Timers;
    Host.Results.GetDocumentPreviewManager = &Previews;
    Timers.On.AddHandler = [&](ITimerHandler* H, Cardinal Interval, Boolean Enabled) {
      EXPECT_EQ(Interval, 10000u);
      EXPECT_TRUE(Enabled);
      Handler = H;
      return ++HandlerId + 40;
    };
    Module = TServerModule::New<TTestModule>(&Host, "Quillwork");
    File = Dir.Path("a.pas");
    std::ofstream(File) << "unit a;";
  }
  void TearDown() override {
    // The host closes what is still open: module and documents hold each other until then.
    Integer Count = 0;
    while (Module->GetDocumentCount(&Count) == S_OK && Count > 0) {
      ComPtr<IServerDocument> Doc;
      OleCheck(Module->GetDocuments(0, Doc.Put()));
      OleCheck(Module->DestroyDocument(Doc.Get()));
    }
    Module = nullptr;
    SetClient(nullptr);
  }
  ComPtr<TTestDocument> Open() {
    ComPtr<IServerDocument> D;
    OleCheck(Module->CreateDocument(u"QUILLWORKDSUNIT", Utf8ToWide(File), D.Put()));
    LongBool Loaded = 0;
    OleCheck(D->DoFileLoad(&Loaded));
    EXPECT_TRUE(Loaded);
    return ComPtr<TTestDocument>(static_cast<TTestDocument*>(D.Get()));
  }
  void Tick() { OleCheck(Handler->HandleTimerEvent(HandlerId + 40)); }
  size_t Broadcasts() { return Host.FakeJournal().Count("BroadcastNotification"); }
};

TEST_F(Ownership, TheTenSecondCheckTakesOverAFileItsOwnerLeft) {
  TWorkspaceFixture W;
  W.Preferences.Results.GetFileOwnership_Enabled = true;
  W.Preferences.Results.GetFileOwnership_WarningLevelOpen = eFileOwnershipWarningLevel_Message;
  // Another program of this computer owns the file.
  WriteLock(File, GetLocalComputerName(), "colleague", "1");

  ComPtr<TTestDocument> Doc = Open();
  EXPECT_FALSE(Doc->Owns());
  EXPECT_TRUE(Doc->IsOwnedByOther());
  ASSERT_EQ(W.Messages.FakeJournal().Count("AddMessage"), 1u);
  EXPECT_EQ(W.Messages.FakeJournal().Last(),
            "AddMessage('[Locked File]', 'a.pas is used by colleague on " + GetLocalComputerName() +
                ". You will not be able to save your changes.', 'Quillwork', '" + File +
                "', 'WorkspaceManager:OpenObject', 'FileName=" + File + "', 73, False, 0, 0)");

  // Saving is refused while the other owns it.
  LongBool Saved = -1;
  Doc->Text = "changed";
  W.Preferences.Results.GetFileOwnership_WarningLevelSave = eFileOwnershipWarningLevel_None;
  EXPECT_EQ(Doc->DoSafeFileSave(u"", &Saved), S_OK);
  EXPECT_FALSE(Saved);
  EXPECT_EQ(ReadAll(File), "unit a;");

  Tick();  // still owned by the other: nothing changes
  EXPECT_FALSE(Doc->Owns());
  size_t Before = Broadcasts();

  DeleteFile(GetLockFileName(File));  // the other program closed the file
  Tick();
  EXPECT_TRUE(Doc->Owns());
  EXPECT_FALSE(Doc->IsOwnedByOther());
  EXPECT_EQ(Broadcasts(), Before + 1);
  EXPECT_NE(W.Messages.FakeJournal().Last().find("'[Unlocked File]', 'a.pas is available for "), std::string::npos);
  AnsiString Computer, User;
  EXPECT_FALSE(IsFileOwnedByOther(File, Computer, User));
  EXPECT_EQ(User, GetLocalUserName());

  // Now it saves.
  EXPECT_EQ(Doc->DoSafeFileSave(u"", &Saved), S_OK);
  EXPECT_TRUE(Saved);
  EXPECT_EQ(ReadAll(File), "changed");
  EXPECT_TRUE(Doc->Owns());

  // Turning ownership off gives the file up within one check.
  W.Preferences.Results.GetFileOwnership_Enabled = false;
  Tick();
  EXPECT_FALSE(Doc->Owns());
  EXPECT_FALSE(FileExists(GetLockFileName(File)));
  EXPECT_EQ(Broadcasts(), Before + 2);
}

TEST_F(Ownership, TwoDocumentsNeverBothOwnAFile) {
  TWorkspaceFixture W;
  W.Preferences.Results.GetFileOwnership_Enabled = true;
  ComPtr<TTestDocument> First = Open();
  ComPtr<TTestDocument> Second = Open();
  EXPECT_TRUE(First->Owns());
  EXPECT_FALSE(Second->Owns());
  OleCheck(Second->AcquireFileOwnership());  // the host asks: the lock file stands
  EXPECT_FALSE(Second->Owns());
  OleCheck(Module->DestroyDocument(First.Get()));
  EXPECT_FALSE(FileExists(GetLockFileName(File)));
  OleCheck(Second->AcquireFileOwnership());
  EXPECT_TRUE(Second->Owns());
  OleCheck(Module->DestroyDocument(Second.Get()));
}

TEST_F(Ownership, WithoutAWorkspaceNothingIsLockedAndWarningsTakeTheirDefaults) {
  WriteLock(File, "ELSEWHERE", "colleague", "77");
  ComPtr<TTestDocument> Doc = Open();  // no workspace: no warning, no lock
  EXPECT_FALSE(Doc->Owns());
  Tick();
  EXPECT_FALSE(Doc->Owns());

  // Saving over another's file warns at the default level, a warning box.
  TDialogScript Script{TDialogAnswer{}};
  LongBool Saved = -1;
  EXPECT_EQ(Doc->DoSafeFileSave(u"", &Saved), S_OK);
  EXPECT_FALSE(Saved);
  ASSERT_EQ(Script.Requests().size(), 1u);
  EXPECT_EQ(Script.Requests()[0].Text,
            "a.pas is used and locked by colleague on ELSEWHERE.\nYou will not be able to save "
            "your changes.");
}

TEST_F(Ownership, OutputFolders) {
  TFakeIProject Project;  // before the workspace, which holds it
  TWorkspaceFixture W;
  Project.Results.DM_ProjectFullPath = Utf8ToWide(Dir.Path("Board.PrjPcb"));
  Project.Results.DM_GetOutputPath = Utf8ToWide(Dir.Path("Out"));
  W.Workspace.Results.DM_ProjectCount = 1;
  W.Workspace.Results.DM_Projects = &Project;
  EXPECT_TRUE(IsInOutputDirectory(Dir.Path("Out/x.pas")));
  EXPECT_TRUE(IsInOutputDirectory(Dir.Path("OUT/sub/x.pas")));
  EXPECT_FALSE(IsInOutputDirectory(Dir.Path("x.pas")));  // the project's own folder
  EXPECT_FALSE(IsInOutputDirectory("/elsewhere/x.pas"));
  Project.Results.DM_GetOutputPath = u"";  // the output folder is the project folder
  EXPECT_FALSE(IsInOutputDirectory(Dir.Path("x.pas")));

  // A document in the output folder is not locked unless the preferences say so.
  Project.Results.DM_GetOutputPath = Utf8ToWide(Dir.Path("Out"));
  W.Preferences.Results.GetFileOwnership_Enabled = true;
  CreateDir(Dir.Path("Out"));
  File = Dir.Path("Out/x.pas");
  std::ofstream(File) << "x";
  ComPtr<TTestDocument> Doc = Open();
  EXPECT_FALSE(Doc->Owns());
  W.Preferences.Results.GetFileOwnership_EnabledOutputDirectory = true;
  Tick();
  EXPECT_TRUE(Doc->Owns());
  W.Preferences.Results.GetFileOwnership_EnabledOutputDirectory = false;
  Tick();
  EXPECT_FALSE(Doc->Owns());
  OleCheck(Module->DestroyDocument(Doc.Get()));
}

// Where no lock file can be made (here the disk is full, as a file-size limit makes it), the
// document says so and saves nothing until a lock file can be made; holding the document file
// alone never counts as owning it.
TEST_F(Ownership, ADocumentThatCannotBeLockedSaysSoAndSavesNothing) {
  TWorkspaceFixture W;
  W.Preferences.Results.GetFileOwnership_Enabled = true;
  W.Preferences.Results.GetFileOwnership_WarningLevelOpen = eFileOwnershipWarningLevel_Dialog;
  W.Preferences.Results.GetFileOwnership_WarningLevelSave = eFileOwnershipWarningLevel_Message;
  ComPtr<TTestDocument> Doc;
  {
    TDialogScript Script{TDialogAnswer{}};
    test::TFileSizeLimit Full(16);
    Doc = Open();
    ASSERT_EQ(Script.Requests().size(), 1u);
    EXPECT_EQ(Script.Requests()[0].Text,
              "a.pas could not be locked (No space left on device).\nYou will not be able to save your changes.");
  }
  EXPECT_FALSE(Doc->Owns());
  EXPECT_FALSE(FileExists(GetLockFileName(File)));
  OleCheck(Doc->AcquireDataFileHandle());
  Boolean Owned = true;
  OleCheck(Doc->OwnsFile(&Owned));
  EXPECT_FALSE(Owned) << "the document file held alone is no ownership";

  Doc->Text = "changed";
  LongBool Saved = -1;
  {
    test::TFileSizeLimit Full(16);
    EXPECT_EQ(Doc->DoSafeFileSave(u"", &Saved), S_OK);
  }
  EXPECT_FALSE(Saved);
  EXPECT_EQ(ReadAll(File), "unit a;");
  EXPECT_EQ(W.Messages.FakeJournal().Last(),
            "AddMessage('[Locked File]', 'a.pas could not be locked (No space left on device). You will not be able to save "
            "your changes.', 'Quillwork', '" +
                File + "', 'WorkspaceManager:OpenObject', 'FileName=" + File + "', 73, False, 0, 0)");

  // Once a lock file can be made the document takes the file and saves.
  EXPECT_EQ(Doc->DoSafeFileSave(u"", &Saved), S_OK);
  EXPECT_TRUE(Saved);
  EXPECT_EQ(ReadAll(File), "changed");
  EXPECT_TRUE(Doc->Owns());
}

TEST_F(Ownership, ModifiedStateRenamesAndSaves) {
  ComPtr<TTestDocument> Doc = Open();
  size_t Before = Broadcasts();
  OleCheck(Doc->SetModified(1));
  OleCheck(Doc->SetModified(-1));  // the same truth value
  EXPECT_EQ(Broadcasts(), Before + 1);
  OleCheck(Doc->SetModified(0));
  EXPECT_EQ(Broadcasts(), Before + 2);

  WideString Old;
  OleCheck(Doc->SetFileName(Utf8ToWide(Dir.Path("a.$$$")), &Old));
  EXPECT_EQ(WideToUtf8(Old), File);
  OleCheck(Doc->SetFileName(Utf8ToWide(File), &Old));
  EXPECT_EQ(Broadcasts(), Before + 2);  // to and from a temporary name: no rename
  OleCheck(Doc->SetFileName(Utf8ToWide(Dir.Path("b.pas")), &Old));
  EXPECT_EQ(Broadcasts(), Before + 3);

  // A failed save still updates the date and the preview.
  Doc->FailSave = true;
  OleCheck(Doc->SetFileModifiedDate(1.5));
  LongBool Saved = -1;
  OleCheck(Doc->DoFileSave(u"", &Saved));
  EXPECT_FALSE(Saved);
  TDateTime Date = 1.5;
  OleCheck(Doc->GetFileModifiedDate(&Date));
  EXPECT_EQ(Date, 0);  // b.pas does not exist
  EXPECT_EQ(Previews.FakeJournal().Count("SavePreview"), 1u);

  Boolean Can = true;
  SetClient(nullptr);
  OleCheck(Doc->CanPlaceSnippet(u"x.pas", &Can));
  EXPECT_FALSE(Can);
  SetClient(&Host);
}

TEST_F(Ownership, ADestroyedDocumentLeavesTheTimer) {
  {
    ComPtr<TTestDocument> Doc = Open();
    OleCheck(Module->DestroyDocument(Doc.Get()));
  }
  // The document is gone although the timer still holds its handler, which now does nothing.
  EXPECT_EQ(Timers.FakeJournal().Count("RemoveHandler"), 1u);
  Tick();
}

}  // namespace
}  // namespace qw
