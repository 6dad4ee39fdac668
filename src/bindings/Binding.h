// The shape every binding unit shares. A unit makes one unit of the class library visible to
// scripts and code insight; it is a table with one line per registered name, and RegisterUnit runs
// the table at the unit's start-up in a fixed order of kinds: interfaces, record types, global
// routines, class members, events, classes, constants, fields, properties, variables, and last
// the event types scripts answer without the registries listing them (handler types).
//
//   const bind::TEntry cEntries[] = {
//       bind::Routine<+[](Integer V) { return IntToStr(V); }>("IntToStr", "function(Value: Integer): string"),
//       bind::Method<TStrings, &TStrings::Add>("Add", "function(const S: string): Integer"),
//       bind::Constructor<TStringList>(),
//       bind::Class<TStringList>(),
//       bind::Constant("fmOpenRead", 0),
//       bind::Property<TStrings, &TStrings::Count>("Count", "Integer"),
//       bind::Variable<&GetDecimalSeparator, &SetDecimalSeparator>("DecimalSeparator"),
//   };
//
// The invokers come from the C++ signatures (script-engine/bridge/Invokers.h): a line names a
// function and the Pascal heading scripts see, nothing else. A function whose first parameter is
// a pointer to the owner class serves as a method of that class (the instance comes first), so an
// adapter is a lambda in the line. Overloads and parameters the invokers do not convert
// (std::string_view, enumerations) are bridged the same way.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/Set.h"
#include "base/Variant.h"
#include "script-engine/bridge/Invokers.h"

namespace qw::bind {

/// The kinds of registration, in the order a unit runs them.
enum class TKind : Byte {
  Interface,
  RecordType,
  Routine,
  Member,
  Event,
  Class,
  Constant,
  Field,
  Property,
  Variable,
  Handler
};
inline constexpr size_t cKindCount = 11;

/// How many lines of each kind a unit has.
using TTotals = std::array<size_t, cKindCount>;

/// A constant as a table spells it: the Variant type and the value in one of three forms.
struct TConstValue {
  TVarType Type = varEmpty;
  Int64 Int = 0;
  double Real = 0;
  const char* Text = nullptr;
};

/// One line of a unit's table.
struct TEntry {
  TKind Kind;
  const char* Name = nullptr;
  const char* Text = nullptr;        // the Pascal heading; a property's type name
  TClass (*Owner)() = nullptr;       // the class of a member or property; the class of a class line
  TScriptInvoker Invoker = nullptr;  // routine, method, getter, record creator
  TScriptInvoker Setter = nullptr;   // property and variable setter (nil: read-only)
  // The line's invoker when it reads references to Variants through them and writes nothing
  // back; a line that puts another invoker in place of it no longer matches.
  TScriptInvoker InPlace = nullptr;
  // The object parameters that take nil (comma-separated names), besides those the engine's rule
  // lets take it (NilIsSound): TakesNil.
  const char* TakesNil = nullptr;
  std::vector<TTypeEntry> (*Types)() = nullptr;
  Byte CppParams = 0;
  Byte MemberKind = mkiRoutine;
  Byte IndexCount = 0;
  bool IsDefault = false;
  TConstValue Value{};
  void (*Register)() = nullptr;  // an event or handler type's registration (bindings/EventBinding.h)
  // Interfaces: the interface of an interface line, method (Slot >= 0) or property, and an
  // interface line's parent (GUID_NULL: none); a property's accessor methods.
  GUID IID{};
  GUID Parent{};
  Integer Slot = -1;
  const char* GetterName = nullptr;
  const char* SetterName = nullptr;
};

/// A unit: its name and its table.
struct TUnit {
  const char* Name;
  std::span<const TEntry> Entries;
};

/// Runs the unit's table in the order of kinds; the classes are registered sorted by name,
/// letter case ignored. The engine keeps every registration; a name already registered keeps its
/// first registration.
void RegisterUnit(const TUnit& Unit);
/// The lines of each kind.
TTotals CountEntries(const TUnit& Unit);
/// A set argument as its bits: a script's set value, or an array of its elements ([rfReplaceAll]).
Cardinal SetBits(const Variant& Value);
/// Frees an object the script made; an object that native code holds (a list's item, a host
/// object, a component with an owner) is not the script's to free (EScriptError).
void FreeScriptObject(TObject* Obj);
/// Hands an object the script owns to a native owner (a component's owner, a list that owns its
/// objects): the script's references no longer free it, and the script cannot free it while the
/// owner holds it. Nothing for an object the script does not own.
void HandOver(TObject* Obj);
/// HandOver for an object a registered constructor makes for a native owner, before the script's
/// references take it (they would otherwise free it under its owner).
void HandOverConstructed(TObject* Obj);
/// Gives the script back an object a native owner let go of (extracted, removed from its
/// owner): the script's references decide its life again. Obj must be one the script holds.
void TakeBack(TObject* Obj);
/// Whether Obj was handed over and its native owner still holds it.
bool IsHandedOver(const TObject* Obj);
/// While Held, lends an object the script owns to a native holder that frees it with itself but
/// lets the script free it first (a parent its controls): the script's references going no longer
/// free it, and its Free still does. Once not Held, the script has it back. Nothing for an object
/// the script does not own or has handed over (HandOver, which also ends a loan).
void LendWhile(TObject* Obj, bool Held);
/// Format with a script's array of values as its arguments, in the scripts' format settings.
AnsiString FormatScript(std::string_view Fmt, const Variant& Args);
/// A set-of-characters argument: a script's set value (['a'..'z', ' ']), or an array of characters.
TSysCharSet CharSetOf(const Variant& Value);
/// The Variant of a constant line.
Variant ConstantValue(const TConstValue& Value);

/// Raised by RecordArg for a record argument that holds no record: the call is not made and
/// its result is the result type's empty value (False, 0, '', nil). Outside a call line it
/// reaches the script as the error it says.
QW_EXCEPTION(ENoRecord, EScriptError)

namespace detail {

template <class T>
using Bare = std::remove_cvref_t<T>;

/// One argument of a call: the engine's conversions, and string views, wide string views and
/// enumerations, which the native runtime takes and the engine does not convert.
template <class T>
struct TArg : invoke::TParam<T> {
  using invoke::TParam<T>::TParam;
};
template <>
struct TArg<std::string_view> {
  AnsiString Value;
  explicit TArg(Variant& A) : Value(DerefVariant(A).AsString()) {}
  std::string_view Get() { return Value; }
  void WriteBack(Variant&) {}
};
template <>
struct TArg<std::u16string_view> {
  WideString Value;
  explicit TArg(Variant& A) : Value(DerefVariant(A).AsWideString()) {}
  std::u16string_view Get() { return Value; }
  void WriteBack(Variant&) {}
};
template <class T>
requires std::is_enum_v<T>
struct TArg<T> {
  T Value;
  explicit TArg(Variant& A) : Value(T(DerefVariant(A).AsInteger())) {}
  T Get() { return Value; }
  void WriteBack(Variant&) {}
};
template <class T>
struct IsSet : std::false_type {};
template <class E, size_t N>
struct IsSet<Set<E, N>> : std::true_type {};
/// A set: the bits of a script's set value or of an array of its elements.
template <class T>
requires IsSet<std::remove_cvref_t<T>>::value
struct TArg<T> {
  std::remove_cvref_t<T> Value;
  explicit TArg(Variant& A) : Value(std::remove_cvref_t<T>::FromInteger(SetBits(A))) {}
  T Get() { return Value; }
  void WriteBack(Variant&) {}
};

template <class T>
TTypeEntry EntryOf() {
  using U = Bare<T>;
  if constexpr (std::is_same_v<U, std::string_view>) return TE<AnsiString>();
  else if constexpr (std::is_same_v<U, std::u16string_view>) return TE<WideString>();
  else if constexpr (std::is_enum_v<U>) return TE<Integer>();
  else if constexpr (IsSet<U>::value) return TE<Integer>();
  else return invoke::TypeEntryOf<T>();
}
template <class R, class... A>
std::vector<TTypeEntry> EntriesOf() {
  std::vector<TTypeEntry> Types{EntryOf<A>()...};
  if constexpr (!std::is_void_v<R>) Types.push_back(EntryOf<R>());
  return Types;
}

/// A result as scripts receive it: an enumeration of the class library (a byte wide) as a Byte,
/// a set as the value of its bits at its own width (SetToVariant).
template <class R>
void Store(Variant& Result, R&& Value) {
  using T = Bare<R>;
  if constexpr (std::is_enum_v<T>) {
    if constexpr (sizeof(T) == 1) Result = Variant(Byte(Value));
    else Result = Variant(Integer(Value));
  } else if constexpr (IsSet<T>::value) {
    const Cardinal Bits = Cardinal(Value.ToInteger());
    SetToVariant(&Bits, Integer(std::min<size_t>(T::ByteSize, 4)), Result);
  } else {
    invoke::ToScript(Result, std::forward<R>(Value));
  }
}

/// The empty value of a result of type R.
template <class R>
void StoreEmpty(Variant& Result) {
  using T = Bare<R>;
  if constexpr (std::is_void_v<T> || !std::is_default_constructible_v<T>) Result = Variant();
  else if constexpr (invoke::IsObjectPointer<T>) Result = Null();
  else if constexpr (std::is_same_v<T, Variant>) Result = Variant();
  else Store(Result, T{});
}

/// Calls F with the arguments converted from Args (call order) and stores its result.
template <class Call, class R, class... A, size_t... I>
void CallWith(Call& F, std::type_identity<R(A...)>, std::index_sequence<I...>, [[maybe_unused]] std::span<Variant> Args,
              Variant& Result) {
  invoke::TParams<TArg, std::index_sequence<I...>, A...> Params(Args);
  try {
    if constexpr (std::is_void_v<R>) {
      F(Params.template At<I, A>().Get()...);
      Result = Variant();
    } else {
      Store(Result, F(Params.template At<I, A>().Get()...));
    }
  } catch (const ENoRecord&) {
    StoreEmpty<R>(Result);
    return;
  }
  (Params.template At<I, A>().WriteBack(Args[I]), ...);
}

/// The call shapes: a free function, a member function, or F(C* Self, ...) serving as a method.
template <auto F, class Self = void>
struct TCall;
template <class R, class... A, R (*F)(A...)>
struct TCall<F, void> {
  static constexpr size_t Count = sizeof...(A);
  static constexpr bool InPlace = (invoke::LeavesArgument<A> && ...);
  static std::vector<TTypeEntry> Types() { return EntriesOf<R, A...>(); }
  static void Invoke(void*, std::span<Variant> Args, Variant& Out) {
    auto Fn = F;
    CallWith(Fn, std::type_identity<R(A...)>(), std::index_sequence_for<A...>(), Args, Out);
  }
};
template <class C, class R, class... A, R (*F)(C*, A...)>
struct TCall<F, C> {
  static constexpr size_t Count = sizeof...(A);
  static constexpr bool InPlace = (invoke::LeavesArgument<A> && ...);
  static std::vector<TTypeEntry> Types() { return EntriesOf<R, A...>(); }
  static void Invoke(void* Instance, std::span<Variant> Args, Variant& Out) {
    C* Self = invoke::InstanceAs<C>(Instance);
    auto Fn = [Self](auto&&... P) -> R { return F(Self, std::forward<decltype(P)>(P)...); };
    CallWith(Fn, std::type_identity<R(A...)>(), std::index_sequence_for<A...>(), Args, Out);
  }
};
template <class M, class R, class... A, R (M::*F)(A...), class C>
struct TCall<F, C> {
  static constexpr size_t Count = sizeof...(A);
  static constexpr bool InPlace = (invoke::LeavesArgument<A> && ...);
  static std::vector<TTypeEntry> Types() { return EntriesOf<R, A...>(); }
  static void Invoke(void* Instance, std::span<Variant> Args, Variant& Out) {
    M* Self = invoke::InstanceAs<M>(Instance);
    auto Fn = [Self](auto&&... P) -> R { return (Self->*F)(std::forward<decltype(P)>(P)...); };
    CallWith(Fn, std::type_identity<R(A...)>(), std::index_sequence_for<A...>(), Args, Out);
  }
};
template <class M, class R, class... A, R (M::*F)(A...) const, class C>
struct TCall<F, C> {
  static constexpr size_t Count = sizeof...(A);
  static constexpr bool InPlace = (invoke::LeavesArgument<A> && ...);
  static std::vector<TTypeEntry> Types() { return EntriesOf<R, A...>(); }
  static void Invoke(void* Instance, std::span<Variant> Args, Variant& Out) {
    const M* Self = invoke::InstanceAs<M>(Instance);
    auto Fn = [Self](auto&&... P) -> R { return (Self->*F)(std::forward<decltype(P)>(P)...); };
    CallWith(Fn, std::type_identity<R(A...)>(), std::index_sequence_for<A...>(), Args, Out);
  }
};

/// F, its result answered as a date.
template <auto F, class Self = void>
void InvokeDate(void* Instance, std::span<Variant> Args, Variant& Out) {
  TCall<F, Self>::Invoke(Instance, Args, Out);
  Out = VarFromDateTime(Out.AsDouble());
}

/// Calls F with the script's arguments, the missing trailing ones taken from Defaults; a count
/// below the required ones or above all of them does nothing and leaves Result as it was.
template <TScriptInvoker Call, size_t All, auto... Defaults>
void InvokeByCount(void*, std::span<Variant> Args, Variant& Result) {
  constexpr size_t Optional = sizeof...(Defaults);
  if (Args.size() + Optional < All || Args.size() > All) return;
  const Variant Fill[] = {Variant(Defaults)...};
  std::array<Variant, All> Full;
  for (size_t I = 0; I < All; ++I) Full[I] = I < Args.size() ? Args[I] : Fill[I - (All - Optional)];
  Call(nullptr, Full, Result);
}

/// The script's references decide the life of an object a script constructor made (an owner
/// frees a component it owns).
void Adopt(const Variant& Result);

// The engine hands what a constructor answers to the script's references.
template <class C>
void CreateInstance(void* Class, std::span<Variant>, Variant& Result) {
  TObject* Obj = static_cast<const TMetaClass*>(Class)->Create(nullptr);
  ScriptObjectToVariant(Obj, Result);
}
template <TScriptInvoker Make>
void Construct(void* Class, std::span<Variant> Args, Variant& Result) {
  Make(Class, Args, Result);
}

inline std::vector<TTypeEntry> NoTypes() { return {}; }

}  // namespace detail

/// A global routine: a free function (a lambda in the line where the native one needs adapting).
template <auto F>
constexpr TEntry Routine(const char* Name, const char* Heading) {
  using S = detail::TCall<F>;
  TEntry E{TKind::Routine, Name, Heading};
  E.Invoker = &S::Invoke;
  if constexpr (S::InPlace) E.InPlace = E.Invoker;
  E.Types = &S::Types;
  E.CppParams = Byte(S::Count);
  return E;
}
/// A global routine whose result is a date (TDateTime is a Double to C++).
template <auto F>
constexpr TEntry DateRoutine(const char* Name, const char* Heading) {
  TEntry E = Routine<F>(Name, Heading);
  E.Invoker = &detail::InvokeDate<F>;
  if constexpr (detail::TCall<F>::InPlace) E.InPlace = E.Invoker;
  return E;
}

/// A routine with default parameters: an adapter that takes from 1 to all of F's arguments and
/// supplies Defaults (the values of the last parameters) for those left out.
template <auto F, auto... Defaults>
constexpr TEntry RoutineByCount(const char* Name, const char* Heading) {
  TEntry E = Routine<F>(Name, Heading);
  E.Invoker = &detail::InvokeByCount<&detail::TCall<F>::Invoke, detail::TCall<F>::Count, Defaults...>;
  E.MemberKind = mkiRoutineAdapter;
  return E;
}
/// RoutineByCount with a date result.
template <auto F, auto... Defaults>
constexpr TEntry DateRoutineByCount(const char* Name, const char* Heading) {
  TEntry E = Routine<F>(Name, Heading);
  E.Invoker = &detail::InvokeByCount<&detail::InvokeDate<F>, detail::TCall<F>::Count, Defaults...>;
  E.MemberKind = mkiRoutineAdapter;
  return E;
}

/// One overload of an overloaded native routine: `Overload<AnsiString(Integer)>(&IntToStr)`.
template <class Sig>
constexpr Sig* Overload(Sig* F) {
  return F;
}

/// A method of C: a member function, or a function whose first parameter is C*.
template <class C, auto F>
constexpr TEntry Method(const char* Name, const char* Heading) {
  using S = detail::TCall<F, C>;
  TEntry E{TKind::Member, Name, Heading, &C::StaticClass};
  E.Invoker = &S::Invoke;
  if constexpr (S::InPlace) E.InPlace = E.Invoker;
  E.Types = &S::Types;
  E.CppParams = Byte(S::Count);
  E.MemberKind = mkiMethod;
  return E;
}

/// The parameterless constructor `Create` of C; the script's references then decide the new
/// object's life (the engine frees it with the last one, unless an owner frees it).
template <class C>
constexpr TEntry Constructor(const char* Name = "Create") {
  TEntry E{TKind::Member, Name, "constructor", &C::StaticClass};
  E.Invoker = &detail::CreateInstance<C>;
  E.Types = &detail::NoTypes;
  E.MemberKind = mkiConstructor;
  return E;
}

/// A constructor of C with parameters: F(const TMetaClass* Class, ...) makes the object of the
/// class the script named (C or a descendant) and answers it.
template <class C, auto F>
constexpr TEntry Constructor(const char* Name, const char* Heading) {
  using S = detail::TCall<F, const TMetaClass>;
  TEntry E{TKind::Member, Name, Heading, &C::StaticClass};
  E.Invoker = &detail::Construct<&S::Invoke>;
  E.Types = &S::Types;
  E.CppParams = Byte(S::Count);
  E.MemberKind = mkiConstructor;
  return E;
}

/// Line (a routine, method or constructor) whose object parameters Names (comma-separated) take
/// nil, which the code behind them reads as "none": `TakesNil(Method<...>("ManualDock", ...),
/// "NewDockSite, DropControl")`. Every other object parameter needs an object unless the engine's
/// rule says otherwise (an owner, a Sender, a TObject), and nil there is a script error.
constexpr TEntry TakesNil(TEntry Line, const char* Names) {
  Line.TakesNil = Names;
  return Line;
}

/// A class method of C: F(const TMetaClass* Class, ...), called on the class or on an object (its
/// class).
template <class C, auto F>
constexpr TEntry ClassMethod(const char* Name, const char* Heading) {
  TEntry E = Constructor<C, F>(Name, Heading);
  E.Invoker = &detail::TCall<F, const TMetaClass>::Invoke;
  E.MemberKind = mkiClassMethod;
  return E;
}

/// A class: its name as a type and a typecast, and its parents' members.
template <class C>
constexpr TEntry Class() {
  TEntry E{TKind::Class};
  E.Owner = &C::StaticClass;
  return E;
}

/// A property of C read by Get and written by Set (nullptr: read-only). The getter's parameters
/// (after the instance) are the property's indexes; the setter takes them and then the value.
template <class C, auto Get, auto Set = nullptr>
constexpr TEntry Property(const char* Name, const char* TypeName, bool IsDefault = false) {
  TEntry E{TKind::Property, Name, TypeName, &C::StaticClass};
  E.Invoker = &detail::TCall<Get, C>::Invoke;
  if constexpr (!std::is_null_pointer_v<decltype(Set)>) E.Setter = &detail::TCall<Set, C>::Invoke;
  E.IndexCount = Byte(detail::TCall<Get, C>::Count);
  E.IsDefault = IsDefault;
  return E;
}

/// A public field of C, read and written by scripts as a property of the object.
namespace detail {
template <class C, auto Member>
auto GetMember(C* Self) {
  return Self->*Member;
}
template <class C, auto Member>
void SetMember(C* Self, Bare<decltype(std::declval<C&>().*Member)> Value) {
  Self->*Member = Value;
}
}  // namespace detail
template <class C, auto Member>
constexpr TEntry Field(const char* Name, const char* TypeName) {
  TEntry E = Property<C, &detail::GetMember<C, Member>, &detail::SetMember<C, Member>>(Name, TypeName);
  E.Kind = TKind::Field;
  return E;
}

/// A global variable read by Get and written by Set (nullptr: read-only): free functions.
template <auto Get, auto Set = nullptr>
constexpr TEntry Variable(const char* Name) {
  TEntry E{TKind::Variable, Name};
  E.Invoker = &detail::TCall<Get>::Invoke;
  if constexpr (!std::is_null_pointer_v<decltype(Set)>) E.Setter = &detail::TCall<Set>::Invoke;
  return E;
}

/// An integer constant without a declared type: the smallest Variant type that holds it, unsigned
/// for a value from 0 (Byte, Word, LongWord), signed for a negative one (ShortInt, SmallInt,
/// Integer).
constexpr TEntry Constant(const char* Name, Int64 Value) {
  TEntry E{TKind::Constant, Name};
  E.Value.Type = Value < -32768 ? varInteger
                 : Value < -128 ? varSmallint
                 : Value < 0    ? varShortInt
                 : Value <= 0xFF ? varByte
                 : Value <= 0xFFFF ? varWord
                                   : varLongWord;
  E.Value.Int = Value;
  return E;
}
/// A constant of a declared integer type (varInteger, varShortInt, ...).
constexpr TEntry TypedConstant(const char* Name, Int64 Value, TVarType Type) {
  TEntry E{TKind::Constant, Name};
  E.Value.Type = Type;
  E.Value.Int = Value;
  return E;
}
/// A currency constant from its scaled value (12345 is 1.2345).
constexpr TEntry CurrencyConstant(const char* Name, Int64 Scaled) {
  TEntry E{TKind::Constant, Name};
  E.Value.Type = varCurrency;
  E.Value.Int = Scaled;
  return E;
}
/// A floating-point constant: varDouble or varDate.
constexpr TEntry RealConstant(const char* Name, double Value, TVarType Type = varDouble) {
  TEntry E{TKind::Constant, Name};
  E.Value.Type = Type;
  E.Value.Real = Value;
  return E;
}
// --- Interfaces ------------------------------------------------------------------------------
//
// An interface line registers the interface under its GUID, so scripts can name it and ask
// objects for it; its methods are called on the interface the object answers (the engine asks
// for it and refuses an object without it), its properties read and write through those methods.

/// The interface Name with its GUID, derived from Parent (IInterface unless given; GUID_NULL for
/// the root).
constexpr TEntry Interface(const char* Name, const GUID& IID, const GUID& Parent = IInterface::IID) {
  TEntry E{TKind::Interface, Name};
  E.IID = IID;
  E.Parent = Parent;
  return E;
}
/// A method of the interface I in its method-table slot: a member function of I, or a function
/// whose first parameter is I*.
template <class I, auto F>
constexpr TEntry InterfaceMethod(const char* Name, const char* Heading, Integer Slot) {
  using S = detail::TCall<F, I>;
  TEntry E{TKind::Member, Name, Heading};
  E.Invoker = &S::Invoke;
  E.Types = &S::Types;
  E.CppParams = Byte(S::Count);
  E.MemberKind = mkiMethod;
  E.IID = I::IID;
  E.Slot = Slot;
  return E;
}
/// A property of the interface I read and written through its methods Getter and Setter
/// (nullptr: read-only), registered before them in the table.
template <class I>
constexpr TEntry InterfaceProperty(const char* Name, const char* TypeName, const char* Getter, const char* Setter,
                                   Byte IndexCount = 0, bool IsDefault = false) {
  TEntry E{TKind::Property, Name, TypeName};
  E.IID = I::IID;
  E.GetterName = Getter;
  E.SetterName = Setter;
  E.IndexCount = IndexCount;
  E.IsDefault = IsDefault;
  return E;
}

// --- Records ---------------------------------------------------------------------------------
//
// A record crosses into scripts as a wrapper holding a copy of it: TRecordWrapper<R, Name>, one
// class per record, named after it ("__TGUID__Wrapper"). Its exposed fields are properties of
// the wrapper class (RecordField lines), a record type line lets scripts make a zeroed one by
// the record's name, and routines take a wrapper with RecordArg and answer one with NewRecord.

template <class R, const char* WrapperName>
class TRecordWrapper final : public TRecordWrapperOf<R> {
public:
  using TRecord = R;
  static TClass StaticClass() {
    static const TMetaClass Meta(WrapperName, TDCRecordWrapper::StaticClass(), "Bindings",
                                 ConstructorOf<TRecordWrapper>());
    return &Meta;
  }
  TClass ClassType() const override { return StaticClass(); }
};

namespace detail {
/// The wrapper object behind a script value; nil for nil.
TObject* RecordObject(const Variant& Value);
/// Raises what a value that holds no record of Expected's type calls for: ENoRecord for nil
/// (the call is skipped), the interface-cast error for an object that is no record wrapper, and
/// "X is not a TRect record" for a wrapper of another record.
[[noreturn]] void WrongRecord(const Variant& Value, TClass Expected);
/// "A TRect record is needed, not nil": ENoRecord when the call is to be skipped, else an error.
[[noreturn]] void MissingRecord(TClass Expected, bool Skip);
template <class W>
void CreateRecord(void*, std::span<Variant>, Variant& Result) {
  Result = Variant((new W)->Dispatch());
}
template <class W, auto Field>
auto GetField(W* Self) {
  const auto& V = Self->Record.*Field;
  if constexpr (std::is_same_v<Bare<decltype(V)>, AnsiChar>) return AnsiString(1, V);
  else return V;
}
template <class W, auto Field>
void SetField(W* Self, const Variant& Value) {
  auto& V = Self->Record.*Field;
  using T = Bare<decltype(V)>;
  if constexpr (std::is_same_v<T, AnsiChar>) V = VariantToChar(Value);
  else V = invoke::FromScript<T>(DerefVariant(Value));
}
}  // namespace detail

/// The record a script passes where a record of W's type is expected. Nil (no record) skips
/// the call of the line it stands in, whose result is then the empty value of its type; an
/// object that is no record wrapper raises the interface-cast error, and a wrapper of another
/// record EScriptError, so nothing reads beyond the record the value holds.
template <class W>
typename W::TRecord& RecordArg(const Variant& Value) {
  TObject* Obj = detail::RecordObject(Value);
  auto* Wrapper = dynamic_cast<W*>(Obj);
  if (!Wrapper) detail::WrongRecord(Value, W::StaticClass());
  return Wrapper->Record;
}
/// RecordArg where an empty result would read as success (a search that found something): nil
/// is a script error.
template <class W>
typename W::TRecord& RequiredRecordArg(const Variant& Value) {
  if (!detail::RecordObject(Value)) detail::MissingRecord(W::StaticClass(), false);
  return RecordArg<W>(Value);
}
/// A new wrapper holding a copy of Value, as a script value.
template <class W>
Variant NewRecord(const typename W::TRecord& Value) {
  auto* Wrapper = new W;
  Wrapper->Record = Value;
  return Variant(Wrapper->Dispatch());
}

/// The record type Name: scripts call it for a new, zeroed record.
template <class W>
constexpr TEntry RecordType(const char* Name) {
  TEntry E{TKind::RecordType, Name};
  E.Invoker = &detail::CreateRecord<W>;
  return E;
}
/// A field of W's record as a property of the wrapper, read and written (ReadOnly: read only).
template <class W, auto Field, bool ReadOnly = false>
constexpr TEntry RecordField(const char* Name, const char* TypeName) {
  if constexpr (ReadOnly) return Property<W, &detail::GetField<W, Field>>(Name, TypeName);
  else return Property<W, &detail::GetField<W, Field>, &detail::SetField<W, Field>>(Name, TypeName);
}

/// An 8-bit string constant of Length bytes, zeros included (a large set's bytes).
constexpr TEntry BytesConstant(const char* Name, const char* Value, Int64 Length) {
  TEntry E{TKind::Constant, Name};
  E.Value.Type = varString;
  E.Value.Text = Value;
  E.Value.Int = Length;
  return E;
}
/// A character or string constant.
constexpr TEntry TextConstant(const char* Name, const char* Value) {
  TEntry E{TKind::Constant, Name};
  E.Value.Type = varString;
  E.Value.Text = Value;
  return E;
}

}  // namespace qw::bind
