// What a person reads when a form file does not read: the file, and the line of its text.
#pragma once

#include "base/Types.h"

namespace qw {

class TStream;

/// A read error of a form file: "File(Line): message" with the line of the text where the object
/// or property that failed begins (the binary offset the reader named is dropped), or
/// "File: message" when there is no line to name (a binary form file; a parser error, which
/// names its line itself). The stream's position stays.
AnsiString FormReadErrorText(const AnsiString& FormFile, TStream& Form, const AnsiString& Message);

}  // namespace qw
