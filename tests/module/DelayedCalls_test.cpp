/*
 * Checks calls that are posted now and run later, when the message loop is pumped. Each posted
 * call pairs a function with a data pointer; Record appends the string behind that pointer to the
 * list in Ran, which the tests compare with the expected order. The list is static, so the fixture
 * empties it before each test.
 */
#include "module/DelayedCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/Window.h"
#include "support/WindowTestKit.h"

namespace qw {
namespace {

std::vector<std::string>& Ran() {
  static std::vector<std::string> List;
  return List;
}

void Record(void* Data) { Ran().push_back(*static_cast<std::string*>(Data)); }

class DeferredCalls : public ::testing::Test {
protected:
  void SetUp() override { Ran().clear(); }
  // Drops the shared instance, so no waiting call reaches the next test.
  void TearDown() override { Finalize_DelayedCalls(); }
};

TEST_F(DeferredCalls, CallsRunOnceInPostingOrderFromTheMessageLoop) {
  std::string First = "first", Second = "second";
  PostDelayedCall(&Record, &First);
  PostDelayedCall(&Record, &Second);
  EXPECT_TRUE(Ran().empty()) << "posting returns at once";
  test::PumpMessages();
  EXPECT_EQ(Ran(), (std::vector<std::string>{"first", "second"}));
  test::PumpMessages();
  EXPECT_EQ(Ran().size(), 2u) << "each call runs once";
}

TEST_F(DeferredCalls, AnObjectThatGoesCancelsItsCalls) {
  std::string Gone = "gone", Kept = "kept";
  PostDelayedCall(&Record, &Gone);
  PostDelayedCall(&Record, &Kept);
  PostDelayedCall(&Record, &Gone);
  CancelDelayedCalls(&Gone);
  // Cancelling goes by data pointer: both calls for Gone leave, from either side of Kept's.
  EXPECT_EQ(qw::DelayedCalls()->PendingCount(), 1);
  test::PumpMessages();
  EXPECT_EQ(Ran(), (std::vector<std::string>{"kept"}));
}

TEST_F(DeferredCalls, CallsWaitingAtShutDownNeverRun) {
  std::string Late = "late";
  PostDelayedCall(&Record, &Late);
  Finalize_DelayedCalls();
  test::PumpMessages();
  EXPECT_TRUE(Ran().empty());
  CancelDelayedCalls(&Late);  // without the instance: nothing
}

TEST_F(DeferredCalls, OtherMessagesGetTheDefaultAnswer) {
  TDelayedCalls Calls;
  EXPECT_EQ(SendMessage(Calls.Handle(), WM_USER + 1, 0, 0), DefWindowProc(Calls.Handle(), WM_USER + 1, 0, 0));
  // WM_USER carries the call number in its first parameter.
  EXPECT_EQ(SendMessage(Calls.Handle(), WM_USER, 12345, 0), 0) << "an unknown call number runs nothing";
}

}  // namespace
}  // namespace qw
