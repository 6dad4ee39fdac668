/*
 * Keeps one reference per owner in a map behind a lock, with an atomic count beside it that lets
 * Get and Drop return without locking while the map is empty.
 */
#include "ui/AttachedInterfaces.h"

namespace qw {

ComPtr<IInterface> TAttachedInterfaces::Get(const void* Owner) {
  if (!FCount.load(std::memory_order_acquire)) return nullptr;
  std::lock_guard Guard(FLock);
  auto It = FMap.find(Owner);
  return It == FMap.end() ? nullptr : It->second;
}

void TAttachedInterfaces::Set(const void* Owner, IInterface* Value) {
  ComPtr<IInterface> Old;  // released outside the lock: its release may free what it stands for
  {
    std::lock_guard Guard(FLock);
    auto It = FMap.find(Owner);
    if (It != FMap.end()) {
      Old = std::move(It->second);
      FMap.erase(It);
    }
    if (Value) FMap.emplace(Owner, ComPtr<IInterface>(Value));
    // Stored while the lock is held, so the count follows the map's changes in order.
    FCount.store(FMap.size(), std::memory_order_release);
  }
}

void TAttachedInterfaces::Drop(const void* Owner) {
  if (FCount.load(std::memory_order_acquire)) Set(Owner, nullptr);
}

}  // namespace qw
