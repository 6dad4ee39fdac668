// The host's interfaces for scripts, from their declaration files. For each declaration file a
// binding unit names, the declaration compiler writes a registration table (`<File>.bind.cpp`,
// `idl::Bind_<File>`): the interfaces scripts reach, each with one invoker per operation made
// here from the C++ virtual function of its slot, and the unit's metadata, whose enumeration
// values and constants are registered too. Nothing of it is written by hand:
//
//   const TDeclaredInvoker Invokers_IStrings[] = {
//       bind::Safe<&IStrings::GetCount>(), bind::Safe<&IStrings::GetItem>(), {} /* left out */ };
//
// Arguments cross as the declarations type them: numbers, truth values, characters (a string's
// first character or a code), strings, Variants, enumerations (their ordinal), sets (a script's
// set value, or the bytes of a larger set as a string), interfaces (checked against the
// parameter's interface: "Interface not supported" otherwise), wrapped objects, and a PAnsiChar
// input as a zero-terminated copy of the script's string. A var or out parameter's new value goes
// back into the script's variable. Interface results keep their object alive for as long as
// scripts hold them.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Com.h"
#include "base/Idl.h"
#include "base/Set.h"
#include "bindings/Binding.h"
#include "script-engine/bridge/dcInvokers.h"

namespace qw::bind {

/// An interface of a declaration file with the invokers of its own operations (Invokers[i]
/// serves Desc->Ops[i]; an empty invoker leaves that operation out).
struct TDeclaredInterface {
  const idl::TInterfaceDesc* Desc;
  std::span<const TDeclaredInvoker> Invokers;
};

/// The registration table of one declaration file: its interfaces in the order they register,
/// its metadata (enumerations and constants), and the routines over its host procedures.
struct TDeclaredUnit {
  const idl::TUnitDesc* Unit;
  std::span<const TDeclaredInterface> Interfaces;
  std::span<const TEntry> Routines;
  /// Constants of the declarations that are the module's own business, not the scripts'.
  std::span<const char* const> HiddenConstants;
};

/// Registers the routines over the host procedures, in declaration order.
void RegisterDeclaredRoutines(const TDeclaredUnit& Unit);
/// Registers the interfaces in table order (each with its operations by slot and its properties),
/// then the enumeration values (consecutive from 0, four-byte integers) and the constants in
/// their declared widths.
void RegisterDeclaredInterfaces(const TDeclaredUnit& Unit);
void RegisterDeclaredConstants(const TDeclaredUnit& Unit);

/// What a table registers.
struct TDeclaredTotals {
  size_t Interfaces = 0, Methods = 0, Properties = 0, Constants = 0, Routines = 0;
};
TDeclaredTotals CountDeclared(const TDeclaredUnit& Unit);
/// The names of an interface's registered operations, in slot order.
std::vector<std::string> DeclaredMethodNames(const TDeclaredInterface& Intf);

/// The constant's value as scripts see it: integers in their declared width, enumeration values
/// as four-byte integers, strings as 8-bit strings, sets of up to four bytes as an integer and
/// larger ones as a string of their bytes, highest byte first.
Variant DeclaredConstantValue(const idl::TConstDesc& Const);

namespace declared {

template <class T>
using Bare = std::remove_cvref_t<T>;

template <class T>
struct IsSet : std::false_type {};
template <class E, size_t N>
struct IsSet<Set<E, N>> : std::true_type {};

template <class T>
struct IsComPtr : std::false_type {};
template <class I>
struct IsComPtr<ComPtr<I>> : std::true_type {};

// An object that answers interfaces (a string list, a component) is still passed as an object.
template <class T>
constexpr bool IsInterface = std::is_base_of_v<IInterface, T> && !std::is_base_of_v<TObject, T>;

[[noreturn]] void InterfaceNotSupported();
/// An adapter called with a count of arguments it does not take.
[[noreturn]] void WrongArgumentCount(size_t Given, size_t Least, size_t Most);
/// The script's interface as the interface IID; nil for nil, else "Interface not supported"
/// when the object does not implement it.
IInterface* QueryScriptInterface(const Variant& V, const GUID& IID);
/// V := the host's interface for scripts: nil as Null; an object of ours through its own wrapper;
/// any other implementation through a holder whose methods are those of Desc (nil: the
/// interface's methods are not known) and whose wrapper keeps a reference for as long as scripts
/// hold it.
void HostInterfaceToVariant(IInterface* Intf, const idl::TInterfaceDesc* Desc, Variant& V);
void SetBytesToVariant(const std::string& Bytes, Variant& V);
std::string VariantToSetBytes(const Variant& V, size_t Size);
AnsiChar ScriptAnsiChar(const Variant& V);
WideChar ScriptWideChar(const Variant& V);

/// The declaration table of a declared interface.
template <class I>
const idl::TInterfaceDesc* DescFor() {
  if constexpr (std::is_same_v<I, IInterface>) return &idl::Desc_IInterface;
  else if constexpr (std::is_same_v<I, IDispatch>) return &idl::Desc_IDispatch;
  else return &idl::DescOf<I>();
}

/// A script value as the declared C++ type.
template <class T>
T In(const Variant& V) {
  if constexpr (std::is_enum_v<T>) return T(V.AsInteger());
  else if constexpr (std::is_same_v<T, AnsiChar>) return ScriptAnsiChar(V);
  else if constexpr (std::is_same_v<T, WideChar>) return ScriptWideChar(V);
  else if constexpr (IsSet<T>::value) return T::FromBytes(VariantToSetBytes(V, T::ByteSize));
  else return invoke::FromScript<T>(V);
}

/// Result := the declared C++ value as a script value.
template <class T>
void Out(Variant& Result, const T& Value) {
  if constexpr (std::is_enum_v<T>) Result = Variant(Integer(Value));
  else if constexpr (std::is_same_v<T, AnsiChar>) Result = Variant(AnsiString(1, Value));
  else if constexpr (std::is_same_v<T, WideChar>) Result = Variant(WideString(1, Value));
  else if constexpr (IsSet<T>::value) SetBytesToVariant(Value.ToBytes(), Result);
  else if constexpr (std::is_pointer_v<T> && IsInterface<std::remove_pointer_t<T>>)
    HostInterfaceToVariant(Value, DescFor<std::remove_pointer_t<T>>(), Result);
  else if constexpr (IsComPtr<T>::value)
    HostInterfaceToVariant(Value.Get(), DescFor<std::remove_cvref_t<decltype(*Value.Get())>>(), Result);
  else invoke::ToScript(Result, Value);
}

/// One argument for the duration of a call.
template <class T>
struct TArg {
  using V = Bare<T>;
  V Value;
  explicit TArg(Variant& A) : Value(In<V>(DerefVariant(A))) {}
  T Get() { return Value; }
  void WriteBack(Variant& A) {
    if constexpr (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>) Out(A, Value);
  }
};
/// An interface input: the script's object as that interface.
template <class I>
requires IsInterface<I>
struct TArg<I*> {
  ComPtr<IInterface> Value;
  explicit TArg(Variant& A) { Value = ComPtr<IInterface>::Take(QueryScriptInterface(DerefVariant(A), I::IID)); }
  I* Get() { return reinterpret_cast<I*>(Value.Get()); }
  void WriteBack(Variant&) {}
};
/// An interface var or out parameter: the callee releases the old reference when it replaces it.
template <class I>
requires IsInterface<I>
struct TArg<I**> {
  I* Value = nullptr;
  explicit TArg(Variant& A) { Value = reinterpret_cast<I*>(QueryScriptInterface(DerefVariant(A), I::IID)); }
  ~TArg() {
    if (Value) Value->Release();
  }
  I** Get() { return &Value; }
  void WriteBack(Variant& A) { HostInterfaceToVariant(Value, DescFor<I>(), A); }
};
/// A PAnsiChar input: a zero-terminated copy of the script's string, which the callee may read.
template <>
struct TArg<AnsiChar*> {
  AnsiString Value;
  explicit TArg(Variant& A) : Value(DerefVariant(A).AsString()) {}
  AnsiChar* Get() { return Value.data(); }
  void WriteBack(Variant&) {}
};

/// How an operation's result crosses: as its C++ type says, as a date (TDateTime is a Double to
/// C++), or as an interface declared only forward (whose methods are not known here).
enum class TResultAs : Byte { Value, Date, Interface };

/// A text input: the script's value as an 8-bit string.
template <>
struct TArg<std::string_view> {
  AnsiString Value;
  explicit TArg(Variant& A) : Value(DerefVariant(A).AsString()) {}
  std::string_view Get() { return Value; }
  void WriteBack(Variant&) {}
};
template <>
struct TArg<const AnsiChar*> {
  AnsiString Value;
  explicit TArg(Variant& A) : Value(DerefVariant(A).AsString()) {}
  const AnsiChar* Get() { return Value.c_str(); }
  void WriteBack(Variant&) {}
};
/// An interface that comes back from the host.
template <class I>
struct TArg<ComPtr<I>&> {
  ComPtr<I> Value;
  explicit TArg(Variant& A) {
    Value = ComPtr<I>::Take(reinterpret_cast<I*>(QueryScriptInterface(DerefVariant(A), I::IID)));
  }
  ComPtr<I>& Get() { return Value; }
  void WriteBack(Variant& A) { HostInterfaceToVariant(Value.Get(), DescFor<I>(), A); }
};

/// The engine's type entry of a parameter or result as the declarations type it.
template <class T>
TTypeEntry EntryOf() {
  using U = Bare<T>;
  if constexpr (std::is_same_v<U, std::string_view> || std::is_same_v<U, const AnsiChar*>) return TE<AnsiString>();
  else if constexpr (std::is_enum_v<U>) return TE<Integer>();
  else if constexpr (std::is_same_v<U, AnsiChar> || std::is_same_v<U, WideChar>) return TE<AnsiString>();
  else if constexpr (IsSet<U>::value) return TE<Variant>();
  else if constexpr (IsComPtr<U>::value || (std::is_pointer_v<U> && IsInterface<std::remove_pointer_t<U>>))
    return TypeInfoIInterface();
  else return invoke::TypeEntryOf<T>();
}

template <class R, TResultAs As>
void Store(Variant& Result, const R& Value) {
  if constexpr (As == TResultAs::Date) Result = VarFromDateTime(Value);
  else if constexpr (As == TResultAs::Interface)
    HostInterfaceToVariant(reinterpret_cast<IInterface*>(Value.Get()), nullptr, Result);
  else Out(Result, Value);
}

template <class Call, class... A, size_t... I>
void Convert(Call&& F, std::type_identity<void(A...)>, std::index_sequence<I...>,
             [[maybe_unused]] std::span<Variant> Args) {
  std::tuple<TArg<A>...> Params{TArg<A>(Args[I])...};  // braced: converted in order
  F(std::get<I>(Params).Get()...);
  (std::get<I>(Params).WriteBack(Args[I]), ...);
}

/// The trailing result place of a safecall operation; an interface result is taken over.
template <class P, TResultAs As>
struct TResult {
  using R = std::remove_pointer_t<P>;
  R Value{};
  P Place() { return &Value; }
  void Give(Variant& Out) { Store<R, As>(Out, Value); }
};
/// An interface result: the reference the callee hands over is released once the script's value
/// holds its own.
template <class I, TResultAs As>
requires(As != TResultAs::Interface && IsInterface<I>) struct TResult<I**, As> {
  I* Value = nullptr;
  I** Place() { return &Value; }
  void Give(Variant& Out) { Store<I*, As>(Out, Value); }
  TResult() = default;
  TResult(const TResult&) = delete;
  TResult& operator=(const TResult&) = delete;
  ~TResult() {
    if (Value) Value->Release();
  }
};
template <class P>
struct TResult<P, TResultAs::Interface> {
  IInterface* Value = nullptr;
  P Place() { return reinterpret_cast<P>(&Value); }
  void Give(Variant& Out) { HostInterfaceToVariant(Value, nullptr, Out); }
  TResult() = default;
  TResult(const TResult&) = delete;
  TResult& operator=(const TResult&) = delete;
  ~TResult() {
    if (Value) Value->Release();
  }
};

/// A safecall operation: Function when its last parameter is the result's place.
template <auto F, bool Function, TResultAs As>
struct TSafe;
template <class C, class... P, HRESULT (C::*F)(P...), bool Function, TResultAs As>
struct TSafe<F, Function, As> {
  using Params = std::tuple<P...>;
  template <size_t... I>
  static HRESULT Call(C* Self, std::span<Variant> Args, Variant& Out, std::index_sequence<I...> Indices) {
    HRESULT Status = S_OK;
    if constexpr (Function) {
      TResult<std::tuple_element_t<sizeof...(P) - 1, Params>, As> R;
      Convert([&](auto&&... A) { Status = (Self->*F)(std::forward<decltype(A)>(A)..., R.Place()); },
              std::type_identity<void(std::tuple_element_t<I, Params>...)>(), Indices, Args);
      if (Status >= 0) R.Give(Out);
    } else {
      Convert([&](auto&&... A) { Status = (Self->*F)(std::forward<decltype(A)>(A)...); },
              std::type_identity<void(std::tuple_element_t<I, Params>...)>(), Indices, Args);
      Out = Variant();
    }
    return Status;
  }
  static HRESULT Invoke(void* Instance, std::span<Variant> Args, Variant& Out) {
    return Call(static_cast<C*>(Instance), Args, Out, std::make_index_sequence<sizeof...(P) - (Function ? 1 : 0)>());
  }
};

/// A direct operation: its result is its return value.
template <auto F, TResultAs As>
struct TDirect;
template <class C, class R, class... P, R (C::*F)(P...), TResultAs As>
struct TDirect<F, As> {
  static void Invoke(void* Instance, std::span<Variant> Args, Variant& Out) {
    C* Self = static_cast<C*>(Instance);
    if constexpr (std::is_void_v<R>) {
      Convert([&](auto&&... A) { (Self->*F)(std::forward<decltype(A)>(A)...); }, std::type_identity<void(P...)>(),
              std::index_sequence_for<P...>(), Args);
      Out = Variant();
    } else {
      std::optional<Bare<R>> Value;
      Convert([&](auto&&... A) { Value.emplace((Self->*F)(std::forward<decltype(A)>(A)...)); },
              std::type_identity<void(P...)>(), std::index_sequence_for<P...>(), Args);
      Store<Bare<R>, As>(Out, *Value);
    }
  }
};

}  // namespace declared

using declared::TResultAs;

/// The script value of a new object of ours through its interface I.
template <class I>
Variant NewInterfaceObject(I* Intf) {
  Variant V;
  declared::HostInterfaceToVariant(Intf, nullptr, V);
  return V;
}
/// The script's argument as the interface I (nil for nil; "Interface not supported" when the
/// object does not implement it).
template <class I>
ComPtr<I> ScriptInterface(const Variant& V) {
  return ComPtr<I>::Take(reinterpret_cast<I*>(declared::QueryScriptInterface(DerefVariant(V), I::IID)));
}

/// A new record wrapper W holding a copy of Value, as its dispatch; the script's references
/// decide its life.
template <class W, class R>
Variant NewRecordOf(const R& Value) {
  auto* Wrapper = new W;
  Variant V(Wrapper->Dispatch());
  Wrapper->Record = Value;
  return V;
}

namespace declared {
/// The record wrapper V holds; nil for nil, "Interface not supported" for anything else.
IDCRecordWrapper* RecordWrapperOf(const Variant& V);
[[noreturn]] void WrongRecord(const char* RecordName);
}  // namespace declared

/// The record inside a script's wrapper of W's record type (W's class or another unit's wrapper
/// of the same record), so that what the host writes is seen in the script's record; nil for nil.
/// Another record is refused, since the host would read or write a record of another size.
template <class W>
auto* RecordArgument(const Variant& V, const char* RecordName) {
  using R = decltype(std::declval<W&>().Record);
  IDCRecordWrapper* Wrapper = declared::RecordWrapperOf(V);
  if (!Wrapper) return static_cast<R*>(nullptr);
  auto* Typed = dynamic_cast<TRecordWrapperOf<R>*>(Wrapper);
  if (!Typed) declared::WrongRecord(RecordName);
  return &Typed->Record;
}

namespace declared {

template <auto F>
struct TRoutine;
template <class R, class... P, R (*F)(P...)>
struct TRoutine<F> {
  static constexpr size_t Count = sizeof...(P);
  static std::vector<TTypeEntry> Types() {
    std::vector<TTypeEntry> T{EntryOf<P>()...};
    if constexpr (!std::is_void_v<R>) T.push_back(EntryOf<R>());
    return T;
  }
  static void Invoke(void*, std::span<Variant> Args, Variant& Out) {
    if constexpr (std::is_void_v<R>) {
      Convert([](auto&&... A) { F(std::forward<decltype(A)>(A)...); }, std::type_identity<void(P...)>(),
              std::index_sequence_for<P...>(), Args);
      Out = Variant();
    } else {
      std::optional<Bare<R>> Value;
      Convert([&](auto&&... A) { Value.emplace(F(std::forward<decltype(A)>(A)...)); }, std::type_identity<void(P...)>(),
              std::index_sequence_for<P...>(), Args);
      Store<Bare<R>, TResultAs::Value>(Out, *Value);
    }
  }
};

using TFill = void (*)(std::span<Variant> Args, size_t Given);

/// F with its trailing parameters optional: from Required to all arguments, the missing ones
/// filled by Fill; any other count is a script error.
template <auto F, size_t Required, TFill Fill>
void InvokeOptional(void*, std::span<Variant> Args, Variant& Out) {
  constexpr size_t All = TRoutine<F>::Count;
  if (Args.size() < Required || Args.size() > All) WrongArgumentCount(Args.size(), Required, All);
  std::array<Variant, All> Full;
  for (size_t I = 0; I < Args.size(); ++I) Full[I] = Args[I];
  Fill(Full, Args.size());
  TRoutine<F>::Invoke(nullptr, Full, Out);
  for (size_t I = 0; I < Args.size(); ++I) Args[I] = Full[I];
}

}  // namespace declared

/// A routine over a host procedure's wrapper: F, its parameters as the declarations type them;
/// with Fill, the parameters from Required on may be left out.
template <auto F, size_t Required = declared::TRoutine<F>::Count, declared::TFill Fill = nullptr>
TEntry HostRoutine(const char* Name, const char* Heading) {
  using S = declared::TRoutine<F>;
  TEntry E{TKind::Routine, Name, Heading};
  E.Invoker = &S::Invoke;
  E.Types = &S::Types;
  E.CppParams = Byte(S::Count);
  if constexpr (Fill != nullptr) {
    E.Invoker = &declared::InvokeOptional<F, Required, Fill>;
    E.MemberKind = mkiRoutineAdapter;
  }
  return E;
}

/// The invoker of a safecall procedure, and of a safecall function whose result crosses As says.
template <auto F>
constexpr TDeclaredInvoker Safe() {
  return {nullptr, &declared::TSafe<F, false, TResultAs::Value>::Invoke};
}
template <auto F, TResultAs As = TResultAs::Value>
constexpr TDeclaredInvoker SafeFunction() {
  return {nullptr, &declared::TSafe<F, true, As>::Invoke};
}
/// The invoker of a direct operation.
template <auto F, TResultAs As = TResultAs::Value>
constexpr TDeclaredInvoker Direct() {
  return {&declared::TDirect<F, As>::Invoke, nullptr};
}

/// A constructor of class C for scripts that answers the new object as an interface (F returns
/// the script value): the object counts its references, which scripts then hold.
template <class C, auto F>
TEntry HostConstructor(const char* Name, const char* Heading) {
  TEntry E = HostRoutine<F>(Name, Heading);
  E.Kind = TKind::Member;
  E.Owner = &C::StaticClass;
  E.MemberKind = mkiConstructor;
  return E;
}

}  // namespace qw::bind
