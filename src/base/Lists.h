// Lists of pointers, objects and classes; stacks, queues and bit sets.
#pragma once

#include <mutex>
#include <vector>

#include "base/Object.h"

namespace qw {

class TComponent;

enum TListNotification : Byte { lnAdded, lnExtracted, lnDeleted };
enum TDuplicates : Byte { dupIgnore, dupAccept, dupError };
/// How Assign combines a list with another: copy it, keep the items in both, add its items,
/// keep the items in only one of them, keep the own items it lacks, take its items this lacks.
enum TListAssignOp : Byte { laCopy, laAnd, laOr, laXor, laSrcUnique, laDestUnique };
using TListSortCompare = int (*)(void* Item1, void* Item2);

/// The quicksort of the class library's lists, on indexes: Compare(I, J) compares items I and
/// J, Exchange(I, J) swaps them. Equal items may change their order.
template <class TCompare, class TExchange>
void QuickSortIndexes(Integer L, Integer R, TCompare&& Compare, TExchange&& Exchange) {
  Integer I;
  do {
    I = L;
    Integer J = R, P = (L + R) >> 1;
    do {
      while (Compare(I, P) < 0) ++I;
      while (Compare(J, P) > 0) --J;
      if (I <= J) {
        if (I != J) Exchange(I, J);
        if (P == I) P = J;
        else if (P == J) P = I;
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) QuickSortIndexes(L, J, Compare, Exchange);
    L = I;
  } while (I < R);
}

/// The binary search of the class library's sorted lists: CompareAt(I) compares item I with the
/// sought item (< 0, 0, > 0). Index is the equal item found (the first of the equal items with
/// dupAccept), or where the sought item would go.
template <class TCompareAt>
bool FindSorted(Integer Count, TDuplicates Duplicates, TCompareAt&& CompareAt, Integer& Index) {
  bool Found = false;
  Integer L = 0, H = Count - 1;
  while (L <= H) {
    const Integer I = Integer((Cardinal(L) + Cardinal(H)) >> 1);
    const int C = CompareAt(I);
    if (C < 0) {
      L = I + 1;
    } else {
      H = I - 1;
      if (C == 0) {
        Found = true;
        if (Duplicates != dupAccept) L = I;
      }
    }
  }
  Index = L;
  return Found;
}

/// A list of pointers.
class TList : public TObject {
  QW_CLASS(TList, TObject)
public:
  TList() = default;
  ~TList() override;

  Integer Add(void* Item);
  virtual void Clear();
  void Delete(Integer Index);
  /// Raises EListError with Msg formatted with Data ("List index out of bounds (%d)").
  [[noreturn]] static void Error(const char* Msg, Integer Data);
  void Exchange(Integer Index1, Integer Index2);
  TList* Expand();
  /// Removes Item without the deleted notification; answers it, or nullptr when absent.
  void* Extract(void* Item);
  void* First() const { return Get(0); }
  void* Last() const { return Get(Count() - 1); }
  Integer IndexOf(const void* Item) const;
  void Insert(Integer Index, void* Item);
  void Move(Integer CurIndex, Integer NewIndex);
  /// Removes the nil items.
  void Pack();
  Integer Remove(void* Item);
  void Sort(TListSortCompare Compare);
  /// Combines this list with ListA by Op (laCopy: a copy of it); with ListB, this list is first
  /// made a copy of ListA and then combined with ListB. A nil list counts as an empty one.
  void Assign(TList* ListA, TListAssignOp Op = laCopy, TList* ListB = nullptr);

  Integer Count() const { return Integer(FList.size()); }
  void SetCount(Integer NewCount);
  Integer Capacity() const { return FCapacity; }
  void SetCapacity(Integer NewCapacity);
  void* Get(Integer Index) const;
  void Put(Integer Index, void* Item);
  void* operator[](Integer Index) const { return Get(Index); }
  void** List() { return FList.data(); }

protected:
  /// Told after an item was added, and after one was extracted or deleted.
  virtual void Notify(void* Ptr, TListNotification Action);
  /// Makes room when the list is full (Add, Insert, Expand): 4 more items up to 8, 16 more up to
  /// 64, a quarter more beyond.
  virtual void Grow();

private:
  std::vector<void*> FList;
  Integer FCapacity = 0;
};

/// A list of objects that frees the ones it drops when OwnsObjects.
class TObjectList : public TList {
  QW_CLASS(TObjectList, TList)
public:
  explicit TObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
  ~TObjectList() override;

  Integer Add(TObject* Obj) { return TList::Add(Obj); }
  void Insert(Integer Index, TObject* Obj) { TList::Insert(Index, Obj); }
  Integer IndexOf(const TObject* Obj) const { return TList::IndexOf(Obj); }
  Integer Remove(TObject* Obj) { return TList::Remove(Obj); }
  TObject* Extract(TObject* Item) { return static_cast<TObject*>(TList::Extract(Item)); }
  TObject* First() const { return static_cast<TObject*>(TList::First()); }
  TObject* Last() const { return static_cast<TObject*>(TList::Last()); }
  /// The index of the first object of class AClass (or of a descendant unless AExact).
  Integer FindInstanceOf(TClass AClass, bool AExact = true, Integer AStartAt = 0) const;
  TObject* Items(Integer Index) const { return static_cast<TObject*>(Get(Index)); }
  void SetItems(Integer Index, TObject* Obj) { Put(Index, Obj); }
  TObject* operator[](Integer Index) const { return Items(Index); }
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

protected:
  void Notify(void* Ptr, TListNotification Action) override;

private:
  bool FOwnsObjects;
};

/// A list of components that drops a component when it is freed elsewhere.
class TComponentList : public TObjectList {
  QW_CLASS(TComponentList, TObjectList)
public:
  explicit TComponentList(bool AOwnsObjects = true) : TObjectList(AOwnsObjects) {}
  ~TComponentList() override;

  Integer Add(TComponent* Component);
  void Insert(Integer Index, TComponent* Component);
  Integer IndexOf(const TComponent* Component) const;
  Integer Remove(TComponent* Component);
  TComponent* Items(Integer Index) const;
  TComponent* First() const { return Items(0); }
  TComponent* Last() const { return Items(Count() - 1); }
  TComponent* operator[](Integer Index) const { return Items(Index); }

protected:
  void Notify(void* Ptr, TListNotification Action) override;

private:
  friend class TComponentListNexus;
  void HandleFreeNotify(TComponent* Component);

  TComponent* FNexus = nullptr;
};

/// A list of class references.
class TClassList : public TList {
  QW_CLASS(TClassList, TList)
public:
  Integer Add(TClass AClass) { return TList::Add(const_cast<TMetaClass*>(AClass)); }
  void Insert(Integer Index, TClass AClass) { TList::Insert(Index, const_cast<TMetaClass*>(AClass)); }
  Integer IndexOf(TClass AClass) const { return TList::IndexOf(AClass); }
  Integer Remove(TClass AClass) { return TList::Remove(const_cast<TMetaClass*>(AClass)); }
  TClass Items(Integer Index) const { return static_cast<TClass>(Get(Index)); }
  TClass operator[](Integer Index) const { return Items(Index); }
};

/// A list guarded by a lock: LockList gives the list, UnlockList releases it.
class TThreadList : public TObject {
  QW_CLASS(TThreadList, TObject)
public:
  void Add(void* Item);
  void Clear();
  TList* LockList();
  void Remove(void* Item);
  void UnlockList();
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }

private:
  TList FList;
  std::recursive_mutex FLock;
  TDuplicates FDuplicates = dupIgnore;
};

/// A resizable array of bits.
class TBits : public TObject {
  QW_CLASS(TBits, TObject)
public:
  bool Bits(Integer Index) const;
  /// Sets bit Index, growing the array when Index is beyond its size.
  void SetBits(Integer Index, bool Value);
  bool operator[](Integer Index) const { return Bits(Index); }
  /// The index of the first clear bit (Size when all are set).
  Integer OpenBit() const;
  Integer Size() const { return FSize; }
  void SetSize(Integer Value);

private:
  [[noreturn]] static void Error();
  std::vector<UInt64> FWords;
  Integer FSize = 0;
};

/// The base of stacks and queues: Push, Pop and Peek over a list.
class TOrderedList : public TObject {
  QW_CLASS(TOrderedList, TObject)
public:
  Integer Count() const { return FList.Count(); }
  bool AtLeast(Integer ACount) const { return Count() >= ACount; }
  void* Push(void* AItem) {
    PushItem(AItem);
    return AItem;
  }
  void* Pop() { return PopItem(); }
  void* Peek() const { return PeekItem(); }

protected:
  virtual void PushItem(void* AItem) = 0;
  virtual void* PopItem();
  virtual void* PeekItem() const { return FList.Last(); }
  TList* List() { return &FList; }

private:
  TList FList;
};

/// Last in, first out.
class TStack : public TOrderedList {
  QW_CLASS(TStack, TOrderedList)
protected:
  void PushItem(void* AItem) override;
};

/// First in, first out.
class TQueue : public TOrderedList {
  QW_CLASS(TQueue, TOrderedList)
protected:
  void PushItem(void* AItem) override;
};

class TObjectStack : public TStack {
  QW_CLASS(TObjectStack, TStack)
public:
  TObject* Push(TObject* AObject) { return static_cast<TObject*>(TStack::Push(AObject)); }
  TObject* Pop() { return static_cast<TObject*>(TStack::Pop()); }
  TObject* Peek() const { return static_cast<TObject*>(TStack::Peek()); }
};

class TObjectQueue : public TQueue {
  QW_CLASS(TObjectQueue, TQueue)
public:
  TObject* Push(TObject* AObject) { return static_cast<TObject*>(TQueue::Push(AObject)); }
  TObject* Pop() { return static_cast<TObject*>(TQueue::Pop()); }
  TObject* Peek() const { return static_cast<TObject*>(TQueue::Peek()); }
};

}  // namespace qw
