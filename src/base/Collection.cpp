/*
 * Keeps an ordered list of items, each of which points back at its collection. InsertItem and
 * RemoveItem change both sides of that link together, whether the item is being constructed, moved
 * to another collection or freed. Changes end in the virtual Update, which is held back while the
 * update count is above zero and then runs once for the whole collection. Name paths are built
 * upwards, from item to collection to owner.
 */
#include "base/Collection.h"

#include <algorithm>

#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/Lists.h"
#include "base/Strings.h"
#include "base/TypInfo.h"

namespace qw {

QW_CLASS_IMPL(TCollectionItem, "Classes")
QW_CLASS_IMPL(TCollection, "Classes")
QW_CLASS_IMPL(TOwnedCollection, "Classes")

// ---------------------------------------------------------------------------------------
// TCollectionItem

TCollectionItem::TCollectionItem(TCollection* Collection) {
  // The item is not of its final class before its constructor ends: no class check here.
  if (Collection) Collection->InsertItem(this);
}

// Covers an item destroyed without BeforeDestruction; otherwise the link is already null and this
// returns at once.
TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::BeforeDestruction() {
  SetCollection(nullptr);
  TPersistent::BeforeDestruction();
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  // The class is checked before the item leaves its old collection, so a refused move changes
  // nothing. An accepted one puts the item last and gives it a new ID.
  if (Value && !InheritsFrom(Value->FItemClass)) throw EListError("Invalid property value");
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

void TCollectionItem::Changed(bool AllItems) {
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

// The position is searched for, not stored, so moving or removing items needs no renumbering, but
// each call is linear.
Integer TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& Items = FCollection->FItems;
  return Integer(std::find(Items.begin(), Items.end(), this) - Items.begin());
}

void TCollectionItem::SetIndex(Integer Value) {
  Integer CurIndex = Index();
  // An item without a collection has index -1 and ignores the call; an unchanged position causes
  // no update.
  if (CurIndex >= 0 && CurIndex != Value) {
    FCollection->MoveItem(CurIndex, Value);
    Changed(true);
  }
}

AnsiString TCollectionItem::GetDisplayName() { return ClassName(); }

void TCollectionItem::SetDisplayName(const AnsiString&) { Changed(false); }

TPersistent* TCollectionItem::GetOwner() { return FCollection; }

AnsiString TCollectionItem::GetNamePath() {
  if (!FCollection) return ClassName();
  // The third item of a collection whose path is Form1.Columns gets Form1.Columns[2].
  return Format("%s[%d]", {FCollection->GetNamePath(), Index()});
}

// ---------------------------------------------------------------------------------------
// TCollection

TCollection::TCollection(TClass ItemClass) : FItemClass(ItemClass) {}

TCollection::~TCollection() {
  // The raised count keeps Update from running while the items go. Derived parts are already gone
  // here, so virtual calls reach this class's own versions.
  FUpdateCount = 1;
  Clear();
}

TCollectionItem* TCollection::Add() {
  // An item joins its collection from its own constructor, before its class has made its fields:
  // the collection hears of the change once the item is whole.
  TUpdateScope Update(*this);
  // The item's constructor calls InsertItem, so nothing is appended here; doing so would list the
  // item twice.
  return static_cast<TCollectionItem*>(FItemClass->Create(this));
}

void TCollection::Assign(TPersistent* Source) {
  if (Source == this) return;  // clearing first would lose what it copies
  auto* From = dynamic_cast<TCollection*>(Source);
  if (!From) return TPersistent::Assign(Source);
  TUpdateScope Update(*this);
  Clear();
  // Copies are new items of this collection's own class, with fresh IDs because Clear does not
  // reset FNextID.
  for (TCollectionItem* Item : From->FItems) Add()->Assign(Item);
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

// Calls nest and must pair up: after two BeginUpdate calls, the first EndUpdate leaves the count
// at 1 and only the second runs Update.
void TCollection::EndUpdate() {
  --FUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  TUpdateScope Update(*this);
  // Each item leaves as it is freed; one freed already (its destruction runs) is let go here.
  while (!FItems.empty()) {
    TCollectionItem* Item = FItems.back();
    Free(Item);
    if (!FItems.empty() && FItems.back() == Item) RemoveItem(Item);
  }
}

void TCollection::Delete(Integer Index) {
  TCollectionItem* Item = Items(Index);
  // Deleting is told while the item is still whole and listed; Free then makes it leave through
  // RemoveItem.
  Notify(Item, cnDeleting);
  Free(Item);
}

TCollectionItem* TCollection::FindItemID(Integer ID) const {
  for (TCollectionItem* Item : FItems)
    if (Item->FID == ID) return Item;
  return nullptr;
}

TCollectionItem* TCollection::Insert(Integer Index) {
  TCollectionItem* Result = Add();
  // Add appends, then the item moves into place: with three items, Insert(1) creates it at 3 and
  // moves it to 1.
  Result->SetIndex(Index);
  return Result;
}

TCollectionItem* TCollection::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) TList::Error("List index out of bounds (%d)", Index);
  return FItems[size_t(Index)];
}

// Copies Value's contents into the item already there; the list keeps its own object.
void TCollection::SetItems(Integer Index, TCollectionItem* Value) { Items(Index)->Assign(Value); }

void TCollection::SetCapacity(Integer Value) {
  if (Value < Count()) TList::Error("List capacity out of bounds (%d)", Value);
  // reserve never lowers the capacity, so the spare room is given up first and then raised to
  // Value again.
  if (size_t(Value) < FItems.capacity()) FItems.shrink_to_fit();
  FItems.reserve(size_t(Value));
}

// The list entry, back link and ID are set before SetItemName and Notify, so overrides can rely on
// them. When called from the item's constructor, the item's derived fields do not exist yet.
void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  Item->FID = FNextID++;
  SetItemName(Item);
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  // Sent while the item is still in the list and linked, so an override can still ask for its
  // Index.
  Notify(Item, cnExtracting);
  // From the end: Clear frees the last item first, so freeing a collection stays linear.
  auto It = std::find(FItems.rbegin(), FItems.rend(), Item);
  // A reverse iterator's base lies one past its element, hence the step: in A, B, C with It at B,
  // base is C and next(It).base() is B.
  if (It != FItems.rend()) FItems.erase(std::next(It).base());
  Item->FCollection = nullptr;
  Changed();
}

void TCollection::MoveItem(Integer CurIndex, Integer NewIndex) {
  if (NewIndex < 0 || NewIndex >= Count()) TList::Error("List index out of bounds (%d)", NewIndex);
  TCollectionItem* Item = FItems[size_t(CurIndex)];
  FItems.erase(FItems.begin() + CurIndex);
  // NewIndex is the final position, counted after the removal: moving 0 to 2 in A, B, C, D gives
  // B, C, A, D.
  FItems.insert(FItems.begin() + NewIndex, Item);
}

void TCollection::Added(TCollectionItem*&) {}

void TCollection::Deleting(TCollectionItem*) {}

// cnExtracting reaches neither hook; a class that needs it overrides Notify.
void TCollection::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  if (Action == cnAdded) Added(Item);
  else if (Action == cnDeleting) Deleting(Item);
}

void TCollection::SetItemName(TCollectionItem*) {}

Integer TCollection::GetAttrCount() { return 0; }

AnsiString TCollection::GetAttr(Integer) { return {}; }

AnsiString TCollection::GetItemAttr(Integer, Integer ItemIndex) { return Items(ItemIndex)->DisplayName(); }

void TCollection::Update(TCollectionItem*) {}

AnsiString TCollection::PropName() {
  TPersistent* Owner = GetOwner();
  // A name once found is kept and returned without searching again; with no owner there is nothing
  // to search.
  if (!FPropName.empty() || !Owner) return FPropName;
  // Finds the name by identity: the owner's class-type property whose current value is this very
  // collection.
  for (const TPropInfo* Prop : Owner->ClassType()->Table().Props())
    if (Prop->PropType->Kind == tkClass && GetObjectProp(Owner, Prop) == this) {
      FPropName = AnsiString(Prop->Name);
      break;
    }
  return FPropName;
}

// Falls back to the bare class name when the owner, its path or the property name is lacking.
AnsiString TCollection::GetNamePath() {
  AnsiString Result = ClassName();
  TPersistent* Owner = GetOwner();
  if (!Owner) return Result;
  AnsiString S = Owner->GetNamePath();
  if (S.empty()) return Result;
  AnsiString P = PropName();
  if (P.empty()) return Result;
  return S + "." + P;
}

}  // namespace qw
