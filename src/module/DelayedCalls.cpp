/*
 * Runs procedures later from the message loop: Post queues the procedure and its data under a
 * fresh number and posts that number to a hidden window, whose WndProc finds the entry again by
 * number, so a message whose call was cancelled finds no entry and does nothing.
 */
#include "module/DelayedCalls.h"

#include <algorithm>
#include <memory>

#include "platform/Messages.h"
#include "platform/Window.h"

namespace qw {

QW_CLASS_IMPL(TDelayedCalls, "DelayedCalls")

TDelayedCalls::TDelayedCalls() : FHandle(AllocateHWnd([this](TMessage& M) { WndProc(M); })) {}

TDelayedCalls::~TDelayedCalls() { DeallocateHWnd(FHandle); }

void TDelayedCalls::Post(TDelayedProc Proc, void* Data) {
  const UInt64 Number = FNextNumber++;
  FCalls.push_back({Number, Proc, Data});
  PostMessage(FHandle, WM_USER, WPARAM(Number), 0);
}

void TDelayedCalls::Cancel(const void* Data) {
  std::erase_if(FCalls, [Data](const TCall& C) { return C.Data == Data; });
}

void TDelayedCalls::WndProc(TMessage& Message) {
  if (Message.Msg != WM_USER) {
    Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  auto It =
      std::find_if(FCalls.begin(), FCalls.end(), [&](const TCall& C) { return C.Number == UInt64(Message.WParam); });
  if (It == FCalls.end()) return;  // cancelled
  const TCall Call = *It;
  // The entry leaves the queue before its procedure runs, since the procedure may itself post or
  // cancel calls and so change FCalls; the local copy stays usable meanwhile.
  FCalls.erase(It);
  Call.Proc(Call.Data);
}

namespace {
std::unique_ptr<TDelayedCalls> TheDelayedCalls;
}  // namespace

void PostDelayedCall(TDelayedProc Proc, void* Data) {
  if (!TheDelayedCalls) TheDelayedCalls = std::make_unique<TDelayedCalls>();
  TheDelayedCalls->Post(Proc, Data);
}

void CancelDelayedCalls(const void* Data) {
  if (TheDelayedCalls) TheDelayedCalls->Cancel(Data);
}

TDelayedCalls* DelayedCalls() { return TheDelayedCalls.get(); }

void Finalize_DelayedCalls() { TheDelayedCalls.reset(); }

}  // namespace qw
