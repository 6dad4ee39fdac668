// Format and the number-to-text routines: floating-point and currency values as text and back.
//
// Digits of a floating-point value are its shortest round-trip decimal digits (at most 17), so
// the same value always gives the same text; rounding to fewer digits goes half away from zero.
#pragma once

#include "base/VarRec.h"

namespace qw {

struct TFormatSettings;

/// The class library's Format: "%" [index ":"] ["-"] [width] ["." prec] type, with the types
/// d u x (integers), e f g n m (floating point and currency), s (text), p (pointer), "*" for an
/// index, width or precision taken from the arguments, and "%%". A wrong or missing argument
/// raises EConvertError "Format '...' invalid or incompatible with argument".
AnsiString Format(std::string_view Fmt, TVarRecs Args);
AnsiString Format(std::string_view Fmt, TVarRecs Args, const TFormatSettings& Settings);
/// Format for scripts: the floating-point conversions take whole numbers too, since a script's
/// whole real constant (2.0) is an Integer by the time it is an argument.
AnsiString FormatForScripts(std::string_view Fmt, TVarRecs Args, const TFormatSettings& Settings);

enum TFloatFormat : Byte { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
enum TFloatValue : Byte { fvExtended, fvCurrency };

/// A value as decimal digits: Value = 0.Digits * 10^Exponent. Digits has no trailing zeros and
/// is empty for zero. Infinity has Exponent 0x7FFF, NaN -0x8000.
struct TFloatRec {
  SmallInt Exponent = 0;
  bool Negative = false;
  char Digits[21] = {};
};
inline constexpr SmallInt FloatRecInf = 0x7FFF;
inline constexpr SmallInt FloatRecNaN = -0x8000;

/// Decimal digits of Value, rounded to Precision significant digits (1..18) and to at most
/// Decimals digits after the decimal point.
void FloatToDecimal(TFloatRec& Result, Extended Value, Integer Precision, Integer Decimals);
void FloatToDecimal(TFloatRec& Result, Currency Value, Integer Decimals);

/// General format with 15 significant digits: "1.5", "1E20", "NAN", "INF", "-INF".
AnsiString FloatToStr(Extended Value);
AnsiString FloatToStr(Extended Value, const TFormatSettings& Settings);
/// Value in Format with Precision significant digits; Digits is the exponent's minimum digits
/// (ffGeneral, ffExponent) or the decimals (ffFixed, ffNumber, ffCurrency).
AnsiString FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits);
AnsiString FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                       const TFormatSettings& Settings);
/// Picture formatting: sections "positive;negative;zero" of 0 # . , E+ E- e+ e- and quoted or
/// literal text. An empty picture is FloatToStr.
AnsiString FormatFloat(std::string_view Fmt, Extended Value);
AnsiString FormatFloat(std::string_view Fmt, Extended Value, const TFormatSettings& Settings);

/// Reads a decimal number with optional sign, fraction and exponent, blanks around it allowed;
/// "INF", "-INF" and "NAN" read back what FloatToStr writes. Invalid text or a value beyond the
/// range of Double raises EConvertError "'...' is not a valid floating point value".
Extended StrToFloat(std::string_view S);
Extended StrToFloat(std::string_view S, const TFormatSettings& Settings);
Extended StrToFloatDef(std::string_view S, Extended Default);
Extended StrToFloatDef(std::string_view S, Extended Default, const TFormatSettings& Settings);
bool TryStrToFloat(std::string_view S, Extended& Value);
bool TryStrToFloat(std::string_view S, Extended& Value, const TFormatSettings& Settings);

/// Currency as text, with up to four decimals and no trailing zeros.
AnsiString CurrToStr(Currency Value);
AnsiString CurrToStr(Currency Value, const TFormatSettings& Settings);
AnsiString CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits);
AnsiString CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits, const TFormatSettings& Settings);
AnsiString FormatCurr(std::string_view Fmt, Currency Value);
AnsiString FormatCurr(std::string_view Fmt, Currency Value, const TFormatSettings& Settings);
/// Reads a currency value exactly from its decimal text (no floating-point step); more than four
/// decimals round half to even. Invalid text raises EConvertError.
Currency StrToCurr(std::string_view S);
Currency StrToCurr(std::string_view S, const TFormatSettings& Settings);
Currency StrToCurrDef(std::string_view S, Currency Default);
bool TryStrToCurr(std::string_view S, Currency& Value);
bool TryStrToCurr(std::string_view S, Currency& Value, const TFormatSettings& Settings);
/// Value rounded half to even to four decimals (from the exact product Value * 10000); out of
/// range or NaN raises EConvertError.
Currency FloatToCurr(Extended Value);
bool TryFloatToCurr(Extended Value, Currency& Result);

}  // namespace qw
