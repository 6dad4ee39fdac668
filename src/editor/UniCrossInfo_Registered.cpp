// Symbols of the names registered with the script engine: routines with their parameters and
// declaration texts, classes and interfaces with their members, the kind of a registered name
// and the cached list of every registered global name. Built on demand; main thread (the
// kind lookup also on the parse thread: the registries are only read once filled).
#include <algorithm>
#include <functional>

#include "base/InterfaceList.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "base/Variant.h"
#include "editor/UniCrossInfo.h"
#include "script-engine/bridge/Bridge.h"

namespace qw::crossinfo {

QW_CLASS_IMPL(TScriptCrossRefInfo, "ScriptCrossInfo")
QW_CLASS_IMPL(TScriptModuleInfo, "ScriptCrossInfo")

namespace {

// The entries of a name map in name order, so that members come out the same every time.
template <class V>
std::vector<V> ByName(const TNameMap<V>& Map) {
  // Each pair holds its key as a view into the map, so the map must not change until the sorted
  // copy of its values is made.
  std::vector<std::pair<std::string_view, V>> Items(Map.begin(), Map.end());
  std::sort(Items.begin(), Items.end(),
            [](const auto& A, const auto& B) { return CompareNames(A.first, B.first) < 0; });
  std::vector<V> Out;
  Out.reserve(Items.size());
  for (auto& I : Items) Out.push_back(I.second);
  return Out;
}

// The registry entry of a class, without adding one.
const TRegisteredClassInfo* RegisteredEntryOf(TClass Class) {
  // A null class has no entry. BuildClassSymbol relies on this: a root class has no parent, and
  // the null passed here ends its walk up the ancestors.
  if (!Class) return nullptr;
  std::span<TRegisteredClassInfo* const> All = GetRegisteredClasses();
  // The binary search needs GetRegisteredClasses to be ordered by the address of RegClass. It
  // compares with std::less because that gives a total order even for unrelated pointers, which a
  // bare < does not promise.
  auto It = std::lower_bound(All.begin(), All.end(), Class, [](const TRegisteredClassInfo* E, TClass C) {
    return std::less<const void*>()(E->RegClass, C);
  });
  // lower_bound stops at the first entry not below Class, which may belong to another class or be
  // the end, so the address is compared again.
  return It != All.end() && (*It)->RegClass == Class ? *It : nullptr;
}

ComPtr<ISymbolInfo> AsSymbol(TSymbolInfo* S) { return ComPtr<ISymbolInfo>(Intf(S)); }

}  // namespace

// The name in the type info wins; without it, a few type codes stand for fixed names. Codes 2 and
// 7 both give PWideChar, and a code outside the list gives an empty name.
AnsiString TUniCrossRefInfo::ResultTypeName(const TMethodInfo* Entry) {
  const TTypeEntry& R = Entry->ResultType;
  if (R.Info) return R.Info->Name;
  switch (R.Code) {
    case 1: return "PChar";
    case 2:
    case 7: return "PWideChar";
    case 3: return "Real";
    case 6: return "Pointer";
    default: return {};
  }
}

// A getter with the parameters Index of type Integer and Key of type String gives "[Index:
// Integer, Key: String]". A null getter, one without type data and one without parameters all give
// the empty text, so a plain property shows no brackets.
AnsiString TUniCrossRefInfo::FormatIndexParams(const TMethodInfo* Getter) {
  if (!Getter || !Getter->TypeData || Getter->TypeData->Params.empty()) return {};
  AnsiString Text = "[";
  bool First = true;
  for (const TParamInfo& P : Getter->TypeData->Params) {
    if (!First) Text += ", ";
    First = false;
    Text += P.Name + ": " + P.TypeName;
  }
  return Text + "]";
}

// The routine must have its name already, because the heading made at the end reads it back from
// Routine. Parameters are attached only to a TSetRoutineInfo; for another class the heading still
// shows them, since it is made from Entry and not from the symbol.
void TUniCrossRefInfo::FillRoutine(const TMethodInfo* Entry, TRoutineInfo* Routine) {
  Routine->SetTypeName(ResultTypeName(Entry));
  auto* Setter = dynamic_cast<TSetRoutineInfo*>(Routine);
  if (Entry->TypeData && Setter)
    for (const TParamInfo& P : Entry->TypeData->Params) {
      // The parameter object comes from NewParameterInfo, so a language can put its own class
      // here. Param holds the object while its fields are set through Obj.
      ComPtr<ISymbolInfo> Param(Intf(NewParameterInfo()));
      auto* Obj = dynamic_cast<TParameterInfo*>(Param.Get());
      Obj->SetFlags(P.Flags);
      Obj->SetName(AnsiString(P.Name));
      // Languages whose parameter class adds nothing still list the name.
      Obj->SetDescription(AnsiString(P.Name));
      Obj->SetTypeName(AnsiString(P.TypeName));
      Setter->AddParam(Param.Get());
    }
  Routine->SetDescription(FormatRoutineHeader(Routine->Name(), Entry));
}

void TUniCrossRefInfo::AppendParameterText(const TParamInfo& Param, AnsiString& Out) { Out += Param.Name; }

// With the VBScript words, a routine Max that has a result and the parameters A and B becomes
// "function Max(A, B)". A constructor Create with the parameter AOwner becomes "Create(AOwner)",
// since that language has no word for a constructor.
AnsiString TUniCrossRefInfo::FormatRoutineHeader(std::string_view Name, const TMethodInfo* Entry) {
  // Having no result type is what makes a routine a procedure; the registered kind may change the
  // word below.
  AnsiString Text = GetKeyword(Entry->ResultType == teNone ? kiProcedure : kiFunction);
  switch (Entry->Kind) {
    case mkiClassMethod:
      // A language with an empty word for a class keeps the plain function or procedure word,
      // without a stray blank before it.
      if (!GetKeyword(kiClass).empty()) Text = GetKeyword(kiClass) + " " + Text;
      break;
    // The word replaces function or procedure instead of preceding it, and may be empty.
    case mkiConstructor: Text = GetKeyword(kiConstructor); break;
    case mkiDestructor: Text = GetKeyword(kiDestructor); break;
    default: break;
  }
  // Made whole in one block: thousands of headings are made at once.
  Text.reserve(Text.size() + Name.size() + 40 + (Entry->TypeData ? 32 * Entry->TypeData->Params.size() : 0));
  // After an empty keyword the heading starts with the name itself and not with a blank.
  if (!Text.empty()) Text += ' ';
  Text += Name;
  if (Entry->TypeData && !Entry->TypeData->Params.empty()) {
    Text += '(';
    bool First = true;
    for (const TParamInfo& P : Entry->TypeData->Params) {
      if (!First) Text += ", ";
      First = false;
      AppendParameterText(P, Text);
    }
    Text += ')';
  }
  return Text;
}

// Name is shown in the spelling the caller passes, not the registered one. It has to be set before
// FillRoutine, which builds the heading from it.
ComPtr<IRoutineInfo> TUniCrossRefInfo::BuildRoutineSymbol(std::string_view Name, const TMethodInfo* Entry) {
  ComPtr<IRoutineInfo> R;
  TSetRoutineInfo* Obj = NewRoutineInfo();
  // From here R holds the object, and Obj is just a second way to reach its setters.
  Supports(static_cast<IInterface*>(Intf(Obj)), R);
  Obj->SetName(AnsiString(Name));
  FillRoutine(Entry, Obj);
  return R;
}

ComPtr<ISymbolRefInfo> TUniCrossRefInfo::BuildRoutineRef(std::string_view Name, const TMethodInfo* Entry) {
  ComPtr<TSymbolRefInfo> Ref(new TSymbolRefInfo);
  ComPtr<IRoutineInfo> R = BuildRoutineSymbol(Name, Entry);
  Ref->SetSymbol(static_cast<ISymbolInfo*>(R.Get()));
  return ComPtr<ISymbolRefInfo>(static_cast<ISymbolRefInfo*>(Ref.Get()));
}

// The registry is asked first, with a null class standing for global routines, so a registered
// routine hides a built-in one of the same name. A language whose RunnerClass is nil has the
// registry alone.
const TMethodInfo* TUniCrossRefInfo::FindGlobalRoutine(std::string_view Name) {
  if (const TMethodInfo* M = FindClassMethod(nullptr, Name)) return M;
  TClass Runner = RunnerClass();
  return Runner ? FindRunnerMethod(Runner, Name) : nullptr;
}

void TUniCrossRefInfo::FindRegisteredRoutine(std::string_view Name, IInterfaceList* List) {
  if (const TMethodInfo* M = FindGlobalRoutine(Name)) {
    ComPtr<ISymbolRefInfo> Ref = BuildRoutineRef(Name, M);
    List->Add(Ref.Get());
  }
}

// BuildClassSymbol calls this once, for the asked class, and not again for each ancestor as it
// does for the registered members.
void TUniCrossRefInfo::AddPublishedProperties(TClass Class, TStructInfo* Target) {
  for (const TPropInfo* P : Class->Table().SortedProps()) {
    ComPtr<ISymbolInfo> V(Intf(NewVariableInfo()));
    auto* Obj = dynamic_cast<TSymbolInfo*>(V.Get());
    Obj->SetName(AnsiString(P->Name));
    Obj->SetDescription(AnsiString(P->Name));
    // A property without type info gets an empty type name.
    Obj->SetTypeName(AnsiString(P->PropType ? P->PropType->Name : ""));
    Target->AddMember(V.Get());
  }
}

void TUniCrossRefInfo::AddRegisteredMethods(const TRegisteredClassInfo* Entry, TStructInfo* Target, bool StaticOnly) {
  for (TMethodInfo* M : ByName(Entry->Methods)) {
    // With StaticOnly, a constructor such as Create stays while an ordinary instance method is
    // dropped.
    if (StaticOnly && M->Kind != mkiClassMethod && M->Kind != mkiConstructor && M->Kind != mkiDestructor) continue;
    ComPtr<IRoutineInfo> R = BuildRoutineSymbol(M->Name, M);
    Target->AddMember(static_cast<ISymbolInfo*>(R.Get()));
  }
}

void TUniCrossRefInfo::AddRegisteredProperties(const TRegisteredClassInfo* Entry, TStructInfo* Target) {
  for (TPropertyInfo* P : ByName(Entry->Properties)) {
    ComPtr<ISymbolInfo> V(Intf(NewVariableInfo()));
    auto* Obj = dynamic_cast<TSymbolInfo*>(V.Get());
    Obj->SetName(P->Name);
    Obj->SetDescription(P->Name);
    Obj->SetTypeName(P->TypeName);
    Target->AddMember(V.Get());
  }
}

void TUniCrossRefInfo::AddInterfaceMembers(const TRegisteredIntfInfo* Entry, TStructInfo* Target) {
  for (TIntfMethodInfo* M : ByName(Entry->Methods)) {
    if (M->UsedByProperty) continue;  // a property's accessor shows as the property
    ComPtr<IRoutineInfo> R = BuildRoutineSymbol(M->Name, M);
    Target->AddMember(static_cast<ISymbolInfo*>(R.Get()));
  }
  for (TIntfPropInfo* P : ByName(Entry->Properties)) {
    ComPtr<ISymbolInfo> V(Intf(NewVariableInfo()));
    auto* Obj = dynamic_cast<TSymbolInfo*>(V.Get());
    Obj->SetName(P->Name);
    Obj->SetDescription(P->Name);
    Obj->SetTypeName(P->TypeName);
    // The index text comes from the getter's parameters, so a property that has no getter gets
    // none.
    if (P->Getter) Obj->SetIndexParams(FormatIndexParams(P->Getter));
    Target->AddMember(V.Get());
  }
}

// An unregistered name gives a null symbol, which FindRegisteredType takes as the sign to try the
// interfaces.
ComPtr<ISymbolInfo> TUniCrossRefInfo::BuildClassSymbol(std::string_view Name, bool StaticOnly) {
  const TRegisteredClassInfo* Entry = FindRegisteredClass(Name);
  if (!Entry) return {};
  auto* S = new TStructInfo;
  ComPtr<ISymbolInfo> Result = AsSymbol(S);
  S->SetName(AnsiString(Name));
  // An entry may lack a class; it then contributes its registered members only, and the walk below
  // ends with it.
  if (!StaticOnly && Entry->RegClass) AddPublishedProperties(Entry->RegClass, S);
  // The class itself comes first, then its parents upwards, so its own members precede inherited
  // ones. The walk ends at the first parent that has no registry entry.
  for (const TRegisteredClassInfo* E = Entry; E;
       E = E->RegClass ? RegisteredEntryOf(E->RegClass->ClassParent()) : nullptr) {
    AddRegisteredMethods(E, S, StaticOnly);
    if (!StaticOnly) AddRegisteredProperties(E, S);
  }
  return Result;
}

ComPtr<ISymbolInfo> TUniCrossRefInfo::BuildInterfaceSymbol(std::string_view Name) {
  const TRegisteredIntfInfo* Entry = FindRegisteredInterfaceByName(Name);
  if (!Entry) return {};
  auto* S = new TStructInfo;
  ComPtr<ISymbolInfo> Result = AsSymbol(S);
  S->SetName(AnsiString(Name));
  // Remembers the interfaces already visited. Should the parent links ever lead back to one of
  // them, the loop stops there instead of running forever.
  std::vector<const TRegisteredIntfInfo*> Seen;
  while (Entry && std::find(Seen.begin(), Seen.end(), Entry) == Seen.end()) {
    Seen.push_back(Entry);
    AddInterfaceMembers(Entry, S);
    // Guid is read only after Kind has confirmed that the parent is an interface. A parent of
    // another kind, or one that is not registered, makes Entry null and ends the walk.
    auto* Parent = static_cast<const TInterfaceTypeInfo*>(Entry->Parent);
    Entry = Parent && Parent->Kind == tkInterface ? FindRegisteredInterface(Parent->Guid) : nullptr;
  }
  return Result;
}

// A class is preferred to an interface of the same name. StaticOnly matters for classes alone; an
// interface is listed with all its members either way.
void TUniCrossRefInfo::FindRegisteredType(std::string_view Name, IInterfaceList* List, bool StaticOnly) {
  ComPtr<ISymbolInfo> S = BuildClassSymbol(Name, StaticOnly);
  if (!S) S = BuildInterfaceSymbol(Name);
  if (S) AddSymbolRef(List, S.Get(), nullptr);
}

// Looks in the registries without building a symbol. Kind is written only when the result is true.
// A runner's built-in routines are not consulted here, unlike in FindGlobalRoutine, so their names
// give false.
bool RegisteredKind(std::string_view Name, Integer& Kind) {
  if (FindClassMethod(nullptr, Name)) {
    Kind = skRoutine;
    return true;
  }
  if (FindRegisteredClass(Name) || FindRegisteredInterfaceByName(Name)) {
    Kind = skVariable;
    return true;
  }
  return false;
}

// --- Languages with the engine's names ---------------------------------------------------------

TScriptCrossRefInfo::TScriptCrossRefInfo() = default;
// Defined here because the header only declares TStringList by name, while the unique_ptr needs
// the complete class to delete the list.
TScriptCrossRefInfo::~TScriptCrossRefInfo() = default;

namespace {

/// A constant's value as a list row shows it: a control character as #n, since the rows mark their
/// bold and coloured parts with characters 1, 2 and 5.
AnsiString ShownValue(const AnsiString& Value) {
  // A value of A, a tab and B is shown as "A#9B". The cast to unsigned char matters: where char is
  // signed, bytes from 128 up, as in UTF-8 text, would be negative and be taken for control
  // characters.
  AnsiString Shown;
  for (char C : Value)
    if (static_cast<unsigned char>(C) < 32) Shown.append(1, '#').append(IntToStr(static_cast<unsigned char>(C)));
    else Shown.append(1, C);
  return Shown;
}

}  // namespace

// For a VBScript variable Count the text is "dim Count;". Name and Text change with the next
// round, so a visitor has to copy what it wants to keep. A null list counts as an empty one.
void TScriptCrossRefInfo::VisitNames(TStringList* Names, Integer KeywordIndex, TGlobalNameVisitor& Visitor) {
  if (!Names) return;
  const AnsiString Keyword = GetKeyword(KeywordIndex);
  // Each text made in the same string: thousands of names are listed at once.
  AnsiString Text;
  for (Integer I = 0; I < Names->Count(); ++I) {
    const AnsiString Name = Names->Strings(I);
    Text.assign(Keyword).append(1, ' ').append(Name).append(1, ';');
    Visitor.Visit(Name, Text);
  }
}

// The five lists are fetched before anything is visited, so that the visitor learns the total
// first and can reserve room.
void TScriptCrossRefInfo::VisitGlobalNames(TGlobalNameVisitor& Visitor) {
  TStringList* const Consts = GetRegisteredConstantNames();
  TStringList* const Variables = GetRegisteredVariableNames();
  TStringList* const Routines = GetRegisteredRoutineNames();
  TStringList* const Classes = GetRegisteredClassNames();
  TStringList* const Interfaces = GetRegisteredInterfaceNames();
  size_t Total = 0;
  // A null list adds nothing. The sum is an upper bound because a routine name without an entry is
  // skipped later on.
  for (TStringList* Names : {Consts, Variables, Routines, Classes, Interfaces}) Total += Names ? size_t(Names->Count()) : 0;
  Visitor.Expect(Total);
  AnsiString Text;
  if (Consts) {
    const AnsiString Keyword = GetKeyword(kiConstant);
    for (Integer I = 0; I < Consts->Count(); ++I) {
      const AnsiString Name = Consts->Strings(I);
      AnsiString Value;
      // Reading the value or turning it into text may throw. Catching it for each constant keeps
      // one odd value from ending the whole listing.
      try {
        Variant V;
        GetRegisteredConstantValue(Name, V);
        Value = ShownValue(VarToStr(V));
      } catch (const std::exception&) {
        Value.clear();  // a value without a text form shows no value
      }
      Text.clear();
      // A constant Limit of 5 becomes "const Limit = 5;" with the VBScript word, and "Limit = 5;"
      // in a language without one. An empty value leaves out the equals sign too, giving "const
      // Limit;".
      if (!Keyword.empty()) Text.append(Keyword).append(1, ' ');
      Text.append(Name);
      if (!Value.empty()) Text.append(" = ").append(Value);
      Text.append(1, ';');
      Visitor.Visit(Name, Text);
    }
  }
  VisitNames(Variables, kiVariable, Visitor);
  if (Routines)
    for (Integer I = 0; I < Routines->Count(); ++I) {
      const AnsiString Name = Routines->Strings(I);
      // The heading straight from the registration: no symbol object per routine.
      if (const TMethodInfo* M = FindGlobalRoutine(Name)) Visitor.Visit(Name, FormatRoutineHeader(Name, M));
    }
  VisitNames(Classes, kiClass, Visitor);
  VisitNames(Interfaces, kiInterface, Visitor);
}

// The list stays owned by this object, so callers must not free it. Names registered after the
// first call do not appear in it; VisitGlobalNames reads the registries afresh.
TStringList* TScriptCrossRefInfo::GetGlobalNames() {
  if (FGlobalNames) return FGlobalNames.get();
  FGlobalNames = std::make_unique<TStringList>();
  struct TLines : TGlobalNameVisitor {
    TStringList* Lines;
    // Kept between visits so that its buffer is used again for the next row.
    AnsiString Line;
    explicit TLines(TStringList* L) : Lines(L) {}
    void Expect(size_t Count) override { Lines->SetCapacity(Integer(Count)); }
    void Visit(std::string_view Name, std::string_view Text) override {
      // Character 1 parts the name from its text. A constant's value cannot bring in another one,
      // because ShownValue has already turned control characters into #n.
      Lines->Add(Line.assign(Name).append(1, '\1').append(Text));
    }
  } Lines(FGlobalNames.get());
  VisitGlobalNames(Lines);
  return FGlobalNames.get();
}

// The module's own symbols come first, and the registries are asked only when it knows no such
// name. The registry lookup takes the name alone and ignores Qualifier.
bool TScriptModuleInfo::GetSymbolKind(const WideString& Name, const WideString& Qualifier, Integer& Kind) {
  return TModuleInfo::GetSymbolKind(Name, Qualifier, Kind) || RegisteredKind(WideToUtf8(Name), Kind);
}

}  // namespace qw::crossinfo
