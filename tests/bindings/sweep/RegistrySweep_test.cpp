// The registry sweep: every routine, method, constructor and property setter the script engine's
// registries hold, called with nil in each object parameter and with -1 and 2^31-1 in each index
// or count parameter, in the module as `quillwork run` starts it, headless, in a scratch folder.
// The calls run in forked children (ForkedCalls.h): a call that ends its child with a signal, a
// sanitizer's report or a hang fails the test by its name. A script error is a sound answer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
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
enum class TArgKind : Byte { Nil, MinusOne, MaxInt, Zero, Text, False, Real, Unassigned, Object };

struct TArg {
  TArgKind Kind = TArgKind::Unassigned;
  TClass Class = nullptr;  // Object: a fresh object of this class (or of a registered descendant)
};

/// How a call reaches its member.
enum class TTarget : Byte {
  Routine,      // a global routine, through the global namespace
  RunnerProc,   // a built-in of a language, through a wrapper bound to its runner class
  Instance,     // a member of a fresh object of Class
  ClassMember,  // a constructor or class method, through the class Class
};

struct TSweepCall {
  TTarget Target = TTarget::Routine;
  TClass Class = nullptr;
  DISPID Member = DISPID_UNKNOWN;
  Word Flags = DISPATCH_METHOD;
  std::vector<TArg> Args;
  std::string Name;                      // as a failure names it: "TStrings.AddStrings(Strings: nil)"
  const TPropInfo* Published = nullptr;  // a published property, found by its name on the object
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

/// The class a parameter's type names: its descriptor's, else a registered class of its name.
TClass ParamClass(const TParamInfo& P, const TTypeInfo* Info) {
  if (Info && Info->Kind == tkClass) return static_cast<TClass>(Info);
  if (TRegisteredClassInfo* E = FindRegisteredClass(P.TypeName); E && E->RegClass) return E->RegClass;
  return nullptr;
}

/// What a parameter gets while the call probes another one: a fresh object of its class, a
/// neutral value ('', 0, False, Unassigned) for the rest; nil for an interface, which no object
/// of the sweep's making stands for.
TArg PlainArg(const TParamInfo& P, const TParamDescriptor& D) {
  if (P.Flags & ParamFlag(pfArray)) return {TArgKind::Unassigned};
  const auto* Info = static_cast<const TTypeInfo*>(D.TypeRef);
  if (TClass C = ParamClass(P, Info)) return {TArgKind::Object, C};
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

// --- Making objects and calling (in the children) ------------------------------------------------

/// How a call ended: it returned, it raised a script error, no object of its class could be made,
/// the dispatch refused it (no such member, a wrong count), or it raised something else.
enum TOutcome : char { oReturned = 'R', oRefused = 'E', oNoObject = 'O', oNotReached = 'D', oForeign = 'F' };

class TCaller {
public:
  TCaller() {
    for (const TRegisteredClassInfo* E : GetRegisteredClasses())
      if (E->RegClass) FClasses.push_back(E->RegClass);
    std::sort(FClasses.begin(), FClasses.end(),
              [](TClass A, TClass B) { return CompareText(A->ClassName(), B->ClassName()) < 0; });
  }

  /// Makes the call. The objects made for it live until it has returned, the last made first
  /// freed: an object may keep those it was made with.
  TOutcome Call(const TSweepCall& C) {
    struct TRelease {
      std::vector<Variant>& Made;
      ~TRelease() {
        while (!Made.empty()) Made.pop_back();
      }
    } Release{FMade};
    try {
      Variant Target;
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
      }
      TCallArgs Args(C.Args.size());
      for (size_t I = 0; I < C.Args.size(); ++I) Args[I] = Value(C.Args[I], 1);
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

private:
  /// A fresh object of Class, or of the simplest registered descendant its constructor makes;
  /// Null when none can be made.
  Variant Fresh(TClass Class, int Depth) {
    if (auto Known = FMakes.find(Class); Known != FMakes.end())
      return Known->second ? Construct(Known->second, Depth) : Null();
    for (TClass C : Candidates(Class))
      if (Variant Obj = Construct(C, Depth); ScriptVariantToObject(Obj)) {
        FMakes[Class] = C;
        return Obj;
      }
    FMakes[Class] = nullptr;
    return Null();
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
      TArg A = PlainArg(Ctor->TypeData->Params[I], Ctor->Params[I]);
      if (A.Kind == TArgKind::Object &&
          (Depth >= 2 || A.Class == TComponent::StaticClass() || A.Class == TPersistent::StaticClass()))
        A = {TArgKind::Nil};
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
    }
    return Variant();
  }

  std::vector<TClass> FClasses;
  std::map<TClass, TClass> FMakes;  // the class made for each class asked for (nil: none)
  std::vector<Variant> FMade;       // the objects made for the call in progress
};

// --- The tests -----------------------------------------------------------------------------------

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
}

TEST(RegistrySweep, NoRegisteredCallEndsTheProcess) {
  test::TTempFolder Scratch;
  const std::string Home = Scratch.Path("home");
  ASSERT_EQ(mkdir(Home.c_str(), 0700), 0);
  test::TEnvScope Environment[] = {{"HOME", Home.c_str()},           {"XDG_CONFIG_HOME", Home.c_str()},
                                   {"XDG_DATA_HOME", Home.c_str()},  {"XDG_CACHE_HOME", Home.c_str()},
                                   {"QUILLWORK_HOME", Home.c_str()}, {"TMPDIR", Home.c_str()},
                                   {"QUILLWORK_HEADLESS", "1"},      {"DISPLAY", nullptr}};
  ASSERT_EQ(chdir(Home.c_str()), 0);
  // The units stop as the run program stops them, before the process ends whatever happens here.
  struct TUnits {
    TUnits() { QuillworkStartUnits(); }
    ~TUnits() { QuillworkUnload(); }
  } Units;
  const std::vector<TSweepCall> Plan = PlanCalls();
  test::TForkedCalls Calls(Scratch.Path(), 20);
  TCaller Caller;
  Calls.Run(
      Plan.size(), [&](size_t I) { return char(Caller.Call(Plan[I])); }, 3, 100);

  std::printf("The sweep made %zu calls:", Plan.size());
  for (const auto& [Outcome, Count] : Calls.Outcomes()) std::printf(" %c %zu", Outcome, Count);
  std::printf(" (R returned, E a script error, O no object could be made, D not reached)\n");
  for (const test::TForkedCalls::TDeath& D : Calls.Deaths())
    ADD_FAILURE() << Plan[D.Call].Name << ": " << D.How << "\n" << D.Report;
  EXPECT_EQ(Calls.Outcomes().count(oForeign), 0u) << "a call raised something that is no exception of the library";
}

}  // namespace
}  // namespace qw
