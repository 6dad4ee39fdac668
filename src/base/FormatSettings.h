// TFormatSettings: the separators, formats and names that number and date text uses.
#pragma once

#include <array>

#include "base/Types.h"

namespace qw {

/// Settings for number, currency, date and time text. A default-constructed value holds the
/// fixed English defaults; routines without a settings argument always use those, and nothing
/// changes them process-wide. Callers that need other settings pass their own copy.
struct TFormatSettings {
  Byte CurrencyFormat = 0;  ///< 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  Byte NegCurrFormat = 0;   ///< 0 "($1)" ... 15 "(1 $)"
  AnsiChar ThousandSeparator = ',';
  AnsiChar DecimalSeparator = '.';
  Byte CurrencyDecimals = 2;
  AnsiChar DateSeparator = '/';
  AnsiChar TimeSeparator = ':';
  AnsiChar ListSeparator = ',';
  AnsiString CurrencyString = "$";
  AnsiString ShortDateFormat = "M/d/yyyy";
  AnsiString LongDateFormat = "dddd, MMMM d, yyyy";
  AnsiString TimeAMString = "AM";
  AnsiString TimePMString = "PM";
  AnsiString ShortTimeFormat = "h:mm AMPM";
  AnsiString LongTimeFormat = "h:mm:ss AMPM";
  std::array<AnsiString, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<AnsiString, 12> LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
  std::array<AnsiString, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<AnsiString, 7> LongDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  /// Two-digit years read as lying within this many years before the current year.
  Word TwoDigitYearCenturyWindow = 50;
};

/// The fixed default settings.
const TFormatSettings& DefaultFormatSettings();

}  // namespace qw
