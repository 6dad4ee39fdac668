#include "base/AtomicFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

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

TEST(AtomicFile, AWriteRemovesStaleTemporaryFilesButNoLiveWritersOne) {
  TTempFolder T;
  const std::string File = T.Path("a.ini");
  auto Make = [&](const std::string& Name) {
    const int Fd = open(T.Path(Name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_GE(Fd, 0) << Name;
    return Fd;
  };
  close(Make("a.ini.tmp-Ab3xYz"));  // its writer was killed: nobody holds it
  close(Make("a.ini.tmp-000000"));
  const int Live = Make("a.ini.tmp-L1ve99");  // a writer still at work holds its lock
  ASSERT_EQ(flock(Live, LOCK_EX), 0);
  for (const char* Other : {"b.ini.tmp-Ab3xYz", "a.ini.tmp-short", "a.ini.tmp-Ab3xYz.bak", "xa.ini.tmp-Ab3xYz"})
    close(Make(Other));
  ASSERT_EQ(symlink("victim", T.Path("a.ini.tmp-Link00").c_str()), 0);
  close(Make("victim"));

  ASSERT_TRUE(WriteFileAtomic(File, "new"));
  EXPECT_EQ(Entries(T.Path()), (Names{"a.ini", "a.ini.tmp-Ab3xYz.bak", "a.ini.tmp-L1ve99", "a.ini.tmp-Link00",
                                      "a.ini.tmp-short", "b.ini.tmp-Ab3xYz", "victim", "xa.ini.tmp-Ab3xYz"}));
  close(Live);
  ASSERT_TRUE(Append(File, "+"));  // its writer is gone now
  EXPECT_EQ(Content(File), "new+");
  EXPECT_FALSE(std::filesystem::exists(T.Path("a.ini.tmp-L1ve99")));
}

}  // namespace
}  // namespace qw
