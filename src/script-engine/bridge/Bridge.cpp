// The registries that bindings fill and the lookups every reader of them shares; the engine's
// start-up and shut-down.
#include "script-engine/bridge/Bridge.h"

#include <algorithm>
#include <deque>
#include <cmath>
#include <functional>
#include <map>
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
#include "script-engine/core/Hub.h"
#include "script-engine/core/EngineBase.h"
#include "script-engine/bridge/Invokers.h"
#include "script-engine/bridge/BridgeImpl.h"
#include "script-engine/bridge/FirstUse.h"

namespace qw {

using namespace se;

// Keeps the registries in which bindings record classes, interfaces, routines, properties,
// variables, constants and events, and answers lookups by name, class, GUID or dispatch
// identifier. A registration builds a descriptor, hands it to an owner list, gives it the next
// place in the shared dispatch table and enters it under its name. Whole batches of registrations
// can be put off: a lookup first runs as much of them as its name or class needs, under one lock.
// Initialize_dcscript has to come before any registration, and the matching last Finalize_dcscript
// drops what still waits and frees everything.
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

TRegistriesRef Regs;
// Counts nested start-ups: after two calls of Initialize_dcscript the first Finalize_dcscript only
// brings it from 2 to 1, and the second one frees the registries.
Cardinal StartCount = 0;
// Raised when an entry, a class or an interface is added and at start-up and shut-down, so that an
// answer kept from an earlier lookup can be recognised as outdated.
Cardinal NamesVersion = 0;  // see NameRegistryVersion

/// A sorted list that can take lines known to come in its order without searching for their place.
class TRegisteredNames::TNameList : public TStringList {
public:
  // The list must be sorted from the start, because Append relies on AddObject asking Find for the
  // place of a new line.
  TNameList() {
    SetSorted(true);
    SetDuplicates(dupIgnore);
  }
  /// Adds Name after every line, where its order puts it.
  void Append(std::string_view Name, TObject* Object) {
    // While the flag is up, Find answers "not there, goes at the end". The caller vouches for the
    // order: a line appended out of place would be missed by later binary searches. The scope exit
    // lowers the flag even if AddObject throws.
    FAppending = true;
    TScopeExit Done([this] { FAppending = false; });
    AddObject(AnsiString(Name), Object);
  }
  // Outside Append this is the ordinary search. During Append, Count() is the index just past the
  // last line, and false tells the list that the name is no duplicate, so it inserts there without
  // comparing.
  bool Find(std::string_view S, Integer& Index) override {
    if (!FAppending) return TStringList::Find(S, Index);
    Index = Count();
    return false;
  }
  /// The list's order of two names.
  int Order(std::string_view A, std::string_view B) { return CompareStrings(A, B); }

private:
  // True only while Append runs.
  bool FAppending = false;
};

TRegisteredNames::TRegisteredNames() : FList(std::make_unique<TNameList>()) {}
TRegisteredNames::~TRegisteredNames() = default;

// The first object registered for a name stays. A repeated name changes nothing, so the sorted
// list is not marked for rebuilding either.
void TRegisteredNames::Add(std::string_view Name, TObject* Object) {
  if (FNames.try_emplace(Name, TEntry{Object}).second) FStale = true;
}

// Uses the entry's object slot as a plain number: a new name starts at null, which is 0, and
// becomes 1, and a third routine of that name makes it 3. Such a slot must not be followed as a
// pointer. The list shows the number, so it is stale after each call, not just after a new name.
void TRegisteredNames::Count(std::string_view Name) {
  TObject*& Count = FNames.try_emplace(Name, TEntry{nullptr}).first->second.Object;
  Count = reinterpret_cast<TObject*>(reinterpret_cast<NativeInt>(Count) + 1);
  FStale = true;
}

// Rebuilds the sorted list only when names changed since the last call. The same list object is
// returned each time, so a caller that keeps the pointer sees its lines replaced by a later
// rebuild. The lock covers the rebuilding, not the caller's reading.
TStringList* TRegisteredNames::List(const TRegisteredNameIndex* Listed, TRegisteredNameKind Kind) {
  std::lock_guard<std::mutex> Guard(FLock);
  if (!FStale) return FList.get();
  FStale = false;
  // Merging by the prepared order saves most comparisons. It needs an order for this kind and
  // gives up before touching the list if that order does not fit, in which case the full sort
  // below does the work.
  if (Listed && Kind < rnKindCount && !Listed->ListOrder[Kind].empty() && MergeListed(*Listed, Kind))
    return FList.get();
  // All lines at once and one sort: the list sorts them as it would have placed them one by one.
  FList->SetSorted(false);
  FList->Clear();
  FList->SetCapacity(Integer(FNames.size()));
  for (const auto& [Name, Entry] : FNames) FList->AddObject(AnsiString(Name), Entry.Object);
  FList->SetSorted(true);
  return FList.get();
}

// Fills the list by merging two sorted runs: the names in the table's prepared order and the
// remaining ones sorted here. Returns false, with the list unchanged, if the table names something
// that is not registered.
bool TRegisteredNames::MergeListed(const TRegisteredNameIndex& Listed, TRegisteredNameKind Kind) {
  using TLine = std::pair<std::string_view, TObject*>;
  const std::span<const TIndexedName> Names = Listed.Names[Kind];
  std::vector<TLine> InOrder;
  InOrder.reserve(Listed.ListOrder[Kind].size());
  // A new mark for each merge makes the marks of earlier merges void without a pass to reset them.
  // An entry whose mark differs from FMark afterwards was not in the table.
  ++FMark;
  for (const uint16_t At : Listed.ListOrder[Kind]) {
    const TIndexedName& N = Names[At];
    const auto It = FNames.find(std::string_view(Listed.Text + N.Offset, N.Length));
    // A table name without an entry means that the prepared order describes other registrations
    // than those present, so the caller sorts from scratch.
    if (It == FNames.end()) return false;
    It->second.Mark = FMark;
    // The line takes the registered key, not the table's text, so the list shows the spelling
    // under which the name was registered. The views point into FNames, which must not change
    // until the merge is done.
    InOrder.emplace_back(It->first, It->second.Object);
  }
  // The names the table does not list (registered before it or by code since) are few: sorted
  // apart, each goes before the first listed one that comes after it.
  std::vector<TLine> Others;
  for (const auto& [Name, Entry] : FNames)
    if (Entry.Mark != FMark) Others.emplace_back(Name, Entry.Object);
  TNameList& L = *FList;
  // Compares as the list itself does. With any other order the appended lines would not be where
  // the list's own search looks for them.
  auto Before = [&L](const TLine& A, const TLine& B) { return L.Order(A.first, B.first) < 0; };
  std::ranges::sort(Others, Before);
  L.Clear();
  L.SetCapacity(Integer(FNames.size()));
  // Next marks the first listed name not yet written. With A, C, E listed and B, D apart: B finds
  // its place at C, so A and B go in; D finds E, so C and D go in; the loop at the end writes E.
  // As Others is sorted, each search can start at Next.
  auto Next = InOrder.begin();
  for (const TLine& Other : Others) {
    const auto Place = std::lower_bound(Next, InOrder.end(), Other, Before);
    for (; Next != Place; ++Next) L.Append(Next->first, Next->second);
    L.Append(Other.first, Other.second);
  }
  for (; Next != InOrder.end(); ++Next) L.Append(Next->first, Next->second);
  return true;
}

// The identifier is the table position plus cFirstEntryDispID: with 4 entries present the new one
// gets cFirstEntryDispID + 4, and EntryOf subtracts the base to find position 4 again. Entries
// must therefore not be removed or reordered. AllEntries records the address, so that EntryIs can
// recognise a descriptor without reading it.
DISPID AddDispEntry(TEntryKind Kind, const void* Ptr) {
  ++NamesVersion;
  Regs->DispTable.push_back({Kind, Ptr});
  Regs->AllEntries.emplace(Ptr, Kind);
  return cFirstEntryDispID + DISPID(Regs->DispTable.size() - 1);
}

/// The identifier of a class reference or published property, made on first use.
DISPID ExtraDispID(TEntryKind Kind, const void* Ptr) {
  // Made on first use and never taken back, whatever registration is pending.
  return BesidePending([&](TRegistries& R) {
    // The 0 only holds the place: Added tells a first request, which takes the next table
    // position, from a repeated one, which gets the identifier handed out before. Unlike
    // AddDispEntry this leaves AllEntries alone, so the Is...Info tests do not answer for such
    // pointers.
    auto [It, Added] = R.ExtraIDs.emplace(Ptr, 0);
    if (Added) {
      R.DispTable.push_back({Kind, Ptr});
      It->second = cFirstEntryDispID + DISPID(R.DispTable.size() - 1);
    }
    return It->second;
  });
}

const TDispEntry* EntryOf(DISPID ID) {
  // Identifiers below the base belong to no table entry. The test also keeps the subtraction that
  // follows from going negative before it becomes an unsigned index.
  if (!Regs || ID < cFirstEntryDispID) return nullptr;
  size_t Index = size_t(ID - cFirstEntryDispID);
  // Identifiers are handed out in turn and never taken back: one handed out has its entry,
  // whatever registration is still pending.
  return LookUpWhen([Index] { return Index < Regs.Raw()->DispTable.size(); },
                    [Index](TRegistries& R) { return Index < R.DispTable.size() ? &R.DispTable[Index] : nullptr; });
}

// Keeps List sorted by class address, which makes a binary search possible; std::less gives a
// defined order even for unrelated pointers. The index returned holds only until another class is
// inserted before it. With entries at 0 and 1, a class landing between them moves the second to 2.
Integer FindOrAddClassEntry(TClass Class, std::vector<TRegisteredClassInfo*>& List) {
  auto It = std::lower_bound(List.begin(), List.end(), Class, [](TRegisteredClassInfo* E, TClass C) {
    return std::less<const void*>()(E->RegClass, C);
  });
  if (It != List.end() && (*It)->RegClass == Class) return Integer(It - List.begin());
  ++NamesVersion;
  auto* Entry = new TRegisteredClassInfo;
  Entry->RegClass = Class;
  // The registries own the entry; the sorted lists and name maps only point to it.
  Regs->Owned.emplace_back(Entry);
  It = List.insert(It, Entry);
  // The null class stands for global members and has no name to enter. Both class lists come
  // through here, so ClassNames and ClassByName also hold runner classes, and the first entry of a
  // name keeps it.
  if (Class) {
    Regs->ClassNames.Add(Class->ClassName(), Entry);
    Regs->ClassByName.emplace(std::string_view(Class->ClassName()), Entry);
  }
  return Integer(It - List.begin());
}

// Makes the entry if the class has none. The registries must exist: without them
// GetClassEntryIndex answers -1, which is no index.
TRegisteredClassInfo* ClassEntry(TClass Class) { return Regs->Classes[size_t(GetClassEntryIndex(Class))]; }

// For lookups that must not change the registries. The class pointer is only compared, not
// followed, so it may be one that is not known to be a class.
TRegisteredClassInfo* FindEntryNoAdd(TClass Class, const std::vector<TRegisteredClassInfo*>& List) {
  auto It = std::lower_bound(List.begin(), List.end(), Class, [](TRegisteredClassInfo* E, TClass C) {
    return std::less<const void*>()(E->RegClass, C);
  });
  return It != List.end() && (*It)->RegClass == Class ? *It : nullptr;
}

namespace {

/// A parameter that hands native code one of its objects: one of a class type, taken by value (a
/// var or out parameter is the callee's to fill).
bool IsObjectParam(const TParamInfo& P, TTypeEntry Type) {
  // The flags rule out var, out and array parameters. The remaining ones count only if their type
  // entry carries type information of kind tkClass.
  if (!Type.Info || (P.Flags & (ParamFlag(pfVar) | ParamFlag(pfOut) | ParamFlag(pfArray)))) return false;
  return Type.Info->Kind == tkClass;
}

}  // namespace

/// Reads parameter flags and names from the method type and fills the descriptor; a type
/// that cannot cross is refused with the routine's and parameter's name.
void FillMethodInfo(TMethodInfo& Info, std::string_view Name, const TMethodTypeInfo* ProcType, TTypeList Types,
                    Byte CallConv, Byte Kind, bool HasClass) {
  // Types holds the parameter types in order, followed by the result type for a function. The
  // registering functions of classes, runners and interfaces call this before they enter anything,
  // so a type refused here leaves no half-made routine in the registries.
  Info.Name = AnsiString(Name);
  Info.TypeData = ProcType;
  Info.StackSize = 0;
  Info.HasClass = HasClass;
  Info.CallConv = CallConv;
  Info.Kind = Kind;
  Info.ParamCount = ProcType ? Integer(ProcType->Params.size()) : 0;
  Info.Params.assign(size_t(Info.ParamCount), TParamDescriptor{});
  const TTypeEntry* T = Types.begin();
  Integer TypeCount = Integer(Types.size());
  // For a function with two parameters Types has three entries: 0 and 1 are the parameters and 2,
  // the last, is the result. The loop below stops at the smaller count, 2, and so does not take
  // the result for a parameter.
  if (ProcType && ProcType->MethodKind == mkFunction && TypeCount > 0) {
    Info.ResultType = T[TypeCount - 1];
    if (!GetTypeConverter(Info.ResultType).Known)
      throw EScriptError("Cannot register %s: its result type has no conversion", {AnsiString(Name)});
  } else if (Kind == mkiConstructor) {
    // A constructor's heading names no result, so it is described as returning a TObject.
    Info.ResultType = TE(TObject::StaticClass());
  }
  for (Integer I = 0; I < std::min(TypeCount, Info.ParamCount); ++I) {
    TTypeConverter Conv = GetTypeConverter(T[I]);
    const TParamInfo& P = ProcType->Params[size_t(I)];
    if (!Conv.Known)
      throw EScriptError("Cannot register %s: parameter %s has a type with no conversion",
                         {AnsiString(Name), AnsiString(P.Name)});
    TParamDescriptor& D = Info.Params[size_t(I)];
    // Var and out parameters are both passed by reference. Const ones get no flag here.
    Byte Flags = (P.Flags & (ParamFlag(pfVar) | ParamFlag(pfOut))) ? cParamByRef : 0;
    InitParamDescriptor(Conv, D, Flags, Info.StackSize, T[I]);
    if (I < 64 && IsObjectParam(P, T[I]) && !NilIsSound(P)) Info.NeedsObject |= std::uint64_t(1) << I;
  }
}

void RaiseNotRegistered() { throw EScriptError("The script engine is not started"); }

}  // namespace se

// Nil is refused by default: native code takes an object parameter for an object it uses, and nil
// there ends the process, not the script. The parameters below read nil as "none" by their nature;
// the rest that do are named by their registrations (AcceptNil).
bool NilIsSound(const TParamInfo& Param) {
  // An owner parameter is recognised by name and type together, because either alone says too
  // little. Sender by its name, or any parameter declared as TObject, is enough for the second
  // rule.
  if ((SameText(Param.Name, "AOwner") || SameText(Param.Name, "Owner")) &&
      (SameText(Param.TypeName, "TComponent") || SameText(Param.TypeName, "TPersistent")))
    return true;
  return SameText(Param.Name, "Sender") || SameText(Param.TypeName, "TObject");
}

// Takes a comma-separated list of parameter names and clears their bits in NeedsObject. A name
// that fits no object parameter raises an error, so a misspelt name shows at registration and not
// when a script passes nil.
void AcceptNil(TMethodInfo& M, std::string_view Names) {
  while (!Names.empty()) {
    // For "AParent, AImage" the comma is at 7: the name is cut out, 8 characters are dropped and "
    // AImage" remains, whose blank Trim removes. Without a comma the position becomes the length,
    // and dropping that much ends the loop.
    const size_t Comma = std::min(Names.find(','), Names.size());
    const AnsiString Name = Trim(AnsiString(Names.substr(0, Comma)));
    Names.remove_prefix(std::min(Comma + 1, Names.size()));
    size_t I = 0;
    while (I < M.Params.size() && !SameText(M.TypeData->Params[I].Name, Name)) ++I;
    if (I == M.Params.size() ||
        !IsObjectParam(M.TypeData->Params[I], TE(static_cast<const TTypeInfo*>(M.Params[I].TypeRef))))
      throw EScriptError("Cannot register %s: it has no object parameter %s", {M.Name, Name});
    if (I < 64) M.NeedsObject &= ~(std::uint64_t(1) << I);
  }
}

// Must be called after AcceptNil for the same routine. The decision is taken from NeedsObject as
// it stands now, and bits cleared later do not change ReadsInPlace.
void SetReadsInPlace(TMethodInfo& M, bool InvokerReadsInPlace) {
  // A checked call is more than its invoker's: callers that would hand the arguments straight to
  // the invoker (the virtual machine's direct calls) go through the bridge instead.
  M.ReadsInPlace = InvokerReadsInPlace && !M.NeedsObject;
}

// --- Registration ------------------------------------------------------------------------------

Cardinal RegistrationCount() { return Regs ? Regs->Counter : 0; }

// The sizes come on top of what is already there, so each group of bindings can announce its own
// share. This only saves regrowth of the tables while registering; wrong sizes do not affect the
// result.
void ReserveRegistrations(const TRegistrationSizes& More) {
  if (!Regs) RaiseNotRegistered();
  TRegistries& R = *Regs;
  R.AllEntries.reserve(R.AllEntries.size() + More.Entries);
  R.Consts.reserve(R.Consts.size() + More.Constants);
  R.ConstNames.Reserve(More.Constants);
  R.RoutineNames.Reserve(More.RoutineNames);
  R.PropNames.Reserve(More.PropertyNames);
  R.ClassNames.Reserve(More.Classes);
  R.ClassByName.reserve(R.ClassByName.size() + More.Classes);
  R.IntfNames.Reserve(More.Interfaces);
  R.IntfByName.reserve(R.IntfByName.size() + More.Interfaces);
  R.InterfaceByIID.reserve(R.InterfaceByIID.size() + More.Interfaces);
}

namespace se {

namespace {

// What waits for the registries' first use, in the order it was put off, with the names each
// registers when it says them.
struct TPendingStart {
  void (*Start)();
  const TRegisteredNameIndex* Names;
};
// Guards PendingStarts and is held for the whole run of the starts, so another thread that needs
// the registries waits until registration is complete. It is not recursive: the thread that runs
// the starts is recognised by FRunner and must not lock again.
std::mutex PendingLock;
std::vector<TPendingStart> PendingStarts;

}  // namespace

// The flag is set after the start is in line. Readers test the flag without the lock first, so
// that lookups with nothing pending cost one atomic read.
void TRegistriesRef::Defer(void (*Start)(), const TRegisteredNameIndex* Names) {
  std::lock_guard Lock(PendingLock);
  PendingStarts.push_back({Start, Names});
  FPending.store(true, std::memory_order_release);
}

// Runs what waits, in the order it was put off, and then lowers the flag.
void TRegistriesRef::RunPending() const {
  std::lock_guard Lock(PendingLock);
  // Tested again under the lock: another thread may have run everything while this one was waiting
  // for it.
  if (!FPending.load(std::memory_order_relaxed)) return;
  // The starts register through these same registries. The mark lets their calls on this thread
  // pass instead of waiting for the lock it already holds.
  FRunner.store(ThisThread(), std::memory_order_relaxed);
  struct TDone {
    const TRegistriesRef& Ref;
    // The flag falls last and with release order, so a thread that reads it as false also sees all
    // that the starts registered.
    ~TDone() {
      Ref.FRunner.store(nullptr, std::memory_order_relaxed);
      const_cast<std::atomic<bool>&>(Ref.FPending).store(false, std::memory_order_release);
    }
  } Done{*this};
  // A start may put off another: that runs in turn, still before the use that waits.
  while (!PendingStarts.empty()) {
    const std::vector<TPendingStart> Starts = std::exchange(PendingStarts, {});
    for (const TPendingStart& P : Starts) {
      P.Start();
      // The first start whose table holds a list order provides it for the sorted name lists; the
      // tables of later starts are not used for that. It is set only after the start has run, when
      // its names are present.
      if (P.Names && !FRegs->Listed && std::ranges::any_of(P.Names->ListOrder, [](auto L) { return !L.empty(); }))
        FRegs->Listed = P.Names;
    }
  }
}

// On true the caller holds PendingLock through Hold and must keep it while it reads the registries
// as they stand. False means that nothing is pending or that this thread is itself running the
// starts, and then the registries can be used in the ordinary way.
bool TRegistriesRef::HoldPending(std::unique_lock<std::mutex>& Hold) const {
  if (!FPending.load(std::memory_order_acquire) || FRunner.load(std::memory_order_relaxed) == ThisThread())
    return false;
  Hold = std::unique_lock(PendingLock);
  // The first test was made without the lock, so the starts may have finished while this thread
  // waited for it.
  return FPending.load(std::memory_order_relaxed);
}

// Asks each waiting start which of its steps the lookup needs, 0 meaning none. True says that the
// registries now hold enough; false says that everything has to run. If the first needs step 3 and
// the others 0, its steps are run and the answer is true; if the second needs any, it is false.
// Reads PendingStarts, so the caller must hold PendingLock.
template <class F>
bool TRegistriesRef::RunStepsFor(F Needed, bool InSteps) const {
  for (size_t I = 0; I < PendingStarts.size(); ++I) {
    const TRegisteredNameIndex* Names = PendingStarts[I].Names;
    // A start without a table cannot say what it registers, so it counts as needed.
    const unsigned Step = Names ? Needed(*Names) : 1;
    if (Step == 0) continue;
    // Only the first in line may run a part of itself: what follows it comes after all of it.
    if (I > 0 || !InSteps || !Names || !Names->RunSteps) return false;
    // The steps register through the registries while this thread holds PendingLock, so it is
    // marked as the runner just as in RunPending. The start stays in line, and RunPending will
    // still call it later.
    FRunner.store(ThisThread(), std::memory_order_relaxed);
    TScopeExit Done([this] { FRunner.store(nullptr, std::memory_order_relaxed); });
    Names->RunSteps(Step);
  }
  return true;
}

bool TRegistriesRef::ReadyFor(TRegisteredNameKind Kind, std::string_view Name) const {
  // The first registration of such a name is final, and a class or an interface is listed with the
  // last step that changes it: the steps up to the listed one suffice. A runner's routine is not
  // final (a later one of its class, or of a class between it and an ancestor's, may shadow it).
  return RunStepsFor([&](const TRegisteredNameIndex& Names) { return Names.StepOf(Kind, Name); }, Kind != rnRunner);
}

// Decides by class, not by member name: any member may be asked for, so the steps that complete
// the class and its ancestors have to run.
bool TRegistriesRef::ReadyForClass(TClass Class) const {
  return RunStepsFor([&](const TRegisteredNameIndex& Names) { return Names.StepOfClass(Class); }, true);
}

bool TRegistriesRef::ReadyForObject(TObject* Object) const {
  // Asking an object for each listed interface is slow beside the use it precedes (an element
  // read through a default property): what a class needs is kept, as the interfaces' lists are.
  static std::map<std::pair<const TRegisteredNameIndex*, TClass>, unsigned> Needs;  // under PendingLock
  return RunStepsFor(
      [&](const TRegisteredNameIndex& Names) {
        // Added is what tells a class not asked about yet from one that needs no step, as both
        // read 0. The key includes the table, because each waiting start gives its own answer for
        // a class. Object must not be null here, since its class is read before StepOfObject could
        // test it.
        auto [It, Added] = Needs.try_emplace({&Names, Object->ClassType()}, 0);
        if (Added) It->second = Names.StepOfObject(Object);
        return It->second;
      },
      true);
}

// Drops the waiting starts without running them. Shut-down needs this so that its own use of the
// registries does not fill them just before they are freed.
void TRegistriesRef::Cancel() {
  std::lock_guard Lock(PendingLock);
  PendingStarts.clear();
  FPending.store(false, std::memory_order_release);
}

}  // namespace se

// Binary search, so each kind's names must be sorted by CompareNames, the order RegisteredNamesOf
// produces. Steps count from 1, which leaves 0 to mean that the table does not list the name.
unsigned TRegisteredNameIndex::StepOf(TRegisteredNameKind Kind, std::string_view Name) const {
  const std::span<const TIndexedName> List = Names[Kind];
  auto Text = [this](const TIndexedName& N) { return std::string_view(this->Text + N.Offset, N.Length); };
  auto It = std::lower_bound(List.begin(), List.end(), Name, [&](const TIndexedName& N, std::string_view Key) {
    return CompareNames(Text(N), Key) < 0;
  });
  return It != List.end() && SameName(Text(*It), Name) ? It->Step : 0;
}

unsigned TRegisteredNameIndex::StepOfClass(TClass Class) const {
  // Every class of the chain: one of another class's name may stand between it and its ancestors.
  unsigned Last = 0;
  // Takes the latest step in the chain: with steps 2 for the class, 5 for its parent and 0 for an
  // unlisted ancestor the answer is 5, as the steps up to 5 include the others.
  for (TClass C = Class; C; C = C->ClassParent()) Last = std::max(Last, StepOf(rnClass, C->ClassName()));
  return Last;
}

unsigned TRegisteredNameIndex::StepOfObject(TObject* Object) const {
  if (!Object) return 0;
  unsigned Last = StepOfClass(Object->ClassType());
  // An object may get members through its interfaces as well. Only an interface listed at a later
  // step than the one already needed can change the answer, so the object is not asked for the
  // others.
  for (const TIndexedInterface& I : Interfaces)
    if (I.Step > Last && Object->FindInterface(I.IID)) Last = I.Step;
  return Last;
}

void RegisterOnFirstUse(void (*Start)(), const TRegisteredNameIndex* Names) {
  if (!Regs) RaiseNotRegistered();
  Regs.Defer(Start, Names);
}

// Removes all waiting entries of this routine and leaves the others in order. The pending flag
// stays up even if the line is now empty; the next run then finds nothing to do and lowers it.
void DropFirstUse(void (*Start)()) {
  std::lock_guard Lock(se::PendingLock);
  std::erase_if(se::PendingStarts, [Start](const se::TPendingStart& P) { return P.Start == Start; });
}

// Looking up a class that is not registered enters it, and null stands for the entry of global
// members. The last answer is cached because bindings tend to ask for one class many times in a
// row. An insertion can shift the cached index, but it also ends by overwriting the cache with the
// new class.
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

// The span looks straight into the vector, so it must not be kept across a registration that adds
// a class.
std::span<TRegisteredClassInfo* const> GetRegisteredClasses() {
  if (!Regs) return {};
  return Regs->Classes;
}

namespace {

// Returns null and drops the descriptor when the name is taken in this very entry, unless
// KeepDuplicate is set. A kept duplicate gets its own identifier and owner, but Methods goes on
// leading to the first. Ancestors are not checked, so a class may register a routine of the same
// name as its parent's.
TMethodInfo* AddRoutine(TRegisteredClassInfo* Entry, std::unique_ptr<TMethodInfo> Info, bool KeepDuplicate) {
  ++Regs->Counter;
  auto It = Entry->Methods.find(Info->Name);
  if (It != Entry->Methods.end() && !KeepDuplicate) return nullptr;
  // The bare pointer stays good after the move below, because only the ownership changes hands.
  // Methods is keyed by a view of the descriptor's own name, so that name must not change once it
  // is entered.
  TMethodInfo* M = Info.get();
  M->DispID = AddDispEntry(ekMethod, M);
  Entry->Owned.push_back(std::move(Info));
  Entry->Methods.emplace(std::string_view(M->Name), M);
  Regs->RoutineNames.Count(M->Name);
  return M;
}

}  // namespace

namespace {

// The callers pass either Invoker or SafeInvoker and null for the other. A null Class registers a
// global routine, which HasClass records.
TMethodInfo* AddClassRoutine(TClass Class, std::string_view Name, Byte Kind, const TMethodTypeInfo* ProcType,
                             TTypeList Types, TScriptInvoker Invoker, TSafeCallInvoker SafeInvoker, Byte CallConv) {
  if (!Regs) RaiseNotRegistered();
  auto Info = std::make_unique<TMethodInfo>();
  FillMethodInfo(*Info, Name, ProcType, Types, CallConv, Kind, Class != nullptr);
  Info->Invoker = Invoker;
  Info->SafeInvoker = SafeInvoker;
  Info->OwnerClass = Class;
  return AddRoutine(ClassEntry(Class), std::move(Info), false);
}

}  // namespace

// The result is null if the class already has a routine of this name, so a caller that wants to
// adjust the descriptor must test it first.
TMethodInfo* RegisterRoutine(TClass Class, std::string_view Name, Byte Kind, const TMethodTypeInfo* ProcType,
                             TTypeList Types, TScriptInvoker Invoker, Byte CallConv) {
  return AddClassRoutine(Class, Name, Kind, ProcType, Types, Invoker, nullptr, CallConv);
}

TMethodInfo* RegisterSafeCallRoutine(TClass Class, std::string_view Name, Byte Kind, const TMethodTypeInfo* ProcType,
                                     TTypeList Types, TSafeCallInvoker Invoker) {
  return AddClassRoutine(Class, Name, Kind, ProcType, Types, nullptr, Invoker, ccSafeCall);
}

TMethodInfo* RegisterMethod(TClass Class, std::string_view Name, const TMethodTypeInfo* ProcType, TTypeList Types,
                            TScriptInvoker Invoker) {
  return RegisterRoutine(Class, Name, mkiMethod, ProcType, Types, Invoker, ccRegister);
}

TMethodInfo* RegisterRunnerRoutine(TClass RunnerClass, std::string_view Name, const TMethodTypeInfo* ProcType,
                                   TTypeList Types, TScriptInvoker Invoker, Byte CallConv, Byte Kind) {
  // Runner routines are filled in with HasClass false, although they are filed under a runner
  // class.
  if (!Regs) RaiseNotRegistered();
  auto Info = std::make_unique<TMethodInfo>();
  FillMethodInfo(*Info, Name, ProcType, Types, CallConv, Kind, false);
  Info->Invoker = Invoker;
  // A name already present keeps its first descriptor; the new one is still answered.
  return AddRoutine(Regs->RunnerClasses[size_t(GetRunnerClassEntryIndex(RunnerClass))], std::move(Info), true);
}

TMethodInfo* RegisterRunnerProc(TClass RunnerClass, std::string_view Name, const TMethodTypeInfo* ProcType,
                                TTypeList Types, TScriptInvoker Invoker, Byte CallConv) {
  return RegisterRunnerRoutine(RunnerClass, Name, ProcType, Types, Invoker, CallConv, mkiRoutine);
}

namespace {

struct THeadingHash {
  using is_transparent = void;
  size_t operator()(std::string_view S) const noexcept { return std::hash<std::string_view>()(S); }
};

}  // namespace

// Returns a type shared by all routines with the same heading text, so it must not be altered for
// one of them. It is not freed, and descriptors can hold the bare pointer.
const TMethodTypeInfo* HeadingType(std::string_view Name, std::string_view Heading, size_t CppParams) {
  // One type per heading text: of the module's two thousand native routines, half share their
  // heading with another ("function: string"), and parsing it again cost every start.
  // Registration put off until first use can run on any thread, beside another registering.
  static std::mutex MadeLock;
  static std::unordered_map<std::string, const TMethodTypeInfo*, THeadingHash, std::equal_to<>> Made;
  std::lock_guard Lock(MadeLock);
  auto It = Made.find(Heading);
  // Made with an empty name, because the type belongs to the heading and not to the routine that
  // happened to come first.
  if (It == Made.end()) It = Made.emplace(std::string(Heading), NewMethodTypeInfo("", Heading)).first;
  const TMethodTypeInfo* Type = It->second;
  // Tested on each call, also when the type was made earlier, since the same heading may be paired
  // with different code. A heading with two parameters on code that takes three is refused with
  // both numbers in the message.
  if (Type->Params.size() != CppParams)
    throw EScriptError("Cannot register %s: its heading has %d parameters, its code %d",
                       {AnsiString(Name), Integer(Type->Params.size()), Integer(CppParams)});
  return Type;
}

TMethodInfo* RegisterNativeRoutine(TClass Class, std::string_view Name, std::string_view Heading, Byte Kind,
                                   std::span<const TTypeEntry> Types, size_t CppParams, TScriptInvoker Invoker) {
  return RegisterRoutine(Class, Name, Kind, HeadingType(Name, Heading, CppParams), TTypeList(Types), Invoker,
                         ccRegister);
}

TMethodInfo* RegisterNativeRunnerRoutine(TClass RunnerClass, std::string_view Name, std::string_view Heading,
                                         std::span<const TTypeEntry> Types, size_t CppParams, TScriptInvoker Invoker) {
  return RegisterRunnerProc(RunnerClass, Name, HeadingType(Name, Heading, CppParams), TTypeList(Types), Invoker,
                            ccRegister);
}

namespace invoke {

void WrongClass(TObject* Obj, TClass Wanted) {
  throw EScriptError("%s is not a %s", {AnsiString(Obj->ClassName()), AnsiString(Wanted->ClassName())});
}

// Raises for a value that cannot be an object at all, such as the number 5 or a string, which is
// quoted in the message. Returning means only that the value is nil or holds an interface; whether
// it fits Wanted is left to the caller. The by-reference bit is masked off so that a reference is
// judged by what it refers to.
void CheckNoObject(const Variant& V, TClass Wanted) {
  const Variant& Value = DerefVariant(V);
  const TVarType Type = Value.Type() & ~varByRef;
  if (Type == varDispatch || Type == varUnknown || IsNilValue(Value)) return;
  const AnsiString Text = VarIsStr(Value) ? QuotedStr(VarToStr(Value)) : VarToStr(Value);
  throw EScriptError("%s is not a %s", {Text, AnsiString(Wanted->ClassName())});
}

}  // namespace invoke

// A record type is entered as a global function of its name that returns an IDispatch, so a script
// makes a record by calling it. The heading is the same for all records and is made once.
TMethodInfo* RegisterRecordType(std::string_view RecordName, TScriptInvoker Creator) {
  static const TMethodTypeInfo* const RecordFunc = NewMethodTypeInfo("__TRW", "function: IDispatch");
  return RegisterRoutine(nullptr, RecordName, mkiRoutine, RecordFunc, {TE(TypeInfo<ComPtr<IDispatch>>())}, Creator,
                         ccRegister);
}

void RegisterField(TClass Class, std::string_view Name, Integer Offset, Byte FieldKind) {
  if (!Regs) RaiseNotRegistered();
  ++Regs->Counter;
  TRegisteredClassInfo* Entry = ClassEntry(Class);
  // The first field of a name in this class stays. The counter has gone up by then all the same.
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

void RegisterProperty(TClass Class, std::string_view Name, Integer IndexCount, bool IsDefault, TScriptInvoker Getter,
                      TScriptInvoker Setter, std::string_view TypeName) {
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
  Entry->Properties.emplace(std::string_view(P->Name), P);
  // A later property registered as default takes the place of an earlier one here, unlike
  // interfaces, which keep their first.
  if (IsDefault) Entry->DefaultProperty = P;
  Regs->PropNames.Add(P->Name, nullptr);
  ++Regs->Counter;
}

void RegisterSimpleProperty(TClass Class, std::string_view Name, TScriptInvoker Getter, TScriptInvoker Setter,
                            std::string_view TypeName) {
  RegisterProperty(Class, Name, 0, false, Getter, Setter, TypeName);
}

// Asking for the index is what enters the class, so it becomes known by name even if it registers
// no members of its own.
void RegisterScriptClass(TClass Class) {
  if (!Regs) RaiseNotRegistered();
  GetClassEntryIndex(Class);
  ++Regs->Counter;
}

void RegisterScriptClasses(std::initializer_list<TClass> Classes) {
  for (TClass C : Classes) RegisterScriptClass(C);
}

TVarInfo* RegisterVariable(std::string_view Name, TScriptInvoker Getter, TScriptInvoker Setter) {
  if (!Regs) RaiseNotRegistered();
  // A second variable of the same name is refused with null before the counter moves, so unlike a
  // repeated constant it does not raise RegistrationCount.
  if (Regs->Vars.contains(Name)) return nullptr;
  auto* V = new TVarInfo;
  Regs->Owned.emplace_back(V);
  V->Name = AnsiString(Name);
  V->Getter = Getter;
  V->Setter = Setter;
  V->DispID = AddDispEntry(ekVariable, V);
  Regs->Vars.emplace(std::string_view(V->Name), V);
  Regs->VarNames.Add(V->Name, V);
  ++Regs->Counter;
  return V;
}

TRegisteredConstInfo* RegisterConstant(std::string_view Name, const Variant& Value) {
  if (!Regs) RaiseNotRegistered();
  ++Regs->Counter;
  // The first value of a constant stays; a caller that tries to redefine it gets null.
  if (Regs->Consts.contains(Name)) return nullptr;
  auto* C = new TRegisteredConstInfo;
  Regs->Owned.emplace_back(C);
  C->Name = AnsiString(Name);
  C->Value = Value;
  C->DispID = AddDispEntry(ekConstant, C);
  Regs->Consts.emplace(std::string_view(C->Name), C);
  Regs->ConstNames.Add(C->Name, C);
  return C;
}

void RegisterEvent(const TMethodTypeInfo* EventType, TTypeList Types) {
  if (!Regs) RaiseNotRegistered();
  // E refers to the map's own slot, so the assignment below stores the new entry. Registering the
  // same type again keeps the TEventInfo, and pointers to it, but replaces its Info, so a pointer
  // to the old Info must not be kept.
  TEventInfo*& E = Regs->Events[EventType];
  if (!E) {
    E = new TEventInfo;
    Regs->Owned.emplace_back(E);
    E->EventType = EventType;
  }
  auto Info = std::make_unique<TMethodInfo>();
  FillMethodInfo(*Info, EventType->Name, EventType, Types, ccRegister, mkiMethod, true);
  E->Info = std::move(Info);
  ++Regs->Counter;
}

// The entry is found by the address of the type. Its name serves only to decide which pending
// registrations have to run first, so two types of one name remain separate events.
TEventInfo* FindEventInfo(const TMethodTypeInfo* EventType) {
  if (!Regs || !EventType) return nullptr;
  return LookUp(rnEvent, EventType->Name, [&](TRegistries& R) {
    auto It = R.Events.find(EventType);
    return It == R.Events.end() ? nullptr : It->second;
  });
}

TRegisteredIntfInfo* FindRegisteredInterface(const GUID& IID) {
  if (!Regs) return nullptr;
  const auto It = Regs->InterfaceByIID.find(IID);
  return It == Regs->InterfaceByIID.end() ? nullptr : It->second;
}

// The entry may be made before the interface's type is known, for instance by a method registered
// first; RegisterInterface then completes it.
TRegisteredIntfInfo* FindOrAddInterfaceEntry(const GUID& IID) {
  if (!Regs) RaiseNotRegistered();
  if (TRegisteredIntfInfo* E = FindRegisteredInterface(IID)) return E;
  ++NamesVersion;
  auto* E = new TRegisteredIntfInfo;
  Regs->Owned.emplace_back(E);
  E->IID = IID;
  Regs->Interfaces.push_back(E);
  Regs->InterfaceByIID.emplace(IID, E);
  // The lists kept per class were worked out from the interfaces known so far and may lack the new
  // one.
  Regs->ClassInterfaces.clear();
  return E;
}

void RegisterInterface(const GUID& IID, const TInterfaceTypeInfo* TypeInfo) {
  TRegisteredIntfInfo* E = FindOrAddInterfaceEntry(IID);
  ++NamesVersion;
  E->TypeInfo = TypeInfo;
  // A repeated registration replaces the type and the parent, while the entry's own name stays the
  // first one given.
  E->Parent = TypeInfo ? TypeInfo->Parent : nullptr;
  if (TypeInfo && E->Name.empty()) {
    E->Name = TypeInfo->Name;
    // If another GUID already has this name, the name goes on leading to that one; this entry can
    // still be found by its GUID.
    if (!Regs->IntfByName.contains(E->Name)) {
      Regs->IntfByName.emplace(std::string_view(E->Name), E);
      Regs->IntfNames.Add(E->Name, E);
    }
  } else if (TypeInfo && !Regs->IntfByName.contains(TypeInfo->Name)) {
    // Another interface of the same GUID: its name leads to the one entry too.
    const AnsiString& Name = Regs->SecondIntfNames.emplace_back(TypeInfo->Name);
    // The map keeps only a view of its key, so it refers to the copy just stored in
    // SecondIntfNames, which lives as long as the registries.
    Regs->IntfByName.emplace(std::string_view(Name), E);
    Regs->IntfNames.Add(Name, E);
  }
  Regs->ClassInterfaces.clear();
}

namespace {

TIntfMethodInfo* AddInterfaceMethod(const GUID& IID, std::unique_ptr<TIntfMethodInfo> M, Integer Slot) {
  // Finds or makes the interface's entry, so methods can be registered before RegisterInterface
  // supplies the type.
  TRegisteredIntfInfo* Owner = FindOrAddInterfaceEntry(IID);
  M->Slot = Slot;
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
                                    TTypeList Types, Integer Slot, TScriptInvoker Invoker, TSafeCallInvoker SafeInvoker,
                                    Byte CallConv) {
  if (!Regs) RaiseNotRegistered();
  auto M = std::make_unique<TIntfMethodInfo>();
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

TIntfMethodInfo* RegisterSlotInterfaceMethod(const GUID& IID, std::string_view Name, const TMethodTypeInfo* ProcType,
                                             TTypeList Types, Integer Slot, TSlotInvoker Invoker, const void* Data,
                                             Byte CallConv) {
  // Registered with neither kind of plain invoker; the slot invoker and its data are set right
  // after. Only the pointer Data is stored, so what it points to must outlive the descriptor.
  TIntfMethodInfo* M = AddInterfaceMethod(IID, Name, ProcType, Types, Slot, nullptr, nullptr, CallConv);
  M->SlotInvoker = Invoker;
  M->SlotData = Data;
  return M;
}

TIntfMethodInfo* RegisterInterfaceAdapter(const GUID& IID, std::string_view Name, const TMethodTypeInfo* ProcType,
                                          TTypeList Types, TScriptInvoker Invoker) {
  TIntfMethodInfo* M = AddInterfaceMethod(IID, Name, ProcType, Types, 0, Invoker, nullptr, ccRegister);
  // An adapter is registered with slot 0 although it names no place in the interface; this mark
  // tells it from a method that really is in slot 0.
  M->IsAdapter = true;
  return M;
}

// Searches the interface and then its parents, nearest first. It is meant for property accessors
// only: it marks the method found as used by a property, so it is no neutral lookup.
TIntfMethodInfo* FindInterfaceMethod(TRegisteredIntfInfo* Entry, std::string_view Name) {
  while (Entry) {
    auto It = Entry->Methods.find(Name);
    if (It != Entry->Methods.end()) {
      It->second->UsedByProperty = true;
      return It->second;
    }
    if (!Entry->Parent) return nullptr;
    // The parent is reached by its GUID. One that has no entry yet gets an empty one here, and as
    // that has neither methods nor a parent, the search ends with null.
    Entry = FindOrAddInterfaceEntry(static_cast<const TInterfaceTypeInfo*>(Entry->Parent)->Guid);
  }
  return nullptr;
}

void RegisterInterfaceProperty(const GUID& IID, std::string_view Name, Integer IndexCount, bool IsDefault,
                               std::string_view GetterName, std::string_view SetterName, std::string_view TypeName) {
  TRegisteredIntfInfo* Owner = FindOrAddInterfaceEntry(IID);
  auto* P = new TIntfPropInfo;
  Owner->Owned.emplace_back(P);
  P->Name = AnsiString(Name);
  P->Owner = Owner;
  // Accessors are resolved now and not at the call, so the methods must be registered before the
  // property. An empty name and a name not found both leave null.
  P->Getter = GetterName.empty() ? nullptr : FindInterfaceMethod(Owner, GetterName);
  P->Setter = SetterName.empty() ? nullptr : FindInterfaceMethod(Owner, SetterName);
  P->TypeName = AnsiString(TypeName);
  P->DispID = AddDispEntry(ekIntfProp, P);
  Owner->Properties.emplace(std::string_view(P->Name), P);
  // An interface has one default property, the first registered, and only an indexed one.
  if (IsDefault && IndexCount > 0) Regs->IntfDefaults.try_emplace(Owner, P, IndexCount);
}

void RegisterSimpleInterfaceProperty(const GUID& IID, std::string_view Name, std::string_view GetterName,
                                     std::string_view SetterName, std::string_view TypeName) {
  RegisterInterfaceProperty(IID, Name, 0, false, GetterName, SetterName, TypeName);
}

TTypeEntry RegisterOpenArrayType(TTypeEntry ElementType) {
  if (!Regs) RaiseNotRegistered();
  // Tested before the entry is added, so a refused type leaves the table as it was.
  if (Regs->OpenArrays.size() >= teTableLimit) throw EScriptError("Too many open-array types");
  Regs->OpenArrays.push_back(ElementType);
  // The entry's value encodes the position: the first type gives base + 1 - 1, the base itself,
  // and the third gives base + 2. Each call adds an entry, even for an element type already there.
  return TTypeEntry(teOpenArrayBase + Cardinal(Regs->OpenArrays.size()) - 1);
}

TTypeEntry RegisterDynArrayType(const TTypeInfo* ArrayType) {
  if (!Regs) RaiseNotRegistered();
  if (Regs->DynArrays.size() >= teTableLimit) throw EScriptError("Too many dynamic-array types");
  // Encoded like the open arrays, but counted from teDynArrayBase in a table of its own.
  Regs->DynArrays.push_back(ArrayType);
  return TTypeEntry(teDynArrayBase + Cardinal(Regs->DynArrays.size()) - 1);
}

// --- Lookups -----------------------------------------------------------------------------------

namespace {

/// The member Name of Class's chain; a member of no class (a global one) is looked for as such.
template <class T, class Member>
T* FindMember(TClass Class, std::string_view Name, Member M) {
  if (!Regs) return nullptr;
  auto Find = [&](TRegistries& R) { return FindInChain<T>(Class, Name, R.Classes, M); };
  // With a class, its chain decides which pending steps must run first; without one there is only
  // the name to go by, looked up among the global members.
  return Class ? LookUpInClass(Class, Find) : LookUp(rnGlobal, Name, Find);
}

}  // namespace

TMethodInfo* FindClassMethod(TClass Class, std::string_view Name) {
  return FindMember<TMethodInfo>(Class, Name, &TRegisteredClassInfo::Methods);
}

TMethodInfo* FindRunnerMethod(TClass RunnerClass, std::string_view Name) {
  if (!Regs) return nullptr;
  // An entry keeps the first descriptor of a name, and all the registries hold while registration
  // is pending was registered before it: a routine of the runner's own class (the language's own
  // routines) means the same after the pending units, so a script using only those needs none.
  if (std::unique_lock<std::mutex> Hold; Regs.HoldPending(Hold)) {
    // Reads the registries as they stand, under the lock, and without adding an entry for a runner
    // class that has none.
    if (TRegisteredClassInfo* E = FindEntryNoAdd(RunnerClass, Regs.Raw()->RunnerClasses))
      if (auto It = E->Methods.find(Name); It != E->Methods.end()) return It->second;
    // For runner routines ReadyFor does not run steps: it is true only if no waiting start could
    // register this name, and then the chain as it stands is final.
    if (Regs.ReadyFor(rnRunner, Name))
      return FindInChain<TMethodInfo>(RunnerClass, Name, Regs.Raw()->RunnerClasses, &TRegisteredClassInfo::Methods);
  }
  // Reached when nothing is pending or when the name may come with what is. The lock's scope ended
  // with the if above, which matters because going through Regs may have to run the starts, and
  // they take the same lock.
  return FindInChain<TMethodInfo>(RunnerClass, Name, Regs->RunnerClasses, &TRegisteredClassInfo::Methods);
}

TPropertyInfo* FindClassProperty(TClass Class, std::string_view Name) {
  return FindMember<TPropertyInfo>(Class, Name, &TRegisteredClassInfo::Properties);
}

TFieldInfo* FindClassField(TClass Class, std::string_view Name) {
  return FindMember<TFieldInfo>(Class, Name, &TRegisteredClassInfo::Fields);
}

bool IsRegisteredClassRef(const void* P) {
  if (!P || !Regs) return false;
  // P may be no class at all, so its chain is not read: an entry made before what is pending stays,
  // one that is not there yet may come with it.
  auto Has = [P](TRegistries& R) { return FindEntryNoAdd(static_cast<TClass>(P), R.Classes) != nullptr; };
  return BesidePending(Has) || Has(*Regs);
}

std::span<TRegisteredIntfInfo* const> GetRegisteredInterfaces() {
  if (!Regs) return {};
  return Regs->Interfaces;
}

namespace {

/// The registries' list of the names of Kind, in the order of a sorted string list.
TStringList* NameList(TRegisteredNames TRegistries::*M, TRegisteredNameKind Kind) {
  if (!Regs) return nullptr;
  TRegistries& R = *Regs;
  // Listed gives the prepared order, if a start has brought one; otherwise the list is sorted in
  // full.
  return (R.*M).List(R.Listed, Kind);
}

}  // namespace

TStringList* GetRegisteredClassNames() { return NameList(&TRegistries::ClassNames, rnClass); }
TStringList* GetRegisteredInterfaceNames() { return NameList(&TRegistries::IntfNames, rnInterface); }
TStringList* GetRegisteredConstantNames() { return NameList(&TRegistries::ConstNames, rnConstant); }
TStringList* GetRegisteredVariableNames() { return NameList(&TRegistries::VarNames, rnVariable); }
// The objects of this list are counts of the routines that share the name, not pointers to
// descriptors, unlike the constants' and variables' lists.
TStringList* GetRegisteredRoutineNames() { return NameList(&TRegistries::RoutineNames, rnRoutine); }

namespace {

/// What Map holds for Name, looked up as a name of Kind; nullptr when it holds nothing.
template <class Member>
auto FindNamed(TRegisteredNameKind Kind, std::string_view Name, Member M) {
  using T = typename std::remove_reference_t<decltype(std::declval<TRegistries&>().*M)>::mapped_type;
  // Null is given the map's value type because the lambda below must return the same type on both
  // its paths.
  if (!Regs) return T(nullptr);
  return LookUp(Kind, Name, [&](TRegistries& R) {
    auto It = (R.*M).find(Name);
    return It == (R.*M).end() ? T(nullptr) : It->second;
  });
}

bool HasName(TRegisteredNameKind Kind, std::string_view Name, TRegisteredNames TRegistries::*M) {
  return Regs && LookUp(Kind, Name, [&](TRegistries& R) { return (R.*M).Contains(Name); });
}

}  // namespace

// May also answer the entry of a runner class, since both kinds of class enter their names in the
// same map.
TRegisteredClassInfo* FindRegisteredClass(std::string_view Name) {
  return FindNamed(rnClass, Name, &TRegistries::ClassByName);
}

TRegisteredIntfInfo* FindRegisteredInterfaceByName(std::string_view Name) {
  return FindNamed(rnInterface, Name, &TRegistries::IntfByName);
}

namespace se {

TRegisteredConstInfo* FindRegisteredConstant(std::string_view Name) {
  return FindNamed(rnConstant, Name, &TRegistries::Consts);
}

TVarInfo* FindRegisteredVariable(std::string_view Name) { return FindNamed(rnVariable, Name, &TRegistries::Vars); }

}  // namespace se

bool IsRegisteredRoutine(std::string_view Name) { return HasName(rnRoutine, Name, &TRegistries::RoutineNames); }
bool IsRegisteredVariable(std::string_view Name) { return FindRegisteredVariable(Name) != nullptr; }
bool IsRegisteredConstant(std::string_view Name) { return FindRegisteredConstant(Name) != nullptr; }
bool IsRegisteredClassName(std::string_view Name) { return FindRegisteredClass(Name) != nullptr; }
bool IsRegisteredPropertyName(std::string_view Name) { return HasName(rnProperty, Name, &TRegistries::PropNames); }

// Collects the names of one kind, sorted and without repetition. The sorting uses CompareNames,
// the comparison by which StepOf searches, and it must come before the removal of duplicates,
// which only compares neighbours.
std::vector<AnsiString> RegisteredNamesOf(TRegisteredNameKind Kind) {
  std::vector<AnsiString> Out;
  if (!Regs) return Out;
  TRegistries& R = *Regs;
  auto Add = [&](std::string_view Name) { Out.emplace_back(Name); };
  auto AddKeys = [&](const auto& Map) {
    for (const auto& Entry : Map) Add(Entry.first);
  };
  auto AddMembers = [&](const TRegisteredClassInfo& E) {
    AddKeys(E.Methods);
    AddKeys(E.Properties);
    AddKeys(E.Fields);
  };
  switch (Kind) {
    case rnConstant: AddKeys(R.Consts); break;
    case rnVariable: AddKeys(R.Vars); break;
    case rnClass: AddKeys(R.ClassByName); break;
    case rnInterface: AddKeys(R.IntfByName); break;
    case rnGlobal:
      // Global members are those of the null class. The search without adding keeps this query
      // from creating that entry.
      if (TRegisteredClassInfo* E = FindEntryNoAdd(nullptr, R.Classes)) AddMembers(*E);
      break;
    case rnRunner:
      // Names from all runners go into one list; a routine that two runners share appears twice
      // here and once in the result.
      for (TRegisteredClassInfo* E : R.RunnerClasses) AddKeys(E->Methods);
      break;
    case rnRoutine: R.RoutineNames.ForEachName(Add); break;
    case rnProperty: R.PropNames.ForEachName(Add); break;
    case rnEvent:
      for (const auto& [Type, Event] : R.Events) Add(Type->Name);
      break;
    case rnKindCount: break;
  }
  std::ranges::sort(Out, [](const AnsiString& A, const AnsiString& B) { return CompareNames(A, B) < 0; });
  Out.erase(std::unique(Out.begin(), Out.end(), [](const AnsiString& A, const AnsiString& B) { return SameName(A, B); }),
            Out.end());
  return Out;
}

// Covers routines, variables, constants, classes and properties. Names of interfaces, fields and
// events are not looked at, so false does not mean that a name is free of those.
bool IsRegisteredName(std::string_view Name) {
  return IsRegisteredRoutine(Name) || IsRegisteredVariable(Name) || IsRegisteredConstant(Name) ||
         IsRegisteredClassName(Name) || IsRegisteredPropertyName(Name);
}

// An unknown name clears Value, which a caller cannot tell from a constant that holds an empty
// value; IsRegisteredConstant makes the difference.
void GetRegisteredConstantValue(std::string_view Name, Variant& Value) {
  if (TRegisteredConstInfo* C = FindRegisteredConstant(Name)) {
    Value = C->Value;
    return;
  }
  VarClear(Value);
}

void GetRegisteredConstantByIndex(Integer Index, Variant& Value) {
  TStringList* Names = GetRegisteredConstantNames();
  if (Names && Index >= 0 && Index < Names->Count()) {
    // The cast holds because RegisterConstant stores the constant's descriptor with its name. The
    // index refers to the sorted list, so it can mean another constant after more have been
    // registered.
    Value = static_cast<TRegisteredConstInfo*>(Names->Objects(Index))->Value;
    return;
  }
  VarClear(Value);
}

namespace {
bool EntryIs(const void* P, TEntryKind Kind) {
  if (!Regs || !P) return false;
  // P is used only as a key and not read, so any pointer may be asked about. The kind must match
  // too: a field's descriptor is found here but is no method.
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

namespace se {
// Optional, so that the hooks can be installed at start-up and taken out at shut-down instead of
// living as long as the module.
std::optional<TScopedHooks<TBaseHooks>> ObjectHooks;
Variant HookObjectToVariant(TObject* Obj) {
  Variant V;
  ScriptObjectToVariant(Obj, V);
  return V;
}
TObject* HookVariantToObject(const Variant& V) { return ScriptVariantToObject(V); }
}  // namespace se

void Initialize_dcscript() {
  // Only the first of nested start-ups does the work; each one must be matched by a call of
  // Finalize_dcscript.
  if (StartCount++ > 0) return;
  ++NamesVersion;
  Regs = new TRegistries;
  // The module's bindings register some thousands of entries at start-up: room for them at once.
  Regs->AllEntries.reserve(8192);
  // Event handlers bound to scripts see objects as the wrappers scripts know.
  ObjectHooks.emplace([](TBaseHooks& H) {
    H.ObjectToVariant = HookObjectToVariant;
    H.VariantToObject = HookVariantToObject;
  });
  Regs->Empty = new TDCompWrapper;
  // The registries hold a reference of their own to the empty wrapper, which Finalize_dcscript
  // gives back.
  Regs->Empty->AddRef();
  // Has to follow the creation of the registries, since registering without them raises an error.
  RegisterScriptRoutines();
  // Descriptors of the disk file system can be read back.
  RegisterClassIfMissing(TWin32FileSystem::StaticClass());
}

void Finalize_dcscript() {
  // A call without a matching start-up is ignored, so the count cannot wrap below zero.
  if (StartCount == 0 || --StartCount > 0) return;
  ++NamesVersion;
  // The hooks go first, so that no event handler turns objects into wrappers while the registries
  // are taken down.
  ObjectHooks.reset();
  Regs.Cancel();
  TRegistries* R = Regs.Raw();
  // Wrappers that scripts still hold outlive the registries; they no longer find their lists.
  for (auto* Map : {&R->MainWrappers, &R->SecondWrappers})
    for (auto& [Obj, W] : *Map) W->FListed = false;
  // Saved because the registries are cleared and deleted below, while the wrapper is released in
  // between.
  TDCompWrapper* Empty = R->Empty;
  for (HMODULE M : R->ScriptLibraries)
    if (M) FreeLibrary(M);
  // Regs becomes null before the release and the deletion, so code reached from either finds no
  // registries rather than ones half freed.
  Regs = nullptr;
  Empty->Release();
  delete R;
  FinalizeFileSystems();
}


// --- Declared interfaces -----------------------------------------------------------------------


TTypeEntry TypeEntryOfKind(idl::TKind Kind) {
  using K = idl::TKind;
  // Kinds without a type of their own cross as a number of the same width: WordBool and WideChar
  // as 16-bit words, LongBool and enumerations as Integer, sets as Cardinal. A kind that cannot
  // cross gives teNone, which CrossingEntry turns into an error.
  switch (Kind) {
    case K::ShortInt: return TE<std::int8_t>();
    case K::Byte:
    case K::AnsiChar: return TE<std::uint8_t>();
    case K::SmallInt: return TE<std::int16_t>();
    case K::Word:
    case K::WordBool:
    case K::WideChar: return TE<std::uint16_t>();
    case K::Integer:
    case K::LongBool:
    case K::Enum: return TE<Integer>();
    case K::Cardinal:
    case K::Set: return TE<Cardinal>();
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
  // One type per description, found by the description's address, so descriptions must stay in
  // place for as long as they are used here.
  static std::unordered_map<const idl::TInterfaceDesc*, const TInterfaceTypeInfo*> Made;
  auto It = Made.find(&Desc);
  if (It != Made.end()) return It->second;
  // The parent's type is made first. That recursion can add to Made and so invalidate It, which is
  // why the new type is entered with a fresh emplace.
  const TTypeInfo* Parent = Desc.Parent ? DeclaredInterfaceTypeInfo(*Desc.Parent) : nullptr;
  const TInterfaceTypeInfo* Info = NewInterfaceTypeInfo(Desc.Name, Parent, Desc.IID, Desc.Unit);
  Made.emplace(&Desc, Info);
  return Info;
}

const TMethodTypeInfo* DeclaredMethodType(const idl::TOperationDesc& Op) {
  static std::unordered_map<const idl::TOperationDesc*, std::unique_ptr<TMethodTypeInfo>> Made;
  // Made on first request and owned by the map; the caller gets a pointer that stays the same for
  // later requests about this operation.
  auto& Slot = Made[&Op];
  if (!Slot) {
    Slot = std::make_unique<TMethodTypeInfo>();
    Slot->Kind = tkMethod;
    Slot->Name = Op.Name;
    Slot->MethodKind = Op.ResultType ? mkFunction : mkProcedure;
    for (const idl::TParamDesc& P : Op.Params) {
      // FillMethodInfo reads these flags to decide what is passed by reference and which object
      // parameters must not be nil, so they have to follow the declared mode.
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

namespace se {

TTypeEntry CrossingEntry(idl::TKind Kind, bool OpenArray, const char* Routine, const char* Param) {
  TTypeEntry E = Kind == idl::TKind::Untyped ? teUntyped : TypeEntryOfKind(Kind);
  if (E == teNone)
    throw EScriptError("Cannot register %s: parameter %s has a type with no conversion", {Routine, Param});
  // An open array gets an entry of its own for its element type, and each call adds another one to
  // that table.
  return OpenArray ? RegisterOpenArrayType(E) : E;
}

}  // namespace se

void RegisterDeclaredInterface(const idl::TInterfaceDesc& Desc, std::span<const TDeclaredInvoker> Invokers) {
  if (!Regs) RaiseNotRegistered();
  // Gives the interface and its ancestors an entry with a type. An entry may exist without one, so
  // both are tested. The parents are needed when a property's accessor is searched up the chain.
  for (const idl::TInterfaceDesc* D = &Desc; D; D = D->Parent)
    if (!FindRegisteredInterface(D->IID) || !FindRegisteredInterface(D->IID)->TypeInfo)
      RegisterInterface(D->IID, DeclaredInterfaceTypeInfo(*D));
  // Invokers are matched to operations by position, so a reserved operation still takes up a place
  // among them. Operations beyond the last invoker are not registered.
  for (size_t I = 0; I < Desc.Ops.size() && I < Invokers.size(); ++I) {
    const idl::TOperationDesc& Op = Desc.Ops[I];
    const TDeclaredInvoker& Inv = Invokers[I];
    if (Op.IsReserved() || (!Inv.Direct && !Inv.Safe)) continue;
    std::vector<TTypeEntry> Types;
    for (const idl::TParamDesc& P : Op.Params) Types.push_back(CrossingEntry(P.Kind, P.OpenArray, Op.Name, P.Name));
    // The result goes last, where FillMethodInfo expects it.
    if (Op.ResultType) Types.push_back(CrossingEntry(Op.ResultKind, false, Op.Name, "Result"));
    TTypeList List{std::span<const TTypeEntry>(Types)};
    const TMethodTypeInfo* Type = DeclaredMethodType(Op);
    // A safecall operation prefers its safe invoker and falls back on the direct one. An operation
    // of another convention that has only a safe invoker is not registered.
    if (Op.Conv == idl::TCallConv::Safecall && Inv.Safe)
      RegisterSafeCallInterfaceMethod(Desc.IID, Op.Name, Type, List, Op.Slot, Inv.Safe);
    else if (Inv.Direct) RegisterInterfaceMethod(Desc.IID, Op.Name, Type, List, Op.Slot, Inv.Direct, ccRegister);
  }
  // Properties come after all methods, because their accessors are looked up by name at once.
  for (const idl::TPropertyDesc& P : Desc.Props)
    RegisterInterfaceProperty(Desc.IID, P.Name, P.IndexCount, P.IsDefault, P.Getter ? P.Getter : "",
                              P.Setter ? P.Setter : "", P.TypeName);
}

}  // namespace qw
