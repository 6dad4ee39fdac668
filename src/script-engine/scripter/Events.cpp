#include "script-engine/scripter/Events.h"

#include <map>
#include <mutex>

#include "base/Component.h"
#include "base/Lifetime.h"
#include "base/Published.h"
#include "base/TypInfo.h"
#include "base/Variant.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/Runner.h"
#include "script-engine/core/Hub.h"
#include "script-engine/scripter/Scripter.h"
#include "script-engine/scripter/ScriptForms.h"

namespace qw {

QW_CLASS_IMPL(TEventRestorer, "dcscript")
QW_CLASS_IMPL(TFreeNotifier, "dcscript")
QW_PUBLISHED(TEventItem, "dcscript",
             Property("CallExisting", &TEventItem::CallExisting, &TEventItem::SetCallExisting).Default(true),
             Property("Component", &TEventItem::Component, &TEventItem::SetComponent),
             Property("Event", &TEventItem::Event, &TEventItem::SetEvent),
             Property("ScriptMethod", &TEventItem::ScriptMethod, &TEventItem::SetScriptMethod))
QW_CLASS_IMPL(TEventItems, "dcscript")

namespace se {

/// One generated handler: what each call needs, copied from the registration so that the
/// handler does not depend on the registries' life.
struct TEventStub {
  TEventStubInfo Info;
  std::vector<TParamDescriptor> Params;
  std::vector<bool> Var;  // declared var or out: written back
  decltype(TParamDescriptor::AssignFromVariant) ResultAssign = nullptr;
  const void* ResultRef = nullptr;
  bool Chain = false;
  bool Freed = false;
};

namespace {

std::mutex StubLock;
std::map<const void*, std::shared_ptr<TEventStub>>& Stubs() {
  static auto* Map = new std::map<const void*, std::shared_ptr<TEventStub>>;
  return *Map;
}
std::map<const TTypeInfo*, TStubMaker>& Makers() {
  static auto* Map = new std::map<const TTypeInfo*, TStubMaker>;
  return *Map;
}
std::map<const TMethodTypeInfo*, std::unique_ptr<TEventInfo>>& HandlerTypes() {
  static auto* Map = new std::map<const TMethodTypeInfo*, std::unique_ptr<TEventInfo>>;
  return *Map;
}

/// Calls that a by-address handler passes on to the handler it replaced.
struct TClosureCall : TClosure {
  static void Run(const TClosure& C, TEventCall& Call) {
    if (C.IsDynamic()) InvokeDynamic(C.Target(), Call);
  }
};

}  // namespace

void RegisterStubMaker(const TTypeInfo* EventType, TStubMaker Maker) {
  std::lock_guard Guard(StubLock);
  Makers()[EventType] = Maker;
}

bool StubChains(const TEventStub& Stub) { return Stub.Chain && !Stub.Freed; }
const TClosure& StubPrevious(const TEventStub& Stub) { return Stub.Info.Previous; }

void RunEventStub(const TEventStub& Stub, std::span<TEventArg> Args, void* ResultAddr) {
  if (Stub.Freed) return;
  // An object freed while native code still works on it is gone for the script: it fires no more
  // events (a timer's next tick, a button's mouse-up after the click that freed it).
  if (WaitsToBeFreed(Stub.Info.Instance)) return;
  const size_t N = std::min(Stub.Params.size(), Args.size());
  // Everything boxed lives in this frame: a call of the same event from inside the script
  // routine boxes its own arguments.
  std::vector<Variant> Boxed(N);
  std::vector<std::unique_ptr<Variant>> Refs(N);
  for (size_t I = 0; I < N; ++I) {
    const TParamDescriptor& P = Stub.Params[I];
    Variant& V = Boxed[N - 1 - I];
    if (P.ToVariant && Args[I].Address) P.ToVariant(Args[I].Address, V, P.Flags);
    if (Stub.Var[I]) {
      Refs[I] = std::make_unique<Variant>(std::move(V));
      V = VarByRef(*Refs[I]);
    }
  }
  auto WriteBack = [&] {
    for (size_t I = 0; I < N; ++I) {
      const TParamDescriptor& P = Stub.Params[I];
      if (Refs[I] && Args[I].ByRef && P.AssignFromVariant) P.AssignFromVariant(Args[I].Address, *Refs[I], P.TypeRef);
    }
  };
  // The event's object and the objects among its arguments are in use while the handler runs: a
  // handler that frees them frees them once the operation that fired the event is over.
  TObject* Objects[8];
  size_t Count = 0;
  for (size_t I = 0; I < N && Count < std::size(Objects); ++I)
    if (Args[I].Type && Args[I].Type->Kind == tkClass && Args[I].Address)
      Objects[Count++] = *static_cast<TObject**>(Args[I].Address);
  const std::string_view Event = Stub.Info.Prop ? Stub.Info.Prop->Name : std::string_view(Stub.Info.Name);
  TEventScope Scope(Event, Stub.Info.Instance, std::span<TObject* const>(Objects, Count));
  Variant Result;
  try {
    Stub.Info.Target.Routine(Stub.Info.Target.Object, Stub.Info.Name.c_str(), int(N), Boxed.data(), Result);
  } catch (...) {
    try {
      WriteBack();
    } catch (...) {  // the target's exception is the one that passes on
    }
    // Inside a destruction the error cannot pass: the operation around it raises it afterwards.
    const bool Destroying = Stub.Info.Instance && Stub.Info.Instance->ComponentState().Contains(csDestroying);
    if (!HandlerErrorsWait() && !Destroying) throw;
    KeepHandlerError(std::current_exception());
    return;
  }
  if (ResultAddr && Stub.ResultAssign && !VarIsClear(Result)) Stub.ResultAssign(ResultAddr, Result, Stub.ResultRef);
  WriteBack();
}

}  // namespace se

using namespace se;

TClosure MakeEventStub(std::string_view Name, const TEventInfo& Event, const TClosure& Previous,
                       TScriptCallTarget Target, bool Chain) {
  if (!Event.Info || !Target.Routine) throw EScriptError("Cannot link %s: no event or no target", {AnsiString(Name)});
  auto Stub = std::make_shared<TEventStub>();
  const TMethodInfo& M = *Event.Info;
  Stub->Info.Name = AnsiString(Name);
  Stub->Info.Target = Target;
  Stub->Info.Previous = Previous;
  Stub->Params = M.Params;
  Stub->Var.resize(M.Params.size());
  for (size_t I = 0; I < M.Params.size(); ++I)
    Stub->Var[I] = M.TypeData && I < M.TypeData->Params.size() &&
                   (M.TypeData->Params[I].Flags & (ParamFlag(pfVar) | ParamFlag(pfOut)));
  if (M.ResultType != teNone) {
    TTypeConverter C = GetTypeConverter(M.ResultType);
    Stub->ResultAssign = C.AssignFromVariant;
    Stub->ResultRef = C.TypeRef;
  }
  Stub->Chain = Chain && Previous.Assigned();
  TStubMaker Maker = nullptr;
  {
    std::lock_guard Guard(StubLock);
    auto It = Makers().find(Event.EventType);
    if (It != Makers().end()) Maker = It->second;
  }
  TClosure Result;
  if (Maker) {
    Result = Maker(Stub, Previous.Data());
  } else {
    Stub->Chain = Stub->Chain && Previous.IsDynamic();
    Result = TClosure::Dynamic(
        [Stub](TEventCall& Call) {
          std::shared_ptr<TEventStub> S = Stub;  // outlives a restore made by the script routine
          RunEventStub(*S, Call.Args, Call.Result.Address);
          if (StubChains(*S)) TClosureCall::Run(S->Info.Previous, Call);
        },
        Previous.Data());
  }
  std::lock_guard Guard(StubLock);
  Stubs()[Result.Code()] = Stub;
  return Result;
}

void RegisterHandlerType(const TMethodTypeInfo* EventType, std::unique_ptr<TMethodInfo> Info) {
  auto Event = std::make_unique<TEventInfo>();
  Event->EventType = EventType;
  Event->Info = std::move(Info);
  std::lock_guard Guard(StubLock);
  HandlerTypes()[EventType] = std::move(Event);
}

const TEventInfo* FindHandlerInfo(const TMethodTypeInfo* EventType) {
  if (const TEventInfo* E = FindEventInfo(EventType); E && E->Info) return E;
  std::lock_guard Guard(StubLock);
  auto It = HandlerTypes().find(EventType);
  return It == HandlerTypes().end() ? nullptr : It->second.get();
}

TEventStubInfo* FindEventStub(const void* Code) {
  if (!Code) return nullptr;
  std::lock_guard Guard(StubLock);
  auto It = Stubs().find(Code);
  return It == Stubs().end() ? nullptr : &It->second->Info;
}

bool IsEventStub(const void* Code) { return FindEventStub(Code) != nullptr; }

void FreeEventStub(const void* Code) {
  std::shared_ptr<TEventStub> Stub;
  {
    std::lock_guard Guard(StubLock);
    auto It = Stubs().find(Code);
    if (It == Stubs().end()) return;
    Stub = std::move(It->second);
    Stubs().erase(It);
  }
  Stub->Freed = true;
  Stub->Info.Previous.Clear();
}

size_t EventStubCount() {
  std::lock_guard Guard(StubLock);
  return Stubs().size();
}

namespace {

/// The component of Instance's owner chain (Instance included) that Method runs on, or nil: a
/// handler's data is only ever taken for an object when it is one of these.
TComponent* HandlerObject(TComponent* Instance, const TClosure& Method) {
  for (TComponent* C = Instance; C && Method.Data(); C = C->Owner())
    if (MethodData<TComponent>(C) == Method.Data()) return C;
  return nullptr;
}

const TMethodNameTable* NamesFor(TComponent* Instance, const TClosure& Method, const TMethodNameTable* Names) {
  if (Names && Names->Contains(Method)) return Names;
  TComponent* Root = HandlerObject(Instance, Method);
  const TMethodNameTable* Lent = Root ? FindLentMethodNames(Root) : nullptr;
  return Lent && Lent->Contains(Method) ? Lent : nullptr;
}

/// The name of the routine that the handler in a property stands for: a stream's handler name
/// or a published method's name; empty for anything else (generated handlers included).
AnsiString HandlerName(TComponent* Instance, const TClosure& Method, const TMethodNameTable* Names, bool& FromStream) {
  FromStream = false;
  if (!Method.Assigned() || !Method.Data()) return {};
  if (const TMethodNameTable* T = NamesFor(Instance, Method, Names)) {
    FromStream = true;
    return T->NameOf(Method);
  }
  if (TComponent* Obj = HandlerObject(Instance, Method))
    if (const TMethodEntry* E = Obj->ClassType()->Table().FindMethodByCode(Method.Code())) return AnsiString(E->Name);
  return {};
}

void ForEachEvent(TComponent* Instance, const std::function<void(const TPropInfo*)>& Fn) {
  if (!Instance) return;
  for (const TPropInfo* P : GetPropList(Instance->ClassType(), tkMethods, true))
    if (P->SetProc) Fn(P);
}

}  // namespace

const void* LinkEventByName(TComponent* Instance, std::string_view EventName, bool CallExisting,
                            std::string_view ScriptMethod, TScriptCallTarget Target) {
  if (!Instance) return nullptr;
  const TPropInfo* Prop = GetPropInfo(Instance, EventName);
  if (!Prop || Prop->PropType->Kind != tkMethod || !Prop->SetProc) return nullptr;
  return LinkEventProperty(Instance, Prop, CallExisting, ScriptMethod, Target);
}

const void* LinkEventProperty(TComponent* Instance, const TPropInfo* Prop, bool CallExisting,
                              std::string_view ScriptMethod, TScriptCallTarget Target, const TMethodNameTable* Names,
                              TLinkFailures* Failures) {
  TClosure Current = GetMethodProp(Instance, Prop);
  bool FromStream = false;
  AnsiString Name(ScriptMethod);
  if (Name.empty()) {
    Name = HandlerName(Instance, Current, Names, FromStream);
    if (Name.empty()) return nullptr;
  } else {
    FromStream = NamesFor(Instance, Current, Names) != nullptr;
  }
  const TEventInfo* Event = FindHandlerInfo(static_cast<const TMethodTypeInfo*>(Prop->PropType));
  if (!Event) {
    if (Failures)
      Failures->push_back(Format("%s.%s: the handler %s cannot be linked, the event type %s is not registered",
                                 {Instance->Name(), AnsiString(Prop->Name), Name, AnsiString(Prop->PropType->Name)}));
    return nullptr;
  }
  // A stream's handler name stands for no code: it is never passed on to.
  bool Chain = CallExisting && Current.Assigned() && !FromStream;
  TClosure Stub = MakeEventStub(Name, *Event, Current, Target, Chain);
  try {
    SetMethodProp(Instance, Prop, Stub);
  } catch (...) {
    FreeEventStub(Stub.Code());
    throw;
  }
  if (TEventStubInfo* Info = FindEventStub(Stub.Code())) {
    Info->Instance = Instance;
    Info->Prop = Prop;
  }
  return Stub.Code();
}

void RestoreEventProperty(TComponent* Instance, const TPropInfo* Prop, bool Force) {
  TClosure Current = GetMethodProp(Instance, Prop);
  TEventStubInfo* Info = FindEventStub(Current.Code());
  if (!Info || (Info->Pinned && !Force)) return;
  TClosure Previous = Info->Previous;
  SetMethodProp(Instance, Prop, Previous);
  FreeEventStub(Current.Code());
}

void LinkComponentEvents(TComponent* Instance, bool CallExisting, TScriptCallTarget Target,
                         const TMethodNameTable* Names, TLinkFailures* Failures) {
  ForEachEvent(Instance,
               [&](const TPropInfo* P) { LinkEventProperty(Instance, P, CallExisting, "", Target, Names, Failures); });
}

void RestoreComponentEvents(TComponent* Instance, TScriptCallRoutine Routine) {
  ForEachEvent(Instance, [&](const TPropInfo* P) {
    TEventStubInfo* Info = FindEventStub(GetMethodProp(Instance, P).Code());
    if (!Info || (Routine && Info->Target.Routine != Routine)) return;
    RestoreEventProperty(Instance, P, false);
  });
}

void RestoreAllComponentEvents(TComponent* Instance) { RestoreComponentEvents(Instance, nullptr); }

void LinkModuleEvents(TComponent* Root, TScriptCallTarget Target, bool DoLink, const TMethodNameTable* Names,
                      TLinkFailures* Failures) {
  if (!Root) return;
  if (DoLink) {
    LinkComponentEvents(Root, true, Target, Names, Failures);
    GetEventRestorer()->Add(Root);
  }
  for (Integer I = 0; I < Root->ComponentCount(); ++I)
    LinkModuleEvents(Root->Components(I), Target, DoLink, Names, Failures);
}

void RestoreModuleEvents(TComponent* Root, TScriptCallRoutine Routine) {
  if (!Root) return;
  RestoreComponentEvents(Root, Routine);
  if (TEventRestorer* R = GetEventRestorer()) R->Remove(Root);
  for (Integer I = 0; I < Root->ComponentCount(); ++I) RestoreModuleEvents(Root->Components(I), Routine);
}

void LinkModuleEventsWithFiler(TComponent* Root, TScriptCallTarget Target, bool DoLink, TCompFiler* Filer,
                               TLinkFailures* Failures) {
  if (!Filer) return LinkModuleEvents(Root, Target, DoLink, nullptr, Failures);
  Filer->InstallMethodTable(Root, false);
  try {
    LinkModuleEvents(Root, Target, DoLink, nullptr, Failures);
  } catch (...) {
    Filer->RestoreMethodTable(Root);
    throw;
  }
  Filer->RestoreMethodTable(Root);
}

// --- Handlers that scripts assign -------------------------------------------------------------

namespace {

/// A handler a script assigned: the object and event it went into and the runner it calls.
struct TAssignedHandler {
  TObject* Instance = nullptr;
  const TPropInfo* Prop = nullptr;
  TScriptRunner* Runner = nullptr;
};

std::mutex AssignedLock;
std::map<const void*, TAssignedHandler>& Assigned() {
  static auto* Map = new std::map<const void*, TAssignedHandler>;
  return *Map;
}

/// The assigned handlers of which Fits says yes, taken off the list.
template <class F>
std::vector<std::pair<const void*, TAssignedHandler>> TakeAssigned(F Fits) {
  std::vector<std::pair<const void*, TAssignedHandler>> Taken;
  std::lock_guard Guard(AssignedLock);
  for (auto It = Assigned().begin(); It != Assigned().end();)
    if (Fits(It->second)) {
      Taken.emplace_back(*It);
      It = Assigned().erase(It);
    } else {
      ++It;
    }
  return Taken;
}

/// The object of an assigned handler is gone: its handlers are forgotten without touching it.
void AssignedInstanceFreed(void*, TObject* Instance) {
  for (auto& [Code, H] : TakeAssigned([Instance](const TAssignedHandler& H) { return H.Instance == Instance; }))
    FreeEventStub(Code);
}

bool Watched(TObject* Instance) {
  for (auto& [Code, H] : Assigned())
    if (H.Instance == Instance) return true;
  return false;
}

/// Forgets the assigned handler Code; the object is no longer watched once none is left.
void ForgetAssigned(const void* Code) {
  TObject* Instance = nullptr;
  {
    std::lock_guard Guard(AssignedLock);
    auto It = Assigned().find(Code);
    if (It == Assigned().end()) return;
    Instance = It->second.Instance;
    Assigned().erase(It);
    if (Watched(Instance)) Instance = nullptr;
  }
  if (Instance) RemoveFreeNotification(Instance, {&AssignedInstanceFreed, nullptr});
}

/// Whether a routine whose parameters are ByReference (by reference or not, Optional of the last
/// with defaults) takes the event's arguments: as many as the routine accepts, and the event's
/// `var` and `out` parameters by reference, so that what the handler writes reaches the event.
bool HandlerFits(const TMethodTypeInfo& Event, const std::vector<bool>& ByReference, Integer Optional) {
  const Integer Count = Integer(ByReference.size()), Given = Integer(Event.Params.size());
  if (Given > Count || Given < Count - Optional) return false;
  for (Integer I = 0; I < Given; ++I) {
    const TParamFlags Flags = Event.Params[size_t(I)].Flags;
    if ((Flags & (ParamFlag(pfVar) | ParamFlag(pfOut))) && !ByReference[size_t(I)]) return false;
  }
  return true;
}

/// The event's parameters as a script declares them: "Sender: TObject; var Key: Char".
AnsiString ParameterText(const TMethodTypeInfo& Event) {
  AnsiString Text;
  for (const TParamInfo& P : Event.Params) {
    if (!Text.empty()) Text += "; ";
    if (P.Flags & ParamFlag(pfVar)) Text += "var ";
    else if (P.Flags & ParamFlag(pfOut)) Text += "out ";
    else if (P.Flags & ParamFlag(pfConst)) Text += "const ";
    Text += P.Name + (P.TypeName.empty() ? "" : ": " + P.TypeName);
  }
  return Text;
}

/// The handler a script value stands for in the event Prop of Instance: a new generated handler
/// for a script routine, the handler itself for a class-library handler, nothing for nil.
TClosure HandlerForValue(TObject* Instance, const TPropInfo* Prop, const Variant& Value, bool& Generated) {
  Generated = false;
  if (IsNilValue(Value)) return {};
  const AnsiString Event(Prop->Name);
  TScriptMethodValue* M = ScriptMethodOf(Value);
  if (!M) throw EScriptError("Incompatible types: %s takes a procedure or nil", {Event});
  if (M->Handler().Assigned()) {
    if (M->HandlerType() != Prop->PropType)
      throw EScriptError("Incompatible types: %s takes a handler of the type %s",
                         {Event, AnsiString(Prop->PropType->Name)});
    return M->Handler();
  }
  TScriptRunner* Runner = M->Runner();
  if (!Runner) throw EScriptError("Cannot assign %s to %s: its script has ended", {M->Name(), Event});
  if (Runner->GetDispID(M->Name()) == -1)
    throw EScriptError("Cannot assign %s to %s: the script has no such routine", {M->Name(), Event});
  const auto* EventType = static_cast<const TMethodTypeInfo*>(Prop->PropType);
  const TEventInfo* Info = FindHandlerInfo(EventType);
  if (!Info)
    throw EScriptError("Cannot assign %s to %s: scripts cannot answer events of the type %s",
                       {M->Name(), Event, AnsiString(Prop->PropType->Name)});
  // A routine that cannot take the event's arguments would never run, and the event would pass
  // for handled.
  std::vector<bool> ByReference;
  Integer Optional = 0;
  if (Runner->RoutineParameters(M->Name(), ByReference, Optional) && !HandlerFits(*EventType, ByReference, Optional))
    throw EScriptError("Cannot assign %s to %s: an %s handler takes (%s)",
                       {M->Name(), Event, Event, ParameterText(*EventType)});
  TClosure Stub = MakeEventStub(M->Name(), *Info, TClosure(), {&CallScriptRunner, Runner}, false);
  if (TEventStubInfo* S = FindEventStub(Stub.Code())) {
    S->Instance = dynamic_cast<TComponent*>(Instance);
    S->Prop = Prop;
  }
  Generated = true;
  return Stub;
}

void WriteEventProperty(TObject* Instance, const TPropInfo* Prop, const Variant& Value) {
  bool Generated = false;
  TClosure Handler = HandlerForValue(Instance, Prop, Value, Generated);
  const TClosure Old = GetMethodProp(Instance, Prop);
  try {
    SetMethodProp(Instance, Prop, Handler);
  } catch (...) {
    if (Generated) FreeEventStub(Handler.Code());
    throw;
  }
  if (Generated) {
    bool Watch = false;
    {
      std::lock_guard Guard(AssignedLock);
      Watch = !Watched(Instance);
      Assigned()[Handler.Code()] = {Instance, Prop,
                                    static_cast<TScriptRunner*>(FindEventStub(Handler.Code())->Target.Object)};
    }
    if (Watch) AddFreeNotification(Instance, {&AssignedInstanceFreed, nullptr});
  }
  // The handler it replaced is gone for good unless an explicit link holds it.
  if (Old.Code() != Handler.Code())
    if (TEventStubInfo* S = FindEventStub(Old.Code()); S && !S->Pinned) {
      ForgetAssigned(Old.Code());
      FreeEventStub(Old.Code());
    }
}

Variant ReadEventProperty(TObject* Instance, const TPropInfo* Prop) {
  const TClosure Handler = GetMethodProp(Instance, Prop);
  if (!Handler.Assigned()) return Null();
  if (TEventStubInfo* S = FindEventStub(Handler.Code()); S && S->Target.Routine == &CallScriptRunner)
    return ScriptMethodVariant(static_cast<TScriptRunner*>(S->Target.Object), S->Name);
  return ScriptMethodVariant(Handler, Prop->PropType);
}

/// A runner goes: every handler a script of it assigned leaves its event.
void DropRunnerHandlers(TScriptRunner* Runner) {
  auto Taken = TakeAssigned([Runner](const TAssignedHandler& H) { return H.Runner == Runner; });
  for (auto& [Code, H] : Taken) {
    TEventStubInfo* S = FindEventStub(Code);
    if (S && S->Target.Object == Runner && GetMethodProp(H.Instance, H.Prop).Code() == Code)
      SetMethodProp(H.Instance, H.Prop, TClosure());
    FreeEventStub(Code);
  }
  std::vector<TObject*> Unwatch;
  {
    std::lock_guard Guard(AssignedLock);
    for (auto& [Code, H] : Taken)
      if (!Watched(H.Instance) && std::find(Unwatch.begin(), Unwatch.end(), H.Instance) == Unwatch.end())
        Unwatch.push_back(H.Instance);
  }
  for (TObject* Instance : Unwatch) RemoveFreeNotification(Instance, {&AssignedInstanceFreed, nullptr});
}

[[maybe_unused]] const bool AccessInstalled = [] {
  SetEventPropertyAccess({&ReadEventProperty, &WriteEventProperty, &DropRunnerHandlers});
  return true;
}();

}  // namespace

// --- The restorer ------------------------------------------------------------------------------

namespace {
TEventRestorer* GRestorer = nullptr;

/// Forgets the generated handlers installed in Instance without touching it: it is being freed,
/// and its own parts are gone by the time its owner is told.
void ForgetStubsOf(TComponent* Instance) {
  std::vector<const void*> Codes;
  {
    std::lock_guard Guard(StubLock);
    for (auto& [Code, Stub] : Stubs())
      if (Stub->Info.Instance == Instance && !Stub->Info.Pinned) Codes.push_back(Code);
  }
  for (const void* Code : Codes) FreeEventStub(Code);
}
}  // namespace

TEventRestorer::~TEventRestorer() {
  for (TComponent* C : FComponents) C->RemoveFreeNotification(this);
  if (GRestorer == this) GRestorer = nullptr;
}

void TEventRestorer::Add(TComponent* Component) {
  if (!Component || Holds(Component)) return;
  FComponents.push_back(Component);
  Component->FreeNotification(this);
}

void TEventRestorer::Remove(TComponent* Component) {
  if (!Holds(Component)) return;
  std::erase(FComponents, Component);
  Component->RemoveFreeNotification(this);
}

bool TEventRestorer::Holds(TComponent* Component) const {
  return std::find(FComponents.begin(), FComponents.end(), Component) != FComponents.end();
}

void TEventRestorer::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || !Holds(AComponent)) return;
  std::erase(FComponents, AComponent);
  ForgetStubsOf(AComponent);
}

TEventRestorer* GetEventRestorer() {
  if (!GRestorer) GRestorer = new TEventRestorer(nullptr);
  return GRestorer;
}

void Finalize_dcEvents() {
  delete GRestorer;
  GRestorer = nullptr;
  std::map<const void*, std::shared_ptr<TEventStub>> Old;
  {
    std::lock_guard Guard(StubLock);
    Old.swap(Stubs());
  }
  for (auto& [Code, Stub] : Old) Stub->Freed = true;
  std::lock_guard Guard(StubLock);
  Makers().clear();
  HandlerTypes().clear();
}

// --- Event items -------------------------------------------------------------------------------

void TFreeNotifier::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && FItem && AComponent == FItem->FComponent) FItem->ComponentFreed();
}

TEventItem::TEventItem(TCollection* Collection)
    : TDCNamedItem(Collection), FNotifier(std::make_unique<TFreeNotifier>(this)) {}

TEventItem::~TEventItem() {
  Unlink();
  if (FComponent) FComponent->RemoveFreeNotification(FNotifier.get());
}

IEventLinkHost* TEventItem::Host() const {
  auto* Items = dynamic_cast<TEventItems*>(Collection());
  return Items ? Items->Host() : nullptr;
}

void TEventItem::Link() {
  IEventLinkHost* H = Host();
  if (FLinked || !H || !H->CanLinkEvents()) return;
  if (!FComponent || FEvent.empty() || FScriptMethod.empty()) return;
  FStub = LinkEventByName(FComponent, FEvent, FCallExisting, FScriptMethod, H->EventCallTarget());
  if (TEventStubInfo* Info = FindEventStub(FStub)) Info->Pinned = true;
  FLinked = FStub != nullptr;
}

void TEventItem::Unlink() {
  if (!FLinked) return;
  FLinked = false;
  FStub = nullptr;
  if (!FComponent) return;
  if (const TPropInfo* P = GetPropInfo(FComponent, FEvent); P && P->PropType->Kind == tkMethod)
    RestoreEventProperty(FComponent, P, true);
}

void TEventItem::ComponentFreed() {
  // The component's own parts are gone: its handler is forgotten, not written back.
  if (FLinked) FreeEventStub(FStub);
  FLinked = false;
  FStub = nullptr;
  FComponent = nullptr;
}

void TEventItem::SetComponent(TComponent* Value) {
  if (Value == FComponent) return;
  Unlink();
  if (FComponent) FComponent->RemoveFreeNotification(FNotifier.get());
  FComponent = Value;
  if (FComponent) {
    FComponent->FreeNotification(FNotifier.get());
    Link();
  }
}

void TEventItem::SetEvent(const AnsiString& Value) {
  if (Value == FEvent) return;
  Unlink();
  FEvent = Value;
  Link();
}

void TEventItem::SetScriptMethod(const AnsiString& Value) {
  if (Value == FScriptMethod) return;
  Unlink();
  FScriptMethod = Value;
  Link();
}

void TEventItem::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TEventItem*>(Source)) {
    Unlink();
    FCallExisting = S->FCallExisting;
    FEvent = S->FEvent;
    FScriptMethod = S->FScriptMethod;
    SetComponent(S->FComponent);
    Link();
    return;
  }
  TDCNamedItem::Assign(Source);
}

TEventItems::TEventItems(TComponent* AOwner, IEventLinkHost* Host)
    : TDCNamedItems(AOwner, TEventItem::StaticClass()), FHost(Host) {}

void TEventItems::LinkAll() {
  for (Integer I = 0; I < Count(); ++I) Items(I)->Link();
}

void TEventItems::UnlinkAll() {
  for (Integer I = 0; I < Count(); ++I) Items(I)->Unlink();
}

}  // namespace qw
