/*
 * Adapts the process clock's nanoseconds to the window system's milliseconds, dividing on reads
 * and multiplying for wait deadlines.
 */
#include "platform/UiClock.h"

#include "base/Clock.h"
#include "base/Threads.h"

namespace qw {

Int64 UiNowMs() { return Clock().Nanoseconds() / 1000000; }

bool UiWaitUntil(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cond, Int64 DeadlineMs,
                 const std::function<bool()>& Ready) {
  // Every negative deadline collapses to -1, unscaled; 5 ms becomes 5000000 ns.
  return Clock().WaitUntil(Lock, Cond, DeadlineMs < 0 ? -1 : DeadlineMs * 1000000, Ready);
}

Cardinal UiThreadId() { return GetCurrentThreadId(); }

}  // namespace qw
