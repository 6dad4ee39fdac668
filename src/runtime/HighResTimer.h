// A timer component that waits a given number of microseconds more precisely than a sleep: a
// worker thread ticks at a fixed period and records the counter at every tick; Delay sleeps from
// tick to tick while more than one period remains and spins on the counter through the last one.
// The counter is the process clock's (base/Clock.h), so a manual clock drives it in tests.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "base/Component.h"
#include "base/SyncObjs.h"
#include "base/Threads.h"

namespace qw {

QW_ENUM(TThreadClass, tcIdle, tcNormal, tcHigh, tcRealTime)

/// The counter function and its data: counts of CountSpeed per microsecond.
using TCounterFunc = Int64 (*)(void* Data);

/// The thread that ticks every Period milliseconds and records the counter at each tick.
class TMMTimerThread : public TThread {
  QW_CLASS(TMMTimerThread, TThread)
public:
  TMMTimerThread(TCounterFunc Counter, void* CounterData);
  ~TMMTimerThread() override;

  void SetAccuracy(Integer Value);
  void SetPeriod(Integer Value);
  Integer Period();
  /// The counter at the latest tick (0 before the first).
  Int64 LastCount();
  /// Waits for the next tick, at most two periods.
  bool WaitForTick();
  /// Asks the thread to end and wakes it at once.
  void Stop();

protected:
  void Execute() override;

private:
  TCounterFunc FCounter;
  void* FCounterData;
  std::mutex FMutex;  // guards the fields below and the tick wait
  std::condition_variable FWake;
  Integer FAccuracy = 0;
  Integer FPeriod = 1;
  bool FChanged = false;
  TEvent FTickEvent{false, false};
  TMultiReadExclusiveWriteSynchronizer FLastCountLock;
  Int64 FLastCount = 0;
};

class THighResTimer : public TComponent {
  QW_CLASS(THighResTimer, TComponent)
public:
  explicit THighResTimer(TComponent* AOwner);
  ~THighResTimer() override;

  /// Returns when the counter has advanced by Microseconds, never earlier; at once when the timer
  /// is not enabled.
  void Delay(Cardinal Microseconds);

  Integer Accuracy() const { return FAccuracy; }
  void SetAccuracy(Integer Value);
  /// Counter counts per microsecond.
  Double CountSpeed() const { return FCountSpeed; }
  void SetCountSpeed(Double) {}
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  Integer MinAccuracy() const { return FMinAccuracy; }
  void SetMinAccuracy(Integer) {}
  Integer MinResolution() const { return FMinResolution; }
  void SetMinResolution(Integer) {}
  /// The tick period in milliseconds.
  Integer Resolution() const { return FResolution; }
  void SetResolution(Integer Value);
  TThreadClass ThreadClass() const { return FThreadClass; }
  /// Kept for the published interface: the process's scheduling is never changed.
  void SetThreadClass(TThreadClass Value) { FThreadClass = Value; }
  TThreadPriority ThreadPriority() const { return FThreadPriority; }
  void SetThreadPriority(TThreadPriority Value);
  bool UseTSC() const { return FUseTSC; }
  /// The processor's time-stamp counter is not used here, so the flag stays false.
  void SetUseTSC(bool Value);
  bool TSCAvailable() const { return FTSCAvailable; }
  /// One resolution period in counter counts.
  Int64 ResolutionCounts() const { return FResolutionCounts; }
  /// The running tick thread, or nil.
  TMMTimerThread* TimerThread() const { return FThread.get(); }

private:
  void Calibrate(Cardinal Milliseconds);
  Int64 CountsFor(Double Microseconds) const;
  static Int64 ReadCounter(void* Data);

  Integer FAccuracy = 0;
  Double FCountSpeed = 0;
  bool FEnabled = false;
  Integer FMinAccuracy = 1;
  Integer FMinResolution = 1;
  Integer FResolution = 1;
  TThreadClass FThreadClass = tcNormal;
  TThreadPriority FThreadPriority = tpNormal;
  bool FUseTSC = false;
  bool FTSCAvailable = false;
  Int64 FResolutionCounts = 0;
  std::unique_ptr<TMMTimerThread> FThread;
};

}  // namespace qw
