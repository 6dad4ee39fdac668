/*
 * Compiles a script into a program for the machine, runs and steps it, and offers its routines,
 * globals, constants and named items through IDispatch. CompileScript or LoadCompiled creates
 * FCompiler, which holds the tables, and then FProgram, which executes; a program does not exist
 * without its compiler, while CompileOnlyMode leaves a compiler without a program. GetIDsOfNames
 * encodes in an id where the name was found, and Invoke decodes it against the same tables. The
 * compiler and the machine also ask this class for names, and HandleRuntimeError decides whether
 * an error is reported or thrown.
 */
#include "script-engine/pascal/PascalRunner.h"

#include <algorithm>

#include "base/Streams.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/VarArray.h"
#include "script-engine/Startup.h"
#include "script-engine/pascal/Builtins.h"
#include "script-engine/pascal/ExprParser.h"
#include "script-engine/pascal/External.h"
#include "script-engine/pascal/IdentList.h"
#include "script-engine/pascal/Names.h"
#include "script-engine/pascal/Runtime.h"

namespace qw {

QW_CLASS_IMPL(TDelphiRunner, "dcDelphiRunner")
QW_CLASS_IMPL(TGlobalNameCall, "dcDelphiRunner")

namespace {

// Splits the positive ids: identifiers count up from 1 and constants from here. An identifier id
// has to stay below this value, because Invoke reads anything from it upward as a constant.
constexpr DISPID cFirstConstID = 65000;

}  // namespace

TDelphiRunner::TDelphiRunner(TScripterBase* AScripter) : TScriptRunner(AScripter) {}

TDelphiRunner::~TDelphiRunner() { FreeProgram(); }

ComPtr<IDispatch> TDelphiRunner::GetScriptDispatch() { return ComPtr<IDispatch>(static_cast<IDispatch*>(this)); }

// The cached name goes with the program: its id is a position in tables that are being dropped and
// could point at something else in the next script.
void TDelphiRunner::FreeProgram() {
  FProgram.reset();
  FCompiler.reset();
  FCachedName.clear();
}

void TDelphiRunner::CheckCompiled() {
  if (!FProgram) throw Exception("Compile before run");
}

// Passes on the stored limit, so one set before compiling still applies to the new program.
void TDelphiRunner::MakeProgram(const TProgramImage& Image) {
  FProgram = std::make_unique<TBinProg>(Image, this);
  FProgram->MemoryLimit = FMemoryLimit;
}

// A negative limit is stored as 0. The value is kept here as well as in the running program,
// because each compile or load makes a new one.
void TDelphiRunner::SetMemoryLimit(Int64 Bytes) {
  FMemoryLimit = std::max<Int64>(Bytes, 0);
  if (FProgram) FProgram->MemoryLimit = FMemoryLimit;
}

// The old program is freed first, so a failed compile leaves nothing to run. EAbort is the failure
// answered with false; other exceptions pass to the caller.
bool TDelphiRunner::CompileScript(const AnsiString& Text, const AnsiString& FileName) {
  FreeProgram();
  FSource = Text;
  FFileName = FileName;
  FCompiler = std::make_unique<THalCompiler>(Text, FileName, this, nullptr);
  try {
    FCompiler->Compile();
  } catch (const EAbort&) {
    // In CompileOnlyMode the compiler survives a failure, so that GetCompileErrors can still list
    // its errors. Otherwise that method answers null afterwards.
    if (!CompileOnlyMode) FCompiler.reset();
    return false;
  }
  if (!CompileOnlyMode) MakeProgram(FCompiler->Program());
  return true;
}

TIdentList* TDelphiRunner::GetGlobalIdentifiers() { return FCompiler ? &FCompiler->Identifiers() : nullptr; }

const std::vector<TScriptError>* TDelphiRunner::GetCompileErrors() {
  return FCompiler ? &FCompiler->Errors() : nullptr;
}

namespace {

Integer CountLine(const std::vector<Integer>& SortedLines, Integer Line) {
  const auto Range = std::equal_range(SortedLines.begin(), SortedLines.end(), Line);
  return Integer(Range.second - Range.first);
}

}  // namespace

Integer TDelphiRunner::CountBlocksStartingAt(Integer Line) {
  return FCompiler ? CountLine(FCompiler->BlockStarts(), Line) : 0;
}

Integer TDelphiRunner::CountBlocksEndingAt(Integer Line) {
  return FCompiler ? CountLine(FCompiler->BlockEnds(), Line) : 0;
}

void TDelphiRunner::RunMain() {
  CheckCompiled();
  FProgram->RunProgram();
}

void TDelphiRunner::GetGlobalNames(TStrings* Strings) {
  Strings->Clear();
  if (!FCompiler) return;
  TIdentList& L = FCompiler->Identifiers();
  for (Integer I = 0; I < L.Count(); ++I) {
    TIdentListItem* Item = L.Items(I);
    // Scoped names are the routines' parameters, locals and results.
    if (Item->Kind == ikVariable && L.Strings(I).find('.') == AnsiString::npos) Strings->Add(L.Strings(I));
  }
}

void TDelphiRunner::SaveCompiled(TStream& Stream) {
  // Both are required, so a script compiled in CompileOnlyMode cannot be saved.
  if (!FCompiler || !FProgram) throw Exception("Script is not parsed");
  std::string Bytes;
  // The source is empty after LoadCompiled; such a program is saved from what its compiler holds.
  // Either way the bytes are complete before the stream is touched, so a failing compile writes
  // nothing.
  if (!FSource.empty()) {
    // Compiled again under the script's file name, so that its include files are found as before.
    THalCompiler Fresh(FSource, FFileName, this, nullptr);
    Fresh.Compile();
    Bytes = Fresh.SavedProgram();
  } else {
    Bytes = FCompiler->SavedProgram();
  }
  Stream.WriteBuffer(Bytes.data(), Integer(Bytes.size()));
}

void TDelphiRunner::LoadCompiled(TStream& Stream) {
  FreeProgram();
  FSource.clear();
  // The saved program ends where its last section does: what follows in the stream is left there.
  const Int64 Start = Stream.Position();
  // Takes all that is left in the stream, because the program's length is known only after
  // parsing. If reading starts at 100 and the program uses 150 bytes, the position is set back to
  // 250.
  std::string Bytes(size_t(Stream.Size() - Start), '\0');
  Stream.ReadBuffer(Bytes.data(), Integer(Bytes.size()));
  TProgramImage Image;
  size_t Consumed = 0;
  FCompiler = THalCompiler::FromSavedProgram(Bytes, this, Image, &Consumed);
  Stream.SetPosition(Start + Int64(Consumed));
  MakeProgram(Image);
}

// Value is emptied first and receives the result only at the end, so an expression that throws
// leaves it empty. An empty expression is no error and gives an empty value.
void TDelphiRunner::Evaluate(const AnsiString& Expression, Variant& Value) {
  Value = Variant();
  if (Expression.empty()) return;
  if (Expression[0] == '@') {
    // A routine of this script as a value (an event handler).
    const std::string_view Name = std::string_view(Expression).substr(1);
    if (GetDispID(Name) == -1) throw EScriptError("Undeclared identifier: '%s'", {AnsiString(Name)});
    Value = ScriptMethodVariant(this, Name);
    return;
  }
  TExprParser Parser;
  Parser.Runner = this;
  Parser.SetSource(Expression.c_str());
  Variant Result;
  Parser.WholeExpression(Result);
  Value = std::move(Result);
}

TScriptDebugger* TDelphiRunner::GetDebugger() {
  // The cast gives null when the scripter's debugger is of another class. OnGetDebugger is asked
  // in that case too, and also when there is no scripter.
  TScriptDebugger* Debugger = Scripter ? dynamic_cast<TScriptDebugger*>(Scripter->GetDebugger()) : nullptr;
  if (OnGetDebugger) OnGetDebugger(this, Debugger);
  return Debugger;
}

void TDelphiRunner::Reset() {
  if (FProgram) FProgram->IP = -1;
}

void TDelphiRunner::Halt() {
  if (FProgram) FProgram->Stop = true;
}

void TDelphiRunner::Abort() {
  if (TBinProg* Program = FProgram.get()) Program->Abort();
}

void TDelphiRunner::TraceInto() {
  CheckCompiled();
  FProgram->DebugMode = true;
  // The step request has to be in place before Run starts the machine.
  FProgram->StepInto();
  FProgram->Run();
}

void TDelphiRunner::StepOver() {
  CheckCompiled();
  FProgram->StepOver();
  FProgram->Run();
}

void TDelphiRunner::Resume() {
  CheckCompiled();
  ResumeRun(*FProgram);
}

Integer TDelphiRunner::GetCurrentLine() {
  if (!FProgram) return -1;
  const auto& Code = FProgram->Image().Code;
  const Integer IP = FProgram->IP;
  // The last instruction does not count as a current line: with 10 instructions, positions 0 to 8
  // give a line and 9 gives -1. ErrorPosition below accepts 9 as well.
  if (IP < 0 || IP > Integer(Code.size()) - 2) return -1;
  return Code[size_t(IP)].Line;
}

// Line and Column are written only on success, so a caller that may get false must set them
// beforehand, as HandleRuntimeError does.
bool TDelphiRunner::ErrorPosition(Integer& Line, Integer& Column) const {
  if (!FProgram) return false;
  const auto& Code = FProgram->Image().Code;
  const Integer At = FProgram->ErrorIP;
  if (At < 0 || At >= Integer(Code.size())) return false;
  Line = Code[size_t(At)].Line;
  Column = Code[size_t(At)].Column;
  return true;
}

void TDelphiRunner::HandleError(TObject* Sender, const EXCEPINFO& ExcepInfo, Integer CharNo, Integer LineNo,
                                bool& Handled) {
  TScriptRunner::HandleError(Sender, ExcepInfo, CharNo, LineNo, Handled);
}

// While references are out, deletion is left to the Release that drops the last one. The caller
// must not use the runner after this call, since it may already be gone.
void TDelphiRunner::ReleaseRunner() {
  if (FRefCount.load() > 0) FFreeOnRelease = true;
  else delete this;
}

// --- IDispatch ---------------------------------------------------------------------------------

HRESULT TDelphiRunner::QueryInterface(const GUID& IID, void** Obj) {
  if (IID == IDispatch::IID || IID == IInterface::IID) {
    *Obj = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *Obj = nullptr;
  return E_NOINTERFACE;
}

Integer TDelphiRunner::AddRef() { return ++FRefCount; }

Integer TDelphiRunner::Release() {
  const Integer N = --FRefCount;
  // Reaching zero alone does not delete: until ReleaseRunner has been called, the runner lives on
  // without references. N is a local copy, so returning it does not touch the deleted object.
  if (N == 0 && FFreeOnRelease) delete this;
  return N;
}

HRESULT TDelphiRunner::GetTypeInfoCount(Integer* Count) {
  *Count = 0;
  return S_OK;
}

HRESULT TDelphiRunner::GetTypeInfo(Integer, LCID, ITypeInfo** TypeInfo) {
  if (TypeInfo) *TypeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT TDelphiRunner::GetIDsOfNames(const GUID&, const WideString* Names, Integer NameCount, LCID, DISPID* DispIDs) {
  if (NameCount <= 0) return S_OK;
  // Only the first name is looked up; further ones would be argument names, which get -1.
  for (Integer I = 1; I < NameCount; ++I) DispIDs[I] = -1;
  const AnsiString Name = WideToUtf8(Names[0]);
  DISPID ID = -1;
  // Compared exactly, case included, so another spelling of the same name takes the full lookup.
  // Only successful lookups are remembered.
  if (!FCachedName.empty() && Name == FCachedName) {
    ID = FCachedID;
  } else if (const TNameMeaning M = ResolveName(*this, Name, cDispatchOrder); M.Found) {
    // The step that matched picks the range of the id: identifier index 4 becomes 5, and constant
    // index 3 becomes 65003. Invoke undoes the same arithmetic, so the two have to change
    // together.
    switch (M.Step) {
      case TNameStep::NamedItem: ID = -1 - M.Index; break;
      case TNameStep::DeclaredConstant: ID = cFirstConstID + M.Index; break;
      default: ID = M.Index + 1;  // an identifier
    }
  }
  DispIDs[0] = ID;
  if (ID == -1) return DISP_E_UNKNOWNNAME;
  FCachedName = Name;
  FCachedID = ID;
  return S_OK;
}

HRESULT TDelphiRunner::Invoke(DISPID DispID, const GUID&, LCID, Word Flags, DISPPARAMS& Params, Variant* VarResult,
                              EXCEPINFO* ExcepInfo, Cardinal*) {
  ComPtr<IDispatch> Self(this);  // a call may release the scripter's own reference
  AnsiString Source;
  try {
    CheckCompiled();
    const bool WantsResult = VarResult != nullptr;
    // Negative ids stand for named items, for example -3 for index 2. A request that is no read,
    // or has no place for a result, still succeeds without doing anything.
    if (DispID < 0 && DispID >= -65534) {
      const Integer Index = -1 - DispID;
      if (Index >= NamedItemCount()) return DISP_E_MEMBERNOTFOUND;
      if (WantsResult && (Flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) *VarResult = Variant(NamedItem(Index));
      return S_OK;
    }
    if (DispID <= 0) return DISP_E_MEMBERNOTFOUND;
    if (DispID >= cFirstConstID) {
      TDeclConstList& Consts = FCompiler->DeclaredConstants();
      const Integer Index = DispID - cFirstConstID;
      if (Index >= Consts.Count()) return DISP_E_MEMBERNOTFOUND;
      // A constant is fetched only for a property read. Other flags return S_OK and leave the
      // result as it was, so a write to a constant is ignored.
      if (WantsResult && (Flags & DISPATCH_PROPERTYGET)) Consts.GetValue(Consts.Strings(Index), *VarResult);
      return S_OK;
    }
    TIdentList& L = FCompiler->Identifiers();
    if (DispID - 1 >= L.Count()) return DISP_E_MEMBERNOTFOUND;
    TIdentListItem* Entry = L.Items(DispID - 1);
    // Kept outside the try block so that the handler below can name the entry as the source of the
    // error.
    Source = Entry->Name;
    Variant Temp;
    // Gives the code below a result to write to even when the caller wants none.
    Variant& Result = VarResult ? *VarResult : Temp;
    const bool IsRoutine = Entry->Kind == ikProcedure || Entry->Kind == ikFunction;
    if (IsRoutine && (Flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) {
      const Integer Count = Integer(Entry->Parameters.size());
      // Defaults belong to trailing parameters: three parameters with one default accept two or
      // three arguments.
      const Integer Required = Count - Integer(Entry->Defaults.size());
      if (Integer(Params.ArgCount) < Required || Integer(Params.ArgCount) > Count) {
        if (ExcepInfo) ExcepInfo->Description = u"Bad parameters count";
        return DISP_E_BADPARAMCOUNT;
      }
      RunEntry(Entry, Params, Result);
      return S_OK;
    }
    // A routine's parameters, locals and result ("P.X") live only while it runs: no global to read.
    if (!IsRoutine && Entry->Value < GlobalBase) return DISP_E_MEMBERNOTFOUND;
    // Callers may combine the method and property-read flags because the syntax does not tell them
    // apart. Dropping the method bit leaves a plain read, and a variable asked for as a method
    // alone is read too.
    const Word Kind = Flags & ~DISPATCH_METHOD;
    if (Kind == DISPATCH_PROPERTYGET || (Flags == DISPATCH_METHOD && !IsRoutine)) {
      Variant Value = FProgram->Global(Entry->Value - GlobalBase);
      if (Params.ArgCount == 0) {
        Result = Value;
      } else {
        // Arguments arrive last first, so the final slot holds the first index. Only that one is
        // used: it selects an array element, an item of an object's default property, or a
        // character of the value's text.
        const Integer Index = DerefVariant(Params.Args[Params.ArgCount - 1]).AsInteger();
        if (VarIsArray(Value)) {
          Result = VarArrayGet(Value, {Index});
        } else if (Value.Type() == varDispatch) {
          ComPtr<IDispatch> D;
          VariantToDispatch(Value, D);
          GetDefaultIndexed(D.Get(), Variant(Index), Result);
        } else {
          CharAt(VarToStr(Value), Index, Result);
        }
      }
      return S_OK;
    }
    if (Kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      if (Params.ArgCount < 1) return DISP_E_BADPARAMCOUNT;
      SetGlobal(Entry, Params);
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& E) {
    // A routine called from inside a protected block (an event handler that a statement in a try
    // fired) lets its error go on to that block as it is.
    if ((Scripter && Scripter->UseExceptions) || ProtectedBlockOnThread()) throw;
    // A stack overflow of a routine called from inside a run goes on to that run, as the
    // machine's own does.
    if (E.Is<EScriptStackOverflow>() && ScriptRunsOnThread() > 0) throw;
    EXCEPINFO Local;
    // The handler needs a record to fill even when the caller passed none.
    EXCEPINFO& Info = ExcepInfo ? *ExcepInfo : Local;
    Info.Description = Utf8ToWide(E.Message);
    Info.Source = Utf8ToWide(Source);
    // Throws when no OnError is assigned, so the return below is reached only after OnError took
    // the error, or when there was no program at all.
    if (FProgram) HandleRuntimeError(*FProgram, "", DISP_E_EXCEPTION, Info);
    return DISP_E_EXCEPTION;
  }
}

bool TDelphiRunner::RoutineParameters(std::string_view Name, std::vector<bool>& ByReference, Integer& Optional) {
  const DISPID Id = GetDispID(Name);
  TIdentList* Idents = GetGlobalIdentifiers();
  // Lets through identifier ids only: a miss or a named item is below 1, and constants start at
  // cFirstConstID. Identifier ids are one above the index, so an id equal to Count is still valid.
  if (!Idents || Id < 1 || Id >= cFirstConstID || Id > Idents->Count()) return false;
  const TIdentListItem* Entry = Idents->Items(Id - 1);
  if (Entry->Kind != ikProcedure && Entry->Kind != ikFunction) return false;
  ByReference.clear();
  for (const TIdentParameter& P : Entry->Parameters) ByReference.push_back(P.Mode == pmVar);
  Optional = Integer(Entry->Defaults.size());
  return true;
}

void TDelphiRunner::RunEntry(TIdentListItem* Entry, DISPPARAMS& Params, Variant& Result) {
  // An entry without a name stands for the main program, which takes no arguments and leaves
  // Result alone.
  if (Entry->Name.empty()) {
    FProgram->RunProgram();
    return;
  }
  // The span refers to the caller's own arguments in their dispatch order, last first.
  FProgram->CallRoutine(Entry->Value, std::span<Variant>(Params.Args, Params.ArgCount), Entry, &Result);
}

// The new value is at index 0 and the indices follow in reverse. Writing V to A[1, 2] arrives as
// (V, 2, 1), and the loop from the end restores 1, 2.
void TDelphiRunner::SetGlobal(TIdentListItem* Entry, DISPPARAMS& Params) {
  Variant& Target = FProgram->Global(Entry->Value - GlobalBase);
  const Variant& Value = DerefVariant(Params.Args[0]);
  if (Params.ArgCount < 2) {
    Target = Value;
    return;
  }
  std::vector<Integer> Indices;
  for (Integer I = Integer(Params.ArgCount) - 1; I >= 1; --I)
    Indices.push_back(DerefVariant(Params.Args[I]).AsInteger());
  VarArrayPutIndexed(Target, Value, Indices);
}

// --- What the compiler asks --------------------------------------------------------------------

bool TDelphiRunner::HasNamedItem(std::string_view Name) {
  Integer Index;
  return TScriptRunner::FindNamedItem(Name, Index);
}

// Answers only for a global name with native code. A record without it counts as not found here,
// although the lookup by record still returns it.
bool TDelphiRunner::FindGlobalName(std::string_view Name, TNativeShape& Shape) {
  const TGlobalNameRecord* Record = FindGlobalName(Name);
  if (!Record || !Record->Native.Code) return false;
  Shape = Record->Native.Shape;
  return true;
}

const TGlobalNameRecord* TDelphiRunner::FindGlobalName(std::string_view Name) {
  Integer Index;
  if (!Scripter || !Scripter->FindGlobalName(Name, Index)) return nullptr;
  // Null when the object stored under the name is of another class, so callers have to check the
  // result even for a known name.
  return dynamic_cast<TGlobalNameCall*>(Scripter->GlobalNames()->Objects(Index));
}

bool TDelphiRunner::ResolveIdentifier(std::string_view Name, Variant& Value) {
  return Scripter && Scripter->ResolveIdentifier(AnsiString(Name), Value);
}

// Value goes in as the number before the suffix and is replaced only if the scripter accepts the
// suffix; after a refusal it is unchanged.
bool TDelphiRunner::CheckConstantSuffix(std::string_view Suffix, Variant& Value) {
  if (!Scripter) return false;
  Extended X = Value.AsDouble();
  if (!Scripter->CheckConstantSuffix(AnsiString(Suffix), X)) return false;
  Value = Variant(X);
  return true;
}

// --- What the machine asks ---------------------------------------------------------------------

TIdentList* TDelphiRunner::Identifiers() { return FCompiler ? &FCompiler->Identifiers() : nullptr; }

bool TDelphiRunner::FindNamedItem(std::string_view Name, Variant& Item, Integer& Index) {
  if (!TScriptRunner::FindNamedItem(Name, Index) || !NamedItem(Index)) return false;
  Item = Variant(NamedItem(Index));
  return true;
}

TDeclConstList* TDelphiRunner::DeclaredConstants() { return FCompiler ? &FCompiler->DeclaredConstants() : nullptr; }

// For a module named Data the prefix is "TData.", and for a form class TForm1 it is "TForm1.". A
// missing owner gives an empty prefix, which makes the matching lookup step give up.
void TDelphiRunner::MemberScopes(AnsiString& Module, AnsiString& Form) {
  Module = ModuleOwner ? "T" + ModuleOwner->Name() + "." : AnsiString();
  const AnsiString FormClass = GetFormClassName();
  Form = FormClass.empty() ? AnsiString() : FormClass + ".";
}

std::span<IDispatch* const> TDelphiRunner::GlobalItems() {
  // Asked by every call by name: made again only when the named items changed.
  if (FGlobalsVersion == NamedItemsVersion()) return FGlobalDispatches;
  FGlobalsVersion = NamedItemsVersion();
  FGlobalDispatches.clear();
  // Named through the base class, because this class has a method of the same name that returns
  // the span being built.
  for (const AnsiString& Name : TScriptRunner::GlobalItems()) {
    Integer Index;
    if (TScriptRunner::FindNamedItem(Name, Index) && NamedItem(Index)) FGlobalDispatches.push_back(NamedItem(Index));
  }
  return FGlobalDispatches;
}

void TDelphiRunner::HandleRuntimeError(TBinProg& Program, std::string_view Source, HRESULT Code, EXCEPINFO& Info) {
  // These cases go past OnError and throw, so that a try block of the script or the calling code
  // can deal with the error.
  const bool Raises = Program.InProtectedBlock() || (Scripter && Scripter->UseExceptions);
  if (!Raises && OnError) {
    // For DISP_E_EXCEPTION the callee has already put its text into Info; for other codes the text
    // is made from the code.
    if (Code != DISP_E_EXCEPTION) {
      Info.Description = Utf8ToWide(DispatchErrorText(Code));
      Info.Source = Utf8ToWide(Source);
    }
    Integer Line = 0, Column = 0;
    ErrorPosition(Line, Column);
    bool Handled = false;
    OnError(this, Info, Column, Line, Handled);
    ErrorLine = Line;
    ErrorChar = Column;
    ErrorMessage = WideToUtf8(Info.Description);
    // An error nobody handled ends the run: Stop is raised and the position becomes -1, the same
    // value that Reset sets. A handled one leaves the machine where it was.
    if (!Handled) {
      Program.Stop = true;
      Program.IP = -1;
    }
    return;
  }
  // Inside a protected block the script may catch it; without a handler the run stops and the
  // error reaches the caller.
  AnsiString Text = WideToUtf8(Info.Source);
  // The source goes on a line of its own above the description, and is left out when empty so that
  // the message does not begin with a blank line.
  if (!Text.empty()) Text += "\r\n";
  throw EScriptError(Text + WideToUtf8(Info.Description));
}

// Wraps a bare message in an EXCEPINFO for the common handler and answers whether it was handled,
// leaving the consequence to the caller.
bool TDelphiRunner::HandleError(std::string_view Message, Integer Column, Integer Line) {
  EXCEPINFO Info;
  Info.Description = Utf8ToWide(Message);
  bool Handled = false;
  TScriptRunner::HandleError(this, Info, Column, Line, Handled);
  return Handled;
}

void Initialize_dcDelphiRunner() { RegisterDelphiRunner(); }

// Language and built-in routines are registered for the same runner class, and the hook for
// external calls is set along with them.
void RegisterDelphiRunner() {
  RegisterQuillPascalLanguage(TDelphiRunner::StaticClass());
  RegisterBuiltins(TDelphiRunner::StaticClass());
  SetExternalCallHook(CallExternalProcStatement);
}

}  // namespace qw
