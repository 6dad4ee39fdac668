// The time and thread identity the window system reads: message times, timers, double clicks and
// timed waits of the message loop. Private to src/ui/.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "base/Types.h"

namespace qw {

/// Milliseconds of the process clock.
Int64 UiNowMs();
/// Waits on Cond (Lock held) until Ready() or the clock reaches DeadlineMs (< 0: no deadline).
bool UiWaitUntil(std::unique_lock<std::mutex>& Lock, std::condition_variable& Cond, Int64 DeadlineMs,
                 const std::function<bool()>& Ready);
/// The calling thread's system identifier.
Cardinal UiThreadId();

}  // namespace qw
