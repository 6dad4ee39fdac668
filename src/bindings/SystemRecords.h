// Record wrappers several units share: a GUID, which interface routines take to name an interface.
#pragma once

#include "base/Guid.h"
#include "bindings/Binding.h"

namespace qw::bind {

inline constexpr char cGuidWrapper[] = "__TGUID__Wrapper";
using WGuid = TRecordWrapper<GUID, cGuidWrapper>;

}  // namespace qw::bind
