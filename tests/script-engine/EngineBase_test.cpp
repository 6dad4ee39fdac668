/*
 * Exercises the support routines of the script engine: lists and stacks, string and interface
 * lists, object persistence, script error blocks, and virtual file systems. Small helper classes
 * make hidden behaviour visible, either by counting comparisons, deletions and destructions or by
 * publishing properties that the persistence routines can find. The container tests fix ordering,
 * growth and bounds errors, mostly with sizes chosen to cross a block or capacity limit. The
 * persistence and file system tests write an object to a stream, block, file or descriptor and
 * then check what comes back from it. Static counters and the file system registry outlive a
 * single test, so those tests reset or finalize them.
 */
#include "script-engine/core/EngineBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/Events.h"
#include "base/Exceptions.h"
#include "base/Files.h"
#include "base/Modules.h"
#include "base/Paths.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/TypInfo.h"
#include "support/TestSupport.h"

namespace qw {
namespace {

// --- Sorted lists ------------------------------------------------------------------------------

struct Entry {
  // Key alone decides the order. Tag tells entries with equal keys apart in the expected strings.
  Integer Key;
  const char* Tag;
};

/// Orders entries by their key; counts the calls of the virtual operations.
class TEntryList : public TSortedList {
public:
  // Only comparisons between two entries are counted; key lookups through CompareKey leave
  // Compares alone. The subtraction gives the right sign because the keys here are small.
  Integer CompareItems(const void* A, const void* B) override {
    ++Compares;
    return Item(A)->Key - Item(B)->Key;
  }
  Integer CompareKey(const void* A, const void* Key) override {
    return Item(A)->Key - *static_cast<const Integer*>(Key);
  }
  // Counts first, then lets the base class remove the entry. The tests rely on bulk removals
  // coming through this virtual method once per entry.
  void Delete(Integer Index) override {
    ++Deletes;
    TSortedList::Delete(Index);
  }
  // Joins the tags in list order, so one string comparison checks order, content and count
  // together.
  std::string Tags() {
    std::string S;
    for (Integer I = 0; I < Count(); ++I) S += Item(Items(I))->Tag;
    return S;
  }
  static const Entry* Item(const void* P) { return static_cast<const Entry*>(P); }
  int Compares = 0;
  int Deletes = 0;
};

// Adding C, A and B gives "abc", with B at index 1. B2 then has the same key as B: ignoring it
// returns the index of the existing entry, accepting it puts it in front at index 1, and the error
// rule raises and leaves the list as it was.
TEST(SortedList, DuplicatesRule) {
  Entry A{1, "a"}, B{2, "b"}, B2{2, "B"}, C{3, "c"};
  struct Case {
    TDuplicates Rule;
    Integer WantIndex;  // of adding B2 (-1: raises)
    std::string WantTags;
  } Cases[] = {{dupIgnore, 1, "abc"}, {dupAccept, 1, "aBbc"}, {dupError, -1, "abc"}};
  for (const Case& K : Cases) {
    TEntryList L;
    L.Duplicates = K.Rule;
    L.Add(&C);
    L.Add(&A);
    L.Add(&B);
    if (K.WantIndex < 0) {
      try {
        L.Add(&B2);
        // A non-fatal failure, so the tags are still checked and the remaining rules still run.
        ADD_FAILURE() << "no error";
      } catch (const Exception& E) {
        EXPECT_EQ(E.Message, "Can't insert duplicate item");
      }
    } else {
      EXPECT_EQ(L.Add(&B2), K.WantIndex) << K.Rule;
    }
    EXPECT_EQ(L.Tags(), K.WantTags) << K.Rule;
  }
}

TEST(SortedList, KeysRemovalAndCounting) {
  Entry A{1, "a"}, B{2, "b"}, B2{2, "B"}, C{3, "c"};
  TEntryList L;
  L.Duplicates = dupAccept;
  // The list grows as "c", "bc", "abc", "aBbc", "abBbc". B is added twice on purpose, so the same
  // pointer stands on both sides of B2.
  for (Entry* E : {&C, &B, &A, &B2, &B}) L.Add(E);
  Integer Key = 2;
  EXPECT_EQ(L.IndexOfKey(&Key), 1);
  Key = 9;
  EXPECT_EQ(L.FindByKey(&Key), nullptr);
  EXPECT_EQ(L.Tags(), "abBbc");  // each new equal entry goes before the others
  // Index 1 holds B and index 2 holds B2, so the count stops at 1 although B appears again at
  // index 3.
  EXPECT_EQ(L.CountOf(&B), 1);   // from the first equal entry on, while identical
  EXPECT_EQ(L.CountOf(&B2), 0);  // the first equal entry is not B2 itself
  L.RemoveAll(&B);               // removes every entry equal to it
  EXPECT_EQ(L.Tags(), "ac");
  EXPECT_EQ(L.Deletes, 3);
  // Two entries are left, and each goes through Delete as well, which takes the counter from 3 to
  // 5.
  L.DeleteAll();
  EXPECT_EQ(L.Count(), 0);
  EXPECT_EQ(L.Deletes, 5);
  EXPECT_THROW(L.Items(0), EListError);
}

// Without sorting, entries keep the order in which they were added. IndexOf then compares
// pointers, while IndexOfKey still uses CompareKey and finds the first match by position.
TEST(SortedList, UnsortedListFindsByIdentityAndKeyByScan) {
  Entry A{1, "a"}, A2{1, "A"}, B{2, "b"};
  TEntryList L;
  L.SetSorted(false);
  L.Add(&B);
  L.Add(&A);
  EXPECT_EQ(L.IndexOf(&A), 1);
  EXPECT_EQ(L.IndexOf(&A2), -1);  // equal but not the same entry
  Integer Key = 1;
  EXPECT_EQ(L.IndexOfKey(&Key), 1);
  EXPECT_EQ(L.Tags(), "ba");
  L.Compares = 0;
  // Turning sorting on reorders the entries already in the list, from "ba" to "ab".
  L.SetSorted(true);
  EXPECT_EQ(L.Tags(), "ab");
}

TEST(SortedList, SwitchingSortedOnKeepsAnOrderedList) {
  Entry E[5] = {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}};
  TEntryList L;
  L.SetSorted(false);
  for (Entry& X : E) L.Add(&X);
  // Clears whatever the additions counted, so that only the work of SetSorted is measured. Five
  // entries in order need four comparisons of neighbours; a larger count would mean that a sort
  // ran anyway.
  L.Compares = 0;
  L.SetSorted(true);
  EXPECT_EQ(L.Compares, 4);  // the order check only
  EXPECT_EQ(L.Tags(), "abcde");
}

// The plain list orders its items by address. Cut to 32 bits, High minus Low would be 0 and High
// minus Mid would turn negative, so either error would spoil the expected order. The addresses are
// made up and must never be dereferenced.
TEST(SortedList, AddressesCompareInFullWidth) {
  // Two addresses 2^32 apart: equal in their low 32 bits.
  auto* Low = reinterpret_cast<void*>(std::uintptr_t(0x10));
  auto* High = reinterpret_cast<void*>(std::uintptr_t(0x100000010));
  auto* Mid = reinterpret_cast<void*>(std::uintptr_t(0x80000000));
  TSortedList L;
  L.Add(High);
  L.Add(Low);
  L.Add(Mid);
  ASSERT_EQ(L.Count(), 3);
  EXPECT_EQ(L.Items(0), Low);
  EXPECT_EQ(L.Items(1), Mid);
  EXPECT_EQ(L.Items(2), High);
  EXPECT_EQ(L.IndexOf(High), 2);
}

// --- Record and method lists, integer stack ------------------------------------------------------

struct Rec {
  Integer A;
  Integer B;
};

// The first addition reserves room for 32 records, and the 33rd doubles it to 64. Adding null
// stores a zeroed record, which serves as a marker: it moves from index 1 to index 0 when the
// first record is deleted.
TEST(RecordList, AddGrowDeleteAndBounds) {
  TRecordList L(sizeof(Rec));
  Rec R{1, 2};
  EXPECT_EQ(L.Add(&R), 0);
  EXPECT_EQ(L.Capacity(), 32);
  EXPECT_EQ(L.Add(nullptr), 1);
  EXPECT_EQ(static_cast<Rec*>(L.GetItem(1))->A, 0);
  for (Integer I = 2; I < 33; ++I) {
    R.A = I;
    L.Add(&R);
  }
  EXPECT_EQ(L.Capacity(), 64);
  EXPECT_EQ(static_cast<Rec*>(L.GetItem(32))->A, 32);
  L.Delete(0);
  EXPECT_EQ(L.Count(), 32);
  EXPECT_EQ(static_cast<Rec*>(L.GetItem(0))->A, 0);
  EXPECT_EQ(static_cast<Rec*>(L.GetItem(31))->A, 32);
  try {
    // Count is 32 here, so this is the first index past the end, and the message names it.
    L.GetItem(L.Count());
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "List index out of bounds (32)");
  }
  EXPECT_THROW(L.Delete(-1), Exception);
  EXPECT_EQ(L.Count(), 32);
}

// Raising the count makes zeroed records. A capacity below the count is refused without losing
// any, and Clear gives up the storage too, not just the records.
TEST(RecordList, CountAndCapacity) {
  TRecordList L(4);
  L.SetCount(3);
  EXPECT_EQ(L.Count(), 3);
  EXPECT_EQ(*static_cast<Integer*>(L.GetItem(2)), 0);
  EXPECT_THROW(L.SetCapacity(2), EListError);
  EXPECT_EQ(L.Count(), 3);
  L.SetCapacity(10);
  EXPECT_EQ(L.Capacity(), 10);
  L.Clear();
  EXPECT_EQ(L.Count(), 0);
  EXPECT_EQ(L.Capacity(), 0);
}

TEST(MethodList, AddRemoveByCodeAndData) {
  int X, Y;
  // M1 and M2 share their first pointer, M1 and M3 their second. A removal that matched on one
  // half only would take out the wrong method.
  TMethod M1{&X, &Y}, M2{&X, &X}, M3{&Y, &Y};
  TMethodList L;
  L.Add(M1);
  L.Add(M2);
  L.Remove(M3);  // absent: nothing
  EXPECT_EQ(L.GetCount(), 2);
  L.Remove(M1);
  ASSERT_EQ(L.GetCount(), 1);
  TMethod Got;
  L.GetItem(0, Got);
  EXPECT_EQ(Got, M2);
}

// Popping an empty stack raises an error instead of returning some default value.
TEST(IntStack, LastInFirstOut) {
  TIntStack S;
  S.Push(7);
  S.Push(-3);
  EXPECT_EQ(S.Pop(), -3);
  EXPECT_EQ(S.Pop(), 7);
  EXPECT_TRUE(S.IsEmpty());
  try {
    S.Pop();
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Stack is empty");
  }
}

// --- Variant stack -------------------------------------------------------------------------------

TEST(VariantStack, SlotAddressesSurviveGrowth) {
  // Growth must add blocks and never move existing slots, since callers may hold pointers into the
  // stack. Slot 0 and slot 1200 lie in different blocks of 1024, and both pointers must still be
  // good after the stack has grown to 6500 slots.
  TVariantStack S;
  S.Push(Variant("bottom"));
  Variant* Bottom = S.GetItem(0);
  for (Integer I = 1; I < 1500; ++I) S.PushInteger(I);
  Variant* Mid = S.GetItem(1200);
  for (Integer I = 0; I < 5000; ++I) S.Push(Variant(AnsiString(40, 'x')));
  EXPECT_EQ(S.GetItem(0), Bottom);
  EXPECT_EQ(S.GetItem(1200), Mid);
  EXPECT_EQ(Bottom->AsString(), "bottom");
  EXPECT_EQ(Mid->AsInteger(), 1200);
  // An index outside the stack gives null rather than an error, both at the count itself and below
  // zero.
  EXPECT_EQ(S.GetItem(S.GetCount()), nullptr);
  EXPECT_EQ(S.GetItem(-1), nullptr);
}

// A block holds 1024 slots. The 1025th value opens a second block, and popping that value gives
// the block back at once.
TEST(VariantStack, BlocksFollowTheSlotsInUse) {
  TVariantStack S;
  for (Integer I = 0; I < 1024; ++I) S.PushInteger(I);
  EXPECT_EQ(S.BlockCount(), 1);
  S.PushInteger(1024);
  EXPECT_EQ(S.BlockCount(), 2);
  Variant V;
  S.Pop(&V);
  EXPECT_EQ(V.AsInteger(), 1024);
  EXPECT_EQ(S.BlockCount(), 1);
  // With a null target the top value is simply discarded.
  S.PopInto(nullptr);
  EXPECT_EQ(S.GetCount(), 1023);
  S.Drop(1023);
  EXPECT_EQ(S.BlockCount(), 0);
  EXPECT_THROW(S.Pop(&V), Exception);
}

TEST(VariantStack, DropAcrossBlocksAndTooFar) {
  TVariantStack S;
  // 2100 slots are two full blocks and 52 slots of a third. They hold strings, so a slot that was
  // dropped but not cleared would show up later.
  for (Integer I = 0; I < 2100; ++I) S.Push(Variant(AnsiString(1, char('a' + I % 26))));
  try {
    // One more than the stack holds: the request is refused as a whole, and no slot is dropped
    // before the error.
    S.Drop(2101);
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Stack is empty");
  }
  EXPECT_EQ(S.GetCount(), 2100);
  S.Drop(1100);  // the top block of 52 slots, then 1048 more: one whole block and 24 slots
  EXPECT_EQ(S.GetCount(), 1000);
  EXPECT_EQ(S.BlockCount(), 1);
  EXPECT_EQ(S.GetItem(999)->AsString(), std::string(1, char('a' + 999 % 26)));
  // Slots 1000 to 1023 held strings before the drop, and 1024 to 1029 need a new block, so both
  // reused and new slots are checked.
  S.Reserve(30);  // the freed slots come back Empty
  for (Integer I = 1000; I < 1030; ++I) EXPECT_TRUE(VarIsEmpty(*S.GetItem(I))) << I;
}

TEST(VariantStack, ReservedSlotsAreEmpty) {
  TVariantStack S;
  // 1030 slots are one full block and 6 slots of the next, so a single reservation has to cross a
  // block boundary.
  S.Reserve(1030);
  EXPECT_EQ(S.GetCount(), 1030);
  EXPECT_EQ(S.BlockCount(), 2);
  EXPECT_TRUE(VarIsEmpty(*S.GetItem(0)));
  EXPECT_TRUE(VarIsEmpty(*S.GetItem(1029)));

  TVariantStack T;
  for (Integer I = 0; I < 5; ++I) T.PushInteger(I);
  // Reserving adds Empty slots above the values already there and leaves those untouched.
  T.Reserve(10);
  EXPECT_EQ(T.GetCount(), 15);
  for (Integer I = 5; I < 15; ++I) EXPECT_TRUE(VarIsEmpty(*T.GetItem(I))) << I;
  EXPECT_EQ(T.GetItem(4)->AsInteger(), 4);
}

// --- Routines on lists ---------------------------------------------------------------------------

TEST(ListRoutines, BackwardWalkToleratesRemovals) {
  TList L;
  int Items[6];
  for (int& I : Items) L.Add(&I);
  std::vector<Integer> Seen;
  // At index 3 the callback removes its own item and the first one, leaving two items. The next
  // index would be 2, which no longer exists, so the walk continues at 1. Items[0] goes away
  // without a visit, hence five visits for six items.
  bool Result = ForEachInListBackwards(&L, [&](void* Item, Integer Index, bool&) {
    Seen.push_back(Index);
    L.Remove(Item);
    if (Index == 3) L.Delete(0);  // one more goes away
  });
  EXPECT_TRUE(Result);
  EXPECT_EQ(Seen, (std::vector<Integer>{5, 4, 3, 1, 0}));
  EXPECT_EQ(L.Count(), 0);

  // Removing an item that has not had its turn: it is skipped, and nothing is visited twice.
  for (int& I : Items) L.Add(&I);
  std::vector<void*> Visited;
  // Deleting the first item while Items[5] is being visited shifts all others down by one, so
  // index 4 now holds Items[5] again. The walk must go on with Items[4] at index 3 instead.
  ForEachInListBackwards(&L, [&](void* Item, Integer Index, bool&) {
    EXPECT_EQ(L.Get(Index), Item);
    Visited.push_back(Item);
    if (Visited.size() == 1) L.Delete(0);
  });
  EXPECT_EQ(Visited, (std::vector<void*>{&Items[5], &Items[4], &Items[3], &Items[2], &Items[1]}));
  L.Clear();
  L.Add(&Items[0]);
  // The result tells whether the walk ran to its end: a callback that clears Continue makes it
  // false. A null list counts as walked completely.
  EXPECT_FALSE(ForEachInListBackwards(&L, [](void*, Integer, bool& Continue) { Continue = false; }));
  EXPECT_TRUE(ForEachInListBackwards(nullptr, [](void*, Integer, bool&) {}));
}

TEST(ListRoutines, QuickSortIndicesNeverExchangesEqualElements) {
  std::vector<int> V = {5, 3, 3, 9, 1, 3, 7, 0, 3};
  int EqualExchanges = 0;
  // The routine sees only indices and leaves comparing and exchanging to the callbacks. The upper
  // bound is inclusive, hence the size less one.
  QuickSortIndices(
      0, Integer(V.size()) - 1, [&](Integer I, Integer J) { return V[I] - V[J]; },
      [&](Integer I, Integer J) {
        // Also catches an exchange of an element with itself, since then both indices name the
        // same value.
        if (V[I] == V[J]) ++EqualExchanges;
        std::swap(V[I], V[J]);
      });
  EXPECT_TRUE(std::is_sorted(V.begin(), V.end()));
  EXPECT_EQ(EqualExchanges, 0);
}

TEST(ListRoutines, CopyCompareAndLookup) {
  int A, B, C;
  TList L1, L2;
  L1.Add(&A);
  L1.Add(&B);
  CopyListItems(&L1, &L2);
  EXPECT_TRUE(ListsHoldSameItems(&L1, &L2));
  // The source comes first and the target second: the two items of L1 are added to the two already
  // in L2.
  AppendListItems(&L1, &L2);
  EXPECT_EQ(L2.Count(), 4);
  EXPECT_FALSE(ListsHoldSameItems(&L1, &L2));
  TList L3;
  L3.Add(&C);
  EXPECT_FALSE(ListsIntersect(&L1, &L3));
  L3.Add(&B);
  EXPECT_TRUE(ListsIntersect(&L1, &L3));

  void* Keys[] = {&A, &B};
  void* Values[] = {&C, &A};
  // The key's position selects the value: &B is at index 1 of Keys, and index 1 of Values is &A.
  EXPECT_EQ(LookupParallel(Keys, Values, &B), &A);
  EXPECT_EQ(LookupParallel(Keys, Values, &C), nullptr);  // absent: the scan stops at the end
}

TEST(ListRoutines, FreeingListsAndTheirObjects) {
  TList* L = CreateList();
  L->Add(new TObject);
  L->Add(new TObject);
  // The variable is passed by reference and set to null after the list and its objects are freed.
  FreeListWithObjectsAndNil(L);
  EXPECT_EQ(L, nullptr);
  TObject NotAList;
  // The class is checked before anything is freed. That matters here, as the object lives on the
  // stack.
  EXPECT_THROW(FreeListWithObjects(&NotAList), EInvalidCast);
  auto* S = new TSortedList;
  S->Add(new TObject);
  FreeSortedListAndNil(S);
  EXPECT_EQ(S, nullptr);
  TList* Blocks = CreateList();
  // This list holds raw memory instead of objects, so the block comes from malloc and no
  // destructor is involved.
  Blocks->Add(std::malloc(8));
  FreeMemBlocksAndNil(Blocks);
  EXPECT_EQ(Blocks, nullptr);
}

QW_ENUM(TTestColour, tcRed, tcGreen, tcBlue)

TEST(StringListRoutines, CountsArraysAndJoins) {
  std::unique_ptr<TStringList> L(CreateSortedStringList());
  // Names are matched without regard to case, so "Run", "run" and "Run" share one line with a
  // count of 3, and "Stop" makes the second line.
  for (const char* Name : {"Run", "Stop", "run", "Run"}) IncNameCount(L.get(), Name);
  ASSERT_EQ(L->Count(), 2);
  EXPECT_EQ(NameCountAt(L.get(), L->IndexOf("RUN")), 3);
  EXPECT_EQ(NameCountAt(L.get(), L->IndexOf("Stop")), 1);

  TStringList Lines;
  Lines.Add("old");
  const AnsiString Items[] = {"b", "a", "c"};
  // Replaces the old line and stores each item's array index as its object, so "c" carries 2.
  SetStringsFromArray(&Lines, Items);
  ASSERT_EQ(Lines.Count(), 3);
  EXPECT_EQ(reinterpret_cast<NativeInt>(Lines.Objects(2)), 2);
  DeleteString(&Lines, "a");
  DeleteString(&Lines, "missing");
  AnsiString Joined;
  JoinStrings(&Lines, ';', Joined);
  EXPECT_EQ(Joined, "b;c");
  std::vector<std::string> Seen;
  ForEachString(&Lines, [&](const AnsiString& S) { Seen.push_back(S); });
  EXPECT_EQ(Seen, (std::vector<std::string>{"b", "c"}));

  EnumNamesToStrings(TypeInfo<TTestColour>(), &Lines);
  EXPECT_EQ(Lines.Text(), "tcRed\ntcGreen\ntcBlue\n");
  // A type that is not an enumeration leaves the three colour names in place instead of clearing
  // the list.
  EnumNamesToStrings(TypeInfo<Integer>(), &Lines);  // not an enumeration: nothing
  EXPECT_EQ(Lines.Count(), 3);
}

TEST(StringListRoutines, FreeingTheObjectsOfLines) {
  auto* L = new TStringList;
  L->AddObject("a", new TObject);
  L->AddObject("b", nullptr);
  L->AddObject("c", new TObject);
  // Frees the objects but keeps the lines, and sets each object to null. The next call goes over
  // the same lines again and would otherwise free the objects twice.
  FreeStringsObjects(L);
  EXPECT_EQ(L->Count(), 3);
  EXPECT_EQ(L->Objects(0), nullptr);
  FreeStringsObjectsAndNil(L);
  EXPECT_EQ(L, nullptr);
  TStringList M;
  M.AddObject("x", new TObject);
  // Unlike FreeStringsObjects, this one empties the list as well.
  FreeStringListObjects(&M);
  EXPECT_EQ(M.Count(), 0);
}

// Counts its living instances in a variable of the test, which must outlive every instance.
class TNumbered : public TInterfacedObject {
public:
  explicit TNumbered(int N, int* Alive) : Number(N), FAlive(Alive) { ++*FAlive; }
  ~TNumbered() override { --*FAlive; }
  int Number;

private:
  int* FAlive;
};

TEST(InterfaceListRoutines, SortAndRelease) {
  int Alive = 0;
  auto* List = new TInterfaceArray;
  for (int N : {5, 1, 4, 1, 3}) List->push_back(ComPtr<IInterface>(new TNumbered(N, &Alive)));
  SortInterfaceList(*List, [](IInterface* A, IInterface* B) {
    // The downcast holds because the list is filled with nothing but TNumbered objects.
    return Integer(static_cast<TNumbered*>(A)->Number - static_cast<TNumbered*>(B)->Number);
  });
  std::vector<int> Order;
  for (auto& I : *List) Order.push_back(static_cast<TNumbered*>(I.Get())->Number);
  EXPECT_EQ(Order, (std::vector<int>{1, 1, 3, 4, 5}));
  // A second reference to one of the five objects. Freeing the list destroys the other four, and
  // this one lives until its last reference is cleared.
  ComPtr<IInterface> Kept = (*List)[0];
  FreeInterfaceListAndNil(List);
  EXPECT_EQ(List, nullptr);
  EXPECT_EQ(Alive, 1);
  ClearInterface(Kept);
  EXPECT_EQ(Alive, 0);
}

}  // namespace
}  // namespace qw

// --- Object persistence and script error information --------------------------------------------

namespace qw {

// A persistent object with a number, a string and a reference to another object of its own class,
// so that each kind of property can be tested.
class TSample : public TPersistent {
  QW_CLASS(TSample, TPersistent)
public:
  Integer Number = 0;
  AnsiString Text;
  TSample* Link = nullptr;
};
QW_PUBLISHED(TSample, "dcsystem_test", Property("Number", &TSample::Number), Property("Text", &TSample::Text),
             Property("Link", &TSample::Link))

namespace {

// Sets each field to a recognizable value, so that one lost or swapped on the way is noticed. The
// caller owns the result.
TDCScriptErrorInfoWrapper* FilledWrapper() {
  auto* W = new TDCScriptErrorInfoWrapper;
  W->FilerID = "Unit1";
  W->FileName = "/scripts/Unit1.pas";
  W->CharPos = 4;
  W->LinePos = 12;
  TDCExcepInfoWrapper* E = W->GetExcepInfo();
  E->wCode = 7;
  E->bstrSource = u"QuillPascal";
  E->bstrDescription = u"Undeclared identifier";
  E->bstrHelpFile = u"help.chm";
  E->dwHelpContext = 3;
  E->scode = Integer(0x80020009);
  return W;
}

// Builds a block of fixed size: a four-byte length, the streamed object, and zeros up to the end.
// The stream must leave room for the length, since the copy does not check it.
std::vector<Byte> ErrorBlock(TPersistent* W) {
  TMemoryStream S;
  WriteObjectToStream(S, W);
  std::vector<Byte> Block(cScriptErrorBlockSize);
  Cardinal N = Cardinal(S.Size());
  std::memcpy(Block.data(), &N, 4);
  std::memcpy(Block.data() + 4, S.Memory(), N);
  return Block;
}

TEST(ScriptErrorInfo, AnErrorBlockReadsBackWhatWasWritten) {
  std::unique_ptr<TDCScriptErrorInfoWrapper> Written(FilledWrapper());
  std::vector<Byte> Block = ErrorBlock(Written.get());
  TDCScriptErrorInfoWrapper Read;
  Read.LoadFromBuffer(Block.data(), Block.size());
  TScriptErrorInfo Info;
  // Old values show that ToErrorInfo overwrites what the record held before.
  Info.FilerID = "old";
  Info.ExcepInfo.Source = u"old";
  Read.ToErrorInfo(Info);
  EXPECT_EQ(Info.FilerID, "Unit1");
  EXPECT_EQ(Info.FileName, "/scripts/Unit1.pas");
  EXPECT_EQ(Info.CharPos, 4);
  EXPECT_EQ(Info.LinePos, 12);
  EXPECT_EQ(Info.ExcepInfo.Code, 7);
  EXPECT_EQ(Info.ExcepInfo.Source, u"QuillPascal");
  EXPECT_EQ(Info.ExcepInfo.Description, u"Undeclared identifier");
  EXPECT_EQ(Info.ExcepInfo.HelpFile, u"help.chm");
  EXPECT_EQ(Info.ExcepInfo.HelpContext, 3u);
  EXPECT_EQ(Info.ExcepInfo.SCode, HRESULT(0x80020009));

  // An empty block leaves the defaults; a length beyond the block is refused, not read.
  TDCScriptErrorInfoWrapper Fresh;
  std::vector<Byte> Empty(16, 0);
  Fresh.LoadFromBuffer(Empty.data(), Empty.size());
  EXCEPINFO Zero;
  Fresh.GetExcepInfo()->ToExcepInfo(Zero);
  EXPECT_EQ(Zero.Code, 0);
  EXPECT_TRUE(Zero.Source.empty() && Zero.Description.empty());
  // The length field takes four bytes of the block itself, so a length equal to the whole block
  // runs four bytes past its end.
  Cardinal TooLong = Cardinal(Block.size());
  std::memcpy(Block.data(), &TooLong, 4);
  EXPECT_THROW(Fresh.LoadFromBuffer(Block.data(), Block.size()), EReadError);
  // Two bytes cannot even hold the length field.
  EXPECT_THROW(Fresh.LoadFromBuffer(Block.data(), 2), EReadError);
}

TEST(Persistence, PropertyRoutines) {
  TSample A, B;
  A.Number = 5;
  A.Text = "five";
  // Copying an object to itself or to null must do nothing; the values checked below come from the
  // third call.
  CopyPublishedProps(&A, &A);
  CopyPublishedProps(&A, nullptr);
  CopyPublishedProps(&A, &B);
  EXPECT_EQ(B.Number, 5);
  EXPECT_EQ(B.Text, "five");
  const TPropInfo* Number = GetPropInfo(&A, "Number");
  struct Case {
    Variant In;
    Integer Stored;
  } Cases[] = {{Variant(true), 1}, {Variant(false), 0}, {Variant("12"), 12}, {Variant(2.0), 2}};
  for (const Case& C : Cases) {
    SetPropFromVariant(&A, Number, C.In);
    EXPECT_EQ(A.Number, C.Stored) << VarToStr(C.In);
  }
  EXPECT_THROW(SetPropFromVariant(&A, Number, Variant("x")), EConvertError);
  // An object property takes the object behind the value, and nil.
  const TPropInfo* Link = GetPropInfo(&A, "Link");
  SetPropFromVariant(&A, Link, ObjectToVariant(&B));
  EXPECT_EQ(A.Link, &B);
  SetPropFromVariant(&A, Link, Null());
  EXPECT_EQ(A.Link, nullptr);
  TComponent NotASample(nullptr);
  // The property accepts only TSample objects, so another class is refused instead of being stored
  // under the wrong type.
  EXPECT_THROW(SetPropFromVariant(&A, Link, ObjectToVariant(&NotASample)), EInvalidCast);
  Variant V;
  GetPropAsVariant(&A, Number, V);
  EXPECT_EQ(V.Type(), varInteger);
  // V still holds an integer from the call before, so this shows that a missing property resets
  // the result to Empty.
  GetPropAsVariant(&A, nullptr, V);
  EXPECT_TRUE(VarIsEmpty(V));
  std::vector<AnsiString> Seen;
  // Properties are visited by name in alphabetical order, not in the order of their registration.
  ForEachPublishedProp(&A, false, nullptr, [&](TObject*, const TPropInfo* P, void*) { Seen.emplace_back(P->Name); });
  EXPECT_EQ(Seen, (std::vector<AnsiString>{"Link", "Number", "Text"}));
}

TEST(Persistence, ObjectsStreamThroughAHolder) {
  TSample A;
  A.Number = 9;
  A.Text = "nine";
  TMemoryStream Text;
  WriteObjectAsText(Text, &A);
  Text.SetPosition(0);
  TSample B;
  ReadObjectFromText(Text, &B);
  EXPECT_EQ(B.Number, 9);
  EXPECT_EQ(B.Text, "nine");
  // An exhausted stream leaves the object as it is.
  ReadObjectFromStream(Text, &B);
  EXPECT_EQ(B.Number, 9);

  TMemoryStream Res;
  const Byte Header[] = {0xFF, 0x0A, 0x00, 'F', 'O', 'R', 'M', 0, 0x30, 0x10, 1, 2, 3, 4, 'T', 'P', 'F', '0'};
  Res.WriteBuffer(Header, sizeof(Header));
  Res.SetPosition(0);
  // With true the routine only looks and puts the position back. With false it stops after the 14
  // bytes that precede 'TPF0'. The last call starts there, finds no header and leaves the position
  // alone.
  EXPECT_TRUE(SkipResourceHeader(Res, true));
  EXPECT_EQ(Res.Position(), 0);
  EXPECT_TRUE(SkipResourceHeader(Res, false));
  EXPECT_EQ(Res.Position(), 14);
  EXPECT_FALSE(SkipResourceHeader(Res, false));
  EXPECT_EQ(Res.Position(), 14);
}

TEST(Persistence, IniSectionsGoToTheFileGiven) {
  test::TTempFolder Folder;
  std::string File = Folder.Path("state.ini");
  TSample A;
  A.Number = 77;
  // A line holds 64 hex digits, which is 32 bytes, so the 100 characters alone need several lines.
  A.Text = std::string(100, 'q');  // more than one line of hex digits
  SaveObjectToIniSection(&A, File, "Sample");
  ASSERT_TRUE(FileExists(File));
  TStringList Lines;
  Lines.LoadFromFile(File);
  ASSERT_GE(Lines.Count(), 3);
  EXPECT_EQ(Lines.Strings(0), "[Sample]");
  EXPECT_EQ(Lines.Strings(1).size(), 64u);
  EXPECT_EQ(Lines.Strings(1).find_first_not_of("0123456789ABCDEF"), std::string::npos);
  SaveObjectToIniSection(&A, File, "Sample");  // replaces the section's lines
  TStringList Again;
  Again.LoadFromFile(File);
  EXPECT_EQ(Again.Count(), Lines.Count());
  TSample B;
  LoadObjectFromIniSection(&B, File, "Sample");
  EXPECT_EQ(B.Number, 77);
  EXPECT_EQ(B.Text, A.Text);
  TSample C;
  // A missing section is no error, and the object keeps its initial values.
  LoadObjectFromIniSection(&C, File, "Missing");
  EXPECT_EQ(C.Number, 0);
}

TEST(Persistence, StringListsKeepTheirLinesInTheSettings) {
  // Declared before the environment scope, so the folder is destroyed after it.
  test::TTempFolder Home;
  test::TEnvScope Scope("QUILLWORK_HOME", Home.Path().c_str());
  TStringList Saved, Loaded;
  Saved.SetText("first\nsecond line\n");
  Loaded.SetText("default");
  // Nothing has been saved under this name yet, so the list keeps its default line. After the
  // save, loading replaces that line rather than adding to it, which is why two lines are
  // expected.
  LoadStringsFromRegistry("Recent", &Loaded);
  EXPECT_EQ(Loaded.Text(), "default\n");
  SaveStringsToRegistry("Recent", &Saved);
  LoadStringsFromRegistry("Recent", &Loaded);
  EXPECT_EQ(Loaded.Count(), 2);
  EXPECT_EQ(Loaded.Strings(1), "second line");
}

TEST(NamedItems, FollowTheirOwnerAndSaveOnlyKnownFormats) {
  test::TTempFolder Folder;
  auto* Owner = new TComponent(nullptr);
  TDCNamedItems Items(Owner, TDCNamedItem::StaticClass());
  int Changes = 0;
  Items.OnChange = [&](TObject*) { ++Changes; };
  auto* Item = static_cast<TDCNamedItem*>(Items.Add());
  Item->SetDisplayName("First");
  EXPECT_EQ(Item->GetDisplayName(), "First");
  Item->ItemChanged();
  // The counter is not reset after Add and SetDisplayName, so only a lower bound is checked.
  EXPECT_GE(Changes, 1);
  EXPECT_EQ(Items.Owner(), Owner);
  // The collection outlives its owner here and must drop the pointer when the owner goes;
  // otherwise the two checks below would use a deleted object.
  delete Owner;
  EXPECT_EQ(Items.Owner(), nullptr);
  EXPECT_EQ(GetPersistentOwner(&Items), nullptr);
  // An unknown format writes no file and raises no error; format 1 creates one.
  Items.SaveToFile(Folder.Path("items.bin"), 2);
  EXPECT_FALSE(FileExists(Folder.Path("items.bin")));
  Items.SaveToFile(Folder.Path("items.txt"), 1);
  EXPECT_TRUE(FileExists(Folder.Path("items.txt")));
}

}  // namespace
}  // namespace qw

// --- Virtual file systems ------------------------------------------------------------------------

namespace qw {

// Counts destructions in a static member, because the instances under test are created and freed
// by the file system routines, not by the test. The published Root becomes part of the descriptor.
class TCountedFileSystem : public TWin32FileSystem {
  QW_CLASS(TCountedFileSystem, TWin32FileSystem)
public:
  using TWin32FileSystem::TWin32FileSystem;
  ~TCountedFileSystem() override { ++Freed; }
  static inline int Freed = 0;
  AnsiString Root;
};
QW_PUBLISHED(TCountedFileSystem, "dcsystem_test", Property("Root", &TCountedFileSystem::Root))

namespace {

// The descriptor is the component's stream as raw bytes, so the length is passed instead of
// relying on a terminating zero.
AnsiString DescriptorOf(TComponent* C) {
  TMemoryStream S;
  S.WriteComponent(C);
  return AnsiString(static_cast<const char*>(S.Memory()), size_t(S.Size()));
}

TEST(FileSystems, DescriptorsAreSharedCountedAndLimitedToFileSystems) {
  // The class is registered before its descriptor is used, so that the descriptor can be turned
  // back into an instance.
  RegisterFileSystemClass(TCountedFileSystem::StaticClass());
  TCountedFileSystem Proto(nullptr);
  Proto.Root = "/scripts";
  AnsiString Descriptor = DescriptorOf(&Proto);
  TCountedFileSystem::Freed = 0;
  TFileSystem* A = GetFileSystem(Descriptor);
  // The same descriptor gives the same instance with one more reference. The first release
  // therefore destroys nothing, and the second destroys it.
  TFileSystem* B = GetFileSystem(Descriptor);
  ASSERT_EQ(A, B);
  ASSERT_TRUE(A->Is<TCountedFileSystem>());
  EXPECT_EQ(static_cast<TCountedFileSystem*>(A)->Root, "/scripts");
  ReleaseFileSystem(A);
  EXPECT_EQ(TCountedFileSystem::Freed, 0);
  ReleaseFileSystem(B);
  EXPECT_EQ(TCountedFileSystem::Freed, 1);

  EXPECT_EQ(GetFileSystem(""), GetDefaultFileSystem());
  // Releasing the default file system does not end its life: the next line still uses it.
  ReleaseFileSystem(GetDefaultFileSystem());
  EXPECT_FALSE(GetDefaultFileSystem()->FileExists("/no/such/file"));

  // A descriptor of any other class makes nothing.
  TComponent Other(nullptr);
  EXPECT_THROW(GetFileSystem(DescriptorOf(&Other)), EScriptFileError);
  FinalizeFileSystems();
}

TEST(FileSystems, NamesAndFoldersWithoutTouchingTheProcess) {
  test::TTempFolder Folder;
  TFileSystem* Disk = GetDefaultFileSystem();
  struct Case {
    const char* File;
    // The extension gets a leading tilde and is cut to three characters: "pas" becomes "~pa",
    // "scrpas" becomes "~sc", and a name without extension gets ".~".
    const char* Backup;
  } Cases[] = {{"/s/Unit1.pas", "/s/Unit1.~pa"}, {"/s/Unit1", "/s/Unit1.~"}, {"/s/a.b.scrpas", "/s/a.b.~sc"}};
  for (const Case& C : Cases) {
    AnsiString Backup;
    Disk->GetBackupFileName(C.File, Backup);
    EXPECT_EQ(Backup, C.Backup);
  }
  AnsiString Form;
  GetFormFileName("/scripts/Form1.pas", "", Form);
  EXPECT_EQ(Form, "/scripts/Form1.dfm");
  EXPECT_NO_THROW(Disk->DeleteFile(Folder.Path("missing.pas")));

  AnsiString Before = GetCurrentDir(), Expanded;
  // The name is resolved against the folder of Main.pas, and the ".." is worked out although this
  // test makes no "sub" folder. The current directory must be the same afterwards.
  ExpandRelativeFileName(Folder.Path("Main.pas"), "sub/../Unit2.pas", "", Expanded);
  EXPECT_EQ(Expanded, Folder.Path("Unit2.pas"));
  ExpandRelativeFileName(Folder.Path("Main.pas"), "", "", Expanded);
  EXPECT_EQ(Expanded, "");
  EXPECT_EQ(GetCurrentDir(), Before);

  AnsiString Temp;
  // Creates the file as well as naming it, in the folder of the file given.
  Disk->GetTempFileName(Folder.Path("Unit1.pas"), Temp);
  EXPECT_TRUE(FileExists(Temp));
  EXPECT_EQ(ExtractFilePath(Temp), ExtractFilePath(Folder.Path("x")));

  EXPECT_EQ(GetModuleOfAddress(reinterpret_cast<const void*>(&GetFormFileName)), GetModuleHandle(nullptr));
  // A routine of a shared library (the C library's, or a sanitizer's that stands in for it).
  HMODULE Library = GetModuleOfAddress(reinterpret_cast<const void*>(&std::strlen));
  ASSERT_NE(Library, nullptr);
  EXPECT_NE(Library, GetModuleHandle(nullptr));
  EXPECT_NE(GetModuleFileName(Library).find(".so"), std::string::npos);
  // A heap address lies in no loaded module, so the lookup gives null instead of the nearest one.
  auto Heap = std::make_unique<int>(0);
  EXPECT_EQ(GetModuleOfAddress(Heap.get()), nullptr);

  // Starts with some text so that an unknown type library is seen to clear it.
  AnsiString Name = "x";
  GetTypeLibName(GUID{"{00000000-1111-2222-3333-444444444444}"}, Name);
  EXPECT_EQ(Name, "");
  // Type 13 has no name and gives an empty string, which also replaces the name left by the case
  // before it.
  for (auto [Type, Expected] : {std::pair{1, "CURSOR"}, {10, "RCDATA"}, {13, ""}, {22, "ANIICON"}}) {
    GetResourceTypeName(std::uintptr_t(Type), Name);
    EXPECT_EQ(Name, Expected);
  }
  FinalizeFileSystems();
}

}  // namespace
}  // namespace qw
