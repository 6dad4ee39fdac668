/*
 * Lets scripts use native code by registering it and then dispatching calls to it. Registration
 * fills one shared TRegistries object and gives members a dispatch identifier that indexes its
 * entry table. A TDCompWrapper presents an object, a class or a running script as IDispatch:
 * FindName turns a name into an identifier, and Invoke reads the entry back and runs it through
 * GetPath or PutPath. Arguments and results cross through type converters picked from type
 * information. Initialize_dcscript must run first, because registering raises without the
 * registries while lookups just find nothing.
 */
#include "script-engine/bridge/dcscript.h"

#include <algorithm>
#include <deque>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "base/Component.h"
#include "base/Events.h"
#include "base/Extended.h"
#include "base/Hooks.h"
#include "base/Modules.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/VarArray.h"
#include "base/VarRec.h"
#include "script-engine/Startup.h"
#include "script-engine/core/dchook.h"
#include "script-engine/core/dcsystem.h"

namespace qw {

QW_CLASS_IMPL(EScriptError, "dcscript")
QW_CLASS_IMPL(TMethodInfo, "dcscript")
QW_CLASS_IMPL(TIntfMethodInfo, "dcscript")
QW_CLASS_IMPL(TPropertyInfo, "dcscript")
QW_CLASS_IMPL(TFieldInfo, "dcscript")
QW_CLASS_IMPL(TVarInfo, "dcscript")
QW_CLASS_IMPL(TRegisteredConstInfo, "dcscript")
QW_CLASS_IMPL(TIntfPropInfo, "dcscript")
QW_CLASS_IMPL(TEventInfo, "dcscript")
QW_CLASS_IMPL(TRegisteredClassInfo, "dcscript")
QW_CLASS_IMPL(TRegisteredIntfInfo, "dcscript")
QW_CLASS_IMPL(TDCompWrapper, "dcscript")
QW_CLASS_IMPL(TDCRecordWrapper, "dcscript")

namespace se {

/// What a dispatch identifier of the entry table names.
enum TEntryKind : Byte {
  // The last three kinds get their identifiers from ExtraDispID on first use and are absent from
  // AllEntries; the others are entered by AddDispEntry at registration.
  ekMethod, ekProperty, ekField, ekVariable, ekConstant, ekIntfProp, ekClassRef, ekPublished, ekModule
};

// Kind decides what Ptr really is: a TClass for ekClassRef, a TPropInfo for ekPublished, the
// module object for ekModule, otherwise a descriptor. Test Kind before casting Ptr.
struct TDispEntry {
  TEntryKind Kind;
  const void* Ptr;
};

struct TClassFactory {
  GUID ClassId;
  TClassFactoryProc Factory;
};

// Holds the registration state between the first Initialize_dcscript and the last
// Finalize_dcscript. Maps and name lists are keyed by a descriptor's Name, so a descriptor must
// keep its name once it is listed.
struct TRegistries {
  // Ordered by class reference, compared as full-width addresses.
  std::vector<TRegisteredClassInfo*> Classes;
  // One-entry cache for GetClassEntryIndex, so a run of registrations for one class skips the
  // binary search.
  TClass CachedClass = nullptr;
  // Needed because a null CachedClass is a legal key: null is the class of the global routines, so
  // it cannot also mean that nothing is cached.
  bool CacheValid = false;
  Integer CachedIndex = -1;
  // Kept apart from Classes but sorted the same way, so one set of search functions serves both
  // lists.
  std::vector<TRegisteredClassInfo*> RunnerClasses;
  std::vector<TRegisteredIntfInfo*> Interfaces;  // in order of first mention
  // Keyed by the address of the event type, so two type descriptions with equal contents count as
  // two events.
  std::unordered_map<const TMethodTypeInfo*, TEventInfo*> Events;
  // Lets EntryIs test an arbitrary pointer by its address, without reading through it.
  std::unordered_map<const void*, TEntryKind> AllEntries;
  // Entries are appended and stay in place: an identifier is cFirstEntryDispID plus the index, so
  // removing or moving an entry would redirect identifiers that scripts have already resolved.
  std::vector<TDispEntry> DispTable;
  std::unordered_map<const void*, DISPID> ExtraIDs;  // class references, published properties
  std::unique_ptr<TStringList> RoutineNames, ClassNames, IntfNames, ConstNames, VarNames, PropNames;
  TNameMap<TRegisteredConstInfo*> Consts;
  TNameMap<TVarInfo*> Vars;
  TNameMap<TRegisteredClassInfo*> ClassByName;
  TNameMap<TRegisteredIntfInfo*> IntfByName;
  // Owns the entries of classes, interfaces, events, constants and variables. The other containers
  // hold plain pointers to them; member descriptors belong to the Owned list of their class or
  // interface entry.
  std::vector<std::unique_ptr<TObject>> Owned;
  // A deque keeps the addresses of its earlier elements when it grows at the end, which a vector
  // would not.
  std::deque<TTypeEntry> OpenArrays;  // converters point at their element entries
  std::vector<const TTypeInfo*> DynArrays;
  // Filled per class by TDCompWrapper::Interfaces and emptied whenever an interface is added or
  // described anew.
  std::unordered_map<TClass, std::vector<TRegisteredIntfInfo*>> ClassInterfaces;
  // Objects may die on worker threads: their wrappers then leave these maps from there.
  std::mutex WrapperLock;
  // Plain pointers without a reference: a wrapper takes itself out in Unlist when it or its object
  // goes. The second map holds the temporary wrappers.
  std::unordered_map<TObject*, TDCompWrapper*> MainWrappers, SecondWrappers;
  std::vector<TClassFactory> Factories;
  std::vector<HMODULE> ScriptLibraries;  // handle = index + 1; nullptr once freed
  // Wraps neither object nor class and stands for a nil object where a dispatch is expected.
  TDCompWrapper* Empty = nullptr;
  // Counts registration calls. Some raise it before they notice that the name is already taken, so
  // it can exceed the number of entries.
  Cardinal Counter = 0;

  // Duplicates are ignored, so a name registered for several classes, such as a common property
  // name, is listed once.
  TRegistries() {
    for (auto* L : {&RoutineNames, &ClassNames, &IntfNames, &ConstNames, &VarNames, &PropNames}) {
      L->reset(CreateSortedStringList());
      (*L)->SetDuplicates(dupIgnore);
    }
  }
};

// Null before start-up and after shut-down; functions here test it to tell whether the engine
// runs.
TRegistries* Regs = nullptr;
// Start-ups not yet matched by a shut-down; only the outermost pair creates and deletes the
// registries.
Cardinal StartCount = 0;
Cardinal NamesVersion = 0;  // see NameRegistryVersion

// Appends the entry and derives the identifier from its position: the first entry gets
// cFirstEntryDispID, the third gets that plus 2. Raising NamesVersion marks earlier name lookups
// as outdated.
DISPID AddDispEntry(TEntryKind Kind, const void* Ptr) {
  ++NamesVersion;
  Regs->DispTable.push_back({Kind, Ptr});
  Regs->AllEntries.emplace(Ptr, Kind);
  return cFirstEntryDispID + DISPID(Regs->DispTable.size() - 1);
}

/// The identifier of a class reference or published property, made on first use.
DISPID ExtraDispID(TEntryKind Kind, const void* Ptr) {
  // The 0 is a placeholder that the branch below replaces. A repeated request finds the stored
  // identifier, so the table does not grow with each lookup.
  auto [It, Added] = Regs->ExtraIDs.emplace(Ptr, 0);
  if (Added) {
    Regs->DispTable.push_back({Kind, Ptr});
    It->second = cFirstEntryDispID + DISPID(Regs->DispTable.size() - 1);
  }
  return It->second;
}

// Returns null for an identifier below the table's range or past its end. The pointer goes into a
// vector and goes stale once an entry is added, so callers take Ptr out before they invoke a
// member.
const TDispEntry* EntryOf(DISPID ID) {
  if (!Regs || ID < cFirstEntryDispID) return nullptr;
  size_t Index = size_t(ID - cFirstEntryDispID);
  return Index < Regs->DispTable.size() ? &Regs->DispTable[Index] : nullptr;
}

// Binary search that inserts at the place it found, which keeps the list sorted. With entries at
// addresses 10 and 30, class 20 goes in at index 1 and the entry for 30 moves to 2, so an index
// holds only until the next insertion.
Integer FindOrAddClassEntry(TClass Class, std::vector<TRegisteredClassInfo*>& List) {
  auto It = std::lower_bound(List.begin(), List.end(), Class, [](TRegisteredClassInfo* E, TClass C) {
    // std::less gives a total order even for pointers to unrelated objects, which the plain
    // operator does not promise.
    return std::less<const void*>()(E->RegClass, C);
  });
  if (It != List.end() && (*It)->RegClass == Class) return Integer(It - List.begin());
  ++NamesVersion;
  auto* Entry = new TRegisteredClassInfo;
  Entry->RegClass = Class;
  Regs->Owned.emplace_back(Entry);
  It = List.insert(It, Entry);
  // The null class collects global routines and has no name to list.
  if (Class) {
    Regs->ClassNames->AddObject(Class->ClassName(), Entry);
    // emplace leaves an existing key alone, so the first class registered under a name keeps it.
    Regs->ClassByName.emplace(std::string_view(Class->ClassName()), Entry);
  }
  return Integer(It - List.begin());
}

// Callers make sure that Regs exists: without it the index is -1, which would turn into a huge
// subscript.
TRegisteredClassInfo* ClassEntry(TClass Class) { return Regs->Classes[size_t(GetClassEntryIndex(Class))]; }

// Same search without the insertion, so that lookups made for scripts change neither the list nor
// NamesVersion.
TRegisteredClassInfo* FindEntryNoAdd(TClass Class, const std::vector<TRegisteredClassInfo*>& List) {
  auto It = std::lower_bound(List.begin(), List.end(), Class, [](TRegisteredClassInfo* E, TClass C) {
    return std::less<const void*>()(E->RegClass, C);
  });
  return It != List.end() && (*It)->RegClass == Class ? *It : nullptr;
}

// Searches the class, then its ancestors, then the entry of the null class. A member of a derived
// class therefore hides one of the same name in a base class, and global names are found last.
template <class T, class Member>
T* FindInChain(TClass Class, std::string_view Name, const std::vector<TRegisteredClassInfo*>& List, Member M) {
  for (TClass C = Class;; C = C->ClassParent()) {
    if (TRegisteredClassInfo* E = FindEntryNoAdd(C, List)) {
      auto& Map = E->*M;
      auto It = Map.find(Name);
      if (It != Map.end()) return It->second;
    }
    // Tested after the search and not before it, so that the null entry with the global routines
    // gets its turn.
    if (!C) return nullptr;
  }
}

/// Reads parameter flags and names from the method type and fills the descriptor; a type
/// that cannot cross is refused with the routine's and parameter's name.
void FillMethodInfo(TMethodInfo& Info, std::string_view Name, const TMethodTypeInfo* ProcType, TTypeList Types,
                    Byte CallConv, Byte Kind, bool HasClass) {
  Info.Name = AnsiString(Name);
  Info.TypeData = ProcType;
  Info.StackSize = 0;
  Info.HasClass = HasClass;
  Info.CallConv = CallConv;
  Info.Kind = Kind;
  // The count comes from the method type and not from the type list, which may carry one more
  // entry for the result.
  Info.ParamCount = ProcType ? Integer(ProcType->Params.size()) : 0;
  Info.Params.assign(size_t(Info.ParamCount), TParamDescriptor{});
  const TTypeEntry* T = Types.begin();
  Integer TypeCount = Integer(Types.size());
  // For a function the last entry of the list is the result. InSet passes {Int, Var, Bool} with
  // two parameters, so T[2] describes the Boolean it returns.
  if (ProcType && ProcType->MethodKind == mkFunction && TypeCount > 0) {
    Info.ResultType = T[TypeCount - 1];
    if (!GetTypeConverter(Info.ResultType).Known)
      throw EScriptError("Cannot register %s: its result type has no conversion", {AnsiString(Name)});
  } else if (Kind == mkiConstructor) {
    // A constructor's type names no result, but the new object has to reach the script, so the
    // object converter is set here.
    Info.ResultType = TE(TObject::StaticClass());
  }
  // The smaller count leaves out the result entry of a function, and a parameter without a type
  // entry keeps an empty descriptor.
  for (Integer I = 0; I < std::min(TypeCount, Info.ParamCount); ++I) {
    TTypeConverter Conv = GetTypeConverter(T[I]);
    const TParamInfo& P = ProcType->Params[size_t(I)];
    if (!Conv.Known)
      throw EScriptError("Cannot register %s: parameter %s has a type with no conversion",
                         {AnsiString(Name), AnsiString(P.Name)});
    TParamDescriptor& D = Info.Params[size_t(I)];
    // Both var and out count as by reference; InvokeRegisteredMethod uses the flag to decide what
    // to write back.
    Byte Flags = (P.Flags & (ParamFlag(pfVar) | ParamFlag(pfOut))) ? cParamByRef : 0;
    // Adds the parameter's size to Info.StackSize as well, so the total builds up over the loop.
    InitParamDescriptor(Conv, D, Flags, Info.StackSize, T[I]);
  }
}

void RaiseNotRegistered() { throw EScriptError("The script engine is not started"); }

}  // namespace se

using namespace se;

// --- Registration ------------------------------------------------------------------------------

Cardinal RegistrationCount() { return Regs ? Regs->Counter : 0; }

// Changes at start-up, at shut-down and when a class, interface or registered member is added. A
// caller that keeps a lasting answer from FindName can compare it to see whether the answer still
// holds.
Cardinal NameRegistryVersion() { return NamesVersion; }

// An insertion shifts the entries behind it, which would spoil a cached index. Entries join
// Classes through this function alone, and it replaces the cached pair afterwards, so the cache
// stays right.
Integer GetClassEntryIndex(TClass Class) {
  if (!Regs) return -1;
  if (Regs->CacheValid && Regs->CachedClass == Class) return Regs->CachedIndex;
  Integer Index = FindOrAddClassEntry(Class, Regs->Classes);
  Regs->CachedClass = Class;
  Regs->CachedIndex = Index;
  Regs->CacheValid = true;
  return Index;
}

Integer GetRunnerClassEntryIndex(TClass RunnerClass) {
  return Regs ? FindOrAddClassEntry(RunnerClass, Regs->RunnerClasses) : -1;
}

// The span views the live vector, so registering another class may leave it pointing at freed
// memory.
std::span<TRegisteredClassInfo* const> GetRegisteredClasses() {
  if (!Regs) return {};
  return Regs->Classes;
}

namespace {

// With KeepDuplicate false a name already present wins: the new descriptor is dropped and nullptr
// returned. With true the new one gets its own identifier and is returned, while the name still
// leads to the first.
TMethodInfo* AddRoutine(TRegisteredClassInfo* Entry, std::unique_ptr<TMethodInfo> Info, bool KeepDuplicate) {
  ++Regs->Counter;
  auto It = Entry->Methods.find(Info->Name);
  if (It != Entry->Methods.end() && !KeepDuplicate) return nullptr;
  TMethodInfo* M = Info.get();
  M->DispID = AddDispEntry(ekMethod, M);
  // Moving the unique_ptr does not move the descriptor, so M stays valid below.
  Entry->Owned.push_back(std::move(Info));
  Entry->Methods.emplace(std::string_view(M->Name), M);
  IncNameCount(Regs->RoutineNames.get(), M->Name);
  return M;
}

}  // namespace

namespace {

// Callers pass one invoker and leave the other null. FillMethodInfo may throw for a type that
// cannot cross; as it runs before ClassEntry and AddRoutine, a refused routine leaves the
// registries untouched.
TMethodInfo* AddClassRoutine(TClass Class, std::string_view Name, Byte Kind, const TMethodTypeInfo* ProcType,
                             TTypeList Types, TScriptInvoker Invoker, TSafeCallInvoker SafeInvoker, Byte CallConv) {
  if (!Regs) RaiseNotRegistered();
  auto Info = std::make_unique<TMethodInfo>();
  // A routine with a class is marked HasClass, which makes InvokeRegisteredMethod insist on an
  // object unless it is a class method or a constructor.
  FillMethodInfo(*Info, Name, ProcType, Types, CallConv, Kind, Class != nullptr);
  Info->Invoker = Invoker;
  Info->SafeInvoker = SafeInvoker;
  Info->OwnerClass = Class;
  return AddRoutine(ClassEntry(Class), std::move(Info), false);
}

}  // namespace

// Returns nullptr when the class already has a routine of that name, so callers must not use the
// result unchecked.
TMethodInfo* RegisterRoutine(TClass Class, std::string_view Name, Byte Kind, const TMethodTypeInfo* ProcType,
                             TTypeList Types, TScriptInvoker Invoker, Byte CallConv) {
  return AddClassRoutine(Class, Name, Kind, ProcType, Types, Invoker, nullptr, CallConv);
}

// The invoker reports failure through an HRESULT, which InvokeRegisteredMethod turns into an
// exception.
TMethodInfo* RegisterSafeCallRoutine(TClass Class, std::string_view Name, Byte Kind,
                                     const TMethodTypeInfo* ProcType, TTypeList Types,
                                     TSafeCallInvoker Invoker) {
  return AddClassRoutine(Class, Name, Kind, ProcType, Types, nullptr, Invoker, ccSafeCall);
}

TMethodInfo* RegisterMethod(TClass Class, std::string_view Name, const TMethodTypeInfo* ProcType, TTypeList Types,
                            TScriptInvoker Invoker) {
  return RegisterRoutine(Class, Name, mkiMethod, ProcType, Types, Invoker, ccRegister);
}

TMethodInfo* RegisterRunnerRoutine(TClass RunnerClass, std::string_view Name, const TMethodTypeInfo* ProcType,
                                   TTypeList Types, TScriptInvoker Invoker, Byte CallConv, Byte Kind) {
  if (!Regs) RaiseNotRegistered();
  auto Info = std::make_unique<TMethodInfo>();
  // HasClass is false because a runner's wrapper has no wrapped object, and the call would
  // otherwise be refused.
  FillMethodInfo(*Info, Name, ProcType, Types, CallConv, Kind, false);
  Info->Invoker = Invoker;
  // A name already present keeps its first descriptor; the new one is still answered.
  return AddRoutine(Regs->RunnerClasses[size_t(GetRunnerClassEntryIndex(RunnerClass))], std::move(Info), true);
}

TMethodInfo* RegisterRunnerProc(TClass RunnerClass, std::string_view Name, const TMethodTypeInfo* ProcType,
                                TTypeList Types, TScriptInvoker Invoker, Byte CallConv) {
  return RegisterRunnerRoutine(RunnerClass, Name, ProcType, Types, Invoker, CallConv, mkiRoutine);
}

// Makes the record's name a global function without parameters that returns the dispatch of a new
// record. The single type entry is the result, and the method type is created once and shared by
// the record types.
TMethodInfo* RegisterRecordType(std::string_view RecordName, TScriptInvoker Creator) {
  static const TMethodTypeInfo* const RecordFunc = NewMethodTypeInfo("__TRW", "function: IDispatch");
  return RegisterRoutine(nullptr, RecordName, mkiRoutine, RecordFunc, {TE(TypeInfo<ComPtr<IDispatch>>())},
                         Creator, ccRegister);
}

// Offset counts bytes from the start of the object, and FieldKind picks the width and conversion
// that ReadField and WriteField use there. A name the class already has is ignored.
void RegisterField(TClass Class, std::string_view Name, Integer Offset, Byte FieldKind) {
  if (!Regs) RaiseNotRegistered();
  ++Regs->Counter;
  TRegisteredClassInfo* Entry = ClassEntry(Class);
  if (Entry->Fields.contains(Name)) return;
  auto* F = new TFieldInfo;
  Entry->Owned.emplace_back(F);
  F->Name = AnsiString(Name);
  F->Offset = Offset;
  F->FieldKind = FieldKind;
  F->OwnerClass = Class;
  F->DispID = AddDispEntry(ekField, F);
  Entry->Fields.emplace(std::string_view(F->Name), F);
}

// A null Getter or Setter makes the property write-only or read-only: GetPath or PutPath then
// answers DISP_E_MEMBERNOTFOUND. IndexCount is the number of index arguments, without the assigned
// value.
void RegisterProperty(TClass Class, std::string_view Name, Integer IndexCount, bool IsDefault,
                      TScriptInvoker Getter, TScriptInvoker Setter, std::string_view TypeName) {
  if (!Regs) RaiseNotRegistered();
  TRegisteredClassInfo* Entry = ClassEntry(Class);
  auto* P = new TPropertyInfo;
  Entry->Owned.emplace_back(P);
  P->Name = AnsiString(Name);
  P->IndexCount = IndexCount;
  P->Getter = Getter;
  P->Setter = Setter;
  P->TypeName = AnsiString(TypeName);
  P->OwnerClass = Class;
  P->DispID = AddDispEntry(ekProperty, P);
  // The map keeps the first property of a name, whereas the default property below is replaced by
  // the latest one registered as default.
  Entry->Properties.emplace(std::string_view(P->Name), P);
  if (IsDefault) Entry->DefaultProperty = P;
  Regs->PropNames->Add(P->Name);
  ++Regs->Counter;
}

void RegisterSimpleProperty(TClass Class, std::string_view Name, TScriptInvoker Getter, TScriptInvoker Setter,
                            std::string_view TypeName) {
  RegisterProperty(Class, Name, 0, false, Getter, Setter, TypeName);
}

// Makes an entry even when the class has no members, which is enough for FindName to resolve its
// name to a class reference.
void RegisterScriptClass(TClass Class) {
  if (!Regs) RaiseNotRegistered();
  GetClassEntryIndex(Class);
  ++Regs->Counter;
}

void RegisterScriptClasses(std::initializer_list<TClass> Classes) {
  for (TClass C : Classes) RegisterScriptClass(C);
}

// A second registration of a name returns nullptr and leaves the first variable in force.
TVarInfo* RegisterVariable(std::string_view Name, TScriptInvoker Getter, TScriptInvoker Setter) {
  if (!Regs) RaiseNotRegistered();
  if (Regs->Vars.contains(Name)) return nullptr;
  auto* V = new TVarInfo;
  Regs->Owned.emplace_back(V);
  V->Name = AnsiString(Name);
  V->Getter = Getter;
  V->Setter = Setter;
  V->DispID = AddDispEntry(ekVariable, V);
  Regs->Vars.emplace(std::string_view(V->Name), V);
  Regs->VarNames->AddObject(V->Name, V);
  ++Regs->Counter;
  return V;
}

// A second registration of a name returns nullptr and keeps the first value, yet it is counted.
TRegisteredConstInfo* RegisterConstant(std::string_view Name, const Variant& Value) {
  if (!Regs) RaiseNotRegistered();
  ++Regs->Counter;
  if (Regs->Consts.contains(Name)) return nullptr;
  auto* C = new TRegisteredConstInfo;
  Regs->Owned.emplace_back(C);
  C->Name = AnsiString(Name);
  C->Value = Value;
  C->DispID = AddDispEntry(ekConstant, C);
  Regs->Consts.emplace(std::string_view(C->Name), C);
  // Storing the descriptor with its name lets GetRegisteredConstantByIndex go from a list position
  // to the value.
  Regs->ConstNames->AddObject(C->Name, C);
  return C;
}

// A repeated registration keeps the TEventInfo object and replaces just the descriptor inside it,
// so pointers handed out by FindEventInfo stay valid.
void RegisterEvent(const TMethodTypeInfo* EventType, TTypeList Types) {
  if (!Regs) RaiseNotRegistered();
  // The reference is to the map's own slot, which is null for a type seen for the first time and
  // is filled in place.
  TEventInfo*& E = Regs->Events[EventType];
  if (!E) {
    E = new TEventInfo;
    Regs->Owned.emplace_back(E);
    E->EventType = EventType;
  }
  auto Info = std::make_unique<TMethodInfo>();
  // Filled before it is stored, so when a type is refused an earlier descriptor of the event stays
  // in place.
  FillMethodInfo(*Info, EventType->Name, EventType, Types, ccRegister, mkiMethod, true);
  E->Info = std::move(Info);
  ++Regs->Counter;
}

TEventInfo* FindEventInfo(const TMethodTypeInfo* EventType) {
  if (!Regs) return nullptr;
  auto It = Regs->Events.find(EventType);
  return It == Regs->Events.end() ? nullptr : It->second;
}

TRegisteredIntfInfo* FindRegisteredInterface(const GUID& IID) {
  if (!Regs) return nullptr;
  for (TRegisteredIntfInfo* E : Regs->Interfaces)
    if (E->IID == IID) return E;
  return nullptr;
}

// The entry can be created before the interface is described, for example by one of its methods;
// RegisterInterface later fills in the name, type information and parent.
TRegisteredIntfInfo* FindOrAddInterfaceEntry(const GUID& IID) {
  if (!Regs) RaiseNotRegistered();
  if (TRegisteredIntfInfo* E = FindRegisteredInterface(IID)) return E;
  ++NamesVersion;
  auto* E = new TRegisteredIntfInfo;
  Regs->Owned.emplace_back(E);
  E->IID = IID;
  Regs->Interfaces.push_back(E);
  // The cached lists were collected without this interface and have to be rebuilt.
  Regs->ClassInterfaces.clear();
  return E;
}

void RegisterInterface(const GUID& IID, const TInterfaceTypeInfo* TypeInfo) {
  TRegisteredIntfInfo* E = FindOrAddInterfaceEntry(IID);
  // Needed besides the increment in FindOrAddInterfaceEntry, because an entry that already existed
  // may just now be getting its name and parent.
  ++NamesVersion;
  E->TypeInfo = TypeInfo;
  E->Parent = TypeInfo ? TypeInfo->Parent : nullptr;
  // The first description that has a name keeps it; a later one changes only the type information
  // and the parent.
  if (TypeInfo && E->Name.empty()) {
    E->Name = TypeInfo->Name;
    if (!Regs->IntfByName.contains(E->Name)) {
      Regs->IntfByName.emplace(std::string_view(E->Name), E);
      Regs->IntfNames->AddObject(E->Name, E);
    }
  }
  Regs->ClassInterfaces.clear();
}

namespace {

// There is no test for duplicates: a second method of the same name gets its own identifier, while
// a lookup by name still finds the first.
TIntfMethodInfo* AddInterfaceMethod(const GUID& IID, std::unique_ptr<TIntfMethodInfo> M, Integer Slot) {
  TRegisteredIntfInfo* Owner = FindOrAddInterfaceEntry(IID);
  M->Slot = Slot;
  // InvokeRegisteredMethod relies on this flag when it casts the descriptor to TIntfMethodInfo.
  M->IsInterfaceMethod = true;
  M->Owner = Owner;
  TIntfMethodInfo* Result = M.get();
  Result->DispID = AddDispEntry(ekMethod, Result);
  Owner->Owned.push_back(std::move(M));
  Owner->Methods.emplace(std::string_view(Result->Name), Result);
  ++Regs->Counter;
  return Result;
}

}  // namespace

namespace {

TIntfMethodInfo* AddInterfaceMethod(const GUID& IID, std::string_view Name, const TMethodTypeInfo* ProcType,
                                    TTypeList Types, Integer Slot, TScriptInvoker Invoker,
                                    TSafeCallInvoker SafeInvoker, Byte CallConv) {
  if (!Regs) RaiseNotRegistered();
  auto M = std::make_unique<TIntfMethodInfo>();
  // Marked as having a class, since an interface method is useless without an object that
  // implements it.
  FillMethodInfo(*M, Name, ProcType, Types, CallConv, mkiMethod, true);
  M->Invoker = Invoker;
  M->SafeInvoker = SafeInvoker;
  return AddInterfaceMethod(IID, std::move(M), Slot);
}

}  // namespace

TIntfMethodInfo* RegisterInterfaceMethod(const GUID& IID, std::string_view Name, const TMethodTypeInfo* ProcType,
                                         TTypeList Types, Integer Slot, TScriptInvoker Invoker, Byte CallConv) {
  return AddInterfaceMethod(IID, Name, ProcType, Types, Slot, Invoker, nullptr, CallConv);
}

TIntfMethodInfo* RegisterSafeCallInterfaceMethod(const GUID& IID, std::string_view Name,
                                                 const TMethodTypeInfo* ProcType, TTypeList Types, Integer Slot,
                                                 TSafeCallInvoker Invoker) {
  return AddInterfaceMethod(IID, Name, ProcType, Types, Slot, nullptr, Invoker, ccSafeCall);
}

// An adapter receives the object itself as Self and not an interface pointer, so the slot is
// passed as 0.
TIntfMethodInfo* RegisterInterfaceAdapter(const GUID& IID, std::string_view Name, const TMethodTypeInfo* ProcType,
                                          TTypeList Types, TScriptInvoker Invoker) {
  TIntfMethodInfo* M = AddInterfaceMethod(IID, Name, ProcType, Types, 0, Invoker, nullptr, ccRegister);
  M->IsAdapter = true;
  return M;
}

// Looks in the interface and then up its parents. The method it finds is marked as used by a
// property, so calling this as a plain query has a side effect.
TIntfMethodInfo* FindInterfaceMethod(TRegisteredIntfInfo* Entry, std::string_view Name) {
  while (Entry) {
    auto It = Entry->Methods.find(Name);
    if (It != Entry->Methods.end()) {
      It->second->UsedByProperty = true;
      return It->second;
    }
    if (!Entry->Parent) return nullptr;
    // A parent that nobody registered gets an entry here, so this lookup can add to the
    // registries.
    Entry = FindOrAddInterfaceEntry(static_cast<const TInterfaceTypeInfo*>(Entry->Parent)->Guid);
  }
  return nullptr;
}

// The accessors are resolved right away, so their methods must be registered before the property.
// A name that is not found leaves the accessor null, and the property then refuses that direction.
void RegisterInterfaceProperty(const GUID& IID, std::string_view Name, Integer, bool, std::string_view GetterName,
                               std::string_view SetterName, std::string_view TypeName) {
  TRegisteredIntfInfo* Owner = FindOrAddInterfaceEntry(IID);
  auto* P = new TIntfPropInfo;
  Owner->Owned.emplace_back(P);
  P->Name = AnsiString(Name);
  P->Owner = Owner;
  P->Getter = GetterName.empty() ? nullptr : FindInterfaceMethod(Owner, GetterName);
  P->Setter = SetterName.empty() ? nullptr : FindInterfaceMethod(Owner, SetterName);
  P->TypeName = AnsiString(TypeName);
  P->DispID = AddDispEntry(ekIntfProp, P);
  Owner->Properties.emplace(std::string_view(P->Name), P);
}

void RegisterSimpleInterfaceProperty(const GUID& IID, std::string_view Name, std::string_view GetterName,
                                     std::string_view SetterName, std::string_view TypeName) {
  RegisterInterfaceProperty(IID, Name, 0, false, GetterName, SetterName, TypeName);
}

// The entry code is the base plus the position in the table: the third open-array type gets
// teOpenArrayBase + 2. A repeated call with the same element type takes a new place.
TTypeEntry RegisterOpenArrayType(TTypeEntry ElementType) {
  if (!Regs) RaiseNotRegistered();
  // The limit keeps the codes inside the range that IsOpenArray recognises.
  if (Regs->OpenArrays.size() >= teTableLimit) throw EScriptError("Too many open-array types");
  Regs->OpenArrays.push_back(ElementType);
  return TTypeEntry(teOpenArrayBase + Cardinal(Regs->OpenArrays.size()) - 1);
}

// Works like RegisterOpenArrayType, with codes in a range of their own that IsDynArray tests.
TTypeEntry RegisterDynArrayType(const TTypeInfo* ArrayType) {
  if (!Regs) RaiseNotRegistered();
  if (Regs->DynArrays.size() >= teTableLimit) throw EScriptError("Too many dynamic-array types");
  Regs->DynArrays.push_back(ArrayType);
  return TTypeEntry(teDynArrayBase + Cardinal(Regs->DynArrays.size()) - 1);
}

// --- Lookups -----------------------------------------------------------------------------------

TMethodInfo* FindClassMethod(TClass Class, std::string_view Name) {
  return Regs ? FindInChain<TMethodInfo>(Class, Name, Regs->Classes, &TRegisteredClassInfo::Methods) : nullptr;
}

TMethodInfo* FindRunnerMethod(TClass RunnerClass, std::string_view Name) {
  return Regs ? FindInChain<TMethodInfo>(RunnerClass, Name, Regs->RunnerClasses, &TRegisteredClassInfo::Methods)
              : nullptr;
}

TPropertyInfo* FindClassProperty(TClass Class, std::string_view Name) {
  return Regs ? FindInChain<TPropertyInfo>(Class, Name, Regs->Classes, &TRegisteredClassInfo::Properties)
              : nullptr;
}

TFieldInfo* FindClassField(TClass Class, std::string_view Name) {
  return Regs ? FindInChain<TFieldInfo>(Class, Name, Regs->Classes, &TRegisteredClassInfo::Fields) : nullptr;
}

// P serves just as an address to compare, so it need not point to a class. Null is refused
// although the list may hold an entry for it.
bool IsRegisteredClassRef(const void* P) {
  return P && Regs && FindEntryNoAdd(static_cast<TClass>(P), Regs->Classes) != nullptr;
}

std::span<TRegisteredIntfInfo* const> GetRegisteredInterfaces() {
  if (!Regs) return {};
  return Regs->Interfaces;
}

TStringList* GetRegisteredClassNames() { return Regs ? Regs->ClassNames.get() : nullptr; }
TStringList* GetRegisteredInterfaceNames() { return Regs ? Regs->IntfNames.get() : nullptr; }
TStringList* GetRegisteredConstantNames() { return Regs ? Regs->ConstNames.get() : nullptr; }
TStringList* GetRegisteredVariableNames() { return Regs ? Regs->VarNames.get() : nullptr; }
TStringList* GetRegisteredRoutineNames() { return Regs ? Regs->RoutineNames.get() : nullptr; }

// Finds runner classes too, because FindOrAddClassEntry enters the names of both lists in
// ClassByName.
TRegisteredClassInfo* FindRegisteredClass(std::string_view Name) {
  if (!Regs) return nullptr;
  auto It = Regs->ClassByName.find(Name);
  return It == Regs->ClassByName.end() ? nullptr : It->second;
}

TRegisteredIntfInfo* FindRegisteredInterfaceByName(std::string_view Name) {
  if (!Regs) return nullptr;
  auto It = Regs->IntfByName.find(Name);
  return It == Regs->IntfByName.end() ? nullptr : It->second;
}

namespace {
bool InList(TStringList* List, std::string_view Name) {
  Integer Index;
  return List && List->Find(Name, Index);
}
}  // namespace

bool IsRegisteredRoutine(std::string_view Name) { return Regs && InList(Regs->RoutineNames.get(), Name); }
bool IsRegisteredVariable(std::string_view Name) { return Regs && Regs->Vars.contains(Name); }
bool IsRegisteredConstant(std::string_view Name) { return Regs && Regs->Consts.contains(Name); }
bool IsRegisteredClassName(std::string_view Name) { return Regs && Regs->ClassByName.contains(Name); }
bool IsRegisteredPropertyName(std::string_view Name) { return Regs && InList(Regs->PropNames.get(), Name); }

// Names of fields and of interfaces are not consulted.
bool IsRegisteredName(std::string_view Name) {
  return IsRegisteredRoutine(Name) || IsRegisteredVariable(Name) || IsRegisteredConstant(Name) ||
         IsRegisteredClassName(Name) || IsRegisteredPropertyName(Name);
}

// An unknown name clears Value, so the caller cannot tell it from a constant that is registered as
// Empty.
void GetRegisteredConstantValue(std::string_view Name, Variant& Value) {
  if (Regs) {
    auto It = Regs->Consts.find(Name);
    if (It != Regs->Consts.end()) {
      Value = It->second->Value;
      return;
    }
  }
  VarClear(Value);
}

// Index is a position in the sorted name list and can shift when another constant is registered.
void GetRegisteredConstantByIndex(Integer Index, Variant& Value) {
  if (Regs && Index >= 0 && Index < Regs->ConstNames->Count()) {
    Value = static_cast<TRegisteredConstInfo*>(Regs->ConstNames->Objects(Index))->Value;
    return;
  }
  VarClear(Value);
}

namespace {
// Published properties, class references and modules are not recorded in AllEntries, so no answer
// is true for them.
bool EntryIs(const void* P, TEntryKind Kind) {
  if (!Regs || !P) return false;
  auto It = Regs->AllEntries.find(P);
  return It != Regs->AllEntries.end() && It->second == Kind;
}
}  // namespace

bool IsMethodInfo(const void* P) { return EntryIs(P, ekMethod); }
bool IsFieldInfo(const void* P) { return EntryIs(P, ekField); }
bool IsPropertyInfo(const void* P) { return EntryIs(P, ekProperty); }
bool IsIntfPropInfo(const void* P) { return EntryIs(P, ekIntfProp); }
bool IsConstInfo(const void* P) { return EntryIs(P, ekConstant); }
bool IsVarInfo(const void* P) { return EntryIs(P, ekVariable); }

// --- Start-up and shut-down --------------------------------------------------------------------

void RegisterScriptRoutines();

namespace se {
// Filled at start-up and reset before the registries go, because the hooks create wrappers and
// GetOrCreateWrapper raises without registries.
std::optional<TScopedHooks<TBaseHooks>> ObjectHooks;
Variant HookObjectToVariant(TObject* Obj) {
  Variant V;
  ScriptObjectToVariant(Obj, V);
  return V;
}
TObject* HookVariantToObject(const Variant& V) { return ScriptVariantToObject(V); }
}  // namespace se

// Calls are counted and just the first does the work, so several users can start the engine, each
// paired with a Finalize_dcscript.
void Initialize_dcscript() {
  if (StartCount++ > 0) return;
  ++NamesVersion;
  Regs = new TRegistries;
  // Event handlers bound to scripts see objects as the wrappers scripts know.
  ObjectHooks.emplace([](TBaseHooks& H) {
    H.ObjectToVariant = HookObjectToVariant;
    H.VariantToObject = HookVariantToObject;
  });
  Regs->Empty = new TDCompWrapper;
  // The registries' own reference, which keeps the empty wrapper alive while no script holds it.
  // Finalize_dcscript gives it back.
  Regs->Empty->AddRef();
  RegisterScriptRoutines();
  // Descriptors of the disk file system can be read back.
  RegisterClassIfMissing(TWin32FileSystem::StaticClass());
}

void Finalize_dcscript() {
  // The first test keeps an unmatched call from wrapping the counter below zero; the second lets
  // only the last user go on.
  if (StartCount == 0 || --StartCount > 0) return;
  ++NamesVersion;
  // Taken down while the registries still exist, since the hooks depend on them.
  ObjectHooks.reset();
  TRegistries* R = Regs;
  // Wrappers that scripts still hold outlive the registries; they no longer find their lists.
  for (auto* Map : {&R->MainWrappers, &R->SecondWrappers})
    for (auto& [Obj, W] : *Map) W->FListed = false;
  TDCompWrapper* Empty = R->Empty;
  // Libraries that scripts loaded but did not free are released here; a null slot is one that a
  // script has freed.
  for (HMODULE M : R->ScriptLibraries)
    if (M) FreeLibrary(M);
  // Cleared before the release and the deletion below, so that code they run finds the engine
  // stopped and does not touch half-destroyed registries.
  Regs = nullptr;
  Empty->Release();
  delete R;
  FinalizeFileSystems();
}

// --- Marshalling -------------------------------------------------------------------------------

const Variant& DerefVariant(const Variant& V) {
  // References can be nested, so the chain is followed to its end. A reference to another type,
  // such as varByRef or varDispatch, is returned as it is and left to the caller.
  const Variant* P = &V;
  while (P->Type() == (varByRef | varVariant)) P = static_cast<const Variant*>(P->RawPointer());
  return *P;
}

// as_const selects the overload above; without it this function would call itself.
Variant& DerefVariant(Variant& V) { return const_cast<Variant&>(DerefVariant(std::as_const(V))); }

// Disp is left as it was when the value is no dispatch, so callers pass an empty pointer and test
// it afterwards.
void VariantToDispatch(const Variant& Src, ComPtr<IDispatch>& Disp) {
  const Variant& V = DerefVariant(Src);
  if (V.Type() == varDispatch)
    Disp = static_cast<IDispatch*>(V.AsInterface());
  else if (V.Type() == (varByRef | varDispatch))
    Disp = *static_cast<IDispatch* const*>(V.RawPointer());
}

void VariantToInterface(const Variant& V, ComPtr<IInterface>& Intf) {
  ComPtr<IDispatch> D;
  VariantToDispatch(V, D);
  if (D) Intf = ComPtr<IInterface>(D);
}

// A number or a string also gives nullptr: it yields no dispatch, and GetWrappedObject answers
// null for that. A script value can thus not be taken for an address.
TObject* ScriptVariantToObject(const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  if (V.Type() == varNull) return nullptr;
  ComPtr<IDispatch> D;
  VariantToDispatch(V, D);
  return GetWrappedObject(D.Get());
}

// A nil object becomes Null here, which a script can test for.
void ScriptObjectToVariant(TObject* Obj, Variant& V) {
  if (!Obj) {
    V = Null();
    return;
  }
  V = Variant(GetObjectDispatch(Obj).Get());
}

// Differs from ScriptObjectToVariant for nil, which becomes the empty wrapper and not Null.
void ObjectToDispatchVariant(Variant& V, TObject* Obj) { V = Variant(GetObjectDispatch(Obj).Get()); }

// Null and Empty mean nil, and a dispatch gives its wrapped object. Numbers raise, so a script
// cannot make up an address.
void* VariantToPointer(const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  if (V.Type() == varDispatch || V.Type() == (varByRef | varDispatch)) {
    ComPtr<IDispatch> D;
    VariantToDispatch(V, D);
    return GetWrappedObject(D.Get());
  }
  if (V.Type() == varNull || V.Type() == varEmpty) return nullptr;
  throw EScriptError("A pointer parameter takes an object or nil, not a value of type %s",
                     {VarTypeAsText(V.Type())});
}

// The pointer is looked up by address in the wrapper maps and so need not be an object. If a
// wrapper is listed the script gets that; otherwise it gets the address as a number, which
// VariantToPointer will not take back.
void PointerToVariant(void* P, Variant& V) {
  if (!P) {
    V = Null();
    return;
  }
  ComPtr<IDispatch> D;
  if (FindWrapperDispatch(static_cast<TObject*>(P), D)) {
    V = Variant(D.Get());
    return;
  }
  V = Variant(Int64(reinterpret_cast<NativeInt>(P)));
}

AnsiChar VariantToChar(const Variant& V) {
  AnsiString S = DerefVariant(V).AsString();
  return S.empty() ? '\0' : S[0];
}

// Sets of up to four bytes become numbers, larger ones a byte string. That string runs backwards:
// a 5-byte set holding just element 0 becomes 00 00 00 00 01, as byte 0 goes to the last place.
void SetToVariant(const void* SetVar, Integer Size, Variant& V) {
  const Byte* B = static_cast<const Byte*>(SetVar);
  switch (Size) {
    case 1: V = Variant(B[0]); return;
    case 2: {
      Word W;
      std::memcpy(&W, B, 2);
      V = Variant(W);
      return;
    }
    case 3: case 4: {
      // Starts at zero because a 3-byte set leaves the fourth byte unwritten.
      Integer I = 0;
      std::memcpy(&I, B, size_t(Size));
      V = Variant(I);
      return;
    }
    default: {
      AnsiString S(size_t(Size), '\0');
      for (Integer I = 0; I < Size; ++I) S[size_t(Size - 1 - I)] = char(B[I]);
      V = Variant(std::move(S));
    }
  }
}

void VariantToSet(void* SetVar, Integer Size, const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  Byte* B = static_cast<Byte*>(SetVar);
  // Cleared first, so a value shorter than the set leaves the higher elements out.
  std::memset(B, 0, size_t(Size));
  if (V.Type() == varOleStr || V.Type() == varString) {
    // The byte form: the last byte holds elements 0 to 7.
    AnsiString Bytes = V.Type() == varString ? V.AsString() : AnsiString();
    if (V.Type() == varOleStr)
      for (char16_t C : V.AsWideString()) Bytes += char(C & 0xFF);
    // A longer string loses its leading bytes, which hold the highest elements. The bytes 01 80
    // give B[0] = 80 and B[1] = 01, which are elements 7 and 8.
    Integer N = std::min<Integer>(Size, Integer(Bytes.size()));
    for (Integer I = 0; I < N; ++I) B[I] = Byte(Bytes[Bytes.size() - 1 - size_t(I)]);
    return;
  }
  // A number carries 32 elements at most, so bytes of the set from the fifth on stay zero.
  Cardinal Bits = Cardinal(V.AsInt64());
  std::memcpy(B, &Bits, size_t(std::min<Integer>(Size, 4)));
}

bool GetObjectInterface(TObject* Obj, const GUID& IID, ComPtr<IInterface>& Intf) {
  Intf = nullptr;
  return Obj && Obj->GetInterface(IID, reinterpret_cast<void**>(Intf.Put()));
}

// The interface's own IDispatch is preferred; otherwise the implementing object's wrapper is used.
// Disp stays null when neither exists.
void GetDispatchOfInterface(IInterface* Intf, ComPtr<IDispatch>& Disp) {
  Disp = nullptr;
  if (!Intf || Supports(Intf, Disp)) return;
  if (TObject* Obj = GetImplementingObject(Intf)) Disp = GetObjectDispatch(Obj);
}

void InterfaceToVariant(IInterface* Intf, Variant& V) {
  ComPtr<IDispatch> D;
  GetDispatchOfInterface(Intf, D);
  V = Variant(D ? D.Get() : EmptyWrapperDispatch());
}

// Works across class hierarchies by dynamic_cast and gives null for an implementation that is not
// a TObject.
TObject* GetImplementingObject(IInterface* Intf) { return Intf ? dynamic_cast<TObject*>(Intf) : nullptr; }

// Unlike InterfaceToVariant, this lets the wrapper hold the interface. An object whose only
// reference was the returned interface would otherwise die as soon as Intf is cleared at the end.
void InterfaceResultToVariant(ComPtr<IInterface>& Intf, Variant& V) {
  ComPtr<IDispatch> D;
  if (Intf) Supports(Intf.Get(), D);
  if (!D)
    if (TObject* Obj = GetImplementingObject(Intf.Get())) {
      TDCompWrapper* W = GetOrCreateWrapper(Obj, false);
      D = static_cast<IDispatch*>(W);
      // Whether the interface is counted does not matter: keeping a reference on an object
      // that counts none costs nothing.
      if (!W->HeldInterface()) W->SetHeldInterface(Intf.Get());
    }
  V = Variant(D ? D.Get() : EmptyWrapperDispatch());
  Intf = nullptr;
}

// An object is turned into an array of its published property values, in the order of GetPropList.
// Other values that are not arrays leave A empty, so callers test it with VarIsArray.
void VariantToArray(const Variant& Src, Variant& A) {
  const Variant& V = DerefVariant(Src);
  if (VarIsArray(V)) {
    A = V;
    return;
  }
  VarClear(A);
  TObject* Obj = ScriptVariantToObject(V);
  if (!Obj) return;
  std::vector<const TPropInfo*> Props = GetPropList(Obj->ClassType(), tkProperties, false);
  A = VarArrayCreate({0, Integer(Props.size()) - 1}, varVariant);
  for (size_t I = 0; I < Props.size(); ++I) VarArrayPut(A, GetPropValue(Obj, Props[I]->Name, false), {Integer(I)});
}

// The first factory registered for a class identifier stays in force.
void RegisterClassFactory(const GUID& ClassId, TClassFactoryProc Factory) {
  if (!Regs) RaiseNotRegistered();
  for (TClassFactory& F : Regs->Factories)
    if (F.ClassId == ClassId) return;
  Regs->Factories.push_back({ClassId, Factory});
}

// Two failures are kept apart: a registered factory that yields nothing reports
// CO_E_SERVER_EXEC_FAILURE, an identifier without a factory REGDB_E_CLASSNOTREG.
void CreateObjectByClassId(const GUID& ClassId, ComPtr<IInterface>& Unk) {
  Unk = nullptr;
  if (Regs)
    for (TClassFactory& F : Regs->Factories)
      if (F.ClassId == ClassId) {
        Unk = F.Factory();
        if (Unk) return;
        throw EOleSysError(HResultMessage(CO_E_SERVER_EXEC_FAILURE), CO_E_SERVER_EXEC_FAILURE);
      }
  throw EOleSysError(HResultMessage(REGDB_E_CLASSNOTREG), REGDB_E_CLASSNOTREG);
}

// --- Converters --------------------------------------------------------------------------------

namespace se {

// Boolean shares its kind with other ordinals and is recognised by this address.
const TTypeInfo* const BooleanInfo = TypeInfo<bool>();

/// 8-bit strings become OLE strings when they travel back to a script.
Variant ToOleCopy(const Variant& V) {
  if (V.Type() == varString) return Variant(V.AsWideString());
  return V;
}

// OrdType matters just for strings: a byte takes the first character, and a 32-bit unsigned value
// is parsed and masked, so the text -1 gives 4294967295.
Int64 OrdinalOf(const Variant& Src, TOrdType OrdType) {
  const Variant& V = DerefVariant(Src);
  // Gives 1 for true, where COM's own representation of a true Boolean is -1.
  if (V.Type() == varBoolean) return V.AsBoolean() ? 1 : 0;
  if (OrdType == otUByte && V.Type() == varOleStr) {
    WideString S = V.AsWideString();
    return S.empty() ? 0 : Byte(S[0]);
  }
  if (OrdType == otULong && (V.Type() == varOleStr || V.Type() == varString)) return StrToInt64(V.AsString()) & 0xFFFFFFFF;
  return V.AsInt64();
}

// The conversion to T keeps the low bits: 300 written to a byte becomes 44. Without ordinal type
// information, or for a set, the value is read as a signed 32-bit number.
template <class T> void OrdFrom(const Variant& V, void* Dest, const void* Ref) {
  const auto* Info = static_cast<const TTypeInfo*>(Ref);
  TOrdType OT = Info && Info->Kind != tkSet && OrdinalData(Info) ? OrdinalData(Info)->OrdType : otSLong;
  *static_cast<T*>(Dest) = T(OrdinalOf(V, OT));
}
template <class T> void OrdTo(const void* Src, Variant& V, Byte) {
  T Value;
  std::memcpy(&Value, Src, sizeof(T));
  // An unsigned 32-bit value reaches the script as a signed Integer, so 4294967295 is seen as -1.
  if constexpr (std::is_same_v<T, Cardinal>)
    V = Variant(Integer(Value));
  else
    V = Variant(Value);
}
template <class T> void OrdAssign(void* Dest, const Variant& Src, const void* Ref) {
  const Variant& V = DerefVariant(Src);
  // For one- and two-byte unsigned types a string assigns its first character. An empty string
  // leaves the destination unchanged.
  if constexpr (sizeof(T) <= 2 && std::is_unsigned_v<T>) {
    if (V.Type() == varString || V.Type() == varOleStr) {
      WideString S = V.AsWideString();
      if (!S.empty()) *static_cast<T*>(Dest) = T(S[0]);
      return;
    }
  }
  OrdFrom<T>(V, Dest, Ref);
}

template <class T> void Destroy(void* Slot) { std::destroy_at(static_cast<T*>(Slot)); }

// The pattern of the converters here: From fills a raw slot, To reads it for the script, Assign
// overwrites a value already living in the slot, and Cleanup is null when nothing has to be
// released.
template <class T> TTypeConverter Ordinal(const void* Ref) {
  return {Ref, Integer(sizeof(T)), OrdFrom<T>, OrdTo<T>, OrdAssign<T>, nullptr, true};
}

TTypeConverter OrdinalConverter(TOrdType OT, const void* Ref) {
  switch (OT) {
    case otSByte: return Ordinal<std::int8_t>(Ref);
    case otUByte: return Ordinal<std::uint8_t>(Ref);
    case otSWord: return Ordinal<std::int16_t>(Ref);
    case otUWord: return Ordinal<std::uint16_t>(Ref);
    case otSLong: return Ordinal<Integer>(Ref);
    default: return Ordinal<Cardinal>(Ref);
  }
}

void BoolTo(const void* Src, Variant& V, Byte) { V = Variant(*static_cast<const Byte*>(Src) != 0); }

template <class T> void FloatFrom(const Variant& V, void* Dest, const void*) {
  double D = DerefVariant(V).AsDouble();
  if constexpr (std::is_same_v<T, Int64>)
    *static_cast<Int64*>(Dest) = Int64(std::nearbyint(D));
  else
    *static_cast<T*>(Dest) = T(D);
}
template <class T> void FloatTo(const void* Src, Variant& V, Byte) { V = Variant(double(*static_cast<const T*>(Src))); }
template <class T> void FloatAssign(void* Dest, const Variant& V, const void* Ref) { FloatFrom<T>(V, Dest, Ref); }

void CurrFrom(const Variant& V, void* Dest, const void*) { *static_cast<Currency*>(Dest) = DerefVariant(V).AsCurrency(); }
void CurrTo(const void* Src, Variant& V, Byte) { V = Variant(*static_cast<const Currency*>(Src)); }
void CurrAssign(void* Dest, const Variant& V, const void* Ref) { CurrFrom(V, Dest, Ref); }

void ExtFrom(const Variant& V, void* Dest, const void*) {
  DoubleToExtended(DerefVariant(V).AsDouble(), *static_cast<Byte(*)[10]>(Dest));
}
void ExtTo(const void* Src, Variant& V, Byte) { V = Variant(ExtendedToDouble(*static_cast<const Byte(*)[10]>(Src))); }
void ExtAssign(void* Dest, const Variant& V, const void* Ref) { ExtFrom(V, Dest, Ref); }

// The slot is raw memory, so the string is constructed in place; assigning to it would treat
// garbage as a live string. The cut at 255 bytes is the limit of a short string.
void ShortFrom(const Variant& V, void* Dest, const void*) {
  AnsiString S = DerefVariant(V).AsString();
  if (S.size() > 255) S.resize(255);
  new (Dest) AnsiString(std::move(S));
}
void StrTo(const void* Src, Variant& V, Byte) { V = Variant(Utf8ToWide(*static_cast<const AnsiString*>(Src))); }
// Here the destination already holds a string, so it is assigned and not constructed again.
void ShortAssign(void* Dest, const Variant& V, const void*) {
  AnsiString S = DerefVariant(V).AsString();
  if (S.size() > 255) S.resize(255);
  *static_cast<AnsiString*>(Dest) = std::move(S);
}
void LStrFrom(const Variant& V, void* Dest, const void*) { new (Dest) AnsiString(DerefVariant(V).AsString()); }
void LStrAssign(void* Dest, const Variant& V, const void*) { *static_cast<AnsiString*>(Dest) = DerefVariant(V).AsString(); }
void WStrFrom(const Variant& V, void* Dest, const void*) { new (Dest) WideString(DerefVariant(V).AsWideString()); }
void WStrTo(const void* Src, Variant& V, Byte) { V = Variant(*static_cast<const WideString*>(Src)); }
void WStrAssign(void* Dest, const Variant& V, const void*) { *static_cast<WideString*>(Dest) = DerefVariant(V).AsWideString(); }

void VarFrom(const Variant& V, void* Dest, const void*) { new (Dest) Variant(DerefVariant(V)); }
void VarTo(const void* Src, Variant& V, Byte) { V = ToOleCopy(*static_cast<const Variant*>(Src)); }
void VarAssign(void* Dest, const Variant& V, const void*) { *static_cast<Variant*>(Dest) = DerefVariant(V); }

// The slot borrows the object and takes no reference, hence the converter has no cleanup.
void ObjFrom(const Variant& V, void* Dest, const void*) { *static_cast<TObject**>(Dest) = ScriptVariantToObject(V); }
void ObjTo(const void* Src, Variant& V, Byte) { ScriptObjectToVariant(*static_cast<TObject* const*>(Src), V); }
void ObjAssign(void* Dest, const Variant& V, const void* Ref) { ObjFrom(V, Dest, Ref); }

// Leaves one reference in the slot, from QueryInterface or by detaching D, which IntfCleanup gives
// back. When the parameter asks for plain IInterface or IDispatch the dispatch pointer itself is
// passed on.
void IntfFrom(const Variant& V, void* Dest, const void* Ref) {
  ComPtr<IDispatch> D;
  VariantToDispatch(V, D);
  IInterface* Result = nullptr;
  const auto* Info = static_cast<const TInterfaceTypeInfo*>(Ref);
  if (D && Info && Info->Kind == tkInterface && Info != TypeInfoIInterface() && Info->Guid != IDispatch::IID)
    D->QueryInterface(Info->Guid, reinterpret_cast<void**>(&Result));  // nil when unsupported
  else
    Result = D.Detach();
  *static_cast<IInterface**>(Dest) = Result;
}
void IntfTo(const void* Src, Variant& V, Byte) {
  // Takes a reference of its own, because InterfaceResultToVariant clears the pointer it is given
  // while the slot keeps its own.
  ComPtr<IInterface> I(*static_cast<IInterface* const*>(Src));
  InterfaceResultToVariant(I, V);
}
void IntfAssign(void* Dest, const Variant& V, const void* Ref) {
  IInterface*& Slot = *static_cast<IInterface**>(Dest);
  // The old interface is released after the new one is in place; if both are the same object,
  // releasing first could destroy it.
  IInterface* Old = Slot;
  IntfFrom(V, Dest, Ref);
  if (Old) Old->Release();
}
void IntfCleanup(void* Slot) {
  // The exchange empties the slot, so a second cleanup finds nothing to release.
  if (IInterface* I = std::exchange(*static_cast<IInterface**>(Slot), nullptr)) I->Release();
}

// The bytes needed to reach the highest element: a maximum of 100 gives 100 / 8 + 1 = 13. Without
// element type information 32 bytes are used, room for 256 elements.
Integer LargeSetSize(const TSetTypeInfo* Info) {
  const TOrdinalTypeInfo* Comp = OrdinalData(Info->CompType);
  return Comp ? Integer(Comp->MaxValue / 8 + 1) : 32;
}
void LargeSetFrom(const Variant& V, void* Dest, const void* Ref) {
  VariantToSet(Dest, LargeSetSize(static_cast<const TSetTypeInfo*>(Ref)), V);
}

/// PChar and PWideChar slots hold a copy the call owns. A number is refused (0 is nil): a
/// script's Integer is never an address.
template <class C> void PStrFrom(const Variant& Src, void* Dest, const void*) {
  const Variant& V = DerefVariant(Src);
  C* Copy = nullptr;
  // Booleans are ordinal too but go on to the string branch and are passed as text.
  if (VarIsOrdinal(V) && V.Type() != varBoolean) {
    if (V.AsInt64() != 0) throw EScriptError("A character-pointer parameter takes a string, not a number");
  } else if (!VarIsNull(V)) {
    std::basic_string<C> S;
    if constexpr (std::is_same_v<C, char>)
      S = V.AsString();
    else
      S = V.AsWideString();
    // One place more than the length, for the terminating zero that the copy below brings along.
    Copy = new C[S.size() + 1];
    std::memcpy(Copy, S.c_str(), (S.size() + 1) * sizeof(C));
  }
  *static_cast<C**>(Dest) = Copy;
}
template <class C> void PStrTo(const void* Src, Variant& V, Byte) {
  const C* P = *static_cast<const C* const*>(Src);
  // A nil pointer reads back as an empty string.
  if constexpr (std::is_same_v<C, char>)
    V = Variant(Utf8ToWide(P ? P : ""));
  else
    V = Variant(WideString(P ? P : u""));
}
template <class C> void PStrCleanup(void* Slot) { delete[] std::exchange(*static_cast<C**>(Slot), nullptr); }
template <class C> void PStrAssign(void* Dest, const Variant& V, const void* Ref) {
  // The cleanup leaves the slot nil, so if the conversion below throws, no pointer to freed memory
  // stays behind.
  PStrCleanup<C>(Dest);
  PStrFrom<C>(V, Dest, Ref);
}

/// The 6-byte real: exponent byte (bias 129, 0 for zero), 39-bit mantissa, sign bit on top.
void Real48From(const Variant& V, void* Dest, const void*) {
  double D = DerefVariant(V).AsDouble();
  Byte* B = static_cast<Byte*>(Dest);
  std::memset(B, 0, 6);
  // The format has no infinity or NaN, so these are stored as zero.
  if (D == 0 || !std::isfinite(D)) return;
  int Exp;
  // The format keeps the leading 1 of the mantissa implicit. For -3.0, M is 0.75 and Exp 2, so the
  // exponent byte is 130, the mantissa 0.5 * 2^39 and the sign bit set: the bytes are 82 00 00 00
  // 00 C0 in hexadecimal.
  double M = std::frexp(std::fabs(D), &Exp);  // 0.5 <= M < 1
  // Too small for the exponent byte, whose 0 is reserved for zero; the value becomes zero.
  if (Exp + 128 <= 0) return;
  if (Exp + 128 > 255) throw EOverflow("Floating point overflow");
  UInt64 Mant = UInt64(std::ldexp(M * 2 - 1, 39) + 0.5);
  // Rounding can carry the mantissa to 2^39, which no longer fits its 39 bits. The value is then
  // the next power of two: mantissa zero, exponent one higher.
  if (Mant >> 39) {
    Mant = 0;
    ++Exp;
  }
  UInt64 Bits = UInt64(Exp + 128) | (Mant << 8) | (UInt64(D < 0) << 47);
  for (int I = 0; I < 6; ++I) B[I] = Byte(Bits >> (8 * I));
}
void Real48To(const void* Src, Variant& V, Byte) {
  const Byte* B = static_cast<const Byte*>(Src);
  UInt64 Bits = 0;
  for (int I = 0; I < 6; ++I) Bits |= UInt64(B[I]) << (8 * I);
  if ((Bits & 0xFF) == 0) {
    V = Variant(0.0);
    return;
  }
  // Puts the implicit 1 back. With exponent byte 130 and a mantissa of one half this gives 1.5 *
  // 2^(130 - 129) = 3.
  double M = 1 + std::ldexp(double((Bits >> 8) & ((1ull << 39) - 1)), -39);
  double D = std::ldexp(M, int(Bits & 0xFF) - 129);
  V = Variant((Bits >> 47) ? -D : D);
}
void Real48Assign(void* Dest, const Variant& V, const void* Ref) { Real48From(V, Dest, Ref); }

/// An array-of-const slot: the records and the values they point at.
struct TConstArraySlot {
  std::vector<TVarRec> Items;
  // Deques, because records in Items refer to these values and a vector would move them as it
  // grows.
  std::deque<AnsiString> Strings;
  std::deque<Currency> Currencies;
  // The index of the last item, so -1 stands for an empty array.
  Integer High = -1;
};

void ConstArrayFrom(const Variant& V, void* Dest, const void*) {
  Variant A;
  // An object is accepted as well; its published property values then form the array.
  VariantToArray(V, A);
  if (!VarIsArray(A)) throw EScriptError("Parameter type mismatch");
  // Owned here until release() at the end, so an element that fails to convert does not leak the
  // slot.
  auto Slot = std::make_unique<TConstArraySlot>();
  Integer Lo = VarArrayLowBound(A, 1), Hi = VarArrayHighBound(A, 1);
  for (Integer I = Lo; I <= Hi; ++I) {
    Variant E = VarArrayGet(A, {I});
    switch (E.Type()) {
      case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
        Slot->Items.emplace_back(E.AsInteger());
        break;
      case varSingle: case varDouble: Slot->Items.emplace_back(E.AsDouble()); break;
      case varCurrency: Slot->Items.emplace_back(Slot->Currencies.emplace_back(E.AsCurrency())); break;
      case varOleStr: case varString: Slot->Items.emplace_back(Slot->Strings.emplace_back(E.AsString())); break;
      case varDispatch: Slot->Items.emplace_back(ScriptVariantToObject(E)); break;
      // An element of another type still takes its place, as integer 0, so the elements after it
      // keep their positions.
      default: Slot->Items.emplace_back(0); break;
    }
  }
  Slot->High = Integer(Slot->Items.size()) - 1;
  *static_cast<TConstArraySlot**>(Dest) = Slot.release();
}
void ConstArrayAssign(void* Dest, const Variant& V, const void* Ref) {
  // Nulled before the conversion, which may throw, so that ConstArrayCleanup does not delete the
  // old slot a second time.
  delete std::exchange(*static_cast<TConstArraySlot**>(Dest), nullptr);
  ConstArrayFrom(V, Dest, Ref);
}
void ConstArrayCleanup(void* Slot) { delete std::exchange(*static_cast<TConstArraySlot**>(Slot), nullptr); }

void PointerFrom(const Variant& V, void* Dest, const void*) { *static_cast<void**>(Dest) = VariantToPointer(V); }
void PointerTo(const void* Src, Variant& V, Byte) { PointerToVariant(*static_cast<void* const*>(Src), V); }
void PointerAssign(void* Dest, const Variant& V, const void* Ref) { PointerFrom(V, Dest, Ref); }

/// An open-array slot: N elements of the element converter's size, built in one block.
struct TOpenArraySlot {
  // Kept because the destructor needs its size and cleanup to take the elements apart.
  TTypeConverter Element;
  // Made of max_align_t units so that the elements start suitably aligned.
  std::vector<std::max_align_t> Block;
  // The number of elements built so far, not the number planned; the destructor cleans up exactly
  // these.
  Integer Count = 0;
  void* Data() { return Block.data(); }
  ~TOpenArraySlot() {
    if (Element.Cleanup)
      for (Integer I = 0; I < Count; ++I) Element.Cleanup(static_cast<Byte*>(Data()) + size_t(I) * Stride());
  }
  // Rounds the element size up to a multiple of 8: 4 becomes 8, 10 becomes 16 and 24 stays 24.
  size_t Stride() const { return (size_t(Element.Size) + 7) & ~size_t(7); }
};

void OpenArrayFrom(const Variant& V, void* Dest, const void* Ref) {
  Variant A;
  VariantToArray(V, A);
  if (!VarIsArray(A)) throw EScriptError("Parameter type mismatch");
  auto Slot = std::make_unique<TOpenArraySlot>();
  Slot->Element = GetTypeConverter(*static_cast<const TTypeEntry*>(Ref));
  if (!Slot->Element.FromVariant) throw EScriptError("Parameter type mismatch");
  Integer Lo = VarArrayLowBound(A, 1), Hi = VarArrayHighBound(A, 1);
  Integer N = Hi - Lo + 1;
  // Rounds the byte count up to whole units and adds one, so that Data() points at real memory
  // even for an empty array. With 16-byte units, three elements at stride 8 need 24 bytes and get
  // 3 units.
  Slot->Block.resize((size_t(N) * Slot->Stride() + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1);
  std::memset(Slot->Block.data(), 0, Slot->Block.size() * sizeof(std::max_align_t));
  for (Integer I = 0; I < N; ++I) {
    Slot->Element.FromVariant(ToOleCopy(VarArrayGet(A, {Lo + I})),
                              static_cast<Byte*>(Slot->Data()) + size_t(I) * Slot->Stride(), Slot->Element.TypeRef);
    // Raised after each conversion, so if the next one throws, the destructor does not touch
    // elements that were not built.
    Slot->Count = I + 1;
  }
  *static_cast<TOpenArraySlot**>(Dest) = Slot.release();
}
void OpenArrayCleanup(void* Slot) { delete std::exchange(*static_cast<TOpenArraySlot**>(Slot), nullptr); }

// A dynamic array travels as a Variant holding the array; a value that cannot become an array
// arrives as Empty.
void DynArrayFrom(const Variant& V, void* Dest, const void*) {
  Variant A;
  VariantToArray(V, A);
  new (Dest) Variant(std::move(A));
}

}  // namespace se

const TTypeInfo* BooleanTypeInfo() { return BooleanInfo; }

namespace se {
bool IsOpenArray(TTypeEntry E) { return !E.Info && E.Code >= teOpenArrayBase && E.Code < teOpenArrayBase + teTableLimit; }
bool IsDynArray(TTypeEntry E) { return !E.Info && E.Code >= teDynArrayBase && E.Code < teDynArrayBase + teTableLimit; }
}  // namespace se

// Entries without type information are handled first, since the rest reads through E.Info. A
// default result has Known false and makes FillMethodInfo refuse the type, whereas Known with null
// functions means a type that may be declared but does not convert in that direction.
TTypeConverter GetTypeConverter(TTypeEntry E) {
  if (IsDynArray(E)) {
    // A code past the end of the table belongs to no registered array type.
    if (!Regs || E.Code - teDynArrayBase >= Regs->DynArrays.size()) return {};
    return {Regs->DynArrays[E.Code - teDynArrayBase], Integer(sizeof(Variant)), DynArrayFrom, nullptr, nullptr,
            Destroy<Variant>, true};
  }
  if (IsOpenArray(E)) {
    if (!Regs || E.Code - teOpenArrayBase >= Regs->OpenArrays.size()) return {};
    // Hands out the address of the stored element entry, which OpenArrayFrom later reads through
    // Ref.
    return {&Regs->OpenArrays[E.Code - teOpenArrayBase], Integer(sizeof(void*)), OpenArrayFrom, nullptr, nullptr,
            OpenArrayCleanup, true};
  }
  if (!E.Info) {
    switch (E.Code) {
      case 1:
        return {nullptr, Integer(sizeof(char*)), PStrFrom<char>, PStrTo<char>, PStrAssign<char>, PStrCleanup<char>, true};
      case 2:
        return {nullptr, Integer(sizeof(char16_t*)), PStrFrom<char16_t>, PStrTo<char16_t>, PStrAssign<char16_t>,
                PStrCleanup<char16_t>, true};
      case 3: return {nullptr, 6, Real48From, Real48To, Real48Assign, nullptr, true};
      case 4: return {nullptr, 6, nullptr, nullptr, nullptr, nullptr, true};
      case 5: return {nullptr, Integer(sizeof(void*)), ConstArrayFrom, nullptr, ConstArrayAssign, ConstArrayCleanup, true};
      case 6: return {nullptr, Integer(sizeof(void*)), PointerFrom, PointerTo, PointerAssign, nullptr, true};
      default: return {};  // no type, or a code nothing defines
    }
  }
  const TTypeInfo* Info = E.Info;
  // Has to come before the switch, where Boolean would be taken for a plain ordinal and return to
  // the script as a number.
  if (Info == BooleanInfo) return {Info, 1, OrdFrom<Byte>, BoolTo, OrdAssign<Byte>, nullptr, true};
  switch (Info->Kind) {
    case tkInteger: case tkChar: case tkEnumeration: case tkWChar: {
      const TOrdinalTypeInfo* O = OrdinalData(Info);
      return OrdinalConverter(O ? O->OrdType : otSLong, Info);
    }
    case tkFloat:
      switch (static_cast<const TFloatTypeInfo*>(Info)->FloatType) {
        case ftSingle: return {Info, 4, FloatFrom<float>, FloatTo<float>, FloatAssign<float>, nullptr, true};
        case ftDouble: return {Info, 8, FloatFrom<double>, FloatTo<double>, FloatAssign<double>, nullptr, true};
        case ftExtended: return {Info, 10, ExtFrom, ExtTo, ExtAssign, nullptr, true};
        case ftComp: return {Info, 8, FloatFrom<Int64>, FloatTo<Int64>, FloatAssign<Int64>, nullptr, true};
        case ftCurr: return {Info, 8, CurrFrom, CurrTo, CurrAssign, nullptr, true};
      }
      return {};
    case tkString:
      return {Info, Integer(sizeof(AnsiString)), ShortFrom, StrTo, ShortAssign, Destroy<AnsiString>, true};
    case tkClass: return {Info, Integer(sizeof(TObject*)), ObjFrom, ObjTo, ObjAssign, nullptr, true};
    // Method pointers are accepted in a declaration, but no function here converts their values.
    case tkMethod: return {Info, 16, nullptr, nullptr, nullptr, nullptr, true};
    case tkLString:
      return {Info, Integer(sizeof(AnsiString)), LStrFrom, StrTo, LStrAssign, Destroy<AnsiString>, true};
    case tkWString:
      return {Info, Integer(sizeof(WideString)), WStrFrom, WStrTo, WStrAssign, Destroy<WideString>, true};
    case tkVariant: return {Info, Integer(sizeof(Variant)), VarFrom, VarTo, VarAssign, Destroy<Variant>, true};
    case tkInterface: return {Info, Integer(sizeof(void*)), IntfFrom, IntfTo, IntfAssign, IntfCleanup, true};
    case tkSet: {
      const auto* S = static_cast<const TSetTypeInfo*>(Info);
      const TOrdinalTypeInfo* Comp = OrdinalData(S->CompType);
      if (Comp && Comp->MaxValue - Comp->MinValue <= 32) return OrdinalConverter(S->OrdType, Info);
      // Larger sets convert from a script's value to native memory and have no way back.
      return {Info, LargeSetSize(S), LargeSetFrom, nullptr, nullptr, nullptr, true};
    }
    case tkUnknown: return {Info, 0, nullptr, nullptr, nullptr, nullptr, true};
    default: return {};  // arrays, records, Int64 and dynamic arrays by descriptor cannot cross
  }
}

// Derives from the converter how a parameter is passed, and adds its size to the running StackSize
// of the routine.
void InitParamDescriptor(const TTypeConverter& C, TParamDescriptor& D, Byte Flags, Integer& StackSize,
                         TTypeEntry Entry) {
  D.FromVariant = C.FromVariant;
  D.ToVariant = C.ToVariant;
  D.AssignFromVariant = C.AssignFromVariant;
  D.Size = C.Size;
  D.TypeRef = C.TypeRef;
  D.Flags = Flags;
  D.Cleanup = C.Cleanup;
  bool OpenArray = IsOpenArray(Entry);
  TTypeKind Kind = Entry.Info ? Entry.Info->Kind : tkUnknown;
  // Variants, short strings and sets above four bytes are passed by reference even when they are
  // not declared var or out.
  if (Kind == tkVariant || Kind == tkString || (Kind == tkSet && C.Size > 4)) D.Flags |= cParamByRef;
  // An open-array slot already holds a pointer to its block, so a further indirection would be
  // wrong.
  if (OpenArray) D.Flags &= Byte(~cParamByRef);
  // A single-precision value fits a register by size but is passed on the stack, hence the
  // exception below.
  bool SingleFloat = Kind == tkFloat && C.Size == 4;
  D.InRegister = (Entry == teConstArray || OpenArray || (C.Size <= 4 && !SingleFloat) || Kind == tkLString) ? 1 : 0;
  // Rounds up to whole 4-byte stack cells: 1 becomes 4, 6 becomes 8 and 10 becomes 12.
  StackSize += (C.Size + 3) & ~3;
}

// --- Dispatch wrappers -------------------------------------------------------------------------

namespace se {

/// The interfaces of the object's class that the registries know, with their registered parents.
void CollectInterfaces(TObject* Obj, std::vector<TRegisteredIntfInfo*>& List) {
  // Two interfaces may share a parent, so an entry already in the list is not added again.
  auto Add = [&](TRegisteredIntfInfo* E) {
    if (std::find(List.begin(), List.end(), E) == List.end()) List.push_back(E);
  };
  for (TRegisteredIntfInfo* E : std::vector<TRegisteredIntfInfo*>(Regs->Interfaces)) {
    if (!Obj->FindInterface(E->IID)) continue;
    Add(E);
    for (TRegisteredIntfInfo* P = E; P->Parent;) {
      P = FindOrAddInterfaceEntry(static_cast<const TInterfaceTypeInfo*>(P->Parent)->Guid);
      Add(P);
    }
  }
}

// A shared empty list, so that TDCompWrapper::Interfaces can return a reference when there is
// nothing to list.
const std::vector<TRegisteredIntfInfo*> NoInterfaces;

/// Whether Entry's method or property may be used on Obj: instance members need an object of
/// their class, class members the class or a descendant.
bool MemberFits(TClass Owner, TObject* Obj, TClass Class) {
  // A member without an owner class is global and fits whatever the wrapper holds.
  if (!Owner) return true;
  // An object's actual class decides; the class reference counts only when there is no object.
  TClass C = Obj ? Obj->ClassType() : Class;
  return C && C->InheritsFrom(Owner);
}

/// The interface pointer through which an interface method is called: the object's own
/// implementation of the method's interface, else one of a registered descendant.
void* InterfaceForMethod(TObject* Obj, TIntfMethodInfo* M) {
  if (!Obj) throw EScriptError("Interface method %s called without an object", {M->Name});
  if (void* P = Obj->FindInterface(M->Owner->IID)) return P;
  for (TRegisteredIntfInfo* E : Regs->Interfaces)
    for (TRegisteredIntfInfo* P = E; P && P->Parent;) {
      P = FindRegisteredInterface(static_cast<const TInterfaceTypeInfo*>(P->Parent)->Guid);
      if (P == M->Owner) {
        // An interface's method table begins with the slots of its ancestors, so a descendant's
        // pointer serves for a method of the parent.
        if (void* Found = Obj->FindInterface(E->IID)) return Found;
        // E does descend from the interface but the object lacks it; the search goes on with the
        // next registered interface.
        break;
      }
    }
  throw EScriptError("%s does not implement the interface of %s", {AnsiString(Obj->ClassName()), M->Name});
}

// Reads straight from the object's memory at the registered offset, so Offset and FieldKind must
// match the real layout. A kind not listed gives an empty Variant.
Variant ReadField(const TObject* Obj, const TFieldInfo* F) {
  const Byte* P = reinterpret_cast<const Byte*>(Obj) + F->Offset;
  // The argument just tells the type to read; its value is overwritten. memcpy avoids assuming
  // that the field is aligned.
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
    case fkExtended: {
      Byte B[10];
      std::memcpy(B, P, 10);
      return Variant(ExtendedToDouble(B));
    }
    case fkComp: return Variant(double(Get(Int64())));
    case fkCurrency: return Variant(Currency::FromRaw(Get(Int64())));
    case fkString: return Variant(*reinterpret_cast<const AnsiString*>(P));
    case fkWideString: return Variant(*reinterpret_cast<const WideString*>(P));
    default: return Variant();
  }
}

// The object's memory is overwritten in place, so the field kind must match here as well; an
// unlisted kind writes nothing.
void WriteField(TObject* Obj, const TFieldInfo* F, const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  Byte* P = reinterpret_cast<Byte*>(Obj) + F->Offset;
  auto Put = [P](auto Value) { std::memcpy(P, &Value, sizeof(Value)); };
  switch (F->FieldKind) {
    // Signed and unsigned fields of one width share a case because the stored bits are the same:
    // -1 and 255 both write FF. Passing the signed type keeps OrdinalOf's first-character rule for
    // strings out.
    case fkShortInt: case fkByte: Put(std::uint8_t(OrdinalOf(V, otSByte))); break;
    case fkSmallInt: case fkWord: Put(std::uint16_t(OrdinalOf(V, otSWord))); break;
    case fkInteger: case fkCardinal: Put(std::uint32_t(OrdinalOf(V, otSLong))); break;
    case fkSingle: Put(float(V.AsDouble())); break;
    case fkDouble: Put(V.AsDouble()); break;
    case fkExtended: DoubleToExtended(V.AsDouble(), *reinterpret_cast<Byte(*)[10]>(P)); break;
    case fkComp: Put(Int64(std::nearbyint(V.AsDouble()))); break;
    case fkCurrency: Put(V.AsCurrency().Raw()); break;
    // Assigns to the live string member, which releases its former text; copying bytes over it
    // would not.
    case fkString: *reinterpret_cast<AnsiString*>(P) = V.AsString(); break;
    case fkWideString: *reinterpret_cast<WideString*>(P) = V.AsWideString(); break;
    default: break;
  }
}

Variant PublishedGet(TObject* Obj, const TPropInfo* Prop, int ArgCount, Variant* Args, HRESULT& Status) {
  switch (PropType(Prop)) {
    case tkInteger: case tkChar: case tkEnumeration: case tkSet: case tkWChar: {
      Int64 Value = GetOrdProp(Obj, Prop);
      if (Prop->PropType == BooleanInfo && Value == 1) return Variant(true);
      return Variant(Integer(Value));
    }
    case tkInt64: return Variant(GetInt64Prop(Obj, Prop));
    case tkFloat: return Variant(GetFloatProp(Obj, Prop));
    case tkString: case tkLString: return Variant(GetStrProp(Obj, Prop));
    case tkWString: return Variant(GetWideStrProp(Obj, Prop));
    case tkClass: {
      TObject* Value = GetObjectProp(Obj, Prop);
      if (!Value) return Null();
      Variant Result;
      // Arguments after an object property index into the object it holds, as in Owner.Items(3).
      // Status is written in this case alone, so the caller presets it to S_OK.
      if (ArgCount > 0)
        Status = DefaultPropertyGet(Value, ArgCount, Args, Result);
      else
        ObjectToDispatchVariant(Result, Value);
      return Result;
    }
    case tkVariant: return GetVariantProp(Obj, Prop);
    default: return Variant();
  }
}

// Args[0] is the new value; arguments behind it are indexes.
HRESULT PublishedPut(TObject* Obj, const TPropInfo* Prop, int ArgCount, Variant* Args) {
  if (!Prop->SetProc) return DISP_E_MEMBERNOTFOUND;
  const Variant& V = DerefVariant(Args[0]);
  switch (PropType(Prop)) {
    case tkInteger: case tkChar: case tkEnumeration: case tkSet: case tkWChar: {
      Int64 Value = V.Type() == varBoolean ? (V.AsBoolean() ? 1 : 0) : V.AsInt64();
      // Reduces a nonzero number to 1, so assigning 5 stores true as 1.
      if (Prop->PropType == BooleanInfo) Value = Value != 0;
      SetOrdProp(Obj, Prop, Value);
      return S_OK;
    }
    case tkInt64: SetInt64Prop(Obj, Prop, V.AsInt64()); return S_OK;
    case tkFloat: SetFloatProp(Obj, Prop, V.AsDouble()); return S_OK;
    case tkString: case tkLString: SetStrProp(Obj, Prop, V.AsString()); return S_OK;
    case tkWString: SetWideStrProp(Obj, Prop, V.AsWideString()); return S_OK;
    case tkClass:
      // With indexes present the property itself is not replaced: the value goes to the default
      // property of the object it holds.
      if (ArgCount >= 2) {
        TObject* Held = GetObjectProp(Obj, Prop);
        return Held ? DefaultPropertyPut(Held, ArgCount, Args) : DISP_E_BADPARAMCOUNT;
      }
      if (V.Type() == varNull)
        SetObjectProp(Obj, Prop, nullptr);
      else if (V.Type() == varDispatch)
        SetObjectProp(Obj, Prop, ScriptVariantToObject(V));
      return S_OK;
    case tkVariant: SetVariantProp(Obj, Prop, V); return S_OK;
    default: return S_OK;
  }
}

}  // namespace se

// The free notification is removed first: the steps below may destroy the object, and ObjectFreed
// must not then reach a wrapper that is itself being destroyed.
TDCompWrapper::~TDCompWrapper() {
  if (FObject) RemoveFreeNotification(FObject, {ObjectFreed, this});
  if (FHeldInterface) FHeldInterface->Release();
  // Needs FObject as its map key, so it has to run before the pointer is given up.
  Unlist();
  if (FOwnsObject && FObject) Free(std::exchange(FObject, nullptr));
}

// Returns at once for an unlisted wrapper and after shut-down, when the maps no longer exist.
void TDCompWrapper::Unlist() {
  if (!FListed || !Regs) return;
  FListed = false;
  std::lock_guard Guard(Regs->WrapperLock);
  auto& Map = FInSecondList ? Regs->SecondWrappers : Regs->MainWrappers;
  auto It = Map.find(FObject);
  // The entry may belong to a newer wrapper by now, made for another object at the same address;
  // that one must stay.
  if (It != Map.end() && It->second == this) Map.erase(It);
}

// Interfaces the wrapper does not have itself are asked of the wrapped object. That path returns
// early because the object's GetInterface supplies the reference and AddRef here would count the
// wrapper instead.
HRESULT TDCompWrapper::QueryInterface(const GUID& IID, void** Obj) {
  if (IID == IInterface::IID || IID == IDispatch::IID)
    *Obj = static_cast<IDispatch*>(this);
  else if (IID == IDCompWrapper::IID)
    *Obj = static_cast<IDCompWrapper*>(this);
  else if (FObject && FObject->GetInterface(IID, Obj))
    return S_OK;
  else {
    *Obj = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

Integer TDCompWrapper::AddRef() { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

Integer TDCompWrapper::Release() {
  // The acquire-release order makes sure that the thread that deletes the wrapper sees what other
  // threads wrote before they let go.
  Integer Count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (Count == 0) delete this;
  return Count;
}

// Ties the object's life to the wrapper's reference count. The caller must hold a reference, or
// dropping the self-reference could free wrapper and object during this call.
void TDCompWrapper::TakeOwnership() {
  if (FOwnsObject) return;
  FOwnsObject = true;
  if (std::exchange(FHoldsSelf, false)) Release();  // the script's references now decide
}

void TDCompWrapper::MarkTemporary() { FInSecondList = true; }

HRESULT TDCompWrapper::GetTypeInfoCount(Integer* Count) {
  *Count = 0;
  return S_OK;
}

HRESULT TDCompWrapper::GetTypeInfo(Integer, LCID, ITypeInfo** TypeInfo) {
  *TypeInfo = nullptr;
  return E_NOTIMPL;
}

// For an object the wrapper takes a reference on itself and asks to be told of the object's end;
// ObjectFreed gives that reference back.
void TDCompWrapper::SetWrappedObject(TObject* Obj) {
  ++FBindings;
  FObject = Obj;
  if (!Obj) return;
  AddFreeNotification(Obj, {ObjectFreed, this});
  AddRef();  // held while the object lives
  FHoldsSelf = true;
  // Remembered so that FindListed can notice when the address has been reused by an object of
  // another class.
  FObjectClass = Obj->ClassType();
}

void TDCompWrapper::SetWrappedClass(TClass Class) {
  ++FBindings;
  FClassRef = Class;
}

// Runs when the wrapped object dies first. Unlist comes before FObject is cleared because it
// searches by that pointer, ownership is dropped so the destructor frees nothing twice, and
// Release comes last because it may delete the wrapper.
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
  // again cannot destroy it.
  if (Intf) Intf->AddRef();
  if (FHeldInterface) FHeldInterface->Release();
  FHeldInterface = Intf;
  // The interface keeps the object alive, so the wrapper must not keep itself alive for the
  // object's sake: that cycle would never end.
  if (Intf && FHoldsSelf) {
    FHoldsSelf = false;
    // May drop the last reference, so the caller must hold one of its own, as
    // InterfaceResultToVariant does.
    Release();
  }
}

void TDCompWrapper::BindRunner(TClass RunnerClass, IScriptHostVars* HostVars, TObject* Module) {
  ++FBindings;
  FRunnerClass = RunnerClass;
  FHostVars = HostVars;
  FModule = Module;
}

TClass TDCompWrapper::LookupClass() const { return FObject ? FObject->ClassType() : FClassRef; }

// Collected once per class and then shared by the wrappers of its objects. A class reference has
// no interfaces, since the search needs an object to ask.
const std::vector<TRegisteredIntfInfo*>& TDCompWrapper::Interfaces() {
  if (!FObject || !Regs || Regs->Interfaces.empty()) return NoInterfaces;
  auto [It, Added] = Regs->ClassInterfaces.try_emplace(FObject->ClassType());
  if (Added) CollectInterfaces(FObject, It->second);
  return It->second;
}

DISPID TDCompWrapper::FindName(std::string_view Name) {
  bool Lasting = false;
  return FindName(Name, Lasting);
}

// The order of the searches decides which meaning of a name wins. Lasting tells that the answer
// depends just on the registries and on what the wrapper is bound to, so it can be kept until
// NameRegistryVersion changes.
DISPID TDCompWrapper::FindName(std::string_view Name, bool& Lasting) {
  Lasting = false;
  if (!Regs) return DISPID_UNKNOWN;
  // A wrapper bound to a running script knows just the runner's methods, the script's variables
  // and the module under its class name.
  if (FRunnerClass) {
    if (TMethodInfo* M = FindRunnerMethod(FRunnerClass, Name)) {
      Lasting = true;
      return M->DispID;
    }
    // With host variables a name may gain a meaning while the script runs, so the answer must not
    // be kept.
    Lasting = !FHostVars;
    if (FHostVars) {
      Integer Index = FHostVars->GetUserVarID(Name);
      // Maps variable 0 to -2 and 64997 to -64999, clear of DISPID_VALUE (0) and DISPID_UNKNOWN
      // (-1). GetPath and PutPath undo it with -DispID - 2.
      if (Index >= 0 && Index <= 64997) return -2 - Index;
    }
    if (FModule && SameName(Name, FModule->ClassName())) return ExtraDispID(ekModule, FModule);
    return DISPID_UNKNOWN;
  }
  if (auto* C = dynamic_cast<TComponent*>(FObject))
    if (TComponent* Owned = C->FindComponent(Name)) {
      Integer Index = Owned->ComponentIndex();
      // Owned components take the identifiers 1 to 65535. Adding one keeps component 0 apart from
      // DISPID_VALUE, which is 0.
      if (Index < 65535) return Index + 1;
    }
  // Without an object every answer below comes from the registries and the wrapped class.
  Lasting = !FObject;
  TClass Cls = LookupClass();
  // The search ends at the null class, so global routines are found here as well and come before
  // interface members and published properties.
  if (TMethodInfo* M = FindClassMethod(Cls, Name)) return M->DispID;
  const auto& Intfs = Interfaces();
  // A separate loop for methods, so a method of one interface wins over a property of the same
  // name in another.
  for (TRegisteredIntfInfo* E : Intfs) {
    auto It = E->Methods.find(Name);
    if (It != E->Methods.end()) return It->second->DispID;
  }
  for (TRegisteredIntfInfo* E : Intfs) {
    auto It = E->Properties.find(Name);
    if (It != E->Properties.end()) return It->second->DispID;
  }
  if (FObject)
    if (const TPropInfo* P = GetPropInfo(FObject->ClassType(), Name)) return ExtraDispID(ekPublished, P);
  if (TPropertyInfo* P = FindClassProperty(Cls, Name)) return P->DispID;
  // Comes after the members of the object, so a member hides a class of the same name.
  if (TRegisteredClassInfo* E = FindRegisteredClass(Name)) return ExtraDispID(ekClassRef, E->RegClass);
  if (auto It = Regs->Consts.find(Name); It != Regs->Consts.end()) return It->second->DispID;
  if (auto It = Regs->Vars.find(Name); It != Regs->Vars.end()) return It->second->DispID;
  if (TFieldInfo* F = FindClassField(Cls, Name)) return F->DispID;
  return DISPID_UNKNOWN;
}

HRESULT TDCompWrapper::GetIDsOfNames(const GUID&, const WideString* Names, Integer NameCount, LCID,
                                     DISPID* DispIDs) {
  if (NameCount <= 0) return S_OK;
  DispIDs[0] = FindName(WideToUtf8(Names[0]));
  // Only the member name is resolved; the names after it would be named arguments, which are not
  // supported.
  for (Integer I = 1; I < NameCount; ++I) DispIDs[I] = DISPID_UNKNOWN;
  return DispIDs[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
}

// Arguments arrive in reverse order as IDispatch prescribes: the last one a script writes is
// Args[0], which for an assignment is the value.
HRESULT TDCompWrapper::Invoke(DISPID DispID, const GUID&, LCID, Word Flags, DISPPARAMS& Params,
                              Variant* VarResult, EXCEPINFO* ExcepInfo, Cardinal*) {
  if (DispID == DISPID_UNKNOWN) return DISP_E_MEMBERNOTFOUND;
  // Keep the wrapper alive while a call frees its object or lets go of the script's reference.
  ComPtr<IDispatch> Self(this);
  try {
    int ArgCount = int(Params.ArgCount);
    switch (Flags) {
      case DISPATCH_METHOD: case DISPATCH_PROPERTYGET: case DISPATCH_METHOD | DISPATCH_PROPERTYGET: {
        if (VarResult) return GetPath(DispID, ArgCount, Params.Args, *VarResult);
        // GetPath needs somewhere to write even when the caller does not want the result.
        Variant Temp;
        return GetPath(DispID, ArgCount, Params.Args, Temp);
      }
      case DISPATCH_PROPERTYPUT: case DISPATCH_PROPERTYPUT | DISPATCH_METHOD: case DISPATCH_PROPERTYPUTREF:
      case DISPATCH_PROPERTYPUTREF | DISPATCH_METHOD: case DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF:
      case DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF | DISPATCH_METHOD:
        if (ArgCount < 1) return DISP_E_BADPARAMCOUNT;
        return PutPath(DispID, ArgCount, Params.Args);
      default: return DISP_E_MEMBERNOTFOUND;
    }
  } catch (Exception& E) {
    // A caller that offers no place for the details gets the exception itself.
    if (!ExcepInfo) throw;
    *ExcepInfo = EXCEPINFO{};
    ExcepInfo->Code = 9999;
    ExcepInfo->Source = Utf8ToWide(E.ClassName());
    ExcepInfo->Description = Utf8ToWide(E.Message);
    ExcepInfo->HelpContext = DWORD(E.HelpContext);
    return DISP_E_EXCEPTION;
  }
}

bool IsMethodDispID(DISPID DispID) {
  const TDispEntry* E = EntryOf(DispID);
  return E && E->Kind == ekMethod;
}

// Adapters take whatever number of arguments comes and check it themselves; other routines must
// get exactly the declared count, because their invokers read that many.
HRESULT TDCompWrapper::InvokeMethodInfo(TMethodInfo* M, int ArgCount, Variant* Args, Variant& Result) {
  if (M->Kind == mkiRoutineAdapter || M->Kind == mkiMethodAdapter) {
    // Result is set after the call returns, so a routine that throws leaves it unchanged.
    Variant Temp;
    M->Invoker(M->Kind == mkiMethodAdapter ? static_cast<void*>(FObject) : nullptr, ArgCount, Args, Temp);
    Result = std::move(Temp);
    return S_OK;
  }
  if (ArgCount != M->ParamCount) return DISP_E_BADPARAMCOUNT;
  InvokeRegisteredMethod(FObject, FObject ? nullptr : FClassRef, M, ArgCount, Args, Result);
  return S_OK;
}

// The range of the identifier tells what is meant: 0 the value itself, 1 to 65535 an owned
// component, -2 to -64999 a script variable, and from cFirstEntryDispID on the entry table.
HRESULT TDCompWrapper::GetPath(DISPID DispID, int ArgCount, Variant* Args, Variant& Result) {
  if (DispID == DISPID_VALUE) {
    if (ArgCount > 0) return DefaultPropertyGet(FObject, ArgCount, Args, Result);
    // The value of a class wrapper is the wrapper itself, so a class can be passed on as an
    // argument.
    if (FClassRef)
      Result = Variant(static_cast<IDispatch*>(this));
    else
      ObjectToDispatchVariant(Result, FObject);
    return S_OK;
  }
  if (DispID > 0 && DispID <= 65535) {
    auto* C = dynamic_cast<TComponent*>(FObject);
    // Checked again here, because components may have been removed since the name was resolved.
    if (!C || DispID > C->ComponentCount()) return DISP_E_MEMBERNOTFOUND;
    TComponent* Owned = C->Components(DispID - 1);
    if (ArgCount > 0) return DefaultPropertyGet(Owned, ArgCount, Args, Result);
    ObjectToDispatchVariant(Result, Owned);
    return S_OK;
  }
  if (DispID <= -2 && DispID >= -64999) {
    VarClear(Result);
    // Reverses the mapping of FindName: -5 means variable 3.
    if (FHostVars) FHostVars->GetUserVar(-DispID - 2, Result);
    return S_OK;
  }
  const TDispEntry* E = EntryOf(DispID);
  if (!E) return DISP_E_MEMBERNOTFOUND;
  TClass Cls = LookupClass();
  switch (E->Kind) {
    case ekClassRef: {
      TClass Class = static_cast<TClass>(E->Ptr);
      // Without arguments the class itself is meant; with one, as in TFoo(X), it is a typecast.
      if (ArgCount == 0) {
        Result = Variant(GetClassDispatch(Class).Get());
        return S_OK;
      }
      // A typecast: only an object of the class (or nil) passes, never a number.
      const Variant& V = DerefVariant(Args[ArgCount - 1]);
      TObject* Obj = V.Type() == varDispatch ? ScriptVariantToObject(V) : nullptr;
      if (V.Type() == varNull) {
        Result = Null();
        return S_OK;
      }
      if (!Obj || !Obj->InheritsFrom(Class)) throw EInvalidCast("Invalid class typecast");
      ObjectToDispatchVariant(Result, Obj);
      return S_OK;
    }
    case ekIntfProp: {
      auto* P = static_cast<const TIntfPropInfo*>(E->Ptr);
      if (!P->Getter) return DISP_E_MEMBERNOTFOUND;
      // Reading the property is a call of its getter, with indexes as arguments.
      return InvokeMethodInfo(P->Getter, ArgCount, Args, Result);
    }
    case ekMethod: {
      auto* M = static_cast<TMethodInfo*>(const_cast<void*>(E->Ptr));
      // An identifier is valid throughout the table and not tied to one object, so a caller could
      // use it on a wrapper of another class. Interface methods are checked later, in
      // InterfaceForMethod.
      if (!M->IsInterfaceMethod && !MemberFits(M->OwnerClass, FObject, Cls)) return DISP_E_MEMBERNOTFOUND;
      return InvokeMethodInfo(M, ArgCount, Args, Result);
    }
    case ekProperty: {
      auto* P = static_cast<const TPropertyInfo*>(E->Ptr);
      if (!MemberFits(P->OwnerClass, FObject, Cls) || !P->Getter) return DISP_E_MEMBERNOTFOUND;
      if (ArgCount < P->IndexCount) return DISP_E_BADPARAMCOUNT;
      Variant Temp;
      // Without an object the class reference is passed as Self, for properties of the class.
      P->Getter(FObject ? static_cast<void*>(FObject) : (void*)FClassRef, ArgCount, Args, Temp);
      // The property takes no index, so the arguments are meant for the object it returned: for
      // List(3) the list is fetched first and its default property is then read with 3.
      if (ArgCount > 0 && P->IndexCount == 0) {
        TObject* Held = ScriptVariantToObject(Temp);
        if (!Held) return DISP_E_BADPARAMCOUNT;
        return DefaultPropertyGet(Held, ArgCount, Args, Result);
      }
      Result = std::move(Temp);
      return S_OK;
    }
    case ekVariable: {
      auto* V = static_cast<const TVarInfo*>(E->Ptr);
      if (!V->Getter) return DISP_E_MEMBERNOTFOUND;
      V->Getter(FObject, ArgCount, Args, Result);
      return S_OK;
    }
    case ekConstant:
      if (ArgCount > 0) return DISP_E_BADPARAMCOUNT;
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
      // The property may come from an unrelated class, and without GetProc it cannot be read.
      if (!FObject || !FObject->InheritsFrom(P->Owner) || !P->GetProc) return DISP_E_MEMBERNOTFOUND;
      HRESULT Status = S_OK;
      Variant Value = PublishedGet(FObject, P, ArgCount, Args, Status);
      // Result stays untouched when the held object has no matching default property.
      if (FAILED(Status)) return Status;
      Result = std::move(Value);
      return S_OK;
    }
    case ekModule:
      // The identifier names one particular module, so only the wrapper bound to that module
      // answers it.
      if (FModule != E->Ptr) return DISP_E_MEMBERNOTFOUND;
      ObjectToDispatchVariant(Result, FModule);
      return S_OK;
  }
  return DISP_E_MEMBERNOTFOUND;
}

// Uses the same identifier ranges as GetPath. Args[0] is the value to assign, and Invoke has made
// sure that it exists.
HRESULT TDCompWrapper::PutPath(DISPID DispID, int ArgCount, Variant* Args) {
  if (DispID == DISPID_VALUE) return DefaultPropertyPut(FObject, ArgCount, Args);
  if (DispID > 0 && DispID <= 65535) return DISP_E_MEMBERNOTFOUND;
  if (DispID <= -2 && DispID >= -64999) {
    if (!FHostVars) return DISP_E_MEMBERNOTFOUND;
    return FHostVars->SetUserVar(-DispID - 2, DerefVariant(Args[0])) ? S_OK : DISP_E_MEMBERNOTFOUND;
  }
  const TDispEntry* E = EntryOf(DispID);
  if (!E) return DISP_E_MEMBERNOTFOUND;
  TClass Cls = LookupClass();
  Variant Ignored;
  switch (E->Kind) {
    case ekMethod: {
      auto* M = static_cast<TMethodInfo*>(const_cast<void*>(E->Ptr));
      if (!M->IsInterfaceMethod && !MemberFits(M->OwnerClass, FObject, Cls)) return DISP_E_MEMBERNOTFOUND;
      // Assigning to a method name calls the method with the value among its arguments; its result
      // is dropped.
      return InvokeMethodInfo(M, ArgCount, Args, Ignored);
    }
    case ekIntfProp: {
      auto* P = static_cast<const TIntfPropInfo*>(E->Ptr);
      if (!P->Setter) return DISP_E_MEMBERNOTFOUND;
      return InvokeMethodInfo(P->Setter, ArgCount, Args, Ignored);
    }
    case ekProperty: {
      auto* P = static_cast<const TPropertyInfo*>(E->Ptr);
      if (!MemberFits(P->OwnerClass, FObject, Cls) || !P->Setter) return DISP_E_MEMBERNOTFOUND;
      // The index arguments and the value: a property with one index needs exactly two arguments.
      if (ArgCount != P->IndexCount + 1) return DISP_E_BADPARAMCOUNT;
      P->Setter(FObject ? static_cast<void*>(FObject) : (void*)FClassRef, ArgCount, Args, Ignored);
      return S_OK;
    }
    case ekVariable: {
      auto* V = static_cast<const TVarInfo*>(E->Ptr);
      // Assigning to a variable without a setter does nothing and still succeeds.
      if (V->Setter) V->Setter(FObject, ArgCount, Args, Ignored);
      return S_OK;
    }
    case ekField: {
      auto* F = static_cast<const TFieldInfo*>(E->Ptr);
      if (!FObject || !MemberFits(F->OwnerClass, FObject, nullptr)) return DISP_E_MEMBERNOTFOUND;
      if (ArgCount != 1) return DISP_E_BADPARAMCOUNT;
      WriteField(FObject, F, Args[0]);
      return S_OK;
    }
    case ekPublished: {
      auto* P = static_cast<const TPropInfo*>(E->Ptr);
      if (!FObject || !FObject->InheritsFrom(P->Owner)) return DISP_E_MEMBERNOTFOUND;
      return PublishedPut(FObject, P, ArgCount, Args);
    }
    // Constants, class references and the module cannot be assigned.
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

// Walks up from the object's class to a default property with exactly this many indexes. If a
// derived class has one with two indexes and its base one with a single index, a call with one
// argument uses the base's.
HRESULT DefaultPropertyGet(TObject* Obj, int ArgCount, Variant* Args, Variant& Result) {
  if (!Obj || !Regs) return DISP_E_BADPARAMCOUNT;
  for (TClass C = Obj->ClassType(); C; C = C->ClassParent())
    if (TRegisteredClassInfo* E = FindEntryNoAdd(C, Regs->Classes))
      if (E->DefaultProperty && E->DefaultProperty->IndexCount == ArgCount && E->DefaultProperty->Getter) {
        E->DefaultProperty->Getter(Obj, ArgCount, Args, Result);
        return S_OK;
      }
  return DISP_E_BADPARAMCOUNT;
}

HRESULT DefaultPropertyPut(TObject* Obj, int ArgCount, Variant* Args) {
  if (!Obj || !Regs) return DISP_E_BADPARAMCOUNT;
  // The most derived default property that takes these arguments is the one the script means.
  for (TClass C = Obj->ClassType(); C; C = C->ClassParent())
    if (TRegisteredClassInfo* E = FindEntryNoAdd(C, Regs->Classes))
      if (E->DefaultProperty && E->DefaultProperty->IndexCount + 1 == ArgCount && E->DefaultProperty->Setter) {
        Variant Ignored;
        E->DefaultProperty->Setter(Obj, ArgCount, Args, Ignored);
        return S_OK;
      }
  return DISP_E_BADPARAMCOUNT;
}

// Chooses Self, unwraps references, calls and writes back. Callers check the argument count
// beforehand, because the invokers read the arguments without testing it.
void InvokeRegisteredMethod(TObject* Instance, TClass ClassRef, TMethodInfo* M, int ArgCount, Variant* Args,
                            Variant& Result) {
  void* Self = Instance;
  if (M->IsInterfaceMethod) {
    // An adapter works on the object, whereas other interface methods need the pointer to the
    // implementing interface.
    if (!static_cast<TIntfMethodInfo*>(M)->IsAdapter) Self = InterfaceForMethod(Instance, static_cast<TIntfMethodInfo*>(M));
    else if (!Instance) throw EScriptError("Interface method %s called without an object", {M->Name});
  } else if (M->Kind == mkiClassMethod || M->Kind == mkiConstructor) {
    // Class methods and constructors take a class as Self; called on an object, they get the
    // object's class.
    Self = const_cast<TMetaClass*>(Instance ? Instance->ClassType() : ClassRef);
  } else if (M->HasClass && !Instance) {
    throw EScriptError("Method %s needs an object", {M->Name});
  }
  // Arguments that arrive as references to Variants are followed; by-reference parameters
  // are written back to where they came from afterwards, and only they.
  bool AnyRef = false;
  for (int I = 0; I < ArgCount; ++I) AnyRef |= (Args[I].Type() & varByRef) != 0;
  // Chooses between the two kinds of invoker. A failing safecall raises here, so neither the
  // write-back nor the assignment of Result takes place.
  auto Call = [&](Variant* CallArgs, Variant& Out) {
    if (M->SafeInvoker) {
      HRESULT Status = M->SafeInvoker(Self, ArgCount, CallArgs, Out);
      if (FAILED(Status)) RaiseSafeCallError(Status);
    } else if (M->Invoker) {
      M->Invoker(Self, ArgCount, CallArgs, Out);
    } else {
      throw EScriptError("%s cannot be called", {M->Name});
    }
  };
  Variant Out;
  // Without references the caller's array is passed directly, which saves the copies.
  if (!AnyRef) {
    Call(Args, Out);
  } else {
    // The invoker works on these copies, so parameters that are not by reference cannot change the
    // script's variables.
    std::vector<Variant> Values(static_cast<size_t>(ArgCount));
    for (int I = 0; I < ArgCount; ++I) VarCopyNoInd(Values[size_t(I)], DerefVariant(Args[I]));
    Call(Values.data(), Out);
    for (int P = 0; P < std::min(ArgCount, M->ParamCount); ++P) {
      // Arguments are stored last to first: of three, parameter 0 is Args[2] and parameter 2 is
      // Args[0].
      int I = ArgCount - 1 - P;
      if ((M->Params[size_t(P)].Flags & cParamByRef) && Args[I].Type() == (varByRef | varVariant) &&
          M->Params[size_t(P)].ToVariant)
        DerefVariant(Args[I]) = Values[size_t(I)];
    }
  }
  // A procedure leaves Result empty, whatever its invoker wrote to Out.
  if (M->ResultType == teNone)
    VarClear(Result);
  else
    Result = std::move(Out);
}

// Record wrapper and companion live and die together. The fields are set directly because
// SetWrappedObject would add a self-reference that is given back only when the object dies, and
// the pair would keep itself alive.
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
  if (IID == IDispatch::IID) {
    *Obj = static_cast<IDispatch*>(FCompanion);
    AddRef();
    return S_OK;
  }
  *Obj = nullptr;
  return E_NOINTERFACE;
}

void* TDCRecordWrapper::InterfaceOf(const GUID& IID) {
  return IID == IDCRecordWrapper::IID ? static_cast<IDCRecordWrapper*>(this) : TPersistent::InterfaceOf(IID);
}

// Both sides share the companion's counter, so holding either one keeps both alive.
Integer TDCRecordWrapper::AddRef() { return FCompanion->AddRef(); }
Integer TDCRecordWrapper::Release() { return FCompanion->Release(); }

// A record wrapper already has its companion as dispatch and must not get a second wrapper, which
// would not share its count.
ComPtr<IDispatch> GetObjectDispatch(TObject* Obj) {
  if (!Obj) return ComPtr<IDispatch>(EmptyWrapperDispatch());
  if (auto* R = dynamic_cast<TDCRecordWrapper*>(Obj)) return ComPtr<IDispatch>(R->Dispatch());
  return ComPtr<IDispatch>(static_cast<IDispatch*>(GetOrCreateWrapper(Obj, false)));
}

// Makes a new wrapper at each call and lists it nowhere; it lives as long as somebody holds the
// returned reference.
ComPtr<IDispatch> GetClassDispatch(TClass Class) {
  auto* W = new TDCompWrapper;
  W->SetWrappedClass(Class);
  return ComPtr<IDispatch>(static_cast<IDispatch*>(W));
}

namespace {
// The caller must hold WrapperLock. An entry whose remembered class differs from the object's is
// taken for a leftover of an earlier object at the same address and is not returned.
TDCompWrapper* FindListed(TObject* Obj, bool InSecond) {
  auto& Map = InSecond ? Regs->SecondWrappers : Regs->MainWrappers;
  auto It = Map.find(Obj);
  if (It == Map.end() || It->second->ObjectClass() != Obj->ClassType()) return nullptr;
  return It->second;
}
}  // namespace

// The wrapper comes back without a reference of its own for the caller.
TDCompWrapper* FindWrapper(TObject* Obj, bool InSecond) {
  if (!Regs || !Obj) return nullptr;
  std::lock_guard Guard(Regs->WrapperLock);
  return FindListed(Obj, InSecond);
}

// The lock covers both the search and the insertion, so two threads cannot make two wrappers for
// one object in the same map. A new wrapper is held just by its self-reference until the caller
// takes one.
TDCompWrapper* GetOrCreateWrapper(TObject* Obj, bool Temporary) {
  if (!Regs) RaiseNotRegistered();
  std::lock_guard Guard(Regs->WrapperLock);
  if (TDCompWrapper* W = FindListed(Obj, Temporary)) return W;
  auto* W = new TDCompWrapper;
  W->SetWrappedObject(Obj);
  // Set before the wrapper is listed, because Unlist picks the map by it.
  W->FInSecondList = Temporary;
  (Temporary ? Regs->SecondWrappers : Regs->MainWrappers)[Obj] = W;
  W->FListed = true;
  return W;
}

void GetTempWrapperDispatch(TObject* Obj, ComPtr<IDispatch>& Disp) {
  Disp = static_cast<IDispatch*>(GetOrCreateWrapper(Obj, true));
}

// Looks among the lasting wrappers first, then among the temporary ones, and creates nothing.
bool FindWrapperDispatch(TObject* Obj, ComPtr<IDispatch>& Disp) {
  TDCompWrapper* W = FindWrapper(Obj, false);
  if (!W) W = FindWrapper(Obj, true);
  Disp = W ? static_cast<IDispatch*>(W) : nullptr;
  return W != nullptr;
}

namespace {
// Asks for IDCompWrapper instead of casting, so a dispatch from elsewhere gives null.
TDCompWrapper* WrapperOf(IDispatch* Disp) {
  if (!Disp) return nullptr;
  IDCompWrapper* W = nullptr;
  if (FAILED(Disp->QueryInterface(IDCompWrapper::IID, reinterpret_cast<void**>(&W))) || !W) return nullptr;
  TDCompWrapper* Result = W->Wrapper();
  // The reference from QueryInterface is given back, so the result is valid just as long as the
  // caller holds Disp.
  W->Release();
  return Result;
}
}  // namespace

TObject* GetWrappedObject(IDispatch* Disp) {
  TDCompWrapper* W = WrapperOf(Disp);
  return W ? W->WrappedObject() : nullptr;
}

TClass GetWrappedClass(IDispatch* Disp) {
  TDCompWrapper* W = WrapperOf(Disp);
  return W ? W->WrappedClass() : nullptr;
}

// Null while the engine is stopped, so callers can get a null dispatch in that case.
IDispatch* EmptyWrapperDispatch() { return Regs ? static_cast<IDispatch*>(Regs->Empty) : nullptr; }

// --- Script routines ---------------------------------------------------------------------------

bool ScriptLibraryAccess = true;

namespace se {

/// A set value as its byte string (lowest elements in the last byte): strings as they are,
/// anything else as the four bytes of its integer, most significant first.
AnsiString SetBytes(const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  if (V.Type() == varOleStr) {
    AnsiString S;
    for (char16_t C : V.AsWideString()) S += char(C & 0xFF);
    return S;
  }
  if (V.Type() == varString) return V.AsString();
  Cardinal Bits = Cardinal(V.AsInt64());
  return AnsiString{char(Bits >> 24), char(Bits >> 16), char(Bits >> 8), char(Bits)};
}

// Stores one byte per wide character, which SetBytes reverses. The cast to Byte prevents sign
// extension: 80 becomes 0080 and not FF80.
Variant BytesVariant(const AnsiString& Bytes) {
  WideString W;
  W.reserve(Bytes.size());
  for (char C : Bytes) W += char16_t(Byte(C));
  return Variant(std::move(W));
}

// Missing bytes stand for the highest elements and so belong at the front. Lengths 2 and 5 are
// evened out by three zero bytes before the shorter string.
void PadFront(AnsiString& A, AnsiString& B) {
  if (A.size() < B.size()) A.insert(0, B.size() - A.size(), '\0');
  if (B.size() < A.size()) B.insert(0, A.size() - B.size(), '\0');
}

// Two Integers are combined directly; other pairs go through the byte form. Element 0 as the
// number 1 becomes 00 00 00 01 and is padded in front to the length of the other operand before
// the bytes are combined.
template <class Op> Variant SetOp(const Variant& A, const Variant& B, Op F) {
  const Variant& X = DerefVariant(A);
  const Variant& Y = DerefVariant(B);
  if (X.Type() == varInteger && Y.Type() == varInteger)
    return Variant(Integer(F(Cardinal(X.RawInteger()), Cardinal(Y.RawInteger()))));
  AnsiString SA = SetBytes(X), SB = SetBytes(Y);
  PadFront(SA, SB);
  for (size_t I = 0; I < SA.size(); ++I) SA[I] = char(F(Byte(SA[I]), Byte(SB[I])));
  return BytesVariant(SA);
}

Integer SetElement(const Variant& V) {
  Int64 E = DerefVariant(V).AsInt64();
  if (E < 0 || E > 255) throw EScriptError("Set element %d is out of the range 0..255", {E});
  return Integer(E);
}

// Highest fixes the length, so byte Highest / 8 is the last one. With Highest 40, element 3 is bit
// 3 of byte 5 and element 40 is bit 0 of byte 0.
void SetBit(AnsiString& Bytes, Integer Highest, Integer E) {
  Bytes[size_t(Highest / 8 - E / 8)] |= char(1 << (E % 8));
}

}  // namespace se

bool InSet(Integer Element, const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  if (V.Type() == varOleStr || V.Type() == varString) {
    AnsiString Bytes = SetBytes(V);
    if (Element < 0) return false;
    // Counts bytes from the end: element 10 lies in the second byte from the end, at bit 2.
    // Elements beyond the string are not in the set.
    size_t K = size_t(Element / 8);
    if (K >= Bytes.size()) return false;
    return (Byte(Bytes[Bytes.size() - 1 - K]) >> (Element % 8)) & 1;
  }
  // A number holds elements 0 to 31, and a shift by 32 or more would be undefined.
  if (Element < 0 || Element >= 32) return false;
  return (Cardinal(V.AsInt64()) >> Element) & 1;
}

void MkSet(int ArgCount, Variant* Args, Variant& Result) {
  std::vector<Integer> Elements;
  // Stays 0 without arguments, so an empty set comes out as the Integer 0.
  Integer Highest = 0;
  for (int I = 0; I < ArgCount; ++I) {
    Elements.push_back(SetElement(Args[I]));
    Highest = std::max(Highest, Elements.back());
  }
  // Elements up to 31 fit an Integer: 1 and 3 give 2 + 8 = 10. A highest element of 40 needs 40 /
  // 8 + 1 = 6 bytes.
  if (Highest <= 31) {
    Cardinal Bits = 0;
    for (Integer E : Elements) Bits |= 1u << E;
    Result = Variant(Integer(Bits));
    return;
  }
  AnsiString Bytes(size_t(Highest / 8 + 1), '\0');
  for (Integer E : Elements) SetBit(Bytes, Highest, E);
  Result = BytesVariant(Bytes);
}

// Both ends belong to the range: 2 to 4 gives 4 + 8 + 16 = 28. When Lo is above Hi the loops do
// not run and the set is empty.
Variant MkSetRange(Integer Lo, Integer Hi) {
  if (Lo < 0 || Lo > 255 || Hi < 0 || Hi > 255)
    throw EScriptError("Set range %d..%d is out of the range 0..255", {Lo, Hi});
  if (Hi < 32) {
    Cardinal Bits = 0;
    for (Integer E = Lo; E <= Hi; ++E) Bits |= 1u << E;
    return Variant(Integer(Bits));
  }
  AnsiString Bytes(size_t(Hi / 8 + 1), '\0');
  for (Integer E = Lo; E <= Hi; ++E) SetBit(Bytes, Hi, E);
  return BytesVariant(Bytes);
}

Variant SetUnion(const Variant& A, const Variant& B) {
  return SetOp(A, B, [](auto X, auto Y) { return X | Y; });
}
Variant SetIntersection(const Variant& A, const Variant& B) {
  return SetOp(A, B, [](auto X, auto Y) { return X & Y; });
}
Variant SetDifference(const Variant& A, const Variant& B) {
  // The complement of a Byte is computed as an int, so the result is cast back to the operand's
  // type.
  return SetOp(A, B, [](auto X, auto Y) { return decltype(X)(X & ~Y); });
}

// A is contained in B when intersecting the two changes nothing in A, so an empty A is a subset of
// whatever B is.
bool SubSet(const Variant& A, const Variant& B) {
  const Variant& X = DerefVariant(A);
  const Variant& Y = DerefVariant(B);
  if (X.Type() == varInteger && Y.Type() == varInteger)
    return (X.RawInteger() & Y.RawInteger()) == X.RawInteger();
  AnsiString SA = SetBytes(X), SB = SetBytes(Y);
  // Equal lengths put the same elements at the same index before the bytes are compared.
  PadFront(SA, SB);
  for (size_t I = 0; I < SA.size(); ++I)
    if ((SA[I] & SB[I]) != SA[I]) return false;
  return true;
}

// For CreateObject(TFoo, A, B) the array holds B, A, TFoo. The class is thus the last entry, and
// the ones before it are already in the order the constructor expects. A first argument that is no
// class gives Null.
void CreateObject(int ArgCount, Variant* Args, Variant& Result) {
  Result = Null();
  if (ArgCount < 1 || !Regs) return;
  ComPtr<IDispatch> D;
  VariantToDispatch(Args[ArgCount - 1], D);
  TClass Class = GetWrappedClass(D.Get());
  if (!Class) return;
  TMethodInfo* Ctor = nullptr;
  // The nearest class with a registered constructor named Create provides it; the object is still
  // made from the class the script named.
  for (TClass C = Class; C && !Ctor; C = C->ClassParent())
    if (TRegisteredClassInfo* E = FindEntryNoAdd(C, Regs->Classes))
      if (auto It = E->Methods.find("Create"); It != E->Methods.end() && It->second->Kind == mkiConstructor)
        Ctor = It->second;
  if (!Ctor) return;
  // The constructor's invoker reads as many arguments as it declares.
  if (ArgCount - 1 != Ctor->ParamCount)
    throw EScriptError("%s.Create takes %d arguments, not %d", {AnsiString(Class->ClassName()), Ctor->ParamCount,
                                                                  ArgCount - 1});
  // Passing one argument fewer leaves out the class at the end of the array.
  InvokeRegisteredMethod(nullptr, Class, Ctor, ArgCount - 1, Args, Result);
  // The script's references decide the new object's life, unless an owner frees it.
  ComPtr<IDispatch> NewDisp;
  VariantToDispatch(Result, NewDisp);
  TDCompWrapper* W = WrapperOf(NewDisp.Get());
  if (!W || !W->WrappedObject()) return;
  auto* C = dynamic_cast<TComponent*>(W->WrappedObject());
  // The owning component frees it, so handing it to the script's references too would free it
  // twice.
  if (C && C->Owner()) return;
  W->TakeOwnership();
}

namespace se {

/// Script library handles are indices into the table of libraries scripts loaded.
HMODULE* ScriptLibrary(Int64 Handle) {
  // Handle 1 is the first slot; 0 is what ScriptLoadLibrary returns on failure. The returned
  // address points into a vector and holds until another library is loaded.
  if (!Regs || Handle <= 0 || Handle > Int64(Regs->ScriptLibraries.size())) return nullptr;
  HMODULE* M = &Regs->ScriptLibraries[size_t(Handle - 1)];
  return *M ? M : nullptr;
}

void CheckLibraryAccess() {
  if (!ScriptLibraryAccess) throw EScriptError("Scripts may not load libraries here");
}

void ScriptLoadLibrary(void*, int, Variant* Args, Variant& Result) {
  CheckLibraryAccess();
  AnsiString Name = DerefVariant(Args[0]).AsString();
  HMODULE M = LoadLibrary(Name);
  if (!M) {
    Result = Variant(Cardinal(0));
    return;
  }
  // Slots of freed libraries are not reused, so an old handle cannot come to mean another library.
  Regs->ScriptLibraries.push_back(M);
  Result = Variant(Cardinal(Regs->ScriptLibraries.size()));
}

void ScriptFreeLibrary(void*, int, Variant* Args, Variant& Result) {
  CheckLibraryAccess();
  HMODULE* M = ScriptLibrary(DerefVariant(Args[0]).AsInt64());
  // The exchange empties the slot before freeing, so a second call with the same handle returns
  // false and does not free the module twice.
  Result = Variant(bool(M && FreeLibrary(std::exchange(*M, nullptr))));
}

void ScriptInSet(void*, int, Variant* Args, Variant& Result) {
  // Arguments are reversed: Args[1] is Element and Args[0] the set. SetElement raises for elements
  // outside 0 to 255.
  Result = Variant(InSet(SetElement(Args[1]), Args[0]));
}
void ScriptMkSet(void*, int ArgCount, Variant* Args, Variant& Result) { MkSet(ArgCount, Args, Result); }
void ScriptMkSetRange(void*, int, Variant* Args, Variant& Result) {
  Result = MkSetRange(DerefVariant(Args[1]).AsInteger(), DerefVariant(Args[0]).AsInteger());
}
void ScriptChr(void*, int, Variant* Args, Variant& Result) {
  // Keeps the low 8 bits: 321 gives character 65, the letter A.
  Result = Variant(AnsiString(1, char(Byte(DerefVariant(Args[0]).AsInteger()))));
}
void ScriptCreateObject(void*, int ArgCount, Variant* Args, Variant& Result) { CreateObject(ArgCount, Args, Result); }
void ScriptSetUnion(void*, int, Variant* Args, Variant& Result) { Result = SetUnion(Args[1], Args[0]); }
void ScriptSetIntersection(void*, int, Variant* Args, Variant& Result) {
  Result = SetIntersection(Args[1], Args[0]);
}
// The first operand is Args[1]; the order matters here, unlike for union and intersection.
void ScriptSetDifference(void*, int, Variant* Args, Variant& Result) { Result = SetDifference(Args[1], Args[0]); }
void ScriptSubSet(void*, int, Variant* Args, Variant& Result) { Result = Variant(SubSet(Args[1], Args[0])); }

}  // namespace se

HMODULE ScriptLibraryModule(Int64 Handle) {
  HMODULE* M = ScriptLibrary(Handle);
  return M ? *M : nullptr;
}

// A null class makes the routines global. The type list names the parameters in order and then the
// result, as FillMethodInfo expects.
void RegisterScriptRoutines() {
  auto Sig = [](const char* Name, const char* Text) { return NewMethodTypeInfo(Name, Text); };
  const TTypeEntry Int = TE<Integer>(), Var = TE<Variant>(), Bool = TE(BooleanTypeInfo());
  RegisterRoutine(nullptr, "LoadLibrary", mkiRoutine, Sig("_TLoadLibrary", "function(LibName: PChar): Cardinal"),
                  {tePChar, TE<Cardinal>()}, ScriptLoadLibrary, ccStdCall);
  RegisterRoutine(nullptr, "FreeLibrary", mkiRoutine, Sig("_TFreeLibrary", "function(Handle: Cardinal): LongBool"),
                  {TE<Cardinal>(), Bool}, ScriptFreeLibrary, ccStdCall);
  RegisterRoutine(nullptr, "InSet", mkiRoutine, Sig("DC_T_InSet", "function(Element: Integer; SetValue: Variant): Boolean"),
                  {Int, Var, Bool}, ScriptInSet, ccRegister);
  // Registered as an adapter without a signature, which lets it take a variable number of
  // arguments.
  RegisterRoutine(nullptr, "MkSet", mkiRoutineAdapter, nullptr, {}, ScriptMkSet, ccRegister);
  RegisterRoutine(nullptr, "MkSetRange", mkiRoutine, Sig("DC_T_MkSetRange", "function(Lo: Integer; Hi: Integer): Variant"),
                  {Int, Int, Var}, ScriptMkSetRange, ccRegister);
  RegisterRoutine(nullptr, "Chr", mkiRoutine, Sig("DC_T_Chr", "function(Code: Byte): string"),
                  {TE<Byte>(), TE<AnsiString>()}, ScriptChr, ccRegister);
  RegisterRoutine(nullptr, "CreateObject", mkiRoutineAdapter, nullptr, {}, ScriptCreateObject, ccRegister);
  const TMethodTypeInfo* SetFn = Sig("DC_T_SetOp", "function(A: Variant; B: Variant): Variant");
  RegisterRoutine(nullptr, "SetUnion", mkiRoutine, SetFn, {Var, Var, Var}, ScriptSetUnion, ccRegister);
  RegisterRoutine(nullptr, "SetIntersection", mkiRoutine, SetFn, {Var, Var, Var}, ScriptSetIntersection, ccRegister);
  RegisterRoutine(nullptr, "SetDifference", mkiRoutine, SetFn, {Var, Var, Var}, ScriptSetDifference, ccRegister);
  RegisterRoutine(nullptr, "SubSet", mkiRoutine, Sig("DC_T_SubSet", "function(A: Variant; B: Variant): Boolean"),
                  {Var, Var, Bool}, ScriptSubSet, ccRegister);
}

}  // namespace qw

// --- Declared interfaces -----------------------------------------------------------------------

namespace qw {

// Maps a declared kind to the entry whose converter handles it: enumerations cross as Integer,
// sets as Cardinal. teNone marks a kind that cannot cross, which CrossingEntry turns into an
// error.
TTypeEntry TypeEntryOfKind(idl::TKind Kind) {
  using K = idl::TKind;
  switch (Kind) {
    case K::ShortInt: return TE<std::int8_t>();
    case K::Byte: case K::AnsiChar: return TE<std::uint8_t>();
    case K::SmallInt: return TE<std::int16_t>();
    case K::Word: case K::WordBool: case K::WideChar: return TE<std::uint16_t>();
    case K::Integer: case K::LongBool: case K::Enum: return TE<Integer>();
    case K::Cardinal: case K::Set: return TE<Cardinal>();
    case K::Boolean: return TE(BooleanTypeInfo());
    case K::Single: return TE<float>();
    case K::Double: return TE<double>();
    case K::Extended: return TE(TypeInfoExtended());
    case K::Currency: return TE<Currency>();
    case K::DateTime: return TE(TypeInfoTDateTime());
    case K::AnsiString: return TE<AnsiString>();
    case K::WideString: return TE<WideString>();
    case K::PAnsiChar: return tePChar;
    case K::PWideChar: return tePWideChar;
    case K::Pointer: return tePointer;
    case K::Variant: return TE<Variant>();
    case K::Interface: return TE(TypeInfoIInterface());
    case K::Class: return TE(TObject::StaticClass());
    case K::Untyped: return teUntyped;
    default: return teNone;  // Void, records, GUIDs, 64-bit integers
  }
}

const TInterfaceTypeInfo* DeclaredInterfaceTypeInfo(const idl::TInterfaceDesc& Desc) {
  // Keyed by the address of the description, so a description must stay at its place. Repeated
  // calls give the same type information.
  static std::unordered_map<const idl::TInterfaceDesc*, const TInterfaceTypeInfo*> Made;
  auto It = Made.find(&Desc);
  if (It != Made.end()) return It->second;
  // Makes the parent's information first, since the new one refers to it.
  const TTypeInfo* Parent = Desc.Parent ? DeclaredInterfaceTypeInfo(*Desc.Parent) : nullptr;
  const TInterfaceTypeInfo* Info = NewInterfaceTypeInfo(Desc.Name, Parent, Desc.IID, Desc.Unit);
  Made.emplace(&Desc, Info);
  return Info;
}

namespace se {

/// The method type of a declared operation, kept for the module's life.
const TMethodTypeInfo* DeclaredMethodType(const idl::TOperationDesc& Op) {
  // Held through unique_ptr because descriptors keep the address of the method type, which must
  // not move when the map grows.
  static std::unordered_map<const idl::TOperationDesc*, std::unique_ptr<TMethodTypeInfo>> Made;
  auto& Slot = Made[&Op];
  if (!Slot) {
    Slot = std::make_unique<TMethodTypeInfo>();
    Slot->Kind = tkMethod;
    Slot->Name = Op.Name;
    Slot->MethodKind = Op.ResultType ? mkFunction : mkProcedure;
    for (const idl::TParamDesc& P : Op.Params) {
      TParamFlags Flags = 0;
      if (P.Mode == idl::TParamMode::Var) Flags |= ParamFlag(pfVar);
      if (P.Mode == idl::TParamMode::Const) Flags |= ParamFlag(pfConst);
      if (P.Mode == idl::TParamMode::Out) Flags |= ParamFlag(pfOut);
      if (P.OpenArray) Flags |= ParamFlag(pfArray);
      Slot->Params.push_back({Flags, P.Name, P.TypeName ? P.TypeName : ""});
    }
    if (Op.ResultType) Slot->ResultType = Op.ResultType;
  }
  return Slot.get();
}

// Refuses a kind without conversion, naming routine and parameter. An open array is registered as
// a new type with the element's entry.
TTypeEntry CrossingEntry(idl::TKind Kind, bool OpenArray, const char* Routine, const char* Param) {
  TTypeEntry E = Kind == idl::TKind::Untyped ? teUntyped : TypeEntryOfKind(Kind);
  if (E == teNone)
    throw EScriptError("Cannot register %s: parameter %s has a type with no conversion", {Routine, Param});
  return OpenArray ? RegisterOpenArrayType(E) : E;
}

}  // namespace se

void RegisterDeclaredInterface(const idl::TInterfaceDesc& Desc, std::span<const TDeclaredInvoker> Invokers) {
  if (!Regs) RaiseNotRegistered();
  // Registers the interface and its ancestors, including entries that exist without type
  // information, for instance because a method was registered first.
  for (const idl::TInterfaceDesc* D = &Desc; D; D = D->Parent)
    if (!FindRegisteredInterface(D->IID) || !FindRegisteredInterface(D->IID)->TypeInfo)
      RegisterInterface(D->IID, DeclaredInterfaceTypeInfo(*D));
  // Operations and invokers are matched by position, and the shorter of the two lists ends the
  // loop.
  for (size_t I = 0; I < Desc.Ops.size() && I < Invokers.size(); ++I) {
    const idl::TOperationDesc& Op = Desc.Ops[I];
    const TDeclaredInvoker& Inv = Invokers[I];
    // A skipped operation still uses up its position in both lists, so the ones after it stay
    // matched.
    if (Op.IsReserved() || (!Inv.Direct && !Inv.Safe)) continue;
    std::vector<TTypeEntry> Types;
    for (const idl::TParamDesc& P : Op.Params) Types.push_back(CrossingEntry(P.Kind, P.OpenArray, Op.Name, P.Name));
    if (Op.ResultType) Types.push_back(CrossingEntry(Op.ResultKind, false, Op.Name, "Result"));
    TTypeList List{std::span<const TTypeEntry>(Types)};
    const TMethodTypeInfo* Type = DeclaredMethodType(Op);
    if (Op.Conv == idl::TCallConv::Safecall && Inv.Safe)
      RegisterSafeCallInterfaceMethod(Desc.IID, Op.Name, Type, List, Op.Slot, Inv.Safe);
    else if (Inv.Direct)
      RegisterInterfaceMethod(Desc.IID, Op.Name, Type, List, Op.Slot, Inv.Direct, ccRegister);
  }
  // Comes after the methods, because each property looks up its getter and setter by name at once.
  for (const idl::TPropertyDesc& P : Desc.Props)
    RegisterInterfaceProperty(Desc.IID, P.Name, P.IndexCount, P.IsDefault, P.Getter ? P.Getter : "",
                              P.Setter ? P.Setter : "", P.TypeName);
}

}  // namespace qw

// --- Native calls from the virtual machine ----------------------------------------------------

namespace qw {

// Calls a native function whose signature is told by a number. Code must really have that
// signature, since the cast cannot be checked. Data goes in as the first argument except in shapes
// 13 to 15, which take Variants alone.
void CallNativeRoutine(const TNativeCall& Call, Variant& Result, const std::function<Integer()>& PopCount,
                       const std::function<Variant*()>& PopArgument) {
  void* D = Call.Data;
  auto Arg = [&]() -> const Variant& { return DerefVariant(*PopArgument()); };
  auto Str = [&] { return Arg().AsString(); };
  auto Int = [&] { return Arg().AsInteger(); };
  auto Dbl = [&] { return Arg().AsDouble(); };
  auto Obj = [&] { return ScriptVariantToObject(ToOleCopy(Arg())); };
  // The parameter is a null pointer that just names the function type to cast to.
  auto As = [&]<class F>(F*) { return reinterpret_cast<F*>(Call.Code); };
  using S = const AnsiString&;
  using V = const Variant&;
  // Arguments are pulled in declaration order: each one is read into a local first.
  switch (Call.SignatureKind) {
    case 0: {
      // Written to Result after the call, so a routine that throws leaves Result as it was.
      Variant Out;
      As((void (*)(void*, Variant&))nullptr)(D, Out);
      Result = std::move(Out);
      return;
    }
    case 1: {
      Integer N = PopCount();
      bool Any = false;
      auto F = As((bool (*)(void*, S))nullptr);
      // F runs for each string even after one has matched: the arguments have to be popped in any
      // case, and |= does not stop early.
      for (Integer I = 0; I < N; ++I) Any |= F(D, Str());
      Result = Variant(Any);
      return;
    }
    case 2: {
      // The initialisers of one declaration run from left to right, while the order of evaluating
      // call arguments is not fixed in C++. Popping inside the call could swap A and B.
      AnsiString A = Str(), B = Str();
      Result = Variant(As((bool (*)(void*, S, S))nullptr)(D, A, B));
      return;
    }
    case 3: Result = Variant(As((double (*)(void*, double))nullptr)(D, Dbl())); return;
    case 4: {
      double A = Dbl(), B = Dbl();
      Result = Variant(As((bool (*)(void*, double, double))nullptr)(D, A, B));
      return;
    }
    case 5: {
      double A = Dbl(), B = Dbl(), C = Dbl(), E = Dbl();
      Result = Variant(As((bool (*)(void*, double, double, double, double))nullptr)(D, A, B, C, E));
      return;
    }
    case 6: {
      Integer A = Int();
      Variant Out;
      As((void (*)(void*, Integer, Variant&))nullptr)(D, A, Out);
      Result = std::move(Out);
      return;
    }
    case 7: {
      Integer A = Int();
      AnsiString B = Str();
      Integer C = Int();
      Result = Variant(As((bool (*)(void*, Integer, S, Integer))nullptr)(D, A, B, C));
      return;
    }
    case 8: {
      Integer A = Int();
      AnsiString B = Str(), C = Str();
      Integer E = Int();
      Result = Variant(As((bool (*)(void*, Integer, S, S, Integer))nullptr)(D, A, B, C, E));
      return;
    }
    case 9: {
      AnsiString A = Str();
      Integer B = Int();
      Result = Variant(As((bool (*)(void*, S, Integer))nullptr)(D, A, B));
      return;
    }
    case 10: {
      AnsiString A = Str(), B = Str();
      Integer C = Int();
      Result = Variant(As((bool (*)(void*, S, S, Integer))nullptr)(D, A, B, C));
      return;
    }
    case 11: {
      Integer A = Int();
      AnsiString B = Str();
      Result = Variant(As((bool (*)(void*, Integer, S))nullptr)(D, A, B));
      return;
    }
    case 12: {
      Integer A = Int();
      AnsiString B = Str(), C = Str();
      Result = Variant(As((bool (*)(void*, Integer, S, S))nullptr)(D, A, B, C));
      return;
    }
    case 13: {
      // The Variant is passed on as popped, without following references as Arg does.
      Variant A = *PopArgument(), Out;
      As((void (*)(V, Variant&))nullptr)(A, Out);
      Result = std::move(Out);
      return;
    }
    case 14: {
      Variant A = *PopArgument(), B = *PopArgument(), Out;
      As((void (*)(V, V, Variant&))nullptr)(A, B, Out);
      Result = std::move(Out);
      return;
    }
    case 15: {
      Variant A = *PopArgument(), B = *PopArgument(), C = *PopArgument(), Out;
      As((void (*)(V, V, V, Variant&))nullptr)(A, B, C, Out);
      Result = std::move(Out);
      return;
    }
    // A nil result reaches the script as Null.
    case 16: ScriptObjectToVariant(As((TObject * (*)(void*)) nullptr)(D), Result); return;
    case 17: {
      TObject* A = Obj();
      Variant Out;
      As((void (*)(void*, TObject*, Variant&))nullptr)(D, A, Out);
      Result = std::move(Out);
      return;
    }
    case 18: {
      AnsiString A = Str(), Out;
      As((void (*)(void*, S, AnsiString&))nullptr)(D, A, Out);
      Result = Variant(std::move(Out));
      return;
    }
    case 19: {
      TObject* A = Obj();
      AnsiString B = Str();
      Result = Variant(As((bool (*)(void*, TObject*, S))nullptr)(D, A, B));
      return;
    }
    case 20: {
      TObject* A = Obj();
      AnsiString B = Str(), C = Str();
      Result = Variant(As((bool (*)(void*, TObject*, S, S))nullptr)(D, A, B, C));
      return;
    }
    case 21: {
      TObject* A = Obj();
      AnsiString B = Str();
      Integer C = Int();
      Result = Variant(As((bool (*)(void*, TObject*, S, Integer))nullptr)(D, A, B, C));
      return;
    }
    case 22: {
      TObject* A = Obj();
      AnsiString B = Str(), C = Str();
      Integer E = Int();
      Result = Variant(As((bool (*)(void*, TObject*, S, S, Integer))nullptr)(D, A, B, C, E));
      return;
    }
    default: throw EScriptError("Unknown native call shape %d", {Integer(Call.SignatureKind)});
  }
}

}  // namespace qw
