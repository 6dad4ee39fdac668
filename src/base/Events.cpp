#include "base/Events.h"

#include <map>
#include <mutex>
#include <string>

namespace qw {

namespace {

struct TDynamicTarget : TClosureTarget {
  std::function<void(TEventCall&)> Handler;
};

}  // namespace

const TClosureTarget* InternMemberTarget(const void* Signature, TClosureTarget::TGenericProc Invoke,
                                         const void* Fn, size_t Size) {
  static std::mutex Lock;
  static std::map<std::string, std::unique_ptr<TMemberTarget>> Targets;
  std::string Key(reinterpret_cast<const char*>(&Invoke), sizeof Invoke);
  Key.append(static_cast<const char*>(Fn), Size);
  std::lock_guard Guard(Lock);
  std::unique_ptr<TMemberTarget>& Slot = Targets[Key];
  if (!Slot) {
    Slot = std::make_unique<TMemberTarget>();
    Slot->Signature = Signature;
    Slot->Invoke = Invoke;
    std::memcpy(Slot->Fn, Fn, Size);
  }
  return Slot.get();
}

TClosure TClosure::Dynamic(std::function<void(TEventCall& Call)> Handler, const void* Data) {
  auto T = std::make_shared<TDynamicTarget>();
  T->Handler = std::move(Handler);
  const TClosureTarget* Code = T.get();
  return TClosure(Code, Data, std::move(T));
}

void TClosure::InvokeDynamic(const TClosureTarget* Target, TEventCall& Call) {
  if (Target->Signature) RaiseInvalidCast();
  static_cast<const TDynamicTarget*>(Target)->Handler(Call);
}

void TClosure::CheckSignature(const TClosureTarget* Target, const void* Signature) {
  if (Target && Target->Signature && Target->Signature != Signature)
    throw EInvalidCast("Incompatible event handler");
}

const TTypeInfo* UnknownTypeInfo() {
  static const TTypeInfo Info{tkUnknown, ""};
  return &Info;
}

}  // namespace qw
