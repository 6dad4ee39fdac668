// Pascal-syntax units read through the compiler's compile-only mode.
#include "editor/PascalCrossInfo.h"

#include <algorithm>

#include "base/Component.h"
#include "base/Files.h"
#include "base/InterfaceList.h"
#include "base/NameMap.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "components/designer/LiteDesigner.h"
#include "editor/GlobalCrossInfo.h"
#include "editor/PascalClasses.h"
#include "editor/Startup.h"
#include "host-contract/ClientServerInterface.h"
#include "script-engine/pascal/PascalRunner.h"
#include "script-engine/pascal/IdentList.h"

namespace qw::crossinfo {

QW_CLASS_IMPL(TPasVarInfo, "PascalCrossInfo")
QW_CLASS_IMPL(TPasPropInfo, "PascalCrossInfo")
QW_CLASS_IMPL(TPasFuncParamInfo, "PascalCrossInfo")
QW_CLASS_IMPL(TPasFuncInfo, "PascalCrossInfo")
QW_CLASS_IMPL(TPasClassInfo, "PascalCrossInfo")
QW_CLASS_IMPL(TPascalUnitInfo, "PascalCrossInfo")
QW_CLASS_IMPL(TPascalUnit, "PascalCrossInfo")
QW_CLASS_IMPL(TPascalCrossRefInfo, "PascalCrossInfo")

namespace {

// Entry 0 is empty, so keyword indexes start at 1 ("function"). GetKeyword checks against the same
// size of 10; the two must change together.
constexpr const char* PascalKeywordTable[10] = {"",      "function",    "procedure",  "var",   "property",
                                                "class", "constructor", "destructor", "const", "interface"};

// Makes the key of the name maps: "Form1" and "form1" both become "FORM1". A name must pass
// through here before it is looked up or stored, or it misses entries that differ only in letter
// case.
std::string Folded(std::string_view S) {
  std::string K(S);
  for (char& C : K) C = UpCaseAscii(C);
  return K;
}

Integer CountLine(std::span<const Integer> Lines, Integer Line) {
  auto [First, Last] = std::equal_range(Lines.begin(), Lines.end(), Line);
  return Integer(Last - First);
}

}  // namespace

// --- The compile-only runner -------------------------------------------------------------------

class TCompileOnlyRunner::TRunner : public TDelphiRunner {
public:
  TRunner() : TDelphiRunner(nullptr) {
    CompileOnlyMode = true;
    Silent = true;  // errors are recorded, never shown
  }
};

TCompileOnlyRunner::TCompileOnlyRunner() : FRunner(new TRunner) {}

TCompileOnlyRunner::~TCompileOnlyRunner() { FRunner->ReleaseRunner(); }

// An aborted compilation ends here quietly, and the accessors below still return what the compiler
// had recorded until then. Other exceptions reach the caller.
void TCompileOnlyRunner::Compile(const AnsiString& Text, const AnsiString& UnitName) {
  try {
    FRunner->CompileScript(Text, UnitName);
  } catch (const EAbort&) {}
}

// Null as long as the runner has no compiler. The list belongs to that compiler, as do the arrays
// behind the spans below, so a caller that needs them longer than this object must copy them.
TIdentList* TCompileOnlyRunner::Identifiers() const {
  return FRunner->Compiler() ? &FRunner->Compiler()->Identifiers() : nullptr;
}

std::span<const TScriptError> TCompileOnlyRunner::Errors() const {
  return FRunner->Compiler() ? std::span<const TScriptError>(FRunner->Compiler()->Errors())
                             : std::span<const TScriptError>();
}

std::span<const Integer> TCompileOnlyRunner::BlockStarts() const {
  return FRunner->Compiler() ? std::span<const Integer>(FRunner->Compiler()->BlockStarts())
                             : std::span<const Integer>();
}

std::span<const Integer> TCompileOnlyRunner::BlockEnds() const {
  return FRunner->Compiler() ? std::span<const Integer>(FRunner->Compiler()->BlockEnds()) : std::span<const Integer>();
}

// --- Symbols -----------------------------------------------------------------------------------

AnsiString TPasVarInfo::DeclarationText() {
  AnsiString Text = FName;
  if (!FTypeName.empty()) Text += " : " + FTypeName;
  return Text;
}

void TPasVarInfo::LoadFromIdent(TIdentList*, TIdentListItem* Entry) {
  FName = Entry->Name;
  FPosition = TPoint(Entry->DeclColumn, Entry->DeclLine);
  FTypeName = Entry->TypeName;
}

// An indexed property reads "property Items [Index: Integer] : TItem;". The brackets are already
// part of FIndexParams, and an empty part is left out together with its separator.
AnsiString TPasPropInfo::DeclarationText() {
  AnsiString Text = "property " + FName;
  if (!FIndexParams.empty()) Text += ' ' + FIndexParams;
  if (!FTypeName.empty()) Text += " : " + FTypeName;
  return Text + ';';
}

// Appends to Out, so that a caller can build a whole parameter list in one string. One modifier is
// written at most, with by-reference first: pfByRef, "Count" and "Integer" give "var Count :
// Integer". An untyped parameter is just its modifier and name.
void AppendPascalParameter(Byte Flags, std::string_view Name, std::string_view TypeName, AnsiString& Out) {
  Out += Flags & pfByRef ? "var " : Flags & pfOutParam ? "out " : Flags & pfConstParam ? "const " : "";
  Out += Name;
  if (!TypeName.empty()) Out.append(" : ").append(TypeName);
}

AnsiString TPasFuncParamInfo::DeclarationText() {
  AnsiString Text;
  AppendPascalParameter(FFlags, FName, FTypeName, Text);
  return Text;
}

void TPasFuncParamInfo::LoadFromIdent(TIdentList*, TIdentListItem* Entry) {
  FName = Entry->Name;
  FPosition = TPoint(0, Entry->DeclLine);
  FTypeName = Entry->TypeName;
}

ComPtr<ISymbolInfo> TPasFuncInfo::GetItem(Integer Index) {
  return Index >= 0 && Index < GetParamCount() ? FParameters[size_t(Index)] : ComPtr<ISymbolInfo>();
}

void TPasFuncInfo::LoadFromIdent(TIdentList* List, TIdentListItem* Entry) {
  FName = Entry->Name;
  FPosition = TPoint(Entry->DeclColumn, Entry->DeclLine);
  FBlockStart = TPoint(Entry->BodyBeginColumn, Entry->BodyBeginLine);
  FEndPosition = TPoint(Entry->BodyEndColumn, Entry->BodyEndLine);
  FResultType = Entry->TypeName;
  for (const TIdentParameter& P : Entry->Parameters) {
    // A parameter's type and position stand in an entry of its own, named after the routine:
    // Sender of TForm1.Click is found as "TForm1.Click.Sender". A parameter without such an entry
    // is left out, so GetParamCount may be lower than the number of declared parameters.
    TIdentListItem* Found = List->FindItem(Entry->Name + '.' + P.Name);
    if (!Found) continue;
    auto* Param = new TPasFuncParamInfo;
    ComPtr<ISymbolInfo> Keep(Intf(Param));
    Param->SetName(P.Name);
    Param->SetTypeName(Found->TypeName);
    Param->SetPosition(TPoint(Found->DeclColumn, Found->DeclLine));
    AddParam(Keep.Get());
  }
}

// --- Classes of a unit -------------------------------------------------------------------------

namespace {

// Turns a member read from the declaration text into a symbol. A method also gets its full heading
// as description, composed while its parameters are added: "function", Find, a const parameter S
// of type string and the result type Integer give "function Find(const S : string) : Integer;".
// Without parameters no brackets are written.
ComPtr<ISymbolInfo> MemberSymbol(const TPasMemberDecl& M) {
  switch (M.Kind) {
    case TPasMemberDecl::mkMethod: {
      auto* Method = new TPasFuncInfo;
      ComPtr<ISymbolInfo> Symbol(Intf(Method));
      Method->SetName(M.Name);
      Method->SetPosition(M.Position);
      Method->SetTypeName(M.TypeName);
      Method->SetResultType(M.TypeName);
      AnsiString Heading = M.Heading + ' ' + M.Name;
      if (!M.Params.empty()) Heading += '(';
      for (size_t I = 0; I < M.Params.size(); ++I) {
        const TPasParamDecl& P = M.Params[I];
        auto* Param = new TPasFuncParamInfo;
        ComPtr<ISymbolInfo> Keep(Intf(Param));
        Param->SetFlags(P.Flags);
        Param->SetName(P.Name);
        Param->SetTypeName(P.TypeName);
        Method->AddParam(Keep.Get());
        if (I) Heading += ", ";
        AppendPascalParameter(P.Flags, P.Name, P.TypeName, Heading);
      }
      if (!M.Params.empty()) Heading += ')';
      if (!M.TypeName.empty()) Heading += " : " + M.TypeName;
      Method->SetDescription(Heading + ';');
      return Symbol;
    }
    case TPasMemberDecl::mkProperty:
    case TPasMemberDecl::mkField: {
      // A property is a variable symbol that words its declaration differently, so both kinds
      // share the steps below.
      TPasVarInfo* Var = M.Kind == TPasMemberDecl::mkProperty ? new TPasPropInfo : new TPasVarInfo;
      ComPtr<ISymbolInfo> Symbol(Intf(Var));
      Var->SetName(M.Name);
      Var->SetPosition(M.Position);
      Var->SetTypeName(M.TypeName);
      // Only a property can have parameters here, its indexes. Two of them become "[X: Integer, Y:
      // Integer]", the form TPasPropInfo::DeclarationText expects.
      if (!M.Params.empty()) {
        AnsiString Index = "[";
        for (size_t I = 0; I < M.Params.size(); ++I)
          Index += (I ? ", " : "") + M.Params[I].Name + ": " + M.Params[I].TypeName;
        Var->SetIndexParams(Index + ']');
      }
      return Symbol;
    }
  }
  return {};
}

// Self in a method of Class: a variable of the class, declared where the class is.
ComPtr<ISymbolInfo> SelfSymbol(TPasClassInfo* Class) {
  auto* Self = new TPasVarInfo;
  ComPtr<ISymbolInfo> Symbol(Intf(Self));
  Self->SetName("Self");
  Self->SetTypeName(Class->Name());
  Self->SetPosition(Class->GetPosition());
  return Symbol;
}

// Tells a class declared in a unit's text from other symbols, such as types registered with the
// script engine, for which it returns null. The pointer is borrowed: the local reference ends on
// return, so the caller must keep Reference or the symbol's module alive while using it.
TPasClassInfo* UnitClassOf(IInterface* Reference) {
  ComPtr<ISymbolRefInfo> Ref;
  if (!Reference || !Supports(Reference, Ref)) return nullptr;
  ComPtr<ISymbolInfo> S = Ref->GetSymbol();
  return dynamic_cast<TPasClassInfo*>(S.Get());
}

}  // namespace

void TPasClassInfo::LoadFromDecl(const TPasClassDecl& Decl) {
  FName = Decl.Name;
  FPosition = Decl.Position;
  FParentName = Decl.ParentName;
  for (const TPasMemberDecl& M : Decl.Members)
    if (ComPtr<ISymbolInfo> Member = MemberSymbol(M)) AddMember(Member.Get());
}

// --- The module --------------------------------------------------------------------------------

Integer TPascalUnitInfo::GetBlockStartCount(Integer Line) { return CountLine(FBlockStarts, Line); }
Integer TPascalUnitInfo::GetBlockEndCount(Integer Line) { return CountLine(FBlockEnds, Line); }

WideString TPascalUnitInfo::GetCategoryName(ISymbolInfo* Symbol) {
  if (!Symbol) return {};
  if (Supports(Symbol, IRoutineInfo::IID)) return u"Procedures & Functions";
  if (Supports(Symbol, IVariableInfo::IID)) return u"Variables";
  return {};
}

// Adds one reference at most. An entry has separate slots for a routine, a variable and a type of
// the same name, and an empty slot adds nothing.
void TPascalUnitInfo::LookupByName(const WideString& Name, TSlot Slot, IInterfaceList* List) {
  auto It = FNames.find(Folded(WideToUtf8(Name)));
  if (It == FNames.end()) return;
  const TNameEntry& E = It->second;
  if (ISymbolInfo* S = (Slot == slRoutine ? E.Routine : Slot == slType ? E.Type : E.Variable).Get())
    AddSymbolRef(List, S, this);
}

void TPascalUnitInfo::FindRoutines(const WideString& Name, IInterfaceList* List) {
  LookupByName(Name, slRoutine, List);
}

void TPascalUnitInfo::FindVariables(const WideString& Name, IInterfaceList* List) {
  LookupByName(Name, slVariable, List);
}

// The order of the result is fixed: variable, routine, type. A caller that takes the first match
// gets the variable when a name stands for several things.
void TPascalUnitInfo::FindSymbols(const WideString& Name, IInterfaceList* List) {
  FindVariables(Name, List);
  FindRoutines(Name, List);
  LookupByName(Name, slType, List);
}

ComPtr<ISymbolInfo> TPascalUnitInfo::GetVariable(Integer Index) {
  return Index >= 0 && size_t(Index) < FGlobals.size() ? FGlobals[size_t(Index)] : ComPtr<ISymbolInfo>();
}

bool TPascalUnitInfo::GetSymbolKind(const WideString& Name, const WideString& Qualifier, Integer& Kind) {
  // Entries are keyed by their full path, so Name "I" with Qualifier "TForm1.Click" is looked up
  // as "TFORM1.CLICK.I".
  AnsiString Key = Qualifier.empty() ? WideToUtf8(Name) : WideToUtf8(Qualifier) + '.' + WideToUtf8(Name);
  auto It = FNames.find(Folded(Key));
  // An entry made only for a type has no Kind and counts as not found; the caller's Kind then
  // stays untouched.
  if (It == FNames.end() || !It->second.Kind) return false;
  Kind = It->second.Kind;
  return true;
}

void TPascalUnitInfo::LoadIdentifiers(TIdentList* List) {
  FNames.clear();
  FNames.reserve(size_t(List->Count()));
  for (Integer I = 0; I < List->Count(); ++I) {
    TIdentListItem* Entry = List->Items(I);
    const AnsiString& Name = Entry->Name;
    // The main block has no name; a function's Result is no declaration of the script's.
    if (Name.empty() || SameText(Name, "Result") ||
        (Name.size() > 7 && SameText(std::string_view(Name).substr(Name.size() - 7), ".Result")))
      continue;
    bool Routine = Entry->Kind != ikVariable;
    TSymbolInfo* Obj = Routine ? static_cast<TSymbolInfo*>(new TPasFuncInfo) : new TPasVarInfo;
    // The new object is held by a reference from the start, so it is not left without an owner if
    // a later step throws.
    ComPtr<ISymbolInfo> Symbol(Intf(Obj));
    ComPtr<IPasIdentLoader> Loader;
    Supports(Symbol, Loader);
    Loader->LoadFromIdent(List, Entry);
    AddSymbol(Symbol.Get());
    // The key is the full name from the compiler, such as "DOIT.I". Compile later shortens the
    // symbol's own name to "I", but the key stays qualified, and GetSymbolKind depends on that.
    TNameEntry& E = FNames[Folded(Obj->Name())];
    ComPtr<ISymbolInfo>& Slot = Routine ? E.Routine : E.Variable;
    // The first entry of a name keeps the slot and decides the Kind. A later one of the same name
    // is still added as a symbol but is not found by name.
    if (!Slot) Slot = Symbol;
    if (!E.Kind) E.Kind = Routine ? skRoutine : skVariable;
  }
}

// The runner lives only as long as this call, so errors, block lines and identifiers are copied
// out of it. Identifiers are loaded before the loop, which sorts the variables into globals and
// locals and looks up their routines in FNames.
void TPascalUnitInfo::Compile(const AnsiString& Text) {
  TCompileOnlyRunner Runner;
  Runner.Compile(Text, FName);
  FErrors.assign(Runner.Errors().begin(), Runner.Errors().end());
  FBlockStarts.assign(Runner.BlockStarts().begin(), Runner.BlockStarts().end());
  FBlockEnds.assign(Runner.BlockEnds().begin(), Runner.BlockEnds().end());
  if (TIdentList* List = Runner.Identifiers()) LoadIdentifiers(List);
  for (const ComPtr<ISymbolInfo>& V : FVariables) {
    auto* Obj = dynamic_cast<TSymbolInfo*>(V.Get());
    // The scope is the routine, whose own name is qualified when it is a method (Class.Method).
    size_t Dot = Obj->Name().rfind('.');
    if (Obj->ScopeName().empty() && Dot == AnsiString::npos) {
      FGlobals.push_back(V);
      continue;
    }
    if (Dot == AnsiString::npos) continue;
    Obj->SetScopeName(Obj->Name().substr(0, Dot));
    Obj->SetName(Obj->Name().substr(Dot + 1));
    auto Routine = FNames.find(Folded(Obj->ScopeName()));
    if (Routine == FNames.end() || !Routine->second.Routine) continue;
    auto* R = dynamic_cast<TPasFuncInfo*>(Routine->second.Routine.Get());
    // The compiler lists parameters among the variables too. LoadFromIdent has already given them
    // to the routine, so adding them as locals would list them twice.
    bool IsParameter = std::any_of(R->Parameters().begin(), R->Parameters().end(), [&](const ComPtr<ISymbolInfo>& P) {
      return SameText(dynamic_cast<TSymbolInfo*>(P.Get())->Name(), Obj->Name());
    });
    if (!IsParameter) R->AddLocal(V.Get());
  }
}

void TPascalUnitInfo::AddComponentSymbols(const std::vector<TUnitText::TComponentName>& Components) {
  for (const TUnitText::TComponentName& C : Components) {
    // The unit declares its form's variable itself ("Form1: TForm1"); that one stands alone.
    ComPtr<ISymbolInfo>& Slot = FNames[Folded(C.Name)].Variable;
    // An occupied slot also drops the second of two components with the same name, since the first
    // one filled it.
    if (Slot) continue;
    auto* Obj = new TPasVarInfo;
    ComPtr<ISymbolInfo> Symbol(Intf(Obj));
    Obj->SetName(C.Name);
    Obj->SetTypeName(C.TypeName);
    AddSymbol(Symbol.Get());
    FGlobals.push_back(Symbol);
    Slot = Symbol;
  }
}

void TPascalUnitInfo::AddClasses(const AnsiString& Text) {
  bool Any = false;
  for (const TPasClassDecl& Decl : ReadClassDeclarations(Text)) {
    auto* Class = new TPasClassInfo;
    ComPtr<ISymbolInfo> Symbol(Intf(Class));
    Class->LoadFromDecl(Decl);
    ComPtr<ISymbolInfo>& Slot = FNames[Folded(Decl.Name)].Type;
    // When a type name is declared twice, the first declaration is the one found by name; the
    // later symbol is released at the end of this pass.
    if (!Slot) Slot = Symbol;
    Any = true;
  }
  if (!Any) return;
  // Gives each method with a known class the names its body can use without a qualifier. This
  // waits until the classes above are all stored, and it looks owners up with find, because
  // inserting into the map during the loop could invalidate its iterators.
  for (const auto& [Key, Entry] : FNames) {
    size_t Dot = Key.find('.');
    // Only a routine with exactly one dot is a method: "TFORM1.CLICK" passes, while "CLICK" and
    // "TFORM1.CLICK.INNER" do not.
    if (!Entry.Routine || Dot == std::string::npos || Key.find('.', Dot + 1) != std::string::npos) continue;
    auto Owner = FNames.find(Key.substr(0, Dot));
    if (Owner == FNames.end() || !Owner->second.Type) continue;
    auto* Method = dynamic_cast<TPasFuncInfo*>(Entry.Routine.Get());
    auto* Class = dynamic_cast<TPasClassInfo*>(Owner->second.Type.Get());
    if (!Method || !Class) continue;
    Method->AddLocal(SelfSymbol(Class).Get());
    // These are the members the class itself declares. Inherited ones are not copied here;
    // TPascalCrossRefInfo::FindMethodScoped finds them through the ancestors on request.
    for (Integer I = 0; I < Class->GetCount(); ++I) Method->AddLocal(Class->GetItem(I).Get());
  }
}

// --- The unit ----------------------------------------------------------------------------------

namespace {

// Flattens the component tree, parents before children. A component without a name is not listed,
// but its children still are. TypeName applies to the component passed in; the nested calls leave
// it empty, so children are listed under their class names.
void AddComponentNames(TComponent* Component, const AnsiString& TypeName,
                       std::vector<TUnitText::TComponentName>& Components) {
  if (!Component->Name().empty())
    Components.push_back({Component->Name(), TypeName.empty() ? AnsiString(Component->ClassName()) : TypeName});
  for (Integer I = 0; I < Component->ComponentCount(); ++I) AddComponentNames(Component->Components(I), {}, Components);
}

}  // namespace

// Appends the components of the form that belongs to a unit: for Unit1.pas there must be a
// Unit1.dfm beside it. The names come from the host's designer document, not from the form file,
// and when any step on the way to it fails, Components stays as it was.
void ReadFormComponents(const AnsiString& FileName, std::vector<TUnitText::TComponentName>& Components) {
  if (!FileExists(ChangeFileExt(FileName, ".dfm"))) return;
  ComPtr<IClient> C = Client();
  if (!C) return;
  ComPtr<IServerDocument> Doc;
  if (FAILED(C->GetDocumentByPath(Utf8ToWide(FileName), Doc.Put())) || !Doc) return;
  ComPtr<IScriptDesignerDocument> Designed;
  if (!Supports(static_cast<IInterface*>(Doc.Get()), Designed)) return;
  TComponent* Root = nullptr;
  if (FAILED(Designed->GetDesigner(&Root)) || !Root) return;
  // The document answers its form designer, which designs the root.
  if (auto* Designer = dynamic_cast<TDCLiteDesigner*>(Root)) Root = Designer->DesignedComponent();
  if (!Root) return;
  AddComponentNames(Root, "TForm", Components);
}

// The component names are collected together with the text, so ParseText can work from TUnitText
// alone.
bool TPascalUnit::GetText(TUnitText& Text) {
  if (!TUniUnit::GetText(Text)) return false;
  ReadFormComponents(FileName(), Text.FormComponents);
  return true;
}

ComPtr<IModuleInfo> TPascalUnit::ParseText(const TUnitText& Text) {
  ComPtr<TPascalUnitInfo> M(new TPascalUnitInfo);
  M->SetName(Text.FileName.empty() ? FileName() : Text.FileName);
  // The order matters. Compile comes first because loading the identifiers clears FNames; the
  // components then fill only variable slots that the unit's own declarations left free; the
  // classes come last because they attach their members to routines already stored.
  M->Compile(Text.Text);
  M->AddComponentSymbols(Text.FormComponents);
  M->AddClasses(Text.Text);
  return ComPtr<IModuleInfo>(static_cast<IModuleInfo*>(M.Get()));
}

ComPtr<ICodeCollapsing> TPascalUnit::GetCodeCollapsing() {
  ComPtr<ICodeCollapsing> C;
  Supports(ModuleInfo(), C);
  return C;
}

// --- The language ------------------------------------------------------------------------------

TPascalCrossRefInfo::TPascalCrossRefInfo() {
  AddChangeHandler(TCrossInfoChangeEvent(&TPascalCrossRefInfo::OnUnitChange, this));
}

TPascalCrossRefInfo::~TPascalCrossRefInfo() {
  // Must name the same method and object as the constructor's call, or a later unit change would
  // be reported to a destroyed object.
  RemoveChangeHandler(TCrossInfoChangeEvent(&TPascalCrossRefInfo::OnUnitChange, this));
}

AnsiString TPascalCrossRefInfo::GetKeyword(Integer Index) {
  return Index >= 0 && Index < 10 ? AnsiString(PascalKeywordTable[Index]) : AnsiString();
}

TClass TPascalCrossRefInfo::RunnerClass() { return TDelphiRunner::StaticClass(); }

AnsiString TPascalCrossRefInfo::FormatRoutineHeader(std::string_view Name, const TMethodInfo* Entry) {
  AnsiString Text = TScriptCrossRefInfo::FormatRoutineHeader(Name, Entry);
  // A constructor or destructor shows no result type. For other routines an empty type name adds
  // nothing, so their header just gets the closing semicolon.
  if (Entry->Kind != mkiConstructor && Entry->Kind != mkiDestructor)
    if (const AnsiString Type = ResultTypeName(Entry); !Type.empty()) Text.append(" : ").append(Type);
  Text += ';';
  return Text;
}

void TPascalCrossRefInfo::AppendParameterText(const TParamInfo& Param, AnsiString& Out) {
  AppendPascalParameter(Param.Flags, Param.Name, Param.TypeName, Out);
}

bool TPascalCrossRefInfo::HasRoutineName(std::string_view Name) const { return FRoutineNames.contains(Folded(Name)); }
bool TPascalCrossRefInfo::HasVariableName(std::string_view Name) const { return FVariableNames.contains(Folded(Name)); }

// Builds a new structure with the class's own members first, then those of its ancestors, nearest
// first; the unit's class symbol is not changed. FirstType expands the parent by calling back
// here, so one call collects the whole line. Chain holds the classes being expanded and is
// restored before returning.
ComPtr<ISymbolInfo> TPascalCrossRefInfo::WithAncestors(TPasClassInfo* Class, std::vector<TPasClassInfo*>& Chain) {
  auto* S = new TStructInfo;
  ComPtr<ISymbolInfo> Result(Intf(S));
  S->SetName(Class->Name());
  S->SetPosition(Class->GetPosition());
  for (Integer I = 0; I < Class->GetCount(); ++I) S->AddMember(Class->GetItem(I).Get());
  // A record names no ancestor and is complete here. The limit ends overlong lines of ancestors:
  // with 32 classes in Chain, the next one contributes only its own members.
  if (Class->ParentName().empty() || Chain.size() >= 32) return Result;
  Chain.push_back(Class);
  ComPtr<TInterfaceList> Found(new TInterfaceList);
  // The base class's search is called by name because this class's own FindSymbols would expand
  // the classes it finds again, without knowledge of Chain.
  TUniCrossRefInfo::FindSymbols(Utf8ToWide(Class->ParentName()), Found.Get());
  if (ComPtr<ISymbolRefInfo> Parent = FirstType(Found.Get(), Chain)) {
    ComPtr<IStructInfo> Members;
    if (Supports(Parent->GetSymbol(), Members))
      for (Integer I = 0, N = Members->GetCount(); I < N; ++I) S->AddMember(Members->GetItem(I).Get());
  }
  Chain.pop_back();
  return Result;
}

// Returns the first reference that names a structure, or null. A unit's class is wrapped in a new
// reference to its expanded form with the same module; another structure is returned as it is.
// Skipping classes in Chain also ends circles: with A = class(B) and B = class(A), expanding A
// adds B's members and then finds no further parent.
ComPtr<ISymbolRefInfo> TPascalCrossRefInfo::FirstType(IInterfaceList* References, std::vector<TPasClassInfo*>& Chain) {
  for (Integer I = 0; I < References->GetCount(); ++I) {
    ComPtr<ISymbolRefInfo> Ref;
    if (!Supports(References->Get(I), Ref)) continue;
    if (TPasClassInfo* Class = UnitClassOf(Ref.Get())) {
      // A class named like its own ancestor (TForm = class(TForm)) derives from the other one.
      if (std::find(Chain.begin(), Chain.end(), Class) != Chain.end()) continue;
      ComPtr<TSymbolRefInfo> Expanded(new TSymbolRefInfo);
      Expanded->SetSymbol(WithAncestors(Class, Chain).Get());
      Expanded->SetModule(Ref->GetModule().Get());
      return ComPtr<ISymbolRefInfo>(static_cast<ISymbolRefInfo*>(Expanded.Get()));
    }
    if (Supports(Ref->GetSymbol(), IStructInfo::IID)) return Ref;
  }
  return {};
}

// Resolves a name used inside a method, given as class, method and member: "TForm1.Click.Caption"
// looks for Caption in TForm1. The middle part is not checked. Names with fewer than two dots are
// ignored, and the first unit class found under the first part decides, even when it lacks the
// member.
void TPascalCrossRefInfo::FindMethodScoped(std::string_view Name, IInterfaceList* List) {
  size_t Dot = Name.find('.'), Last = Name.rfind('.');
  if (Dot == std::string_view::npos || Dot == Last) return;
  ComPtr<TInterfaceList> Found(new TInterfaceList);
  TUniCrossRefInfo::FindSymbols(Utf8ToWide(Name.substr(0, Dot)), Found.Get());
  for (Integer I = 0; I < Found->GetCount(); ++I) {
    TPasClassInfo* Class = UnitClassOf(Found->Get(I).Get());
    if (!Class) continue;
    ComPtr<IModuleInfo> Module = Found->Get(I).As<ISymbolRefInfo>()->GetModule();
    const std::string_view Member = Name.substr(Last + 1);
    if (SameText(Member, "Self")) {
      AddSymbolRef(List, SelfSymbol(Class).Get(), Module.Get());
      return;
    }
    std::vector<TPasClassInfo*> Chain;
    ComPtr<IStructInfo> Members;
    if (!Supports(WithAncestors(Class, Chain), Members)) return;
    // Own members precede inherited ones in the expanded structure, so stopping at the first match
    // prefers a redeclared member to the ancestor's.
    for (Integer M = 0, N = Members->GetCount(); M < N; ++M) {
      ComPtr<ISymbolInfo> S = Members->GetItem(M);
      if (!S || !SameText(WideToUtf8(S->GetName()), Member)) continue;
      // An inherited member registered with the script engine has no place in a unit.
      AddSymbolRef(List, S.Get(), S->GetPosition().Y >= 0 ? Module.Get() : nullptr);
      return;
    }
    return;
  }
}

void TPascalCrossRefInfo::FindSymbols(const WideString& Name, IInterfaceList* List) {
  // List may already hold other results. The count marks where this search begins, so only its own
  // finds are expanded, and the fallback runs when it added none.
  const Integer First = List->GetCount();
  TUniCrossRefInfo::FindSymbols(Name, List);
  if (List->GetCount() == First) return FindMethodScoped(WideToUtf8(Name), List);
  for (Integer I = First; I < List->GetCount(); ++I) {
    if (!UnitClassOf(List->Get(I).Get())) continue;
    ComPtr<TInterfaceList> One(new TInterfaceList);
    One->Add(List->Get(I).Get());
    std::vector<TPasClassInfo*> Chain;
    // Replaced in place, so the order and number of results stay as the search left them. The
    // caller then sees a unit's class with its inherited members.
    if (ComPtr<ISymbolRefInfo> Expanded = FirstType(One.Get(), Chain)) List->Put(I, Expanded.Get());
  }
}

// Answers from the name tables kept by OnUnitChange. The qualifier is not used, a routine goes
// before a variable of the same name, and names unknown to the units are left to the registered
// ones.
bool TPascalCrossRefInfo::GetSymbolKind(const WideString& Name, const WideString&, Integer& Kind) {
  AnsiString N = WideToUtf8(Name);
  if (HasRoutineName(N)) {
    Kind = skRoutine;
    return true;
  }
  if (HasVariableName(N)) {
    Kind = skVariable;
    return true;
  }
  return RegisteredKind(N, Kind);
}

void TPascalCrossRefInfo::RemoveUnitNames(TNameUnits& Names, TUnit* Unit) {
  for (auto It = Names.begin(); It != Names.end();) {
    std::erase(It->second, Unit);
    // A name that no unit holds any longer must leave the map, because HasRoutineName and
    // HasVariableName only test whether the key exists. Erasing returns the next position; going
    // on from the erased one would be invalid.
    It = It->second.empty() ? Names.erase(It) : std::next(It);
  }
}

void TPascalCrossRefInfo::OnUnitChange(TUnit* Unit, Byte Code) {
  if (Code != ccParsed && Code != ccRemoving) return;
  // The unit's old names go first in both cases. After a new parse some may no longer be declared,
  // and without this step the names that remain would list the unit twice.
  RemoveUnitNames(FVariableNames, Unit);
  RemoveUnitNames(FRoutineNames, Unit);
  if (Code != ccParsed) return;
  ComPtr<IPascalUnitInfo> Info;
  if (!Supports(GetModuleInfo(Unit->FileName()), Info)) return;
  TPascalUnitInfo* M = Info->GetUnitInfo();
  // The keys are already folded and are used as they stand, so locals are entered too, under their
  // full path such as "DOIT.I".
  for (const auto& [Key, Entry] : M->Names()) {
    if (Entry.Routine) FRoutineNames[Key].push_back(Unit);
    if (Entry.Variable) FVariableNames[Key].push_back(Unit);
  }
}

}  // namespace qw::crossinfo

namespace {
// Connects the two calls below: finalizing unregisters through the same variable that was given at
// registration.
qw::crossinfo::TCrossInfo* PascalCrossInfoInfo = nullptr;
}

void qw::Initialize_PascalCrossInfo() {
  crossinfo::RegisterCrossInfo(PascalCrossInfoInfo, new crossinfo::TPascalCrossRefInfo);
}
void qw::Finalize_PascalCrossInfo() { crossinfo::UnregisterCrossInfo(PascalCrossInfoInfo); }
