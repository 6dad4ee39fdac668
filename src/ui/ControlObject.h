// The registered message "QuillworkControlObject": a window of the class library answers it with
// its control (a TObject*), a menu window with the menu item whose items it shows. Every copy of
// the class library in the process answers for its own windows, so a reader elsewhere in the
// process (the host's inspection channel) finds the object behind any window.
#pragma once

#include "platform/Forward.h"

namespace qw {

UINT ControlObjectMessage();

}  // namespace qw
