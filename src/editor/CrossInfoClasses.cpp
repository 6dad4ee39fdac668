// The symbol-information classes: symbols, modules with their blocks, units and the
// cross-reference info of a language.
#include "editor/CrossInfoClasses.h"

#include <algorithm>

#include "base/InterfaceList.h"
#include "base/NameMap.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "editor/TextDocumentIntf.h"
#include "host-contract/ClientServerInterface.h"

namespace qw::crossinfo {

QW_CLASS_IMPL(TSymbolInfo, "CrossInfoClasses")
QW_CLASS_IMPL(TCompoundSymbolInfo, "CrossInfoClasses")
QW_CLASS_IMPL(TConstInfo, "CrossInfoClasses")
QW_CLASS_IMPL(TVariableInfo, "CrossInfoClasses")
QW_CLASS_IMPL(TParameterInfo, "CrossInfoClasses")
QW_CLASS_IMPL(TRoutineInfo, "CrossInfoClasses")
QW_CLASS_IMPL(TSetRoutineInfo, "CrossInfoClasses")
QW_CLASS_IMPL(TStructInfo, "CrossInfoClasses")
QW_CLASS_IMPL(TSymbolRefInfo, "CrossInfoClasses")
QW_CLASS_IMPL(TModuleInfo, "CrossInfoClasses")
QW_CLASS_IMPL(TUnit, "CrossInfoClasses")
QW_CLASS_IMPL(TCrossInfo, "CrossInfoClasses")

Integer ComparePoints(const TPoint& A, const TPoint& B) { return A.Y != B.Y ? A.Y - B.Y : A.X - B.X; }

// Binary search over a list that must be sorted by CompareNames. A missing key yields the place
// where it would go, which may equal Count: D among A, C, E gives 2. The caller has to compare the
// entry there to tell a hit from a miss.
Integer FindSortedIndex(TStrings* Strings, std::string_view Key) {
  Integer Lo = 0, Hi = Strings->Count() - 1;
  while (Lo <= Hi) {
    Integer Mid = (Lo + Hi) / 2;
    int C = CompareNames(Strings->Strings(Mid), Key);
    if (C == 0) return Mid;
    if (C < 0) Lo = Mid + 1;
    else Hi = Mid - 1;
  }
  return Lo;
}

// --- Symbols -----------------------------------------------------------------------------------

WideString TSymbolInfo::GetName() { return Utf8ToWide(FName); }
WideString TSymbolInfo::GetDescription() { return Utf8ToWide(DeclarationText()); }
WideString TSymbolInfo::GetScopeName() { return Utf8ToWide(FScopeName); }
WideString TSymbolInfo::GetTypeName() { return Utf8ToWide(FTypeName); }
WideString TSymbolInfo::GetTypeText() { return Utf8ToWide(FTypeName); }

// A block start with both coordinates negative counts as unset, and the symbol's position takes
// its place. TBlocksList can therefore sort and search routines that recorded no block start.
TPoint TSymbolInfo::GetBlockStart() { return FBlockStart.X < 0 && FBlockStart.Y < 0 ? FPosition : FBlockStart; }

HRESULT TSymbolInfo::SafeGetName(WideString* Name) {
  return SafeCall([&] { *Name = GetName(); });
}

void TSymbolInfo::SetName(const WideString& Value) { FName = WideToUtf8(Value); }
void TSymbolInfo::SetDescription(const WideString& Value) { FDescription = WideToUtf8(Value); }
void TSymbolInfo::SetScopeName(const WideString& Value) { FScopeName = WideToUtf8(Value); }
void TSymbolInfo::SetTypeName(const WideString& Value) { FTypeName = WideToUtf8(Value); }
void TSymbolInfo::SetIndexParams(const WideString& Value) { FIndexParams = WideToUtf8(Value); }

// Empty for an index out of range, and also when the stored symbol does not offer IParameterInfo.
ComPtr<IParameterInfo> TRoutineInfo::GetParam(Integer Index) {
  if (Index < 0 || Index >= GetParamCount()) return {};
  ComPtr<IParameterInfo> P;
  Supports(FParameters[size_t(Index)], P);
  return P;
}

WideString TRoutineInfo::GetResultType() { return Utf8ToWide(FResultType); }

// Parameters and locals share one numbering, parameters first: with 2 parameters and 3 locals,
// GetItem(2) is the first local and GetItem(5) is empty.
Integer TRoutineInfo::GetCount() { return Integer(FParameters.size() + FLocals.size()); }

ComPtr<ISymbolInfo> TRoutineInfo::GetItem(Integer Index) {
  if (Index < 0) return {};
  if (size_t(Index) < FParameters.size()) return FParameters[size_t(Index)];
  size_t L = size_t(Index) - FParameters.size();
  return L < FLocals.size() ? FLocals[L] : ComPtr<ISymbolInfo>();
}

ComPtr<ISymbolInfo> TStructInfo::GetItem(Integer Index) {
  return Index >= 0 && size_t(Index) < FMembers.size() ? FMembers[size_t(Index)] : ComPtr<ISymbolInfo>();
}

// Keeps the symbol together with its module, because hits from several units land in lists of one
// form and FirstDeclared needs the module to name the file.
void AddSymbolRef(IInterfaceList* List, ISymbolInfo* Symbol, IModuleInfo* Module) {
  ComPtr<TSymbolRefInfo> Ref(new TSymbolRefInfo);
  Ref->SetSymbol(Symbol);
  Ref->SetModule(Module);
  List->Add(static_cast<ISymbolRefInfo*>(Ref.Get()));
}

// --- Blocks ------------------------------------------------------------------------------------

Integer TBlocksList::CompareAt(IRoutineInfo* Routine, const TPoint& P, bool UseBlockStart) {
  TPoint S = UseBlockStart ? Routine->GetBlockStart() : Routine->GetPosition();
  TPoint E = Routine->GetEndPosition();
  Integer C = ComparePoints(S, P);
  // An end of (0, 0) was never recorded (the parse stopped inside the routine): the routine runs
  // on from its start.
  if (E.X == 0 && E.Y == 0) return C > 0 ? 1 : 0;
  // The sign tells on which side of P the block lies: -1 when it ends before P, 1 when it starts
  // and ends after it, 0 when it covers P. The end belongs to the block, so P equal to E gives 0.
  if (C < 0) return ComparePoints(E, P) < 0 ? -1 : 0;
  if (C > 0) return ComparePoints(E, P) > 0 ? 1 : 0;
  return 0;
}

bool TBlocksList::Search(const TPoint& P, Integer& Index, bool UseBlockStart) const {
  Integer Lo = 0, Hi = Count() - 1;
  bool Found = false;
  while (Lo <= Hi) {
    Integer Mid = (Lo + Hi) / 2;
    Integer C = CompareAt(Items(Mid), P, UseBlockStart);
    if (C < 0) {
      Lo = Mid + 1;
    } else {
      Hi = Mid - 1;
      if (C == 0) Found = true;
    }
  }
  Index = Lo;
  return Found;
}

Integer TBlocksList::IndexOfBlockAt(const TPoint& P) const {
  Integer Index;
  return Search(P, Index, true) ? Index : -1;
}

// Finds the first block that does not start before Routine. Blocks with an equal start thus begin
// at this index, which AddSymbol uses to look for a routine already entered.
Integer TBlocksList::FindInsertIndex(IRoutineInfo* Routine) const {
  TPoint S = Routine->GetBlockStart();
  auto It = std::partition_point(FItems.begin(), FItems.end(), [&](const ComPtr<IRoutineInfo>& R) {
    return ComparePoints(R->GetBlockStart(), S) < 0;
  });
  return Integer(It - FItems.begin());
}

void TBlocksList::InsertSorted(IRoutineInfo* Routine) {
  // Blocks have to enter through here, or the order that the binary search depends on is lost.
  FItems.insert(FItems.begin() + FindInsertIndex(Routine), ComPtr<IRoutineInfo>(Routine));
}

// --- Modules -----------------------------------------------------------------------------------

namespace {

// Ranks of the module's lists, in the order GetSymbolKind searches them, with their kinds.
enum : Byte { rkConstant, rkVariable, rkRoutine, rkOther };
// Indexed by rank, so its order must follow the enum. Symbols of the last list are reported as
// variables.
constexpr Integer RankKinds[] = {skConstant, skVariable, skRoutine, skVariable};

// Foo and Bar give FOO.BAR, an empty qualifier gives just BAR. IndexName and KindOf must both
// build their keys here, or names stored in one case would not be found in another.
std::string FoldedKey(std::string_view Qualifier, std::string_view Name) {
  std::string Key;
  Key.reserve(Qualifier.size() + Name.size() + 1);
  for (char C : Qualifier) Key += UpCaseAscii(C);
  if (!Qualifier.empty()) Key += '.';
  for (char C : Name) Key += UpCaseAscii(C);
  return Key;
}

// Our own symbols hold the name in UTF-8 and hand it over directly; other implementations of the
// interface have to be asked and converted.
AnsiString NameOf(ISymbolInfo* Symbol) {
  if (auto* S = dynamic_cast<TSymbolInfo*>(Symbol)) return S->Name();
  return WideToUtf8(Symbol->GetName());
}

template <class List>
void FindIn(const List& Items, std::string_view Name, IInterfaceList* Out, IModuleInfo* Module) {
  for (const auto& Item : Items) {
    ISymbolInfo* S = Item.Get();
    if (SameName(NameOf(S), Name)) AddSymbolRef(Out, S, Module);
  }
}

}  // namespace

Integer TModuleInfo::GetCount() {
  return Integer(FConstants.size()) + GetVariableCount() + Integer(FRoutines.size() + FOthers.size());
}

// The lists form one sequence: constants, variables, routines, others. Each step subtracts the
// size of the list it passes. With 2 constants and 3 variables, index 4 becomes variable 2, and
// index 5 becomes routine 0. GetCount must add up the same lists, since FindSymbols walks from 0
// to that count.
ComPtr<ISymbolInfo> TModuleInfo::GetItem(Integer Index) {
  if (Index < 0) return {};
  if (size_t(Index) < FConstants.size()) return FConstants[size_t(Index)];
  Index -= Integer(FConstants.size());
  if (Index < GetVariableCount()) return GetVariable(Index);
  Index -= GetVariableCount();
  if (size_t(Index) < FRoutines.size()) {
    IRoutineInfo* R = FRoutines[size_t(Index)].Get();
    return ComPtr<ISymbolInfo>(static_cast<ISymbolInfo*>(R));
  }
  Index -= Integer(FRoutines.size());
  return size_t(Index) < FOthers.size() ? FOthers[size_t(Index)] : ComPtr<ISymbolInfo>();
}

WideString TModuleInfo::GetName() { return Utf8ToWide(FName); }

void TModuleInfo::SetName(const WideString& Value) { FName = WideToUtf8(Value); }

ComPtr<IRoutineInfo> TModuleInfo::GetRoutine(Integer Index) {
  return Index >= 0 && size_t(Index) < FRoutines.size() ? FRoutines[size_t(Index)] : ComPtr<IRoutineInfo>();
}

ComPtr<ISymbolInfo> TModuleInfo::GetVariable(Integer Index) {
  return Index >= 0 && size_t(Index) < FVariables.size() ? FVariables[size_t(Index)] : ComPtr<ISymbolInfo>();
}

void TModuleInfo::FindSymbols(const WideString& Name, IInterfaceList* List) {
  AnsiString N = WideToUtf8(Name);
  for (Integer I = 0, Count = GetCount(); I < Count; ++I) {
    ComPtr<ISymbolInfo> S = GetItem(I);
    if (S && SameName(NameOf(S.Get()), N)) AddSymbolRef(List, S.Get(), this);
  }
}

void TModuleInfo::FindRoutines(const WideString& Name, IInterfaceList* List) {
  AnsiString N = WideToUtf8(Name);
  for (const auto& R : FRoutines) {
    auto* S = static_cast<ISymbolInfo*>(R.Get());
    if (SameName(NameOf(S), N)) AddSymbolRef(List, S, this);
  }
}

void TModuleInfo::FindVariables(const WideString& Name, IInterfaceList* List) {
  AnsiString N = WideToUtf8(Name);
  for (Integer I = 0, Count = GetVariableCount(); I < Count; ++I) {
    ComPtr<ISymbolInfo> S = GetVariable(I);
    if (S && SameName(NameOf(S.Get()), N)) AddSymbolRef(List, S.Get(), this);
  }
}

ComPtr<IRoutineInfo> TModuleInfo::FindRoutineAtEx(const TPoint& Position, bool IncludeExcluded) {
  Integer I = FBlocks.IndexOfBlockAt(Position);
  if (I < 0) return {};
  IRoutineInfo* R = FBlocks.Items(I);
  // An end of (0, 0) was never recorded: the routine counts as open.
  Integer EndLine = R->GetEndPosition().Y;
  // Compares lines alone; the columns were weighed in the block search.
  if (EndLine < Position.Y && EndLine != 0) return {};
  // An excluded routine is dropped after the search has settled on it, so no other block is tried
  // in its place. FindDeclaration asks for excluded routines as well.
  if (!IncludeExcluded && R->GetExcluded()) return {};
  return ComPtr<IRoutineInfo>(R);
}

bool TModuleInfo::KindOf(std::string_view Name, std::string_view Qualifier, Integer& Kind) {
  if (!FRanksBuilt) {
    // Built on the first question; AddSymbol keeps it current from then on.
    FRanksBuilt = true;
    // The flag is set before these loops because IndexName does nothing while it is false.
    for (const auto& S : FConstants) IndexName(NameOf(S.Get()), rkConstant);
    for (const auto& S : FVariables) IndexName(NameOf(S.Get()), rkVariable);
    for (const auto& R : FRoutines) IndexName(NameOf(static_cast<ISymbolInfo*>(R.Get())), rkRoutine);
    for (const auto& S : FOthers) IndexName(NameOf(S.Get()), rkOther);
  }
  // Symbols are indexed under their bare names, so a qualified question finds a symbol whose own
  // name contains the dot, such as Foo.Bar. On a miss Kind keeps its value.
  auto It = FRanks.find(FoldedKey(Qualifier, Name));
  if (It == FRanks.end()) return false;
  Kind = RankKinds[It->second];
  return true;
}

bool TModuleInfo::GetSymbolKind(const WideString& Name, const WideString& Qualifier, Integer& Kind) {
  return KindOf(WideToUtf8(Name), WideToUtf8(Qualifier), Kind);
}

// The lowest rank wins whatever the order of adding: with a constant and a variable both named X,
// the entry stays at 0 and X is reported as a constant. Before the index is built nothing needs
// recording, as KindOf will read the lists themselves.
void TModuleInfo::IndexName(const AnsiString& Name, Byte Rank) {
  if (!FRanksBuilt) return;
  auto [It, Added] = FRanks.try_emplace(FoldedKey({}, Name), Rank);
  if (!Added && Rank < It->second) It->second = Rank;
}

// Sorts the symbol into the first list whose interface it offers, so a symbol that is both
// constant and variable counts as a constant. A null symbol is ignored.
void TModuleInfo::AddSymbol(ISymbolInfo* Symbol) {
  if (!Symbol) return;
  AnsiString Name = NameOf(Symbol);
  if (Supports(Symbol, IConstInfo::IID)) {
    FConstants.emplace_back(Symbol);
    IndexName(Name, rkConstant);
    return;
  }
  if (Supports(Symbol, IVariableInfo::IID)) {
    FVariables.emplace_back(Symbol);
    IndexName(Name, rkVariable);
    return;
  }
  ComPtr<IRoutineInfo> R;
  if (Supports(Symbol, R)) {
    FRoutines.push_back(R);
    IndexName(Name, rkRoutine);
    // Routines of one block start sit together where the new one would go.
    TPoint Start = R->GetBlockStart();
    for (Integer I = FBlocks.FindInsertIndex(R.Get()); I < FBlocks.Count(); ++I) {
      IRoutineInfo* B = FBlocks.Items(I);
      if (B->GetBlockStart() != Start) break;
      // A routine with the same start and name is already among the blocks. The new one stays in
      // FRoutines and in the name index, but a search by position keeps finding the earlier one.
      if (SameName(NameOf(static_cast<ISymbolInfo*>(B)), Name)) return;
    }
    FBlocks.InsertSorted(R.Get());
    return;
  }
  FOthers.emplace_back(Symbol);
  IndexName(Name, rkOther);
}

// The first interface that fits decides, so the order matters: a parameter that also offers
// IVariableInfo must be caught before the test for variables. GetImageName tests in the same
// order, which keeps category and image in step.
WideString TModuleInfo::GetCategoryName(ISymbolInfo* Symbol) {
  if (!Symbol) return {};
  if (Supports(Symbol, IRoutineInfo::IID)) return u"Routines";
  if (Supports(Symbol, IParameterInfo::IID)) return u"Parameters";
  if (Supports(Symbol, IConstInfo::IID)) return u"Constants";
  if (Supports(Symbol, IVariableInfo::IID)) return u"Variables";
  return {};
}

WideString TModuleInfo::GetImageName(ISymbolInfo* Symbol) {
  if (!Symbol) return u"CODEEXPLORER_FOLDER";
  ComPtr<IRoutineInfo> R;
  // A routine without a result type gets the plain routine image, one with a type the function
  // image.
  if (Supports(Symbol, R)) return R->GetResultType().empty() ? u"CODEEXPLORER_ROUTINE" : u"CODEEXPLORER_FUNCTION";
  if (Supports(Symbol, IParameterInfo::IID)) return u"CODEEXPLORER_PARAM";
  if (Supports(Symbol, IConstInfo::IID)) return u"CODEEXPLORER_CONST";
  if (Supports(Symbol, IVariableInfo::IID)) return u"CODEEXPLORER_VAR";
  return {};
}

// --- Units -------------------------------------------------------------------------------------

void TUnit::Release() {
  // fetch_sub returns the count before the decrement, so 1 marks the last reference. The
  // acquire-release order makes what other threads wrote before their own release visible to the
  // thread that deletes.
  if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void TUnit::Parse(const TUnitText& Text) {
  // Parsing comes first: if it throws, the previous module info and parse error stay as they were.
  ComPtr<IModuleInfo> M = ParseText(Text);
  SetParseError({});
  SetModuleInfo(M.Get());
}

// Reads the text from the client's document rather than from a file on disk. The result is false
// without a client, a document for the path, or a text interface on it; FileName is filled in even
// then.
bool TUnit::GetText(TUnitText& Text) {
  Text.FileName = FileName();
  ComPtr<IClient> C = Client();
  if (!C) return false;
  ComPtr<IServerDocument> Doc;
  if (FAILED(C->GetDocumentByPath(Utf8ToWide(FileName()), Doc.Put())) || !Doc) return false;
  ComPtr<ITextDocument> TextDoc;
  if (!Supports(static_cast<IInterface*>(Doc.Get()), TextDoc)) return false;
  AnsiChar* Buffer = nullptr;
  Integer Length = 0;
  TextDoc->GetTextBuffer(Buffer, Length);
  Text.Text.assign(Buffer, size_t(Length));
  // The buffer is ours to free once GetTextBuffer has filled it, and assign has copied the
  // characters by now.
  DisposeTextBuffer(Buffer);
  return true;
}

ComPtr<IModuleInfo> TUnit::CreateModuleInfo(const AnsiString& Name) {
  ComPtr<TModuleInfo> M(new TModuleInfo);
  M->SetName(Name);
  return ComPtr<IModuleInfo>(static_cast<IModuleInfo*>(M.Get()));
}

// --- Cross-reference info ----------------------------------------------------------------------

TCrossInfo::~TCrossInfo() {
  // Handlers go first, so that nothing is told of the units going away. The exchange below empties
  // FUnits before the first Release, so code run by a dying unit finds no list of half-released
  // pointers.
  FChangeHandlers.clear();
  for (TUnit* U : std::exchange(FUnits, {})) U->Release();
}

// This AddRef is the list's own share, paired with the Release in RemoveUnit or in the destructor.
// Handlers are told after the unit is in the list, so they can already find it by name. The name
// is not checked against existing units.
TUnit* TCrossInfo::AddUnit(const AnsiString& FileName) {
  TUnit* U = CreateUnit(FileName);
  U->AddRef();
  FUnits.push_back(U);
  NotifyChange(U, ccAdded);
  return U;
}

Integer TCrossInfo::IndexOfUnit(std::string_view FileName) const {
  for (size_t I = 0; I < FUnits.size(); ++I)
    if (SameText(FUnits[I]->FileName(), FileName)) return Integer(I);
  return -1;
}

TUnit* TCrossInfo::FindUnit(std::string_view FileName) {
  Integer I = IndexOfUnit(FileName);
  return I < 0 ? nullptr : FUnits[size_t(I)];
}

// The unit keeps its object and its place in the list, and no change handler is called. The result
// is its index, or -1 for an unknown name.
Integer TCrossInfo::RenameUnit(const AnsiString& OldFileName, const AnsiString& NewFileName) {
  Integer I = IndexOfUnit(OldFileName);
  if (I >= 0) FUnits[size_t(I)]->SetFileName(NewFileName);
  return I;
}

void TCrossInfo::RemoveUnit(std::string_view FileName) {
  Integer I = IndexOfUnit(FileName);
  if (I < 0) return;
  TUnit* U = FUnits[size_t(I)];
  // Sent while the unit is still listed and referenced, so handlers can use it.
  NotifyChange(U, ccRemoving);
  // A handler may have changed the list meanwhile: find the unit again.
  auto It = std::find(FUnits.begin(), FUnits.end(), U);
  // A handler has removed the unit itself, and the list's reference went with it; a second Release
  // would take away someone else's.
  if (It == FUnits.end()) return;
  FUnits.erase(It);
  U->Release();
}

// Units are asked in list order and the first that knows the name decides, so a later unit with
// the same name has no say.
bool TCrossInfo::GetSymbolKind(const WideString& Name, const WideString& Qualifier, Integer& Kind) {
  for (size_t I = 0; I < FUnits.size(); ++I) {
    ComPtr<IModuleInfo> M = GetModuleInfo(FUnits[I]->FileName());
    if (M && M->GetSymbolKind(Name, Qualifier, Kind)) return true;
  }
  return false;
}

void TCrossInfo::RemoveChangeHandler(const TCrossInfoChangeEvent& Handler) {
  // Takes out one entry: a handler registered twice needs two calls.
  auto It = std::find(FChangeHandlers.begin(), FChangeHandlers.end(), Handler);
  if (It != FChangeHandlers.end()) FChangeHandlers.erase(It);
}

void TCrossInfo::NotifyChange(TUnit* Unit, Byte Code) {
  // A copy: a handler may add or remove handlers.
  std::vector<TCrossInfoChangeEvent> Handlers = FChangeHandlers;
  // Going through the copy means that a handler removed during this round is still called once
  // more.
  for (const TCrossInfoChangeEvent& H : Handlers) H(Unit, Code);
}

namespace {

// ASCII alone counts; a byte of a multi-byte UTF-8 character ends the identifier.
bool IsIdentChar(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_';
}

// The identifier that covers column X of line Y of Text; empty when none does.
AnsiString IdentifierAt(std::string_view Text, const TPoint& P) {
  size_t Start = 0;
  for (Integer Line = 0; Line < P.Y; ++Line) {
    size_t Break = Text.find('\n', Start);
    if (Break == std::string_view::npos) return {};
    Start = Break + 1;
  }
  size_t End = Text.find('\n', Start);
  std::string_view L = Text.substr(Start, End == std::string_view::npos ? std::string_view::npos : End - Start);
  if (!L.empty() && L.back() == '\r') L.remove_suffix(1);
  // A column equal to the length is allowed, so a caret right behind the last character still
  // finds the word. In "x = Foo;" column 7 lies behind Foo: A moves back to 4, B stays at 7.
  if (P.X < 0 || size_t(P.X) > L.size()) return {};
  size_t A = size_t(P.X), B = size_t(P.X);
  while (A > 0 && IsIdentChar(L[A - 1])) --A;
  while (B < L.size() && IsIdentChar(L[B])) ++B;
  // A run that begins with a digit is a number, not a name.
  if (A == B || (L[A] >= '0' && L[A] <= '9')) return {};
  return AnsiString(L.substr(A, B - A));
}

// Takes the first hit that can be jumped to, passing over those without a module, a symbol or a
// line. The module's name serves as the file name. Both targets stay untouched when the result is
// false.
bool FirstDeclared(IInterfaceList* Found, TPoint& TargetPosition, AnsiString& TargetFileName) {
  for (Integer I = 0; I < Found->GetCount(); ++I) {
    ComPtr<ISymbolRefInfo> Ref;
    ComPtr<IInterface> Item = Found->Get(I);
    if (!Supports(Item.Get(), Ref)) continue;
    ComPtr<IModuleInfo> M = Ref->GetModule();
    ComPtr<ISymbolInfo> S = Ref->GetSymbol();
    if (!M || !S || S->GetPosition().Y < 0) continue;
    TargetPosition = S->GetPosition();
    TargetFileName = WideToUtf8(M->GetName());
    return true;
  }
  return false;
}

}  // namespace

// Resolves by name alone, from the nearest scope outwards, so a local hides a unit's symbol of the
// same name. On failure TargetFileName is empty and TargetPosition keeps its old value.
bool TCrossInfo::FindDeclaration(std::string_view FileName, const TPoint& Position, TPoint& TargetPosition,
                                 AnsiString& TargetFileName, bool) {
  TargetFileName.clear();
  TUnit* U = FindUnit(FileName);
  if (!U) return false;
  TUnitText Text;
  if (!U->GetText(Text)) return false;
  AnsiString Name = IdentifierAt(Text.Text, Position);
  if (Name.empty()) return false;
  WideString WName = Utf8ToWide(Name);
  ComPtr<IModuleInfo> Own = GetModuleInfo(U->FileName());
  // The routine the position lies in: its parameters and locals.
  if (Own) {
    ComPtr<IRoutineInfo> R = Own->FindRoutineAtEx(Position, true);
    if (auto* Routine = dynamic_cast<TRoutineInfo*>(R.Get())) {
      for (const auto* Scope : {&Routine->Parameters(), &Routine->Locals()})
        for (const ComPtr<ISymbolInfo>& S : *Scope)
          if (SameName(NameOf(S.Get()), Name) && S->GetPosition().Y >= 0) {
            TargetPosition = S->GetPosition();
            TargetFileName = U->FileName();
            return true;
          }
    }
  }
  // The unit itself, then the other units of the language.
  ComPtr<TInterfaceList> Found(new TInterfaceList);
  // Without module info for this unit the list stays empty, and the search simply moves on to the
  // others.
  if (Own) Own->FindSymbols(WName, Found.Get());
  if (FirstDeclared(Found.Get(), TargetPosition, TargetFileName)) return true;
  for (TUnit* Other : FUnits) {
    if (Other == U) continue;
    ComPtr<IModuleInfo> M = GetModuleInfo(Other->FileName());
    if (!M) continue;
    // The hits left from the previous unit were all refused by FirstDeclared, so there is no point
    // in testing them again.
    Found->Clear();
    M->FindSymbols(WName, Found.Get());
    if (FirstDeclared(Found.Get(), TargetPosition, TargetFileName)) return true;
  }
  TargetFileName.clear();
  return false;
}

}  // namespace qw::crossinfo
