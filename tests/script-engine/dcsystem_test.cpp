/*
 * Checks how a list of fixed-size records grows, shifts, bounds its indexes and clears.
 */
#include "script-engine/dcsystem.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/Exceptions.h"

namespace qw {
namespace {

struct Rec {
  Integer A;
  Integer B;
};

TEST(RecordList, AddGrowDeleteAndBounds) {
  TRecordList L(sizeof(Rec));
  Rec R{1, 2};
  EXPECT_EQ(L.Add(&R), 0);
  EXPECT_EQ(L.Capacity(), 32);
  EXPECT_EQ(L.Add(nullptr), 1);
  EXPECT_EQ(static_cast<Rec*>(L.GetItem(1))->A, 0);
  // Items 2 to 32 bring the count to 33, one past the capacity of 32.
  for (Integer I = 2; I < 33; ++I) {
    R.A = I;
    L.Add(&R);
  }
  EXPECT_EQ(L.Capacity(), 64);
  EXPECT_EQ(static_cast<Rec*>(L.GetItem(32))->A, 32);
  // Everything moves down one: the zeroed record from the null Add to index 0, the record holding
  // 32 to index 31.
  L.Delete(0);
  EXPECT_EQ(L.Count(), 32);
  EXPECT_EQ(static_cast<Rec*>(L.GetItem(0))->A, 0);
  EXPECT_EQ(static_cast<Rec*>(L.GetItem(31))->A, 32);
  try {
    L.GetItem(L.Count());
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "List index out of bounds (32)");
  }
  EXPECT_THROW(L.Delete(-1), Exception);
  EXPECT_EQ(L.Count(), 32);
}

TEST(RecordList, CountAndCapacity) {
  TRecordList L(4);
  L.SetCount(3);
  EXPECT_EQ(L.Count(), 3);
  EXPECT_EQ(*static_cast<Integer*>(L.GetItem(2)), 0);
  // A capacity below the count of 3 is refused rather than dropping records.
  EXPECT_THROW(L.SetCapacity(2), EListError);
  EXPECT_EQ(L.Count(), 3);
  L.SetCapacity(10);
  EXPECT_EQ(L.Capacity(), 10);
  L.Clear();
  EXPECT_EQ(L.Count(), 0);
  EXPECT_EQ(L.Capacity(), 0);
}

}  // namespace
}  // namespace qw
