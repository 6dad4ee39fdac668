/*
 * Checks a date and time held in one double: whole days counted from 1899-12-30, with the time of
 * day as the fraction. The tests run from encoding and decoding through month steps and system
 * time fields to formatting by picture and parsing text. Negative values recur because their
 * fraction still counts forward from midnight: -1.25 is day -1 at 06:00, not six hours before it.
 * Where the current date matters, a TManualClockScope supplies it.
 */
#include "base/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <tuple>

#include "base/Clock.h"
#include "base/Exceptions.h"
#include "base/FormatSettings.h"
#include "support/MessageOf.h"

namespace qw {
namespace {

TEST(DateTime, EncodeAndDecodeDates) {
  const struct {
    Word Y, M, D;
    double Value;
    // Counts from Sunday = 1 to Saturday = 7; day 0 was a Saturday.
    Word DOW;
  } Cases[] = {
      {1899, 12, 30, 0, 7},    {1899, 12, 29, -1, 6}, {1900, 1, 1, 2, 2},         {2000, 1, 1, 36526, 7},
      {2024, 2, 29, 45351, 5}, {1, 1, 1, -693593, 2}, {9999, 12, 31, 2958465, 6}, {1600, 2, 29, -109512, 3},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Value);
    EXPECT_EQ(EncodeDate(C.Y, C.M, C.D), C.Value);
    Word Y, M, D, DOW;
    // The time moves away from zero on both sides. Adding 0.75 to -1 would give -0.25, which is
    // 06:00 on day 0 instead of 18:00 on day -1.
    double WithTime = C.Value < 0 ? C.Value - 0.75 : C.Value + 0.75;  // 18:00 on that day
    EXPECT_EQ(DecodeDateFully(WithTime, Y, M, D, DOW), IsLeapYear(C.Y));
    EXPECT_EQ(Y, C.Y);
    EXPECT_EQ(M, C.M);
    EXPECT_EQ(D, C.D);
    EXPECT_EQ(DOW, C.DOW);
    EXPECT_EQ(DayOfWeek(C.Value), C.DOW);
  }
  // Years run from 1 to 9999. 1900 is no leap year, as it divides by 100 but not by 400.
  const Word Invalid[][3] = {{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1},     {10000, 1, 1},
                             {2024, 13, 1}, {2024, 0, 1},  {2024, 4, 31}, {2024, 1, 0}};
  for (const auto& I : Invalid) {
    // The 123 shows that a failed attempt leaves the output untouched.
    TDateTime D = 123;
    EXPECT_FALSE(TryEncodeDate(I[0], I[1], I[2], D));
    EXPECT_EQ(D, 123);
  }
  EXPECT_EQ(MessageOf<EConvertError>([] { EncodeDate(2023, 2, 29); }), "Invalid argument to date encode");
}

TEST(DateTime, EveryDayRoundTrips) {
  // The years include both ends of the range, ordinary leap years, and century years with and
  // without a leap day.
  for (Word Y : {1, 4, 100, 1899, 1900, 1999, 2000, 2100, 9999})
    for (Word M = 1; M <= 12; ++M)
      for (Word D = 1; D <= DaysInAMonth(Y, M); ++D) {
        Word Y2, M2, D2;
        DecodeDate(EncodeDate(Y, M, D), Y2, M2, D2);
        ASSERT_TRUE(Y2 == Y && M2 == M && D2 == D) << Y << '-' << M << '-' << D;
      }
}

TEST(DateTime, EncodeAndDecodeTimes) {
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  const Word Times[][4] = {{0, 0, 0, 0}, {23, 59, 59, 999}, {14, 7, 9, 45}, {0, 0, 0, 1}};
  for (const auto& T : Times) {
    Word H, M, S, MS;
    // The day count in front takes precision from the fraction, so decoding has to round to the
    // nearest millisecond; cutting off could turn 45 into 44.
    DecodeTime(45351 + EncodeTime(T[0], T[1], T[2], T[3]), H, M, S, MS);
    EXPECT_TRUE(H == T[0] && M == T[1] && S == T[2] && MS == T[3]) << H << ':' << M << ':' << S << '.' << MS;
  }
  const Word Invalid[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}};
  for (const auto& T : Invalid) {
    TDateTime V;
    EXPECT_FALSE(TryEncodeTime(T[0], T[1], T[2], T[3], V));
  }
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

// The last value lies about 0.9 microseconds before midnight. Its time rounds to 00:00, so the
// date has to move to the 31st with it, or the result would be a whole day early.
TEST(DateTime, NegativeValuesKeepTheTimeAsAForwardFraction) {
  const struct {
    double Value;
    Word Y, M, D, H, N;
  } Cases[] = {
      {-1.25, 1899, 12, 29, 6, 0},
      {-0.5, 1899, 12, 30, 12, 0},  // the day 0 counted from either side
      {-2.75, 1899, 12, 28, 18, 0},
      {0.99999999999, 1899, 12, 31, 0, 0},  // rounds to the next midnight
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Value);
    Word Y, M, D, H, N, S, MS;
    DecodeDate(C.Value, Y, M, D);
    DecodeTime(C.Value, H, N, S, MS);
    EXPECT_TRUE(Y == C.Y && M == C.M && D == C.D) << Y << '-' << M << '-' << D;
    EXPECT_EQ(H, C.H);
    EXPECT_EQ(N, C.N);
  }
  // Above the last day, below the first, and not a number. The outputs start at 1 to show that
  // decoding sets them to zero instead of leaving them alone.
  for (double Outside : {3e6, -7e5, std::numeric_limits<double>::quiet_NaN()}) {
    Word Y = 1, M = 1, D = 1;
    DecodeDate(Outside, Y, M, D);
    EXPECT_TRUE(Y == 0 && M == 0 && D == 0);
  }
}

// A day missing from the target month becomes that month's last day, so January 31 plus one month
// is February 29 in 2024 and February 28 in 2023. Steps cross years both ways: January 2024 minus
// 13 months is December 2022.
TEST(DateTime, IncMonthKeepsTheTimeAndClampsTheDay) {
  const struct {
    Word Y, M, D;
    Integer Months;
    Word Y2, M2, D2;
  } Cases[] = {
      {2024, 1, 31, 1, 2024, 2, 29},  {2023, 1, 31, 1, 2023, 2, 28},    {2024, 11, 15, 3, 2025, 2, 15},
      {2024, 3, 31, -1, 2024, 2, 29}, {2024, 1, 10, -13, 2022, 12, 10}, {2024, 5, 5, 0, 2024, 5, 5},
  };
  for (const auto& C : Cases) {
    // Plain addition works because these dates lie after 1899-12-30. Before it, the time would
    // have to be subtracted from the date.
    const TDateTime Start = EncodeDate(C.Y, C.M, C.D) + EncodeTime(6, 30, 0, 0);
    EXPECT_DOUBLE_EQ(IncMonth(Start, C.Months), EncodeDate(C.Y2, C.M2, C.D2) + EncodeTime(6, 30, 0, 0))
        << C.Y << "-" << C.M << "-" << C.D << " + " << C.Months;
  }
  EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 1, 31)), EncodeDate(2024, 2, 29));
  // The result would leave the years 1 to 9999, which raises instead of clamping.
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
  EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), -1), EConvertError);
}

TEST(DateTime, SystemTimeFieldsRoundTrip) {
  const struct {
    TDateTime Value;
    // The order is year, month, weekday, day, then the time. The weekday counts from Sunday = 0,
    // one less than DayOfWeek gives: 1899-12-29, a Friday, is 5 here and 6 there.
    TSystemTime Fields;
  } Cases[] = {
      {EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 7, 250), {2024, 2, 4, 29, 13, 5, 7, 250}},  // a Thursday
      {EncodeDate(2000, 1, 2), {2000, 1, 0, 2, 0, 0, 0, 0}},                                   // a Sunday
      {-1.25, {1899, 12, 5, 29, 6, 0, 0, 0}},  // before the epoch the time still counts forward
      {EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999), {9999, 12, 5, 31, 23, 59, 59, 999}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Value);
    TSystemTime T;
    DateTimeToSystemTime(C.Value, T);
    EXPECT_EQ(std::tie(T.wYear, T.wMonth, T.wDayOfWeek, T.wDay, T.wHour, T.wMinute, T.wSecond, T.wMilliseconds),
              std::tie(C.Fields.wYear, C.Fields.wMonth, C.Fields.wDayOfWeek, C.Fields.wDay, C.Fields.wHour,
                       C.Fields.wMinute, C.Fields.wSecond, C.Fields.wMilliseconds));
    EXPECT_DOUBLE_EQ(SystemTimeToDateTime(C.Fields), C.Value);
  }
  TSystemTime AnyWeekday{2024, 7, 6, 4};  // the day of the week is not read
  EXPECT_EQ(SystemTimeToDateTime(AnyWeekday), EncodeDate(2024, 7, 4));
  EXPECT_EQ(MessageOf<EConvertError>([] {
              SystemTimeToDateTime({2023, 2, 0, 29});
            }),
            "Invalid argument to date encode");
  // All fields are zero, and month 0 and day 0 do not exist, so the date is what gets reported.
  EXPECT_EQ(MessageOf<EConvertError>([] { SystemTimeToDateTime({}); }), "Invalid argument to date encode");
  EXPECT_EQ(MessageOf<EConvertError>([] {
              SystemTimeToDateTime({2024, 1, 1, 1, 24});
            }),
            "Invalid argument to time encode");
}

TEST(DateTime, LeapYears) {
  for (Word Y : {4, 1600, 2000, 2024}) EXPECT_TRUE(IsLeapYear(Y)) << Y;
  for (Word Y : {1, 1700, 1900, 2023, 2100}) EXPECT_FALSE(IsLeapYear(Y)) << Y;
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(2023, 2), 28);
  // An impossible month has no days, so a day checked against this length cannot pass.
  EXPECT_EQ(DaysInAMonth(2023, 13), 0);
}

TEST(DateTime, ClockIsReplaceable) {
  {
    // Now, Date and Time read this clock until the block ends; the checks after it need the
    // default clock back.
    TManualClockScope Clock(45351.75);
    EXPECT_EQ(Now(), 45351.75);
    EXPECT_EQ(Date(), 45351);
    EXPECT_EQ(Time(), 0.75);
  }
  // The default clock is the system clock in local time.
  std::time_t T = std::time(nullptr);
  std::tm Local{};
  localtime_r(&T, &Local);
  // tm_year counts from 1900 and tm_mon from 0. tm_sec may be 60 in a leap second, which
  // EncodeTime refuses, hence the limit of 59.
  TDateTime Expected = EncodeDate(Word(Local.tm_year + 1900), Word(Local.tm_mon + 1), Word(Local.tm_mday)) +
                       EncodeTime(Word(Local.tm_hour), Word(Local.tm_min), Word(std::min(Local.tm_sec, 59)), 0);
  // The clock is read twice at different moments, so five seconds of difference are allowed.
  EXPECT_NEAR(Now(), Expected, 5.0 / SecsPerDay);
}

// Worked out by hand as 50829.045 seconds of the day, without the encoding functions, so the
// formatting tests do not depend on them.
const TDateTime Moment = 45356 + (14 * 3600 + 7 * 60 + 9 + 0.045) / 86400;  // 2024-03-05 14:07:09.045

TEST(DateTime, FormatDateTimePictures) {
  // An am/pm mark affects hours written before it, so it has to be known before the first h is
  // printed: "h:mm" gives 14:07, but "h:mm am/pm" gives 2:07 pm. Quoted text never counts as such
  // a mark, and it does not separate an hour from the minutes after it. The number of letters sets
  // the width, so z prints 45 and zzz prints 045.
  const struct {
    const char* Fmt;
    const char* Expected;
  } Cases[] = {
      {"c", "3/5/2024 2:07:09 PM"},
      {"", "3/5/2024 2:07:09 PM"},
      {"d/m/yy", "5/3/24"},
      {"dd/mm/yyyy", "05/03/2024"},
      {"ddd dddd", "Tue Tuesday"},
      {"ddddd", "3/5/2024"},
      {"dddddd", "Tuesday, March 5, 2024"},
      {"mmm MMMM", "Mar March"},
      {"y yyy", "24 2024"},
      {"h:n:s.z", "14:7:9.45"},
      {"hh:nn:ss.zzz", "14:07:09.045"},
      {"h:mm", "14:07"},  // m after an hour is minutes
      {"hh mm", "14 07"},
      {"hh 'h' mm", "14 h 07"},
      {"hh d mm", "14 5 03"},  // another letter in between: month again
      {"mm/dd hh:mm", "03/05 14:07"},
      {"h:mm am/pm", "2:07 pm"},
      {"h:mm AM/PM", "2:07 PM"},
      {"h:mm Am/Pm", "2:07 Pm"},
      {"h:mm a/p", "2:07 p"},
      {"h:mm A/P", "2:07 P"},
      {"hh:mm ampm", "02:07 PM"},
      {"'am/pm' h", "am/pm 14"},  // quoted: not a 12-hour picture
      {"t|tt", "2:07 PM|2:07:09 PM"},
      {"yyyy-mm-dd'T'hh:nn:ss", "2024-03-05T14:07:09"},
      {"\"Day\" d", "Day 5"},
      {"e ee g gg", "2024 2024 A A.D."},
      {"q x a", "q x a"},  // other letters are text
      {"'unclosed", "unclosed"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Fmt);
    EXPECT_EQ(FormatDateTime(C.Fmt, Moment), C.Expected);
  }
}

TEST(DateTime, TwelveHourClockAndSettings) {
  // Hours 0 and 12 both print as 12 and differ only in the AM or PM.
  const struct {
    Word H, N;
    const char* Expected;
  } Hours[] = {{0, 30, "12:30 AM"}, {11, 59, "11:59 AM"}, {12, 0, "12:00 PM"}, {23, 1, "11:01 PM"}};
  for (const auto& C : Hours) EXPECT_EQ(FormatDateTime("t", EncodeTime(C.H, C.N, 0, 0)), C.Expected);

  TFormatSettings FS;
  // The / and : in a picture stand for these settings, so "yyyy/mm/dd" prints with dashes.
  FS.DateSeparator = '-';
  FS.TimeSeparator = '.';
  FS.ShortDateFormat = "yyyy/mm/dd";
  FS.LongTimeFormat = "hh:nn:ss";
  EXPECT_EQ(DateTimeToStr(Moment, FS), "2024-03-05 14.07.09");
  FS.ShortDateFormat = "ddddd c";  // names itself: stops instead of recursing for ever
  // Where the expansion stops is left open; the check is that the call returns and gives some
  // text.
  EXPECT_FALSE(FormatDateTime("c", Moment, FS).empty());

  EXPECT_EQ(DateTimeToStr(45356), "3/5/2024");  // midnight: no time
  EXPECT_EQ(DateToStr(Moment), "3/5/2024");
  EXPECT_EQ(TimeToStr(Moment), "2:07:09 PM");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");
}

TEST(DateTime, StrToDate) {
  TManualClockScope Clock(45356);  // the current year is 2024
  // A two-digit year falls in the hundred years that start 50 before the current one, here 1974 to
  // 2073. So 74 becomes 1974, and 73 becomes 2073. A missing year is the clock's year.
  const struct {
    const char* Text;
    Word Y, M, D;
  } Valid[] = {
      {"3/5/2024", 2024, 3, 5}, {" 3 / 5 / 2024 ", 2024, 3, 5}, {"12/31/1999", 1999, 12, 31},
      {"3/5/24", 2024, 3, 5},   {"3/5/74", 1974, 3, 5},         {"3/5/73", 2073, 3, 5},  // century window
      {"3/5", 2024, 3, 5},      {"3/5/0024", 24, 3, 5},  // four digits are taken as written
  };
  for (const auto& C : Valid) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(StrToDate(C.Text), EncodeDate(C.Y, C.M, C.D));
  }
  for (const char* Text :
       {"13/1/2024", "2/30/2024", "3-5-2024", "", "3/5/2024x", "3//2024", "abc", "3/5/2024 10:00", "3/5/123456"}) {
    SCOPED_TRACE(Text);
    TDateTime V = 7;
    EXPECT_FALSE(TryStrToDate(Text, V));
    EXPECT_EQ(V, 7);
  }
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToDate("2/30/2024"); }), "'2/30/2024' is not a valid date");
  TFormatSettings FS;
  // The picture sets the order of day, month and year, while the separator comes from its own
  // setting, so both are changed together.
  FS.ShortDateFormat = "dd.mm.yyyy";
  FS.DateSeparator = '.';
  EXPECT_EQ(StrToDate("05.03.2024", FS), EncodeDate(2024, 3, 5));
  FS.ShortDateFormat = "yyyy-mm-dd";
  FS.DateSeparator = '-';
  EXPECT_EQ(StrToDate("2024-03-05", FS), EncodeDate(2024, 3, 5));
  // With two parts the picture's year is skipped: they are read as month and day, and the clock
  // supplies 2024.
  EXPECT_EQ(StrToDate("03-05", FS), EncodeDate(2024, 3, 5));
}

TEST(DateTime, StrToTime) {
  // Digits after the seconds are a decimal fraction, so .5 is 500 ms and .045 is 45 ms. Digits
  // past the third are cut off, not rounded: .1239 gives 123.
  const struct {
    const char* Text;
    Word H, N, S, MS;
  } Valid[] = {
      {"14:07", 14, 7, 0, 0},          {"14:07:09", 14, 7, 9, 0},    {" 2:07 PM ", 14, 7, 0, 0},
      {"2:07:09.5 pm", 14, 7, 9, 500}, {"2:07:09.045", 2, 7, 9, 45}, {"12:00 AM", 0, 0, 0, 0},
      {"12:30 PM", 12, 30, 0, 0},      {"AM 10:30", 10, 30, 0, 0},   {"10", 10, 0, 0, 0},
      {"1:02:03.1239", 1, 2, 3, 123},
  };
  for (const auto& C : Valid) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(StrToTime(C.Text), EncodeTime(C.H, C.N, C.S, C.MS));
  }
  // With AM or PM the hour must be 1 to 12, so 13 PM and 0 AM fail. A separator with no number
  // after it fails too.
  for (const char* Text : {"25:00", "13:00 PM", "0:00 AM", "12:60", "abc", "", "10:", "10:30x", "10:30:", "1:2:3."}) {
    SCOPED_TRACE(Text);
    TDateTime V;
    EXPECT_FALSE(TryStrToTime(Text, V));
  }
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToTime("25:00"); }), "'25:00' is not a valid time");
}

TEST(DateTime, StrToDateTime) {
  TManualClockScope Clock(45356);
  EXPECT_EQ(StrToDateTime("3/5/2024 14:07:09"), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
  EXPECT_EQ(StrToDateTime("3/5/2024"), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDateTime("14:07"), EncodeTime(14, 7, 0, 0));
  // Day -1 at 06:00 is -1 - 0.25. A plain sum would give -0.75, which is 18:00 on the day after.
  EXPECT_EQ(StrToDateTime("12/29/1899 6:00"), -1.25);  // before 1899-12-30 the time counts forward
  // The text stops at whole seconds, so the 45 ms of Moment are lost on the way.
  EXPECT_EQ(StrToDateTime(DateTimeToStr(Moment)), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
  // Only the time is wrong, yet the message quotes the whole text.
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToDateTime("3/5/2024 25:00"); }),
            "'3/5/2024 25:00' is not a valid date and time");
  EXPECT_EQ(StrToDateTimeDef("x", 2.5), 2.5);
}

}  // namespace
}  // namespace qw
