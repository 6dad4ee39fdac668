// The runtime library's free routines, one header per area: numbers, text, wildcards and paths,
// folder trees, special folders and preference locations, bus names and units, streams and lists,
// the system and message boxes, links, vendor tools, colours and windows.
#pragma once

#include "rtl/Rt_Util_Bus.h"
#include "rtl/Rt_Util_Colors.h"
#include "rtl/Rt_Util_Dialogs.h"
#include "rtl/Rt_Util_Folders.h"
#include "rtl/Rt_Util_Links.h"
#include "rtl/Rt_Util_Numbers.h"
#include "rtl/Rt_Util_Paths.h"
#include "rtl/Rt_Util_Preferences.h"
#include "rtl/Rt_Util_SpecialFolders.h"
#include "rtl/Rt_Util_Streams.h"
#include "rtl/Rt_Util_System.h"
#include "rtl/Rt_Util_Text.h"
#include "rtl/Rt_Util_VendorTools.h"
#include "rtl/Rt_Util_Windows.h"
