// Synchronisation objects: critical sections, events, the multi-reader lock and interlocked
// operations. Timed waits read the process clock (base/Clock.h).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "base/Object.h"

namespace qw {

class TNamedEvent;

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

/// Base of the lockable objects.
class TSynchroObject : public TObject {
  QW_CLASS(TSynchroObject, TObject)
public:
  virtual void Acquire() {}
  virtual void Release() {}
};

/// Base of the waitable objects.
class THandleObject : public TSynchroObject {
  QW_CLASS(THandleObject, TSynchroObject)
public:
  /// Waits at most Timeout milliseconds (INFINITE: no limit).
  virtual TWaitResult WaitFor(Cardinal Timeout) = 0;
  /// The error of the last failed wait (0 when none).
  int LastError() const { return FLastError; }

protected:
  int FLastError = 0;
};

/// An event, auto-reset or manual-reset. With a name it is shared with other processes of the
/// same user and host instance (see base/NamedObjects.h).
class TEvent : public THandleObject {
  QW_CLASS(TEvent, THandleObject)
public:
  explicit TEvent(bool ManualReset = true, bool InitialState = false, std::string_view Name = {});
  ~TEvent() override;

  TWaitResult WaitFor(Cardinal Timeout) override;
  void SetEvent();
  void ResetEvent();

private:
  std::mutex FMutex;
  std::condition_variable FCond;
  bool FManualReset;
  bool FSignaled;
  std::unique_ptr<TNamedEvent> FNamed;
};

/// A manual-reset event, initially not signalled.
class TSimpleEvent : public TEvent {
  QW_CLASS(TSimpleEvent, TEvent)
public:
  TSimpleEvent() : TEvent(true, false) {}
};

/// A recursive lock, as the system's critical sections are.
class TCriticalSection : public TSynchroObject {
  QW_CLASS(TCriticalSection, TSynchroObject)
public:
  void Acquire() override { FMutex.lock(); }
  void Release() override { FMutex.unlock(); }
  void Enter() { Acquire(); }
  void Leave() { Release(); }
  bool TryEnter() { return FMutex.try_lock(); }

private:
  std::recursive_mutex FMutex;
};

/// Holds a synchro object for the lifetime of the guard.
class TLockGuard {
public:
  explicit TLockGuard(TSynchroObject& Obj) : FObj(Obj) { FObj.Acquire(); }
  ~TLockGuard() { FObj.Release(); }
  TLockGuard(const TLockGuard&) = delete;
  TLockGuard& operator=(const TLockGuard&) = delete;

private:
  TSynchroObject& FObj;
};

/// Many readers or one writer. Both sides may be taken again by the thread that holds them, and a
/// reader may become the writer; BeginWrite answers false when another writer got in first.
class TMultiReadExclusiveWriteSynchronizer : public TObject {
  QW_CLASS(TMultiReadExclusiveWriteSynchronizer, TObject)
public:
  TMultiReadExclusiveWriteSynchronizer();
  ~TMultiReadExclusiveWriteSynchronizer() override;

  void BeginRead();
  void EndRead();
  bool BeginWrite();
  void EndWrite();
  /// Counts the writes; changes whenever a thread takes the write side.
  Cardinal RevisionLevel() const { return FRevision.load(); }

private:
  int& ReadDepth();

  /// Names the synchroniser in the threads' tables of read depths; no other one has it.
  const uint64_t FSerial;
  std::mutex FMutex;
  std::condition_variable FCond;
  int FReaders = 0;  // threads holding the read side
  int FWaitingWriters = 0;
  std::thread::id FWriter;
  int FWriteDepth = 0;
  std::atomic<Cardinal> FRevision{0};
};

using TMREWSync = TMultiReadExclusiveWriteSynchronizer;

/// The same interface over one critical section: readers exclude each other too. An end that
/// the calling thread did not begin does nothing, as with the multi-reader lock.
class TSimpleRWSync : public TObject {
  QW_CLASS(TSimpleRWSync, TObject)
public:
  void BeginRead() { Enter(); }
  void EndRead() { Leave(); }
  bool BeginWrite() {
    Enter();
    return true;
  }
  void EndWrite() { Leave(); }

private:
  void Enter();
  void Leave();

  std::recursive_mutex FLock;
  std::atomic<std::thread::id> FOwner{};
  int FDepth = 0;  // the owner's nesting
};

// Interlocked operations on 32-bit values; each answers what the original answers.
inline Integer InterlockedIncrement(Integer& Target) { return std::atomic_ref<Integer>(Target).fetch_add(1) + 1; }
inline Integer InterlockedDecrement(Integer& Target) { return std::atomic_ref<Integer>(Target).fetch_sub(1) - 1; }
/// Stores Value and answers the previous value.
inline Integer InterlockedExchange(Integer& Target, Integer Value) {
  return std::atomic_ref<Integer>(Target).exchange(Value);
}
/// Adds Value and answers the previous value.
inline Integer InterlockedExchangeAdd(Integer& Target, Integer Value) {
  return std::atomic_ref<Integer>(Target).fetch_add(Value);
}
/// Stores Exchange when Target equals Comparand; answers the previous value either way.
inline Integer InterlockedCompareExchange(Integer& Target, Integer Exchange, Integer Comparand) {
  std::atomic_ref<Integer>(Target).compare_exchange_strong(Comparand, Exchange);
  return Comparand;
}

}  // namespace qw
