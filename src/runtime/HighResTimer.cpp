/*
 * Delays a caller by a number of microseconds with the help of a ticking worker thread. SetEnabled
 * creates and ends that thread; at each tick it stores the counter and signals an event, and Delay
 * uses the stored count to choose between waiting for another tick and spinning. Settings are
 * remembered in the component and passed on to a running thread, which one mutex and a change flag
 * tell to start its period again.
 */
#include "runtime/HighResTimer.h"

#include <cmath>
#include <thread>

#include "base/Clock.h"
#include "base/Published.h"

namespace qw {

QW_CLASS_IMPL(TMMTimerThread, "Rt_HighResTimer")
QW_PUBLISHED(
    THighResTimer, "Rt_HighResTimer", Property("Accuracy", &THighResTimer::Accuracy, &THighResTimer::SetAccuracy),
    Property("CountSpeed", &THighResTimer::CountSpeed, &THighResTimer::SetCountSpeed),
    Property("Enabled", &THighResTimer::Enabled, &THighResTimer::SetEnabled).Default(false),
    Property("MinAccuracy", &THighResTimer::MinAccuracy, &THighResTimer::SetMinAccuracy),
    Property("MinResolution", &THighResTimer::MinResolution, &THighResTimer::SetMinResolution),
    Property("Resolution", &THighResTimer::Resolution, &THighResTimer::SetResolution),
    Property("ThreadClass", &THighResTimer::ThreadClass, &THighResTimer::SetThreadClass).Default(tcNormal),
    Property("ThreadPriority", &THighResTimer::ThreadPriority, &THighResTimer::SetThreadPriority).Default(tpNormal),
    Property("UseTSC", &THighResTimer::UseTSC, &THighResTimer::SetUseTSC))

// ---- TMMTimerThread ---------------------------------------------------------------------------

TMMTimerThread::TMMTimerThread(TCounterFunc Counter, void* CounterData)
    : TThread(true), FCounter(Counter), FCounterData(CounterData) {}

TMMTimerThread::~TMMTimerThread() = default;

void TMMTimerThread::SetAccuracy(Integer Value) {
  std::lock_guard<std::mutex> G(FMutex);
  FAccuracy = Value;
  FChanged = true;
  FWake.notify_all();
}

void TMMTimerThread::SetPeriod(Integer Value) {
  std::lock_guard<std::mutex> G(FMutex);
  // With a period of 0 the next tick would be due at once and the thread would never rest.
  FPeriod = Value > 0 ? Value : 1;
  FChanged = true;
  FWake.notify_all();
}

Integer TMMTimerThread::Period() {
  std::lock_guard<std::mutex> G(FMutex);
  return FPeriod;
}

Int64 TMMTimerThread::LastCount() {
  FLastCountLock.BeginRead();
  const Int64 C = FLastCount;
  FLastCountLock.EndRead();
  return C;
}

bool TMMTimerThread::WaitForTick() { return FTickEvent.WaitFor(Cardinal(2 * Period())) == wrSignaled; }

void TMMTimerThread::Stop() {
  Terminate();
  // Taking the mutex after Terminate keeps the wake-up from falling between the thread's test of
  // the flag and its wait, where it would be lost.
  std::lock_guard<std::mutex> G(FMutex);
  FWake.notify_all();
}

void TMMTimerThread::Execute() {
  std::unique_lock<std::mutex> Lock(FMutex);
  // The periodic tick: armed with the period, and armed again whenever it changes.
  auto Arm = [this] {
    FChanged = false;
    // Widened before multiplying: 3000 ms is 3,000,000,000 ns, too much for a signed 32-bit
    // integer.
    return Clock().Nanoseconds() + Int64(FPeriod) * 1000000;
  };
  Int64 Next = Arm();
  while (!Terminated()) {
    Clock().WaitUntil(Lock, FWake, Next, [this] { return Terminated() || FChanged; });
    if (Terminated()) break;
    if (FChanged) {
      // A changed setting starts a full period from now; no count is recorded for the one cut
      // short.
      Next = Arm();
      continue;
    }
    const Int64 Count = FCounter(FCounterData);
    // Stored before the event is set, so that a Delay woken by it reads this tick's count.
    FLastCountLock.BeginWrite();
    FLastCount = Count;
    FLastCountLock.EndWrite();
    FTickEvent.SetEvent();
    // Ticks that passed while the thread was held up are one tick, as with the system's timers.
    // The next tick never lies more than a period after the count just recorded, which is what
    // a delay waiting for it relies on.
    Next += Int64(FPeriod) * 1000000;
    // With a 1 ms period, a tick due at 5,000,000 ns but run at 7,300,000 first moves Next to
    // 6,000,000 and then to 8,300,000. The comparison needs the counter to share the clock's
    // nanosecond scale and origin.
    if (Next <= Count) Next = Count + Int64(FPeriod) * 1000000;
  }
}

// ---- THighResTimer ----------------------------------------------------------------------------

THighResTimer::THighResTimer(TComponent* AOwner) : TComponent(AOwner) {
  // Has to precede Calibrate, which derives FResolutionCounts from it.
  FResolution = FMinAccuracy;
  Calibrate(100);
}

THighResTimer::~THighResTimer() { SetEnabled(false); }

Int64 THighResTimer::ReadCounter(void*) {
  Int64 Count;
  QueryPerformanceCounter(Count);
  return Count;
}

Int64 THighResTimer::CountsFor(Double Microseconds) const { return Int64(std::llround(Microseconds * FCountSpeed)); }

void THighResTimer::Calibrate(Cardinal) {
  Int64 Frequency;
  QueryPerformanceFrequency(Frequency);
  // At 10,000,000 counts a second this is 10 per microsecond. CountsFor multiplies by it, so it
  // must be set first.
  FCountSpeed = double(Frequency) / 1000000;
  // With the time-stamp counter its speed would be measured against this counter here; the
  // process and thread priorities are never raised for that.
  FResolutionCounts = CountsFor(double(FResolution) * 1000);
}

void THighResTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  // At design time only the property changes; without a thread, Delay returns at once.
  if (ComponentState().Contains(csDesigning)) return;
  if (Value) {
    FThread = std::make_unique<TMMTimerThread>(&ReadCounter, this);
    FThread->SetAccuracy(FAccuracy);
    FThread->SetPeriod(FResolution);
    FThread->SetPriority(FThreadPriority);
    FThread->Start();
  } else if (FThread) {
    FThread->Stop();
    // Execute uses the thread object's mutex, event and fields, so the object may go only after
    // Execute has returned.
    FThread->WaitFor();
    FThread.reset();
  }
}

void THighResTimer::SetAccuracy(Integer Value) {
  FAccuracy = Value;
  if (FThread) FThread->SetAccuracy(Value);
}

void THighResTimer::SetResolution(Integer Value) {
  FResolution = Value;
  // Delay decides by this value when to spin, so it must change together with the tick period.
  FResolutionCounts = CountsFor(double(FResolution) * 1000);
  if (FThread) FThread->SetPeriod(Value);
}

void THighResTimer::SetThreadPriority(TThreadPriority Value) {
  FThreadPriority = Value;
  if (FThread) FThread->SetPriority(Value);
}

void THighResTimer::SetUseTSC(bool Value) {
  if (Value == FUseTSC) return;
  if (FTSCAvailable && !FEnabled) FUseTSC = Value;
  Calibrate(100);
}

void THighResTimer::Delay(Cardinal Microseconds) {
  const Int64 Start = ReadCounter(this);
  if (!FThread) return;
  const Int64 Target = Start + CountsFor(Microseconds);
  bool Sleeping = true;
  // At 1000 counts per microsecond and a 1 ms period, Delay(2500) started at 0 has its target at
  // 2,500,000. The tick at 1,000,000 is not past 1,500,000, so it waits again; the tick at
  // 2,000,000 is, so it spins the rest.
  while (ReadCounter(this) < Target) {
    if (!Sleeping) {
      std::this_thread::yield();
    } else if (Target - FResolutionCounts < FThread->LastCount()) {
      Sleeping = false;  // less than one period left: spin from here on
    } else {
      // The result can be ignored: after a timeout or an early signal the loop simply tests the
      // counter again.
      FThread->WaitForTick();
    }
  }
}

}  // namespace qw
