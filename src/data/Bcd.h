// The decimal and time-stamp records of the data-access core: TBcd (a packed decimal of up to 64
// digits), TSQLTimeStamp and TDateTimeRec, with their conversions.
#pragma once

#include "base/Currency.h"
#include "base/Types.h"

namespace qw {

/// A packed decimal: Precision digits, two to a byte in Fraction (the high nibble first); the
/// low six bits of SignSpecialPlaces count the digits after the point, bit 7 is the sign.
struct TBcd {
  Byte Precision = 0;
  Byte SignSpecialPlaces = 0;
  Byte Fraction[32] = {};

  bool IsNegative() const { return (SignSpecialPlaces & 0x80) != 0; }
  Byte Places() const { return SignSpecialPlaces & 0x3F; }
  Byte Digit(int I) const { return I % 2 == 0 ? Fraction[I / 2] >> 4 : Fraction[I / 2] & 0x0F; }
};

/// A date and time of a database server: the fields as they stand, fractions in milliseconds.
struct TSQLTimeStamp {
  SmallInt Year = 0;
  Word Month = 0;
  Word Day = 0;
  Word Hour = 0;
  Word Minute = 0;
  Word Second = 0;
  Cardinal Fractions = 0;
};

/// A date and time as the native record buffers keep them: days (or milliseconds of the day)
/// share the first four bytes, the whole a double of milliseconds since the year 1.
union TDateTimeRec {
  Integer Date;
  Integer Time;
  double DateTime;
};

/// Raises EBcdException "'<text>' is not a valid BCD value" for anything but [-]digits[.digits].
TBcd StrToBcd(std::string_view Text);
bool TryStrToBcd(std::string_view Text, TBcd& Value);
/// The decimal text of Value, without trailing zeros after the point ("-12.5", "0").
AnsiString BcdToStr(const TBcd& Value);
TBcd DoubleToBcd(double Value);
double BcdToDouble(const TBcd& Value);
TBcd CurrToBcd(Currency Value);
Currency BcdToCurr(const TBcd& Value);
TBcd IntegerToBcd(Integer Value);
/// -1, 0 or 1.
int BcdCompare(const TBcd& A, const TBcd& B);

/// Raises EConvertError for a stamp that is no valid date and time.
TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& Value);
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime Value);
AnsiString SQLTimeStampToStr(std::string_view Format, const TSQLTimeStamp& Value);
/// Whether the stamp names a valid date and time.
bool IsSQLTimeStampValid(const TSQLTimeStamp& Value);

}  // namespace qw
