/*
 * Builds calendar arithmetic on the encoders and decoders of DateTime: fields, starts and ends of
 * periods, spans, comparisons, week-based dates and Julian dates. Field access goes through Split,
 * which decodes the whole value to the millisecond. Weeks run from Monday to Sunday and belong to
 * the year and month that hold their Thursday, a rule shared by ThursdayOf, WeeksInAYear and the
 * week encoders and decoders. A TryEncode function answers false and leaves its output alone, and
 * the matching Encode function turns that into an exception through an Invalid...Error function.
 * The two average lengths used by the year and month spans are state that callers can change.
 */
#include "base/DateUtils.h"

#include <cmath>

#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/FormatSettings.h"
#include "base/Strings.h"

namespace qw {

namespace {

/// The date part: whole days toward zero.
double Days(TDateTime V) { return std::trunc(V); }
/// A date and a time of day as one value (before 1899-12-30 the time still counts forward).
TDateTime Join(double Date, TDateTime Time) { return Date >= 0 ? Date + Time : Date - Time; }

// The fields of one decoded value. Year, Month and Day are 0 together when the value lies outside
// the date range.
struct TParts {
  Word Year, Month, Day, Hour, Minute, Second, MilliSecond;
};
TParts Split(TDateTime V) {
  TParts P{};
  DecodeDateTime(V, P.Year, P.Month, P.Day, P.Hour, P.Minute, P.Second, P.MilliSecond);
  return P;
}
// Works on the decoded fields rather than on the raw fraction, so the result is rounded just as
// DecodeTime rounds. 06:00 gives 21600000, and the largest result is 86399999.
Cardinal MSecOfDay(TDateTime V) {
  const TParts P = Split(V);
  return ((P.Hour * 60u + P.Minute) * 60u + P.Second) * 1000u + P.MilliSecond;
}
// The distance without its sign, so the spans built on it don't depend on the order of their
// arguments.
double Span(TDateTime Now, TDateTime Then) { return std::fabs(Now - Then); }
Integer Sign(double D) { return D < 0 ? -1 : D > 0 ? 1 : 0; }

/// The Thursday of V's week: its year and month are those the week belongs to.
TDateTime ThursdayOf(TDateTime V) { return Days(V) - DayOfTheWeek(V) + 4; }

// Day 0 of TDateTime, 1899-12-30 at midnight, is Julian date 2415018.5; the half is there because
// Julian days begin at noon. The modified count for the same instant is 15018.
constexpr double cJulianEpoch = -2415018.5;
constexpr double cModifiedJulianEpoch = -15018.0;

}  // namespace

// Answers a reference to a static variable, so an assignment through it changes MonthSpan and
// MonthsBetween for the whole process. The start value is 365.25 / 12.
double& ApproxDaysPerMonth() {
  static double V = 30.4375;
  return V;
}
double& ApproxDaysPerYear() {
  static double V = 365.25;
  return V;
}

// Rounds toward zero, not down: -1.25 gives -1, which is 1899-12-29, the day it belongs to.
TDateTime DateOf(TDateTime V) { return Days(V); }
// The magnitude is taken because the fraction counts forward from midnight even in negative
// values: -1.25 gives 0.25, or 06:00.
TDateTime TimeOf(TDateTime V) { return std::fabs(V - Days(V)); }
bool IsInLeapYear(TDateTime V) { return IsLeapYear(YearOf(V)); }
bool IsPM(TDateTime V) { return HourOf(V) >= 12; }
bool IsValidDate(Word Year, Word Month, Word Day) {
  return Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 && Day <= DaysInAMonth(Year, Month);
}
// 24:00:00.000 counts as valid, as it does in TryEncodeDateTime; TryEncodeTime by itself refuses
// it.
bool IsValidTime(Word Hour, Word Minute, Word Second, Word MilliSecond) {
  return (Hour < 24 && Minute < 60 && Second < 60 && MilliSecond < 1000) ||
         (Hour == 24 && Minute == 0 && Second == 0 && MilliSecond == 0);
}
bool IsValidDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second, Word MilliSecond) {
  return IsValidDate(Year, Month, Day) && IsValidTime(Hour, Minute, Second, MilliSecond);
}
bool IsValidDateDay(Word Year, Word DayOfYear) {
  return Year >= 1 && Year <= 9999 && DayOfYear >= 1 && DayOfYear <= DaysInAYear(Year);
}
// The year is tested first because WeeksInAYear raises an exception for a year outside 1..9999.
bool IsValidDateWeek(Word Year, Word WeekOfYear, Word DayOfWeek) {
  return Year >= 1 && Year <= 9999 && DayOfWeek >= 1 && DayOfWeek <= 7 && WeekOfYear >= 1 &&
         WeekOfYear <= WeeksInAYear(Year);
}
// Checks only the outer limits. Whether the month really has a fifth week or weekday is settled by
// the encoders that call this.
bool IsValidDateMonthWeek(Word Year, Word Month, Word WeekOfMonth, Word DayOfWeek) {
  return Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && WeekOfMonth >= 1 && WeekOfMonth <= 5 &&
         DayOfWeek >= 1 && DayOfWeek <= 7;
}

Word WeeksInYear(TDateTime V) { return WeeksInAYear(YearOf(V)); }
// A year has 53 weeks when it holds 53 Thursdays: it starts on a Thursday, or on a Wednesday and
// is a leap year. 2020 began on a Wednesday and had a leap day, so it has 53.
Word WeeksInAYear(Word Year) {
  const Word First = DayOfTheWeek(StartOfAYear(Year));
  return First == 4 || (First == 3 && IsLeapYear(Year)) ? 53 : 52;
}
Word DaysInYear(TDateTime V) { return DaysInAYear(YearOf(V)); }
Word DaysInAYear(Word Year) { return IsLeapYear(Year) ? 366 : 365; }
// Answers 0 for a value outside the date range, since its month decodes as 0.
Word DaysInMonth(TDateTime V) {
  const TParts P = Split(V);
  return DaysInAMonth(P.Year, P.Month);
}

TDateTime Today() { return Date(); }
TDateTime Yesterday() { return Date() - 1; }
TDateTime Tomorrow() { return Date() + 1; }
bool IsToday(TDateTime V) { return IsSameDay(V, Now()); }
bool IsSameDay(TDateTime V, TDateTime Basis) { return V >= Days(Basis) && V < Days(Basis) + 1; }

// Each of these getters decodes the complete value again; code that needs several fields is better
// served by one Split. A value outside the date range gives year, month and day 0.
Word YearOf(TDateTime V) { return Split(V).Year; }
Word MonthOf(TDateTime V) { return Split(V).Month; }
Word WeekOf(TDateTime V) { return WeekOfTheYear(V); }
Word DayOf(TDateTime V) { return Split(V).Day; }
Word HourOf(TDateTime V) { return Split(V).Hour; }
Word MinuteOf(TDateTime V) { return Split(V).Minute; }
Word SecondOf(TDateTime V) { return Split(V).Second; }
Word MilliSecondOf(TDateTime V) { return Split(V).MilliSecond; }

TDateTime StartOfTheYear(TDateTime V) { return StartOfAYear(YearOf(V)); }
TDateTime EndOfTheYear(TDateTime V) { return EndOfAYear(YearOf(V)); }
TDateTime StartOfAYear(Word Year) { return EncodeDate(Year, 1, 1); }
// The last moment of a period is 23:59:59.999, because a millisecond is the smallest step the
// fields can hold.
TDateTime EndOfAYear(Word Year) { return EncodeDateTime(Year, 12, 31, 23, 59, 59, 999); }
TDateTime StartOfTheMonth(TDateTime V) {
  const TParts P = Split(V);
  return StartOfAMonth(P.Year, P.Month);
}
TDateTime EndOfTheMonth(TDateTime V) {
  const TParts P = Split(V);
  return EndOfAMonth(P.Year, P.Month);
}
TDateTime StartOfAMonth(Word Year, Word Month) { return EncodeDate(Year, Month, 1); }
TDateTime EndOfAMonth(Word Year, Word Month) {
  // A month outside 1..12 gives day 0 here, which the encoder refuses, so the call ends in
  // EConvertError.
  return EncodeDateTime(Year, Month, DaysInAMonth(Year, Month), 23, 59, 59, 999);
}
// Monday is day 1, so a Wednesday (3) goes back two days.
TDateTime StartOfTheWeek(TDateTime V) { return Days(V) - (DayOfTheWeek(V) - 1); }
TDateTime EndOfTheWeek(TDateTime V) { return EndOfTheDay(StartOfTheWeek(V) + 6); }
TDateTime StartOfAWeek(Word Year, Word WeekOfYear, Word DayOfWeek) {
  return EncodeDateWeek(Year, WeekOfYear, DayOfWeek);
}
TDateTime EndOfAWeek(Word Year, Word WeekOfYear, Word DayOfWeek) {
  return EndOfTheDay(EncodeDateWeek(Year, WeekOfYear, DayOfWeek));
}
TDateTime StartOfTheDay(TDateTime V) { return Days(V); }
// Join puts the time on the right side of the day: for day -1 the result is just above -2, still
// within 1899-12-29.
TDateTime EndOfTheDay(TDateTime V) { return Join(Days(V), EncodeTime(23, 59, 59, 999)); }
TDateTime StartOfADay(Word Year, Word Month, Word Day) { return EncodeDate(Year, Month, Day); }
TDateTime EndOfADay(Word Year, Word Month, Word Day) { return EndOfTheDay(EncodeDate(Year, Month, Day)); }

Word WeekOfTheYear(TDateTime V) {
  Word Year, Week, Day;
  DecodeDateWeek(V, Year, Week, Day);
  return Week;
}
// January 1 is day 1. A value outside the date range has year 0, which makes StartOfTheYear raise
// an exception.
Word DayOfTheYear(TDateTime V) { return Word(Days(V) - Days(StartOfTheYear(V)) + 1); }
Word HourOfTheYear(TDateTime V) { return Word(HourOf(V) + (DayOfTheYear(V) - 1) * 24); }
// From here on the count for a year needs a Cardinal: a leap year has 527040 minutes, more than a
// Word holds.
Cardinal MinuteOfTheYear(TDateTime V) { return MinuteOf(V) + HourOfTheYear(V) * 60u; }
Cardinal SecondOfTheYear(TDateTime V) { return SecondOf(V) + MinuteOfTheYear(V) * 60u; }
Word WeekOfTheMonth(TDateTime V) {
  Word Year, Month, Week, Day;
  DecodeDateMonthWeek(V, Year, Month, Week, Day);
  return Week;
}
Word HourOfTheMonth(TDateTime V) { return Word(HourOf(V) + (DayOf(V) - 1) * 24); }
// Still fits a Word, since 31 days have 44640 minutes.
Word MinuteOfTheMonth(TDateTime V) { return Word(MinuteOf(V) + HourOfTheMonth(V) * 60); }
Cardinal SecondOfTheMonth(TDateTime V) { return SecondOf(V) + MinuteOfTheMonth(V) * 60u; }
// The largest value, 2678399999 for a 31-day month, fits only because the arithmetic is unsigned.
Cardinal MilliSecondOfTheMonth(TDateTime V) { return MilliSecondOf(V) + SecondOfTheMonth(V) * 1000u; }
// Turns Sunday = 1 .. Saturday = 7 into Monday = 1 .. Sunday = 7: Sunday gives 6 % 7 + 1 = 7 and
// Monday 7 % 7 + 1 = 1.
Word DayOfTheWeek(TDateTime V) { return Word((DayOfWeek(V) + 5) % 7 + 1); }
Word HourOfTheWeek(TDateTime V) { return Word(HourOf(V) + (DayOfTheWeek(V) - 1) * 24); }
Word MinuteOfTheWeek(TDateTime V) { return Word(MinuteOf(V) + HourOfTheWeek(V) * 60); }
Cardinal SecondOfTheWeek(TDateTime V) { return SecondOf(V) + MinuteOfTheWeek(V) * 60u; }
Cardinal MilliSecondOfTheWeek(TDateTime V) { return MilliSecondOf(V) + SecondOfTheWeek(V) * 1000u; }
// This and the getters below divide one millisecond count, so they agree with each other on
// rounding.
Word MinuteOfTheDay(TDateTime V) { return Word(MSecOfDay(V) / 60000); }
Cardinal SecondOfTheDay(TDateTime V) { return MSecOfDay(V) / 1000; }
Cardinal MilliSecondOfTheDay(TDateTime V) { return MSecOfDay(V); }
Word SecondOfTheHour(TDateTime V) { return Word(MSecOfDay(V) / 1000 % 3600); }
Cardinal MilliSecondOfTheHour(TDateTime V) { return MSecOfDay(V) % 3600000; }
Cardinal MilliSecondOfTheMinute(TDateTime V) { return MSecOfDay(V) % 60000; }

// Divides by an average length and ignores the calendar: a common year of 365 days gives slightly
// less than 1.
double YearSpan(TDateTime Now, TDateTime Then) { return Span(Now, Then) / ApproxDaysPerYear(); }
double MonthSpan(TDateTime Now, TDateTime Then) { return Span(Now, Then) / ApproxDaysPerMonth(); }
double WeekSpan(TDateTime Now, TDateTime Then) { return Span(Now, Then) / DaysPerWeek; }
double DaySpan(TDateTime Now, TDateTime Then) { return Span(Now, Then); }
double HourSpan(TDateTime Now, TDateTime Then) { return Span(Now, Then) * HoursPerDay; }
double MinuteSpan(TDateTime Now, TDateTime Then) { return Span(Now, Then) * MinsPerDay; }
double SecondSpan(TDateTime Now, TDateTime Then) { return Span(Now, Then) * SecsPerDay; }
double MilliSecondSpan(TDateTime Now, TDateTime Then) { return Span(Now, Then) * MSecsPerDay; }
// Whole units between, a hair under a whole one not counting (a millisecond's rounding).
Integer YearsBetween(TDateTime Now, TDateTime Then) { return Integer(std::trunc(YearSpan(Now, Then) + 1e-9)); }
Integer MonthsBetween(TDateTime Now, TDateTime Then) { return Integer(std::trunc(MonthSpan(Now, Then) + 1e-9)); }
Integer WeeksBetween(TDateTime Now, TDateTime Then) { return Integer(std::trunc(WeekSpan(Now, Then) + 1e-9)); }
Integer DaysBetween(TDateTime Now, TDateTime Then) { return Integer(std::trunc(DaySpan(Now, Then) + 1e-9)); }
// Compares the truncated count, so a started unit is not counted: 1.9 days still lie within 1 day.
// Then may be before or after Now.
bool WithinPastYears(TDateTime Now, TDateTime Then, Integer Years) { return YearsBetween(Now, Then) <= Years; }
bool WithinPastMonths(TDateTime Now, TDateTime Then, Integer Months) { return MonthsBetween(Now, Then) <= Months; }
bool WithinPastWeeks(TDateTime Now, TDateTime Then, Integer Weeks) { return WeeksBetween(Now, Then) <= Weeks; }
bool WithinPastDays(TDateTime Now, TDateTime Then, Integer Days) { return DaysBetween(Now, Then) <= Days; }

// Going through IncMonth cuts the day to the length of the month: 2024-02-29 plus one year is
// 2025-02-28. Leaving the date range raises EConvertError.
TDateTime IncYear(TDateTime V, Integer Years) { return IncMonth(V, Years * 12); }
// Plain addition, without the range check that IncYear gets from IncMonth.
TDateTime IncWeek(TDateTime V, Integer Weeks) { return V + Weeks * 7.0; }
TDateTime IncDay(TDateTime V, Integer Days) { return V + Days; }

bool TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second, Word MilliSecond,
                       TDateTime& Value) {
  TDateTime D, T;
  if (!TryEncodeDate(Year, Month, Day, D)) return false;
  // Has to come before TryEncodeTime, which refuses hour 24.
  if (Hour == 24 && Minute == 0 && Second == 0 && MilliSecond == 0) {
    Value = D >= 0 ? D + 1 : D - 1;
    return true;
  }
  if (!TryEncodeTime(Hour, Minute, Second, MilliSecond, T)) return false;
  Value = Join(D, T);
  return true;
}
TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second, Word MilliSecond) {
  TDateTime V;
  // InvalidDateTimeError always throws, so V has a value whenever the return is reached. The other
  // Encode functions rely on their error functions in the same way.
  if (!TryEncodeDateTime(Year, Month, Day, Hour, Minute, Second, MilliSecond, V))
    InvalidDateTimeError(Year, Month, Day, Hour, Minute, Second, MilliSecond);
  return V;
}
void DecodeDateTime(TDateTime V, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Minute, Word& Second,
                    Word& MilliSecond) {
  DecodeDate(V, Year, Month, Day);
  DecodeTime(V, Hour, Minute, Second, MilliSecond);
}

// DayOfWeek comes after Value in the parameter list, unlike the order in EncodeDateWeek.
bool TryEncodeDateWeek(Word Year, Word WeekOfYear, TDateTime& Value, Word DayOfWeek) {
  if (!IsValidDateWeek(Year, WeekOfYear, DayOfWeek)) return false;
  // January 4 always lies in week 1, so going back to its Monday gives the start of the year's
  // first week. In 2020 it was a Saturday (6), so week 1 began five days earlier, on 2019-12-30.
  const TDateTime Jan4 = EncodeDate(Year, 1, 4);
  Value = Jan4 - (DayOfTheWeek(Jan4) - 1) + (WeekOfYear - 1) * 7 + (DayOfWeek - 1);
  return true;
}
TDateTime EncodeDateWeek(Word Year, Word WeekOfYear, Word DayOfWeek) {
  TDateTime V;
  if (!TryEncodeDateWeek(Year, WeekOfYear, V, DayOfWeek)) InvalidDateWeekError(Year, WeekOfYear, DayOfWeek);
  return V;
}
void DecodeDateWeek(TDateTime V, Word& Year, Word& WeekOfYear, Word& DayOfWeek) {
  // The week takes its year from its Thursday, which may differ from V's own year. For Friday
  // 2021-01-01 that is 2020-12-31, day 366, so the result is year 2020, week 365 / 7 + 1 = 53, day
  // 5.
  const TDateTime Thursday = ThursdayOf(V);
  Year = YearOf(Thursday);
  WeekOfYear = Word((DayOfTheYear(Thursday) - 1) / 7 + 1);
  DayOfWeek = DayOfTheWeek(V);
}

bool TryEncodeDateDay(Word Year, Word DayOfYear, TDateTime& Value) {
  if (!IsValidDateDay(Year, DayOfYear)) return false;
  // Day 1 is January 1, hence the - 1: day 60 of 2024 is January 1 plus 59 days, February 29.
  Value = StartOfAYear(Year) + DayOfYear - 1;
  return true;
}
TDateTime EncodeDateDay(Word Year, Word DayOfYear) {
  TDateTime V;
  if (!TryEncodeDateDay(Year, DayOfYear, V)) InvalidDateDayError(Year, DayOfYear);
  return V;
}
void DecodeDateDay(TDateTime V, Word& Year, Word& DayOfYear) {
  Year = YearOf(V);
  DayOfYear = DayOfTheYear(V);
}

bool TryEncodeDateMonthWeek(Word Year, Word Month, Word WeekOfMonth, Word DayOfWeek, TDateTime& Value) {
  if (!IsValidDateMonthWeek(Year, Month, WeekOfMonth, DayOfWeek)) return false;
  const TDateTime First = EncodeDate(Year, Month, 1);
  // Week 1 of a month is the one with its first Thursday. 2024-03-01 was a Friday (5), so (4 - 5 +
  // 7) % 7 = 6 leads to March 7.
  const TDateTime FirstThursday = First + (4 - DayOfTheWeek(First) + 7) % 7;
  // Three days before the Thursday is the Monday of week 1, which can lie in the month before. For
  // March 2024 it is March 4.
  const TDateTime V = FirstThursday - 3 + (WeekOfMonth - 1) * 7 + (DayOfWeek - 1);
  // The week must still belong to the month.
  if (MonthOf(ThursdayOf(V)) != Month) return false;
  // Written only after the month test, so a refused week leaves Value alone. Week 5 of March 2024
  // would have its Thursday on April 4 and ends above.
  Value = V;
  return true;
}
TDateTime EncodeDateMonthWeek(Word Year, Word Month, Word WeekOfMonth, Word DayOfWeek) {
  TDateTime V;
  if (!TryEncodeDateMonthWeek(Year, Month, WeekOfMonth, DayOfWeek, V))
    InvalidDateMonthWeekError(Year, Month, WeekOfMonth, DayOfWeek);
  return V;
}
void DecodeDateMonthWeek(TDateTime V, Word& Year, Word& Month, Word& WeekOfMonth, Word& DayOfWeek) {
  // Year and month are those of the Thursday, so they can differ from V's own: 2024-03-01 belongs
  // to February 29 and decodes as February, week 5, day 5.
  const TParts Thursday = Split(ThursdayOf(V));
  Year = Thursday.Year;
  Month = Thursday.Month;
  WeekOfMonth = Word((Thursday.Day - 1) / 7 + 1);
  DayOfWeek = DayOfTheWeek(V);
}

bool TryRecodeDateTime(TDateTime V, Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second,
                       Word MilliSecond, TDateTime& Result) {
  // Starts from the decoded fields, so any part finer than a millisecond is lost even if no field
  // is replaced.
  TParts P = Split(V);
  auto Take = [](Word& Field, Word New) {
    // RecodeLeaveFieldAsIs is a marker for "keep the old value" and must never reach the encoder
    // as a number.
    if (New != RecodeLeaveFieldAsIs) Field = New;
  };
  Take(P.Year, Year);
  Take(P.Month, Month);
  Take(P.Day, Day);
  Take(P.Hour, Hour);
  Take(P.Minute, Minute);
  Take(P.Second, Second);
  Take(P.MilliSecond, MilliSecond);
  // The new combination is checked as a whole and the day is not cut: setting month 2 on March 31
  // fails, where IncMonth would choose the last day.
  return TryEncodeDateTime(P.Year, P.Month, P.Day, P.Hour, P.Minute, P.Second, P.MilliSecond, Result);
}
TDateTime RecodeDateTime(TDateTime V, Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second,
                         Word MilliSecond) {
  TDateTime R;
  if (!TryRecodeDateTime(V, Year, Month, Day, Hour, Minute, Second, MilliSecond, R))
    InvalidDateTimeError(Year, Month, Day, Hour, Minute, Second, MilliSecond, V);
  return R;
}

// Values less than a millisecond apart count as equal, which hides the rounding of the fractions.
// Equality is therefore not transitive, and this is not a strict order for sorting.
Integer CompareDateTime(TDateTime A, TDateTime B) { return SameDateTime(A, B) ? 0 : Sign(A - B); }
bool SameDateTime(TDateTime A, TDateTime B) { return std::fabs(A - B) < OneMillisecond; }
// Looks at the whole days alone; the time of day has no influence.
Integer CompareDate(TDateTime A, TDateTime B) { return Sign(Days(A) - Days(B)); }
bool SameDate(TDateTime A, TDateTime B) { return Days(A) == Days(B); }
Integer CompareTime(TDateTime A, TDateTime B) { return SameTime(A, B) ? 0 : Sign(TimeOf(A) - TimeOf(B)); }
bool SameTime(TDateTime A, TDateTime B) { return std::fabs(TimeOf(A) - TimeOf(B)) < OneMillisecond; }

Word NthDayOfWeek(TDateTime V) { return Word((DayOf(V) - 1) / 7 + 1); }
void DecodeDayOfWeekInMonth(TDateTime V, Word& Year, Word& Month, Word& NthDayOfWeek, Word& DayOfWeek) {
  const TParts P = Split(V);
  Year = P.Year;
  Month = P.Month;
  // Days 1..7 are the first of their weekday, 8..14 the second, and so on. The formula is repeated
  // because the parameter hides the function of the same name.
  NthDayOfWeek = Word((P.Day - 1) / 7 + 1);
  DayOfWeek = DayOfTheWeek(V);
}
bool TryEncodeDayOfWeekInMonth(Word Year, Word Month, Word NthDayOfWeek, Word DayOfWeek, TDateTime& Value) {
  if (!IsValidDateMonthWeek(Year, Month, NthDayOfWeek, DayOfWeek)) return false;
  const Word First = DayOfTheWeek(EncodeDate(Year, Month, 1));
  // Finds the first such weekday and adds whole weeks. For the fourth Thursday of November 2024,
  // which began on a Friday (5), that is 1 + 6 + 21 = 28.
  const Integer Day = 1 + (DayOfWeek - First + 7) % 7 + (NthDayOfWeek - 1) * 7;
  // A fifth weekday the month doesn't have gives a day past its end, such as 35, and is refused
  // here.
  return TryEncodeDate(Year, Month, Word(Day), Value);
}
TDateTime EncodeDayOfWeekInMonth(Word Year, Word Month, Word NthDayOfWeek, Word DayOfWeek) {
  TDateTime V;
  if (!TryEncodeDayOfWeekInMonth(Year, Month, NthDayOfWeek, DayOfWeek, V))
    InvalidDayOfWeekInMonthError(Year, Month, NthDayOfWeek, DayOfWeek);
  return V;
}

// Throws in every case. A field that was given appears as its number; one marked
// RecodeLeaveFieldAsIs shows the value from BaseDate, or "?" when BaseDate is 0, which stands for
// no base.
void InvalidDateTimeError(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second, Word MilliSecond,
                          TDateTime BaseDate) {
  const TParts Base = Split(BaseDate);
  auto Field = [&](Word Given, Word Own) {
    if (Given != RecodeLeaveFieldAsIs) return IntToStr(Integer(Given));
    return BaseDate == 0 ? AnsiString("?") : IntToStr(Integer(Own));
  };
  // A default-constructed object supplies the separators, not DefaultFormatSettings().
  const TFormatSettings S;
  throw EConvertError(
      "'%s' is not a valid date and time",
      {Field(Year, Base.Year) + S.DateSeparator + Field(Month, Base.Month) + S.DateSeparator + Field(Day, Base.Day) +
       ' ' + Field(Hour, Base.Hour) + S.TimeSeparator + Field(Minute, Base.Minute) + S.TimeSeparator +
       Field(Second, Base.Second) + S.DecimalSeparator + Field(MilliSecond, Base.MilliSecond)});
}
// This and the error functions below list the rejected arguments in the order of the matching
// Encode function, and they never return.
void InvalidDateWeekError(Word Year, Word WeekOfYear, Word DayOfWeek) {
  throw EConvertError("(%d, %d, %d) is not a valid DateWeek triplet",
                      {Integer(Year), Integer(WeekOfYear), Integer(DayOfWeek)});
}
void InvalidDateDayError(Word Year, Word DayOfYear) {
  throw EConvertError("(%d, %d) is not a valid DateDay pair", {Integer(Year), Integer(DayOfYear)});
}
void InvalidDateMonthWeekError(Word Year, Word Month, Word WeekOfMonth, Word DayOfWeek) {
  throw EConvertError("(%d, %d, %d, %d) is not a valid DateMonthWeek quad",
                      {Integer(Year), Integer(Month), Integer(WeekOfMonth), Integer(DayOfWeek)});
}
void InvalidDayOfWeekInMonthError(Word Year, Word Month, Word NthDayOfWeek, Word DayOfWeek) {
  throw EConvertError("(%d, %d, %d, %d) is not a valid DayOfWeekInMonth quad",
                      {Integer(Year), Integer(Month), Integer(NthDayOfWeek), Integer(DayOfWeek)});
}

// The epoch is negative, so subtracting it adds 2415018.5: the value 0 becomes 2415018.5.
double DateTimeToJulianDate(TDateTime V) { return V - cJulianEpoch; }
bool TryJulianDateToDateTime(double Julian, TDateTime& V) {
  const double D = Julian + cJulianEpoch;
  // Written as a negated range test so that a NaN, for which every comparison is false, is refused
  // too.
  if (!(D >= MinDateTime && D <= MaxDateTime)) return false;
  V = D;
  return true;
}
TDateTime JulianDateToDateTime(double Julian) {
  TDateTime V;
  if (!TryJulianDateToDateTime(Julian, V))
    throw EConvertError("%s Julian cannot be represented as a DateTime", {FloatToStr(Julian)});
  return V;
}
double DateTimeToModifiedJulianDate(TDateTime V) { return V - cModifiedJulianEpoch; }
bool TryModifiedJulianDateToDateTime(double Julian, TDateTime& V) {
  // A modified Julian date is the Julian date less 2400000.5. Adding that back lets both kinds
  // share one range check: 15018 becomes 2415018.5 and then 0.
  return TryJulianDateToDateTime(Julian + 2400000.5, V);
}
TDateTime ModifiedJulianDateToDateTime(double Julian) {
  TDateTime V;
  // The message shows the modified number that the caller passed, not the shifted one used for the
  // check.
  if (!TryModifiedJulianDateToDateTime(Julian, V))
    throw EConvertError("%s Modified Julian cannot be represented as a DateTime", {FloatToStr(Julian)});
  return V;
}

}  // namespace qw
