/*
 * Converts between TDateTime day counts and calendar or clock fields, and between those values and
 * text. Decoding goes through SplitDateTime, which rounds to whole milliseconds before anything is
 * taken apart, and then through CivilFromDays; dates are encoded by the inverse, DaysFromCivil.
 * For output, TDateFormatter decodes the value once and walks the picture, calling itself where a
 * picture names another one from the settings. For input, ReadDateText drives a TDateScanner along
 * the text and joins the parts with ComposeDateTime. The Try forms answer false on bad input,
 * while their plain counterparts raise an error.
 */
#include "base/DateTime.h"

#include <algorithm>
#include <cmath>

#include "base/Clock.h"
#include "base/Exceptions.h"
#include "base/FormatSettings.h"
#include "base/TextInternal.h"

namespace qw {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (era arithmetic on 400-year
// cycles, valid for every year this type holds).
Int64 DaysFromCivil(Int64 Y, unsigned M, unsigned D) {
  // The year is counted from March, so that the leap day is the last day of its year and January
  // and February belong to the year before.
  Y -= M <= 2;
  // Subtracting 399 makes the division round down for negative years, which keeps YearOfEra within
  // 0..399.
  Int64 Era = (Y >= 0 ? Y : Y - 399) / 400;
  unsigned YearOfEra = unsigned(Y - Era * 400);
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: April (1) gives
  // 31 and January (10) gives 306.
  unsigned DayOfYear = (153 * (M > 2 ? M - 3 : M + 9) + 2) / 5 + D - 1;
  unsigned DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. For that date Era
  // is 4 and DayOfEra 135080, so 584388 + 135080 - 719468 = 0.
  return Era * 146097 + Int64(DayOfEra) - 719468;
}

// Undoes DaysFromCivil step by step, with the same March-based year; the two must change together.
void CivilFromDays(Int64 Z, Int64& Y, unsigned& M, unsigned& D) {
  Z += 719468;
  Int64 Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  unsigned DayOfEra = unsigned(Z - Era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 gives the year. Day 135080 of
  // an era becomes 134991 / 365 = 369.
  unsigned YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  unsigned DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  unsigned MP = (5 * DayOfYear + 2) / 153;
  D = DayOfYear - (153 * MP + 2) / 5 + 1;
  M = MP < 10 ? MP + 3 : MP - 9;
  // January and February were counted with the previous March year, so they get one year back
  // here.
  Y = Int64(YearOfEra) + Era * 400 + (M <= 2);
}

// The day (negative before 1899-12-30) and the millisecond of that day. The time of day is
// the fraction's magnitude, rounded to the millisecond.
bool SplitDateTime(TDateTime DT, Int64& Day, Integer& MSec) {
  // The bound also keeps the product below within Int64. On false, Day and MSec are left unset, so
  // callers must check the result or preset them.
  if (!std::isfinite(DT) || std::fabs(DT) > 1e9) return false;
  // Rounding the whole value, not just its fraction, lets a time a hair under midnight carry into
  // the day count instead of giving 24:00. For -1.25 this is 108000000, which splits into day 1
  // and 21600000 ms (06:00); the sign is put back on the day alone.
  Int64 T = std::llround(std::fabs(DT) * MSecsPerDay);
  Day = T / MSecsPerDay;
  MSec = Integer(T % MSecsPerDay);
  if (DT < 0) Day = -Day;
  return true;
}

/// A date and a time of day as one value, keeping the fraction rule before 1899-12-30.
TDateTime ComposeDateTime(TDateTime Date, TDateTime Time) { return Date < 0 ? Date - Time : Date + Time; }

}  // namespace

bool IsLeapYear(Word Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

Word DaysInAMonth(Word Year, Word Month) {
  static constexpr Byte Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) return 0;
  // The comparison adds 1 for February of a leap year and 0 otherwise.
  return Word(Days[Month - 1] + (Month == 2 && IsLeapYear(Year)));
}

bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date) {
  // A month outside 1..12 needs no test of its own: DaysInAMonth answers 0 for it, so no day
  // passes. Date is written only on success.
  if (Year < 1 || Year > 9999 || Day < 1 || Day > DaysInAMonth(Year, Month)) return false;
  Date = TDateTime(DaysFromCivil(Year, Month, Day) + UnixDateDelta);
  return true;
}

TDateTime IncMonth(TDateTime DateTime, Integer NumberOfMonths) {
  Word Year, Month, Day;
  DecodeDate(DateTime, Year, Month, Day);
  // Counts months from year 0 with January as 0, in Int64 so that a large NumberOfMonths cannot
  // overflow. 2023-01-31 plus 1 gives 24277, which is year 2023 and remainder 1, so February; the
  // day is then cut from 31 to 28.
  const Int64 Months = Int64(Year) * 12 + (Month - 1) + NumberOfMonths;
  // Year 0 means DecodeDate could not place the input. Fewer than 12 months would land before year
  // 1.
  if (Year == 0 || Months < 12 || Months >= Int64(10000) * 12) throw EConvertError("Invalid argument to date encode");
  const Word NewYear = Word(Months / 12), NewMonth = Word(Months % 12 + 1);
  const TDateTime NewDate = EncodeDate(NewYear, NewMonth, std::min(Day, DaysInAMonth(NewYear, NewMonth)));
  const TDateTime TimeOfDay = std::fabs(DateTime - std::trunc(DateTime));
  // For a negative date the time of day has to be subtracted, since the fraction counts forward
  // from midnight whatever the sign.
  return NewDate >= 0 ? NewDate + TimeOfDay : NewDate - TimeOfDay;
}

bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time) {
  // Hour 24 is refused here; TryEncodeDateTime in DateUtils handles 24:00 before it calls this.
  if (Hour >= HoursPerDay || Min >= MinsPerHour || Sec >= SecsPerMin || MSec >= MSecsPerSec) return false;
  // The cast comes before the division, which would otherwise be an integer one and always give 0.
  // 18:00 is 64800000 / 86400000 = 0.75.
  Time = TDateTime(((Hour * MinsPerHour + Min) * SecsPerMin + Sec) * MSecsPerSec + MSec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day) {
  TDateTime Date;
  if (!TryEncodeDate(Year, Month, Day, Date)) throw EConvertError("Invalid argument to date encode");
  return Date;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec) {
  TDateTime Time;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, Time)) throw EConvertError("Invalid argument to time encode");
  return Time;
}

// False means either a common year or a value that has no date; only Year == 0 tells the second
// case.
bool DecodeDateFully(TDateTime DateTime, Word& Year, Word& Month, Word& Day, Word& DOW) {
  // Cleared first, so that each early return leaves every field 0.
  Year = Month = Day = DOW = 0;
  Int64 D;
  Integer MSec;
  if (!SplitDateTime(DateTime, D, MSec)) return false;
  Int64 Y;
  unsigned M, Dd;
  // SplitDateTime counts from 1899-12-30 and CivilFromDays from 1970-01-01, so the distance
  // between the two is taken off. Day 0 becomes -25569.
  CivilFromDays(D - UnixDateDelta, Y, M, Dd);
  if (Y < 1 || Y > 9999) return false;
  Year = Word(Y);
  Month = Word(M);
  Day = Word(Dd);
  DOW = DayOfWeek(DateTime);
  return IsLeapYear(Year);
}

void DecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day) {
  Word DOW;
  DecodeDateFully(DateTime, Year, Month, Day, DOW);
}

void DecodeTime(TDateTime DateTime, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
  Int64 D;
  // Preset because SplitDateTime leaves it alone when it fails; such a value then decodes as
  // midnight.
  Integer T = 0;
  SplitDateTime(DateTime, D, T);
  Hour = Word(T / 3600000);
  Min = Word(T / 60000 % 60);
  Sec = Word(T / 1000 % 60);
  MSec = Word(T % 1000);
}

void DateTimeToSystemTime(TDateTime DateTime, TSystemTime& SystemTime) {
  Word DOW;
  DecodeDateFully(DateTime, SystemTime.wYear, SystemTime.wMonth, SystemTime.wDay, DOW);
  // Moves 1..7 down to 0..6. The test keeps the 0 of an undecodable value from wrapping to a huge
  // Word.
  SystemTime.wDayOfWeek = DOW ? Word(DOW - 1) : 0;
  DecodeTime(DateTime, SystemTime.wHour, SystemTime.wMinute, SystemTime.wSecond, SystemTime.wMilliseconds);
}

TDateTime SystemTimeToDateTime(const TSystemTime& SystemTime) {
  const TDateTime Date = EncodeDate(SystemTime.wYear, SystemTime.wMonth, SystemTime.wDay);
  const TDateTime Time = EncodeTime(SystemTime.wHour, SystemTime.wMinute, SystemTime.wSecond, SystemTime.wMilliseconds);
  // The same sign rule as ComposeDateTime. Both parts were checked by the encoders, which raise
  // before this point.
  return Date >= 0 ? Date + Time : Date - Time;
}

Word DayOfWeek(TDateTime DateTime) {
  Int64 D;
  Integer MSec;
  if (!SplitDateTime(DateTime, D, MSec)) return 0;
  // The remainder of a negative number is negative in C++, so 7 is added to bring it into 0..6.
  // Day -1 gives 6, a Friday, and day 1 gives 1, a Sunday.
  int R = int((D % 7 + 7) % 7);  // day 0, 1899-12-30, was a Saturday
  return Word(R == 0 ? 7 : R);
}

TDateTime Now() { return ClockNow(); }
TDateTime Date() { return std::floor(ClockNow()); }
TDateTime Time() {
  // The clock is read once, so that the day taken off belongs to the same instant.
  TDateTime N = ClockNow();
  return N - std::floor(N);
}

// ---- Formatting -------------------------------------------------------------------------------

namespace {

// Changes ASCII letters only and ignores the locale, so other bytes of a picture or text pass
// through unchanged.
char Upper(char C) { return C >= 'a' && C <= 'z' ? char(C - 32) : C; }

// Compares without regard to ASCII case. At must not exceed S.size(), because the unsigned
// subtraction would wrap. An empty Word matches everywhere.
bool StartsWithText(std::string_view S, std::size_t At, std::string_view Word) {
  if (S.size() - At < Word.size()) return false;
  for (std::size_t I = 0; I < Word.size(); ++I)
    if (Upper(S[At + I]) != Upper(Word[I])) return false;
  return true;
}

// Holds the decoded fields of one value while Append expands pictures from them. It keeps a
// reference to the settings, which must outlive it.
class TDateFormatter {
public:
  TDateFormatter(TDateTime DT, const TFormatSettings& FS) : FSettings(FS) {
    // A value outside the date range leaves the date fields 0, which the name pictures below have
    // to test before indexing.
    DecodeDateFully(DT, FYear, FMonth, FDay, FDOW);
    DecodeTime(DT, FHour, FMin, FSec, FMSec);
    FHasTime = FHour || FMin || FSec || FMSec;
  }

  // Reads the picture one run of equal letters at a time. Token selects the case and Count says
  // how many characters it used up; nested pictures go through the same function with Depth
  // raised.
  void Append(AnsiString& Out, std::string_view Fmt, int Depth) {
    if (Depth > 2) return;  // formats that name each other must not recurse for ever
    const std::size_t LastAmPm = FindLastAmPm(Fmt);
    char LastToken = ' ';
    std::size_t I = 0;
    while (I < Fmt.size()) {
      char C = Fmt[I];
      char Token = Upper(C);
      if (Token >= 'A' && Token <= 'Z') {
        // In "h:mm" the m means minutes. The colon is no letter, so LastToken is still H; it then
        // becomes N, so a later m is a month again.
        if (Token == 'M' && LastToken == 'H') Token = 'N';
        LastToken = Token;
      }
      std::size_t Count = 1;
      // Compares with C rather than Token, because an M that was turned into N must still collect
      // the m characters of the picture.
      auto TakeRun = [&] {
        while (I + Count < Fmt.size() && Upper(Fmt[I + Count]) == Upper(C)) ++Count;
      };
      switch (Token) {
        case 'Y':
          TakeRun();
          // For the year 2005, "yy" writes 05 and "yyyy" 2005; three letters count as four.
          if (Count <= 2) Number(Out, FYear % 100, 2);
          else Number(Out, FYear, 4);
          break;
        case 'G':
          TakeRun();
          Out += Count == 1 ? "A" : "A.D.";
          break;
        case 'E':
          TakeRun();
          Number(Out, FYear, Count == 1 ? 1 : 2);
          break;
        case 'M':
          // One or two letters give the number, more give a name. Month 0 writes no name, as the
          // index would fall before the array.
          TakeRun();
          if (Count <= 2) Number(Out, FMonth, int(Count));
          else if (FMonth) Out += (Count == 3 ? FSettings.ShortMonthNames : FSettings.LongMonthNames)[FMonth - 1];
          break;
        case 'D':
          TakeRun();
          if (Count <= 2) Number(Out, FDay, int(Count));
          else if (Count <= 4) {
            if (FDOW) Out += (Count == 3 ? FSettings.ShortDayNames : FSettings.LongDayNames)[FDOW - 1];
          } else {
            // Five letters stand for the short date picture and six or more for the long one.
            Append(Out, Count == 5 ? FSettings.ShortDateFormat : FSettings.LongDateFormat, Depth + 1);
          }
          break;
        case 'H': {
          TakeRun();
          int H = FHour;
          // Only an am/pm picture that starts after this hour run switches it to 12-hour counting:
          // 0 and 12 become 12, 13 becomes 1.
          if (LastAmPm != std::string_view::npos && LastAmPm >= I + Count) H = H % 12 == 0 ? 12 : H % 12;
          Number(Out, H, Count == 1 ? 1 : 2);
          break;
        }
        case 'N':
          TakeRun();
          Number(Out, FMin, Count == 1 ? 1 : 2);
          break;
        case 'S':
          TakeRun();
          Number(Out, FSec, Count == 1 ? 1 : 2);
          break;
        case 'Z':
          TakeRun();
          // 7 ms is written as "7" for one or two letters and as "007" for three or more.
          Number(Out, FMSec, Count <= 2 ? 1 : 3);
          break;
        case 'T':
          TakeRun();
          Append(Out, Count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, Depth + 1);
          break;
        case 'C':
          TakeRun();
          Append(Out, FSettings.ShortDateFormat, Depth + 1);
          // Midnight has all time fields 0, so "c" then writes the date alone.
          if (FHasTime) {
            Out += ' ';
            Append(Out, FSettings.LongTimeFormat, Depth + 1);
          }
          break;
        case 'A': Count = AmPm(Out, Fmt, I); break;
        case '/': Out += FSettings.DateSeparator; break;
        case ':': Out += FSettings.TimeSeparator; break;
        case '\'':
        case '"': {
          // Quoted text is copied as it stands. Without a closing quote it runs to the end of the
          // picture, and Count then steps one past the end, which ends the loop.
          std::size_t Close = Fmt.find(C, I + 1);
          if (Close == std::string_view::npos) Close = Fmt.size();
          Out.append(Fmt.substr(I + 1, Close - I - 1));
          Count = Close - I + 1;
          break;
        }
        default: Out += C; break;
      }
      I += Count;
    }
  }

private:
  static void Number(AnsiString& Out, int Value, int MinDigits) {
    AnsiString Text = std::to_string(Value);
    // Pads on the left only; a number longer than MinDigits is written in full.
    if (int(Text.size()) < MinDigits) Out.append(std::size_t(MinDigits) - Text.size(), '0');
    Out += Text;
  }

  // Where the last am/pm, a/p or ampm picture outside quotes starts (npos: none). An hour
  // before it counts 1..12. Found once per picture, so that long pictures take linear time.
  static std::size_t FindLastAmPm(std::string_view Fmt) {
    std::size_t Last = std::string_view::npos;
    for (std::size_t I = 0; I < Fmt.size(); ++I) {
      char C = Fmt[I];
      if (C == '\'' || C == '"') {
        std::size_t Close = Fmt.find(C, I + 1);
        // An unclosed quote makes the rest literal text, as in Append, so no later picture can
        // count.
        if (Close == std::string_view::npos) break;
        I = Close;
      } else if (StartsWithText(Fmt, I, "am/pm") || StartsWithText(Fmt, I, "a/p") || StartsWithText(Fmt, I, "ampm")) {
        Last = I;
      }
    }
    return Last;
  }

  // Writes an am/pm picture at Fmt[I] and answers its length; a lone 'a' is literal text.
  std::size_t AmPm(AnsiString& Out, std::string_view Fmt, std::size_t I) const {
    // Noon counts as PM and midnight as AM.
    bool PM = FHour >= 12;
    if (StartsWithText(Fmt, I, "am/pm")) {
      Out.append(Fmt.substr(I + (PM ? 3 : 0), 2));  // in the picture's own letter case
      return 5;
    }
    if (StartsWithText(Fmt, I, "a/p")) {
      Out += Fmt[I + (PM ? 2 : 0)];
      return 3;
    }
    if (StartsWithText(Fmt, I, "ampm")) {
      // This picture takes its texts from the settings, unlike the two above, which copy letters
      // out of the picture.
      Out += PM ? FSettings.TimePMString : FSettings.TimeAMString;
      return 4;
    }
    Out += Fmt[I];
    return 1;
  }

  const TFormatSettings& FSettings;
  Word FYear, FMonth, FDay, FDOW, FHour, FMin, FSec, FMSec;
  bool FHasTime;
};

}  // namespace

AnsiString FormatDateTime(std::string_view Fmt, TDateTime DateTime) {
  return FormatDateTime(Fmt, DateTime, DefaultFormatSettings());
}

AnsiString FormatDateTime(std::string_view Fmt, TDateTime DateTime, const TFormatSettings& Settings) {
  AnsiString Out;
  // Depth starts at 0, so pictures from the settings may nest two levels before Append writes
  // nothing more.
  TDateFormatter(DateTime, Settings).Append(Out, Fmt.empty() ? std::string_view("c") : Fmt, 0);
  return Out;
}

AnsiString DateTimeToStr(TDateTime DateTime) { return FormatDateTime("c", DateTime); }
AnsiString DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings) {
  return FormatDateTime("c", DateTime, Settings);
}
// Five d's are the short date picture of the settings, so the output follows their order and
// separators.
AnsiString DateToStr(TDateTime DateTime) { return FormatDateTime("ddddd", DateTime); }
AnsiString DateToStr(TDateTime DateTime, const TFormatSettings& Settings) {
  return FormatDateTime("ddddd", DateTime, Settings);
}
// Two t's select the long time picture of the settings.
AnsiString TimeToStr(TDateTime DateTime) { return FormatDateTime("tt", DateTime); }
AnsiString TimeToStr(TDateTime DateTime, const TFormatSettings& Settings) {
  return FormatDateTime("tt", DateTime, Settings);
}

// ---- Reading ----------------------------------------------------------------------------------

namespace {

// Reads parts from left to right with one position, FPos. A failed read does not move back, so
// another attempt needs a new scanner. The text and the settings are only referred to and must
// outlive it.
class TDateScanner {
public:
  TDateScanner(std::string_view S, const TFormatSettings& FS) : FText(S), FSettings(FS) {}

  bool AtEnd() {
    SkipBlanks();
    return FPos == FText.size();
  }

  bool Date(TDateTime& Value) {
    // The first d, m or y in the short date picture decides the order of the numbers; month first
    // is the fallback.
    enum { MDY, DMY, YMD } Order = MDY;
    for (char C : FSettings.ShortDateFormat) {
      char U = Upper(C);
      if (U == 'D' || U == 'M' || U == 'Y') {
        Order = U == 'D' ? DMY : U == 'Y' ? YMD : MDY;
        break;
      }
    }
    int N1, N2, N3 = 0, L1, L2, L3 = 0;
    if (!Number(N1, L1) || !Char(FSettings.DateSeparator) || !Number(N2, L2)) return false;
    bool Three = Char(FSettings.DateSeparator);
    // A second separator promises a third number, so "5/6/" is refused while "5/6" is accepted.
    if (Three && !Number(N3, L3)) return false;
    int Y, M, D, YearDigits;
    if (!Three) {
      Word CY, CM, CD;
      DecodeDate(ClockNow(), CY, CM, CD);
      Y = CY;
      // The year comes from the clock in full, so 4 keeps it out of the two-digit window below.
      YearDigits = 4;
      if (Order == DMY) D = N1, M = N2;
      else M = N1, D = N2;
    } else if (Order == YMD) {
      Y = N1, YearDigits = L1, M = N2, D = N3;
    } else {
      Y = N3, YearDigits = L3;
      if (Order == DMY) D = N1, M = N2;
      else M = N1, D = N2;
    }
    // The digits typed decide, not the value: "24" goes through the window, while "0024" stays the
    // year 24.
    if (YearDigits <= 2) Y = WindowYear(Y);
    // The year is tested before the cast to the narrower Word, which could fold a five-digit year
    // back into range.
    return Y <= 9999 && TryEncodeDate(Word(Y), Word(M), Word(D), Value);
  }

  bool Time(TDateTime& Value) {
    int BaseHour = AmPm();
    int Hour, Min = 0, Sec = 0, MSec = 0, Len;
    if (!Number(Hour, Len)) return false;
    if (Char(FSettings.TimeSeparator)) {
      if (!Number(Min, Len)) return false;
      if (Char(FSettings.TimeSeparator)) {
        if (!Number(Sec, Len)) return false;
        // Char has used up the separator, so digits must follow it at once; "1:02:03." is refused.
        if (Char(FSettings.DecimalSeparator) && !Fraction(MSec)) return false;
      }
    }
    // Looks behind the time only if nothing stood in front. A second marker is left unread, and
    // the caller's AtEnd then rejects the text.
    if (BaseHour < 0) BaseHour = AmPm();
    if (BaseHour >= 0) {
      // With a marker the hour must be 1..12. 12 AM becomes 12 % 12 + 0 = 0, 12 PM becomes 12 and
      // 1 PM becomes 13.
      if (Hour == 0 || Hour > 12) return false;
      Hour = Hour % 12 + BaseHour;
    }
    return Hour < 24 && TryEncodeTime(Word(Hour), Word(Min), Word(Sec), Word(MSec), Value);
  }

private:
  void SkipBlanks() {
    while (FPos < FText.size() && FText[FPos] == ' ') ++FPos;
  }

  bool Char(char C) {
    SkipBlanks();
    if (FPos < FText.size() && FText[FPos] == C) {
      ++FPos;
      return true;
    }
    return false;
  }

  // Up to five digits; Len answers how many were read.
  bool Number(int& Value, int& Len) {
    SkipBlanks();
    Value = Len = 0;
    while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') {
      // The limit keeps Value at 99999 or less, so it cannot overflow; a sixth digit fails the
      // whole read.
      if (++Len > 5) return false;
      Value = Value * 10 + (FText[FPos++] - '0');
    }
    return Len > 0;
  }

  // Fractional seconds as milliseconds: ".5" is 500 ms; digits past the third are dropped.
  bool Fraction(int& MSec) {
    int Len = 0, Scale = 100;
    MSec = 0;
    for (; FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9'; ++FPos, ++Len) {
      MSec += (FText[FPos] - '0') * Scale;
      // Scale runs 100, 10, 1 and then stays 0, so later digits are read but add nothing: ".1239"
      // gives 123.
      Scale /= 10;
    }
    return Len > 0;
  }

  // 0 after an AM text, 12 after a PM text, -1 when there is none.
  int AmPm() {
    SkipBlanks();
    for (auto [Text, Base] : {std::pair<std::string_view, int>(FSettings.TimeAMString, 0),
                              {FSettings.TimePMString, 12},
                              {"AM", 0},
                              {"PM", 12}}) {
      // An empty settings text is skipped because it would match at any position and answer AM or
      // PM for every time.
      if (!Text.empty() && StartsWithText(FText, FPos, Text)) {
        FPos += Text.size();
        return Base;
      }
    }
    return -1;
  }

  // A two-digit year falls within the century window that ends at the current year.
  int WindowYear(int Y) const {
    Word CY, CM, CD;
    DecodeDate(ClockNow(), CY, CM, CD);
    int Century = CY - FSettings.TwoDigitYearCenturyWindow;
    // With the current year 2024 and a window of 50, Century is 1974. 74 becomes 1974, while 73
    // gives 1973, which lies before it and moves on to 2073. A window of 0 just uses the current
    // century.
    Y += Century / 100 * 100;
    if (FSettings.TwoDigitYearCenturyWindow > 0 && Y < Century) Y += 100;
    return Y;
  }

  std::string_view FText;
  const TFormatSettings& FSettings;
  std::size_t FPos = 0;
};

// The order matters: ReadDateTextOrRaise uses the value as an index into its messages.
enum class TDateText { Date, Time, DateTime };

// Reads the whole of S as a date, a time, or a date with an optional time (or a time alone).
bool ReadDateText(TDateText Kind, std::string_view S, TDateTime& Value, const TFormatSettings& FS) {
  TDateScanner Scan(S, FS);
  TDateTime D = 0, T = 0;
  bool Ok;
  switch (Kind) {
    case TDateText::Date: Ok = Scan.Date(D) && Scan.AtEnd(); break;
    case TDateText::Time: Ok = Scan.Time(T) && Scan.AtEnd(); break;
    default:
      Ok = Scan.Date(D) && (Scan.AtEnd() || (Scan.Time(T) && Scan.AtEnd()));
      // The time alone is tried from the start of the text with a new scanner and a date of 0, so
      // nothing from the failed attempt is carried over.
      if (!Ok) return ReadDateText(TDateText::Time, S, Value, FS);
      break;
  }
  // A part that was not read is 0 and adds nothing. Value is written only here, so it keeps its
  // content when the text is refused.
  if (Ok) Value = ComposeDateTime(D, T);
  return Ok;
}

TDateTime ReadDateTextOrRaise(TDateText Kind, std::string_view S, const TFormatSettings& FS) {
  static constexpr const char* Messages[] = {"'%s' is not a valid date", "'%s' is not a valid time",
                                             "'%s' is not a valid date and time"};
  TDateTime V;
  // V has no value after a failed read, so this relies on RaiseConvertError not returning.
  if (!ReadDateText(Kind, S, V, FS)) RaiseConvertError(Messages[int(Kind)], S);
  return V;
}

TDateTime ReadDateTextOrDefault(TDateText Kind, std::string_view S, TDateTime Default) {
  TDateTime V;
  return ReadDateText(Kind, S, V, DefaultFormatSettings()) ? V : Default;
}

}  // namespace

// The public readers differ only in the kind they pass, the settings they use and what they do on
// failure. The Try forms leave Value as it was.
bool TryStrToDate(std::string_view S, TDateTime& Value) {
  return ReadDateText(TDateText::Date, S, Value, DefaultFormatSettings());
}
bool TryStrToDate(std::string_view S, TDateTime& Value, const TFormatSettings& Settings) {
  return ReadDateText(TDateText::Date, S, Value, Settings);
}
TDateTime StrToDate(std::string_view S) { return ReadDateTextOrRaise(TDateText::Date, S, DefaultFormatSettings()); }
TDateTime StrToDate(std::string_view S, const TFormatSettings& Settings) {
  return ReadDateTextOrRaise(TDateText::Date, S, Settings);
}
// Default is answered as it stands, without a range check, so callers can pass a marker value of
// their own.
TDateTime StrToDateDef(std::string_view S, TDateTime Default) {
  return ReadDateTextOrDefault(TDateText::Date, S, Default);
}

bool TryStrToTime(std::string_view S, TDateTime& Value) {
  return ReadDateText(TDateText::Time, S, Value, DefaultFormatSettings());
}
bool TryStrToTime(std::string_view S, TDateTime& Value, const TFormatSettings& Settings) {
  return ReadDateText(TDateText::Time, S, Value, Settings);
}
TDateTime StrToTime(std::string_view S) { return ReadDateTextOrRaise(TDateText::Time, S, DefaultFormatSettings()); }
TDateTime StrToTime(std::string_view S, const TFormatSettings& Settings) {
  return ReadDateTextOrRaise(TDateText::Time, S, Settings);
}
TDateTime StrToTimeDef(std::string_view S, TDateTime Default) {
  return ReadDateTextOrDefault(TDateText::Time, S, Default);
}

bool TryStrToDateTime(std::string_view S, TDateTime& Value) {
  return ReadDateText(TDateText::DateTime, S, Value, DefaultFormatSettings());
}
bool TryStrToDateTime(std::string_view S, TDateTime& Value, const TFormatSettings& Settings) {
  return ReadDateText(TDateText::DateTime, S, Value, Settings);
}
TDateTime StrToDateTime(std::string_view S) {
  return ReadDateTextOrRaise(TDateText::DateTime, S, DefaultFormatSettings());
}
TDateTime StrToDateTime(std::string_view S, const TFormatSettings& Settings) {
  return ReadDateTextOrRaise(TDateText::DateTime, S, Settings);
}
TDateTime StrToDateTimeDef(std::string_view S, TDateTime Default) {
  return ReadDateTextOrDefault(TDateText::DateTime, S, Default);
}

}  // namespace qw
