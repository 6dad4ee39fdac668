// Free notification for any object, and the designer and focus hooks.
#include "script-engine/core/Hub.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "base/ClassRegistry.h"
#include "base/Filer.h"
#include "base/Hooks.h"
#include "base/Lists.h"
#include "base/Published.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/Threads.h"
#include "base/TypInfo.h"
#include "script-engine/core/HubImpl.h"
#include "script-engine/core/EngineBase.h"
#include "platform/Messages.h"
#include "script-engine/Startup.h"

namespace qw {

// --- Free notification ---------------------------------------------------------------------------

namespace {

// Objects may die on any thread, so the lists take a lock; the destructor hook looks at the
// count alone while nothing is watched.
struct TFreeNotifiers {
  std::mutex Lock;
  std::unordered_map<const TObject*, std::vector<TFreeNotifyMethod>> Infos;
  // Number of watched objects, that is of entries in Infos, not of methods: two methods on one
  // object count as 1. It changes under Lock but is read without it.
  std::atomic<size_t> Count{0};
};

TFreeNotifiers& FreeNotifiers() {
  static TFreeNotifiers* const List = new TFreeNotifiers;  // lives until the process ends
  return *List;
}

void FreeHook(TObject* Obj) {
  if (FreeNotifiers().Count.load(std::memory_order_acquire) != 0) NotifyFree(Obj);
}

}  // namespace

void AddFreeNotification(TObject* Instance, TFreeNotifyMethod Method) {
  if (!Instance) return;
  TFreeNotifiers& L = FreeNotifiers();
  std::lock_guard Guard(L.Lock);
  auto& Methods = L.Infos[Instance];
  // An empty list here means that the entry was just created, so the object is counted once. The
  // same method added twice is stored twice and called twice.
  if (Methods.empty()) L.Count.fetch_add(1, std::memory_order_release);
  Methods.push_back(Method);
  SetObjectFreeHook(FreeHook);
}

// Erases each stored copy of the method, so one removal undoes several equal additions. The entry
// goes with its last method, which keeps Count equal to the size of Infos.
void RemoveFreeNotification(TObject* Instance, TFreeNotifyMethod Method) {
  TFreeNotifiers& L = FreeNotifiers();
  std::lock_guard Guard(L.Lock);
  auto It = L.Infos.find(Instance);
  if (It == L.Infos.end()) return;
  std::erase(It->second, Method);
  if (It->second.empty()) {
    L.Infos.erase(It);
    L.Count.fetch_sub(1, std::memory_order_release);
  }
}

// Takes the object's methods out under the lock and calls them after releasing it. A method may
// therefore add or remove notifications itself, which would deadlock on this non-recursive mutex
// otherwise. A second call for the same object finds no entry and does nothing.
void NotifyFree(TObject* Instance) {
  TFreeNotifiers& L = FreeNotifiers();
  std::vector<TFreeNotifyMethod> Methods;
  {
    std::lock_guard Guard(L.Lock);
    auto It = L.Infos.find(Instance);
    if (It == L.Infos.end()) return;
    Methods = std::move(It->second);
    L.Infos.erase(It);
    L.Count.fetch_sub(1, std::memory_order_release);
  }
  for (const TFreeNotifyMethod& M : Methods) M.Code(M.Data, Instance);
}

size_t WatchedObjectCount() { return FreeNotifiers().Count.load(std::memory_order_acquire); }

// --- Designer and focus hooks ----------------------------------------------------------------

QW_CLASS_IMPL(TCustomActiveNotifier, "dchook")
QW_PUBLISHED(TActiveNotifier, "dchook", Property("Version", &TActiveNotifier::Version),
             Event("OnActiveChanged", &TActiveNotifier::OnActiveChanged))
QW_CLASS_IMPL(TIDEActiveNotifier, "dchook")
QW_CLASS_IMPL(TDCLinkedComponent, "dchook")

namespace {

std::vector<TObject*>* GDesigners = nullptr;
HHOOK GDesignerHook = 0;
std::vector<TCustomActiveNotifier*>* GNotifiers = nullptr;
HHOOK GActiveHook = 0;
TIDEActiveNotifier* GIDENotifier = nullptr;

LRESULT DesignerHookProc(int Code, WPARAM W, LPARAM L) {
  LRESULT Result = CallNextHookEx(GDesignerHook, Code, W, L);
  if (Code != HC_ACTION || !GDesigners) return Result;
  TMessage M;
  M.Msg = DCM_DesignerMessage;
  M.WParam = WPARAM(L);  // the hooked message's record
  // Over the designers present at the start; one that left meanwhile is skipped.
  std::vector<TObject*> Designers = *GDesigners;
  for (TObject* D : Designers) {
    // Dispatch can make designers unregister, or even end in the list being deleted, so membership
    // is looked up afresh before each call.
    if (!GDesigners || std::find(GDesigners->begin(), GDesigners->end(), D) == GDesigners->end()) continue;
    M.Result = 0;
    D->Dispatch(&M);
    // A nonzero result ends the round, and the remaining designers do not see the message. The
    // hook's own return value stays that of the hook chain.
    if (M.Result != 0) break;
  }
  return Result;
}

// This hook kind runs after the window procedure has handled the message, so notifiers hear of a
// focus change once WM_SETFOCUS has been processed. They are walked over a copy because a notifier
// may be destroyed during the round.
LRESULT ActiveHookProc(int Code, WPARAM W, LPARAM L) {
  LRESULT Result = CallNextHookEx(GActiveHook, Code, W, L);
  if (Code != HC_ACTION || !GNotifiers) return Result;
  const auto& Msg = *reinterpret_cast<const CWPRETSTRUCT*>(L);
  if (Msg.message != WM_SETFOCUS) return Result;
  std::vector<TCustomActiveNotifier*> Notifiers = *GNotifiers;
  for (TCustomActiveNotifier* N : Notifiers)
    if (GNotifiers && std::find(GNotifiers->begin(), GNotifiers->end(), N) != GNotifiers->end()) N->ActiveChanged(Msg);
  return Result;
}

}  // namespace

void RegisterDesignerHook(TObject* Designer) {
  if (!GDesigners) GDesigners = new std::vector<TObject*>;
  // The hook exists just while the list has entries: the first designer installs it, for the
  // calling thread, and the last one to leave removes it.
  if (GDesigners->empty()) GDesignerHook = SetWindowsHookEx(WH_CALLWNDPROC, DesignerHookProc, 0, GetCurrentThreadId());
  GDesigners->push_back(Designer);
}

void UnregisterDesignerHook(TObject* Designer) {
  if (!GDesigners) return;
  std::erase(*GDesigners, Designer);
  if (GDesigners->empty() && GDesignerHook) {
    UnhookWindowsHookEx(GDesignerHook);
    GDesignerHook = 0;
  }
}

bool DesignerHookInstalled() { return GDesignerHook != 0; }

TCustomActiveNotifier::TCustomActiveNotifier(TComponent* AOwner) : TComponent(AOwner) {
  if (!GNotifiers) GNotifiers = new std::vector<TCustomActiveNotifier*>;
  if (GNotifiers->empty()) GActiveHook = SetWindowsHookEx(WH_CALLWNDPROCRET, ActiveHookProc, 0, GetCurrentThreadId());
  GNotifiers->push_back(this);
}

TCustomActiveNotifier::~TCustomActiveNotifier() {
  if (!GNotifiers) return;
  std::erase(*GNotifiers, this);
  if (GNotifiers->empty() && GActiveHook) {
    UnhookWindowsHookEx(GActiveHook);
    GActiveHook = 0;
  }
}

void TCustomActiveNotifier::ActiveChanged(const CWPRETSTRUCT&) {
  if (OnActiveChanged) OnActiveChanged(this);
}

void TIDEActiveNotifier::ActiveChanged(const CWPRETSTRUCT&) { BroadcastVerbsChanged(); }

void EnsureIDEActiveNotifier() {
  if (!GIDENotifier) GIDENotifier = new TIDEActiveNotifier(nullptr);
}

namespace {
// The owner's component notification, which is protected.
struct TNotificationOf : TComponent {
  // Access rules allow a protected member to be named through a derived type. Since it is declared
  // in TComponent, the resulting pointer works on any TComponent, here the owner.
  static auto Method() { return &TNotificationOf::Notification; }
};
}  // namespace

TDCLinkedComponent::TDCLinkedComponent(TComponent* AOwner) : TComponent(AOwner) {
  if (AOwner) OnNotify = TLinkNotifyEvent(TNotificationOf::Method(), AOwner);
}

TDCLinkedComponent::~TDCLinkedComponent() { SetLinkedComponent(nullptr); }

// The pair of LinkedFreed and this must be the same in both calls, or the old registration would
// stay behind. The destructor comes through here with null, so no notification can reach a
// destroyed link.
void TDCLinkedComponent::SetLinkedComponent(TComponent* Value) {
  if (Value == FLinked) return;
  if (FLinked) qw::RemoveFreeNotification(FLinked, {LinkedFreed, this});
  FLinked = Value;
  if (FLinked) qw::AddFreeNotification(FLinked, {LinkedFreed, this});
}

// The event runs while FLinked is still set, and the link is cleared afterwards. The comparison
// drops a notice for an object that is no longer the linked one.
void TDCLinkedComponent::LinkedFreed(void* Data, TObject* Instance) {
  auto* Self = static_cast<TDCLinkedComponent*>(Data);
  if (Instance != Self->FLinked) return;
  if (Self->OnNotify) Self->OnNotify(Self->FLinked, opRemove);
  Self->FLinked = nullptr;
}

void TDCLinkedComponent::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (!AComponent || AComponent != FLinked) return;
  if (Operation == opRemove) FLinked = nullptr;
  if (OnNotify) OnNotify(AComponent, Operation);
}

void Finalize_dchook() {
  // Goes first because its destructor takes it out of GNotifiers and removes the focus hook if it
  // was the last notifier.
  FreeAndNil(GIDENotifier);
  if (GDesignerHook) UnhookWindowsHookEx(std::exchange(GDesignerHook, 0));
  delete std::exchange(GDesigners, nullptr);
  RemoveGlobalComponentFinder();
  FinalizeRegistry();
}

}  // namespace qw
