/*
 * Exercises the list family: plain, owning, component, thread-locked, interface and bucket lists,
 * together with bits, stacks and queues. Small subclasses override protected hooks such as Notify,
 * Grow and AddItem to record which internal steps a public call takes. Ownership is checked
 * through counters that constructors or destructors change, and through reference counts. Several
 * tests build on the state left by their earlier lines, so inserting a call in the middle changes
 * the later expectations.
 */
#include "base/Lists.h"

#include <gtest/gtest.h>

#include "support/MessageOf.h"

#include <functional>
#include <thread>

#include "base/BucketLists.h"
#include "base/Component.h"
#include "base/Exceptions.h"
#include "base/InterfaceList.h"

namespace qw {
namespace {

/// Logs the notifications of a list as "+a", "~a" (extracted) and "-a" (deleted).
class TLoggedList : public TList {
public:
  std::string Log;

protected:
  void Notify(void* Ptr, TListNotification Action) override {
    // The action's value is the index into the string, so this relies on added, extracted and
    // deleted being 0, 1 and 2.
    Log += "+~-"[Action];
    // Reads through the pointer without a null check, which holds because nil items are never
    // announced.
    Log += *static_cast<char*>(Ptr);
  }
};

TEST(List, EditsNotifyAndKeepOrder) {
  char A = 'a', B = 'b', C = 'c', D = 'd';
  TLoggedList L;
  L.Add(&A);
  L.Add(&B);
  L.Insert(0, &C);
  L.Add(nullptr);  // nil items are not announced
  EXPECT_EQ(L.Log, "+a+b+c");
  EXPECT_EQ(L.IndexOf(&B), 2);
  // The list is c, a, b, nil here. Exchange makes it b, a, c, nil and Move then gives a, b, c,
  // nil; neither adds to the log.
  L.Exchange(0, 2);
  L.Move(0, 1);
  EXPECT_EQ(L[0], &A);
  EXPECT_EQ(L[1], &B);
  EXPECT_EQ(L.Extract(&A), &A);
  EXPECT_EQ(L.Extract(&D), nullptr);
  // With a extracted the list is b, c, nil. Replacing b logs "-b+d", and Pack then drops the nil
  // to leave d, c.
  L.Put(0, &D);
  L.Pack();
  EXPECT_EQ(L.Count(), 2);
  L.Remove(&C);
  EXPECT_EQ(L.Log, "+a+b+c~a-b+d-c");
  // Only d is left, so raising the count to 3 fills the two new places with nil.
  L.SetCount(3);
  EXPECT_EQ(L.Last(), nullptr);
}

TEST(List, ErrorsNameTheIndex) {
  TList L;
  // One nil item makes the count 1, so index 1 is the first bad one for Get, and a capacity of 0
  // would be too small for what is stored.
  L.Add(nullptr);
  const std::pair<std::function<void()>, const char*> Cases[] = {
      {[&] { L.Get(1); }, "List index out of bounds (1)"},
      {[&] { L.Delete(-1); }, "List index out of bounds (-1)"},
      {[&] { L.Insert(3, nullptr); }, "List index out of bounds (3)"},
      {[&] { L.Move(0, 5); }, "List index out of bounds (5)"},
      {[&] { L.SetCapacity(0); }, "List capacity out of bounds (0)"},
      {[&] { L.SetCount(-2); }, "List count out of bounds (-2)"},
      {[&] { TList().First(); }, "List index out of bounds (0)"},
  };
  for (const auto& [Fn, Message] : Cases) EXPECT_EQ(MessageOf<Exception>(Fn), Message);
  EXPECT_THROW(L.Get(7), EListError);
}

TEST(List, SortsWithTheCallersOrder) {
  int Values[] = {5, 3, 9, 1, 3, 7};
  TList L;
  // V has to be a reference: the list keeps addresses of the array's elements, and a copy would
  // give it the address of a loop variable.
  for (int& V : Values) L.Add(&V);
  L.Sort([](void* A, void* B) { return *static_cast<int*>(A) - *static_cast<int*>(B); });
  std::vector<int> Sorted;
  for (Integer I = 0; I < L.Count(); ++I) Sorted.push_back(*static_cast<int*>(L[I]));
  EXPECT_EQ(Sorted, (std::vector<int>{1, 3, 3, 5, 7, 9}));
}

TEST(ObjectList, FreesWhatItOwns) {
  struct TCounted : TObject {
    explicit TCounted(int& N) : Count(N) { ++Count; }
    ~TCounted() override { --Count; }
    int& Count;
  };
  int Live = 0;
  {
    TObjectList L;
    L.Add(new TCounted(Live));
    L.Add(new TCounted(Live));
    // Extracting moves the second object to index 0, so the Delete below frees that one and Live
    // drops from 2 to 1. Kept goes back in afterwards, and the list's destructor frees it.
    TObject* Kept = L.Extract(L[0]);  // extracted: not freed
    L.Delete(0);
    EXPECT_EQ(Live, 1);
    L.Add(Kept);
    L.Add(new TList);
    EXPECT_EQ(L.FindInstanceOf(TList::StaticClass()), 1);
    EXPECT_EQ(L.FindInstanceOf(TObject::StaticClass(), false), 0);
  }
  EXPECT_EQ(Live, 0);
  TObjectList NotOwning(false);
  // Lives on the stack, so a list that owned its items would wrongly delete it on Clear.
  TCounted Stays(Live);
  NotOwning.Add(&Stays);
  NotOwning.Clear();
  EXPECT_EQ(Live, 1);
}

TEST(ComponentList, FreesAComponentListedTwiceOnceAndDropsItsOtherEntries) {
  // Deleted by index, removed, or cleared: the component is freed once, and its other entry
  // leaves with it instead of staying behind pointing at freed memory.
  int Freed = 0;
  struct TCounted : TComponent {
    explicit TCounted(int& N) : TComponent(nullptr), Count(N) {}
    ~TCounted() override { ++Count; }
    int& Count;
  };
  // Each way of dropping runs on a fresh list holding C, Other, C.
  const std::function<void(TComponentList&, TComponent*)> Drops[] = {
      [](TComponentList& L, TComponent*) { L.Delete(0); },
      [](TComponentList& L, TComponent* C) { L.Remove(C); },
      [](TComponentList& L, TComponent*) { L.Clear(); },
      [](TComponentList& L, TComponent*) { L.SetCount(1); },
  };
  for (const auto& Drop : Drops) {
    Freed = 0;
    TComponentList L;
    auto* C = new TCounted(Freed);
    auto* Other = new TComponent(nullptr);
    L.Add(C);
    L.Add(Other);
    L.Add(C);
    Drop(L, C);
    EXPECT_EQ(Freed, 1);
    EXPECT_EQ(L.IndexOf(C), -1);
    // Holds whether or not Other was dropped too: if it alone remains, its index is 0 and the
    // count 1; if it is gone, -1 and 0.
    EXPECT_EQ(L.Count(), L.IndexOf(Other) + 1);
  }
}

TEST(Bits, GrowOnSetAndFindTheFirstClearBit) {
  TBits B;
  // When no bit is clear the answer is the size, one past the last bit: 0 here and 70 after the
  // loop.
  EXPECT_EQ(B.OpenBit(), 0);
  for (int I = 0; I < 70; ++I) B.SetBits(I, true);
  EXPECT_EQ(B.Size(), 70);
  EXPECT_EQ(B.OpenBit(), 70);
  B.SetBits(65, false);
  EXPECT_EQ(B.OpenBit(), 65);
  // Bits 0 to 9 stay set through the shrink, so after growing again the first clear bit is 10.
  B.SetSize(10);
  B.SetSize(100);  // bits beyond a shrink come back clear
  EXPECT_FALSE(B[69]);
  EXPECT_EQ(B.OpenBit(), 10);
  // Reading never grows the set as SetBits does, so with a size of 100 the index 100 is already
  // outside.
  EXPECT_EQ(MessageOf<Exception>([&] { B.Bits(100); }), "Bits index out of range");
  EXPECT_THROW(B.SetBits(-1, true), EBitsError);
}

TEST(StackAndQueue, TakeInTheirOrder) {
  int A = 1, B = 2, C = 3;
  TStack S;
  TQueue Q;
  for (int* P : {&A, &B, &C}) {
    S.Push(P);
    Q.Push(P);
  }
  EXPECT_EQ(S.Peek(), &C);
  EXPECT_EQ(Q.Peek(), &A);
  EXPECT_TRUE(S.AtLeast(3));
  std::vector<int> FromStack, FromQueue;
  while (S.Count()) FromStack.push_back(*static_cast<int*>(S.Pop()));
  while (Q.Count()) FromQueue.push_back(*static_cast<int*>(Q.Pop()));
  EXPECT_EQ(FromStack, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(FromQueue, (std::vector<int>{1, 2, 3}));
  EXPECT_THROW(S.Pop(), EListError);
  TObjectStack Objects;
  TObject O;
  EXPECT_EQ(Objects.Push(&O), &O);
  EXPECT_EQ(Objects.Pop(), &O);
}

TEST(ThreadList, AppliesItsDuplicatesRule) {
  int A = 0;
  TThreadList L;
  L.Add(&A);
  L.Add(&A);  // dupIgnore
  // LockList returns the inner list with the lock held, so every call needs its UnlockList once
  // the count is read.
  EXPECT_EQ(L.LockList()->Count(), 1);
  L.UnlockList();
  L.SetDuplicates(dupAccept);
  L.Add(&A);
  EXPECT_EQ(L.LockList()->Count(), 2);
  L.UnlockList();
  L.SetDuplicates(dupError);
  EXPECT_THROW(L.Add(&A), EListError);
  L.Remove(&A);
  L.Clear();
  EXPECT_EQ(L.LockList()->Count(), 0);
  L.UnlockList();
}

TEST(InterfaceList, HoldsReferencesAndServesManyThreads) {
  ComPtr<TInterfaceList> List(new TInterfaceList);
  auto* Item = new TInterfacedObject;
  ComPtr<IInterface> Ref(Item);
  List->Add(Item);
  List->Add(Item);
  // Ref holds one reference and each of the two entries another, 1 + 2 = 3. Ref also keeps the raw
  // Item pointer valid once the list lets go.
  EXPECT_EQ(Item->RefCount(), 3);
  EXPECT_EQ(List->IndexOf(Item), 0);
  EXPECT_EQ(List->Remove(Item), 0);
  List->Delete(0);
  EXPECT_EQ(Item->RefCount(), 1);
  EXPECT_EQ(MessageOf<Exception>([&] { List->Get(0); }), "List index out of bounds (0)");
  ComPtr<IInterfaceList> AsInterface;
  ASSERT_TRUE(Supports(static_cast<TObject*>(List.Get()), AsInterface));

  std::vector<std::thread> Threads;
  // Four threads add 500 entries each, so the list must end with 2000 and the item with 2001
  // references, counting Ref. A lost update in either would show in these totals.
  for (int T = 0; T < 4; ++T)
    Threads.emplace_back([&] {
      for (int I = 0; I < 500; ++I) AsInterface->Add(Item);
    });
  for (std::thread& T : Threads) T.join();
  EXPECT_EQ(AsInterface->GetCount(), 2000);
  EXPECT_EQ(Item->RefCount(), 2001);
  AsInterface->Clear();
  EXPECT_EQ(Item->RefCount(), 1);
}

TEST(InterfaceList, ExpandsOnlyWhenFull) {
  ComPtr<TInterfaceList> List(new TInterfaceList);
  List->SetCapacity(4);
  // Filling the list to its capacity is what makes the first Expand grow it, from 4 to 8; the
  // second finds 4 of 8 places used.
  List->SetCount(4);
  ASSERT_EQ(List->GetCapacity(), 4);
  EXPECT_EQ(List->Expand(), List.Get());
  EXPECT_EQ(List->GetCapacity(), 8);
  List->Expand();  // room left: nothing to do
  EXPECT_EQ(List->GetCapacity(), 8);
  EXPECT_EQ(List->GetCount(), 4);
}

// A list that says when it grows; Add, Insert and Expand ask it only when it is full.
class TGrowingList : public TList {
public:
  std::vector<Integer> Seen;  // the capacity each time it grew

protected:
  void Grow() override {
    // The base must run first, so that the capacity recorded is the new one.
    TList::Grow();
    Seen.push_back(Capacity());
  }
};

TEST(List, GrowsWhenFullByTheLibrarysSteps) {
  TGrowingList L;
  int Item = 0;
  for (int I = 0; I < 77; ++I) L.Add(&Item);
  // The step is 4 up to a capacity of 8, 16 up to 64, and a quarter beyond that: 60 + 16 = 76,
  // then 76 + 19 = 95 for the 77th item.
  EXPECT_EQ(L.Seen, (std::vector<Integer>{4, 8, 12, 28, 44, 60, 76, 95}));
  L.Expand();  // room left
  L.Insert(0, &Item);
  EXPECT_EQ(L.Seen.size(), 8u);
  // Fills all 95 places so that Expand has to grow: 95 / 4 is 23 in whole numbers, giving 118.
  L.SetCount(95);
  L.Expand();
  EXPECT_EQ(L.Capacity(), 118);
}

// A bucket list that logs its steps; Add, Remove and SetData go through them.
class TLoggedBuckets : public TBucketList {
public:
  std::string Log;

protected:
  void* AddItem(Integer ABucket, void* AItem, void* AData) override {
    Log += "add;";
    return TBucketList::AddItem(ABucket, AItem, AData);
  }
  void* DeleteItem(Integer ABucket, Integer AIndex) override {
    Log += "delete;";
    return TBucketList::DeleteItem(ABucket, AIndex);
  }
};

TEST(BucketList, AddsAndDeletesThroughItsStepsAndChecksPlaces) {
  TLoggedBuckets L;
  int A = 0, B = 0, Data = 0;
  L.Add(&A, &Data);
  L.SetData(&B, nullptr);  // not there: added
  // B is present now, so only its data changes and no step is logged.
  L.SetData(&B, &Data);
  EXPECT_EQ(L.Remove(&A), &Data);
  EXPECT_EQ(L.Remove(&A), nullptr);
  EXPECT_EQ(L.Log, "add;add;delete;");
  // The using declarations make the protected steps public, so they can be called with places that
  // do not exist.
  struct TPlaces : TBucketList {
    using TBucketList::AddItem;
    using TBucketList::DeleteItem;
  } P;
  // Buckets count from 0, so BucketCount is one past the last; below, index 0 fails because the
  // bucket is empty.
  EXPECT_THROW(P.AddItem(P.BucketCount(), &A, nullptr), EListError);
  EXPECT_THROW(P.DeleteItem(0, 0), EListError);
}

}  // namespace
}  // namespace qw
