// Zip wrappers used on several threads at once: each listing reaches its own wrapper, and the
// library is started and shut down safely while other threads come and go (CI runs this suite
// under the thread sanitizer).
#include "runtime/ZipWrapper.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "base/StringList.h"
#include "support/TestSupport.h"
#include "support/ZipArchives.h"
#include "runtime/Startup.h"

namespace qw {
namespace {

class XCeedZipThreads : public ::testing::Test {
protected:
  void SetUp() override { Initialize_XCeedApi(); }
  void TearDown() override { Finalize_XCeedApi(); }
  std::string Archive(const std::string& Rel, std::initializer_list<const char*> Names) {
    return test::WriteZipArchive(Temp.Path(Rel), Names);
  }
  test::TTempFolder Temp;
};

TEST_F(XCeedZipThreads, EachListingReachesItsOwnWrapper) {
  const std::string Archives[2] = {Archive("a.zip", {"a1.txt", "a2.txt"}), Archive("b.zip", {"b1.txt"})};
  const AnsiString Expected[2] = {"a1.txt\na2.txt\n", "b1.txt\n"};
  AnsiString Listed[2];
  // Both wrappers exist before either lists.
  std::barrier Ready(2);
  auto Work = [&](int I) {
    TXCeedZip Zip(Archives[I]);
    Ready.arrive_and_wait();
    Zip.List();
    Listed[I] = Zip.ListResults()->Text();
    Ready.arrive_and_wait();
  };
  std::thread Other(Work, 1);
  Work(0);
  Other.join();
  EXPECT_EQ(Listed[0], Expected[0]);
  EXPECT_EQ(Listed[1], Expected[1]);
}

TEST_F(XCeedZipThreads, WrappersComingAndGoingOnTwoThreadsStartAndStopTheLibraryOnce) {
  const std::string Archives[2] = {Archive("a.zip", {"a.txt"}), Archive("b.zip", {"b1.txt", "b2.txt"})};
  const Integer Counts[2] = {1, 2};
  int Wrong[2] = {0, 0};
  auto Work = [&](int I) {
    for (int Round = 0; Round < 200; ++Round) {
      TStringList Names;
      if (!ListFilesFromArchive(Archives[I], &Names) || Names.Count() != Counts[I]) ++Wrong[I];
    }
  };
  std::thread Other(Work, 1);
  Work(0);
  Other.join();
  EXPECT_EQ(Wrong[0], 0);
  EXPECT_EQ(Wrong[1], 0);
}

}  // namespace
}  // namespace qw
