// The dispatch wrappers through which scripts reach objects, classes and records, and the call
// of a registered method.
#include "script-engine/bridge/Bridge.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <cmath>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>

#include "base/Component.h"
#include "base/Events.h"
#include "base/Extended.h"
#include "base/Modules.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/VarArray.h"
#include "base/VarRec.h"
#include "script-engine/Startup.h"
#include "script-engine/core/Hub.h"
#include "script-engine/core/EngineBase.h"
#include "script-engine/bridge/BridgeImpl.h"

namespace qw {

using namespace se;

// --- Dispatch wrappers -------------------------------------------------------------------------

namespace se {

/// The interfaces of the object's class that the registries know, with their registered parents.
void CollectInterfaces(TObject* Obj, std::vector<TRegisteredIntfInfo*>& List) {
  // Several interfaces can share a parent, so an entry already in the list is not added again.
  auto Add = [&](TRegisteredIntfInfo* E) {
    if (std::find(List.begin(), List.end(), E) == List.end()) List.push_back(E);
  };
  // Walks a copy, because FindOrAddInterfaceEntry below may add to Regs->Interfaces, which would
  // upset a loop running over the list itself.
  for (TRegisteredIntfInfo* E : std::vector<TRegisteredIntfInfo*>(Regs->Interfaces)) {
    if (!Obj->FindInterface(E->IID)) continue;
    Add(E);
    // Climbs to the root of the interface's ancestry. The parents are listed even when the class
    // does not name them itself, so their methods can be found by name as well.
    for (TRegisteredIntfInfo* P = E; P->Parent;) {
      P = FindOrAddInterfaceEntry(static_cast<const TInterfaceTypeInfo*>(P->Parent)->Guid);
      Add(P);
    }
  }
}

// The shared empty list that functions returning a reference hand out when there is no object, no
// registry or no registered interface.
const std::vector<TRegisteredIntfInfo*> NoInterfaces;

/// Whether Entry's method or property may be used on Obj: instance members need an object of
/// their class, class members the class or a descendant.
bool MemberFits(TClass Owner, TObject* Obj, TClass Class) {
  // A member without an owner class fits everywhere. When there is an object, its actual class
  // decides and Class is not looked at.
  if (!Owner) return true;
  TClass C = Obj ? Obj->ClassType() : Class;
  return C && C->InheritsFrom(Owner);
}

/// The interface pointer through which an interface method is called: the object's own
/// implementation of the method's interface, else one of a registered descendant.
void* InterfaceForMethod(TObject* Obj, TIntfMethodInfo* M) {
  // Looks for the method's own interface first, then for a registered interface that has it among
  // its ancestors and that the object does implement. A descendant's method table begins with its
  // parent's, so its pointer serves for the parent's methods. Throws when neither is found.
  if (!Obj) throw EScriptError("Interface method %s called without an object", {M->Name});
  if (void* P = Obj->FindInterface(M->Owner->IID)) return P;
  for (TRegisteredIntfInfo* E : Regs->Interfaces)
    for (TRegisteredIntfInfo* P = E; P && P->Parent;) {
      P = FindRegisteredInterface(static_cast<const TInterfaceTypeInfo*>(P->Parent)->Guid);
      if (P == M->Owner) {
        if (void* Found = Obj->FindInterface(E->IID)) return Found;
        // E descends from the right interface, but this object does not implement it; the search
        // goes on with the next registered interface.
        break;
      }
    }
  throw EScriptError("%s does not implement the interface of %s", {AnsiString(Obj->ClassName()), M->Name});
}

// Reads a registered field straight from the object's memory at its offset. The caller has to make
// sure that Obj is of the field's class, as GetPath does with MemberFits. A field kind not listed
// here reads as an empty Variant.
Variant ReadField(const TObject* Obj, const TFieldInfo* F) {
  const Byte* P = reinterpret_cast<const Byte*>(Obj) + F->Offset;
  // The argument supplies the type and the size. Copying the bytes puts no alignment demand on the
  // field's address.
  auto Get = [P](auto Value) {
    std::memcpy(&Value, P, sizeof(Value));
    return Value;
  };
  switch (F->FieldKind) {
    case fkShortInt: return Variant(Get(std::int8_t()));
    case fkByte: return Variant(Get(std::uint8_t()));
    case fkSmallInt: return Variant(Get(std::int16_t()));
    case fkWord: return Variant(Get(std::uint16_t()));
    case fkInteger: return Variant(Get(Integer()));
    case fkCardinal: return Variant(Get(Cardinal()));
    case fkSingle: return Variant(double(Get(float())));
    case fkDouble: return Variant(Get(double()));
    // The field takes ten bytes and is converted to double, so digits beyond double precision are
    // lost.
    case fkExtended: {
      Byte B[10];
      std::memcpy(B, P, 10);
      return Variant(ExtendedToDouble(B));
    }
    case fkComp: return Variant(double(Get(Int64())));
    case fkCurrency: return Variant(Currency::FromRaw(Get(Int64())));
    // String fields are live string objects, so they are read through their type and not as bytes.
    case fkString: return Variant(*reinterpret_cast<const AnsiString*>(P));
    case fkWideString: return Variant(*reinterpret_cast<const WideString*>(P));
    default: return Variant();
  }
}

// The counterpart of ReadField, with the same demand on Obj. Src may be a reference and is
// followed first. Kinds not listed leave the object unchanged.
void WriteField(TObject* Obj, const TFieldInfo* F, const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  Byte* P = reinterpret_cast<Byte*>(Obj) + F->Offset;
  auto Put = [P](auto Value) { std::memcpy(P, &Value, sizeof(Value)); };
  switch (F->FieldKind) {
    // Signed and unsigned fields of one width share a store, because the same bits are written
    // either way; ReadField gives them their sign back.
    case fkShortInt:
    case fkByte: Put(std::uint8_t(OrdinalOf(V, otSByte))); break;
    case fkSmallInt:
    case fkWord: Put(std::uint16_t(OrdinalOf(V, otSWord))); break;
    case fkInteger:
    case fkCardinal: Put(std::uint32_t(OrdinalOf(V, otSLong))); break;
    case fkSingle: Put(float(V.AsDouble())); break;
    case fkDouble: Put(V.AsDouble()); break;
    case fkExtended: DoubleToExtended(V.AsDouble(), *reinterpret_cast<Byte(*)[10]>(P)); break;
    // The field holds a whole number, so the value is rounded by the current rounding mode; with
    // the usual half-to-even mode 2.5 is stored as 2.
    case fkComp: Put(Int64(std::nearbyint(V.AsDouble()))); break;
    case fkCurrency: Put(V.AsCurrency().Raw()); break;
    // Assigning through the string type lets the old text be released. Copying bytes over it would
    // leak that text and break ownership of the new one.
    case fkString: *reinterpret_cast<AnsiString*>(P) = V.AsString(); break;
    case fkWideString: *reinterpret_cast<WideString*>(P) = V.AsWideString(); break;
    default: break;
  }
}

// Reads a published property by its type. Args matter for object properties alone, where they
// index the default property of the object held. Status is set on that path; elsewhere it keeps
// the caller's value.
Variant PublishedGet(TObject* Obj, const TPropInfo* Prop, std::span<Variant> Args, HRESULT& Status) {
  switch (PropType(Prop)) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkWChar: {
      Int64 Value = GetOrdProp(Obj, Prop);
      // A Boolean has to reach the script as True or False and not as the number 1 or 0.
      if (Prop->PropType == BooleanInfo) return Variant(Value != 0);
      return Variant(Integer(Value));
    }
    case tkInt64: return Variant(GetInt64Prop(Obj, Prop));
    case tkFloat: return Variant(GetFloatProp(Obj, Prop));
    case tkString:
    case tkLString: return Variant(GetStrProp(Obj, Prop));
    case tkWString: return Variant(GetWideStrProp(Obj, Prop));
    case tkClass: {
      TObject* Value = GetObjectProp(Obj, Prop);
      // A property holding nil answers Null, whether or not indexes were given.
      if (!Value) return Null();
      Variant Result;
      if (!Args.empty()) Status = DefaultPropertyGet(Value, Args, Result);
      else ObjectToDispatchVariant(Result, Value);
      return Result;
    }
    case tkVariant: return GetVariantProp(Obj, Prop);
    // Events go through the hook set by SetEventPropertyAccess. Without a reader they read as
    // Null, while PublishedPut throws when there is no writer.
    case tkMethod: return EventPropertyAccess().Read ? EventPropertyAccess().Read(Obj, Prop) : Null();
    default: return Variant();
  }
}

// Writes a published property. The value is the last argument and anything before it is an index,
// so Args must not be empty; CallMember checks that.
HRESULT PublishedPut(TObject* Obj, const TPropInfo* Prop, std::span<Variant> Args) {
  if (!Prop->SetProc) return DISP_E_MEMBERNOTFOUND;
  const Variant& V = DerefVariant(Args.back());
  switch (PropType(Prop)) {
    case tkSet: {
      // The set's storage type gives its size of 1, 2 or 4 bytes. Bits starts at zero, so the
      // bytes above a small set stay clear.
      const TOrdType Ord = static_cast<const TSetTypeInfo*>(Prop->PropType)->OrdType;
      Cardinal Bits = 0;
      VariantToSet(&Bits, Ord <= otUByte ? 1 : Ord <= otUWord ? 2 : 4, V);
      SetOrdProp(Obj, Prop, Bits);
      return S_OK;
    }
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkWChar: {
      // Booleans are mapped to 1 and 0 by hand, because a Variant's True is commonly -1 as a
      // number.
      Int64 Value = V.Type() == varBoolean ? (V.AsBoolean() ? 1 : 0) : V.AsInt64();
      // A Boolean property stores just 0 or 1, so a script value of 5 becomes 1.
      if (Prop->PropType == BooleanInfo) Value = Value != 0;
      SetOrdProp(Obj, Prop, Value);
      return S_OK;
    }
    case tkInt64: SetInt64Prop(Obj, Prop, V.AsInt64()); return S_OK;
    case tkFloat: SetFloatProp(Obj, Prop, V.AsDouble()); return S_OK;
    case tkString:
    case tkLString: SetStrProp(Obj, Prop, V.AsString()); return S_OK;
    case tkWString: SetWideStrProp(Obj, Prop, V.AsWideString()); return S_OK;
    case tkClass:
      // With indexes the property itself is not replaced: the value goes to the default property
      // of the object it holds, as in Memo.Lines[2] := S.
      if (Args.size() >= 2) {
        TObject* Held = GetObjectProp(Obj, Prop);
        return Held ? DefaultPropertyPut(Held, Args) : DISP_E_BADPARAMCOUNT;
      }
      if (V.Type() == varNull) SetObjectProp(Obj, Prop, nullptr);
      else if (V.Type() == varDispatch) SetObjectProp(Obj, Prop, ScriptVariantToObject(V));
      return S_OK;
    case tkVariant: SetVariantProp(Obj, Prop, V); return S_OK;
    case tkMethod:
      if (!EventPropertyAccess().Write)
        throw EScriptError("The event %s cannot be assigned by scripts", {AnsiString(Prop->Name)});
      EventPropertyAccess().Write(Obj, Prop, V);
      return S_OK;
    default: return S_OK;
  }
}

}  // namespace se

namespace {
// The hooks for reading and writing event properties, shared by all wrappers and replaced as a
// whole by SetEventPropertyAccess.
TEventPropertyAccess GEventAccess;
}

void SetEventPropertyAccess(const TEventPropertyAccess& Access) { GEventAccess = Access; }
const TEventPropertyAccess& EventPropertyAccess() { return GEventAccess; }

// The notification goes first, so that freeing the object below does not call ObjectFreed on a
// wrapper already being destroyed. Unlist needs FObject as its key and so runs before the pointer
// is cleared. The object is freed last, and only if this wrapper owns it.
TDCompWrapper::~TDCompWrapper() {
  if (FObject) RemoveFreeNotification(FObject, {ObjectFreed, this});
  if (FHeldInterface) FHeldInterface->Release();
  Unlist();
  if (FOwnsObject && FObject) Free(std::exchange(FObject, nullptr));
}

void TDCompWrapper::Unlist() {
  // FListed makes a second call harmless: ObjectFreed unlists the wrapper, and its destructor
  // tries again later.
  if (!FListed || !Regs) return;
  FListed = false;
  // The wrapper lists are the bridge's own: a pending registration leaves them as they are.
  TRegistries& R = *Regs.Raw();
  std::lock_guard Guard(R.WrapperLock);
  // FInSecondList has to name the list the wrapper was entered in, otherwise its entry would stay
  // behind with a dangling pointer.
  auto& Map = FInSecondList ? R.SecondWrappers : R.MainWrappers;
  auto It = Map.find(FObject);
  // The entry may already belong to a newer wrapper, since GetOrCreateWrapper replaces one whose
  // class no longer matches. Only the wrapper's own entry is removed.
  if (It != Map.end() && It->second == this) Map.erase(It);
}

// Answers for the wrapper's own interfaces first and then for those of the wrapped object. An
// interface of the object returns early, so the wrapper's count is not raised for a pointer that
// is not the wrapper's.
HRESULT TDCompWrapper::QueryInterface(const GUID& IID, void** Obj) {
  if (IID == IInterface::IID || IID == IDispatch::IID) *Obj = static_cast<IDispatch*>(this);
  else if (IID == IDCompWrapper::IID) *Obj = static_cast<IDCompWrapper*>(this);
  else if (FObject && FObject->GetInterface(IID, Obj)) return S_OK;
  else {
    *Obj = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

Integer TDCompWrapper::AddRef() { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

// The count is kept in a local because the wrapper may be gone by the time it is returned. The
// acquire-release order lets the thread that deletes see what other threads wrote before their
// releases.
Integer TDCompWrapper::Release() {
  Integer Count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (Count == 0) delete this;
  return Count;
}

// Makes the wrapper free its object when the last reference goes. The self-reference taken in
// SetWrappedObject has to be dropped for that, or the count could not reach zero. The flag is set
// before Release, because that call may run the destructor, which reads it.
void TDCompWrapper::TakeOwnership() {
  if (FOwnsObject) return;
  FOwnsObject = true;
  if (std::exchange(FHoldsSelf, false)) Release();  // the script's references now decide
}

// Changes the flag and not the lists, so it belongs before the wrapper is listed; Unlist chooses
// its map by this flag.
void TDCompWrapper::MarkTemporary() { FInSecondList = true; }

// Wrappers offer no type information: the count is 0 and GetTypeInfo refuses, so callers find
// members through GetIDsOfNames.
HRESULT TDCompWrapper::GetTypeInfoCount(Integer* Count) {
  *Count = 0;
  return S_OK;
}

HRESULT TDCompWrapper::GetTypeInfo(Integer, LCID, ITypeInfo** TypeInfo) {
  *TypeInfo = nullptr;
  return E_NOTIMPL;
}

// Called before a change to what the wrapper stands for: its object, its class or its runner.
// FBindings counts the changes of this wrapper, while the shared NamesVersion moves only if the
// wrapper is watched.
void TDCompWrapper::Rebound() {
  ++FBindings;
  if (FWatched) ++se::NamesVersion;
}

// Binds the wrapper to an object and asks to be told when that object is freed. The wrapper then
// holds a reference to itself, which ends in ObjectFreed, TakeOwnership or SetHeldInterface. A
// null object is stored without notification or self-reference.
void TDCompWrapper::SetWrappedObject(TObject* Obj) {
  Rebound();
  FObject = Obj;
  if (!Obj) return;
  AddFreeNotification(Obj, {ObjectFreed, this});
  AddRef();  // held while the object lives
  FHoldsSelf = true;
  // Remembered apart from the object, so that FindListed can tell when another object has come to
  // live at the same address.
  FObjectClass = Obj->ClassType();
}

void TDCompWrapper::SetWrappedClass(TClass Class) {
  Rebound();
  FClassRef = Class;
}

// Runs when the wrapped object is freed by someone else. Unlist comes first because it needs
// FObject as the key. Ownership is dropped so the destructor does not free the object again.
// Releasing the self-reference comes last, since it may delete the wrapper.
void TDCompWrapper::ObjectFreed(void* Data, TObject*) {
  auto* W = static_cast<TDCompWrapper*>(Data);
  W->Unlist();
  W->FObject = nullptr;
  W->FHeldInterface = nullptr;  // it belonged to the object
  W->FOwnsObject = false;
  if (std::exchange(W->FHoldsSelf, false)) W->Release();
}

void TDCompWrapper::SetHeldInterface(IInterface* Intf) {
  // The new interface is counted before the old one is released, so setting the same interface
  // again cannot drop its last reference in between.
  if (Intf) Intf->AddRef();
  if (FHeldInterface) FHeldInterface->Release();
  FHeldInterface = Intf;
  // The interface keeps the object alive, so the wrapper must not keep itself alive for the
  // object's sake: that cycle would never end.
  if (Intf && FHoldsSelf) {
    // The flag is cleared before Release, which may destroy the wrapper.
    FHoldsSelf = false;
    Release();
  }
}

// Turns the wrapper into the face of a running script. Once FRunnerClass is set, FindName answers
// from the runner's methods, the host's variables and the module's name, and no longer looks at
// the wrapped object. The pointers are stored without taking a reference.
void TDCompWrapper::BindRunner(TClass RunnerClass, IScriptHostVars* HostVars, TObject* Module) {
  Rebound();
  FRunnerClass = RunnerClass;
  FHostVars = HostVars;
  FModule = Module;
}

// A live object's actual class goes before the class reference, so members registered for
// descendants are found.
TClass TDCompWrapper::LookupClass() const { return FObject ? FObject->ClassType() : FClassRef; }

namespace {

/// The registered interfaces Obj implements, with their parents (see CollectInterfaces), kept per
/// class until an interface registers. Asked from a look-up in Obj (LookUpInObject).
const std::vector<TRegisteredIntfInfo*>& InterfacesOf(TObject* Obj) {
  if (Regs->Interfaces.empty()) return NoInterfaces;
  // The list is built for the first object of a class and reused for later ones. An empty list is
  // kept too, so a class without registered interfaces is not searched again.
  auto [It, Added] = Regs->ClassInterfaces.try_emplace(Obj->ClassType());
  if (Added) CollectInterfaces(Obj, It->second);
  return It->second;
}

}  // namespace

const std::vector<TRegisteredIntfInfo*>& TDCompWrapper::Interfaces() {
  if (!FObject || !Regs) return NoInterfaces;
  // The callback returns a pointer, so the kept list is handed on without being copied.
  return *LookUpInObject(FObject, [&](TRegistries&) { return &InterfacesOf(FObject); });
}

DISPID TDCompWrapper::FindName(std::string_view Name) {
  bool Lasting = false;
  return FindName(Name, Lasting);
}

// Resolves a name to a dispatch id; the order of the look-ups decides which member wins when names
// clash. Lasting tells the caller whether the answer may be kept: it is false where host
// variables, owned components or the wrapped object play a part.
DISPID TDCompWrapper::FindName(std::string_view Name, bool& Lasting) {
  Lasting = false;
  if (!Regs) return DISPID_UNKNOWN;
  if (FRunnerClass) {
    if (TMethodInfo* M = FindRunnerMethod(FRunnerClass, Name)) {
      Lasting = true;
      return M->DispID;
    }
    // A runner's methods are fixed by its class, but host variables can come and go, so a name
    // that gets this far is lasting only without them.
    Lasting = !FHostVars;
    if (FHostVars) {
      Integer Index = FHostVars->GetUserVarID(Name);
      // User variables take the ids from -2 down to -64999: index 0 becomes -2 and index 64997
      // becomes -64999. The ids -1 and 0 are reserved for DISPID_UNKNOWN and DISPID_VALUE. GetPath
      // and PutPath reverse this with -DispID - 2.
      if (Index >= 0 && Index <= 64997) return -2 - Index;
    }
    if (FModule && SameName(Name, FModule->ClassName())) return ExtraDispID(ekModule, FModule);
    return DISPID_UNKNOWN;
  }
  // An owned component goes before any registered member of the same name. Its id is its index
  // plus one, so index 0 becomes 1 and index 65534 becomes 65535, the end of the range that
  // GetPath reads as components. The id is a position, and it shifts when the owner's list
  // changes.
  if (auto* C = dynamic_cast<TComponent*>(FObject))
    if (TComponent* Owned = C->FindComponent(Name)) {
      Integer Index = Owned->ComponentIndex();
      if (Index < 65535) return Index + 1;
    }
  // Without an object every answer below comes from the registries and the wrapped class.
  Lasting = !FObject;
  TClass Cls = LookupClass();
  if (TMethodInfo* M = FindClassMethod(Cls, Name)) return M->DispID;
  const auto& Intfs = Interfaces();
  // The methods of all interfaces are tried before any interface property, so a method wins even
  // over a property of an interface earlier in the list.
  for (TRegisteredIntfInfo* E : Intfs) {
    auto It = E->Methods.find(Name);
    if (It != E->Methods.end()) return It->second->DispID;
  }
  for (TRegisteredIntfInfo* E : Intfs) {
    auto It = E->Properties.find(Name);
    if (It != E->Properties.end()) return It->second->DispID;
  }
  // A registered property is the binding's own choice: it wins over a published one.
  if (TPropertyInfo* P = FindClassProperty(Cls, Name)) return P->DispID;
  if (FObject)
    if (const TPropInfo* P = GetPropInfo(FObject->ClassType(), Name)) return ExtraDispID(ekPublished, P);
  // Global names come after the object's own members. Registered fields come last, so a class,
  // constant or variable of the same name hides a field.
  if (TRegisteredClassInfo* E = FindRegisteredClass(Name)) return ExtraDispID(ekClassRef, E->RegClass);
  if (TRegisteredConstInfo* C = FindRegisteredConstant(Name)) return C->DispID;
  if (TVarInfo* V = FindRegisteredVariable(Name)) return V->DispID;
  if (TFieldInfo* F = FindClassField(Cls, Name)) return F->DispID;
  return DISPID_UNKNOWN;
}

// Rechecks a name that FindName did not find, without the full search. True means the name is
// still missing; false means it has to be looked up again. The index limits must stay the same as
// in FindName.
bool TDCompWrapper::StillMisses(std::string_view Name) {
  if (!Regs) return false;
  if (FRunnerClass) {
    if (!FHostVars) return true;
    const Integer Index = FHostVars->GetUserVarID(Name);
    return Index < 0 || Index > 64997;
  }
  // Past the owned components an object's answers come from its class and the registries.
  if (!FObject || FClassRef || FObject->ClassType() != FObjectClass) return false;
  // A component can have gained an owned component of that name since the miss; an object that is
  // no component has none to search.
  auto* C = dynamic_cast<TComponent*>(FObject);
  return !C || !C->FindComponent(Name);
}

// Resolves the member name alone. Further names would be named arguments, which are marked unknown
// without affecting the status.
HRESULT TDCompWrapper::GetIDsOfNames(const GUID&, const WideString* Names, Integer NameCount, LCID, DISPID* DispIDs) {
  if (NameCount <= 0) return S_OK;
  DispIDs[0] = FindName(WideToUtf8(Names[0]));
  for (Integer I = 1; I < NameCount; ++I) DispIDs[I] = DISPID_UNKNOWN;
  return DispIDs[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT TDCompWrapper::Invoke(DISPID DispID, const GUID&, LCID, Word Flags, DISPPARAMS& Params, Variant* VarResult,
                              EXCEPINFO* ExcepInfo, Cardinal*) {
  // Keep the wrapper alive while a call frees its object or lets go of the script's reference.
  ComPtr<IDispatch> Self(this);
  try {
    // Outside callers pass the arguments last first; the members take them in call order.
    TCallArgs Args(Params.ArgCount);
    // With three arguments, Args[0] takes Params.Args[2] and Args[2] takes Params.Args[0].
    for (Cardinal I = 0; I < Params.ArgCount; ++I) Args[I] = Params.Args[Params.ArgCount - 1 - I];
    Variant Temp;
    return CallMember(DispID, Flags, Args.Span(), VarResult ? *VarResult : Temp);
  } catch (Exception& E) {
    // A caller that passed no place for the error details gets the exception itself; the others
    // get DISP_E_EXCEPTION with the class name and message filled in.
    if (!ExcepInfo) throw;
    *ExcepInfo = EXCEPINFO{};
    ExcepInfo->Code = 9999;
    ExcepInfo->Source = Utf8ToWide(E.ClassName());
    ExcepInfo->Description = Utf8ToWide(E.Message);
    ExcepInfo->HelpContext = DWORD(E.HelpContext);
    return DISP_E_EXCEPTION;
  }
}

// Sorts a call into reading or writing by its flags. Methods and property reads share GetPath,
// since a script's syntax need not tell them apart. A write without arguments is refused here,
// because PutPath takes the last argument as the value.
HRESULT TDCompWrapper::CallMember(DISPID DispID, Word Flags, std::span<Variant> Args, Variant& Result) {
  if (DispID == DISPID_UNKNOWN) return DISP_E_MEMBERNOTFOUND;
  switch (Flags) {
    case DISPATCH_METHOD:
    case DISPATCH_PROPERTYGET:
    case DISPATCH_METHOD | DISPATCH_PROPERTYGET:
      return CallNative(FObject, [&] { return GetPath(DispID, Args, Result); });
    case DISPATCH_PROPERTYPUT:
    case DISPATCH_PROPERTYPUT | DISPATCH_METHOD:
    case DISPATCH_PROPERTYPUTREF:
    case DISPATCH_PROPERTYPUTREF | DISPATCH_METHOD:
    case DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF:
    case DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF | DISPATCH_METHOD:
      if (Args.empty()) return DISP_E_BADPARAMCOUNT;
      return CallNative(FObject, [&] { return PutPath(DispID, Args); });
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

// Turns C++ standard exceptions into the engine's own: an index out of range becomes EListError,
// failed or impossible allocations become EOutOfMemory, and the rest become EScriptError with
// their own text, or a general one when the text is missing or empty.
void RaiseNativeFailure(const std::exception& E) {
  if (dynamic_cast<const std::out_of_range*>(&E)) throw EListError("List index out of bounds");
  if (dynamic_cast<const std::bad_alloc*>(&E) || dynamic_cast<const std::length_error*>(&E))
    throw EOutOfMemory("Out of memory");
  const char* Text = E.what();
  throw EScriptError(Text && *Text ? AnsiString(Text) : AnsiString("Native error"));
}

namespace {

/// Refuses an instance member asked of a class: its code would take the class for an object.
void NeedObject(TObject* Obj, const char* Kind, const AnsiString& Name) {
  if (!Obj) throw EScriptError("%s %s needs an object", {AnsiString(Kind), Name});
}

}  // namespace

// False also for an id that has no entry in the dispatch table.
bool IsMethodDispID(DISPID DispID) {
  const TDispEntry* E = EntryOf(DispID);
  return E && E->Kind == ekMethod;
}

// Calls a method, choosing among registrations of the same name by argument count. Adapters take
// the arguments as they come and skip the count check. The member test has to be done before, as
// GetPath and PutPath do.
HRESULT TDCompWrapper::InvokeMethodInfo(TMethodInfo* M, std::span<Variant> Args, Variant& Result) {
  if (M->Kind == mkiRoutineAdapter || M->Kind == mkiMethodAdapter) {
    if (M->Kind == mkiMethodAdapter) NeedObject(FObject, "Method", M->Name);
    CheckObjectArguments(*M, Args);
    M->Invoker(M->Kind == mkiMethodAdapter ? static_cast<void*>(FObject) : nullptr, Args, Result);
    return S_OK;
  }
  // A class may register a method of an ancestor's name with other parameters (a connection's
  // Open with a user name and password beside the plain Open): the nearest one that takes these
  // arguments is the one the script calls.
  while (Integer(Args.size()) != M->ParamCount) {
    // Called with no arguments, a two-parameter Open does not match, and the search moves to the
    // parent of the class that registered it. A routine without an owner class has nowhere to go,
    // and the count is reported as wrong.
    const TClass Parent = M->OwnerClass ? M->OwnerClass->ClassParent() : nullptr;
    M = Parent ? FindClassMethod(Parent, M->Name) : nullptr;
    if (!M || M->Kind == mkiRoutineAdapter || M->Kind == mkiMethodAdapter) return DISP_E_BADPARAMCOUNT;
  }
  // The class reference is passed only when there is no object; otherwise the object's own class
  // serves class methods.
  InvokeRegisteredMethod(FObject, FObject ? nullptr : FClassRef, M, Args, Result);
  return S_OK;
}

// Returns the method behind an id, or null when the id means something else or the method does not
// fit this wrapper. Interface methods pass unchecked here; InterfaceForMethod tests the object at
// the call.
TMethodInfo* TDCompWrapper::MethodOf(DISPID DispID) {
  const TDispEntry* E = DispID >= cFirstEntryDispID ? EntryOf(DispID) : nullptr;
  if (!E || E->Kind != ekMethod) return nullptr;
  auto* M = static_cast<TMethodInfo*>(const_cast<void*>(E->Ptr));
  return M->IsInterfaceMethod || MemberFits(M->OwnerClass, FObject, LookupClass()) ? M : nullptr;
}

HRESULT TDCompWrapper::GetPath(DISPID DispID, std::span<Variant> Args, Variant& Result) {
  if (DispID == DISPID_VALUE) {
    // Indexes on the bare object go to its default property. Without them the value is the wrapper
    // itself for a class, or the wrapped object.
    if (!Args.empty()) return DefaultPropertyGet(FObject, Args, Result);
    if (FClassRef) Result = Variant(static_cast<IDispatch*>(this));
    else ObjectToDispatchVariant(Result, FObject);
    return S_OK;
  }
  if (DispID > 0 && DispID <= 65535) {
    auto* C = dynamic_cast<TComponent*>(FObject);
    // The id may have been resolved earlier and the component list may have become shorter since,
    // so the position is checked again.
    if (!C || DispID > C->ComponentCount()) return DISP_E_MEMBERNOTFOUND;
    TComponent* Owned = C->Components(DispID - 1);
    if (!Args.empty()) return DefaultPropertyGet(Owned, Args, Result);
    ObjectToDispatchVariant(Result, Owned);
    return S_OK;
  }
  if (DispID <= -2 && DispID >= -64999) {
    // Cleared first, so that the result is empty when there is no host or the host leaves it
    // unset. The id -5 reads variable 3.
    VarClear(Result);
    if (FHostVars) FHostVars->GetUserVar(-DispID - 2, Result);
    return S_OK;
  }
  const TDispEntry* E = EntryOf(DispID);
  if (!E) return DISP_E_MEMBERNOTFOUND;
  TClass Cls = LookupClass();
  switch (E->Kind) {
    case ekClassRef: {
      TClass Class = static_cast<TClass>(E->Ptr);
      // A class name alone yields the class reference; with an argument it is a typecast.
      if (Args.empty()) {
        Result = Variant(GetClassDispatch(Class).Get());
        return S_OK;
      }
      // A typecast answers the object the argument holds, as it is; a number is never taken as
      // an address.
      const Variant& V = DerefVariant(Args[0]);
      if (V.Type() == varNull) {
        Result = Null();
        return S_OK;
      }
      TObject* Obj = V.Type() == varDispatch ? ScriptVariantToObject(V) : nullptr;
      if (!Obj) throw EInvalidCast("Invalid class typecast");
      ObjectToDispatchVariant(Result, Obj);
      return S_OK;
    }
    case ekIntfProp: {
      auto* P = static_cast<const TIntfPropInfo*>(E->Ptr);
      if (!P->Getter) return DISP_E_MEMBERNOTFOUND;
      return InvokeMethodInfo(P->Getter, Args, Result);
    }
    case ekMethod: {
      auto* M = static_cast<TMethodInfo*>(const_cast<void*>(E->Ptr));
      // An id is a global number and can arrive at a wrapper of another class, whose object the
      // method's code must not receive.
      if (!M->IsInterfaceMethod && !MemberFits(M->OwnerClass, FObject, Cls)) return DISP_E_MEMBERNOTFOUND;
      return InvokeMethodInfo(M, Args, Result);
    }
    case ekProperty: {
      auto* P = static_cast<const TPropertyInfo*>(E->Ptr);
      if (!MemberFits(P->OwnerClass, FObject, Cls) || !P->Getter) return DISP_E_MEMBERNOTFOUND;
      if (Integer(Args.size()) < P->IndexCount) return DISP_E_BADPARAMCOUNT;
      NeedObject(FObject, "Property", P->Name);
      // The getter writes to Temp, so a failure below leaves Result as it was.
      Variant Temp;
      P->Getter(FObject, Args.first(size_t(P->IndexCount)), Temp);
      // The property takes no index itself, so the arguments belong to the object it returned:
      // Items[2] reads Items and then asks that object's default property for 2.
      if (!Args.empty() && P->IndexCount == 0) {
        TObject* Held = ScriptVariantToObject(Temp);
        if (!Held) return DISP_E_BADPARAMCOUNT;
        return DefaultPropertyGet(Held, Args, Result);
      }
      Result = std::move(Temp);
      return S_OK;
    }
    case ekVariable: {
      auto* V = static_cast<const TVarInfo*>(E->Ptr);
      if (!V->Getter) return DISP_E_MEMBERNOTFOUND;
      V->Getter(FObject, Args, Result);
      return S_OK;
    }
    case ekConstant:
      if (!Args.empty()) return DISP_E_BADPARAMCOUNT;
      Result = static_cast<const TRegisteredConstInfo*>(E->Ptr)->Value;
      return S_OK;
    case ekField: {
      auto* F = static_cast<const TFieldInfo*>(E->Ptr);
      if (!FObject || !MemberFits(F->OwnerClass, FObject, nullptr)) return DISP_E_MEMBERNOTFOUND;
      Result = ReadField(FObject, F);
      return S_OK;
    }
    case ekPublished: {
      auto* P = static_cast<const TPropInfo*>(E->Ptr);
      // Property information of an unrelated class would reach into the wrong memory, so the owner
      // must be an ancestor of the object's class or that class itself.
      if (!FObject || !FObject->InheritsFrom(P->Owner) || !P->GetProc) return DISP_E_MEMBERNOTFOUND;
      HRESULT Status = S_OK;
      Variant Value = PublishedGet(FObject, P, Args, Status);
      if (FAILED(Status)) return Status;
      Result = std::move(Value);
      return S_OK;
    }
    case ekModule:
      // The id carries a module's address, and it is valid only for a wrapper bound to that same
      // module.
      if (FModule != E->Ptr) return DISP_E_MEMBERNOTFOUND;
      ObjectToDispatchVariant(Result, FModule);
      return S_OK;
  }
  return DISP_E_MEMBERNOTFOUND;
}

// Writes a member, with ids split as in GetPath. The last argument is the value and those before
// it are indexes. Owned components cannot be assigned.
HRESULT TDCompWrapper::PutPath(DISPID DispID, std::span<Variant> Args) {
  if (DispID == DISPID_VALUE) return DefaultPropertyPut(FObject, Args);
  if (DispID > 0 && DispID <= 65535) return DISP_E_MEMBERNOTFOUND;
  if (DispID <= -2 && DispID >= -64999) {
    if (!FHostVars) return DISP_E_MEMBERNOTFOUND;
    return FHostVars->SetUserVar(-DispID - 2, DerefVariant(Args.back())) ? S_OK : DISP_E_MEMBERNOTFOUND;
  }
  const TDispEntry* E = EntryOf(DispID);
  if (!E) return DISP_E_MEMBERNOTFOUND;
  TClass Cls = LookupClass();
  Variant Ignored;
  switch (E->Kind) {
    // Assigning to a method calls it with the indexes and the value as its arguments; a result is
    // dropped.
    case ekMethod: {
      auto* M = static_cast<TMethodInfo*>(const_cast<void*>(E->Ptr));
      if (!M->IsInterfaceMethod && !MemberFits(M->OwnerClass, FObject, Cls)) return DISP_E_MEMBERNOTFOUND;
      return InvokeMethodInfo(M, Args, Ignored);
    }
    case ekIntfProp: {
      auto* P = static_cast<const TIntfPropInfo*>(E->Ptr);
      if (!P->Setter) return DISP_E_MEMBERNOTFOUND;
      return InvokeMethodInfo(P->Setter, Args, Ignored);
    }
    case ekProperty: {
      auto* P = static_cast<const TPropertyInfo*>(E->Ptr);
      if (!MemberFits(P->OwnerClass, FObject, Cls) || !P->Setter) return DISP_E_MEMBERNOTFOUND;
      // Exactly the indexes and one value: a property with one index takes two arguments.
      if (Integer(Args.size()) != P->IndexCount + 1) return DISP_E_BADPARAMCOUNT;
      NeedObject(FObject, "Property", P->Name);
      P->Setter(FObject, Args, Ignored);
      return S_OK;
    }
    case ekVariable: {
      auto* V = static_cast<const TVarInfo*>(E->Ptr);
      if (!V->Setter) throw EScriptError("%s is read-only", {V->Name});
      // Variables have no indexes, so the setter receives the value alone.
      V->Setter(FObject, Args.last(1), Ignored);
      return S_OK;
    }
    case ekField: {
      auto* F = static_cast<const TFieldInfo*>(E->Ptr);
      if (!FObject || !MemberFits(F->OwnerClass, FObject, nullptr)) return DISP_E_MEMBERNOTFOUND;
      if (Args.size() != 1) return DISP_E_BADPARAMCOUNT;
      WriteField(FObject, F, Args[0]);
      return S_OK;
    }
    case ekPublished: {
      auto* P = static_cast<const TPropInfo*>(E->Ptr);
      if (!FObject || !FObject->InheritsFrom(P->Owner)) return DISP_E_MEMBERNOTFOUND;
      return PublishedPut(FObject, P, Args);
    }
    // Class references, constants and modules cannot be assigned.
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

namespace {

/// The default property of Obj that takes IndexCount indexes and can be read (Put: written): the
/// most derived one of its class's chain, else one of an interface it implements.
struct TDefaultProperty {
  // At most one of the two is set; both are null when no default property fits.
  const TPropertyInfo* OfClass = nullptr;
  const TIntfPropInfo* OfInterface = nullptr;
};

// A candidate has to match the index count and have the needed accessor. A derived class whose
// default property is read-only is therefore passed over on a write, and an ancestor's writable
// one can be used.
TDefaultProperty FindDefaultProperty(TObject* Obj, Integer IndexCount, bool Put) {
  return LookUpInObject(Obj, [&](TRegistries& R) {
    for (TClass C = Obj->ClassType(); C; C = C->ClassParent())
      if (TRegisteredClassInfo* E = FindEntryNoAdd(C, R.Classes))
        if (const TPropertyInfo* P = E->DefaultProperty;
            P && P->IndexCount == IndexCount && (Put ? P->Setter : P->Getter))
          return TDefaultProperty{P, nullptr};
    if (!R.IntfDefaults.empty())
      for (const TRegisteredIntfInfo* E : InterfacesOf(Obj))
        if (auto D = R.IntfDefaults.find(E); D != R.IntfDefaults.end() && D->second.second == IndexCount) {
          // The entry holds the property and its index count. A property without the needed
          // accessor is returned as null, since the callers use Getter or Setter without testing
          // it.
          const TIntfPropInfo* P = D->second.first;
          return TDefaultProperty{nullptr, (Put ? P->Setter : P->Getter) ? P : nullptr};
        }
    return TDefaultProperty{};
  });
}

}  // namespace

// All arguments are indexes here. A missing object or registry gets the same answer as a property
// that does not fit.
HRESULT DefaultPropertyGet(TObject* Obj, std::span<Variant> Args, Variant& Result) {
  if (!Obj || !Regs) return DISP_E_BADPARAMCOUNT;
  const TDefaultProperty P = FindDefaultProperty(Obj, Integer(Args.size()), false);
  if (P.OfClass) {
    P.OfClass->Getter(Obj, Args, Result);
    return S_OK;
  }
  if (P.OfInterface) {
    InvokeRegisteredMethod(Obj, nullptr, P.OfInterface->Getter, Args, Result);
    return S_OK;
  }
  return DISP_E_BADPARAMCOUNT;
}

HRESULT DefaultPropertyPut(TObject* Obj, std::span<Variant> Args) {
  if (!Obj || !Regs) return DISP_E_BADPARAMCOUNT;
  // The most derived default property that takes these arguments is the one the script means.
  const TDefaultProperty P = FindDefaultProperty(Obj, Integer(Args.size()) - 1, true);
  Variant Ignored;
  if (P.OfClass) {
    P.OfClass->Setter(Obj, Args, Ignored);
    return S_OK;
  }
  if (P.OfInterface) {
    InvokeRegisteredMethod(Obj, nullptr, P.OfInterface->Setter, Args, Ignored);
    return S_OK;
  }
  return DISP_E_BADPARAMCOUNT;
}

void CheckObjectArguments(const TMethodInfo& M, std::span<const Variant> Args) {
  // Each round clears the lowest set bit: the mask 101 in binary visits parameter 0, then
  // parameter 2, and ends.
  for (std::uint64_t Left = M.NeedsObject; Left; Left &= Left - 1) {
    const size_t I = size_t(std::countr_zero(Left));
    // Bits come in rising order, so once one lies past the given arguments the later ones do too.
    if (I >= Args.size()) return;
    const Variant& V = DerefVariant(Args[I]);
    // A wrapped object passes; a value that is neither nil nor a dispatch is the converter's to
    // refuse ("'x' is not a TStrings").
    if (!IsNilValue(V) && ((V.Type() != varDispatch && V.Type() != varUnknown) || ScriptVariantToObject(V))) continue;
    const AnsiString& Param = M.TypeData->Params[I].Name;
    ComPtr<IDispatch> Disp;
    VariantToDispatch(V, Disp);
    const TDCompWrapper* W = WrapperOf(Disp.Get());
    // The more exact reasons are tried first; what remains is reported as nil.
    if (W && W->ObjectGone()) throw EScriptError("%s: the object given for %s has been freed", {M.Name, Param});
    if (W && W->IsClassRef()) throw EScriptError("%s: %s needs an object, not a class", {M.Name, Param});
    throw EScriptError("%s: %s needs an object, not nil", {M.Name, Param});
  }
}

// The common path for calling registered methods: it checks the arguments, works out what the
// native code expects as Self, follows references, calls, and finally settles the result. Self is
// an interface pointer, a class or the object, depending on the kind of method.
void InvokeRegisteredMethod(TObject* Instance, TClass ClassRef, TMethodInfo* M, std::span<Variant> Args,
                            Variant& Result) {
  CheckObjectArguments(*M, Args);
  void* Self = Instance;
  if (M->IsInterfaceMethod) {
    if (!static_cast<TIntfMethodInfo*>(M)->IsAdapter)
      Self = InterfaceForMethod(Instance, static_cast<TIntfMethodInfo*>(M));
    else if (!Instance) throw EScriptError("Interface method %s called without an object", {M->Name});
  } else if (M->Kind == mkiClassMethod || M->Kind == mkiConstructor) {
    // Class methods and constructors take a class in place of an object; called on an object, they
    // get its actual class.
    Self = const_cast<TMetaClass*>(Instance ? Instance->ClassType() : ClassRef);
  } else if (M->HasClass && !Instance) {
    throw EScriptError("Method %s needs an object", {M->Name});
  }
  // Arguments that arrive as references to Variants are followed (by the invoker itself when it
  // reads in place); by-reference parameters are written back to where they came from
  // afterwards, and only they.
  bool AnyRef = false;
  if (!M->ReadsInPlace)
    for (const Variant& A : Args) AnyRef |= (A.Type() & varByRef) != 0;
  // Prefers the slot invoker of an interface method, then the safe one, then the plain one. The
  // first two report failure as an HRESULT, which is raised as an exception so that errors reach
  // the script in one form.
  auto Call = [&](std::span<Variant> CallArgs) {
    if (M->IsInterfaceMethod && static_cast<TIntfMethodInfo*>(M)->SlotInvoker) {
      auto* IM = static_cast<TIntfMethodInfo*>(M);
      HRESULT Status = IM->SlotInvoker(Self, *IM, CallArgs, Result);
      if (FAILED(Status)) RaiseSafeCallError(Status);
    } else if (M->SafeInvoker) {
      HRESULT Status = M->SafeInvoker(Self, CallArgs, Result);
      if (FAILED(Status)) RaiseSafeCallError(Status);
    } else if (M->Invoker) {
      M->Invoker(Self, CallArgs, Result);
    } else {
      throw EScriptError("%s cannot be called", {M->Name});
    }
  };
  if (!AnyRef) {
    Call(Args);
  } else {
    // The invoker works on copies without references, so a by-value parameter cannot change the
    // script's variable.
    TCallArgs Values(Args.size());
    for (size_t I = 0; I < Args.size(); ++I) VarCopyNoInd(Values[I], DerefVariant(Args[I]));
    Call(Values.Span());
    // The smaller of the two counts keeps both arrays within bounds. A by-reference parameter that
    // came as a reference to a Variant gets its changed copy written back. If the call throws,
    // nothing is written back.
    for (size_t P = 0; P < std::min(Args.size(), size_t(M->ParamCount)); ++P)
      if ((M->Params[P].Flags & cParamByRef) && Args[P].Type() == (varByRef | varVariant) && M->Params[P].ToVariant)
        DerefVariant(Args[P]) = Values[P];
  }
  // A method without a result must not leave an old value in Result. A constructor's object still
  // needs someone to free it.
  if (M->ResultType == teNone) VarClear(Result);
  else if (M->Kind == mkiConstructor) AdoptConstructed(Result);
}

// The record wrapper and its companion live and die together: AddRef and Release both count on the
// companion. The fields are set directly instead of through SetWrappedObject, which would add a
// self-reference and keep the pair alive for good.
TDCRecordWrapper::TDCRecordWrapper() : FCompanion(new TDCompWrapper) {
  FCompanion->FObject = this;  // owned: the companion's last release frees the record wrapper
  FCompanion->FOwnsObject = true;
}

HRESULT TDCRecordWrapper::QueryInterface(const GUID& IID, void** Obj) {
  if (IID == IDCRecordWrapper::IID || IID == IInterface::IID) {
    *Obj = static_cast<IDCRecordWrapper*>(this);
    AddRef();
    return S_OK;
  }
  // Scripts talk to the companion, which looks members up in this object. The reference is counted
  // on the companion for either interface.
  if (IID == IDispatch::IID) {
    *Obj = static_cast<IDispatch*>(FCompanion);
    AddRef();
    return S_OK;
  }
  *Obj = nullptr;
  return E_NOINTERFACE;
}

// Returns the pointer without counting a reference, unlike QueryInterface.
void* TDCRecordWrapper::InterfaceOf(const GUID& IID) {
  return IID == IDCRecordWrapper::IID ? static_cast<IDCRecordWrapper*>(this) : TPersistent::InterfaceOf(IID);
}

Integer TDCRecordWrapper::AddRef() { return FCompanion->AddRef(); }
Integer TDCRecordWrapper::Release() { return FCompanion->Release(); }

// The dispatch a script gets for an object. Nil gives the shared empty wrapper, and a record
// wrapper brings its own companion, so neither is entered in the wrapper lists.
ComPtr<IDispatch> GetObjectDispatch(TObject* Obj) {
  if (!Obj) return ComPtr<IDispatch>(EmptyWrapperDispatch());
  if (auto* R = dynamic_cast<TDCRecordWrapper*>(Obj)) return ComPtr<IDispatch>(R->Dispatch());
  return ComPtr<IDispatch>(static_cast<IDispatch*>(GetOrCreateWrapper(Obj, false)));
}

// Makes a new wrapper for each call. It is in no list and holds no self-reference, so it ends with
// its last outside reference.
ComPtr<IDispatch> GetClassDispatch(TClass Class) {
  auto* W = new TDCompWrapper;
  W->SetWrappedClass(Class);
  return ComPtr<IDispatch>(static_cast<IDispatch*>(W));
}

namespace {
/// The wrapper lists are the bridge's own: a pending registration leaves them as they are, and
/// WrapperLock guards them.
TDCompWrapper* FindListed(TObject* Obj, bool InSecond) {
  auto& Map = InSecond ? Regs.Raw()->SecondWrappers : Regs.Raw()->MainWrappers;
  auto It = Map.find(Obj);
  // A different class means that the entry belongs to an earlier object at this address, so it is
  // treated as absent.
  if (It == Map.end() || It->second->ObjectClass() != Obj->ClassType()) return nullptr;
  return It->second;
}
}  // namespace

// The lock covers the search alone, and the returned pointer carries no reference of its own.
TDCompWrapper* FindWrapper(TObject* Obj, bool InSecond) {
  if (!Regs || !Obj) return nullptr;
  std::lock_guard Guard(Regs.Raw()->WrapperLock);
  return FindListed(Obj, InSecond);
}

TDCompWrapper* GetOrCreateWrapper(TObject* Obj, bool Temporary) {
  if (!Regs) RaiseNotRegistered();
  // An object about to be freed gets a wrapper that knows its class but holds no object, and that
  // stays out of the lists.
  if (WaitsToBeFreed(Obj)) {
    auto* Gone = new TDCompWrapper;
    Gone->FObjectClass = Obj->ClassType();
    return Gone;
  }
  // One lock spans the search and the insertion, so two threads asking for the same object cannot
  // each list a wrapper. FindListed is used because FindWrapper would take the lock again.
  std::lock_guard Guard(Regs.Raw()->WrapperLock);
  if (TDCompWrapper* W = FindListed(Obj, Temporary)) return W;
  auto* W = new TDCompWrapper;
  W->SetWrappedObject(Obj);
  W->FInSecondList = Temporary;
  (Temporary ? Regs.Raw()->SecondWrappers : Regs.Raw()->MainWrappers)[Obj] = W;
  // Set once the map holds the wrapper; from here on Unlist has an entry to remove.
  W->FListed = true;
  return W;
}

void GetTempWrapperDispatch(TObject* Obj, ComPtr<IDispatch>& Disp) {
  Disp = static_cast<IDispatch*>(GetOrCreateWrapper(Obj, true));
}

// Finds an existing wrapper without making one, in the main list first and then among the
// temporary ones. Disp is cleared when there is none.
bool FindWrapperDispatch(TObject* Obj, ComPtr<IDispatch>& Disp) {
  TDCompWrapper* W = FindWrapper(Obj, false);
  if (!W) W = FindWrapper(Obj, true);
  Disp = W ? static_cast<IDispatch*>(W) : nullptr;
  return W != nullptr;
}

// Finds the wrapper behind a dispatch, or null for a foreign one. The query covers objects of
// other types that expose a wrapper, and its reference is released at once, so the result is valid
// only while the caller keeps Disp.
TDCompWrapper* WrapperOf(IDispatch* Disp) {
  if (!Disp) return nullptr;
  // Our own wrappers are known by their type, without a query and its two reference counts.
  if (typeid(*Disp) == typeid(TDCompWrapper)) return static_cast<TDCompWrapper*>(Disp);
  IDCompWrapper* W = nullptr;
  if (FAILED(Disp->QueryInterface(IDCompWrapper::IID, reinterpret_cast<void**>(&W))) || !W) return nullptr;
  TDCompWrapper* Result = W->Wrapper();
  W->Release();
  return Result;
}

// Null both for a foreign dispatch and for a wrapper whose object has been freed.
TObject* GetWrappedObject(IDispatch* Disp) {
  TDCompWrapper* W = WrapperOf(Disp);
  return W ? W->WrappedObject() : nullptr;
}

TClass GetWrappedClass(IDispatch* Disp) {
  TDCompWrapper* W = WrapperOf(Disp);
  return W ? W->WrappedClass() : nullptr;
}

// The pointer is borrowed from the registries, without a reference for the caller, and is null
// when they do not exist.
IDispatch* EmptyWrapperDispatch() { return Regs ? static_cast<IDispatch*>(Regs.Raw()->Empty) : nullptr; }

}  // namespace qw
