// A hash table from pointer-sized keys to pointer-sized values with an optional default value,
// built for very large key sets: few buckets, each a growable array scanned linearly.
#pragma once

#include <memory>
#include <vector>

#include "base/Exceptions.h"

namespace qw {

/// Raised by an iterator asked to change an item when it stands on none.
QW_EXCEPTION(EEOFException, Exception)

class THashTableIterator;
class TCustomPointerBucketList;

/// Abstract key/value table. Keys are compared by identity.
class THashTableBase : public TObject {
  QW_CLASS(THashTableBase, TObject)
public:
  using TKey = NativeUInt;
  using TValue = NativeInt;

  Integer Count() const { return FCount; }

  virtual bool KeysEqual(TKey A, TKey B) const { return A == B; }
  /// Hook for descendants that own their keys; does nothing here.
  virtual void ReleaseKey(TKey) {}
  virtual TValue GetValue(TKey Key) = 0;
  virtual void SetValue(TKey Key, TValue Value) = 0;
  virtual void Clear() = 0;
  virtual bool Add(TKey Key, TValue Value) = 0;
  virtual TValue Remove(TKey Key) = 0;
  virtual bool Find(TKey Key, TValue& Value) = 0;
  virtual std::unique_ptr<THashTableIterator> CreateIterator() = 0;

protected:
  Integer FCount = 0;
};

/// Walks a table; stands before the first item after creation and after `Restart`.
class THashTableIterator : public TObject {
  QW_CLASS(THashTableIterator, TObject)
public:
  virtual THashTableBase::TValue GetValue() const = 0;
  virtual void SetValue(THashTableBase::TValue Value) = 0;
  virtual THashTableBase::TKey GetKey() const = 0;
  /// Moves to the first item after a restart, else to the following one; false past the end.
  virtual bool Next() = 0;
  void Restart() { AtStart = true; }
  bool First() {
    Restart();
    return Next();
  }

protected:
  bool AtStart = true;
};

/// The procedure that `ForEach` calls for every item; clearing AContinue stops the walk.
using TBucketProc = void (*)(NativeInt& AInfo, THashTableBase::TKey AKey, THashTableBase::TValue& AData,
                             bool& AContinue);

struct TBucketItem {
  THashTableBase::TKey Key = 0;
  THashTableBase::TValue Value = 0;
};

/// One bucket: `Items.size()` is its capacity, `Count` the items in use.
struct TBucket {
  Integer Count = 0;
  std::vector<TBucketItem> Items;
};

class TBucketListIterator;

class TCustomPointerBucketList : public THashTableBase {
  QW_CLASS(TCustomPointerBucketList, THashTableBase)
public:
  static constexpr Integer MaxBuckets = 4096;

  explicit TCustomPointerBucketList(Integer ExpectedCount = 0);
  /// The runtime's two-argument form: whether missing keys read as the default value.
  TCustomPointerBucketList(bool UseDefaults, Integer ExpectedCount);
  ~TCustomPointerBucketList() override;

  TValue GetValue(TKey Key) override;
  void SetValue(TKey Key, TValue Value) override;
  void Clear() override;
  bool Add(TKey Key, TValue Value) override;
  TValue Remove(TKey Key) override;
  bool Find(TKey Key, TValue& Value) override;
  std::unique_ptr<THashTableIterator> CreateIterator() override;

  /// The stored value and true, or the default value and false.
  bool TryGetValue(TKey Key, TValue& Value);
  bool Exists(TKey Key);
  /// Calls Proc for every item until it clears its continue flag; true when every item was
  /// visited. The table cannot change meanwhile, except values written through Proc's parameter.
  bool ForEach(TBucketProc Proc, NativeInt& Info);
  bool ForEach(TBucketProc Proc) {
    NativeInt Info = 0;
    return ForEach(Proc, Info);
  }
  /// Grows the bucket array for Capacity items (-1: the current count); never shrinks it.
  void Resize(Integer Capacity);

  Integer BucketCount() const { return FBucketCount; }
  TValue DefaultValue = 0;
  bool UseDefaultValue = true;

protected:
  virtual TValue GetDefaultValue(TKey) const { return DefaultValue; }
  Integer BucketFor(TKey Key) const { return Integer((Key >> 8) & TKey(FBucketCount - 1)); }
  /// Hook for descendants that own their values; does nothing here.
  virtual void ReleaseValue(TValue) {}
  Integer CheckedBucketFor(TKey Key) const;
  bool FindItem(TKey Key, Integer& Bucket, Integer& Index) const;
  TValue AddItem(Integer Bucket, TKey Key, TValue Value);
  TValue DeleteItem(Integer Bucket, Integer Index);
  /// Whether storing the default value removes the key.
  virtual bool DefaultMeansAbsent() const { return true; }

private:
  friend class TBucketListIterator;
  void CheckNotLocked() const;
  bool NeedsResize() const;

  std::vector<TBucket> FBuckets;
  Integer FBucketCount = 0;
  bool FListLocked = false;
  bool FClearing = false;
};

/// Iterator over a bucket list, bucket by bucket and within a bucket in insertion order. It keeps
/// positions, not addresses, so a table changed under it never leads to freed memory.
class TBucketListIterator : public THashTableIterator {
  QW_CLASS(TBucketListIterator, THashTableIterator)
public:
  explicit TBucketListIterator(TCustomPointerBucketList* AList) : List(AList) {}

  THashTableBase::TValue GetValue() const override;
  void SetValue(THashTableBase::TValue Value) override;
  THashTableBase::TKey GetKey() const override;
  bool Next() override;
  Integer VisitedCount() const { return FVisitedCount; }

private:
  TBucketItem* Current() const;

  TCustomPointerBucketList* List;
  Integer BucketIndex = -1;
  Integer ItemIndex = -1;
  Integer FVisitedCount = 0;
};

}  // namespace qw
