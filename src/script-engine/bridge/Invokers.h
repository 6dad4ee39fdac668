// Invokers derived from C++ signatures, and the registration shape the binding units use: a
// routine, method, class method, property, variable or interface method is registered from its C++
// function, and the invoker that converts the script's arguments (in call order) to the C++
// parameter types and the result back is made by the compiler from the function's signature. The
// Pascal heading a registration gives supplies the names and passing modes scripts and code
// insight see; the C++ signature supplies the types.
//
//   RegisterNative<&Copy>(nullptr, "Copy", "function(const S: string; Index, Count: Integer): string");
//   RegisterNative<&TStrings::Add>(TStrings::StaticClass(), "Add", "function(const S: string): Integer");
//   RegisterNativeProperty<&TStrings::Count>(TStrings::StaticClass(), "Count", "Integer");
//
// Parameters: numbers, Boolean, AnsiString, WideString, Currency, Variant (`const Variant&` sees the
// value, `Variant&` the argument itself), pointers to classes derived from TObject (a script object,
// nil for Null; another class is refused), IDispatch* and void* (VariantToPointer). A non-const
// reference (`AnsiString&`, `Integer&`) is a `var` parameter: its new value goes back into the
// argument. Results: the same types; a class pointer answers its wrapper, void answers Unassigned.
#pragma once

#include <limits>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace invoke {

template <class T>
using Bare = std::remove_cvref_t<T>;
template <class T>
constexpr bool IsObjectPointer =
    std::is_pointer_v<T>&& std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>;

[[noreturn]] void WrongClass(TObject* Obj, TClass Wanted);
/// V stands for no object of ours: raises unless it is nil or an interface (a string or a number
/// taken as nil would quietly change the call).
void CheckNoObject(const Variant& V, TClass Wanted);

/// A whole number as an integer type of fewer than 64 bits: one its bits hold neither as a signed
/// nor as an unsigned value is a range check error of the class library, never wrapped ($FFFFFFFF
/// for an Integer stays -1).
template <class T>
T NarrowOrdinal(Int64 N, TVarType Source) {
  static_assert(std::is_integral_v<T> && sizeof(T) < sizeof(Int64));
  if (N < Int64(std::numeric_limits<std::make_signed_t<T>>::min()) ||
      N > Int64(std::numeric_limits<std::make_unsigned_t<T>>::max()))
    VarRangeCheckError(Source, sizeof(T) == 1 ? varShortInt : sizeof(T) == 2 ? varSmallint : varInteger);
  return static_cast<T>(N);
}

/// A script value as the C++ type T.
template <class T>
T FromScript(const Variant& V) {
  // The script's own integers and reals are taken as they are; other kinds convert.
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    if (V.Type() == varInteger) return static_cast<T>(V.RawInteger());
  } else if constexpr (std::is_floating_point_v<T>) {
    if (V.Type() == varDouble) return static_cast<T>(V.RawDouble());
  }
  if constexpr (std::is_same_v<T, bool>) return V.AsBoolean();
  else if constexpr (std::is_same_v<T, AnsiString>) return V.AsString();
  else if constexpr (std::is_same_v<T, WideString>) return V.AsWideString();
  else if constexpr (std::is_same_v<T, Variant>) return V;
  else if constexpr (std::is_same_v<T, Currency>) return V.AsCurrency();
  else if constexpr (std::is_floating_point_v<T>) return static_cast<T>(V.AsDouble());
  else if constexpr (std::is_integral_v<T> && sizeof(T) == 8) return static_cast<T>(V.AsInt64());
  else if constexpr (std::is_integral_v<T>)
    return NarrowOrdinal<T>(V.Type() == varBoolean ? Int64(V.AsBoolean()) : V.AsInt64(), V.Type());
  else if constexpr (std::is_same_v<T, void*>) return VariantToPointer(V);
  else if constexpr (IsObjectPointer<T>) {
    using C = std::remove_cv_t<std::remove_pointer_t<T>>;
    TObject* Obj = ScriptVariantToObject(V);
    if (!Obj) {
      CheckNoObject(V, C::StaticClass());
      return nullptr;
    }
    if (auto* Typed = dynamic_cast<C*>(Obj)) return Typed;
    WrongClass(Obj, C::StaticClass());
  } else {
    static_assert(std::is_same_v<T, void>, "no conversion from a script value to this type");
  }
}

/// Result := the C++ value as a script value; a string handed over as a temporary is moved in.
template <class T>
void ToScript(Variant& Result, T&& Value) {
  using U = Bare<T>;
  if constexpr (IsObjectPointer<U>)
    ScriptObjectToVariant(const_cast<TObject*>(static_cast<const TObject*>(Value)), Result);
  else if constexpr (std::is_same_v<U, IDispatch*>) Result = Variant(Value);
  else if constexpr (std::is_same_v<U, void*>) PointerToVariant(Value, Result);
  else if constexpr (std::is_same_v<U, AnsiString> && !std::is_lvalue_reference_v<T>)
    Result.SetString(std::move(Value));
  else Result = Variant(std::forward<T>(Value));
}

/// One argument for the duration of a call: converted in, and for a `var` parameter written back.
template <class T>
struct TParam {
  using V = Bare<T>;
  V Value;
  explicit TParam(Variant& Arg) : Value(FromScript<V>(DerefVariant(Arg))) {}
  T Get() {
    if constexpr (std::is_rvalue_reference_v<T>) return std::move(Value);
    else return Value;
  }
  void WriteBack(Variant& Arg) {
    if constexpr (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>) ToScript(Arg, Value);
  }
};
/// The argument itself: the callee reads and writes the script's value.
template <>
struct TParam<Variant&> {
  Variant& Value;
  explicit TParam(Variant& Arg) : Value(Arg) {}
  Variant& Get() { return Value; }
  void WriteBack(Variant&) {}
};
/// The value as it is. One behind a reference is held for the call, so that the callee's value
/// lives on whatever the script does meanwhile with the variable it came from.
template <>
struct TParam<const Variant&> {
  Variant Held;
  const Variant* Value;  // nil: the value held
  explicit TParam(Variant& Arg) : Value(&Arg) {
    if (Arg.Type() & varByRef) {
      Held = DerefVariant(Arg);
      Value = nullptr;
    }
  }
  const Variant& Get() { return Value ? *Value : Held; }
  void WriteBack(Variant&) {}
};

/// A string read where it is: the text of the string value, held for the call (one reference
/// more, never a copy of the text), so that it lives on whatever the script does meanwhile with
/// the variable it came from; any other value converted.
template <>
struct TParam<const AnsiString&> {
  THeldString Held;
  AnsiString Converted;
  explicit TParam(Variant& Arg) : Held(DerefVariant(Arg)) {
    if (!Held.Text()) Converted = DerefVariant(Arg).AsString();
  }
  const AnsiString& Get() {
    const AnsiString* Text = Held.Text();
    return Text ? *Text : Converted;
  }
  void WriteBack(Variant&) {}
};

/// Whether a parameter of type T leaves the argument as it is: the invoker then reads it
/// through a reference to a Variant itself, and the caller need not copy the values first.
template <class T>
constexpr bool LeavesArgument = !(std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>);
template <>
struct TParam<IDispatch*> {
  ComPtr<IDispatch> Value;
  explicit TParam(Variant& Arg) { VariantToDispatch(Arg, Value); }
  IDispatch* Get() { return Value.Get(); }
  void WriteBack(Variant&) {}
};

/// The type entry a registration records for a C++ parameter or result type.
template <class T>
TTypeEntry TypeEntryOf() {
  using U = Bare<T>;
  if constexpr (std::is_same_v<U, bool>) return BooleanTypeInfo();
  else if constexpr (std::is_same_v<U, void*>) return tePointer;
  else if constexpr (std::is_same_v<U, IDispatch*>) return TypeInfoIInterface();
  else return TE<U>();
}

/// The converted arguments of one call, Param<A> for each parameter type A: each is made in its
/// place from its argument, in call order, and never copied.
template <size_t I, class P>
struct TSlot {
  P Param;
};
template <template <class> class Param, class Indices, class... A>
struct TParams;
template <template <class> class Param, size_t... I, class... A>
struct TParams<Param, std::index_sequence<I...>, A...> : TSlot<I, Param<A>>... {
  explicit TParams([[maybe_unused]] std::span<Variant> Args) : TSlot<I, Param<A>>{Param<A>(Args[I])}... {}
  template <size_t K, class T>
  Param<T>& At() {
    return static_cast<TSlot<K, Param<T>>&>(*this).Param;
  }
};

/// Calls F, which takes A..., with the arguments converted from Args (call order), and stores its
/// result.
template <class Call, class R, class... A, size_t... I>
void CallConverted(Call& F, std::type_identity<R(A...)>, std::index_sequence<I...>,
                   [[maybe_unused]] std::span<Variant> Args, Variant& Result) {
  TParams<TParam, std::index_sequence<I...>, A...> Params(Args);
  if constexpr (std::is_void_v<R>) {
    F(Params.template At<I, A>().Get()...);
    Result = Variant();
  } else {
    ToScript(Result, F(Params.template At<I, A>().Get()...));
  }
  (Params.template At<I, A>().WriteBack(Args[I]), ...);
}

/// The signature of F: its class (void for a free function), result and parameters.
template <auto F>
struct TSignature;
template <class R, class... A, R (*F)(A...)>
struct TSignature<F> {
  using Class = void;
  using Result = R;
  using Params = std::tuple<A...>;
  static constexpr size_t Count = sizeof...(A);
  static constexpr bool InPlace = (LeavesArgument<A> && ...);
  static void Invoke(void*, std::span<Variant> Args, Variant& Out) {
    auto Call = F;
    CallConverted(Call, std::type_identity<R(A...)>(), std::index_sequence_for<A...>(), Args, Out);
  }
};
template <class C>
C* InstanceAs(void* Instance) {
  if constexpr (std::is_base_of_v<TObject, C>) return static_cast<C*>(static_cast<TObject*>(Instance));
  else return static_cast<C*>(Instance);  // an interface method's instance is the interface
}
template <class C, class R, class... A, R (C::*F)(A...)>
struct TSignature<F> {
  using Class = C;
  using Result = R;
  using Params = std::tuple<A...>;
  static constexpr size_t Count = sizeof...(A);
  static constexpr bool InPlace = (LeavesArgument<A> && ...);
  static void Invoke(void* Instance, std::span<Variant> Args, Variant& Out) {
    C* Self = InstanceAs<C>(Instance);
    auto Call = [Self](auto&&... P) -> R { return (Self->*F)(std::forward<decltype(P)>(P)...); };
    CallConverted(Call, std::type_identity<R(A...)>(), std::index_sequence_for<A...>(), Args, Out);
  }
};
template <class C, class R, class... A, R (C::*F)(A...) const>
struct TSignature<F> {
  using Class = C;
  using Result = R;
  using Params = std::tuple<A...>;
  static constexpr size_t Count = sizeof...(A);
  static constexpr bool InPlace = (LeavesArgument<A> && ...);
  static void Invoke(void* Instance, std::span<Variant> Args, Variant& Out) {
    const C* Self = InstanceAs<C>(Instance);
    auto Call = [Self](auto&&... P) -> R { return (Self->*F)(std::forward<decltype(P)>(P)...); };
    CallConverted(Call, std::type_identity<R(A...)>(), std::index_sequence_for<A...>(), Args, Out);
  }
};

template <class Tuple>
struct TEntries;
template <class... A>
struct TEntries<std::tuple<A...>> {
  template <class R>
  static std::vector<TTypeEntry> With() {
    std::vector<TTypeEntry> Types{TypeEntryOf<A>()...};
    if constexpr (!std::is_void_v<R>) Types.push_back(TypeEntryOf<R>());
    return Types;
  }
};

/// A safecall method `HRESULT (I::*)(A..., R* Result)`: the status is answered, the result
/// written through its place.
template <auto F>
struct TSafeSignature;
template <class C, class... P, HRESULT (C::*F)(P...)>
struct TSafeSignature<F> {
  using Params = std::tuple<P...>;
  static constexpr size_t Count = sizeof...(P) - 1;
  using R = std::remove_pointer_t<std::tuple_element_t<Count, Params>>;
  template <size_t... I>
  static HRESULT Call(C* Self, std::span<Variant> Args, Variant& Out, std::index_sequence<I...> Indices) {
    HRESULT Status = S_OK;
    auto Fn = [&](std::tuple_element_t<I, Params>... A) -> R {
      R Value{};
      Status = (Self->*F)(std::forward<std::tuple_element_t<I, Params>>(A)..., &Value);
      return Value;
    };
    CallConverted(Fn, std::type_identity<R(std::tuple_element_t<I, Params>...)>(), Indices, Args, Out);
    return Status;
  }
  static HRESULT Invoke(void* Instance, std::span<Variant> Args, Variant& Out) {
    return Call(static_cast<C*>(Instance), Args, Out, std::make_index_sequence<Count>());
  }
};

}  // namespace invoke

/// The invoker of F: a free function, or a member function called on the instance (an object of
/// its class, or the interface an interface method is registered for).
template <auto F>
constexpr TScriptInvoker Invoker() {
  return &invoke::TSignature<F>::Invoke;
}
/// The invoker of a safecall interface method `HRESULT (I::*)(Args..., Result*)`.
template <auto F>
constexpr TSafeCallInvoker SafeInvoker() {
  return &invoke::TSafeSignature<F>::Invoke;
}
/// The type entries of F's parameters, then its result.
template <auto F>
std::vector<TTypeEntry> TypeEntries() {
  using S = invoke::TSignature<F>;
  return invoke::TEntries<typename S::Params>::template With<typename S::Result>();
}

/// The method type of a native routine's Pascal heading, shared by the routines with the same
/// heading; raises EScriptError when its parameters are not CppParams, as the C++ function has.
const TMethodTypeInfo* HeadingType(std::string_view Name, std::string_view Heading, size_t CppParams);
/// Registers F under Name: a method of Class when F is a member function (Class nil: a global
/// routine). Heading is the Pascal heading scripts see ("function(const S: string): Integer");
/// its parameters must match F's, or the registration raises EScriptError. Answers nil for a name
/// the class entry already has.
TMethodInfo* RegisterNativeRoutine(TClass Class, std::string_view Name, std::string_view Heading, Byte Kind,
                                   std::span<const TTypeEntry> Types, size_t CppParams, TScriptInvoker Invoker);
template <auto F>
TMethodInfo* RegisterNative(TClass Class, std::string_view Name, std::string_view Heading) {
  using S = invoke::TSignature<F>;
  const std::vector<TTypeEntry> Types = TypeEntries<F>();
  const Byte Kind = std::is_void_v<typename S::Class> ? mkiRoutine : mkiMethod;
  TMethodInfo* M = RegisterNativeRoutine(Class, Name, Heading, Kind, Types, S::Count, Invoker<F>());
  if (M) SetReadsInPlace(*M, S::InPlace);
  return M;
}
/// A routine private to the runner class RunnerClass (the built-ins of a language).
TMethodInfo* RegisterNativeRunnerRoutine(TClass RunnerClass, std::string_view Name, std::string_view Heading,
                                         std::span<const TTypeEntry> Types, size_t CppParams, TScriptInvoker Invoker);
template <auto F>
TMethodInfo* RegisterNativeRunnerProc(TClass RunnerClass, std::string_view Name, std::string_view Heading) {
  TMethodInfo* M = RegisterNativeRunnerRoutine(RunnerClass, Name, Heading, TypeEntries<F>(),
                                               invoke::TSignature<F>::Count, Invoker<F>());
  if (M) SetReadsInPlace(*M, invoke::TSignature<F>::InPlace);
  return M;
}
/// A property of Class read by Get and written by Set (nullptr: read-only): member functions of
/// the class; parameters before the value are the property's indices.
template <auto Get, auto Set = nullptr>
void RegisterNativeProperty(TClass Class, std::string_view Name, std::string_view TypeName, bool IsDefault = false) {
  TScriptInvoker Setter = nullptr;
  if constexpr (!std::is_null_pointer_v<decltype(Set)>) Setter = Invoker<Set>();
  RegisterProperty(Class, Name, Integer(invoke::TSignature<Get>::Count), IsDefault, Invoker<Get>(), Setter, TypeName);
}
/// A global variable read by Get and written by Set (nullptr: read-only): free functions.
template <auto Get, auto Set = nullptr>
TVarInfo* RegisterNativeVariable(std::string_view Name) {
  TScriptInvoker Setter = nullptr;
  if constexpr (!std::is_null_pointer_v<decltype(Set)>) Setter = Invoker<Set>();
  return RegisterVariable(Name, Invoker<Get>(), Setter);
}

}  // namespace qw
