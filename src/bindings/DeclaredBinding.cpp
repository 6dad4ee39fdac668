#include "bindings/DeclaredBinding.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

#include "base/Currency.h"
#include "base/NameMap.h"
#include "base/Strings.h"
#include "server/EndingObjects.h"

namespace qw::bind {

namespace declared {

namespace {

/// The interfaces the declared units registered, for finding what a host object answers below
/// the interface a method hands it out as.
struct TDeclaredTree {
  std::mutex Lock;
  std::unordered_set<const idl::TInterfaceDesc*> Known;
  std::unordered_map<const idl::TInterfaceDesc*, std::vector<const idl::TInterfaceDesc*>> Children;
};
TDeclaredTree& Tree() {
  static TDeclaredTree T;
  return T;
}

void Know(const idl::TInterfaceDesc* D) {
  TDeclaredTree& T = Tree();
  std::lock_guard Guard(T.Lock);
  for (; D && T.Known.insert(D).second; D = D->Parent)
    if (D->Parent) T.Children[D->Parent].push_back(D);
}

/// The most derived registered interface below Desc that Intf answers.
const idl::TInterfaceDesc* MostDerived(IInterface* Intf, const idl::TInterfaceDesc* Desc) {
  TDeclaredTree& T = Tree();
  for (bool Deeper = true; Desc && Deeper;) {
    Deeper = false;
    std::vector<const idl::TInterfaceDesc*> Below;
    {
      std::lock_guard Guard(T.Lock);
      auto It = T.Children.find(Desc);
      if (It == T.Children.end()) break;
      Below = It->second;
    }
    for (const idl::TInterfaceDesc* Child : Below) {
      void* Found = nullptr;
      if (Intf->QueryInterface(Child->IID, &Found) >= 0 && Found) {
        static_cast<IInterface*>(Found)->Release();
        Desc = Child;
        Deeper = true;
        break;
      }
    }
  }
  return Desc;
}

/// A host interface implemented outside our objects, as an object scripts can hold: its class
/// (one per declared interface) answers the interface and its ancestors, so the engine finds the
/// registered methods of that chain.
class THostInterface : public TObject {
public:
  static TClass StaticClass() {
    static const TMetaClass Meta("THostInterface", TObject::StaticClass(), "DeclaredBinding");
    return &Meta;
  }
  TClass ClassType() const override { return FClass; }
  /// An object that can end (IEndingObject) is watched: when it ends, this holder is freed and
  /// the scripts' wrappers of it refuse as those of any freed object do.
  THostInterface(IInterface* Intf, const idl::TInterfaceDesc* Desc) : FIntf(Intf), FDesc(Desc), FClass(ClassOf(Desc)) {
    FSink.Holder = this;
    if (Supports(Intf, FEnding) && FAILED(FEnding->AdviseEnd(&FSink))) {
      FEnding = nullptr;
      FIntf = nullptr;
    }
  }
  ~THostInterface() override {
    if (FEnding) FEnding->UnadviseEnd(&FSink);
  }
  IInterface* Held() const { return FIntf.Get(); }

protected:
  // The held interface is the most derived one, so its table serves its ancestors' slots too.
  void* InterfaceOf(const GUID& IID) override {
    for (const idl::TInterfaceDesc* D = FDesc; D; D = D->Parent)
      if (D->IID == IID) return FIntf.Get();
    return IID == IInterface::IID ? FIntf.Get() : nullptr;
  }

private:
  /// Frees the holder when the object ends; lives as long as the holder (and is not counted).
  struct TEndSink final : IEndSink {
    HRESULT QueryInterface(const GUID& IID, void** Obj) override {
      *Obj = IID == IEndSink::IID || IID == IInterface::IID ? this : nullptr;
      return *Obj ? S_OK : E_NOINTERFACE;
    }
    Integer AddRef() override { return 1; }
    Integer Release() override { return 1; }
    HRESULT ObjectEnded() override {
      Free(Holder);
      return S_OK;
    }
    THostInterface* Holder = nullptr;
  };
  ComPtr<IInterface> FIntf;
  const idl::TInterfaceDesc* FDesc;
  TClass FClass;
  TEndSink FSink;
  ComPtr<IEndingObject> FEnding;

  static TClass ClassOf(const idl::TInterfaceDesc* Desc) {
    if (!Desc) return StaticClass();
    static std::mutex Lock;
    static std::unordered_map<const idl::TInterfaceDesc*, std::unique_ptr<TMetaClass>> Classes;
    std::lock_guard Guard(Lock);
    auto& C = Classes[Desc];
    if (!C) C = std::make_unique<TMetaClass>(Desc->Name, StaticClass(), Desc->Unit);
    return C.get();
  }
};

/// The wrapper classes record results come back in, by record type.
struct TRecordClass {
  TDCRecordWrapper* (*Make)();
  TClass Class;
};
struct TRecordClasses {
  std::mutex Lock;
  std::unordered_map<std::type_index, TRecordClass> Of;
};
TRecordClasses& RecordClasses() {
  static TRecordClasses R;
  return R;
}
const TRecordClass* RecordClassOf(const std::type_info& Type) {
  TRecordClasses& R = RecordClasses();
  std::lock_guard Guard(R.Lock);
  auto It = R.Of.find(Type);
  return It == R.Of.end() ? nullptr : &It->second;  // entries are never removed
}

}  // namespace

void HostInterfaceToVariant(IInterface* Intf, const idl::TInterfaceDesc* Desc, Variant& V) {
  if (!Intf) {
    V = Null();
    return;
  }
  ComPtr<IDispatch> Disp;
  if (Supports(Intf, Disp) || GetImplementingObject(Intf)) {
    ComPtr<IInterface> Own(Intf);
    InterfaceResultToVariant(Own, V);
    return;
  }
  // An interface handed out as an ancestor (a primitive of an iterator) is held as the most
  // derived one the object answers, so scripts reach the methods of what it is.
  Desc = MostDerived(Intf, Desc);
  ComPtr<IInterface> Held(Intf);
  if (Desc && Desc != &idl::Desc_IInterface) {
    void* Found = nullptr;
    if (Intf->QueryInterface(Desc->IID, &Found) >= 0 && Found) Held = ComPtr<IInterface>::Take(static_cast<IInterface*>(Found));
  }
  auto* Holder = new THostInterface(Held.Get(), Desc);
  if (!Holder->Held()) {  // an object that has ended is none
    Free(Holder);
    V = Null();
    return;
  }
  TDCompWrapper* W = GetOrCreateWrapper(Holder, false);
  V = Variant(static_cast<IDispatch*>(W));
  W->TakeOwnership();  // the script's references now decide the holder's life
}

void InterfaceNotSupported() { throw EScriptError("Interface not supported"); }

void WrongArgumentCount(size_t Given, size_t Least, size_t Most) {
  throw EScriptError("Wrong number of arguments: %d given, %d to %d taken",
                     {Integer(Given), Integer(Least), Integer(Most)});
}

namespace {
bool IsScriptNil(const Variant& V) {
  if (V.Type() == varEmpty || V.Type() == varNull) return true;
  return (V.Type() == varInteger || V.Type() == varSmallint || V.Type() == varByte || V.Type() == varInt64) &&
         V.AsInt64() == 0;
}
}  // namespace

IInterface* QueryScriptInterface(const Variant& V, const GUID& IID) {
  if (IsScriptNil(V)) return nullptr;
  if (V.Type() != varDispatch && V.Type() != varUnknown) InterfaceNotSupported();
  ComPtr<IInterface> Unk;
  VariantToInterface(V, Unk);
  if (!Unk) return nullptr;
  void* Found = nullptr;
  if (Unk->QueryInterface(IID, &Found) >= 0 && Found) return static_cast<IInterface*>(Found);
  // A wrapper over an object of ours: the object's own interface.
  ComPtr<IDispatch> Disp;
  VariantToDispatch(V, Disp);
  if (TDCompWrapper* W = WrapperOf(Disp.Get())) {
    if (W->ObjectGone()) throw EScriptError("The object given has been freed");
    if (auto* Host = dynamic_cast<THostInterface*>(W->WrappedObject()))
      if (Host->Held()->QueryInterface(IID, &Found) >= 0 && Found) return static_cast<IInterface*>(Found);
    if (IInterface* Held = W->HeldInterface(); Held && Held->QueryInterface(IID, &Found) >= 0 && Found)
      return static_cast<IInterface*>(Found);
    ComPtr<IInterface> Intf;
    if (GetObjectInterface(W->WrappedObject(), IID, Intf)) return Intf.Detach();
  }
  InterfaceNotSupported();
}

void* ScriptAddress(const Variant& Arg) {
  const Variant& V = DerefVariant(Arg);
  switch (V.Type()) {
    case varEmpty:
    case varNull: return nullptr;
    case varByte:
    case varSmallint:
    case varInteger:
    case varWord:
    case varLongWord:
    case varInt64: return reinterpret_cast<void*>(NativeInt(V.AsInt64()));
    default: return VariantToPointer(V);
  }
}

IDCRecordWrapper* RecordWrapperOf(const Variant& Arg) {
  const Variant& V = DerefVariant(Arg);
  if (IsScriptNil(V)) return nullptr;
  ComPtr<IInterface> Unk;
  if (V.Type() == varDispatch || V.Type() == varUnknown) VariantToInterface(V, Unk);
  void* Found = nullptr;
  if (!Unk || Unk->QueryInterface(IDCRecordWrapper::IID, &Found) < 0 || !Found) InterfaceNotSupported();
  auto* Wrapper = static_cast<IDCRecordWrapper*>(Found);
  Wrapper->Release();  // the script's value keeps it
  return Wrapper;
}

void WrongRecord(const char* RecordName) { throw EScriptError("The record is not a %s", {AnsiString(RecordName)}); }

void WrongRecord(const std::type_info& Type) {
  // The name scripts know the record by: its wrapper class's, less the decoration.
  AnsiString Name = "record of this type";
  if (const TRecordClass* C = RecordClassOf(Type)) {
    Name = C->Class->ClassName();
    if (Name.starts_with("__") && Name.ends_with("__Wrapper")) Name = Name.substr(2, Name.size() - 11);
  }
  throw EScriptError("The record is not a %s", {Name});
}

TDCRecordWrapper* NewRecordWrapper(const std::type_info& Type) {
  const TRecordClass* C = RecordClassOf(Type);
  if (!C) throw EScriptError("No record wrapper answers this record type");
  return C->Make();
}

void SetBytesToVariant(const std::string& Bytes, Variant& V) { SetToVariant(Bytes.data(), Integer(Bytes.size()), V); }

std::string VariantToSetBytes(const Variant& V, size_t Size) {
  std::string Bytes(Size, '\0');
  VariantToSet(Bytes.data(), Integer(Size), V);
  return Bytes;
}

AnsiChar ScriptAnsiChar(const Variant& V) {
  const Variant& D = DerefVariant(V);
  if (D.Type() == varString || D.Type() == varOleStr) return VariantToChar(D);
  return AnsiChar(D.AsInteger());
}

WideChar ScriptWideChar(const Variant& V) {
  const Variant& D = DerefVariant(V);
  if (D.Type() == varString || D.Type() == varOleStr) {
    const WideString S = D.AsWideString();
    return S.empty() ? u'\0' : S[0];
  }
  return WideChar(D.AsInteger());
}

}  // namespace declared

void UseRecordWrapper(const std::type_info& Record, TClass Class, TDCRecordWrapper* (*Make)()) {
  declared::TRecordClasses& R = declared::RecordClasses();
  std::lock_guard Guard(R.Lock);
  R.Of.try_emplace(Record, declared::TRecordClass{Make, Class});
}

void RegisterRecordFields(TClass Class, std::span<const TRecordField> Fields) {
  for (const TRecordField& F : Fields) RegisterProperty(Class, F.Name, 0, false, F.Get, F.Set, F.TypeName);
}

void RegisterDeclaredRoutines(const TDeclaredUnit& Unit) { RegisterUnit(TUnit{Unit.Unit->Name, Unit.Routines}); }

const char* RowName(const TDeclaredInterface& Intf, const TShapeRow& Row) {
  return Row.Name ? Row.Name : Intf.Desc->Ops[Row.Op].Name;
}

namespace {

bool CrossesAsRecord(idl::TKind Kind) { return Kind == idl::TKind::Record || Kind == idl::TKind::GUID; }

/// The engine's type entry of a declared parameter or result: a record crosses as its wrapper's
/// dispatch, an open array as an open-array type of its element (each array a code of its own).
TTypeEntry EntryOfKind(idl::TKind Kind, bool OpenArray) {
  TTypeEntry E = CrossesAsRecord(Kind)                                ? TypeInfoIInterface()
                 : Kind == idl::TKind::Int64 || Kind == idl::TKind::UInt64 ? TE<Int64>()
                 : Kind == idl::TKind::Untyped                        ? teUntyped
                                                                      : TypeEntryOfKind(Kind);
  return OpenArray ? RegisterOpenArrayType(E) : E;
}

/// An operation that takes or answers records: registered with the register convention, as the
/// adapters that turn wrappers into records and back are.
bool TakesRecords(const idl::TOperationDesc& Op) {
  for (const idl::TParamDesc& P : Op.Params)
    if (CrossesAsRecord(P.Kind) || P.OpenArray || P.Kind == idl::TKind::Untyped) return true;
  return Op.ResultType && CrossesAsRecord(Op.ResultKind);
}

}  // namespace

void RegisterDeclaredInterfaceType(const idl::TInterfaceDesc& Desc) {
  declared::Know(&Desc);
  for (const idl::TInterfaceDesc* D = &Desc; D; D = D->Parent) {
    TRegisteredIntfInfo* E = FindRegisteredInterface(D->IID);
    if (!E || !E->TypeInfo || !FindRegisteredInterfaceByName(D->Name)) RegisterInterface(D->IID, DeclaredInterfaceTypeInfo(*D));
  }
}

namespace {

void RegisterRow(const idl::TInterfaceDesc& Desc, const TShapeRow& Row, std::string_view Name) {
  const idl::TOperationDesc& Op = Desc.Ops[Row.Op];
  std::vector<TTypeEntry> Types;
  // A var open array is the script's own array, so that what the callee writes reaches it.
  for (const idl::TParamDesc& P : Op.Params)
    Types.push_back(P.OpenArray && P.Mode == idl::TParamMode::Var && !CrossesAsRecord(P.Kind)
                        ? TE<Variant>()
                        : EntryOfKind(P.Kind, P.OpenArray));
  if (Op.ResultType) Types.push_back(EntryOfKind(Op.ResultKind, false));
  const Byte Conv = Op.Conv == idl::TCallConv::Safecall && !TakesRecords(Op) ? ccSafeCall : ccRegister;
  RegisterSlotInterfaceMethod(Desc.IID, Name, DeclaredMethodType(Op), TTypeList{std::span<const TTypeEntry>(Types)},
                              Op.Slot, Row.Invoker, &Row, Conv);
}

}  // namespace

void RegisterDeclaredMethods(const TDeclaredInterface& Intf) {
  RegisterDeclaredInterfaceType(*Intf.Desc);
  for (const TShapeRow& Row : Intf.Rows) RegisterRow(*Intf.Desc, Row, RowName(Intf, Row));
}

void RegisterDeclaredMethodAlso(const TDeclaredInterface& Intf, std::string_view Method, const char* SecondName) {
  for (const TShapeRow& Row : Intf.Rows)
    if (CompareNames(RowName(Intf, Row), Method) == 0) return RegisterRow(*Intf.Desc, Row, SecondName);
}

void RegisterDeclaredProperties(const TDeclaredInterface& Intf) {
  for (const idl::TPropertyDesc& P : Intf.Desc->Props)
    RegisterInterfaceProperty(Intf.Desc->IID, P.Name, P.IndexCount, P.IsDefault, P.Getter ? P.Getter : "",
                              P.Setter ? P.Setter : "", P.TypeName);
}

void RegisterDeclaredInterfaces(const TDeclaredUnit& Unit) {
  for (const TDeclaredInterface& I : Unit.Interfaces) RegisterDeclaredMethods(I);
  for (const TDeclaredInterface& I : Unit.Interfaces) RegisterDeclaredProperties(I);
}

Variant DeclaredConstantValue(const idl::TConstDesc& C) {
  using K = idl::TKind;
  switch (C.Kind) {
    case K::ShortInt: return Variant(static_cast<signed char>(C.Int));
    case K::Byte: return Variant(static_cast<unsigned char>(C.Int));
    case K::SmallInt: return Variant(static_cast<short>(C.Int));
    case K::Word: return Variant(static_cast<unsigned short>(C.Int));
    case K::Cardinal: return Variant(static_cast<unsigned>(C.Int));
    case K::Int64:
    case K::UInt64: return Variant(C.Int);
    case K::Boolean:
    case K::WordBool:
    case K::LongBool: return Variant(C.Int != 0);
    case K::Single:
    case K::Double:
    case K::Extended: return Variant(C.Float);
    case K::DateTime: return VarFromDateTime(C.Float);
    case K::Currency: return Variant(Currency::FromRaw(C.Int));
    case K::AnsiChar:
    case K::AnsiString:
    case K::PAnsiChar: return Variant(AnsiString(C.Text));
    case K::WideChar:
    case K::WideString:
    case K::PWideChar: return Variant(Utf8ToWide(C.Text));
    case K::Set: {
      Variant V;
      declared::SetBytesToVariant(std::string(C.Text), V);
      return V;
    }
    default: return Variant(Integer(C.Int));  // Integer, enumeration values
  }
}

namespace {

bool IsHiddenConstant(const TDeclaredUnit& Unit, std::string_view Name) {
  for (const char* H : Unit.HiddenConstants)
    if (Name == H) return true;
  return false;
}

}  // namespace

void RegisterDeclaredConstants(const TDeclaredUnit& Unit) {
  for (const idl::TEnumDesc* E : Unit.Unit->Enums)
    for (size_t I = 0; I < E->Names.size(); ++I) RegisterConstant(E->Names[I], Variant(Integer(I)));
  for (const idl::TConstDesc& C : Unit.Unit->Consts)
    if (!IsHiddenConstant(Unit, C.Name)) RegisterConstant(C.Name, DeclaredConstantValue(C));
}

std::vector<std::string> DeclaredMethodNames(const TDeclaredInterface& Intf) {
  std::vector<std::string> Names;
  for (const TShapeRow& Row : Intf.Rows) Names.emplace_back(RowName(Intf, Row));
  return Names;
}

TDeclaredTotals CountDeclared(const TDeclaredUnit& Unit) {
  TDeclaredTotals T;
  T.Interfaces = Unit.Interfaces.size();
  // A property counts when scripts can read it: its getter is registered in its interface or
  // in an ancestor the table holds.
  auto Registered = [&](const idl::TInterfaceDesc* D, std::string_view Name) {
    for (; D; D = D->Parent)
      for (const TDeclaredInterface& I : Unit.Interfaces)
        if (I.Desc == D)
          for (const std::string& N : DeclaredMethodNames(I))
            if (N == Name) return true;
    return false;
  };
  for (const TDeclaredInterface& I : Unit.Interfaces) {
    T.Methods += I.Rows.size();
    for (const idl::TPropertyDesc& P : I.Desc->Props) T.Properties += Registered(I.Desc, P.Getter);
  }
  T.Routines = Unit.Routines.size();
  for (const idl::TEnumDesc* E : Unit.Unit->Enums) T.Constants += E->Names.size();
  T.Constants += Unit.Unit->Consts.size() - Unit.HiddenConstants.size();
  return T;
}

}  // namespace qw::bind
