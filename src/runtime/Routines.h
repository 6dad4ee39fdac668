// The runtime library's free routines, one header per area: numbers, text, wildcards and paths,
// folder trees, special folders and preference locations, bus names and units, streams and lists,
// the system and message boxes, links, vendor tools, colours and windows.
#pragma once

#include "runtime/Bus.h"
#include "runtime/Colors.h"
#include "runtime/Dialogs.h"
#include "runtime/Folders.h"
#include "runtime/Links.h"
#include "runtime/Numbers.h"
#include "runtime/Paths.h"
#include "runtime/Preferences.h"
#include "runtime/SpecialFolders.h"
#include "runtime/Streams.h"
#include "runtime/System.h"
#include "runtime/Text.h"
#include "runtime/VendorTools.h"
#include "runtime/Windows.h"
