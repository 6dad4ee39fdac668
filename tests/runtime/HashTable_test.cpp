/*
 * Covers a hash table from integer keys to integer values, through its direct calls, its iterator
 * and its ForEach. By default the value 0 stands for an absent key, so storing 0 removes the
 * entry; a constructor flag turns that rule off. Later tests change the table during a walk, and a
 * derived class records which keys and values the table releases.
 */
#include "runtime/HashTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qw {
namespace {

using TKey = THashTableBase::TKey;
using TValue = THashTableBase::TValue;

TEST(BucketList, DefaultValueMeansAbsent) {
  TCustomPointerBucketList T;
  EXPECT_EQ(T.GetValue(0x1234), 0);
  T.SetValue(0x1234, 0);
  EXPECT_EQ(T.Count(), 0);
  T.SetValue(0x1234, 5);
  EXPECT_EQ(T.Count(), 1);
  EXPECT_EQ(T.GetValue(0x1234), 5);
  T.SetValue(0x1234, 0);
  EXPECT_EQ(T.Count(), 0);
  EXPECT_FALSE(T.Exists(0x1234));
}

// With the first argument false, 0 is an ordinary value: it is stored and counted, and only
// TryGetValue can ask about a missing key without an exception.
TEST(BucketList, WithoutDefaultsMissingKeysRaiseAndDefaultsAreStored) {
  TCustomPointerBucketList T(false, 8);
  try {
    T.GetValue(7);
    FAIL() << "no exception";
  } catch (const EListError& E) {
    EXPECT_EQ(E.Message, "GetValue for missing Key");
  }
  T.SetValue(7, 0);
  EXPECT_EQ(T.Count(), 1);
  TValue V = 9;
  EXPECT_TRUE(T.TryGetValue(7, V));
  EXPECT_EQ(V, 0);
  EXPECT_FALSE(T.TryGetValue(8, V));
}

// Add never overwrites, unlike SetValue. Remove answers 0 for a key that is gone, and a failed
// Find leaves the caller's variable alone.
TEST(BucketList, AddKeepsThePresentValueAndRemoveAnswersIt) {
  TCustomPointerBucketList T;
  EXPECT_TRUE(T.Add(3, 30));
  EXPECT_FALSE(T.Add(3, 31));
  EXPECT_EQ(T.GetValue(3), 30);
  EXPECT_EQ(T.Remove(3), 30);
  EXPECT_EQ(T.Remove(3), 0);
  TValue V = 77;
  EXPECT_FALSE(T.Find(3, V));
  EXPECT_EQ(V, 77);
}

TEST(BucketList, KeysSharingABucketComeOutInInsertionOrder) {
  TCustomPointerBucketList T;
  // The low eight bits do not choose the bucket, so keys below 0x100 collide and 0x100 is the
  // first in the next one.
  const TKey Keys[] = {0x55, 0x01, 0x3F, 0x02, 0x00};  // all in bucket 0
  for (TKey K : Keys) T.SetValue(K, TValue(K) + 1);
  T.SetValue(0x100, 1);  // bucket 1 comes after every key of bucket 0
  auto It = T.CreateIterator();
  for (TKey K : Keys) {
    ASSERT_TRUE(It->Next());
    EXPECT_EQ(It->GetKey(), K);
    EXPECT_EQ(It->GetValue(), TValue(K) + 1);
  }
  ASSERT_TRUE(It->Next());
  EXPECT_EQ(It->GetKey(), 0x100u);
  EXPECT_FALSE(It->Next());
  // First starts over even after Next has run off the end.
  EXPECT_TRUE(It->First());
  EXPECT_EQ(It->GetKey(), 0x55u);
}

TEST(BucketList, GrowsByDoublingAndFindsEveryKey) {
  TCustomPointerBucketList T(0);
  EXPECT_EQ(T.BucketCount(), 8);
  // Shifting by 8 spreads the keys over the buckets. The table keeps 8 buckets up to 1843 entries,
  // about 230 in each, and the 1844th doubles them. Every key is then looked up again, because
  // doubling moves entries to other buckets.
  for (TKey K = 0; K < 1843; ++K) T.SetValue(K << 8, TValue(K) + 1);
  EXPECT_EQ(T.BucketCount(), 8);
  T.SetValue(TKey(1843) << 8, 1844);
  EXPECT_EQ(T.BucketCount(), 16);
  for (TKey K = 0; K < 1844; ++K) ASSERT_EQ(T.GetValue(K << 8), TValue(K) + 1);
  EXPECT_EQ(TCustomPointerBucketList(100000).BucketCount(), 1024);
}

TEST(BucketList, ForEachWritesValuesBackAndLocksTheTable) {
  TCustomPointerBucketList T;
  for (TKey K = 1; K <= 4; ++K) T.SetValue(K, TValue(K));
  EXPECT_TRUE(T.ForEach([](NativeInt&, TKey, TValue& Data, bool&) { Data = 0; }));
  EXPECT_EQ(T.Count(), 4);  // written through the iterator: the default rule does not apply
  EXPECT_EQ(T.GetValue(2), 0);

  // A static can be used in a lambda without a capture, so the callback still converts to a plain
  // function pointer.
  static TCustomPointerBucketList* Self;
  Self = &T;
  EXPECT_THROW(T.ForEach([](NativeInt&, TKey K, TValue&, bool&) { Self->Remove(K); }), EListError);
  T.SetValue(9, 9);  // unlocked again after the failure
  NativeInt Seen = 0;
  // Info refers to the caller's value: the first call makes it 1 and goes on, the second makes it
  // 2 and stops, with three of the five entries unvisited.
  EXPECT_FALSE(T.ForEach([](NativeInt& Info, TKey, TValue&, bool& Continue) { Continue = ++Info < 2; }, Seen));
  EXPECT_EQ(Seen, 2);
}

TEST(BucketList, IteratorWithoutCurrentItem) {
  TCustomPointerBucketList T;
  T.SetValue(1, 1);
  auto It = T.CreateIterator();
  // Before the first Next there is no current item: writing raises, while reading answers 0.
  EXPECT_THROW(It->SetValue(3), EEOFException);
  EXPECT_EQ(It->GetValue(), 0);
  ASSERT_TRUE(It->Next());
  It->SetValue(3);
  EXPECT_EQ(T.GetValue(1), 3);
}

TEST(BucketList, TableChangedUnderAnIteratorIsSafe) {
  TCustomPointerBucketList T;
  for (TKey K = 0; K < 40; ++K) T.SetValue(K, 1);
  auto It = T.CreateIterator();
  ASSERT_TRUE(It->Next());
  T.Clear();
  EXPECT_FALSE(It->Next());
  EXPECT_THROW(It->SetValue(1), EEOFException);
  for (TKey K = 0; K < 5000; ++K) T.SetValue(K << 8, 1);  // resizes the bucket array
  // How many entries the old iterator still meets is left open. The bound says only that it ends
  // without counting more than the table holds.
  int Visited = 0;
  while (It->Next()) ++Visited;
  EXPECT_LE(Visited, 5000);
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

/// A table that owns its values: it records every key and value it lets go of.
class TOwningTable : public TCustomPointerBucketList {
public:
  std::vector<TKey> Keys;
  std::vector<TValue> Values;

protected:
  // The hooks only record, so a test can tell exactly what was released and when.
  void ReleaseKey(TKey Key) override { Keys.push_back(Key); }
  void ReleaseValue(TValue Value) override { Values.push_back(Value); }
};

TEST(BucketList, ReleaseHooksSeeWhatTheTableLetsGo) {
  TOwningTable T;
  T.SetValue(1, 10);
  EXPECT_TRUE(T.Values.empty());
  T.SetValue(1, 11);
  EXPECT_EQ(T.Values, std::vector<TValue>{10}) << "the overwritten value";
  T.Values.clear();
  T.SetValue(1, 0);
  EXPECT_EQ(T.Values, std::vector<TValue>{11}) << "storing the default removes and releases the value";
  EXPECT_EQ(T.Count(), 0);
  T.Values.clear();
  T.SetValue(2, 0);
  EXPECT_EQ(T.Values, std::vector<TValue>{0}) << "a default that is not stored is released at once";
  // Forgets the keys released by the steps above, leaving only those from Clear to compare.
  T.Keys.clear();
  T.SetValue(3, 30);
  T.SetValue(0x400, 40);
  T.Clear();
  EXPECT_EQ(T.Count(), 0);
  // Sorting keeps the check independent of the order in which Clear visits the buckets.
  std::sort(T.Keys.begin(), T.Keys.end());
  EXPECT_EQ(T.Keys, (std::vector<TKey>{3, 0x400})) << "clearing releases every key once";
}

}  // namespace
}  // namespace qw
