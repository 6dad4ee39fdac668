/*
 * Supplies the script engine's common tools: sorted lists, record and method lists, block-based
 * stacks, property copying, object persistence and file systems chosen by a descriptor. Sorted
 * lists route lookups through Find and FindKey, whose order comes from CompareItems and
 * CompareKey. Persistence rests on component streaming: an object that is not a component travels
 * inside a temporary TPersHolder, and the text and file forms build on the binary one. File
 * systems sit in one process-wide cache, where each GetFileSystem needs a matching
 * ReleaseFileSystem until FinalizeFileSystems empties it.
 */
#include "script-engine/core/dcsystem.h"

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
#include "script-engine/core/dchook.h"
#include "script-engine/core/dclarklib.h"

namespace qw {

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

// Orders entries by address. CompareKey must agree with this order, because FindKey runs a binary
// search over a list that was arranged by CompareItems; a class that changes one has to keep the
// other consistent.
Integer TCustomSortedList::CompareItems(const void* Item1, const void* Item2) {
  return ComparePointers(Item1, Item2);
}

void TCustomSortedList::Delete(Integer Index) { FList.Delete(Index); }

// With dupAccept the search ends on the first of several equal entries (the place to insert
// before them); otherwise on the first equal entry it meets.
template <class TCompare> bool TCustomSortedList::Search(TCompare&& Compare, Integer& Index) {
  // The array pointer is read once for the whole search, so a comparison must not add to or delete
  // from the list.
  void** Items = FList.List();
  return FindSorted(Count(), Duplicates, [&](Integer I) { return Compare(Items[I]); }, Index);
}

// On a miss the meaning of Index depends on the mode: -1 in an unsorted list, the place to insert
// in a sorted one. With entries ordered 10, 20, 30, looking for 25 returns false with Index 2, and
// Add inserts there.
bool TCustomSortedList::Find(const void* Item, Integer& Index) {
  if (!FSorted) {
    Index = FList.IndexOf(Item);
    return Index >= 0;
  }
  return Search([&](const void* Entry) { return CompareItems(Entry, Item); }, Index);
}

// FindKey and IndexOfKey call each other, but on opposite values of FSorted: unsorted lists end in
// the linear scan of IndexOfKey, sorted ones in Search. Changing one branch alone could make them
// recurse without end.
bool TCustomSortedList::FindKey(const void* Key, Integer& Index) {
  if (!FSorted) {
    Index = IndexOfKey(Key);
    return Index >= 0;
  }
  return Search([&](const void* Entry) { return CompareKey(Entry, Key); }, Index);
}

// An unsorted list appends and does not look at Duplicates. In a sorted list dupIgnore returns the
// index of the entry already there and does not store Item, dupError throws, and dupAccept inserts
// in front of the equal entries.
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

// Null means either that no entry matches or that the matching entry is itself null.
void* TCustomSortedList::FindByKey(const void* Key) {
  Integer Index = IndexOfKey(Key);
  return Index >= 0 ? FList.Get(Index) : nullptr;
}

// A sorted list matches by CompareItems and an unsorted one by address. In a list ordered by key,
// the entry removed is thus one with an equal key.
Integer TCustomSortedList::Remove(const void* Item) {
  Integer Index;
  if (!Find(Item, Index)) return -1;
  Delete(Index);
  return Index;
}

void TCustomSortedList::RemoveAll(const void* Item) {
  while (Remove(Item) != -1) {
  }
}

void TCustomSortedList::DeleteAll() {
  while (Count() > 0) Delete(Count() - 1);
}

// Turning sorting on first walks from the end to see whether the entries are already in order and
// sorts just if a pair is not. Turning it off leaves the order as it is. Duplicates already in the
// list are kept, whatever the Duplicates setting says.
void TCustomSortedList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  FSorted = Value;
  if (!Value || Count() < 2) return;
  void** Items = FList.List();
  bool InOrder = true;
  for (Integer I = Count() - 1; I > 0 && InOrder; --I) InOrder = CompareItems(Items[I - 1], Items[I]) <= 0;
  if (InOrder) return;
  QuickSortIndexes(
      0, Count() - 1, [&](Integer I, Integer J) { return CompareItems(Items[I], Items[J]); },
      [&](Integer I, Integer J) { std::swap(Items[I], Items[J]); });
}

// Counts by address from the position IndexOf gives. An unsorted list is scanned to its end, so A,
// B, A gives 2 for A; a sorted one stops at the first different entry.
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

// Key is compared as a pointer value with what GetKey returns for the entry. An entry's key must
// not change while it is in a sorted list, or the binary search can miss it.
Integer TSortedKeyList::CompareKey(const void* Item, const void* Key) {
  return ComparePointers(GetKey(Item), Key);
}

Integer TSortedKeyList::CompareItems(const void* Item1, const void* Item2) {
  return ComparePointers(GetKey(Item1), GetKey(Item2));
}

// --- TRecordList -----------------------------------------------------------------------------

TRecordList::TRecordList(Integer RecordSize) : FRecordSize(std::max(RecordSize, 0)) {}

void TRecordList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= FCount) throw Exception("List index out of bounds (%d)", {Index});
}

// Capacity grows from 0 to 32 and then doubles: 64, 128 and so on. A null Rec adds a zeroed
// record. Rec must not point into this list, because growing may move the data before it is
// copied.
Integer TRecordList::Add(const void* Rec) {
  if (FCount >= FCapacity) SetCapacity(std::max({FCount, 2 * FCapacity, 32}));
  Byte* Dest = FData.data() + static_cast<size_t>(FCount) * static_cast<size_t>(FRecordSize);
  if (Rec) std::memcpy(Dest, Rec, static_cast<size_t>(FRecordSize));
  else std::memset(Dest, 0, static_cast<size_t>(FRecordSize));
  return FCount++;
}

// Points straight into the storage. A later Add, SetCapacity or Clear can invalidate the pointer,
// and Delete can shift a different record under it.
void* TRecordList::GetItem(Integer Index) {
  CheckIndex(Index);
  return FData.data() + static_cast<size_t>(Index) * static_cast<size_t>(FRecordSize);
}

void TRecordList::Delete(Integer Index) {
  CheckIndex(Index);
  size_t Size = static_cast<size_t>(FRecordSize);
  Byte* At = FData.data() + static_cast<size_t>(Index) * Size;
  // The ranges overlap, which memmove allows. Deleting index 1 of 4 records moves 4 - 1 - 1 = 2
  // records down; for the last record the size is 0.
  std::memmove(At, At + Size, static_cast<size_t>(FCount - Index - 1) * Size);
  --FCount;
}

void TRecordList::SetCount(Integer NewCount) {
  if (NewCount < 0) throw Exception("List index out of bounds (%d)", {NewCount});
  if (NewCount > FCapacity) SetCapacity(NewCount);
  // Records gained here are zeroed explicitly, since the bytes past FCount may still hold records
  // that were deleted or cut off earlier.
  if (NewCount > FCount)
    std::memset(FData.data() + static_cast<size_t>(FCount) * static_cast<size_t>(FRecordSize), 0,
                static_cast<size_t>(NewCount - FCount) * static_cast<size_t>(FRecordSize));
  FCount = NewCount;
}

// A negative capacity is refused by the same test, as FCount is never below 0. FData is sized in
// bytes, so 32 records of 16 bytes take 512.
void TRecordList::SetCapacity(Integer NewCapacity) {
  if (NewCapacity == FCapacity) return;
  // Shrinking below the records in use would lose them.
  if (NewCapacity < FCount) throw EListError("List capacity out of bounds (%d)", {NewCapacity});
  bool Shrinking = NewCapacity < FCapacity;
  FData.resize(static_cast<size_t>(NewCapacity) * static_cast<size_t>(FRecordSize));
  if (Shrinking) FData.shrink_to_fit();
  FCapacity = NewCapacity;
}

// Gives the memory back and resets the capacity, whereas SetCount(0) keeps both for reuse.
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

// Records are raw bytes, so the method is copied out rather than referred to; the caller's copy
// stays good when the list changes.
void TMethodList::GetItem(Integer Index, TMethod& Method) {
  std::memcpy(&Method, FRecords->GetItem(Index), sizeof(TMethod));
}

// Removes the first match and stops, so a method that was added twice stays in the list once.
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
  // The integers are kept directly in the list's pointer slots. These values are never addresses,
  // so the entries must not be freed or dereferenced.
  auto Value = reinterpret_cast<NativeInt>(Last());
  Delete(Count() - 1);
  return Value;
}

TVariantStack::~TVariantStack() {
  while (FCount > 0) Slot(--FCount) = Variant();
  for (Variant* Block : FBlocks) delete[] Block;
}

// FBlockArray mirrors FBlocks.data() and has to be refreshed after each push or pop, because the
// vector may move its array of block pointers. The blocks themselves stay put, so a Variant keeps
// its address while the stack grows.
void TVariantStack::AddBlock() {
  FBlocks.push_back(new Variant[BlockSlots]);
  FBlockArray = FBlocks.data();
}

void TVariantStack::ReleaseTopBlock() {
  delete[] FBlocks.back();
  FBlocks.pop_back();
  FBlockArray = FBlocks.data();
}

void TVariantStack::Pop(Variant* Dest) {
  if (FCount == 0) StackIsEmpty();
  Variant& Top = Slot(--FCount);
  if (Dest) *Dest = std::move(Top);
  else Top = Variant();
  // The mask is the remainder by BlockSlots, which must be a power of two. Zero means that the
  // slot just popped was the first of its block: going from BlockSlots + 1 entries to BlockSlots
  // empties the second block, and it is released.
  if ((FCount & (BlockSlots - 1)) == 0) ReleaseTopBlock();
}

void TVariantStack::Drop(Integer N) {
  if (N <= 0) return;
  // Checked before anything is touched, so a request for too many entries throws and leaves the
  // stack as it was.
  if (FCount < N) StackIsEmpty();
  // Whole top blocks first, then the rest from the top block.
  for (;;) {
    Integer InTop = FCount & (BlockSlots - 1);
    // A remainder of 0 means a full top block, as the stack is not empty here. With blocks of 8,
    // 11 entries and N = 5, the first round drops 3 and frees that block; then N = 2 is less than
    // 8, and the last two go one by one without emptying a block.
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
    // At a multiple of BlockSlots there is no block yet or the top one is full. Pop and Drop
    // release a block at the same boundary, so the number of blocks always fits FCount.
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
    // Taken out before it is freed, so a destructor that looks at the list does not find the dying
    // object. The loop reads Count afresh and copes with entries that are removed meanwhile.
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
    // Must come before Free: a comparison in a later search may read its entries through GetKey,
    // which a freed object would not survive.
    List->Delete(0);
    Free(Item);
  }
}

// Item is freed even if it was not in the list; the result is then -1.
Integer RemoveAndFree(TList* List, TObject* Item) {
  Integer Index = List->Remove(Item);
  Free(Item);
  return Index;
}

Integer RemoveSortedAndFree(TCustomSortedList* List, TObject* Item) {
  // The search needs Item alive, because comparing may read its key. Freeing it first would break
  // the lookup.
  Integer Index = List->Remove(Item);
  Free(Item);
  return Index;
}

// The entries must be blocks from malloc or its relatives, since they are released with std::free
// and no destructor runs. The caller's pointer ends up null.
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
  // Appending a list to itself would never end, because Count grows with each Add.
  if (Source == Dest) return;
  // Taking the larger value avoids shrinking a Dest that already has room to spare, and otherwise
  // grows it once instead of step by step.
  Dest->SetCapacity(std::max(Dest->Capacity(), Dest->Count() + Source->Count()));
  for (Integer I = 0; I < Source->Count(); ++I) Dest->Add(Source->Get(I));
}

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

bool ForEachInListBackwards(TList* List,
                            const std::function<void(void* Item, Integer Index, bool& Continue)>& Callback) {
  if (!List) return true;
  return WalkBackwards<void*>([&] { return List->Count(); }, [&](Integer I) { return List->Get(I); },
                              [&](void* Item, Integer Index) {
                                // Starts true, so a callback that does not touch it lets the walk
                                // go on.
                                bool Continue = true;
                                Callback(Item, Index, Continue);
                                return Continue;
                              });
}

// Sorts by position alone: Compare and Exchange receive indexes, so the caller may keep several
// arrays in step. The left part is sorted by recursion and the right part by the outer loop. Equal
// entries may change their relative order.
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
          // The pivot is known by its position, so P must follow it when it is moved. If the pivot
          // at 2 is exchanged with 0, P becomes 0; otherwise later comparisons would run against
          // another entry.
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

// Searches just as far as the shorter span reaches and returns the value of the first matching
// key. A null result can also be a stored null.
void* LookupParallel(std::span<void* const> Keys, std::span<void* const> Values, const void* Key) {
  size_t N = std::min(Keys.size(), Values.size());
  for (size_t I = 0; I < N; ++I)
    if (Keys[I] == Key) return Values[I];
  return nullptr;
}

// --- Routines on interface lists -------------------------------------------------------------------

void ReleaseInterfaces(TInterfaceArray& List) {
  while (!List.empty()) {
    // The reference is moved out and dropped at the end of the pass, after the erase. Code that
    // runs during the release therefore sees a list without this entry.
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
    // Held as a counted reference of its own, so the swaps below cannot change the value compared
    // against. That is why no position has to be tracked, unlike in QuickSortIndices.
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

void SortInterfaceList(TInterfaceArray& List, Integer (*Compare)(IInterface* A, IInterface* B)) {
  if (!List.empty()) SortInterfaces(List, 0, static_cast<Integer>(List.size()) - 1, Compare);
}

// --- Routines on string lists ---------------------------------------------------------------------

TStringList* CreateSortedStringList() {
  auto* List = new TStringList;
  List->SetSorted(true);
  return List;
}

void FreeStringsObjects(TStrings* Strings) {
  for (Integer I = Strings->Count() - 1; I >= 0; --I) {
    TObject* Obj = Strings->Objects(I);
    // The slot is cleared before the object is freed, so no dangling pointer can be read from the
    // list meanwhile. The strings themselves stay.
    Strings->SetObjects(I, nullptr);
    Free(Obj);
  }
}

void FreeStringListObjects(TStringList* List) {
  if (!List) return;
  // Runs on leaving the function, also when a destructor throws, so the list ends up empty either
  // way.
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

// The object slot holds the count as a number: adding the same name three times gives 1, 2, 3.
// Such a list must not be passed to FreeStringsObjects or FreeStringListObjects, which would take
// the counts for objects.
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
  // Each string carries its array index in the object slot, so the original position can still be
  // read after the strings are reordered. These are numbers, not objects to free.
  for (size_t I = 0; I < Items.size(); ++I) Strings->AddObject(Items[I], reinterpret_cast<TObject*>(NativeInt(I)));
}

void JoinStrings(TStringList* List, char Separator, AnsiString& Result) {
  Result.clear();
  for (Integer I = 0; I < List->Count(); ++I) {
    if (I) Result += Separator;
    Result += List->Strings(I);
  }
}

void EnumNamesToStrings(const TTypeInfo* TypeInfo, TStrings* Strings) {
  if (!TypeInfo || !Strings || TypeInfo->Kind != tkEnumeration) return;
  const auto* Enum = static_cast<const TEnumTypeInfo*>(TypeInfo);
  Strings->Clear();
  // The 64-bit counter lets the loop end even when MaxValue is the largest value of a 32-bit type,
  // where a narrower counter would overflow.
  for (Int64 V = Enum->MinValue; V <= Enum->MaxValue; ++V) Strings->Add(GetEnumName(TypeInfo, V));
}



// --- Runner root, named items and object persistence -------------------------------------------


QW_CLASS_IMPL(TAbstractScriptRunner, "dcsystem")
QW_PUBLISHED(TDCNamedItem, "dcsystem", Property("Name", &TDCNamedItem::Name))
QW_CLASS_IMPL(TCustomDCNamedItems, "dcsystem")
QW_CLASS_IMPL(TDCNamedItems, "dcsystem")
QW_PUBLISHED(TPersHolder, "dcsystem", Property("P", &TPersHolder::P))
QW_PUBLISHED(TDCExcepInfoWrapper, "dcsystem", Property("wCode", &TDCExcepInfoWrapper::wCode),
             Property("wReserved", &TDCExcepInfoWrapper::wReserved),
             Property("bstrSource", &TDCExcepInfoWrapper::bstrSource),
             Property("bstrDescription", &TDCExcepInfoWrapper::bstrDescription),
             Property("bstrHelpFile", &TDCExcepInfoWrapper::bstrHelpFile),
             Property("dwHelpContext", &TDCExcepInfoWrapper::dwHelpContext),
             Property("scode", &TDCExcepInfoWrapper::scode))
QW_PUBLISHED(TDCScriptErrorInfoWrapper, "dcsystem", Property("FilerID", &TDCScriptErrorInfoWrapper::FilerID),
             Property("FileName", &TDCScriptErrorInfoWrapper::FileName),
             Property("CharPos", &TDCScriptErrorInfoWrapper::CharPos),
             Property("LinePos", &TDCScriptErrorInfoWrapper::LinePos),
             Property("ExcepInfo", &TDCScriptErrorInfoWrapper::GetExcepInfo, &TDCScriptErrorInfoWrapper::SetExcepInfo))

void TDCNamedItem::Assign(TPersistent* Source) {
  if (Source && Source->Is<TDCNamedItem>())
    CopyPublishedProps(Source, this);
  else
    TCollectionItem::Assign(Source);
}

AnsiString TDCNamedItem::GetDisplayName() { return Name.empty() ? TCollectionItem::GetDisplayName() : Name; }
void TDCNamedItem::SetDisplayName(const AnsiString& Value) { Name = Value; }
void TDCNamedItem::ItemChanged() { Changed(false); }

TCustomDCNamedItems::TCustomDCNamedItems(TComponent* AOwner, TClass ItemClass)
    : TCollection(ItemClass), FOwner(AOwner) {
  // Clears FOwner when the owner dies first, so GetOwner does not return a dangling pointer and
  // the destructor knows that there is nothing left to unregister. A null owner is ignored by
  // AddFreeNotification.
  AddFreeNotification(AOwner, {OwnerFreed, this});
}

TCustomDCNamedItems::~TCustomDCNamedItems() {
  if (FOwner) RemoveFreeNotification(FOwner, {OwnerFreed, this});
}

void TCustomDCNamedItems::OwnerFreed(void* Data, TObject*) { static_cast<TCustomDCNamedItems*>(Data)->FOwner = nullptr; }

TPersistent* TCustomDCNamedItems::GetOwner() { return FOwner; }

void TCustomDCNamedItems::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  if (OnChange) OnChange(this);
  if (OnItemChange) OnItemChange(this, Item);
}

void TDCNamedItems::SaveToStream(TStream& Stream, Integer Format) {
  if (Format == 0) WriteObjectToStream(Stream, this);
  if (Format == 1) WriteObjectAsText(Stream, this);
}

// Format 0 writes the binary form and 1 the text form. With any other value no file is created or
// changed.
void TDCNamedItems::SaveToFile(std::string_view FileName, Integer Format) {
  if (Format == 0) SaveObjectToFile(this, FileName);
  if (Format == 1) SaveObjectToTextFile(this, FileName);
}

// Walks the properties of Source and looks each one up by name in Dest, so the classes may differ;
// a name that Dest lacks is passed over in CopyPropValue. Names in Exclude are left alone.
void CopyPublishedProps(TObject* Source, TObject* Dest, TStrings* Exclude) {
  if (!Source || !Dest || Source == Dest) return;
  for (const TPropInfo* P : GetPropList(Source->ClassType(), tkAny, false))
    if (!Exclude || Exclude->IndexOf(P->Name) < 0) CopyPropByName(Source, Dest, P->Name);
}

void CopyPropByName(TObject* Source, TObject* Dest, std::string_view Name) {
  CopyPropValue(Source, Dest, GetPropInfo(Source, Name), GetPropInfo(Dest, Name));
}

// The kind of the source property alone picks the accessors, so the target property must be of a
// compatible kind. A property without a setter is skipped. For a class property the object pointer
// goes to the target's setter, which decides what to do with it.
void CopyPropValue(TObject* Source, TObject* Dest, const TPropInfo* SI, const TPropInfo* DI) {
  if (!SI || !DI || !DI->SetProc) return;
  switch (PropType(SI)) {
    case tkInteger: case tkChar: case tkEnumeration: case tkSet:
      SetOrdProp(Dest, DI, GetOrdProp(Source, SI));
      break;
    case tkClass: SetObjectProp(Dest, DI, GetObjectProp(Source, SI)); break;
    case tkFloat: SetFloatProp(Dest, DI, GetFloatProp(Source, SI)); break;
    case tkString: case tkLString: SetStrProp(Dest, DI, GetStrProp(Source, SI)); break;
    case tkWString: case tkWChar: SetWideStrProp(Dest, DI, GetWideStrProp(Source, SI)); break;
    case tkVariant: SetVariantProp(Dest, DI, GetVariantProp(Source, SI)); break;
    default: break;  // methods, arrays, records, interfaces, Int64 and dynamic arrays stay
  }
}

// Without a property V is cleared, but for a kind not listed it keeps its old value, so callers
// should not take an unchanged V for a result. Ordinals, sets and characters arrive as integers,
// an enumeration for example as its position.
void GetPropAsVariant(TObject* Instance, const TPropInfo* PropInfo, Variant& V) {
  if (!PropInfo) {
    VarClear(V);
    return;
  }
  switch (PropType(PropInfo)) {
    case tkInteger: case tkChar: case tkEnumeration: case tkSet: case tkWChar:
      V = Variant(Integer(GetOrdProp(Instance, PropInfo)));
      break;
    case tkClass: V = ObjectToVariant(GetObjectProp(Instance, PropInfo)); break;  // as scripts see objects
    case tkFloat: V = Variant(GetFloatProp(Instance, PropInfo)); break;
    case tkString: case tkLString: V = Variant(GetStrProp(Instance, PropInfo)); break;
    case tkWString: V = Variant(GetWideStrProp(Instance, PropInfo)); break;
    case tkVariant: V = GetVariantProp(Instance, PropInfo); break;
    default: break;
  }
}

// Turns a Boolean true into the integer 1 and copies anything else unchanged. SetPropFromVariant
// relies on this to store the ordinal 1, not the -1 by which OLE variants represent true.
void VarCopyBoolAsInt(const Variant& Source, Variant& Dest) {
  Dest = Source;
  if (Dest.Type() == varBoolean && Dest.AsBoolean()) Dest = Variant(1);
}

void SetPropFromVariant(TObject* Instance, const TPropInfo* PropInfo, const Variant& V) {
  if (!PropInfo) return;
  switch (PropType(PropInfo)) {
    case tkInteger: case tkChar: case tkEnumeration: case tkSet: case tkWChar: {
      // Text for an ordinal property has to be a number, such as "2"; names of enumeration values
      // are not looked up.
      if (VarIsStr(V)) {
        SetOrdProp(Instance, PropInfo, StrToInt(V.AsString()));
      } else {
        Variant Copy;
        VarCopyBoolAsInt(V, Copy);
        SetOrdProp(Instance, PropInfo, Copy.AsInteger());
      }
      break;
    }
    case tkFloat: SetFloatProp(Instance, PropInfo, V.AsDouble()); break;
    case tkString: case tkLString: SetStrProp(Instance, PropInfo, V.AsString()); break;
    case tkWString: SetWideStrProp(Instance, PropInfo, V.AsWideString()); break;
    case tkVariant: SetVariantProp(Instance, PropInfo, V); break;
    // Object properties end up here too, so a value read by GetPropAsVariant from a class property
    // cannot be written back this way.
    default: break;
  }
}

void SetPropByName(TObject* Component, std::string_view PropName, const Variant& V) {
  if (!Component) return;
  if (const TPropInfo* P = GetPropInfo(Component, PropName)) SetPropFromVariant(Component, P, V);
}

void SetPropOfComponents(std::span<TObject* const> Components, std::string_view PropName, const Variant& V) {
  for (TObject* C : Components) SetPropByName(C, PropName, V);
}

// Components that have no Enabled property are passed over. The Boolean reaches the property as 1
// or 0 by way of VarCopyBoolAsInt.
void SetEnabledOfComponents(std::span<TObject* const> Components, bool Value) {
  SetPropOfComponents(Components, "Enabled", Variant(Value));
}

void ForEachPropOfKinds(TObject* Instance, TTypeKinds Kinds, bool OnlyStored, void* Data,
                        const TPropCallback& Callback) {
  if (!Callback || !Instance) return;
  for (const TPropInfo* P : GetPropList(Instance->ClassType(), Kinds, true))
    if (!OnlyStored || IsStoredProp(Instance, P)) Callback(Instance, P, Data);
}

void ForEachPublishedProp(TObject* Instance, bool OnlyStored, void* Data, const TPropCallback& Callback) {
  ForEachPropOfKinds(Instance, tkAny, OnlyStored, Data, Callback);
}

namespace {
// Reaches the protected owner query of any persistent object.
struct TOwnerQuery : TPersistent {
  static TPersistent* Of(TPersistent* P) { return (P->*&TOwnerQuery::GetOwner)(); }
};
}  // namespace

TPersistent* GetPersistentOwner(TObject* Obj) {
  // The cast yields null both for a null Obj and for an object that is not persistent, so either
  // gives a null owner.
  auto* P = dynamic_cast<TPersistent*>(Obj);
  return P ? TOwnerQuery::Of(P) : nullptr;
}

// A component is written as itself, anything else as the property P of a temporary holder.
// ReadObjectFromStream makes the same choice from its Instance, so data must be read back into an
// object of the same sort.
void WriteObjectToStream(TStream& Stream, TPersistent* Instance) {
  if (auto* C = dynamic_cast<TComponent*>(Instance)) {
    Stream.WriteComponent(C);
    return;
  }
  TPersHolder Holder(nullptr);
  Holder.P = Instance;
  Stream.WriteComponent(&Holder);
}

void ReadObjectFromStream(TStream& Stream, TPersistent* Instance) {
  BeginGlobalLoading();
  // Closes the loading block on each way out, including an exception from the stream; otherwise
  // the global loading state would stay open.
  TScopeExit End([] { EndGlobalLoading(); });
  if (auto* C = dynamic_cast<TComponent*>(Instance)) {
    Stream.ReadComponent(C);
    // Has to happen while the block is still open; End runs just after this, on return.
    NotifyGlobalLoading();
    return;
  }
  // An empty or fully read stream leaves Instance as it is.
  if (Stream.Position() >= Stream.Size()) return;
  TPersHolder Holder(nullptr);
  Holder.P = Instance;
  Stream.ReadComponent(&Holder);
}

void WriteObjectAsText(TStream& Stream, TPersistent* Instance) {
  TMemoryStream Binary;
  WriteObjectToStream(Binary, Instance);
  Binary.SetPosition(0);
  ObjectBinaryToText(&Binary, &Stream);
}

// The whole text is converted in memory before anything is read, so an error in the conversion
// surfaces before Instance is changed.
void ReadObjectFromText(TStream& Stream, TPersistent* Instance) {
  TMemoryStream Binary;
  ObjectTextToBinary(&Stream, &Binary);
  Binary.SetPosition(0);
  ReadObjectFromStream(Binary, Instance);
}

void SaveObjectToFile(TPersistent* Instance, std::string_view FileName) {
  // fmCreate empties an existing file at once, so its old content is gone even if the writing then
  // fails.
  TFileStream File(AnsiString(FileName), fmCreate);
  WriteObjectToStream(File, Instance);
}

void SaveObjectToTextFile(TPersistent* Instance, std::string_view FileName) {
  TFileStream File(AnsiString(FileName), fmCreate);
  WriteObjectAsText(File, Instance);
}

// Recognises the 16-bit resource header that may precede a binary form. Without a header, or with
// PeekOnly, the position is put back to where it was.
bool SkipResourceHeader(TStream& Stream, bool PeekOnly) {
  Int64 Start = Stream.Position();
  Byte Buffer[80] = {};
  // Reads one byte less than the buffer holds, so the zeroed last byte ends the name for strlen
  // even when the input has no terminator.
  Stream.Read(Buffer, 79);
  bool Header = Buffer[0] == 0xFF && Buffer[1] == 10;
  if (Header && !PeekOnly)
    Stream.SetPosition(Start + Int64(std::strlen(reinterpret_cast<const char*>(Buffer + 3))) + 10);
  else
    Stream.SetPosition(Start);
  return Header;
}

namespace {
/// A temporary root that carries a persistent object which is not a component.
std::unique_ptr<TPersHolder> HolderFor(TPersistent* Instance, TComponent*& Root) {
  // Root is the object to stream, and the returned pointer owns it if it had to be made. The
  // caller must keep that pointer for as long as it uses Root; it is null when Instance is a
  // component itself.
  Root = dynamic_cast<TComponent*>(Instance);
  if (Root) return nullptr;
  auto Holder = std::make_unique<TPersHolder>(nullptr);
  Holder->SetName("PersHolder");
  Holder->P = Instance;
  Root = Holder.get();
  return Holder;
}
}  // namespace

void SaveObjectToIniSection(TPersistent* Instance, std::string_view FileName, std::string_view Section) {
  TComponent* Root;
  auto Holder = HolderFor(Instance, Root);
  TMemoryStream State;
  {
    // The inner scope destroys the writer, which flushes its buffer into State. Without it, State
    // could still be incomplete when it is encoded below.
    TWriter Writer(&State, 4096);
    Writer.WriteDescendent(Root, nullptr);
  }
  AnsiString Text;
  HexEncode(State.Memory(), Integer(State.Size()), Text);
  std::vector<AnsiString> Lines;
  // Splits the encoded text at its zero characters into the lines of the section and drops empty
  // pieces: "AB", zero, "CD" gives the lines AB and CD.
  for (size_t Start = 0; Start < Text.size();) {
    size_t End = Text.find('\0', Start);
    if (End == AnsiString::npos) End = Text.size();
    if (End > Start) Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  // A null key removes the whole section, so no lines of a longer earlier state are left behind.
  if (WritePrivateProfileString(AnsiString(Section).c_str(), nullptr, nullptr, FileName) &&
      !WritePrivateProfileSection(Section, Lines, FileName))
    throw EWriteError("Cannot write section %s of %s", {AnsiString(Section), AnsiString(FileName)});
}

void LoadObjectFromIniSection(TPersistent* Instance, std::string_view FileName, std::string_view Section) {
  AnsiString Text;
  for (const AnsiString& Line : GetPrivateProfileSection(Section, FileName)) Text += Line;
  // A missing or empty section leaves Instance unchanged.
  if (Text.empty()) return;
  TMemoryStream State;
  HexDecode(Text, State);
  State.SetPosition(0);
  TComponent* Root;
  auto Holder = HolderFor(Instance, Root);
  TReader Reader(&State, 4096);
  Reader.SetRoot(Root);
  TFilerFlags Flags;
  Integer ChildPos;
  // The stream's header is consumed by hand, because ReadState expects to start at the properties.
  // The class and object names are read just to get past them and are not compared with Root.
  Reader.ReadSignature();
  Reader.ReadPrefix(Flags, ChildPos);
  Reader.ReadStr();  // class name
  Reader.ReadStr();  // object name
  Root->ReadState(&Reader);
}

AnsiString DesignerSettingsKey = "Software\\Quillwork\\Designer";

// If the key or the value is missing, Strings keeps what it had, so a caller can fill in defaults
// beforehand.
void LoadStringsFromRegistry(std::string_view Name, TStrings* Strings) {
  TRegistry Reg(KEY_READ);
  if (!Reg.OpenKeyReadOnly(DesignerSettingsKey) || !Reg.ValueExists(Name)) return;
  Strings->SetText(Reg.ReadString(Name));
}

void SaveStringsToRegistry(std::string_view Name, TStrings* Strings) {
  TRegistry Reg;
  if (!Reg.OpenKey(DesignerSettingsKey, true))
    throw EWriteError("Cannot open settings key %s", {DesignerSettingsKey});
  Reg.WriteString(Name, Strings->Text());
}

// --- Script error information --------------------------------------------------------------------

void TDCExcepInfoWrapper::Assign(TPersistent* Source) {
  if (Source && Source->Is<TDCExcepInfoWrapper>())
    CopyPublishedProps(Source, this);
  else
    TPersistent::Assign(Source);
}

void TDCExcepInfoWrapper::ToExcepInfo(EXCEPINFO& Info) const {
  // Resets the whole record first, so fields not assigned below do not keep values from an earlier
  // error.
  Info = EXCEPINFO{};
  Info.Code = wCode;
  Info.Source = bstrSource;
  Info.Description = bstrDescription;
  Info.HelpFile = bstrHelpFile;
  Info.HelpContext = DWORD(dwHelpContext);
  Info.SCode = scode;
}

TDCScriptErrorInfoWrapper::TDCScriptErrorInfoWrapper() : FExcepInfo(new TDCExcepInfoWrapper) {}
TDCScriptErrorInfoWrapper::~TDCScriptErrorInfoWrapper() { delete FExcepInfo; }

// The block is a length in native byte order followed by that many bytes of streamed properties;
// bytes beyond them are ignored. With a 4-byte length and a block of 20, a claim of 16 passes and
// 17 throws.
void TDCScriptErrorInfoWrapper::LoadFromBuffer(const void* Block, size_t BlockSize) {
  Cardinal Length = 0;
  if (BlockSize < sizeof(Length)) throw EReadError("Script error block too short");
  std::memcpy(&Length, Block, sizeof(Length));
  // Subtracting on this side cannot wrap, since the block is known to hold the length field.
  // Adding to Length instead could overflow for a huge claim.
  if (Length > BlockSize - sizeof(Length))
    throw EReadError("Script error block claims %u bytes of %u", {Length, Cardinal(BlockSize - sizeof(Length))});
  TMemoryStream Stream;
  Stream.WriteBuffer(static_cast<const Byte*>(Block) + sizeof(Length), Integer(Length));
  Stream.SetPosition(0);
  ReadObjectFromStream(Stream, this);
}

void TDCScriptErrorInfoWrapper::ToErrorInfo(TScriptErrorInfo& Info) const {
  Info.FilerID = FilerID;
  Info.FileName = FileName;
  Info.CharPos = CharPos;
  Info.LinePos = LinePos;
  FExcepInfo->ToExcepInfo(Info.ExcepInfo);
}

void Error(const AnsiString& Msg) { throw Exception(Msg); }

void RaiseErrorFmt(std::string_view Fmt, TVarRecs Args) { throw Exception(Format(Fmt, Args)); }



// --- Virtual file systems ------------------------------------------------------------------------


QW_CLASS_IMPL(TFileSystem, "dcsystem")
QW_CLASS_IMPL(EScriptFileError, "dcsystem")
QW_CLASS_IMPL(TWin32FileSystem, "dcsystem")

void TFileSystem::RenameFile(const AnsiString& OldName, const AnsiString& NewName) {
  if (!DoRename(OldName, NewName)) throw EScriptFileError("Can't rename file %s to file %s", {OldName, NewName});
}

void TFileSystem::DeleteFile(const AnsiString& FileName) {
  // A file that does not exist counts as deleted, so just a failed attempt on an existing one
  // throws.
  if (FileExists(FileName) && !DoDelete(FileName)) throw EScriptFileError("Can't delete file %s", {FileName});
}

void TFileSystem::GetBackupFileName(const AnsiString& FileName, AnsiString& BackupName) {
  AnsiString Ext = qw::ExtractFileExt(FileName);
  // Keeps the extension to four characters with its dot: ".pas" becomes ".~pas" and is cut to
  // ".~pa". A name without an extension gets ".~".
  AnsiString NewExt = Ext.empty() ? AnsiString(".~") : (".~" + Ext.substr(1)).substr(0, 4);
  BackupName = qw::ChangeFileExt(FileName, NewExt);
}

void TFileSystem::ChangeFileExt(const AnsiString& FileName, const AnsiString& Extension, AnsiString& Result) {
  Result = qw::ChangeFileExt(FileName, Extension);
}

void TFileSystem::ExtractFileExt(const AnsiString& FileName, AnsiString& Ext) { Ext = qw::ExtractFileExt(FileName); }

// With a current folder of /work, a.txt becomes /work/a.txt. Absolute and empty names pass
// unchanged, and so do all names while FCurrentDir is empty; those then depend on the process's
// current folder.
AnsiString TWin32FileSystem::Resolve(const AnsiString& FileName) {
  if (FileName.empty() || FileName[0] == PathDelim || FCurrentDir.empty()) return FileName;
  return IncludeTrailingPathDelimiter(FCurrentDir) + FileName;
}

void TWin32FileSystem::GetCurrentDir(AnsiString& Dir) { Dir = FCurrentDir.empty() ? qw::GetCurrentDir() : FCurrentDir; }

TStream* TWin32FileSystem::OpenStream(const AnsiString& FileName, Word Mode) {
  // The caller owns the returned stream and has to delete it.
  return new TFileStream(Resolve(FileName), Mode);
}

Integer TWin32FileSystem::FileAge(const AnsiString& FileName) { return qw::FileAge(Resolve(FileName)); }

bool TWin32FileSystem::DoRename(const AnsiString& OldName, const AnsiString& NewName) {
  return qw::RenameFile(Resolve(OldName), Resolve(NewName));
}

bool TWin32FileSystem::IsReadOnly(const AnsiString& FileName) {
  Integer Attr = FileGetAttr(Resolve(FileName));
  // -1 means that the attributes could not be read. It has all bits set, so without the first test
  // a missing file would seem to be read-only.
  return Attr != -1 && (Attr & faReadOnly) != 0;
}

bool TWin32FileSystem::DoDelete(const AnsiString& FileName) { return qw::DeleteFile(Resolve(FileName)); }

bool TWin32FileSystem::FileExists(const AnsiString& FileName) { return qw::FileExists(Resolve(FileName)); }

void TWin32FileSystem::GetTempFileName(const AnsiString& FileName, AnsiString& TempName) {
  AnsiString Path = Resolve(FileName);
  std::string Template = qw::ExtractFilePath(Path) + qw::ExtractFileName(Path) + "XXXXXX";
  // Replaces the six X at the end with a unique suffix and creates the file, next to FileName.
  // Just the descriptor is closed below: the empty file stays and reserves the name, so the caller
  // has to use or delete it.
  int Fd = mkstemp(Template.data());
  if (Fd < 0) {
    TempName.clear();
    throw EScriptFileError("Can't create temporary filename");
  }
  close(Fd);
  TempName = Template;
}

namespace {

struct TFileSystems {
  TFileSystem* Default = nullptr;
  struct TItem {
    std::unique_ptr<TFileSystem> FileSystem;
    Integer RefCount = 0;
  };
  // Descriptors are bytes: they are compared exactly.
  std::map<AnsiString, TItem> Cache;
  // The classes a descriptor may name. RegisterFileSystemClass adds to them and DescriptorClass
  // accepts no others.
  std::vector<TClass> Classes = {TWin32FileSystem::StaticClass()};
};

TFileSystems& FileSystems() {
  // Built on first use, so a class can be registered even during the static initialisation of
  // another unit.
  static TFileSystems S;
  return S;
}

/// The class a descriptor names, read from its stream header without making anything.
TClass DescriptorClass(TStream& Stream) {
  // The reader buffers ahead, so the stream's position afterwards says nothing about the end of
  // the header; GetFileSystem rewinds it before the real read.
  TReader Reader(&Stream, 4096);
  Reader.ReadSignature();
  TFilerFlags Flags;
  Integer ChildPos;
  Reader.ReadPrefix(Flags, ChildPos);
  AnsiString ClassName = Reader.ReadStr();
  for (TClass C : FileSystems().Classes)
    if (C->ClassNameIs(ClassName)) return C;
  throw EScriptFileError("%s is not a file system", {ClassName});
}

}  // namespace

void RegisterFileSystemClass(TClass FileSystemClass) {
  if (!FileSystemClass->InheritsFrom(TFileSystem::StaticClass()))
    throw EScriptFileError("%s is not a file system", {AnsiString(FileSystemClass->ClassName())});
  auto& Classes = FileSystems().Classes;
  if (std::find(Classes.begin(), Classes.end(), FileSystemClass) == Classes.end()) Classes.push_back(FileSystemClass);
}

TFileSystem* GetDefaultFileSystem() {
  TFileSystems& S = FileSystems();
  if (!S.Default) S.Default = new TWin32FileSystem(nullptr);
  return S.Default;
}

// Equal descriptors share one object: a second call returns the same pointer with a count of 2,
// and it takes two releases to destroy it. An empty descriptor gives the default file system,
// which is not counted.
TFileSystem* GetFileSystem(const AnsiString& Descriptor) {
  if (Descriptor.empty()) return GetDefaultFileSystem();
  TFileSystems& S = FileSystems();
  auto It = S.Cache.find(Descriptor);
  if (It != S.Cache.end()) {
    ++It->second.RefCount;
    return It->second.FileSystem.get();
  }
  TMemoryStream Stream;
  Stream.WriteBuffer(Descriptor.data(), Integer(Descriptor.size()));
  Stream.SetPosition(0);
  TClass Class = DescriptorClass(Stream);
  Stream.SetPosition(0);
  std::unique_ptr<TFileSystem> FS(static_cast<TFileSystem*>(Class->Create(nullptr)));
  Stream.ReadComponent(FS.get());
  TFileSystem* Result = FS.get();
  // Stored just after the component was read in full. If reading throws, the unique pointer frees
  // the half-made object and the cache keeps no trace of it.
  S.Cache[Descriptor] = {std::move(FS), 1};
  return Result;
}

// Null and the default file system are ignored, so callers may release whatever GetFileSystem gave
// them. When the count reaches 0 the object is destroyed, and remaining pointers to it are
// invalid.
void ReleaseFileSystem(TFileSystem* FileSystem) {
  TFileSystems& S = FileSystems();
  if (!FileSystem || FileSystem == S.Default) return;
  for (auto It = S.Cache.begin(); It != S.Cache.end(); ++It)
    if (It->second.FileSystem.get() == FileSystem) {
      if (--It->second.RefCount <= 0) S.Cache.erase(It);
      return;
    }
}

namespace {
/// Holds a file system for a scope.
struct TFileSystemUse {
  explicit TFileSystemUse(const AnsiString& Descriptor) : FS(GetFileSystem(Descriptor)) {}
  ~TFileSystemUse() { ReleaseFileSystem(FS); }
  // A copy would release the same reference twice.
  TFileSystemUse(const TFileSystemUse&) = delete;
  TFileSystemUse& operator=(const TFileSystemUse&) = delete;
  TFileSystem* FS;
};
}  // namespace

void GetFileExtension(const AnsiString& FileName, const AnsiString& Descriptor, AnsiString& Ext) {
  TFileSystemUse Use(Descriptor);
  Use.FS->ExtractFileExt(FileName, Ext);
}

// Resolves against the folder of BaseFile: with /p/main.pas, the name u.pas gives /p/u.pas. An
// empty name gives an empty result, not the folder.
void ExpandRelativeFileName(const AnsiString& BaseFile, const AnsiString& FileName, const AnsiString& Descriptor,
                            AnsiString& Result) {
  if (FileName.empty()) {
    Result.clear();
    return;
  }
  ExpandInFileSystem(ExtractFilePath(BaseFile), FileName, Descriptor, Result);
}

void ExpandInFileSystem(const AnsiString& Folder, const AnsiString& FileName, const AnsiString& Descriptor,
                        AnsiString& Result) {
  TFileSystemUse Use(Descriptor);
  // Expanded against the folder itself: no current folder, the process's or the file
  // system's, is changed for it.
  AnsiString Base = Folder;
  // Without a folder the file system's current one is used, and "." if that is empty too. An
  // absolute FileName makes the base irrelevant.
  if (Base.empty()) Use.FS->GetCurrentDir(Base);
  if (!FileName.empty() && FileName[0] == PathDelim)
    Result = ExpandFileName(FileName);
  else
    Result = ExpandFileName(IncludeTrailingPathDelimiter(Base.empty() ? AnsiString(".") : Base) + FileName);
}

void GetFormFileName(const AnsiString& UnitFileName, const AnsiString&, AnsiString& FormFileName) {
  FormFileName = ChangeFileExt(UnitFileName, ".dfm");
}

void GetTypeLibName(const GUID& LibId, AnsiString& Name) {
  Name.clear();
  TRegistry Reg(KEY_READ);
  Reg.SetRootKey(HKEY_CLASSES_ROOT);
  AnsiString Key = "TypeLib\\" + GUIDToString(LibId);
  if (!Reg.OpenKeyReadOnly(Key)) return;
  TStringList Versions;
  Reg.GetKeyNames(&Versions);
  Reg.CloseKey();
  if (Versions.Count() == 0) return;  // a key without a version names nothing
  // Takes the first version key in the order the registry lists them. The empty value name reads
  // the key's default value, where the type library's title is kept.
  if (Reg.OpenKeyReadOnly(Key + "\\" + Versions.Strings(0))) Name = Reg.ReadString("");
}

// Asks the dynamic loader which loaded module contains the address and turns that module's path
// into a handle. An address that lies in no loaded module gives null.
HMODULE GetModuleOfAddress(const void* Address) {
  Dl_info Info;
  link_map* Map = nullptr;
  if (!Address || !dladdr1(Address, &Info, reinterpret_cast<void**>(&Map), RTLD_DL_LINKMAP) || !Map) return nullptr;
  if (!Map->l_name || !*Map->l_name) return GetModuleHandle(nullptr);  // the main program
  return GetModuleHandle(Map->l_name);
}

void GetResourceTypeName(std::uintptr_t ResType, AnsiString& Name) {
  static const char* const Names[] = {"",        "CURSOR",       "BITMAP",   "ICON",         "MENU",   "DIALOG",
                                      "STRING",  "FONTDIR",      "FONT",     "ACCELERATOR",  "RCDATA", "MESSAGETABLE",
                                      "GROUP_CURSOR", "",        "GROUP_ICON", "",           "VERSION", "DLGINCLUDE",
                                      "",        "PLUGPLAY",     "VXD",      "ANICURSOR",    "ANIICON"};
  // As in the Windows resource functions, the argument is either a small number or the address of
  // a name. The table covers 0 to 22, so 10 gives "RCDATA"; anything larger must point to a
  // zero-terminated string.
  if (ResType > 22)
    Name = reinterpret_cast<const char*>(ResType);
  else
    Name = Names[ResType];
}

// Destroys the cached file systems whatever their counts, so no pointer from GetFileSystem may be
// used after this. The default is set to null and would be made anew on the next request.
void FinalizeFileSystems() {
  TFileSystems& S = FileSystems();
  S.Cache.clear();
  delete std::exchange(S.Default, nullptr);
}

}  // namespace qw
