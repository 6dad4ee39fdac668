/*
 * Gives each object the two numbers the host asks for: the constructor takes the creating thread
 * and the next value of an atomic counter, so workers on several threads can construct objects at
 * once.
 */
#include "host-contract/ThreadSync.h"

#include <atomic>

#include "base/SafeCall.h"
#include "base/Threads.h"
#include "host-contract/ClientProcs.h"

namespace qw {

QW_CLASS_IMPL(TThreadSynchronize, "RT_ThreadSync")

namespace {
std::atomic<Cardinal> NextEventId{1};
}  // namespace

TThreadSynchronize::TThreadSynchronize() : FThreadId(GetCurrentThreadId()), FEventId(NextEventId++) {}

HRESULT TThreadSynchronize::SynchronizeDone() {
  return SafeCall([&] { ClientAPI_DoneSynchronize(this); });
}

HRESULT TThreadSynchronize::GetThreadId(Cardinal* Result) {
  return SafeCall([&] { *Result = FThreadId; });
}

HRESULT TThreadSynchronize::GetEvent(Cardinal* Result) {
  return SafeCall([&] { *Result = FEventId; });
}

}  // namespace qw
