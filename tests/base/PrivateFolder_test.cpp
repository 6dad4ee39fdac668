// The objects that the user's processes share live where no other user can create them first; a
// folder or object that is not the user's alone is refused, and the error names it.
#include "base/PrivateFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "support/TestSupport.h"
#include "base/Exceptions.h"
#include "base/FileHandles.h"
#include "base/NamedObjects.h"
#include "base/Streams.h"

namespace qw {
namespace {

// Gives each test its own runtime and settings folders, so that the private folder is chosen among
// paths the test controls.
class PrivateFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The mode matters: a runtime folder that others may enter is passed over, as the first test
    // shows.
    ASSERT_EQ(mkdir(Temp.Path("runtime").c_str(), 0700), 0);
    std::ofstream(Temp.Path("data.txt")) << "data";
  }
  /// The message a file stream gives when it cannot open the data file.
  AnsiString OpenError() {
    try {
      // The share mode makes the stream use the "sharelocks" file in the private folder, so
      // trouble with that folder surfaces as an error on opening this unrelated file.
      TFileStream F(Temp.Path("data.txt"), fmOpenRead | fmShareDenyNone);
    } catch (const EFOpenError& E) {
      return E.Message;
    }
    return "";
  }
  AnsiString CreateError(std::string_view Name) {
    try {
      TSharedMemory::Create(Name, 64);
    } catch (const EOSError& E) {
      return E.Message;
    }
    return "";
  }
  // Must stay ahead of the two variables below, since members are built in the order of
  // declaration and both take their paths from it.
  test::TTempFolder Temp;
  test::TEnvScope Home{"QUILLWORK_HOME", Temp.Path("home").c_str()};
  test::TEnvScope Runtime{"XDG_RUNTIME_DIR", Temp.Path("runtime").c_str()};
};

TEST_F(PrivateFolderTest, TheRuntimeFolderWhenItIsTheUsersAloneElseTheSettingsFolder) {
  EXPECT_EQ(PrivateFolder(), Temp.Path("runtime/quillwork"));
  // Shared objects are made there, owner-only, and nowhere another user can reach.
  EXPECT_EQ(OpenError(), "");
  auto Block = TSharedMemory::Create("block", 64);
  struct stat S;
  // lstat does not follow links, so a link in place of the folder would fail the next check.
  ASSERT_EQ(lstat(PrivateFolder().c_str(), &S), 0);
  EXPECT_TRUE(S_ISDIR(S.st_mode));
  EXPECT_EQ(S.st_mode & 0777, 0700u);
  // "sharelocks" was made by the OpenError() call above, the other object by the block that is
  // still held.
  for (const AnsiString& Name : {AnsiString("sharelocks"), PrivateObjectName("block")}) {
    ASSERT_EQ(lstat((PrivateFolder() + "/" + Name).c_str(), &S), 0) << Name;
    EXPECT_EQ(S.st_mode & 0777, 0600u) << Name;
  }

  // The link leads to a folder that would qualify by itself, so only being a link can rule it out.
  ASSERT_EQ(symlink(Temp.Path("runtime").c_str(), Temp.Path("link").c_str()), 0);
  ASSERT_EQ(mkdir(Temp.Path("open").c_str(), 0755), 0);
  for (const std::string& Unusable :
       {Temp.Path("open"), Temp.Path("link"), std::string("relative/run"), Temp.Path("missing"), std::string()}) {
    SCOPED_TRACE(Unusable);
    // Overrides the fixture's value for one pass of the loop.
    test::TEnvScope Other{"XDG_RUNTIME_DIR", Unusable.c_str()};
    EXPECT_EQ(PrivateFolder(), Temp.Path("home/settings/run"));
    EXPECT_EQ(OpenError(), "");
  }
}

TEST_F(PrivateFolderTest, AFolderOrObjectNotTheUsersAloneIsRefusedByName) {
  const AnsiString Folder = PrivateFolder();
  const AnsiString Locks = Folder + "/sharelocks";
  const AnsiString Block = Folder + "/" + PrivateObjectName("squatted");
  // Squat brings about the bad state and Undo takes it back, so that each case starts from a
  // usable folder. Named is the text that both error messages must contain.
  struct TCase {
    const char* Why;
    std::function<void()> Squat, Undo;
    AnsiString Named;
  } Cases[] = {
      {"the folder is open to others", [&] { mkdir(Folder.c_str(), 0777), chmod(Folder.c_str(), 0777); },
       [&] { chmod(Folder.c_str(), 0700); }, Folder},
      {"the folder is a link",
       [&] { rename(Folder.c_str(), (Folder + ".real").c_str()), symlink((Folder + ".real").c_str(), Folder.c_str()); },
       [&] { unlink(Folder.c_str()), rename((Folder + ".real").c_str(), Folder.c_str()); }, Folder},
      {"the objects are open to others",
       [&] {
         mkdir(Folder.c_str(), 0700);
         // The umask may cut the mode given to open(), and an existing file keeps its old mode, so
         // chmod sets it in both cases.
         for (const AnsiString& F : {Locks, Block})
           close(open(F.c_str(), O_CREAT | O_WRONLY, 0644)), chmod(F.c_str(), 0644);
       },
       [&] { unlink(Locks.c_str()), unlink(Block.c_str()); }, Folder + "/"},
      {"the objects are links",
       [&] {
         // symlink() fails on an existing name, hence the unlink first. The target is the user's
         // own file, which leaves the link as the only reason to refuse.
         for (const AnsiString& F : {Locks, Block})
           unlink(F.c_str()), symlink(Temp.Path("data.txt").c_str(), F.c_str());
       },
       [&] { unlink(Locks.c_str()), unlink(Block.c_str()); }, Folder + "/"},
      {"the objects are FIFOs",
       [&] {
         // Owner and mode are right here and only the type is wrong. Opening a FIFO can wait for
         // its other end, so a test that hangs here points to an open that blocks.
         for (const AnsiString& F : {Locks, Block}) unlink(F.c_str()), mkfifo(F.c_str(), 0600);
       },
       [&] { unlink(Locks.c_str()), unlink(Block.c_str()); }, Folder + "/"},
  };
  for (TCase& C : Cases) {
    SCOPED_TRACE(C.Why);
    C.Squat();
    const AnsiString Open = OpenError(), Create = CreateError("squatted");
    EXPECT_NE(Open.find(C.Named), AnsiString::npos) << Open;
    EXPECT_NE(Create.find(C.Named), AnsiString::npos) << Create;
    // The cases about objects carry a slash after the folder in Named, which tells them apart;
    // their messages must name the object too.
    if (C.Named != Folder) {
      EXPECT_NE(Open.find("sharelocks"), AnsiString::npos) << Open;
      EXPECT_NE(Create.find(PrivateObjectName("squatted")), AnsiString::npos) << Create;
    }
    // Looking up a refused object gives null, while creating it raises.
    EXPECT_EQ(TSharedMemory::Open("squatted"), nullptr);
    C.Undo();
    // The refusal is not remembered: once the state is repaired, the same process can open the
    // file again.
    EXPECT_EQ(OpenError(), "");
  }
  if (geteuid() == 0) {  // only root can hand a folder to someone else
    ASSERT_EQ(chown(Folder.c_str(), 4242, 4242), 0);
    // The mode is still 0700 and root could enter anyway, so the owner alone decides.
    EXPECT_NE(OpenError().find(Folder), AnsiString::npos);
    ASSERT_EQ(chown(Folder.c_str(), 0, 0), 0);
  }
}

}  // namespace
}  // namespace qw
