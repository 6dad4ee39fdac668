// UTF-8 ↔ UTF-16 conversion of the object layer (8-bit strings hold UTF-8 text).
#pragma once

#include "base/Types.h"

namespace qw {

/// UTF-16 of UTF-8 text; a byte that starts no valid sequence becomes U+FFFD.
WideString Utf8ToWide(std::string_view Text);
/// UTF-8 of UTF-16 text; an unpaired surrogate becomes U+FFFD.
AnsiString WideToUtf8(std::u16string_view Text);

}  // namespace qw
