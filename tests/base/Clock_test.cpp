/*
 * Checks how time is read and waited for, under a manual clock and the real one. While a
 * TManualClockScope is alive, tick counts, the performance counter, ClockNow, Sleep and timed
 * event waits all follow its Advance calls. Tests with a second thread first call WaitForWaiters,
 * so that the thread is blocked before time moves, and join it before the final checks.
 */
#include "base/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/SyncObjs.h"

namespace qw {
namespace {

TEST(Clock, ManualClockDrivesEveryReading) {
  TManualClockScope Manual(40000.25);
  const DWORD Tick0 = GetTickCount();
  Int64 Count0, Freq;
  ASSERT_TRUE(QueryPerformanceCounter(Count0));
  ASSERT_TRUE(QueryPerformanceFrequency(Freq));
  Manual->Advance(1500);
  Int64 Count1;
  QueryPerformanceCounter(Count1);
  EXPECT_EQ(GetTickCount() - Tick0, 1500u);
  // Multiplying before dividing keeps the milliseconds, which integer division would otherwise cut
  // off.
  EXPECT_EQ((Count1 - Count0) * 1000 / Freq, 1500);
  // TDateTime counts days, so 1500 ms is 1500 / 86400000 of one.
  EXPECT_DOUBLE_EQ(ClockNow(), 40000.25 + 1500.0 / 86400000.0);
  Manual->SetNow(45000.0);
  EXPECT_DOUBLE_EQ(ClockNow(), 45000.0);
  EXPECT_EQ(GetTickCount() - Tick0, 1500u);  // setting the wall time leaves the ticks alone
}

TEST(Clock, RealClockIsMonotonicAndNearTheSystemTime) {
  const UInt64 A = GetTickCount64();
  const UInt64 B = GetTickCount64();
  // Two readings may fall in the same tick, so equal values pass.
  EXPECT_LE(A, B);
  const TDateTime Now = ClockNow();
  EXPECT_GT(Now, 45000.0);  // after 2023
  EXPECT_LT(Now, 80000.0);
}

TEST(Clock, SleepOnAManualClockEndsOnlyWhenTimeReachesIt) {
  TManualClockScope Manual;
  std::atomic<bool> Woke{false};
  std::thread Sleeper([&] {
    Sleep(1000);
    Woke = true;
  });
  // If time moved before the thread slept, its 1000 ms would start from the later time and the
  // join would hang.
  ASSERT_TRUE(Manual->WaitForWaiters(1));
  Manual->Advance(999);
  EXPECT_EQ(Manual->Waiters(), 1);  // one millisecond short: still asleep
  EXPECT_FALSE(Woke);
  Manual->Advance(1);
  Sleeper.join();
  EXPECT_TRUE(Woke);
  EXPECT_EQ(Manual->Waiters(), 0);
}

struct TEventCase {
  bool ManualReset;
  bool InitialState;
  TWaitResult First;   // WaitFor(0) right away
  TWaitResult Second;  // WaitFor(0) again: did the first wait consume the signal?
};

TEST(Clock, EventSignalIsConsumedOnlyByAutoReset) {
  constexpr TEventCase Cases[] = {{true, false, wrTimeout, wrTimeout},
                                  {true, true, wrSignaled, wrSignaled},
                                  {false, false, wrTimeout, wrTimeout},
                                  {false, true, wrSignaled, wrTimeout}};
  for (const TEventCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "manual " << C.ManualReset << ", initial " << C.InitialState);
    TEvent Event(C.ManualReset, C.InitialState);
    EXPECT_EQ(Event.WaitFor(0), C.First);
    EXPECT_EQ(Event.WaitFor(0), C.Second);
    Event.SetEvent();
    Event.SetEvent();  // two signals are one
    EXPECT_EQ(Event.WaitFor(0), wrSignaled);
    EXPECT_EQ(Event.WaitFor(0), C.ManualReset ? wrSignaled : wrTimeout);
    Event.ResetEvent();
    EXPECT_EQ(Event.WaitFor(0), wrTimeout);
  }
}

TEST(Clock, EventWaitTimesOutOnTheManualClockAndEndsEarlyWhenSet) {
  TManualClockScope Manual;
  TEvent Event(false, false);
  // A plain variable is enough, because it is read only after a join. It starts as wrError, which
  // neither wait is expected to return.
  TWaitResult Result = wrError;
  std::thread Waiter([&] { Result = Event.WaitFor(5000); });
  ASSERT_TRUE(Manual->WaitForWaiters(1));
  Manual->Advance(4999);
  ASSERT_TRUE(Manual->WaitForWaiters(1));
  Manual->Advance(1);
  Waiter.join();
  EXPECT_EQ(Result, wrTimeout);

  std::thread Second([&] { Result = Event.WaitFor(5000); });
  ASSERT_TRUE(Manual->WaitForWaiters(1));
  Event.SetEvent();
  Second.join();
  EXPECT_EQ(Result, wrSignaled);
  EXPECT_EQ(Event.WaitFor(0), wrTimeout);  // auto-reset: the waiter took the signal
}

TEST(Clock, AdvanceWakesManyWaitersWithDifferentDeadlines) {
  TManualClockScope Manual;
  constexpr int N = 6;
  std::atomic<int> Ended{0};
  std::vector<std::thread> Threads;
  for (int I = 1; I <= N; ++I)
    Threads.emplace_back([&, I] {
      Sleep(Cardinal(I * 100));
      ++Ended;
    });
  ASSERT_TRUE(Manual->WaitForWaiters(N));
  // The deadlines are 100 to 600 ms. At 350 the first three have passed, which leaves 6 - 3 = 3
  // waiters.
  Manual->Advance(350);
  // Woken threads leave the count in their own time, so this polls. The limit on tries turns a
  // wrong count into a failure, not a hang.
  for (int Tries = 0; Manual->Waiters() != N - 3 && Tries < 100000; ++Tries) std::this_thread::yield();
  EXPECT_EQ(Manual->Waiters(), N - 3);
  Manual->Advance(1000);
  for (auto& T : Threads) T.join();
  EXPECT_EQ(Ended, N);
}

}  // namespace
}  // namespace qw
