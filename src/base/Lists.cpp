/*
 * Keeps ordered pointers in a vector with a capacity tracked beside it, and builds owning lists,
 * component lists, a locked list, stacks and queues on that; a bit set packs its flags into 64-bit
 * words. Adding, replacing and removing items change the vector first and call the virtual Notify
 * afterwards, which is where derived lists free objects or watch components. A notification can
 * itself remove further items, so SetCount and Assign read the count again after a deletion.
 */
#include "base/Lists.h"

#include <algorithm>
#include <limits>

#include "base/Component.h"
#include "base/Exceptions.h"
#include "base/ListLimits.h"

namespace qw {

QW_CLASS_IMPL(TList, "Classes")
QW_CLASS_IMPL(TObjectList, "Contnrs")
QW_CLASS_IMPL(TComponentList, "Contnrs")
QW_CLASS_IMPL(TClassList, "Contnrs")
QW_CLASS_IMPL(TThreadList, "Classes")
QW_CLASS_IMPL(TBits, "Classes")
QW_CLASS_IMPL(TOrderedList, "Contnrs")
QW_CLASS_IMPL(TStack, "Contnrs")
QW_CLASS_IMPL(TQueue, "Contnrs")
QW_CLASS_IMPL(TObjectStack, "Contnrs")
QW_CLASS_IMPL(TObjectQueue, "Contnrs")

// ---------------------------------------------------------------------------------------
// TList

TList::~TList() { Clear(); }

void TList::Error(const char* Msg, Integer Data) { throw EListError(Msg, {Data}); }

void TList::Grow() {
  // Starting empty, the capacity goes 0, 4, 8, 12, 28, 44, 60, 76, 95.
  Integer Delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
  SetCapacity(FCapacity + Delta);
}

Integer TList::Add(void* Item) {
  Integer Result = Count();
  if (Result == FCapacity) Grow();
  FList.push_back(Item);
  if (Item) Notify(Item, lnAdded);
  return Result;
}

// SetCount deletes from the end, so each non-null item is notified. Derived destructors call this
// themselves: once the base destructor runs, Notify no longer reaches their overrides.
void TList::Clear() {
  SetCount(0);
  SetCapacity(0);
}

void TList::Delete(Integer Index) {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  void* Temp = FList[size_t(Index)];
  FList.erase(FList.begin() + Index);
  // The item has already left the vector, so a handler that searches the list finds only its other
  // entries.
  if (Temp) Notify(Temp, lnDeleted);
}

void TList::Exchange(Integer Index1, Integer Index2) {
  if (Index1 < 0 || Index1 >= Count()) Error("List index out of bounds (%d)", Index1);
  if (Index2 < 0 || Index2 >= Count()) Error("List index out of bounds (%d)", Index2);
  std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
}

TList* TList::Expand() {
  if (Count() == FCapacity) Grow();
  return this;
}

void* TList::Extract(void* Item) {
  Integer I = IndexOf(Item);
  if (I < 0) return nullptr;
  void* Result = FList[size_t(I)];
  FList.erase(FList.begin() + I);
  Notify(Result, lnExtracted);
  return Result;
}

void* TList::Get(Integer Index) const {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  return FList[size_t(Index)];
}

Integer TList::IndexOf(const void* Item) const {
  auto It = std::find(FList.begin(), FList.end(), Item);
  return It == FList.end() ? -1 : Integer(It - FList.begin());
}

void TList::Insert(Integer Index, void* Item) {
  if (Index < 0 || Index > Count()) Error("List index out of bounds (%d)", Index);
  if (Count() == FCapacity) Grow();
  FList.insert(FList.begin() + Index, Item);
  if (Item) Notify(Item, lnAdded);
}

// NewIndex is the place after the item has been taken out: moving 0 to 2 in a, b, c, d gives b, c,
// a, d. The items stay the same, so nothing is notified.
void TList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  if (NewIndex < 0 || NewIndex >= Count()) Error("List index out of bounds (%d)", NewIndex);
  void* Item = Get(CurIndex);
  FList.erase(FList.begin() + CurIndex);
  FList.insert(FList.begin() + NewIndex, Item);
}

void TList::Put(Integer Index, void* Item) {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  void* Temp = FList[size_t(Index)];
  // Without this, an owning list would free the object it is about to keep.
  if (Item == Temp) return;
  FList[size_t(Index)] = Item;
  if (Temp) Notify(Temp, lnDeleted);
  if (Item) Notify(Item, lnAdded);
}

Integer TList::Remove(void* Item) {
  Integer Result = IndexOf(Item);
  if (Result >= 0) Delete(Result);
  return Result;
}

void TList::Pack() {
  for (Integer I = Count() - 1; I >= 0; --I)
    if (!FList[size_t(I)]) Delete(I);
}

void TList::SetCapacity(Integer NewCapacity) {
  if (NewCapacity < Count() || NewCapacity > MaxListSize) Error("List capacity out of bounds (%d)", NewCapacity);
  if (NewCapacity != FCapacity) {
    // Swapping with an empty vector gives the storage back; reserve never shrinks, so lowering the
    // capacity to another value changes FCapacity alone.
    if (NewCapacity == 0) std::vector<void*>().swap(FList);
    else FList.reserve(size_t(NewCapacity));
    FCapacity = NewCapacity;
  }
}

void TList::SetCount(Integer NewCount) {
  if (NewCount < 0 || NewCount > MaxListSize) Error("List count out of bounds (%d)", NewCount);
  if (NewCount > FCapacity) SetCapacity(NewCount);
  if (NewCount > Count()) FList.resize(size_t(NewCount), nullptr);
  else
    // Freeing an item may take others with it (a list that drops what is freed elsewhere).
    while (Count() > NewCount) Delete(Count() - 1);
}

void TList::Sort(TListSortCompare Compare) {
  if (Count() < 2) return;
  QuickSortIndexes(
      0, Count() - 1, [&](Integer I, Integer J) { return Compare(FList[size_t(I)], FList[size_t(J)]); },
      [&](Integer I, Integer J) { std::swap(FList[size_t(I)], FList[size_t(J)]); });
}

void TList::Assign(TList* ListA, TListAssignOp Op, TList* ListB) {
  TList* Source = ListA;
  if (ListB) {
    Assign(ListA);
    Source = ListB;
  }
  TList None;
  // A nil source acts as the empty list, so laCopy and laAnd both leave this list empty.
  if (!Source) Source = &None;
  auto InSource = [Source](void* Item) { return Source->IndexOf(Item) >= 0; };
  switch (Op) {
    case laCopy:
      // Clear would empty the source as well.
      if (Source == this) return;
      Clear();
      SetCapacity(Source->Capacity());
      for (Integer I = 0; I < Source->Count(); ++I) Add(Source->Get(I));
      break;
    case laAnd:
      for (Integer I = Count() - 1; I >= 0; I = std::min(I, Count()) - 1)
        if (!InSource(Get(I))) Delete(I);
      break;
    case laOr:
      for (Integer I = 0; I < Source->Count(); ++I)
        if (IndexOf(Source->Get(I)) < 0) Add(Source->Get(I));
      break;
    case laXor: {
      std::vector<void*> Missing;
      // Collected before the deletions below, since an item in both lists would otherwise look
      // missing once deleted here and be added back.
      for (Integer I = 0; I < Source->Count(); ++I)
        if (IndexOf(Source->Get(I)) < 0) Missing.push_back(Source->Get(I));
      for (Integer I = Count() - 1; I >= 0; I = std::min(I, Count()) - 1)
        if (InSource(Get(I))) Delete(I);
      for (void* Item : Missing) Add(Item);
      break;
    }
    case laSrcUnique:
      for (Integer I = Count() - 1; I >= 0; I = std::min(I, Count()) - 1)
        if (InSource(Get(I))) Delete(I);
      break;
    case laDestUnique: {
      // Unique is a plain list, so trimming it frees no objects. It is filled from the end, which
      // reverses the order: source 1, 2, 3 against own 2 gives 3, 1.
      TList Unique;
      for (Integer I = Source->Count() - 1; I >= 0; --I) Unique.Add(Source->Get(I));
      Unique.Assign(this, laSrcUnique);
      Assign(&Unique);
      break;
    }
  }
}

void TList::Notify(void*, TListNotification) {}

// ---------------------------------------------------------------------------------------
// TObjectList, TComponentList

TObjectList::~TObjectList() { Clear(); }

// Only a deletion frees; an extracted object passes to the caller.
void TObjectList::Notify(void* Ptr, TListNotification Action) {
  if (FOwnsObjects && Action == lnDeleted) Free(static_cast<TObject*>(Ptr));
  TList::Notify(Ptr, Action);
}

// Null entries are skipped. Passing the last result plus one as AStartAt continues the search.
Integer TObjectList::FindInstanceOf(TClass AClass, bool AExact, Integer AStartAt) const {
  for (Integer I = AStartAt; I < Count(); ++I) {
    TObject* Obj = Items(I);
    if (Obj && (AExact ? Obj->ClassType() == AClass : Obj->InheritsFrom(AClass))) return I;
  }
  return -1;
}

/// Watches the components of a TComponentList and tells it when one is freed.
class TComponentListNexus : public TComponent {
public:
  explicit TComponentListNexus(TComponentList* AList) : TComponent(nullptr), FList(AList) {}

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove && FList) FList->HandleFreeNotify(AComponent);
    TComponent::Notification(AComponent, Operation);
  }

private:
  TComponentList* FList;
};

TComponentList::~TComponentList() {
  // The watcher must outlive Clear, because Notify uses it to end the watch on the items being
  // dropped.
  Clear();
  delete FNexus;
}

Integer TComponentList::Add(TComponent* Component) { return TObjectList::Add(Component); }

void TComponentList::Insert(Integer Index, TComponent* Component) { TObjectList::Insert(Index, Component); }

Integer TComponentList::IndexOf(const TComponent* Component) const { return TObjectList::IndexOf(Component); }

Integer TComponentList::Remove(TComponent* Component) { return TObjectList::Remove(Component); }

TComponent* TComponentList::Items(Integer Index) const { return static_cast<TComponent*>(TObjectList::Items(Index)); }

void TComponentList::HandleFreeNotify(TComponent* Component) {
  // The component is on its way out: drop it, every time it is listed, without freeing it again.
  bool Owns = OwnsObjects();
  SetOwnsObjects(false);
  // Each Extract takes out the first match, and the last one makes Notify end the watch. The
  // nullptr answered for an absent item stops the loop.
  while (Extract(Component)) {
  }
  SetOwnsObjects(Owns);
}

void TComponentList::Notify(void* Ptr, TListNotification Action) {
  auto* Component = static_cast<TComponent*>(static_cast<TObject*>(Ptr));
  if (Action == lnAdded) {
    if (!FNexus) FNexus = new TComponentListNexus(this);
    FNexus->FreeNotification(Component);
  } else if (FNexus && (Action == lnExtracted || Action == lnDeleted) && IndexOf(Component) < 0) {
    // Still watched while listed again: freeing it (here or elsewhere) drops the other entries.
    FNexus->RemoveFreeNotification(Component);
  }
  // This comes last because it may free the component, and by then a watch no longer needed must
  // be gone.
  TObjectList::Notify(Ptr, Action);
}

// ---------------------------------------------------------------------------------------
// TThreadList

void TThreadList::Add(void* Item) {
  std::lock_guard Guard(FLock);
  if (FDuplicates == dupAccept || FList.IndexOf(Item) == -1) FList.Add(Item);
  else if (FDuplicates == dupError)
    throw EListError("List does not allow duplicates ($0%x)", {reinterpret_cast<NativeInt>(Item)});
}

void TThreadList::Clear() {
  std::lock_guard Guard(FLock);
  FList.Clear();
}

// The lock stays held on return, so each call needs an UnlockList from the same thread. The mutex
// is recursive, so that thread may still call Add or Remove meanwhile. Items added through the
// returned list bypass the duplicate check.
TList* TThreadList::LockList() {
  FLock.lock();
  return &FList;
}

void TThreadList::Remove(void* Item) {
  std::lock_guard Guard(FLock);
  FList.Remove(Item);
}

void TThreadList::UnlockList() { FLock.unlock(); }

// ---------------------------------------------------------------------------------------
// TBits

void TBits::Error() { throw EBitsError("Bits index out of range"); }

bool TBits::Bits(Integer Index) const {
  if (Index < 0 || Index >= FSize) Error();
  return FWords[size_t(Index) / 64] >> (Index % 64) & 1;
}

void TBits::SetBits(Integer Index, bool Value) {
  // The size that would hold the last index is past what an Integer counts.
  if (Index < 0 || Index == std::numeric_limits<Integer>::max()) Error();
  if (Index >= FSize) SetSize(Index + 1);
  UInt64 Mask = UInt64(1) << (Index % 64);
  if (Value) FWords[size_t(Index) / 64] |= Mask;
  else FWords[size_t(Index) / 64] &= ~Mask;
}

void TBits::SetSize(Integer Value) {
  if (Value < 0) Error();
  if (Value < FSize && Value % 64)  // bits beyond the new end must read as clear when regrown
    FWords[size_t(Value) / 64] &= (UInt64(1) << (Value % 64)) - 1;
  // Rounds up to whole words: 70 bits take 2. Shrinking to 70 has already masked word 1 down to
  // its low 6 bits.
  FWords.resize((size_t(Value) + 63) / 64, 0);
  FSize = Value;
}

Integer TBits::OpenBit() const {
  for (size_t W = 0; W < FWords.size(); ++W)
    if (FWords[W] != ~UInt64(0)) {
      // Inverting the word turns its lowest clear bit into the lowest set one. Unused bits of the
      // last word are clear, so a full set of 3 bits finds 3, which is the size.
      Integer I = Integer(W * 64) + __builtin_ctzll(~FWords[W]);
      return I < FSize ? I : FSize;
    }
  return FSize;
}

// ---------------------------------------------------------------------------------------
// Stacks and queues

void* TOrderedList::PopItem() {
  // On an empty list the default PeekItem raises the index error before anything is deleted, as
  // Last asks for index -1.
  void* Result = PeekItem();
  FList.Delete(FList.Count() - 1);
  return Result;
}

void TStack::PushItem(void* AItem) { List()->Add(AItem); }

// Pops take the end, so a queue adds at the front; each push shifts all waiting items.
void TQueue::PushItem(void* AItem) { List()->Insert(0, AItem); }

}  // namespace qw
