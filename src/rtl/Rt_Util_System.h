// The runtime's routines over the system: the module's identity, files and times, environment
// variables, time records and their texts, key states, commands, disks, message pumping, names
// of the computer, the user and the locale, and the unattended (test) mode.
#pragma once

#include "base/Types.h"

namespace qw {

}  // namespace qw
