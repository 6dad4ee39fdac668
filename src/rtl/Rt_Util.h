// The runtime library's free routines, one header per area: numbers, text, wildcards and paths,
// folder trees, special folders, bus names and units, streams and lists.
#pragma once

#include "rtl/Rt_Util_Bus.h"
#include "rtl/Rt_Util_Folders.h"
#include "rtl/Rt_Util_Numbers.h"
#include "rtl/Rt_Util_Paths.h"
#include "rtl/Rt_Util_SpecialFolders.h"
#include "rtl/Rt_Util_Streams.h"
#include "rtl/Rt_Util_Text.h"
