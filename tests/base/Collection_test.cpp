/*
 * Checks how TCollection creates, numbers, moves, copies and releases its items, and what it tells
 * its subclasses on the way. Two derived collections write the virtual calls they receive into a
 * Log, and the tests compare whole logs, so both the order and the number of calls matter. Between
 * BeginUpdate and EndUpdate items are still announced one by one, but the update itself comes
 * once, at the end. The item class given to the constructor decides what Add creates and which
 * items may move in.
 */
#include "base/Collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "TestComponents.h"
#include "base/Exceptions.h"

namespace qw::test {
namespace {

class TNamedItem : public TTestItem {
  QW_CLASS(TNamedItem, TTestItem)
public:
  using TTestItem::TTestItem;
  // Passing false reports this item alone, so Update gets the item and logs its ID, not "all".
  void Touch() { Changed(false); }
  void Assign(TPersistent* Source) override {
    // Any source with a caption will do, not just a TNamedItem. Another kind, or null, fails the
    // cast and goes to the inherited Assign.
    if (auto* From = dynamic_cast<TTestItem*>(Source)) {
      Caption = From->Caption;
      return;
    }
    TTestItem::Assign(Source);
  }
};
QW_CLASS_IMPL(TNamedItem, "CollectionTest")

/// Logs what the collection is told, in order.
class TLoggingCollection : public TCollection {
public:
  TLoggingCollection() : TCollection(TNamedItem::StaticClass()) {}
  std::vector<std::string> Log;

protected:
  // A null item stands for a change to the collection as a whole.
  static std::string Name(TCollectionItem* Item) { return Item ? std::to_string(Item->ID()) : std::string("all"); }
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    // Indexed by the notification's value, so the order here must match the order of
    // TCollectionNotification.
    static const char* const Names[] = {"added ", "extracting ", "deleting "};
    Log.push_back(Names[Action] + Name(Item));
  }
  void Update(TCollectionItem* Item) override { Log.push_back("update " + Name(Item)); }
};

TEST(Collection, TellsAboutEveryChangeInOrder) {
  TLoggingCollection C;
  C.Add();
  C.Add();
  EXPECT_EQ(C.Log, (std::vector<std::string>{"added 0", "update all", "added 1", "update all"}));
  C.Log.clear();
  C.Delete(0);
  EXPECT_EQ(C.Log, (std::vector<std::string>{"deleting 0", "extracting 0", "update all"}));
  C.Log.clear();
  // After the deletion, index 0 holds the item with ID 1, hence "update 1" below.
  static_cast<TNamedItem*>(C.Items(0))->Touch();  // one item changed
  C.Items(0)->SetIndex(0);                        // no move: nothing to tell
  EXPECT_EQ(C.Log, (std::vector<std::string>{"update 1"}));
  C.Log.clear();
  // Inside the bracket neither the additions nor Touch log an update. Clear then lets the items go
  // from last to first, IDs 3, 2, 1, with "extracting" but no "deleting", and EndUpdate sends the
  // single "update all".
  C.BeginUpdate();
  C.Add();
  C.Add();
  static_cast<TNamedItem*>(C.Items(0))->Touch();
  C.Clear();
  C.EndUpdate();
  EXPECT_EQ(C.Log, (std::vector<std::string>{"added 2", "added 3", "extracting 3", "extracting 2", "extracting 1",
                                             "update all"}));
}

/// Overrides the steps Notify leads to, not Notify itself.
class TStepCollection : public TCollection {
public:
  TStepCollection() : TCollection(TTestItem::StaticClass()) {}
  std::vector<std::string> Log;

protected:
  void Added(TCollectionItem*& Item) override { Log.push_back("added " + std::to_string(Item->ID())); }
  void Deleting(TCollectionItem* Item) override { Log.push_back("deleting " + std::to_string(Item->ID())); }
  // Logs whether the item already belongs to the collection when it is named. The test expects
  // "inside", and the naming before Added.
  void SetItemName(TCollectionItem* Item) override {
    Log.push_back("named " + std::to_string(Item->ID()) + (Item->Collection() == this ? " inside" : " outside"));
  }
};

TEST(Collection, NotifyLeadsToAddedAndDeleting) {
  TStepCollection C;
  C.Add();
  // Once the item has left the collection, the unique_ptr is its only owner.
  std::unique_ptr<TCollectionItem> Extracted(C.Add());
  Extracted->SetCollection(nullptr);  // extracted: no step of its own
  C.Delete(0);
  EXPECT_EQ(C.Log, (std::vector<std::string>{"named 0 inside", "added 0", "named 1 inside", "added 1", "deleting 0"}));
}

// Makes the attribute methods callable from the test.
class TEditedCollection : public TCollection {
public:
  using TCollection::GetAttr;
  using TCollection::GetAttrCount;
  using TCollection::GetItemAttr;
  using TCollection::TCollection;
};

TEST(Collection, AttributesDefaultToTheDisplayName) {
  TEditedCollection C(TTestItem::StaticClass());
  static_cast<TTestItem*>(C.Add())->Caption = "first";
  EXPECT_EQ(C.GetAttrCount(), 0);
  EXPECT_EQ(C.GetAttr(0), "");
  // The attribute number comes first, then the item index. Attribute 3 gives the display name
  // although the count is 0, while the missing item 1 below raises an error.
  EXPECT_EQ(C.GetItemAttr(3, 0), "first");
  EXPECT_THROW(C.GetItemAttr(0, 1), EListError);
}

TEST(Collection, ItemsKeepTheirIdsAndMove) {
  TCollection C(TTestItem::StaticClass());
  for (int I = 0; I < 4; ++I) static_cast<TTestItem*>(C.Add())->Caption = "Item" + std::to_string(I);
  C.Delete(1);
  // Deleting index 1 leaves IDs 0, 2, 3, and inserting there gives 0, 4, 2, 3, so ID 3 is found at
  // index 3. Moving it to the front then gives 3, 0, 4, 2.
  auto* Fresh = static_cast<TTestItem*>(C.Insert(1));
  EXPECT_EQ(Fresh->ID(), 4);  // ids are never reused
  EXPECT_EQ(Fresh->Index(), 1);
  EXPECT_EQ(C.FindItemID(3)->Index(), 3);
  EXPECT_EQ(C.FindItemID(1), nullptr);
  C.Items(3)->SetIndex(0);
  EXPECT_EQ(static_cast<TTestItem*>(C.Items(0))->Caption, "Item3");
  EXPECT_EQ(static_cast<TTestItem*>(C.Items(0))->DisplayName(), "Item3");
  // With no caption set, the display name falls back to the class name.
  EXPECT_EQ(Fresh->DisplayName(), "TTestItem");
  EXPECT_THROW(C.Items(4), EListError);
  EXPECT_THROW(C.Items(0)->SetIndex(9), EListError);
}

TEST(Collection, ItemsMoveBetweenCollectionsOfTheirClassOnly) {
  TCollection From(TTestItem::StaticClass()), To(TTestItem::StaticClass());
  TCollection Plain(TCollectionItem::StaticClass()), Narrow(TTestItem::StaticClass());
  TCollectionItem* Item = From.Add();
  Item->SetCollection(&To);
  EXPECT_EQ(From.Count(), 0);
  EXPECT_EQ(To.Count(), 1);
  TCollectionItem* Base = Plain.Add();
  EXPECT_THROW(Base->SetCollection(&Narrow), EListError);
  // A refused move must leave the item where it was, still owned by its old collection.
  EXPECT_EQ(Base->Collection(), &Plain);
  Item->SetCollection(nullptr);
  EXPECT_EQ(To.Count(), 0);
  // An item taken out of its collection belongs to the caller, who has to free it.
  delete Item;
}

TEST(Collection, AssignCopiesEveryItemInOneUpdate) {
  TCollection Source(TNamedItem::StaticClass());
  for (const char* Caption : {"a", "b"}) static_cast<TTestItem*>(Source.Add())->Caption = Caption;
  TLoggingCollection Dest;
  // An item already present shows that Assign replaces the contents: the count becomes 2, not 3.
  Dest.Add();
  Dest.Log.clear();
  Dest.Assign(&Source);
  ASSERT_EQ(Dest.Count(), 2);
  EXPECT_EQ(static_cast<TTestItem*>(Dest.Items(1))->Caption, "b");
  EXPECT_EQ(Dest.Log.back(), "update all");
  EXPECT_EQ(std::count(Dest.Log.begin(), Dest.Log.end(), "update all"), 1);
  // Items without an Assign of their own cannot be copied: the class library's error.
  TCollection Plain(TTestItem::StaticClass());
  Plain.Add();
  EXPECT_THROW(Plain.Assign(&Source), EConvertError);
  // The update bracket must be closed even when copying throws, or the collection would stay
  // silent about later changes.
  EXPECT_EQ(Plain.UpdateCount(), 0);
}

TEST(Collection, AssignedToItselfKeepsItsItems) {
  TLoggingCollection C;
  for (const char* Caption : {"a", "b", "c"}) static_cast<TTestItem*>(C.Add())->Caption = Caption;
  // Source and destination are the same here, so clearing the destination first would lose the
  // items before they are copied.
  C.Assign(&C);
  ASSERT_EQ(C.Count(), 3);
  EXPECT_EQ(static_cast<TTestItem*>(C.Items(2))->Caption, "c");
}

TEST(Collection, CapacityNeverFallsBelowTheCount) {
  TCollection C(TCollectionItem::StaticClass());
  C.SetCapacity(10);
  EXPECT_EQ(C.Capacity(), 10);
  C.Add();
  C.Add();
  // A capacity equal to the count is still allowed. One below it raises an error and leaves both
  // items in place.
  C.SetCapacity(2);
  EXPECT_EQ(C.Capacity(), 2);
  EXPECT_THROW(C.SetCapacity(1), EListError);
  EXPECT_EQ(C.Count(), 2);
}

}  // namespace
}  // namespace qw::test
