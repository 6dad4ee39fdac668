// The bridge's own state, shared by its files: the registries, the dispatch-identifier table,
// the wrapper lists and the helpers that reach them. Private to src/script-engine/bridge/.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "base/NameMap.h"
#include "base/StringList.h"
#include "script-engine/bridge/FirstUse.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace se {

/// What a dispatch identifier of the entry table names.
enum TEntryKind : Byte {
  ekMethod,
  ekProperty,
  ekField,
  ekVariable,
  ekConstant,
  ekIntfProp,
  ekClassRef,
  ekPublished,
  ekModule
};

struct TDispEntry {
  TEntryKind Kind;
  const void* Ptr;
};

struct TClassFactory {
  GUID ClassId;
  TClassFactoryProc Factory;
};

/// A sorted list of registered names whose lines are made when it is read. Start-up registers
/// thousands of names; putting each into its sorted place as it came cost more than the rest of
/// registration, and sorting them all when first listed most of the first full completion list.
/// Each name keeps the object of its first registration, or for a counted list the number of
/// registrations (as IncNameCount keeps it). Names are views: the registered thing owns its name and
/// lives as long as the registries.
class TRegisteredNames {
public:
  TRegisteredNames();
  ~TRegisteredNames();
  /// Adds Name with Object unless it is there.
  void Add(std::string_view Name, TObject* Object);
  /// Counts one more registration of Name.
  void Count(std::string_view Name);
  bool Contains(std::string_view Name) const { return FNames.contains(Name); }
  template <class F>
  void ForEachName(F Fn) const {
    for (const auto& Entry : FNames) Fn(Entry.first);
  }
  void Reserve(size_t More) { FNames.reserve(FNames.size() + More); }
  /// The names in the order of a sorted string list that ignores case, with their objects or
  /// counts; made again after names were added. Listed, when given, holds most of them already in
  /// that order (a registration's table of its names, Kind's list): the rest are merged in.
  TStringList* List(const TRegisteredNameIndex* Listed = nullptr, TRegisteredNameKind Kind = rnKindCount);

private:
  struct TEntry {
    TObject* Object;
    Cardinal Mark = 0;  // the List that found it in Listed
  };
  class TNameList;
  /// Fills the list from Listed's names in order and the others merged in; false (the list
  /// cleared) when Listed names one this list lacks.
  bool MergeListed(const TRegisteredNameIndex& Listed, TRegisteredNameKind Kind);

  TNameMap<TEntry> FNames;
  std::unique_ptr<TNameList> FList;
  std::mutex FLock;  // readers on other threads may ask for the list at once
  bool FStale = false;
  Cardinal FMark = 0;
};

struct TRegistries {
  // Ordered by class reference, compared as full-width addresses.
  std::vector<TRegisteredClassInfo*> Classes;
  TClass CachedClass = nullptr;
  bool CacheValid = false;
  Integer CachedIndex = -1;
  std::vector<TRegisteredClassInfo*> RunnerClasses;
  std::vector<TRegisteredIntfInfo*> Interfaces;  // in order of first mention
  std::unordered_map<GUID, TRegisteredIntfInfo*> InterfaceByIID;
  std::unordered_map<const TMethodTypeInfo*, TEventInfo*> Events;
  std::unordered_map<const void*, TEntryKind> AllEntries;
  // Entries stay where they are as the table grows: a caller keeps its entry while a call it makes
  // (or the pending registration, on another thread) registers more.
  std::deque<TDispEntry> DispTable;
  std::unordered_map<const void*, DISPID> ExtraIDs;  // class references, published properties
  TRegisteredNames RoutineNames, ClassNames, IntfNames, ConstNames, VarNames, PropNames;
  /// The table of names of the first put-off registration that ran whole and has one: the lists
  /// of names take its order.
  const TRegisteredNameIndex* Listed = nullptr;
  TNameMap<TRegisteredConstInfo*> Consts;
  TNameMap<TVarInfo*> Vars;
  TNameMap<TRegisteredClassInfo*> ClassByName;
  TNameMap<TRegisteredIntfInfo*> IntfByName;
  std::deque<AnsiString> SecondIntfNames;  // the names of interfaces that share a GUID, after the first
  std::vector<std::unique_ptr<TObject>> Owned;
  std::deque<TTypeEntry> OpenArrays;  // converters point at their element entries
  std::vector<const TTypeInfo*> DynArrays;
  std::unordered_map<TClass, std::vector<TRegisteredIntfInfo*>> ClassInterfaces;
  /// The default indexed property of each interface that has one, with its index count.
  std::unordered_map<const TRegisteredIntfInfo*, std::pair<TIntfPropInfo*, Integer>> IntfDefaults;
  // Objects may die on worker threads: their wrappers then leave these maps from there.
  std::mutex WrapperLock;
  std::unordered_map<TObject*, TDCompWrapper*> MainWrappers, SecondWrappers;
  std::vector<TClassFactory> Factories;
  std::vector<HMODULE> ScriptLibraries;  // handle = index + 1; nullptr once freed
  TDCompWrapper* Empty = nullptr;
  Cardinal Counter = 0;
};

/// The registries as the bridge reaches them: every use first runs the registration put off
/// until the registries' first use (RegisterOnFirstUse), on whichever thread comes first, while
/// the others wait for it; the thread that runs it reaches the registries as they fill.
class TRegistriesRef {
public:
  TRegistries* operator->() const {
    if (FPending.load(std::memory_order_acquire) && FRunner.load(std::memory_order_relaxed) != ThisThread())
        [[unlikely]]
      RunPending();
    return FRegs;
  }
  TRegistries& operator*() const { return *operator->(); }
  explicit operator bool() const { return FRegs != nullptr; }
  TRegistriesRef& operator=(TRegistries* R) {
    FRegs = R;
    return *this;
  }
  /// The registries without running what is pending (the start and the end of the engine).
  TRegistries* Raw() const { return FRegs; }
  void Defer(void (*Start)(), const TRegisteredNameIndex* Names);
  /// Runs what is pending now.
  void RunPending() const;
  /// Forgets what is pending (the engine ends before anything used the registries).
  void Cancel();
  /// True while registration is pending and another thread's use would run it: Hold then keeps
  /// it from running, so that Raw() may be read as it is, before what is pending.
  bool HoldPending(std::unique_lock<std::mutex>& Hold) const;
  /// Whether Raw() answers a look-up of Name as a name of Kind as the registries would after what is
  /// pending: nothing pending registers such a name, or it does in the first pending registration's
  /// steps, which this runs as far as the one that registers it. Asked under HoldPending's hold.
  bool ReadyFor(TRegisteredNameKind Kind, std::string_view Name) const;
  /// The same for a look-up in Class's entries and its ancestors'.
  bool ReadyForClass(TClass Class) const;
  /// The same for a look-up in Object's class's entries and those of the interfaces it implements.
  bool ReadyForObject(TObject* Object) const;

  /// While it lives, this thread reads the registries as they are, what is pending left pending:
  /// a look-up that ReadyFor vouched for reaches them through the bridge's usual paths.
  class TReadAsIs {
  public:
    explicit TReadAsIs(const TRegistriesRef& Ref) : FRef(Ref) {
      FRef.FRunner.store(ThisThread(), std::memory_order_relaxed);
    }
    ~TReadAsIs() { FRef.FRunner.store(nullptr, std::memory_order_relaxed); }
    TReadAsIs(const TReadAsIs&) = delete;
    TReadAsIs& operator=(const TReadAsIs&) = delete;

  private:
    const TRegistriesRef& FRef;
  };

private:
  /// Runs the first pending registration's steps up to Needed(its index) when only they can change
  /// the answer (InSteps: the steps up to that one decide it); false when all of it must run.
  template <class F>
  bool RunStepsFor(F Needed, bool InSteps) const;

  // The thread's own pointer names it at the cost of a register read (a thread variable of a
  // loaded library costs a call on every use).
  static const void* ThisThread() { return __builtin_thread_pointer(); }

  TRegistries* FRegs = nullptr;
  std::atomic<bool> FPending{false};
  /// The thread that runs the put-off registration while it runs.
  mutable std::atomic<const void*> FRunner{nullptr};
};

extern TRegistriesRef Regs;

/// Answer(Registries): from the registries as they are, the pending registration held off meanwhile,
/// when Ready() (asked under the hold) says that the answer is the one they give after it; else
/// after it. Answer reads only what Ready vouched for.
template <class R, class F>
auto LookUpWhen(R Ready, F Answer) {
  if (std::unique_lock<std::mutex> Hold; Regs.HoldPending(Hold) && Ready()) {
    TRegistriesRef::TReadAsIs AsIs(Regs);
    return Answer(*Regs.Raw());
  }
  return Answer(*Regs);
}
/// Answer(Registries) for what the pending registration leaves as it is (identifiers handed out).
template <class F>
auto BesidePending(F Answer) {
  return LookUpWhen([] { return true; }, Answer);
}
/// Answer(Registries) for a look-up of Name as a name of Kind.
template <class F>
auto LookUp(TRegisteredNameKind Kind, std::string_view Name, F Answer) {
  return LookUpWhen([&] { return Regs.ReadyFor(Kind, Name); }, Answer);
}
/// Answer(Registries) for a look-up in Class's entries or its ancestors'.
template <class F>
auto LookUpInClass(TClass Class, F Answer) {
  return LookUpWhen([&] { return Regs.ReadyForClass(Class); }, Answer);
}
/// Answer(Registries) for a look-up in the entries of Object's class, its ancestors' and those of
/// the interfaces it implements.
template <class F>
auto LookUpInObject(TObject* Object, F Answer) {
  return LookUpWhen([&] { return Regs.ReadyForObject(Object); }, Answer);
}
/// Counts Initialize_dcscript calls, so that the registries are made and freed once.
extern Cardinal StartCount;
/// See NameRegistryVersion.
extern Cardinal NamesVersion;

TRegisteredConstInfo* FindRegisteredConstant(std::string_view Name);
TVarInfo* FindRegisteredVariable(std::string_view Name);
DISPID AddDispEntry(TEntryKind Kind, const void* Ptr);
/// The identifier of a class reference or published property, made on first use.
DISPID ExtraDispID(TEntryKind Kind, const void* Ptr);
const TDispEntry* EntryOf(DISPID ID);
Integer FindOrAddClassEntry(TClass Class, std::vector<TRegisteredClassInfo*>& List);
TRegisteredClassInfo* ClassEntry(TClass Class);
TRegisteredClassInfo* FindEntryNoAdd(TClass Class, const std::vector<TRegisteredClassInfo*>& List);
/// Reads parameter flags and names from the method type and fills the descriptor; a type
/// that cannot cross is refused with the routine's and parameter's name.
void FillMethodInfo(TMethodInfo& Info, std::string_view Name, const TMethodTypeInfo* ProcType, TTypeList Types,
                    Byte CallConv, Byte Kind, bool HasClass);
[[noreturn]] void RaiseNotRegistered();

/// The member Name of Class's entry, else of its parent's, up the class chain; a nil Class looks
/// in the entry of global routines only (a class never reaches the global routines).
template <class T, class Member>
T* FindInChain(TClass Class, std::string_view Name, const std::vector<TRegisteredClassInfo*>& List, Member M) {
  for (TClass C = Class;; C = C->ClassParent()) {
    if (TRegisteredClassInfo* E = FindEntryNoAdd(C, List)) {
      auto& Map = E->*M;
      auto It = Map.find(Name);
      if (It != Map.end()) return It->second;
    }
    if (!C || !C->ClassParent()) return nullptr;
  }
}

extern const TTypeInfo* const BooleanInfo;
/// 8-bit strings become OLE strings when they travel back to a script.
Variant ToOleCopy(const Variant& V);
Int64 OrdinalOf(const Variant& Src, TOrdType OrdType);
bool IsOpenArray(TTypeEntry E);
bool IsDynArray(TTypeEntry E);
/// The interface pointer through which an interface method is called: the object's own
/// implementation of the method's interface, else one of a registered descendant.
void* InterfaceForMethod(TObject* Obj, TIntfMethodInfo* M);
}  // namespace se

/// Registers the engine's own script routines (Bridge_Routines.cpp).
void RegisterScriptRoutines();

}  // namespace qw
