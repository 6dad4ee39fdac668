// Small text routines that the PCB runtime needs of the runtime library.
#pragma once

#include "base/Types.h"

namespace qw {

/// ASCII upper case.
AnsiString UpperCase(std::string_view S);
/// ASCII case-insensitive comparison: negative, zero or positive.
int CompareText(std::string_view A, std::string_view B);
/// Equality that folds the ASCII letters only.
bool StringsEqual(std::string_view A, std::string_view B);
/// Decimal (optionally signed) or "$"-hexadecimal integer, with leading blanks allowed.
bool TryStrToInt(std::string_view S, Integer& Value);
bool TryStrToInt64(std::string_view S, Int64& Value);
/// True when Text starts with the upper-cased Prefix, is longer than it, and the rest is an integer.
bool TryGetIntAfterPrefix(std::string_view Text, std::string_view Prefix, Integer& N);

/// UTF-8 to UTF-16 and back; malformed bytes become U+FFFD.
WideString Utf8ToWide(std::string_view S);
AnsiString WideToUtf8(std::u16string_view S);

}  // namespace qw
