// The containers unit for scripts: lists of objects and components, stacks and queues, bucket
// lists. A list that owns its objects takes those the script gives it; the script gets them back
// when it extracts them or the list stops owning them. An object is freed once, whatever holds
// it: once freed (by one list, or its parent or owner), it leaves every list that owned it.
#include <unordered_map>
#include <unordered_set>

#include "base/BucketLists.h"
#include "base/Component.h"
#include "base/Exceptions.h"
#include "base/Lists.h"
#include "bindings/Binding.h"
#include "bindings/Units.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/core/Hub.h"

namespace qw {

namespace {

using namespace bind;
using SV = std::string_view;

// Items cross as script objects; what a list answers is looked up among the script's objects
// (PointerToVariant), so an item freed meanwhile is never touched.
Variant ItemValue(const void* P) {
  Variant V;
  PointerToVariant(const_cast<void*>(P), V);
  return V;
}
void* ItemOf(const Variant& V) { return VariantToPointer(DerefVariant(V)); }
/// An item for a stack or queue: a plain one the script made keeps numbers as a list does.
void* OrderedItemOf(TOrderedList* L, const Variant& V) {
  return ContainerItemOf(L, V, L->ClassType() == TStack::StaticClass() || L->ClassType() == TQueue::StaticClass());
}

/// An object about to be owned by a list: a list that owns its objects takes the script's (handed
/// over) and components (which tell their owner when freed); others stay with their owners. The
/// script has a wrapper of every object it put in a list while that object lives, so one it does
/// not find is gone (a list that did not own it kept it after it was freed) and is not touched.
void CheckOwnable(TObject* Obj) {
  if (!Obj || IsHandedOver(Obj)) return;
  TDCompWrapper* W = FindWrapper(Obj, false);
  if (!W) W = FindWrapper(Obj, true);
  if (!W) throw EScriptError("An object the list holds has been freed: the list cannot own it");
  if (!W->OwnsObject() && !Obj->Is<TComponent>())
    throw EScriptError("%s is not the script's to give to a list that owns its objects",
                       {AnsiString(Obj->ClassName())});
}
void CheckOwnable(const TObjectList* L, TObject* Obj) {
  if (L->OwnsObjects()) CheckOwnable(Obj);
}
// The objects each list was given to own, watched: a list may hold one twice, two lists may own
// one, its parent or owner may free it first. When it is freed, every entry of it leaves the
// list without being freed again, so nothing frees it twice or keeps it dangling.
struct TOwnedWatch {
  TObjectList* List;
  std::unordered_set<TObject*> Objects;
};
std::unordered_map<const TObjectList*, TOwnedWatch*>& OwnedWatches() {
  static std::unordered_map<const TObjectList*, TOwnedWatch*> Map;
  return Map;
}
void OwnedFreed(void* Data, TObject* Obj) {
  auto* W = static_cast<TOwnedWatch*>(Data);
  W->Objects.erase(Obj);
  TObjectList* L = W->List;
  const bool Owns = L->OwnsObjects();
  L->SetOwnsObjects(false);
  while (L->Extract(Obj)) {
  }
  L->SetOwnsObjects(Owns);
}
// Runs after the list's destructor, which freed what it owned (each left the watch then).
void OwningListFreed(void* Data, TObject*) {
  auto* W = static_cast<TOwnedWatch*>(Data);
  for (TObject* Obj : W->Objects) RemoveFreeNotification(Obj, {&OwnedFreed, W});
  OwnedWatches().erase(W->List);
  delete W;
}
void WatchOwned(TObjectList* L, TObject* Obj) {
  if (!Obj) return;
  TOwnedWatch*& W = OwnedWatches()[L];
  if (!W) {
    W = new TOwnedWatch{L, {}};
    AddFreeNotification(L, {&OwningListFreed, W});
  }
  if (W->Objects.insert(Obj).second) AddFreeNotification(Obj, {&OwnedFreed, W});
}

void Received(TObjectList* L, TObject* Obj) {
  if (!L->OwnsObjects()) return;
  HandOver(Obj);
  WatchOwned(L, Obj);
}

Integer ObjectListAdd(TObjectList* L, TObject* Obj) {
  CheckOwnable(L, Obj);
  const Integer I = L->Add(Obj);
  Received(L, Obj);
  return I;
}
void ObjectListInsert(TObjectList* L, Integer Index, TObject* Obj) {
  CheckOwnable(L, Obj);
  L->Insert(Index, Obj);
  Received(L, Obj);
}
Variant ObjectListExtract(TObjectList* L, TObject* Obj) {
  TObject* Out = L->Extract(Obj);
  Variant V = ItemValue(Out);
  if (Out) TakeBack(Out);
  return V;
}
void ObjectListPut(TObjectList* L, Integer Index, TObject* Obj) {
  CheckOwnable(L, Obj);
  L->SetItems(Index, Obj);
  Received(L, Obj);
}
void SetOwnsObjects(TObjectList* L, bool Value) {
  if (Value == L->OwnsObjects()) return;
  // Owning, the list would free what it holds: first every item must be one it may own.
  if (Value) {
    for (Integer I = 0; I < L->Count(); ++I) CheckOwnable(L->Items(I));
    L->SetOwnsObjects(true);
    for (Integer I = 0; I < L->Count(); ++I) Received(L, L->Items(I));
    return;
  }
  for (Integer I = 0; I < L->Count(); ++I) {
    TObject* Obj = L->Items(I);
    if (IsHandedOver(Obj)) TakeBack(Obj);
  }
  L->SetOwnsObjects(false);
}

Integer ComponentListAdd(TComponentList* L, TComponent* C) {
  const Integer I = L->Add(C);
  Received(L, C);
  return I;
}
void ComponentListInsert(TComponentList* L, Integer Index, TComponent* C) {
  L->Insert(Index, C);
  Received(L, C);
}

[[noreturn]] void RaiseListError(SV Template, const Variant& Data) { throw EListError(FormatScript(Template, Data)); }

// The lists' own steps, protected in the library and reached through derived classes: a call
// runs the instance's override.
struct TBucketAccess : TCustomBucketList {
  using TCustomBucketList::AddItem;
  using TCustomBucketList::BucketFor;
  using TCustomBucketList::DeleteItem;
  using TCustomBucketList::FindItem;
  using TCustomBucketList::SetBucketCount;
};
struct TOrderedAccess : TOrderedList {
  using TOrderedList::PeekItem;
  using TOrderedList::PopItem;
  using TOrderedList::PushItem;
};
TBucketList* NewBucketList(const TMetaClass* Class, Integer Size) {
  if (Size < bl2 || Size > bl256) throw EScriptError("%d is not a bucket list size", {Size});
  TObject* Obj = Class->Create(nullptr);
  auto* L = dynamic_cast<TBucketList*>(Obj);
  if (!L) {
    Free(Obj);
    throw EScriptError("%s is not a bucket list", {AnsiString(Class->ClassName())});
  }
  (L->*(&TBucketAccess::SetBucketCount))(Integer(1) << (Size + 1));
  return L;
}

// Integer bucket lists keep numbers in the places of addresses; nothing reads them as addresses.
void* IntPlace(Integer V) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(V)); }
Integer IntOf(const void* P) { return Integer(reinterpret_cast<std::intptr_t>(P)); }

struct TBucket {
  Integer Count = 0;
  void* Items = nullptr;
};
struct TBucketItem {
  void* Item = nullptr;
  void* Data = nullptr;
};
inline constexpr char cBucket[] = "__TBucket__Wrapper", cBucketItem[] = "__TBucketItem__Wrapper";
using WBucket = TRecordWrapper<TBucket, cBucket>;
using WBucketItem = TRecordWrapper<TBucketItem, cBucketItem>;

const TEntry cEntries[] = {
    RecordType<WBucket>("TBucket"),
    RecordType<WBucketItem>("TBucketItem"),

    Routine<&RaiseListError>("RaiseListError", "procedure(const ATemplate: string; const AData: array of const)"),

    // TBucketList
    Constructor<TBucketList, &NewBucketList>("Create", "constructor(ABuckets: TBucketListSizes)"),
    // TComponentList
    Method<TComponentList, &ComponentListAdd>("Add", "function(AComponent: TComponent): Integer"),
    Method<TComponentList, +[](TComponentList* L, TComponent* C) { return ObjectListExtract(L, C); }>(
        "Extract", "function(Item: TComponent): TComponent"),
    Method<TComponentList, +[](TComponentList* L, TComponent* C) { return L->Remove(C); }>(
        "Remove", "function(AComponent: TComponent): Integer"),
    Method<TComponentList, +[](TComponentList* L, TComponent* C) { return L->IndexOf(C); }>(
        "IndexOf", "function(AComponent: TComponent): Integer"),
    Method<TComponentList, +[](TComponentList* L) { return L->First(); }>("First", "function: TComponent"),
    Method<TComponentList, +[](TComponentList* L) { return L->Last(); }>("Last", "function: TComponent"),
    Method<TComponentList, &ComponentListInsert>("Insert", "procedure(Index: Integer; AComponent: TComponent)"),
    // TCustomBucketList
    Method<TCustomBucketList,
           +[](TCustomBucketList* L, const Variant& Item) { return (L->*(&TBucketAccess::BucketFor))(ItemOf(Item)); }>(
        "BucketFor", "function(AItem: Pointer): Integer"),
    Method<TCustomBucketList,
           +[](TCustomBucketList* L, const Variant& Item, Integer& ABucket, Integer& AIndex) {
             return (L->*(&TBucketAccess::FindItem))(ItemOf(Item), ABucket, AIndex);
           }>("FindItem", "function(AItem: Pointer; out ABucket: Integer; out AIndex: Integer): Boolean"),
    Method<TCustomBucketList,
           +[](TCustomBucketList* L, Integer ABucket, const Variant& Item, const Variant& Data) {
             return ItemValue((L->*(&TBucketAccess::AddItem))(ABucket, ItemOf(Item), ItemOf(Data)));
           }>("AddItem", "function(ABucket: Integer; AItem: Pointer; AData: Pointer): Pointer"),
    Method<TCustomBucketList,
           +[](TCustomBucketList* L, Integer ABucket, Integer AIndex) {
             return ItemValue((L->*(&TBucketAccess::DeleteItem))(ABucket, AIndex));
           }>("DeleteItem", "function(ABucket: Integer; AIndex: Integer): Pointer"),
    Method<TCustomBucketList, &TCustomBucketList::Clear>("Clear", "procedure"),
    Method<TCustomBucketList, +[](TCustomBucketList* L, const Variant& Item,
                                  const Variant& Data) { return ItemValue(L->Add(ItemOf(Item), ItemOf(Data))); }>(
        "Add", "function(AItem: Pointer; AData: Pointer): Pointer"),
    Method<TCustomBucketList,
           +[](TCustomBucketList* L, const Variant& Item) { return ItemValue(L->Remove(ItemOf(Item))); }>(
        "Remove", "function(AItem: Pointer): Pointer"),
    Method<TCustomBucketList, &TCustomBucketList::Assign>("Assign", "procedure(AList: TCustomBucketList)"),
    Method<TCustomBucketList, +[](TCustomBucketList* L, const Variant& Item) { return L->Exists(ItemOf(Item)); }>(
        "Exists", "function(AItem: Pointer): Boolean"),
    Method<TCustomBucketList,
           +[](TCustomBucketList* L, const Variant& Item, Variant& Data) {
             void* D = nullptr;
             const bool Found = L->Find(ItemOf(Item), D);
             if (Found) DerefVariant(Data) = ItemValue(D);
             return Found;
           }>("Find", "function(AItem: Pointer; out AData: Pointer): Boolean"),
    // TIntegerBucketList
    Method<TIntegerBucketList, +[](TIntegerBucketList* L, Integer Item,
                                   Integer Data) { return IntOf(L->Add(IntPlace(Item), IntPlace(Data))); }>(
        "Add", "function(AItem: Integer; AData: Integer): Integer"),
    Method<TIntegerBucketList, +[](TIntegerBucketList* L, Integer Item) { return IntOf(L->Remove(IntPlace(Item))); }>(
        "Remove", "function(AItem: Integer): Integer"),
    // TObjectBucketList
    Method<TObjectBucketList,
           +[](TObjectBucketList* L, TObject* Item, TObject* Data) { return ItemValue(L->Add(Item, Data)); }>(
        "Add", "function(AItem: TObject; AData: TObject): TObject"),
    Method<TObjectBucketList, +[](TObjectBucketList* L, TObject* Item) { return ItemValue(L->Remove(Item)); }>(
        "Remove", "function(AItem: TObject): TObject"),
    // TObjectList
    Constructor<TObjectList>(),
    Method<TObjectList, &ObjectListAdd>("Add", "function(AObject: TObject): Integer"),
    Method<TObjectList, &ObjectListExtract>("Extract", "function(Item: TObject): TObject"),
    Method<TObjectList, +[](TObjectList* L, TObject* O) { return L->Remove(O); }>(
        "Remove", "function(AObject: TObject): Integer"),
    Method<TObjectList, +[](TObjectList* L, TObject* O) { return L->IndexOf(O); }>(
        "IndexOf", "function(AObject: TObject): Integer"),
    Method<TObjectList, &ObjectListInsert>("Insert", "procedure(Index: Integer; AObject: TObject)"),
    Method<TObjectList, +[](TObjectList* L) { return ItemValue(L->First()); }>("First", "function: TObject"),
    Method<TObjectList, +[](TObjectList* L) { return ItemValue(L->Last()); }>("Last", "function: TObject"),
    // TObjectQueue and TObjectStack
    Method<TObjectQueue, +[](TObjectQueue* Q, TObject* O) { return ItemValue(Q->Push(O)); }>(
        "Push", "function(AObject: TObject): TObject"),
    Method<TObjectQueue, +[](TObjectQueue* Q) { return ItemValue(Q->Pop()); }>("Pop", "function: TObject"),
    Method<TObjectQueue, +[](TObjectQueue* Q) { return ItemValue(Q->Peek()); }>("Peek", "function: TObject"),
    Method<TObjectStack, +[](TObjectStack* S, TObject* O) { return ItemValue(S->Push(O)); }>(
        "Push", "function(AObject: TObject): TObject"),
    Method<TObjectStack, +[](TObjectStack* S) { return ItemValue(S->Pop()); }>("Pop", "function: TObject"),
    Method<TObjectStack, +[](TObjectStack* S) { return ItemValue(S->Peek()); }>("Peek", "function: TObject"),
    // TOrderedList
    Method<TOrderedList,
           +[](TOrderedList* L, const Variant& Item) { (L->*(&TOrderedAccess::PushItem))(OrderedItemOf(L, Item)); }>(
        "PushItem", "procedure(AItem: Pointer)"),
    Method<TOrderedList, +[](TOrderedList* L) { return ItemValue((L->*(&TOrderedAccess::PopItem))()); }>(
        "PopItem", "function: Pointer"),
    Method<TOrderedList, +[](TOrderedList* L) { return ItemValue((L->*(&TOrderedAccess::PeekItem))()); }>(
        "PeekItem", "function: Pointer"),
    Constructor<TOrderedList>(),
    Method<TOrderedList, &TOrderedList::Count>("Count", "function: Integer"),
    Method<TOrderedList, &TOrderedList::AtLeast>("AtLeast", "function(ACount: Integer): Boolean"),
    Method<TOrderedList,
           +[](TOrderedList* L, const Variant& Item) { return ItemValue(L->Push(OrderedItemOf(L, Item))); }>(
        "Push", "function(AItem: Pointer): Pointer"),
    Method<TOrderedList, +[](TOrderedList* L) { return ItemValue(L->Pop()); }>("Pop", "function: Pointer"),
    Method<TOrderedList, +[](TOrderedList* L) { return ItemValue(L->Peek()); }>("Peek", "function: Pointer"),

    Class<TBucketList>(),
    Class<TClassList>(),
    Class<TComponentList>(),
    Class<TCustomBucketList>(),
    Class<TIntegerBucketList>(),
    Class<TObjectBucketList>(),
    Class<TObjectList>(),
    Class<TObjectQueue>(),
    Class<TObjectStack>(),
    Class<TOrderedList>(),
    Class<TQueue>(),
    Class<TStack>(),

    Constant("bl2", 0),
    Constant("bl4", 1),
    Constant("bl8", 2),
    Constant("bl16", 3),
    Constant("bl32", 4),
    Constant("bl64", 5),
    Constant("bl128", 6),
    Constant("bl256", 7),

    Property<TComponentList, &TComponentList::Items,
             +[](TComponentList* L, Integer I, TComponent* C) { ObjectListPut(L, I, C); }>("Items", "TComponent", true),
    Property<TCustomBucketList,
             +[](TCustomBucketList* L, const Variant& Item) { return ItemValue(L->Data(ItemOf(Item))); },
             +[](TCustomBucketList* L, const Variant& Item, const Variant& Data) {
               L->SetData(ItemOf(Item), ItemOf(Data));
             }>("Data", "Pointer", true),
    Property<TIntegerBucketList, +[](TIntegerBucketList* L, Integer Item) { return IntOf(L->Data(IntPlace(Item))); },
             +[](TIntegerBucketList* L, Integer Item, Integer Data) { L->SetData(IntPlace(Item), IntPlace(Data)); }>(
        "Data", "Integer", true),
    Property<TObjectBucketList, +[](TObjectBucketList* L, TObject* Item) { return ItemValue(L->Data(Item)); },
             +[](TObjectBucketList* L, TObject* Item, TObject* Data) { L->SetData(Item, Data); }>("Data", "TObject",
                                                                                                  true),
    Property<TObjectList, &TObjectList::OwnsObjects, &SetOwnsObjects>("OwnsObjects", "Boolean"),
    RecordField<WBucket, &TBucket::Count>("Count", "Integer"),
    Property<TObjectList, +[](TObjectList* L, Integer I) { return ItemValue(L->Items(I)); }, &ObjectListPut>(
        "Items", "TObject", true),
};

}  // namespace

const bind::TUnit& Contnrs_2007() {
  static const bind::TUnit Unit{"Contnrs_2007", cEntries};
  return Unit;
}

}  // namespace qw
