/*
 * Keeps key/value pairs in a power-of-two number of buckets, choosing the bucket from the key's
 * bits and scanning it from the front. Lookups, inserts and removals start with FindItem, whose
 * position AddItem or DeleteItem then works on; AddItem also grows the table when its buckets get
 * crowded. Descendants may own keys and values through the release hooks, so the methods differ in
 * whether they keep, release or leave the key they are given. ForEach locks the table against
 * SetValue, Add, Remove and Clear while it walks.
 */
#include "runtime/HashTable.h"

#include <algorithm>
#include <cassert>

namespace qw {

QW_CLASS_IMPL(EEOFException, "RT_HashTable")
QW_CLASS_IMPL(THashTableBase, "RT_HashTable")
QW_CLASS_IMPL(THashTableIterator, "RT_HashTable")
QW_CLASS_IMPL(TCustomPointerBucketList, "RT_HashTable")
QW_CLASS_IMPL(TBucketListIterator, "RT_HashTable")

namespace {

/// Restores a flag on every way out of a scope.
class TFlagGuard {
public:
  // FSaved takes the flag before the body overwrites it, so a nested ForEach puts back the lock of
  // the outer one.
  TFlagGuard(bool& Flag, bool Value) : FFlag(Flag), FSaved(Flag) { Flag = Value; }
  ~TFlagGuard() { FFlag = FSaved; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
  bool& FFlag;
  bool FSaved;
};

}  // namespace

TCustomPointerBucketList::TCustomPointerBucketList(Integer ExpectedCount) { Resize(ExpectedCount); }

TCustomPointerBucketList::TCustomPointerBucketList(bool UseDefaults, Integer ExpectedCount)
    : TCustomPointerBucketList(ExpectedCount) {
  UseDefaultValue = UseDefaults;
}

TCustomPointerBucketList::~TCustomPointerBucketList() {
  // Clear throws on a locked table, and an exception must not leave a destructor. The hooks called
  // from here are this class's own, so a descendant that owns keys has to clear the table in its
  // own destructor.
  FListLocked = false;
  Clear();
}

void TCustomPointerBucketList::CheckNotLocked() const {
  if (FListLocked) throw EListError("List is locked during an active ForEach");
}

bool TCustomPointerBucketList::NeedsResize() const {
  // With 8 buckets this becomes true at 1844 items, as 8 times 230.4 is 1843.2. At MaxBuckets the
  // buckets just get longer.
  return FBucketCount<MaxBuckets&& double(FCount) / FBucketCount> 230.4;
}

Integer TCustomPointerBucketList::CheckedBucketFor(TKey Key) const {
  Integer B = BucketFor(Key);
  assert(B >= 0 && B < FBucketCount);
  return B;
}

// Bucket is set on a miss too, because SetValue and Add insert into the bucket found here.
bool TCustomPointerBucketList::FindItem(TKey Key, Integer& Bucket, Integer& Index) const {
  Bucket = CheckedBucketFor(Key);
  const TBucket& B = FBuckets[size_t(Bucket)];
  for (Integer I = 0; I < B.Count; ++I)
    if (KeysEqual(B.Items[size_t(I)].Key, Key)) {
      Index = I;
      return true;
    }
  Index = -1;
  return false;
}

THashTableBase::TValue TCustomPointerBucketList::AddItem(Integer Bucket, TKey Key, TValue Value) {
  TBucket& B = FBuckets[size_t(Bucket)];
  size_t Len = B.Items.size();
  // Capacity runs 0, 4, 8, 12, 28, 44, 60, 76, 95: fixed steps at first, a quarter more once it is
  // above 64.
  if (size_t(B.Count) == Len) B.Items.resize(Len > 64 ? Len + Len / 4 : Len < 9 ? Len + 4 : Len + 16);
  B.Items[size_t(B.Count)] = {Key, Value};
  ++B.Count;
  ++FCount;
  // Resize replaces FBuckets, so neither B nor Bucket may be used after it.
  if (NeedsResize()) Resize(-1);
  return Value;
}

THashTableBase::TValue TCustomPointerBucketList::DeleteItem(Integer Bucket, Integer Index) {
  TBucket& B = FBuckets[size_t(Bucket)];
  TBucketItem Item = B.Items[size_t(Index)];
  ReleaseKey(Item.Key);
  // An emptied bucket gives its array back; otherwise the later items move down one place, which
  // keeps insertion order. Clear needs neither, as it deletes from the end and resets each bucket
  // itself.
  if (!FClearing) {
    --B.Count;
    if (B.Count == 0) B.Items = {};
    else std::move(B.Items.begin() + Index + 1, B.Items.begin() + B.Count + 1, B.Items.begin() + Index);
  }
  --FCount;
  if (!FClearing && NeedsResize()) Resize(-1);
  return Item.Value;
}

void TCustomPointerBucketList::Resize(Integer Capacity) {
  Integer N = Capacity > FCount ? Capacity : FCount;
  // Plans for about 128 items a bucket, then picks a power of two because BucketFor masks with
  // FBucketCount - 1. For 1844 items Wanted is 15 and P starts at 8; 8 / 15 is about 0.53, below
  // 0.7, so P becomes 16.
  Integer Wanted = N / 128 + 1;
  if (Wanted < 8) Wanted = 8;
  if (Wanted > MaxBuckets) Wanted = MaxBuckets;
  Integer P = 1;
  while (P * 2 <= Wanted) P *= 2;
  if (double(P) / Wanted < 0.7) P *= 2;
  if (P > MaxBuckets) P = MaxBuckets;
  if (FBucketCount >= P) return;

  std::vector<TBucket> Old = std::move(FBuckets);
  Integer OldCount = FCount;
  FBuckets.assign(size_t(P), TBucket{});
  FBucketCount = P;
  // AddItem counts the items again. It does not resize in the middle of this loop: the new size
  // averages under 183 items a bucket, below the limit in NeedsResize, or is MaxBuckets, where
  // NeedsResize is false.
  FCount = 0;
  for (TBucket& B : Old)
    for (Integer I = 0; I < B.Count; ++I)
      AddItem(CheckedBucketFor(B.Items[size_t(I)].Key), B.Items[size_t(I)].Key, B.Items[size_t(I)].Value);
  assert(FCount == OldCount);
  (void)OldCount;
}

THashTableBase::TValue TCustomPointerBucketList::GetValue(TKey Key) {
  Integer B, I;
  if (FindItem(Key, B, I)) return FBuckets[size_t(B)].Items[size_t(I)].Value;
  if (!UseDefaultValue) throw EListError("GetValue for missing Key");
  return GetDefaultValue(Key);
}

void TCustomPointerBucketList::SetValue(TKey Key, TValue Value) {
  CheckNotLocked();
  TValue D = GetDefaultValue(Key);
  // A missing key already reads as the default, so writing the default removes the key or adds
  // nothing. With UseDefaultValue off a missing key is an error in GetValue, so the default is
  // stored like other values.
  bool DropDefault = DefaultMeansAbsent() && UseDefaultValue && Value == D;
  Integer B, I;
  if (FindItem(Key, B, I)) {
    if (DropDefault) {
      // Remove releases the stored key and the one passed in, which leaves only the returned value
      // to release.
      ReleaseValue(Remove(Key));
    } else {
      TBucketItem& Item = FBuckets[size_t(B)].Items[size_t(I)];
      ReleaseValue(Item.Value);
      Item.Value = Value;
      // The item keeps its first key, so the equal one passed in is surplus.
      ReleaseKey(Key);
    }
  } else if (DropDefault) {
    ReleaseKey(Key);
    ReleaseValue(Value);
  } else {
    AddItem(B, Key, Value);
  }
}

bool TCustomPointerBucketList::Add(TKey Key, TValue Value) {
  CheckNotLocked();
  Integer B, I;
  if (FindItem(Key, B, I)) return false;
  AddItem(B, Key, Value);
  return true;
}

THashTableBase::TValue TCustomPointerBucketList::Remove(TKey Key) {
  CheckNotLocked();
  Integer B, I;
  // A missing key gives 0, just as a stored 0 does. A removed value goes to the caller unreleased.
  TValue Result = 0;
  if (FindItem(Key, B, I)) Result = DeleteItem(B, I);
  ReleaseKey(Key);
  return Result;
}

bool TCustomPointerBucketList::Find(TKey Key, TValue& Value) {
  Integer B, I;
  bool Found = FindItem(Key, B, I);
  if (Found) Value = FBuckets[size_t(B)].Items[size_t(I)].Value;
  ReleaseKey(Key);
  return Found;
}

bool TCustomPointerBucketList::TryGetValue(TKey Key, TValue& Value) {
  Integer B, I;
  bool Found = FindItem(Key, B, I);
  // The default is given even when UseDefaultValue is off, where GetValue would throw.
  Value = Found ? FBuckets[size_t(B)].Items[size_t(I)].Value : GetDefaultValue(Key);
  ReleaseKey(Key);
  return Found;
}

bool TCustomPointerBucketList::Exists(TKey Key) {
  Integer B, I;
  bool Found = FindItem(Key, B, I);
  ReleaseKey(Key);
  return Found;
}

void TCustomPointerBucketList::Clear() {
  CheckNotLocked();
  TFlagGuard Guard(FClearing, true);
  for (Integer B = 0; B < FBucketCount; ++B) {
    TBucket& Bucket = FBuckets[size_t(B)];
    for (Integer I = Bucket.Count - 1; I >= 0; --I) DeleteItem(B, I);
    Bucket.Items = {};
    Bucket.Count = 0;
  }
}

bool TCustomPointerBucketList::ForEach(TBucketProc Proc, NativeInt& Info) {
  TFlagGuard Guard(FListLocked, true);
  TBucketListIterator It(this);
  bool Continue = true;
  while (Continue && It.Next()) {
    // Proc gets a copy that is written straight back to the slot, so giving an item the default
    // value here does not remove it.
    TValue V = It.GetValue();
    Proc(Info, It.GetKey(), V, Continue);
    It.SetValue(V);
  }
  return Continue;
}

std::unique_ptr<THashTableIterator> TCustomPointerBucketList::CreateIterator() {
  return std::make_unique<TBucketListIterator>(this);
}

TBucketItem* TBucketListIterator::Current() const {
  // Checked at each access, since items may have been removed after Next found this position.
  if (BucketIndex < 0 || BucketIndex >= List->FBucketCount) return nullptr;
  TBucket& B = List->FBuckets[size_t(BucketIndex)];
  if (ItemIndex < 0 || ItemIndex >= B.Count) return nullptr;
  return &B.Items[size_t(ItemIndex)];
}

bool TBucketListIterator::Next() {
  if (AtStart) {
    AtStart = false;
    BucketIndex = 0;
    ItemIndex = -1;
    FVisitedCount = 0;
  }
  if (BucketIndex >= List->FBucketCount) return false;
  ++ItemIndex;
  // Skips empty buckets. With 2, 0 and 1 items the positions are (0,0), (0,1) and (2,0); then
  // BucketIndex stays at the bucket count and Next gives false until a restart.
  while (BucketIndex < List->FBucketCount && ItemIndex >= List->FBuckets[size_t(BucketIndex)].Count) {
    ++BucketIndex;
    ItemIndex = 0;
  }
  if (BucketIndex >= List->FBucketCount) return false;
  ++FVisitedCount;
  return true;
}

THashTableBase::TValue TBucketListIterator::GetValue() const {
  TBucketItem* C = Current();
  return C ? C->Value : 0;
}

THashTableBase::TKey TBucketListIterator::GetKey() const {
  TBucketItem* C = Current();
  return C ? C->Key : 0;
}

void TBucketListIterator::SetValue(THashTableBase::TValue Value) {
  TBucketItem* C = Current();
  if (!C) throw EEOFException();
  C->Value = Value;
}

}  // namespace qw
