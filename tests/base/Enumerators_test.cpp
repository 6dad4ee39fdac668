/*
 * Walks four containers with their enumerators. Each one starts before the first item, so MoveNext
 * has to return true before GetCurrent is read, and an empty list answers false at once.
 */
#include "base/Enumerators.h"

#include <gtest/gtest.h>

#include "base/Collection.h"
#include "base/Component.h"
#include "base/Lists.h"
#include "base/StringList.h"

namespace qw {
namespace {

TEST(Enumerators, WalkFromTheFirstItemToTheLast) {
  TStringList L;
  L.SetCommaText("a,b");
  TStringsEnumerator S(&L);
  std::string Seen;
  while (S.MoveNext()) Seen += S.GetCurrent();
  EXPECT_EQ(Seen, "ab");
  EXPECT_FALSE(S.MoveNext()) << "past the last it stays there";

  TList Empty;
  TListEnumerator E(&Empty);
  EXPECT_FALSE(E.MoveNext());

  TCollection C(TCollectionItem::StaticClass());
  C.Add();
  TCollectionEnumerator CE(&C);
  ASSERT_TRUE(CE.MoveNext());
  EXPECT_EQ(CE.GetCurrent(), C.Items(0));

  TComponent Owner(nullptr);
  // Passing the owner registers Child with it, which is how the enumerator finds it.
  auto* Child = new TComponent(&Owner);
  TComponentEnumerator Kids(&Owner);
  ASSERT_TRUE(Kids.MoveNext());
  EXPECT_EQ(Kids.GetCurrent(), Child);
  EXPECT_FALSE(Kids.MoveNext());
}

}  // namespace
}  // namespace qw
