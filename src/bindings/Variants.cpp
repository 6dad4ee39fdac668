// The variants unit for scripts: testing, converting, comparing and building variants and variant
// arrays, the variant errors and exception classes, the custom variant types and their two
// interfaces, the unit's constants and its Null rules.
//
// Scripts hand the custom types' members TVarData records. A record a script holds is plain data,
// so it may carry only values without references (numbers, dates, Booleans, Empty, Null) or a
// value of a type whose data is plain (one a script made); anything else is refused rather than
// read as an address.
//
// The Null rules and the packing switches govern the variant arithmetic of the whole module, so
// scripts read them and do not change them; NullAsStringValue is the scripts' own (the text
// their VarToStr makes of Null). EmptyParam is read-only.
#include <vector>

#include "base/CustomVariants.h"
#include "base/DateTime.h"
#include "base/Strings.h"
#include "base/VarArray.h"
#include "bindings/Binding.h"
#include "bindings/DispatchMethods.h"
#include "bindings/SystemRecords.h"
#include "bindings/Units.h"

namespace qw {

namespace {

using namespace bind;

// Gives scripts a table that maps Pascal names and signatures to variant routines, many of them
// small adapters written in place. Integers and FromRecords turn a script's array argument into a
// C++ list, and a single value is taken as a list of one. Members that work on records follow one
// path: VarDataRecord checks the object, FromRecord copies its bytes into a Variant, the custom
// type or interface works on that copy, and InPlace or IntoRecord stores a result through
// ToRecord. The only state kept here is the text for Null, shared by VarToStr, VarToWideStr,
// NullAsStringValue and ResetVariantSettings.
AnsiString& ScriptNullText() {
  static AnsiString S;
  return S;
}
// Null is tested first, so it takes the scripts' own text and does not reach the module's
// VarToStr. After a script sets NullAsStringValue to 'none', its VarToStr(Null) gives 'none'.
// Empty is not Null and still goes to VarToStr.
AnsiString ScriptVarToStr(const Variant& V) { return VarIsNull(V) ? ScriptNullText() : VarToStr(V); }

/// A script's array argument as integers (bounds, indices).
std::vector<Integer> Integers(const Variant& Value) {
  // The tests and reads below work on the dereferenced value, not on the argument as it arrived.
  const Variant& V = DerefVariant(Value);
  std::vector<Integer> Out;
  // A lone value counts as a list of one, so 5 gives {5}. Empty has no special case here, unlike
  // in FromRecords: it goes through AsInteger like other values.
  if (!VarIsArray(V)) {
    Out.push_back(V.AsInteger());
    return Out;
  }
  // Both bounds come from the array and are inclusive, so it need not start at 0: bounds 1 to 3
  // fill Out[0] to Out[2]. A high bound below the low one gives an empty list. Only the first
  // dimension is walked.
  for (Integer I = VarArrayLowBound(V, 1), Hi = VarArrayHighBound(V, 1); I <= Hi; ++I)
    Out.push_back(VarArrayGet(V, {I}).AsInteger());
  return Out;
}

// --- TVarData records --------------------------------------------------------------------------

/// Whether a value of type T can live in a script's record: no reference, no address.
bool IsPlainVarType(TVarType T) {
  // This is a list of what is allowed, so a type code not named here is refused unless a custom
  // type vouches for it. Strings, interfaces and arrays are left out because their data is a
  // pointer. FromRecord and ToRecord both rely on this test, so adding a type that holds a pointer
  // would let a script's bytes be used as an address.
  switch (T) {
    case varEmpty:
    case varNull:
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varError:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: {
      // A null answer means that no custom type stands behind the code. It must be tested before
      // HasPlainData is asked, and it makes the result false.
      const TCustomVariantType* Type = CustomVariantTypeOf(T);
      return Type && Type->HasPlainData();
    }
  }
}

/// The 16 bytes of the TVarData record a script passes.
void* VarDataRecord(const Variant& Value) {
  // Nil gets its own message here, because the later error text needs an object to ask for its
  // class name.
  TObject* Obj = bind::detail::RecordObject(Value);
  if (!Obj) throw EScriptError("A TVarData record is needed, not nil");
  // The cast alone does not tell which record is wrapped, so the class name is compared too.
  // Callers copy sizeof(TVarData) bytes through the returned address, and the wrapper of another
  // record might hold fewer bytes or a different layout.
  auto* Wrapper = dynamic_cast<TDCRecordWrapper*>(Obj);
  if (!Wrapper || std::string_view(Obj->ClassName()) != "__TVarData__Wrapper")
    throw EScriptError("%s is not a TVarData record", {AnsiString(Obj->ClassName())});
  // The address is that of the script's own record, so what ToRecord writes there is what the
  // script sees. The wrapper keeps ownership, and the callers here use the address at once and do
  // not store it.
  return Wrapper->GetRecordAddress();
}

/// The value a script's record holds.
Variant FromRecord(const Variant& Record) {
  // V stays Empty until the type has been accepted. When the record is refused, the exception
  // therefore destroys an Empty value and not one built from a script's bytes.
  Variant V;
  TVarData D;
  // The bytes go into a local copy first, and the type is checked on that copy. The same bytes
  // that were checked are then the ones that reach V.
  std::memcpy(&D, VarDataRecord(Record), sizeof D);
  if (!IsPlainVarType(D.VType))
    throw EScriptError("A TVarData record cannot hold a value of type %s", {VarTypeAsText(D.VType)});
  // A bitwise store is enough because the accepted types hold no reference to count. From here V
  // is independent of the record: a later change to V reaches the script only through ToRecord.
  VarData(V) = D;
  return V;
}

/// Stores V into a script's record.
void ToRecord(const Variant& Record, const Variant& V) {
  // The record is checked before the value, so when both are wrong the script is told about the
  // record.
  void* P = VarDataRecord(Record);
  // The check is needed on the way out as well, since a custom type may produce any kind of value.
  // A string copied bitwise would leave the record pointing at text that is released with V. On
  // refusal the record keeps its old bytes.
  if (!IsPlainVarType(V.Type()))
    throw EScriptError("A TVarData record cannot hold a value of type %s", {VarTypeAsText(V.Type())});
  // V still owns its value after the copy. That does no harm for plain data, as destroying V
  // releases nothing the record depends on.
  std::memcpy(P, &VarData(V), sizeof(TVarData));
}

/// The values of a script's array of records.
std::vector<Variant> FromRecords(const Variant& Records) {
  // One bad element stops the whole conversion with the error from FromRecord, so callers get
  // either a full list or none.
  const Variant& A = DerefVariant(Records);
  std::vector<Variant> Out;
  if (!VarIsArray(A)) {
    // Empty means that no arguments were given and yields an empty list. A single record without
    // an array around it yields a list of one.
    if (!VarIsEmpty(A)) Out.push_back(FromRecord(A));
    return Out;
  }
  // The elements keep the order of the array, so the arguments reach the call in the order the
  // script wrote them. The bounds are inclusive, and a high bound below the low one gives no
  // arguments.
  for (Integer I = VarArrayLowBound(A, 1), Hi = VarArrayHighBound(A, 1); I <= Hi; ++I)
    Out.push_back(FromRecord(VarArrayGet(A, {I})));
  return Out;
}

// Copies the raw data without taking ownership, so the result must not be used after Values is
// gone. DoFunction and DoProcedure keep Values in a local variable until their call has returned.
std::vector<TVarData> DataOf(const std::vector<Variant>& Values) {
  std::vector<TVarData> Out;
  for (const Variant& V : Values) Out.push_back(VarData(V));
  return Out;
}

// Scripts pass the operator as a bare number, so the range is checked before the cast to TVarOp.
// Both ends are included: opAdd and opCmpGE pass, while opAdd - 1 and opCmpGE + 1 end in the
// invalid operation error.
TVarOp OperatorOf(Integer Op) {
  if (Op < opAdd || Op > opCmpGE) VarInvalidOp();
  return TVarOp(Op);
}

/// Runs Call on the value of Record and stores the value back.
template <class F>
auto InPlace(const Variant& Record, F&& Call) {
  // Call changes a copy, and the record is written only after Call has returned. If Call raises,
  // or leaves a value that a record cannot hold, the script's record keeps its old value.
  Variant V = FromRecord(Record);
  // A void result cannot be kept in a variable, so the two cases are split at compile time. Both
  // do the same steps in the same order.
  if constexpr (std::is_void_v<decltype(Call(VarData(V)))>) {
    Call(VarData(V));
    ToRecord(Record, V);
  } else {
    // The result is held back until the value has been stored. If storing fails, the script gets
    // the exception and no result.
    auto R = Call(VarData(V));
    ToRecord(Record, V);
    return R;
  }
}

/// Dest := what Call puts into a clear value.
template <class F>
auto IntoRecord(const Variant& Dest, F&& Call) {
  VarDataRecord(Dest);  // a wrong record is refused before the call
  // V starts Empty and the old contents of Dest are not read, so Call cannot build on them. Use
  // InPlace where the old value matters.
  Variant V;
  if constexpr (std::is_void_v<decltype(Call(VarData(V)))>) {
    Call(VarData(V));
    ToRecord(Dest, V);
  } else {
    // The value is stored whatever R says. When Call answers false and leaves its data untouched,
    // Dest becomes Empty and does not keep its former value.
    auto R = Call(VarData(V));
    ToRecord(Dest, V);
    return R;
  }
}

using TType = TCustomVariantType;
using TInvokeable = TInvokeableVariantType;
// The signatures are named because the interface entries and the TInvokeableVariantType entries
// must declare the same parameters. Records appear as IDispatch since a script passes the wrapper
// object. Dest can be const for the same reason: the reference stays as it is while the record
// behind it is written.
constexpr const char* cDoFunction =
    "function(const Dest: IDispatch; const V: IDispatch; const Name: string; const Arguments: TVarDataArray): Boolean";
constexpr const char* cDoProcedure =
    "function(const V: IDispatch; const Name: string; const Arguments: TVarDataArray): Boolean";
constexpr const char* cGetProperty = "function(const Dest: IDispatch; const V: IDispatch; const Name: string): Boolean";
constexpr const char* cSetProperty =
    "function(const V: IDispatch; const Name: string; const Value: IDispatch): Boolean";

// The value and the arguments are copied out before Dest is written, so a script may pass one
// record both as V and as Dest. Errors show up in that order too: first V, then the arguments,
// then Dest.
bool DoFunction(IVarInvokeable* I, const Variant& Dest, const Variant& V, const AnsiString& Name, const Variant& Args) {
  const Variant Self = FromRecord(V);
  const std::vector<Variant> Values = FromRecords(Args);
  const std::vector<TVarData> Data = DataOf(Values);
  return IntoRecord(Dest, [&](TVarData& D) { return I->DoFunction(D, VarData(Self), Name, Data); });
}
// There is no destination, and nothing is written back. What the call does to its copies of the
// value or the arguments does not show in the script's records.
bool DoProcedure(IVarInvokeable* I, const Variant& V, const AnsiString& Name, const Variant& Args) {
  const Variant Self = FromRecord(V);
  const std::vector<Variant> Values = FromRecords(Args);
  // The list that DataOf returns is a temporary that lives until the call has returned, and Values
  // keeps the data behind it.
  return I->DoProcedure(VarData(Self), Name, DataOf(Values));
}
// The value is read before Dest is written, so both may be the same record. Dest is overwritten
// even when the answer is false.
bool GetProperty(IVarInvokeable* I, const Variant& Dest, const Variant& V, const AnsiString& Name) {
  const Variant Self = FromRecord(V);
  return IntoRecord(Dest, [&](TVarData& D) { return I->GetProperty(D, VarData(Self), Name); });
}
// Both records are copied and checked before the call, so a bad new value stops it before the type
// sees anything. Neither record is written back.
bool SetProperty(IVarInvokeable* I, const Variant& V, const AnsiString& Name, const Variant& Value) {
  const Variant Self = FromRecord(V), NewValue = FromRecord(Value);
  return I->SetProperty(VarData(Self), Name, VarData(NewValue));
}
/// The interface methods of a type object reach its own implementation.
IVarInvokeable* InvokeableOf(TInvokeable* T) { return T; }

// Each routine or method entry pairs a C++ callable with a Pascal signature, and the two must
// agree in the number, order and kind of parameters; the compiler cannot compare the text with the
// code. The unary plus turns a lambda without captures into a function pointer, which can serve as
// a template argument.
const TEntry cEntries[] = {
    Interface("IVarInstanceReference", IVarInstanceReference::IID),
    Interface("IVarInvokeable", IVarInvokeable::IID),

    Routine<+[](const Variant& V) { return Word(VarType(V)); }>("VarType", "function(const V: Variant): Word"),
    Routine<+[](const Variant& V, Word T) { return VarAsType(V, T); }>(
        "VarAsType", "function(const V: Variant; AVarType: Word): Variant"),
    Routine<+[](const Variant& V, Word T) { return VarIsType(V, T); }>(
        "VarIsType", "function(const V: Variant; AVarType: Word): Boolean"),
    Routine<+[](const Variant& V) { return VarIsByRef(V); }>("VarIsByRef", "function(const V: Variant): Boolean"),
    Routine<Overload<bool(const Variant&)>(&VarIsEmpty)>("VarIsEmpty", "function(const V: Variant): Boolean"),
    Routine<&VarCheckEmpty>("VarCheckEmpty", "procedure(const V: Variant)"),
    Routine<&VarIsNull>("VarIsNull", "function(const V: Variant): Boolean"),
    Routine<&VarIsClear>("VarIsClear", "function(const V: Variant): Boolean"),
    Routine<+[](const Variant& V) { return VarIsCustom(DerefVariant(V)); }>("VarIsCustom",
                                                                            "function(const V: Variant): Boolean"),
    Routine<&VarIsOrdinal>("VarIsOrdinal", "function(const V: Variant): Boolean"),
    Routine<&VarIsFloat>("VarIsFloat", "function(const V: Variant): Boolean"),
    Routine<&VarIsNumeric>("VarIsNumeric", "function(const V: Variant): Boolean"),
    Routine<&VarIsStr>("VarIsStr", "function(const V: Variant): Boolean"),
    Routine<&ScriptVarToStr>("VarToStr", "function(const V: Variant): string"),
    Routine<+[](const Variant& V, const AnsiString& D) { return VarIsNull(V) || VarIsEmpty(V) ? D : VarToStr(V); }>(
        "VarToStrDef", "function(const V: Variant; const ADefault: string): string"),
    Routine<+[](const Variant& V) { return Utf8ToWide(ScriptVarToStr(V)); }>("VarToWideStr",
                                                                             "function(const V: Variant): WideString"),
    Routine<+[](const Variant& V, const WideString& D) { return VarIsNull(V) || VarIsEmpty(V) ? D : VarToWideStr(V); }>(
        "VarToWideStrDef", "function(const V: Variant; const ADefault: WideString): WideString"),
    DateRoutine<&VarToDateTime>("VarToDateTime", "function(const V: Variant): TDateTime"),
    Routine<&VarFromDateTime>("VarFromDateTime", "function(const DateTime: TDateTime): Variant"),
    Routine<&VarInRange>("VarInRange",
                         "function(const AValue: Variant; const AMin: Variant; const AMax: Variant): Boolean"),
    Routine<&VarEnsureRange>("VarEnsureRange",
                             "function(const AValue: Variant; const AMin: Variant; const AMax: Variant): Variant"),
    Routine<&VarSameValue>("VarSameValue", "function(const A: Variant; const B: Variant): Boolean"),
    Routine<+[](const Variant& A, const Variant& B) { return Integer(VarCompareValue(A, B)); }>(
        "VarCompareValue", "function(const A: Variant; const B: Variant): TVariantRelationship"),
    Routine<&VarIsEmptyParam>("VarIsEmptyParam", "function(const V: Variant): Boolean"),
    Routine<+[](const Variant& V, Integer& Code) {
      // H starts at 0 so that the out parameter has a defined value even if the variant holds no
      // error.
      HRESULT H = 0;
      const bool Is = VarIsError(V, H);
      Code = Integer(H);
      return Is;
    }>("VarIsError", "function(const V: Variant; out AResult: HRESULT): Boolean"),
    Routine<+[](Integer Code) { return VarAsError(HRESULT(Code)); }>("VarAsError",
                                                                     "function(AResult: HRESULT): Variant"),
    Routine<+[](const Variant& V, const Variant& IID, Variant& Intf) {
      // The script passes the GUID as a record object, which is why the signature shows IDispatch.
      // If the interface is not supported, the routine leaves before Intf is touched.
      const GUID& G = RecordArg<WGuid>(IID);
      if (!VarSupports(V, G)) return false;
      // Intf receives the variant itself, stored through the dereferenced out parameter.
      DerefVariant(Intf) = V;
      return true;
    }>("VarSupports", "function(const V: Variant; const IID: IDispatch; out Intf): Boolean"),
    Routine<+[](Variant& Dest, const Variant& Source) { VarCopyNoInd(DerefVariant(Dest), DerefVariant(Source)); }>(
        "VarCopyNoInd", "procedure(var Dest: Variant; const Source: Variant)"),
    Routine<&VarIsArray>("VarIsArray", "function(const A: Variant): Boolean"),
    Routine<+[](const Variant& Bounds, Word T) {
      // The bounds come in pairs of low and high, one pair for each dimension: [0, 9] makes ten
      // elements, and [0, 1, 0, 2] makes two by three. The temporary list outlives the span,
      // because both last until the call has returned.
      return VarArrayCreate(std::span<const Integer>(Integers(Bounds)), T);
    }>("VarArrayCreate", "function(const Bounds: array of Integer; AVarType: Word): Variant"),
    Routine<+[](const Variant& Values) {
      // An array is unpacked element by element along its first dimension, and a lone value
      // becomes one item. Empty gives no items, so VarArrayOf is then called with an empty list.
      const Variant& V = DerefVariant(Values);
      std::vector<Variant> Items;
      if (VarIsArray(V))
        for (Integer I = VarArrayLowBound(V, 1), Hi = VarArrayHighBound(V, 1); I <= Hi; ++I)
          Items.push_back(VarArrayGet(V, {I}));
      else if (!VarIsEmpty(V)) Items.push_back(V);
      return VarArrayOf(std::span<const Variant>(Items));
    }>("VarArrayOf", "function(const Values: array of Variant): Variant"),
    // A reference would outlive the script's copy: the array itself is answered.
    Routine<+[](const Variant& A) {
      if (!VarIsArray(A)) VarNotArrayError();
      return A;
    }>("VarArrayRef", "function(const A: Variant): Variant"),
    Routine<+[](Word T) { return VarTypeIsValidArrayType(T); }>("VarTypeIsValidArrayType",
                                                                "function(const AVarType: Word): Boolean"),
    Routine<+[](Word T) { return VarTypeIsValidElementType(T); }>("VarTypeIsValidElementType",
                                                                  "function(const AVarType: Word): Boolean"),
    Routine<&VarArrayDimCount>("VarArrayDimCount", "function(const A: Variant): Integer"),
    Routine<&VarArrayLowBound>("VarArrayLowBound", "function(const A: Variant; Dim: Integer): Integer"),
    Routine<&VarArrayHighBound>("VarArrayHighBound", "function(const A: Variant; Dim: Integer): Integer"),
    Routine<+[](const Variant& A, const Variant& Indices) {
      // A single number works as the index of a one-dimensional array, since Integers turns 3 into
      // {3}.
      return VarArrayGet(A, std::span<const Integer>(Integers(Indices)));
    }>("VarArrayGet", "function(const A: Variant; const Indices: array of Integer): Variant"),
    Routine<+[](Variant& A, const Variant& Value, const Variant& Indices) {
      // The target is dereferenced so that the element is stored in the array the variable refers
      // to. The value is dereferenced too, so that the element receives the value and not a
      // reference to it.
      VarArrayPut(DerefVariant(A), DerefVariant(Value), std::span<const Integer>(Integers(Indices)));
    }>("VarArrayPut", "procedure(var A: Variant; const Value: Variant; const Indices: array of Integer)"),
    Routine<&Unassigned>("Unassigned", "function: Variant"),
    Routine<+[]() { return Null(); }>("Null", "function: Variant"),
    Routine<+[](Word Code, Variant& Found) {
      // Type starts as null, and the out parameter is written whether or not a type was found. The
      // script's variable therefore does not keep an object from an earlier lookup.
      TCustomVariantType* Type = nullptr;
      const bool Is = FindCustomVariantType(Code, Type);
      invoke::ToScript(DerefVariant(Found), Type);
      return Is;
    }>("FindCustomVariantType", "function(const AVarType: Word; out CustomVariantType: TCustomVariantType): Boolean"),
    Routine<Overload<void()>(&VarCastError)>("VarCastError", "procedure"),
    Routine<&VarInvalidOp>("VarInvalidOp", "procedure"),
    Routine<&VarInvalidNullOp>("VarInvalidNullOp", "procedure"),
    Routine<+[](Word S, Word D) { VarOverflowError(S, D); }>(
        "VarOverflowError", "procedure(const ASourceType: Word; const ADestType: Word)"),
    Routine<+[](Word S, Word D) { VarRangeCheckError(S, D); }>(
        "VarRangeCheckError", "procedure(const ASourceType: Word; const ADestType: Word)"),
    Routine<&VarArrayCreateError>("VarArrayCreateError", "procedure"),
    Routine<+[](Integer Code) { VarResultCheck(HRESULT(Code)); }>("VarResultCheck", "procedure(AResult: HRESULT)"),
    Routine<+[](Word S, Word D) { VarCastError(S, D); }>("HandleConversionException",
                                                         "procedure(const ASourceType: Word; const ADestType: Word)"),
    Routine<+[](Word T) { return VarTypeAsText(T); }>("VarTypeAsText", "function(const AType: Word): string"),

    // The interfaces' methods, given the object's interface.
    InterfaceMethod<IVarInstanceReference,
                    +[](IVarInstanceReference* I, const Variant& V) {
                      // The record is copied and checked first, so GetInstance does not see a type
                      // code that FromRecord refuses.
                      const Variant Self = FromRecord(V);
                      return I->GetInstance(VarData(Self));
                    }>("GetInstance", "function(const V: IDispatch): TObject", 3),
    InterfaceMethod<IVarInvokeable, &DoFunction>("DoFunction", cDoFunction, 3),
    InterfaceMethod<IVarInvokeable, &DoProcedure>("DoProcedure", cDoProcedure, 4),
    InterfaceMethod<IVarInvokeable, &GetProperty>("GetProperty", cGetProperty, 5),
    InterfaceMethod<IVarInvokeable, &SetProperty>("SetProperty", cSetProperty, 6),

    // TCustomVariantType: a script's own type keeps its values as plain data.
    Method<TType, &QueryInterfaceByGuid<TType>>("QueryInterface", "function(const IID: IDispatch; out Obj): HRESULT"),
    Method<TType, +[](TType* T, const Variant& V, Integer Op,
                      Word& Required) { return T->LeftPromotion(VarData(FromRecord(V)), OperatorOf(Op), Required); }>(
        "LeftPromotion", "function(const V: IDispatch; const Operator: Integer; out RequiredVarType: Word): Boolean"),
    Method<TType, +[](TType* T, const Variant& V, Integer Op,
                      Word& Required) { return T->RightPromotion(VarData(FromRecord(V)), OperatorOf(Op), Required); }>(
        "RightPromotion", "function(const V: IDispatch; const Operator: Integer; out RequiredVarType: Word): Boolean"),
    Method<TType, +[](TType* T, const Variant& V,
                      Word& Required) { return T->OlePromotion(VarData(FromRecord(V)), Required); }>(
        "OlePromotion", "function(const V: IDispatch; out RequiredVarType: Word): Boolean"),
    Constructor<TType>(),
    Method<TType, +[](TType* T, const Variant& V) { return T->IsClear(VarData(FromRecord(V))); }>(
        "IsClear", "function(const V: IDispatch): Boolean"),
    Method<TType,
           +[](TType* T, const Variant& Dest, const Variant& Source) {
             // The source is copied before Dest is written, so a script may cast a record onto
             // itself.
             const Variant S = FromRecord(Source);
             IntoRecord(Dest, [&](TVarData& D) { T->Cast(D, VarData(S)); });
           }>("Cast", "procedure(const Dest: IDispatch; const Source: IDispatch)"),
    Method<TType,
           +[](TType* T, const Variant& Dest, const Variant& Source, Word AVarType) {
             // AVarType is not checked here, but the result must still fit a record. A cast to
             // varDouble can be stored, while a cast to varString is refused by ToRecord and
             // leaves Dest as it was.
             const Variant S = FromRecord(Source);
             IntoRecord(Dest, [&](TVarData& D) { T->CastTo(D, VarData(S), AVarType); });
           }>("CastTo", "procedure(const Dest: IDispatch; const Source: IDispatch; const AVarType: Word)"),
    Method<TType,
           +[](TType* T, const Variant& Dest, const Variant& Source) {
             // The type may choose an OLE form that is not plain data, such as a string. That ends
             // in the error from ToRecord after the cast has run.
             const Variant S = FromRecord(Source);
             IntoRecord(Dest, [&](TVarData& D) { T->CastToOle(D, VarData(S)); });
           }>("CastToOle", "procedure(const Dest: IDispatch; const Source: IDispatch)"),
    Method<TType, +[](TType* T, const Variant& V) { InPlace(V, [&](TVarData& D) { T->Clear(D); }); }>(
        "Clear", "procedure(const V: IDispatch)"),
    Method<TType,
           +[](TType* T, const Variant& Dest, const Variant& Source, bool Indirect) {
             // The type copies into an Empty value, so it has no old contents of Dest to release.
             const Variant S = FromRecord(Source);
             IntoRecord(Dest, [&](TVarData& D) { T->Copy(D, VarData(S), Indirect); });
           }>("Copy", "procedure(const Dest: IDispatch; const Source: IDispatch; const Indirect: Boolean)"),
    Method<TType,
           +[](TType* T, const Variant& Left, const Variant& Right, Integer Op) {
             // Right is copied before Left changes. When both are the same record, as in doubling
             // a value, R still holds the original operand. An invalid operator raises inside the
             // lambda, before Left is stored.
             const Variant R = FromRecord(Right);
             InPlace(Left, [&](TVarData& D) { T->BinaryOp(D, VarData(R), OperatorOf(Op)); });
           }>("BinaryOp", "procedure(const Left: IDispatch; const Right: IDispatch; const Operator: Integer)"),
    Method<TType, +[](TType* T, const Variant& Right,
                      Integer Op) { InPlace(Right, [&](TVarData& D) { T->UnaryOp(D, OperatorOf(Op)); }); }>(
        "UnaryOp", "procedure(const Right: IDispatch; const Operator: Integer)"),
    Method<TType,
           +[](TType* T, const Variant& Left, const Variant& Right, Integer Op) {
             // The temporaries live until CompareOp has returned, and neither record is written
             // back. OperatorOf lets through the whole range of operators, not just the
             // comparisons.
             return T->CompareOp(VarData(FromRecord(Left)), VarData(FromRecord(Right)), OperatorOf(Op));
           }>("CompareOp", "function(const Left: IDispatch; const Right: IDispatch; const Operator: Integer): Boolean"),
    Method<TType,
           +[](TType* T, const Variant& Left, const Variant& Right, Integer& Relationship) {
             // Relationship is a var parameter, so the script's number is the starting value
             // handed to Compare. The answer goes back as a number to be read against crLessThan
             // (0), crEqual (1) and crGreaterThan (2).
             TVarCompareResult R = TVarCompareResult(Relationship);
             T->Compare(VarData(FromRecord(Left)), VarData(FromRecord(Right)), R);
             Relationship = R;
           }>("Compare",
              "procedure(const Left: IDispatch; const Right: IDispatch; var Relationship: TVarCompareResult)"),
    // TInvokeableVariantType
    Method<TInvokeable, &TInvokeable::FixupIdent>("FixupIdent", "function(const AText: string): string"),
    Method<TInvokeable, +[](TInvokeable* T, const Variant& Dest, const Variant& V, const AnsiString& Name,
                            const Variant& Args) { return DoFunction(InvokeableOf(T), Dest, V, Name, Args); }>(
        "DoFunction", cDoFunction),
    Method<TInvokeable, +[](TInvokeable* T, const Variant& V, const AnsiString& Name,
                            const Variant& Args) { return DoProcedure(InvokeableOf(T), V, Name, Args); }>("DoProcedure",
                                                                                                          cDoProcedure),
    Method<TInvokeable, +[](TInvokeable* T, const Variant& Dest, const Variant& V,
                            const AnsiString& Name) { return GetProperty(InvokeableOf(T), Dest, V, Name); }>(
        "GetProperty", cGetProperty),
    Method<TInvokeable, +[](TInvokeable* T, const Variant& V, const AnsiString& Name,
                            const Variant& Value) { return SetProperty(InvokeableOf(T), V, Name, Value); }>(
        "SetProperty", cSetProperty),

    Class<EVariantArrayCreateError>(),
    Class<EVariantArrayLockedError>(),
    Class<EVariantBadIndexError>(),
    Class<EVariantBadVarTypeError>(),
    Class<EVariantDispatchError>(),
    Class<EVariantInvalidArgError>(),
    Class<EVariantInvalidNullOpError>(),
    Class<EVariantInvalidOpError>(),
    Class<EVariantNotAnArrayError>(),
    Class<EVariantNotImplError>(),
    Class<EVariantOutOfMemoryError>(),
    Class<EVariantOverflowError>(),
    Class<EVariantRangeCheckError>(),
    Class<EVariantTypeCastError>(),
    Class<EVariantUnexpectedError>(),
    Class<TCustomVariantType>(),
    Class<TInvokeableVariantType>(),

    Constant("vrEqual", 0),
    Constant("vrLessThan", 1),
    Constant("vrGreaterThan", 2),
    Constant("vrNotEqual", 3),
    Constant("crLessThan", 0),
    Constant("crEqual", 1),
    Constant("crGreaterThan", 2),
    Constant("ncrError", 0),
    Constant("ncrStrict", 1),
    Constant("ncrLoose", 2),
    Constant("bsrAsIs", 0),
    Constant("bsrLower", 1),
    Constant("bsrUpper", 2),

    Property<TType, +[](TType* T) { return Integer(T->VarType()); }>("VarType", "TVarType"),

    Variable<+[]() { return EmptyParam; }>("EmptyParam"),
    Variable<+[]() { return Integer(NullEqualityRule); }>("NullEqualityRule"),
    Variable<+[]() { return Integer(NullMagnitudeRule); }>("NullMagnitudeRule"),
    Variable<+[]() { return NullStrictConvert; }>("NullStrictConvert"),
    Variable<+[]() { return ScriptNullText(); }, +[](const AnsiString& S) { ScriptNullText() = S; }>(
        "NullAsStringValue"),
    Variable<+[]() { return PackVarCreation; }>("PackVarCreation"),
    Variable<+[]() { return Integer(BooleanToStringRule); }>("BooleanToStringRule"),
    Variable<+[]() { return OleVariantInt64AsDouble; }>("OleVariantInt64AsDouble"),
};

}  // namespace

// Puts the Null text back to the empty string, so that a script's NullAsStringValue does not carry
// over to what runs afterwards. The other settings in the table need no reset, because they have
// no setter for scripts.
void ResetVariantSettings() { ScriptNullText().clear(); }

// The unit is built on the first call, and later calls answer the same object, so a caller may
// keep the reference.
const bind::TUnit& Variants_2007() {
  static const bind::TUnit Unit{"Variants_2007", cEntries};
  return Unit;
}

}  // namespace qw
