// TThread and the synchronize queue through which worker threads hand work to the main thread.
// `threadvar` is plain `thread_local`.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "base/Events.h"

namespace qw {

using TThreadMethod = std::function<void()>;

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };
QW_ENUM_INFO(TThreadPriority, tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical)

/// The system's id of the calling thread.
Cardinal GetCurrentThreadId();
/// The id of the main thread: the one that runs the message loop and drains the queue.
Cardinal MainThreadID();
bool IsMainThread();
/// Makes the calling thread the main thread (for a host whose loop runs elsewhere).
void SetMainThread();

/// Runs what worker threads queued for the main thread, in order; answers whether anything ran.
/// Waits up to Timeout milliseconds of the process clock for work when the queue is empty.
/// Raises EThread when called from another thread.
bool CheckSynchronize(Cardinal Timeout = 0);
/// Called (on the queuing thread) whenever work is queued, so the main loop can wake and drain.
void SetWakeMainThread(std::function<void()> Wake);

/// A thread of execution. Derive, override Execute and create it with NewThread<T>(...), which
/// starts it unless it was created suspended. Free it with Free(): BeforeDestruction ends a
/// running thread (Terminate, WaitFor) while the derived part that Execute uses still lives; a
/// plain delete must come after WaitFor.
class TThread : public TObject {
  QW_CLASS(TThread, TObject)
public:
  explicit TThread(bool CreateSuspended);
  ~TThread() override;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  /// Starts the thread unless it was created suspended.
  void AfterConstruction() override;
  /// Terminates a running thread and waits for it.
  void BeforeDestruction() override;
  /// Starts a suspended thread, however often it was suspended; a running one is left alone.
  void Start();
  /// Undoes one Suspend (or the suspension it was created with); the thread starts when none is
  /// left. A started thread is left alone.
  void Resume();
  /// Holds back a thread that has not started yet: one Resume more is needed to start it. A
  /// started thread cannot be stopped from outside (EThread): it stops where its Execute looks
  /// at Terminated.
  void Suspend();
  /// Asks Execute to stop; Execute looks at Terminated().
  void Terminate();
  /// Waits until the thread has ended and answers ReturnValue. On the main thread it keeps
  /// draining the synchronize queue meanwhile, so a thread waiting in Synchronize can finish.
  Integer WaitFor();

  /// Runs Method on the main thread and waits for it; from the main thread it runs at once.
  /// An exception raised by Method is raised again in the calling thread.
  static void Synchronize(TThread* Thread, const TThreadMethod& Method);
  /// Queues Method for the main thread without waiting; from the main thread it runs at once.
  static void Queue(TThread* Thread, const TThreadMethod& Method);

  bool Terminated() const { return FTerminated.load(); }
  bool Suspended() const { return !FStarted; }
  /// Suspend or Resume, when Value differs from Suspended.
  void SetSuspended(bool Value);
  bool Finished() const;
  Cardinal ThreadID() const { return FThreadID; }
  /// The exception that ended Execute, if any.
  std::exception_ptr FatalException() const { return FFatalException; }
  bool GetFreeOnTerminate() const { return FFreeOnTerminate; }
  /// The thread deletes itself after Execute and OnTerminate.
  void SetFreeOnTerminate(bool Value) { FFreeOnTerminate = Value; }
  TThreadPriority GetPriority() const { return FPriority.load(); }
  /// A hint: lower priorities lower the thread's scheduling priority, higher ones change nothing.
  void SetPriority(TThreadPriority Value);

  /// Runs on the main thread after Execute has ended.
  TNotifyEvent OnTerminate;

protected:
  virtual void Execute() = 0;
  /// Calls OnTerminate through Synchronize.
  virtual void DoTerminate();
  void Synchronize(const TThreadMethod& Method) { Synchronize(this, Method); }
  void Queue(const TThreadMethod& Method) { Queue(this, Method); }

  Integer ReturnValue = 0;

private:
  void Run();
  void ApplyPriority();

  std::thread FThread;
  std::atomic<bool> FTerminated{false};
  bool FCreateSuspended;
  bool FStarted = false;
  Integer FSuspendCount;   // the Resume calls a thread not started yet waits for
  bool FFinished = false;  // guarded by the synchronize lock
  bool FFreeOnTerminate = false;
  std::atomic<TThreadPriority> FPriority{tpNormal};
  std::atomic<Cardinal> FThreadID{0};
  std::exception_ptr FFatalException;
};

/// Creates a thread object and starts it unless it was created suspended.
template <class T, class... A>
T* NewThread(A&&... Args) {
  T* Thread = new T(std::forward<A>(Args)...);
  Thread->AfterConstruction();
  return Thread;
}

}  // namespace qw
