// Builders of published members, used inside QW_PUBLISHED in a class's .cpp file:
//
//   QW_PUBLISHED(TXPLabel, "XPLabel",
//     Property("WordWrap", &TXPLabel::GetWordWrap, &TXPLabel::SetWordWrap).Default(false),
//     Property("Tag", &TXPLabel::FTag),
//     Event("OnLinkClick", &TXPLabel::OnLinkClick),
//     Method("LinkClicked", &TXPLabel::LinkClicked),
//     Message(CM_TEXTCHANGED, &TXPLabel::CMTextChanged));
//
// Accessors are member functions, data members, or functions taking the object first.
//
// A property is declared once, by the class whose accessors it uses. An ancestor that does not
// publish it (a protected or public property of the class library) declares it Unpublished();
// descendants publish it by name, changing at most its default and stored rule:
//
//   QW_PUBLISHED(TControl, "Controls",
//     Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone).Unpublished(), ...);
//   QW_PUBLISHED(TStatusBar, "ComCtrls", Property("Align").Default(alBottom), Event("OnClick"), ...);
#pragma once

#include "base/Events.h"

namespace qw {
namespace published {

template <class G>
struct TAccessorTraits;
template <class C, class M>
requires(!std::is_function_v<M>) struct TAccessorTraits<M C::*> {
  using Class = C;
  using Value = M;
};
template <class C, class R>
struct TAccessorTraits<R (C::*)() const> {
  using Class = C;
  using Value = std::remove_cvref_t<R>;
};
template <class C, class R>
struct TAccessorTraits<R (C::*)()> {
  using Class = C;
  using Value = std::remove_cvref_t<R>;
};
template <class C, class R>
struct TAccessorTraits<R (*)(C&)> {
  using Class = std::remove_const_t<C>;
  using Value = std::remove_cvref_t<R>;
};
template <class C, class P>
struct TAccessorTraits<void (C::*)(P)> {
  using Class = C;
};
template <class C, class P>
struct TAccessorTraits<void (*)(C&, P)> {
  using Class = C;
};

template <class V>
concept Ordinal = std::is_integral_v<V> || std::is_enum_v<V>;
/// A Set<E, N> small enough to travel as an ordinal (the class library's published sets).
template <class V>
concept SmallSet = requires(const V& S) {
  S.ToInteger();
  V::FromInteger(0u);
};
template <class V>
struct TIsComPtr : std::false_type {};
template <class I>
struct TIsComPtr<ComPtr<I>> : std::true_type {
  using Element = I;
};

template <class V>
void ToTransport(const V& Value, void* Out) {
  if constexpr (Ordinal<V>) *static_cast<Int64*>(Out) = Int64(Value);
  else if constexpr (SmallSet<V>) *static_cast<Int64*>(Out) = Int64(Value.ToInteger());
  else if constexpr (TIsComPtr<V>::value) *static_cast<ComPtr<IInterface>*>(Out) = ComPtr<IInterface>(Value);
  else if constexpr (std::is_floating_point_v<V>) *static_cast<double*>(Out) = double(Value);
  else if constexpr (std::is_pointer_v<V>) *static_cast<TObject**>(Out) = Value;
  else if constexpr (std::is_base_of_v<TClosure, V>) *static_cast<TClosure*>(Out) = Value;
  else *static_cast<V*>(Out) = Value;
}

template <class V>
V FromTransport(const void* In) {
  if constexpr (std::is_same_v<V, bool>) {
    return *static_cast<const Int64*>(In) != 0;
  } else if constexpr (Ordinal<V>) {
    return static_cast<V>(*static_cast<const Int64*>(In));
  } else if constexpr (SmallSet<V>) {
    return V::FromInteger(Cardinal(*static_cast<const Int64*>(In)));
  } else if constexpr (TIsComPtr<V>::value) {
    return static_cast<const ComPtr<IInterface>*>(In)->template As<typename TIsComPtr<V>::Element>();
  } else if constexpr (std::is_floating_point_v<V>) {
    return static_cast<V>(*static_cast<const double*>(In));
  } else if constexpr (std::is_pointer_v<V>) {
    TObject* Obj = *static_cast<TObject* const*>(In);
    if (Obj && !Obj->InheritsFrom(std::remove_pointer_t<V>::StaticClass())) RaiseInvalidCast();
    return static_cast<V>(Obj);
  } else if constexpr (std::is_base_of_v<TClosure, V>) {
    return V(*static_cast<const TClosure*>(In));
  } else {
    return *static_cast<const V*>(In);
  }
}

template <class C, class G>
decltype(auto) Read(G Fn, const TObject* Instance) {
  C& Self = const_cast<C&>(static_cast<const C&>(*Instance));
  if constexpr (std::is_member_object_pointer_v<G>) return (Self.*Fn);
  else if constexpr (std::is_member_function_pointer_v<G>) return (Self.*Fn)();
  else return Fn(Self);
}

template <class C, class S, class V>
void Write(S Fn, TObject* Instance, V&& Value) {
  C& Self = static_cast<C&>(*Instance);
  if constexpr (std::is_member_object_pointer_v<S>) Self.*Fn = std::forward<V>(Value);
  else if constexpr (std::is_member_function_pointer_v<S>) (Self.*Fn)(std::forward<V>(Value));
  else Fn(Self, std::forward<V>(Value));
}

template <class T>
void Store(unsigned char (&Bytes)[16], const T& Fn) {
  static_assert(sizeof(T) <= 16 && std::is_trivially_copyable_v<T>);
  std::memcpy(Bytes, &Fn, sizeof Fn);
}
template <class T>
T Load(const unsigned char (&Bytes)[16]) {
  T Fn;
  std::memcpy(&Fn, Bytes, sizeof Fn);
  return Fn;
}

template <class G, class V>
void GetThunk(const TPropInfo& Prop, const TObject* Instance, void* Out) {
  using C = typename TAccessorTraits<G>::Class;
  ToTransport<V>(Read<C>(Load<G>(Prop.Getter), Instance), Out);
}

template <class S, class V>
void SetThunk(const TPropInfo& Prop, TObject* Instance, const void* In) {
  using C = typename TAccessorTraits<S>::Class;
  Write<C>(Load<S>(Prop.Setter), Instance, FromTransport<V>(In));
}

template <class F>
bool StoredThunk(const TPropInfo& Prop, const TObject* Instance) {
  using C = typename TAccessorTraits<F>::Class;
  return Read<C>(Load<F>(Prop.Stored), Instance);
}

/// Sets whether form streams write the property: a constant or a member function of the class.
inline void SetStored(TPropInfo& Info, bool Value) {
  Info.StoredValue = Value;
  Info.StoredProc = nullptr;
}
template <class F>
requires std::is_member_function_pointer_v<F>
void SetStored(TPropInfo& Info, F IsStored) {
  Store(Info.Stored, IsStored);
  Info.StoredProc = &StoredThunk<F>;
}

/// A published property under construction.
template <class G, class S>
class TPropertyDecl {
public:
  using TValue = typename TAccessorTraits<G>::Value;

  TPropertyDecl(const char* Name, G Getter, S Setter) {
    FInfo.Name = Name;
    FInfo.PropType = TypeInfo<TValue>();
    Store(FInfo.Getter, Getter);
    FInfo.GetProc = &GetThunk<G, TValue>;
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      Store(FInfo.Setter, Setter);
      FInfo.SetProc = &SetThunk<S, TValue>;
    }
  }

  /// The value that form streams do not write (ordinal and set properties).
  template <class V>
  TPropertyDecl Default(V Value) && {
    static_assert(Ordinal<TValue> || SmallSet<TValue>, "only ordinal and set properties have defaults");
    if constexpr (SmallSet<TValue>) FInfo.Default = Int64(TValue(Value).ToInteger());
    else FInfo.Default = Int64(static_cast<TValue>(Value));
    return std::move(*this);
  }
  TPropertyDecl NoDefault() && {
    FInfo.Default = qw::NoDefault;
    return std::move(*this);
  }
  /// Whether form streams write the property: a constant or a member function of the class.
  template <class R>
  TPropertyDecl Stored(R Rule) && {
    SetStored(FInfo, Rule);
    return std::move(*this);
  }
  /// A named alias of the value's type (TDateTime, TColor); same kind as the value's own type.
  TPropertyDecl As(const TTypeInfo* Type) && {
    FInfo.PropType = Type;
    return std::move(*this);
  }

  /// Declares the property for descendants to publish by name, not published by this class.
  TPropertyDecl Unpublished() && {
    FPublished = false;
    return std::move(*this);
  }

  template <class Self>
  void AddTo(TClassTable& Table) const {
    TPropInfo Info = FInfo;
    Info.Owner = Table.Class;
    Table.AddProp(Info, FPublished);
  }

private:
  TPropInfo FInfo;
  bool FPublished = true;
};

/// An ancestor's property published by name, with the ancestor's accessors, type, default
/// and stored rule unless the default or stored rule is given anew.
class TPropertyRedecl {
public:
  explicit TPropertyRedecl(const char* Name) : FName(Name) {}

  template <class V>
  TPropertyRedecl Default(V Value) && {
    static_assert(Ordinal<V> || SmallSet<V>, "only ordinal and set properties have defaults");
    if constexpr (SmallSet<V>) FDefault = Int64(Value.ToInteger());
    else FDefault = Int64(Value);
    FNewDefault = true;
    return std::move(*this);
  }
  TPropertyRedecl NoDefault() && {
    FDefault = qw::NoDefault;
    FNewDefault = true;
    return std::move(*this);
  }
  template <class R>
  TPropertyRedecl Stored(R Rule) && {
    SetStored(FStored, Rule);
    FNewStored = true;
    return std::move(*this);
  }

  template <class Self>
  void AddTo(TClassTable& Table) const {
    Publish(Table);
  }

private:
  void Publish(TClassTable& Table) const;

  const char* FName;
  Int64 FDefault = qw::NoDefault;
  TPropInfo FStored;  // the stored rule given anew
  bool FNewDefault = false, FNewStored = false;
};

template <class M>
struct TMethodDecl {
  const char* Name;
  M Fn;
  template <class Self>
  void AddTo(TClassTable& Table) const {
    Table.AddMethod({Name, TargetOf(Fn), Table.Class});
  }
  template <class C, class R, class... A>
  static const TClosureTarget* TargetOf(R (C::*F)(A...)) {
    return MemberTarget<C, R (C::*)(A...), R, A...>(F);
  }
  template <class C, class R, class... A>
  static const TClosureTarget* TargetOf(R (C::*F)(A...) const) {
    return MemberTarget<C, R (C::*)(A...) const, R, A...>(F);
  }
};

template <class C, class T>
struct TFieldDecl {
  const char* Name;
  T* C::*Member;
  template <class Self>
  void AddTo(TClassTable& Table) const {
    TFieldEntry Entry;
    Entry.Name = Name;
    Entry.FieldClass = T::StaticClass();
    Store(Entry.Member, Member);
    Entry.SetProc = [](const TFieldEntry& Field, TObject* Instance, TObject* Value) {
      if (Value && !Value->InheritsFrom(Field.FieldClass)) return;
      static_cast<C&>(*Instance).*Load<T * C::*>(Field.Member) = static_cast<T*>(Value);
    };
    Table.AddField(Entry);
  }
};

template <class C, class M>
struct TMessageDecl {
  Cardinal Msg;
  void (C::*Handler)(M&);
  template <class Self>
  void AddTo(TClassTable& Table) const {
    TMessageEntry Entry;
    Entry.Msg = Msg;
    Entry.Owner = Table.Class;
    Store(Entry.Handler, Handler);
    Entry.CallProc = [](const TMessageEntry& E, TObject* Instance, void* Message) {
      (static_cast<C&>(*Instance).*Load<void (C::*)(M&)>(E.Handler))(*static_cast<M*>(Message));
    };
    Table.AddMessage(Entry);
  }
};

}  // namespace published

/// A published property read through Getter and written through Setter.
template <class G, class S>
published::TPropertyDecl<G, S> Property(const char* Name, G Getter, S Setter) {
  return {Name, Getter, Setter};
}
/// A read-only published property, or one kept in a data member (read and written directly).
template <class G>
auto Property(const char* Name, G Getter) {
  if constexpr (std::is_member_object_pointer_v<G>) return published::TPropertyDecl<G, G>(Name, Getter, Getter);
  else return published::TPropertyDecl<G, std::nullptr_t>(Name, Getter, nullptr);
}
/// An ancestor's property published again, by name: `Property("Align")`, `Property("Color")
/// .Default(clWindow)`. A name no ancestor declares raises EPropertyError when the class's table
/// is built.
inline published::TPropertyRedecl Property(const char* Name) { return published::TPropertyRedecl(Name); }
/// A published event: a property of an event type, usually kept in a data member.
template <class G>
auto Event(const char* Name, G Member) {
  return Property(Name, Member);
}
template <class G, class S>
auto Event(const char* Name, G Getter, S Setter) {
  return Property(Name, Getter, Setter);
}
/// An ancestor's event published again, by name.
inline published::TPropertyRedecl Event(const char* Name) { return Property(Name); }
/// A published method, found by name by form streams and scripts.
template <class M>
published::TMethodDecl<M> Method(const char* Name, M Fn) {
  return {Name, Fn};
}
/// A published field: the component of that name owned by the instance is stored in it.
template <class C, class T>
published::TFieldDecl<C, T> Field(const char* Name, T* C::*Member) {
  return {Name, Member};
}
/// The handler of message number Msg.
template <class C, class M>
published::TMessageDecl<C, M> Message(Cardinal Msg, void (C::*Handler)(M&)) {
  return {Msg, Handler};
}

}  // namespace qw
