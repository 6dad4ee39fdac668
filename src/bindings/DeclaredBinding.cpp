#include "bindings/DeclaredBinding.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/Currency.h"
#include "base/Strings.h"

namespace qw::bind {

namespace declared {

namespace {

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
  THostInterface(IInterface* Intf, const idl::TInterfaceDesc* Desc) : FIntf(Intf), FDesc(Desc), FClass(ClassOf(Desc)) {}
  IInterface* Held() const { return FIntf.Get(); }

protected:
  void* InterfaceOf(const GUID& IID) override {
    for (const idl::TInterfaceDesc* D = FDesc; D; D = D->Parent)
      if (D->IID == IID) return FIntf.Get();
    return IID == IInterface::IID ? FIntf.Get() : nullptr;
  }

private:
  ComPtr<IInterface> FIntf;
  const idl::TInterfaceDesc* FDesc;
  TClass FClass;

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
  TDCompWrapper* W = GetOrCreateWrapper(new THostInterface(Intf, Desc), false);
  V = Variant(static_cast<IDispatch*>(W));
  W->TakeOwnership();  // the script's references now decide the holder's life
}

void InterfaceNotSupported() { throw EScriptError("Interface not supported"); }

void WrongArgumentCount(size_t Given, size_t Least, size_t Most) {
  throw EScriptError("Wrong number of arguments: %d given, %d to %d taken",
                     {Integer(Given), Integer(Least), Integer(Most)});
}

IInterface* QueryScriptInterface(const Variant& V, const GUID& IID) {
  if (V.Type() == varEmpty || V.Type() == varNull) return nullptr;
  if ((V.Type() == varInteger || V.Type() == varSmallint || V.Type() == varByte) && V.AsInteger() == 0)
    return nullptr;  // a script's nil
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
    if (auto* Host = dynamic_cast<THostInterface*>(W->WrappedObject()))
      if (Host->Held()->QueryInterface(IID, &Found) >= 0 && Found) return static_cast<IInterface*>(Found);
    if (IInterface* Held = W->HeldInterface(); Held && Held->QueryInterface(IID, &Found) >= 0 && Found)
      return static_cast<IInterface*>(Found);
    ComPtr<IInterface> Intf;
    if (GetObjectInterface(W->WrappedObject(), IID, Intf)) return Intf.Detach();
  }
  InterfaceNotSupported();
}

IDCRecordWrapper* RecordWrapperOf(const Variant& Arg) {
  const Variant& V = DerefVariant(Arg);
  if (V.Type() == varEmpty || V.Type() == varNull) return nullptr;
  if ((V.Type() == varInteger || V.Type() == varSmallint || V.Type() == varByte) && V.AsInteger() == 0) return nullptr;
  ComPtr<IInterface> Unk;
  if (V.Type() == varDispatch || V.Type() == varUnknown) VariantToInterface(V, Unk);
  void* Found = nullptr;
  if (!Unk || Unk->QueryInterface(IDCRecordWrapper::IID, &Found) < 0 || !Found) InterfaceNotSupported();
  auto* Wrapper = static_cast<IDCRecordWrapper*>(Found);
  Wrapper->Release();  // the script's value keeps it
  return Wrapper;
}

void WrongRecord(const char* RecordName) { throw EScriptError("The record is not a %s", {AnsiString(RecordName)}); }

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

void RegisterDeclaredRoutines(const TDeclaredUnit& Unit) { RegisterUnit(TUnit{Unit.Unit->Name, Unit.Routines}); }

void RegisterDeclaredInterfaces(const TDeclaredUnit& Unit) {
  for (const TDeclaredInterface& I : Unit.Interfaces) RegisterDeclaredInterface(*I.Desc, I.Invokers);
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
  for (size_t I = 0; I < Intf.Desc->Ops.size() && I < Intf.Invokers.size(); ++I)
    if (!Intf.Desc->Ops[I].IsReserved() && (Intf.Invokers[I].Direct || Intf.Invokers[I].Safe))
      Names.emplace_back(Intf.Desc->Ops[I].Name);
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
    T.Methods += DeclaredMethodNames(I).size();
    for (const idl::TPropertyDesc& P : I.Desc->Props) T.Properties += Registered(I.Desc, P.Getter);
  }
  T.Routines = Unit.Routines.size();
  for (const idl::TEnumDesc* E : Unit.Unit->Enums) T.Constants += E->Names.size();
  T.Constants += Unit.Unit->Consts.size() - Unit.HiddenConstants.size();
  return T;
}

}  // namespace qw::bind
