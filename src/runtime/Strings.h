// The string routines of the runtime library that the PCB runtime uses: StringsEqual (Rt_Util) and
// TryGetIntAfterPrefix (rt_StrUtils), with the base string routines.
#pragma once

#include "base/Strings.h"
#include "runtime/Text.h"
#include "runtime/StrUtils.h"
