// Text conversions between UTF-8 and UTF-16 and the class library's string routines.
//
// Positions and lengths are 1-based and count bytes (AnsiString) or UTF-16 units (WideString),
// as in the class library. Routines that only read text take views; results are owned strings.
#pragma once

#include "base/Set.h"
#include "base/Types.h"

namespace qw {

// ---- UTF-8 <-> UTF-16 -------------------------------------------------------------------------

/// UTF-8 to UTF-16. Each byte of a malformed, overlong or surrogate-encoding sequence becomes
/// U+FFFD; nothing is dropped silently and nothing reads past the input.
WideString Utf8ToWide(std::string_view S);
/// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD.
AnsiString WideToUtf8(std::u16string_view S);

/// Line break of text this system writes.
inline constexpr std::string_view sLineBreak = "\n";

// ---- Pascal-style editing (1-based) -----------------------------------------------------------

/// Up to Count characters from position Index; positions out of range give less or nothing.
AnsiString Copy(std::string_view S, Integer Index, Integer Count = MaxInt);
WideString Copy(std::u16string_view S, Integer Index, Integer Count = MaxInt);
/// Position of the first SubStr in S, 0 when absent or SubStr is empty.
Integer Pos(std::string_view SubStr, std::string_view S);
Integer Pos(std::u16string_view SubStr, std::u16string_view S);
/// Pos from position Offset on; 0 when Offset is out of range.
Integer PosEx(std::string_view SubStr, std::string_view S, Integer Offset = 1);
Integer PosEx(std::u16string_view SubStr, std::u16string_view S, Integer Offset = 1);
/// Removes up to Count characters from position Index; out-of-range positions do nothing.
void Delete(AnsiString& S, Integer Index, Integer Count);
void Delete(WideString& S, Integer Index, Integer Count);
/// Inserts Source before position Index (clamped to 1..Length + 1).
void Insert(std::string_view Source, AnsiString& S, Integer Index);
void Insert(std::u16string_view Source, WideString& S, Integer Index);
AnsiString StringOfChar(AnsiChar Ch, Integer Count);

/// Trimming removes blanks and control characters (code <= ' ').
AnsiString Trim(std::string_view S);
AnsiString TrimLeft(std::string_view S);
AnsiString TrimRight(std::string_view S);
WideString Trim(std::u16string_view S);
WideString TrimLeft(std::u16string_view S);
WideString TrimRight(std::u16string_view S);

// ---- Case and comparison ----------------------------------------------------------------------

/// ASCII letters only; every other byte is kept.
AnsiString UpperCase(std::string_view S);
AnsiString LowerCase(std::string_view S);
/// Letter case of UTF-8 text: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic capitals and
/// small letters that map one to one. Other code points and malformed bytes are kept, so the
/// byte length never changes.
AnsiString AnsiUpperCase(std::string_view S);
AnsiString AnsiLowerCase(std::string_view S);
WideString WideUpperCase(std::u16string_view S);
WideString WideLowerCase(std::u16string_view S);

/// Byte-wise comparison: < 0, 0 or > 0 (the difference of the first differing bytes, or of the
/// lengths).
Integer CompareStr(std::string_view S1, std::string_view S2);
/// As CompareStr, ASCII letters compared without case.
Integer CompareText(std::string_view S1, std::string_view S2);
bool SameStr(std::string_view S1, std::string_view S2);
bool SameText(std::string_view S1, std::string_view S2);
/// Ordering for people: code points compared without case (the letters AnsiUpperCase knows,
/// folded to small letters), ties broken so that the small letter sorts before the capital
/// ("_" < "a" < "A" < "b").
Integer AnsiCompareStr(std::string_view S1, std::string_view S2);
/// Code points compared without case, as AnsiCompareStr does before its tie-break.
Integer AnsiCompareText(std::string_view S1, std::string_view S2);
bool AnsiSameStr(std::string_view S1, std::string_view S2);
bool AnsiSameText(std::string_view S1, std::string_view S2);
Integer WideCompareStr(std::u16string_view S1, std::u16string_view S2);
Integer WideCompareText(std::u16string_view S1, std::u16string_view S2);
bool WideSameText(std::u16string_view S1, std::u16string_view S2);

// ---- Quoting, replacing, delimiters, line breaks ----------------------------------------------

/// S in single quotes, inner quotes doubled.
AnsiString QuotedStr(std::string_view S);
AnsiString AnsiQuotedStr(std::string_view S, AnsiChar Quote);
/// Reads a quoted string at the start of Src (doubled quotes stand for one) and advances Src past
/// it; empty (and Src unchanged) when Src does not start with Quote.
AnsiString AnsiExtractQuotedStr(std::string_view& Src, AnsiChar Quote);
/// The text inside the quotes of S, or S itself when it is not a quoted string.
AnsiString AnsiDequotedStr(std::string_view S, AnsiChar Quote);

enum TReplaceFlag : Byte { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = Set<TReplaceFlag, 2>;
/// Replaces the first (or every) OldPattern; rfIgnoreCase compares as AnsiSameText.
AnsiString StringReplace(std::string_view S, std::string_view OldPattern, std::string_view NewPattern,
                         TReplaceFlags Flags);

enum TTextLineBreakStyle : Byte { tlbsLF, tlbsCRLF };
/// Makes every line break (CR LF, CR or LF) the one of Style.
AnsiString AdjustLineBreaks(std::string_view S, TTextLineBreakStyle Style = tlbsLF);
/// Breaks Line with BreakStr after the last break character before column MaxCol; quoted
/// text is never broken, existing line breaks are kept. Columns count characters.
AnsiString WrapText(std::string_view Line, std::string_view BreakStr, const TSysCharSet& BreakChars, Integer MaxCol);
AnsiString WrapText(std::string_view Line, Integer MaxCol = 45);

/// Position of the last character of S that is in Delimiters, 0 when none is.
Integer LastDelimiter(std::string_view Delimiters, std::string_view S);
/// Whether the character at position Index of S is one of Delimiters.
bool IsDelimiter(std::string_view Delimiters, std::string_view S, Integer Index);

// ---- Integers and Booleans as text ------------------------------------------------------------

AnsiString IntToStr(Integer Value);
AnsiString IntToStr(Int64 Value);
/// Upper-case hexadecimal, at least Digits digits; a negative Integer shows its 32 bits.
AnsiString IntToHex(Integer Value, Integer Digits);
AnsiString IntToHex(Int64 Value, Integer Digits);

/// The language's Val for integers of Bits bits (32 or 64), in the forms StrToInt reads: 0 when
/// the whole text converts, else the 1-based position of the character that stopped it (the
/// length + 1 when the text ends too early). Value is set only on success.
Integer ValInteger(std::string_view S, int Bits, Int64& Value);
/// Reads an integer the way the class library does: leading blanks, an optional sign, decimal
/// digits or hexadecimal after "$", "0x" or "x". Hexadecimal values take the full bit width
/// ("$FFFFFFFF" is -1); decimal values must be in range. Invalid text raises EConvertError.
Integer StrToInt(std::string_view S);
Integer StrToIntDef(std::string_view S, Integer Default);
bool TryStrToInt(std::string_view S, Integer& Value);
Int64 StrToInt64(std::string_view S);
Int64 StrToInt64Def(std::string_view S, Int64 Default);
bool TryStrToInt64(std::string_view S, Int64& Value);

/// "-1"/"0", or "True"/"False" when UseBoolStrs.
AnsiString BoolToStr(bool B, bool UseBoolStrs = false);
/// "True"/"False" in any case, or a number (non-zero is true). Invalid text raises EConvertError.
bool StrToBool(std::string_view S);
bool StrToBoolDef(std::string_view S, bool Default);
bool TryStrToBool(std::string_view S, bool& Value);

}  // namespace qw
