// The table line of an event type: scripts' handlers of events of that type (linked by name to
// published event properties) get their arguments as the type's signature gives them. A handler
// type line makes an event type that the registries cannot describe (one with a point, a
// rectangle or a message among its arguments) answerable all the same, without listing it for
// code insight.
#pragma once

#include <memory>

#include "bindings/Binding.h"
#include "bindings/MessageRecords.h"
#include "bindings/SystemRecords.h"
#include "script-engine/scripter/Events.h"

namespace qw::bind {

namespace detail {
template <class E, class Sig = typename E::TSignature>
struct TEventLine;
template <class E, class R, class... A>
struct TEventLine<E, R(A...)> {
  // A var parameter crosses as its base type; the handler writes it back. An enumeration is
  // read and written at its own size (a method's arguments arrive as integers, but an event's
  // come from the caller's variables).
  template <class T>
  static TTypeEntry Entry() {
    if constexpr (std::is_enum_v<T>) return TE<T>();
    else return EntryOf<T>();
  }
  static std::vector<TTypeEntry> Types() {
    std::vector<TTypeEntry> List{Entry<Bare<A>>()...};
    if constexpr (!std::is_void_v<R>) List.push_back(Entry<Bare<R>>());
    return List;
  }
  static void Register() {
    const std::vector<TTypeEntry> List = Types();
    RegisterEventAdapter<E>(TTypeList(std::span<const TTypeEntry>(List)));
  }
};

/// A record argument reaches the script as a new wrapper of the class W holding a copy of it; a
/// var one comes back from the wrapper the script's variable holds then (anything else leaves it
/// as it was).
template <class W>
struct TRecordCrossing {
  static void ToVariant(const void* Src, Variant& V, Byte) {
    V = NewRecord<W>(*static_cast<const typename W::TRecord*>(Src));
  }
  static void FromVariant(void* Dest, const Variant& V, const void*) {
    if (auto* Wrapper = dynamic_cast<W*>(RecordObject(V))) *static_cast<typename W::TRecord*>(Dest) = Wrapper->Record;
  }
};

/// How a record argument of an event crosses to a script (no ToVariant: the argument is no such
/// record).
template <class T>
struct TEventRecord {};
template <>
struct TEventRecord<TPoint> : TRecordCrossing<WPoint> {};
template <>
struct TEventRecord<TRect> : TRecordCrossing<WRect> {};
/// A message: the only events with one are a shortcut's, whose message is a key's (TWMKey).
template <>
struct TEventRecord<TMessage> {
  static void ToVariant(const void* Src, Variant& V, Byte) { V = NewKeyMessage(*static_cast<const TMessage*>(Src)); }
  static void FromVariant(void* Dest, const Variant& V, const void*) {
    ReadBackMessage(V, *static_cast<TMessage*>(Dest));
  }
};

template <class E, class Sig = typename E::TSignature>
struct THandlerLine;
template <class E, class R, class... A>
struct THandlerLine<E, R(A...)> {
  template <class T>
  static TParamDescriptor Param(TParamFlags Declared, Integer& StackSize) {
    using U = Bare<T>;
    const Byte Flags = Declared & (ParamFlag(pfVar) | ParamFlag(pfOut)) ? cParamByRef : 0;
    TParamDescriptor D;
    if constexpr (!requires { &TEventRecord<U>::ToVariant; }) {
      const TTypeEntry Entry = TEventLine<E>::template Entry<U>();
      InitParamDescriptor(GetTypeConverter(Entry), D, Flags, StackSize, Entry);
    } else {
      D.Size = Integer(sizeof(U));
      D.ToVariant = &TEventRecord<U>::ToVariant;
      D.AssignFromVariant = &TEventRecord<U>::FromVariant;
      D.Flags = Flags;
      StackSize += Integer(sizeof(void*));
    }
    return D;
  }
  static void Register() {
    const auto* Type = static_cast<const TMethodTypeInfo*>(E::TypeInfo());
    auto Info = std::make_unique<TMethodInfo>();
    Info->Name = Type->Name;
    Info->TypeData = Type;
    Info->Kind = mkiMethod;
    Info->HasClass = true;
    Info->ParamCount = Integer(sizeof...(A));
    size_t I = 0;
    auto FlagsOf = [&] { return I < Type->Params.size() ? Type->Params[I++].Flags : TParamFlags(0); };
    (Info->Params.push_back(Param<A>(FlagsOf(), Info->StackSize)), ...);
    if constexpr (!std::is_void_v<R>) Info->ResultType = TEventLine<E>::template Entry<Bare<R>>();
    RegisterHandlerType<E>(std::move(Info));
  }
};
}  // namespace detail

/// The script form of a callback type the library keeps as a plain callable (std::function):
/// the signature Sig under the Pascal name Name, declared as Declaration.
template <class Sig, const char* Name, const char* Declaration>
struct TCallbackEvent {
  using TSignature = Sig;
  static const TTypeInfo* TypeInfo() {
    static const TTypeInfo* const Info = NewMethodTypeInfo(Name, Declaration);
    return Info;
  }
};

/// The event type E (declared with QW_EVENT, or a TCallbackEvent).
template <class E>
constexpr TEntry Event(const char* Name) {
  TEntry Entry{TKind::Event, Name};
  Entry.Register = &detail::TEventLine<E>::Register;
  Entry.Types = &detail::TEventLine<E>::Types;
  return Entry;
}

/// The handler type E: scripts answer events of that type, which the registries do not list.
template <class E>
constexpr TEntry HandlerType(const char* Name) {
  TEntry Entry{TKind::Handler, Name};
  Entry.Register = &detail::THandlerLine<E>::Register;
  return Entry;
}

}  // namespace qw::bind
