#include "base/SyncObjs.h"

#include <unordered_map>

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
// depth per synchroniser lives in a thread-local table whose entries go when they reach zero.
namespace {
thread_local std::unordered_map<const void*, int> ReadDepths;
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

TMultiReadExclusiveWriteSynchronizer::~TMultiReadExclusiveWriteSynchronizer() = default;

int& TMultiReadExclusiveWriteSynchronizer::ReadDepth() { return ReadDepths[this]; }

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
  auto It = ReadDepths.find(this);
  if (It == ReadDepths.end()) return;
  std::lock_guard<std::mutex> G(FMutex);
  if (--It->second == 0) {
    ReadDepths.erase(It);
    if (FWriter != std::this_thread::get_id()) --FReaders;
    FCond.notify_all();
  }
}

bool TMultiReadExclusiveWriteSynchronizer::BeginWrite() {
  const auto Me = std::this_thread::get_id();
  int Depth = ReadDepths.contains(this) ? ReadDepths[this] : 0;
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
  auto It = ReadDepths.find(this);
  if (It != ReadDepths.end() && It->second > 0) ++FReaders;  // back to the read side it held
  FCond.notify_all();
}

}  // namespace qw
