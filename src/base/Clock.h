// The one clock of the process: tick counts, the high-resolution counter, wall time, Sleep and
// every timed wait read it. The real clock runs by default; tests install a manual clock and
// advance it, so no test sleeps.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "base/Types.h"

namespace qw {

/// "Wait without limit" for every timed wait.
inline constexpr Cardinal INFINITE = 0xFFFFFFFF;

/// Where time comes from. Timed waits go through the clock so that a manual clock can end them.
class TClock {
public:
  virtual ~TClock() = default;
  /// Monotonic nanoseconds from an arbitrary start.
  virtual Int64 Nanoseconds() = 0;
  /// Local wall-clock time.
  virtual TDateTime Now() = 0;
  /// Waits on Cond (Lock held) until Ready() answers true or the monotonic deadline passes
  /// (DeadlineNs < 0: no deadline). Answers the last Ready().
  virtual bool WaitUntil(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cond, Int64 DeadlineNs,
                         const std::function<bool()>& Ready) = 0;
  /// Blocks the calling thread for Ms milliseconds of this clock's time.
  virtual void Sleep(Cardinal Ms);
  /// True when this clock is the system's, so waits may use the system's own time-outs.
  virtual bool IsReal() const { return false; }
};

/// The clock every time-dependent routine reads.
TClock& Clock();
/// Installs a clock (nullptr: the real one again). The caller keeps ownership.
void SetClock(TClock* AClock);

/// A clock that moves only when told to; for tests. Waits on it end when Advance passes their
/// deadline, never by themselves.
class TManualClock : public TClock {
public:
  /// Starts at the given wall time (default 2001-01-01 12:00) and tick 0.
  explicit TManualClock(TDateTime Start = 36892.5);
  ~TManualClock() override;

  Int64 Nanoseconds() override;
  TDateTime Now() override;
  bool WaitUntil(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cond, Int64 DeadlineNs,
                 const std::function<bool()>& Ready) override;

  /// Moves time forward and wakes every wait whose deadline has come.
  void Advance(Cardinal Ms);
  void AdvanceNs(Int64 Ns);
  /// Sets the wall time without moving the monotonic counter.
  void SetNow(TDateTime Value);
  /// Number of threads now blocked in a timed wait on this clock.
  int Waiters();
  /// Blocks (in real time, at most RealTimeoutMs) until at least Count threads wait on this
  /// clock, so a test advances only after a worker is parked. Answers whether they did.
  bool WaitForWaiters(int Count, Cardinal RealTimeoutMs = 10000);

private:
  struct TWaiter;
  std::mutex FMutex;
  std::condition_variable FWaitersChanged;
  Int64 FNs = 0;
  TDateTime FWallStart;
  Int64 FWallStartNs = 0;
  std::vector<TWaiter*> FWaiters;
};

/// Installs a manual clock for its lifetime and restores the previous clock after.
class TManualClockScope {
public:
  explicit TManualClockScope(TDateTime Start = 36892.5);
  ~TManualClockScope();
  TManualClockScope(const TManualClockScope&) = delete;
  TManualClockScope& operator=(const TManualClockScope&) = delete;
  TManualClock& operator*() { return FClock; }
  TManualClock* operator->() { return &FClock; }

private:
  TManualClock FClock;
  TClock* FPrevious;
};

/// Deadline on the current clock for a timeout in milliseconds (-1 for INFINITE).
Int64 DeadlineAfter(Cardinal TimeoutMs);
/// Waits on Cond with the current clock for at most TimeoutMs (INFINITE: no limit).
bool WaitWithTimeout(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cond, Cardinal TimeoutMs,
                     const std::function<bool()>& Ready);

/// Milliseconds since an arbitrary start; wraps after 49.7 days like the original.
DWORD GetTickCount();
UInt64 GetTickCount64();
/// The high-resolution counter and its counts per second.
bool QueryPerformanceCounter(Int64& Count);
bool QueryPerformanceFrequency(Int64& Frequency);
/// Sleeps on the current clock; Sleep(0) only yields.
void Sleep(Cardinal Ms);
/// Local wall time from the current clock.
TDateTime ClockNow();

}  // namespace qw
