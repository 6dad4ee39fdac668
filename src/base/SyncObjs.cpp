#include "base/SyncObjs.h"

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "base/Clock.h"
#include "base/NamedObjects.h"

namespace qw {

QW_CLASS_IMPL(TSynchroObject, "SyncObjs")
QW_CLASS_IMPL(THandleObject, "SyncObjs")
QW_CLASS_IMPL(TEvent, "SyncObjs")
QW_CLASS_IMPL(TSimpleEvent, "SyncObjs")
QW_CLASS_IMPL(TCriticalSection, "SyncObjs")
QW_CLASS_IMPL(TMultiReadExclusiveWriteSynchronizer, "SysUtils")
QW_CLASS_IMPL(TSimpleRWSync, "SysUtils")

// ---- TEvent ----------------------------------------------------------------------------------

TEvent::TEvent(bool ManualReset, bool InitialState, std::string_view Name)
    : FManualReset(ManualReset), FSignaled(InitialState) {
  if (!Name.empty()) FNamed = TNamedEvent::Create(Name, ManualReset, InitialState);
}

TEvent::~TEvent() = default;

TWaitResult TEvent::WaitFor(Cardinal Timeout) {
  if (FNamed) return FNamed->WaitFor(Timeout);
  std::unique_lock<std::mutex> Lock(FMutex);
  if (!WaitWithTimeout(Lock, FCond, Timeout, [this] { return FSignaled; })) return wrTimeout;
  if (!FManualReset) FSignaled = false;
  return wrSignaled;
}

void TEvent::SetEvent() {
  if (FNamed) return FNamed->SetEvent();
  std::lock_guard<std::mutex> G(FMutex);
  FSignaled = true;
  FCond.notify_all();
}

void TEvent::ResetEvent() {
  if (FNamed) return FNamed->ResetEvent();
  std::lock_guard<std::mutex> G(FMutex);
  FSignaled = false;
}

// ---- TMultiReadExclusiveWriteSynchronizer -----------------------------------------------------

// FReaders counts the threads that hold the read side and are not the writer; each thread's own
// depth per synchroniser lives in a thread-local table whose entries go when they reach zero. The
// table is keyed by the synchroniser's serial, never by its address: a synchroniser freed while a
// thread still reads leaves nothing to a new one made in its memory.
namespace {
using TReadDepths = std::unordered_map<uint64_t, int>;
/// The thread's table, made at its first read; a plain pointer, so that a synchroniser that goes
/// after the thread's own objects (a static one at the program's end) finds none.
thread_local TReadDepths* ReadDepths = nullptr;
std::atomic<uint64_t> NextSerial{1};

TReadDepths& ThreadReadDepths() {
  struct TOwner {
    ~TOwner() { delete std::exchange(ReadDepths, nullptr); }
  };
  thread_local TOwner Owner;
  if (!ReadDepths) ReadDepths = new TReadDepths;
  return *ReadDepths;
}

/// The thread's read depth of the synchroniser Serial: 0 when it holds no read.
int HeldDepth(uint64_t Serial) {
  if (!ReadDepths) return 0;
  auto It = ReadDepths->find(Serial);
  return It == ReadDepths->end() ? 0 : It->second;
}
}  // namespace

void TSimpleRWSync::Enter() {
  FLock.lock();
  if (FDepth++ == 0) FOwner = std::this_thread::get_id();
}

void TSimpleRWSync::Leave() {
  // Only the owner finds its own id here; another thread reads some other value.
  if (FOwner.load() != std::this_thread::get_id()) return;
  if (--FDepth == 0) FOwner = std::thread::id();
  FLock.unlock();
}

TMultiReadExclusiveWriteSynchronizer::TMultiReadExclusiveWriteSynchronizer()
    : FSerial(NextSerial.fetch_add(1, std::memory_order_relaxed)) {}

// Another thread's entry of a synchroniser freed while it read stays in that thread's table, under
// a serial no synchroniser has any more.
TMultiReadExclusiveWriteSynchronizer::~TMultiReadExclusiveWriteSynchronizer() {
  if (ReadDepths) ReadDepths->erase(FSerial);
}

int& TMultiReadExclusiveWriteSynchronizer::ReadDepth() { return ThreadReadDepths()[FSerial]; }

void TMultiReadExclusiveWriteSynchronizer::BeginRead() {
  int& Depth = ReadDepth();
  std::unique_lock<std::mutex> Lock(FMutex);
  if (Depth > 0 || FWriter == std::this_thread::get_id()) {
    ++Depth;  // nested read, or a read inside this thread's own write
    return;
  }
  // Waiting writers go first, so a stream of readers cannot starve them.
  FCond.wait(Lock, [this] { return FWriter == std::thread::id() && FWaitingWriters == 0; });
  ++FReaders;
  Depth = 1;
}

void TMultiReadExclusiveWriteSynchronizer::EndRead() {
  if (!ReadDepths) return;
  auto It = ReadDepths->find(FSerial);
  if (It == ReadDepths->end()) return;
  std::lock_guard<std::mutex> G(FMutex);
  if (--It->second == 0) {
    ReadDepths->erase(It);
    if (FWriter != std::this_thread::get_id()) --FReaders;
    FCond.notify_all();
  }
}

bool TMultiReadExclusiveWriteSynchronizer::BeginWrite() {
  const auto Me = std::this_thread::get_id();
  const int Depth = HeldDepth(FSerial);
  std::unique_lock<std::mutex> Lock(FMutex);
  if (FWriter == Me) {
    ++FWriteDepth;
    return true;
  }
  Cardinal Before = FRevision.load();
  if (Depth > 0) --FReaders;  // a reader giving up its read side while it waits to write
  ++FWaitingWriters;
  FCond.wait(Lock, [this] { return FWriter == std::thread::id() && FReaders == 0; });
  --FWaitingWriters;
  FWriter = Me;
  FWriteDepth = 1;
  return ++FRevision == Before + 1;
}

void TMultiReadExclusiveWriteSynchronizer::EndWrite() {
  std::lock_guard<std::mutex> G(FMutex);
  if (FWriter != std::this_thread::get_id()) return;
  if (--FWriteDepth > 0) return;
  FWriter = std::thread::id();
  if (HeldDepth(FSerial) > 0) ++FReaders;  // back to the read side it held
  FCond.notify_all();
}

}  // namespace qw
