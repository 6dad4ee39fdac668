// Date and time utilities on TDateTime: parts, starts and ends of periods, positions within them,
// distances, increments, encoding and decoding by week, day of the year and week of the month,
// recoding, comparison and Julian dates. Weeks run Monday (1) to Sunday (7); week 1 of a year (or
// of a month) is the one that holds its first Thursday.
#pragma once

#include "base/DateTime.h"

namespace qw {

inline constexpr Word DaysPerWeek = 7;
// These serve as the default day of StartOfAWeek and the week encoders, and DaySunday as that of
// EndOfAWeek, so they have to agree with the numbers DayOfTheWeek gives.
inline constexpr Word DayMonday = 1;
inline constexpr Word DaySunday = 7;
/// A field of RecodeDateTime that keeps its value.
inline constexpr Word RecodeLeaveFieldAsIs = 0xFFFF;
// Parts of a day, the unit a TDateTime counts in. They are rounded binary fractions, so sums of
// them can miss a whole day by a tiny amount; compare the results with CompareDateTime or
// SameDateTime rather than with ==.
inline constexpr double OneHour = 1.0 / HoursPerDay;
inline constexpr double OneMinute = 1.0 / MinsPerDay;
inline constexpr double OneSecond = 1.0 / SecsPerDay;
inline constexpr double OneMillisecond = 1.0 / MSecsPerDay;

/// The lengths the spans between dates count in (30.4375 and 365.25 at first).
double& ApproxDaysPerMonth();
// The reference lets a caller assign a new length, which then holds for later spans everywhere.
// The two starting lengths agree, as 12 * 30.4375 = 365.25; change one alone and twelve months no
// longer make a year.
double& ApproxDaysPerYear();

TDateTime DateOf(TDateTime V);
TDateTime TimeOf(TDateTime V);
bool IsInLeapYear(TDateTime V);
bool IsPM(TDateTime V);
bool IsValidDate(Word Year, Word Month, Word Day);
bool IsValidTime(Word Hour, Word Minute, Word Second, Word MilliSecond);
bool IsValidDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second, Word MilliSecond);
bool IsValidDateDay(Word Year, Word DayOfYear);
bool IsValidDateWeek(Word Year, Word WeekOfYear, Word DayOfWeek);
bool IsValidDateMonthWeek(Word Year, Word Month, Word WeekOfMonth, Word DayOfWeek);

Word WeeksInYear(TDateTime V);
// A year has 53 weeks when it holds 53 Thursdays: it starts on a Thursday, or is a leap year
// starting on a Wednesday. 2020 has 53, 2021 has 52.
Word WeeksInAYear(Word Year);
Word DaysInYear(TDateTime V);
Word DaysInAYear(Word Year);
Word DaysInMonth(TDateTime V);

TDateTime Today();
TDateTime Yesterday();
TDateTime Tomorrow();
bool IsToday(TDateTime V);
bool IsSameDay(TDateTime V, TDateTime Basis);

Word YearOf(TDateTime V);
Word MonthOf(TDateTime V);
Word WeekOf(TDateTime V);
Word DayOf(TDateTime V);
Word HourOf(TDateTime V);
Word MinuteOf(TDateTime V);
Word SecondOf(TDateTime V);
Word MilliSecondOf(TDateTime V);

TDateTime StartOfTheYear(TDateTime V);
TDateTime EndOfTheYear(TDateTime V);
TDateTime StartOfAYear(Word Year);
TDateTime EndOfAYear(Word Year);
TDateTime StartOfTheMonth(TDateTime V);
TDateTime EndOfTheMonth(TDateTime V);
TDateTime StartOfAMonth(Word Year, Word Month);
TDateTime EndOfAMonth(Word Year, Word Month);
// The Monday can lie in the month or year before: for 1 January 2021 it is 28 December 2020.
TDateTime StartOfTheWeek(TDateTime V);
TDateTime EndOfTheWeek(TDateTime V);
// Year is the one the week belongs to, not always the one the result falls in: week 1 of 2020
// starts on 30 December 2019.
TDateTime StartOfAWeek(Word Year, Word WeekOfYear, Word DayOfWeek = DayMonday);
TDateTime EndOfAWeek(Word Year, Word WeekOfYear, Word DayOfWeek = DaySunday);
TDateTime StartOfTheDay(TDateTime V);
TDateTime EndOfTheDay(TDateTime V);
TDateTime StartOfADay(Word Year, Word Month, Word Day);
TDateTime EndOfADay(Word Year, Word Month, Word Day);

Word WeekOfTheYear(TDateTime V);
Word DayOfTheYear(TDateTime V);
Word HourOfTheYear(TDateTime V);
// A leap year has 8784 hours, which fit a Word, but 527040 minutes, which do not; hence the wider
// type from here on.
Cardinal MinuteOfTheYear(TDateTime V);
Cardinal SecondOfTheYear(TDateTime V);
Word WeekOfTheMonth(TDateTime V);
Word HourOfTheMonth(TDateTime V);
Word MinuteOfTheMonth(TDateTime V);
Cardinal SecondOfTheMonth(TDateTime V);
// A month of 31 days has 2678400000 milliseconds. That fits an unsigned 32-bit number but not a
// signed one, so do not keep the result in an Integer.
Cardinal MilliSecondOfTheMonth(TDateTime V);
/// 1 (Monday) to 7 (Sunday).
Word DayOfTheWeek(TDateTime V);
Word HourOfTheWeek(TDateTime V);
Word MinuteOfTheWeek(TDateTime V);
Cardinal SecondOfTheWeek(TDateTime V);
Cardinal MilliSecondOfTheWeek(TDateTime V);
Word MinuteOfTheDay(TDateTime V);
// A day has 86400 seconds, more than the 65535 a Word can hold, while its 1440 minutes fit.
Cardinal SecondOfTheDay(TDateTime V);
Cardinal MilliSecondOfTheDay(TDateTime V);
Word SecondOfTheHour(TDateTime V);
Cardinal MilliSecondOfTheHour(TDateTime V);
Cardinal MilliSecondOfTheMinute(TDateTime V);

/// Spans count the distance either way.
double YearSpan(TDateTime Now, TDateTime Then);
// Months and years are average lengths here, not calendar steps: 1 January to 1 February is 31 /
// 30.4375, about 1.02 months, and the 365 days of 2021 are slightly less than one year.
double MonthSpan(TDateTime Now, TDateTime Then);
double WeekSpan(TDateTime Now, TDateTime Then);
double DaySpan(TDateTime Now, TDateTime Then);
double HourSpan(TDateTime Now, TDateTime Then);
double MinuteSpan(TDateTime Now, TDateTime Then);
double SecondSpan(TDateTime Now, TDateTime Then);
double MilliSecondSpan(TDateTime Now, TDateTime Then);
Integer YearsBetween(TDateTime Now, TDateTime Then);
Integer MonthsBetween(TDateTime Now, TDateTime Then);
Integer WeeksBetween(TDateTime Now, TDateTime Then);
Integer DaysBetween(TDateTime Now, TDateTime Then);
bool WithinPastYears(TDateTime Now, TDateTime Then, Integer Years);
bool WithinPastMonths(TDateTime Now, TDateTime Then, Integer Months);
bool WithinPastWeeks(TDateTime Now, TDateTime Then, Integer Weeks);
bool WithinPastDays(TDateTime Now, TDateTime Then, Integer Days);

TDateTime IncYear(TDateTime V, Integer Years = 1);
// The count is signed, so a negative one steps back: -1 week is the same as -7 days.
TDateTime IncWeek(TDateTime V, Integer Weeks = 1);
TDateTime IncDay(TDateTime V, Integer Days = 1);

bool TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second, Word MilliSecond,
                       TDateTime& Value);
TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second, Word MilliSecond);
void DecodeDateTime(TDateTime V, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Minute, Word& Second,
                    Word& MilliSecond);
// Value stands before DayOfWeek because a parameter with a default must come last; in
// TryEncodeDateMonthWeek, which has no default, Value is last.
bool TryEncodeDateWeek(Word Year, Word WeekOfYear, TDateTime& Value, Word DayOfWeek = DayMonday);
TDateTime EncodeDateWeek(Word Year, Word WeekOfYear, Word DayOfWeek = DayMonday);
// Year can differ from YearOf: 1 January 2021 is a Friday whose week has its Thursday in 2020, so
// it decodes to 2020, week 53, day 5. Encode with this Year, not with the calendar one.
void DecodeDateWeek(TDateTime V, Word& Year, Word& WeekOfYear, Word& DayOfWeek);
bool TryEncodeDateDay(Word Year, Word DayOfYear, TDateTime& Value);
TDateTime EncodeDateDay(Word Year, Word DayOfYear);
// The same date gets another number after February in a leap year: 1 March is day 60 of 2021 but
// day 61 of 2020.
void DecodeDateDay(TDateTime V, Word& Year, Word& DayOfYear);
bool TryEncodeDateMonthWeek(Word Year, Word Month, Word WeekOfMonth, Word DayOfWeek, TDateTime& Value);
TDateTime EncodeDateMonthWeek(Word Year, Word Month, Word WeekOfMonth, Word DayOfWeek);
// Month, like Year, is the one that owns the week. 1 August 2021 is a Sunday whose Thursday was 29
// July, so it decodes to month 7, week 5, day 7.
void DecodeDateMonthWeek(TDateTime V, Word& Year, Word& Month, Word& WeekOfMonth, Word& DayOfWeek);

/// Each field that is not RecodeLeaveFieldAsIs replaces the value's own.
bool TryRecodeDateTime(TDateTime V, Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second,
                       Word MilliSecond, TDateTime& Result);
// The fields have to form a valid date together: changing just the month of 31 January to 2 asks
// for 31 February. Zero is a real value for the time fields and sets them to zero.
TDateTime RecodeDateTime(TDateTime V, Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second,
                         Word MilliSecond);

/// -1, 0 or 1; values less than a millisecond apart are the same.
Integer CompareDateTime(TDateTime A, TDateTime B);
// With such a tolerance equality does not chain: of three values 0.6 ms apart, each neighbouring
// pair is the same but the outer two are not.
bool SameDateTime(TDateTime A, TDateTime B);
Integer CompareDate(TDateTime A, TDateTime B);
bool SameDate(TDateTime A, TDateTime B);
Integer CompareTime(TDateTime A, TDateTime B);
bool SameTime(TDateTime A, TDateTime B);

/// Which of its weekday the value's day is in its month (1 for days 1 to 7).
Word NthDayOfWeek(TDateTime V);
void DecodeDayOfWeekInMonth(TDateTime V, Word& Year, Word& Month, Word& NthDayOfWeek, Word& DayOfWeek);
// A fifth weekday needs a day from 29 to 31, so February has one only in a leap year, and then
// just for the weekday of the 29th.
bool TryEncodeDayOfWeekInMonth(Word Year, Word Month, Word NthDayOfWeek, Word DayOfWeek, TDateTime& Value);
TDateTime EncodeDayOfWeekInMonth(Word Year, Word Month, Word NthDayOfWeek, Word DayOfWeek);

/// Raise EConvertError naming the fields (RecodeLeaveFieldAsIs shows as the base date's field,
/// or "?" without a base date).
[[noreturn]] void InvalidDateTimeError(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second,
                                       Word MilliSecond, TDateTime BaseDate = 0);
[[noreturn]] void InvalidDateWeekError(Word Year, Word WeekOfYear, Word DayOfWeek);
[[noreturn]] void InvalidDateDayError(Word Year, Word DayOfYear);
[[noreturn]] void InvalidDateMonthWeekError(Word Year, Word Month, Word WeekOfMonth, Word DayOfWeek);
[[noreturn]] void InvalidDayOfWeekInMonthError(Word Year, Word Month, Word NthDayOfWeek, Word DayOfWeek);

// Julian days change at noon, so a midnight gives a fraction of one half: the start of 1 January
// 2000 is 2451544.5.
double DateTimeToJulianDate(TDateTime V);
bool TryJulianDateToDateTime(double Julian, TDateTime& V);
TDateTime JulianDateToDateTime(double Julian);
// The Julian date less 2400000.5, which moves the change of day to midnight: the start of 1
// January 2000 is 51544.
double DateTimeToModifiedJulianDate(TDateTime V);
bool TryModifiedJulianDateToDateTime(double Julian, TDateTime& V);
TDateTime ModifiedJulianDateToDateTime(double Julian);

}  // namespace qw
