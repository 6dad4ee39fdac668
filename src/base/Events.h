// Events: closures with an identity (code, data) that can be compared, removed and chained.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <span>

#include "base/TypInfo.h"

namespace qw {

/// The identity of a handler: its code and the object it runs on.
struct TMethod {
  const void* Code = nullptr;
  const void* Data = nullptr;
  friend bool operator==(const TMethod&, const TMethod&) = default;
};

/// One argument of an event call as a dynamic handler sees it.
struct TEventArg {
  const TTypeInfo* Type = nullptr;  // kind tkUnknown for types without a descriptor
  void* Address = nullptr;
  bool ByRef = false;  // a var parameter: the handler may write it back
};

/// An event call seen by a dynamic handler: the arguments in declaration order, by address.
struct TEventCall {
  const void* Data = nullptr;
  std::span<TEventArg> Args;
  TEventArg Result;  // Address nullptr for a procedure
};

/// What a handler runs. The Code of a TMethod points at one of these.
struct TClosureTarget {
  using TGenericProc = void (*)();
  /// Key of Invoke's C++ signature; nullptr for a dynamic handler.
  const void* Signature = nullptr;
  TGenericProc Invoke = nullptr;
};

/// The key of a C++ call signature: one address per signature.
template <class Sig>
inline constexpr Byte SignatureKey = 0;

/// The object a method handler runs on, as stored in TMethod::Data.
template <class C>
const void* MethodData(C* Obj) {
  if constexpr (std::is_base_of_v<TObject, C>) return static_cast<const TObject*>(Obj);
  else return Obj;
}
template <class C>
C* MethodObject(const void* Data) {
  if constexpr (std::is_base_of_v<TObject, C>)
    return static_cast<C*>(const_cast<TObject*>(static_cast<const TObject*>(Data)));
  else return static_cast<C*>(const_cast<void*>(Data));
}

/// A member function's target: the function's bytes and its typed trampoline.
struct TMemberTarget : TClosureTarget {
  alignas(void*) unsigned char Fn[16] = {};
};

/// The target of member function Fn (stored as bytes), interned: the same function gives the
/// same target, so handlers made from it compare equal.
const TClosureTarget* InternMemberTarget(const void* Signature, TClosureTarget::TGenericProc Invoke, const void* Fn,
                                         size_t Size);

template <class C, class M, class R, class... A>
R InvokeMember(const TClosureTarget* Target, const void* Data, A... Args);

/// The interned target of a member function.
template <class C, class M, class R, class... A>
const TClosureTarget* MemberTarget(M Fn) {
  static_assert(sizeof(M) <= 16);
  return InternMemberTarget(&SignatureKey<R(A...)>,
                            reinterpret_cast<TClosureTarget::TGenericProc>(&InvokeMember<C, M, R, A...>), &Fn,
                            sizeof Fn);
}

/// A handler of any signature: a target and the data it runs on. The base of every event type.
class TClosure {
public:
  TClosure() = default;
  TClosure(std::nullptr_t) {}
  TClosure(const TClosureTarget* Code, const void* Data, std::shared_ptr<const TClosureTarget> Keep = nullptr)
      : FMethod{Code, Data}, FKeep(std::move(Keep)) {}

  /// A handler that takes its arguments by address, whatever the event's signature.
  static TClosure Dynamic(std::function<void(TEventCall& Call)> Handler, const void* Data = nullptr);
  /// A handler that takes its arguments as Variants, last first (as IDispatch does) and answers
  /// a Variant; var parameters are written back from their Variants afterwards. Objects cross
  /// through ObjectToVariant and VariantToObject.
  using TVariantHandler = std::function<void(Integer ArgCount, Variant* ArgsLastFirst, Variant& Result)>;
  static TClosure FromVariants(TVariantHandler Handler, const void* Data = nullptr);

  const TMethod& Method() const { return FMethod; }
  const void* Code() const { return FMethod.Code; }
  const void* Data() const { return FMethod.Data; }
  const TClosureTarget* Target() const { return static_cast<const TClosureTarget*>(FMethod.Code); }
  bool Assigned() const { return FMethod.Code != nullptr; }
  explicit operator bool() const { return Assigned(); }
  bool IsDynamic() const { return Target() && !Target()->Signature; }
  void Clear() { *this = TClosure(); }

  friend bool operator==(const TClosure& A, const TClosure& B) { return A.FMethod == B.FMethod; }
  friend bool operator==(const TClosure& A, const TMethod& B) { return A.FMethod == B; }
  friend bool operator==(const TClosure& A, std::nullptr_t) { return !A.Assigned(); }

protected:
  /// Runs a dynamic target with the call's arguments.
  static void InvokeDynamic(const TClosureTarget* Target, TEventCall& Call);
  /// Raises EInvalidCast unless Target is nullptr, dynamic, or of Signature.
  static void CheckSignature(const TClosureTarget* Target, const void* Signature);

  TMethod FMethod;
  std::shared_ptr<const TClosureTarget> FKeep;  // owns targets made at run time
};

/// How objects become Variants for variant handlers, and back: through the hooks of that name
/// (the script engine's object wrappers); without them an object is its address as an Int64
/// Variant.
Variant ObjectToVariant(TObject* Obj);
TObject* VariantToObject(const Variant& V);
/// A value of type Type at Address as a Variant (Empty for types that do not convert).
Variant ValueToVariant(const TTypeInfo* Type, const void* Address);
/// Stores V into the value of type Type at Address; raises the Variant's conversion errors.
void VariantToValue(const Variant& V, const TTypeInfo* Type, void* Address);

/// Whether T has a type descriptor through TypeInfo<T>().
template <class T>
concept HasTypeInfo = requires {
  T::TypeInfo();
}
|| (std::is_pointer_v<T> && std::is_base_of_v<TObject, std::remove_pointer_t<T>>) || requires {
  TypeInfoOf(static_cast<T*>(nullptr));
};

/// The descriptor of T, or one of kind tkUnknown.
const TTypeInfo* UnknownTypeInfo();
template <class T>
const TTypeInfo* TypeInfoOrUnknown() {
  using U = std::remove_cvref_t<T>;
  if constexpr (HasTypeInfo<U>) return TypeInfo<U>();
  else return UnknownTypeInfo();
}

// TEvent itself is the synchronisation event of SyncObjs.h, as in the class library.
template <class Sig>
class TEventOf;

/// A typed event: `TEventOf<void(TObject* Sender)>`. Event types are declared with QW_EVENT.
template <class R, class... A>
class TEventOf<R(A...)> : public TClosure {
public:
  using TSignature = R(A...);

  TEventOf() = default;
  TEventOf(std::nullptr_t) {}
  /// A method of an object: `TNotifyEvent(&TForm1::Button1Click, Form1)`.
  template <class C, class O>
  requires std::is_base_of_v<C, O> TEventOf(R (C::*Fn)(A...), O* Obj)
      : TClosure(MemberTarget<C, R (C::*)(A...), R, A...>(Fn), MethodData<C>(Obj)) {}
  template <class C, class O>
  requires std::is_base_of_v<C, O> TEventOf(R (C::*Fn)(A...) const, O* Obj)
      : TClosure(MemberTarget<C, R (C::*)(A...) const, R, A...>(Fn), MethodData<C>(Obj)) {}
  /// Any callable; copies of the event share it and compare equal.
  template <class F>
  requires(!std::is_base_of_v<TClosure, std::remove_cvref_t<F>> &&
           !std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> && std::is_invocable_r_v<R, F&, A...>)
      TEventOf(F&& Fn) {
    auto T = std::make_shared<TCallableTarget<std::decay_t<F>>>(std::forward<F>(Fn));
    FMethod = {T.get(), nullptr};
    FKeep = std::move(T);
  }
  /// Any handler of the same signature, of another event type of it, or a dynamic one;
  /// raises EInvalidCast for a handler of another signature.
  TEventOf(const TClosure& Other) : TClosure(Other) { CheckSignature(Target(), &SignatureKey<TSignature>); }

  /// Calls the handler; an unassigned event does nothing and answers R().
  R operator()(A... Args) const {
    const TClosureTarget* T = Target();
    if (!T) return R();
    if (T->Signature == &SignatureKey<TSignature>) {
      auto Fn = reinterpret_cast<R (*)(const TClosureTarget*, const void*, A...)>(T->Invoke);
      return Fn(T, FMethod.Data, std::forward<A>(Args)...);
    }
    return CallDynamic(T, Args...);
  }

private:
  template <class F>
  struct TCallableTarget : TClosureTarget {
    explicit TCallableTarget(F AFn) : Fn(std::move(AFn)) {
      Signature = &SignatureKey<TSignature>;
      Invoke = reinterpret_cast<TGenericProc>(&Call);
    }
    static R Call(const TClosureTarget* Self, const void*, A... Args) {
      return std::invoke(static_cast<const TCallableTarget*>(Self)->Fn, std::forward<A>(Args)...);
    }
    mutable F Fn;
  };

  template <class T>
  static TEventArg Arg(T& Value) {
    using P = std::remove_reference_t<T>;
    return {TypeInfoOrUnknown<P>(), const_cast<void*>(static_cast<const void*>(&Value)),
            !std::is_const_v<P> && std::is_lvalue_reference_v<T>};
  }

  R CallDynamic(const TClosureTarget* T, A&... Args) const {
    TEventArg Slots[sizeof...(A) + 1] = {Arg<A>(Args)...};
    TEventCall Call;
    Call.Data = FMethod.Data;
    Call.Args = std::span<TEventArg>(Slots, sizeof...(A));
    if constexpr (std::is_void_v<R>) {
      InvokeDynamic(T, Call);
    } else {
      R Result{};
      Call.Result = {TypeInfoOrUnknown<R>(), &Result, true};
      InvokeDynamic(T, Call);
      return Result;
    }
  }
};

template <class C, class M, class R, class... A>
R InvokeMember(const TClosureTarget* Target, const void* Data, A... Args) {
  M Fn;
  std::memcpy(&Fn, static_cast<const TMemberTarget*>(Target)->Fn, sizeof Fn);
  return (MethodObject<C>(Data)->*Fn)(std::forward<A>(Args)...);
}

/// Declares an event type: its C++ signature and its Pascal declaration, which the object
/// inspector, form streams and the script engine read.
#define QW_EVENT(Name, Signature, Declaration)                                                \
  struct Name : ::qw::TEventOf<Signature> {                                                   \
    using TEventOf::TEventOf;                                                                 \
    static const ::qw::TTypeInfo* TypeInfo() {                                                \
      static const ::qw::TTypeInfo* const Info = ::qw::NewMethodTypeInfo(#Name, Declaration); \
      return Info;                                                                            \
    }                                                                                         \
  }

QW_EVENT(TNotifyEvent, void(TObject* Sender), "procedure(Sender: TObject) of object");

}  // namespace qw
