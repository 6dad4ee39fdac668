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


[[noreturn]] void InvalidPointer() { throw EInvalidPointer("Invalid pointer operation"); }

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
};

}  // namespace

const bind::TUnit& System_2007() {
  static const bind::TUnit Unit{"System_2007", cEntries};
  return Unit;
}

}  // namespace qw
