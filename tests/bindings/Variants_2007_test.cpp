/*
 * Checks the script binding of the variant routines: how many entries the unit registers, what
 * scripts get from them, and which of the unit's variables they may not write. Scripts run through
 * the fixture's Run, whose answer is the Result text or, after a "!", the error message.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"

namespace qw {

namespace {

using namespace bind;

class Variants : public test::BindingTest {};

}  // namespace

TEST_F(Variants, TheUnitsTotals) {
  const TTotals T = CountEntries(Variants_2007());
  EXPECT_EQ(T[size_t(TKind::Routine)], 51u);  // of 55: the array locks and dynamic-array moves take addresses
  EXPECT_EQ(T[size_t(TKind::Class)], 15u);    // of 17: the custom variant type classes remain
  EXPECT_EQ(T[size_t(TKind::Constant)], 13u);
  EXPECT_EQ(T[size_t(TKind::Variable)], 8u);
  // The totals show that the entries are in the table; this shows that a script can also find them
  // by name.
  for (const TEntry& E : Variants_2007().Entries)
    if (E.Kind == TKind::Routine) EXPECT_TRUE(IsRegisteredRoutine(E.Name)) << E.Name;
}

// VarArrayCreate takes pairs of bounds: [1, 2, 1, 3] makes two dimensions, 1..2 and 1..3, so the
// stored 7 plus the dimension count 2 gives 9. VarCompareValue answers 1 for less and 2 for
// greater, hence 1*10+2=12. VarEnsureRange cuts 12 to 10, and the True of VarInRange adds 1,
// making 11.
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

TEST_F(Variants, TheModulesNullRulesAreNotTheScriptsToChange) {
  // The value is taken before the scripts run, so that the check at the end can tell a refused
  // assignment from one that raised an error but still got through.
  const bool Strict = NullStrictConvert;
  EXPECT_EQ(Run("begin NullStrictConvert := not NullStrictConvert end"), "!NullStrictConvert is read-only");
  EXPECT_EQ(Run("begin NullEqualityRule := ncrError end"), "!NullEqualityRule is read-only");
  EXPECT_EQ(NullStrictConvert, Strict);
  EXPECT_EQ(NullEqualityRule, ncrLoose);
}

}  // namespace qw
