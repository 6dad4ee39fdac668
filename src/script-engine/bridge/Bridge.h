// The script engine's bridge to native code: the registries that bindings fill (routines,
// methods, properties, fields, variables, constants, events, interfaces, records), the value
// conversions between Variants and native values, the dispatch wrappers through which scripts
// reach objects, and the script routines the engine registers itself (set routines, Chr,
// CreateObject, LoadLibrary and FreeLibrary).
//
// Every registered member carries an invoker: `void (*)(void* Instance, std::span<Variant> Args,
// Variant& Result)` with the arguments in call order, usually derived from the member's C++
// signature (Invokers.h). Dispatch identifiers are indices into one table of entries, never
// addresses, and are checked on every call. Inside the engine a wrapper's members are found by
// name (TDCompWrapper::FindName) and called (CallMember) without IDispatch; IDispatch is the edge
// for outside callers, whose arguments come last first.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "base/Dispatch.h"
#include "base/Idl.h"
#include "base/Lifetime.h"
#include "base/NameMap.h"
#include "base/Persistent.h"
#include "base/TypInfo.h"

namespace qw {

class TStringList;
class TComponent;

QW_EXCEPTION(EScriptError, Exception)

/// Raises the script error the class library raises where native code threw the C++ standard
/// exception E: "List index out of bounds" for an index out of range, "Out of memory" for a
/// failed allocation, the exception's own text for the rest.
[[noreturn]] void RaiseNativeFailure(const std::exception& E);
/// Runs Call, native code called for a script on Self (nil: on no object), so that a C++
/// standard exception leaving it reaches the script as its error (RaiseNativeFailure); the
/// library's exceptions pass as they are. Self and what goes with it are in use meanwhile: a
/// handler that the call runs may free them, and they go when the call has ended
/// (base/Lifetime.h).
template <class F>
decltype(auto) CallNative(TObject* Self, F&& Call) {
  TOperationScope Scope(Self);
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
      std::forward<F>(Call)();
      Scope.Finish();
    } else {
      auto Result = std::forward<F>(Call)();
      Scope.Finish();
      return Result;
    }
  } catch (const Exception&) {
    throw;
  } catch (const std::exception& E) {
    RaiseNativeFailure(E);
  }
}
template <class F>
decltype(auto) CallNative(F&& Call) {
  return CallNative(nullptr, std::forward<F>(Call));
}

/// What every registered member is called through. Args holds the arguments in call order (the
/// first first); a by-reference parameter's new value is written back into its element. A
/// property setter receives the indices, then the new value.
using TScriptInvoker = void (*)(void* Instance, std::span<Variant> Args, Variant& Result);
/// The invoker of a safecall routine answers the callee's status; a failure is raised by the
/// bridge after the call.
using TSafeCallInvoker = HRESULT (*)(void* Instance, std::span<Variant> Args, Variant& Result);

/// The arguments of one call in call order: a few in place, more on the heap.
class TCallArgs {
public:
  explicit TCallArgs(size_t Count) : FCount(Count) {
    if (Count > InPlace) FHeap.resize(Count);
    else std::uninitialized_value_construct_n(Local(), Count);
  }
  ~TCallArgs() {
    if (FHeap.empty()) std::destroy_n(Local(), FCount);
  }
  TCallArgs(const TCallArgs&) = delete;
  TCallArgs& operator=(const TCallArgs&) = delete;
  Variant& operator[](size_t I) { return Data()[I]; }
  Variant* Data() { return FHeap.empty() ? Local() : FHeap.data(); }
  size_t size() const { return FCount; }
  std::span<Variant> Span() { return {Data(), FCount}; }

private:
  static constexpr size_t InPlace = 6;
  Variant* Local() { return std::launder(reinterpret_cast<Variant*>(FLocal)); }
  alignas(Variant) unsigned char FLocal[InPlace * sizeof(Variant)];
  std::vector<Variant> FHeap;
  size_t FCount;
};

// --- Type entries ------------------------------------------------------------------------------

/// One parameter or result type of a registration: a type descriptor, or a code for what no
/// descriptor describes (character pointers, 6-byte reals, untyped parameters, arrays of
/// const, pointers, open arrays and dynamic arrays by their table entries). The two are kept
/// apart: nothing is told from the size of an address.
struct TTypeEntry {
  Cardinal Code = 0;
  const TTypeInfo* Info = nullptr;
  constexpr TTypeEntry() = default;
  constexpr explicit TTypeEntry(Cardinal ACode) : Code(ACode) {}
  constexpr TTypeEntry(const TTypeInfo* AInfo) : Info(AInfo) {}
  friend constexpr bool operator==(const TTypeEntry&, const TTypeEntry&) = default;
};
inline constexpr Cardinal teOpenArrayBase = 1000;
inline constexpr Cardinal teDynArrayBase = 33001;
inline constexpr Cardinal teTableLimit = 32000;
inline constexpr TTypeEntry teNone{};
inline constexpr TTypeEntry tePChar{1u};
inline constexpr TTypeEntry tePWideChar{2u};
inline constexpr TTypeEntry teReal48{3u};
inline constexpr TTypeEntry teUntyped{4u};
inline constexpr TTypeEntry teConstArray{5u};
inline constexpr TTypeEntry tePointer{6u};
inline TTypeEntry TE(const TTypeInfo* Info) { return TTypeEntry(Info); }
template <class T>
TTypeEntry TE() {
  return TE(TypeInfo<T>());
}
/// The type entries of a registration: a braced list at the call, or a table built at run time.
class TTypeList {
public:
  // A braced list lives until the end of the call it is written in, as long as the registration.
  TTypeList(std::initializer_list<TTypeEntry> List) : FList(List) {}
  TTypeList(std::span<const TTypeEntry> List) : FSpan(List), FUseSpan(true) {}
  const TTypeEntry* begin() const { return FUseSpan ? FSpan.data() : FList.begin(); }
  const TTypeEntry* end() const { return begin() + size(); }
  size_t size() const { return FUseSpan ? FSpan.size() : FList.size(); }

private:
  std::initializer_list<TTypeEntry> FList;
  std::span<const TTypeEntry> FSpan;
  bool FUseSpan = false;
};

/// The descriptor of the Boolean type, recognised before the other ordinals.
const TTypeInfo* BooleanTypeInfo();

// --- Converters --------------------------------------------------------------------------------

/// Slot flag: the parameter is passed by reference.
inline constexpr Byte cParamByRef = 1;

/// How one kind of type entry crosses between a Variant and a native slot. FromVariant builds
/// the native value in a zero-filled slot, AssignFromVariant stores into a live variable,
/// ToVariant reads a native value, Cleanup ends the slot's value. Any may be absent.
struct TTypeConverter {
  const void* TypeRef = nullptr;
  Integer Size = 0;
  void (*FromVariant)(const Variant& V, void* Dest, const void* TypeRef) = nullptr;
  void (*ToVariant)(const void* Src, Variant& V, Byte Flags) = nullptr;
  void (*AssignFromVariant)(void* Dest, const Variant& V, const void* TypeRef) = nullptr;
  void (*Cleanup)(void* Slot) = nullptr;
  /// False for a type entry that names a kind with no conversion.
  bool Known = false;
};

/// One parameter of a method descriptor.
struct TParamDescriptor {
  Integer Size = 0;
  Integer InRegister = 0;
  decltype(TTypeConverter::FromVariant) FromVariant = nullptr;
  decltype(TTypeConverter::ToVariant) ToVariant = nullptr;
  decltype(TTypeConverter::AssignFromVariant) AssignFromVariant = nullptr;
  void (*Cleanup)(void* Slot) = nullptr;
  Byte Flags = 0;
  const void* TypeRef = nullptr;
};

TTypeConverter GetTypeConverter(TTypeEntry Entry);
void InitParamDescriptor(const TTypeConverter& Converter, TParamDescriptor& Desc, Byte Flags, Integer& StackSize,
                         TTypeEntry Entry);

// --- Descriptors -------------------------------------------------------------------------------

/// Kind of a method descriptor.
enum : Byte {
  mkiRoutine,
  mkiMethod,
  mkiClassMethod,
  mkiConstructor,
  mkiDestructor,
  mkiRoutineAdapter,
  mkiMethodAdapter
};
/// Calling conventions; safecall (4) marks host-interface methods, whose invokers raise on a
/// failed status code.
enum : Byte { ccRegister, ccCdecl, ccPascal, ccStdCall, ccSafeCall };

class TRegisteredIntfInfo;
class TIntfMethodInfo;

/// An interface method called by its slot: Intf is the interface of the method's registered GUID
/// that the object answers, M the registration (its Slot and the Data it was registered with).
/// Answers the callee's status; a failure is raised by the bridge after the call.
using TSlotInvoker = HRESULT (*)(void* Intf, const TIntfMethodInfo& M, std::span<Variant> Args, Variant& Result);

class TMethodInfo : public TObject {
  QW_CLASS(TMethodInfo, TObject)
public:
  AnsiString Name;
  Integer ParamCount = 0;
  TScriptInvoker Invoker = nullptr;
  TSafeCallInvoker SafeInvoker = nullptr;
  /// The class the method belongs to (nil for global routines and interface methods).
  TClass OwnerClass = nullptr;
  /// The vtable slot of an interface method (3 is the first the interface declares).
  Integer Slot = 0;
  TTypeEntry ResultType = teNone;
  Integer StackSize = 0;
  std::vector<TParamDescriptor> Params;
  const TMethodTypeInfo* TypeData = nullptr;
  Byte Kind = mkiRoutine;
  Byte CallConv = ccRegister;
  bool HasClass = false;
  bool IsInterfaceMethod = false;
  /// The invoker reads arguments that are references to Variants through them and writes none
  /// back, and the bridge has nothing to do before it runs (no argument to check), so a call
  /// hands it the arguments as they come instead of a copy of their values (SetReadsInPlace).
  bool ReadsInPlace = false;
  /// The parameters whose argument must be an object, one bit each in call order: the bridge
  /// refuses nil there before the invoker runs (CheckObjectArguments). Registration sets the bit of
  /// every object parameter where nil is not sound (see NilIsSound).
  std::uint64_t NeedsObject = 0;
  /// The entry's dispatch identifier.
  Integer DispID = 0;
};

class TIntfMethodInfo : public TMethodInfo {
  QW_CLASS(TIntfMethodInfo, TMethodInfo)
public:
  TRegisteredIntfInfo* Owner = nullptr;
  bool UsedByProperty = false;
  /// Served by an adapter that receives the object rather than its interface.
  bool IsAdapter = false;
  /// Called by its slot through an invoker shared by every method of its signature's shape.
  TSlotInvoker SlotInvoker = nullptr;
  /// What the registration gave the slot invoker about this method.
  const void* SlotData = nullptr;
};

/// Getter: Invoker(Instance, index count, index arguments, Result); Setter: Args[0] is the new
/// value, the index arguments follow it.
class TPropertyInfo : public TObject {
  QW_CLASS(TPropertyInfo, TObject)
public:
  AnsiString Name;
  Integer IndexCount = 0;
  TScriptInvoker Getter = nullptr;
  TScriptInvoker Setter = nullptr;
  AnsiString TypeName;
  TClass OwnerClass = nullptr;
  Integer DispID = 0;
};

enum : Byte {
  fkShortInt,
  fkByte,
  fkSmallInt,
  fkWord,
  fkInteger,
  fkCardinal,
  fkSingle,
  fkDouble,
  fkExtended,
  fkComp,
  fkCurrency,
  fkString,
  fkWideString
};

class TFieldInfo : public TObject {
  QW_CLASS(TFieldInfo, TObject)
public:
  AnsiString Name;
  Integer Offset = 0;
  Byte FieldKind = fkInteger;
  TClass OwnerClass = nullptr;
  Integer DispID = 0;
};

class TVarInfo : public TObject {
  QW_CLASS(TVarInfo, TObject)
public:
  AnsiString Name;
  TScriptInvoker Getter = nullptr;
  TScriptInvoker Setter = nullptr;
  Integer DispID = 0;
};

class TRegisteredConstInfo : public TObject {
  QW_CLASS(TRegisteredConstInfo, TObject)
public:
  AnsiString Name;
  Variant Value;
  Integer DispID = 0;
};

class TIntfPropInfo : public TObject {
  QW_CLASS(TIntfPropInfo, TObject)
public:
  AnsiString Name;
  TRegisteredIntfInfo* Owner = nullptr;
  TIntfMethodInfo* Getter = nullptr;
  TIntfMethodInfo* Setter = nullptr;
  AnsiString TypeName;
  Integer DispID = 0;
};

class TEventInfo : public TObject {
  QW_CLASS(TEventInfo, TObject)
public:
  const TMethodTypeInfo* EventType = nullptr;
  std::unique_ptr<TMethodInfo> Info;
};

/// Members of one class (or of the global namespace, RegClass nil).
class TRegisteredClassInfo : public TObject {
  QW_CLASS(TRegisteredClassInfo, TObject)
public:
  TClass RegClass = nullptr;
  TNameMap<TMethodInfo*> Methods;
  TNameMap<TPropertyInfo*> Properties;
  TNameMap<TFieldInfo*> Fields;
  TPropertyInfo* DefaultProperty = nullptr;
  /// Every entry made for the class, reachable by name or not.
  std::vector<std::unique_ptr<TObject>> Owned;
};

class TRegisteredIntfInfo : public TObject {
  QW_CLASS(TRegisteredIntfInfo, TObject)
public:
  GUID IID;
  /// The parent interface's descriptor, nil for the root.
  const TTypeInfo* Parent = nullptr;
  AnsiString Name;
  TNameMap<TIntfMethodInfo*> Methods;
  TNameMap<TIntfPropInfo*> Properties;
  const TInterfaceTypeInfo* TypeInfo = nullptr;
  std::vector<std::unique_ptr<TObject>> Owned;
};

// --- Registration ------------------------------------------------------------------------------

/// The number of registrations so far.
Cardinal RegistrationCount();
/// How much a large registration ahead adds, so that the tables grow once (room, not a limit).
struct TRegistrationSizes {
  size_t Entries, Constants, RoutineNames, PropertyNames, Classes, Interfaces;
};
void ReserveRegistrations(const TRegistrationSizes& More);
/// Changes whenever the registries change in a way that can change what a name means to a
/// wrapper (a new member, class, constant, variable or interface; the engine started or ended; a
/// watched wrapper bound again).
namespace se {
extern Cardinal NamesVersion;
}
inline Cardinal NameRegistryVersion() { return se::NamesVersion; }

/// Whether nil is a sound argument for the object parameter Param (of a class type, taken by
/// value), by its heading: an owner (AOwner or Owner, of type TComponent or TPersistent), an event's
/// Sender, and a parameter of the root class TObject, which takes any object or none. Any other
/// object parameter needs an object unless its registration lets it take nil (AcceptNil). An
/// interface parameter takes nil as an interface does (its callee checks it), and a property's
/// setter everywhere (setting a reference to nil clears it).
bool NilIsSound(const TParamInfo& Param);
/// Lets the parameters Names (a comma-separated list) of M take nil: where the code behind it
/// reads nil as "none" (no ancestor, float the control, start from the first). Raises
/// EScriptError for a name M has no object parameter of.
void AcceptNil(TMethodInfo& M, std::string_view Names);
/// Raises EScriptError naming the routine and the parameter ("AddStrings: Strings needs an object,
/// not nil") for the first argument that is nil, a class or an object since freed where M needs an
/// object (NeedsObject). Args in call order.
void CheckObjectArguments(const TMethodInfo& M, std::span<const Variant> Args);
/// Sets M->ReadsInPlace: InvokerReadsInPlace when no argument of M needs a check before its
/// invoker runs.
void SetReadsInPlace(TMethodInfo& M, bool InvokerReadsInPlace);

/// Raises EScriptError naming the routine and the parameter when a type entry has no converter.
TMethodInfo* RegisterRoutine(TClass Class, std::string_view Name, Byte Kind, const TMethodTypeInfo* ProcType,
                             TTypeList Types, TScriptInvoker Invoker, Byte CallConv);
TMethodInfo* RegisterSafeCallRoutine(TClass Class, std::string_view Name, Byte Kind, const TMethodTypeInfo* ProcType,
                                     TTypeList Types, TSafeCallInvoker Invoker);
TMethodInfo* RegisterMethod(TClass Class, std::string_view Name, const TMethodTypeInfo* ProcType, TTypeList Types,
                            TScriptInvoker Invoker);
TMethodInfo* RegisterRunnerRoutine(TClass RunnerClass, std::string_view Name, const TMethodTypeInfo* ProcType,
                                   TTypeList Types, TScriptInvoker Invoker, Byte CallConv, Byte Kind);
TMethodInfo* RegisterRunnerProc(TClass RunnerClass, std::string_view Name, const TMethodTypeInfo* ProcType,
                                TTypeList Types, TScriptInvoker Invoker, Byte CallConv);
/// A global function named after the record that answers a new record wrapper.
TMethodInfo* RegisterRecordType(std::string_view RecordName, TScriptInvoker Creator);
void RegisterField(TClass Class, std::string_view Name, Integer Offset, Byte FieldKind);
void RegisterProperty(TClass Class, std::string_view Name, Integer IndexCount, bool IsDefault, TScriptInvoker Getter,
                      TScriptInvoker Setter, std::string_view TypeName);
void RegisterSimpleProperty(TClass Class, std::string_view Name, TScriptInvoker Getter, TScriptInvoker Setter,
                            std::string_view TypeName);
void RegisterScriptClass(TClass Class);
void RegisterScriptClasses(std::initializer_list<TClass> Classes);
TVarInfo* RegisterVariable(std::string_view Name, TScriptInvoker Getter, TScriptInvoker Setter);
TRegisteredConstInfo* RegisterConstant(std::string_view Name, const Variant& Value);
void RegisterEvent(const TMethodTypeInfo* EventType, TTypeList Types);
void RegisterInterface(const GUID& IID, const TInterfaceTypeInfo* TypeInfo);
/// Invoker receives the interface pointer of IID as its instance.
TIntfMethodInfo* RegisterInterfaceMethod(const GUID& IID, std::string_view Name, const TMethodTypeInfo* ProcType,
                                         TTypeList Types, Integer Slot, TScriptInvoker Invoker, Byte CallConv);
TIntfMethodInfo* RegisterSafeCallInterfaceMethod(const GUID& IID, std::string_view Name,
                                                 const TMethodTypeInfo* ProcType, TTypeList Types, Integer Slot,
                                                 TSafeCallInvoker Invoker);
/// An interface method called by its slot through Invoker, which receives the registration (with
/// Data) besides the interface; CallConv is what the registration reports.
TIntfMethodInfo* RegisterSlotInterfaceMethod(const GUID& IID, std::string_view Name, const TMethodTypeInfo* ProcType,
                                             TTypeList Types, Integer Slot, TSlotInvoker Invoker, const void* Data,
                                             Byte CallConv);
/// An interface method served by an adapter: Invoker receives the implementing object itself.
TIntfMethodInfo* RegisterInterfaceAdapter(const GUID& IID, std::string_view Name, const TMethodTypeInfo* ProcType,
                                          TTypeList Types, TScriptInvoker Invoker);
void RegisterInterfaceProperty(const GUID& IID, std::string_view Name, Integer IndexCount, bool IsDefault,
                               std::string_view GetterName, std::string_view SetterName, std::string_view TypeName);
void RegisterSimpleInterfaceProperty(const GUID& IID, std::string_view Name, std::string_view GetterName,
                                     std::string_view SetterName, std::string_view TypeName);
/// The invoker of one operation of a declared interface: Safe for safecall operations.
struct TDeclaredInvoker {
  TScriptInvoker Direct = nullptr;
  TSafeCallInvoker Safe = nullptr;
};
/// The type entry of a declared kind; teNone for kinds that cannot cross (records, GUIDs,
/// 64-bit integers).
TTypeEntry TypeEntryOfKind(idl::TKind Kind);
/// The method type of a declared operation (its parameters' names, modes and type names, its
/// result), made once and kept for the module's life.
const TMethodTypeInfo* DeclaredMethodType(const idl::TOperationDesc& Op);
/// The interface descriptor the declaration tables give for Desc (its parents' first).
const TInterfaceTypeInfo* DeclaredInterfaceTypeInfo(const idl::TInterfaceDesc& Desc);
/// Registers a declared interface from its declaration tables: the interface with its parents,
/// each operation that has an invoker (Invokers[i] serves Desc.Ops[i]) by its slot, and the
/// properties by their accessors. A type that cannot cross is refused as in RegisterRoutine.
void RegisterDeclaredInterface(const idl::TInterfaceDesc& Desc, std::span<const TDeclaredInvoker> Invokers);
TTypeEntry RegisterOpenArrayType(TTypeEntry ElementType);
TTypeEntry RegisterDynArrayType(const TTypeInfo* ArrayType);

// --- Lookups (none raises) ---------------------------------------------------------------------

Integer GetClassEntryIndex(TClass Class);
Integer GetRunnerClassEntryIndex(TClass RunnerClass);
/// The classes registry, ordered by class reference.
std::span<TRegisteredClassInfo* const> GetRegisteredClasses();
TMethodInfo* FindClassMethod(TClass Class, std::string_view Name);
TMethodInfo* FindRunnerMethod(TClass RunnerClass, std::string_view Name);
TPropertyInfo* FindClassProperty(TClass Class, std::string_view Name);
TFieldInfo* FindClassField(TClass Class, std::string_view Name);
bool IsRegisteredClassRef(const void* P);
TRegisteredIntfInfo* FindRegisteredInterface(const GUID& IID);
TRegisteredIntfInfo* FindOrAddInterfaceEntry(const GUID& IID);
TIntfMethodInfo* FindInterfaceMethod(TRegisteredIntfInfo* Entry, std::string_view Name);
std::span<TRegisteredIntfInfo* const> GetRegisteredInterfaces();
TEventInfo* FindEventInfo(const TMethodTypeInfo* EventType);
TStringList* GetRegisteredClassNames();
TStringList* GetRegisteredInterfaceNames();
TStringList* GetRegisteredConstantNames();
TStringList* GetRegisteredVariableNames();
/// Each routine name with the number of its registrations as the line's object.
TStringList* GetRegisteredRoutineNames();
TRegisteredClassInfo* FindRegisteredClass(std::string_view Name);
TRegisteredIntfInfo* FindRegisteredInterfaceByName(std::string_view Name);
bool IsRegisteredRoutine(std::string_view Name);
bool IsRegisteredVariable(std::string_view Name);
bool IsRegisteredConstant(std::string_view Name);
bool IsRegisteredClassName(std::string_view Name);
bool IsRegisteredPropertyName(std::string_view Name);
bool IsRegisteredName(std::string_view Name);
void GetRegisteredConstantValue(std::string_view Name, Variant& Value);
void GetRegisteredConstantByIndex(Integer Index, Variant& Value);
bool IsMethodInfo(const void* P);
bool IsFieldInfo(const void* P);
bool IsPropertyInfo(const void* P);
bool IsIntfPropInfo(const void* P);
bool IsConstInfo(const void* P);
bool IsVarInfo(const void* P);

// --- Marshalling -------------------------------------------------------------------------------

/// The record wrapper interface: the address of the record a wrapper holds.
struct IDCRecordWrapper : IInterface {
  static constexpr GUID IID{"{7BF6F0A1-FCA0-11D3-AE7F-0000E8DC5099}"};
  virtual void* GetRecordAddress() = 0;
};

/// How scripts read and write the event properties of native objects; the event unit supplies
/// them. Without them a write is a script error.
class TScriptRunner;
struct TEventPropertyAccess {
  Variant (*Read)(TObject* Obj, const TPropInfo* Prop) = nullptr;
  void (*Write)(TObject* Obj, const TPropInfo* Prop, const Variant& Value) = nullptr;
  /// A runner is going: the handlers that call it are dropped.
  void (*RunnerGone)(TScriptRunner* Runner) = nullptr;
};
void SetEventPropertyAccess(const TEventPropertyAccess& Access);
const TEventPropertyAccess& EventPropertyAccess();

void VariantToDispatch(const Variant& V, ComPtr<IDispatch>& Disp);
void VariantToInterface(const Variant& V, ComPtr<IInterface>& Intf);
TObject* ScriptVariantToObject(const Variant& V);
/// What a script writes for no object: Empty, Null, nil (0) or a nil interface.
bool IsNilValue(const Variant& V);
void ScriptObjectToVariant(TObject* Obj, Variant& V);
void ObjectToDispatchVariant(Variant& V, TObject* Obj);
/// A wrapped object's address; Null gives nil. Raises EScriptError for any other value: a
/// script's number is never taken as an address.
void* VariantToPointer(const Variant& V);
void PointerToVariant(void* P, Variant& V);
AnsiChar VariantToChar(const Variant& V);
void SetToVariant(const void* SetVar, Integer Size, Variant& V);
void VariantToSet(void* SetVar, Integer Size, const Variant& V);
bool GetObjectInterface(TObject* Obj, const GUID& IID, ComPtr<IInterface>& Intf);
void GetDispatchOfInterface(IInterface* Intf, ComPtr<IDispatch>& Disp);
void InterfaceToVariant(IInterface* Intf, Variant& V);
/// The interface's own dispatch, else the wrapper of the object that implements it, which then
/// keeps the interface (and so the object) for as long as scripts hold the wrapper.
void InterfaceResultToVariant(ComPtr<IInterface>& Intf, Variant& V);
/// The object of ours behind an interface; nil for nil and for interfaces implemented elsewhere.
TObject* GetImplementingObject(IInterface* Intf);
/// Makes V an array: arrays as they are, a wrapped object its published properties' values.
void VariantToArray(const Variant& V, Variant& A);

/// The class factories that CreateObjectByClassId consults.
using TClassFactoryProc = ComPtr<IInterface> (*)();
void RegisterClassFactory(const GUID& ClassId, TClassFactoryProc Factory);
/// Raises EOleSysError (REGDB_E_CLASSNOTREG) for an unknown class.
void CreateObjectByClassId(const GUID& ClassId, ComPtr<IInterface>& Unk);

// --- Dispatch wrappers -------------------------------------------------------------------------

/// The first identifier of the entry table; below it lie the fixed ranges.
inline constexpr DISPID cFirstEntryDispID = 0x10000;

struct IDCompWrapper : IInterface {
  static constexpr GUID IID{"{BA0887B2-F1D3-11D3-BBEA-0000E8DC209E}"};
  virtual void TakeOwnership() = 0;
  virtual void MarkTemporary() = 0;
  virtual class TDCompWrapper* Wrapper() = 0;
};

/// A language runner's view for its wrapper: the scripter's host variables.
class IScriptHostVars {
public:
  virtual Integer GetUserVarID(std::string_view Name) = 0;
  virtual void GetUserVar(Integer Index, Variant& Value) = 0;
  virtual bool SetUserVar(Integer Index, const Variant& Value) = 0;

protected:
  ~IScriptHostVars() = default;
};

class TDCompWrapper : public TObject, public IDispatch, public IDCompWrapper {
  QW_CLASS(TDCompWrapper, TObject)
public:
  TDCompWrapper() = default;
  ~TDCompWrapper() override;

  HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override;
  Integer Release() override;
  void TakeOwnership() override;
  void MarkTemporary() override;
  TDCompWrapper* Wrapper() override { return this; }
  HRESULT GetTypeInfoCount(Integer* Count) override;
  HRESULT GetTypeInfo(Integer Index, LCID LocaleID, ITypeInfo** TypeInfo) override;
  HRESULT GetIDsOfNames(const GUID& IID, const WideString* Names, Integer NameCount, LCID LocaleID,
                        DISPID* DispIDs) override;
  HRESULT Invoke(DISPID DispID, const GUID& IID, LCID LocaleID, Word Flags, DISPPARAMS& Params, Variant* VarResult,
                 EXCEPINFO* ExcepInfo, Cardinal* ArgErr) override;

  /// The identifier of Name (8-bit), DISPID_UNKNOWN when none: the typed member lookup.
  DISPID FindName(std::string_view Name);
  /// FindName, and whether its answer (found or not) lasts while NameRegistryVersion() and
  /// BindingVersion() stay as they are. A wrapped object's answers do not last (its owned
  /// components come and go), nor does a runner's "not found" while it has host variables.
  DISPID FindName(std::string_view Name, bool& Lasting);
  /// After FindName missed Name: whether the part of the answer that does not last (a wrapped
  /// component's owned components, a runner's host variables) still misses it, so that the miss
  /// holds as a lasting one would. False when that cannot be told cheaply.
  bool StillMisses(std::string_view Name);
  /// Calls the member Id names with the arguments in call order: a method or property read
  /// (DISPATCH_METHOD, DISPATCH_PROPERTYGET) or a write (DISPATCH_PROPERTYPUT, the value last). A
  /// failure of the dispatch itself (no such member, a wrong argument count) is answered as its
  /// code; an exception of the member passes as it is.
  HRESULT CallMember(DISPID Id, Word Flags, std::span<Variant> Args, Variant& Result);
  /// The method Id names when reading it calls that method, so that a caller that keeps the
  /// answer of FindName can call it with CallMethod while BindingVersion() and the registries
  /// stay; nullptr for any other member.
  TMethodInfo* MethodOf(DISPID Id);
  /// Reads the method MethodOf answered: CallMember(Id, DISPATCH_METHOD, ...) without the lookup.
  HRESULT CallMethod(TMethodInfo* Method, std::span<Variant> Args, Variant& Result) {
    return CallNative(FObject, [&] { return InvokeMethodInfo(Method, Args, Result); });
  }
  /// Changes whenever the wrapper is bound to another object, class or runner.
  Cardinal BindingVersion() const { return FBindings; }
  /// From now on a change of the binding also changes NameRegistryVersion(), so that a caller
  /// that keeps what it found in this wrapper need only look at that.
  void WatchBinding() { FWatched = true; }
  void SetWrappedObject(TObject* Obj);
  void SetWrappedClass(TClass Class);
  TObject* WrappedObject() const { return FObject; }
  TClass WrappedClass() const { return FClassRef; }
  /// The object's class when it was wrapped.
  TClass ObjectClass() const { return FObjectClass; }
  /// The object it wrapped has been freed since.
  bool ObjectGone() const { return !FObject && FObjectClass; }
  bool IsClassRef() const { return FClassRef != nullptr; }
  bool OwnsObject() const { return FOwnsObject; }
  Integer RefCount() const { return FRefCount.load(std::memory_order_relaxed); }
  /// Keeps Intf alive for scripts; the script's references then decide the wrapper's life.
  void SetHeldInterface(IInterface* Intf);
  IInterface* HeldInterface() const { return FHeldInterface; }
  /// Binds the wrapper to a runner's host variables and runner class.
  void BindRunner(TClass RunnerClass, IScriptHostVars* HostVars, TObject* Module);

private:
  friend void Finalize_dcscript();
  friend class TDCRecordWrapper;
  friend TDCompWrapper* GetOrCreateWrapper(TObject* Obj, bool Temporary);
  static void ObjectFreed(void* Data, TObject* Instance);
  HRESULT GetPath(DISPID DispID, std::span<Variant> Args, Variant& Result);
  HRESULT PutPath(DISPID DispID, std::span<Variant> Args);
  HRESULT InvokeMethodInfo(TMethodInfo* Info, std::span<Variant> Args, Variant& Result);
  void Unlist();
  TClass LookupClass() const;
  const std::vector<TRegisteredIntfInfo*>& Interfaces();

  std::atomic<Integer> FRefCount{0};
  TObject* FObject = nullptr;
  TClass FClassRef = nullptr;
  bool FOwnsObject = false;
  bool FInSecondList = false;
  bool FListed = false;
  bool FHoldsSelf = false;  // the reference held on itself while the object lives
  TClass FObjectClass = nullptr;
  IInterface* FHeldInterface = nullptr;
  TClass FRunnerClass = nullptr;
  IScriptHostVars* FHostVars = nullptr;
  TObject* FModule = nullptr;
  Cardinal FBindings = 0;
  bool FWatched = false;
  void Rebound();
};

/// The base of record wrappers: its dispatch is that of a companion wrapper over itself, so
/// the record's fields are reached as its published properties.
class TDCRecordWrapper : public TPersistent, public IDCRecordWrapper {
  QW_CLASS(TDCRecordWrapper, TPersistent)
public:
  TDCRecordWrapper();
  HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override;
  Integer Release() override;
  void* GetRecordAddress() override = 0;
  IDispatch* Dispatch() { return FCompanion; }
  TDCompWrapper* Companion() const { return FCompanion; }

protected:
  void* InterfaceOf(const GUID& IID) override;

private:
  TDCompWrapper* FCompanion;
};

/// The wrapper record class for a C++ record type: fields are published by the caller.
template <class R>
class TRecordWrapperOf : public TDCRecordWrapper {
public:
  R Record{};
  void* GetRecordAddress() override { return &Record; }
};

ComPtr<IDispatch> GetObjectDispatch(TObject* Obj);
/// The wrapper of Obj in the main list (Temporary: the second); an object that waits to be freed
/// gets a wrapper that finds it gone.
TDCompWrapper* GetOrCreateWrapper(TObject* Obj, bool Temporary);
void GetTempWrapperDispatch(TObject* Obj, ComPtr<IDispatch>& Disp);
TDCompWrapper* FindWrapper(TObject* Obj, bool InSecond);
bool FindWrapperDispatch(TObject* Obj, ComPtr<IDispatch>& Disp);
TObject* GetWrappedObject(IDispatch* Disp);
/// The engine's wrapper behind Disp; nil for any other dispatch.
TDCompWrapper* WrapperOf(IDispatch* Disp);
/// The class reference a class wrapper holds; nil for any other dispatch.
TClass GetWrappedClass(IDispatch* Disp);
/// A new wrapper over a class reference (class wrappers are not shared).
ComPtr<IDispatch> GetClassDispatch(TClass Class);
/// Default property get and put of Obj (its class chain in the classes registry); Args in call
/// order, the put's value last.
HRESULT DefaultPropertyGet(TObject* Obj, std::span<Variant> Args, Variant& Result);
HRESULT DefaultPropertyPut(TObject* Obj, std::span<Variant> Args);
/// Whether DispID, as a wrapper answers it, names a registered method (called with its
/// arguments) rather than a value.
bool IsMethodDispID(DISPID DispID);
/// The dispatch for a nil object: the global namespace.
IDispatch* EmptyWrapperDispatch();
/// Calls a registered method on an object (Instance), a class (ClassRef) or neither, with the
/// arguments in call order: follows references, writes by-reference arguments back into the
/// Variants they came from, raises the failure of a safecall routine and refuses an interface
/// method on an object without the interface. The caller has checked the argument count against
/// ParamCount. The object a constructor answers belongs to the script's references
/// (AdoptConstructed).
void InvokeRegisteredMethod(TObject* Instance, TClass ClassRef, TMethodInfo* Info, std::span<Variant> Args,
                            Variant& Result);

// --- Script routines ---------------------------------------------------------------------------

bool InSet(Integer Element, const Variant& SetValue);
void MkSet(std::span<Variant> Elements, Variant& Result);
Variant MkSetRange(Integer Lo, Integer Hi);
Variant SetUnion(const Variant& A, const Variant& B);
Variant SetIntersection(const Variant& A, const Variant& B);
Variant SetDifference(const Variant& A, const Variant& B);
bool SubSet(const Variant& A, const Variant& B);
/// Hands the object a script constructor answered in Result to the script's references, which
/// then decide its life; a component with an owner stays its owner's to free, and an object
/// counted through its interfaces their references'.
void AdoptConstructed(const Variant& Result);
/// Args: the class, then the constructor's arguments.
void CreateObject(std::span<Variant> Args, Variant& Result);

// --- Native calls from the virtual machine ----------------------------------------------------

/// The call shapes of the native routines the virtual machine calls directly (global names of a
/// script component), each its number and C++ function type. `void* Data` first is the object the
/// routine is a method of; a `Variant&` or `AnsiString&` last is the result the routine fills.
/// Arguments cross as the parameter types say: texts as strings, Integer, Double, objects through
/// their wrappers; a `const Variant&` takes the argument as it is. EachText is called once per
/// argument and answers True when any call did.
#define QW_NATIVE_SHAPES(X)                                                                 \
  X(Variant, 0, void(void*, Variant&))                                                      \
  X(EachText, 1, bool(void*, const AnsiString&))                                            \
  X(TwoTexts, 2, bool(void*, const AnsiString&, const AnsiString&))                         \
  X(Float, 3, double(void*, double))                                                        \
  X(TwoFloats, 4, bool(void*, double, double))                                              \
  X(FourFloats, 5, bool(void*, double, double, double, double))                             \
  X(IntegerVariant, 6, void(void*, Integer, Variant&))                                      \
  X(IntTextInt, 7, bool(void*, Integer, const AnsiString&, Integer))                        \
  X(IntTwoTextsInt, 8, bool(void*, Integer, const AnsiString&, const AnsiString&, Integer)) \
  X(TextInt, 9, bool(void*, const AnsiString&, Integer))                                    \
  X(TwoTextsInt, 10, bool(void*, const AnsiString&, const AnsiString&, Integer))            \
  X(IntText, 11, bool(void*, Integer, const AnsiString&))                                   \
  X(IntTwoTexts, 12, bool(void*, Integer, const AnsiString&, const AnsiString&))            \
  X(OneValue, 13, void(const Variant&, Variant&))                                           \
  X(TwoValues, 14, void(const Variant&, const Variant&, Variant&))                          \
  X(ThreeValues, 15, void(const Variant&, const Variant&, const Variant&, Variant&))        \
  X(Object, 16, TObject*(void*))                                                            \
  X(ObjectVariant, 17, void(void*, TObject*, Variant&))                                     \
  X(TextOut, 18, void(void*, const AnsiString&, AnsiString&))                               \
  X(ObjText, 19, bool(void*, TObject*, const AnsiString&))                                  \
  X(ObjTwoTexts, 20, bool(void*, TObject*, const AnsiString&, const AnsiString&))           \
  X(ObjTextInt, 21, bool(void*, TObject*, const AnsiString&, Integer))                      \
  X(ObjTwoTextsInt, 22, bool(void*, TObject*, const AnsiString&, const AnsiString&, Integer))

enum class TNativeShape : Byte {
#define QW_SHAPE_ENUM(Name, Number, Signature) Name = Number,
  QW_NATIVE_SHAPES(QW_SHAPE_ENUM)
#undef QW_SHAPE_ENUM
};

/// The C++ function type of a shape.
template <TNativeShape S>
struct TNativeShapeOf;
#define QW_SHAPE_TYPE(Name, Number, Signature) \
  template <>                                  \
  struct TNativeShapeOf<TNativeShape::Name> {  \
    using Type = Signature;                    \
  };
QW_NATIVE_SHAPES(QW_SHAPE_TYPE)
#undef QW_SHAPE_TYPE

/// Any routine's address; the shape it was made with gives back its type.
using TNativeCode = void (*)();

/// One native routine the virtual machine calls: its shape, the object it is a method of (Data,
/// passed first) and its code. Made with Of, so that the code always has its shape's type.
struct TNativeCall {
  void* MachineData = nullptr;
  TNativeShape Shape = TNativeShape::Variant;
  void* Data = nullptr;
  TNativeCode Code = nullptr;

  template <TNativeShape S>
  static TNativeCall Of(typename TNativeShapeOf<S>::Type* Routine, void* Data = nullptr) {
    return {nullptr, S, Data, reinterpret_cast<TNativeCode>(Routine)};
  }
};

/// The number of arguments a shape takes (-1: one or more), and whether Shape names one.
Integer NativeArgCount(TNativeShape Shape);
bool IsNativeShape(Integer Number);
/// Calls the routine in its shape with Args (its arguments in declaration order) and answers its
/// result. A wrong argument count or an unknown shape raises EScriptError.
void CallNativeRoutine(const TNativeCall& Call, std::span<Variant* const> Args, Variant& Result);

/// Whether scripts may call LoadLibrary and FreeLibrary (the host may switch it off).
extern bool ScriptLibraryAccess;
/// The module behind a library handle LoadLibrary gave a script; nil for a handle that names
/// none or whose library the script freed.
HMODULE ScriptLibraryModule(Int64 Handle);

}  // namespace qw
