// What a document read of its file against what is on disk now: another writer's change, even of
// the same size within the same second, is seen; the same bytes written again are not a change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "editor/DiskCopy.h"
#include "support/TestSupport.h"

namespace qw::test {
namespace {

void Put(const std::string& File, const std::string& Text) { std::ofstream(File, std::ios::binary | std::ios::trunc) << Text; }

TEST(DiskCopy, TellsAnotherWritersChangeFromTheSameBytes) {
  struct TCase {
    const char* Why;
    bool ExistsFirst;
    std::function<void(const std::string&)> Change;
    TDiskCopy::TChange Expected;
  };
  const TCase Cases[] = {
      {"untouched", true, [](const std::string&) {}, TDiskCopy::dcSame},
      {"a line appended", true, [](const std::string& F) { std::ofstream(F, std::ios::app) << "// more\n"; }, TDiskCopy::dcChanged},
      {"the same size at once", true, [](const std::string& F) { Put(F, "begin  end."); }, TDiskCopy::dcChanged},
      {"the same bytes written again", true, [](const std::string& F) { Put(F, "begin end."); }, TDiskCopy::dcSame},
      {"replaced by a new file of the same bytes", true,
       [](const std::string& F) {
         Put(F + ".new", "begin end.");
         std::filesystem::rename(F + ".new", F);
       },
       TDiskCopy::dcSame},
      {"deleted", true, [](const std::string& F) { std::filesystem::remove(F); }, TDiskCopy::dcDeleted},
      {"made where there was none", false, [](const std::string& F) { Put(F, "x"); }, TDiskCopy::dcChanged},
      {"still none", false, [](const std::string&) {}, TDiskCopy::dcSame},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Why);
    TTempFolder Temp;
    const std::string File = Temp.Path("Steps.pas");
    if (C.ExistsFirst) Put(File, "begin end.");
    TDiskCopy Copy;
    Copy.Take(File);
    C.Change(File);
    EXPECT_EQ(Copy.SinceRead(), C.Expected);
    EXPECT_EQ(Copy.SinceSeen(), C.Expected);
    // Seen, the change is no news; it stays a change against what was read.
    Copy.MarkSeen();
    EXPECT_EQ(Copy.SinceSeen(), TDiskCopy::dcSame);
    EXPECT_EQ(Copy.SinceRead(), C.Expected);
    Copy.Take(File);
    EXPECT_EQ(Copy.SinceRead(), TDiskCopy::dcSame);
  }
}

}  // namespace
}  // namespace qw::test
