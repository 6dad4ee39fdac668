// Delimited text as string lists read and write it: quoted items, doubled inner quotes, and
// name-value items.
#pragma once

#include <vector>

#include "base/Types.h"

namespace qw {

/// Splits Text at Delimiter and at unquoted blanks and control characters; a quoted item is kept
/// whole with its doubled quotes undone. A delimiter at the very end adds an empty item.
std::vector<AnsiString> SplitDelimitedText(std::string_view Text, char Delimiter, char Quote = '"');

/// Joins items with Delimiter, quoting an item that holds a blank, a control character, the quote
/// or the delimiter.
AnsiString JoinDelimitedText(const std::vector<AnsiString>& Items, char Delimiter, char Quote = '"');

/// The part of Item before the first Separator (empty when there is none).
std::string_view NameOfItem(std::string_view Item, char Separator);
/// The part of Item after the first Separator (empty when there is none).
std::string_view ValueOfItem(std::string_view Item, char Separator);

}  // namespace qw
