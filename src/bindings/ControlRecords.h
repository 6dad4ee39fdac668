// Record wrappers of the control units: a record crosses to a script inside a wrapper that holds a
// copy of it and publishes its fields as properties, and comes back from a script's wrapper by
// value. The accessor templates below make a wrapper's published list one line per field:
//
//   class TAlignInfoWrapper : public TRecordWrapperOf<TAlignInfo> { QW_CLASS(TAlignInfoWrapper, TDCRecordWrapper) };
//   QW_PUBLISHED(TAlignInfoWrapper, "Controls", QW_FIELD(TAlignInfoWrapper, ControlIndex), ...)
//
// Points and rectangles cross in the shared wrappers (WPoint, WRect: bindings/SystemRecords.h).
//
// A message record is a TMessage whose fields are parts of its words: QW_PART names the word, the
// bit offset and the width of a field; an object field fills its word.
#pragma once

#include <array>
#include <utility>

#include "base/Com.h"
#include "base/Published.h"
#include "bindings/Binding.h"
#include "bindings/SystemRecords.h"
#include "platform/Geometry.h"
#include "platform/Messages.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {
struct IDockManager;
}

namespace qw::bind {

/// A field of the record a wrapper holds, read and written in the wrapper's copy only.
template <class W, auto Member>
struct TFieldOf;
template <class W, class R, class V, V R::*Member>
struct TFieldOf<W, Member> {
  static V Get(W& Self) { return Self.Record.*Member; }
  static void Set(W& Self, V Value) { Self.Record.*Member = Value; }
};

/// A field that occupies Bits bits of a message word from bit Shift; the other bits of the word
/// stay as they are. A 32-bit field is the whole word, sign-extended, an object field (Bits 0)
/// the whole word as an address, and a Boolean the whole word being non-zero.
template <class W, class V, auto Word, unsigned Shift, unsigned Bits>
struct TPartOf {
  using U = UInt64;
  using TWord = std::remove_reference_t<decltype(std::declval<W&>().Record.*Word)>;
  static constexpr U Mask = Bits == 0 || Bits >= 32 ? ~U(0) : ((U(1) << Bits) - 1) << Shift;
  static U Raw(W& Self) { return U(Self.Record.*Word); }
  static void Put(W& Self, U Raw) { Self.Record.*Word = TWord(Raw); }
  static V Get(W& Self) {
    if constexpr (std::is_pointer_v<V>) return reinterpret_cast<V>(NativeUInt(Raw(Self)));
    else if constexpr (std::is_same_v<V, bool>) return Raw(Self) != 0;
    else if constexpr (Bits == 8) return V(Byte((Raw(Self) & Mask) >> Shift));
    else if constexpr (Bits == 16) return V(qw::Word((Raw(Self) & Mask) >> Shift));
    else return V(Cardinal(Raw(Self)));
  }
  static void Set(W& Self, V Value) {
    if constexpr (std::is_pointer_v<V>) Put(Self, U(reinterpret_cast<NativeUInt>(Value)));
    else if constexpr (std::is_same_v<V, bool>) Put(Self, Value ? 1 : 0);
    else if constexpr (Bits >= 32) Put(Self, U(Int64(Value)));
    else Put(Self, (Raw(Self) & ~Mask) | ((U(Value) << Shift) & Mask));
  }
};

#define QW_FIELD(W, Name)                                                    \
  Property(#Name, &::qw::bind::TFieldOf<W, &decltype(W::Record)::Name>::Get, \
           &::qw::bind::TFieldOf<W, &decltype(W::Record)::Name>::Set)
#define QW_PART(W, Name, V, Word, Shift, Bits)                                         \
  Property(#Name, &::qw::bind::TPartOf<W, V, &::qw::TMessage::Word, Shift, Bits>::Get, \
           &::qw::bind::TPartOf<W, V, &::qw::TMessage::Word, Shift, Bits>::Set)

/// A new object a script asked for (an enumerator, say): it lives as long as the script holds it.
inline Variant ScriptOwned(TObject* Obj) {
  Variant Result;
  ScriptObjectToVariant(Obj, Result);
  detail::Adopt(Result);
  return Result;
}

/// The record of type R a script's wrapper holds; nil when the value holds no object (Null,
/// Empty, a number). An object that is no wrapper of an R raises "Interface not supported":
/// nothing reads memory the value does not own.
template <class R>
R* RecordArg(const Variant& Value) {
  ComPtr<IDispatch> Disp;
  VariantToDispatch(Value, Disp);
  TObject* Obj = GetWrappedObject(Disp.Get());
  if (!Obj) return nullptr;
  if (auto* Wrapper = dynamic_cast<TRecordWrapperOf<R>*>(Obj)) return &Wrapper->Record;
  RaiseIntfCastError();
}

/// An interface as a script value (the object behind it when it is one of ours); Null for nil.
Variant InterfaceValue(IInterface* Intf);
/// The interface a script's value holds; nil for Null and for values that hold none.
ComPtr<IInterface> InterfaceArgOf(const Variant& Value);
/// The interface I a script's value answers; nil for Null and for values without it.
template <class I>
ComPtr<I> InterfaceArg(const Variant& Value) {
  ComPtr<I> Result;
  if (ComPtr<IInterface> Intf = InterfaceArgOf(Value); !Intf || !Supports(Intf, Result)) Result = nullptr;
  return Result;
}
/// The dock manager a script's value answers; nil for Null and for values without one.
ComPtr<IDockManager> DockManagerArg(const Variant& Value);

// ---- Lines of the control units' tables (record types: RecordType in Binding.h)

/// A method whose trailing parameters may be left out: Defaults supply the last ones; a count
/// below the required ones or above all of them does nothing and leaves the result unset.
template <TScriptInvoker Call, size_t All, auto... Defaults>
void InvokeMethodByCount(void* Instance, std::span<Variant> Args, Variant& Result) {
  constexpr size_t Optional = sizeof...(Defaults);
  if (!Instance || Args.size() + Optional < All || Args.size() > All) return;
  const Variant Fill[] = {Variant(Defaults)..., Variant()};
  std::array<Variant, All> Full;
  for (size_t I = 0; I < All; ++I) Full[I] = I < Args.size() ? Args[I] : Fill[I - (All - Optional)];
  Call(Instance, Full, Result);
}
template <class C, auto F, auto... Defaults>
constexpr TEntry MethodByCount(const char* Name, const char* Heading) {
  using S = detail::TCall<F, C>;
  TEntry E = Method<C, F>(Name, Heading);
  E.Invoker = &InvokeMethodByCount<&S::Invoke, S::Count, Defaults...>;
  E.MemberKind = mkiMethodAdapter;
  return E;
}

/// A method served by an adapter that takes the script's arguments as they come; Shape, a
/// function type, gives the types code insight shows.
template <class Sig>
constexpr Sig* Shape = nullptr;
template <class C, TScriptInvoker Adapter, auto ShapeOf>
constexpr TEntry MethodAdapter(const char* Name, const char* Heading) {
  TEntry E = Method<C, ShapeOf>(Name, Heading);
  E.Invoker = Adapter;
  E.MemberKind = mkiMethodAdapter;
  return E;
}

}  // namespace qw::bind
