// The table line of an event type: scripts' handlers of events of that type (linked by name to
// published event properties) get their arguments as the type's signature gives them.
#pragma once

#include "bindings/Binding.h"
#include "script-engine/scripter/dcEvents.h"

namespace qw::bind {

namespace detail {
template <class R, class... A> std::vector<TTypeEntry> EventEntries(std::type_identity<R(A...)>) {
  return EntriesOf<R, A...>();
}
template <class E> void RegisterEventType() {
  const std::vector<TTypeEntry> Types = EventEntries(std::type_identity<typename E::TSignature>());
  RegisterEventAdapter<E>(TTypeList(std::span<const TTypeEntry>(Types)));
}
}  // namespace detail

/// The event type E (declared with QW_EVENT).
template <class E> constexpr TEntry Event(const char* Name) {
  TEntry Entry{TKind::Event, Name};
  Entry.Register = &detail::RegisterEventType<E>;
  return Entry;
}

}  // namespace qw::bind
