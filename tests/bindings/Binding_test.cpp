/*
 * Builds small tables of binding entries, registers them as units and checks what scripts and
 * native lookups then see. Eval and Run give a script's result as text, or "!" followed by the
 * error message, so refusals are compared like results. A test registers its unit before it runs a
 * script, as names are found through that registration. The test of global names drives a runner
 * of its own, because it needs a host object; its script and the native side share the globals
 * Vars and Form.
 */
#include "bindings/Binding.h"

#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "base/StringList.h"
#include "bindings/SystemRecords.h"

namespace qw {

namespace {

using namespace bind;

Integer Twice(Integer V) { return V * 2; }
// Both views are copied into a new string, so the result does not depend on how long the
// arguments' text lives.
AnsiString Joined(std::string_view A, std::string_view B) { return AnsiString(A) + "+" + AnsiString(B); }

// Order matters here: Twice is listed first with one parameter and last with none, and the earlier
// one has to win. The table counts 3 routines, 9 constants and 1 class, and AUnitRegistersEachKind
// checks those totals, so a new line here changes them.
const TEntry cSample[] = {
    TextConstant("cText", "t"),
    Routine<&Twice>("Twice", "function(V: Integer): Integer"),
    Class<TStringList>(),
    Routine<&Joined>("Joined", "function(const A: string; const B: string): string"),
    Constant("cByte", 255),
    Constant("cWord", 256),
    Constant("cLong", 65536),
    Constant("cNegative", -1),
    Constant("cMidNegative", -200),
    Constant("cBigNegative", -65536),
    TypedConstant("cShort", -3, varShortInt),
    CurrencyConstant("cMoney", 12345),
    Routine<+[]() { return 1; }>("Twice", "function: Integer"),  // a second registration is refused
};
const TUnit cSampleUnit{"Sample", cSample};

// A line whose invoker is replaced by one that reads its arguments as they are: the engine
// hands it values, never a script variable's reference.
constexpr TEntry TypeCodeLine() {
  // The entry takes its name and signature from Routine; its body is then swapped, so Twice does
  // not run when a script calls TypeCode.
  TEntry E = Routine<&Twice>("TypeCode", "function(V: Integer): Integer");
  // The result is the argument's type code. A reference would carry the varByRef bit, while a
  // plain Integer gives 3.
  E.Invoker = [](void*, std::span<Variant> Args, Variant& Result) { Result = Variant(Integer(Args[0].Type())); };
  return E;
}
const TEntry cArguments[] = {TypeCodeLine()};
const TUnit cArgumentsUnit{"Arguments", cArguments};

// Values of declared types: an enumeration, sets of one, two and four bytes, record arguments.
enum TSampleKind : Byte { skFirst, skSecond, skThird };
using TSmallSet = Set<Byte, 8>;
using TWideSet = Set<Byte, 12>;
using TLongSet = Set<Byte, 20>;
// The set sizes sit on both sides of a byte boundary: 8 elements fill one byte, 12 need two, and
// 20 need three but are held in four. Each routine adds the highest element, so a result cut to
// fewer bytes would lose it.
const TEntry cTyped[] = {
    Routine<+[](Integer V) { return TSampleKind(V); }>("Kind", "function(V: Integer): TSampleKind"),
    Routine<+[](TSmallSet S) { return S.Include(7); }>("WithSeven", "function(S: TSmallSet): TSmallSet"),
    Routine<+[](TWideSet S) { return S.Include(11); }>("WithEleven", "function(S: TWideSet): TWideSet"),
    Routine<+[](TLongSet S) { return S.Include(19); }>("WithNineteen", "function(S: TLongSet): TLongSet"),
    Routine<+[](const Variant& R) { return (RecordArg<WRect>(R).Width() > 0); }>("IsWide",
                                                                               "function(const R: TRect): Boolean"),
    Routine<+[](const Variant& R) { return AnsiString("seen ") + IntToStr(RecordArg<WRect>(R).Left); }>(
        "LeftOf", "function(const R: TRect): string"),
    Routine<+[](const Variant& R) {
      // The record is read and then dropped, so a real record of this type still gives a nil
      // object.
      RecordArg<WRect>(R);
      return static_cast<TObject*>(nullptr);
    }>("NoObject", "function(const R: TRect): TObject"),
    RecordType<WRect>("TSampleRect"),
    RecordType<WPoint>("TSamplePoint"),
    RecordField<WRect, &TRect::Left>("Left", "Integer"),
    RecordField<WRect, &TRect::Right>("Right", "Integer"),
};
const TUnit cTypedUnit{"Typed", cTyped};

class Framework : public test::BindingTest {};

// An object that counts its instances, made by a constructor registered with the engine itself.
class TCounted : public TObject {
  QW_CLASS(TCounted, TObject)
public:
  // The constructor adds one and the destructor takes one away, so 0 after the scripts means that
  // what they made was destroyed.
  static inline Integer Alive = 0;
  TCounted() { ++Alive; }
  ~TCounted() override { --Alive; }
};

// Host variables that appear while a script runs.
struct THostVars : IScriptHostVars {
  // Stays false until the script calls Expose, so the same name can be missing first and present
  // later within one run.
  bool Exposed = false;
  // Shade, in whatever case it is written, has the ID 0 once exposed; -1 says that the host has no
  // such variable.
  Integer GetUserVarID(std::string_view Name) override { return Exposed && SameText(Name, "Shade") ? 0 : -1; }
  // The ID is ignored because there is a single variable to read.
  void GetUserVar(Integer, Variant& Value) override { Value = Variant(AnsiString("host")); }
  bool SetUserVar(Integer, const Variant&) override { return false; }
};
// The routines in cShades are lambdas without captures, so they reach the host and the owner
// through globals.
THostVars Vars;
// The owner of what AddShade creates; the test sets it before the script runs.
TComponent* Form = nullptr;
const TEntry cShades[] = {
    Routine<+[]() { return AnsiString("vcl"); }>("Shade", "function: string"),
    Routine<+[]() { Vars.Exposed = true; }>("Expose", "procedure"),
    Routine<+[]() { (new TComponent(Form))->SetName("Shade"); }>("AddShade", "procedure"),
};

}  // namespace

QW_CLASS_IMPL(TCounted, "Binding_test")

TEST_F(Framework, ConstantsTakeThePackedTypeOfTheirValue) {
  // A value takes the narrowest type that holds it: 255 fits a Byte, 256 needs a Word, 65536 a
  // LongWord. Negative values use the signed types: -1 is a ShortInt, -200 is below -128 and so a
  // Smallint, -65536 is below -32768 and so an Integer. Currency counts ten-thousandths, so 12345
  // reads as 1.2345.
  const struct {
    const char* Name;
    TVarType Type;
    const char* Text;
  } Cases[] = {
      {"cByte", varByte, "255"},       {"cWord", varWord, "256"},     {"cLong", varLongWord, "65536"},
      {"cNegative", varShortInt, "-1"}, {"cMidNegative", varSmallint, "-200"},
      {"cBigNegative", varInteger, "-65536"}, {"cShort", varShortInt, "-3"}, {"cMoney", varCurrency, "1.2345"},
      {"cText", varString, "t"},
  };
  RegisterUnit(cSampleUnit);
  for (const auto& C : Cases) {
    Variant V;
    GetRegisteredConstantValue(C.Name, V);
    // The text alone would not do: 255 prints the same from a Byte and from an Integer.
    EXPECT_EQ(V.Type(), C.Type) << C.Name;
    EXPECT_EQ(VarToStr(V), C.Text) << C.Name;
  }
}

TEST_F(Framework, AUnitRegistersEachKindAndTheFirstRegistrationOfANameStays) {
  RegisterUnit(cSampleUnit);
  // This counts the lines of the table, not what was accepted, so the refused second Twice is
  // among the three routines.
  const TTotals T = CountEntries(cSampleUnit);
  EXPECT_EQ(T[size_t(TKind::Routine)], 3u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 9u);
  EXPECT_EQ(T[size_t(TKind::Class)], 1u);
  // Only the first registration can give 42; the refused one takes no argument and returns 1.
  EXPECT_EQ(Eval("Twice(21)"), "42");
  EXPECT_EQ(Eval("Joined('a', 'b')"), "a+b");
  EXPECT_EQ(Eval("Twice('x')"), "!Could not convert variant of type (String) into type (Int64)");
}

TEST_F(Framework, ValuesCrossByTheirDeclaredType) {
  RegisterUnit(cTypedUnit);
  // VarType gives 17 for Byte, 18 for Word and 3 for Integer. A set crosses as its bits: [0] is 1,
  // and with element 7 it is 1 + 128 = 129. The number 1 taken as a set is element 0, so with
  // element 11 it is 1 + 2048 = 2049. Element 19 alone is 524288.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      // An enumeration is a Byte; a set takes the width of its bytes.
      {"begin Result := VarType(Kind(2)) end", "17"},
      {"begin Result := IntToStr(VarType(WithSeven([0]))) + ' ' + IntToStr(WithSeven([0])) end", "17 129"},
      {"begin Result := IntToStr(VarType(WithEleven(1))) + ' ' + IntToStr(WithEleven(1)) end", "18 2049"},
      {"begin Result := IntToStr(VarType(WithNineteen(0))) + ' ' + IntToStr(WithNineteen(0)) end", "3 524288"},
      // A record argument: nil skips the call and the result is its type's empty value; an
      // object that is no record, or a record of another type, is refused.
      {"var R; begin R := TSampleRect; R.Right := 5; Result := IsWide(R) end", "True"},
      {"begin Result := IsWide(nil) end", "False"},
      {"begin Result := 'x' + LeftOf(nil) end", "x"},
      {"begin Result := VarIsNull(NoObject(nil)) end", "True"},
      {"begin IsWide(TStringList.Create) end", "!Interface not supported"},
      {"begin IsWide(TSamplePoint) end", "!__TPoint__Wrapper is not a TRect record"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

TEST_F(Framework, ArgumentsFromScriptVariablesReachEachInvokerAsItReadsThem) {
  RegisterUnit(cSampleUnit);
  RegisterUnit(cArgumentsUnit);
  EXPECT_EQ(Run("var A, B; begin A := 'a'; B := 'b'; Result := Joined(A, B) end"), "a+b");
  EXPECT_EQ(Run("var N; begin N := 4; Result := Twice(N) end"), "8");
  // 3 is varInteger: the variable's value arrived, not a reference to the variable.
  EXPECT_EQ(Run("var N; begin N := 4; Result := TypeCode(N) end"), "3");
}

// A call by name keeps what it found while nothing asked before the finder changes: a host
// variable or an owned component that takes the name later is what the script then reaches.
TEST_F(Framework, AGlobalNameFoundOnceGivesWayToAHostVariableOrComponentThatTakesItLater) {
  // The host object is a global, so a repeated run would otherwise start with the variable already
  // exposed.
  Vars.Exposed = false;
  // A component made by AddShade belongs to this local and is destroyed with it when the test
  // ends.
  TComponent Owner(nullptr);
  Form = &Owner;
  RegisterUnit(TUnit{"Shades", cShades});
  TDelphiRunner* Runner = new TDelphiRunner(nullptr);
  ComPtr<IDispatch> Own(new TDCompWrapper);
  static_cast<TDCompWrapper*>(Own.Get())->BindRunner(TDelphiRunner::StaticClass(), &Vars, nullptr);
  Runner->AddNamedItem("vcl", true, EmptyWrapperDispatch());
  Runner->AddNamedItem("@@@", true, Own.Get());
  Runner->AddNamedItem("Form", true, GetObjectDispatch(&Owner).Get());
  // The first pass finds the routine and adds "vcl", then Expose turns the host variable on. The
  // second pass runs the same expression and gets "host", so the earlier find must not be kept.
  // The third adds the component first and reads its name, "Shade".
  ASSERT_TRUE(
      Runner->CompileScript("function Test; var I; begin\n"
                            "  for I := 1 to 3 do begin\n"
                            "    if I = 3 then AddShade;\n"
                            "    if I = 3 then Result := Result + Shade.Name else Result := Result + Shade;\n"
                            "    Expose\n"
                            "  end\n"
                            "end;\nbegin end.",
                            ""));
  const WideString Name = Utf8ToWide("Test");
  DISPID ID = 0;
  Runner->GetIDsOfNames(GUID_NULL, &Name, 1, 0, &ID);
  DISPPARAMS P{nullptr, nullptr, 0, 0};
  Variant Result;
  EXCEPINFO Info{};
  EXPECT_EQ(Runner->Invoke(ID, GUID_NULL, 0, DISPATCH_METHOD, P, &Result, &Info, nullptr), S_OK)
      << WideToUtf8(Info.Description);
  EXPECT_EQ(VarToStr(Result), "vclhostShade");
  // The named items are let go before the runner, and both before Owner and the wrapper go at the
  // end of the test.
  Runner->ClearNamedItems();
  Runner->ReleaseRunner();
}

// A member found on one object serves every object of its class, and only of its class.
TEST_F(Framework, AMemberNameMeansWhatEachObjectsClassMakesOfIt) {
  // One call site sees a list and a stream in turn. The first pass finds Count on the list; the
  // second must fail on the stream rather than reuse that member.
  EXPECT_EQ(
      Run("var A, B, O, I; begin A := TStringList.Create; A.Add('x'); B := TMemoryStream.Create; B.Write('abc', 3);"
          " for I := 1 to 4 do begin if I mod 2 = 1 then O := A else O := B; Result := Result + IntToStr(O.Count) end "
          "end"),
      "!Undeclared identifier: Count");
  // Both classes have a Clear of their own. The list and the stream each end with 0, which gives
  // "00".
  EXPECT_EQ(
      Run("var A, B, O, I; begin A := TStringList.Create; A.Add('x'); B := TMemoryStream.Create; B.Write('abc', 3);"
          " for I := 1 to 4 do begin if I mod 2 = 1 then O := A else O := B; O.Clear end;"
          " Result := IntToStr(A.Count) + IntToStr(B.Size) end"),
      "00");
}

TEST_F(Framework, AnObjectAClassConstructorMadeGoesWithTheScriptsLastReference) {
  // An array cannot have zero elements, so it holds one entry and the span passed below has length
  // 0.
  const TTypeEntry None[] = {TE<Integer>()};
  RegisterNativeRoutine(
      TCounted::StaticClass(), "Create", "constructor", mkiConstructor, std::span(None, 0), 0,
      [](void*, std::span<Variant>, Variant& Result) { ScriptObjectToVariant(new TCounted, Result); });
  RegisterScriptClass(TCounted::StaticClass());
  // B still holds the object after A is set to nil, so ClassName works.
  EXPECT_EQ(Run("var A, B; begin A := TCounted.Create; B := A; A := nil; Result := B.ClassName end"), "TCounted");
  // The new object is not stored anywhere, and Result stays unassigned, which reads as empty text.
  EXPECT_EQ(Run("begin TCounted.Create end"), "");
  EXPECT_EQ(TCounted::Alive, 0);
}

}  // namespace qw
