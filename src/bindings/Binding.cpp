#include "bindings/Binding.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/Component.h"
#include "base/Currency.h"
#include "base/Strings.h"
#include "base/VarArray.h"
#include "script-engine/core/Hub.h"

namespace qw::bind {

QW_CLASS_IMPL(ENoRecord, "Bindings")

Variant ConstantValue(const TConstValue& V) {
  switch (V.Type) {
    case varString: return Variant(V.Int > 0 ? AnsiString(V.Text, size_t(V.Int)) : AnsiString(V.Text ? V.Text : ""));
    case varDouble: return Variant(V.Real);
    case varDate: return VarFromDateTime(V.Real);
    case varCurrency: return Variant(Currency::FromRaw(V.Int));
    case varShortInt: return Variant(static_cast<signed char>(V.Int));
    case varByte: return Variant(static_cast<unsigned char>(V.Int));
    case varSmallint: return Variant(static_cast<short>(V.Int));
    case varWord: return Variant(static_cast<unsigned short>(V.Int));
    case varLongWord: return Variant(static_cast<unsigned>(V.Int));
    case varBoolean: return Variant(V.Int != 0);
    default: return Variant(Integer(V.Int));
  }
}

namespace detail {

void Adopt(const Variant& Result) { AdoptConstructed(Result); }

}  // namespace detail

Cardinal SetBits(const Variant& Value) {
  const Variant& V = DerefVariant(Value);
  if (!VarIsArray(V)) {
    Cardinal Bits = 0;
    VariantToSet(&Bits, sizeof Bits, V);
    return Bits;
  }
  Cardinal Bits = 0;
  for (Integer I = VarArrayLowBound(V, 1), Hi = VarArrayHighBound(V, 1); I <= Hi; ++I) {
    const Integer Element = VarArrayGet(V, {I}).AsInteger();
    if (Element < 0 || Element > 31) throw EScriptError("Set element %d out of range", {Element});
    Bits |= 1u << Element;
  }
  return Bits;
}

namespace {

TDCompWrapper* ScriptWrapper(TObject* Obj) {
  TDCompWrapper* W = FindWrapper(Obj, false);
  return W ? W : FindWrapper(Obj, true);
}

// The objects handed to native owners, each with the script wrapper kept alive for it: the
// wrapper still names the object as its own, so its death must not free the object. When the
// owner frees the object the wrapper hears it first (it registered first) and lets go of the
// object; then the hold is released.
std::unordered_map<const TObject*, TDCompWrapper*>& Handed() {
  static std::unordered_map<const TObject*, TDCompWrapper*> Map;
  return Map;
}
// Those of them only lent (LendWhile): the script may still free them.
std::unordered_set<const TObject*>& Lent() {
  static std::unordered_set<const TObject*> Set;
  return Set;
}

void HandedFreed(void*, TObject* Obj) {
  auto It = Handed().find(Obj);
  if (It == Handed().end()) return;
  TDCompWrapper* W = It->second;
  Handed().erase(It);
  Lent().erase(Obj);
  W->Release();
}

}  // namespace

namespace {

void Hold(TObject* Obj, TDCompWrapper* W) {
  W->AddRef();
  Handed().emplace(Obj, W);
  AddFreeNotification(Obj, {&HandedFreed, nullptr});
}

}  // namespace

void HandOver(TObject* Obj) {
  if (Obj && Handed().contains(Obj)) {
    Lent().erase(Obj);  // lent so far: owned from now on
    return;
  }
  TDCompWrapper* W = Obj ? ScriptWrapper(Obj) : nullptr;
  if (!W || !W->OwnsObject()) return;
  Hold(Obj, W);
}

void LendWhile(TObject* Obj, bool Held) {
  if (!Obj) return;
  if (!Held) {
    if (Lent().contains(Obj)) TakeBack(Obj);
    return;
  }
  TDCompWrapper* W = ScriptWrapper(Obj);
  if (!W || !W->OwnsObject() || Handed().contains(Obj)) return;
  Hold(Obj, W);
  Lent().insert(Obj);
}

void HandOverConstructed(TObject* Obj) {
  if (!Obj || Handed().contains(Obj)) return;
  Hold(Obj, GetOrCreateWrapper(Obj, false));
}

void TakeBack(TObject* Obj) {
  if (!Obj) return;
  auto It = Handed().find(Obj);
  if (It != Handed().end()) {
    TDCompWrapper* W = It->second;
    Handed().erase(It);
    Lent().erase(Obj);
    RemoveFreeNotification(Obj, {&HandedFreed, nullptr});
    W->Release();  // the wrapper still owns the object: the script's references decide
    return;
  }
  if (TDCompWrapper* W = ScriptWrapper(Obj); W && !W->OwnsObject()) W->TakeOwnership();
}

bool IsHandedOver(const TObject* Obj) { return Handed().contains(Obj); }

/// Frees an object the script made; an object that native code holds (a list's item, a host
/// object, a component with an owner) is not the script's to free.
void FreeScriptObject(TObject* Obj) {
  TDCompWrapper* W = ScriptWrapper(Obj);
  if (!W || !W->OwnsObject() || (IsHandedOver(Obj) && !Lent().contains(Obj)))
    throw EScriptError("%s is not the script's to free", {AnsiString(Obj->ClassName())});
  Free(Obj);
}

namespace detail {

TObject* RecordObject(const Variant& Value) {
  ComPtr<IDispatch> Disp;
  VariantToDispatch(DerefVariant(Value), Disp);
  return Disp ? GetWrappedObject(Disp.Get()) : nullptr;
}

namespace {

// "__TGUID__Wrapper" stands for the record TGUID.
AnsiString RecordName(TClass Wrapper) {
  const AnsiString Want(Wrapper->ClassName());
  return Want.size() > 11 ? Want.substr(2, Want.size() - 11) : Want;
}

}  // namespace

void MissingRecord(TClass Expected, bool Skip) {
  const char* Text = "A %s record is needed, not nil";
  if (Skip) throw ENoRecord(Text, {RecordName(Expected)});
  throw EScriptError(Text, {RecordName(Expected)});
}

void WrongRecord(const Variant& Value, TClass Expected) {
  TObject* Obj = RecordObject(Value);
  if (!Obj) MissingRecord(Expected, true);
  if (!Obj->Is<TDCRecordWrapper>()) RaiseIntfCastError();
  throw EScriptError("%s is not a %s record", {AnsiString(Obj->ClassName()), RecordName(Expected)});
}

}  // namespace detail

TSysCharSet CharSetOf(const Variant& Value) {
  const Variant& V = DerefVariant(Value);
  TSysCharSet Chars;
  if (VarIsArray(V)) {
    for (Integer I = VarArrayLowBound(V, 1), Hi = VarArrayHighBound(V, 1); I <= Hi; ++I) {
      const Variant E = VarArrayGet(V, {I});
      Chars.Include(E.Type() == varString || E.Type() == varOleStr ? VariantToChar(E) : AnsiChar(E.AsInteger()));
    }
    return Chars;
  }
  for (Integer C = 0; C < 256; ++C)
    if (InSet(C, V)) Chars.Include(AnsiChar(C));
  return Chars;
}

namespace {

void RegisterInterfaceLine(const TEntry& E, const char* UnitName) {
  const TTypeInfo* Parent = nullptr;
  if (E.Parent != GUID_NULL) {
    const TRegisteredIntfInfo* P = FindRegisteredInterface(E.Parent);
    Parent = P && P->TypeInfo ? P->TypeInfo : E.Parent == IInterface::IID ? TypeInfoIInterface() : nullptr;
  }
  RegisterInterface(E.IID, NewInterfaceTypeInfo(E.Name, Parent, E.IID, UnitName));
}

void RegisterEntry(const TEntry& E, const char* UnitName) {
  switch (E.Kind) {
    case TKind::Member:
      if (E.Slot >= 0) {
        const std::vector<TTypeEntry> Types = E.Types();
        const TMethodTypeInfo* Type = HeadingType(E.Name, E.Text, E.CppParams);
        TMethodInfo* M = RegisterInterfaceMethod(E.IID, E.Name, Type, TTypeList(std::span<const TTypeEntry>(Types)),
                                                 E.Slot, E.Invoker, ccRegister);
        if (M && E.TakesNil) AcceptNil(*M, E.TakesNil);
        break;
      }
      [[fallthrough]];
    case TKind::Routine: {
      const std::vector<TTypeEntry> Types = E.Types();
      TMethodInfo* M = RegisterNativeRoutine(E.Owner ? E.Owner() : nullptr, E.Name, E.Text, E.MemberKind, Types,
                                             E.CppParams, E.Invoker);
      if (M && E.TakesNil) AcceptNil(*M, E.TakesNil);
      if (M) SetReadsInPlace(*M, E.InPlace && E.Invoker == E.InPlace);
      break;
    }
    case TKind::RecordType: RegisterRecordType(E.Name, E.Invoker); break;
    case TKind::Constant: RegisterConstant(E.Name, ConstantValue(E.Value)); break;
    case TKind::Field:  // a field is reached through accessors, like a property
    case TKind::Property:
      if (E.GetterName || E.SetterName) {
        RegisterInterfaceProperty(E.IID, E.Name, E.IndexCount, E.IsDefault, E.GetterName ? E.GetterName : "",
                                  E.SetterName ? E.SetterName : "", E.Text);
        break;
      }
      RegisterProperty(E.Owner(), E.Name, E.IndexCount, E.IsDefault, E.Invoker, E.Setter, E.Text);
      break;
    case TKind::Variable: RegisterVariable(E.Name, E.Invoker, E.Setter); break;
    case TKind::Event:
    case TKind::Handler:
      if (E.Register) E.Register();
      break;
    case TKind::Interface: RegisterInterfaceLine(E, UnitName); break;
    case TKind::Class: break;  // classes go in one sorted run below
  }
}

}  // namespace

namespace {

bool ByClassName(TClass A, TClass B) { return CompareText(A->ClassName(), B->ClassName()) < 0; }

// The members and the properties go type by type: the interfaces' first, then the classes' in
// the order of their names, each type's lines in the order of the table.
void RegisterByType(const TUnit& Unit, TKind Kind) {
  std::vector<const TEntry*> Lines;
  for (const TEntry& E : Unit.Entries)
    if (E.Kind == Kind) Lines.push_back(&E);
  std::stable_sort(Lines.begin(), Lines.end(), [](const TEntry* A, const TEntry* B) {
    if (!A->Owner || !B->Owner) return A->Owner == nullptr && B->Owner != nullptr;
    return ByClassName(A->Owner(), B->Owner());
  });
  for (const TEntry* E : Lines) RegisterEntry(*E, Unit.Name);
}

}  // namespace

void RegisterUnit(const TUnit& Unit) {
  for (size_t K = 0; K < cKindCount; ++K) {
    const auto Kind = TKind(K);
    if (Kind == TKind::Class) {
      std::vector<TClass> Classes;
      for (const TEntry& E : Unit.Entries)
        if (E.Kind == TKind::Class) Classes.push_back(E.Owner());
      std::stable_sort(Classes.begin(), Classes.end(), ByClassName);
      for (TClass C : Classes) RegisterScriptClass(C);
      continue;
    }
    if (Kind == TKind::Member || Kind == TKind::Property) {
      RegisterByType(Unit, Kind);
      continue;
    }
    for (const TEntry& E : Unit.Entries)
      if (E.Kind == Kind) RegisterEntry(E, Unit.Name);
  }
}

TTotals CountEntries(const TUnit& Unit) {
  TTotals Totals{};
  for (const TEntry& E : Unit.Entries) ++Totals[size_t(E.Kind)];
  return Totals;
}

}  // namespace qw::bind
