#include "base/Component.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "base/Exceptions.h"
#include "base/Filer.h"
#include "base/Hooks.h"
#include "base/Lifetime.h"
#include "base/Lists.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"

namespace qw {

QW_PUBLISHED(TComponent, "Classes", Property("Name", &TComponent::Name, &TComponent::SetName).Stored(false),
             Property("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0))

namespace {

// Owners with more components than this keep an index of their names.
constexpr size_t NameIndexThreshold = 8;

}  // namespace

bool IsValidIdent(std::string_view Name, bool AllowDots) {
  if (AllowDots)
    for (size_t Dot = Name.find('.'); Dot != Name.npos; Dot = Name.find('.')) {
      if (!IsValidIdent(Name.substr(0, Dot))) return false;
      Name.remove_prefix(Dot + 1);
    }
  if (Name.empty()) return false;
  auto Alpha = [](char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_'; };
  if (!Alpha(Name[0])) return false;
  return std::all_of(Name.begin() + 1, Name.end(), [&](char C) { return Alpha(C) || (C >= '0' && C <= '9'); });
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

void* TComponent::InterfaceOf(const GUID& IID) {
  if (IID == IInterfaceComponentReference::IID) return static_cast<IInterfaceComponentReference*>(&FReference);
  return TPersistent::InterfaceOf(IID);
}

HRESULT TComponent::TReference::QueryInterface(const GUID& IID, void** Obj) {
  if (!Obj) return E_POINTER;
  if (IID == IInterface::IID) {
    *Obj = static_cast<IInterfaceComponentReference*>(this);
    return S_OK;
  }
  return Component->GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE;
}

TComponent::~TComponent() {
  detail::DestructionBegins(this);  // a plain delete: what it runs frees this no more
  if (FComponentState.Contains(csFixups)) {
    RemoveFixupReferences(this, "");
    RemoveFixups(this);
  }
  Destroying();
  RemoveFreeNotifications();
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

// A freed component leaves at once, while it is whole: its partners drop their references, its
// owner lets it go (another of its name may come), even when its destructor runs later.
void TComponent::BeforeDestruction() {
  if (!FComponentState.Contains(csDestroying)) Destroying();
  RemoveFreeNotifications();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::Destroying() {
  if (FComponentState.Contains(csDestroying)) return;
  // The components owned, however deep, by a list rather than native recursion: an ownership
  // chain may be as long as a script makes it.
  std::vector<TComponent*> Pending{this};
  while (!Pending.empty()) {
    TComponent* C = Pending.back();
    Pending.pop_back();
    if (C->FComponentState.Contains(csDestroying)) continue;
    C->Include(csDestroying);
    Pending.insert(Pending.end(), C->FComponents.rbegin(), C->FComponents.rend());
  }
}

namespace {

// Destructions of owned components nested deeper than this on one thread leave theirs to the
// outermost one, so that freeing a long ownership chain keeps the native stack bounded.
constexpr Integer DeepestOwnedDestruction = 256;
thread_local Integer OwnedDestructionDepth = 0;
thread_local std::vector<TComponent*> DeferredDestructions;

}  // namespace

void TComponent::DestroyComponents() {
  FNameIndex.reset();
  ++OwnedDestructionDepth;
  const TScopeExit Leave([] { --OwnedDestructionDepth; });
  while (!FComponents.empty()) {
    TComponent* Instance = FComponents.back();
    // Components that nobody outside watches leave quietly: their siblings go too.
    if (Instance->FComponentState.Contains(csFreeNotification) ||
        (FComponentState.Contains(csDesigning) && FComponentState.Contains(csInline)))
      RemoveComponent(Instance);
    else Remove(Instance);
    // Deep down, the component has left its owner and is marked as destroying: it goes later,
    // as it would have gone now, by the outermost destruction.
    if (OwnedDestructionDepth > DeepestOwnedDestruction) DeferredDestructions.push_back(Instance);
    else Free(Instance);
  }
  if (OwnedDestructionDepth > 1) return;
  while (!DeferredDestructions.empty()) {
    TComponent* Instance = DeferredDestructions.back();
    DeferredDestructions.pop_back();
    Free(Instance);
  }
}

TComponent* TComponent::Components(Integer Index) const {
  if (Index < 0 || Index >= ComponentCount()) TList::Error("List index out of bounds (%d)", Index);
  return FComponents[size_t(Index)];
}

Integer TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& List = FOwner->FComponents;
  return Integer(std::find(List.begin(), List.end(), this) - List.begin());
}

void TComponent::SetComponentIndex(Integer Value) {
  if (!FOwner) return;
  Integer I = ComponentIndex();
  Integer Count = FOwner->ComponentCount();
  if (Value < 0) Value = 0;
  if (Value >= Count) Value = Count - 1;
  if (Value == I) return;
  auto& List = FOwner->FComponents;
  List.erase(List.begin() + I);
  List.insert(List.begin() + Value, this);
}

// ---------------------------------------------------------------------------------------
// Names

void TComponent::IndexName(TComponent* AComponent) {
  if (FNameIndex && !AComponent->FName.empty()) FNameIndex->emplace(AComponent->FName, AComponent);
}

void TComponent::UnindexName(TComponent* AComponent) {
  if (!FNameIndex || AComponent->FName.empty()) return;
  auto It = FNameIndex->find(AComponent->FName);
  if (It != FNameIndex->end() && It->second == AComponent) FNameIndex->erase(It);
}

TComponent* TComponent::FindComponent(std::string_view AName) const {
  if (AName.empty() || FComponents.empty()) return nullptr;
  if (FComponents.size() <= NameIndexThreshold) {
    for (TComponent* C : FComponents)
      if (SameName(C->FName, AName)) return C;
    return nullptr;
  }
  auto* Self = const_cast<TComponent*>(this);
  if (!FNameIndex) {
    Self->FNameIndex = std::make_unique<TNameMap<TComponent*>>();
    for (TComponent* C : FComponents) Self->IndexName(C);
  }
  auto It = FNameIndex->find(AName);
  return It == FNameIndex->end() ? nullptr : It->second;
}

void TComponent::SetName(const AnsiString& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("'%s' is not a valid component name", {NewName});
  if (FOwner) FOwner->ValidateRename(this, FName, NewName);
  else ValidateRename(nullptr, FName, NewName);
  SetReference(false);
  ChangeName(NewName);
  SetReference(true);
}

void TComponent::ChangeName(const AnsiString& NewName) {
  if (FOwner) FOwner->UnindexName(this);
  FName = NewName;
  if (FOwner) FOwner->IndexName(this);
}

void TComponent::ValidateRename(TComponent* AComponent, const AnsiString& CurName, const AnsiString& NewName) {
  if (AComponent && !SameText(CurName, NewName) && !NewName.empty()) {
    TComponent* Other = FindComponent(NewName);
    if (Other && Other != AComponent) throw EComponentError("A component named %s already exists", {NewName});
  }
  if (FComponentState.Contains(csDesigning) && FOwner) FOwner->ValidateRename(AComponent, CurName, NewName);
}

void TComponent::SetReference(bool Enable) {
  if (!FOwner || FName.empty()) return;
  if (const TFieldEntry* Field = FOwner->ClassType()->Table().FindField(FName))
    Field->SetProc(*Field, FOwner, Enable ? this : nullptr);
}

// ---------------------------------------------------------------------------------------
// Ownership

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  IndexName(AComponent);
}

void TComponent::Remove(TComponent* AComponent) {
  UnindexName(AComponent);
  AComponent->FOwner = nullptr;
  // From the end: an owner frees what it owns last first, so the search is one step then.
  auto It = std::find(FComponents.rbegin(), FComponents.rend(), AComponent);
  if (It != FComponents.rend()) FComponents.erase(std::next(It).base());
}

void TComponent::InsertComponent(TComponent* AComponent) {
  // An owner frees what it owns: a component that came to own itself, directly or through the
  // components it owns, would free itself without end. Every owner above this one owns
  // something, so a component that owns nothing (a new one) needs no walk up the chain.
  if (AComponent == this) throw EComponentError("A component cannot own itself");
  if (!AComponent->FComponents.empty())
    for (const TComponent* Owner = FOwner; Owner; Owner = Owner->FOwner)
      if (Owner == AComponent) throw EComponentError("A component cannot own itself");
  AComponent->ValidateContainer(this);
  ValidateRename(AComponent, "", AComponent->FName);
  // One owner at a time: two would both free it.
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  AComponent->SetReference(true);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  ValidateRename(AComponent, AComponent->FName, "");
  Notification(AComponent, opRemove);
  AComponent->SetReference(false);
  Remove(AComponent);
}

void TComponent::ValidateContainer(TComponent* AComponent) { AComponent->ValidateInsert(this); }

void TComponent::ValidateInsert(TComponent*) {}

// ---------------------------------------------------------------------------------------
// Notification

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // A handler may free components: walk down and clamp to the shrinking list.
  for (Integer I = ComponentCount() - 1; I >= 0;) {
    FComponents[size_t(I)]->Notification(AComponent, Operation);
    --I;
    if (I >= ComponentCount()) I = ComponentCount() - 1;
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!FOwner || AComponent->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
      FFreeNotifies.push_back(AComponent);
      AComponent->FreeNotification(this);
    }
  }
  Include(csFreeNotification);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  auto It = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (It != FFreeNotifies.end()) FFreeNotifies.erase(It);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::RemoveFreeNotifications() {
  // Last registered first. Each partner leaves the list before it is told, so a partner
  // whose Notification does not call the inherited one cannot stall the loop.
  while (!FFreeNotifies.empty()) {
    TComponent* Partner = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    Partner->RemoveNotification(this);
    Partner->Notification(this, opRemove);
  }
}

// ---------------------------------------------------------------------------------------
// State

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  if (Value) Include(csDesigning);
  else Exclude(csDesigning);
  if (SetChildren)
    for (TComponent* C : FComponents) C->SetDesigning(Value);
}

void TComponent::SetAncestor(bool Value) {
  if (Value) Include(csAncestor);
  else Exclude(csAncestor);
  for (TComponent* C : FComponents) C->SetAncestor(Value);
}

void TComponent::SetInline(bool Value) {
  if (Value) Include(csInline);
  else Exclude(csInline);
}

void TComponent::SetSubComponent(bool Value) {
  if (Value) FComponentStyle.Include(csSubComponent);
  else FComponentStyle.Exclude(csSubComponent);
}

void TComponent::Loaded() { Exclude(csLoading); }

void TComponent::Updating() { Include(csUpdating); }

void TComponent::Updated() { Exclude(csUpdating); }

AnsiString TComponent::GetNamePath() { return FName; }

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

void TComponent::SetChildOrder(TComponent*, Integer) {}

void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }

void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

void TComponent::DefineProperties(TFiler* Filer) {
  Integer Info = 0;
  if (auto* Ancestor = dynamic_cast<TComponent*>(Filer->Ancestor())) Info = Ancestor->FDesignInfo;
  auto Lo = [](Integer V) { return SmallInt(V & 0xFFFF); };
  auto Hi = [](Integer V) { return SmallInt(UInt64(Cardinal(V)) >> 16); };
  auto SetLo = [this](Integer V) {
    FDesignInfo = Integer((Cardinal(FDesignInfo) & 0xFFFF0000u) | (Cardinal(V) & 0xFFFF));
  };
  auto SetHi = [this](Integer V) { FDesignInfo = Integer((Cardinal(FDesignInfo) & 0xFFFFu) | (Cardinal(V) << 16)); };
  Filer->DefineProperty(
      "Left", [SetLo](TReader* R) { SetLo(R->ReadInteger()); },
      [this, Lo](TWriter* W) { W->WriteInteger(Lo(FDesignInfo)); }, Lo(FDesignInfo) != Lo(Info));
  Filer->DefineProperty(
      "Top", [SetHi](TReader* R) { SetHi(R->ReadInteger()); },
      [this, Hi](TWriter* W) { W->WriteInteger(Hi(FDesignInfo)); }, Hi(FDesignInfo) != Hi(Info));
}

TComponent* CreateComponent(TClass ComponentClass, TComponent* AOwner) {
  if (!ComponentClass->InheritsFrom(TComponent::StaticClass())) RaiseInvalidCast();
  return static_cast<TComponent*>(ComponentClass->Create(AOwner));
}

// ---------------------------------------------------------------------------------------
// Global component finders

namespace {

std::mutex FinderLock;
std::vector<TFindGlobalComponent>& Finders() {
  static std::vector<TFindGlobalComponent> List;
  return List;
}

}  // namespace

void RegisterComponents(std::string_view Page, std::initializer_list<TClass> ComponentClasses) {
  auto Register = BaseHooks().RegisterComponents;
  if (!Register) throw EComponentError("Invalid component registration");
  Register(Page, std::span<const TClass>(ComponentClasses.begin(), ComponentClasses.size()));
}

void RegisterFindGlobalComponentProc(const TFindGlobalComponent& Finder) {
  std::lock_guard Guard(FinderLock);
  auto& List = Finders();
  if (std::find(List.begin(), List.end(), Finder) == List.end()) List.push_back(Finder);
}

void UnRegisterFindGlobalComponentProc(const TFindGlobalComponent& Finder) {
  std::lock_guard Guard(FinderLock);
  auto& List = Finders();
  auto It = std::find(List.begin(), List.end(), Finder);
  if (It != List.end()) List.erase(It);
}

TComponent* FindGlobalComponent(std::string_view Name) {
  std::vector<TFindGlobalComponent> List;
  {
    std::lock_guard Guard(FinderLock);
    List = Finders();
  }
  for (auto It = List.rbegin(); It != List.rend(); ++It)
    if (TComponent* C = (*It)(Name)) return C;
  return nullptr;
}

}  // namespace qw
