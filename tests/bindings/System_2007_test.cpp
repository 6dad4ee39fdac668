/*
 * Runs a few System routines and object methods from scripts and compares the answers as text.
 * Eval takes one expression and Run a whole program, and an exception that leaves the script comes
 * back as its message behind "!".
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"

namespace qw {

namespace {

class System : public test::BindingTest {};

}  // namespace

TEST_F(System, ScriptsCallTheRoutines) {
  const struct {
    const char* Expression;
    const char* Result;
  } Cases[] = {
      {"UpCase('q') + StringOfChar('-', 3) + IntToStr(Pos('c', 'abc'))", "Q---3"},
      {"Round(Exp(1) * 1000) + Round(Sqrt(16)) + Round(Ln(1))", "2722"},
      {"Trunc(ArcTan(1) * 4 * 100) + Trunc(Sin(0)) + Trunc(Cos(0))", "315"},
      {"Length(UTF8Encode(UTF8Decode('\xC3\xA9t\xC3\xA9')))", "5"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Result) << C.Expression;
}

TEST_F(System, ObjectsAnswerTheirClassAndTheScriptFreesOnlyWhatItMade) {
  EXPECT_EQ(Run("var L; begin L := TStringList.Create; Result := L.ClassName + BoolToStr(L.ClassNameIs('tstringlist'), True);"
                " L.Free end"),
            "TStringListTrue");
  EXPECT_EQ(Eval("TStringList.ClassName"), "TStringList");
  // An object a list holds belongs to the list's owner, not to the script.
  EXPECT_EQ(Run("var L, M; begin L := TStringList.Create; M := TStringList.Create; L.AddObject('m', M);"
                " L.Objects[0].Free end"),
            "");
  // The first Free succeeds and the second must fail. Just the leading "!" is compared, so the
  // wording of the error is left open.
  EXPECT_EQ(Run("var L; begin L := TStringList.Create; L.Free; L.Free end").substr(0, 1), "!");
  EXPECT_EQ(Eval("Mark"), "!Invalid pointer operation");
}

}  // namespace qw
