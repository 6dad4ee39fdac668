// UTF-8 <-> UTF-16 for the COM and Variant code (stand-in until the string library's converters).
#pragma once

#include "base/Types.h"

namespace qw::detail {

WideString Utf8ToWide(std::string_view S);
AnsiString WideToUtf8(std::u16string_view S);

}  // namespace qw::detail
