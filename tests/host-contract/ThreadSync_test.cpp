/*
 * Exercises the hand-over of work from worker threads to the main thread, against a small host
 * queue that this program exports. A worker passes a reference-counted result to
 * ClientAPI_Synchronize; the export queues it under QueueLock, and the work runs when the main
 * thread calls ClientAPI_CheckSynchronize. The fixture binds the exports before a test and unbinds
 * them afterwards. Alive, Withdrawn and PendingSynchronizeCount together show who still holds an
 * object and when it is freed.
 */
#include "host-contract/ThreadSync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "base/Threads.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/HostExports.h"
#include "host-contract/Startup.h"

// The host's synchronize service as this test program exports it: a queue that the main thread
// drains when it calls ClientAPI_CheckSynchronize.
namespace {
std::mutex QueueLock;
std::deque<qw::ComPtr<qw::IThreadSynchronize>> Queue;
int Withdrawn = 0;
}  // namespace

QW_HOST_EXPORT void ClientAPI_Synchronize(qw::IThreadSynchronize* ASync) {
  std::lock_guard Guard(QueueLock);
  // The queue entry holds its own reference, so the object outlives the caller's pointer while it
  // waits.
  Queue.emplace_back(ASync);
}
QW_HOST_EXPORT void ClientAPI_CheckSynchronize() {
  for (;;) {
    qw::ComPtr<qw::IThreadSynchronize> Next;
    {
      // The lock ends before the work runs: workers can go on queueing meanwhile, and work that
      // queues more does not deadlock on this non-recursive mutex.
      std::lock_guard Guard(QueueLock);
      if (Queue.empty()) return;
      Next = std::move(Queue.front());
      Queue.pop_front();
    }
    Next->Synchronize();
    // Called whatever Synchronize returned, so that failed work also leaves the pending list.
    Next->SynchronizeDone();
  }
}
QW_HOST_EXPORT void ClientAPI_RemoveSynchronize(qw::IThreadSynchronize* ASync) {
  std::lock_guard Guard(QueueLock);
  auto It = std::find(Queue.begin(), Queue.end(), ASync);
  if (It != Queue.end()) {
    Queue.erase(It);
    // Counts real removals only; an object that was already drained does not add to it.
    ++Withdrawn;
  }
}

namespace qw {

using namespace ClientProcs;
using namespace RT_ThreadSync;

namespace {

// Atomic because workers construct results while the main thread may be destroying others.
std::atomic<int> Alive{0};

/// A worker's result: records where its work ran.
class TResult : public TThreadSynchronize {
public:
  // ASink is borrowed and must outlive the work. It needs no lock, since Synchronize runs on the
  // draining thread alone.
  explicit TResult(int AValue, std::vector<int>* ASink, bool AFail = false) : Value(AValue), Sink(ASink), Fail(AFail) {
    ++Alive;
  }
  ~TResult() override { --Alive; }
  HRESULT Synchronize() override {
    RanOnThread = GetCurrentThreadId();
    if (Fail) return E_UNEXPECTED;
    Sink->push_back(Value);
    return S_OK;
  }
  int Value;
  std::vector<int>* Sink;
  bool Fail;
  Cardinal RanOnThread = 0;
};

class ThreadSync : public ::testing::Test {
protected:
  void SetUp() override {
    SetMainThread();
    Initialize_ClientProcs();
    BindClientApiProcedures(&GetHostProcAddress);
    Withdrawn = 0;
    Alive = 0;
  }
  void TearDown() override {
    // Finalizing comes before unbinding, because it withdraws pending objects through the bound
    // host procedure.
    Finalize_ClientProcs();
    BindClientApiProcedures(nullptr);
    std::lock_guard Guard(QueueLock);
    Queue.clear();
  }
};

TEST_F(ThreadSync, TwoWorkersHandOverAndTheMainThreadRunsTheWork) {
  std::vector<int> Ran;
  std::vector<Cardinal> Workers(2);
  auto Work = [&](int Index) {
    Workers[Index] = GetCurrentThreadId();
    ComPtr<IThreadSynchronize> Sync(new TResult(Index + 1, &Ran));
    EXPECT_EQ(static_cast<TThreadSynchronize*>(static_cast<TResult*>(Sync.Get()))->ThreadId(), GetCurrentThreadId());
    ClientAPI_Synchronize(Sync.Get());  // no waiting: the pending list keeps it alive
  };
  std::thread A(Work, 0), B(Work, 1);
  A.join();
  B.join();
  EXPECT_EQ(PendingSynchronizeCount(), 2);
  EXPECT_EQ(Alive, 2);
  EXPECT_TRUE(Ran.empty()) << "nothing runs before the main thread drains";

  ClientAPI_CheckSynchronize();
  // The two workers may queue in either order, so only the sorted result is predictable.
  std::sort(Ran.begin(), Ran.end());
  EXPECT_EQ(Ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(PendingSynchronizeCount(), 0);
  EXPECT_EQ(Alive, 0) << "freed once the host let go";
}

TEST_F(ThreadSync, TheMainThreadDrainsWhileWorkersStillHandOver) {
  std::vector<int> Ran;
  std::atomic<int> Handed{0};
  std::vector<Cardinal> RanOn;
  auto Work = [&](int First) {
    for (int I = 0; I < 50; ++I) {
      ClientAPI_Synchronize(ComPtr<IThreadSynchronize>(new TResult(First + I, &Ran)).Get());
      ++Handed;
    }
  };
  std::thread A(Work, 0), B(Work, 1000);
  // Two workers with 50 results each make 100. Reading the size is no race, because this same
  // thread does the appending.
  while (Ran.size() < 100) {
    ClientAPI_CheckSynchronize();
    std::this_thread::yield();
  }
  A.join();
  B.join();
  ClientAPI_CheckSynchronize();
  EXPECT_EQ(Ran.size(), 100u);
  EXPECT_EQ(PendingSynchronizeCount(), 0);
  EXPECT_EQ(Alive, 0);
}

TEST_F(ThreadSync, WorkRunsOnTheMainThread) {
  std::vector<int> Ran;
  TResult* Raw = nullptr;
  // Keeps the object alive after the host lets go, so that Raw can still be read below.
  ComPtr<IThreadSynchronize> Keep;
  std::thread([&] {
    Raw = new TResult(1, &Ran);
    Keep = ComPtr<IThreadSynchronize>(Raw);
    ClientAPI_Synchronize(Raw);
  }).join();
  ClientAPI_CheckSynchronize();
  EXPECT_EQ(Raw->RanOnThread, MainThreadID());
  // ThreadId names the worker that created the object, not the thread that ran it.
  EXPECT_NE(Raw->ThreadId(), MainThreadID());
  Cardinal Id = 0, Event = 0;
  EXPECT_EQ(Keep->GetThreadId(&Id), S_OK);
  EXPECT_EQ(Id, Raw->ThreadId());
  EXPECT_EQ(Keep->GetEvent(&Event), S_OK);
  EXPECT_NE(Event, 0u);
  EXPECT_EQ(Raw->Event().WaitFor(0), wrTimeout) << "created not signalled";
}

TEST_F(ThreadSync, PendingObjectsAreWithdrawnAtUnload) {
  std::vector<int> Ran;
  std::thread([&] {
    ClientAPI_Synchronize(ComPtr<IThreadSynchronize>(new TResult(1, &Ran)).Get());
    ClientAPI_Synchronize(ComPtr<IThreadSynchronize>(new TResult(2, &Ran)).Get());
  }).join();
  EXPECT_EQ(PendingSynchronizeCount(), 2);
  // TearDown finalizes again, so a second call with nothing pending has to be harmless.
  Finalize_ClientProcs();  // the host never ran them
  EXPECT_EQ(Withdrawn, 2);
  EXPECT_EQ(PendingSynchronizeCount(), 0);
  EXPECT_EQ(Alive, 0);
  ClientAPI_CheckSynchronize();
  EXPECT_TRUE(Ran.empty()) << "no Synchronize runs after the withdrawal";
}

TEST_F(ThreadSync, AFailingSynchronizeStillLeavesThePendingList) {
  std::vector<int> Ran;
  ClientAPI_Synchronize(ComPtr<IThreadSynchronize>(new TResult(1, &Ran, true)).Get());
  ClientAPI_CheckSynchronize();
  EXPECT_EQ(PendingSynchronizeCount(), 0);
  EXPECT_EQ(Alive, 0);
}

TEST_F(ThreadSync, WithoutTheHostServiceNothingIsQueuedOrKept) {
  BindClientApiProcedures(nullptr);
  std::vector<int> Ran;
  // The temporary holds the only reference here, so the object dies at the end of this statement.
  ClientAPI_Synchronize(ComPtr<IThreadSynchronize>(new TResult(1, &Ran)).Get());
  EXPECT_EQ(PendingSynchronizeCount(), 0);
  EXPECT_EQ(Alive, 0) << "freed when the worker dropped it";
  ClientAPI_CheckSynchronize();
  EXPECT_TRUE(Ran.empty());
}

}  // namespace
}  // namespace qw
