/*
 * Compares script values, passes calls on to dispatch objects and turns failures into texts or
 * exceptions. A call by name goes from InvokeMember to InvokeByName, which looks up the
 * identifier, and on to InvokeDispID, which builds the call and runs Invoke; ResolveDispatchName
 * instead searches several objects for one that answers the name. Arguments enter this path last
 * first, and Found reports success while Code carries the call's result. The functions keep no
 * state of their own: debugger and error handler are reached through the site object passed in.
 */
#include "script-engine/pascal/Runtime.h"

#include "base/Dispatch.h"
#include "base/Filer.h"
#include "base/Guid.h"
#include "base/Strings.h"
#include "base/Format.h"
#include "base/VarArray.h"
#include "script-engine/pascal/BinProg.h"
#include "script-engine/pascal/IdentList.h"
#include "script-engine/pascal/Names.h"
#include "script-engine/core/EngineRoutines.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

QW_CLASS_IMPL(ECompilerError, "dcRuntime")

bool ScriptLike(std::string_view Text, std::string_view Mask) { return WildcardMatch(Text, Mask, false); }

namespace {

// Empty counts as ordinal here although it has no number, so that VariantsEqual decides its cases
// itself instead of handing them to the Variant comparison.
bool IsOrdinalType(TVarType T) {
  return T == varEmpty || T == varNull || T == varSmallint || T == varInteger || T == varDispatch;
}

}  // namespace

Int64 VariantOrdinal(const Variant& V) {
  switch (V.Type()) {
    case varNull: return 0;
    case varSmallint:
    case varInteger: return V.AsInteger();
    case varDispatch: return Int64(reinterpret_cast<std::intptr_t>(V.RawPointer()));
    // Empty lands here too and shares -1 with real values, so a caller must test for Empty before
    // it compares ordinals.
    default: return -1;
  }
}

bool VariantsEqual(const Variant& A, const Variant& B) {
  if (A.Type() == varDispatch && B.Type() == varDispatch) {
    // Two different wrappers of one object have different interface pointers, so the objects
    // behind them are compared first. When nothing is wrapped, or the objects differ, the pointers
    // themselves decide further down.
    TObject* Wrapped = GetWrappedObject(static_cast<IDispatch*>(A.RawPointer()));
    if (Wrapped && Wrapped == GetWrappedObject(static_cast<IDispatch*>(B.RawPointer()))) return true;
  }
  if (!IsOrdinalType(A.Type()) || !IsOrdinalType(B.Type())) return A == B;
  // Without these two tests Empty would equal the Integer -1, because VariantOrdinal gives -1 for
  // both. Past them Null, numbers and pointers mix freely: Null = 0 is True, and so is a nil
  // dispatch = 0.
  if (A.Type() == varEmpty) return B.Type() == varEmpty;
  if (B.Type() == varEmpty) return false;
  return VariantOrdinal(A) == VariantOrdinal(B);
}

void CompareEqual(Variant& Result, const Variant& A, const Variant& B, bool Negate) {
  Result = Negate != VariantsEqual(A, B);
}

void MakeVariantArray(Variant& Result, Integer Count) { Result = VarArrayCreate({0, Count - 1}, varVariant); }

void VarArrayPutIndexed(Variant& Array, const Variant& Value, std::span<const Integer> Indices) {
  VarArrayPut(Array, Value, Indices);
}

void CharAt(std::string_view Text, Integer Position, Variant& Result) {
  // The lower bound is tested before the cast, since a negative Position would turn into a huge
  // size_t. Positions count bytes: for "abc", 3 gives "c", while 0 and 4 give the empty text.
  if (Position >= 1 && size_t(Position) <= Text.size()) Result = Text.substr(size_t(Position) - 1, 1);
  else Result = std::string_view();
}

// A nil Disp leaves Result, Found and Code as the caller set them, so callers must initialise all
// three. An unknown name clears Result and Found but still leaves Code alone.
void InvokeByName(IDispatch* Disp, std::u16string_view Name, Variant* Params, Variant& Result, bool& Found,
                  HRESULT& Code, EXCEPINFO* ExcepInfo, Word Flags, Integer ArgCount) {
  if (!Disp) return;
  Result = Variant();
  Found = false;
  WideString Member(Name);
  DISPID Id = DISPID_UNKNOWN;
  if (Disp->GetIDsOfNames(GUID_NULL, &Member, 1, 0, &Id) != S_OK) return;
  InvokeDispID(Disp, Id, Params, Result, Found, Code, ExcepInfo, Flags, ArgCount);
}

void InvokeDispID(IDispatch* Disp, Integer Id, Variant* Params, Variant& Result, bool& Found, HRESULT& Code,
                  EXCEPINFO* ExcepInfo, Word Flags, Integer ArgCount) {
  Result = Variant();
  // A property put must label its value with this reserved identifier. Call stores the variable's
  // address, so it has to live until Invoke returns.
  DISPID PutId = DISPID_PROPERTYPUT;
  DISPPARAMS Call;
  if (ArgCount > 0) {
    Call.Args = Params;
    Call.ArgCount = Cardinal(ArgCount);
  }
  if (Flags == DISPATCH_PROPERTYPUT) {
    Call.NamedArgs = &PutId;
    Call.NamedArgCount = 1;
  }
  Code = Disp->Invoke(Id, GUID_NULL, 0, Flags, Call, &Result, ExcepInfo, nullptr);
  Found = Code == S_OK;
}

bool InvokeMember(IDispatch* Disp, std::u16string_view Name, Integer ArgCount, AnsiString& ErrorText, Variant& Result,
                  Variant* Params) {
  EXCEPINFO Info;
  bool Found = false;
  HRESULT Code = S_OK;
  // Both flags are passed because a name alone does not tell a parameterless method from a
  // property; the object picks the one it has.
  InvokeByName(Disp, Name, Params, Result, Found, Code, &Info, DISPATCH_METHOD | DISPATCH_PROPERTYGET, ArgCount);
  if (Found) {
    ErrorText.clear();
    return true;
  }
  // When the name was unknown or Disp was nil, Invoke never ran and Info is still as constructed.
  ErrorText = WideToUtf8(Info.Description);
  return false;
}

HRESULT GetDefaultIndexed(IDispatch* Disp, const Variant& Index, Variant& Result) {
  // DISPPARAMS wants a pointer to a writable argument, so the constant Index is copied first.
  Variant Arg = Index;
  DISPPARAMS Call;
  Call.Args = &Arg;
  Call.ArgCount = 1;
  return Disp->Invoke(DISPID_VALUE, GUID_NULL, 0, DISPATCH_PROPERTYGET, Call, &Result, nullptr, nullptr);
}

namespace {

/// A site that knows only global items: what ResolveDispatchName is given.
class TItemsSite : public TBinProgSite {
public:
  explicit TItemsSite(std::span<IDispatch* const> Items) : FItems(Items) {}
  std::span<IDispatch* const> GlobalItems() override { return FItems; }

private:
  std::span<IDispatch* const> FItems;
};

}  // namespace

// Leaves the search to ResolveName, limited to the three steps listed, and then calls what it
// found. When nothing is found, Code keeps the caller's value and Found is False.
void ResolveDispatchName(std::span<const ComPtr<IDispatch>> WithObjects, std::span<IDispatch* const> GlobalItems,
                         const AnsiString* ExceptionMessage, std::u16string_view Name, Variant* Params, Variant& Result,
                         bool& Found, HRESULT& Code, EXCEPINFO* ExcepInfo, Word Flags, Integer ArgCount) {
  static constexpr TNameStep Steps[] = {TNameStep::WithMember, TNameStep::ItemMember, TNameStep::ExceptionMessage};
  Found = false;
  Result = Variant();
  TItemsSite Site(GlobalItems);
  TNameContext Context;
  Context.With = WithObjects;
  // The comparison is exact: a put, or a call with just one of the two flags, never sees the
  // exception message.
  if (Flags == (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) Context.ExceptionMessage = ExceptionMessage;
  const TNameMeaning M = ResolveName(Site, WideToUtf8(Name), Steps, Context);
  if (!M.Found) return;
  if (M.Step == TNameStep::ExceptionMessage) {
    Result = M.Value;
    Found = true;
    return;
  }
  // Params come last first, as in a dispatch call.
  TCallArgs Args(size_t(std::max(ArgCount, 0)));
  // CallMember is given the arguments in source order, so they are turned round: with three of
  // them, Args[0] takes Params[2] and Args[2] takes Params[0].
  for (size_t I = 0; I < Args.size(); ++I) Args[I] = Params[Args.size() - 1 - I];
  EXCEPINFO Local;
  Code = CallMember(M.Object, M.Wrapper, M.Member, Flags, Args.Span(), Result, ExcepInfo ? *ExcepInfo : Local);
  Found = Code == S_OK;
}

// Lists the same codes as DispatchErrorText, and a code added to one belongs in the other. Others,
// such as DISP_E_EXCEPTION, answer False.
bool IsDispatchError(HRESULT Code) {
  switch (Code) {
    case DispUnknownIdentifier:
    case DISP_E_UNKNOWNINTERFACE:
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_PARAMNOTFOUND:
    case DISP_E_TYPEMISMATCH:
    case DISP_E_NONAMEDARGS:
    case DISP_E_BADVARTYPE:
    case DISP_E_OVERFLOW:
    case DISP_E_BADPARAMCOUNT:
    case DISP_E_PARAMNOTOPTIONAL:
    case E_OUTOFMEMORY: return true;
    default: return false;
  }
}

AnsiString DispatchErrorText(HRESULT Code) {
  switch (Code) {
    // The text ends after the colon because the name is not known here.
    case DispUnknownIdentifier: return "Unknown identifier: ";
    case DISP_E_UNKNOWNINTERFACE: return "Unknown interface";
    case DISP_E_MEMBERNOTFOUND: return "Property does not exist or is readonly";
    case DISP_E_PARAMNOTFOUND: return "Parameter not fond";
    case DISP_E_TYPEMISMATCH: return "Parameter type mismatch";
    case DISP_E_NONAMEDARGS: return "Named arguments are not supported";
    case DISP_E_BADVARTYPE: return "One of the params is not a valid variant type";
    case DISP_E_OVERFLOW:
    case DISP_E_BADPARAMCOUNT: return " Wrong  number of params";
    case DISP_E_PARAMNOTOPTIONAL: return "A required parameter was omitted";
    case E_OUTOFMEMORY: return "Not enough storage is available to complete this operation.";
    default: return "Unknown error";
  }
}

void WriteConstValue(TWriter& Writer, const Variant& Value) { Writer.WriteVariant(Value); }

void ReadConstValue(TReader& Reader, Variant& Value) {
  // NextValue looks at the type tag without consuming it, so the read that follows still finds the
  // whole value.
  switch (Reader.NextValue()) {
    case vaInt8: Value = Integer(Reader.ReadInteger()); break;
    case vaUTF8String: Value = Reader.ReadString(); break;
    default: Value = Reader.ReadVariant();
  }
}

void WriteIdentList(TWriter& Writer, TIdentList& List) { List.SaveToWriter(Writer); }
void ReadIdentList(TReader& Reader, TIdentList& List) { List.LoadFromReader(Reader); }

// The debugger is fetched from the runner on each call and not kept, so a replaced or removed one
// takes effect at once.
bool IsStepping(TBinProgSite& Runner) {
  TScriptDebugger* D = Runner.GetDebugger();
  return D && D->IsStepping();
}

void SetStepping(TBinProgSite& Runner, bool Value) {
  if (TScriptDebugger* D = Runner.GetDebugger()) D->SetStepping(Value);
}

bool IsTerminated(TBinProgSite& Runner) {
  TScriptDebugger* D = Runner.GetDebugger();
  return D && D->IsTerminated();
}

void SetPaused(TBinProgSite& Runner, bool Value) {
  if (TScriptDebugger* D = Runner.GetDebugger()) D->SetPaused(Value);
}

void ResumeRun(TBinProg& Program) { Program.Run(); }

AnsiString CompileErrorText(std::string_view Message, Integer Column, Integer Line) {
  return Format("Error at Line: %d  Char: %d\r\n%s", {Line, Column, AnsiString(Message)});
}

// HandleError runs before IsSilent is asked, so the runner learns of the error even in a silent
// run. Each path ends in an exception, as the declaration promises: Abort raises the silent one.
void RaiseCompileError(TObject* Sender, TCompileErrorSite* Runner, std::string_view Message, Integer Column,
                       Integer Line) {
  if (Runner) {
    EXCEPINFO Info;
    Info.Description = Utf8ToWide(Message);
    bool Handled = false;
    Runner->HandleError(Sender, Info, Column, Line, Handled);
    if (Handled || Runner->IsSilent()) Abort();
  }
  throw ECompilerError(CompileErrorText(Message, Column, Line));
}

}  // namespace qw
