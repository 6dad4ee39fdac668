#include "base/InterfaceList.h"

#include "base/Lists.h"

namespace qw {

QW_CLASS_IMPL(TInterfaceList, "Classes")

namespace {
using TGuard = std::lock_guard<std::recursive_mutex>;
}  // namespace

TInterfaceList::~TInterfaceList() = default;

void TInterfaceList::CheckIndex(Integer Index, Integer Limit) const {
  if (Index < 0 || Index >= Limit) TList::Error("List index out of bounds (%d)", Index);
}

ComPtr<IInterface> TInterfaceList::Get(Integer Index) {
  TGuard G(FLock);
  CheckIndex(Index, Integer(FItems.size()));
  return FItems[size_t(Index)];
}

Integer TInterfaceList::GetCapacity() {
  TGuard G(FLock);
  return Integer(FItems.capacity());
}

Integer TInterfaceList::GetCount() {
  TGuard G(FLock);
  return Integer(FItems.size());
}

void TInterfaceList::Put(Integer Index, IInterface* Item) {
  TGuard G(FLock);
  CheckIndex(Index, Integer(FItems.size()));
  FItems[size_t(Index)] = ComPtr<IInterface>(Item);
}

void TInterfaceList::SetCapacity(Integer NewCapacity) {
  TGuard G(FLock);
  if (NewCapacity < Integer(FItems.size())) TList::Error("List capacity out of bounds (%d)", NewCapacity);
  FItems.reserve(size_t(NewCapacity));
}

void TInterfaceList::SetCount(Integer NewCount) {
  TGuard G(FLock);
  if (NewCount < 0) TList::Error("List count out of bounds (%d)", NewCount);
  FItems.resize(size_t(NewCount));
}

void TInterfaceList::Clear() {
  std::vector<ComPtr<IInterface>> Gone;
  {
    TGuard G(FLock);
    Gone.swap(FItems);
  }
  // The references go outside the lock: an item's release may come back to the list.
}

void TInterfaceList::Delete(Integer Index) {
  ComPtr<IInterface> Gone;
  TGuard G(FLock);
  CheckIndex(Index, Integer(FItems.size()));
  Gone = std::move(FItems[size_t(Index)]);
  FItems.erase(FItems.begin() + Index);
}

void TInterfaceList::Exchange(Integer Index1, Integer Index2) {
  TGuard G(FLock);
  CheckIndex(Index1, Integer(FItems.size()));
  CheckIndex(Index2, Integer(FItems.size()));
  std::swap(FItems[size_t(Index1)], FItems[size_t(Index2)]);
}

Integer TInterfaceList::IndexOf(IInterface* Item) {
  TGuard G(FLock);
  for (size_t I = 0; I < FItems.size(); ++I)
    if (FItems[I].Get() == Item) return Integer(I);
  return -1;
}

Integer TInterfaceList::Add(IInterface* Item) {
  TGuard G(FLock);
  FItems.emplace_back(Item);
  return Integer(FItems.size()) - 1;
}

void TInterfaceList::Insert(Integer Index, IInterface* Item) {
  TGuard G(FLock);
  CheckIndex(Index, Integer(FItems.size()) + 1);
  FItems.emplace(FItems.begin() + Index, Item);
}

ComPtr<IInterface> TInterfaceList::Last() {
  TGuard G(FLock);
  return Get(Integer(FItems.size()) - 1);
}

Integer TInterfaceList::Remove(IInterface* Item) {
  TGuard G(FLock);
  const Integer Index = IndexOf(Item);
  if (Index >= 0) Delete(Index);
  return Index;
}

}  // namespace qw
