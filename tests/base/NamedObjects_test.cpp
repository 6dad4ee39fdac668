/*
 * Checks named events and shared memory blocks that processes of one host instance share by name.
 * Each name is turned into a private one carrying the instance id, and shared memory is found as a
 * file of that name in the private folder. A child program plays the second process, while chmod
 * and chown on the file set up the cases that must be refused.
 */
#include "base/NamedObjects.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "support/TestSupport.h"
#include "base/Exceptions.h"
#include "base/PrivateFolder.h"
#include "base/Process.h"

namespace qw {
namespace {

// Puts the child program's path ahead of the arguments and waits for it to end. A timeout gives
// -1, so a check for 0 fails instead of reading an exit code that means nothing.
Integer RunChild(std::vector<AnsiString> Args, std::vector<std::pair<AnsiString, AnsiString>> Env = {}) {
  TProcessStartInfo Info;
  Info.Arguments = {test::ChildProgram()};
  Info.Arguments.insert(Info.Arguments.end(), Args.begin(), Args.end());
  Info.Environment = std::move(Env);
  const TProcessResult R = RunProcess(Info, 20000);
  return R.TimedOut ? -1 : R.ExitCode;
}

// Must build the path just as the shared memory code does, since the tests stat and change that
// very file.
AnsiString ShmPath(std::string_view Name) { return PrivateFolder() + "/" + PrivateObjectName(Name); }

TEST(NamedObjects, NamesArePrivateToTheInstanceAndCannotEscape) {
  const AnsiString N = PrivateObjectName("../x/EXRUNSCRIPTERROREVENT y");
  EXPECT_EQ(N.find('/'), AnsiString::npos) << N;  // one name in the private folder
  EXPECT_NE(N.find(HostInstanceId()), AnsiString::npos) << N;
  // The slash becomes %2F and the space %20 while dots stay, so "../x/" turns into "..%2Fx%2F" and
  // can no longer climb folders.
  EXPECT_NE(N.find("..%2Fx%2FEXRUNSCRIPTERROREVENT%20y"), AnsiString::npos) << N;
}

TEST(NamedObjects, EventAndSharedMemoryReachAChildProcess) {
  auto Event = TNamedEvent::Create("EXRUNSCRIPTERROREVENT", false, false);
  auto Block = TSharedMemory::Create("EXRUNSCRIPTERRORFILE", 65536);
  ASSERT_TRUE(Event->Created());
  ASSERT_TRUE(Block->Created());
  EXPECT_EQ(Block->Size(), 65536u);
  struct stat S;
  ASSERT_EQ(stat(ShmPath("EXRUNSCRIPTERRORFILE").c_str(), &S), 0);
  // The mask strips the file type bits, leaving the permissions: read and write for the owner
  // alone.
  EXPECT_EQ(S.st_mode & 0777, 0600u);

  EXPECT_EQ(Event->WaitFor(0), wrTimeout);
  // The text is written before the event is set, so once the wait succeeds the block already holds
  // it.
  EXPECT_EQ(RunChild({"shm-write", "EXRUNSCRIPTERRORFILE", "error text"}), 0);
  EXPECT_EQ(RunChild({"event-set", "EXRUNSCRIPTERROREVENT"}), 0);
  EXPECT_EQ(Event->WaitFor(20000), wrSignaled);
  EXPECT_STREQ(static_cast<const char*>(Block->Memory()), "error text");
  EXPECT_EQ(Event->WaitFor(0), wrTimeout);  // auto-reset

  // Another host instance of the same user does not see them.
  EXPECT_NE(RunChild({"event-set", "EXRUNSCRIPTERROREVENT"}, {{"QUILLWORK_INSTANCE", "other"}}), 0);
  EXPECT_EQ(Event->WaitFor(0), wrTimeout);
}

TEST(NamedObjects, OpenJoinsTheCreatorsObject) {
  TEvent First(true, false, "shared-manual");
  TEvent Second(false, false, "shared-manual");  // opens: the kind stays the creator's
  Second.SetEvent();
  // Two waits in a row succeed only on a manual-reset event; had Second's auto-reset request won,
  // the first wait would have cleared it.
  EXPECT_EQ(First.WaitFor(0), wrSignaled);
  EXPECT_EQ(First.WaitFor(0), wrSignaled);
  First.ResetEvent();
  EXPECT_EQ(Second.WaitFor(0), wrTimeout);

  auto Block = TSharedMemory::Create("block", 100);
  auto Again = TSharedMemory::Create("block", 5000);  // exists: its size stays
  EXPECT_FALSE(Again->Created());
  EXPECT_EQ(Again->Size(), 100u);
  // Four bytes take in the terminating zero, which the string comparison through the other mapping
  // needs.
  std::memcpy(Block->Memory(), "abc", 4);
  EXPECT_STREQ(static_cast<const char*>(Again->Memory()), "abc");
  EXPECT_EQ(TSharedMemory::Open("no-such-block"), nullptr);
  EXPECT_EQ(TNamedEvent::Open("no-such-event"), nullptr);
}

TEST(NamedObjects, ObjectsOpenToOthersOrOwnedByOthersAreRefused) {
  auto Block = TSharedMemory::Create("guarded", 64);
  const AnsiString Path = ShmPath("guarded");
  ASSERT_EQ(chmod(Path.c_str(), 0644), 0);
  EXPECT_EQ(TSharedMemory::Open("guarded"), nullptr);
  EXPECT_EQ(errno, EACCES);
  // Create would join the existing block, so it meets the same refusal, but throws where Open
  // returns null and sets errno.
  EXPECT_THROW(TSharedMemory::Create("guarded", 64), EOSError);
  ASSERT_EQ(chmod(Path.c_str(), 0600), 0);
  EXPECT_NE(TSharedMemory::Open("guarded"), nullptr);
  if (geteuid() == 0) {  // only root can hand a file to someone else
    // The mode is 0600 again by now, so the foreign owner is the only reason left to refuse.
    ASSERT_EQ(chown(Path.c_str(), 4242, 4242), 0);
    EXPECT_EQ(TSharedMemory::Open("guarded"), nullptr);
    EXPECT_EQ(errno, EACCES);
    ASSERT_EQ(chown(Path.c_str(), geteuid(), getegid()), 0);
  }
}

}  // namespace
}  // namespace qw
