/*
 * Supplies the UI with a monotonic millisecond clock, and a condition wait whose deadline is a
 * reading of that same clock.
 */
#include "ui/UiClock.h"

#include <unistd.h>

#include <chrono>

namespace qw {

Int64 UiNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool UiWaitUntil(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cond,
                 Int64 DeadlineMs, const std::function<bool()>& Ready) {
  // A negative deadline waits without limit, so the result is then true.
  if (DeadlineMs < 0) {
    Cond.wait(Lock, Ready);
    return true;
  }
  std::chrono::steady_clock::time_point Deadline{std::chrono::milliseconds(DeadlineMs)};
  return Cond.wait_until(Lock, Deadline, Ready);
}

Cardinal UiThreadId() { return Cardinal(gettid()); }

}  // namespace qw
