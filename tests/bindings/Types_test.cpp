/*
 * Runs short Pascal scripts against the rectangle and point unit and compares the text left in
 * Result with a table of expected strings. A script that fails yields its error message behind a
 * "!", so refusals stand in the same table as results. A separate test pins how many entries the
 * unit registers by kind.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"

namespace qw {

namespace {

using namespace bind;

class Types : public test::BindingTest {};

}  // namespace

TEST_F(Types, TheUnitsTotals) {
  const TTotals T = CountEntries(Types_2007());
  EXPECT_EQ(T[size_t(TKind::RecordType)], 7u);
  EXPECT_EQ(T[size_t(TKind::Routine)], 11u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 4u);
  EXPECT_EQ(T[size_t(TKind::Property)], 10u);  // the fields of the four distinct records
}

// Bounds takes a width and a height, so 10, 20, 30, 40 ends at 10+30=40 and 20+40=60. PtInRect
// leaves out the right and bottom edges: (10,5) and (5,10) are outside a 10 by 10 rectangle.
// CenterPoint halves towards zero, giving 2 and -2 for 5 and -5. SmallPoint keeps 16 bits, so
// 70000 becomes 70000-65536=4464.
TEST_F(Types, ScriptsMakeAndCombineRectangles) {
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var R; begin R := Bounds(10, 20, 30, 40); Result := Format('%d %d %d %d', [R.Left, R.Top, R.Right, R.Bottom]) "
       "end",
       "10 20 40 60"},
      {"var R; begin R := Rect(0, 0, 10, 10); Result := Format('%d%d%d', [Ord(PtInRect(R, Point(0, 0))),"
       " Ord(PtInRect(R, Point(10, 5))), Ord(PtInRect(R, Point(5, 10)))]) end",
       "100"},
      {"var R; begin R := Rect(0, 0, 10, 10); Result := BoolToStr(IntersectRect(R, R, Rect(20, 20, 30, 30)), True) +"
       " Format(' %d %d %d %d', [R.Left, R.Top, R.Right, R.Bottom]) end",
       "False 0 0 0 0"},
      {"var R; begin R := TRect; Result := BoolToStr(UnionRect(R, Rect(0, 0, 0, 0), Rect(10, 10, 20, 20)), True) +"
       " Format(' %d %d %d %d', [R.Left, R.Top, R.Right, R.Bottom]) end",
       "True 0 0 20 20"},
      {"var R; begin R := Rect(0, 0, 10, 10); OffsetRect(R, 5, -5); Result := Format('%d %d %d %d', [R.Left, R.Top, "
       "R.Right, R.Bottom]) end",
       "5 -5 15 5"},
      {"var P, Q; begin P := CenterPoint(Rect(0, 0, 5, 5)); Q := CenterPoint(Rect(0, 0, -5, -5));"
       " Result := Format('%d %d %d %d', [P.X, P.Y, Q.X, Q.Y]) end",
       "2 2 -2 -2"},
      {"var P; begin P := SmallPoint(70000, -1); Result := Format('%d %d', [P.X, P.Y]) end", "4464 -1"},
      {"var R; begin R := TRect; Result := R.Left + R.Top + R.Right + R.Bottom end", "0"},
      {"var P; begin P := tagPOINT; P.X := 3; Result := BoolToStr(PtInRect(Rect(0, 0, 5, 5), P), True) end", "True"},
      {"begin Result := EqualRect(Rect(1, 2, 3, 4), Rect(1, 2, 3, 4)) and IsRectEmpty(Rect(5, 0, 5, 9)) end", "True"},
      {"begin CenterPoint(Point(1, 1)) end", "!__TPoint__Wrapper is not a TRect record"},
      {"begin Result := OffsetRect(nil, 1, 1) end", "False"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

}  // namespace qw
