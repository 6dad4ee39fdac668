// UTF-8 <-> UTF-16 for the COM and Variant code: the string library's converters under the
// names that code already uses. New code includes base/Strings.h instead.
#pragma once

#include "base/Strings.h"

namespace qw::detail {

using qw::Utf8ToWide;
using qw::WideToUtf8;

}  // namespace qw::detail
