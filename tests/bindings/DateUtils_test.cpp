/*
 * Checks the date routines that scripts can reach, from two sides. The first test inspects the
 * unit's entry table, counting entries by kind and looking up the routine and constant names in
 * the registry. The others execute script source and compare the text it yields: Eval takes a
 * single expression, while Run takes a program with its own variables that leaves its answer in
 * Result.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"

namespace qw {

namespace {

using namespace bind;

class DateUtils : public test::BindingTest {};

}  // namespace

// The totals are exact, so adding or dropping a table entry means updating the number for its kind
// here.
TEST_F(DateUtils, TheUnitsTotals) {
  const TTotals T = CountEntries(DateUtils_2007());
  EXPECT_EQ(T[size_t(TKind::Routine)], 134u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 18u);
  EXPECT_EQ(T[size_t(TKind::Variable)], 2u);
  size_t Adapters = 0;
  for (const TEntry& E : DateUtils_2007().Entries) {
    // The comparison yields 0 or 1, so this counts the entries bound through an adapter, whatever
    // their kind.
    Adapters += E.MemberKind == mkiRoutineAdapter;
    // EXPECT rather than ASSERT lets the loop go on, so one run reports every unregistered name.
    if (E.Kind == TKind::Routine) EXPECT_TRUE(IsRegisteredRoutine(E.Name)) << E.Name;
    if (E.Kind == TKind::Constant) EXPECT_TRUE(IsRegisteredConstant(E.Name)) << E.Name;
  }
  EXPECT_EQ(Adapters, 7u);
}

TEST_F(DateUtils, ScriptsCallTheRoutines) {
  // 2024-02-29 is a Thursday in ISO week 9; 2021-01-01 a Friday in week 53 of 2020.
  const struct {
    const char* Expression;
    // A leading '!' marks a row whose call must fail, followed by the error message. Some results
    // depend on rounding or sign: January 1 to July 1, 2024 is 182 days, and 182 / 30.4375 is
    // about 5.98, cut to 5 whole months. The comparison row combines two signs, -1 + 10 * 1 = 9.
    const char* Result;
  } Cases[] = {
      {"FormatDateTime('yyyy-mm-dd', IncDay(EncodeDate(2024, 2, 28)))", "2024-02-29"},
      {"FormatDateTime('yyyy-mm-dd', IncDay(EncodeDate(2024, 3, 1), -1))", "2024-02-29"},
      {"FormatDateTime('yyyy-mm-dd', IncYear(EncodeDate(2024, 2, 29)))", "2025-02-28"},
      {"FormatDateTime('yyyy-mm-dd', IncWeek(EncodeDate(2024, 2, 29), -2))", "2024-02-15"},
      {"DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2023, 3, 1))", "366"},
      {"MonthsBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 7, 1))", "5"},
      {"Round(HourSpan(EncodeDateTime(2024, 1, 1, 6, 0, 0, 0), EncodeDate(2024, 1, 2)))", "18"},
      {"Format('%d %d %d', [DayOfTheWeek(EncodeDate(2024, 2, 29)), WeekOfTheYear(EncodeDate(2024, 2, 29)),"
       " DayOfTheYear(EncodeDate(2024, 2, 29))])",
       "4 9 60"},
      {"Format('%d %d', [WeekOf(EncodeDate(2021, 1, 1)), WeeksInAYear(2020)])", "53 53"},
      {"FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', EndOfAWeek(2024, 9))", "2024-03-03 23:59:59.999"},
      {"FormatDateTime('yyyy-mm-dd hh:nn', StartOfAWeek(2024, 9))", "2024-02-26 00:00"},
      {"FormatDateTime('yyyy-mm-dd', EncodeDateWeek(2020, 53, 5))", "2021-01-01"},
      {"FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', EndOfTheMonth(EncodeDate(2023, 2, 10)))", "2023-02-28 23:59:59.999"},
      {"FormatDateTime('yyyy-mm-dd', EncodeDateDay(2024, 366))", "2024-12-31"},
      {"EncodeDateDay(2023, 366)", "!(2023, 366) is not a valid DateDay pair"},
      {"FormatDateTime('yyyy-mm-dd', EncodeDayOfWeekInMonth(2024, 11, 4, 4))", "2024-11-28"},
      {"FormatDateTime('yyyy-mm-dd hh:nn', RecodeHour(EncodeDateTime(2024, 5, 6, 7, 8, 0, 0), 20))",
       "2024-05-06 20:08"},
      {"RecodeDay(EncodeDate(2023, 2, 1), 30)", "!'2023/2/30 0:0:0.0' is not a valid date and time"},
      {"EncodeDateTime(2023, 2, 29, 0, 0, 0, 0)", "!'2023/2/29 0:0:0.0' is not a valid date and time"},
      {"CompareDateTime(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 2)) + 10 * CompareTime(0.5, 0.25)", "9"},
      {"SameDate(EncodeDateTime(2024, 1, 1, 23, 0, 0, 0), EncodeDate(2024, 1, 1))", "True"},
      {"DateTimeToJulianDate(EncodeDate(2000, 1, 1) + 0.5)", "2451545"},
      {"FormatDateTime('yyyy-mm-dd', ModifiedJulianDateToDateTime(51544))", "2000-01-01"},
      {"IsValidTime(24, 0, 0, 0) and not IsValidTime(24, 0, 0, 1) and IsValidDate(2024, 2, 29)", "True"},
      {"Format('%d %d', [MilliSecondOfTheDay(EncodeTime(0, 1, 2, 3)), MinuteOfTheYear(EncodeDate(2024, 1, 2))])",
       "62003 1440"},
      {"InvalidDateTimeError(2024, 13, 1, 0, 0, 0, 0)", "!'2024/13/1 0:0:0.0' is not a valid date and time"},
      {"InvalidDateTimeError(RecodeLeaveFieldAsIs, 13, 1, 0, 0, 0, 0, EncodeDate(2024, 5, 6))",
       "!'2024/13/1 0:0:0.0' is not a valid date and time"},
      {"YearsPerMillennium + DaysPerWeek", "1007"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Result) << C.Expression;
}

TEST_F(DateUtils, DecodingFillsTheOutParameters) {
  // The year handed back is that of the ISO week, so it differs from the calendar year of the date
  // passed in.
  EXPECT_EQ(Run("var Y, W, D; begin DecodeDateWeek(EncodeDate(2021, 1, 1), Y, W, D);"
                " Result := Format('%d %d %d', [Y, W, D]) end"),
            "2020 53 5");
  EXPECT_EQ(Run("var Y, M, W, D; begin DecodeDateMonthWeek(EncodeDate(2024, 3, 31), Y, M, W, D);"
                " Result := Format('%d %d %d %d', [Y, M, W, D]) end"),
            "2024 3 4 7");  // the week of its Thursday, the 28th
  // Reverses the decoding above: week 4 of March, day 7, leads back to Sunday the 31st.
  EXPECT_EQ(
      Run("var V; begin if TryEncodeDateMonthWeek(2024, 3, 4, 7, V) then Result := FormatDateTime('mm-dd', V) end"),
      "03-31");
  EXPECT_EQ(Run("var V; begin Result := TryEncodeDateMonthWeek(2024, 3, 5, 1, V) end"), "False");  // April's week
  // Hour 25 gives False here, whereas EncodeDateTime in the table above raises an error for bad
  // fields.
  EXPECT_EQ(Run("var V; begin Result := TryEncodeDateTime(2024, 1, 1, 25, 0, 0, 0, V) end"), "False");
}

TEST_F(DateUtils, TheApproximateLengthsAreVariablesTheSpansUse) {
  // 45 / 30 is exactly 1.5, while an average month of 30.4375 days would give about 1.48. Printing
  // the variable alone would not show that MonthSpan reads the same storage the script assigns.
  EXPECT_EQ(Run("begin ApproxDaysPerMonth := 30; Result := FloatToStr(ApproxDaysPerMonth) + ' ' +"
                " FloatToStr(MonthSpan(0, 45)) end"),
            "30 1.5");
}

}  // namespace qw
