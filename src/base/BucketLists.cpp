/*
 * Keeps pairs of untyped pointers in a vector of buckets, each searched from front to back. The
 * public calls go through FindItem, which asks BucketFor for the bucket and then looks for the
 * same pointer in it; AddItem, DeleteItem and ItemAt then work on the position it found. The list
 * neither frees nor reads through the pointers, so what they point at stays the caller's. A list
 * whose bucket count was not set gets its buckets on the first Add.
 */
#include "base/BucketLists.h"

#include <algorithm>
#include <cstdint>

#include "base/Exceptions.h"
#include "base/Lists.h"

namespace qw {

QW_CLASS_IMPL(TCustomBucketList, "Contnrs")
QW_CLASS_IMPL(TBucketList, "Contnrs")
QW_CLASS_IMPL(TObjectBucketList, "Contnrs")
QW_CLASS_IMPL(TIntegerBucketList, "Contnrs")

void TCustomBucketList::SetBucketCount(Integer Value) {
  // Items are dropped, not spread anew: the bucket of an item depends on the count, so after a
  // resize they would be looked for in the wrong place.
  Clear();
  FBuckets.resize(size_t(std::max(Value, 1)));
}

Integer TCustomBucketList::BucketFor(void* AItem) const {
  // The address without its alignment bits, folded.
  const std::uintptr_t P = reinterpret_cast<std::uintptr_t>(AItem);
  // With 32 buckets, address 0x1008 gives 0x201 ^ 0x2 = 0x203, which is 515, and 515 % 32 is
  // bucket 3.
  return Integer(((P >> 3) ^ (P >> 11)) % FBuckets.size());
}

bool TCustomBucketList::FindItem(void* AItem, Integer& ABucket, Integer& AIndex) const {
  // Without buckets BucketFor would take a remainder by zero.
  if (FBuckets.empty()) return false;
  ABucket = BucketFor(AItem);
  const auto& Bucket = FBuckets[size_t(ABucket)];
  for (size_t I = 0; I < Bucket.size(); ++I)
    if (Bucket[I].Item == AItem) {
      AIndex = Integer(I);
      return true;
    }
  return false;
}

std::vector<TCustomBucketList::TBucketItem>& TCustomBucketList::Bucket(Integer ABucket) {
  if (ABucket < 0 || size_t(ABucket) >= FBuckets.size()) TList::Error("Bucket index out of bounds (%d)", ABucket);
  return FBuckets[size_t(ABucket)];
}

TCustomBucketList::TBucketItem& TCustomBucketList::ItemAt(Integer ABucket, Integer AIndex) {
  auto& Items = Bucket(ABucket);
  if (AIndex < 0 || size_t(AIndex) >= Items.size()) TList::Error("List index out of bounds (%d)", AIndex);
  return Items[size_t(AIndex)];
}

void* TCustomBucketList::AddItem(Integer ABucket, void* AItem, void* AData) {
  Bucket(ABucket).push_back({AItem, AData});
  return AData;
}

void* TCustomBucketList::DeleteItem(Integer ABucket, Integer AIndex) {
  void* Data = ItemAt(ABucket, AIndex).Data;
  auto& Items = Bucket(ABucket);
  Items.erase(Items.begin() + AIndex);
  return Data;
}

void TCustomBucketList::Clear() {
  for (auto& Bucket : FBuckets) Bucket.clear();
}

void* TCustomBucketList::Add(void* AItem, void* AData) {
  Integer Bucket = 0, Index = 0;
  // Must come before FindItem, which leaves Bucket unset while there are no buckets.
  if (FBuckets.empty()) SetBucketCount(32);
  if (FindItem(AItem, Bucket, Index)) throw EListError("Duplicate item in the bucket list");
  // FindItem has set Bucket even though it did not find the item.
  return AddItem(Bucket, AItem, AData);
}

void* TCustomBucketList::Remove(void* AItem) {
  Integer Bucket = 0, Index = 0;
  if (!FindItem(AItem, Bucket, Index)) return nullptr;
  return DeleteItem(Bucket, Index);
}

bool TCustomBucketList::Exists(void* AItem) const {
  Integer Bucket = 0, Index = 0;
  return FindItem(AItem, Bucket, Index);
}

bool TCustomBucketList::Find(void* AItem, void*& AData) const {
  Integer Bucket = 0, Index = 0;
  if (!FindItem(AItem, Bucket, Index)) return false;
  AData = const_cast<TCustomBucketList*>(this)->ItemAt(Bucket, Index).Data;
  return true;
}

void TCustomBucketList::Assign(TCustomBucketList* AList) {
  // Clearing first would empty the source as well.
  if (AList == this) return;
  Clear();
  if (!AList) return;
  // Add picks the bucket anew, as the two lists may differ in bucket count.
  for (const auto& Bucket : AList->FBuckets)
    for (const TBucketItem& I : Bucket) Add(I.Item, I.Data);
}

void* TCustomBucketList::Data(void* AItem) const {
  void* D = nullptr;
  if (!Find(AItem, D)) throw EListError("Item not found in the bucket list");
  return D;
}

void TCustomBucketList::SetData(void* AItem, void* AData) {
  Integer Bucket = 0, Index = 0;
  if (FindItem(AItem, Bucket, Index)) ItemAt(Bucket, Index).Data = AData;
  else Add(AItem, AData);
}

}  // namespace qw
