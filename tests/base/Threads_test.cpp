#include "base/Threads.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/Exceptions.h"
#include "base/SyncObjs.h"

namespace qw {
namespace {

// A worker that runs a function given at construction.
class TFnThread : public TThread {
public:
  TFnThread(bool Suspended, std::function<void(TFnThread&)> Body) : TThread(Suspended), FBody(std::move(Body)) {}
  using TThread::Queue;
  using TThread::Synchronize;
  void SetReturn(Integer Value) { ReturnValue = Value; }

protected:
  void Execute() override { FBody(*this); }

private:
  std::function<void(TFnThread&)> FBody;
};

// Drains the main thread's queue until Done() or about ten seconds of real time pass.
template <class F>
void DrainUntil(F Done) {
  for (int I = 0; I < 100000 && !Done(); ++I) CheckSynchronize(1);
}

TEST(Threads, SynchronizeRunsOnTheMainThreadInOrderWhenItDrains) {
  std::vector<std::string> Log;
  std::vector<Cardinal> RanOn;
  TSimpleEvent Queued;
  auto Record = [&](std::string Tag) {
    return [&, Tag] {
      Log.push_back(Tag);
      RanOn.push_back(GetCurrentThreadId());
    };
  };
  std::atomic<bool> WorkerDone{false};
  std::unique_ptr<TFnThread> Worker(NewThread<TFnThread>(false, [&](TFnThread& Self) {
    Self.Queue(Record("queued-1"));
    Queued.SetEvent();
    Self.Synchronize(Record("sync-2"));
    Self.Queue(Record("queued-3"));
    Self.Synchronize(Record("sync-4"));
    WorkerDone = true;
  }));
  ASSERT_EQ(Queued.WaitFor(10000), wrSignaled);
  EXPECT_TRUE(Log.empty());  // nothing runs until the main thread drains
  DrainUntil([&] { return WorkerDone.load(); });
  Worker->WaitFor();
  EXPECT_EQ(Log, (std::vector<std::string>{"queued-1", "sync-2", "queued-3", "sync-4"}));
  for (Cardinal Id : RanOn) EXPECT_EQ(Id, MainThreadID());
  EXPECT_NE(Worker->ThreadID(), MainThreadID());
}

TEST(Threads, SynchronizeFromTheMainThreadRunsAtOnce) {
  bool Ran = false;
  TThread::Synchronize(nullptr, [&] { Ran = true; });
  EXPECT_TRUE(Ran);
  EXPECT_FALSE(CheckSynchronize());
}

TEST(Threads, ExceptionInSynchronizedMethodIsRaisedInTheWorker) {
  AnsiString Caught;
  std::unique_ptr<TFnThread> Worker(NewThread<TFnThread>(false, [&](TFnThread& Self) {
    try {
      Self.Synchronize([] { throw EConvertError("bad value"); });
    } catch (const EConvertError& E) {
      Caught = E.Message;
    }
  }));
  Worker->WaitFor();  // on the main thread WaitFor drains, so the Synchronize completes
  EXPECT_EQ(Caught, "bad value");
}

TEST(Threads, EndOfThreadReportsResultExceptionAndOnTerminateOnMainThread) {
  Cardinal TerminateRanOn = 0;
  TObject* Sender = nullptr;
  std::unique_ptr<TFnThread> Worker(NewThread<TFnThread>(true, [](TFnThread& Self) {
    Self.SetReturn(42);
    throw EInOutError("disk gone");
  }));
  EXPECT_TRUE(Worker->Suspended());
  Worker->OnTerminate = [&](TObject* S) {
    TerminateRanOn = GetCurrentThreadId();
    Sender = S;
  };
  Worker->Start();
  EXPECT_EQ(Worker->WaitFor(), 42);
  EXPECT_TRUE(Worker->Finished());
  EXPECT_EQ(TerminateRanOn, MainThreadID());
  EXPECT_EQ(Sender, Worker.get());
  ASSERT_TRUE(Worker->FatalException());
  EXPECT_THROW(std::rethrow_exception(Worker->FatalException()), EInOutError);
}

TEST(Threads, TerminateIsSeenByExecuteAndFreeOnTerminateDeletesTheObject) {
  static std::atomic<int> Destroyed;
  Destroyed = 0;
  struct TCounted : TFnThread {
    using TFnThread::TFnThread;
    ~TCounted() override { ++Destroyed; }
  };
  TSimpleEvent Running;
  std::atomic<bool> SawTerminate{false};
  TCounted* Worker = NewThread<TCounted>(true, [&](TFnThread& Self) {
    Running.SetEvent();
    while (!Self.Terminated()) std::this_thread::yield();
    SawTerminate = true;
  });
  Worker->SetFreeOnTerminate(true);
  Worker->Start();
  ASSERT_EQ(Running.WaitFor(10000), wrSignaled);
  Worker->Terminate();
  for (int I = 0; I < 1000000 && Destroyed.load() == 0; ++I) std::this_thread::yield();
  EXPECT_TRUE(SawTerminate);
  EXPECT_EQ(Destroyed.load(), 1);
}

TEST(Threads, FreeEndsARunningThreadWhileItsStateLives) {
  struct TBusy : TThread {
    TBusy() : TThread(false) {}
    std::vector<int> Work;  // destroyed before ~TThread runs
    TSimpleEvent Running;
    void Execute() override {
      Running.SetEvent();
      while (!Terminated()) {
        Work.push_back(1);
        if (Work.size() > 1000) Work.clear();
      }
    }
  };
  TBusy* Busy = NewThread<TBusy>();
  ASSERT_EQ(Busy->Running.WaitFor(10000), wrSignaled);
  Free(Busy);  // terminates and waits before the members go
}

// A priority set while the thread starts reaches the thread, whichever of the two applies it last.
TEST(Threads, PrioritySetWhileTheThreadStartsReachesIt) {
  for (int Round = 0; Round < 20; ++Round) {
    TSimpleEvent Set;
    std::atomic<int> Nice{-100};
    std::unique_ptr<TFnThread> Worker(NewThread<TFnThread>(false, [&](TFnThread&) {
      ASSERT_EQ(Set.WaitFor(10000), wrSignaled);
      Nice = getpriority(PRIO_PROCESS, id_t(gettid()));
    }));
    Worker->SetPriority(tpLowest);
    Set.SetEvent();
    Worker->WaitFor();
    EXPECT_EQ(Nice.load(), 10) << Round;
    EXPECT_EQ(Worker->GetPriority(), tpLowest);
  }
}

TEST(Threads, CheckSynchronizeBelongsToTheMainThread) {
  std::atomic<bool> Raised{false};
  std::thread Other([&] {
    try {
      CheckSynchronize();
    } catch (const EThread&) {
      Raised = true;
    }
  });
  Other.join();
  EXPECT_TRUE(Raised);
}

TEST(Threads, CheckSynchronizeWaitsForWorkOnTheManualClock) {
  TManualClockScope Manual;
  std::atomic<bool> Result{true};
  std::atomic<bool> Returned{false};
  std::thread Helper([&] {
    // Only the main thread may drain, so the main thread waits and this one moves time.
    ASSERT_TRUE(Manual->WaitForWaiters(1));
    Manual->Advance(250);
    ASSERT_TRUE(Manual->WaitForWaiters(1));
    EXPECT_FALSE(Returned);  // 250 of 300 ms: still waiting
    Manual->Advance(50);
  });
  Result = CheckSynchronize(300);
  Returned = true;
  Helper.join();
  EXPECT_FALSE(Result);  // the time-out passed and nothing was queued

  std::thread Producer([&] {
    ASSERT_TRUE(Manual->WaitForWaiters(1));
    TThread::Queue(nullptr, [] {});
  });
  EXPECT_TRUE(CheckSynchronize(60000));  // work ends the wait, no time passes
  Producer.join();
}

TEST(Threads, ReadersShareAndWritersExclude) {
  TMultiReadExclusiveWriteSynchronizer Sync;
  // Two readers hold the read side at once: each waits inside for the other.
  TSimpleEvent AIn, BIn;
  auto Reader = [&](TSimpleEvent& Mine, TSimpleEvent& Other) {
    Sync.BeginRead();
    Mine.SetEvent();
    EXPECT_EQ(Other.WaitFor(10000), wrSignaled);
    Sync.EndRead();
  };
  std::thread A(Reader, std::ref(AIn), std::ref(BIn));
  std::thread B(Reader, std::ref(BIn), std::ref(AIn));
  A.join();
  B.join();

  // Writers exclude readers and each other: a writer sees the pair consistent, readers too.
  int First = 0, Second = 0;
  std::atomic<int> Torn{0};
  std::vector<std::thread> Threads;
  for (int T = 0; T < 6; ++T)
    Threads.emplace_back([&, T] {
      for (int I = 0; I < 2000; ++I) {
        if (T % 2 == 0) {
          Sync.BeginWrite();
          ++First;
          std::this_thread::yield();
          ++Second;
          Sync.EndWrite();
        } else {
          Sync.BeginRead();
          if (First != Second) ++Torn;
          Sync.EndRead();
        }
      }
    });
  for (auto& T : Threads) T.join();
  EXPECT_EQ(Torn.load(), 0);
  EXPECT_EQ(First, 6000);
}

TEST(Threads, SynchronizerIsReentrantAndCountsRevisions) {
  TMultiReadExclusiveWriteSynchronizer Sync;
  const Cardinal Rev0 = Sync.RevisionLevel();
  Sync.BeginRead();
  Sync.BeginRead();
  EXPECT_TRUE(Sync.BeginWrite());  // promotion with nobody in between
  EXPECT_TRUE(Sync.BeginWrite());  // nested
  Sync.BeginRead();
  Sync.EndRead();
  Sync.EndWrite();
  Sync.EndWrite();
  Sync.EndRead();
  Sync.EndRead();
  EXPECT_EQ(Sync.RevisionLevel(), Rev0 + 1);
  // Fully released: another thread can write.
  std::thread Other([&] {
    EXPECT_TRUE(Sync.BeginWrite());
    Sync.EndWrite();
  });
  Other.join();
  EXPECT_EQ(Sync.RevisionLevel(), Rev0 + 2);
}

// A synchronizer freed while its thread reads: what the thread kept of it goes with it, and a new
// one made in the same memory starts free.
TEST(Threads, ASynchronizerFreedWhileHeldLeavesNothingToItsSuccessor) {
  using TSync = TMultiReadExclusiveWriteSynchronizer;
  alignas(TSync) static unsigned char Storage[sizeof(TSync)];
  TSimpleEvent Done;
  bool Written = false;
  std::thread Worker([&] {
    auto* Sync = ::new (Storage) TSync;
    Sync->BeginRead();
    Sync->BeginRead();
    Sync->~TSync();
    auto* Next = ::new (Storage) TSync;
    Written = Next->BeginWrite();  // waited for ever for this thread's own read of the old one
    Next->EndWrite();
    Next->~TSync();
    Done.SetEvent();
  });
  if (Done.WaitFor(10000) != wrSignaled) {
    Worker.detach();
    FAIL() << "the new synchronizer waits for a reader of the old one";
  }
  Worker.join();
  EXPECT_TRUE(Written);
}

TEST(Threads, SimpleLockIgnoresAnEndItDidNotBegin) {
  TSimpleRWSync Sync;
  Sync.EndRead();  // nothing held: no unlock of a lock nobody holds
  Sync.EndWrite();
  Sync.BeginRead();
  EXPECT_TRUE(Sync.BeginWrite());
  std::thread([&] { Sync.EndWrite(); }).join();  // not the owner's to end
  Sync.EndWrite();
  Sync.EndRead();
  Sync.EndRead();  // one more than begun
  bool Written = false;
  std::thread([&] {
    Written = Sync.BeginWrite();
    Sync.EndWrite();
  }).join();
  EXPECT_TRUE(Written);
}

TEST(Threads, SuspendHoldsBackAThreadUntilAsManyResumesAndCannotStopOneThatRuns) {
  std::atomic<int> Runs{0};
  std::unique_ptr<TFnThread> Worker(NewThread<TFnThread>(true, [&](TFnThread&) { ++Runs; }));
  Worker->Suspend();
  Worker->Resume();
  EXPECT_TRUE(Worker->Suspended());  // created suspended and suspended once more
  Worker->SetSuspended(true);        // no change: it is suspended
  Worker->SetSuspended(false);
  EXPECT_FALSE(Worker->Suspended());
  Worker->WaitFor();
  EXPECT_EQ(Runs.load(), 1);
  EXPECT_THROW(Worker->Suspend(), EThread);
  EXPECT_THROW(Worker->SetSuspended(true), EThread);
  Worker->Resume();  // a started thread is left alone
  EXPECT_EQ(Runs.load(), 1);
}

}  // namespace
}  // namespace qw
