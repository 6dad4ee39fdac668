// TObject, the root of every class, and TMetaClass, its class reference.
#pragma once

#include "base/Types.h"

namespace qw {

class TObject;
class TMetaClass;
/// A class reference ("class of TObject").
using TClass = const TMetaClass*;

/// Run-time description of one class: name, parent and unit. Richer type information
/// (published properties, methods, message handlers, interfaces) hangs off `Info`.
class TMetaClass {
public:
  constexpr TMetaClass(const char* Name, TClass Parent, const char* UnitName)
      : FName(Name), FParent(Parent), FUnitName(UnitName) {}
  TMetaClass(const TMetaClass&) = delete;
  TMetaClass& operator=(const TMetaClass&) = delete;

  const char* ClassName() const { return FName; }
  TClass ClassParent() const { return FParent; }
  const char* UnitName() const { return FUnitName; }
  bool InheritsFrom(TClass AClass) const;
  bool ClassNameIs(std::string_view Name) const;  // ASCII case-insensitive

  /// Extension slot owned by the type-information layer; nullptr until it fills it.
  mutable void* Info = nullptr;

private:
  const char* FName;
  TClass FParent;
  const char* FUnitName;
};

/// Declares the class-reference plumbing inside a class body.
/// In the .cpp, `QW_CLASS_IMPL(Self, "UnitName")` defines it once.
#define QW_CLASS(Self, Parent)                                          \
 public:                                                                \
  using inherited = Parent;                                             \
  static ::qw::TClass StaticClass();                                    \
  ::qw::TClass ClassType() const override { return StaticClass(); }     \
                                                                        \
 private:

#define QW_CLASS_IMPL(Self, Unit)                                               \
  ::qw::TClass Self::StaticClass() {                                            \
    static const ::qw::TMetaClass Meta(#Self, inherited::StaticClass(), Unit); \
    return &Meta;                                                               \
  }

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }

  const char* ClassName() const { return ClassType()->ClassName(); }
  TClass ClassParent() const { return ClassType()->ClassParent(); }
  bool InheritsFrom(TClass AClass) const { return ClassType()->InheritsFrom(AClass); }
  bool ClassNameIs(std::string_view Name) const { return ClassType()->ClassNameIs(Name); }
  /// `Obj is T`.
  template <class T> bool Is() const { return InheritsFrom(T::StaticClass()); }
};

[[noreturn]] void RaiseInvalidCast();

/// `Obj as T`: nullptr in, nullptr out; a wrong class raises EInvalidCast.
template <class T> T* As(TObject* Obj) {
  if (!Obj) return nullptr;
  if (!Obj->Is<T>()) RaiseInvalidCast();
  return static_cast<T*>(Obj);
}

/// Frees the object and clears the reference.
template <class T> void FreeAndNil(T*& Obj) {
  T* Tmp = Obj;
  Obj = nullptr;
  delete Tmp;
}

}  // namespace qw
