/*
 * Supplies the process's current clock and the tick, sleep and timed-wait routines that read it.
 * The current clock is one atomic pointer, aimed at the real clock or at an installed one. A
 * timeout in milliseconds becomes an absolute deadline first, and the clock's WaitUntil then
 * judges readiness and time together. On a manual clock a timed waiter registers itself and blocks
 * on its own condition; AdvanceNs moves the counter, then notifies the registered waiters, which
 * check the time again.
 */
#include "base/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "base/DateTime.h"

namespace qw {

namespace {

constexpr double NsPerDay = SecsPerDay * 1e9;

class TRealClock final : public TClock {
public:
  Int64 Nanoseconds() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  TDateTime Now() override {
    timespec Ts;
    clock_gettime(CLOCK_REALTIME, &Ts);
    tm Local;
    localtime_r(&Ts.tv_sec, &Local);
    // The offset shifts UTC seconds to local ones before the day is split off: at UTC+1 it adds
    // 3600.
    Int64 Seconds = Int64(Ts.tv_sec) + Local.tm_gmtoff;
    return UnixDateDelta + double(Seconds) / SecsPerDay + double(Ts.tv_nsec) / NsPerDay;
  }

  bool WaitUntil(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cond, Int64 DeadlineNs,
                 const std::function<bool()>& Ready) override {
    // A negative value passed on as a time point would count as already past and end the wait at
    // once.
    if (DeadlineNs < 0) {
      Cond.wait(Lock, Ready);
      return true;
    }
    // Nanoseconds counts from the epoch of this same steady_clock, so a deadline built from it
    // converts straight back.
    std::chrono::steady_clock::time_point Deadline{std::chrono::nanoseconds(DeadlineNs)};
    return Cond.wait_until(Lock, Deadline, Ready);
  }

  void Sleep(Cardinal Ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }
  bool IsReal() const override { return true; }
};

TRealClock RealClock;
std::atomic<TClock*> CurrentClock{&RealClock};

}  // namespace

// Nobody else can notify this private condition and the predicate is never true, so only the
// deadline ends the wait. On a manual clock, Sleep therefore parks until time is advanced.
void TClock::Sleep(Cardinal Ms) {
  std::mutex M;
  std::condition_variable Cond;
  std::unique_lock<std::mutex> Lock(M);
  WaitUntil(Lock, Cond, Nanoseconds() + Int64(Ms) * 1000000, [] { return false; });
}

// The reference carries no ownership, so an installed clock must outlive every thread still using
// it.
TClock& Clock() { return *CurrentClock.load(std::memory_order_acquire); }

void SetClock(TClock* AClock) { CurrentClock.store(AClock ? AClock : &RealClock, std::memory_order_release); }

// ---- Manual clock ----------------------------------------------------------------------------

// A thread parked in WaitUntil: the mutex it waits with and its condition.
struct TManualClock::TWaiter {
  std::mutex* M;
  std::condition_variable* Cond;
};

TManualClock::TManualClock(TDateTime Start) : FWallStart(Start) {}

TManualClock::~TManualClock() = default;

Int64 TManualClock::Nanoseconds() {
  std::lock_guard<std::mutex> G(FMutex);
  return FNs;
}

TDateTime TManualClock::Now() {
  std::lock_guard<std::mutex> G(FMutex);
  // Wall time follows the monotonic counter from the last base: start 36892.5 plus six hours (0.25
  // day) gives 36892.75.
  return FWallStart + double(FNs - FWallStartNs) / NsPerDay;
}

void TManualClock::SetNow(TDateTime Value) {
  std::lock_guard<std::mutex> G(FMutex);
  FWallStart = Value;
  FWallStartNs = FNs;
}

int TManualClock::Waiters() {
  std::lock_guard<std::mutex> G(FMutex);
  return int(FWaiters.size());
}

bool TManualClock::WaitForWaiters(int Count, Cardinal RealTimeoutMs) {
  std::unique_lock<std::mutex> G(FMutex);
  return FWaitersChanged.wait_for(G, std::chrono::milliseconds(RealTimeoutMs),
                                  [&] { return int(FWaiters.size()) >= Count; });
}

// Lock order: a waiter holds its own mutex and then takes FMutex; Advance holds FMutex and only
// ever try-locks a waiter's mutex, letting go of FMutex between rounds. A waiter stays registered
// until it returns, so its mutex and condition outlive every notification that can reach them.
bool TManualClock::WaitUntil(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cond, Int64 DeadlineNs,
                             const std::function<bool()>& Ready) {
  if (Ready()) return true;
  // A wait without deadline is not registered: advancing time could not end it, and Waiters does
  // not count it.
  if (DeadlineNs < 0) {
    Cond.wait(Lock, Ready);
    return true;
  }
  TWaiter Self{Lock.mutex(), &Cond};
  auto Unregister = [&] {
    std::lock_guard<std::mutex> G(FMutex);
    std::erase(FWaiters, &Self);
    FWaitersChanged.notify_all();
  };
  bool Registered = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> G(FMutex);
      // The time check and the registration share one hold of FMutex, so an advance either finds
      // this waiter in the list or is seen here as the new time.
      if (FNs >= DeadlineNs) break;
      if (!Registered) {
        FWaiters.push_back(&Self);
        Registered = true;
        FWaitersChanged.notify_all();
      }
    }
    // A wake proves nothing by itself: if Ready is still false, the loop compares the time again
    // and goes back to waiting.
    Cond.wait(Lock);
    if (Ready()) {
      Unregister();
      return true;
    }
  }
  if (Registered) Unregister();
  return Ready();
}

void TManualClock::Advance(Cardinal Ms) { AdvanceNs(Int64(Ms) * 1000000); }

// The calling thread must not hold a mutex that a registered waiter waits with, or the try-lock
// below could not succeed.
void TManualClock::AdvanceNs(Int64 Ns) {
  std::unique_lock<std::mutex> G(FMutex);
  FNs += Ns;
  std::vector<TWaiter*> Pending = FWaiters;
  while (!Pending.empty()) {
    // Getting the mutex shows that the waiter is not between its time check and its wait, where a
    // notification would be lost.
    std::erase_if(Pending, [](TWaiter* W) {
      if (!W->M->try_lock()) return false;
      W->Cond->notify_all();
      W->M->unlock();
      return true;
    });
    if (Pending.empty()) break;
    // A waiter between its time check and its wait holds its mutex; let it reach the wait.
    G.unlock();
    std::this_thread::yield();
    G.lock();
    // A waiter may have returned while FMutex was free, and its record lived on its stack. Only
    // pointers are compared here, so a dead record is dropped before it is read.
    std::erase_if(Pending,
                  [&](TWaiter* W) { return std::find(FWaiters.begin(), FWaiters.end(), W) == FWaiters.end(); });
  }
}

// The previous clock is read before the new one is installed. Nested scopes must end in reverse
// order to restore the right one.
TManualClockScope::TManualClockScope(TDateTime Start) : FClock(Start), FPrevious(&Clock()) { SetClock(&FClock); }

TManualClockScope::~TManualClockScope() { SetClock(FPrevious); }

// ---- Free routines ---------------------------------------------------------------------------

Int64 DeadlineAfter(Cardinal TimeoutMs) {
  if (TimeoutMs == INFINITE) return -1;
  // Widening comes before multiplying: 5000 ms is 5,000,000,000 ns, too large for 32 bits.
  return Clock().Nanoseconds() + Int64(TimeoutMs) * 1000000;
}

bool WaitWithTimeout(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cond, Cardinal TimeoutMs,
                     const std::function<bool()>& Ready) {
  return Clock().WaitUntil(Lock, Cond, DeadlineAfter(TimeoutMs), Ready);
}

UInt64 GetTickCount64() { return UInt64(Clock().Nanoseconds() / 1000000); }

// Keeps the low 32 bits, so an unsigned difference of two readings stays right across one wrap.
DWORD GetTickCount() { return DWORD(GetTickCount64()); }

bool QueryPerformanceCounter(Int64& Count) {
  Count = Clock().Nanoseconds();
  return true;
}

bool QueryPerformanceFrequency(Int64& Frequency) {
  Frequency = 1000000000;
  return true;
}

void Sleep(Cardinal Ms) {
  if (Ms == 0) {
    std::this_thread::yield();
    return;
  }
  Clock().Sleep(Ms);
}

TDateTime ClockNow() { return Clock().Now(); }

}  // namespace qw
