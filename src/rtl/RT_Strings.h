// The string routines of the runtime library that the PCB runtime uses: StringsEqual (Rt_Util) and
// TryGetIntAfterPrefix (rt_StrUtils), with the base string routines.
#pragma once

#include "base/Strings.h"
#include "rtl/Rt_Util_Text.h"
#include "rtl/rt_StrUtils.h"
