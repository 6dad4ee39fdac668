// The host's interfaces for scripts, from their declaration files. For each declaration file a
// binding unit names, the declaration compiler writes a registration table (`<File>.bind.cpp`,
// `idl::Bind_<File>`): the interfaces scripts reach, each with one row per operation, and the
// unit's metadata, whose enumeration values and constants are registered too. Nothing of it is
// written by hand:
//
//   constexpr bind::TShapeRow Rows_IStrings[] = {
//       {0, &bind::SafeFunc<Integer>::Invoke},                         // GetCount
//       {1, &bind::SafeFunc<WideString, Integer>::Invoke},             // GetItem(Index)
//       {3, &bind::SafeProc<IInterface*>::Invoke, Interfaces_3},       // Assign(Source)
//   };
//
// A call reaches the operation by its slot through the invoker of its signature's shape: one
// invoker serves every operation whose C++ parameters and result look alike (interfaces are all
// IInterface, enumerations their storage), so a few hundred shapes serve thousands of operations.
// The row names the operation; the interfaces its parameters and result are declared with come
// with it, since the shape does not know them.
//
// Arguments cross as the declarations type them: numbers, truth values, characters (a string's
// first character or a code), strings, Variants, enumerations (their ordinal), sets (a script's
// set value, or the bytes of a larger set as a string), interfaces (checked against the
// parameter's interface: "Interface not supported" otherwise), wrapped objects, addresses (an
// object, nil, or a number: addresses are 64-bit), records (a record wrapper of the record's type;
// nil skips the call), open arrays of records (one wrapper or an array of them), open arrays of
// integers (the script's array, whose elements a var one writes back), and a PAnsiChar
// input as a zero-terminated copy of the script's string. A var or out parameter's new value goes
// back into the script's variable. Interface results keep their object alive for as long as
// scripts hold them; record results are new wrappers holding a copy.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/Com.h"
#include "base/Idl.h"
#include "base/Set.h"
#include "base/VarArray.h"
#include "bindings/Binding.h"
#include "script-engine/bridge/Invokers.h"

namespace qw::bind {

/// One operation scripts reach by its slot: its index among the interface's own operations
/// (Desc->Ops), the invoker of its shape, the interfaces its parameters and result are declared
/// with (one entry per parameter, then the result; nil where the type is no interface, and no
/// array when none is), and the name scripts call it by when that differs from the declaration's.
struct TShapeRow {
  Word Op;
  TSlotInvoker Invoker;
  const idl::TInterfaceDesc* const* Interfaces = nullptr;
  const char* Name = nullptr;
};

/// An interface of a declaration file with the operations scripts reach.
struct TDeclaredInterface {
  const idl::TInterfaceDesc* Desc;
  std::span<const TShapeRow> Rows;
};

/// A field of a record as a property of its wrappers.
struct TRecordField {
  const char* Name;
  const char* TypeName;
  TScriptInvoker Get;
  TScriptInvoker Set;
};

/// A record that crosses into scripts: its C++ type and its fields (an opaque record has none).
struct TDeclaredRecord {
  const char* Name;
  const std::type_info* Type;
  std::span<const TRecordField> Fields;
};

/// The registration table of one declaration file: its interfaces in the order they register,
/// its metadata (enumerations and constants), the routines over its host procedures and the
/// records that cross as wrappers.
struct TDeclaredUnit {
  const idl::TUnitDesc* Unit;
  std::span<const TDeclaredInterface> Interfaces;
  std::span<const TEntry> Routines;
  /// Constants of the declarations that are the module's own business, not the scripts'.
  std::span<const char* const> HiddenConstants;
  std::span<const TDeclaredRecord> Records = {};
};

/// Registers the routines over the host procedures, in declaration order.
void RegisterDeclaredRoutines(const TDeclaredUnit& Unit);
/// Registers the interfaces in table order, each with its parents and its operations by slot,
/// then the properties of every interface of the table (their accessors may be an ancestor's
/// registered later in the table), then the enumeration values (consecutive from 0, four-byte
/// integers) and the constants in their declared widths.
void RegisterDeclaredInterfaces(const TDeclaredUnit& Unit);
void RegisterDeclaredConstants(const TDeclaredUnit& Unit);
/// The two steps of RegisterDeclaredInterfaces, for a unit that orders its registrations itself.
void RegisterDeclaredMethods(const TDeclaredInterface& Intf);
/// Registers the operation scripts call Method a second time, as SecondName: one method under the
/// two names its callers know.
void RegisterDeclaredMethodAlso(const TDeclaredInterface& Intf, std::string_view Method, const char* SecondName);
void RegisterDeclaredProperties(const TDeclaredInterface& Intf);
/// The interface with its declared ancestors, each registered once.
void RegisterDeclaredInterfaceType(const idl::TInterfaceDesc& Desc);

/// What a table registers.
struct TDeclaredTotals {
  size_t Interfaces = 0, Methods = 0, Properties = 0, Constants = 0, Routines = 0;
};
TDeclaredTotals CountDeclared(const TDeclaredUnit& Unit);
/// The names of an interface's registered operations, in slot order.
std::vector<std::string> DeclaredMethodNames(const TDeclaredInterface& Intf);
/// The name a row registers its operation under.
const char* RowName(const TDeclaredInterface& Intf, const TShapeRow& Row);

/// The constant's value as scripts see it: integers in their declared width, enumeration values
/// as four-byte integers, strings as 8-bit strings, sets of up to four bytes as an integer and
/// larger ones as a string of their bytes, highest byte first.
Variant DeclaredConstantValue(const idl::TConstDesc& Const);

/// Makes W the wrapper class that record results of W's record type come back in (the first
/// class made so for a record type stays).
void UseRecordWrapper(const std::type_info& Record, TClass Class, TDCRecordWrapper* (*Make)());
template <class W>
void UseRecordWrapper() {
  UseRecordWrapper(typeid(typename W::TRecord), W::StaticClass(), +[]() -> TDCRecordWrapper* { return new W; });
}
/// Registers Name as the record type scripts make a zeroed W of, with the fields as properties
/// of W's class, and makes W the class record results come back in.
template <class W>
void RegisterRecordWrapper(const char* Name, std::span<const TRecordField> Fields);
/// Registers Fields as properties of Class.
void RegisterRecordFields(TClass Class, std::span<const TRecordField> Fields);

namespace shape {

/// An enumeration as its storage: the shapes of operations that differ only in which
/// enumeration they take or answer are one shape. Laid out and passed as U is.
template <class U>
struct EnumOf {
  U Value;
};
/// A date, which C++ sees as a Double.
struct DateOf {
  Double Value;
};
/// An untyped out parameter that receives an interface.
struct UntypedOut {
  void* Place;
};
/// A text pointer an operation answers: the text stays the answering object's (valid until its
/// next call or its release); the script gets a copy of it as a string at once, and nil as ''.
struct TextOf {
  const AnsiChar* Value;
};
static_assert(sizeof(EnumOf<Byte>) == 1 && sizeof(DateOf) == sizeof(Double) && sizeof(UntypedOut) == sizeof(void*) &&
              sizeof(TextOf) == sizeof(AnsiChar*));

}  // namespace shape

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

template <class T>
struct IsEnumOf : std::false_type {};
template <class U>
struct IsEnumOf<shape::EnumOf<U>> : std::true_type {};

template <class T>
struct IsSpan : std::false_type {};
template <class E>
struct IsSpan<std::span<E>> : std::true_type {};

// An object that answers interfaces (a string list, a component) is still passed as an object.
template <class T>
constexpr bool IsInterface = std::is_base_of_v<IInterface, T> && !std::is_base_of_v<TObject, T>;
/// A record that crosses as a wrapper: a class type that is none of the other kinds (a const one
/// is what a const reference names, never a record of its own).
template <class T>
constexpr bool IsRecord = std::is_class_v<T> && !std::is_const_v<T> && !IsInterface<T> && !IsSet<T>::value && !IsComPtr<T>::value &&
                          !IsEnumOf<T>::value && !std::is_same_v<T, shape::DateOf> && !std::is_same_v<T, shape::TextOf> &&
                          !std::is_same_v<T, shape::UntypedOut> && !IsSpan<T>::value &&
                          !std::is_same_v<T, AnsiString> && !std::is_same_v<T, WideString> &&
                          !std::is_same_v<T, Variant> && !std::is_same_v<T, Currency> &&
                          !std::is_same_v<T, std::string_view>;

[[noreturn]] void InterfaceNotSupported();
/// An adapter called with a count of arguments it does not take.
[[noreturn]] void WrongArgumentCount(size_t Given, size_t Least, size_t Most);
/// The script's interface as the interface IID; nil for nil, else "Interface not supported"
/// when the object does not implement it.
IInterface* QueryScriptInterface(const Variant& V, const GUID& IID);
/// V := the host's interface for scripts: nil as Null; an object of ours through its own wrapper;
/// any other implementation through a holder whose methods are those of the most derived
/// registered interface it answers below Desc (nil: the interface's methods are not known) and
/// whose wrapper keeps a reference for as long as scripts hold it.
void HostInterfaceToVariant(IInterface* Intf, const idl::TInterfaceDesc* Desc, Variant& V);
void SetBytesToVariant(const std::string& Bytes, Variant& V);
std::string VariantToSetBytes(const Variant& V, size_t Size);
AnsiChar ScriptAnsiChar(const Variant& V);
WideChar ScriptWideChar(const Variant& V);
/// An address a script passes: an object's, nil (also 0), or a number, taken as the 64-bit
/// address it is. The callee must not trust a number it did not hand out.
void* ScriptAddress(const Variant& V);
/// The record wrapper V holds; nil for nil, "Interface not supported" for anything else.
IDCRecordWrapper* RecordWrapperOf(const Variant& V);
[[noreturn]] void WrongRecord(const char* RecordName);
/// The record inside V's wrapper when it holds a record of Type; throws otherwise.
[[noreturn]] void WrongRecord(const std::type_info& Type);
/// A new wrapper of the class the record type crosses in (UseRecordWrapper); throws when it
/// has none.
TDCRecordWrapper* NewRecordWrapper(const std::type_info& Type);

/// The interface that parameter I (the result: I = the parameter count) is declared with.
inline const idl::TInterfaceDesc* Declared(const TIntfMethodInfo& M, size_t I) {
  auto* Row = static_cast<const TShapeRow*>(M.SlotData);
  return Row && Row->Interfaces ? Row->Interfaces[I] : nullptr;
}
inline const GUID& DeclaredIID(const idl::TInterfaceDesc* D) { return D ? D->IID : IInterface::IID; }

/// The record of R inside a script's wrapper (nil for nil); a wrapper of another record is
/// refused, so nothing reads or writes past the record the wrapper holds.
template <class R>
R* ScriptRecord(const Variant& V) {
  IDCRecordWrapper* Wrapper = RecordWrapperOf(V);
  if (!Wrapper) return nullptr;
  auto* Typed = dynamic_cast<TRecordWrapperOf<R>*>(Wrapper);
  if (!Typed) WrongRecord(typeid(R));
  return &Typed->Record;
}
/// A new wrapper holding a copy of Value.
template <class R>
void RecordToVariant(const R& Value, Variant& V) {
  auto* W = static_cast<TRecordWrapperOf<R>*>(NewRecordWrapper(typeid(R)));
  V = Variant(W->Dispatch());
  W->Record = Value;
}

/// The declaration table of a declared interface.
template <class I>
const idl::TInterfaceDesc* DescFor() {
  if constexpr (std::is_same_v<I, IInterface>) return &idl::Desc_IInterface;
  else if constexpr (std::is_same_v<I, IDispatch>) return &idl::Desc_IDispatch;
  else return &idl::DescOf<I>();
}

/// The table of a typed interface value; nil for a bare IInterface, whose methods the shape's
/// row names instead.
template <class I>
const idl::TInterfaceDesc* TypedDesc() {
  if constexpr (std::is_same_v<I, IInterface>) return nullptr;
  else return DescFor<I>();
}

/// A script value as the declared C++ type.
template <class T>
T In(const Variant& V) {
  // An ordinal past what the enumeration's storage holds is a range check error, never wrapped
  // into another of its values.
  if constexpr (std::is_enum_v<T>) return T(invoke::NarrowOrdinal<std::underlying_type_t<T>>(V.AsInt64(), V.Type()));
  else if constexpr (IsEnumOf<T>::value) return T{invoke::NarrowOrdinal<decltype(T::Value)>(V.AsInt64(), V.Type())};
  else if constexpr (std::is_same_v<T, shape::DateOf>) return T{V.AsDouble()};
  else if constexpr (std::is_same_v<T, AnsiChar>) return ScriptAnsiChar(V);
  else if constexpr (std::is_same_v<T, WideChar>) return ScriptWideChar(V);
  else if constexpr (std::is_same_v<T, void*>) return ScriptAddress(V);
  else if constexpr (IsSet<T>::value) return T::FromBytes(VariantToSetBytes(V, T::ByteSize));
  else return invoke::FromScript<T>(V);
}

/// Result := the declared C++ value as a script value.
template <class T>
void Out(Variant& Result, const T& Value, const idl::TInterfaceDesc* Declared = nullptr) {
  if constexpr (std::is_enum_v<T>) Result = Variant(Integer(Value));
  else if constexpr (IsEnumOf<T>::value) Result = Variant(Integer(Value.Value));
  else if constexpr (std::is_same_v<T, shape::DateOf>) Result = VarFromDateTime(Value.Value);
  else if constexpr (std::is_same_v<T, shape::TextOf>) Result = Variant(AnsiString(Value.Value ? Value.Value : ""));
  else if constexpr (std::is_same_v<T, AnsiChar>) Result = Variant(AnsiString(1, Value));
  else if constexpr (std::is_same_v<T, WideChar>) Result = Variant(WideString(1, Value));
  else if constexpr (IsSet<T>::value) SetBytesToVariant(Value.ToBytes(), Result);
  else if constexpr (std::is_pointer_v<T> && IsInterface<std::remove_pointer_t<T>>)
    HostInterfaceToVariant(Value, Declared ? Declared : TypedDesc<std::remove_pointer_t<T>>(), Result);
  else if constexpr (IsComPtr<T>::value)
    HostInterfaceToVariant(Value.Get(), Declared ? Declared : TypedDesc<std::remove_cvref_t<decltype(*Value.Get())>>(),
                           Result);
  else if constexpr (IsRecord<T>) RecordToVariant(Value, Result);
  else invoke::ToScript(Result, Value);
}

/// One argument for the duration of a call. Missing() tells a nil record, which skips the call.
template <class T>
struct TArg {
  using V = Bare<T>;
  V Value;
  TArg(Variant& A, const idl::TInterfaceDesc*) : Value(In<V>(DerefVariant(A))) {}
  bool Missing() const { return false; }
  T Get() { return Value; }
  void WriteBack(Variant& A) {
    if constexpr (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>) Out(A, Value);
  }
};
/// An interface input: the script's object as the declared interface.
template <>
struct TArg<IInterface*> {
  ComPtr<IInterface> Value;
  TArg(Variant& A, const idl::TInterfaceDesc* D) {
    Value = ComPtr<IInterface>::Take(QueryScriptInterface(DerefVariant(A), DeclaredIID(D)));
  }
  bool Missing() const { return false; }
  IInterface* Get() { return Value.Get(); }
  void WriteBack(Variant&) {}
};
/// An interface var or out parameter: the callee releases the old reference when it replaces it.
template <>
struct TArg<IInterface**> {
  IInterface* Value = nullptr;
  const idl::TInterfaceDesc* Declared;
  TArg(Variant& A, const idl::TInterfaceDesc* D) : Declared(D) {
    Value = QueryScriptInterface(DerefVariant(A), DeclaredIID(D));
  }
  TArg(const TArg&) = delete;
  TArg& operator=(const TArg&) = delete;
  ~TArg() {
    if (Value) Value->Release();
  }
  bool Missing() const { return false; }
  IInterface** Get() { return &Value; }
  void WriteBack(Variant& A) { HostInterfaceToVariant(Value, Declared, A); }
};
/// An untyped out parameter: the callee writes an interface into a place of the call's own, never
/// into the script's value, and the script receives it.
template <>
struct TArg<shape::UntypedOut> {
  IInterface* Value = nullptr;
  TArg(Variant&, const idl::TInterfaceDesc*) {}
  TArg(const TArg&) = delete;
  TArg& operator=(const TArg&) = delete;
  ~TArg() {
    if (Value) Value->Release();
  }
  bool Missing() const { return false; }
  shape::UntypedOut Get() { return {&Value}; }
  void WriteBack(Variant& A) { HostInterfaceToVariant(Value, nullptr, A); }
};
/// A PAnsiChar the callee may write into: a zero-terminated copy of the script's string in a
/// buffer of at least the host's text-buffer size, since a callee that fills a buffer takes that
/// size for granted; what the callee leaves there goes back to a script variable passed by
/// reference.
template <>
struct TArg<AnsiChar*> {
  static constexpr size_t cBufferSize = 131073;
  AnsiString Value;
  TArg(Variant& A, const idl::TInterfaceDesc*) : Value(DerefVariant(A).AsString()) {
    const size_t Length = Value.size();
    Value.resize(std::max(Length + 1, cBufferSize), '\0');
    Value.resize(Value.size() - 1);  // the string's own terminator stays past the end
  }
  bool Missing() const { return false; }
  AnsiChar* Get() { return Value.data(); }
  void WriteBack(Variant& A) {
    const AnsiString Written(Value.c_str());
    if (Written != DerefVariant(A).AsString()) DerefVariant(A) = Variant(Written);
  }
};
template <>
struct TArg<const AnsiChar*> {
  AnsiString Value;
  TArg(Variant& A, const idl::TInterfaceDesc*) : Value(DerefVariant(A).AsString()) {}
  bool Missing() const { return false; }
  const AnsiChar* Get() { return Value.c_str(); }
  void WriteBack(Variant&) {}
};
/// A record, by value or by reference: the record inside the script's wrapper, so that what the
/// callee writes shows in it.
template <class R>
requires IsRecord<R>
struct TArg<const R&> {
  R* Value;
  TArg(Variant& A, const idl::TInterfaceDesc*) : Value(ScriptRecord<R>(A)) {}
  bool Missing() const { return !Value; }
  const R& Get() { return *Value; }
  void WriteBack(Variant&) {}
};
template <class R>
requires IsRecord<R>
struct TArg<R&> {
  R* Value;
  TArg(Variant& A, const idl::TInterfaceDesc*) : Value(ScriptRecord<R>(A)) {}
  bool Missing() const { return !Value; }
  R& Get() { return *Value; }
  void WriteBack(Variant&) {}
};
/// An open array of records: one wrapper, or an array of wrappers.
template <class R>
requires IsRecord<R>
struct TArg<std::span<const R>> {
  std::vector<R> Value;
  bool Nil = false;
  TArg(Variant& A, const idl::TInterfaceDesc*) {
    const Variant& V = DerefVariant(A);
    if (VarIsArray(V)) {
      for (Integer I = VarArrayLowBound(V, 1), H = VarArrayHighBound(V, 1); I <= H; ++I) {
        const R* Element = ScriptRecord<R>(VarArrayGet(V, {I}));
        if (!Element) WrongRecord(typeid(R));
        Value.push_back(*Element);
      }
    } else if (const R* One = ScriptRecord<R>(V)) {
      Value.push_back(*One);
    } else {
      Nil = true;
    }
  }
  bool Missing() const { return Nil; }
  std::span<const R> Get() { return Value; }
  void WriteBack(Variant&) {}
};

/// An open array of numbers: the script's array (or one number), element by element; what the
/// callee writes into a var array goes back into the script's array, whose bounds stay as they are.
template <class E>
requires std::is_arithmetic_v<std::remove_const_t<E>>
struct TArg<std::span<E>> {
  using V = std::remove_const_t<E>;
  std::vector<V> Value;
  TArg(Variant& A, const idl::TInterfaceDesc*) {
    const Variant& Given = DerefVariant(A);
    if (!VarIsArray(Given)) {
      if (!VarIsNull(Given) && !VarIsEmpty(Given)) Value.push_back(In<V>(Given));
      return;
    }
    for (Integer I = VarArrayLowBound(Given, 1), H = VarArrayHighBound(Given, 1); I <= H; ++I)
      Value.push_back(In<V>(VarArrayGet(Given, {I})));
  }
  bool Missing() const { return false; }
  std::span<E> Get() { return Value; }
  void WriteBack(Variant& A) {
    if constexpr (!std::is_const_v<E>) {
      Variant& Target = DerefVariant(A);
      if (!VarIsArray(Target)) return;
      const Integer Low = VarArrayLowBound(Target, 1);
      for (size_t I = 0; I < Value.size(); ++I) {
        Variant Element;
        Out(Element, Value[I]);
        VarArrayPut(Target, Element, {Low + Integer(I)});
      }
    }
  }
};

/// The trailing result place of a safecall operation.
template <class R>
struct TResult {
  R Value{};
  R* Place() { return &Value; }
  void Give(Variant& Out, const idl::TInterfaceDesc* D) { declared::Out(Out, Value, D); }
};
/// An interface result: the reference the callee hands over is released once the script's value
/// holds its own.
template <>
struct TResult<IInterface*> {
  IInterface* Value = nullptr;
  TResult() = default;
  TResult(const TResult&) = delete;
  TResult& operator=(const TResult&) = delete;
  ~TResult() {
    if (Value) Value->Release();
  }
  IInterface** Place() { return &Value; }
  void Give(Variant& Out, const idl::TInterfaceDesc* D) { HostInterfaceToVariant(Value, D, Out); }
};

/// The converted arguments of one call, each made in its place from its argument, in order.
template <size_t I, class T>
struct TArgSlot {
  TArg<T> Arg;
};
template <class Indices, class... P>
struct TArgs;
template <size_t... I, class... P>
struct TArgs<std::index_sequence<I...>, P...> : TArgSlot<I, P>... {
  TArgs([[maybe_unused]] std::span<Variant> A, [[maybe_unused]] const TIntfMethodInfo& M)
      : TArgSlot<I, P>{TArg<P>(A[I], Declared(M, I))}... {}
  template <size_t K, class T>
  TArg<T>& At() {
    return static_cast<TArgSlot<K, T>&>(*this).Arg;
  }
  bool Missing() { return (At<I, P>().Missing() || ...); }
  void WriteBack([[maybe_unused]] std::span<Variant> A) { (At<I, P>().WriteBack(A[I]), ...); }
};

/// Calls the virtual function at Slot of the interface Intf points to, as a function of the
/// signature R(A...). The member pointer is made from the slot as the Itanium C++ ABI lays it
/// out (the table offset plus one, no adjustment), so the compiler's own virtual call reaches
/// the function; the declaration compiler checks every function's slot (idl::CheckSlots_*).
template <class R, class... A>
R CallSlot(void* Intf, Integer Slot, A... Args) {
  using TMember = R (IInterface::*)(A...);
  static_assert(sizeof(TMember) == 2 * sizeof(std::uintptr_t), "an Itanium member function pointer");
  const std::uintptr_t Raw[2] = {1 + std::uintptr_t(Slot) * sizeof(void*), 0};
  TMember Member;
  std::memcpy(&Member, Raw, sizeof Member);
  return (static_cast<IInterface*>(Intf)->*Member)(std::forward<A>(Args)...);
}

}  // namespace declared

/// The shape of a safecall function `HRESULT (P..., R* Result)`.
template <class R, class... P>
struct SafeFunc {
  template <size_t... I>
  static HRESULT Call(void* Intf, const TIntfMethodInfo& M, std::span<Variant> Args, Variant& Out,
                      std::index_sequence<I...> Indices) {
    declared::TArgs<decltype(Indices), P...> A(Args, M);
    declared::TResult<R> Result;
    if (A.Missing()) {
      Result.Give(Out, nullptr);  // a nil record: the callee is not called
      return S_OK;
    }
    HRESULT Status =
        declared::CallSlot<HRESULT, P..., decltype(Result.Place())>(Intf, M.Slot, A.template At<I, P>().Get()..., Result.Place());
    if (Status >= 0) {
      Result.Give(Out, declared::Declared(M, sizeof...(P)));
      A.WriteBack(Args);
    }
    return Status;
  }
  static HRESULT Invoke(void* Intf, const TIntfMethodInfo& M, std::span<Variant> Args, Variant& Out) {
    return Call(Intf, M, Args, Out, std::index_sequence_for<P...>());
  }
};

/// The shape of a safecall procedure `HRESULT (P...)`.
template <class... P>
struct SafeProc {
  template <size_t... I>
  static HRESULT Call(void* Intf, const TIntfMethodInfo& M, std::span<Variant> Args, Variant& Out,
                      std::index_sequence<I...> Indices) {
    declared::TArgs<decltype(Indices), P...> A(Args, M);
    Out = Variant();
    if (A.Missing()) return S_OK;
    HRESULT Status = declared::CallSlot<HRESULT, P...>(Intf, M.Slot, A.template At<I, P>().Get()...);
    if (Status >= 0) A.WriteBack(Args);
    return Status;
  }
  static HRESULT Invoke(void* Intf, const TIntfMethodInfo& M, std::span<Variant> Args, Variant& Out) {
    return Call(Intf, M, Args, Out, std::index_sequence_for<P...>());
  }
};

/// The shape of a direct operation `R (P...)`, whose failures are exceptions.
template <class R, class... P>
struct Direct {
  template <size_t... I>
  static HRESULT Call(void* Intf, const TIntfMethodInfo& M, std::span<Variant> Args, Variant& Out,
                      std::index_sequence<I...> Indices) {
    declared::TArgs<decltype(Indices), P...> A(Args, M);
    if constexpr (std::is_void_v<R>) {
      Out = Variant();
      if (A.Missing()) return S_OK;
      declared::CallSlot<void, P...>(Intf, M.Slot, A.template At<I, P>().Get()...);
    } else {
      if (A.Missing()) {
        declared::Out(Out, R{});
        return S_OK;
      }
      R Value = declared::CallSlot<R, P...>(Intf, M.Slot, A.template At<I, P>().Get()...);
      declared::Out(Out, Value, declared::Declared(M, sizeof...(P)));
    }
    A.WriteBack(Args);
    return S_OK;
  }
  static HRESULT Invoke(void* Intf, const TIntfMethodInfo& M, std::span<Variant> Args, Variant& Out) {
    return Call(Intf, M, Args, Out, std::index_sequence_for<P...>());
  }
};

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

/// A field of R at Offset, read and written as T in the wrapper's copy (its bytes, so packed and
/// overlapping fields work alike).
template <class R, size_t Offset, class T>
struct TFieldAt {
  static_assert(Offset + sizeof(T) <= sizeof(R));
  static TRecordWrapperOf<R>* Self(void* Instance) {
    return static_cast<TRecordWrapperOf<R>*>(static_cast<TObject*>(Instance));
  }
  static Byte* At(void* Instance) { return reinterpret_cast<Byte*>(&Self(Instance)->Record) + Offset; }
  static void Get(void* Instance, std::span<Variant>, Variant& Result) {
    T Value;
    std::memcpy(&Value, At(Instance), sizeof Value);
    Out(Result, Value);
  }
  static void Set(void* Instance, std::span<Variant> Args, Variant&) {
    const T Value = In<T>(DerefVariant(Args.back()));
    std::memcpy(At(Instance), &Value, sizeof Value);
  }
};
/// A counted interface field: the wrapper holds a reference and gives it back.
template <class R, class I, ComPtr<I> R::*Member>
struct TInterfaceFieldOf {
  static ComPtr<I>& Field(void* Instance) {
    return static_cast<TRecordWrapperOf<R>*>(static_cast<TObject*>(Instance))->Record.*Member;
  }
  static void Get(void* Instance, std::span<Variant>, Variant& Result) {
    HostInterfaceToVariant(Field(Instance).Get(), DescFor<I>(), Result);
  }
  static void Set(void* Instance, std::span<Variant> Args, Variant&) {
    Field(Instance) = ComPtr<I>::Take(reinterpret_cast<I*>(QueryScriptInterface(DerefVariant(Args.back()), I::IID)));
  }
};

}  // namespace declared

/// A field of R at Offset as a property of type T (TypeName as scripts see it).
template <class R, size_t Offset, class T>
constexpr TRecordField FieldAt(const char* Name, const char* TypeName) {
  return {Name, TypeName, &declared::TFieldAt<R, Offset, T>::Get, &declared::TFieldAt<R, Offset, T>::Set};
}
/// A counted interface field of R.
template <class R, class I, ComPtr<I> R::*Member>
constexpr TRecordField InterfaceField(const char* Name, const char* TypeName) {
  return {Name, TypeName, &declared::TInterfaceFieldOf<R, I, Member>::Get,
          &declared::TInterfaceFieldOf<R, I, Member>::Set};
}

template <class W>
void RegisterRecordWrapper(const char* Name, std::span<const TRecordField> Fields) {
  RegisterRecordType(Name, &detail::CreateRecord<W>);
  RegisterRecordFields(W::StaticClass(), Fields);
  UseRecordWrapper<W>();
}

namespace declared {

/// One argument of a routine over a host procedure, whose wrapper takes typed interfaces, text
/// views and counted interface results.
template <class T>
struct TRoutineArg : TArg<T> {
  explicit TRoutineArg(Variant& A) : TArg<T>(A, nullptr) {}
};
template <class I>
requires IsInterface<I>
struct TRoutineArg<I*> {
  ComPtr<IInterface> Value;
  explicit TRoutineArg(Variant& A) { Value = ComPtr<IInterface>::Take(QueryScriptInterface(DerefVariant(A), I::IID)); }
  I* Get() { return reinterpret_cast<I*>(Value.Get()); }
  void WriteBack(Variant&) {}
};
template <class I>
requires IsInterface<I>
struct TRoutineArg<ComPtr<I>&> {
  ComPtr<I> Value;
  explicit TRoutineArg(Variant& A) {
    Value = ComPtr<I>::Take(reinterpret_cast<I*>(QueryScriptInterface(DerefVariant(A), I::IID)));
  }
  ComPtr<I>& Get() { return Value; }
  void WriteBack(Variant& A) { HostInterfaceToVariant(Value.Get(), DescFor<I>(), A); }
};
template <>
struct TRoutineArg<std::string_view> {
  AnsiString Value;
  explicit TRoutineArg(Variant& A) : Value(DerefVariant(A).AsString()) {}
  std::string_view Get() { return Value; }
  void WriteBack(Variant&) {}
};

template <auto F>
struct TRoutine;
template <class R, class... P, R (*F)(P...)>
struct TRoutine<F> {
  static constexpr size_t Count = sizeof...(P);
  template <class U>
  static TTypeEntry EntryOf() {
    using B = Bare<U>;
    if constexpr (std::is_same_v<B, std::string_view> || std::is_same_v<B, const AnsiChar*>) return TE<AnsiString>();
    else if constexpr (std::is_enum_v<B>) return TE<Integer>();
    else if constexpr (std::is_same_v<B, AnsiChar> || std::is_same_v<B, WideChar>) return TE<AnsiString>();
    else if constexpr (IsSet<B>::value) return TE<Variant>();
    else if constexpr (IsComPtr<B>::value || (std::is_pointer_v<B> && IsInterface<std::remove_pointer_t<B>>))
      return TypeInfoIInterface();
    else return invoke::TypeEntryOf<U>();
  }
  static std::vector<TTypeEntry> Types() {
    std::vector<TTypeEntry> T{EntryOf<P>()...};
    if constexpr (!std::is_void_v<R>) T.push_back(EntryOf<R>());
    return T;
  }
  template <size_t... I>
  static void Call(std::span<Variant> Args, Variant& Result, std::index_sequence<I...> Indices) {
    invoke::TParams<TRoutineArg, decltype(Indices), P...> A(Args);
    if constexpr (std::is_void_v<R>) {
      F(A.template At<I, P>().Get()...);
      Result = Variant();
    } else {
      std::optional<Bare<R>> Value;
      Value.emplace(F(A.template At<I, P>().Get()...));
      Out(Result, *Value);
    }
    (A.template At<I, P>().WriteBack(Args[I]), ...);
  }
  static void Invoke(void*, std::span<Variant> Args, Variant& Result) {
    Call(Args, Result, std::index_sequence_for<P...>());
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
constexpr TEntry HostRoutine(const char* Name, const char* Heading) {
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

/// A constructor of class C for scripts that answers the new object as an interface (F returns
/// the script value): the object counts its references, which scripts then hold.
template <class C, auto F>
constexpr TEntry HostConstructor(const char* Name, const char* Heading) {
  TEntry E = HostRoutine<F>(Name, Heading);
  E.Kind = TKind::Member;
  E.Owner = &C::StaticClass;
  E.MemberKind = mkiConstructor;
  return E;
}

}  // namespace qw::bind
