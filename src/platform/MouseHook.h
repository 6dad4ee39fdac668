// What a mouse hook is given beyond MOUSEHOOKSTRUCT (platform/Window.h).
#pragma once

#include "platform/Window.h"

namespace qw {

/// A mouse hook's lParam points at this: the wheel's turn is the high word of mouseData
/// (WM_MOUSEWHEEL), as in WM_MOUSEWHEEL's wParam.
struct MOUSEHOOKSTRUCTEX : MOUSEHOOKSTRUCT {
  DWORD mouseData = 0;
};

}  // namespace qw
