// Case-insensitive comparison of UTF-8 names (file names, masks, settings keys and sections):
// letters of the Latin, Greek and Cyrillic alphabets fold to lower case; other characters
// compare as they are. Invalid UTF-8 bytes compare as themselves.
#pragma once

#include "base/Types.h"

namespace qw {

/// The lower-case form of a code point where the folding covers it.
char32_t FoldCase(char32_t C);
/// Reads one code point from Text at Pos and moves Pos past it; an invalid byte is read as
/// itself (0x80..0xFF).
char32_t NextCodePoint(std::string_view Text, size_t& Pos);
/// The name with every letter folded: a key for maps that ignore case.
AnsiString FoldedName(std::string_view Name);
/// Compares two names ignoring case: <0, 0 or >0.
int CompareNames(std::string_view A, std::string_view B);
inline bool SameName(std::string_view A, std::string_view B) { return CompareNames(A, B) == 0; }

}  // namespace qw
