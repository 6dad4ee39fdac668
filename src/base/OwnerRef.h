// TOwnerRef: a holder's pointer into the object it was made around (a header control's sections
// into the header control), for holders a script can keep after that object is freed.
#pragma once

#include "base/Exceptions.h"

namespace qw {

/// The object a holder was made around and reaches through this pointer. Once told that the
/// object has been freed (Release), every reading raises E with the holder's message, so the
/// holder refuses instead of reaching freed memory; Get() reads nil then, for the paths that must
/// not raise (a destructor, GetOwner). Until then it reads as the plain pointer it replaces.
template <class T, class E = EInvalidOperation>
class TOwnerRef {
public:
  TOwnerRef(T* Target, const char* GoneMessage) : FTarget(Target), FGoneMessage(GoneMessage) {}
  TOwnerRef& operator=(T* Target) {
    FTarget = Target;
    FGone = false;
    return *this;
  }
  operator T*() const { return Needed(); }
  T* operator->() const { return Needed(); }
  T* Needed() const {
    if (FGone) throw E(FGoneMessage);
    return FTarget;
  }
  T* Get() const { return FTarget; }
  bool Gone() const { return FGone; }
  /// The object has been freed.
  void Release() {
    FTarget = nullptr;
    FGone = true;
  }

private:
  T* FTarget;
  const char* FGoneMessage;
  bool FGone = false;
};

}  // namespace qw
