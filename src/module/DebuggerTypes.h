// What the debugger object model's declarations take from elsewhere: the symbol information of a
// source module, which an embedded parser hands out.
#pragma once

#include "editor/CrossInfoInterfaces.h"

namespace qw {
using crossinfo::IModuleInfo;
}  // namespace qw
