// The date and time utilities for scripts: parts, periods, positions, distances, increments,
// encoding and decoding, recoding, comparison and Julian dates; the approximate month and year
// lengths as variables.
#include "base/DateUtils.h"
#include "bindings/Binding.h"
#include "bindings/Units.h"

namespace qw {

namespace {

using namespace bind;

// Publishes date and time functions to scripts as one table, in which an entry ties a native
// function to its script name and to a Pascal declaration of its parameters and result. The
// accessor at the end wraps the table in a unit and hands that out, so a script call goes from the
// name through the entry's adapter to the native function. Most entries point straight at a
// library function; small lambdas stand in where arguments have to be fixed or may be left out.
// The only state scripts can change here is the pair of approximate month and year lengths, which
// belongs to the library and is therefore shared by all its users.
constexpr Word cAsIs = RecodeLeaveFieldAsIs;

// Entries whose declared result is TDateTime use the DateRoutine forms, the others the Routine
// forms; keep to this when adding one. The declaration text must agree with the native parameters
// in order and type. Result widths follow the largest value: MinuteOfTheYear reaches 366 * 1440 -
// 1 = 527039, too big for a Word, while MinuteOfTheMonth stops at 31 * 1440 - 1 = 44639 and fits.
// In the ByCount forms, the value after the lambda belongs to the last parameter: day 1 opens a
// week, day 7 closes it, and increments step by 1. Some functions serve two names, as MonthOf does
// for MonthOfTheYear.
const TEntry cEntries[] = {
    DateRoutine<&DateOf>("DateOf", "function(const AValue: TDateTime): TDateTime"),
    DateRoutine<&TimeOf>("TimeOf", "function(const AValue: TDateTime): TDateTime"),
    Routine<&IsInLeapYear>("IsInLeapYear", "function(const AValue: TDateTime): Boolean"),
    Routine<&IsPM>("IsPM", "function(const AValue: TDateTime): Boolean"),
    Routine<&IsValidDate>("IsValidDate", "function(const AYear: Word; const AMonth: Word; const ADay: Word): Boolean"),
    Routine<&IsValidTime>(
        "IsValidTime",
        "function(const AHour: Word; const AMinute: Word; const ASecond: Word; const AMilliSecond: Word): Boolean"),
    Routine<&IsValidDateTime>("IsValidDateTime",
                              "function(const AYear: Word; const AMonth: Word; const ADay: Word; const AHour: Word; "
                              "const AMinute: Word; const ASecond: Word; const AMilliSecond: Word): Boolean"),
    Routine<&IsValidDateDay>("IsValidDateDay", "function(const AYear: Word; const ADayOfYear: Word): Boolean"),
    Routine<&IsValidDateWeek>("IsValidDateWeek",
                              "function(const AYear: Word; const AWeekOfYear: Word; const ADayOfWeek: Word): Boolean"),
    Routine<&IsValidDateMonthWeek>(
        "IsValidDateMonthWeek",
        "function(const AYear: Word; const AMonth: Word; const AWeekOfMonth: Word; const ADayOfWeek: Word): Boolean"),
    Routine<&WeeksInYear>("WeeksInYear", "function(const AValue: TDateTime): Word"),
    Routine<&WeeksInAYear>("WeeksInAYear", "function(const AYear: Word): Word"),
    Routine<&DaysInYear>("DaysInYear", "function(const AValue: TDateTime): Word"),
    Routine<&DaysInAYear>("DaysInAYear", "function(const AYear: Word): Word"),
    Routine<&DaysInMonth>("DaysInMonth", "function(const AValue: TDateTime): Word"),
    Routine<&DaysInAMonth>("DaysInAMonth", "function(const AYear: Word; const AMonth: Word): Word"),
    DateRoutine<&Today>("Today", "function: TDateTime"),
    DateRoutine<&Yesterday>("Yesterday", "function: TDateTime"),
    DateRoutine<&Tomorrow>("Tomorrow", "function: TDateTime"),
    Routine<&IsToday>("IsToday", "function(const AValue: TDateTime): Boolean"),
    Routine<&IsSameDay>("IsSameDay", "function(const AValue: TDateTime; const ABasis: TDateTime): Boolean"),
    Routine<&YearOf>("YearOf", "function(const AValue: TDateTime): Word"),
    Routine<&MonthOf>("MonthOf", "function(const AValue: TDateTime): Word"),
    Routine<&WeekOf>("WeekOf", "function(const AValue: TDateTime): Word"),
    Routine<&DayOf>("DayOf", "function(const AValue: TDateTime): Word"),
    Routine<&HourOf>("HourOf", "function(const AValue: TDateTime): Word"),
    Routine<&MinuteOf>("MinuteOf", "function(const AValue: TDateTime): Word"),
    Routine<&SecondOf>("SecondOf", "function(const AValue: TDateTime): Word"),
    Routine<&MilliSecondOf>("MilliSecondOf", "function(const AValue: TDateTime): Word"),
    DateRoutine<&StartOfTheYear>("StartOfTheYear", "function(const AValue: TDateTime): TDateTime"),
    DateRoutine<&EndOfTheYear>("EndOfTheYear", "function(const AValue: TDateTime): TDateTime"),
    DateRoutine<&StartOfAYear>("StartOfAYear", "function(const AYear: Word): TDateTime"),
    DateRoutine<&EndOfAYear>("EndOfAYear", "function(const AYear: Word): TDateTime"),
    DateRoutine<&StartOfTheMonth>("StartOfTheMonth", "function(const AValue: TDateTime): TDateTime"),
    DateRoutine<&EndOfTheMonth>("EndOfTheMonth", "function(const AValue: TDateTime): TDateTime"),
    DateRoutine<&StartOfAMonth>("StartOfAMonth", "function(const AYear: Word; const AMonth: Word): TDateTime"),
    DateRoutine<&EndOfAMonth>("EndOfAMonth", "function(const AYear: Word; const AMonth: Word): TDateTime"),
    DateRoutine<&StartOfTheWeek>("StartOfTheWeek", "function(const AValue: TDateTime): TDateTime"),
    DateRoutine<&EndOfTheWeek>("EndOfTheWeek", "function(const AValue: TDateTime): TDateTime"),
    DateRoutineByCount<+[](Word Y, Word W, Word D) { return StartOfAWeek(Y, W, D); }, 1>(
        "StartOfAWeek", "function(const AYear: Word; const AWeekOfYear: Word; const ADayOfWeek: Word): TDateTime"),
    DateRoutineByCount<+[](Word Y, Word W, Word D) { return EndOfAWeek(Y, W, D); }, 7>(
        "EndOfAWeek", "function(const AYear: Word; const AWeekOfYear: Word; const ADayOfWeek: Word): TDateTime"),
    DateRoutine<&StartOfTheDay>("StartOfTheDay", "function(const AValue: TDateTime): TDateTime"),
    DateRoutine<&EndOfTheDay>("EndOfTheDay", "function(const AValue: TDateTime): TDateTime"),
    DateRoutine<&StartOfADay>("StartOfADay",
                              "function(const AYear: Word; const AMonth: Word; const ADay: Word): TDateTime"),
    DateRoutine<&EndOfADay>("EndOfADay",
                            "function(const AYear: Word; const AMonth: Word; const ADay: Word): TDateTime"),
    Routine<&MonthOf>("MonthOfTheYear", "function(const AValue: TDateTime): Word"),
    Routine<&WeekOfTheYear>("WeekOfTheYear", "function(const AValue: TDateTime): Word"),
    Routine<&DayOfTheYear>("DayOfTheYear", "function(const AValue: TDateTime): Word"),
    Routine<&HourOfTheYear>("HourOfTheYear", "function(const AValue: TDateTime): Word"),
    Routine<&MinuteOfTheYear>("MinuteOfTheYear", "function(const AValue: TDateTime): Cardinal"),
    Routine<&SecondOfTheYear>("SecondOfTheYear", "function(const AValue: TDateTime): Cardinal"),
    Routine<&WeekOfTheMonth>("WeekOfTheMonth", "function(const AValue: TDateTime): Word"),
    Routine<&DayOf>("DayOfTheMonth", "function(const AValue: TDateTime): Word"),
    Routine<&HourOfTheMonth>("HourOfTheMonth", "function(const AValue: TDateTime): Word"),
    Routine<&MinuteOfTheMonth>("MinuteOfTheMonth", "function(const AValue: TDateTime): Word"),
    Routine<&SecondOfTheMonth>("SecondOfTheMonth", "function(const AValue: TDateTime): Cardinal"),
    Routine<&MilliSecondOfTheMonth>("MilliSecondOfTheMonth", "function(const AValue: TDateTime): Cardinal"),
    Routine<&DayOfTheWeek>("DayOfTheWeek", "function(const AValue: TDateTime): Word"),
    Routine<&HourOfTheWeek>("HourOfTheWeek", "function(const AValue: TDateTime): Word"),
    Routine<&MinuteOfTheWeek>("MinuteOfTheWeek", "function(const AValue: TDateTime): Word"),
    Routine<&SecondOfTheWeek>("SecondOfTheWeek", "function(const AValue: TDateTime): Cardinal"),
    Routine<&MilliSecondOfTheWeek>("MilliSecondOfTheWeek", "function(const AValue: TDateTime): Cardinal"),
    Routine<&HourOf>("HourOfTheDay", "function(const AValue: TDateTime): Word"),
    Routine<&MinuteOfTheDay>("MinuteOfTheDay", "function(const AValue: TDateTime): Word"),
    Routine<&SecondOfTheDay>("SecondOfTheDay", "function(const AValue: TDateTime): Cardinal"),
    Routine<&MilliSecondOfTheDay>("MilliSecondOfTheDay", "function(const AValue: TDateTime): Cardinal"),
    Routine<&MinuteOf>("MinuteOfTheHour", "function(const AValue: TDateTime): Word"),
    Routine<&SecondOfTheHour>("SecondOfTheHour", "function(const AValue: TDateTime): Word"),
    Routine<&MilliSecondOfTheHour>("MilliSecondOfTheHour", "function(const AValue: TDateTime): Cardinal"),
    Routine<&SecondOf>("SecondOfTheMinute", "function(const AValue: TDateTime): Word"),
    Routine<&MilliSecondOfTheMinute>("MilliSecondOfTheMinute", "function(const AValue: TDateTime): Cardinal"),
    Routine<&MilliSecondOf>("MilliSecondOfTheSecond", "function(const AValue: TDateTime): Word"),
    Routine<&WithinPastYears>(
        "WithinPastYears", "function(const ANow: TDateTime; const AThen: TDateTime; const AYears: Integer): Boolean"),
    Routine<&WithinPastMonths>(
        "WithinPastMonths", "function(const ANow: TDateTime; const AThen: TDateTime; const AMonths: Integer): Boolean"),
    Routine<&WithinPastWeeks>(
        "WithinPastWeeks", "function(const ANow: TDateTime; const AThen: TDateTime; const AWeeks: Integer): Boolean"),
    Routine<&WithinPastDays>("WithinPastDays",
                             "function(const ANow: TDateTime; const AThen: TDateTime; const ADays: Integer): Boolean"),
    Routine<&YearsBetween>("YearsBetween", "function(const ANow: TDateTime; const AThen: TDateTime): Integer"),
    Routine<&MonthsBetween>("MonthsBetween", "function(const ANow: TDateTime; const AThen: TDateTime): Integer"),
    Routine<&WeeksBetween>("WeeksBetween", "function(const ANow: TDateTime; const AThen: TDateTime): Integer"),
    Routine<&DaysBetween>("DaysBetween", "function(const ANow: TDateTime; const AThen: TDateTime): Integer"),
    Routine<&YearSpan>("YearSpan", "function(const ANow: TDateTime; const AThen: TDateTime): Double"),
    Routine<&MonthSpan>("MonthSpan", "function(const ANow: TDateTime; const AThen: TDateTime): Double"),
    Routine<&WeekSpan>("WeekSpan", "function(const ANow: TDateTime; const AThen: TDateTime): Double"),
    Routine<&DaySpan>("DaySpan", "function(const ANow: TDateTime; const AThen: TDateTime): Double"),
    Routine<&HourSpan>("HourSpan", "function(const ANow: TDateTime; const AThen: TDateTime): Double"),
    Routine<&MinuteSpan>("MinuteSpan", "function(const ANow: TDateTime; const AThen: TDateTime): Double"),
    Routine<&SecondSpan>("SecondSpan", "function(const ANow: TDateTime; const AThen: TDateTime): Double"),
    Routine<&MilliSecondSpan>("MilliSecondSpan", "function(const ANow: TDateTime; const AThen: TDateTime): Double"),
    DateRoutineByCount<+[](TDateTime V, Integer N) { return IncYear(V, N); }, 1>(
        "IncYear", "function(const AValue: TDateTime; const ANumberOfYears: Integer): TDateTime"),
    DateRoutineByCount<+[](TDateTime V, Integer N) { return IncWeek(V, N); }, 1>(
        "IncWeek", "function(const AValue: TDateTime; const ANumberOfWeeks: Integer): TDateTime"),
    DateRoutineByCount<+[](TDateTime V, Integer N) { return IncDay(V, N); }, 1>(
        "IncDay", "function(const AValue: TDateTime; const ANumberOfDays: Integer): TDateTime"),
    DateRoutine<&EncodeDateTime>("EncodeDateTime",
                                 "function(const AYear: Word; const AMonth: Word; const ADay: Word; const AHour: Word; "
                                 "const AMinute: Word; const ASecond: Word; const AMilliSecond: Word): TDateTime"),
    Routine<&DecodeDateTime>("DecodeDateTime",
                             "procedure(const AValue: TDateTime; out AYear: Word; out AMonth: Word; out ADay: Word; "
                             "out AHour: Word; out AMinute: Word; out ASecond: Word; out AMilliSecond: Word)"),
    DateRoutineByCount<+[](Word Y, Word W, Word D) { return EncodeDateWeek(Y, W, D); }, 1>(
        "EncodeDateWeek", "function(const AYear: Word; const AWeekOfYear: Word; const ADayOfWeek: Word): TDateTime"),
    Routine<&DecodeDateWeek>(
        "DecodeDateWeek",
        "procedure(const AValue: TDateTime; out AYear: Word; out AWeekOfYear: Word; out ADayOfWeek: Word)"),
    DateRoutine<&EncodeDateDay>("EncodeDateDay", "function(const AYear: Word; const ADayOfYear: Word): TDateTime"),
    Routine<&DecodeDateDay>("DecodeDateDay",
                            "procedure(const AValue: TDateTime; out AYear: Word; out ADayOfYear: Word)"),
    DateRoutine<&EncodeDateMonthWeek>(
        "EncodeDateMonthWeek",
        "function(const AYear: Word; const AMonth: Word; const AWeekOfMonth: Word; const ADayOfWeek: Word): TDateTime"),
    Routine<&DecodeDateMonthWeek>("DecodeDateMonthWeek",
                                  "procedure(const AValue: TDateTime; out AYear: Word; out AMonth: Word; out "
                                  "AWeekOfMonth: Word; out ADayOfWeek: Word)"),
    Routine<&TryEncodeDateTime>(
        "TryEncodeDateTime",
        "function(const AYear: Word; const AMonth: Word; const ADay: Word; const AHour: Word; const AMinute: Word; "
        "const ASecond: Word; const AMilliSecond: Word; out AValue: TDateTime): Boolean"),
    Routine<&TryEncodeDateDay>("TryEncodeDateDay",
                               "function(const AYear: Word; const ADayOfYear: Word; out AValue: TDateTime): Boolean"),
    Routine<&TryEncodeDateMonthWeek>("TryEncodeDateMonthWeek",
                                     "function(const AYear: Word; const AMonth: Word; const AWeekOfMonth: Word; const "
                                     "ADayOfWeek: Word; var AValue: TDateTime): Boolean"),
    DateRoutine<+[](TDateTime V, Word Y) { return RecodeDateTime(V, Y, cAsIs, cAsIs, cAsIs, cAsIs, cAsIs, cAsIs); }>(
        "RecodeYear", "function(const AValue: TDateTime; const AYear: Word): TDateTime"),
    DateRoutine<+[](TDateTime V, Word M) { return RecodeDateTime(V, cAsIs, M, cAsIs, cAsIs, cAsIs, cAsIs, cAsIs); }>(
        "RecodeMonth", "function(const AValue: TDateTime; const AMonth: Word): TDateTime"),
    DateRoutine<+[](TDateTime V, Word D) { return RecodeDateTime(V, cAsIs, cAsIs, D, cAsIs, cAsIs, cAsIs, cAsIs); }>(
        "RecodeDay", "function(const AValue: TDateTime; const ADay: Word): TDateTime"),
    DateRoutine<+[](TDateTime V, Word H) { return RecodeDateTime(V, cAsIs, cAsIs, cAsIs, H, cAsIs, cAsIs, cAsIs); }>(
        "RecodeHour", "function(const AValue: TDateTime; const AHour: Word): TDateTime"),
    DateRoutine<+[](TDateTime V, Word N) { return RecodeDateTime(V, cAsIs, cAsIs, cAsIs, cAsIs, N, cAsIs, cAsIs); }>(
        "RecodeMinute", "function(const AValue: TDateTime; const AMinute: Word): TDateTime"),
    DateRoutine<+[](TDateTime V, Word S) { return RecodeDateTime(V, cAsIs, cAsIs, cAsIs, cAsIs, cAsIs, S, cAsIs); }>(
        "RecodeSecond", "function(const AValue: TDateTime; const ASecond: Word): TDateTime"),
    DateRoutine<+[](TDateTime V, Word Z) { return RecodeDateTime(V, cAsIs, cAsIs, cAsIs, cAsIs, cAsIs, cAsIs, Z); }>(
        "RecodeMilliSecond", "function(const AValue: TDateTime; const AMilliSecond: Word): TDateTime"),
    DateRoutine<+[](TDateTime V, Word Y, Word M, Word D) {
      // The three date fields change in one call, so only the finished date has to be valid. Going
      // from 31 January 2024 to 29 February 2024 works this way, whereas setting the month first
      // would pass through 31 February and fail. The four markers keep the time of day: 15 March
      // 2024 10:30 recoded to 2025, 1, 31 becomes 31 January 2025 10:30. A script may also pass
      // RecodeLeaveFieldAsIs for one of the three to keep that field too.
      return RecodeDateTime(V, Y, M, D, cAsIs, cAsIs, cAsIs, cAsIs);
    }>("RecodeDate",
       "function(const AValue: TDateTime; const AYear: Word; const AMonth: Word; const ADay: Word): TDateTime"),
    DateRoutine<+[](TDateTime V, Word H, Word N, Word S, Word Z) {
      // The mirror image of RecodeDate: the markers hold year, month and day, and the four time
      // fields are replaced together. N is the minute, since M means the month in the neighbouring
      // lambdas, and Z is the millisecond. Zeros are values here and do not mean "keep": 15 March
      // 2024 10:30 recoded with 0, 0, 0, 0 becomes midnight at the start of 15 March. The order of
      // the arguments is all that tells the fields apart, as they are all of type Word and the
      // compiler would accept a swap.
      return RecodeDateTime(V, cAsIs, cAsIs, cAsIs, H, N, S, Z);
    }>("RecodeTime",
       "function(const AValue: TDateTime; const AHour: Word; const AMinute: Word; const ASecond: Word; const "
       "AMilliSecond: Word): TDateTime"),
    DateRoutine<&RecodeDateTime>(
        "RecodeDateTime",
        "function(const AValue: TDateTime; const AYear: Word; const AMonth: Word; const ADay: Word; const AHour: Word; "
        "const AMinute: Word; const ASecond: Word; const AMilliSecond: Word): TDateTime"),
    Routine<&TryRecodeDateTime>(
        "TryRecodeDateTime",
        "function(const AValue: TDateTime; const AYear: Word; const AMonth: Word; const ADay: Word; const AHour: Word; "
        "const AMinute: Word; const ASecond: Word; const AMilliSecond: Word; out AResult: TDateTime): Boolean"),
    Routine<&CompareDateTime>("CompareDateTime",
                              "function(const A: TDateTime; const B: TDateTime): TValueRelationship"),
    Routine<&SameDateTime>("SameDateTime", "function(const A: TDateTime; const B: TDateTime): Boolean"),
    Routine<&CompareDate>("CompareDate", "function(const A: TDateTime; const B: TDateTime): TValueRelationship"),
    Routine<&SameDate>("SameDate", "function(const A: TDateTime; const B: TDateTime): Boolean"),
    Routine<&CompareTime>("CompareTime", "function(const A: TDateTime; const B: TDateTime): TValueRelationship"),
    Routine<&SameTime>("SameTime", "function(const A: TDateTime; const B: TDateTime): Boolean"),
    Routine<&NthDayOfWeek>("NthDayOfWeek", "function(const AValue: TDateTime): Word"),
    Routine<&DecodeDayOfWeekInMonth>("DecodeDayOfWeekInMonth",
                                     "procedure(const AValue: TDateTime; out AYear: Word; out AMonth: Word; out "
                                     "ANthDayOfWeek: Word; out ADayOfWeek: Word)"),
    DateRoutine<&EncodeDayOfWeekInMonth>("EncodeDayOfWeekInMonth",
                                         "function(const AYear: Word; const AMonth: Word; const ANthDayOfWeek: Word; "
                                         "const ADayOfWeek: Word): TDateTime"),
    Routine<&TryEncodeDayOfWeekInMonth>("TryEncodeDayOfWeekInMonth",
                                        "function(const AYear: Word; const AMonth: Word; const ANthDayOfWeek: Word; "
                                        "const ADayOfWeek: Word; out AValue: TDateTime): Boolean"),
    RoutineByCount<+[](Word Y, Word M, Word D, Word H, Word N, Word S, Word Z, TDateTime B) {
      // The lambda spells out all eight parameters, so that the 0.0 after it lines up with the
      // last one, ABaseDate, which Delphi's library also defaults to 0. It has no return statement
      // because scripts see a procedure: the call is made for the exception it raises about the
      // given fields, not for a result. The seven Word fields come first and the base date last,
      // in the same order as in the declaration text.
      InvalidDateTimeError(Y, M, D, H, N, S, Z, B);
    },
                   0.0>("InvalidDateTimeError",
                        "procedure(const AYear: Word; const AMonth: Word; const ADay: Word; const AHour: Word; const "
                        "AMinute: Word; const ASecond: Word; const AMilliSecond: Word; const ABaseDate: TDateTime)"),
    Routine<&InvalidDateWeekError>("InvalidDateWeekError",
                                   "procedure(const AYear: Word; const AWeekOfYear: Word; const ADayOfWeek: Word)"),
    Routine<&InvalidDateDayError>("InvalidDateDayError", "procedure(const AYear: Word; const ADayOfYear: Word)"),
    Routine<&InvalidDateMonthWeekError>(
        "InvalidDateMonthWeekError",
        "procedure(const AYear: Word; const AMonth: Word; const AWeekOfMonth: Word; const ADayOfWeek: Word)"),
    Routine<&InvalidDayOfWeekInMonthError>(
        "InvalidDayOfWeekInMonthError",
        "procedure(const AYear: Word; const AMonth: Word; const ANthDayOfWeek: Word; const ADayOfWeek: Word)"),
    Routine<&DateTimeToJulianDate>("DateTimeToJulianDate", "function(const AValue: TDateTime): Double"),
    DateRoutine<&JulianDateToDateTime>("JulianDateToDateTime", "function(const AValue: Double): TDateTime"),
    Routine<&TryJulianDateToDateTime>("TryJulianDateToDateTime",
                                      "function(const AValue: Double; out ADateTime: TDateTime): Boolean"),
    Routine<&DateTimeToModifiedJulianDate>("DateTimeToModifiedJulianDate", "function(const AValue: TDateTime): Double"),
    DateRoutine<&ModifiedJulianDateToDateTime>("ModifiedJulianDateToDateTime",
                                               "function(const AValue: Double): TDateTime"),
    Routine<&TryModifiedJulianDateToDateTime>("TryModifiedJulianDateToDateTime",
                                              "function(const AValue: Double; out ADateTime: TDateTime): Boolean"),

    Constant("DaysPerWeek", 7),
    Constant("WeeksPerFortnight", 2),
    Constant("MonthsPerYear", 12),
    Constant("YearsPerDecade", 10),
    Constant("YearsPerCentury", 100),
    Constant("YearsPerMillennium", 1000),
    Constant("DayMonday", 1),
    Constant("DayTuesday", 2),
    Constant("DayWednesday", 3),
    Constant("DayThursday", 4),
    Constant("DayFriday", 5),
    Constant("DaySaturday", 6),
    Constant("DaySunday", 7),
    RealConstant("OneHour", OneHour),
    RealConstant("OneMinute", OneMinute),
    RealConstant("OneSecond", OneSecond),
    RealConstant("OneMillisecond", OneMillisecond),
    Constant("RecodeLeaveFieldAsIs", RecodeLeaveFieldAsIs),

    Variable<+[]() { return ApproxDaysPerMonth(); }, +[](double V) { ApproxDaysPerMonth() = V; }>("ApproxDaysPerMonth"),
    Variable<+[]() { return ApproxDaysPerYear(); }, +[](double V) { ApproxDaysPerYear() = V; }>("ApproxDaysPerYear"),
};

}  // namespace

// The one name in this code with external linkage; the table and the marker sit in the unnamed
// namespace and are reached only through the unit returned here. Asking for the unit runs none of
// the date functions. The _2007 ending is part of both the function's name and the unit's name
// text, so renaming one without the other would leave them out of step.
const bind::TUnit& DateUtils_2007() {
  // A local static is built on the first call and once only, even if several threads make that
  // call together, because C++ guards its initialization. The table is passed as a whole array, so
  // a new entry needs no count to be updated. The table has static storage as well, so it is not
  // tied to the lifetime of any call.
  static const bind::TUnit Unit{"DateUtils_2007", cEntries};
  // Returning a reference is sound because the unit is static and not a local of this call: it
  // stays valid until the program's statics are destroyed, and repeated calls give the same
  // object. Callers get it as const and do not own it, so they must not free it.
  return Unit;
}

}  // namespace qw
