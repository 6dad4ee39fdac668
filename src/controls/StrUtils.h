// Small string routines of the control library: accelerator ampersands of captions, trailing
// path separators and the natural order of names.
#pragma once

#include "base/Types.h"

namespace qw {

/// S without its accelerator ampersands; "&&" becomes one "&".
AnsiString RemoveAccelChars(std::string_view S);
WideString RemoveAccelCharsW(std::u16string_view S);
/// Removes the ampersands in place; answers the 1-based position (in the result) of the
/// character that followed the last single "&", 0 when there is none.
Integer StripAccelChars(AnsiString& S);
Integer StripAccelCharsW(WideString& S);
/// S without one trailing "\" (or the path separator of this system).
AnsiString RemoveTrailingBackslash(std::string_view S);
/// -1, 0 or 1 in natural order: numbers inside the texts compare by value.
Integer NaturalCompareText(std::string_view S1, std::string_view S2);

}  // namespace qw
