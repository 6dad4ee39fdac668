/*
 * Holds interface references in a vector guarded by one recursive mutex. The public methods that
 * touch the vector take the lock themselves, and because it is recursive, one may call another
 * while holding it. The enumerator is locked only within each call, so a walk that must not meet
 * other threads' changes belongs between Lock and Unlock.
 */
#include "base/InterfaceList.h"

#include <algorithm>

#include "base/ListLimits.h"
#include "base/Lists.h"

namespace qw {

QW_CLASS_IMPL(TInterfaceList, "Classes")
QW_CLASS_IMPL(TInterfaceListEnumerator, "Classes")

namespace {

using TGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace

// The caller holds the lock, so the size checked here still stands when the item is reached.
void TInterfaceList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= Integer(FList.size())) TList::Error("List index out of bounds (%d)", Index);
}

ComPtr<IInterface> TInterfaceList::Get(Integer Index) {
  TGuard Guard(FLock);
  CheckIndex(Index);
  return FList[size_t(Index)];
}

Integer TInterfaceList::GetCapacity() {
  TGuard Guard(FLock);
  return Integer(FList.capacity());
}

Integer TInterfaceList::GetCount() {
  TGuard Guard(FLock);
  return Integer(FList.size());
}

void TInterfaceList::Put(Integer Index, IInterface* Item) {
  TGuard Guard(FLock);
  CheckIndex(Index);
  FList[size_t(Index)] = Item;
}

void TInterfaceList::SetCapacity(Integer NewCapacity) {
  TGuard Guard(FLock);
  if (NewCapacity < Integer(FList.size()) || NewCapacity > MaxListSize)
    TList::Error("List capacity out of bounds (%d)", NewCapacity);
  // A vector's reserve never shrinks, so a request between the count and the present capacity
  // changes nothing.
  FList.reserve(size_t(NewCapacity));
}

TInterfaceList* TInterfaceList::Expand() {
  TGuard Guard(FLock);
  // When full, capacity 8 asks for 12, 64 for 80 and 100 for 125.
  const Integer Capacity = Integer(FList.capacity());
  // Grows as a list does: by a quarter beyond 64 items, by 16 beyond 8, else by 4.
  if (Integer(FList.size()) == Capacity)
    FList.reserve(size_t(Capacity + (Capacity > 64 ? Capacity / 4 : Capacity > 8 ? 16 : 4)));
  return this;
}

void TInterfaceList::SetCount(Integer NewCount) {
  TGuard Guard(FLock);
  if (NewCount < 0 || NewCount > MaxListSize) TList::Error("List count out of bounds (%d)", NewCount);
  FList.resize(size_t(NewCount));
}

void TInterfaceList::Clear() {
  std::vector<ComPtr<IInterface>> Old;
  {
    TGuard Guard(FLock);
    Old.swap(FList);
  }
  // The references go outside the lock: a release may run code that uses the list.
}

void TInterfaceList::Delete(Integer Index) {
  // Declared before the guard and so destroyed after it: this guard gives up its lock before the
  // reference is released.
  ComPtr<IInterface> Old;
  TGuard Guard(FLock);
  CheckIndex(Index);
  Old = std::move(FList[size_t(Index)]);
  FList.erase(FList.begin() + Index);
}

void TInterfaceList::Exchange(Integer Index1, Integer Index2) {
  TGuard Guard(FLock);
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
}

Integer TInterfaceList::IndexOf(IInterface* Item) {
  TGuard Guard(FLock);
  auto It = std::find(FList.begin(), FList.end(), Item);
  return It == FList.end() ? -1 : Integer(It - FList.begin());
}

Integer TInterfaceList::Add(IInterface* Item) {
  TGuard Guard(FLock);
  FList.emplace_back(Item);
  return Integer(FList.size()) - 1;
}

void TInterfaceList::Insert(Integer Index, IInterface* Item) {
  TGuard Guard(FLock);
  if (Index < 0 || Index > Integer(FList.size())) TList::Error("List index out of bounds (%d)", Index);
  FList.emplace(FList.begin() + Index, Item);
}

ComPtr<IInterface> TInterfaceList::Last() {
  TGuard Guard(FLock);
  // An empty list gives index -1, which the check in Get refuses.
  return Get(Integer(FList.size()) - 1);
}

Integer TInterfaceList::Remove(IInterface* Item) {
  TGuard Guard(FLock);
  // One lock spans search and deletion, so the index found cannot go stale between them.
  Integer Result = IndexOf(Item);
  if (Result >= 0) Delete(Result);
  return Result;
}

TInterfaceListEnumerator* TInterfaceList::GetEnumerator() { return new TInterfaceListEnumerator(this); }

bool TInterfaceListEnumerator::MoveNext() {
  // With two items FIndex goes from -1 to 0 and 1, then stays there; the count is read anew at
  // each step.
  if (FIndex >= FList->GetCount() - 1) return false;
  ++FIndex;
  return true;
}

}  // namespace qw
