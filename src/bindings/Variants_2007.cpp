// The variants unit for scripts: testing, converting, comparing and building variants and variant
// arrays, the variant errors and exception classes, the unit's constants and its Null rules.
//
// The Null rules and the packing switches govern the variant arithmetic of the whole module, so
// scripts read them and do not change them; NullAsStringValue is the scripts' own (the text
// their VarToStr makes of Null). EmptyParam is read-only.
#include <vector>

#include "base/DateTime.h"
#include "base/Strings.h"
#include "base/VarArray.h"
#include "bindings/Binding.h"
#include "bindings/SystemRecords.h"
#include "bindings/Units.h"

namespace qw {

namespace {

using namespace bind;

// Gives scripts a table of variant routines, exception classes, constants and settings, each under
// its Pascal name. Most entries pass straight to the module's own routine. The others are adapters
// that convert types, dereference arguments or unpack a script's array through Integers before
// they make the call. Custom variant types are answered as absent: VarIsCustom is false for every
// value and FindCustomVariantType finds nothing. The only state kept here is the text for Null,
// which VarToStr and VarToWideStr read, NullAsStringValue reads and sets, and ResetVariantSettings
// clears.
AnsiString& ScriptNullText() {
  static AnsiString S;
  return S;
}
// Null has to be caught before VarToStr, because the module's own routine knows nothing of the
// text a script has chosen. With NullAsStringValue set to '-', Null gives '-', while Empty still
// takes the module's conversion.
AnsiString ScriptVarToStr(const Variant& V) { return VarIsNull(V) ? ScriptNullText() : VarToStr(V); }

/// A script's array argument as integers (bounds, indices).
std::vector<Integer> Integers(const Variant& Value) {
  // The reference is resolved once, so that the array test, the bounds and the reads all concern
  // the same value.
  const Variant& V = DerefVariant(Value);
  std::vector<Integer> Out;
  // A value that is no array is taken as a list of one: 7 gives {7}. Empty is converted by
  // AsInteger as well and does not give an empty list.
  if (!VarIsArray(V)) {
    Out.push_back(V.AsInteger());
    return Out;
  }
  // The loop runs from the array's own low bound up to and including its high bound, so an array
  // from 2 to 4 gives three integers. An array without elements gives none. Further dimensions are
  // not visited.
  for (Integer I = VarArrayLowBound(V, 1), Hi = VarArrayHighBound(V, 1); I <= Hi; ++I)
    Out.push_back(VarArrayGet(V, {I}).AsInteger());
  return Out;
}

// The signature text tells the script side what the C++ function expects, so a change to the
// parameters of one must be made in the other. Overload picks one form of a routine that has
// several. A variable listed without a second function has no setter, which is what keeps the Null
// rules and packing switches read-only for scripts.
const TEntry cEntries[] = {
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
    Routine<+[](const Variant&) { return false; }>("VarIsCustom", "function(const V: Variant): Boolean"),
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
      // The code is collected in an HRESULT and then converted, as the script's parameter is an
      // Integer. It starts at 0, so Code is defined even when the answer is false.
      HRESULT H = 0;
      const bool Is = VarIsError(V, H);
      Code = Integer(H);
      return Is;
    }>("VarIsError", "function(const V: Variant; out AResult: HRESULT): Boolean"),
    Routine<+[](Integer Code) { return VarAsError(HRESULT(Code)); }>("VarAsError",
                                                                     "function(AResult: HRESULT): Variant"),
    Routine<+[](const Variant& V, const Variant& IID, Variant& Intf) {
      // The GUID comes as a record object and is read through RecordArg. Intf is written only
      // after the support test has succeeded, so a false answer leaves the script's variable
      // alone.
      const GUID& G = RecordArg<WGuid>(IID);
      if (!VarSupports(V, G)) return false;
      DerefVariant(Intf) = V;
      return true;
    }>("VarSupports", "function(const V: Variant; const IID: IDispatch; out Intf): Boolean"),
    Routine<+[](Variant& Dest, const Variant& Source) { VarCopyNoInd(DerefVariant(Dest), DerefVariant(Source)); }>(
        "VarCopyNoInd", "procedure(var Dest: Variant; const Source: Variant)"),
    Routine<&VarIsArray>("VarIsArray", "function(const A: Variant): Boolean"),
    Routine<+[](const Variant& Bounds, Word T) {
      // Each dimension takes two integers, low and high: [1, 4] makes four elements numbered from
      // 1. The list made by Integers is a temporary, but it lasts until VarArrayCreate has
      // returned, so the span stays valid.
      return VarArrayCreate(std::span<const Integer>(Integers(Bounds)), T);
    }>("VarArrayCreate", "function(const Bounds: array of Integer; AVarType: Word): Variant"),
    Routine<+[](const Variant& Values) {
      // Three cases are told apart: an array gives its elements, Empty gives no items, and another
      // lone value gives one item. Null is not Empty, so it becomes an element.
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
      // The test comes before the answer, so a value that is no array goes to the error routine
      // first.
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
      // The indices are listed in the order of the dimensions. One bare number is enough for a
      // one-dimensional array, because Integers makes a list of it.
      return VarArrayGet(A, std::span<const Integer>(Integers(Indices)));
    }>("VarArrayGet", "function(const A: Variant; const Indices: array of Integer): Variant"),
    Routine<+[](Variant& A, const Variant& Value, const Variant& Indices) {
      // Dereferencing the target makes the store reach the array behind the script's variable. The
      // indices are converted to integers before the call, so an index that is not a number fails
      // with the array unchanged.
      VarArrayPut(DerefVariant(A), DerefVariant(Value), std::span<const Integer>(Integers(Indices)));
    }>("VarArrayPut", "procedure(var A: Variant; const Value: Variant; const Indices: array of Integer)"),
    Routine<&Unassigned>("Unassigned", "function: Variant"),
    Routine<+[]() { return Null(); }>("Null", "function: Variant"),
    Routine<+[](Word, Variant& Found) {
      // The out parameter is written although nothing is found, so the script does not go on with
      // a value left from before.
      DerefVariant(Found) = Null();  // the runtime has no custom variant types
      return false;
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

// Makes Null turn into the empty string again, which is also the state before a script has set
// NullAsStringValue. The string is a static that outlives a script's run, so without this call the
// text would stay in force.
void ResetVariantSettings() { ScriptNullText().clear(); }

// The static unit is created once, on the first call, and lasts until the program ends. Callers
// share it by constant reference and do not own it.
const bind::TUnit& Variants_2007() {
  static const bind::TUnit Unit{"Variants_2007", cEntries};
  return Unit;
}

}  // namespace qw
