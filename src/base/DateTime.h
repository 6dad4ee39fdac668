// TDateTime: days since 1899-12-30 with the time of day as the fraction, and its text forms.
//
// Before 1899-12-30 the value is negative and its fraction still counts forward from midnight:
// -1.25 is 1899-12-29 06:00. Dates run from 0001-01-01 to 9999-12-31.
#pragma once

#include "base/Types.h"

namespace qw {

struct TFormatSettings;

inline constexpr Integer HoursPerDay = 24;
inline constexpr Integer MinsPerHour = 60;
inline constexpr Integer SecsPerMin = 60;
inline constexpr Integer MSecsPerSec = 1000;
inline constexpr Integer MinsPerDay = HoursPerDay * MinsPerHour;
inline constexpr Integer SecsPerDay = MinsPerDay * SecsPerMin;
inline constexpr Integer MSecsPerDay = SecsPerDay * MSecsPerSec;
/// Days from 0001-01-01 to 1899-12-31.
inline constexpr Integer DateDelta = 693594;
/// Days from 1899-12-30 to 1970-01-01.
inline constexpr Integer UnixDateDelta = 25569;
inline constexpr TDateTime MinDateTime = -657434.0;
inline constexpr TDateTime MaxDateTime = 2958465.99999;

bool IsLeapYear(Word Year);
/// Days in Month of Year; 0 for a month outside 1..12.
Word DaysInAMonth(Word Year, Word Month);

/// Invalid parts raise EConvertError "Invalid argument to date encode".
TDateTime EncodeDate(Word Year, Word Month, Word Day);
/// Invalid parts raise EConvertError "Invalid argument to time encode".
TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec);
bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date);
bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time);
/// Year, month and day of the value (all 0 outside the date range).
void DecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day);
/// DecodeDate plus the day of the week (1 Sunday .. 7 Saturday); answers IsLeapYear(Year).
bool DecodeDateFully(TDateTime DateTime, Word& Year, Word& Month, Word& Day, Word& DOW);
/// Time of day, rounded to the millisecond.
void DecodeTime(TDateTime DateTime, Word& Hour, Word& Min, Word& Sec, Word& MSec);
/// 1 Sunday .. 7 Saturday.
Word DayOfWeek(TDateTime DateTime);
/// The date NumberOfMonths months later (earlier when negative), the time of day kept; a day past
/// the end of the new month becomes its last day. Outside the date range: EConvertError.
TDateTime IncMonth(TDateTime DateTime, Integer NumberOfMonths = 1);

/// A date and time in calendar fields, as the window system passes it (the day of the week
/// from Sunday, 0).
struct TSystemTime {
  Word wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0, wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
};
/// The value's calendar fields (all 0 outside the date range).
void DateTimeToSystemTime(TDateTime DateTime, TSystemTime& SystemTime);
/// The value of the fields (the day of the week is not read). An invalid date raises EConvertError
/// "Invalid argument to date encode", an invalid time "Invalid argument to time encode".
TDateTime SystemTimeToDateTime(const TSystemTime& SystemTime);

/// Now, Date and Time read the process clock (base/Clock.h), which tests replace.
TDateTime Now();
/// Today without the time.
TDateTime Date();
/// The time of day without the date.
TDateTime Time();

/// The class library's date and time pictures: c d dd ddd dddd ddddd dddddd e ee g gg m mm mmm
/// mmmm yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm / : and quoted text ('...' or "...");
/// m right after an hour means minutes. An empty picture is "c".
AnsiString FormatDateTime(std::string_view Fmt, TDateTime DateTime);
AnsiString FormatDateTime(std::string_view Fmt, TDateTime DateTime, const TFormatSettings& Settings);
/// Date and long time; the time is left out at midnight.
AnsiString DateTimeToStr(TDateTime DateTime);
AnsiString DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings);
AnsiString DateToStr(TDateTime DateTime);
AnsiString DateToStr(TDateTime DateTime, const TFormatSettings& Settings);
AnsiString TimeToStr(TDateTime DateTime);
AnsiString TimeToStr(TDateTime DateTime, const TFormatSettings& Settings);

/// Reads a date in the order of the short date format (month-day-year by default) with the date
/// separator; a missing year is the current one, a two-digit year falls within the century
/// window. Invalid text raises EConvertError "'...' is not a valid date".
TDateTime StrToDate(std::string_view S);
TDateTime StrToDate(std::string_view S, const TFormatSettings& Settings);
TDateTime StrToDateDef(std::string_view S, TDateTime Default);
bool TryStrToDate(std::string_view S, TDateTime& Value);
bool TryStrToDate(std::string_view S, TDateTime& Value, const TFormatSettings& Settings);
/// Reads "h[:n[:s[.fraction]]]" with an optional AM/PM before or after it. Invalid text raises
/// EConvertError "'...' is not a valid time".
TDateTime StrToTime(std::string_view S);
TDateTime StrToTime(std::string_view S, const TFormatSettings& Settings);
TDateTime StrToTimeDef(std::string_view S, TDateTime Default);
bool TryStrToTime(std::string_view S, TDateTime& Value);
bool TryStrToTime(std::string_view S, TDateTime& Value, const TFormatSettings& Settings);
/// A date optionally followed by a time, or a time alone. Invalid text raises EConvertError
/// "'...' is not a valid date and time".
TDateTime StrToDateTime(std::string_view S);
TDateTime StrToDateTime(std::string_view S, const TFormatSettings& Settings);
TDateTime StrToDateTimeDef(std::string_view S, TDateTime Default);
bool TryStrToDateTime(std::string_view S, TDateTime& Value);
bool TryStrToDateTime(std::string_view S, TDateTime& Value, const TFormatSettings& Settings);

}  // namespace qw
