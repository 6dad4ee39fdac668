// TObject, the root of every class, and TMetaClass, its class reference.
#pragma once

#include <atomic>
#include <type_traits>

#include "base/Types.h"

namespace qw {

class TObject;
class TMetaClass;
/// A class reference ("class of TObject").
using TClass = const TMetaClass*;
class TClassTable;
struct GUID;

/// Kinds of run-time type descriptors.
enum TTypeKind : Byte {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray
};

/// Run-time description of a type: its kind and name. The kinds add their data in
/// derived descriptors (base/TypInfo.h); a class's descriptor is its TMetaClass.
struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  const char* Name = "";
};

/// Run-time description of one class: name, parent, unit, virtual constructor, and the
/// table of published members, message handlers and interfaces, built once on first use.
class TMetaClass : public TTypeInfo {
public:
  /// Makes a new instance. Arg is what the class's constructor takes: the owner of a
  /// component, the collection of a collection item; other classes ignore it.
  using TConstructor = TObject* (*)(TObject* Arg);
  /// Adds the class's own published members to its table.
  using TDescriber = void (*)(TClassTable& Table);
  /// Makes a new instance of Class, a class made at run time that shares one constructor with
  /// others of its kind.
  using TClassConstructor = TObject* (*)(TClass Class, TObject* Arg);

  TMetaClass(const char* Name, TClass Parent, const char* UnitName, TConstructor Create = nullptr,
             TDescriber Describe = nullptr)
      : TTypeInfo{tkClass, Name}, FParent(Parent), FUnitName(UnitName), FCreate(Create), FDescribe(Describe) {}
  TMetaClass(const char* Name, TClass Parent, const char* UnitName, TClassConstructor Create)
      : TTypeInfo{tkClass, Name}, FParent(Parent), FUnitName(UnitName), FCreateClass(Create) {}
  TMetaClass(const TMetaClass&) = delete;
  TMetaClass& operator=(const TMetaClass&) = delete;
  ~TMetaClass();

  const char* ClassName() const { return Name; }
  TClass ClassParent() const { return FParent; }
  const char* UnitName() const { return FUnitName; }
  bool InheritsFrom(TClass AClass) const;
  bool ClassNameIs(std::string_view AName) const;  // ASCII case-insensitive
  /// The class's type descriptor (kind tkClass).
  const TTypeInfo* ClassInfo() const { return this; }

  /// The virtual constructor; raises EAbstractError for a class that cannot be created.
  TObject* Create(TObject* Arg = nullptr) const;
  bool CanCreate() const { return FCreate != nullptr || FCreateClass != nullptr; }

  /// Published members, inherited ones included.
  const TClassTable& Table() const {
    const TClassTable* T = FTable.load(std::memory_order_acquire);
    return T ? *T : BuildTable();
  }
  /// The code of the published method Name, or nullptr.
  const void* MethodAddress(std::string_view MethodName) const;
  /// The name of the published method whose code is Code, or empty.
  std::string_view MethodName(const void* Code) const;

private:
  const TClassTable& BuildTable() const;

  TClass FParent;
  const char* FUnitName;
  TConstructor FCreate = nullptr;
  TDescriber FDescribe = nullptr;
  TClassConstructor FCreateClass = nullptr;
  mutable std::atomic<const TClassTable*> FTable{nullptr};
};

/// The virtual constructor of T for its class reference: nullptr for classes that cannot be
/// made (abstract, or without a public constructor of the expected shape).
template <class T>
TMetaClass::TConstructor ConstructorOf() {
  if constexpr (std::is_abstract_v<T>) {
    return nullptr;
  } else if constexpr (requires { typename T::TCreateArg; }) {
    using A = typename T::TCreateArg;
    if constexpr (std::is_constructible_v<T, A>)
      return [](TObject* Arg) -> TObject* { return new T(static_cast<A>(Arg)); };
    else return nullptr;
  } else if constexpr (std::is_default_constructible_v<T>) {
    return [](TObject*) -> TObject* { return new T(); };
  } else {
    return nullptr;
  }
}

/// Declares the class-reference plumbing inside a class body. In the .cpp, define it once
/// with `QW_CLASS_IMPL(Self, "Unit")`, or with `QW_PUBLISHED(Self, "Unit", members...)`
/// when the class publishes properties, events, methods or message handlers.
#define QW_CLASS(Self, Parent)                                      \
public:                                                             \
  using inherited = Parent;                                         \
  static ::qw::TClass StaticClass();                                \
  ::qw::TClass ClassType() const override { return StaticClass(); } \
                                                                    \
private:

#define QW_CLASS_IMPL(Self, Unit)                                                                           \
  ::qw::TClass Self::StaticClass() {                                                                        \
    static const ::qw::TMetaClass Meta(#Self, inherited::StaticClass(), Unit, ::qw::ConstructorOf<Self>()); \
    return &Meta;                                                                                           \
  }

/// The class reference of a class with published members (base/Published.h holds the
/// builders): `QW_PUBLISHED(TXPLabel, "XPLabel", Property("WordWrap", &TXPLabel::GetWordWrap,
/// &TXPLabel::SetWordWrap).Default(false), Event("OnLinkClick", &TXPLabel::OnLinkClick));`
#define QW_PUBLISHED(Self, Unit, ...)                                                                              \
  ::qw::TClass Self::StaticClass() {                                                                               \
    static const ::qw::TMetaClass Meta(#Self, inherited::StaticClass(), Unit, ::qw::ConstructorOf<Self>(),         \
                                       [](::qw::TClassTable& Table) { ::qw::Publish<Self>(Table, __VA_ARGS__); }); \
    return &Meta;                                                                                                  \
  }

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject();

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }

  const char* ClassName() const { return ClassType()->ClassName(); }
  TClass ClassParent() const { return ClassType()->ClassParent(); }
  const char* UnitName() const { return ClassType()->UnitName(); }
  bool InheritsFrom(TClass AClass) const { return ClassType()->InheritsFrom(AClass); }
  bool ClassNameIs(std::string_view Name) const { return ClassType()->ClassNameIs(Name); }
  /// `Obj is T`.
  template <class T>
  bool Is() const {
    return InheritsFrom(T::StaticClass());
  }

  /// Runs after the constructor when an instance is made through its class reference.
  virtual void AfterConstruction() {}
  /// Runs before the destructor when the instance is freed with Free.
  virtual void BeforeDestruction() {}

  /// Calls the handler that the instance's class (or the nearest ancestor) publishes for the
  /// message number in the first 32 bits of Message; DefaultHandler when there is none.
  void Dispatch(void* Message);
  /// `inherited` inside a message handler of class From: the next handler above From.
  void InheritedMessage(TClass From, void* Message);
  virtual void DefaultHandler(void* Message);

  /// The interface IID from the class's interface table (QW_INTERFACES in base/Com.h), with a
  /// reference added; false (and Obj nullptr) when the class does not implement it.
  bool GetInterface(const GUID& IID, void** Obj);
  /// The interface IID from the object's table without adding a reference (nullptr when
  /// absent), for callers that only ask or that call while they know the object lives.
  void* FindInterface(const GUID& IID) { return InterfaceOf(IID); }

  const void* MethodAddress(std::string_view Name) const { return ClassType()->MethodAddress(Name); }
  std::string_view MethodName(const void* Code) const { return ClassType()->MethodName(Code); }

protected:
  /// The interface table: the pointer for IID, or nullptr; QW_INTERFACES extends it.
  virtual void* InterfaceOf(const GUID& IID);
};

[[noreturn]] void RaiseInvalidCast();

/// `Obj as T`: nullptr in, nullptr out; a wrong class raises EInvalidCast.
template <class T>
T* As(TObject* Obj) {
  if (!Obj) return nullptr;
  if (!Obj->Is<T>()) RaiseInvalidCast();
  return static_cast<T*>(Obj);
}

/// Frees the object (BeforeDestruction, then the destructor); nullptr is ignored.
void Free(TObject* Obj);

/// Frees the object and clears the reference.
template <class T>
void FreeAndNil(T*& Obj) {
  T* Tmp = Obj;
  Obj = nullptr;
  if constexpr (std::is_base_of_v<TObject, T>) Free(Tmp);
  else delete Tmp;
}

}  // namespace qw
