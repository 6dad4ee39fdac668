/*
 * Tests the variant unit's binding together with custom variant types, both one written in C++ and
 * ones a script creates. TMeterType supplies the C++ side: the fixture CustomTypes creates it,
 * stores its type code in a global and registers the routine Meters, through which scripts obtain
 * such values. Operators, comparisons and conversions in a script then end in the overrides of
 * TMeterType. Scripts also call the type's members directly, passing TVarData records, which may
 * hold plain data but no references.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"

#include "base/CustomVariants.h"
#include "base/Format.h"

namespace qw {

namespace {

using namespace bind;

class Variants : public test::BindingTest {};

/// Lengths in meters, held in the value itself; they add, compare, print as "2.5 m" and answer
/// the property Centimeters and the function Scaled(Factor).
class TMeterType : public TInvokeableVariantType {
public:
  // Writes the number and the type code straight into the variant's storage, since an ordinary
  // assignment would store a Double. Code must belong to a registered type, as later operations on
  // the value look the type up by it.
  static Variant Make(TVarType Code, Double Meters) {
    Variant V;
    VarData(V).VDouble = Meters;
    VarData(V).VType = Code;
    return V;
  }
  // Turns another value into meters, which is how a plain number can join an operation with a
  // meter value. The conversion comes first, so if it raises, Dest is unchanged.
  void Cast(TVarData& Dest, const TVarData& Source) override {
    Dest.VDouble = AsVariant(Source).AsDouble();
    Dest.VType = VarType();
  }
  // A string gets the unit, so 2.5 reads "2.5 m". For other targets the result is a Double,
  // whichever type was asked for. Assigning through AsVariant sets the type of Dest along with its
  // value.
  void CastTo(TVarData& Dest, const TVarData& Source, TVarType AVarType) override {
    if (AVarType == varString || AVarType == varOleStr) AsVariant(Dest) = FloatToStr(Source.VDouble) + " m";
    else AsVariant(Dest) = Source.VDouble;
  }
  // The result replaces Left. Both sides are read as VDouble without a look at their types, so
  // they must be meters by now: in Meters(2) + Meters(0.5) - 1 the 1 is cast first and the result
  // is 1.5. Other operators, such as the product in Meters(3) * 2, raise "Invalid variant
  // operation".
  void BinaryOp(TVarData& Left, const TVarData& Right, TVarOp Op) override {
    if (Op == opAdd) Left.VDouble += Right.VDouble;
    else if (Op == opSubtract) Left.VDouble -= Right.VDouble;
    else RaiseInvalidOp();
  }
  void Compare(const TVarData& L, const TVarData& R, TVarCompareResult& Rel) override {
    Rel = L.VDouble < R.VDouble ? crLessThan : L.VDouble > R.VDouble ? crGreaterThan : crEqual;
  }
  // False means that the name is unknown, and Dest is then left alone. The name is compared
  // without regard to case, as Pascal does. V is converted rather than read raw, so a record
  // holding the plain Double 2.5 also works and gives 250.
  bool GetProperty(TVarData& Dest, const TVarData& V, const AnsiString& Name) override {
    if (!SameText(Name, "Centimeters")) return false;
    AsVariant(Dest) = AsVariant(V).AsDouble() * 100;
    return true;
  }
  // Both the name and the number of arguments must fit, or the answer is False. With 3 as the
  // value and 3 as the factor, Scaled gives 9.
  bool DoFunction(TVarData& Dest, const TVarData& V, const AnsiString& Name,
                  std::span<const TVarData> Arguments) override {
    if (!SameText(Name, "Scaled") || Arguments.size() != 1) return false;
    AsVariant(Dest) = AsVariant(V).AsDouble() * AsVariant(Arguments[0]).AsDouble();
    return true;
  }
};

// The code is known only once the type object exists. It is a global because the routine below is
// a captureless function and cannot hold it.
TVarType MeterCode = 0;
const bind::TEntry cMeterEntries[] = {
    bind::Routine<+[](Double X) { return TMeterType::Make(MeterCode, X); }>("Meters", "function(X: Double): Variant"),
};

/// A meter type for the test, and Meters(X) for its scripts.
class CustomTypes : public Variants {
protected:
  // Type is a member with an initializer, so it exists before SetUp runs and its code can be read
  // here. MeterCode must be set before a script calls Meters.
  void SetUp() override {
    Variants::SetUp();
    MeterCode = Type->VarType();
    bind::RegisterUnit({"MeterTest", cMeterEntries});
  }
  // The fixture owns the type for one test, so values carrying its code should not be kept beyond
  // that test.
  std::unique_ptr<TMeterType> Type = std::make_unique<TMeterType>();
};

/// Whether the script's outcome starts with Expected (a custom type's code varies).
::testing::AssertionResult Starts(const std::string& Got, const char* Expected) {
  if (Got.starts_with(Expected)) return ::testing::AssertionSuccess();
  // The text is passed on because EXPECT_TRUE would otherwise report no more than that the
  // condition was false.
  return ::testing::AssertionFailure() << Got;
}

}  // namespace

TEST_F(Variants, TheUnitsTotals) {
  const TTotals T = CountEntries(Variants_2007());
  EXPECT_EQ(T[size_t(TKind::Interface)], 2u);
  EXPECT_EQ(T[size_t(TKind::Routine)], 51u);  // of 55: the array locks and dynamic-array moves take addresses
  EXPECT_EQ(T[size_t(TKind::Member)], 25u);   // 5 interface methods and 20 class members
  EXPECT_EQ(T[size_t(TKind::Class)], 17u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 13u);
  EXPECT_EQ(T[size_t(TKind::Property)], 1u);
  EXPECT_EQ(T[size_t(TKind::Variable)], 8u);
  // A right total does not prove that the names can be looked up, so the routines are also asked
  // for one by one.
  for (const TEntry& E : Variants_2007().Entries)
    if (E.Kind == TKind::Routine) {
      EXPECT_TRUE(IsRegisteredRoutine(E.Name)) << E.Name;
    }
}

// In the second case VarArrayPut replaces 'two' at index 1 with 'x', so the upper bound 2, the new
// element and 3.5 join to "2x3.5". VarIsError hands the code 5 back through its second parameter.
// VarToStr(Null) uses NullAsStringValue, while VarToStrDef uses the default passed to it, hence
// "<null>d".
TEST_F(Variants, ScriptsTestConvertAndBuildVariants) {
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var A; begin A := VarArrayCreate([0, 9], varVariant);"
       " Result := Format('%d %d %d', [VarArrayLowBound(A, 1), VarArrayHighBound(A, 1), VarArrayDimCount(A)]) end",
       "0 9 1"},
      {"var A; begin A := VarArrayOf([1, 'two', 3.5]); VarArrayPut(A, 'x', [1]);"
       " Result := IntToStr(VarArrayHighBound(A, 1)) + VarArrayGet(A, [1]) + VarToStr(A[2]) end",
       "2x3.5"},
      {"var A; begin A := VarArrayCreate([1, 2, 1, 3], varInteger); VarArrayPut(A, 7, [2, 3]);"
       " Result := VarArrayGet(A, [2, 3]) + VarArrayDimCount(A) end",
       "9"},
      {"begin Result := BoolToStr(VarIsEmpty(Unassigned) and VarIsNull(Null) and not VarIsNull(0), True) end", "True"},
      {"begin Result := VarTypeAsText(VarType('s')) + ' ' + VarTypeAsText(VarType(1.5)) end", "String Double"},
      {"begin Result := VarCompareValue(1, 2) * 10 + VarCompareValue('b', 'a') end", "12"},
      {"begin Result := BoolToStr(VarIsEmptyParam(EmptyParam) and VarIsNumeric(3) and VarIsStr('s'), True) end",
       "True"},
      {"begin NullAsStringValue := '<null>'; Result := VarToStr(Null) + VarToStrDef(Null, 'd') end", "<null>d"},
      {"var E; begin Result := BoolToStr(VarIsError(VarAsError(5), E), True) + IntToStr(E) end", "True5"},
      {"begin Result := VarEnsureRange(12, 0, 10) + Ord(VarInRange(5, 1, 9)) end", "11"},
      {"begin Result := VarAsType('42', varInteger) + 1 end", "43"},
      {"begin VarArrayGet(VarArrayOf([1]), [5]) end", "!Variant or safe array index out of bounds"},
      {"begin VarArrayRef(1) end", "!Variant is not an array"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

// Unlike NullAsStringValue, which a script may set, these two rules decide how Null converts and
// compares for the module's own code as well. The attempts must raise an error and also leave the
// values as they were.
TEST_F(Variants, TheModulesNullRulesAreNotTheScriptsToChange) {
  const bool Strict = NullStrictConvert;
  EXPECT_EQ(Run("begin NullStrictConvert := not NullStrictConvert end"), "!NullStrictConvert is read-only");
  EXPECT_EQ(Run("begin NullEqualityRule := ncrError end"), "!NullEqualityRule is read-only");
  EXPECT_EQ(NullStrictConvert, Strict);
  EXPECT_EQ(NullEqualityRule, ncrLoose);
}

// The first cases use meters through operators and routines, the later ones through the type
// object. FindCustomVariantType gives the script that object under its bound class, so ClassName
// reads TInvokeableVariantType and not TMeterType. For a built-in type it answers False and sets T
// to nil.
TEST_F(CustomTypes, ScriptsUseCustomValuesAsAnyOther) {
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var M; begin M := Meters(2.5); Result := VarToStr(M) + ' ' + BoolToStr(VarIsCustom(M), True) +"
       " BoolToStr(VarIsCustom(2.5), True) end",
       "2.5 m TrueFalse"},
      {"var M; begin M := Meters(2) + Meters(0.5) - 1; Result := M end", "1.5 m"},
      {"begin Result := BoolToStr((Meters(2) > Meters(1)) and (Meters(1) = 1) and (Meters(3) >= 2.5), True) end",
       "True"},
      {"begin Result := VarCompareValue(Meters(1), Meters(2)) end", "1"},
      {"begin Result := Meters(3) * 2 end", "!Invalid variant operation"},
      {"var T; begin Result := BoolToStr(FindCustomVariantType(VarType(Meters(1)), T), True) +"
       " IntToStr(T.VarType - VarType(Meters(1))) + T.ClassName end",
       "True0TInvokeableVariantType"},
      {"var T; begin Result := BoolToStr(FindCustomVariantType(varInteger, T), True) +"
       " BoolToStr(T = nil, True) end",
       "FalseTrue"},
      // The members, with TVarData records.
      {"var T, D, V; begin FindCustomVariantType(VarType(Meters(1)), T); V := TVarData; V.VType := varDouble;"
       " V.VDouble := 2.5; D := TVarData; Result := BoolToStr(T.GetProperty(D, V, 'Centimeters'), True) +"
       " FloatToStr(D.VDouble) + BoolToStr(T.GetProperty(D, V, 'Feet'), True) end",
       "True250False"},
      {"var T, D, V; begin FindCustomVariantType(VarType(Meters(1)), T); V := TVarData; V.VType := varInteger;"
       " V.VInteger := 3; D := TVarData; T.DoFunction(D, V, 'Scaled', [V]); Result := D.VDouble end",
       "9"},
      {"var T, D; begin FindCustomVariantType(VarType(Meters(1)), T); D := TVarData; T.GetProperty(D, nil, 'X') end",
       "!A TVarData record is needed, not nil"},
      {"var T, D; begin FindCustomVariantType(VarType(Meters(1)), T); T.GetProperty(TPoint, TVarData, 'X') end",
       "!__TPoint__Wrapper is not a TVarData record"},
      // A record holds no references: a string's place would be read as an address.
      {"var T, D, V; begin FindCustomVariantType(VarType(Meters(1)), T); V := TVarData; V.VType := varString;"
       " V.VInteger := 12345; D := TVarData; T.GetProperty(D, V, 'Centimeters') end",
       "!A TVarData record cannot hold a value of type String"},
      {"var T, D, V; begin FindCustomVariantType(VarType(Meters(1)), T); V := TVarData; V.VType := T.VarType;"
       " D := TVarData; T.Copy(D, V, False) end",
       "!A TVarData record cannot hold a value of type InvokeableVariantType"},
  };
  // Only the beginning is compared, as a message may go on with the type's code, which differs
  // from run to run.
  for (const auto& C : Cases) EXPECT_TRUE(Starts(Run(C.Script), C.Result)) << C.Script;
}

// A type made in a script has no overrides, so these cases show the base behavior. Copy carries
// the 7 and the type code over, and Clear sets the type back to 0. GetProperty answers False,
// while Cast and BinaryOp raise errors. RightPromotion proposes the type's own code, and adding
// varByRef to a code puts "ByRef" before the name.
TEST_F(Variants, AScriptsOwnTypeKeepsPlainData) {
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var T, U, D, E; begin T := TCustomVariantType.Create; D := TVarData; D.VType := T.VarType; D.VInteger := 7;"
       " E := TVarData; T.Copy(E, D, False); Result := IntToStr(E.VInteger) + BoolToStr(E.VType = T.VarType, True) +"
       " BoolToStr(T.IsClear(E), True); T.Clear(E); Result := Result + IntToStr(E.VType) +"
       " BoolToStr(FindCustomVariantType(T.VarType, U) and (U = T), True) end",
       "7TrueFalse0True"},
      {"var T, D, E; begin T := TInvokeableVariantType.Create; D := TVarData; D.VType := varInteger;"
       " E := TVarData; Result := BoolToStr(T.GetProperty(E, D, 'X'), True) + T.FixupIdent('Name') end",
       "FalseName"},
      {"var T, D, E; begin T := TCustomVariantType.Create; D := TVarData; D.VType := varInteger; E := TVarData;"
       " T.Cast(E, D) end",
       "!Could not convert variant of type (Integer) into type (CustomVariantType)"},
      {"var T; begin T := TInvokeableVariantType.Create; Result := VarTypeAsText(T.VarType or varByRef) end",
       "ByRef InvokeableVariantType"},
      {"var T, D, R; begin T := TCustomVariantType.Create; D := TVarData;"
       " Result := BoolToStr(T.RightPromotion(D, 0, R) and (R = T.VarType), True) end",
       "True"},
      {"var T, D; begin T := TCustomVariantType.Create; D := TVarData; D.VType := T.VarType; T.BinaryOp(D, D, 99) end",
       "!Invalid variant operation"},
  };
  for (const auto& C : Cases) EXPECT_TRUE(Starts(Run(C.Script), C.Result)) << C.Script;
  // The type a script made is gone with the script's last reference.
  TCustomVariantType* Found = nullptr;
  // The first user code is the one a leftover type would occupy. This fixture makes no type of its
  // own, so finding one here would mean that a script's type outlived its script.
  EXPECT_FALSE(FindCustomVariantType(CFirstUserType, Found));
}

}  // namespace qw
