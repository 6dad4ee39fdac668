#include "base/Threads.h"

#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "base/Clock.h"
#include "base/Exceptions.h"
#include "base/Format.h"

namespace qw {

QW_CLASS_IMPL(TThread, "Classes")

namespace {

std::atomic<Cardinal> MainTid{Cardinal(gettid())};

// One synchronize request. A Synchronize caller waits for Done; a Queue caller does not.
struct TSyncItem {
  TThreadMethod Method;
  bool Waits = false;
  bool Done = false;
  std::exception_ptr Error;
};

// The synchronize queue. The same lock and condition also carry thread ends, so the main
// thread's WaitFor can wait for "the thread ended or work arrived" in one wait.
struct TSyncQueue {
  std::mutex Mutex;
  std::condition_variable Cond;
  std::deque<std::shared_ptr<TSyncItem>> Items;
  std::function<void()> Wake;
};

TSyncQueue& SyncQueue() {
  static TSyncQueue Queue;
  return Queue;
}

void Enqueue(const std::shared_ptr<TSyncItem>& Item) {
  TSyncQueue& Q = SyncQueue();
  std::function<void()> Wake;
  {
    std::lock_guard<std::mutex> G(Q.Mutex);
    Q.Items.push_back(Item);
    Wake = Q.Wake;
    Q.Cond.notify_all();
  }
  if (Wake) Wake();
}

}  // namespace

Cardinal GetCurrentThreadId() { return Cardinal(gettid()); }
Cardinal MainThreadID() { return MainTid.load(); }
bool IsMainThread() { return GetCurrentThreadId() == MainThreadID(); }
void SetMainThread() { MainTid.store(GetCurrentThreadId()); }

void SetWakeMainThread(std::function<void()> Wake) {
  TSyncQueue& Q = SyncQueue();
  std::lock_guard<std::mutex> G(Q.Mutex);
  Q.Wake = std::move(Wake);
}

bool CheckSynchronize(Cardinal Timeout) {
  if (!IsMainThread())
    throw EThread(Format("CheckSynchronize called from thread $%x, which is NOT the main thread",
                         {Integer(GetCurrentThreadId())}));
  TSyncQueue& Q = SyncQueue();
  std::deque<std::shared_ptr<TSyncItem>> Work;
  {
    std::unique_lock<std::mutex> Lock(Q.Mutex);
    if (Q.Items.empty() && Timeout > 0) WaitWithTimeout(Lock, Q.Cond, Timeout, [&] { return !Q.Items.empty(); });
    Work.swap(Q.Items);
  }
  if (Work.empty()) return false;
  while (!Work.empty()) {
    std::shared_ptr<TSyncItem> Item = Work.front();
    Work.pop_front();
    try {
      Item->Method();
    } catch (...) {
      if (!Item->Waits) {
        // A queued method has no caller to take its exception: it surfaces here, and what was
        // queued after it stays queued for the next drain.
        std::lock_guard<std::mutex> G(Q.Mutex);
        Q.Items.insert(Q.Items.begin(), Work.begin(), Work.end());
        throw;
      }
      Item->Error = std::current_exception();
    }
    if (Item->Waits) {
      std::lock_guard<std::mutex> G(Q.Mutex);
      Item->Done = true;
      Q.Cond.notify_all();
    }
  }
  return true;
}

// ---- TThread ---------------------------------------------------------------------------------

TThread::TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended), FSuspendCount(CreateSuspended ? 1 : 0) {}

void TThread::BeforeDestruction() {
  if (FStarted && !Finished() && FThread.get_id() != std::this_thread::get_id()) {
    Terminate();
    WaitFor();
  }
}

TThread::~TThread() {
  BeforeDestruction();  // a plain delete: too late for the derived part, but never leave it running
  if (FThread.joinable()) {
    if (FThread.get_id() == std::this_thread::get_id()) FThread.detach();  // freeing itself at its end
    else FThread.join();
  }
}

void TThread::AfterConstruction() {
  if (!FCreateSuspended) Start();
}

void TThread::Start() {
  if (FStarted) return;
  FStarted = true;
  FSuspendCount = 0;
  // The new thread waits for this lock, so FThread is set before it can end (and maybe free
  // itself).
  std::lock_guard<std::mutex> G(SyncQueue().Mutex);
  FThread = std::thread([this] { Run(); });
}

void TThread::Resume() {
  if (FStarted) return;
  if (FSuspendCount > 0) --FSuspendCount;
  if (FSuspendCount == 0) Start();
}

void TThread::Suspend() {
  if (FStarted) throw EThread("A thread that has started cannot be suspended");
  ++FSuspendCount;
}

void TThread::SetSuspended(bool Value) {
  if (Value == Suspended()) return;
  if (Value) Suspend();
  else Resume();
}

void TThread::Terminate() { FTerminated.store(true); }

bool TThread::Finished() const {
  std::lock_guard<std::mutex> G(SyncQueue().Mutex);
  return FFinished;
}

void TThread::Run() {
  { std::lock_guard<std::mutex> G(SyncQueue().Mutex); }
  FThreadID.store(GetCurrentThreadId());
  ApplyPriority();
  try {
    Execute();
  } catch (...) {
    FFatalException = std::current_exception();
  }
  try {
    DoTerminate();
  } catch (...) {
    if (!FFatalException) FFatalException = std::current_exception();
  }
  const bool FreeItself = FFreeOnTerminate;
  {
    TSyncQueue& Q = SyncQueue();
    std::lock_guard<std::mutex> G(Q.Mutex);
    FFinished = true;
    Q.Cond.notify_all();
  }
  if (FreeItself) delete this;
}

void TThread::DoTerminate() {
  if (OnTerminate) Synchronize([this] { OnTerminate(this); });
}

Integer TThread::WaitFor() {
  if (!FStarted) throw EThread("Cannot wait for a thread that was never started");
  if (FThread.get_id() == std::this_thread::get_id()) throw EThread("A thread cannot wait for itself");
  TSyncQueue& Q = SyncQueue();
  if (IsMainThread()) {
    for (;;) {
      {
        std::unique_lock<std::mutex> Lock(Q.Mutex);
        Q.Cond.wait(Lock, [&] { return FFinished || !Q.Items.empty(); });
        if (FFinished) break;
      }
      CheckSynchronize();
    }
  } else {
    std::unique_lock<std::mutex> Lock(Q.Mutex);
    Q.Cond.wait(Lock, [&] { return FFinished; });
  }
  if (FThread.joinable()) FThread.join();
  return ReturnValue;
}

namespace {

// Runs Method on the main thread: at once when called there, else through the queue, waiting
// for it (and taking over its exception) when Waits.
void RunOnMainThread(const TThreadMethod& Method, bool Waits) {
  if (IsMainThread()) {
    Method();
    return;
  }
  auto Item = std::make_shared<TSyncItem>();
  Item->Method = Method;
  Item->Waits = Waits;
  Enqueue(Item);
  if (!Waits) return;
  TSyncQueue& Q = SyncQueue();
  {
    std::unique_lock<std::mutex> Lock(Q.Mutex);
    Q.Cond.wait(Lock, [&] { return Item->Done; });
  }
  if (Item->Error) std::rethrow_exception(Item->Error);
}

}  // namespace

void TThread::Synchronize(TThread*, const TThreadMethod& Method) { RunOnMainThread(Method, true); }

void TThread::Queue(TThread*, const TThreadMethod& Method) { RunOnMainThread(Method, false); }

void TThread::SetPriority(TThreadPriority Value) {
  FPriority.store(Value);
  if (FThreadID.load() != 0 && !Finished()) ApplyPriority();
}

void TThread::ApplyPriority() {
  // Only lowering needs no privilege; the higher priorities stay a hint. The new thread and a
  // caller of SetPriority may both apply it: under the lock, the later one applies the newest value.
  static constexpr int Nice[] = {19, 10, 5, 0, 0, 0, 0};
  static std::mutex Lock;
  std::lock_guard<std::mutex> G(Lock);
  if (Cardinal Tid = FThreadID.load()) setpriority(PRIO_PROCESS, id_t(Tid), Nice[FPriority.load()]);
}

}  // namespace qw
