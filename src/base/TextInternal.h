// Internal to the base library's text routines: pieces that several of their files share.
#pragma once

#include "base/Format.h"

namespace qw {

/// A vtExtended or vtCurrency argument laid out as FloatToStrF does (for Format).
AnsiString FloatArgToText(const TVarRec& Arg, TFloatFormat Format, Integer Precision, Integer Digits,
                          const TFormatSettings& Settings);

/// Raises EConvertError with the text S in Fmt's one "%s".
[[noreturn]] void RaiseConvertError(const char* Fmt, std::string_view S);

}  // namespace qw
