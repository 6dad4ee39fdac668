// Objects a script makes around another object it passes (sections made for a header control, an
// enumerator of a list, a recall of a font) keep a pointer into it. When the script frees that
// object first, the dependent is told, so it refuses or lets go instead of reaching freed memory.
#pragma once

#include <cstddef>
#include <type_traits>

#include "base/Object.h"

namespace qw::bind {

/// What a dependent does when its target is freed first: drop its pointer (the class's own
/// OwnerFreed or Forget). Nil: nothing, the binding asks Orphaned before each use.
using TLetGo = void (*)(TObject* Dependent);

/// Watches Target for Dependent (nil Target: nothing to watch): LetGo runs when Target is freed
/// while Dependent lives; once Dependent is freed, nothing more happens.
void DependsOn(TObject* Dependent, TObject* Target, TLetGo LetGo = nullptr);

/// Whether a target Dependent was made around has been freed.
bool Orphaned(const TObject* Dependent);

/// A script error once a target of Dependent has been freed, naming what it walked (an enumerator).
void CheckWalked(const TObject* Dependent);

/// Obj, made around Target, told through its member LetGo (OwnerFreed, Forget) when Target is
/// freed first; without LetGo it is only marked (Orphaned).
template <auto LetGo = nullptr, class C>
C* MadeAround(C* Obj, TObject* Target) {
  // Told by type, not by value: a member pointer's comparison is no constant under UBSan.
  if constexpr (std::is_same_v<decltype(LetGo), std::nullptr_t>) DependsOn(Obj, Target);
  else DependsOn(Obj, Target, [](TObject* D) { (static_cast<C*>(D)->*LetGo)(); });
  return Obj;
}

/// C's constructor around its one argument Target, told through OwnerFreed when Target is freed
/// first (sections a script makes for a header control).
template <class C, class T>
C* NewAround(const TMetaClass*, T* Target) {
  return MadeAround<&C::OwnerFreed>(new C(Target), Target);
}

/// A new E walking Container: its steps refuse once Container has been freed.
template <class E, class C>
E* NewEnumerator(C* Container) {
  return MadeAround(new E(Container), Container);
}
/// Enumerator, once checked that what it walks is still there.
template <class E>
E* Walking(E* Enumerator) {
  CheckWalked(Enumerator);
  return Enumerator;
}
/// A step of an enumerator (GetCurrent, MoveNext) that refuses once what it walks is gone.
template <class E, auto Step>
auto Walk(E* Enumerator) {
  return (Walking(Enumerator)->*Step)();
}

}  // namespace qw::bind
