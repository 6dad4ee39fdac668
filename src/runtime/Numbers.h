// Numbers as fixed-format texts (hexadecimal, binary and octal digit strings, sizes, counts,
// engineering notation) and texts as numbers, always with "." as the decimal point.
#pragma once

#include "base/Types.h"

namespace qw {

// ---- The runtime's conversions ------------------------------------------------------------------
// Each answers 0 when the whole text converts, else the 1-based position of the character that
// stopped it (the length + 1 when the text ends too early, 1 for an empty text).

/// Leading blanks, an optional sign, then decimal digits, or hexadecimal digits after "$", "x" or
/// "0x" (x in either case). Hexadecimal digits fill the 32 bits ("$FFFFFFFF" is -1); a decimal
/// value must lie in the signed 32-bit range.
Integer ValLongInt(std::string_view S, Integer& Value);
/// The same with 64 bits.
Integer ValInt64(std::string_view S, Int64& Value);
/// Leading blanks, an optional sign, digits with an optional "." fraction and an optional
/// exponent. Value is 0 unless the whole text converts.
Integer ValDouble(std::string_view S, Double& Value);

// ---- Fixed-width digit strings (most significant digit first, no sign) --------------------------

AnsiString HexB(Byte Value);
AnsiString HexW(Word Value);
/// `HexW` of the high word, then of the low word.
AnsiString HexL(Cardinal Value);
/// `HexW` of the low word, ":", `HexW` of the high word.
AnsiString HexPtr(Cardinal Value);
AnsiString IntegerToHex(Cardinal Value);
/// Bits 3 to 0.
AnsiString BinaryNibble(Byte Value);
AnsiString BinaryB(Byte Value);
AnsiString BinaryW(Word Value);
AnsiString BinaryL(Cardinal Value);
AnsiString IntToBin(Cardinal Value);
AnsiString OctalB(Byte Value);
AnsiString OctalW(Word Value);
/// 12 octal digits, the first always 0.
AnsiString OctalL(Cardinal Value);
AnsiString GetHexStringFromByte(Byte Value);
AnsiString GetHexStringFromWord(Word Value);
AnsiString GetHexStringFromInteger(Integer Value);
AnsiString GetHexStringFromCardinal(Cardinal Value);
AnsiString GetBinaryStringFromByte(Byte Value);
AnsiString GetBinaryStringFromWord(Word Value);
AnsiString GetBinaryStringFromInteger(Integer Value);
AnsiString GetOctalStringFromByte(Byte Value);
AnsiString GetOctalStringFromWord(Word Value);
AnsiString GetOctalStringFromInteger(Integer Value);

// ---- Digit strings of a chosen width ------------------------------------------------------------

/// Eight hexadecimal digits, leading zeros removed down to (BitWidth + 3) / 4 digits.
AnsiString GetHexStringForBitWidth(Cardinal Value, Integer BitWidth);
/// The low Width bits (all 32 when Width is 0 or less).
AnsiString IntToBinaryStr(Cardinal Value, Integer Width);
/// The low Width bits (1 to 32) in groups of four from the right, joined by "-" ("00-0101").
AnsiString IntToBinaryDisplayStr(Cardinal Value, Integer Width);
/// Four binary digits per hexadecimal character (an optional "0X" prefix is dropped; a character
/// that is no hexadecimal digit counts as 0), then padded or stripped to Width when it is positive.
AnsiString HexStringToBinaryString(std::string_view Hex, Integer Width);
/// One hexadecimal digit per group of four characters from the right; anything but "1" is 0.
AnsiString BinaryStringToHexString(std::string_view Binary);

// ---- Texts to numbers -------------------------------------------------------------------------

/// An empty text is 0; otherwise the whole text must convert (ValLongInt). Value is left alone
/// on failure.
bool Str2Int(std::string_view S, Integer& Value);
bool Str2Long(std::string_view S, Integer& Value);
/// ValLongInt without the empty-text rule; on failure Value is the stopping position.
bool Str2Word(std::string_view S, Integer& Value);
/// `Str2Int`, keeping the low 8 bits.
bool Str2Byte(std::string_view S, Byte& Value);
/// An empty text is 0; otherwise the 64-bit conversion, keeping the low 32 bits.
bool Str2Cardinal(std::string_view S, Cardinal& Value);
/// An empty text is 0; otherwise the whole text must convert (ValDouble).
bool Str2Double(std::string_view S, Double& Value);
bool Str2Single(std::string_view S, Single& Value);
/// `Str2Double`: the six-byte real type has no counterpart here.
bool Str2Real(std::string_view S, Double& Value);
/// An empty text is 0; otherwise the float conversion rounded to the nearest integer (halves to
/// even); false for a value beyond the 64-bit range.
bool Str2Huge(std::string_view S, Int64& Value);
/// "TRUE" or "FALSE" in any case.
bool Str2Bool(std::string_view S, bool& Value);
/// The float conversion of the whole text; Value is 0 when it fails.
bool TryStrToFloatDot(std::string_view S, Double& Value);
/// Converts the text before the first blank and stores it only when it converts.
void String2Unit(std::string_view S, Integer& Value);
/// The leading hexadecimal digits (no prefix), up to the first other character.
Integer HexToInteger(std::string_view S);
/// Drops a leading "0x" (small x only), a "$" and surrounding blanks; every other character
/// must be a hexadecimal digit. False and 0 when one is not.
bool HexToInt(std::string_view S, Integer& Value);
/// Drops a leading "0X" (any case); Default when a character is no hexadecimal digit.
Integer HexToIntDef(std::string_view S, Integer Default);
Int64 HexToInt64Def(std::string_view S, Int64 Default);
/// Drops a leading "B" (any case); "0" and "1" accumulate, blanks and "-" are skipped, any other
/// character gives Default.
Integer BinToIntDef(std::string_view S, Integer Default);
bool BinToInt(std::string_view S, Integer& Value);

// ---- Numbers to texts -------------------------------------------------------------------------

AnsiString GetStringFromBoolean(bool Value);
AnsiString GetStringFromInteger(Integer Value);
AnsiString GetStringFromHugeInt(Int64 Value);
/// Fixed notation with two decimals: "3.14", "-1.00".
AnsiString GetStringFromDouble(Double Value);
AnsiString GetStringFromReal(Single Value);
/// The value times 100, rounded, followed by "%".
AnsiString GetStringFromPercent(Single Value);
/// "999 Bytes", "2.00 KB", "1.50 MB", ...: the unit changes at 1000 while the divisor is 1024.
AnsiString ConvertDiskSizeToString(Int64 Size);
/// "12M", "47K" or the count.
AnsiString ConvertGateCountToString(Integer Count);
/// Bijective base 26: 1 is "A", 26 "Z", 27 "AA"; empty for 0 or less.
AnsiString ConvertPartIDToAlphaString(Integer PartID);
/// " 1.500k", "-2.200m", " 47.00k": four significant digits and a scale suffix.
AnsiString ExtendedToEng(Extended Value);
/// The value of a number with an optional scale suffix ("4.7k", "2.2meg", "10m").
Extended EngToExtended(std::string_view S);
/// The sum of (1-based position times character code).
Integer GetHashID_ForString(std::string_view S);

// ---- Integers ---------------------------------------------------------------------------------

Integer LimitInt(Integer Value, Integer Min, Integer Max);
Integer IntMax(Integer A, Integer B);
Integer IntMin(Integer A, Integer B);
void IntSwap(Integer& A, Integer& B);

}  // namespace qw
