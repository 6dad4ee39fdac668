// The registry sweep: every routine, method, constructor and property setter the script engine's
// registries hold, called with nil in each object parameter and with -1 and 2^31-1 in each index
// or count parameter; and, in a second pass, every member of each object a constructor made around
// an object argument that was then freed. In the module as `quillwork run` starts it, headless, in
// a scratch folder. The calls run in forked children (ForkedCalls.h), each of which starts and
// ends as a run does (the units start and stop): a call that ends its child with a signal, a
// sanitizer's report or a hang, or whose leftovers do as the child ends, fails the test by its
// name. A script error is a sound answer. What the sweep cannot make is listed with why, and every
// other call must reach its member.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ForkedCalls.h"
#include "base/Component.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/bridge/BridgeImpl.h"
#include "support/TestSupport.h"

// The module's start and end as the run program has them (src/Library.cpp).
extern "C" void QuillworkStartUnits();
extern "C" void QuillworkUnload();

// A count of 2^31-1 may ask for gigabytes. Without the address sanitizer the child's memory limit
// (ForkedCalls.cpp) refuses them and `new` throws, which reaches the script as "Out of memory". The
// sanitizer refuses an allocation past its own limit (CI's, 512 MB, unless the environment says
// otherwise), but its `new` then ends the process: here `new` takes its memory from the sanitizer's
// malloc, which answers nil, and throws as it does without.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=512"; }
void* operator new(std::size_t Size) {
  if (void* P = std::malloc(Size ? Size : 1)) return P;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size) { return operator new(Size); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return std::malloc(Size ? Size : 1); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return std::malloc(Size ? Size : 1); }
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
#endif

namespace qw {
namespace {

// --- The calls -----------------------------------------------------------------------------------

/// What one argument of a call is.
enum class TArgKind : Byte { Nil, MinusOne, MaxInt, Zero, Text, False, Real, Unassigned, Object, ClassRef };

struct TArg {
  TArgKind Kind = TArgKind::Unassigned;
  TClass Class = nullptr;  // Object: a fresh object of this class (or of a registered descendant);
                           // ClassRef: this class
};

/// How a call reaches its member.
enum class TTarget : Byte {
  Routine,      // a global routine, through the global namespace
  RunnerProc,   // a built-in of a language, through a wrapper bound to its runner class
  Instance,     // a member of a fresh object of Class
  ClassMember,  // a constructor or class method, through the class Class
  Around,       // a member of Class's object made by Around, whose argument Freed was then freed
};

struct TSweepCall {
  TTarget Target = TTarget::Routine;
  TClass Class = nullptr;
  DISPID Member = DISPID_UNKNOWN;
  Word Flags = DISPATCH_METHOD;
  std::vector<TArg> Args;
  std::string Name;                      // as a failure names it: "TStrings.AddStrings(Strings: nil)"
  const TPropInfo* Published = nullptr;  // a published property, found by its name on the object
  const TMethodInfo* Around = nullptr;   // Around: the constructor
  size_t Freed = 0;                      // Around: the parameter whose argument is freed
};

/// Routines left out: their whole job is an effect outside the process.
struct TLeftOut {
  const char* Name;
  const char* Why;
};
constexpr TLeftOut cLeftOut[] = {
    {"SendEmail", "starts the desktop's mail program"},
    {"RunOpenDocumentDialog", "opens the host's file dialog and waits for a person"},
};

bool IsLeftOut(std::string_view Name) {
  return std::any_of(std::begin(cLeftOut), std::end(cLeftOut),
                     [&](const TLeftOut& L) { return SameText(L.Name, Name); });
}

/// The words of a name: "AFieldIndex" is a, field, index; "ARow" a, row; "MaxLen" max, len.
std::vector<std::string> NameWords(std::string_view Name) {
  std::vector<std::string> Words;
  for (size_t I = 0; I < Name.size(); ++I) {
    if (Name[I] == '_') {
      Words.emplace_back();
      continue;
    }
    const bool Upper = std::isupper(Byte(Name[I]));
    const bool Starts = Upper && I > 0 &&
                        (!std::isupper(Byte(Name[I - 1])) || (I + 1 < Name.size() && std::islower(Byte(Name[I + 1]))));
    if (Words.empty() || Starts) Words.emplace_back();
    Words.back() += char(std::tolower(Byte(Name[I])));
  }
  return Words;
}

/// A parameter or property that indexes or counts, by its name: Index, AIndex, ItemIndex, Count,
/// Capacity, ARow, ACol, MaxLen, FieldNo, I, N.
bool IsIndexOrCount(std::string_view Name) {
  static const std::set<std::string, std::less<>> Words{
      "index",  "idx", "count", "row",      "col",  "column", "pos", "position", "line", "len",
      "length", "no",  "item",  "capacity", "size", "start",  "i",   "j",        "k",    "n"};
  const std::vector<std::string> Of = NameWords(Name);
  return std::any_of(Of.begin(), Of.end(), [](const std::string& W) { return Words.contains(W); });
}

bool IsIntegerType(const TTypeInfo* Info) {
  if (!Info || Info == BooleanTypeInfo()) return false;
  return Info->Kind == tkInteger || Info->Kind == tkInt64;
}

/// The class a parameter's type names: a registered class of its name, else its descriptor's.
TClass ParamClass(const TParamInfo& P, const TTypeInfo* Info) {
  const TRegisteredClassInfo* E = FindRegisteredClass(P.TypeName);
  const TClass Named = E ? E->RegClass : nullptr;
  if (!Info || Info->Kind != tkClass) return Named;
  // The heading may name a narrower class than the native code takes (an owner of one kind).
  const auto Native = static_cast<TClass>(Info);
  return Named && Named->InheritsFrom(Native) ? Named : Native;
}

/// The class a class-reference parameter's type names ("TCollectionItemClass": TCollectionItem).
TClass ReferencedClass(std::string_view TypeName) {
  if (SameText(TypeName, "TClass")) return TObject::StaticClass();
  if (TypeName.size() <= 5 || !SameText(TypeName.substr(TypeName.size() - 5), "Class")) return nullptr;
  const TRegisteredClassInfo* E = FindRegisteredClass(TypeName.substr(0, TypeName.size() - 5));
  return E ? E->RegClass : nullptr;
}

/// What a parameter gets while the call probes another one: a fresh object of its class, the
/// class itself for a class reference, a neutral value ('', 0, False, Unassigned) for the rest;
/// nil for an interface, which no object of the sweep's making stands for.
TArg PlainArg(const TParamInfo& P, const TParamDescriptor& D) {
  if (P.Flags & ParamFlag(pfArray)) return {TArgKind::Unassigned};
  const auto* Info = static_cast<const TTypeInfo*>(D.TypeRef);
  if (TClass C = ParamClass(P, Info)) return {TArgKind::Object, C};
  if (TClass C = ReferencedClass(P.TypeName)) return {TArgKind::ClassRef, C};
  if (!Info) return {D.Size == 6 ? TArgKind::Zero : TArgKind::Unassigned};  // a 6-byte real, or untyped
  if (Info == BooleanTypeInfo()) return {TArgKind::False};
  switch (Info->Kind) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkWChar:
    case tkSet:
    case tkInt64: return {TArgKind::Zero};
    case tkFloat: return {TArgKind::Real};
    case tkString:
    case tkLString:
    case tkWString: return {TArgKind::Text};
    case tkInterface: return {TArgKind::Nil};
    default: return {TArgKind::Unassigned};
  }
}

const char* ProbeText(TArgKind Kind) {
  return Kind == TArgKind::Nil ? "nil" : Kind == TArgKind::MinusOne ? "-1" : "2147483647";
}

/// The probes of a parameter: nil for an object, -1 and 2^31-1 for an index or a count.
std::vector<TArgKind> ProbesOf(const TParamInfo& P, const TParamDescriptor& D, const TArg& Plain) {
  const auto* Info = static_cast<const TTypeInfo*>(D.TypeRef);
  if (P.Flags & ParamFlag(pfArray)) return {};
  if (Plain.Kind == TArgKind::Object || (Info && Info->Kind == tkInterface)) return {TArgKind::Nil};
  if (IsIntegerType(Info) && IsIndexOrCount(P.Name)) return {TArgKind::MinusOne, TArgKind::MaxInt};
  return {};
}

/// One call per probe of each parameter of M, the other parameters plain.
void AddMethodCalls(TTarget Target, TClass Class, const TMethodInfo* M, std::vector<TSweepCall>& Calls) {
  if (!M->TypeData || M->Params.size() != M->TypeData->Params.size() || IsLeftOut(M->Name)) return;
  TSweepCall Plain;
  Plain.Target = M->Kind == mkiConstructor || M->Kind == mkiClassMethod ? TTarget::ClassMember : Target;
  Plain.Class = Class;
  Plain.Member = M->DispID;
  Plain.Name = (Class && Target != TTarget::Routine ? std::string(Class->ClassName()) + "." : "") + M->Name;
  const std::vector<TParamInfo>& Params = M->TypeData->Params;
  for (size_t I = 0; I < Params.size(); ++I) Plain.Args.push_back(PlainArg(Params[I], M->Params[I]));
  for (size_t I = 0; I < Params.size(); ++I)
    for (TArgKind Probe : ProbesOf(Params[I], M->Params[I], Plain.Args[I])) {
      TSweepCall C = Plain;
      C.Args[I] = {Probe};
      C.Name += "(" + Params[I].Name + ": " + ProbeText(Probe) + ")";
      Calls.push_back(std::move(C));
    }
}

/// A registered property: each index probed, read and written; the value probed where it is an
/// object (nil) or an integer that indexes or counts.
void AddPropertyCalls(TClass Class, const TPropertyInfo* P, std::vector<TSweepCall>& Calls) {
  const std::string Name = std::string(Class->ClassName()) + "." + P->Name;
  const TRegisteredClassInfo* ValueClass = FindRegisteredClass(P->TypeName);
  const bool Counts =
      IsIndexOrCount(P->Name) &&
      (SameText(P->TypeName, "Integer") || SameText(P->TypeName, "Cardinal") || SameText(P->TypeName, "Longint"));
  auto Add = [&](Word Flags, Integer Slot, TArgKind Probe, std::string Text) {
    TSweepCall C{TTarget::Instance, Class, P->DispID, Flags, {}, Name + Text};
    C.Args.assign(size_t(P->IndexCount), {TArgKind::Zero});
    if (Flags == DISPATCH_PROPERTYPUT) C.Args.push_back({TArgKind::Unassigned});
    C.Args[size_t(Slot)] = {Probe};
    Calls.push_back(std::move(C));
  };
  for (TArgKind Probe : {TArgKind::MinusOne, TArgKind::MaxInt})
    for (Integer Slot = 0; Slot < P->IndexCount; ++Slot) {
      if (P->Getter) Add(DISPATCH_PROPERTYGET, Slot, Probe, std::string("[") + ProbeText(Probe) + "]");
      if (P->Setter) Add(DISPATCH_PROPERTYPUT, Slot, Probe, std::string("[") + ProbeText(Probe) + "] := ...");
    }
  if (!P->Setter) return;
  std::vector<TArgKind> Probes;
  if (ValueClass && ValueClass->RegClass) Probes = {TArgKind::Nil};
  else if (Counts) Probes = {TArgKind::MinusOne, TArgKind::MaxInt};
  for (TArgKind Probe : Probes) Add(DISPATCH_PROPERTYPUT, P->IndexCount, Probe, std::string(" := ") + ProbeText(Probe));
}

/// Every call of the sweep: the global routines, each registered class's members, properties and
/// published properties (each published property once, on the first class that has it), and the
/// languages' built-ins.
std::vector<TSweepCall> PlanCalls() {
  std::vector<TSweepCall> Calls;
  std::set<const TPropInfo*> Published;
  for (const TRegisteredClassInfo* E : GetRegisteredClasses()) {
    for (const auto& [Name, M] : E->Methods)
      AddMethodCalls(E->RegClass ? TTarget::Instance : TTarget::Routine, E->RegClass, M, Calls);
    if (!E->RegClass) continue;
    for (const auto& [Name, P] : E->Properties) AddPropertyCalls(E->RegClass, P, Calls);
    for (const TPropInfo* P : GetPropList(E->RegClass)) {
      if (!P->SetProc || !P->PropType || !Published.insert(P).second) continue;
      std::vector<TArgKind> Probes;
      if (P->PropType->Kind == tkClass) Probes = {TArgKind::Nil};
      else if (P->PropType->Kind == tkInteger && IsIndexOrCount(P->Name))
        Probes = {TArgKind::MinusOne, TArgKind::MaxInt};
      for (TArgKind Probe : Probes)
        Calls.push_back({TTarget::Instance,
                         E->RegClass,
                         DISPID_UNKNOWN,
                         DISPATCH_PROPERTYPUT,
                         {{Probe}},
                         std::string(E->RegClass->ClassName()) + "." + std::string(P->Name) + " := " + ProbeText(Probe),
                         P});
    }
  }
  for (const TRegisteredClassInfo* E : se::Regs->RunnerClasses)
    for (const auto& [Name, M] : E->Methods) AddMethodCalls(TTarget::RunnerProc, E->RegClass, M, Calls);
  return Calls;
}

/// What a property's setter gets: a fresh object of its class, False for a Boolean, 0 for the rest.
TArg PlainValue(std::string_view TypeName) {
  if (const TRegisteredClassInfo* E = FindRegisteredClass(TypeName); E && E->RegClass)
    return {TArgKind::Object, E->RegClass};
  return {SameText(TypeName, "Boolean") ? TArgKind::False : TArgKind::Zero};
}

/// One call of each member of an object of Class, with plain arguments: the methods of Class and
/// its registered ancestors (the nearest's of a name), each registered property read and written,
/// each published property read and written. Its events are the event sweep's; Free and Destroy
/// follow each call.
std::vector<TSweepCall> MemberCalls(TClass Class) {
  std::vector<TSweepCall> Calls;
  std::set<std::string> Seen;
  auto First = [&](Word Flags, std::string_view Name) {
    return Seen.insert(std::string(LowerCase(Name)) + "/" + std::to_string(Flags)).second;
  };
  for (TClass C = Class; C; C = C->ClassParent()) {
    const TRegisteredClassInfo* E = FindRegisteredClass(C->ClassName());
    if (!E || E->RegClass != C) continue;
    for (const auto& [Name, M] : E->Methods) {
      if (M->Kind == mkiConstructor || M->Kind == mkiClassMethod || M->Kind == mkiDestructor || !M->TypeData ||
          M->Params.size() != M->TypeData->Params.size() || SameText(M->Name, "Free") || SameText(M->Name, "Destroy") ||
          IsLeftOut(M->Name) || !First(DISPATCH_METHOD, M->Name))
        continue;
      TSweepCall Call{TTarget::Instance, Class, M->DispID, DISPATCH_METHOD, {}, M->Name};
      for (size_t I = 0; I < M->Params.size(); ++I) Call.Args.push_back(PlainArg(M->TypeData->Params[I], M->Params[I]));
      Calls.push_back(std::move(Call));
    }
    for (const auto& [Name, P] : E->Properties) {
      const std::vector<TArg> Index(size_t(P->IndexCount), {TArgKind::Zero});
      if (P->Getter && First(DISPATCH_PROPERTYGET, P->Name))
        Calls.push_back({TTarget::Instance, Class, P->DispID, DISPATCH_PROPERTYGET, Index, P->Name});
      if (P->Setter && First(DISPATCH_PROPERTYPUT, P->Name)) {
        TSweepCall Call{TTarget::Instance, Class, P->DispID, DISPATCH_PROPERTYPUT, Index, P->Name + " := ..."};
        Call.Args.push_back(PlainValue(P->TypeName));
        Calls.push_back(std::move(Call));
      }
    }
  }
  for (const TPropInfo* P : GetPropList(Class)) {
    if (!P->PropType || P->PropType->Kind == tkMethod) continue;
    const TArg Value = P->PropType->Kind == tkClass  ? TArg{TArgKind::Object, static_cast<TClass>(P->PropType)}
                       : P->PropType == BooleanTypeInfo() ? TArg{TArgKind::False}
                                                          : TArg{TArgKind::Zero};
    if (P->GetProc && First(DISPATCH_PROPERTYGET, P->Name))
      Calls.push_back({TTarget::Instance, Class, DISPID_UNKNOWN, DISPATCH_PROPERTYGET, {}, std::string(P->Name), P});
    if (P->SetProc && First(DISPATCH_PROPERTYPUT, P->Name))
      Calls.push_back(
          {TTarget::Instance, Class, DISPID_UNKNOWN, DISPATCH_PROPERTYPUT, {Value}, std::string(P->Name) + " := ...", P});
  }
  return Calls;
}

/// Whether a constructor's parameter is an owner (AOwner or Owner, a component or a persistent),
/// which may be nil: the sweep passes nil there where it only needs the object made.
bool IsGenericOwner(const TParamInfo& P, TClass C) {
  return (C == TComponent::StaticClass() || C == TPersistent::StaticClass()) &&
         (SameText(P.Name, "AOwner") || SameText(P.Name, "Owner"));
}

/// A component's owner frees what it owns: an object made with one that is then freed is a freed
/// object to the engine, which refuses its use. The second pass leaves these parameters out.
bool IsComponentOwner(const TParamInfo& P, TClass C) { return C == TComponent::StaticClass() && IsGenericOwner(P, C); }

/// The second pass: for each constructor of a registered class and each of its object parameters
/// but a component's owner, each member of the object made with it, called after the object
/// given for that parameter has been freed. Counts the pairs of constructor and parameter.
std::vector<TSweepCall> PlanAroundCalls(size_t& Pairs) {
  std::vector<TSweepCall> Calls;
  Pairs = 0;
  for (const TRegisteredClassInfo* E : GetRegisteredClasses()) {
    if (!E->RegClass) continue;
    std::vector<TSweepCall> Members;
    for (const auto& [Name, M] : E->Methods) {
      if (M->Kind != mkiConstructor || !M->TypeData || M->Params.size() != M->TypeData->Params.size()) continue;
      const std::vector<TParamInfo>& Params = M->TypeData->Params;
      for (size_t I = 0; I < Params.size(); ++I) {
        const TArg A = PlainArg(Params[I], M->Params[I]);
        if (A.Kind != TArgKind::Object || IsComponentOwner(Params[I], A.Class)) continue;
        if (Members.empty()) Members = MemberCalls(E->RegClass);
        ++Pairs;
        for (TSweepCall C : Members) {
          C.Target = TTarget::Around;
          C.Around = M;
          C.Freed = I;
          C.Name = std::string(E->RegClass->ClassName()) + "." + M->Name + "(" + Params[I].Name + " freed)." + C.Name;
          Calls.push_back(std::move(C));
        }
      }
    }
  }
  return Calls;
}

// --- Making objects and calling (in the children) ------------------------------------------------

/// How a call ended: it returned, it raised a script error, no object of its class or of a class
/// of its arguments could be made; in the second pass, the constructor refused its arguments, the
/// argument to free first was not the script's to free (lent to the object made around it) or freed
/// that object; the dispatch refused it (no such member, a wrong count), or it raised something
/// else.
enum TOutcome : char {
  oReturned = 'R',
  oRefused = 'E',
  oNoObject = 'O',
  oNotMade = 'C',
  oKept = 'K',
  oGone = 'G',
  oNotReached = 'D',
  oForeign = 'F'
};

class TCaller {
public:
  TCaller() {
    for (const TRegisteredClassInfo* E : GetRegisteredClasses())
      if (E->RegClass) FClasses.push_back(E->RegClass);
    std::sort(FClasses.begin(), FClasses.end(),
              [](TClass A, TClass B) { return CompareText(A->ClassName(), B->ClassName()) < 0; });
  }

  /// Makes the call. The objects made for it live until it has returned, the last made first
  /// freed: an object may keep those it was made with. An object made around an argument that was
  /// freed is freed after the call as a script frees it.
  TOutcome Call(const TSweepCall& C) {
    TRelease Release{FMade};
    Variant Target;
    const TOutcome Outcome = Invoke(C, Target);
    if (C.Target != TTarget::Around || !ScriptVariantToObject(Target)) return Outcome;
    try {
      FreeObject(Target);
    } catch (const Exception&) {
      // Not the script's to free (counted through its interface): its references let it go.
    } catch (...) {
      return oForeign;
    }
    return Outcome;
  }

  /// Whether an object of Class (or of a registered descendant) can be made, as the calls make them.
  TOutcome Make(TClass Class) {
    TRelease Release{FMade};
    try {
      return ScriptVariantToObject(Fresh(Class, 0)) ? oReturned : oNoObject;
    } catch (...) {
      return oForeign;
    }
  }

private:
  struct TRelease {
    std::vector<Variant>& Made;
    ~TRelease() {
      while (!Made.empty()) Made.pop_back();
    }
  };

  TOutcome Invoke(const TSweepCall& C, Variant& Target) {
    try {
      ComPtr<IDispatch> Disp;
      switch (C.Target) {
        case TTarget::Routine: Disp = EmptyWrapperDispatch(); break;
        case TTarget::RunnerProc:
          Disp = ComPtr<IDispatch>(static_cast<IDispatch*>(new TDCompWrapper));
          WrapperOf(Disp.Get())->BindRunner(C.Class, nullptr, nullptr);
          break;
        case TTarget::Instance:
          Target = Fresh(C.Class, 0);
          if (!ScriptVariantToObject(Target)) return oNoObject;
          VariantToDispatch(Target, Disp);
          break;
        case TTarget::ClassMember: Disp = GetClassDispatch(C.Class); break;
        case TTarget::Around:
          if (const TOutcome Made = Orphan(C, Target); Made != oReturned) return Made;
          VariantToDispatch(Target, Disp);
          break;
      }
      TCallArgs Args(C.Args.size());
      for (size_t I = 0; I < C.Args.size(); ++I) {
        Args[I] = Value(C.Args[I], 0);
        if (C.Args[I].Kind == TArgKind::Object && !ScriptVariantToObject(Args[I])) return oNoObject;
      }
      TDCompWrapper* W = WrapperOf(Disp.Get());
      const DISPID Member = C.Published ? W->FindName(C.Published->Name) : C.Member;
      Variant Result;
      return FAILED(W->CallMember(Member, C.Flags, Args.Span(), Result)) ? oNotReached : oReturned;
    } catch (const Exception&) {
      return oRefused;
    } catch (...) {
      return oForeign;
    }
  }

  /// Made: the object C's constructor makes around fresh arguments, the one for C.Freed then freed
  /// as a script frees it.
  TOutcome Orphan(const TSweepCall& C, Variant& Made) {
    const TMethodInfo* Ctor = C.Around;
    TCallArgs Args(Ctor->Params.size());
    for (size_t I = 0; I < Args.size(); ++I) {
      const TParamInfo& P = Ctor->TypeData->Params[I];
      TArg A = PlainArg(P, Ctor->Params[I]);
      if (A.Kind == TArgKind::Object && I != C.Freed && IsGenericOwner(P, A.Class)) A = {TArgKind::Nil};
      Args[I] = Value(A, 0);
      if (A.Kind == TArgKind::Object && !ScriptVariantToObject(Args[I])) return oNoObject;
    }
    try {
      const ComPtr<IDispatch> Disp = GetClassDispatch(C.Class);
      if (FAILED(WrapperOf(Disp.Get())->CallMember(Ctor->DispID, DISPATCH_METHOD, Args.Span(), Made))) return oNotMade;
    } catch (const Exception&) {
      return oNotMade;
    }
    if (!ScriptVariantToObject(Made)) return oNotMade;
    FMade.push_back(Made);
    try {
      FreeObject(Args[C.Freed]);
    } catch (const Exception&) {
      // One counted through its interfaces goes with its last reference: the sweep's go here.
      if (!dynamic_cast<TInterfacedObject*>(ScriptVariantToObject(Args[C.Freed]))) return oKept;
      LetGo(Args[C.Freed]);
    }
    // An object its argument holds (an item of a collection) goes with it; the engine refuses it then.
    ComPtr<IDispatch> Disp;
    VariantToDispatch(Made, Disp);
    return WrapperOf(Disp.Get())->ObjectGone() ? oGone : oReturned;
  }

  /// Drops the sweep's references to the object Obj holds, Obj's among them.
  void LetGo(Variant& Obj) {
    const TObject* O = ScriptVariantToObject(Obj);
    std::erase_if(FMade, [O](const Variant& M) { return ScriptVariantToObject(M) == O; });
    Obj = Variant();
  }

  /// Frees Obj as a script's Free does, raising what that raises.
  static void FreeObject(const Variant& Obj) {
    ComPtr<IDispatch> Disp;
    VariantToDispatch(Obj, Disp);
    TDCompWrapper* W = WrapperOf(Disp.Get());
    Variant Result;
    W->CallMember(W->FindName("Free"), DISPATCH_METHOD, {}, Result);
  }

  /// A fresh object of Class, or of the simplest registered descendant its constructor makes;
  /// Null when none can be made.
  Variant Fresh(TClass Class, int Depth) {
    if (auto Known = FMakes.find({Class, Depth}); Known != FMakes.end())
      return Known->second ? Construct(Known->second, Depth) : Null();
    for (TClass C : Candidates(Class))
      if (Variant Obj = Construct(C, Depth); IsA(Obj, C)) {
        FMakes[{Class, Depth}] = C;
        return Obj;
      }
    FMakes[{Class, Depth}] = nullptr;
    return Null();
  }

  /// Whether Obj holds an object of C: a constructor C inherits may make its own class's object.
  static bool IsA(const Variant& Obj, TClass C) {
    const TObject* O = ScriptVariantToObject(Obj);
    return O && O->InheritsFrom(C);
  }

  /// Class, then its registered descendants, the simplest first: the nearest, then those whose
  /// constructor takes fewest arguments (a string list before a combo box's items).
  std::vector<TClass> Candidates(TClass Class) const {
    std::vector<TClass> List;
    for (TClass C : FClasses)
      if (C != Class && C->InheritsFrom(Class)) List.push_back(C);
    auto Rank = [Class](TClass C) {
      int Depth = 0;
      for (TClass P = C; P && P != Class; P = P->ClassParent()) ++Depth;
      const TMethodInfo* Ctor = FindClassMethod(C, "Create");
      return std::pair(Depth, Ctor ? Ctor->ParamCount : 99);
    };
    std::stable_sort(List.begin(), List.end(), [&](TClass A, TClass B) { return Rank(A) < Rank(B); });
    List.insert(List.begin(), Class);
    return List;
  }

  /// Class's object made by its registered Create: nil for a generic owner (a component's or a
  /// persistent's), a fresh object for any other object parameter (two levels deep), plain values
  /// for the rest.
  Variant Construct(TClass Class, int Depth) {
    const TMethodInfo* Ctor = FindClassMethod(Class, "Create");
    if (!Ctor || Ctor->Kind != mkiConstructor || !Ctor->TypeData) return Null();
    TCallArgs Args(Ctor->Params.size());
    for (size_t I = 0; I < Ctor->Params.size(); ++I) {
      const TParamInfo& P = Ctor->TypeData->Params[I];
      TArg A = PlainArg(P, Ctor->Params[I]);
      if (A.Kind == TArgKind::Object && (Depth >= 2 || IsGenericOwner(P, A.Class))) A = {TArgKind::Nil};
      Args[I] = Value(A, Depth + 1);
    }
    Variant Result;
    try {
      const ComPtr<IDispatch> Disp = GetClassDispatch(Class);
      if (FAILED(WrapperOf(Disp.Get())->CallMember(Ctor->DispID, DISPATCH_METHOD, Args.Span(), Result))) return Null();
    } catch (const Exception&) {
      return Null();
    }
    FMade.push_back(Result);
    return Result;
  }

  Variant Value(const TArg& A, int Depth) {
    switch (A.Kind) {
      case TArgKind::Nil: return Variant(Integer(0));  // as a script writes nil
      case TArgKind::MinusOne: return Variant(Integer(-1));
      case TArgKind::MaxInt: return Variant(Integer(0x7FFFFFFF));
      case TArgKind::Zero: return Variant(Integer(0));
      case TArgKind::Text: return Variant(AnsiString());
      case TArgKind::False: return Variant(false);
      case TArgKind::Real: return Variant(0.0);
      case TArgKind::Unassigned: return Variant();
      case TArgKind::Object: return Fresh(A.Class, Depth);
      case TArgKind::ClassRef: return Variant(GetClassDispatch(A.Class).Get());
    }
    return Variant();
  }

  std::vector<TClass> FClasses;
  std::map<std::pair<TClass, int>, TClass> FMakes;  // the class made for each class and depth (nil: none)
  std::vector<Variant> FMade;       // the objects made for the call in progress
};

// --- The tests -----------------------------------------------------------------------------------

/// The registered classes no object of which the sweep can make (nor of a registered descendant),
/// and why. A call on one of them, or that needs one as an argument, answers that it has no object;
/// every other call must reach its member.
struct TNotMade {
  const char* Class;
  const char* Why;
};
// Why the sweep cannot make an object of a class.
constexpr const char* cAbstract = "abstract, with no descendant the sweep makes";
constexpr const char* cActionLink = "its constructor is the basic action link's, which makes a TBasicActionLink";
constexpr const char* cCollection = "its constructor is TCollection's, which makes a TCollection";
constexpr const char* cOwnedCollection = "its constructor is TOwnedCollection's, which makes a TOwnedCollection";
constexpr const char* cResource = "loads a resource by a name the sweep does not give";
constexpr const char* cThread = "scripts cannot start threads";

constexpr TNotMade cNotMade[] = {
    {"TAbstractDeviceIOStandard", cAbstract},
    {"TAbstractDevicePin", cAbstract},
    {"TActionLink", cActionLink},
    {"TAggregatedObject", cAbstract},
    {"TBitBtnActionLink", cActionLink},
    {"TButtonActionLink", cActionLink},
    {"TComboBoxExActionLink", cActionLink},
    {"TComboExItems", cCollection},
    {"TContainedObject", cAbstract},
    {"TControlActionLink", cActionLink},
    {"TControlScrollBar", cAbstract},
    {"TCustomDataBlockInterpreter", cAbstract},
    {"TDBGridColumns", cCollection},
    {"TDataBlockInterpreter", "sends through a connection (ISendDataBlock), which the sweep does not make"},
    {"TDataDispatch", "needs an interpreter, which needs a connection"},
    {"TExprParser", cAbstract},
    {"TFavoriteLinkItems", cOwnedCollection},
    {"TFavoriteLinkItemsEnumerator", "walks a TFavoriteLinkItems"},
    {"TFileStream", "opens the file it names, and the sweep's empty name names none"},
    {"TFileTypeItems", cOwnedCollection},
    {"TFilterExpr", cAbstract},
    {"TGaugeNeedle", "needs a gauge as its owner, which its heading does not name"},
    {"TGeneratedPage", "needs a page renderer, which is abstract"},
    {"THandleStream", cAbstract},
    {"TLibraryReportInfo", "needs the host's client, which the run program does not start"},
    {"TListViewActionLink", cActionLink},
    {"TMenuActionLink", cActionLink},
    {"TPageRenderer", cAbstract},
    {"TParameters", cCollection},
    {"TRecall", "needs a storage and a reference that assign to each other (a font and its copy)"},
    {"TResourceStream", cResource},
    {"TSpeedButtonActionLink", cActionLink},
    {"TSupplierThread", cThread},
    {"TTaskDialogButtons", cOwnedCollection},
    {"TTaskDialogButtonsEnumerator", "walks a TTaskDialogButtons"},
    {"TThread", cThread},
    {"TToolButtonActionLink", cActionLink},
    {"TTransportThread", cThread},
    {"TWinControlActionLink", cActionLink},
    {"TWorkAreas", cOwnedCollection},
    {"TXPCheckBoxItems", cOwnedCollection},
    {"TXPSpeedButtonActionLink", cActionLink},
    {"TXPTransButton", cResource},
    {"TXStatusPanels", "its constructor is TStatusPanels', which makes a TStatusPanels"},
};

/// The classes whose constructor, in the second pass, refuses the fresh objects it is given, or
/// keeps the one given for its object parameter so that the script cannot free it, and why.
constexpr TNotMade cNotMadeAround[] = {
    {"EUpdateError", "takes the exception it is given as its own, which the script cannot free then"},
    {"TFiler", "abstract: a reader or a writer is made instead"},
    {"TFlatList", "made only as a dataset's field list or field definition list"},
    {"TParser", "borrows its stream, which the script cannot free while it is lent"},
    {"TStreamAdapter", "borrows its stream, which the script cannot free while it is lent"},
};

TEST(ForkedCalls, NamesEachCallThatEndedItsChildAndGoesOnAfterIt) {
  test::TTempFolder Scratch;
  test::TForkedCalls Calls(Scratch.Path(), 1);
  Calls.Run(
      6,
      [](size_t I) {
        if (I == 1) std::abort();
        if (I == 3) pause();  // no answer
        return I == 4 ? 'E' : 'R';
      },
      2, 3);
  ASSERT_EQ(Calls.Deaths().size(), 2u);
  std::map<size_t, std::string> Deaths;
  for (const auto& D : Calls.Deaths()) Deaths[D.Call] = D.How;
  EXPECT_EQ(Deaths, (std::map<size_t, std::string>{{1, "Aborted"}, {3, "no answer within 1 s"}}));
  EXPECT_EQ(Calls.Outcomes(), (std::map<char, size_t>{{'E', 1}, {'R', 3}}));
  EXPECT_EQ(std::string(Calls.Letters().begin(), Calls.Letters().end()), std::string("R\0R\0ER", 6));
}

// A call that leaves behind what faults as its child ends is named as it is made again alone; its
// answer counts once.
TEST(ForkedCalls, NamesTheCallWhoseLeftoversFaultAsItsChildEnds) {
  test::TTempFolder Scratch;
  test::TForkedCalls Calls(Scratch.Path(), 5);
  static bool Left = false;  // in the child
  Calls.AtChildEnd([] {
    if (Left) std::abort();
  });
  Calls.Run(
      6,
      [](size_t I) {
        Left = Left || I == 4;
        return 'R';
      },
      2, 3);
  ASSERT_EQ(Calls.Deaths().size(), 1u);
  EXPECT_EQ(Calls.Deaths()[0].Call, 4u);
  EXPECT_EQ(Calls.Deaths()[0].How, "Aborted as its child ended");
  EXPECT_TRUE(Calls.Deaths()[0].AtEnd);
  EXPECT_EQ(Calls.Outcomes(), (std::map<char, size_t>{{'R', 6}}));
}

// --- The children and the test process -----------------------------------------------------------

/// What a child holds once it has started the units as the run program does: the calls of every
/// pass, planned there (the registries, and so the calls, come out the same in every child), and
/// the caller. The test process starts no units: a window its thread made would be another
/// thread's to a child, which could not end the run as the run program does.
struct TChild {
  std::vector<TClass> Classes;  // the classes made one each in the first pass
  std::vector<TSweepCall> Calls, Around;
  size_t Pairs = 0;
  std::optional<TCaller> Caller;
};
TChild* Child = nullptr;  // in a child only
std::array<size_t, 3> PlannedSizes{};

void StartChild() {
  QuillworkStartUnits();
  Child = new TChild;  // the child ends with _exit: it lives as long
  for (const TRegisteredClassInfo* E : GetRegisteredClasses())
    if (E->RegClass) Child->Classes.push_back(E->RegClass);
  Child->Calls = PlanCalls();
  Child->Around = PlanAroundCalls(Child->Pairs);
  Child->Caller.emplace();
  // Planned otherwise than the test process was told: the calls' numbers would name other calls.
  if (PlannedSizes[0] && PlannedSizes != std::array{Child->Classes.size(), Child->Calls.size(), Child->Around.size()})
    _exit(4);
}

/// The classes whose objects C needs: its own (not in the second pass, where its constructor makes
/// it), its object arguments' and, in the second pass, its constructor's.
std::vector<std::string> NeedsOf(const TSweepCall& C) {
  std::vector<std::string> Needs;
  if (C.Target == TTarget::Instance) Needs.push_back(C.Class->ClassName());
  for (const TArg& A : C.Args)
    if (A.Kind == TArgKind::Object) Needs.push_back(A.Class->ClassName());
  if (C.Around)
    for (size_t I = 0; I < C.Around->Params.size(); ++I) {
      const TParamInfo& P = C.Around->TypeData->Params[I];
      const TArg A = PlainArg(P, C.Around->Params[I]);
      if (A.Kind == TArgKind::Object && (I == C.Freed || !IsGenericOwner(P, A.Class)))
        Needs.push_back(A.Class->ClassName());
    }
  return Needs;
}

/// A call as the test process knows it: its name, its class and the classes whose objects it needs.
struct TCallInfo {
  std::string Name, Class;
  std::vector<std::string> Needs;
};

/// Writes the calls of the three passes to File, a line each: the pass, the name, the class and
/// the classes needed, parted by tabs; the second pass's count of constructor parameters last.
void WritePlans(const std::string& File) {
  std::ofstream Out(File);
  for (TClass C : Child->Classes) Out << "0\tMaking " << C->ClassName() << "\t" << C->ClassName() << "\t\n";
  for (const auto& [Pass, Plan] : {std::pair{1, &Child->Calls}, std::pair{2, &Child->Around}})
    for (const TSweepCall& C : *Plan) {
      Out << Pass << "\t" << C.Name << "\t" << (C.Class ? C.Class->ClassName() : "") << "\t";
      for (const std::string& N : NeedsOf(C)) Out << N << ",";
      Out << "\n";
    }
  Out << "P\t" << Child->Pairs << "\n";
}

/// The module as `quillwork run` starts it in each child: headless, in a scratch folder that is
/// its home and its working folder.
class RegistrySweep : public ::testing::Test {
protected:
  struct TModule {
    test::TTempFolder Scratch;
    std::string Home = Scratch.Path("home");
    std::vector<std::unique_ptr<test::TEnvScope>> Environment;
    std::array<std::vector<TCallInfo>, 3> Plans;
    size_t Pairs = 0;
    TModule() {
      EXPECT_EQ(mkdir(Home.c_str(), 0700), 0);
      for (const char* Name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QUILLWORK_HOME", "TMPDIR"})
        Environment.push_back(std::make_unique<test::TEnvScope>(Name, Home.c_str()));
      Environment.push_back(std::make_unique<test::TEnvScope>("QUILLWORK_HEADLESS", "1"));
      Environment.push_back(std::make_unique<test::TEnvScope>("DISPLAY", nullptr));
      EXPECT_EQ(chdir(Home.c_str()), 0);
    }
  };
  static void SetUpTestSuite() {
    Module = new TModule;
    // A child plans the calls; the others plan them again, and each makes those of its numbers.
    const std::string File = Module->Scratch.Path("plans.txt");
    Sweep(
        1,
        [&](size_t) {
          WritePlans(File);
          return 'R';
        },
        [](size_t) { return std::string("Planning the calls"); });
    std::ifstream In(File);
    for (std::string Line; std::getline(In, Line);) {
      std::vector<std::string> Fields;
      for (size_t From = 0;;) {
        const size_t Tab = Line.find('\t', From);
        Fields.push_back(Line.substr(From, Tab - From));
        if (Tab == std::string::npos) break;
        From = Tab + 1;
      }
      if (Fields[0] == "P") {
        Module->Pairs = std::stoul(Fields[1]);
        continue;
      }
      TCallInfo Info{Fields[1], Fields[2], {}};
      for (size_t From = 0; From < Fields[3].size();) {
        const size_t Comma = Fields[3].find(',', From);
        Info.Needs.push_back(Fields[3].substr(From, Comma - From));
        From = Comma + 1;
      }
      Module->Plans[size_t(std::stoul(Fields[0]))].push_back(std::move(Info));
    }
    for (size_t Pass = 0; Pass < 3; ++Pass) PlannedSizes[Pass] = Module->Plans[Pass].size();
  }
  static void TearDownTestSuite() {
    delete Module;
    Module = nullptr;
  }

  /// Makes calls 0 to Count - 1 in children, each of which starts and ends as a run does (the
  /// units start and stop), and fails by its name each call that ended its child, or whose
  /// leftovers did as it ended.
  static test::TForkedCalls Sweep(size_t Count, const test::TForkedCalls::TCall& Call,
                                  const std::function<std::string(size_t)>& Name) {
    test::TForkedCalls Calls(Module->Scratch.Path(), 20);
    Calls.AtChildStart(&StartChild);
    Calls.AtChildEnd([] { QuillworkUnload(); });
    Calls.Run(Count, Call, 2, 100);
    for (const test::TForkedCalls::TDeath& D : Calls.Deaths())
      ADD_FAILURE() << Name(D.Call) << (D.Last != D.Call ? " to " + Name(D.Last) : std::string()) << ": " << D.How
                    << "\n"
                    << D.Report;
    EXPECT_EQ(Calls.Outcomes().count(oForeign), 0u) << "a call raised something that is no exception of the library";
    return Calls;
  }
  /// The registered classes among Asked no object of which can be made (each class made once a
  /// process, in a child as the calls make their objects).
  static std::set<std::string> Unmade(const std::set<std::string>& Asked) {
    static std::map<std::string, bool> Known;
    std::vector<size_t> Which;
    const std::vector<TCallInfo>& Classes = Module->Plans[0];
    for (size_t I = 0; I < Classes.size(); ++I)
      if (Asked.contains(Classes[I].Class) && !Known.contains(Classes[I].Class)) Which.push_back(I);
    if (!Which.empty()) {
      const test::TForkedCalls Calls = Sweep(
          Which.size(), [Which](size_t I) { return char(Child->Caller->Make(Child->Classes[Which[I]])); },
          [Which, &Classes](size_t I) { return Classes[Which[I]].Name; });
      for (size_t I = 0; I < Which.size(); ++I) Known[Classes[Which[I]].Class] = Calls.Letters()[I] == oNoObject;
    }
    std::set<std::string> Found;
    for (const auto& [Name, IsUnmade] : Known)
      if (IsUnmade && Asked.contains(Name)) Found.insert(Name);
    return Found;
  }

  static TModule* Module;
};

RegistrySweep::TModule* RegistrySweep::Module = nullptr;

TEST_F(RegistrySweep, EveryClassItCannotMakeIsListedWithWhy) {
  std::set<std::string> Listed, All;
  for (const TNotMade& N : cNotMade) Listed.insert(N.Class);
  for (const TCallInfo& C : Module->Plans[0]) All.insert(C.Class);
  const std::set<std::string> Unmade = RegistrySweep::Unmade(All);
  for (const std::string& Name : Unmade)
    EXPECT_TRUE(Listed.contains(Name)) << "no object of " << Name << " can be made: list it with why";
  for (const std::string& Name : Listed)
    EXPECT_TRUE(Unmade.contains(Name)) << "an object of " << Name << " is made now: take it from the list";
  std::printf("The sweep makes an object of %zu of the %zu registered classes; the other %zu are listed with why.\n",
              All.size() - Unmade.size(), All.size(), Unmade.size());
}

/// The calls of a pass parted in shards, each its own test (so each keeps within CTest's time
/// limit under the sanitizers): a shard makes the calls whose number leaves Shard when divided
/// by cShards.
constexpr size_t cShards = 4;

class RegistrySweepShard : public RegistrySweep, public ::testing::WithParamInterface<int> {
protected:
  /// The numbers of the calls of Pass in this shard.
  static std::vector<size_t> InShard(size_t Pass) {
    std::vector<size_t> Numbers;
    for (size_t I = size_t(GetParam()); I < Module->Plans[Pass].size(); I += cShards) Numbers.push_back(I);
    return Numbers;
  }

  /// Makes the calls of Pass in this shard (Call takes a call's number in the plan), prints what
  /// they answered, and fails each that did not reach its member although it needs no object the
  /// sweep cannot make and its class is not Listed (as one whose constructor refuses or keeps its
  /// argument); each class Listed whose calls are in the shard must be one of those.
  static void SweepShard(size_t Pass, const char* Title, char (*Call)(size_t I),
                         const std::set<std::string>& Listed = {}) {
    const std::vector<TCallInfo>& Plan = Module->Plans[Pass];
    const std::vector<size_t> Numbers = InShard(Pass);
    const test::TForkedCalls Calls = Sweep(
        Numbers.size(), [Numbers, Call](size_t I) { return Call(Numbers[I]); },
        [Numbers, &Plan](size_t I) { return Plan[Numbers[I]].Name; });

    // Only what did not reach its member asks whether an object can be made.
    std::set<std::string> Asked, Classes;
    for (size_t I = 0; I < Numbers.size(); ++I) {
      const TCallInfo& C = Plan[Numbers[I]];
      Classes.insert(C.Class);
      if (const char L = Calls.Letters()[I]; L == oNoObject || L == oNotMade || L == oKept) {
        Asked.insert(C.Class);
        Asked.insert(C.Needs.begin(), C.Needs.end());
      }
    }
    const std::set<std::string> Unmade = RegistrySweep::Unmade(Asked);

    size_t Reached = 0, Needing = 0;
    std::set<std::string> Kept;
    for (size_t I = 0; I < Numbers.size(); ++I) {
      const char Letter = Calls.Letters()[I];
      const TCallInfo& C = Plan[Numbers[I]];
      const bool Needs =
          std::any_of(C.Needs.begin(), C.Needs.end(), [&](const std::string& N) { return Unmade.contains(N); });
      Needing += Needs;
      // A constructor of a class the sweep cannot make refuses what it is given in the second pass too.
      const bool Explained = Listed.contains(C.Class) || (Letter == oNotMade && Unmade.contains(C.Class));
      if ((Letter == oNotMade || Letter == oKept) && !Unmade.contains(C.Class)) Kept.insert(C.Class);
      if (Letter == oReturned || Letter == oRefused) ++Reached;
      else if (Letter != '\0' && Letter != oGone && !(Letter == oNoObject && Needs) &&
               !((Letter == oNotMade || Letter == oKept) && Explained))
        ADD_FAILURE() << C.Name << " did not reach its member (" << Letter << ")";
    }
    for (const std::string& Name : Listed) {
      if (Classes.contains(Name))
        EXPECT_TRUE(Kept.contains(Name)) << Name << " is made and let go now: take it from the list";
    }
    std::printf("%s, shard %d of %zu, made %zu of its %zu calls:", Title, GetParam() + 1, cShards, Numbers.size(),
                Plan.size());
    for (const auto& [Outcome, Count] : Calls.Outcomes()) std::printf(" %c %zu", Outcome, Count);
    std::printf(" (R returned, E raised a script error, O no object could be made, C the constructor refused, K the "
                "argument could not be freed, G the object went with it, D not reached); %zu ended the process, %zu "
                "reached their member, %zu needed an object the sweep cannot make\n",
                Calls.Deaths().size(), Reached, Needing);
  }
};

TEST_P(RegistrySweepShard, NoRegisteredCallEndsTheProcess) {
  SweepShard(1, "The sweep", [](size_t I) { return char(Child->Caller->Call(Child->Calls[I])); });
}

// The second pass: each object a constructor made around an object argument, which is then freed,
// used and freed itself.
TEST_P(RegistrySweepShard, NoObjectThatOutlivesWhatItWasMadeAroundEndsTheProcess) {
  if (GetParam() == 0)
    std::printf("The second pass frees the argument of %zu object parameters of constructors.\n", Module->Pairs);
  std::set<std::string> Listed;
  for (const TNotMade& N : cNotMadeAround) Listed.insert(N.Class);
  SweepShard(2, "The second pass",
             [](size_t I) { return char(Child->Caller->Call(Child->Around[I])); }, Listed);
}

INSTANTIATE_TEST_SUITE_P(Shards, RegistrySweepShard, ::testing::Range(0, int(cShards)));

}  // namespace
}  // namespace qw
