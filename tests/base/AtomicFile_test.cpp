#include "base/AtomicFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "base/Process.h"
#include "base/Strings.h"
#include "support/TestSupport.h"

namespace qw {
namespace {

using test::TTempFolder;
using Names = std::vector<std::string>;

AnsiString Content(const std::string& File) {
  AnsiString Text;
  return ReadFileContent(File, Text) ? Text : AnsiString("<unreadable>");
}

Names Entries(const std::string& Folder) {
  Names Out;
  for (const auto& E : std::filesystem::directory_iterator(Folder)) Out.push_back(E.path().filename());
  std::sort(Out.begin(), Out.end());
  return Out;
}

bool IsLink(const std::string& Path) {
  struct stat S;
  return lstat(Path.c_str(), &S) == 0 && S_ISLNK(S.st_mode);
}

bool Append(const std::string& File, const char* Text) {
  return UpdateFileLocked(File, [&](AnsiString& C, bool) {
    C += Text;
    return true;
  });
}

TEST(AtomicFile, WritesThroughSymbolicLinksToTheirTargets) {
  TTempFolder T;
  ASSERT_EQ(mkdir(T.Path("real").c_str(), 0700), 0);
  ASSERT_TRUE(WriteFileAtomic(T.Path("real/a.ini"), "old"));
  const struct {
    const char* Link;
    std::string To;
    const char* Target;
  } Cases[] = {
      {"absolute.ini", T.Path("real/a.ini"), "real/a.ini"},
      {"relative.ini", "real/a.ini", "real/a.ini"},
      {"chain.ini", "relative.ini", "real/a.ini"},
      {"dangling.ini", "real/new.ini", "real/new.ini"},  // the write creates the target
  };
  for (const auto& C : Cases) ASSERT_EQ(symlink(C.To.c_str(), T.Path(C.Link).c_str()), 0);
  for (const auto& C : Cases) {
    ASSERT_TRUE(WriteFileAtomic(T.Path(C.Link), C.Link)) << C.Link;
    EXPECT_EQ(Content(T.Path(C.Target)), C.Link);
    ASSERT_TRUE(Append(T.Path(C.Link), "+")) << C.Link;
    EXPECT_EQ(Content(T.Path(C.Target)), AnsiString(C.Link) + "+");
  }
  for (const auto& C : Cases) {
    EXPECT_TRUE(IsLink(T.Path(C.Link))) << C.Link;
    EXPECT_EQ(std::filesystem::read_symlink(T.Path(C.Link)), C.To);
  }
  // No temporary file is left on either side of a link.
  EXPECT_EQ(Entries(T.Path()), (Names{"absolute.ini", "chain.ini", "dangling.ini", "real", "relative.ini"}));
  EXPECT_EQ(Entries(T.Path("real")), (Names{"a.ini", "new.ini"}));

  ASSERT_EQ(symlink("loop.ini", T.Path("loop.ini").c_str()), 0);
  EXPECT_FALSE(WriteFileAtomic(T.Path("loop.ini"), "x"));
  EXPECT_EQ(errno, ELOOP);
}

TEST(AtomicFile, RefusesWhatIsNotARegularFile) {
  TTempFolder T;
  ASSERT_EQ(mkfifo(T.Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(T.Path("folder").c_str(), 0700), 0);
  struct {
    std::string Path;
    int Error;
    bool Made;
  } Cases[] = {
      {T.Path("fifo"), ENOTREGULAR, true},  // would wait for a writer
      {T.Path("folder"), EISDIR, true},
      // Devices of our own (only root may make them): a null and an endless zero device.
      {T.Path("null"), ENOTREGULAR, mknod(T.Path("null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0},
      {T.Path("zero"), ENOTREGULAR, mknod(T.Path("zero").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0},
  };
  for (const auto& C : Cases) {
    if (!C.Made) continue;
    struct stat Before;
    ASSERT_EQ(stat(C.Path.c_str(), &Before), 0);
    AnsiString Text;
    errno = 0;
    EXPECT_FALSE(ReadFileContent(C.Path, Text)) << C.Path;
    EXPECT_EQ(errno, C.Error) << C.Path;
    errno = 0;
    EXPECT_FALSE(WriteFileAtomic(C.Path, "x")) << C.Path;
    EXPECT_EQ(errno, C.Error) << C.Path;
    bool Called = false;
    errno = 0;
    EXPECT_FALSE(UpdateFileLocked(C.Path, [&](AnsiString&, bool) { return Called = true; })) << C.Path;
    EXPECT_EQ(errno, C.Error) << C.Path;
    EXPECT_FALSE(Called) << C.Path;
    struct stat After;
    ASSERT_EQ(stat(C.Path.c_str(), &After), 0);
    EXPECT_EQ(After.st_ino, Before.st_ino) << C.Path << " was replaced";
  }
  EXPECT_EQ(FileErrorText(ENOTREGULAR), "not a regular file");
  EXPECT_EQ(FileErrorText(EISDIR), "Is a directory");
}

/// The temporary files a write of File left beside it (its writer was killed).
Names TemporariesOf(const std::string& Folder, const std::string& Name, const Names& Besides) {
  Names Out;
  for (const std::string& E : Entries(Folder))
    if (E.starts_with(Name + ".tmp-") && std::find(Besides.begin(), Besides.end(), E) == Besides.end())
      Out.push_back(E);
  return Out;
}

// Only temporary files that the writer itself made are ever removed: a person's files named like
// them stay, and so does the temporary file of a writer still at work.
TEST(AtomicFile, OnlyTheWritersOwnStaleTemporaryFilesAreRemoved) {
  TTempFolder T;
  const std::string File = T.Path("notes.txt");
  ASSERT_TRUE(WriteFileAtomic(File, "old"));
  const Names Persons = {"notes.txt.tmp-backup", "notes.txt.tmp-Ab3xYz", "notes.txt.tmp-000000"};
  for (const std::string& Name : Persons) ASSERT_TRUE(WriteFileAtomic(T.Path(Name), "keep " + Name));
  ASSERT_EQ(symlink("notes.txt.tmp-backup", T.Path("notes.txt.tmp-Link00").c_str()), 0);

  // A writer killed half way through (by the file-size limit) leaves its temporary file.
  TProcessStartInfo Info;
  Info.Arguments = {test::ChildProgram(), "write-killed", File};
  RunProcess(Info, 20000);
  const Names Left = TemporariesOf(T.Path(), "notes.txt", {"notes.txt.tmp-backup", "notes.txt.tmp-Ab3xYz",
                                                           "notes.txt.tmp-000000", "notes.txt.tmp-Link00"});
  ASSERT_EQ(Left.size(), 1u);
  const std::string Stale = T.Path(Left[0]);
  EXPECT_EQ(std::filesystem::file_size(Stale), 4096u) << "cut where the writer died";
  EXPECT_EQ(Content(File), "old");

  // While someone holds its lock it is a live writer's.
  const int Held = open(Stale.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(Held, LOCK_EX), 0);
  ASSERT_TRUE(WriteFileAtomic(File, "new"));
  EXPECT_TRUE(std::filesystem::exists(Stale));
  close(Held);
  ASSERT_TRUE(Append(File, "+"));
  EXPECT_FALSE(std::filesystem::exists(Stale));
  EXPECT_EQ(Content(File), "new+");
  for (const std::string& Name : Persons) EXPECT_EQ(Content(T.Path(Name)), "keep " + Name);
  EXPECT_TRUE(IsLink(T.Path("notes.txt.tmp-Link00")));
}

// A full disk (here: a file-size limit) fails the write before the file changes, whether it is
// replaced or, having other names, rewritten in place; nothing is left behind.
TEST(AtomicFile, AWriteThatDoesNotFitLeavesTheFileWhole) {
  const std::string Old(16 * 1024, 'o'), New(82 * 1024, 'n');
  for (const char* Kind : {"new", "replaced", "hard-linked"}) {
    SCOPED_TRACE(Kind);
    TTempFolder T;
    const std::string File = T.Path("script.sh");
    if (std::string_view(Kind) != "new") ASSERT_TRUE(WriteFileAtomic(File, Old));
    if (std::string_view(Kind) == "hard-linked") ASSERT_EQ(link(File.c_str(), T.Path("other").c_str()), 0);
    const Names Before = Entries(T.Path());
    bool Written;
    {
      test::TFileSizeLimit Limit(32 * 1024);
      errno = 0;
      Written = WriteFileAtomic(File, New);
    }
    EXPECT_FALSE(Written);
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(Entries(T.Path()), Before);
    if (std::string_view(Kind) != "new") EXPECT_EQ(Content(File), Old);
  }
}

// A replacement carries what the file had besides its bytes; a file with other names is written
// in place, so every name sees the new text.
TEST(AtomicFile, TheFileKeepsOwnerModeAttributesAndItsOtherNames) {
  TTempFolder T;
  const std::string File = T.Path("shared.txt"), Other = T.Path("other-name.txt");
  ASSERT_TRUE(WriteFileAtomic(File, "old"));
  ASSERT_EQ(setxattr(File.c_str(), "user.origin", "mail", 4, 0), 0);
  const bool Root = geteuid() == 0;
  if (Root) ASSERT_EQ(chown(File.c_str(), 1234, 2345), 0);
  ASSERT_EQ(chmod(File.c_str(), 0640), 0);
  struct stat Before, After;
  ASSERT_EQ(stat(File.c_str(), &Before), 0);
  ASSERT_TRUE(WriteFileAtomic(File, "new"));
  ASSERT_EQ(stat(File.c_str(), &After), 0);
  EXPECT_NE(After.st_ino, Before.st_ino) << "replaced";
  EXPECT_EQ(After.st_uid, Before.st_uid);
  EXPECT_EQ(After.st_gid, Before.st_gid);
  EXPECT_EQ(After.st_mode, Before.st_mode);
  char Value[16] = {};
  EXPECT_EQ(getxattr(File.c_str(), "user.origin", Value, sizeof Value), 4);
  EXPECT_STREQ(Value, "mail");
  EXPECT_LT(getxattr(File.c_str(), "user.quillwork.temporary", Value, sizeof Value), 0) << "the writer's mark went";

  ASSERT_EQ(link(File.c_str(), Other.c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(Other, "through the other name"));
  EXPECT_EQ(Content(File), "through the other name");
  struct stat Linked;
  ASSERT_EQ(stat(File.c_str(), &Linked), 0);
  EXPECT_EQ(Linked.st_ino, After.st_ino);
  EXPECT_EQ(Linked.st_nlink, 2u);
  EXPECT_EQ(Entries(T.Path()), (Names{"other-name.txt", "shared.txt"}));
}

// Written as a user who may write the file but could not give a replacement its owner, or who
// may not add names to its folder: the file is rewritten in place, keeping its owner. A file the
// user may not write stays as it is, even in a folder that would let a replacement in.
TEST(AtomicFile, AnotherUsersFileIsWrittenInPlaceOrNotAtAll) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to act as another user";
  TTempFolder T;
  struct TCase {
    const char* Why;
    mode_t Folder, File;
    const char* Answer;
    const char* Text;
  } Cases[] = {
      {"an open folder, a file others may write", 0777, 0666, "ok", "new"},
      {"a closed folder, a file others may write", 0755, 0666, "ok", "new"},
      {"an open folder, a file only its owner may write", 0777, 0644, "Permission denied", "old"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Why);
    const std::string Folder = T.Path(std::to_string(&C - Cases));
    ASSERT_EQ(mkdir(Folder.c_str(), C.Folder), 0);
    ASSERT_EQ(chmod(Folder.c_str(), C.Folder), 0);
    ASSERT_EQ(chmod(T.Path().c_str(), 0755), 0);
    const std::string File = Folder + "/root.txt";
    ASSERT_TRUE(WriteFileAtomic(File, "old"));
    ASSERT_EQ(chmod(File.c_str(), C.File), 0);
    struct stat Before, After;
    ASSERT_EQ(stat(File.c_str(), &Before), 0);
    TProcessStartInfo Info;
    Info.Arguments = {test::ChildProgram(), "write-as", "65534", File, "new"};
    const TProcessResult R = RunProcess(Info, 20000);
    EXPECT_EQ(Trim(R.Output), C.Answer);
    EXPECT_EQ(Content(File), C.Text);
    ASSERT_EQ(stat(File.c_str(), &After), 0);
    EXPECT_EQ(After.st_ino, Before.st_ino);
    EXPECT_EQ(After.st_uid, 0u);
    EXPECT_EQ(Entries(Folder), (Names{"root.txt"}));
  }
}

}  // namespace
}  // namespace qw
