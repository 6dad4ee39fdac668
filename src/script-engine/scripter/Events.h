// Script routines as event handlers of ordinary components. A generated handler is a closure
// that boxes the event's arguments as Variants (last first, var parameters by reference), calls
// a script routine through a call target (a scripter or a runner), writes var parameters back
// and may pass the call on to the handler it replaced. Event linking installs such handlers in
// published event properties and puts the replaced handlers back; the event items of a scripter
// name explicit links, and the event restorer forgets the handlers of freed components.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "base/Events.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/core/EngineBase.h"

namespace qw {

class TComponent;
class TCompFiler;
class TMethodNameTable;
struct TPropInfo;

/// The routine a generated handler calls: the script routine Name of Object (a scripter or a
/// runner) with ArgCount Variants, the last argument first; Result takes the routine's answer.
using TScriptCallRoutine = void (*)(void* Object, const char* Name, int ArgCount, Variant* Args, Variant& Result);

struct TScriptCallTarget {
  TScriptCallRoutine Routine = nullptr;
  void* Object = nullptr;
};

/// Failures to link a handler named in a form stream, one text each ("Button1.OnClick: ...").
using TLinkFailures = std::vector<AnsiString>;

// --- Generated handlers ------------------------------------------------------------------------

/// What a generated handler knows (read by linking and restoring).
struct TEventStubInfo {
  AnsiString Name;
  TScriptCallTarget Target;
  /// The handler that was in the property before; put back on restore.
  TClosure Previous;
  /// Made for an explicit link: only a forced restore removes it.
  bool Pinned = false;
  /// The component and property it was installed in (nil until installed).
  TComponent* Instance = nullptr;
  const TPropInfo* Prop = nullptr;
};

/// Makes a handler for an event of the registered type Event that calls the script routine
/// Name through Target; with Chain the previous handler runs after the script routine with the
/// event's arguments, and its result is the event's. Event types registered with
/// RegisterEventAdapter get a handler of their own signature (and chain to any handler); other
/// registered types get one that takes its arguments by address (and chains only to such).
/// The handler is listed as generated until FreeEventStub.
TClosure MakeEventStub(std::string_view Name, const TEventInfo& Event, const TClosure& Previous,
                       TScriptCallTarget Target, bool Chain);
/// The generated handler whose code Code is, or nil.
TEventStubInfo* FindEventStub(const void* Code);
bool IsEventStub(const void* Code);
/// Forgets a generated handler: a call of it that still arrives does nothing.
void FreeEventStub(const void* Code);
/// The number of generated handlers alive.
size_t EventStubCount();

namespace se {
struct TEventStub;
/// Runs one call of a generated handler: boxes Args, calls the target, converts the result into
/// ResultAddr (nil for a procedure) and writes var parameters back. Everything boxed belongs to
/// this call; an exception of the target still writes back and frees before it passes on.
void RunEventStub(const TEventStub& Stub, std::span<TEventArg> Args, void* ResultAddr);
const std::shared_ptr<TEventStub>& StubInfo(const std::shared_ptr<TEventStub>& Stub);
bool StubChains(const TEventStub& Stub);
const TClosure& StubPrevious(const TEventStub& Stub);
using TStubMaker = TClosure (*)(const std::shared_ptr<TEventStub>& Stub, const void* Data);
void RegisterStubMaker(const TTypeInfo* EventType, TStubMaker Maker);
template <class R, class... A>
struct TTypedStub;
template <class R, class... A>
struct TTypedStub<R(A...)> : TClosureTarget {
  std::shared_ptr<TEventStub> Stub;
  static R Call(const TClosureTarget* Self, const void*, A... Args) {
    std::shared_ptr<TEventStub> S = static_cast<const TTypedStub*>(Self)->Stub;  // outlives a restore
    TEventArg Slots[sizeof...(A) + 1] = {Arg<A>(Args)...};
    std::span<TEventArg> Span(Slots, sizeof...(A));
    if constexpr (std::is_void_v<R>) {
      RunEventStub(*S, Span, nullptr);
      if (StubChains(*S)) TEventOf<R(A...)>(StubPrevious(*S))(std::forward<A>(Args)...);
    } else {
      R Result{};
      RunEventStub(*S, Span, &Result);
      if (StubChains(*S)) return TEventOf<R(A...)>(StubPrevious(*S))(std::forward<A>(Args)...);
      return Result;
    }
  }
  template <class T>
  static TEventArg Arg(T& Value) {
    using P = std::remove_reference_t<T>;
    return {TypeInfoOrUnknown<P>(), const_cast<void*>(static_cast<const void*>(&Value)),
            !std::is_const_v<P> && std::is_lvalue_reference_v<T>};
  }
  static TClosure Make(const std::shared_ptr<TEventStub>& Stub, const void* Data) {
    auto T = std::make_shared<TTypedStub>();
    T->Signature = &SignatureKey<R(A...)>;
    T->Invoke = reinterpret_cast<TGenericProc>(&Call);
    T->Stub = Stub;
    const TClosureTarget* Code = T.get();
    return TClosure(Code, Data, std::move(T));
  }
};
}  // namespace se

/// Registers the event type E with the script registries (RegisterEvent) together with a
/// handler maker of E's own signature.
template <class E>
void RegisterEventAdapter(TTypeList Types) {
  RegisterEvent(static_cast<const TMethodTypeInfo*>(E::TypeInfo()), Types);
  se::RegisterStubMaker(E::TypeInfo(), &se::TTypedStub<typename E::TSignature>::Make);
}

/// An event type that scripts answer though the registries do not list it (code insight does not
/// offer it): Info describes its parameters as a registration would, with converters of its own
/// for what the registries cannot convert (records cross as their wrappers). The handlers get
/// E's own signature. A type registered with RegisterEvent keeps that registration.
void RegisterHandlerType(const TMethodTypeInfo* EventType, std::unique_ptr<TMethodInfo> Info);
template <class E>
void RegisterHandlerType(std::unique_ptr<TMethodInfo> Info) {
  RegisterHandlerType(static_cast<const TMethodTypeInfo*>(E::TypeInfo()), std::move(Info));
  se::RegisterStubMaker(E::TypeInfo(), &se::TTypedStub<typename E::TSignature>::Make);
}
/// What a handler of EventType is made from: its registration, else its handler type; nil when
/// scripts cannot answer it.
const TEventInfo* FindHandlerInfo(const TMethodTypeInfo* EventType);

// --- Linking and restoring ---------------------------------------------------------------------

/// Links the published event EventName of Instance to ScriptMethod; the handler's code, or nil
/// when the instance has no such event or its type is not registered.
const void* LinkEventByName(TComponent* Instance, std::string_view EventName, bool CallExisting,
                            std::string_view ScriptMethod, TScriptCallTarget Target);
/// Links one event property. An empty ScriptMethod takes the name of the handler the property
/// holds: a handler name of the form stream (Names, or a table lent for the handler's root) or
/// the published method name of a real handler. A handler named in the stream that cannot be
/// linked is added to Failures; it does nothing when the event fires.
const void* LinkEventProperty(TComponent* Instance, const TPropInfo* Prop, bool CallExisting,
                              std::string_view ScriptMethod, TScriptCallTarget Target,
                              const TMethodNameTable* Names = nullptr, TLinkFailures* Failures = nullptr);
/// Puts back the handler a generated one replaced (a pinned one only with Force).
void RestoreEventProperty(TComponent* Instance, const TPropInfo* Prop, bool Force);
void LinkComponentEvents(TComponent* Instance, bool CallExisting, TScriptCallTarget Target,
                         const TMethodNameTable* Names = nullptr, TLinkFailures* Failures = nullptr);
/// Restores the unpinned generated handlers of Instance that call Routine (every one for nil).
void RestoreComponentEvents(TComponent* Instance, TScriptCallRoutine Routine);
void RestoreAllComponentEvents(TComponent* Instance);
/// Links (DoLink) the handlers named in Root and every component it owns to Target; the event
/// restorer remembers each component.
void LinkModuleEvents(TComponent* Root, TScriptCallTarget Target, bool DoLink, const TMethodNameTable* Names = nullptr,
                      TLinkFailures* Failures = nullptr);
void RestoreModuleEvents(TComponent* Root, TScriptCallRoutine Routine);
/// LinkModuleEvents with the handler names of Filer's last read lent for Root meanwhile.
void LinkModuleEventsWithFiler(TComponent* Root, TScriptCallTarget Target, bool DoLink, TCompFiler* Filer,
                               TLinkFailures* Failures = nullptr);

/// Remembers the components whose events automatic links replaced; a freed one takes its
/// generated handlers with it.
class TEventRestorer : public TComponent {
  QW_CLASS(TEventRestorer, TComponent)
public:
  explicit TEventRestorer(TComponent* AOwner) : TComponent(AOwner) {}
  ~TEventRestorer() override;
  void Add(TComponent* Component);
  void Remove(TComponent* Component);
  bool Holds(TComponent* Component) const;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  std::vector<TComponent*> FComponents;
};

/// The one restorer, created on first use.
TEventRestorer* GetEventRestorer();

// --- Event items -------------------------------------------------------------------------------

/// What event items ask of the scripter that owns them.
class IEventLinkHost {
public:
  /// False while links are suspended (UnlinkEvents), or the scripter loads or is designed.
  virtual bool CanLinkEvents() = 0;
  /// The scripter's CallScriptMethod.
  virtual TScriptCallTarget EventCallTarget() = 0;

protected:
  ~IEventLinkHost() = default;
};

class TEventItem;

/// Watches the component of one event item.
class TFreeNotifier : public TComponent {
  QW_CLASS(TFreeNotifier, TComponent)
public:
  TFreeNotifier(TEventItem* Item) : TComponent(nullptr), FItem(Item) {}

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TEventItem* FItem;
};

/// One explicit link: a component's published event to a script routine.
class TEventItem : public TDCNamedItem {
  QW_CLASS(TEventItem, TDCNamedItem)
public:
  explicit TEventItem(TCollection* Collection);
  ~TEventItem() override;

  bool CallExisting() const { return FCallExisting; }
  void SetCallExisting(bool Value) { FCallExisting = Value; }
  TComponent* Component() const { return FComponent; }
  void SetComponent(TComponent* Value);
  AnsiString Event() const { return FEvent; }
  void SetEvent(const AnsiString& Value);
  AnsiString ScriptMethod() const { return FScriptMethod; }
  void SetScriptMethod(const AnsiString& Value);
  void Assign(TPersistent* Source) override;

  void Link();
  /// Forced restore of the item's event when it is linked.
  void Unlink();
  bool Linked() const { return FLinked; }

private:
  friend class TFreeNotifier;
  IEventLinkHost* Host() const;
  void ComponentFreed();

  bool FCallExisting = true;
  TComponent* FComponent = nullptr;
  AnsiString FEvent, FScriptMethod;
  std::unique_ptr<TFreeNotifier> FNotifier;
  const void* FStub = nullptr;
  bool FLinked = false;
};

/// The event items of a scripter (Owner), which answers their questions through Host.
class TEventItems : public TDCNamedItems {
  QW_CLASS(TEventItems, TDCNamedItems)
public:
  TEventItems(TComponent* AOwner, IEventLinkHost* Host);
  IEventLinkHost* Host() const { return FHost; }
  TEventItem* Items(Integer Index) const { return static_cast<TEventItem*>(TCollection::Items(Index)); }
  void LinkAll();
  void UnlinkAll();

private:
  IEventLinkHost* FHost;
};

}  // namespace qw
