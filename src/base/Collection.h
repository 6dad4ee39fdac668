// TCollection and TCollectionItem: owned lists of persistent items, as form streams keep them.
#pragma once

#include <vector>

#include "base/Persistent.h"

namespace qw {

class TCollection;

enum TCollectionNotification : Byte { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
  QW_CLASS(TCollectionItem, TPersistent)
public:
  using TCreateArg = TCollection*;

  /// Adds the new item to Collection (which may be nil).
  explicit TCollectionItem(TCollection* Collection);
  /// Leaves the collection.
  ~TCollectionItem() override;
  /// A freed item leaves its collection at once, while it is whole.
  void BeforeDestruction() override;

  TCollection* Collection() const { return FCollection; }
  void SetCollection(TCollection* Value);
  /// A number unique within the collection, never reused.
  Integer ID() const { return FID; }
  Integer Index() const;
  virtual void SetIndex(Integer Value);
  AnsiString DisplayName() { return GetDisplayName(); }
  virtual void SetDisplayName(const AnsiString& Value);
  AnsiString GetNamePath() override;

protected:
  /// Tells the collection that this item (or, with AllItems, every item) changed.
  void Changed(bool AllItems);
  virtual AnsiString GetDisplayName();
  TPersistent* GetOwner() override;

private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  Integer FID = 0;
};

class TCollection : public TPersistent {
  QW_CLASS(TCollection, TPersistent)
public:
  /// A collection of ItemClass items (TCollectionItem or a descendant).
  explicit TCollection(TClass ItemClass);
  ~TCollection() override;

  TCollectionItem* Add();
  void Assign(TPersistent* Source) override;
  virtual void BeginUpdate();
  virtual void EndUpdate();
  void Clear();
  void Delete(Integer Index);
  TCollectionItem* FindItemID(Integer ID) const;
  /// A new item at Index.
  TCollectionItem* Insert(Integer Index);
  Integer Count() const { return Integer(FItems.size()); }
  /// Room for items before the collection grows; never below Count (EListError).
  Integer Capacity() const { return Integer(FItems.capacity()); }
  void SetCapacity(Integer Value);
  TClass ItemClass() const { return FItemClass; }
  TCollectionItem* Items(Integer Index) const;
  /// Assigns Value to the item at Index.
  void SetItems(Integer Index, TCollectionItem* Value);
  TCollectionItem* operator[](Integer Index) const { return Items(Index); }
  Integer UpdateCount() const { return FUpdateCount; }
  AnsiString GetNamePath() override;

protected:
  /// Item joined the collection (Notify calls it); Item may be replaced.
  virtual void Added(TCollectionItem*& Item);
  /// Item is about to be deleted (Notify calls it).
  virtual void Deleting(TCollectionItem* Item);
  /// Calls Added and Deleting.
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
  /// Names a new item, before it is announced.
  virtual void SetItemName(TCollectionItem* Item);
  /// The attributes a collection editor shows as columns: how many, their captions and an
  /// item's value in column Index (its display name by default).
  virtual Integer GetAttrCount();
  virtual AnsiString GetAttr(Integer Index);
  virtual AnsiString GetItemAttr(Integer Index, Integer ItemIndex);
  /// Runs after a change outside BeginUpdate/EndUpdate: Item changed, or everything (nullptr).
  virtual void Update(TCollectionItem* Item);
  void Changed();
  /// The name of the owner's published property that holds this collection.
  AnsiString PropName();

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);
  void MoveItem(Integer CurIndex, Integer NewIndex);

  TClass FItemClass;
  std::vector<TCollectionItem*> FItems;
  Integer FUpdateCount = 0;
  Integer FNextID = 0;
  AnsiString FPropName;
};

/// A collection that knows its owner, for name paths.
class TOwnedCollection : public TCollection {
  QW_CLASS(TOwnedCollection, TCollection)
public:
  TOwnedCollection(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), FOwner(AOwner) {}
  /// The owner has been freed (a collection a script made for it): the collection has none from
  /// then on.
  void OwnerFreed() { FOwner = nullptr; }

protected:
  TPersistent* GetOwner() override { return FOwner; }

private:
  TPersistent* FOwner;
};

}  // namespace qw
