// The language's core unit for scripts: the root class's members, arithmetic, characters and
// strings, and the memory routines a script may not reach, refused.
#include <cmath>

#include "base/Exceptions.h"
#include "base/Strings.h"
#include "base/NameMap.h"
#include "bindings/Binding.h"
#include "bindings/FloatChecks.h"
#include "bindings/Units.h"
#include "script-engine/bridge/dcscript.h"

namespace qw {

namespace {

using namespace bind;
using SV = std::string_view;


// Builds the table of names through which scripts reach the core unit, and hands it out as one
// shared unit object. Each routine row ties a script name and its declaration text to a native
// function, often a small lambda that converts the arguments, calls a helper and returns its
// result. Character arguments arrive as variants and pass through VariantToChar first. Free and
// Destroy both lead to FreeScriptObject, so a script that names the destructor directly takes the
// same path as one that calls Free. Mark and Release share a function that does nothing but throw
// EInvalidPointer, so neither returns to the script normally.
[[noreturn]] void InvalidPointer() { throw EInvalidPointer("Invalid pointer operation"); }

// The unary plus turns a captureless lambda into a plain function pointer, which Routine and
// ClassMethod take as a template argument, so these lambdas cannot capture anything. Checked gets
// the argument beside the result because the C++ functions report trouble through the value:
// std::log(0) gives minus infinity and std::sqrt(-1) gives NaN. ArcTan goes without it, since
// std::atan is finite for every real number. The variant codes combine as bits: an array of
// integers is 8192 + 3 = 8195, and 8195 and varTypeMask (4095) gives back 3, varInteger. The vt
// codes are a separate numbering, where vtInteger is 0, so the two sets must not be mixed.
const TEntry cEntries[] = {
    // Memory marks are not the script's: they end in the invalid-pointer error.
    Routine<&InvalidPointer>("Mark", "procedure"),
    Routine<&InvalidPointer>("Release", "procedure"),
    // Strings and characters
    Routine<+[](const Variant& C) { return AnsiString(1, UpCaseAscii(VariantToChar(C))); }>("UpCase",
                                                                                              "function(Ch: Char): Char"),
    Routine<Overload<Integer(SV, SV)>(&Pos)>("Pos", "function(const substr: string; const str: string): Integer"),
    Routine<+[](const Variant& C, Integer Count) { return StringOfChar(VariantToChar(C), Count); }>(
        "StringOfChar", "function(Ch: Char; Count: Integer): string"),
    Routine<+[](std::u16string_view S) { return WideToUtf8(S); }>("UTF8Encode",
                                                                  "function(const WS: WideString): UTF8String"),
    Routine<+[](SV S) { return Utf8ToWide(S); }>("UTF8Decode", "function(const S: UTF8String): WideString"),
    Routine<+[](const AnsiString& S) { return S; }>("AnsiToUtf8", "function(const S: string): UTF8String"),
    Routine<+[](const AnsiString& S) { return S; }>("Utf8ToAnsi", "function(const S: UTF8String): string"),
    // Arithmetic
    Routine<+[](Extended X) { return Checked(std::exp(X), {X}); }>("Exp", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::cos(X), {X}); }>("Cos", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::sin(X), {X}); }>("Sin", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::log(X), {X}); }>("Ln", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return std::atan(X); }>("ArcTan", "function(const X: Extended): Extended"),
    Routine<+[](Extended X) { return Checked(std::sqrt(X), {X}); }>("Sqrt", "function(const X: Extended): Extended"),

    // TObject
    Constructor<TObject>(),
    Method<TObject, &FreeScriptObject>("Free", "procedure"),
    ClassMethod<TObject, +[](const TMetaClass* C) { return AnsiString(C->ClassName()); }>("ClassName",
                                                                                          "function: ShortString"),
    ClassMethod<TObject, +[](const TMetaClass* C, SV Name) { return SameText(C->ClassName(), Name); }>(
        "ClassNameIs", "function(const Name: string): Boolean"),
    Method<TObject, &FreeScriptObject>("Destroy", "procedure"),

    Class<TObject>(),

    CurrencyConstant("RTLVersion", 180000),
    Constant("varEmpty", 0), Constant("varNull", 1), Constant("varSmallint", 2), Constant("varInteger", 3),
    Constant("varSingle", 4), Constant("varDouble", 5), Constant("varCurrency", 6), Constant("varDate", 7),
    Constant("varOleStr", 8), Constant("varDispatch", 9), Constant("varError", 10), Constant("varBoolean", 11),
    Constant("varVariant", 12), Constant("varUnknown", 13), Constant("varShortInt", 16), Constant("varByte", 17),
    Constant("varWord", 18), Constant("varLongWord", 19), Constant("varInt64", 20), Constant("varStrArg", 72),
    Constant("varString", 256), Constant("varAny", 257), Constant("varTypeMask", 4095), Constant("varArray", 8192),
    Constant("varByRef", 16384), Constant("vtInteger", 0), Constant("vtBoolean", 1), Constant("vtChar", 2),
    Constant("vtExtended", 3), Constant("vtString", 4), Constant("vtPointer", 5), Constant("vtPChar", 6),
    Constant("vtObject", 7), Constant("vtClass", 8), Constant("vtWideChar", 9), Constant("vtPWideChar", 10),
    Constant("vtAnsiString", 11), Constant("vtCurrency", 12), Constant("vtVariant", 13), Constant("vtInterface", 14),
    Constant("vtWideString", 15), Constant("vtInt64", 16), TypedConstant("vmtSelfPtr", -76, varShortInt),
    TypedConstant("vmtIntfTable", -72, varShortInt), TypedConstant("vmtAutoTable", -68, varShortInt),
    TypedConstant("vmtInitTable", -64, varShortInt), TypedConstant("vmtTypeInfo", -60, varShortInt),
    TypedConstant("vmtFieldTable", -56, varShortInt), TypedConstant("vmtMethodTable", -52, varShortInt),
    TypedConstant("vmtDynamicTable", -48, varShortInt), TypedConstant("vmtClassName", -44, varShortInt),
    TypedConstant("vmtInstanceSize", -40, varShortInt), TypedConstant("vmtParent", -36, varShortInt),
    TypedConstant("vmtSafeCallException", -32, varShortInt), TypedConstant("vmtAfterConstruction", -28, varShortInt),
    TypedConstant("vmtBeforeDestruction", -24, varShortInt), TypedConstant("vmtDispatch", -20, varShortInt),
    TypedConstant("vmtDefaultHandler", -16, varShortInt), TypedConstant("vmtNewInstance", -12, varShortInt),
    TypedConstant("vmtFreeInstance", -8, varShortInt), TypedConstant("vmtDestroy", -4, varShortInt),
    Constant("vmtQueryInterface", 0), Constant("vmtAddRef", 4), Constant("vmtRelease", 8),
    Constant("vmtCreateObject", 12), Constant("S_OK", 0), Constant("S_FALSE", 1),
    TypedConstant("E_NOINTERFACE", -2147467262, varInteger), TypedConstant("E_UNEXPECTED", -2147418113, varInteger),
    TypedConstant("E_NOTIMPL", -2147467263, varInteger), Constant("opAdd", 0), Constant("opSubtract", 1),
    Constant("opMultiply", 2), Constant("opDivide", 3), Constant("opIntDivide", 4), Constant("opModulus", 5),
    Constant("opShiftLeft", 6), Constant("opShiftRight", 7), Constant("opAnd", 8), Constant("opOr", 9),
    Constant("opXor", 10), Constant("opCompare", 11), Constant("opNegate", 12), Constant("opNot", 13),
    Constant("opCmpEQ", 14), Constant("opCmpNE", 15), Constant("opCmpLT", 16), Constant("opCmpLE", 17),
    Constant("opCmpGT", 18), Constant("opCmpGE", 19), Constant("NumSmallBlockTypes", 55),
    Constant("csUnallocated", 0), Constant("csAllocated", 1), Constant("csReserved", 2),
    Constant("csSysAllocated", 3), Constant("csSysReserved", 4), Constant("mba8Byte", 0), Constant("mba16Byte", 1),
    Constant("CPUi386", 2), Constant("CPUi486", 3), Constant("CPUPentium", 4), Constant("tlbsLF", 0),
    Constant("tlbsCRLF", 1), TextConstant("sLineBreak", "\r\n"), Constant("fmClosed", 55216),
    Constant("fmInput", 55217), Constant("fmOutput", 55218), Constant("fmInOut", 55219), Constant("tfCRLF", 1),
    Constant("reNone", 0), Constant("reOutOfMemory", 1), Constant("reInvalidPtr", 2), Constant("reDivByZero", 3),
    Constant("reRangeError", 4), Constant("reIntOverflow", 5), Constant("reInvalidOp", 6),
    Constant("reZeroDivide", 7), Constant("reOverflow", 8), Constant("reUnderflow", 9), Constant("reInvalidCast", 10),
    Constant("reAccessViolation", 11), Constant("rePrivInstruction", 12), Constant("reControlBreak", 13),
    Constant("reStackOverflow", 14), Constant("reVarTypeCast", 15), Constant("reVarInvalidOp", 16),
    Constant("reVarDispatch", 17), Constant("reVarArrayCreate", 18), Constant("reVarNotArray", 19),
    Constant("reVarArrayBounds", 20), Constant("reAssertionFailed", 21), Constant("reExternalException", 22),
    Constant("reIntfCastError", 23), Constant("reSafeCallError", 24),
};

}  // namespace

// Gives callers the same unit object on every call, by reference, so they need not free it and its
// address can serve while the program runs. A new script name needs only a new row in cEntries:
// the array takes its length from its initializer, and nothing here has to change with it. A row's
// declaration text must agree with the parameters and result of its native function, because the
// text is a plain string that the C++ compiler does not compare with them.
const bind::TUnit& System_2007() {
  // A static local is built when control first reaches this line, not at program start, and later
  // calls skip the construction. The language also makes a first call from two threads at once
  // build it a single time, with the second thread waiting for the first. If construction throws,
  // the object counts as unbuilt and the next call tries again. cEntries has static storage too,
  // so the table outlives this call whether or not the unit keeps pointing into it.
  static const bind::TUnit Unit{"System_2007", cEntries};
  // Returning a reference is valid only because Unit is static; were it an ordinary local, the
  // caller would be left with a dangling reference. The const keeps callers from changing the one
  // object they all share.
  return Unit;
}

}  // namespace qw
