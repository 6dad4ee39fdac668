// Internal to the base library: the float layout that Format shares with FloatToStrF.
#pragma once

#include "base/Format.h"

namespace qw {

/// A vtExtended or vtCurrency argument laid out as FloatToStrF does.
AnsiString FloatArgToText(const TVarRec& Arg, TFloatFormat Format, Integer Precision,
                          Integer Digits, const TFormatSettings& Settings);

}  // namespace qw
