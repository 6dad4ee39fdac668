// Engine lists and stacks, and the routines on lists, interface lists and string lists.
#include "script-engine/core/EngineBase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include "base/Events.h"
#include "base/Exceptions.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "base/FileHandles.h"
#include "base/Filer.h"
#include "base/FormStreams.h"
#include "base/Paths.h"
#include "base/Registry.h"
#include "base/Files.h"
#include "base/Modules.h"
#include "base/ProfileStrings.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "script-engine/core/Hub.h"
#include "script-engine/core/EngineRoutines.h"

namespace qw {

// Provides the engine's containers, namely pointer lists that can be kept sorted, lists of
// fixed-size records or methods, and stacks of integers and variants, along with free routines on
// object, interface and string lists. A sorted list routes lookups through one binary search,
// whose index on a miss is also the place where Add inserts. Record lists keep raw bytes in one
// growing buffer, while the variant stack adds and releases fixed blocks, so its values do not
// move as it grows. The freeing routines mostly detach an entry from its container before
// destroying it, so a destructor that looks at the container no longer finds it.
QW_CLASS_IMPL(TFastList, "dcsystem")
QW_CLASS_IMPL(TCustomSortedList, "dcsystem")
QW_CLASS_IMPL(TSortedList, "dcsystem")
QW_CLASS_IMPL(TSortedKeyList, "dcsystem")
QW_CLASS_IMPL(TRecordList, "dcsystem")
QW_CLASS_IMPL(TMethodList, "dcsystem")
QW_CLASS_IMPL(TIntStack, "dcsystem")
QW_CLASS_IMPL(TVariantStack, "dcsystem")

namespace {

[[noreturn]] void StackIsEmpty() { throw Exception("Stack is empty"); }

// Addresses compared in full width, so that no two objects compare equal or out of order.
Integer ComparePointers(const void* A, const void* B) {
  auto X = reinterpret_cast<std::uintptr_t>(A), Y = reinterpret_cast<std::uintptr_t>(B);
  return X < Y ? -1 : X > Y ? 1 : 0;
}

}  // namespace

// --- Sorted lists ------------------------------------------------------------------------------

Integer TCustomSortedList::CompareKey(const void* Item, const void* Key) { return ComparePointers(Item, Key); }

Integer TCustomSortedList::CompareItems(const void* Item1, const void* Item2) { return ComparePointers(Item1, Item2); }

// Remove and DeleteAll take entries out through this method. The entry is only dropped from the
// list, not freed.
void TCustomSortedList::Delete(Integer Index) { FList.Delete(Index); }

// With dupAccept the search ends on the first of several equal entries (the place to insert
// before them); otherwise on the first equal entry it meets.
template <class TCompare>
bool TCustomSortedList::Search(TCompare&& Compare, Integer& Index) {
  void** Items = FList.List();
  return FindSorted(
      Count(), Duplicates, [&](Integer I) { return Compare(Items[I]); }, Index);
}

// Unsorted, an entry matches if it is the same pointer, and Index is -1 on a miss. Sorted, a match
// means that CompareItems returns 0, and on a miss Index is the place where the item belongs.
bool TCustomSortedList::Find(const void* Item, Integer& Index) {
  if (!FSorted) {
    Index = FList.IndexOf(Item);
    return Index >= 0;
  }
  return Search([&](const void* Entry) { return CompareItems(Entry, Item); }, Index);
}

// Calls IndexOfKey only when unsorted, while IndexOfKey calls back only when sorted, so the two
// never recurse endlessly. Changing the condition in one requires the same change in the other.
bool TCustomSortedList::FindKey(const void* Key, Integer& Index) {
  if (!FSorted) {
    Index = IndexOfKey(Key);
    return Index >= 0;
  }
  return Search([&](const void* Entry) { return CompareKey(Entry, Key); }, Index);
}

// Duplicates matters only while the list is sorted; an unsorted list appends whatever it gets.
// With dupIgnore the index of the entry already there is returned and Item is not stored. With
// dupAccept the new item goes in front of its equals.
Integer TCustomSortedList::Add(void* Item) {
  if (!FSorted) return FList.Add(Item);
  Integer Index;
  if (Find(Item, Index)) {
    if (Duplicates == dupIgnore) return Index;
    if (Duplicates == dupError) throw Exception("Can't insert duplicate item");
  }
  FList.Insert(Index, Item);
  return Index;
}

Integer TCustomSortedList::IndexOf(const void* Item) {
  Integer Index;
  return Find(Item, Index) ? Index : -1;
}

Integer TCustomSortedList::IndexOfKey(const void* Key) {
  Integer Index;
  if (FSorted) return FindKey(Key, Index) ? Index : -1;
  for (Integer I = 0; I < Count(); ++I)
    if (CompareKey(FList.List()[I], Key) == 0) return I;
  return -1;
}

// Returns nullptr when no entry has the key.
void* TCustomSortedList::FindByKey(const void* Key) {
  Integer Index = IndexOfKey(Key);
  return Index >= 0 ? FList.Get(Index) : nullptr;
}

// Returns the index the entry had, or -1 if it was not found; RemoveAll relies on the -1 to end
// its loop.
Integer TCustomSortedList::Remove(const void* Item) {
  Integer Index;
  if (!Find(Item, Index)) return -1;
  Delete(Index);
  return Index;
}

void TCustomSortedList::RemoveAll(const void* Item) {
  while (Remove(Item) != -1) {}
}

// Deletes from the end, so no remaining entries have to be shifted down.
void TCustomSortedList::DeleteAll() {
  while (Count() > 0) Delete(Count() - 1);
}

// Switching sorting off keeps the present order. Switching it on sorts at once, because the binary
// search depends on it, but leaves duplicates already in the list.
void TCustomSortedList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  FSorted = Value;
  if (!Value || Count() < 2) return;
  void** Items = FList.List();
  bool InOrder = true;
  // Compares neighbours from the end and stops at the first pair out of order, so a list that is
  // already sorted costs one pass and no swaps.
  for (Integer I = Count() - 1; I > 0 && InOrder; --I) InOrder = CompareItems(Items[I - 1], Items[I]) <= 0;
  if (InOrder) return;
  QuickSortIndexes(
      0, Count() - 1, [&](Integer I, Integer J) { return CompareItems(Items[I], Items[J]); },
      [&](Integer I, Integer J) { std::swap(Items[I], Items[J]); });
}

// Counts entries that are the same pointer. In an unsorted list copies may be scattered, so the
// scan runs to the end; in a sorted one it stops at the first different entry.
Integer TCustomSortedList::CountOf(const void* Item) {
  Integer Index = IndexOf(Item);
  if (Index < 0) return 0;
  Integer N = 0;
  for (Integer I = Index; I < Count(); ++I) {
    if (FList.List()[I] == Item) ++N;
    else if (FSorted) break;
  }
  return N;
}

// Only Item is passed through GetKey, since Key is a key already. Keys are compared as addresses,
// not by what they point to.
Integer TSortedKeyList::CompareKey(const void* Item, const void* Key) { return ComparePointers(GetKey(Item), Key); }

Integer TSortedKeyList::CompareItems(const void* Item1, const void* Item2) {
  return ComparePointers(GetKey(Item1), GetKey(Item2));
}

// --- TRecordList -----------------------------------------------------------------------------

TRecordList::TRecordList(Integer RecordSize) : FRecordSize(std::max(RecordSize, 0)) {}

void TRecordList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= FCount) throw Exception("List index out of bounds (%d)", {Index});
}

// A null Rec adds a record filled with zeros. When full, the capacity doubles from a minimum of
// 32, so it goes 0, 32, 64, 128.
Integer TRecordList::Add(const void* Rec) {
  if (FCount >= FCapacity) SetCapacity(std::max({FCount, 2 * FCapacity, 32}));
  Byte* Dest = FData.data() + static_cast<size_t>(FCount) * static_cast<size_t>(FRecordSize);
  if (Rec) std::memcpy(Dest, Rec, static_cast<size_t>(FRecordSize));
  else std::memset(Dest, 0, static_cast<size_t>(FRecordSize));
  return FCount++;
}

// The pointer leads straight into the buffer. It is valid only until the capacity changes, and a
// Delete at or before Index puts another record under it.
void* TRecordList::GetItem(Integer Index) {
  CheckIndex(Index);
  return FData.data() + static_cast<size_t>(Index) * static_cast<size_t>(FRecordSize);
}

// Closes the gap by moving the later records down as raw bytes; memmove is needed because source
// and target overlap. With 5 records, deleting index 1 moves 3 of them. The capacity stays as it
// is.
void TRecordList::Delete(Integer Index) {
  CheckIndex(Index);
  size_t Size = static_cast<size_t>(FRecordSize);
  Byte* At = FData.data() + static_cast<size_t>(Index) * Size;
  std::memmove(At, At + Size, static_cast<size_t>(FCount - Index - 1) * Size);
  --FCount;
}

void TRecordList::SetCount(Integer NewCount) {
  if (NewCount < 0) throw Exception("List index out of bounds (%d)", {NewCount});
  if (NewCount > FCapacity) SetCapacity(NewCount);
  // Slots beyond the old count can still hold bytes of deleted records, so they are cleared before
  // they count as records again.
  if (NewCount > FCount)
    std::memset(FData.data() + static_cast<size_t>(FCount) * static_cast<size_t>(FRecordSize), 0,
                static_cast<size_t>(NewCount - FCount) * static_cast<size_t>(FRecordSize));
  FCount = NewCount;
}

void TRecordList::SetCapacity(Integer NewCapacity) {
  if (NewCapacity == FCapacity) return;
  // Shrinking below the records in use would lose them.
  if (NewCapacity < FCount) throw EListError("List capacity out of bounds (%d)", {NewCapacity});
  bool Shrinking = NewCapacity < FCapacity;
  FData.resize(static_cast<size_t>(NewCapacity) * static_cast<size_t>(FRecordSize));
  if (Shrinking) FData.shrink_to_fit();
  // Updated only after the resize has succeeded, so if the allocation throws, the old capacity
  // still describes the buffer.
  FCapacity = NewCapacity;
}

void TRecordList::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FCount = FCapacity = 0;
}

// --- TMethodList -----------------------------------------------------------------------------

TMethodList::TMethodList() : FRecords(new TRecordList(sizeof(TMethod))) {}

TMethodList::~TMethodList() { delete FRecords; }

Integer TMethodList::Add(const TMethod& Method) { return FRecords->Add(&Method); }

void TMethodList::Delete(Integer Index) { FRecords->Delete(Index); }

// Copies the method out, so the caller holds nothing that points into the list. A bad index throws
// from CheckIndex.
void TMethodList::GetItem(Integer Index, TMethod& Method) {
  std::memcpy(&Method, FRecords->GetItem(Index), sizeof(TMethod));
}

// Removes the first equal method only and returns at once; if there is none, nothing happens.
void TMethodList::Remove(const TMethod& Method) {
  for (Integer I = 0; I < FRecords->Count(); ++I) {
    TMethod M;
    GetItem(I, M);
    if (M == Method) {
      Delete(I);
      return;
    }
  }
}

// --- Stacks ------------------------------------------------------------------------------------

NativeInt TIntStack::Pop() {
  if (Count() == 0) StackIsEmpty();
  // The integers are stored as the bits of the list's pointers and are never dereferenced.
  auto Value = reinterpret_cast<NativeInt>(Last());
  Delete(Count() - 1);
  return Value;
}

// Empties the used slots from the top down first, so values are released in the order Pop would
// have taken them, and only then frees the blocks.
TVariantStack::~TVariantStack() {
  while (FCount > 0) Slot(--FCount) = Variant();
  for (Variant* Block : FBlocks) delete[] Block;
}

void TVariantStack::AddBlock() {
  FBlocks.push_back(new Variant[BlockSlots]);
  // FBlockArray caches the vector's data pointer. A push may move that data, so the cache is
  // refreshed after each change.
  FBlockArray = FBlocks.data();
}

void TVariantStack::ReleaseTopBlock() {
  delete[] FBlocks.back();
  FBlocks.pop_back();
  FBlockArray = FBlocks.data();
}

// A null Dest discards the value.
void TVariantStack::Pop(Variant* Dest) {
  if (FCount == 0) StackIsEmpty();
  Variant& Top = Slot(--FCount);
  if (Dest) *Dest = std::move(Top);
  else Top = Variant();
  // BlockSlots must be a power of two for this mask to work. A count at a multiple of it means
  // that the popped slot was the first of its block, so the block is now empty. Top must not be
  // used after this.
  if ((FCount & (BlockSlots - 1)) == 0) ReleaseTopBlock();
}

void TVariantStack::Drop(Integer N) {
  if (N <= 0) return;
  // Checked for the whole of N beforehand, so a drop that is too large throws without removing
  // anything.
  if (FCount < N) StackIsEmpty();
  // Whole top blocks first, then the rest from the top block.
  for (;;) {
    // A remainder of 0 means the top block is full, not empty. If BlockSlots were 256, dropping
    // 400 of 600 would clear 88, then 256, and then 56 from the next block, leaving 200. The last
    // part always leaves its block partly used, so that block is kept.
    Integer InTop = FCount & (BlockSlots - 1);
    if (InTop == 0) InTop = BlockSlots;
    if (N < InTop) break;
    for (Integer I = 0; I < InTop; ++I) Slot(--FCount) = Variant();
    ReleaseTopBlock();
    N -= InTop;
    if (N == 0) return;
  }
  while (N-- > 0) Slot(--FCount) = Variant();
}

void TVariantStack::Reserve(Integer N) {
  // Slots not in use are kept Empty, so taking them is all it needs; new blocks start Empty.
  while (N > 0) {
    // Emptied blocks are released immediately, so a count on a block boundary means there is no
    // free slot at all. With 256 slots per block, reserving 10 at a count of 250 takes 6, adds a
    // block and takes 4 more.
    if ((FCount & (BlockSlots - 1)) == 0) AddBlock();
    Integer Free = BlockSlots - (FCount & (BlockSlots - 1));
    Integer Take = std::min(N, Free);
    FCount += Take;
    N -= Take;
  }
}

// --- Routines on lists -------------------------------------------------------------------------

void FreeListObjects(TList* List) {
  while (List->Count() > 0) {
    auto* Item = static_cast<TObject*>(List->First());
    // Removed before it is freed, so a destructor that looks at the list does not meet a dying
    // object. The count is read afresh on each pass, so the list may also shrink meanwhile.
    List->Delete(0);
    Free(Item);
  }
}

void FreeListWithObjects(TObject* List) {
  if (!List) return;
  TList* L = As<TList>(List);
  FreeListObjects(L);
  Free(L);
}

void FreeSortedListItems(TCustomSortedList* List) {
  while (List->Count() > 0) {
    auto* Item = static_cast<TObject*>(List->Items(0));
    List->Delete(0);
    Free(Item);
  }
}

// Item is freed even if it was not in the list.
Integer RemoveAndFree(TList* List, TObject* Item) {
  Integer Index = List->Remove(Item);
  Free(Item);
  return Index;
}

Integer RemoveSortedAndFree(TCustomSortedList* List, TObject* Item) {
  // Has to come before Free, because a sorted search may read the item's key.
  Integer Index = List->Remove(Item);
  Free(Item);
  return Index;
}

// For lists whose entries are plain blocks from malloc: no destructors run. The caller's pointer
// ends up null.
void FreeMemBlocksAndNil(TList*& List) {
  if (!List) return;
  for (Integer I = 0; I < List->Count(); ++I) std::free(List->Get(I));
  List->Clear();
  FreeAndNil(List);
}

void CopyListItems(TList* Source, TList* Dest) {
  if (Source == Dest) return;
  Dest->Assign(Source);
}

void AppendListItems(TList* Source, TList* Dest) {
  if (Source == Dest) return;
  // Grows at most once for the whole batch and never reduces a larger capacity.
  Dest->SetCapacity(std::max(Dest->Capacity(), Dest->Count() + Source->Count()));
  for (Integer I = 0; I < Source->Count(); ++I) Dest->Add(Source->Get(I));
}

// Order does not matter: it is enough that the counts agree and that B contains each item of A.
bool ListsHoldSameItems(TList* A, TList* B) {
  if (A->Count() != B->Count()) return false;
  for (Integer I = 0; I < A->Count(); ++I)
    if (B->IndexOf(A->Get(I)) < 0) return false;
  return true;
}

bool ListsIntersect(TList* A, TList* B) {
  for (Integer I = 0; I < A->Count(); ++I)
    if (B->IndexOf(A->Get(I)) >= 0) return true;
  return false;
}

// Returns true if the walk was not stopped, which includes a null list. The callback stops it by
// setting Continue to false.
bool ForEachInListBackwards(TList* List,
                            const std::function<void(void* Item, Integer Index, bool& Continue)>& Callback) {
  if (!List) return true;
  return WalkBackwards<void*>([&] { return List->Count(); }, [&](Integer I) { return List->Get(I); },
                              [&](void* Item, Integer Index) {
                                bool Continue = true;
                                Callback(Item, Index, Continue);
                                return Continue;
                              });
}

// Sorts through indices alone, so the caller may keep the data in any form. The left part is
// handled by recursion and the right part by the outer loop. Compare must return 0 for an element
// against itself, because that is what stops the inner scans.
void QuickSortIndices(Integer L, Integer R, const std::function<Integer(Integer I, Integer J)>& Compare,
                      const std::function<void(Integer I, Integer J)>& Exchange) {
  while (L < R) {
    Integer P = (L + R) >> 1, I = L, J = R;
    do {
      while (Compare(I, P) < 0) ++I;
      while (Compare(J, P) > 0) --J;
      if (I <= J) {
        if (I != J && Compare(I, J) != 0) {
          Exchange(I, J);
          // The pivot is known only by its index, so P must follow when the pivot itself is
          // exchanged. For the keys 3, 1, 2 the pivot is index 1; swapping 0 and 1 gives 1, 3, 2,
          // and P becomes 0.
          if (P == I) P = J;
          else if (P == J) P = I;
        }
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) QuickSortIndices(L, J, Compare, Exchange);
    L = I;
  }
}

TList* CreateList() { return new TList(); }

// Returns the value for the first matching key. Surplus entries of the longer array are ignored.
void* LookupParallel(std::span<void* const> Keys, std::span<void* const> Values, const void* Key) {
  size_t N = std::min(Keys.size(), Values.size());
  for (size_t I = 0; I < N; ++I)
    if (Keys[I] == Key) return Values[I];
  return nullptr;
}

// --- Routines on interface lists -------------------------------------------------------------------

void ReleaseInterfaces(TInterfaceArray& List) {
  while (!List.empty()) {
    // The reference is moved to a local and its entry erased before the local releases it at the
    // end of the pass. Code that runs during the release therefore sees an array without that
    // entry.
    ComPtr<IInterface> First = std::move(List.front());
    List.erase(List.begin());
  }
}

void FreeInterfaceListAndNil(TInterfaceArray*& List) {
  if (!List) return;
  ReleaseInterfaces(*List);
  delete List;
  List = nullptr;
}

namespace {

void SortInterfaces(TInterfaceArray& List, Integer L, Integer R, Integer (*Compare)(IInterface*, IInterface*)) {
  while (L < R) {
    Integer I = L, J = R;
    // The pivot is held as a reference of its own, so swaps cannot change it and its index need
    // not be tracked as in QuickSortIndices.
    ComPtr<IInterface> Pivot = List[static_cast<size_t>((L + R) >> 1)];
    do {
      while (Compare(List[static_cast<size_t>(I)].Get(), Pivot.Get()) < 0) ++I;
      while (Compare(List[static_cast<size_t>(J)].Get(), Pivot.Get()) > 0) --J;
      if (I <= J) {
        std::swap(List[static_cast<size_t>(I)], List[static_cast<size_t>(J)]);
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) SortInterfaces(List, L, J, Compare);
    L = I;
  }
}

}  // namespace

// Compare returns a negative number, 0 or a positive number, and must give 0 for an interface
// compared with itself.
void SortInterfaceList(TInterfaceArray& List, Integer (*Compare)(IInterface* A, IInterface* B)) {
  if (!List.empty()) SortInterfaces(List, 0, static_cast<Integer>(List.size()) - 1, Compare);
}

// --- Routines on string lists ---------------------------------------------------------------------

TStringList* CreateSortedStringList() {
  // The caller owns the list.
  auto* List = new TStringList;
  List->SetSorted(true);
  return List;
}

// The strings themselves stay. Each object slot is cleared before its object is freed, so the list
// never refers to a freed object.
void FreeStringsObjects(TStrings* Strings) {
  for (Integer I = Strings->Count() - 1; I >= 0; --I) {
    TObject* Obj = Strings->Objects(I);
    Strings->SetObjects(I, nullptr);
    Free(Obj);
  }
}

void FreeStringListObjects(TStringList* List) {
  if (!List) return;
  // Clears the strings on leaving the function, even if a destructor throws halfway through.
  TScopeExit Clear([List] { List->Clear(); });
  for (Integer I = 0; I < List->Count(); ++I) {
    TObject* Obj = List->Objects(I);
    List->SetObjects(I, nullptr);
    Free(Obj);
  }
}

void DeleteString(TStrings* Strings, std::string_view S) {
  Integer Index = Strings->IndexOf(S);
  if (Index >= 0) Strings->Delete(Index);
}

// The object slot holds the count itself, not a pointer: 1 on the first call for a name, 2 on the
// second. Such a list must not be passed to the routines that free a list's objects.
void IncNameCount(TStringList* List, std::string_view Name) {
  Integer Index = List->IndexOf(Name);
  if (Index < 0) {
    List->AddObject(AnsiString(Name), reinterpret_cast<TObject*>(NativeInt(1)));
    return;
  }
  List->SetObjects(Index, reinterpret_cast<TObject*>(NameCountAt(List, Index) + 1));
}

NativeInt NameCountAt(TStringList* List, Integer Index) { return reinterpret_cast<NativeInt>(List->Objects(Index)); }

void ForEachString(TStrings* Strings, const std::function<void(const AnsiString& S)>& Callback) {
  for (Integer I = 0; I < Strings->Count(); ++I) Callback(Strings->Strings(I));
}

void SetStringsFromArray(TStrings* Strings, std::span<const AnsiString> Items) {
  TUpdateScope Update(*Strings);
  Strings->Clear();
  // Each string carries its index in Items as its object, so its original position can still be
  // read if the list reorders it. These are numbers, not objects to free.
  for (size_t I = 0; I < Items.size(); ++I) Strings->AddObject(Items[I], reinterpret_cast<TObject*>(NativeInt(I)));
}

void JoinStrings(TStringList* List, char Separator, AnsiString& Result) {
  Result.clear();
  for (Integer I = 0; I < List->Count(); ++I) {
    // Tests the index rather than whether Result is empty, so an empty first string still gets its
    // separator: an empty string and b joined with a comma give ,b.
    if (I) Result += Separator;
    Result += List->Strings(I);
  }
}

void EnumNamesToStrings(const TTypeInfo* TypeInfo, TStrings* Strings) {
  // Anything but an enumeration leaves Strings as it was, not cleared.
  if (!TypeInfo || !Strings || TypeInfo->Kind != tkEnumeration) return;
  const auto* Enum = static_cast<const TEnumTypeInfo*>(TypeInfo);
  Strings->Clear();
  // Both bounds are included. Counting in Int64 lets the loop end even when MaxValue is the
  // largest 32-bit number.
  for (Int64 V = Enum->MinValue; V <= Enum->MaxValue; ++V) Strings->Add(GetEnumName(TypeInfo, V));
}

}  // namespace qw
