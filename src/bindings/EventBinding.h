// The table line of an event type: scripts' handlers of events of that type (linked by name to
// published event properties) get their arguments as the type's signature gives them.
#pragma once

#include "bindings/Binding.h"
#include "script-engine/scripter/dcEvents.h"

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

}  // namespace qw::bind
