/*
 * Checks the pointer list and its interface counterpart, first without and then with a compare
 * routine, in three duplicate modes. The order of insertion is read back as a string of item
 * names, because items with equal keys can be told apart only by name. The first two tests store
 * addresses of stack items, so the lists there must not free what they hold; the heap items come
 * later, with a count of destructor calls.
 */
#include "runtime/AdvancedList.h"

#include <gtest/gtest.h>

#include "base/Exceptions.h"

namespace qw {
namespace {

/// An item with a sort key and a name to tell equal keys apart.
struct TItem : TObject {
  TItem(int AKey, char AName) : Key(AKey), Name(AName) {}
  int Key;
  char Name;
  // Shared by all the tests. Stack items raise it too when they go out of scope, so a test has to
  // zero it just before the step it measures.
  static inline int Freed = 0;
  ~TItem() override { ++Freed; }
};

// The sign of the difference gives the order. The keys here are small, so the subtraction cannot
// overflow. Names are ignored, which makes 5/'A' and 5/'B' duplicates.
int ByKey(void* A, void* B) { return static_cast<TItem*>(A)->Key - static_cast<TItem*>(B)->Key; }

// Every entry is dereferenced, so the list must not hold a null.
AnsiString Names(const TAdvancedList& L) {
  AnsiString S;
  for (Integer I = 0; I < L.Count(); ++I) S += static_cast<TItem*>(L.Get(I))->Name;
  return S;
}

TEST(AdvancedList, UnsortedKeepsTheOrderOfAdding) {
  TAdvancedList L;
  TItem A(1, 'a');
  EXPECT_EQ(L.Capacity(), 16);
  EXPECT_EQ(L.Add(&A), 0);
  EXPECT_EQ(L.Add(&A), 1);
  // A null is refused with -1 and takes no slot, whereas the same pointer twice is fine: the count
  // below is 2.
  EXPECT_EQ(L.Add(nullptr), -1);
  Integer Index = 99;
  EXPECT_FALSE(L.Find(&A, Index));
  EXPECT_EQ(Index, 99) << "untouched without a compare routine";
  EXPECT_EQ(L.Count(), 2);
}

TEST(AdvancedList, DuplicateModes) {
  TItem A(5, 'A'), B(5, 'B'), C(5, 'C'), Low(1, 'l'), High(9, 'h');
  struct {
    TDuplicates Mode;
    const char* Order;
    Integer Count;
  } const Cases[] = {{dupIgnore, "lAh", 3}, {dupAccept, "lCBAh", 5}, {dupError, "lAh", 3}};
  for (const auto& M : Cases) {
    TAdvancedList L(ByKey, M.Mode, 4);
    EXPECT_EQ(L.Add(&High), 0);
    EXPECT_EQ(L.Add(&Low), 0);
    EXPECT_EQ(L.Add(&A), 1);
    // In dupAccept each equal item lands at index 1, pushing the earlier ones back: lAh, then
    // lBAh, then lCBAh.
    for (TItem* Equal : {&B, &C}) {
      if (M.Mode == dupError) {
        try {
          L.Add(Equal);
          ADD_FAILURE() << "no exception";
        } catch (const EListError& E) {
          EXPECT_EQ(E.Message, "Attempt to add duplicate value");
        }
      } else {
        EXPECT_EQ(L.Add(Equal), 1) << "the place of the equal item, or in front of the equal run";
      }
    }
    EXPECT_EQ(L.Add(nullptr), -1);
    EXPECT_EQ(Names(L), M.Order) << int(M.Mode);
    EXPECT_EQ(L.Count(), M.Count);
    Integer Index = -1;
    TItem Probe(5, '?');
    EXPECT_TRUE(L.Find(&Probe, Index));
    EXPECT_EQ(Index, 1) << "the first of the equal items";
    TItem Missing(7, '?');
    EXPECT_FALSE(L.Find(&Missing, Index));
    // Key 7 belongs just before 'h', the last item: index 2 of 3, or 4 of 5.
    EXPECT_EQ(Index, M.Count - 1) << "where it would go";
  }
  TAdvancedList Empty(ByKey, dupIgnore, 0);
  Integer Index = 5;
  TItem Probe(1, '?');
  EXPECT_FALSE(Empty.Find(&Probe, Index));
  EXPECT_EQ(Index, 0);
}

TEST(AdvancedList, ForEachAndFreeAndClear) {
  TAdvancedList L;
  L.Add(new TItem(1, 'x'));
  // The qualified call goes round the null check of the derived Add and leaves an empty slot.
  // ForEach must visit it (1 + 100 + 2 = 103) and FreeAndClear must cope with it.
  L.TList::Add(nullptr);
  L.Add(new TItem(2, 'y'));
  int Seen = 0;
  L.ForEach([&](void* Item) { Seen += Item ? static_cast<TItem*>(Item)->Key : 100; });
  EXPECT_EQ(Seen, 103);
  TItem::Freed = 0;
  L.FreeAndClear();
  EXPECT_EQ(TItem::Freed, 2);
  EXPECT_EQ(L.Count(), 0);
}

class TKeyed : public TInterfacedObject {
public:
  explicit TKeyed(int AKey) : Key(AKey) {}
  int Key;
};

// The downcasts hold only because these tests put nothing but TKeyed objects into the list.
int ByInterfaceKey(IInterface* A, IInterface* B) { return static_cast<TKeyed*>(A)->Key - static_cast<TKeyed*>(B)->Key; }

TEST(AdvancedList, InterfaceListSortsAndHoldsReferences) {
  ComPtr<TAdvancedInterfaceList> L(new TAdvancedInterfaceList(ByInterfaceKey, dupAccept, 8));
  ComPtr<TKeyed> Three(new TKeyed(3)), One(new TKeyed(1)), OtherThree(new TKeyed(3));
  EXPECT_EQ(L->Add(Three.Get()), 0);
  EXPECT_EQ(L->Add(One.Get()), 0);
  EXPECT_EQ(L->Add(OtherThree.Get()), 1) << "in front of the equal item";
  EXPECT_EQ(L->Add(nullptr), -1);
  EXPECT_EQ(L->Get(1).Get(), static_cast<IInterface*>(OtherThree.Get()));
  // One reference belongs to the local pointer and one to the list; Clear below gives the second
  // back.
  EXPECT_EQ(Three->RefCount(), 2);
  // Through the list interface the sorted Add is used as well.
  ComPtr<IInterfaceList> AsInterface(L);
  ComPtr<TKeyed> Two(new TKeyed(2));
  EXPECT_EQ(AsInterface->Add(Two.Get()), 1);
  L->Clear();
  EXPECT_EQ(Three->RefCount(), 1);

  ComPtr<TAdvancedInterfaceList> Plain(new TAdvancedInterfaceList);
  Integer Index = 4;
  EXPECT_FALSE(Plain->Find(One.Get(), Index));
  EXPECT_EQ(Index, 4);
  EXPECT_EQ(Plain->Add(Three.Get()), 0);
  EXPECT_EQ(Plain->Add(One.Get()), 1);
}

}  // namespace
}  // namespace qw
