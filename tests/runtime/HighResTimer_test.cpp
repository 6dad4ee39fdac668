/*
 * Tests a timer whose background thread ticks at a set resolution and whose Delay blocks for a
 * number of microseconds. Most tests install a manual clock, so time passes only when they advance
 * it. They wait until the expected threads are waiting on that clock before advancing it, then
 * poll in real time for the thread to react.
 */
#include "runtime/HighResTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/Clock.h"
#include "base/TypInfo.h"

namespace qw {
namespace {

/// Waits in real time (at most ten seconds) until Done answers true.
template <class F>
bool Eventually(F&& Done) {
  // The deadline uses steady_clock because the manual clock stands still while this loop waits.
  // Reaching it yields false, so a stuck thread fails the test and does not hang it.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > Deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(HighResTimer, DefaultsAndTheCounter) {
  TManualClockScope Clock;
  THighResTimer T(nullptr);
  EXPECT_FALSE(T.Enabled());
  EXPECT_EQ(T.Accuracy(), 0);
  EXPECT_EQ(T.Resolution(), T.MinAccuracy());
  EXPECT_EQ(T.ThreadClass(), tcNormal);
  EXPECT_EQ(T.ThreadPriority(), tpNormal);
  EXPECT_EQ(T.CountSpeed(), 1000) << "the process clock counts nanoseconds";
  // At 1000 counts per microsecond, the resolution of 1 ms is 1000 * 1000 = 1000000 counts.
  EXPECT_EQ(T.ResolutionCounts(), 1000000);
  T.SetUseTSC(true);
  EXPECT_FALSE(T.UseTSC()) << "no time-stamp counter here: the clock stays in use";
  T.SetCountSpeed(5);
  T.SetMinAccuracy(9);
  EXPECT_EQ(T.CountSpeed(), 1000) << "read-only in effect";
  EXPECT_EQ(T.MinAccuracy(), 1);
  EXPECT_EQ(Clock->Waiters(), 0) << "the calibration never sleeps";
  for (const char* Name : {"Accuracy", "CountSpeed", "Enabled", "MinAccuracy", "MinResolution", "Resolution",
                           "ThreadClass", "ThreadPriority", "UseTSC"})
    EXPECT_NE(GetPropInfo(THighResTimer::StaticClass(), Name), nullptr) << Name;
}

TEST(HighResTimer, DelayReturnsAtOnceWhenDisabledOrForZero) {
  TManualClockScope Clock;
  THighResTimer T(nullptr);
  T.Delay(1000000);  // disabled: no time passes and nothing waits
  T.SetEnabled(true);
  T.Delay(0);
  EXPECT_EQ(Clock->Nanoseconds(), 0);
}

TEST(HighResTimer, DelaySleepsThroughTicksAndSpinsThroughTheLastPeriod) {
  TManualClockScope Clock;
  THighResTimer T(nullptr);
  T.SetEnabled(true);
  // Advancing before the tick thread waits would shift its first tick and make the times below
  // unreliable.
  ASSERT_TRUE(Clock->WaitForWaiters(1)) << "the tick thread waits for its first tick";
  std::atomic<Int64> ReturnedAt{-1};
  std::thread Worker([&] {
    T.Delay(3500);
    ReturnedAt = Clock->Nanoseconds();
  });
  // The two waiters are the tick thread and the worker inside Delay.
  ASSERT_TRUE(Clock->WaitForWaiters(2)) << "the delay sleeps until a tick instead of spinning";
  // Thirteen steps of 250 us reach 3.25 ms, still short of the 3500 us asked for. The fourteenth,
  // after the loop, lands on 3.5 ms, halfway between two ticks.
  for (int Step = 1; Step < 14; ++Step) {
    Clock->AdvanceNs(250000);
    EXPECT_EQ(ReturnedAt, -1) << "not before 3.5 ms, at " << Step * 250 << " us";
  }
  Clock->AdvanceNs(250000);
  EXPECT_TRUE(Eventually([&] { return ReturnedAt >= 0; })) << "the target is reached without another tick";
  // If the delay missed its target, join would block forever on a clock that nobody moves.
  if (ReturnedAt < 0) Clock->Advance(10);  // let the worker end before the test does
  Worker.join();
  EXPECT_EQ(ReturnedAt, 3500000);
}

TEST(HighResTimer, EnablingRunsAThreadAndSettingsReachIt) {
  TManualClockScope Clock;
  THighResTimer T(nullptr);
  T.SetResolution(4);
  EXPECT_EQ(T.TimerThread(), nullptr) << "disabled: no thread is touched";
  EXPECT_EQ(T.ResolutionCounts(), 4000000);
  T.SetEnabled(true);
  ASSERT_NE(T.TimerThread(), nullptr);
  EXPECT_EQ(T.TimerThread()->Period(), 4);
  ASSERT_TRUE(Clock->WaitForWaiters(1));
  // Advancing by 3 and then 1 puts the clock at 4 ms, one full period: 4 * 1000000 counts.
  Clock->Advance(3);
  Clock->Advance(1);
  EXPECT_TRUE(Eventually([&] { return T.TimerThread()->LastCount() == 4000000; })) << "the first tick, at 4 ms";
  // The running thread takes the new period without being restarted.
  T.SetResolution(2);
  EXPECT_EQ(T.TimerThread()->Period(), 2);
  EXPECT_EQ(T.ResolutionCounts(), 2000000);
  T.SetEnabled(false);
  EXPECT_EQ(T.TimerThread(), nullptr) << "disabling ends the thread without waiting for a tick";
  T.SetEnabled(true);
  ASSERT_NE(T.TimerThread(), nullptr) << "enabling again runs a new thread";
  // The count of 0 shows that nothing is carried over from the thread that ended.
  EXPECT_EQ(T.TimerThread()->LastCount(), 0);
  T.SetThreadPriority(tpLower);
  EXPECT_EQ(T.TimerThread()->GetPriority(), tpLower);
}

TEST(HighResTimer, AtDesignTimeEnablingCreatesNoThread) {
  THighResTimer T(nullptr);
  // The flag has to be set before enabling, since SetEnabled is where a thread would be started.
  T.SetDesigning(true);
  T.SetEnabled(true);
  EXPECT_TRUE(T.Enabled());
  EXPECT_EQ(T.TimerThread(), nullptr);
  T.Delay(1000000);  // no thread: returns at once
}

}  // namespace
}  // namespace qw
