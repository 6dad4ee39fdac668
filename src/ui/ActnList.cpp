// Actions, action links and action lists.
#include "ui/ActnList.h"

#include <algorithm>

#include "base/Filer.h"
#include "base/Format.h"
#include "base/Published.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/ImgList.h"
#include "ui/Menus.h"

namespace qw {

// Runs commands and pushes their state to the controls and menu items tied to them through link
// objects. A link's Execute calls the action, which refreshes itself, then offers the call to its
// list, next to the application, and last to its own handler, stopping at the first that takes it.
// State flows the other way: a property setter tells the links in FClients, stores the value and
// then raises the change event. Membership is held on both sides, link with action and action with
// list, so registering, removing and destroying must update both ends together. Lists also match
// key messages against shortcuts and can suspend all their actions.
QW_PUBLISHED(TBasicAction, "ActnList", Event("OnUpdate", &TBasicAction::OnUpdate),
             Event("OnExecute", &TBasicAction::OnExecute, &TBasicAction::SetOnExecute).Unpublished())
QW_PUBLISHED(TContainedAction, "ActnList",
             Property("Category", &TContainedAction::Category, &TContainedAction::SetCategory))
QW_CLASS_IMPL(TShortCutList, "ActnList")
QW_PUBLISHED(
    TCustomAction, "ActnList",
    Property("AutoCheck", &TCustomAction::AutoCheck, &TCustomAction::SetAutoCheck).Default(false).Unpublished(),
    Property("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption).Unpublished(),
    Property("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked).Default(false).Unpublished(),
    Property("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled).Default(true).Unpublished(),
    Property("GroupIndex", &TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex).Default(0).Unpublished(),
    Property("HelpContext", &TCustomAction::HelpContext, &TCustomAction::SetHelpContext).Default(0).Unpublished(),
    Property("HelpKeyword", &TCustomAction::HelpKeyword, &TCustomAction::SetHelpKeyword).Unpublished(),
    Property("HelpType", &TCustomAction::HelpType, &TCustomAction::SetHelpType).Default(htKeyword).Unpublished(),
    Property("Hint", &TCustomAction::Hint, &TCustomAction::SetHint).Unpublished(),
    Property("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).Default(-1).Unpublished(),
    Property("SecondaryShortCuts", &TCustomAction::SecondaryShortCuts, &TCustomAction::SetSecondaryShortCuts)
        .Stored(&TCustomAction::IsSecondaryShortCutsStored)
        .Unpublished(),
    Property("ShortCut", &TCustomAction::ShortCut, &TCustomAction::SetShortCut).Default(0).Unpublished(),
    Property("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible).Default(true).Unpublished(),
    Event("OnHint", &TCustomAction::OnHint).Unpublished())
QW_PUBLISHED(TAction, "ActnList", Property("AutoCheck"), Property("Caption"), Property("Checked"), Property("Enabled"),
             Property("GroupIndex"), Property("HelpContext"), Property("HelpKeyword"), Property("HelpType"),
             Property("Hint"), Property("ImageIndex"), Property("ShortCut"), Property("SecondaryShortCuts"),
             Property("Visible"), Event("OnExecute"), Event("OnHint"))
QW_CLASS_IMPL(THintAction, "ActnList")
QW_CLASS_IMPL(TBasicActionLink, "ActnList")
QW_CLASS_IMPL(TActionLink, "ActnList")
QW_PUBLISHED(TCustomActionList, "ActnList",
             Property("Images", &TCustomActionList::Images, &TCustomActionList::SetImages).Unpublished(),
             Property("State", &TCustomActionList::State, &TCustomActionList::SetState).Default(asNormal).Unpublished(),
             Event("OnChange", &TCustomActionList::OnChange).Unpublished(),
             Event("OnExecute", &TCustomActionList::OnExecute).Unpublished(),
             Event("OnUpdate", &TCustomActionList::OnUpdate).Unpublished())
QW_PUBLISHED(TActionList, "ActnList", Property("Images"), Property("State"), Event("OnChange"), Event("OnExecute"),
             Event("OnUpdate"))

// ---- TBasicAction

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

// Setting each link's FAction to null keeps a link that outlives the action from calling
// UnRegisterChanges on a dead object in its own destructor.
TBasicAction::~TBasicAction() {
  // Clients keep their link objects; they only lose the action.
  for (TBasicActionLink* Link : std::vector<TBasicActionLink*>(FClients)) Link->FAction = nullptr;
  FClients.clear();
  if (FActionComponent) FActionComponent->RemoveFreeNotification(this);
}

// The result says only that a handler was there and ran, not that it achieved anything.
bool TBasicAction::Execute() {
  if (!FOnExecute) return false;
  FOnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::SetActionComponent(TComponent* Value) { ReplaceReference(FActionComponent, Value); }

// Links hear of the new handler before FOnExecute changes, so one that asks the action for
// OnExecute during the call still gets the old one. The loop walks FClients itself, not a copy, so
// a link must not register or unregister from within SetOnExecute.
void TBasicAction::SetOnExecute(const TNotifyEvent& Value) {
  if (FOnExecute == Value) return;
  for (TBasicActionLink* Link : FClients) Link->SetOnExecute(Value);
  FOnExecute = Value;
  Change();
}

// Neither looks for a duplicate nor detaches the link from an earlier action.
// TBasicActionLink::SetAction does both beforehand, so links should be attached through it.
void TBasicAction::RegisterChanges(TBasicActionLink* Value) {
  Value->FAction = this;
  FClients.push_back(Value);
}

// A link that is not registered here is left untouched, FAction included, so a call from the wrong
// action cannot cut a link off from its real one.
void TBasicAction::UnRegisterChanges(TBasicActionLink* Value) {
  auto It = std::find(FClients.begin(), FClients.end(), Value);
  if (It == FClients.end()) return;
  (*It)->FAction = nullptr;
  FClients.erase(It);
}

void TBasicAction::Change() { FOnChange(this); }

// Drops the pointer when the component goes away first, so ActionComponent never hands out a
// destroyed object.
void TBasicAction::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FActionComponent) FActionComponent = nullptr;
}

// ---- TBasicActionLink

TBasicActionLink::TBasicActionLink(TObject*) {}

TBasicActionLink::~TBasicActionLink() {
  if (FAction) FAction->UnRegisterChanges(this);
}

// ActionComponent is set only while the action runs, so handlers can ask which component triggered
// them. It is cleared on every way out, an exception included.
bool TBasicActionLink::Execute(TComponent* AComponent) {
  if (!FAction) return false;
  FAction->SetActionComponent(AComponent);
  // The link loses an action freed while it runs.
  TScopeExit Clear([this] {
    if (FAction) FAction->SetActionComponent(nullptr);
  });
  return FAction->Execute();
}

bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

// Returning early for the same action keeps the link from being entered twice in FClients. The old
// action must let go before the new one registers, because both steps write FAction.
void TBasicActionLink::SetAction(TBasicAction* Value) {
  if (Value == FAction) return;
  if (FAction) FAction->UnRegisterChanges(this);
  FAction = nullptr;
  if (Value) Value->RegisterChanges(this);
}

// ---- TContainedAction

TContainedAction::~TContainedAction() {
  // Takes the action out of its list so that no dangling pointer stays in FActions. A list
  // destroyed earlier has already set FActionList to null, and then nothing is called.
  if (FActionList) FActionList->RemoveAction(this);
}

// The first to return true ends the chain. A list whose state is not asNormal returns true for
// everything, so while it is suspended neither the application nor the action's own OnExecute is
// reached, yet the caller still gets true.
bool TContainedAction::Execute() {
  if (FActionList && FActionList->ExecuteAction(this)) return true;
  if (Application && Application->ExecuteAction(this)) return true;
  return TBasicAction::Execute();
}

// Follows the same order as Execute; true can therefore also mean that a suspended list swallowed
// the update and no handler ran.
bool TContainedAction::Update() {
  if (FActionList && FActionList->UpdateAction(this)) return true;
  if (Application && Application->UpdateAction(this)) return true;
  return TBasicAction::Update();
}

// AddAction does not look for duplicates, so the early return is what keeps an action from
// standing twice in its list. Null only takes the action out.
void TContainedAction::SetActionList(TCustomActionList* Value) {
  if (Value == FActionList) return;
  if (FActionList) FActionList->RemoveAction(this);
  if (Value) Value->AddAction(this);
}

// The category matters to the list alone: its change event fires, while the links are not told.
void TContainedAction::SetCategory(const AnsiString& Value) {
  if (Value == FCategory) return;
  FCategory = Value;
  if (FActionList) FActionList->Change();
}

Integer TContainedAction::Index() const { return FActionList ? FActionList->IndexOfAction(this) : -1; }

// Value is the position the action ends up with, and out-of-range values go to the nearest end. In
// A, B, C, D, moving A to 2 first leaves B, C, D and then gives B, C, A, D; a Value of 9 becomes
// 3, which after the erase is the end of the vector. A set FActionList means the action is in
// FActions, so Cur is not -1 and the upper limit is at least 0. Working on the vector directly
// raises one change event instead of two.
void TContainedAction::SetIndex(Integer Value) {
  if (!FActionList) return;
  auto& L = FActionList->FActions;
  Integer Cur = Index();
  Value = std::clamp<Integer>(Value, 0, Integer(L.size()) - 1);
  if (Cur == Value) return;
  L.erase(L.begin() + Cur);
  L.insert(L.begin() + Value, this);
  FActionList->Change();
}

TComponent* TContainedAction::GetParentComponent() const { return FActionList; }

// Null or a parent that is no action list is ignored, and the action stays where it was.
void TContainedAction::SetParentComponent(TComponent* Value) {
  if (auto* List = dynamic_cast<TCustomActionList*>(Value)) SetActionList(List);
}

// An action read as the child of a list joins that list after the base class has read it; under
// another parent its membership is not changed here.
void TContainedAction::ReadState(TReader* Reader) {
  TBasicAction::ReadState(Reader);
  if (auto* List = dynamic_cast<TCustomActionList*>(Reader->Parent())) SetActionList(List);
}

// ---- TShortCutList

Integer TShortCutList::Add(const AnsiString& S) {
  // The text is parsed once, and the resulting number is stored in the item's object slot, which
  // ShortCuts casts back. A shortcut of 0x0070 is kept as the pointer value 0x70, so these objects
  // must never be dereferenced or freed.
  TShortCut SC = TextToShortCut(S);
  return AddObject(S, reinterpret_cast<TObject*>(NativeUInt(SC)));
}

Integer TShortCutList::IndexOfShortCut(TShortCut ShortCut) {
  for (Integer I = 0; I < Count(); ++I)
    if (ShortCuts(I) == ShortCut) return I;
  return -1;
}

// ---- TCustomAction

TCustomAction::TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}
TCustomAction::~TCustomAction() = default;

// Shared body of the property setters; Tell makes the one link call that fits the property. Links
// are told before Field changes, so a link that compares its client with the action still sees the
// old value. The loop runs over a copy because a told link may unregister, and links that are not
// TActionLink are passed over. An equal value tells nobody and raises no change event.
template <class V, class F>
void TCustomAction::SetLinked(V& Field, const V& Value, F&& Tell) {
  if (Field == Value) return;
  for (TBasicActionLink* L : std::vector<TBasicActionLink*>(FClients))
    if (auto* Link = dynamic_cast<TActionLink*>(L)) Tell(*Link);
  Field = Value;
  Change();
}

void TCustomAction::SetCaption(const AnsiString& Value) {
  SetLinked(FCaption, Value, [&](TActionLink& L) { L.SetCaption(Value); });
}

// While the links are told, FChecked still has its old value, so a client that sets the action in
// response would start the whole round again; FChecking drops such nested calls. Group 0 means no
// group, and only actions in the same list count. If A and B share group 3 and A is checked,
// checking B calls A->SetChecked(false), which goes no further because the group loop runs only
// for true.
void TCustomAction::SetChecked(bool Value) {
  if (FChecking || FChecked == Value) return;
  auto Checking = ScopedValue(FChecking, true);
  SetLinked(FChecked, Value, [&](TActionLink& L) { L.SetChecked(Value); });
  // Checking one action of a group unchecks the others.
  if (Value && FGroupIndex > 0 && ActionList())
    for (Integer I = 0; I < ActionList()->ActionCount(); ++I)
      if (auto* A = dynamic_cast<TCustomAction*>(ActionList()->Actions(I));
          A && A != this && A->FGroupIndex == FGroupIndex)
        A->SetChecked(false);
}

void TCustomAction::SetEnabled(bool Value) {
  SetLinked(FEnabled, Value, [&](TActionLink& L) { L.SetEnabled(Value); });
}

void TCustomAction::SetAutoCheck(bool Value) {
  SetLinked(FAutoCheck, Value, [&](TActionLink& L) { L.SetAutoCheck(Value); });
}

void TCustomAction::SetGroupIndex(Integer Value) {
  SetLinked(FGroupIndex, Value, [&](TActionLink& L) { L.SetGroupIndex(Value); });
}

void TCustomAction::SetHelpContext(THelpContext Value) {
  SetLinked(FHelpContext, Value, [&](TActionLink& L) { L.SetHelpContext(Value); });
}

void TCustomAction::SetHelpKeyword(const AnsiString& Value) {
  SetLinked(FHelpKeyword, Value, [&](TActionLink& L) { L.SetHelpKeyword(Value); });
}

void TCustomAction::SetHelpType(THelpType Value) {
  SetLinked(FHelpType, Value, [&](TActionLink& L) { L.SetHelpType(Value); });
}

void TCustomAction::SetHint(const AnsiString& Value) {
  SetLinked(FHint, Value, [&](TActionLink& L) { L.SetHint(Value); });
}

void TCustomAction::SetImageIndex(TImageIndex Value) {
  SetLinked(FImageIndex, Value, [&](TActionLink& L) { L.SetImageIndex(Value); });
}

// 0 stands for no shortcut: IsShortCut gives up on 0 before it compares anything. Secondary
// shortcuts are kept apart and are not affected.
void TCustomAction::SetShortCut(TShortCut Value) {
  SetLinked(FShortCut, Value, [&](TActionLink& L) { L.SetShortCut(Value); });
}

void TCustomAction::SetVisible(bool Value) {
  SetLinked(FVisible, Value, [&](TActionLink& L) { L.SetVisible(Value); });
}

// Creates the list on first use, so the result is never null. To ask merely whether there are any,
// use IsSecondaryShortCutsStored, which creates nothing.
TShortCutList* TCustomAction::SecondaryShortCuts() {
  if (!FSecondaryShortCuts) FSecondaryShortCuts = std::make_unique<TShortCutList>();
  return FSecondaryShortCuts.get();
}

// Copies the texts, which Add parses again, and leaves Value with the caller. Null destroys the
// list, so pointers obtained earlier from SecondaryShortCuts become invalid. Links are not told
// and no change event is raised.
void TCustomAction::SetSecondaryShortCuts(TShortCutList* Value) {
  if (!Value) {
    FSecondaryShortCuts.reset();
    return;
  }
  // Going through the accessor makes sure the list exists before the loop uses the field directly.
  SecondaryShortCuts()->Clear();
  for (Integer I = 0; I < Value->Count(); ++I) FSecondaryShortCuts->Add(Value->Strings(I));
}

// Uses the setters, not the fields, so this action's own links follow each value that differs.
// Category, secondary shortcuts and DisableIfNoHandler keep their values here. A source of another
// kind is left to the base class.
void TCustomAction::Assign(TPersistent* Source) {
  if (auto* A = dynamic_cast<TCustomAction*>(Source)) {
    SetAutoCheck(A->FAutoCheck);
    SetCaption(A->FCaption);
    SetChecked(A->FChecked);
    SetEnabled(A->FEnabled);
    SetGroupIndex(A->FGroupIndex);
    SetHelpContext(A->FHelpContext);
    SetHelpKeyword(A->FHelpKeyword);
    SetHelpType(A->FHelpType);
    SetHint(A->FHint);
    SetImageIndex(A->FImageIndex);
    SetShortCut(A->FShortCut);
    SetVisible(A->FVisible);
    SetOnExecute(A->FOnExecute);
    OnHint = A->OnHint;
    OnUpdate = A->OnUpdate;
    return;
  }
  TContainedAction::Assign(Source);
}

// Update comes first so that an OnUpdate handler can still disable the action before it runs; a
// disabled action returns false without reaching any handler.
bool TCustomAction::Execute() {
  Update();
  if (!FEnabled) return false;
  // Without a group, each run flips the check. In group 2 an unchecked action becomes checked, but
  // a checked one stays so, as with radio buttons. The flip comes before the handlers, so
  // OnExecute sees the new state.
  if (FAutoCheck && !(FChecked && FGroupIndex > 0)) SetChecked(!FChecked);
  return TContainedAction::Execute();
}

// CanShow starts as true, so a handler that only rewrites the text leaves the hint showing; it
// must set false to suppress it.
bool TCustomAction::DoHint(AnsiString& HintStr) {
  bool CanShow = true;
  OnHint(HintStr, CanShow);
  return CanShow;
}

// ---- TActionLink

bool TActionLink::IsCaptionLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
// This test and those below ask only whether the action has such a property at all, which is false
// for a null action. They do not compare values; a descendant that knows its client can narrow
// them.
bool TActionLink::IsCheckedLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsEnabledLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsGroupIndexLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsHelpContextLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsHelpLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsHintLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsImageIndexLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsShortCutLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsVisibleLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }

// ---- TCustomActionList

TCustomActionList::TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}

// Actions are detached, not freed. Clearing their FActionList first keeps their destructors from
// calling RemoveAction on a dead list, and no change event is raised for them.
TCustomActionList::~TCustomActionList() {
  SetImages(nullptr);
  for (TContainedAction* A : std::vector<TContainedAction*>(FActions)) A->FActionList = nullptr;
  FActions.clear();
}

// The vector's operator checks nothing itself, so negative and too large indexes must be caught
// here, before the cast to size_t.
TContainedAction* TCustomActionList::Actions(Integer Index) const {
  if (Index < 0 || Index >= ActionCount()) TList::Error("List index out of bounds (%d)", Index);
  return FActions[size_t(Index)];
}

Integer TCustomActionList::IndexOfAction(const TContainedAction* Action) const {
  auto It = std::find(FActions.begin(), FActions.end(), Action);
  return It == FActions.end() ? -1 : Integer(It - FActions.begin());
}

// The caller must have taken the action out of any other list first, as SetActionList does. Both
// sides are joined before Change, so a handler sees consistent membership.
void TCustomActionList::AddAction(TContainedAction* Action) {
  FActions.push_back(Action);
  Action->FActionList = this;
  Action->FreeNotification(this);
  Change();
}

// An action that is not in the list is ignored without a change event, so the destructor and
// Notification may both ask for the same removal, in either order.
void TCustomActionList::RemoveAction(TContainedAction* Action) {
  auto It = std::find(FActions.begin(), FActions.end(), Action);
  if (It == FActions.end()) return;
  FActions.erase(It);
  Action->FActionList = nullptr;
  Change();
}

void TCustomActionList::Change() { OnChange(this); }

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) FImages = nullptr;
  else if (auto* A = dynamic_cast<TContainedAction*>(AComponent)) RemoveAction(A);
}

void TCustomActionList::SetImages(TCustomImageList* Value) { ReplaceReference(FImages, Value); }

// asSuspendedEnabled overwrites Enabled and does not remember it, so after a return to asNormal
// the actions stay enabled until an update handler or the program disables them.
void TCustomActionList::SetState(TActionListState Value) {
  if (FState == Value) return;
  FState = Value;
  if (Value == asSuspendedEnabled)
    for (TContainedAction* A : FActions)
      if (auto* C = dynamic_cast<TCustomAction*>(A)) C->SetEnabled(true);
}

// Handled starts as false, so a list handler must set it to keep the application and the action's
// own handler from running.
bool TCustomActionList::ExecuteAction(TBasicAction* Action) {
  if (FState != asNormal) return true;  // a suspended list runs nothing
  bool Handled = false;
  OnExecute(Action, Handled);
  return Handled;
}

// Returning true while suspended stops the action's OnUpdate as well, so it cannot undo the
// enabling done for asSuspendedEnabled.
bool TCustomActionList::UpdateAction(TBasicAction* Action) {
  if (FState != asNormal) return true;
  bool Handled = false;
  OnUpdate(Action, Handled);
  return Handled;
}

// Builds the shortcut from the key in WParam and the shift state in the key data, so Ctrl+S
// becomes the key code of S with scCtrl above it. The first match in list order decides: if it is
// disabled, its false is returned and a later action with the same shortcut is not tried.
bool TCustomActionList::IsShortCut(TMessage& Message) {
  TShortCut SC = ShortCut(Word(Message.WParam), KeyDataToShiftState(Message.LParam));
  if (SC == 0) return false;
  for (TContainedAction* A : std::vector<TContainedAction*>(FActions)) {
    auto* C = dynamic_cast<TCustomAction*>(A);
    if (!C) continue;
    // Testing IsSecondaryShortCutsStored first avoids creating an empty list for each action on
    // every key press.
    if (C->ShortCut() == SC || (C->IsSecondaryShortCutsStored() && C->SecondaryShortCuts()->IndexOfShortCut(SC) >= 0))
      return C->HandleShortCut();
  }
  return false;
}

// Passes on only the actions Root owns, in list order; one owned by another component is skipped
// even though it is in this list.
void TCustomActionList::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TContainedAction* A : FActions)
    if (A->Owner() == Root) Proc(A);
}

// SetIndex moves an action within whatever list it belongs to, so membership is checked first to
// keep a call here from reordering another list.
void TCustomActionList::SetChildOrder(TComponent* Component, Integer Order) {
  if (auto* A = dynamic_cast<TContainedAction*>(Component); A && IndexOfAction(A) >= 0) A->SetIndex(Order);
}

}  // namespace qw
