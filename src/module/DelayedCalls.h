// Deferred calls: work that must not run inside the host call that asks for it (a script
// document's run and step commands talk to the host's scripting system only after they have
// returned). Each call is a message to a hidden window of the module; the host's message loop
// runs the calls later on the main thread, each once, in posting order.
#pragma once

#include <deque>

#include "base/Object.h"
#include "platform/Forward.h"

namespace qw {

using TDelayedProc = void (*)(void* Data);

class TDelayedCalls : public TObject {
  QW_CLASS(TDelayedCalls, TObject)
public:
  TDelayedCalls();
  ~TDelayedCalls() override;

  /// Posts WM_USER to the window for the call; returns at once.
  void Post(TDelayedProc Proc, void* Data);
  /// Drops the waiting calls whose data is Data: an object that goes away first cancels its
  /// calls, so that none reaches it afterwards.
  void Cancel(const void* Data);
  /// The calls posted and not yet run.
  Integer PendingCount() const { return Integer(FCalls.size()); }
  HWND Handle() const { return FHandle; }

private:
  void WndProc(TMessage& Message);

  // A message carries its call's number rather than the procedure and data themselves, so that
  // a cancelled call is known when its message arrives.
  struct TCall {
    UInt64 Number;
    TDelayedProc Proc;
    void* Data;
  };
  std::deque<TCall> FCalls;
  UInt64 FNextNumber = 1;
  HWND FHandle = 0;
};

/// Runs Proc with Data later from the main thread's message loop, through the module-wide
/// instance (made on first use).
void PostDelayedCall(TDelayedProc Proc, void* Data);
/// Drops the waiting calls with Data; nothing when the module-wide instance was never made.
void CancelDelayedCalls(const void* Data);
/// The module-wide instance, nil before the first call was posted.
TDelayedCalls* DelayedCalls();

/// Frees the module-wide instance with its window; calls still waiting are not run.
void Finalize_DelayedCalls();

}  // namespace qw
