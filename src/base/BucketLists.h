// Bucket lists: items and their data kept in buckets by the item's address.
#pragma once

#include <vector>

#include "base/Object.h"

namespace qw {

/// Items and their data kept in buckets by the item's address: a quick lookup of the data one
/// item carries. Descendants choose the number of buckets and how an item picks its bucket.
class TCustomBucketList : public TObject {
  QW_CLASS(TCustomBucketList, TObject)
public:
  ~TCustomBucketList() override = default;

  void Clear();
  /// Adds AItem with AData; EListError when AItem is there already.
  void* Add(void* AItem, void* AData);
  /// Removes AItem; answers its data (nil when it was not there).
  void* Remove(void* AItem);
  bool Exists(void* AItem) const;
  bool Find(void* AItem, void*& AData) const;
  /// Makes this list hold the items and data of AList.
  void Assign(TCustomBucketList* AList);
  /// The data of AItem; EListError when AItem is not there.
  void* Data(void* AItem) const;
  /// Sets the data of AItem, adding AItem when it is not there.
  void SetData(void* AItem, void* AData);
  Integer BucketCount() const { return Integer(FBuckets.size()); }

protected:
  virtual Integer BucketFor(void* AItem) const;
  /// Where AItem is: the bucket BucketFor gives it and its index there; false when it is not.
  virtual bool FindItem(void* AItem, Integer& ABucket, Integer& AIndex) const;
  /// Puts AItem with AData at the end of bucket ABucket; answers AData.
  virtual void* AddItem(Integer ABucket, void* AItem, void* AData);
  /// Takes item AIndex out of bucket ABucket; answers its data.
  virtual void* DeleteItem(Integer ABucket, Integer AIndex);
  void SetBucketCount(Integer Value);

private:
  struct TBucketItem {
    void* Item;
    void* Data;
  };
  /// Bucket ABucket, item AIndex of it; EListError when there is none.
  std::vector<TBucketItem>& Bucket(Integer ABucket);
  TBucketItem& ItemAt(Integer ABucket, Integer AIndex);
  std::vector<std::vector<TBucketItem>> FBuckets;
};

enum TBucketListSizes : Byte { bl2, bl4, bl8, bl16, bl32, bl64, bl128, bl256 };

class TBucketList : public TCustomBucketList {
  QW_CLASS(TBucketList, TCustomBucketList)
public:
  explicit TBucketList(TBucketListSizes ABuckets = bl16) { SetBucketCount(Integer(1) << (ABuckets + 1)); }
};

class TObjectBucketList : public TBucketList {
  QW_CLASS(TObjectBucketList, TBucketList)
public:
  using TBucketList::TBucketList;
};

class TIntegerBucketList : public TBucketList {
  QW_CLASS(TIntegerBucketList, TBucketList)
public:
  using TBucketList::TBucketList;
};

}  // namespace qw
