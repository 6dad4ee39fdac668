/*
 * Keeps pointers or interfaces sorted by a caller's compare routine. Add turns nil away, looks the
 * item up with Find, lets PlaceOf apply the duplicate rule and inserts at the index found. Without
 * a compare routine Add goes straight to the base class. The interface list searches and inserts
 * under its own lock, while the pointer list takes none here.
 */
#include "runtime/AdvancedList.h"

#include "base/Exceptions.h"

namespace qw {

QW_CLASS_IMPL(TAdvancedList, "RT_AdvancedList")
QW_CLASS_IMPL(TAdvancedInterfaceList, "RT_AdvancedList")

namespace {

/// Where Add places an item found (or not) at Index: -1 when it is not to be inserted.
Integer PlaceOf(bool Found, TDuplicates Duplicates, Integer Index) {
  if (Found && Duplicates == dupIgnore) return -1;
  if (Found && Duplicates == dupError) throw EListError("Attempt to add duplicate value");
  return Index;
}

/// Holds an interface list's lock for a scope, so a search and its insertion are one step.
class TListLock {
public:
  explicit TListLock(IInterfaceList& List) : FList(List) { FList.Lock(); }
  ~TListLock() { FList.Unlock(); }
  TListLock(const TListLock&) = delete;
  TListLock& operator=(const TListLock&) = delete;

private:
  IInterfaceList& FList;
};

}  // namespace

TAdvancedList::TAdvancedList() { SetCapacity(16); }

TAdvancedList::TAdvancedList(TListSortCompare Compare, TDuplicates Duplicates, Integer InitialCapacity)
    : FDuplicates(Duplicates), FCompare(Compare) {
  SetCapacity(InitialCapacity);
}

bool TAdvancedList::Find(void* Item, Integer& Index) const {
  // Index stays unset here, so Add tests FCompare itself before it relies on Find.
  if (!FCompare) return false;
  return FindSorted(
      Count(), FDuplicates, [&](Integer I) { return FCompare(Get(I), Item); }, Index);
}

Integer TAdvancedList::Add(void* Item) {
  if (!Item) return -1;
  if (!FCompare) return TList::Add(Item);
  Integer Index;
  const bool Found = Find(Item, Index);
  // With dupIgnore the result is the index of the equal item already present, not -1. With
  // dupError PlaceOf throws before the list changes.
  if (PlaceOf(Found, FDuplicates, Index) < 0) return Index;
  Insert(Index, Item);
  return Index;
}

void TAdvancedList::ForEach(const std::function<void(void*)>& Action) {
  for (Integer I = 0; I < Count(); ++I) Action(Get(I));
}

void TAdvancedList::FreeAndClear() {
  ForEach([](void* Item) {
    // Freed pointers stay in the list until Clear, so a destructor run from here must not use the
    // list's items.
    if (Item) Free(static_cast<TObject*>(Item));
  });
  Clear();
}

TAdvancedInterfaceList::TAdvancedInterfaceList(TAdvancedInterfaceCompare Compare, TDuplicates Duplicates,
                                               Integer InitialCapacity)
    : FDuplicates(Duplicates), FCompare(Compare) {
  SetCapacity(InitialCapacity);
}

bool TAdvancedInterfaceList::Find(IInterface* Item, Integer& Index) {
  if (!FCompare) return false;
  TListLock Guard(*this);
  return FindSorted(
      GetCount(), FDuplicates, [&](Integer I) { return FCompare(Get(I).Get(), Item); }, Index);
}

Integer TAdvancedInterfaceList::Add(IInterface* Item) {
  if (!Item) return -1;
  if (!FCompare) return TInterfaceList::Add(Item);
  // Find takes the same lock again inside this scope, so the lock must be re-entrant for its
  // thread. The guard also releases it when PlaceOf throws.
  TListLock Guard(*this);
  Integer Index;
  const bool Found = Find(Item, Index);
  if (PlaceOf(Found, FDuplicates, Index) < 0) return Index;
  Insert(Index, Item);
  return Index;
}

}  // namespace qw
